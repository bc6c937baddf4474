// Prints the console's layout table, one control a line: "NAME X Y WIDTH HEIGHT" in the
// console's client pixels. scripts/e2e reads it to click where a person would.
#include "layout/OemSiteNSPos.h"
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"
#include "shell/SearchControlIds.h"

#include <cstdio>
#include <string>
#include <utility>

namespace
{
// Declared ahead of its definition because PrintTimeLineControls calls it first. The other
// overloads turn their own kind of place into these plain numbers and end up here, so the line
// format is decided in one function.
void Print(const char* name, int n, int x, int y, int cx, int cy);

// The search window's time line and the buttons the time line road uses besides the tools'.
void PrintTimeLineControls()
{
    // The coordinates come from a default-built layout object, so the table needs no search window
    // on screen.
    const COemSiteNSPosOLDGUI w;
    const CQRect& panel = w.GetPanelRect();
    Print("sw-panel", 0, panel.left, panel.top, panel.Width(), panel.Height());
    static const struct
    {
        const char* name;
        COemSiteNSPos::Control control;
    } kButtons[] = {{"sw-previous", COemSiteNSPos::NSP_PREVIOUS},
                    {"sw-next", COemSiteNSPos::NSP_NEXT},
                    {"sw-bplay", COemSiteNSPos::NSP_BPLAY},
                    {"sw-hide", COemSiteNSPos::NSP_HIDE}};
    for (const auto& b : kButtons)
    {
        const CQRect& rc = w.GetPlace(b.control);
        Print(b.name, 0, rc.left, rc.top, rc.Width(), rc.Height());
    }
    // These two constants are reached by their edges, so width and height are taken as
    // differences: left 10 and right 90 print a width of 80.
    for (const auto& [name, rc] : {std::pair{"sw-play-date", CMainDlg::SEARCH_WINDOW_PLAY_DATE},
                                   std::pair{"sw-play-time", CMainDlg::SEARCH_WINDOW_PLAY_TIME}})
        Print(name, 0, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

// A positive n is joined to the name, so ("camera", 3) prints "camera3", while 0 prints the bare
// name. Numbered controls must therefore count from 1; a control passed with 0 would lose its
// number.
void Print(const char* name, int n, int x, int y, int cx, int cy)
{
    if (n > 0)
        std::printf("%s%d %d %d %d %d\n", name, n, x, y, cx, cy);
    else
        std::printf("%s %d %d %d %d\n", name, x, y, cx, cy);
}

void Print(const char* name, int n, const tagSKINELEMENT& e)
{
    Print(name, n, e.x, e.y, e.cx, e.cy);
}

// The four fields go out unchanged: c and d are printed as width and height, not as a right and
// bottom edge.
void Print(const char* name, const tagSKINAREA& xywh)
{
    Print(name, 0, xywh.a, xywh.b, xywh.c, xywh.d);
}

void Print(const char* name, const CQRect& rc)
{
    Print(name, 0, rc.left, rc.top, rc.Width(), rc.Height());
}

// The search window over the search face: it lies at the console's client origin, so its
// places are the console's.
void PrintSearchWindow()
{
    // The four buttons that PrintTimeLineControls prints are left out of this table, so no name
    // appears twice in the output.
    const COemSiteNSPosOLDGUI w;
    using L = COemSiteNSPos;
    static const std::pair<const char*, L::Control> kButtons[] = {
        {"sw-divide4", L::NSP_DIVIDE4},     {"sw-divide16", L::NSP_DIVIDE16},
        {"sw-first", L::NSP_FIRST},         {"sw-last", L::NSP_LAST},
        {"sw-play", L::NSP_PLAY},           {"sw-stop", L::NSP_STOP},
        {"sw-backup", L::NSP_BACKUP},       {"sw-print", L::NSP_PRINT},
        {"sw-bookmark", L::NSP_BOOKMARK},   {"sw-exit", L::NSP_EXIT},
        {"sw-zoom-mode", L::NSP_ZOOM_MODE}, {"sw-panorama", L::NSP_PANORAMA},
        {"sw-refresh", L::NSP_REFRESH},     {"sw-image-undo", L::NSP_IMAGE_UNDO},
    };
    for (const auto& [name, control] : kButtons)
        Print(name, w.GetPlace(control));
    static const std::pair<const char*, L::Spin> kSpins[] = {
        {"sw-zoom", L::NSP_SPIN_ZOOM}, {"sw-brightness", L::NSP_SPIN_BRIGHTNESS}};
    // Hour and minute print their whole place, while zoom and brightness below print only their up
    // button, under the name with "-up" added.
    Print("sw-hour", w.GetSpin(L::NSP_SPIN_HOUR).place);
    Print("sw-minute", w.GetSpin(L::NSP_SPIN_MINUTE).place);
    for (const auto& [name, spin] : kSpins)
    {
        const L::SpinPos& s = w.GetSpin(spin);
        const std::string up = std::string(name) + "-up";
        // The up button's rectangle is relative to its spin, so the spin's corner is added to
        // reach client pixels: a spin at left 200 with an up button at left 30 gives 230.
        Print(up.c_str(),
              s.upPlace.MovedTo(s.place.left + s.upPlace.left, s.place.top + s.upPlace.top));
    }
}

// The position is x and y; the cell edges serve only for the size, so a cell from 40 to 58 prints
// a width of 18.
void Print(const char* name, const tagCAPTIONBUTTON& c)
{
    Print(name, 0, c.x, c.y, c.cellRight - c.cellLeft, c.cellBottom - c.cellTop);
}
} // namespace

// Gathers every place from a default-built profile and from constants of the dialog classes, not
// from a running console. Names are what a reader has to go by, so renaming one here means
// changing whoever looks it up.
int main()
{
    PrintTimeLineControls();
    const COemProfile p;
    Print("live-video", p.m_rcLiveVideo);
    // Entry i names m_aDivision[i], so the order must follow the profile's array. The lines come
    // out as division4, division9, division16 and division36.
    static const int kDivisions[COemProfile::DIVISION_BUTTONS] = {4, 9, 16, 36};
    for (int i = 0; i < COemProfile::DIVISION_BUTTONS; ++i)
        Print("division", kDivisions[i], p.m_aDivision[i]);
    Print("full-screen", 0, p.m_fullScreen);
    Print("live", p.m_rcCurrentScreen);
    Print("search", 0, p.m_search);
    // Only the position is the search face's own; the size is borrowed from the live face's search
    // button.
    Print("search-again", 0, CMainSkinDlg::SEARCH_FACE_SEARCH_BUTTON.x,
          CMainSkinDlg::SEARCH_FACE_SEARCH_BUTTON.y, p.m_search.cx, p.m_search.cy);
    Print("setup", 0, p.m_setup);
    Print("connect", p.m_rcConnect);
    Print("disconnect", 0, p.m_disconnect);
    Print("close", 0, p.m_closeLive);
    Print("site-up", 0, p.m_siteUp);
    Print("site-down", 0, p.m_siteDown);
    Print("site-title", 0, p.m_siteTitle);
    for (int i = 0; i < COemProfile::ROW_BUTTONS; ++i)
    {
        // The index is raised by one because Print drops a zero: the first button is camera1, not
        // a bare "camera".
        Print("camera", i + 1, p.m_aCamera[i]);
        Print("sensor", i + 1, p.m_aSensor[i]);
        Print("relay", i + 1, p.m_aRelay[i]);
    }
    // Position is the only link between a name and its button, here and in the two tables below. A
    // new button in the profile needs its name at the same index, or the names after it shift to
    // the wrong places.
    static const char* const kCaptions[COemProfile::CAPTION_BUTTONS] = {
        "exit", "maximize", "minimize", "help", "two-way-audio"};
    for (int i = 0; i < COemProfile::CAPTION_BUTTONS; ++i)
        Print(kCaptions[i], p.m_aCaption[i]);
    Print("emap-setup", p.m_emap);
    // The search face.
    Print("search-video", p.m_rcSearchVideo);
    Print("close-search", 0, p.m_closeSearch);
    static const char* const kPlay[COemProfile::PLAY_BUTTONS] = {
        "back-play", "stop", "play", "first", "step-back", "step-forward", "last"};
    // The play buttons differ only in position and share one size, whose x is the width and y the
    // height. The spinners are stored the same way.
    for (int i = 0; i < COemProfile::PLAY_BUTTONS; ++i)
        Print(kPlay[i], 0, p.m_aPlay[i].x, p.m_aPlay[i].y, p.m_szPlay.x, p.m_szPlay.y);
    static const char* const kSpin[COemProfile::SPINNERS] = {
        "year-up",  "year-down",  "month-up",  "month-down", "day-up",
        "day-down", "hour-up",    "hour-down", "minute-up",  "minute-down",
        "speed-up", "speed-down", "delay-up",  "delay-down"};
    for (int i = 0; i < COemProfile::SPINNERS; ++i)
        Print(kSpin[i], 0, p.m_aSpinner[i].x, p.m_aSpinner[i].y, p.m_szSpin.x, p.m_szSpin.y);
    // Sixteen cells in rows of four. For k = 6 the column is 6 % 4 = 2 and the row 6 / 4 = 1, so
    // search-camera7 lies two pitches right of and one pitch below the grid's corner. The size is
    // that of the live face's camera button with the same index.
    for (int k = 0; k < 16; ++k)
        Print("search-camera", k + 1, p.m_ptSearchGrid.x + (k % 4) * p.m_rcSearchGridPitch.a,
              p.m_ptSearchGrid.y + (k / 4) * p.m_rcSearchGridPitch.b, p.m_aCamera[k].cx,
              p.m_aCamera[k].cy);
    Print("select-date", p.m_rcSelectDate);
    // Save and Print under the played picture.
    for (const auto& [name, id] :
         {std::pair{"save", UINT(IDC_SAVE)}, std::pair{"print", UINT(IDC_PRINT)}})
    {
        // The control id's distance from IDC_BRIGHTNESS_RESET is the index into m_aPictureButton,
        // so the ids and the array must keep the same order.
        const int n = int(id) - int(IDC_BRIGHTNESS_RESET);
        Print(name, 0, p.m_aPictureButton[n].x, p.m_aPictureButton[n].y, p.m_szSaveButtons.x,
              p.m_szSaveButtons.y);
    }
    // The picture sliders' tracks, one thumb high.
    Print("brightness-track", 0, p.m_ptBrightnessTrack.x, p.m_ptBrightnessTrack.y,
          p.m_rcTrackExtent.a, p.m_szThumb.y);
    Print("size-track", 0, p.m_ptSizeTrack.x, p.m_ptSizeTrack.y, p.m_rcTrackExtent.a,
          p.m_szThumb.y);
    // The number is the cell's place in the calendar grid, counted from 1, not a day of the month.
    for (int i = 0; i < CMainDlg::CALENDAR_CELLS; ++i)
    {
        const CRect cell = CMainSkinDlg::CalendarCellRect(i);
        Print("calendar", i + 1, cell.left, cell.top, cell.Width(), cell.Height());
    }
    // "^" (the search grid's second page of cameras), the two logos and the PTZ panel's
    // camera number.
    Print("caret", 0, p.m_caret);
    Print("live-logo", p.m_rcLogoLive);
    // Only the corner comes from the search logo's entry; width and height are the live logo's.
    Print("search-logo", 0, p.m_rcLogoSearch.a, p.m_rcLogoSearch.b, p.m_rcLogoLive.c,
          p.m_rcLogoLive.d);
    // The profile gives just a point here, so the size of 20 by 16 is fixed in this call.
    Print("ptz-camera", 0, p.m_ptPtzCamera.x, p.m_ptPtzCamera.y, 20, 16);
    Print("close-ptz", 0, p.m_closePtz);
    PrintSearchWindow();
    return 0;
}
