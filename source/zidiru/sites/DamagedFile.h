// A station file that exists but cannot be read is never written over: before the first save
// that would replace it, it is moved aside as "<name>.damaged" so the operator (or support) can
// still recover what it held.
#pragma once

#include <string>

// Moves the file at a program path aside ("<path>.damaged", an older copy of that name is
// replaced) and says so on stderr. True when the file is out of the way (also when it is gone).
bool KeepDamagedFile(const std::string& designPath);
