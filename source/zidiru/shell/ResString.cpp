/*
 * Holds the program's own texts as tables of id, language number and text, and hands one out by id
 * as a CString. The language itself is not passed in: LoadString picks the entry, so callers such
 * as the About page name an id and nothing else.
 */
#include "shell/ResString.h"

#include "afx/Resource.h"
#include "shell/Resource.h"

namespace
{
// The language file of each interface language the program is made for; any other language
// gets the US English one.
const AFX_STRING_REGISTRAR kLanguageFiles[] = {
    {IDS_LANGUAGE_FILE, 1028, "Chinese(Taiwan).txt"},
    {IDS_LANGUAGE_FILE, 1031, "German(Germany).txt"},
    {IDS_LANGUAGE_FILE, 1033, "English(US).txt"},
    {IDS_LANGUAGE_FILE, 1034, "Spanish(Castilian).txt"},
    {IDS_LANGUAGE_FILE, 1036, "French(France).txt"},
    {IDS_LANGUAGE_FILE, 1040, "Italian(Italy).txt"},
    {IDS_LANGUAGE_FILE, 1041, "Japanese.txt"},
    {IDS_LANGUAGE_FILE, 1042, "Korean.txt"},
    {IDS_LANGUAGE_FILE, 1045, "Polish.txt"},
    {IDS_LANGUAGE_FILE, 1046, "Portuguese(Brazil).txt"},
    {IDS_LANGUAGE_FILE, 1049, "Russian.txt"},
    {IDS_LANGUAGE_FILE, 2055, "German(Switzerland).txt"},
    {IDS_LANGUAGE_FILE, 2058, "Spanish(Mexican).txt"},
    {IDS_LANGUAGE_FILE, 2064, "Italian(Switzerland).txt"},
    {IDS_LANGUAGE_FILE, 2070, "Portuguese(Protugal).txt"},
    {IDS_LANGUAGE_FILE, 3079, "German(Austria).txt"},
    {IDS_LANGUAGE_FILE, 3082, "Spanish(Modern).txt"},
};
// These stand under 1033 alone, so an operator with another interface language gets the same text
// through the US English fallback.
const AFX_STRING_REGISTRAR kTexts[] = {
    {IDS_VERSION, 1033, "5.3.1838.1"},
    {IDS_ICON_FILE, 1033, "icon.ico"},
    {IDS_VERSION_4010_PATCH1, 1033, "4.010 Patch 1"},
    {IDS_HARDWARE_SEND_FAILED, 1033, "The hardware setup could not be sent to the site."},
    {IDS_SEARCH_MIN_VERSION, 1033, "4.030-Patch4"},
    {IDS_VERSION_4050, 1033, "4.050"},
};
} // namespace

CString LoadResString(UINT nID)
{
    // The longest text of the table, with room to spare.
    constexpr int kMaxText = 256;
    // LoadString cuts what does not fit: 255 characters and the closing null. A longer table entry
    // needs a larger kMaxText.
    char text[kMaxText];
    ::LoadString(AfxGetResourceHandle(), nID, text, kMaxText);
    return CString(text);
}
