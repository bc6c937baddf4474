// CTextProgressCtrl: a progress bar with a text drawn over it in two colours (on the filled part
// and on the rest); the connecting dialogs show their connection meter with it.
#pragma once

#include "afx/AfxWin.h"

class CTextProgressCtrl : public CWnd
{
public:
    CTextProgressCtrl() = default;

    virtual BOOL Create(DWORD dwExStyle, LPCTSTR lpszText, DWORD dwStyle, const RECT& rect,
                        CWnd* pParent, UINT nID);
    // Stores the range and repaints with the background erased.
    void SetRange(int nMinimum, int nMaximum);
    // Returns the position before; repaints (erasing only for position 0).
    int SetPos(int nPosition);
    // One step on; past the maximum it starts again at the minimum.
    void StepIt();
    // The text shows with the next position change.
    void SetText(LPCTSTR lpszText) { m_strText = lpszText ? lpszText : ""; }

    int GetPos() const { return m_nPos; }
    const CString& GetText() const { return m_strText; }
    // The width of the filled part in a client area of that width; 0 for an empty range.
    int FilledWidth(int nClientWidth) const;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strText;
    int m_nMin = 0;
    int m_nMax = 10;
    int m_nPos = 0;
};
