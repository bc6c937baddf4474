// CStdioFile: a buffered file with line reading and writing. In text mode (the default unless
// typeBinary is given) lines are written with "\r\n" as the station's text files have them,
// and both "\r\n" and "\n" end a line when reading.
#pragma once

#include "afx/File.h"

#include <cstdio>

class CStdioFile : public CFile
{
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;

    // Writes the text; in text mode a "\n" not already after "\r" becomes "\r\n".
    virtual void WriteString(LPCTSTR lpsz);
    // The next line without its end; FALSE at the end of the file.
    virtual BOOL ReadString(CString& rString);
    // Up to nMax - 1 bytes of the next line, its "\n" kept (a "\r\n" given as "\n" in text
    // mode); null at the end of the file.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    FILE* m_pStream = nullptr;

private:
    [[noreturn]] void ThrowStreamError() const;
    // One byte of the stream, or EOF.
    int GetByte();

    bool m_bText = true;
};
