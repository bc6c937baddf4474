// A throw-away station root for tests: $NORVALE_HOME points at a fresh temporary folder,
// and the current directory is restored afterwards.
#pragma once

#include <stdlib.h>
#include <unistd.h>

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

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

class TempHome
{
public:
    TempHome()
    {
        char tmpl[] = "/tmp/norvale-test-XXXXXX";
        root = mkdtemp(tmpl);
        m_env.emplace("NORVALE_HOME", root.c_str());
        m_cwd = std::filesystem::current_path();
    }
    ~TempHome()
    {
        std::error_code ec;
        std::filesystem::current_path(m_cwd, ec);
        m_env.reset();
        std::filesystem::remove_all(root, ec);
    }

    std::string root;

private:
    std::optional<ScopedEnv> m_env;
    std::filesystem::path m_cwd;
};
