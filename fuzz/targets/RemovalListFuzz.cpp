// Lines of the uninstaller's file list "flist.lst" (a file anyone who can write the program's
// folder can change): each input line is prepared, split into keyword and path, and its registry
// root parsed; nothing is removed. Every piece must come out of the line as given.
#include "FuzzSeeds.h"
#include "uninstall/RemovalList.h"

#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(in, line))
    {
        std::string prepared = PrepareLine(line);
        if (prepared.find("//") != std::string::npos || prepared.find('\t') != std::string::npos ||
            prepared.size() > line.size())
            std::abort();
        std::string keyword, argument;
        if (!SplitEntry(prepared, keyword, argument))
            continue;
        if (prepared.find(argument) == std::string::npos)
            std::abort();
        std::string path = argument;
        HKEY root = ParseRootKey(path);
        if (!root && path != argument)
            std::abort();
        if (ParentOfParent(path).size() > path.size() || FirstComponent(path).size() > path.size())
            std::abort();
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("list", std::string("// installed files\r\n"
                                  "FILE image\\a.bmp\r\n"
                                  "FILE image\\\r\n"
                                  "\tREGE HKEY_LOCAL_MACHINE\\SOFTWARE\\DAZ4\\PORT\\ // key\r\n"
                                  "REGE HKEY_LOCAL_MACHINE\\Software\\ZIV5\\DVRCaption\r\n"
                                  "file lower.case\n"));
}
