// The wait cursor of slow work on the user-interface thread: shown over the program while a
// guard lives, nested guards end with the last, and Restore brings it back once changed.
#include "afx/AfxQt.h"
#include "afx/WaitCursor.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

namespace
{
TEST(WaitCursor, ShowsWhileAGuardLivesAndNestedGuardsEndWithTheLast)
{
    AfxEnsureApplication();
    EXPECT_FALSE(AfxIsWaitCursorShown());
    {
        CWaitCursor outer;
        EXPECT_TRUE(AfxIsWaitCursorShown());
        {
            CWaitCursor inner;
            EXPECT_TRUE(AfxIsWaitCursorShown());
        }
        EXPECT_TRUE(AfxIsWaitCursorShown());
    }
    EXPECT_FALSE(AfxIsWaitCursorShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, RestoreShowsItAgainAfterTheCursorWasChanged)
{
    AfxEnsureApplication();
    {
        CWaitCursor wait;
        QGuiApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
        EXPECT_FALSE(AfxIsWaitCursorShown());
        wait.Restore();
        EXPECT_TRUE(AfxIsWaitCursorShown());
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
} // namespace
