// The body of the old note text's fuzz target, shared with the test that
// replays its corpus. Any bytes are an old note text (the first byte picks
// Windows-1252 or UTF-8) converted to RTF and back, and any bytes are RTF
// read into the old format. Returns false when an invariant breaks: the RTF
// shows more characters than it has bytes, or a text that came back from
// RTF does not come back the same a second time.
#pragma once

#include "platform/rtfshift/oldnote.h"
#include "platform/rtfshift/rtfshift.h"
#include "platform/wintypes/unicode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace oldnotefuzz {

inline std::string ToRtf(std::string_view old, int codePage)
{
    rtf_shift::COldToRTF conv;
    conv.SetCodePage(codePage);
    conv.SetAttachmentFilter([](std::string_view cmd, rtf_shift::AttachmentInfo&) {
        return rtf_shift::CAttachmentCmd::ParseId(cmd) % 2 == 1;
    });
    conv.Convert(old, nullptr);
    return conv.GetRtf();
}

inline bool Run(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    const int codePage = (data[0] & 1) ? rtf_shift::old_note::kUtf8CodePage : 1252;
    std::string_view old(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::string rtf = ToRtf(old, codePage);
    std::string plain = rtf_shift::RtfToPlainText(rtf);
    std::size_t chars = 0;
    for (std::size_t pos = 0; pos < plain.size(); ++chars)
        DecodeUtf8(plain, pos);
    if (chars > rtf.size())
        return false;
    std::string back = rtf_shift::RtfToOldText(rtf, {}, codePage);
    std::string again = rtf_shift::RtfToOldText(ToRtf(back, codePage), {}, codePage);
    if (again != back)
        return false;

    rtf_shift::RtfToOldText(old);
    return true;
}

}  // namespace oldnotefuzz
