// The site's answers to requests for its recorded data go to the requests they answer: an answer
// that comes after its request stopped or ran out of time never answers the next request, and a
// stop ends a request the site never answers at once. Against the site simulator on 127.0.0.1.
#include "SimSiteSession.h"
#include "SiteSimProcess.h"
#include "TempFolder.h"
#include "WaitUntil.h"
#include "qdb/QFrame2.h"
#include "qdb/SIBoxFrameID.h"
#include "qdb/SIBoxIndex.h"
#include "qdb/SIhBoxFileIndex.h"
#include "session/RemoteIndexRequester.h"
#include "session/ServiceManager.h"
#include "tools/QTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const LONG kDay = CQTime::DAY_OF_1970 + 20423; // 2025-12-01, a recorded day
// The box of 10:00 to 11:00: camera 1 records one frame a second from 10:00, frames 0 on.
const DWORD kBox = DWORD(kDay) * 24 + 10;
// The site holds the first answer back until the next request has come: that request is surely
// waiting when the answer comes. The bound only ends a test that never asks again.
constexpr const char* kHeldFault = "held:10000";
// Shorter than the answer held back: that request runs out of time.
constexpr DWORD kShortWaitMs = 200;
// A bound for what should end at once, far below every wait a request had left (120 s).
constexpr auto kGenerous = std::chrono::seconds(20);

// What a request brought: its result, and what shows which request the answer was for.
struct Answer
{
    int result;
    long long shown;
};

// The frame at a position of the box: shows its position.
Answer Frame(CRemoteIndexRequester& requester, int position)
{
    CQFrame2* pFrame = nullptr;
    const int result = requester.RequestFrame(kBox, position, 0, &pFrame);
    const std::unique_ptr<CQFrame2> frame(pFrame);
    return {result, frame && frame->GetIndex() ? (long long)frame->GetIndex()->dwBoxPos : -1};
}

// The first frame at or after a second past 10:00: shows that frame's second.
Answer FrameAt(CRemoteIndexRequester& requester, int second)
{
    CQTime found;
    CSIBoxFrameID id;
    int box = 0, block = 0, items = 0;
    const int result = requester.RequestFrameId(CQTime(kDay, (36000 + second) * 100), 1, 0, &found,
                                                &box, &block, &items, &id);
    return {result, result == 0 ? found.GetCSecPDay() / 100 - 36000 : -1};
}

// The header of the day's box of an hour: shows that hour.
Answer BoxHeader(CRemoteIndexRequester& requester, int hour)
{
    CSIhBoxFileIndex header;
    const int result = requester.RequestBoxHeader(DWORD(kDay) * 24 + hour, &header);
    return {result, result == 0 ? (long long)header.dwBoxID - kDay * 24 : -1};
}

using Ask = std::function<Answer(CRemoteIndexRequester&, int)>;

std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The station's folder, the session's working folder while it lives; put back afterwards.
class StationFolder
{
public:
    explicit StationFolder(const fs::path& dir) : m_oldCwd(fs::current_path())
    {
        fs::create_directories(dir);
        setenv("NORVALE_HOME", dir.c_str(), 1);
        fs::current_path(dir);
    }
    ~StationFolder()
    {
        fs::current_path(m_oldCwd);
        unsetenv("NORVALE_HOME");
    }

private:
    const fs::path m_oldCwd;
};

// A session logged in to a simulator of its own, whose requests the test makes directly.
class SimSite
{
public:
    void Open(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--cameras", "4", "--command-log", m_log.string()});
        ASSERT_TRUE(m_sim.Start(args));
        m_session = LogInToSimSite(m_sim);
        ASSERT_NE(m_session, nullptr);
        m_requester = m_session->GetIndexRequester();
    }
    // Whether the site has taken a request whose log line holds `what`.
    bool Arrived(const std::string& what) const
    {
        return WaitUntil([&] { return Log().find(what) != std::string::npos; });
    }
    std::string Log() const { return Read(m_log); }
    CRemoteIndexRequester& Requester() { return *m_requester; }

private:
    TempFolder m_tmp{"norvale-requests"};
    const fs::path m_log = m_tmp.Path() / "cmd.log";
    StationFolder m_station{m_tmp.Path() / "station"};
    SiteSimProcess m_sim;
    std::unique_ptr<CServiceManager> m_session;
    std::shared_ptr<CRemoteIndexRequester> m_requester;
};
} // namespace

// The first request ends (stopped, or out of time) before the site answers it; the site answers
// it late, while the next request of the same kind waits. That next request gets its own answer,
// and the late one is dropped and counted. Box headers and frames show which they answer, frame
// ids do not (they go by order), and an abort answers like any other reply.
TEST(RemoteRequestMatch, ALateAnswerNeverAnswersTheNextRequest)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        const char* logged; // the first request's log line at the site
        Ask ask;
        int first, second;
        bool bStop; // else the first request runs out of time
    };
    const std::string held = kHeldFault;
    const Case cases[] = {
        {"frame, stopped", {"--fault", held + "@307"}, "307 box=", Frame, 3, 5, true},
        {"frame, out of time", {"--fault", held + "@307"}, "307 box=", Frame, 3, 5, false},
        {"box header, stopped", {"--fault", held + "@305"}, "305 box=", BoxHeader, 10, 12, true},
        {"frame id, stopped", {"--fault", held + "@311"}, "311 day=", FrameAt, 3, 5, true},
        {"frame id, out of time", {"--fault", held + "@311"}, "311 day=", FrameAt, 3, 5, false},
        // A frame the box does not hold: the site aborts (304), as late as any other answer.
        {"refused frame, stopped", {"--fault", held + "@307"}, "307 box=", Frame, 99999, 5, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SimSite site;
        site.Open(c.args);
        if (HasFatalFailure())
            return;
        CRemoteIndexRequester& requester = site.Requester();
        CRemoteIndexRequester::Waits shortWaits;
        shortWaits.dwRequest = kShortWaitMs;
        if (!c.bStop)
            requester.SetWaits(shortWaits);
        const long dropped = requester.DroppedReplies();

        auto first = std::async(std::launch::async, [&] { return c.ask(requester, c.first); });
        ASSERT_TRUE(site.Arrived(c.logged));
        if (c.bStop)
            requester.Stop();
        ASSERT_EQ(first.wait_for(kGenerous), std::future_status::ready);
        EXPECT_EQ(first.get().result, INDEX_REQUEST_FAILED);
        if (c.bStop)
            requester.Resume();
        else
            requester.SetWaits({});

        const Answer second = c.ask(requester, c.second);
        EXPECT_EQ(second.result, 0);
        EXPECT_EQ(second.shown, c.second) << "the answer of the request asked";
        EXPECT_EQ(requester.DroppedReplies() - dropped, 1) << "the late answer";
    }
}

// The site never answers: a stop ends the request at once (its wait was 120 s), nothing is asked
// while the search is stopped, and after a resume requests are answered again: the next frame's
// answer shows it is not the one still owed, and goes to its own request.
TEST(RemoteRequestMatch, AStopEndsARequestTheSiteNeverAnswers)
{
    SimSite site;
    site.Open({"--fault", "silence@307"});
    if (HasFatalFailure())
        return;
    CRemoteIndexRequester& requester = site.Requester();
    auto asked = std::async(std::launch::async, [&] { return Frame(requester, 3); });
    ASSERT_TRUE(site.Arrived("307 box="));
    const auto stopped = std::chrono::steady_clock::now();
    requester.Stop();
    ASSERT_EQ(asked.wait_for(kGenerous), std::future_status::ready);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - stopped)
                        .count();
    RecordProperty("stop_to_end_ms", int(ms));
    EXPECT_EQ(asked.get().result, INDEX_REQUEST_FAILED);

    EXPECT_EQ(Frame(requester, 4).result, INDEX_REQUEST_FAILED) << "stopped: not sent";
    requester.Resume();
    const Answer again = Frame(requester, 5);
    EXPECT_EQ(again.result, 0);
    EXPECT_EQ(again.shown, 5);
    EXPECT_EQ(Count(site.Log(), "307 box="), 2u) << site.Log();
}
