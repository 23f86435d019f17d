// Shared by the editor tests: a clipboard of the test's own and helpers that
// load a text into an editor and read its lines back.
#pragma once

#include "itempanes/Ter.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/clipboard.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace itempanes_test {

class CTestClipboard : public ITerClipboard {
public:
    bool SetData(const std::string& rtf, const std::string& text) override
    {
        m_sRtf = rtf;
        m_sText = text;
        return true;
    }
    bool GetData(std::string& data, bool& bIsRtf) override
    {
        if (m_sRtf.empty() && m_sText.empty())
            return false;
        bIsRtf = !m_sRtf.empty();
        data = bIsRtf ? m_sRtf : m_sText;
        return true;
    }
    std::string m_sRtf, m_sText;
};

// Puts the formats (name, bytes) on the process's clipboard.
inline bool SetClipboard(const std::vector<std::pair<std::string, std::string>>& formats)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    for (const auto& [name, bytes] : formats)
        SetClipboardData(RegisterClipboardFormatA(name.c_str()), GlobalBlockOf(bytes.data(), bytes.size()));
    CloseClipboard();
    return true;
}

// Replaces the editor's text by the bytes (RTF or plain text).
inline void Load(CTer& ter, const std::string& bytes)
{
    HGLOBAL block = GlobalAlloc(GHND, bytes.size() + 1);
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    ter.SetHandle(block, static_cast<long>(bytes.size()));
    GlobalFree(block);
}

// The lines of the editor joined by '|'.
inline std::string Lines(const CTer& ter)
{
    std::string out;
    for (long line = 0; line < ter.GetLineCount(); ++line) {
        char buffer[4096];
        int n = ter.GetLine(line, buffer, sizeof buffer);
        if (line)
            out += '|';
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace itempanes_test
