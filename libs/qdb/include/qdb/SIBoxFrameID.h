// Frame id: camera, day and centisecond (see tagBOX_FRAMEID2).
#pragma once

#include "qdb/QDBFormat.h"
#include "tools/QTime.h"

class CQIFManager;

class CSIBoxFrameID : public tagBOX_FRAMEID2
{
public:
    CSIBoxFrameID() : tagBOX_FRAMEID2{} {}
    CSIBoxFrameID(const tagBOX_FRAMEID2& id) : tagBOX_FRAMEID2(id) {}
    CSIBoxFrameID& operator=(const tagBOX_FRAMEID2& id)
    {
        tagBOX_FRAMEID2::operator=(id);
        return *this;
    }

    DWORD GetCamera() const { return QFrameIdCamera(*this); }
    CQTime GetFrameTime() const;

    // From the id of a site older than "4.030". FALSE for a camera of 32 or more or a
    // centisecond over 99.
    BOOL Convert(const tagBOX_FRAMEID& oldId, const CQIFManager& siteInfo);
};

static_assert(sizeof(CSIBoxFrameID) == sizeof(tagBOX_FRAMEID2));

// Frame id of an older site's time (GMT seconds since 1970 and centisecond) and camera.
tagBOX_FRAMEID2 QFrameIdFromGMT(DWORD dwGMTSeconds, DWORD dwCSec, DWORD dwCamera);
