// The console's PTZ specifications: the 32 records of the site's table last loaded and the
// working specification of the selected camera (owned). User-interface thread.
#pragma once

#include "live/PtzSpec.h"
#include "live/PtzSpecBase.h"

#include <memory>

class CPtzSpecHolder : public CPtzSpecBase
{
public:
    CPtzSpecHolder();
    ~CPtzSpecHolder() override;
    CPtzSpecHolder(const CPtzSpecHolder&) = delete;
    CPtzSpecHolder& operator=(const CPtzSpecHolder&) = delete;

    CPtzSpec* GetCurrentSpec(int nCamera = 0) const { return m_pCurrent.get(); }
    CPtzSpec* ResetCurrentSpec();
    // Keeps the 32 records and makes camera nCamera's (0 to 31) the working one; an index
    // outside the table gives the defaults.
    void LoadSpecs(int nCamera, const tagPTZSPEC (&table)[PTZ_SPEC_CAMERAS]);
    // The current site's record of the camera when its table is loaded, else the defaults.
    void SelectCamera(int nCamera);
    const tagPTZSPEC& GetTableRecord(int nCamera) const { return m_aTable[nCamera]; }

private:
    tagPTZSPEC m_aTable[PTZ_SPEC_CAMERAS]{};
    std::unique_ptr<CPtzSpec> m_pCurrent;
};
