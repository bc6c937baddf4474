// The skin layout: the geometry of the remote setup pages, the setup password dialog and the
// E-map icons, with variants chosen by the language file. Built once at start-up
// (g_pSkinLayout).
#pragma once

class CSkinLayout
{
public:
    CSkinLayout();
};

extern CSkinLayout* g_pSkinLayout;
