/*
 * Words a signature's result as plain lines and adds such lines to a message body of whatever
 * kind. AppendToBody chooses the form by the body's type: HTML gets them escaped before its
 * closing tag, RTF gets them escaped inside its last brace, and the remaining types get them as
 * they are. On the RTF path the lines are first put behind the document, and MoveIntoRtf then
 * carries them in from that offset.
 */
#include "postoffice/SignatureLines.h"

#include "corestore/texts/MsgData.h"

namespace signaturelines {

namespace {

std::string LocalTime(std::time_t when)
{
    std::tm local{};
    // Zero and negative times give an empty string, and so does a failed conversion.
    if (when <= 0 || !localtime_r(&when, &local))
        return {};
    char text[128];
    // strftime returns the count of characters written, 0 when they do not fit, so no unfilled
    // byte of the buffer is read.
    return std::string(text, std::strftime(text, sizeof text, "%x %X", &local));
}

// UTF-8 text as RTF: paragraphs for line ends, the rest escaped.
std::string RtfOfText(const std::string& text)
{
    std::string rtf;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            rtf += "\\par ";
            // CR LF is passed over as one line end; taken byte by byte it would make two
            // paragraphs.
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        if (c < 0x80) {
            if (c == '\\' || c == '{' || c == '}')
                rtf += '\\';
            rtf += static_cast<char>(c);
            ++i;
            continue;
        }
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // The mask strips the length bits of the lead byte: E2 has length 3, 0x7F >> 3 is 0x0F and
        // leaves 2, and the bytes 82 AC then make it 0x20AC. A stray continuation byte becomes a
        // question mark.
        unsigned code = length == 1 ? '?' : c & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (code > 0xFFFF) {
            code -= 0x10000;
            rtf += "\\u" + std::to_string(static_cast<short>(0xD800 + (code >> 10))) + "?";
            code = 0xDC00 + (code & 0x3FF);
        }
        rtf += "\\u" + std::to_string(static_cast<short>(code)) + "?";
    }
    return rtf;
}

}  // namespace

std::string Compose(const std::string& kind, const std::string& status, const std::string& signer,
                    std::time_t signedAt, std::time_t verifiedAt)
{
    return "\r\n*** " + kind + " Signature Status: " + status + "\r\n*** Signer: " + signer + "\r\n*** Signed: " +
           LocalTime(signedAt) + "\r\n*** Verified: " + LocalTime(verifiedAt) + "\r\n";
}

void MoveIntoRtf(std::string& rtf, size_t from)
{
    // The last brace at or before the offset closes the document. With "{\rtf1 Hi}" and lines from
    // offset 10 it is at 9, which stays valid after the erase, and the lines land right after
    // "Hi". Without a brace the text is left as it is.
    const size_t close = rtf.rfind('}', from);
    if (from >= rtf.size() || close == std::string::npos)
        return;
    const std::string lines = rtf.substr(from);
    rtf.erase(from);
    rtf.insert(close, RtfOfText(lines));
}

void AppendToHtml(std::string& html, const std::string& lines)
{
    std::string escaped;
    for (char c : lines) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '\r': break;
        // Only the LF makes the break, so a CR LF pair gives one <BR>.
        case '\n': escaped += "<BR>"; break;
        default: escaped += c;
        }
    }
    const size_t end = html.rfind("</body>");
    html.insert(end == std::string::npos ? html.size() : end, escaped);
}

void AppendToBody(CMsgData& data, const std::string& lines)
{
    if (lines.empty())
        return;
    if (data.GetType() == CMsgData::MDT_HTML) {
        std::string html;
        data.GetHTMLData(html);
        AppendToHtml(html, lines);
        data.SetHTMLData(html.c_str(), true);
    } else if (data.GetType() == CMsgData::MDT_RTF) {
        CRowBytes bytes;
        data.GetBuffer(bytes);
        const std::vector<BYTE> held = bytes.ToVector();
        std::string rtf(held.begin(), held.end());
        // The document's length before the lines are added is the offset at which they begin.
        const size_t end = rtf.size();
        rtf += lines;
        MoveIntoRtf(rtf, end);
        data.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()),
                        data.GetPlainText() + lines, false, false);
    } else {
        data.SetTextData((data.GetPlainText() + lines).c_str(), false, false);
    }
}

}  // namespace signaturelines
