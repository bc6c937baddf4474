// CMemFile: a file in memory, growing in steps of nGrowBytes. It may also work on a caller's
// buffer (Attach or the buffer constructor); with a step of 0 such a buffer never grows and a
// write past its end throws CFileException* (diskFull). Detach hands the bytes to the caller,
// who frees them with free().
#pragma once

#include "afx/File.h"

class CMemFile : public CFile
{
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    BYTE* Detach();

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override { return m_nPosition; }
    ULONGLONG GetLength() const override { return m_nFileSize; }
    void SetLength(ULONGLONG dwNewLen) override;
    void Flush() override {}
    void Close() override;
    void Abort() override { Close(); }

private:
    void GrowFile(ULONGLONG dwNewLen);
    void Free();

    UINT m_nGrowBytes;
    BYTE* m_lpBuffer = nullptr;
    ULONGLONG m_nBufferSize = 0;
    ULONGLONG m_nFileSize = 0;
    ULONGLONG m_nPosition = 0;
    BOOL m_bAutoDelete = TRUE; // the buffer is ours to free
};
