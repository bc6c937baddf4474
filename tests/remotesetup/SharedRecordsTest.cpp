// Records that two pages of one sheet store: each page's edit reaches the site, whichever page
// sends first and although both loaded the record before either sent, and a record is fetched
// from the site once a sheet.
#include "SetupSiteFixture.h"

#include "devicesetup/HardwareSetupModel.h"
#include "devicesetup/ModemSetupModel.h"
#include "devicesetup/MotionSetupModel.h"
#include "remotesetup/DivideSetupModel.h"
#include "remotesetup/RecordingSetupModel.h"
#include "session/SiteContext.h"
#include "setup/SetupManager.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<BYTE>;

// One page of the sheet, as far as its model goes: it loads its records, takes an edit and sends.
struct PageRun
{
    std::function<void(CSetupSite&)> load;
    std::function<void()> edit;
    std::function<BOOL()> send; // TRUE when something was stored and nothing failed
};
using PageMaker = std::function<PageRun()>;

template <class Result> BOOL StoredAll(const Result& result)
{
    return result.nStored > 0 && !result.Failed();
}

PageRun HardwarePage()
{
    auto model = std::make_shared<std::unique_ptr<CHardwareSetupModel>>();
    return {[model](CSetupSite& site)
            {
                *model = std::make_unique<CHardwareSetupModel>(&site, TRUE);
                (*model)->Load();
            },
            [model]
            {
                tagHWSETUP& hw = (*model)->Hardware();
                CHardwareSetupModel::StoreText(hw.szCameraName[1], sizeof hw.szCameraName[1],
                                               "Gate west", CHardwareSetupModel::NAME_CHARS);
            },
            [model] { return StoredAll((*model)->Send()); }};
}

PageRun ModemPage()
{
    auto model = std::make_shared<std::unique_ptr<CModemSetupModel>>();
    return {[model](CSetupSite& site)
            {
                *model = std::make_unique<CModemSetupModel>(&site, 4, 4);
                (*model)->Load(nullptr);
            },
            [model]
            {
                CModemSetupModel::tagEDITS edits = (*model)->GetShown();
                edits.dwSensors = 1u << 2; // sensor 3
                edits.dwCameras = 1u << 3; // camera 4
                edits.strTransferTime = "90";
                ASSERT_EQ((*model)->TakeEdits(edits), CModemSetupModel::FAULT_NONE);
            },
            [model] { return StoredAll((*model)->Send()); }};
}

PageRun MotionPage(std::function<void(CMotionSetupModel&)> editOf)
{
    auto model = std::make_shared<std::unique_ptr<CMotionSetupModel>>();
    return {[model](CSetupSite& site)
            {
                *model = std::make_unique<CMotionSetupModel>(&site);
                (*model)->Load();
            },
            [model, editOf] { editOf(**model); }, [model] { return StoredAll((*model)->Send()); }};
}

PageRun DividePage()
{
    auto model = std::make_shared<std::unique_ptr<CDivideSetupModel>>();
    return {[model](CSetupSite& site)
            {
                *model = std::make_unique<CDivideSetupModel>(&site);
                (*model)->Load(1004);
            },
            [model] { (*model)->Division().dwDivisionMask[0] ^= 0x3; },
            [model] { return StoredAll((*model)->Send()); }};
}

PageRun RecordingPage()
{
    auto model = std::make_shared<std::unique_ptr<CRecordingSetupModel>>();
    return {[model](CSetupSite& site)
            {
                *model = std::make_unique<CRecordingSetupModel>(&site, 4, 0xF);
                (*model)->Load();
            },
            [model]
            {
                int32_t& frames = (*model)->Recording().nRecordFrames[1];
                frames = frames == 3 ? 2 : 3;
            },
            [model] { return StoredAll((*model)->Send()); }};
}

class SharedRecordsTest : public SetupSiteFixture
{
protected:
    void SetUp() override
    {
        SetupSiteFixture::SetUp();
        g_pSiteContext = &m_context;
    }
    void TearDown() override
    {
        g_pSiteContext = nullptr;
        SetupSiteFixture::TearDown();
    }
    // What the site holds now, asked afresh.
    Bytes SiteRecord(int type)
    {
        Bytes record(size_t(SetupManager::GetTypeSize(type)));
        CSessionSetupSite fresh(m_session.get());
        EXPECT_TRUE(fresh.LoadSetup(type, record.data()));
        return record;
    }
    void PutBack(int type, const Bytes& record)
    {
        CSessionSetupSite fresh(m_session.get());
        ASSERT_TRUE(fresh.SaveSetup(type, record.data()));
    }
    // One page alone in a sheet of its own: what its edit makes of the record.
    Bytes Alone(int type, const PageMaker& make)
    {
        CSessionSetupSite sheet(m_session.get());
        PageRun page = make();
        page.load(sheet);
        page.edit();
        EXPECT_TRUE(page.send());
        return SiteRecord(type);
    }
    // Both pages in one sheet, both loaded before the first sends.
    Bytes Together(int type, const PageMaker& first, const PageMaker& second)
    {
        CSessionSetupSite sheet(m_session.get());
        PageRun a = first(), b = second();
        a.load(sheet);
        b.load(sheet);
        a.edit();
        EXPECT_TRUE(a.send());
        b.edit();
        EXPECT_TRUE(b.send());
        return SiteRecord(type);
    }

    CSiteContext m_context;
};

TEST_F(SharedRecordsTest, EachPagesEditReachesTheSiteWhicheverSendsFirst)
{
    Open();
    const struct
    {
        const char* name;
        int type;
        PageMaker a, b;
    } cases[] = {
        {"hardware record: hardware and modem", ST_cfgHardware, HardwarePage, ModemPage},
        {"screen division: division and motion", ST_cfgScreenDivision, DividePage,
         [] { return MotionPage([](CMotionSetupModel& m) { m.Division().nRotationTime += 7; }); }},
        {"recording: recording and motion", ST_cfgRecording, RecordingPage,
         []
         {
             return MotionPage(
                 [](CMotionSetupModel& m)
                 { m.Recording().nFullScreenDelay = m.Recording().nFullScreenDelay == 5 ? 6 : 5; });
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes original = SiteRecord(c.type);
        const Bytes byA = Alone(c.type, c.a);
        PutBack(c.type, original);
        const Bytes byB = Alone(c.type, c.b);
        PutBack(c.type, original);
        ASSERT_NE(byA, original);
        ASSERT_NE(byB, original);
        // Each page's bytes as it alone stores them, the rest as the site had it.
        Bytes both = original;
        for (size_t i = 0; i < both.size(); ++i)
        {
            if (byA[i] != original[i])
                both[i] = byA[i];
            if (byB[i] != original[i])
                both[i] = byB[i];
        }
        EXPECT_EQ(Together(c.type, c.a, c.b), both) << "first page sent first";
        PutBack(c.type, original);
        EXPECT_EQ(Together(c.type, c.b, c.a), both) << "second page sent first";
        PutBack(c.type, original);
    }
}

TEST_F(SharedRecordsTest, ARecordIsFetchedOnceASheetAndHeldAsStored)
{
    Open();
    CSessionSetupSite sheet(m_session.get());
    Bytes first(size_t(SetupManager::GetTypeSize(ST_cfgHardware)));
    ASSERT_TRUE(sheet.LoadSetup(ST_cfgHardware, first.data()));
    // The site changes its record behind the sheet's back: the sheet keeps the copy it has.
    Bytes changed = first;
    changed[0] ^= 1;
    PutBack(ST_cfgHardware, changed);
    Bytes second(first.size());
    ASSERT_TRUE(sheet.LoadSetup(ST_cfgHardware, second.data()));
    EXPECT_EQ(second, first);
    // What the sheet stores is what it holds from then on.
    ASSERT_TRUE(sheet.SaveSetup(ST_cfgHardware, changed.data()));
    ASSERT_TRUE(sheet.LoadSetup(ST_cfgHardware, second.data()));
    EXPECT_EQ(second, changed);
    PutBack(ST_cfgHardware, first);
}
TEST_F(SharedRecordsTest, AStoreLeftUnansweredIsToldApartFromARefusalAndAskedAgain)
{
    // The site answers the first store long after the station stopped waiting.
    Open({"--fault", "late:1500@835"});
    SetProtocolTimeoutScale(0.02); // a 30 s wait of 600 ms
    CSessionSetupSite sheet(m_session.get());
    CSetupRecord record(ST_cfgHardware);
    ASSERT_TRUE(record.Load(sheet));
    record.As<tagHWSETUP>().szCameraName[0][0] ^= 0x20;
    EXPECT_EQ(record.Send(sheet), CSetupItem::OUTCOME_UNCONFIRMED);
    EXPECT_TRUE(sheet.LastRequestUnanswered());
    // Not known to be held any more: the next page asks the site.
    Bytes held(record.GetSize());
    EXPECT_FALSE(sheet.GetHeldSetup(ST_cfgHardware, held.data()));
    CSetupPageModel::tagSENDRESULT result;
    result.Add(CSetupItem::OUTCOME_UNCONFIRMED);
    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(result.nFailed, 0);
}
} // namespace
