/*
 * Finds the content of the body element by searching a lower-cased copy of the text, then cuts it
 * out of, or replaces it in, the original. Reading and replacing use the same two positions and
 * the same test, so what one returns is what the other overwrites.
 */
#include "postoffice/HTMLText.h"

#include <algorithm>
#include <cctype>

namespace {

// Maps byte for byte, so a position found in the copy also holds in the original. The unsigned
// char keeps bytes above 127 valid for tolower.
std::string Lower(const std::string& text)
{
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

size_t CHTMLText::GetBodyBegin() const
{
    if (m_sHTML.empty())
        return 0;
    const std::string lower = Lower(m_sHTML);
    const size_t tag = lower.find("<body");
    if (tag == std::string::npos)
        return 0;
    // In "<body>Hi</body>" the '>' is at 5, so the content begins at 6 and ends at 8.
    const size_t close = lower.find('>', tag + 5);
    return close == std::string::npos ? 0 : close + 1;
}

size_t CHTMLText::GetBodyEnd() const
{
    if (m_sHTML.empty())
        return 0;
    const std::string lower = Lower(m_sHTML);
    const size_t tag = lower.find("</body");
    if (tag != std::string::npos)
        return tag;
    // An end tag such as "< /body>" is found by its slash and walked back to its '<'. A walk that
    // reaches 0 makes the callers take the whole text.
    size_t slash = lower.find("/body");
    if (slash == std::string::npos)
        return m_sHTML.size();
    while (slash > 0 && lower[slash] != '<')
        --slash;
    return slash;
}

std::string CHTMLText::GetHTMLBody() const
{
    const size_t begin = GetBodyBegin();
    const size_t end = GetBodyEnd();
    if (begin == 0 || end == 0 || end < begin)
        return m_sHTML;
    return m_sHTML.substr(begin, end - begin);
}

void CHTMLText::SetHTMLBody(const std::string& body)
{
    const size_t begin = GetBodyBegin();
    const size_t end = GetBodyEnd();
    // Whatever GetHTMLBody gives as the whole text is replaced whole, so a
    // stray end tag never doubles the text behind it.
    if (begin == 0 || end == 0 || end < begin) {
        m_sHTML = body;
        return;
    }
    std::string text = m_sHTML.substr(0, begin) + body;
    if (end < m_sHTML.size())
        text += m_sHTML.substr(end);
    m_sHTML = std::move(text);
}
