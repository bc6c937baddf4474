/*
 * Keeps a linked list of class descriptions, which lets code test an object's ancestry and create
 * objects from a class name. AFX_CLASSINIT objects add entries at the head, FromName searches from
 * there, and IsDerivedFrom follows the separate chain of base classes.
 */
#include "afx/Object.h"

#include <cstring>
#include <mutex>

namespace
{
// Classes register during static initialisation and are looked up later; the lock keeps
// registration from libraries loaded at run time safe.
std::mutex& ClassListLock()
{
    static std::mutex lock;
    return lock;
}

// A local static is ready at its first use, so classes in other source files can register
// whichever file is initialised first.
CRuntimeClass*& ClassListHead()
{
    static CRuntimeClass* head = nullptr;
    return head;
}
} // namespace

CRuntimeClass CObject::classCObject = {
    "CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr, nullptr};
static const AFX_CLASSINIT _init_CObject(&CObject::classCObject);

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    std::lock_guard<std::mutex> guard(ClassListLock());
    pNewClass->m_pNextClass = ClassListHead();
    ClassListHead() = pNewClass;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// A class counts as derived from itself. A null argument gives FALSE, because the loop ends before
// it would compare null.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
    {
        if (p == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    std::lock_guard<std::mutex> guard(ClassListLock());
    for (CRuntimeClass* p = ClassListHead(); p; p = p->m_pNextClass)
    {
        if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0)
            return p;
    }
    return nullptr;
}

// FromName has released the lock by the time the object is created, so a constructor may itself
// look up classes.
CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* p = FromName(lpszClassName);
    return p ? p->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

// Schema 0xFFFF marks a class that cannot be serialised, as in CObject's own entry.
BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}
