// Prints the console's layout table, one control a line: "NAME X Y WIDTH HEIGHT" in the
// console's client pixels. scripts/e2e reads it to click where a person would.
#include "shell/OemProfile.h"

#include <cstdio>

namespace
{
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

void Print(const char* name, const tagSKINAREA& xywh)
{
    Print(name, 0, xywh.a, xywh.b, xywh.c, xywh.d);
}

void Print(const char* name, const tagCAPTIONBUTTON& c)
{
    Print(name, 0, c.x, c.y, c.cellRight - c.cellLeft, c.cellBottom - c.cellTop);
}
} // namespace

int main()
{
    const COemProfile p;
    Print("live-video", p.m_rcLiveVideo);
    static const int kDivisions[COemProfile::DIVISION_BUTTONS] = {4, 9, 16, 36};
    for (int i = 0; i < COemProfile::DIVISION_BUTTONS; ++i)
        Print("division", kDivisions[i], p.m_aDivision[i]);
    Print("full-screen", 0, p.m_fullScreen);
    Print("live", p.m_rcCurrentScreen);
    Print("search", 0, p.m_search);
    Print("setup", 0, p.m_setup);
    Print("connect", p.m_rcConnect);
    Print("disconnect", 0, p.m_disconnect);
    Print("close", 0, p.m_closeLive);
    Print("site-up", 0, p.m_siteUp);
    Print("site-down", 0, p.m_siteDown);
    Print("site-title", 0, p.m_siteTitle);
    for (int i = 0; i < COemProfile::ROW_BUTTONS; ++i)
    {
        Print("camera", i + 1, p.m_aCamera[i]);
        Print("sensor", i + 1, p.m_aSensor[i]);
        Print("relay", i + 1, p.m_aRelay[i]);
    }
    static const char* const kCaptions[COemProfile::CAPTION_BUTTONS] = {
        "exit", "maximize", "minimize", "help", "two-way-audio"};
    for (int i = 0; i < COemProfile::CAPTION_BUTTONS; ++i)
        Print(kCaptions[i], p.m_aCaption[i]);
    Print("emap-setup", p.m_emap);
    return 0;
}
