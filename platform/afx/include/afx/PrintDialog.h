// CPrintDialog: chooses a printer and gives a printer context for it. Tests (and tools) send
// every job to a PDF file instead with AfxSetPrintToFile.
#pragma once

#include "afx/Wnd.h"

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_HIDEPRINTTOFILE 0x00100000

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9

// The printer settings a program reads back (a subset of the Win32 record).
typedef struct _devicemodeA
{
    char dmDeviceName[32];
    short dmOrientation;
    short dmPaperSize;
    short dmCopies;
    short dmPrintQuality;
    short dmYResolution;
    short dmCollate;
} DEVMODE, *LPDEVMODE;

typedef struct tagPDA
{
    DWORD Flags;
    HDC hDC;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
} PRINTDLG, *LPPRINTDLG;

class CPrintDialog : public CCmdTarget
{
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIESANDCOLLATE |
                                          PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog() override;

    // IDOK with m_pd.hDC set (when PD_RETURNDC or not setup-only), IDCANCEL otherwise. Without
    // an installed printer the dialog offers printing to a PDF file, even with
    // PD_HIDEPRINTTOFILE.
    virtual INT_PTR DoModal();
    HDC GetPrinterDC() const { return m_pd.hDC; }
    // Makes a context for the default printer without asking.
    BOOL GetDefaults();
    LPDEVMODE GetDevMode() { return &m_devMode; }
    CString GetDeviceName() const { return m_devMode.dmDeviceName; }
    int GetCopies() const { return m_devMode.dmCopies; }

    PRINTDLG m_pd{};

private:
    HDC MakeDC(bool ask);
    DEVMODE m_devMode{};
    CWnd* m_pParentWnd;
};

// Sends every print job to this PDF file without asking (null: ask the user).
void AfxSetPrintToFile(LPCTSTR pdfPath);
