/*
 * Keeps the permissions as one text of '0' and '1', so formatting is a plain copy and each check
 * an index into it.
 */
#include "session/UserAttributes.h"

CUserAttributes::CUserAttributes() : m_text(LENGTH, '0') {}

bool CUserAttributes::Parse(const std::string& reply)
{
    const size_t end = reply.find_last_not_of(" \t\r\n");
    const size_t length = end == std::string::npos ? 0 : end + 1;
    // Checked before anything is written, so a reply of the wrong length leaves the old
    // permissions.
    if (length != size_t(LENGTH))
        return false;
    for (int i = 0; i < LENGTH; ++i)
        m_text[i] = reply[i] == '1' ? '1' : '0';
    return true;
}

std::string CUserAttributes::Format() const
{
    return m_text;
}

bool CUserAttributes::IsFunctionAllowed(int nFunction) const
{
    return nFunction >= 0 && nFunction < FUNCTIONS && m_text[nFunction] == '1';
}

bool CUserAttributes::IsCameraAllowed(int nCamera) const
{
    // Cameras follow the functions: camera 0 is at index 20, camera 31 at 51.
    return nCamera >= 0 && nCamera < CAMERAS && m_text[FUNCTIONS + nCamera] == '1';
}

void CUserAttributes::AllowFunction(int nFunction, bool bAllow)
{
    if (nFunction >= 0 && nFunction < FUNCTIONS)
        m_text[nFunction] = bAllow ? '1' : '0';
}

void CUserAttributes::AllowCamera(int nCamera, bool bAllow)
{
    if (nCamera >= 0 && nCamera < CAMERAS)
        m_text[FUNCTIONS + nCamera] = bAllow ? '1' : '0';
}
