// The site protocol as its command tables lay it out: one row per message the station sends or
// reads, with the fields of part 1 and part 2 at the offsets and sizes the tables give. Every
// size here is written as a number, never taken from a record of ours, so neither the station
// nor the simulator can pass by agreeing with the other on a layout of their own. Where the
// tables leave a layout to the recorded-data or setup libraries, the row says so and names the
// section of docs/formats.md that gives the layout chosen.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace wire
{
enum class Way
{
    ToSite,
    FromSite
};

// How the station reads a received message: as one body (part 1 followed by part 2, from its
// start, wherever the site split it), or its two parts apart (texts in part 1).
enum class Read
{
    Body,
    EachPart
};

// A field of a part or body: its offset and size in bytes; kRest takes the rest.
constexpr int kRest = -1;
struct Field
{
    const char* name;
    int offset;
    int size;
};

struct Row
{
    int command;
    Way way;
    const char* what;
    std::vector<Field> part1; // empty: none (or, read as a body, the site's choice)
    std::vector<Field> part2; // read as a body: the fields of the whole body
    Read read;
    // Null when the fields are the tables' own; otherwise the section of docs/formats.md with
    // the layout the project chose where the tables leave it open.
    const char* ours;
};

const std::vector<Row>& Table();
// The row of a command in one direction, named by its `what` when the command has several.
const Row& Find(int command, Way way, const char* what = nullptr);

// Bytes of a part from one value per field, in field order; each value must have its field's
// size (any size for kRest) and lie at its offset, or the test fails.
std::string Compose(const std::vector<Field>& fields, std::initializer_list<std::string> values);
// The total of fixed fields (kRest counts 0).
int FixedSize(const std::vector<Field>& fields);

// Little-endian values and raw bytes.
std::string I32(int32_t v);
std::string U16(uint16_t v);
std::string Raw(const void* p, size_t n);
template <typename T> std::string Raw(const T& v)
{
    return Raw(&v, sizeof v);
}
// A text with its NUL.
std::string Text0(const std::string& s);
// A distinct byte pattern of n bytes.
std::string Pattern(size_t n, int seed);
} // namespace wire
