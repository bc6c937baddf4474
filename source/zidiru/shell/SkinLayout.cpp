#include "shell/SkinLayout.h"

CSkinLayout* g_pSkinLayout = nullptr;

CSkinLayout::CSkinLayout() = default;
