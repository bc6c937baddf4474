/*
 * Fills the About page once, in OnInitDialog, and afterwards draws just the icon. Static helpers
 * turn plain values (a drive type and sizes, a system record, a memory size) into text without
 * touching the window, and OnInitDialog and FillDrives feed them with what the system answers. The
 * icon handle is the one resource the page owns by hand: LoadIcon replaces it, OnPaint draws it,
 * and OnDestroy or the destructor frees it.
 */
#include "shell/SetupAbout.h"

#include "lang/LangManager.h"
#include "shell/OemProfile.h"
#include "shell/ResString.h"
#include "shell/Resource.h"
#include "win/File.h"

#include <cstdio>
#include <cstring>

namespace
{
// Division by this drops the remainder: 500107862016 bytes read as 476940 MB.
constexpr ULONGLONG kMegabyte = 1048576;
// One bit of the GetLogicalDrives mask for each letter, A in bit 0 to Z in bit 25.
constexpr int kDriveLetters = 26;

// IDC_ICON_PLACE shows nothing itself. It marks where OnPaint draws, and its 32 by 32 matches
// ICON_SIDE, so change both together.
const AFX_DLGTEMPLATE kAboutTemplate = {
    CSetupAbout::IDD,
    "About",
    420,
    300,
    WS_CHILD | WS_CAPTION,
    0,
    nullptr,
    0,
    {{"STATIC", "", CSetupAbout::IDC_ICON_PLACE, 14, 14, 32, 32, SS_LEFT},
     {"STATIC", "", CSetupAbout::IDC_MODEL, 60, 14, 340, 18, SS_LEFT},
     {"STATIC", "", CSetupAbout::IDC_VERSION, 60, 34, 340, 18, SS_LEFT},
     {"BUTTON", "Disk drive", CSetupAbout::IDC_DRIVE_BOX, 10, 62, 190, 226, BS_GROUPBOX},
     {"LISTBOX", "", CSetupAbout::IDC_DRIVES, 18, 84, 174, 196,
      WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT},
     {"STATIC", "", CSetupAbout::IDC_SYSTEM, 214, 70, 196, 80, SS_LEFT},
     {"STATIC", "", CSetupAbout::IDC_COMPUTER, 214, 160, 196, 80, SS_LEFT}}};
const AFX_DLGTEMPLATE_REGISTRAR kAboutRegistrar(kAboutTemplate);

// The format must hold exactly one %llu; snprintf cannot check it against the argument.
std::string Format(const char* format, ULONGLONG value)
{
    // The longest use is an 18-character label, up to 20 digits and " MB", 41 characters in all,
    // so 64 leaves room. A longer format would be cut, not overrun.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
} // namespace

IMPLEMENT_DYNAMIC(CSetupAbout, CPropertyPage)

BEGIN_MESSAGE_MAP(CSetupAbout, CPropertyPage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSetupAbout::CSetupAbout() : CPropertyPage(IDD) {}

// Frees an icon still held when the window's OnDestroy has not run; after OnDestroy the handle is
// null and nothing is freed twice.
CSetupAbout::~CSetupAbout()
{
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
}

// The first line is the drive's heading, and the indented ones below belong to it. A fixed drive C
// with both sizes gives three lines: "C DRIVE", total and free.
std::vector<std::string> CSetupAbout::DriveLines(char cLetter, UINT nType, const ULONGLONG* pTotal,
                                                 const ULONGLONG* pFree)
{
    std::vector<std::string> lines;
    const std::string head = std::string(1, cLetter) + " DRIVE";
    // Sizes in whole megabytes; 64-bit so that disks past 2 TB read right.
    auto addSpace = [&]
    {
        // Both sizes or neither: a drive whose space query failed keeps its heading without
        // figures.
        if (!pTotal || !pFree)
            return;
        lines.push_back(Format("    Total Space : %llu MB", *pTotal / kMegabyte));
        lines.push_back(Format("    Free  Space : %llu MB", *pFree / kMegabyte));
    };
    switch (nType)
    {
        case DRIVE_REMOVABLE:
            lines.push_back(head);
            // Drive A is taken for the floppy drive and gets no sizes, even if the caller passes
            // them.
            if (cLetter == 'A')
                lines.push_back("    F.D.D");
            else
            {
                lines.push_back("    <Removable Drive>");
                addSpace();
            }
            break;
        case DRIVE_FIXED:
            lines.push_back(head);
            addSpace();
            break;
        case DRIVE_REMOTE:
            lines.push_back(head);
            break;
        case DRIVE_CDROM:
            lines.push_back(head);
            lines.push_back("    CD-ROM");
            break;
        case DRIVE_RAMDISK:
            lines.push_back(head);
            lines.push_back("    RAM DRIVE");
            break;
        // An unknown type or a missing root gives no lines at all, so the drive does not appear in
        // the list.
        default:
            break;
    }
    return lines;
}

namespace
{
// "SYSTEM :", the system's name, "Version major.minor" and the further version text.
std::string SystemLines(const std::string& name, unsigned nMajor, unsigned nMinor,
                        const std::string& extra)
{
    // Two 32-bit numbers of up to 10 digits, the point and the null take 22 characters.
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%u.%u", nMajor, nMinor);
    return "SYSTEM :\n    " + name + "\n    Version " + numbers + " " + extra;
}

// "COMPUTER :", what names the computer, and its memory in whole megabytes.
std::string ComputerLines(const std::string& computer, SIZE_T totalPhys)
{
    // The cast makes the value match %llu whatever the width of SIZE_T. 8589934592 bytes give
    // "8192MB RAM".
    return "COMPUTER :\n    " + computer + "\n    " +
           Format("%lluMB RAM", ULONGLONG(totalPhys) / kMegabyte);
}
} // namespace

std::string CSetupAbout::SystemText(const OSVERSIONINFO& version)
{
    const char* platform = "Unknown";
    switch (version.dwPlatformId)
    {
        case VER_PLATFORM_WIN32s:
            platform = "Windows 3.1";
            break;
        case VER_PLATFORM_WIN32_WINDOWS:
            // Both share a platform id, so the minor version tells them apart: 4.0 is Windows 95,
            // 4.10 is Windows 98.
            platform = version.dwMinorVersion != 0 ? "Windows 98" : "Windows 95";
            break;
        case VER_PLATFORM_WIN32_NT:
            platform = "Windows NT";
            break;
        default:
            break;
    }
    // strnlen stops at the array's end, so a text that fills szCSDVersion without a null is still
    // read within bounds.
    return SystemLines(platform, version.dwMajorVersion, version.dwMinorVersion,
                       std::string(version.szCSDVersion,
                                   strnlen(version.szCSDVersion, sizeof version.szCSDVersion)));
}

std::string CSetupAbout::SystemText(const utsname& system)
{
    unsigned major = 0, minor = 0;
    // A release "6.1.0-18-amd64" gives 6 and 1, and the line reads "Version 6.1 6.1.0-18-amd64". A
    // release that does not start with a number leaves 0.0.
    std::sscanf(system.release, "%u.%u", &major, &minor);
    return SystemLines(system.sysname, major, minor, system.release);
}

std::string CSetupAbout::ComputerText(DWORD dwProcessorType, SIZE_T totalPhys)
{
    const char* processor = "Unknown";
    switch (dwProcessorType)
    {
        case PROCESSOR_INTEL_386:
            processor = "Intel 386";
            break;
        case PROCESSOR_INTEL_486:
            processor = "Intel 486";
            break;
        case PROCESSOR_INTEL_PENTIUM:
            processor = "Intel Pentium";
            break;
        case PROCESSOR_MIPS_R4000:
            processor = "MIPS R4000";
            break;
        case PROCESSOR_ALPHA_21064:
            processor = "ALPHA 21064";
            break;
        default:
            break;
    }
    return ComputerLines(processor, totalPhys);
}

std::string CSetupAbout::ComputerText(const utsname& system, SIZE_T totalPhys)
{
    // A host "station" on a 64-bit PC reads "station (x86_64)".
    return ComputerLines(std::string(system.nodename) + " (" + system.machine + ")", totalPhys);
}

BOOL CSetupAbout::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Must come before FillDrives, which adds its lines through m_drives.
    m_drives.SubclassDlgItem(IDC_DRIVES, this);
    SetDlgItemText(IDC_DRIVE_BOX, CLangManager::LoadString("_IDS_ABOUTBOX_C_STATIC_DISKDRIVE"));
    FillDrives();

    // The system the station really runs on, not the Windows version the platform layer
    // answers for compatibility.
    utsname system{};
    ::uname(&system);
    SetDlgItemText(IDC_SYSTEM, SystemText(system).c_str());
    MEMORYSTATUS memory{};
    memory.dwLength = sizeof memory;
    ::GlobalMemoryStatus(&memory);
    SetDlgItemText(IDC_COMPUTER, ComputerText(system, memory.dwTotalPhys).c_str());

    // The OEM profile may be absent; the model line then stays empty.
    const CString model = g_pOemProfile ? g_pOemProfile->GetModelName() : CString();
    SetDlgItemText(IDC_MODEL, model);
    // A space between the word and the number, which the version text does not begin with.
    SetDlgItemText(IDC_VERSION, model + " version " + LoadResString(IDS_VERSION));
    // Hidden, the control keeps its rectangle, which OnPaint still reads.
    if (CWnd* place = GetDlgItem(IDC_ICON_PLACE))
        place->ShowWindow(SW_HIDE);
    LoadIcon();
    return TRUE;
}

void CSetupAbout::FillDrives()
{
    const DWORD present = ::GetLogicalDrives();
    for (int i = 0; i < kDriveLetters; ++i)
    {
        // A mask of 0x0C has bits 2 and 3 set, so just C and D are looked at.
        if (!(present & (1u << i)))
            continue;
        const char letter = char('A' + i);
        char root[] = {letter, ':', '\\', '\0'};
        const UINT type = ::GetDriveType(root);
        // The query also returns the bytes available to this user, which a quota can lower. The
        // list shows the free bytes of the whole drive instead.
        ULARGE_INTEGER available{}, total{}, free{};
        // The type test comes first, so network and CD drives are not asked for their space. A
        // removable drive without a medium fails the query and is listed without sizes.
        const bool space = (type == DRIVE_FIXED || type == DRIVE_REMOVABLE) &&
                           ::GetDiskFreeSpaceEx(root, &available, &total, &free);
        const ULONGLONG totalBytes = total.QuadPart, freeBytes = free.QuadPart;
        for (const std::string& line :
             DriveLines(letter, type, space ? &totalBytes : nullptr, space ? &freeBytes : nullptr))
            m_drives.AddString(line.c_str());
    }
}

void CSetupAbout::LoadIcon()
{
    // Frees the icon held so far, so that loading again does not leak it.
    if (m_hIcon)
    {
        ::DestroyIcon(m_hIcon);
        m_hIcon = nullptr;
    }
    // A missing icon file leaves the page without one, quietly.
    m_hIcon = static_cast<HICON>(::LoadImage(nullptr, LoadResString(IDS_ICON_FILE), IMAGE_ICON,
                                             ICON_SIDE, ICON_SIDE, LR_LOADFROMFILE));
}

void CSetupAbout::OnPaint()
{
    // Built before the icon test on purpose: its BeginPaint validates the update region. Returning
    // without it would make Windows send WM_PAINT again and again.
    CPaintDC dc(this);
    if (!m_hIcon)
        return;
    CWnd* place = GetDlgItem(IDC_ICON_PLACE);
    if (!place)
        return;
    // GetWindowRect answers in screen coordinates, while the paint DC draws in the page's client
    // coordinates.
    CRect rect;
    place->GetWindowRect(&rect);
    ScreenToClient(&rect);
    ::DrawIcon(dc.m_hDC, rect.left, rect.top, m_hIcon);
}

void CSetupAbout::OnDestroy()
{
    if (m_hIcon)
    {
        ::DestroyIcon(m_hIcon);
        // Cleared so that the destructor does not destroy the same icon again.
        m_hIcon = nullptr;
    }
    CPropertyPage::OnDestroy();
}
