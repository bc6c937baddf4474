// Language files a user installs ("Korean.txt"): loaded into the table and looked up.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "lang/LangManager.h"

#include <string>

// Puts the input in a file and loads it as a language table; only after a successful load does it
// look up a title, an empty and a null key, with the results ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = NorvaleFuzzWriteFile("Fuzz.txt", data, size);
    if (CLangManager::LoadLanguage(path.c_str(), 0))
    {
        CLangManager::LoadString("_IDS_APP_TITLE");
        CLangManager::LoadString("");
        CLangManager::LoadString(nullptr);
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // Covers blanks around '=', backslash escapes, raw UTF-8 and a CRLF ending.
    seeds.Add("texts", "# a comment\n"
                       "_IDS_APP_TITLE=Norvale\n"
                       "\n"
                       "_IDS_MSG_TWO_LINES = first\\nsecond\\tand a tab \\\\ backslash\n"
                       "_IDS_MSG_UTF8=\xea\xb0\x80\xeb\x82\x98 \xc3\xa9t\xc3\xa9\r\n");
}
