#include "emap/EMapConfigManager.h"

#include "emap/EMapFiles.h"
#include "win/AtomicFileWriter.h"
#include "win/File.h"
#include "win/Path.h"
#include "win/TextCase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::string ScreenFileName(const char* stem, int division, int screen, const char* extension)
{
    return stem + std::to_string(division) + "_" + std::to_string(screen) + extension;
}

std::string FormatIn(const std::string& folder, const char* stem, int division, int screen,
                     const char* extension)
{
    return folder + "\\" + ScreenFileName(stem, division, screen, extension);
}

std::string ImageName(int division, int screen)
{
    return ScreenFileName("Image_", division, screen, "");
}

std::string ImagePath(const std::string& folder, int division, int screen)
{
    return folder + "\\" + ImageName(division, screen);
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
    // Grows with the file (up to one byte past the limit, which tells a file too long): a
    // screen's file is a few records, and a block of the limit (1.5 MB for objects) cleared for
    // each of them would cost more than the reading.
    bytes.clear();
    char chunk[4096];
    while (bytes.size() <= limit)
    {
        in.read(chunk,
                static_cast<std::streamsize>(std::min(sizeof chunk, limit + 1 - bytes.size())));
        const std::streamsize n = in.gcount();
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

bool IsDots(const char* name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// The save area in the working folder (Linux paths with exact names: while folders are swapped
// none is looked up ignoring case). Each setting being saved has an entry "save-<k>" holding
// "New" (its folder as saved), then "Name" (its name, written once "New" is complete), then
// "Old" (the folder "New" replaces). "Saved" in the area marks a save whose folders are all in
// place: what is left of it is only to be deleted.
constexpr char kEntryPrefix[] = "save-";
constexpr char kEntryName[] = "/Name";
constexpr char kEntryNew[] = "/New";
constexpr char kEntryOld[] = "/Old";
constexpr char kSavedMark[] = "/Saved";
constexpr mode_t kFolderMode = 0777;
// Far more entries than settings: bounds the search for a free one.
constexpr int kMaxEntries = 1 << 16;

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Renames a folder to a name that must not exist yet (rename would replace an empty folder).
bool MoveTo(const std::string& from, const std::string& to)
{
    return !Exists(to) && std::rename(from.c_str(), to.c_str()) == 0;
}

// A new, empty entry in the save area; empty when none can be made.
std::string MakeEntry(const std::string& area)
{
    for (int k = 0; k < kMaxEntries; ++k)
    {
        std::string entry = area + "/" + kEntryPrefix + std::to_string(k);
        if (mkdir(entry.c_str(), kFolderMode) == 0)
            return entry;
        if (errno != EEXIST)
            break;
    }
    return {};
}

std::vector<std::string> ListEntries(const std::string& area)
{
    std::vector<std::string> entries;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(area, ec))
        if (item.path().filename().string().starts_with(kEntryPrefix) && !item.is_symlink(ec) &&
            item.is_directory(ec))
            entries.push_back(item.path().string());
    return entries;
}

// The name an entry was written for: one folder name under the base folder, else false.
bool ReadEntryName(const std::string& entry, std::string& name)
{
    if (!ReadBounded(entry + kEntryName, NAME_MAX, name) || name.empty() ||
        name.size() > NAME_MAX || IsDots(name.c_str()) ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return false;
    return name != EMapConfigManager::TEMP_FOLDER;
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

std::string EMapConfigManager::NativeIn(const std::string& name) const
{
    return win::NativePath(m_baseDirectory) + "/" + name;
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
        DeleteFolder(NativeIn(TEMP_FOLDER));
}

bool EMapConfigManager::NameOrder::operator()(const std::string& a, const std::string& b) const
{
    return win::LessIgnoringCase(a, b);
}

std::set<std::string, EMapConfigManager::NameOrder>
EMapConfigManager::ListNames(const std::string& folder)
{
    std::set<std::string, NameOrder> names;
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile((folder + "\\*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(found.cFileName);
    while (FindNextFile(find, &found));
    FindClose(find);
    return names;
}

void EMapConfigManager::DeleteFolder(const std::string& path)
{
    // Exact names only: a missing folder must not be taken for one named so in other case.
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(path, ec))
        if (!item.is_directory(ec) || item.is_symlink(ec))
            unlink(item.path().c_str());
    rmdir(path.c_str());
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

std::string EMapConfigManager::WorkingCopyOf(const std::string& image) const
{
    char copy[MAX_PATH];
    if (GetTempFileNameA(TempFolder().c_str(), "dn", 0, copy) != 0)
    {
        if (CopyFileA(image.c_str(), copy, FALSE))
            return copy;
        DeleteFile(copy);
    }
    // An empty or missing copy would be saved over the image; the saved file is safe to show
    // instead, because a save copies it before it replaces the folder.
    fprintf(stderr, "E-map image %s could not be copied: shown from its setting folder\n",
            image.c_str());
    return image;
}

void EMapConfigManager::LoadAll()
{
    RecoverInterruptedSave();
    Clear();
    mkdir(NativeIn(TEMP_FOLDER).c_str(), kFolderMode);
    for (const std::string& name : ListSettingFolders())
    {
        auto setting = std::make_unique<EMapSetting>(name);
        const std::string folder = InBase(name);
        const auto entries = ListNames(folder);
        for (int division : EMapSetting::DIVISIONS)
        {
            for (int screen = 0; screen < division; ++screen)
            {
                if (!entries.count(ImageName(division, screen)))
                    continue;
                const std::string image = ImagePath(folder, division, screen);
                setting->SetEMapImage(division, screen, WorkingCopyOf(image));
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

struct EMapConfigManager::SaveEntry
{
    std::string path;
    EMapSetting* setting;
};

// Puts the entry's new folder in place of the setting's old one (which goes into the entry)
// and points the maps at it; false, with the old folder left in place, when it cannot.
bool EMapConfigManager::SwapIn(const SaveEntry& entry)
{
    const std::string& name = entry.setting->GetName();
    const std::string folder = NativeIn(name);
    const std::string old = entry.path + kEntryOld;
    const bool hadOld = Exists(folder);
    if (hadOld)
    {
        if (!MoveTo(folder, old))
            return false;
        OnSaveFolderMoved();
    }
    if (!MoveTo(entry.path + kEntryNew, folder))
    {
        if (hadOld)
            MoveTo(old, folder);
        return false;
    }
    OnSaveFolderMoved();
    for (int division : EMapSetting::DIVISIONS)
    {
        for (int screen = 0; screen < division; ++screen)
        {
            if (EMap* map = entry.setting->GetEMap(division, screen))
            {
                map->SetObserver(nullptr);
                map->SetImageName(ImagePath(InBase(name), division, screen));
            }
        }
    }
    return true;
}

// Moves the folder of a setting that is no longer listed into an entry of the save area.
void EMapConfigManager::PutAside(const std::string& name, const std::string& area,
                                 std::vector<std::string>& entries)
{
    const std::string folder = NativeIn(name);
    const std::string entry = MakeEntry(area);
    if (!entry.empty())
    {
        entries.push_back(entry);
        if (win::SaveFileAtomic(entry + kEntryName, name) && MoveTo(folder, entry + kEntryOld))
        {
            OnSaveFolderMoved();
            return;
        }
    }
    DeleteFolder(folder);
}

bool EMapConfigManager::ShowsWorkingCopies(const EMapSetting& setting) const
{
    const std::string prefix = TempFolder() + "\\";
    for (int division : EMapSetting::DIVISIONS)
        for (int screen = 0; screen < division; ++screen)
            if (const EMap* map = setting.GetEMap(division, screen))
                if (map->GetImageName().starts_with(prefix))
                    return true;
    return false;
}

// Writes every setting whole into an entry of the save area, beside the old folders (its
// images may lie in them); gives the entries that hold a complete folder. Every entry made is
// added to entries.
std::vector<EMapConfigManager::SaveEntry>
EMapConfigManager::StageAll(const std::string& area, std::vector<std::string>& entries)
{
    std::vector<SaveEntry> staged;
    for (const auto& setting : m_settings)
    {
        const std::string& name = setting->GetName();
        if (!emapfile::IsValidSettingName(name))
        {
            fprintf(stderr, "E-map setting \"%s\" not saved: not a valid folder name\n",
                    name.c_str());
            continue;
        }
        const std::string entry = MakeEntry(area);
        if (!entry.empty())
            entries.push_back(entry);
        // The name is written last: an entry with a name holds a complete folder.
        if (entry.empty() || !StageSetting(*setting, entry + kEntryNew) ||
            !win::SaveFileAtomic(entry + kEntryName, name))
        {
            fprintf(stderr, "E-map setting \"%s\" not saved: its files could not be written\n",
                    name.c_str());
            continue;
        }
        staged.push_back({entry, setting.get()});
    }
    return staged;
}

void EMapConfigManager::SaveAll()
{
    const std::string area = NativeIn(TEMP_FOLDER);
    mkdir(area.c_str(), kFolderMode);
    std::vector<std::string> entries;
    std::vector<const EMapSetting*> written;
    for (const SaveEntry& entry : StageAll(area, entries))
    {
        if (SwapIn(entry))
            written.push_back(entry.setting);
        else
            fprintf(stderr, "E-map setting \"%s\" not saved: its folder could not be replaced\n",
                    entry.setting->GetName().c_str());
    }
    // Folders of settings no longer listed (removed or renamed) go as well; those of listed
    // settings that were not written stay.
    for (const std::string& name : ListSettingFolders())
        if (!FindSetting(name))
            PutAside(name, area, entries);
    WriteCurrentSetting(written);
    WriteSoundConfig();

    // From here on the save stands: what a crash leaves in the area is only to be deleted.
    const std::string saved = area + kSavedMark;
    win::SaveFileAtomic(saved, std::string());
    for (const std::string& entry : entries)
        DeleteEntry(entry);
    std::remove(saved.c_str());
    // A setting that was not written may still show working copies: they stay.
    for (const auto& setting : m_settings)
        if (std::find(written.begin(), written.end(), setting.get()) == written.end() &&
            ShowsWorkingCopies(*setting))
            return;
    DeleteFolder(area);
}

void EMapConfigManager::RecoverInterruptedSave()
{
    const std::string area = NativeIn(TEMP_FOLDER);
    const bool saved = Exists(area + kSavedMark);
    for (const std::string& entry : ListEntries(area))
    {
        // A save cut short before it stood: a setting whose folder is missing gets back the
        // folder written for it or, when that never moved in, its old one.
        std::string name;
        if (!saved && ReadEntryName(entry, name))
        {
            const std::string folder = NativeIn(name);
            if (!Exists(folder) &&
                (MoveTo(entry + kEntryNew, folder) || MoveTo(entry + kEntryOld, folder)))
                fprintf(stderr, "E-map setting \"%s\" put back after an interrupted save\n",
                        name.c_str());
        }
        DeleteEntry(entry);
    }
    std::remove((area + kSavedMark).c_str());
}

void EMapConfigManager::DeleteEntry(const std::string& entry)
{
    std::remove((entry + kEntryName).c_str());
    DeleteFolder(entry + kEntryNew);
    DeleteFolder(entry + kEntryOld);
    rmdir(entry.c_str());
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

void EMapConfigManager::WriteCurrentSetting(const std::vector<const EMapSetting*>& written)
{
    const std::string path = InBase("CurrentEMap.dat");
    if (!m_current)
    {
        DeleteFile(path.c_str());
        return;
    }
    // Naming a setting that has no folder would lose the current one still on disk.
    if (std::find(written.begin(), written.end(), m_current) == written.end())
        return;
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
