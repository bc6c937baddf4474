// A site's PTZ specification file "%i%i%iPtzspec.dat": read by the site context, every camera's
// record taken into the working specification; names always end inside their field.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "live/PtzSpec.h"
#include "live/PtzSpecHolder.h"
#include "session/SiteContext.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = NorvaleFuzzWriteFile("1234Ptzspec.dat", data, size);
    CSiteContext context;
    if (!context.LoadPtzSpecFile(path))
    {
        if (context.m_bPtzSpecsLoaded || size >= size_t(PTZ_SPEC_TABLE_SIZE))
            std::abort();
        return 0;
    }
    tagPTZSPEC table[PTZ_SPEC_CAMERAS];
    memcpy(table, context.GetPtzSpecTable(), sizeof table);
    CPtzSpecHolder holder;
    for (int camera = 0; camera < PTZ_SPEC_CAMERAS; ++camera)
    {
        holder.LoadSpecs(camera, table);
        const CPtzSpec* spec = holder.GetCurrentSpec();
        for (const char* name : {spec->GetAuxButtonName1(), spec->GetAuxButtonName2(),
                                 spec->GetAuxButtonName3(), spec->GetAuxButtonName4()})
            if (strnlen(name, tagPTZSPEC::NAME_SIZE) >= size_t(tagPTZSPEC::NAME_SIZE))
                std::abort();
        (void)spec->IsSpecialDevice();
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagPTZSPEC table[PTZ_SPEC_CAMERAS];
    for (tagPTZSPEC& record : table)
        record = CPtzSpec::DefaultRecord();
    seeds.Add("defaults", table, sizeof table);
    // A camera with remote settings and one whose name fills its field.
    table[2].anAuxEnabled[2] = 0;
    memset(table[2].aszAuxName[2], 0, tagPTZSPEC::NAME_SIZE);
    strcpy(table[2].aszAuxName[2], "COVI");
    memset(table[9].aszAuxName[0], 'N', tagPTZSPEC::NAME_SIZE);
    seeds.Add("special", table, sizeof table);
    seeds.Add("short", table, sizeof table - 1);
}
