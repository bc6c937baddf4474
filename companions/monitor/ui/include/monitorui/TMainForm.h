// Vigilo's main window: the state grid of the watched servers, "Failed On Top", the tray icon,
// the reply socket and the three timers that load, poll and reorder. Everything runs on the UI
// thread: timers and socket notices come through its event loop.
#pragma once

#include "monitor/PollSchedule.h"
#include "monitor/ReplySocket.h"
#include "monitor/RemoteSystemRecType.h"
#include "monitor/SettingsFile.h"

#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QSystemTrayIcon;
class QTableWidget;
class QTabWidget;
class QTimer;
class QToolButton;

class TMainForm : public QWidget
{
public:
    // settingsPath: the settings file (".\Vigilo.ini" in the program).
    explicit TMainForm(const CString& settingsPath = ".\\Vigilo.ini");
    ~TMainForm() override;

    RemoteSystemRecType* SystemAt(int index) const;
    RemoteSystemRecType* SystemInDisplayOrder(int row) const;
    int SystemCount() const { return static_cast<int>(m_list.size()); }
    CSettingsFile& GetIniFile() { return *m_pIniFile; }

    void LoadServerList();
    void SaveServerList();
    void ConnectAll();
    bool ReorderFailedFirst();
    void StateChanged();
    RemoteSystemRecType* FindSystemByAddress(DWORD senderAddress) const;
    // (Re)opens the reply socket on ResponsePort; a failure is reported and the monitor goes
    // on without replies.
    bool OpenReplySocket();

    void BitBtn1Click(); // Setup
    void BitBtn2Click(); // Minimize
    void BitBtn3Click(); // Quit
    void chkFailedOnTopClick();
    void tsStateViewResize();
    void tmStartupTimer();
    void tmPollSystemsTimer();
    void tmRefreshTimer();
    void TrayIcon1DblClick();

    // The grid as drawn: rows after the header, from the records in display order.
    void RepaintGrid();

    RemoteSystemList m_list;
    std::vector<int> DisplayOrder;
    CPollSchedule m_schedule;

    QTabWidget* m_pPages = nullptr;
    QTableWidget* grdState = nullptr;
    QCheckBox* chkFailedOnTop = nullptr;
    QToolButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr; // null where the platform has no tray
    QTimer *tmStartup = nullptr, *tmPollSystems = nullptr, *tmRefresh = nullptr;
    std::unique_ptr<CReplySocket> WSocket;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    // ConnectAll's step 2: resets and opens every record's socket in configured order, letting
    // pending messages run after each.
    void OpenEachSocket();
    unsigned m_connectPasses = 0; // passes of OpenEachSocket begun
    std::unique_ptr<CSettingsFile> m_pIniFile;
};
