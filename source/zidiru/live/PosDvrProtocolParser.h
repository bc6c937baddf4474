// The point-of-sale terminals' text messages: a 15-character blank-padded command name, the
// comma-separated arguments (the camera first) and a NUL. One parser per connection, so one
// terminal's half message never joins another's.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>
#include <stdexcept>
#include <string>

// One parsed message; reused for consecutive messages, so fields a command does not set keep
// their values.
struct PosDvrPacket
{
    int nCamera = 0;
    int anSetValues[5] = {};
    int nOperation = 0; // 1 or, 2 and, 0 xor
    int nColour = 0;    // 1 white, 0 black, 2 smart
    int nSetValue6 = 0;
    char szDisplay[64] = {};
    int nClear = 0;
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    std::string strInfo;
};

// A token that is not a number.
class PosDvrProtocolParseException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Used by the connection's thread only.
class PosDvrProtocolParser
{
public:
    enum Result
    {
        RESULT_SET = 0,
        RESULT_DISPLAY = 1,
        RESULT_CLEAR = 2,
        RESULT_SHOW = 3,
        RESULT_INFO = 4,
        // No complete message, or a malformed one (it is removed).
        RESULT_NONE = 5,
        // A "posshow" whose fields are malformed or too long (it is removed): the terminal
        // waits for an answer, so it is answered as refused.
        RESULT_SHOW_REFUSED = 6,
    };
    static constexpr size_t NAME_CHARS = 15;
    static constexpr size_t ARGUMENT_CHARS = 255;
    static constexpr size_t TOKEN_CHARS = 127;
    static constexpr size_t DISPLAY_CHARS = sizeof(PosDvrPacket::szDisplay) - 1;
    // The longest unfinished message kept: a real one is at most the name and its arguments,
    // so a peer past this sends no messages of ours.
    static constexpr size_t MAX_PENDING = 1024;
    // Nine digits always fit an int.
    static constexpr size_t MAX_DIGITS = 9;

    virtual ~PosDvrProtocolParser() = default;

    // Keeps the bytes, every message of the block included. FALSE when the message not yet
    // ended grows past MAX_PENDING (the caller drops the connection; nothing is kept).
    BOOL Append(const void* pData, size_t nBytes);
    // TRUE when nothing is buffered.
    BOOL IsEmpty() const { return m_strBuffer.empty(); }
    // TRUE when a complete message waits.
    BOOL HasMessage() const;
    // Takes the next complete message; RESULT_NONE removes a malformed one, or removes nothing
    // when none is complete.
    int Parse(PosDvrPacket& packet);

    static BOOL IsAllDigits(const std::string& text);

private:
    int ParseArguments(const std::string& name, PosDvrPacket& packet);
    std::string NextToken();
    int NextInt();

    std::string m_strBuffer;
    std::string m_strArguments;
    size_t m_nPosition = 0;
};
