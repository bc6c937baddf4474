// A recorded data set for backup tests and benchmarks: box files of frame records with the
// site's information beside them, written by the station's own box writer.
#pragma once

#include "qdb/ControllerNowScreenWrite2.h"
#include "qdb/QFrame2.h"
#include "qdb/QIFManager.h"

#include <functional>
#include <string>
#include <vector>

struct BackupDataSetSpec
{
    GUID suid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    int nCameras = 4;
    LONG nDay = 740000;
    LONG nFirstCSec = 3600 * 100; // 01:00:00
    LONG nStepCSec = 10;          // between two frames of the data set, camera by camera
    int nFrames = 40;
    DWORD dwPictureBytes = 200;
    DWORD dwBoxSize = 4096;
    BYTE byCodec = QCODEC_H264;
    // The whole record of frame n at its camera and time; by default a key frame of
    // dwPictureBytes bytes of n.
    std::function<bool(int n, DWORD camera, DWORD day, DWORD csec, std::vector<BYTE>& record)>
        record;
};

// Writes the data set into the folder (design path); frame n is camera n % nCameras at
// nFirstCSec + n * nStepCSec. False on a write failure.
inline bool WriteBackupDataSet(const char* pszFolder, const BackupDataSetSpec& spec)
{
    CQIFManager info;
    tagQDBSITEINFORMATION_3 record = CQIFManager::NewSiteInformation();
    record.siteSUID = spec.suid;
    snprintf(record.szSiteCode, sizeof record.szSiteCode, "%s", "HQ");
    record.dwCameraCount = DWORD(spec.nCameras);
    info.SetSiteInformation(record);
    CControllerNowScreenWrite2 writer;
    if (!writer.Create(pszFolder, spec.suid, spec.dwBoxSize / 2, spec.dwBoxSize, 1 << 30, info))
        return false;
    for (int n = 0; n < spec.nFrames; ++n)
    {
        const DWORD dwCamera = DWORD(n % spec.nCameras);
        const DWORD dwCSec = DWORD(spec.nFirstCSec + n * spec.nStepCSec);
        CQFrame2 frame;
        if (spec.record)
        {
            std::vector<BYTE> record;
            if (!spec.record(n, dwCamera, DWORD(spec.nDay), dwCSec, record) ||
                !frame.Create(record.data(), DWORD(record.size()), 1))
                return false;
        }
        else
        {
            const std::vector<BYTE> picture(spec.dwPictureBytes, BYTE(n));
            CSIBoxIndex index{};
            index.id = QMakeFrameId(dwCamera, DWORD(spec.nDay), dwCSec);
            index.keyId = index.id;
            index.dwPicture = 1;
            index.byCodec = spec.byCodec;
            index.byFrameType = QFRAME_TYPE_KEY;
            if (!frame.Build(index, picture.data(), DWORD(picture.size()), nullptr, 0))
                return false;
        }
        if (!writer.SetFrame(frame, 0))
            return false;
    }
    return writer.Close();
}
