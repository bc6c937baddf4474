// CStdioFile: a CFile with line reading and writing, reads buffered. In text mode (the default
// unless typeBinary is given) lines are written with "\r\n" as the station's text files have
// them, and both "\r\n" and "\n" end a line when reading.
#pragma once

#include "afx/File.h"

#include <vector>

class CStdioFile : public CFile
{
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);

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
    void SetLength(ULONGLONG dwNewLen) override;
    void Close() override;
    void Abort() override;

private:
    // One byte of the file, or -1 at its end.
    int GetByte();
    // Gives the bytes read ahead back to the file, so its position is the caller's again.
    void DropReadAhead();

    bool m_bText = true;
    std::vector<char> m_readAhead;
    size_t m_nNext = 0; // next unread byte in m_readAhead
};
