/*
 * Decides when two E-map objects are the same one and builds their translated tooltip, with
 * GetCaption taking the kind's name from GetKindText.
 */
#include "emap/EMapObject.h"

#include "lang/LangManager.h"
#include "win/CodePage.h"

#include <cstdio>

bool EMapObject::IsSame(const EMapObject& other) const
{
    return m_site == other.m_site && m_number == other.m_number && m_kind == other.m_kind;
}

std::string EMapObject::GetKindText() const
{
    switch (m_kind)
    {
        case KIND_CAMERA:
            return static_cast<LPCSTR>(CLangManager::LoadString("_IDS_CAMERA"));
        case KIND_CONTROL:
            return static_cast<LPCSTR>(CLangManager::LoadString("_IDS_CONTROL"));
        case KIND_SENSOR:
            return static_cast<LPCSTR>(CLangManager::LoadString("_IDS_SENSOR"));
        // m_kind is a plain int, so values outside the enum end here; GetCaption then shows two
        // spaces before the number.
        default:
            return std::string();
    }
}

std::string EMapObject::GetCaption() const
{
    // The site code is the site's own text, in the station's code page.
    return "Site: " + win::AnsiToUtf8(m_site) + ", " + GetKindText() + " " +
           std::to_string(m_number + 1);
}
