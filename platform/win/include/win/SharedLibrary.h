// Shared libraries opened when first used instead of linked: a large library with many
// dependencies then costs nothing to the programs' start, and its symbols stay out of everyone
// else's lookups.
#pragma once

#include <string>

namespace win
{
// Opens the library by its name (a soname, or a path), local to the caller and bound at once.
// Null on failure, with *pError "<what> cannot be loaded: <the loader's reason>". The library
// stays loaded for the life of the process. Any thread.
void* OpenSharedLibrary(const std::string& name, const char* pszWhat, std::string* pError);

// The library's function pszName, or null.
void* FindSharedFunction(void* pLibrary, const char* pszName);

// The library's function pszName into *pSlot; false, with *pError naming both, when it has none.
template <typename Function>
bool ResolveFunction(void* pLibrary, const char* pszLibrary, const char* pszName, Function* pSlot,
                     std::string* pError)
{
    void* const pFunction = FindSharedFunction(pLibrary, pszName);
    if (!pFunction)
    {
        *pError = std::string(pszLibrary) + " has no " + pszName;
        return false;
    }
    *pSlot = reinterpret_cast<Function>(pFunction);
    return true;
}
} // namespace win
