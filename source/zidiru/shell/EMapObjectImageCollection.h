// The pictures of the E-map object icons as the E-map setup's icon list shows them: one list of
// 20 x 20 bitmaps per object kind (camera, control output, sensor), in icon-index order. One
// instance per process, loaded from the program's bitmap resources on first use. UI thread.
#pragma once

#include "afx/AfxWin.h"

#include <memory>
#include <vector>

class EMapObjectImageCollection
{
public:
    static EMapObjectImageCollection* GetInstance();

    EMapObjectImageCollection();
    virtual ~EMapObjectImageCollection();
    EMapObjectImageCollection(const EMapObjectImageCollection&) = delete;
    EMapObjectImageCollection& operator=(const EMapObjectImageCollection&) = delete;

    // Null for an unknown kind or index; an icon whose resource is missing is an empty bitmap.
    CBitmap* GetBitmap(int kind, int index) const;
    int GetCount(int kind) const;

private:
    static constexpr int KINDS = 3;
    std::vector<std::unique_ptr<CBitmap>> m_bitmaps[KINDS];
};
