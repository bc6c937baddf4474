/*
 * Keeps the client options in atomic fields and moves them to and from disk as one fixed-size
 * record. Copying, defaults, loading and saving all pass through GetRecord or SetRecord, so a new
 * option has to be added to both. Load leaves usable values in the object even when it returns
 * FALSE, because SetDefaults runs before anything is moved or written.
 */
#include "sites/ClientConfig.h"

#include "sites/DamagedFile.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cctype>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// The station's drive letter when its folder has none.
constexpr char kFallbackDrive = 'C';
} // namespace

CClientConfig& CClientConfig::operator=(const CClientConfig& other)
{
    if (this != &other)
        SetRecord(other.GetRecord());
    return *this;
}

tagCLIENTCONFIG CClientConfig::GetRecord() const
{
    // Zeroed first, so the reserved bytes are saved as zeros, whatever a loaded file held there.
    tagCLIENTCONFIG record{};
    record.nMarker = m_nMarker;
    record.nAutoConnectSeconds = m_nAutoConnectSeconds;
    record.bStatusBar = m_bStatusBar;
    record.nDisplayMode = m_nDisplayMode;
    record.bSaveNowScreen = m_bSaveNowScreen;
    record.bSaveRemoteSearch = m_bSaveRemoteSearch;
    record.cSaveDrive = m_cSaveDrive;
    record.bWatermarkProof = m_bWatermarkProof;
    return record;
}

// Each field is stored atomically by itself, so a reader on another thread can meet new values
// beside old ones.
void CClientConfig::SetRecord(const tagCLIENTCONFIG& record)
{
    m_nMarker = record.nMarker;
    m_nAutoConnectSeconds = record.nAutoConnectSeconds;
    m_bStatusBar = record.bStatusBar;
    m_nDisplayMode = record.nDisplayMode;
    m_bSaveNowScreen = record.bSaveNowScreen;
    m_bSaveRemoteSearch = record.bSaveRemoteSearch;
    m_cSaveDrive = record.cSaveDrive;
    m_bWatermarkProof = record.bWatermarkProof;
}

char CClientConfig::WorkingDrive()
{
    const std::string root = win::StationRoot();
    // The unsigned cast keeps isalpha defined for bytes above 127. A root "d:\x" gives 'D'; "/srv"
    // or an empty root gives 'C'.
    const unsigned char first = root.empty() ? 0 : static_cast<unsigned char>(root[0]);
    return std::isalpha(first) ? char(std::toupper(first)) : kFallbackDrive;
}

void CClientConfig::SetDefaults()
{
    tagCLIENTCONFIG record{};
    record.nMarker = 1;
    record.nAutoConnectSeconds = DEFAULT_AUTO_CONNECT_SECONDS;
    record.bStatusBar = 1;
    record.nDisplayMode = DISPLAY_DIRECTX;
    record.cSaveDrive = WorkingDrive();
    SetRecord(record);
}

BOOL CClientConfig::Load(const std::string& designPath)
{
    const std::string path = win::NativePath(designPath);
    std::ifstream in(path, std::ios::binary);
    if (in)
    {
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        if (bytes.size() == sizeof(tagCLIENTCONFIG))
        {
            tagCLIENTCONFIG record;
            std::memcpy(&record, bytes.data(), sizeof record);
            record.nDisplayMode = DISPLAY_DIRECTX;
            SetRecord(record);
            return TRUE;
        }
    }
    // A file that is there but does not hold the record is kept aside, not overwritten.
    std::error_code ec;
    // Asked before Save creates the file; with the error code it does not throw, and a failed
    // check counts as absent.
    const bool present = std::filesystem::exists(path, ec);
    in.close();
    SetDefaults();
    if (present && !KeepDamagedFile(designPath))
        return FALSE;
    return Save(designPath);
}

BOOL CClientConfig::Save(const std::string& designPath)
{
    m_nMarker = 1;
    const tagCLIENTCONFIG record = GetRecord();
    return win::SaveFileAtomic(win::NativePath(designPath), &record, sizeof record);
}
