/*
 * Shows tool tips for areas of windows through Qt's own QToolTip. Each registered tool is a window
 * handle, an identifier, a rectangle and a text, kept in a list in Impl. Impl is also an event
 * filter: AddTool puts it on the widget of the tool's window, and when Qt asks that widget for a
 * tip, the filter looks up the tool under the pointer and shows its text. The control's own window
 * has no size and takes no part in this, so tools work from the list alone.
 */
#include "afx/ToolTipCtrl.h"

#include "afx/AfxQt.h"
#include "WindowInternal.h"

#include <QEvent>
#include <QHelpEvent>
#include <QObject>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <string>
#include <vector>

struct CToolTipCtrl::Impl : QObject
{
    struct Tool
    {
        HWND hwnd;
        UINT_PTR id;
        CRect rect; // empty: the whole window
        std::string text;
    };
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;

    // Window and identifier together name a tool. The pointer goes into the vector, so it holds
    // only until a tool is added or removed.
    Tool* find(HWND h, UINT_PTR id)
    {
        for (Tool& t : tools)
            if (t.hwnd == h && t.id == id)
                return &t;
        return nullptr;
    }
    // The first match in the order of adding wins, so a tool for the whole window hides tools with
    // rectangles added after it for the same window. The right and bottom edges are outside: a
    // rectangle 0,0,10,10 covers 0 to 9.
    const Tool* at(HWND h, CPoint p) const
    {
        for (const Tool& t : tools)
            if (t.hwnd == h && (t.rect.IsRectEmpty() || t.rect.PtInRect(p)))
                return &t;
        return nullptr;
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip)
            return false;
        // The cast relies on the filter being installed only on widgets that AfxWidgetOf returned.
        auto* w = static_cast<afxwin::AfxWidget*>(watched);
        auto* help = static_cast<QHelpEvent*>(e);
        // Qt gives the position within the widget, while the rectangles count from inside its
        // edges. With a left edge of 2 and a top edge of 20, the point 12,25 becomes 10,5.
        const QPoint c = help->pos() - QPoint(w->m_edges.left(), w->m_edges.top());
        const Tool* t = active ? at(w->m_hwnd, CPoint(c.x(), c.y())) : nullptr;
        if (t && !t->text.empty())
            QToolTip::showText(help->globalPos(), QString::fromUtf8(t->text.c_str()), w);
        else
            QToolTip::hideText();
        // Every tool tip event of a watched widget ends here, also when there is no tool under the
        // pointer or the control is inactive.
        return true;
    }
};

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

CToolTipCtrl::CToolTipCtrl() : m_impl(std::make_unique<Impl>()) {}

CToolTipCtrl::~CToolTipCtrl()
{
    for (const Impl::Tool& t : m_impl->tools)
        if (QWidget* w = AfxWidgetOf(t.hwnd))
            w->removeEventFilter(m_impl.get());
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    return CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!pWnd || !pWnd->m_hWnd)
        return FALSE;
    QWidget* w = AfxWidgetOf(pWnd->m_hWnd);
    if (!w)
        return FALSE;
    // Adding the same window and identifier again updates the tool in place, so a pair appears in
    // the list at most once.
    if (Impl::Tool* t = m_impl->find(pWnd->m_hWnd, nIDTool))
    {
        t->text = lpszText ? lpszText : "";
        t->rect = lpRectTool ? CRect(lpRectTool) : CRect();
        return TRUE;
    }
    m_impl->tools.push_back({pWnd->m_hWnd, nIDTool, lpRectTool ? CRect(lpRectTool) : CRect(),
                             lpszText ? lpszText : ""});
    // Qt keeps a filter object once per widget, so several tools in one window still lead to one
    // call per event.
    w->installEventFilter(m_impl.get());
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    if (!pWnd)
        return;
    auto& tools = m_impl->tools;
    tools.erase(std::remove_if(tools.begin(), tools.end(),
                               [&](const Impl::Tool& t)
                               { return t.hwnd == pWnd->m_hWnd && t.id == nIDTool; }),
                tools.end());
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    if (pWnd)
        if (Impl::Tool* t = m_impl->find(pWnd->m_hWnd, nIDTool))
            t->text = lpszText ? lpszText : "";
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    Impl::Tool* t = pWnd ? m_impl->find(pWnd->m_hWnd, nIDTool) : nullptr;
    str = t ? t->text.c_str() : "";
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    if (pWnd && lpRect)
        if (Impl::Tool* t = m_impl->find(pWnd->m_hWnd, nIDTool))
            t->rect = lpRect;
}

int CToolTipCtrl::GetToolCount() const
{
    return int(m_impl->tools.size());
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    m_impl->active = bActivate != 0;
    // A tip already on the screen is taken down at once and not left until the pointer moves.
    if (!bActivate)
        QToolTip::hideText();
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime)
{
    if (iTime == TTDT_INITIAL || iTime == TTDT_AUTOMATIC)
        m_nDelay = dwDuration;
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    return std::exchange(m_impl->maxWidth, iWidth);
}

CString CToolTipCtrl::GetTipTextAt(CWnd* pWnd, CPoint point) const
{
    // The same search the event filter makes, with the point in the coordinates of the tool
    // rectangles.
    const Impl::Tool* t = pWnd && m_impl->active ? m_impl->at(pWnd->m_hWnd, point) : nullptr;
    return CString(t ? t->text.c_str() : "");
}
