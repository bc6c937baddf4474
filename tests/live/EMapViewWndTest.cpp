// The E-map window as its two hosts use it: objects placed by scaling the map space, buttons
// following the map's changes, alarms that blink and sound, clicks reported to the listener,
// and a window and a map that may go away in either order.
#include "live/EMapViewWnd.h"

#include "TempFolder.h"
#include "TestFiles.h"
#include "emap/EMap.h"
#include "emap/EMapConfigManager.h"
#include "image/DibEx.h"
#include "live/EMapListener.h"
#include "live/SkinButton.h"
#include "ctrl/PPToolTip.h"
#include "wmm/PlaySound.h"

#include "RunEventsUntil.h"
#include "SiteTexts.h"
#include "TestPictures.h"
#include "afx/AfxQt.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Icon columns of a small test skin: kinds side by side, icons below each other.
constexpr CEMapViewWnd::IconColumn kColumns[CEMapViewWnd::ICON_KINDS] = {
    {0, 0, 25, 25}, {26, 0, 16, 16}, {43, 0, 16, 16}};
constexpr int kSkinWidth = 60;
constexpr int kSkinHeight = 17 * 26;

// Writes a plain picture of the size into the folder.
std::string WritePicture(const TempFolder& folder, const std::string& name, int w, int h,
                         BYTE shade)
{
    const std::string path = folder / name;
    EXPECT_TRUE(WriteBmpPicture(path, w, h, shade));
    return path;
}

struct Click
{
    bool object;
    EMapObject record;
    CPoint point;
    int cookie;
};

class RecordingListener : public EMapListener
{
public:
    std::vector<Click> clicks;
    void OnObjectClicked(const EMapObject& object, int cookie) override
    {
        clicks.push_back({true, object, CPoint(0, 0), cookie});
    }
    void OnMapClicked(CPoint point, int cookie) override
    {
        clicks.push_back({false, EMapObject(), point, cookie});
    }
};

class EMapViewWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CEMapViewWnd::SetIconColumns(kColumns);
        ASSERT_TRUE(
            skin.ReadDib(WritePicture(folder, "skin.bmp", kSkinWidth, kSkinHeight, 0x80).c_str()));
        mapPicture = WritePicture(folder, "map.bmp", 640, 480, 0x40);
        ASSERT_TRUE(parent.CreateEx(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400,
                                    nullptr, nullptr));
        previousSound = wmm::SetSoundBackendForTest(sound);
        EMapConfigManager::GetInstance()->SetSoundFile(folder / "alarm.wav");
    }
    void TearDown() override
    {
        EMapConfigManager::GetInstance()->SetSoundFile("");
        wmm::SetSoundBackendForTest(previousSound);
        parent.DestroyWindow();
    }

    std::unique_ptr<CEMapViewWnd> Make(EMap& map, BOOL edit, CRect rc = CRect(0, 0, 320, 240))
    {
        auto wnd = std::make_unique<CEMapViewWnd>(&skin, &map, rc, edit, &parent);
        wnd->SetListener(&listener, 7);
        wnd->ShowWindow(SW_SHOW);
        return wnd;
    }
    static CRect ButtonRect(CEMapViewWnd& wnd, int i)
    {
        CSkinButton* b = wnd.GetObjectButton(i);
        if (!b)
            return CRect(-1, -1, -1, -1);
        CRect rc;
        b->GetWindowRect(&rc);
        wnd.ScreenToClient(&rc);
        return rc;
    }
    // The pointer enters the button, presses and releases on it, and leaves.
    static void ClickButton(CEMapViewWnd& wnd, int i)
    {
        const HWND hButton = wnd.GetObjectButton(i)->m_hWnd;
        ::SendMessage(hButton, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        ::SendMessage(hButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ::SendMessage(hButton, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        ::SendMessage(hButton, WM_MOUSEMOVE, 0, MAKELPARAM(-50, -50));
    }

    TempFolder folder{"emapview"};
    CDibEx skin;
    std::string mapPicture;
    CWnd parent;
    RecordingListener listener;
    std::shared_ptr<wmm::RecordingSoundBackend> sound =
        std::make_shared<wmm::RecordingSoundBackend>();
    std::shared_ptr<wmm::SoundBackend> previousSound;
};

TEST_F(EMapViewWndTest, ObjectsArePlacedByScalingTheMapSpaceToTheWindow)
{
    EMap map(mapPicture);
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_CAMERA, 0, 160, 120, 3));
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_CONTROL, 1, 0, 0, 1));
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_SENSOR, 2, 319, 239, 2));
    map.AddOrUpdateObject(EMapObject("001-001", 9, 0, 100, 100, 0));
    auto wnd = Make(map, FALSE);
    EXPECT_TRUE(wnd->HasImage());
    ASSERT_EQ(wnd->GetButtonCount(), 4);
    EXPECT_EQ(ButtonRect(*wnd, 0), CRect(160, 120, 185, 145));
    EXPECT_EQ(ButtonRect(*wnd, 1), CRect(0, 0, 16, 16));
    EXPECT_EQ(ButtonRect(*wnd, 2), CRect(319, 239, 335, 255));
    // An unknown kind gets an empty cell and no skin.
    EXPECT_EQ(ButtonRect(*wnd, 3).Size(), CSize(0, 0));

    // Icon n of a kind lies n steps below the kind's first icon.
    EXPECT_EQ(wnd->GetObjectButton(0)->GetCellOrigin(), CPoint(0, 3 * 26));
    EXPECT_EQ(wnd->GetObjectButton(1)->GetCellOrigin(), CPoint(26, 19));
    EXPECT_EQ(wnd->GetObjectButton(2)->GetCellOrigin(), CPoint(43, 2 * 19));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(UINT(wnd->GetObjectButton(i)->GetDlgCtrlID()),
                  CEMapViewWnd::FIRST_BUTTON_ID + UINT(i));

    // A larger window moves the icons, not their sizes.
    wnd->SetWindowPos(nullptr, 0, 0, 350, 320, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(ButtonRect(*wnd, 0), CRect(175, 160, 200, 185));
    EXPECT_EQ(wnd->ClientToMap(CPoint(349, 319)), CPoint(319, 239));
    EXPECT_EQ(wnd->MapToClient(CPoint(160, 120)), CPoint(175, 160));
}

// An object's tip names its site by the site's code, read in the station's code page.
TEST_F(EMapViewWndTest, TipsReadTheSiteCodeInTheStationsCodePage)
{
    for (const SiteTextCase& c : kSiteTextCases)
    {
        SCOPED_TRACE(SiteTextTrace(c));
        ScopedAnsiCodePage codePage(c.codePage);
        EMap map(mapPicture);
        map.AddOrUpdateObject(EMapObject(c.bytes, EMapObject::KIND_SENSOR, 2, 10, 10, 0));
        auto wnd = Make(map, FALSE);
        CSkinButton& button = *wnd->GetObjectButton(0);
        ASSERT_NE(button.GetToolTip(), nullptr);
        const std::string tip(button.GetToolTip()->GetTipTextAt(&button, CPoint(3, 3)));
        EXPECT_NE(tip.find(std::string("Site: ") + c.shown + ", "), std::string::npos) << tip;
        EXPECT_NE(tip.find(" 3</font>"), std::string::npos) << tip;
    }
}

TEST_F(EMapViewWndTest, ButtonTypesFollowTheModeAndTheKind)
{
    EMap map(mapPicture);
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_CAMERA, 0, 10, 10, 0));
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_CONTROL, 0, 50, 10, 0));
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_SENSOR, 0, 90, 10, 0));
    struct Case
    {
        BOOL edit;
        int types[3];
    } cases[] = {
        {FALSE,
         {CSkinButton::TYPE_PUSH, CSkinButton::TYPE_BLINK_TOGGLE, CSkinButton::TYPE_BLINK_TOGGLE}},
        {TRUE,
         {CSkinButton::TYPE_CLICK_TOGGLE, CSkinButton::TYPE_CLICK_TOGGLE,
          CSkinButton::TYPE_CLICK_TOGGLE}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        auto wnd = Make(map, c.edit);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(wnd->GetObjectButton(i)->GetButtonType(), c.types[i]);
    }
}

TEST_F(EMapViewWndTest, ButtonsFollowTheMapsChanges)
{
    EMap map(mapPicture);
    auto wnd = Make(map, TRUE);
    for (int n = 0; n < 3; ++n)
        map.AddOrUpdateObject(
            EMapObject("001-001", EMapObject::KIND_SENSOR, n, 10 + 40 * n, 10, 0));
    ASSERT_EQ(wnd->GetButtonCount(), 3);

    // A changed record moves its button and changes its icon.
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_SENSOR, 1, 200, 100, 2));
    EXPECT_EQ(ButtonRect(*wnd, 1).TopLeft(), CPoint(200, 100));
    EXPECT_EQ(wnd->GetObjectButton(1)->GetCellOrigin(), CPoint(43, 2 * 19));

    // Removing object 0 moves the others down; its id is free for the next object.
    CSkinButton* second = wnd->GetObjectButton(1);
    CSkinButton* third = wnd->GetObjectButton(2);
    map.RemoveObject(EMapObject("001-001", EMapObject::KIND_SENSOR, 0, 0, 0, 0));
    ASSERT_EQ(wnd->GetButtonCount(), 2);
    EXPECT_EQ(wnd->GetObjectButton(0), second);
    EXPECT_EQ(wnd->GetObjectButton(1), third);
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_CAMERA, 0, 0, 0, 0));
    EXPECT_EQ(UINT(wnd->GetObjectButton(2)->GetDlgCtrlID()), CEMapViewWnd::FIRST_BUTTON_ID);

    // A new image rebuilds everything; a picture that cannot be read (missing, or cut short)
    // leaves the map empty and the objects in place.
    const std::string whole = ReadAll(mapPicture);
    WriteAll(folder / "cut.bmp", whole.substr(0, whole.size() / 2));
    for (const char* name : {"missing.bmp", "cut.bmp"})
    {
        map.SetImageName(folder / name);
        EXPECT_FALSE(wnd->HasImage()) << name;
        EXPECT_EQ(wnd->GetButtonCount(), 3) << name;
    }
    wnd->Clear();
    EXPECT_EQ(wnd->GetButtonCount(), 0);
    EXPECT_EQ(wnd->GetEMap(), &map);
}

TEST_F(EMapViewWndTest, ObjectsPastTheButtonSlotsAreKeptWithoutAButton)
{
    EMap map(mapPicture);
    auto wnd = Make(map, FALSE);
    const int count = CEMapViewWnd::BUTTON_SLOTS + 2;
    for (int n = 0; n < count; ++n)
        map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_SENSOR, n, n, n, 0));
    ASSERT_EQ(wnd->GetButtonCount(), count);
    EXPECT_NE(wnd->GetObjectButton(CEMapViewWnd::BUTTON_SLOTS - 1), nullptr);
    EXPECT_EQ(wnd->GetObjectButton(CEMapViewWnd::BUTTON_SLOTS), nullptr);
    // Their alarms change nothing; removing them and the others works.
    wnd->SetSensorState("001-001", count - 1, TRUE);
    map.RemoveObject(EMapObject("001-001", EMapObject::KIND_SENSOR, count - 1, 0, 0, 0));
    map.RemoveObjectAt(0);
    EXPECT_EQ(wnd->GetButtonCount(), count - 2);
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_CAMERA, 0, 0, 0, 0));
    EXPECT_EQ(UINT(wnd->GetObjectButton(count - 2)->GetDlgCtrlID()), CEMapViewWnd::FIRST_BUTTON_ID);
}

TEST_F(EMapViewWndTest, SensorAlarmsBlinkForASecondAndSoundControlOutputsBlinkWhileOn)
{
    EMap map(mapPicture);
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_CAMERA, 0, 10, 10, 0));
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_SENSOR, 3, 50, 10, 0));
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_CONTROL, 3, 90, 10, 0));
    auto wnd = Make(map, FALSE);
    CSkinButton& sensor = *wnd->GetObjectButton(1);
    CSkinButton& control = *wnd->GetObjectButton(2);

    // Another site's or another number's alarm blinks nothing but still sounds.
    wnd->SetSensorState("001-002", 3, TRUE);
    wnd->SetSensorState("001-001", 2, TRUE);
    EXPECT_FALSE(sensor.GetCheck());
    EXPECT_EQ(sound->Played().size(), 2u);

    wnd->SetSensorState("001-001", 3, TRUE);
    EXPECT_TRUE(sensor.GetCheck());
    EXPECT_EQ(sound->Played().size(), 3u);
    EXPECT_EQ(sound->Played().back(), folder / "alarm.wav");
    // The alarm's timer ends the blink.
    wnd->SendMessage(WM_TIMER, CEMapViewWnd::ALARM_TIMER + 1);
    EXPECT_FALSE(sensor.GetCheck());
    EXPECT_FALSE(sensor.IsLit());

    // An alarm that is off stops a blink at once and plays nothing.
    wnd->SetSensorState("001-001", 3, TRUE);
    wnd->SetSensorState("001-001", 3, FALSE);
    EXPECT_FALSE(sensor.GetCheck());
    EXPECT_EQ(sound->Played().size(), 4u);
    // Without a sound file, or when the host plays it elsewhere, nothing sounds.
    wnd->SetSensorState("001-001", 3, TRUE, FALSE);
    EMapConfigManager::GetInstance()->SetSoundFile("");
    wnd->SetSensorState("001-001", 3, TRUE);
    EXPECT_EQ(sound->Played().size(), 4u);

    // A control output blinks until it is reported off; the alarm timers leave it alone.
    wnd->SetControlState("001-001", 3, TRUE);
    EXPECT_TRUE(control.GetCheck());
    wnd->SendMessage(WM_TIMER, CEMapViewWnd::ALARM_TIMER + 1);
    EXPECT_TRUE(control.GetCheck());
    wnd->SetControlState("001-001", 3, FALSE);
    EXPECT_FALSE(control.GetCheck());

    // A camera button never blinks.
    wnd->SetControlState("001-001", 0, TRUE);
    EXPECT_FALSE(wnd->GetObjectButton(0)->GetCheck());
}

TEST_F(EMapViewWndTest, ASecondAlarmWithinTheSecondKeepsTheIconBlinkingASecondFromIt)
{
    using Clock = std::chrono::steady_clock;
    EMap map(mapPicture);
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_SENSOR, 0, 50, 10, 0));
    auto wnd = Make(map, FALSE);
    CSkinButton& sensor = *wnd->GetObjectButton(0);
    wnd->SetSensorState("001-001", 0, TRUE);
    const auto first = Clock::now();
    RunEventsUntil([&] { return Clock::now() - first >= std::chrono::milliseconds(500); });
    wnd->SetSensorState("001-001", 0, TRUE);
    const auto second = Clock::now();
    ASSERT_TRUE(RunEventsUntil([&] { return !sensor.GetCheck(); }));
    // Later under load, never earlier: the second alarm re-armed the timer.
    EXPECT_GE(Clock::now() - second, std::chrono::milliseconds(CEMapViewWnd::ALARM_MS - 50));
}

TEST_F(EMapViewWndTest, ClicksReachTheListenerAsTheModeSays)
{
    EMap map(mapPicture);
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_CAMERA, 4, 10, 10, 0));
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_SENSOR, 0, 100, 10, 0));
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_CONTROL, 0, 200, 10, 0));
    {
        // View mode: cameras are reported, sensors and control outputs are not.
        auto wnd = Make(map, FALSE, CRect(0, 0, 350, 320));
        ClickButton(*wnd, 1);
        ClickButton(*wnd, 2);
        EXPECT_TRUE(listener.clicks.empty());
        EXPECT_FALSE(wnd->GetObjectButton(1)->GetCheck());
        ClickButton(*wnd, 0);
        ASSERT_EQ(listener.clicks.size(), 1u);
        EXPECT_TRUE(listener.clicks[0].object);
        EXPECT_EQ(listener.clicks[0].record, map.GetObjectAt(0));
        EXPECT_EQ(listener.clicks[0].cookie, 7);
        // The map itself, in map space.
        QTest::mouseClick(AfxWidgetOf(wnd->m_hWnd), Qt::LeftButton, {}, QPoint(349, 319));
        ASSERT_EQ(listener.clicks.size(), 2u);
        EXPECT_FALSE(listener.clicks[1].object);
        EXPECT_EQ(listener.clicks[1].point, CPoint(319, 239));
    }
    listener.clicks.clear();
    {
        // Edit mode: every click selects its object and leaves only its button checked.
        auto wnd = Make(map, TRUE);
        ClickButton(*wnd, 1);
        ClickButton(*wnd, 2);
        ASSERT_EQ(listener.clicks.size(), 2u);
        EXPECT_EQ(listener.clicks[1].record, map.GetObjectAt(2));
        EXPECT_FALSE(wnd->GetObjectButton(1)->GetCheck());
        EXPECT_TRUE(wnd->GetObjectButton(2)->GetCheck());
    }
}

TEST_F(EMapViewWndTest, AWindowAndItsMapMayGoAwayInEitherOrder)
{
    // The window goes first: the map no longer points at it, and changing the map is safe.
    EMap map(mapPicture);
    auto wnd = Make(map, FALSE);
    EXPECT_EQ(map.GetObserver(), wnd.get());
    wnd.reset();
    EXPECT_EQ(map.GetObserver(), nullptr);
    map.AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_SENSOR, 0, 0, 0, 0));
    map.SetImageName(mapPicture);

    // The map goes first: the window shows none and takes alarms without touching it.
    auto other = std::make_unique<EMap>(mapPicture);
    other->AddOrUpdateObject(EMapObject("001-001", EMapObject::KIND_SENSOR, 0, 0, 0, 0));
    wnd = Make(*other, FALSE);
    other.reset();
    EXPECT_EQ(wnd->GetEMap(), nullptr);
    wnd->SetSensorState("001-001", 0, TRUE);
    wnd->SetWindowPos(nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);

    // A window given another map leaves the first one without an observer.
    wnd->SetEMap(&map);
    EMap third(mapPicture);
    wnd->SetEMap(&third);
    EXPECT_EQ(map.GetObserver(), nullptr);
    EXPECT_EQ(third.GetObserver(), wnd.get());
}
} // namespace
