/*
 * Checks the byte format that archives write and read, and the memory file beneath them. Store and
 * Load pass a collection through its own Serialize, so expected byte lists pin the stored form and
 * hand-written bytes exercise old or damaged data. LoadFailure turns a thrown exception into a
 * cause that can be compared. Archives buffer their data, so a storing archive has to end before
 * its file is measured or written directly.
 */
#include "afx/Array.h"
#include "afx/Archive.h"
#include "afx/List.h"
#include "afx/Map.h"
#include "afx/MemFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Bytes an object stores through an archive into memory.
std::vector<BYTE> Store(CObject& obj)
{
    CMemFile file;
    {
        // The inner scope ends the archive, which flushes its buffer into the file. Measured any
        // sooner, the length could miss bytes still held back.
        CArchive ar(&file, CArchive::store);
        obj.Serialize(ar);
    }
    ULONGLONG len = file.GetLength();
    // Detach hands the buffer over to this function, so the bytes are copied out before it is
    // freed.
    BYTE* p = file.Detach();
    std::vector<BYTE> out(p, p + len);
    std::free(p);
    return out;
}

void Load(CObject& obj, std::vector<BYTE> bytes)
{
    // The file reads straight from the vector's storage. The by-value parameter outlives both the
    // file and the archive, so the buffer stays valid until they are gone.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    obj.Serialize(ar);
}

// The cause of the CArchiveException thrown while loading, or -1 when none was thrown.
int LoadFailure(CObject& obj, std::vector<BYTE> bytes)
{
    try
    {
        Load(obj, std::move(bytes));
    }
    catch (CArchiveException* e)
    {
        // The cause is copied first because Delete destroys the exception.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}
} // namespace

TEST(CArchiveTest, DWordArrayIsCountThenElements)
{
    CDWordArray a;
    a.Add(0x11223344);
    a.Add(5);
    // The count is a two-byte word and each element four bytes, low byte first, so 0x11223344 is
    // stored as 44 33 22 11.
    EXPECT_EQ(Store(a), (std::vector<BYTE>{0x02, 0x00, 0x44, 0x33, 0x22, 0x11, 0x05, 0, 0, 0}));

    CDWordArray empty;
    EXPECT_EQ(Store(empty), (std::vector<BYTE>{0x00, 0x00}));

    CDWordArray back;
    back.Add(99); // loading replaces
    Load(back, Store(a));
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[0], 0x11223344u);
    EXPECT_EQ(back[1], 5u);
}

TEST(CArchiveTest, CountsAboveAWordUseTheEscape)
{
    CByteArray a;
    // 0xFFFF is itself the escape word, so it is the first count that cannot be stored plainly. It
    // becomes FF FF followed by the four-byte count FF FF 00 00, hence bytes[4] is 0. The 0xFFFE
    // below is the largest count that still fits the plain word.
    a.SetSize(0xFFFF);
    a[0xFFFE] = 7;
    std::vector<BYTE> bytes = Store(a);
    ASSERT_EQ(bytes.size(), 2u + 4u + 0xFFFFu);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(bytes[4], 0x00);
    CByteArray back;
    Load(back, bytes);
    EXPECT_EQ(back.GetSize(), 0xFFFF);
    EXPECT_EQ(back[0xFFFE], 7);

    CByteArray small;
    small.SetSize(0xFFFE);
    EXPECT_EQ(Store(small).size(), 2u + 0xFFFEu);
}

TEST(CArchiveTest, StringLengthPrefixes)
{
    // The prefix grows with the length: one byte up to 254, then FF and a word, then FF FFFF and a
    // double word. The word form stops at 0xFFFD because 0xFFFE there marks 16-bit text. 70000 is
    // 0x11170, stored as 70 11 01 00.
    struct Case
    {
        int length;
        std::vector<BYTE> prefix;
    } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases)
    {
        CStringArray a;
        a.Add(CString('s', c.length));
        std::vector<BYTE> bytes = Store(a);
        // The leading 01 00 is the array's own count of one string.
        std::vector<BYTE> want{0x01, 0x00};
        want.insert(want.end(), c.prefix.begin(), c.prefix.end());
        want.insert(want.end(), static_cast<size_t>(c.length), 's');
        EXPECT_EQ(bytes, want) << "length " << c.length;
        CStringArray back;
        Load(back, bytes);
        ASSERT_EQ(back.GetSize(), 1);
        EXPECT_EQ(back[0].GetLength(), c.length);
    }
}

TEST(CArchiveTest, WideStringsFromOlderFilesAreRead)
{
    // 0xFF 0xFFFE marks 16-bit characters; "Aé" in UTF-16.
    CStringList l;
    // The length 02 counts characters, not bytes, so four bytes of text follow. E9 00 comes back
    // as the UTF-8 pair C3 A9.
    Load(l, {0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0xE9, 0x00});
    ASSERT_EQ(l.GetCount(), 1);
    EXPECT_EQ(l.GetHead(), "A\xC3\xA9");
}

TEST(CArchiveTest, CollectionsRoundTrip)
{
    CStringList l;
    l.AddTail("first");
    l.AddTail("");
    l.AddTail("\xE4\xB8\xAD");
    CStringList lBack;
    lBack.AddTail("kept"); // a list appends what it loads
    Load(lBack, Store(l));
    // One string kept and three loaded, the empty one included.
    EXPECT_EQ(lBack.GetCount(), 4);
    EXPECT_EQ(lBack.GetTail(), "\xE4\xB8\xAD");

    CWordArray w;
    w.Add(0xBEEF);
    EXPECT_EQ(Store(w), (std::vector<BYTE>{0x01, 0x00, 0xEF, 0xBE}));

    CMapStringToString m;
    m["k1"] = "v1";
    m["k2"] = "v2";
    CMapStringToString mBack;
    Load(mBack, Store(m));
    CString v;
    EXPECT_TRUE(mBack.Lookup("k2", v));
    EXPECT_EQ(v, "v2");
    EXPECT_EQ(mBack.GetCount(), 2);
}

TEST(CArchiveTest, DamagedDataThrowsEndOfFile)
{
    CDWordArray a;
    EXPECT_EQ(LoadFailure(a, {}), CArchiveException::endOfFile);
    // The count promises two elements, but the second has only one of its four bytes.
    EXPECT_EQ(LoadFailure(a, {0x02, 0x00, 1, 0, 0, 0, 2}), CArchiveException::endOfFile);
    // A huge count over a few bytes fails at the end of the data, without claiming the memory.
    EXPECT_EQ(LoadFailure(a, {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}),
              CArchiveException::endOfFile);
    // In the string cases, FF, FFFF and FFFFFFFF in turn lead to an eight-byte length. The last
    // one is 0x8000000000000002, which doubles to 4 in 64 bits. Exactly four bytes follow, so an
    // unchecked product would load them as a good string.
    CStringArray s;
    EXPECT_EQ(LoadFailure(s, {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a'}),
              CArchiveException::endOfFile);
    EXPECT_EQ(LoadFailure(s, {0x01, 0x00, 0x05, 'a', 'b'}), CArchiveException::endOfFile);
    // Lengths beyond what a string can hold.
    EXPECT_EQ(LoadFailure(s, {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1,
                              0, 0, 0}),
              CArchiveException::badIndex);
    // A 16-bit string whose character count, doubled, wraps around to a few bytes.
    EXPECT_EQ(
        LoadFailure(s, {0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                        0x02, 0,    0,    0,    0,    0,    0,    0x80, 'a',  'b',  'c',  'd'}),
        CArchiveException::badIndex);
    CStringList l;
    EXPECT_EQ(LoadFailure(l, {0x03, 0x00, 0x01, 'x'}), CArchiveException::endOfFile);
}

TEST(CArchiveTest, PrimitivesDirectionAndTextLines)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << true << 'c' << BYTE{1} << SHORT{-2} << WORD{3} << LONG{-4} << DWORD{5} << LONGLONG{-6}
           << ULONGLONG{7} << 1.5f << 2.25 << CString("str");
        ar.WriteString("line one\r\nline two\nlast");
        EXPECT_TRUE(ar.IsStoring());
        try
        {
            BYTE b;
            ar >> b;
            ADD_FAILURE() << "reading a storing archive must throw";
        }
        catch (CArchiveException* e)
        {
            EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
            e->Delete();
        }
    }
    // CString takes one length byte and three characters. WriteString adds neither prefix nor line
    // end: 10 + 9 + 4 = 23 bytes. The refused read leaves what was stored intact.
    EXPECT_EQ(file.GetLength(), 1 + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 4 + 23u);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    bool b;
    char c;
    BYTE by;
    SHORT sh;
    WORD w;
    LONG l;
    DWORD dw;
    LONGLONG ll;
    ULONGLONG ull;
    float f;
    double d;
    CString s;
    // The stream carries no type marks, so the values must be read in the order and with the types
    // they were stored.
    ar >> b >> c >> by >> sh >> w >> l >> dw >> ll >> ull >> f >> d >> s;
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(by, 1);
    EXPECT_EQ(sh, -2);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(l, -4);
    EXPECT_EQ(dw, 5u);
    EXPECT_EQ(ll, -6);
    EXPECT_EQ(ull, 7u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(s, "str");
    std::vector<std::string> lines;
    // Both line endings are stripped, and the last line counts although no newline ends it.
    while (ar.ReadString(s))
        lines.push_back(s.GetString());
    EXPECT_EQ(lines, (std::vector<std::string>{"line one", "line two", "last"}));
}

TEST(CArchiveTest, CloseLeavesTheFileJustAfterTheArchive)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << DWORD{1};
    }
    file.Write("tail", 4);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    DWORD dw;
    ar >> dw; // the archive read ahead the whole file
    // Close moves the file back over the four bytes read ahead but not used, from 8 to 4, where
    // "tail" begins.
    ar.Close();
    EXPECT_EQ(file.GetPosition(), 4u);
}

TEST(CMemFileTest, FixedAndGrowingBuffers)
{
    BYTE fixed[4] = {1, 2, 3, 4};
    CMemFile f(fixed, sizeof fixed);
    EXPECT_EQ(f.GetLength(), 4u);
    BYTE got[8] = {};
    EXPECT_EQ(f.Read(got, 8), 4u);
    // At the end of the file a read returns 0 and does not throw.
    EXPECT_EQ(f.Read(got, 8), 0u);
    f.SeekToBegin();
    f.Write("\x09", 1);
    EXPECT_EQ(fixed[0], 9); // writes go to the caller's buffer
    f.SeekToEnd();
    try
    {
        f.Write("x", 1);
        ADD_FAILURE() << "a fixed buffer must not grow";
    }
    catch (CFileException* e)
    {
        EXPECT_EQ(e->m_cause, CFileException::diskFull);
        e->Delete();
    }
    // Detach returns the caller's own array, which must not be freed here.
    EXPECT_EQ(f.Detach(), fixed);

    CMemFile g(16);
    g.Seek(10, CFile::begin); // a gap left by seeking is zero-filled by the next write
    g.Write("ab", 2);
    EXPECT_EQ(g.GetLength(), 12u);
    // Cutting the length from 12 to 5 also pulls the position back from 12. Only zeros from the
    // gap remain, as "ab" lay at 10 and 11.
    g.SetLength(5);
    EXPECT_EQ(g.GetPosition(), 5u);
    g.SeekToBegin();
    BYTE all[5];
    EXPECT_EQ(g.Read(all, 5), 5u);
    EXPECT_EQ(all[0], 0);
    try
    {
        g.Seek(-1, CFile::begin);
        ADD_FAILURE() << "seeking before the start must throw";
    }
    catch (CFileException* e)
    {
        EXPECT_EQ(e->m_cause, CFileException::badSeek);
        e->Delete();
    }
}
