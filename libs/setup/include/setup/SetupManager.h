// Setup records of a site by setup type: sizes, file names, memory images (what newer sites
// exchange), files in a repository folder (what older sites exchange) and the conversion between
// a 32-camera record and its 16-camera form.
#pragma once

#include "setup/SetupRecords.h"
#include "win/WinTypes.h"

#include <string>

class SetupManager
{
public:
    enum SetupError
    {
        SE_OK = 0,
        SE_UNKNOWN_TYPE, // no such setup type, or no conversion between the two
        SE_BAD_ARGUMENT, // null record or image
        SE_BAD_SIZE,     // image or file length does not fit the type
        SE_FILE_OPEN,    // the file could not be opened or created
        SE_FILE_READ,    // the file could not be read
        SE_FILE_WRITE,   // the file could not be written
    };

    // Longest record of any type; an image or file longer than any form is refused unread.
    static constexpr int kMaxRecordSize = 16384;

    SetupManager() = default;

    // The program's folder (a station path): where Load and Save work for a manager that names
    // no folder of its own. Set once at start-up; any thread may read it.
    static void SetRepositoryName(const char* folder);
    static std::string GetRepositoryName();
    // Folder (a station path, "\remote\<code>\") in which Load and Save work.
    void SetRepositoryInstanceName(const char* folder);
    const std::string& GetRepositoryInstanceName() const { return m_strRepository; }

    // Fills the record from a memory image, which must be exactly the type's size.
    SetupError LoadFromMemory(void* record, int type, const void* image, int length,
                              int flag = 0) const;
    // Builds the memory image of a record; the caller frees it with delete[].
    SetupError SaveToMemory(const void* record, int type, BYTE*& image, int& length,
                            int flag = 0) const;

    // File-based forms, in the repository folder. A file may hold the record in any form of its
    // family (32-camera or 16-camera); Load converts it to the type asked for. Several types
    // sharing one file keep each other's parts when one of them is saved.
    SetupError Load(void* record, int type, int flag = 0) const;
    SetupError Save(const void* record, int type) const;

    // File name of a type; null for an unknown type.
    static const char* GetFileNameFromTypeName(int type, int flag = 0);
    // Name of a type ("ST_cfgSetupEtc"); null for an unknown type.
    static const char* GetTypeName(int type);
    // Bytes of a type's record; 0 for an unknown type.
    static int GetTypeSize(int type);
    // The 16-camera type of a 32-camera type; any other type answers itself.
    static int Get16ChTypeFrom32ChType(int type);
    // Copies a record into another form of its family: cameras both forms have are copied,
    // the others are zero.
    static SetupError ConvertRecord(const void* source, int sourceType, void* target,
                                    int targetType);

private:
    std::string FilePath(const char* name) const;

    std::string m_strRepository;
};
