// NSCBorder: a plain frame of the search panel: the camera column ("camborder", tiling a skin
// cell) and the main view frame ("Main View", no skin) that holds the time line.
#pragma once

#include "ctrl/GenericWnd.h"
#include "ctrl/SkinInfo.h"

class CImage;

class NSCBorder : public CGenericWnd
{
public:
    BOOL Create(CWnd* pPanel, CString name, CImage* pSkin, const tagBTNSKININFO& cell,
                const RECT* pRect);

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    DECLARE_MESSAGE_MAP()

private:
    CImage* m_pSkin = nullptr;
    tagBTNSKININFO m_cell{};
};
