// The remote terminal's input line: characters forwarded, lines kept at the top of the list.
#include "afx/AfxWin.h"
#include "remotesetup/TerminalComboBox.h"

#include "afx/AfxQt.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>

namespace
{

// Checks a combo box that passes typed input on to another window, with a recording window as both
// its parent and its target. The first test hands hand-built messages straight to
// PreTranslateMessage, so it controls the repeat flag. The second sends key clicks through Qt, so
// the pre-translation must be reached by normal dispatch.
class Terminal : public CWnd
{
public:
    std::string m_received;
    BOOL OnWndMsg(UINT message, WPARAM w, LPARAM l, LRESULT* r) override
    {
        // Enter arrives here as a character too, so it is recorded as '\r'.
        if (message == WM_CHAR)
            m_received += char(w);
        return CWnd::OnWndMsg(message, w, l, r);
    }
};

TEST(TerminalComboBoxTest, ForwardsCharactersAndKeepsAHeldEnterLineOnce)
{
    Terminal terminal;
    ASSERT_TRUE(terminal.CreateEx(0, nullptr, "Terminal", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr));
    CTerminalComboBox combo;
    ASSERT_TRUE(
        combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 200, 120), &terminal, 10));
    combo.SetTargetWindow(terminal.GetSafeHwnd());

    MSG ch{combo.GetSafeHwnd(), WM_CHAR, 'l', 1, 0, {0, 0}};
    EXPECT_FALSE(combo.PreTranslateMessage(&ch));
    ch.wParam = 's';
    EXPECT_FALSE(combo.PreTranslateMessage(&ch));
    // The messages above were never dispatched, so the field's text has to be set by hand.
    combo.SetWindowText("ls");

    MSG enter{combo.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
    EXPECT_TRUE(combo.PreTranslateMessage(&enter));
    // Bit 30 of lParam marks a key that was already down, which makes the next two messages
    // auto-repeats: each still sends '\r', but none adds a list entry.
    enter.lParam = 1 | (LPARAM(1) << 30);
    EXPECT_TRUE(combo.PreTranslateMessage(&enter));
    EXPECT_TRUE(combo.PreTranslateMessage(&enter));
    EXPECT_EQ(terminal.m_received, "ls\r\r\r");
    ASSERT_EQ(combo.GetCount(), 1);

    combo.SetWindowText("pwd");
    // Clearing bit 30 makes each call a fresh press, so the count goes from 1 to 3.
    enter.lParam = 1;
    combo.PreTranslateMessage(&enter);
    combo.PreTranslateMessage(&enter); // a second press of the same line is kept again
    ASSERT_EQ(combo.GetCount(), 3);
    CString first;
    combo.GetLBText(0, first);
    EXPECT_EQ(first, "pwd");
    CString text;
    combo.GetWindowText(text);
    EXPECT_EQ(text, "pwd") << "the line stays in the field";
}

TEST(TerminalComboBoxTest, TypedKeysGoThroughItsPreTranslation)
{
    Terminal terminal;
    ASSERT_TRUE(terminal.CreateEx(0, nullptr, "Terminal", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr));
    CTerminalComboBox combo;
    ASSERT_TRUE(
        combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 200, 120), &terminal, 10));
    combo.SetTargetWindow(terminal.GetSafeHwnd());
    // Qt delivers a window's key events to its focus widget, so focus must be set before the
    // clicks.
    combo.SetFocus();
    QWindow* window = AfxWidgetOf(terminal.GetSafeHwnd())->windowHandle();
    QTest::keyClick(window, 'l');
    QTest::keyClick(window, 's');
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(terminal.m_received, "ls\r");
    ASSERT_EQ(combo.GetCount(), 1);
    CString first;
    combo.GetLBText(0, first);
    EXPECT_EQ(first, "ls");
}

} // namespace
