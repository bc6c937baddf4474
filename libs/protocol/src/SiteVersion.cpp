/*
 * Splits a version text into a number, a patch and an alpha, and orders two such texts. The
 * comparison parses both, then lets the number decide, then the patch, then the alpha. A part left
 * at 0 counts as absent.
 */
#include "protocol/SiteVersion.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

BOOL ParseSiteVersion(const char* text, float* pNumber, int* pPatch, int* pAlpha)
{
    *pNumber = 0;
    *pPatch = 0;
    *pAlpha = 0;
    if (!text || !*text)
        return FALSE;
    BOOL matched = FALSE;
    std::string all(text);
    size_t pos = 0;
    auto wordValue = [](const std::string& token)
    {
        // The digits after the five letters of the word; values beyond an int's range are clamped,
        // not overflowed.
        long v = std::strtol(token.c_str() + std::min<size_t>(token.size(), 5), nullptr, 10);
        return int(std::max<long>(INT_MIN, std::min<long>(INT_MAX, v)));
    };
    while (pos <= all.size())
    {
        size_t end = all.find_first_of(" -", pos);
        if (end == std::string::npos)
            end = all.size();
        // "2.5-Patch3 Alpha1" yields three tokens, giving 2.5, 3 and 1.
        std::string token = all.substr(pos, end - pos);
        // After the last token this is size() + 1, which ends the loop.
        pos = end + 1;
        if (token.empty())
            continue;
        for (char& c : token)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // A number standing apart from its word ("Patch 4") is a token of its own, and ignored.
        if (token.find('.') != std::string::npos)
        {
            *pNumber = float(std::strtod(token.c_str(), nullptr));
            matched = TRUE;
        }
        else if (token.find("PATCH") != std::string::npos)
        {
            *pPatch = wordValue(token);
            matched = TRUE;
        }
        else if (token.find("ALPHA") != std::string::npos)
        {
            *pAlpha = wordValue(token);
            matched = TRUE;
        }
    }
    return matched;
}

BOOL IsVersionAtLeast(const char* siteVersion, const char* required)
{
    float rn, sn;
    int rp, ra, sp, sa;
    // Either text being null, empty or without a recognised part makes the answer FALSE.
    if (!ParseSiteVersion(required, &rn, &rp, &ra) || !ParseSiteVersion(siteVersion, &sn, &sp, &sa))
        return FALSE;
    // If one side has no number, patch and alpha alone decide.
    if (rn != 0 && sn != 0)
    {
        if (rn < sn)
            return TRUE;
        if (rn > sn)
            return FALSE;
    }
    // With equal numbers, required patch 2 accepts patch 4, while required patch 4 refuses a site
    // without a patch.
    if (rp != 0 && sp != 0)
    {
        if (rp < sp)
            return TRUE;
        if (rp > sp)
            return FALSE;
    }
    else if (rp == 0 && sp != 0)
        return TRUE;
    else if (rp != 0 && sp == 0)
        return FALSE;
    if (ra != 0 && sa != 0)
        return ra <= sa;
    // An alpha ranks below the same version without one, so a required alpha 3 accepts it.
    if (ra != 0 && sa == 0)
        return TRUE;
    if (ra == 0 && sa != 0)
        return FALSE;
    return TRUE;
}
