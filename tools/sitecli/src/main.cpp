// sitecli: connects a CServiceManager to any site and runs one verb.
//   sitecli --host H --control-port P --video-port Q --code C --password W VERB [ARGS]
// Every verb logs in first; the exit status is 0 only when the verb succeeded.
#include "fakeconsole/FakeLiveConsole.h"
#include "live/DisplayManager.h"
#include "session/LivePlayThread.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "protocol/SiteCommands.h"
#include "session/SiteContext.h"
#include "session/ProtocolTimeout.h"
#include "session/SessionMessages.h"
#include "setup/SetupManager.h"
#include "tools/QTime.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Printed to stderr by Usage and to stdout by --help. The argument counts shown here are enforced
// by the verbs table in main, so the two have to change together.
const char* const kUsage =
    "usage: sitecli --host H --control-port P --video-port Q --code C --password W VERB\n"
    "verbs:\n"
    "  login                  connect both links, log in, print the result and the site's\n"
    "                         identity\n"
    "  get-setup TYPE OUT     write the site's setup record of TYPE to OUT\n"
    "  put-setup TYPE FILE    store FILE as the site's setup record of TYPE\n"
    "  get-file NAME OUT      write the site's file NAME to OUT\n"
    "  put-file NAME FILE     send FILE to the site as NAME\n"
    "  log                    print the site's log records, one per line\n"
    "  index YYYY-MM-DD       print the day's recorded minutes per camera\n"
    "  live --cameras MASK --seconds N\n"
    "                         stream the cameras of MASK (bit n = camera n) through the live\n"
    "                         decode thread for N seconds; print per camera the frames\n"
    "                         received and decoded\n";

// Never returns, so callers use it as the end of a check without a return of their own. Exit
// status 2 tells a wrong command line from a failed verb, which gives 1.
[[noreturn]] void Usage(const char* problem)
{
    std::fprintf(stderr, "sitecli: %s\n%s", problem, kUsage);
    std::exit(2);
}

int Port(const char* text)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // strtol leaves end at the first character it could not take, so "80x" fails on *end. Empty
    // text also ends at '\0' and needs its own test. Since 0 is refused, main can use 0 to mean
    // that no port was given.
    if (*text == '\0' || *end != '\0' || v < 1 || v > 65535)
        Usage("a port is a number from 1 to 65535");
    return int(v);
}

// Gives two lowercase digits per byte in memory order. A GUID therefore prints as it lies in
// memory, not in its usual dashed text form.
std::string Hex(const void* data, size_t size)
{
    std::string s;
    char two[3];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf(two, sizeof two, "%02x", static_cast<const BYTE*>(data)[i]);
        s += two;
    }
    return s;
}

// Names the reason for a login that has just failed. The session's state flags are asked first, so
// a flag wins over whatever reply code was stored; a code of 0 means that no reply came.
const char* Refusal(const CServiceManager& session)
{
    if (session.IsOverUserLimit())
        return "OVERC";
    if (session.IsSiteInSetup())
        return "SETUP";
    if (session.IsModemNotUsed())
        return "NOMODEM";
    switch (session.GetLastLoginReply())
    {
        case SITE_CMD_LOGIN_REFUSED_1:
            return "206";
        case SITE_CMD_LOGIN_REFUSED_2:
            return "207";
        case SITE_CMD_LOGIN_REFUSED_3:
            return "208";
        case 0:
            return "no reply";
        default:
            return "bad reply";
    }
}

int RunLogin(CServiceManager& session, const std::string& code, const std::string& password)
{
    // The session is marked as connecting just for the length of the login; main brackets the
    // login of the other verbs in the same way.
    session.SetConnecting();
    int result = session.Login(code.c_str(), password.c_str());
    session.ClearConnecting();
    std::printf("result: %d\n", result);
    if (!result)
        std::printf("refusal: %s\n", Refusal(session));
    // The identity lines are printed after a refusal too, so the output keeps the same lines
    // whatever the result.
    std::printf("version: %s\n", session.GetSiteVersion().c_str());
    const GUID siteId = session.GetSiteSUID();
    std::printf("suid: %s\n", Hex(&siteId, sizeof siteId).c_str());
    std::printf("model: %d\n", g_pSiteContext->m_nSiteModel);
    BYTE zone[16];
    // The condition fills zone before Hex reads it. The temporary string from Hex lives until
    // printf has returned, so its c_str() stays valid for the call.
    std::printf("timezone: %s\n",
                session.GetSiteTimeZone(zone) ? Hex(zone, sizeof zone).c_str() : "none");
    return result ? 0 : 1;
}

// An empty file counts as read and leaves data empty; a file that cannot be opened gives false and
// leaves data as it was.
bool ReadWhole(const std::string& path, std::vector<BYTE>& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

bool WriteWhole(const std::string& path, const void* data, size_t size)
{
    return win::SaveFileAtomic(path, data, size);
}

// Reports on stdout and returns the exit status 1, so a verb can end with "return Fail(...)".
int Fail(const std::string& reason)
{
    std::printf("failed: %s\n", reason.c_str());
    return 1;
}

int SetupType(const std::string& text)
{
    char* end = nullptr;
    long type = std::strtol(text.c_str(), &end, 10);
    // A size of 0 marks a type that SetupManager does not know. Past this check the callers can
    // size their buffers by GetTypeSize.
    if (text.empty() || *end != '\0' || SetupManager::GetTypeSize(int(type)) == 0)
        Usage(("unknown setup type " + text).c_str());
    return int(type);
}

int RunGetSetup(CServiceManager& session, const std::vector<std::string>& args)
{
    const int type = SetupType(args[0]);
    // LoadSetupFromSite gets a pointer and a type but no length, so the buffer must already have
    // the full size of that type.
    std::vector<BYTE> record(SetupManager::GetTypeSize(type));
    if (!session.LoadSetupFromSite(record.data(), type))
        return Fail("the site did not give setup type " + args[0]);
    if (!WriteWhole(args[1], record.data(), record.size()))
        return Fail("cannot write " + args[1]);
    std::printf("bytes: %zu\n", record.size());
    return 0;
}

int RunPutSetup(CServiceManager& session, const std::vector<std::string>& args)
{
    const int type = SetupType(args[0]);
    std::vector<BYTE> record;
    if (!ReadWhole(args[1], record))
        return Fail("cannot read " + args[1]);
    // SaveSetupToSite is given no length either. A file of another size is turned away here,
    // before anything is sent, as a shorter one would be read past its end.
    if (record.size() != size_t(SetupManager::GetTypeSize(type)))
        return Fail("setup type " + args[0] + " takes " +
                    std::to_string(SetupManager::GetTypeSize(type)) + " bytes, " + args[1] +
                    " holds " + std::to_string(record.size()));
    if (!session.SaveSetupToSite(record.data(), type))
        return Fail("the site refused setup type " + args[0]);
    std::printf("bytes: %zu\n", record.size());
    return 0;
}

int RunGetFile(CServiceManager& session, const std::vector<std::string>& args)
{
    // The name is appended to the session's remote folder below, so it has to be a plain file name
    // without a path.
    if (!win::IsSafeName(args[0].c_str()))
        return Fail("not a plain file name: " + args[0]);
    if (!session.DownloadFile(args[0].c_str(), 0x1000))
        return Fail("the site did not give " + args[0]);
    std::vector<BYTE> data;
    // The download is picked up from the session's remote folder and then copied to OUT. The ||
    // stops at a failed read, so OUT is not written from data that was not read.
    if (!ReadWhole(win::NativePath(session.GetRemoteFolder() + args[0]), data) ||
        !WriteWhole(args[1], data.data(), data.size()))
        return Fail("cannot write " + args[1]);
    std::printf("bytes: %zu\n", data.size());
    return 0;
}

int RunPutFile(CServiceManager& session, const std::vector<std::string>& args)
{
    // The whole file is read before the upload starts, so an unreadable file fails without the
    // site being asked for anything.
    std::vector<BYTE> data;
    if (!ReadWhole(args[1], data))
        return Fail("cannot read " + args[1]);
    if (!session.UploadBuffer(data.data(), int(data.size()), args[0].c_str(), 0x1000))
        return Fail("the site refused " + args[0]);
    std::printf("bytes: %zu\n", data.size());
    return 0;
}

// The window exists just as an address for messages: RunLog takes them from the queue itself and
// does not dispatch them, so default handling is enough here.
LRESULT CALLBACK LogWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

int RunLog(CServiceManager& session)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = LogWindowProc;
    wc.lpszClassName = "SiteCliLog";
    RegisterClass(&wc);
    // HWND_MESSAGE makes a message-only window, which is not shown and gets no broadcasts.
    HWND hWnd = CreateWindowEx(0, "SiteCliLog", "log", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               nullptr, nullptr);
    // Set before the query goes out, so that the answer already has a window to go to.
    session.SetLogWindow(hWnd);
    tagLOGQUERY query{0, int32_t(sizeof(tagLOGQUERY) - 8), 0, 1000, {}};
    // Times are compared as YYYYMMDDhhmmss text. The bounds run from the start of 1970 to the end
    // of 2099, so the dates leave out no record in between.
    std::snprintf(query.szQuery, sizeof query.szQuery,
                  "SELECT * FROM [NEWSYSTEMLOG] WHERE (abdatetime >= '19700101000000') AND "
                  "(abdatetime <= '20991231235959')");
    // Stays 1 unless a batch arrives; the result of Fail below can therefore be ignored.
    int status = 1;
    if (!session.SendLogQuery(&query))
        Fail("the log query could not be sent");
    else
    {
        const DWORD start = GetTickCount();
        MSG msg;
        bool done = false;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 0x20, or 32 ms.
        while (!done && GetTickCount() - start < ProtocolTimeout(30000))
        {
            // PeekMessage returns at once when the queue is empty, which lets the loop test its
            // deadline again after a short sleep. A blocking GetMessage could wait past it.
            if (!PeekMessage(&msg, hWnd, 0, 0, PM_REMOVE))
            {
                Sleep(5);
                continue;
            }
            if (msg.message != WM_LOG_RECORDS)
                continue;
            // wParam carries a pointer to the batch. This loop has to release it with
            // FreeLogBatch, and may do so only after the records are printed, as they are reached
            // through it.
            auto* batch = reinterpret_cast<tagLOGBATCH*>(msg.wParam);
            for (int i = 0; i < batch->nCount; ++i)
            {
                const tagSITELOG& r = batch->pRecords[i];
                const time_t t = r.nTime;
                tm parts{};
                gmtime_r(&t, &parts);
                char when[32];
                std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &parts);
                // The precisions bound how far printf reads in each text field, so a field filled
                // to that length needs no terminating zero. The time is printed as UTC because
                // gmtime_r split it.
                std::printf("%s\t%.20s\t%.32s\t%.16s\t%.32s\t%.128s\n", when, r.szUser, r.szSource,
                            r.szAddress, r.szCategory, r.szMessage);
            }
            FreeLogBatch(batch);
            // The first batch ends the wait, and one with no records is a success as well.
            status = 0;
            done = true;
        }
        if (!done)
            std::printf("failed: no log records within the wait\n");
    }
    // The session lets go of the window before it is destroyed, so it does not keep a dead handle.
    session.SetLogWindow(nullptr);
    DestroyWindow(hWnd);
    return status;
}

int RunIndex(CServiceManager& session, const std::string& date)
{
    tm parts{};
    char rest = 0;
    // The final %c catches anything after the day: "2026-09-01x" converts four items instead of
    // three and is refused.
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &rest) != 3)
        Usage("index takes a date YYYY-MM-DD");
    // tm counts years from 1900 and months from 0, so 2026-09 becomes 126 and 8. timegm reads the
    // fields as UTC and carries days over: 2026-02-30 turns into 2 March.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    const time_t t = timegm(&parts);
    if (t < 0)
        Usage("index takes a date from 1970 on");
    // Whole days since 1970 are added to the day number of 1970: 1970-01-02 is 86400 seconds,
    // hence one day on. The second argument 0 stands for the start of the day.
    const CQTime day(LONG(CQTime::DAY_OF_1970 + t / 86400), 0);
    std::vector<BYTE> table(INTELLI_SEARCH_TABLE_SIZE);
    // Success is 0 here, unlike the session calls of the other verbs, which return true.
    if (session.GetIndexRequester()->RequestIntelliSearch(day, table.data(), TRUE) != 0)
        return Fail("the site did not give the day's recordings");
    // The table holds a row of 64 four-byte values per minute. Minute 1 of camera 2 is value 66,
    // at byte 264. memcpy reads it from the byte buffer without alignment or aliasing trouble.
    auto kind = [&table](int minute, int camera)
    {
        int32_t v;
        std::memcpy(&v, table.data() + (minute * 64 + camera) * 4, 4);
        return v;
    };
    for (int camera = 0; camera < 32; ++camera)
    {
        std::string line;
        for (int minute = 0; minute < INTELLI_SEARCH_MINUTES; ++minute)
        {
            // Just a positive value counts as recorded; zero and negative ones are gaps.
            if (kind(minute, camera) <= 0)
                continue;
            // Extends the run to its last recorded minute, inclusive. Minutes 600 to 604 print as
            // "10:00-10:04", and minute 600 alone as "10:00".
            int last = minute;
            while (last + 1 < INTELLI_SEARCH_MINUTES && kind(last + 1, camera) > 0)
                ++last;
            char range[32];
            if (last == minute)
                std::snprintf(range, sizeof range, " %02d:%02d", minute / 60, minute % 60);
            else
                std::snprintf(range, sizeof range, " %02d:%02d-%02d:%02d", minute / 60, minute % 60,
                              last / 60, last % 60);
            line += range;
            // The loop's own increment then goes on at last + 1, which is either a gap or the end
            // of the day.
            minute = last;
        }
        // Cameras without recordings print nothing. Numbers start at 1 here, whereas RunLive
        // prints the bit number, from 0.
        if (!line.empty())
            std::printf("camera %d:%s\n", camera + 1, line.c_str());
    }
    return 0;
}
// Streams the cameras of a mask through the live path (queue, decode thread, display) of a
// console stand-in of our own, with this site in slot 0, then stops the stream.
int RunLive(CServiceManager& session, CSiteContext& context, DWORD dwMask, int nSeconds)
{
    // The console and the display live on this stack frame while globals point to them, so those
    // pointers must be cleared before the return.
    CFakeLiveConsole console;
    CDisplayManager display; // pictures go nowhere: counting them is all we do
    console.m_pDisplayManager = &display;
    g_pMainDlgLink = &console;
    g_apServiceManager[0] = &session;
    g_apSiteContext[0] = &context;
    g_nLastSite = 0;
    session.SetSiteIndex(0);

    // The k-th camera of the mask takes tile k.
    CBitSet tiles(CLivePlayThread::TILES, 0);
    int cameras = 0;
    // Mask 0x5 gives camera 0 tile 0 and camera 2 tile 1, so the tiles in use have no gaps.
    for (int c = 0; c < 32; ++c)
        if (dwMask & (1u << c))
            tiles.SetBit(cameras++, TRUE);
    context.m_dwShownCameras = dwMask;
    context.m_tileSet = tiles;
    console.m_adwStreamMask[0] = dwMask;

    CLivePlayThread player;
    // Frames left in the queue would be counted with this run, so it is emptied before the decode
    // thread starts.
    g_LiveFrameQueue.Clear();
    g_bCurrentScreenOn = 1;
    // The thread runs before the stream is asked for and is stopped after it, so there is a
    // consumer for as long as frames are requested.
    player.Start(&console);
    console.m_liveStreamController.Start(tiles);
    Sleep(DWORD(nSeconds) * 1000);
    console.m_liveStreamController.Stop(); // 101 to the site
    player.Stop();
    g_bCurrentScreenOn = 0;

    // Walks the mask in the same order as above to find each camera's tile again. The counters are
    // read after the player has stopped.
    int tile = 0;
    for (int c = 0; c < 32; ++c)
        if (dwMask & (1u << c))
        {
            std::printf("camera %d: received %ld decoded %ld\n", c,
                        long(player.GetTileFrames(tile)), long(player.GetTileDecoded(tile)));
            ++tile;
        }
    g_pMainDlgLink = nullptr;
    g_apServiceManager[0] = nullptr;
    g_apSiteContext[0] = nullptr;
    g_nLastSite = -1;
    return 0;
}
} // namespace

// Parses the options, checks the verb and its arguments before any connection is made, then
// connects, logs in and hands over to the verb's function, whose result is the exit status.
int main(int argc, char** argv)
{
    std::string host, code, password, verb;
    std::vector<std::string> args;
    int controlPort = 0, videoPort = 0;
    // -1 means not given, which lets 0 seconds be a valid value while a mask of 0 is still
    // refused.
    long liveMask = -1, liveSeconds = -1;
    for (int i = 1; i < argc; ++i)
    {
        std::string opt = argv[i];
        // Takes the next argument and moves i past it, so the loop does not see an option's value
        // as an option or verb.
        auto value = [&]() -> const char*
        {
            if (i + 1 >= argc)
                Usage(("missing value for " + opt).c_str());
            return argv[++i];
        };
        if (opt == "--host")
            host = value();
        else if (opt == "--control-port")
            controlPort = Port(value());
        else if (opt == "--video-port")
            videoPort = Port(value());
        else if (opt == "--code")
            code = value();
        else if (opt == "--password")
            password = value();
        else if (opt == "--cameras" || opt == "--seconds")
        {
            char* end = nullptr;
            const char* text = value();
            // Base 0 accepts hexadecimal and octal too, so a mask may be given as 0x5. The limits
            // are all 32 bits for a mask and one hour for the seconds.
            long v = std::strtol(text, &end, 0);
            if (*text == '\0' || *end != '\0' || v < 0 ||
                v > (opt == "--cameras" ? 0xFFFFFFFFL : 3600L))
                Usage((opt + " takes a number").c_str());
            (opt == "--cameras" ? liveMask : liveSeconds) = v;
        }
        else if (opt == "--help" || opt == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else if (!opt.empty() && opt[0] == '-')
            Usage(("unknown option " + opt).c_str());
        else if (verb.empty())
            verb = opt;
        else
            args.push_back(opt);
    }
    // The password is not demanded: without --password the login is tried with an empty one.
    if (host.empty() || !controlPort || !videoPort || code.empty() || verb.empty())
        Usage("--host, --control-port, --video-port, --code and a verb are needed");
    // The number of plain arguments each verb takes. live has 0 because its values come as
    // options. The verb functions index args without a check and rely on this table.
    const std::map<std::string, size_t> verbs = {
        {"login", 0},    {"get-setup", 2}, {"put-setup", 2}, {"get-file", 2},
        {"put-file", 2}, {"log", 0},       {"index", 1},     {"live", 0}};
    auto known = verbs.find(verb);
    if (known == verbs.end())
        Usage(("unknown verb " + verb).c_str());
    if (args.size() != known->second)
        Usage((verb + " takes " + std::to_string(known->second) + " arguments").c_str());
    if (verb == "live" && (liveMask <= 0 || liveSeconds < 0))
        Usage("live takes --cameras MASK (not 0) and --seconds N");
    // Files named on the command line are the caller's; the session works in the station root.
    char cwd[4096] = {};
    // Relative paths are completed before EnterStationRoot is called, while they still refer to
    // the caller's folder: "out.bin" in /tmp becomes "/tmp/out.bin". args[0] is left alone, being
    // a type, a site's file name or a date.
    if (getcwd(cwd, sizeof cwd - 1))
        for (size_t i = 1; i < args.size(); ++i)
            if (!args[i].empty() && args[i][0] != '/')
                args[i] = std::string(cwd) + "/" + args[i];
    if (verb != "login" && win::EnterStationRoot())
        std::filesystem::create_directories(win::NativePath(".\\remote"));

    // Declared before the session, so it is destroyed after it; both globals are set before
    // Connect runs.
    CSiteContext context;
    g_pSiteContext = &context;
    CServiceManager session;
    g_pServiceManager = &session;
    // Connect returns 0 on success. Only live hands over the frame queue that RunLive's decode
    // thread is meant to empty.
    if (session.Connect(host.c_str(), videoPort, controlPort, code.c_str(),
                        verb == "live" ? &g_LiveFrameQueue : nullptr) != 0)
    {
        std::fprintf(stderr, "sitecli: cannot connect to %s ports %d and %d\n", host.c_str(),
                     controlPort, videoPort);
        std::printf("result: 0\nrefusal: no connection\n");
        session.Disconnect();
        return 1;
    }
    int status;
    if (verb == "login")
        status = RunLogin(session, code, password);
    else
    {
        session.SetConnecting();
        const int result = session.Login(code.c_str(), password.c_str());
        session.ClearConnecting();
        if (!result)
        {
            std::printf("refusal: %s\n", Refusal(session));
            status = 1;
        }
        else if (verb == "get-setup")
            status = RunGetSetup(session, args);
        else if (verb == "put-setup")
            status = RunPutSetup(session, args);
        else if (verb == "get-file")
            status = RunGetFile(session, args);
        else if (verb == "put-file")
            status = RunPutFile(session, args);
        else if (verb == "log")
            status = RunLog(session);
        else if (verb == "live")
            status = RunLive(session, context, DWORD(liveMask), int(liveSeconds));
        else
            status = RunIndex(session, args[0]);
    }
    // Disconnecting comes first, while the globals still point to the live session and context.
    session.Disconnect();
    g_pServiceManager = nullptr;
    g_pSiteContext = nullptr;
    return status;
}
