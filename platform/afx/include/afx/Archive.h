// CArchive: the framework's binary serialisation over a CFile (a disk file or a CMemFile).
// Numbers are little-endian in their own width; counts are a WORD, or 0xFFFF and a DWORD
// (0xFFFFFFFF and a 64-bit value beyond that); a string is its length (a BYTE, or 0xFF and a
// WORD, or 0xFF, 0xFFFF and a DWORD) and its bytes. Loading past the end or a malformed stream
// throws CArchiveException*.
#pragma once

#include "afx/ArchiveException.h"
#include "afx/String.h"

#include <vector>

class CFile;

class CArchive
{
public:
    enum Mode : UINT
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2,
    };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    // Writes what is buffered (storing) or gives unread bytes back to the file (loading), then
    // detaches from the file, which stays open.
    void Close();
    // Detaches without writing; nothing is thrown.
    void Abort();
    void Flush();

    // Up to nMax bytes; fewer only at the end of the file.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);

    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();

    // Text lines: WriteString writes the text as it is; ReadString reads up to "\n" and drops
    // it and a "\r" before it. FALSE at the end of the file.
    void WriteString(LPCTSTR lpsz);
    BOOL ReadString(CString& rString);

    CArchive& operator<<(bool b) { return operator<<(static_cast<BYTE>(b ? 1 : 0)); }
    CArchive& operator<<(char ch) { return WriteRaw(&ch, sizeof ch); }
    CArchive& operator<<(BYTE by) { return WriteRaw(&by, sizeof by); }
    CArchive& operator<<(SHORT n) { return WriteRaw(&n, sizeof n); }
    CArchive& operator<<(WORD w) { return WriteRaw(&w, sizeof w); }
    CArchive& operator<<(LONG l) { return WriteRaw(&l, sizeof l); }
    CArchive& operator<<(DWORD dw) { return WriteRaw(&dw, sizeof dw); }
    CArchive& operator<<(LONGLONG n) { return WriteRaw(&n, sizeof n); }
    CArchive& operator<<(ULONGLONG n) { return WriteRaw(&n, sizeof n); }
    CArchive& operator<<(float f) { return WriteRaw(&f, sizeof f); }
    CArchive& operator<<(double d) { return WriteRaw(&d, sizeof d); }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(LPCSTR psz) { return operator<<(CString(psz)); }

    CArchive& operator>>(bool& b);
    CArchive& operator>>(char& ch) { return ReadRaw(&ch, sizeof ch); }
    CArchive& operator>>(BYTE& by) { return ReadRaw(&by, sizeof by); }
    CArchive& operator>>(SHORT& n) { return ReadRaw(&n, sizeof n); }
    CArchive& operator>>(WORD& w) { return ReadRaw(&w, sizeof w); }
    CArchive& operator>>(LONG& l) { return ReadRaw(&l, sizeof l); }
    CArchive& operator>>(DWORD& dw) { return ReadRaw(&dw, sizeof dw); }
    CArchive& operator>>(LONGLONG& n) { return ReadRaw(&n, sizeof n); }
    CArchive& operator>>(ULONGLONG& n) { return ReadRaw(&n, sizeof n); }
    CArchive& operator>>(float& f) { return ReadRaw(&f, sizeof f); }
    CArchive& operator>>(double& d) { return ReadRaw(&d, sizeof d); }
    CArchive& operator>>(CString& s);

private:
    CArchive& WriteRaw(const void* p, UINT n);
    // Exactly n bytes or CArchiveException (endOfFile).
    CArchive& ReadRaw(void* p, UINT n);
    void FillBuffer();
    [[noreturn]] void Throw(int cause) const;

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buf;
    size_t m_nCur = 0; // loading: next unread byte in m_buf
    size_t m_nEnd = 0; // loading: bytes held; storing: bytes waiting to be written
};
