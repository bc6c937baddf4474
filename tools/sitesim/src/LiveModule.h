// Live video of the simulated site: 100 starts the cameras of a mask, 101 stops them, frames
// go out as 103 on the station's video link, 105 is answered with one camera's picture (107):
// the key frame that starts its live clip, or one of its own size and codec (--picture).
// Every request is written to the command log.
#pragma once

#include <map>
#include <string>
#include <vector>

class SiteServer;
class SiteStore;

struct LiveOptions
{
    int fps = 10;
    std::string codec = "h264"; // h264 or mjpeg
    std::string size = "cif";   // cif or d1
    // Extra frames sent before every n-th real frame of a camera, so a station sees damaged and
    // out-of-order records: KIND:N with KIND stale (one second older), truncated, codec
    // (unknown codec byte) or garbage (the picture bytes scrambled).
    struct Fault
    {
        std::string kind;
        int every = 0;
    };
    std::vector<Fault> faults;
    // Cameras (from 0) whose current picture (105) has a size and codec of its own.
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::string codec; // empty: the live codec
    };
    std::map<int, Picture> pictures;
    // Sizes a picture of its own may take: what the encoders accept, up to full HD.
    static constexpr int kMinPictureSide = 16;
    static constexpr int kMostPictureWidth = 1920;
    static constexpr int kMostPictureHeight = 1080;

    static bool IsOption(const std::string& option);
    bool SetOption(const std::string& option, const std::string& value, std::string& error);
    static const char* Usage();

private:
    bool SetPicture(const std::string& value, std::string& error);
};

void RegisterLiveModule(SiteServer& server, SiteStore& store, const LiveOptions& options);
