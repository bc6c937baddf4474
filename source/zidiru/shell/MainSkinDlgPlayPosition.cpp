// The search face's fields: the play position in the played site's local time, the speed and
// the delay step.
#include "shell/CachedFontText.h"
#include "shell/MainSkinDlg.h"

#include "win/Time.h"

namespace
{
struct Field
{
    int x, y;
};
// Where the skin leaves room for each field's digits.
constexpr Field kYear{936, 293};
constexpr Field kMonth{921, 326};
constexpr Field kDay{972, 326};
constexpr Field kHour{921, 376};
constexpr Field kMinute{972, 376};
constexpr Field kSpeed{921, 626};
constexpr Field kDelay{972, 626};
constexpr int kFieldTextHeight = 17;
constexpr COLORREF kFieldTextColour = RGB(255, 255, 255);

void DrawField(CDC* pDC, Field at, const char* format, int value)
{
    CString text;
    text.Format(format, value);
    DrawCachedFontText(pDC, at.x, at.y, text, kFieldTextHeight, 0, FW_BOLD, kFieldTextColour,
                       "Arial", TRANSPARENT);
}
} // namespace

void CMainSkinDlg::DrawPlayPosition(CDC* pDC)
{
    TIME_ZONE_INFORMATION zone{};
    GetPlaySiteTimeZone(&zone);
    SYSTEMTIME local{};
    // No play position yet: the date and time fields stay empty.
    const CQTime playTime = GetPlayTime();
    if (!playTime.IsNull() && playTime.GetLocalSystemTime(&zone, &local, nullptr))
    {
        DrawField(pDC, kYear, "%04d", local.wYear);
        DrawField(pDC, kMonth, "%02d", local.wMonth);
        DrawField(pDC, kDay, "%02d", local.wDay);
        DrawField(pDC, kHour, "%02d", local.wHour);
        DrawField(pDC, kMinute, "%02d", local.wMinute);
    }
    DrawField(pDC, kSpeed, "%.2d", GetPlayNotices().GetSpeedStep());
    DrawField(pDC, kDelay, "%.2d", m_nDelayStep);
}
