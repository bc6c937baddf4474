/*
 * Turns a search source number into the local play thread that plays it and gives the caller
 * ownership, without starting the thread. Sources 1 and 2 share one class, told apart by a flag.
 * Only an unknown number gives null: a kept data set that fails to open still comes back as a
 * thread.
 */
#include "playthreads/PlayThreadLocalFactory.h"

#include "playthreads/PlayThreadBackupDrive.h"
#include "playthreads/PlayThreadBoxUnit.h"
#include "playthreads/PlayThreadZidiruLocal.h"

namespace
{
// Search source types.
constexpr int kSourceBackup = 0;
constexpr int kSourceRemovable = 1;
constexpr int kSourceNowScreen = 2;
constexpr int kSourceKept = 3;
// The decoders of stored live pictures start as JPEG decoders (code 121) giving packed YUY2.
constexpr int kNowScreenCodec = 121;
constexpr int kNowScreenOutput = 202;
} // namespace

std::unique_ptr<CPlayThreadLocal> CreatePlayThreadLocal(int nSourceType, CPlaybackConsole* pConsole,
                                                        LPCSTR pszFolder, const GUID& suid,
                                                        const CQIFManager* pSiteInfo)
{
    switch (nSourceType)
    {
        // Source 0 takes the box unit thread; the class named for backup drives serves 1 and 2.
        case kSourceBackup:
            return std::make_unique<CPlayThreadBoxUnit>(pConsole, pszFolder, suid, pSiteInfo);
        case kSourceRemovable:
        case kSourceNowScreen:
        {
            const int bNowScreen = nSourceType == kSourceNowScreen;
            auto pThread = std::make_unique<CPlayThreadBackupDrive>(pConsole, pszFolder, suid,
                                                                    pSiteInfo, bNowScreen);
            // Set before the caller can start the thread; source 1 keeps the class's own decoder
            // setting.
            if (bNowScreen)
                pThread->ChangeDecompressType(kNowScreenCodec, kNowScreenOutput);
            return pThread;
        }
        case kSourceKept:
            return std::make_unique<CPlayThreadZidiruLocal>(pConsole, pszFolder, suid, pSiteInfo);
        default:
            return nullptr;
    }
}
