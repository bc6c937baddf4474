#include "SiteConfig.h"

#include <cstdlib>
#include <map>

bool ParseFault(const std::string& text, Fault& fault, std::string& error)
{
    static const std::map<std::string, FaultKind> kinds = {
        {"close-mid-body", FaultKind::CloseMidBody},
        {"silence", FaultKind::Silence},
        {"late", FaultKind::Late},
        {"held", FaultKind::Held},
        {"oversized", FaultKind::Oversized},
        {"negative", FaultKind::Negative},
        {"no-nul", FaultKind::NoNul},
        {"short-reply", FaultKind::ShortReply},
        {"drop", FaultKind::Drop},
        {"unknown-first", FaultKind::UnknownFirst},
        {"empty-text", FaultKind::EmptyText},
        {"refuse", FaultKind::Refuse},
        {"huge-picture", FaultKind::HugePicture},
    };
    std::string rest = text;
    fault = Fault{};
    size_t at = rest.find('@');
    if (at != std::string::npos)
    {
        fault.command = std::atoi(rest.c_str() + at + 1);
        rest.resize(at);
    }
    size_t colon = rest.find(':');
    if (colon != std::string::npos)
    {
        fault.arg = std::atoi(rest.c_str() + colon + 1);
        rest.resize(colon);
    }
    auto it = kinds.find(rest);
    if (it == kinds.end())
    {
        error = "unknown fault '" + rest + "'";
        return false;
    }
    fault.kind = it->second;
    return true;
}

bool ParseHex(const std::string& text, uint8_t* out, size_t size)
{
    if (text.size() != size * 2)
        return false;
    for (size_t i = 0; i < size; ++i)
    {
        char byte[3] = {text[2 * i], text[2 * i + 1], 0};
        char* end = nullptr;
        long v = std::strtol(byte, &end, 16);
        if (end != byte + 2)
            return false;
        out[i] = static_cast<uint8_t>(v);
    }
    return true;
}
