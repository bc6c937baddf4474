/*
 * Turns E-map objects, the current setting's name and the sound path into byte strings and back,
 * and checks whether a name can serve as a folder name. The encoders start from a common header
 * and cut whatever exceeds its field or the 16-bit count. The parsers check magic and version
 * before reading on, then limit themselves to the bytes present. Multi-byte numbers are stored low
 * byte first through the Put and Get helpers, which check no bounds, so callers must size the
 * string beforehand.
 */
#include "emap/EMapFiles.h"

#include "win/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace emapfile
{
namespace
{
// Record layout: site 0..7, kind 8, zero 9, number 10..11, x 12..15, y 16..19, icon 20..21.
constexpr size_t SITE_FIELD = 8;
constexpr size_t KIND_AT = 8;
constexpr size_t NUMBER_AT = 10;
constexpr size_t X_AT = 12;
constexpr size_t Y_AT = 16;
constexpr size_t ICON_AT = 20;
// Offsets from here on count from the start of the file; those above count from the start of a
// record.
constexpr size_t VERSION_AT = 16;
constexpr size_t COUNT_AT = 20;

void Put16(std::string& out, size_t at, unsigned value)
{
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Low byte first whatever the machine's byte order: 0x4130 is stored as 30 41 00 00.
void Put32(std::string& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

unsigned Get16(const std::string& in, size_t at)
{
    // Without the unsigned casts, a byte of 0x80 or more could be sign-extended and spoil the
    // upper bits.
    return static_cast<unsigned char>(in[at]) | (static_cast<unsigned char>(in[at + 1]) << 8);
}

uint32_t Get32(const std::string& in, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[at + i]);
    return value;
}

// The text of a field up to its first NUL, never past the field.
std::string FieldText(const std::string& in, size_t at, size_t size)
{
    const char* start = in.data() + at;
    return std::string(start, strnlen(start, size));
}

std::string Header(size_t count)
{
    std::string out(HEADER_SIZE, '\0');
    memcpy(out.data(), MAGIC, sizeof MAGIC - 1);
    Put32(out, VERSION_AT, VERSION);
    Put16(out, COUNT_AT, static_cast<unsigned>(count));
    return out;
}

// Magic compared as a NUL-terminated text within its 16 bytes, and the version.
bool HeaderMatches(const std::string& in, size_t headerSize)
{
    // The size test must come first, since the reads after it are unchecked; headerSize must
    // therefore be at least 20, the end of the version field.
    return in.size() >= headerSize && FieldText(in, 0, MAGIC_SIZE) == MAGIC &&
           Get32(in, VERSION_AT) == VERSION;
}
} // namespace

std::string EncodeObjects(const std::vector<EMapObject>& objects)
{
    const size_t count = std::min(objects.size(), MAX_COUNT);
    std::string out = Header(count);
    for (size_t i = 0; i < count; ++i)
    {
        const EMapObject& object = objects[i];
        // Zero filling pads a short site with NULs and keeps the unused bytes 9, 22 and 23 at
        // zero.
        std::string record(RECORD_SIZE, '\0');
        const std::string site = object.GetSite().substr(0, EMapObject::MAX_SITE_CHARS);
        memcpy(record.data(), site.data(), site.size());
        record[KIND_AT] = static_cast<char>(object.GetKind() & 0xFF);
        // Only the low 16 bits survive, so a number of -1 would be read back as 65535; x and y
        // keep their sign.
        Put16(record, NUMBER_AT, static_cast<unsigned>(object.GetNumber()));
        Put32(record, X_AT, static_cast<uint32_t>(object.GetX()));
        Put32(record, Y_AT, static_cast<uint32_t>(object.GetY()));
        Put16(record, ICON_AT, static_cast<unsigned>(object.GetIcon()));
        out += record;
    }
    return out;
}

bool ParseObjects(const std::string& bytes, std::vector<EMapObject>& objects)
{
    objects.clear();
    if (!HeaderMatches(bytes, HEADER_SIZE))
        return false;
    const size_t count = Get16(bytes, COUNT_AT);
    // Cannot wrap, as the header check guarantees 24 bytes. An 84-byte file claiming 5 records has
    // 60 bytes after the header, so 2 are read.
    const size_t present = (bytes.size() - HEADER_SIZE) / RECORD_SIZE;
    for (size_t i = 0; i < std::min(count, present); ++i)
    {
        const size_t at = HEADER_SIZE + i * RECORD_SIZE;
        objects.emplace_back(FieldText(bytes, at, SITE_FIELD),
                             static_cast<unsigned char>(bytes[at + KIND_AT]),
                             static_cast<int>(Get16(bytes, at + NUMBER_AT)),
                             static_cast<int32_t>(Get32(bytes, at + X_AT)),
                             static_cast<int32_t>(Get32(bytes, at + Y_AT)),
                             static_cast<int>(Get16(bytes, at + ICON_AT)));
    }
    return true;
}

std::string EncodeCurrentSetting(const std::string& name)
{
    const std::string kept = name.substr(0, MAX_COUNT);
    return Header(kept.size()) + kept;
}

bool ParseCurrentSetting(const std::string& bytes, std::string& name)
{
    name.clear();
    if (!HeaderMatches(bytes, HEADER_SIZE))
        return false;
    const size_t count = Get16(bytes, COUNT_AT);
    // The name has no terminator, so its length rests on the count alone; bytes beyond it are
    // ignored.
    if (bytes.size() - HEADER_SIZE < count)
        return false;
    name = bytes.substr(HEADER_SIZE, count);
    return true;
}

std::string EncodeSoundConfig(const std::string& path)
{
    // The sound file has no count: its path starts at byte 20, where the common header would hold
    // one.
    std::string out = Header(0).substr(0, SOUND_PATH_OFFSET);
    out.resize(SOUND_FILE_SIZE, '\0');
    // At most 259 characters fill bytes 20 to 278, so byte 279 stays NUL.
    const std::string kept = path.substr(0, MAX_SOUND_PATH_CHARS);
    memcpy(out.data() + SOUND_PATH_OFFSET, kept.data(), kept.size());
    return out;
}

bool ParseSoundConfig(const std::string& bytes, std::string& path)
{
    // On failure the caller's path is left untouched, whereas the other two parsers clear their
    // result first.
    if (!HeaderMatches(bytes, SOUND_PATH_OFFSET))
        return false;
    const size_t end = std::min(bytes.size(), SOUND_FILE_SIZE);
    path = FieldText(bytes, SOUND_PATH_OFFSET, end - SOUND_PATH_OFFSET);
    return true;
}

bool IsValidSettingName(const std::string& name)
{
    if (name.size() > MAX_COUNT || !win::IsSafeName(name.c_str()) || name == "__Temp__")
        return false;
    if (name.back() == '.' || name.back() == ' ' ||
        name.find_first_of("<>\"|?*\\/") != std::string::npos)
        return false;
    // Device names stay devices whatever the extension ("NUL.txt").
    std::string stem = name.substr(0, name.find('.'));
    // Upper case makes "nul.txt" match "NUL"; the unsigned char parameter matters because toupper
    // is undefined for negative values other than EOF.
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](unsigned char c) { return static_cast<char>(toupper(c)); });
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    for (const char* device : kDevices)
        if (stem == device)
            return false;
    // Exactly four characters with a digit 1 to 9: "com1.dat" is refused, "COM10" and "COM0" pass.
    if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
        stem[3] >= '1' && stem[3] <= '9')
        return false;
    return true;
}
} // namespace emapfile
