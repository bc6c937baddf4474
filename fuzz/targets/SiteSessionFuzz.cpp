// A whole session of the station with a site inside this process: connect over the loopback,
// log in, then the services one after the other (setup records, files, clock, capabilities,
// text, results, backup, the event log, recorded data, a camera picture, the live stream and
// PTZ tables). Each request is answered by the next piece of the input, which may hold several
// packets, packets the station did not ask for, or lengths that lie.
#include "FuzzPackets.h"
#include "FuzzSeeds.h"
#include "FuzzSite.h"
#include "FuzzSupport.h"
#include "protocol/SiteCommands.h"
#include "protocol/SiteLog.h"
#include "qdb/SIhBoxFileIndex.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "setup/SetupManager.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The request 651 and the net backup request as the console builds them.
constexpr int RESULT_BLOCK_SIZE = 16;
constexpr int NET_BACKUP_SIZE = 2784;

void UseServices(CServiceManager& session)
{
    std::vector<BYTE> record(SetupManager::GetTypeSize(ST_cfgLogOption));
    session.LoadSetupFromSite(record.data(), ST_cfgLogOption);
    session.DownloadFile("SiteDesc.dat", FILE_CLASS_4096);
    session.RequestSiteTime();
    SYSTEMTIME time;
    session.TakeSiteTime(&time);
    session.RequestSiteCapabilities();
    BYTE capability[84];
    session.GetCapability(capability);
    std::string text;
    session.SendTextRequest("STATUS", text);
    const BYTE block[RESULT_BLOCK_SIZE] = {1};
    int result = 0;
    session.RequestResultBlock(block, &result);
    session.RequestBackupSize(0, 3600);
    std::vector<BYTE> backup(NET_BACKUP_SIZE);
    session.RequestNetImmediateBackup(backup.data());
    tagLOGQUERY query{};
    query.nLength = sizeof query - 8;
    query.nCount = 10;
    session.SendLogQuery(&query);
    CSIhBoxFileIndex header;
    session.GetIndexRequester()->RequestBoxHeader(1, &header);
    int length = 0;
    delete[] session.RequestCameraImage(0, &length);
    session.StartLiveStream(1);
    session.DownloadPtzSpecFile();
    int speed1 = 0, speed2 = 0, mode = 0;
    session.RequestPtzSpeedInfo(1, &speed1, &speed2, &mode);
    session.StopLiveStream(TRUE);
}

std::string Piece(int command, const std::string& part1, const std::string& part2)
{
    return CFuzzSite::Piece(CFuzzSite::Packet(command, part1, part2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzSite* site = []
    {
        // Downloads land in the working folder's remote folder: the run's folder keeps them in
        // memory and goes with it.
        (void)!chdir(NorvaleFuzzRoot().c_str());
        // A reply that never comes costs a millisecond instead of 30 s.
        SetProtocolTimeoutScale(1.0 / 30000);
        auto* made = new CFuzzSite;
        made->Listen();
        return made;
    }();
    site->ServeNextSession(data, size);
    {
        CServiceManager session;
        session.SetSiteIndex(0);
        session.SetLogWindow(FuzzLogWindow());
        if (session.Connect("127.0.0.1", site->GetVideoPort(), site->GetControlPort(), "100-000",
                            nullptr) == 0)
        {
            // The console uses a site's services only once logged in; a session refused, or
            // answered with no login reply, ends at once instead of running into the time-out
            // of every service request.
            if (session.Login("100-000", "8067"))
                UseServices(session);
        }
        session.Disconnect();
    }
    site->Finish();
    PumpFuzzMessages();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const std::string id(16, '\x11');
    const std::string login =
        Piece(SITE_CMD_LOGIN_OK,
              FuzzKeys({{"SiteVersion", "4.130 Patch5 Alpha1"}, {"SiteModel", "16"}}), id);
    const std::string oldLogin =
        Piece(SITE_CMD_LOGIN_OK, FuzzKeys({{"SiteVersion", "4.020"}, {"SiteModel", "4"}}), id);
    SYSTEMTIME time{2026, 12, 2, 15, 10, 30, 0, 0};
    tagLOGREPLYHEADER logHead{0, 1, 1};
    const std::string services =
        Piece(SITE_CMD_FILE_DATA, "", std::string(64, 'd')) +                    // SiteDesc.dat
        Piece(SITE_CMD_CLOCK_DATA, "", FuzzBytes(time)) +                        // clock
        Piece(SITE_CMD_CAPABILITY_DATA, "", std::string(84, '\x01')) +           // capabilities
        Piece(SITE_CMD_TEXT_REPLY, "", std::string("OK") + '\0') +               // text
        Piece(SITE_CMD_RESULT_DATA, FuzzKeys({{"RESULT", "1"}}), "\x07\0\0\0") + // result block
        Piece(SITE_CMD_BACKUP_SIZE, "", "\x10\0\0\0") +                          // backup size
        Piece(SITE_CMD_RESULT_VALUE, FuzzKeys({{"RESULT", "5"}}), "") +          // net backup
        Piece(SITE_CMD_LOG_DATA, "", FuzzBytes(logHead) + std::string(sizeof(tagSITELOG), 'l')) +
        Piece(SITE_CMD_INDEX_306, "", std::string(sizeof(tagBOX_FILE_INDEXHDR2), '\x02')) +
        Piece(SITE_CMD_PICTURE, "", std::string(100, 'p')) +   // camera picture
        Piece(SITE_CMD_LIVE_FRAME, "", std::string(64, 'f')) + // live start
        Piece(SITE_CMD_PTZ_SPEC_DATA, "", std::string(PTZ_SPEC_TABLE_SIZE, '\x03')) +
        Piece(SITE_CMD_PTZ_SPEED_DATA, "", std::string(16, '\x04'));
    const int setupSize = SetupManager::GetTypeSize(ST_cfgLogOption);
    seeds.Add("newer-site",
              login + Piece(SITE_CMD_SETUP_DATA, "", std::string(setupSize, '\0')) + services);
    seeds.Add("older-site",
              oldLogin + Piece(SITE_CMD_FILE_DATA, "", std::string(512, 'o')) + services);
    // Notices the site sends unasked, riding along with the login reply.
    seeds.Add("notices",
              CFuzzSite::Piece(CFuzzSite::Packet(SITE_CMD_PORT_CHANGED, "", "") +
                               CFuzzSite::Packet(SITE_CMD_CLOCK_SET_OK, "", "") +
                               CFuzzSite::Packet(SITE_CMD_RELAY_STATUS, "", "\x05\0\0\0") +
                               CFuzzSite::Packet(SITE_CMD_SENSOR_ALARM, "", "\x02\0\0\0") +
                               CFuzzSite::Packet(SITE_CMD_PTZ_AUX_STATUS, "", "031010") +
                               CFuzzSite::Packet(SITE_CMD_LOG_WRITE_ACK, "", "") +
                               CFuzzSite::Packet(SITE_CMD_INDEX_ABORT, "", "") +
                               CFuzzSite::Packet(SITE_CMD_LOGIN_OK, "", id)));
    seeds.Add("refused", Piece(SITE_CMD_LOGIN_REFUSED_2, "", ""));
}

// A session starts and ends a dozen threads: a leak scan after each input (libFuzzer makes one
// when an input leaves more blocks than it found) would cost more than the session. The reply
// and notice targets look for leaks of the same code.
extern "C" const char* NorvaleFuzzDefaultFlags()
{
    return "-detect_leaks=0";
}
