#include "components/converter/elements/MailTexts.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/elements/OldIniFile.h"
#include "corestore/mail/EMailNode.h"
#include "platform/logbook/logbook.h"
#include "platform/rtfshift/oldnote.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace old_qb {

namespace {

constexpr char kBegin = '\x01';
constexpr char kEnd = '\x02';
constexpr char kTextEnd = '\x17';

bool StartsNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

// ---- CEMailFormat ------------------------------------------------------------------------

void CEMailFormat::Serialize(CArchive& ar, int version)
{
    QBX_CONVLOG("Starting CEMailFormat::Serialize");
    if (version < 91) {
        for (int bit = 0; bit < 8; ++bit) {
            DWORD value = Has(bit) ? 1 : 0;
            if (ar.IsStoring()) {
                ar << value;
            } else {
                ar >> value;
                m_dwFormat = (value & 1u) ? (m_dwFormat | (1u << bit)) : (m_dwFormat & ~(1u << bit));
            }
        }
    } else if (ar.IsStoring()) {
        ar << static_cast<BYTE>(m_dwFormat & 0xFF);
    } else {
        BYTE low = 0;
        ar >> low;
        m_dwFormat = (m_dwFormat & ~0xFFu) | low;
    }
    QBX_CONVLOG("Finished CEMailFormat::Serialize");
}

int CEMailFormat::ConvertOut(::CEMailFormat& format) const
{
    format.SetHaveSubject(Has(0) ? 1 : 0);
    format.SetHaveFrom(Has(1) ? 1 : 0);
    format.SetHaveTo(Has(2) ? 1 : 0);
    format.SetHaveCc(Has(3) ? 1 : 0);
    format.SetHaveBcc(Has(4) ? 1 : 0);
    format.SetHaveReplyTo(Has(5) ? 1 : 0);
    format.SetHaveTime(Has(6) ? 1 : 0);
    format.SetHaveSent(Has(7) ? 1 : 0);
    return 0;
}

void CEMailFormat::SerializeIni(COldIniFile& ini, const std::string& prefix)
{
    for (int bit = 0; bit < 8; ++bit) {
        int value = Has(bit) ? 1 : 0;
        ini.Serialize((prefix + kNames[bit]).c_str(), value, 1);
        m_dwFormat = (value & 1) ? (m_dwFormat | (1u << bit)) : (m_dwFormat & ~(1u << bit));
    }
}

// ---- Address texts -----------------------------------------------------------------------

void StripNoteCommands(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    char last = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        last = c;
        if (c == kBegin) {
            const std::size_t end = text.find(kEnd, i + 1);
            if (end == std::string::npos)
                break;
            last = kEnd;
            i = end;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        out += (u < 32 && c != '\t') ? ' ' : c;
    }
    if (last == kTextEnd && !out.empty())
        out.pop_back();
    text.swap(out);
}

char* TokenizeOutsideCommands(char* text, const char* delimiters, char** context)
{
    char* at = text ? text : *context;
    if (!at)
        return nullptr;
    while (*at && std::strchr(delimiters, *at))
        ++at;
    if (!*at) {
        *context = at;
        return nullptr;
    }
    char* token = at;
    bool inCommand = false;
    for (; *at; ++at) {
        if (*at == kBegin)
            inCommand = true;
        else if (*at == kEnd)
            inCommand = false;
        else if (!inCommand && std::strchr(delimiters, *at))
            break;
    }
    if (*at) {
        *at = '\0';
        *context = at + 1;
    } else {
        *context = at;
    }
    return token;
}

std::string ConvertAddressList(const std::string& oldText)
{
    // Every comment command stands alone between ';'.
    std::string copy;
    copy.reserve(oldText.size() + 8);
    for (std::size_t i = 0; i < oldText.size(); ++i) {
        if (oldText[i] == kBegin && i + 1 < oldText.size() && oldText[i + 1] == 'C') {
            const std::size_t end = oldText.find(kEnd, i + 1);
            const std::size_t stop = end == std::string::npos ? oldText.size() : end + 1;
            copy += ';';
            copy.append(oldText, i, stop - i);
            if (end != std::string::npos)
                copy += ';';
            i = stop - 1;
            continue;
        }
        copy += oldText[i];
    }
    std::vector<char> buffer(copy.begin(), copy.end());
    buffer.push_back('\0');
    std::string result;
    char* context = nullptr;
    for (char* token = TokenizeOutsideCommands(buffer.data(), ";", &context); token;
         token = TokenizeOutsideCommands(nullptr, ";", &context)) {
        const char* p = token;
        for (;;) {
            while (*p == ' ')
                ++p;
            if (*p == kBegin && p[1] != 'C') {
                const char* end = std::strchr(p, kEnd);
                QBX_ASSERT(end != nullptr && "end == *pStr");
                p = end ? end + 1 : p + std::strlen(p);
                continue;
            }
            break;
        }
        std::string address, name;
        if (p[0] == kBegin && p[1] == 'C') {
            rtf_shift::CCommentCmd comment(p, -1);
            switch (comment.GetType()) {
            case 'H':
                address = comment.GetData(1);
                if (StartsNoCase(address, "mailto:"))
                    address.erase(0, 7);
                name = comment.GetData(0);
                break;
            case 'R':
                address = comment.GetData(1);
                name = comment.GetData(0);
                break;
            default:
                break;
            }
        } else {
            address = p;
            StripNoteCommands(address);
        }
        address = Trim(address);
        if (StartsNoCase(address, "SMTP:"))
            address.erase(0, 5);
        if (address.empty())
            continue;
        if (!result.empty())
            result += ",\r\n ";
        if (!name.empty())
            result += name + " ";
        result += address.find('>') == std::string::npos ? "<" + address + ">" : address;
    }
    return result;
}

}  // namespace old_qb
