// What the simulated recorder keeps: its setup records and files in a data folder (the records
// in the setup library's files, so the record and the file forms see the same data), its event
// log, its clock, relay and PTZ state, and a log of the control commands it received, which
// tests read to check what reached the site.
#pragma once

#include "PageSeeds.h"
#include "SiteConfig.h"
#include "protocol/SiteLog.h"
#include "setup/SetupManager.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class SiteStore
{
public:
    SiteStore() = default;
    SiteStore(const SiteStore&) = delete;
    SiteStore& operator=(const SiteStore&) = delete;
    ~SiteStore();

    // Options of the store (each takes a value); usage text below.
    static bool IsOption(const std::string& option);
    bool SetOption(const std::string& option, const std::string& value, std::string& error);
    static const char* Usage();

    // Uses the data folder (a new temporary one when none was given, removed at exit) and
    // writes the default records and files that are missing. False with a message on failure.
    bool Open(const SiteConfig& config, std::string& error);

    // Files by name, found in any case as the site's own file system does: the name must be a
    // plain file name. False when missing or refused.
    bool ReadFile(const std::string& name, std::vector<char>& data);
    bool WriteFile(const std::string& name, const void* data, size_t size);
    bool IsRefusedFile(const std::string& name) const;
    bool IsRefusedType(int type) const { return m_refusedTypes.count(type) > 0; }
    bool IsRefusedStore(int type) const
    {
        return IsRefusedType(type) || m_refusedStores.count(type) > 0;
    }

    SetupManager& Setup() { return m_setup; }
    // Held around every use of the files, the records and the state below.
    std::mutex& Lock() { return m_lock; }

    // Appends a line to the command log (when one was asked for).
    void LogCommand(const std::string& line);

    // Event log and clock, under Lock().
    std::vector<tagSITELOG> m_log;
    long long m_clockOffset = 0; // seconds added to the real clock
    uint32_t m_relayMask = 0;
    int m_speed1[32] = {}, m_speed2[32] = {};
    int m_cameras = 16;
    // The first cameras on pan/tilt receivers.
    int m_ptzCameras = 0;
    int m_soundFormat = -1;           // audio format code of the recordings' sound, -1 none
    int m_backupResult = 1;           // the answer to immediate backup requests
    std::string m_backupRecordFolder; // where received backup schedules are written, or empty
    int m_backupRecords = 0;          // backup schedules received
    // The day summary lists every minute of all 32 cameras as recorded (a load for the station).
    bool m_bFullDaySummary = false;
    // Index answers of a broken recorder: every entry of an index block (309) carries the id of
    // the block's first frame, or every frame by time (311) is the day's first frame.
    bool m_bSameIndexId = false;
    bool m_bSameFrameIdAnswer = false;

private:
    void SeedDefaults(const SiteConfig& config);
    // The setup records that are missing, filled as an installer leaves them.
    void SeedRecords(const SiteConfig& config);
    // The entries --log-seed asks for, dated just before the start, so a search of the last day
    // finds them all.
    void SeedRecentLog();
    static constexpr int kMaxLogSeed = 100000;
    int m_logSeed = 0;
    bool m_olderBackupSchedule = false;
    void SeedFile(const std::string& name, const void* data, size_t size);
    // "--seed-file NAME=PATH": reads PATH now, so a bad one stops the start.
    bool AddSeedFile(const std::string& value, std::string& error);
    // The files --seed-file names, written over the data folder's at start.
    std::vector<SiteFileSeed> m_seedFiles;
    CapabilityOptions m_capability;

    std::string m_folder;
    bool m_temporary = false;
    std::string m_commandLogPath;
    std::set<std::string> m_refusedFiles;    // in lower case
    std::set<std::string> m_refusedUploads;  // in lower case; downloads of these work
    std::vector<std::string> m_filesWithout; // removed once the defaults are written
    std::set<int> m_refusedTypes;
    std::set<int> m_refusedStores;                             // read as usual, refused on store
    std::optional<int32_t> m_remoteSetupLog;                   // set into the log options at start
    std::vector<std::pair<int, std::string>> m_setupPasswords; // level, password
    // Set into the modem record (type 9) at start.
    std::optional<int32_t> m_lineType;
    SetupManager m_setup;
    std::mutex m_lock;
    std::mutex m_commandLogLock;
};

// Modules of the store's commands.
class SiteServer;
void RegisterFileModule(SiteServer& server, SiteStore& store);
void RegisterServiceModule(SiteServer& server, SiteStore& store);
void RegisterControlModule(SiteServer& server, SiteStore& store);
void RegisterIndexModule(SiteServer& server, SiteStore& store);
