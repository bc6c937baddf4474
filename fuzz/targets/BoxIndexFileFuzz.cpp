// A local data set's index box file (".bix", either form) and its data file (".qbx"), as a
// backup, a removable disk or the station's stored pictures leave them: the box list and its
// recorded ends, the record readers and the read controller's moves over them. The input is the
// index file's length (4 bytes, little-endian), the index file, then the data file. Beside it
// a data set whose box files and site information are pipes nobody writes, links to a device and
// a link to itself is listed, searched for its ends and opened for playback at every run: the
// scan refuses them without waiting on them.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "qdb/BoxFileList.h"
#include "qdb/BoxIndexFile.h"
#include "qdb/BoxIndexWriter.h"
#include "qdb/QIFManager.h"
#include "qdb/RCBoxUnitSearch2.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr LONG kDay = 740000;
// Moves a run tries at most, so one input never runs long.
constexpr int kMaxMoves = 64;

const std::string& Folder()
{
    static const std::string folder = []
    {
        const std::string f = NorvaleFuzzRoot() + "/set";
        std::filesystem::create_directories(f);
        tagQDBSITEINFORMATION_3 info = CQIFManager::NewSiteInformation();
        info.dwTimeZonePresent = 1;
        CQIFManager().WriteQIF((f + "/qsinfo.qif").c_str(), &info);
        return f;
    }();
    return folder;
}

// A data set a removable disk could hold, made once: no file of it is a regular file.
const std::string& TrapFolder()
{
    static const std::string folder = []
    {
        const std::string f = NorvaleFuzzRoot() + "/traps";
        std::filesystem::create_directories(f);
        mkfifo((f + "/qsinfo.qif").c_str(), 0600);
        mkfifo((f + "/box.bix").c_str(), 0600);
        std::error_code error;
        std::filesystem::create_symlink("/dev/zero", f + "/box.qbx", error);
        std::filesystem::create_symlink("/dev/zero", f + "/box1.bix", error);
        std::filesystem::create_symlink(f + "/box2.bix", f + "/box2.bix", error);
        return f;
    }();
    return folder;
}

void ReadRecords(const tagBOXFILEENTRY* pEntry)
{
    std::unique_ptr<CBoxIndexFile> file;
    if (pEntry->nVersion == 0x100)
        file = std::make_unique<CBoxIndex40File>();
    else
        file = std::make_unique<CBoxIndex60File>();
    if (file->Open(pEntry))
        for (int i = 0; i < file->GetCount(); ++i)
            file->GetRecord(i);
}

void Play(const std::string& folder)
{
    CQIFManager site;
    site.ReadQIF((folder + "/qsinfo.qif").c_str(), 0);
    CRCBoxUnitSearch2 source;
    if (source.Create(folder.c_str(), GUID{}, &site) != 0)
        return;
    DWORD dwDays = 0;
    source.GetMonthInDay(CQTime(kDay, 0), 0, &dwDays);
    const CQTime start(kDay, 0);
    const DWORD modes[] = {0xE30000, 0x420000, 0x440000, 0xE50000, 0xE30010, 0x420000};
    int nMoves = 0;
    for (const DWORD dwMode : modes)
        for (int r = 0; r == 0 && nMoves < kMaxMoves; ++nMoves)
        {
            CQFrame2* pFrame = nullptr;
            r = source.ReadFrame(dwMode, &start, -1, nullptr, &pFrame);
            std::unique_ptr<CQFrame2> frame(pFrame);
            if (frame)
            {
                const tagBOX_FRAMEID2 key = frame->GetIndex()->keyId;
                CQFrame2* pKey = nullptr;
                source.ReadFrame(0x5C0010, nullptr, int(QFrameIdCamera(key)), &key, &pKey);
                delete pKey;
            }
            if (dwMode & 0x10000)
                break; // a seek once, then the moves from it
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t nIndex = 0;
    memcpy(&nIndex, data, 4);
    if (nIndex > size - 4)
        return 0;
    NorvaleFuzzWriteFile("set/box.bix", data + 4, nIndex);
    NorvaleFuzzWriteFile("set/box.qbx", data + 4 + nIndex, size - 4 - nIndex);
    for (const std::string& folder : {Folder(), TrapFolder()})
    {
        CBoxFileList list;
        if (list.Load(folder.c_str()))
            for (int i = 0; i < list.GetCount(); ++i)
                ReadRecords(list.GetAt(i));
        CQIFManager site;
        site.ReadQIF((folder + "/qsinfo.qif").c_str(), 0);
        tagBOXFILEENTRY first{}, last{};
        CBoxFileList::FindRecordedEnds(folder.c_str(), &site, &first, &last);
        Play(folder);
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // A box of each form: two pictures of two cameras, a sound frame and a record not in use.
    for (const DWORD dwVersion : {0x100u, 0x200u, 0x300u})
    {
        CBoxIndexWriter index(dwVersion, 1, 1, "SEED");
        std::string dataFile;
        for (DWORD n = 0; n < 3; ++n)
        {
            CSIBoxIndex head{};
            head.id = head.keyId = QMakeFrameId(n % 2, kDay, 100 * n);
            head.byFrameType = QFRAME_TYPE_KEY;
            std::vector<BYTE> payload(24, BYTE(n));
            CQFrame2 frame;
            if (n == 2)
            {
                head.dwFlags = QINDEX_FLAG_AUDIO;
                frame.Build(head, nullptr, 0, payload.data(), DWORD(payload.size()));
            }
            else
            {
                head.byCodec = QCODEC_H264;
                head.dwPicture = 1;
                frame.Build(head, payload.data(), DWORD(payload.size()), nullptr, 0);
            }
            BYTE* p = nullptr;
            DWORD len = 0;
            frame.GetBuffer(&p, &len);
            index.Add(*frame.GetIndex(), DWORD(dataFile.size()), len);
            dataFile.append(reinterpret_cast<const char*>(p), len);
        }
        index.AddUnused();
        const std::vector<BYTE> bytes = index.Build();
        const uint32_t nIndex = uint32_t(bytes.size());
        std::string input(reinterpret_cast<const char*>(&nIndex), 4);
        input.append(bytes.begin(), bytes.end());
        input += dataFile;
        seeds.Add("form-" + std::to_string(dwVersion >> 8), input);
    }
}
