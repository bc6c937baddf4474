// CFileDialog: asks for a file to open or a name to save under, in the framework's own (not the
// desktop's) file dialog. The process's current folder never changes, whatever the flags say.
// Tests answer it with AfxSetFileDialogHook instead of showing it. UI thread only.
#pragma once

#include "afx/Wnd.h"

#include <functional>
#include <string>

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_NOVALIDATE 0x00000100
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

// The parts of the Win32 record a program sets before DoModal.
typedef struct tagOFNA
{
    HWND hwndOwner;
    LPCSTR lpstrFilter;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    LPCSTR lpstrDefExt;
} OPENFILENAME, *LPOPENFILENAME;

class CFileDialog : public CCmdTarget
{
public:
    // The filter is "text|pattern|text|pattern||" (patterns separated by ';'); the file name is a
    // path of the program (station or Linux path) shown at first.
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                         LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    ~CFileDialog() override;

    // IDOK with the chosen path, IDCANCEL when the user gave none.
    virtual INT_PTR DoModal();
    // The chosen file: full path, name, name without extension, extension (no dot).
    CString GetPathName() const { return m_strPath; }
    CString GetFileName() const;
    CString GetFileTitle() const;
    CString GetFileExt() const;

    OPENFILENAME m_ofn{};

private:
    BOOL m_bOpen;
    std::string m_strFilter;
    std::string m_strDefExt;
    std::string m_strFileName;
    CString m_strPath;
};

// What a file dialog asked, for the test hook.
struct AfxFileDialogInfo
{
    HWND owner;
    BOOL open;              // open (TRUE) or save
    std::string title;      // empty: the usual caption
    std::string filter;     // as the program gave it
    std::string fileName;   // the name shown at first
    std::string initialDir; // as the program gave it
    DWORD flags;
};
// Answers every file dialog with the hook instead of showing it: IDOK with path set to the chosen
// file, or IDCANCEL (null: show them).
void AfxSetFileDialogHook(std::function<INT_PTR(const AfxFileDialogInfo&, std::string& path)> hook);
