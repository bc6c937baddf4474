// Plays site recordings kept by earlier remote searches ("<drive>\Qdb\REMOTESEARCH\<site id>")
// through CRCZidiruLocalSearch2.
#pragma once

#include "playthreads/PlayThreadLocal.h"
#include "qdb/RCZidiruLocalSearch2.h"

class CPlayThreadZidiruLocal : public CPlayThreadLocal
{
public:
    static constexpr int SOURCE_KIND = 1006;

    CPlayThreadZidiruLocal(CPlaybackConsole* pConsole, LPCSTR pszFolder, const GUID& suid,
                           const CQIFManager* pSiteInfo);
    ~CPlayThreadZidiruLocal() override;

    // Play thread: the sound stops first; the day's last minute is searched from its end
    // with its seconds kept.
    int GotoDayEnd() override;

protected:
    BOOL IsBackwardKeysOnly() override { return TRUE; }
    // Without its key frame a camera's first picture after a jump is the frame itself.
    int CatchUpKeyFrame(int nCamera) override;

private:
    CRCZidiruLocalSearch2 m_source;
};
