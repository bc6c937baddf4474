// Told of the clicks in an E-map window (the video view and the E-map setup dialog implement
// it). Called on the user-interface thread from within the window's message handling.
#pragma once

#include "afx/Geometry.h"

class EMapObject;

class EMapListener
{
public:
    EMapListener() = default;
    virtual ~EMapListener() = default;
    // An object's button was clicked; the record is a copy. cookie: what the host gave with
    // CEMapViewWnd::SetListener.
    virtual void OnObjectClicked(const EMapObject& object, int cookie) = 0;
    // The map itself (not a button) was clicked, at this point of the 320 x 240 map space.
    virtual void OnMapClicked(CPoint point, int cookie) = 0;
};
