// Recorded frames as a site stores them, for the targets' seeds.
#pragma once

#include "qdb/QFrame2.h"

#include <string>
#include <vector>

// The whole record of one frame: the index, then the picture and the sound given.
inline std::string FrameRecordBytes(const CSIBoxIndex& index, const std::vector<BYTE>& video,
                                    const std::vector<BYTE>& sound)
{
    CQFrame2 frame;
    frame.Build(index, video.data(), DWORD(video.size()), sound.data(), DWORD(sound.size()));
    BYTE* data = nullptr;
    DWORD length = 0;
    frame.GetBuffer(&data, &length);
    return std::string(reinterpret_cast<const char*>(data), length);
}
