// What a site hands the newer hardware page for its sensors' linked presets: the file
// "LNKPST.ini" in the site's folder, whose presence offers them, and the linked-preset record
// (type 47); loaded, each sensor's preset and camera text shown and typed again as the page's rows
// do (texts from the input), and sent.
#include "FuzzSeeds.h"
#include "SetupPageSite.h"
#include "devicesetup/HardwareSetupModel.h"
#include "setup/SetupRecords.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using M = CHardwareSetupModel;

// An input: a header byte (bit 0: the site's folder holds "LNKPST.ini", bit 1: refuse record
// 47, bit 2: the site is older than the linked presets' page), the record, the file's bytes
// (256), then the texts typed into the rows, one a line.
constexpr size_t kFileSize = 256;
const char* const kVersions[] = {"4.130 Patch4 Alpha1", "4.110 Alpha12"};

std::vector<std::string> Lines(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i)
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += char(data[i]);
    return lines;
}

// The rows of one page of sensors, read back as the page reads them.
void ShowAndRead(M& model, int nFirst, const std::vector<std::string>& texts, size_t& nText)
{
    tagSENSORPRESET& presets = model.Presets();
    for (int row = 0; row < M::ROWS; ++row)
    {
        const int sensor = nFirst + row;
        // The list shows "NoUse" and the presets; a value beyond them shows no selection and
        // keeps the stored byte.
        const int selection =
            presets.byPreset[sensor] <= M::SENSOR_PRESETS ? presets.byPreset[sensor] : -1;
        CString text = M::FieldText(presets.szCameraText[sensor], sizeof presets.szCameraText[0]);
        if (nText < texts.size())
        {
            const std::string& typed = texts[nText++];
            text = typed.c_str();
            if (!typed.empty() && selection >= 0)
                presets.byPreset[sensor] = BYTE(BYTE(typed[0]) % (M::SENSOR_PRESETS + 1));
        }
        M::StoreText(presets.szCameraText[sensor], sizeof presets.szCameraText[0], text,
                     M::PRESET_TEXT_CHARS);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t header = data[0];
    CFuzzPageSite site(data + 1, size - 1,
                       {CFuzzPageSite::Record(ST_cfgSensorPreset),
                        CFuzzPageSite::File(M::LINKED_PRESET_FILE, kFileSize)},
                       kVersions[(header >> 2) & 1], (header >> 1) & 1);
    // The connection fetched the file into the site's folder, or found none there.
    const std::string file = site.GetRemoteFolder() + M::LINKED_PRESET_FILE;
    std::remove(file.c_str());
    if (header & 1)
        site.DownloadFile(M::LINKED_PRESET_FILE, 0);
    M model(&site, !(header & 4));
    model.Load();
    (void)model.HasLinkedPresets();
    (void)model.IsPresetsLoaded();
    const size_t end = 1 + site.GetEnd();
    const std::vector<std::string> texts = Lines(data + end, size - end);
    size_t next = 0;
    for (int first = 0; first < M::SENSORS; first += M::ROWS)
        ShowAndRead(model, first, texts, next);
    model.Send();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagSENSORPRESET presets{};
    for (int sensor = 0; sensor < M::SENSORS; ++sensor)
    {
        presets.byPreset[sensor] = BYTE(sensor % (M::SENSOR_PRESETS + 2));
        std::snprintf(presets.szCameraText[sensor], sizeof presets.szCameraText[0], "%d",
                      sensor + 1);
    }
    // A text as long as its field.
    std::memset(presets.szCameraText[3], 'x', sizeof presets.szCameraText[3]);
    const std::string record = FuzzRecordBytes(presets);
    const std::string file = FuzzSlice("[LinkedPreset]\nSensor1=1\n", kFileSize);
    const std::string typed = "1,2\n\x03"
                              "3\n" +
                              std::string(120, 'y') + "\n\xc3\xa9t\xc3\xa9\n";
    seeds.Add("linked", std::string(1, char(1)) + record + file + typed);
    seeds.Add("no-file", std::string(1, char(0)) + record + file + typed);
    seeds.Add("refused", std::string(1, char(1 | 2)) + record + file);
    seeds.Add("older-page", std::string(1, char(1 | 4)) + record + file + typed);
}
