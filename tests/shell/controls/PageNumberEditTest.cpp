// The page number field of the log viewer: "current / total", typed over with the focus.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "shell/PageNumberEdit.h"

#include <gtest/gtest.h>

namespace
{

// Walks one page number field through a single chain of edits, where each step starts from the
// text and current page the last one left. Text typed with the focus is settled either by Enter,
// handed straight to PreTranslateMessage, or by moving the focus to the owner.
CString TextOf(const CWnd& wnd)
{
    CString text;
    wnd.GetWindowText(text);
    return text;
}

TEST(PageNumberEditTest, ShowsThePagesTakesATypedPageOnEnterAndRefusesOnePastTheEnd)
{
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, "Log", WS_POPUP | WS_VISIBLE, 0, 0, 200, 60, nullptr, nullptr));
    CPageNumberEdit field;
    ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 32), &owner, 5));
    EXPECT_TRUE(field.GetStyle() & ES_CENTER);
    field.SetPageCount(12);
    field.SetCurrentPage(3);
    EXPECT_EQ(TextOf(field), "3 / 12");
    EXPECT_TRUE(AfxSaveWindowPng(owner.GetSafeHwnd(), "page-number-edit.png"));

    field.SetFocus();
    EXPECT_EQ(TextOf(field), "3");
    // 20 is above the count of 12, so the typed text is dropped when the focus goes.
    field.SetWindowText("20");
    owner.SetFocus();
    EXPECT_EQ(TextOf(field), "3 / 12") << "a page past the end falls back to the current one";
    EXPECT_EQ(field.GetCurrentPage(), 3);

    field.SetFocus();
    field.SetWindowText("20");
    MSG enter{field.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
    EXPECT_TRUE(field.PreTranslateMessage(&enter)) << "the dialog does not see it";
    EXPECT_EQ(TextOf(field), "3");

    // 0 is not past the end, so Enter makes it the current page and returns FALSE.
    field.SetWindowText("0");
    EXPECT_FALSE(field.PreTranslateMessage(&enter)) << "Enter goes on to the default button";
    EXPECT_EQ(field.GetCurrentPage(), 0);
    field.SetWindowText("7");
    owner.SetFocus();
    EXPECT_EQ(TextOf(field), "7 / 12") << "leaving shows what was typed without turning the page";
    EXPECT_EQ(field.GetCurrentPage(), 0);
    // Setting the page rewrites the text, so the 7 left on show gives way to 5.
    field.SetCurrentPage(5);
    EXPECT_EQ(TextOf(field), "5 / 12");
}

} // namespace
