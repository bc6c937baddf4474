// The caption an AVI backup burns into each picture: the pattern's placeholders filled with the
// camera's number and name and the picture's date and time, drawn in white with a black outline
// at one of nine places of the picture (the sans-serif face of the system, through FreeType).
#pragma once

#include "win/WinTypes.h"

#include <functional>
#include <memory>
#include <string>

class CAviCaption
{
public:
    CAviCaption();
    ~CAviCaption();
    CAviCaption(const CAviCaption&) = delete;
    CAviCaption& operator=(const CAviCaption&) = delete;

    // The pattern with "<NO>" as the camera's number (from 1, two digits), "<NC>" its name,
    // "<DT>" the date as "%Y/%m/%d" and "<TM>" the time as "%H:%M:%S".
    static std::string Expand(const std::string& pattern, int nCamera, const std::string& name,
                              const SYSTEMTIME& time);

    // Draws the text into a packed YUY2 picture at the place (2..10: left, centre, right by top,
    // middle, bottom), moved by (x, y). FALSE when no face could be loaded or the place is
    // none of these; the picture is then left as it was.
    BOOL Draw(BYTE* pYuy2, int nWidth, int nHeight, const std::string& text, int nPlace, int x,
              int y);
    // The same into a planar 4:2:0 picture (luma, blue and red chroma planes with their pitches):
    // the same pixels as in YUY2, the chroma of each 2 x 2 block the text touches made neutral.
    BOOL Draw(BYTE* const apPlane[3], const int anPitch[3], int nWidth, int nHeight,
              const std::string& text, int nPlace, int x, int y);

private:
    // Lays the text out and calls put(x, y, luma) for each pixel it covers; FALSE as Draw.
    BOOL Paint(int nWidth, int nHeight, const std::string& text, int nPlace, int x, int y,
               const std::function<void(int, int, BYTE)>& put);

    struct Face;
    std::unique_ptr<Face> m_pFace;
    bool m_bTried = false;
};
