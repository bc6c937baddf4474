// CWndMixer: the small "VOLUME" tool window with a vertical fader and a "&Mute" check box acting
// on every collected mixer line at once. It follows changes made elsewhere and forwards the
// mixer's change message to the caller's window.
#pragma once

#include "ctrl/MixerLines.h"

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"
#include "afx/Controls.h"

#include <memory>
#include <vector>

constexpr UINT IDC_MIXER_FADER = 4096;
constexpr UINT IDC_MIXER_MUTE = 4097;

class CWndMixer : public CWnd
{
public:
    CWndMixer() = default;
    ~CWndMixer() override { Release(); }

    // Builds the window (hidden) and the controls; false when already initiated or on failure.
    virtual bool Initiate(DWORD destinationKind, DWORD sourceKind, int channels);
    virtual void Release();

    bool IsInitiated() const { return m_bInitiated; }
    CMixerLines* GetMixerLines() { return m_pMixerLines.get(); }
    int GetCountMixerVolume() const { return m_bInitiated ? int(m_Volumes.size()) : 0; }
    int GetCountMixerMute() const { return m_bInitiated ? int(m_Mutes.size()) : 0; }
    CMixerCtrl* GetMixerVolume(int index) const;
    CMixerCtrl* GetMixerMute(int index) const;
    void SetHwndCallback(HWND hWnd) { m_hWndCallback = hWnd; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void OnDestroy();
    void OnSetFocus(CWnd* pOldWnd);
    void OnPaint();
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void update_fader();
    void OnMute();
    LRESULT OnMMControlChanged(WPARAM wParam, LPARAM lParam);

    CSliderCtrl& GetFader() { return m_Fader; }
    CButton& GetMuteBox() { return m_Mute; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    CMixerCtrl* FirstOf(const std::vector<CMixerCtrl*>& controls) const;
    void SetAllExcept(const std::vector<CMixerCtrl*>& controls, DWORD exceptId, DWORD value);

    bool m_bInitiated = false;
    std::unique_ptr<CMixerLines> m_pMixerLines;
    std::vector<CMixerCtrl*> m_Mutes;   // one per line, may be null; the lines own them
    std::vector<CMixerCtrl*> m_Volumes; // one per line, may be null
    CSliderCtrl m_Fader;
    CFont m_Font;
    CButton m_Mute;
    HWND m_hWndCallback = nullptr; // not owned
};
