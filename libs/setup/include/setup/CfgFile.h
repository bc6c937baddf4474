// Key-value setup files of a site ("NetworkSetup.ini"): one "Key=Value" per line, read into and
// written from a record through a schema that says where each key's value lies.
#pragma once

#include "win/WinTypes.h"

#include <string>
#include <utility>
#include <vector>

enum CfgItemKind
{
    CFG_INT32, // decimal, signed 32-bit
    CFG_BYTE,  // decimal, 0..255
    CFG_TEXT,  // UTF-8, NUL-terminated inside its field
};

struct CfgItem
{
    const char* pszKey;
    CfgItemKind nKind;
    int nOffset; // in the record
    int nSize;   // bytes of the field
};

// Schema of "NetworkSetup.ini" over tagNETWORKSETUP (setup type 46).
extern const CfgItem Cfg_aSetupNetwork[];
extern const int Cfg_nSetupNetwork;

class CfgFile
{
public:
    enum CfgError
    {
        CFG_OK = 0,
        CFG_E_OPEN,     // the file could not be opened or created
        CFG_E_TOO_LONG, // the file or one of its lines is over the limit
        CFG_E_SYNTAX,   // a line that is neither blank, a comment nor "Key=Value"
        CFG_E_VALUE,    // a value that does not fit its field's kind
        CFG_E_WRITE,    // the file could not be written
    };

    static constexpr size_t kMaxFileSize = 65536;
    static constexpr size_t kMaxLineLength = 1024;

    // Reads the file's keys and values. flag: reserved, 0.
    int Load(const char* path, int flag = 0);
    // Writes the keys and values held, in their order.
    int Save(const char* path) const;

    // Fills the schema's fields of the record (zero first); keys the file lacks stay zero.
    int GetData(void* record, const CfgItem* items, int count, int flag = 0) const;
    // Takes the schema's fields of the record as the keys and values held.
    void SetData(const void* record, const CfgItem* items, int count);

private:
    const std::string* Find(const char* key) const;

    std::vector<std::pair<std::string, std::string>> m_values;
};
