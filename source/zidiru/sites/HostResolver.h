// Turns a host name or dotted address typed by the operator into a dotted IPv4 address. Tests
// put a resolver of their own in place, so nothing asks a name server.
#pragma once

#include <functional>
#include <string>

using HostResolver = std::function<bool(const std::string& host, std::string& dotted)>;

// The first IPv4 address of host in dotted form; false when it does not resolve. UI thread.
bool ResolveHostAddress(const std::string& host, std::string& dotted);
// Replaces the resolver (null: the system's again).
void SetHostResolver(HostResolver resolver);
