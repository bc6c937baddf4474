// The station's client options: display mode, local saving of received pictures and its drive,
// and a few display switches, kept as one 72-byte record in "Data\qd3000cA.cfg" (relative to the
// working folder). The console owns one; the live decode thread and the stream workers read it
// from their own threads (any thread may call the Get functions; Load, Save and the Set functions
// run on the UI thread).
#pragma once

#include "session/SessionConsole.h"
#include "win/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct tagCLIENTCONFIG
{
    int32_t nMarker;             // every save writes 1
    int32_t nAutoConnectSeconds; // edited on the general page, at least 60 there
    int32_t bStatusBar;          // the console shows its control status bar
    int32_t nDisplayMode;        // 0 DirectX, 1 RGB; 0 whenever loaded
    int32_t bSaveNowScreen;      // store received live pictures
    int32_t bSaveRemoteSearch;   // store remote-search pictures
    char cSaveDrive;             // drive letter of the saved data
    BYTE reserved1[3];
    int32_t bWatermarkProof; // show the watermark proof image
    BYTE reserved2[40];
};
#pragma pack(pop)
static_assert(sizeof(tagCLIENTCONFIG) == 72);
static_assert(offsetof(tagCLIENTCONFIG, nDisplayMode) == 12);
static_assert(offsetof(tagCLIENTCONFIG, cSaveDrive) == 24);
static_assert(offsetof(tagCLIENTCONFIG, bWatermarkProof) == 28);
static_assert(offsetof(tagCLIENTCONFIG, reserved2) == 32);

class CClientConfig
{
public:
    enum
    {
        DISPLAY_DIRECTX = CSessionConsole::DISPLAY_DIRECTX,
        DISPLAY_RGB = CSessionConsole::DISPLAY_RGB
    };
    static constexpr const char* FILE_NAME = "Data\\qd3000cA.cfg";
    static constexpr int DEFAULT_AUTO_CONNECT_SECONDS = 60;

    CClientConfig() = default;
    CClientConfig(const CClientConfig& other) { *this = other; }
    virtual ~CClientConfig() = default;
    CClientConfig& operator=(const CClientConfig& other);

    // Reads the file; a missing file or one of another length (kept aside as damaged) gives the
    // defaults, which are then saved. FALSE when the file can be neither read nor written.
    BOOL Load(const std::string& designPath = FILE_NAME);
    // Writes the record (marker 1) in one step; FALSE when it cannot be written.
    BOOL Save(const std::string& designPath = FILE_NAME);

    // The record as the file holds it, and back.
    tagCLIENTCONFIG GetRecord() const;
    void SetRecord(const tagCLIENTCONFIG& record);
    void SetDefaults();

    int GetDisplayMode() const { return m_nDisplayMode; }
    void SetDisplayMode(int nMode) { m_nDisplayMode = nMode; }
    // Received live pictures are also stored as now-screen data on the save drive.
    BOOL GetSaveNowScreen() const { return m_bSaveNowScreen; }
    void SetSaveNowScreen(BOOL bSave) { m_bSaveNowScreen = bSave ? 1 : 0; }
    BOOL GetSaveRemoteSearch() const { return m_bSaveRemoteSearch; }
    void SetSaveRemoteSearch(BOOL bSave) { m_bSaveRemoteSearch = bSave ? 1 : 0; }
    // Drive letter for now-screen and remote-search data.
    char GetSaveDrive() const { return m_cSaveDrive; }
    void SetSaveDrive(char cDrive) { m_cSaveDrive = cDrive; }
    BOOL GetStatusBar() const { return m_bStatusBar; }
    void SetStatusBar(BOOL bShow) { m_bStatusBar = bShow ? 1 : 0; }
    BOOL GetWatermarkProof() const { return m_bWatermarkProof; }
    void SetWatermarkProof(BOOL bShow) { m_bWatermarkProof = bShow ? 1 : 0; }
    int GetAutoConnectSeconds() const { return m_nAutoConnectSeconds; }
    void SetAutoConnectSeconds(int nSeconds) { m_nAutoConnectSeconds = nSeconds; }

    // The drive letter of the working folder, upper case ('C' when it has none).
    static char WorkingDrive();

private:
    std::atomic<int> m_nMarker{0};
    std::atomic<int> m_nAutoConnectSeconds{0};
    std::atomic<int> m_bStatusBar{0};
    std::atomic<int> m_nDisplayMode{DISPLAY_DIRECTX};
    std::atomic<int> m_bSaveNowScreen{0};
    std::atomic<int> m_bSaveRemoteSearch{0};
    std::atomic<char> m_cSaveDrive{'C'};
    std::atomic<int> m_bWatermarkProof{0};
};
