// bench/pos: the point-of-sale protocol. Prints "name: value" lines:
//   parser_messages_per_second   "posshow" messages parsed from 256-byte blocks (aim 100000)
//   posshow_round_trip_ms        a terminal's "posshow" to its "POSShow1", the console entering
//                                search mode against a simulated site on loopback (median of 5,
//                                each after leaving search mode)
#include "BenchConsole.h"
#include "PosTerminal.h"

#include "afx/AfxQt.h"
#include "live/PosDvrProtocolParser.h"
#include "live/PosServerThread.h"
#include "session/SessionPool.h"
#include "session/WaitWithMessagePump.h"
#include "shell/MainSkinDlg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace
{
constexpr int kParsedMessages = 1000000;
constexpr int kRoundTrips = 5;
constexpr size_t kBlockBytes = 256;

void ParserFigure()
{
    std::string stream;
    // The first field runs from 1 to 32 twice over the 64 messages.
    for (int i = 0; i < 64; ++i)
        stream += PosTerminal::Message("posshow", std::to_string(i % 32 + 1) + ",2025,12,2,10,0,0");
    PosDvrProtocolParser parser;
    PosDvrPacket packet;
    int parsed = 0;
    const auto start = Clock::now();
    // The count is checked only between whole passes over the stream. With all 64 messages of a
    // pass counted, 15,625 passes reach exactly 1,000,000.
    while (parsed < kParsedMessages)
        for (size_t at = 0; at < stream.size(); at += kBlockBytes)
        {
            // Blocks are cut without regard to where messages end, so one may start in one block
            // and finish in the next. The last block of a pass is just the remainder.
            parser.Append(stream.data() + at, std::min(kBlockBytes, stream.size() - at));
            // One block can complete several messages, so all of them are taken out before more
            // bytes are added. The comparison adds 1 for a show request and 0 for any other
            // result.
            while (parser.HasMessage())
                parsed += parser.Parse(packet) == PosDvrProtocolParser::RESULT_SHOW;
        }
    std::printf("parser_messages_per_second: %.0f\n", parsed / (MsSince(start) / 1000.0));
}

// Returns 0 when every request was answered as expected and 1 at the first failure, without
// printing a figure.
int RoundTrips(CMainSkinDlg& console)
{
    CPosServerThread* server = CPosServerThread::GetInstance();
    if (!server->Start(console.m_hWnd, 0, &CMainDlg::GetPosSiteLink()) ||
        !PumpUntil([&] { return server->IsRunning(); }))
        return 1;
    PosTerminal terminal;
    // The server was started with 0, so the port to connect to is read back from it once it is
    // running.
    if (!terminal.Connect(server->GetPort()))
        return 1;
    std::vector<double> times;
    for (int i = 0; i < kRoundTrips; ++i)
    {
        // Drops the previous answer; otherwise its eight bytes would end the next wait at once.
        terminal.Received().clear();
        const auto start = Clock::now();
        terminal.Send(PosTerminal::Message("posshow", "1,2025,12,2,10,1,30"));
        // "POSShow1" is eight bytes long, so the wait ends on that many or when Poll reports
        // false. The exact comparison then rejects a short, longer or different answer.
        if (!PumpUntil([&] { return !terminal.Poll() || terminal.Received().size() >= 8; }) ||
            terminal.Received() != "POSShow1")
            return 1;
        times.push_back(MsSince(start));
        // Comes after the time is taken, so leaving is not measured, and makes the next request
        // enter search mode afresh.
        console.LeaveSearchMode();
    }
    std::sort(times.begin(), times.end());
    std::printf("posshow_round_trip_ms: %.1f\n", times[times.size() / 2]);
    CPosServerThread::DestroyInstance();
    return 0;
}
} // namespace

int main()
{
    ParserFigure();
    const int code =
        RunWithConnectedConsole<CMainSkinDlg>("bench_pos", NORVALE_SKIN_DIR, {"--cameras", "4"},
                                              [](CMainSkinDlg& console, const std::string&)
                                              {
                                                  const int r = RoundTrips(console);
                                                  // The early returns of RoundTrips leave the server
                                                  // instance standing, so it is taken down here while
                                                  // the console still exists. After a success this is
                                                  // a second call.
                                                  CPosServerThread::DestroyInstance();
                                                  return r;
                                              });
    if (code != 0)
        std::fprintf(stderr, "bench_pos: no show request was answered with POSShow1\n");
    return code;
}
