// File dialogs: the test hook sees what the program asked and answers for the user; the real
// dialog is the framework's own, shows the program's filter, and leaves the current folder alone.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/PathDialog.h"
#include "win/Path.h"
#include "TempFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace
{
const char kBitmapFilter[] = "Bitmap file(*.bmp)|*.bmp||";

// Runs act on the file dialog once it is up (polled from the event loop the dialog runs).
void WhenFileDialogShows(std::function<void(QFileDialog&)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout,
                     [timer, act]
                     {
                         if (auto* dialog =
                                 qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                         {
                             timer->stop();
                             timer->deleteLater();
                             act(*dialog);
                         }
                     });
    timer->start(10);
}
} // namespace

TEST(FileDialog, TheHookSeesTheRequestAndAnswersForTheUser)
{
    AfxFileDialogInfo seen{};
    AfxSetFileDialogHook(
        [&](const AfxFileDialogInfo& info, std::string& path)
        {
            seen = info;
            path = "/srv/maps/Floor 2.bmp";
            return IDOK;
        });
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR, kBitmapFilter);
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.filter, kBitmapFilter);
    EXPECT_EQ(seen.flags & (OFN_HIDEREADONLY | OFN_NOCHANGEDIR),
              DWORD(OFN_HIDEREADONLY | OFN_NOCHANGEDIR));
    EXPECT_STREQ(open.GetPathName(), "/srv/maps/Floor 2.bmp");
    EXPECT_STREQ(open.GetFileName(), "Floor 2.bmp");
    EXPECT_STREQ(open.GetFileTitle(), "Floor 2");
    EXPECT_STREQ(open.GetFileExt(), "bmp");

    AfxSetFileDialogHook([](const AfxFileDialogInfo&, std::string&) { return IDCANCEL; });
    CFileDialog cancelled(FALSE, "wav", "alarm.wav");
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_STREQ(cancelled.GetPathName(), "");
    AfxSetFileDialogHook(nullptr);
}

// Types the name into the dialog's name box and accepts, as the user does: selectFile leaves the
// box alone once it has the focus, which the shown dialog takes as soon as its window is active.
static void TypeNameAndAccept(QFileDialog& dialog, const std::string& name)
{
    auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!box)
    {
        ADD_FAILURE() << "the dialog has no file name box";
        dialog.reject();
        return;
    }
    box->setText(name.c_str());
    static_cast<QDialog&>(dialog).accept(); // as the Open button does
}

TEST(FileDialog, TheFrameworksDialogChoosesAFileAndKeepsTheCurrentFolder)
{
    AfxEnsureApplication();
    const TempFolder maps("norvale-filedialog");
    const std::string bitmap = maps / "plan.bmp";
    std::ofstream(bitmap) << "BM";
    const std::filesystem::path before = std::filesystem::current_path();

    QStringList filters;
    bool widgetDialog = false;
    WhenFileDialogShows(
        [&](QFileDialog& dialog)
        {
            filters = dialog.nameFilters();
            widgetDialog = dialog.testOption(QFileDialog::DontUseNativeDialog);
            dialog.setDirectory(maps.Path().string().c_str());
            TypeNameAndAccept(dialog, bitmap);
        });
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR, kBitmapFilter);
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(std::string(open.GetPathName()), bitmap);
    EXPECT_EQ(filters, QStringList{"Bitmap file(*.bmp) (*.bmp)"});
    EXPECT_TRUE(widgetDialog);
    EXPECT_EQ(std::filesystem::current_path(), before);

    // Even a dialog asked to follow the user's folder leaves the process's folder alone, and
    // closing it without a choice gives no path.
    WhenFileDialogShows(
        [&](QFileDialog& dialog)
        {
            std::filesystem::current_path(maps.Path());
            dialog.reject();
        });
    CFileDialog save(FALSE, "wav", nullptr, OFN_HIDEREADONLY, "Wave file(*.wav)|*.wav||");
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_STREQ(save.GetPathName(), "");
    EXPECT_EQ(std::filesystem::current_path(), before);
}

// The folder dialog: the hook sees the initial folder; a folder picked in a drive's folder comes
// back as that drive's path, and the real dialog leaves the current folder alone.
TEST(PathDialog, PickedFoldersReadAsDrivePaths)
{
    std::string initial;
    AfxSetPathDialogHook(
        [&](const std::string& folder, std::string& path)
        {
            initial = folder;
            path = win::DriveRoot('d') + "/qdb/clips";
            return IDOK;
        });
    CPathDialog picker(nullptr, nullptr, "d:\\qdb");
    ASSERT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(initial, "d:\\qdb");
    EXPECT_STREQ(picker.GetPathName(), "d:\\qdb\\clips");
    AfxSetPathDialogHook([](const std::string&, std::string&) { return IDCANCEL; });
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    EXPECT_STREQ(picker.GetPathName(), "");
    AfxSetPathDialogHook(nullptr);

    AfxEnsureApplication();
    const TempFolder folders("norvale-pathdialog");
    std::filesystem::create_directories(folders / "inner");
    const std::filesystem::path before = std::filesystem::current_path();
    bool foldersOnly = false;
    WhenFileDialogShows(
        [&](QFileDialog& dialog)
        {
            foldersOnly = dialog.fileMode() == QFileDialog::Directory;
            std::filesystem::current_path(folders.Path());
            TypeNameAndAccept(dialog, folders / "inner");
        });
    CPathDialog real(nullptr, nullptr, folders.String().c_str());
    ASSERT_EQ(real.DoModal(), IDOK);
    EXPECT_TRUE(foldersOnly);
    EXPECT_EQ(std::string(real.GetPathName()), folders / "inner");
    EXPECT_EQ(std::filesystem::current_path(), before);
}
