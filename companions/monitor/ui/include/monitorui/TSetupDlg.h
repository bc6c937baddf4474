// The monitor's setup dialog: the list of servers to watch (edited on copies, saved to the main
// window) and the four health-check settings. UI thread only.
#pragma once

#include "monitor/RemoteSystemRecType.h"

#include <QDialog>

class QLineEdit;
class QTableWidget;
class QTabWidget;
class QToolButton;
class TMainForm;

class TSetupDlg : public QDialog
{
public:
    explicit TSetupDlg(TMainForm& mainForm);
    ~TSetupDlg() override;

    void RefreshGrid();
    void UpdateButtons();
    void OkBtnClick();
    void SaveBtnClick();
    void RestoreBtnClick();
    void AddBtnClick();
    void EditBtnClick();
    void DelBtnClick();
    // Moves the record of the drag row to the drop row's place (rows count from 1).
    void grdRemoteSystemsDragDrop(int dropRow);
    // Whether the dialog may close; asks about unsaved list changes.
    bool FormCloseQuery();

    // The grid row selected (1 = first record; 0 = none).
    int SelectedRow() const;
    void SelectRow(int row);

    RemoteSystemList m_list;
    bool m_bListChanged = false;
    bool m_bSettingsChanged = false; // the dialog's result
    int m_nDragRow = 0;

    QTabWidget* m_pPages = nullptr;
    QTableWidget* grdRemoteSystems = nullptr;
    QToolButton *EditBtn = nullptr, *AddBtn = nullptr, *DelBtn = nullptr, *SaveBtn = nullptr,
                *RestoreBtn = nullptr, *OkBtn = nullptr, *CancelBtn = nullptr;
    // DelayedResponseThreshold, NonResponsiveThreshold, PollPort, ResponsePort.
    QLineEdit* m_edits[4] = {};

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainForm& m_main;
    QPoint m_dragStart;
    bool m_bDragging = false;
};

// Runs the setup dialog; true when settings or the list were saved.
bool ShowSetupDialog(TMainForm& mainForm);
