/*
 * Runs the registry calls against the SQLite file registry.db in the test's TempHome, covering
 * keys, typed values, enumeration, access rights, deletion, volatile keys, log size and two
 * writing processes. The helpers Create and SetString fail the test on an error, so calls whose
 * failure or details matter go to the API directly. Two tests also look behind the API: one edits
 * the tables to imitate a restart, the other measures the log file. Keys are closed by hand, and
 * some tests depend on when that happens.
 */
#include "win/Registry.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

class RegistryTest : public ::testing::Test
{
protected:
    // Asks for full access under HKEY_LOCAL_MACHINE, and the caller closes the key. The check is
    // an EXPECT because gtest's ASSERT cannot be used in a function that returns a value, so after
    // a failure the test goes on with whatever k holds, null at the start.
    HKEY Create(const char* path, DWORD options = 0, DWORD* disposition = nullptr)
    {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, options, KEY_ALL_ACCESS,
                                 nullptr, &k, disposition),
                  ERROR_SUCCESS)
            << path;
        return k;
    }
    // A null name sets the key's default value. The size counts the closing null, so "x" is stored
    // as 2 bytes; the maxData figure checked further down relies on this.
    void SetString(HKEY k, const char* name, const char* text)
    {
        ASSERT_EQ(RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                static_cast<DWORD>(strlen(text) + 1)),
                  ERROR_SUCCESS);
    }
    std::string GetString(HKEY k, const char* name)
    {
        char buf[256] = {};
        DWORD type = 0, size = sizeof(buf);
        if (RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) !=
            ERROR_SUCCESS)
            return "<none>";
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        return buf;
    }

    TempHome home;
};

TEST_F(RegistryTest, KeysAreCreatedOnceAndFoundWhateverTheCase)
{
    DWORD disposition = 0;
    // The closing backslash must not count as part of the name, or the lower-case call below would
    // create a second key instead of opening this one.
    HKEY k = Create("SOFTWARE\\DAZ4\\PORT\\", 0, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(k);
    k = Create("software\\daz4\\port", 0, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(k);

    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Daz4\\Port", 0, KEY_READ, &opened),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    // A closed handle is refused, not quietly accepted a second time.
    EXPECT_EQ(RegCloseKey(opened), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\MISSING", 0, KEY_READ, &opened),
              ERROR_FILE_NOT_FOUND);
    // Roots are separate trees.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\DAZ4", 0, KEY_READ, &opened),
              ERROR_FILE_NOT_FOUND);
    // A predefined root may be passed to RegCloseKey like any other key, so callers need not tell
    // the two apart.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TypedValuesRoundTrip)
{
    HKEY k = Create("SOFTWARE\\DAZ4\\PORT");
    DWORD port = 8080;
    ASSERT_EQ(
        RegSetValueEx(k, "Main_Control_Port", 0, REG_DWORD, reinterpret_cast<BYTE*>(&port), 4),
        ERROR_SUCCESS);
    SetString(k, "DVRCaption", "Norvale");
    SetString(k, nullptr, "default");
    // The cast wraps at 256, so bytes 256 to 299 hold 0 to 43 again. The zeros inside show that
    // binary data is not cut off as text would be.
    BYTE blob[300];
    for (int i = 0; i < 300; ++i)
        blob[i] = static_cast<BYTE>(i);
    ASSERT_EQ(RegSetValueEx(k, "Blob", 0, REG_BINARY, blob, sizeof(blob)), ERROR_SUCCESS);

    DWORD type = 0, value = 0, size = sizeof(value);
    EXPECT_EQ(RegQueryValueEx(k, "main_control_port", nullptr, &type,
                              reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 8080u);
    EXPECT_EQ(GetString(k, "dvrcaption"), "Norvale");
    // An empty name reads the default value that was set with a null name: both mean the same one.
    EXPECT_EQ(GetString(k, ""), "default");

    // Size query, too small a buffer, then the whole value.
    size = 0;
    EXPECT_EQ(RegQueryValueEx(k, "Blob", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 300u);
    BYTE buf[300] = {};
    // 255 is too small for 300 bytes. The failed call puts the needed size into the variable,
    // which is why the next call succeeds without setting it again.
    size = 255;
    EXPECT_EQ(RegQueryValueEx(k, "Blob", nullptr, &type, buf, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 300u);
    EXPECT_EQ(RegQueryValueEx(k, "Blob", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(memcmp(buf, blob, sizeof(blob)), 0);
    // Without a size the call cannot know how much room the buffer has, so it is refused.
    EXPECT_EQ(RegQueryValueEx(k, "Blob", nullptr, &type, buf, nullptr), ERROR_INVALID_PARAMETER);

    EXPECT_EQ(RegDeleteValue(k, "DVRCAPTION"), ERROR_SUCCESS);
    // The first delete used another spelling; that nothing is left shows both names meant one
    // value.
    EXPECT_EQ(RegDeleteValue(k, "DVRCaption"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetString(k, "DVRCaption"), "<none>");
    RegCloseKey(k);
}

TEST_F(RegistryTest, EnumerationAndKeyInformation)
{
    HKEY k = Create("SYSTEM\\Enum");
    // Created in an order that is neither the alphabetical one nor the one expected back.
    for (const char* sub : {"Root", "acpi", "PCI"})
        RegCloseKey(Create((std::string("SYSTEM\\Enum\\") + sub).c_str()));
    for (const char* name : {"Zeta", "Alpha", "Mid"})
        SetString(k, name, "x");
    SetString(k, "Zeta", "a longer text"); // rewriting keeps the value's place

    std::vector<std::string> keys;
    char name[32];
    for (DWORD i = 0;; ++i)
    {
        // Goes in as the buffer size and comes back as the name's length without the null, so it
        // must be set again in each round.
        DWORD cch = sizeof(name);
        LONG rc = RegEnumKeyEx(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(cch, strlen(name));
        keys.push_back(name);
    }
    // Subkeys come sorted without regard to case; plain byte order would put PCI before acpi.
    EXPECT_EQ(keys, (std::vector<std::string>{"acpi", "PCI", "Root"}));
    // Index 2 is Root, whose four letters need five bytes with the null.
    DWORD small = 4;
    EXPECT_EQ(RegEnumKeyEx(k, 2, name, &small, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);

    std::vector<std::string> values;
    for (DWORD i = 0;; ++i)
    {
        DWORD cch = sizeof(name), type = 0, cb = 0;
        // With no data buffer the call still gives the name and type, and reports the data size in
        // cb.
        LONG rc = RegEnumValue(k, i, name, &cch, nullptr, &type, nullptr, &cb);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        values.push_back(name);
    }
    // Unlike subkeys, values come in the order they were first set, so the later rewrite of Zeta
    // does not move it to the end.
    EXPECT_EQ(values, (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));

    DWORD subKeys = 0, maxSub = 0, count = 0, maxName = 0, maxData = 0;
    FILETIME written = {};
    ASSERT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &count,
                              &maxName, &maxData, nullptr, &written),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    // Name lengths leave out the null, data sizes count it: Root and acpi give 4, Alpha gives 5,
    // and "a longer text" gives 13 + 1 = 14.
    EXPECT_EQ(maxSub, 4u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(maxName, 5u);
    EXPECT_EQ(maxData, 14u);
    // FILETIME counts 100 ns steps from 1601, so the upper half of any present-day time is not
    // zero.
    EXPECT_NE(written.dwHighDateTime, 0u);
    RegCloseKey(k);
}

TEST_F(RegistryTest, AccessRightsAndStaleHandles)
{
    // The full-access handle is closed at once, so the handles below carry only the rights they
    // ask for.
    RegCloseKey(Create("SOFTWARE\\ziv5"));
    HKEY ro = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\ziv5", 0, KEY_READ, &ro), ERROR_SUCCESS);
    DWORD pid = 1;
    EXPECT_EQ(RegSetValueEx(ro, "PID", 0, REG_DWORD, reinterpret_cast<BYTE*>(&pid), 4),
              ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    // Creating a subkey is a write to the parent key, so a read-only parent handle refuses it.
    EXPECT_EQ(RegCreateKeyEx(ro, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);

    HKEY wo = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\ziv5", 0, KEY_SET_VALUE, &wo),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(wo, "PID", 0, REG_DWORD, reinterpret_cast<BYTE*>(&pid), 4),
              ERROR_SUCCESS);
    DWORD size = 4;
    // The value has just been written through this handle; the refusal comes from the missing read
    // right, not from a missing value.
    EXPECT_EQ(RegQueryValueEx(wo, "PID", nullptr, nullptr, reinterpret_cast<BYTE*>(&pid), &size),
              ERROR_ACCESS_DENIED);
    RegCloseKey(wo);
    EXPECT_EQ(RegQueryValueEx(wo, "PID", nullptr, nullptr, reinterpret_cast<BYTE*>(&pid), &size),
              ERROR_INVALID_HANDLE);

    // A key deleted under an open handle is reported as such.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "software\\ZIV5"), ERROR_SUCCESS);
    // ro is still open, so this error must differ from the ERROR_INVALID_HANDLE a closed handle
    // gives.
    EXPECT_EQ(RegQueryValueEx(ro, "PID", nullptr, nullptr, reinterpret_cast<BYTE*>(&pid), &size),
              ERROR_KEY_DELETED);
    RegCloseKey(ro);
}

TEST_F(RegistryTest, DeletingKeysAndRefusedInput)
{
    RegCloseKey(Create("A\\B"));
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "A"), ERROR_ACCESS_DENIED); // still has B
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "A\\B"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "A\\B"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "A"), ERROR_SUCCESS);
    // An empty path names the root itself, which cannot be deleted.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);

    HKEY k = nullptr;
    // One character over the limit; the value further down is one byte over its own.
    std::string longName(REG_MAX_KEY_NAME + 1, 'k');
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &k, nullptr),
              ERROR_INVALID_PARAMETER);
    k = Create("Big");
    std::vector<BYTE> big(REG_MAX_VALUE_DATA + 1);
    EXPECT_EQ(RegSetValueEx(k, "v", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size())),
              ERROR_INVALID_PARAMETER);
    // Null data with a size that is not zero must be caught before anything is copied.
    EXPECT_EQ(RegSetValueEx(k, "v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyEx(reinterpret_cast<HKEY>(0x7777), "x", 0, KEY_READ, &k),
              ERROR_INVALID_HANDLE);
    RegCloseKey(k);
}

TEST_F(RegistryTest, VolatileKeysVanishAfterARestart)
{
    HKEY v = Create("Session", REG_OPTION_VOLATILE);
    HKEY child = nullptr;
    // A lasting key under a volatile one would be left without its parent after a restart, so it
    // is refused.
    EXPECT_EQ(RegCreateKeyEx(v, "Stable", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_CHILD_MUST_BE_VOLATILE);
    ASSERT_EQ(RegCreateKeyEx(v, "Inner", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             &child, nullptr),
              ERROR_SUCCESS);
    // Gives the volatile tree a value too, so the final count can show whether values go along
    // with their keys.
    SetString(child, "x", "y");
    RegCloseKey(child);
    RegCloseKey(v);
    RegCloseKey(Create("Kept"));

    // Pretend the keys were made in an earlier run of the machine, then reopen the database.
    {
        // While this second TempHome lives, Create works in another root, which makes the registry
        // leave the first database. When the scope ends, the calls below open that database
        // afresh, as a new run would.
        TempHome elsewhere;
        HKEY other = Create("Other");
        RegCloseKey(other);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home.root + "/registry.db").c_str(), &db), SQLITE_OK);
    // Waits up to 5 seconds for a lock held elsewhere instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    // A volatile row counts as current only while its boot mark fits this run, so changing the
    // mark makes Session and Inner look left over.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE keys SET boot = 'earlier' WHERE volatile = 1", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Session", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Kept", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_EQ(sqlite3_open((home.root + "/registry.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Hidden rows would pass the checks above, so the tables are read directly. The only value
    // ever set was the one in Inner, so zero rows in vals means it went with its key.
    sqlite3_prepare_v2(
        db, "SELECT (SELECT count(*) FROM keys WHERE volatile = 1), (SELECT count(*) FROM vals)",
        -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    EXPECT_EQ(sqlite3_column_int(st, 1), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// The log is folded into the database as it grows, so the next process to open the database
// reads back little of it: three hundred commits leave a log of at most a hundred pages, where
// one that is never folded in holds them all.
TEST_F(RegistryTest, TheLogStaysSmall)
{
    constexpr int kCommits = 300;
    // A frame in SQLite's log is a 4096-byte page plus a 24-byte header, so the limit is 100 x
    // 4120 = 412000 bytes. Three hundred commits of at least one page each would take 1236000.
    constexpr off_t kMaxLog = 100 * (4096 + 24);
    HKEY k = Create("SOFTWARE\\Busy");
    for (int i = 0; i < kCommits; ++i)
    {
        const std::string name = "value" + std::to_string(i);
        SetString(k, name.c_str(), "some text to write");
    }
    struct stat log
    {
    };
    // Measured while k is open, because SQLite deletes the log when the last connection to the
    // database closes.
    ASSERT_EQ(stat((home.root + "/registry.db-wal").c_str(), &log), 0);
    EXPECT_LE(log.st_size, kMaxLog);
    // The first and last values must both be readable, whether they are in the database by now or
    // still in the log.
    EXPECT_EQ(GetString(k, "value0"), "some text to write");
    EXPECT_EQ(GetString(k, "value299"), "some text to write");
    RegCloseKey(k);
}

TEST_F(RegistryTest, TwoProcessesWriteAtOnce)
{
    // Only Shared is made in advance. Common is left to the two writers, so they also compete to
    // create the same key.
    RegCloseKey(Create("SOFTWARE\\Shared"));
    constexpr int kWrites = 150;
    // Spreads 150 values over five keys for each prefix: number 7 of c goes into key c2 as value
    // c7, holding 7. It stops at the first error and returns a bool, since gtest failures recorded
    // in the child would not reach the parent.
    auto writer = [&](const char* prefix)
    {
        bool ok = true;
        for (int i = 0; i < kWrites && ok; ++i)
        {
            HKEY k = nullptr;
            std::string path =
                std::string("SOFTWARE\\Shared\\Common\\") + prefix + std::to_string(i % 5);
            ok = RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &k, nullptr) == ERROR_SUCCESS;
            DWORD v = static_cast<DWORD>(i);
            std::string name = std::string(prefix) + std::to_string(i);
            // The && keeps a failed create from being followed by a write to a null key.
            ok = ok && RegSetValueEx(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v),
                                     4) == ERROR_SUCCESS;
            RegCloseKey(k);
        }
        return ok;
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running destructors or the rest of the test program, which
    // would otherwise happen in both processes, on the same folder.
    if (child == 0)
        _exit(writer("c") ? 0 : 1);
    bool parentOk = writer("p");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal counts as a failure too, not just one that returned 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(parentOk);

    // Counts only values whose key opens and whose number is right, so a lost or mixed-up write
    // from either process leaves the total below 300.
    int found = 0;
    for (const char* prefix : {"c", "p"})
        for (int i = 0; i < kWrites; ++i)
        {
            HKEY k = nullptr;
            std::string path =
                std::string("SOFTWARE\\Shared\\Common\\") + prefix + std::to_string(i % 5);
            std::string name = std::string(prefix) + std::to_string(i);
            DWORD v = 0, size = 4;
            if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS &&
                RegQueryValueEx(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v),
                                &size) == ERROR_SUCCESS &&
                v == static_cast<DWORD>(i))
                ++found;
            RegCloseKey(k);
        }
    EXPECT_EQ(found, 2 * kWrites);
}

} // namespace
