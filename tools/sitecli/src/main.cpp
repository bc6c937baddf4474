// sitecli: connects a CServiceManager to any site and runs one verb.
//   sitecli --host H --control-port P --video-port Q --code C --password W login
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteCommands.h"
#include "session/SiteContext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char* const kUsage =
    "usage: sitecli --host H --control-port P --video-port Q --code C --password W VERB\n"
    "verbs:\n"
    "  login   connect both links, log in, print the result and the site's identity\n";

[[noreturn]] void Usage(const char* problem)
{
    std::fprintf(stderr, "sitecli: %s\n%s", problem, kUsage);
    std::exit(2);
}

int Port(const char* text)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || v < 1 || v > 65535)
        Usage("a port is a number from 1 to 65535");
    return int(v);
}

std::string Hex(const void* data, size_t size)
{
    std::string s;
    char two[3];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf(two, sizeof two, "%02x", static_cast<const BYTE*>(data)[i]);
        s += two;
    }
    return s;
}

const char* Refusal(const CServiceManager& session)
{
    if (session.IsOverUserLimit())
        return "OVERC";
    if (session.IsSiteInSetup())
        return "SETUP";
    if (session.IsModemNotUsed())
        return "NOMODEM";
    switch (session.GetLastLoginReply())
    {
        case SITE_CMD_LOGIN_REFUSED_1:
            return "206";
        case SITE_CMD_LOGIN_REFUSED_2:
            return "207";
        case SITE_CMD_LOGIN_REFUSED_3:
            return "208";
        case 0:
            return "no reply";
        default:
            return "bad reply";
    }
}

int RunLogin(CServiceManager& session, const std::string& code, const std::string& password)
{
    session.SetConnecting();
    int result = session.Login(code.c_str(), password.c_str());
    session.ClearConnecting();
    std::printf("result: %d\n", result);
    if (!result)
        std::printf("refusal: %s\n", Refusal(session));
    std::printf("version: %s\n", session.GetSiteVersion().c_str());
    std::printf("suid: %s\n", Hex(&session.GetSiteSUID(), sizeof(GUID)).c_str());
    std::printf("model: %d\n", g_pSiteContext->m_nSiteModel);
    BYTE zone[16];
    std::printf("timezone: %s\n",
                session.GetSiteTimeZone(zone) ? Hex(zone, sizeof zone).c_str() : "none");
    return result ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    std::string host, code, password, verb;
    int controlPort = 0, videoPort = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::string opt = argv[i];
        auto value = [&]() -> const char*
        {
            if (i + 1 >= argc)
                Usage(("missing value for " + opt).c_str());
            return argv[++i];
        };
        if (opt == "--host")
            host = value();
        else if (opt == "--control-port")
            controlPort = Port(value());
        else if (opt == "--video-port")
            videoPort = Port(value());
        else if (opt == "--code")
            code = value();
        else if (opt == "--password")
            password = value();
        else if (opt == "--help" || opt == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else if (!opt.empty() && opt[0] == '-')
            Usage(("unknown option " + opt).c_str());
        else if (verb.empty())
            verb = opt;
        else
            Usage("one verb only");
    }
    if (host.empty() || !controlPort || !videoPort || code.empty() || verb.empty())
        Usage("--host, --control-port, --video-port, --code and a verb are needed");
    if (verb != "login")
        Usage(("unknown verb " + verb).c_str());

    CSiteContext context;
    g_pSiteContext = &context;
    CServiceManager session;
    g_pServiceManager = &session;
    if (session.Connect(host.c_str(), videoPort, controlPort, code.c_str(), nullptr) != 0)
    {
        std::fprintf(stderr, "sitecli: cannot connect to %s ports %d and %d\n", host.c_str(),
                     controlPort, videoPort);
        std::printf("result: 0\nrefusal: no connection\n");
        session.Disconnect();
        return 1;
    }
    int status = RunLogin(session, code, password);
    session.Disconnect();
    g_pServiceManager = nullptr;
    g_pSiteContext = nullptr;
    return status;
}
