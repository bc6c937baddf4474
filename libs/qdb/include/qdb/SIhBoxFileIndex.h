// Header of one box, a recording file of a site (see tagBOX_FILE_INDEXHDR2).
#pragma once

#include "qdb/QDBFormat.h"

class CQIFManager;

class CSIhBoxFileIndex : public tagBOX_FILE_INDEXHDR2
{
public:
    CSIhBoxFileIndex() : tagBOX_FILE_INDEXHDR2{}
    {
        dwMagic = QBOXHDR2_MAGIC;
        dwVersion = QBOXHDR2_VERSION;
    }

    // From the header of a site older than "4.030". FALSE (with a trace) when it is not one.
    BOOL Convert(const tagBOX_FILE_INDEXHDR& oldHeader, const CQIFManager& siteInfo);
    // The same header in the older form, for a peer that reads that form. Times before 1970 or
    // beyond the older form's range are clamped to its ends.
    void ConvertToOld(tagBOX_FILE_INDEXHDR& oldHeader) const;
};

static_assert(sizeof(CSIhBoxFileIndex) == sizeof(tagBOX_FILE_INDEXHDR2));
