// "Select Media": the folder and file name of the AVI file an AVI backup writes. It edits the
// backup dialog's record, which holds a default already. UI thread only.
#pragma once

#include "afx/Dialog.h"
#include "setup/BackupRecords.h"

#include <string>
#include <vector>

class CSelectMediaDlg : public CDialog
{
public:
    enum
    {
        IDD = 1017,
        IDC_MEDIA_GROUP = 1204,
        IDC_FOLDER_LABEL = 1819,
        IDC_FOLDER = 2126,
        IDC_BROWSE = 1606,
        IDC_FILE_LABEL = 1820,
        IDC_FILE_NAME = 2127,
    };
    // Longest path (folder, separator and file name) an AVI file may have.
    static constexpr size_t MAX_AVI_PATH = 259;

    explicit CSelectMediaDlg(CWnd* pParent);
    // Runs the dialog on the record; on IDOK the record holds the new file name, folder and
    // drive letter (its chosen flag is left as it was).
    INT_PTR RunModal(tagAVIMEDIA* pMedia);
    // TRUE: the site writes the file, in a folder of its own: the station's folders are not
    // offered, and the folder needs a drive ("x:") but not one of the station's.
    void SetSiteFolder(BOOL bSite) { m_bSiteFolder = bSite; }

    // Whether a folder and file name as typed may be taken, given the station's drive names
    // ("c:"...).
    static BOOL IsInputValid(const std::string& folder, const std::string& fileName,
                             const std::vector<std::string>& driveNames);
    // The same for a folder of the site's.
    static BOOL IsSiteInputValid(const std::string& folder, const std::string& fileName);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnBrowse();
    void OnEditChange();
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    // The edits' folder and file name pass the check that fits where the file goes.
    BOOL IsTypedInputValid() const;
    void UpdateOk();

    tagAVIMEDIA* m_pMedia = nullptr;
    std::string m_strFileName;
    std::string m_strFolder;
    char m_cDrive = 0;
    std::vector<std::string> m_driveNames;
    BOOL m_bSiteFolder = FALSE;
};
