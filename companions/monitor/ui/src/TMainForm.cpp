/*
 * Shows the watched servers' states in a grid and drives their polling from timers. The
 * constructor builds the widgets and ends in FormCreate, which loads the settings, opens the reply
 * socket and starts the startup timer; that timer loads the server list and connects it. From then
 * on the poll timer sends checks and ages states, the reply socket's handler passes answers to the
 * records, and a record's state change repaints the grid. m_list keeps the configured order and
 * DisplayOrder holds indexes into it, so ConnectAll rebuilds DisplayOrder after the list changes.
 */
#include "monitorui/TMainForm.h"

#include "monitor/RSData.h"
#include "monitor/VigiloSettings.h"
#include "monitorui/TSetupDlg.h"
#include "monitorui/VigiloDialogs.h"

#include "afx/AfxWin.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
constexpr int kWidth = 539;
constexpr int kHeight = 639;
constexpr int kRowHeight = 30;
constexpr int kStartupDelayMs = 500;
constexpr int kRefreshMs = 1000;

QColor Colour(COLORREF c)
{
    // COLORREF keeps red in its lowest byte, unlike Qt's packed colours, so the parts are passed
    // one by one.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The monitor's icon: a green disc with a white pulse line.
QIcon VigiloIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 128, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 30, 30);
    painter.setPen(QPen(Qt::white, 3));
    const QPoint pulse[] = {{5, 17}, {11, 17}, {14, 8}, {18, 25}, {21, 17}, {27, 17}};
    painter.drawPolyline(pulse, 6);
    return QIcon(pixmap);
}
} // namespace

TMainForm::TMainForm(const CString& settingsPath)
{
    setObjectName("MainForm");
    resize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowIcon(VigiloIcon());

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    BitBtn1 = AddToolButton(bar, "Setup");
    BitBtn2 = AddToolButton(bar, "Minimize");
    BitBtn3 = AddToolButton(bar, "Quit");
    bar->addSeparator();
    chkFailedOnTop = new QCheckBox("Failed On Top", bar);
    chkFailedOnTop->setToolTip("When checked, servers that do not respond with a working instance "
                               "of XRT are listed at the top. When cleared, all servers are "
                               "displayed in configured order.");
    bar->addWidget(chkFailedOnTop);
    layout->addWidget(bar);

    m_pPages = new QTabWidget(this);
    grdState = new QTableWidget(m_pPages);
    grdState->setObjectName("grdState");
    grdState->setColumnCount(2);
    grdState->setHorizontalHeaderLabels({"Remote System", "Last Information"});
    grdState->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grdState->verticalHeader()->hide();
    grdState->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grdState->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdState->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdState->setSelectionMode(QAbstractItemView::NoSelection);
    grdState->setShowGrid(true);
    m_pPages->addTab(grdState, "Current State View");
    layout->addWidget(m_pPages);

    tmStartup = new QTimer(this);
    tmStartup->setInterval(kStartupDelayMs);
    tmPollSystems = new QTimer(this);
    tmPollSystems->setInterval(static_cast<int>(kPollIntervalMs));
    tmRefresh = new QTimer(this);
    tmRefresh->setInterval(kRefreshMs);
    connect(tmStartup, &QTimer::timeout, this, [this] { tmStartupTimer(); });
    connect(tmPollSystems, &QTimer::timeout, this, [this] { tmPollSystemsTimer(); });
    connect(tmRefresh, &QTimer::timeout, this, [this] { tmRefreshTimer(); });
    connect(BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QToolButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QToolButton::clicked, this, [this] { BitBtn3Click(); });
    connect(chkFailedOnTop, &QCheckBox::toggled, this, [this] { chkFailedOnTopClick(); });

    // Where the platform has no tray, the window alone serves.
    if (QSystemTrayIcon::isSystemTrayAvailable())
    {
        TrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
        TrayIcon1->setToolTip(QString(kVigiloTitle).left(63));
        connect(TrayIcon1, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason)
                {
                    if (reason == QSystemTrayIcon::DoubleClick)
                        TrayIcon1DblClick();
                });
        TrayIcon1->show();
    }

    // FormCreate comes last because it reads the settings file, fills the grid and starts a timer,
    // all of which must exist by then.
    m_pIniFile = std::make_unique<CSettingsFile>(settingsPath);
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The records and their sockets go before the reply socket and the window.
    m_list.clear();
}

void TMainForm::FormCreate()
{
    setWindowTitle(kVigiloTitle);
    LoadHealthSettings(*m_pIniFile);
    // Without the reply socket no answer is heard, but the servers are still listed and polled,
    // so the operator sees them (as not seen) and learns why.
    OpenReplySocket();
    RepaintGrid();
    tmStartup->start();
}

bool TMainForm::OpenReplySocket()
{
    // The assignment destroys any earlier socket before Open asks for the port. The handler reads
    // m_list when a datagram arrives, so it works on the current list even after a reload.
    WSocket = std::make_unique<CReplySocket>([this](DWORD sender, const char* data, int length)
                                             { DispatchReply(m_list, sender, data, length); });
    if (WSocket->Open(static_cast<UINT>(RSData::ResponsePort)))
        return true;
    // The error is fetched before the socket is destroyed, since closing it could overwrite the
    // last error.
    int error = CAsyncSocket::GetLastError();
    WSocket.reset();
    VigiloMessage(QString("The local response port %1 cannot be opened (error %2): no replies "
                          "can be received. Free the port or choose another in Setup.")
                      .arg(RSData::ResponsePort)
                      .arg(error),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
}

RemoteSystemRecType* TMainForm::SystemAt(int index) const
{
    // The pointer belongs to m_list and is valid only until the list is replaced or cleared; an
    // index out of range gives null.
    return index >= 0 && index < SystemCount() ? m_list[static_cast<size_t>(index)].get() : nullptr;
}

RemoteSystemRecType* TMainForm::SystemInDisplayOrder(int row) const
{
    // While DisplayOrder is shorter than the list, as when a longer list has just been loaded and
    // is still connecting, rows follow the configured order.
    if (DisplayOrder.size() >= m_list.size() && row >= 0 &&
        static_cast<size_t>(row) < DisplayOrder.size())
        return SystemAt(DisplayOrder[static_cast<size_t>(row)]);
    return SystemAt(row);
}

void TMainForm::tmStartupTimer()
{
    // The timer repeats by itself, so it is stopped before the load: connecting runs pending
    // messages, and a second timeout there would load the list again.
    tmStartup->stop();
    LoadServerList();
}

void TMainForm::LoadServerList()
{
    // The leading :: picks the free function, which this member's name would otherwise hide.
    // Replacing the list destroys the old records and closes their sockets.
    m_list = ::LoadServerList(*m_pIniFile);
    ConnectAll();
}

void TMainForm::SaveServerList()
{
    if (!::SaveServerList(*m_pIniFile, m_list))
        VigiloMessage(QString("The list of servers could not be saved to %1.")
                          .arg(QString::fromUtf8(m_pIniFile->Path().GetString())),
                      MB_OK | MB_ICONEXCLAMATION);
}

void TMainForm::ConnectAll()
{
    QString caption = windowTitle();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setWindowTitle("Wait: Connecting to remote workstations...");
    // Lets the window draw the new caption before the connecting starts, which can block while
    // addresses are resolved.
    QApplication::processEvents();
    // Both timers rest while the sockets open, because OpenEachSocket runs pending messages and a
    // timeout there would poll or reorder a list only partly connected.
    tmPollSystems->stop();
    tmRefresh->stop();
    OpenEachSocket();
    // Every connect starts in configured order. With the box checked, the refresh timer moves the
    // failed servers up again once each open one has been polled.
    DisplayOrder.clear();
    for (int i = 0; i < SystemCount(); ++i)
        DisplayOrder.push_back(i);
    RepaintGrid();
    m_schedule.Reset();
    tmPollSystems->start();
    tmRefresh->start();
    setWindowTitle(caption);
    QApplication::restoreOverrideCursor();
}

void TMainForm::OpenEachSocket()
{
    // Each call takes its own number. If Setup starts a nested pass during processEvents, the
    // counter moves on, say from 1 to 2, and the outer pass sees that its 1 is out of date and
    // ends.
    const unsigned pass = ++m_connectPasses;
    // By index, and the record looked up afresh each time: the operator may use Setup while
    // messages run, and a list saved there replaces this one under the loop.
    for (size_t i = 0; i < m_list.size(); ++i)
    {
        RemoteSystemRecType& system = *m_list[i];
        system.ResetState();
        system.OpenSocket();
        if (system.IsOpen())
            setWindowTitle(QString("Wait: Last connected to \"%1\"")
                               .arg(QString::fromUtf8(system.DisplayName.GetString())));
        // Set after OpenSocket, so a newly made record that fails to open does not call back;
        // ConnectAll repaints the grid after the pass anyway.
        system.OnStateChange = [this](RemoteSystemRecType&, BYTE) { StateChanged(); };
        QApplication::processEvents();
        // A later pass, run from Setup meanwhile, has connected the list as it now is.
        if (m_connectPasses != pass)
            return;
    }
}

void TMainForm::tmPollSystemsTimer()
{
    // One tick polls one server, so with five servers each is asked on every fifth tick. Ageing a
    // state in the same tick may repaint the grid through StateChanged.
    m_schedule.Tick(m_list);
}

void TMainForm::StateChanged()
{
    // Only the drawing is renewed here; a server that failed or recovered keeps its row until the
    // refresh timer reorders.
    RepaintGrid();
}

void TMainForm::tmRefreshTimer()
{
    if (ReorderFailedFirst())
        RepaintGrid();
}

bool TMainForm::ReorderFailedFirst()
{
    if (!chkFailedOnTop->isChecked())
        return false;
    // Waits until every open server has been polled once, since before that all would count as
    // failed. Servers without a socket are never polled and are not waited for.
    for (const auto& system : m_list)
        if (system->IsOpen() && system->LastPollTime.GetTime() == 0)
            return false;
    std::vector<int> order;
    // The first pass takes the servers that are not Active, the second the Active ones, each in
    // configured order. States Active, Unknown, Active, NotPresent give the order 1, 3, 0, 2.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < SystemCount(); ++i)
            if ((m_list[static_cast<size_t>(i)]->State == RemoteSystemRecType::Active) ==
                (pass == 1))
                order.push_back(i);
    // Compared before the move, so the caller repaints only when a row really changes place.
    bool changed = order != DisplayOrder;
    DisplayOrder = std::move(order);
    return changed;
}

void TMainForm::chkFailedOnTopClick()
{
    if (chkFailedOnTop->isChecked())
        return; // the refresh timer reorders within a second
    // Clearing the box must restore the order here, because the refresh timer leaves the order
    // alone while the box is clear.
    DisplayOrder.clear();
    for (int i = 0; i < SystemCount(); ++i)
        DisplayOrder.push_back(i);
    RepaintGrid();
}

RemoteSystemRecType* TMainForm::FindSystemByAddress(DWORD senderAddress) const
{
    return ::FindSystemByAddress(m_list, senderAddress);
}

void TMainForm::RepaintGrid()
{
    // An empty list still needs one row for its message.
    grdState->setRowCount(m_list.empty() ? 1 : SystemCount());
    if (m_list.empty())
    {
        // The blank item replaces a server name that an earlier list may have left in this cell.
        // The table owns its items and deletes the one replaced.
        grdState->setItem(0, 0, new QTableWidgetItem());
        grdState->setItem(0, 1, new QTableWidgetItem("No Remote Systems Configured"));
        return;
    }
    for (int row = 0; row < SystemCount(); ++row)
    {
        const RemoteSystemRecType* system = SystemInDisplayOrder(row);
        auto* name =
            new QTableWidgetItem(QString("%1\nAddress: %2")
                                     .arg(QString::fromUtf8(system->DisplayName.GetString()),
                                          QString::fromUtf8(system->Address.GetString())));
        name->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        grdState->setItem(row, 0, name);
        // DrawStateCell: the state's text on its colour.
        const StateLook& look = LookOfState(system->State);
        auto* state = new QTableWidgetItem(look.text);
        state->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        state->setBackground(Colour(look.cell));
        state->setForeground(Colour(look.ink));
        grdState->setItem(row, 1, state);
    }
}

void TMainForm::tsStateViewResize()
{
    int width = grdState->viewport()->width();
    // The first column takes about a third and the two together stay one pixel under the viewport:
    // a width of 535 gives 178 and 356.
    int first = (width - 1) / 3;
    grdState->setColumnWidth(0, first);
    grdState->setColumnWidth(1, width - first - 1);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    tsStateViewResize();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tsStateViewResize();
}

void TMainForm::BitBtn1Click()
{
    bool polling = tmPollSystems->isActive();
    // The dialog runs its own event loop, in which the timers would go on polling and reordering,
    // so they stop until it closes.
    tmPollSystems->stop();
    tmRefresh->stop();
    if (ShowSetupDialog(*this))
    {
        // Connecting again is what makes the sockets use a changed poll port, since OpenSocket
        // reads it only when it connects.
        ConnectAll();
        update();
    }
    // A cancelled dialog skips ConnectAll, so the timers that ran before must be started here.
    if (polling)
    {
        tmPollSystems->start();
        tmRefresh->start();
    }
    else
    {
        // Opened in the middle of a connect pass, Setup found the timers stopped. Its own
        // ConnectAll has started them, so they are stopped again until the outer ConnectAll
        // finishes and starts them.
        tmPollSystems->stop();
        tmRefresh->stop();
    }
}

void TMainForm::BitBtn2Click()
{
    // With a tray the window leaves the task bar and comes back through the icon.
    if (TrayIcon1)
        hide();
    else
        showMinimized();
}

void TMainForm::BitBtn3Click()
{
    close();
}

void TMainForm::TrayIcon1DblClick()
{
    // Undoes both hiding and minimizing; raising and activating then bring the window in front of
    // the others.
    showNormal();
    raise();
    activateWindow();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    tmPollSystems->stop();
    tmRefresh->stop();
    // The startup timer may still be pending when the window is closed within its first half
    // second, and would otherwise load and connect the list afterwards.
    tmStartup->stop();
    if (TrayIcon1)
        TrayIcon1->hide();
    QWidget::closeEvent(event);
}
