// The video compressors an AVI backup can use, as the system's compressor calls list them: each
// one that opens for compression, takes 320 x 240 RGB pictures and is of a kind the AVI files
// are played with (MPEG, Microsoft or DivX in its description). UI thread.
#pragma once

#include "backup/BackupDlg.h"

#include <vector>

// In listing order.
std::vector<CBackupDlg::CompressorEntry> InstalledCompressors();
// The compressor's state for writing; FALSE when it does not open.
BOOL CompressorState(DWORD fccHandler, std::vector<BYTE>& state);
// TRUE for a description of a compressor kind the AVI backup offers.
BOOL IsOfferedCompressor(const char* pszDescription);
