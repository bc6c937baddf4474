// Told of every change of an E-map it watches (the E-map view window). Called on the
// user-interface thread from within the changing operation.
//
// The map and its observer know each other: an observer that goes away leaves its map without
// an observer, and a map that goes away (or takes another observer) leaves its observer
// watching nothing, so neither side is ever left pointing at a deleted object.
#pragma once

class EMap;

class EMapObserver
{
public:
    EMapObserver() = default;
    EMapObserver(const EMapObserver&) = delete;
    EMapObserver& operator=(const EMapObserver&) = delete;
    // Leaves the watched map without an observer.
    virtual ~EMapObserver();
    // An object was appended at index.
    virtual void OnObjectAdded(int index) = 0;
    // The record at index was replaced.
    virtual void OnObjectChanged(int index) = 0;
    // The object at index was erased; the later ones moved down by one.
    virtual void OnObjectRemoved(int index) = 0;
    // The image changed (or a window attached the map): everything must be rebuilt.
    virtual void OnMapReloaded() = 0;

    // The map watched now, or null once it was deleted or took another observer.
    EMap* GetObservedMap() const { return m_pObservedMap; }

private:
    friend class EMap;
    EMap* m_pObservedMap = nullptr;
};
