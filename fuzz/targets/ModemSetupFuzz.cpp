// What a site hands the modem page: its modem record (type 9), the emergency block
// "CBackTel.Dat", the hardware record (type 2) and the stream bandwidth (type 23), each read
// through the setup records' library from memory as a site sends them; then the page's shown
// values, a set of edits (texts from the input) and a Send, as the page does them.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "devicesetup/ModemSetupModel.h"
#include "devicesetup/SetupSite.h"
#include "protocol/SiteVersion.h"
#include "setup/SetupManager.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// An input: a header byte (bit 0-1: the site's version, bits 2-7: counts), then pieces, each a
// 2-byte little-endian length and that many bytes: the modem record, the emergency block, the
// hardware record, the bandwidth record, then the edit texts separated by newlines.
enum Piece
{
    MODEM_RECORD,
    EMERGENCY_FILE,
    HARDWARE_RECORD,
    BANDWIDTH_RECORD,
    EDITS,
    PIECES
};
const char* const kVersions[] = {"4.100", "4.110 Alpha12", "4.130 Patch2 Alpha2", "4.130 Alpha19"};

std::vector<std::string> SplitPieces(const uint8_t* data, size_t size)
{
    std::vector<std::string> pieces;
    size_t at = 0;
    while (pieces.size() < PIECES && at < size)
    {
        size_t length = data[at];
        if (at + 1 < size)
            length |= size_t(data[at + 1]) << 8;
        at += 2;
        const size_t take = at < size ? std::min(length, size - at) : 0;
        pieces.emplace_back(reinterpret_cast<const char*>(data) + std::min(at, size), take);
        at += take;
    }
    pieces.resize(PIECES);
    return pieces;
}

// A site that answers each record from its piece, read as the session reads a record image.
class CPieceSite : public CSetupSite
{
public:
    CPieceSite(std::vector<std::string> pieces, const char* pszVersion)
        : m_pieces(std::move(pieces)), m_version(pszVersion)
    {
    }
    BOOL IsOpen() const override { return TRUE; }
    BOOL LoadSetup(int nType, void* pRecord) override
    {
        const std::map<int, Piece> pieceOf = {{ST_cfgModem, MODEM_RECORD},
                                              {ST_cfgHardware, HARDWARE_RECORD},
                                              {ST_cfgStreamRate, BANDWIDTH_RECORD}};
        const auto it = pieceOf.find(nType);
        if (it == pieceOf.end())
            return FALSE;
        const std::string& image = m_pieces[it->second];
        SetupManager setup;
        return setup.LoadFromMemory(pRecord, nType, image.data(), int(image.size())) ==
               SetupManager::SE_OK;
    }
    BOOL SaveSetup(int, const void*) override { return TRUE; }
    BOOL DownloadFile(LPCSTR pszName, int) override
    {
        const std::string& file = m_pieces[EMERGENCY_FILE];
        NorvaleFuzzWriteFile(pszName, reinterpret_cast<const uint8_t*>(file.data()), file.size());
        return TRUE;
    }
    BOOL UploadFile(LPCSTR, int) override { return TRUE; }
    std::string GetRemoteFolder() const override { return NorvaleFuzzRoot() + "/"; }
    std::string GetSiteVersion() const override { return m_version; }
    BOOL IsSiteVersionAtLeast(LPCSTR pszRequired) const override
    {
        return IsVersionAtLeast(m_version, pszRequired);
    }
    BOOL WriteAudit(LPCSTR) override { return TRUE; }

private:
    std::vector<std::string> m_pieces;
    const char* m_version;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text)
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    return lines;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t header = data[0];
    CPieceSite site(SplitPieces(data + 1, size - 1), kVersions[header & 3]);
    const int cameras = 4 * ((header >> 2) & 7) + 4;
    const int sensors = 4 << ((header >> 5) % 3);
    CModemSetupModel model(&site, cameras, sensors);
    tagHWSETUP fallback{};
    model.Load(&fallback);
    for (int k = 0; k < CModemSetupModel::MOST_CAMERAS; ++k)
        model.IsCameraOn(k);
    CModemSetupModel::tagEDITS edits = model.GetShown();
    const std::string editText = SplitPieces(data + 1, size - 1)[EDITS];
    const std::vector<std::string> lines = Lines(editText);
    CString* const texts[] = {&edits.strPhone[0], &edits.strPhone[1], &edits.strAddress[0],
                              &edits.strAddress[1], &edits.strTransferTime};
    for (size_t i = 0; i < lines.size() && i < std::size(texts); ++i)
        *texts[i] = lines[i].c_str();
    edits.dwSensors = ~edits.dwSensors;
    edits.dwCameras ^= header;
    edits.bByPhone = !edits.bByPhone;
    edits.nBandwidthIndex = int(editText.size() % 13) - 1;
    if (model.TakeEdits(edits) == CModemSetupModel::FAULT_NONE)
        model.Send();
    return 0;
}

namespace
{
std::string Piece(const void* data, size_t size)
{
    std::string piece(2, '\0');
    piece[0] = char(size & 0xFF);
    piece[1] = char(size >> 8);
    return piece.append(static_cast<const char*>(data), size);
}
} // namespace

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagMODEMSETUP modem{};
    modem.nLineType = 4;
    tagBACKTEL block{};
    std::strcpy(block.szPhone1, "0212345678");
    std::strcpy(block.szAddress1, "192.168.0.10");
    block.nByPhone = 1;
    tagHWSETUP hardware{};
    for (int camera = 0; camera < 16; ++camera)
        hardware.byCamera[camera] = 0x01;
    std::strcpy(reinterpret_cast<char*>(hardware.byEmergencySensor), "1,3,12,");
    hardware.byTransferTime = 60;
    hardware.dwEmergencyMotionMask = 0x00100002;
    tagSTREAMRATE rate{};
    rate.nBandwidth = 8;
    const std::string records = Piece(&modem, sizeof modem) + Piece(&block, sizeof block) +
                                Piece(&hardware, sizeof hardware) + Piece(&rate, sizeof rate);
    const std::string edits = "031-555\n\n10.0.0.1\n1.2.3.4\n300";
    seeds.Add("full-list",
              std::string(1, char(2 | (3 << 2))) + records + Piece(edits.data(), edits.size()));
    seeds.Add("older-site", std::string(1, char(0)) + records);
    // A short emergency block and a bandwidth record cut off.
    seeds.Add("short-pieces", std::string(1, char(1)) + Piece(&modem, sizeof modem) +
                                  Piece(&block, 60) + Piece(&hardware, sizeof hardware) +
                                  Piece(&rate, 3));
}
