// A small dialog built only from the layer's classes, with a skinned picture, drawn to PNG.
#include "ctrl/GenericWnd.h"
#include "ctrl/Image.h"

#include "afx/AfxQt.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr UINT IDD_DEMO = 9100;
constexpr UINT IDC_DEMO_EDIT = 9101;
constexpr UINT IDC_DEMO_COMBO = 9102;
constexpr UINT IDC_DEMO_LIST = 9103;
constexpr UINT IDC_DEMO_NUMBER = 9104;

// The positions and sizes are used as pixels: the 300 x 200 here is the size RendersToPng expects
// of the PNG, and its sample points are taken from these rectangles. Move a control and those
// points must move too.
const AFX_DLGTEMPLATE g_demoTemplate = {
    IDD_DEMO,
    "Demo",
    300,
    200,
    WS_POPUP | DS_MODALFRAME,
    0,
    "MS Sans Serif",
    8,
    {
        {"EDIT", "", IDC_DEMO_EDIT, 10, 10, 150, 22, WS_TABSTOP, WS_EX_CLIENTEDGE},
        {"COMBOBOX", "", IDC_DEMO_COMBO, 10, 40, 150, 120, CBS_DROPDOWNLIST | WS_TABSTOP},
        {"LISTBOX", "", IDC_DEMO_LIST, 10, 70, 150, 90, LBS_NOTIFY | WS_BORDER | WS_TABSTOP},
        {"EDIT", "", IDC_DEMO_NUMBER, 10, 168, 60, 22, WS_TABSTOP, WS_EX_CLIENTEDGE},
        {"BUTTON", "OK", IDOK, 220, 168, 70, 24, BS_DEFPUSHBUTTON | WS_TABSTOP},
    }};
// DemoDialog names its template by the number IDD_DEMO alone, so the template has to be registered
// before a test body creates a dialog.
const AFX_DLGTEMPLATE_REGISTRAR g_demoRegistrar(g_demoTemplate);

// A child window that draws the skin picture it borrows.
class SkinView : public CGenericWnd
{
public:
    // Borrowed, so the picture must outlive the window; null leaves the view unpainted.
    CImage* m_pSkin = nullptr;

protected:
    void OnPaint()
    {
        // Constructed even without a skin, because it is the paint DC that validates the update
        // region; otherwise WM_PAINT would keep coming.
        CPaintDC dc(this);
        if (m_pSkin)
            m_pSkin->Draw(0, 0, 0, 0, m_pSkin->GetWidth(), m_pSkin->GetHeight(), &dc);
    }
    DECLARE_MESSAGE_MAP()
};

// OnPaint overrides nothing virtual; it is reached through this map entry only.
BEGIN_MESSAGE_MAP(SkinView, CGenericWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

class DemoDialog : public CDialog
{
public:
    explicit DemoDialog(CImage* skin) : CDialog(IDD_DEMO), m_pSkin(skin) {}
    CString m_name = "Norvale";
    // A zero-based combo index, so 1 stands for "Camera 2".
    int m_camera = 1;
    int m_number = 16;
    SkinView m_view;

protected:
    // The lists are filled before the base call, because that call moves the members into the
    // controls through DoDataExchange, and selecting index 1 needs two entries in the combo.
    BOOL OnInitDialog() override
    {
        CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEMO_COMBO));
        combo->AddString("Camera 1");
        combo->AddString("Camera 2");
        CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_DEMO_LIST));
        list->AddString("Site A");
        list->AddString("Site B");
        // Set before Create, so that the first paint already finds the picture.
        m_view.m_pSkin = m_pSkin;
        // 264 - 200 = 64 by 42 - 10 = 32, exactly the skin's size, since OnPaint draws it
        // unscaled.
        CRect rc(200, 10, 264, 42);
        m_view.Create("", "DemoSkinView", WS_CHILD | WS_VISIBLE, 0, RGB(0, 0, 0), &rc, this);
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_DEMO_EDIT, m_name);
        DDX_CBIndex(pDX, IDC_DEMO_COMBO, m_camera);
        DDX_Text(pDX, IDC_DEMO_NUMBER, m_number);
        // The range check follows the transfer of the same field, so on OK it tests the value just
        // read: 99 fails, 7 passes.
        DDV_MinMaxInt(pDX, m_number, 1, 36);
    }

private:
    CImage* m_pSkin;
};

class DemoDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skin: 64 x 32, red left half, green right half, written as a GS file.
        CDibImage pic;
        ASSERT_TRUE(pic.CreateBlank(64, 32, 24, 0, 0, nullptr));
        BYTE* px = const_cast<BYTE*>(pic.GetBits());
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // Rows are stepped by stride, not by width * 3; the two agree here (192 bytes) but
                // not at widths whose rows need padding.
                BYTE* p = px + y * pic.GetStride() + x * 3;
                // Bytes lie in the order blue, green, red, so 0, 0, 255 is red.
                p[0] = 0;
                p[1] = x < 32 ? 0 : 255;
                p[2] = x < 32 ? 255 : 0;
            }
        skinPath = (dir / "skin.gs").string();
        ASSERT_TRUE(pic.SaveGS(skinPath.c_str()));
        ASSERT_EQ(skin.Open(skinPath.c_str()), 1);
    }
    void TearDown() override
    {
        // The hooks outlive a test while their lambdas may hold references to its locals, so both
        // are removed before the next test runs.
        AfxSetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
    }
    // Must stay above dir, which is initialised from it.
    TempFolder folder{"demo"};
    const std::filesystem::path dir = folder.Path();
    std::string skinPath;
    CImage skin;
};

TEST_F(DemoDialogTest, RendersToPng)
{
    DemoDialog dlg(&skin);
    ASSERT_TRUE(dlg.Create(IDD_DEMO));
    EXPECT_STREQ(CString(
                     [&]
                     {
                         CString s;
                         dlg.GetDlgItemText(IDC_DEMO_EDIT, s);
                         return s;
                     }()),
                 "Norvale");
    const std::string png = (dir / "demo.png").string();
    ASSERT_TRUE(AfxSaveWindowPng(dlg.m_hWnd, png.c_str()));
    QImage shot(QString::fromStdString(png));
    ASSERT_EQ(shot.size(), QSize(300, 200));
    // Dialog face, skin halves, the edit's white field, and dark text in the edit.
    EXPECT_EQ(shot.pixel(290, 100), qRgb(212, 208, 200));
    // The view starts at (200, 10), so this is skin pixel (10, 15) in the red half; x = 255 is
    // skin column 55, in the green half.
    EXPECT_EQ(shot.pixel(210, 25), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(255, 25), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(265, 25), qRgb(212, 208, 200)); // right of the skin
    EXPECT_EQ(shot.pixel(150, 20), qRgb(255, 255, 255));
    // Dark pixels are counted rather than compared one by one, so the check does not depend on
    // exact glyph shapes.
    int dark = 0;
    for (int y = 12; y < 30; ++y)
        for (int x = 12; x < 80; ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
    // The client edge of the edit: shadow on top and left.
    EXPECT_EQ(shot.pixel(50, 10), qRgb(128, 128, 128));
    EXPECT_EQ(shot.pixel(10, 15), qRgb(128, 128, 128));
    int listDark = 0;
    for (int y = 72; y < 100; ++y)
        for (int x = 12; x < 80; ++x)
            listDark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(listDark, 20); // the two site names
}

TEST_F(DemoDialogTest, ModalRunsThroughTheHookAndValidates)
{
    std::vector<AfxMessageBoxInfo> boxes;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& info)
        {
            boxes.push_back(info);
            return IDOK;
        });
    std::string seenCaption;
    // The hook stands in for the user while DoModal runs and drives the dialog by messages.
    AfxSetModalHook(
        [&](CWnd& d) -> INT_PTR
        {
            CString caption;
            d.GetWindowText(caption);
            seenCaption = static_cast<const char*>(caption);
            // An out-of-range number keeps the dialog open with a message; then a good one.
            d.SetDlgItemText(IDC_DEMO_NUMBER, "99");
            d.SendMessage(WM_COMMAND, IDOK);
            EXPECT_TRUE(::IsWindow(d.m_hWnd));
            d.SetDlgItemText(IDC_DEMO_EDIT, "Station");
            d.SetDlgItemText(IDC_DEMO_NUMBER, "7");
            static_cast<CComboBox*>(d.GetDlgItem(IDC_DEMO_COMBO))->SetCurSel(0);
            d.SendMessage(WM_COMMAND, IDOK);
            return -5; // not used: OnOK ended the dialog
        });
    DemoDialog dlg(&skin);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seenCaption, "Demo");
    // One box only: the 99 raised it and the 7 passed silently.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Enter an integer between 1 and 36.");
    EXPECT_STREQ(dlg.m_name, "Station");
    EXPECT_EQ(dlg.m_number, 7);
    EXPECT_EQ(dlg.m_camera, 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    // Cancel leaves the members as they were.
    AfxSetModalHook([](CWnd&) -> INT_PTR { return IDCANCEL; });
    // Here the hook's own result ends the dialog, and OnOK never runs to copy the controls back.
    DemoDialog other(&skin);
    EXPECT_EQ(other.DoModal(), IDCANCEL);
    EXPECT_STREQ(other.m_name, "Norvale");
}

} // namespace
