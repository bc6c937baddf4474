/*
 * Lets the user edit the address and display name of one server record. The dialog holds a
 * reference to the caller's record: LoadFields copies it into the two edits, and only OkBtnClick
 * writes back, so Cancel leaves the record as it was. While the user has not typed a name of their
 * own, edAddressChange keeps the name equal to the address. EditRemoteServer runs the dialog and
 * reports whether it was accepted.
 */
#include "monitorui/TRemoteServerDlg.h"

#include "monitor/VigiloSettings.h"
#include "monitorui/VigiloDialogs.h"

#include "afx/AfxWin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
constexpr int kClientWidth = 468;
constexpr int kClientHeight = 125;
} // namespace

TRemoteServerDlg::TRemoteServerDlg(RemoteSystemRecType& record, QWidget* parent)
    : QDialog(parent), m_record(record)
{
    setObjectName("RemoteServerDlg");
    setWindowTitle("Remote Server");
    setFixedSize(kClientWidth, kClientHeight);
    auto* grid = new QGridLayout(this);
    edAddress = new QLineEdit(this);
    edAddress->setObjectName("edAddress");
    edDisplayName = new QLineEdit(this);
    edDisplayName->setObjectName("edDisplayName");
    grid->addWidget(new QLabel("Address or Machine Name:", this), 0, 0);
    grid->addWidget(edAddress, 0, 1);
    grid->addWidget(new QLabel("Display Name", this), 1, 0);
    grid->addWidget(edDisplayName, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkBtn = new QPushButton("OK", this);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(edAddress, &QLineEdit::textChanged, this, [this] { edAddressChange(); });
    LoadFields();
}

void TRemoteServerDlg::LoadFields()
{
    edAddress->setText(QString::fromUtf8(m_record.Address.GetString()));
    edDisplayName->setText(QString::fromUtf8(m_record.DisplayName.GetString()));
    // A loaded name is the user's: it does not follow the address.
    edDisplayName->setModified(true);
}

void TRemoteServerDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TRemoteServerDlg::FormShow()
{
    edAddress->setFocus();
}

// Qt's modified flag tells a typed name from a copied one: typing sets it, setText clears it. With
// the name untouched, typing "srv1" as address also gives "srv1" as name; once the user types
// "Lab", it stays. Blanking the name makes it follow again from the next address change.
void TRemoteServerDlg::edAddressChange()
{
    if (TrimBlanks(CString(edDisplayName->text().toUtf8().constData())).IsEmpty())
        edDisplayName->setModified(false);
    if (!edDisplayName->isModified())
        edDisplayName->setText(edAddress->text()); // leaves it marked as not modified
}

void TRemoteServerDlg::OkBtnClick()
{
    // An address of blanks counts as empty; the dialog stays open and the record is not touched.
    if (TrimBlanks(CString(edAddress->text().toUtf8().constData())).IsEmpty())
    {
        VigiloMessage("Address needs to be non blank.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_record.SetAddress(edAddress->text().toUtf8().constData(),
                        edDisplayName->text().toUtf8().constData());
    accept();
}

bool EditRemoteServer(RemoteSystemRecType& record, QWidget* parent)
{
    TRemoteServerDlg dialog(record, parent);
    return RunVigiloDialog(dialog) == QDialog::Accepted;
}
