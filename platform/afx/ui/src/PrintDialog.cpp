/*
 * Obtains a printer device context, either through Qt's print dialog or straight from the default
 * printer. DoModal and GetDefaults both go through MakeDC, which picks the device, copies its
 * settings into m_devMode and hands the device to AfxCreatePrinterDC. A process-wide PDF path,
 * when set, takes precedence over both routes and shows no dialog.
 */
#include "afx/PrintDialog.h"

#include "afx/AfxQt.h"
#include "WindowInternal.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstring>
#include <string>

namespace
{
std::string& PrintFile()
{
    static std::string path;
    return path;
}
} // namespace

// Null clears the path, and an empty path sends MakeDC back to the real printers.
void AfxSetPrintToFile(LPCTSTR pdfPath)
{
    PrintFile() = pdfPath ? pdfPath : "";
}

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd)
{
    // A setup-only dialog does not get PD_RETURNDC here, so DoModal deletes its context unless
    // dwFlags asks for one.
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.nCopies = 1;
    m_devMode.dmCopies = 1;
    m_devMode.dmOrientation = DMORIENT_PORTRAIT;
    m_devMode.dmPaperSize = DMPAPER_A4;
}

CPrintDialog::~CPrintDialog() = default;

HDC CPrintDialog::MakeDC(bool ask)
{
    AfxEnsureApplication();
    if (!PrintFile().empty())
    {
        auto pdf = std::make_unique<QPdfWriter>(QString::fromStdString(PrintFile()));
        pdf->setResolution(300);
        pdf->setPageSize(QPageSize(QPageSize::A4));
        std::strncpy(m_devMode.dmDeviceName, "PDF", sizeof m_devMode.dmDeviceName - 1);
        m_devMode.dmPrintQuality = m_devMode.dmYResolution = 300;
        return AfxCreatePrinterDC(std::move(pdf));
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // A station without a printer can still print to a PDF file: the dialog keeps that choice
    // whatever the caller asked to hide.
    const bool noPrinter = QPrinterInfo::availablePrinters().isEmpty();
    if (ask && noPrinter)
        printer->setOutputFormat(QPrinter::PdfFormat);
    if (ask)
    {
        QPrintDialog dialog(printer.get(),
                            afxwin::WidgetOf(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr));
        if (m_pd.Flags & PD_NOSELECTION)
            dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (m_pd.Flags & PD_NOPAGENUMS)
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if ((m_pd.Flags & PD_HIDEPRINTTOFILE) && !noPrinter)
            dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
    }
    else if (QPrinterInfo::defaultPrinter().isNull())
        return nullptr;
    // Read only after the dialog has written the user's choices into the printer, and before the
    // move below gives the printer away.
    std::strncpy(m_devMode.dmDeviceName, printer->printerName().toUtf8().constData(),
                 sizeof m_devMode.dmDeviceName - 1);
    m_devMode.dmCopies = short(printer->copyCount());
    m_devMode.dmOrientation = printer->pageLayout().orientation() == QPageLayout::Landscape
                                  ? DMORIENT_LANDSCAPE
                                  : DMORIENT_PORTRAIT;
    m_devMode.dmPrintQuality = m_devMode.dmYResolution = short(printer->resolution());
    m_pd.nCopies = WORD(m_devMode.dmCopies);
    return AfxCreatePrinterDC(std::move(printer));
}

INT_PTR CPrintDialog::DoModal()
{
    HDC hdc = MakeDC(true);
    if (!hdc)
        return IDCANCEL;
    // m_devMode and m_pd.nCopies are already filled, so the settings outlast a context that is
    // deleted here.
    if (m_pd.Flags & (PD_RETURNDC | PD_RETURNDEFAULT))
        m_pd.hDC = hdc;
    else
        ::DeleteDC(hdc);
    return IDOK;
}

// Keeps the context whatever the flags say; FALSE means neither a PDF path nor a default printer
// gave one.
BOOL CPrintDialog::GetDefaults()
{
    m_pd.hDC = MakeDC(false);
    return m_pd.hDC != nullptr;
}
