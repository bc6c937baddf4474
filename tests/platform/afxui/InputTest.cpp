// Real mouse and keyboard input (Qt events as the window system delivers them): each event
// reaches the window as its messages, through PreTranslateMessage, before the standard control
// acts on it; the pump gives queued messages to PreTranslateMessage too.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/PumpingWait.h"
#include "RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <set>
#include <string>
#include <vector>

namespace
{

constexpr UINT kControlId = 1201;
constexpr UINT WM_SPY_POSTED = WM_USER + 55;

bool IsInput(UINT msg)
{
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
           (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEMOVE);
}

// A control whose window records its input messages and can keep some from the control, as a
// subclass handling them without calling the base does.
class Spy : public CWnd
{
public:
    std::vector<UINT> seen;
    std::vector<std::string>* trail = nullptr; // PreTranslateMessage calls, shared with the dialog
    std::set<UINT> keep;
    UINT keepChar = 0;
    UINT takeKey = 0; // a key-down its PreTranslateMessage takes
    LPARAM lastPoint = 0;

    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (IsInput(msg))
        {
            seen.push_back(msg);
            if (msg >= WM_MOUSEFIRST)
                lastPoint = l;
        }
        if (keep.count(msg) || (msg == WM_CHAR && w == keepChar))
            return 0;
        return CWnd::WindowProc(msg, w, l);
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (trail && pMsg->message == WM_KEYDOWN)
            trail->push_back("control " + std::to_string(pMsg->wParam));
        if (pMsg->message == WM_SPY_POSTED)
            seen.push_back(WM_SPY_POSTED);
        return pMsg->message == WM_KEYDOWN && pMsg->wParam == takeKey;
    }
    int Count(UINT msg) const { return int(std::count(seen.begin(), seen.end(), msg)); }
};

// The top-level window the controls sit in; it hears their notifications.
class Host : public CWnd
{
public:
    std::vector<int> codes; // WM_COMMAND notification codes and WM_NOTIFY codes
    Host()
    {
        CreateEx(0, nullptr, "Input", WS_POPUP | WS_VISIBLE, 0, 0, 360, 240, nullptr, nullptr);
    }

    BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* r) override
    {
        if (msg == WM_COMMAND && LOWORD(w) == kControlId)
            codes.push_back(HIWORD(w));
        if (msg == WM_NOTIFY)
            codes.push_back(int(reinterpret_cast<NMHDR*>(l)->code));
        return CWnd::OnWndMsg(msg, w, l, r);
    }
};

QWindow* WindowOf(HWND hwnd)
{
    return AfxWidgetOf(hwnd)->window()->windowHandle();
}

// A point of a control's client area in its top-level window's coordinates.
QPoint InWindow(HWND control, QPoint client)
{
    QWidget* w = AfxWidgetOf(control);
    return w->mapTo(w->window(), client);
}

void Click(HWND control, QPoint client)
{
    QTest::mouseClick(WindowOf(control), Qt::LeftButton, {}, InWindow(control, client));
}

struct ClickCase
{
    const char* name;
    LPCSTR cls;
    DWORD style;
    // Whether the control did what a click does.
    bool (*acted)(Host& host, Spy& spy);
};

bool Clicked(Host& host, Spy&)
{
    return std::count(host.codes.begin(), host.codes.end(), BN_CLICKED) == 1;
}

bool RowSelected(Host&, Spy& spy)
{
    return spy.SendMessage(LVM_GETITEMSTATE, 0, LVIS_SELECTED) != 0;
}

bool ItemChosen(Host&, Spy& spy)
{
    return spy.SendMessage(LB_GETCURSEL) == 0;
}

bool Checked(Host&, Spy& spy)
{
    return spy.SendMessage(BM_GETCHECK) == BST_CHECKED;
}

const ClickCase kClickCases[] = {
    {"PushButton", "BUTTON", BS_PUSHBUTTON, Clicked},
    {"CheckBox", "BUTTON", BS_AUTOCHECKBOX, Checked},
    {"OwnerDrawnButton", "BUTTON", BS_OWNERDRAW, Clicked},
    {"ReportList", WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL, RowSelected},
    {"ListBox", "LISTBOX", LBS_NOTIFY, ItemChosen},
};

// A report list's one column and its one row.
void AddOneRow(CWnd& list)
{
    LVCOLUMN col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 180;
    col.pszText = const_cast<LPSTR>("Site");
    list.SendMessage(LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPSTR>("North gate");
    list.SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
}

class RealClick : public ::testing::TestWithParam<ClickCase>
{
protected:
    void Make(bool keepDown)
    {
        const ClickCase& c = GetParam();
        ASSERT_TRUE(m_spy.CreateEx(0, c.cls, "Press", WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style,
                                   CRect(20, 20, 220, 120), &m_host, kControlId));
        if (std::string(c.cls) == WC_LISTVIEW)
            AddOneRow(m_spy);
        if (std::string(c.cls) == "LISTBOX")
            m_spy.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("North gate"));
        if (keepDown)
            m_spy.keep = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    }

    // A point on the control's first row (or anywhere on a button).
    QPoint Target()
    {
        RECT row{};
        if (std::string(GetParam().cls) == WC_LISTVIEW)
        {
            m_spy.SendMessage(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
            return QPoint(40, (row.top + row.bottom) / 2);
        }
        if (std::string(GetParam().cls) == "LISTBOX")
            return QPoint(40, 6);
        return QPoint(8, 50); // a check box's box stands in the middle
    }

    Host m_host;
    Spy m_spy;
};

TEST_P(RealClick, ReachesTheWindowFirstAndTheControlActsOnTheDefaultProcessing)
{
    Make(false);
    const QPoint at = Target();
    Click(m_spy.m_hWnd, at);
    EXPECT_EQ(m_spy.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(m_spy.Count(WM_LBUTTONUP), 1);
    EXPECT_EQ(SHORT(LOWORD(m_spy.lastPoint)), at.x()) << "client coordinates of the control";
    EXPECT_EQ(SHORT(HIWORD(m_spy.lastPoint)), at.y());
    EXPECT_TRUE(GetParam().acted(m_host, m_spy));
    EXPECT_EQ(::GetFocus(), m_spy.m_hWnd) << "a click takes the focus";
}

TEST_P(RealClick, AWindowThatKeepsTheClickKeepsItFromTheControl)
{
    Make(true);
    Click(m_spy.m_hWnd, Target());
    EXPECT_EQ(m_spy.Count(WM_LBUTTONDOWN), 1);
    EXPECT_FALSE(GetParam().acted(m_host, m_spy));
}

INSTANTIATE_TEST_SUITE_P(Controls, RealClick, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
// A plain window that notes the mouse messages and the cursor questions it gets, in order.
class CursorAsker : public CWnd
{
public:
    std::vector<std::pair<UINT, UINT>> seen; // message, and for WM_SETCURSOR the mouse message
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (msg == WM_SETCURSOR)
            seen.emplace_back(msg, HIWORD(l));
        else if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)
            seen.emplace_back(msg, 0);
        return CWnd::WindowProc(msg, w, l);
    }
};
} // namespace

// A window deciding a press by what the cursor stands over (an area's handle) is asked for the
// cursor just before each press, even when no move came before it.
TEST(RealPress, IsPrecededByTheCursorQuestion)
{
    CursorAsker window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Areas", WS_POPUP | WS_VISIBLE, 0, 0, 200, 160, nullptr,
                                nullptr));
    for (const auto& [button, message] : {std::pair{Qt::LeftButton, UINT(WM_LBUTTONDOWN)},
                                          std::pair{Qt::RightButton, UINT(WM_RBUTTONDOWN)}})
    {
        window.seen.clear();
        QTest::mousePress(WindowOf(window.m_hWnd), button, {}, QPoint(50, 40));
        QTest::mouseRelease(WindowOf(window.m_hWnd), button, {}, QPoint(50, 40));
        const auto press =
            std::find(window.seen.begin(), window.seen.end(), std::pair<UINT, UINT>(message, 0));
        ASSERT_NE(press, window.seen.end());
        ASSERT_NE(press, window.seen.begin());
        EXPECT_EQ(*(press - 1), (std::pair<UINT, UINT>(WM_SETCURSOR, message)));
    }
    window.DestroyWindow();
}

// A report list tells a click or double click below its rows as one on no row (-1), as on a
// row with the row, whether the click is real or sent as messages.
TEST(RealClickOnAList, BelowTheRowsIsNoRow)
{
    class ListHost : public Host
    {
    public:
        std::vector<std::pair<UINT, int>> notes;
        BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* r) override
        {
            if (msg == WM_NOTIFY)
            {
                const auto* nm = reinterpret_cast<const NMLISTVIEW*>(l);
                if (nm->hdr.code == NM_CLICK || nm->hdr.code == NM_DBLCLK)
                    notes.emplace_back(nm->hdr.code, nm->iItem);
            }
            return Host::OnWndMsg(msg, w, l, r);
        }
    } host;
    Spy list;
    ASSERT_TRUE(list.CreateEx(0, WC_LISTVIEW, "",
                              WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL,
                              CRect(20, 20, 220, 160), &host, kControlId));
    AddOneRow(list);
    RECT row{};
    list.SendMessage(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const QPoint onRow(40, (row.top + row.bottom) / 2);
    const QPoint below(40, 120);
    using Notes = std::vector<std::pair<UINT, int>>;

    Click(list.m_hWnd, onRow);
    Click(list.m_hWnd, below);
    EXPECT_EQ(host.notes, (Notes{{NM_CLICK, 0}, {NM_CLICK, -1}}));
    host.notes.clear();
    QTest::mouseDClick(WindowOf(list.m_hWnd), Qt::LeftButton, {}, InWindow(list.m_hWnd, below));
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.back(), (std::pair<UINT, int>{NM_DBLCLK, -1}));

    // The same by messages: the row is chosen, then no row and the selection is gone.
    host.notes.clear();
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onRow.x(), onRow.y()));
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(below.x(), below.y()));
    EXPECT_EQ(host.notes, (Notes{{NM_CLICK, 0}, {NM_CLICK, -1}}));
    EXPECT_EQ(list.SendMessage(LVM_GETITEMSTATE, 0, LVIS_SELECTED), 0);
}

TEST(RealKeys, EachKeyIsKeyDownCharacterAndKeyUpAndAWindowCanKeepACharacter)
{
    Host host;
    Spy edit;
    ASSERT_TRUE(edit.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                              CRect(10, 10, 200, 34), &host, kControlId));
    edit.keepChar = 'x';
    Click(edit.m_hWnd, QPoint(5, 5));
    for (char c : std::string("axb"))
        QTest::keyClick(WindowOf(edit.m_hWnd), c);
    QTest::keyClick(WindowOf(edit.m_hWnd), Qt::Key_Left);
    QTest::keyClick(WindowOf(edit.m_hWnd), Qt::Key_Backspace);
    char text[32] = {};
    edit.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "b") << "x kept by the window; Left and Backspace reach the field";
    EXPECT_EQ(edit.Count(WM_KEYDOWN), 5);
    EXPECT_EQ(edit.Count(WM_CHAR), 4) << "Left makes no character";
    EXPECT_EQ(edit.Count(WM_KEYUP), 5);
}

TEST(RealKeys, AnEditableComboBoxTypesThroughItsWindow)
{
    Host host;
    Spy combo;
    ASSERT_TRUE(combo.CreateEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN,
                               CRect(10, 10, 200, 200), &host, kControlId));
    combo.SetFocus();
    QTest::keyClick(WindowOf(combo.m_hWnd), 'q');
    QTest::keyClick(WindowOf(combo.m_hWnd), 'z');
    char text[32] = {};
    combo.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "qz");
    EXPECT_EQ(combo.Count(WM_CHAR), 2);
}

// A dialog with an edit field and OK/Cancel that records how its keys went.
class KeyDialog : public CDialog
{
public:
    std::vector<std::string> trail;
    Spy m_edit;

    KeyDialog()
    {
        static const AFX_DLGTEMPLATE tmpl{
            0,
            "Keys",
            300,
            140,
            WS_POPUP | WS_CAPTION | WS_VISIBLE,
            0,
            nullptr,
            0,
            {{"BUTTON", "OK", IDOK, 20, 90, 80, 24, BS_DEFPUSHBUTTON | WS_TABSTOP},
             {"BUTTON", "Cancel", IDCANCEL, 120, 90, 80, 24, BS_PUSHBUTTON | WS_TABSTOP}}};
        CreateIndirect(tmpl);
        m_edit.trail = &trail;
        m_edit.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(20, 20, 200, 44),
                        this, kControlId);
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
            trail.push_back("dialog " + std::to_string(pMsg->wParam));
        return CDialog::PreTranslateMessage(pMsg);
    }
    void OnOK() override { trail.push_back("OK"); }
    void OnCancel() override { trail.push_back("Cancel"); }
};

TEST(PreTranslate, KeysGoFromTheControlUpToTheDialogWhichActsOnTabEnterAndEscape)
{
    KeyDialog dlg;
    QWindow* window = WindowOf(dlg.m_hWnd);
    dlg.m_edit.SetFocus();

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(dlg.trail, (std::vector<std::string>{"control 27", "dialog 27", "Cancel"}));
    EXPECT_EQ(dlg.m_edit.Count(WM_KEYDOWN), 0) << "the dialog took Escape before the field";

    dlg.trail.clear();
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(dlg.trail, (std::vector<std::string>{"control 13", "dialog 13", "OK"}));

    dlg.trail.clear();
    dlg.m_edit.takeKey = VK_F1 + 1;
    QTest::keyClick(window, Qt::Key_F2);
    EXPECT_EQ(dlg.trail, (std::vector<std::string>{"control 113"})) << "taken by the control";
    EXPECT_EQ(dlg.m_edit.Count(WM_KEYDOWN), 0);

    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDOK) << "Tab moves to the next tab stop";
    dlg.trail.clear();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(dlg.trail.back(), "Cancel") << "Escape on a button is the dialog's too";
}

TEST(PreTranslate, ThePumpOffersQueuedMessagesToTheWindowFirst)
{
    Host host;
    Spy spy;
    ASSERT_TRUE(spy.CreateEx(0, nullptr, "Spy", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host,
                             kControlId));
    ASSERT_TRUE(spy.PostMessage(WM_SPY_POSTED));
    EXPECT_TRUE(RunEventsUntil([&] { return spy.Count(WM_SPY_POSTED) == 1; }));
}

// A modal dialog with one button, clicked by the mouse once it runs; it may open another one.
class ClickDialog : public CDialog
{
public:
    explicit ClickDialog(CWnd* owner, ClickDialog* inner = nullptr) : m_inner(inner)
    {
        m_pParentWnd = owner;
        m_nIDTemplate = kTemplateId;
    }
    static constexpr UINT kTemplateId = 31801;
    ClickDialog* m_inner;
    bool m_enabledWhenClicked = false;
    INT_PTR m_innerResult = 0;

    void OnOK() override
    {
        if (m_inner)
            m_innerResult = m_inner->DoModal();
        EndDialog(IDOK);
    }
};

const AFX_DLGTEMPLATE kClickTemplate{ClickDialog::kTemplateId,
                                     "Click",
                                     200,
                                     100,
                                     WS_POPUP | WS_CAPTION,
                                     0,
                                     nullptr,
                                     0,
                                     {{"BUTTON", "OK", IDOK, 20, 40, 80, 24, BS_PUSHBUTTON}}};
AFX_DLGTEMPLATE_REGISTRAR g_clickTemplate(kClickTemplate);

TEST(RealClick, AModalDialogOpenedFromAModalDialogTakesTheMouse)
{
    Host host;
    ClickDialog inner(nullptr);
    ClickDialog outer(&host, &inner);
    inner.m_pParentWnd = &outer;
    // Each dialog, once it runs, is clicked on its OK button by the mouse.
    AfxSetModalHook(
        [](CWnd& dlg) -> INT_PTR
        {
            auto& d = static_cast<ClickDialog&>(dlg);
            HWND ok = ::GetDlgItem(d.m_hWnd, IDOK);
            d.m_enabledWhenClicked = ::IsWindowEnabled(d.m_hWnd) && AfxWidgetOf(ok)->isEnabled();
            Click(ok, QPoint(10, 10));
            return IDABORT; // only if the click did not end it
        });
    const INT_PTR result = outer.DoModal();
    AfxSetModalHook(nullptr);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(outer.m_innerResult, IDOK) << "the inner dialog ended by the click";
    EXPECT_TRUE(outer.m_enabledWhenClicked);
    EXPECT_TRUE(inner.m_enabledWhenClicked) << "its owner, the outer dialog, is disabled";
}

} // namespace

// While a window's input is held (a request of it runs), clicks and keys meant for it and its
// controls are dropped and nothing is disabled or repainted; a window it opened meanwhile still
// takes input, and once the hold ends the controls act again.
TEST(InputHold, AHeldWindowDropsItsInputAndStaysAsItWas)
{
    Host host;
    Spy button;
    ASSERT_TRUE(button.CreateEx(0, "BUTTON", "Send", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                CRect(20, 20, 220, 120), &host, kControlId));
    Spy opened;
    ASSERT_TRUE(opened.CreateEx(0, "BUTTON", "OK", WS_POPUP | WS_VISIBLE, CRect(400, 20, 500, 60),
                                &host, 0));
    button.SetFocus();
    {
        CInputHold hold(host.m_hWnd);
        Click(button.m_hWnd, QPoint(10, 10));
        QTest::keyClick(WindowOf(button.m_hWnd), Qt::Key_Space);
        EXPECT_TRUE(button.seen.empty());
        EXPECT_TRUE(host.codes.empty());
        EXPECT_TRUE(host.IsWindowEnabled());
        EXPECT_TRUE(button.IsWindowEnabled());
        Click(opened.m_hWnd, QPoint(10, 10));
        EXPECT_EQ(opened.Count(WM_LBUTTONDOWN), 1);
    }
    Click(button.m_hWnd, QPoint(10, 10));
    EXPECT_EQ(button.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(std::count(host.codes.begin(), host.codes.end(), BN_CLICKED), 1);
    opened.DestroyWindow();
}
