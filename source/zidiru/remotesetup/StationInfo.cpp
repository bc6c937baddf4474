/*
 * Gathers facts about the station's own computer from the Windows API and words them as display
 * text. Drives take two steps: GetStationDrives records each drive's letter, type and space, and
 * StationDriveLines words one such record without asking the system again. The user, system and
 * computer texts query and format in one call, with SystemFamilyName and ProcessorName translating
 * the numeric codes. A failed query shows as an empty name, "Unknown" or a drive without its space
 * lines.
 */
#include "remotesetup/StationInfo.h"

#include "win/File.h"
#include "win/System.h"

namespace
{
constexpr int kDriveLetters = 26;
// Bytes to MB.
constexpr int kMegabyteShift = 20;
// The names' buffers, as the system's own limits for a user's and a machine's name allow.
constexpr DWORD kNameChars = 256;
// What the list indents under a drive's letter.
constexpr char kIndent[] = "    ";

CString Megabytes(LPCSTR pszFormat, ULONGLONG ullBytes)
{
    CString text;
    text.Format(pszFormat, static_cast<unsigned long long>(ullBytes >> kMegabyteShift));
    return text;
}
} // namespace

std::vector<tagSTATIONDRIVE> GetStationDrives()
{
    std::vector<tagSTATIONDRIVE> drives;
    const DWORD mask = GetLogicalDrives();
    for (int n = 0; n < kDriveLetters; ++n)
    {
        // Bit 0 stands for A, so a mask of 0xC, with bits 2 and 3 set, lists C and D.
        if (!(mask & (1u << n)))
            continue;
        tagSTATIONDRIVE drive;
        drive.cLetter = char('A' + n);
        CString root;
        root.Format("%c:\\", drive.cLetter);
        drive.nType = GetDriveType(root);
        if (drive.nType == DRIVE_FIXED)
        {
            ULARGE_INTEGER available{}, total{}, free{};
            // The available figure can be lowered by a user's quota and is not kept; the free
            // space recorded is that of the whole volume.
            drive.bSpaceKnown = GetDiskFreeSpaceEx(root, &available, &total, &free);
            drive.ullTotal = total.QuadPart;
            drive.ullFreeAll = free.QuadPart;
        }
        drives.push_back(drive);
    }
    return drives;
}

std::vector<CString> StationDriveLines(const tagSTATIONDRIVE& drive)
{
    CString name;
    name.Format("%c DRIVE", drive.cLetter);
    const CString indent = kIndent;
    switch (drive.nType)
    {
        case DRIVE_REMOVABLE:
            return {name, indent + "F.D.D"};
        case DRIVE_FIXED:
            // With the space unknown the totals would print as 0 MB, so the letter stands alone.
            if (!drive.bSpaceKnown)
                return {name};
            return {name, Megabytes("    Total Space : %llu MB", drive.ullTotal),
                    Megabytes("    Free  Space : %llu MB", drive.ullFreeAll)};
        case DRIVE_REMOTE:
            return {name};
        case DRIVE_CDROM:
            return {name, indent + "CD-ROM"};
        case DRIVE_RAMDISK:
            return {name, indent + "RAM DRIVE"};
        // An unknown type or a missing root gives no lines at all, not even the letter.
        default:
            return {};
    }
}

CString StationUserAndComputer(LPCSTR pszProductId)
{
    char user[kNameChars] = {};
    DWORD userChars = kNameChars;
    // After a failure the buffer's content cannot be relied on, so it is made an empty string
    // before it is joined below.
    if (!GetUserName(user, &userChars))
        user[0] = '\0';
    char computer[kNameChars] = {};
    DWORD computerChars = kNameChars;
    if (!GetComputerName(computer, &computerChars))
        computer[0] = '\0';
    return CString(user) + "\n" + computer +
           "\n\nProduct ID : " + (pszProductId ? pszProductId : "");
}

CString SystemFamilyName(DWORD dwPlatformId, DWORD dwMinorVersion)
{
    // The minor version matters only on the Windows 95 line: 0 gives Windows 95 and any other,
    // such as 10, Windows 98.
    switch (dwPlatformId)
    {
        case VER_PLATFORM_WIN32s:
            return "Windows 3.1";
        case VER_PLATFORM_WIN32_WINDOWS:
            return dwMinorVersion == 0 ? "Windows 95" : "Windows 98";
        case VER_PLATFORM_WIN32_NT:
            return "Windows NT";
        default:
            return "Unknown";
    }
}

CString StationSystemText()
{
    OSVERSIONINFO version{};
    // GetVersionEx fails unless the structure's size is filled in first.
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionEx(&version))
        return "SYSTEM :\n    Unknown";
    CString text;
    // GetString hands %s a plain character pointer, and the temporary name behind it lives until
    // Format has returned.
    text.Format("SYSTEM :\n    %s\n    Version %d.%d %s",
                SystemFamilyName(version.dwPlatformId, version.dwMinorVersion).GetString(),
                int(version.dwMajorVersion), int(version.dwMinorVersion), version.szCSDVersion);
    return text;
}

// Only the five types listed have a name; the type of a 64-bit x86 processor, for one, reads
// "Unknown".
CString ProcessorName(DWORD dwProcessorType)
{
    switch (dwProcessorType)
    {
        case PROCESSOR_INTEL_386:
            return "Intel 386";
        case PROCESSOR_INTEL_486:
            return "Intel 486";
        case PROCESSOR_INTEL_PENTIUM:
            return "Intel Pentium";
        case PROCESSOR_MIPS_R4000:
            return "MIPS R4000";
        case PROCESSOR_ALPHA_21064:
            return "ALPHA 21064";
        default:
            return "Unknown";
    }
}

CString StationComputerText()
{
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    MEMORYSTATUS memory{};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatus(&memory);
    // Total physical memory is what Windows reports to the process, rounded down to whole
    // megabytes.
    return "COMPUTER :\n    " + ProcessorName(system.dwProcessorType) + "\n    " +
           Megabytes("%lluMB RAM", memory.dwTotalPhys);
}
