// A named E-map setting: for each division of the video view (4, 9, 16, 36 tiles) at most one
// E-map per screen. Owned by the configuration manager; user-interface thread only.
#pragma once

#include "emap/EMap.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class EMapSetting
{
public:
    // The divisions, always visited in this order.
    static constexpr std::array<int, 4> DIVISIONS = {4, 9, 16, 36};

    explicit EMapSetting(const std::string& name);
    virtual ~EMapSetting() = default;
    EMapSetting(const EMapSetting&) = delete;
    EMapSetting& operator=(const EMapSetting&) = delete;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

    // FALSE for an unknown division or a screen outside 0 .. division - 1.
    bool HasEMap(int division, int screen) const { return GetEMap(division, screen) != nullptr; }
    EMap* GetEMap(int division, int screen) const;
    // Gives the screen's E-map the image (its objects stay), or makes a new E-map there.
    void SetEMapImage(int division, int screen, const std::string& imageName);
    // Deletes the screen's E-map without telling its observer.
    void RemoveEMap(int division, int screen);
    // Stores a copy of source there, replacing what was. Copying a screen's E-map onto itself
    // leaves it as it was.
    void SetEMapCopy(int division, int screen, const EMap* source);

private:
    std::unique_ptr<EMap>* Slot(int division, int screen);

    std::string m_name;
    std::map<int, std::vector<std::unique_ptr<EMap>>> m_maps;
};
