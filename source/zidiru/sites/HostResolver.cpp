/*
 * Resolves through the resolver set last, or through getaddrinfo limited to IPv4 when none is set.
 */
#include "sites/HostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

namespace
{
HostResolver& Resolver()
{
    // Built on first use, so the order of static initialisation does not matter.
    static HostResolver resolver;
    return resolver;
}

bool SystemResolve(const std::string& host, std::string& dotted)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    // Freed only after inet_ntop, because address points into this list.
    freeaddrinfo(result);
    if (ok)
        dotted = text;
    return ok;
}
} // namespace

bool ResolveHostAddress(const std::string& host, std::string& dotted)
{
    return Resolver() ? Resolver()(host, dotted) : SystemResolve(host, dotted);
}

void SetHostResolver(HostResolver resolver)
{
    Resolver() = std::move(resolver);
}
