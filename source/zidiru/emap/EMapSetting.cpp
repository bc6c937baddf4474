/*
 * Holds the E-maps in one vector per division, where a null slot means the screen has none.
 * Changes reach a slot through Slot, so a bad division or screen leaves the setting untouched.
 */
#include "emap/EMapSetting.h"

EMapSetting::EMapSetting(const std::string& name) : m_name(name)
{
    for (int division : DIVISIONS)
        m_maps[division].resize(division);
}

std::unique_ptr<EMap>* EMapSetting::Slot(int division, int screen)
{
    auto found = m_maps.find(division);
    // Division 9 takes screens 0 to 8. Using find rather than operator[] keeps an unknown division
    // from being added.
    if (found == m_maps.end() || screen < 0 || screen >= division)
        return nullptr;
    return &found->second[screen];
}

EMap* EMapSetting::GetEMap(int division, int screen) const
{
    auto found = m_maps.find(division);
    if (found == m_maps.end() || screen < 0 || screen >= division)
        return nullptr;
    return found->second[screen].get();
}

void EMapSetting::SetEMapImage(int division, int screen, const std::string& imageName)
{
    std::unique_ptr<EMap>* slot = Slot(division, screen);
    if (!slot)
        return;
    // An existing E-map is changed in place, so pointers from GetEMap stay valid.
    if (*slot)
        (*slot)->SetImageName(imageName);
    else
        *slot = std::make_unique<EMap>(imageName);
}

void EMapSetting::RemoveEMap(int division, int screen)
{
    if (std::unique_ptr<EMap>* slot = Slot(division, screen))
        slot->reset();
}

void EMapSetting::SetEMapCopy(int division, int screen, const EMap* source)
{
    std::unique_ptr<EMap>* slot = Slot(division, screen);
    if (!slot || !source || slot->get() == source)
        return; // onto itself: deleting the target first would copy a deleted E-map
    *slot = source->Clone();
}
