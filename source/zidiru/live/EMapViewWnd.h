// CEMapViewWnd: the child window that shows one E-map: its image stretched over the window and
// one skinned button per object, placed by scaling the 320 x 240 map space to the window. In
// view mode (the live view's cells) sensor alarms blink their icon for a second and play the
// alarm sound, control outputs that are on blink, and camera clicks are reported; in edit mode
// (the E-map setup) every object is a toggle and every click is reported. It watches its map
// (EMapObserver) and reports clicks to one EMapListener.
//
// User-interface thread only: the window, its buttons, its timers and the map it reads. Hosts
// bring state changes from other threads over before calling SetSensorState/SetControlState.
#pragma once

#include "afx/AfxWin.h"
#include "emap/EMapObserver.h"

#include <bitset>
#include <memory>
#include <string>
#include <vector>

class CDibEx;
class CSkinButton;
class EMap;
class EMapListener;

class CEMapViewWnd : public CWnd, public EMapObserver
{
public:
    // Map space: object positions are stored in a 320 x 240 plan whatever the image's size.
    static constexpr int MAP_WIDTH = 320;
    static constexpr int MAP_HEIGHT = 240;
    // Object buttons take the control ids FIRST_BUTTON_ID + slot, slot 0 .. BUTTON_SLOTS - 1;
    // objects beyond that many get no button (they are kept and can be removed, not shown).
    static constexpr UINT FIRST_BUTTON_ID = 5000;
    static constexpr int BUTTON_SLOTS = 64;
    // A sensor alarm of object i arms timer ALARM_TIMER + i: its icon blinks until it fires.
    static constexpr UINT_PTR ALARM_TIMER = 5700;
    static constexpr UINT ALARM_MS = 1000;
    // The lit look of a blinking icon changes this often.
    static constexpr int BLINK_MS = 300;
    // Object buttons in edit mode and sensor/control buttons in view mode: toggles, this
    // interval.
    static constexpr int TOGGLE_INTERVAL_MS = 100;

    // One kind's column of icons in the skin: the first icon's cell, icon n lies n x step below.
    struct IconColumn
    {
        int x, y, cx, cy;
    };
    static constexpr int ICON_KINDS = 3;
    // Steps between the icons of kinds camera, control output, sensor.
    static constexpr int ICON_STEP[ICON_KINDS] = {26, 19, 19};
    // The icon columns of the skin (from the skin layout, given once at start-up before any
    // window exists).
    static void SetIconColumns(const IconColumn (&columns)[ICON_KINDS]);
    static IconColumn GetIconColumn(int kind);

    // Creates the (hidden) child window with the map's buttons; the host places and shows it.
    // pSkin: the picture the icons are cut from (not owned).
    CEMapViewWnd(CDibEx* pSkin, EMap* pMap, const RECT& rect, BOOL bEditMode, CWnd* pParent);
    ~CEMapViewWnd() override;
    CEMapViewWnd(const CEMapViewWnd&) = delete;
    CEMapViewWnd& operator=(const CEMapViewWnd&) = delete;

    // Shows pMap, replacing every button; null shows nothing.
    void SetEMap(EMap* pMap);
    // The map shown, or null (none given, or it was deleted or given to another window).
    EMap* GetEMap() const { return GetObservedMap(); }
    void SetListener(EMapListener* pListener, int nCookie);
    // Enables (edit) or disables (view) the existing object buttons.
    void SetEditMode(BOOL bEditMode);
    BOOL GetEditMode() const { return m_bEditMode; }
    // Empties the image and removes the buttons; the map stays attached.
    void Clear();

    // The sensor object of the site and number blinks for a second when on (and stops when
    // off); an alarm that is on also plays the alarm sound unless bSound is FALSE (a host with
    // several windows plays it once).
    void SetSensorState(const std::string& strSite, int nNumber, BOOL bOn, BOOL bSound = TRUE);
    // The control-output object blinks while on.
    void SetControlState(const std::string& strSite, int nNumber, BOOL bOn);

    CPoint MapToClient(CPoint mapPoint) const;
    CPoint ClientToMap(CPoint clientPoint) const;

    // The button of object i (null when the object has none), for the host's painting and
    // tests.
    CSkinButton* GetObjectButton(int index) const;
    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
    BOOL HasImage() const;

    // EMapObserver.
    void OnObjectAdded(int index) override;
    void OnObjectChanged(int index) override;
    void OnObjectRemoved(int index) override;
    void OnMapReloaded() override;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnSize(UINT nType, int cx, int cy);
    void OnTimer(UINT_PTR nIDEvent);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnObjectButton(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    // Slot allocation: -1 when all are taken.
    int AllocButtonId();
    void FreeButtonId(UINT nID);
    void DestroyObjectButtons();
    void SetObjectSkin(CSkinButton& button, int kind, int icon);
    // The first object of the kind, number and site: its button checked and blinking (or not);
    // its index, or -1.
    int SetObjectState(const std::string& strSite, int kind, int nNumber, BOOL bOn);
    CSize ClientSize() const;
    static CSize CellSize(int kind);

    EMapListener* m_pListener = nullptr;
    int m_nCookie = 0;
    CDibEx* m_pSkin;
    std::unique_ptr<CDibEx> m_pImage;
    // Button i belongs to object i; null for an object past the slots.
    std::vector<std::unique_ptr<CSkinButton>> m_buttons;
    BOOL m_bEditMode;
    std::bitset<BUTTON_SLOTS> m_slots;
};
