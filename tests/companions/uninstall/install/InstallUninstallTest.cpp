// The install step lays out a station root; the uninstaller, working from the "flist.lst" the
// install step wrote, leaves nothing of it behind.
#include "uninstall/RemovalWorker.h"

#include "TempHome.h"
#include "TestFiles.h"

#include "win/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Every key and value below a key, as "path" and "path=value".
void ListRegistry(HKEY root, const std::string& path, std::vector<std::string>& out)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    char name[256];
    for (DWORD i = 0;; ++i)
    {
        DWORD size = sizeof name;
        if (RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        out.push_back(path + "=" + name);
    }
    std::vector<std::string> subkeys;
    for (DWORD i = 0;; ++i)
    {
        DWORD size = sizeof name;
        if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subkeys.push_back(path.empty() ? name : path + "\\" + name);
    }
    RegCloseKey(key);
    for (const auto& sub : subkeys)
    {
        out.push_back(sub);
        ListRegistry(root, sub, out);
    }
}

// Files and folders under the root, relative, leaving out the registry's own store.
std::vector<std::string> ListFiles(const std::string& root)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        std::string name = fs::relative(entry.path(), root).string();
        if (name.rfind("registry.db", 0) != 0)
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Registry entries that belong to the product (the keys the uninstaller may remove).
std::vector<std::string> ProductEntries()
{
    std::vector<std::string> all, product;
    ListRegistry(HKEY_LOCAL_MACHINE, "", all);
    for (const auto& entry : all)
        for (const char* key : CRemovalWorker::kProductKeys)
            if (strncasecmp(entry.c_str(), key, strlen(key)) == 0)
                product.push_back(entry);
    return product;
}

TEST(InstallUninstall, TheUninstallerRemovesEverythingTheInstallStepLaidOut)
{
    TempHome home;
    std::vector<std::string> before = ListFiles(home.root);
    std::string command = std::string("NORVALE_BUILD_DIR='") + NORVALE_BUILD_DIR + "' bash '" +
                          NORVALE_SOURCE_DIR + "/scripts/install-station' '" + home.root +
                          "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(fs::exists(home.root + "/flist.lst"));
    ASSERT_GT(ListFiles(home.root).size(), before.size() + 3);
    ASSERT_FALSE(ProductEntries().empty());

    RemovalStatus status;
    CRemovalWorker worker(status, home.root, "Norvale");
    worker.m_dwLineDelayMs = worker.m_dwPostDelayMs = worker.m_dwRangeDelayMs = 0;
    worker.Run();

    std::vector<std::string> left = ListFiles(home.root);
    // The list itself stays when it does not name itself.
    std::erase(left, "flist.lst");
    EXPECT_EQ(left, before);
    EXPECT_EQ(ProductEntries(), std::vector<std::string>());
}
} // namespace
