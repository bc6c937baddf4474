// Login: command 200 answered by 201, or refused by 206 (wrong password), 207 (unknown site
// code) or 208 (site busy), each refusal with a "Reason" text.
#include "SiteServer.h"

#include "protocol/KeyValueText.h"
#include "protocol/SiteCommands.h"

#include <cstring>

namespace
{
// Builds the part 1 text of a refusal, a key/value text with the single key Reason. Each refusal
// below sends it without a part 2.
std::string ReasonText(const char* reason)
{
    CKeyValueText kv;
    kv.SetString("Reason", reason);
    std::string text;
    kv.Build(text);
    return text;
}

void OnLogin(SiteServer& server, Request& request)
{
    const SiteConfig& config = server.Config();
    std::string text;
    CKeyValueText in;
    // A login text that is missing or does not parse gets the same command as a wrong password,
    // and only its Reason text differs.
    if (!GetPart1Text(request.Part1(), request.header.nPart1Length, text) || !in.Parse(text))
    {
        server.Reply(request, SITE_CMD_LOGIN_REFUSED_1, ReasonText("bad login request"), nullptr,
                     0);
        return;
    }
    std::string code, password;
    in.GetString("SiteCode", code);
    in.GetString("Passwd", password);
    // The site code is checked before the password and busy comes last, so a station hears that
    // the site is busy only after both were right.
    if (code != config.code)
    {
        server.Reply(request, SITE_CMD_LOGIN_REFUSED_2, ReasonText("unknown site code"), nullptr,
                     0);
        return;
    }
    if (password != config.password)
    {
        server.Reply(request, SITE_CMD_LOGIN_REFUSED_1, ReasonText("wrong password"), nullptr, 0);
        return;
    }
    if (config.busy)
    {
        server.Reply(request, SITE_CMD_LOGIN_REFUSED_3, ReasonText("site busy"), nullptr, 0);
        return;
    }

    bool overLimit;
    {
        // The count and the flag stay under one lock, or two logins at once could both take the
        // last place. A station already logged in is not refused by the limit when it logs in
        // again.
        std::lock_guard<std::mutex> guard(server.StateLock());
        overLimit = !request.station->loggedIn && server.LoggedInCount() >= config.maxUsers;
        // A site over its limit, in setup or without a modem still answers 201, but the station
        // stays logged out and reads the cause from OVERC, SETUP or NOMODEM.
        if (!overLimit && !config.inSetup && !config.noModem)
            request.station->loggedIn = true;
    }
    uint8_t timeZone[16] = {};
    bool hasTimeZone = ParseHex(config.timeZoneHex, timeZone, sizeof timeZone);

    CKeyValueText out;
    out.SetString("OVERC", overLimit ? "1" : "0");
    out.SetString("SETUP", config.inSetup ? "1" : "0");
    out.SetString("NOMODEM", config.noModem ? "1" : "0");
    out.SetString("TIMEZONE", hasTimeZone ? "1" : "0");
    out.SetUInt("SiteModel", static_cast<unsigned>(config.model));
    if (config.overlay >= 0)
        out.SetUInt("IsOverlay", static_cast<unsigned>(config.overlay));
    out.SetString("SiteVersion", config.version);
    out.Build(text);

    uint8_t part2[32];
    std::memcpy(part2, config.guid, 16);
    std::memcpy(part2 + 16, timeZone, 16);
    // Part 2 is the 16 byte GUID, followed by the 16 time zone bytes only if the configured hex
    // parsed.
    server.Reply(request, SITE_CMD_LOGIN_OK, text, part2, hasTimeZone ? 32 : 16);
}
} // namespace

void RegisterLoginModule(SiteServer& server)
{
    server.Register(SITE_CMD_LOGIN, OnLogin);
}
