/*
 * Holds the simulated site's data folder and the settings its command line can change. Options are
 * collected first through SetOption; Open then settles the folder, fills in missing defaults and
 * lays the options' passwords, seed files, removals and record changes over them, in that order.
 * After that, ReadFile and WriteFile serve named files from the folder, turning down the names the
 * options refuse. The seeded log entries go into memory, not into the folder.
 */
#include "SiteStore.h"

#include "BackupPlans.h"
#include "PageSeeds.h"

#include "mt/MTConfig.h"
#include "qdb/QDBFormat.h"
#include "setup/CfgFile.h"
#include "tools/QProfile.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace
{
// Largest file the simulated site keeps or accepts.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;
// The modem record's line types run from 0 (PSTN) to 4 (not used).
constexpr int kMostLineType = 4;

// Setup types that SeedRecords writes when they do not load. A type without its own case there
// gets its content from FillPageRecord.
const int kSeededTypes[] = {2,  4,  6,  8,  9,  11, 13, 15, 17, 19, 20, 23, 24,
                            25, 28, 31, 33, 35, 38, 41, 43, 44, 45, 46, 47};

// N comes from the array itself, so the limit always fits the field. Longer text is cut: a field
// of 8 takes 7 characters and the terminator.
template <size_t N> void CopyText(char (&field)[N], const std::string& text)
{
    std::strncpy(field, text.c_str(), N - 1);
    // strncpy writes no terminator when the text fills all N - 1 places, so the last byte is set
    // by hand.
    field[N - 1] = '\0';
}

// Reads a whole file of at most kMaxFileSize bytes, in pieces: a reply is not held up by
// clearing room for the largest file first. False when it cannot be read or is longer.
template <class Byte> bool ReadWholeFile(const std::string& path, std::vector<Byte>& data)
{
    constexpr size_t kPiece = 64 * 1024;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    data.clear();
    size_t got = 0;
    do
    {
        // Grow by one piece, read into the new tail, then cut back to what arrived. A file of
        // 100000 bytes takes two rounds, 65536 and 34464; the short second read ends the loop.
        data.resize(data.size() + kPiece);
        got = std::fread(data.data() + data.size() - kPiece, 1, kPiece, fp);
        data.resize(data.size() - kPiece + got);
    } while (got == kPiece && data.size() <= kMaxFileSize);
    // A short read means either the end of the file or an error, and the stream can tell which
    // only until it is closed.
    const bool bRead = !std::ferror(fp);
    std::fclose(fp);
    // A file of exactly the limit passes: the loop goes round once more, reads 0 bytes and stops.
    // A longer one leaves the loop with more than the limit in data, so on false the vector may
    // hold part of the file.
    return bRead && data.size() <= kMaxFileSize;
}

// Makes the key for the refusal sets. Names go through it both when inserted and when looked up,
// or a refusal would depend on the case typed.
std::string LowerCase(std::string text)
{
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
    // be.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

// Removes the folder only when Open made it itself; one named with --data stays. The error code
// overload reports a failed removal without throwing out of the destructor.
SiteStore::~SiteStore()
{
    if (m_temporary && !m_folder.empty())
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
}

// Has to name the same options as the chain in SetOption, so a new option goes into both. The
// capability options are left to CapabilityOptions here and there.
bool SiteStore::IsOption(const std::string& option)
{
    if (option == "--line-type")
        return true;
    return option == "--data" || option == "--command-log" || option == "--refuse-file" ||
           option == "--refuse-setup" || option == "--refuse-store" || option == "--cameras" ||
           option == "--ptz-cameras" || option == "--remote-setup-log" ||
           option == "--setup-password" || option == "--log-seed" ||
           option == "--backup-schedule-form" || option == "--sound" ||
           option == "--backup-result" || option == "--backup-records" ||
           option == "--day-summary" || option == "--index-answers" || option == "--seed-file" ||
           option == "--refuse-upload" || option == "--without-file" ||
           CapabilityOptions::IsOption(option);
}

// The ranges and defaults are typed out, not built from the constants, so a changed check in
// SetOption needs a change here too.
const char* SiteStore::Usage()
{
    return "  --data DIR           setup records and files of the site (default: a temporary\n"
           "                       folder); missing defaults are written into it\n"
           "  --command-log PATH   append one line per control command received\n"
           "  --refuse-file NAME   refuse downloads and uploads of this file, its name in any\n"
           "                       case (402)\n"
           "  --refuse-upload NAME refuse uploads of this file, its name in any case (402);\n"
           "                       downloads work\n"
           "  --without-file NAME  the site starts without this file (a plain name): its\n"
           "                       downloads are refused (402) until one is uploaded\n"
           "  --refuse-setup TYPE  refuse reading and storing this setup type (402/837)\n"
           "  --refuse-store TYPE  refuse storing this setup type (837); reading works\n"
           "  --cameras N          cameras of the site, 4, 8, 16 or 32 (default 16)\n"
           "  --ptz-cameras N      the first N cameras are on pan/tilt receivers (default 0)\n"
           "  --remote-setup-log N the log options' remote setup word (byte 12 of type 45)\n"
           "  --line-type N        the modem record's line type (byte 8 of type 9): 0 PSTN,\n"
           "                       1 ISDN, 2 leased circuit, 3 router, 4 not used\n"
           "  --setup-password L:TEXT  the setup password of level L (1 to 3) in "
           "\"DPassword.ini\"\n"
           "  --log-seed N         N more log entries, one a minute up to a minute ago\n"
           "  --backup-schedule-form current|older  the form of \"BackupSchedule.dat\"\n"
           "  --backup-result N    the answer to immediate backup requests (653/670): 1\n"
           "                       accepted (default), 2 or 0 refused\n"
           "  --backup-records DIR each received backup schedule is written there whole, as\n"
           "                       \"backup-<n>-<command>.bin\" (n from 1)\n"
           "  --sound CODE         recordings carry sound frames in this audio format code (0\n"
           "                       16-bit PCM, 1 G.711 mu-law, 2 G.711 A-law; default none)\n"
           "  --day-summary recorded|full  the day summary (655) of a recorded day lists what\n"
           "                       was recorded (default), or every minute of all 32 cameras\n"
           "  --index-answers same-id|same-frame  a broken recorder's index: every entry of an\n"
           "                       index block carries its first frame's id, or every frame by\n"
           "                       time asked is the day's first\n"
           "  --seed-file NAME=PATH  the site holds the bytes of PATH as its file NAME, over\n"
           "                       what the data folder had (repeatable)\n"
           "  --capability-boards CODE[,CODE...]  the capture boards of the capability block\n"
           "                       (830), one type code each (0x2002, 0x2003, 1...; at most 10)\n"
           "  --capability-decoders N  the decoders of all boards together\n"
           "  --capability-video-out W  the word at byte 52 (0x1003: the external monitor has\n"
           "                       its second output); any of the three replaces the data\n"
           "                       folder's \"Capability.dat\" (default: 84 zero bytes)\n";
}

// False with error set means a bad value; an unknown option returns false and leaves error as it
// was. Several branches store the value before checking it, so after false the field may hold the
// refused one. Options that fill a set or list add up when repeated, while for the plain fields
// the last one counts.
bool SiteStore::SetOption(const std::string& option, const std::string& value, std::string& error)
{
    if (option == "--data")
        m_folder = value;
    else if (option == "--command-log")
        m_commandLogPath = value;
    else if (option == "--refuse-file")
        m_refusedFiles.insert(LowerCase(value));
    else if (option == "--refuse-upload")
        m_refusedUploads.insert(LowerCase(value));
    else if (option == "--without-file")
    {
        // The comma expression sets the message and then yields false. A plain name is demanded
        // because Open joins it to the folder and deletes what it finds there.
        if (!win::IsSafeName(value.c_str()))
            return error = "--without-file takes a plain file name", false;
        m_filesWithout.push_back(value);
    }
    else if (option == "--seed-file")
        return AddSeedFile(value, error);
    else if (CapabilityOptions::IsOption(option))
        return m_capability.SetOption(option, value, error);
    else if (option == "--refuse-setup")
        m_refusedTypes.insert(std::atoi(value.c_str()));
    else if (option == "--refuse-store")
        m_refusedStores.insert(std::atoi(value.c_str()));
    else if (option == "--setup-password")
    {
        // atoi stops at the colon, so "2:abc" gives level 2. The colon must be the second
        // character, which limits the level to one digit, and the text after it starts at index 2.
        // "2:" passes with an empty text.
        const int level = std::atoi(value.c_str());
        if (value.size() < 2 || value[1] != ':' || level < CQProfile::FIRST_LEVEL ||
            level > CQProfile::LAST_LEVEL)
        {
            error = "--setup-password takes LEVEL:TEXT, LEVEL 1 to 3";
            return false;
        }
        m_setupPasswords.emplace_back(level, value.substr(2));
    }
    else if (option == "--backup-schedule-form")
    {
        if (value != "current" && value != "older")
        {
            error = "--backup-schedule-form takes current or older";
            return false;
        }
        m_olderBackupSchedule = value == "older";
    }
    else if (option == "--backup-result")
    {
        m_backupResult = std::atoi(value.c_str());
        // The length check catches what atoi would let through: "1x" reads as 1 and an empty value
        // as 0.
        if (value.size() != 1 || m_backupResult < 0 || m_backupResult > 2)
        {
            error = "--backup-result takes 0, 1 or 2";
            return false;
        }
    }
    else if (option == "--backup-records")
        m_backupRecordFolder = value;
    else if (option == "--remote-setup-log")
        m_remoteSetupLog = std::atoi(value.c_str());
    else if (option == "--line-type")
    {
        // One digit becomes its number, '3' giving 3; a value of any other length becomes -1,
        // which the range check refuses. Having a value here at all is what makes Open change the
        // modem record.
        m_lineType = value.size() == 1 ? value[0] - '0' : -1;
        if (*m_lineType < 0 || *m_lineType > kMostLineType)
        {
            error = "--line-type takes 0 to " + std::to_string(kMostLineType);
            return false;
        }
    }
    else if (option == "--log-seed")
    {
        m_logSeed = std::atoi(value.c_str());
        if (m_logSeed < 0 || m_logSeed > kMaxLogSeed)
        {
            error = "--log-seed takes 0 to " + std::to_string(kMaxLogSeed);
            return false;
        }
    }
    else if (option == "--sound")
    {
        m_soundFormat = std::atoi(value.c_str());
        // An empty value needs its own test, since atoi turns it into 0, which is the PCM code.
        if (value.empty() || m_soundFormat < QAUDIO_FORMAT_PCM ||
            m_soundFormat > QAUDIO_FORMAT_ALAW)
        {
            error = "--sound takes 0, 1 or 2";
            return false;
        }
    }
    else if (option == "--index-answers")
    {
        // Both flags are set from each value, so a repeated option replaces the earlier choice and
        // the two are never on together.
        m_bSameIndexId = value == "same-id";
        m_bSameFrameIdAnswer = value == "same-frame";
        if (!m_bSameIndexId && !m_bSameFrameIdAnswer)
        {
            error = "--index-answers takes same-id or same-frame";
            return false;
        }
    }
    else if (option == "--day-summary")
    {
        if (value != "recorded" && value != "full")
        {
            error = "--day-summary takes recorded or full";
            return false;
        }
        m_bFullDaySummary = value == "full";
    }
    else if (option == "--ptz-cameras")
    {
        // Checked against 32 and not against the camera count, because --cameras may come later.
        // SeedRecords stops at m_cameras, so 20 here with 16 cameras marks all 16.
        m_ptzCameras = std::atoi(value.c_str());
        if (m_ptzCameras < 0 || m_ptzCameras > 32)
        {
            error = "--ptz-cameras takes 0 to 32";
            return false;
        }
    }
    else if (option == "--cameras")
    {
        m_cameras = std::atoi(value.c_str());
        if (m_cameras != 4 && m_cameras != 8 && m_cameras != 16 && m_cameras != 32)
        {
            error = "--cameras takes 4, 8, 16 or 32";
            return false;
        }
    }
    else
        return false;
    return true;
}

// Call it once the options are set. The steps build on each other: the folder must exist before
// the setup manager is pointed at it, the defaults must be in place before the overrides, and the
// record changes come last because they load what the earlier steps wrote.
bool SiteStore::Open(const SiteConfig& config, std::string& error)
{
    if (m_folder.empty())
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/sitesim-XXXXXX";
        if (!mkdtemp(tmpl))
        {
            error = "cannot create a data folder";
            return false;
        }
        m_folder = tmpl;
        // Set only for a folder created here, since it allows the destructor to delete the whole
        // tree.
        m_temporary = true;
    }
    std::error_code ec;
    // The outcome is judged by the directory test below, which covers a folder that was already
    // there as well as a path that is something else.
    std::filesystem::create_directories(m_folder, ec);
    if (!std::filesystem::is_directory(m_folder))
    {
        error = "cannot use data folder " + m_folder;
        return false;
    }
    // Must come before SeedDefaults, whose record loads and saves go through m_setup.
    m_setup.SetRepositoryInstanceName((m_folder + "/").c_str());
    for (int& s : m_speed1)
        s = 5;
    for (int& s : m_speed2)
        s = 5;
    // Fills gaps only, apart from a capability block given by option. The steps below overwrite
    // without asking, so options win over both defaults and existing files.
    SeedDefaults(config);
    if (!m_setupPasswords.empty())
    {
        // The site's password file, as the station reads it: salted hashes only.
        CQProfile profile(CQProfile::SITE_PASSWORD_FILE);
        const std::string path = m_folder + "/DPassword.ini";
        profile.SetProfileName(path.c_str());
        for (const auto& [level, password] : m_setupPasswords)
            if (!profile.SavePasswd(level, password.c_str()))
            {
                error = "cannot write DPassword.ini";
                return false;
            }
    }
    // Written directly and not through SeedFile, which would keep an existing file. When two
    // options name the same file, the later one is written last and stays.
    for (const auto& [name, data] : m_seedFiles)
        if (!win::SaveFileAtomic(win::NativePath(m_folder + "/" + name), data.data(), data.size()))
        {
            error = "cannot write " + name;
            return false;
        }
    // Comes after the seeding and the seed files, so a name given to both options ends up absent.
    // A file that is not there is no error. In a --data folder the file is really deleted.
    for (const std::string& name : m_filesWithout)
        std::filesystem::remove(win::NativePath(m_folder + "/" + name), ec);
    // The record is loaded, changed in one field and saved, so its other settings survive. Without
    // the option it is not touched.
    tagLOGOPTION options{};
    if (m_remoteSetupLog && m_setup.Load(&options, ST_cfgLogOption) == SetupManager::SE_OK)
    {
        options.nRemoteSetup = *m_remoteSetupLog;
        m_setup.Save(&options, ST_cfgLogOption);
    }
    // Same way as the log options: the line type alone changes, whether the record was seeded just
    // now or came with the folder.
    tagMODEMSETUP modem{};
    if (m_lineType && m_setup.Load(&modem, ST_cfgModem) == SetupManager::SE_OK)
    {
        modem.nLineType = *m_lineType;
        m_setup.Save(&modem, ST_cfgModem);
    }
    return true;
}

// Writes the file only when the name is free, so a folder used again with --data keeps what
// earlier runs or uploads left in it.
void SiteStore::SeedFile(const std::string& name, const void* data, size_t size)
{
    const std::string path = m_folder + "/" + name;
    if (std::filesystem::exists(path))
        return;
    win::SaveFileAtomic(path, data, size);
}

void SiteStore::SeedRecords(const SiteConfig& config)
{
    // The missing ones are found first: records that share a file (types 15 and 17) are both
    // missing until the first of them is written.
    std::vector<int> missing;
    for (int type : kSeededTypes)
    {
        // The loaded content is thrown away; the load serves as a test whether the type is there
        // and readable. The buffer has to have the type's full size for it.
        std::vector<BYTE> probe(SetupManager::GetTypeSize(type));
        if (m_setup.Load(probe.data(), type) != SetupManager::SE_OK)
            missing.push_back(type);
    }
    for (int type : missing)
    {
        // Starts as zeros, so whatever a case below does not set is stored as 0 or as an empty
        // text.
        std::vector<BYTE> record(SetupManager::GetTypeSize(type), 0);
        switch (type)
        {
            case ST_cfgHardware:
            {
                auto* hw = reinterpret_cast<tagHWSETUP*>(record.data());
                // Entries past m_cameras keep 0 and an empty name. With 4 cameras and 1 on a
                // receiver, the first byte is 0x11, the next three are 0x01 and the rest 0.
                for (int cam = 0; cam < m_cameras; ++cam)
                {
                    // Present; a pan/tilt receiver in the high nibble.
                    hw->byCamera[cam] = cam < m_ptzCameras ? 0x11 : 0x01;
                    std::snprintf(hw->szCameraName[cam], sizeof hw->szCameraName[cam], "CAM%d",
                                  cam + 1);
                }
                break;
            }
            case ST_cfgControlOutput:
            {
                // Every output wired and named, as a site's installer leaves them: the station
                // offers only outputs in use.
                auto* outputs = reinterpret_cast<tagCONTROLOUTPUT*>(record.data());
                for (int n = 0; n < 16; ++n)
                {
                    outputs->byUse[n] = 1;
                    std::snprintf(outputs->szName[n], sizeof outputs->szName[n], "RELAY%d", n + 1);
                }
                outputs->byInUseMask = 0x0F; // the same for the first four, in its other form
                break;
            }
            case ST_cfgCamPtzModel:
            {
                auto* model = reinterpret_cast<tagCAMPTZMODEL*>(record.data());
                // Fills all 32 entries whatever the camera count, numbered from 1.
                for (int cam = 0; cam < 32; ++cam)
                    model->entry[cam].nEntry = cam + 1;
                break;
            }
            case ST_cfgLogOption:
            {
                auto* opt = reinterpret_cast<tagLOGOPTION*>(record.data());
                *opt = {0, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
                break;
            }
            case ST_cfgSiteDesc:
            {
                auto* desc = reinterpret_cast<tagSITEDESC*>(record.data());
                CopyText(desc->szSiteCode, config.code);
                CopyText(desc->szSiteName, "Simulated site");
                break;
            }
            case ST_cfgNetwork:
            {
                auto* net = reinterpret_cast<tagNETWORKSETUP*>(record.data());
                // These are the configured ports. SeedDefaults reads this record back to build
                // "NetworkSetup.ini".
                net->nControlPort = config.controlPort;
                net->nVideoPort = config.videoPort;
                break;
            }
            default:
                FillPageRecord(type, m_cameras, record);
                break;
        }
        m_setup.Save(record.data(), type);
    }
}

// The records go first because "NetworkSetup.ini" further down is made from the stored network
// record. Nearly everything else passes through SeedFile and so yields to a file already in the
// folder.
void SiteStore::SeedDefaults(const SiteConfig& config)
{
    SeedRecords(config);
    tagQDBSITEINFORMATION_3 info{};
    info.dwMagic = QSITEINFO_MAGIC;
    info.dwVersion = QSITEINFO_VERSION;
    info.dwSize = sizeof info;
    // Copies as many bytes as the target field has, so config.guid must hold at least that many.
    std::memcpy(&info.siteSUID, config.guid, sizeof info.siteSUID);
    CopyText(info.szSiteCode, config.code);
    CopyText(info.szSiteVersion, config.version);
    CopyText(info.szModel, "SIM");
    info.dwCameraCount = m_cameras;
    for (int cam = 0; cam < m_cameras; ++cam)
        std::snprintf(info.aszCameraName[cam], sizeof info.aszCameraName[cam], "CAM%d", cam + 1);
    SeedFile("qsinfo.qif", &info, sizeof info);

    // The first word is a code for the camera count, 1 for 16, 2 for 4 and 0 for the others; the
    // second is the count itself. A site of 8 cameras gets {0, 8}.
    const int32_t ccsetup[2] = {m_cameras == 16 ? 1 : m_cameras == 4 ? 2 : 0, m_cameras};
    SeedFile("CCSetup.dat", ccsetup, sizeof ccsetup);

    for (const auto& [name, data] : PageFiles(config.version, m_cameras))
        SeedFile(name, data.data(), data.size());

    const tagVLOSSSETUP vloss{};
    SeedFile("VLossSetup.Dat", &vloss, sizeof vloss);
    const int32_t zero = 0;
    for (const char* name : {"sVga.Dat", "sConPort.Dat", "PtzPort.Dat", "qwd102.Dat"})
        SeedFile(name, &zero, sizeof zero);
    // A single byte, unlike the four-byte zeros written just above.
    const BYTE ntsc = 1;
    SeedFile("sVideoFormat.Dat", &ntsc, 1);
    const int32_t cameraTypes[32] = {};
    SeedFile("CameraType.Dat", cameraTypes, sizeof cameraTypes);
    // The multi-transfer table every station fetches as it sets a site up: no camera relayed.
    tagMT_FILEHEADER multiTransfer{{'M', 'T', 'C', 'F'}, 1, 0, sizeof(tagMT_CONFIG)};
    SeedFile("MTcfg.dat", &multiTransfer, sizeof multiTransfer);

    BYTE capture[272] = {};
    const int32_t width = 352, height = 240;
    // The numbers are copied in bytewise because the block is a plain byte array with no alignment
    // promised for an int32_t: width at byte 4, height at byte 8.
    std::memcpy(capture + 4, &width, 4);
    std::memcpy(capture + 8, &height, 4);
    capture[268] = 2;
    SeedFile("Capture.dat", capture, sizeof capture);

    // The PTZ specification table the site answers 610 with: one 152-byte record per camera.
    std::vector<BYTE> spec(32 * 152, 0);
    // The first byte of each record is the camera number from 1. Camera 3 has index 2, so its
    // record starts at byte 304; the table is 4864 bytes long.
    for (int cam = 0; cam < 32; ++cam)
        spec[cam * 152] = static_cast<BYTE>(cam + 1);
    SeedFile("PtzSpecTable.dat", spec.data(), spec.size());

    const auto schedule = DefaultBackupSchedule(std::time(nullptr), m_olderBackupSchedule);
    SeedFile("BackupSchedule.dat", schedule.data(), schedule.size());
    const auto disks = DefaultBackupDiskList();
    SeedFile("backupdisklist.dat", disks.data(), disks.size());

    // The capability block the site answers 830 with: the options' over the folder's.
    const std::vector<unsigned char> capability = m_capability.MakeBlock();
    // A block given by option must replace the file of an earlier run, which SeedFile would keep.
    if (m_capability.given)
        win::SaveFileAtomic(m_folder + "/Capability.dat", capability.data(), capability.size());
    else
        SeedFile("Capability.dat", capability.data(), capability.size());

    // Built from the stored record and not from config, so in a folder that brought its own
    // network record the two agree.
    if (!std::filesystem::exists(m_folder + "/NetworkSetup.ini"))
    {
        tagNETWORKSETUP net{};
        m_setup.Load(&net, ST_cfgNetwork);
        CfgFile cfg;
        cfg.SetData(&net, Cfg_aSetupNetwork, Cfg_nSetupNetwork);
        cfg.Save((m_folder + "/NetworkSetup.ini").c_str());
    }

    // A few entries, always the same, so a fresh site has a log to show.
    const char* const messages[] = {"System On", "Setup", "Restart"};
    for (int i = 0; i < 3; ++i)
    {
        tagSITELOG entry{};
        entry.nTime = 1767225600 + i * 3600; // 2026-01-01 00:00 UTC, one hour apart
        CopyText(entry.szUser, "Admin");
        CopyText(entry.szSource, "Site");
        CopyText(entry.szAddress, "127.0.0.1");
        CopyText(entry.szCategory, i == 1 ? "Setup" : "System");
        CopyText(entry.szMessage, messages[i]);
        m_log.push_back(entry);
    }
    // Appended after the fixed entries above, in memory only, so the log is built anew at each
    // start.
    SeedRecentLog();
}

// Adds m_logSeed entries, oldest first, and none for 0. User, source and category follow from the
// index alone, their combination repeating every 12 entries, while the times depend on when the
// site starts.
void SiteStore::SeedRecentLog()
{
    const char* const users[] = {"admin", "guest", "Operator"};
    const char* const categories[] = {"Setup", "Search", "System", "Connect"};
    const auto now = static_cast<int32_t>(time(nullptr));
    for (int i = 0; i < m_logSeed; ++i)
    {
        tagSITELOG entry{};
        // With 3 entries they lie 180, 120 and 60 seconds before now, so the newest is a minute
        // old.
        entry.nTime = now - (m_logSeed - i) * 60;
        CopyText(entry.szUser, users[i % 3]);
        CopyText(entry.szSource, i % 2 ? "Zididi" : "Site");
        // The last number runs from 1 to 250 and then starts over.
        snprintf(entry.szAddress, sizeof entry.szAddress, "10.0.0.%d", i % 250 + 1);
        CopyText(entry.szCategory, categories[i % 4]);
        snprintf(entry.szMessage, sizeof entry.szMessage, "entry %d", i);
        m_log.push_back(entry);
    }
}

// Reads the file while the options are parsed, so a bad path is reported before Open touches the
// folder, and later changes to that file have no effect.
bool SiteStore::AddSeedFile(const std::string& value, std::string& error)
{
    // Splits at the first equals sign, so the path may contain more of them. Without one, substr
    // takes the whole value as the name and the npos test refuses it.
    const size_t equals = value.find('=');
    const std::string name = value.substr(0, equals);
    if (equals == std::string::npos || !win::IsSafeName(name.c_str()))
        return error = "--seed-file takes NAME=PATH, NAME a plain file name", false;
    const std::string path = value.substr(equals + 1);
    std::vector<unsigned char> data;
    if (!ReadWholeFile(path, data))
        return error = "--seed-file cannot read " + path + " (at most 16 MB)", false;
    m_seedFiles.emplace_back(name, std::move(data));
    return true;
}

// Covers the names refused in both directions; ReadFile and WriteFile both ask it. Names refused
// for uploads alone are checked in WriteFile.
bool SiteStore::IsRefusedFile(const std::string& name) const
{
    return m_refusedFiles.count(LowerCase(name)) > 0;
}

bool SiteStore::ReadFile(const std::string& name, std::vector<char>& data)
{
    // The name is checked before it is joined to the folder, so it cannot lead out of it. A
    // refused name and a missing file both give false, and the caller cannot tell them apart.
    if (!win::IsSafeName(name.c_str()) || IsRefusedFile(name))
        return false;
    // Finds the name in any case.
    return ReadWholeFile(win::NativePath(m_folder + "/" + name), data);
}

bool SiteStore::WriteFile(const std::string& name, const void* data, size_t size)
{
    // The upload refusals are looked up here and not in ReadFile, which is why such a file can
    // still be downloaded. The size limit is the one ReadWholeFile applies, so a file accepted
    // here is not too long to be read back.
    if (!win::IsSafeName(name.c_str()) || IsRefusedFile(name) ||
        m_refusedUploads.count(LowerCase(name)) || size > kMaxFileSize)
        return false;
    // Replaces the file of that name in any case, as the site's file system does.
    return win::SaveFileAtomic(win::NativePath(m_folder + "/" + name), data, size);
}

void SiteStore::LogCommand(const std::string& line)
{
    if (m_commandLogPath.empty())
        return;
    // Keeps lines from different threads whole and in turn. The path needs no lock for the test
    // above as long as the options are set before commands arrive.
    std::lock_guard<std::mutex> guard(m_commandLogLock);
    // Opened and closed for each line, so a reader sees the line once the call returns. Append
    // mode keeps the lines of earlier runs; if the file cannot be opened, the line is dropped and
    // the command goes on.
    if (FILE* fp = std::fopen(m_commandLogPath.c_str(), "a"))
    {
        std::fprintf(fp, "%s\n", line.c_str());
        std::fclose(fp);
    }
}
