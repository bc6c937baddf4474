// COffscreenPaintDC: a drawing context over a memory bitmap of the target's area, copied to the
// target in one block transfer when it is destroyed, so a window is painted without flicker.
// A printing target is drawn straight into. User-interface thread only.
#pragma once

#include "afx/DC.h"
#include "afx/Geometry.h"

class COffscreenPaintDC : public CDC
{
public:
    // The area is the given rectangle, else the target's clip box.
    explicit COffscreenPaintDC(CDC* pTargetDC, const RECT* pRect = nullptr);
    ~COffscreenPaintDC() override;
    COffscreenPaintDC(const COffscreenPaintDC&) = delete;
    COffscreenPaintDC& operator=(const COffscreenPaintDC&) = delete;

    const CRect& GetArea() const { return m_rcArea; }
    BOOL IsOffscreen() const { return m_bOffscreen; }

private:
    CBitmap m_bmpBuffer;
    CBitmap* m_pOldBitmap = nullptr;
    CDC* m_pTargetDC;
    CRect m_rcArea;
    BOOL m_bOffscreen;
};
