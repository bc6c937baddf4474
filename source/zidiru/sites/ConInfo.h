// The modem site table "Data\conInfo.dbf": the station's older list of telephone sites, a dBase III
// table (CODE C7, PHONE C20, NAME C40, PASSWORD N5) read in the order of its code, as its
// production index "Data\conInfo.mdx" (tag CODE_TAG) lists it. The file's records are kept sorted
// by CODE too, so a dBase program without the index reads them in that order. Used on the
// user-interface thread only.
//
// A listing: ConInfoInit, ConInfoOpen, ConInfoGoTop, then ConInfoReadRecord and ConInfoSkipNext
// until it reports the end, ConInfoClose. ConInfoAppend and ConInfoDelete open and close the
// table themselves and leave an open listing alone.
#pragma once

#include <cstddef>

constexpr const char* CONINFO_FILE = "Data\\conInfo.dbf";
// The table's production index, with the one tag CODE_TAG over CODE (xbase/DbfIndex.h).
constexpr const char* CONINFO_INDEX_FILE = "Data\\conInfo.mdx";
constexpr const char* CONINFO_TAG = "CODE_TAG";
constexpr int CONINFO_CODE_WIDTH = 7;
constexpr int CONINFO_PHONE_WIDTH = 20;
constexpr int CONINFO_NAME_WIDTH = 40;
constexpr int CONINFO_PASSWORD_WIDTH = 5;

// Results of the moves, as the xBase engine gives them.
constexpr int CONINFO_SUCCESS = 0;
constexpr int CONINFO_EOF = 3;

// Buffers of ConInfoReadRecord: a field of a foreign table may be wider than ours, so each
// buffer holds the longest text the readers take (27, 79 and 159 characters) and its zero.
constexpr size_t CONINFO_CODE_BUFFER = 28;
constexpr size_t CONINFO_PHONE_BUFFER = 80;
constexpr size_t CONINFO_NAME_BUFFER = 160;

int ConInfoInit();
// Opens the table; a missing table is created empty. A file that is not a readable table is
// moved aside as "conInfo.dbf.damaged" and an empty table takes its place, so nothing it held is
// lost. 1, or 0 when no table could be opened or made (the listing is then empty).
int ConInfoOpen();
int ConInfoClose();
// Records of the open table in code order (deleted records do not count).
int ConInfoRecCount();
// CONINFO_SUCCESS on the first record, CONINFO_EOF when there is none.
int ConInfoGoTop();
// 0 on the next record, CONINFO_EOF past the last.
int ConInfoSkipNext();
// The current record's texts as stored (blank-padded) and its password; 1, or 0 when there is
// no current record (the buffers are then empty and the password 0).
int ConInfoReadRecord(char (&szCode)[CONINFO_CODE_BUFFER], char (&szPhone)[CONINFO_PHONE_BUFFER],
                      char (&szName)[CONINFO_NAME_BUFFER], int* pnPassword);
// Replaces the record of the code, or adds it. 1, or 0 when the table could not be saved.
int ConInfoAppend(const char* pszCode, const char* pszPhone, const char* pszName, int nPassword);
// Deletes the record of the code (exactly that code, blank-padded to the field). 1 deleted, 0
// not found or not saved.
int ConInfoDelete(const char* pszCode);
