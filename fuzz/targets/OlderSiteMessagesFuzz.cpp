// Texts an older site sends unasked, on the modem line or the older LAN link: the keyword that
// decides, and the fields read after it.
#include "FuzzSeeds.h"
#include "session/OlderSiteMessages.h"

#include <string>

// Runs the input through the message callback first, then repeats the keyword search itself to
// reach the field readers directly. The position that Find reports is what every reader starts
// from, so text without a keyword ends the run there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy supplies the closing 0 that the raw input lacks; a 0 inside the input ends the text
    // early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    COlderSiteMessages::cbRecvMsg(text.c_str());
    const char* at = nullptr;
    const COlderSiteMessages::Keyword keyword = COlderSiteMessages::Find(text.c_str(), &at);
    if (keyword == COlderSiteMessages::KEY_NONE)
        return 0;
    // These three run for every keyword found, so they also meet fields laid out for another
    // message.
    COlderSiteMessages::MaskOf(at, 16);
    COlderSiteMessages::DecimalOf(COlderSiteMessages::Field(at, 5, 2));
    COlderSiteMessages::EmergencySiteCode(at);
    switch (keyword)
    {
        case COlderSiteMessages::KEY_ADATA:
            COlderSiteMessages::ReportOutputs(at);
            break;
        case COlderSiteMessages::KEY_PTCON:
            COlderSiteMessages::ReportPtzAux(at);
            break;
        default:
            break;
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("conti", "CONTI100-000");
    seeds.Add("bsang", "BSANG100-000");
    seeds.Add("adata", "ADATA10100110");
    seeds.Add("ptcon", "PTCON031010");
    seeds.Add("sen", "SEN0110000000000000");
    seeds.Add("version", "VERSION4.130");
    seeds.Add("power", "POWER1");
    seeds.Add("doors", "DOORS0101");
    seeds.Add("receive-sensor", "SITE_SEN03");
    seeds.Add("receive-outputs", "SITE_ADATA10100110");
}
