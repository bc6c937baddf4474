// Every page of the remote setup sheet opened headless: each control's text (a list's widest
// item) must fit the control at its own font, and no control may overlap a sibling or leave its
// page. What cannot be helped is named below with the reason.
#include "LanguageScope.h"
#include "PageSheetFixture.h"

#include "afx/AfxQt.h"
#include "afx/Controls.h"
#include "devicesetup/RemoteHardwareSetup.h"
#include "devicesetup/RemoteHardwareSetupEx.h"
#include "devicesetup/RemoteModemSetup.h"
#include "devicesetup/RemoteMotionSetup.h"
#include "devicesetup/SkinLayout.h"
#include "image/DibEx.h"
#include "remotesetup/AddEditUserDlg.h"
#include "remotesetup/HolidaySettingDlg.h"
#include "remotesetup/RemoteAudioSetup.h"
#include "remotesetup/RemoteControlTerminal.h"
#include "remotesetup/RemoteCopyright.h"
#include "remotesetup/RemoteCurrentScreen.h"
#include "remotesetup/RemoteDivideSetup.h"
#include "remotesetup/RemoteEtcSetup.h"
#include "remotesetup/RemotePasswordSetup.h"
#include "remotesetup/RemoteRecordingSetup.h"
#include "remotesetup/RemoteScheduleSetup.h"
#include "remotesetup/RemoteSiteInfo.h"
#include "remotesetup/RemoteSystem.h"
#include "remotesetup/SetupPasswordDlg.h"
#include "remotesetup/UserManagementPage.h"
#include "setup/RecordSchedule.h"

#include <QFontMetrics>

#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Room a control keeps beside its text, in pixels, as the common controls draw them.
constexpr int kCheckRoom = 16; // the check box or radio circle and its gap
constexpr int kGroupRoom = 10; // the frame's inset either side of a group box's caption
constexpr int kEditRoom = 4;   // an edit's two borders and margins
constexpr int kComboRoom = 6;  // a list's borders and text margins, the arrow besides
constexpr int kPushRoom = 6;   // a push button's borders

// Window styles the layer does not name.
constexpr DWORD kStaticSimple = 0x0B;
constexpr DWORD kStaticNoWrap = 0x0C;
constexpr DWORD kStaticGrayFrame = 0x08;
constexpr DWORD kStaticWhiteFrame = 0x09;
constexpr DWORD kButtonMultiline = 0x2000;

struct Fault
{
    std::string what;
};

std::string TextOf(CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    std::string s(text);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != '&' || (i + 1 < s.size() && s[i + 1] == '&' && ++i))
            out += s[i];
    return out;
}

std::string ClassOf(CWnd& control)
{
    char name[64] = {};
    ::GetClassName(control.m_hWnd, name, int(sizeof name));
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

QFontMetrics MetricsOf(CWnd& control)
{
    LOGFONTA lf{};
    if (CFont* font = control.GetFont())
        font->GetLogFont(&lf);
    return QFontMetrics(AfxQFontFromLog(lf));
}

std::vector<std::string> ItemsOf(CWnd& combo)
{
    std::vector<std::string> items;
    const int count = int(combo.SendMessage(CB_GETCOUNT));
    for (int i = 0; i < count; ++i)
    {
        const int length = int(combo.SendMessage(CB_GETLBTEXTLEN, WPARAM(i)));
        if (length <= 0)
            continue;
        std::string item(size_t(length) + 1, '\0');
        combo.SendMessage(CB_GETLBTEXT, WPARAM(i), LPARAM(item.data()));
        item.resize(size_t(length));
        items.push_back(item);
    }
    return items;
}

// The widest text the control has to show and the width it has for it (0: nothing to measure).
struct Need
{
    std::string text;
    int need = 0;
    int have = 0;
    bool height = false; // the wrapped lines' height and the control's, not widths
};

Need Measure(CWnd& control, const CRect& rect)
{
    const std::string cls = ClassOf(control);
    const DWORD style = control.GetStyle();
    const QFontMetrics fm = MetricsOf(control);
    Need n;
    n.have = rect.Width();
    auto widest = [&](const std::vector<std::string>& texts, int room)
    {
        for (const std::string& t : texts)
        {
            const int w = fm.horizontalAdvance(QString::fromLocal8Bit(t.c_str())) + room;
            if (w > n.need)
                n = {t, w, n.have};
        }
    };
    if (cls == "combobox")
    {
        widest(ItemsOf(control), kComboRoom + ::GetSystemMetrics(SM_CXVSCROLL));
        widest({TextOf(control)}, kComboRoom + ::GetSystemMetrics(SM_CXVSCROLL));
    }
    else if (cls == "edit" && !(style & ES_MULTILINE))
        widest({TextOf(control)}, kEditRoom);
    else if (cls == "button")
    {
        const DWORD type = style & BS_TYPEMASK;
        if (type == BS_OWNERDRAW || (style & BS_BITMAP))
            return {};
        const bool push =
            type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE);
        const int room = type == BS_GROUPBOX ? kGroupRoom : push ? kPushRoom : kCheckRoom;
        const std::string text = TextOf(control);
        if (style & kButtonMultiline)
        {
            const QRect box = fm.boundingRect(QRect(0, 0, n.have - room, 10000), Qt::TextWordWrap,
                                              QString::fromLocal8Bit(text.c_str()));
            if (box.height() > rect.Height() + 2)
                n = {text, n.have + 1, n.have};
            return n;
        }
        widest({text}, room);
    }
    else if (cls == "static")
    {
        const DWORD type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != kStaticNoWrap &&
            type != kStaticSimple)
            return {};
        const std::string text = TextOf(control);
        if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
        {
            // These wrap at word breaks: a text too wide for one line goes on below, and what
            // matters is whether its lines fit the control's height.
            const QRect box = fm.boundingRect(QRect(0, 0, n.have, 10000), Qt::TextWordWrap,
                                              QString::fromLocal8Bit(text.c_str()));
            if (box.width() > n.have)
                n = {text, box.width(), n.have};
            else if (box.height() > rect.Height())
                n = {text, box.height(), rect.Height(), true};
            return n;
        }
        widest({text}, 0);
    }
    return n;
}

bool IsGroupBox(CWnd& control)
{
    return ClassOf(control) == "button" && (control.GetStyle() & BS_TYPEMASK) == BS_GROUPBOX;
}

// An etched line (a page's separator): it may cross nothing it does not lie in.
bool IsLine(CWnd& control)
{
    if (ClassOf(control) != "static")
        return false;
    const DWORD type = control.GetStyle() & SS_TYPEMASK;
    return type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT;
}

bool IsFrame(CWnd& control)
{
    if (ClassOf(control) != "static")
        return false;
    const DWORD type = control.GetStyle() & SS_TYPEMASK;
    return type == SS_BLACKFRAME || type == kStaticGrayFrame || type == kStaticWhiteFrame ||
           type == SS_ETCHEDFRAME;
}

// Which of the page's visible controls are cut, overlap a sibling or leave the page.
std::vector<std::string> Faults(CWnd& page, const char* name)
{
    struct Item
    {
        CWnd* wnd;
        CRect rect;
        int id;
    };
    std::vector<Item> items;
    for (CWnd* child = page.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    {
        if (!child->IsWindowVisible())
            continue;
        CRect rect;
        child->GetWindowRect(&rect);
        page.ScreenToClient(&rect);
        items.push_back({child, rect, child->GetDlgCtrlID()});
    }
    CRect client;
    page.GetClientRect(&client);
    std::vector<std::string> faults;
    auto say = [&](int id, const std::string& what)
    {
        std::ostringstream s;
        s << name << " " << id << ": " << what;
        faults.push_back(s.str());
    };
    for (size_t i = 0; i < items.size(); ++i)
    {
        const Item& a = items[i];
        const Need n = Measure(*a.wnd, a.rect);
        if (n.need > n.have)
            say(a.id, "\"" + n.text + "\" needs " + std::to_string(n.need) + " px" +
                          (n.height ? " of height" : "") + ", has " + std::to_string(n.have));
        CRect inside;
        inside.IntersectRect(&a.rect, &client);
        if (inside != a.rect)
            say(a.id, "leaves the page");
        const bool aBox = IsGroupBox(*a.wnd) || IsFrame(*a.wnd);
        for (size_t j = i + 1; j < items.size(); ++j)
        {
            const Item& b = items[j];
            const bool bBox = IsGroupBox(*b.wnd) || IsFrame(*b.wnd);
            CRect both;
            if (!both.IntersectRect(&a.rect, &b.rect))
                continue;
            // A line is drawn over whatever it crosses, unless a frame holds it whole.
            if (IsLine(*a.wnd) || IsLine(*b.wnd))
            {
                const Item& line = IsLine(*a.wnd) ? a : b;
                const Item& other = &line == &a ? b : a;
                if (!((IsGroupBox(*other.wnd) || IsFrame(*other.wnd)) && both == line.rect))
                    say(line.id, "is drawn through " + std::to_string(other.id));
                continue;
            }
            // A frame may hold a control whole, or lie whole inside another frame; a control
            // across its edge covers the frame's line or caption.
            if (aBox || bBox)
            {
                if (both != a.rect && both != b.rect)
                    say(a.id, "crosses the frame of " + std::to_string(b.id));
                continue;
            }
            say(a.id, "overlaps " + std::to_string(b.id));
        }
    }
    return faults;
}

class TextFitTest : public PageSheetFixture
{
protected:
    void SetUp() override
    {
        PageSheetFixture::SetUp();
        g_pSkinLayout = &m_layout;
        UseSiteContext(1016, 16);
    }
    void TearDown() override
    {
        g_pSkinLayout = nullptr;
        PageSheetFixture::TearDown();
    }
    // Opens the page in a sheet of its own, with the setup skin (the skin layout places the
    // buttons and the separator then), and collects what does not fit.
    std::vector<std::string> Check(CPropertyPage& page, const char* name)
    {
        std::vector<std::string> faults;
        CDibEx skin;
        EXPECT_TRUE(skin.ReadDib(NORVALE_SKIN_DIR "/image/QD5Setup.Bmp"));
        OnePageSheet sheet(&Site(), &skin);
        sheet.AddPage(&page);
        g_pRemoteSetupSheet = &sheet;
        AfxSetModalHook(
            [&](CWnd& window) -> INT_PTR
            {
                // A box a page opens on the way counts for nothing here.
                if (&window != &sheet)
                    return IDCANCEL;
                faults = Faults(page, name);
                sheet.EndDialog(IDCANCEL);
                return IDCANCEL;
            });
        sheet.DoModal();
        AfxSetModalHook(nullptr);
        g_pRemoteSetupSheet = nullptr;
        return faults;
    }
    // Opens the dialog and collects what does not fit.
    static std::vector<std::string> CheckDialog(CDialog& dialog, const char* name)
    {
        std::vector<std::string> faults;
        AfxSetModalHook(
            [&](CWnd& window) -> INT_PTR
            {
                if (&window != &dialog)
                    return IDCANCEL;
                faults = Faults(dialog, name);
                dialog.EndDialog(IDCANCEL);
                return IDCANCEL;
            });
        dialog.DoModal();
        AfxSetModalHook(nullptr);
        return faults;
    }
    CSkinLayout m_layout;
};

// Faults known and accepted, with the reason.
const char* const kAccepted[] = {
    // The schedule grid is created on its placeholder (an empty static) and takes its place.
    "schedule 1031: overlaps 0",
    // Likewise the holiday calendar on its own.
    "holidays 1031: overlaps 0",
    nullptr,
};

bool Accepted(const std::string& fault)
{
    for (const char* const* a = kAccepted; *a; ++a)
        if (fault.rfind(*a, 0) == 0)
            return true;
    return false;
}

struct PageEntry
{
    const char* name;
    std::function<std::unique_ptr<CPropertyPage>()> make;
};

// Every page of the sheet.
std::vector<PageEntry> SetupPages()
{
    return {
        {"hardware", [] { return std::make_unique<CRemoteHardwareSetup>(); }},
        {"hardware-ex", [] { return std::make_unique<CRemoteHardwareSetupEx>(); }},
        {"motion", [] { return std::make_unique<CRemoteMotionSetup>(); }},
        {"recording", [] { return std::make_unique<CRemoteRecordingSetup>(); }},
        {"schedule", [] { return std::make_unique<CRemoteScheduleSetup>(); }},
        {"divide", [] { return std::make_unique<CRemoteDivideSetup>(); }},
        {"modem", [] { return std::make_unique<CRemoteModemSetup>(); }},
        {"site-info", [] { return std::make_unique<CRemoteSiteInfo>(); }},
        {"audio", [] { return std::make_unique<CRemoteAudioSetup>(); }},
        {"system", [] { return std::make_unique<CRemoteSystem>(); }},
        {"etc", [] { return std::make_unique<CRemoteEtcSetup>(); }},
        {"terminal", [] { return std::make_unique<CRemoteControlTerminal>(); }},
        {"copyright", [] { return std::make_unique<CRemoteCopyright>(); }},
        {"current-screen", [] { return std::make_unique<CRemoteCurrentScreen>(); }},
        {"password", [] { return std::make_unique<CRemotePasswordSetup>(); }},
        {"user-management", [] { return std::make_unique<CUserManagementPage>(); }},
    };
}

TEST_F(TextFitTest, EveryCaptionFitsAndNoControlOverlaps)
{
    // A site with a second video output: the hardware page shows its display mode too.
    Open({"--capability-video-out", "0x1003"});
    const std::vector<PageEntry> pages = SetupPages();
    // The pages keep their size on every screen; the skin's two screens are checked alike.
    const std::pair<int, int> screens[] = {{1024, 768}, {1920, 1080}};
    int cut = 0;
    int total = 0;
    for (const auto& screen : screens)
    {
        AfxSetScreenOverride(screen.first, screen.second, 32);
        for (const PageEntry& entry : pages)
        {
            std::unique_ptr<CPropertyPage> page = entry.make();
            for (const std::string& fault : Check(*page, entry.name))
            {
                ++total;
                if (fault.find(" needs ") != std::string::npos)
                    ++cut;
                if (!Accepted(fault))
                    ADD_FAILURE() << screen.first << "x" << screen.second << " " << fault;
            }
        }
    }
    AfxSetScreenOverride(0, 0, 0);
    // The recording page's camera table closes under its last row on four- and eight-camera
    // sites: its frames shortened, its group lines below them gone.
    for (const int cameras : {4, 8})
    {
        UseSiteContext(1000 + cameras, cameras);
        CRemoteRecordingSetup page;
        const std::string name = "recording-" + std::to_string(cameras);
        for (const std::string& fault : Check(page, name.c_str()))
        {
            ++total;
            if (fault.find(" needs ") != std::string::npos)
                ++cut;
            if (!Accepted(fault))
                ADD_FAILURE() << fault;
        }
    }
    UseSiteContext(1016, 16);
    // The dialogs the sheet's pages open.
    CHolidayManager holidays;
    const std::pair<const char*, std::function<std::unique_ptr<CDialog>()>> dialogs[] = {
        {"add-edit-user", [] { return std::make_unique<CAddEditUserDlg>(); }},
        {"setup-password", [] { return std::make_unique<CSetupPasswordDlg>(); }},
        {"holidays", [&] { return std::make_unique<CHolidaySettingDlg>(&holidays); }},
    };
    for (const auto& entry : dialogs)
    {
        std::unique_ptr<CDialog> dialog = entry.second();
        for (const std::string& fault : CheckDialog(*dialog, entry.first))
        {
            ++total;
            if (fault.find(" needs ") != std::string::npos)
                ++cut;
            if (!Accepted(fault))
                ADD_FAILURE() << fault;
        }
    }
    std::printf("text-fit clipped: %d\ntext-fit faults: %d\n", cut, total);
}
} // namespace

namespace
{
// Sites that keep a recording type per camera show all three time ranges of the motion page:
// each in rows of its own, every text whole.
TEST_F(TextFitTest, MotionPageOfSitesWithRecordingTypes)
{
    Open({"--version", "4.010"});
    CRemoteMotionSetup page;
    const std::vector<std::string> faults = Check(page, "motion");
    EXPECT_TRUE(faults.empty()) << faults.front();
}
} // namespace

namespace
{
// The layouts of the other languages place the page buttons, the separator and the keypads on
// the same pages: every control stays whole and inside its page.
TEST_F(TextFitTest, EveryLanguagesLayoutLeavesEveryControlWhole)
{
    Open({"--capability-video-out", "0x1003"});
    for (const char* file : {"French(France).txt", "Portuguese(Brazil).txt", "Chinese(PRC).txt",
                             "Chinese(Taiwan).txt", "Japanese.txt", "Korean.txt"})
    {
        {
            LanguageScope language(file);
            m_layout = CSkinLayout();
        }
        for (const PageEntry& entry : SetupPages())
        {
            std::unique_ptr<CPropertyPage> page = entry.make();
            for (const std::string& fault : Check(*page, entry.name))
                if (!Accepted(fault))
                    ADD_FAILURE() << file << " " << fault;
        }
    }
}
} // namespace
