// The motion setup page in a sheet of the test's own, driven by its controls and the mouse against
// the site simulator: the site's records read back byte for byte, nothing rewritten by only
// looking at a camera, areas drawn with the mouse over CIF and D1 pictures, the picture decoded by
// the codec of each camera, and what a failed load or a refused store leaves.
#include "RecordBytes.h"
#include "AuditingSite.h"
#include "RunEventsUntil.h"
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"

#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/PropertySheet.h"
#include "afx/WaitCursor.h"
#include "devicesetup/RemoteMotionSetup.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/RemoteSetupSheetLink.h"
#include "lang/LangManager.h"
#include "remotesetup/RecordingSetupModel.h"
#include "remotesetup/RemoteRecordingSetup.h"
#include "setup/SetupManager.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using P = CRemoteMotionSetup;

class MotionPageTest : public PageSheetFixture
{
protected:
    // Shows the page in its own sheet, runs the steps on it, keeps a screenshot and closes.
    void RunPage(const std::function<void(P&)>& steps, const char* shot)
    {
        P page;
        OnePageSheet sheet(m_pPageSite ? m_pPageSite : &Site());
        sheet.AddPage(&page);
        g_pRemoteSetupSheet = &sheet;
        AfxSetModalHook(
            [&](CWnd& window) -> INT_PTR
            {
                if (&window != &sheet)
                    return IDCANCEL;
                if (page.GetModel())
                    steps(page);
                page.Invalidate(TRUE);
                RunEventsUntil([] { return true; });
                fs::create_directories(NORVALE_SCREENSHOT_DIR);
                AfxSaveWindowPng(sheet.m_hWnd,
                                 (std::string(NORVALE_SCREENSHOT_DIR) + "/" + shot).c_str());
                Click(page, IDC_SETUP_PAGE_CLOSE);
                return IDCANCEL;
            });
        sheet.DoModal();
        g_pRemoteSetupSheet = nullptr;
        AfxSetModalHook(nullptr);
    }
    static void Post(QWidget* w, QEvent::Type type, QPoint at)
    {
        QCoreApplication::postEvent(
            w, new QMouseEvent(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                               type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                               type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                               Qt::NoModifier));
    }
    // A press at `from` and a drag to `to` on free picture space, as the mouse makes them.
    static void DrawArea(P& page, CPoint from, CPoint to)
    {
        QWidget* q = AfxWidgetOf(page.m_hWnd);
        ASSERT_NE(q, nullptr);
        Post(q, QEvent::MouseMove, QPoint(to.x, to.y));
        Post(q, QEvent::MouseButtonRelease, QPoint(to.x, to.y));
        page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        page.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 1, from.y + 1));
        page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }
    // A press and a move outside the picture: no drag follows.
    static void PressOutside(P& page, CPoint at)
    {
        page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        page.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 20, at.y + 20));
        page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x + 20, at.y + 20));
    }
    // Drags an area by its middle from `from` to `to` (the cursor over it first).
    static void DragArea(P& page, CPoint from, CPoint to)
    {
        QWidget* q = AfxWidgetOf(page.m_hWnd);
        ASSERT_NE(q, nullptr);
        CPoint over = from;
        page.ClientToScreen(&over);
        ::SetCursorPos(over.x, over.y);
        QCoreApplication::processEvents(); // what moving the cursor sends
        ASSERT_TRUE(page.SendMessage(WM_SETCURSOR, WPARAM(page.m_hWnd),
                                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        Post(q, QEvent::MouseMove, QPoint(to.x, to.y));
        Post(q, QEvent::MouseButtonRelease, QPoint(to.x, to.y));
        page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }
    std::vector<BYTE> StoredRecord(int type)
    {
        std::vector<BYTE> record(size_t(SetupManager::GetTypeSize(type)), 0);
        EXPECT_TRUE(Site().LoadSetup(type, record.data())) << type;
        return record;
    }
    std::vector<BYTE> StoredFile(const char* name) const
    {
        return ReadAll<std::vector<BYTE>>(SiteFile(name));
    }
    // Per-camera picture sizes of the site's recording record (cameras from 0).
    void StorePictureSizes(std::initializer_list<std::pair<int, CSize>> sizes)
    {
        tagCAMRECSETUP rec{};
        ASSERT_TRUE(Site().LoadSetup(ST_cfgCameraRecording, &rec));
        for (const auto& [camera, size] : sizes)
        {
            rec.nWidth[camera] = size.cx;
            rec.nHeight[camera] = size.cy;
        }
        ASSERT_TRUE(Site().SaveSetup(ST_cfgCameraRecording, &rec));
    }
    static tagRECT Area(const std::vector<BYTE>& record15, int camera, int slot)
    {
        tagMDSETUPEX md{};
        std::memcpy(&md, record15.data(), sizeof md);
        const int32_t* r = md.area[camera].rect[slot];
        return tagRECT{r[0], r[1], r[2], r[3]};
    }

    // The site the sheet binds (none: the session's own).
    CSetupSite* m_pPageSite = nullptr;
};

// Opening the page and sending at once changes nothing at the site, even where the stored
// values lie between the controls' steps.
TEST_F(MotionPageTest, LookingAtTheCamerasRewritesNothing)
{
    Open({"--version", "4.010 Patch 1"});
    tagRECSETUP rec{};
    ASSERT_TRUE(Site().LoadSetup(ST_cfgRecording, &rec));
    rec.byTimeRange[0][0] = 77; // beyond its list
    rec.byContinuous[1] = 0;
    std::memset(rec.szFullOnMotion, 'x', sizeof rec.szFullOnMotion); // the whole field, no end
    ASSERT_TRUE(Site().SaveSetup(ST_cfgRecording, &rec));
    BYTE speed = 0; // below the slider
    ASSERT_TRUE(Site().SaveSetup(ST_cfgRecordingSpeed, &speed));
    // Flags the check boxes show as checked, whatever they hold.
    BYTE flags[32] = {2, 0x80};
    ASSERT_TRUE(Site().SaveSetup(ST_cfgAlarmRecording, flags));
    ASSERT_TRUE(Site().SaveSetup(ST_cfgPreAlarm, flags));
    const std::vector<BYTE> before11 = StoredRecord(ST_cfgRecording);
    const std::vector<BYTE> before24 = StoredRecord(ST_cfgRecordingSpeed);
    const std::vector<BYTE> before13 = StoredRecord(ST_cfgAlarmRecording);
    const std::vector<BYTE> before19 = StoredRecord(ST_cfgPreAlarm);
    const std::vector<BYTE> beforeAreas = StoredFile(CMotionSetupModel::MOTION_FILE);
    RunPage(
        [&](P& page)
        {
            ASSERT_TRUE(page.GetModel()->IsLoaded());
            EXPECT_EQ(page.GetCurrentCamera(), 1);
            Click(page, P::IDC_CAMERA_FIRST + 1);
            EXPECT_EQ(page.GetCurrentCamera(), 2);
            Click(page, P::IDC_CAMERA_FIRST);
            EXPECT_TRUE(page.Send());
        },
        "motion-setup-older-site.png");
    EXPECT_EQ(StoredRecord(ST_cfgRecording), before11);
    EXPECT_EQ(StoredRecord(ST_cfgRecordingSpeed), before24);
    EXPECT_EQ(StoredRecord(ST_cfgAlarmRecording), before13);
    EXPECT_EQ(StoredRecord(ST_cfgPreAlarm), before19);
    EXPECT_EQ(StoredFile(CMotionSetupModel::MOTION_FILE), beforeAreas);
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}

// Values edited by the controls for two cameras reach the site byte for byte.
TEST_F(MotionPageTest, EditsOfTwoCamerasReachTheSite)
{
    Open();
    // As long as the record's 40-byte field can hold with its end.
    const std::string kAllSixteen = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,";
    RunPage(
        [&](P& page)
        {
            ASSERT_TRUE(page.GetModel()->IsLoaded());
            page.GetDlgItem(P::IDC_SENSITIVITY)->SendMessage(TBM_SETPOS, TRUE, 2);
            page.CheckDlgButton(P::IDC_ALARM, BST_UNCHECKED);
            Click(page, P::IDC_BRIGHTNESS_UP);
            Click(page, P::IDC_BRIGHTNESS_UP);
            Click(page, P::IDC_CAMERA_FIRST + 1); // camera 2
            page.CheckDlgButton(P::IDC_CONTROL, BST_CHECKED);
            page.SetDlgItemText(P::IDC_CONTROL_OUTPUT, "3");
            page.SetDlgItemText(P::IDC_CONTROL_SECONDS, "20");
            Click(page, P::IDC_CONTRAST_DOWN);
            Click(page, P::IDC_AREA_CLEAR);
            Click(page, P::IDC_RED);
            page.SetDlgItemText(P::IDC_ROTATION, "10");
            Click(page, P::IDC_NO_FULL_SCREEN);
            // The list takes what the record's field holds, and no more, as it is typed.
            CWnd* list = page.GetDlgItem(int(P::IDC_FULL_ON_SENSOR));
            ASSERT_TRUE(list);
            auto* field = AfxWidgetOf(list->m_hWnd)->findChild<QLineEdit*>();
            ASSERT_TRUE(field);
            field->selectAll();
            for (char c : kAllSixteen + "17,")
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(QChar(c)),
                                    Qt::NoModifier);
            CString typed;
            page.GetDlgItemText(P::IDC_FULL_ON_SENSOR, typed);
            EXPECT_EQ(std::string(typed), kAllSixteen);
            EXPECT_TRUE(page.Send());
            CString label;
            page.GetDlgItemText(P::IDC_CONTRAST, label);
            EXPECT_EQ(label, CString("-1"));
        },
        "motion-setup.png");
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    tagMDSETUPEX md{};
    ASSERT_TRUE(Site().LoadSetup(ST_cfgMotionDetection, &md));
    EXPECT_EQ(md.bySensitivity[0], 45);
    EXPECT_EQ(md.byUpdate[0], 1);
    EXPECT_EQ(md.byUpdate[1], 1) << "its areas went";
    EXPECT_EQ(md.byUpdate[2], 0);
    EXPECT_EQ(md.area[1].rect[0][3], 0);
    EXPECT_EQ(md.area[0].rect[0][3], 236) << "camera 1 keeps its area";
    const std::vector<BYTE> alarm = StoredRecord(ST_cfgAlarmRecording);
    EXPECT_EQ(alarm[0], 0);
    EXPECT_EQ(alarm[1], 1);
    tagMOTIONCTRL control{};
    ASSERT_TRUE(Site().LoadSetup(ST_cfgMotionControl, &control));
    EXPECT_EQ(control.byUse[0], 0);
    EXPECT_EQ(control.byUse[1], 1);
    EXPECT_EQ(control.nOutput[1], 3);
    EXPECT_EQ(control.nSeconds[1], 20);
    const std::vector<BYTE> capture = StoredFile(CCaptureFile::NAME);
    ASSERT_EQ(capture.size(), sizeof(tagCAPTUREFILE));
    tagCAPTUREFILE file{};
    std::memcpy(&file, capture.data(), sizeof file);
    EXPECT_EQ(file.chBrightness[0], 2);
    EXPECT_EQ(file.chContrast[1], -1);
    tagRECSETUP rec{};
    ASSERT_TRUE(Site().LoadSetup(ST_cfgRecording, &rec));
    EXPECT_EQ(rec.nMotionAreaColor, 1);
    EXPECT_EQ(rec.szFullOnMotion[0], '\0');
    EXPECT_EQ(
        std::string(rec.szFullOnSensor, strnlen(rec.szFullOnSensor, sizeof rec.szFullOnSensor)),
        kAllSixteen);
    tagSCREENDIVISION division{};
    ASSERT_TRUE(Site().LoadSetup(ST_cfgScreenDivision, &division));
    EXPECT_EQ(division.nRotationTime, 10);
}

// Areas drawn and moved with the mouse over a D1 and a CIF picture are stored in the cameras'
// picture pixels; one dragged wholly out of the picture is removed and the later ones move down.
TEST_F(MotionPageTest, AreasDrawnAndMovedWithTheMouseOnCifAndD1Pictures)
{
    SetProtocolTimeoutScale(0.5); // the site encodes the pictures first
    Open({"--picture", "1:704x480", "--picture", "2:352x240:mjpeg"});
    StorePictureSizes({{0, CSize(704, 480)}, {1, CSize(352, 240)}});
    RunPage(
        [&](P& page)
        {
            ASSERT_TRUE(page.GetModel()->IsLoaded());
            EXPECT_EQ(page.GetPicture().GetSize(), CSize(704, 480));
            EXPECT_EQ(page.GetShownSize(), CSize(352, 240));
            Click(page, P::IDC_AREA_CLEAR);
            DrawArea(page, CPoint(30, 30), CPoint(130, 90));
            EXPECT_EQ(page.GetTrackerRect(0), CRect(30, 30, 130, 90));
            // Too small, and outside the picture: nothing.
            DrawArea(page, CPoint(200, 200), CPoint(204, 203));
            PressOutside(page, CPoint(380, 30));
            EXPECT_EQ(page.GetTrackerRect(1).right, 0);
            // Cut at the picture's edge, and to whole steps of 4 at the far side.
            DrawArea(page, CPoint(300, 200), CPoint(500, 400));
            EXPECT_EQ(page.GetTrackerRect(1), CRect(300, 200, 372, 260));
            DrawArea(page, CPoint(150, 150), CPoint(201, 203));
            EXPECT_EQ(page.GetTrackerRect(2), CRect(150, 150, 198, 202));

            Click(page, P::IDC_CAMERA_FIRST + 1); // the CIF camera, another codec
            EXPECT_EQ(page.GetPicture().GetSize(), CSize(352, 240));
            Click(page, P::IDC_AREA_CLEAR);
            DrawArea(page, CPoint(30, 30), CPoint(130, 90));
            DrawArea(page, CPoint(200, 100), CPoint(260, 160));
            // The first area moved wholly off the picture is removed; the second moves down.
            DragArea(page, CPoint(80, 60), CPoint(700, 500));
            EXPECT_EQ(page.GetTrackerRect(0), CRect(200, 100, 260, 160));
            EXPECT_EQ(page.GetTrackerRect(1).right, 0);
            EXPECT_TRUE(page.Send());
        },
        "motion-setup-areas.png");
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    const std::vector<BYTE> md = StoredRecord(ST_cfgMotionDetection);
    EXPECT_EQ(CRect(Area(md, 0, 0)), CRect(20, 20, 220, 140));
    EXPECT_EQ(CRect(Area(md, 0, 1)), CRect(560, 360, 704, 480));
    EXPECT_EQ(CRect(Area(md, 0, 2)), CRect(260, 260, 356, 364));
    EXPECT_EQ(Area(md, 0, 3).bottom, 0);
    EXPECT_EQ(CRect(Area(md, 1, 0)), CRect(180, 80, 240, 140));
    EXPECT_EQ(Area(md, 1, 1).bottom, 0);
}

// Counts the paints of a window, its own WM_PAINT handled or not (a window procedure before its
// own).
int g_nPaints = 0;
WNDPROC g_pfnPagePaint = nullptr;
LRESULT CALLBACK CountPaints(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_nPaints += message == WM_PAINT;
    return ::CallWindowProc(g_pfnPagePaint, hwnd, message, wParam, lParam);
}

// A new area drawn with the mouse is shown at every move of the drag, not only at its end.
TEST_F(MotionPageTest, TheBandOfANewAreaIsDrawnAtEveryMove)
{
    Open({"--picture", "1:704x480"});
    StorePictureSizes({{0, CSize(704, 480)}});
    RunPage(
        [&](P& page)
        {
            ASSERT_TRUE(page.GetModel()->IsLoaded());
            Click(page, P::IDC_AREA_CLEAR);
            QWidget* q = AfxWidgetOf(page.m_hWnd);
            ASSERT_NE(q, nullptr);
            constexpr int kMoves = 10;
            for (int move = 1; move <= kMoves; ++move)
                Post(q, QEvent::MouseMove, QPoint(40 + 8 * move, 40 + 6 * move));
            Post(q, QEvent::MouseButtonRelease, QPoint(40 + 8 * kMoves, 40 + 6 * kMoves));
            g_nPaints = 0;
            g_pfnPagePaint = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(
                page.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountPaints)));
            page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
            page.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(41, 41));
            ::SetWindowLongPtr(page.m_hWnd, GWLP_WNDPROC,
                               reinterpret_cast<LONG_PTR>(g_pfnPagePaint));
            page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40 + 8 * kMoves, 40 + 6 * kMoves));
            EXPECT_GE(g_nPaints, kMoves);
            EXPECT_EQ(page.GetTrackerRect(0).BottomRight(), CPoint(120, 100));
        },
        "motion-setup-band.png");
}

// Moving one area, or drawing a new one, stores that area alone: the others stay as the site
// holds them, even where they lie between the steps the shown picture can draw.
TEST_F(MotionPageTest, MovingOrDrawingOneAreaStoresThatAreaAlone)
{
    Open();
    StorePictureSizes({{0, CSize(704, 480)}});
    {
        // The areas as the site's own page left them; the grid as every Send refreshes it.
        CMotionSetupModel seed(&Site());
        ASSERT_TRUE(seed.Load());
        seed.ClearAreas(0);
        ASSERT_TRUE(seed.Motion().SetArea(0, 0, tagRECT{401, 201, 603, 347}));
        ASSERT_TRUE(seed.Motion().SetArea(0, 1, tagRECT{100, 100, 196, 196}));
        ASSERT_FALSE(seed.Send().Failed());
    }
    const std::vector<BYTE> before = StoredRecord(ST_cfgMotionDetection);
    RunPage(
        [&](P& page)
        {
            ASSERT_TRUE(page.GetModel()->IsLoaded());
            ASSERT_EQ(page.GetShownSize(), CSize(352, 240));
            // Area 2 is shown at (70, 70)-(118, 118): dragged by its middle 40 pixels on.
            DragArea(page, CPoint(94, 94), CPoint(134, 134));
            EXPECT_EQ(page.GetTrackerRect(1), CRect(110, 110, 158, 158));
            DrawArea(page, CPoint(40, 160), CPoint(81, 201));
            EXPECT_EQ(page.GetTrackerRect(2), CRect(40, 160, 80, 200));
            EXPECT_TRUE(page.Send());
        },
        "motion-setup-one-area.png");
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    tagMDSETUPEX expected{};
    std::memcpy(&expected, before.data(), sizeof expected);
    const int32_t moved[4] = {180, 180, 276, 276};
    const int32_t drawn[4] = {40, 280, 120, 360};
    std::memcpy(expected.area[0].rect[1], moved, sizeof moved);
    std::memcpy(expected.area[0].rect[2], drawn, sizeof drawn);
    expected.byUpdate[0] = 1;
    EXPECT_EQ(StoredRecord(ST_cfgMotionDetection), RecordBytes(expected));
}

// A stored end hour of 24 keeps the minutes stored beside it, and their list stays open, until the
// operator chooses the hour again; an unchanged Send stores nothing and writes no audit record,
// even where flags hold more than the check boxes show.
TEST_F(MotionPageTest, AStoredEndOfDayKeepsItsMinutesUntilTheHourIsChosenAgain)
{
    Open();
    constexpr int kEndHour[] = {2, 6, 10}, kEndMinute[] = {3, 7, 11};
    constexpr BYTE kThirty = 3, kEndOfDay = 24;
    tagRECSETUP rec{};
    ASSERT_TRUE(Site().LoadSetup(ST_cfgRecording, &rec));
    for (int range = 0; range < 3; ++range)
    {
        rec.byTimeRange[kEndHour[range]][0] = kEndOfDay;
        rec.byTimeRange[kEndMinute[range]][0] = kThirty;
    }
    ASSERT_TRUE(Site().SaveSetup(ST_cfgRecording, &rec));
    BYTE alarm[32] = {2};
    ASSERT_TRUE(Site().SaveSetup(ST_cfgAlarmRecording, alarm));
    tagMOTIONCTRL control{};
    ASSERT_TRUE(Site().LoadSetup(ST_cfgMotionControl, &control));
    control.byUse[0] = 2;
    ASSERT_TRUE(Site().SaveSetup(ST_cfgMotionControl, &control));
    const std::vector<BYTE> before11 = StoredRecord(ST_cfgRecording);
    const std::vector<BYTE> before13 = StoredRecord(ST_cfgAlarmRecording);
    const std::vector<BYTE> before43 = StoredRecord(ST_cfgMotionControl);
    AuditingSite site(Site());
    m_pPageSite = &site;
    constexpr UINT kAlarmEndHour = 1202, kAlarmEndMinute = 1203;
    RunPage(
        [&](P& page)
        {
            ASSERT_TRUE(page.GetModel()->IsLoaded());
            auto minute = [&]
            { return page.GetDlgItem(kAlarmEndMinute)->SendMessage(CB_GETCURSEL); };
            EXPECT_EQ(minute(), kThirty);
            EXPECT_TRUE(page.GetDlgItem(kAlarmEndMinute)->IsWindowEnabled());
            Click(page, P::IDC_CAMERA_FIRST + 1);
            Click(page, P::IDC_CAMERA_FIRST);
            EXPECT_EQ(minute(), kThirty);
            EXPECT_TRUE(page.Send());
            EXPECT_EQ(minute(), kThirty);
            EXPECT_TRUE(page.GetDlgItem(kAlarmEndMinute)->IsWindowEnabled());
            EXPECT_EQ(StoredRecord(ST_cfgRecording), before11);
            EXPECT_TRUE(site.m_audits.empty()) << site.m_audits.front();

            // Chosen again, the end of the day has no minutes.
            CWnd* hour = page.GetDlgItem(kAlarmEndHour);
            hour->SendMessage(CB_SETCURSEL, WPARAM(kEndOfDay));
            page.SendMessage(WM_COMMAND, MAKEWPARAM(kAlarmEndHour, CBN_SELCHANGE),
                             LPARAM(hour->m_hWnd));
            EXPECT_EQ(minute(), 0);
            EXPECT_FALSE(page.GetDlgItem(kAlarmEndMinute)->IsWindowEnabled());
            EXPECT_TRUE(page.Send());
        },
        "motion-setup-end-of-day.png");
    m_pPageSite = nullptr;
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    std::vector<BYTE> expected11 = before11;
    expected11[offsetof(tagRECSETUP, byTimeRange) + 32 * kEndMinute[2]] = 0;
    EXPECT_EQ(StoredRecord(ST_cfgRecording), expected11);
    EXPECT_EQ(StoredRecord(ST_cfgAlarmRecording), before13);
    EXPECT_EQ(StoredRecord(ST_cfgMotionControl), before43);
    EXPECT_EQ(site.m_audits, std::vector<std::string>{CMotionSetupModel::AUDIT_MESSAGE});
}

// Without the motion control record its controls are off and nothing stands in for it; a store
// the site refuses is reported.
TEST_F(MotionPageTest, AControlRecordThatDidNotLoadIsNeverStoredAndARefusalIsReported)
{
    Open({"--refuse-setup", std::to_string(ST_cfgMotionControl), "--refuse-store",
          std::to_string(ST_cfgAlarmRecording)});
    const auto file43 = SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgMotionControl));
    const std::vector<BYTE> before = ReadAll<std::vector<BYTE>>(file43);
    RunPage(
        [&](P& page)
        {
            ASSERT_TRUE(page.GetModel()->IsLoaded());
            EXPECT_FALSE(page.GetDlgItem(P::IDC_CONTROL)->IsWindowEnabled());
            page.CheckDlgButton(P::IDC_CONTROL, BST_CHECKED);
            page.CheckDlgButton(P::IDC_ALARM, BST_UNCHECKED);
            EXPECT_FALSE(page.Send());
        },
        "motion-setup-refused.png");
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(file43), before);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_SETUP_SEND_FAILED")));
    // The wait cursor shows until the Send ends, its report included, and goes with it.
    EXPECT_EQ(m_waitAtBox, std::vector<BOOL>{TRUE});
    EXPECT_FALSE(AfxIsWaitCursorShown());
}

// The inputs no control of the page sends still work as their handlers say: continuous recording
// for cameras 1 to 16, the delay rows' steps, the picture retry and the inert scroll handler.
TEST_F(MotionPageTest, HandlersWithoutTheirControlsStillWork)
{
    Open({"--version", "4.010 Patch 1"});
    m_answer = IDYES;
    RunPage(
        [&](P& page)
        {
            ASSERT_TRUE(page.GetModel()->IsLoaded());
            page.OnTimer(P::RETRY_TIMER);
            EXPECT_NE(page.GetPicture().GetPicture(), nullptr);
            page.OnMotionFree();
            EXPECT_TRUE(page.IsDlgButtonChecked(P::IDC_CONTINUOUS));
            page.SendMessage(WM_COMMAND, MAKEWPARAM(P::IDC_HDELAY_UP, BN_CLICKED), 0);
            page.SendMessage(WM_COMMAND, MAKEWPARAM(P::IDC_VDELAY_DOWN, BN_CLICKED), 0);
            CString label;
            page.GetDlgItemText(P::IDC_HDELAY, label);
            EXPECT_EQ(label, CString("-1")) << "the horizontal delay shows negated";
            page.GetDlgItemText(P::IDC_VDELAY, label);
            EXPECT_EQ(label, CString("-1"));
            page.SetDlgItemText(P::IDC_SENSITIVITY_LABEL, "x");
            page.OnHScroll(SB_THUMBTRACK, 0, nullptr);
            page.GetDlgItemText(P::IDC_SENSITIVITY_LABEL, label);
            EXPECT_EQ(label, CString("x"));
            EXPECT_TRUE(page.Send());
        },
        "motion-setup-handlers.png");
    tagRECSETUP rec{};
    ASSERT_TRUE(Site().LoadSetup(ST_cfgRecording, &rec));
    tagMDSETUP16 md{};
    const std::vector<BYTE> file = StoredFile(CMotionSetupModel::MOTION_FILE);
    ASSERT_EQ(file.size(), sizeof md);
    std::memcpy(&md, file.data(), sizeof md);
    for (int camera = 0; camera < 16; ++camera)
    {
        EXPECT_EQ(rec.byContinuous[camera], 1) << camera;
        EXPECT_EQ(md.byUpdate[camera], 1) << camera;
    }
    tagCAPTUREFILE capture{};
    const std::vector<BYTE> captured = StoredFile(CCaptureFile::NAME);
    ASSERT_EQ(captured.size(), sizeof capture);
    std::memcpy(&capture, captured.data(), sizeof capture);
    EXPECT_EQ(capture.chHorizontalDelay[0], 1);
    EXPECT_EQ(capture.chVerticalDelay[0], -1);
}

// A record or file that did not load leaves the page disabled, says what did not come and sends
// nothing.
TEST_F(MotionPageTest, WhatDidNotLoadIsSaidAndNothingIsSent)
{
    const struct
    {
        std::vector<std::string> args;
        const char* key;
    } cases[] = {
        {{"--refuse-file", CCaptureFile::NAME}, "_IDS_MSG_C_FILE_CAPTURE"},
        {{"--refuse-setup", std::to_string(ST_cfgScreenDivision)}, "_IDS_MSG_C_FILE_CAPTURE"},
        {{"--version", "4.010 Patch 1", "--refuse-file", CMotionSetupModel::MOTION_FILE},
         "_IDS_MSG_C_FILE_MD"},
        {{"--refuse-setup", std::to_string(ST_cfgRecording)}, "_IDS_SETUP_LOAD_FAILED"},
        {{"--refuse-setup", std::to_string(ST_cfgHardware)}, "_IDS_MSG_C_FILE_HW"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        m_sim.Kill(SIGKILL);
        TearDown();
        SetUp();
        Open(c.args);
        const std::vector<BYTE> before = StoredRecord(ST_cfgAlarmRecording);
        const std::vector<BYTE> beforeAreas = StoredRecord(ST_cfgMotionDetection);
        RunPage(
            [&](P& page)
            {
                EXPECT_FALSE(page.GetModel()->IsLoaded());
                EXPECT_FALSE(page.GetDlgItem(P::IDC_SEND)->IsWindowEnabled());
                EXPECT_TRUE(page.GetDlgItem(IDC_SETUP_PAGE_CLOSE)->IsWindowEnabled());
                page.CheckDlgButton(P::IDC_ALARM, BST_UNCHECKED);
                // Nor does the mouse draw an area.
                DrawArea(page, CPoint(30, 30), CPoint(130, 90));
                EXPECT_EQ(page.GetTrackerRect(0).right, 0);
                page.Send();
            },
            "motion-setup-not-loaded.png");
        ASSERT_FALSE(m_boxes.empty());
        EXPECT_EQ(m_boxes.front(), std::string(CLangManager::LoadString(c.key)));
        EXPECT_EQ(StoredRecord(ST_cfgAlarmRecording), before);
        EXPECT_EQ(StoredRecord(ST_cfgMotionDetection), beforeAreas);
        m_boxes.clear();
    }
}

// The picture of a frame record that is none is not shown; the one held stays.
TEST(MotionPictureTest, ABlockThatIsNoFrameRecordIsRefused)
{
    CMotionPicture picture;
    const std::vector<BYTE> garbage(600, 0x5A);
    for (BOOL newIndex : {TRUE, FALSE})
    {
        EXPECT_EQ(picture.Take(garbage.data(), DWORD(garbage.size()), newIndex),
                  CMotionPicture::PICTURE_REFUSED);
        EXPECT_EQ(picture.Take(garbage.data(), 3, newIndex), CMotionPicture::PICTURE_REFUSED);
        EXPECT_EQ(picture.Take(nullptr, 0, newIndex), CMotionPicture::PICTURE_REFUSED);
    }
    EXPECT_EQ(picture.GetPicture(), nullptr);
    EXPECT_FALSE(picture.HasDecoder());
}
} // namespace

namespace
{
// The recording page of the same sheet makes camera 1 large after the motion page opened: the
// area drawn next and the grid sent take camera 1's picture size as the site now holds it.
TEST_F(MotionPageTest, AreasTakeThePictureSizeTheRecordingPageStored)
{
    Open();
    UseSiteContext(1016, 4);
    m_answer = IDYES; // a frame-rate warning the large camera may bring
    P motion;
    CRemoteRecordingSetup recording;
    OnePageSheet sheet(&Site());
    sheet.AddPage(&motion);
    sheet.AddPage(&recording);
    g_pRemoteSetupSheet = &sheet;
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            if (&window != &sheet)
                return IDCANCEL;
            EXPECT_TRUE(motion.GetModel() && motion.GetModel()->IsLoaded());
            sheet.SetActivePage(&recording);
            const int large =
                recording.GetModel()->ResolutionCodeToIndex(CRecordingSetupModel::CODE_LARGE);
            Choose(recording, CRemoteRecordingSetup::IDC_RESOLUTION_FIRST, large, CBN_SELCHANGE);
            Click(recording, CRemoteRecordingSetup::IDC_SEND);
            sheet.SetActivePage(&motion);
            Click(motion, P::IDC_AREA_DRAW);
            EXPECT_TRUE(motion.Send());
            sheet.EndDialog(IDCANCEL);
            return IDCANCEL;
        });
    sheet.DoModal();
    g_pRemoteSetupSheet = nullptr;
    AfxSetModalHook(nullptr);
    tagCAMRECSETUP cameras{};
    ASSERT_TRUE(Site().LoadSetup(ST_cfgCameraRecording, &cameras));
    ASSERT_EQ(cameras.byResolution[0], CRecordingSetupModel::CODE_LARGE);
    ASSERT_EQ(CSize(cameras.nWidth[0], cameras.nHeight[0]), CSize(640, 240)); // NTSC
    const std::vector<BYTE> md = StoredRecord(ST_cfgMotionDetection);
    // The whole 640 x 240 picture, shown at half its width, less the border.
    EXPECT_EQ(CRect(Area(md, 0, 0)), CRect(8, 4, 632, 236));
    CMotionDetectionInfoEx sent, gridded;
    std::memcpy(&sent.MDSetupEx, md.data(), sizeof sent.MDSetupEx);
    CMotionDetectionInfoEx::CopyData(&gridded.MDSetupEx, &sent.MDSetupEx);
    ASSERT_TRUE(gridded.UpdateSize(640, 240, CMotionSetupModel::MOTION_GRID_STEP, 0));
    EXPECT_TRUE(CMotionDetectionInfoEx::SameData(sent.MDSetupEx, gridded.MDSetupEx))
        << "camera 1's grid is that of its large picture";
}

// "Now Screen" keeps the page's controls off while the picture is fetched: nothing of the page
// runs inside the fetch's wait.
TEST_F(MotionPageTest, NowScreenKeepsTheControlsOffWhileItFetches)
{
    Open();
    RunPage(
        [&](P& page)
        {
            ASSERT_TRUE(page.GetModel()->IsLoaded());
            const UINT ids[] = {P::IDC_SEND,           P::IDC_AREA_CLEAR,    P::IDC_AREA_DRAW,
                                P::IDC_AREA_CLEAR_ALL, P::IDC_AREA_DRAW_ALL, P::IDC_NOW_SCREEN};
            std::vector<UINT> enabledDuring;
            bool ran = false;
            // Runs at the first message the fetch's wait dispatches.
            QTimer::singleShot(0,
                               [&]
                               {
                                   ran = true;
                                   for (UINT id : ids)
                                       if (Enabled(page, id))
                                           enabledDuring.push_back(id);
                               });
            Click(page, P::IDC_NOW_SCREEN);
            EXPECT_TRUE(ran);
            EXPECT_TRUE(enabledDuring.empty()) << enabledDuring.front();
            for (UINT id : ids)
                EXPECT_TRUE(Enabled(page, id)) << id;
            EXPECT_NE(page.GetPicture().GetPicture(), nullptr);
        },
        "motion-setup-now-screen.png");
}

// The texts and the handlers of controls the template hides: the slider's text, the "Motion
// Free" box with its caption, and the horizontal delay shown negated after its buttons, stepped
// or not.
TEST_F(MotionPageTest, TextsOfTheSliderTheMotionFreeBoxAndTheDelayRow)
{
    tagCAPTUREFILE seeded{};
    seeded.nWidth = 320;
    seeded.nHeight = 240;
    seeded.chHorizontalDelay[0] = 126; // ">" stops here
    const fs::path seed = m_dir / "capture.seed";
    WriteAll(seed, RecordBytes(seeded));
    Open({"--seed-file", std::string(CCaptureFile::NAME) + "=" + seed.string()});
    std::vector<std::string> captions;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& info)
        {
            m_boxes.push_back(info.text);
            captions.push_back(info.caption);
            return IDNO;
        });
    RunPage(
        [&](P& page)
        {
            ASSERT_TRUE(page.GetModel()->IsLoaded());
            CString text;
            page.GetDlgItemText(P::IDC_SENSITIVITY, text);
            EXPECT_EQ(std::string(text), Key("_IDS_REMOTE_MOTION_C_SLIDER_SENSITIVITY"));
            page.OnMotionFree();
            page.GetDlgItemText(P::IDC_HDELAY, text);
            EXPECT_EQ(text, CString("126"));
            page.SendMessage(WM_COMMAND, MAKEWPARAM(P::IDC_HDELAY_UP, BN_CLICKED), 0);
            page.GetDlgItemText(P::IDC_HDELAY, text);
            EXPECT_EQ(text, CString("-126"));
        },
        "motion-setup-hidden-texts.png");
    EXPECT_EQ(m_boxes, std::vector<std::string>{Key("_IDS_MSG_MOTION_FREE")});
    EXPECT_EQ(captions, std::vector<std::string>{Key("_IDS_MSG_ADVICE")});
}
} // namespace
