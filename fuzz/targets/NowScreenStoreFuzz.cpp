// The now-screen store on a local drive: a box file (box header, then frame records) read by the
// search of a peer, and the store's "qsInfo.qif". The first byte says which file the rest is.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "qdb/ControllerNowScreenWrite2.h"
#include "qdb/QFrame2.h"
#include "qdb/QIFManager.h"
#include "qdb/RCSiteRemoteSearch2.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// These values are the first byte of an input, so renumbering them changes what existing inputs
// are read as.
enum Part : uint8_t
{
    PART_BOX,
    PART_SITE_INFO
};

const GUID kSite = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

} // namespace

// Chooses the store file by the first byte and writes the rest to disk, since the readers open
// files by path. A box is first opened through the search, and its records are then walked in
// memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::filesystem::create_directories(NorvaleFuzzRoot() + "/store");
    if (data[0] == PART_SITE_INFO)
    {
        const std::string path = NorvaleFuzzWriteFile("store/qsInfo.qif", data + 1, size - 1);
        CQIFManager info;
        if (info.ReadQIF(path.c_str(), 0))
        {
            info.GetSiteZidiruGMTDiff();
            info.IsTimeZoneDiff();
        }
        return 0;
    }
    if (data[0] != PART_BOX)
        return 0;
    NorvaleFuzzWriteFile("store/" + CControllerNowScreenWrite2::BoxFileName(0), data + 1, size - 1);
    CRCSiteRemoteSearch2 search;
    if (search.Create((NorvaleFuzzRoot() + "/store").c_str()) != 0)
        return 0;
    CSIhBoxFileIndex header;
    search.GetBoxHeader(tagIDENTIFY{0}, header);

    // The frame records after the header, one after another as a reader walks them.
    size_t pos = 1 + sizeof(tagBOX_FILE_INDEXHDR2);
    // Starts past the part byte and the box header, so an input too short for both never enters
    // the loop.
    while (pos < size)
    {
        if (!CQFrame2::CheckRecord(data + pos, size - pos))
            break;
        // Gives the frame its own writable copy of everything from this record on, leaving the
        // input untouched.
        std::vector<BYTE> rest(data + pos, data + size);
        CQFrame2 frame;
        if (!frame.Create(rest.data(), DWORD(rest.size()), 1))
            break;
        BYTE* record = nullptr;
        DWORD length = 0;
        // A length of 0 must end the walk, or pos would stay put and the loop would never finish.
        if (!frame.GetBuffer(&record, &length) || length == 0)
            break;
        pos += length;
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const std::string folder = NorvaleFuzzRoot() + "/seed-store";
    // Declared outside the block below because the writer is given it and must not outlive it.
    CQIFManager siteInfo;
    {
        CControllerNowScreenWrite2 writer;
        writer.Create(folder.c_str(), kSite, 4096, 1 << 20, 10, siteInfo);
        for (DWORD n = 0; n < 3; ++n)
        {
            CSIBoxIndex index{};
            // The three frames get numbers 0, 1 and 2 and last arguments 0, 100 and 200, so their
            // ids differ.
            index.id = QMakeFrameId(n, 740000, 100 * n);
            index.byCodec = QCODEC_H264;
            std::vector<BYTE> video(40, BYTE(n));
            CQFrame2 frame;
            frame.Build(index, video.data(), DWORD(video.size()), nullptr, 0);
            writer.SetFrame(frame, 0);
        }
        // The writer is closed before its files are read back as seeds.
        writer.Close();
    }
    seeds.Add("box",
              std::string(1, char(PART_BOX)) +
                  NorvaleFuzzReadFile(folder + "/" + CControllerNowScreenWrite2::BoxFileName(0)));
    seeds.Add("site-info",
              std::string(1, char(PART_SITE_INFO)) + NorvaleFuzzReadFile(folder + "/qsInfo.qif"));
}
