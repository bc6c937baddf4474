/*
 * Shows an E-map as a stretched picture with one skinned button per object, and turns clicks and
 * alarms into listener calls and blinking icons. The map drives the contents: its observer calls
 * add, change and remove entries in m_buttons, whose index must match the object's index in the
 * map. Positions pass through MapToClient when a button is made, when its object changes and when
 * the window is resized. Control ids come from a small slot pool and are independent of the index,
 * so a click is matched by searching for its id. Alarm timers, in contrast, carry the index
 * itself.
 */
#include "live/EMapViewWnd.h"

#include "emap/EMap.h"
#include "emap/EMapConfigManager.h"
#include "image/DibEx.h"
#include "live/EMapListener.h"
#include "live/SkinButton.h"
#include "wmm/PlaySound.h"

namespace
{
// The window's text and the object buttons' caption.
constexpr char kWindowText[] = "EMap";
constexpr char kButtonCaption[] = "EMapObject";
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
// Sensor and control buttons in view mode: no hover cell and no state kept after a click, so a
// click on them changes nothing the alarms show.
constexpr int kViewToggleDrawFlags = CSkinButton::DRAW_NO_LATCH;

// Shared by all E-map windows and all zero until SetIconColumns runs; buttons made before that
// would get cells of size zero.
CEMapViewWnd::IconColumn g_iconColumns[CEMapViewWnd::ICON_KINDS] = {};
} // namespace

BEGIN_MESSAGE_MAP(CEMapViewWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_COMMAND_RANGE(CEMapViewWnd::FIRST_BUTTON_ID,
                 CEMapViewWnd::FIRST_BUTTON_ID + CEMapViewWnd::BUTTON_SLOTS - 1, OnObjectButton)
END_MESSAGE_MAP()

void CEMapViewWnd::SetIconColumns(const IconColumn (&columns)[ICON_KINDS])
{
    for (int k = 0; k < ICON_KINDS; ++k)
        g_iconColumns[k] = columns[k];
}

CEMapViewWnd::IconColumn CEMapViewWnd::GetIconColumn(int kind)
{
    return kind >= 0 && kind < ICON_KINDS ? g_iconColumns[kind] : IconColumn{0, 0, 0, 0};
}

CEMapViewWnd::CEMapViewWnd(CDibEx* pSkin, EMap* pMap, const RECT& rect, BOOL bEditMode,
                           CWnd* pParent)
    : m_pSkin(pSkin), m_pImage(std::make_unique<CDibEx>()), m_bEditMode(bEditMode)
{
    // The window must exist before SetEMap, because the buttons need it as their parent and take
    // their places from its client size.
    Create(nullptr, kWindowText, WS_CHILD, rect, pParent, 0);
    SetEMap(pMap);
}

CEMapViewWnd::~CEMapViewWnd()
{
    // The buttons go first, while their parent window still exists.
    DestroyObjectButtons();
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    // EMapObserver's destructor leaves the map without this window as its observer.
}

void CEMapViewWnd::SetEMap(EMap* pMap)
{
    if (pMap)
    {
        // Observing comes before the reload, since OnMapReloaded fetches the map through
        // GetObservedMap.
        pMap->SetObserver(this);
        OnMapReloaded();
        return;
    }
    if (EMap* pOld = GetObservedMap())
        pOld->SetObserver(nullptr);
    Clear();
}

void CEMapViewWnd::SetListener(EMapListener* pListener, int nCookie)
{
    m_pListener = pListener;
    m_nCookie = nCookie;
}

void CEMapViewWnd::SetEditMode(BOOL bEditMode)
{
    // Only enabling changes here. The button type was chosen in OnObjectAdded, so existing buttons
    // keep their toggle behaviour until the map is loaded again.
    m_bEditMode = bEditMode;
    for (auto& pButton : m_buttons)
        if (pButton)
            pButton->EnableWindow(bEditMode);
}

void CEMapViewWnd::Clear()
{
    m_pImage->Empty();
    DestroyObjectButtons();
    if (m_hWnd)
        Invalidate();
}

BOOL CEMapViewWnd::HasImage() const
{
    return !m_pImage->IsEmpty();
}

CSkinButton* CEMapViewWnd::GetObjectButton(int index) const
{
    return index >= 0 && index < GetButtonCount() ? m_buttons[index].get() : nullptr;
}

CSize CEMapViewWnd::ClientSize() const
{
    CRect rc(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&rc);
    return rc.Size();
}

CSize CEMapViewWnd::CellSize(int kind)
{
    const IconColumn column = GetIconColumn(kind);
    return CSize(column.cx, column.cy);
}

CPoint CEMapViewWnd::MapToClient(CPoint mapPoint) const
{
    // Dividing as double keeps the fraction until the final cut: in a 640 x 480 window map point
    // (80, 60) becomes (160, 120). Integer division would send nearly every point to 0.
    const CSize size = ClientSize();
    return CPoint(static_cast<int>(size.cx * (mapPoint.x / double(MAP_WIDTH))),
                  static_cast<int>(size.cy * (mapPoint.y / double(MAP_HEIGHT))));
}

CPoint CEMapViewWnd::ClientToMap(CPoint clientPoint) const
{
    const CSize size = ClientSize();
    // A window without an area, or one not created, would divide by zero below. Both conversions
    // cut fractions, so a round trip can lose a unit: in a window 200 wide, map x 1 becomes client
    // x 0 and comes back as 0.
    if (size.cx <= 0 || size.cy <= 0)
        return CPoint(0, 0);
    return CPoint(static_cast<int>(clientPoint.x / double(size.cx) * MAP_WIDTH),
                  static_cast<int>(clientPoint.y / double(size.cy) * MAP_HEIGHT));
}

int CEMapViewWnd::AllocButtonId()
{
    for (int k = 0; k < BUTTON_SLOTS; ++k)
    {
        // The lowest free slot wins, so ids of removed buttons are used again and say nothing
        // about the object's index.
        if (!m_slots.test(k))
        {
            m_slots.set(k);
            return static_cast<int>(FIRST_BUTTON_ID) + k;
        }
    }
    return -1;
}

void CEMapViewWnd::FreeButtonId(UINT nID)
{
    if (nID >= FIRST_BUTTON_ID && nID < FIRST_BUTTON_ID + BUTTON_SLOTS)
        m_slots.reset(nID - FIRST_BUTTON_ID);
}

void CEMapViewWnd::DestroyObjectButtons()
{
    for (auto& pButton : m_buttons)
        if (pButton && pButton->m_hWnd)
            pButton->DestroyWindow();
    // Emptying the list and freeing every slot belong together; a slot left set would reduce the
    // number of buttons the next map can have.
    m_buttons.clear();
    m_slots.reset();
}

void CEMapViewWnd::SetObjectSkin(CSkinButton& button, int kind, int icon)
{
    // The kind indexes ICON_STEP below, so an unknown kind must stop here; its button stays
    // without a skin.
    if (kind < 0 || kind >= ICON_KINDS)
        return;
    const IconColumn column = GetIconColumn(kind);
    // Icons of a kind lie one below the other: icon 2 of kind 0 starts 2 x 26 = 52 pixels below
    // the top of the column.
    button.SetSkin(m_pSkin, column.x, column.y + icon * ICON_STEP[kind], column.cx, column.cy);
}

void CEMapViewWnd::OnMapReloaded()
{
    DestroyObjectButtons();
    m_pImage->Empty();
    EMap* pMap = GetObservedMap();
    if (!pMap)
        return;
    // A picture that cannot be read leaves the map area empty; the objects still work.
    m_pImage->ReadDib(pMap->GetImageName().c_str());
    // Ascending order matters: OnObjectAdded refuses an index beyond the end of the button list.
    for (int i = 0; i < pMap->GetObjectCount(); ++i)
        OnObjectAdded(i);
    if (m_hWnd)
        Invalidate();
}

void CEMapViewWnd::OnObjectAdded(int index)
{
    EMap* pMap = GetObservedMap();
    // An index equal to the button count appends. A larger one would leave a gap and break the
    // pairing of buttons with objects.
    if (!pMap || index < 0 || index >= pMap->GetObjectCount() || index > GetButtonCount())
        return;
    const EMapObject& object = pMap->GetObjectAt(index);
    const int id = AllocButtonId();
    if (id < 0 || !m_hWnd)
    {
        // Past the slots: the object keeps its place in the list without a button.
        m_buttons.insert(m_buttons.begin() + index, nullptr);
        return;
    }
    const CPoint p = MapToClient(CPoint(object.GetX(), object.GetY()));
    const CSize cell = CellSize(object.GetKind());
    auto pButton = std::make_unique<CSkinButton>();
    pButton->Create(kButtonCaption, kButtonStyle, CRect(p, cell), this, UINT(id));
    SetObjectSkin(*pButton, object.GetKind(), object.GetIcon());
    pButton->SetToolTipText(object.GetCaption().c_str());
    pButton->SetWindowPos(nullptr, p.x, p.y, cell.cx, cell.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // In edit mode every kind becomes a click toggle. In view mode sensors and controls get the
    // blinking type, while cameras keep the button's default type.
    if (m_bEditMode)
        pButton->SetButtonType(CSkinButton::TYPE_CLICK_TOGGLE, TOGGLE_INTERVAL_MS);
    else if (object.GetKind() != EMapObject::KIND_CAMERA)
    {
        pButton->SetButtonType(CSkinButton::TYPE_BLINK_TOGGLE, TOGGLE_INTERVAL_MS);
        pButton->SetDrawFlags(kViewToggleDrawFlags);
    }
    // Later buttons move up by one index but keep their control ids.
    m_buttons.insert(m_buttons.begin() + index, std::move(pButton));
}

void CEMapViewWnd::OnObjectChanged(int index)
{
    EMap* pMap = GetObservedMap();
    CSkinButton* pButton = GetObjectButton(index);
    // An object without a button has nothing to redraw, so a null entry ends the call here.
    if (!pMap || !pButton || index >= pMap->GetObjectCount())
        return;
    const EMapObject& object = pMap->GetObjectAt(index);
    SetObjectSkin(*pButton, object.GetKind(), object.GetIcon());
    const CPoint p = MapToClient(CPoint(object.GetX(), object.GetY()));
    // SWP_NOSIZE makes the zero sizes ignored; the button keeps the size it was created with.
    pButton->SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pButton->Invalidate(FALSE);
}

void CEMapViewWnd::OnObjectRemoved(int index)
{
    if (index < 0 || index >= GetButtonCount())
        return;
    if (CSkinButton* pButton = m_buttons[index].get())
    {
        // The id is read from the live window, so the slot must be freed before DestroyWindow.
        FreeButtonId(UINT(pButton->GetDlgCtrlID()));
        pButton->DestroyWindow();
    }
    // Null entries are erased too, otherwise the buttons behind them would belong to the wrong
    // objects.
    m_buttons.erase(m_buttons.begin() + index);
}

void CEMapViewWnd::OnPaint()
{
    CPaintDC dc(this);
    const CSize size = ClientSize();
    // OnEraseBkgnd paints nothing, so when there is no picture to draw the black fill is what
    // covers old pixels.
    if (!m_pImage->Draw(&dc, CPoint(0, 0), size, SRCCOPY))
        dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(0, 0, 0));
    // The buttons stay on top of the map.
    for (auto& pButton : m_buttons)
        if (pButton)
            pButton->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CEMapViewWnd::OnSize(UINT, int, int)
{
    EMap* pMap = GetObservedMap();
    if (!pMap)
        return;
    // Bounded by both counts, because the map and the button list can differ in length while one
    // of them is being changed.
    for (int i = 0; i < GetButtonCount() && i < pMap->GetObjectCount(); ++i)
    {
        CSkinButton* pButton = m_buttons[i].get();
        if (!pButton)
            continue;
        const EMapObject& object = pMap->GetObjectAt(i);
        const CPoint p = MapToClient(CPoint(object.GetX(), object.GetY()));
        CRect rc;
        // These are screen coordinates; just the width and height are used, which do not depend on
        // the origin.
        pButton->GetWindowRect(&rc);
        // Icons keep their size: only their places follow the window.
        ::SetWindowPos(pButton->m_hWnd, HWND_TOP, p.x, p.y, rc.Width(), rc.Height(),
                       SWP_SHOWWINDOW);
    }
}

void CEMapViewWnd::OnTimer(UINT_PTR nIDEvent)
{
    // With 3 buttons the ids 5700 to 5702 pass. A timer whose index has dropped off the end of the
    // list is ignored.
    if (nIDEvent < ALARM_TIMER || nIDEvent >= ALARM_TIMER + UINT_PTR(GetButtonCount()))
        return;
    // The timer keeps running: its later ticks find the icon idle unless a new alarm came.
    if (CSkinButton* pButton = m_buttons[nIDEvent - ALARM_TIMER].get())
    {
        pButton->SetCheck(FALSE);
        pButton->SetBlink(FALSE, BLINK_MS);
    }
}

void CEMapViewWnd::OnLButtonDown(UINT, CPoint point)
{
    if (m_pListener)
        m_pListener->OnMapClicked(ClientToMap(point), m_nCookie);
}

void CEMapViewWnd::OnObjectButton(UINT nID)
{
    EMap* pMap = GetObservedMap();
    if (!pMap)
        return;
    // The id cannot be turned into an index by subtraction: after object 0 of three is removed,
    // the button with id 5001 stands at index 0.
    int index = -1;
    for (int i = 0; i < GetButtonCount(); ++i)
    {
        if (m_buttons[i] && UINT(m_buttons[i]->GetDlgCtrlID()) == nID)
        {
            index = i;
            break;
        }
    }
    if (index < 0 || index >= pMap->GetObjectCount())
        return;
    // In edit mode the check mark shows the selected object, so the others are cleared before the
    // clicked one is set.
    if (m_bEditMode)
        for (auto& pButton : m_buttons)
            if (pButton)
                pButton->SetCheck(FALSE);
    // A copy: the listener may change the map.
    const EMapObject object = pMap->GetObjectAt(index);
    // In view mode only camera clicks are reported.
    if (!m_bEditMode && object.GetKind() != EMapObject::KIND_CAMERA)
        return;
    m_buttons[index]->SetCheck(TRUE);
    // Last: the listener may move, hide or re-point this window.
    if (m_pListener)
        m_pListener->OnObjectClicked(object, m_nCookie);
}

int CEMapViewWnd::SetObjectState(const std::string& strSite, int kind, int nNumber, BOOL bOn)
{
    EMap* pMap = GetObservedMap();
    if (!pMap)
        return -1;
    for (int i = 0; i < pMap->GetObjectCount(); ++i)
    {
        const EMapObject& object = pMap->GetObjectAt(i);
        if (object.GetKind() != kind || object.GetNumber() != nNumber ||
            object.GetSite() != strSite)
            continue;
        if (CSkinButton* pButton = GetObjectButton(i))
        {
            pButton->SetCheck(bOn ? 1 : 0);
            pButton->SetBlink(bOn ? 1 : 0, BLINK_MS);
        }
        // The first match ends the search, and its index is returned even when the object has no
        // button. A result of -1 means no map or no such object.
        return i;
    }
    return -1;
}

void CEMapViewWnd::SetSensorState(const std::string& strSite, int nNumber, BOOL bOn, BOOL bSound)
{
    const int index = SetObjectState(strSite, EMapObject::KIND_SENSOR, nNumber, bOn);
    if (!bOn)
        return;
    // The timer id carries the index, which OnTimer subtracts again: object 3 uses 5703. Setting
    // the same id again restarts the second, so a repeated alarm prolongs the blinking.
    if (index >= 0 && m_hWnd)
        SetTimer(ALARM_TIMER + UINT_PTR(index), ALARM_MS, nullptr);
    const std::string& sound = EMapConfigManager::GetInstance()->GetSoundFile();
    // The sound does not depend on the index, so it plays even if this map has no such sensor.
    // SND_ASYNC returns at once and keeps the user-interface thread free.
    if (bSound && !sound.empty())
        PlaySoundA(sound.c_str(), nullptr, SND_ASYNC);
}

void CEMapViewWnd::SetControlState(const std::string& strSite, int nNumber, BOOL bOn)
{
    // No timer is armed, so the icon blinks until a call with bOn FALSE stops it.
    SetObjectState(strSite, EMapObject::KIND_CONTROL, nNumber, bOn);
}
