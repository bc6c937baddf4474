#include "win/SharedLibrary.h"

#include <dlfcn.h>

void* win::OpenSharedLibrary(const std::string& name, const char* pszWhat, std::string* pError)
{
    // Local: the library's own dependencies stay out of every other library's symbol lookups.
    void* const pLibrary = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!pLibrary)
    {
        const char* pszWhy = dlerror();
        *pError = std::string(pszWhat) + " cannot be loaded: " + (pszWhy ? pszWhy : name);
    }
    return pLibrary;
}

void* win::FindSharedFunction(void* pLibrary, const char* pszName)
{
    return pLibrary ? dlsym(pLibrary, pszName) : nullptr;
}
