// The station's capture options of the current screen: a picture quality and the cameras shown in
// monochrome, kept in "\Remote\csCap.dat" under the working folder, and the camera switching of
// the page that edits them. User-interface thread.
#pragma once

#include "win/WinTypes.h"

#include <string>
#include <vector>

#pragma pack(push, 1)
struct tagCAPTUREOPTIONS
{
    BYTE byQuality;  // 100, 95, ..., 30
    BYTE byReserved; // 0
    WORD wMonoMask;  // bit n - 1: camera n in monochrome (cameras 1 to 16)
};
#pragma pack(pop)
static_assert(sizeof(tagCAPTUREOPTIONS) == 4, "the file's record");

// The file of the options: "\Remote\csCap.dat" under the working folder.
std::string CaptureOptionsPath();
// The first 4 bytes of the file; FALSE when it cannot be opened or is shorter (the destination
// is then left as it was).
BOOL ReadCaptureOptions(tagCAPTUREOPTIONS* pOptions, const std::string& strPath);
// Writes the 4 bytes (beside the file, then renamed); FALSE when it cannot be written.
BOOL WriteCaptureOptions(const tagCAPTUREOPTIONS* pOptions, const std::string& strPath);
// The SHA-1 digest of the prefix followed by the text, as upper-case hex pairs separated by
// blanks.
std::string MakeSha1Text(const std::string& strPrefix, const std::string& strText);

class CCurrentScreenModel
{
public:
    static constexpr BYTE INITIAL_QUALITY = 75; // before any file
    static constexpr BYTE RESET_QUALITY = 70;   // the Default button's
    static constexpr int MONO_CAMERAS = 16;     // the mask's bits
    static constexpr int MAX_CAMERAS = 32;

    CCurrentScreenModel();
    // The cameras a hardware record shows installed (byte n - 1 nonzero), 1..32 in order; the
    // first becomes the current camera.
    void SetCameras(const BYTE* pHardware, size_t nSize);
    const std::vector<int>& GetCameras() const { return m_cameras; }
    int GetCurrentCamera() const { return m_nCamera; }

    BOOL IsMono(int nCamera) const;
    // The shown camera's box into the mask; a camera above 16 keeps none.
    void SetMono(int nCamera, BOOL bMono);
    // Switches to a camera after storing the box of the one shown; the new camera's box.
    BOOL SwitchTo(int nCamera, BOOL bShownMono);
    // The next or previous listed camera, round.
    int NextCamera(int nStep) const;
    void Reset();

    tagCAPTUREOPTIONS& Options() { return m_options; }
    const tagCAPTUREOPTIONS& Options() const { return m_options; }

private:
    tagCAPTUREOPTIONS m_options{};
    std::vector<int> m_cameras;
    int m_nCamera = 0;
};
