// One E-map: the bitmap file shown as the plan and the objects placed on it. Owned by its
// setting; user-interface thread only.
#pragma once

#include "emap/EMapObject.h"

#include <memory>
#include <string>
#include <vector>

class EMapObserver;

class EMap
{
public:
    explicit EMap(const std::string& imageName) : m_imageName(imageName) {}
    // Tells the observer nothing but that it no longer watches this map.
    virtual ~EMap();
    EMap(const EMap&) = delete;
    EMap& operator=(const EMap&) = delete;

    // Stores the name and makes the observer rebuild.
    void SetImageName(const std::string& imageName);
    const std::string& GetImageName() const { return m_imageName; }

    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    // The record at index (0 .. count - 1).
    const EMapObject& GetObjectAt(int index) const { return m_objects.at(index); }

    // Replaces the first object that IsSame as the record (OnObjectChanged), else appends it
    // (OnObjectAdded).
    void AddOrUpdateObject(const EMapObject& object);
    // Erases the first object that IsSame as the record; nothing when none does.
    void RemoveObject(const EMapObject& object);
    // Erases the object at index; nothing for an index outside the list.
    void RemoveObjectAt(int index);

    // Replaces the observer; the previous one watches nothing afterwards, and the new one stops
    // watching the map it watched before.
    void SetObserver(EMapObserver* observer);
    EMapObserver* GetObserver() const { return m_observer; }

    // A copy with the same image and objects and no observer.
    std::unique_ptr<EMap> Clone() const;

private:
    friend class EMapObserver;
    std::string m_imageName;
    std::vector<EMapObject> m_objects;
    EMapObserver* m_observer = nullptr;
};
