/*
 * Holds the message layouts as constant data and the helpers that turn a layout into bytes. A test
 * picks a row with Find(), or walks them all through Table(), then gives one of its field lists to
 * Compose() with a value for each field. I32(), U16(), Raw(), Text0() and Pattern() make those
 * values. Mismatches are reported as non-fatal gtest failures, so the helpers carry on and still
 * return something, and they have to be called from within a running test.
 */
#include "WireTable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace wire
{
namespace
{
// Short names keep the rows below readable; inside this namespace they stand for the direction and
// the way of reading in each row.
constexpr Way To = Way::ToSite;
constexpr Way From = Way::FromSite;
// In a Body row part 1 stays empty and the part 2 list describes the joined body, with offsets
// counted from its first byte. In an EachPart row each list counts from the start of its own part.
constexpr Read Body = Read::Body;
constexpr Read EachPart = Read::EachPart;

// These section names fill the last column of the rows. Several rows share one, such as 103, 107
// and 308 for the frame record, so a renamed section needs changing only here.
const char* const kFrameRecord = "Recorded-data library: Frame record";
const char* const kOlderRecords = "Recorded-data library: Records of sites older than \"4.030\"";
const char* const kBoxHeader = "Recorded-data library: Box header";
// Offsets in the entry list below count from the start of the body, while the field names count
// inside the entry. The 4-byte count comes first, so byte 48 of entry 0 lies at 4 + 48 = 52, and
// entry 1 starts at 4 + 60 = 64.
const char* const kIndexEntry = "Recorded-data library: Index entry of an index list (310)";
const char* const kSetupRecords = "Setup library: Setup records, Memory image";
const char* const kBackupRecords = "Setup library: Immediate backup records";

// Fields of a 60-byte index entry that the tables name; the rest of the 60 is ours.
const std::vector<Field> kEntry60 = {
    {"count", 0, 4},
    {"entry 0: word 0, box position", 4, 4},
    {"entry 0: words 1-2, frame id", 8, 8},
    {"entry 0: words 3-4, key frame id", 16, 8},
    {"entry 0: words 5-8", 24, 16},
    {"entry 0: word 9, flags (0x10 audio frame)", 40, 4},
    {"entry 0: word 10", 44, 4},
    {"entry 0: word 11, picture present", 48, 4},
    {"entry 0: byte 48", 52, 1},
    {"entry 0: byte 49, codec", 53, 1},
    {"entry 0: byte 50, frame type", 54, 1},
    {"entry 0: bytes 51-59", 55, 9},
    {"entries 1 to count - 1, 60 bytes each", 64, kRest},
};

// Fields must follow each other without a gap, as Compose() checks, and a kRest field has to come
// last, since nothing after it would have a fixed offset. In row 653, 300 + 8 = 308 and 308 + 2216
// = 2524, which is where row 670 puts its extra path. When a command has two layouts in one
// direction, the newer stands first, because Find() without a name takes the first match. kEntry60
// must stay defined above this table: globals of one source file are initialised in order, and row
// 310 copies it.
const std::vector<Row> kTable = {
    // Session, login and live stream.
    {100, To, "live start", {}, {{"camera mask", 0, 4}}, EachPart, nullptr},
    {100,
     To,
     "live start, sites before 4.130 Alpha13",
     {},
     {{"camera mask, low 16 bits", 0, 2}},
     EachPart,
     nullptr},
    {101,
     To,
     "live stop",
     {{"text \"Version\" \"1.0\" without its NUL", 0, kRest}},
     {},
     EachPart,
     nullptr},
    {103,
     From,
     "live frame",
     {{"any", 0, kRest}},
     {{"frame record", 0, kRest}},
     EachPart,
     kFrameRecord},
    {105, To, "picture request", {}, {{"camera", 0, 4}}, EachPart, nullptr},
    {107, From, "picture", {}, {{"frame record", 0, kRest}}, Body, kFrameRecord},
    {200,
     To,
     "login",
     {{"text \"Version\", \"SiteCode\", \"Passwd\" with its NUL", 0, kRest}},
     {},
     EachPart,
     nullptr},
    {201,
     From,
     "login accepted",
     {{"text of login keys with its NUL", 0, kRest}},
     {{"site id", 0, 16}, {"time zone, when \"TIMEZONE\" is not 0", 16, 16}},
     EachPart,
     nullptr},
    {206, From, "login refused", {}, {}, Body, nullptr},
    {207, From, "login refused", {}, {}, Body, nullptr},
    {208, From, "login refused", {}, {}, Body, nullptr},

    // Index and search.
    {304, From, "abort", {}, {}, Body, nullptr},
    {305, To, "box header", {}, {{"box identifier", 0, 4}}, EachPart, nullptr},
    {306, From, "box header", {}, {{"CSIhBoxFileIndex record", 0, 1116}}, Body, kBoxHeader},
    {306,
     From,
     "box header, older",
     {},
     {{"tagBOX_FILE_INDEXHDR record", 0, 1080}},
     Body,
     kBoxHeader},
    {307,
     To,
     "frame",
     {},
     {{"box identifier", 0, 4}, {"frame number", 4, 4}, {"selector", 8, 4}},
     EachPart,
     nullptr},
    {308, From, "frame", {}, {{"frame record", 0, kRest}}, Body, kFrameRecord},
    {308, From, "frame, older", {}, {{"older frame record", 0, kRest}}, Body, kOlderRecords},
    {309,
     To,
     "index list",
     {},
     {{"box identifier", 0, 4}, {"value", 4, 4}, {"wanted count", 8, 4}},
     EachPart,
     nullptr},
    {310, From, "index list", {}, kEntry60, Body, kIndexEntry},
    {310,
     From,
     "index list, older",
     {},
     {{"count", 0, 4}, {"count tagBOX_INDEX entries of 40 bytes", 4, kRest}},
     Body,
     kOlderRecords},
    {311,
     To,
     "frame id by time",
     {},
     {{"day number", 0, 4}, {"centisecond", 4, 4}, {"value A", 8, 4}, {"value B", 12, 4}},
     EachPart,
     nullptr},
    {311,
     To,
     "frame id by time, older",
     {},
     {{"time as GMT time_t", 0, 4}, {"value A", 4, 4}, {"value B", 8, 4}},
     EachPart,
     nullptr},
    {312,
     From,
     "frame id",
     {},
     {{"day number", 0, 4},
      {"centisecond", 4, 4},
      {"value P", 8, 4},
      {"value Q", 12, 4},
      {"value R", 16, 4},
      {"frame id", 20, 8}},
     Body,
     nullptr},
    {312,
     From,
     "frame id, older",
     {},
     {{"value", 0, 4},
      {"value P", 4, 4},
      {"value Q", 8, 4},
      {"value R", 12, 4},
      {"tagBOX_FRAMEID", 16, 8}},
     Body,
     nullptr},
    {313,
     To,
     "days of a month",
     {},
     {{"day number", 0, 4}, {"centisecond", 4, 4}, {"value", 8, 4}},
     EachPart,
     nullptr},
    {313,
     To,
     "days of a month, older",
     {},
     {{"month as time_t", 0, 4}, {"value", 4, 4}},
     EachPart,
     nullptr},
    {314, From, "days of a month", {}, {{"day mask", 0, 4}}, Body, nullptr},
    {655, To, "day summary", {}, {{"day number", 0, 4}, {"centisecond", 4, 4}}, EachPart, nullptr},
    {656,
     From,
     "day summary",
     {},
     {{"1500 records of 256 bytes (or 128)", 0, 384000}},
     Body,
     nullptr},

    // Files and setup records.
    {400, To, "download", {{"file name with its NUL", 0, kRest}}, {}, EachPart, nullptr},
    {405,
     To,
     "download, size class 0x2000",
     {{"file name with its NUL", 0, kRest}},
     {},
     EachPart,
     nullptr},
    {407,
     To,
     "download, size class 0x3000",
     {{"file name with its NUL", 0, kRest}},
     {},
     EachPart,
     nullptr},
    {401, From, "file", {}, {{"the file", 0, kRest}}, Body, nullptr},
    {408, From, "file, no capture", {}, {{"the file", 0, kRest}}, Body, nullptr},
    {402, From, "file refused", {}, {}, Body, nullptr},
    {403,
     To,
     "upload",
     {{"text \"Version\" \"1\", \"FN\" with its NUL", 0, kRest}},
     {{"file contents", 0, kRest}},
     EachPart,
     nullptr},
    {406,
     To,
     "upload, other size classes",
     {{"text \"Version\" \"1\", \"FN\" with its NUL", 0, kRest}},
     {{"file contents", 0, kRest}},
     EachPart,
     nullptr},
    {404, From, "upload accepted", {}, {}, Body, nullptr},
    {820, To, "apply setup files", {}, {}, EachPart, nullptr},
    {833, To, "read setup record", {}, {{"setup type", 0, 4}}, EachPart, nullptr},
    {834, From, "setup record", {}, {{"record image", 0, kRest}}, Body, kSetupRecords},
    {835,
     To,
     "store setup record",
     {{"setup type", 0, 4}},
     {{"record image", 0, kRest}},
     EachPart,
     kSetupRecords},
    {836, From, "setup record stored", {}, {}, Body, nullptr},
    {837, From, "setup record refused", {}, {}, Body, nullptr},

    // PTZ, relays and sensors.
    {600, To, "PTZ", {}, {{"value", 0, 2}, {"camera", 2, 2}, {"command", 4, 4}}, EachPart, nullptr},
    {600, From, "ignored", {}, {}, Body, nullptr},
    {657,
     To,
     "PTZ, 32-bit value",
     {},
     {{"value", 0, 4}, {"camera", 4, 2}, {"command", 6, 4}},
     EachPart,
     nullptr},
    {602, To, "relay states", {}, {}, EachPart, nullptr},
    {602, From, "ignored", {}, {}, Body, nullptr},
    {603, From, "relay states", {}, {{"relay state mask", 0, 4}}, Body, nullptr},
    {609, From, "relay states", {}, {{"relay state mask", 0, 4}}, Body, nullptr},
    {604, To, "auxiliary outputs", {}, {{"camera", 0, 4}}, EachPart, nullptr},
    {605,
     From,
     "auxiliary outputs",
     {},
     {{"camera", 0, 4}, {"one character \"1\" or \"0\" per output", 4, kRest}},
     Body,
     nullptr},
    {606, To, "relay", {}, {{"state", 0, 4}, {"relay number", 4, 4}}, EachPart, nullptr},
    {606, From, "ignored", {}, {}, Body, nullptr},
    {608, From, "sensor alarm", {}, {{"value", 0, 4}}, Body, nullptr},
    {610, To, "PTZ specifications", {}, {{"camera mask", 0, 4}}, EachPart, nullptr},
    {610, From, "ignored", {}, {}, Body, nullptr},
    {611, From, "PTZ specifications", {}, {{"32 records of 152 bytes", 0, 4864}}, Body, nullptr},
    {612, To, "PTZ speeds", {}, {{"camera", 0, 2}}, EachPart, nullptr},
    {613,
     From,
     "PTZ speeds",
     {},
     {{"speed level 1", 0, 4}, {"speed level 2", 4, 4}, {"mode", 8, 4}, {"unused", 12, 4}},
     Body,
     nullptr},
    {614, To, "speed 1 up", {}, {{"camera", 0, 2}}, EachPart, nullptr},
    {615, To, "speed 1 down", {}, {{"camera", 0, 2}}, EachPart, nullptr},
    {616, To, "speed 2 up", {}, {{"camera", 0, 2}}, EachPart, nullptr},
    {617, To, "speed 2 down", {}, {{"camera", 0, 2}}, EachPart, nullptr},
    {618, To, "second auxiliary request", {}, {{"value", 0, 4}}, EachPart, nullptr},
    {850, To, "PTZ panel opened", {}, {{"camera", 0, 4}}, EachPart, nullptr},
    {851, To, "PTZ panel closed", {}, {{"camera", 0, 4}}, EachPart, nullptr},

    // Other services.
    {500, To, "restart", {}, {}, EachPart, nullptr},
    {650,
     To,
     "screen division",
     {},
     {{"division as \"%2d\"", 0, 2}, {"NUL", 2, 1}},
     EachPart,
     nullptr},
    {651, To, "result block", {}, {{"16-byte block", 0, 16}}, EachPart, nullptr},
    {652,
     From,
     "result with data",
     {{"text with \"RESULT\" and its NUL", 0, kRest}},
     {{"data", 0, kRest}},
     EachPart,
     nullptr},
    {653,
     To,
     "immediate backup",
     {},
     {{"backup request, span and destination", 0, 300},
      {"client identity", 300, 8},
      {"backup request, rest", 308, 2216}},
     EachPart,
     kBackupRecords},
    {670,
     To,
     "immediate backup, extended",
     {},
     {{"backup request, span and destination", 0, 300},
      {"client identity", 300, 8},
      {"backup request, rest", 308, 2216},
      {"AVI output path", 2524, 260}},
     EachPart,
     kBackupRecords},
    {654,
     From,
     "result",
     {{"text with \"RESULT\" and its NUL", 0, kRest}},
     {{"any", 0, kRest}},
     EachPart,
     nullptr},
    {791, To, "site clock", {}, {}, EachPart, nullptr},
    {792, From, "site clock", {}, {{"SYSTEMTIME", 0, 16}}, Body, nullptr},
    {793, To, "set site clock", {}, {{"SYSTEMTIME", 0, 16}}, EachPart, nullptr},
    {794, From, "clock set", {}, {}, Body, nullptr},
    {795, From, "clock not set", {}, {}, Body, nullptr},
    {810, From, "port changed", {}, {}, Body, nullptr},
    {830, To, "capabilities", {}, {}, EachPart, nullptr},
    {831,
     From,
     "capabilities",
     {},
     {{"int32", 0, 4},
      {"capture boards", 4, 4},
      {"decoders", 8, 4},
      {"board types, one int32 a board", 12, 40},
      {"external monitor code", 52, 4},
      {"rest of the 84 bytes", 56, 28}},
     Body,
     nullptr},
    {838, To, "text request", {}, {{"text with its NUL", 0, kRest}}, EachPart, nullptr},
    {839, From, "text reply", {}, {{"text", 0, kRest}}, Body, nullptr},
    {840,
     To,
     "block request (the station never sends it)",
     {},
     {{"32-byte block", 0, 32}},
     EachPart,
     nullptr},
    {841, From, "block reply", {}, {}, Body, nullptr},
    {842,
     To,
     "log query",
     {},
     {{"int32 0", 0, 4},
      {"length of the rest, 268", 4, 4},
      {"first record", 8, 4},
      {"record count", 12, 4},
      {"query text, NUL-terminated, zero-filled", 16, 260}},
     EachPart,
     nullptr},
    {843,
     From,
     "log records",
     {},
     {{"int32", 0, 4},
      {"count", 4, 4},
      {"total", 8, 4},
      {"record 0: number", 12, 4},
      {"record 0: time", 16, 4},
      {"record 0: user", 20, 20},
      {"record 0: source", 40, 32},
      {"record 0: address", 72, 16},
      {"record 0: category", 88, 32},
      {"record 0: message", 120, 128},
      {"records 1 to count - 1, 236 bytes each", 248, kRest}},
     Body,
     nullptr},
    {844,
     To,
     "log record",
     {},
     {{"int32 0", 0, 4},
      {"time", 4, 4},
      {"user", 8, 20},
      {"source", 28, 32},
      {"address", 60, 16},
      {"category", 76, 32},
      {"message", 108, 128}},
     EachPart,
     nullptr},
    {845, From, "log record taken", {}, {}, Body, nullptr},
    {852, To, "backup size", {}, {{"start time", 0, 4}, {"end time", 4, 4}}, EachPart, nullptr},
    {853, From, "backup size", {}, {{"size", 0, 4}}, Body, nullptr},
};
} // namespace

// Gives the table itself, not a copy, so references to its rows stay valid for the whole run. The
// table is filled during start-up, so initialisers of globals in other source files can't count on
// it being ready.
const std::vector<Row>& Table()
{
    return kTable;
}

// Searches in table order and compares `what` by its text, not by pointer. Find(306,
// Way::FromSite) gives the 1116-byte box header, and the 1080-byte one needs "box header, older".
// The direction matters as well: 600 is a PTZ command to the site but an ignored message from it.
const Row& Find(int command, Way way, const char* what)
{
    for (const Row& row : kTable)
        if (row.command == command && row.way == way && (!what || std::string(row.what) == what))
            return row;
    // ADD_FAILURE() marks the test as failed without leaving the function, and a reference must
    // still be returned, so the caller goes on with the first row.
    ADD_FAILURE() << "no row for " << command << (what ? what : "");
    return kTable.front();
}

// Walks fields and values side by side and appends each value as it is. The checks only report: a
// value of the wrong size still goes in, and the fields after it then fail their offset check too.
std::string Compose(const std::vector<Field>& fields, std::initializer_list<std::string> values)
{
    EXPECT_EQ(fields.size(), values.size());
    std::string out;
    auto value = values.begin();
    for (const Field& field : fields)
    {
        // With fewer values than fields, this stops before reading past the last value; the count
        // check above has already failed the test.
        if (value == values.end())
            break;
        // The bytes written so far must end where the field begins, which also catches a gap or
        // overlap in the table itself. For row 307, three 4-byte values give sizes 0, 4 and 8
        // before each append, matching its offsets.
        EXPECT_EQ(int(out.size()), field.offset) << field.name;
        if (field.size != kRest)
        {
            EXPECT_EQ(int(value->size()), field.size) << field.name;
        }
        out += *value++;
    }
    return out;
}

// Doesn't add sizes up but takes the end of the last fixed field, so it relies on fields being in
// offset order. Row 605 gives 4, row 843 gives 120 + 128 = 248, and a list with only a kRest
// field, or none, gives 0.
int FixedSize(const std::vector<Field>& fields)
{
    int total = 0;
    for (const Field& field : fields)
        if (field.size != kRest)
            total = field.offset + field.size;
    return total;
}

// Copies the value as it lies in memory, so the result is little-endian only on a little-endian
// host; there, 310 (0x136) becomes 36 01 00 00.
std::string I32(int32_t v)
{
    return Raw(&v, 4);
}

std::string U16(uint16_t v)
{
    return Raw(&v, 2);
}

// The explicit length keeps zero bytes inside the data, where building from a plain char pointer
// would stop at the first one.
std::string Raw(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

// The NUL is added as a character and counts in size(), so "1" becomes 2 bytes. Adding the literal
// "\0" instead would append nothing, as it reads as an empty C string.
std::string Text0(const std::string& s)
{
    return s + '\0';
}

// The same n and seed give the same bytes, so a test can build its expected data again instead of
// keeping it. Seed 0 starts 1, 32, 63 and seed 1 starts 8, 39, 70.
std::string Pattern(size_t n, int seed)
{
    std::string out(n, '\0');
    // The cast keeps the low 8 bits, so index 9 with seed 0 gives 280 - 256 = 24. Since 31 is odd,
    // the values repeat only after 256 bytes, and a shift by fewer bytes shows up in a comparison.
    for (size_t i = 0; i < n; ++i)
        out[i] = char(i * 31 + seed * 7 + 1);
    return out;
}
} // namespace wire
