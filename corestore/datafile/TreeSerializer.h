// CTreeSerializer: the converter between the items of a data file and the
// item tree message (PBElements of element.proto) that the data file keeps in
// its "TREE" stream. One object serves one save or one load.
//
// Writing: the roots given and everything below them become records, the
// roots first, then level by level (each item's children in their order); a
// data-file item below the roots is one record without its children, which
// belong to its own file. The message is zipped (zip block) when that makes it
// smaller, in segments that end after records chosen by their bytes alone: a
// save deflates again only the segments whose records changed since the load
// or the last save, and the same tree is always stored in the same bytes.
// Texts are written as UTF-8; on reading, bytes that are not UTF-8
// are taken from the legacy code page. Item kinds that are not built yet keep
// the block that was read for them and write it back unchanged.
//
// Reading: every record becomes an item of the document, filled and linked
// under its parent (ParentGuid); with fresh identifiers every item gets a new
// one and children follow their parents' new identifiers. A record whose
// parent is missing (or below it, or deeper than kMaxDepth) is kept under the
// data file's item (or, for a load that is not a whole data file, under the
// item being loaded into) and marked changed, so that the rescue is saved;
// in a whole data file that is damage, noted with the data file. The caller brackets a load with the
// document's data-file loading event (ET_FILE_LOADING).
//
// Inside the loading event of its own data file the reader makes the items
// and links them below the file's item without telling anybody of each (no
// ET_NODE_CREATED but for data-file items, no ET_NODE_INSERTED, no dirty
// mark, no ancestor's hook); when the records are read the summaries of the
// items and of those above the file's item are set in one pass, and the end
// of the loading event announces the items: its receivers walk the file's
// items. An item linked below one outside the load is inserted as a whole
// then, with its event. Records are parsed one at a time from the inflated
// bytes.
//
// Failures are std::runtime_error: "Not implemented serialization" (a kind
// without a record form), "Cannot unzip tree buffer", "Serialization error:
// first element has to be a file"; items made before a failure stay in the
// document. The thread that owns the model uses it.
#pragma once

#include "corestore/tree/Element.h"
#include "corestore/tree/QBXID.h"
#include "corestore/datafile/element.pb.h"
#include "platform/wintypes/wintypes.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CElement;
class CFileNode;
class CFormBase;
class CNode;
class CQBX;
class CRecycleBinNode;
class CRowBytes;
class CSaveLoad;
class CZipSegments;

class CTreeSerializer {
public:
    // Deeper than this below the data file's item a record is kept under
    // the load's item instead: tree walks recurse, and no real tree comes
    // near it.
    static constexpr int kMaxDepth = 1000;

    // For writing: the roots (copied; an entry may be null) and the data file
    // (not owned; may be null when nothing of it is needed).
    CTreeSerializer(const std::vector<CElement*>& roots, CSaveLoad* pSaveLoad);
    // For reading (and for appending to an encoded tree): the data file being
    // loaded, which names the document and the data file's own item.
    explicit CTreeSerializer(CSaveLoad* pSaveLoad);

    // --- Writing ------------------------------------------------------------
    // Identifiers to write in place of others (the data file's saving remap
    // table); a key already present takes the new value.
    void SetTranslation(const std::map<CQBXID, CQBXID>& table);
    // The encoded tree of the roots, zipped in segments: those that hold
    // what a segment of the table held take its deflated bytes.
    void ReuseSegments(std::shared_ptr<const CZipSegments> pSegments) { m_pReuse = std::move(pSegments); }
    std::vector<BYTE> WriteTree();
    // The segments of the zipped tree last written, or read when asked
    // before; null when it was not zipped in segments.
    std::shared_ptr<const CZipSegments> TakeSegments() { return std::move(m_pSegments); }
    // Adds the items and their subtrees to an encoded tree: the new roots
    // stand right behind the first record (the data file's own item), as
    // its children; their descendants follow at the end. An empty tree stays
    // as it is.
    void AppendToTree(std::vector<BYTE>& tree, const std::vector<CElement*>& items);
    // The records of the items, as WriteTree encodes them; in confidential
    // mode with their texts masked.
    void BuildTree(PBElements& elements);
    // The items BuildTree makes records of, in its order, each with the
    // place in that order of the item it lies below (kNoPlace for a root):
    // a caller that wants the records of a few makes only theirs
    // (MakeRecord), and finds an item's ancestors without a table.
    static constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);
    void VisitTree(const std::function<void(const CElement* pItem, std::size_t nAbove)>& visit);
    // The record of one item, as BuildTree makes it.
    void MakeRecord(const CElement* pItem, PBElement& record);
    void WriteElement(const CElement* pItem, PBElement& record);
    void WriteElementData(const CElement* pItem, PBElementData& data);
    // Serialized, then zipped when zipping succeeds.
    static std::vector<BYTE> EncodeTree(const PBElements& elements);

    static void GuidToPB(const GUID& guid, PBGUID& out);
    static GUID GuidFromPB(const PBGUID& in);

    // --- Reading ------------------------------------------------------------
    // The zipped tree's segments are kept (TakeSegments) by a read of bytes
    // given over (ReadTree of an rvalue).
    void KeepSegments() { m_bKeepSegments = true; }
    // bFirstIsFile: record 0 stands for the data file itself (a whole data
    // file is loaded); bFresh: every item gets a new identifier. Bytes that
    // end inside a record mark the data file damaged; the records before the
    // cut are read.
    void ReadTree(const std::vector<BYTE>& bytes, bool bFirstIsFile, bool bFresh);
    // The same, letting go of zipped bytes once they are inflated: a large
    // tree's stored form is not held beside its items.
    void ReadTree(std::vector<BYTE>&& bytes, bool bFirstIsFile, bool bFresh);
    // Unzips when zipped and parses as far as the bytes go; *pComplete tells
    // whether they parsed to their end.
    static PBElements DecodeTree(const std::vector<BYTE>& bytes, bool* pComplete = nullptr);
    // For a tree that cannot be read: the records that inflate and parse
    // whole, in order, up to the first damage (zipped bytes are inflated as
    // far as they go). True when every byte was read.
    static bool DecodeUpToDamage(const std::vector<BYTE>& bytes, PBElements& elements);
    void ReadTreeMessage(const PBElements& elements, bool bFirstIsFile, bool bFresh);
    void ReadElement(const PBElement& record, CQBX* pQBX, bool bIsRoot, bool bFresh);
    // Whether the record holds any block besides the data every item has:
    // most items hold none, and their kind is then not asked for one.
    static bool HasBlock(const PBElement& record);
    // After a read that failed: every item it made is taken out and deleted,
    // newest first, the summaries above losing what each brought.
    void AbandonAll();
    // Deletes items a load made and gives up, each alone: a damaged tree
    // can leave one naming a parent that does not list it, or listed twice,
    // so the links among them go first, without events. Items outside the
    // set (a data file's own) lose only their links to it.
    static void DeleteLooseItems(CQBX& doc, const std::vector<CNode*>& items);
    void ReadElementData(const PBElementData& data, CElement* pItem, CQBX* pQBX);
    // The item the record fills, or null when the record is to be skipped.
    CElement* CreateElement(const PBElementData& data, CQBX* pQBX, bool bFresh);
    // The identifier a record had in the file, for an identifier given at
    // this load; false when it was not given here.
    bool FindOriginalID(const CQBXID& given, CQBXID& original) const;

    // The roots read, in the order of their records.
    const std::vector<CElement*>& GetElements() const { return m_Elements; }
    // The records whose parent was missing and that were kept under the
    // load's item instead.
    const std::vector<CElement*>& GetRescued() const { return m_Rescued; }

private:
    // The items written, in record order: breadth first from the roots; a
    // nested data file's items and a folder link's listing are not. Each is
    // visited with the place of its parent in that order.
    template <typename Visit>
    void ForEachTreeItem(Visit visit);
    class CZippingOutput;
    // pSegments: the stream that ends segments, or null.
    void EncodeRecords(google::protobuf::io::ZeroCopyOutputStream& stream, CZippingOutput* pSegments);
    // The message's encoded bytes, zipped (in WriteTree's segments) when
    // zipping succeeds.
    static std::vector<BYTE> ZipTree(const std::vector<BYTE>& bytes, const PBElements& elements);

    using IDTable = std::unordered_map<CQBXID, CQBXID, CQBXIDHash>;
    // What the reader knows of an item it made: one for every record of a
    // large file, so it is kept small.
    struct SRead {
        CElement* pItem;
        std::uint32_t nParent;       // the record of the parent it was linked below, or 0
        std::int16_t nDepth;         // levels below the load's item
        bool bInBin;                 // it lies in a recycle bin
        bool bLinkedQuietly;         // linked without telling anybody
    };

    // The bytes, inflated when zipped; raises "Cannot unzip tree buffer".
    // pShared: the same bytes, shared; their segments go to *pSegments when
    // the tree was zipped in segments.
    static const BYTE* Inflate(const std::vector<BYTE>& bytes, CRowBytes& inflated, std::size_t& nSize,
                               const std::shared_ptr<const std::vector<BYTE>>& pShared = nullptr,
                               std::shared_ptr<const CZipSegments>* pSegments = nullptr);
    static void DecodeInto(const std::vector<BYTE>& bytes, PBElements& elements, bool* pComplete);
    // bReleasePassed: the bytes are the reader's own, and the pages it has
    // read past go back to the system while it reads.
    void ReadInflated(const BYTE* pBytes, std::size_t nSize, bool bFirstIsFile, bool bFresh, bool bReleasePassed);
    // Reads the records that recordAt (i) answers until it answers null.
    template <class TRecordAt>
    void ReadRecords(int nRecords, int nRoots, TRecordAt recordAt, bool bFirstIsFile, bool bFresh);
    SRead* ReadOf(const CNode* pNode);
    SRead* ReadOfRecord(std::uint32_t nRecord);
    // The record of an item this read made, or 0.
    std::uint32_t RecordOf(const CNode* pNode);
    void Attach(CElement* pItem, SRead* pRead, CNode* pParent, int nDepth);
    // The summaries set and the items linked below others inserted: the
    // read is announced to those above it.
    void Finish();
    // An item this read made, deleted again before it was linked.
    void Abandon(CElement* pItem);
    CQBXID Translate(const CQBXID& id) const;
    // The identifier an item read with fresh identifiers got for the one it
    // had in the file; any other identifier as it is.
    CQBXID Fresh(const CQBXID& id) const;
    void WriteRecycleBlock(const CRecycleBinNode& bin, PBRecycleBinData& out) const;
    void ReadRecycleBlock(const PBRecycleBinData& in, CRecycleBinNode& bin);
    // The kind's block, written and read by a visitor of the item kinds.
    class CBlockWriter;
    class CBlockReader;
    void WriteBlock(const CElement* pItem, PBElement& record);
    void ReadBlock(const PBElement& record, CElement* pItem);
    // The form's settings and its fields, made under their identifiers.
    void ReadFormBlock(const PBFormData& in, CFormBase& form);
    void ReadFileRecord(const PBElement& record, CFileNode* pFile, CQBX* pQBX);
    void Link(const PBElementData& data, CElement* pItem, CQBX* pQBX, bool bFresh);
    CFileNode* GetLoadFile() const;
    CQBX* GetDocument() const;

    std::vector<CElement*> m_Elements;
    CSaveLoad* m_pSaveLoad;
    std::shared_ptr<const CZipSegments> m_pReuse;
    std::shared_ptr<const CZipSegments> m_pSegments;
    bool m_bKeepSegments = false;
    CQBXID m_FileRecordID;
    IDTable m_Forward;
    // The parent whose identifier was written last, and that identifier as
    // written (forgotten where the items or the table may have changed).
    const CNode* m_pWrittenParent = nullptr;
    GUID m_WrittenParentGuid = GUID_NULL;
    IDTable m_Backward;
    std::vector<CElement*> m_Rescued;
    // While reading: a whole data file is loaded; the items made, by their
    // record (CNode::m_nTreeRecord names the entry); those to insert below
    // items outside the load when it is done; what the items linked below
    // the file's item add to its summaries.
    bool m_bWholeFile = false;
    bool m_bFresh = false;
    bool m_bBatch = false;
    bool m_bFinished = false;
    bool m_bLoadFileInBin = false;
    CFileNode* m_pLoadFile = nullptr;
    CNode* m_pLastParent = nullptr;
    std::vector<SRead> m_Read;
    // What the quietly linked children of an item add, by the item's
    // record; only the items whose children add anything have one.
    std::unordered_map<std::uint32_t, CSubtreeSummary> m_Below;
    // The items to link below items outside the load, with their parents.
    std::vector<std::pair<CElement*, CNode*>> m_Attached;
    CSubtreeSummary m_FileAdded;
    // The recycle bins read, whose records follow fresh identifiers.
    std::vector<CRecycleBinNode*> m_Bins;
};
