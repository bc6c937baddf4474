/*
 * Draws text for paint code while reusing one font per cache. A draw call sets the alignment and
 * background mode, asks FontOf for a font that matches its height, width, weight and face, writes
 * the text and selects the former font back. Plain and outlined text use separate static caches,
 * so switching between the two styles within a frame does not by itself force a new font.
 * g_nFontsMade counts the fonts made for both caches.
 */
#include "shell/CachedFontText.h"

#include "win/System.h"

namespace
{
// The system's ANSI code page that asks for the Japanese character set.
constexpr UINT kJapaneseCodePage = 932;

struct FontCache
{
    CFont font;
    int height = 0;
    int width = 0;
    int weight = 0;
    CString face;
};

int g_nFontsMade = 0;

FontCache& PlainCache()
{
    static FontCache cache;
    return cache;
}

FontCache& OutlinedCache()
{
    static FontCache cache;
    return cache;
}

// Makes the cache's font again when one of the four values differs; the quality is not
// remembered, so a matching font of the other quality is kept.
CFont& FontOf(FontCache& cache, int height, int width, int weight, LPCSTR face, BYTE quality)
{
    // A null face becomes a real string here, so it can be compared with the remembered face and
    // stored as the next one.
    const CString wanted = face ? face : "";
    if (!cache.font.GetSafeHandle() || cache.height != height || cache.width != width ||
        cache.weight != weight || cache.face != wanted)
    {
        // The old font must not be selected in a device context when it is deleted; this is why
        // the draw functions select their former font back before they return.
        cache.font.DeleteObject();
        const BYTE charset = ::GetACP() == kJapaneseCodePage ? SHIFTJIS_CHARSET : ANSI_CHARSET;
        cache.font.CreateFont(height, width, 0, 0, weight, FALSE, FALSE, FALSE, charset,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, quality, DEFAULT_PITCH,
                              wanted);
        cache.height = height;
        cache.width = width;
        cache.weight = weight;
        cache.face = wanted;
        ++g_nFontsMade;
    }
    return cache.font;
}

void DrawOutlined(CDC* pDC, int x, int y, LPCSTR text, int height, int width, int weight,
                  COLORREF outline, COLORREF colour, LPCSTR face, int bkMode, BYTE quality)
{
    if (!text || !pDC)
        return;
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->SetBkMode(bkMode);
    CFont* old = pDC->SelectObject(&FontOf(OutlinedCache(), height, width, weight, face, quality));
    // The outline reaches one pixel to the left and above, so at x = 0 it would start at -1; such
    // text is left out whole.
    if (x > 0 && y > 0)
    {
        pDC->SetTextColor(outline);
        // For (10, 20) the outline is four copies at (9, 20), (11, 20), (10, 19) and (10, 21). The
        // text colour must come last, or the copies would cover it.
        for (const POINT& at : {POINT{x - 1, y}, POINT{x + 1, y}, POINT{x, y - 1}, POINT{x, y + 1}})
            pDC->TextOut(at.x, at.y, text);
        pDC->SetTextColor(colour);
        pDC->TextOut(x, y, text);
    }
    pDC->SelectObject(old);
}
} // namespace

void DrawCachedFontText(CDC* pDC, int x, int y, LPCSTR lpszText, int nHeight, int nWidth,
                        int nWeight, COLORREF crText, LPCSTR lpszFace, int nBkMode)
{
    if (!lpszText || !pDC)
        return;
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->SetBkMode(nBkMode);
    CFont* old =
        pDC->SelectObject(&FontOf(PlainCache(), nHeight, nWidth, nWeight, lpszFace, DRAFT_QUALITY));
    pDC->SetTextColor(crText);
    pDC->TextOut(x, y, lpszText);
    pDC->SelectObject(old);
}

void DrawOutlinedText(CDC* pDC, int x, int y, LPCSTR lpszText, int nHeight, int nWidth, int nWeight,
                      COLORREF crOutline, COLORREF crText, LPCSTR lpszFace, int nBkMode)
{
    DrawOutlined(pDC, x, y, lpszText, nHeight, nWidth, nWeight, crOutline, crText, lpszFace,
                 nBkMode, DRAFT_QUALITY);
}

void DrawOutlinedTextProof(CDC* pDC, int x, int y, LPCSTR lpszText, int nHeight, int nWidth,
                           int nWeight, COLORREF crOutline, COLORREF crText, LPCSTR lpszFace,
                           int nBkMode)
{
    DrawOutlined(pDC, x, y, lpszText, nHeight, nWidth, nWeight, crOutline, crText, lpszFace,
                 nBkMode, PROOF_QUALITY);
}

int GetCachedFontsMade()
{
    return g_nFontsMade;
}
