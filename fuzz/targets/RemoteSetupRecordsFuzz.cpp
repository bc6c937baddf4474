// Records of the remote setup that a site hands us: the control outputs (type 6) and the pan/tilt
// models per camera (type 33), read as the hardware pages read them, model texts looked up, and a
// setup level's rights file ("PSUser1.Dat", "PSUser2.Dat").
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "devicesetup/ControlOutputSetup.h"
#include "devicesetup/PtzModelTable.h"
#include "devicesetup/SetupBlockFile.h"
#include "setup/SetupManager.h"

#include <cstring>
#include <string>

namespace
{
// First byte of an input: what the rest is.
enum Kind
{
    CONTROL_OUTPUTS,
    PTZ_MODELS,
    MODEL_TEXT,
    RIGHTS_FILE,
    // Used as the divisor for the first byte, so it has to stay last. Inserting a kind earlier
    // changes what the inputs already stored select.
    KINDS
};

void ReadControlOutputs(const uint8_t* data, int size)
{
    SetupManager setup;
    CControlOutputSetup outputs;
    if (setup.LoadFromMemory(&outputs.m_record, ST_cfgControlOutput, data, size) !=
        SetupManager::SE_OK)
        return;
    // Both settings run on the same record, so the second call works on what the first one left.
    outputs.ApplyInUseMask(TRUE);
    outputs.ApplyInUseMask(FALSE);
    // Taken by reference so that name keeps its array type: sizeof is then the whole field, and
    // strnlen stops there even when the text has no terminator.
    for (const auto& name : outputs.m_record.szName)
        (void)strnlen(name, sizeof name);
}

void ReadPtzModels(const uint8_t* data, int size)
{
    SetupManager setup;
    tagCAMPTZMODEL models{};
    if (setup.LoadFromMemory(&models, ST_cfgCamPtzModel, data, size) != SetupManager::SE_OK)
        return;
    for (const auto& entry : models.entry)
    {
        CString text;
        int code = 0;
        // A negative protocol number becomes a very large unsigned one, -1 giving 4294967295, and
        // goes to the lookup like the others. A name that is found is looked up in the other
        // direction as well.
        if (GetPtzModelName(unsigned(entry.nProtocol), text) == ptzmodel::RESULT_OK)
            GetPtzModelCode(text, &code);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int rest = int(size - 1);
    switch (data[0] % KINDS)
    {
        case CONTROL_OUTPUTS:
            ReadControlOutputs(data + 1, rest);
            break;
        case PTZ_MODELS:
            ReadPtzModels(data + 1, rest);
            break;
        case RIGHTS_FILE:
        {
            // ReadRightsFile takes a path, so the input is written to a file first.
            BYTE rights[RIGHTS_SIZE];
            ReadRightsFile(NorvaleFuzzWriteFile("PSUser1.Dat", data + 1, size - 1), rights);
            break;
        }
        // MODEL_TEXT lands here.
        default:
        {
            int code = 0;
            // The input has no terminator, so it is copied by length first. The CString then ends
            // at the first zero byte: "AB", a zero and "CD" looks up "AB".
            GetPtzModelCode(
                CString(std::string(reinterpret_cast<const char*>(data + 1), size - 1).c_str()),
                &code);
            break;
        }
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    std::string outputs(1 + sizeof(tagCONTROLOUTPUT), '\0');
    outputs[0] = char(CONTROL_OUTPUTS);
    tagCONTROLOUTPUT record{};
    record.byUse[0] = 1;
    std::strcpy(record.szName[0], "Gate");
    record.byInUseMask = 0x0F;
    // Offset 1 leaves the kind byte in place, as the target strips it before loading the record.
    std::memcpy(&outputs[1], &record, sizeof record);
    seeds.Add("control-outputs", outputs);

    std::string models(1 + sizeof(tagCAMPTZMODEL), '\0');
    models[0] = char(PTZ_MODELS);
    tagCAMPTZMODEL ptz{};
    for (int camera = 0; camera < 32; ++camera)
    {
        ptz.entry[camera].nEntry = camera + 1;
        // Runs from -1 for the first camera to 92 for the last, so the seed includes a negative
        // number.
        ptz.entry[camera].nProtocol = camera * 3 - 1;
    }
    std::memcpy(&models[1], &ptz, sizeof ptz);
    seeds.Add("ptz-models", models);
    seeds.Add("model-text", std::string(1, char(MODEL_TEXT)) + "PELCO-D SD");
    std::string rights(1 + RIGHTS_SIZE, '\1');
    // Overwrites the first fill byte with the kind, leaving exactly RIGHTS_SIZE bytes of value 1
    // as the file.
    rights[0] = char(RIGHTS_FILE);
    seeds.Add("rights-file", rights);
}
