#include "shell/OemProfile.h"

#include "lang/LangManager.h"
#include "shell/LanguageFile.h"

#include <cstring>

COemProfile* g_pOemProfile = nullptr;

namespace
{
constexpr int ANSI_CHARSET_VALUE = 0;
constexpr int HANGUL_CHARSET_VALUE = 129;
} // namespace

COemProfile::COemProfile()
{
    std::memset(m_szFontFace, 0, sizeof m_szFontFace);
    const char* face = "Arial";
    m_nFontCharset = ANSI_CHARSET_VALUE;
    if (g_strLanguageFile == "Japanese.txt")
        face = "ＭＳ Ｐゴシック";
    else if (g_strLanguageFile == "Korean.txt")
    {
        face = "굴림";
        m_nFontCharset = HANGUL_CHARSET_VALUE;
    }
    std::strncpy(m_szFontFace, face, sizeof m_szFontFace - 1);
}

CString COemProfile::GetCompanyName()
{
    return CLangManager::LoadString("_IDS_OEM_COMPANY_NAME");
}

CString COemProfile::GetModelName()
{
    return CLangManager::LoadString("_IDS_OEM_MODEL_NAME");
}
