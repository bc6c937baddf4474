// The site's small services: restart and screen division (logged), clock (791/793), capability
// block (830), text and block requests (838/840), results (651/653/670), event log (842/844)
// and the size of recorded data (852).
#include "SiteServer.h"
#include "SiteStore.h"

#include "protocol/KeyValueText.h"
#include "protocol/SiteCommands.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
constexpr int kMaxLogReplyRecords = 1000;

// The result is written as an unsigned number, so a negative one would show up as a large positive
// value in the text.
std::string ResultText(int result)
{
    CKeyValueText kv;
    kv.SetUInt("RESULT", static_cast<unsigned>(result));
    std::string text;
    kv.Build(text);
    return text;
}

// Splits the time as UTC, the counterpart of timegm in FromSystemTime, so a clock that is set and
// read back does not move by the host's time zone. tm counts years from 1900 and months from 0,
// hence the additions; the milliseconds stay 0.
SYSTEMTIME ToSystemTime(time_t t)
{
    tm parts{};
    gmtime_r(&t, &parts);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(parts.tm_year + 1900);
    st.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    st.wDay = static_cast<WORD>(parts.tm_mday);
    st.wHour = static_cast<WORD>(parts.tm_hour);
    st.wMinute = static_cast<WORD>(parts.tm_min);
    st.wSecond = static_cast<WORD>(parts.tm_sec);
    return st;
}

// False for a time no clock shows.
bool FromSystemTime(const SYSTEMTIME& st, time_t& t)
{
    // The ranges are checked first because timegm would quietly carry an hour of 25 into the next
    // day. A second of 60 is refused as well.
    if (st.wYear < 1970 || st.wYear > 2099 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > 31 || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59)
        return false;
    tm parts{};
    parts.tm_year = st.wYear - 1900;
    parts.tm_mon = st.wMonth - 1;
    parts.tm_mday = st.wDay;
    parts.tm_hour = st.wHour;
    parts.tm_min = st.wMinute;
    parts.tm_sec = st.wSecond;
    t = timegm(&parts);
    tm back{};
    gmtime_r(&t, &back);
    // timegm turns 31 February 2026 into 3 March, so the day comes back as 3 instead of 31 and the
    // time is refused.
    return back.tm_mday == st.wDay; // 31 February is no day
}

// The query names its time range as "abdatetime >= 'YYYYMMDDhhmmss'" and "<= '...'"; nothing
// else of it is read.
bool ParseQueryRange(const char* query, time_t& from, time_t& to)
{
    // Finds the first place of the operator, then the first quote behind it, and reads fixed-width
    // digits from there: '20260131235959' gives 2026, 1, 31, 23, 59, 59. Fewer than six numbers
    // fail, and so does a date FromSystemTime refuses.
    auto stamp = [query](const char* op, time_t& t)
    {
        const char* p = std::strstr(query, op);
        if (!p)
            return false;
        p = std::strchr(p, '\'');
        if (!p)
            return false;
        unsigned y, mo, d, h, mi, s;
        if (std::sscanf(p + 1, "%4u%2u%2u%2u%2u%2u'", &y, &mo, &d, &h, &mi, &s) != 6)
            return false;
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(y);
        st.wMonth = static_cast<WORD>(mo);
        st.wDay = static_cast<WORD>(d);
        st.wHour = static_cast<WORD>(h);
        st.wMinute = static_cast<WORD>(mi);
        st.wSecond = static_cast<WORD>(s);
        return FromSystemTime(st, t);
    };
    return stamp(">=", from) && stamp("<=", to);
}

// A request of the wrong size gets no answer, while one of the right size with bad contents gets
// an empty header, so its sender does not wait for data in vain.
void OnLogQuery(SiteServer& server, SiteStore& store, Request& request)
{
    tagLOGQUERY query{};
    if (request.header.nPart2Length != static_cast<int>(sizeof query))
        return;
    std::memcpy(&query, request.Part2(), sizeof query);
    // The text comes from the station and may fill its field, so it is ended here before strstr
    // searches it.
    query.szQuery[sizeof query.szQuery - 1] = '\0';
    time_t from = 0, to = 0;
    // The length field counts the structure without 8 of its bytes.
    if (query.nLength != static_cast<int>(sizeof query) - 8 || query.nFirst < 0 ||
        query.nCount < 0 || !ParseQueryRange(query.szQuery, from, to))
    {
        tagLOGREPLYHEADER none{};
        server.Reply(request, SITE_CMD_LOG_DATA, nullptr, 0, &none, sizeof none);
        return;
    }
    std::vector<tagSITELOG> match;
    // Both ends of the range belong to it. Matches keep the order of the log, which the record
    // numbers below depend on.
    for (const tagSITELOG& entry : store.m_log)
        if (entry.nTime >= from && entry.nTime <= to)
            match.push_back(entry);
    const int total = static_cast<int>(match.size());
    // Clamping first to the total keeps total - first from going negative. Of 2500 matches, first
    // 2000 and count 1000 give 500 records; first 3000 becomes 2500 and gives none. The reply
    // still carries the full total, so a station can fetch the rest in further queries.
    const int first = std::min(query.nFirst, total);
    const int count = std::min({query.nCount, total - first, kMaxLogReplyRecords});
    store.LogCommand("842 first=" + std::to_string(first) + " count=" + std::to_string(count) +
                     " total=" + std::to_string(total));
    tagLOGREPLYHEADER header{0, count, total};
    std::vector<char> body(sizeof header + count * sizeof(tagSITELOG));
    std::memcpy(body.data(), &header, sizeof header);
    for (int i = 0; i < count; ++i)
    {
        tagSITELOG entry = match[first + i];
        // The record number is the position among the matches of this query, not in the whole log.
        // It is set on a copy, so the stored entry keeps its own.
        entry.nRecord = first + i;
        std::memcpy(body.data() + sizeof header + i * sizeof entry, &entry, sizeof entry);
    }
    server.Reply(request, SITE_CMD_LOG_DATA, nullptr, 0, body.data(),
                 static_cast<int>(body.size()));
}

void OnLogWrite(SiteServer& server, SiteStore& store, Request& request)
{
    // An entry of any other size is dropped without an answer, as the copy below needs exactly one
    // whole record.
    if (request.header.nPart2Length != static_cast<int>(sizeof(tagSITELOG)))
        return;
    tagSITELOG entry;
    std::memcpy(&entry, request.Part2(), sizeof entry);
    // Texts end inside their fields whatever the writer sent.
    entry.szUser[sizeof entry.szUser - 1] = entry.szSource[sizeof entry.szSource - 1] = '\0';
    entry.szAddress[sizeof entry.szAddress - 1] = entry.szCategory[sizeof entry.szCategory - 1] =
        '\0';
    entry.szMessage[sizeof entry.szMessage - 1] = '\0';
    store.LogCommand(std::string("log ") + entry.szCategory + " " + entry.szMessage);
    // The entry joins the list OnLogQuery searches, so a later query whose range covers its time
    // returns it.
    store.m_log.push_back(entry);
    store.LogCommand("844 user=" + std::string(entry.szUser) + " category=" +
                     std::string(entry.szCategory) + " message=" + std::string(entry.szMessage));
    server.Reply(request, SITE_CMD_LOG_WRITE_ACK, nullptr, 0, nullptr, 0);
}

void OnClockGet(SiteServer& server, SiteStore& store, Request& request)
{
    const SYSTEMTIME st = ToSystemTime(time(nullptr) + store.m_clockOffset);
    server.Reply(request, SITE_CMD_CLOCK_DATA, nullptr, 0, &st, sizeof st);
}

void OnClockSet(SiteServer& server, SiteStore& store, Request& request)
{
    SYSTEMTIME st{};
    time_t t = 0;
    // The order matters: the length is tested first, and only then does the comma expression copy
    // the bytes and check them. A part 2 of another size is never read.
    if (request.header.nPart2Length != static_cast<int>(sizeof st) ||
        (std::memcpy(&st, request.Part2(), sizeof st), !FromSystemTime(st, t)))
    {
        server.Reply(request, SITE_CMD_CLOCK_SET_FAILED, nullptr, 0, nullptr, 0);
        return;
    }
    // Only the distance to the host's clock is kept, so the simulated clock runs on and the host's
    // stays as it is. A clock set one hour ahead stores 3600, which OnClockGet adds again.
    store.m_clockOffset = static_cast<long long>(t) - time(nullptr);
    char line[64];
    std::snprintf(line, sizeof line, "793 clock=%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth,
                  st.wDay, st.wHour, st.wMinute, st.wSecond);
    store.LogCommand(line);
    server.Reply(request, SITE_CMD_CLOCK_SET_OK, nullptr, 0, nullptr, 0);
}

void OnCapability(SiteServer& server, SiteStore& store, Request& request)
{
    std::vector<char> block;
    if (!store.ReadFile("Capability.dat", block))
        block.clear();
    // The answer has 84 bytes in every case: a file that cannot be read gives zeros, a shorter one
    // is padded with zeros and a longer one is cut.
    block.resize(84, 0);
    server.Reply(request, SITE_CMD_CAPABILITY_DATA, nullptr, 0, block.data(), 84);
}

void OnTextRequest(SiteServer& server, SiteStore& store, Request& request)
{
    // Answers with the request's text behind "OK ", so a test sees its own text come back.
    const char* p = request.Part2();
    const int n = request.header.nPart2Length;
    // The text may come without a closing zero, so its length is bounded by that of part 2.
    const std::string text(p, strnlen(p, n));
    store.LogCommand("838 text=" + text);
    const std::string reply = "OK " + text;
    // The closing zero is sent too: "hi" is answered with "OK hi" in 6 bytes.
    server.Reply(request, SITE_CMD_TEXT_REPLY, nullptr, 0, reply.c_str(),
                 static_cast<int>(reply.size()) + 1);
}

// Writes a received schedule whole into the folder the tests read it from.
void KeepBackupRecord(SiteStore& store, const Request& request)
{
    // Without a folder nothing is kept, and the request is answered all the same.
    if (store.m_backupRecordFolder.empty())
        return;
    // The number rises before the file is written, so names do not repeat within a run, and a
    // failed write leaves a gap.
    const std::string path = store.m_backupRecordFolder + "/backup-" +
                             std::to_string(++store.m_backupRecords) + "-" +
                             std::to_string(request.header.nCommand) + ".bin";
    // The bytes go to a temporary name and are renamed once the file is closed, so a test waiting
    // for the final name does not find half a record.
    const std::string temporary = path + ".tmp";
    FILE* pFile = std::fopen(temporary.c_str(), "wb");
    // The whole part counts as one item, so a result of 1 means that fwrite took all of it.
    const bool ok =
        pFile && std::fwrite(request.Part2(), size_t(request.header.nPart2Length), 1, pFile) == 1;
    if (pFile)
        std::fclose(pFile);
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
        std::fprintf(stderr, "sitesim: %s not written\n", path.c_str());
}

void OnBackup(SiteServer& server, SiteStore& store, Request& request)
{
    // The two backup commands share this handler and differ only in the size they expect.
    const int expected = request.header.nCommand == SITE_CMD_NET_BACKUP ? 2524 : 2784;
    const bool ok = request.header.nPart2Length == expected;
    store.LogCommand(std::to_string(request.header.nCommand) +
                     " backup bytes=" + std::to_string(request.header.nPart2Length));
    if (ok)
        KeepBackupRecord(store, request);
    // A part of the wrong size is answered with 0; otherwise the store's configured result goes
    // out, both as text and as four bytes.
    const int32_t result = ok ? store.m_backupResult : 0;
    server.Reply(request, SITE_CMD_RESULT_VALUE, ResultText(result), &result, 4);
}

void OnResultRequest(SiteServer& server, SiteStore& store, Request& request)
{
    // Only the size of the request is looked at: 16 bytes give 1, anything else 0.
    const int32_t value = request.header.nPart2Length == 16 ? 1 : 0;
    server.Reply(request, SITE_CMD_RESULT_DATA, ResultText(value), &value, 4);
}

void OnBlockRequest(SiteServer& server, SiteStore&, Request& request)
{
    server.Reply(request, SITE_CMD_BLOCK_REPLY, nullptr, 0, nullptr, 0);
}

void OnBackupSize(SiteServer& server, SiteStore& store, Request& request)
{
    int32_t times[2] = {};
    if (request.header.nPart2Length != static_cast<int>(sizeof times))
        return;
    std::memcpy(times, request.Part2(), sizeof times);
    // A thousand bytes a second of recording, as a size the site would report.
    const long long seconds = std::max<long long>(0, static_cast<long long>(times[1]) - times[0]);
    const int32_t size = static_cast<int32_t>(std::min<long long>(seconds * 1000, 0x7fffffff));
    server.Reply(request, SITE_CMD_BACKUP_SIZE, nullptr, 0, &size, sizeof size);
}

// Restart is only noted in the command log; no reply is sent and no state is reset.
void OnRestart(SiteServer&, SiteStore& store, Request&)
{
    store.LogCommand("500 restart");
}

void OnScreenDivision(SiteServer&, SiteStore& store, Request& request)
{
    const int n = request.header.nPart2Length;
    // The text is bounded by the length of part 2, as it may lack a closing zero. This command
    // gets no reply either.
    store.LogCommand("650 division=" + std::string(request.Part2(), strnlen(request.Part2(), n)));
}
} // namespace

void RegisterServiceModule(SiteServer& server, SiteStore& store)
{
    // Wraps each handler so that it runs from start to end, reply included, under the store's
    // lock. Handlers can thus use the log, clock offset and counters freely, but must not take
    // that lock again. The wrapper keeps a reference to the store, which must outlive the server's
    // use of it.
    auto bind = [&server, &store](int command, void (*f)(SiteServer&, SiteStore&, Request&))
    {
        server.Register(command,
                        [f, &store](SiteServer& s, Request& r)
                        {
                            std::unique_lock<std::mutex> guard(store.Lock());
                            f(s, store, r);
                        });
    };
    bind(SITE_CMD_RESTART, OnRestart);
    bind(SITE_CMD_SCREEN_DIVISION, OnScreenDivision);
    bind(SITE_CMD_RESULT_REQUEST, OnResultRequest);
    bind(SITE_CMD_NET_BACKUP, OnBackup);
    bind(SITE_CMD_NET_BACKUP_EX, OnBackup);
    bind(SITE_CMD_CLOCK_GET, OnClockGet);
    bind(SITE_CMD_CLOCK_SET, OnClockSet);
    bind(SITE_CMD_CAPABILITY_GET, OnCapability);
    bind(SITE_CMD_TEXT_REQUEST, OnTextRequest);
    bind(SITE_CMD_BLOCK_REQUEST, OnBlockRequest);
    bind(SITE_CMD_LOG_QUERY, OnLogQuery);
    bind(SITE_CMD_LOG_WRITE, OnLogWrite);
    bind(SITE_CMD_BACKUP_SIZE_GET, OnBackupSize);
}
