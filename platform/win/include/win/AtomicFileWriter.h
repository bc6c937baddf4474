// Saving a file so that a crash, a full disk or a failed write never loses the old one.
//
// Every save in the program goes through here: the new content is written to a temporary file
// in the same folder (so the rename cannot cross file systems), flushed to the disk, and renamed
// over the old file in one step. Readers see either the whole old file or the whole new one.
// A save that fails removes its temporary file, leaves the old file as it was, sets the last
// error (GetLastError) and writes a line saying so on stderr.
//
// Paths are paths of the program's code or Linux paths (see win/Path.h). The folder must exist.
// The new file keeps the old file's permissions; a new file gets 0666 less the umask. A file the
// program may not write (read-only) is not replaced. A path that
// is a symbolic link saves to the file the link points at, and the link stays.
#pragma once

#include "win/WinError.h"
#include "win/WinTypes.h"

#include <cstddef>
#include <string>

namespace win
{

// A save written piece by piece (a download, a receive, a list written entry by entry).
// Nothing replaces the old file until Commit succeeds; destroying the writer without a Commit
// abandons the save. One thread uses a writer at a time.
class AtomicFileWriter
{
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Starts a save of path, abandoning one already started. False (with the last error) when
    // the temporary file cannot be made, e.g. the folder is missing or not writable.
    bool Open(const std::string& path);
    // The same for a file of secrets (passwords, rights): the new file is readable and writable
    // by its owner alone (0600), whatever the old one was.
    bool OpenPrivate(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }

    // Appends to the new content. After a failed write the save can only be abandoned: later
    // writes and the Commit fail too.
    bool Write(const void* data, size_t size);

    // Flushes the new content to the disk and puts it in place of the old file. On failure the
    // old file is whole and the temporary file gone. The writer is closed either way.
    bool Commit();

    // Drops the new content; the old file stays as it was.
    void Abandon();

    // The Linux path being saved (empty before Open).
    const std::string& TargetPath() const { return m_target; }

private:
    bool Fail(int err, const char* what);

    static constexpr unsigned kPrivateMode = 0600;
    int m_fd = -1;
    bool m_failed = false;
    bool m_bPrivate = false; // during OpenPrivate
    std::string m_target;
    std::string m_temp;
};

// Saves size bytes at data as the whole content of path (see above). TRUE when the new file is
// in place; FALSE with the last error set and the old file untouched otherwise.
BOOL SaveFileAtomic(const char* path, const void* data, size_t size);
inline BOOL SaveFileAtomic(const std::string& path, const void* data, size_t size)
{
    return SaveFileAtomic(path.c_str(), data, size);
}
inline BOOL SaveFileAtomic(const std::string& path, const std::string& content)
{
    return SaveFileAtomic(path.c_str(), content.data(), content.size());
}

} // namespace win
