// A file with given bytes in a temporary folder of its own, removed at scope end.
#pragma once

#include "TempFolder.h"
#include "TestFiles.h"

#include <string>

class TempFile
{
public:
    explicit TempFile(const std::string& bytes, const std::string& name = "file")
        : m_path(m_folder / name)
    {
        WriteAll(m_path, bytes);
    }

    const char* Path() const { return m_path.c_str(); }

private:
    TempFolder m_folder{"norvale-file"};
    const std::string m_path;
};
