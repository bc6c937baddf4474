// The tab control, drawn here (owner-draw tabs go to the parent as WM_DRAWITEM), and the report
// list over a Qt tree view of rows and columns; progress bar, trackbar, scroll bar, spin control,
// date-time picker and month calendar over Qt's widgets.
#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"

#include "afx/AfxQt.h"
#include "WindowInternal.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace afxwin;

namespace
{

// ---- tab control ----

struct TabItem
{
    std::string text;
    // -1 means no image. TabImageSize also treats an index past the end of the list as none.
    int image = -1;
    LPARAM param = 0;
    // Reached only through a state mask in TCM_SETITEM and TCM_GETITEM. The selected tab is told
    // by TabState::cur, not by a bit in here.
    DWORD state = 0;
};

struct TabState
{
    std::vector<TabItem> items;
    // Index of the selected tab. It is -1 only while there are no tabs: the first insert selects
    // its tab, and deleting the last one brings it back to -1.
    int cur = -1;
    HIMAGELIST images = nullptr; // the caller's
};

constexpr int kTabImageGap = 3; // between a tab's image and its text

// The size of a tab's image, none when it has no image or the list none of that index.
SIZE TabImageSize(const TabState& st, const TabItem& it)
{
    // A cx of 0 is what TabRect and PaintTabs test for "no image", so every failing path has to
    // end in a zero size.
    int cx = 0, cy = 0;
    if (it.image < 0 || it.image >= ImageList_GetImageCount(st.images) ||
        !ImageList_GetIconSize(st.images, &cx, &cy))
        return SIZE{0, 0};
    return SIZE{cx, cy};
}

// One TabState per tab window, made by the first message that looks it up and erased at
// WM_NCDESTROY. The map is on the heap and is not freed, so windows that go away during program
// exit still find it alive.
std::map<HWND, TabState>& TabStates()
{
    static auto* map = new std::map<HWND, TabState>;
    return *map;
}

// Height of the row of tabs. TabRect, the body frame in PaintTabs and TCM_ADJUSTRECT all build on
// it, so tabs, frame and page area move together when it changes.
constexpr int kTabHeight = 20;

// Sends a plain WM_NOTIFY to the parent and hands back its answer, which TabProc needs for
// TCN_SELCHANGING, where nonzero refuses the change. Without a parent the answer is 0, so the
// change goes ahead. The header is on the stack and ends with the call.
LRESULT Notify(HWND hwnd, UINT code)
{
    NMHDR hdr{hwnd, UINT_PTR(::GetDlgCtrlID(hwnd)), code};
    HWND parent = ::GetParent(hwnd);
    return parent ? ::SendMessage(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr))
                  : 0;
}

// Finds tab i by laying out all tabs from the left up to and including i, since each width depends
// on its text and image. With fixed widths tab 0 spans x 2 to 82 and tab 1 spans 82 to 162, both
// from y 2 to 22. An index past the end gives the last tab's rectangle, so callers check the range
// first.
RECT TabRect(HWND hwnd, const TabState& st, int i)
{
    HDC dc = ::GetDC(hwnd);
    int x = 2;
    RECT r{};
    // TCS_FIXEDWIDTH gives each tab 80 pixels whatever it holds. Otherwise the text is measured,
    // which is why a device context is needed here.
    const bool fixed = ::GetWindowLong(hwnd, GWL_STYLE) & TCS_FIXEDWIDTH;
    for (int k = 0; k <= i && k < int(st.items.size()); ++k)
    {
        SIZE s{};
        const std::string& t = st.items[size_t(k)].text;
        ::GetTextExtentPoint32A(dc, t.c_str(), int(t.size()), &s);
        const SIZE image = TabImageSize(st, st.items[size_t(k)]);
        const int extra = image.cx ? image.cx + kTabImageGap : 0;
        // 12 pixels of padding and a floor of 40: a 50-pixel text with a 16-pixel image takes 50 +
        // 19 + 12 = 81, while a 10-pixel text alone would take 22 and is raised to 40.
        const int w = fixed ? 80 : std::max(int(s.cx) + extra + 12, 40);
        r = {x, 2, x + w, 2 + kTabHeight};
        x += w;
    }
    ::ReleaseDC(hwnd, dc);
    // The selected tab grows by 2 pixels on each side and stands out over its neighbours. Its
    // bottom goes from 22 to 24 and back to 23, one pixel over the body frame, which starts at 22,
    // so the tab looks joined to the page.
    if (i == st.cur)
        InflateRect(&r, 2, 2), r.bottom -= 1;
    return r;
}

// Tests tabs from left to right with the same rectangles the painting uses. Where the enlarged
// selected tab overlaps its left neighbour, the neighbour wins: with fixed widths and tab 1
// selected, x 81 lies in both and gives tab 0. Returns -1 when no tab is hit.
int TabHit(HWND hwnd, const TabState& st, POINT p)
{
    for (int i = 0; i < int(st.items.size()); ++i)
    {
        RECT r = TabRect(hwnd, st, i);
        if (PtInRect(&r, p))
            return i;
    }
    return -1;
}

// Draws background, body frame and tabs in that order; the tabs come last because the selected one
// has to cover part of the frame's top edge. The whole client area is filled here, which is why
// TabProc answers WM_ERASEBKGND with 1.
void PaintTabs(HWND hwnd, TabState& st)
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
    // The frame starts right below the row of tabs: 2 pixels of top margin plus kTabHeight.
    RECT body{rc.left, rc.top + kTabHeight + 2, rc.right, rc.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
    const bool owner = ::GetWindowLong(hwnd, GWL_STYLE) & TCS_OWNERDRAWFIXED;
    ::SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < int(st.items.size()); ++i)
    {
        RECT r = TabRect(hwnd, st, i);
        const TabItem& it = st.items[size_t(i)];
        // No bottom edge, so a tab opens onto the body frame beneath it.
        DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        // The label area leaves out the 2-pixel edge just drawn. Owner-draw parents get this same
        // inner rectangle.
        RECT inner = r;
        InflateRect(&inner, -2, -2);
        if (owner)
        {
            // The parent draws into this paint's own device context, so it must be done when
            // SendMessage returns. The item's param goes along as itemData, and the selected tab
            // is marked with ODS_SELECTED.
            DRAWITEMSTRUCT ds{ODT_TAB,
                              UINT(::GetDlgCtrlID(hwnd)),
                              UINT(i),
                              ODA_DRAWENTIRE,
                              UINT(i == st.cur ? ODS_SELECTED : 0),
                              hwnd,
                              dc,
                              inner,
                              ULONG_PTR(it.param)};
            ::SendMessage(::GetParent(hwnd), WM_DRAWITEM, ds.CtlID, reinterpret_cast<LPARAM>(&ds));
        }
        else
        {
            // The image leads the text; the two are centred together.
            const SIZE image = TabImageSize(st, it);
            SIZE text{};
            ::GetTextExtentPoint32A(dc, it.text.c_str(), int(it.text.size()), &text);
            // Image, gap and text count as one block. In a fixed tab the inner width is 76: a
            // 16-pixel image and a 40-pixel text make 59, so the block starts (76 - 59) / 2 = 8
            // pixels in and the text 19 pixels after that.
            const int width = text.cx + (image.cx ? image.cx + kTabImageGap : 0);
            RECT rest = inner;
            // A block wider than the tab would get a negative offset; the max pins it to the left
            // edge, so the start of the label stays visible.
            rest.left = std::max(inner.left, inner.left + (inner.right - inner.left - width) / 2);
            if (image.cx)
            {
                ImageList_Draw(st.images, it.image, dc, rest.left,
                               inner.top + (inner.bottom - inner.top - image.cy) / 2, ILD_NORMAL);
                rest.left += image.cx + kTabImageGap;
            }
            ::DrawTextA(dc, it.text.c_str(), -1, &rest, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
    }
    ::EndPaint(hwnd, &ps);
}

// Window procedure of the tab control. It keeps everything in the window's TabState and repaints
// through InvalidateRect after each change. Changes made by message are not told to the parent;
// only a mouse press sends the selection notices.
LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    // Creates the state on a window's first message. References into a std::map survive inserts of
    // other windows, so this one holds during nested messages until WM_NCDESTROY erases the entry.
    TabState& st = TabStates()[hwnd];
    switch (msg)
    {
        case WM_CREATE:
            if (AfxWidget* wd = WidgetOf(hwnd))
                wd->m_font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
            return 0;
        case WM_NCDESTROY:
            // The reference st is dead after this line, so only the handle and the message go on
            // to BaseProc.
            TabStates().erase(hwnd);
            return BaseProc(hwnd, msg, w, l);
        case TCM_GETITEMCOUNT:
            return LRESULT(st.items.size());
        case TCM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(st.images);
        // The old list goes back to the caller, who owns both; neither is destroyed here.
        case TCM_SETIMAGELIST:
        {
            HIMAGELIST old = st.images;
            st.images = reinterpret_cast<HIMAGELIST>(l);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case TCM_INSERTITEM:
        {
            const auto* in = reinterpret_cast<const TCITEM*>(l);
            // A null item is answered with -1, the same value a caller gets for any failed insert.
            if (!in)
                return -1;
            TabItem it;
            if ((in->mask & TCIF_TEXT) && in->pszText)
                it.text = in->pszText;
            if (in->mask & TCIF_IMAGE)
                it.image = in->iImage;
            if (in->mask & TCIF_PARAM)
                it.param = in->lParam;
            // A negative index inserts at the front and one past the end appends. With 3 tabs, an
            // index of 10 becomes 3.
            const size_t at = std::min(size_t(std::max(int(w), 0)), st.items.size());
            st.items.insert(st.items.begin() + long(at), it);
            // The first tab becomes the current one without a notice. Later inserts at or before
            // the current tab push it right, so the same tab stays selected: with cur 2, an insert
            // at 1 makes it 3.
            if (st.cur < 0)
                st.cur = 0;
            else if (int(at) <= st.cur)
                ++st.cur;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return LRESULT(at);
        }
        case TCM_DELETEITEM:
            if (int(w) < 0 || size_t(w) >= st.items.size())
                return FALSE;
            st.items.erase(st.items.begin() + long(w));
            // Run after the erase, so size() is the new count. Deleting a tab left of the current
            // one shifts the index to follow it. Deleting the current tab selects the one that
            // moves into its place, or the new last tab if it was last; with the only tab gone,
            // cur becomes -1.
            if (st.cur >= int(st.items.size()) || int(w) < st.cur)
                --st.cur;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TCM_DELETEALLITEMS:
            st.items.clear();
            st.cur = -1;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TCM_GETITEM:
        case TCM_SETITEM:
        {
            auto* io = reinterpret_cast<TCITEM*>(l);
            // The index check guards both reading and writing, so everything after it may use the
            // item directly.
            if (!io || int(w) < 0 || size_t(w) >= st.items.size())
                return FALSE;
            TabItem& it = st.items[size_t(w)];
            if (msg == TCM_SETITEM)
            {
                if ((io->mask & TCIF_TEXT) && io->pszText)
                    it.text = io->pszText;
                if (io->mask & TCIF_IMAGE)
                    it.image = io->iImage;
                if (io->mask & TCIF_PARAM)
                    it.param = io->lParam;
                // Only the bits named in dwStateMask change. State 0x5 with mask 0x3 and new value
                // 0x2 becomes 0x4 | 0x2 = 0x6.
                if (io->mask & TCIF_STATE)
                    it.state = (it.state & ~io->dwStateMask) | (io->dwState & io->dwStateMask);
                ::InvalidateRect(hwnd, nullptr, TRUE);
                return TRUE;
            }
            // A buffer of zero length is left alone, because the subtraction below would otherwise
            // wrap around.
            if ((io->mask & TCIF_TEXT) && io->pszText && io->cchTextMax > 0)
            {
                // One byte is kept for the terminator: with cchTextMax 8 at most 7 bytes are
                // copied.
                size_t n = std::min(it.text.size(), size_t(io->cchTextMax) - 1);
                std::memcpy(io->pszText, it.text.data(), n);
                io->pszText[n] = 0;
            }
            if (io->mask & TCIF_IMAGE)
                io->iImage = it.image;
            if (io->mask & TCIF_PARAM)
                io->lParam = it.param;
            if (io->mask & TCIF_STATE)
                io->dwState = it.state & io->dwStateMask;
            return TRUE;
        }
        case TCM_GETITEMRECT:
            if (int(w) < 0 || size_t(w) >= st.items.size() || !l)
                return FALSE;
            *reinterpret_cast<LPRECT>(l) = TabRect(hwnd, st, int(w));
            return TRUE;
        case TCM_GETCURSEL:
            return st.cur;
        case TCM_SETCURSEL:
        {
            // A bad index leaves the selection as it is. -1 is also the answer when no tab was
            // selected before.
            if (int(w) < 0 || size_t(w) >= st.items.size())
                return -1;
            const int old = st.cur;
            st.cur = int(w);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case TCM_HITTEST:
        {
            // The result is given twice: the index as the return value, and whether a tab was hit
            // in flags.
            auto* info = reinterpret_cast<LPTCHITTESTINFO>(l);
            if (!info)
                return -1;
            const int i = TabHit(hwnd, st, info->pt);
            info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
            return i;
        }
        case TCM_ADJUSTRECT:
        {
            auto* r = reinterpret_cast<LPRECT>(l);
            if (!r)
                return 0;
            // Converts between the whole control and its page area. With w zero the rectangle
            // shrinks to the page: 0,0,200,100 becomes 2,24,198,98. With w nonzero the signs flip
            // and the same steps lead back from page to control.
            const int d = w ? -1 : 1;
            r->left += 2 * d;
            r->right -= 2 * d;
            r->top += (kTabHeight + 4) * d;
            r->bottom -= 2 * d;
            return 0;
        }
        case WM_LBUTTONDOWN:
        {
            // The words are taken as signed, so a point left of or above the window stays negative
            // instead of turning into a large coordinate.
            const int i = TabHit(hwnd, st, POINT{SHORT(LOWORD(l)), SHORT(HIWORD(l))});
            // TCN_SELCHANGING goes out while the old tab is still current, TCN_SELCHANGE once the
            // new one is, so a handler that asks for the selection gets the page it should hide
            // and then the page it should show. Pressing the current tab sends NM_CLICK alone.
            if (i >= 0 && i != st.cur)
            {
                // The parent may refuse the change.
                if (Notify(hwnd, TCN_SELCHANGING))
                    return 0;
                st.cur = i;
                ::InvalidateRect(hwnd, nullptr, TRUE);
                Notify(hwnd, TCN_SELCHANGE);
            }
            Notify(hwnd, NM_CLICK);
            return 0;
        }
        case WM_NOTIFY:
        {
            // Notices sent to the tab control go on to its parent.
            HWND parent = ::GetParent(hwnd);
            return parent ? ::SendMessage(parent, WM_NOTIFY, w, l) : 0;
        }
        case WM_ERASEBKGND:
            // PaintTabs fills the whole client area, so erasing first would only add flicker.
            return 1;
        case WM_PAINT:
            PaintTabs(hwnd, st);
            return 0;
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

// ---- report list ----

void SendListNotify(HWND hwnd, UINT code, int item);

// The Qt view behind a report list. Rows are top-level items, sub-items are their columns, and an
// item's data is kept under Qt::UserRole of column 0. It holds the list state that Qt has no place
// for and reports clicks on empty space; ListViewProc drives it and connects its other signals.
class ReportView : public QTreeWidget
{
public:
    // The list window that notices are sent for. Until it is set, the mouse handlers below stay
    // silent.
    HWND m_hwnd = nullptr;
    DWORD m_exStyle = 0;
    // The selection mark: the row last selected, or -1 for none.
    int m_mark = -1;
    // The LVCFMT value of each column, index for index with the view's columns. New rows read
    // their cell alignment from here, so it must grow whenever the column count does.
    std::vector<int> m_formats;
    // CLR_NONE in the two background colours means "not painted": here it makes the view
    // see-through, in m_clrTextBk it skips the fill in drawRow.
    COLORREF m_clrBk = ::GetSysColor(COLOR_WINDOW);
    COLORREF m_clrText = ::GetSysColor(COLOR_WINDOWTEXT);
    COLORREF m_clrTextBk = ::GetSysColor(COLOR_WINDOW);

    // Scroll ranges follow the columns at once, not at the next layout pass.
    void syncGeometry() { updateGeometries(); }
    // The width the column's widest cell needs, every row counted (shown or not).
    int cellsWidth(int column) const
    {
        // The cell's margins on both sides, as the item view draws them, and the grid line.
        const int margins =
            2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
        // The heading is left out on purpose: this serves LVSCW_AUTOSIZE, while
        // LVSCW_AUTOSIZE_USEHEADER goes through Qt. A list with no rows gives just the margins. If
        // the style's focus margin is 2, the margins are 2 * 3 + 2 = 8, and a widest text of 50
        // pixels needs 58.
        int widest = 0;
        for (int row = 0; row < topLevelItemCount(); ++row)
        {
            const QTreeWidgetItem* item = topLevelItem(row);
            // Metrics are made per cell, because an item may carry a font of its own.
            const QFontMetrics metrics(item->font(column));
            widest = std::max(widest, metrics.horizontalAdvance(item->text(column)));
        }
        return widest + margins;
    }

    // The list's background fills the view; the text colour paints every cell's text.
    void applyColours()
    {
        QPalette p = palette();
        const QColor bk = m_clrBk == CLR_NONE ? QColor(Qt::transparent) : AfxQColor(m_clrBk);
        // All three groups are set, or the colours would change when the window loses the focus or
        // is disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        {
            p.setColor(group, QPalette::Base, bk);
            p.setColor(group, QPalette::Window, bk);
            p.setColor(group, QPalette::Text, AfxQColor(m_clrText));
        }
        setPalette(p);
        // m_clrTextBk is not part of the palette; drawRow reads it. The explicit update makes a
        // change of that colour alone show up as well.
        viewport()->update();
    }

protected:
    // A click or double click below the rows is told with no row (-1), as the system's list
    // does; the view itself tells only clicks on rows.
    // The release that ends a double click is no click of its own.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Looked up before the base class runs, because its signals reach the parent, which may
        // add or remove rows under the pointer.
        const bool empty = !itemAt(e->position().toPoint());
        // A double click arrives as press, release, double click, release. The first release sends
        // NM_CLICK, the double click NM_DBLCLK, and the flag keeps the last release quiet. It is
        // read and cleared before the base call, so nested events start afresh.
        const bool endsDouble = m_bDoubleClick;
        m_bDoubleClick = false;
        QTreeWidget::mouseReleaseEvent(e);
        if (empty && !endsDouble && e->button() == Qt::LeftButton && m_hwnd)
            SendListNotify(m_hwnd, NM_CLICK, -1);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const bool empty = !itemAt(e->position().toPoint());
        m_bDoubleClick = true;
        QTreeWidget::mouseDoubleClickEvent(e);
        if (empty && e->button() == Qt::LeftButton && m_hwnd)
            SendListNotify(m_hwnd, NM_DBLCLK, -1);
    }

private:
    // Set by a double click anywhere in the view and cleared by the next release.
    bool m_bDoubleClick = false;

protected:
    // Rows are laid on the text background before their cells are drawn.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override
    {
        if (m_clrTextBk != CLR_NONE)
        {
            QRect row = option.rect;
            // The fill stops at the last column instead of running to the view's edge. With
            // columns 300 pixels wide in all and scrolled by 50, the last filled x is 249.
            row.setRight(std::min(row.right(), header()->length() - header()->offset() - 1));
            painter->fillRect(row, AfxQColor(m_clrTextBk));
        }
        QTreeWidget::drawRow(painter, option, index);
    }
};

ReportView* ReportOf(HWND hwnd)
{
    return ContentOf<ReportView>(hwnd);
}

// Sends an LVN_ or NM_ notice about one row, or about no row with item -1. The selected bit is
// asked from the window when the notice is sent, so the parent sees the state after the change.
// Fields not set here stay zero.
void SendListNotify(HWND hwnd, UINT code, int item)
{
    NMLISTVIEW nm{};
    nm.hdr = {hwnd, UINT_PTR(::GetDlgCtrlID(hwnd)), code};
    nm.iItem = item;
    nm.uChanged = LVIF_STATE;
    nm.uNewState = item >= 0 && ::SendMessage(hwnd, LVM_GETITEMSTATE, WPARAM(item), LVIS_SELECTED)
                       ? LVIS_SELECTED
                       : 0;
    if (HWND parent = ::GetParent(hwnd))
        ::SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Tells the parent which heading was clicked. iItem is -1 because a heading belongs to no row; the
// column goes into iSubItem.
void SendColumnClick(HWND hwnd, int column)
{
    NMLISTVIEW nm{};
    nm.hdr = {hwnd, UINT_PTR(::GetDlgCtrlID(hwnd)), LVN_COLUMNCLICK};
    nm.iItem = -1;
    nm.iSubItem = column;
    if (HWND parent = ::GetParent(hwnd))
        ::SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// A row that was never given data holds an empty variant, which converts to 0.
LPARAM ItemDataOf(const QTreeWidgetItem* it)
{
    return LPARAM(it->data(0, Qt::UserRole).toLongLong());
}

// Takes every row out, orders them by the caller's comparison of their item data and puts them
// back; selection and current row travel with their rows. The data is read once per row, not
// per comparison.
BOOL SortRows(QTreeWidget* v, PFNLVCOMPARE compare, LPARAM data)
{
    struct Row
    {
        QTreeWidgetItem* item;
        LPARAM data;
        bool selected;
    };
    // Taking rows out and putting them back would otherwise raise selection signals, and the
    // parent would get LVN_ITEMCHANGED for a selection that ends up unchanged. The view still
    // follows its model, since only the view's own signals are blocked.
    QSignalBlocker block(v);
    // The item pointer is remembered, not the row number, because the number changes with the
    // sort.
    QTreeWidgetItem* current = v->currentItem();
    std::vector<Row> rows;
    rows.reserve(size_t(v->topLevelItemCount()));
    for (int i = 0; i < v->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* it = v->topLevelItem(i);
        rows.push_back({it, ItemDataOf(it), it->isSelected()});
    }
    // A negative result puts a before b. The sort is stable, so rows the caller calls equal keep
    // their present order, and sorting by one column and then another keeps the first order within
    // ties.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Row& a, const Row& b) { return compare(a.data, b.data, data) < 0; });
    // From here until addTopLevelItems no tree owns the items, so an early return in between would
    // leak them and empty the list.
    v->invisibleRootItem()->takeChildren(); // the rows stay ours, in `rows`
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const Row& row : rows)
        items.append(row.item);
    v->addTopLevelItems(items);
    // Selection belongs to the view and is lost when the rows leave it, so it can only be set
    // again once they are back in.
    for (const Row& row : rows)
        if (row.selected)
            row.item->setSelected(true);
    // NoUpdate moves the current row without touching the selection restored just above.
    if (current)
        v->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    return TRUE;
}

// Turns a column format into Qt's alignment. Only the low two bits hold the justification, so
// other format flags are masked off; whatever is neither right nor centre is drawn left.
Qt::Alignment AlignOf(int fmt)
{
    return Qt::AlignVCenter | ((fmt & 3) == LVCFMT_RIGHT    ? Qt::AlignRight
                               : (fmt & 3) == LVCFMT_CENTER ? Qt::AlignHCenter
                                                            : Qt::AlignLeft);
}

// Window procedure of the report list. It turns LVM_ messages into calls on the ReportView, whose
// signals come back as WM_NOTIFY to the parent. Rows and columns are plain indexes. Strings cross
// as UTF-8, read with fromUtf8 and written with CopyText.
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    ReportView* v = ReportOf(hwnd);
    // Gives the row at an index, or null if the index is out of range or there is no view. Cases
    // that go through it and test the result need no check of their own for v.
    auto item = [v](int i) -> QTreeWidgetItem*
    { return v && i >= 0 && i < v->topLevelItemCount() ? v->topLevelItem(i) : nullptr; };
    switch (msg)
    {
        case WM_CREATE:
        {
            const DWORD style = DWORD(::GetWindowLong(hwnd, GWL_STYLE));
            v = new ReportView;
            v->m_hwnd = hwnd;
            v->setRootIsDecorated(false);
            // One height for all rows, so LVM_SCROLL and LVM_GETCOUNTPERPAGE may measure the first
            // row and use it for the rest.
            v->setUniformRowHeights(true);
            v->setColumnCount(0);
            v->setFrameShape(QFrame::NoFrame);
            v->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
            v->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ExtendedSelection);
            // The last column keeps the width the caller gives it instead of filling the view.
            v->header()->setStretchLastSection(false);
            // Pixel steps, because LVM_SCROLL passes its horizontal distance in pixels straight to
            // the scroll bar.
            v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
            // Without this Qt keeps a least width, and a caller could not hide a column by setting
            // its width to 0.
            v->header()->setMinimumSectionSize(0);
            v->applyColours();
            // One notice covers a whole selection change and names the current row, or -1 when
            // there is none; it is not sent per row. The mark follows only if the current row is
            // selected, so deselecting a row leaves the mark where it was.
            QObject::connect(v, &QTreeWidget::itemSelectionChanged,
                             [hwnd, v]
                             {
                                 QTreeWidgetItem* cur = v->currentItem();
                                 const int i = cur ? v->indexOfTopLevelItem(cur) : -1;
                                 if (cur && cur->isSelected())
                                     v->m_mark = i;
                                 SendListNotify(hwnd, LVN_ITEMCHANGED, i);
                             });
            QObject::connect(v, &QTreeWidget::itemClicked,
                             [hwnd, v](QTreeWidgetItem* it, int)
                             { SendListNotify(hwnd, NM_CLICK, v->indexOfTopLevelItem(it)); });
            QObject::connect(v->header(), &QHeaderView::sectionClicked,
                             [hwnd](int column) { SendColumnClick(hwnd, column); });
            // The header raises sectionClicked only while its sections are clickable; without this
            // no LVN_COLUMNCLICK would be sent.
            v->header()->setSectionsClickable(true);
            QObject::connect(v, &QTreeWidget::itemDoubleClicked,
                             [hwnd, v](QTreeWidgetItem* it, int)
                             { SendListNotify(hwnd, NM_DBLCLK, v->indexOfTopLevelItem(it)); });
            HostContent(hwnd, v, true);
            return 0;
        }
        case LVM_INSERTCOLUMN:
        {
            const auto* col = reinterpret_cast<const LVCOLUMN*>(l);
            if (!v || !col)
                return -1;
            const int n = v->columnCount();
            // A position outside the range is moved to the nearest end: with 3 columns, 10 inserts
            // at 3, after the last one.
            const int at = std::clamp(int(w), 0, n);
            // The headings are gathered, the new one is put in its place and all are set again,
            // because setHeaderLabels writes them from column 0 on.
            QStringList heads;
            for (int c = 0; c < n; ++c)
                heads << v->headerItem()->text(c);
            heads.insert(at, (col->mask & LVCF_TEXT) && col->pszText
                                 ? QString::fromUtf8(col->pszText)
                                 : QString());
            // Must come before the alignment loop, which reads one format for each of the n + 1
            // columns.
            v->m_formats.insert(v->m_formats.begin() + at, (col->mask & LVCF_FMT) ? col->fmt : 0);
            v->setColumnCount(n + 1);
            v->setHeaderLabels(heads);
            // Every heading is aligned again, since those right of the new column now sit one
            // place further on.
            for (int c = 0; c <= n; ++c)
                v->headerItem()->setTextAlignment(c, AlignOf(v->m_formats[size_t(c)]));
            if (col->mask & LVCF_WIDTH)
                v->setColumnWidth(at, col->cx);
            return at;
        }
        case LVM_SETCOLUMN:
        {
            // Each part is changed only if its mask bit is set; width, format and text are
            // independent of one another.
            const auto* col = reinterpret_cast<const LVCOLUMN*>(l);
            if (!v || !col || int(w) < 0 || int(w) >= v->columnCount())
                return FALSE;
            if (col->mask & LVCF_FMT)
            {
                v->m_formats[size_t(w)] = col->fmt;
                v->headerItem()->setTextAlignment(int(w), AlignOf(col->fmt));
            }
            if (col->mask & LVCF_WIDTH)
                v->setColumnWidth(int(w), col->cx);
            if ((col->mask & LVCF_TEXT) && col->pszText)
                v->headerItem()->setText(int(w), QString::fromUtf8(col->pszText));
            return TRUE;
        }
        case LVM_SORTITEMS:
            // l carries the comparison function and w the value passed to it as its third
            // argument. Without a function nothing is sorted.
            return v && l ? SortRows(v, reinterpret_cast<PFNLVCOMPARE>(l), LPARAM(w)) : FALSE;
        case LVM_DELETECOLUMN:
            return FALSE; // columns are set up once; nothing in the station removes them
        case LVM_GETCOLUMN:
        {
            auto* col = reinterpret_cast<LVCOLUMN*>(l);
            if (!v || !col || int(w) < 0 || int(w) >= v->columnCount())
                return FALSE;
            if (col->mask & LVCF_FMT)
                col->fmt = v->m_formats[size_t(w)];
            if (col->mask & LVCF_WIDTH)
                col->cx = v->columnWidth(int(w));
            // CopyText deals with a missing or zero-length buffer, so the text bit may be set
            // without one.
            if (col->mask & LVCF_TEXT)
                CopyText(v->headerItem()->text(int(w)), col->pszText, col->cchTextMax);
            return TRUE;
        }
        case LVM_GETCOLUMNWIDTH:
            return v && int(w) >= 0 && int(w) < v->columnCount() ? v->columnWidth(int(w)) : 0;
        case LVM_SETCOLUMNWIDTH:
            if (!v || int(w) < 0 || int(w) >= v->columnCount())
                return FALSE;
            // The two special widths differ in what they measure: the first takes every row's cell
            // text through cellsWidth, the second leaves it to Qt, which counts the heading too.
            // Any other value is a width in pixels.
            if (int(l) == LVSCW_AUTOSIZE)
                v->setColumnWidth(int(w), v->cellsWidth(int(w)));
            else if (int(l) == LVSCW_AUTOSIZE_USEHEADER)
                v->resizeColumnToContents(int(w));
            else
                v->setColumnWidth(int(w), int(l));
            return TRUE;
        case LVM_INSERTITEM:
        {
            const auto* in = reinterpret_cast<const LVITEM*>(l);
            if (!v || !in)
                return -1;
            // An index past the end appends. Callers should keep the returned index, which may
            // differ from the one they asked for.
            const int at = std::clamp(in->iItem, 0, v->topLevelItemCount());
            auto* it = new QTreeWidgetItem;
            if ((in->mask & LVIF_TEXT) && in->pszText)
                it->setText(0, QString::fromUtf8(in->pszText));
            // The data always goes on column 0, where ItemDataOf and LVM_GETITEM look for it.
            // Without this bit it reads as 0.
            if (in->mask & LVIF_PARAM)
                it->setData(0, Qt::UserRole, QVariant::fromValue(qlonglong(in->lParam)));
            // A row takes its alignment from the columns that exist at this moment, so columns are
            // to be set up before rows.
            for (int c = 0; c < v->columnCount(); ++c)
                it->setTextAlignment(c, AlignOf(v->m_formats[size_t(c)]));
            // Filling the list is the program's doing, so the parent is not told of any selection
            // change it causes. From the insert on the tree owns the item.
            QSignalBlocker block(v);
            v->insertTopLevelItem(at, it);
            return at;
        }
        case LVM_DELETEITEM:
        {
            QTreeWidgetItem* it = item(int(w));
            if (!it)
                return FALSE;
            // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is
            // needed.
            delete it;
            return TRUE;
        }
        case LVM_DELETEALLITEMS:
            if (v)
            {
                QSignalBlocker block(v);
                // Removes the rows only; the columns and their headings stay.
                v->clear();
                v->m_mark = -1;
            }
            return TRUE;
        case LVM_GETITEMCOUNT:
            return v ? v->topLevelItemCount() : 0;
        case LVM_SETITEM:
        case LVM_SETITEMTEXT:
        {
            const auto* in = reinterpret_cast<const LVITEM*>(l);
            // The two messages name the row differently: LVM_SETITEMTEXT in w, LVM_SETITEM inside
            // the structure. A null structure gives -1, which finds no row.
            const int row = msg == LVM_SETITEMTEXT ? int(w) : (in ? in->iItem : -1);
            QTreeWidgetItem* it = item(row);
            // The max lets column 0 be written even before any column exists.
            if (!it || !in || in->iSubItem < 0 || in->iSubItem >= std::max(v->columnCount(), 1))
                return FALSE;
            if ((msg == LVM_SETITEMTEXT || (in->mask & LVIF_TEXT)) && in->pszText)
                it->setText(in->iSubItem, QString::fromUtf8(in->pszText));
            if (msg == LVM_SETITEM && (in->mask & LVIF_PARAM))
                it->setData(0, Qt::UserRole, QVariant::fromValue(qlonglong(in->lParam)));
            // The state bits go through LVM_SETITEMSTATE, so selecting by either message follows
            // one path. The row was found above, so it cannot be the -1 that means all rows there.
            if (msg == LVM_SETITEM && (in->mask & LVIF_STATE))
                ::SendMessage(hwnd, LVM_SETITEMSTATE, WPARAM(row), l);
            return TRUE;
        }
        case LVM_GETITEM:
        case LVM_GETITEMTEXT:
        {
            auto* io = reinterpret_cast<LVITEM*>(l);
            const int row = msg == LVM_GETITEMTEXT ? int(w) : (io ? io->iItem : -1);
            QTreeWidgetItem* it = item(row);
            // An unknown row leaves the caller's structure untouched, so a caller who cleared it
            // beforehand reads empty values.
            if (!it || !io)
                return msg == LVM_GETITEMTEXT ? 0 : FALSE;
            LRESULT n = 0;
            // The count CopyText returns becomes the answer of LVM_GETITEMTEXT; LVM_GETITEM
            // answers TRUE instead.
            if (msg == LVM_GETITEMTEXT || (io->mask & LVIF_TEXT))
                n = CopyText(it->text(io->iSubItem), io->pszText, io->cchTextMax);
            if (msg == LVM_GETITEM && (io->mask & LVIF_PARAM))
                io->lParam = LPARAM(it->data(0, Qt::UserRole).toLongLong());
            if (msg == LVM_GETITEM && (io->mask & LVIF_STATE))
                io->state = it->isSelected() ? LVIS_SELECTED : 0;
            return msg == LVM_GETITEMTEXT ? n : TRUE;
        }
        case LVM_SETITEMSTATE:
        {
            const auto* in = reinterpret_cast<const LVITEM*>(l);
            if (!v || !in)
                return FALSE;
            // Changes only what stateMask names. The focus can be given but not taken away: a
            // cleared LVIS_FOCUSED bit does nothing. NoUpdate keeps moving the focus from changing
            // the selection.
            auto apply = [&](QTreeWidgetItem* it)
            {
                if (in->stateMask & LVIS_SELECTED)
                    it->setSelected(in->state & LVIS_SELECTED);
                if ((in->stateMask & LVIS_FOCUSED) && (in->state & LVIS_FOCUSED))
                    v->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
            };
            // Index -1 means every row, as when a caller selects or clears the whole list at once.
            // Signals are not blocked here, so the parent hears of selection changes made this
            // way.
            if (int(w) == -1)
                for (int i = 0; i < v->topLevelItemCount(); ++i)
                    apply(v->topLevelItem(i));
            else if (QTreeWidgetItem* it = item(int(w)))
                apply(it);
            else
                return FALSE;
            // Only selecting one particular row moves the mark; selecting all by -1 or deselecting
            // leaves it.
            if ((in->stateMask & LVIS_SELECTED) && (in->state & LVIS_SELECTED) && int(w) >= 0)
                v->m_mark = int(w);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
        {
            QTreeWidgetItem* it = item(int(w));
            if (!it)
                return 0;
            UINT s = it->isSelected() ? LVIS_SELECTED : 0;
            if (v->currentItem() == it)
                s |= LVIS_FOCUSED;
            // l is the mask of bits the caller asks for. SendListNotify passes LVIS_SELECTED and
            // so does not see the focus bit.
            return s & UINT(l);
        }
        case LVM_GETNEXTITEM:
            if (!v)
                return -1;
            // The search starts after row w, so -1 starts at row 0 and passing the last result
            // back walks through all matches. With several flags a row must meet each one; with
            // none the next row is returned.
            for (int i = int(w) + 1; i < v->topLevelItemCount(); ++i)
            {
                QTreeWidgetItem* it = v->topLevelItem(i);
                if ((l & LVNI_SELECTED) && !it->isSelected())
                    continue;
                if ((l & LVNI_FOCUSED) && v->currentItem() != it)
                    continue;
                return i;
            }
            return -1;
        case LVM_GETSELECTEDCOUNT:
            return v ? v->selectedItems().size() : 0;
        case LVM_GETSELECTIONMARK:
            return v ? v->m_mark : -1;
        case LVM_ENSUREVISIBLE:
            if (QTreeWidgetItem* it = item(int(w)))
                v->scrollToItem(it);
            return TRUE;
        case LVM_GETITEMRECT:
        {
            // Client coordinates: the view fills the client area, rows sit below the header.
            auto* rc = reinterpret_cast<RECT*>(l);
            QTreeWidgetItem* it = item(int(w));
            if (!it || !rc)
                return FALSE;
            // The row's top is measured in the viewport, and mapTo adds the header's height: a top
            // of 18 under a 24-pixel header becomes 42.
            const QRect r = v->visualItemRect(it);
            const QPoint at = v->viewport()->mapTo(v, QPoint(0, r.top()));
            // The rectangle covers all columns, not just the visible part. With columns 300 wide
            // scrolled by 40 it runs from -40 to 260, if the viewport starts at x 0.
            const int left = at.x() - v->header()->offset();
            *rc = RECT{left, at.y(), left + v->header()->length(), at.y() + r.height()};
            return TRUE;
        }
        case LVM_HITTEST:
        {
            auto* hit = reinterpret_cast<LVHITTESTINFO*>(l);
            if (!v || !hit)
                return -1;
            // The point comes in client coordinates, header included, and is moved into the
            // viewport's. A point on the header ends up outside the viewport and so hits no row.
            const QPoint p = v->viewport()->mapFrom(v, QPoint(hit->pt.x, hit->pt.y));
            // Only the height decides the row. Looking it up at x 0 makes a point right of the
            // last column count as well.
            QTreeWidgetItem* it =
                v->viewport()->rect().contains(p) ? v->itemAt(QPoint(0, p.y())) : nullptr;
            hit->iItem = it ? v->indexOfTopLevelItem(it) : -1;
            hit->iSubItem = 0;
            hit->flags = it ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
            return hit->iItem;
        }
        case LVM_SCROLL:
            if (!v)
                return FALSE;
            // Brings the scroll ranges up to date first. Without it, a scroll right after adding
            // columns would be cut off at the old range.
            v->syncGeometry();
            v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->value() + int(w));
            if (l && v->topLevelItemCount() > 0)
            {
                // The vertical distance comes in pixels but the bar is moved by rows. With rows 18
                // pixels high a distance of 40 moves 2 rows, and anything under 18 moves none. The
                // max avoids dividing by zero when the row has no height yet.
                const int rowHeight = std::max(1, v->visualItemRect(v->topLevelItem(0)).height());
                v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() +
                                                 int(l) / rowHeight);
            }
            return TRUE;
        case LVM_GETTOPINDEX:
        {
            // The row at the viewport's top left corner is the first one visible. An empty list
            // answers 0.
            QTreeWidgetItem* it = v ? v->itemAt(QPoint(0, 0)) : nullptr;
            return it ? v->indexOfTopLevelItem(it) : 0;
        }
        case LVM_GETCOUNTPERPAGE:
        {
            if (!v || v->topLevelItemCount() == 0)
                return 0;
            const int rowHeight = std::max(1, v->visualItemRect(v->topLevelItem(0)).height());
            // Counts whole rows only: a viewport of 200 pixels with rows of 18 gives 11.
            return v->viewport()->height() / rowHeight;
        }
        case WM_LBUTTONDOWN:
        {
            // A real press: the view selects the row under it as it does for the mouse.
            if (PassInputToQt(hwnd, msg))
                return 0;
            // A press selects and focuses the row under it (the others lose the selection).
            LVHITTESTINFO hit{};
            // Signed words again, so coordinates outside the window stay negative and hit no row.
            hit.pt = POINT{SHORT(LOWORD(l)), SHORT(HIWORD(l))};
            // Uses the list's own hit test, so a simulated press finds the same row that
            // LVM_HITTEST reports.
            const int row = int(ListViewProc(hwnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
            ::SetFocus(hwnd);
            if (QTreeWidgetItem* it = item(row))
            {
                v->clearSelection();
                v->setCurrentItem(it);
                it->setSelected(true);
                // Sent after the selection has been changed, so a handler that asks for the
                // selected row gets the one just pressed.
                SendListNotify(hwnd, NM_CLICK, row);
            }
            else
            {
                v->clearSelection();
                SendListNotify(hwnd, NM_CLICK, -1);
            }
            return 0;
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE:
        {
            if (!v)
                return 0;
            const DWORD old = v->m_exStyle;
            // A mask of 0 means all bits are replaced. From old style 0x20, value 0x01 gives 0x21
            // with mask 0x01, but 0x01 alone with mask 0.
            const DWORD mask = w ? DWORD(w) : 0xFFFFFFFFu;
            v->m_exStyle = (old & ~mask) | (DWORD(l) & mask);
            v->setAllColumnsShowFocus(v->m_exStyle & LVS_EX_FULLROWSELECT);
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return v ? v->m_exStyle : 0;
        // One path for three colours: the message picks the field, then applyColours puts all of
        // them to use.
        case LVM_SETBKCOLOR:
        case LVM_SETTEXTCOLOR:
        case LVM_SETTEXTBKCOLOR:
            if (!v)
                return FALSE;
            (msg == LVM_SETBKCOLOR     ? v->m_clrBk
             : msg == LVM_SETTEXTCOLOR ? v->m_clrText
                                       : v->m_clrTextBk) = COLORREF(l);
            v->applyColours();
            return TRUE;
        case LVM_GETBKCOLOR:
            return v ? v->m_clrBk : CLR_NONE;
        case LVM_GETTEXTCOLOR:
            return v ? v->m_clrText : CLR_NONE;
        case LVM_GETTEXTBKCOLOR:
            return v ? v->m_clrTextBk : CLR_NONE;
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

// ---- progress bar, trackbar and scroll bar over Qt's ----

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    // Qt's bar has no step of its own, so it is kept here per window: set to 10 at creation,
    // erased with the window.
    static auto* steps = new std::map<HWND, int>; // the step of each bar
    auto* bar = ContentOf<QProgressBar>(hwnd);
    switch (msg)
    {
        case WM_CREATE:
        {
            auto* b = new QProgressBar;
            b->setRange(0, 100);
            b->setValue(0);
            b->setTextVisible(false);
            HostContent(hwnd, b, false);
            (*steps)[hwnd] = 10;
            return 0;
        }
        case WM_NCDESTROY:
            steps->erase(hwnd);
            return BaseProc(hwnd, msg, w, l);
        case PBM_SETRANGE:
        {
            // The old range is read before it is replaced and packed with the minimum in the low
            // word, the maximum in the high one: 0 to 100 gives 0x00640000.
            const LRESULT old =
                LRESULT(WORD(bar->minimum())) | (LRESULT(WORD(bar->maximum())) << 16);
            bar->setRange(SHORT(LOWORD(l)), SHORT(HIWORD(l)));
            return old;
        }
        case PBM_SETRANGE32:
        {
            // The answer has the same 16-bit form as above even though the new range is 32 bits
            // wide, so a large old maximum comes back cut: 70000 reads as 4464.
            const LRESULT old =
                LRESULT(WORD(bar->minimum())) | (LRESULT(WORD(bar->maximum())) << 16);
            bar->setRange(int(w), int(l));
            return old;
        }
        case PBM_GETRANGE:
            // Nonzero w asks for the minimum, zero for the maximum.
            return w ? bar->minimum() : bar->maximum();
        case PBM_SETPOS:
        {
            int old = bar->value();
            // Clamped first because QProgressBar ignores a value outside its range, so a position
            // past the end would leave the bar where it was instead of filling it.
            bar->setValue(std::clamp(int(w), bar->minimum(), bar->maximum()));
            return old;
        }
        case PBM_DELTAPOS:
        {
            int old = bar->value();
            // The distance may be negative; it arrives in w and gets its sign back through the
            // cast to int.
            bar->setValue(std::clamp(old + int(w), bar->minimum(), bar->maximum()));
            return old;
        }
        case PBM_GETPOS:
            return bar->value();
        case PBM_SETSTEP:
            return std::exchange((*steps)[hwnd], int(w));
        case PBM_STEPIT:
        {
            // Stepping past the end wraps to the start, as the system's bar does.
            int old = bar->value();
            // With a range of 0 to 100, position 95 and step 10, the sum 105 passes the end by 5
            // and the bar goes on at 5. The last clamp catches what the wrap cannot, such as a
            // negative step or one larger than the range: 250 from 0 wraps to 150 and is held at
            // 100.
            int next = old + (*steps)[hwnd];
            if (next > bar->maximum())
                next = bar->minimum() + (next - bar->maximum());
            bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
            return old;
        }
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

// Tells the parent of a move as WM_VSCROLL or WM_HSCROLL, with the code in the low word, the
// position in the high word and the control's handle in lParam. Code 5 at position 300 gives
// 0x012C0005. Only 16 bits of the position fit, so for larger ranges the parent must ask the
// control.
void ScrollNotify(HWND hwnd, bool vertical, int code, int pos)
{
    if (HWND parent = ::GetParent(hwnd))
    {
        const WPARAM w = WPARAM(WORD(code)) | (WPARAM(WORD(SHORT(pos))) << 16);
        ::SendMessage(parent, vertical ? WM_VSCROLL : WM_HSCROLL, w,
                      reinterpret_cast<LPARAM>(hwnd));
    }
}

// Turns the actions of a slider or scroll bar into scroll messages. Positions set by setValue
// raise neither of these signals, so the parent hears only of the user's moves.
void ConnectSlider(HWND hwnd, QAbstractSlider* s, bool vertical)
{
    QObject::connect(s, &QAbstractSlider::actionTriggered,
                     [hwnd, s, vertical](int action)
                     {
                         // -1 stands for an action with no code here, such as a jump to either
                         // end; nothing is sent for it.
                         int code = -1;
                         switch (action)
                         {
                             case QAbstractSlider::SliderSingleStepAdd:
                                 code = SB_LINEDOWN;
                                 break;
                             case QAbstractSlider::SliderSingleStepSub:
                                 code = SB_LINEUP;
                                 break;
                             case QAbstractSlider::SliderPageStepAdd:
                                 code = SB_PAGEDOWN;
                                 break;
                             case QAbstractSlider::SliderPageStepSub:
                                 code = SB_PAGEUP;
                                 break;
                             case QAbstractSlider::SliderMove:
                                 code = SB_THUMBTRACK;
                                 break;
                             default:
                                 break;
                         }
                         // Qt raises actionTriggered before value() changes, and sliderPosition()
                         // already holds the new place. Sending value() would report each move one
                         // step late.
                         if (code >= 0)
                             ScrollNotify(hwnd, vertical, code, s->sliderPosition());
                     });
    // Letting go of the thumb gives the final position first and then the end of the scroll, so a
    // parent that waits for SB_ENDSCROLL already knows where it stopped.
    QObject::connect(s, &QAbstractSlider::sliderReleased,
                     [hwnd, s, vertical]
                     {
                         ScrollNotify(hwnd, vertical, SB_THUMBPOSITION, s->value());
                         ScrollNotify(hwnd, vertical, SB_ENDSCROLL, s->value());
                     });
}

// Window procedure of the trackbar: each TBM_ message maps to one call on the hosted QSlider,
// which holds all the state. The user's moves reach the parent through ConnectSlider.
LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    auto* s = ContentOf<QSlider>(hwnd);
    switch (msg)
    {
        case WM_CREATE:
        {
            const bool vertical = ::GetWindowLong(hwnd, GWL_STYLE) & TBS_VERT;
            auto* q = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal);
            q->setRange(0, 100);
            q->setTickPosition((::GetWindowLong(hwnd, GWL_STYLE) & TBS_NOTICKS)
                                   ? QSlider::NoTicks
                                   : QSlider::TicksBelow);
            ConnectSlider(hwnd, q, vertical);
            HostContent(hwnd, q, false);
            return 0;
        }
        case TBM_GETPOS:
            return s->value();
        case TBM_SETPOS:
        {
            // A position set by the program is not told to anyone connected to the slider. Qt
            // keeps the value within the range.
            QSignalBlocker block(s);
            s->setValue(int(l));
            return 0;
        }
        case TBM_SETRANGE:
            // The minimum is in the low word and the maximum in the high one, both signed, so this
            // form covers -32768 to 32767. Wider limits go through the next two messages.
            s->setRange(SHORT(LOWORD(l)), SHORT(HIWORD(l)));
            return 0;
        case TBM_SETRANGEMIN:
            // If the new limit crosses the other one, Qt moves the other to match, so the range is
            // never upside down between the two calls.
            s->setMinimum(int(l));
            return 0;
        case TBM_SETRANGEMAX:
            s->setMaximum(int(l));
            return 0;
        case TBM_GETRANGEMIN:
            return s->minimum();
        case TBM_GETRANGEMAX:
            return s->maximum();
        case TBM_SETTICFREQ:
            s->setTickInterval(int(w));
            return 0;
        case TBM_SETPAGESIZE:
        {
            const int old = s->pageStep();
            s->setPageStep(int(l));
            return old;
        }
        case TBM_SETLINESIZE:
            s->setSingleStep(int(l));
            return 0;
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    auto* s = ContentOf<QScrollBar>(hwnd);
    switch (msg)
    {
        case WM_CREATE:
        {
            const bool vertical = ::GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT;
            auto* q = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal);
            q->setRange(0, 100);
            ConnectSlider(hwnd, q, vertical);
            HostContent(hwnd, q, false);
            return 0;
        }
        case SBM_GETPOS:
            return s->value();
        case SBM_SETPOS:
        {
            QSignalBlocker block(s);
            // Read before the change, since the caller expects the former position.
            int old = s->value();
            s->setValue(int(w));
            return old;
        }
        case SBM_SETRANGE:
            s->setRange(int(w), int(l));
            return TRUE;
        case SBM_GETRANGE:
            // Either pointer may be null when the caller wants just one end of the range.
            if (w)
                *reinterpret_cast<int*>(w) = s->minimum();
            if (l)
                *reinterpret_cast<int*>(l) = s->maximum();
            return TRUE;
        case SBM_SETSCROLLINFO:
        {
            auto* si = reinterpret_cast<const SCROLLINFO*>(l);
            if (!si)
                return 0;
            QSignalBlocker block(s);
            // The range has to be set before the position, because Qt bounds a position by the
            // range in force. Going from 0..100 to 0..500 with position 300, the other order would
            // stop at 100. An nMax below nMin gives a range of one value.
            if (si->fMask & SIF_RANGE)
                s->setRange(si->nMin, std::max(si->nMin, si->nMax));
            // nPage is unsigned and Qt takes an int, so larger values are cut to INT_MAX instead
            // of turning negative.
            if (si->fMask & SIF_PAGE)
                s->setPageStep(int(std::min<UINT>(si->nPage, INT_MAX)));
            if (si->fMask & SIF_POS)
                s->setValue(si->nPos);
            // The position in effect, which differs from nPos when that lay outside the range.
            return s->value();
        }
        case SBM_GETSCROLLINFO:
        {
            auto* si = reinterpret_cast<SCROLLINFO*>(l);
            if (!si)
                return FALSE;
            if (si->fMask & SIF_RANGE)
            {
                si->nMin = s->minimum();
                si->nMax = s->maximum();
            }
            if (si->fMask & SIF_PAGE)
                si->nPage = UINT(s->pageStep());
            if (si->fMask & SIF_POS)
                si->nPos = s->value();
            // While a move is being reported, the slider position is already the new one and
            // value() may still be the old. A parent reading nTrackPos also gets the full number
            // that ScrollNotify cuts to 16 bits.
            if (si->fMask & SIF_TRACKPOS)
                si->nTrackPos = s->sliderPosition();
            return TRUE;
        }
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

// ---- spin control: two arrow buttons; the position lives here, shown in the buddy ----

struct SpinState
{
    // The range may run backwards, with lower above upper. Code that limits pos therefore sorts
    // the two first.
    int lower = 0;
    int upper = 100;
    // Kept between the two limits by each message and step that changes it.
    int pos = 0;
    // The window that shows the number, or null for none. It is read and written only under
    // UDS_SETBUDDYINT.
    HWND buddy = nullptr;
};

std::map<HWND, SpinState>& SpinStates()
{
    static auto* map = new std::map<HWND, SpinState>;
    return *map;
}

void SpinShow(HWND hwnd, const SpinState& st)
{
    // Writes plain digits without separators. SpinBuddyValue also accepts commas and blanks, so
    // text the user grouped by hand still reads back.
    if (st.buddy && (::GetWindowLong(hwnd, GWL_STYLE) & UDS_SETBUDDYINT))
        ::SetWindowText(st.buddy, std::to_string(st.pos).c_str());
}

// The buddy's text as a number; false when it is none.
bool SpinBuddyValue(HWND hwnd, const SpinState& st, int& value)
{
    if (!st.buddy || !(::GetWindowLong(hwnd, GWL_STYLE) & UDS_SETBUDDYINT))
        return false;
    char text[64]{};
    ::GetWindowText(st.buddy, text, int(sizeof text));
    // Separators are dropped wherever they stand: "1,250" and "1 250" both read as 1250.
    std::string digits;
    for (const char* c = text; *c; ++c)
        if (*c != ',' && *c != ' ')
            digits += *c;
    char* end = nullptr;
    const long v = std::strtol(digits.c_str(), &end, 10);
    // The whole text must be a number: "12a" stops at the a and fails. The test for empty is
    // needed since strtol would read that as 0 with nothing left over. A number too long for a
    // long comes back as the largest one and fails the range test. On failure value is not
    // touched.
    if (digits.empty() || *end || v < std::min(st.lower, st.upper) ||
        v > std::max(st.lower, st.upper))
        return false;
    value = int(v);
    return true;
}

// One click of an arrow: the parent may refuse the step (UDN_DELTAPOS), then hears the new
// position as a scroll message.
void SpinStep(HWND hwnd, bool up)
{
    // Looked up with find, not [], so a click for a window whose state is gone does not bring the
    // entry back.
    auto it = SpinStates().find(hwnd);
    if (it == SpinStates().end())
        return;
    SpinState& st = it->second;
    // A number typed into the buddy since the last step is the starting point: with 40 typed, up
    // gives 41. Text that is no valid number leaves pos as it was.
    SpinBuddyValue(hwnd, st, st.pos);
    // With a range from 100 down to 0, "up" gives a delta of -1, so the position runs towards the
    // upper end at 0.
    const DWORD style = DWORD(::GetWindowLong(hwnd, GWL_STYLE));
    // "Up" moves towards the upper end of the range, whichever way the range runs.
    const int delta = (up ? 1 : -1) * (st.upper >= st.lower ? 1 : -1);
    NMUPDOWN nm{{hwnd, UINT_PTR(::GetDlgCtrlID(hwnd)), UDN_DELTAPOS}, st.pos, delta};
    HWND parent = ::GetParent(hwnd);
    if (parent && ::SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)))
        return;
    // The step is read back from nm after the parent has seen it, so a handler may change iDelta
    // to step faster, slower or the other way.
    const int lo = std::min(st.lower, st.upper), hi = std::max(st.lower, st.upper);
    long next = long(st.pos) + nm.iDelta;
    // Past an end, UDS_WRAP goes to the opposite end and otherwise the position stays at the
    // limit. In 0 to 100, a step up from 100 gives 0 with wrapping and 100 without.
    if (next > hi)
        next = (style & UDS_WRAP) ? lo : hi;
    else if (next < lo)
        next = (style & UDS_WRAP) ? hi : lo;
    // At the limit nothing has moved, so the buddy is not rewritten and no scroll message is sent.
    if (int(next) == st.pos)
        return;
    st.pos = int(next);
    // The buddy is updated before the parent is told, so a handler that reads the buddy's text
    // finds the new number.
    SpinShow(hwnd, st);
    ScrollNotify(hwnd, !(style & UDS_HORZ), SB_THUMBPOSITION, st.pos);
    ScrollNotify(hwnd, !(style & UDS_HORZ), SB_ENDSCROLL, st.pos);
}

// Window procedure of the spin control. Two hosted buttons call SpinStep, and the UDM_ messages
// read and write the window's SpinState. The buddy's text counts as input too: UDM_GETPOS and
// SpinStep read it before they use pos.
LRESULT CALLBACK SpinProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    switch (msg)
    {
        case WM_CREATE:
        {
            const bool horz = ::GetWindowLong(hwnd, GWL_STYLE) & UDS_HORZ;
            auto* box = new QWidget;
            QBoxLayout* lay = horz ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                   : static_cast<QBoxLayout*>(new QVBoxLayout(box));
            lay->setContentsMargins(0, 0, 0, 0);
            lay->setSpacing(0);
            // Vertical: up above down; horizontal: left (down) before right (up).
            auto* upBtn = new QToolButton;
            upBtn->setObjectName("up");
            upBtn->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
            auto* downBtn = new QToolButton;
            downBtn->setObjectName("down");
            downBtn->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
            for (QToolButton* b : {upBtn, downBtn})
            {
                // Holding an arrow down repeats its click, and each repeat is a full SpinStep with
                // its own notice and messages.
                b->setAutoRepeat(true);
                // Tool buttons keep a fixed size by default; expanding ones share the control's
                // area between them.
                b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            }
            lay->addWidget(horz ? downBtn : upBtn);
            lay->addWidget(horz ? upBtn : downBtn);
            // The handlers keep the window handle, not the state, and SpinStep looks the state up
            // on each click.
            QObject::connect(upBtn, &QToolButton::clicked, [hwnd] { SpinStep(hwnd, true); });
            QObject::connect(downBtn, &QToolButton::clicked, [hwnd] { SpinStep(hwnd, false); });
            HostContent(hwnd, box, false);
            SpinState& st = SpinStates()[hwnd];
            st = SpinState{};
            // Takes the window just before this one in the Z order, so the buddy has to exist
            // before the spin control is created.
            if (::GetWindowLong(hwnd, GWL_STYLE) & UDS_AUTOBUDDY)
                st.buddy = ::GetWindow(hwnd, GW_HWNDPREV);
            return 0;
        }
        case WM_NCDESTROY:
            SpinStates().erase(hwnd);
            return BaseProc(hwnd, msg, w, l);
        case UDM_SETRANGE:
        case UDM_SETRANGE32:
        {
            SpinState& st = SpinStates()[hwnd];
            // The short form packs the upper limit in the low word and the lower one in the high
            // word, both signed. The 32-bit form passes lower in w and upper in l.
            if (msg == UDM_SETRANGE)
                st.upper = SHORT(LOWORD(l)), st.lower = SHORT(HIWORD(l));
            else
                st.lower = int(w), st.upper = int(l);
            // Brings pos into the new range. std::clamp needs its bounds in order, hence the min
            // and max for a range that runs backwards.
            st.pos = std::clamp(st.pos, std::min(st.lower, st.upper), std::max(st.lower, st.upper));
            return 0;
        }
        case UDM_GETRANGE:
        {
            const SpinState& st = SpinStates()[hwnd];
            // Packed like UDM_SETRANGE and cut to 16 bits; UDM_GETRANGE32 gives the full limits.
            return LRESULT(MAKELONG(WORD(SHORT(st.upper)), WORD(SHORT(st.lower))));
        }
        case UDM_GETRANGE32:
        {
            const SpinState& st = SpinStates()[hwnd];
            if (w)
                *reinterpret_cast<int*>(w) = st.lower;
            if (l)
                *reinterpret_cast<int*>(l) = st.upper;
            return 0;
        }
        case UDM_SETPOS:
        {
            SpinState& st = SpinStates()[hwnd];
            const int old = st.pos;
            // Only the low word is used, as a signed number. A position outside the range stops at
            // the nearer limit, and the buddy shows the value that was really set.
            st.pos = std::clamp(int(SHORT(LOWORD(l))), std::min(st.lower, st.upper),
                                std::max(st.lower, st.upper));
            SpinShow(hwnd, st);
            return LRESULT(WORD(SHORT(old)));
        }
        case UDM_GETPOS:
        {
            SpinState& st = SpinStates()[hwnd];
            int v = st.pos;
            const bool buddyInt = st.buddy && (::GetWindowLong(hwnd, GWL_STYLE) & UDS_SETBUDDYINT);
            // The high word tells the caller whether the number can be relied on: 0 when it can, 1
            // when the buddy's text is empty, not a number or out of range. In that case the low
            // word still carries the last valid position.
            if (buddyInt && !SpinBuddyValue(hwnd, st, v))
                return LRESULT(MAKELONG(WORD(SHORT(st.pos)), 1));
            // A number typed by the user becomes the position here, so the next step goes on from
            // it.
            st.pos = v;
            return LRESULT(WORD(SHORT(v)));
        }
        case UDM_SETBUDDY:
        {
            SpinState& st = SpinStates()[hwnd];
            HWND old = std::exchange(st.buddy, reinterpret_cast<HWND>(w));
            // The new buddy shows the current position at once. The old one keeps whatever text it
            // had.
            SpinShow(hwnd, st);
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(SpinStates()[hwnd].buddy);
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

// ---- date-time picker and month calendar over Qt's ----

QDate DateOf(const SYSTEMTIME& st)
{
    return QDate(int(st.wYear), int(st.wMonth), int(st.wDay));
}

QDateTime DateTimeOf(const SYSTEMTIME& st)
{
    return QDateTime(DateOf(st),
                     QTime(int(st.wHour), int(st.wMinute), int(st.wSecond), int(st.wMilliseconds)));
}

// Fills every field, the weekday included. Qt counts Monday as 1 up to Sunday as 7, so the
// remainder by 7 changes only Sunday.
SYSTEMTIME SystemTimeOf(const QDateTime& t)
{
    SYSTEMTIME st{};
    st.wYear = WORD(t.date().year());
    st.wMonth = WORD(t.date().month());
    st.wDayOfWeek = WORD(t.date().dayOfWeek() % 7); // Sunday is 0
    st.wDay = WORD(t.date().day());
    st.wHour = WORD(t.time().hour());
    st.wMinute = WORD(t.time().minute());
    st.wSecond = WORD(t.time().second());
    st.wMilliseconds = WORD(t.time().msec());
    return st;
}

// A format in the system's letters as Qt writes it: the only letters that differ are the
// AM/PM marks (t, tt); quoted text passes as it stands.
QString QtFormat(const char* format)
{
    QString out;
    bool quoted = false;
    for (const char* c = format; *c; ++c)
    {
        // The quote mark itself is copied too, since Qt uses the same quoting. A doubled quote
        // flips the flag twice and so changes nothing.
        if (*c == '\'')
            quoted = !quoted;
        if (!quoted && *c == 't')
        {
            // Looking one character ahead is fine at the end of the string, where it finds the
            // terminator. The second t of a pair is then skipped.
            const bool twice = c[1] == 't';
            out += twice ? "AP" : "A";
            c += twice;
            continue;
        }
        out += QChar::fromLatin1(*c);
    }
    return out;
}

// A click in a picker's text takes the whole field under it, as the system's pickers do: digits
// typed next replace the field instead of being pushed into it (and refused).
class PickerFieldSelector : public QObject
{
public:
    // The edit is also the parent, so the filter is deleted together with it.
    explicit PickerFieldSelector(QDateTimeEdit* edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            // After the line's own handling has placed the cursor.
            QTimer::singleShot(
                0, m_edit, [edit = m_edit] { edit->setSelectedSection(edit->currentSection()); });
        // The event is only watched, not consumed, so the line edit still handles the click
        // itself.
        return QObject::eventFilter(watched, event);
    }

private:
    QDateTimeEdit* m_edit;
};

struct PickerState
{
    bool none = false; // DTS_SHOWNONE: the picker holds no time
};

// Holds what QDateTimeEdit cannot express: that there is no time at all. On the heap for the same
// reason as TabStates.
std::map<HWND, PickerState>& PickerStates()
{
    static auto* map = new std::map<HWND, PickerState>;
    return *map;
}

// Window procedure of the date-time picker. The hosted QDateTimeEdit holds value, limits and
// format, and PickerState adds the "no time" flag. The user's changes are sent to the parent;
// those made by DTM_ messages are kept quiet with a signal blocker.
LRESULT CALLBACK DateTimeProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    auto* e = ContentOf<QDateTimeEdit>(hwnd);
    switch (msg)
    {
        case WM_CREATE:
        {
            const DWORD style = DWORD(::GetWindowLong(hwnd, GWL_STYLE));
            auto* q = new QDateTimeEdit(QDateTime::currentDateTime());
            // DTS_TIMEFORMAT is made of several bits and shares one with DTS_UPDOWN, so it has to
            // be compared whole. A plain & test would take a date picker with up-down arrows for a
            // time picker.
            if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
                q->setDisplayFormat("HH:mm:ss");
            else if (style & DTS_LONGDATEFORMAT)
                q->setDisplayFormat("dddd, MMMM dd, yyyy");
            else
                q->setDisplayFormat("yyyy-MM-dd");
            // The drop-down calendar makes sense only for dates, and not where the style asks for
            // up-down arrows.
            q->setCalendarPopup(!(style & DTS_UPDOWN) &&
                                (style & DTS_TIMEFORMAT) != DTS_TIMEFORMAT);
            QObject::connect(q, &QDateTimeEdit::dateTimeChanged,
                             [hwnd](const QDateTime& t)
                             {
                                 // A change by the user gives the picker a time again. The flag is
                                 // cleared before the notice, so a handler that asks for the time
                                 // gets it and not GDT_NONE.
                                 PickerStates()[hwnd].none = false;
                                 NMDATETIMECHANGE nm{
                                     {hwnd, UINT_PTR(::GetDlgCtrlID(hwnd)), DTN_DATETIMECHANGE},
                                     GDT_VALID,
                                     SystemTimeOf(t)};
                                 if (HWND parent = ::GetParent(hwnd))
                                     ::SendMessage(parent, WM_NOTIFY, nm.nmhdr.idFrom,
                                                   reinterpret_cast<LPARAM>(&nm));
                             });
            // Leaving the picker (or Enter in it) ends an edit: the parent hears NM_KILLFOCUS.
            QObject::connect(q, &QDateTimeEdit::editingFinished,
                             [hwnd]
                             {
                                 NMHDR nm{hwnd, UINT_PTR(::GetDlgCtrlID(hwnd)), NM_KILLFOCUS};
                                 if (HWND parent = ::GetParent(hwnd))
                                     ::SendMessage(parent, WM_NOTIFY, nm.idFrom,
                                                   reinterpret_cast<LPARAM>(&nm));
                             });
            // Clicks land in the line edit inside the picker, not in the picker itself, so the
            // filter has to sit there.
            if (auto* line = q->findChild<QLineEdit*>())
                line->installEventFilter(new PickerFieldSelector(q));
            HostContent(hwnd, q, false);
            PickerStates()[hwnd] = PickerState{};
            return 0;
        }
        case WM_NCDESTROY:
            PickerStates().erase(hwnd);
            return BaseProc(hwnd, msg, w, l);
        case DTM_GETSYSTEMTIME:
            // Tested before the pointer, so a picker without a time says so even to a caller that
            // passes no buffer. The buffer is not written in that case.
            if (PickerStates()[hwnd].none)
                return GDT_NONE;
            if (!l)
                return GDT_ERROR;
            *reinterpret_cast<SYSTEMTIME*>(l) = SystemTimeOf(e->dateTime());
            return GDT_VALID;
        case DTM_SETSYSTEMTIME:
        {
            if (w == GDT_NONE)
            {
                // Only a picker with DTS_SHOWNONE may be emptied; others refuse and keep their
                // time.
                if (!(::GetWindowLong(hwnd, GWL_STYLE) & DTS_SHOWNONE))
                    return FALSE;
                PickerStates()[hwnd].none = true;
                return TRUE;
            }
            if (!l)
                return FALSE;
            const QDateTime t = DateTimeOf(*reinterpret_cast<const SYSTEMTIME*>(l));
            // Impossible dates or times are refused before anything changes, so both the time and
            // the flag stay as they were.
            if (!t.isValid())
                return FALSE;
            QSignalBlocker block(e); // set by the program: no notification
            e->setDateTime(t);
            PickerStates()[hwnd].none = false;
            return TRUE;
        }
        case DTM_SETRANGE:
        {
            const auto* range = reinterpret_cast<const SYSTEMTIME*>(l);
            // Narrower limits can move the current time, and the parent is not to take that for an
            // edit by the user.
            QSignalBlocker block(e);
            // The array always has the minimum first and the maximum second, even when just one of
            // them is flagged. An invalid entry is skipped and its old limit stays.
            if ((w & GDTR_MIN) && range && DateTimeOf(range[0]).isValid())
                e->setMinimumDateTime(DateTimeOf(range[0]));
            if ((w & GDTR_MAX) && range && DateTimeOf(range[1]).isValid())
                e->setMaximumDateTime(DateTimeOf(range[1]));
            return TRUE;
        }
        case DTM_GETRANGE:
        {
            auto* range = reinterpret_cast<SYSTEMTIME*>(l);
            if (range)
            {
                range[0] = SystemTimeOf(e->minimumDateTime());
                range[1] = SystemTimeOf(e->maximumDateTime());
            }
            // Both flags are set because the Qt editor always has a minimum and a maximum.
            return GDTR_MIN | GDTR_MAX;
        }
        case DTM_SETFORMAT:
            if (!l)
                return FALSE;
            // The caller's format goes through QtFormat, which adapts the AM/PM letters.
            e->setDisplayFormat(QtFormat(reinterpret_cast<const char*>(l)));
            return TRUE;
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

// Sends a notice for a single day: the start and the end of the selection are the same date, at
// midnight.
void CalendarNotify(HWND hwnd, UINT code, QDate d)
{
    const SYSTEMTIME st = SystemTimeOf(QDateTime(d, QTime(0, 0)));
    NMSELCHANGE nm{{hwnd, UINT_PTR(::GetDlgCtrlID(hwnd)), code}, st, st};
    if (HWND parent = ::GetParent(hwnd))
        ::SendMessage(parent, WM_NOTIFY, nm.nmhdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

LRESULT CALLBACK MonthCalProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    // Gives MCM_GETTODAY its answer. A window without an entry uses the system's current date, so
    // an unset today moves on at midnight by itself.
    static auto* todays = new std::map<HWND, QDate>; // a today set by the program
    auto* c = ContentOf<QCalendarWidget>(hwnd);
    switch (msg)
    {
        case WM_CREATE:
        {
            const DWORD style = DWORD(::GetWindowLong(hwnd, GWL_STYLE));
            auto* q = new QCalendarWidget;
            q->setVerticalHeaderFormat((style & MCS_WEEKNUMBERS)
                                           ? QCalendarWidget::ISOWeekNumbers
                                           : QCalendarWidget::NoVerticalHeader);
            // Two separate notices: MCN_SELCHANGE whenever the selected day changes, by mouse or
            // keyboard, and MCN_SELECT for a click. Clicking the day already selected sends just
            // the second.
            QObject::connect(q, &QCalendarWidget::selectionChanged,
                             [hwnd, q] { CalendarNotify(hwnd, MCN_SELCHANGE, q->selectedDate()); });
            QObject::connect(q, &QCalendarWidget::clicked,
                             [hwnd](QDate d) { CalendarNotify(hwnd, MCN_SELECT, d); });
            HostContent(hwnd, q, false);
            return 0;
        }
        case WM_NCDESTROY:
            todays->erase(hwnd);
            return BaseProc(hwnd, msg, w, l);
        case MCM_GETCURSEL:
            if (!l)
                return FALSE;
            *reinterpret_cast<SYSTEMTIME*>(l) =
                SystemTimeOf(QDateTime(c->selectedDate(), QTime(0, 0)));
            return TRUE;
        case MCM_SETCURSEL:
        {
            const QDate d = l ? DateOf(*reinterpret_cast<const SYSTEMTIME*>(l)) : QDate();
            // Covers a null pointer as well, which gives an invalid date. A day outside the
            // calendar's limits is refused and the selection stays.
            if (!d.isValid() || d < c->minimumDate() || d > c->maximumDate())
                return FALSE;
            QSignalBlocker block(c); // set by the program: no notification
            c->setSelectedDate(d);
            return TRUE;
        }
        case MCM_SETTODAY:
            // A null or impossible date removes the entry and so goes back to the system's date.
            if (l && DateOf(*reinterpret_cast<const SYSTEMTIME*>(l)).isValid())
                (*todays)[hwnd] = DateOf(*reinterpret_cast<const SYSTEMTIME*>(l));
            else
                todays->erase(hwnd);
            return 0;
        case MCM_GETTODAY:
        {
            if (!l)
                return FALSE;
            auto it = todays->find(hwnd);
            const QDate d = it != todays->end() ? it->second : QDate::currentDate();
            *reinterpret_cast<SYSTEMTIME*>(l) = SystemTimeOf(QDateTime(d, QTime(0, 0)));
            return TRUE;
        }
        case MCM_SETFIRSTDAYOFWEEK:
        {
            // The system counts from Monday = 0, Qt from Monday = 1.
            const int old = int(c->firstDayOfWeek()) - 1;
            // Limits the day to 0 to 6 and shifts it: 6 becomes Qt's 7, Sunday. The old day is
            // shifted the other way and returned, so passing it back restores it.
            c->setFirstDayOfWeek(Qt::DayOfWeek(std::clamp(int(l), 0, 6) + 1));
            return old;
        }
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

} // namespace

// Copies text out as UTF-8, always terminated, and returns the bytes written without the
// terminator. With no buffer or no room it writes nothing and returns 0.
LRESULT afxwin::CopyText(const QString& s, LPSTR out, int max)
{
    if (!out || max <= 0)
        return 0;
    QByteArray b = s.toUtf8();
    size_t n = std::min(size_t(b.size()), size_t(max) - 1);
    // When the text is cut, b[n] is the first byte left out. If that is a continuation byte, the
    // cut is inside a character and moves back to its start. With max 4, "abé" has 4 bytes, n
    // starts at 3 on the second byte of é, drops to 2, and "ab" is copied.
    while (n > 0 && n < size_t(b.size()) &&
           (static_cast<unsigned char>(b[qsizetype(n)]) & 0xC0) == 0x80)
        --n;
    std::memcpy(out, b.constData(), n);
    out[n] = 0;
    return LRESULT(n);
}

// Registers the control classes once, however often and from whichever thread it is called. Each
// class gets CWnd's common window procedure, and SetBuiltin ties its name to the procedure that
// does the control's own work. A new control needs a pair in this list.
void afxwin::RegisterCommonControlClasses()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       for (auto [name, proc] :
                            {std::pair<LPCSTR, WNDPROC>{WC_TABCONTROL, TabProc},
                             std::pair<LPCSTR, WNDPROC>{WC_LISTVIEW, ListViewProc},
                             std::pair<LPCSTR, WNDPROC>{PROGRESS_CLASS, ProgressProc},
                             std::pair<LPCSTR, WNDPROC>{TRACKBAR_CLASS, TrackbarProc},
                             std::pair<LPCSTR, WNDPROC>{"SCROLLBAR", ScrollBarProc},
                             std::pair<LPCSTR, WNDPROC>{UPDOWN_CLASS, SpinProc},
                             std::pair<LPCSTR, WNDPROC>{DATETIMEPICK_CLASS, DateTimeProc},
                             std::pair<LPCSTR, WNDPROC>{MONTHCAL_CLASS, MonthCalProc},
                             std::pair<LPCSTR, WNDPROC>{ANIMATE_CLASS, AnimateProc},
                             std::pair<LPCSTR, WNDPROC>{WC_TREEVIEW, TreeViewProc}})
                       {
                           WNDCLASSEX wc{};
                           wc.cbSize = sizeof wc;
                           // Windows of these classes also receive double-click messages.
                           wc.style = CS_DBLCLKS;
                           wc.lpfnWndProc = &CWnd::AfxWndProc;
                           wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
                           wc.lpszClassName = name;
                           RegisterClassEx(&wc);
                           SetBuiltin(name, proc);
                       }
                   });
}

// Runtime class records that name CWnd as each control's base, as IsKindOf and similar checks need
// them.
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CMonthCalCtrl, CWnd)

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The class name is what leads to SpinProc, through the pair registered above. WS_CHILD is
    // added so that callers cannot leave it out. The other Create methods work the same way with
    // their own class.
    return CWnd::CreateEx(0, UPDOWN_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, DATETIMEPICK_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd,
                          nID);
}

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const
{
    SYSTEMTIME st{};
    // timeDest is written only for GDT_VALID. With GDT_NONE or an error it keeps its old value, so
    // callers have to look at the result.
    const DWORD result = GetTime(&st);
    if (result == GDT_VALID)
        timeDest = CTime(st);
    return result;
}

BOOL CDateTimeCtrl::SetTime(const CTime& timeNew)
{
    SYSTEMTIME st{};
    // A time that cannot be converted ends here with FALSE, and the control is not touched.
    return timeNew.GetAsSystemTime(st) && SetTime(&st);
}

BOOL CMonthCalCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, MONTHCAL_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, PROGRESS_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, TRACKBAR_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The literal has to match the name in the registration list, since there is no constant for
    // it.
    return CWnd::CreateEx(0, "SCROLLBAR", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, WC_TABCONTROL, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    // The text only passes through: TabProc copies it into the item during the call. The cast is
    // needed because TCITEM serves reading and writing with one non-const pointer.
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(nItem, &item);
}

// Does nothing by itself. A derived class overrides it to draw the tabs of a control with
// TCS_OWNERDRAWFIXED.
void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // WM_DRAWITEM, sent by PaintTabs to the parent, comes back to the control here and goes to
    // DrawItem. Returning TRUE says it has been dealt with; other messages take the base class's
    // way.
    if (message == WM_DRAWITEM)
    {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, WC_LISTVIEW, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int)
{
    LVCOLUMN col{};
    // A negative width means none was given: the mask bit is left out and the column keeps Qt's
    // default width. The last parameter is unnamed and has no effect.
    col.mask = LVCF_TEXT | LVCF_FMT | (nWidth >= 0 ? LVCF_WIDTH : 0);
    col.fmt = nFormat;
    col.cx = nWidth;
    col.pszText = const_cast<LPSTR>(lpszColumnHeading);
    return int(SendMessage(LVM_INSERTCOLUMN, WPARAM(nCol), reinterpret_cast<LPARAM>(&col)));
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    // Sets the text of column 0 only. The other columns are filled with SetItemText, and the item
    // data reads 0 until SetItemData.
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    // No mask is needed: LVM_SETITEMTEXT always means the text and takes the row from wParam.
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return BOOL(SendMessage(LVM_SETITEMTEXT, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    char buf[1024];
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = buf;
    // Texts over 1023 bytes come back shortened, cut by CopyText between two characters.
    item.cchTextMax = sizeof buf;
    // For an unknown row the message writes nothing, and this makes the result an empty string.
    buf[0] = 0;
    SendMessage(LVM_GETITEMTEXT, WPARAM(nItem), reinterpret_cast<LPARAM>(&item));
    return CString(buf);
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    LVITEM item{};
    // Only the data bit is set, so the row's text and state stay as they are.
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = LPARAM(dwData);
    return BOOL(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    // Cleared first, so an unknown row gives 0. That cannot be told apart from a row whose data is
    // 0.
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    return DWORD_PTR(item.lParam);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    // Row -1 reaches LVM_SETITEMSTATE unchanged and applies the state to every row. Bits outside
    // nMask are left alone.
    LVITEM item{};
    item.state = nState;
    item.stateMask = nMask;
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
}
