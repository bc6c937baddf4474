// The framework core in one include: strings, collections, files, archives, times, threads and
// sockets. Free of Qt; the window classes come from "afx/AfxWin.h".
#pragma once

#include "win/Win32.h"

#include "afx/String.h"
#include "afx/Debug.h"
#include "afx/Object.h"
#include "afx/Exception.h"
#include "afx/FileException.h"
#include "afx/ArchiveException.h"
#include "afx/Time.h"
#include "afx/TimeSpan.h"
#include "afx/File.h"
#include "afx/MemFile.h"
#include "afx/StdioFile.h"
#include "afx/FileFind.h"
#include "afx/Archive.h"
#include "afx/Array.h"
#include "afx/List.h"
#include "afx/Map.h"
#include "afx/SyncObject.h"
#include "afx/Event.h"
#include "afx/WinThread.h"
#include "afx/AsyncSocket.h"
#include "afx/Socket.h"
