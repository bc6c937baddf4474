// CMap and the named maps: a hash table walked with GetStartPosition/GetNextAssoc. The table
// grows as entries are added, so adding during a walk may change the order of the rest of it.
#pragma once

#include "afx/Exception.h"
#include "afx/Object.h"
#include "afx/SerializeElements.h"
#include "afx/String.h"

#include <cstdint>
#include <type_traits>
#include <vector>

// Hash of plain keys (numbers, pointers); strings have theirs in "afx/String.h".
template <class ARG_KEY>
requires(std::is_integral_v<ARG_KEY> || std::is_pointer_v<ARG_KEY> || std::is_enum_v<ARG_KEY>) UINT
    HashKey(ARG_KEY key)
{
    ULONGLONG k;
    // The two kinds of key need different casts, and if constexpr compiles only the one that is
    // valid for the key type.
    if constexpr (std::is_pointer_v<ARG_KEY>)
        k = reinterpret_cast<std::uintptr_t>(key);
    else
        k = static_cast<ULONGLONG>(key);
    // Folds the high bits into the low ones, then spreads them by multiplying, so that keys
    // differing only in their upper bits still land in different buckets. Key 0 hashes to 0.
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<UINT>(k);
}

// A hash table with a chain of nodes in each bucket. KEY is the stored type and ARG_KEY the one
// passed in, so a HashKey for ARG_KEY must exist, KEY must be constructible from it, and the two
// must compare with ==. Nodes stay at one address from insertion to removal, even when the table
// grows, so pointers and references to values hold until their entry is removed.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap : public CObject
{
public:
    struct CPair
    {
        // Const because the bucket was chosen from the key; changing it in place would leave the
        // entry where Find no longer looks.
        const KEY key;
        VALUE value;
    };

protected:
    struct CAssoc : CPair
    {
        CAssoc* pNext;
        // The full hash, kept so that growing the table and stepping to the next bucket need not
        // hash the key again, and so that most mismatches are settled without comparing keys.
        UINT nHashValue;
    };

public:
    explicit CMap(INT_PTR nBlockSize = 10) {}
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    UINT GetHashTableSize() const { return static_cast<UINT>(m_buckets.size()); }
    // Sets the table size; only takes effect while the map is empty.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
    {
        // An empty map has no nodes in its buckets, so replacing them loses nothing. With entries
        // present, the call does nothing.
        if (m_nCount == 0 && hashSize > 0)
            m_buckets.assign(hashSize, nullptr);
    }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        const CAssoc* a = Find(key);
        // On a miss rValue is left as it was, so check the result before using it.
        if (!a)
            return FALSE;
        rValue = a->value;
        return TRUE;
    }
    const CPair* PLookup(ARG_KEY key) const { return Find(key); }
    CPair* PLookup(ARG_KEY key) { return Find(key); }

    // Adds the key with a default value when it is missing, so merely reading through this
    // operator can grow the map; use Lookup or PLookup to test for a key.
    VALUE& operator[](ARG_KEY key)
    {
        if (CAssoc* a = Find(key))
            return a->value;
        // The first insertion allocates the 17 default buckets. After that the table grows once it
        // averages two entries per bucket: with 34 entries in 17 buckets, the next new key
        // rehashes to 35.
        if (m_buckets.empty())
            m_buckets.assign(kDefaultHashSize, nullptr);
        else if (static_cast<size_t>(m_nCount) >= m_buckets.size() * 2)
            Rehash(m_buckets.size() * 2 + 1);
        UINT hash = HashKey(key);
        // Picked only after any rehash, since the bucket depends on the table size. The reference
        // lets the next line put the new node at the front of the chain.
        CAssoc*& head = m_buckets[hash % m_buckets.size()];
        head = new CAssoc{{KEY(key), VALUE()}, head, hash};
        ++m_nCount;
        return head->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL RemoveKey(ARG_KEY key)
    {
        if (m_buckets.empty())
            return FALSE;
        UINT hash = HashKey(key);
        // Follows the address of each link rather than the node, so removing the first node of a
        // chain needs no special case.
        for (CAssoc** link = &m_buckets[hash % m_buckets.size()]; *link; link = &(*link)->pNext)
        {
            if ((*link)->nHashValue == hash && (*link)->key == key)
            {
                CAssoc* gone = *link;
                *link = gone->pNext;
                delete gone;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        for (CAssoc*& head : m_buckets)
        {
            while (head)
            {
                // Read before the delete, as the link is inside the node being freed. The buckets
                // end up null but stay allocated, so the table keeps its size.
                CAssoc* next = head->pNext;
                delete head;
                head = next;
            }
        }
        m_nCount = 0;
    }

    POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(FirstFrom(0)); }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        if (!rNextPosition)
            AfxThrowInvalidArgException();
        const CAssoc* a = reinterpret_cast<const CAssoc*>(rNextPosition);
        rKey = a->key;
        rValue = a->value;
        // The position moves on before the caller sees the entry, so the key just returned can be
        // removed without breaking the walk. After the last entry it becomes null.
        rNextPosition = reinterpret_cast<POSITION>(Next(a));
    }
    const CPair* PGetFirstAssoc() const { return FirstFrom(0); }
    CPair* PGetFirstAssoc() { return FirstFrom(0); }
    const CPair* PGetNextAssoc(const CPair* pAssoc) const
    {
        // Null in gives null out, unlike GetNextAssoc, which throws. A pair must come from this
        // map, because it is cast back to the node it is part of.
        return pAssoc ? Next(static_cast<const CAssoc*>(pAssoc)) : nullptr;
    }
    CPair* PGetNextAssoc(const CPair* pAssoc)
    {
        return pAssoc ? Next(static_cast<const CAssoc*>(pAssoc)) : nullptr;
    }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
        {
            ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
            for (CAssoc* a = FirstFrom(0); a; a = Next(a))
            {
                // The key inside the node is const, so a modifiable copy is what gets passed on.
                KEY key(a->key);
                SerializeElements<KEY>(ar, &key, 1);
                SerializeElements<VALUE>(ar, &a->value, 1);
            }
            return;
        }
        for (DWORD_PTR n = ar.ReadCount(); n > 0; --n)
        {
            KEY key{};
            VALUE value{};
            SerializeElements<KEY>(ar, &key, 1);
            SerializeElements<VALUE>(ar, &value, 1);
            // Loading merges into the map: a key already present has its value replaced, and other
            // existing entries stay.
            SetAt(key, value);
        }
    }

protected:
    static constexpr UINT kDefaultHashSize = 17;

    CAssoc* Find(ARG_KEY key) const
    {
        // A map has no buckets until its first insertion or InitHashTable, and the modulo below
        // would then divide by zero.
        if (m_buckets.empty())
            return nullptr;
        UINT hash = HashKey(key);
        for (CAssoc* a = m_buckets[hash % m_buckets.size()]; a; a = a->pNext)
        {
            if (a->nHashValue == hash && a->key == key)
                return a;
        }
        return nullptr;
    }
    CAssoc* FirstFrom(size_t bucket) const
    {
        for (; bucket < m_buckets.size(); ++bucket)
        {
            if (m_buckets[bucket])
                return m_buckets[bucket];
        }
        return nullptr;
    }
    CAssoc* Next(const CAssoc* a) const
    {
        // At the end of a chain the saved hash gives the current bucket, and the search goes on
        // from the one after. With hash 40 and 17 buckets that is bucket 6, so it resumes at 7;
        // past the last bucket FirstFrom gives null.
        return a->pNext ? a->pNext : FirstFrom(a->nHashValue % m_buckets.size() + 1);
    }
    void Rehash(size_t size)
    {
        // Allocated before any node is touched, so if this throws the old table is still whole.
        std::vector<CAssoc*> buckets(size, nullptr);
        for (CAssoc* head : m_buckets)
        {
            while (head)
            {
                // Saved first because pNext is about to be pointed into the new chain. Nodes are
                // relinked, not copied: hash 40 goes from bucket 6 of 17 to bucket 5 of 35. Chains
                // can come out in a different order.
                CAssoc* next = head->pNext;
                CAssoc*& slot = buckets[head->nHashValue % size];
                head->pNext = slot;
                slot = head;
                head = next;
            }
        }
        m_buckets.swap(buckets);
    }

    std::vector<CAssoc*> m_buckets;
    INT_PTR m_nCount = 0;
};

#define NORVALE_NAMED_MAP(name, key, arg_key, value, arg_value)                                    \
    class name : public CMap<key, arg_key, value, arg_value>                                       \
    {                                                                                              \
        DECLARE_DYNAMIC(name)                                                                      \
    }

// Lookups take a plain string pointer, while the map stores its own CString made from it when the
// key is added.
NORVALE_NAMED_MAP(CMapStringToString, CString, LPCTSTR, CString, LPCTSTR);

// Maps holding pointers mean nothing in an archive: storing one throws CNotSupportedException*.
#define NORVALE_POINTER_MAP(name, key, arg_key, value, arg_value)                                  \
    class name : public CMap<key, arg_key, value, arg_value>                                       \
    {                                                                                              \
        DECLARE_DYNAMIC(name)                                                                      \
    public:                                                                                        \
        void Serialize(CArchive& ar) override;                                                     \
    }

// In this and the maps below, pointers are stored as bare addresses: removing an entry frees the
// node but not the object pointed to.
NORVALE_POINTER_MAP(CMapStringToPtr, CString, LPCTSTR, void*, void*);
NORVALE_POINTER_MAP(CMapStringToOb, CString, LPCTSTR, CObject*, CObject*);
NORVALE_POINTER_MAP(CMapWordToPtr, WORD, WORD, void*, void*);
NORVALE_POINTER_MAP(CMapWordToOb, WORD, WORD, CObject*, CObject*);
// Pointer keys are hashed and compared by address, so two equal objects at different addresses are
// separate keys.
NORVALE_POINTER_MAP(CMapPtrToPtr, void*, void*, void*, void*);
NORVALE_POINTER_MAP(CMapPtrToWord, void*, void*, WORD, WORD);
