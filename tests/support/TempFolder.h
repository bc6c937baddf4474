// A fresh folder (under $TMPDIR, or /tmp, unless told) for one test, removed with all it holds at
// scope end, so a test that stops early on a failed assertion leaves nothing behind.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

class TempFolder
{
public:
    // The folder is named "<parent>/<prefix>-XXXXXX"; a folder that cannot be made throws, which
    // the test framework reports as a failure of the test.
    explicit TempFolder(const std::string& prefix = "norvale-test", const std::string& parent = {})
    {
        std::string name = (parent.empty() ? DefaultParent() : parent) + "/" + prefix + "-XXXXXX";
        if (!mkdtemp(name.data()))
            throw std::runtime_error("cannot make a temporary folder for " + prefix);
        m_path = name;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string String() const { return m_path.string(); }
    // A path inside the folder.
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    static std::string DefaultParent()
    {
        const char* dir = getenv("TMPDIR");
        return dir && *dir ? dir : "/tmp";
    }

    std::filesystem::path m_path;
};
