// CPrintInDlg: a print loop without document or view. Print asks for a printer, starts the job
// and calls the four steps in the order a document print would.
#pragma once

#include "ctrl/PrintInfo.h"

#include "afx/DC.h"

class CPrintInDlg
{
public:
    CPrintInDlg() = default;
    ~CPrintInDlg() = default;

    void Print();

    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo) = 0;
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) = 0;
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo) = 0;
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) = 0;
};
