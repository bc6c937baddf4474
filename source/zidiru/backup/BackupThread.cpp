#include "backup/BackupThread.h"

#include "afx/AfxWin.h"
#include "lang/LangManager.h"

#include <cstdio>

CBackupThread::CBackupThread(std::string strCaption)
    : CQThreadBackup(nullptr), m_strCaption(std::move(strCaption))
{
}

CBackupThread::~CBackupThread()
{
    StopAndWait();
}

namespace
{
// "12.3 MB": sizes of backups are told in megabytes.
std::string Megabytes(uint64_t bytes)
{
    constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / kBytesPerMegabyte);
    return text;
}

// The language's text with its two "%s" replaced in order (the text is not a format).
std::string FillIn(std::string text, const std::string& first, const std::string& second)
{
    size_t at = 0;
    for (const std::string* value : {&first, &second})
    {
        at = text.find("%s", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, *value);
        at += value->size();
    }
    return text;
}
} // namespace

std::string CBackupThread::CopyFailureText() const
{
    std::string text(CLangManager::LoadString("_IDS_MSG_COPY_FAIL"));
    uint64_t needed = 0, free = 0;
    if (GetMediumShortage(&needed, &free))
        text += "\n" + FillIn(std::string(CLangManager::LoadString("_IDS_MSG_BACKUP_MEDIUM_FULL")),
                              Megabytes(needed), Megabytes(free));
    return text;
}

int CBackupThread::OnStateChange(int nState)
{
    if (m_bExit)
        return 0;
    if (nState == BACKUP_STATE_COPY_FAIL)
    {
        // A stop while the warning is up closes it, so a stop never waits for the operator.
        MessageBoxUntil(m_hOwner, CopyFailureText().c_str(), m_strCaption.c_str(),
                        MB_TOPMOST | MB_ICONWARNING, GetBackupStopEvent());
    }
    return 0;
}

int CBackupThread::OnBackupHook(void* /*pArg*/)
{
    return 0;
}

BOOL CBackupThread::CopySiteInfoFile(char** ppszDestination)
{
    if (!ppszDestination || !*ppszDestination)
        return FALSE;
    const std::string source = m_strSourceFolder + "\\qsinfo.qif";
    const std::string target = std::string(*ppszDestination) + "\\qsinfo.qif";
    return CopyFileA(source.c_str(), target.c_str(), FALSE);
}
