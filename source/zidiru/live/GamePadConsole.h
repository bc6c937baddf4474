// What the game-pad control asks of the console and its video view. The console implements it;
// tests give their own.
#pragma once

#include "win/WinTypes.h"

#include <string>

class CGamePadConsole
{
public:
    virtual ~CGamePadConsole() = default;
    // The number in the console's PTZ camera text (0 when it holds none).
    virtual int GetPtzCamera() = 0;
    // The live view's enlarged tile (1-based), 0 when no tile is enlarged.
    virtual int GetEnlargedTile() = 0;
    // Camera button c (1 to 32) is checked.
    virtual BOOL IsCameraButtonChecked(int nCamera) = 0;
    // The tile (1-based) carries the PAN/TILT mark.
    virtual BOOL IsPanTiltTile(int nTile) = 0;
    // Makes camera c (1 to 32), shown in tile nTile, the PTZ camera and shows it alone.
    virtual void SelectPtzCamera(int nCamera, int nTile) = 0;
    // One game-pad byte (index 1 to 4) to camera nCamera0 (0-based) of the current site.
    virtual void SendGamePadByte(int nCamera0, int nIndex, BYTE byValue) = 0;
};
