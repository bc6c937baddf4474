/*
 * Two independent helpers for the store: one saves a site's identity and version texts as
 * qsInfo.qif in a folder, the other maps the store's audio format codes to Windows wave format
 * tags. They share no state and may be called in any order.
 */
#include "qdb/QUtilConfig.h"

#include "qdb/QIFManager.h"
#include "audioengine/AudEngineACM.h"
#include "win/TextField.h"

#include <string>

BOOL CQUtilConfig::WriteQDBSiteInfo(LPCSTR pszFolder, const GUID& suid, LPCSTR pszSiteCode,
                                    LPCSTR pszSiteVersion, LPCSTR pszProgramVersion,
                                    const void* /*pReserved1*/, const void* /*pReserved2*/,
                                    int /*nReserved*/)
{
    if (!pszFolder)
        return FALSE;
    // Starts from a freshly made record, so the fields not set below keep what NewSiteInformation
    // gave them.
    tagQDBSITEINFORMATION_3 info = CQIFManager::NewSiteInformation();
    info.siteSUID = suid;
    win::SetTextField(info.szSiteCode, sizeof(info.szSiteCode), pszSiteCode);
    win::SetTextField(info.szSiteVersion, sizeof(info.szSiteVersion), pszSiteVersion);
    win::SetTextField(info.szProgramVersion, sizeof(info.szProgramVersion), pszProgramVersion);
    CQIFManager manager;
    return manager.WriteQIF((std::string(pszFolder) + "\\qsInfo.qif").c_str(), &info);
}

WORD CQUtilConfig::GetQWaveFormat(int nAudioFormat)
{
    switch (nAudioFormat)
    {
        case QAUDIO_FORMAT_PCM:
            return WAVE_FORMAT_PCM;
        case QAUDIO_FORMAT_MULAW:
            return WAVE_FORMAT_MULAW;
        case QAUDIO_FORMAT_ALAW:
            return WAVE_FORMAT_ALAW;
        case QAUDIO_FORMAT_IMA_ADPCM:
            return WAVE_FORMAT_IMA_ADPCM;
        case QAUDIO_FORMAT_G723:
            return WAVE_FORMAT_MSG723;
        case QAUDIO_FORMAT_G726:
            return WAVE_FORMAT_G726_ADPCM;
        case QAUDIO_FORMAT_TRUESPEECH:
            return WAVE_FORMAT_DSPGROUP_TRUESPEECH;
        default:
            // Zero tells the caller that the code has no tag in this table; it is also the value
            // of WAVE_FORMAT_UNKNOWN.
            return 0;
    }
}
