/*
 * Shows the program's name, version and legal notice with an icon loaded from a file. The template
 * carries default texts, and OnInitDialog replaces them with the console's version and, for the
 * brand variant, with the other company's lines. The icon handle it loads is kept for OnPaint,
 * which draws it where an empty placeholder control stands, and is destroyed with the page.
 */
#include "remotesetup/RemoteCopyright.h"

#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupResource.h"

namespace
{
// The icon's size.
constexpr int kIconSize = 32;
// The blank at the end separates the name from the version, which OnInitDialog appends directly.
const char kProductName[] = "Pelmora Norvale ";
// The second brand's company and notice line.
const char kBrandCompany[] = "Castelmoor Systems";
const char kBrandNotice[] = "Copyright (C) Castelmoor Systems. All rights reserved.";
const char kMakerNotice[] = "Copyright (C) Pelmora. All rights reserved.";
const char kNoticeText[] =
    "This program is protected by copyright law and international treaties. Unauthorized "
    "reproduction or distribution of this program, or any portion of it, may result in severe "
    "civil and criminal penalties.";

AFX_DLGTEMPLATE MakeTemplate()
{
    using P = CRemoteCopyright;
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(P::IDD, "Product Information");
    const int bottom = SETUP_PAGE_HEIGHT - 38;
    t.items.insert(t.items.end(),
                   {{"STATIC", "", P::IDC_ICON_FRAME, 24, 24, kIconSize, kIconSize, SS_LEFT},
                    {"STATIC", kProductName, P::IDC_PRODUCT, 72, 24, 540, 20, SS_LEFT},
                    {"STATIC", kMakerNotice, P::IDC_NOTICE_LINE, 72, 48, 540, 20, SS_LEFT},
                    {"STATIC", kNoticeText, P::IDC_NOTICE_TEXT, 72, 84, 540, 120, SS_LEFT},
                    {"STATIC", "", 1602, 12, bottom - 12, SETUP_PAGE_WIDTH - 24, 2, SS_ETCHEDHORZ},
                    // Send and Help stand in the template without work on this page.
                    {"BUTTON", "Send", 1013, 12, bottom, 90, 26, BS_PUSHBUTTON | WS_DISABLED},
                    {"BUTTON", "Help", 1005, 108, bottom, 90, 26, BS_PUSHBUTTON | WS_DISABLED}});
    return t;
}
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

IMPLEMENT_DYNCREATE(CRemoteCopyright, CPropertyPage)

BEGIN_MESSAGE_MAP(CRemoteCopyright, CPropertyPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

CRemoteCopyright::CRemoteCopyright(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}

CRemoteCopyright::~CRemoteCopyright()
{
    DestroyIconHeld();
}

// Clearing the handle makes a second call harmless, which matters because both OnInitDialog and
// the destructor call this.
void CRemoteCopyright::DestroyIconHeld()
{
    if (m_hIcon)
        DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
}

BOOL CRemoteCopyright::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    // Without a sheet the page keeps the template's texts and has no icon.
    if (!g_pRemoteSetupSheet)
        return TRUE;
    // The sheet takes no input while the page is filled. An exit added between here and the
    // matching enable at the end would leave it disabled.
    CWnd* sheet = g_pRemoteSetupSheet->GetSheetWnd();
    if (sheet)
        sheet->EnableWindow(FALSE);
    m_pButtonSkin = g_pRemoteSetupSheet->GetButtonSkin();
    SkinSetupPageClose(*this, m_close);
    DestroyIconHeld();
    const CString iconFile =
        g_pRemoteSetupConsole ? g_pRemoteSetupConsole->LoadResString(IDS_ICON_FILE) : CString();
    // An icon loaded from a file without LR_SHARED belongs to the caller, hence the DestroyIcon on
    // release. A failed load leaves a null handle, and OnPaint then draws nothing.
    if (!iconFile.IsEmpty())
        m_hIcon = static_cast<HICON>(
            LoadImage(nullptr, iconFile, IMAGE_ICON, kIconSize, kIconSize, LR_LOADFROMFILE));
    const CString version =
        g_pRemoteSetupConsole ? g_pRemoteSetupConsole->LoadResString(IDS_VERSION) : CString();
    // The brand variant replaces both the product and the notice line; otherwise only the product
    // line changes and the template's maker notice stays.
    if (g_pRemoteSetupConsole && g_pRemoteSetupConsole->IsBrandVariant())
    {
        SetDlgItemText(IDC_PRODUCT, CString(kBrandCompany) + " " + version);
        SetDlgItemText(IDC_NOTICE_LINE, kBrandNotice);
    }
    else
        SetDlgItemText(IDC_PRODUCT, kProductName + version);
    if (sheet)
        sheet->EnableWindow(TRUE);
    return TRUE;
}

void CRemoteCopyright::OnPaint()
{
    // The paint context is made before the early return on purpose: its constructor validates the
    // update region, and without that Windows would keep sending WM_PAINT to a page that has no
    // icon.
    CPaintDC dc(this);
    CWnd* frame = GetDlgItem(IDC_ICON_FRAME);
    if (!m_hIcon || !frame)
        return;
    CRect rect;
    // The control's place comes in screen coordinates, while the paint context draws in the page's
    // client coordinates.
    frame->GetWindowRect(&rect);
    ScreenToClient(&rect);
    DrawIcon(dc.GetSafeHdc(), rect.left, rect.top, m_hIcon);
}
