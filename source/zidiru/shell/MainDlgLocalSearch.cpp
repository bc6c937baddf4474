// Search with no site connected: the Search Mode Select dialog chooses a data set of the
// station's own recordings (backup data, a recorder's removable disk, the live pictures the
// station stored, data kept from remote searches) and the console plays it in its grid, with
// its sound, through the play thread of that source.
#include "shell/MainDlg.h"

#include "qdb/QIFManager.h"
#include "qdb/QUtil.h"
#include "search/SearchModeSelectDlg.h"

namespace
{
// A data set's folder is named by its site's id; an id whose first three fields are zero names
// no site.
bool IsSiteId(const GUID& id)
{
    return id.Data1 != 0 || id.Data2 != 0 || id.Data3 != 0;
}
} // namespace

void CMainDlg::OnLocalSearch()
{
    std::string folder;
    CTime start;
    {
        CSearchModeSelectDlg dialog(nullptr, this);
        g_bSearchSourceDialogOpen = 1;
        const INT_PTR result = dialog.RunModal();
        g_bSearchSourceDialogOpen = 0;
        if (result != IDOK || dialog.GetDataSetName().empty())
            return; // cancelled, or OK with no row chosen
        folder = dialog.GetSourceFolder() + "\\" + dialog.GetDataSetName();
        start = dialog.GetStartTime();
    }
    ReskinFrameButtons();
    EnterLocalDataSet(m_nSearchSource, folder, start);
}

BOOL CMainDlg::EnterLocalDataSet(int nSourceType, const std::string& folder, const CTime& start)
{
    const size_t slash = folder.find_last_of('\\');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    CQIFManager site;
    GUID id{};
    if (!site.ReadQIF((folder + "\\qsinfo.qif").c_str(), 0) ||
        !CQUtil::StringToSUID(name.c_str(), &id) || !IsSiteId(id))
        return FALSE;
    return EnterLocalSearchMode(nSourceType, folder.c_str(), id, site, 0, start);
}
