/*
 * Reads and writes profile values and keeps level passwords as salted PBKDF2 hashes. SavePasswd
 * turns a password into a line through HashLine and writes it under the section and key that the
 * layout selects. CheckPasswd reads that line back through Stored, splits it, derives a hash from
 * the offered text with the stored salt and iterations, and compares the two. Both paths get their
 * crypto functions from LoadCrypto, which loads the library once per process; when that fails, no
 * hash can be made or matched.
 */
#include "tools/QProfile.h"

#include "win/File.h"
#include "win/SharedLibrary.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
const char kStationSection[] = "Password";
const char kSiteSection[] = "init";
const char kScheme[] = "pbkdf2-sha256";
// In hex the salt takes 32 characters and the hash 64, so a line with 100000 iterations is
// 13+1+6+1+32+1+64 = 118 characters long and fits the read buffer.
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// The stored line: scheme, iterations, salt and hash; longer is no line of ours.
constexpr DWORD kMaxStored = 256;
// Hashes made with more work than the station puts in its own are refused rather than computed:
// a file from a site could otherwise hold the console for seconds at each check.
constexpr long kMaxIterations = CQProfile::HASH_ITERATIONS;

std::string Hex(const unsigned char* data, size_t size)
{
    std::string out;
    char digits[3];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf(digits, sizeof digits, "%02x", data[i]);
        out += digits;
    }
    return out;
}

bool FromHex(const std::string& text, std::vector<unsigned char>& out)
{
    // Two digits make one byte, so an odd length cannot be valid.
    if (text.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2)
    {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        // The conversion stopped before the end of the pair, so it holds something other than hex
        // digits.
        if (*end)
            return false;
        out.push_back(static_cast<unsigned char>(v));
    }
    return true;
}

// The crypto library is opened the first time a password is set or checked: a station without
// a password never loads it, and its thousands of symbols stay out of every start.
constexpr const char kCrypto[] = "libcrypto.so.3";

struct Crypto
{
    decltype(&PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&RAND_bytes) randomBytes = nullptr;
    decltype(&CRYPTO_memcmp) memcmp = nullptr;
};

// Null when the library or one of its functions is missing: no password is then made or
// accepted.
const Crypto* LoadCrypto()
{
    static std::once_flag once;
    static Crypto crypto;
    static bool bLoaded = false;
    // Runs once even when several threads arrive together, and the others wait for the result. A
    // failed load is remembered too: the message is printed once and there is no second try in
    // this process.
    std::call_once(
        once,
        []
        {
            std::string error;
            void* const lib = win::OpenSharedLibrary(kCrypto, "The crypto library", &error);
            bLoaded =
                lib &&
                win::ResolveFunction(lib, kCrypto, "PKCS5_PBKDF2_HMAC", &crypto.pbkdf2, &error) &&
                win::ResolveFunction(lib, kCrypto, "EVP_sha256", &crypto.sha256, &error) &&
                win::ResolveFunction(lib, kCrypto, "RAND_bytes", &crypto.randomBytes, &error) &&
                win::ResolveFunction(lib, kCrypto, "CRYPTO_memcmp", &crypto.memcmp, &error);
            if (!bLoaded)
                std::fprintf(stderr, "%s\n", error.c_str());
        });
    return bLoaded ? &crypto : nullptr;
}

bool Derive(const Crypto& crypto, const char* password, const unsigned char* salt, size_t saltSize,
            int iterations, unsigned char (&hash)[kHashBytes])
{
    // The salt and iterations must be the ones the stored line carries, or the same password gives
    // a different hash.
    return crypto.pbkdf2(password, int(std::strlen(password)), salt, int(saltSize), iterations,
                         crypto.sha256(), int(kHashBytes), hash) == 1;
}

bool IsLevel(int nLevel)
{
    return nLevel >= CQProfile::FIRST_LEVEL && nLevel <= CQProfile::LAST_LEVEL;
}
} // namespace

const char* CQProfile::PasswordSection() const
{
    return m_layout == SITE_PASSWORD_FILE ? kSiteSection : kStationSection;
}

std::string CQProfile::PasswordKey(int nLevel) const
{
    return (m_layout == SITE_PASSWORD_FILE ? "data" : "Level") + std::to_string(nLevel);
}

CString CQProfile::Stored(int nLevel) const
{
    if (!IsLevel(nLevel))
        return CString();
    char text[kMaxStored] = {};
    GetPrivateProfileString(PasswordSection(), PasswordKey(nLevel).c_str(), "", text, kMaxStored,
                            m_strPath);
    // Mapping the site's marker to an empty string here lets HasPasswd and CheckPasswd treat both
    // layouts alike.
    if (m_layout == SITE_PASSWORD_FILE && std::strcmp(text, SITE_NO_PASSWORD) == 0)
        return CString();
    return CString(text);
}

CString CQProfile::GetProfileStringA(LPCTSTR lpszSection, LPCTSTR lpszKey,
                                     LPCTSTR lpszDefault) const
{
    char text[MAX_VALUE] = {};
    GetPrivateProfileString(lpszSection, lpszKey, lpszDefault ? lpszDefault : "", text, MAX_VALUE,
                            m_strPath);
    return CString(text);
}

BOOL CQProfile::WriteProfileStringA(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszValue)
{
    if (!lpszSection || !lpszKey)
        return FALSE;
    return WritePrivateProfileString(lpszSection, lpszKey, lpszValue ? lpszValue : "", m_strPath);
}

std::string CQProfile::HashLine(LPCTSTR lpszPassword, int nIterations)
{
    const Crypto* crypto = LoadCrypto();
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    // The order matters: the crypto pointer is tested before its use, and the salt must be filled
    // before the hash is derived from it. An empty result tells the caller that nothing may be
    // stored.
    if (!lpszPassword || nIterations < 1 || !crypto ||
        crypto->randomBytes(salt, int(sizeof salt)) != 1 ||
        !Derive(*crypto, lpszPassword, salt, sizeof salt, nIterations, hash))
        return {};
    return std::string(kScheme) + "$" + std::to_string(nIterations) + "$" + Hex(salt, sizeof salt) +
           "$" + Hex(hash, sizeof hash);
}

BOOL CQProfile::SavePasswd(int nLevel, LPCTSTR lpszPassword)
{
    if (!IsLevel(nLevel))
        return FALSE;
    const char* password = lpszPassword ? lpszPassword : "";
    std::string line;
    // An empty password skips hashing and leaves the line empty, which clears the level. A failed
    // hash must return before the write, because storing its empty line would remove the password
    // instead of setting it.
    if (*password && (line = HashLine(password, HASH_ITERATIONS)).empty())
        return FALSE;
    return WritePrivateProfileString(PasswordSection(), PasswordKey(nLevel).c_str(), line.c_str(),
                                     m_strPath);
}

BOOL CQProfile::HasPasswd(int nLevel) const
{
    return !Stored(nLevel).IsEmpty();
}

BOOL CQProfile::CheckPasswd(int nLevel, LPCTSTR lpszPassword) const
{
    if (!IsLevel(nLevel))
        return FALSE;
    const std::string stored(Stored(nLevel));
    const char* password = lpszPassword ? lpszPassword : "";
    // Without a stored password only an empty text passes; a missing file or key ends up here as
    // well.
    if (stored.empty())
        return *password == '\0';
    // scheme$iterations$salt$hash
    std::vector<std::string> parts;
    size_t from = 0;
    // The loop adds the pieces that end in a separator, and the line after it adds the last one,
    // so a line with three separators gives four parts.
    for (size_t at; (at = stored.find('$', from)) != std::string::npos; from = at + 1)
        parts.push_back(stored.substr(from, at - from));
    parts.push_back(stored.substr(from));
    std::vector<unsigned char> salt, expected;
    char* end = nullptr;
    // The end pointer is set only when there are four parts, so the count has to be tested before
    // it is dereferenced below. An empty number yields 0 and an overflowing one the largest long;
    // both fall outside the accepted range.
    const long iterations = parts.size() == 4 ? std::strtol(parts[1].c_str(), &end, 10) : 0;
    if (parts.size() != 4 || parts[0] != kScheme || *end || iterations < 1 ||
        iterations > kMaxIterations || !FromHex(parts[2], salt) || !FromHex(parts[3], expected) ||
        expected.size() != kHashBytes)
        return FALSE; // a damaged entry lets nobody in
    const Crypto* crypto = LoadCrypto();
    unsigned char hash[kHashBytes];
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not show how
    // much of a hash matched. The size check above guarantees that it has kHashBytes to read.
    return crypto && Derive(*crypto, password, salt.data(), salt.size(), int(iterations), hash) &&
           crypto->memcmp(hash, expected.data(), kHashBytes) == 0;
}
