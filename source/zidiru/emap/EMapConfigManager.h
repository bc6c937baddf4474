// The E-map settings of the station and their folder: one instance per process, owning every
// setting. Below the base folder B each setting has a folder B\<name> holding the image copy
// "Image_<N>_<j>" and the object file "EMap_<N>_<j>.dat" of each E-map; "CurrentEMap.dat" names
// the current setting and "SoundConfig.dat" the alarm sound; "__Temp__" holds working copies of
// the images while they are edited, and a save's folders until they are swapped in.
// User-interface thread only.
#pragma once

#include "emap/EMapSetting.h"
#include "win/WinTypes.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class EMapConfigManager
{
public:
    static constexpr char TEMP_FOLDER[] = "__Temp__";

    // The one instance, made on first use; destroyed at exit (its working folder with it).
    static EMapConfigManager* GetInstance();

    EMapConfigManager() = default;
    virtual ~EMapConfigManager();
    EMapConfigManager(const EMapConfigManager&) = delete;
    EMapConfigManager& operator=(const EMapConfigManager&) = delete;

    // Stores the folder and creates it; nonzero when it was created (an existing one is fine).
    BOOL SetBaseDirectory(const std::string& folder);
    const std::string& GetBaseDirectory() const { return m_baseDirectory; }

    // Replaces every setting by what the base folder holds; the E-maps show working copies of
    // their images, never the files in the setting folders (an image that cannot be copied is
    // shown from its setting folder). A save that was cut short (the program ended mid-way) is
    // first put right: every setting it had moved away is back in the base folder.
    void LoadAll();
    // Writes every setting, the current setting's name and the sound file. Each setting is
    // written whole into the working folder first, then swapped with its old folder, and only
    // then is the old folder deleted. A setting that is not written (its name cannot be a
    // folder name, or a write failed; said on stderr) keeps its old folder, and when it is the
    // current one "CurrentEMap.dat" stays as it was.
    void SaveAll();
    // Deletes every setting and the working folder (current setting and sound file stay).
    void Clear();

    int GetSettingCount() const { return static_cast<int>(m_settings.size()); }
    EMapSetting* GetSetting(int position) const;
    EMapSetting* AddSetting(const std::string& name);
    void RemoveSetting(int position);
    EMapSetting* FindSetting(const std::string& name) const;

    EMapSetting* GetCurrentSetting() const { return m_current; }
    void SetCurrentSetting(EMapSetting* setting) { m_current = setting; }

    // Stores a copy of a screen's E-map on another screen (of the same or another setting).
    // Copying a screen onto itself leaves it as it was; a source without an E-map does nothing.
    void CopyEMap(int sourcePosition, int sourceDivision, int sourceScreen, int targetPosition,
                  int targetDivision, int targetScreen);

    const std::string& GetSoundFile() const { return m_soundFile; }
    void SetSoundFile(const std::string& path) { m_soundFile = path; }

protected:
    // Called after each folder a save moves; lets a test stop a save there as a crash would.
    virtual void OnSaveFolderMoved() {}

private:
    struct SaveEntry;
    // File names as the system compares them: without regard to case.
    struct NameOrder
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    std::string TempFolder() const;
    std::string InBase(const std::string& name) const;
    // The Linux path of an entry of the base folder with exactly that name: the working folder
    // is made and deleted by it, never found ignoring case (that would be a setting's folder).
    std::string NativeIn(const std::string& name) const;
    // Names of every entry of a folder (a path of the program's code), in one search: a setting
    // has 65 screens, and a search for each name alone would list the folder each time.
    static std::set<std::string, NameOrder> ListNames(const std::string& folder);
    // Deletes the files of a folder (a Linux path), then the folder when that leaves it empty.
    static void DeleteFolder(const std::string& path);
    // Names of the setting folders under the base folder, in the order the search gives them.
    std::vector<std::string> ListSettingFolders() const;
    void ReadEMapFile(EMap& map, const std::string& folder, int division, int screen);
    bool WriteEMapFile(const EMap& map, const std::string& folder, int division, int screen);
    // The image a map loads with: a working copy of the saved image, or the saved image itself
    // when no copy can be made.
    std::string WorkingCopyOf(const std::string& image) const;
    bool StageSetting(const EMapSetting& setting, const std::string& stage);
    std::vector<SaveEntry> StageAll(const std::string& area, std::vector<std::string>& entries);
    bool SwapIn(const SaveEntry& entry);
    void PutAside(const std::string& name, const std::string& area,
                  std::vector<std::string>& entries);
    // Whether a map of the setting shows a working copy (which must then outlive the save).
    bool ShowsWorkingCopies(const EMapSetting& setting) const;
    // Puts back the folders a save cut short had moved away, then clears what it left.
    void RecoverInterruptedSave();
    static void DeleteEntry(const std::string& entry);
    void ReadCurrentSetting();
    // Writes the current setting's name when that setting is among those written; with no
    // current setting the file is deleted; otherwise it stays as it was.
    void WriteCurrentSetting(const std::vector<const EMapSetting*>& written);
    void ReadSoundConfig();
    void WriteSoundConfig();

    std::vector<std::unique_ptr<EMapSetting>> m_settings;
    EMapSetting* m_current = nullptr;
    std::string m_baseDirectory;
    std::string m_soundFile;
};
