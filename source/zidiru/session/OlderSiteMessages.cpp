/*
 * Reads the fixed-position texts of an older site and passes what they say to the console. Find
 * locates a keyword, and the report methods cut their fields at offsets counted from that
 * keyword's first letter, not from the start of the text. cbRecvMsg is a second way in with its
 * own "SITE_" keywords, and ends in the same report and sound methods. Without a console the
 * reports are dropped.
 */
#include "session/OlderSiteMessages.h"

#include "session/CommDrv.h"
#include "session/OlderSiteConsole.h"

#include "win/Path.h"

#include <cstring>
#include <ctime>
#include <unistd.h>

COlderSiteMessages::Keyword COlderSiteMessages::Find(const char* pszText, const char** ppAt)
{
    // The index is cast to Keyword, so this order must match the enum. It also ranks the keywords:
    // a text with VERSION ahead of ADATA still gives KEY_ADATA.
    static const char* const apszKeys[] = {"CONTI", "BSANG", "DOORS", "POWER",
                                           "ADATA", "PTCON", "SEN",   "VERSION"};
    *ppAt = nullptr;
    if (!pszText)
        return KEY_NONE;
    for (int i = 0; i < static_cast<int>(std::size(apszKeys)); ++i)
        if ((*ppAt = std::strstr(pszText, apszKeys[i])))
            return static_cast<Keyword>(i);
    return KEY_NONE;
}

DWORD COlderSiteMessages::MaskOf(const char* pszText, size_t nBits)
{
    // The leftmost character is bit 0, so "10100000" gives 0x05.
    DWORD dwMask = 0;
    for (size_t i = 0; i < nBits && pszText[i]; ++i)
        if (pszText[i] == '1')
            dwMask |= 1u << i;
    return dwMask;
}

std::string COlderSiteMessages::Field(const char* pszText, size_t nOffset, size_t n)
{
    size_t nLen = std::strlen(pszText);
    if (nOffset >= nLen)
        return std::string();
    return std::string(pszText + nOffset, std::min(n, nLen - nOffset));
}

int COlderSiteMessages::DecimalOf(const std::string& str)
{
    int n = 0;
    for (char c : str)
    {
        // Stops at the first non-digit: "3A" gives 3 and an empty text 0. The callers pass at most
        // two characters, so the sum cannot overflow.
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
    }
    return n;
}

void COlderSiteMessages::ReportOutputs(const char* pszAt)
{
    if (g_pOlderSiteConsole)
        g_pOlderSiteConsole->OnControlOutputStatus(MaskOf(Field(pszAt, 5, 8).c_str(), 8), "");
}

void COlderSiteMessages::ReportPtzAux(const char* pszAt)
{
    // "PTCON030110" reports camera "03" with mask 0x06.
    if (g_pOlderSiteConsole)
        g_pOlderSiteConsole->OnPtzAuxStatus(MaskOf(Field(pszAt, 7, 4).c_str(), 4),
                                            Field(pszAt, 5, 2).c_str());
}

std::string COlderSiteMessages::EmergencySiteCode(const char* pszAt)
{
    std::string strCode = Field(pszAt, 5, 7);
    return win::IsSafeName(strCode.c_str()) ? strCode : std::string();
}

void COlderSiteMessages::MakeDayFolder(const std::string& strRemoteFolder)
{
    char szDate[16];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(szDate, sizeof(szDate), "%Y%m%d", &local);
    win::MakeFolders(win::NativePath(strRemoteFolder));
    win::MakeFolders(win::NativePath(strRemoteFolder + "\\" + szDate));
}

void COlderSiteMessages::PlayEmergencySound()
{
    if (g_pOlderSiteConsole)
        g_pOlderSiteConsole->PlaySoundAsync((WorkingFolder() + "\\data\\emergency.wav").c_str());
}

void COlderSiteMessages::PlayMessageSound(int n)
{
    // A message without a leading digit arrives as 0 and ends here.
    if (n < 1 || n > 8)
        return;
    std::string strPath = WorkingFolder() + "\\data\\msg" + std::to_string(n) + ".wav";
    // A missing sound file also withholds the MSGOK answer, whereas a missing console does not.
    if (::access(win::NativePath(strPath).c_str(), F_OK) != 0)
        return;
    if (g_pOlderSiteConsole)
        g_pOlderSiteConsole->PlaySoundAsync(strPath.c_str());
    if (g_pCommDrv)
        g_pCommDrv->SendText("MSGOK");
}

int COlderSiteMessages::cbRecvMsg(const char* pszText)
{
    if (!pszText)
        return 1;
    if (const char* p = std::strstr(pszText, "SITE_ADATA"))
    {
        // p + 10 is just past "SITE_ADATA", where all eight outputs must be present; p + 5 skips
        // "SITE_", so ReportOutputs gets a text that starts at its keyword.
        if (std::strlen(p + 10) >= 8)
            ReportOutputs(p + 5);
        return 1;
    }
    if (const char* p = std::strstr(pszText, "SITE_PTCON"))
    {
        if (std::strlen(p + 10) >= 8)
            ReportPtzAux(p + 5);
        return 1;
    }
    if (const char* p = std::strstr(pszText, "SITE_SEN"))
    {
        PlayMessageSound(DecimalOf(Field(p, 8, 2)));
        return 1;
    }
    // Tested before SNDKIL, so a text with both words lets the transfer go on.
    if (std::strstr(pszText, "NO_CAP"))
        return 1;
    if (std::strstr(pszText, "SNDKIL"))
        return 0;
    return 1;
}

std::string COlderSiteMessages::WorkingFolder()
{
    return g_pOlderSiteConsole ? g_pOlderSiteConsole->GetWorkingFolder() : std::string(".");
}
