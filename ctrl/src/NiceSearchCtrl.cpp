/*
 * Joins an hour ruler, camera list, time-line view, two sliders, date picker, option pop-up and,
 * when switched on, an index search into one panel. Create copies the settings and makes the
 * window, whose OnCreate builds the children; their messages then arrive in the On...Msg handlers,
 * which keep the other children in step and report to the parent through Notify. SetDate fixes the
 * shown day, against which added times become minutes, so it must come before the data, and
 * ComputeData must follow the data. The select masks live in the minute data and are copied from
 * there to the option rows and the item store.
 */
#include "ctrl/NiceSearchCtrl.h"
#include "win/TextField.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/Image.h"
#include "qdb/QDBFormat.h"

#include <algorithm>
#include <cstring>

BEGIN_MESSAGE_MAP(CNiceSearchCtrl, CGenericWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_ENABLE()
ON_MESSAGE(WM_CTRL_IMAGESLIDER, OnScrollMsg)
ON_MESSAGE(WM_CTRL_NICESEARCH, OnNSCMsg)
ON_MESSAGE(WM_CTRL_DATEPICKER, OnDPMsg)
ON_MESSAGE(WM_CTRL_ISCONTROL, OnISCMsg)
ON_MESSAGE(WM_CTRL_ISEARCH, OnISMsg)
END_MESSAGE_MAP()

namespace
{
constexpr LONG CSEC_PER_MINUTE = 6000;
constexpr int MINUTES_PER_HOUR = 60;
// A day whose clocks go forward has 23 hours: minute 1380 (23:00) is past its end.
constexpr int SHORT_DAY_MINUTES = 23 * MINUTES_PER_HOUR;
constexpr LONG MAX_CAMERAS = 32; // one bit each in the camera masks

// The day slider: horizontal with arrow buttons; the camera slider: vertical with arrow buttons
// and a track of any length built from its caps.
constexpr long DAY_SLIDER_STYLE = ISS_HORIZONTAL | ISS_BUTTONS;
constexpr long CAMERA_SLIDER_STYLE = ISS_VERTICAL | ISS_BUTTONS | ISS_CAPS;
// Both sliders step a little slower while dragged than the slider's default, and a held arrow
// starts repeating after half a second.
constexpr DWORD SLIDER_DRAG_DELAY_MS = 120;
constexpr DWORD SLIDER_KEEP_DOWN_DELAY_MS = 500;

// Whether a child window was made; one that was not is traced, and the caller gives up.
bool Made(BOOL bCreated, const char* pszChild)
{
    if (!bCreated)
        TRACE("search panel: the %s could not be created\n", pszChild);
    return bCreated != FALSE;
}
} // namespace

CNiceSearchCtrl::CNiceSearchCtrl() = default;

CNiceSearchCtrl::~CNiceSearchCtrl()
{
    Destroy();
}

void CNiceSearchCtrl::Destroy()
{
    // The window goes before the child objects are released. The minute data is released after the
    // view, which was given a plain pointer to it in OnCreate.
    CGenericWnd::Destroy();
    m_pHSlider.reset();
    m_pVSlider.reset();
    m_pRuler.reset();
    m_pCamBorder.reset();
    m_pMainBorder.reset();
    m_pView.reset();
    m_pCamView.reset();
    m_pDatePicker.reset();
    m_pMinuteData.reset();
    m_pISearch.reset();
    m_pOptions.reset();
    m_pItems.reset();
}

BOOL CNiceSearchCtrl::Create(CRect rect, const tagNSCCREATESTRUCT* pInfo, CImage* pFrameSkin,
                             CImage* pButtonSkin, const CQTime& reference,
                             const TIME_ZONE_INFORMATION* pZone, CWnd* pParent)
{
    // An earlier panel is torn down before the arguments are checked, so a call with a null record
    // or zone leaves no panel behind.
    Destroy();
    if (!pInfo || !pZone)
        return FALSE;
    m_zone = *pZone;
    m_reference = reference;
    m_nViewMode = 1;
    m_info = *pInfo;
    // A count of 0 becomes 1 and one above 32 becomes 32, so each camera has its bit in a DWORD
    // and the loops over cameras stay within the masks.
    m_info.nCameraCount = std::clamp(m_info.nCameraCount, LONG(1), MAX_CAMERAS);
    // The last byte is forced to zero so that a text filling the whole field still ends inside it.
    m_info.szWeekDay[sizeof m_info.szWeekDay - 1] = 0;
    m_info.szToday[sizeof m_info.szToday - 1] = 0;
    // The time selector's slots hold 64 characters: longer texts are cut there.
    win::SetTextField(m_info.isearch.time.szToday, sizeof m_info.isearch.time.szToday,
                      m_info.szToday);
    win::SetTextField(m_info.isearch.time.szWeekDay, sizeof m_info.isearch.time.szWeekDay,
                      m_info.szWeekDay);
    m_pFrameSkin = pFrameSkin;
    m_pButtonSkin = pButtonSkin;
    m_dwShowMode = DEFAULT_SHOW_MODE;
    m_pMinuteData = std::make_unique<NSCMinuteData>();
    m_pItems = std::make_unique<ISItemStore>();
    m_pItems->Create(ITEM_CAPACITY);
    m_dst.SetDefault();
    // WM_CREATE arrives while the base Create below is still running, so all that OnCreate reads
    // (record, skins, zone, minute data, masks) must be in place by then.
    InitDataBlock();
    // The caller's right edge is replaced: the bottom frame piece sets the width, and OnSize holds
    // the window to it.
    rect.right = rect.left + m_info.aFrame[tagNSCCREATESTRUCT::BOTTOM].nWidth;
    return CGenericWnd::Create("Nice Search Ctrl", "NICESEARCHCTRL", WS_CHILD | WS_VISIBLE, 0,
                               ::GetSysColor(COLOR_WINDOW), &rect, pParent);
}

void CNiceSearchCtrl::InitDataBlock()
{
    DWORD masks[4];
    for (int k = 0; k < 4; ++k)
    {
        const LONG n = m_info.options.anCells[k];
        // The lowest n bits are set: 4 cells give 0xF, 0 or fewer give none. From 32 up the full
        // mask is written out, because shifting a 32-bit value by 32 is undefined.
        masks[k] = n >= MAX_CAMERAS ? 0xFFFFFFFF : n <= 0 ? 0 : (1u << n) - 1;
    }
    // The arrays here are indexed by option row, but the minute data takes its arguments in the
    // order 0, 2, 3, 1, then 4 and 5. Each get and set of the masks must keep this order, or rows
    // change places.
    m_pMinuteData->SetSelectMasks(masks[0], masks[2], masks[3], masks[1], 0, 0);
}

DWORD CNiceSearchCtrl::SiteCameraMask() const
{
    // One bit for each camera of the site: 4 cameras give 0xF. The count of 32 is handled apart,
    // as a shift by 32 is undefined.
    return m_info.nCameraCount >= MAX_CAMERAS ? ~DWORD(0) : (DWORD(1) << m_info.nCameraCount) - 1;
}

DWORD CNiceSearchCtrl::CameraEnableMask() const
{
    DWORD mask = 0;
    for (int i = 0; i < MAX_CAMERAS; ++i)
        if (m_info.abyCameraEnable[i])
            mask |= 1u << i;
    return mask;
}

int CNiceSearchCtrl::OnCreate(LPCREATESTRUCT cs)
{
    // A result of -1 here, or from one of the steps below, makes Windows destroy the half-built
    // window, and the base Create fails.
    if (Default() == -1)
        return -1;
    using F = tagNSCCREATESTRUCT;
    const tagBTNSKININFO& corner = m_info.aFrame[F::TOP_LEFT];
    const tagBTNSKININFO& ruler = m_info.aFrame[F::RULER];
    const int W0 = corner.nWidth, H0 = corner.nHeight, RW = ruler.nWidth, RH = ruler.nHeight;
    const int LW = m_info.aFrame[F::LEFT].nWidth;
    m_dayStart.SetTime(10, 0); // a placeholder, so that the first SetDate takes effect

    m_pRuler = std::make_unique<NSCTime>();
    if (!Made(m_pRuler->Create(ruler, m_info.rulerFont, m_info.clrRulerStandard,
                               m_info.clrRulerDaylight, m_info.clrRulerTick, m_pFrameSkin,
                               m_nViewMode, this, this),
              "hour ruler"))
        return -1;
    m_pRuler->MoveWindow(W0, 0, RW, RH);

    m_pCamBorder = std::make_unique<NSCBorder>();
    // Both frames start one pixel high; the Resize call further down gives them their real height
    // once the sliders and the view exist.
    CRect rcCam(LW, H0, W0, H0 + 1);
    if (!Made(m_pCamBorder->Create(this, "camborder", m_pFrameSkin, m_info.cameraTile, &rcCam),
              "camera frame"))
        return -1;
    m_pMainBorder = std::make_unique<NSCBorder>();
    CRect rcMain(W0, H0, W0 + RW, H0 + 1);
    if (!Made(m_pMainBorder->Create(this, "Main View", nullptr, tagBTNSKININFO{}, &rcMain),
              "view frame"))
        return -1;

    const DWORD enable = CameraEnableMask();
    m_pView = std::make_unique<NSCView>();
    // A site with four cameras gets eight rows in the view, while the camera list below is told
    // the true count. SetSelectedCamera therefore cuts its mask to the site's cameras.
    if (!Made(m_pView->Create(m_info.nCameraCount == 4 ? 8 : m_info.nCameraCount, m_info.aclrKind,
                              m_info.clrViewBack, m_info.clrViewSelected, m_info.clrViewGrid,
                              m_info.clrCursor, m_info.cameraCell.nHeight, m_pMinuteData.get(),
                              m_nViewMode, m_dwShowMode, m_pMainBorder.get(), this, enable),
              "time-line view"))
        return -1;
    m_pCamView = std::make_unique<NSCCamView>();
    if (!Made(m_pCamView->Create(m_info.nCameraCount, m_info.cameraFont, m_info.clrCamera,
                                 m_info.clrCamera2, m_info.cameraCell, m_info.aszCameraName,
                                 m_pButtonSkin, m_pCamBorder.get(), this, m_info.abyCameraEnable),
              "camera list"))
        return -1;

    m_pHSlider = std::make_unique<CImageSlider>();
    if (!Made(m_pHSlider->Create(DAY_SLIDER_STYLE, m_pButtonSkin, &m_info.aHSlider[0], nullptr,
                                 nullptr, &m_info.aHSlider[1], &m_info.aHSlider[2],
                                 &m_info.aHSlider[3], this),
              "day slider"))
        return -1;
    m_pHSlider->SetDragDelay(SLIDER_DRAG_DELAY_MS);
    m_pHSlider->SetKeepDownDelay(SLIDER_KEEP_DOWN_DELAY_MS);
    // The panel starts in mode 1, where the day is not scrolled sideways. ViewModeChange shows
    // this slider when the mode becomes another one.
    m_pHSlider->ShowWindow(SW_HIDE);
    m_pVSlider = std::make_unique<CImageSlider>();
    if (!Made(m_pVSlider->Create(CAMERA_SLIDER_STYLE, m_pButtonSkin, &m_info.aVSlider[0],
                                 &m_info.aVSlider[2], &m_info.aVSlider[3], &m_info.aVSlider[1],
                                 &m_info.aVSlider[4], &m_info.aVSlider[5], this),
              "camera slider"))
        return -1;
    m_pVSlider->MoveWindow(W0 - m_info.cameraTile.nWidth - m_info.aVSlider[0].nWidth, H0,
                           m_info.aVSlider[0].nWidth, 1);
    m_pVSlider->SetDragDelay(SLIDER_DRAG_DELAY_MS);
    m_pVSlider->SetKeepDownDelay(SLIDER_KEEP_DOWN_DELAY_MS);

    // The kind of picker is settled here, so m_bWithinCalender must be set before Create; a later
    // change has no effect on the picker already made.
    if (m_bWithinCalender)
        m_pDatePicker = std::make_unique<CDatePickerInPanel>();
    else
        m_pDatePicker = std::make_unique<CDatePicker>();
    tagDPSTRUCT dp{};
    dp.dwSize = sizeof dp; // 156, as every caller of the picker fills it
    dp.dwStyle = m_info.dwPickerStyle;
    dp.font = m_info.pickerFont;
    const RECT rcPicker{0, 0, m_info.pickerButtonCell.nWidth + m_info.pickerSkin.nWidth,
                        m_info.pickerButtonCell.nHeight};
    const tagDPBUTTON button{m_pButtonSkin, m_info.pickerButtonCell};
    if (!Made(m_pDatePicker->Create(&dp, &rcPicker, m_info.szToday, m_info.szWeekDay, ".", &button,
                                    &m_info.pickerSkin, m_info.dwPickerColour, this),
              "date picker"))
        return -1;
    m_pDatePicker->MoveWindow(m_info.nPickerX, m_info.nPickerY, rcPicker.right, rcPicker.bottom);
    m_pDatePicker->EnableEdit(FALSE);

    CRect client;
    GetClientRect(&client);
    // Resize uses the borders, both sliders and the view without testing each of them, so it can
    // run only after they have been made. The option pop-up and index search are tested there and
    // may still be absent.
    Resize(client.Width(), client.Height());
    m_pVSlider->SetPage(m_info.cameraCell.nHeight);

    m_pOptions = std::make_unique<ISControl>();
    if (!Made(m_pOptions->Create(&m_info.options, m_pFrameSkin, m_pButtonSkin, this, this),
              "option pop-up"))
        return -1;
    DWORD k[6];
    // The masks from InitDataBlock go into the pop-up's rows and are read back, so the minute data
    // ends up with what the rows report. Kinds 4 and 5 have no row and pass through unchanged.
    m_pMinuteData->GetSelectMasks(k[0], k[2], k[3], k[1], k[4], k[5]);
    for (int row : {2, 3, 0, 1})
        m_pOptions->SetRowMask(row, k[row]);
    for (int row : {2, 3, 0, 1})
        k[row] = m_pOptions->GetRowMask(row);
    m_pMinuteData->SetSelectMasks(k[0], k[2], k[3], k[1], k[4], k[5]);

    m_pVSlider->SetCurPos(0, TRUE);
    // The list is at least eight cells high, whatever the count: 4 cameras with a cell height of
    // 20 give 160, the same eight rows that the view has for such a site.
    m_pCamView->MoveWindow(0, 0, m_info.cameraCell.nWidth,
                           m_info.cameraCell.nHeight * std::max<int>(m_info.nCameraCount, 8));
    CRect view;
    m_pView->GetClientRect(&view);
    m_pView->MoveWindow(0, 0, view.Width(), view.Height());
    m_pDatePicker->ShowCalender(TRUE);
    EnableWindow(TRUE);
    return 0;
}

void CNiceSearchCtrl::OnSize(UINT nType, int cx, int cy)
{
    const int width = m_info.aFrame[tagNSCCREATESTRUCT::BOTTOM].nWidth;
    // Setting the width raises a second WM_SIZE, and that one does the layout. The window has no
    // border, so its client width then equals the wanted width and the exchange ends after one
    // turn.
    if (cx != width)
    {
        // The panel's width comes from its record.
        SetWindowPos(nullptr, 0, 0, width, cy, SWP_NOMOVE | SWP_NOZORDER);
        return;
    }
    Default();
    // Sizes that arrive before OnCreate has made the frames have nothing to lay out.
    if (m_pCamBorder)
        Resize(cx, cy);
}

void CNiceSearchCtrl::Resize(int cx, int cy)
{
    using F = tagNSCCREATESTRUCT;
    const int W0 = m_info.aFrame[F::TOP_LEFT].nWidth, H0 = m_info.aFrame[F::TOP_LEFT].nHeight;
    const int RH = m_info.aFrame[F::RULER].nHeight, LW = m_info.aFrame[F::LEFT].nWidth;
    const int BH = m_info.aFrame[F::BOTTOM].nHeight;
    // The frames get what the ruler and the bottom piece leave: 400 high with 30 and 20 taken
    // gives 350. A panel lower than both together gives 0, not a negative height.
    const int frameHeight = std::max(cy - BH - RH, 0);
    auto keepBottom = [](CWnd* frame, CWnd* child)
    {
        CRect rc, fc;
        child->GetWindowRect(&rc);
        frame->ScreenToClient(&rc);
        frame->GetClientRect(&fc);
        // Brought down to fill the frame, but never below its top: a list shorter than its
        // frame stays at the top rather than leaving an empty band above the first camera.
        const int top = std::min(rc.top + std::max(fc.bottom - rc.bottom, 0), 0);
        // With a frame 300 high, a child reaching from -100 to 250 leaves a gap of 50 and moves to
        // -50; one from -20 to 250 stops at 0. A child that already reaches the frame's bottom
        // keeps its scroll position.
        if (top > rc.top)
            child->MoveWindow(rc.left, top, rc.Width(), rc.Height());
    };
    m_pCamBorder->MoveWindow(LW, H0, W0 - LW, frameHeight);
    if (m_pCamView && m_pCamView->m_hWnd)
        keepBottom(m_pCamBorder.get(), m_pCamView.get());
    CRect main;
    m_pMainBorder->GetWindowRect(&main);
    // The width is taken from the window as it stands, because ResizeCtrl narrows this frame while
    // the index search is open.
    m_pMainBorder->MoveWindow(W0, H0, main.Width(), frameHeight);
    if (m_pView && m_pView->m_hWnd)
        keepBottom(m_pMainBorder.get(), m_pView.get());
    const tagBTNSKININFO& h = m_info.aHSlider[0];
    m_pHSlider->MoveWindow(cx - h.nWidth, cy - h.nHeight, h.nWidth, h.nHeight);
    CRect view;
    m_pView->GetClientRect(&view);
    m_pVSlider->MoveWindow(W0 - m_info.cameraTile.nWidth - m_info.aVSlider[0].nWidth, H0,
                           m_info.aVSlider[0].nWidth, std::max(cy - H0 - BH, 1));
    // The range is the part of the view that does not fit: a view of 640 in a panel of 400 with 50
    // taken by ruler and bottom gives 290. A view that fits gives an empty range.
    m_pVSlider->SetRange(0, std::max(view.Height() + BH + RH - cy, 0));
    if (m_pISearch && m_pISearch->m_hWnd)
    {
        CRect rc;
        m_pISearch->GetWindowRect(&rc);
        ScreenToClient(&rc);
        m_pISearch->MoveWindow(rc.left, rc.top, rc.Width(), cy);
    }
    if (m_pOptions && m_pOptions->IsWindowVisible())
    {
        // ShowPannel places the pop-up only when it goes from hidden to shown, so it is hidden
        // first to make it follow the panel's new place.
        m_pOptions->ShowWindow(SW_HIDE);
        ShowPannel(TRUE);
    }
}

void CNiceSearchCtrl::OnPaint()
{
    CPaintDC dc(this);
    if (!m_pFrameSkin)
        return;
    using F = tagNSCCREATESTRUCT;
    CRect client;
    GetClientRect(&client);
    const int CW = client.Width(), CH = client.Height();
    const auto& f = m_info.aFrame;
    const int BH = f[F::BOTTOM].nHeight;
    auto piece = [&](const tagBTNSKININFO& p, int x, int y)
    { m_pFrameSkin->Draw(x, y, p.nX, p.nY, p.nWidth, p.nHeight, &dc); };
    piece(f[F::TOP_LEFT], 0, 0);
    // The side pieces are repeated downwards, and the last may run past the bottom piece's upper
    // edge; the bottom piece is drawn later and covers the excess. The height test matters because
    // a piece of height 0 would never advance y.
    for (int y = f[F::TOP_LEFT].nHeight; f[F::LEFT].nHeight > 0 && y < CH - BH;
         y += f[F::LEFT].nHeight)
        piece(f[F::LEFT], 0, y);
    const tagBTNSKININFO& corner = m_pISearch ? f[F::TOP_RIGHT_INDEX] : f[F::TOP_RIGHT];
    piece(corner, CW - corner.nWidth, 0);
    for (int y = corner.nHeight; f[F::RIGHT].nHeight > 0 && y < CH - BH; y += f[F::RIGHT].nHeight)
        piece(f[F::RIGHT], CW - f[F::RIGHT].nWidth, y);
    piece(f[F::BOTTOM], 0, CH - BH);
    if (m_pISearch)
    {
        // This is the x at which ResizeCtrl ends the view frame, so the separator fills the gap it
        // leaves: a client width of 1000 with 200 for the index search, 10 for the corner and 8
        // for the separator gives 782.
        const int x = CW - m_info.isearch.nWidth - f[F::TOP_RIGHT].nWidth - f[F::SEPARATOR].nWidth;
        piece(f[F::SEPARATOR_TOP], x, 0);
        for (int y = f[F::SEPARATOR_TOP].nHeight;
             f[F::SEPARATOR].nHeight > 0 && y < CH - f[F::SEPARATOR_BOTTOM].nHeight;
             y += f[F::SEPARATOR].nHeight)
            piece(f[F::SEPARATOR], x, y);
        piece(f[F::SEPARATOR_BOTTOM], x, CH - f[F::SEPARATOR_BOTTOM].nHeight);
    }
}

void CNiceSearchCtrl::OnEnable(BOOL bEnable)
{
    Default();
    for (CWnd* w : std::initializer_list<CWnd*>{m_pHSlider.get(), m_pVSlider.get(), m_pRuler.get(),
                                                m_pCamView.get()})
        if (w && w->m_hWnd)
            w->EnableWindow(bEnable);
    // This has to follow the loop, which has just enabled the slider along with the others: a
    // panel with four cameras keeps its camera slider disabled and hidden even while the panel
    // itself is enabled.
    if (m_info.nCameraCount == 4 && m_pVSlider && m_pVSlider->m_hWnd)
    {
        m_pVSlider->EnableWindow(FALSE);
        m_pVSlider->ShowWindow(SW_HIDE);
    }
    Invalidate(FALSE);
}

void CNiceSearchCtrl::Notify(int nCode, LPARAM lParam)
{
    // SendMessage returns only after the parent has handled the code, so the parent may call back
    // into the panel before the caller goes on. Members must be in a usable state at each Notify.
    // Without a parent the code is dropped.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_CTRL_NICESEARCH, WPARAM(nCode), lParam);
}

void CNiceSearchCtrl::ClearData()
{
    // m_activeMinutes is not touched here: it keeps the result of the last Fold until ComputeData
    // or a change of options folds again.
    if (m_pMinuteData)
        m_pMinuteData->Clear();
}

int CNiceSearchCtrl::MinuteOf(const CQTime& time) const
{
    // The index counts minutes elapsed since the day's start, with seconds dropped: 1 h 30 min 30
    // s is 543000 hundredths and gives 90. An index outside the table becomes -1, which the four
    // Add functions turn into FALSE.
    const LONGLONG d = CQTime::GetDiffCSec(time, m_dayStart) / CSEC_PER_MINUTE;
    return d < 0 || d >= NSCMinuteData::MINUTES ? -1 : int(d);
}

BOOL CNiceSearchCtrl::AddNormalData(int nCamera, const CQTime& time)
{
    const int m = MinuteOf(time);
    // FALSE means that there is no minute data yet, that the time has no minute in the shown day,
    // or that the minute data refused the entry. The other Add functions answer in the same way.
    return m_pMinuteData && m >= 0 && m_pMinuteData->AddNormal(nCamera, m);
}

BOOL CNiceSearchCtrl::AddPrealarmData(int nCamera, const CQTime& time)
{
    const int m = MinuteOf(time);
    return m_pMinuteData && m >= 0 && m_pMinuteData->AddPrealarm(nCamera, m);
}

BOOL CNiceSearchCtrl::AddSensorData(int nCamera, const CQTime& time, DWORD dwMask)
{
    const int m = MinuteOf(time);
    return m_pMinuteData && m >= 0 && m_pMinuteData->AddSensor(nCamera, m, dwMask);
}

BOOL CNiceSearchCtrl::AddMotionData(int nCamera, const CQTime& time, DWORD dwMask)
{
    const int m = MinuteOf(time);
    return m_pMinuteData && m >= 0 && m_pMinuteData->AddMotion(nCamera, m, dwMask);
}

void CNiceSearchCtrl::UpdateItemMasks()
{
    DWORD k[6];
    m_pMinuteData->GetSelectMasks(k[0], k[2], k[3], k[1], k[4], k[5]);
    // The item store takes the same six masks in yet another order: 2, 1, 3, 0, 4, 5.
    m_pItems->SetMasks(k[2], k[1], k[3], k[0], k[4], k[5]);
}

BOOL CNiceSearchCtrl::ComputeData()
{
    if (!m_pMinuteData || !m_pOptions)
        return FALSE;
    DWORD u[6], k[6];
    // The unions gather the bits found in the loaded data for each kind. They limit the option
    // rows first, and only then are the rows read back as the new select masks.
    m_pMinuteData->GetUnions(u[0], u[2], u[3], u[1], u[4], u[5]);
    for (int kind : {0, 2, 1, 3})
        m_pOptions->LimitRow(kind, u[kind]);
    m_pMinuteData->GetSelectMasks(k[0], k[2], k[3], k[1], k[4], k[5]);
    for (int kind : {0, 2, 1, 3})
        k[kind] = m_pOptions->GetRowMask(kind);
    // Kinds 4 and 5 have no option row to narrow them, so whatever occurs in the data is selected.
    k[4] = u[4];
    k[5] = u[5];
    m_pMinuteData->SetSelectMasks(k[0], k[2], k[3], k[1], k[4], k[5]);
    UpdateItemMasks();
    // The fold must come after the new masks are set and before FindActiveMinute and
    // IndexCameraSelect, which work from the folded state.
    m_pMinuteData->Fold(&m_activeMinutes);
    if (m_pISearch)
    {
        m_pISearch->ClearItem();
        FindActiveMinute();
    }
    if (m_pView && m_pView->m_hWnd)
        m_pView->Invalidate(FALSE);
    // The selection is changed without telling the parent about each camera, unlike after a change
    // of options.
    IndexCameraSelect(FALSE);
    return TRUE;
}

DWORD CNiceSearchCtrl::ISGetSelectedMask(int nKind) const
{
    if (!m_pMinuteData || nKind < 0 || nKind > 5)
        return 0;
    DWORD k[6];
    m_pMinuteData->GetSelectMasks(k[0], k[2], k[3], k[1], k[4], k[5]);
    return k[nKind];
}

LRESULT CNiceSearchCtrl::OnISCMsg(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 1)
        OnISCMsgMaskChange(int(lParam));
    return 0;
}

void CNiceSearchCtrl::OnISCMsgMaskChange(int nRow)
{
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // Only rows 0 to 3 carry a mask. Another number changes no mask, but the list, the fold and
    // the selection are still brought up to date and the parent is told.
    if (nRow >= 0 && nRow <= 3)
    {
        DWORD k[6];
        // SetSelectMasks takes all six masks at once, so they are read first and only the changed
        // row is replaced.
        m_pMinuteData->GetSelectMasks(k[0], k[2], k[3], k[1], k[4], k[5]);
        k[nRow] = m_pOptions->GetRowMask(nRow);
        m_pMinuteData->SetSelectMasks(k[0], k[2], k[3], k[1], k[4], k[5]);
    }
    // The item store needs the new masks before DisplayISList runs, because that list is built
    // from the store's matches.
    UpdateItemMasks();
    if (m_hWnd && m_pView)
    {
        m_pView->Invalidate(FALSE);
        DisplayISList();
    }
    m_pMinuteData->Fold(&m_activeMinutes);
    IndexCameraSelect(TRUE);
    ::SetCursor(old);
    Notify(NSN_OPTIONS, 0);
}

BOOL CNiceSearchCtrl::SetDate(UINT nYear, UINT nMonth, UINT nDay)
{
    if (!m_pDatePicker)
        return FALSE;
    SYSTEMTIME st{};
    // The day already shown is left alone and answered with FALSE, so FALSE does not have to mean
    // that the date was bad.
    if (m_dayStart.GetLocalSystemTime(&m_zone, &st, nullptr) && st.wYear == nYear &&
        st.wMonth == nMonth && st.wDay == nDay)
        return FALSE;
    // The work is done on copies, so a date that cannot be converted leaves the shown day as it
    // was.
    CQTime start = m_dayStart, end = m_dayEnd;
    // The next local midnight: SetLocalTime takes the day after the month's last day.
    if (!start.SetLocalTime(int(nYear), int(nMonth), int(nDay), 0, 0, 0, 0, &m_zone, 1) ||
        !end.SetLocalTime(int(nYear), int(nMonth), int(nDay) + 1, 0, 0, 0, 0, &m_zone, 1))
    {
        // 31 December: the next day is in the next year.
        if (nMonth != 12 || nDay != 31 ||
            !end.SetLocalTime(int(nYear) + 1, 1, 1, 0, 0, 0, 0, &m_zone, 1))
            return FALSE;
    }
    // One hundredth of a second before the next midnight: both ends belong to the day. As the end
    // comes from a real midnight and not from adding 24 hours, it also fits days on which the
    // clocks change.
    end.OffsetCSecond(-1);
    m_dayStart = start;
    m_dayEnd = end;
    m_dst.Set(m_dayStart, &m_zone);
    if (m_dst.GetState() == CNSCDSTDrawManager::STATE_BEGIN && m_pView)
    {
        // On a day of 23 hours the cursor is pulled back by whole hours, keeping its minute: 1410
        // (23:30) becomes 1350 (22:30), and 1470, left over from a longer day, needs two steps to
        // get there.
        int minute = m_pView->GetCursorMinute();
        if (minute >= SHORT_DAY_MINUTES)
        {
            minute -= MINUTES_PER_HOUR;
            if (minute >= SHORT_DAY_MINUTES)
                minute -= MINUTES_PER_HOUR;
            m_pView->SetHours(m_dst.GetState());
            m_pView->SetCursorMinute(minute, FALSE);
            SetIndexTime(minute);
        }
    }
    if (m_pView)
        m_pView->SetHours(m_dst.GetState());
    if (m_pRuler)
        m_pRuler->SetDST(m_dst.GetDSTStruct(), FALSE);
    if (m_pISearch)
    {
        m_pISearch->SetDSTMode(m_dst.GetDSTStruct(), FALSE);
        m_pISearch->SetDate(nYear, nMonth, nDay);
    }
    m_pDatePicker->SetDate(nYear, nMonth, nDay, TRUE);
    // The mode stays the same, but the day may have another length, so the ruler's offset, the
    // view and the slider's range are worked out anew.
    ViewModeChange(m_nViewMode);
    return TRUE;
}

BOOL CNiceSearchCtrl::GetDate(tagCALDATE* pDate) const
{
    if (!m_pDatePicker || !pDate)
        return FALSE;
    *pDate = m_pDatePicker->GetDate();
    return TRUE;
}

int CNiceSearchCtrl::GetSelectedMin() const
{
    if (!m_hWnd || !m_pView)
        return -1;
    return m_pView->GetCursorMinute();
}

CQTime CNiceSearchCtrl::GetSelectedTime() const
{
    CQTime t = m_dayStart;
    // With no window the minute is -1, which counts as 0 here, so the result is then the start of
    // the day. Minute 90 adds 540000 hundredths.
    t.OffsetCSecond(LONGLONG(std::max(GetSelectedMin(), 0)) * CSEC_PER_MINUTE);
    return t;
}

BOOL CNiceSearchCtrl::SetCurrentTime(int nHour, int nMinute, BOOL bScroll)
{
    if (!m_hWnd || !m_pView)
        return FALSE;
    m_pView->SetCursorMinute(nHour * 60 + nMinute, bScroll);
    if (m_pISearch)
        m_pISearch->SetTime(nHour, nMinute);
    return TRUE;
}

BOOL CNiceSearchCtrl::SetCurrentTime(const CQTime& time)
{
    if (time > m_dayEnd || time < m_dayStart)
        return FALSE;
    const LONGLONG d = CQTime::GetDiffCSec(time, m_dayStart);
    // An hour is 360000 hundredths: 543000 gives hour 1 and, from 90 minutes modulo 60, minute 30.
    // These are hours since the day's start.
    SetCurrentTime(int(d / 360000), int((d / CSEC_PER_MINUTE) % 60), FALSE);
    return TRUE;
}

DWORD CNiceSearchCtrl::GetSelectedCamera() const
{
    return m_pCamView ? m_pCamView->GetSelection() : 0;
}

BOOL CNiceSearchCtrl::SetSelectedCamera(DWORD dwMask, BOOL bRedraw)
{
    if (!m_pView)
        return FALSE;
    // The view has spare rows below a small site's cameras: only the site's cameras are selected.
    dwMask &= SiteCameraMask();
    m_pView->SetSelection(dwMask, bRedraw);
    if (m_pCamView)
        m_pCamView->SetSelection(dwMask);
    return TRUE;
}

BOOL CNiceSearchCtrl::EnableSelectedCamera(DWORD dwMask, BOOL bEnable)
{
    if (m_pCamView)
        m_pCamView->EnableCameras(dwMask, bEnable);
    return FALSE;
}

BOOL CNiceSearchCtrl::EnableCamera(BOOL bEnable)
{
    if (!m_pCamBorder)
        return FALSE;
    // Disabling the frame keeps mouse input from the camera list inside it while the state of the
    // single cameras stays as it is. SwitchIndexSearchMode uses this for as long as the index
    // search is open.
    m_pCamBorder->EnableWindow(bEnable);
    return TRUE;
}

BOOL CNiceSearchCtrl::ViewLock(BOOL bLock)
{
    if (!m_pView)
        return FALSE;
    m_pView->SetLock(bLock);
    return TRUE;
}

BOOL CNiceSearchCtrl::IsViewLock() const
{
    return m_pView ? m_pView->IsLock() : FALSE;
}

BOOL CNiceSearchCtrl::Expand(BOOL bExpand)
{
    if (!m_hWnd)
        return FALSE;
    // Only modes 2 and 3 can be chosen here; mode 1 is reached by clicking the ruler.
    ViewModeChange(bExpand ? 3 : 2);
    return TRUE;
}

BOOL CNiceSearchCtrl::IsExpand() const
{
    return m_hWnd && m_pRuler && m_pRuler->GetViewMode() != 2;
}

BOOL CNiceSearchCtrl::SetShowMode(DWORD dwMode)
{
    if (!m_pView)
        return FALSE;
    m_dwShowMode = dwMode;
    m_pView->SetShowMode(dwMode, TRUE);
    return TRUE;
}

DWORD CNiceSearchCtrl::GetShowMode() const
{
    return m_pView ? m_dwShowMode : 0;
}

BOOL CNiceSearchCtrl::AddDateMark(UINT nYear, UINT nMonth, UINT nDay)
{
    if (!m_pDatePicker)
        return FALSE;
    m_pDatePicker->AddMark(nYear, nMonth, nDay);
    // An index search opened later gets the marks made until then from CreateISC, so here only one
    // that is already open needs the new mark.
    if (m_pISearch)
        m_pISearch->AddDateMark(nYear, nMonth, nDay);
    return TRUE;
}

BOOL CNiceSearchCtrl::ClearDateMark()
{
    if (!m_pDatePicker)
        return FALSE;
    m_pDatePicker->ClearDateMark();
    if (m_pISearch)
        m_pISearch->ClearDateMark();
    return TRUE;
}

BOOL CNiceSearchCtrl::SortDateMark()
{
    if (!m_pDatePicker)
        return FALSE;
    m_pDatePicker->SortMark();
    return TRUE;
}

BOOL CNiceSearchCtrl::ShowCalender(BOOL bShow)
{
    if (!m_pDatePicker)
        return FALSE;
    m_pDatePicker->ShowCalender(bShow);
    return TRUE;
}

BOOL CNiceSearchCtrl::EnableDatePicker(BOOL bEnable)
{
    if (!m_pDatePicker)
        return FALSE;
    m_pDatePicker->EnableWindow(bEnable);
    return TRUE;
}

void CNiceSearchCtrl::SetISCPosition()
{
    CRect panel, popup;
    GetWindowRect(&panel);
    m_pOptions->GetWindowRect(&popup);
    // The pop-up sits on the panel's top edge, right edges level, in screen coordinates: a panel
    // ending at 1000 with its top at 400 puts a pop-up of 300 by 200 at 700, 200. The left edge is
    // not allowed below 0.
    const int left = std::max(int(panel.right) - popup.Width(), 0);
    m_pOptions->SetWindowPos(nullptr, left, panel.top - popup.Height(), 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CNiceSearchCtrl::ShowPannel(BOOL bShow)
{
    if (!m_pOptions || !m_pOptions->m_hWnd)
        return FALSE;
    // Both sides become bool because a BOOL may hold any nonzero number for true. A pop-up already
    // in the wanted state is not moved.
    if (bool(m_pOptions->IsWindowVisible()) == bool(bShow))
        return TRUE;
    if (bShow)
        SetISCPosition();
    m_pOptions->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    return TRUE;
}

BOOL CNiceSearchCtrl::EnablePannel(BOOL bEnable)
{
    if (!m_pOptions || !m_pOptions->m_hWnd)
        return FALSE;
    m_pOptions->EnableWindow(bEnable);
    return TRUE;
}

void CNiceSearchCtrl::OnCameraSelected(int nCamera, BOOL bSelect)
{
    // The view's mark is set before the parent hears of it, so a parent that asks back finds the
    // new state. Besides clicks in the list, IndexCameraSelect comes through here for each camera.
    m_pView->MarkCamera(nCamera, bSelect, TRUE);
    Notify(bSelect ? NSN_CAMERASELECTED : NSN_CAMERAUNSELECTED, nCamera);
}

LRESULT CNiceSearchCtrl::OnNSCMsg(WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return 0;
    switch (wParam)
    {
        case NSN_CAMERASELECTED:
        case NSN_CAMERAUNSELECTED:
            OnCameraSelected(int(lParam), wParam == NSN_CAMERASELECTED);
            break;
        case NSN_CURSORDOWN:
        case NSN_CURSORUP:
        case NSN_CURSORMOVE:
            SetIndexTime(int(lParam));
            // While the index search is open the parent hears only of the cursor's release, not of
            // each step of a drag. The index search itself follows each step through SetIndexTime.
            if (!m_pISearch || wParam == NSN_CURSORUP)
                Notify(int(wParam), lParam);
            break;
        case 2:
        case NSN_RANGESTART:
        case NSN_RANGEEND:
            Notify(int(wParam), lParam);
            break;
        case NSCTime::NTN_CLICK:
            // Clicks on the ruler go through modes 1, 2, 3 and back to 1. With the index search
            // open, mode 3 goes back to 2, since mode 1 is not used beside it.
            ViewModeChange(m_nViewMode == 2 ? 3 : m_nViewMode == 3 ? (m_pISearch ? 2 : 1) : 2);
            break;
        case NSCView::NVN_SCROLLTO:
            MoveTime(int(lParam));
            break;
        case NSCView::NVN_SCROLLLEFT:
            IncreasePosition(-int(lParam));
            break;
        case NSCView::NVN_SCROLLRIGHT:
            IncreasePosition(int(lParam));
            break;
        default:
            break;
    }
    return 0;
}

LRESULT CNiceSearchCtrl::OnDPMsg(WPARAM wParam, LPARAM lParam)
{
    if (!m_pDatePicker)
        return 0;
    switch (wParam)
    {
        case CDatePicker::DPN_DATECHANGED:
        {
            const tagCALDATE d = m_pDatePicker->GetDate();
            // SetDate returns early when the day is already shown, so the index search gets the
            // date here as well.
            if (m_pISearch)
                m_pISearch->SetDate(d.wYear, d.byMonth, d.byDay);
            SetDate(d.wYear, d.byMonth, d.byDay);
            Notify(NSN_DATE, LPARAM(PackCalDate(d)));
            break;
        }
        case CDatePicker::DPN_MONTHCHANGED:
        {
            // This is the month the calendar has been turned to, which may differ from that of the
            // chosen date; the shown day does not change.
            const tagCALDATE d = m_pDatePicker->GetCurrentCalenderDate();
            Notify(NSN_CALENDARMONTH, PackCalMonth(d.wYear, d.byMonth));
            break;
        }
        case CDatePicker::DPN_CALENDARBUTTON:
        {
            const tagCALDATE d = m_pDatePicker->GetDate();
            Notify(NSN_CALENDAROPEN, PackCalMonth(d.wYear, d.byMonth));
            break;
        }
        default:
            break;
    }
    return 0;
}

void CNiceSearchCtrl::ViewModeChange(int nMode, BOOL)
{
    m_nViewMode = nMode;
    if (!m_pRuler || !m_pRuler->m_hWnd)
        return;
    m_pRuler->SetViewMode(nMode, TRUE);
    // The ruler takes the mode first because the offset that the view and the slider need is read
    // from it afterwards. Offsets are the negative of slider positions: position 300 is offset
    // -300.
    const int offset = m_pRuler->GetOffset();
    m_pView->SetViewMode(nMode, offset);
    if (nMode == 1)
    {
        m_pHSlider->ShowWindow(SW_HIDE);
        return;
    }
    // The range has to be right before the position is set. SetScrollRange scales the old position
    // to the new range, and the line after it replaces that with the ruler's exact offset.
    SetScrollRange();
    m_pHSlider->SetCurPos(-offset, TRUE);
    if (!m_pHSlider->IsWindowVisible())
        m_pHSlider->ShowWindow(SW_SHOW);
}

void CNiceSearchCtrl::SetScrollRange()
{
    auto rescale = [](CImageSlider* s, long newMin, long newMax)
    {
        long lo = 0, hi = 0, pos = 0;
        s->GetRange(&lo, &hi);
        s->GetCurPos(&pos);
        const long oldRange = hi - lo;
        s->SetRange(newMin, newMax);
        // An empty old range has no position to scale: the slider starts at its minimum.
        s->SetCurPos(oldRange > 0 ? pos * (newMax - newMin) / oldRange : newMin, TRUE);
    };
    CRect list, frame;
    m_pCamView->GetWindowRect(&list);
    m_pCamBorder->ScreenToClient(&list);
    m_pCamBorder->GetClientRect(&frame);
    long lo = 0, hi = 0;
    m_pVSlider->GetRange(&lo, &hi);
    // A list shorter than its frame has nothing to scroll: an empty range, not a reversed one.
    if (std::max(list.Height() - frame.Height(), 0) != hi - lo)
        rescale(m_pVSlider.get(), list.top, std::max(list.bottom - frame.Height(), list.top));
    CRect view, ruler;
    m_pView->GetClientRect(&view);
    m_pRuler->GetClientRect(&ruler);
    m_pHSlider->GetRange(&lo, &hi);
    // Mode 1 is left out because the day slider is hidden there. An unchanged range is not set
    // again, which leaves the slider's position alone.
    if (view.Width() - ruler.Width() != hi - lo && m_nViewMode != 1)
        rescale(m_pHSlider.get(), 0, view.Width() - ruler.Width());
    // For a view 2400 wide a page is 50 in mode 3 and 100 otherwise, which is half an hour or a
    // whole hour on a day of 24 hours.
    m_pHSlider->SetPage(m_nViewMode == 3 ? view.Width() / 48 : view.Width() / 24);
}

LRESULT CNiceSearchCtrl::OnScrollMsg(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1)
        return 0;
    const HWND from = reinterpret_cast<HWND>(lParam);
    long pos = 0;
    // The message carries the slider's window handle, which tells the two apart. The camera list
    // and the view move by the same amount so that their rows stay level, and the view keeps its
    // sideways position.
    if (m_pVSlider && from == m_pVSlider->m_hWnd)
    {
        m_pVSlider->GetCurPos(&pos);
        CRect rc;
        m_pCamView->GetClientRect(&rc);
        m_pCamView->MoveWindow(0, -pos, rc.Width(), rc.Height());
        CRect view;
        m_pView->GetWindowRect(&view);
        m_pMainBorder->ScreenToClient(&view);
        m_pView->MoveWindow(view.left, -pos, view.Width(), view.Height());
    }
    else if (m_pHSlider && from == m_pHSlider->m_hWnd)
    {
        m_pHSlider->GetCurPos(&pos);
        // Ruler and view must get the same offset, or the hours no longer stand above their
        // minutes. The view's top is kept, as it belongs to the camera slider.
        m_pRuler->SetOffset(-pos);
        CRect view;
        m_pView->GetWindowRect(&view);
        m_pMainBorder->ScreenToClient(&view);
        m_pView->MoveWindow(-pos, view.top, view.Width(), view.Height());
    }
    return 0;
}

BOOL CNiceSearchCtrl::MoveTime(int nPosition)
{
    m_pRuler->SetOffset(-nPosition);
    CRect view;
    m_pView->GetWindowRect(&view);
    m_pMainBorder->ScreenToClient(&view);
    // The view is moved only if it is not there yet, while ruler and slider are set in either
    // case.
    if (view.left != -nPosition)
        m_pView->MoveWindow(-nPosition, view.top, view.Width(), view.Height());
    m_pHSlider->SetCurPos(nPosition, TRUE);
    return TRUE;
}

void CNiceSearchCtrl::IncreasePosition(int nDelta)
{
    if (m_nViewMode == 1)
        return;
    long before = 0, after = 0;
    m_pHSlider->GetCurPos(&before);
    m_pHSlider->SetCurPos(before + nDelta, TRUE);
    // The position is read back because the slider decides what becomes of the sum. Ruler and view
    // follow that result, and if it has not changed nothing is moved.
    m_pHSlider->GetCurPos(&after);
    if (after == before)
        return;
    CRect view;
    m_pView->GetWindowRect(&view);
    m_pMainBorder->ScreenToClient(&view);
    m_pView->MoveWindow(-after, view.top, view.Width(), view.Height());
    m_pView->Invalidate(FALSE);
    m_pRuler->SetOffset(-after);
}

void CNiceSearchCtrl::SetIndexTime(int nMinute)
{
    if (m_pISearch)
        m_pISearch->SetTime(nMinute / 60, nMinute % 60);
}

BOOL CNiceSearchCtrl::SwitchIndexSearchMode(BOOL bOn)
{
    if (!m_hWnd)
        return FALSE;
    if (bOn && !m_pISearch)
    {
        // If the index search cannot be made, the panel returns before any row, switch or size has
        // been changed.
        if (!CreateISC())
            return FALSE;
        // Rows 0 and 1 and the normal and prealarm switches go off together here and come back
        // together below; a change to one side needs its counterpart on the other.
        for (int row : {1, 0})
        {
            m_pOptions->EnableRow(row, FALSE);
            m_pOptions->ShowRow(row, FALSE);
        }
        m_pMinuteData->SetNormalSwitch(FALSE);
        m_pMinuteData->SetPrealarmSwitch(FALSE);
        EnableCamera(FALSE);
        m_pOptions->ApplyRowVisibility();
        ResizeCtrl(TRUE);
        FindActiveMinute();
    }
    else if (!bOn && m_pISearch)
    {
        // Other functions test m_pISearch to learn whether the mode is on, so it must be gone
        // before the panel is sized and painted for the normal view.
        m_pISearch.reset();
        for (int row : {1, 0})
        {
            m_pOptions->EnableRow(row, TRUE);
            m_pOptions->ShowRow(row, TRUE);
        }
        m_pMinuteData->SetNormalSwitch(TRUE);
        m_pMinuteData->SetPrealarmSwitch(TRUE);
        m_pItems->Clear();
        m_pOptions->ApplyRowVisibility();
        EnableCamera(TRUE);
        ResizeCtrl(FALSE);
    }
    // After switching off this does nothing, because IndexCameraSelect returns without an index
    // search; the camera selection stays as the search left it.
    IndexCameraSelect(TRUE);
    Invalidate(FALSE);
    return TRUE;
}

BOOL CNiceSearchCtrl::CreateISC()
{
    CRect client;
    GetClientRect(&client);
    const int right = client.right - m_info.aFrame[tagNSCCREATESTRUCT::TOP_RIGHT].nWidth;
    const CRect rc(right - m_info.isearch.nWidth, 0, right, client.Height());
    m_pISearch = std::make_unique<CISearchCtrl>();
    if (!Made(m_pISearch->Create(&m_info.isearch, rc, m_pFrameSkin, m_pButtonSkin, &m_zone, this),
              "index search"))
    {
        // A failed object must not stay behind, since a pointer that is not null means that the
        // mode is on.
        m_pISearch.reset();
        return FALSE;
    }
    // The new control starts empty and takes over the shown date, the cursor's minute, the date
    // marks and the clock change of the day; later changes reach it through SetDate, SetIndexTime
    // and AddDateMark.
    const tagCALDATE d = m_pDatePicker->GetDate();
    m_pISearch->SetDate(d.wYear, d.byMonth, d.byDay);
    const int minute = m_pView->GetCursorMinute();
    m_pISearch->SetTime(minute / 60, minute % 60);
    m_pISearch->CopyDateMark(m_pDatePicker.get());
    m_pISearch->SetDSTMode(m_dst.GetDSTStruct(), FALSE);
    return TRUE;
}

void CNiceSearchCtrl::ResizeCtrl(BOOL bOn)
{
    using F = tagNSCCREATESTRUCT;
    CRect client;
    GetClientRect(&client);
    const int corner = m_info.aFrame[F::TOP_RIGHT].nWidth;
    const int right =
        bOn ? client.right - (m_info.isearch.nWidth + m_info.aFrame[F::SEPARATOR].nWidth + corner)
            : client.right - corner;
    for (CWnd* w :
         std::initializer_list<CWnd*>{m_pMainBorder.get(), m_pHSlider.get(), m_pRuler.get()})
    {
        CRect rc;
        w->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // Only the width changes: each window keeps its left and top and is stretched or cut to
        // the common right edge, down to 0 if that edge lies to its left.
        w->MoveWindow(rc.left, rc.top, std::max(right - rc.left, 0), rc.Height());
    }
    if (bOn)
    {
        m_pISearch->ShowWindow(SW_SHOW);
        // Mode 1 is not used beside the index search, so it becomes 2. Closing the search does not
        // bring mode 1 back.
        if (m_nViewMode == 1)
            m_nViewMode = 2;
    }
    // The ruler now has another width, so the offset and the day slider's range must be worked out
    // again.
    ViewModeChange(m_nViewMode);
}

void CNiceSearchCtrl::FindActiveMinute()
{
    const int m = m_pView->GetCursorMinute();
    int found = -1;
    // The search runs forward from the cursor's own minute to the table's end and only then
    // backward. With the cursor at 600 and active minutes 590 and 900 it picks 900, although 590
    // is nearer.
    for (int i = m; i < NSCMinuteData::MINUTES && found < 0; ++i)
        if (m_activeMinutes.GetActive(i))
            found = i;
    for (int i = m - 1; i >= 0 && found < 0; --i)
        if (m_activeMinutes.GetActive(i))
            found = i;
    // With no active minute the cursor stays and the parent gets no message. Otherwise it is told
    // as if the user had released the cursor there.
    if (found < 0)
        return;
    SetCurrentTime(found / 60, found % 60, TRUE);
    Notify(NSN_CURSORUP, found);
}

void CNiceSearchCtrl::IndexCameraSelect(BOOL bNotify)
{
    if (!m_pISearch)
        return;
    const DWORD mask = m_pMinuteData->GetActiveCameras();
    SetSelectedCamera(mask, TRUE);
    if (bNotify)
        for (int c = 0; c < m_info.nCameraCount; ++c)
            OnCameraSelected(c, (mask >> c) & 1);
}

BOOL CNiceSearchCtrl::ISAddItem(LONG nKey, const tagBOX_INDEX2* pIndex)
{
    if (!m_pItems || !pIndex)
        return FALSE;
    // The record's words by position: 0, 1, 2, 5, 6, 7, 8 and 9 are kept.
    DWORD w[10];
    // The copy below reads ten words from the record, so a shorter record must not compile.
    static_assert(sizeof(tagBOX_INDEX2) >= sizeof w);
    std::memcpy(w, pIndex, sizeof w);
    const tagISDATA item{nKey, w[0], w[1], w[2], w[5], w[6], w[7], w[8], w[9]};
    return m_pItems->Add(&item) >= 0;
}

void CNiceSearchCtrl::ISListClear()
{
    if (!m_pISearch)
        return;
    // The rows carry indexes into the item store, so both are emptied together; a row left behind
    // would point to an entry that is gone.
    m_pISearch->ClearItem();
    m_pItems->Clear();
}

BOOL CNiceSearchCtrl::DisplayISList()
{
    if (!m_pISearch)
        return FALSE;
    m_pISearch->ClearItem();
    m_pISearch->ShowList(FALSE);
    int count = 0;
    for (int i = m_pItems->FirstMatch(); i >= 0; i = m_pItems->NextMatch(i))
        ISAddList(m_pItems->GetAt(i), i, count++);
    m_pISearch->ShowList(TRUE);
    m_pISearch->SelectItem(0, TRUE);
    return TRUE;
}

void CNiceSearchCtrl::ISAddList(const tagISDATA* pItem, int nIndex, int nCount)
{
    auto bits = [](DWORD mask, bool zeroIfEmpty)
    {
        CString s;
        // Bits become numbers counted from 1 and joined by commas: 0x5 gives "1,3". An empty mask
        // gives "0" for the first column of masks and an empty text for the second.
        for (int b = 0; b < MAX_CAMERAS; ++b)
            if (mask & (1u << b))
            {
                CString n;
                n.Format(s.IsEmpty() ? "%d" : ",%d", b + 1);
                s += n;
            }
        if (s.IsEmpty() && zeroIfEmpty)
            s = "0";
        return s;
    };
    CString texts[5];
    texts[0].Format("%04d", nCount + 1);
    texts[1] = bits(pItem->dwMaskA, true);
    texts[2] = bits(pItem->dwMaskB, false);
    // The upper 8 bits hold the camera counted from 0, the lower 24 the day: 0x02000123 shows
    // camera "03" and day number 291.
    texts[3].Format("%02d", int(pItem->dwDayCamera >> 24) + 1);
    const CQTime when(LONG(pItem->dwDayCamera & 0xFFFFFF), LONG(pItem->dwTime & 0xFFFFFF));
    SYSTEMTIME st{};
    when.GetLocalSystemTime(&m_zone, &st, nullptr);
    texts[4].Format("%02d:%02d:%02d:%03d", st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    // The store index goes along as the row's data; ISOnSearchStop uses it to find the row of a
    // record.
    m_pISearch->AddItem(texts, 5, DWORD_PTR(nIndex));
}

tagISDATA* CNiceSearchCtrl::ISGetSelectedItem() const
{
    if (!m_pISearch)
        return nullptr;
    // The pointer leads into the panel's own store: the caller does not free it and should not
    // keep it beyond the next clearing of the list.
    return m_pItems->GetAt(m_pISearch->GetSelectedItem());
}

BOOL CNiceSearchCtrl::ISMoveFirst()
{
    return m_pISearch ? m_pISearch->SetListFirst(TRUE) : FALSE;
}

BOOL CNiceSearchCtrl::ISMoveLast()
{
    return m_pISearch ? m_pISearch->SetListLast(TRUE) : FALSE;
}

BOOL CNiceSearchCtrl::ISOnSearchStop(BOOL bNotify, LONG nKey, DWORD dwRecordId)
{
    if (!m_pISearch)
        return FALSE;
    // The parent is told before the record is looked up, so entries it adds while handling the
    // message can still be found.
    if (bNotify)
        Notify(NSN_CURSORUP, m_pView->GetCursorMinute());
    const int index = m_pItems->Find(nKey, dwRecordId);
    // Being in the store is not enough: an entry that the current masks filter out has no row to
    // select.
    return index >= 0 && m_pISearch->SelectItemWithData(DWORD_PTR(index));
}

BOOL CNiceSearchCtrl::EnableIndexSearch(BOOL bEnable)
{
    if (!m_pISearch)
        return FALSE;
    m_pISearch->EnableWindow(bEnable);
    return TRUE;
}

LRESULT CNiceSearchCtrl::OnISMsg(WPARAM wParam, LPARAM lParam)
{
    if (!m_pISearch)
        return 0;
    switch (wParam)
    {
        case 1:
            break;
        case ISCTime::ITN_TIMECHANGING:
            OnISMsgTimeChanging(int(lParam));
            break;
        case ISCTime::ITN_TIMECHANGED:
            OnISMsgTimeChanged();
            break;
        case ISCTime::ITN_DATECHANGED:
            OnISMsgDateChange();
            break;
        case CISearchCtrl::ISN_ITEMSELECTED:
            OnISMsgItemChanged(int(lParam));
            break;
        case ISCTime::ITN_CALENDARMONTH:
            Notify(NSN_CALENDARMONTH, lParam);
            break;
        case ISCTime::ITN_CALENDARBUTTON:
            Notify(NSN_CALENDAROPEN, lParam);
            break;
        default:
            break;
    }
    return 0;
}

void CNiceSearchCtrl::OnISMsgTimeChanging(int nMinute)
{
    // The cursor follows the selector without scrolling the day.
    m_pView->SetCursorMinute(nMinute, FALSE);
}

void CNiceSearchCtrl::OnISMsgTimeChanged()
{
    Notify(NSN_CURSORUP, m_pView->GetCursorMinute());
}

void CNiceSearchCtrl::OnISMsgDateChange()
{
    const tagCALDATE d = m_pISearch->GetDate();
    CQTime midnight;
    // The chosen day's midnight is what is compared with the reference, and a date that cannot be
    // converted is turned back in the same way.
    if (!midnight.SetLocalTime(d.wYear, d.byMonth, d.byDay, 0, 0, 0, 0, &m_zone, 1) ||
        midnight < m_reference)
    {
        // Earlier than the reference time: both go back to the shown day.
        SYSTEMTIME st{};
        // The shown day is still held in m_dayStart, as nothing has been changed yet; it is turned
        // into a local date for both controls, and the parent hears nothing.
        m_dayStart.GetLocalSystemTime(&m_zone, &st, nullptr);
        m_pISearch->SetDate(st.wYear, st.wMonth, st.wDay);
        m_pDatePicker->SetDate(st.wYear, st.wMonth, st.wDay, TRUE);
        return;
    }
    SetDate(d.wYear, d.byMonth, d.byDay);
    Notify(NSN_DATE, LPARAM(PackCalDate(d)));
}

void CNiceSearchCtrl::OnISMsgItemChanged(int nIndex)
{
    const tagISDATA* item = m_pItems->GetAt(nIndex);
    if (!item)
        return;
    // Day and time are each in the lower 24 bits, so the camera number above the day must be
    // masked off, as in ISAddList.
    const CQTime when(LONG(item->dwDayCamera & 0xFFFFFF), LONG(item->dwTime & 0xFFFFFF));
    SYSTEMTIME st{};
    when.GetLocalSystemTime(&m_zone, &st, nullptr);
    SetCurrentTime(st.wHour, st.wMinute, FALSE);
    // The message has no value of its own; the cursor is already at the item's minute, and the
    // parent can get the record from ISGetSelectedItem.
    Notify(8, 0);
}
