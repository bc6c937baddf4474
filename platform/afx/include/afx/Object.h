// CObject and the run-time class information behind IsKindOf, RUNTIME_CLASS and dynamic creation.
#pragma once

#include "win/WinTypes.h"

class CArchive;
class CObject;

// An element's place in a list or map, valid until that element is removed.
typedef struct __POSITION* POSITION;

// One record per class, linked to its base's record through m_pBaseClass. IMPLEMENT_RUNTIMECLASS
// fills it by position, so the order of the fields must match that macro, and the struct must stay
// an aggregate.
struct CRuntimeClass
{
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF: not serialisable
    // Null for classes set up with IMPLEMENT_DYNAMIC, which therefore cannot be created by name.
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass; // every class with run-time information, for FromName

    // A new object of this class, or null when the class cannot be created dynamically.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    // The class registered under that name, or null.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
    static CObject* CreateObject(LPCSTR lpszClassName);
};

// Puts a class into the list FromName searches; one static instance per class.
struct AFX_CLASSINIT
{
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

class CObject
{
public:
    // Named to fit RUNTIME_CLASS, so that CObject can itself be given as the base class in the
    // IMPLEMENT macros.
    static CRuntimeClass classCObject;

    virtual ~CObject() = default;
    // A class without a DECLARE macro inherits the answer of its nearest base that has one, so its
    // objects cannot be told from that base by run-time class.
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

// RUNTIME_CLASS(CFile) becomes (&CFile::classCFile). The name is pasted into an identifier, so it
// must be plain, without a namespace qualifier.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public, so members declared after it are public until the next access
// label. It brings its own final semicolon.
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static CRuntimeClass class##class_name;                                                        \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// The record has only constant initialisers, so it is complete before any AFX_CLASSINIT
// constructor runs, whatever the order of the source files. Use it in exactly one source file per
// class, or the static member is defined twice.
#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                       \
    CRuntimeClass class_name::class##class_name = {                                                \
        #class_name, static_cast<int>(sizeof(class_name)), wSchema,                                \
        pfnNew,      RUNTIME_CLASS(base_class_name),       nullptr};                               \
    static const AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);                 \
    CRuntimeClass* class_name::GetRuntimeClass() const                                             \
    {                                                                                              \
        return RUNTIME_CLASS(class_name);                                                          \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// Needs a class that is not abstract and has a default constructor. The schema stays 0xFFFF, so
// its objects can be created by name but do not count as serialisable.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* class_name::CreateObject()                                                            \
    {                                                                                              \
        return new class_name;                                                                     \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// Differs from IMPLEMENT_DYNCREATE only in storing the caller's schema number. Do not pass 0xFFFF,
// which marks a class as not serialisable.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                     \
    CObject* class_name::CreateObject()                                                            \
    {                                                                                              \
        return new class_name;                                                                     \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)
