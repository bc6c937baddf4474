// File dialogs: Qt's own widget dialog (the desktop's native one may change folders or block on a
// portal), or the test hook's answer.
#include "afx/FileDialog.h"

#include "afx/AfxQt.h"
#include "WindowInternal.h"
#include "win/Path.h"

#include <QFileDialog>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace
{
// An empty function means that no hook is set and the Qt dialog is used.
std::function<INT_PTR(const AfxFileDialogInfo&, std::string&)>& Hook()
{
    static std::function<INT_PTR(const AfxFileDialogInfo&, std::string&)> h;
    return h;
}

// "Text|*.a;*.b|Other|*.c||" -> {"Text (*.a *.b)", "Other (*.c)"}.
QStringList NameFilters(const std::string& filter)
{
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    // Parts go in pairs of label and patterns. The closing "||" leaves empty parts: the example
    // above splits into six, and i = 4 meets an empty label and stops. A label without patterns is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        // Qt separates the patterns of one filter with spaces, not semicolons.
        patterns.replace(';', ' ');
        out << parts[i] + " (" + patterns.trimmed() + ")";
    }
    return out;
}

// Puts the process's current folder back when the dialog ends, whatever happened in it.
class CurrentFolderKeeper
{
public:
    // Assigned in the body because m_error is declared after m_folder and would not yet exist in
    // an initialiser for it.
    CurrentFolderKeeper() { m_folder = std::filesystem::current_path(m_error); }
    ~CurrentFolderKeeper()
    {
        // The error_code overloads keep the destructor from throwing. If the folder could not be
        // read at the start, nothing is restored.
        std::error_code ignored;
        if (!m_error && std::filesystem::current_path(ignored) != m_folder)
            std::filesystem::current_path(m_folder, ignored);
    }
    CurrentFolderKeeper(const CurrentFolderKeeper&) = delete;
    CurrentFolderKeeper& operator=(const CurrentFolderKeeper&) = delete;

private:
    std::filesystem::path m_folder;
    std::error_code m_error;
};
} // namespace

void AfxSetFileDialogHook(std::function<INT_PTR(const AfxFileDialogInfo&, std::string&)> hook)
{
    Hook() = std::move(hook);
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpen(bOpenFileDialog), m_strFilter(lpszFilter ? lpszFilter : ""),
      m_strDefExt(lpszDefExt ? lpszDefExt : ""), m_strFileName(lpszFileName ? lpszFileName : "")
{
    m_ofn.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // Points into m_strFilter, so that string must stay unchanged while m_ofn is in use.
    m_ofn.lpstrFilter = m_strFilter.c_str();
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
    // Declared first and so destroyed last, after the Qt dialog; it covers the hook's path as
    // well.
    CurrentFolderKeeper keeper;
    // Cleared so that a cancelled run does not leave the path of an earlier one.
    m_strPath.Empty();
    AfxFileDialogInfo info{m_ofn.hwndOwner,
                           m_bOpen,
                           m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "",
                           m_ofn.lpstrFilter ? m_ofn.lpstrFilter : "",
                           m_strFileName,
                           m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "",
                           m_ofn.Flags};
    if (Hook())
    {
        std::string path;
        const INT_PTR result = Hook()(info, path);
        // IDOK with an empty path counts as a cancel.
        if (result != IDOK || path.empty())
            return IDCANCEL;
        m_strPath = path.c_str();
        return IDOK;
    }
    // Qt needs its application object before any widget is made; the hook's path returns before
    // this.
    AfxEnsureApplication();
    afxwin::AfxWidget* owner = afxwin::WidgetOf(m_ofn.hwndOwner);
    QFileDialog dialog(owner ? owner->window() : nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only an open dialog with OFN_FILEMUSTEXIST insists on an existing file; otherwise a new name
    // may be typed.
    dialog.setFileMode(m_bOpen && (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                    : QFileDialog::AnyFile);
    // The Qt option is the negative of the flag: with OFN_OVERWRITEPROMPT set it is off, and Qt
    // asks before overwriting.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
    if (!info.title.empty())
        dialog.setWindowTitle(QString::fromStdString(info.title));
    const QStringList filters = NameFilters(info.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_strDefExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(m_strDefExt));
    if (!info.initialDir.empty())
        dialog.setDirectory(QString::fromStdString(win::NativePath(info.initialDir)));
    if (!m_strFileName.empty())
        dialog.selectFile(QString::fromStdString(win::NativePath(m_strFileName)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    m_strPath = dialog.selectedFiles().first().toStdString().c_str();
    return IDOK;
}

CString CFileDialog::GetFileName() const
{
    const std::string path = m_strPath.GetString();
    // Accepts both separators, so "C:\a\b.txt" and "/a/b.txt" both give "b.txt"; a path without
    // one is returned whole.
    const size_t slash = path.find_last_of("/\\");
    return path.substr(slash == std::string::npos ? 0 : slash + 1).c_str();
}

CString CFileDialog::GetFileExt() const
{
    const std::string name = GetFileName().GetString();
    // The last dot counts and is left out: "a.tar.gz" gives "gz", and a name without a dot gives
    // an empty string.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1).c_str();
}

CString CFileDialog::GetFileTitle() const
{
    const std::string name = GetFileName().GetString();
    const size_t dot = name.rfind('.');
    // Cuts at the same dot as GetFileExt, so "a.tar.gz" gives "a.tar". Without a dot, npos as the
    // length keeps the whole name.
    return name.substr(0, dot).c_str();
}
