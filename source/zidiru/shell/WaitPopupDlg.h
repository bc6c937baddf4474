// CWaitPopupDlg: the modeless wait window with a playing animation and a caption, shown while the
// operator waits for a site. It takes no input (Enter and Escape do nothing) and is painted and
// animating as soon as a clip is set, before the caller goes on.
#pragma once

#include "afx/AfxWin.h"

class CWaitPopupDlg : public CDialog
{
public:
    // The animation control's id and the style it plays with (centred, transparent, playing
    // at once).
    static constexpr UINT IDC_ANIMATION = 106;
    static constexpr DWORD ANIMATION_STYLE = ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY;

    explicit CWaitPopupDlg(CWnd* pParent = nullptr);

    // The modeless window over the parent; the owner destroys it and keeps the object.
    BOOL Create(CWnd* pParent);
    // A clip among the program's resources, or an .avi file; either one plays at once.
    void SetAnimationResource(UINT nResourceId);
    void SetAnimationFile(LPCTSTR lpszPath);

    CWnd* m_pParent = nullptr;
    CAnimateCtrl m_animation;
    CRect m_rcAnimation;
    DWORD m_dwAnimationStyle = ANIMATION_STYLE;
    CString m_strClipFile;
    UINT m_nClipResource = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void Play();
};
