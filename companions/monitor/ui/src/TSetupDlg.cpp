/*
 * Edits the list of watched servers and four numeric settings. The server pages work on m_list,
 * the dialog's own list, which RestoreBtnClick fills from the main form and SaveBtnClick copies
 * back; m_bListChanged marks the difference in between. Every change to the list ends in
 * RefreshGrid, which redraws the table and sets the buttons. The numeric fields are stored by
 * OkBtnClick alone, while leaving in another way passes through done, which asks about unsaved
 * list changes. Row numbers kept by the dialog count from 1, with 0 for no row.
 */
#include "monitorui/TSetupDlg.h"

#include "monitor/RSData.h"
#include "monitor/VigiloSettings.h"
#include "monitorui/TMainForm.h"
#include "monitorui/TRemoteServerDlg.h"
#include "monitorui/VigiloDialogs.h"

#include "afx/AfxWin.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace
{
constexpr int kClientWidth = 630;
constexpr int kClientHeight = 383;
constexpr int kAddressColumnWidth = 235;
constexpr int kNameColumnWidth = 349;
constexpr int kRowHeight = 16;
// A drag starts once the mouse has moved this far with the button down.
constexpr int kDragDistance = 8;

// Ties one edit field to its setting: key is the name in the settings file and the widget's object
// name, value points at the live setting, and both limits are themselves allowed.
struct Field
{
    const char* key;
    const char* label;
    int* value;
    long long lowest, highest;
};
// The order sets the grid row and the index into m_edits and into the values of OkBtnClick, whose
// loops also count to 4.
const Field kFields[4] = {
    {"DelayedResponseThreshold", "Delayed Response Threshold (time to 'Unknown' State)",
     &RSData::DelayedResponseThreshold, 1, INT_MAX},
    {"NonResponsiveThreshold", "Non Response Threshold (time to 'Shutdown' State)",
     &RSData::NonResponsiveThreshold, 1, INT_MAX},
    {"PollPort", "XRT Poll Port (\"Health Check\" port)", &RSData::PollPort, 1, 0xFFFF},
    {"ResponsePort", "Local Response Port", &RSData::ResponsePort, 1, 0xFFFF},
};

} // namespace

TSetupDlg::TSetupDlg(TMainForm& mainForm) : QDialog(&mainForm), m_main(mainForm)
{
    setObjectName("SetupDlg");
    setWindowTitle("Health Monitor Setup");
    setFixedSize(kClientWidth, kClientHeight);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    OkBtn = AddToolButton(bar, "OK");
    CancelBtn = AddToolButton(bar, "Cancel");
    layout->addWidget(bar);

    m_pPages = new QTabWidget(this);
    auto* listPage = new QWidget;
    auto* listLayout = new QVBoxLayout(listPage);
    auto* listBar = new QToolBar(listPage);
    EditBtn = AddToolButton(listBar, "Edit");
    AddBtn = AddToolButton(listBar, "Add");
    DelBtn = AddToolButton(listBar, "Delete");
    SaveBtn = AddToolButton(listBar, "Save");
    RestoreBtn = AddToolButton(listBar, "Restore");
    listLayout->addWidget(listBar);
    grdRemoteSystems = new QTableWidget(listPage);
    grdRemoteSystems->setObjectName("grdRemoteSystems");
    grdRemoteSystems->setColumnCount(2);
    grdRemoteSystems->setHorizontalHeaderLabels({"Address (IP or name)", "Display Name"});
    grdRemoteSystems->setColumnWidth(0, kAddressColumnWidth);
    grdRemoteSystems->setColumnWidth(1, kNameColumnWidth);
    grdRemoteSystems->verticalHeader()->hide();
    grdRemoteSystems->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grdRemoteSystems->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRemoteSystems->setSelectionMode(QAbstractItemView::SingleSelection);
    grdRemoteSystems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A table's mouse events go to its viewport, not to the table itself, so the drag handling in
    // eventFilter has to be installed there.
    grdRemoteSystems->viewport()->installEventFilter(this);
    listLayout->addWidget(grdRemoteSystems);
    m_pPages->addTab(listPage, "Remote Server List");

    auto* settingsPage = new QWidget;
    auto* grid = new QGridLayout(settingsPage);
    // Only digits reach the fields.
    auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    for (int i = 0; i < 4; ++i)
    {
        grid->addWidget(new QLabel(kFields[i].label, settingsPage), i, 0);
        m_edits[i] = new QLineEdit(QString::number(*kFields[i].value), settingsPage);
        m_edits[i]->setObjectName(kFields[i].key);
        m_edits[i]->setValidator(digits);
        grid->addWidget(m_edits[i], i, 1);
    }
    grid->addWidget(new QLabel("Times are in milliseconds.", settingsPage), 4, 0);
    grid->setRowStretch(5, 1);
    m_pPages->addTab(settingsPage, "Health Check Setup");
    layout->addWidget(m_pPages);

    connect(OkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QToolButton::clicked, this, &QDialog::reject);
    connect(EditBtn, &QToolButton::clicked, this, [this] { EditBtnClick(); });
    connect(AddBtn, &QToolButton::clicked, this, [this] { AddBtnClick(); });
    connect(DelBtn, &QToolButton::clicked, this, [this] { DelBtnClick(); });
    connect(SaveBtn, &QToolButton::clicked, this, [this] { SaveBtnClick(); });
    connect(RestoreBtn, &QToolButton::clicked, this, [this] { RestoreBtnClick(); });
    // The placeholder row of an empty list can be double-clicked too; Edit is disabled then, and
    // the check keeps the click without effect.
    connect(grdRemoteSystems, &QTableWidget::cellDoubleClicked, this,
            [this]
            {
                if (EditBtn->isEnabled())
                    EditBtnClick();
            });
    connect(grdRemoteSystems, &QTableWidget::itemSelectionChanged, this,
            [this] { UpdateButtons(); });

    m_pPages->setCurrentIndex(0);
    // Does the first fill of m_list and the grid. It needs the grid and all buttons to exist, so
    // it comes last.
    RestoreBtnClick();
}

TSetupDlg::~TSetupDlg() = default;

// The selected server's row from 1, or 0 for none. The check against m_list rather than the grid's
// row count makes the placeholder row of an empty list give 0.
int TSetupDlg::SelectedRow() const
{
    int row = grdRemoteSystems->currentRow();
    return row >= 0 && static_cast<size_t>(row) < m_list.size() ? row + 1 : 0;
}

void TSetupDlg::SelectRow(int row)
{
    grdRemoteSystems->selectRow(row - 1);
    grdRemoteSystems->setCurrentCell(row - 1, 0);
}

// Drops unsaved list changes by taking the main form's list again; the numeric fields keep what
// was typed.
void TSetupDlg::RestoreBtnClick()
{
    CopyRemoteSystemList(m_list, m_main.m_list);
    m_bListChanged = false;
    RefreshGrid();
}

void TSetupDlg::RefreshGrid()
{
    // Read before clearContents, which drops the selection. m_list already has its new content
    // here: after deleting row 2 of 3, position 2 is still valid and the server that moved up gets
    // selected.
    int selected = SelectedRow();
    grdRemoteSystems->clearContents();
    // An empty list still gets one row, to hold the placeholder text.
    grdRemoteSystems->setRowCount(m_list.empty() ? 1 : static_cast<int>(m_list.size()));
    auto put = [&](int row, int column, const CString& text)
    {
        grdRemoteSystems->setItem(row, column,
                                  new QTableWidgetItem(QString::fromUtf8(text.GetString())));
    };
    if (m_list.empty())
    {
        put(0, 0, "-");
        put(0, 1, "No Remote Servers Configured");
    }
    for (size_t i = 0; i < m_list.size(); ++i)
    {
        put(static_cast<int>(i), 0, m_list[i]->Address);
        put(static_cast<int>(i), 1, m_list[i]->DisplayName);
    }
    if (selected > 0 && static_cast<size_t>(selected) <= m_list.size())
        SelectRow(selected);
    else
        grdRemoteSystems->clearSelection();
    UpdateButtons();
}

void TSetupDlg::UpdateButtons()
{
    RestoreBtn->setEnabled(m_bListChanged);
    SaveBtn->setEnabled(m_bListChanged);
    bool row = !m_list.empty() && SelectedRow() > 0;
    EditBtn->setEnabled(row);
    DelBtn->setEnabled(row);
}

// Makes the edited list the main form's list, reconnects and stores it at once, so a later Cancel
// of the dialog does not undo it. OkBtnClick and FormCloseQuery save through here as well.
void TSetupDlg::SaveBtnClick()
{
    CopyRemoteSystemList(m_main.m_list, m_list);
    m_main.ConnectAll();
    m_main.SaveServerList();
    m_bListChanged = false;
    m_bSettingsChanged = true;
    RefreshGrid();
}

void TSetupDlg::OkBtnClick()
{
    // Every changed field is checked before anything is stored: a bad one keeps the dialog
    // open with all settings as they were.
    long long values[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        if (!m_edits[i]->isModified())
            continue;
        bool ok = false;
        // Parsed as long long so that a number too big for int, such as 3000000000, still reaches
        // the range check instead of wrapping. An emptied field passes the digits validator but
        // fails here, as ok stays false.
        values[i] = m_edits[i]->text().toLongLong(&ok);
        if (!ok || values[i] < kFields[i].lowest || values[i] > kFields[i].highest)
        {
            VigiloMessage(QString("'%1' is not a valid value for %2: give a number from %3 to %4.")
                              .arg(m_edits[i]->text(), kFields[i].key)
                              .arg(kFields[i].lowest)
                              .arg(kFields[i].highest),
                          MB_OK | MB_ICONEXCLAMATION);
            // The bad field is on the second page, which must be showing for the focus to be of
            // use to the user.
            m_pPages->setCurrentIndex(1);
            m_edits[i]->setFocus();
            return;
        }
    }
    SaveBtnClick();
    // Remembered before the loop overwrites it. Retyping the same number marks the field as
    // modified but leaves the port equal, and the reply socket is then not reopened.
    int oldResponsePort = RSData::ResponsePort;
    for (int i = 0; i < 4; ++i)
    {
        if (!m_edits[i]->isModified())
            continue;
        *kFields[i].value = static_cast<int>(values[i]);
        m_main.GetIniFile().WriteInteger(kVigiloSection, kFields[i].key,
                                         static_cast<int>(values[i]));
        m_edits[i]->setModified(false);
        m_bSettingsChanged = true;
    }
    if (RSData::ResponsePort != oldResponsePort)
        m_main.OpenReplySocket();
    accept();
}

// The new record joins the end of the list only after the user accepts it; on Cancel the
// unique_ptr frees it.
void TSetupDlg::AddBtnClick()
{
    auto record = std::make_unique<RemoteSystemRecType>("", "");
    if (!EditRemoteServer(*record, this))
        return;
    m_list.push_back(std::move(record));
    m_bListChanged = true;
    RefreshGrid();
}

// Edits the entry of m_list in place; the main form gets the change with the next save.
void TSetupDlg::EditBtnClick()
{
    int row = SelectedRow();
    if (row == 0)
        return;
    if (EditRemoteServer(*m_list[static_cast<size_t>(row - 1)], this))
    {
        m_bListChanged = true;
        RefreshGrid();
    }
}

void TSetupDlg::DelBtnClick()
{
    int row = SelectedRow();
    if (row == 0)
        return;
    auto it = m_list.begin() + (row - 1);
    QString question = QString("Remove the server \"%1\" from the list of servers to watch?")
                           .arg(QString::fromUtf8((*it)->DisplayName.GetString()));
    // No, Cancel and any other answer but Yes keep the server.
    if (VigiloMessage(question, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return;
    m_list.erase(it);
    m_bListChanged = true;
    RefreshGrid();
}

// Moves the dragged server so that it ends up at dropRow, counted from 1. With A B C D, dragging
// row 1 to row 3 erases A, leaving B C D, and inserts it at index 2: B C A D. Dragging row 4 to
// row 2 gives A D B C. A drop outside the rows arrives as 0 and changes nothing, as does a drop on
// the starting row.
void TSetupDlg::grdRemoteSystemsDragDrop(int dropRow)
{
    if (m_list.empty() || m_nDragRow < 1 || dropRow < 1 || dropRow == m_nDragRow ||
        static_cast<size_t>(std::max(dropRow, m_nDragRow)) > m_list.size())
        return;
    auto record = std::move(m_list[static_cast<size_t>(m_nDragRow - 1)]);
    m_list.erase(m_list.begin() + (m_nDragRow - 1));
    m_list.insert(m_list.begin() + (dropRow - 1), std::move(record));
    m_bListChanged = true;
    RefreshGrid();
    // RefreshGrid reselects the old position, which now holds another server, so the selection is
    // moved to the dragged one afterwards.
    SelectRow(dropRow);
}

// Follows a drag in three steps: a left press on a server row remembers the row and the point, a
// move of enough distance turns it into a drag, and the release drops it. Presses, moves and plain
// clicks are passed on, so the table still selects rows as usual; only the release that ends a
// drag is consumed.
bool TSetupDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != grdRemoteSystems->viewport())
        return QDialog::eventFilter(watched, event);
    // Qt's rowAt gives -1 where there is no row, so adding 1 yields 0 there and the row counted
    // from 1 elsewhere.
    auto rowAt = [&](QMouseEvent* e)
    { return grdRemoteSystems->rowAt(e->position().toPoint().y()) + 1; };
    switch (event->type())
    {
        case QEvent::MouseButtonPress:
        {
            auto* e = static_cast<QMouseEvent*>(event);
            m_bDragging = false;
            m_nDragRow = 0;
            if (e->button() == Qt::LeftButton && !m_list.empty() && rowAt(e) > 0)
            {
                m_nDragRow = rowAt(e);
                m_dragStart = e->position().toPoint();
            }
            break;
        }
        case QEvent::MouseMove:
        {
            auto* e = static_cast<QMouseEvent*>(event);
            if (m_nDragRow > 0 && !m_bDragging &&
                (e->position().toPoint() - m_dragStart).manhattanLength() >= kDragDistance)
            {
                m_bDragging = true;
                grdRemoteSystems->viewport()->setCursor(Qt::PointingHandCursor);
            }
            break;
        }
        case QEvent::MouseButtonRelease:
        {
            auto* e = static_cast<QMouseEvent*>(event);
            if (m_bDragging)
            {
                grdRemoteSystems->viewport()->unsetCursor();
                m_bDragging = false;
                grdRemoteSystemsDragDrop(rowAt(e));
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

// Tells whether the dialog may close. Yes saves the list first, No closes without saving it, and
// Cancel keeps the dialog open. Changed numeric fields are not asked about.
bool TSetupDlg::FormCloseQuery()
{
    if (!m_bListChanged)
        return true;
    int answer =
        VigiloMessage("There have been changes to the list of servers to watch. Save them now?",
                      MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
        SaveBtnClick();
    return answer != IDCANCEL;
}

// Qt routes accept, reject, Escape and the window's close button through done, so the question is
// asked in this one place. An accepted result skips it because OkBtnClick has already saved the
// list.
void TSetupDlg::done(int result)
{
    if (result != QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

// Returns whether something was stored, not how the dialog was closed: Save followed by Cancel
// still gives true.
bool ShowSetupDialog(TMainForm& mainForm)
{
    TSetupDlg dialog(mainForm);
    RunVigiloDialog(dialog);
    return dialog.m_bSettingsChanged;
}
