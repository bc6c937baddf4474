// CQSpinCtrl: a skinned number box with up and down image buttons. Each step is sent to the
// parent as 0x13A9 (wParam = value << 16 | 1 up or 2 down, lParam = the box's control id).
#pragma once

#include "ctrl/ExtButton.h"

#include "afx/Controls.h"

struct tagSPINSTYLE
{
    int nMin;
    int nMax;
    int nDefault;
    int nStep;
    int nBkLeft, nBkTop, nBkRight, nBkBottom;         // background piece in the skin
    int nTextLeft, nTextTop, nTextRight, nTextBottom; // where the number goes in the window
    int nFontHeight;
    int nMode;
};
static_assert(sizeof(tagSPINSTYLE) == 56);

constexpr int SPIN_MODE_WRAP = 1;    // wrap around at the ends
constexpr int SPIN_MODE_DISABLE = 2; // stop at the ends and disable the button that cannot step

class CQSpinCtrl : public CStatic
{
public:
    CQSpinCtrl();
    ~CQSpinCtrl() override;

    void SetInitialData(CImage* pSkin, tagSPINSTYLE style);
    void SetExtImgBtn(CImage* pSkin, CRect& cell, CRect& place, long flags, int keepDownDelay,
                      BOOL up, CString& toolTip);
    void SetRange(int minimum, int maximum)
    {
        m_Style.nMin = minimum;
        m_Style.nMax = maximum;
    }
    void SetValue(int value);
    int GetValue() const { return m_nValue; }
    int GetDefaultValue() const { return m_Style.nDefault; }
    bool IsInitialized() const { return m_bInitialized; }
    void InitControl();
    BOOL EnableWindow(BOOL enable);
    CExtButton& GetUpButton() { return m_btnUp; }
    CExtButton& GetDownButton() { return m_btnDown; }

protected:
    BOOL OnEraseBkgnd(CDC*) { return BOOL(Default()); }
    void OnPaint();
    void OnEnable(BOOL) {}
    LRESULT OnMsgExtBtn(WPARAM code, LPARAM hButton);
    void _PlaceImageBtn(CExtButton* pButton, CImage* pSkin, CRect& cell, CRect& place, long flags,
                        UINT);
    void _EnableButton(BOOL up, BOOL enable);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateButtons();
    void InvalidateText();

    CExtButton m_btnUp;
    CExtButton m_btnDown;
    CImage* m_pSkin = nullptr; // not owned
    tagSPINSTYLE m_Style{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0};
    int m_nValue = 0;
    BOOL m_bDownOnPress = FALSE;
    BOOL m_bUpOnPress = FALSE;
    bool m_bInitialized = false;
};
