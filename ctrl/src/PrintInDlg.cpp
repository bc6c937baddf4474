/*
 * Shows the print dialog, then drives a print job through the OnPreparePrinting, OnBeginPrinting,
 * OnPrint and OnEndPrinting hooks, one OnPrint call per page.
 */
#include "ctrl/PrintInDlg.h"

#include "afx/PrintDialog.h"
#include "lang/LangManager.h"

void CPrintInDlg::Print()
{
    CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS |
                                PD_HIDEPRINTTOFILE | PD_NOSELECTION);
    if (dlg.DoModal() == IDCANCEL || !dlg.GetPrinterDC())
        return;
    CDC dc;
    // This method must delete the DC itself. Detach comes before DeleteDC so that the CDC
    // destructor does not delete it again.
    dc.Attach(dlg.GetPrinterDC());
    const CString docName = CLangManager::LoadString("_IDS_APP_TITLE");
    if (dc.StartDoc(docName) <= 0)
    {
        dc.AbortDoc();
        ::DeleteDC(dc.Detach());
        return;
    }
    CPrintInfo info;
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    // Runs before the loop reads the page range, so the hook can set it.
    OnPreparePrinting(&info);
    OnBeginPrinting(&dc, &info);
    for (UINT page = info.GetMinPage(); page <= info.GetMaxPage(); ++page)
    {
        dc.StartPage();
        info.m_nCurPage = page;
        OnPrint(&dc, &info);
        if (dc.EndPage() <= 0)
            break;
    }
    OnEndPrinting(&dc, &info);
    dc.EndDoc();
    ::DeleteDC(dc.Detach());
}
