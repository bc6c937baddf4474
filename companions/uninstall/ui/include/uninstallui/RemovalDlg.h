// The uninstaller's progress dialog (dialog 129): starts the worker on the file list, shows each
// step, and closes itself when the worker is done (OK) or failed (Cancel). Escape and the close
// box do not leave a removal running unseen: they ask the worker to stop after the entry in hand
// and the dialog closes, with Cancel, once it has. UI thread, except where said.
#pragma once

#include "uninstall/RemovalStatus.h"

#include "afx/AfxWin.h"

#include <string>
#include <thread>

constexpr UINT IDD_REMOVAL = 129;
constexpr UINT IDC_REMOVAL_PROGRESS = 1000;
constexpr UINT IDC_REMOVAL_TEXT = 1001;

class CRemovalDlg : public CDialog
{
public:
    CRemovalDlg(std::string installDir, std::string productName, CWnd* pParent = nullptr);
    ~CRemovalDlg() override;

    // Whether the worker was stopped part-way, and how many entries it had processed.
    bool WasStopped() const { return m_bStopped; }
    DWORD Processed() const { return m_status.nProcessed.load(); }
    DWORD Lines() const { return m_nLines; }

    // Pauses (ms): the worker's between entries, the dialog's before it closes on done.
    DWORD m_dwLineDelayMs = 10;
    DWORD m_dwCloseDelayMs = 300;

    CProgressCtrl m_progress;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT OnRemovalStatus(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    bool Running() const { return m_worker.joinable() && !m_bFinished; }
    void Finish(int nResult);
    // User-interface thread, once the window exists: starts the removal on its own thread.
    void StartRemovalThread();
    // The removal thread: runs the worker over the list, which posts its progress to the window.
    void RemovalThreadProc(DWORD dwLineDelayMs);

    std::string m_strInstallDir;
    std::string m_strProductName;
    RemovalStatus m_status;
    std::thread m_worker;
    bool m_bFinished = false;
    bool m_bStopped = false;
    DWORD m_nLines = 0;
};

// The uninstaller's whole run after the product name was checked: the confirmation, the
// dialog, the result box. Returns true when everything listed was processed.
bool RunUninstall(const std::string& installDir, const std::string& productName,
                  DWORD dwLineDelayMs = 10, DWORD dwCloseDelayMs = 300);
