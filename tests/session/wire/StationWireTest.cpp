// The station against the wire table: every request it builds leaves byte for byte as its row
// lays it out, and every message it reads is understood from the row's layout; a body read from
// its start is delivered whole and split over part 1 and part 2 at several points.
#include "WirePeer.h"
#include "WireTable.h"

#include "TempFolder.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "TestTimeouts.h"
#include "WaitUntil.h"

#include "protocol/SiteCommands.h"
#include "protocol/SiteLog.h"
#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"
#include "qdb/SIBoxFrameID.h"
#include "qdb/SIBoxIndex.h"
#include "qdb/SIhBoxFileIndex.h"
#include "session/FrameQueue.h"
#include "session/LogBatch.h"
#include "session/ProtocolTimeout.h"
#include "session/RemoteIndexAdapter.h"
#include "session/RemoteIndexRequester.h"
#include "session/ServiceManager.h"
#include "session/SessionMessages.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "setup/BackupRecords.h"
#include "fakeconsole/FakeSessionConsole.h"
#include "tools/QTime.h"
#include "win/Message.h"
#include "win/Path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace fs = std::filesystem;
using namespace wire;

namespace
{
// A site of the newer forms with every gate open, and one of the older forms before them all.
const char* const kNewSite = "4.130 Patch5 Alpha1";
// Open() compares version texts, so going from a check on one of these two to a check on the other
// drops the session and logs in again, while checks that stay on one share a session.
const char* const kOldSite = "4.025";
// A day number, kept apart from the time within the day: the newer requests carry the two as
// separate 4-byte values, so CQTime(kDay, 360000) is expected on the wire as I32(kDay) followed by
// I32(360000).
const LONG kDay = CQTime::DAY_OF_1970 + 20423;
// The link is part of what Sent() compares. A request with the right bytes on the other link still
// fails its row.
constexpr int C = WirePeer::CONTROL;
constexpr int V = WirePeer::VIDEO;
constexpr Way To = Way::ToSite;
constexpr Way From = Way::FromSite;

// The window class needs a procedure, but the notices are read in Notices() as they come off the
// queue, before they are dispatched, so default handling is enough here.
LRESULT CALLBACK ConsoleProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// Where a body read from its start is split: all in part 2, all in part 1, and between.
std::vector<size_t> SplitPoints(size_t n)
{
    // The set drops points that coincide and sorts the rest. For 80 bytes it holds 0, 1, 5, 40, 79
    // and 80; for 4 bytes min(5, 4) and n are the same, leaving 0, 1, 2, 3 and 4; for an empty
    // body just 0 is left. The test of n before n - 1 keeps the unsigned value from wrapping
    // round.
    const std::set<size_t> at = {0,     std::min<size_t>(1, n), std::min<size_t>(5, n),
                                 n / 2, n > 0 ? n - 1 : 0,      n};
    return std::vector<size_t>(at.begin(), at.end());
}

// Joins a row of the table to its check. The number alone is not enough: 600 is used in both
// directions, and 306 from the site has a newer and an older layout, told apart by `what`. A login
// request gives "200 to the site: login". The text has to match the table's letter for letter.
std::string Key(int command, Way way, const std::string& what)
{
    return std::to_string(command) + (way == To ? " to the site: " : " from the site: ") + what;
}

// The launch policy matters. With a deferred start the call would not run until get(), and the
// test would wait for a request that nobody has sent yet. The future's destructor also waits for
// the call, so no call outlives the check that started it.
template <typename F> auto Async(F f)
{
    return std::async(std::launch::async, std::move(f));
}

// A frame record of ours with the picture and sound given.
std::string FrameRecord(DWORD camera, BYTE codec, BYTE type, const std::string& picture,
                        const std::string& sound = "")
{
    // Zeroed first, so that fields not set below go into the record with a known value and two
    // builds with the same arguments agree.
    CSIBoxIndex index{};
    // The same position that the frame checks ask for with RequestFrame(77, 5, ...).
    index.dwBoxPos = 5;
    index.id = QMakeFrameId(camera, kDay, 360000);
    index.keyId = QMakeFrameId(camera, kDay, 359000);
    // Picture and sound are marked separately: a record with sound and no picture has 0 here and
    // the audio flag set in dwFlags, which is how the sound frame of the 308 check is made.
    index.dwPicture = picture.empty() ? 0 : 1;
    index.byCodec = codec;
    index.byFrameType = type;
    index.dwFlags = sound.empty() ? 0 : QINDEX_FLAG_AUDIO;
    CQFrame2 frame;
    BYTE* p = nullptr;
    DWORD n = 0;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(frame.Build(index, reinterpret_cast<const BYTE*>(picture.data()),
                            DWORD(picture.size()), reinterpret_cast<const BYTE*>(sound.data()),
                            DWORD(sound.size())));
    // The buffer is reached through the local frame, so its bytes are copied into the returned
    // string before the frame goes out of scope.
    EXPECT_TRUE(frame.GetBuffer(&p, &n));
    return Raw(p, n);
}

// The rows no test here checks, with why.
const std::map<std::string, const char*> kUnchecked = {
    {Key(840, To, "block request (the station never sends it)"), "no operation sends it"},
};

// Holds one peer and one logged-in session, which the rows of a test share as long as they need
// the same site version. Checks() builds one function for each checked row, and Run() picks those
// of the commands given. Googletest makes a new fixture for each TEST_F, so a session is never
// carried from one test to the next. Because rows share a session, a check must read the packets
// it causes and collect the notices it provokes, or the next check will find them.
class StationWire : public ::testing::Test
{
protected:
    // Runs once for the suite. The window class belongs to the process and stays registered, so
    // registering it again in SetUp() for each test would fail.
    static void SetUpTestSuite()
    {
        s_home.emplace();
        WNDCLASS wc{};
        wc.lpfnWndProc = ConsoleProc;
        wc.lpszClassName = "WireTestConsole";
        RegisterClass(&wc);
    }
    // Ends the temporary home after the last test, at a known moment and not during the
    // destruction of statics at exit.
    static void TearDownTestSuite() { s_home.reset(); }

    // Points the program's globals at members of this fixture. Whatever is set here has to be
    // undone in TearDown(), since the next test brings a new fixture at another address.
    void SetUp() override
    {
        fs::create_directories(m_dir / "remote");
        // Read before the change below; it is the folder TearDown() goes back to.
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir); // the session's working folder
        // A message-only window: it is never shown, but it has a handle that notices can be posted
        // to. It is created on the test's thread, so its messages land in the queue that Notices()
        // reads.
        m_console.m_hWnd = CreateWindowEx(0, "WireTestConsole", "console", 0, 0, 0, 0, 0,
                                          HWND_MESSAGE, nullptr, nullptr, nullptr);
        // A fatal failure in SetUp() skips the test body, but TearDown() still runs, so it has to
        // cope with a session and a peer that were never made.
        ASSERT_NE(m_console.m_hWnd, nullptr);
        m_console.m_bConnectDone = 1;
        g_pMainDlgLink = &m_console;
        g_pSiteContext = &m_context;
        // The same index that Open() gives the session with SetSiteIndex(0). TearDown() puts back
        // -1.
        g_nLastSite = 0;
        // The scale is set globally, not on the session, which is why TearDown() has to return it
        // to 1.0.
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
    }
    // The order matters. The session goes first so that it posts nothing more, then the queue is
    // emptied, and then the batches found there are freed with the others. The window and the
    // globals go after that, when the session no longer exists to use them.
    void TearDown() override
    {
        Close();
        // Called for its side effect: log batches still in the queue move to m_batches, where the
        // loop below frees them. The notices it returns are dropped.
        Notices();
        for (tagLOGBATCH* batch : m_batches)
            FreeLogBatch(batch);
        g_pMainDlgLink = nullptr;
        g_pSiteContext = nullptr;
        g_nLastSite = -1;
        DestroyWindow(m_console.m_hWnd);
        SetProtocolTimeoutScale(1.0);
        // Windows does not remove a folder that is a process's working folder, so the test has to
        // leave m_dir before m_tmp is destroyed along with the fixture.
        fs::current_path(m_oldCwd);
    }

    // May be called at any time, also twice or before the first Open(). The session is
    // disconnected and destroyed while its peer still exists, so it never has to deal with a peer
    // that has vanished. Clearing m_version makes the next Open() connect afresh.
    void Close()
    {
        if (m_session)
            m_session->Disconnect();
        m_session.reset();
        m_peer.reset();
        m_version.clear();
    }

    // A session logged in to a peer of that version (kept when it is one already).
    void Open(const char* version)
    {
        // m_version is set at the very end of a successful Open(). After an attempt that failed
        // halfway it is still empty, so the next call does not take the half-open session for a
        // usable one.
        if (m_session && m_version == version)
            return;
        Close();
        // The peer comes first, because Connect() below needs its two port numbers.
        m_peer = std::make_unique<WirePeer>(version);
        m_session = std::make_unique<CServiceManager>();
        m_session->SetSiteIndex(0);
        ASSERT_EQ(m_session->Connect("127.0.0.1", m_peer->VideoPort(), m_peer->ControlPort(),
                                     "100-000", nullptr),
                  0);
        ASSERT_TRUE(m_peer->Accept());
        m_session->SetConnecting();
        // Login() waits for its answer on this thread, so the peer has to answer by itself at this
        // point. Checks that want to give the answer themselves switch that off with
        // AnswerLogins(false) and run Login() on another thread.
        const int loggedIn = m_session->Login("100-000", "8067");
        // Cleared before the result is looked at, since a failing ASSERT returns from here and
        // would leave the session marked as connecting.
        m_session->ClearConnecting();
        ASSERT_EQ(loggedIn, 1);
        // Taking the login off the peer does two things: it keeps the packet for the check of row
        // 200, and it makes the first Sent() of a check see that check's own request.
        ASSERT_TRUE(m_peer->Next(m_login));
        m_version = version;
    }

    // The next packet the station sent: its command, link and parts as given, and the sizes
    // of its fixed fields as the row says.
    void Sent(const Row& row, int link, const std::string& part1, const std::string& part2)
    {
        SCOPED_TRACE(Key(row.command, row.way, row.what));
        WirePeer::Packet p;
        // This returns from Sent() alone. Exchange() carries on and still sends the reply, and
        // Run() notices the fatal failure once the check is over.
        ASSERT_TRUE(m_peer->Next(p)) << "nothing sent";
        EXPECT_EQ(p.header.nCommand, row.command);
        EXPECT_EQ(p.link, link);
        EXPECT_EQ(p.part1, part1) << "part 1";
        EXPECT_EQ(p.part2, part2) << "part 2";
        // A last field of size kRest takes whatever is left, so such a part has no fixed length to
        // compare. An empty layout has no last field, hence the test before back(); it goes
        // through the size comparison too. This ties the packet to the table itself, apart from
        // the bytes that the check put together.
        if (row.part1.empty() || row.part1.back().size != kRest)
        {
            EXPECT_EQ(p.part1.size(), size_t(FixedSize(row.part1))) << "part 1 size";
        }
        if (row.part2.empty() || row.part2.back().size != kRest)
        {
            EXPECT_EQ(p.part2.size(), size_t(FixedSize(row.part2))) << "part 2 size";
        }
    }

    // A request answered by the test: the request is checked against its row, then answered
    // with `reply` and `body` split at `at`; the call's result is returned.
    template <typename Call>
    auto Exchange(Call call, const Row& request, int link, const std::string& part1,
                  const std::string& part2, int reply, const std::string& body, size_t at)
    {
        // The call blocks until its reply comes, so it runs on its own thread while this one plays
        // the site.
        auto result = Async(call);
        // The request is read before the reply goes out, which keeps the peer in step: the next
        // Sent() will find the next request and not this one.
        Sent(request, link, part1, part2);
        // The first `at` bytes go in part 1 and the others in part 2, on the link the request came
        // by.
        m_peer->SendSplit(link, reply, body, at);
        // Waits for the call to finish. The variables that `call` captured by reference are
        // complete after this and may be read by the caller.
        return result.get();
    }

    // An ASSERT inside `once` ends that one split; the splits after it still run, and the trace
    // tells which of them failed.
    void EachSplit(const std::string& body, const std::function<void(size_t)>& once)
    {
        for (size_t at : SplitPoints(body.size()))
        {
            SCOPED_TRACE("split at " + std::to_string(at) + " of " + std::to_string(body.size()));
            once(at);
        }
    }

    // The station's posted notices to the console: message and lParam, in order.
    std::vector<std::pair<UINT, LPARAM>> Notices()
    {
        // Returns without waiting when the queue is empty. It removes whatever it reads, so a
        // notice that the caller does not look at is gone.
        std::vector<std::pair<UINT, LPARAM>> out;
        MSG msg;
        // No window is named, so messages for any window of this thread are taken, the console's
        // among them.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // The message carries a pointer to a batch that the receiver has to free. It is kept
            // in m_batches, and log records are not reported among the notices returned. The other
            // branch goes by the range of message numbers: a new notice with a number outside it
            // would be passed over here.
            if (msg.message == WM_LOG_RECORDS)
                m_batches.push_back(reinterpret_cast<tagLOGBATCH*>(msg.wParam));
            else if (msg.message >= WM_SITE_CLOCK_SET_RESULT &&
                     msg.message <= WM_SITE_PTZ_AUX_STATUS)
                out.emplace_back(msg.message, msg.lParam);
            DispatchMessage(&msg);
        }
        return out;
    }
    // Gives the lParam of the first such notice, or nothing after ten seconds. Other notices that
    // arrive meanwhile are read and discarded, so two different ones cannot be waited for in turn
    // when they may come together.
    std::optional<LPARAM> WaitNotice(UINT message)
    {
        std::optional<LPARAM> got;
        WaitUntil(
            [&]
            {
                // The queue is already empty once Notices() returns, so the loop goes through the
                // whole list. A second notice of the same kind does not replace the first.
                for (auto [m, l] : Notices())
                    if (m == message && !got)
                        got = l;
                return got.has_value();
            },
            std::chrono::seconds(10));
        return got;
    }

    // The session still answers after a message it ignores, and told the console nothing.
    void StillServes()
    {
        // The backup size is a convenient probe: a short request with a number for an answer. Its
        // reply is sent on the control link after the message to be ignored, so getting 42 shows
        // that the ignored message has not upset the reading of what follows it.
        const std::string size = I32(42);
        const int got = Exchange([&] { return m_session->RequestBackupSize(1, 2); }, Find(852, To),
                                 C, "", I32(1) + I32(2), 853, size, 0);
        EXPECT_EQ(got, 42);
        // Looked at after the exchange, to give a wrong notice time to arrive. Notices that an
        // earlier check left unread would fail here too.
        EXPECT_TRUE(Notices().empty());
    }

    // Fetched anew inside each call and not kept, because Close() and Open() replace the session
    // between checks.
    std::shared_ptr<CRemoteIndexRequester> Requester() { return m_session->GetIndexRequester(); }

    // Every row's check, by its key; the tests below run those of their rows.
    std::map<std::string, std::function<void()>> Checks();
    // Goes through the rows in the order of the table, not of the list. One number runs all its
    // rows: 100 stands for both forms of the live start, and 600 for the PTZ request as well as
    // for the message of that number from the site.
    void Run(std::initializer_list<int> commands)
    {
        const auto checks = Checks();
        for (const Row& row : Table())
        {
            if (std::find(commands.begin(), commands.end(), row.command) == commands.end())
                continue;
            const std::string key = Key(row.command, row.way, row.what);
            // Rows that kUnchecked names are passed over without a failure, so their number may
            // still stand in a test's list.
            if (kUnchecked.count(key))
                continue;
            SCOPED_TRACE(key);
            const auto check = checks.find(key);
            ASSERT_NE(check, checks.end()) << "no check of the row";
            check->second();
            // A fatal failure may have left packets unread or a call half done, so the rows after
            // it would fail for reasons that are not their own. Plain EXPECT failures do not stop
            // the run.
            if (HasFatalFailure())
                return;
        }
    }

    // Optional, so that the home is made in SetUpTestSuite() and not while the program's statics
    // are being initialised.
    static std::optional<TempHome> s_home;
    // Has to be declared before m_dir, which is initialised from it: members are built in the
    // order of their declaration.
    TempFolder m_tmp{"norvale-wire"};
    const fs::path m_dir = m_tmp.Path();
    fs::path m_oldCwd;
    CFakeSessionConsole m_console;
    CSiteContext m_context;
    // Declared before the session and therefore destroyed after it, the same order that Close()
    // keeps.
    std::unique_ptr<WirePeer> m_peer;
    std::unique_ptr<CServiceManager> m_session;
    // The version the session was opened for; empty when there is no session that Open() may keep.
    std::string m_version;
    // The login that Open() caused. The checks of the login replies use its part 1 as the text
    // they expect from a second login with the same code and password.
    WirePeer::Packet m_login;
    // Log batches received and not yet freed. The check of row 843 frees them between splits,
    // TearDown() at the end.
    std::vector<tagLOGBATCH*> m_batches;
};

std::optional<TempHome> StationWire::s_home;

// Builds the functions without running them. They run after this method has returned, so they
// capture helpers and sample data by value; a reference to a local of this method would dangle by
// then. Capturing `this` is fine, as the fixture outlives them. A new row needs an entry here
// under the exact text of the table, and its command in one of the lists at the end.
std::map<std::string, std::function<void()>> StationWire::Checks()
{
    std::map<std::string, std::function<void()>> checks;
    // Captures the map by reference, which is sound because it is used while Checks() is still
    // running. Two checks with one key are reported; the later one then replaces the earlier.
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
            Open(kNewSite);
            const Row& row = Find(200, To);
            // Nothing is sent here: Open() has already logged in and kept the packet. A session
            // kept from an earlier row has its login in m_login as well.
            EXPECT_EQ(m_login.header.nCommand, 200);
            EXPECT_EQ(m_login.link, C);
            EXPECT_EQ(m_login.part1,
                      Compose(row.part1, {Text0("Version \"5.3.1838.1\" SiteCode \"100-000\" "
                                                "Passwd \"8067\"")}));
            EXPECT_EQ(m_login.part2, "");
        });
    add(201, From, "login accepted",
        [this]
        {
            // The keys come from the text of part 1, the id and the zone from part 2.
            Open(kNewSite);
            const Row& row = Find(201, From);
            // Otherwise the peer would answer this second login by itself, before the reply put
            // together below.
            m_peer->AnswerLogins(false);
            // Two patterns with different seeds, so that an id and a zone taken from each other's
            // place would show.
            const std::string id = Pattern(16, 1), zone = Pattern(16, 2);
            auto login = Async([this] { return m_session->Login("100-000", "8067"); });
            Sent(Find(200, To), C, m_login.part1, "");
            // Send() and not SendSplit(): text and binary data each have their fixed part here, so
            // there is no body to split. In the text `s stands for a space, so
            // "4.130`sPatch5`sAlpha3" is read back below as "4.130 Patch5 Alpha3".
            m_peer->Send(C, 201,
                         Compose(row.part1, {Text0("SiteVersion \"4.130`sPatch5`sAlpha3\" "
                                                   "TIMEZONE \"1\"")}),
                         Compose(row.part2, {id, zone}));
            EXPECT_EQ(login.get(), 1);
            const GUID got = m_session->GetSiteSUID();
            EXPECT_EQ(Raw(got), id);
            BYTE gotZone[16];
            ASSERT_TRUE(m_session->GetSiteTimeZone(gotZone));
            EXPECT_EQ(Raw(gotZone, 16), zone);
            EXPECT_EQ(m_session->GetSiteVersion(), "4.130 Patch5 Alpha3");
            m_peer->AnswerLogins(true);
            Close(); // its version is no longer the one it was opened for
        });
    for (int refusal : {206, 207, 208})
        add(refusal, From, "login refused",
            [this, refusal]
            {
                // Whatever the body, a refusal ends the login's wait with a failure.
                Open(kNewSite);
                m_peer->AnswerLogins(false);
                // The same connection takes both refusals one after the other: a refused login
                // leaves the session able to send the next one.
                for (size_t at : {size_t(0), size_t(3)})
                    EXPECT_EQ(Exchange([this] { return m_session->Login("100-000", "8067"); },
                                       Find(200, To), C, m_login.part1, "", refusal,
                                       Text0("Reason \"no\""), at),
                              0);
                m_peer->AnswerLogins(true);
            });
    add(100, To, "live start",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(100, To, "live start");
            // The call returns 0 without waiting for an answer, so it runs on this thread and
            // Sent() reads the packet afterwards. The mask travels whole, as four bytes.
            EXPECT_EQ(m_session->StartLiveStream(0x8000000Fu), 0);
            Sent(row, C, "", Compose(row.part2, {I32(int32_t(0x8000000F))}));
        });
    add(100, To, "live start, sites before 4.130 Alpha13",
        [this]
        {
            Open(kOldSite);
            const Row& row = Find(100, To, "live start, sites before 4.130 Alpha13");
            // The older form has room for 16 bits. Of 0x8001000F the lower half, 0x000F, is sent,
            // and bits 16 and 31 are dropped.
            EXPECT_EQ(m_session->StartLiveStream(0x8001000Fu), 0);
            Sent(row, C, "", Compose(row.part2, {U16(0x000F)}));
        });
    add(101, To, "live stop",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(101, To);
            m_session->StopLiveStream(FALSE);
            // The version text is given as it stands, without the Text0() that the login and file
            // texts use, so its bytes end with the closing quote. Part 2 stays empty.
            Sent(row, C, Compose(row.part1, {"Version \"1.0\""}), "");
        });
    add(103, From, "live frame",
        [this]
        {
            // The frame is part 2; the site's part 1 is passed over.
            Open(kNewSite);
            m_session->StartLiveStream(1);
            // The start request has to be read here, or the Sent() for the stop at the end would
            // find it in place of command 101.
            Sent(Find(100, To, "live start"), C, "", I32(1));
            CFrameQueue& queue = *m_session->GetOwnFrameQueue();
            // Emptied after the start and before the frame is sent, so a count of 1 below means
            // this very frame.
            queue.Clear();
            const std::string frame = FrameRecord(0, QCODEC_H264, QFRAME_TYPE_KEY, Pattern(80, 3));
            m_peer->Send(V, 103, "part 1", frame);
            // The frame is read from the video link on the station's side while this thread goes
            // on, so its arrival has to be waited for.
            ASSERT_TRUE(WaitUntil([&] { return queue.GetCount() == 1; }));
            BYTE* p = nullptr;
            int n = 0, tag = -1;
            ASSERT_EQ(queue.Get(&p, &n, &tag), 1);
            EXPECT_EQ(Raw(p, size_t(n)), frame);
            // Get() hands the buffer over to the caller, who frees it with delete[].
            delete[] p;
            // TRUE here and FALSE in the check of row 101: both send the same packet.
            m_session->StopLiveStream(TRUE);
            Sent(Find(101, To), C, "Version \"1.0\"", "");
        });
    add(105, To, "picture request",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(105, To);
            const std::string picture =
                FrameRecord(2, QCODEC_MJPEG, QFRAME_TYPE_KEY, Pattern(64, 1));
            int n = 0;
            // The check of a request looks closely at what is sent and takes the simplest reply
            // that will do, here a picture wholly in part 2. Splitting the reply is left to the
            // check of row 107.
            BYTE* p = Exchange([&] { return m_session->RequestCameraImage(2, &n); }, row, V, "",
                               Compose(row.part2, {I32(2)}), 107, picture, 0);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Raw(p, size_t(n)), picture);
            delete[] p;
        });
    add(107, From, "picture",
        [this]
        {
            Open(kNewSite);
            const std::string picture =
                FrameRecord(2, QCODEC_MJPEG, QFRAME_TYPE_KEY, Pattern(64, 2));
            EachSplit(picture,
                      [&](size_t at)
                      {
                          int n = 0;
                          // A new buffer comes back for each split and is freed before the next.
                          // The body is a complete frame record, so a split inside its index is
                          // covered as well as one inside the picture.
                          BYTE* p = Exchange([&] { return m_session->RequestCameraImage(1, &n); },
                                             Find(105, To), V, "", I32(1), 107, picture, at);
                          ASSERT_NE(p, nullptr);
                          EXPECT_EQ(Raw(p, size_t(n)), picture);
                          delete[] p;
                      });
        });

    // ---- index and search ----
    add(304, From, "abort",
        [this]
        {
            // An abort ends the waiting request with INDEX_REQUEST_FAILED whatever its body holds.
            // Many checks below answer with 304 for that reason: it ends the call at once and
            // needs no valid reply body, when the request is all they look at.
            Open(kNewSite);
            for (size_t at : {size_t(0), size_t(2)})
            {
                DWORD mask = 0;
                EXPECT_EQ(
                    Exchange([&]
                             { return Requester()->RequestMonthInDay(CQTime(kDay, 0), 0, &mask); },
                             Find(313, To, "days of a month"), V, "", I32(kDay) + I32(0) + I32(0),
                             304, "xyz", at),
                    INDEX_REQUEST_FAILED);
            }
        });
    add(305, To, "box header",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(305, To);
            CSIhBoxFileIndex header;
            EXPECT_EQ(Exchange([&] { return Requester()->RequestBoxHeader(77, &header); }, row, V,
                               "", Compose(row.part2, {I32(77)}), 304, "", 0),
                      INDEX_REQUEST_FAILED);
        });
    add(306, From, "box header",
        [this]
        {
            // The record travels whole; the station keeps what names the box and its contents
            // and the site code, clears bytes 60 to 1083 and sets the version itself.
            Open(kNewSite);
            const Row& row = Find(306, From, "box header");
            CSIhBoxFileIndex sent;
            // Differs from the 768 expected below, so a version merely copied from the site would
            // be noticed.
            sent.dwVersion = 5;
            sent.dwBoxID = 77;
            sent.dwIndexCount = sent.dwFrameCount = 1200;
            // The cast picks the base part of the header, which is the record that travels.
            // Members that the class adds to it stay out of the body.
            std::string body = Raw(static_cast<const tagBOX_FILE_INDEXHDR2&>(sent));
            // i | 1 always has its lowest bit set, so no byte from 60 on is zero: 60 gives 61, and
            // 256 gives 257, stored as 1. Bytes that the station clears can then be told from
            // bytes it keeps.
            for (size_t i = 60; i < body.size(); ++i)
                body[i] = char(i | 1);
            ASSERT_EQ(body.size(), size_t(FixedSize(row.part2)));
            EachSplit(body,
                      [&](size_t at)
                      {
                          // This goes through the adapter, not straight to the requester as in row
                          // 305. The request on the wire is the same, and success is 0.
                          CRemoteIndexAdapter adapter;
                          adapter.SetRequester(Requester());
                          CSIhBoxFileIndex header;
                          ASSERT_EQ(Exchange([&] { return adapter.GetBoxHeader({77}, &header); },
                                             Find(305, To), V, "", I32(77), 306, body, at),
                                    0);
                          const std::string got =
                              Raw(static_cast<const tagBOX_FILE_INDEXHDR2&>(header));
                          EXPECT_EQ(header.dwVersion, 768u);
                          // The three comparisons join without a gap: 8 + 52 = 60 and 60 + 1024 =
                          // 1084. Bytes 0 to 7 are left out, because the version is not the one
                          // that was sent.
                          EXPECT_EQ(got.substr(8, 52), body.substr(8, 52));
                          EXPECT_EQ(got.substr(60, 1024), std::string(1024, '\0'));
                          EXPECT_EQ(got.substr(1084), body.substr(1084));
                      });
        });
    add(306, From, "box header, older",
        [this]
        {
            Open(kOldSite);
            const Row& row = Find(306, From, "box header, older");
            // The older record has a type of its own. It is zeroed so that fields not set below
            // are sent as zero; the two times lie 3600 seconds, one hour, apart.
            tagBOX_FILE_INDEXHDR old{};
            old.dwMagic = QBOXHDR_MAGIC;
            old.dwBoxID = 78;
            old.dwStartTime = 1700000000;
            old.dwEndTime = 1700003600;
            old.dwIndexCount = old.dwFrameCount = 300;
            const std::string body = Raw(old);
            ASSERT_EQ(body.size(), size_t(FixedSize(row.part2)));
            EachSplit(body,
                      [&](size_t at)
                      {
                          CRemoteIndexAdapter adapter;
                          adapter.SetRequester(Requester());
                          CSIhBoxFileIndex header;
                          ASSERT_EQ(Exchange([&] { return adapter.GetBoxHeader({78}, &header); },
                                             Find(305, To), V, "", I32(78), 306, body, at),
                                    0);
                          // The caller gets the newer header type from an older site too, with the
                          // box and the count carried over and the version set to 768 as for a
                          // newer site.
                          EXPECT_EQ(header.dwBoxID, 78u);
                          EXPECT_EQ(header.dwIndexCount, 300u);
                          EXPECT_EQ(header.dwVersion, 768u);
                      });
        });
    add(307, To, "frame",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(307, To);
            // Starts as null, so the delete below is harmless when the refused request has not set
            // it: deleting a null pointer does nothing.
            CQFrame2* frame = nullptr;
            EXPECT_EQ(Exchange([&] { return Requester()->RequestFrame(77, 5, 1, &frame); }, row, V,
                               "", Compose(row.part2, {I32(77), I32(5), I32(1)}), 304, "", 0),
                      INDEX_REQUEST_FAILED);
            delete frame;
        });
    add(308, From, "frame",
        [this]
        {
            // Frames of both codec bytes a site names are taken, and a sound frame.
            Open(kNewSite);
            // A dependent picture, a key picture and a record with sound and no picture. Each is
            // built with position 5, the one asked for below.
            for (const std::string& record :
                 {FrameRecord(1, 0x65, QFRAME_TYPE_DEPENDENT, Pattern(100, 4)),
                  FrameRecord(1, 0x79, QFRAME_TYPE_KEY, Pattern(90, 5)),
                  FrameRecord(1, QCODEC_NONE, QFRAME_TYPE_KEY, "", Pattern(50, 6))})
                EachSplit(record,
                          [&](size_t at)
                          {
                              CQFrame2* frame = nullptr;
                              ASSERT_EQ(
                                  Exchange([&]
                                           { return Requester()->RequestFrame(77, 5, 0, &frame); },
                                           Find(307, To), V, "", I32(77) + I32(5) + I32(0), 308,
                                           record, at),
                                  0);
                              // Compares the whole record, index and data together, so a byte lost
                              // or repeated where the two parts meet would show.
                              BYTE* p = nullptr;
                              DWORD n = 0;
                              EXPECT_TRUE(frame->GetBuffer(&p, &n));
                              EXPECT_EQ(Raw(p, n), record);
                              delete frame;
                          });
        });
    add(308, From, "frame, older",
        [this]
        {
            Open(kOldSite);
            tagBOX_INDEX old{};
            old.dwBoxPos = 1; // the frame asked for
            // The third value is the camera, read back below as id.byCamera.
            old.id = {1700000000, 50, 2, 0};
            old.keyId = old.id;
            // Has to equal the length of the picture put behind the index in the record.
            old.dwVideoLength = 40;
            old.byCodec = 0x79;
            old.byFrameType = QFRAME_TYPE_KEY;
            const std::string record = Raw(old) + Pattern(40, 7);
            EachSplit(
                record,
                [&](size_t at)
                {
                    CQFrame* frame = nullptr;
                    ASSERT_EQ(
                        Exchange([&] { return Requester()->RequestFrameOld(9, 1, 0, &frame); },
                                 Find(307, To), V, "", I32(9) + I32(1) + I32(0), 308, record, at),
                        0);
                    ASSERT_NE(frame->GetIndex(), nullptr);
                    EXPECT_EQ(frame->GetIndex()->id.byCamera, 2);
                    delete frame;
                });
        });
    add(309, To, "index list",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(309, To);
            CSIBoxIndex entries[3];
            // Goes in as the room in the array and is sent as the last number of the request. On
            // success it comes back as the number of entries received, as the check of the reply
            // shows.
            int count = 3;
            EXPECT_EQ(
                Exchange([&] { return Requester()->RequestIndexList(77, 2, entries, &count); }, row,
                         V, "", Compose(row.part2, {I32(77), I32(2), I32(3)}), 304, "", 0),
                INDEX_REQUEST_FAILED);
        });
    add(310, From, "index list",
        [this]
        {
            // Three entries of 60 bytes; the fields the table names, and ours, arrive as sent.
            Open(kNewSite);
            const Row& row = Find(310, From, "index list");
            std::string body;
            for (int i = 0; i < 3; ++i)
            {
                // Each entry has its own camera and time, so entries swapped or read from the
                // wrong offset would not compare equal.
                const tagBOX_FRAMEID2 id = QMakeFrameId(DWORD(i), kDay, DWORD(360000 + i));
                const tagBOX_FRAMEID2 key = QMakeFrameId(DWORD(i), kDay, 359000);
                // The first entry as the row lays it out; the others alike, 60 bytes further.
                const std::string entry =
                    Compose(row.part2, {I32(3), I32(1024 + i), Raw(id), Raw(key), Pattern(16, i),
                                        I32(i ? 0x10 : 0), I32(7), I32(i), std::string(1, '\2'),
                                        std::string(1, char(0x65)), std::string(1, char(i ? 3 : 1)),
                                        std::string(9, '\0'), ""})
                        .substr(4);
                body += entry;
            }
            body = I32(3) + body;
            ASSERT_EQ(body.size(), 4u + 180u) << "a count and three entries of 60 bytes";
            EachSplit(
                body,
                [&](size_t at)
                {
                    // Room for four where the site sends three, so `count` has to change from 4 to
                    // 3.
                    CSIBoxIndex got[4];
                    int count = 4;
                    ASSERT_EQ(
                        Exchange([&] { return Requester()->RequestIndexList(77, 1, got, &count); },
                                 Find(309, To), V, "", I32(77) + I32(1) + I32(4), 310, body, at),
                        0);
                    ASSERT_EQ(count, 3);
                    for (int i = 0; i < 3; ++i)
                    {
                        const std::string g = Raw(static_cast<const tagBOX_INDEX2&>(got[i]));
                        // Entry i starts at 4 + 60 * i, that is at 4, 64 and 124. The first 52
                        // bytes are compared as sent; the checks after it read position, camera,
                        // codec, sound and type through the members of the class.
                        EXPECT_EQ(g.substr(0, 52), body.substr(4 + 60 * i, 52)) << i;
                        EXPECT_EQ(got[i].dwBoxPos, DWORD(1024 + i));
                        EXPECT_EQ(got[i].GetCamera(), DWORD(i));
                        EXPECT_EQ(got[i].GetCodec(), 0x65);
                        EXPECT_EQ(got[i].IsAudioFrame(), i != 0);
                        EXPECT_EQ(got[i].IsKeyFrame(), i == 0);
                    }
                });
        });
    add(310, From, "index list, older",
        [this]
        {
            Open(kOldSite);
            tagBOX_INDEX old[2] = {};
            old[0].id = {1700000000, 1, 0, 0};
            old[1].id = {1700000001, 2, 1, 0};
            const std::string body = I32(2) + Raw(old);
            // An older entry takes 40 bytes, so two of them and the count make 84.
            ASSERT_EQ(body.size(), 4u + 2 * 40u);
            EachSplit(
                body,
                [&](size_t at)
                {
                    tagBOX_INDEX got[2];
                    int count = 2;
                    ASSERT_EQ(
                        Exchange([&]
                                 { return Requester()->RequestIndexListOld(9, 0, got, &count); },
                                 Find(309, To), V, "", I32(9) + I32(0) + I32(2), 310, body, at),
                        0);
                    ASSERT_EQ(count, 2);
                    EXPECT_EQ(Raw(got), Raw(old));
                });
        });
    add(311, To, "frame id by time",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(311, To, "frame id by time");
            CQTime found;
            int p = 0, q = 0, r = 0;
            CSIBoxFrameID id;
            EXPECT_EQ(Exchange(
                          [&] {
                              // The day and the time within it come first, then the other two
                              // numbers in the order of the arguments.
                              return Requester()->RequestFrameId(CQTime(kDay, 360000), 1, 0, &found,
                                                                 &p, &q, &r, &id);
                          },
                          row, V, "", Compose(row.part2, {I32(kDay), I32(360000), I32(1), I32(0)}),
                          304, "", 0),
                      INDEX_REQUEST_FAILED);
        });
    add(311, To, "frame id by time, older",
        [this]
        {
            Open(kOldSite);
            const Row& row = Find(311, To, "frame id by time, older");
            int v = 0, p = 0, q = 0, r = 0;
            tagBOX_FRAMEID id;
            EXPECT_EQ(Exchange(
                          [&] {
                              // The older form has one 32-bit time where the newer one has a day
                              // and a time, so it sends three numbers and not four.
                              return Requester()->RequestFrameIdOld(1700000000, 1, 0, &v, &p, &q,
                                                                    &r, &id);
                          },
                          row, V, "", Compose(row.part2, {I32(1700000000), I32(1), I32(0)}), 304,
                          "", 0),
                      INDEX_REQUEST_FAILED);
        });
    add(312, From, "frame id",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(312, From, "frame id");
            // The first two numbers become the CQTime found, the next three come back through the
            // three int pointers in their order, and the 3 inside the id is the camera read back
            // at the end.
            const std::string body =
                Compose(row.part2, {I32(kDay), I32(360100), I32(77), I32(1), I32(1200),
                                    Raw(QMakeFrameId(3, DWORD(kDay), 360100))});
            EachSplit(body,
                      [&](size_t at)
                      {
                          CQTime found;
                          int p = 0, q = 0, r = 0;
                          CSIBoxFrameID id;
                          ASSERT_EQ(Exchange(
                                        [&] {
                                            return Requester()->RequestFrameId(CQTime(kDay, 360000),
                                                                               1, 0, &found, &p, &q,
                                                                               &r, &id);
                                        },
                                        Find(311, To, "frame id by time"), V, "",
                                        I32(kDay) + I32(360000) + I32(1) + I32(0), 312, body, at),
                                    0);
                          EXPECT_EQ(found, CQTime(kDay, 360100));
                          EXPECT_EQ(p, 77);
                          EXPECT_EQ(q, 1);
                          EXPECT_EQ(r, 1200);
                          EXPECT_EQ(id.GetCamera(), 3u);
                      });
        });
    add(312, From, "frame id, older",
        [this]
        {
            Open(kOldSite);
            const Row& row = Find(312, From, "frame id, older");
            const tagBOX_FRAMEID oldId{1700000000, 50, 2, 0};
            const std::string body =
                Compose(row.part2, {I32(0), I32(78), I32(0), I32(300), Raw(oldId)});
            EachSplit(body,
                      [&](size_t at)
                      {
                          int v = 0, p = 0, q = 0, r = 0;
                          tagBOX_FRAMEID id{};
                          ASSERT_EQ(Exchange(
                                        [&] {
                                            return Requester()->RequestFrameIdOld(
                                                1700000000, 1, 0, &v, &p, &q, &r, &id);
                                        },
                                        Find(311, To, "frame id by time, older"), V, "",
                                        I32(1700000000) + I32(1) + I32(0), 312, body, at),
                                    0);
                          // The body holds four numbers before the id. 78 is the second and 300
                          // the fourth, so a value taken from a neighbouring place would be
                          // noticed.
                          EXPECT_EQ(p, 78);
                          EXPECT_EQ(r, 300);
                          EXPECT_EQ(Raw(id), Raw(oldId));
                      });
        });
    add(313, To, "days of a month",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(313, To, "days of a month");
            DWORD mask = 0;
            EXPECT_EQ(
                Exchange([&]
                         { return Requester()->RequestMonthInDay(CQTime(kDay, 100), 7, &mask); },
                         row, V, "", Compose(row.part2, {I32(kDay), I32(100), I32(7)}), 304, "", 0),
                INDEX_REQUEST_FAILED);
        });
    add(313, To, "days of a month, older",
        [this]
        {
            Open(kOldSite);
            const Row& row = Find(313, To, "days of a month, older");
            DWORD mask = 0;
            EXPECT_EQ(
                Exchange([&] { return Requester()->RequestMonthInDayOld(1700000000, 7, &mask); },
                         row, V, "", Compose(row.part2, {I32(1700000000), I32(7)}), 304, "", 0),
                INDEX_REQUEST_FAILED);
        });
    add(314, From, "days of a month",
        [this]
        {
            Open(kNewSite);
            // Bits at both ends of the number are set, bit 30 and bits 0 to 6, so a reply that
            // lost its first or its last byte at a split would give another mask.
            const std::string body = Compose(Find(314, From).part2, {I32(0x4000007F)});
            EachSplit(body,
                      [&](size_t at)
                      {
                          DWORD mask = 0;
                          ASSERT_EQ(Exchange(
                                        [&] {
                                            return Requester()->RequestMonthInDay(CQTime(kDay, 0),
                                                                                  0, &mask);
                                        },
                                        Find(313, To, "days of a month"), V, "",
                                        I32(kDay) + I32(0) + I32(0), 314, body, at),
                                    0);
                          EXPECT_EQ(mask, 0x4000007Fu);
                      });
        });
    add(655, To, "day summary",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(655, To);
            std::vector<BYTE> table(INTELLI_SEARCH_TABLE_SIZE);
            EXPECT_EQ(Exchange(
                          [&] {
                              return Requester()->RequestIntelliSearch(CQTime(kDay, 0),
                                                                       table.data(), TRUE);
                          },
                          row, V, "", Compose(row.part2, {I32(kDay), I32(0)}), 304, "", 0),
                      INDEX_REQUEST_FAILED);
        });
    add(656, From, "day summary",
        [this]
        {
            // Whole records of 256 bytes, or records of 128 bytes spread over two halves.
            Open(kNewSite);
            // 1500 records in both cases: 384000 / 1500 = 256 bytes each and 192000 / 1500 = 128.
            // The size of the reply is what tells the two forms apart.
            for (const size_t size : {size_t(384000), size_t(192000)})
            {
                const std::string body = Pattern(size, int(size / 1000));
                const size_t record = size / 1500;
                for (size_t at : {size_t(0), size_t(1), size / 2, size - 1, size})
                {
                    SCOPED_TRACE(std::to_string(size) + " split at " + std::to_string(at));
                    std::vector<BYTE> table(INTELLI_SEARCH_TABLE_SIZE);
                    ASSERT_EQ(Exchange(
                                  [&] {
                                      return Requester()->RequestIntelliSearch(CQTime(kDay, 0),
                                                                               table.data(), TRUE);
                                  },
                                  Find(655, To), V, "", I32(kDay) + I32(0), 656, body, at),
                              0);
                    EXPECT_EQ(Raw(table.data(), 64), body.substr(0, 64));
                    // A table record is 256 bytes with its second half at 128. A record of 128
                    // bytes has that half at 64, so it has to move: bytes 64 to 127 of the body
                    // arrive at 128 to 191 of the table.
                    EXPECT_EQ(Raw(table.data() + 128, 64),
                              body.substr(record == 256 ? 128 : 64, 64));
                    // The last record, at 1499 * 256 = 383744 in the table and, in the short form,
                    // at 1499 * 128 = 191872 in the body. It shows that the spreading goes right
                    // to the end.
                    EXPECT_EQ(Raw(table.data() + 1499 * 256, 64), body.substr(1499 * record, 64));
                }
            }
        });

    // ---- files and setup records ----
    // A download of `name` answered by `reply` with `body` split at `at`: its result and file.
    const auto download =
        [this](int command, const char* name, int reply, const std::string& body, size_t at)
    {
        const Row& row = Find(command, To);
        const bool log = command == 407;
        // The class given to the call decides which command is sent: 0x1000 leads to 400 and
        // 0x2000 to 405, while 0x3000 goes with the log download and 407.
        const int sizeClass = command == 405 ? 0x2000 : command == 407 ? 0x3000 : 0x1000;
        const BOOL ok = Exchange(
            [&]
            {
                return log ? m_session->DownloadLogFile(name, sizeClass)
                           : m_session->DownloadFile(name, sizeClass);
            },
            row, C, Compose(row.part1, {Text0(name)}), "", reply, body, at);
        // Log files go to a folder of their own below the remote folder. The names use Windows
        // separators, which is why NativePath() is applied before the file is read.
        const std::string folder = m_session->GetRemoteFolder() + (log ? "log\\" : "");
        // After a failure the file is not looked at, and an empty text stands in its place.
        return std::make_pair(bool(ok), ok ? ReadAll(win::NativePath(folder + name)) : "");
    };
    for (int command : {400, 405, 407})
        add(command, To, Find(command, To).what,
            [this, command, download]
            {
                Open(kNewSite);
                // The checks save under the same name, so the content is seeded with the command:
                // a file left by an earlier download should not pass for this one.
                const std::string file = Pattern(300, command);
                EXPECT_EQ(download(command, "wire.ini", 401, file, 0), std::make_pair(true, file));
            });
    for (int reply : {401, 408})
        add(reply, From, Find(reply, From).what,
            [this, reply, download]
            {
                Open(kNewSite);
                const std::string file = Pattern(200, reply);
                EachSplit(file,
                          [&](size_t at) {
                              // Both replies, 401 and 408, deliver the file for a plain 400
                              // request, and the whole body is the file's content.
                              EXPECT_EQ(download(400, "wire.ini", reply, file, at),
                                        std::make_pair(true, file));
                          });
            });
    add(402, From, "file refused",
        [this, download]
        {
            Open(kNewSite);
            // The body "no" must not turn into a file: the call has to fail wherever the split
            // falls.
            for (size_t at : {size_t(0), size_t(2)})
                EXPECT_FALSE(download(400, "wire.ini", 402, "no", at).first);
        });
    for (int command : {403, 406})
        add(command, To, Find(command, To).what,
            [this, command]
            {
                Open(kNewSite);
                const Row& row = Find(command, To);
                const std::string data = Pattern(120, command);
                // Name and version go as text in part 1 and the data, untouched, in part 2. The
                // class picks the command as it does for downloads: 0x1000 sends 403 and 0x2000
                // sends 406.
                const BOOL ok = Exchange(
                    [&]
                    {
                        return m_session->UploadBuffer(data.data(), int(data.size()), "wire.ini",
                                                       command == 403 ? 0x1000 : 0x2000);
                    },
                    row, C, Compose(row.part1, {Text0("Version \"1\" FN \"wire.ini\"")}),
                    Compose(row.part2, {data}), 404, "", 0);
                EXPECT_TRUE(ok);
            });
    add(404, From, "upload accepted",
        [this]
        {
            Open(kNewSite);
            // The reply's number decides, not its body: "ok" is sent whole in part 2 and then
            // split between the parts, and both times the upload succeeds.
            for (size_t at : {size_t(0), size_t(1)})
                EXPECT_TRUE(Exchange(
                    [&] { return m_session->UploadBuffer("x", 1, "w.ini", 0x1000); }, Find(403, To),
                    C, Text0("Version \"1\" FN \"w.ini\""), "x", 404, "ok", at));
        });
    add(820, To, "apply setup files",
        [this]
        {
            Open(kNewSite);
            // Returns without waiting for an answer, so there is no Exchange() here.
            m_session->ApplySetupFiles();
            Sent(Find(820, To), C, "", "");
        });
    // The control-output record: 516 bytes, one byte per output in use.
    const std::string outputs = Pattern(516, 6);
    add(833, To, "read setup record",
        [this, outputs]
        {
            Open(kNewSite);
            const Row& row = Find(833, To);
            // The call writes into the caller's buffer, so the buffer has to be as large as record
            // 6, 516 bytes.
            std::string record(516, '\0');
            EXPECT_TRUE(Exchange([&] { return m_session->LoadSetupFromSite(record.data(), 6); },
                                 row, C, "", Compose(row.part2, {I32(6)}), 834, outputs, 0));
            EXPECT_EQ(record, outputs);
        });
    add(834, From, "setup record",
        [this, outputs]
        {
            Open(kNewSite);
            EachSplit(outputs,
                      [&](size_t at)
                      {
                          // A new buffer of zeros for each split; otherwise the bytes left by the
                          // split before could hide a failure.
                          std::string record(516, '\0');
                          EXPECT_TRUE(Exchange(
                              [&] { return m_session->LoadSetupFromSite(record.data(), 6); },
                              Find(833, To), C, "", I32(6), 834, outputs, at));
                          EXPECT_EQ(record, outputs);
                      });
        });
    add(835, To, "store setup record",
        [this, outputs]
        {
            Open(kNewSite);
            const Row& row = Find(835, To);
            // Reading sends the record number in part 2. Storing puts it in part 1, because part 2
            // is taken by the record.
            EXPECT_TRUE(Exchange([&] { return m_session->SaveSetupToSite(outputs.data(), 6); }, row,
                                 C, Compose(row.part1, {I32(6)}), Compose(row.part2, {outputs}),
                                 836, "", 0));
        });
    for (int reply : {836, 837})
        add(reply, From, Find(reply, From).what,
            [this, reply, outputs]
            {
                Open(kNewSite);
                // 836 gives TRUE and 837 FALSE; the two bytes of the body change nothing.
                for (size_t at : {size_t(0), size_t(2)})
                    EXPECT_EQ(Exchange([&]
                                       { return m_session->SaveSetupToSite(outputs.data(), 6); },
                                       Find(835, To), C, I32(6), outputs, reply, "xy", at),
                              reply == 836);
            });

    // ---- PTZ, relays and sensors ----
    const auto sent = [this](int command, const char* what, const std::function<void()>& call,
                             std::initializer_list<std::string> part2)
    {
        // For requests that wait for no reply: the call runs on this thread and the packet is read
        // afterwards. They all go on the control link with an empty part 1.
        Open(kNewSite);
        const Row& row = Find(command, To, what);
        call();
        Sent(row, C, "", Compose(row.part2, part2));
    };
    add(600, To, "PTZ",
        [this, sent]
        {
            // The wire order is not the order of the arguments: 30, 3, 2 is sent as 30, 2, 3, with
            // the last argument in second place. The first two are 16 bits wide and the third 32.
            sent(600, nullptr, [this] { m_session->SendPtzCommand(30, 3, 2); },
                 {U16(30), U16(2), I32(3)});
        });
    add(657, To, "PTZ, 32-bit value",
        [this, sent]
        {
            // 100000 does not fit in 16 bits, which is what this form is for. The order is that of
            // command 600, with the first field widened to 32 bits.
            sent(657, nullptr, [this] { m_session->SendPtzCommandLong(100000, 9, 2); },
                 {I32(100000), U16(2), I32(9)});
        });
    add(602, To, "relay states",
        [this, sent] { sent(602, nullptr, [this] { m_session->RequestControlStatus(); }, {}); });
    add(604, To, "auxiliary outputs",
        [this, sent]
        { sent(604, nullptr, [this] { m_session->RequestPantiltControlStatus(5); }, {I32(5)}); });
    add(606, To, "relay",
        [this, sent] {
            sent(606, nullptr, [this] { m_session->ManualControl(1, 3); }, {I32(1), I32(3)});
        });
    add(614, To, "speed 1 up",
        [this, sent]
        { sent(614, nullptr, [this] { m_session->SendPtzSpeedStep1(4, TRUE); }, {U16(4)}); });
    add(615, To, "speed 1 down",
        [this, sent]
        { sent(615, nullptr, [this] { m_session->SendPtzSpeedStep1(4, FALSE); }, {U16(4)}); });
    add(616, To, "speed 2 up",
        [this, sent]
        { sent(616, nullptr, [this] { m_session->SendPtzSpeedStep2(4, TRUE); }, {U16(4)}); });
    add(617, To, "speed 2 down",
        [this, sent]
        { sent(617, nullptr, [this] { m_session->SendPtzSpeedStep2(4, FALSE); }, {U16(4)}); });
    add(618, To, "second auxiliary request",
        [this, sent]
        { sent(618, nullptr, [this] { m_session->RequestPtzStatus2(7); }, {I32(7)}); });
    add(850, To, "PTZ panel opened",
        [this, sent]
        { sent(850, nullptr, [this] { m_session->SetPtzControlState(4, TRUE); }, {I32(4)}); });
    add(851, To, "PTZ panel closed",
        [this, sent]
        { sent(851, nullptr, [this] { m_session->SetPtzControlState(4, FALSE); }, {I32(4)}); });
    const std::string specs = Pattern(4864, 11);
    // Asks the session for the name when it is called, not when the checks are built: at that time
    // there may be no session yet.
    const auto specFile = [this]
    { return m_session->GetRemoteFolder() + m_session->GetPtzSpecFileName(); };
    add(610, To, "PTZ specifications",
        [this, specs, specFile]
        {
            Open(kNewSite);
            const Row& row = Find(610, To);
            // The request carries -1 although the call takes no argument. The reply's body is
            // saved as it is, so the file can be compared with it byte for byte.
            EXPECT_TRUE(Exchange([this] { return m_session->DownloadPtzSpecFile(); }, row, C, "",
                                 Compose(row.part2, {I32(-1)}), 611, specs, 0));
            EXPECT_EQ(ReadAll(win::NativePath(specFile())), specs);
        });
    add(611, From, "PTZ specifications",
        [this, specs, specFile]
        {
            Open(kNewSite);
            EachSplit(specs,
                      [&](size_t at)
                      {
                          EXPECT_TRUE(Exchange([this] { return m_session->DownloadPtzSpecFile(); },
                                               Find(610, To), C, "", I32(-1), 611, specs, at));
                          EXPECT_EQ(ReadAll(win::NativePath(specFile())), specs);
                      });
        });
    // The first three numbers are the ones that come back: 3 and 2 as the speeds and 313 as the
    // mode.
    const std::string speeds = Compose(Find(613, From).part2, {I32(3), I32(2), I32(313), I32(0)});
    const auto speedInfo = [this](size_t at, const std::string& body)
    {
        int s1 = 0, s2 = 0, mode = 0;
        const BOOL ok =
            Exchange([&] { return m_session->RequestPtzSpeedInfo(4, &s1, &s2, &mode); },
                     Find(612, To), C, "", Compose(Find(612, To).part2, {U16(4)}), 613, body, at);
        // The result and the three values go back together, so one comparison covers them: success
        // with the body above gives {1, 3, 2, 313}.
        return std::vector<int>{ok, s1, s2, mode};
    };
    add(612, To, "PTZ speeds",
        [this, speeds, speedInfo]
        {
            Open(kNewSite);
            EXPECT_EQ(speedInfo(0, speeds), (std::vector<int>{1, 3, 2, 313}));
        });
    add(613, From, "PTZ speeds",
        [this, speeds, speedInfo]
        {
            Open(kNewSite);
            EachSplit(speeds,
                      [&](size_t at) {
                          EXPECT_EQ(speedInfo(at, speeds), (std::vector<int>{1, 3, 2, 313}));
                      });
        });
    // These numbers are requests when the station sends them. Coming from the site they must have
    // no effect, neither an answer to a waiting call nor a notice to the console.
    for (int command : {600, 602, 606, 610})
        add(command, From, "ignored",
            [this, command]
            {
                Open(kNewSite);
                for (size_t at : {size_t(0), size_t(2)})
                {
                    m_peer->SendSplit(C, command, "any body", at);
                    StillServes();
                }
            });
    // Notices of the site, told to the console with the value of their body.
    const auto notice = [this](int command, UINT message, const std::string& body, LPARAM value)
    {
        Open(kNewSite);
        EachSplit(body,
                  [&](size_t at)
                  {
                      // The notice is waited for before the next split is sent, so each split
                      // answers for its own notice.
                      m_peer->SendSplit(C, command, body, at);
                      EXPECT_EQ(WaitNotice(message), std::optional<LPARAM>(value));
                  });
    };
    add(603, From, "relay states",
        [notice]
        { notice(603, WM_SITE_RELAY_STATUS, Compose(Find(603, From).part2, {I32(0x15)}), 0x15); });
    // The same notice as for 603. The value is another one, so a notice left over from that row
    // could not pass here.
    add(609, From, "relay states",
        [notice]
        { notice(609, WM_SITE_RELAY_STATUS, Compose(Find(609, From).part2, {I32(0x2A)}), 0x2A); });
    add(608, From, "sensor alarm",
        [notice]
        { notice(608, WM_SITE_SENSOR_ALARM, Compose(Find(608, From).part2, {I32(6)}), 6); });
    add(605, From, "auxiliary outputs",
        [notice]
        {
            // The number goes in the second byte of the value and the eight characters, read as
            // bits, in the lowest: "10000001" is 0x81 and 3 << 8 is 0x300, together 0x381. The
            // shift binds tighter than the |, so no brackets are needed.
            notice(605, WM_SITE_PTZ_AUX_STATUS,
                   Compose(Find(605, From).part2, {I32(3), "10000001"}), 0x81 | 3 << 8);
        });

    // ---- other services ----
    add(500, To, "restart",
        [this]
        {
            Open(kNewSite);
            m_session->RestartSite();
            Sent(Find(500, To), C, "", "");
        });
    add(650, To, "screen division",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(650, To);
            // The number is sent as text, two characters wide and filled with a space on the left,
            // followed by a zero byte. A one-digit and a two-digit value show both cases.
            for (auto [division, text] : {std::pair{4, " 4"}, {16, "16"}})
            {
                m_session->ChangeScreenDivision(division);
                Sent(row, C, "", Compose(row.part2, {text, std::string(1, '\0')}));
            }
        });
    add(651, To, "result block",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(651, To);
            const std::string block = Pattern(16, 5);
            int result = 0;
            EXPECT_FALSE(Exchange(
                [&] {
                    return m_session->RequestResultBlock(
                        reinterpret_cast<const BYTE*>(block.data()), &result);
                },
                row, C, "", Compose(row.part2, {block}), 652, "", 0))
                << "a reply without its text is a failure";
        });
    add(652, From, "result with data",
        [this]
        {
            // The text of part 1 with "RESULT", the data in part 2.
            Open(kNewSite);
            const Row& row = Find(652, From);
            const std::string block = Pattern(16, 5);
            int result = 0;
            auto call = Async(
                [&] {
                    return m_session->RequestResultBlock(
                        reinterpret_cast<const BYTE*>(block.data()), &result);
                });
            Sent(Find(651, To), C, "", block);
            // Success needs the text in part 1. The result is the first four bytes of part 2, here
            // 77, and the bytes after them are passed over. The parts have different roles, so
            // this reply is not split at various points.
            m_peer->Send(C, 652, Compose(row.part1, {Text0("RESULT \"1\"")}),
                         Compose(row.part2, {I32(77) + "more"}));
            EXPECT_TRUE(call.get());
            EXPECT_EQ(result, 77);
        });
    // An immediate backup request: a pattern, with the AVI options left zero and the AVI path
    // set or not.
    const auto backup = [this](bool avi, int reply, const std::string& text)
    {
        BACKUP_SCHEDULE3 schedule;
        // A pattern over the whole structure, so that a field sent from the wrong offset would
        // show.
        std::string bytes = Pattern(sizeof schedule, 3);
        std::fill(bytes.begin() + BACKUP_AVI_OPTION_OFFSET,
                  bytes.begin() + BACKUP_AVI_OPTION_OFFSET + sizeof(tagBACKUP_AVIOPTION), '\0');
        // Byte 2524 is where the AVI path begins: 300 + 8 + 2216 = 2524. A zero there makes the
        // path empty, and the station then sends 653 with the first 2524 bytes. Otherwise it sends
        // 670 with the whole structure.
        if (!avi)
            bytes[2524] = '\0';
        const Row& row = Find(avi ? 670 : 653, To);
        return Exchange(
            [&] {
                return m_session->RequestNetImmediateBackup(
                    reinterpret_cast<const BYTE*>(bytes.data()));
            },
            row, C, "",
            avi ? Compose(row.part2, {bytes.substr(0, 300), bytes.substr(300, 8),
                                      bytes.substr(308, 2216), bytes.substr(2524)})
                : Compose(row.part2,
                          {bytes.substr(0, 300), bytes.substr(300, 8), bytes.substr(308, 2216)}),
            reply, text, 0);
    };
    add(653, To, "immediate backup",
        [this, backup]
        {
            Open(kNewSite);
            EXPECT_EQ(backup(false, 654, ""), 0) << "no text: refused";
        });
    add(670, To, "immediate backup, extended",
        [this, backup]
        {
            Open(kNewSite);
            EXPECT_EQ(backup(true, 654, ""), 0);
        });
    add(654, From, "result",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(654, From);
            BACKUP_SCHEDULE3 schedule{};
            auto call = Async(
                [&] {
                    return m_session->RequestNetImmediateBackup(
                        reinterpret_cast<const BYTE*>(&schedule));
                });
            WirePeer::Packet request;
            // Taken off the peer without being compared, since the checks of 653 and 670 look at
            // the request. It still has to be read, or the next check would find it.
            ASSERT_TRUE(m_peer->Next(request));
            // The number in the text, 2, is what the call returns. Part 2 holds bytes that have no
            // influence on it.
            m_peer->Send(C, 654, Compose(row.part1, {Text0("RESULT \"2\"")}),
                         Compose(row.part2, {"any"}));
            EXPECT_EQ(call.get(), 2);
        });
    add(791, To, "site clock",
        [this]
        {
            Open(kNewSite);
            m_session->RequestSiteTime();
            Sent(Find(791, To), C, "", "");
        });
    // SYSTEMTIME has the day of the week in third place, before the day: this is Thursday, 17
    // December 2026, 10:20:30.400.
    const SYSTEMTIME clock{2026, 12, 4, 17, 10, 20, 30, 400};
    add(792, From, "site clock",
        [this, clock]
        {
            Open(kNewSite);
            const std::string body = Compose(Find(792, From).part2, {Raw(clock)});
            EachSplit(body,
                      [&](size_t at)
                      {
                          m_session->RequestSiteTime();
                          Sent(Find(791, To), C, "", "");
                          m_peer->SendSplit(C, 792, body, at);
                          SYSTEMTIME got{};
                          // The request does not wait, so its answer is asked for again and again
                          // until TakeSiteTime() hands it over.
                          ASSERT_TRUE(WaitUntil([&] { return m_session->TakeSiteTime(&got); }));
                          EXPECT_EQ(Raw(got), Raw(clock));
                      });
        });
    add(793, To, "set site clock",
        [this, clock]
        {
            Open(kNewSite);
            const Row& row = Find(793, To);
            m_session->SetSiteTime(clock);
            Sent(row, C, "", Compose(row.part2, {Raw(clock)}));
            // The setting is answered and its notice collected although this row is about the
            // request alone. Left open, its notice could turn up in a later check that expects
            // none.
            m_peer->Send(C, 794, "", "");
            WaitNotice(WM_SITE_CLOCK_SET_RESULT);
        });
    for (int reply : {794, 795})
        add(reply, From, Find(reply, From).what,
            [this, reply, clock]
            {
                Open(kNewSite);
                for (size_t at : {size_t(0), size_t(2)})
                {
                    m_session->SetSiteTime(clock);
                    Sent(Find(793, To), C, "", Raw(clock));
                    m_peer->SendSplit(C, reply, "any", at);
                    // 794 is told to the console as 1 and 795 as 0; the body "any" plays no part
                    // in it.
                    EXPECT_EQ(WaitNotice(WM_SITE_CLOCK_SET_RESULT),
                              std::optional<LPARAM>(reply == 794));
                }
            });
    add(810, From, "port changed",
        [this]
        {
            // Told once a connection: each split on a connection of its own.
            for (size_t at : {size_t(0), size_t(2)})
            {
                // Open() would keep a session of the same version, so it has to be closed first to
                // get a new connection.
                Close();
                Open(kNewSite);
                m_peer->SendSplit(C, 810, "any", at);
                EXPECT_TRUE(WaitNotice(WM_SITE_PORT_CHANGED).has_value());
            }
        });
    const std::string capability = Pattern(84, 8);
    const auto capabilities = [this](size_t at, const std::string& body)
    {
        const BOOL ok = Exchange([this] { return m_session->RequestSiteCapabilities(); },
                                 Find(830, To), C, "", "", 831, body, at);
        // The block is not returned by the call. The session stores it, and it is read back from
        // there, so the comparison covers the storing too.
        std::string got(84, '\0');
        m_session->GetCapability(reinterpret_cast<BYTE*>(got.data()));
        return std::make_pair(bool(ok), got);
    };
    add(830, To, "capabilities",
        [this, capability, capabilities]
        {
            Open(kNewSite);
            EXPECT_EQ(capabilities(0, capability), std::make_pair(true, capability));
        });
    add(831, From, "capabilities",
        [this, capability, capabilities]
        {
            Open(kNewSite);
            const Row& row = Find(831, From);
            // Laid out by the fields of the row: 4 + 4 + 4 + 40 + 4 = 56 bytes, then the last 28
            // of the 84. The named fields get values of their own and the pattern fills the places
            // between.
            const std::string body =
                Compose(row.part2, {capability.substr(0, 4), I32(2), I32(8),
                                    capability.substr(12, 40), I32(0x1003), capability.substr(56)});
            EachSplit(body, [&](size_t at)
                      { EXPECT_EQ(capabilities(at, body), std::make_pair(true, body)); });
        });
    const auto text = [this](size_t at, const std::string& body)
    {
        std::string reply;
        const Row& row = Find(838, To);
        const BOOL ok =
            Exchange([&] { return m_session->SendTextRequest("POSGetInfo 1", reply); }, row, C, "",
                     Compose(row.part2, {Text0("POSGetInfo 1")}), 839, body, at);
        // The reply comes back as a string without the zero that ends it on the wire:
        // Text0("answer") in the body gives "answer" here.
        return std::make_pair(bool(ok), reply);
    };
    add(838, To, "text request",
        [this, text]
        {
            Open(kNewSite);
            EXPECT_EQ(text(0, Text0("answer")), std::make_pair(true, std::string("answer")));
        });
    add(839, From, "text reply",
        [this, text]
        {
            Open(kNewSite);
            const std::string body = Compose(Find(839, From).part2, {Text0("POS answer")});
            EachSplit(
                body, [&](size_t at)
                { EXPECT_EQ(text(at, body), std::make_pair(true, std::string("POS answer"))); });
        });
    for (int reply : {841, 845})
        add(reply, From, Find(reply, From).what,
            [this, reply]
            {
                // Nothing waits for them.
                Open(kNewSite);
                for (size_t at : {size_t(0), size_t(2)})
                {
                    m_peer->SendSplit(C, reply, "any", at);
                    StillServes();
                }
            });
    add(842, To, "log query",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(842, To);
            // Zeroed before the text is copied in, because the text is sent as a fixed field of
            // 260 bytes and what lies behind its end goes out as well.
            tagLOGQUERY query{};
            query.nLength = 268;
            query.nFirst = 100;
            query.nCount = 50;
            strcpy(query.szQuery, "category=Setup");
            std::string text = "category=Setup";
            // The expected text is filled with zeros to the same 260 bytes. With nFirst and nCount
            // before it that makes 4 + 4 + 260 = 268, the length given above.
            text.resize(260, '\0');
            EXPECT_TRUE(m_session->SendLogQuery(&query));
            Sent(row, C, "", Compose(row.part2, {I32(0), I32(268), I32(100), I32(50), text}));
        });
    add(843, From, "log records",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(843, From);
            // Names the window that the batches are posted to. It is taken back at the end of the
            // check, so the session does not keep the handle for the rows that follow.
            m_session->SetLogWindow(m_console.m_hWnd);
            const std::string second = Pattern(236, 4);
            // append() adds that many zeros behind the text, so the fields are 20, 32, 16, 32 and
            // 128 bytes long. With the two numbers before them a record has 8 + 228 = 236 bytes,
            // the size of the second record too. Before the records stand three numbers, 12 bytes:
            // the second is the count, the third the total.
            const std::string body = Compose(
                row.part2,
                {I32(0), I32(2), I32(9), I32(0), I32(1700000000),
                 std::string("Admin").append(15, '\0'), std::string("Zididi").append(26, '\0'),
                 std::string("10.0.0.1").append(8, '\0'), std::string("Setup").append(27, '\0'),
                 std::string("Restart").append(121, '\0'), second});
            EachSplit(body,
                      [&](size_t at)
                      {
                          // Batches of the split before are freed first, so that front() below is
                          // the batch of this one.
                          for (tagLOGBATCH* batch : m_batches)
                              FreeLogBatch(batch);
                          m_batches.clear();
                          m_peer->SendSplit(C, 843, body, at);
                          ASSERT_TRUE(WaitUntil(
                              [&]
                              {
                                  // Called for what it puts into m_batches; the notices themselves
                                  // are of no interest here.
                                  Notices();
                                  return !m_batches.empty();
                              }));
                          const tagLOGBATCH& batch = *m_batches.front();
                          EXPECT_EQ(batch.nCount, 2);
                          EXPECT_EQ(batch.nTotal, 9);
                          // Both records, 472 bytes, as they stand in the body behind the 12 bytes
                          // of numbers.
                          EXPECT_EQ(Raw(batch.pRecords, 2 * 236), body.substr(12));
                          EXPECT_STREQ(batch.pRecords[0].szMessage, "Restart");
                      });
            m_session->SetLogWindow(nullptr);
        });
    add(844, To, "log record",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(844, To);
            // Zeroed so that the unused rest of each text field is sent as zeros, which is what
            // the expected record has behind each text.
            tagSITELOG record{};
            record.nTime = 1700000000;
            strcpy(record.szUser, "Admin");
            strcpy(record.szSource, "Zididi");
            strcpy(record.szAddress, "10.0.0.1");
            strcpy(record.szCategory, "Setup");
            strcpy(record.szMessage, "Restart");
            EXPECT_TRUE(m_session->SendLogRecord(&record));
            Sent(row, C, "",
                 Compose(row.part2, {I32(0), I32(1700000000), std::string("Admin").append(15, '\0'),
                                     std::string("Zididi").append(26, '\0'),
                                     std::string("10.0.0.1").append(8, '\0'),
                                     std::string("Setup").append(27, '\0'),
                                     std::string("Restart").append(121, '\0')}));
        });
    add(852, To, "backup size",
        [this]
        {
            Open(kNewSite);
            const Row& row = Find(852, To);
            // The number in the reply is the result itself, with no separate sign of success: 4096
            // in the body gives 4096 here.
            EXPECT_EQ(Exchange([this]
                               { return m_session->RequestBackupSize(1700000000, 1700003600); },
                               row, C, "", Compose(row.part2, {I32(1700000000), I32(1700003600)}),
                               853, I32(4096), 0),
                      4096);
        });
    add(853, From, "backup size",
        [this]
        {
            Open(kNewSite);
            // The body is a single 4-byte number, so the split points are 0 to 4 and three of them
            // fall inside it.
            const std::string body = Compose(Find(853, From).part2, {I32(123456)});
            EachSplit(body,
                      [&](size_t at)
                      {
                          EXPECT_EQ(Exchange([this] { return m_session->RequestBackupSize(1, 2); },
                                             Find(852, To), C, "", I32(1) + I32(2), 853, body, at),
                                    123456);
                      });
        });
    return checks;
}
} // namespace

// Every row of the table has its check here (or a reason why not), and no check stands for a
// row the table does not have.
TEST_F(StationWire, EveryRowOfTheTableIsChecked)
{
    // Building the checks opens no connection, so this test compares the keys alone and runs none
    // of them.
    const auto checks = Checks();
    std::set<std::string> rows;
    for (const Row& row : Table())
    {
        const std::string key = Key(row.command, row.way, row.what);
        // A set, because two rows with one key would share one check, and the second would look
        // checked without being so.
        EXPECT_TRUE(rows.insert(key).second) << "two rows " << key;
        EXPECT_TRUE(checks.count(key) || kUnchecked.count(key)) << "no check of " << key;
    }
    // The other direction: a check whose text no longer matches its row would otherwise never be
    // run, and nobody would notice.
    for (const auto& check : checks)
        EXPECT_TRUE(rows.count(check.first)) << "a check of no row: " << check.first;
}

// Rows 201 and 206 to 208 take over the answering of logins and hand it back to the peer when they
// are done, so the rows after them can open a session in the usual way.
TEST_F(StationWire, SessionLoginAndLiveStream)
{
    Run({100, 101, 103, 105, 107, 200, 201, 206, 207, 208});
}

// Rows of both site versions are mixed in this list. The session is opened again whenever the next
// row of the table needs the other version.
TEST_F(StationWire, RecordedVideo)
{
    Run({304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 655, 656});
}

TEST_F(StationWire, FilesAndSetupRecords)
{
    Run({400, 401, 402, 403, 404, 405, 406, 407, 408, 820, 833, 834, 835, 836, 837});
}

TEST_F(StationWire, PtzRelaysAndSensors)
{
    // Comparing the keys does not show that a row is run: a new command has to be entered in one
    // of these lists as well as in Checks().
    Run({600, 602, 603, 604, 605, 606, 608, 609, 610, 611,
         612, 613, 614, 615, 616, 617, 618, 657, 850, 851});
}

TEST_F(StationWire, OtherServices)
{
    // 840 stands in the list although its row has no check: Run() finds it in kUnchecked and
    // passes over it.
    Run({500, 650, 651, 652, 653, 654, 670, 791, 792, 793, 794, 795, 810,
         830, 831, 838, 839, 840, 841, 842, 843, 844, 845, 852, 853});
}
