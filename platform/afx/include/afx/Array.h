// CArray and the named arrays. Indexes outside the array throw CInvalidArgException*, as do
// negative sizes and counts. Loading from an archive replaces the contents.
#pragma once

#include "afx/Exception.h"
#include "afx/Object.h"
#include "afx/SerializeElements.h"
#include "afx/String.h"

#include <algorithm>
#include <iterator>
#include <vector>

// Keeps elements in one contiguous std::vector and presents it through signed indexes and
// framework-style calls. Element reads and writes go through Checked, which throws before the
// vector is touched, while the growing calls accept indexes past the end and fill the gap with
// value-initialised elements. Calls that may move the storage first copy whatever argument could
// lie inside it. Serialize writes the count and then the elements, and reads them back in that
// order. The named arrays below only fix the element type and add runtime class data; the two
// pointer arrays replace Serialize.
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject
{
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // Gives -1 for an empty array, so a loop running while i <= GetUpperBound() does no pass at
    // all.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // nGrowBy is accepted for the framework's signature; growth is geometric.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        if (nNewSize < 0)
            AfxThrowInvalidArgException();
        // Shrinking destroys the tail elements; growing value-initialises the new ones, so a BYTE
        // array gains zeros.
        m_data.resize(static_cast<size_t>(nNewSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_data[Checked(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_data[Checked(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }
    // An empty vector's data() need not be null, so emptiness is turned into a definite null here.
    // The pointer lasts only until a call that reallocates the vector.
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            AfxThrowInvalidArgException();
        TYPE value(newElement); // may refer into this array, which is about to move
        // With two elements, SetAtGrow(5, x) resizes to six: 2 to 4 get default values and 5
        // receives x.
        if (nIndex >= GetSize())
            m_data.resize(static_cast<size_t>(nIndex) + 1);
        m_data[static_cast<size_t>(nIndex)] = std::move(value);
    }
    INT_PTR Add(ARG_TYPE newElement)
    {
        m_data.push_back(newElement);
        return GetSize() - 1;
    }
    // Returns the index of the first appended element.
    INT_PTR Append(const CArray& src)
    {
        INT_PTR old = GetSize();
        if (&src == this)
        {
            // Reserving first keeps m_data.begin() valid while back_inserter appends to the vector
            // being read. The copy takes only the old count, so it does not run on into its own
            // output.
            m_data.reserve(m_data.size() * 2);
            std::copy_n(m_data.begin(), old, std::back_inserter(m_data));
        }
        else
        {
            m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        }
        return old;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_data = src.m_data;
    }
    // Inserting past the end grows the array with default elements up to nIndex.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0)
            AfxThrowInvalidArgException();
        // The argument may refer to an element of this array, and the resize below could move or
        // free it.
        TYPE value(newElement);
        if (nIndex > GetSize())
            m_data.resize(static_cast<size_t>(nIndex));
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), value);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (!pNewArray || nStartIndex < 0)
            AfxThrowInvalidArgException();
        // A separate copy lets an array be inserted into itself, since vector::insert does not
        // accept a range from its own elements.
        std::vector<TYPE> items(pNewArray->m_data);
        if (nStartIndex > GetSize())
            m_data.resize(static_cast<size_t>(nStartIndex));
        m_data.insert(m_data.begin() + nStartIndex, items.begin(), items.end());
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize())
            AfxThrowInvalidArgException();
        // RemoveAt(1, 2) on a, b, c, d leaves a, d. A count of zero erases nothing, even at nIndex
        // equal to the size.
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
        {
            ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
            SerializeElements<TYPE>(ar, GetData(), GetSize());
            return;
        }
        DWORD_PTR count = ar.ReadCount();
        // Grown a slice at a time: a damaged count meets the end of the data before it can
        // claim a huge block of memory.
        const size_t slice = std::max<size_t>(1, 65536 / sizeof(TYPE));
        m_data.clear();
        while (m_data.size() < count)
        {
            size_t from = m_data.size();
            // For BYTE, a count of 150000 is read as 65536, 65536 and 18928 elements. The minimum
            // slice of one keeps the loop advancing for types larger than 65536 bytes.
            m_data.resize(from + std::min<size_t>(slice, count - from));
            SerializeElements<TYPE>(ar, m_data.data() + from,
                                    static_cast<INT_PTR>(m_data.size() - from));
        }
    }

protected:
    // The signed test comes before the cast, because -1 as size_t would become a huge index.
    // GetSize() itself is refused too, so an empty array has no valid index.
    size_t Checked(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<size_t>(nIndex);
    }

    std::vector<TYPE> m_data;
};

// The expansion ends without a semicolon, so each use below supplies the one that closes the
// class.
#define NORVALE_NAMED_ARRAY(name, type, arg)                                                       \
    class name : public CArray<type, arg>                                                          \
    {                                                                                              \
        DECLARE_DYNAMIC(name)                                                                      \
    }

NORVALE_NAMED_ARRAY(CByteArray, BYTE, BYTE);
NORVALE_NAMED_ARRAY(CWordArray, WORD, WORD);
NORVALE_NAMED_ARRAY(CDWordArray, DWORD, DWORD);
NORVALE_NAMED_ARRAY(CUIntArray, UINT, UINT);
NORVALE_NAMED_ARRAY(CStringArray, CString, const CString&);

// Arrays of pointers hold addresses, which mean nothing in an archive: storing one throws
// CNotSupportedException*.
class CPtrArray : public CArray<void*, void*>
{
    DECLARE_DYNAMIC(CPtrArray)
public:
    void Serialize(CArchive& ar) override;
};

class CObArray : public CArray<CObject*, CObject*>
{
    DECLARE_DYNAMIC(CObArray)
public:
    void Serialize(CArchive& ar) override;
};
