/*
 * Prints a list control into a PDF file and reads the result back with the command-line tools
 * pdfinfo and pdftotext. A print job forwards each step of the print loop to the list printer,
 * which splits the rows into pages and draws titles and footers. The fixture builds a list of
 * three columns and directs printing to a file; this has to happen before a job starts. The tests
 * then compare page counts and page text with the printer's own counters.
 */
#include "ControlFixture.h"

#include "ctrl/ListCtrlPrint.h"
#include "ctrl/PrintInDlg.h"

#include "afx/PrintDialog.h"
#include "lang/LangManager.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{

// The log window's way of printing: a print loop that hands every step to a list printer.
class ListPrintJob : public CPrintInDlg
{
public:
    CListCtrlPrint printer;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override { return printer.OnPreparePrinting(pInfo); }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        printer.OnBeginPrinting(pDC, pInfo);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override { printer.OnPrint(pDC, pInfo); }
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override { printer.OnEndPrinting(pDC, pInfo); }
};

// Returns what the command writes to its standard output. If the pipe cannot be opened the loop
// does not run and the result is empty. The pointer closes the pipe on every way out.
std::string Run(const std::string& command)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buf[4096];
    while (pipe && fgets(buf, sizeof buf, pipe.get()))
        out += buf;
    return out;
}

// Returns -1 when the output has no "Pages:" entry, for example because the file is missing or
// unreadable. The 6 skips the length of "Pages:", and stoi skips the blanks before the number.
int PageCount(const std::string& pdf)
{
    const std::string info = Run("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// Both the first and the last page are set to the same number, so the text of just one page comes
// back. In raw mode the text keeps the order in which it was drawn.
std::string PageText(const std::string& pdf, int page)
{
    const std::string p = std::to_string(page);
    return Run("pdftotext -raw -f " + p + " -l " + p + " '" + pdf + "' - 2>/dev/null");
}

class ListCtrlPrintTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(CLangManager::LoadLanguage("English(US)", 0));
        ASSERT_TRUE(
            list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 280), &parent, 9));
        list.InsertColumn(0, "Time", LVCFMT_LEFT, 120);
        list.InsertColumn(1, "Kind", LVCFMT_CENTER, 80);
        list.InsertColumn(2, "Camera", LVCFMT_RIGHT, 70);
        pdf = (dir / "log.pdf").string();
        AfxSetPrintToFile(pdf.c_str());
    }
    void TearDown() override
    {
        // The redirection is global, so undo it before other tests print.
        AfxSetPrintToFile(nullptr);
        ControlTest::TearDown();
    }
    void Fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
        {
            list.InsertItem(i, ("row " + std::to_string(i)).c_str());
            list.SetItemText(i, 1, "Motion");
            // Cameras run from 1 to 16 and start over: row 15 gets 16 and row 16 gets 1.
            list.SetItemText(i, 2, std::to_string(i % 16 + 1).c_str());
        }
    }

    CListCtrl list;
    std::string pdf;
};

TEST_F(ListCtrlPrintTest, RowsBreakIntoPagesWithTheirFooter)
{
    ListPrintJob job;
    job.printer.SetListCtrl(&list);
    job.printer.SetAppName("Norvale");
    job.printer.SetDocTitle("Log Search Result: 2026-12-01 ~ 2026-12-14");
    job.printer.SetMarginLeftPix(999); // replaced by the defaults when the job starts
    // The page holds a known number of rows; fill two pages and one row more.
    {
        Fill(1);
        job.Print();
        ASSERT_EQ(PageCount(pdf), 1);
    }
    // How many rows fit is known only after a job has laid out a page, so the one-row job comes
    // first and the real row count is built from its result.
    const int perPage = job.printer.GetPageRowsCount();
    ASSERT_GT(perPage, 1);
    EXPECT_EQ(job.printer.GetMarginLeftPix(), 200);
    list.DeleteAllItems();
    Fill(2 * perPage + 1);
    job.Print();
    ASSERT_EQ(PageCount(pdf), 3);
    EXPECT_EQ(job.printer.GetPageCount(), 3);
    const std::string first = PageText(pdf, 1);
    EXPECT_NE(first.find("Log Search Result: 2026-12-01 ~ 2026-12-14"), std::string::npos) << first;
    EXPECT_NE(first.find("Camera"), std::string::npos);
    EXPECT_NE(first.find("row 0 "), std::string::npos);
    // The blank after the number keeps "row 1 " from matching "row 10". If a page held 40 rows,
    // the first would end with row 39, and the 81 rows would leave only row 80 for page 3.
    EXPECT_NE(first.find("row " + std::to_string(perPage - 1) + " "), std::string::npos);
    EXPECT_EQ(first.find("row " + std::to_string(perPage) + " "), std::string::npos);
    EXPECT_NE(first.find("Page 1 / 3"), std::string::npos);
    const std::string last = PageText(pdf, 3);
    EXPECT_NE(last.find("row " + std::to_string(2 * perPage) + " "), std::string::npos);
    EXPECT_EQ(last.find("row " + std::to_string(2 * perPage - 1) + " "), std::string::npos);
    EXPECT_NE(last.find("Page 3 / 3"), std::string::npos);
    EXPECT_NE(last.find("Norvale"), std::string::npos);
}

TEST_F(ListCtrlPrintTest, EmptyListStartsAndEndsAJobWithoutPages)
{
    ListPrintJob job;
    job.printer.SetListCtrl(&list);
    job.Print();
    EXPECT_EQ(job.printer.GetPageCount(), 0);
    // No page is printed: the writer leaves no readable document, or one blank page.
    EXPECT_LE(PageCount(pdf), 1);
}

TEST_F(ListCtrlPrintTest, MoreColumnsThanTheTableHoldsAreLeftOut)
{
    // Together with the three columns of the fixture this makes 120, more than kMaxColumns; the
    // printer stops at that limit and still prints the rows.
    for (int c = 3; c < 120; ++c)
        list.InsertColumn(c, ("C" + std::to_string(c)).c_str(), LVCFMT_LEFT, 20);
    Fill(3);
    ListPrintJob job;
    job.printer.SetListCtrl(&list);
    job.Print();
    EXPECT_EQ(job.printer.GetColumnCount(), CListCtrlPrint::kMaxColumns);
    EXPECT_EQ(PageCount(pdf), 1);
}

} // namespace
