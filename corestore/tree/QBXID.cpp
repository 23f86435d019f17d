#include "corestore/tree/QBXID.h"

#include "foundation/QBXException.h"
#include "platform/com/com.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/unicode.h"
#include "profilestore/IniFile.h"

namespace {
constexpr char kSource[] = "QBXID";
// The line that the logs of the program have always named for this failure.
constexpr int kTextFailureLine = 32;
}  // namespace

const CQBXID CQBXID::s_NullID;

CQBXID::CQBXID(const std::string& text)
{
    bool bOk = SetIDString(text);
    if (!bOk)
        _brassert_("bOk", kSource, __LINE__);
}

void CQBXID::Create()
{
    ::CoCreateGuid(&m_guid);
}

std::string CQBXID::GetIDString() const
{
    char16_t* text = nullptr;
    HRESULT _hr = ::StringFromCLSID(m_guid, &text);
    if (FAILED(_hr)) {
        _brassert_("SUCCEEDED(_hr)", kSource, kTextFailureLine);
        CQBXException::RaiseError(_hr, nullptr, kSource, kTextFailureLine);
    }
    std::string out = Utf16ToUtf8(text);
    ::CoTaskMemFree(text);
    return out;
}

bool CQBXID::SetIDString(const std::string& text)
{
    std::u16string wide = Utf8ToUtf16(text);
    GUID parsed;
    HRESULT hr = ::CLSIDFromString(wide.c_str(), &parsed);
    m_guid = parsed;
    return SUCCEEDED(hr);
}

void CQBXID::ReadWriteINI(CIniFile& ini, const char* key)
{
    std::string text;
    if (ini.IsStoring()) {
        text = GetIDString();
        ini.Serialize(key, text, std::string());
        return;
    }
    ini.Serialize(key, text, std::string());
    if (text.empty())
        SetNull();
    else
        SetIDString(text);
}
