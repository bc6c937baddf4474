#include "session/LanMode.h"

#include "win/Path.h"

#include <cstdint>
#include <fstream>

BOOL IsLanMode()
{
    std::ifstream file(win::NativePath("Data\\ModemA.cfg"), std::ios::binary);
    if (!file)
        return TRUE;
    int32_t lineType = -1;
    file.read(reinterpret_cast<char*>(&lineType), sizeof lineType);
    return file && lineType == 3;
}
