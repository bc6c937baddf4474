// Index records as a site lists them for the index search: a camera's frame at a time, with the
// sensor inputs and motion bits it was recorded for.
#pragma once

#include "qdb/QDBFormat.h"
#include "tools/QTime.h"

// The record of camera nCamera's frame at the time, at box position dwBoxPos; words 5 and 6 carry
// the sensor inputs and the motion bits.
inline tagBOX_INDEX2 MakeIndexRecord(DWORD dwBoxPos, int nCamera, const CQTime& time,
                                     DWORD dwSensor, DWORD dwMotion)
{
    tagBOX_INDEX2 x{};
    x.dwBoxPos = dwBoxPos;
    x.id = QMakeFrameId(DWORD(nCamera), DWORD(time.GetTotalDay()), DWORD(time.GetCSecPDay()));
    x.dwVideoLength = dwSensor;
    x.dwAudioLength = dwMotion;
    return x;
}
