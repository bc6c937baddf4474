// A user's permissions as the user-management server keeps them: a text of 52 characters, the
// 20 functions (function 1 first) and then cameras 1 to 32; '1' permits, anything else does not.
#pragma once

#include <string>

class CUserAttributes
{
public:
    static constexpr int FUNCTIONS = 20;
    static constexpr int CAMERAS = 32;
    static constexpr int LENGTH = FUNCTIONS + CAMERAS;

    // Everything refused.
    CUserAttributes();

    // Takes a server's reply with its trailing blanks and line end dropped; false (nothing
    // changed) unless exactly LENGTH characters remain.
    bool Parse(const std::string& reply);
    // The text for the server: '1' or '0' at each position.
    std::string Format() const;

    // Function 0 to 19 and camera 0 to 31; others read as refused and are not set.
    bool IsFunctionAllowed(int nFunction) const;
    bool IsCameraAllowed(int nCamera) const;
    void AllowFunction(int nFunction, bool bAllow);
    void AllowCamera(int nCamera, bool bAllow);

private:
    std::string m_text;
};
