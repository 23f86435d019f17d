#include "platform/ui/datasource.h"

#include "platform/ui/oledata.h"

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

BOOL COleDataSource::SetClipboard()
{
    if (!OpenClipboard(nullptr))
        return FALSE;
    EmptyClipboard();
    for (const Entry& entry : m_Entries) {
        HGLOBAL copy = CopyGlobalBlock(entry.hGlobal);
        if (copy && !SetClipboardData(entry.etc.cfFormat, copy))
            GlobalFree(copy);
    }
    CloseClipboard();
    return TRUE;
}
