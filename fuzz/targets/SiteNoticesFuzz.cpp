// What the console does with the notices a site sends unasked: the packets (clock set 794/795,
// port change 810, relays 603/609, sensors 608, PTZ aux status 605, and the rest) go through the
// session of the console's current site into its window, and an older site's texts through the
// older-site reader; then the console's messages are dispatched. Message boxes are answered at
// once. An input starting with an odd byte is an older site's text lines, else packets.
#include "FuzzPackets.h"
#include "FuzzSeeds.h"
#include "protocol/SiteCommands.h"
#include "session/OlderSiteMessages.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "shell/MainSkinDlg.h"

#include "afx/AfxWin.h"

#include <cstdlib>
#include <string>

namespace
{
// Notices a site can send in one input; a flood beyond it is the same flood.
constexpr int MAX_NOTICES = 256;

CMainSkinDlg* MakeConsole()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* console = new CMainSkinDlg;
    if (!console->CreateConsoleWindow() || AllocateSiteSession(console) < 0)
    {
        std::fprintf(stderr, "no console\n");
        std::exit(1);
    }
    console->m_bConnectDone = 1;
    g_pServiceManager->SetSiteCode("100-000");
    g_pSiteContext->m_bControlOutputLoaded = 1;
    AfxSetMessageBoxHook([](const AfxMessageBoxInfo&) { return IDOK; });
    return console;
}

void DispatchPackets(const uint8_t* data, size_t size)
{
    ForEachFuzzPacket(data, size, MAX_NOTICES,
                      [](const tagPACKET_HEADER& header, BYTE* body, int bodySize)
                      {
                          // Replies a login or a request waits for are the reply targets'.
                          if (header.nCommand == SITE_CMD_LOGIN_OK ||
                              header.nCommand == SITE_CMD_LIVE_FRAME)
                              delete[] body;
                          else
                              g_pServiceManager->DispatchReceived(header, body, bodySize);
                      });
    g_pServiceManager->DropPayload();
}

void ReadOlderTexts(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    for (int notices = 0; pos < text.size() && notices < MAX_NOTICES; ++notices)
    {
        const size_t end = std::min(text.find('\n', pos), text.size());
        COlderSiteMessages::cbRecvMsg(text.substr(pos, end - pos).c_str());
        pos = end + 1;
    }
}

std::string Packet(int command, const std::string& part2)
{
    const int32_t header[3] = {command, 0, static_cast<int32_t>(part2.size())};
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + part2;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMainSkinDlg* console = MakeConsole();
    (void)console;
    if (size == 0)
        return 0;
    if (data[0] & 1)
        ReadOlderTexts(data + 1, size - 1);
    else
        DispatchPackets(data + 1, size - 1);
    PumpFuzzMessages();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    std::string flood;
    for (int i = 0; i < 20; ++i)
        flood += Packet(SITE_CMD_PORT_CHANGED, "");
    seeds.Add("notices", std::string(1, '\0') + Packet(SITE_CMD_CLOCK_SET_OK, "") +
                             Packet(SITE_CMD_CLOCK_SET_FAILED, "") +
                             Packet(SITE_CMD_RELAY_STATUS, "\x05\0\0\0") +
                             Packet(SITE_CMD_RELAY_STATUS_2, "\x01\0\0\0") +
                             Packet(SITE_CMD_SENSOR_ALARM, "\x02\0\0\0") +
                             Packet(SITE_CMD_PTZ_AUX_STATUS, "031010"));
    seeds.Add("port-changed-flood", std::string(1, '\0') + flood);
    seeds.Add("older-texts", std::string(1, '\1') + "CONTI100-000\nADATA10100110\nPTCON031010\n" +
                                 "SEN0110000000000000\nVERSION4.130\nDOORS0101\n");
}
