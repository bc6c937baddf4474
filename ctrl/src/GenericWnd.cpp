/*
 * A base for custom windows registers the window class on first use, creates the window and owns
 * an optional font. Create can be repeated, as it destroys the previous window first.
 */
#include "ctrl/GenericWnd.h"

BEGIN_MESSAGE_MAP(CGenericWnd, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CGenericWnd::CGenericWnd() = default;

CGenericWnd::~CGenericWnd()
{
    Destroy();
    if (m_hFont)
        ::DeleteObject(m_hFont);
}

BOOL CGenericWnd::Create(CString windowName, CString className, DWORD style, DWORD exStyle,
                         COLORREF background, RECT* position, CWnd* parent)
{
    Destroy();
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    // On success this fills wc from the existing registration. The first background given for a
    // class name therefore stays in force, and later calls with that name get the same brush.
    if (!::GetClassInfoEx(nullptr, className, &wc))
    {
        wc.style = CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = &CWnd::AfxWndProc;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        // The brush lives as long as the class, which is the rest of the process.
        wc.hbrBackground = ::CreateSolidBrush(background);
        wc.lpszClassName = className;
        if (!::RegisterClassEx(&wc))
        {
            ::DeleteObject(wc.hbrBackground);
            return FALSE;
        }
    }
    const RECT rc = position ? *position : RECT{0, 0, 0, 0};
    if (!CWnd::CreateEx(exStyle, className, windowName, style | WS_CLIPSIBLINGS, rc.left, rc.top,
                        rc.right - rc.left, rc.bottom - rc.top, parent ? parent->m_hWnd : nullptr,
                        nullptr))
        return FALSE;
    // Borrowed from the class, so this object must not delete it.
    m_hBackground = wc.hbrBackground;
    return TRUE;
}

void CGenericWnd::SetFont(CString faceName, long height)
{
    if (m_hFont)
        ::DeleteObject(m_hFont);
    m_hFont =
        ::CreateFontA(int(height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, faceName);
}

void CGenericWnd::Destroy()
{
    // The handle is tested as well, so repeated calls, including the one from the destructor, do
    // nothing once the window is gone.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

void CGenericWnd::OnClose()
{
    DestroyWindow(); // virtual: a derived class's override runs
}
