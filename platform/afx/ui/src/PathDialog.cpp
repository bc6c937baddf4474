// The folder dialog: Qt's own widget dialog in folder mode (the desktop's native one may change
// folders or block on a portal), or the test hook's answer.
#include "afx/PathDialog.h"

#include "afx/AfxQt.h"
#include "WindowInternal.h"
#include "win/Path.h"

#include <QFileDialog>

#include <filesystem>
#include <system_error>

namespace
{
// Receives the initial folder and fills in the chosen one; its result counts as a dialog result.
std::function<INT_PTR(const std::string&, std::string&)>& Hook()
{
    static std::function<INT_PTR(const std::string&, std::string&)> h;
    return h;
}
} // namespace

void AfxSetPathDialogHook(std::function<INT_PTR(const std::string&, std::string&)> hook)
{
    Hook() = std::move(hook);
}

// Null strings become empty, which DoModal takes as leaving the dialog's default in place. The
// parent's handle is stored, not its pointer, and is resolved to a widget only when the dialog
// opens.
CPathDialog::CPathDialog(LPCTSTR lpszCaption, LPCTSTR lpszInstruction, LPCTSTR lpszInitialFolder,
                         CWnd* pParent)
    : m_strCaption(lpszCaption ? lpszCaption : ""),
      m_strInstruction(lpszInstruction ? lpszInstruction : ""),
      m_strInitial(lpszInitialFolder ? lpszInitialFolder : ""),
      m_hOwner(pParent ? pParent->m_hWnd : nullptr)
{
}

INT_PTR CPathDialog::DoModal()
{
    // Cleared first, so a cancelled run does not leave the path of an earlier one.
    m_strPath.Empty();
    std::string chosen;
    if (Hook())
    {
        // IDOK with no folder still counts as cancelled, so IDOK from DoModal means a path was
        // set.
        if (Hook()(m_strInitial, chosen) != IDOK || chosen.empty())
            return IDCANCEL;
    }
    else
    {
        std::error_code error;
        // Remembered because the process's working folder has to be the same after the dialog as
        // before it. If it cannot be read, the restore below is skipped.
        const std::filesystem::path current = std::filesystem::current_path(error);
        AfxEnsureApplication();
        afxwin::AfxWidget* owner = afxwin::WidgetOf(m_hOwner);
        QFileDialog dialog(owner ? owner->window() : nullptr);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!m_strCaption.empty())
            dialog.setWindowTitle(QString::fromStdString(m_strCaption));
        if (!m_strInstruction.empty())
            dialog.setLabelText(QFileDialog::LookIn, QString::fromStdString(m_strInstruction));
        // The initial folder is converted to its native form for Qt; the result goes the other way
        // through DesignPath.
        if (!m_strInitial.empty())
            dialog.setDirectory(QString::fromStdString(win::NativePath(m_strInitial)));
        const bool accepted =
            dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        // Runs before the cancel return, so both outcomes restore the folder. A failure to restore
        // lands in the error code and does not change the answer.
        if (!error && std::filesystem::current_path(error) != current)
            std::filesystem::current_path(current, error);
        if (!accepted)
            return IDCANCEL;
        chosen = dialog.selectedFiles().first().toStdString();
    }
    // A Linux path in a drive's folder reads as that drive's path.
    m_strPath = (chosen.empty() || chosen[0] != '/' ? chosen : win::DesignPath(chosen)).c_str();
    return IDOK;
}
