// The site messages of the older text protocol (texts a site sends unasked), shared by the modem
// link and the LAN link: the keyword table, the fields after a keyword and what both links do
// alike with them.
#pragma once

#include "win/WinTypes.h"

#include <string>

class COlderSiteMessages
{
public:
    // In the order they are looked for: the first keyword found anywhere in the text decides.
    enum Keyword
    {
        KEY_NONE = -1,
        KEY_CONTI,
        KEY_BSANG,
        KEY_DOORS,
        KEY_POWER,
        KEY_ADATA,
        KEY_PTCON,
        KEY_SEN,
        KEY_VERSION,
    };

    // The deciding keyword of a text and where it starts (null with KEY_NONE).
    static Keyword Find(const char* pszText, const char** ppAt);

    // Bit i set when the character at offset i of the text is '1'; the text may be shorter.
    static DWORD MaskOf(const char* pszText, size_t nBits);
    // Up to n characters from an offset of the text, fewer when the text ends first.
    static std::string Field(const char* pszText, size_t nOffset, size_t n);
    // The leading decimal digits of a text.
    static int DecimalOf(const std::string& str);

    // "ADATA" + eight '0'/'1': the site's control outputs to the console.
    static void ReportOutputs(const char* pszAt);
    // "PTCON" + camera (two characters) + four '0'/'1': a camera's auxiliary outputs.
    static void ReportPtzAux(const char* pszAt);
    // The site code of an emergency message, the seven characters after the keyword; empty
    // when it is not a plain name (it names the site's folders).
    static std::string EmergencySiteCode(const char* pszAt);
    // Creates the site's remote folder and in it the folder of today's date.
    static void MakeDayFolder(const std::string& strRemoteFolder);
    static void PlayEmergencySound();
    // Message sounds 1 to 8 ("msgN.wav" of the data folder): played when the file exists, and
    // then "MSGOK" goes to the site on the serial line.
    static void PlayMessageSound(int n);

    // The serial driver's hook for a text that arrived during a file receive: 0 when the site
    // cancels the transfer, else 1.
    static int cbRecvMsg(const char* pszText);

    // The program's working folder as the console gives it ("." without a console).
    static std::string WorkingFolder();
};
