// CImageSlider: a skinned slider (track, thumb with an enabled and a disabled look, optional end
// caps and "Min"/"Max" arrow buttons that step by a page). Every change the user makes is sent to
// the parent as 0x13A4 (1, the slider's window).
#pragma once

#include "ctrl/ExtButton.h"
#include "ctrl/GenericWnd.h"

class CImage;

constexpr long ISS_VERTICAL = 0x01;
constexpr long ISS_HORIZONTAL = 0x02;
constexpr long ISS_BUTTONS = 0x04;
constexpr long ISS_CAPS = 0x08;      // track of any length from caps and repeated track cells
constexpr long ISS_PAGECLICK = 0x10; // a click beside the thumb moves by a page
constexpr long ISS_NOREPEAT = 0x20;  // arrow buttons without auto-repeat

class CImageSlider : public CGenericWnd
{
public:
    static constexpr DWORD kDragDelay = 100; // least time between two drag steps

    CImageSlider();
    ~CImageSlider() override;

    virtual BOOL SetPage(long page);
    virtual void Destroy();
    virtual BOOL GetCurPos(long* position);
    virtual BOOL GetRange(long* minimum, long* maximum);
    virtual BOOL SetCurPos(long position, BOOL repaint);
    virtual BOOL SetRange(long minimum, long maximum);
    virtual BOOL Create(long flags, CImage* pSkin, tagBTNSKININFO* pTrack,
                        tagBTNSKININFO* pStartCap, tagBTNSKININFO* pEndCap, tagBTNSKININFO* pThumb,
                        tagBTNSKININFO* pMinButton, tagBTNSKININFO* pMaxButton, CWnd* pParent);

    BOOL SetDragDelay(DWORD ms)
    {
        m_dwDragDelay = ms;
        return TRUE;
    }
    BOOL SetKeepDownDelay(DWORD ms);
    void GetBarPos(RECT* rc);
    void DrawBar(CDC* pDC, long position, BOOL enabled);
    void RemoveBar(CDC* pDC, long position);
    void RangeCompute(int width, int height);
    void OnBtnClick(HWND hButton);

    CExtButton* GetMinButton() const { return m_pBtnMin; }
    CExtButton* GetMaxButton() const { return m_pBtnMax; }
    // The window point where a position puts the thumb's centre (x or y by the direction).
    long ThumbCentre(long position) const;
    // The position a point of the track stands for.
    long PositionFromPoint(CPoint pt) const;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnEnable(BOOL enable);
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnEBTMsg(WPARAM code, LPARAM hWnd);
    DECLARE_MESSAGE_MAP()

private:
    bool Vertical() const { return !(m_nFlags & ISS_HORIZONTAL); }
    // Moves the thumb on behalf of the user and tells the parent.
    void MoveByUser(long position);

    CImage* m_pSkin = nullptr;
    tagBTNSKININFO m_Track{};
    tagBTNSKININFO m_Thumb{};
    tagBTNSKININFO* m_pStartCap = nullptr; // owned copies
    tagBTNSKININFO* m_pEndCap = nullptr;
    long m_nTrackStartX = 0, m_nTrackStartY = 0, m_nTrackEndX = 0, m_nTrackEndY = 0;
    long m_nMin = 0, m_nMax = 10, m_nPage = 1, m_nPos = 0;
    long m_nFlags = 0;
    CExtButton* m_pBtnMin = nullptr; // owned
    CExtButton* m_pBtnMax = nullptr;
    tagBTNSKININFO m_MinCell{};
    tagBTNSKININFO m_MaxCell{};
    DWORD m_dwLastDrag = 0;
    DWORD m_dwDragDelay = kDragDelay;
};
