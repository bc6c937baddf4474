// CPathDialog: asks for a folder, in the framework's own folder dialog. The chosen folder comes
// back as a path of the program ("d:\qdb\x" when it lies in a drive's folder). The process's
// current folder never changes. Tests answer it with AfxSetPathDialogHook. UI thread only.
#pragma once

#include "afx/Wnd.h"

#include <functional>
#include <string>

class CPathDialog
{
public:
    // Caption and instruction may be null (the usual caption, no instruction); the initial
    // folder is a path of the program, shown at first when it exists.
    CPathDialog(LPCTSTR lpszCaption, LPCTSTR lpszInstruction, LPCTSTR lpszInitialFolder,
                CWnd* pParent = nullptr);

    // IDOK with a folder chosen, IDCANCEL otherwise.
    INT_PTR DoModal();
    CString GetPathName() const { return m_strPath; }

private:
    std::string m_strCaption;
    std::string m_strInstruction;
    std::string m_strInitial;
    HWND m_hOwner;
    CString m_strPath;
};

// Answers every folder dialog instead of showing it: given the initial folder, IDOK with path set
// to the chosen folder (a path of the program or a Linux path), or IDCANCEL (null: show them).
void AfxSetPathDialogHook(
    std::function<INT_PTR(const std::string& initialFolder, std::string& path)> hook);
