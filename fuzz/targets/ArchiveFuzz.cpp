// CArchive reads of files a user or a site hands us: strings, counts, text lines and the
// serialized collections, over a memory file holding the input. Damaged data must end in an
// exception, never a crash or a huge allocation.
#include "FuzzSeeds.h"
#include "afx/Archive.h"
#include "afx/Array.h"
#include "afx/Exception.h"
#include "afx/List.h"
#include "afx/Map.h"
#include "afx/MemFile.h"

#include <string>
#include <vector>

namespace
{
// What the first byte of the input asks to read from the rest.
enum Reader : uint8_t
{
    // The order is part of the input format: seeds carry these values in their first byte, so a
    // new reader belongs right before READER_COUNT, which bounds the accepted values.
    READ_FIELDS,
    READ_LINES,
    READ_STRING_ARRAY,
    READ_DWORD_ARRAY,
    READ_STRING_LIST,
    READ_STRING_MAP,
    READER_COUNT
};

void Read(Reader reader, CArchive& ar)
{
    switch (reader)
    {
        case READ_FIELDS:
            // The loop has no exit of its own: the archive's exception at the end of the data
            // leaves it, and LLVMFuzzerTestOneInput catches that. The "fields" seed holds two
            // rounds, so the third one throws.
            for (;;)
            {
                CString s;
                DWORD dw;
                double d;
                bool b;
                ar >> s >> dw >> d >> b;
                ar.ReadCount();
            }
        case READ_LINES:
        {
            // Ends when ReadString returns false, so unlike the fields this reader can finish
            // without an exception.
            CString line;
            while (ar.ReadString(line))
                ;
            break;
        }
        case READ_STRING_ARRAY:
        {
            CStringArray a;
            a.Serialize(ar);
            break;
        }
        case READ_DWORD_ARRAY:
        {
            CDWordArray a;
            a.Serialize(ar);
            break;
        }
        case READ_STRING_LIST:
        {
            CStringList l;
            l.Serialize(ar);
            break;
        }
        case READ_STRING_MAP:
        {
            CMapStringToString m;
            m.Serialize(ar);
            break;
        }
        // LLVMFuzzerTestOneInput refuses this value; the case is here so that the switch names
        // each enumerator.
        case READER_COUNT:
            break;
    }
}

// The bytes an archive writes for the given reader.
template <typename Fill> std::string Stored(Reader reader, Fill fill)
{
    // The archive lives in an inner scope so that it is closed and gone before the file's length
    // and buffer are taken.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fill(ar);
        ar.Close();
    }
    std::string out(1, static_cast<char>(reader));
    const auto size = static_cast<size_t>(file.GetLength());
    // Detach hands the buffer over to this function, which has to free it once it is copied.
    BYTE* data = file.Detach();
    out.append(reinterpret_cast<const char*>(data), size);
    free(data);
    return out;
}
} // namespace

// Turns one input into one load: the first byte picks the reader and the rest becomes the file. A
// CException is an accepted end for damaged data and is deleted; a crash or another kind of
// exception is left for the fuzzer to report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Checked before the cast to Reader: values of 6 and up name no reader, and an empty input has
    // no first byte.
    if (size < 1 || data[0] >= READER_COUNT)
        return 0;
    // CMemFile works on this buffer in place, so it is declared before the file and outlives it.
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    try
    {
        CArchive ar(&file, CArchive::load);
        Read(static_cast<Reader>(data[0]), ar);
    }
    catch (CException* e)
    {
        e->Delete();
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("fields", Stored(READ_FIELDS,
                               [](CArchive& ar)
                               {
                                   // Values follow the order READ_FIELDS reads them in. The second
                                   // round has a string of 300 characters and a count of 70000,
                                   // too big for a one-byte and a two-byte length.
                                   ar << CString("Front door") << DWORD(7) << 2.5 << true;
                                   ar.WriteCount(3);
                                   ar << CString(std::string(300, 'x').c_str()) << DWORD(0) << 0.0
                                      << false;
                                   ar.WriteCount(70000);
                               }));
    seeds.Add("lines", Stored(READ_LINES,
                              [](CArchive& ar)
                              {
                                  // One line for each ending: CR LF, LF alone, and none before the
                                  // data stops.
                                  ar.WriteString("first line\r\n");
                                  ar.WriteString("second\n");
                                  ar.WriteString("no end");
                              }));
    seeds.Add("string-array", Stored(READ_STRING_ARRAY,
                                     [](CArchive& ar)
                                     {
                                         CStringArray a;
                                         a.Add("one");
                                         // An empty element between two filled ones, so a zero
                                         // length is read in mid-stream.
                                         a.Add("");
                                         a.Add("three");
                                         a.Serialize(ar);
                                     }));
    seeds.Add("dword-array", Stored(READ_DWORD_ARRAY,
                                    [](CArchive& ar)
                                    {
                                        CDWordArray a;
                                        for (DWORD i = 0; i < 5; ++i)
                                            a.Add(i * 1000);
                                        a.Serialize(ar);
                                    }));
    seeds.Add("string-list", Stored(READ_STRING_LIST,
                                    [](CArchive& ar)
                                    {
                                        CStringList l;
                                        l.AddTail("a");
                                        l.AddTail("b");
                                        l.Serialize(ar);
                                    }));
    seeds.Add("string-map", Stored(READ_STRING_MAP,
                                   [](CArchive& ar)
                                   {
                                       CMapStringToString m;
                                       m.SetAt("key", "value");
                                       m.SetAt("other", "");
                                       m.Serialize(ar);
                                   }));
}
