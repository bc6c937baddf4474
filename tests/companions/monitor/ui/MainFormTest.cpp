// Vigilo's windows on the offscreen platform, against fake recorders on loopback.
#include "fakerecorder/FakeRecorder.h"
#include "monitor/RSData.h"
#include "monitor/VigiloSettings.h"
#include "monitorui/TMainForm.h"
#include "monitorui/TRemoteServerDlg.h"
#include "monitorui/TSetupDlg.h"
#include "monitorui/VigiloDialogs.h"

#include "RunEventsUntil.h"
#include "TempHome.h"
#include "TestFiles.h"

#include "afx/AfxWin.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace
{
// A free UDP port on loopback (the system picks it; closed again at once).
int FreeUdpPort()
{
    CAsyncSocket probe;
    // Port 0 asks the system for a free port. The number is only known to be free at this moment;
    // nothing holds it once the probe is destroyed.
    probe.Create(0, SOCK_DGRAM, 0, "127.0.0.1");
    CString address;
    UINT port = 0;
    probe.GetSockName(address, port);
    return static_cast<int>(port);
}

class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the directory changes, so the pictures do not end up in the temporary home.
        m_shots = fs::current_path() / "screenshots";
        fs::create_directories(m_shots);
        fs::current_path(m_home.root);
        // The program's application object pumps the layer's window queue (where the reply
        // socket's notices arrive) from Qt's loop; in a test the first window of the layer
        // sets that up.
        static CWnd pumpWindow;
        // The window is static, so the first test creates it and later ones find its handle set
        // and reuse it.
        if (!pumpWindow.m_hWnd)
        {
            ASSERT_TRUE(pumpWindow.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 1,
                                            1, nullptr, 0));
        }
        // Message boxes would wait for a user. The hook records their text in m_boxes and answers
        // with m_answer, so a test must set the answer before the action that asks.
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                m_boxes.push_back(info.text);
                return m_answer;
            });
    }
    void TearDown() override
    {
        // Both hooks can refer to the fixture or to a test's local variables, so they are removed
        // before those could be used again by another test.
        AfxSetMessageBoxHook(nullptr);
        SetVigiloDialogHook(nullptr);
        RSData::SetDefaults();
    }

    // Fake recorders on 127.0.0.2 and on, and a settings file that lists them (and more).
    void StartRecorders(const std::vector<std::string>& replies, const std::string& extra = "")
    {
        for (size_t i = 0; i < replies.size(); ++i)
        {
            auto fake = std::make_unique<FakeRecorder>();
            // The settings hold one poll port for all servers. The first recorder lets the system
            // choose it and the others take the same number on their own loopback addresses. At
            // least one reply is needed, since the first recorder's port is written to the file
            // below.
            uint16_t port = m_fakes.empty() ? 0 : m_fakes.front()->Port();
            ASSERT_TRUE(fake->Start("127.0.0." + std::to_string(i + 2), port));
            // An empty reply text stands for a recorder that never answers.
            if (replies[i].empty())
                fake->SetSilent();
            else
                fake->SetReply(replies[i]);
            m_fakes.push_back(std::move(fake));
        }
        m_responsePort = FreeUdpPort();
        std::ofstream ini(m_home.root + "/Vigilo.ini");
        // The limits are shorter than the defaults of 3000 and 5000 ms, so tests that wait for a
        // silent server finish sooner.
        ini << "[Vigilo]\nDelayedResponseThreshold=1500\nNonResponsiveThreshold=2000\n"
            << "PollPort=" << m_fakes.front()->Port() << "\nResponsePort=" << m_responsePort
            << "\n";
        size_t n = 0;
        for (; n < replies.size(); ++n)
            ini << "Address" << n + 1 << "=127.0.0." << n + 2 << "\nDisplayName" << n + 1
                << "=Recorder " << n + 2 << "\n";
        // Whatever its length, extra raises the count by one, so it must describe exactly one
        // server, numbered after the recorders: with five replies it is Address6 and NumItems is
        // 6.
        ini << extra << "NumItems=" << n + (extra.empty() ? 0 : 1) << "\n";
    }

    void Shot(QWidget& widget, const char* name)
    {
        // The picture is kept for people to look at; the check is only that it could be saved.
        EXPECT_TRUE(widget.grab().save(QString::fromStdString((m_shots / name).string()), "PNG"));
    }

    static QString Cell(TMainForm& form, int row, int column)
    {
        QTableWidgetItem* item = form.grdState->item(row, column);
        // A cell without an item reads as empty text, so a missing cell shows up as a failed
        // comparison and not as a crash.
        return item ? item->text() : QString();
    }

    TempHome m_home;
    fs::path m_shots;
    // These belong to the fixture, so they outlive the windows a test creates as local variables.
    std::vector<std::unique_ptr<FakeRecorder>> m_fakes;
    int m_responsePort = 0;
    std::vector<std::string> m_boxes;
    int m_answer = IDOK;
};

TEST_F(MainFormTest, TheGridShowsEveryServersStateAndFailedOnTopPutsTheFailedFirst)
{
    StartRecorders({"DVROK", "DVRCAMFAILED", "DVRSHUTDOWN", "", "DVROK"},
                   "Address6=no-such-host.invalid\nDisplayName6=Gone\n");
    TMainForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Tessaly Server Health Monitor");
    // The list is loaded from the event loop after the window is shown, so at this point the grid
    // still has its placeholder.
    EXPECT_EQ(Cell(form, 0, 1), "No Remote Systems Configured");
    ASSERT_TRUE(RunEventsUntil(
        [&]
        {
            return form.SystemCount() == 6 &&
                   form.SystemAt(0)->State == RemoteSystemRecType::Active &&
                   form.SystemAt(1)->State == RemoteSystemRecType::CamerasFailed &&
                   form.SystemAt(2)->State == RemoteSystemRecType::ShuttingDown &&
                   form.SystemAt(3)->State == RemoteSystemRecType::NotSeen &&
                   form.SystemAt(4)->State == RemoteSystemRecType::Active;
        }))
        << [&]
    {
        // Runs only when the wait fails, and adds the state numbers reached to the failure
        // message.
        std::string states;
        for (int i = 0; i < form.SystemCount(); ++i)
            states += std::to_string(form.SystemAt(i)->State) + " ";
        return states;
    }();
    EXPECT_EQ(form.SystemAt(5)->State, RemoteSystemRecType::NotPresent);
    EXPECT_EQ(Cell(form, 0, 0), "Recorder 2\nAddress: 127.0.0.2");
    EXPECT_EQ(Cell(form, 0, 1), "XRT Active");
    EXPECT_EQ(Cell(form, 3, 1), "System Present, XRT not seen");
    EXPECT_EQ(Cell(form, 5, 1), "No Computer System is present at address");
    EXPECT_EQ(form.grdState->item(0, 1)->background().color(), QColor(0, 128, 0));
    EXPECT_EQ(form.grdState->item(3, 1)->background().color(), QColor(255, 0, 0));
    Shot(form, "vigilo-states.png");

    // DisplayOrder gives the list index shown in each row. Indexes 1, 2, 3 and 5 are not active
    // and come first, followed by the active 0 and 4; both groups keep their list order. Row 5
    // therefore shows index 4, Recorder 6.
    form.chkFailedOnTop->setChecked(true);
    ASSERT_TRUE(
        RunEventsUntil([&] { return form.DisplayOrder == std::vector<int>{1, 2, 3, 5, 0, 4}; }));
    // Repainting by hand makes sure the cells read next follow the new order.
    form.RepaintGrid();
    EXPECT_EQ(Cell(form, 0, 1), "XRT running but camera(s) failed");
    EXPECT_EQ(Cell(form, 5, 0), "Recorder 6\nAddress: 127.0.0.6");
    Shot(form, "vigilo-failed-on-top.png");

    form.chkFailedOnTop->setChecked(false);
    EXPECT_EQ(form.DisplayOrder, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Cell(form, 0, 1), "XRT Active");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(MainFormTest, AReplyPortInUseIsReportedAndTheServersAreStillListed)
{
    StartRecorders({"DVROK"});
    // This socket must hold the port before the window starts, so that the window's own attempt to
    // bind it fails.
    CAsyncSocket squatter;
    ASSERT_TRUE(squatter.Create(static_cast<UINT>(m_responsePort), SOCK_DGRAM, 0, "0.0.0.0"));
    TMainForm form;
    form.show();
    ASSERT_TRUE(RunEventsUntil([&] { return form.SystemCount() == 1; }));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find(std::to_string(m_responsePort)), std::string::npos);
    EXPECT_EQ(form.WSocket, nullptr);
    // Polls go on; with no replies heard the server is not seen.
    ASSERT_TRUE(
        RunEventsUntil([&] { return form.SystemAt(0)->State == RemoteSystemRecType::NotSeen; }));
    // The recorder did receive polls, so sending them does not depend on the reply socket.
    EXPECT_GT(m_fakes[0]->Polls(), 0);
}

TEST_F(MainFormTest, SetupAddsEditsMovesDeletesAndSavesTheListAndTheSettings)
{
    StartRecorders({"DVROK", "DVRCAMFAILED"});
    TMainForm form;
    form.show();
    ASSERT_TRUE(RunEventsUntil([&] { return form.SystemCount() == 2; }));

    TSetupDlg setup(form);
    setup.show();
    ASSERT_EQ(setup.m_list.size(), 2u);
    EXPECT_FALSE(setup.SaveBtn->isEnabled());
    EXPECT_FALSE(setup.EditBtn->isEnabled());

    // Add: the display name follows the address while it is empty.
    SetVigiloDialogHook(
        [&](QDialog& dialog)
        {
            // The hook gets a plain QDialog. The cast is right only because the Add button opens
            // this type of dialog.
            auto& server = static_cast<TRemoteServerDlg&>(dialog);
            server.edAddress->setText("127.0.0.4");
            EXPECT_EQ(server.edDisplayName->text(), "127.0.0.4");
            server.edDisplayName->setText("Loading dock");
            // setText clears the modified flag, so it is set by hand to act as if the user had
            // typed the name. After that the name no longer follows the address.
            server.edDisplayName->setModified(true);
            server.edAddress->setText("127.0.0.9");
            EXPECT_EQ(server.edDisplayName->text(), "Loading dock");
            Shot(dialog, "vigilo-server-dialog.png");
            server.OkBtnClick();
            return dialog.result();
        });
    setup.AddBtnClick();
    ASSERT_EQ(setup.m_list.size(), 3u);
    EXPECT_EQ(setup.m_list[2]->Address, "127.0.0.9");
    EXPECT_TRUE(setup.SaveBtn->isEnabled());

    // Edit: a blank address is refused and the dialog stays.
    setup.SelectRow(3);
    EXPECT_TRUE(setup.EditBtn->isEnabled());
    SetVigiloDialogHook(
        [&](QDialog& dialog)
        {
            auto& server = static_cast<TRemoteServerDlg&>(dialog);
            server.edAddress->setText("   ");
            server.OkBtnClick();
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            server.edAddress->setText("127.0.0.4");
            server.OkBtnClick();
            return dialog.result();
        });
    setup.EditBtnClick();
    EXPECT_EQ(setup.m_list[2]->Address, "127.0.0.4");
    EXPECT_EQ(m_boxes.back(), "Address needs to be non blank.");

    // Drag the new server to the top; delete the second.
    setup.m_nDragRow = 3;
    setup.grdRemoteSystemsDragDrop(1);
    EXPECT_EQ(setup.m_list[0]->DisplayName, "Loading dock");
    setup.SelectRow(2);
    m_answer = IDYES;
    setup.DelBtnClick();
    EXPECT_EQ(m_boxes.back(),
              "Remove the server \"Recorder 2\" from the list of servers to watch?");
    ASSERT_EQ(setup.m_list.size(), 2u);
    Shot(setup, "vigilo-setup-list.png");

    // A port out of range keeps the dialog open and changes nothing.
    setup.m_edits[2]->setText("70000");
    setup.m_edits[2]->setModified(true);
    setup.OkBtnClick();
    // A result of 0 means the dialog was not accepted.
    EXPECT_EQ(setup.result(), 0);
    EXPECT_EQ(RSData::PollPort, m_fakes.front()->Port());
    EXPECT_NE(m_boxes.back().find("PollPort"), std::string::npos);
    Shot(setup, "vigilo-setup-settings.png");

    // The valid port goes back in first, because the refused one would stop this second OK as
    // well.
    setup.m_edits[2]->setText(QString::number(m_fakes.front()->Port()));
    setup.m_edits[0]->setText("450");
    setup.m_edits[0]->setModified(true);
    setup.OkBtnClick();
    EXPECT_EQ(setup.result(), QDialog::Accepted);
    EXPECT_TRUE(setup.m_bSettingsChanged);
    EXPECT_EQ(RSData::DelayedResponseThreshold, 450);
    ASSERT_EQ(form.SystemCount(), 2);
    EXPECT_EQ(form.SystemAt(0)->DisplayName, "Loading dock");

    // The file holds it all: a new window reads the same list and settings.
    RSData::SetDefaults();
    // The defaults were put back just before, so a threshold of 450 can only come from the file.
    // The 2000 was written by StartRecorders and has survived the save.
    TMainForm again;
    ASSERT_TRUE(RunEventsUntil([&] { return again.SystemCount() == 2; }));
    EXPECT_EQ(again.SystemAt(0)->Address, "127.0.0.4");
    EXPECT_EQ(again.SystemAt(1)->Address, "127.0.0.3");
    EXPECT_EQ(RSData::DelayedResponseThreshold, 450);
    EXPECT_EQ(RSData::NonResponsiveThreshold, 2000);
}

TEST_F(MainFormTest, AListSavedFromSetupWhileConnectingIsConnectedOnceAndWhole)
{
    // Pending messages run after each server is connected, so Setup can be used mid-loop; a
    // shorter list saved there must not leave the loop walking records that are gone.
    constexpr int kServers = 8;
    {
        // The block closes the stream, so the file is complete before the window reads it.
        std::ofstream ini(m_home.root + "/Vigilo.ini");
        ini << "[Vigilo]\nPollPort=" << FreeUdpPort() << "\nResponsePort=" << FreeUdpPort()
            << "\nNumItems=" << kServers << "\n";
        for (int n = 1; n <= kServers; ++n)
            ini << "Address" << n << "=127.0.0." << n + 1 << "\nDisplayName" << n << "=R" << n
                << "\n";
    }
    TMainForm form;
    bool setupRan = false;
    int lastOneConnected = 0;
    // The window title reports progress after each connection, which lets the test act at a known
    // point of the loop.
    QObject::connect(&form, &QWidget::windowTitleChanged, &form,
                     [&](const QString& title)
                     {
                         // Adds one each time a connecting pass gets as far as the last server.
                         lastOneConnected += title == "Wait: Last connected to \"R8\"";
                         // Later passes report R3 too; the flag keeps Setup from being opened
                         // again.
                         if (setupRan || title != "Wait: Last connected to \"R3\"")
                             return;
                         setupRan = true;
                         // The operator's click, taken when the loop lets messages run.
                         QMetaObject::invokeMethod(
                             &form, [&] { form.BitBtn1Click(); }, Qt::QueuedConnection);
                     });
    m_answer = IDYES;
    SetVigiloDialogHook(
        [&](QDialog& dialog)
        {
            auto& setup = static_cast<TSetupDlg&>(dialog);
            // Row 1 is R1. Saving connects the shortened list while the first pass is still
            // waiting further up the call stack.
            setup.SelectRow(1);
            setup.DelBtnClick();
            setup.SaveBtnClick();
            setup.reject();
            return dialog.result();
        });
    // The normal title together with a running poll timer shows that connecting has finished; the
    // title alone could also be seen before it starts.
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            return setupRan && form.tmPollSystems->isActive() && form.windowTitle() == kVigiloTitle;
        }));
    ASSERT_EQ(form.SystemCount(), kServers - 1);
    for (int i = 0; i < form.SystemCount(); ++i)
    {
        // R1 was deleted, so index 0 holds R2 and index i holds R(i + 2).
        EXPECT_EQ(form.SystemAt(i)->DisplayName, ("R" + std::to_string(i + 2)).c_str());
        EXPECT_TRUE(form.SystemAt(i)->IsOpen()) << i;
    }
    EXPECT_EQ(form.DisplayOrder, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(form.grdState->rowCount(), kServers - 1);
    EXPECT_TRUE(form.tmRefresh->isActive());
    EXPECT_EQ(form.GetIniFile().ReadInteger(kVigiloSection, "NumItems", -1), kServers - 1);
    // Connected by Save and again as Setup closes; the interrupted pass does not go on.
    EXPECT_EQ(lastOneConnected, 2);
}

TEST_F(MainFormTest, TheSetupDialogsSettingsPageCarriesItsLabels)
{
    StartRecorders({"DVROK"});
    TMainForm form;
    TSetupDlg setup(form);
    QStringList labels;
    // The search goes through the whole tree of child widgets, so labels on a page that is not
    // showing are found too. The texts must match exactly.
    for (QLabel* label : setup.findChildren<QLabel*>())
        labels << label->text();
    for (const char* text : {"Delayed Response Threshold (time to 'Unknown' State)",
                             "Non Response Threshold (time to 'Shutdown' State)",
                             "XRT Poll Port (\"Health Check\" port)", "Local Response Port",
                             "Times are in milliseconds."})
        EXPECT_TRUE(labels.contains(text)) << text;
}

TEST_F(MainFormTest, ClosingWithUnsavedChangesAsksAndCancelStays)
{
    StartRecorders({"DVROK"});
    TMainForm form;
    ASSERT_TRUE(RunEventsUntil([&] { return form.SystemCount() == 1; }));
    TSetupDlg setup(form);
    setup.show();
    setup.SelectRow(1);
    m_answer = IDYES;
    setup.DelBtnClick();
    ASSERT_TRUE(setup.m_list.empty());
    EXPECT_EQ(setup.grdRemoteSystems->item(0, 1)->text(), "No Remote Servers Configured");
    EXPECT_FALSE(setup.EditBtn->isEnabled());

    // Cancel keeps the dialog open and the form's list as it was: deleting a row changes only the
    // dialog's own copy until it is saved.
    m_answer = IDCANCEL;
    setup.reject();
    EXPECT_TRUE(setup.isVisible());
    EXPECT_EQ(form.SystemCount(), 1);
    // Yes saves and then closes. The form drops to no servers, and the fallback of -1 tells a
    // stored count of 0 from a missing key.
    m_answer = IDYES;
    setup.reject();
    EXPECT_FALSE(setup.isVisible());
    EXPECT_EQ(form.SystemCount(), 0);
    EXPECT_EQ(form.GetIniFile().ReadInteger(kVigiloSection, "NumItems", -1), 0);
}
} // namespace
