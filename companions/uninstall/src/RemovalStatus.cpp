#include "uninstall/RemovalStatus.h"

void RemovalStatus::SetText(const std::string& text)
{
    std::string cut = text.substr(0, kMaxText);
    // Cut on a character boundary, so the text stays UTF-8.
    while (cut.size() < text.size() && !cut.empty() &&
           (static_cast<unsigned char>(text[cut.size()]) & 0xC0) == 0x80)
        cut.pop_back();
    std::lock_guard<std::mutex> lock(m_lock);
    m_text = cut;
}

std::string RemovalStatus::Text() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_text;
}
