/*
 * Loads the icon bitmaps of each kind once and hands them out by kind and icon index. The
 * constructor walks the icon table, registers a file path for each resource id and then loads the
 * bitmap by that id, so registration has to come first.
 */
#include "shell/EMapObjectImageCollection.h"

#include "shell/EMapIconTable.h"

#include <string>

EMapObjectImageCollection* EMapObjectImageCollection::GetInstance()
{
    static const std::shared_ptr<EMapObjectImageCollection> instance =
        std::make_shared<EMapObjectImageCollection>();
    return instance.get();
}

EMapObjectImageCollection::EMapObjectImageCollection()
{
    static_assert(KINDS == emapicons::kKinds);
    for (int kind = 0; kind < KINDS; ++kind)
        for (const emapicons::Icon& icon : emapicons::IconsOf(kind))
        {
            AfxRegisterBitmapResource(icon.resourceId,
                                      ("bitmaps/emap/" + std::string(icon.name) + ".bmp").c_str());
            auto bitmap = std::make_unique<CBitmap>();
            if (!bitmap->LoadBitmap(icon.resourceId))
                TRACE("E-map icon %s is missing\n", icon.name);
            // A bitmap that failed to load is added as well, so the icons after it keep their
            // index.
            m_bitmaps[kind].push_back(std::move(bitmap));
        }
}

EMapObjectImageCollection::~EMapObjectImageCollection() = default;

CBitmap* EMapObjectImageCollection::GetBitmap(int kind, int index) const
{
    if (kind < 0 || kind >= KINDS || index < 0 || index >= GetCount(kind))
        return nullptr;
    // The collection keeps ownership; callers must not delete the bitmap.
    return m_bitmaps[kind][size_t(index)].get();
}

int EMapObjectImageCollection::GetCount(int kind) const
{
    return kind < 0 || kind >= KINDS ? 0 : int(m_bitmaps[kind].size());
}
