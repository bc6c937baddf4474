/*
 * Pop-up window with a framed title and a stack of rows, where a row has a label, a strip of cells
 * and two buttons that set or clear the whole strip. Create cleans the skin, works out the size
 * and places the window above an anchor; OnCreate then builds the rows and Layout packs the
 * visible ones. The state of a row is the bit mask held by its strip, and m_anMark says whether
 * the row is shown. User changes are reported to m_pNotify with the row number.
 */
#include "ctrl/ISControl.h"
#include "win/TextField.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/Image.h"

#include <algorithm>
#include <cstring>

BEGIN_MESSAGE_MAP(ISControl, CGenericWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SHOWWINDOW()
ON_WM_CLOSE()
ON_MESSAGE(WM_CTRL_ISCBUTTONARRAY, OnStripMsg)
ON_MESSAGE(WM_CTRL_EXTBUTTON, OnEBTMsg)
END_MESSAGE_MAP()

ISControl::ISControl() = default;

ISControl::~ISControl()
{
    Destroy();
}

void ISControl::Destroy()
{
    for (int i = 0; i < tagISCONTROLSKIN::ROWS; ++i)
    {
        m_aStrip[i].Destroy();
        m_aSelectAll[i].Destroy();
        m_aClear[i].Destroy();
    }
    m_further.Destroy();
    CGenericWnd::Destroy();
    m_fontTitle.DeleteObject();
    m_fontLabel.DeleteObject();
}

BOOL ISControl::Create(const tagISCONTROLSKIN* pSkin, CImage* pFrame, CImage* pButtons,
                       CWnd* pAnchor, CWnd* pNotify)
{
    Destroy();
    if (!pSkin || !pNotify)
        return FALSE;
    m_skin = *pSkin;
    // Texts and counts come from a record: keep them terminated and within the rows.
    m_skin.szTitle[63] = m_skin.szTitleFace[63] = m_skin.szButtonFace[63] = 0;
    m_skin.szSelectAll[63] = m_skin.szClear[63] = 0;
    for (auto& label : m_skin.aszLabel)
        label[63] = 0;
    // The loops over the row arrays run to m_nRows, so this clamp keeps them inside the arrays.
    m_nRows = std::clamp(int(m_skin.nRowCount), 0, int(tagISCONTROLSKIN::ROWS));
    for (LONG& n : m_skin.anCells)
        n = std::clamp(n, LONG(0), LONG(ISCButtonArray::MAX_CELLS));
    m_pFrame = pFrame;
    m_pButtons = pButtons;
    m_pNotify = pNotify;
    // Both fonts must exist before the window does, since OnCreate hands m_fontLabel to the
    // strips. They are deleted in Destroy only after the strips are gone.
    m_fontTitle.CreateFont(m_skin.nTitleHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                           m_skin.szTitleFace);
    m_fontLabel.CreateFont(m_skin.nButtonFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                           m_skin.szButtonFace);
    const auto& f = m_skin.aFrame;
    int widest = 0;
    for (int i = 0; i < m_nRows; ++i)
        widest = std::max(widest, int(m_skin.anCells[i]));
    // The window is as wide as its longest row needs. Cell and button widths are taken from row 0
    // for the whole window, so the skin should use the same widths in the other rows.
    const int width = widest * m_skin.aCell[0].nWidth + f[tagISCONTROLSKIN::RIGHT].nWidth +
                      f[tagISCONTROLSKIN::TOP_LEFT].nWidth + m_skin.aClear[0].nWidth +
                      m_skin.aSelectAll[0].nWidth + m_skin.nStripX + 3;
    // Sized as if all rows were shown: 3 rows of 20, a top and a bottom edge of 10 and nRowsTop 15
    // give 95. Layout lowers this when rows are hidden.
    const int height = m_nRows * m_skin.nRowHeight + f[tagISCONTROLSKIN::BOTTOM].nHeight +
                       f[tagISCONTROLSKIN::TOP].nHeight + m_skin.nRowsTop;
    CRect anchor(0, 0, width, height);
    if (pAnchor && pAnchor->m_hWnd)
        pAnchor->GetWindowRect(&anchor);
    // Lines up the right edges of window and anchor, but does not start left of 0. A width of 300
    // at an anchor ending at 800 starts at 500; at an anchor ending at 200 it starts at 0 and
    // sticks out to the right. The bottom edge sits on the top of the anchor.
    const int left = std::max(int(anchor.right) - width, 0);
    RECT rc{left, anchor.top - height, left + width, anchor.top};
    return CGenericWnd::Create("ISCONTROL", "ISControl", WS_POPUP | WS_CLIPSIBLINGS, 0,
                               ::GetSysColor(COLOR_ACTIVEBORDER), &rc, pNotify);
}

int ISControl::OnCreate(LPCREATESTRUCT cs)
{
    if (Default() == -1)
        return -1;
    // The buttons take a font description instead of a font object, so the label font is described
    // a second time here from the same skin fields.
    tagFONTSTRUCT font{};
    win::SetTextField(font.szFaceName, sizeof font.szFaceName, m_skin.szButtonFace);
    font.nHeight = m_skin.nButtonFontHeight;
    const auto& f = m_skin.aFrame;
    for (int i = 0; i < m_nRows; ++i)
    {
        const int y = f[tagISCONTROLSKIN::TOP].nHeight + m_skin.nRowsTop + i * m_skin.nRowHeight;
        const tagBTNSKININFO& cell = m_skin.aCell[i];
        m_aStrip[i].Create(this, f[tagISCONTROLSKIN::LEFT].nWidth + m_skin.nStripX, y, cell.nWidth,
                           cell.nHeight, cell.nX, cell.nY, m_skin.anCells[i], m_skin.aclrRow[i],
                           m_skin.aclrSelected[i], &m_fontLabel, m_pButtons);
        m_aSelectAll[i].CreateImageButton(WS_VISIBLE, 0x211, m_pButtons, &m_skin.aSelectAll[i],
                                          m_skin.szSelectAll, &font, m_skin.aclrRow[i],
                                          m_skin.aclrSelected[i], nullptr, this, this);
        m_aSelectAll[i].Resize();
        m_aClear[i].CreateImageButton(WS_VISIBLE, 0x211, m_pButtons, &m_skin.aClear[i],
                                      m_skin.szClear, &font, m_skin.aclrRow[i],
                                      m_skin.aclrSelected[i], nullptr, this, this);
        m_aClear[i].Resize();
        // Must be set before the Layout call below, which skips rows that are not marked as shown.
        m_anMark[i] = ROW_SHOWN;
    }
    m_further.CreateImageButton(WS_VISIBLE, 1, m_pButtons, &m_skin.further, "", nullptr, 0, 0,
                                nullptr, this, this);
    m_further.Resize();
    Layout();
    return 0;
}

// Packs the shown rows from the top without gaps and fits the window to them. With rows of 20 and
// the middle one of three hidden, the third moves up to the place of the second, and the window
// becomes 20 lower in height. Sizes are read back from the child windows, so only positions
// change.
void ISControl::Layout()
{
    if (!m_hWnd)
        return;
    const auto& f = m_skin.aFrame;
    CRect window;
    GetWindowRect(&window);
    const int width = window.Width();
    int y = f[tagISCONTROLSKIN::TOP].nHeight + m_skin.nRowsTop;
    for (int i = 0; i < m_nRows; ++i)
    {
        if (m_anMark[i] != ROW_SHOWN)
            continue;
        CRect strip, all, clear;
        m_aStrip[i].GetWindowRect(&strip);
        m_aSelectAll[i].GetWindowRect(&all);
        m_aClear[i].GetWindowRect(&clear);
        const int right = f[tagISCONTROLSKIN::RIGHT].nWidth;
        m_aStrip[i].MoveWindow(f[tagISCONTROLSKIN::LEFT].nWidth + m_skin.nStripX, y, strip.Width(),
                               strip.Height());
        m_aSelectAll[i].MoveWindow(width - all.Width() - clear.Width() - right, y, all.Width(),
                                   all.Height());
        m_aClear[i].MoveWindow(width - clear.Width() - right, y, clear.Width(), clear.Height());
        y += m_skin.nRowHeight;
    }
    // Hidden rows shrink the pop-up upwards: its bottom edge stays.
    const int height = y + f[tagISCONTROLSKIN::BOTTOM].nHeight;
    POINT topLeft{window.left, window.bottom - height};
    // GetWindowRect gives screen coordinates, which MoveWindow expects for a pop-up, while a child
    // is placed in its parent's client area. The style has to be tested because GetParent also
    // returns the owner of a pop-up.
    if (CWnd* pParent = GetParent(); pParent && (GetStyle() & WS_CHILD))
        pParent->ScreenToClient(&topLeft);
    MoveWindow(topLeft.x, topLeft.y, width, height);
    Invalidate(FALSE);
}

void ISControl::ApplyRowVisibility()
{
    for (int i = 0; i < m_nRows; ++i)
    {
        const int show = m_anMark[i] == ROW_SHOWN ? SW_SHOW : SW_HIDE;
        for (CWnd* w : {static_cast<CWnd*>(&m_aStrip[i]), static_cast<CWnd*>(&m_aSelectAll[i]),
                        static_cast<CWnd*>(&m_aClear[i])})
            if (w->m_hWnd)
                w->ShowWindow(show);
    }
}

// WM_SHOWWINDOW comes before the window appears, so the rows already have the right visibility
// when it does.
void ISControl::OnShowWindow(BOOL bShow, UINT nStatus)
{
    Default();
    if (bShow)
        ApplyRowVisibility();
}

int ISControl::SetRowMask(int nRow, DWORD dwMask)
{
    if (!m_hWnd || !ValidRow(nRow))
        return 0;
    return m_aStrip[nRow].SetMask(dwMask);
}

// An invalid row or a missing window also gives 0, the same value as a row with nothing selected.
DWORD ISControl::GetRowMask(int nRow) const
{
    if (!m_hWnd || !ValidRow(nRow))
        return 0;
    return m_aStrip[nRow].GetMask();
}

int ISControl::EnableRow(int nRow, BOOL bEnable)
{
    if (!ValidRow(nRow))
        return 0;
    for (CWnd* w : {static_cast<CWnd*>(&m_aStrip[nRow]), static_cast<CWnd*>(&m_aSelectAll[nRow]),
                    static_cast<CWnd*>(&m_aClear[nRow])})
        if (w->m_hWnd)
            w->EnableWindow(bEnable);
    return 1;
}

int ISControl::LimitRow(int nRow, DWORD dwAvailable)
{
    if (!ValidRow(nRow))
        return 1;
    for (int c = 0; c < ISCButtonArray::MAX_CELLS; ++c)
        m_aStrip[nRow].EnableCell(c, !(dwAvailable & (1u << c)));
    return 1;
}

// Sets the mark and moves the remaining rows; the windows of this row are shown or hidden by
// ApplyRowVisibility at the next WM_SHOWWINDOW.
int ISControl::ShowRow(int nRow, BOOL bShow)
{
    if (!ValidRow(nRow))
        return 0;
    m_anMark[nRow] = bShow ? ROW_SHOWN : ROW_HIDDEN;
    Layout();
    return 1;
}

// SendMessage returns only after the receiver has finished, so the receiver can call GetRowMask
// for this row from inside its handler.
void ISControl::Notify(int nRow)
{
    if (m_pNotify && m_pNotify->m_hWnd)
        m_pNotify->SendMessage(WM_CTRL_ISCONTROL, 1, LPARAM(nRow));
}

LRESULT ISControl::OnStripMsg(WPARAM wParam, LPARAM lParam)
{
    for (int i = 0; i < m_nRows; ++i)
        if (m_aStrip[i].m_hWnd == reinterpret_cast<HWND>(lParam))
        {
            Notify(i);
            break;
        }
    return 0;
}

// Finds the row by comparing window handles. The mask is set before Notify, so that the receiver
// reads the new state and not the old one.
LRESULT ISControl::OnEBTMsg(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1)
        return 0;
    const HWND button = reinterpret_cast<HWND>(lParam);
    for (int i = 0; i < m_nRows; ++i)
    {
        if (m_aSelectAll[i].m_hWnd == button)
        {
            SetRowMask(i, 0xFFFFFFFF);
            Notify(i);
            break;
        }
        if (m_aClear[i].m_hWnd == button)
        {
            SetRowMask(i, 0);
            Notify(i);
            break;
        }
    }
    return 0;
}

void ISControl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    const auto& f = m_skin.aFrame;
    using S = tagISCONTROLSKIN;
    auto piece = [&](int k, int x, int y)
    {
        if (m_pFrame)
            m_pFrame->Draw(x, y, f[k].nX, f[k].nY, f[k].nWidth, f[k].nHeight, &dc);
    };
    // A piece without size would never advance: such tiles are left out.
    auto tileX = [&](int k, int from, int to, int y)
    {
        for (int x = from; f[k].nWidth > 0 && x < to; x += f[k].nWidth)
            piece(k, x, y);
    };
    auto tileY = [&](int k, int from, int to, int x)
    {
        for (int y = from; f[k].nHeight > 0 && y < to; y += f[k].nHeight)
            piece(k, x, y);
    };
    // The order of the pieces matters, because a row of tiles may run past its end and the next
    // piece covers the excess. With a width of 200, corners of 10 and top tiles of 50, the tiles
    // start at 10, 60, 110 and 160 and reach 210; the top right corner is then painted over them
    // from 190. The fill is covered by the right and bottom edges in the same way, and the bottom
    // right corner comes last.
    piece(S::TOP_LEFT, 0, 0);
    tileX(S::TOP, f[S::TOP_LEFT].nWidth, W - f[S::TOP_RIGHT].nWidth, 0);
    piece(S::TOP_RIGHT, W - f[S::TOP_RIGHT].nWidth, 0);
    tileY(S::LEFT, f[S::TOP_LEFT].nHeight, H - f[S::BOTTOM_LEFT].nHeight, 0);
    piece(S::BOTTOM_LEFT, 0, H - f[S::BOTTOM_LEFT].nHeight);
    for (int y = f[S::TOP].nHeight; f[S::FILL].nHeight > 0 && y < H - f[S::BOTTOM].nHeight;
         y += f[S::FILL].nHeight)
        tileX(S::FILL, f[S::LEFT].nWidth, W - f[S::RIGHT].nWidth, y);
    tileY(S::RIGHT, f[S::TOP_RIGHT].nHeight, H - f[S::BOTTOM_RIGHT].nHeight,
          W - f[S::RIGHT].nWidth);
    tileX(S::BOTTOM, f[S::BOTTOM_LEFT].nWidth, W - f[S::BOTTOM_RIGHT].nWidth,
          H - f[S::BOTTOM].nHeight);
    piece(S::BOTTOM_RIGHT, W - f[S::BOTTOM_RIGHT].nWidth, H - f[S::BOTTOM_RIGHT].nHeight);

    dc.SetBkMode(TRANSPARENT);
    CFont* pOld = dc.SelectObject(&m_fontTitle);
    dc.SetTextColor(m_skin.clrTitle);
    // The title stands in the space of nRowsTop between the top edge and the first row.
    dc.TextOut(f[S::TOP_LEFT].nWidth, f[S::TOP].nHeight, m_skin.szTitle);
    dc.SelectObject(&m_fontLabel);
    // Counts visible rows only, as Layout does, so a label stays beside its strip when rows above
    // it are hidden. Text and colour still go by the row number i.
    int n = 0;
    for (int i = 0; i < m_nRows; ++i)
    {
        if (!m_aStrip[i].m_hWnd || !m_aStrip[i].IsWindowVisible())
            continue;
        const CSize size = dc.GetTextExtent(m_skin.aszLabel[i]);
        dc.SetTextColor(m_skin.aclrRow[i]);
        dc.TextOut(f[S::LEFT].nWidth,
                   f[S::TOP].nHeight + m_skin.nRowsTop + n * m_skin.nRowHeight +
                       (m_skin.nRowHeight - size.cy) / 2,
                   m_skin.aszLabel[i]);
        ++n;
    }
    dc.SelectObject(pOld);
}
