// The site tree, site edit, group and ports dialogs driven headless: the modal hook plays the
// operator, message boxes are answered and recorded, screenshots go to screenshots/.
#include "FakeMonitor.h"
#include "TempHome.h"
#include "TestFiles.h"

#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "lang/LangManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "sites/AutoLoginFile.h"
#include "sites/ConInfo.h"
#include "sites/ConnectionPortsDlg.h"
#include "sites/HostResolver.h"
#include "sites/MonitorNotify.h"
#include "sites/NewGroupDlg.h"
#include "sites/SiteEditDlg.h"
#include "sites/SiteFiles.h"
#include "sites/SiteTreeDlg.h"
#include "sites/StationSettings.h"
#include "win/Path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace
{
// Runs the site tree, site edit, new group and ports dialogs on a throw-away station and checks
// the files and message boxes they leave. A test writes a directory, sets the callbacks of the
// dialogs it expects and runs the tree; the modal hook hands each dialog to its callback. A
// callback may open the next dialog, so they nest: the tree's callback calls OnAdd, and the edit
// callback runs inside that call. A directory is a flat list in which a site belongs to the
// nearest group before it, which is why many checks compare the order of names.
tagSITECINFO Group(const char* name)
{
    tagSITECINFO entry{};
    entry.nKind = tagSITECINFO::KIND_GROUP;
    SetField(entry.site.szName, name);
    return entry;
}

// Pass port 0 for a site whose ports are still to be filled in with the defaults. The host gets
// the same text as the address; the two differ for a site entered by host name.
tagSITECINFO Site(const char* name, const char* code, const char* address, WORD port = 8080)
{
    tagSITECINFO entry{};
    entry.nKind = tagSITECINFO::KIND_SITE;
    SetField(entry.site.szName, name);
    SetField(entry.site.szSiteCode, code);
    SetField(entry.site.szAddress, address);
    SetField(entry.szHost, address);
    entry.site.wControlPort = port;
    entry.site.wPassword = 8067;
    return entry;
}

// The directory file is the records back to back with no header, so the memory layout of
// tagSITECINFO is the file format.
std::string Bytes(const std::vector<tagSITECINFO>& entries)
{
    return std::string(reinterpret_cast<const char*>(entries.data()),
                       entries.size() * sizeof(tagSITECINFO));
}

std::vector<std::string> Names(const std::vector<tagSITECINFO>& entries)
{
    std::vector<std::string> names;
    for (const tagSITECINFO& entry : entries)
        names.push_back(FieldText(entry.site.szName));
    return names;
}

std::string Text(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return std::string(text);
}

class SiteDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Screenshots stay beside the test program, outside the throw-away station.
        m_shots = fs::current_path() / "screenshots";
        fs::create_directories(m_shots);
        ASSERT_TRUE(win::EnterStationRoot());
        fs::create_directories(m_home.root + "/data");
        // The dialogs and the checks take their texts from the same language file, so a check
        // compares with LoadString and not with a wording of its own.
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        SetHostResolver(
            [](const std::string& host, std::string& dotted)
            {
                // rfind from position 0 can match only at the start, so this is a test for the
                // prefix.
                if (host.rfind("127.", 0) == 0)
                    dotted = host;
                else if (host == "gate.local")
                    dotted = "127.0.0.9";
                else
                    return false;
                return true;
            });
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                m_boxes.push_back(info.text);
                // A box that asks no yes/no question gets OK and uses up no answer, so m_answers
                // lists the questions alone. Once it is empty, questions are answered Yes.
                if (!(info.type & MB_YESNO))
                    return IDOK;
                const int answer = m_answers.empty() ? IDYES : m_answers.front();
                if (!m_answers.empty())
                    m_answers.pop_front();
                return answer;
            });
        // The callbacks are looked up when a dialog opens, so a test can replace them between
        // runs, or even while the tree is open, without setting the hook again. A dialog whose
        // callback is empty is cancelled.
        AfxSetModalHook(
            [this](CWnd& window) -> INT_PTR
            {
                if (auto* tree = dynamic_cast<CSiteTreeDlg*>(&window))
                    return onTree ? onTree(*tree) : IDCANCEL;
                if (auto* edit = dynamic_cast<CSiteEditDlg*>(&window))
                    return onEdit ? onEdit(*edit) : IDCANCEL;
                if (auto* group = dynamic_cast<CNewGroupDlg*>(&window))
                    return onGroup ? onGroup(*group) : IDCANCEL;
                if (auto* ports = dynamic_cast<CConnectionPortsDlg*>(&window))
                    return onPorts ? onPorts(*ports) : IDCANCEL;
                return IDCANCEL;
            });
    }
    void TearDown() override
    {
        // The hooks are global and two of them hold `this`, so they must be gone before the
        // fixture is.
        AfxSetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
        SetHostResolver(nullptr);
    }

    void WriteDirectory(const std::vector<tagSITECINFO>& entries)
    {
        WriteStationFile(sitefiles::LAN_DIRECTORY, Bytes(entries));
    }
    std::vector<tagSITECINFO> ReadDirectory()
    {
        std::vector<tagSITECINFO> entries;
        ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries);
        return entries;
    }
    void Shot(CWnd& window, const char* name)
    {
        EXPECT_TRUE(AfxSaveWindowPng(window.m_hWnd, (m_shots / name).c_str()));
    }
    // Selects the tree item whose entry has this name (searching groups and their sites).
    static bool Select(CSiteTreeDlg& tree, const char* name)
    {
        CTreeCtrl& ctrl = *tree.GetTree();
        for (HTREEITEM group = ctrl.GetRootItem(); group; group = ctrl.GetNextSiblingItem(group))
        {
            // The group stands before its sites, so it is found first if one of them has the same
            // name.
            std::vector<HTREEITEM> items{group};
            for (HTREEITEM site = ctrl.GetChildItem(group); site;
                 site = ctrl.GetNextSiblingItem(site))
                items.push_back(site);
            // The data of a tree item is its index in GetEntries(); that is the way from an item
            // to its record.
            for (HTREEITEM item : items)
                if (FieldText(tree.GetEntries()[ctrl.GetItemData(item)].site.szName) == name)
                {
                    ctrl.SelectItem(item);
                    // The dialog is told of the record directly, so the test does not depend on
                    // the control reporting the new selection.
                    tree.SelectRecord(item);
                    return true;
                }
        }
        return false;
    }
    // Reads the texts from the control, in the order shown, and not from the entries behind it.
    static std::vector<std::string> FirstGroupTexts(CSiteTreeDlg& tree)
    {
        CTreeCtrl& ctrl = *tree.GetTree();
        std::vector<std::string> texts;
        for (HTREEITEM item = ctrl.GetChildItem(ctrl.GetRootItem()); item;
             item = ctrl.GetNextSiblingItem(item))
            texts.push_back(std::string(ctrl.GetItemText(item)));
        return texts;
    }
    // groupItem counts groups only: 1 is the second group, however many sites lie between. Code,
    // password and ports stay as the dialog preset them.
    static void Fill(CSiteEditDlg& edit, const char* name, const char* address, int groupItem = 0)
    {
        edit.SetDlgItemText(CSiteEditDlg::IDC_NAME, name);
        edit.SetDlgItemText(CSiteEditDlg::IDC_ADDRESS, address);
        static_cast<CComboBox*>(edit.GetDlgItem(CSiteEditDlg::IDC_GROUP))->SetCurSel(groupItem);
    }
    // A new dialog for each call, so a second run knows only what the first one left on the
    // station. nPhone 0 works on the LAN directory, 1 on the telephone directory.
    INT_PTR RunTree(int nPhone = 0)
    {
        CSiteTreeDlg tree;
        tree.SetPhoneMode(nPhone);
        return tree.DoModal();
    }

    TempHome m_home;
    fs::path m_shots;
    std::vector<std::string> m_boxes;
    std::deque<int> m_answers;
    std::function<INT_PTR(CSiteTreeDlg&)> onTree;
    std::function<INT_PTR(CSiteEditDlg&)> onEdit;
    std::function<INT_PTR(CNewGroupDlg&)> onGroup;
    std::function<INT_PTR(CConnectionPortsDlg&)> onPorts;
};

TEST_F(SiteDialogsTest, AddingToTheSecondGroupPutsTheSiteFirstInItAndTellsTheMonitor)
{
    WriteDirectory({Group("North"), Site("Gate", "100-001", "127.0.0.1"), Group("South"),
                    Site("Depot", "100-002", "127.0.0.2")});
    CFakeMonitor monitor;
    ASSERT_TRUE(monitor.Create(CFakeMonitor::IDD));
    // Has to be in place before the tree runs, so that the notice counted at the end has a monitor
    // to go to.
    WriteAll(m_home.root + "/health.pid", std::string(CFakeMonitor::TITLE));
    onEdit = [&](CSiteEditDlg& edit)
    {
        EXPECT_EQ(Text(edit, CSiteEditDlg::IDC_CODE), "100-000");
        Fill(edit, "Yard", "gate.local", 1);
        Shot(edit, "site-edit-add.png");
        edit.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    onTree = [&](CSiteTreeDlg& tree)
    {
        tree.OnAdd();
        Select(tree, "Yard");
        Shot(tree, "site-tree.png");
        // Groups show a folder (open while selected), sites a recorder (lit while selected).
        EXPECT_EQ(tree.GetImageList().GetImageCount(), 4);
        CTreeCtrl& items = *tree.GetTree();
        // TVM_GETITEM fills in only what the mask asks for, so both flags are needed. The pair is
        // the normal image, then the selected one.
        const auto images = [&](HTREEITEM item)
        {
            TVITEM get{};
            get.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            get.hItem = item;
            items.GetItem(&get);
            return std::pair(get.iImage, get.iSelectedImage);
        };
        const HTREEITEM north = items.GetRootItem();
        EXPECT_EQ(images(north), std::pair(1, 0));
        EXPECT_EQ(images(items.GetChildItem(north)), std::pair(3, 2));
        return IDCANCEL;
    };
    EXPECT_EQ(RunTree(), IDCANCEL);
    const auto entries = ReadDirectory();
    // "South" is entry 2, so the new site goes in at 3 and moves "Depot" to 4.
    EXPECT_EQ(Names(entries),
              (std::vector<std::string>{"North", "Gate", "South", "Yard", "Depot"}));
    // The name typed is kept as the host, and what the resolver made of it becomes the address.
    EXPECT_STREQ(entries[3].site.szAddress, "127.0.0.9");
    EXPECT_STREQ(entries[3].szHost, "gate.local");
    EXPECT_STREQ(entries[3].site.szSiteCode, "100-000");
    EXPECT_EQ(entries[3].site.wPassword, 8067);
    // No ports were typed, so the default is stored.
    EXPECT_EQ(entries[3].wVideoPort, 8081);
    // This list holds sites without the groups: Gate, Yard and Depot make three records.
    EXPECT_EQ(ReadStationFile(sitefiles::LAN_SITE_LIST).size(), 3 * sizeof(tagSITEINFO));
    EXPECT_EQ(monitor.Received(WM_MONITOR_SITES_CHANGED), 1);
    monitor.DestroyWindow();
}

TEST_F(SiteDialogsTest, EditKeepsThePlaceOrMovesToTheChosenGroup)
{
    WriteDirectory({Group("North"), Site("Gate", "100-001", "127.0.0.1"), Group("South"),
                    Site("Depot", "100-002", "127.0.0.2"), Group("West")});
    // onEdit reads this when the dialog opens, so one callback serves both runs with another
    // target group.
    int nextGroup = 1;
    onEdit = [&](CSiteEditDlg& edit)
    {
        EXPECT_EQ(Text(edit, CSiteEditDlg::IDC_ADDRESS), "127.0.0.2");
        auto* groups = static_cast<CComboBox*>(edit.GetDlgItem(CSiteEditDlg::IDC_GROUP));
        // Holds in both runs: the first one saves the site into "South" again, so the second
        // starts from there too.
        EXPECT_EQ(groups->GetCurSel(), 1);
        groups->SetCurSel(nextGroup);
        edit.SetDlgItemText(CSiteEditDlg::IDC_NAME, "Depot 2");
        edit.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    onTree = [&](CSiteTreeDlg& tree)
    {
        EXPECT_TRUE(Select(tree, "Depot"));
        tree.OnEdit();
        // An edit clears the selection, so whoever edits again must select first.
        EXPECT_EQ(tree.GetSelectedIndex(), -1);
        return IDCANCEL;
    };
    RunTree();
    EXPECT_EQ(Names(ReadDirectory()),
              (std::vector<std::string>{"North", "Gate", "South", "Depot 2", "West"}));

    // Into the empty group that another group follows.
    nextGroup = 2;
    onTree = [&](CSiteTreeDlg& tree)
    {
        EXPECT_TRUE(Select(tree, "Depot 2"));
        tree.OnEdit();
        return IDCANCEL;
    };
    RunTree();
    // The record now stands right behind "West", and "South" stays as a group without sites.
    EXPECT_EQ(Names(ReadDirectory()),
              (std::vector<std::string>{"North", "Gate", "South", "West", "Depot 2"}));
}

TEST_F(SiteDialogsTest, DeletingSitesAndGroups)
{
    // Three sites in the middle group: deleting it must take four entries in one go and stop at
    // "West", whose site D stays.
    const std::vector<tagSITECINFO> start = {Group("North"),
                                             Site("Gate", "1", "127.0.0.1"),
                                             Group("South"),
                                             Site("A", "2", "127.0.0.2"),
                                             Site("B", "3", "127.0.0.3"),
                                             Site("C", "4", "127.0.0.4"),
                                             Group("West"),
                                             Site("D", "5", "127.0.0.5")};
    WriteDirectory(start);
    onTree = [&](CSiteTreeDlg& tree)
    {
        Select(tree, "North");
        tree.OnDelete(); // the default group stays
        Select(tree, "South");
        tree.OnDelete(); // the group and its three sites
        Select(tree, "Gate");
        tree.OnDelete();
        return IDCANCEL;
    };
    RunTree();
    EXPECT_EQ(Names(ReadDirectory()), (std::vector<std::string>{"North", "West", "D"}));
    // The refusal for "North" comes first, then the question for "South", which the empty
    // m_answers answers with Yes. Further boxes are allowed, so the third delete may ask as well.
    ASSERT_GE(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_MSG_DEL_DEFAULT_GROUP")));
    EXPECT_EQ(m_boxes[1], std::string(CLangManager::LoadString("_IDS_STR_DELETE_SUB_ALL")));
}

TEST_F(SiteDialogsTest, SortTurnsTheFirstGroupAroundAndLeavesTheFile)
{
    // Stored as 2, 1, 3, so neither the rising nor the falling order can be the one in the file.
    WriteDirectory({Group("North"), Site("Beta", "2", "127.0.0.2"), Site("Alpha", "1", "127.0.0.1"),
                    Site("Gamma", "3", "127.0.0.3")});
    const std::string before = ReadStationFile(sitefiles::LAN_DIRECTORY);
    onTree = [&](CSiteTreeDlg& tree)
    {
        tree.OnSort();
        EXPECT_EQ(FirstGroupTexts(tree),
                  (std::vector<std::string>{"1 (Alpha)", "2 (Beta)", "3 (Gamma)"}));
        tree.OnSort();
        EXPECT_EQ(FirstGroupTexts(tree),
                  (std::vector<std::string>{"3 (Gamma)", "2 (Beta)", "1 (Alpha)"}));
        return IDCANCEL;
    };
    RunTree();
    // The hook's result ended the dialog here. A Cancel command would write the directory, so it
    // must not be used in this test.
    EXPECT_EQ(ReadStationFile(sitefiles::LAN_DIRECTORY), before);
}

TEST_F(SiteDialogsTest, ConnectPicksASiteWithItsDefaultPortsAndIgnoresGroups)
{
    WriteDirectory({Group("North"), Site("Gate", "100-001", "127.0.0.1", 0)});
    // Not through RunTree(): the choice is read from the dialog after it has ended, so the dialog
    // has to outlive DoModal.
    CSiteTreeDlg tree;
    onTree = [&](CSiteTreeDlg& dlg)
    {
        Select(dlg, "North");
        dlg.SendMessage(WM_COMMAND, IDOK); // a group: nothing happens
        EXPECT_TRUE(dlg.IsWindowVisible());
        Select(dlg, "Gate");
        dlg.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    ASSERT_EQ(tree.DoModal(), IDOK);
    EXPECT_EQ(std::string(tree.GetSelectedCode()), "100-001");
    EXPECT_EQ(std::string(tree.GetSelectedName()), "Gate");
    EXPECT_EQ(std::string(tree.GetSelectedAddress()), "127.0.0.1");
    EXPECT_EQ(std::string(tree.GetSelectedPassword()), "8067");
    // The record was written with control port 0 and no other ports; the defaults appear with the
    // choice.
    EXPECT_EQ(tree.GetSelectedControlPort(), 8080);
    EXPECT_EQ(tree.GetSelectedVideoPort(), 8081);
    EXPECT_EQ(tree.GetSelectedUserPort(), 8082);
    tagSITEINFO info{};
    tree.GetSelectedSiteInfo(&info);
    // The copied record carries the default as well, not the 0 that the directory holds.
    EXPECT_EQ(info.wControlPort, 8080);
    EXPECT_STREQ(info.szSiteCode, "100-001");
}

TEST_F(SiteDialogsTest, SiteEditRefusesWhatItCannotStore)
{
    WriteDirectory({Group("North")});
    // Each case has one thing wrong and the rest acceptable, so the box can be put down to that
    // field. An address that cannot be resolved gets the same text as a blank one.
    struct Case
    {
        const char* code;
        const char* address;
        const char* password;
        const char* confirm;
        const char* controlPort;
        const char* refusal;
    } cases[] = {
        {"  ", "127.0.0.1", "1", "1", "8080", "_IDS_STR_ENTER_SITE_CODE"},
        {"1", " ", "1", "1", "8080", "_IDS_STR_ENTER_IP"},
        {"1", "127.0.0.1", "1", "2", "8080", "_IDS_STR_ENTER_PASSWD"},
        {"1", "127.0.0.1", "70000", "70000", "8080", "_IDS_STR_PASSWD_RANGE"},
        {"1", "127.0.0.1", "12a", "12a", "8080", "_IDS_STR_PASSWD_RANGE"},
        {"1", "127.0.0.1", "1", "1", "70000", "_IDS_MSG_INPUT_FAIL_PORT"},
        {"1", "no.such.host", "1", "1", "8080", "_IDS_STR_ENTER_IP"},
    };
    for (const Case& c : cases)
    {
        m_boxes.clear();
        // Runs inside OnEditPorts below, so the port is typed before OK is pressed on the site.
        onPorts = [&](CConnectionPortsDlg& ports)
        {
            ports.SetDlgItemText(1243, c.controlPort);
            ports.SendMessage(WM_COMMAND, 3245);
            return IDCANCEL;
        };
        onEdit = [&](CSiteEditDlg& edit)
        {
            Fill(edit, "Gate", c.address);
            edit.SetDlgItemText(CSiteEditDlg::IDC_CODE, c.code);
            edit.SetDlgItemText(CSiteEditDlg::IDC_PASSWORD, c.password);
            edit.SetDlgItemText(CSiteEditDlg::IDC_CONFIRM, c.confirm);
            edit.OnEditPorts();
            edit.SendMessage(WM_COMMAND, IDOK);
            // Still visible after OK means refused; the result returned next is what closes the
            // dialog.
            EXPECT_TRUE(edit.IsWindowVisible()) << c.refusal;
            return IDCANCEL;
        };
        // A directory without sites opens the site edit dialog by itself.
        onTree = [&](CSiteTreeDlg&) { return IDCANCEL; };
        RunTree();
        // One box for the whole round: the first refusal ends the checking, and the ports dialog
        // adds none of its own.
        ASSERT_EQ(m_boxes.size(), 1u) << c.refusal;
        EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString(c.refusal)));
        // Only the group is left, so nothing of the refused site was written.
        EXPECT_EQ(ReadDirectory().size(), 1u);
    }
}

TEST_F(SiteDialogsTest, TelephoneNumberIsStoredAsTypedNotLookedUp)
{
    WriteStationFile(sitefiles::PHONE_DIRECTORY, Bytes({Group("Dial-up")}));
    onEdit = [&](CSiteEditDlg& edit)
    {
        // The resolver set up by the fixture fails for this number, so a lookup would have had the
        // site refused.
        Fill(edit, "Farm", "0123456789");
        edit.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    onTree = [&](CSiteTreeDlg&) { return IDCANCEL; };
    RunTree(1);
    std::vector<tagSITECINFO> entries;
    ReadSiteDirectory(sitefiles::PHONE_DIRECTORY, entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[1].site.szAddress, "0123456789");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(SiteDialogsTest, LegacySettingsOpenFoldedWithTheirDefaultsAndUnfoldToBeTyped)
{
    WriteDirectory({Group("North")});
    const auto height = [](CWnd& window)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect.Height();
    };
    // Counts the edit dialogs: the first opens by itself because the directory has no sites, the
    // second comes from OnAdd.
    int round = 0;
    onEdit = [&](CSiteEditDlg& edit)
    {
        CWnd& code = *edit.GetDlgItem(CSiteEditDlg::IDC_CODE);
        EXPECT_FALSE(edit.IsExpanded());
        EXPECT_FALSE(code.IsWindowEnabled());
        EXPECT_EQ(Text(edit, CSiteEditDlg::IDC_CODE), "100-000");
        Fill(edit, round == 0 ? "Gate" : "Yard", "127.0.0.1");
        // The old value is compared and the counter moves on, so only the first dialog takes this
        // branch.
        if (round++ == 0)
        {
            // Folded: the defaults go with the site.
            edit.SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        }
        // Measured before the toggle, as the height to compare with.
        const int folded = height(edit);
        edit.SendMessage(WM_COMMAND, CSiteEditDlg::IDC_LEGACY_TOGGLE);
        EXPECT_TRUE(edit.IsExpanded());
        EXPECT_TRUE(code.IsWindowEnabled());
        EXPECT_GT(height(edit), folded);
        EXPECT_EQ(Text(edit, CSiteEditDlg::IDC_LEGACY_TOGGLE), "Legacy Settings <<");
        edit.SetDlgItemText(CSiteEditDlg::IDC_CODE, "200-001");
        edit.SetDlgItemText(CSiteEditDlg::IDC_PASSWORD, "4321");
        edit.SetDlgItemText(CSiteEditDlg::IDC_CONFIRM, "4321");
        Shot(edit, "site-edit-legacy.png");
        edit.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    onTree = [&](CSiteTreeDlg& tree)
    {
        tree.OnAdd(); // the second site, unfolded
        return IDCANCEL;
    };
    RunTree();
    const auto entries = ReadDirectory();
    ASSERT_EQ(entries.size(), 3u);
    // A new site goes in at the head of its group, so the one added last is entry 1 and the
    // earlier one entry 2.
    const tagSITECINFO& yard = entries[1];
    const tagSITECINFO& gate = entries[2];
    EXPECT_STREQ(gate.site.szSiteCode, "100-000");
    // No password was typed in the folded dialog, so this is the default it stored.
    EXPECT_EQ(gate.site.wPassword, GetDefaultSitePassword());
    EXPECT_STREQ(yard.site.szSiteCode, "200-001");
    EXPECT_EQ(yard.site.wPassword, 4321);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(SiteDialogsTest, TelephoneSitesKeepTheModemSiteTableInStep)
{
    // The table as a listing reads it: code, number and name without their blanks, password.
    const auto table = []
    {
        std::vector<std::string> rows;
        // The table is opened and closed on each call, so every check reads what is stored at that
        // moment and holds nothing open while the dialog writes.
        ConInfoInit();
        ConInfoOpen();
        for (int r = ConInfoGoTop(); r == CONINFO_SUCCESS; r = ConInfoSkipNext())
        {
            char code[CONINFO_CODE_BUFFER], phone[CONINFO_PHONE_BUFFER], name[CONINFO_NAME_BUFFER];
            int password = 0;
            ConInfoReadRecord(code, phone, name, &password);
            // The fields come padded with blanks. If a field is all blanks, find_last_not_of gives
            // npos, npos + 1 is 0, and the erase empties the string.
            const auto trim = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
            rows.push_back(trim(code) + "|" + trim(phone) + "|" + trim(name) + "|" +
                           std::to_string(password));
        }
        ConInfoClose();
        return rows;
    };
    WriteStationFile(sitefiles::PHONE_DIRECTORY,
                     Bytes({Group("Dial-up"), Site("Farm", "200-001", "0123456789"), Group("Far"),
                            Site("Hut", "300-001", "555"), Site("Barn", "300-002", "556")}));
    // Writing the directory file does not fill the table, so the same three sites are entered by
    // hand. Passwords 1 and 2 differ from the 8067 in the directory, which shows whether a row was
    // left alone or written anew.
    ConInfoAppend("200-001", "0123456789", "Farm", 8067);
    ConInfoAppend("300-001", "555", "Hut", 1);
    ConInfoAppend("300-002", "556", "Barn", 2);
    // Read by onEdit through a reference; changing it gives the next dialog another name.
    const char* name = "Mill";
    onEdit = [&](CSiteEditDlg& edit)
    {
        Fill(edit, name, "0700123456");
        // The code can be typed only while the legacy part is unfolded. The command is a toggle,
        // so sending it to an open one would fold it again.
        if (!edit.IsExpanded())
            edit.SendMessage(WM_COMMAND, CSiteEditDlg::IDC_LEGACY_TOGGLE);
        edit.SetDlgItemText(CSiteEditDlg::IDC_CODE, "100-009");
        edit.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    onTree = [&](CSiteTreeDlg& tree)
    {
        tree.OnAdd();
        // The new row is listed first although it was added last: the rows come in the order of
        // their codes.
        EXPECT_EQ(table(), (std::vector<std::string>{"100-009|0700123456|Mill|8067",
                                                     "200-001|0123456789|Farm|8067",
                                                     "300-001|555|Hut|1", "300-002|556|Barn|2"}));
        name = "Mill 2";
        EXPECT_TRUE(Select(tree, "Farm"));
        tree.OnEdit(); // the code changes from 200-001 to 100-009 as well
        // "Farm" takes a code that "Mill" already has. The row of 200-001 goes and the row of
        // 100-009 is overwritten, so four rows become three.
        EXPECT_EQ(table(), (std::vector<std::string>{"100-009|0700123456|Mill 2|8067",
                                                     "300-001|555|Hut|1", "300-002|556|Barn|2"}));
        EXPECT_TRUE(Select(tree, "Far"));
        m_answers.push_back(IDYES);
        tree.OnDelete();
        // Deleting the group also takes the rows of both its sites.
        EXPECT_EQ(table(), (std::vector<std::string>{"100-009|0700123456|Mill 2|8067"}));
        return IDCANCEL;
    };
    RunTree(1);
    // The LAN directory leaves the table alone.
    onTree = [&](CSiteTreeDlg& tree)
    {
        tree.OnAdd();
        return IDCANCEL;
    };
    name = "Office";
    RunTree(0);
    // The row of "Mill 2" is still the only one.
    EXPECT_EQ(table().size(), 1u);
}

TEST_F(SiteDialogsTest, GroupsAddedAreSavedEvenWhenTheSiteIsCancelled)
{
    WriteDirectory({Group("North"), Site("Gate", "1", "127.0.0.1")});
    // The first name exists already; the second differs only in case, and names are compared with
    // case.
    std::deque<const char*> names = {"North", "north"};
    onGroup = [&](CNewGroupDlg& group)
    {
        group.SetDlgItemText(1011, names.front());
        names.pop_front();
        group.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    onEdit = [&](CSiteEditDlg& edit)
    {
        edit.OnAddGroup(); // "North" again: refused
        edit.OnAddGroup(); // "north": another group
        // The edit dialog ends without OK, so no site is added, yet the group must be in the file.
        return IDCANCEL;
    };
    onTree = [&](CSiteTreeDlg& tree)
    {
        tree.OnAdd();
        return IDCANCEL;
    };
    RunTree();
    EXPECT_EQ(Names(ReadDirectory()), (std::vector<std::string>{"North", "Gate", "north"}));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_STR_SAME_GRP_NAME")));
}

TEST_F(SiteDialogsTest, AutoConnectWithAutoLoginAndItsRemoval)
{
    WriteDirectory({Group("North")});
    onEdit = [&](CSiteEditDlg& edit)
    {
        Fill(edit, "Gate", "127.0.0.1");
        edit.CheckDlgButton(CSiteEditDlg::IDC_AUTO_CONNECT, BST_CHECKED);
        edit.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    onTree = [&](CSiteTreeDlg& tree)
    {
        CTreeCtrl& ctrl = *tree.GetTree();
        // The asterisk marks the auto-connect site.
        EXPECT_EQ(std::string(ctrl.GetItemText(ctrl.GetChildItem(ctrl.GetRootItem()))),
                  "*100-000 (Gate)");
        return IDCANCEL;
    };
    // A directory without sites opens the site edit dialog by itself.
    CSiteTreeDlg first;
    // The login that would be asked of the operator is answered here, which is why this run builds
    // its own dialog and does not use RunTree().
    first.SetLoginQuestion(
        [](std::string& user, std::string& password)
        {
            user = "admin";
            password = "5?8/"; // the first character scrambles into a NUL
            return true;
        });
    first.DoModal();
    tagSITECINFO autoConnect{};
    ASSERT_TRUE(LoadAutoConnectSite(&autoConnect, TRUE));
    EXPECT_STREQ(autoConnect.site.szName, "Gate");
    std::string user, password;
    ASSERT_TRUE(ReadAutoLoginFile(sitefiles::AUTO_LOGIN, user, password));
    EXPECT_EQ(user, "admin");
    // The password must come back whole: a reader that took the scrambled text as a C string would
    // stop at its first character.
    EXPECT_EQ(password, "5?8/");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(win::NativePath(sitefiles::AUTO_LOGIN).c_str(), &st), 0);
    // The mask drops the file type and leaves the permissions: the owner may read and write,
    // nobody else anything.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Clearing the box on the auto-connect site removes both files.
    onEdit = [&](CSiteEditDlg& edit)
    {
        // The box opens checked because "Gate" is the stored auto-connect site.
        EXPECT_EQ(edit.IsDlgButtonChecked(CSiteEditDlg::IDC_AUTO_CONNECT), UINT(BST_CHECKED));
        edit.CheckDlgButton(CSiteEditDlg::IDC_AUTO_CONNECT, BST_UNCHECKED);
        edit.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    onTree = [&](CSiteTreeDlg& tree)
    {
        Select(tree, "Gate");
        tree.OnEdit();
        return IDCANCEL;
    };
    RunTree();
    EXPECT_FALSE(LoadAutoConnectSite(&autoConnect, TRUE));
    EXPECT_FALSE(fs::exists(win::NativePath(sitefiles::AUTO_LOGIN)));
}

TEST_F(SiteDialogsTest, ConnectEmptiesTheCurrentSlotBeforeLookingForTheSiteInOthers)
{
    WriteDirectory({Group("North"), Site("Gate", "100-001", "127.0.0.1"),
                    Site("Yard", "100-002", "127.0.0.2")});
    // Slot 0 is open on Gate; slot 1, current and without a session, still names Yard; slot 2
    // is the last.
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(AllocateSiteSession(nullptr), 0);
    // The slots are filled in directly, with no connection behind them: the codes in the site
    // records are what this test is about.
    SelectSiteSession(1);
    *g_apSiteContext[0]->m_pSiteInfo = Site("Gate", "100-001", "127.0.0.1").site;
    *g_apSiteContext[1]->m_pSiteInfo = Site("Yard", "100-002", "127.0.0.2").site;
    // Picks a site in a new tree and returns the result. `name` is captured by reference, which
    // holds because the tree runs and ends inside this call.
    const auto choose = [&](const char* name)
    {
        onTree = [&](CSiteTreeDlg& dlg)
        {
            Select(dlg, name);
            dlg.SendMessage(WM_COMMAND, IDOK);
            // A refused OK leaves the dialog open, and it is then left by its own Cancel.
            if (dlg.IsWindowVisible())
                dlg.SendMessage(WM_COMMAND, IDCANCEL);
            return IDCANCEL;
        };
        return RunTree();
    };
    // The site the current slot named before is chosen again for it.
    EXPECT_EQ(choose("Yard"), IDOK);
    // If the search came before the emptying, slot 1 would still name 100-002 and the site would
    // be refused as open.
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_STREQ(g_pSiteContext->m_pSiteInfo->szSiteCode, "100-002");
    // A site open in another slot is refused; the current slot is left empty.
    EXPECT_EQ(choose("Gate"), IDCANCEL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_MSG_C_SYS_SITE_USE_IP")));
    // The price of that order: the slot was emptied before "Gate" was found in slot 0, and the
    // refusal does not bring "Yard" back.
    EXPECT_STREQ(g_pSiteContext->m_pSiteInfo->szSiteCode, "");
    EXPECT_STREQ(g_apSiteContext[0]->m_pSiteInfo->szSiteCode, "100-001");
    // The sessions are global and would reach into the next test. Each call releases one, until
    // the current site is -1; the shared data goes last.
    while (g_nCurrentSite != -1)
        ReleaseSiteSession();
    FreeSessionGlobals();
}

TEST_F(SiteDialogsTest, CancelRewritesTheDirectoryAndADamagedListIsKept)
{
    // Cancel writes the list as the tree holds it, even unchanged: a missing file becomes an
    // empty list, a list that was read is written again.
    onTree = [&](CSiteTreeDlg& dlg)
    {
        // The command and not just the returned result: only the command runs the dialog's own
        // Cancel, which writes the list.
        dlg.SendMessage(WM_COMMAND, IDCANCEL);
        return IDCANCEL;
    };
    EXPECT_EQ(RunTree(), IDCANCEL);
    EXPECT_TRUE(fs::exists(win::NativePath(sitefiles::LAN_DIRECTORY)));
    const std::vector<tagSITECINFO> entries = {Group("North"),
                                               Site("Gate", "100-001", "127.0.0.1")};
    WriteDirectory(entries);
    // Set back an hour, so that a rewrite shows as a newer time without waiting, even if the file
    // system keeps coarse times.
    fs::last_write_time(win::NativePath(sitefiles::LAN_DIRECTORY),
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Read back from the file, as the file system may have rounded the time that was set.
    const auto before = fs::last_write_time(win::NativePath(sitefiles::LAN_DIRECTORY));
    EXPECT_EQ(RunTree(), IDCANCEL);
    EXPECT_GT(fs::last_write_time(win::NativePath(sitefiles::LAN_DIRECTORY)), before);
    EXPECT_EQ(Names(ReadDirectory()), (std::vector<std::string>{"North", "Gate"}));
    fs::remove(win::NativePath(sitefiles::LAN_DIRECTORY));
    // Without a callback the hook ends the tree by its result, so no Cancel command writes over
    // the damaged file below.
    onTree = nullptr;

    const std::string damaged(205, 'd');
    WriteStationFile(sitefiles::LAN_DIRECTORY, damaged);
    // Set before the first run on purpose: it would save a site, so the untouched file also shows
    // that no edit dialog opens by itself over a damaged list.
    onEdit = [&](CSiteEditDlg& edit)
    {
        Fill(edit, "Gate", "127.0.0.1");
        edit.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    RunTree();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_MSG_SITE_FILE_DAMAGED")));
    EXPECT_EQ(ReadStationFile(sitefiles::LAN_DIRECTORY), damaged); // cancelled: untouched
    onTree = [&](CSiteTreeDlg& tree)
    {
        tree.OnAdd();
        return IDCANCEL;
    };
    RunTree();
    // The first real change writes a new directory; the damaged bytes are kept beside it under
    // this name.
    EXPECT_EQ(ReadAll(win::NativePath(sitefiles::LAN_DIRECTORY) + ".damaged"), damaged);
    // Nothing was taken over from the damaged list, so the site stands alone, without a group.
    EXPECT_EQ(Names(ReadDirectory()), (std::vector<std::string>{"Gate"}));
}
} // namespace
