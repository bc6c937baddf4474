// Every text field of every page's records against the simulator, under the code pages a station
// may have: a Send leaves each text the operator did not change as the site keeps it, byte for
// byte (the site's own code page, another one's bytes, bytes no code page reads, a field filled
// to its end, bytes after its zero), and a text the operator typed goes in the station's code page.
#include "PageSheetFixture.h"

#include "afx/AfxQt.h"
#include "devicesetup/HardwareSetupPage.h"
#include "devicesetup/ModemSetupModel.h"
#include "devicesetup/RemoteHardwareSetupEx.h"
#include "devicesetup/RemoteModemSetup.h"
#include "devicesetup/RemoteMotionSetup.h"
#include "remotesetup/RemoteSiteInfo.h"
#include "setup/SetupManager.h"
#include "win/CodePage.h"
#include "win/Path.h"

#include <QLineEdit>
#include <QTest>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A text field of a record: where it lies and how long it is.
struct Field
{
    size_t offset, size;
};

// The code pages, each with a text the operator types and its bytes there.
struct CodePage
{
    UINT number;
    const char* typed;
    const char* bytes;
};
const CodePage kCodePages[] = {
    {949, "정문", "\xC1\xA4\xB9\xAE"},
    {1252, "Café", "Caf\xE9"},
    {CP_UTF8, "Café", "Caf\xC3\xA9"},
};

// What a site may hold in a text field: its own code page's text, another's, bytes no code page
// reads, a field filled to its end (an odd-sized one ending in half a character), an empty one;
// bytes after the zero too.
std::string Pattern(size_t n, size_t size)
{
    std::string text;
    switch (n % 6)
    {
        case 0:
            text = std::string("\xC1\xA4\xB9\xAE\0\x01\x7F", 7); // code page 949
            break;
        case 1:
            text = "Caf\xE9 \x80"; // code page 1252
            break;
        case 2:
            text = "\xFF\xFE"
                   "ab\xC0"; // no code page's text
            break;
        case 3:
            while (text.size() < size)
                text += "\xB0\xA1"; // to the field's end, with no zero
            break;
        case 4:
            text = std::string("Gate \xC3\xA9\0\xC3", 9); // UTF-8
            break;
        default:
            break;
    }
    text.resize(size, '\0');
    return text;
}

// A field of each of the rows, one after the other.
std::vector<Field> Rows(size_t offset, size_t size, size_t rows)
{
    std::vector<Field> fields;
    for (size_t r = 0; r < rows; ++r)
        fields.push_back({offset + r * size, size});
    return fields;
}

std::vector<Field> HardwareTexts()
{
    std::vector<Field> fields;
    for (const auto& rows :
         {Rows(offsetof(tagHWSETUP, szCameraName), sizeof(tagHWSETUP::szCameraName[0]), 32),
          Rows(offsetof(tagHWSETUP, szCameraSensor), sizeof(tagHWSETUP::szCameraSensor[0]), 32),
          Rows(offsetof(tagHWSETUP, szCameraMotion), sizeof(tagHWSETUP::szCameraMotion[0]), 32)})
        fields.insert(fields.end(), rows.begin(), rows.end());
    return fields;
}

class SiteTextTest : public PageSheetFixture
{
protected:
    void TearDown() override
    {
        win::SetAnsiCodePage(0);
        PageSheetFixture::TearDown();
    }
    // Fills the record's text fields with the patterns from `first` on, has the site keep it and
    // answers what it keeps.
    template <class T> std::string Seed(int type, const std::vector<Field>& fields, size_t first)
    {
        T record{};
        EXPECT_TRUE(Site().LoadSetup(type, &record));
        auto* bytes = reinterpret_cast<char*>(&record);
        for (size_t i = 0; i < fields.size(); ++i)
            Pattern(first + i, fields[i].size).copy(bytes + fields[i].offset, fields[i].size);
        EXPECT_TRUE(Site().SaveSetup(type, &record));
        return Kept(type);
    }
    std::string Kept(int type) const
    {
        return ReadAll(SiteFile(SetupManager::GetFileNameFromTypeName(type)));
    }
    // Each field as `before` has it, but for the one at `edited`, which holds `text`.
    static void ExpectTexts(const std::string& kept, const std::string& before,
                            const std::vector<Field>& fields, size_t edited = SIZE_MAX,
                            const std::string& text = std::string())
    {
        ASSERT_EQ(kept.size(), before.size());
        for (const Field& f : fields)
        {
            SCOPED_TRACE("field at " + std::to_string(f.offset));
            const std::string want = f.offset == edited ? text : before.substr(f.offset, f.size);
            EXPECT_EQ(kept.substr(f.offset, f.size), want);
        }
    }
    // The operator replaces the control's text by typing.
    static void TypeOver(CWnd& page, UINT id, const QString& text)
    {
        CWnd* control = page.GetDlgItem(int(id));
        ASSERT_TRUE(control) << id;
        auto* field = AfxWidgetOf(control->m_hWnd)->findChild<QLineEdit*>();
        ASSERT_TRUE(field) << id;
        field->selectAll();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    static void Scroll(CWnd& page, UINT bar)
    {
        page.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0),
                         LPARAM(page.GetDlgItem(int(bar))->m_hWnd));
    }
    // The field's bytes after the operator's text went in: the code page's bytes, then zeros.
    static std::string ZeroFilled(const char* bytes, size_t size)
    {
        std::string field(bytes);
        field.resize(size, '\0');
        return field;
    }
};

TEST_F(SiteTextTest, SiteInformationKeepsTheTextsAsTheSiteHasThem)
{
    Open();
    std::vector<Field> texts;
    for (const auto& [offset, size] :
         {std::pair{offsetof(tagSITEDESC, szSiteCode), sizeof(tagSITEDESC::szSiteCode)},
          {offsetof(tagSITEDESC, szLocation), sizeof(tagSITEDESC::szLocation)},
          {offsetof(tagSITEDESC, szModel), sizeof(tagSITEDESC::szModel)},
          {offsetof(tagSITEDESC, szDistributor), sizeof(tagSITEDESC::szDistributor)},
          {offsetof(tagSITEDESC, szSaleDate), sizeof(tagSITEDESC::szSaleDate)},
          {offsetof(tagSITEDESC, szNotation), sizeof(tagSITEDESC::szNotation)},
          {offsetof(tagSITEDESC, szServiceNote), sizeof(tagSITEDESC::szServiceNote)},
          {offsetof(tagSITEDESC, szSiteName), sizeof(tagSITEDESC::szSiteName)}})
        texts.push_back({offset, size});
    size_t first = 0;
    for (const CodePage& cp : kCodePages)
    {
        SCOPED_TRACE(cp.number);
        win::SetAnsiCodePage(cp.number);
        for (const bool edit : {false, true})
        {
            SCOPED_TRACE(edit ? "location typed" : "nothing typed");
            const std::string before = Seed<tagSITEDESC>(ST_cfgSiteDesc, texts, first++);
            CRemoteSiteInfo page;
            RunPage(
                page,
                [&]
                {
                    if (edit)
                        TypeOver(page, CRemoteSiteInfo::IDC_LOCATION, QString::fromUtf8(cp.typed));
                    Click(page, CRemoteSiteInfo::IDC_SEND);
                },
                "site-info-texts.png");
            EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
            if (edit)
                ExpectTexts(Kept(ST_cfgSiteDesc), before, texts, offsetof(tagSITEDESC, szLocation),
                            ZeroFilled(cp.bytes, sizeof(tagSITEDESC::szLocation)));
            else
                ExpectTexts(Kept(ST_cfgSiteDesc), before, texts);
        }
    }
}

TEST_F(SiteTextTest, HardwarePageKeepsTheNamesAndLinkedPresetTexts)
{
    using P = CHardwareSetupPage;
    m_context.m_nSiteModel = 1016; // 16 cameras
    m_context.m_nModelCode = 1;    // 16 sensors
    m_context.m_nCameraCount = 16; // 16 outputs
    g_pSiteContext = &m_context;
    Open();
    // The site links presets to its sensors: the connect fetched its file.
    std::filesystem::create_directories(win::NativePath(Site().GetRemoteFolder()));
    WriteAll(win::NativePath(Site().GetRemoteFolder() + CHardwareSetupModel::LINKED_PRESET_FILE),
             std::string("[preset]\n"));
    const std::vector<Field> hardware = HardwareTexts();
    const std::vector<Field> outputs =
        Rows(offsetof(tagCONTROLOUTPUT, szName), sizeof(tagCONTROLOUTPUT::szName[0]), 16);
    const std::vector<Field> presets =
        Rows(offsetof(tagSENSORPRESET, szCameraText), sizeof(tagSENSORPRESET::szCameraText[0]), 16);
    const size_t name2 = hardware[1].offset, output1 = outputs[0].offset,
                 preset1 = presets[0].offset;
    size_t first = 0;
    for (const CodePage& cp : kCodePages)
    {
        SCOPED_TRACE(cp.number);
        win::SetAnsiCodePage(cp.number);
        for (const bool edit : {false, true})
        {
            SCOPED_TRACE(edit ? "texts typed" : "nothing typed");
            const std::string hwBefore = Seed<tagHWSETUP>(ST_cfgHardware, hardware, first);
            const std::string outBefore =
                Seed<tagCONTROLOUTPUT>(ST_cfgControlOutput, outputs, first);
            const std::string presetsBefore =
                Seed<tagSENSORPRESET>(ST_cfgSensorPreset, presets, first + 1);
            ++first;
            CRemoteHardwareSetupEx::ForgetLastSend();
            CRemoteHardwareSetupEx page;
            RunPage(
                page,
                [&]
                {
                    if (edit)
                    {
                        // A sensor in use takes its linked preset's text.
                        if (!page.GetDlgItem(P::IDC_SENSOR_CAMERA_TEXT)->IsWindowEnabled())
                            Click(page, P::IDC_SENSOR_SWITCH);
                        TypeOver(page, P::IDC_CAMERA_NAME + 1, QString::fromUtf8(cp.typed));
                        TypeOver(page, P::IDC_OUTPUT_NAME, QString::fromUtf8(cp.typed));
                        TypeOver(page, P::IDC_SENSOR_CAMERA_TEXT, QString::fromUtf8(cp.typed));
                    }
                    // Every row is shown and read back: the second eight of each list too.
                    for (UINT bar : {P::IDC_CAMERA_BAR, P::IDC_SENSOR_BAR, P::IDC_OUTPUT_BAR})
                        Scroll(page, bar);
                    Click(page, P::IDC_SEND);
                },
                "hardware-texts.png");
            EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
            // A typed text ends with its zero; the field's bytes after it stay.
            const auto typedInto = [&](const std::string& before, size_t offset, size_t size)
            {
                std::string field = before.substr(offset, size);
                const std::string bytes = std::string(cp.bytes) + '\0';
                field.replace(0, bytes.size(), bytes);
                return field;
            };
            if (!edit)
            {
                ExpectTexts(Kept(ST_cfgHardware), hwBefore, hardware);
                ExpectTexts(Kept(ST_cfgControlOutput), outBefore, outputs);
                ExpectTexts(Kept(ST_cfgSensorPreset), presetsBefore, presets);
                continue;
            }
            ExpectTexts(Kept(ST_cfgHardware), hwBefore, hardware, name2,
                        typedInto(hwBefore, name2, hardware[1].size));
            ExpectTexts(Kept(ST_cfgControlOutput), outBefore, outputs, output1,
                        typedInto(outBefore, output1, outputs[0].size));
            ExpectTexts(Kept(ST_cfgSensorPreset), presetsBefore, presets, preset1,
                        typedInto(presetsBefore, preset1, presets[0].size));
        }
    }
}

TEST_F(SiteTextTest, MotionPageKeepsTheFullScreenTexts)
{
    using P = CRemoteMotionSetup;
    Open();
    const std::vector<Field> texts = {
        {offsetof(tagRECSETUP, szFullOnMotion), sizeof(tagRECSETUP::szFullOnMotion)},
        {offsetof(tagRECSETUP, szFullOnSensor), sizeof(tagRECSETUP::szFullOnSensor)}};
    size_t first = 0;
    for (const CodePage& cp : kCodePages)
    {
        SCOPED_TRACE(cp.number);
        win::SetAnsiCodePage(cp.number);
        for (const bool edit : {false, true})
        {
            SCOPED_TRACE(edit ? "text typed" : "nothing typed");
            const std::string before = Seed<tagRECSETUP>(ST_cfgRecording, texts, first++);
            P page;
            RunPage(
                page,
                [&]
                {
                    if (edit)
                        TypeOver(page, P::IDC_FULL_ON_SENSOR, QString::fromUtf8(cp.typed));
                    EXPECT_TRUE(page.Send());
                },
                "motion-texts.png");
            EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
            if (edit)
                ExpectTexts(Kept(ST_cfgRecording), before, texts, texts[1].offset,
                            ZeroFilled(cp.bytes, texts[1].size));
            else
                ExpectTexts(Kept(ST_cfgRecording), before, texts);
        }
    }
}

TEST_F(SiteTextTest, ModemPageKeepsTheCallOutNumbersAndAddresses)
{
    using P = CRemoteModemSetup;
    m_context.m_nSiteModel = 1016;
    m_context.m_nModelCode = 1;
    g_pSiteContext = &m_context;
    Open();
    const std::vector<Field> texts = {
        {offsetof(tagBACKTEL, szPhone1), sizeof(tagBACKTEL::szPhone1)},
        {offsetof(tagBACKTEL, szPhone2), sizeof(tagBACKTEL::szPhone2)},
        {offsetof(tagBACKTEL, szAddress1), sizeof(tagBACKTEL::szAddress1)},
        {offsetof(tagBACKTEL, szAddress2), sizeof(tagBACKTEL::szAddress2)}};
    const std::filesystem::path file = SiteFile(CModemSetupModel::EMERGENCY_FILE);
    size_t first = 0;
    for (const CodePage& cp : kCodePages)
    {
        SCOPED_TRACE(cp.number);
        win::SetAnsiCodePage(cp.number);
        for (size_t round = 0; round < 2; ++round)
        {
            std::string before = ReadAll(file);
            ASSERT_EQ(before.size(), sizeof(tagBACKTEL));
            for (size_t i = 0; i < texts.size(); ++i)
                before.replace(texts[i].offset, texts[i].size, Pattern(first + i, texts[i].size));
            ++first;
            WriteAll(file, before);
            P page;
            RunPage(
                page,
                [&]
                {
                    // A change elsewhere, so that the block goes to the site.
                    Click(page, round % 2 ? P::IDC_BY_PHONE : P::IDC_BY_ADDRESS);
                    Click(page, P::IDC_SEND);
                },
                "modem-texts.png");
            EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
            ExpectTexts(ReadAll(file), before, texts);
        }
    }
}

} // namespace
