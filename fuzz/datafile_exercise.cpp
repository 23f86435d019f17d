/*
 * Feeds arbitrary bytes to several layers of the data file's reading code: single stream values,
 * the map of stream names, the serialized tree, item text and whole files of node streams, and
 * also to the parser of the Android copy. Input refused cleanly passes; what does read is, as a
 * rule, written and read again, and a difference gives false. CDocument supplies a document with
 * one data file to read into, and IsATree and CountWritten judge the result by its shape and
 * number of items. For node streams, MakeNodeStreamFile builds a storage, LoadNodeStreams reads it
 * and WritesBackAndReadsTheSame saves it into a second one.
 */
#include "fuzz/datafile_exercise.h"
#include "fuzz/memory_storage.h"

#include "corestore/tree/CaptionInfo.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/tree/Element.h"
#include "corestore/kinds/AndroidCopy.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/GeneralViewData.h"
#include "corestore/texts/MsgData.h"
#include "corestore/tree/NodePath.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/RowBytes.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/TreeSerializer.h"
#include "foundation/QBXException.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The stream owns its memory and stands at its start. With size 0 it is empty, which is how the
// callers get a stream to write into.
CComPtr<IStream> StreamOf(const std::uint8_t* data, std::size_t size)
{
    CComPtr<IStream> pStream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &pStream)))
        return {};
    ULONG n = 0;
    if (size)
        pStream->Write(data, static_cast<ULONG>(size), &n);
    LARGE_INTEGER zero {};
    pStream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return pStream;
}

void PutStream(IStorage* pStorage, const char16_t* pName, const std::uint8_t* data, std::size_t size)
{
    CComPtr<IStream> pStream;
    // A stream that cannot be created is left out without a word; the reader then meets a storage
    // that lacks it.
    if (FAILED(pStorage->CreateStream(pName, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream)))
        return;
    ULONG n = 0;
    if (size)
        pStream->Write(data, static_cast<ULONG>(size), &n);
}

// Reads a value, writes it through a fresh helper and reads it back: the
// value and its copy.
template <class T, class Read, class Write>
std::pair<T, T> ReadAndBack(CQBXStreamHelper& in, Read read, Write write)
{
    // Both values start zeroed, so fields that a reader leaves alone compare equal. An exception
    // from reading the input passes through to ExerciseStreamValues, which takes it as the end.
    std::pair<T, T> values {};
    read(in, values.first);
    CQBXStreamHelper out(nullptr, StreamOf(nullptr, 0));
    write(out, values.first);
    // The helper stands behind what it has just written; without going back the second read would
    // find nothing.
    out.Seek(0);
    read(out, values.second);
    return values;
}

template <class T>
std::pair<T, T> ValueAndBack(CQBXStreamHelper& in)
{
    return ReadAndBack<T>(
        in, [](CQBXStreamHelper& sh, T& v) { sh >> v; }, [](CQBXStreamHelper& sh, const T& v) { sh << v; });
}

template <class T>
bool SameBytes(const T& a, const T& b)
{
    // Compares the representation, not the value: a NaN equals its own copy here, though it would
    // not with ==, and 0.0 differs from -0.0.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <class T>
bool SameAfterRoundTrip(CQBXStreamHelper& in)
{
    auto [value, back] = ValueAndBack<T>(in);
    if constexpr (std::is_floating_point_v<T>)
        return SameBytes(value, back);
    else
        return value == back;
}

// Reads one value of the chosen kind from the input and tells whether it survived. Kinds 0 to 17
// have their own case and 18 falls to the default.
bool OneValue(CQBXStreamHelper& in, int kind)
{
    switch (kind) {
    case 0: return SameAfterRoundTrip<BYTE>(in);
    case 1: return SameAfterRoundTrip<std::int16_t>(in);
    case 2: return SameAfterRoundTrip<std::int32_t>(in);
    case 3: return SameAfterRoundTrip<LONGLONG>(in);
    case 4: return SameAfterRoundTrip<double>(in);
    case 5: return SameAfterRoundTrip<float>(in);
    case 6: return SameAfterRoundTrip<std::string>(in);
    case 7: return SameAfterRoundTrip<GUID>(in);
    case 8: return SameAfterRoundTrip<RECT>(in);
    case 9: return SameAfterRoundTrip<SYSTEMTIME>(in);
    case 10: return SameAfterRoundTrip<POINT>(in);
    case 11: {
        // The stored number is compared by its bits, so a date that holds a NaN still matches, and
        // the status is compared separately.
        auto [t, back] = ValueAndBack<COleDateTime>(in);
        return SameBytes(t.m_dt, back.m_dt) && t.GetStatus() == back.GetStatus();
    }
    case 12: {
        auto [font, back] = ValueAndBack<LOGFONTA>(in);
        return SameBytes(font, back);
    }
    case 13: {
        DWORD nSize = 0;
        // This kind is only read, not written back. The block belongs to the caller; afterwards
        // the handle serves only for the check that a block comes exactly when the size is not
        // zero.
        HGLOBAL hBlock = in.ReadHGlobal(&nSize);
        if (hBlock)
            GlobalFree(hBlock);
        return (hBlock != nullptr) == (nSize != 0);
    }
    case 14: {
        auto [bytes, back] = ReadAndBack<CRowBytes>(
            in, [](CQBXStreamHelper& sh, CRowBytes& v) { v.Load(sh); },
            [](CQBXStreamHelper& sh, const CRowBytes& v) { v.Save(sh); });
        return back == bytes;
    }
    case 15: {
        auto [path, back] = ValueAndBack<CNodePath>(in);
        return back == path;
    }
    case 16: {
        auto [caption, back] = ReadAndBack<CCaptionInfo>(
            in, [](CQBXStreamHelper& sh, CCaptionInfo& v) { v.Load(sh); },
            [](CQBXStreamHelper& sh, const CCaptionInfo& v) { v.Save(sh); });
        return back == caption;
    }
    case 17: {
        // The record keeps only rectangles that are not empty and never the
        // bar identifier: the flags are what always comes back.
        auto [view, back] = ReadAndBack<CGeneralViewData>(
            in, [](CQBXStreamHelper& sh, CGeneralViewData& v) { v.Load(sh, 1104); },
            [](CQBXStreamHelper& sh, const CGeneralViewData& v) { v.Save(sh, 1104); });
        return back.GetFlags() == view.GetFlags();
    }
    default: {
        CComPtr<IStorage> pStorage;
        CComPtr<ILockBytes> pBytes;
        // An embedded storage has only to open and be enumerated without harm; none of the results
        // is judged.
        in.ReadFlatStg(pStorage, &pBytes);
        if (pStorage) {
            CComPtr<IEnumSTATSTG> pEnum;
            pStorage->EnumElements(0, nullptr, 0, &pEnum);
        }
        return true;
    }
    }
}


// The items a writer of the data file's tree takes: the file and what lies
// below it, but not below a data file nested in it.
std::size_t CountWritten(CNode* pFile)
{
    std::size_t n = 0;
    // A list of open nodes takes the place of recursion, so a deeply nested tree from the input
    // does not use up the call stack.
    std::vector<CNode*> todo {pFile};
    while (!todo.empty()) {
        CNode* pNode = todo.back();
        todo.pop_back();
        ++n;
        // The nested file has been counted by now and only its children are passed over. A file
        // holding one topic and a nested file with three items counts 3: itself, the topic and the
        // nested file.
        if (pNode != pFile && pNode->IsFile())
            continue;
        for (int i = 0; i < pNode->GetChildrenCount(0); ++i)
            todo.push_back(pNode->GetNode(i, 0));
    }
    return n;
}

// A document with a data file below its root, ready to read into.
struct CDocument {
    CDocument()
    {
        // The order matters: the file node must exist and hang below the root before the CSaveLoad
        // is made over it and the document.
        m_Doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
        m_pFile = static_cast<CFileNode*>(m_Doc.CreateNode(NT_FILE, false));
        m_Doc.GetRootElement()->AddNode(m_pFile);
        m_pSaveLoad = std::make_unique<CSaveLoad>(m_pFile, &m_Doc, true, false);
    }

    // The roots read; false when reading failed cleanly.
    bool Read(const std::vector<BYTE>& bytes, bool bWholeFile, bool bFresh, std::vector<CElement*>& roots)
    {
        // The loading event lives until Read returns, so all of the reading happens while it
        // exists.
        CQBEvent loading(&m_Doc, CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(m_pFile), false, true);
        CTreeSerializer reader(m_pSaveLoad.get());
        try {
            // Only these two exception types count as a clean refusal; anything else passes
            // through and ends the run. The roots are filled in only on success.
            reader.ReadTree(bytes, bWholeFile, bFresh);
        } catch (const std::runtime_error&) {
            return false;
        } catch (const CQBXException&) {
            return false;
        }
        roots = reader.GetElements();
        return true;
    }

    // Members are destroyed in reverse order, so the CSaveLoad goes before the document it points
    // to. Keep m_Doc first.
    CQBX m_Doc;
    CFileNode* m_pFile;
    std::unique_ptr<CSaveLoad> m_pSaveLoad;
};

}  // namespace

// True when each node below the root is reached once and names as its parent the node that lists
// it. The number of items includes the root and is set only on success.
bool IsATree(CNode* pRoot, std::size_t& nItems)
{
    std::set<const CNode*> seen;
    std::vector<CNode*> todo {pRoot};
    while (!todo.empty()) {
        CNode* pNode = todo.back();
        todo.pop_back();
        // A node met a second time means a loop or a child listed twice. Stopping here also keeps
        // the walk from running forever on a loop.
        if (!seen.insert(pNode).second)
            return false;
        for (int i = 0; i < pNode->GetChildrenCount(0); ++i) {
            CNode* pChild = pNode->GetNode(i, 0);
            if (!pChild || pChild->GetParent() != pNode)
                return false;
            todo.push_back(pChild);
        }
    }
    nItems = seen.size();
    return true;
}

bool ExerciseStreamValues(const std::uint8_t* data, std::size_t size)
{
    CQBXStreamHelper in(nullptr, StreamOf(data, size));
    try {
        // The input is a row of kind bytes, each followed by its value: a byte of 25 gives 25 % 19
        // = 6, a string. Each round takes at least one byte, so the loop ends with an exception at
        // the end of the stream, or earlier with a mismatch.
        for (;;) {
            BYTE kind = 0;
            in >> kind;
            if (!OneValue(in, kind % 19))
                return false;
        }
    } catch (const CQBXException&) {
        // The end of the stream, or a value that does not fit: a clean stop.
    }
    return true;
}

bool ExerciseStreamMap(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return true;
    // The first two bytes, low byte first, give the length of the map, cut to what is there; the
    // rest becomes the changes. With 300 bytes starting 03 01 the map gets 259 bytes and the
    // changes 39; with 100 bytes the map gets all 98 and no changes stream is made.
    std::size_t nMap = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
    CComPtr<IStorage> pStorage = NewMemoryStorage();
    if (!pStorage)
        return true;
    PutStream(pStorage, u"StreamMap", data + 2, nMap);
    if (size - 2 - nMap > 0)
        PutStream(pStorage, u"StreamMap_Changes", data + 2 + nMap, size - 2 - nMap);
    // Each call makes a new CSaveLoad over the same storage, so the names come from what is stored
    // there and not from an earlier object's memory.
    auto load = [&]() {
        auto pFile = std::make_unique<CSaveLoad>(nullptr, nullptr, false, true);
        pFile->SetStorage(pStorage);
        pFile->GetStreamNameDispatcher().LoadNames();
        return pFile;
    };
    // Both ways of saving are tried in turn on one storage, so the second round starts from what
    // the first one saved.
    for (bool bForce : {false, true}) {
        std::unique_ptr<CSaveLoad> pFirst = load();
        CQBXStreamNameDispatcher& first = pFirst->GetStreamNameDispatcher();
        // This must be a copy: the dispatcher is changed below, and the saved names are later
        // compared with the entries as they were loaded.
        std::map<CQBXID, std::uint32_t> entries = first.GetEntries();
        // A number handed out now must not be one in use.
        CQBXID fresh;
        fresh.Create();
        std::string name;
        first.GetStreamName(name, fresh, false);
        for (const auto& [id, number] : entries) {
            if (name == CQBXStreamNameDispatcher::FormatName(number))
                return false;
        }
        // The trial identifier is taken out before saving, as it is not among the entries copied
        // above.
        first.ClearStreamName(fresh);
        first.SaveNames(bForce);
        std::unique_ptr<CSaveLoad> pSecond = load();
        if (pSecond->IsCorrupted() || pSecond->GetStreamNameDispatcher().GetEntries() != entries)
            return false;
    }
    return true;
}

bool ExerciseTreeReader(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return true;
    // Bit 0 of the first byte chooses reading as a whole file and bit 1 as fresh, so a first byte
    // of 3 sets both.
    bool bWholeFile = (data[0] & 1) != 0;
    bool bFresh = (data[0] & 2) != 0;
    std::vector<BYTE> bytes(data + 1, data + size);
    CDocument first;
    std::vector<CElement*> roots;
    if (!first.Read(bytes, bWholeFile, bFresh, roots))
        return true;
    std::size_t nItems = 0;
    if (!IsATree(first.m_Doc.GetRootElement(), nItems))
        return false;
    // The roots the reader gives back are checked one by one as well, whether or not they hang
    // below the document's root.
    for (CElement* pRoot : roots) {
        std::size_t n = 0;
        if (!IsATree(pRoot, n))
            return false;
    }
    // What was read into the data file writes and reads again.
    std::vector<BYTE> written;
    try {
        // Only the data file is given to the writer, so anything read to another place in the
        // document is not part of the comparison.
        CTreeSerializer writer({first.m_pFile}, first.m_pSaveLoad.get());
        written = writer.WriteTree();
    } catch (const std::runtime_error&) {
        return false;
    }
    // Counted in the written bytes themselves, so an item dropped by the writer can be told from
    // one dropped by the second read.
    std::size_t nWritten = static_cast<std::size_t>(CTreeSerializer::DecodeTree(written).nodes_size());
    std::size_t nInFile = CountWritten(first.m_pFile);
    CDocument second;
    std::vector<CElement*> again;
    // Always read as a whole file and not fresh, whatever the input's flags were, since that is
    // what was written. A refusal is a failure now, because these bytes are the writer's own.
    if (!second.Read(written, true, false, again))
        return false;
    std::size_t nAgain = 0;
    if (!IsATree(second.m_pFile, nAgain))
        return false;
    return nWritten == nInFile && CountWritten(second.m_pFile) == nInFile;
}

namespace {

// What must survive a save of an item's text, copied into plain values so that two loads can be
// compared with each other.
struct ItemTextState {
    int nType;
    std::string plain;
    std::string body;
    std::vector<std::string> objects;
    long nCaret;
    bool bImported;
};

ItemTextState StateOf(const CMsgData& text)
{
    CRowBytes body;
    text.GetBuffer(body);
    // The values follow the order of the fields. The body is taken with its length, so zero bytes
    // inside it are kept and compared.
    ItemTextState state {static_cast<int>(text.GetType()), text.GetStoredPlainText(),
                         std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize()),
                         {}, text.GetCaretPos(), text.GetImportedFromOldVer()};
    for (CTXAttachments::Itr it(&text.GetAttachments()); it.IsValid(); it.Next()) {
        const CTXAttachment* p = it.Current();
        long nLine = 0, nColumn = 0;
        p->GetTextPosition(nLine, nColumn);
        // One line of text per attachment, in the order of the list, so a changed order counts as
        // a difference too.
        state.objects.push_back(std::to_string(p->GetType()) + "|" + p->GetStoredFilePath() + "|" +
                                p->GetStreamName() + "|" + p->GetContentID() + "|" +
                                std::to_string(p->GetObjectId()) + "|" + std::to_string(nLine) + "|" +
                                std::to_string(nColumn) + "|" + std::to_string(p->GetAbsTextPosition()));
    }
    return state;
}

bool SameState(const ItemTextState& a, const ItemTextState& b)
{
    return a.nType == b.nType && a.plain == b.plain && a.body == b.body && a.objects == b.objects &&
           a.nCaret == b.nCaret && a.bImported == b.bImported;
}

// Also the number of bits ExerciseRecovery reads for its choice of mapped streams, so each record
// has a bit of its own.
constexpr std::size_t kMaxNodeStreams = 16;

// Loads the data file of the storage into the document; the number of items
// in the data file, or 0 when the load failed cleanly.
std::size_t LoadNodeStreams(CDocument& doc, IStorage* pStorage, bool& bTree, bool bRecover)
{
    // Set before loading so that a clean failure, which returns 0, is not taken for a broken tree.
    // Callers look at this flag before they look at the number.
    bTree = true;
    doc.m_pSaveLoad->SetStorage(pStorage);
    CNodeVector nodes;
    try {
        if (doc.m_pSaveLoad->LoadMultipleNodes(false, nodes, CSaveLoad::LNM_FILE, bRecover, 1, false) != 1)
            return 0;
    } catch (const CQBXException&) {
        return 0;
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::size_t nItems = 0;
    // Both calls write to nItems and the second one wins: the number returned is that of the data
    // file, not of the whole document.
    bTree = IsATree(doc.m_Doc.GetRootElement(), nItems) && IsATree(doc.m_pFile, nItems);
    return nItems;
}

}  // namespace

bool ExerciseItemText(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return true;
    const bool bTextInStream = (data[0] & 1) != 0;
    // Gives a version from 1003 to 1104: bytes 102 and 0 give 1003 again, and 255 and 255 give
    // 1003 + 65535 % 102 = 1054. The same version is set on the file and on each helper, so that
    // writing and reading agree on the layout.
    const int nVersion = 1003 + (data[1] | (data[2] << 8)) % 102;
    CSaveLoad file(nullptr, nullptr, false, true);
    file.SetStreamVersion(nVersion);
    file.SetSavingVersion(nVersion);
    CMsgData first;
    ItemTextState state;
    try {
        CQBXStreamHelper in(&file, StreamOf(data + 3, size - 3));
        in.SetStreamVersion(nVersion);
        first.Load(nullptr, in, "item text", bTextInStream);
        // Taken before the save, so a save that altered the text would show in the comparison. It
        // stands inside the try, so an exception while the state is taken counts as damaged input.
        state = StateOf(first);
    } catch (const CQBXException&) {
        return true;   // damaged: a clean error is all that is asked
    }
    CComPtr<IStream> pOut = StreamOf(nullptr, 0);
    try {
        CQBXStreamHelper out(&file, pOut);
        out.SetStreamVersion(nVersion);
        first.Save(nullptr, out, bTextInStream);
    } catch (const CQBXException&) {
        return true;   // a stored block that does not inflate cannot be written unzipped
    }
    LARGE_INTEGER zero {};
    pOut->Seek(zero, STREAM_SEEK_SET, nullptr);
    try {
        CMsgData second;
        CQBXStreamHelper in(&file, pOut);
        in.SetStreamVersion(nVersion);
        // These bytes were written by Save, so here an exception is a failure and not a clean
        // refusal.
        second.Load(nullptr, in, "item text", bTextInStream);
        return SameState(state, StateOf(second));
    } catch (const CQBXException&) {
        return false;
    }
}

namespace {

struct NodeStreamRecord {
    CQBXID id;
    std::vector<BYTE> bytes;
};

// The records of the node-stream layout (a count byte, then per record a
// 16-byte identifier, a 16-bit length and the bytes); at most
// kMaxNodeStreams, cut where the data ends.
std::vector<NodeStreamRecord> ReadNodeStreamRecords(const std::uint8_t* data, std::size_t size)
{
    std::vector<NodeStreamRecord> streams;
    if (size < 1)
        return streams;
    std::size_t nCount = std::min<std::size_t>(data[0], kMaxNodeStreams);
    std::size_t at = 1;
    for (std::size_t i = 0; i < nCount; ++i) {
        // The position never passes size, so the subtraction cannot wrap. A record needs 18 bytes,
        // 16 for the identifier and 2 for the length; with fewer left the list ends.
        if (size - at < 18)
            break;
        CQBXID id(GUID::FromBytes(data + at));
        std::size_t nLength = static_cast<std::size_t>(data[at + 16]) | (static_cast<std::size_t>(data[at + 17]) << 8);
        at += 18;
        // A length of 300 with 40 bytes left gives a record of 40 bytes, and the next round then
        // stops.
        nLength = std::min(nLength, size - at);
        streams.push_back({id, std::vector<BYTE>(data + at, data + at + nLength)});
        at += nLength;
    }
    return streams;
}

// A data file of the older family in memory: "MAIN" naming the first record
// the root, each record in the stream 1 + i * nStride, the stream map
// holding the records whose bit of nMapped is set. Null when it cannot be
// made.
CComPtr<IStorage> MakeNodeStreamFile(const std::vector<NodeStreamRecord>& streams, std::uint32_t nStride,
                                     std::uint32_t nMapped)
{
    CComPtr<IStorage> pStorage = NewMemoryStorage();
    if (!pStorage || streams.empty())
        return {};
    CSaveLoad header(nullptr, nullptr, false, true);
    header.SetStorage(pStorage);
    header.SetSavingVersion(CSaveLoad::SV_1102);
    try {
        CComPtr<IStream> pMain = header.OpenMainStream();
        header.WriteMainStreamHeader(pMain);
        header.WriteMainGuids(pMain, {streams.front().id});
        CQBXStreamNameDispatcher& names = header.GetStreamNameDispatcher();
        for (std::size_t i = 0; i < streams.size(); ++i) {
            // With a stride of 3 the records go to the streams "1", "4" and "7". The stride is at
            // least 1 at both callers, so no two records share a name.
            std::string name = std::to_string(1 + i * nStride);
            // An nMapped of 5 maps the first and third records. An unmapped record still gets its
            // stream, only without an entry in the map, while one whose name is refused is left
            // out altogether.
            if ((nMapped >> i & 1) && !names.AssingName(streams[i].id, name))
                continue;
            std::u16string wide(name.begin(), name.end());
            PutStream(pStorage, wide.c_str(), streams[i].bytes.data(), streams[i].bytes.size());
        }
        // Saved after the loop, when all the names have been assigned.
        names.SaveNames(true);
    } catch (const CQBXException&) {
        return {};
    }
    return pStorage;
}

// The data file read into a document writes again in the same layout, as a
// complete save does (a new file, every stream renumbered), and reads back
// with as many items; below a nested data file nothing is written.
bool WritesBackAndReadsTheSame(CDocument& first)
{
    CComPtr<IStorage> pWritten = NewMemoryStorage();
    // Without a second storage nothing can be tested, so this is no failure.
    if (!pWritten)
        return true;
    // From here on the document's CSaveLoad works on the new storage; the one it was loaded from
    // is left as it was.
    first.m_pSaveLoad->SetStorage(pWritten);
    first.m_pSaveLoad->GetStreamNameDispatcher().ReorderNames();
    first.m_pSaveLoad->SetSavingVersion(CSaveLoad::SV_1102);
    first.m_pSaveLoad->SetStreamVersion(CSaveLoad::SV_1102);
    try {
        first.m_pSaveLoad->SaveNodesV10(true, true, nullptr, false);
    } catch (const CQBXException&) {
        return false;
    }
    CDocument second;
    bool bTree = true;
    std::size_t nSecond = LoadNodeStreams(second, pWritten, bTree, false);
    // LoadNodeStreams also counts what lies below a nested data file, which the save leaves out.
    // CountWritten stops there on both sides, so the two numbers can be compared.
    return bTree && nSecond > 0 && CountWritten(second.m_pFile) == CountWritten(first.m_pFile);
}

}  // namespace

bool ExerciseNodeStreams(const std::uint8_t* data, std::size_t size)
{
    std::vector<NodeStreamRecord> streams = ReadNodeStreamRecords(data, size);
    // The plain case: the streams are numbered 1, 2, 3 without gaps and each one is in the map.
    CComPtr<IStorage> pStorage = MakeNodeStreamFile(streams, 1, ~0u);
    if (!pStorage)
        return true;
    CDocument first;
    bool bTree = true;
    std::size_t nFirst = LoadNodeStreams(first, pStorage, bTree, false);
    if (!bTree)
        return false;
    if (nFirst == 0)
        return true;
    return WritesBackAndReadsTheSame(first);
}

bool ExerciseRecovery(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return true;
    const std::uint8_t flags = data[0];
    // The stride runs from 1 to 64: a byte of 130 gives 1 + 130 % 64 = 3. The gaps in the numbers
    // and the streams missing from the map are what this target adds to ExerciseNodeStreams.
    const std::uint32_t nStride = 1 + data[1] % 64;
    const std::uint32_t nMapped = data[2] | (static_cast<std::uint32_t>(data[3]) << 8);
    std::vector<NodeStreamRecord> streams = ReadNodeStreamRecords(data + 4, size - 4);
    CComPtr<IStorage> pStorage = MakeNodeStreamFile(streams, nStride, nMapped);
    if (!pStorage)
        return true;
    CDocument first;
    bool bTree = true;
    std::size_t nFirst = LoadNodeStreams(first, pStorage, bTree, (flags & 1) != 0);
    if (!bTree)
        return false;
    // A rebuilt tree holds each stream's item at most once, besides the
    // file's item and the topic the loose items go to.
    if (nFirst > streams.size() + 2)
        return false;
    if (nFirst > 0 && !WritesBackAndReadsTheSame(first))
        return false;
    if (!(flags & 2))
        return true;
    // Salvaging the streams into a topic of another file, as a check's
    // recovery does: one item per stream at most, and a tree.
    CDocument into;
    auto* pTopic = dynamic_cast<CElement*>(into.m_Doc.CreateNode(NT_TOPIC, true));
    if (!pTopic)
        return true;
    // The topic is put into the tree before the recovery, so the check from the root at the end
    // reaches everything added below it.
    into.m_pFile->AddNode(pTopic);
    CSaveLoad source(nullptr, nullptr, false, true);
    // Reads the storage built from the input and not the copy written above, which has its own
    // storage.
    source.SetStorage(pStorage);
    std::vector<std::string> faults;
    int nMade = 0;
    try {
        nMade = source.RecoverItems(*pTopic, faults);
    } catch (const CQBXException&) {
        return true;
    } catch (const std::runtime_error&) {
        return true;
    }
    std::size_t nItems = 0;
    // The sign is tested before the cast to an unsigned type.
    return nMade >= 0 && static_cast<std::size_t>(nMade) <= streams.size() &&
           IsATree(into.m_Doc.GetRootElement(), nItems);
}

// Checks only what the parser promises, without writing anything back: a refusal leaves no marks
// and gives a reason, and a success gives at least one mark and no null identifier. An empty list
// reported as success therefore counts as a failure.
bool ExerciseAndroidCopy(const std::uint8_t* data, std::size_t size)
{
    std::vector<android::CRecordMark> marks;
    std::string why;
    if (!android::ParseCopy(std::string_view(reinterpret_cast<const char*>(data), size), marks, why))
        return marks.empty() && !why.empty();
    return !marks.empty() && std::none_of(marks.begin(), marks.end(), [](const auto& m) { return m.id.IsNull(); });
}
