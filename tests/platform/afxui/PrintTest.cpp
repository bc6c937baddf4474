/*
 * Prints a two-page document to a PDF through the print dialog's device context, then reads it
 * back with the external tools pdfinfo and pdftotext, which must be installed. The output path is
 * set before the dialog runs.
 */
#include "afx/AfxWin.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

// Returns the command's standard output; a command that cannot be started gives an empty string,
// and the exit status is ignored.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r"))
    {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

TEST(Print, PagesGoToAPdfFile)
{
    const TempFolder folder("norvale-print");
    const auto path = folder.Path() / "print.pdf";
    AfxSetPrintToFile(path.c_str());
    CPrintDialog dlg(FALSE);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CDC dc;
    ASSERT_TRUE(dc.Attach(dlg.GetPrinterDC()));
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
    EXPECT_GT(dc.GetDeviceCaps(VERTRES), 3000); // A4 at 300 dpi
    ASSERT_GT(dc.StartDoc("Site list"), 0);
    CFont font;
    // At 300 dpi a height of 50 units is a sixth of an inch, or 12 points.
    font.CreateFont(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    CFont* old = dc.SelectObject(&font);
    for (int page = 1; page <= 2; ++page)
    {
        ASSERT_GT(dc.StartPage(), 0);
        char line[64];
        std::snprintf(line, sizeof line, "Site list page %d", page);
        dc.TextOut(200, 200, line);
        dc.Rectangle(150, 150, 2000, 400);
        ASSERT_GT(dc.EndPage(), 0);
    }
    // The font is destroyed before the device context, so it is deselected first.
    dc.SelectObject(old);
    ASSERT_GT(dc.EndDoc(), 0);
    dc.DeleteDC();
    AfxSetPrintToFile(nullptr);

    const std::string info = run("pdfinfo '" + path.string() + "'");
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // Skips the six characters of "Pages:"; stoi passes over the padding.
    EXPECT_EQ(std::stoi(info.substr(at + 6)), 2) << info;
    const std::string text = run("pdftotext '" + path.string() + "' -");
    EXPECT_NE(text.find("Site list page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Site list page 2"), std::string::npos) << text;
    std::filesystem::remove(path); // the next document starts from no file

    // A page cannot start outside a document.
    CPrintDialog again(FALSE);
    AfxSetPrintToFile(path.c_str());
    ASSERT_EQ(again.DoModal(), IDOK);
    AfxSetPrintToFile(nullptr);
    EXPECT_EQ(StartPage(again.GetPrinterDC()), SP_ERROR);
    // This handle was never attached to a CDC, so it is deleted directly.
    DeleteDC(again.GetPrinterDC());
}

} // namespace
