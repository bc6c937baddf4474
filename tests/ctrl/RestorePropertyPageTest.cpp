/*
 * Checks a property page that takes its listed combo box and edit control away when it is left and
 * makes them again, with content, font and place, when it returns. RecordingPage hands over the
 * two lists in its constructor, and they are kept only if the shared OS version static allows it
 * at that moment. The fixture therefore sets that static to 4 before a page is made and puts the
 * old value back afterwards. It also catches message boxes, so a failed data check is recorded and
 * does not wait for a user.
 */
#include "ctrl/CtrlLibrary.h"
#include "ctrl/RestorePropertyPage.h"

#include <gtest/gtest.h>

namespace
{

constexpr UINT IDD_RESTORE_PAGE = 9200;
constexpr UINT IDD_OTHER_PAGE = 9201;
constexpr int IDC_RP_COMBO = 9210;
constexpr int IDC_RP_EDIT = 9211;
// In neither of the page's lists, so this control stays when the other two go. It also carries the
// number that DoDataExchange checks.
constexpr int IDC_RP_NUMBER = 9212;

const AFX_DLGTEMPLATE g_restorePage = {
    IDD_RESTORE_PAGE,
    "Recording",
    260,
    120,
    WS_CHILD,
    0,
    nullptr,
    0,
    {
        {"COMBOBOX", "", UINT(IDC_RP_COMBO), 10, 10, 120, 100, CBS_DROPDOWNLIST | WS_TABSTOP},
        {"EDIT", "", UINT(IDC_RP_EDIT), 10, 50, 120, 24, WS_TABSTOP, WS_EX_CLIENTEDGE},
        {"EDIT", "", UINT(IDC_RP_NUMBER), 10, 80, 60, 24, WS_TABSTOP, WS_EX_CLIENTEDGE},
    }};
const AFX_DLGTEMPLATE g_otherPage = {IDD_OTHER_PAGE, "Other", 260, 120, WS_CHILD, 0,
                                     nullptr,        0,       {}};
// These static registrars run before the tests, so a page can be built from its template id alone.
const AFX_DLGTEMPLATE_REGISTRAR g_r1(g_restorePage);
const AFX_DLGTEMPLATE_REGISTRAR g_r2(g_otherPage);

class RecordingPage : public CRestorePropertyPage
{
public:
    // Both arrays below hold a single id, so count must not be above 1; 0 or a negative count
    // leaves the lists empty.
    explicit RecordingPage(int count = 1) : CRestorePropertyPage(IDD_RESTORE_PAGE)
    {
        int combos[] = {IDC_RP_COMBO};
        int edits[] = {IDC_RP_EDIT};
        SetComboBoxID(combos, count);
        SetEditID(edits, count);
    }
    int m_number = 5;
    int comboCount() const { return m_nComboCount; }
    int active() const { return m_bActive; }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CRestorePropertyPage::DoDataExchange(pDX);
        // Text that is no integer fails here and brings up a message box.
        DDX_Text(pDX, IDC_RP_NUMBER, m_number);
    }
};

class RestorePropertyPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = CRestorePropertyPage::s_dwOSMajorVersion;
        // Must be set before a RecordingPage is constructed, because the constructor's list calls
        // depend on it.
        CRestorePropertyPage::s_dwOSMajorVersion = 4;
        // The hook captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed. IDOK answers the box at once.
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& i)
            {
                boxes.push_back(i.text);
                return IDOK;
            });
    }
    void TearDown() override
    {
        CRestorePropertyPage::s_dwOSMajorVersion = saved;
        AfxSetMessageBoxHook(nullptr);
    }
    DWORD saved = 0;
    std::vector<std::string> boxes;
};

TEST_F(RestorePropertyPageTest, ControlsComeBackAsTheyWere)
{
    // The pages are declared before the sheet, so they outlive it when the test ends.
    RecordingPage page;
    CPropertyPage other(IDD_OTHER_PAGE);
    CPropertySheet sheet("Setup");
    sheet.AddPage(&page);
    sheet.AddPage(&other);
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(page.m_hWnd);

    CFont font;
    font.CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    CComboBox* combo = static_cast<CComboBox*>(page.GetDlgItem(IDC_RP_COMBO));
    combo->AddString("Off");
    combo->AddString("Motion");
    combo->AddString("Always");
    // Index 1 is neither the first entry nor "no selection", so a combo box remade with defaults
    // would not pass.
    combo->SetCurSel(1);
    combo->SetFont(&font, FALSE);
    CRect droppedBefore, editBefore;
    combo->GetDroppedControlRect(&droppedBefore);
    CWnd* edit = page.GetDlgItem(IDC_RP_EDIT);
    edit->SetWindowText("Front door");
    edit->GetWindowRect(&editBefore);
    // Page coordinates make the comparison independent of where the sheet stands on the screen.
    page.ScreenToClient(&editBefore);

    // Leaving the page takes the listed controls away, even with a bad number on it.
    page.SetDlgItemText(IDC_RP_NUMBER, "many");
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(page.active(), 0);
    EXPECT_EQ(::GetDlgItem(page.m_hWnd, IDC_RP_COMBO), nullptr);
    EXPECT_EQ(::GetDlgItem(page.m_hWnd, IDC_RP_EDIT), nullptr);
    EXPECT_NE(::GetDlgItem(page.m_hWnd, IDC_RP_NUMBER), nullptr);
    // "many" cannot be read into the int m_number, which gives exactly one box, yet the page
    // change still went through.
    EXPECT_EQ(boxes.size(), 1u); // the page's own check complained

    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_EQ(page.active(), 1);
    // The old windows were destroyed on leaving, so the pointers fetched before that are stale and
    // must be asked for again.
    combo = static_cast<CComboBox*>(page.GetDlgItem(IDC_RP_COMBO));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), 1);
    CString text;
    combo->GetLBText(2, text);
    EXPECT_STREQ(text, "Always");
    EXPECT_EQ(combo->GetFont()->m_hObject, font.m_hObject);
    // The template does not ask for WS_VSCROLL; the remade combo box has it.
    EXPECT_TRUE(combo->GetStyle() & WS_VSCROLL);
    CRect droppedAfter;
    combo->GetDroppedControlRect(&droppedAfter);
    // A combo box is created with its dropped height, so remaking it from its closed height would
    // leave hardly any room for the list.
    EXPECT_EQ(droppedAfter.Height(), droppedBefore.Height());
    edit = page.GetDlgItem(IDC_RP_EDIT);
    ASSERT_NE(edit, nullptr);
    CRect editAfter;
    edit->GetWindowRect(&editAfter);
    page.ScreenToClient(&editAfter);
    EXPECT_EQ(editAfter, editBefore);
    edit->GetWindowText(text);
    EXPECT_STREQ(text, "Front door");

    // And again: the second round trip keeps everything too.
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    combo = static_cast<CComboBox*>(page.GetDlgItem(IDC_RP_COMBO));
    combo->GetDroppedControlRect(&droppedAfter);
    // Compared with the very first height, so a small loss on each trip would show up here.
    EXPECT_EQ(droppedAfter.Height(), droppedBefore.Height());
    EXPECT_EQ(combo->GetCount(), 3);
    // The windows go while the font is still alive; a control does not own the font set on it.
    sheet.DestroyWindow();
}

TEST_F(RestorePropertyPageTest, NoListWithoutCountOrOnOtherSystems)
{
    RecordingPage none(0);
    EXPECT_EQ(none.comboCount(), 0);
    RecordingPage negative(-2);
    EXPECT_EQ(negative.comboCount(), 0);
    // Set before plain is constructed. With version 5 its lists stay empty even though the count
    // is 1.
    CRestorePropertyPage::s_dwOSMajorVersion = 5;
    RecordingPage plain;
    EXPECT_EQ(plain.comboCount(), 0);

    CPropertyPage other(IDD_OTHER_PAGE);
    CPropertySheet sheet("Setup");
    sheet.AddPage(&plain);
    sheet.AddPage(&other);
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP));
    sheet.SetActivePage(1);
    // The active flag follows the page change even when there is nothing to take away.
    EXPECT_EQ(plain.active(), 0);
    EXPECT_NE(::GetDlgItem(plain.m_hWnd, IDC_RP_COMBO), nullptr); // nothing taken away
    sheet.SetActivePage(0);
    EXPECT_EQ(plain.active(), 1);
    sheet.DestroyWindow();
}

TEST_F(RestorePropertyPageTest, RuntimeClassAndEntryPoint)
{
    CRuntimeClass* rc = RUNTIME_CLASS(CRestorePropertyPage);
    EXPECT_STREQ(rc->m_lpszClassName, "CRestorePropertyPage");
    // 0xFFFF is the MFC schema of a class that can be created by name but not serialized.
    EXPECT_EQ(rc->m_wSchema, 0xFFFFu);
    EXPECT_EQ(rc->m_pBaseClass, RUNTIME_CLASS(CPropertyPage));
    // CreateObject hands ownership to the caller, hence the delete below.
    CObject* made = rc->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CPropertyPage)));
    delete made;
    for (DWORD reason :
         {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH})
        EXPECT_TRUE(CtrlDllMain(nullptr, reason, nullptr));
}

} // namespace
