// The About page of the local setup sheet: the model name and version, the drives with their
// sizes, the operating system, the processor and the memory, and the program's icon. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/PropertySheet.h"
#include "win/System.h"

#include <string>
#include <sys/utsname.h>
#include <vector>

class CSetupAbout : public CPropertyPage
{
    DECLARE_DYNAMIC(CSetupAbout)
public:
    enum
    {
        IDD = 140,
        IDC_VERSION = 102,
        IDC_DRIVES = 1008,
        IDC_SYSTEM = 1009,
        IDC_COMPUTER = 1010,
        IDC_MODEL = 1039,
        IDC_DRIVE_BOX = 1042,
        IDC_ICON_PLACE = 1163,
    };
    static constexpr int ICON_SIDE = 32;

    CSetupAbout();
    ~CSetupAbout() override;

    // The drive list's lines of one drive: its type (DRIVE_...), and its total and free bytes
    // when the space query answered (null otherwise).
    static std::vector<std::string> DriveLines(char cLetter, UINT nType, const ULONGLONG* pTotal,
                                               const ULONGLONG* pFree);
    static std::string SystemText(const OSVERSIONINFO& version);
    static std::string ComputerText(DWORD dwProcessorType, SIZE_T totalPhys);
    // The same lines for the Linux system the station runs on: its name, "Version" with the
    // release's major.minor followed by the whole release text; the host name and the machine
    // in place of the processor type, which Linux does not give as a number.
    static std::string SystemText(const utsname& system);
    static std::string ComputerText(const utsname& system, SIZE_T totalPhys);

    HICON GetIcon() const { return m_hIcon; }

    BOOL OnInitDialog() override;

protected:
    void OnPaint();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void FillDrives();
    void LoadIcon();

    CListBox m_drives;
    HICON m_hIcon = nullptr;
};
