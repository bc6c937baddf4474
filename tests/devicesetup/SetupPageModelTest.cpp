// A setup page's records and files by the rules every page keeps: what did not load is never
// stored, only what changed is sent, the reference copy moves only with a successful store and
// the audit record follows only a store; against a scripted site, then against the simulator
// byte for byte.
#include "ScriptedSite.h"
#include "SetupSiteFixture.h"

#include "devicesetup/SetupPageModel.h"
#include "devicesetup/SetupSite.h"
#include "setup/SetupManager.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace
{
namespace fs = std::filesystem;

constexpr int kType = ST_cfgControlOutput;
const char kFile[] = "CBackTel.Dat";
constexpr DWORD kFileSize = 120;

TEST(SetupPageModel, EachItemFollowsTheRulesOfLoadAndSend)
{
    struct Case
    {
        const char* name;
        bool refuseLoad, refuseStore, edit;
        BOOL loaded;
        CSetupItem::Outcome outcome;
        int stores;             // store requests that reached the site
        bool audit;             // the audit record was written
        bool referenceIsEdited; // the next Send compares with what was sent
    };
    const Case cases[] = {
        {"loaded and edited", false, false, true, TRUE, CSetupItem::OUTCOME_STORED, 2, true, true},
        {"loaded, unchanged", false, false, false, TRUE, CSetupItem::OUTCOME_UNCHANGED, 0, false,
         true},
        {"failed load", true, false, true, FALSE, CSetupItem::OUTCOME_NOT_LOADED, 0, false, false},
        {"refused store", false, true, true, TRUE, CSetupItem::OUTCOME_FAILED, 2, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder tmp("norvale-pagemodel");
        ScriptedSite site(tmp.Path() / "remote");
        std::vector<BYTE> record(size_t(SetupManager::GetTypeSize(kType)), 0x11);
        site.m_records[kType] = record;
        site.m_files[kFile] = std::vector<BYTE>(kFileSize, 0x22);
        if (c.refuseLoad)
        {
            site.m_refuseLoad.insert(kType);
            site.m_files.clear();
        }
        if (c.refuseStore)
        {
            site.m_refuseStore.insert(kType);
            site.m_refuseUpload = true;
        }

        CSetupPageModel model(&site);
        CSetupRecord& rec = model.AddRecord(kType);
        CSetupFile& file = model.AddFile(kFile, kFileSize);
        EXPECT_EQ(model.LoadAll(), c.loaded);
        EXPECT_EQ(rec.IsLoaded(), c.loaded);
        EXPECT_EQ(file.IsLoaded(), c.loaded);
        if (!c.loaded) // nothing that did not come is shown
        {
            EXPECT_EQ(rec.GetData()[0], 0);
        }
        if (c.edit)
        {
            rec.GetData()[0] = 0x5A;
            file.GetData()[kFileSize - 1] = 0x5B;
        }

        const CSetupPageModel::tagSENDRESULT result = model.Send("Test setup change");
        EXPECT_EQ(site.m_stores, c.stores);
        EXPECT_EQ(result.Failed(), c.outcome == CSetupItem::OUTCOME_FAILED);
        EXPECT_EQ(result.Stored(), c.outcome == CSetupItem::OUTCOME_STORED);
        EXPECT_EQ(site.m_audits.size(), c.audit ? 1u : 0u);
        EXPECT_EQ(rec.GetReference()[0] == 0x5A, c.referenceIsEdited && c.edit);
        if (c.refuseLoad) // a record that never loaded is never stored, not even as zeros
        {
            EXPECT_EQ(site.m_records[kType], record);
        }
        // A second Send: nothing more after a store, the same try again after a refusal.
        EXPECT_EQ(rec.Send(site), c.outcome == CSetupItem::OUTCOME_STORED
                                      ? CSetupItem::OUTCOME_UNCHANGED
                                      : c.outcome);
    }
}

TEST(SetupPageModel, AnAlwaysSentRecordGoesUnchangedAndAFileOfAnotherSizeIsRefused)
{
    TempFolder tmp("norvale-pagemodel");
    ScriptedSite site(tmp.Path() / "remote");
    site.m_records[kType].assign(size_t(SetupManager::GetTypeSize(kType)), 0x11);
    site.m_files[kFile] = std::vector<BYTE>(kFileSize - 1, 0x22); // one byte short
    CSetupPageModel model(&site);
    CSetupRecord& rec = model.AddRecord(kType);
    rec.SetAlwaysSent(TRUE);
    CSetupFile& file = model.AddFile(kFile, kFileSize);
    EXPECT_FALSE(model.LoadAll());
    EXPECT_TRUE(rec.IsLoaded());
    EXPECT_FALSE(file.IsLoaded());
    const CSetupPageModel::tagSENDRESULT result = model.Send("Test setup change");
    EXPECT_EQ(result.nStored, 1);
    EXPECT_EQ(result.nNotLoaded, 1);
    EXPECT_EQ(site.m_files[kFile].size(), kFileSize - 1); // the short file is left as it was
    EXPECT_EQ(site.m_audits.size(), 1u);
}

TEST(SetupPageModel, WithoutASiteNothingLoadsOrIsSent)
{
    CSetupPageModel model;
    model.AddRecord(kType).GetData()[0] = 1;
    EXPECT_FALSE(model.LoadAll());
    const CSetupPageModel::tagSENDRESULT result = model.Send("Test setup change");
    EXPECT_FALSE(result.Stored());
    EXPECT_FALSE(result.Failed());
}

class SetupPageModelSiteTest : public SetupSiteFixture
{
};

TEST_F(SetupPageModelSiteTest, TheSiteStoresWhatThePageChangedByteForByte)
{
    Open({"--refuse-store", std::to_string(ST_cfgLogOption)});
    CSetupPageModel model(&Site());
    CSetupRecord& outputs = model.AddRecord(kType);
    CSetupRecord& refused = model.AddRecord(ST_cfgLogOption);
    ASSERT_TRUE(model.LoadAll());
    std::memcpy(outputs.GetData() + 1, "Gate", 4);
    refused.GetData()[0] ^= 1;

    const CSetupPageModel::tagSENDRESULT result = model.Send(nullptr);
    EXPECT_EQ(result.nStored, 1);
    EXPECT_EQ(result.nFailed, 1);
    const auto stored = ReadAll<std::vector<BYTE>>(SiteFile("ControlOutput.dat"));
    ASSERT_EQ(stored.size(), outputs.GetSize());
    EXPECT_EQ(std::memcmp(stored.data(), outputs.GetData(), stored.size()), 0);
    // The refused one is sent again by the next Send; the stored one is not.
    const CSetupPageModel::tagSENDRESULT again = model.Send(nullptr);
    EXPECT_EQ(again.nUnchanged, 1);
    EXPECT_EQ(again.nFailed, 1);
}

} // namespace
