/*
 * Moves typed setup records between the caller's memory and files in a repository folder, with a
 * table that gives each type its file and size. A type either has a file to itself or belongs to a
 * family whose records come in several forms that differ in cameras or columns. Load recognises
 * the form of such a file by its length alone and converts the record to the requested type. Save
 * writes the file in the form of the record being saved. An instance's own folder takes precedence
 * over the program-wide one, which a mutex guards.
 */
#include "setup/SetupManager.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// One per-camera array of a multi-camera record: each camera's element is rows x columns
// bytes. Forms of one family differ in camera count and, for schedules, in columns (slots).
struct ArrayShape
{
    int rows;
    // Zero means that the form supplies the number, as for schedules.
    int columns;
};

struct FamilyForm
{
    int type;
    int cameras;
    int columns; // columns of the resampled array (schedules); 0 when nothing resamples
};

struct Family
{
    const ArrayShape* arrays;
    int arrayCount;
    const FamilyForm* forms; // same order in every family that shares a file
    int formCount;
};

// These rows fix the record's byte layout: 88 + 1 + 1 + 1 = 91 bytes for each camera, so 2912
// bytes for 32 cameras and 1456 for 16.
const ArrayShape kMotionArrays[] = {{1, 88}, {1, 1}, {1, 1}, {1, 1}};
const ArrayShape kCamRecArrays[] = {{1, 1}, {1, 4}, {1, 4}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 4}};
const ArrayShape kMotionCtrlArrays[] = {{1, 1}, {1, 4}, {1, 4}, {1, 4}, {1, 4}};
const ArrayShape kScheduleArrays[] = {{7, 0}}; // columns come from the form

// The position in this table is the form number. Form 0 has 32 cameras and form 1 has 16, which
// Get16ChTypeFrom32ChType relies on.
const FamilyForm kMotionForms[] = {{ST_cfgMotionDetection, 32, 0},
                                   {ST_cfgMotionDetection16, 16, 0}};
const FamilyForm kCamRecForms[] = {{ST_cfgCameraRecording, 32, 0},
                                   {ST_cfgCameraRecording16, 16, 0}};
const FamilyForm kMotionCtrlForms[] = {{ST_cfgMotionControl, 32, 0},
                                       {ST_cfgMotionControl16, 16, 0}};
const FamilyForm kScheduleForms[] = {{ST_cfgCameraSchedule, 32, 48},
                                     {ST_cfgCameraSchedule16, 16, 48},
                                     {ST_cfgCameraSchedule16Hourly, 16, 24}};

// The counts must agree with the tables above, since the loops over arrays and forms are bounded
// by them.
const Family kCamRecFamily = {kCamRecArrays, 8, kCamRecForms, 2};
const Family kMotionFamily = {kMotionArrays, 4, kMotionForms, 2};
const Family kMotionCtrlFamily = {kMotionCtrlArrays, 5, kMotionCtrlForms, 2};
const Family kScheduleFamily = {kScheduleArrays, 1, kScheduleForms, 3};

// A setup file: the records of its families one after the other, all in the same form.
struct SetupFile
{
    const char* name;
    const Family* families[2];
    int familyCount;
};

// The order of the families is their order in the file, and FamilyOffset derives the offsets from
// it.
const SetupFile kCameraSetupFile = {"CameraSetup.ini", {&kCamRecFamily, &kMotionFamily}, 2};
const SetupFile kMotionCtrlFile = {"MotionControlSetup.ini", {&kMotionCtrlFamily}, 1};
const SetupFile kScheduleFile = {"CamSchedule.dat", {&kScheduleFamily}, 1};

struct TypeInfo
{
    int type;
    const char* typeName;
    const char* fileName;
    int size;
    const SetupFile* file; // null: the file holds this record alone
};

// For a type that belongs to a family, the size must equal what FormSize computes: Save copies
// this many bytes into a slot laid out by FormSize, and ConvertForm fills that many bytes of the
// caller's record.
const TypeInfo kTypes[] = {
    {ST_cfgHardware, "ST_cfgHardware", "HWSetup.dat", sizeof(tagHWSETUP), nullptr},
    {ST_cfgSiteDesc, "ST_cfgSiteDesc", "SiteDesc.dat", sizeof(tagSITEDESC), nullptr},
    {ST_cfgControlOutput, "ST_cfgControlOutput", "ControlOutput.dat", sizeof(tagCONTROLOUTPUT),
     nullptr},
    {ST_cfgScreenDivision, "ST_cfgScreenDivision", "ScreenDivision.dat", sizeof(tagSCREENDIVISION),
     nullptr},
    {ST_cfgModem, "ST_cfgModem", "ModemSetup.dat", sizeof(tagMODEMSETUP), nullptr},
    {ST_cfgRecording, "ST_cfgRecording", "RecordSetup.dat", sizeof(tagRECSETUP), nullptr},
    {ST_cfgAlarmRecording, "ST_cfgAlarmRecording", "AlarmRecord.dat", 32, nullptr},
    {ST_cfgMotionDetection16, "ST_cfgMotionDetection16", "CameraSetup.ini", sizeof(tagMDSETUP16),
     &kCameraSetupFile},
    {ST_cfgMotionDetection, "ST_cfgMotionDetection", "CameraSetup.ini", sizeof(tagMDSETUPEX),
     &kCameraSetupFile},
    {ST_cfgCameraRecording16, "ST_cfgCameraRecording16", "CameraSetup.ini",
     sizeof(tagCAMRECSETUP16), &kCameraSetupFile},
    {ST_cfgCameraRecording, "ST_cfgCameraRecording", "CameraSetup.ini", sizeof(tagCAMRECSETUP),
     &kCameraSetupFile},
    {ST_cfgPreAlarm, "ST_cfgPreAlarm", "PreAlarm.dat", 32, nullptr},
    {ST_cfgWatermark, "ST_cfgWatermark", "Watermark.dat", sizeof(tagWATERMARK), nullptr},
    {ST_cfgStreamRate, "ST_cfgStreamRate", "StreamRate.dat", sizeof(tagSTREAMRATE), nullptr},
    {ST_cfgRecordingSpeed, "ST_cfgRecordingSpeed", "RecordSpeed.dat", 1, nullptr},
    {ST_cfgExtMonitor, "ST_cfgExtMonitor", "ExtMonitor.dat", sizeof(tagEXTMONITOR), nullptr},
    {ST_cfgCameraSchedule16Hourly, "ST_cfgCameraSchedule16Hourly", "CamSchedule.dat",
     sizeof(tagCAMSCHEDULE16H), &kScheduleFile},
    {ST_cfgCameraSchedule16, "ST_cfgCameraSchedule16", "CamSchedule.dat", sizeof(tagCAMSCHEDULE16),
     &kScheduleFile},
    {ST_cfgCameraSchedule, "ST_cfgCameraSchedule", "CamSchedule.dat", sizeof(tagCAMSCHEDULE),
     &kScheduleFile},
    {ST_cfgAudio, "ST_cfgAudio", "AudioSetup.dat", sizeof(tagAUDIOSETUP), nullptr},
    {ST_cfgCamPtzModel, "ST_cfgCamPtzModel", "CamPtzModel.dat", sizeof(tagCAMPTZMODEL), nullptr},
    {ST_cfgSetupEtc, "ST_cfgSetupEtc", "DisplaySetup.ini", sizeof(tagSETUPETC), nullptr},
    {ST_cfgSecureChannel, "ST_cfgSecureChannel", "SecureChInfo.dat", sizeof(tagSECURECHANNEL),
     nullptr},
    {ST_cfgRecordingDefault, "ST_cfgRecordingDefault", "RecordDefault.dat", sizeof(tagRECDEFAULT),
     nullptr},
    {ST_cfgMotionControl16, "ST_cfgMotionControl16", "MotionControlSetup.ini",
     sizeof(tagMOTIONCTRL16), &kMotionCtrlFile},
    {ST_cfgMotionControl, "ST_cfgMotionControl", "MotionControlSetup.ini", sizeof(tagMOTIONCTRL),
     &kMotionCtrlFile},
    {ST_cfgTimeSync, "ST_cfgTimeSync", "TimeSync.dat", sizeof(tagTIMESYNC), nullptr},
    {ST_cfgLogOption, "ST_cfgLogOption", "LogOption.dat", sizeof(tagLOGOPTION), nullptr},
    {ST_cfgNetwork, "ST_cfgNetwork", "NetworkSetup.dat", sizeof(tagNETWORKSETUP), nullptr},
    {ST_cfgSensorPreset, "ST_cfgSensorPreset", "LNKPST.ini", sizeof(tagSENSORPRESET), nullptr},
};

const TypeInfo* FindType(int type)
{
    for (const TypeInfo& t : kTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}

int ColumnsOf(const ArrayShape& a, const FamilyForm& f)
{
    return a.columns ? a.columns : f.columns;
}

// Adds up cameras x rows x columns over the arrays. The schedule forms come to 32 x 7 x 48 =
// 10752, 16 x 7 x 48 = 5376 and 16 x 7 x 24 = 2688 bytes.
int FormSize(const Family& family, int form)
{
    const FamilyForm& f = family.forms[form];
    int size = 0;
    for (int i = 0; i < family.arrayCount; ++i)
        size += f.cameras * family.arrays[i].rows * ColumnsOf(family.arrays[i], f);
    return size;
}

// One form number is applied to all families of the file, which is why their form tables must run
// in the same order.
int FileFormSize(const SetupFile& file, int form)
{
    int size = 0;
    for (int i = 0; i < file.familyCount; ++i)
        size += FormSize(*file.families[i], form);
    return size;
}

// Family and form of a type; false when the type has no other form.
bool FindForm(int type, const Family*& family, int& form)
{
    // The two outputs are written only when a match is found.
    for (const Family* f : {&kCamRecFamily, &kMotionFamily, &kMotionCtrlFamily, &kScheduleFamily})
        for (int i = 0; i < f->formCount; ++i)
            if (f->forms[i].type == type)
            {
                family = f;
                form = i;
                return true;
            }
    return false;
}

// Copies cameras both forms have; a column resample maps slot c of the target to the source
// slot that covers the same time.
void ConvertForm(const Family& family, const BYTE* src, int srcForm, BYTE* dst, int dstForm)
{
    const FamilyForm& sf = family.forms[srcForm];
    const FamilyForm& df = family.forms[dstForm];
    // Cameras that the source lacks stay zero: going from 16 to 32 leaves the upper 16 empty, and
    // going from 32 to 16 drops them. Source and target must not overlap, because the target is
    // cleared first.
    memset(dst, 0, FormSize(family, dstForm));
    const int cameras = sf.cameras < df.cameras ? sf.cameras : df.cameras;
    for (int a = 0; a < family.arrayCount; ++a)
    {
        const ArrayShape& shape = family.arrays[a];
        const int sc = ColumnsOf(shape, sf), dc = ColumnsOf(shape, df);
        for (int cam = 0; cam < cameras; ++cam)
            for (int r = 0; r < shape.rows; ++r)
            {
                // Within an array all rows of one camera lie together. With 7 rows of 48 columns,
                // row 3 of camera 2 starts at (2 x 7 + 3) x 48 = 816.
                const BYTE* s = src + (cam * shape.rows + r) * sc;
                BYTE* d = dst + (cam * shape.rows + r) * dc;
                // From 48 columns to 24, slot c takes source slot 2c, so every second value is
                // dropped. From 24 to 48, slots 6 and 7 both take source slot 3.
                if (sc == dc)
                    memcpy(d, s, sc);
                else
                    for (int c = 0; c < dc; ++c)
                        d[c] = s[c * sc / dc];
            }
        // The step covers all cameras of each form, including those not copied, because the next
        // array starts after the last of them.
        src += sf.cameras * shape.rows * sc;
        dst += df.cameras * shape.rows * dc;
    }
}

// Reads a whole file of at most maxSize bytes; a longer file reads as maxSize + 1 bytes.
SetupManager::SetupError ReadFile(const std::string& path, int maxSize, std::vector<BYTE>& data)
{
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp)
        return SetupManager::SE_FILE_OPEN;
    // The extra byte keeps an overlong file from passing as one of exactly maxSize bytes.
    data.resize(maxSize + 1);
    const size_t got = fread(data.data(), 1, data.size(), fp);
    const bool failed = ferror(fp);
    fclose(fp);
    if (failed)
        return SetupManager::SE_FILE_READ;
    data.resize(got);
    return SetupManager::SE_OK;
}

SetupManager::SetupError WriteFile(const std::string& path, const std::vector<BYTE>& data)
{
    // A failed open and a failed write or commit are reported as different errors.
    win::AtomicFileWriter file;
    if (!file.Open(path))
        return SetupManager::SE_FILE_OPEN;
    return file.Write(data.data(), data.size()) && file.Commit() ? SetupManager::SE_OK
                                                                 : SetupManager::SE_FILE_WRITE;
}

// Form of a shared file whose length is `size`; -1 when no form has that length.
int FileFormOfSize(const SetupFile& file, size_t size)
{
    const int forms = file.families[0]->formCount;
    for (int form = 0; form < forms; ++form)
        if (static_cast<size_t>(FileFormSize(file, form)) == size)
            return form;
    return -1;
}

// Where a family's record starts inside a shared file of the given form.
int FamilyOffset(const SetupFile& file, const Family* family, int form)
{
    // In CameraSetup.ini the motion record follows the camera recording record, at byte 544 in the
    // 32-camera form and at 272 in the 16-camera form.
    int offset = 0;
    for (int i = 0; i < file.familyCount && file.families[i] != family; ++i)
        offset += FormSize(*file.families[i], form);
    return offset;
}

} // namespace

namespace
{
// The program-wide folder; sessions' threads read it while the UI thread may set it.
std::mutex& RepositoryLock()
{
    // A local static is created on first use, even when several threads arrive at once, so the
    // lock does not depend on the order in which globals are initialised.
    static std::mutex lock;
    return lock;
}
std::string& Repository()
{
    static std::string folder;
    return folder;
}
} // namespace

void SetupManager::SetRepositoryName(const char* folder)
{
    std::lock_guard lock(RepositoryLock());
    // A null folder resets the name to empty.
    Repository() = folder ? folder : "";
}

std::string SetupManager::GetRepositoryName()
{
    // The result is copied while the lock is held, so the caller keeps no reference to the shared
    // string.
    std::lock_guard lock(RepositoryLock());
    return Repository();
}

void SetupManager::SetRepositoryInstanceName(const char* folder)
{
    m_strRepository = folder ? folder : "";
}

std::string SetupManager::FilePath(const char* name) const
{
    // With both folders empty the bare file name remains. Otherwise a separator is added unless
    // the folder already ends in one.
    std::string path = m_strRepository.empty() ? GetRepositoryName() : m_strRepository;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return win::NativePath(path + name);
}

SetupManager::SetupError SetupManager::LoadFromMemory(void* record, int type, const void* image,
                                                      int length, int /*flag*/) const
{
    const TypeInfo* info = FindType(type);
    if (!info)
        return SE_UNKNOWN_TYPE;
    if (!record || !image)
        return SE_BAD_ARGUMENT;
    // The image must have exactly the type's size; no form conversion takes place here. The record
    // needs room for that many bytes.
    if (length != info->size)
        return SE_BAD_SIZE;
    memcpy(record, image, length);
    return SE_OK;
}

SetupManager::SetupError SetupManager::SaveToMemory(const void* record, int type, BYTE*& image,
                                                    int& length, int /*flag*/) const
{
    // The outputs are reset first, so every error return leaves a null image and length 0.
    image = nullptr;
    length = 0;
    const TypeInfo* info = FindType(type);
    if (!info)
        return SE_UNKNOWN_TYPE;
    if (!record)
        return SE_BAD_ARGUMENT;
    // The caller owns this array and has to release it with delete[].
    image = new BYTE[info->size];
    memcpy(image, record, info->size);
    length = info->size;
    return SE_OK;
}

SetupManager::SetupError SetupManager::Load(void* record, int type, int /*flag*/) const
{
    const TypeInfo* info = FindType(type);
    if (!info)
        return SE_UNKNOWN_TYPE;
    if (!record)
        return SE_BAD_ARGUMENT;
    std::vector<BYTE> data;
    // The file goes into a buffer of its own, so the caller's record is not touched until the
    // length has been accepted.
    if (SetupError e = ReadFile(FilePath(info->fileName), kMaxRecordSize, data); e != SE_OK)
        return e;
    if (!info->file)
    {
        if (data.size() != static_cast<size_t>(info->size))
            return SE_BAD_SIZE;
        memcpy(record, data.data(), info->size);
        return SE_OK;
    }
    const int fileForm = FileFormOfSize(*info->file, data.size());
    if (fileForm < 0)
        return SE_BAD_SIZE;
    const Family* family = nullptr;
    int form = 0;
    // The result needs no check: each type in kTypes that names a shared layout also stands in one
    // of the form tables.
    FindForm(type, family, form);
    // The file may hold another form than the one asked for. Loading the hourly schedule type from
    // a 10752-byte file takes the first 16 cameras and every second slot.
    ConvertForm(*family, data.data() + FamilyOffset(*info->file, family, fileForm), fileForm,
                static_cast<BYTE*>(record), form);
    return SE_OK;
}

SetupManager::SetupError SetupManager::Save(const void* record, int type) const
{
    const TypeInfo* info = FindType(type);
    if (!info)
        return SE_UNKNOWN_TYPE;
    if (!record)
        return SE_BAD_ARGUMENT;
    const std::string path = FilePath(info->fileName);
    const BYTE* bytes = static_cast<const BYTE*>(record);
    // With one record in the file there is nothing to preserve, so it is written as it is, and the
    // file takes on the form of this type.
    if (!info->file || info->file->familyCount == 1)
        return WriteFile(path, std::vector<BYTE>(bytes, bytes + info->size));

    // A shared file: the other records keep what the file held, in the form being written.
    const SetupFile& file = *info->file;
    const Family* family = nullptr;
    int form = 0;
    FindForm(type, family, form);
    std::vector<BYTE> old;
    int oldForm = -1;
    // A file that is missing, unreadable or of no known length leaves oldForm at -1, and the other
    // family's record is then written as zeros.
    if (ReadFile(path, kMaxRecordSize, old) == SE_OK)
        oldForm = FileFormOfSize(file, old.size());
    // Saving a 16-camera recording record over a 32-camera file gives 1728 bytes: the new 272,
    // then the old motion record cut down to its first 16 cameras.
    std::vector<BYTE> out(FileFormSize(file, form), 0);
    for (int i = 0; i < file.familyCount; ++i)
    {
        const Family* f = file.families[i];
        BYTE* dst = out.data() + FamilyOffset(file, f, form);
        if (f == family)
            memcpy(dst, bytes, info->size);
        else if (oldForm >= 0)
            ConvertForm(*f, old.data() + FamilyOffset(file, f, oldForm), oldForm, dst, form);
    }
    return WriteFile(path, out);
}

const char* SetupManager::GetFileNameFromTypeName(int type, int /*flag*/)
{
    const TypeInfo* info = FindType(type);
    // The name points into the static table and needs no release. An unknown type gives null.
    return info ? info->fileName : nullptr;
}

const char* SetupManager::GetTypeName(int type)
{
    const TypeInfo* info = FindType(type);
    return info ? info->typeName : nullptr;
}

int SetupManager::GetTypeSize(int type)
{
    const TypeInfo* info = FindType(type);
    // No type in the table has size 0, so 0 marks an unknown type.
    return info ? info->size : 0;
}

int SetupManager::Get16ChTypeFrom32ChType(int type)
{
    const Family* family = nullptr;
    int form = 0;
    // Form 0 is the 32-camera form in every family and form 1 its 16-camera counterpart; for
    // schedules that is the one with 48 slots. Other types come back unchanged.
    if (FindForm(type, family, form) && form == 0)
        return family->forms[1].type;
    return type;
}

SetupManager::SetupError SetupManager::ConvertRecord(const void* source, int sourceType,
                                                     void* target, int targetType)
{
    if (!source || !target)
        return SE_BAD_ARGUMENT;
    const Family* sf = nullptr;
    const Family* tf = nullptr;
    int sform = 0, tform = 0;
    // Both types must belong to the same family, because the array layout is shared only within
    // one. A type that has no family is reported as unknown here even if it is in kTypes.
    if (!FindForm(sourceType, sf, sform) || !FindForm(targetType, tf, tform) || sf != tf)
        return SE_UNKNOWN_TYPE;
    // The caller provides buffers of the full size of both types, which GetTypeSize returns;
    // nothing here can check their lengths.
    ConvertForm(*sf, static_cast<const BYTE*>(source), sform, static_cast<BYTE*>(target), tform);
    return SE_OK;
}
