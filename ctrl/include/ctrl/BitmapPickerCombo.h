// CBitmapPickerCombo: an owner-drawn combo box (CBS_OWNERDRAWFIXED | CBS_HASSTRINGS) whose items
// are pictures, each optionally followed by a text. Every item and the selection field are as
// high as the tallest picture plus 6. The pictures stay the caller's and must outlive their use.
#pragma once

#include "afx/AfxWin.h"

class CBitmapPickerCombo : public CComboBox
{
public:
    CBitmapPickerCombo();
    ~CBitmapPickerCombo() override;

    int AddBitmap(const CBitmap* bitmap, const char* string = nullptr);
    // The new index, CB_ERR or CB_ERRSPACE.
    int InsertBitmap(int nIndex, const CBitmap* bitmap, const char* string = nullptr);

    // Plain strings are refused: every item is a picture.
    virtual int AddString(LPCTSTR lpszString);
    virtual int InsertString(int nIndex, LPCTSTR lpszString);
    virtual int DeleteString(UINT nIndex);

    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void OutputBitmap(LPDRAWITEMSTRUCT lpDrawItemStruct, bool selected);
    void SetSize(int width, int height);

private:
    int m_nItemWidth = 0;  // the widest picture added
    int m_nItemHeight = 0; // the tallest picture added
};
