/*
 * Gives the array, list and map classes their runtime class data and defines Serialize for those
 * that hold pointers or objects. Each Serialize defined here throws CNotSupportedException before
 * touching the archive, so such a collection can be neither stored nor loaded through it.
 */
#include "afx/Array.h"
#include "afx/List.h"
#include "afx/Map.h"

// Each line names a class and its base for runtime type checks; the base must match the real one,
// or those checks follow the wrong chain.
IMPLEMENT_DYNAMIC(CByteArray, CObject)
IMPLEMENT_DYNAMIC(CWordArray, CObject)
IMPLEMENT_DYNAMIC(CDWordArray, CObject)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CStringArray, CObject)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_DYNAMIC(CObArray, CObject)
IMPLEMENT_DYNAMIC(CStringList, CObject)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_DYNAMIC(CObList, CObject)
IMPLEMENT_DYNAMIC(CMapStringToString, CObject)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapStringToOb, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToOb, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)

void CPtrArray::Serialize(CArchive&)
{
    AfxThrowNotSupportedException();
}

void CObArray::Serialize(CArchive&)
{
    AfxThrowNotSupportedException();
}

void CPtrList::Serialize(CArchive&)
{
    AfxThrowNotSupportedException();
}

void CObList::Serialize(CArchive&)
{
    AfxThrowNotSupportedException();
}

// Stamps out the same throwing Serialize for each map class listed below, so a change here alters
// all of them.
#define NORVALE_POINTER_MAP_SERIALIZE(name)                                                        \
    void name::Serialize(CArchive&)                                                                \
    {                                                                                              \
        AfxThrowNotSupportedException();                                                           \
    }

NORVALE_POINTER_MAP_SERIALIZE(CMapStringToPtr)
NORVALE_POINTER_MAP_SERIALIZE(CMapStringToOb)
NORVALE_POINTER_MAP_SERIALIZE(CMapWordToPtr)
NORVALE_POINTER_MAP_SERIALIZE(CMapWordToOb)
NORVALE_POINTER_MAP_SERIALIZE(CMapPtrToPtr)
NORVALE_POINTER_MAP_SERIALIZE(CMapPtrToWord)
