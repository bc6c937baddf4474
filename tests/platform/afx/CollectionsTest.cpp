/*
 * The array, list and map templates are driven through growth, insertion, removal and iteration,
 * with results compared to standard containers or literal values. Special weight lies on arguments
 * that live inside the container being changed and on bad indexes, which must raise a framework
 * exception and leave the contents alone. Throws turns such an exception into a bool, and Items
 * copies a container into a vector that gtest can compare and print.
 */
#include "afx/Array.h"
#include "afx/List.h"
#include "afx/Map.h"
#include "afx/MemFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Runs f and tells whether it threw the framework exception E (and frees it).
template <class E, class F> bool Throws(F f)
{
    // Framework exceptions are thrown as pointers and have to be released with Delete. The type is
    // tested first, as the object is gone afterwards. A different CException yields false, just
    // like no exception; other types pass through to gtest.
    try
    {
        f();
    }
    catch (CException* e)
    {
        bool right = dynamic_cast<E*>(e) != nullptr;
        e->Delete();
        return right;
    }
    return false;
}

std::vector<std::string> Items(const CStringArray& a)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i].GetString());
    return out;
}

std::vector<std::string> Items(const CStringList& l)
{
    std::vector<std::string> out;
    // GetNext returns the element at pos and moves pos on; it becomes null after the tail.
    for (POSITION pos = l.GetHeadPosition(); pos;)
        out.push_back(l.GetNext(pos).GetString());
    return out;
}
} // namespace

TEST(CArrayTest, GrowInsertRemove)
{
    CDWordArray a;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetUpperBound(), -1);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.Add(1), 0);
    EXPECT_EQ(a.Add(2), 1);
    a.SetSize(4); // new elements are zero
    EXPECT_EQ(a[3], 0u);
    // 1 2 0 0 becomes 1 9 9 2 0 0: the third argument is a repeat count.
    a.InsertAt(1, 9, 2);
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[1], 9u);
    EXPECT_EQ(a[3], 2u);
    a.InsertAt(8, 7); // past the end: zeros fill the gap
    EXPECT_EQ(a.GetSize(), 9);
    EXPECT_EQ(a[7], 0u);
    EXPECT_EQ(a[8], 7u);
    // Dropping the first three of 1 9 9 2 0 0 0 0 7 brings the 2 to the front and leaves six
    // elements, which SetAtGrow then extends to eleven.
    a.RemoveAt(0, 3);
    EXPECT_EQ(a[0], 2u);
    a.SetAtGrow(10, 5);
    EXPECT_EQ(a.GetSize(), 11);
    a.ElementAt(0) = 42;
    EXPECT_EQ(a.GetAt(0), 42u);
    a.RemoveAll();
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(CArrayTest, AliasingAndCopies)
{
    CStringArray a;
    a.Add("x");
    for (int i = 0; i < 100; ++i)
        a.Add(a[0]); // the argument lives inside the array while it grows
    EXPECT_EQ(a.GetSize(), 101);
    EXPECT_EQ(a[100], "x");
    a.SetAtGrow(500, a[0]);
    EXPECT_EQ(a[500], "x");
    // The insertion shifts the very element the argument refers to, so its value has to be taken
    // before the move.
    a.InsertAt(0, a[500]);
    EXPECT_EQ(a[0], "x");

    CStringArray b;
    b.Add("a");
    b.Add("b");
    // Append returns the index of the first element added, here the old size. That size must be
    // fixed before copying, or appending an array to itself would not end.
    EXPECT_EQ(b.Append(b), 2);
    EXPECT_EQ(Items(b), (std::vector<std::string>{"a", "b", "a", "b"}));
    CStringArray c;
    c.Add("z");
    c.InsertAt(1, &b);
    // Copying onto itself must not empty the array first.
    c.Copy(c);
    EXPECT_EQ(Items(c), (std::vector<std::string>{"z", "a", "b", "a", "b"}));
    b.Copy(c);
    EXPECT_EQ(b.GetSize(), 5);
}

TEST(CArrayTest, BadIndexesThrowInsteadOfCorrupting)
{
    CByteArray a;
    a.SetSize(3);
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { a.GetAt(3); }));
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { a[-1] = 0; }));
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { a.SetAt(5, 1); }));
    // Index 2 is valid, but two elements from there would reach past the size of 3.
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { a.RemoveAt(2, 2); }));
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { a.RemoveAt(0, -1); }));
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { a.SetSize(-1); }));
    // BYTE{0} picks the element overload; a plain 0 could also be read as a null array pointer.
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { a.InsertAt(-1, BYTE{0}); }));
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { a.SetAtGrow(-1, 0); }));
    EXPECT_EQ(a.GetSize(), 3);
}

TEST(CListTest, PositionsWalkInsertAndRemove)
{
    CStringList l;
    POSITION b = l.AddTail("b");
    l.AddHead("a");
    POSITION d = l.AddTail("d");
    l.InsertBefore(d, "c");
    l.InsertAfter(d, "e");
    // Without a position, InsertBefore adds at the head and InsertAfter at the tail.
    l.InsertBefore(nullptr, "0");
    l.InsertAfter(nullptr, "f");
    EXPECT_EQ(Items(l), (std::vector<std::string>{"0", "a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(l.GetCount(), 7);

    // Backwards.
    std::string back;
    for (POSITION pos = l.GetTailPosition(); pos;)
        back += l.GetPrev(pos).GetString();
    EXPECT_EQ(back, "fedcba0");

    EXPECT_EQ(l.Find("d"), d);
    // The search starts after the given position, so it does not find the element at b itself.
    EXPECT_EQ(l.Find("b", b), nullptr);
    EXPECT_EQ(l.Find("zz"), nullptr);
    EXPECT_EQ(l.GetAt(l.FindIndex(2)), "b");
    EXPECT_EQ(l.FindIndex(7), nullptr);
    EXPECT_EQ(l.FindIndex(-1), nullptr);

    // Removing one node leaves other positions valid: d is still used on the next line.
    l.RemoveAt(b);
    l.SetAt(d, "D");
    EXPECT_EQ(l.RemoveHead(), "0");
    EXPECT_EQ(l.RemoveTail(), "f");
    EXPECT_EQ(l.GetHead(), "a");
    EXPECT_EQ(l.GetTail(), "e");
    EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "c", "D", "e"}));

    l.AddTail(&l); // adding a list to itself doubles it once
    // Four elements became eight, and now sixteen. Each copy of the four starts with "a", hence
    // the check at index 4.
    l.AddHead(&l);
    EXPECT_EQ(l.GetCount(), 16);
    EXPECT_EQ(l.GetHead(), "a");
    EXPECT_EQ(l.GetAt(l.FindIndex(4)), "a");

    l.RemoveAll();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { l.RemoveHead(); }));
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { l.GetTail(); }));
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { l.RemoveAt(nullptr); }));
}

TEST(CMapTest, LookupIterateRemoveAndGrow)
{
    CMap<int, int, CString, const CString&> m;
    CString value;
    EXPECT_FALSE(m.Lookup(1, value));
    EXPECT_FALSE(m.RemoveKey(1));
    EXPECT_EQ(m.GetStartPosition(), nullptr);

    // Enough entries to make the table grow several times.
    std::map<int, std::string> want;
    for (int i = 0; i < 1000; ++i)
    {
        CString s;
        s.Format("v%d", i);
        m[i * 7] = s;
        want[i * 7] = s.GetString();
    }
    // Key 7 exists already, so its value is replaced and the count stays at 1000.
    m.SetAt(7, "seven");
    want[7] = "seven";
    EXPECT_EQ(m.GetCount(), 1000);
    EXPECT_TRUE(m.Lookup(7, value));
    EXPECT_EQ(value, "seven");
    EXPECT_EQ(m.PLookup(14)->value, "v2");
    EXPECT_EQ(m.PLookup(15), nullptr);

    // Even i go, which leaves 500 entries, among them the replaced value at key 7.
    for (int i = 0; i < 1000; i += 2)
    {
        EXPECT_TRUE(m.RemoveKey(i * 7));
        want.erase(i * 7);
    }
    std::map<int, std::string> got;
    // The map promises no order; collecting into a sorted std::map makes the comparison
    // independent of it.
    for (POSITION pos = m.GetStartPosition(); pos;)
    {
        int key;
        m.GetNextAssoc(pos, key, value);
        EXPECT_TRUE(got.emplace(key, value.GetString()).second) << "key seen twice: " << key;
    }
    EXPECT_EQ(got, want);
    int walked = 0;
    for (auto* p = m.PGetFirstAssoc(); p; p = m.PGetNextAssoc(p))
        ++walked;
    EXPECT_EQ(walked, 500);
}

TEST(CMapTest, StringKeysCompareByText)
{
    CMapStringToPtr m;
    int a = 1, b = 2;
    m.SetAt("alpha", &a);
    char key[] = "beta";
    m[key] = &b;
    key[0] = 'X'; // the map keeps its own copy of the key
    void* p = nullptr;
    // A separate CString at another address finds the entry, so text decides and not the pointer.
    EXPECT_TRUE(m.Lookup(CString("alpha"), p));
    EXPECT_EQ(p, &a);
    EXPECT_TRUE(m.Lookup("beta", p));
    EXPECT_EQ(p, &b);
    EXPECT_FALSE(m.Lookup("Beta", p));
    EXPECT_TRUE(m.RemoveKey("alpha"));
    EXPECT_EQ(m.GetCount(), 1);
}

TEST(CArrayTest, ElementsWithoutAnArchiveFormatRefuseToBeStored)
{
    struct Named
    {
        CString name;
        int value = 0;
    };
    CArray<Named> a; // compiles and works as a container
    a.Add(Named{"one", 1});
    EXPECT_EQ(a[0].name, "one");
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    EXPECT_TRUE(Throws<CNotSupportedException>([&] { a.Serialize(ar); }));
    // CPtrArray is refused likewise; a stored address would mean nothing when loaded again.
    CPtrArray pointers;
    EXPECT_TRUE(Throws<CNotSupportedException>([&] { pointers.Serialize(ar); }));
}
