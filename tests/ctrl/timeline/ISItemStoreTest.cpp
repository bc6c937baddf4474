/*
 * Checks a record store that hands out consecutive indexes, grows in fixed steps, keeps cleared
 * blocks in a free pool for later adds, and walks only the records that pass its masks. Item
 * builds a record, and Listed collects a whole walk so that a test can compare it in one line.
 * Each store gets its Create call before its first Add, since Create sets the starting capacity.
 */
#include "ctrl/ISItemStore.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

tagISDATA Item(LONG key, DWORD id, DWORD a = 0, DWORD b = 0, DWORD c = 0, DWORD d = 0)
{
    // The four optional arguments land in the fifth to eighth members, the ones the mask filter
    // looks at.
    return tagISDATA{key, id, 0, 0, a, b, c, d, 0};
}

std::vector<int> Listed(const ISItemStore& s)
{
    std::vector<int> v;
    // A negative index ends the walk, so a store without matches gives an empty vector.
    for (int i = s.FirstMatch(); i >= 0; i = s.NextMatch(i))
        v.push_back(i);
    return v;
}

} // namespace

TEST(ISItemStore, GrowsBy4000KeepingOrder)
{
    ISItemStore s;
    s.Create(10000);
    // One record more than the created capacity, so the last Add forces a single growth: 10000 +
    // 4000 = 14000.
    for (int i = 0; i < 10001; ++i)
    {
        const tagISDATA it = Item(i, i * 2, 1);
        ASSERT_EQ(s.Add(&it), i);
    }
    EXPECT_EQ(s.GetCapacity(), 14000);
    for (int i : {0, 4999, 9999, 10000})
        EXPECT_EQ(s.GetAt(i)->nKey, i);
    EXPECT_EQ(s.GetAt(10001), nullptr);
    EXPECT_EQ(s.GetAt(-1), nullptr);
    EXPECT_EQ(s.Add(nullptr), -1);

    // A store created empty still takes records.
    ISItemStore none;
    none.Create(0);
    const tagISDATA it = Item(1, 1);
    EXPECT_EQ(none.Add(&it), 0);
    EXPECT_EQ(none.GetCapacity(), 4000);
}

TEST(ISItemStore, ClearedBlocksAreReusedLowestFirst)
{
    ISItemStore s;
    s.Create(8);
    std::vector<tagISDATA*> blocks;
    for (int i = 0; i < 3; ++i)
    {
        const tagISDATA it = Item(i, i);
        // The address is kept so that reuse can be told from a fresh allocation after Clear.
        blocks.push_back(s.GetAt(s.Add(&it)));
    }
    s.Clear();
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(s.GetFreeCount(), 3);
    EXPECT_EQ(s.GetAt(0), nullptr);
    const tagISDATA it = Item(9, 9);
    EXPECT_EQ(s.GetAt(s.Add(&it)), blocks[0]);
    EXPECT_EQ(s.GetAt(s.Add(&it)), blocks[1]);
    EXPECT_EQ(s.GetFreeCount(), 1);
    s.Destroy(); // the sanitizer run checks that every block went
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.GetFreeCount(), 0);
}

TEST(ISItemStore, FilterMasksAndFind)
{
    ISItemStore s;
    s.Create(16);
    const tagISDATA items[] = {Item(1, 10, 0x1), Item(1, 11, 0, 0x2), Item(2, 10, 0, 0, 0x4),
                               Item(1, 10, 0, 0, 0, 0x8), Item(3, 12)};
    for (const tagISDATA& it : items)
        s.Add(&it);

    // Record 4 carries no mask bits, so even all ones leave it out.
    EXPECT_EQ(Listed(s), (std::vector<int>{0, 1, 2, 3})); // all ones after Create
    s.SetMasks(0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0);       // unused arguments do not filter
    EXPECT_EQ(Listed(s), std::vector<int>{});
    EXPECT_EQ(s.FirstMatch(), -1);
    // The first, third, fifth and sixth arguments filter; record 2 drops out because its 0x4 meets
    // a zero mask.
    s.SetMasks(0x1, 0, 0x2, 0, 0, 0x8);
    EXPECT_EQ(Listed(s), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(s.NextMatch(-1), -1);

    EXPECT_EQ(s.Find(1, 10), 0); // the first of two
    EXPECT_EQ(s.Find(2, 10), 2);
    EXPECT_EQ(s.Find(2, 11), -1);
    s.Clear();
    EXPECT_EQ(s.Find(1, 10), -1);
}
