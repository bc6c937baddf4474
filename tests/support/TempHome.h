// A throw-away station root for tests: $NORVALE_HOME points at a fresh temporary folder,
// and the current directory is restored afterwards.
#pragma once

#include "TempFolder.h"
#include "TestFiles.h"

#include "win/Path.h"

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

// Sets (or with nullptr unsets) an environment variable for a scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

class TempHome
{
public:
    TempHome() : root(m_folder.String()), m_env("NORVALE_HOME", root.c_str()) {}
    ~TempHome()
    {
        std::error_code ec;
        std::filesystem::current_path(m_cwd, ec);
    }

private:
    // Made first and so removed last, after the directory and the environment are restored.
    TempFolder m_folder{"norvale-test"};

public:
    const std::string root;

private:
    ScopedEnv m_env;
    std::filesystem::path m_cwd = std::filesystem::current_path();
};

// The bytes of a file named by its station path ("\\data\\q.dat", "C:\\QDB\\..."), and back.
inline std::string ReadStationFile(const std::string& stationPath)
{
    return ReadAll(win::NativePath(stationPath));
}
inline void WriteStationFile(const std::string& stationPath, const std::string& bytes)
{
    WriteAll(win::NativePath(stationPath), bytes);
}
