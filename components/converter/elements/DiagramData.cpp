#include "components/converter/elements/DiagramData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/elements/ElementData.h"

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CDiagramData, CObject, 0)
QBX_IMPLEMENT_SERIAL(CDiagramList, CObject, 0)

namespace {

void ExchangeSwitch(CArchive& ar, bool& on)
{
    DWORD word = on ? 1 : 0;
    ArchiveExchange(ar, word);
    on = (word & 1) != 0;
}

// Refuses a count the archive cannot hold, each entry at least so many
// bytes, before anything is allocated.
void CheckCount(const CArchive& ar, DWORD count, unsigned size)
{
    if (ar.IsLoading() && count > ar.GetRemaining() / size)
        throw CArchiveException(CArchiveException::endOfFile);
}

}  // namespace

void CDiagramData::CGraph::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CDiagramData::CGraph::Serialize ");
    ExchangeSwitch(ar, m_bSwitch);
    ArchiveExchange(ar, m_dwValue1);
    ArchiveExchange(ar, m_dwValue2);
    ArchiveExchange(ar, m_dwValue3);
    QBX_CONVLOG("Finished CDiagramData::CGraph::Serialize ");
}

void CDiagramData::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CDiagramData::Serialize ");
    ExchangeSwitch(ar, m_bSwitch);
    ArchiveExchange(ar, m_rcFrame.left);
    ArchiveExchange(ar, m_rcFrame.top);
    ArchiveExchange(ar, m_rcFrame.right);
    ArchiveExchange(ar, m_rcFrame.bottom);
    ArchiveExchange(ar, m_dwKind);
    DWORD count = static_cast<DWORD>(m_Graphs.size());
    ArchiveExchange(ar, count);
    if (ar.IsLoading()) {
        CheckCount(ar, count, 16);
        m_Graphs.assign(count, CGraph{});
    }
    for (CGraph& graph : m_Graphs)
        graph.Serialize(ar);
    QBX_CONVLOG("Finished CDiagramData::Serialize ");
}

unsigned CDiagramData::GetSizeEstimate() const
{
    unsigned size = 28;
    for (const CGraph& graph : m_Graphs)
        size += graph.GetSizeEstimate();
    return size;
}

void CDiagramList::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CDiagramList::Serialize ");
    DWORD unused = 0;
    ArchiveExchange(ar, unused);
    DWORD count = static_cast<DWORD>(m_Diagrams.size());
    ArchiveExchange(ar, count);
    if (ar.IsStoring()) {
        for (const auto& diagram : m_Diagrams)
            ar.WriteObject(diagram.get());
    } else {
        m_Diagrams.clear();
        // A diagram takes at least a tag and 28 bytes.
        CheckCount(ar, count, 30);
        for (DWORD i = 0; i < count; ++i) {
            CArchive::CDepthGuard depth(ar);
            std::unique_ptr<CObject> object = ar.ReadOwnedObject(RUNTIME_CLASS(CDiagramData));
            auto* diagram = dynamic_cast<CDiagramData*>(object.get());
            if (!diagram)
                throw CArchiveException(CArchiveException::badClass);
            object.release();
            m_Diagrams.emplace_back(diagram);
        }
    }
    unused = 0;
    ArchiveExchange(ar, unused);
    QBX_CONVLOG("Finished CDiagramList::Serialize ");
}

unsigned CDiagramList::GetSizeEstimate() const
{
    unsigned size = 12;
    for (const auto& diagram : m_Diagrams)
        size += diagram->GetSizeEstimate();
    return size;
}

}  // namespace old_qb
