#include "qdb/RCSiteRemoteSearch2.h"

#include "qdb/ControllerNowScreenWrite2.h"
#include "win/Path.h"
#include "win/RegularFile.h"
#include "win/WinError.h"

#include "QdbTrace.h"

#include <cstdio>
#include <filesystem>

int CRCSiteRemoteSearch2::Create(LPCSTR pszFolder)
{
    Close();
    if (!pszFolder)
        return ERROR_PATH_NOT_FOUND;
    const std::string folder = win::NativePath(pszFolder);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
    {
        QdbTrace("recorded data not opened: no folder %s", folder.c_str());
        return ERROR_PATH_NOT_FOUND;
    }
    m_folder = folder;
    return 0;
}

void CRCSiteRemoteSearch2::Close()
{
    m_folder.clear();
}

int CRCSiteRemoteSearch2::GetBoxHeader(const tagIDENTIFY& id, CSIhBoxFileIndex& header)
{
    if (m_folder.empty())
        return ERROR_NOT_READY;
    // The name is made of the number alone, so no identifier leads out of the folder.
    const std::string path = m_folder + "/" + CControllerNowScreenWrite2::BoxFileName(id.dwBoxID);
    // A regular file only, opened without waiting: a pipe of the name never holds the reader.
    const win::RegularFile file(path);
    if (!file.IsOpen())
        return ERROR_FILE_NOT_FOUND;
    tagBOX_FILE_INDEXHDR2 read{};
    const bool bRead = file.ReadAt(&read, sizeof(read), 0);
    if (!bRead || read.dwMagic != QBOXHDR2_MAGIC || read.dwBoxID != id.dwBoxID)
    {
        QdbTrace("box %u: %s holds no header of it", id.dwBoxID, path.c_str());
        return ERROR_INVALID_DATA;
    }
    static_cast<tagBOX_FILE_INDEXHDR2&>(header) = read;
    return 0;
}
