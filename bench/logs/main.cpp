// bench/logs: prints "name: value" lines:
//   log_round_trip_ms     a 500-record query (842) answered (843) into a plain window
//   log_page_500_ms       Search in the log window until its 500 rows are shown
//   log_page_overhead_ms  the two above apart: what the window adds to the round trip
//   log_sort_10000_ms     10,000 rows of the window's list sorted by user (then time)
#include "SimSiteSession.h"
#include "SiteSimProcess.h"
#include "TempHome.h"
#include "afx/AfxQt.h"
#include "devicesetup/SessionSetupSite.h"
#include "session/SessionMessages.h"
#include "sitelog/LogViewDlg.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace
{
// Runs of each measurement; Best keeps the fastest of them.
constexpr int kRuns = 5;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Runs the event loop in slices of up to 5 ms until done() holds or 60 seconds have passed. done()
// is asked once more at the end, so a result that arrives in the last slice still counts.
template <class Done> bool Pump(Done done)
{
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!done() && Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Stands in for the log window in RoundTrip: it takes the answer and shows nothing, so the time
// holds no cost of filling a list.
class Sink : public CWnd
{
public:
    bool m_got = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_LOG_RECORDS)
            return CWnd::WindowProc(message, wParam, lParam);
        // The batch arrives as a pointer in wParam and is the receiver's to free.
        FreeLogBatch(reinterpret_cast<tagLOGBATCH*>(wParam));
        m_got = true;
        return 0;
    }
};

double RoundTrip(CServiceManager& session)
{
    Sink sink;
    sink.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    // The window must be set before the query goes out, so that the answer has somewhere to
    // arrive.
    session.SetLogWindow(sink.m_hWnd);
    tagLOGQUERY query{0, 268, 0, 500, {}};
    std::snprintf(query.szQuery, sizeof query.szQuery,
                  "SELECT * FROM [NEWSYSTEMLOG] WHERE (abdatetime >= '19710101000000') AND "
                  "(abdatetime <= '20370101000000')");
    const auto start = Clock::now();
    session.SendLogQuery(&query);
    Pump([&] { return sink.m_got; });
    const double ms = Ms(start);
    // Detached before the window goes, so the session is not left with the handle of a destroyed
    // window.
    session.SetLogWindow(nullptr);
    sink.DestroyWindow();
    return ms;
}

double ShowPage(CServiceManager& session)
{
    CLogViewDlg dlg(nullptr);
    CSessionSetupSite site(&session);
    dlg.SetSite(&site);
    dlg.Create(nullptr);
    auto* request = static_cast<CComboBox*>(dlg.GetDlgItem(CLogViewDlg::IDC_REQUEST));
    request->SetCurSel(4); // 500
    // SetCurSel sends no notification of its own, so the selection change is sent by hand, before
    // the clock starts.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CLogViewDlg::IDC_REQUEST, CBN_SELCHANGE),
                    LPARAM(request->m_hWnd));
    const auto start = Clock::now();
    dlg.Search();
    Pump([&] { return dlg.List().GetItemCount() == 500; });
    const double ms = Ms(start);
    // Closed here while site still exists: site is declared after dlg and so is destroyed before
    // it.
    dlg.DestroyWindow();
    return ms;
}

// The list hands over the two rows' item data, which Sort10000 sets to the addresses of their
// records.
int CALLBACK ByUser(LPARAM a, LPARAM b, LPARAM)
{
    return logview::Compare(*reinterpret_cast<const tagSITELOG*>(a),
                            *reinterpret_cast<const tagSITELOG*>(b), 2, 1);
}

double Sort10000()
{
    CWnd parent;
    parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 800, 600, nullptr, nullptr);
    CListCtrl list;
    list.Create(LVS_REPORT, CRect(0, 0, 800, 600), &parent, 1);
    for (int c = 0; c < logview::COLUMNS; ++c)
        list.InsertColumn(c, "column", LVCFMT_LEFT, 100);
    const char* const users[] = {"admin", "guest", "Operator", "night"};
    // Sized once and never grown, because the rows keep pointers to its elements.
    std::vector<tagSITELOG> records(10000);
    for (int i = 0; i < int(records.size()); ++i)
    {
        tagSITELOG& r = records[size_t(i)];
        r.nRecord = i;
        // Scatters the times over one day without repeats: row 1 gets offset 7919, row 11 gets
        // 87109 - 86400 = 709.
        r.nTime = 1767225600 + (i * 7919) % 86400;
        // The index runs 0, 3, 2, 1 and repeats, so each user has 2,500 rows and the order among
        // them falls to the time.
        std::strcpy(r.szUser, users[(i * 31) % 4]);
        const logview::RowTexts texts = logview::RowOf(r, 0);
        const int row = list.InsertItem(i, texts[0].c_str());
        for (int c = 1; c < logview::COLUMNS; ++c)
            list.SetItemText(row, c, texts[size_t(c)].c_str());
        list.SetItemData(row, reinterpret_cast<DWORD_PTR>(&r));
    }
    const auto start = Clock::now();
    list.SortItems(ByUser, 0);
    return Ms(start);
}

// Takes the minimum, since other load on the machine only adds time. Each Sort10000 run builds a
// new list, so none sorts rows already in order.
template <class Run> double Best(Run run)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i)
        best = std::min(best, run());
    return best;
}
} // namespace

int main()
{
    AfxEnsureApplication();
    TempHome home;
    SiteSimProcess sim;
    if (!sim.Start({"--log-seed", "600"}))
    {
        std::fprintf(stderr, "the site simulator did not start\n");
        return 1;
    }
    auto session = LogInToSimSite(sim);
    if (!session)
    {
        std::fprintf(stderr, "no session to the site simulator\n");
        return 1;
    }
    const double trip = Best([&] { return RoundTrip(*session); });
    const double page = Best([&] { return ShowPage(*session); });
    std::printf("log_round_trip_ms: %.2f\n", trip);
    std::printf("log_page_500_ms: %.2f\n", page);
    // The difference of two minima, each from its own five runs, not of a matched pair.
    std::printf("log_page_overhead_ms: %.2f\n", page - trip);
    std::printf("log_sort_10000_ms: %.2f\n", Best(Sort10000));
    return 0;
}
