// "Favorites": the favourites kept in "Favorites.dat", listed by number and name; renamed,
// deleted, saved from the connected sites and connected again. Close saves the file, Escape
// leaves it as it was. Run modally by the console's Favorites button. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"
#include "afx/Dialog.h"
#include "sites/FavoritesFile.h"

#include <functional>
#include <string>

class CFavoritesDlg : public CDialog
{
public:
    enum
    {
        IDD = 1018,
        IDC_LIST = 1285,
        IDC_DISPLAY_AFTER_CONNECT = 1291,
        IDC_SAVE_CURRENT = 1286,
        IDC_CONNECT = 1287,
        IDC_DELETE = 1288,
        IDC_EDIT = 3184,
    };
    // The console's part: fill an entry from the connected sites (false when none is
    // connected), and connect a favourite (true when a site was connected).
    using CurrentSet = std::function<bool(tagFAVORITE& favorite)>;
    using Connect = std::function<bool(const tagFAVORITE& favorite, BOOL bDisplayAfterConnect)>;
    // Asks for a name: empty for a new favourite, else the selected one's to rename; false when
    // cancelled or left unchanged. The dialogs 164 and 177 until set otherwise.
    using NameQuestion = std::function<bool(std::string& name)>;

    explicit CFavoritesDlg(CWnd* pParent = nullptr);

    void SetFilePath(const std::string& path) { m_strPath = path; }
    void SetCurrentSet(CurrentSet fill) { m_currentSet = std::move(fill); }
    void SetConnect(Connect connect) { m_connect = std::move(connect); }
    void SetNameQuestion(NameQuestion ask) { m_askName = std::move(ask); }
    // Whether the current site's session is connected as the dialog opens (Save current set is
    // offered only then). Before DoModal.
    void SetCurrentConnected(bool bConnected) { m_bCurrentConnected = bConnected; }

    BOOL LoadFavorites(const std::string& path);
    BOOL SaveFavorites(const std::string& path);
    const CFavoritesFile& GetFavorites() const { return m_file; }
    int GetSelected() const { return m_nSelected; }
    void Select(int nRow);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSaveCurrentSet();
    void OnConnectFavorite();
    void OnDeleteFavorite();
    void OnEditFavorite();
    void OnDisplayAfterConnect();

protected:
    void OnListClick(NMHDR* pNotify, LRESULT* pResult);
    void OnListDblClick(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    bool NameExists(const char* name) const;
    CListCtrl* List() const { return static_cast<CListCtrl*>(GetDlgItem(IDC_LIST)); }

    CFavoritesFile m_file;
    std::string m_strPath;
    int m_nSelected = -1; // 1-based, -1 when none
    std::string m_strSelectedName;
    CurrentSet m_currentSet;
    Connect m_connect;
    NameQuestion m_askName;
    bool m_bCurrentConnected = false;
};
