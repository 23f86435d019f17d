// Shared by the editor tests: a clipboard of the test's own and helpers that
// load a text into an editor and read its lines back.
#pragma once

#include "itempanes/Ter.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/clipboard.h"

#include <cstdint>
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

// Puts files (name, bytes) on the process's clipboard as a file manager
// offers files that do not lie on a disk: "FileGroupDescriptor" names them
// (332-byte descriptors: size at 68, name at 72), "FileContents" holds each
// at its index.
inline bool SetClipboardFiles(const std::vector<std::pair<std::string, std::string>>& files)
{
    auto putU32 = [](std::string& out, std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i)
            out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string group(4 + 332 * files.size(), '\0');
    putU32(group, 0, static_cast<std::uint32_t>(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::size_t at = 4 + 332 * i;
        putU32(group, at + 68, static_cast<std::uint32_t>(files[i].second.size()));
        group.replace(at + 72, files[i].first.size(), files[i].first);
    }
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    SetClipboardData(RegisterClipboardFormatA("FileGroupDescriptor"), GlobalBlockOf(group.data(), group.size()));
    const UINT contents = RegisterClipboardFormatA("FileContents");
    for (std::size_t i = 0; i < files.size(); ++i)
        SetClipboardDataAt(contents, static_cast<LONG>(i),
                           GlobalBlockOf(files[i].second.data(), files[i].second.size()));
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
