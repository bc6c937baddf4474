// Controls holding a site's text: shown and given back in the station's ANSI code page, the very
// bytes given while the operator leaves the text as it was, and what the operator types kept to
// the code page's characters and to the limit's bytes.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "win/CodePage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <string>

namespace
{

constexpr UINT kEditId = 300;

class AnsiTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                    400, 300, nullptr, nullptr));
    }
    // The code page outlives the test that set it, so it is put back to 0 before another test
    // runs.
    void TearDown() override { win::SetAnsiCodePage(0); }

    // A control of the class and style on the host, holding a site's text.
    HWND Make(const char* cls, DWORD style, UINT id = kEditId)
    {
        // For a child window the menu argument carries the control's id, hence the cast.
        HWND hwnd = ::CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 300, 150,
                                     m_host.m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(id)), nullptr,
                                     nullptr);
        EXPECT_TRUE(hwnd);
        // Marks this one control as holding a site's text; controls without the mark treat their
        // text as UTF-8.
        EXPECT_TRUE(AfxSetAnsiText(hwnd));
        return hwnd;
    }
    // Finds the Qt field inside a single-line control. A multi-line one holds a QPlainTextEdit
    // instead, so this would give null there.
    static QLineEdit* Line(HWND hwnd) { return AfxWidgetOf(hwnd)->findChild<QLineEdit*>(); }
    static std::string Text(HWND hwnd)
    {
        // The length leaves out the terminating zero, so the buffer gets one byte more and is then
        // cut to the count really copied. Four bytes of text need a buffer of five.
        const int n = ::GetWindowTextLength(hwnd);
        std::string text(size_t(n) + 1, '\0');
        text.resize(size_t(::GetWindowText(hwnd, text.data(), n + 1)));
        return text;
    }
    // One character typed into the control's Qt field as the keyboard sends it.
    static void Type(QWidget* field, const QString& text)
    {
        // The character travels as the event's text, not as a key code, so letters that no key
        // constant covers can be typed as well.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    static void Backspace(QWidget* field) { QTest::keyClick(field, Qt::Key_Backspace); }

    CWnd m_host;
};

TEST_F(AnsiTextTest, ASitesTextShowsInTheCodePageAndComesBackAsTheBytesGiven)
{
    // The same four bytes C1 A4 B9 AE appear under three code pages: two Korean characters in 949,
    // four Latin ones in 1252, and four marks in UTF-8, where none of them starts a character.
    const struct
    {
        UINT codePage;
        const char* bytes;
        const char* shown;
    } cases[] = {
        {949, "\xC1\xA4\xB9\xAE", "정문"},
        {1252, "Caf\xE9", "Café"},
        {1252, "\xC1\xA4\xB9\xAE", "Á¤¹®"},
        {CP_UTF8, "Caf\xC3\xA9", "Café"},
        // Bytes no character of the code page begins with: marked, and still given back.
        {CP_UTF8, "Caf\xE9", "Caf\uFFFD"},
        {CP_UTF8, "\xC1\xA4\xB9\xAE", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {949, "A\xC1", "A\uFFFD"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + c.shown);
        // Has to come before the texts are set, since the controls decode the bytes with the code
        // page in force.
        win::SetAnsiCodePage(c.codePage);
        const HWND line = Make("EDIT", 0, kEditId);
        const HWND multi = Make("EDIT", ES_MULTILINE | ES_WANTRETURN, kEditId + 1);
        const HWND combo = Make("COMBOBOX", CBS_DROPDOWN, kEditId + 2);
        for (HWND hwnd : {line, multi, combo})
            ::SetWindowText(hwnd, c.bytes);
        EXPECT_EQ(Line(line)->text().toStdString(), c.shown);
        EXPECT_EQ(AfxWidgetOf(multi)->findChild<QPlainTextEdit*>()->toPlainText().toStdString(),
                  c.shown);
        EXPECT_EQ(AfxWidgetOf(combo)->findChild<QComboBox*>()->currentText().toStdString(),
                  c.shown);
        for (HWND hwnd : {line, multi, combo})
        {
            EXPECT_EQ(Text(hwnd), c.bytes);
            ::DestroyWindow(hwnd);
        }
    }
}

TEST_F(AnsiTextTest, TheProgramsOwnTextStaysUtf8)
{
    win::SetAnsiCodePage(949);
    // Created directly rather than through Make, so the control does not carry the mark for a
    // site's text.
    HWND own = ::CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20,
                                m_host.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_TRUE(own);
    ::SetWindowText(own, "Café");
    EXPECT_EQ(Line(own)->text().toStdString(), "Café");
    EXPECT_FALSE(AfxIsAnsiText(own));

    // Made a site's text after it was given one, it shows that as the code page reads it.
    ::SetWindowText(own, "\xC1\xA4");
    // Setting the mark decodes the bytes already held once more: C1 A4 is one character in 949.
    // Removing it reads them as UTF-8 again, which yields two marks.
    ASSERT_TRUE(AfxSetAnsiText(own));
    EXPECT_EQ(Line(own)->text().toStdString(), "정");
    EXPECT_EQ(Text(own), "\xC1\xA4");
    ASSERT_TRUE(AfxSetAnsiText(own, FALSE));
    EXPECT_EQ(Line(own)->text().toStdString(), "\uFFFD\uFFFD");
}

TEST_F(AnsiTextTest, WhatTheOperatorTypesIsWrittenInTheCodePageWithinTheLimit)
{
    win::SetAnsiCodePage(949);
    const HWND edit = Make("EDIT", 0);
    ::SendMessage(edit, EM_LIMITTEXT, 4, 0); // bytes
    QLineEdit* field = Line(edit);
    Type(field, "정문정");
    EXPECT_EQ(field->text().toStdString(), "정문") << "a third character takes six bytes";
    EXPECT_EQ(Text(edit), "\xC1\xA4\xB9\xAE");
    // Removing one character frees two of the four bytes. The Thai letter is refused and uses no
    // room, so A and B fit: 2 + 1 + 1 = 4.
    Backspace(field);
    Type(field, "ก"); // Thai: not in the code page
    Type(field, "AB");
    EXPECT_EQ(field->text().toStdString(), "정AB");
    // The literal is split because a hex escape takes as many hex digits as follow, and A and B
    // would be read as part of it.
    EXPECT_EQ(Text(edit), "\xC1\xA4"
                          "AB");
    EXPECT_EQ(::SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 4);

    win::SetAnsiCodePage(1252);
    const HWND latin = Make("EDIT", 0, kEditId + 1);
    Type(Line(latin), "Café€");
    // In code page 1252 the é is the single byte E9 and the euro sign is 80.
    EXPECT_EQ(Text(latin), "Caf\xE9\x80");
}

TEST_F(AnsiTextTest, AnUnreadableTextStaysUntilTheOperatorTakesItsMarksAway)
{
    win::SetAnsiCodePage(CP_UTF8);
    const HWND edit = Make("EDIT", 0);
    ::SetWindowText(edit, "Caf\xE9");
    QLineEdit* field = Line(edit);
    // Puts the cursor behind the mark, so that the typing and the Backspace below act at the end
    // of the text.
    field->setCursorPosition(int(field->text().size()));
    Type(field, "s"); // would send the mark's own bytes
    EXPECT_EQ(Text(edit), "Caf\xE9");
    // Once the mark is gone the text is plain "Caf", which the code page can express, so the
    // edited text replaces the kept bytes.
    Backspace(field);
    Type(field, "é");
    EXPECT_EQ(Text(edit), "Caf\xC3\xA9");
}

TEST_F(AnsiTextTest, ATextLongerThanTheLimitMayOnlyShrink)
{
    // The program may set a text above the limit. After that a change is taken only if it makes
    // the text shorter: six bytes may become five, but five may not become six again, although
    // both exceed the limit of three.
    win::SetAnsiCodePage(1252);
    const HWND edit = Make("EDIT", 0);
    ::SendMessage(edit, EM_LIMITTEXT, 3, 0);
    ::SetWindowText(edit, "abcdef");
    QLineEdit* field = Line(edit);
    field->setCursorPosition(6);
    Type(field, "x");
    EXPECT_EQ(Text(edit), "abcdef");
    Backspace(field);
    EXPECT_EQ(Text(edit), "abcde");
    Type(field, "x");
    EXPECT_EQ(Text(edit), "abcde");
}

TEST_F(AnsiTextTest, AMultiLineTextKeepsItsBytesAndRefusesWhatTheCodePageLacks)
{
    win::SetAnsiCodePage(949);
    const HWND edit = Make("EDIT", ES_MULTILINE | ES_WANTRETURN);
    ::SendMessage(edit, EM_LIMITTEXT, 6, 0);
    // Six bytes as given, with CR LF counted as two. While typing, the line break counts as one
    // byte, so adding A gives 2 + 1 + 2 + 1 = 6 and is accepted, and B would make seven.
    const char note[] = "\xC1\xA4\r\n\xB9\xAE";
    ::SetWindowText(edit, note);
    EXPECT_EQ(Text(edit), note) << "its line break as given";
    auto* field = AfxWidgetOf(edit)->findChild<QPlainTextEdit*>();
    field->moveCursor(QTextCursor::End);
    Type(field, "ก");
    // A refused character must not count as an edit, or the text would be encoded anew and could
    // lose its line break as given.
    EXPECT_EQ(Text(edit), note);
    Type(field, "A");
    EXPECT_EQ(field->toPlainText().toStdString(), "정\n문A");
    Type(field, "B"); // seven bytes
    EXPECT_EQ(field->toPlainText().toStdString(), "정\n문A");
}

} // namespace
