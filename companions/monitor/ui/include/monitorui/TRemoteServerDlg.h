// The dialog that edits one watched server's address and display name. A display name left
// empty follows the address while it is typed; one typed or loaded stays. UI thread only.
#pragma once

#include "monitor/RemoteSystemRecType.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TRemoteServerDlg : public QDialog
{
public:
    TRemoteServerDlg(RemoteSystemRecType& record, QWidget* parent = nullptr);

    void LoadFields();
    void FormShow();
    void OkBtnClick();
    void edAddressChange();

    QLineEdit* edAddress = nullptr;
    QLineEdit* edDisplayName = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    RemoteSystemRecType& m_record;
};

// Runs the dialog for the record; true when it closed with OK (the record is then changed).
bool EditRemoteServer(RemoteSystemRecType& record, QWidget* parent);
