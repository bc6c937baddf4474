/*
 * Runs the remote page on which a user sets motion detection and recording for each camera of a
 * site. OnInitDialog builds a CMotionSetupModel from the current site, loads it, and lets
 * InitControls fill the window. From then on data moves in a loop: SaveCameraSettings copies the
 * shown controls into the model under m_nCamera, and ShowCameraSettings copies the next camera's
 * values out again. Detection areas live twice, as trackers in page coordinates and as records in
 * the model, and both must keep the same slot order. Edits stay in the model until Send passes
 * them to the site. Waits and fetches may handle messages, so controls are switched off before
 * them.
 */
#include "devicesetup/RemoteMotionSetup.h"

#include "afx/DataExchange.h"
#include "afx/WaitCursor.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageSkin.h"
#include "devicesetup/SetupPageUi.h"
#include "devicesetup/SetupResource.h"
#include "devicesetup/SetupSite.h"
#include "devicesetup/SkinLayout.h"
#include "lang/LangManager.h"
#include "session/CommLAN.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteModelCameras.h"
#include "session/WaitWithMessagePump.h"
#include "win/CodePage.h"
#include "win/HtmlHelp.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace
{
using P = CRemoteMotionSetup;

// What the page waits after its trackers are made, by the link (a modem needs longer).
constexpr DWORD kLanSettleMs = 100;
constexpr DWORD kModemSettleMs = 500;
// Send lets the controls settle before it reads them.
constexpr DWORD kSendSettleMs = 10;
// The retry's pause before the areas are shown again.
constexpr DWORD kRetryPauseMs = 10;
// The repaint of a camera change covers the largest shown picture.
constexpr int kPictureRepaintWidth = 385;
// Together with the width this is one pixel more each way than the 384 x 288 room the template
// keeps free for the picture.
constexpr int kPictureRepaintHeight = 289;
using M = CMotionSetupModel;
// The sensitivity's line size as the site's own page has it.
constexpr int kSensitivityLineSize = 50;
// A full-screen text takes what its record field holds with the text's end.
constexpr size_t kFullScreenChars = sizeof(tagRECSETUP::szFullOnMotion) - 1;
// One limit serves both full-screen texts: OnInitDialog and FillLists loop over the two lists with
// the same character count. If the record fields ever differ in size, the build stops here and the
// loops need a limit each.
static_assert(sizeof(tagRECSETUP::szFullOnSensor) - 1 == kFullScreenChars);
// The first list of a time range (its start hour), and its end hour list.
UINT RangeList(int nRange)
{
    // A range owns four consecutive ids: start hour, start minute, end hour, end minute.
    // FillLists, EnableModeControls and the template address the lists as this id plus 0 to 3, so
    // the order can't change in one place alone.
    return UINT(P::IDC_RANGE_FIRST + nRange * M::LISTS_PER_RANGE);
}
UINT EndHourList(int nRange)
{
    // The matching end minute list is this id plus 1, which KeepEndOfDayMinutesOff and
    // OnEndHourChanged rely on.
    return RangeList(nRange) + M::END_HOUR_LIST;
}
// The areas' look: a solid border, hatched inside, its resize handles within the area (none
// stands out over the page beside a picture's edge).
constexpr UINT kAreaTrackerStyle =
    CRectTracker::solidLine | CRectTracker::resizeInside | CRectTracker::hatchInside;
// A new area starts this large while it is drawn.
constexpr int kNewAreaStart = 4;
// The border around the picture that a drag repaints.
constexpr int kDragRepaintBorder = 4;
// The area buttons repaint the picture and the trackers' handles, which stand outside it.
constexpr int kButtonRepaintBorder = 10;
// The camera buttons stand in rows of four, 36 pixels apart, 10 pixels inside their frame.
constexpr int kCameraColumns = 4;
constexpr int kCameraRowPitch = 36;
constexpr int kCameraInset = 10;
constexpr int kSeparatorX = 12;

// Starts with a backslash because it is appended to SetupWorkingFolder(); the same goes for the
// animation below.
const char kHelpTopic[] = "\\Manual\\help.chm::/Overview_2_13.htm";
const char kWaitAnimation[] = "\\Data\\findcomp.avi";

// Controls the template keeps hidden: the page never shows them.
const std::initializer_list<UINT> kHiddenByTemplate = {P::IDC_MOTION_FREE,
                                                       1014,
                                                       1015,
                                                       1016,
                                                       1024,
                                                       P::IDC_PREV_CAMERA,
                                                       P::IDC_SENSITIVITY_LABEL,
                                                       1089,
                                                       P::IDC_VDELAY_DOWN,
                                                       P::IDC_VDELAY_UP,
                                                       P::IDC_HDELAY_UP,
                                                       P::IDC_HDELAY_DOWN,
                                                       P::IDC_VDELAY,
                                                       P::IDC_HDELAY,
                                                       1032,
                                                       1215,
                                                       2325,
                                                       107,
                                                       1017,
                                                       1119,
                                                       1120,
                                                       1121,
                                                       1122,
                                                       1123,
                                                       P::IDC_SPEED,
                                                       1156,
                                                       1157,
                                                       1158,
                                                       P::IDC_SPEED_LABEL,
                                                       2050,
                                                       2051};

// Sites that record by their schedule have none of these.
const std::initializer_list<UINT> kRecordingTypeControls = {P::IDC_USE_MOTION,
                                                            P::IDC_CONTINUOUS,
                                                            P::IDC_PRE_ALARM,
                                                            1192,
                                                            1193,
                                                            1194,
                                                            1195,
                                                            1196,
                                                            1197,
                                                            1198,
                                                            1199,
                                                            1063,
                                                            1064,
                                                            1065,
                                                            1066,
                                                            1067,
                                                            1068,
                                                            1069,
                                                            1070};

// The time ranges' column on the right: each range takes three rows; the lists and their units.
constexpr int kRangeLeft = 612;
constexpr int kRangeWidth = 160;
constexpr int kRangesTop = 152;
// Holds a title and two rows of lists. The three ranges start at y 152, 226 and 300, and
// InitControls reuses this height to move the control output below them.
constexpr int kRangeHeight = 74;
constexpr int kRangeListLeft = 656;
// With the left edge at 656, the hour list takes 656 to 700, the minute list starts at 702 and its
// unit text at 750.
constexpr int kRangeListWidth = 44;

// The control output group with its captions. InitControls moves or hides the group as a whole and
// EnableControls switches it, so a control added to the group belongs in this list too.
const std::initializer_list<UINT> kControlOutputControls = {
    P::IDC_CONTROL,         1792, P::IDC_CONTROL_HOURS, 1600, P::IDC_CONTROL_MINUTES, 1601,
    P::IDC_CONTROL_SECONDS, 1800, P::IDC_CONTROL_OUTPUT};

// Builds the dialog in code from fixed coordinates. Places that depend on the kind of site or on a
// skin are corrected later by InitControls and ApplySkin, so the numbers here describe the plain
// page before either has run.
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(P::IDD, "Motion Setup");
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // The user may type a value that the list doesn't offer. Number reads such fields as text, so
    // the items are suggestions; lists made with kList are read by index instead.
    constexpr DWORD kTyped = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kTypedText = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
    constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

    // The picture's room (20, 20, 384 x 288) stays free of controls.
    add("BUTTON", "Now Screen", P::IDC_NOW_SCREEN, 20, 316, 120, 26, kPush);
    add("BUTTON", "All Camera setup", 1080, 8, 350, 404, 84, BS_GROUPBOX);
    add("STATIC", "", 1079, 16, 368, 388, 18, SS_LEFT);
    add("BUTTON", "Area Clear", P::IDC_AREA_CLEAR, 16, 394, 92, 26, kPush);
    add("BUTTON", "Area Draw", P::IDC_AREA_DRAW, 112, 394, 92, 26, kPush);
    add("BUTTON", "Clear(Full)", P::IDC_AREA_CLEAR_ALL, 208, 394, 96, 26, kPush);
    add("BUTTON", "Draw(Full)", P::IDC_AREA_DRAW_ALL, 308, 394, 96, 26, kPush);

    add("BUTTON", "Screen Adjust", 1075, 8, 438, 260, 100, BS_GROUPBOX);
    const struct
    {
        UINT title, down, label, up;
        const char* name;
    } rows[] = {
        {1076, P::IDC_BRIGHTNESS_DOWN, P::IDC_BRIGHTNESS, P::IDC_BRIGHTNESS_UP, "Brightness"},
        {1078, P::IDC_HUE_DOWN, P::IDC_HUE, P::IDC_HUE_UP, "Hue"},
        {1077, P::IDC_CONTRAST_DOWN, P::IDC_CONTRAST, P::IDC_CONTRAST_UP, "Contrast"},
        {1215, P::IDC_VDELAY_DOWN, P::IDC_VDELAY, P::IDC_VDELAY_UP, "V Delay"},
        {1032, P::IDC_HDELAY_DOWN, P::IDC_HDELAY, P::IDC_HDELAY_UP, "H Delay"}};
    for (int row = 0; row < 5; ++row)
    {
        // Five rows share three places. Rows 3 and 4, the two delays, land on the places of rows 0
        // and 1: row 4 gives 4 % 3 = 1 and y = 484, where Hue stands. This works because every
        // control of the delay rows is in kHiddenByTemplate.
        const int y = 456 + (row % 3) * 28;
        add("STATIC", rows[row].name, rows[row].title, 16, y + 3, 90, 18, SS_LEFT);
        add("BUTTON", "<", rows[row].down, 108, y, 26, 24, kPush);
        add("STATIC", "0", rows[row].label, 136, y + 3, 40, 18, SS_CENTER);
        add("BUTTON", ">", rows[row].up, 178, y, 26, 24, kPush);
    }
    add("BUTTON", "Default", P::IDC_DEFAULT, 208, 484, 54, 26, kPush);
    add("BUTTON", "", 1089, 208, 512, 54, 20, kCheck);

    add("BUTTON", "Camera", P::IDC_CAMERA_FRAME, 420, 8, 180, 330, BS_GROUPBOX);
    static const char* const kNumbers[P::CAMERAS] = {
        "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
        "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22",
        "23", "24", "25", "26", "27", "28", "29", "30", "31", "32"};
    // Buttons fill rows of four. Button 6 has index 5, so column 1 and row 1, and stands at x =
    // 474, y = 64. Button ids are consecutive, which lets one handler cover them and turn an id
    // back into a camera number.
    for (int camera = 0; camera < P::CAMERAS; ++camera)
        add("BUTTON", kNumbers[camera], P::IDC_CAMERA_FIRST + camera,
            430 + (camera % kCameraColumns) * 44, 28 + (camera / kCameraColumns) * 36, 36, 28,
            BS_AUTOCHECKBOX | BS_PUSHLIKE);

    add("STATIC", "Sensitivity", 1060, 612, 8, 160, 18, SS_LEFT);
    add("STATIC", "Less", 1062, 612, 32, 34, 18, SS_LEFT);
    add(TRACKBAR_CLASS, "", P::IDC_SENSITIVITY, 646, 28, 90, 26, WS_TABSTOP);
    add("STATIC", "More", 1061, 738, 32, 34, 18, SS_LEFT);
    // Overlaps the "Use motion" button below, which does no harm since kHiddenByTemplate keeps
    // this label out of sight.
    add("STATIC", "", P::IDC_SENSITIVITY_LABEL, 612, 56, 40, 18, SS_LEFT);
    // WS_GROUP here and on the Alarm box two lines on bounds the radio group to this button and
    // "Continuous". Without the second one, the group would run on into the controls that follow.
    add("BUTTON", "Use motion", P::IDC_USE_MOTION, 612, 60, 160, 20,
        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    add("BUTTON", "Continuous", P::IDC_CONTINUOUS, 612, 82, 160, 20, BS_AUTORADIOBUTTON);
    add("BUTTON", "Alarm(M)", P::IDC_ALARM, 612, 106, 160, 20, kCheck | WS_GROUP);
    add("BUTTON", "Pre Alram", P::IDC_PRE_ALARM, 612, 128, 160, 20, kCheck);

    // The three ranges, the alarm range first (the only one sites recording by their schedule
    // show), each in rows of its own: its title ("... from (h)"), the start hour and minute lists
    // with their unit, then "to (h)" with the end hour and minute lists and their unit.
    const UINT rangeLabels[P::RANGES][4] = {
        {1067, 1068, 1069, 1070}, {1063, 1064, 1065, 1066}, {1071, 1072, 1073, 1074}};
    // Maps a place on the page to a range number: range 2, the alarm range, goes to y = 152, range
    // 0 to 226 and range 1 to 300. Ranges 0 and 1 are the ones InitControls hides for schedule
    // sites, so the gap they leave is at the bottom.
    const int rangeOrder[P::RANGES] = {2, 0, 1};
    for (int place = 0; place < P::RANGES; ++place)
    {
        const int range = rangeOrder[place];
        const UINT first = P::IDC_RANGE_FIRST + UINT(range * 4);
        const UINT* labels = rangeLabels[range];
        const int y = kRangesTop + place * kRangeHeight;
        add("STATIC", "from (h)", labels[0], kRangeLeft, y, kRangeWidth, 18, SS_LEFT);
        add("STATIC", "to (h)", labels[2], kRangeLeft, y + 49, kRangeListLeft - kRangeLeft - 2, 18,
            SS_LEFT);
        // Pass 0 makes the start row, pass 1 the end row, 26 pixels lower. For the range at y =
        // 152 the rows stand at 172 and 198, and the "to (h)" text at 201, three pixels down so
        // that it lines up with the text in the lists.
        for (int end = 0; end < 2; ++end)
        {
            const int rowY = y + 20 + end * 26;
            // The 240 is the height with the list dropped open; the closed box takes its height
            // from the font.
            add("COMBOBOX", "", first + UINT(end * 2), kRangeListLeft, rowY, kRangeListWidth, 240,
                kList);
            add("COMBOBOX", "", first + UINT(end * 2 + 1), kRangeListLeft + kRangeListWidth + 2,
                rowY, kRangeListWidth, 240, kList);
            add("STATIC", "m", labels[end * 2 + 1], kRangeListLeft + 2 * kRangeListWidth + 6,
                rowY + 3, 30, 18, SS_LEFT);
        }
    }

    // The control output switched on motion, below the alarm range (InitControls moves it below
    // all three where a site shows them).
    const int control = kRangesTop + kRangeHeight;
    // Stands right below the alarm range, where a schedule site has nothing else. For other sites
    // the ranges at 226 and 300 would cover it, so InitControls shifts the group.
    add("BUTTON", "Control", P::IDC_CONTROL, kRangeLeft, control + 2, 80, 20, kCheck);
    add("COMBOBOX", "", P::IDC_CONTROL_OUTPUT, 696, control, 60, 200, kTyped);
    add("STATIC", "Time", 1792, kRangeLeft, control + 28, kRangeWidth, 18, SS_LEFT);
    const UINT units[3] = {1600, 1601, 1800};
    const UINT lists[3] = {P::IDC_CONTROL_HOURS, P::IDC_CONTROL_MINUTES, P::IDC_CONTROL_SECONDS};
    for (int field = 0; field < 3; ++field)
    {
        // Fields repeat every 54 pixels: lists at 612, 666 and 720, each with its unit letter 42
        // pixels further right.
        const int x = kRangeLeft + field * 54;
        add("COMBOBOX", "", lists[field], x, control + 46, 40, 200, kTyped);
        add("STATIC",
            field == 0   ? "H"
            : field == 1 ? "M"
                         : "S",
            units[field], x + 42, control + 49, 12, 18, SS_LEFT);
    }

    add("BUTTON", "Color of motion area", 1083, 420, 346, 180, 50, BS_GROUPBOX);
    // Opens a second radio group, so that choosing a colour leaves the recording type alone.
    // SaveSiteSettings stores green as 0 and red as 1, and InitControls adds that number to this
    // id, so Red must be the next id.
    add("BUTTON", "Green", P::IDC_GREEN, 430, 366, 76, 20,
        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    add("BUTTON", "Red", P::IDC_RED, 510, 366, 76, 20, BS_AUTORADIOBUTTON);

    // The site's rows, all above the separator line over the Send button's row.
    constexpr int kSiteRowsTop = 438;
    constexpr int kSiteRowPitch = 26;
    // Adds a caption and its list as one row. Rows 0 to 3 start at y 438, 464, 490 and 516, which
    // leaves room above the separator at 570.
    auto siteRow =
        [&](const char* label, UINT labelId, UINT listId, int row, int width, DWORD style)
    {
        const int y = kSiteRowsTop + row * kSiteRowPitch;
        add("STATIC", label, labelId, 280, y + 4, 180, 18, SS_LEFT);
        add("COMBOBOX", "", listId, 464, y, width, 240, style);
    };
    siteRow("Full screen when motion", 1084, P::IDC_FULL_ON_MOTION, 0, 120, kTypedText);
    siteRow("Full screen when sensor", 1086, P::IDC_FULL_ON_SENSOR, 1, 120, kTypedText);
    siteRow("Delay time", 1085, P::IDC_DELAY, 2, 60, kTyped);
    add("BUTTON", "No Full screen", P::IDC_NO_FULL_SCREEN, 590, kSiteRowsTop, 130, 26, kPush);
    siteRow("Rotation time", 2324, P::IDC_ROTATION, 3, 60, kTyped);

    // Hidden by the template: never shown.
    add("BUTTON", "Motion Free", P::IDC_MOTION_FREE, 612, 310, 120, 24, kPush);
    // The controls from here down to the Quality text are parked at one spot and hidden by
    // HideTemplateHidden. They still exist as windows, so code that looks them up by id finds
    // them.
    for (UINT id : {1014u, 1015u, 1016u, 1024u, UINT(P::IDC_PREV_CAMERA)})
        add("SCROLLBAR", "", id, 600, 600, 80, 14, SBS_HORZ);
    add("STATIC", "", 2325, 600, 600, 40, 14, SS_LEFT);
    for (UINT id : {107u, 1017u, 1119u})
        add("BUTTON", "", id, 600, 600, 40, 14, kCheck);
    for (UINT id : {1120u, 1121u, 1122u, 1123u})
        add("EDIT", "", id, 600, 600, 40, 14, WS_BORDER);
    // Must exist although it is hidden: DoDataExchange binds it to m_speed, InitControls sets its
    // position from the model, and Send stores that position back.
    add(TRACKBAR_CLASS, "", P::IDC_SPEED, 600, 600, 90, 24, 0);
    add("BUTTON", "", 1156, 600, 600, 90, 24, BS_GROUPBOX);
    add("STATIC", "Faster", 1157, 600, 600, 40, 14, SS_LEFT);
    add("STATIC", "Slower", 1158, 600, 600, 40, 14, SS_LEFT);
    add("STATIC", "", P::IDC_SPEED_LABEL, 600, 600, 40, 14, SS_LEFT);
    add("COMBOBOX", "", 2050, 600, 600, 40, 200, kList);
    add("STATIC", "Quality", 2051, 600, 600, 40, 14, SS_LEFT);

    // This is the place on a page without a skin; ApplySkin calls PlaceSetupPageSeparator to set
    // it by the skin layout.
    add("STATIC", "", IDC_SETUP_PAGE_SEPARATOR, kSeparatorX, 570, 756, 2, SS_ETCHEDHORZ);
    add("BUTTON", "Help", P::IDC_HELP_BUTTON, 470, 580, 80, 26, kPush);
    add("BUTTON", "Send", P::IDC_SEND, 560, 580, 80, 26, kPush);
    return t;
}

// Built during static initialisation and handed to the registrar below. Objects in one source file
// are initialised in the order they are written, so the template has to stay above the registrar.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// Ids without a window are skipped, so a list may name controls that a page lacks.
void Show(CWnd& page, std::initializer_list<UINT> ids, BOOL bShow)
{
    for (UINT id : ids)
        if (CWnd* control = page.GetDlgItem(id))
            control->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}
// Returns null if the page has no such control. The cast isn't checked, so the id must belong to a
// combo box.
CComboBox* Combo(CWnd& page, UINT nID)
{
    return static_cast<CComboBox*>(page.GetDlgItem(nID));
}
BOOL Checked(const CWnd& page, UINT nID)
{
    return page.IsDlgButtonChecked(nID) == BST_CHECKED;
}
void Check(CWnd& page, UINT nID, BOOL bCheck)
{
    page.CheckDlgButton(nID, bCheck ? BST_CHECKED : BST_UNCHECKED);
}
// Reads the leading number of the text. "30" gives 30, "10," gives 10, and an empty or wordy text
// gives 0, so a cleared field can't be told from a typed zero.
int32_t Number(CWnd& page, UINT nID)
{
    CString text;
    page.GetDlgItemText(nID, text);
    return int32_t(std::atoi(text));
}
// On a list with a text box this sets the text and needs no matching item, so a stored value such
// as 7 shows even where the list offers 5 and 10.
void SetNumber(CWnd& page, UINT nID, int32_t nValue)
{
    CString text;
    text.Format("%d", int(nValue));
    page.SetDlgItemText(nID, text);
}
// Adds to what the list holds already; a caller that wants a fresh list empties it first, as
// InitControls does.
void AddItems(CWnd& page, UINT nID, std::initializer_list<int> values, LPCSTR pszFormat)
{
    if (CComboBox* combo = Combo(page, nID))
        for (int value : values)
        {
            CString text;
            text.Format(pszFormat, value);
            combo->AddString(text);
        }
}
// Both ends are included: 1 to 16 adds sixteen items, and a last value below the first adds none.
void AddRange(CWnd& page, UINT nID, int nFirst, int nLast, LPCSTR pszFormat)
{
    if (CComboBox* combo = Combo(page, nID))
        for (int value = nFirst; value <= nLast; ++value)
        {
            CString text;
            text.Format(pszFormat, value);
            combo->AddString(text);
        }
}
std::string Text(const CWnd& page, UINT nID)
{
    CString text;
    page.GetDlgItemText(nID, text);
    return text.str();
}
} // namespace

// The end hour lists 1194, 1198 and 1202 use ranges of a single id because ON_CONTROL_RANGE passes
// the id to the handler, and one handler serves all three. The adjustment, delay and camera
// entries depend on consecutive ids. A control given an id inside one of those ranges would reach
// the wrong handler.
BEGIN_MESSAGE_MAP(CRemoteMotionSetup, CRestorePropertyPage)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_TIMER()
ON_WM_HSCROLL()
ON_BN_CLICKED(CRemoteMotionSetup::IDC_NOW_SCREEN, OnNowScreen)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_SEND, OnBtnSendDataFile)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_MOTION_FREE, OnMotionFree)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_PREV_CAMERA, OnPrevCamera)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_NEXT_CAMERA, OnNextCamera)
ON_CBN_SELCHANGE(CRemoteMotionSetup::IDC_CAMERA_LIST, OnCameraChanged)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_USE_MOTION, OnUseMotion)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_CONTINUOUS, OnContinuous)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_AREA_CLEAR, OnAreaClear)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_AREA_DRAW, OnAreaDraw)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_AREA_CLEAR_ALL, OnAreaClearAll)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_AREA_DRAW_ALL, OnAreaDrawAll)
ON_CONTROL_RANGE(CBN_SELCHANGE, 1194, 1194, OnEndHourChanged)
ON_CONTROL_RANGE(CBN_SELCHANGE, 1198, 1198, OnEndHourChanged)
ON_CONTROL_RANGE(CBN_SELCHANGE, 1202, 1202, OnEndHourChanged)
ON_CONTROL_RANGE(BN_CLICKED, CRemoteMotionSetup::IDC_BRIGHTNESS_DOWN,
                 CRemoteMotionSetup::IDC_CONTRAST_UP, OnAdjustmentStep)
ON_CONTROL_RANGE(BN_CLICKED, CRemoteMotionSetup::IDC_VDELAY_DOWN,
                 CRemoteMotionSetup::IDC_HDELAY_DOWN, OnDelayStep)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_DEFAULT, OnDefaultAdjustments)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_NO_FULL_SCREEN, OnNoFullScreen)
ON_CONTROL_RANGE(BN_CLICKED, CRemoteMotionSetup::IDC_CAMERA_FIRST,
                 CRemoteMotionSetup::IDC_CAMERA_FIRST + CRemoteMotionSetup::CAMERAS - 1,
                 OnCameraButton)
ON_BN_CLICKED(CRemoteMotionSetup::IDC_HELP_BUTTON, OnHelp)
END_MESSAGE_MAP()

CRemoteMotionSetup::CRemoteMotionSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate)
{
    // Done in the constructor, so the base class knows the list of controls before the page has a
    // window.
    SetRestoreControls();
}

CRemoteMotionSetup::~CRemoteMotionSetup() = default;

void CRemoteMotionSetup::SetRestoreControls()
{
    // Static, so the pointer given to SetComboBoxID stays valid for as long as the page lives. The
    // count is derived from the array and follows when an id is added.
    static int kRestored[] = {1192, 1193, 1194, 1195, 1200, 1201, 1202, 1203, 2999, 1262,
                              1263, 1196, 1197, 1198, 1199, 2050, 1975, 1973, 1974, 1976};
    SetComboBoxID(kRestored, int(sizeof kRestored / sizeof kRestored[0]));
}

// Ties the two sliders to their objects and the Control box to m_nControlCheck. That field and the
// box agree only after UpdateData: ShowCameraSettings ends with UpdateData(FALSE) to show it, and
// SaveCameraSettings calls UpdateData(TRUE) before reading it.
void CRemoteMotionSetup::DoDataExchange(CDataExchange* pDX)
{
    CRestorePropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SPEED, m_speed);
    DDX_Control(pDX, IDC_SENSITIVITY, m_sensitivity);
    DDX_Check(pDX, IDC_CONTROL, m_nControlCheck);
}

// Switches the whole property sheet, tabs and all, so that the user can't change pages while
// OnInitDialog waits. Does nothing if the sheet or its window is absent.
void CRemoteMotionSetup::EnableSheet(BOOL bEnable)
{
    if (g_pRemoteSetupSheet && g_pRemoteSetupSheet->GetSheetWnd())
        g_pRemoteSetupSheet->GetSheetWnd()->EnableWindow(bEnable);
}

// Builds the page in a fixed order: texts, lists, skin, load, trackers, controls. Without a site
// it stops early and leaves m_pModel null, which is why the handlers test that pointer before they
// use it.
BOOL CRemoteMotionSetup::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    HideTemplateHidden();
    CSetupSite* const site = GetSetupSite();
    if (!site)
        return TRUE;
    EnableSheet(FALSE);
    CMotionSetupModel::GetSiteModel(site, &m_nSiteModel);
    // The count depends on both the site's model and whether the console supports 32 cameras, so
    // the site model has to be read first.
    m_nCameraCount = SetupPageCameraCount(
        m_nSiteModel, g_pRemoteSetupConsole && g_pRemoteSetupConsole->Supports32Cameras());
    m_pModel = std::make_unique<CMotionSetupModel>(site);
    // Must come before ApplySkin, which copies each plain button's text to the skin button that
    // replaces it.
    SetControlTexts();
    FillLists();
    for (UINT id : {IDC_FULL_ON_MOTION, IDC_FULL_ON_SENSOR})
        ShowSiteText(*this, id, kFullScreenChars);
    // The result is kept so that only a popup shown here is hidden again below.
    const BOOL popup =
        g_pRemoteSetupConsole && g_pRemoteSetupConsole->ShowWaitPopup(
                                     this, CLangManager::LoadString("_IDS_MSG_C_SYS_RECORDING"), 0,
                                     SetupWorkingFolder() + kWaitAnimation);
    ApplySkin();
    // A failed load doesn't end the setup. InitControls then finds a model that can't be edited
    // and switches the controls off, and the message waits until the popup is gone and the sheet
    // is enabled again.
    const BOOL loaded = m_pModel->Load();
    // Must come before InitControls: showing the first camera copies its areas into these
    // trackers, and ShowCameraAreas stops at a slot that has none.
    CreateAreaTrackers();
    // Messages are handled during this wait, so the page may paint before it has a picture;
    // OnPaint allows for that. The sheet is still disabled at this point.
    WaitWithMessagePump(g_bLanMode ? kLanSettleMs : kModemSettleMs);
    InitControls();
    if (popup)
        g_pRemoteSetupConsole->HideWaitPopup();
    EnableSheet(TRUE);
    if (!loaded)
        ReportSetupLoadFailed(*this, m_pModel->GetLoadFailureKey());
    return TRUE;
}

// Called before the test for a site, so these controls are out of sight on an empty page too.
void CRemoteMotionSetup::HideTemplateHidden()
{
    Show(*this, kHiddenByTemplate, FALSE);
}

void CRemoteMotionSetup::SetControlTexts()
{
    // The value labels, such as IDC_BRIGHTNESS, get a language text here that
    // ShowPictureAdjustments later replaces with a number. For the horizontal delay, the up button
    // takes the DEC text and the down button the INC text, in keeping with the negated value
    // OnDelayStep shows.
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_SEND, "_IDS_REMOTE_MOTION_C_BTN_SEND_DATA_FILE"},
        {IDC_NOW_SCREEN, "_IDS_REMOTE_MOTION_C_BTN_DN_FILE"},
        {IDC_SENSITIVITY, "_IDS_REMOTE_MOTION_C_SLIDER_SENSITIVITY"},
        {IDC_USE_MOTION, "_IDS_REMOTE_MOTION_C_RADIO_RECORDING_TYPE0"},
        {IDC_ALARM, "_IDS_REMOTE_MOTION_C_CHECK_ALRAM"},
        {IDC_CONTINUOUS, "_IDS_REMOTE_MOTION_C_RADIO_RECORDING_TYPE1"},
        {IDC_AREA_CLEAR, "_IDS_REMOTE_MOTION_C_BTN_DELETEALL"},
        {1061, "_IDS_REMOTE_MOTION_C_STATIC_SENSIMORE"},
        {1062, "_IDS_REMOTE_MOTION_C_STATIC_SENSILESS"},
        {1067, "_IDS_REMOTE_MOTION_C_STATIC_COH"},
        {1068, "_IDS_REMOTE_MOTION_C_STATIC_COM"},
        {1069, "_IDS_REMOTE_MOTION_C_STATIC_COH2"},
        {1070, "_IDS_REMOTE_MOTION_C_STATIC_COM2"},
        {IDC_AREA_DRAW, "_IDS_REMOTE_MOTION_C_BTN_ADDALL"},
        {IDC_AREA_CLEAR_ALL, "_IDS_REMOTE_MOTION_C_BTN_MOTION_RECT_ALL_DEL"},
        {IDC_AREA_DRAW_ALL, "_IDS_REMOTE_MOTION_C_BTN_MOTION_RECT_ALL_ADD"},
        {1071, "_IDS_REMOTE_MOTION_C_STATIC_ALH"},
        {1072, "_IDS_REMOTE_MOTION_C_STATIC_ALM"},
        {1073, "_IDS_REMOTE_MOTION_C_STATIC_ALH2"},
        {1074, "_IDS_REMOTE_MOTION_C_STATIC_ALM2"},
        {IDC_CAMERA_FRAME, "_IDS_REMOTE_MOTION_C_STATIC_CAMBOX"},
        {IDC_BRIGHTNESS_DOWN, "_IDS_REMOTE_MOTION_C_BTN_BRIGHT_DEC2"},
        {IDC_BRIGHTNESS, "_IDS_REMOTE_MOTION_C_STATIC_BRIGHT"},
        {IDC_BRIGHTNESS_UP, "_IDS_REMOTE_MOTION_C_BTN_BRIGHT_INC2"},
        {IDC_HUE_DOWN, "_IDS_REMOTE_MOTION_C_BTN_HUE_DEC2"},
        {IDC_HUE, "_IDS_REMOTE_MOTION_C_STATIC_HUE"},
        {IDC_HUE_UP, "_IDS_REMOTE_MOTION_C_BTN_HUE_INC2"},
        {IDC_CONTRAST_DOWN, "_IDS_REMOTE_MOTION_C_BTN_CONT_DEC2"},
        {IDC_CONTRAST, "_IDS_REMOTE_MOTION_C_STATIC_CONT"},
        {IDC_CONTRAST_UP, "_IDS_REMOTE_MOTION_C_BTN_CONT_INC2"},
        {1089, "_IDS_REMOTE_MOTION_C_CHECK_COLOR_INVERSE2"},
        {IDC_VDELAY_DOWN, "_IDS_REMOTE_MOTION_C_BTN_VDELAY_DEC2"},
        {IDC_VDELAY, "_IDS_REMOTE_MOTION_C_STATIC_VDELAY"},
        {IDC_VDELAY_UP, "_IDS_REMOTE_MOTION_C_BTN_VDELAY_INC2"},
        {IDC_HDELAY_UP, "_IDS_REMOTE_MOTION_C_BTN_HDELAY_DEC2"},
        {IDC_HDELAY, "_IDS_REMOTE_MOTION_C_STATIC_HDELAY"},
        {IDC_HDELAY_DOWN, "_IDS_REMOTE_MOTION_C_BTN_HDELAY_INC2"},
        {1075, "_IDS_REMOTE_MOTION_C_STATIC_SCREENBOX"},
        {1076, "_IDS_REMOTE_MOTION_C_STATIC_SCREENBRIGHT"},
        {1078, "_IDS_REMOTE_MOTION_C_STATIC_SCREENHUE"},
        {1077, "_IDS_REMOTE_MOTION_C_STATIC_SCREENCONTRAST"},
        {1032, "_IDS_REMOTE_MOTION_C_STATIC_TITLE_HDELAY"},
        {1215, "_IDS_REMOTE_MOTION_C_STATIC_TITLE_VDELAY2"},
        {IDC_DEFAULT, "_IDS_REMOTE_MOTION_C_BTN_RESET"},
        {1080, "_IDS_REMOTE_MOTION_C_STATIC_ALLCAMSETUP"},
        {1079, "_IDS_REMOTE_MOTION_C_STATIC_ABOUTALLCAM"},
        {IDC_PRE_ALARM, "_IDS_REMOTE_MOTION_C_CHECK_PREALRAM"},
        {1083, "_IDS_REMOTE_MOTION_C_STATIC_COLORBOX"},
        {IDC_GREEN, "_IDS_REMOTE_MOTION_C_RADIO_GREEN"},
        {IDC_RED, "_IDS_REMOTE_MOTION_C_RADIO_RED"},
        {2324, "_IDS_REMOTE_MOTION_C_STATIC11"},
        {2325, "_IDS_REMOTE_MOTION_C_STATIC12"},
        {1084, "_IDS_REMOTE_MOTION_C_STATIC_FULLSCREENWHEN"},
        {1085, "_IDS_REMOTE_MOTION_C_STATIC_DELAYTIME"},
        {IDC_NO_FULL_SCREEN, "_IDS_REMOTE_MOTION_C_BUTTON_FULL_SCREEN_DELETE"},
        {1063, "_IDS_REMOTE_MOTION_C_STATIC_MOH"},
        {1064, "_IDS_REMOTE_MOTION_C_STATIC_MOM"},
        {1065, "_IDS_REMOTE_MOTION_C_STATIC_MOH2"},
        {1066, "_IDS_REMOTE_MOTION_C_STATIC_MOM2"},
        {1060, "_IDS_REMOTE_MOTION_C_STATIC_SENSI"},
        {IDC_SETUP_PAGE_CLOSE, "_IDS_REMOTE_MOTION_C_BTN_CLOSE"},
        {IDC_HELP_BUTTON, "_IDS_REMOTE_MOTION_C_BTN_HELP"},
        {IDC_CONTROL, "_IDS_STR_CON_CONTROL"},
        {1792, "_IDS_IMMEBACK_CAPTION_TIME"},
        {1086, "_IDS_REMOTE_MOTION_C_STATIC_FULLSCREENWHEN2"},
    };
    for (const auto& text : kTexts)
        SetDlgItemText(text.first, CLangManager::LoadString(text.second));
    // Language texts are asked for cameras 1 to 16; buttons 17 to 32 keep the plain numbers from
    // the template.
    for (int camera = 1; camera <= 16; ++camera)
    {
        CString key;
        key.Format("_IDS_REMOTE_MOTION_C_COMBO_CAMERA%d", camera);
        SetDlgItemText(IDC_CAMERA_FIRST + camera - 1, CLangManager::LoadString(key));
    }
}

// Fills the lists that ShowCameraSettings and SaveCameraSettings later read and set, so it must
// run before the first camera is shown.
void CRemoteMotionSetup::FillLists()
{
    // Here the position of an item carries its meaning, since the view exchanges list indexes and
    // not texts. An hour's index is the hour and a minute's index is a tenth of it: 07:30 is index
    // 7 and index 3. The lists have no sort style, so items stay in the order added; a new minute
    // step would change what the indexes mean.
    for (int range = 0; range < RANGES; ++range)
    {
        const UINT first = RangeList(range);
        AddRange(*this, first, 0, M::START_HOURS - 1, "%02d");
        AddItems(*this, first + 1, {0, 10, 20, 30, 40, 50}, "%02d");
        // The end hour goes up to and including END_OF_DAY, the choice for which OnEndHourChanged
        // holds the minutes at 00.
        AddRange(*this, first + 2, 0, M::END_OF_DAY, "%02d");
        AddItems(*this, first + 3, {0, 10, 20, 30, 40, 50}, "%02d");
    }
    AddRange(*this, IDC_CONTROL_HOURS, 0, 23, "%d");
    AddItems(*this, IDC_CONTROL_MINUTES, {0, 10, 20, 30, 40, 50}, "%d");
    AddItems(*this, IDC_CONTROL_SECONDS, {1, 3, 5, 10, 20, 30, 40, 50}, "%d");
    AddItems(*this, IDC_ROTATION, {3, 5, 10, 30}, "%d");
    AddItems(*this, IDC_DELAY, {1, 3, 5, 10, 30, 60}, "%d");
    // A first filling. InitControls replaces it with as many cameras as the site's model allows;
    // the sensor list below keeps 1 to 16. The comma in each item separates the numbers when
    // several are typed in a row.
    AddRange(*this, IDC_FULL_ON_MOTION, 1, 16, "%d,");
    AddRange(*this, IDC_FULL_ON_SENSOR, 1, 16, "%d,");
    // Stops typing at what the record field can hold with its terminator.
    for (UINT id : {IDC_FULL_ON_MOTION, IDC_FULL_ON_SENSOR})
        Combo(*this, id)->LimitText(int(kFullScreenChars));
    AddItems(*this, 2050, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50}, "%d");
}

// Replaces the plain buttons by skinned ones if the sheet has a button skin and a layout is
// loaded. New buttons take over the ids, so the message map and GetDlgItem work the same for both
// kinds.
void CRemoteMotionSetup::ApplySkin()
{
    CDibEx* const skin = g_pRemoteSetupSheet ? g_pRemoteSetupSheet->GetButtonSkin() : nullptr;
    if (!skin || !g_pSkinLayout)
        return; // the plain buttons stay
    // Takes the text, and where no rectangle is given also the place, from the plain button, then
    // destroys it before creating the new one. Two windows with one id would make GetDlgItem find
    // whichever comes first.
    auto reskin =
        [this, skin](CSkinButton& button, UINT nID, const tagPAGEELEMENT& e, CRect rect, int nType)
    {
        CString text;
        if (CWnd* plain = GetDlgItem(nID))
        {
            plain->GetWindowText(text);
            if (rect.IsRectEmpty())
            {
                plain->GetWindowRect(&rect);
                ScreenToClient(&rect);
            }
            plain->DestroyWindow();
        }
        if (!button.Create(text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, nID))
            return;
        button.SetSkin(skin, e.cellX, e.cellY, e.cx, e.cy);
        // Camera buttons keep a pressed state of their own; Send, Close and Help are simple push
        // buttons.
        button.SetButtonType(nType, nType == CSkinButton::TYPE_CLICK_TOGGLE ? 100 : 0);
    };
    // The order has to match that of m_aPageButton in the layout and of the pageButtons array
    // below, because one index runs through all three.
    const UINT pageIds[CSkinLayout::PAGE_BUTTONS] = {IDC_SEND, IDC_SETUP_PAGE_CLOSE,
                                                     IDC_HELP_BUTTON};
    CSkinButton* const pageButtons[CSkinLayout::PAGE_BUTTONS] = {&m_send, &m_close, &m_help};
    for (int b = 0; b < CSkinLayout::PAGE_BUTTONS; ++b)
    {
        const tagPAGEELEMENT& e = g_pSkinLayout->m_aPageButton[b];
        reskin(*pageButtons[b], pageIds[b], e, CRect(e.x, e.y, e.x + e.cx, e.y + e.cy),
               CSkinButton::TYPE_PUSH);
    }
    PlaceSetupPageSeparator(*this);
    CRect frame;
    GetDlgItem(IDC_CAMERA_FRAME)->GetWindowRect(&frame);
    ScreenToClient(&frame);
    // Spreads four buttons over the frame's inner width. With the template's 180 pixels, q is (180
    // - 20) / 4 = 40. A button 36 wide gives a pitch of 40 + (40 - 36) / 4 = 41, so the four span
    // 3 * 41 + 36 = 159 of the 160 pixels.
    const int q = (frame.Width() - 20) / kCameraColumns;
    for (int camera = 0; camera < CAMERAS; ++camera)
    {
        const tagPAGEELEMENT& e = g_pSkinLayout->m_aMotionCamera[camera];
        const int pitch = q + (q - e.cx) / kCameraColumns;
        const int x = frame.left + kCameraInset + (camera % kCameraColumns) * pitch;
        // The height comes from the layout while the left edge comes from the frame's present
        // position, so moving the frame shifts the buttons sideways only.
        const int y = g_pSkinLayout->m_nMotionCameraTop + kCameraInset +
                      kCameraRowPitch * (camera / kCameraColumns);
        reskin(m_cameraButtons[size_t(camera)], IDC_CAMERA_FIRST + camera, e,
               CRect(x, y, x + e.cx, y + e.cy), CSkinButton::TYPE_CLICK_TOGGLE);
    }
    // From here on the check state is kept in m_cameraButtons. CheckCamera and GetCheckedCamera
    // still test each button's window and fall back to the plain dialog button where there is
    // none.
    m_bSkinnedCameras = TRUE;
}

// Sets one button and leaves the others as they are. Numbers outside 1 to CAMERAS are ignored, so
// callers can pass an m_nCamera of 0 to uncheck "no camera".
void CRemoteMotionSetup::CheckCamera(int nCamera, BOOL bCheck)
{
    if (nCamera < 1 || nCamera > CAMERAS)
        return;
    if (m_bSkinnedCameras && m_cameraButtons[size_t(nCamera - 1)].m_hWnd)
        m_cameraButtons[size_t(nCamera - 1)].SetCheck(bCheck ? 1 : 0);
    else
        Check(*this, IDC_CAMERA_FIRST + nCamera - 1, bCheck);
}

// Returns the highest checked number, or 0 if none is checked. With 3 and 7 both checked the
// answer is 7, so a caller must uncheck the old camera before it asks; otherwise going from 7 to 3
// would stay at 7.
int CRemoteMotionSetup::GetCheckedCamera() const
{
    int checked = 0;
    for (int camera = 1; camera <= CAMERAS; ++camera)
    {
        const BOOL on = m_bSkinnedCameras && m_cameraButtons[size_t(camera - 1)].m_hWnd
                            ? m_cameraButtons[size_t(camera - 1)].GetCheck()
                            : Checked(*this, IDC_CAMERA_FIRST + camera - 1);
        if (on)
            checked = camera;
    }
    return checked;
}

// Fits the page to the loaded site and then shows the first camera. It relies on Load, FillLists
// and CreateAreaTrackers having run.
void CRemoteMotionSetup::InitControls()
{
    if (m_pModel->IsScheduleSite())
        Show(*this, kRecordingTypeControls, FALSE);
    else
    {
        EnableSetupControls(*this, {IDC_ALARM, 1200, 1201, 1202, 1203, 1071, 1072, 1073, 1074},
                            TRUE);
        // The continuous and motion ranges show below the alarm range: the control output
        // (a site may offer both) goes below them.
        for (UINT id : kControlOutputControls)
            if (CWnd* control = GetDlgItem(id))
            {
                // The window rectangle is in screen coordinates, but a child window is placed in
                // those of its parent, hence the conversion.
                CRect rect;
                control->GetWindowRect(&rect);
                ScreenToClient(&rect);
                // Moves the group down by two range heights, 2 * 74 = 148. The output list goes
                // from y 226 to 374, which is where the third range ends (152 + 3 * 74).
                control->SetWindowPos(nullptr, rect.left, rect.top + (RANGES - 1) * kRangeHeight, 0,
                                      0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
    }
    m_sensitivity.SetLineSize(kSensitivityLineSize);
    m_sensitivity.SetPageSize(1);
    // The slider works in the model's position units, so GetPos and SetPos need no conversion on
    // the page.
    m_sensitivity.SetRange(M::SLIDER_MIN, M::SLIDER_MAX);
    m_speed.SetLineSize(1);
    m_speed.SetPageSize(1);
    m_speed.SetRange(M::SLIDER_MIN, M::SLIDER_MAX);

    if (CComboBox* list = Combo(*this, IDC_FULL_ON_MOTION))
    {
        // Drops the first filling from FillLists. This empties the text box as well;
        // ShowFullScreen fills it further down.
        list->ResetContent();
        AddRange(*this, IDC_FULL_ON_MOTION, 1, M::FullScreenCameras(m_nSiteModel), "%d,");
    }

    // Buttons past the site's camera count are hidden; those within it that the model doesn't let
    // the user select stay visible but greyed.
    for (int camera = 1; camera <= CAMERAS; ++camera)
    {
        Show(*this, {UINT(IDC_CAMERA_FIRST + camera - 1)}, camera <= m_nCameraCount);
        if (CWnd* button = GetDlgItem(IDC_CAMERA_FIRST + camera - 1))
            button->EnableWindow(m_pModel->IsCameraSelectable(camera, m_nCameraCount));
    }
    // Without editable data the setup ends here: no camera is selected, and SaveCameraSettings
    // would refuse to store anything.
    if (!m_pModel->CanEdit())
    {
        EnableControls(FALSE);
        return;
    }

    if (m_pModel->IsMotionControlEditable())
    {
        for (int output : m_pModel->GetOfferedOutputs(m_nCameraCount))
            AddItems(*this, IDC_CONTROL_OUTPUT, {output}, "%d");
    }
    else
        Show(*this, kControlOutputControls, FALSE);

    const M::tagSITEVIEW site = m_pModel->GetSiteView();
    ShowFullScreen(site);
    // Neither button has the id 0, so this clears both. A colour below 0 then leaves them clear,
    // and SaveSiteSettings turns that state back into -1.
    CheckRadioButton(IDC_GREEN, IDC_RED, 0);
    if (site.nColour >= 0)
        CheckRadioButton(IDC_GREEN, IDC_RED, IDC_GREEN + UINT(site.nColour));
    // Rotation time and speed belong to the site, not to a camera. They are shown once here and
    // read back only in Send, so changing cameras leaves them untouched.
    SetNumber(*this, IDC_ROTATION, m_pModel->Division().nRotationTime);
    m_speed.SetPos(m_pModel->GetSpeedPosition());
    SetDlgItemText(IDC_SPEED_LABEL, M::SpeedLabel(m_pModel->Speed()).c_str());
    Show(*this, {1078, IDC_HUE_DOWN, IDC_HUE, IDC_HUE_UP}, m_pModel->ShowsHue());
    EnableSetupControls(*this,
                        {IDC_BRIGHTNESS_DOWN, IDC_BRIGHTNESS_UP, IDC_HUE_DOWN, IDC_HUE_UP,
                         IDC_CONTRAST_DOWN, IDC_CONTRAST_UP, IDC_DEFAULT},
                        m_pModel->CanAdjustPicture());
    m_nCamera = 0; // nothing to store before the first camera shows
    // OnCameraChanged finds its camera by looking for the checked button, so the button must be
    // checked before the call.
    CheckCamera(m_pModel->GetFirstCamera(m_nCameraCount), TRUE);
    OnCameraChanged();
}

// Shows values for the whole site, yet runs again with every camera change. Edits survive because
// SaveCameraSettings stores the site's fields before the next camera is shown.
void CRemoteMotionSetup::ShowFullScreen(const CMotionSetupModel::tagSITEVIEW& site)
{
    SetDlgItemText(IDC_FULL_ON_MOTION, site.strFullOnMotion.c_str());
    SetDlgItemText(IDC_FULL_ON_SENSOR, site.strFullOnSensor.c_str());
    SetNumber(*this, IDC_DELAY, site.nDelay);
}

// Copies one camera from the model to the page. SaveCameraSettings is its counterpart, and a field
// added to one has to be added to the other.
void CRemoteMotionSetup::ShowCameraSettings()
{
    const int n = m_nCamera;
    if (n < 1 || n > CAMERAS || !m_pModel)
        return;
    // ShowCameraAreas writes only the slots the new camera uses, so the previous camera's areas
    // have to go first.
    for (int slot = 0; slot < AREAS; ++slot)
        ClearAreaTracker(slot);
    ShowCameraAreas(n);
    const M::tagCAMERAVIEW view = m_pModel->GetCameraView(n);
    m_nContinuous = view.bContinuous ? 1 : 0;
    m_sensitivity.SetPos(view.nSensitivityPosition);
    SetNumber(*this, IDC_SENSITIVITY_LABEL, view.nSensitivityLabel);
    Check(*this, IDC_ALARM, view.bAlarm);
    Check(*this, IDC_PRE_ALARM, view.bPreAlarm);
    // The stored values are list indexes; -1 would leave a list with nothing selected.
    for (int i = 0; i < M::RANGE_LISTS; ++i)
        Combo(*this, IDC_RANGE_FIRST + UINT(i))->SetCurSel(view.anRange[size_t(i)]);
    // The end hours chosen for the previous camera no longer count. They are dropped before
    // EnableModeControls, which asks the model which minute lists to hold.
    m_pModel->ForgetEndHourChoices();
    CheckRadioButton(IDC_USE_MOTION, IDC_CONTINUOUS,
                     m_nContinuous ? IDC_CONTINUOUS : IDC_USE_MOTION);
    EnableModeControls(!m_nContinuous);
    if (m_pModel->IsMotionControlEditable())
    {
        // Reaches the check box only through the UpdateData(FALSE) at the end.
        m_nControlCheck = view.bControl ? 1 : 0;
        SetNumber(*this, IDC_CONTROL_OUTPUT, view.nOutput);
        SetNumber(*this, IDC_CONTROL_HOURS, view.nHours);
        SetNumber(*this, IDC_CONTROL_MINUTES, view.nMinutes);
        SetNumber(*this, IDC_CONTROL_SECONDS, view.nSeconds);
    }
    ShowFullScreen(m_pModel->GetSiteView());
    UpdateData(FALSE);
}

// Copies the shown controls into the model under m_nCamera, so it must run while that number still
// names the camera on the page. It does nothing if no camera is shown or the model can't be
// edited.
void CRemoteMotionSetup::SaveCameraSettings()
{
    const int n = m_nCamera;
    if (n < 1 || n > CAMERAS || !m_pModel || !m_pModel->CanEdit())
        return;
    M::tagCAMERAVIEW shown;
    shown.nSensitivityPosition = m_sensitivity.GetPos();
    shown.bAlarm = Checked(*this, IDC_ALARM);
    shown.bPreAlarm = Checked(*this, IDC_PRE_ALARM);
    // The mode comes from m_nContinuous, which the radio handlers keep, and not from the radio
    // buttons. Code that checks a radio button itself has to set the field as well.
    shown.bContinuous = m_nContinuous == 1;
    for (int i = 0; i < M::RANGE_LISTS; ++i)
        shown.anRange[size_t(i)] = Combo(*this, IDC_RANGE_FIRST + UINT(i))->GetCurSel();
    if (m_pModel->IsMotionControlEditable())
    {
        // Brings the Control box into m_nControlCheck; without it the field would hold what was
        // last shown and lose the user's click.
        UpdateData(TRUE);
        shown.bControl = m_nControlCheck != 0;
        shown.nOutput = Number(*this, IDC_CONTROL_OUTPUT);
        shown.nHours = Number(*this, IDC_CONTROL_HOURS);
        shown.nMinutes = Number(*this, IDC_CONTROL_MINUTES);
        shown.nSeconds = Number(*this, IDC_CONTROL_SECONDS);
    }
    m_pModel->StoreCameraView(n, shown);
    // Site settings travel along with each camera's, so they are stored whenever the user changes
    // camera or sends.
    SaveSiteSettings();
}

void CRemoteMotionSetup::SaveSiteSettings()
{
    M::tagSITEVIEW shown;
    shown.strFullOnMotion = Text(*this, IDC_FULL_ON_MOTION);
    shown.strFullOnSensor = Text(*this, IDC_FULL_ON_SENSOR);
    shown.nDelay = Number(*this, IDC_DELAY);
    shown.nColour = Checked(*this, IDC_GREEN) ? 0 : Checked(*this, IDC_RED) ? 1 : -1;
    m_pModel->StoreSiteView(shown);
}

// Selects a camera from code by the same steps as a click. Zero means no camera and is ignored.
void CRemoteMotionSetup::SelectCamera(int nCamera)
{
    if (nCamera == 0)
        return;
    CheckCamera(m_nCamera, FALSE);
    CheckCamera(nCamera, TRUE);
    OnCameraChanged();
}

void CRemoteMotionSetup::OnCameraButton(UINT nID)
{
    const int camera = int(nID) - IDC_CAMERA_FIRST + 1;
    // A toggle clicked off again stays the current camera.
    CheckCamera(m_nCamera, FALSE);
    // Unchecking first and checking second covers a click on the current camera. If camera 3 is
    // current and its toggle has just gone off, both calls hit button 3 and it ends up on again.
    CheckCamera(camera, TRUE);
    OnCameraChanged();
}

// Runs the change of camera: store the old one, take the new number, fetch its picture, show its
// settings. Storing comes first because m_nCamera changes on the line after it; the other way
// round, the old camera's values would be written over the new camera's.
void CRemoteMotionSetup::OnCameraChanged()
{
    EnableControls(FALSE);
    SaveCameraSettings();
    m_nCamera = GetCheckedCamera();
    LoadNowScreen();
    // Covers the full room for the picture and not just the new picture's size, so nothing of a
    // larger previous one stays behind.
    const CRect repaint(m_ptOrigin, CSize(kPictureRepaintWidth, kPictureRepaintHeight));
    InvalidateRect(&repaint, TRUE);
    ShowCameraSettings();
    ShowPictureAdjustments();
    EnableControls(TRUE);
}

void CRemoteMotionSetup::OnNowScreen()
{
    // Nothing of the page runs inside the fetch's wait (up to 10 s).
    EnableControls(FALSE);
    // The result isn't needed: if the fetch brings nothing, the picture already shown for this
    // camera stays. Settings and areas aren't reloaded here.
    LoadNowScreen();
    const CRect repaint(m_ptOrigin, CSize(kPictureRepaintWidth, kPictureRepaintHeight));
    InvalidateRect(&repaint, TRUE);
    EnableControls(TRUE);
}

void CRemoteMotionSetup::EnableControls(BOOL bEnable)
{
    // Asking for TRUE isn't enough; the model must exist and be editable. The tests below look at
    // the model only after this one holds, so a null model is no problem.
    const BOOL on = bEnable && m_pModel && m_pModel->CanEdit();
    EnableSetupControls(*this,
                        {IDC_MOTION_FREE,
                         IDC_SEND,
                         IDC_AREA_CLEAR,
                         IDC_AREA_DRAW,
                         IDC_AREA_DRAW_ALL,
                         IDC_AREA_CLEAR_ALL,
                         IDC_SENSITIVITY,
                         IDC_USE_MOTION,
                         IDC_CONTINUOUS,
                         1192,
                         1193,
                         1194,
                         1195,
                         IDC_ALARM,
                         IDC_SPEED,
                         IDC_NOW_SCREEN,
                         IDC_GREEN,
                         IDC_RED,
                         IDC_NO_FULL_SCREEN,
                         IDC_FULL_ON_MOTION,
                         IDC_FULL_ON_SENSOR,
                         IDC_DELAY,
                         IDC_ROTATION,
                         1200,
                         1201,
                         1202,
                         1203,
                         IDC_SETUP_PAGE_CLOSE},
                        on);
    // Close is always a way out.
    EnableSetupControls(*this, {IDC_SETUP_PAGE_CLOSE}, TRUE);
    // The picture buttons need a further condition, as some sites can't adjust the picture.
    EnableSetupControls(*this,
                        {IDC_BRIGHTNESS_DOWN, IDC_BRIGHTNESS_UP, IDC_HUE_DOWN, IDC_HUE_UP,
                         IDC_CONTRAST_DOWN, IDC_CONTRAST_UP, IDC_DEFAULT},
                        on && m_pModel->CanAdjustPicture());
    EnableSetupControls(*this, kControlOutputControls, on && m_pModel->IsMotionControlEditable());
    // The list above has just enabled the end minute lists 1195 and 1203, so a minute list held at
    // 00 must be switched off again.
    if (on)
        KeepEndOfDayMinutesOff();
}

// Opens or closes the alarm boxes and the time ranges for the recording type. The model decides
// for each range whether it is open in that mode.
void CRemoteMotionSetup::EnableModeControls(BOOL bMotion)
{
    EnableSetupControls(*this, {IDC_ALARM, IDC_PRE_ALARM}, bMotion);
    for (int range = 0; range < RANGES; ++range)
    {
        const UINT first = RangeList(range);
        EnableSetupControls(*this, {first, first + 1, first + 2, first + 3},
                            M::IsRangeOpen(range, bMotion));
    }
    KeepEndOfDayMinutesOff();
}

// Has to follow any code that enables the range lists in bulk, or a range ending at the end of the
// day would accept minutes again.
void CRemoteMotionSetup::KeepEndOfDayMinutesOff()
{
    for (int range = 0; range < RANGES; ++range)
        if (m_pModel && m_pModel->IsMinuteListHeld(range))
            EnableSetupControls(*this, {EndHourList(range) + 1}, FALSE);
}

void CRemoteMotionSetup::OnUseMotion()
{
    // Only the page changes here; the mode reaches the model with the next SaveCameraSettings.
    m_nContinuous = 0;
    EnableModeControls(TRUE);
}

void CRemoteMotionSetup::OnContinuous()
{
    m_nContinuous = 1;
    EnableModeControls(FALSE);
}

void CRemoteMotionSetup::OnEndHourChanged(UINT nID)
{
    CComboBox* minutes = Combo(*this, nID + 1);
    if (!minutes)
        return;
    // Integer division turns the id into a range number: 1198 lies 6 past the first list at 1192,
    // and 6 / 4 is range 1.
    const int range = int(nID - IDC_RANGE_FIRST) / M::LISTS_PER_RANGE;
    // Without a site the lists hold no items: no hour is chosen.
    if (m_pModel && m_pModel->ChooseEndHour(range, Combo(*this, nID)->GetCurSel()))
    {
        // At the end of the day only 00 makes sense, so the minutes are reset and locked. With any
        // other hour the minute list follows the state of its hour list, so a closed range isn't
        // opened by accident.
        minutes->SetCurSel(0);
        minutes->EnableWindow(FALSE);
    }
    else
        minutes->EnableWindow(GetDlgItem(nID)->IsWindowEnabled());
}

void CRemoteMotionSetup::OnNoFullScreen()
{
    // Empties the texts on the page only. The model gets them with the next store, and the site
    // with the next Send.
    SetDlgItemText(IDC_FULL_ON_MOTION, "");
    SetDlgItemText(IDC_FULL_ON_SENSOR, "");
}

void CRemoteMotionSetup::OnHelp()
{
    ::HtmlHelp(m_hWnd, SetupWorkingFolder() + kHelpTopic, HH_DISPLAY_TOC, 0);
}

// Moves the page into the model and the model to the site. Only the camera on the page has to be
// collected, since others were stored when the user left them.
BOOL CRemoteMotionSetup::Send()
{
    // The short wait below handles messages, so a second Send could arrive while this one runs.
    // The flag turns it away.
    if (m_bSending || !m_pModel)
        return FALSE;
    CWaitCursor wait; // until the Send ends
    m_bSending = TRUE;
    GetDlgItem(IDC_SEND)->EnableWindow(FALSE);
    EnableControls(FALSE);
    WaitWithMessagePump(kSendSettleMs);
    SaveCameraSettings();
    // Adds the two values that no camera change stores.
    m_pModel->StoreSiteWide(m_speed.GetPos(), Number(*this, IDC_ROTATION));
    const CSetupPageModel::tagSENDRESULT result = m_pModel->Send();
    // Cleared before the controls return, so that the next click on Send is accepted.
    m_bSending = FALSE;
    EnableControls(TRUE);
    GetDlgItem(IDC_SEND)->EnableWindow(m_pModel->CanEdit());
    return ReportSetupSendResult(result);
}

// ---- The current picture and the areas drawn on it ----

CSize CRemoteMotionSetup::GetShownSize() const
{
    // The page numbers cameras from 1, while the model's picture and area calls count from 0,
    // hence the - 1. With no camera chosen, a fallback size keeps the hit tests and repaints
    // usable.
    return m_pModel && m_nCamera >= 1
               ? m_pModel->GetShownSize(m_nCamera - 1)
               : CSize(CMotionSetupModel::FALLBACK_WIDTH, CMotionSetupModel::FALLBACK_HEIGHT);
}

// Fetches the current camera's picture and keeps m_nPictureCamera in step with what m_picture
// holds, 0 meaning no picture. TRUE says that the site delivered data, which need not have made a
// new picture; the retry timer goes by this result.
BOOL CRemoteMotionSetup::LoadNowScreen()
{
    CSetupSite* const site = GetSetupSite();
    if (!site || m_nCamera < 1)
        return FALSE;
    WaitWithMessagePump(0);
    // Copied so that the picture is tied to the camera it was requested for, whatever happens to
    // m_nCamera during the fetch.
    const int camera = m_nCamera;
    tagSETUPCAMERAIMAGE image;
    image.bNewIndex = TRUE;
    // The older link keeps its live stream for this picture while the request runs.
    g_bMotionNowScreen = TRUE;
    site->LoadCameraImage(camera, &image);
    // Reset right after the call and before the result is looked at, so the early return can't
    // leave it set.
    g_bMotionNowScreen = FALSE;
    if (!image.pBlock || image.nLength <= 0)
    {
        // Another camera's picture is no ground for this camera's areas.
        if (m_nPictureCamera != camera)
        {
            m_picture.Clear();
            m_nPictureCamera = 0;
            Invalidate(TRUE);
        }
        return FALSE;
    }
    const CMotionPicture::Result result =
        m_picture.Take(image.pBlock.get(), DWORD(image.nLength), image.bNewIndex);
    // If no new picture came of the data, an older one may stay, but only if it belongs to this
    // same camera.
    if (result == CMotionPicture::PICTURE_NEW)
        m_nPictureCamera = camera;
    else if (m_nPictureCamera != camera)
    {
        m_picture.Clear();
        m_nPictureCamera = 0;
    }
    const CSize shown = GetShownSize();
    const CRect repaint(m_ptOrigin, shown);
    InvalidateRect(&repaint, TRUE);
    return TRUE;
}

void CRemoteMotionSetup::OnPaint()
{
    // Made even when there is nothing to draw: it marks the window as painted, and without it
    // Windows would go on sending paint messages.
    CPaintDC dc(this);
    CDibEx* const picture = m_picture.GetPicture();
    if (!picture || picture->GetDimensions().cx == 0)
        return;
    // Picture first, trackers on top. Without a picture no trackers are drawn either.
    picture->Draw(&dc, m_ptOrigin, GetShownSize(), SRCCOPY);
    DrawAreaTrackers(&dc);
}

// A rectangle whose right edge is 0 marks a free slot. The same test appears in the mouse
// handlers, RemoveAreaTracker and ClampAreas.
void CRemoteMotionSetup::DrawAreaTrackers(CDC* pDC)
{
    for (const auto& tracker : m_trackers)
        if (tracker && tracker->m_rect.right != 0)
            tracker->Draw(pDC);
}

void CRemoteMotionSetup::OnDestroy()
{
    CRestorePropertyPage::OnDestroy();
    m_picture.Clear();
    // A null tracker afterwards tells the drawing and cursor code that there is nothing to handle.
    for (auto& tracker : m_trackers)
        tracker.reset();
}

CRect CRemoteMotionSetup::GetTrackerRect(int nSlot) const
{
    // An empty rectangle answers for a slot out of range, one without a tracker and one that is
    // free.
    if (nSlot < 0 || nSlot >= AREAS || !m_trackers[size_t(nSlot)])
        return CRect();
    return m_trackers[size_t(nSlot)]->m_rect;
}

// Fills every slot with a free tracker. The mouse handlers then use the slots without testing for
// null, so this must have run before an editable page takes input.
void CRemoteMotionSetup::CreateAreaTrackers()
{
    for (auto& tracker : m_trackers)
    {
        const CRect empty;
        tracker = std::make_unique<CRectTracker>(&empty, kAreaTrackerStyle);
        tracker->m_sizeMin = CSize(M::MIN_AREA_SIZE, M::MIN_AREA_SIZE);
    }
}

void CRemoteMotionSetup::ClearAreaTracker(int nSlot)
{
    // Sets the edges to 0, which marks the slot as free. The model still has the area; callers
    // change it separately where that is wanted.
    if (nSlot >= 0 && nSlot < AREAS && m_trackers[size_t(nSlot)])
        m_trackers[size_t(nSlot)]->m_rect.SetRectEmpty();
}

void CRemoteMotionSetup::ShowCameraAreas(int nCamera)
{
    if (!m_pModel || nCamera < 1)
        return;
    // The model gives areas relative to the picture, and trackers need page coordinates. With the
    // picture at (20, 20), an area (0, 0, 384, 288) becomes (20, 20, 404, 308). Slots beyond the
    // returned areas aren't touched.
    const std::vector<CRect> areas = m_pModel->GetShownAreas(nCamera - 1);
    for (size_t slot = 0; slot < areas.size() && m_trackers[slot]; ++slot)
    {
        CRect shown = areas[slot];
        shown.OffsetRect(m_ptOrigin);
        m_trackers[slot]->m_rect = shown;
    }
}

void CRemoteMotionSetup::StoreArea(int nCamera, int nSlot)
{
    if (!m_pModel || nCamera < 1 || !m_trackers[size_t(nSlot)])
        return;
    // The rectangle is in page coordinates, so the picture's origin goes along with it. One slot
    // is stored at a time, and the others keep their exact records.
    m_pModel->StoreTrackedArea(nCamera - 1, nSlot, m_trackers[size_t(nSlot)]->m_rect, m_ptOrigin);
}

// Closes the gap so that used slots stay in a row from 0. With areas in slots 0 to 2 and slot 0
// removed, area 1 moves to 0, area 2 to 1 and the free slot 3 to 2. The loop ends at the first
// free slot or the last one, which is then cleared.
void CRemoteMotionSetup::RemoveAreaTracker(int nSlot)
{
    int slot = nSlot;
    while (slot < AREAS - 1 && m_trackers[size_t(slot)]->m_rect.right != 0)
    {
        m_trackers[size_t(slot)]->m_rect = m_trackers[size_t(slot + 1)]->m_rect;
        ++slot;
    }
    ClearAreaTracker(slot);
}

// Keeps a moved area inside the picture. TRUE means the area is still in its slot; after FALSE the
// slot is free or holds the next area, so the caller must not store it as the one that was moved.
BOOL CRemoteMotionSetup::ClampAreas(int nSlot)
{
    CRectTracker& tracker = *m_trackers[size_t(nSlot)];
    if (tracker.m_rect.right == 0)
        return FALSE;
    if (CMotionSetupModel::ClampShownArea(tracker.m_rect, m_ptOrigin, GetShownSize(),
                                          tracker.m_sizeMin))
        return TRUE;
    // Off the picture: removed, and the later areas move down one slot.
    RemoveAreaTracker(nSlot);
    // The model closes the same gap as the trackers did. If one of the two were left out, later
    // slots would name different areas on the page and in the model.
    m_pModel->RemoveArea(m_nCamera - 1, nSlot);
    return FALSE;
}

BOOL CRemoteMotionSetup::IsInPicture(CPoint point) const
{
    return M::IsInShownPicture(point, m_ptOrigin, GetShownSize());
}

BOOL CRemoteMotionSetup::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Only the page's own surface counts; over a child control the cursor isn't a tracker's
    // concern. Windows sends this message before the button press, so OnLButtonDown finds
    // m_bOverTracker up to date.
    if (pWnd && pWnd->m_hWnd == m_hWnd)
        for (const auto& tracker : m_trackers)
            if (tracker && tracker->m_rect.right != 0 && tracker->SetCursor(this, nHitTest))
            {
                m_bOverTracker = TRUE;
                return TRUE;
            }
    m_bOverTracker = FALSE;
    return BOOL(Default());
}

void CRemoteMotionSetup::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A page that did not load takes no edits.
    if (!IsInPicture(point) || !m_pModel || !m_pModel->CanEdit())
        return;
    m_ptAnchor = point;
    // Only notes that a drag may begin. The area itself is made by the first mouse move, so a
    // plain click creates none.
    m_bDrawing = TRUE;
    if (m_bOverTracker)
    {
        m_bDrawing = FALSE;
        for (int slot = 0; slot < AREAS; ++slot)
        {
            CRectTracker& tracker = *m_trackers[size_t(slot)];
            if (tracker.m_rect.right == 0)
                continue;
            // Track runs a message loop of its own until the button is released. It returns FALSE
            // if the press missed this area or changed nothing, and the search goes on with the
            // next slot.
            if (!tracker.Track(this, point, TRUE, nullptr))
                continue;
            // Only the area moved is stored; one moved off the picture is gone already.
            if (ClampAreas(slot))
                StoreArea(m_nCamera, slot);
            const CSize size = GetShownSize();
            // Wider than the picture by a few pixels so that traces of the drag along its edge are
            // painted over.
            const CRect repaint(m_ptOrigin.x - kDragRepaintBorder,
                                m_ptOrigin.y - kDragRepaintBorder,
                                m_ptOrigin.x + size.cx + kDragRepaintBorder,
                                m_ptOrigin.y + size.cy + kDragRepaintBorder);
            InvalidateRect(&repaint, TRUE);
            break;
        }
        m_bOverTracker = FALSE;
    }
    Default();
}

// The first move after a press on open picture creates a new area in the first free slot; if all
// slots are taken nothing happens.
void CRemoteMotionSetup::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bDrawing && !m_bOverTracker)
    {
        // Cleared before Track starts, so a move handled later can't start a second area.
        m_bDrawing = FALSE;
        for (int slot = 0; slot < AREAS; ++slot)
        {
            CRectTracker& tracker = *m_trackers[size_t(slot)];
            if (tracker.m_rect.right != 0)
                continue;
            // Lowered for the time of the drag, because the new area starts smaller than the
            // normal minimum; the usual size is put back after Track.
            tracker.m_sizeMin = CSize(kNewAreaStart, kNewAreaStart);
            tracker.m_rect = CRect(m_ptAnchor, CSize(kNewAreaStart, kNewAreaStart));
            // Continues the drag from the new area's lower right corner. For a press at (100, 80)
            // the area starts as (100, 80, 104, 84) and the drag goes on from (104, 84).
            m_ptAnchor.Offset(kNewAreaStart, kNewAreaStart);
            if (tracker.Track(this, m_ptAnchor, TRUE, nullptr))
            {
                ClampAreas(slot);
                Invalidate(FALSE);
            }
            tracker.m_sizeMin = CSize(M::MIN_AREA_SIZE, M::MIN_AREA_SIZE);
            // Track may turn the rectangle over when the user drags up or left. Left and right,
            // top and bottom are put in order before the size is judged.
            tracker.m_rect.NormalizeRect();
            if (M::IsTooSmall(tracker.m_rect))
                tracker.m_rect.SetRectEmpty();
            // Zero here means that the area was dropped, either as too small or by ClampAreas, and
            // nothing is to be stored.
            if (tracker.m_rect.right != 0)
                StoreArea(m_nCamera, slot);
            break; // only the first free slot
        }
    }
    m_bDrawing = FALSE;
    Default();
}

void CRemoteMotionSetup::OnLButtonUp(UINT, CPoint)
{
    // A press without a move ends here; otherwise the next move, with no button down, would begin
    // an area.
    m_bDrawing = m_bOverTracker = FALSE;
    Default();
}

void CRemoteMotionSetup::OnRButtonDown(UINT, CPoint)
{
    m_bDrawing = m_bOverTracker = FALSE;
    Default();
}

void CRemoteMotionSetup::RepaintPicture(CSize size)
{
    // The size is capped at the largest shown picture, since a camera's own image may be bigger
    // than its display, and widened by the border on every side.
    const CRect repaint(m_ptOrigin.x - kButtonRepaintBorder, m_ptOrigin.y - kButtonRepaintBorder,
                        m_ptOrigin.x + std::min<int>(size.cx, CMotionSetupModel::SHOWN_WIDTH) +
                            kButtonRepaintBorder,
                        m_ptOrigin.y + std::min<int>(size.cy, CMotionSetupModel::SHOWN_HEIGHT) +
                            kButtonRepaintBorder);
    // Erased: the handles of areas gone stood outside the picture.
    InvalidateRect(&repaint, TRUE);
}

// Clears the trackers and the model together, for the current camera only. The site keeps its
// areas until Send.
void CRemoteMotionSetup::OnAreaClear()
{
    if (!m_pModel || m_nCamera < 1)
        return;
    for (int slot = 0; slot < AREAS; ++slot)
        ClearAreaTracker(slot);
    m_pModel->ClearAreas(m_nCamera - 1);
    RepaintPicture(m_pModel->GetCameraImageSize(m_nCamera - 1));
}

void CRemoteMotionSetup::OnAreaDraw()
{
    if (!m_pModel || m_nCamera < 1)
        return;
    for (int slot = 0; slot < AREAS; ++slot)
        ClearAreaTracker(slot);
    // The model lays out the areas and ShowCameraAreas reads them back, so the page shows just
    // what will be stored.
    m_pModel->FillWholePicture(m_nCamera - 1);
    ShowCameraAreas(m_nCamera);
    RepaintPicture(m_pModel->GetCameraImageSize(m_nCamera - 1));
}

void CRemoteMotionSetup::OnAreaClearAll()
{
    if (!m_pModel)
        return;
    for (int slot = 0; slot < AREAS; ++slot)
        ClearAreaTracker(slot);
    // Covers the site's cameras by count, and so works with no current camera; the repaint below
    // uses a fixed size for the same reason.
    m_pModel->ClearAllAreas(m_nCameraCount);
    RepaintPicture(CSize(CMotionSetupModel::FALLBACK_WIDTH, CMotionSetupModel::FALLBACK_HEIGHT));
}

void CRemoteMotionSetup::OnAreaDrawAll()
{
    if (!m_pModel)
        return;
    for (int slot = 0; slot < AREAS; ++slot)
        ClearAreaTracker(slot);
    m_pModel->FillAllPictures(m_nCameraCount);
    // Only the current camera's areas can be seen; the others show up when their camera is chosen.
    // With no camera the call returns at once.
    ShowCameraAreas(m_nCamera);
    if (m_nCamera >= 1)
        RepaintPicture(m_pModel->GetCameraImageSize(m_nCamera - 1));
}

// ---- Picture adjustments ----

static_assert(CRemoteMotionSetup::IDC_HDELAY - CRemoteMotionSetup::IDC_BRIGHTNESS ==
              CMotionSetupModel::ADJUST_HORIZONTAL_DELAY);

// Returns a pointer into the model, so a step through it changes the stored value at once, without
// SaveCameraSettings. Null stands for no model or an id that isn't a value label. The camera goes
// in as the page numbers it, unlike in the area calls.
int8_t* CRemoteMotionSetup::GetAdjustmentValue(UINT nLabel)
{
    if (!m_pModel || nLabel < IDC_BRIGHTNESS || nLabel > IDC_HDELAY)
        return nullptr;
    // The value labels stand in the order of the adjustments.
    return m_pModel->AdjustmentValue(M::Adjustment(nLabel - IDC_BRIGHTNESS), m_nCamera);
}

void CRemoteMotionSetup::ShowAdjustmentValue(UINT nLabel, int8_t value)
{
    SetNumber(*this, nLabel, value);
}

void CRemoteMotionSetup::ShowPictureAdjustments()
{
    // Labels for which the model has no value keep the text they show.
    for (UINT label : {IDC_BRIGHTNESS, IDC_HUE, IDC_CONTRAST, IDC_VDELAY, IDC_HDELAY})
        if (const int8_t* value = GetAdjustmentValue(label))
            ShowAdjustmentValue(label, *value);
}

void CRemoteMotionSetup::OnAdjustmentStep(UINT nID)
{
    // "<" and ">" of brightness, hue and contrast, in pairs.
    static const UINT kLabels[] = {IDC_BRIGHTNESS, IDC_HUE, IDC_CONTRAST};
    // The ids run down, up for each adjustment in turn. An id 3 past the first gives 3 / 2 = 1,
    // hue, and the remainder 1 means up.
    const UINT label = kLabels[(nID - IDC_BRIGHTNESS_DOWN) / 2];
    int8_t* value = GetAdjustmentValue(label);
    if (!value)
        return;
    if ((nID - IDC_BRIGHTNESS_DOWN) % 2 == 1)
        IncrementAdjustment(*value, label);
    else
        DecrementAdjustment(*value, label);
}

// Takes the value by reference, so the model changes with it. FALSE means the value was at its
// limit; the label is then left alone.
BOOL CRemoteMotionSetup::DecrementAdjustment(int8_t& value, UINT nLabel)
{
    if (!CMotionSetupModel::StepDown(value))
        return FALSE;
    ShowAdjustmentValue(nLabel, value);
    return TRUE;
}

BOOL CRemoteMotionSetup::IncrementAdjustment(int8_t& value, UINT nLabel)
{
    if (!CMotionSetupModel::StepUp(value))
        return FALSE;
    ShowAdjustmentValue(nLabel, value);
    return TRUE;
}

void CRemoteMotionSetup::OnDelayStep(UINT nID)
{
    // The vertical pair has the lower ids, so one comparison tells the two delays apart.
    const UINT label = nID <= IDC_VDELAY_UP ? IDC_VDELAY : IDC_HDELAY;
    int8_t* value = GetAdjustmentValue(label);
    if (!value)
        return;
    // Up and down are tested by name because the horizontal pair runs up, down, the reverse of the
    // vertical pair; an odd or even test would fail.
    const BOOL up = nID == IDC_VDELAY_UP || nID == IDC_HDELAY_UP;
    if (up)
        IncrementAdjustment(*value, label);
    else
        DecrementAdjustment(*value, label);
    // The horizontal delay shows the other way round after its buttons, stepped or not.
    if (label == IDC_HDELAY)
        ShowAdjustmentValue(label, M::NegatedDelay(*value));
}

void CRemoteMotionSetup::OnDefaultAdjustments()
{
    // Without loaded capture data there are no adjustments to reset.
    if (!m_pModel || !m_pModel->IsCaptureLoaded() || m_nCamera < 1)
        return;
    // This call counts cameras from 0. The labels are then set to 0 directly instead of being read
    // back.
    m_pModel->ResetAdjustments(m_nCamera - 1);
    for (UINT label : {IDC_BRIGHTNESS, IDC_HUE, IDC_CONTRAST, IDC_VDELAY, IDC_HDELAY})
        ShowAdjustmentValue(label, 0);
}

// ---- Inputs no control of the template sends ----

void CRemoteMotionSetup::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == RETRY_TIMER)
    {
        // Repeats at the same interval until data for the picture arrives, and then finishes the
        // retry below.
        if (!LoadNowScreen())
        {
            KillTimer(RETRY_TIMER);
            SetTimer(RETRY_TIMER, RETRY_MS, nullptr);
        }
        else
        {
            if (m_pModel && m_pModel->CanEdit())
                m_pModel->LoadMotionAreas(); // the areas as the site has them now
            m_bRetryShown = TRUE;
            KillTimer(RETRY_TIMER);
            WaitWithMessagePump(kRetryPauseMs);
            // The areas may have been loaded anew, so the trackers are emptied before they are
            // filled from the model.
            for (int slot = 0; slot < AREAS; ++slot)
                ClearAreaTracker(slot);
            ShowCameraAreas(m_nCamera);
            if (m_bRetryPopup)
            {
                m_bRetryPopup = FALSE;
                if (g_pRemoteSetupConsole)
                    g_pRemoteSetupConsole->HideWaitPopup();
            }
            // Ends the state in which Send is refused, then gives the button and the other
            // controls back.
            m_bSending = FALSE;
            GetDlgItem(IDC_SEND)->EnableWindow(TRUE);
            EnableControls(TRUE);
            Invalidate(TRUE);
        }
    }
    Default();
}

void CRemoteMotionSetup::OnMotionFree()
{
    if (!m_pModel || !m_pModel->CanEdit())
        return;
    if (MessageBox(CLangManager::LoadString("_IDS_MSG_MOTION_FREE"),
                   CLangManager::LoadString("_IDS_MSG_ADVICE"), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    m_pModel->MakeCamerasContinuous();
    // The page must follow the model here. If m_nContinuous kept its old value, the next
    // SaveCameraSettings would write motion mode back for the current camera.
    m_nContinuous = 1;
    CheckRadioButton(IDC_USE_MOTION, IDC_CONTINUOUS, IDC_CONTINUOUS);
    EnableModeControls(FALSE);
}

void CRemoteMotionSetup::OnPrevCamera()
{
    CComboBox* list = Combo(*this, IDC_CAMERA_LIST);
    if (!list || list->GetCount() <= 0)
        return;
    const int selected = list->GetCurSel();
    // Gives the same index when there is no further camera to step to; then nothing is stored or
    // fetched again.
    const int next = M::StepCameraIndex(selected, list->GetCount(), FALSE);
    list->SetCurSel(next);
    if (next != selected)
        OnCameraChanged();
}

void CRemoteMotionSetup::OnNextCamera()
{
    CComboBox* list = Combo(*this, IDC_CAMERA_LIST);
    if (!list || list->GetCount() <= 0)
        return;
    const int selected = list->GetCurSel();
    const int next = M::StepCameraIndex(selected, list->GetCount(), TRUE);
    list->SetCurSel(next);
    if (next != selected)
        OnCameraChanged();
}

void CRemoteMotionSetup::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // Only the scroll bar whose handle is the number 109, which no window has.
    constexpr LPARAM kInertHandle = 109;
    // For a real scroll bar, and for none, the handler ends here, so the two labels keep what
    // InitControls and ShowCameraSettings wrote.
    if (reinterpret_cast<LPARAM>(pScrollBar ? pScrollBar->m_hWnd : nullptr) != kInertHandle)
        return;
    SetNumber(*this, IDC_SENSITIVITY_LABEL, M::SensitivityLabel(m_sensitivity.GetPos()));
    SetDlgItemText(IDC_SPEED_LABEL, M::SpeedLabel(m_speed.GetPos()).c_str());
}
