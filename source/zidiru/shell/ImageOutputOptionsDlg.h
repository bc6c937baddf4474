// The options of a saved or printed still picture (dialog 334): the OSD group (the watermarked
// note and the frame information line, both on by default) and the Other group (copy the
// watermark checker next to the picture, off by default). The mode chooses the groups shown.
// User-interface thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"

class CImageOutputOptionsDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 334,
        IDC_GROUP_OSD = 1980,
        IDC_GROUP_OTHER = 1981,
        IDC_WATERMARK = 1982,
        IDC_FRAME_INFO = 1983,
        IDC_WATERMARK_CHECKER = 1984,
    };
    // Mode bits and groups.
    static constexpr int MODE_OSD = 1;
    static constexpr int MODE_OTHER = 2;
    static constexpr int GROUP_OSD = 1;
    static constexpr int GROUP_OTHER = 2;
    // Option bits of the OSD group and of the Other group.
    static constexpr int OSD_WATERMARK = 1;
    static constexpr int OSD_FRAME_INFO = 2;
    static constexpr int OTHER_COPY_CHECKER = 1;
    // The heights the two groups add to the window.
    static constexpr int OSD_HEIGHT = 150;
    static constexpr int OTHER_HEIGHT = 100;
    static constexpr int WIDTH = 330;

    struct tagGROUPOPTIONS
    {
        BOOL bShown;
        int nOptions;
    };

    CImageOutputOptionsDlg(int nMode, CWnd* pParent);
    // After the dialog: a group's record (GROUP_OSD or GROUP_OTHER); other groups read as none.
    tagGROUPOPTIONS GetOptions(int nGroup) const;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    int m_nMode;
    tagGROUPOPTIONS m_osd{FALSE, OSD_WATERMARK | OSD_FRAME_INFO};
    tagGROUPOPTIONS m_other{FALSE, 0};
};
