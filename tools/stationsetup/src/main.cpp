// stationsetup: the install step's writer, on the station root of $NORVALE_HOME.
//   stationsetup reg-dword KEY NAME NUMBER   HKEY_LOCAL_MACHINE\KEY NAME := NUMBER (REG_DWORD)
//   stationsetup reg-sz KEY NAME TEXT        HKEY_LOCAL_MACHINE\KEY NAME := TEXT (REG_SZ)
//   stationsetup icon FILE                   the program's icon (32 x 32) as an ICO file
//   stationsetup lan-site CODE NAME ADDRESS PASSWORD CONTROL-PORT VIDEO-PORT
//                                            adds a site to the LAN site directory (in a group
//                                            "Sites" when the directory has no group yet); a
//                                            directory that cannot be read is kept aside as
//                                            "LSiteCInfo.dat.damaged" first
//   stationsetup lan-startup-site CODE NAME ADDRESS PASSWORD CONTROL-PORT VIDEO-PORT
//                                            the same, and makes it the site the station
//                                            connects to when it starts
//                                            (either: USER-PORT after VIDEO-PORT names the
//                                            port of the site's user-management server)
//   stationsetup emap NAME SITE-CODE SCREEN  the E-map setting NAME (replacing one of that name),
//                                            made current: a floor plan on screen SCREEN (0-3)
//                                            of the four-way division with camera 1, relay 1
//                                            and sensor 1 of the site placed on it
#include "emap/EMapConfigManager.h"
#include "emap/EMapFiles.h"
#include "session/SiteInfo.h"
#include "sites/DamagedFile.h"
#include "sites/SiteFiles.h"
#include "win/Path.h"
#include "win/Registry.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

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
                         "CONTROL-PORT VIDEO-PORT [USER-PORT] | emap NAME SITE-CODE SCREEN\n");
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

int AddLanSite(char** args, bool startup, const char* userPortText)
{
    const long password = WordValue(args[3]);
    const long controlPort = WordValue(args[4]);
    const long videoPort = WordValue(args[5]);
    const long userPort = userPortText ? WordValue(userPortText) : 0;
    if (password < 0 || controlPort < 0 || videoPort < 0 || userPort < 0)
        return Usage();
    std::vector<tagSITECINFO> entries;
    SiteFileState state = SiteFileState::Missing;
    ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries, &state);
    // A directory that cannot be read is kept aside before the new one replaces it, as the
    // site tree does.
    if (state == SiteFileState::Damaged && !KeepDamagedFile(sitefiles::LAN_DIRECTORY))
    {
        std::fprintf(stderr, "stationsetup: the site directory cannot be read or kept aside\n");
        return 1;
    }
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
    site.wUserMgmtPort = WORD(userPort);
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

// The plan's picture: the map space of an E-map (320 x 240) at twice its size.
constexpr int kPlanWidth = 640;
constexpr int kPlanHeight = 480;
constexpr int kPlanScale = kPlanWidth / 320;
// The division the plan is placed in, and the objects' icons (a dome camera, a warning light, a
// motion detector) and places in map space: the camera covers the entrance, the sensor the store.
constexpr int kPlanDivision = 4;
constexpr int kCameraIcon = 16;
constexpr int kRelayIcon = 0;
constexpr int kSensorIcon = 1;
constexpr QPoint kCameraAt(40, 150);
constexpr QPoint kRelayAt(150, 40);
constexpr QPoint kSensorAt(250, 160);

// A floor plan of four rooms, as a 24-bit BMP file.
bool DrawFloorPlan(const QString& path)
{
    QImage plan(kPlanWidth, kPlanHeight, QImage::Format_RGB888);
    plan.fill(QColor(236, 230, 214));
    QPainter p(&plan);
    p.setRenderHint(QPainter::Antialiasing);
    struct Room
    {
        QRect area;
        QColor floor;
        const char* name;
    };
    const Room rooms[] = {
        {{20, 20, 260, 200}, QColor(214, 226, 240), "Office"},
        {{280, 20, 340, 200}, QColor(226, 238, 214), "Meeting room"},
        {{20, 220, 180, 240}, QColor(244, 226, 204), "Entrance"},
        {{200, 220, 420, 240}, QColor(232, 220, 238), "Store"},
    };
    QFont font = p.font();
    font.setPixelSize(22);
    p.setFont(font);
    for (const Room& room : rooms)
    {
        p.setPen(QPen(QColor(60, 60, 70), 6));
        p.setBrush(room.floor);
        p.drawRect(room.area);
        p.setPen(QColor(90, 90, 100));
        p.drawText(room.area.adjusted(0, 0, 0, -16), Qt::AlignHCenter | Qt::AlignBottom, room.name);
    }
    // Doors: gaps in the walls with their swing.
    p.setPen(QPen(QColor(236, 230, 214), 8));
    p.drawLine(60, 460, 120, 460);
    p.drawLine(140, 220, 180, 220);
    p.drawLine(240, 220, 280, 220);
    p.drawLine(280, 100, 280, 140);
    p.end();
    return plan.save(path, "BMP");
}

int WriteEMapSetting(const char* name, const char* site, const char* screenText)
{
    char* end = nullptr;
    const long screen = std::strtol(screenText, &end, 10);
    if (*end || end == screenText || screen < 0 || screen >= kPlanDivision || !*name || !*site ||
        std::strlen(site) > EMapObject::MAX_SITE_CHARS)
        return Usage();
    // Checked before anything changes: a setting that cannot be saved must not become current.
    if (!emapfile::IsValidSettingName(name))
    {
        std::fprintf(stderr, "stationsetup: \"%s\" cannot be the name of an E-map setting\n", name);
        return Usage();
    }
    QTemporaryDir work;
    const QString image = work.filePath("plan.bmp");
    if (!work.isValid() || !DrawFloorPlan(image))
    {
        std::fprintf(stderr, "stationsetup: cannot draw the floor plan\n");
        return 1;
    }
    EMapConfigManager& manager = *EMapConfigManager::GetInstance();
    const std::string base = win::StationRoot() + "\\Data\\EMap";
    win::MakeFolders(win::NativePath(base));
    manager.SetBaseDirectory(base);
    manager.LoadAll();
    for (int i = manager.GetSettingCount() - 1; i >= 0; --i)
        if (manager.GetSetting(i)->GetName() == name)
            manager.RemoveSetting(i);
    EMapSetting* setting = manager.AddSetting(name);
    setting->SetEMapImage(kPlanDivision, int(screen), image.toStdString());
    EMap& map = *setting->GetEMap(kPlanDivision, int(screen));
    const struct
    {
        int kind;
        int icon;
        QPoint at;
    } objects[] = {{EMapObject::KIND_CAMERA, kCameraIcon, kCameraAt},
                   {EMapObject::KIND_CONTROL, kRelayIcon, kRelayAt},
                   {EMapObject::KIND_SENSOR, kSensorIcon, kSensorAt}};
    for (const auto& o : objects)
        map.AddOrUpdateObject(EMapObject(site, o.kind, 0, o.at.x(), o.at.y(), o.icon));
    manager.SetCurrentSetting(setting);
    manager.SaveAll();
    manager.LoadAll();
    const EMapSetting* saved = manager.GetCurrentSetting();
    if (!saved || saved->GetName() != name || !saved->HasEMap(kPlanDivision, int(screen)))
    {
        std::fprintf(stderr, "stationsetup: cannot write the E-map setting\n");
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
    if (argc == 8 || argc == 9)
    {
        const char* const userPort = argc == 9 ? argv[8] : nullptr;
        if (std::strcmp(argv[1], "lan-site") == 0)
            return AddLanSite(argv + 2, false, userPort);
        if (std::strcmp(argv[1], "lan-startup-site") == 0)
            return AddLanSite(argv + 2, true, userPort);
    }
    if (argc == 5 && std::strcmp(argv[1], "emap") == 0)
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QGuiApplication app(argc, argv);
        return WriteEMapSetting(argv[2], argv[3], argv[4]);
    }
    return Usage();
}
