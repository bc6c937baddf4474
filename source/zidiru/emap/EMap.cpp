/*
 * Keeps a map's object list and tells its one observer of a change once it is made. Map and
 * observer point at each other, so whichever is destroyed or rebound first clears the pointer held
 * by the other.
 */
#include "emap/EMap.h"

#include "emap/EMapObserver.h"

EMapObserver::~EMapObserver()
{
    if (m_pObservedMap)
        m_pObservedMap->m_observer = nullptr;
}

EMap::~EMap()
{
    if (m_observer)
        m_observer->m_pObservedMap = nullptr;
}

void EMap::SetObserver(EMapObserver* observer)
{
    if (observer == m_observer)
        return;
    if (m_observer)
        m_observer->m_pObservedMap = nullptr;
    if (observer)
    {
        // The new observer may still watch another map, which must drop it or both would notify
        // it.
        if (observer->m_pObservedMap)
            observer->m_pObservedMap->m_observer = nullptr;
        observer->m_pObservedMap = this;
    }
    m_observer = observer;
}

void EMap::SetImageName(const std::string& imageName)
{
    m_imageName = imageName;
    // Sent even for an unchanged name, so the observer also rebuilds then.
    if (m_observer)
        m_observer->OnMapReloaded();
}

void EMap::AddOrUpdateObject(const EMapObject& object)
{
    for (size_t i = 0; i < m_objects.size(); ++i)
    {
        if (m_objects[i].IsSame(object))
        {
            m_objects[i] = object;
            if (m_observer)
                m_observer->OnObjectChanged(static_cast<int>(i));
            return;
        }
    }
    m_objects.push_back(object);
    if (m_observer)
        m_observer->OnObjectAdded(GetObjectCount() - 1);
}

void EMap::RemoveObject(const EMapObject& object)
{
    for (size_t i = 0; i < m_objects.size(); ++i)
    {
        if (m_objects[i].IsSame(object))
        {
            RemoveObjectAt(static_cast<int>(i));
            return;
        }
    }
}

void EMap::RemoveObjectAt(int index)
{
    if (index < 0 || index >= GetObjectCount())
        return;
    m_objects.erase(m_objects.begin() + index);
    // The index is where the object stood; the next object, if any, has already moved there.
    if (m_observer)
        m_observer->OnObjectRemoved(index);
}

std::unique_ptr<EMap> EMap::Clone() const
{
    auto copy = std::make_unique<EMap>(m_imageName);
    // Copied whole, without the IsSame matching of AddOrUpdateObject.
    copy->m_objects = m_objects;
    return copy;
}
