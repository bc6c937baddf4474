// skingen FILE: writes the controls' skin picture as a GS file.
#include "skingen/ControlSkin.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: skingen FILE.gs\n");
        return 2;
    }
    if (!skin::WriteControlSkin(argv[1]))
    {
        std::fprintf(stderr, "skingen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
