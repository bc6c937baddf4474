// Text drawing with a cached font, for paint handlers that write many texts per frame: the font
// is made again only when its height, width, weight or face change. DrawCachedFontText has one
// cache; the two outlined forms share the other. User-interface thread only (no lock).
#pragma once

#include "afx/AfxWin.h"

// Writes the text at (x, y) in one colour. Nothing happens for a null text.
void DrawCachedFontText(CDC* pDC, int x, int y, LPCSTR lpszText, int nHeight, int nWidth,
                        int nWeight, COLORREF crText, LPCSTR lpszFace, int nBkMode);
// Writes the text with a one-pixel outline around it; only where x and y are both above 0.
void DrawOutlinedText(CDC* pDC, int x, int y, LPCSTR lpszText, int nHeight, int nWidth, int nWeight,
                      COLORREF crOutline, COLORREF crText, LPCSTR lpszFace, int nBkMode);
// The same in proof quality.
void DrawOutlinedTextProof(CDC* pDC, int x, int y, LPCSTR lpszText, int nHeight, int nWidth,
                           int nWeight, COLORREF crOutline, COLORREF crText, LPCSTR lpszFace,
                           int nBkMode);
// Fonts the helpers have made since the program started (for the tests and benches).
int GetCachedFontsMade();
