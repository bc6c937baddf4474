// The private window messages of the controls library: every control reports to its owner with
// one of these (wParam = event code, lParam = value or sender window, except where noted).
#pragma once

#include "win/WinTypes.h"

constexpr UINT WM_CTRL_CALENDAR = 0x13A1;     // CCalender to its notify window
constexpr UINT WM_CTRL_DATEEDIT = 0x13A2;     // the date picker's edit to the picker (posted)
constexpr UINT WM_CTRL_EXTBUTTON = 0x13A3;    // CExtButton: 1 click, 2 down
constexpr UINT WM_CTRL_IMAGESLIDER = 0x13A4;  // CImageSlider: 1 position changed by the user
constexpr UINT WM_CTRL_GRID = 0x13A5;         // CQGrid: 1 drag start, 2 drag, 3 drag end, 4 click
constexpr UINT WM_CTRL_GRIDSCHEDULE = 0x13A6; // CQGridSchedule
constexpr UINT WM_CTRL_TIMESLIDER = 0x13A7;   // the schedule grid's time slider to the grid
constexpr UINT WM_CTRL_SCROLLBAR = 0x13A8;    // CQScrollBar: scroll code
constexpr UINT WM_CTRL_SPIN = 0x13A9;         // CQSpinCtrl: low word 1 up/2 down, high word value;
                                              // lParam = its dialog control id
constexpr UINT WM_CTRL_DATEPICKER = 0x13AA;   // CDatePicker
constexpr UINT WM_CTRL_NICESEARCH = 0x13AB;   // CNiceSearchCtrl and its sub-windows
constexpr UINT WM_CTRL_ISEARCH = 0x13AC;      // CISearchCtrl, its time selector, CQAnimateCtrl
constexpr UINT WM_CTRL_ISCONTROL = 0x1475;    // ISControl to the search panel (library only)
constexpr UINT WM_CTRL_ISCBUTTONARRAY = 0x1476; // ISCButtonArray to its ISControl (library only)
constexpr UINT WM_CTRL_GPROGRESS = 0x0554;      // CGProgress to its thread: 1 close, 2 range,
                                                // 3 position, 4 text
constexpr UINT WM_CTRL_PROCESS_START = 0x1405;  // CProcessManager to the child's main thread
constexpr UINT WM_CTRL_PROCESS_ENDED = 0x1404;  // CProcessManager's watcher to the callback window
