/*
 * Keeps a registry tree in an SQLite database, registry.db under the station root, and answers the
 * Reg* calls from it. Keys are rows that point to their parent's row id, and values are rows that
 * point to their key. Apart from RegCloseKey, a call goes through Enter, which takes the
 * process-wide lock, opens the database where needed and turns the handle into a row id with its
 * access rights. The SQL then runs through Statement objects that borrow compiled statements from
 * a shared cache, so they must be gone before the lock is released. Creating or deleting a key and
 * setting a value run between Begin and End, which commits the whole change or rolls it back.
 */
#include "win/Registry.h"
#include "win/Path.h"
#include "win/Time.h"
#include "win/TextCase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

// A row id in the key table. 0 serves as the parent of the roots and has no row of its own.
typedef sqlite3_int64 KeyId;

// Predefined roots are rows 1..7 of the key table, in the order of their handle values.
constexpr ULONG_PTR kFirstRoot = static_cast<ULONG_PTR>(static_cast<LONG>(0x80000000));
constexpr int kRootCount = 7;
// The order is part of the stored format: entry i becomes row i + 1 and answers to handle
// kFirstRoot + i. HKEY_LOCAL_MACHINE, for example, is entry 2, so it is row 3 and its handle ends
// in 80000002.
const char* const kRootNames[kRootCount] = {
    "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

// The log is folded into the database every 64 pages instead of SQLite's 1000: a process that
// opens the database first reads the whole log back, and the log would otherwise grow to 4 MB.
// (It is not removed at exit: a fresh log syncs its header at the next start's first write.)
const char* const kLogCheckpoint = "PRAGMA wal_autocheckpoint=64";

// The name column keeps the spelling given at creation, while lname holds the lower-case form that
// lookups and the UNIQUE constraints use, so names differing only in case are one entry. No
// foreign keys are declared: whoever deletes a key must delete its values too. The vals table has
// no key column of its own, so SQLite's implicit rowid gives its rows the order that RegEnumValue
// lists them in.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL,
    lname TEXT NOT NULL,
    volatile INTEGER NOT NULL DEFAULT 0,
    boot TEXT NOT NULL DEFAULT '',
    mtime INTEGER NOT NULL DEFAULT 0,
    UNIQUE(parent, lname));
CREATE TABLE IF NOT EXISTS vals(
    key INTEGER NOT NULL,
    name TEXT NOT NULL,
    lname TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, lname));
)";

// Identifies this run of the machine, so volatile keys of an earlier run can be dropped.
// (Read without a stream: a process's first stream costs more than the whole read.)
std::string BootId()
{
    // A UUID and its line end.
    constexpr size_t kMaxBootId = 64;
    char text[kMaxBootId];
    const int fd = open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    ssize_t n;
    do
        n = read(fd, text, sizeof text);
    while (n < 0 && errno == EINTR);
    close(fd);
    // A failed read leaves n at -1, which becomes an empty text here rather than a huge length.
    std::string id(text, size_t(std::max<ssize_t>(n, 0)));
    // Without a line end find() gives npos, and substr then keeps the whole text.
    return id.substr(0, id.find('\n'));
}

// Now as a FILETIME count (100 ns since 1601-01-01).
sqlite3_int64 FileTimeNow()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // The high half is widened to 64 bits before the shift; shifting the 32-bit DWORD itself by 32
    // would be undefined.
    return static_cast<sqlite3_int64>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) |
                                      ft.dwLowDateTime);
}

// The open database's compiled statements by their SQL text (always a literal here), each lent to
// one Statement at a time: the registry runs the same few statements over and over, and compiling
// one costs more than running it. Used under the registry lock.
class StatementCache
{
public:
    // The statement of `sql` on `db`, compiled the first time; null when it is lent already or
    // `db` is not the database the cache serves (the caller compiles its own then).
    sqlite3_stmt* Lend(sqlite3* db, const char* sql)
    {
        if (!db || db != m_db)
            return nullptr;
        // The map compares the address of the text, not its characters. That is why only literals
        // may come here: a reused buffer would find the statement compiled for its former content.
        auto [it, added] = m_entries.try_emplace(sql);
        Entry& e = it->second;
        if (added &&
            sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &e.st, nullptr) != SQLITE_OK)
        {
            // The entry is taken out again after a failed compile, so the next call tries afresh
            // instead of being lent a null statement.
            sqlite3_finalize(e.st);
            m_entries.erase(it);
            return nullptr;
        }
        // Two users of one compiled statement would reset each other's query halfway, so the
        // second gets none and compiles a private one.
        if (e.lent)
            return nullptr;
        e.lent = true;
        return e.st;
    }
    // Takes a lent statement back, reset and unbound, as a fresh one would be.
    void Return(const char* sql)
    {
        // The entry may have gone because Serve emptied the cache in the meantime; there is
        // nothing left to reset then.
        auto it = m_entries.find(sql);
        if (it == m_entries.end())
            return;
        // Resetting also ends the read a SELECT holds open after its first row; left open, it
        // would pin an old snapshot of the database. Resetting keeps the bound parameters, so they
        // need a call of their own.
        sqlite3_reset(it->second.st);
        sqlite3_clear_bindings(it->second.st);
        it->second.lent = false;
    }
    // Serves `db` from now on; the statements of the database before are finalized first (it is
    // about to close) or, for a connection inherited through fork, left untouched.
    void Serve(sqlite3* db, bool finalize)
    {
        // SQLite keeps a connection half alive while unfinalized statements remain on it, so this
        // has to come before the close.
        if (finalize)
            for (auto& [sql, e] : m_entries)
                sqlite3_finalize(e.st);
        m_entries.clear();
        m_db = db;
    }

private:
    // The cache owns st for the whole life of the entry; lent only records that a Statement is
    // using it at the moment.
    struct Entry
    {
        sqlite3_stmt* st = nullptr;
        bool lent = false;
    };
    sqlite3* m_db = nullptr;
    std::unordered_map<const char*, Entry> m_entries;
};

StatementCache& Cache()
{
    static StatementCache* cache = new StatementCache; // as long-lived as the registry
    return *cache;
}

// One run of one SQL text: construct, bind, step, read the columns. The destructor gives a
// borrowed statement back to the cache or finalizes a private one, so it must run under the
// registry lock. A text that does not compile leaves a null statement, on which SQLite refuses the
// binds, and Step then reports SQLITE_ERROR; callers therefore need to check only the result of
// Step.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        m_st = Cache().Lend(db, sql);
        if (m_st)
        {
            m_cached = sql;
            m_ok = true;
        }
        else
            m_ok = sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) == SQLITE_OK;
    }
    ~Statement()
    {
        if (m_cached)
            Cache().Return(m_cached);
        else
            sqlite3_finalize(m_st);
    }
    // A copy would return or finalize the same statement a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_ok; }
    // Parameters count from 1, whereas the columns read by Int, Text and Blob count from 0.
    // Returning the object lets binds and the step form one chain.
    Statement& Bind(int i, sqlite3_int64 v)
    {
        sqlite3_bind_int64(m_st, i, v);
        return *this;
    }
    Statement& Bind(int i, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call. RegCreateKeyEx depends on
        // this: it binds temporaries such as win::Lower(parts[i]) and steps only after they have
        // been destroyed.
        sqlite3_bind_text(m_st, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int i, const void* p, size_t n)
    {
        // A null pointer would bind SQL NULL, which the NOT NULL data column rejects. An empty
        // value therefore passes a non-null pointer with length 0.
        sqlite3_bind_blob(m_st, i, n ? p : "", static_cast<int>(n), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return m_ok ? sqlite3_step(m_st) : SQLITE_ERROR; }
    sqlite3_int64 Int(int col) { return sqlite3_column_int64(m_st, col); }
    std::string Text(int col)
    {
        // The text is fetched before its byte count, so the count belongs to the form just
        // returned. SQL NULL yields a null pointer and becomes an empty string.
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, col));
        return p ? std::string(p, sqlite3_column_bytes(m_st, col)) : std::string();
    }
    // The memory belongs to SQLite and lasts until the statement is stepped, reset or finalized,
    // so it has to be copied while this object lives. A blob of length 0 comes back as null.
    const void* Blob(int col) { return sqlite3_column_blob(m_st, col); }
    size_t Bytes(int col) { return static_cast<size_t>(sqlite3_column_bytes(m_st, col)); }

private:
    sqlite3_stmt* m_st = nullptr;
    const char* m_cached = nullptr; // the cache's statement of this text, or null: our own
    bool m_ok = false;
};

// What a handle stands for: a row id and the rights asked for when it was opened. It does not hold
// the row in place, since another handle or process may delete the key; hence the KeyExists checks
// in the calls.
struct OpenKey
{
    KeyId id;
    REGSAM access;
};

// The connection together with the table of open handles. None of the methods takes m_lock itself;
// the caller holds it across the whole operation, including the life of its Statement objects.
class Registry
{
public:
    std::mutex m_lock;

    // Opens (or reopens, after a fork or when the station root moved) the database.
    LONG Ensure()
    {
        std::string root = win::StationRoot();
        std::string path = root + "/registry.db";
        // All three must hold: a connection exists, the station root is still the same, and this
        // process opened the connection. After a fork the child sees the parent's pid in m_pid and
        // goes on to open its own.
        if (m_db && path == m_path && m_pid == getpid())
            return ERROR_SUCCESS;
        // A connection inherited through fork must not be used or closed by the child.
        const bool own = m_db && m_pid == getpid();
        // The cache lets go of its statements first, finalizing them only if the connection is
        // this process's own.
        Cache().Serve(nullptr, own);
        if (own)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
        // Handles hold row ids, which mean the same keys after a fork because the file is the
        // same. In another database the same ids could name unrelated keys, so the handles are
        // dropped with it.
        if (path != m_path)
            m_handles.clear();
        m_path = path;
        m_pid = getpid();
        if (!win::MakeFolders(root))
            return ERROR_CANTOPEN;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
        {
            // SQLite usually hands out a connection object even when opening fails, and it has to
            // be released. m_db is still null here, so the next call tries again.
            sqlite3_close_v2(db);
            return ERROR_CANTOPEN;
        }
        // Other processes write to the same file; a statement waits up to 10 seconds for their
        // lock before it fails as busy.
        sqlite3_busy_timeout(db, 10000);
        m_db = db;
        Cache().Serve(db, false);
        if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
            !Exec(kLogCheckpoint) || !Begin())
        {
            Close();
            return ERROR_BADDB;
        }
        bool ok = Exec(kSchema);
        // This runs at each opening; OR IGNORE leaves roots that already exist as they are, and
        // the step still ends in SQLITE_DONE.
        for (int i = 0; ok && i < kRootCount; ++i)
        {
            Statement st(m_db,
                         "INSERT OR IGNORE INTO keys(id, parent, name, lname) VALUES(?, 0, ?, ?)");
            ok = st.Bind(1, i + 1)
                     .Bind(2, kRootNames[i])
                     .Bind(3, win::Lower(kRootNames[i]))
                     .Step() == SQLITE_DONE;
        }
        ok = ok && PurgeVolatile();
        if (!End(ok))
        {
            Close();
            return ERROR_BADDB;
        }
        return ERROR_SUCCESS;
    }

    sqlite3* Db() { return m_db; }

    bool Exec(const char* sql)
    {
        return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // One statement, through the cache.
    bool Run(const char* sql) { return Statement(m_db, sql).Step() == SQLITE_DONE; }
    // Writers take the database lock at once, so two processes never deadlock upgrading.
    bool Begin() { return Run("BEGIN IMMEDIATE"); }
    // Returns true only for a successful commit. In the other cases the transaction is rolled
    // back, including after a failed COMMIT, which can leave it open; the next BEGIN would then
    // fail inside it.
    bool End(bool commit)
    {
        if (commit && Run("COMMIT"))
            return true;
        Run("ROLLBACK");
        return false;
    }

    // The key behind a handle; false for a handle that is not open.
    bool Resolve(HKEY h, OpenKey& key)
    {
        ULONG_PTR v = reinterpret_cast<ULONG_PTR>(h);
        // Roots are computed rather than stored, so they resolve without having been opened and
        // carry full access. Handle kFirstRoot + 2 gives row 3.
        if (v >= kFirstRoot && v < kFirstRoot + kRootCount)
        {
            key = {static_cast<KeyId>(v - kFirstRoot + 1), KEY_ALL_ACCESS};
            return true;
        }
        auto it = m_handles.find(v);
        if (it == m_handles.end())
            return false;
        key = it->second;
        return true;
    }

    // Handles run 0x1000, 0x1004, 0x1008 and so on. A closed value is not handed out again, so a
    // stale handle is reported as invalid instead of reaching some other key.
    HKEY NewHandle(KeyId id, REGSAM access)
    {
        ULONG_PTR v = m_next;
        m_next += 4;
        m_handles[v] = {id, access};
        return reinterpret_cast<HKEY>(v);
    }

    bool CloseHandle(HKEY h) { return m_handles.erase(reinterpret_cast<ULONG_PTR>(h)) != 0; }

    bool KeyExists(KeyId id)
    {
        bool isVolatile;
        return KeyExists(id, isVolatile);
    }
    // The flag is written only when the key is found. A query that fails counts as not found.
    bool KeyExists(KeyId id, bool& isVolatile)
    {
        Statement st(m_db, "SELECT volatile FROM keys WHERE id = ?");
        if (st.Bind(1, id).Step() != SQLITE_ROW)
            return false;
        isVolatile = st.Int(0) != 0;
        return true;
    }

    // Finds a direct sub-key by name. Returns SQLITE_ROW when found, SQLITE_DONE when not.
    int FindChild(KeyId parent, const std::string& name, KeyId& child, bool& isVolatile)
    {
        Statement st(m_db, "SELECT id, volatile FROM keys WHERE parent = ? AND lname = ?");
        int rc = st.Bind(1, parent).Bind(2, win::Lower(name)).Step();
        if (rc == SQLITE_ROW)
        {
            // The outputs are written only on a hit, and the parent was passed by value. A caller
            // may therefore pass one variable as both parent and child and walk down a path with
            // it.
            child = st.Int(0);
            isVolatile = st.Int(1) != 0;
        }
        return rc;
    }

    // Stamps the key's last write time, which RegEnumKeyEx and RegQueryInfoKey report. The result
    // is ignored, so a failed stamp does not turn a stored value into an error.
    void Touch(KeyId id)
    {
        Statement st(m_db, "UPDATE keys SET mtime = ? WHERE id = ?");
        st.Bind(1, FileTimeNow()).Bind(2, id).Step();
    }

private:
    // Called inside Ensure's transaction. Volatile keys stamped with the current boot id stay, so
    // they outlive the process that made them but not a restart of the machine.
    bool PurgeVolatile()
    {
        {
            Statement st(m_db, "DELETE FROM keys WHERE volatile = 1 AND boot <> ?");
            if (st.Bind(1, BootId()).Step() != SQLITE_DONE)
                return false;
        }
        // Sub-keys of a dropped key go with it, down to the leaves.
        for (;;)
        {
            // Each pass removes the keys whose parent is missing, one level at a time. If A is
            // gone and A\B\C remains, the first pass removes B, the second C, and the third
            // changes nothing and ends the loop. Roots have parent 0, which is no row, so they
            // must be excluded by name of that parent.
            Statement st(
                m_db, "DELETE FROM keys WHERE parent <> 0 AND parent NOT IN (SELECT id FROM keys)");
            if (st.Step() != SQLITE_DONE)
                return false;
            if (sqlite3_changes(m_db) == 0)
                break;
        }
        return Exec("DELETE FROM vals WHERE key NOT IN (SELECT id FROM keys)");
    }

    // Used when opening fails halfway. With m_db null again the next Ensure starts over, and the
    // handles stay in the table.
    void Close()
    {
        Cache().Serve(nullptr, true);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    sqlite3* m_db = nullptr;
    std::string m_path;
    // The process that opened m_db. Comparing it with getpid() is how Ensure notices a fork.
    pid_t m_pid = 0;
    std::unordered_map<ULONG_PTR, OpenKey> m_handles;
    ULONG_PTR m_next = 0x1000;
};

Registry& Reg()
{
    // Never destroyed: handles may still be closed from static destructors.
    static Registry* r = new Registry;
    return *r;
}

// Splits a key path at backslashes; empty components (leading, doubled or trailing) are skipped.
bool SplitKeyPath(LPCSTR path, std::vector<std::string>& parts)
{
    parts.clear();
    // A null path has no components, so RegOpenKeyEx gives a second handle to the key itself.
    if (!path)
        return true;
    std::string part;
    // The terminator is treated like a separator, so the last component passes the same length
    // check as the others. The limit applies to each component, not to the whole path.
    for (const char* p = path;; ++p)
    {
        if (*p == '\\' || *p == '\0')
        {
            if (part.size() > REG_MAX_KEY_NAME)
                return false;
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            if (*p == '\0')
                return true;
        }
        else
            part += *p;
    }
}

// A null name is allowed: ValueName turns it into the empty string, so both mean the key's one
// unnamed value.
bool ValueNameOk(LPCSTR name)
{
    return !name || strlen(name) <= REG_MAX_VALUE_NAME;
}

std::string ValueName(LPCSTR name)
{
    return name ? std::string(name) : std::string();
}

// Copies a name into a caller's buffer of *cch characters (terminator included).
LONG CopyName(const std::string& name, LPSTR out, LPDWORD cch)
{
    if (!out || !cch)
        return ERROR_INVALID_PARAMETER;
    // The terminator must fit too: "Run" needs room for 4 characters, and the count reported back
    // is then 3. When the room is too small, neither the buffer nor the count is changed.
    if (name.size() + 1 > *cch)
        return ERROR_MORE_DATA;
    memcpy(out, name.c_str(), name.size() + 1);
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Copies value data into a caller's buffer following RegQueryValueEx's rules.
LONG CopyData(const void* data, size_t size, LPBYTE out, LPDWORD cb)
{
    if (out && !cb)
        return ERROR_INVALID_PARAMETER;
    if (!cb)
        return ERROR_SUCCESS;
    // The caller's room is saved because the next line overwrites it with the real size. That size
    // is reported even on failure: for 10 stored bytes and room for 4, the caller gets
    // ERROR_MORE_DATA and the count 10. A null buffer asks for the size alone.
    DWORD have = *cb;
    *cb = static_cast<DWORD>(size);
    if (!out)
        return ERROR_SUCCESS;
    if (size > have)
        return ERROR_MORE_DATA;
    // Empty data may come with a null pointer, which memcpy must not be given even for 0 bytes.
    if (size)
        memcpy(out, data, size);
    return ERROR_SUCCESS;
}

void SetFileTime(sqlite3_int64 t, LPFILETIME ft)
{
    if (!ft)
        return;
    ft->dwLowDateTime = static_cast<DWORD>(t);
    ft->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
}

// Takes the registry lock and finds the key behind a handle, checking that it was opened with
// the `need` access rights.
LONG Enter(HKEY hKey, REGSAM need, std::unique_lock<std::mutex>& lock, OpenKey& key)
{
    // The lock is moved into the caller's variable and stays held after the return, whatever the
    // result. Callers declare it before their Statement objects, so those are destroyed first and
    // go back to the cache under the lock.
    lock = std::unique_lock<std::mutex>(Reg().m_lock);
    // Ensure has to come before Resolve, because it may empty the handle table when the station
    // root has moved.
    if (LONG rc = Reg().Ensure(); rc != ERROR_SUCCESS)
        return rc;
    if (!Reg().Resolve(hKey, key))
        return ERROR_INVALID_HANDLE;
    // All the needed bits must be present. Callers passing 0 accept a handle opened with any
    // rights.
    if ((key.access & need) != need)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> lock;
    OpenKey base;
    if (LONG rc = Enter(hKey, 0, lock, base); rc != ERROR_SUCCESS)
        return rc;
    std::vector<std::string> parts;
    if (!SplitKeyPath(lpSubKey, parts))
        return ERROR_INVALID_PARAMETER;
    KeyId id = base.id;
    // An empty path would otherwise yield a new handle to a key that has been deleted.
    if (!Reg().KeyExists(id))
        return ERROR_KEY_DELETED;
    for (const auto& part : parts)
    {
        bool isVolatile = false;
        // The variable id is both the parent searched and the result, so it moves one level down
        // for each component.
        int rc = Reg().FindChild(id, part, id, isVolatile);
        if (rc == SQLITE_DONE)
            return ERROR_FILE_NOT_FOUND;
        if (rc != SQLITE_ROW)
            return ERROR_CANTREAD;
    }
    *phkResult = Reg().NewHandle(id, samDesired);
    return ERROR_SUCCESS;
}

// Walks the path as RegOpenKeyEx does but inserts the components it does not find. The whole walk
// is one transaction, so a failure at the third component also undoes the second.
LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                    REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                    LPDWORD lpdwDisposition)
{
    if (!phkResult || !lpSubKey)
        return ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> lock;
    OpenKey base;
    if (LONG rc = Enter(hKey, 0, lock, base); rc != ERROR_SUCCESS)
        return rc;
    std::vector<std::string> parts;
    if (!SplitKeyPath(lpSubKey, parts))
        return ERROR_INVALID_PARAMETER;
    bool wantVolatile = (dwOptions & REG_OPTION_VOLATILE) != 0;
    // The write lock is taken before the first lookup; otherwise another process could create the
    // same key between the search and the insert.
    if (!Reg().Begin())
        return ERROR_CANTWRITE;
    LONG result = ERROR_SUCCESS;
    KeyId id = base.id;
    bool parentVolatile = false;
    bool created = false;
    if (!Reg().KeyExists(id, parentVolatile))
        result = ERROR_KEY_DELETED;
    for (size_t i = 0; result == ERROR_SUCCESS && i < parts.size(); ++i)
    {
        KeyId child = 0;
        bool isVolatile = false;
        int rc = Reg().FindChild(id, parts[i], child, isVolatile);
        if (rc == SQLITE_ROW)
        {
            id = child;
            parentVolatile = isVolatile;
            continue;
        }
        if (rc != SQLITE_DONE)
        {
            result = ERROR_CANTREAD;
            break;
        }
        // The right belongs to the handle's own key, so it is checked when the missing component
        // would be a direct child of that key.
        if (i == 0 && !(base.access & KEY_CREATE_SUB_KEY))
        {
            result = ERROR_ACCESS_DENIED;
            break;
        }
        // A lasting key under a volatile one would lose its parent at the purge after the next
        // restart.
        if (parentVolatile && !wantVolatile)
        {
            result = ERROR_CHILD_MUST_BE_VOLATILE;
            break;
        }
        Statement st(Reg().Db(), "INSERT INTO keys(parent, name, lname, volatile, boot, mtime) "
                                 "VALUES(?, ?, ?, ?, ?, ?)");
        st.Bind(1, id)
            .Bind(2, parts[i])
            .Bind(3, win::Lower(parts[i]))
            .Bind(4, wantVolatile ? 1 : 0);
        // Only volatile keys carry a boot id; PurgeVolatile compares it with the id of the current
        // run.
        st.Bind(5, wantVolatile ? BootId() : std::string()).Bind(6, FileTimeNow());
        if (st.Step() != SQLITE_DONE)
        {
            result = ERROR_CANTWRITE;
            break;
        }
        // The new row becomes the parent of the next component. For A\B\C with only A present, B
        // is inserted under A and C under B.
        id = sqlite3_last_insert_rowid(Reg().Db());
        parentVolatile = wantVolatile;
        created = true;
    }
    // End runs for failures too, to roll back. An earlier error code is kept; only a commit that
    // fails by itself becomes ERROR_CANTWRITE.
    if (!Reg().End(result == ERROR_SUCCESS) && result == ERROR_SUCCESS)
        result = ERROR_CANTWRITE;
    if (result != ERROR_SUCCESS)
        return result;
    *phkResult = Reg().NewHandle(id, samDesired);
    // One inserted component is enough to report a new key. An empty path inserts none and reports
    // the handle's own key as existing.
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// Does not go through Enter: closing touches only the handle table, so it works even when the
// database cannot be opened. Closing a handle twice gives ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY hKey)
{
    std::lock_guard<std::mutex> guard(Reg().m_lock);
    ULONG_PTR v = reinterpret_cast<ULONG_PTR>(hKey);
    if (v >= kFirstRoot && v < kFirstRoot + kRootCount)
        return ERROR_SUCCESS; // predefined roots are never really closed
    return Reg().CloseHandle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                     LPBYTE lpData, LPDWORD lpcbData)
{
    if (!ValueNameOk(lpValueName))
        return ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> lock;
    OpenKey key;
    if (LONG rc = Enter(hKey, KEY_QUERY_VALUE, lock, key); rc != ERROR_SUCCESS)
        return rc;
    Statement st(Reg().Db(), "SELECT type, data FROM vals WHERE key = ? AND lname = ?");
    int rc = st.Bind(1, key.id).Bind(2, win::Lower(ValueName(lpValueName))).Step();
    // Only a miss pays for the second query, which tells a missing value from a key that has been
    // deleted under the handle.
    if (rc == SQLITE_DONE)
        return Reg().KeyExists(key.id) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW)
        return ERROR_CANTREAD;
    // The type is stored before the data is copied, so the caller gets it even when the buffer is
    // too small or only the size was asked for.
    if (lpType)
        *lpType = static_cast<DWORD>(st.Int(0));
    return CopyData(st.Blob(1), st.Bytes(1), lpData, lpcbData);
}

LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData)
{
    if (!ValueNameOk(lpValueName) || cbData > REG_MAX_VALUE_DATA || (!lpData && cbData))
        return ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> lock;
    OpenKey key;
    if (LONG rc = Enter(hKey, KEY_SET_VALUE, lock, key); rc != ERROR_SUCCESS)
        return rc;
    // The existence check and the insert share the write lock. No foreign key guards the insert,
    // so a key deleted in between would leave a value without an owner.
    if (!Reg().Begin())
        return ERROR_CANTWRITE;
    LONG result = ERROR_SUCCESS;
    if (!Reg().KeyExists(key.id))
        result = ERROR_KEY_DELETED;
    else
    {
        // An upsert keeps the row, so a rewritten value keeps its place in the listing.
        Statement st(Reg().Db(),
                     "INSERT INTO vals(key, name, lname, type, data) VALUES(?, ?, ?, ?, ?) "
                     "ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, "
                     "data = excluded.data");
        std::string name = ValueName(lpValueName);
        st.Bind(1, key.id)
            .Bind(2, name)
            .Bind(3, win::Lower(name))
            .Bind(4, dwType)
            .BindBlob(5, lpData, cbData);
        if (st.Step() != SQLITE_DONE)
            result = ERROR_CANTWRITE;
        else
            Reg().Touch(key.id);
    }
    // The upsert statement went out of scope with its block above and has been reset; SQLite
    // refuses to commit while a write is still in progress.
    if (!Reg().End(result == ERROR_SUCCESS) && result == ERROR_SUCCESS)
        result = ERROR_CANTWRITE;
    return result;
}

LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName)
{
    if (!ValueNameOk(lpValueName))
        return ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> lock;
    OpenKey key;
    if (LONG rc = Enter(hKey, KEY_SET_VALUE, lock, key); rc != ERROR_SUCCESS)
        return rc;
    Statement st(Reg().Db(), "DELETE FROM vals WHERE key = ? AND lname = ?");
    if (st.Bind(1, key.id).Bind(2, win::Lower(ValueName(lpValueName))).Step() != SQLITE_DONE)
        return ERROR_CANTWRITE;
    // The count belongs to the latest change on the connection, so it must be read before Touch
    // runs its update.
    if (sqlite3_changes(Reg().Db()) == 0)
        return Reg().KeyExists(key.id) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    Reg().Touch(key.id);
    return ERROR_SUCCESS;
}

// Deletes one key and its values, but no sub-keys. An empty path means the key behind the handle
// itself.
LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey)
{
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> lock;
    OpenKey base;
    if (LONG rc = Enter(hKey, 0, lock, base); rc != ERROR_SUCCESS)
        return rc;
    std::vector<std::string> parts;
    if (!SplitKeyPath(lpSubKey, parts))
        return ERROR_INVALID_PARAMETER;
    if (!Reg().Begin())
        return ERROR_CANTWRITE;
    LONG result = ERROR_SUCCESS;
    KeyId id = base.id;
    if (!Reg().KeyExists(id))
        result = ERROR_KEY_DELETED;
    for (size_t i = 0; result == ERROR_SUCCESS && i < parts.size(); ++i)
    {
        bool isVolatile = false;
        int rc = Reg().FindChild(id, parts[i], id, isVolatile);
        if (rc == SQLITE_DONE)
            result = ERROR_FILE_NOT_FOUND;
        else if (rc != SQLITE_ROW)
            result = ERROR_CANTREAD;
    }
    // Rows 1 to 7 are the roots, which can be reached here through an empty path on a root handle.
    if (result == ERROR_SUCCESS && id <= kRootCount)
        result = ERROR_ACCESS_DENIED;
    if (result == ERROR_SUCCESS)
    {
        Statement kids(Reg().Db(), "SELECT 1 FROM keys WHERE parent = ?");
        if (kids.Bind(1, id).Step() == SQLITE_ROW)
            result = ERROR_ACCESS_DENIED; // sub-keys must be deleted first
    }
    if (result == ERROR_SUCCESS)
    {
        // Values do not go with their key by themselves; the transaction makes both deletions
        // count together.
        Statement vals(Reg().Db(), "DELETE FROM vals WHERE key = ?");
        Statement key(Reg().Db(), "DELETE FROM keys WHERE id = ?");
        if (vals.Bind(1, id).Step() != SQLITE_DONE || key.Bind(1, id).Step() != SQLITE_DONE)
            result = ERROR_CANTWRITE;
    }
    if (!Reg().End(result == ERROR_SUCCESS) && result == ERROR_SUCCESS)
        result = ERROR_CANTWRITE;
    return result;
}

namespace
{
// Runs an enumeration query for entry `dwIndex` of a key (its first parameter the key, its second
// the index) and hands the row to `use`, the key still locked.
template <class Use> LONG EnumRow(HKEY hKey, REGSAM access, const char* sql, DWORD dwIndex, Use use)
{
    std::unique_lock<std::mutex> lock;
    OpenKey key;
    if (LONG rc = Enter(hKey, access, lock, key); rc != ERROR_SUCCESS)
        return rc;
    Statement st(Reg().Db(), sql);
    // The index becomes the OFFSET of a one-row query, so entry 0 is the first. No row means that
    // the index is past the end or that the key is gone.
    int rc = st.Bind(1, key.id).Bind(2, dwIndex).Step();
    if (rc == SQLITE_DONE)
        return Reg().KeyExists(key.id) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW)
        return ERROR_CANTREAD;
    // The callback runs before the statement and the lock are released, so it can still read the
    // row's columns.
    return use(st);
}
} // namespace

// Entries are ordered by lower-case name, so adding or deleting a sub-key shifts the indexes of
// those after it.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                  LPSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime)
{
    return EnumRow(hKey, KEY_ENUMERATE_SUB_KEYS,
                   "SELECT name, mtime FROM keys WHERE parent = ? ORDER BY lname LIMIT 1 OFFSET ?",
                   dwIndex,
                   [&](Statement& st) -> LONG
                   {
                       if (LONG r = CopyName(st.Text(0), lpName, lpcchName); r != ERROR_SUCCESS)
                           return r;
                       // Keys store no class, so an empty one is reported.
                       if (lpClass && lpcchClass && *lpcchClass)
                       {
                           *lpClass = '\0';
                           *lpcchClass = 0;
                       }
                       SetFileTime(st.Int(1), lpftLastWriteTime);
                       return ERROR_SUCCESS;
                   });
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                  LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    return EnumRow(
        hKey, KEY_QUERY_VALUE,
        "SELECT name, type, data FROM vals WHERE key = ? ORDER BY rowid LIMIT 1 OFFSET ?", dwIndex,
        [&](Statement& st) -> LONG
        {
            // The name goes first: if it does not fit, type and data stay untouched. If only the
            // data does not fit, name, type and needed size are already filled in.
            if (LONG r = CopyName(st.Text(0), lpValueName, lpcchValueName); r != ERROR_SUCCESS)
                return r;
            if (lpType)
                *lpType = static_cast<DWORD>(st.Int(1));
            return CopyData(st.Blob(2), st.Bytes(2), lpData, lpcbData);
        });
}

LONG RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                     LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                     LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                     LPDWORD lpcbSecurityDescriptor, LPFILETIME lpftLastWriteTime)
{
    std::unique_lock<std::mutex> lock;
    OpenKey key;
    if (LONG rc = Enter(hKey, KEY_QUERY_VALUE, lock, key); rc != ERROR_SUCCESS)
        return rc;
    Statement self(Reg().Db(), "SELECT mtime FROM keys WHERE id = ?");
    int rc = self.Bind(1, key.id).Step();
    if (rc == SQLITE_DONE)
        return ERROR_KEY_DELETED;
    // The cast makes length() count bytes instead of characters, so a two-byte UTF-8 letter counts
    // as 2. max() over no rows is NULL, which coalesce turns into 0.
    Statement kids(Reg().Db(),
                   "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) FROM keys "
                   "WHERE parent = ?");
    Statement vals(Reg().Db(), "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0), "
                               "coalesce(max(length(data)), 0) FROM vals WHERE key = ?");
    // A count without GROUP BY yields one row even for an empty key, so anything but SQLITE_ROW is
    // a failure. The outputs are written only after all three queries have succeeded.
    if (rc != SQLITE_ROW || kids.Bind(1, key.id).Step() != SQLITE_ROW ||
        vals.Bind(1, key.id).Step() != SQLITE_ROW)
        return ERROR_CANTREAD;
    if (lpClass && lpcchClass && *lpcchClass)
        *lpClass = '\0';
    if (lpcchClass)
        *lpcchClass = 0;
    if (lpcSubKeys)
        *lpcSubKeys = static_cast<DWORD>(kids.Int(0));
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = static_cast<DWORD>(kids.Int(1));
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcValues)
        *lpcValues = static_cast<DWORD>(vals.Int(0));
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = static_cast<DWORD>(vals.Int(1));
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = static_cast<DWORD>(vals.Int(2));
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    SetFileTime(self.Int(0), lpftLastWriteTime);
    return ERROR_SUCCESS;
}
