// The site simulator against the wire table, independent of the station's own code: each
// request laid out by its row is understood (the simulator answers it, or writes what it read
// to its command log), and each message the simulator sends has its row's layout.
#include "WireTable.h"

#include "RawSiteClient.h"
#include "SiteSimProcess.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "WaitUntil.h"

#include "protocol/KeyValueText.h"
#include "protocol/SiteCommands.h"
#include "tools/QTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>

using namespace wire;

namespace
{
constexpr Way To = Way::ToSite;
constexpr Way From = Way::FromSite;
// A recorded day of the simulator (the 1st of a month) and its first box, 10:00 to 11:00.
const LONG kDay = CQTime::DAY_OF_1970 + 20423;
// Boxes are numbered by the hour, 24 to a day, so kBox + 1 is the box from 11:00 to 12:00.
const int32_t kBox = kDay * 24 + 10;

// Names a row by command, direction and description, for example "306 from the site: box header".
// The description is needed because one command may have several rows, such as the current and the
// older layout.
std::string Key(int command, Way way, const std::string& what)
{
    return std::to_string(command) + (way == To ? " to the site: " : " from the site: ") + what;
}

// The rows the simulator neither reads nor sends, with why.
const std::map<std::string, const char*> kUnchecked = {
    {Key(600, From, "ignored"), "the simulator never sends it"},
    {Key(602, From, "ignored"), "the simulator never sends it"},
    {Key(606, From, "ignored"), "the simulator never sends it"},
    {Key(610, From, "ignored"), "the simulator never sends it"},
};

// Keeps the two parts apart because some rows fix what belongs in which part. Body() joins them
// for messages where the split may fall anywhere.
struct Reply
{
    tagPACKET_HEADER header{};
    std::string part1, part2;
    std::string Body() const { return part1 + part2; }
};

// Reads four bytes at any offset in the machine's own byte order; memcpy avoids an unaligned
// access. Too short a text gives 0, so a check that expects 0 needs a size check beside it.
int32_t IntAt(const std::string& bytes, size_t offset)
{
    int32_t v = 0;
    if (offset + 4 <= bytes.size())
        std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Holds the simulators of one test, keyed by their options, and the helpers that send requests and
// judge replies. A check first calls Open, which makes m_site the simulator in use; the helpers
// work on that one. Rows that ask for the same options share a process, a control link and a
// command log, so each must leave no unread answer behind.
class SimWire : public ::testing::Test
{
protected:
    // Ends the simulators while the pipe folder still exists. As a later member, m_pipes would
    // otherwise be destroyed before m_sites.
    void TearDown() override { m_sites.clear(); }

    // Ends the simulator in use: it is started afresh when asked for again.
    void Close()
    {
        // Erasing the entry destroys the Site that m_site points to, so the pointer has to be
        // cleared as well.
        if (m_site)
            m_sites.erase(m_args);
        m_site = nullptr;
        m_args.clear();
    }

    // A simulator with these options; each one started once and kept for the test's rows.
    void Open(std::vector<std::string> args = {})
    {
        // The options are kept before the folder and log paths are added below. The map key is
        // therefore what the caller asked for, and the same request finds the same simulator
        // again.
        m_args = args;
        auto& site = m_sites[args];
        if (!site)
        {
            site = std::make_unique<Site>();
            // Log and data lie in a folder of this simulator's own, so files and log lines of
            // differently started ones don't mix.
            site->log = (site->folder.Path() / "cmd.log").string();
            args.insert(args.end(), {"--data", (site->folder.Path() / "data").string(),
                                     "--command-log", site->log, "--cameras", "4"});
            ASSERT_TRUE(site->sim.Start(args));
            ASSERT_TRUE(site->control.Connect(site->sim.ControlPort()));
        }
        // The map owns the Site. This pointer holds until Close erases the entry or TearDown
        // clears the map.
        m_site = site.get();
    }
    // The video link of the same station, logged in.
    void OpenVideo()
    {
        // A second connection is made once for each simulator, and the login runs just that once
        // with it.
        if (m_site->video)
            return;
        m_site->video = std::make_unique<RawSiteClient>();
        ASSERT_TRUE(m_site->video->Connect(m_site->sim.VideoPort()));
        // The login goes over the control link, as Ask is given no other link, though it is the
        // video link that was just connected.
        const Reply login = Ask(200,
                                Text0("Version \"5.3.1838.1\" SiteCode \"100-000\" "
                                      "Passwd \"8067\""),
                                "");
        ASSERT_EQ(login.header.nCommand, 201);
        // Remembered so that the event helper does not log in a second time on this link.
        m_site->loggedIn = true;
    }

    Reply Read(RawSiteClient& client)
    {
        Reply reply;
        std::string body;
        EXPECT_TRUE(client.ReadPacket(reply.header, body)) << "no answer";
        // Part 1 is cut by the header's length, held within the body: with 10 bytes and a length
        // of 4 the parts are 4 and 6 bytes, a negative length gives an empty part 1, and one of 50
        // puts everything in part 1.
        const size_t p1 = std::min(body.size(), size_t(std::max(0, reply.header.nPart1Length)));
        reply.part1 = body.substr(0, p1);
        reply.part2 = body.substr(p1);
        return reply;
    }
    // Sends a request laid out as given and reads the answer on the same link.
    Reply Ask(int command, const std::string& part1, const std::string& part2,
              RawSiteClient* link = nullptr)
    {
        RawSiteClient& client = link ? *link : m_site->control;
        const tagPACKET_HEADER h{command, int(part1.size()), int(part2.size())};
        const std::string packet = Raw(h) + part1 + part2;
        // MSG_NOSIGNAL turns a link closed by the simulator into a failed expectation; without it
        // SIGPIPE could end the whole test program.
        EXPECT_EQ(send(client.fd, packet.data(), packet.size(), MSG_NOSIGNAL),
                  ssize_t(packet.size()));
        // Takes the next packet on the link, whatever it answers. An earlier reply left unread
        // would be taken for this one.
        return Read(client);
    }
    // Sends without reading. If the command has an answer, the caller must fetch it with Read
    // before the next Ask on the control link.
    void Tell(int command, const std::string& part1, const std::string& part2)
    {
        const tagPACKET_HEADER h{command, int(part1.size()), int(part2.size())};
        const std::string packet = Raw(h) + part1 + part2;
        EXPECT_EQ(send(m_site->control.fd, packet.data(), packet.size(), MSG_NOSIGNAL),
                  ssize_t(packet.size()));
    }
    // The request of a row with one value per field, answered by `reply`.
    Reply AskRow(const Row& row, std::initializer_list<std::string> part1,
                 std::initializer_list<std::string> part2, int reply)
    {
        SCOPED_TRACE(Key(row.command, row.way, row.what));
        // Both parts are built from the row's own fields, so an answer shows that the simulator
        // understands the layout the table gives.
        const Reply r = Ask(row.command, Compose(row.part1, part1), Compose(row.part2, part2));
        EXPECT_EQ(r.header.nCommand, reply);
        return r;
    }
    // Whether the command log got this line.
    bool Logged(const std::string& line)
    {
        // The simulator is a process of its own and may write the line after Tell has returned, so
        // the log is read again for up to ten seconds. The added line end keeps "camera=2" from
        // matching "camera=21".
        return WaitUntil(
            [&]
            {
                const std::string log = ReadAll(m_site->log);
                return log.find(line + "\n") != std::string::npos;
            },
            std::chrono::seconds(10));
    }
    // A message the simulator sent, laid out as its row: fixed fields whole, nothing beyond
    // them unless the row ends in a field of any size.
    void HasLayout(const Reply& reply, const Row& row)
    {
        SCOPED_TRACE(Key(row.command, row.way, row.what));
        EXPECT_EQ(reply.header.nCommand, row.command);
        // A last field of size kRest takes any number of bytes, so the fixed fields before it are
        // just the least size the message may have.
        const bool open = !row.part2.empty() && row.part2.back().size == kRest;
        // Rows read as a body count the bytes of both parts together, since the split between them
        // carries no meaning there. For other rows part 2 alone must fit.
        if (row.read == Read::Body)
        {
            const size_t size = reply.Body().size();
            if (open)
            {
                EXPECT_GE(size, size_t(FixedSize(row.part2)));
            }
            else
            {
                EXPECT_EQ(size, size_t(FixedSize(row.part2)));
            }
            return;
        }
        if (open)
        {
            EXPECT_GE(reply.part2.size(), size_t(FixedSize(row.part2)));
        }
        else
        {
            EXPECT_EQ(reply.part2.size(), size_t(FixedSize(row.part2)));
        }
    }

    // Gives a function for each row key. The functions capture the fixture and call its helpers,
    // so they must run while the test object lives; building the map starts no simulator.
    std::map<std::string, std::function<void()>> Checks();
    // Runs the checks of the given commands in table order, not in the order of the list. A
    // command with rows in both directions, or with an older layout, has them all run.
    void Run(std::initializer_list<int> commands)
    {
        const auto checks = Checks();
        for (const Row& row : Table())
        {
            if (std::find(commands.begin(), commands.end(), row.command) == commands.end())
                continue;
            const std::string key = Key(row.command, row.way, row.what);
            if (kUnchecked.count(key))
                continue;
            SCOPED_TRACE(key);
            const auto check = checks.find(key);
            ASSERT_NE(check, checks.end()) << "no check of the row";
            check->second();
            // A failed ASSERT leaves just the check it stands in. Without this test the loop would
            // go on with a simulator or link in an unknown state.
            if (HasFatalFailure())
                return;
        }
    }

    // Members are destroyed from the last to the first, so the links close and the simulator ends
    // before its folder is removed.
    struct Site
    {
        TempFolder folder{"norvale-simwire"};
        std::string log;
        SiteSimProcess sim;
        RawSiteClient control;
        std::unique_ptr<RawSiteClient> video;
        bool loggedIn = false;
    };
    std::map<std::vector<std::string>, std::unique_ptr<Site>> m_sites;
    std::vector<std::string> m_args;
    Site* m_site = nullptr;
    // One folder for the whole test keeps the pipe's path the same, so the rows raised through it
    // use equal options and share one simulator.
    TempFolder m_pipes{"norvale-simwire-pipe"};
};

// The login the simulator accepts with 201. The refusal rows send a different password or site
// code.
const std::string kLogin = Text0("Version \"5.3.1838.1\" SiteCode \"100-000\" Passwd \"8067\"");

std::map<std::string, std::function<void()>> SimWire::Checks()
{
    std::map<std::string, std::function<void()>> checks;
    // Registers a check under its row's key. A key used twice is reported here, as the second
    // check would silently take the place of the first.
    auto add = [&checks](int command, Way way, const char* what, std::function<void()> check)
    {
        const std::string key = Key(command, way, what);
        EXPECT_EQ(checks.count(key), 0u) << key;
        checks[key] = std::move(check);
    };

    // ---- session, login and live stream ----
    add(200, To, "login",
        [this]
        {
            Open();
            AskRow(Find(200, To), {kLogin}, {}, 201);
        });
    add(201, From, "login accepted",
        [this]
        {
            for (bool zone : {false, true})
            {
                // The two passes differ in their options and so run two simulators, one with a
                // time zone and one without.
                Open(zone ? std::vector<std::string>{"--timezone", std::string(32, '7')}
                          : std::vector<std::string>{});
                const Reply r = Ask(200, kLogin, "");
                const Row& row = Find(201, From);
                std::string text;
                ASSERT_TRUE(GetPart1Text(r.part1.data(), int(r.part1.size()), text));
                CKeyValueText kv;
                ASSERT_TRUE(kv.Parse(text));
                int timezone = -1;
                EXPECT_TRUE(kv.GetInt("TIMEZONE", timezone));
                EXPECT_EQ(timezone, zone ? 1 : 0);
                // The TIMEZONE value in part 1 tells which size to expect: with 1 part 2 has the
                // row's full size, with 0 it is 16 bytes.
                EXPECT_EQ(r.part2.size(), size_t(zone ? FixedSize(row.part2) : 16));
            }
        });
    add(206, From, "login refused",
        [this]
        {
            // A known site code with a wrong password gives 206. An unknown site code with the
            // right password gives 207, as the next check shows.
            Open();
            EXPECT_EQ(Ask(200, Text0("Version \"1\" SiteCode \"100-000\" Passwd \"x\""), "")
                          .header.nCommand,
                      206);
        });
    add(207, From, "login refused",
        [this]
        {
            Open();
            EXPECT_EQ(Ask(200, Text0("Version \"1\" SiteCode \"999-999\" Passwd \"8067\""), "")
                          .header.nCommand,
                      207);
        });
    add(208, From, "login refused",
        [this]
        {
            Open({"--busy"});
            EXPECT_EQ(Ask(200, kLogin, "").header.nCommand, 208);
        });
    add(100, To, "live start",
        [this]
        {
            Open();
            // Live frames travel on the video link, so it is opened before the stream is started.
            // The request itself goes over the control link.
            OpenVideo();
            // The mask has one bit for each camera: 0x9 is bits 0 and 3.
            Tell(100, "", Compose(Find(100, To, "live start").part2, {I32(0x9)}));
            EXPECT_TRUE(Logged("100 mask=0x9"));
            Tell(101, "Version \"1.0\"", "");
        });
    add(100, To, "live start, sites before 4.130 Alpha13",
        [this]
        {
            Open({"--version", "4.130 Alpha12"});
            OpenVideo();
            // Sites of this age take a 16-bit mask, so the request is two bytes shorter. The value
            // 0x6 in the log shows that the simulator read it as such.
            Tell(
                100, "",
                Compose(Find(100, To, "live start, sites before 4.130 Alpha13").part2, {U16(0x6)}));
            EXPECT_TRUE(Logged("100 mask=0x6"));
            Tell(101, "Version \"1.0\"", "");
        });
    add(101, To, "live stop",
        [this]
        {
            Open();
            Tell(101, Compose(Find(101, To).part1, {"Version \"1.0\""}), "");
            EXPECT_TRUE(Logged("101"));
        });
    add(103, From, "live frame",
        [this]
        {
            // Frames on the video link, each a frame record in part 2 with a codec byte the
            // table names.
            Open();
            OpenVideo();
            Tell(100, "", I32(0x1));
            // Read directly from the video link, because a frame comes unasked and is no reply on
            // the control link.
            const Reply frame = Read(*m_site->video);
            HasLayout(frame, Find(103, From));
            // The size is asserted first so that the byte looked at below surely exists.
            ASSERT_GT(frame.part2.size(), 64u);
            EXPECT_EQ(BYTE(frame.part2[49]), 0x65);
            Tell(101, "Version \"1.0\"", "");
            Close(); // the frames still on their way stay behind with the link
        });
    add(105, To, "picture request",
        [this]
        {
            Open();
            OpenVideo();
            // Unlike the live start, this request goes out on the video link, and its picture
            // comes back there.
            const Reply r =
                Ask(105, "", Compose(Find(105, To).part2, {I32(2)}), m_site->video.get());
            EXPECT_EQ(r.header.nCommand, 107);
            EXPECT_TRUE(Logged("105 camera=2"));
        });
    add(107, From, "picture",
        [this]
        {
            Open();
            OpenVideo();
            const Reply r = Ask(105, "", I32(1), m_site->video.get());
            HasLayout(r, Find(107, From));
            ASSERT_GT(r.Body().size(), 64u);
            EXPECT_EQ(BYTE(r.Body()[49]), 0x65);
        });

    // ---- index and search ----
    add(304, From, "abort",
        [this]
        {
            Open();
            // The hour after kBox has no recording, and the answer is then an abort in place of a
            // box header.
            EXPECT_EQ(Ask(305, "", I32(kBox + 1)).header.nCommand, 304) << "no box 11:00 to 12:00";
        });
    add(305, To, "box header",
        [this]
        {
            Open();
            AskRow(Find(305, To), {}, {I32(kBox)}, 306);
        });
    add(306, From, "box header",
        [this]
        {
            Open();
            const Reply r = Ask(305, "", I32(kBox));
            HasLayout(r, Find(306, From, "box header"));
            // The box number is the third word of the body, at bytes 8 to 11.
            EXPECT_EQ(IntAt(r.Body(), 8), kBox) << "the box, as the layout chosen puts it";
        });
    add(306, From, "box header, older",
        [this]
        {
            Open({"--version", "4.025"});
            HasLayout(Ask(305, "", I32(kBox)), Find(306, From, "box header, older"));
        });
    add(307, To, "frame",
        [this]
        {
            Open();
            AskRow(Find(307, To), {}, {I32(kBox), I32(301), I32(1)}, 308);
        });
    add(308, From, "frame",
        [this]
        {
            Open();
            // Position 301 is chosen because it holds a dependent frame, marked by the 3 in byte
            // 50.
            const Reply r = Ask(307, "", I32(kBox) + I32(301) + I32(0));
            HasLayout(r, Find(308, From, "frame"));
            ASSERT_GT(r.Body().size(), 64u);
            EXPECT_EQ(BYTE(r.Body()[49]), 0x65);
            EXPECT_EQ(BYTE(r.Body()[50]), 3) << "a dependent frame";
        });
    add(308, From, "frame, older",
        [this]
        {
            Open({"--version", "4.025"});
            const Reply r = Ask(307, "", I32(kBox) + I32(1) + I32(0));
            HasLayout(r, Find(308, From, "frame, older"));
            ASSERT_GT(r.Body().size(), 40u);
            // The older frame record is shorter, and its codec stands at byte 36, not at byte 49.
            EXPECT_EQ(BYTE(r.Body()[36]), 0x65);
        });
    add(309, To, "index list",
        [this]
        {
            Open();
            AskRow(Find(309, To), {}, {I32(kBox), I32(1), I32(1024)}, 310);
        });
    add(310, From, "index list",
        [this]
        {
            // Block 1 of the 10:00 box holds positions 1024 to 1199: 176 entries of 60 bytes,
            // without their pictures.
            Open();
            // Names the box, the block and the most entries wanted. Block 1 has 176 entries, fewer
            // than the 1024 asked for, so they come back complete.
            const Reply r = Ask(309, "", I32(kBox) + I32(1) + I32(1024));
            const std::string body = r.Body();
            HasLayout(r, Find(310, From, "index list"));
            ASSERT_EQ(IntAt(body, 0), 176);
            // A count word and 176 entries of 60 bytes make 10564 bytes, which leaves no room for
            // pictures.
            ASSERT_EQ(body.size(), 4u + 176u * 60u);
            for (int i = 0; i < 176; ++i)
            {
                const std::string entry = body.substr(4 + 60 * size_t(i), 60);
                SCOPED_TRACE(i);
                EXPECT_EQ(IntAt(entry, 0), 1024 + i) << "word 0: the position";
                // The word holds the camera in its top byte, counted from 0, and the day in the
                // lower 24 bits. DWORD makes the shift unsigned, so a high camera number could not
                // turn negative.
                EXPECT_EQ(DWORD(IntAt(entry, 4)) >> 24, 3u) << "word 1: camera 4";
                EXPECT_EQ(DWORD(IntAt(entry, 4)) & 0xFFFFFF, DWORD(kDay)) << "word 1: the day";
                EXPECT_EQ(IntAt(entry, 44), 0) << "word 11: no picture";
                EXPECT_EQ(BYTE(entry[49]), 0x65) << "byte 49: the codec";
                EXPECT_TRUE(entry[50] == 1 || entry[50] == 3) << "byte 50: the frame type";
                EXPECT_EQ(entry.substr(52), std::string(8, '\0'));
            }
        });
    add(310, From, "index list, older",
        [this]
        {
            Open({"--version", "4.025"});
            // Here the limit is what counts: two entries are asked for and two come, each 40 bytes
            // in the older layout, 84 bytes with the count.
            const Reply r = Ask(309, "", I32(kBox) + I32(0) + I32(2));
            HasLayout(r, Find(310, From, "index list, older"));
            EXPECT_EQ(IntAt(r.Body(), 0), 2);
            EXPECT_EQ(r.Body().size(), 4u + 2u * 40u);
        });
    add(311, To, "frame id by time",
        [this]
        {
            Open();
            // The time of day is in hundredths of a second: 605 minutes after midnight is 10:05,
            // and times 6000 that is 3630000.
            AskRow(Find(311, To, "frame id by time"), {},
                   {I32(kDay), I32(605 * 6000), I32(1), I32(0)}, 312);
        });
    add(311, To, "frame id by time, older",
        [this]
        {
            Open({"--version", "4.025"});
            // The older form has no day field. Day and time are one number of seconds since 1970,
            // 20423 * 86400 + 36300 = 1764583500, which still fits a signed 32-bit value.
            AskRow(Find(311, To, "frame id by time, older"), {},
                   {I32(20423 * 86400 + 605 * 60), I32(1), I32(0)}, 312);
        });
    add(312, From, "frame id",
        [this]
        {
            // Forward from 10:05: camera 2's first frame, 10:10, in block 0 of the 10:00 box.
            Open();
            const Reply r = Ask(311, "", I32(kDay) + I32(605 * 6000) + I32(1) + I32(0));
            HasLayout(r, Find(312, From, "frame id"));
            const std::string body = r.Body();
            // The day and 3660000 hundredths, which is 10:10, are followed by the box, block 0 and
            // 1200. That last number is one past 1199, the highest position in this box.
            EXPECT_EQ(body.substr(0, 20),
                      I32(kDay) + I32(610 * 6000) + I32(kBox) + I32(0) + I32(1200));
            // The top byte again counts cameras from 0, so 1 is camera 2.
            EXPECT_EQ(DWORD(IntAt(body, 20)) >> 24, 1u);
        });
    add(312, From, "frame id, older",
        [this]
        {
            Open({"--version", "4.025"});
            const Reply r = Ask(311, "", I32(20423 * 86400 + 605 * 60) + I32(1) + I32(0));
            HasLayout(r, Find(312, From, "frame id, older"));
            // The older reply starts with a single time word, so the box, block and last number
            // begin at byte 4.
            EXPECT_EQ(r.Body().substr(4, 12), I32(kBox) + I32(0) + I32(1200));
        });
    add(313, To, "days of a month",
        [this]
        {
            Open();
            AskRow(Find(313, To, "days of a month"), {}, {I32(kDay), I32(0), I32(0)}, 314);
        });
    add(313, To, "days of a month, older",
        [this]
        {
            Open({"--version", "4.025"});
            AskRow(Find(313, To, "days of a month, older"), {}, {I32(20423 * 86400), I32(0)}, 314);
            // Both forms are answered with 314, so the log line is what proves that the simulator
            // read the shorter request as the older form.
            EXPECT_TRUE(Logged("313 older form"));
        });
    add(314, From, "days of a month",
        [this]
        {
            Open();
            const Reply r = Ask(313, "", I32(kDay) + I32(0) + I32(0));
            HasLayout(r, Find(314, From));
            // Bit 0 stands for day 1, so 0x7F is the first seven days. The mask leaves the other
            // days open.
            EXPECT_EQ(IntAt(r.Body(), 0) & 0x7F, 0x7F) << "days 1 to 7";
        });
    add(655, To, "day summary",
        [this]
        {
            Open();
            AskRow(Find(655, To), {}, {I32(kDay), I32(0)}, 656);
        });
    add(656, From, "day summary",
        [this]
        {
            Open();
            const Reply r = Ask(655, "", I32(kDay) + I32(0));
            HasLayout(r, Find(656, From));
            EXPECT_EQ(r.Body().size(), 384000u);
        });

    // ---- files and setup records ----
    for (int command : {400, 405, 407})
        add(command, To, Find(command, To).what,
            [this, command]
            {
                Open();
                // A read by 400 is answered with 401, while 405 and 407 are both answered with
                // 408.
                AskRow(Find(command, To), {Text0("CCSetup.dat")}, {}, command == 400 ? 401 : 408);
            });
    // The loop variable is captured by value, because the checks run long after this loop and the
    // function around it have ended.
    for (int reply : {401, 408})
        add(reply, From, Find(reply, From).what,
            [this, reply]
            {
                Open();
                const Reply r = Ask(reply == 401 ? 400 : 405, Text0("CCSetup.dat"), "");
                HasLayout(r, Find(reply, From));
                // The file served is the simulator's own copy in its data folder, so the content
                // is compared as well as the layout.
                EXPECT_EQ(r.Body(), ReadAll(m_site->folder.Path() / "data" / "CCSetup.dat"));
            });
    add(402, From, "file refused",
        [this]
        {
            // The option makes the simulator refuse this one file, which gives the row its own
            // process.
            Open({"--refuse-file", "CCSetup.dat"});
            EXPECT_EQ(Ask(400, Text0("CCSetup.dat"), "").header.nCommand, 402);
        });
    for (int command : {403, 406})
        add(command, To, Find(command, To).what,
            [this, command]
            {
                Open();
                // Commands 403 and 406 store under the same name in the same simulator, so reading
                // the file back shows that this upload replaced what was there.
                const std::string data = Pattern(77, command);
                AskRow(Find(command, To), {Text0("Version \"1\" FN \"wire.ini\"")}, {data}, 404);
                EXPECT_EQ(ReadAll(m_site->folder.Path() / "data" / "wire.ini"), data);
            });
    add(404, From, "upload accepted",
        [this]
        {
            Open();
            HasLayout(Ask(403, Text0("Version \"1\" FN \"w.ini\""), "x"), Find(404, From));
        });
    add(820, To, "apply setup files",
        [this]
        {
            Open();
            // The check reads no answer for this command and relies on the log line as its proof.
            Tell(820, "", "");
            EXPECT_TRUE(Logged("820 apply"));
        });
    add(833, To, "read setup record",
        [this]
        {
            Open();
            AskRow(Find(833, To), {}, {I32(6)}, 834);
        });
    add(834, From, "setup record",
        [this]
        {
            // The control-output record, 516 bytes.
            Open();
            const Reply r = Ask(833, "", I32(6));
            HasLayout(r, Find(834, From));
            EXPECT_EQ(r.Body().size(), 516u);
        });
    add(835, To, "store setup record",
        [this]
        {
            Open();
            const std::string outputs(516, '\1');
            // Storing names the record in part 1 and carries the data in part 2, whereas reading
            // with 833 names it in part 2. Reading it back proves that the bytes were kept, not
            // just accepted.
            AskRow(Find(835, To), {I32(6)}, {outputs}, 836);
            EXPECT_EQ(Ask(833, "", I32(6)).Body(), outputs);
        });
    add(836, From, "setup record stored",
        [this]
        {
            Open();
            HasLayout(Ask(835, I32(6), std::string(516, '\0')), Find(836, From));
        });
    add(837, From, "setup record refused",
        [this]
        {
            // The same store request as for 836, to a simulator told to refuse record 6, must come
            // back as 837.
            Open({"--refuse-store", "6"});
            HasLayout(Ask(835, I32(6), std::string(516, '\0')), Find(837, From));
        });

    // ---- PTZ, relays and sensors ----
    // What the site sends by itself, raised through its command pipe, on a logged-in link.
    const auto event = [this](const std::string& line)
    {
        Open({"--command-pipe", (m_pipes.Path() / "pipe").string()});
        // Several rows use this simulator, and the login is needed just once on its control link.
        if (!m_site->loggedIn)
        {
            EXPECT_EQ(Ask(200, kLogin, "").header.nCommand, 201);
            m_site->loggedIn = true;
        }
        // The stream is a temporary, so it is closed at the end of this statement; std::endl has
        // already pushed the line into the pipe.
        std::ofstream(m_pipes.Path() / "pipe") << line << std::endl;
        // The message comes unasked on the control link, so nothing is sent before reading it.
        return Read(m_site->control);
    };
    // A command the simulator writes to its command log as it read it.
    const auto logged = [this](int command, const char* what,
                               std::initializer_list<std::string> part2, const std::string& line)
    {
        Open();
        // The values must be given in the order of the row's fields, one for each field. The log
        // line then shows whether the simulator split the bytes the same way.
        Tell(command, "", Compose(Find(command, To, what).part2, part2));
        EXPECT_TRUE(Logged(line)) << line;
    };
    add(600, To, "PTZ",
        [logged] {
            logged(600, nullptr, {U16(30), U16(2), I32(3)}, "600 value=30 camera=2 command=3");
        });
    add(657, To, "PTZ, 32-bit value",
        [logged] {
            // The value 100000 is beyond 65535, so it comes through whole only if the field is
            // read as 32 bits. Command 600 has 16 bits for it.
            logged(657, nullptr, {I32(100000), U16(2), I32(9)},
                   "657 value=100000 camera=2 command=9");
        });
    add(606, To, "relay",
        [this, logged]
        {
            logged(606, nullptr, {I32(1), I32(3)}, "606 state=1 relay=3");
            // The relay command is answered with the new states. The reply must be taken off the
            // link, or the next row to use this simulator would read it as its own.
            HasLayout(Read(m_site->control), Find(609, From));
        });
    add(604, To, "auxiliary outputs",
        [this, logged]
        {
            logged(604, nullptr, {I32(5)}, "604 camera=5");
            // Read just to empty the link; the reply's layout is checked in its own row.
            Read(m_site->control);
        });
    add(612, To, "PTZ speeds",
        [this, logged]
        {
            logged(612, nullptr, {U16(4)}, "612 camera=4");
            Read(m_site->control);
        });
    add(610, To, "PTZ specifications",
        [this, logged]
        {
            // An argument of -1 has every bit set and is logged as the mask 0xFFFFFFFF.
            logged(610, nullptr, {I32(-1)}, "610 mask=0xFFFFFFFF bytes=4");
            Read(m_site->control);
        });
    for (int command : {614, 615, 616, 617})
        add(command, To, Find(command, To).what,
            [this, command]
            {
                Open();
                Tell(command, "", Compose(Find(command, To).part2, {U16(3)}));
                EXPECT_TRUE(Logged(std::to_string(command) + " camera=3"));
            });
    for (int command : {618, 850, 851})
        add(command, To, Find(command, To).what,
            [this, command]
            {
                Open();
                Tell(command, "", Compose(Find(command, To).part2, {I32(7)}));
                EXPECT_TRUE(
                    Logged(std::to_string(command) + (command == 618 ? " value=7" : " camera=7")));
            });
    add(602, To, "relay states",
        [this]
        {
            Open();
            AskRow(Find(602, To), {}, {}, 603);
        });
    add(603, From, "relay states",
        [this]
        {
            Open();
            HasLayout(Ask(602, "", ""), Find(603, From));
        });
    add(609, From, "relay states",
        [this]
        {
            Open();
            const Reply r = Ask(606, "", I32(1) + I32(2));
            HasLayout(r, Find(609, From));
            // Relays count from 1, so relay 2 is bit 1. The mask ignores the rest, since the row
            // for 606 may have switched relay 3 on in the same simulator.
            EXPECT_EQ(IntAt(r.Body(), 0) & 2, 2) << "relay 2 on";
        });
    add(605, From, "auxiliary outputs",
        [this]
        {
            Open();
            const Reply r = Ask(604, "", I32(5));
            HasLayout(r, Find(605, From));
            // The reply repeats the camera as four bytes and adds eight characters, 12 bytes in
            // all.
            EXPECT_EQ(r.Body(), I32(5) + "10000001");
        });
    add(608, From, "sensor alarm",
        [this, event]
        {
            const Reply r = event("sensor 3");
            HasLayout(r, Find(608, From));
            // The body is the sensor number alone, the same 3 that was written to the pipe.
            EXPECT_EQ(r.Body(), I32(3));
        });
    add(611, From, "PTZ specifications",
        [this]
        {
            Open();
            const Reply r = Ask(610, "", I32(-1));
            HasLayout(r, Find(611, From));
        });
    add(613, From, "PTZ speeds",
        [this]
        {
            Open();
            HasLayout(Ask(612, "", U16(2)), Find(613, From));
        });

    // ---- other services ----
    add(500, To, "restart",
        [this]
        {
            Open();
            Tell(500, "", "");
            // Later rows use this simulator and its link again, so after logging the restart it
            // must still be there to answer.
            EXPECT_TRUE(Logged("500 restart"));
        });
    add(650, To, "screen division",
        [this]
        {
            Open();
            // The division is two characters and a zero byte. A one-digit number has a leading
            // blank, which the log line keeps.
            Tell(650, "", Compose(Find(650, To).part2, {" 9", std::string(1, '\0')}));
            EXPECT_TRUE(Logged("650 division= 9"));
        });
    add(651, To, "result block",
        [this]
        {
            Open();
            AskRow(Find(651, To), {}, {Pattern(16, 1)}, 652);
        });
    add(652, From, "result with data",
        [this]
        {
            Open();
            const Reply r = Ask(651, "", Pattern(16, 1));
            HasLayout(r, Find(652, From));
            std::string text;
            ASSERT_TRUE(GetPart1Text(r.part1.data(), int(r.part1.size()), text));
            EXPECT_EQ(text, "RESULT \"1\"");
            // Success is told twice, as text in part 1 and as a 32-bit 1 in part 2. The plain
            // result 654 is checked for its text only.
            EXPECT_EQ(r.part2, I32(1));
        });
    for (int command : {653, 670})
        add(command, To, Find(command, To).what,
            [this, command]
            {
                Open();
                // Command 653 uses 300 + 8 + 2216 = 2524 of these bytes. Command 670 has one more
                // field with the remaining 260, which makes 2784.
                const std::string bytes = Pattern(2784, 2);
                const Row& row = Find(command, To);
                const Reply r = command == 653
                                    ? AskRow(row, {},
                                             {bytes.substr(0, 300), bytes.substr(300, 8),
                                              bytes.substr(308, 2216)},
                                             654)
                                    : AskRow(row, {},
                                             {bytes.substr(0, 300), bytes.substr(300, 8),
                                              bytes.substr(308, 2216), bytes.substr(2524)},
                                             654);
                EXPECT_TRUE(Logged(std::to_string(command) +
                                   " backup bytes=" + (command == 653 ? "2524" : "2784")));
            });
    add(654, From, "result",
        [this]
        {
            Open();
            const Reply r = Ask(653, "", std::string(2524, '\0'));
            HasLayout(r, Find(654, From));
            std::string text;
            ASSERT_TRUE(GetPart1Text(r.part1.data(), int(r.part1.size()), text));
            EXPECT_EQ(text, "RESULT \"1\"");
        });
    add(791, To, "site clock",
        [this]
        {
            Open();
            AskRow(Find(791, To), {}, {}, 792);
        });
    add(792, From, "site clock",
        [this]
        {
            Open();
            const Reply r = Ask(791, "", "");
            HasLayout(r, Find(792, From));
            // The body is the plain 16-byte SYSTEMTIME structure. The year test shows that the
            // bytes fall on the right fields without depending on the exact time.
            SYSTEMTIME st{};
            std::memcpy(&st, r.Body().data(), sizeof st);
            EXPECT_GE(st.wYear, 2024);
        });
    // The third value is the day of the week and the fourth the day: Saturday the 10th of January
    // 2026, 11:00. The checks capture a copy, as this variable is gone when they run.
    const SYSTEMTIME clock{2026, 1, 6, 10, 11, 0, 0, 0};
    add(793, To, "set site clock",
        [this, clock]
        {
            Open();
            AskRow(Find(793, To), {}, {Raw(clock)}, 794);
            EXPECT_TRUE(Logged("793 clock=2026-01-10 11:00:00"));
        });
    add(794, From, "clock set",
        [this, clock]
        {
            Open();
            HasLayout(Ask(793, "", Raw(clock)), Find(794, From));
        });
    add(795, From, "clock not set",
        [this]
        {
            Open();
            // Sixteen zero bytes have the right size but month 0 and day 0, which is no date, so
            // the clock is refused.
            HasLayout(Ask(793, "", std::string(16, '\0')), Find(795, From));
        });
    // Sent by the site itself like the sensor alarm, so it is raised through the pipe and not by a
    // request.
    add(810, From, "port changed",
        [this, event] { HasLayout(event("notice 810"), Find(810, From)); });
    add(830, To, "capabilities",
        [this]
        {
            Open();
            AskRow(Find(830, To), {}, {}, 831);
        });
    add(831, From, "capabilities",
        [this]
        {
            Open();
            HasLayout(Ask(830, "", ""), Find(831, From));
        });
    add(838, To, "text request",
        [this]
        {
            Open();
            AskRow(Find(838, To), {}, {Text0("POSGetInfo 1")}, 839);
            EXPECT_TRUE(Logged("838 text=POSGetInfo 1"));
        });
    add(839, From, "text reply",
        [this]
        {
            Open();
            const Reply r = Ask(838, "", Text0("hello"));
            HasLayout(r, Find(839, From));
            // The simulator answers with the request's text behind "OK ", so the reply shows that
            // the text was read whole.
            EXPECT_EQ(r.Body(), Text0("OK hello"));
        });
    add(840, To, "block request (the station never sends it)",
        [this]
        {
            Open();
            AskRow(Find(840, To), {}, {Pattern(32, 3)}, 841);
        });
    add(841, From, "block reply",
        [this]
        {
            Open();
            HasLayout(Ask(840, "", Pattern(32, 3)), Find(841, From));
        });
    add(842, To, "log query",
        [this]
        {
            Open({"--log-seed", "3"});
            std::string query = "abdatetime >= '19700101000000' and abdatetime <= '20991231235959'";
            // The condition fills a fixed field of 260 bytes and is padded with zeros. The 268
            // sent with it equals these 260 bytes plus the two words between that number and the
            // text.
            query.resize(260, '\0');
            const Reply r =
                AskRow(Find(842, To), {}, {I32(0), I32(268), I32(0), I32(100), query}, 843);
            // The word at byte 4 is the number of records found. At least three are asked for, as
            // the log may hold more than the seeded ones.
            EXPECT_GE(IntAt(r.Body(), 4), 3) << "the seeded entries were found";
        });
    add(843, From, "log records",
        [this]
        {
            Open({"--log-seed", "3"});
            std::string query = "abdatetime >= '19700101000000' and abdatetime <= '20991231235959'";
            query.resize(260, '\0');
            const Reply r = Ask(842, "", I32(0) + I32(268) + I32(0) + I32(100) + query);
            HasLayout(r, Find(843, From));
            const int count = IntAt(r.Body(), 4);
            EXPECT_GE(count, 3);
            // Twelve bytes come before the records and each takes 236, so three records make 720
            // bytes.
            EXPECT_EQ(r.Body().size(), size_t(12 + 236 * count));
        });
    add(844, To, "log record",
        [this]
        {
            Open();
            // Each append pads a text with zeros to its field: 20, 32, 16, 32 and 128 bytes. With
            // the two words in front the record has 236 bytes, the size of one in a query's reply.
            const Reply r = AskRow(
                Find(844, To), {},
                {I32(0), I32(1700000000), std::string("Admin").append(15, '\0'),
                 std::string("Zididi").append(26, '\0'), std::string("10.0.0.1").append(8, '\0'),
                 std::string("Setup").append(27, '\0'), std::string("Restart").append(121, '\0')},
                845);
            EXPECT_TRUE(Logged("844 user=Admin category=Setup message=Restart"));
        });
    add(845, From, "log record taken",
        [this]
        {
            Open();
            HasLayout(Ask(844, "", std::string(236, '\0')), Find(845, From));
        });
    add(852, To, "backup size",
        [this]
        {
            Open();
            const Reply r = AskRow(Find(852, To), {}, {I32(1000), I32(1010)}, 853);
            // For 1000 and 1010 the answer is 10000, a thousand times their difference.
            EXPECT_EQ(r.Body(), I32(10000));
        });
    add(853, From, "backup size",
        [this]
        {
            Open();
            HasLayout(Ask(852, "", I32(0) + I32(1)), Find(853, From));
        });
    return checks;
}
} // namespace

// Compares the table and the checks in both directions: a row needs a check or an entry in
// kUnchecked, and a check needs a row. It runs none of them, so a new command must also be added
// to one of the lists in the tests below.
TEST_F(SimWire, EveryRowOfTheTableIsChecked)
{
    const auto checks = Checks();
    std::set<std::string> rows;
    for (const Row& row : Table())
    {
        const std::string key = Key(row.command, row.way, row.what);
        rows.insert(key);
        EXPECT_TRUE(checks.count(key) || kUnchecked.count(key)) << "no check of " << key;
    }
    for (const auto& check : checks)
        EXPECT_TRUE(rows.count(check.first)) << "a check of no row: " << check.first;
}

TEST_F(SimWire, SessionLoginAndLiveStream)
{
    // Both directions of a command are covered by one number here, such as the 100 with its
    // current and its older form.
    Run({100, 101, 103, 105, 107, 200, 201, 206, 207, 208});
}

TEST_F(SimWire, RecordedVideo)
{
    Run({304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 655, 656});
}

TEST_F(SimWire, FilesAndSetupRecords)
{
    Run({400, 401, 402, 403, 404, 405, 406, 407, 408, 820, 833, 834, 835, 836, 837});
}

TEST_F(SimWire, PtzRelaysAndSensors)
{
    Run({600, 602, 603, 604, 605, 606, 608, 609, 610, 611,
         612, 613, 614, 615, 616, 617, 618, 657, 850, 851});
}

TEST_F(SimWire, OtherServices)
{
    Run({500, 650, 651, 652, 653, 654, 670, 791, 792, 793, 794, 795, 810,
         830, 831, 838, 839, 840, 841, 842, 843, 844, 845, 852, 853});
}

// Replies on recorded video sent split at a byte, as a site may: the body is the same, its
// first bytes in part 1.
TEST_F(SimWire, RecordedVideoRepliesSplitAtAByte)
{
    // A split after 1 byte cuts through the first word of the body; one after 30 leaves the first
    // words whole and cuts further in.
    for (const char* at : {"1", "30"})
    {
        Open({"--split-replies", at});
        for (auto [command, part2] : {std::pair{305, I32(kBox)},
                                      {309, I32(kBox) + I32(0) + I32(2)},
                                      {307, I32(kBox) + I32(0) + I32(0)},
                                      {311, I32(kDay) + I32(605 * 6000) + I32(1) + I32(0)},
                                      {313, I32(kDay) + I32(0) + I32(0)},
                                      {655, I32(kDay) + I32(0)}})
        {
            const Reply r = Ask(command, "", part2);
            // These requests are each answered by the next number, 305 by 306 and 655 by 656,
            // whether the reply is split or not.
            EXPECT_EQ(r.header.nCommand, command + (command == 655 ? 1 : 1)) << command;
            // A body shorter than the split point goes into part 1 completely, hence the smaller
            // of the two sizes.
            EXPECT_EQ(r.part1.size(), std::min<size_t>(std::stoul(at), r.Body().size())) << command;
        }
    }
}
