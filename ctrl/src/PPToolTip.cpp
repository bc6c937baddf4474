#include "ctrl/PPToolTip.h"

#include <cstdlib>
#include <regex>
#include <string>

namespace
{
constexpr int kOffsetBelowPointer = 20; // the tip sits below the pointer, clear of the cursor

// The face and size of a leading font tag, and the text without any tags.
void ParseTipText(const CString& text, CString* face, int* size, CString* plain)
{
    const std::string s(static_cast<LPCSTR>(text));
    static const std::regex faceTag("face\\s*=\\s*\"([^\"]*)\"");
    static const std::regex sizeTag("size\\s*=\\s*\"([0-9]{1,3})\"");
    std::smatch m;
    if (std::regex_search(s, m, faceTag))
        *face = m[1].str().c_str();
    if (std::regex_search(s, m, sizeTag))
        *size = std::atoi(m[1].str().c_str());
    static const std::regex anyTag("<[^>]*>");
    *plain = std::regex_replace(s, anyTag, "").c_str();
}
} // namespace

BEGIN_MESSAGE_MAP(CPPToolTip, CGenericWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CPPToolTip::CPPToolTip() = default;

CPPToolTip::~CPPToolTip() = default;

BOOL CPPToolTip::Create(CWnd* pOwner, int bBalloon)
{
    m_bBalloon = bBalloon;
    m_strShown.Empty();
    CRect none(0, 0, 0, 0);
    return CGenericWnd::Create("", "PPTOOLTIP", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                               m_crBk[1], &none, nullptr);
}

void CPPToolTip::AddTool(CWnd* pWnd, const char* text, const RECT* rect, DWORD flags)
{
    if (!pWnd || !text)
        return;
    m_tools.push_back({pWnd->m_hWnd, text, rect ? CRect(*rect) : CRect(0, 0, 0, 0), flags});
}

void CPPToolTip::RemoveTool(CWnd* pWnd, const RECT* rect)
{
    if (!pWnd)
        return;
    std::erase_if(m_tools, [&](const Tool& t)
                  { return t.hWnd == pWnd->m_hWnd && (!rect || t.rect == CRect(*rect)); });
    Hide();
}

void CPPToolTip::SetColorBk(COLORREF begin, COLORREF mid, COLORREF end)
{
    m_crBk[0] = begin;
    m_crBk[1] = mid;
    m_crBk[2] = end;
}

void CPPToolTip::SetEffectBk(DWORD effect, BYTE granularity)
{
    m_dwEffect = effect;
    m_nGranularity = granularity;
}

void CPPToolTip::SetSize(DWORD index, DWORD value)
{
    if (index < std::size(m_dwSizes))
        m_dwSizes[index] = value;
}

void CPPToolTip::SetDirection(DWORD direction)
{
    m_dwDirection = direction;
}

void CPPToolTip::SetTransparency(BYTE transparency)
{
    m_nTransparency = transparency;
}

const char* CPPToolTip::FindToolText(HWND hWnd, POINT pt) const
{
    for (const auto& t : m_tools)
    {
        if (t.hWnd != hWnd)
            continue;
        CRect area = t.rect;
        if (area.IsRectEmpty())
            ::GetClientRect(hWnd, &area);
        if (area.PtInRect(pt))
            return t.text;
    }
    return nullptr;
}

void CPPToolTip::RelayEvent(MSG* pMsg)
{
    if (!pMsg || !m_hWnd)
        return;
    switch (pMsg->message)
    {
        case WM_MOUSEMOVE:
        {
            const POINT pt{SHORT(LOWORD(pMsg->lParam)), SHORT(HIWORD(pMsg->lParam))};
            for (const auto& t : m_tools)
                if (t.hWnd == pMsg->hwnd && FindToolText(t.hWnd, pt) == t.text)
                {
                    POINT screen = pt;
                    ::ClientToScreen(pMsg->hwnd, &screen);
                    Show(t, screen);
                    return;
                }
            Hide();
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_MOUSELEAVE:
        case WM_KEYDOWN:
            Hide();
            break;
        default:
            break;
    }
}

void CPPToolTip::Show(const Tool& tool, POINT screen)
{
    CString plain;
    ParseTipText(tool.text, &m_strFace, &m_nFontSize, &plain);
    SetFont(m_strFace, m_nFontSize);
    m_strShown = plain;
    CClientDC dc(this);
    HGDIOBJ old = dc.SelectObject(m_hFont);
    const CSize extent = dc.GetTextExtent(m_strShown);
    dc.SelectObject(old);
    const int margin = static_cast<int>(m_dwSizes[1]);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, screen.x, screen.y + kOffsetBelowPointer,
                   extent.cx + 2 * margin + 2, extent.cy + 2 * margin + 2,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate(FALSE);
}

void CPPToolTip::Hide()
{
    m_strShown.Empty();
    if (m_hWnd && IsWindowVisible())
        ShowWindow(SW_HIDE);
}

void CPPToolTip::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, m_crBk[1]);
    CBrush frame;
    frame.CreateSolidBrush(RGB(0, 0, 0));
    dc.FrameRect(&rc, &frame);
    HGDIOBJ old = dc.SelectObject(m_hFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(m_strShown, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    dc.SelectObject(old);
}
