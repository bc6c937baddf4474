#include "emap/EMapConfigManager.h"

#include "emap/EMapFiles.h"
#include "win/AtomicFileWriter.h"
#include "win/File.h"
#include "win/Path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
std::string FormatIn(const std::string& folder, const char* stem, int division, int screen,
                     const char* extension)
{
    return folder + "\\" + stem + std::to_string(division) + "_" + std::to_string(screen) +
           extension;
}

std::string ImagePath(const std::string& folder, int division, int screen)
{
    return FormatIn(folder, "Image_", division, screen, "");
}

std::string ObjectFilePath(const std::string& folder, int division, int screen)
{
    return FormatIn(folder, "EMap_", division, screen, ".dat");
}

// At most limit + 1 bytes of a file (one more shows the file is too long); false when it
// cannot be opened.
bool ReadBounded(const std::string& path, size_t limit, std::string& bytes)
{
    std::ifstream in(win::NativePath(path), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(limit + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return true;
}

bool IsDots(const char* name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}
} // namespace

EMapConfigManager* EMapConfigManager::GetInstance()
{
    static std::shared_ptr<EMapConfigManager> instance = std::make_shared<EMapConfigManager>();
    return instance.get();
}

EMapConfigManager::~EMapConfigManager()
{
    Clear();
}

BOOL EMapConfigManager::SetBaseDirectory(const std::string& folder)
{
    m_baseDirectory = folder;
    return CreateDirectoryA(folder.c_str(), nullptr);
}

std::string EMapConfigManager::InBase(const std::string& name) const
{
    return m_baseDirectory + "\\" + name;
}

std::string EMapConfigManager::TempFolder() const
{
    return InBase(TEMP_FOLDER);
}

EMapSetting* EMapConfigManager::GetSetting(int position) const
{
    if (position < 0 || position >= GetSettingCount())
        return nullptr;
    return m_settings[position].get();
}

EMapSetting* EMapConfigManager::AddSetting(const std::string& name)
{
    m_settings.push_back(std::make_unique<EMapSetting>(name));
    return m_settings.back().get();
}

void EMapConfigManager::RemoveSetting(int position)
{
    if (position < 0 || position >= GetSettingCount())
        return;
    if (m_settings[position].get() == m_current)
        m_current = nullptr;
    m_settings.erase(m_settings.begin() + position);
}

EMapSetting* EMapConfigManager::FindSetting(const std::string& name) const
{
    for (const auto& setting : m_settings)
        if (setting->GetName() == name)
            return setting.get();
    return nullptr;
}

void EMapConfigManager::CopyEMap(int sourcePosition, int sourceDivision, int sourceScreen,
                                 int targetPosition, int targetDivision, int targetScreen)
{
    EMapSetting* source = GetSetting(sourcePosition);
    EMapSetting* target = GetSetting(targetPosition);
    if (!source || !target)
        return;
    const EMap* map = source->GetEMap(sourceDivision, sourceScreen);
    if (!map)
        return;
    target->SetEMapCopy(targetDivision, targetScreen, map);
}

void EMapConfigManager::Clear()
{
    m_settings.clear();
    if (!m_baseDirectory.empty())
        DeleteFolder(TempFolder());
}

bool EMapConfigManager::FileExists(const std::string& path)
{
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(path.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}

void EMapConfigManager::DeleteFolder(const std::string& path)
{
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile((path + "\\*.*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFile((path + "\\" + found.cFileName).c_str());
        } while (FindNextFile(find, &found));
        FindClose(find);
    }
    RemoveDirectory(path.c_str());
}

std::vector<std::string> EMapConfigManager::ListSettingFolders() const
{
    std::vector<std::string> names;
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile((m_baseDirectory + "\\*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDots(found.cFileName) &&
            strcmp(found.cFileName, TEMP_FOLDER) != 0)
            names.push_back(found.cFileName);
    } while (FindNextFile(find, &found));
    FindClose(find);
    return names;
}

void EMapConfigManager::LoadAll()
{
    Clear();
    const std::string temp = TempFolder();
    CreateDirectoryA(temp.c_str(), nullptr);
    for (const std::string& name : ListSettingFolders())
    {
        auto setting = std::make_unique<EMapSetting>(name);
        const std::string folder = InBase(name);
        for (int division : EMapSetting::DIVISIONS)
        {
            for (int screen = 0; screen < division; ++screen)
            {
                const std::string image = ImagePath(folder, division, screen);
                if (!FileExists(image))
                    continue;
                char copy[MAX_PATH];
                if (GetTempFileNameA(temp.c_str(), "dn", 0, copy) == 0)
                    continue;
                CopyFileA(image.c_str(), copy, FALSE);
                setting->SetEMapImage(division, screen, copy);
                ReadEMapFile(*setting->GetEMap(division, screen), folder, division, screen);
            }
        }
        m_settings.push_back(std::move(setting));
    }
    ReadCurrentSetting();
    ReadSoundConfig();
}

void EMapConfigManager::ReadEMapFile(EMap& map, const std::string& folder, int division, int screen)
{
    std::string bytes;
    if (!ReadBounded(ObjectFilePath(folder, division, screen), emapfile::MAX_OBJECT_FILE, bytes))
        return;
    std::vector<EMapObject> objects;
    if (!emapfile::ParseObjects(bytes, objects))
        return;
    map.SetObserver(nullptr);
    for (const EMapObject& object : objects)
        map.AddOrUpdateObject(object);
}

bool EMapConfigManager::WriteEMapFile(const EMap& map, const std::string& folder, int division,
                                      int screen)
{
    std::vector<EMapObject> objects;
    for (int i = 0; i < map.GetObjectCount(); ++i)
        objects.push_back(map.GetObjectAt(i));
    return win::SaveFileAtomic(ObjectFilePath(folder, division, screen),
                               emapfile::EncodeObjects(objects));
}

// Writes a setting's images and object files into the folder stage; false when anything failed.
bool EMapConfigManager::StageSetting(const EMapSetting& setting, const std::string& stage)
{
    if (!CreateDirectoryA(stage.c_str(), nullptr))
        return false;
    for (int division : EMapSetting::DIVISIONS)
    {
        for (int screen = 0; screen < division; ++screen)
        {
            const EMap* map = setting.GetEMap(division, screen);
            if (!map)
                continue;
            const std::string image = ImagePath(stage, division, screen);
            if (!CopyFileA(map->GetImageName().c_str(), image.c_str(), FALSE))
                return false;
            const DWORD attributes = GetFileAttributes(image.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
                SetFileAttributes(image.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!WriteEMapFile(*map, stage, division, screen))
                return false;
        }
    }
    return true;
}

void EMapConfigManager::SaveAll()
{
    const std::string temp = TempFolder();
    CreateDirectoryA(temp.c_str(), nullptr);

    // Every setting is written whole beside the old folders first, so that nothing on disk is
    // removed before its replacement is complete (the images may even lie in the old folders).
    struct Staged
    {
        EMapSetting* setting;
        std::string stage;
    };
    std::vector<Staged> staged;
    std::vector<std::string> keep; // old folders of settings that could not be written
    bool allWritten = true;
    for (size_t i = 0; i < m_settings.size(); ++i)
    {
        EMapSetting& setting = *m_settings[i];
        if (!emapfile::IsValidSettingName(setting.GetName()))
        {
            fprintf(stderr, "E-map setting \"%s\" not saved: not a valid folder name\n",
                    setting.GetName().c_str());
            continue;
        }
        const std::string stage = temp + "\\saving-" + std::to_string(i);
        DeleteFolder(stage);
        if (StageSetting(setting, stage))
        {
            staged.push_back({&setting, stage});
            continue;
        }
        fprintf(stderr, "E-map setting \"%s\" not saved: its files could not be written\n",
                setting.GetName().c_str());
        DeleteFolder(stage);
        keep.push_back(setting.GetName());
        allWritten = false;
    }

    // Old folders move into the working folder (removed below); those of failed settings stay.
    std::vector<std::string> moved;
    for (const std::string& name : ListSettingFolders())
    {
        if (std::find(keep.begin(), keep.end(), name) != keep.end())
            continue;
        const std::string aside = temp + "\\old-" + std::to_string(moved.size());
        DeleteFolder(aside);
        if (MoveFile(InBase(name).c_str(), aside.c_str()))
            moved.push_back(aside);
        else
            DeleteFolder(InBase(name));
    }

    for (const Staged& entry : staged)
    {
        const std::string folder = InBase(entry.setting->GetName());
        if (!MoveFile(entry.stage.c_str(), folder.c_str()))
        {
            fprintf(stderr, "E-map setting \"%s\" not saved: its folder could not be made\n",
                    entry.setting->GetName().c_str());
            DeleteFolder(entry.stage);
            allWritten = false;
            continue;
        }
        for (int division : EMapSetting::DIVISIONS)
        {
            for (int screen = 0; screen < division; ++screen)
            {
                if (EMap* map = entry.setting->GetEMap(division, screen))
                {
                    map->SetObserver(nullptr);
                    map->SetImageName(ImagePath(folder, division, screen));
                }
            }
        }
    }

    WriteCurrentSetting();
    WriteSoundConfig();
    for (const std::string& aside : moved)
        DeleteFolder(aside);
    // A setting that was not written still shows its working copies: they stay.
    if (allWritten)
        DeleteFolder(temp);
}

void EMapConfigManager::ReadCurrentSetting()
{
    m_current = nullptr;
    std::string bytes;
    if (!ReadBounded(InBase("CurrentEMap.dat"), emapfile::MAX_CURRENT_FILE, bytes))
        return;
    std::string name;
    if (emapfile::ParseCurrentSetting(bytes, name))
        m_current = FindSetting(name);
}

void EMapConfigManager::WriteCurrentSetting()
{
    const std::string path = InBase("CurrentEMap.dat");
    if (!m_current)
    {
        DeleteFile(path.c_str());
        return;
    }
    win::SaveFileAtomic(path, emapfile::EncodeCurrentSetting(m_current->GetName()));
}

void EMapConfigManager::ReadSoundConfig()
{
    std::string bytes;
    if (!ReadBounded(InBase("SoundConfig.dat"), emapfile::SOUND_FILE_SIZE, bytes))
    {
        m_soundFile.clear();
        return;
    }
    std::string path;
    if (emapfile::ParseSoundConfig(bytes, path))
        m_soundFile = path;
}

void EMapConfigManager::WriteSoundConfig()
{
    win::SaveFileAtomic(InBase("SoundConfig.dat"), emapfile::EncodeSoundConfig(m_soundFile));
}
