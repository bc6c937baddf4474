// Told of every change of an E-map it watches (the E-map view window). Called on the
// user-interface thread from within the changing operation.
#pragma once

class EMapObserver
{
public:
    virtual ~EMapObserver() = default;
    // An object was appended at index.
    virtual void OnObjectAdded(int index) = 0;
    // The record at index was replaced.
    virtual void OnObjectChanged(int index) = 0;
    // The object at index was erased; the later ones moved down by one.
    virtual void OnObjectRemoved(int index) = 0;
    // The image changed (or a window attached the map): everything must be rebuilt.
    virtual void OnMapReloaded() = 0;
};
