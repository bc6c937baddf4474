// The framework core in one include: strings, collections, files, archives, times, threads and
// sockets. Free of Qt; the window classes come from "afx/AfxWin.h".
#pragma once

#include "win/Win32.h"

#include "afx/String.h"
