// skingen FILE.gs: writes the controls' skin picture as a GS file.
// skingen --console DIR: writes the main console's skin pictures and clip frames under DIR.
#include "skingen/ConsoleSkin.h"
#include "skingen/ControlSkin.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--console") == 0)
    {
        // Text needs a font database, which needs a GUI application; no display is used.
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QGuiApplication app(argc, argv);
        if (!skin::WriteConsoleSkin(argv[2]))
        {
            std::fprintf(stderr, "skingen: cannot write the console skin under %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: skingen FILE.gs | skingen --console DIR\n");
        return 2;
    }
    if (!skin::WriteControlSkin(argv[1]))
    {
        std::fprintf(stderr, "skingen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
