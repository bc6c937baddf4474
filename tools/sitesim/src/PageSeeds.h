// What a fresh site holds for the remote setup pages: setup records filled as an installer
// leaves them, the files the pages fetch ("sSystem.dat" and "schedule.dat" in the form of the
// site's version) and the capability block the options describe.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The capability block's options; the block is written over the data folder's when one is given.
struct CapabilityOptions
{
    std::vector<uint32_t> boardTypes; // one type code per capture board
    int32_t decoders = 0;
    uint32_t videoOut = 0;
    bool given = false;

    static bool IsOption(const std::string& option);
    bool SetOption(const std::string& option, const std::string& value, std::string& error);
    std::vector<unsigned char> MakeBlock() const;
};

// Fills a zero-filled record of a setup type the pages read for a site of `cameras` cameras;
// other types stay zero.
void FillPageRecord(int type, int cameras, std::vector<unsigned char>& record);

// The files the pages fetch, by name, for a site of this version text and camera count.
using SiteFileSeed = std::pair<std::string, std::vector<unsigned char>>;
std::vector<SiteFileSeed> PageFiles(const std::string& version, int cameras);
