/*
 * Thin layer over the standard tooltip control. Creating the window and adding or removing tools
 * goes to the base control, while the appearance setters only store values in members and cause no
 * repaint.
 */
#include "ctrl/PPToolTip.h"

#include <iterator>

CPPToolTip::CPPToolTip() = default;

CPPToolTip::~CPPToolTip() = default;

BOOL CPPToolTip::Create(CWnd* pOwner, int bBalloon)
{
    // Calling this again replaces the window, so tools added to the old one must be added again.
    if (m_hWnd)
        DestroyWindow();
    return CToolTipCtrl::Create(pOwner, TTS_ALWAYSTIP | (bBalloon ? TTS_BALLOON : 0));
}

void CPPToolTip::AddTool(CWnd* pWnd, const char* text, const RECT* rect, DWORD)
{
    if (pWnd && text)
        CToolTipCtrl::AddTool(pWnd, text, rect);
}

void CPPToolTip::RemoveTool(CWnd* pWnd, const RECT*)
{
    if (pWnd)
        DelTool(pWnd);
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
    // An index past the table is silently ignored.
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
