// Small AVI clips made at test time with the ffmpeg program: every frame is the key colour on
// its left quarter and the frame's own colour elsewhere, stored uncoded so pixels stay exact.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct ClipColour
{
    unsigned char r, g, b;
};

constexpr ClipColour kClipKey{255, 0, 255};

// Writes the clip to path; false when ffmpeg did not make it.
inline bool WriteTestClip(const std::filesystem::path& path, int width, int height, int fps,
                          const std::vector<ClipColour>& frames)
{
    const std::filesystem::path raw = path.string() + ".rgb";
    {
        std::ofstream out(raw, std::ios::binary);
        for (const ClipColour& c : frames)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const ClipColour& p = x < width / 4 ? kClipKey : c;
                    const char rgb[3] = {char(p.r), char(p.g), char(p.b)};
                    out.write(rgb, 3);
                }
        if (!out)
            return false;
    }
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " +
                                std::to_string(width) + "x" + std::to_string(height) + " -r " +
                                std::to_string(fps) + " -i '" + raw.string() +
                                "' -c:v rawvideo -pix_fmt bgr24 '" + path.string() + "'";
    const bool made = std::system(command.c_str()) == 0 && std::filesystem::exists(path);
    std::filesystem::remove(raw);
    return made;
}
