// Media, the standard format enumerator and the data advise holder.
#include "platform/ui/dataobject.h"

#include "platform/wintypes/refcounted.h"

#include <new>
#include <vector>

// Frees transfer media, walks tables of format or advise records, and keeps the list of sinks to
// be told when a data object changes. One enumerator template serves both record types; overloads
// chosen by the record type take or drop sink references where the record carries one. The advise
// holder numbers each sink, fetches the data for it from the data object, passes it on and then
// frees the medium itself through ReleaseStgMedium. Sinks can call back into the holder while
// being told, so its steps are ordered to survive a list that changes under them.
const IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IAdviseSink = {0x0000010F, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IEnumSTATDATA = {0x00000105, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDataAdviseHolder = {0x00000110, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    // A medium with pUnkForRelease set belongs to that object, so its contents are left alone
    // here; freeing them as well would free them twice.
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else {
        switch (medium->tymed) {
        case TYMED_HGLOBAL:
            GlobalFree(medium->hGlobal);
            break;
        case TYMED_MFPICT:
            if (medium->hGlobal) {
                // The block only refers to the metafile, so the metafile has to be deleted while
                // the block can still be read, before GlobalFree.
                if (auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium->hGlobal))) {
                    DeleteMetaFile(picture->hMF);
                    GlobalUnlock(medium->hGlobal);
                }
                GlobalFree(medium->hGlobal);
            }
            break;
        case TYMED_ISTREAM:
            if (medium->pstm)
                medium->pstm->Release();
            break;
        case TYMED_ISTORAGE:
            if (medium->pstg)
                medium->pstg->Release();
            break;
        default:
            break;
        }
    }
    *medium = STGMEDIUM{};
}

namespace {

// Walks copies of records; Next, Skip, Reset and Clone as the interface asks.
template <class Interface, class Record>
class CEnumerator final : public CRefCounted<Interface> {
public:
    CEnumerator(std::vector<Record> records, const IID& iid) : m_records(std::move(records)), m_iid(iid) {}

    HRESULT QueryInterface(REFIID riid, void** object) override { return this->Answer(riid, object, {&m_iid}); }

    HRESULT Next(ULONG celt, Record* rgelt, ULONG* pceltFetched) override
    {
        if (pceltFetched)
            *pceltFetched = 0;
        // Without pceltFetched the caller could not learn of a short count, so null is accepted
        // only for a single record. The refusal leaves the position where it was.
        if (!rgelt || (!pceltFetched && celt != 1))
            return E_POINTER;
        ULONG n = 0;
        for (; n < celt && m_nPosition < m_records.size(); ++n, ++m_nPosition) {
            rgelt[n] = m_records[m_nPosition];
            Copied(rgelt[n]);
        }
        if (pceltFetched)
            *pceltFetched = n;
        // With 3 records and the position at 2, Next(2) copies one record, reports 1 and returns
        // S_FALSE; asking for 0 gives S_OK.
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        // The position never passes the end, so this cannot wrap. With 5 records and the position
        // at 3, Skip(3) stops at 5 with S_FALSE, while Skip(2) also reaches 5 but returns S_OK.
        std::size_t left = m_records.size() - m_nPosition;
        if (celt > left) {
            m_nPosition = m_records.size();
            return S_FALSE;
        }
        m_nPosition += celt;
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_nPosition = 0;
        return S_OK;
    }
    HRESULT Clone(Interface** ppenum) override
    {
        if (!ppenum)
            return E_POINTER;
        auto* clone = new (std::nothrow) CEnumerator(m_records, m_iid);
        if (!clone) {
            *ppenum = nullptr;
            return E_OUTOFMEMORY;
        }
        // The clone goes on from the current position, not from the first record.
        clone->m_nPosition = m_nPosition;
        *ppenum = clone;
        return S_OK;
    }

private:
    ~CEnumerator() override
    {
        for (Record& record : m_records)
            Dropped(record);
    }
    // Format records own nothing, as their ptd is cleared before they get here; these empty
    // overloads let the template treat both record types alike.
    static void Copied(FORMATETC&) {}
    static void Dropped(FORMATETC&) {}
    // Each record handed out carries a reference of its own, which the receiver releases, apart
    // from the one the enumerator holds.
    static void Copied(STATDATA& data)
    {
        if (data.pAdvSink)
            data.pAdvSink->AddRef();
    }
    static void Dropped(STATDATA& data)
    {
        if (data.pAdvSink)
            data.pAdvSink->Release();
    }

    std::vector<Record> m_records;
    // Kept by reference, so the identifier must outlive the enumerator; those passed here are
    // namespace constants.
    const IID& m_iid;
    std::size_t m_nPosition = 0;
};

class CDataAdviseHolder final : public CRefCounted<IDataAdviseHolder> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid, object, {&IID_IDataAdviseHolder});
    }

    HRESULT Advise(IDataObject* pDataObject, FORMATETC* pFetc, DWORD advf, IAdviseSink* pAdvise,
                   DWORD* pdwConnection) override
    {
        if (pdwConnection)
            *pdwConnection = 0;
        if (!pFetc || !pAdvise || !pdwConnection)
            return E_INVALIDARG;
        STATDATA data;
        data.formatetc = *pFetc;
        // The caller's target device is not kept, so the stored format never points at memory the
        // caller may free.
        data.formatetc.ptd = nullptr;
        data.advf = advf;
        data.pAdvSink = pAdvise;
        data.dwConnection = ++m_nLastConnection;
        try {
            m_sinks.push_back(data);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // The reference is taken only once the record is stored, so the out-of-memory return has
        // nothing to give back.
        pAdvise->AddRef();
        *pdwConnection = data.dwConnection;
        // The connection number is already written, so a sink told here can use it. Combined with
        // ADVF_ONLYONCE, this first send also ends the connection before Advise returns.
        if ((advf & ADVF_PRIMEFIRST) && pDataObject)
            Send(pDataObject, m_sinks.size() - 1);
        return S_OK;
    }
    HRESULT Unadvise(DWORD dwConnection) override
    {
        for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
            if (it->dwConnection == dwConnection) {
                // The record leaves the list before the release, since the release may destroy the
                // sink and run code that comes back to this holder.
                IAdviseSink* sink = it->pAdvSink;
                m_sinks.erase(it);
                sink->Release();
                return S_OK;
            }
        }
        return OLE_E_NOCONNECTION;
    }
    HRESULT EnumAdvise(IEnumSTATDATA** ppenumAdvise) override
    {
        if (!ppenumAdvise)
            return E_POINTER;
        std::vector<STATDATA> copies;
        try {
            copies = m_sinks;
        } catch (const std::bad_alloc&) {
            *ppenumAdvise = nullptr;
            return E_OUTOFMEMORY;
        }
        // The enumerator releases its records when it is destroyed, so its snapshot needs
        // references separate from those of the list.
        for (STATDATA& data : copies)
            data.pAdvSink->AddRef();
        auto* enumerator = new (std::nothrow) CEnumerator<IEnumSTATDATA, STATDATA>(std::move(copies), IID_IEnumSTATDATA);
        *ppenumAdvise = enumerator;
        return enumerator ? S_OK : E_OUTOFMEMORY;
    }
    // The last two arguments are ignored; the flags each sink gave to Advise decide what it gets.
    HRESULT SendOnDataChange(IDataObject* pDataObject, DWORD, DWORD) override
    {
        if (!pDataObject)
            return E_INVALIDARG;
        // A sink may unadvise while it is told: walk by connection number.
        std::vector<DWORD> connections;
        for (const STATDATA& data : m_sinks)
            connections.push_back(data.dwConnection);
        // With connections 1, 2 and 3, if sink 1 unadvises 2, the search for 2 finds nothing and 3
        // is found at index 1. Sinks added during the walk wait for the next change.
        for (DWORD connection : connections) {
            for (std::size_t i = 0; i < m_sinks.size(); ++i) {
                if (m_sinks[i].dwConnection == connection) {
                    Send(pDataObject, i);
                    break;
                }
            }
        }
        return S_OK;
    }

private:
    ~CDataAdviseHolder() override
    {
        for (STATDATA& data : m_sinks)
            data.pAdvSink->Release();
    }

    void Send(IDataObject* pDataObject, std::size_t index)
    {
        // A copy, because the calls below may change m_sinks and leave a reference into it
        // dangling.
        STATDATA data = m_sinks[index];
        CComPtrSink hold(data.pAdvSink);
        STGMEDIUM medium;
        if (!(data.advf & ADVF_NODATA)) {
            FORMATETC format = data.formatetc;
            // If the data cannot be had, the sink is still told, with an empty medium as under
            // ADVF_NODATA.
            if (FAILED(pDataObject->GetData(&format, &medium)))
                medium = STGMEDIUM{};
        }
        // A fresh copy, so the sink sees the format it registered even if GetData altered the one
        // it was given.
        FORMATETC format = data.formatetc;
        data.pAdvSink->OnDataChange(&format, &medium);
        // The medium lasts only for the call, so a sink must copy what it wants to keep.
        ReleaseStgMedium(&medium);
        // Removed by number, not index, as the list may have shifted; if the sink has already
        // unadvised itself, this finds nothing and does no harm.
        if (data.advf & ADVF_ONLYONCE)
            Unadvise(data.dwConnection);
    }

    // Keeps a sink alive while it is told, whatever it unadvises.
    struct CComPtrSink {
        explicit CComPtrSink(IAdviseSink* sink) : m_pSink(sink) { m_pSink->AddRef(); }
        ~CComPtrSink() { m_pSink->Release(); }
        IAdviseSink* m_pSink;
    };

    // Each entry holds one reference to a sink that is never null, since Advise refuses null.
    std::vector<STATDATA> m_sinks;
    // Raised before use, so the first connection is 1 and 0 can mean none; it is not wound back
    // when a sink leaves.
    DWORD m_nLastConnection = 0;
};

}  // namespace

HRESULT CreateDataAdviseHolder(IDataAdviseHolder** ppDAHolder)
{
    if (!ppDAHolder)
        return E_POINTER;
    *ppDAHolder = new (std::nothrow) CDataAdviseHolder;
    return *ppDAHolder ? S_OK : E_OUTOFMEMORY;
}

HRESULT SHCreateStdEnumFmtEtc(UINT cfmt, const FORMATETC* afmt, IEnumFORMATETC** ppenumFormatEtc)
{
    if (!ppenumFormatEtc)
        return E_POINTER;
    *ppenumFormatEtc = nullptr;
    // A null table is accepted with a count of 0 and gives an empty enumerator.
    if (cfmt && !afmt)
        return E_INVALIDARG;
    std::vector<FORMATETC> records;
    try {
        records.assign(afmt, afmt + cfmt);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (FORMATETC& record : records)
        record.ptd = nullptr;
    *ppenumFormatEtc = new (std::nothrow) CEnumerator<IEnumFORMATETC, FORMATETC>(std::move(records), IID_IEnumFORMATETC);
    return *ppenumFormatEtc ? S_OK : E_OUTOFMEMORY;
}
