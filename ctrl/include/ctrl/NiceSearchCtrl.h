// CNiceSearchCtrl: the search panel. For one day of one site it shows in which minutes each of
// up to 32 cameras recorded and how (normal, pre-alarm, sensor, motion); the operator picks the
// day, places a time cursor, picks cameras, zooms and scrolls, and narrows the shown recordings
// by kind, camera and input. Reports 0x13AB to its parent window.
#pragma once

#include "ctrl/DatePicker.h"
#include "ctrl/DatePickerInPanel.h"
#include "ctrl/GenericWnd.h"
#include "ctrl/ISControl.h"
#include "ctrl/ISearchCtrl.h"
#include "ctrl/ISItemStore.h"
#include "ctrl/ImageSlider.h"
#include "ctrl/NSCBorder.h"
#include "ctrl/NSCCamView.h"
#include "ctrl/NSCDSTDrawManager.h"
#include "ctrl/NSCMinuteData.h"
#include "ctrl/NSCTime.h"
#include "ctrl/NSCView.h"
#include "ctrl/SkinInfo.h"
#include "tools/ActiveMinutes.h"
#include "tools/QTime.h"

#include <memory>

// Ties the child windows of the search panel to one day of one site and passes their notifications
// on to the owner. Recorded minutes go into the minute store, which folds them through the
// selection masks and switches into the map that GetActiveMinutes hands out. The camera list,
// ruler and view each keep their own copy of zoom, selection or day state, so the panel has to
// pass each change to those concerned. Index mode is marked solely by the presence of the index
// search object.
struct tagBOX_INDEX2;

class CImage;

// Creation record of the panel, copied whole by Create.
struct tagNSCCREATESTRUCT
{
    // Indexes into aFrame. FRAME_CELLS must stay last because it gives the array its length; a
    // cell inserted before it also moves every later field of the record.
    enum
    {
        TOP_LEFT,
        RULER,
        TOP_RIGHT,
        TOP_RIGHT_INDEX,
        LEFT,
        RIGHT,
        BOTTOM,
        SEPARATOR_TOP,
        SEPARATOR,
        SEPARATOR_BOTTOM,
        FRAME_CELLS
    };

    LONG nCameraCount;
    tagBTNSKININFO cameraCell;
    tagBTNSKININFO aFrame[FRAME_CELLS];
    tagFONTSTRUCT rulerFont;
    COLORREF clrRulerStandard;
    COLORREF clrRulerDaylight;
    COLORREF clrRulerTick;
    tagFONTSTRUCT cameraFont;
    COLORREF clrCamera;
    COLORREF clrCamera2;
    BYTE abyReserved[128];
    // A name that fills all 14 bytes has no terminating zero, so it must be read with a length
    // limit and not as a plain C string.
    char aszCameraName[32][14];
    tagBTNSKININFO cameraTile;
    COLORREF clrViewBack;
    COLORREF clrViewSelected;
    COLORREF clrViewGrid;
    COLORREF aclrKind[6];
    COLORREF clrCursor;
    tagBTNSKININFO aHSlider[4];
    tagBTNSKININFO aVSlider[6];
    DWORD dwPickerStyle;
    tagBTNSKININFO pickerButtonCell;
    tagBTNSKININFO pickerSkin;
    LONG nPickerX;
    LONG nPickerY;
    DWORD dwPickerColour;
    tagFONTSTRUCT pickerFont;
    char szWeekDay[128];
    char szToday[128];
    // One byte per camera, unlike the DWORD masks elsewhere in the panel, which use one bit per
    // camera.
    BYTE abyCameraEnable[32];
    tagISCREATESTRUCT isearch;
    tagISCONTROLSKIN options;
};

class CNiceSearchCtrl : public CGenericWnd
{
public:
    // Notification codes of 0x13AB to the owner.
    enum
    {
        // Codes 3 to 7, 12 and 13 equal the NCN_ and NVN_ codes of the camera list and the view,
        // so the numbers must be changed together.
        NSN_DATE = 1,
        NSN_CAMERASELECTED = 3,
        NSN_CAMERAUNSELECTED = 4,
        NSN_CURSORDOWN = 5,
        NSN_CURSORUP = 6,
        NSN_CURSORMOVE = 7,
        NSN_OPTIONS = 9,
        NSN_CALENDARMONTH = 10,
        NSN_CALENDAROPEN = 11,
        NSN_RANGESTART = 12,
        NSN_RANGEEND = 13
    };
    static constexpr int ITEM_CAPACITY = 10000;
    // The show mode a panel starts with. Callers store it and read it back; drawing ignores it.
    static constexpr DWORD DEFAULT_SHOW_MODE = 15;

    CNiceSearchCtrl();
    ~CNiceSearchCtrl() override;

    // The record is copied, but the skins are held as plain pointers, also by the child windows,
    // so both images must outlive their use there.
    BOOL Create(CRect rect, const tagNSCCREATESTRUCT* pInfo, CImage* pFrameSkin,
                CImage* pButtonSkin, const CQTime& reference, const TIME_ZONE_INFORMATION* pZone,
                CWnd* pParent);
    void Destroy();

    void ClearData();
    BOOL AddNormalData(int nCamera, const CQTime& time);
    BOOL AddPrealarmData(int nCamera, const CQTime& time);
    // A recorded mask counts only while its kind is switched on and it shares a bit with that
    // kind's selection: mask 5 shows under selection 4 but not under selection 2, and mask 0 does
    // not count at all.
    BOOL AddSensorData(int nCamera, const CQTime& time, DWORD dwMask);
    BOOL AddMotionData(int nCamera, const CQTime& time, DWORD dwMask);
    // The minute store reaches the active-minute map only when the map is passed to its Fold, so
    // adding records does not by itself refresh what GetActiveMinutes returns.
    BOOL ComputeData();
    // Points at a member of the panel: the caller must not delete it, and its contents change with
    // the next fold.
    CActiveMinutes* GetActiveMinutes() { return &m_activeMinutes; }
    DWORD ISGetSelectedMask(int nKind) const;

    BOOL SetDate(UINT nYear, UINT nMonth, UINT nDay);
    BOOL GetDate(tagCALDATE* pDate) const;
    int GetSelectedMin() const;
    CQTime GetSelectedTime() const;
    BOOL SetCurrentTime(int nHour, int nMinute, BOOL bScroll);
    BOOL SetCurrentTime(const CQTime& time);
    DWORD GetSelectedCamera() const;
    BOOL SetSelectedCamera(DWORD dwMask, BOOL bRedraw);
    BOOL EnableSelectedCamera(DWORD dwMask, BOOL bEnable);
    BOOL EnableCamera(BOOL bEnable);
    BOOL ViewLock(BOOL bLock);
    BOOL IsViewLock() const;
    BOOL Expand(BOOL bExpand);
    BOOL IsExpand() const;
    BOOL SetShowMode(DWORD dwMode);
    DWORD GetShowMode() const;
    void MoveBarZidiru() {}

    // The next Create places a CDatePickerInPanel instead of the plain picker.
    void WithinCalender() { m_bWithinCalender = TRUE; }
    CDatePicker* GetDatePicker() { return m_pDatePicker.get(); }
    BOOL AddDateMark(UINT nYear, UINT nMonth, UINT nDay);
    BOOL ClearDateMark();
    BOOL SortDateMark();
    BOOL ShowCalender(BOOL bShow);
    BOOL EnableDatePicker(BOOL bEnable);
    BOOL ShowPannel(BOOL bShow);
    BOOL EnablePannel(BOOL bEnable);

    // Index mode: the index records of the day listed instead of the time line's cameras.
    BOOL SwitchIndexSearchMode(BOOL bOn);
    // There is no separate mode flag to keep in step, so a failed switch must leave m_pISearch
    // null or the panel would count as being in index mode.
    BOOL IsIndexMode() const { return m_pISearch != nullptr; }
    BOOL ISAddItem(LONG nKey, const tagBOX_INDEX2* pIndex);
    void ISListClear();
    BOOL DisplayISList();
    tagISDATA* ISGetSelectedItem() const;
    BOOL ISMoveFirst();
    BOOL ISMoveLast();
    BOOL ISOnSearchStop(BOOL bNotify, LONG nKey, DWORD dwRecordId);
    BOOL EnableIndexSearch(BOOL bEnable);
    void ISCCameraSelect(int, int) {}
    void ISSetAllCameraSelect() {}
    // Returns FALSE without writing either reference, so the caller must not read them afterwards.
    BOOL ISCGetCameraSelect(int, int&, int&) const { return FALSE; }
    CISearchCtrl* GetIndexSearch() { return m_pISearch.get(); }

    int GetViewMode() const { return m_nViewMode; }
    const CNSCDSTDrawManager& GetDSTManager() const { return m_dst; }
    CQTime GetDayStart() const { return m_dayStart; }
    CQTime GetDayEnd() const { return m_dayEnd; }
    // This and the getters below lend out objects the panel owns; the result is null while the
    // panel holds no such child.
    NSCView* GetView() { return m_pView.get(); }
    NSCTime* GetRuler() { return m_pRuler.get(); }
    NSCCamView* GetCamView() { return m_pCamView.get(); }
    ISControl* GetOptions() { return m_pOptions.get(); }
    CImageSlider* GetHSlider() { return m_pHSlider.get(); }
    CImageSlider* GetVSlider() { return m_pVSlider.get(); }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT nType, int cx, int cy);
    // Skips the default erase, which avoids flicker but leaves OnPaint to cover whatever the child
    // windows do not.
    BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    void OnPaint();
    void OnEnable(BOOL bEnable);
    LRESULT OnScrollMsg(WPARAM wParam, LPARAM lParam);
    // Child codes 201 and 203 to 205 have no NSN_ counterpart: they ask the panel itself to zoom
    // or scroll.
    LRESULT OnNSCMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnDPMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnISCMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void Resize(int cx, int cy);
    void SetScrollRange();
    BOOL MoveTime(int nPosition);
    void IncreasePosition(int nDelta);
    void ViewModeChange(int nMode, BOOL bUnused = FALSE);
    void OnCameraSelected(int nCamera, BOOL bSelect);
    void OnISCMsgMaskChange(int nRow);
    void InitDataBlock();
    void SetISCPosition();
    void ResizeCtrl(BOOL bOn);
    // FALSE, with no index search kept, when its window cannot be made.
    BOOL CreateISC();
    void SetIndexTime(int nMinute);
    void FindActiveMinute();
    void IndexCameraSelect(BOOL bNotify);
    void ISAddList(const tagISDATA* pItem, int nIndex, int nCount);
    LRESULT OnISMsg(WPARAM wParam, LPARAM lParam);
    void OnISMsgTimeChanging(int nMinute);
    void OnISMsgTimeChanged();
    void OnISMsgDateChange();
    void OnISMsgItemChanged(int nIndex);

private:
    // Minutes count elapsed time from local midnight, not clock time: when the clocks jump from
    // 2:00 to 3:00, 13:30 is minute 750 instead of 810, and a 25-hour day runs up to minute 1499.
    int MinuteOf(const CQTime& time) const;
    void Notify(int nCode, LPARAM lParam);
    void UpdateItemMasks();
    // Eight cameras give 0xFF and 32 give 0xFFFFFFFF; the latter cannot be built from a 32-bit
    // shift by 32, which C++ leaves undefined.
    DWORD SiteCameraMask() const; // a bit for each of the site's cameras
    // Bit n stands for camera n, and shown cameras are packed into rows without gaps: with 0x0B,
    // cameras 0, 1 and 3 are shown and camera 3 takes row 2.
    DWORD CameraEnableMask() const;

    TIME_ZONE_INFORMATION m_zone{};
    std::unique_ptr<CImageSlider> m_pHSlider;
    std::unique_ptr<CImageSlider> m_pVSlider;
    std::unique_ptr<NSCBorder> m_pCamBorder;
    std::unique_ptr<NSCBorder> m_pMainBorder;
    std::unique_ptr<NSCCamView> m_pCamView;
    std::unique_ptr<NSCView> m_pView;
    std::unique_ptr<NSCTime> m_pRuler;
    // The view keeps a plain pointer to this store. Members are destroyed in reverse order, the
    // store before the view, so the view's window must be gone by then.
    std::unique_ptr<NSCMinuteData> m_pMinuteData;
    std::unique_ptr<ISControl> m_pOptions;
    std::unique_ptr<CISearchCtrl> m_pISearch; // only in index mode
    CActiveMinutes m_activeMinutes;
    // The ruler and the view each hold their own mode, also starting at 1; all three must agree or
    // the hour ticks no longer line up with the bars.
    int m_nViewMode = 1;
    CImage* m_pButtonSkin = nullptr;
    CImage* m_pFrameSkin = nullptr;
    tagNSCCREATESTRUCT m_info{};
    std::unique_ptr<CDatePicker> m_pDatePicker;
    CQTime m_reference;
    DWORD m_dwShowMode = DEFAULT_SHOW_MODE;
    std::unique_ptr<ISItemStore> m_pItems;
    CQTime m_dayStart;
    CQTime m_dayEnd;
    // The ruler has a manager of its own and the view its own hour count, so a new day must be
    // handed to both, or they keep the previous day's 23, 24 or 25 hours.
    CNSCDSTDrawManager m_dst;
    BOOL m_bWithinCalender = FALSE;
};
