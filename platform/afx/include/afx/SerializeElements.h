// How collections write their elements to an archive: plain values as their bytes, strings
// with their length prefix. Loading checks that every byte is there.
#pragma once

#include "afx/Archive.h"
#include "afx/Exception.h"

#include <algorithm>
#include <type_traits>

template <class TYPE> void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    // Elements that are more than plain bytes need a SerializeElements of their own; without
    // one a collection of them still compiles but refuses to be archived.
    if constexpr (!std::is_trivially_copyable_v<TYPE>)
    {
        if (nCount > 0)
            AfxThrowNotSupportedException();
    }
    else
    {
        BYTE* p = reinterpret_cast<BYTE*>(pElements);
        ULONGLONG left = static_cast<ULONGLONG>(nCount) * sizeof(TYPE);
        while (left)
        {
            UINT n = static_cast<UINT>(std::min<ULONGLONG>(left, 0x40000000));
            if (ar.IsStoring())
                ar.Write(p, n);
            else if (ar.Read(p, n) != n)
                AfxThrowArchiveException(CArchiveException::endOfFile);
            p += n;
            left -= n;
        }
    }
}

template <> inline void SerializeElements<CString>(CArchive& ar, CString* pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; ++i)
    {
        if (ar.IsStoring())
            ar << pElements[i];
        else
            ar >> pElements[i];
    }
}
