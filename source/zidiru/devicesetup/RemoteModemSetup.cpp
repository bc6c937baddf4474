/*
 * Shows and sends a site's emergency call settings: two phone numbers or two addresses, the
 * transfer time, the bandwidth, and the sensors and cameras chosen by latching buttons.
 * OnInitDialog reads the site into a CModemSetupModel, creates the buttons and then shows the
 * records; Send collects the controls into one set of edits, which the model must accept before it
 * sends them. The plain template buttons are replaced by skinned ones with the same ids, so
 * OnCommand serves both. The on-screen keypad edits whichever field m_nKeypadTarget names. Without
 * a sheet or site there is no model, and the methods that use it after start-up test for that.
 */
#include "devicesetup/RemoteModemSetup.h"

#include "afx/WaitCursor.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageSkin.h"
#include "devicesetup/SetupPageUi.h"
#include "devicesetup/SetupSite.h"
#include "image/DibEx.h"
#include "lang/LangManager.h"
#include "win/HtmlHelp.h"

#include <iterator>

namespace
{
using Page = CRemoteModemSetup;

// Where the page's own controls stand (the skin layout places the skinned buttons).
constexpr int kFieldX = 180, kSecondFieldX = 330, kFieldWidth = 140, kFieldHeight = 22;
constexpr int kToggleX = 160, kTogglePitch = 21, kToggleSide = 16;
constexpr int kSensorRowY = 270;
// The skin layout's two camera rows (its base variant).
constexpr int kCameraRowY[2] = {317, 338};
// The separator line's left margin (the skin layout moves it above the Send button).
constexpr int kSeparatorX = 12;
// Toggles are clicks that latch, as the console's camera buttons are.
constexpr int kToggleInterval = 100;
constexpr int kPageButtons = CSkinLayout::PAGE_BUTTONS;
constexpr int kToggleCaptionHeight = 11;
const char kWaitAnimation[] = "\\Data\\findcomp.avi";
// The part after the two colons names a page inside the .chm file.
const char kHelpTopic[] = "\\Manual\\help.chm::/Overview_2_18.htm";
// Same order as kKeyTexts and as the skin layout's keypad entries from KEYPAD_DEL on: one index k
// picks the id, the caption and the place of a key.
constexpr UINT kKeyIds[Page::KEYS] = {
    Page::IDC_KEY_DEL,        Page::IDC_KEY_DIGIT1,     Page::IDC_KEY_DIGIT1 + 1,
    Page::IDC_KEY_DIGIT1 + 2, Page::IDC_KEY_DIGIT1 + 3, Page::IDC_KEY_DIGIT1 + 4,
    Page::IDC_KEY_DIGIT1 + 5, Page::IDC_KEY_DIGIT1 + 6, Page::IDC_KEY_DIGIT1 + 7,
    Page::IDC_KEY_DIGIT9,     Page::IDC_KEY_DASH,       Page::IDC_KEY_DIGIT0,
    Page::IDC_KEY_BACK};
const char* const kKeyTexts[Page::KEYS] = {"Del", "1", "2", "3", "4", "5", "6",
                                           "7",   "8", "9", ",", "0", "<-"};
// The keys' template places: Del above rows of three (as the skin layout's base variant).
constexpr int kKeyX = 672, kKeyY = 404, kKeyPitchX = 30, kKeyPitchY = 21, kKeyW = 28, kKeyH = 19;

// Runs during static initialisation, before any window exists. Captions with an entry in
// SetControlTexts are replaced there by texts in the user's language.
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(Page::IDD, "Modem Setup");
    auto add = [&t](AFX_DLGITEM item) { t.items.push_back(item); };
    const DWORD edit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    add({"BUTTON", "Emergency Setup", 1520, 12, 8, 600, 372, BS_GROUPBOX});
    add({"BUTTON", "Phone", Page::IDC_BY_PHONE, 24, 30, 200, 20, BS_RADIOBUTTON | WS_TABSTOP});
    add({"STATIC", "Phone No.", 1522, 40, 58, 130, 18, SS_LEFT});
    add({"EDIT", "", Page::IDC_PHONE1, kFieldX, 56, kFieldWidth, kFieldHeight, edit});
    add({"EDIT", "", Page::IDC_PHONE2, kSecondFieldX, 56, kFieldWidth, kFieldHeight, edit});
    add({"STATIC", "Transfer Time", 1523, 40, 92, 130, 18, SS_LEFT});
    add({"COMBOBOX", "", Page::IDC_TRANSFER_TIME, kFieldX, 88, 90, 200,
         CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP});
    add({"BUTTON", "IP", Page::IDC_BY_ADDRESS, 24, 130, 200, 20, BS_RADIOBUTTON | WS_TABSTOP});
    add({"STATIC", "IP Address", 1525, 40, 158, 130, 18, SS_LEFT});
    add({"EDIT", "", Page::IDC_ADDRESS1, kFieldX, 156, kFieldWidth, kFieldHeight, edit});
    add({"EDIT", "", Page::IDC_ADDRESS2, kSecondFieldX, 156, kFieldWidth, kFieldHeight, edit});
    add({"STATIC", "Sensor", 1521, 24, kSensorRowY, 130, 18, SS_LEFT});
    add({"STATIC", "Motion", 1526, 24, kCameraRowY[0], 130, 18, SS_LEFT});
    add({"BUTTON", "Type of Line", 1507, 12, 392, 320, 60, BS_GROUPBOX});
    add({"STATIC", "Bandwidth", 3105, 24, 418, 120, 18, SS_LEFT});
    add({"COMBOBOX", "", Page::IDC_BANDWIDTH, 150, 414, 160, 240,
         CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP});
    add({"BUTTON", kKeyTexts[0], kKeyIds[0], kKeyX, kKeyY, kKeyW, kKeyH, BS_PUSHBUTTON});
    for (int k = 1; k < Page::KEYS; ++k)
    {
        // Key 0 (Del) stands alone above the middle column; the others fill rows of three. For k =
        // 5, col is 1 and row is 2, which puts "5" at x 672, y 446.
        const int col = (k - 1) % 3, row = (k - 1) / 3 + 1;
        add({"BUTTON", kKeyTexts[k], kKeyIds[k], kKeyX + kKeyPitchX * (col - 1),
             kKeyY + kKeyPitchY * row, kKeyW, kKeyH, BS_PUSHBUTTON});
    }
    add({"STATIC", "", Page::IDC_SEPARATOR, kSeparatorX, 540, SETUP_PAGE_WIDTH - 24, 2,
         SS_ETCHEDHORZ});
    add({"BUTTON", "Send Data File", Page::IDC_SEND, 440, 582, 110, 26,
         BS_PUSHBUTTON | WS_TABSTOP});
    add({"BUTTON", "Help", Page::IDC_HELP_BUTTON, 560, 582, 110, 26, BS_PUSHBUTTON});
    return t;
}
// Must stand before kRegistrar, which takes it: objects in one source file are constructed in the
// order of their definition.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

CString Text(LPCSTR key)
{
    return CLangManager::LoadString(key);
}

} // namespace

IMPLEMENT_DYNCREATE(CRemoteModemSetup, CRestorePropertyPage)

BEGIN_MESSAGE_MAP(CRemoteModemSetup, CRestorePropertyPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

CRemoteModemSetup::CRemoteModemSetup() : CRemoteSetupPage(IDD) {}

CRemoteModemSetup::CRemoteModemSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}

BOOL CRemoteModemSetup::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    CSetupSite* const site = GetSetupSite();
    // Leaves m_pModel null, so that Send and ApplyVisibility do nothing.
    if (!g_pRemoteSetupSheet || !site)
        return TRUE;
    CWnd* const sheet = g_pRemoteSetupSheet->GetSheetWnd();
    // The sheet takes no input while the site is read. There must be no return between here and
    // the matching EnableWindow(TRUE), or the sheet would stay disabled.
    if (sheet)
        sheet->EnableWindow(FALSE);
    const CModemSetupModel::tagSITEFACTS facts = CModemSetupModel::ReadSiteFacts(
        site, g_pRemoteSetupConsole && g_pRemoteSetupConsole->Supports32Cameras());
    const BOOL shown = g_pRemoteSetupConsole && g_pRemoteSetupConsole->ShowWaitPopup(
                                                    this, Text("_IDS_MSG_C_SYS_HARDWARE"), 0,
                                                    SetupWorkingFolder() + kWaitAnimation);
    PlaceSeparator();
    SetControlTexts();
    for (UINT id : {IDC_PHONE1, IDC_PHONE2})
        ShowSiteText(*this, id, size_t(CModemSetupModel::PHONE_LENGTH));
    for (UINT id : {IDC_ADDRESS1, IDC_ADDRESS2})
        ShowSiteText(*this, id, size_t(CModemSetupModel::ADDRESS_LENGTH));
    // The model comes first, since the steps below ask it for their data. The hardware record
    // already read with the site facts is passed on to Load.
    m_pModel = std::make_unique<CModemSetupModel>(site, facts.nCameras, facts.nSensors);
    m_pModel->Load(&facts.hardware);
    // The lists must be filled and the toggle buttons created before ShowRecords, which selects a
    // list entry and sets the buttons' checks.
    FillBandwidthList();
    ApplySkin();
    ShowRecords();
    if (shown)
        g_pRemoteSetupConsole->HideWaitPopup();
    if (sheet)
        sheet->EnableWindow(TRUE);
    // Send stays off for the page's life.
    if (!m_pModel->IsComplete())
        EnableSetupControls(*this, {IDC_SEND}, FALSE);
    // Reported last, when the wait popup is gone and the sheet takes input again.
    if (m_pModel->IsLoadFailed())
        ReportSetupLoadFailed(*this);
    return TRUE;
}

BOOL CRemoteModemSetup::OnSetActive()
{
    const BOOL result = CRemoteSetupPage::OnSetActive();
    ApplyVisibility();
    return result;
}

void CRemoteModemSetup::SetControlTexts()
{
    // The ids are the literal ones used in MakeTemplate; a change there needs the same change
    // here.
    static const struct
    {
        UINT id;
        LPCSTR key;
    } texts[] = {
        {1507, "_IDS_PPMODEM_STATIC_TYPE_OF_LINE"},
        {1520, "_IDS_PPMODEM_STATIC_EMERGENCY_SETUP"},
        {1521, "_IDS_PPMODEM_STATIC_SENSOR_EMERGENCY"},
        {1522, "_IDS_PPMODEM_STATIC_EMERGENCY_PHONE_NO"},
        {1523, "_IDS_PPMODEM_STATIC_TRANSFER_TIME"},
        {3105, "_IDS_MSG_STREAM_BANDWIDTH"},
        {1526, "_IDS_MSG_EMERGENCY_MOTION"},
        {1525, "_IDS_MSG_EMERGENCY_IP"},
    };
    for (const auto& text : texts)
        SetDlgItemText(text.id, Text(text.key));
}

// Creates one latching button for each possible sensor and camera, whether the site has it or not;
// ApplyVisibility then hides those that do not apply.
void CRemoteModemSetup::CreateToggles()
{
    auto make = [this](CSkinButton& button, UINT id, int number, int x, int y, int entry)
    {
        const tagPAGEELEMENT* e = g_pSkinLayout ? &g_pSkinLayout->m_aModemNumber[entry] : nullptr;
        // A layout entry without a size, or no layout at all, gives a button of 16 x 16.
        const int cx = e && e->cx ? e->cx : kToggleSide, cy = e && e->cy ? e->cy : kToggleSide;
        if (!button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(x, y, x + cx, y + cy),
                           this, id))
            return;
        button.SetButtonType(CSkinButton::TYPE_CLICK_TOGGLE, kToggleInterval);
        if (m_pSkin && e)
            button.SetSkin(m_pSkin, e->cellX, e->cellY, e->cx, e->cy);
        else // no skin: the number alone tells the buttons apart
            button.SetNumberCaption(number, kToggleCaptionHeight, 0, 1, 1, 1, 1, 0);
    };
    constexpr int kRow = CSkinLayout::NUMBERED_BUTTONS;
    for (int n = 1; n <= SENSORS; ++n)
        make(m_aSensors[n - 1], SensorId(n), n, kToggleX + kTogglePitch * (n - 1), kSensorRowY,
             n - 1);
    for (int n = 1; n <= CAMERAS; ++n)
    {
        // Cameras stand in rows of kRow buttons. With 16 to a row, camera 20 has i = 3 and row 1,
        // so it stands at x 223, y 338. kCameraRowY has two rows, so CAMERAS may be at most twice
        // kRow.
        const int i = (n - 1) % kRow;
        make(m_aCameras[n - 1], CameraId(n), n, kToggleX + kTogglePitch * i,
             kCameraRowY[(n - 1) / kRow], i);
    }
    // Cameras 17 to 32 draw their own cells.
    for (int i = 0; m_pSkin && g_pSkinLayout && i < kRow; ++i)
    {
        // Replaces the cell that make() set, because make() takes the number cells of the first
        // row for both rows.
        const tagPAGEELEMENT& e = g_pSkinLayout->m_aModemCamera[i];
        m_aCameras[kRow + i].SetSkin(m_pSkin, e.cellX, e.cellY, e.cx, e.cy);
    }
}

// Puts a skinned button in the place of a template button. The caption is read before the old
// window is destroyed, and the new one takes over its id, so GetDlgItem and OnCommand work as
// before. Without an old button the caption stays empty.
void CRemoteModemSetup::SkinPlainButton(int nButton, UINT nID, const tagPAGEELEMENT& e)
{
    CString text;
    if (CWnd* plain = GetDlgItem(int(nID)))
    {
        plain->GetWindowText(text);
        plain->DestroyWindow();
    }
    CSkinButton& button = m_aPlain[nButton];
    if (!button.Create(text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                       CRect(e.x, e.y, e.x + e.cx, e.y + e.cy), this, nID))
        return;
    button.SetSkin(m_pSkin, e.cellX, e.cellY, e.cx, e.cy);
    button.SetButtonType(CSkinButton::TYPE_PUSH, 0);
}

void CRemoteModemSetup::ApplySkin()
{
    // Set before CreateToggles, which chooses between skin cells and number captions by it.
    m_pSkin = g_pRemoteSetupSheet ? g_pRemoteSetupSheet->GetButtonSkin() : nullptr;
    CreateToggles();
    if (m_pSkin && g_pSkinLayout)
    {
        // In the order of the layout's m_aPageButton, since b indexes both.
        const UINT pageIds[kPageButtons] = {IDC_SEND, IDC_SETUP_PAGE_CLOSE, IDC_HELP_BUTTON};
        for (int b = 0; b < kPageButtons; ++b)
            SkinPlainButton(b, pageIds[b], g_pSkinLayout->m_aPageButton[b]);
        for (int k = 0; k < KEYS; ++k)
        {
            // The keys use the slots of m_aPlain that follow the page buttons.
            const tagKEYELEMENT& key = g_pSkinLayout->m_aKeypad[CSkinLayout::KEYPAD_DEL + k];
            SkinPlainButton(kPageButtons + k, kKeyIds[k],
                            {key.x, key.y, key.cellX, key.cellY, key.cx, key.cy});
        }
    }
    // The toggles were created visible, so this is needed even when there is no skin.
    ApplyVisibility();
}

// Shows just the buttons of sensors and cameras that the model reports for this site. It can run
// before the model exists, and a button whose creation failed has no window and is passed over.
void CRemoteModemSetup::ApplyVisibility()
{
    if (!m_pModel)
        return;
    for (int n = 1; n <= SENSORS; ++n)
        if (m_aSensors[n - 1].m_hWnd)
            m_aSensors[n - 1].ShowWindow(m_pModel->IsSensorShown(n) ? SW_SHOW : SW_HIDE);
    for (int n = 1; n <= CAMERAS; ++n)
        if (m_aCameras[n - 1].m_hWnd)
            m_aCameras[n - 1].ShowWindow(m_pModel->IsCameraShown(n) ? SW_SHOW : SW_HIDE);
}

void CRemoteModemSetup::FillBandwidthList()
{
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_BANDWIDTH));
    // The order matters: ShowRecords and ReadEdits exchange the bandwidth as a position in this
    // list, and the list has no sort style that would change it.
    for (const CString& text : CModemSetupModel::BandwidthTexts(m_pModel->GetBandwidthList()))
        list->AddString(text);
    auto* times = static_cast<CComboBox*>(GetDlgItem(IDC_TRANSFER_TIME));
    // This list also accepts typed text, so its value is exchanged as text and not as a position.
    for (const CString& time : CModemSetupModel::TransferTimeTexts())
        times->AddString(time);
}

// Makes the radio buttons and the enabled fields follow one destination. If it is not to be shown,
// the controls stay as they are and neither radio button gets checked here.
void CRemoteModemSetup::ShowDestination(const CModemSetupModel::tagDESTINATION& destination)
{
    if (!destination.bShown)
        return;
    CheckDlgButton(IDC_BY_PHONE, destination.bByPhone ? 1 : 0);
    CheckDlgButton(IDC_BY_ADDRESS, destination.bByPhone ? 0 : 1);
    EnableSetupControls(*this, {IDC_PHONE1, IDC_PHONE2}, destination.bPhonesEnabled);
    EnableSetupControls(*this, {IDC_ADDRESS1, IDC_ADDRESS2}, destination.bAddressesEnabled);
}

void CRemoteModemSetup::ShowRecords()
{
    const CModemSetupModel::tagEDITS shown = m_pModel->GetShown();
    SetDlgItemText(IDC_PHONE1, shown.strPhone[0]);
    SetDlgItemText(IDC_PHONE2, shown.strPhone[1]);
    SetDlgItemText(IDC_ADDRESS1, shown.strAddress[0]);
    SetDlgItemText(IDC_ADDRESS2, shown.strAddress[1]);
    ShowDestination(m_pModel->GetShownDestination());
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_BANDWIDTH));
    // Without the bandwidth record nothing is selected, so the disabled list later gives -1 in
    // ReadEdits.
    if (m_pModel->IsBandwidthLoaded())
        list->SetCurSel(shown.nBandwidthIndex);
    else
        list->EnableWindow(FALSE);
    SetDlgItemText(IDC_TRANSFER_TIME, shown.strTransferTime);
    // Sensor n is bit n - 1: a mask of 0x5 checks sensors 1 and 3. The one is a DWORD so that
    // camera 32 can use bit 31, which a signed int could not hold as a positive value.
    for (int n = 1; n <= SENSORS; ++n)
        m_aSensors[n - 1].SetCheck(shown.dwSensors & (DWORD(1) << (n - 1)) ? 1 : 0);
    for (int n = 1; n <= CAMERAS; ++n)
        m_aCameras[n - 1].SetCheck(shown.dwCameras & (DWORD(1) << (n - 1)) ? 1 : 0);
}

// Takes a snapshot of all the controls without checking anything; TakeEdits does the checking. The
// bits are only ever added, so both masks of a new tagEDITS have to start at zero.
CModemSetupModel::tagEDITS CRemoteModemSetup::ReadEdits()
{
    CModemSetupModel::tagEDITS edits;
    GetDlgItemText(IDC_PHONE1, edits.strPhone[0]);
    GetDlgItemText(IDC_PHONE2, edits.strPhone[1]);
    GetDlgItemText(IDC_ADDRESS1, edits.strAddress[0]);
    GetDlgItemText(IDC_ADDRESS2, edits.strAddress[1]);
    // With neither radio button checked this is FALSE, the same as for an address.
    edits.bByPhone = IsDlgButtonChecked(IDC_BY_PHONE) ? TRUE : FALSE;
    for (int n = 1; n <= SENSORS; ++n)
        if (m_aSensors[n - 1].GetCheck())
            edits.dwSensors |= DWORD(1) << (n - 1);
    for (int n = 1; n <= CAMERAS; ++n)
        if (m_aCameras[n - 1].GetCheck())
            edits.dwCameras |= DWORD(1) << (n - 1);
    GetDlgItemText(IDC_TRANSFER_TIME, edits.strTransferTime);
    edits.nBandwidthIndex = static_cast<CComboBox*>(GetDlgItem(IDC_BANDWIDTH))->GetCurSel();
    return edits;
}

void CRemoteModemSetup::ReportFault(CModemSetupModel::Fault fault)
{
    const char* key = CModemSetupModel::FaultMessageKey(fault);
    const CString caption =
        g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : CString();
    MessageBox(Text(key), caption, MB_OK | MB_ICONWARNING);
}

BOOL CRemoteModemSetup::Send()
{
    if (!m_pModel || !GetSetupSite())
        return FALSE;
    CWaitCursor wait; // the whole Send
    // Send is off while the edits are checked and sent. Both ways out turn it on again, and do so
    // before any message appears.
    EnableSetupControls(*this, {IDC_SEND}, FALSE);
    // The edits must be accepted before m_pModel->Send runs; after a fault nothing goes to the
    // site.
    const CModemSetupModel::Fault fault = m_pModel->TakeEdits(ReadEdits());
    if (fault != CModemSetupModel::FAULT_NONE)
    {
        EnableSetupControls(*this, {IDC_SEND}, TRUE);
        ReportFault(fault); // nothing was kept: the fields stay as typed
        return FALSE;
    }
    const CSetupPageModel::tagSENDRESULT result = m_pModel->Send();
    EnableSetupControls(*this, {IDC_SEND}, TRUE);
    return ReportSetupSendResult(result);
}

// The radio buttons are not of the automatic kind, so a click alone changes no check mark;
// ShowDestination sets one and clears the other. The keypad then writes to the first field of the
// chosen kind.
void CRemoteModemSetup::OnByPhone()
{
    ShowDestination(CModemSetupModel::Destination(TRUE));
    m_nKeypadTarget = IDC_PHONE1;
}

void CRemoteModemSetup::OnByIpAddress()
{
    ShowDestination(CModemSetupModel::Destination(FALSE));
    m_nKeypadTarget = IDC_ADDRESS1;
}

// Reads the whole text of the target field, lets the model work out the new text for the key, and
// writes it back. The other keypad handlers all end here, and pass no digit unless the key is one.
void CRemoteModemSetup::KeypadEdit(CModemSetupModel::KeypadKey key, int nDigit)
{
    // No field chosen yet: the keys do nothing.
    if (!m_nKeypadTarget)
        return;
    CString text;
    GetDlgItemText(int(m_nKeypadTarget), text);
    SetDlgItemText(int(m_nKeypadTarget), CModemSetupModel::KeypadText(text, key, nDigit));
}

void CRemoteModemSetup::OnKeypadDigit(UINT nID)
{
    // Relies on the ids of 1 to 9 being in sequence: IDC_KEY_DIGIT1 + 4 gives 5. The 0 key has an
    // id of its own outside that run.
    KeypadEdit(CModemSetupModel::KEY_DIGIT,
               nID == IDC_KEY_DIGIT0 ? 0 : int(nID - IDC_KEY_DIGIT1) + 1);
}

void CRemoteModemSetup::OnKeypadDash()
{
    KeypadEdit(CModemSetupModel::KEY_DASH);
}

void CRemoteModemSetup::OnKeypadBackspace()
{
    KeypadEdit(CModemSetupModel::KEY_BACK);
}

void CRemoteModemSetup::OnKeypadClear()
{
    KeypadEdit(CModemSetupModel::KEY_DEL);
}

void CRemoteModemSetup::OnHelp()
{
    ::HtmlHelp(m_hWnd, SetupWorkingFolder() + kHelpTopic, HH_DISPLAY_TOC, 0);
}

// Dispatches the page's notifications by id. Focus changes of the phone fields are tested first;
// after that any code other than a click goes to the base class, so the later branches need to
// compare ids only. Clicks on ids not listed here, such as IDC_SETUP_PAGE_CLOSE, go to the base
// class too.
BOOL CRemoteModemSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    const bool digit = (id >= IDC_KEY_DIGIT1 && id <= IDC_KEY_DIGIT9) || id == IDC_KEY_DIGIT0;
    if (code == EN_SETFOCUS && id == IDC_PHONE1)
        OnPhone1SetFocus();
    else if (code == EN_SETFOCUS && id == IDC_PHONE2)
        OnPhone2SetFocus();
    else if (code != BN_CLICKED)
        return CRemoteSetupPage::OnCommand(wParam, lParam);
    else if (id == IDC_SEND)
        OnSendDataFile();
    else if (id == IDC_BY_PHONE)
        OnByPhone();
    else if (id == IDC_BY_ADDRESS)
        OnByIpAddress();
    else if (digit)
        OnKeypadDigit(id);
    else if (id == IDC_KEY_DASH)
        OnKeypadDash();
    else if (id == IDC_KEY_BACK)
        OnKeypadBackspace();
    else if (id == IDC_KEY_DEL)
        OnKeypadClear();
    else if (id == IDC_HELP_BUTTON)
        OnHelp();
    else
        return CRemoteSetupPage::OnCommand(wParam, lParam);
    return TRUE;
}

void CRemoteModemSetup::OnPaint()
{
    // Must be created even when nothing is drawn: its BeginPaint validates the window, and without
    // that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_pSkin || !g_pSkinLayout)
        return;
    // The panel is the background picture of the keypad; the keys themselves are child windows.
    const tagKEYELEMENT& panel = g_pSkinLayout->m_aKeypad[CSkinLayout::KEYPAD_PANEL];
    m_pSkin->DrawArea(&dc, CPoint(panel.x, panel.y), CPoint(panel.cellX, panel.cellY),
                      CSize(panel.cx, panel.cy));
}

CSkinButton* CRemoteModemSetup::GetCameraButton(int n)
{
    // The range is tested before the array is read, and n counts from 1. A button that was never
    // created gives nullptr, so callers must check the result.
    return n >= 1 && n <= CAMERAS && m_aCameras[n - 1].m_hWnd ? &m_aCameras[n - 1] : nullptr;
}

CSkinButton* CRemoteModemSetup::GetSensorButton(int n)
{
    return n >= 1 && n <= SENSORS && m_aSensors[n - 1].m_hWnd ? &m_aSensors[n - 1] : nullptr;
}
