// The console's part in playback sound: the wave output of search mode and its volume window.
#include "shell/MainDlg.h"

#include "live/VideoViewDlg.h"
#include "live/WaveOut.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "session/LanguageFile.h"

namespace
{
// Where the volume window opens: the skin gives no place of its own, so the languages whose
// face is laid out wider take the first point, the others the second.
constexpr POINT kMixerAtWide{8, 420};
constexpr POINT kMixerAtOther{9, 424};
const char* const kWideLanguages[] = {"English(US).txt",     "German(Austria).txt",
                                      "German(Germany).txt", "German(Switzerland).txt",
                                      "Italian(Italy).txt",  "Italian(Switzerland).txt"};
} // namespace

void CMainDlg::ReplaceWaveOut()
{
    // Nothing holds the old one now: its play thread has ended and taken its player with it.
    m_pWaveOut.reset();
    m_pWaveOut = std::make_unique<CWaveOut>(nullptr, this);
}

void CMainDlg::DestroyWaveOut()
{
    // The play thread that fed it has ended.
    m_pWaveOut.reset();
}

void CMainDlg::OnAudioPlaySet()
{
    if (m_pWaveOut)
        m_pWaveOut->ShowMixerWindow(SW_RESTORE);
}

int CMainDlg::GetPlaybackEnlargedTile()
{
    CDisplayManager* display = m_pDisplayManager;
    CVideoViewDlg* view = display ? display->GetView() : nullptr;
    if (!m_pPlayThread || !view || !view->m_bActive)
        return 0;
    return view->m_nEnlargedTile;
}

int CMainDlg::GetAudioPlayingCamera()
{
    return m_pPlayThread ? m_pPlayThread->GetAudioPlayingCamera() : -1;
}

void CMainDlg::SetAudioPlayback(int nEnabled, int nCamera)
{
    if (!m_pPlayThread)
        return;
    m_pPlayThread->SetAudioPlayback(nEnabled, nCamera);
}

CPoint CMainDlg::GetMixerPosition()
{
    for (const char* pszLanguage : kWideLanguages)
        if (g_strLanguageFile == pszLanguage)
            return CPoint(kMixerAtWide.x, kMixerAtWide.y);
    return CPoint(kMixerAtOther.x, kMixerAtOther.y);
}
