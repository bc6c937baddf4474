/*
 * Lets the user pick which cameras appear in each screen division, and which go into its large
 * panes. The rules and the records live in m_pModel; the page turns clicks into calls on it and
 * shows the camera masks and pane numbers it returns. OnInitDialog builds the model, fits the
 * controls to the site's camera count and loads the data; OnSetActive shows the current division
 * again on each activation. Choosing a division updates the model first and the controls after it,
 * and Send reads the camera buttons once more before the model sends. Without a site there is no
 * model, and the handlers that need it do nothing.
 */
#include "remotesetup/RemoteDivideSetup.h"

#include "afx/WaitCursor.h"
#include "devicesetup/SetupPageUi.h"
#include "lang/LangManager.h"
#include "remotesetup/SiteCameras.h"

#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CRemoteDivideSetup, CPropertyPage)

namespace
{
using P = CRemoteDivideSetup;
using Model = CDivideSetupModel;

// These texts, DIVISION_BUTTONS, the VIP marks and the model's DIVISION_TABLE are all used with
// the same index, so their order must agree.
constexpr const char* kDivisionTexts[Model::DIVISIONS] = {"4",  "6",  "9",  "10",
                                                          "13", "16", "33", "36"};
// Places of the page's controls.
constexpr int kMargin = 12;
// The page's topic in the help file.
constexpr int kHelpTopic = 17;
constexpr int kDivisionTop = 75;
constexpr int kDivisionWidth = 80;
constexpr int kDivisionHeight = 40;
// An 80 wide button plus a gap of 8.
constexpr int kDivisionStep = 88;
// A division's VIP mark stands as a strip this high right above its button.
constexpr int kVipHeight = 22;
// With 8 cameras or fewer the three division buttons stand this much further right.
constexpr int kFewCamerasShift = 54;
constexpr int kCameraTop = 212;
constexpr int kCameraColumns = 8;
constexpr int kCameraWidth = 54;
constexpr int kCameraHeight = 34;
constexpr int kCameraStep = 62;
constexpr int kCameraRowStep = 40;
constexpr int kLargeTop = 400;

// The camera buttons' texts, kept for the template that points at them.
const std::vector<std::string>& CameraTexts()
{
    // The template stores bare character pointers, so the strings must outlive it. They are built
    // once, on the first call, and are not changed afterwards, which keeps the pointers valid.
    static const std::vector<std::string> texts = []
    {
        std::vector<std::string> numbers;
        for (int camera = 1; camera <= P::CAMERAS; ++camera)
            numbers.push_back(std::to_string(camera));
        return numbers;
    }();
    return texts;
}

AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(P::IDD, "Screen Division");
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    // Push-like check boxes look like buttons that stay down, and Windows flips their state on a
    // click before the page hears of it.
    constexpr DWORD kToggle = BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP;
    add("STATIC", "Screen Division", 1503, kMargin, 8, 300, 18, SS_LEFT);
    for (int i = 0; i < Model::DIVISIONS; ++i)
    {
        const int x = kMargin + i * kDivisionStep;
        add("STATIC", "VIP", P::IDC_VIP_FIRST + UINT(i), x, kDivisionTop - kVipHeight,
            kDivisionWidth, kVipHeight, SS_CENTER);
        add("BUTTON", kDivisionTexts[i], P::DIVISION_BUTTONS[i], x, kDivisionTop, kDivisionWidth,
            kDivisionHeight, kToggle);
    }
    add("STATIC", "Camera Selection", 1504, kMargin, kCameraTop - 24, 300, 18, SS_LEFT);
    for (int camera = 1; camera <= P::CAMERAS; ++camera)
    {
        // Numbers run from left to right, then down. Camera 11 gives column 10 % 8 = 2 and row 10
        // / 8 = 1, so it stands at x = 12 + 2 * 62 = 136 and y = 212 + 40 = 252.
        const int column = (camera - 1) % kCameraColumns;
        const int row = (camera - 1) / kCameraColumns;
        add("BUTTON", CameraTexts()[size_t(camera - 1)].c_str(),
            P::IDC_CAMERA_FIRST + UINT(camera - 1), kMargin + column * kCameraStep,
            kCameraTop + row * kCameraRowStep, kCameraWidth, kCameraHeight, kToggle);
    }
    add("STATIC", "Large Screen", 1505, kMargin, kLargeTop - 24, 300, 18, SS_LEFT);
    add("COMBOBOX", "", P::IDC_LARGE_FIRST, kMargin, kLargeTop, 110, 300,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    add("COMBOBOX", "", P::IDC_LARGE_SECOND, kMargin + 122, kLargeTop, 110, 300,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    add("STATIC", "", P::IDC_VIP_HELP, kMargin + 250, kLargeTop + 3, 400, 18, SS_LEFT);
    add("BUTTON", "Save as Default", P::IDC_DEFAULT, kMargin, kLargeTop + 44, 160, 28,
        BS_PUSHBUTTON | WS_TABSTOP);
    AddSetupPageFooter(t, P::IDC_SEND, "Send");
    return t;
}
// It must be defined before the registrar that takes it, and it fills itself through CameraTexts
// during static initialization.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

void Show(CWnd& page, UINT nID, BOOL bShow)
{
    if (CWnd* control = page.GetDlgItem(int(nID)))
        control->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}
// The result is dereferenced at once, so the page's window and the control must exist; Show above
// tolerates a missing control.
CComboBox& Combo(CWnd& page, UINT nID)
{
    return *static_cast<CComboBox*>(page.GetDlgItem(int(nID)));
}
// The distance from the start of the table is the index shared with the button and VIP mark
// arrays; an unknown pane count gives -1, which callers must test.
int DivisionIndex(int nPanes)
{
    const Model::tagDIVISION* division = Model::FindDivision(nPanes);
    return division ? int(division - Model::DIVISION_TABLE) : -1;
}
} // namespace

// The ids do not rise with the pane count: 4 panes is 1014, 6 is 1008 and 9 is 1015. They fill
// 1008 to 1012 and 1014 to 1016, which is why the message map has two ranges for them; a new id
// outside these needs its own entry.
const UINT CRemoteDivideSetup::DIVISION_BUTTONS[CDivideSetupModel::DIVISIONS] = {
    1014, 1008, 1015, 1009, 1010, 1011, 1016, 1012};

BEGIN_MESSAGE_MAP(CRemoteDivideSetup, CPropertyPage)
ON_CONTROL_RANGE(BN_CLICKED, CRemoteDivideSetup::IDC_CAMERA_FIRST,
                 CRemoteDivideSetup::IDC_CAMERA_FIRST + CRemoteDivideSetup::CAMERAS - 1,
                 OnCameraButton)
ON_CONTROL_RANGE(BN_CLICKED, 1008, 1012, OnDivisionButton)
ON_CONTROL_RANGE(BN_CLICKED, 1014, 1016, OnDivisionButton)
ON_BN_CLICKED(CRemoteDivideSetup::IDC_SEND, OnSendData)
ON_BN_CLICKED(CRemoteDivideSetup::IDC_HELP_BUTTON, OnHelp)
ON_BN_CLICKED(CRemoteDivideSetup::IDC_DEFAULT, OnDefault)
ON_CBN_CLOSEUP(CRemoteDivideSetup::IDC_LARGE_FIRST, OnCloseUpLargeScreen)
ON_CBN_CLOSEUP(CRemoteDivideSetup::IDC_LARGE_SECOND, OnCloseUpSecondLargeScreen)
END_MESSAGE_MAP()

CRemoteDivideSetup::CRemoteDivideSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}

void CRemoteDivideSetup::EnableSheet(BOOL bEnable)
{
    if (g_pRemoteSetupSheet && g_pRemoteSetupSheet->GetSheetWnd())
        g_pRemoteSetupSheet->GetSheetWnd()->EnableWindow(bEnable);
}

BOOL CRemoteDivideSetup::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    CSetupSite* const site = GetSetupSite();
    // The page then stays without a model, so handlers have to test m_pModel before they use it.
    if (!site)
        return TRUE;
    EnableSheet(FALSE);
    const int model = CurrentSiteModel();
    // Zeroed first, because the result of the read is not tested and the structure goes to the
    // model in any case.
    tagHWSETUP hardware{};
    GetSiteHardware(site, &hardware);
    m_pModel = std::make_unique<CDivideSetupModel>(site);
    // The camera count must be set before the controls are shown or the large lists filled, since
    // both steps ask the model for it.
    m_pModel->SetSiteCameras(SetupPageCameraCount(model, ConsoleSupports32Cameras()), hardware);
    LoadTexts();
    SkinSetupPageButtons(*this, m_aPageButtons, IDC_SEND);
    // The skin comes before ShowByCameraCount because it places the buttons, and the shift for few
    // cameras starts from where they stand.
    SkinToggles();
    ShowByCameraCount();
    FillLargeLists();
    const BOOL loaded = m_pModel->Load(model);
    if (!loaded)
    {
        // Nothing to edit: nothing could send a record the site did not give.
        EnableSetupControls(*this, {IDC_SEND, IDC_LARGE_FIRST, IDC_LARGE_SECOND, IDC_DEFAULT},
                            FALSE);
        for (UINT id : DIVISION_BUTTONS)
            GetDlgItem(int(id))->EnableWindow(FALSE);
        EnableCameras(0);
    }
    // The model already holds this division; passing it through SelectDivision puts its button
    // down.
    SelectDivision(m_pModel->GetDivision());
    RefreshVipMarks();
    // The sheet is enabled again before a failed load is reported, so the message does not come up
    // while the sheet is still disabled.
    EnableSheet(TRUE);
    if (!loaded)
        ReportSetupLoadFailed(*this);
    return TRUE;
}

void CRemoteDivideSetup::LoadTexts()
{
    SetWindowText(CLangManager::LoadString("_IDS_DIVIDE_SET_CAPTION"));
    static const std::pair<UINT, const char*> kTexts[] = {
        {1503, "_IDS_DIVISET_STATIC_SCREEN_DIVISION"},
        {1504, "_IDS_DIVISET_STATIC_CAMERA_SELECTION"},
        {1505, "_IDS_DIVISET_STATIC_LARGE_SCREEN"},
        {IDC_DEFAULT, "_IDS_DIVISET_SAVE_DEFUALT"},
        // The language files know the key without the blank the old page put in it.
        {IDC_VIP_HELP, "_IDS_VIP_HELP"},
    };
    for (const auto& text : kTexts)
        SetDlgItemText(text.first, CLangManager::LoadString(text.second));
}

void CRemoteDivideSetup::SkinToggles()
{
    if (!SetupPageButtonSkin() || !g_pSkinLayout)
        return; // the plain toggles stay
    // Layout elements hold a position and a size, while CRect takes right and bottom edges, hence
    // the additions.
    auto skin = [this](CSkinButton& button, UINT nID, const tagPAGEELEMENT& e)
    {
        ReskinSetupButton(*this, button, nID, e, CRect(e.x, e.y, e.x + e.cx, e.y + e.cy),
                          CSkinButton::TYPE_CLICK_TOGGLE);
    };
    for (int i = 0; i < CDivideSetupModel::DIVISIONS; ++i)
    {
        const tagPAGEELEMENT& e = g_pSkinLayout->m_aDivisionButton[i];
        skin(m_aDivisionButtons[i], DIVISION_BUTTONS[i], e);
        // Its VIP mark: a strip right above it, as wide as it.
        GetDlgItem(int(IDC_VIP_FIRST + UINT(i)))
            ->MoveWindow(e.x, e.y - kVipHeight, e.cx, kVipHeight);
    }
    for (int camera = 1; camera <= CAMERAS; ++camera)
        skin(m_aCameraButtons[camera - 1], IDC_CAMERA_FIRST + UINT(camera - 1),
             g_pSkinLayout->m_aDivisionCamera[camera - 1]);
}

void CRemoteDivideSetup::ShowByCameraCount()
{
    const int cameras = m_pModel->GetCameraCount();
    // Camera 9 not being shown is the test for a site with 8 cameras or fewer.
    const BOOL few = !CDivideSetupModel::IsCameraShown(9, cameras);
    for (int i = 0; i < CDivideSetupModel::DIVISIONS; ++i)
    {
        const int panes = CDivideSetupModel::DIVISION_TABLE[i].nPanes;
        const BOOL shown = CDivideSetupModel::IsDivisionShown(panes, cameras);
        CWnd* button = GetDlgItem(int(DIVISION_BUTTONS[i]));
        CWnd* vip = GetDlgItem(int(IDC_VIP_FIRST + UINT(i)));
        // This concerns the divisions of 4, 6 and 9 panes. The shift is relative to the present
        // place, so a second run would move them again: in the plain layout the first button goes
        // from x = 12 to 66, and would go on to 120.
        if (few && panes <= 9)
        {
            CRect rect;
            button->GetWindowRect(&rect);
            ScreenToClient(&rect);
            rect.OffsetRect(kFewCamerasShift, 0);
            button->MoveWindow(&rect);
            vip->MoveWindow(rect.left, rect.top - kVipHeight, rect.Width(), kVipHeight);
        }
        button->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        vip->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
    for (int camera = 1; camera <= CAMERAS; ++camera)
        Show(*this, IDC_CAMERA_FIRST + UINT(camera - 1),
             CDivideSetupModel::IsCameraShown(camera, cameras));
}

void CRemoteDivideSetup::FillLargeLists()
{
    for (UINT list : {UINT(IDC_LARGE_FIRST), UINT(IDC_LARGE_SECOND)})
        for (int camera = 1; camera <= m_pModel->GetCameraCount(); ++camera)
        {
            // The item data holds the camera counted from 0, while the text and the model count
            // from 1. Code finds a camera by this data, because VIP marking may change the text.
            const int item = Combo(*this, list).AddString(std::to_string(camera).c_str());
            Combo(*this, list).SetItemData(item, DWORD_PTR(camera - 1));
        }
}

BOOL CRemoteDivideSetup::OnSetActive()
{
    if (m_pModel)
    {
        m_pModel->ActivateDivision();
        const int division = m_pModel->GetDivision();
        OnDivision(division);
        // Setting all the buttons, not just the current one, clears any tick that no longer
        // matches the model's division.
        for (int i = 0; i < CDivideSetupModel::DIVISIONS; ++i)
            CheckDlgButton(DIVISION_BUTTONS[i],
                           CDivideSetupModel::DIVISION_TABLE[i].nPanes == division ? BST_CHECKED
                                                                                   : BST_UNCHECKED);
        // The marks are drawn again after this call so that they follow whatever the model has
        // refreshed.
        m_pModel->RefreshOnActivation();
        RefreshVipMarks();
    }
    return CRemoteSetupPage::OnSetActive();
}

void CRemoteDivideSetup::OnDivisionButton(UINT nID)
{
    for (int i = 0; i < CDivideSetupModel::DIVISIONS; ++i)
        if (DIVISION_BUTTONS[i] == nID)
            OnDivision(CDivideSetupModel::DIVISION_TABLE[i].nPanes);
}

// The model's division has to change first: ShowLargeScreens reads the large panes of the division
// the model holds, not of the argument.
void CRemoteDivideSetup::OnDivision(int nPanes)
{
    if (!m_pModel)
        return;
    SelectDivision(nPanes);
    ShowLargeScreens(nPanes);
    ShowCameras(m_pModel->ShowCameraSelection(m_pModel->GetMask(nPanes), nPanes));
    RefreshVipMarks();
}

void CRemoteDivideSetup::SelectDivision(int nPanes)
{
    // The old button is released and the model's resulting division pressed, so a click on the
    // division already chosen, which has just flipped its button up, presses it down again. Asking
    // the model a second time also keeps the buttons right should it not take the requested
    // division.
    const int current = DivisionIndex(m_pModel->GetDivision());
    if (current >= 0)
        CheckDlgButton(DIVISION_BUTTONS[current], BST_UNCHECKED);
    m_pModel->SelectDivision(nPanes);
    const int next = DivisionIndex(m_pModel->GetDivision());
    if (next >= 0)
        CheckDlgButton(DIVISION_BUTTONS[next], BST_CHECKED);
}

void CRemoteDivideSetup::ShowCameras(const CDivideSetupModel::tagCAMERAS& cameras)
{
    // Bit 0 stands for camera 1. A checked mask of 5 (binary 101) presses cameras 1 and 3 and
    // releases the others.
    for (int camera = 1; camera <= CAMERAS; ++camera)
        CheckDlgButton(IDC_CAMERA_FIRST + UINT(camera - 1),
                       cameras.dwChecked >> (camera - 1) & 1u ? BST_CHECKED : BST_UNCHECKED);
    EnableCameras(cameras.dwEnabled);
}

// The mask has the same bit order as the checked one; 0 disables all camera buttons, which
// OnInitDialog uses after a failed load.
void CRemoteDivideSetup::EnableCameras(uint32_t dwEnabled)
{
    for (int camera = 1; camera <= CAMERAS; ++camera)
        GetDlgItem(IDC_CAMERA_FIRST + camera - 1)->EnableWindow(dwEnabled >> (camera - 1) & 1u);
}

// The reverse of ShowCameras: cameras 1 and 3 pressed give 1 + 4 = 5. Disabled and hidden buttons
// count too if they are checked.
uint32_t CRemoteDivideSetup::CheckedCameras()
{
    uint32_t mask = 0;
    for (int camera = 1; camera <= CAMERAS; ++camera)
        if (IsDlgButtonChecked(IDC_CAMERA_FIRST + UINT(camera - 1)) == BST_CHECKED)
            mask |= 1u << (camera - 1);
    return mask;
}

void CRemoteDivideSetup::ReadCameraSelection()
{
    // The model takes the pressed cameras and answers with those that may still be clicked, so the
    // buttons are enabled anew after each change. Nothing is taken while no record is loaded.
    if (m_pModel && m_pModel->IsLoaded())
        EnableCameras(m_pModel->TakeCameraSelection(CheckedCameras()));
}

void CRemoteDivideSetup::OnCameraButton(UINT)
{
    if (!m_pModel)
        return;
    ReadCameraSelection();
    ShowVipMark(m_pModel->GetDivision());
}

void CRemoteDivideSetup::SelectLarge(UINT nList, int nCamera)
{
    CComboBox& list = Combo(*this, nList);
    // If no item carries this camera, the loop ends without touching the selection.
    for (int item = 0; item < list.GetCount(); ++item)
        if (int(list.GetItemData(item)) == nCamera - 1)
        {
            list.SetCurSel(item);
            return;
        }
}

int CRemoteDivideSetup::SelectedLarge(UINT nList)
{
    CComboBox& list = Combo(*this, nList);
    const int item = list.GetCurSel();
    // 0 means that nothing is selected; otherwise the stored number is raised by one to the
    // model's count, so item data 4 is camera 5.
    return item < 0 ? 0 : int(list.GetItemData(item)) + 1;
}

void CRemoteDivideSetup::ShowLargeScreens(int nPanes)
{
    GetDlgItem(IDC_LARGE_FIRST)->EnableWindow(m_pModel->IsLargeEnabled(nPanes, FALSE));
    GetDlgItem(IDC_LARGE_SECOND)->EnableWindow(m_pModel->IsLargeEnabled(nPanes, TRUE));
    const int division = m_pModel->GetDivision();
    // A null pointer means that the division has no such pane, and the list then keeps its earlier
    // selection.
    if (const int32_t* first = m_pModel->LargePane(division, FALSE))
        SelectLarge(IDC_LARGE_FIRST, *first);
    if (const int32_t* second = m_pModel->LargePane(division, TRUE))
        SelectLarge(IDC_LARGE_SECOND, *second);
}

void CRemoteDivideSetup::OnCloseUpLargeScreen()
{
    if (!m_pModel || !m_pModel->IsLoaded())
        return;
    // Taken when the list closes, even if the choice did not change. The choice may affect the
    // division's VIP mark, so that is refreshed too.
    m_pModel->TakeLarge(FALSE, SelectedLarge(IDC_LARGE_FIRST));
    ShowVipMark(m_pModel->GetDivision());
}

void CRemoteDivideSetup::OnCloseUpSecondLargeScreen()
{
    if (!m_pModel || !m_pModel->IsLoaded())
        return;
    m_pModel->TakeLarge(TRUE, SelectedLarge(IDC_LARGE_SECOND));
    ShowVipMark(m_pModel->GetDivision());
}

int CRemoteDivideSetup::GetCheckedDivision()
{
    // 0 comes back when no division button is down. If several were down, the last in table order
    // would win.
    int checked = 0;
    for (int i = 0; i < CDivideSetupModel::DIVISIONS; ++i)
        if (IsDlgButtonChecked(DIVISION_BUTTONS[i]) == BST_CHECKED)
            checked = CDivideSetupModel::DIVISION_TABLE[i].nPanes;
    return checked;
}

void CRemoteDivideSetup::OnDefault()
{
    if (!m_pModel || !m_pModel->IsLoaded())
        return;
    const int panes = GetCheckedDivision();
    const CDivideSetupModel::tagDEFAULT result = m_pModel->TakeDefault(panes);
    ShowCameras(result.cameras);
    // The large lists are refreshed only if the default reported large panes.
    if (result.nLargePanes > 0)
        ShowLargeScreens(panes);
}

void CRemoteDivideSetup::RefreshVipMarks()
{
    // Without VIP marks on this site, or before the page has a window, there is nothing to draw;
    // this also protects the control lookups below.
    if (!m_pModel || !m_pModel->HasVipMarks() || !m_hWnd)
        return;
    Show(*this, IDC_VIP_HELP, m_pModel->IsVipMode());
    for (const CDivideSetupModel::tagDIVISION& division : CDivideSetupModel::DIVISION_TABLE)
        ShowVipMark(division.nPanes);
    RefreshVipItems(IDC_LARGE_FIRST, FALSE);
    RefreshVipItems(IDC_LARGE_SECOND, TRUE);
}

void CRemoteDivideSetup::RefreshVipItems(UINT nList, BOOL bSecondList)
{
    CComboBox& list = Combo(*this, nList);
    const BOOL suffix = m_pModel->ShowsVipSuffix();
    // The chosen camera is remembered before the loop, since deleting the selected item clears the
    // selection; it is chosen again at the end by its number, not by its position.
    const int selected = SelectedLarge(nList);
    for (int item = 0; item < list.GetCount(); ++item)
    {
        const int data = int(list.GetItemData(item));
        if (!CDivideSetupModel::IsVipItem(data + 1, bSecondList))
            continue;
        // A combo box cannot change an item's text, so the item is replaced at the same position.
        // The new one starts without the old data, so the camera number must be set again or
        // SelectLarge could not find it. Positions of the other items are unchanged, which lets
        // the loop go on.
        list.DeleteString(item);
        list.InsertString(item, CDivideSetupModel::LargeItemText(item, suffix).c_str());
        list.SetItemData(item, DWORD_PTR(data));
    }
    if (selected > 0)
        SelectLarge(nList, selected);
}

void CRemoteDivideSetup::ShowVipMark(int nPanes)
{
    if (!m_pModel || !m_pModel->HasVipMarks() || !m_hWnd)
        return;
    // A pane count that is not in the table has no mark to show.
    const int index = DivisionIndex(nPanes);
    if (index < 0)
        return;
    // By the site's cameras, not by the button's visibility: the page is still hidden when it
    // first shows the marks.
    Show(*this, IDC_VIP_FIRST + UINT(index),
         m_pModel->ShowsVipMark(nPanes, m_pModel->GetCameraCount()));
}

BOOL CRemoteDivideSetup::Send()
{
    if (!m_pModel)
        return FALSE;
    CSetupPageModel::tagSENDRESULT result;
    {
        CWaitCursor wait; // until the Send is done, its report apart
        // The button is off while sending, so it cannot start a second Send; afterwards it comes
        // back only if the model has loaded data.
        GetDlgItem(IDC_SEND)->EnableWindow(FALSE);
        // Takes the camera buttons as they stand now, so that the model sends what the page shows.
        ReadCameraSelection();
        result = m_pModel->Send();
        GetDlgItem(IDC_SEND)->EnableWindow(m_pModel->IsLoaded());
    }
    // The report comes after the inner block, when the wait cursor is gone and the button is set
    // again, and its result is what the caller gets.
    return ReportSetupSendResult(result);
}

void CRemoteDivideSetup::OnHelp()
{
    OpenSetupPageHelp(*this, kHelpTopic);
}
