// The bookmark dialog of the search window: the played site's bookmarks, each a minute of its
// local time with a description the operator types into the list. Added at the play position,
// deleted, used to move playback, and written to the site's "Bookmark.qbk" on OK, the only way
// out. User-interface thread.
#pragma once

#include "afx/Dialog.h"
#include "search/Bookmarks.h"
#include "search/EditListCtrl.h"

#include <string>

class CBookmarkHost;

class CBookmarkDlg : public CDialog
{
public:
    enum
    {
        IDD = 270,
        IDC_LIST = 1,
        IDC_ADD = 1605,
        IDC_TITLE = 1667,
        IDC_DELETE = 1670,
        IDC_DELETE_ALL = 1671,
        IDC_GOTO = 1672,
    };
    enum
    {
        TIME_COLUMN = 0,
        DESCRIPTION_COLUMN = 1,
    };

    CBookmarkDlg(CBookmarkHost* pHost, CWnd* pParent);

    // The rows as the list holds them now.
    bookmark::Rows GetRows() const;
    CEditListCtrl& GetList() { return m_list; }

protected:
    BOOL OnInitDialog() override;
    // Saves, then closes; a failed save is reported and may be tried again.
    void OnOK() override;
    // Esc and the close box leave the dialog open: it closes only through OK.
    void OnCancel() override {}
    void OnAdd();
    void OnDelete();
    void OnDeleteAll();
    void OnGoto();
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    void CreateList();
    void LoadBookmarks();
    void InsertRow(int nRow, const bookmark::Row& row);
    int FirstSelected() const;
    int Notice(const char* pszKey, UINT nType);

    CBookmarkHost* m_pHost;
    CEditListCtrl m_list;
    std::string m_strFolder;
    // The file could not be read: it is kept as it is and OK writes nothing over it.
    BOOL m_bFileRefused = FALSE;
};
