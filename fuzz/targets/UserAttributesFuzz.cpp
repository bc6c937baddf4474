// The user-management server's attribute text and the site's version text.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "session/UserAttributes.h"
#include "sites/UserManagementLogin.h"

#include <cstdlib>
#include <string>

// Hands the whole input to two independent parsers and aborts, which libFuzzer records as a crash,
// when accepted attributes do not format to a fixed-length text of 0s and 1s that parses back
// unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    CUserAttributes attributes;
    if (attributes.Parse(reply))
    {
        const std::string text = attributes.Format();
        if (text.size() != size_t(CUserAttributes::LENGTH) ||
            text.find_first_not_of("01") != std::string::npos)
            abort();
        // Compared with text, not reply: a reply can end in a newline, as the seeds do.
        CUserAttributes again;
        if (!again.Parse(text) || again.Format() != text)
            abort();
    }
    // Runs even when Parse refused the reply, so plain version texts are checked too.
    const int version = LeadingVersionNumber(reply);
    if (version < 0 || version > 999999)
        abort();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    CUserAttributes guard;
    guard.AllowFunction(0, true);
    guard.AllowFunction(18, true);
    for (int camera = 0; camera < 4; ++camera)
        guard.AllowCamera(camera, true);
    seeds.Add("attributes", guard.Format() + "\n");
    seeds.Add("attributes-short", "1111\n");
    seeds.Add("version", "5.010 Patch1 Alpha2");
}
