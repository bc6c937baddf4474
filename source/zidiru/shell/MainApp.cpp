#include "shell/MainApp.h"

CMainApp theApp;
