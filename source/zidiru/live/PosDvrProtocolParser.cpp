/*
 * Collects one connection's bytes, cuts them at NUL bytes and turns each message into a result
 * code and packet fields. Append buffers the bytes and HasMessage tells whether a whole message
 * waits; Parse then removes one message, keeps its argument text and has ParseArguments read it
 * token by token. NextToken and NextInt share that text and a read position, so the order of the
 * calls decides which field gets which argument. A bad argument is thrown as an exception, which
 * Parse turns into a refusal.
 */
#include "live/PosDvrProtocolParser.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace
{
const char kSet[] = "posset         ";
const char kDisplay[] = "posdisplay     ";
const char kClear[] = "posclear       ";
const char kShow[] = "posshow        ";
const char kInfo[] = "POSGetInfo     ";

// The padding blanks count too: all 15 characters must match, ignoring case, so a longer word that
// merely begins with a command's name is not that command.
bool NameIs(const std::string& name, const char* command)
{
    return strncasecmp(name.c_str(), command, PosDvrProtocolParser::NAME_CHARS) == 0;
}

bool WordIs(const std::string& word, const char* expected)
{
    return strcasecmp(word.c_str(), expected) == 0;
}

int LookUp(const std::string& word, const char* const* words, const int* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (WordIs(word, words[i]))
            return values[i];
    throw PosDvrProtocolParseException("unknown mode word");
}
} // namespace

BOOL PosDvrProtocolParser::Append(const void* pData, size_t nBytes)
{
    m_strBuffer.append(static_cast<const char*>(pData), nBytes);
    const size_t lastEnd = m_strBuffer.rfind('\0');
    // Only the bytes after the last NUL are unfinished. With "abc", a NUL and "de" buffered, that
    // is 6 - 3 - 1 = 2.
    const size_t pending =
        lastEnd == std::string::npos ? m_strBuffer.size() : m_strBuffer.size() - lastEnd - 1;
    if (pending <= MAX_PENDING)
        return TRUE;
    m_strBuffer.clear();
    return FALSE;
}

BOOL PosDvrProtocolParser::HasMessage() const
{
    return m_strBuffer.find('\0') != std::string::npos;
}

BOOL PosDvrProtocolParser::IsAllDigits(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int PosDvrProtocolParser::Parse(PosDvrPacket& packet)
{
    const size_t end = m_strBuffer.find('\0');
    if (end == std::string::npos)
        return RESULT_NONE;
    const std::string message = m_strBuffer.substr(0, end);
    // Removed before any check, so a malformed message is not met again by the next call.
    m_strBuffer.erase(0, end + 1);
    // A message shorter than its name, or with more arguments than a command has, is refused
    // alone: the next message keeps its own bytes.
    if (message.size() < NAME_CHARS)
        return RESULT_NONE;
    const std::string name = message.substr(0, NAME_CHARS);
    const int refused = NameIs(name, kShow) ? RESULT_SHOW_REFUSED : RESULT_NONE;
    if (message.size() - NAME_CHARS > ARGUMENT_CHARS)
        return refused;
    m_strArguments = message.substr(NAME_CHARS);
    m_nPosition = 0;
    try
    {
        return ParseArguments(name, packet);
    }
    catch (const PosDvrProtocolParseException&)
    {
        return refused;
    }
}

int PosDvrProtocolParser::ParseArguments(const std::string& name, PosDvrPacket& packet)
{
    const bool known = NameIs(name, kSet) || NameIs(name, kDisplay) || NameIs(name, kClear) ||
                       NameIs(name, kShow) || NameIs(name, kInfo);
    if (!known)
        return RESULT_NONE;
    // Fields are written as they are read, so a message refused halfway leaves the earlier ones
    // changed in the caller's packet.
    packet.nCamera = NextInt();
    if (NameIs(name, kSet))
    {
        for (int& value : packet.anSetValues)
            value = NextInt();
        const std::string mode = NextToken();
        const size_t bar = mode.find('|');
        if (bar == std::string::npos)
            return RESULT_NONE;
        static const char* const kOperations[] = {"or", "and", "xor"};
        static const int kOperationValues[] = {1, 2, 0};
        static const char* const kColours[] = {"white", "black", "smart"};
        static const int kColourValues[] = {1, 0, 2};
        // "and|black" gives operation 2 and colour 0. A word outside the lists throws, which
        // refuses the message.
        packet.nOperation = LookUp(mode.substr(0, bar), kOperations, kOperationValues, 3);
        packet.nColour = LookUp(mode.substr(bar + 1), kColours, kColourValues, 3);
        packet.nSetValue6 = NextInt();
        return RESULT_SET;
    }
    if (NameIs(name, kDisplay))
    {
        const std::string text = NextToken();
        // A token may have 127 characters but the field holds 63 and a NUL, so a text of 100
        // characters is cut to its first 63.
        const size_t n = std::min(text.size(), DISPLAY_CHARS);
        std::memcpy(packet.szDisplay, text.data(), n);
        packet.szDisplay[n] = 0;
        return RESULT_DISPLAY;
    }
    if (NameIs(name, kClear))
    {
        packet.nClear = 1;
        return RESULT_CLEAR;
    }
    if (NameIs(name, kShow))
    {
        // The list order is the argument order, because each NextInt takes the next token.
        for (int* field : {&packet.nYear, &packet.nMonth, &packet.nDay, &packet.nHour,
                           &packet.nMinute, &packet.nSecond})
            *field = NextInt();
        return RESULT_SHOW;
    }
    packet.strInfo = NextToken();
    return RESULT_INFO;
}

std::string PosDvrProtocolParser::NextToken()
{
    std::string token;
    const size_t comma = m_strArguments.find(',', m_nPosition);
    if (comma != std::string::npos)
    {
        token = m_strArguments.substr(m_nPosition, comma - m_nPosition);
        // After a comma that ends the text, the position equals the text's size and the next token
        // is empty.
        m_nPosition = comma + 1;
    }
    else
    {
        // The rest; every further token is empty.
        token = m_nPosition < m_strArguments.size() ? m_strArguments.substr(m_nPosition) : "";
        m_strArguments.clear();
        m_nPosition = 0;
    }
    if (token.size() > TOKEN_CHARS)
        throw PosDvrProtocolParseException("token too long");
    return token;
}

int PosDvrProtocolParser::NextInt()
{
    const std::string token = NextToken();
    // Signs, blanks and empty tokens are refused, so a result lies between 0 and 999999999 and a
    // missing argument counts as malformed.
    if (!IsAllDigits(token) || token.size() > MAX_DIGITS)
        throw PosDvrProtocolParseException("not a number");
    return std::stoi(token);
}
