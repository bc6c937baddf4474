// The E-map setup driven headless: settings added, renamed and deleted under the name rules,
// images chosen and refused, a screen's E-map copied through the Copy menu, objects of a site
// connected to the simulator placed, moved, re-iconed and deleted, OK saving and Cancel
// reloading from disk; screenshots of the dialog.
#include "ConnectedConsole.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "RunEventsUntil.h"
#include "SiteTexts.h"

#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "devicesetup/SetupSkinCells.h"
#include "emap/EMapConfigManager.h"
#include "emap/EMapFiles.h"
#include "image/DibEx.h"
#include "lang/LangManager.h"
#include "live/EMapViewWnd.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "shell/EMapObjectImageCollection.h"
#include "shell/EMapSetupDlg.h"
#include "shell/StringInputDlg.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Reads from the language file that EMapSetupDriver loads, so call it only once a driver exists.
// The tests name an expected message by its key and do not repeat its wording.
std::string Lang(const char* key)
{
    return CLangManager::LoadString(key).GetString();
}

// Answers everything the E-map setup opens: the dialog itself (the test's operator), the name
// question, message boxes, file dialogs and popup menus; records what they showed.
class EMapSetupDriver
{
public:
    // The four hooks are set through free functions and capture this object, so they must not
    // outlive it, and a second driver would take them over from the first.
    EMapSetupDriver()
    {
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        fs::create_directories(NORVALE_SCREENSHOT_DIR);
        AfxSetModalHook(
            [this](CWnd& window) -> INT_PTR
            {
                // The hook's return value becomes the result of DoModal. With no op set, the
                // dialog ends as cancelled.
                if (auto* dlg = dynamic_cast<CEMapSetupDlg*>(&window))
                    return op ? op(*dlg) : IDCANCEL;
                if (auto* ask = dynamic_cast<CStringInputDlg*>(&window))
                {
                    CString caption;
                    ask->GetWindowText(caption);
                    askCaptions.push_back(caption.GetString());
                    // An empty queue and a queued nullopt both cancel the question. The nullopt is
                    // taken off the queue so that the next question gets the next answer.
                    if (names.empty() || !names.front())
                    {
                        if (!names.empty())
                            names.pop_front();
                        return IDCANCEL;
                    }
                    ask->SetDlgItemText(CStringInputDlg::IDC_TEXT, names.front()->c_str());
                    names.pop_front();
                    // The dialog has to handle OK itself, because that is where it takes over the
                    // text. Returning IDOK alone would end DoModal without running its handler.
                    ask->SendMessage(WM_COMMAND, IDOK);
                    return IDOK;
                }
                return IDCANCEL;
            });
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                boxes.push_back(info.text);
                // The type mask strips the icon and default-button bits, so a yes/no question is
                // recognised whatever icon it carries. Other kinds of box are answered with OK.
                return (info.type & MB_TYPEMASK) == MB_YESNO ? yesNo : IDOK;
            });
        AfxSetFileDialogHook(
            [this](const AfxFileDialogInfo& info, std::string& path)
            {
                fileAsks.push_back(info);
                path = filePath;
                return path.empty() ? IDCANCEL : IDOK;
            });
        AfxSetPopupMenuHook(
            [this](HMENU menu, POINT) -> UINT
            {
                std::vector<std::string> items;
                for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
                {
                    // Reads the entries by position, because an entry that opens a submenu has no
                    // useful command id. Only the top level is recorded: the Copy menu gives its
                    // four divisions and not the screens below them.
                    char text[128] = {};
                    ::GetMenuStringA(menu, UINT(i), text, int(sizeof text), MF_BYPOSITION);
                    items.push_back(text);
                }
                menus.push_back(items);
                // Returning 0 stands for a menu closed without a choice. A queued id is returned
                // without checking that the menu holds it, so a test must queue ids that exist.
                if (menuChoices.empty())
                    return 0;
                const UINT id = menuChoices.front();
                menuChoices.pop_front();
                return id;
            });
    }
    // Sets the hooks to null and does not put earlier ones back. They have to go before the driver
    // does, since they capture it.
    ~EMapSetupDriver()
    {
        AfxSetPopupMenuHook(nullptr);
        AfxSetFileDialogHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
        AfxSetModalHook(nullptr);
    }
    // A copy would leave the hooks pointing at the original, and the destructor of either one
    // would remove them for both.
    EMapSetupDriver(const EMapSetupDriver&) = delete;
    EMapSetupDriver& operator=(const EMapSetupDriver&) = delete;

    // Plays the operator while the dialog is open. It returns INT_PTR, so the ASSERT macros, which
    // return nothing, cannot be used inside it; the tests use EXPECT there and leave with IDCANCEL
    // where going on would use a null pointer.
    std::function<INT_PTR(CEMapSetupDlg&)> op;
    // Answers for the name question, first in first out, one for each question; nullopt cancels.
    std::deque<std::optional<std::string>> names;
    std::vector<std::string> askCaptions;
    // Message box texts in the order they were shown. They are never cleared, so back() is the
    // latest box of the whole test.
    std::vector<std::string> boxes;
    int yesNo = IDYES;
    // Answer for the file dialogs; empty means cancelled. Unlike the names and menu choices it is
    // not used up, so it stays in force until a test changes it.
    std::string filePath;
    std::vector<AfxFileDialogInfo> fileAsks;
    std::deque<UINT> menuChoices;
    std::vector<std::vector<std::string>> menus;
};

// Sends the dialog the notification that a click on the control would cause. The control itself is
// bypassed: its check mark does not change, and a disabled button still gets through. That is why
// the tests check the enabled state separately and can call a command the operator could not
// reach.
void Click(CWnd& dlg, UINT id)
{
    CWnd* item = dlg.GetDlgItem(id);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(item ? item->m_hWnd : nullptr));
}

// LB_SETCURSEL moves the selection without notifying the parent, so LBN_SELCHANGE is sent by hand.
// Without it the dialog would go on editing the setting chosen before.
void ChooseListEntry(CWnd& dlg, int index)
{
    dlg.SendDlgItemMessage(CEMapSetupDlg::IDC_SETTING_LIST, LB_SETCURSEL, WPARAM(index));
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CEMapSetupDlg::IDC_SETTING_LIST, LBN_SELCHANGE),
                    LPARAM(dlg.GetDlgItem(CEMapSetupDlg::IDC_SETTING_LIST)->m_hWnd));
}

std::string ItemText(CWnd& dlg, UINT id)
{
    CString text;
    dlg.GetDlgItemText(id, text);
    return text.GetString();
}

// Returns the texts in list order, so a position in the result is also the index ChooseListEntry
// takes.
std::vector<std::string> ListEntries(CWnd& dlg)
{
    std::vector<std::string> out;
    const int n = int(dlg.SendDlgItemMessage(CEMapSetupDlg::IDC_SETTING_LIST, LB_GETCOUNT));
    auto* list = static_cast<CListBox*>(dlg.GetDlgItem(CEMapSetupDlg::IDC_SETTING_LIST));
    for (int i = 0; i < n; ++i)
    {
        CString text;
        list->GetText(i, text);
        out.push_back(text.GetString());
    }
    return out;
}

// The control must exist; unlike Click, this does not allow for a missing one.
bool Enabled(CWnd& dlg, UINT id)
{
    return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE;
}

void SaveShot(CWnd& dlg, const char* name)
{
    // The condition is true from the start, so this waits for no particular state. It gives
    // pending events their turn before the window is saved as a picture.
    RunEventsUntil([] { return true; });
    EXPECT_TRUE(AfxSaveWindowPng(dlg.m_hWnd, (fs::path(NORVALE_SCREENSHOT_DIR) / name).c_str()));
}

// A real bitmap of a site plan.
void WritePlan(const std::string& path, QColor colour)
{
    // A plan of 640 by 480 in one colour with white vertical lines at x = 0, 80, 160 up to 560. A
    // failed save ends this helper only; the calling test goes on with the failure recorded.
    QImage plan(640, 480, QImage::Format_RGB32);
    plan.fill(colour);
    for (int x = 0; x < 640; x += 80)
        for (int y = 0; y < 480; ++y)
            plan.setPixel(x, y, qRgb(255, 255, 255));
    ASSERT_TRUE(plan.save(QString::fromStdString(path), "BMP"));
}

// The E-map files of the station root: the one manager points at <root>/Data/EMap.
class EMapStation
{
public:
    // Only the Data folder is made here, so in a fresh home the first LoadAll meets no E-map
    // folder. The manager is a singleton shared by all the tests, and loading from the new base
    // replaces what it held before.
    explicit EMapStation(const std::string& root) : base(root + "/Data/EMap")
    {
        fs::create_directories(root + "/Data");
        manager->SetBaseDirectory(base);
        manager->LoadAll();
        skin.ReadDib((std::string(NORVALE_SKIN_DIR) + "/image/QD5Setup.Bmp").c_str());
        // The icon columns are set for the whole CEMapViewWnd class, from the same cell table the
        // setup skin uses, so this must happen before a dialog builds its preview.
        CEMapViewWnd::IconColumn columns[CEMapViewWnd::ICON_KINDS];
        for (int k = 0; k < CEMapViewWnd::ICON_KINDS; ++k)
        {
            const setupcells::Cell& c = setupcells::kEMapIcon[k];
            columns[k] = {c.x, c.y, c.cx, c.cy};
        }
        CEMapViewWnd::SetIconColumns(columns);
    }
    // The manager outlives the station. The current setting is dropped before the settings are
    // cleared, so that it never refers to a setting that is gone.
    ~EMapStation()
    {
        manager->SetCurrentSetting(nullptr);
        manager->Clear();
    }
    bool Has(const std::string& relative) const { return fs::exists(base + "/" + relative); }
    // Parses the file on disk and leaves the manager aside, so a test sees what was really saved
    // and not what is still in memory.
    std::vector<EMapObject> Objects(const std::string& relative) const
    {
        std::vector<EMapObject> objects;
        emapfile::ParseObjects(ReadAll(base + "/" + relative), objects);
        return objects;
    }

    EMapConfigManager* manager = EMapConfigManager::GetInstance();
    const std::string base;
    // The dialogs get a pointer to this picture, so the station must outlive them. The tests keep
    // the dialog as a local variable, which is destroyed before the fixture is.
    CDibEx skin;
};

class EMapSetupDlgTest : public ::testing::Test
{
protected:
    // Makes the temporary home the current directory, so that relative paths in a test end up
    // there.
    void SetUp() override { fs::current_path(m_home.root); }

    // The order of these three members matters. The station needs the root of the home, and on the
    // way out the driver takes its hooks away first, then the station clears the manager, and the
    // home goes last.
    TempHome m_home;
    EMapStation m_station{m_home.root};
    EMapSetupDriver m_driver;
};
} // namespace

TEST_F(EMapSetupDlgTest, SettingsAreAddedRenamedAndDeletedUnderTheNameRules)
{
    m_station.manager->AddSetting("Floor 1");
    m_station.manager->AddSetting("Floor 2");
    // "Floor 1" is made current so that the dialog opens with a setting chosen, and everything is
    // saved so that the disk and the manager agree beforehand.
    m_station.manager->SetCurrentSetting(m_station.manager->GetSetting(0));
    m_station.manager->SaveAll();

    m_driver.op = [&](CEMapSetupDlg& dlg) -> INT_PTR
    {
        EXPECT_EQ(ListEntries(dlg).size(), 2u);
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_SETTING_NAME), "Floor 1");
        EXPECT_EQ(dlg.GetEditedSetting()->GetName(), "Floor 1");
        // Refused names: one an existing name begins with (any case), the empty name while the
        // list is not, and names that would leave the E-map folder or name a device.
        const struct
        {
            const char* name;
            const char* message;
        } refused[] = {{"Floor", "_IDS_EMAP_SETUP_EXISTS"},
                       {"floor", "_IDS_EMAP_SETUP_EXISTS"},
                       {"", "_IDS_EMAP_SETUP_EXISTS"},
                       {"..", "_IDS_EMAP_SETUP_INVALID_NAME"},
                       {"up\\..\\..\\out", "_IDS_EMAP_SETUP_INVALID_NAME"},
                       {"a/b", "_IDS_EMAP_SETUP_INVALID_NAME"},
                       {"C:", "_IDS_EMAP_SETUP_INVALID_NAME"},
                       {"CON", "_IDS_EMAP_SETUP_INVALID_NAME"},
                       {"__Temp__", "_IDS_EMAP_SETUP_INVALID_NAME"}};
        for (const auto& r : refused)
        {
            m_driver.names.push_back(std::string(r.name));
            Click(dlg, CEMapSetupDlg::IDC_ADD_SETTING);
            // The test for an empty list keeps back() from being called when no box came up. In
            // that case the comparison with an empty text fails and names the input.
            EXPECT_EQ(m_driver.boxes.empty() ? "" : m_driver.boxes.back(), Lang(r.message))
                << r.name;
            EXPECT_EQ(ListEntries(dlg).size(), 2u) << r.name;
            EXPECT_EQ(m_station.manager->GetSettingCount(), 2) << r.name;
        }
        EXPECT_EQ(m_driver.askCaptions.back(), Lang("_IDS_EMAP_SETUP_ADD"));

        // An accepted name is listed, chosen and shown with division 4 and no screen.
        m_driver.names.push_back(std::string("Floor 3"));
        Click(dlg, CEMapSetupDlg::IDC_ADD_SETTING);
        // The new setting is third in the list, so the selection checked next is index 2.
        EXPECT_EQ(ListEntries(dlg), (std::vector<std::string>{"Floor 1", "Floor 2", "Floor 3"}));
        EXPECT_EQ(dlg.SendDlgItemMessage(CEMapSetupDlg::IDC_SETTING_LIST, LB_GETCURSEL), 2);
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_SETTING_NAME), "Floor 3");
        EXPECT_EQ(dlg.GetSelectedDivision(), 4);
        // With no screen chosen there is nothing an image could belong to, which is why the
        // division list is enabled and the image button is not.
        EXPECT_EQ(dlg.GetSelectedScreen(), -1);
        EXPECT_TRUE(Enabled(dlg, CEMapSetupDlg::IDC_DIVISION_LIST));
        EXPECT_FALSE(Enabled(dlg, CEMapSetupDlg::IDC_SELECT_IMAGE));
        for (int s = 0; s < CEMapSetupDlg::SCREENS; ++s)
        {
            CSkinButton* button = dlg.GetScreenButton(s);
            // A button that does not exist counts as hidden. In division 4 just the screens 0 to 3
            // may show, out of the buttons for the largest division.
            EXPECT_EQ(button && button->IsWindowVisible(), s < 4) << s;
        }
        SaveShot(dlg, "emap-setup-settings.png");

        // Renaming to its own name in other letter case is accepted; to the start of another
        // setting's name it is not.
        m_driver.names.push_back(std::string("FLOOR 3"));
        Click(dlg, CEMapSetupDlg::IDC_RENAME_SETTING);
        EXPECT_EQ(ListEntries(dlg)[2], "FLOOR 3");
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_SETTING_NAME), "FLOOR 3");
        // "Floor" is the beginning of "Floor 1" and "Floor 2", so leaving out the renamed setting
        // does not help here.
        m_driver.names.push_back(std::string("Floor"));
        Click(dlg, CEMapSetupDlg::IDC_RENAME_SETTING);
        EXPECT_EQ(m_driver.boxes.back(), Lang("_IDS_EMAP_SETUP_EXISTS"));
        EXPECT_EQ(ListEntries(dlg)[2], "FLOOR 3");

        // Deleting asks first; No keeps the setting, Yes deletes it and shows none.
        ChooseListEntry(dlg, 1);
        EXPECT_EQ(dlg.GetEditedSetting()->GetName(), "Floor 2");
        m_driver.yesNo = IDNO;
        Click(dlg, CEMapSetupDlg::IDC_REMOVE_SETTING);
        EXPECT_EQ(m_driver.boxes.back(), Lang("_IDS_EMAP_SETUP_REMOVE_CONFIRM"));
        EXPECT_EQ(ListEntries(dlg).size(), 3u);
        m_driver.yesNo = IDYES;
        Click(dlg, CEMapSetupDlg::IDC_REMOVE_SETTING);
        EXPECT_EQ(ListEntries(dlg), (std::vector<std::string>{"Floor 1", "FLOOR 3"}));
        // After a delete no entry takes over the selection: there is no edited setting, the name
        // line shows the text for no E-map, and the division list is disabled.
        EXPECT_EQ(dlg.GetEditedSetting(), nullptr);
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_SETTING_NAME), Lang("_IDS_EMAP_SETUP_NOTUSE"));
        EXPECT_FALSE(Enabled(dlg, CEMapSetupDlg::IDC_DIVISION_LIST));

        // Without a chosen entry, rename and delete say so.
        Click(dlg, CEMapSetupDlg::IDC_RENAME_SETTING);
        EXPECT_EQ(m_driver.boxes.back(), Lang("_IDS_EMAP_SETUP_RENAME_NOTSELECTED"));
        Click(dlg, CEMapSetupDlg::IDC_REMOVE_SETTING);
        EXPECT_EQ(m_driver.boxes.back(), Lang("_IDS_EMAP_SETUP_REMOVE_DESC"));
        // The click runs the dialog's OK handler, which saves; the return value only decides what
        // DoModal reports. Both are needed.
        Click(dlg, IDOK);
        return IDOK;
    };
    // No console is passed, so this test works without a connected site.
    CEMapSetupDlg dlg(&m_station.skin, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // No setting chosen: none is current, on disk too.
    EXPECT_EQ(dlg.GetSelectedSetting(), nullptr);
    EXPECT_TRUE(m_station.Has("Floor 1"));
    EXPECT_TRUE(m_station.Has("FLOOR 3"));
    EXPECT_FALSE(m_station.Has("Floor 2"));
    EXPECT_FALSE(m_station.Has("CurrentEMap.dat"));
    // Nothing of the refused names reached the disk, inside the E-map folder or beside it.
    std::vector<std::string> entries;
    // The search starts at Data and not at EMap because of names such as "up\..\..\out". Read from
    // Data/EMap, it goes into "up", back to EMap, back to Data, and would leave "out" beside the
    // E-map folder.
    for (const auto& entry : fs::recursive_directory_iterator(m_home.root + "/Data"))
        entries.push_back(fs::relative(entry.path(), m_home.root).string());
    std::sort(entries.begin(), entries.end());
    // The sort compares bytes, so "FLOOR 3" comes before "Floor 1": a capital L is lower than a
    // small one. SoundConfig.dat is there although no sound was chosen.
    EXPECT_EQ(entries,
              (std::vector<std::string>{"Data/EMap", "Data/EMap/FLOOR 3", "Data/EMap/Floor 1",
                                        "Data/EMap/SoundConfig.dat"}));
}

TEST_F(EMapSetupDlgTest, ImagesAreCheckedAndAScreensEMapIsCopiedThroughTheCopyMenu)
{
    const std::string plan = m_home.root + "/plan.bmp";
    const std::string fake = m_home.root + "/fake.bmp";
    const std::string wave = m_home.root + "/alarm.wav";
    WritePlan(plan, QColor(40, 90, 60));
    // Starts with the two letters of a bitmap file but has no valid header behind them, so a check
    // of the signature alone would let it through.
    WriteAll(fake, std::string("BM this is no bitmap"));
    WriteAll(wave, std::string("RIFF....WAVE"));
    m_station.manager->SetCurrentSetting(m_station.manager->AddSetting("Plan"));
    m_station.manager->SaveAll();

    m_driver.op = [&](CEMapSetupDlg& dlg) -> INT_PTR
    {
        EMapSetting* setting = dlg.GetEditedSetting();
        Click(dlg, CEMapSetupDlg::IDC_SCREEN_FIRST + 2);
        EXPECT_EQ(dlg.GetSelectedScreen(), 2);
        EXPECT_TRUE(Enabled(dlg, CEMapSetupDlg::IDC_SELECT_IMAGE));
        // There is nothing to copy until the screen has an E-map; the same button is checked as
        // enabled once the image is set.
        EXPECT_FALSE(Enabled(dlg, CEMapSetupDlg::IDC_COPY));

        // A missing file and a file that is no bitmap are refused with their messages.
        const struct
        {
            std::string path;
            const char* message;
        } refused[] = {{m_home.root + "/missing.bmp", "_IDS_EMAP_SETUP_FILE_NOT_EXISTS"},
                       {fake, "_IDS_EMAP_SETUP_IMAGE_UNREADABLE"}};
        for (const auto& r : refused)
        {
            // The path is typed into the edit here, and the button then takes whatever the edit
            // holds. Neither refusal may leave an empty E-map behind on the screen.
            dlg.SetDlgItemText(CEMapSetupDlg::IDC_IMAGE_FILE, r.path.c_str());
            Click(dlg, CEMapSetupDlg::IDC_SELECT_IMAGE);
            EXPECT_EQ(m_driver.boxes.back(), Lang(r.message)) << r.path;
            EXPECT_FALSE(setting->HasEMap(4, 2)) << r.path;
        }

        // Browsing fills the edit; the file dialog asks for bitmaps and keeps the folder.
        m_driver.filePath = plan;
        // Browsing only fills the edit. The E-map comes into being with the click on the select
        // button further down.
        Click(dlg, CEMapSetupDlg::IDC_BROWSE_IMAGE);
        EXPECT_EQ(m_driver.fileAsks.size(), 1u);
        if (m_driver.fileAsks.empty())
            return IDCANCEL;
        EXPECT_EQ(m_driver.fileAsks[0].filter, "Bitmap file(*.bmp)|*.bmp||");
        EXPECT_TRUE(m_driver.fileAsks[0].open);
        EXPECT_TRUE(m_driver.fileAsks[0].flags & OFN_NOCHANGEDIR);
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_IMAGE_FILE), plan);
        Click(dlg, CEMapSetupDlg::IDC_SELECT_IMAGE);
        EMap* map = setting->GetEMap(4, 2);
        EXPECT_NE(map, nullptr);
        if (!map)
            return IDCANCEL;
        EXPECT_EQ(map->GetImageName(), plan);
        EXPECT_NE(dlg.GetPreview(), nullptr);
        if (!dlg.GetPreview())
            return IDCANCEL;
        EXPECT_TRUE(dlg.GetPreview()->IsWindowVisible());
        EXPECT_TRUE(dlg.GetPreview()->HasImage());
        EXPECT_TRUE(Enabled(dlg, CEMapSetupDlg::IDC_COPY));
        // Put straight into the map, past the dialog, so that the copy has an object to carry:
        // camera index 2 at 160, 120 with icon 5.
        map->AddOrUpdateObject({"100-001", EMapObject::KIND_CAMERA, 2, 160, 120, 5});

        // The Copy menu: four divisions, screens numbered from 1; the 12th screen of the
        // division-16 submenu is screen index 11.
        m_driver.menuChoices = {CEMapSetupDlg::ID_COPY_TO_16 + 11};
        Click(dlg, CEMapSetupDlg::IDC_COPY);
        // The copy is awaited while events run, so it need not be finished when Click returns.
        EXPECT_TRUE(RunEventsUntil([&] { return setting->HasEMap(16, 11); }));
        EXPECT_EQ(m_driver.menus.empty() ? std::vector<std::string>{} : m_driver.menus[0],
                  (std::vector<std::string>{"4 screens", "9 screens", "16 screens", "36 screens"}));
        if (EMap* copy = setting->GetEMap(16, 11))
        {
            EXPECT_EQ(copy->GetImageName(), plan);
            EXPECT_EQ(copy->GetObjectCount(), 1);
            if (copy->GetObjectCount() == 1)
            {
                EXPECT_EQ(copy->GetObjectAt(0), map->GetObjectAt(0));
            }
        }
        // Entries past the fifth copy like the first ones, and a copy onto the screen itself
        // leaves it as it was.
        m_driver.menuChoices = {CEMapSetupDlg::ID_COPY_TO_36 + 30, CEMapSetupDlg::ID_COPY_TO_4 + 2};
        Click(dlg, CEMapSetupDlg::IDC_COPY);
        Click(dlg, CEMapSetupDlg::IDC_COPY);
        EXPECT_TRUE(RunEventsUntil([&] { return setting->HasEMap(36, 30); }));
        // A copy onto itself leaves no change to wait for, so events get one more turn before the
        // test checks that nothing happened.
        RunEventsUntil([] { return true; });
        // Compares pointers: the E-map must still be the same object, not a fresh one with equal
        // contents, because the test goes on using map.
        EXPECT_EQ(setting->GetEMap(4, 2), map);
        EXPECT_EQ(map->GetObjectCount(), 1);
        // Screen 2 is the number of the source. An E-map here would mean that the copy kept the
        // source's screen number in the new division and ignored the chosen one.
        EXPECT_FALSE(setting->HasEMap(36, 2));
        SaveShot(dlg, "emap-setup-image.png");

        // Sound: browse, use; the file dialog asks for wave files.
        m_driver.filePath = wave;
        Click(dlg, CEMapSetupDlg::IDC_BROWSE_SOUND);
        EXPECT_EQ(m_driver.fileAsks.back().filter, "Wave file(*.wav)|*.wav||");
        Click(dlg, CEMapSetupDlg::IDC_SELECT_SOUND);
        EXPECT_EQ(m_station.manager->GetSoundFile(), wave);

        // Removing the E-map of another screen leaves the others.
        Click(dlg, CEMapSetupDlg::IDC_SCREEN_FIRST + 3);
        dlg.SetDlgItemText(CEMapSetupDlg::IDC_IMAGE_FILE, plan.c_str());
        Click(dlg, CEMapSetupDlg::IDC_SELECT_IMAGE);
        EXPECT_TRUE(setting->HasEMap(4, 3));
        Click(dlg, CEMapSetupDlg::IDC_REMOVE_EMAP);
        EXPECT_FALSE(setting->HasEMap(4, 3));
        EXPECT_TRUE(setting->HasEMap(4, 2));
        Click(dlg, IDOK);
        return IDOK;
    };
    CEMapSetupDlg dlg(&m_station.skin, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_NE(dlg.GetSelectedSetting(), nullptr);
    EXPECT_EQ(dlg.GetSelectedSetting()->GetName(), "Plan");
    // File names hold the division and the screen index. The bytes must equal the chosen file
    // exactly, so the image is copied as it is and not encoded again.
    for (const char* file : {"Plan/Image_4_2", "Plan/Image_16_11", "Plan/Image_36_30"})
        EXPECT_EQ(ReadAll(m_station.base + "/" + file), ReadAll(plan)) << file;
    EXPECT_EQ(m_station.Objects("Plan/EMap_16_11.dat").size(), 1u);
    EXPECT_FALSE(m_station.Has("Plan/Image_4_3"));
    std::string sound;
    ASSERT_TRUE(emapfile::ParseSoundConfig(ReadAll(m_station.base + "/SoundConfig.dat"), sound));
    EXPECT_EQ(sound, wave);
    // The image file the operator chose is copied, never moved.
    EXPECT_TRUE(fs::exists(plan));
}

TEST_F(EMapSetupDlgTest, CancelDropsEveryChangeOfTheOpening)
{
    const std::string plan = m_home.root + "/plan.bmp";
    WritePlan(plan, QColor(90, 60, 40));
    EMapSetting* first = m_station.manager->AddSetting("Ground");
    first->SetEMapImage(9, 4, plan);
    m_station.manager->SetCurrentSetting(first);
    // Only the path matters here: it has to come back unchanged after Cancel.
    m_station.manager->SetSoundFile("/sounds/bell.wav");
    m_station.manager->SaveAll();

    m_driver.op = [&](CEMapSetupDlg& dlg) -> INT_PTR
    {
        ChooseListEntry(dlg, 0);
        Click(dlg, CEMapSetupDlg::IDC_REMOVE_SETTING);
        m_driver.names.push_back(std::string("Roof"));
        Click(dlg, CEMapSetupDlg::IDC_ADD_SETTING);
        Click(dlg, CEMapSetupDlg::IDC_DISABLE_SOUND);
        // The changes reach the manager at once, not at OK. Cancel therefore cannot just forget
        // them and has to load the saved state again.
        EXPECT_EQ(m_station.manager->GetSoundFile(), "");
        EXPECT_EQ(ListEntries(dlg), std::vector<std::string>{"Roof"});
        // This click makes the dialog reload; returning IDCANCEL alone would only set the result
        // of DoModal.
        Click(dlg, IDCANCEL);
        return IDCANCEL;
    };
    CEMapSetupDlg dlg(&m_station.skin, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDCANCEL);
    // The setting is asked for anew. The pointer first belongs to an object that was deleted
    // inside the dialog and must not be used any more.
    ASSERT_NE(dlg.GetSelectedSetting(), nullptr);
    EXPECT_EQ(dlg.GetSelectedSetting()->GetName(), "Ground");
    EXPECT_TRUE(dlg.GetSelectedSetting()->HasEMap(9, 4));
    EXPECT_EQ(m_station.manager->GetSoundFile(), "/sounds/bell.wav");
    EXPECT_FALSE(m_station.Has("Roof"));

    // The next opening shows the disk again; choosing no E-map and OK makes none current.
    m_driver.op = [&](CEMapSetupDlg& dlg) -> INT_PTR
    {
        EXPECT_EQ(ListEntries(dlg), std::vector<std::string>{"Ground"});
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_SETTING_NAME), "Ground");
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_SOUND_FILE), "/sounds/bell.wav");
        Click(dlg, CEMapSetupDlg::IDC_NOT_USE);
        EXPECT_EQ(dlg.SendDlgItemMessage(CEMapSetupDlg::IDC_SETTING_LIST, LB_GETCURSEL), LB_ERR);
        Click(dlg, IDOK);
        return IDOK;
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetSelectedSetting(), nullptr);
    // Choosing no E-map removes the record of the current one, while the setting and its image
    // stay on disk.
    EXPECT_FALSE(m_station.Has("CurrentEMap.dat"));
    EXPECT_TRUE(m_station.Has("Ground/Image_9_4"));
}

namespace
{
class EMapPlacingTest : public ConnectedConsoleTest
{
protected:
    // A failed ASSERT in the base class returns from its own SetUp only, so the failure is checked
    // before the console is used. The view lets go of its setting before the station is made,
    // because loading replaces the settings the view might point to.
    void SetUp() override
    {
        ConnectedConsoleTest::SetUp();
        if (HasFatalFailure())
            return;
        ForgetViewSetting();
        m_station = std::make_unique<EMapStation>(m_home.root);
        m_driver = std::make_unique<EMapSetupDriver>();
        m_plan = m_home.root + "/plan.bmp";
        WritePlan(m_plan, QColor(50, 70, 110));
    }
    // The hooks go first, then the view drops its setting, and only then does the station clear
    // the settings. The console is taken down last, since the view belongs to it. After a SetUp
    // that stopped early, the two resets meet empty pointers and do nothing.
    void TearDown() override
    {
        m_driver.reset();
        ForgetViewSetting();
        m_station.reset();
        ConnectedConsoleTest::TearDown();
    }
    CEMapViewWnd& Preview(CEMapSetupDlg& dlg) { return *dlg.GetPreview(); }
    // The settings are reloaded and deleted here: the view must hold none of them.
    void ForgetViewSetting()
    {
        if (CDisplayManager* manager = m_console.GetOwnDisplayManager();
            manager && manager->GetView())
            manager->GetView()->SetEMapSetting(nullptr);
    }
    // A click on the preview at a client point, as the mouse gives it.
    static void ClickMap(CEMapViewWnd& preview, int x, int y)
    {
        preview.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        preview.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Sends the preview the notification of the object's own button. The index is the object's
    // place in the map, not its camera or sensor number.
    static void ClickObject(CEMapViewWnd& preview, int index)
    {
        CSkinButton* button = preview.GetObjectButton(index);
        ASSERT_NE(button, nullptr);
        preview.SendMessage(WM_COMMAND, MAKEWPARAM(button->GetDlgCtrlID(), BN_CLICKED),
                            LPARAM(button->m_hWnd));
    }

    // Held by pointer because both have to be made after the console has connected; plain members
    // would be constructed before SetUp runs.
    std::unique_ptr<EMapStation> m_station;
    std::unique_ptr<EMapSetupDriver> m_driver;
    std::string m_plan;
};
} // namespace

TEST_F(EMapPlacingTest, ObjectsOfTheConnectedSiteArePlacedMovedReiconedAndDeleted)
{
    // Cameras 1, 2 and 5 are present; an object of a site that is not connected waits on the map.
    CSiteContext* context = g_apSiteContext[g_nCurrentSite];
    // Clears what the simulator reported, so that exactly the three cameras set next are present.
    // Indexes count from 0: index 4 is camera 5.
    std::memset(context->m_HardwareSetup.byCamera, 0, sizeof context->m_HardwareSetup.byCamera);
    for (int camera : {0, 1, 4})
        context->m_HardwareSetup.byCamera[camera] = 1;
    EMapSetting* setting = m_station->manager->AddSetting("Site plan");
    setting->SetEMapImage(4, 0, m_plan);
    // Stays at index 0 of the map throughout, so objects placed by the test start at index 1. Its
    // number 1 is shown as "Sensor 2".
    setting->GetEMap(4, 0)->AddOrUpdateObject({"999-999", EMapObject::KIND_SENSOR, 1, 20, 20, 2});
    m_station->manager->SetCurrentSetting(setting);
    m_station->manager->SaveAll();

    m_driver->op = [&](CEMapSetupDlg& dlg) -> INT_PTR
    {
        Click(dlg, CEMapSetupDlg::IDC_SCREEN_FIRST);
        EXPECT_NE(dlg.GetPreview(), nullptr);
        if (!dlg.GetPreview())
            return IDCANCEL;
        CEMapViewWnd& preview = Preview(dlg);
        EMap* map = dlg.GetEditedSetting()->GetEMap(4, 0);

        // The site menu lists the connected site; choosing it offers its present cameras.
        const auto& sites = dlg.GetSiteEntries();
        EXPECT_EQ(int(sites.size()), g_nLastSite + 1);
        // The command id is built from the site's index among the sessions, not from its place in
        // the menu.
        m_driver->menuChoices = {UINT(CEMapSetupDlg::ID_SITE_FIRST + g_nCurrentSite)};
        Click(dlg, CEMapSetupDlg::IDC_SELECT_SITE);
        EXPECT_EQ(m_driver->menus.back().size(), 1u);
        // A search backwards from position 0 can match only at the start, so this tests the
        // beginning of the entry. The site's name, which follows in brackets, is left open.
        EXPECT_EQ(m_driver->menus.back()[0].rfind("100-001 (", 0), 0u) << m_driver->menus.back()[0];
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_OBJECT_SITE), "Site: 100-001");
        for (int n = 0; n < CEMapSetupDlg::NUMBERS; ++n)
        {
            CSkinButton* button = dlg.GetNumberButton(n);
            const bool shown = button && button->IsWindowVisible();
            EXPECT_EQ(shown, n == 0 || n == 1 || n == 4) << "camera " << n + 1;
        }

        // Camera 2 with the dome icon, placed twice: one object, at the second point.
        Click(dlg, CEMapSetupDlg::IDC_NUMBER_FIRST + 1);
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_OBJECT_TEXT), "Camera 2");
        // Index 16 is the last of the 17 camera icons. CB_SETCURSEL does not notify the parent, so
        // the selection change is sent by hand.
        dlg.SendDlgItemMessage(CEMapSetupDlg::IDC_ICON_LIST, CB_SETCURSEL, 16);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CEMapSetupDlg::IDC_ICON_LIST, CBN_SELCHANGE),
                        LPARAM(dlg.GetDlgItem(CEMapSetupDlg::IDC_ICON_LIST)->m_hWnd));
        ClickMap(preview, 35, 32);
        ClickMap(preview, 175, 160);
        EXPECT_EQ(map->GetObjectCount(), 2);
        // The preview's client area of 350 by 320 is scaled to map coordinates of 320 by 240. The
        // second click at 175, 160 gives 175 * 320 / 350 = 160 and 160 * 240 / 320 = 120. Site,
        // kind and number identify the object, so the second click moves it; the count of 2
        // includes the sensor of the other site.
        EXPECT_EQ(map->GetObjectAt(1),
                  EMapObject("100-001", EMapObject::KIND_CAMERA, 1, 160, 120, 16));
        EXPECT_EQ(preview.GetButtonCount(), 2);

        // Sensor 3 of the site: the sensor numbers follow the site's camera count.
        Click(dlg, CEMapSetupDlg::IDC_KIND_SENSOR);
        EXPECT_EQ(dlg.GetKind(), 2);
        // Click does not touch the check mark, so the dialog must have set it in its handler.
        EXPECT_EQ(dlg.IsDlgButtonChecked(CEMapSetupDlg::IDC_KIND_SENSOR), BST_CHECKED);
        int sensors = 0;
        for (int n = 0; n < CEMapSetupDlg::NUMBERS; ++n)
            if (dlg.GetNumberButton(n) && dlg.GetNumberButton(n)->IsWindowVisible())
                ++sensors;
        // A site with 8 or 16 cameras shows as many sensors; with another count, such as 9, it
        // shows 4.
        EXPECT_EQ(sensors, context->GetCameraCount() == 8 || context->GetCameraCount() == 16
                               ? context->GetCameraCount()
                               : 4);
        Click(dlg, CEMapSetupDlg::IDC_NUMBER_FIRST + 2);
        ClickMap(preview, 300, 40);
        EXPECT_EQ(map->GetObjectCount(), 3);
        SaveShot(dlg, "emap-setup-objects.png");

        // Clicking the camera selects it again: kind, number and icon come back; a new icon
        // reaches the map with the next click.
        ClickObject(preview, 1);
        EXPECT_EQ(dlg.GetKind(), 0);
        EXPECT_EQ(dlg.GetChosenNumber(), 1);
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_OBJECT_TEXT), "Camera 2");
        EXPECT_EQ(dlg.SendDlgItemMessage(CEMapSetupDlg::IDC_ICON_LIST, CB_GETCURSEL), 16);
        EXPECT_TRUE(dlg.GetNumberButton(1)->GetCheck());
        EXPECT_TRUE(Enabled(dlg, CEMapSetupDlg::IDC_KIND_CAMERA));
        // No selection change is sent this time. The object keeps icon 16 until the next click on
        // the map, which takes the icon the list shows at that moment.
        dlg.SendDlgItemMessage(CEMapSetupDlg::IDC_ICON_LIST, CB_SETCURSEL, 8);
        EXPECT_EQ(map->GetObjectAt(1).GetIcon(), 16);
        ClickMap(preview, 70, 80);
        // 70 * 320 / 350 = 64 and 80 * 240 / 320 = 60. The object keeps its index 1, so it was
        // changed in place.
        EXPECT_EQ(map->GetObjectAt(1),
                  EMapObject("100-001", EMapObject::KIND_CAMERA, 1, 64, 60, 8));

        // The object of the site that is not connected: moved with its icon, not re-numbered.
        ClickObject(preview, 0);
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_OBJECT_SITE), "Site: 999-999");
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_OBJECT_TEXT), "Sensor 2");
        EXPECT_FALSE(Enabled(dlg, CEMapSetupDlg::IDC_KIND_CAMERA));
        EXPECT_FALSE(Enabled(dlg, CEMapSetupDlg::IDC_ICON_LIST));
        for (int n = 0; n < CEMapSetupDlg::NUMBERS; ++n)
            EXPECT_FALSE(dlg.GetNumberButton(n) && dlg.GetNumberButton(n)->IsWindowVisible());
        // The last pixel of the preview: 349 * 320 / 350 = 319.08 and 319 * 240 / 320 = 239.25,
        // both cut to whole numbers. That is the last point inside a map of 320 by 240, so a click
        // on the edge stays within it.
        ClickMap(preview, 350 - 1, 320 - 1);
        EXPECT_EQ(map->GetObjectAt(0),
                  EMapObject("999-999", EMapObject::KIND_SENSOR, 1, 319, 239, 2));

        // Deleting the camera chosen again leaves the sensors.
        ClickObject(preview, 1);
        Click(dlg, CEMapSetupDlg::IDC_REMOVE_OBJECT);
        EXPECT_EQ(map->GetObjectCount(), 2);
        EXPECT_EQ(dlg.GetChosenNumber(), -1);
        EXPECT_FALSE(Enabled(dlg, CEMapSetupDlg::IDC_REMOVE_OBJECT));
        Click(dlg, IDOK);
        return IDOK;
    };
    CEMapSetupDlg dlg(&m_station->skin, &m_console);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const std::vector<EMapObject> saved = m_station->Objects("Site plan/EMap_4_0.dat");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], EMapObject("999-999", EMapObject::KIND_SENSOR, 1, 319, 239, 2));
    EXPECT_EQ(saved[1].GetSite(), "100-001");
    EXPECT_EQ(saved[1].GetKind(), EMapObject::KIND_SENSOR);
    EXPECT_EQ(saved[1].GetNumber(), 2);
}

// The site menu and the site line show a connected site's code and name in the station's code
// page; the object placed keeps the code's bytes, as the map files hold them.
TEST_F(EMapPlacingTest, TheSiteMenuAndSiteLineReadTheSitesCodePage)
{
    CServiceManager* session = g_apServiceManager[g_nCurrentSite];
    CSiteContext* context = g_apSiteContext[g_nCurrentSite];
    ASSERT_TRUE(session && context && context->m_pSiteInfo);
    // Camera 1 must be present, or there would be no button for the number clicked below.
    context->m_HardwareSetup.byCamera[0] = 1;
    EMapSetting* setting = m_station->manager->AddSetting("Site plan");
    setting->SetEMapImage(4, 0, m_plan);
    m_station->manager->SetCurrentSetting(setting);
    m_station->manager->SaveAll();
    for (const SiteTextCase& c : kSiteTextCases)
    {
        SCOPED_TRACE(SiteTextTrace(c));
        ScopedAnsiCodePage codePage(c.codePage);
        // Works on a copy of the session's data, changes the site code there and hands the whole
        // back, as the session gets its data through SetIFManager.
        CQIFManager info = *session->GetIFManager();
        PutSiteText(info.GetSiteInformation()->szSiteCode, c.bytes);
        session->SetIFManager(info);
        // Code and name get the same bytes, so the menu entry has to read as the shown text
        // followed by the same text in brackets.
        PutSiteText(context->m_pSiteInfo->szName, c.bytes);
        const std::string siteLine = std::string("Site: ") + c.shown;
        m_driver->op = [&](CEMapSetupDlg& dlg) -> INT_PTR
        {
            Click(dlg, CEMapSetupDlg::IDC_SCREEN_FIRST);
            // The comma operator records the failure and then yields IDCANCEL as the return value,
            // which does the work of an ASSERT inside this lambda.
            if (!dlg.GetPreview())
                return ADD_FAILURE() << "no preview", IDCANCEL;
            m_driver->menuChoices = {UINT(CEMapSetupDlg::ID_SITE_FIRST + g_nCurrentSite)};
            Click(dlg, CEMapSetupDlg::IDC_SELECT_SITE);
            EXPECT_EQ(m_driver->menus.back(),
                      std::vector<std::string>{std::string(c.shown) + " (" + c.shown + ")"});
            EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_OBJECT_SITE), siteLine);
            Click(dlg, CEMapSetupDlg::IDC_NUMBER_FIRST);
            ClickMap(Preview(dlg), 35, 32);
            const EMap* map = dlg.GetEditedSetting()->GetEMap(4, 0);
            // Also checks that the rounds stay apart: an object left from the previous code page
            // would carry other site bytes and be counted as a second one.
            if (map->GetObjectCount() != 1)
                return ADD_FAILURE() << map->GetObjectCount() << " objects", IDCANCEL;
            EXPECT_EQ(map->GetObjectAt(0).GetSite(), c.bytes);
            // Choosing the object fills the site line from the bytes kept in the map, whereas the
            // line checked above came from the menu choice. Both ways must show the same text.
            ClickObject(Preview(dlg), 0);
            EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_OBJECT_SITE), siteLine);
            return IDCANCEL;
        };
        CEMapSetupDlg dlg(&m_station->skin, &m_console);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST_F(EMapPlacingTest, TheConsolesCommandOpensTheDialogWhileLiveIsOffAndGivesTheViewItsSetting)
{
    // Saved without being made current, so the view can get this setting only by the choice made
    // in the dialog.
    m_station->manager->AddSetting("Lobby");
    m_station->manager->SaveAll();
    CVideoViewDlg* view = m_console.GetOwnDisplayManager()->GetView();
    ASSERT_NE(view, nullptr);
    CWnd* button = m_console.GetDlgItem(IDC_EMAP_SETUP);
    ASSERT_NE(button, nullptr);
    std::vector<CEMapSetupDlg*> opened;
    m_driver->op = [&](CEMapSetupDlg& dlg) -> INT_PTR
    {
        opened.push_back(&dlg);
        // The command is disabled while the dialog is open, so that it cannot be opened a second
        // time on top of itself.
        EXPECT_FALSE(button->IsWindowEnabled());
        if (opened.size() == 1)
        {
            ChooseListEntry(dlg, 0);
            Click(dlg, IDOK);
            return IDOK;
        }
        // The site goes away: the console closes the dialog as Cancel does, which reloads the
        // setting deleted here.
        ChooseListEntry(dlg, 0);
        Click(dlg, CEMapSetupDlg::IDC_REMOVE_SETTING);
        EXPECT_EQ(m_station->manager->GetSettingCount(), 0);
        // Ends the simulator so that the connection really breaks while the dialog is open. The
        // box list is not empty when the condition below reads its last entry, since the delete
        // has already asked its question.
        m_sim.Kill(SIGKILL);
        EXPECT_TRUE(
            RunEventsUntil([&] { return m_driver->boxes.back() == Lang("_IDS_SITEDISCONNECT1"); }));
        // The operator has not cancelled yet at this point, so the deleted setting can only be
        // back because the console made the dialog reload.
        EXPECT_EQ(m_station->manager->GetSettingCount(), 1);
        return IDCANCEL;
    };
    // While the live view is on the command does nothing.
    g_bCurrentScreenOn = 1;
    Click(m_console, IDC_EMAP_SETUP);
    g_bCurrentScreenOn = 0;
    EXPECT_TRUE(opened.empty());

    Click(m_console, IDC_EMAP_SETUP);
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_NE(view->GetEMapSetting(), nullptr);
    EXPECT_EQ(view->GetEMapSetting()->GetName(), "Lobby");
    EXPECT_TRUE(button->IsWindowEnabled());

    // Emptied first, so that a setting found in the view afterwards must come from the second
    // opening, which ends with Cancel.
    view->SetEMapSetting(nullptr);
    Click(m_console, IDC_EMAP_SETUP);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], opened[1]); // one dialog, kept
    ASSERT_NE(view->GetEMapSetting(), nullptr);
    // The reload has made new setting objects. The view must hold the manager's present one; the
    // pointer from the first opening would no longer be valid.
    EXPECT_EQ(view->GetEMapSetting(), m_station->manager->GetCurrentSetting());
    EXPECT_EQ(view->GetEMapSetting()->GetName(), "Lobby");
    EXPECT_TRUE(button->IsWindowEnabled());
}

TEST(EMapObjectImageCollection, HoldsEachKindsIconsInIndexOrder)
{
    EMapObjectImageCollection* icons = EMapObjectImageCollection::GetInstance();
    EXPECT_EQ(icons, EMapObjectImageCollection::GetInstance());
    // Kinds 0, 1 and 2 have 17, 2 and 3 icons, so their last valid indexes are 16, 1 and 2. The
    // index after the last and -1 give null, and so does a kind past the last, with a count of 0.
    const int counts[] = {17, 2, 3};
    for (int kind = 0; kind < 3; ++kind)
    {
        ASSERT_EQ(icons->GetCount(kind), counts[kind]);
        for (int i = 0; i < counts[kind]; ++i)
        {
            CBitmap* bitmap = icons->GetBitmap(kind, i);
            ASSERT_NE(bitmap, nullptr) << kind << "." << i;
            EXPECT_EQ(bitmap->GetBitmapDimension(), CSize(20, 20)) << kind << "." << i;
        }
        EXPECT_EQ(icons->GetBitmap(kind, counts[kind]), nullptr);
        EXPECT_EQ(icons->GetBitmap(kind, -1), nullptr);
    }
    EXPECT_EQ(icons->GetCount(3), 0);
    EXPECT_EQ(icons->GetBitmap(3, 0), nullptr);
}

TEST(StringInputDlg, ShowsItsTextsSelectsTheInitialTextAndKeepsWhatOkTakes)
{
    EMapSetupDriver driver; // the shipped texts
    std::string title, description;
    int selStart = -1, selEnd = -1;
    bool editHasFocus = false;
    // Replaces the driver's own modal hook, which would answer the dialog from its name queue. The
    // driver's destructor removes this one as well.
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            // The cast to a reference throws if some other window should open, so nothing else is
            // mistaken for the question.
            auto& ask = dynamic_cast<CStringInputDlg&>(window);
            CString text;
            ask.GetWindowText(text);
            title = text.GetString();
            ask.GetDlgItemText(CStringInputDlg::IDC_DESCRIPTION, text);
            description = text.GetString();
            CWnd* edit = ask.GetDlgItem(CStringInputDlg::IDC_TEXT);
            DWORD start = 0, end = 0;
            edit->SendMessage(EM_GETSEL, WPARAM(&start), LPARAM(&end));
            selStart = int(start);
            selEnd = int(end);
            editHasFocus = ::GetFocus() == edit->m_hWnd;
            ask.SetDlgItemText(CStringInputDlg::IDC_TEXT, "Floor 4");
            ask.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
    CStringInputDlg ask("Rename", "New name:", nullptr);
    ask.SetText("Floor 3");
    ASSERT_EQ(ask.DoModal(), IDOK);
    EXPECT_EQ(title, "Rename");
    EXPECT_EQ(description, "New name:");
    EXPECT_EQ(selStart, 0);
    // "Floor 3" has seven characters, so a selection from 0 to 7 covers the whole text and typing
    // replaces it.
    EXPECT_EQ(selEnd, 7);
    EXPECT_TRUE(editHasFocus);
    EXPECT_EQ(ask.GetText(), "Floor 4");
}

namespace
{
// A real mouse click at a point of a window's client area, through its top-level window.
void RealClick(HWND hwnd, QPoint client)
{
    QWidget* widget = AfxWidgetOf(hwnd);
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(widget->window(), client));
}
} // namespace

TEST_F(EMapSetupDlgTest, RealClicksReachTheScreenButtonsTheObjectsAndTheMap)
{
    const std::string plan = m_home.root + "/plan.bmp";
    WritePlan(plan, QColor(60, 60, 60));
    EMapSetting* setting = m_station.manager->AddSetting("Hall");
    setting->SetEMapImage(4, 0, plan);
    setting->GetEMap(4, 0)->AddOrUpdateObject({"999-999", EMapObject::KIND_SENSOR, 0, 160, 120, 1});
    m_station.manager->SetCurrentSetting(setting);
    m_station.manager->SaveAll();

    m_driver.op = [&](CEMapSetupDlg& dlg) -> INT_PTR
    {
        RealClick(dlg.GetScreenButton(0)->m_hWnd, QPoint(5, 5));
        EXPECT_EQ(dlg.GetSelectedScreen(), 0);
        EXPECT_NE(dlg.GetPreview(), nullptr);
        if (!dlg.GetPreview() || dlg.GetPreview()->GetButtonCount() != 1)
            return IDCANCEL;
        // If the button did not get this click, it would land on the map below and the site line
        // would stay without the object's site.
        RealClick(dlg.GetPreview()->GetObjectButton(0)->m_hWnd, QPoint(4, 4));
        EXPECT_EQ(ItemText(dlg, CEMapSetupDlg::IDC_OBJECT_SITE), "Site: 999-999");
        EXPECT_EQ(dlg.GetChosenNumber(), 0);
        // The object sits at 160, 120, far from this point, so the click reaches the bare map. 35
        // * 320 / 350 = 32 and 32 * 240 / 320 = 24 give its new place; number and icon stay.
        RealClick(dlg.GetPreview()->m_hWnd, QPoint(35, 32));
        EMap* map = dlg.GetEditedSetting()->GetEMap(4, 0);
        EXPECT_EQ(map->GetObjectAt(0),
                  EMapObject("999-999", EMapObject::KIND_SENSOR, 0, 32, 24, 1));
        Click(dlg, IDOK);
        return IDOK;
    };
    CEMapSetupDlg dlg(&m_station.skin, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(
        m_station.Objects("Hall/EMap_4_0.dat"),
        std::vector<EMapObject>{EMapObject("999-999", EMapObject::KIND_SENSOR, 0, 32, 24, 1)});
}
