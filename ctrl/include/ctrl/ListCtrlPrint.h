// CListCtrlPrint: lays out and draws a report list on a printer, page by page: a header with the
// document title and a rule, the column headings, the rows of the page, and a footer with the
// application name, a rule and the page number.
#pragma once

#include "ctrl/PrintInfo.h"

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"

// Keeps what a print job of a list control needs (the list, texts, margins, fonts, measured
// rectangles and counts) as fields shared by the methods that measure and draw. The setters come
// first. The four On methods then have the shape of the MFC view printing calls, so a view can
// forward its own to them: prepare, begin, print for each page, end. The fonts live from begin to
// end, so drawing belongs between those two calls.
class CListCtrlPrint
{
public:
    // Also the size of m_anColumnOrder, so valid indexes into it are 0 to 99.
    static constexpr int kMaxColumns = 100; // columns printed at most

    CListCtrlPrint() = default;
    CListCtrlPrint(const CListCtrlPrint&) = default;
    CListCtrlPrint& operator=(const CListCtrlPrint&) = default;
    virtual ~CListCtrlPrint() = default;

    // Stores the pointer alone, so the list must stay alive until printing has ended or another
    // one is set.
    void SetListCtrl(CListCtrl* pList) { m_pList = pList; }
    void SetAppName(const CString& name) { m_strAppName = name; }
    void SetDocTitle(const CString& title) { m_strDocTitle = title; }
    void SetMarginLeftPix(int v) { m_nMarginLeft = v; }
    void SetMarginTopPix(int v) { m_nMarginTop = v; }
    void SetMarginRightPix(int v) { m_nMarginRight = v; }
    void SetMarginBottomPix(int v) { m_nMarginBottom = v; }
    int GetMarginLeftPix() const { return m_nMarginLeft; }
    int GetMarginTopPix() const { return m_nMarginTop; }
    int GetMarginRightPix() const { return m_nMarginRight; }
    int GetMarginBottomPix() const { return m_nMarginBottom; }
    void SetHeadLines(int n) { m_nHeadLines = n; }
    int GetHeadLines() const { return m_nHeadLines; }
    void SetFootLines(int n) { m_nFootLines = n; }
    int GetFootLines() const { return m_nFootLines; }

    BOOL OnPreparePrinting(CPrintInfo* pInfo);
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    int GetRowCount() const;

    int GetPageRowsCount() const { return m_nRowsPerPage; }
    int GetPageCount() const { return m_nPageCount; }
    int GetColumnCount() const { return m_nColumns; }

protected:
    CFont* CreateFont(CDC* pDC, const CString& face, int points, int weight, BOOL italic);
    void GetCharSize(CDC* pDC, CFont* pFont, int& width, int& height);
    // Alone among the five rectangle methods this one gets a device context; the other four take
    // no argument and return nothing, so they depend on fields filled earlier and the call order
    // matters.
    void GetPaperRect(CDC* pDC);
    void GetPageRect();
    void GetHeaderRect();
    void GetFooterRect();
    void GetBodyRect();
    void GetTextRatioX(CDC* pDC);
    // Const like GetPageRows, so neither can update m_nColumns or m_nRowsPerPage; the caller has
    // to store the result.
    int GetPageColumns() const;
    int GetPageRows() const;
    int GetColumnWidth(int column) const;
    CString GetColumnHeading(int column) const;
    int GetColumnFormat(int column) const;
    CRect GetColumnRect(int column) const;
    CRect GetCellRect(int row, int column) const;
    void DrawRow(CDC* pDC, int row);
    void PrintHeader(CDC* pDC, CPrintInfo* pInfo);
    void PrintBody(CDC* pDC, CPrintInfo* pInfo);
    void PrintFooter(CDC* pDC, CPrintInfo* pInfo);

private:
    void DeleteFonts();

    CString m_strAppName;
    CString m_strDocTitle;
    CListCtrl* m_pList = nullptr; // not owned
    float m_fRatioX = 1.0f;
    CRect m_rcHeader, m_rcFooter, m_rcBody, m_rcPage, m_rcPaper;
    CFont* m_pTitleFont = nullptr; // owned from OnBeginPrinting to OnEndPrinting
    CFont* m_pPageFont = nullptr;
    CFont* m_pHeadingFont = nullptr;
    CFont* m_pRowFont = nullptr;
    int m_nTitleW = 0, m_nTitleH = 0, m_nPageW = 0, m_nPageH = 0, m_nRowW = 0, m_nRowH = 0;
    // Pixel margins shrink on paper as the resolution rises: 200 pixels are one inch at 200 dpi
    // but a third of an inch at 600 dpi.
    int m_nMarginLeft = 200, m_nMarginTop = 150, m_nMarginRight = 200, m_nMarginBottom = 150;
    int m_nHeadLines = 2, m_nFootLines = 2;
    int m_nColumns = 0, m_nRowsPerPage = 0, m_nPageCount = 0, m_nRowCount = 0;
    int m_anColumnOrder[kMaxColumns] = {};
};
