// Common controls: the tab control ("SysTabControl32", drawn here, owner-draw capable) and the
// report list ("SysListView32", over a Qt item view), the spin control, date-time picker and month
// calendar over Qt's widgets, the tree view ("SysTreeView32", over a Qt tree) and the animation
// control ("SysAnimate32", playing small video clips): their records, messages and notifications.
#pragma once

#include "afx/Controls.h"
#include "afx/ImageList.h"
#include "afx/Time.h"

// Gives each common control a thin class whose inline methods pack their arguments into one
// message and cast the answer back. The classes declare no data members of their own: items,
// positions and colours live in the control's window, so a window must exist before these calls
// mean anything. Larger arguments travel as pointers to the records defined here; SendMessage
// returns only after the control has answered, so those records can be locals of the caller. In
// the other direction, controls report to their parent with notification codes and records that
// begin with an NMHDR.
#define WC_TABCONTROL "SysTabControl32"
#define WC_LISTVIEW "SysListView32"

// Generic notifications
#define NM_FIRST 0U
// Notification codes count down from an unsigned zero: NM_CLICK is 0U - 2, or 0xFFFFFFFE. Compare
// them as UINT, the type AFX_MSGMAP_ENTRY uses for its code.
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_RELEASEDCAPTURE (NM_FIRST - 16)

// ---- tab control ----
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_FIXEDWIDTH 0x0400
#define TCS_FOCUSNEVER 0x8000
#define TCS_OWNERDRAWFIXED 0x2000
// These bits go in TCITEM.mask and name the fields that take part in a call; a field whose bit is
// not set is not part of the request.
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010
#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEM (TCM_FIRST + 5)
#define TCM_SETITEM (TCM_FIRST + 6)
#define TCM_INSERTITEM (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
// Each control counts its codes from its own base, which keeps them apart in one parent's map.
// TCN_SELCHANGE is 0U - 551, or 0xFFFFFDD9.
#define TCN_FIRST (0U - 550U)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
#define TCHT_NOWHERE 0x0001
// Two bits, 2 and 4, for the parts of a tab. Test it with a nonzero AND, since a hit on one part
// need not set both.
#define TCHT_ONITEM 0x0006

// Used for setting and for asking. When text is asked for, the caller points pszText at its own
// buffer and gives the size in cchTextMax; when text is set, pszText is the input.
typedef struct tagTCITEMA
{
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEM, TCITEMA, *LPTCITEM;

typedef struct tagTCHITTESTINFO
{
    POINT pt;
    UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;

// ---- list view ----
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view kind is a two-bit number, not a set of flags. Mask first and then compare: LVS_LIST is
// 3, so a plain test for the LVS_REPORT bit would also accept it.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_ALIGNLEFT 0x0800
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
// The extended styles are a separate set, passed with LVM_SETEXTENDEDLISTVIEWSTYLE and not with
// the window style. Their values overlap the ordinary ones: LVS_EX_CHECKBOXES and LVS_SINGLESEL
// are both 4.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
// State bits are used in pairs of state and stateMask. The mask says which bits may change, so
// selecting a row without moving the focus needs LVIS_SELECTED in both.
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
// No colour: the list's background or the text background is left unpainted.
#define CLR_NONE 0xFFFFFFFFu
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEM (LVM_FIRST + 5)
#define LVM_SETITEM (LVM_FIRST + 6)
#define LVM_INSERTITEM (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_GETCOLUMN (LVM_FIRST + 25)
#define LVM_SETCOLUMN (LVM_FIRST + 26)
#define LVM_INSERTCOLUMN (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
// Widths LVM_SETCOLUMNWIDTH takes besides pixels: as wide as the column's widest cell, or as
// that and its header.
#define LVSCW_AUTOSIZE (-1)
// Both special widths are negative, so they cannot clash with a pixel width, provided the sign
// survives the trip through LPARAM.
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXT (LVM_FIRST + 45)
#define LVM_SETITEMTEXT (LVM_FIRST + 46)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVIR_BOUNDS 0
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMLABEL 0x0004
// 0x000E is bits 2, 4 and 8 together, and LVHT_ONITEMLABEL is one of them. A test for any part of
// the item is a nonzero AND.
#define LVHT_ONITEM 0x000E
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_ENDLABELEDIT (LVN_FIRST - 6)
// A header click: iSubItem of the NMLISTVIEW names the column.
#define LVN_COLUMNCLICK (LVN_FIRST - 8)

// Orders two rows by their item data: negative, zero or positive as with strcmp.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

typedef struct tagLVCOLUMNA
{
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
} LVCOLUMN, LVCOLUMNA, *LPLVCOLUMN;

// One record serves a whole row or one cell: iItem is the row and iSubItem the column, with 0 for
// the item itself. mask chooses among the remaining fields, and stateMask narrows state further.
typedef struct tagLVITEMA
{
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} LVITEM, LVITEMA, *LPLVITEM;

// hdr must stay first. A handler entered through ON_NOTIFY gets an NMHDR pointer and casts it to
// this record, which works only while both start at the same address.
typedef struct tagNMLISTVIEW
{
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;

typedef struct tagLVHITTESTINFO
{
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO;

// Carries a whole LVITEM. For LVN_ENDLABELEDIT a null item.pszText means that the edit was
// cancelled, so check it before use.
typedef struct tagLVDISPINFO
{
    NMHDR hdr;
    LVITEM item;
} NMLVDISPINFO, LV_DISPINFO, *LPNMLVDISPINFO;

// Tab strip wrapper. Apart from owner drawing and the child notification hook, its methods forward
// to the TCM_ messages. Indexes count from zero, and -1 stands for no tab in the answers of
// GetCurSel and HitTest.
class CTabCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    LONG InsertItem(int nItem, LPCTSTR lpszItem);
    LONG InsertItem(int nItem, TCITEM* pTabCtrlItem)
    {
        return LONG(
            SendMessage(TCM_INSERTITEM, WPARAM(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    BOOL DeleteItem(int nItem) { return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(nItem))); }
    BOOL DeleteAllItems() { return BOOL(SendMessage(TCM_DELETEALLITEMS)); }
    int GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const
    {
        return BOOL(
            SendMessage(TCM_GETITEM, WPARAM(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    BOOL SetItem(int nItem, TCITEM* pTabCtrlItem)
    {
        return BOOL(
            SendMessage(TCM_SETITEM, WPARAM(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    int GetCurSel() const { return int(SendMessage(TCM_GETCURSEL)); }
    int SetCurSel(int nItem) { return int(SendMessage(TCM_SETCURSEL, WPARAM(nItem))); }
    BOOL GetItemRect(int nItem, LPRECT lpRect) const
    {
        return BOOL(SendMessage(TCM_GETITEMRECT, WPARAM(nItem), reinterpret_cast<LPARAM>(lpRect)));
    }
    int HitTest(TCHITTESTINFO* pHitTestInfo) const
    {
        return int(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
    }
    // Works in place on the caller's rectangle. With bLarger TRUE it turns the area wanted for the
    // page into the control's size; with FALSE it turns the control's size into the area left for
    // the page.
    void AdjustRect(BOOL bLarger, LPRECT lpRect)
    {
        SendMessage(TCM_ADJUSTRECT, WPARAM(bLarger), reinterpret_cast<LPARAM>(lpRect));
    }
    // The list stays the caller's; the previous one's object (or null) is returned.
    CImageList* SetImageList(CImageList* pImageList)
    {
        // A null pImageList is sent as a null handle, which takes the list away from the control.
        // What comes back is a handle, and FromHandle turns it into an object.
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(
            TCM_SETIMAGELIST, 0,
            reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
    }
    CImageList* GetImageList() const
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST)));
    }
    // Owner-drawn tabs (TCS_OWNERDRAWFIXED) are drawn here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Report list wrapper. Rows are addressed by index, which inserting, deleting and sorting can
// change; a value that must stay with its row belongs in the item data.
class CListCtrl : public CWnd
{
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT,
                     int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(nCol))); }
    BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const
    {
        return BOOL(SendMessage(LVM_GETCOLUMN, WPARAM(nCol), reinterpret_cast<LPARAM>(pColumn)));
    }
    // Changes what the mask names of a column (its header text with LVCF_TEXT).
    BOOL SetColumn(int nCol, const LVCOLUMN* pColumn)
    {
        return BOOL(SendMessage(LVM_SETCOLUMN, WPARAM(nCol), reinterpret_cast<LPARAM>(pColumn)));
    }
    // Reorders the rows by the comparison of their item data (stable: equal rows keep their
    // order).
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
    {
        // The comparison sees only item data, never row numbers or text, so give each row
        // distinguishing data before sorting. dwData travels in wParam and reaches the comparison
        // as its third argument, where it can hold the sort column or direction.
        return BOOL(
            SendMessage(LVM_SORTITEMS, WPARAM(dwData), reinterpret_cast<LPARAM>(pfnCompare)));
    }
    int GetColumnWidth(int nCol) const
    {
        return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(nCol)));
    }
    BOOL SetColumnWidth(int nCol, int cx)
    {
        // The width is sent as a full LPARAM. Packed into a 16-bit word, LVSCW_AUTOSIZE (-1) would
        // arrive as 65535 and look like a pixel width.
        return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(nCol), LPARAM(cx)));
    }
    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(const LVITEM* pItem)
    {
        return int(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    BOOL DeleteItem(int nItem) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(nItem))); }
    BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
    int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const
    {
        return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(nItem), LPARAM(nMask)));
    }
    int GetNextItem(int nItem, int nFlags) const
    {
        // The search begins after nItem, so -1 starts at the first row. To visit the selection,
        // pass LVNI_SELECTED and feed each answer back in until -1 comes back.
        return int(SendMessage(LVM_GETNEXTITEM, WPARAM(nItem), LPARAM(nFlags)));
    }
    UINT GetSelectedCount() const { return UINT(SendMessage(LVM_GETSELECTEDCOUNT)); }
    int GetSelectionMark() const { return int(SendMessage(LVM_GETSELECTIONMARK)); }
    BOOL EnsureVisible(int nItem, BOOL bPartialOK)
    {
        return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(nItem), bPartialOK));
    }
    DWORD SetExtendedStyle(DWORD dwNewStyle)
    {
        // A wParam of 0 means that no mask is given, so the new value replaces the whole set. To
        // add one style, combine it with GetExtendedStyle() first.
        return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(dwNewStyle)));
    }
    DWORD GetExtendedStyle() const { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // Rectangles are in client coordinates; LVIR_BOUNDS is the whole row.
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
    {
        // The message has no parameter left for the code, so it goes in through the rectangle's
        // left field, which the answer then overwrites. It must be written again before each call
        // that reuses a rectangle.
        if (lpRect)
            lpRect->left = LONG(nCode);
        return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(nItem), reinterpret_cast<LPARAM>(lpRect)));
    }
    int HitTest(LVHITTESTINFO* pHitTestInfo) const
    {
        return int(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
    }
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const
    {
        // Zeroing the record gives the output fields a known value before the control fills them.
        // The row is taken from the answer and the flags from the record.
        LVHITTESTINFO hit{};
        hit.pt = pt;
        const int n = HitTest(&hit);
        if (pFlags)
            *pFlags = hit.flags;
        return n;
    }
    BOOL Scroll(CSize size)
    {
        return BOOL(SendMessage(LVM_SCROLL, WPARAM(size.cx), LPARAM(size.cy)));
    }
    int GetTopIndex() const { return int(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return int(SendMessage(LVM_GETCOUNTPERPAGE)); }
    BOOL SetBkColor(COLORREF cr) { return BOOL(SendMessage(LVM_SETBKCOLOR, 0, LPARAM(cr))); }
    COLORREF GetBkColor() const { return COLORREF(SendMessage(LVM_GETBKCOLOR)); }
    BOOL SetTextColor(COLORREF cr) { return BOOL(SendMessage(LVM_SETTEXTCOLOR, 0, LPARAM(cr))); }
    COLORREF GetTextColor() const { return COLORREF(SendMessage(LVM_GETTEXTCOLOR)); }
    BOOL SetTextBkColor(COLORREF cr)
    {
        return BOOL(SendMessage(LVM_SETTEXTBKCOLOR, 0, LPARAM(cr)));
    }
    COLORREF GetTextBkColor() const { return COLORREF(SendMessage(LVM_GETTEXTBKCOLOR)); }
};

// ---- progress bar, trackbar, scroll bar ----
#define PROGRESS_CLASS "msctls_progress32"
#define TRACKBAR_CLASS "msctls_trackbar32"
// Messages counted from WM_USER are private to a window class. WM_USER + 1 is PBM_SETRANGE here,
// TBM_GETRANGEMIN for a trackbar and CBEM_INSERTITEM for ComboBoxEx32, so sending one to the wrong
// kind of control asks for something else.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define TBS_HORZ 0x0000
#define TBS_VERT 0x0002
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_SETLINESIZE (WM_USER + 23)
// The TB_ codes have the same numbers as the matching SB_ codes, ending with 8 for the end of a
// movement. A scroll handler can therefore treat both kinds of control alike.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_ENDTRACK 8
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// The sum is 0x17. SIF_DISABLENOSCROLL (8) is left out because it asks for a behaviour and does
// not name a field to transfer.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

// fMask decides which of the fields after it are read or filled. cbSize is the caller's to set;
// the wrappers below do not write it.
struct SCROLLINFO
{
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

class CProgressCtrl : public CWnd
{
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Both limits share one LPARAM as 16-bit words, lower limit in the low word. Limits outside
    // the range of short need SetRange32, which gives each a parameter of its own.
    void SetRange(short nLower, short nUpper)
    {
        SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper));
    }
    void SetRange32(int nLower, int nUpper)
    {
        SendMessage(PBM_SETRANGE32, WPARAM(nLower), LPARAM(nUpper));
    }
    int SetPos(int nPos) { return int(SendMessage(PBM_SETPOS, WPARAM(nPos))); }
    int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
    int OffsetPos(int nPos) { return int(SendMessage(PBM_DELTAPOS, WPARAM(nPos))); }
    int SetStep(int nStep) { return int(SendMessage(PBM_SETSTEP, WPARAM(nStep))); }
    int StepIt() { return int(SendMessage(PBM_STEPIT)); }
};

class CSliderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
    void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, LPARAM(nPos)); }
    // Minimum and maximum are two messages. The first asks for no redraw and only the second
    // passes bRedraw, so the control is painted at most once and with both limits in place.
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE)
    {
        SendMessage(TBM_SETRANGEMIN, FALSE, LPARAM(nMin));
        SendMessage(TBM_SETRANGEMAX, bRedraw, LPARAM(nMax));
    }
    int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
    void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, WPARAM(nFreq)); }
    int SetPageSize(int nSize) { return int(SendMessage(TBM_SETPAGESIZE, 0, LPARAM(nSize))); }
    int SetLineSize(int nSize) { return int(SendMessage(TBM_SETLINESIZE, 0, LPARAM(nSize))); }
};

class CScrollBar : public CWnd
{
    DECLARE_DYNAMIC(CScrollBar)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetScrollPos() const { return int(SendMessage(SBM_GETPOS)); }
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE)
    {
        return int(SendMessage(SBM_SETPOS, WPARAM(nPos), bRedraw));
    }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE)
    {
        SendMessage(SBM_SETRANGE, WPARAM(nMinPos), LPARAM(nMaxPos));
    }
    void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const
    {
        // Both parameters carry addresses that the control writes through, so each must point to
        // an int that lives until the call returns.
        SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos),
                    reinterpret_cast<LPARAM>(lpMaxPos));
    }
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE)
    {
        SendMessage(SBM_SETSCROLLINFO, WPARAM(bRedraw), reinterpret_cast<LPARAM>(lpScrollInfo));
        return TRUE;
    }
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL)
    {
        // Replaces whatever mask the caller had put in the record, so ask for fewer fields through
        // nMask.
        lpScrollInfo->fMask = nMask;
        return BOOL(SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpScrollInfo)));
    }
};

// ---- spin (up-down) control ----
#define UPDOWN_CLASS "msctls_updown32"
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)

// Sent before the position changes: iPos is the present value and iDelta the proposed step. From
// iPos 10 with iDelta 1 the control would go to 11; a nonzero answer prevents it.
typedef struct tagNMUPDOWN
{
    NMHDR hdr;
    int iPos;
    int iDelta;
} NMUPDOWN, *LPNMUPDOWN;

class CSpinButtonCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(short nLower, short nUpper)
    {
        // The words are the other way round from the progress bar: upper limit low, lower limit
        // high. SetRange(0, 100) sends 100 in the low word and 0 in the high one.
        SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower));
    }
    void SetRange32(int nLower, int nUpper)
    {
        // Here the lower limit comes first, in wParam, unlike the packed 16-bit message.
        SendMessage(UDM_SETRANGE32, WPARAM(nLower), LPARAM(nUpper));
    }
    void GetRange32(int& nLower, int& nUpper) const
    {
        SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&nLower),
                    reinterpret_cast<LPARAM>(&nUpper));
    }
    int SetPos(int nPos)
    {
        // Only the low word of the answer is the old position, and the cast to SHORT restores its
        // sign: 0xFFFB becomes -5, not 65531. nPos is cut to 16 bits on the way in as well, so
        // this call covers -32768 to 32767.
        return int(SHORT(LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(nPos, 0)))));
    }
    // The low word is the position; the high word is nonzero when the buddy's text is no number.
    int GetPos() const { return int(SendMessage(UDM_GETPOS)); }
    CWnd* SetBuddy(CWnd* pWndBuddy)
    {
        // A null window is sent as a null handle and leaves the spin control without a buddy. The
        // answer is the previous buddy.
        return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(
            UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr))));
    }
    CWnd* GetBuddy() const
    {
        return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)));
    }
};

// ---- date-time picker ----
#define DATETIMEPICK_CLASS "SysDateTimePick32"
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_LONGDATEFORMAT 0x0004
// Contains the DTS_UPDOWN bit (9 is 8 + 1). To recognise the time format, compare the masked value
// with 0x0009; a nonzero AND would also match a date picker with arrows.
#define DTS_TIMEFORMAT 0x0009
// The same base as LVM_FIRST and MCM_FIRST, so 0x1001 is DTM_GETSYSTEMTIME here, LVM_SETBKCOLOR
// for a list and MCM_GETCURSEL for a calendar. The number has a meaning only together with the
// window class.
#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMAT (DTM_FIRST + 5)
// GetTime returns DWORD, so this value arrives as 0xFFFFFFFF. Compare with DWORD(GDT_ERROR) and do
// not test for a negative number.
#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002
#define DTN_FIRST (0U - 740U)
#define DTN_DATETIMECHANGE (DTN_FIRST - 19)

// Look at dwFlags before st: with GDT_NONE the picker holds no time and st has nothing to use.
typedef struct tagNMDATETIMECHANGE
{
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
} NMDATETIMECHANGE, *LPNMDATETIMECHANGE;

class CDateTimeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // GDT_VALID with the time, GDT_NONE when the picker holds no time (DTS_SHOWNONE).
    DWORD GetTime(LPSYSTEMTIME pTimeDest) const
    {
        return DWORD(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTimeDest)));
    }
    DWORD GetTime(CTime& timeDest) const;
    // A null time clears the picker (DTS_SHOWNONE only); FALSE for a time that is no date.
    BOOL SetTime(const SYSTEMTIME* pTimeNew)
    {
        // The flag and the pointer are derived from the same argument, so they cannot disagree: a
        // null pointer goes with GDT_NONE, any other with GDT_VALID.
        return BOOL(SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE,
                                reinterpret_cast<LPARAM>(pTimeNew)));
    }
    BOOL SetTime(const CTime& timeNew);
    // Fields as the system writes them: yyyy MM dd HH hh mm ss tt, text in single quotes.
    BOOL SetFormat(LPCTSTR pstrFormat)
    {
        return BOOL(SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(pstrFormat)));
    }
};

// ---- month calendar ----
#define MONTHCAL_CLASS "SysMonthCal32"
#define MCS_DAYSTATE 0x0001
#define MCS_MULTISELECT 0x0002
#define MCS_WEEKNUMBERS 0x0004
#define MCS_NOTODAY 0x0010
#define MCM_FIRST 0x1000
#define MCM_GETCURSEL (MCM_FIRST + 1)
#define MCM_SETCURSEL (MCM_FIRST + 2)
#define MCM_SETTODAY (MCM_FIRST + 12)
#define MCM_GETTODAY (MCM_FIRST + 13)
#define MCM_SETFIRSTDAYOFWEEK (MCM_FIRST + 15)
#define MCM_GETRANGE (MCM_FIRST + 17)
#define MCM_SETRANGE (MCM_FIRST + 18)
#define MCN_FIRST (0U - 750U)
// Added to the base, where most controls here subtract: 0U - 750 + 1 is 0U - 749, or 0xFFFFFD13.
#define MCN_SELCHANGE (MCN_FIRST + 1)
#define MCN_SELECT (MCN_FIRST + 4)

// One layout under two sets of names, since MCN_SELCHANGE and MCN_SELECT carry the same data. Its
// header is called nmhdr, not hdr as in the list and tree records.
typedef struct tagNMSELCHANGE
{
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
} NMSELCHANGE, *LPNMSELCHANGE, NMSELECT, *LPNMSELECT;

class CMonthCalCtrl : public CWnd
{
    DECLARE_DYNAMIC(CMonthCalCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL GetCurSel(LPSYSTEMTIME pDateTime) const
    {
        return BOOL(SendMessage(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(pDateTime)));
    }
    BOOL SetCurSel(const SYSTEMTIME* pDateTime)
    {
        return BOOL(SendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(pDateTime)));
    }
    BOOL GetToday(LPSYSTEMTIME pDateTime) const
    {
        return BOOL(SendMessage(MCM_GETTODAY, 0, reinterpret_cast<LPARAM>(pDateTime)));
    }
    void SetToday(const SYSTEMTIME* pDateTime)
    {
        SendMessage(MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(pDateTime));
    }
    // Day 0 is Monday, as the system counts.
    int SetFirstDayOfWeek(int iDay)
    {
        return int(SendMessage(MCM_SETFIRSTDAYOFWEEK, 0, LPARAM(iDay)));
    }
};

// ---- animation control ----
#define ANIMATE_CLASS "SysAnimate32"
#define ACS_CENTER 0x0001      // the clip is centred; else the control takes the clip's size
#define ACS_TRANSPARENT 0x0002 // the clip's background colour shows the parent's colour
#define ACS_AUTOPLAY 0x0004    // plays for ever as soon as it is opened
#define ACS_TIMER 0x0008       // frames are timed by window timers (always so here)
#define ACM_OPEN (WM_USER + 100)
#define ACM_PLAY (WM_USER + 101)
#define ACM_STOP (WM_USER + 102)
#define ACM_ISPLAYING (WM_USER + 104)
#define ACN_START 1 // WM_COMMAND notification codes
#define ACN_STOP 2

// Clips larger than this are refused when opened: every frame is decoded up front.
constexpr int kAnimateMaxSide = 1024;
// Frame numbers travel in 16-bit words, where 0xFFFF stands for the last frame. This limit keeps
// real frame numbers far below that mark.
constexpr int kAnimateMaxFrames = 2000;

// Clip player wrapper. A clip has to be opened before Play or Seek has frames to work with, and
// opening, closing, playing and seeking share just two messages, ACM_OPEN and ACM_PLAY.
class CAnimateCtrl : public CWnd
{
    DECLARE_DYNAMIC(CAnimateCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // A clip file (a path as the program writes it) or the id of a clip among our resources;
    // FALSE when it is not a clip that can be played.
    BOOL Open(LPCTSTR lpszFileName)
    {
        return BOOL(SendMessage(ACM_OPEN, 0, reinterpret_cast<LPARAM>(lpszFileName)));
    }
    // Uses the same message as a file name, with a number where the address would be. As with
    // MAKEINTRESOURCE, that works for ids that fit in 16 bits, which are too small to be taken for
    // an address.
    BOOL Open(UINT nID) { return BOOL(SendMessage(ACM_OPEN, 0, LPARAM(nID))); }
    // Frames nFrom..nTo (0xFFFF = the last), nRep times (-1 = for ever).
    BOOL Play(UINT nFrom, UINT nTo, UINT nRep)
    {
        // The cast to int comes first so that -1, held in a UINT as 0xFFFFFFFF, is sign-extended
        // to a full-width -1. Widened directly to a 64-bit WPARAM it would be 4294967295
        // repetitions.
        return BOOL(SendMessage(ACM_PLAY, WPARAM(int(nRep)), MAKELPARAM(nFrom, nTo)));
    }
    BOOL Stop() { return BOOL(SendMessage(ACM_STOP)); }
    // Opening with no clip named is the request to close the present one.
    BOOL Close() { return BOOL(SendMessage(ACM_OPEN)); }
    // Plays from nTo to nTo with a repeat count of 0, which shows that frame and leaves the clip
    // standing there.
    BOOL Seek(UINT nTo) { return BOOL(SendMessage(ACM_PLAY, 0, MAKELPARAM(nTo, nTo))); }
    BOOL IsPlaying() const { return BOOL(SendMessage(ACM_ISPLAYING)); }
};

// ---- tree view ----
// A combo box whose items carry a picture of an image list (the caller keeps the list).
#define WC_COMBOBOXEX "ComboBoxEx32"
#define CBEIF_TEXT 0x00000001
#define CBEIF_IMAGE 0x00000002
#define CBEIF_SELECTEDIMAGE 0x00000004
#define CBEIF_LPARAM 0x00000020
#define CBEM_INSERTITEM (WM_USER + 1)
#define CBEM_SETIMAGELIST (WM_USER + 2)
#define CBEM_GETIMAGELIST (WM_USER + 3)

// mask uses the CBEIF_ bits. Unlike the list and tree records, the position is an INT_PTR and is
// not covered by a mask bit.
typedef struct tagCOMBOBOXEXITEMA
{
    UINT mask;
    INT_PTR iItem; // -1: at the end
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int iOverlay;
    int iIndent;
    LPARAM lParam;
} COMBOBOXEXITEM, *PCOMBOBOXEXITEM;

// The combo box's own messages (selection, item data, count) work on it as on a combo box.
class CComboBoxEx : public CComboBox
{
    DECLARE_DYNAMIC(CComboBoxEx)
public:
    // The index of the new item, or -1.
    int InsertItem(const COMBOBOXEXITEM* pCBItem)
    {
        return int(SendMessage(CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(pCBItem)));
    }
    CImageList* SetImageList(CImageList* pImageList)
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(
            CBEM_SETIMAGELIST, 0,
            reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
    }
};

#define WC_TREEVIEW "SysTreeView32"
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_SHOWSELALWAYS 0x0020

// A pointer to a struct that is not defined here. The compiler keeps tree items apart from other
// handles, and a caller can only store, compare and pass them back.
typedef struct _TREEITEM* HTREEITEM;
// These four are markers, not items. The negative numbers become addresses at the very top of the
// address space, from -65536 to -65533, where no real item lies. Do not dereference them or keep
// them as item handles.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(ULONG_PTR(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(ULONG_PTR(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(ULONG_PTR(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(ULONG_PTR(-0x0FFFD)))

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIS_SELECTED 0x0002
#define TVIS_EXPANDED 0x0020
#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equal to TVE_COLLAPSE and TVE_EXPAND combined, so compare the whole value; a bit test for
// TVE_EXPAND would also accept a toggle.
#define TVE_TOGGLE 0x0003
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_CARET 0x0009
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002
#define TV_FIRST 0x1100
#define TVM_INSERTITEM (TV_FIRST + 0)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEM (TV_FIRST + 12)
#define TVM_SETITEM (TV_FIRST + 13)
// wParam TVSIL_NORMAL, lParam the image list; answers the previous list. The tree does not own it.
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVSIL_NORMAL 0
// lParam the colour (CLR_NONE: the system's); answers the previous one.
#define TVM_SETBKCOLOR (TV_FIRST + 29)
#define TVM_GETBKCOLOR (TV_FIRST + 31)
#define TVN_FIRST (0U - 400U)
#define TVN_SELCHANGING (TVN_FIRST - 1)
#define TVN_SELCHANGED (TVN_FIRST - 2)
#define TVN_ITEMEXPANDING (TVN_FIRST - 5)
#define TVN_ITEMEXPANDED (TVN_FIRST - 6)

// hItem says which item is meant, and mask which of the other fields count. On a get, the caller
// fills in both before the call, along with a buffer and its size if text is wanted.
typedef struct tagTVITEMA
{
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
} TVITEM, TVITEMA, *LPTVITEM;

// Puts the place beside the item: hParent is the item to hang it under, or TVI_ROOT, and
// hInsertAfter is a sibling or one of TVI_FIRST, TVI_LAST and TVI_SORT.
typedef struct tagTVINSERTSTRUCTA
{
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEM item;
} TVINSERTSTRUCT, TVINSERTSTRUCTA, *LPTVINSERTSTRUCT;

// TVN_SELCHANGING/TVN_SELCHANGED (action: TVC_*) and TVN_ITEMEXPANDING/TVN_ITEMEXPANDED (action:
// TVE_EXPAND or TVE_COLLAPSE); nonzero answers to the ...ING ones keep things as they are.
typedef struct tagNMTREEVIEWA
{
    NMHDR hdr;
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
} NMTREEVIEW, *LPNMTREEVIEW;

// Tree wrapper. Items are named by handles, not by index, and the navigation methods all go
// through GetNextItem with a different TVGN_ code. A handle is of no use once its item or an
// ancestor has been deleted.
class CTreeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct)
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(lpInsertStruct)));
    }
    // With the defaults a new item becomes the last one at the top level. Keep the returned handle
    // to add children beneath it.
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    BOOL DeleteItem(HTREEITEM hItem)
    {
        return BOOL(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem)));
    }
    // Deleting an item takes its whole subtree along, so deleting the root marker empties the
    // tree.
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    UINT GetCount() const { return UINT(SendMessage(TVM_GETCOUNT)); }
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    // Gives the first top-level item. To walk a level, take this or GetChildItem and then call
    // GetNextSiblingItem until it returns null; an empty tree returns null at once.
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const
    {
        return GetNextItem(hItem, TVGN_PREVIOUS);
    }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    // The selection belongs to the whole tree, so no starting item is given. Null means that
    // nothing is selected.
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    BOOL SelectItem(HTREEITEM hItem)
    {
        // TVGN_CARET makes this a change of selection. A null hItem clears the selection.
        return BOOL(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem)));
    }
    // Items show image iImage, and iSelectedImage while selected (TVIF_IMAGE, TVIF_SELECTEDIMAGE).
    CImageList* SetImageList(CImageList* pImageList, int nImageListType)
    {
        // Returns the list that was set before, or null, and the caller remains responsible for
        // both lists. The new one must outlive its use by the tree.
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(
            TVM_SETIMAGELIST, WPARAM(nImageListType),
            reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
    }
    COLORREF SetBkColor(COLORREF clr)
    {
        return COLORREF(SendMessage(TVM_SETBKCOLOR, 0, LPARAM(clr)));
    }
    // Expanding or collapsing by the program tells the parent nothing.
    BOOL Expand(HTREEITEM hItem, UINT nCode)
    {
        return BOOL(SendMessage(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    BOOL GetItem(TVITEM* pItem) const
    {
        return BOOL(SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    BOOL SetItem(TVITEM* pItem)
    {
        return BOOL(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
};
