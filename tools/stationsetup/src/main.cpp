// stationsetup: the install step's writer, on the station root of $NORVALE_HOME.
//   stationsetup reg-dword KEY NAME NUMBER   HKEY_LOCAL_MACHINE\KEY NAME := NUMBER (REG_DWORD)
//   stationsetup reg-sz KEY NAME TEXT        HKEY_LOCAL_MACHINE\KEY NAME := TEXT (REG_SZ)
//   stationsetup icon FILE                   the program's icon (32 x 32) as an ICO file
//   stationsetup lan-site CODE NAME ADDRESS PASSWORD CONTROL-PORT VIDEO-PORT
//                                            adds a site to the LAN site directory (in a group
//                                            "Sites" when the directory has no group yet)
//   stationsetup lan-startup-site CODE NAME ADDRESS PASSWORD CONTROL-PORT VIDEO-PORT
//                                            the same, and makes it the site the station
//                                            connects to when it starts
#include "session/SiteInfo.h"
#include "sites/SiteFiles.h"
#include "win/Path.h"
#include "win/Registry.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: stationsetup reg-dword KEY NAME NUMBER | reg-sz KEY NAME TEXT | "
                         "icon FILE | lan-site|lan-startup-site CODE NAME ADDRESS PASSWORD "
                         "CONTROL-PORT VIDEO-PORT\n");
    return 2;
}

int SetValue(const char* key, const char* name, DWORD type, const BYTE* data, DWORD size)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                       nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    {
        std::fprintf(stderr, "stationsetup: cannot open %s\n", key);
        return 1;
    }
    const LONG r = RegSetValueEx(hKey, name, 0, type, data, size);
    RegCloseKey(hKey);
    if (r != ERROR_SUCCESS)
    {
        std::fprintf(stderr, "stationsetup: cannot write %s\n", name);
        return 1;
    }
    return 0;
}

// The station's icon: a camera lens on a dark square.
int WriteIcon(const char* path)
{
    constexpr int kSize = 32;
    QImage icon(kSize, kSize, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 44, 52));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 1, kSize - 2, kSize - 2, 6, 6);
    p.setBrush(QColor(70, 150, 220));
    p.drawEllipse(QPointF(16, 16), 10, 10);
    p.setBrush(QColor(20, 24, 30));
    p.drawEllipse(QPointF(16, 16), 5, 5);
    p.end();
    if (!icon.save(QString::fromLocal8Bit(path), "ICO"))
    {
        std::fprintf(stderr, "stationsetup: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// A number of 1 to 65535 (ports, passwords), else -1.
long WordValue(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end || end == text || value < 1 || value > 65535 ? -1 : value;
}

int AddLanSite(char** args, bool startup)
{
    const long password = WordValue(args[3]);
    const long controlPort = WordValue(args[4]);
    const long videoPort = WordValue(args[5]);
    if (password < 0 || controlPort < 0 || videoPort < 0)
        return Usage();
    std::vector<tagSITECINFO> entries;
    ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries);
    const bool hasGroup =
        std::any_of(entries.begin(), entries.end(),
                    [](const tagSITECINFO& e) { return e.nKind == tagSITECINFO::KIND_GROUP; });
    if (!hasGroup)
    {
        tagSITECINFO group{};
        group.nKind = tagSITECINFO::KIND_GROUP;
        SetField(group.site.szName, "Sites");
        entries.insert(entries.begin(), group);
    }
    tagSITECINFO site{};
    site.nKind = tagSITECINFO::KIND_SITE;
    SetField(site.site.szSiteCode, args[0]);
    SetField(site.site.szName, args[1]);
    SetField(site.site.szAddress, args[2]);
    SetField(site.szHost, args[2]);
    site.site.wPassword = WORD(password);
    site.site.wControlPort = WORD(controlPort);
    site.wVideoPort = WORD(videoPort);
    entries.push_back(site);
    win::MakeFolders(win::NativePath("\\data"));
    if (WriteSiteTreeFile(entries, FALSE) != 0)
    {
        std::fprintf(stderr, "stationsetup: cannot write the site directory\n");
        return 1;
    }
    if (startup && !SaveAutoConnectSite(site, TRUE))
    {
        std::fprintf(stderr, "stationsetup: cannot write the start-up site\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "reg-dword") == 0)
    {
        char* end = nullptr;
        const unsigned long value = std::strtoul(argv[4], &end, 10);
        if (*end || end == argv[4])
            return Usage();
        const DWORD dw = DWORD(value);
        return SetValue(argv[2], argv[3], REG_DWORD, reinterpret_cast<const BYTE*>(&dw), sizeof dw);
    }
    if (argc == 5 && std::strcmp(argv[1], "reg-sz") == 0)
        return SetValue(argv[2], argv[3], REG_SZ, reinterpret_cast<const BYTE*>(argv[4]),
                        DWORD(std::strlen(argv[4]) + 1));
    if (argc == 3 && std::strcmp(argv[1], "icon") == 0)
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QGuiApplication app(argc, argv);
        return WriteIcon(argv[2]);
    }
    if (argc == 8 && std::strcmp(argv[1], "lan-site") == 0)
        return AddLanSite(argv + 2, false);
    if (argc == 8 && std::strcmp(argv[1], "lan-startup-site") == 0)
        return AddLanSite(argv + 2, true);
    return Usage();
}
