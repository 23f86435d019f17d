#include "platform/ui/datasource.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace {

std::mutex g_FormatLock;

std::map<std::string, UINT>& Formats()
{
    static std::map<std::string, UINT> formats;
    return formats;
}

}  // namespace

UINT RegisterClipboardFormatA(const char* pName)
{
    if (!pName || !*pName)
        return 0;
    std::string key(pName);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard<std::mutex> lock(g_FormatLock);
    auto& formats = Formats();
    auto it = formats.find(key);
    if (it != formats.end())
        return it->second;
    UINT format = 0xC000 + static_cast<UINT>(formats.size());
    formats.emplace(key, format);
    return format;
}

COleDataSource::~COleDataSource()
{
    Empty();
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL hGlobal, const FORMATETC* pFormatEtc)
{
    FORMATETC etc;
    if (pFormatEtc)
        etc = *pFormatEtc;
    etc.cfFormat = format;
    for (Entry& entry : m_Entries) {
        if (entry.etc.cfFormat == format) {
            if (entry.hGlobal != hGlobal)
                GlobalFree(entry.hGlobal);
            entry = Entry {etc, hGlobal};
            return;
        }
    }
    m_Entries.push_back(Entry {etc, hGlobal});
}

HGLOBAL COleDataSource::GetGlobalData(CLIPFORMAT format) const
{
    for (const Entry& entry : m_Entries) {
        if (entry.etc.cfFormat == format)
            return entry.hGlobal;
    }
    return nullptr;
}

std::string COleDataSource::GetBytes(CLIPFORMAT format) const
{
    HGLOBAL hGlobal = GetGlobalData(format);
    if (!hGlobal)
        return {};
    std::size_t nSize = GlobalSize(hGlobal);
    const char* p = static_cast<const char*>(GlobalLock(hGlobal));
    std::string bytes = p ? std::string(p, nSize) : std::string();
    GlobalUnlock(hGlobal);
    return bytes;
}

std::vector<CLIPFORMAT> COleDataSource::GetFormats() const
{
    std::vector<CLIPFORMAT> formats;
    for (const Entry& entry : m_Entries)
        formats.push_back(entry.etc.cfFormat);
    return formats;
}

void COleDataSource::Empty()
{
    for (Entry& entry : m_Entries)
        GlobalFree(entry.hGlobal);
    m_Entries.clear();
}
