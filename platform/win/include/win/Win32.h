// The whole Win32-shaped layer in one include.
#pragma once

#include "win/WinTypes.h"
#include "win/WinError.h"
#if __has_include("win/Time.h")
#include "win/Time.h"
#endif
#if __has_include("win/Sync.h")
#include "win/Sync.h"
#endif
#if __has_include("win/Thread.h")
#include "win/Thread.h"
#endif
#if __has_include("win/Message.h")
#include "win/Message.h"
#endif
#if __has_include("win/Path.h")
#include "win/Path.h"
#endif
#if __has_include("win/File.h")
#include "win/File.h"
#endif
#if __has_include("win/Registry.h")
#include "win/Registry.h"
#endif
#if __has_include("win/Process.h")
#include "win/Process.h"
#endif
#if __has_include("win/Socket.h")
#include "win/Socket.h"
#endif
