// CList and the named lists: a doubly linked list walked with POSITION values. Taking the head
// or tail of an empty list, or using a null POSITION where an element is needed, throws
// CInvalidArgException*. Loading from an archive appends to the list.
#pragma once

#include "afx/Exception.h"
#include "afx/Object.h"
#include "afx/SerializeElements.h"
#include "afx/String.h"

// Keeps elements in separately allocated nodes linked both ways, and hands out node addresses as
// opaque POSITION values. Insertions go through Link and removals through Unlink, which between
// them keep the head, the tail and the count in agreement. NodeOf turns a POSITION back into a
// node and rejects null, but it cannot recognise a position whose element has been removed, so
// callers must drop those. Other elements' positions stay valid across insertions and removals,
// because nodes never move.
template <class TYPE, class ARG_TYPE = const TYPE&> class CList : public CObject
{
    struct CNode
    {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    CList() = default;
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return NodeOf(m_pNodeHead)->data; }
    const TYPE& GetHead() const { return NodeOf(m_pNodeHead)->data; }
    TYPE& GetTail() { return NodeOf(m_pNodeTail)->data; }
    const TYPE& GetTail() const { return NodeOf(m_pNodeTail)->data; }

    TYPE RemoveHead()
    {
        CNode* node = NodeOf(m_pNodeHead);
        // The value is moved out before Unlink deletes the node that holds it. On an empty list
        // NodeOf has already thrown, so nothing changes.
        TYPE value(std::move(node->data));
        Unlink(node);
        return value;
    }
    TYPE RemoveTail()
    {
        CNode* node = NodeOf(m_pNodeTail);
        TYPE value(std::move(node->data));
        Unlink(node);
        return value;
    }

    POSITION AddHead(ARG_TYPE newElement) { return Link(newElement, nullptr, m_pNodeHead); }
    POSITION AddTail(ARG_TYPE newElement) { return Link(newElement, m_pNodeTail, nullptr); }
    void AddHead(const CList* pNewList)
    {
        if (!pNewList)
            AfxThrowInvalidArgException();
        // Working from a copy lets a list be added to itself, since the source would otherwise
        // grow while it is being read.
        CList copy;
        copy.AddTail(pNewList);
        // Walks backwards because each AddHead goes in front of the last: putting 1, 2 before 3, 4
        // adds 2 first, then 1, giving 1, 2, 3, 4.
        for (CNode* n = copy.m_pNodeTail; n; n = n->pPrev)
            AddHead(n->data);
    }
    void AddTail(const CList* pNewList)
    {
        if (!pNewList)
            AfxThrowInvalidArgException();
        // Counted first, so adding a list to itself ends.
        INT_PTR n = pNewList->m_nCount;
        // The count, not a null link, ends the loop. For 1, 2 added to itself n is 2, so it stops
        // at 1, 2, 1, 2 although more nodes now follow.
        for (CNode* p = pNewList->m_pNodeHead; n-- > 0; p = p->pNext)
            AddTail(p->data);
    }
    void RemoveAll()
    {
        // Unlink moves m_pNodeHead on to the next node each time, which is what ends the loop.
        // Elements that are pointers are dropped without deleting what they point to.
        while (m_pNodeHead)
            Unlink(m_pNodeHead);
    }

    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pNodeTail); }
    // Returns the current element and moves rPosition to the next, which is null after the last,
    // so walks loop while the position is not null. To remove during a walk, save the position
    // before this call and pass the saved one to RemoveAt.
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* node = NodeOf(rPosition);
        rPosition = reinterpret_cast<POSITION>(node->pNext);
        return node->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* node = NodeOf(rPosition);
        rPosition = reinterpret_cast<POSITION>(node->pNext);
        return node->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* node = NodeOf(rPosition);
        rPosition = reinterpret_cast<POSITION>(node->pPrev);
        return node->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* node = NodeOf(rPosition);
        rPosition = reinterpret_cast<POSITION>(node->pPrev);
        return node->data;
    }
    TYPE& GetAt(POSITION position) { return NodeOf(position)->data; }
    const TYPE& GetAt(POSITION position) const { return NodeOf(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { NodeOf(pos)->data = newElement; }
    void RemoveAt(POSITION position) { Unlink(NodeOf(position)); }

    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        // A null position means the front of the list here, and the end of the list in
        // InsertAfter, instead of throwing.
        if (!position)
            return AddHead(newElement);
        CNode* node = NodeOf(position);
        return Link(newElement, node->pPrev, node);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        if (!position)
            return AddTail(newElement);
        CNode* node = NodeOf(position);
        return Link(newElement, node, node->pNext);
    }

    // The first element equal to searchValue after startAfter (from the head when null).
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        // The search begins after startAfter, so passing back the position just found gives the
        // next match rather than the same one.
        CNode* node = startAfter ? NodeOf(startAfter)->pNext : m_pNodeHead;
        for (; node; node = node->pNext)
        {
            if (node->data == searchValue)
                return reinterpret_cast<POSITION>(node);
        }
        return nullptr;
    }
    // The position of the nIndex-th element, or null when there is none.
    POSITION FindIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        // Steps from the head one node at a time, so the cost grows with the index; use GetNext to
        // visit the whole list.
        CNode* node = m_pNodeHead;
        while (nIndex-- > 0)
            node = node->pNext;
        return reinterpret_cast<POSITION>(node);
    }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
        {
            // The count goes first because loading reads it to know how many elements follow.
            ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
            for (CNode* node = m_pNodeHead; node; node = node->pNext)
                SerializeElements<TYPE>(ar, &node->data, 1);
            return;
        }
        for (DWORD_PTR n = ar.ReadCount(); n > 0; --n)
        {
            // A fresh value for each element keeps anything from the previous one from carrying
            // over.
            TYPE value{};
            SerializeElements<TYPE>(ar, &value, 1);
            AddTail(value);
        }
    }

private:
    static CNode* NodeOf(POSITION position)
    {
        if (!position)
            AfxThrowInvalidArgException();
        return reinterpret_cast<CNode*>(position);
    }
    // Lets the head and tail pointers use the same null check, which is how GetHead or RemoveTail
    // on an empty list comes to throw.
    static CNode* NodeOf(CNode* node) { return NodeOf(reinterpret_cast<POSITION>(node)); }

    // A null prev makes the new node the head and a null next makes it the tail, so in an empty
    // list it becomes both. The caller must pass two neighbours that are adjacent.
    POSITION Link(ARG_TYPE newElement, CNode* prev, CNode* next)
    {
        CNode* node = new CNode{next, prev, TYPE(newElement)};
        (prev ? prev->pNext : m_pNodeHead) = node;
        (next ? next->pPrev : m_pNodeTail) = node;
        ++m_nCount;
        return reinterpret_cast<POSITION>(node);
    }
    // Joins the neighbours to each other, or moves the head or tail when there is none on that
    // side, before the node is freed.
    void Unlink(CNode* node)
    {
        (node->pPrev ? node->pPrev->pNext : m_pNodeHead) = node->pNext;
        (node->pNext ? node->pNext->pPrev : m_pNodeTail) = node->pPrev;
        --m_nCount;
        delete node;
    }

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    // Changed only in Link and Unlink; FindIndex and Serialize depend on it matching the number of
    // nodes.
    INT_PTR m_nCount = 0;
};

class CStringList : public CList<CString, const CString&>
{
    DECLARE_DYNAMIC(CStringList)
};

// Lists of pointers hold addresses, which mean nothing in an archive: storing one throws
// CNotSupportedException*.
class CPtrList : public CList<void*, void*>
{
    DECLARE_DYNAMIC(CPtrList)
public:
    void Serialize(CArchive& ar) override;
};

// Holds the addresses only: removing an element, or destroying the list, leaves the CObject itself
// for its owner to delete.
class CObList : public CList<CObject*, CObject*>
{
    DECLARE_DYNAMIC(CObList)
public:
    void Serialize(CArchive& ar) override;
};
