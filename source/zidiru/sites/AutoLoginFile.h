// "\Data\AutoLogin.dat": the user name and password of the automatic login to the auto-connect
// site. Line 1 the user name, line 2 the password scrambled by ScrambleString, each ended by a
// line break. The file holds a password, so only its user may read it (0600).
//
// A scrambled password may hold a byte that would end or cut its line (NUL, CR, LF, Ctrl-Z);
// such a password (or one whose scrambled form starts with the mark '*') is written as '*' and
// the scrambled bytes in hexadecimal instead, two characters a byte (so that line may be up to
// 1 + 2 x MAX_PASSWORD characters long), and every password reads back exactly. A scrambled
// line can start with '*' only for a password starting with a control character, so older files
// read as before.
#pragma once

#include <string>

// The station's reversible scrambler: each byte XOR the key byte at its position (key of 64
// bytes, repeated). Scrambling twice gives the text back.
std::string ScrambleString(const std::string& text);

namespace autologin
{
// What the reader takes of each line, as the login reads them.
constexpr size_t MAX_USER = 49;
constexpr size_t MAX_PASSWORD = 99;
} // namespace autologin

// Writes the file (a program path) in one step with mode 0600. False when it cannot be written.
bool WriteAutoLoginFile(const std::string& designPath, const std::string& user,
                        const std::string& password);

// Reads the file; false when it is missing or has no second line.
bool ReadAutoLoginFile(const std::string& designPath, std::string& user, std::string& password);

// Parses the file's bytes (also for the fuzz target).
bool ParseAutoLogin(const std::string& bytes, std::string& user, std::string& password);

void DeleteAutoLoginFile(const std::string& designPath);
