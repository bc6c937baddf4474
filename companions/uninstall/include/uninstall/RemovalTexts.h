// The uninstaller's texts, in US English and Korean; the user's language ($LANG) picks one.
// "<MODEL_NAME>" stands for the product name.
#pragma once

#include "win/WinTypes.h"

#include <string>

enum : UINT
{
    IDS_REMOVE_QUESTION = 1,
    IDS_REMOVE_CAPTION = 57344,
    IDS_REMOVE_DONE = 57345,
    IDS_REMOVE_FAILED = 57346,
    IDS_LIST_NOT_FOUND = 57347,
    IDS_REMOVE_ERROR = 57348,
};

// The text of an id with the product name put in; empty for id 0 or an unknown id.
std::string RemovalText(UINT nId, const std::string& productName);
