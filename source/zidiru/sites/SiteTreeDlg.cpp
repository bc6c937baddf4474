/*
 * Runs the modal dialog in which the operator maintains the site directory and picks the site to
 * connect. m_entries holds the directory in file order and each tree item carries its index there,
 * so a change that shifts entries must be followed by FillTree; DirectoryChanged does this, then
 * saves and tells the monitor. m_nSelected is the chosen entry, group or site, for editing and
 * deleting, while m_nCurrent is set only for a site and serves connecting and the getters. OnOK
 * checks the pick against the open slots, refreshes its address and copies it into the current
 * slot's context.
 */
#include "sites/SiteTreeDlg.h"

#include "lang/LangManager.h"
#include "session/LanMode.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "sites/ConInfo.h"
#include "sites/DamagedFile.h"
#include "sites/HostResolver.h"
#include "sites/MonitorNotify.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
constexpr UINT IDC_ADDRESS_LABEL = 1243;
constexpr UINT IDC_CODE_LABEL = 1262;
constexpr UINT IDC_NAME_LABEL = 1263;
constexpr UINT IDC_PORT_LABEL = 1244;
constexpr UINT IDC_SELECTED_BOX = 1265;
constexpr UINT IDC_CONTROL_BOX = 1264;
// Tree images: group open, group, site selected, site, from these icon resources.
constexpr int kImageGroupOpen = 0, kImageGroup = 1, kImageSiteSelected = 2, kImageSite = 3;
// Indexed by the kImage constants. OnInitDialog adds the icons in this order and AddItem passes
// the constants as positions in the image list, so the two orders must agree.
constexpr UINT kTreeIcons[] = {153, 154, 182, 156};
const AFX_ICON_REGISTRAR kGroupOpenIcon(kTreeIcons[kImageGroupOpen], "icons/SiteGroupOpen.png");
const AFX_ICON_REGISTRAR kGroupIcon(kTreeIcons[kImageGroup], "icons/SiteGroup.png");
const AFX_ICON_REGISTRAR kSiteSelectedIcon(kTreeIcons[kImageSiteSelected],
                                           "icons/SiteSelected.png");
const AFX_ICON_REGISTRAR kSiteIcon(kTreeIcons[kImageSite], "icons/Site.png");
constexpr int kIconSide = 16, kImageGrowth = 4;
const COLORREF kTreeBackground = RGB(222, 222, 222);

// The Sort button and the port label keep the texts given here; OnInitDialog replaces the other
// captions with those of the language table.
const AFX_DLGTEMPLATE kTreeTemplate = {
    CSiteTreeDlg::IDD,
    "Connect Site-LAN",
    560,
    380,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{WC_TREEVIEW, "", CSiteTreeDlg::IDC_TREE, 10, 10, 280, 360,
      WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
     {"BUTTON", "Selected site", IDC_SELECTED_BOX, 302, 6, 248, 150, BS_GROUPBOX},
     {"STATIC", "Site name :", IDC_NAME_LABEL, 312, 30, 90, 20, SS_LEFT},
     {"EDIT", "", CSiteTreeDlg::IDC_NAME, 404, 28, 136, 22, WS_BORDER | ES_READONLY},
     {"STATIC", "Site code :", IDC_CODE_LABEL, 312, 60, 90, 20, SS_LEFT},
     {"EDIT", "", CSiteTreeDlg::IDC_CODE, 404, 58, 136, 22, WS_BORDER | ES_READONLY},
     {"STATIC", "Address :", IDC_ADDRESS_LABEL, 312, 90, 90, 20, SS_LEFT},
     {"EDIT", "", CSiteTreeDlg::IDC_ADDRESS, 404, 88, 136, 22, WS_BORDER | ES_READONLY},
     {"STATIC", "Port  :", IDC_PORT_LABEL, 312, 120, 90, 20, SS_LEFT},
     {"EDIT", "", CSiteTreeDlg::IDC_PORT, 404, 118, 136, 22, WS_BORDER | ES_READONLY},
     {"BUTTON", "Control", IDC_CONTROL_BOX, 302, 164, 248, 100, BS_GROUPBOX},
     {"BUTTON", "Add", CSiteTreeDlg::IDC_ADD, 314, 188, 106, 26, BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Edit", CSiteTreeDlg::IDC_EDIT, 432, 188, 106, 26, BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Delete", CSiteTreeDlg::IDC_DELETE, 314, 224, 106, 26, BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "&Sort", CSiteTreeDlg::IDC_SORT, 432, 224, 106, 26, BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Connect", IDOK, 314, 340, 106, 28, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, 432, 340, 106, 28, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kTreeRegistrar(kTreeTemplate);

const char* DirectoryFile(int nPhoneMode)
{
    return nPhoneMode ? sitefiles::PHONE_DIRECTORY : sitefiles::LAN_DIRECTORY;
}

// data is the entry's index in m_entries, which SelectRecord and OnSort read back from the item.
HTREEITEM AddItem(CTreeCtrl& tree, const CString& text, HTREEITEM parent, int image,
                  int selectedImage, LPARAM data, HTREEITEM after = TVI_LAST)
{
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    // The structure's text pointer is not const because it also serves for fetching texts;
    // inserting only reads it.
    insert.item.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(text));
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.lParam = data;
    return tree.InsertItem(&insert);
}

// Code "A12" with name "Depot" gives "A12 (Depot)", or "*A12 (Depot)" for the auto-connect site.
CString SiteItemText(const tagSITECINFO& entry, bool bAutoConnect)
{
    return CString((std::string(bAutoConnect ? "*" : "") + FieldText(entry.site.szSiteCode) + " (" +
                    FieldText(entry.site.szName) + ")")
                       .c_str());
}

// port refers to the entry's own field, so the default is stored as well as returned: a video port
// of 0 gives 8081 and stays 8081 in m_entries.
WORD PortOr(WORD& port, WORD fallback)
{
    if (port == 0)
        port = fallback;
    return port;
}
} // namespace

// Connect and Cancel need no entry here, since IDOK and IDCANCEL reach the virtual OnOK and
// OnCancel through CDialog.
BEGIN_MESSAGE_MAP(CSiteTreeDlg, CDialog)
ON_BN_CLICKED(CSiteTreeDlg::IDC_ADD, OnAdd)
ON_BN_CLICKED(CSiteTreeDlg::IDC_EDIT, OnEdit)
ON_BN_CLICKED(CSiteTreeDlg::IDC_DELETE, OnDelete)
ON_BN_CLICKED(CSiteTreeDlg::IDC_SORT, OnSort)
ON_NOTIFY(TVN_SELCHANGED, CSiteTreeDlg::IDC_TREE, OnSelChanged)
ON_NOTIFY(NM_DBLCLK, CSiteTreeDlg::IDC_TREE, OnDblClick)
ON_NOTIFY(NM_RCLICK, CSiteTreeDlg::IDC_TREE, OnRightClick)
END_MESSAGE_MAP()

CSiteTreeDlg::CSiteTreeDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

// The pointer leads into m_entries, so it must be fetched again after entries are added or erased.
// The range check covers an index left over from a longer list.
tagSITECINFO* CSiteTreeDlg::Current()
{
    return m_nCurrent >= 0 && m_nCurrent < int(m_entries.size()) ? &m_entries[size_t(m_nCurrent)]
                                                                 : nullptr;
}

const tagSITECINFO* CSiteTreeDlg::Current() const
{
    // Shares the range check with the other overload; nothing is modified, and the result is const
    // again for the caller.
    return const_cast<CSiteTreeDlg*>(this)->Current();
}

BOOL CSiteTreeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_nPhoneMode)
    {
        SetDlgItemText(IDC_ADDRESS_LABEL, CLangManager::LoadString("_IDS_STR_TEL_NUM"));
        SetWindowText(CLangManager::LoadString("_IDS_STR_CONNECT_MODE_MODEM"));
    }
    else
    {
        SetDlgItemText(IDC_ADDRESS_LABEL, CLangManager::LoadString("Address :"));
        SetWindowText(CLangManager::LoadString("_IDS_STR_CONNECT_MODE_LAN"));
    }
    SetDlgItemText(IDC_CODE_LABEL, CLangManager::LoadString("_IDS_STR_SITE_CODE"));
    SetDlgItemText(IDC_NAME_LABEL, CLangManager::LoadString("_IDS_STR_SITENAME"));
    SetDlgItemText(IDC_SELECTED_BOX, CLangManager::LoadString("_IDS_STR_SELECTED_SITE_INFO"));
    SetDlgItemText(IDC_CONTROL_BOX, CLangManager::LoadString("_IDS_STR_CON_CONTROL"));
    SetDlgItemText(IDC_ADD, CLangManager::LoadString("_IDS_STR_TREE_ADD"));
    SetDlgItemText(IDC_EDIT, CLangManager::LoadString("_IDS_STR_TREE_EDIT"));
    SetDlgItemText(IDC_DELETE, CLangManager::LoadString("_IDS_STR_TREE_DEL"));
    SetDlgItemText(IDOK, CLangManager::LoadString("_IDS_STR_CONNECT"));
    SetDlgItemText(IDCANCEL, CLangManager::LoadString("_IDS_STR_CANCEL"));
    if (CTreeCtrl* tree = GetTree())
    {
        m_images.Create(kIconSide, kIconSide, ILC_COLOR8 | ILC_MASK, 0, kImageGrowth);
        for (UINT id : kTreeIcons)
            if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(id)))
            {
                // The image list keeps its own copy of the picture, so the icon can be released at
                // once.
                m_images.Add(icon);
                ::DestroyIcon(icon);
            }
        // The tree only refers to the image list, which is why m_images is a member and must live
        // as long as the control.
        tree->SetImageList(&m_images, TVSIL_NORMAL);
        tree->SetBkColor(kTreeBackground);
    }

    const int sites = LoadSites();
    if (m_bDamaged)
        AfxMessageBox(CLangManager::LoadString("_IDS_MSG_SITE_FILE_DAMAGED"));
    // 0 means that a file was read but holds no site, for example only groups. A missing or
    // damaged file gives -1 and does not open the add dialog.
    if (sites == 0)
        OnAdd();
    if (CTreeCtrl* tree = GetTree())
        if (HTREEITEM root = tree->GetRootItem())
            tree->Expand(root, TVE_EXPAND);
    CenterWindow();
    return TRUE;
}

// The tree is rebuilt also when reading fails; m_entries is then empty and so is the tree. The
// result is that of ReadSiteDirectory.
int CSiteTreeDlg::LoadSites()
{
    SiteFileState state;
    const int result = ReadSiteDirectory(DirectoryFile(m_nPhoneMode), m_entries, &state);
    m_bDamaged = state == SiteFileState::Damaged;
    FillTree();
    return result;
}

void CSiteTreeDlg::ClearTree()
{
    if (CTreeCtrl* tree = GetTree())
        tree->DeleteAllItems();
    for (UINT id : {IDC_NAME, IDC_CODE, IDC_ADDRESS, IDC_PORT})
        SetDlgItemText(id, "");
    m_nSelected = -1;
}

void CSiteTreeDlg::FillTree()
{
    ClearTree();
    CTreeCtrl* tree = GetTree();
    if (!tree)
        return;
    tagSITECINFO autoConnect{};
    const bool hasAutoConnect = LoadAutoConnectSite(&autoConnect, IsLanMode());
    // Sites that stand before the first group have no owner and hang directly at the root.
    HTREEITEM group = TVI_ROOT;
    // One pass is enough because sites follow their group: group, site, site, group, site becomes
    // two root items with two children and one. An entry of another kind gets no item but still
    // takes up an index.
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        const tagSITECINFO& entry = m_entries[i];
        if (entry.nKind == tagSITECINFO::KIND_GROUP)
            group = AddItem(*tree, FieldText(entry.site.szName).c_str(), TVI_ROOT, kImageGroup,
                            kImageGroupOpen, LPARAM(i));
        else if (entry.nKind == tagSITECINFO::KIND_SITE)
            AddItem(*tree,
                    SiteItemText(entry, hasAutoConnect && CompareSiteRecords(autoConnect, entry)),
                    group, kImageSite, kImageSiteSelected, LPARAM(i));
    }
    // GetRootItem gives the first top-level item, so the first group is opened and later ones stay
    // closed.
    if (HTREEITEM root = tree->GetRootItem())
        tree->Expand(root, TVE_EXPAND);
}

// When the damaged file cannot be kept, nothing is written and m_bDamaged stays set, so the next
// save tries again to keep it before replacing it.
int CSiteTreeDlg::SaveSites()
{
    // What could not be read is kept before the first save replaces it.
    if (m_bDamaged && !KeepDamagedFile(DirectoryFile(m_nPhoneMode)))
        return -1;
    m_bDamaged = FALSE;
    return WriteSiteTreeFile(m_entries, m_nPhoneMode);
}

// FillTree resets m_nSelected by way of ClearTree, so a caller must be done with the old index
// before it comes here.
void CSiteTreeDlg::DirectoryChanged()
{
    FillTree();
    SaveSites();
    NotifyMonitorWindow(WM_MONITOR_SITES_CHANGED);
}

void CSiteTreeDlg::SelectRecord(HTREEITEM hItem)
{
    CTreeCtrl* tree = GetTree();
    // A null item becomes -1 and is handled below like an index outside the list: nothing is
    // chosen.
    const int index = hItem && tree ? int(tree->GetItemData(hItem)) : -1;
    if (index < 0 || index >= int(m_entries.size()))
    {
        m_nCurrent = -1;
        m_nSelected = -1;
        return;
    }
    m_nSelected = index;
    const tagSITECINFO& entry = m_entries[size_t(index)];
    if (entry.nKind == tagSITECINFO::KIND_SITE)
    {
        m_nCurrent = index;
        SetDlgItemText(IDC_NAME, FieldText(entry.site.szName).c_str());
        // The box shows szHost, the text that OnOK looks up for a LAN site. The address handed on
        // by the getters is site.szAddress, which differs when the host is a name.
        SetDlgItemText(IDC_ADDRESS, FieldText(entry.szHost).c_str());
        SetDlgItemText(IDC_CODE, FieldText(entry.site.szSiteCode).c_str());
        SetDlgItemText(IDC_PORT, std::to_string(entry.site.wControlPort).c_str());
    }
    else
    {
        m_nCurrent = -1;
        for (UINT id : {IDC_NAME, IDC_CODE, IDC_ADDRESS, IDC_PORT})
            SetDlgItemText(id, "");
    }
}

void CSiteTreeDlg::OnSelChanged(NMHDR*, LRESULT* pResult)
{
    if (CTreeCtrl* tree = GetTree())
        SelectRecord(tree->GetSelectedItem());
    *pResult = 0;
}

void CSiteTreeDlg::OnDblClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (CTreeCtrl* tree = GetTree())
        SelectRecord(tree->GetSelectedItem());
    // On a group Current() is null, so a double click there does not connect.
    if (Current())
        OnOK();
}

void CSiteTreeDlg::OnRightClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnSort();
}

void CSiteTreeDlg::OnAdd()
{
    CSiteEditDlg dlg(this);
    // The dialog gets the list itself, not a copy, so indexes and pointers into m_entries may be
    // out of date once it has run.
    dlg.SetSiteList(&m_entries);
    dlg.SetEditMode(0);
    dlg.SetPhoneMode(m_nPhoneMode);
    dlg.SetLoginQuestion(m_askLogin);
    if (dlg.DoModal() == IDOK && m_nPhoneMode)
        StoreModemSite(dlg);
    // Asked whatever DoModal returned, so a change reported after a cancel is shown and saved too.
    if (dlg.IsListChanged())
        DirectoryChanged();
}

void CSiteTreeDlg::OnEdit()
{
    // A chosen group ends here, as only sites can be edited.
    if (m_nSelected < 0 || m_nSelected >= int(m_entries.size()) ||
        m_entries[size_t(m_nSelected)].nKind != tagSITECINFO::KIND_SITE)
        return;
    CSiteEditDlg dlg(this);
    dlg.SetSiteList(&m_entries);
    dlg.SetEditMode(1);
    dlg.SetPhoneMode(m_nPhoneMode);
    dlg.SetEditedSite(m_nSelected, FindGroupOf(m_entries, m_nSelected));
    dlg.SetLoginQuestion(m_askLogin);
    // Copied before the dialog runs, because the dialog works on m_entries and the code may be
    // another one afterwards. The modem table must drop the record under the old code before the
    // new one is appended.
    const std::string keptCode = FieldText(m_entries[size_t(m_nSelected)].site.szSiteCode);
    if (dlg.DoModal() == IDOK && m_nPhoneMode)
    {
        ConInfoDelete(keptCode.c_str());
        StoreModemSite(dlg);
    }
    if (dlg.IsListChanged())
    {
        DirectoryChanged();
        // The edited site may now stand at another index, so the operator has to pick again before
        // connecting.
        m_nCurrent = -1;
        m_nSelected = -1;
    }
}

void CSiteTreeDlg::OnDelete()
{
    if (m_nSelected < 0 || m_nSelected >= int(m_entries.size()))
        return;
    m_nCurrent = -1;
    const size_t index = size_t(m_nSelected);
    if (m_entries[index].nKind == tagSITECINFO::KIND_SITE)
    {
        // The modem table is addressed by site code, which must be read before the entry is
        // erased.
        if (m_nPhoneMode)
            ConInfoDelete(FieldText(m_entries[index].site.szSiteCode).c_str());
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
    }
    else if (index == 0)
    {
        // Entry 0 is refused when it is not a site, so a directory that starts with a group still
        // has one for its sites after deletions.
        AfxMessageBox(CLangManager::LoadString("_IDS_MSG_DEL_DEFAULT_GROUP"), MB_OK);
        return;
    }
    else
    {
        // Any answer but Yes leaves the group and its sites alone.
        if (MessageBox(CLangManager::LoadString("_IDS_STR_DELETE_SUB_ALL"),
                       CLangManager::LoadString("_IDS_STR_DELETE_ALL"), MB_YESNO) != IDYES)
            return;
        auto first = m_entries.begin() + std::ptrdiff_t(index);
        auto last = first + 1;
        // Takes in the sites up to the next entry that is not a site. In group, site, group, site,
        // site, group, deleting index 2 stops at index 5 and erases 2 to 4.
        while (last != m_entries.end() && last->nKind == tagSITECINFO::KIND_SITE)
        {
            if (m_nPhoneMode)
                ConInfoDelete(FieldText(last->site.szSiteCode).c_str());
            ++last;
        }
        m_entries.erase(first, last);
    }
    DirectoryChanged();
    m_nSelected = -1;
}

// The modem site table keeps the telephone sites too: the edited site's code, number, name and
// password.
void CSiteTreeDlg::StoreModemSite(const CSiteEditDlg& dlg)
{
    // Base 10 is given so that leading zeros do not switch to octal: "0042" is stored as 42. A
    // text without a leading number gives 0.
    ConInfoAppend(dlg.GetCode(), dlg.GetAddress(), dlg.GetName(),
                  int(std::strtol(dlg.GetPassword(), nullptr, 10)));
}

// Sorts only the sites under the first top-level item, and only in the tree: m_entries and the
// file keep their order, and the next FillTree brings that order back.
void CSiteTreeDlg::OnSort()
{
    CTreeCtrl* tree = GetTree();
    HTREEITEM root = tree ? tree->GetRootItem() : nullptr;
    if (!root)
        return;
    struct Child
    {
        CString text;
        int index;
    };
    std::vector<Child> children;
    for (HTREEITEM item = tree->GetChildItem(root); item;)
    {
        // The next sibling is fetched before the item is deleted, since a deleted handle cannot be
        // asked for it.
        HTREEITEM next = tree->GetNextSiblingItem(item);
        // The text is copied with its "*" mark, so the auto-connect file need not be read again.
        children.push_back({tree->GetItemText(item), int(tree->GetItemData(item))});
        tree->DeleteItem(item);
        item = next;
    }
    const bool ascending = m_bSortAscending == 1;
    // Names are compared byte by byte, so "Zoo" comes before "alpha" when ascending. Equal names
    // keep the order they had in the tree.
    std::stable_sort(children.begin(), children.end(),
                     [&](const Child& a, const Child& b)
                     {
                         const int order = std::strcmp(m_entries[size_t(a.index)].site.szName,
                                                       m_entries[size_t(b.index)].site.szName);
                         return ascending ? order < 0 : order > 0;
                     });
    for (const Child& child : children)
        AddItem(*tree, child.text, root, kImageSite, kImageSiteSelected, LPARAM(child.index));
    tree->Expand(root, TVE_EXPAND);
    // Each sort turns the direction: the first one runs ascending, the second descending.
    m_bSortAscending = ascending ? 0 : 1;
}

void CSiteTreeDlg::OnOK()
{
    // Without a picked site the dialog simply stays open. pEntry leads into m_entries, so no entry
    // may be added or erased before its last use below.
    tagSITECINFO* pEntry = Current();
    if (!pEntry)
        return;
    // The current slot holds no session while its site is chosen: what it held before is cleared
    // first, so that the same site may be chosen again for it.
    if (g_pSiteContext)
        g_pSiteContext->SetSiteInfo(tagSITEINFO{});
    // A site already open in a slot cannot be opened twice.
    for (int i = 0; i < g_nLastSite && i < MAX_SITE_SLOTS; ++i)
    {
        const CSiteContext* context = g_apSiteContext[i];
        const tagSITEINFO* open = context ? context->m_pSiteInfo : nullptr;
        if (open &&
            strncasecmp(open->szAddress, pEntry->site.szAddress, sizeof open->szAddress) == 0 &&
            open->wControlPort == pEntry->site.wControlPort)
        {
            MessageBox(CLangManager::LoadString("_IDS_MSG_C_SYS_SITE_USE_IP"),
                       CLangManager::LoadString("_IDS_OEM_MODEL_NAME"), MB_OK);
            return;
        }
    }
    // A host name is looked up again; a telephone number is dialled as it stands.
    std::string dotted;
    // When the lookup fails, the address already in the entry is kept and used.
    if (!m_nPhoneMode && ResolveHostAddress(FieldText(pEntry->szHost), dotted))
        SetField(pEntry->site.szAddress, dotted.c_str());
    if (g_pSiteContext)
    {
        // Filled after the lookup so that it carries the refreshed address. An unset control port
        // becomes 8080 on the way, in the entry as well as in this copy.
        tagSITEINFO site{};
        GetSelectedSiteInfo(&site);
        g_pSiteContext->SetSiteInfo(site);
    }
    // m_entries and m_nCurrent outlive the window, which lets the caller read the pick through the
    // getters afterwards.
    EndDialog(IDOK);
}

// Going through SaveSites also means that a damaged file is kept aside before the write, even when
// the operator only looked. The monitor is not told.
void CSiteTreeDlg::OnCancel()
{
    // The directory is written back as the tree holds it, also when nothing changed.
    SaveSites();
    EndDialog(IDCANCEL);
}

CString CSiteTreeDlg::GetSelectedCode() const
{
    return Current() ? CString(FieldText(Current()->site.szSiteCode).c_str()) : CString();
}

CString CSiteTreeDlg::GetSelectedName() const
{
    return Current() ? CString(FieldText(Current()->site.szName).c_str()) : CString();
}

CString CSiteTreeDlg::GetSelectedAddress() const
{
    return Current() ? CString(FieldText(Current()->site.szAddress).c_str()) : CString();
}

CString CSiteTreeDlg::GetSelectedPassword() const
{
    // The password is a number, so its text has no leading zeros: 42 gives "42".
    return Current() ? CString(std::to_string(Current()->site.wPassword).c_str()) : CString();
}

// 0 comes back only when no site is picked, since an unset port is replaced by its default. This
// is why the port getters are not const.
WORD CSiteTreeDlg::GetSelectedControlPort()
{
    return Current() ? PortOr(Current()->site.wControlPort, sitefiles::DEFAULT_CONTROL_PORT) : 0;
}

WORD CSiteTreeDlg::GetSelectedVideoPort()
{
    return Current() ? PortOr(Current()->wVideoPort, sitefiles::DEFAULT_VIDEO_PORT) : 0;
}

WORD CSiteTreeDlg::GetSelectedUserPort()
{
    return Current() ? PortOr(Current()->wUserMgmtPort, sitefiles::DEFAULT_USER_MGMT_PORT) : 0;
}

// Leaves *pSite untouched when no site is picked, so the caller should pass a cleared record, as
// OnOK does.
void CSiteTreeDlg::GetSelectedSiteInfo(tagSITEINFO* pSite)
{
    if (!Current())
        return;
    SetField(pSite->szName, GetSelectedName());
    SetField(pSite->szAddress, GetSelectedAddress());
    SetField(pSite->szSiteCode, GetSelectedCode());
    pSite->wPassword = Current()->site.wPassword;
    pSite->wControlPort = GetSelectedControlPort();
}
