// One object placed on an E-map: a camera, control output or sensor of a site, at a position
// in the 320 x 240 map space with one of its kind's icons. A value record, copied freely.
#pragma once

#include <string>

class EMapObject
{
public:
    enum Kind
    {
        KIND_CAMERA = 0,
        KIND_CONTROL = 1,
        KIND_SENSOR = 2,
    };
    // Site codes as the session reports them are at most this long.
    static constexpr size_t MAX_SITE_CHARS = 7;

    EMapObject() = default;
    EMapObject(const std::string& site, int kind, int number, int x, int y, int icon)
        : m_site(site), m_kind(kind), m_number(number), m_x(x), m_y(y), m_icon(icon)
    {
    }

    // Same site (exact text), kind and number: position and icon do not count.
    bool IsSame(const EMapObject& other) const;
    // The translated name of the kind; empty for an unknown kind.
    std::string GetKindText() const;
    // "Site: <code>, <kind> <number + 1>", the object's tooltip.
    std::string GetCaption() const;

    const std::string& GetSite() const { return m_site; }
    int GetKind() const { return m_kind; }
    int GetNumber() const { return m_number; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    void GetPosition(int& x, int& y) const
    {
        x = m_x;
        y = m_y;
    }
    int GetIcon() const { return m_icon; }

    bool operator==(const EMapObject&) const = default;

private:
    std::string m_site;
    int m_kind = KIND_CAMERA;
    int m_number = 0;
    int m_x = 0;
    int m_y = 0;
    int m_icon = 0;
};
