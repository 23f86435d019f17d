/*
 * Turns trees of document items into a flat run of protobuf records, zipped when that shrinks
 * them, and makes the items again from such bytes. Writing walks the trees breadth first, so a
 * record stands behind its parent's and siblings follow one another; the parent caches and the
 * reading depend on that order. Each record holds the common data and, for many kinds, a block
 * that a visitor fills. Reading makes each item through the document, fills it, links it under the
 * parent its record names, and lets Finish settle the summaries above it. The tables m_Forward
 * (present to stored identifier) and m_Backward (the reverse) connect the two directions. A
 * reading needs a CSaveLoad with a document, while writing works without one.
 */
#include "corestore/datafile/TreeSerializer.h"

#include "corestore/tree/Element.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/GridHeader.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/mail/MailTreeBlocks.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/ZipBlock.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/codepage.h"

#include <google/protobuf/arena.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/wire_format_lite.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <set>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

namespace pb = google::protobuf;
using WireFormat = google::protobuf::internal::WireFormatLite;

// Text of the runtime_error thrown for a kind without a record form, both when writing a block and
// when making an item from a record.
constexpr const char* kNotImplemented = "Not implemented serialization";
// This and the caption tag below are joined by OR to the stored flag word in ReadElementData
// before SetFlags gets it; the writing puts out the word as the item gives it.
constexpr unsigned long kElementFlagsTag = 0x1000000;
constexpr unsigned long kCaptionFlagsTag = 0x5000000;
// The four flags of a data-file item that belong to the item in its parent
// file, not to its own file.
constexpr unsigned long kMountedFileFlags[] = {CFileNode::FF_APPEAR_IN_WRITE_MOVE, CFileNode::FF_AUTO_ARCHIVE,
                                               CFileNode::FF_CLOSE_ON_LOAD, CFileNode::FF_DONT_INCLUDE_TICKLERS};

// Whether the item's children are made from the disk (a folder link's), not saved.
bool IsListedFromDisk(const CNode* pItem)
{
    // Three places must agree on this answer: the two walks that write do not descend into such an
    // item, and Link refuses it as a parent. A kind added here is changed in all of them at once.
    const NODETYPE type = pItem->GetNodeType();
    return type == NT_FOLDER_LINK || type == NT_FILE_MANAGER;
}

// The PBElement field that holds a kind's block: 0 for the kinds saved with
// their common data alone, -1 for kinds without a record form.
int BlockField(std::uint32_t type)
{
    // The number comes straight from a stored record, so it may be no known kind; -1 makes the
    // callers throw before an item is made or a block written. Several kinds share one field, as
    // the three e-mail kinds do, and the kind itself is then told by the type in the common data.
    // Database fields answer 0, since their own data lies in the block of their form.
    switch (type) {
    case NT_FILE:
    case NT_ROOT: return PBElement::kFileDataFieldNumber;
    case NT_NOTE: return PBElement::kNoteDataFieldNumber;
    case NT_EMAIL:
    case NT_EMAIL_10:
    case NT_EMAIL_11: return PBElement::kEmailDataFieldNumber;
    case NT_ATTACHMENT: return PBElement::kAttachmentDataFieldNumber;
    case NT_RECYCLE: return PBElement::kRecycleFieldNumber;
    case NT_FOLDER_LINK:
    case NT_FILE_MANAGER: return PBElement::kFolderLinkDataFieldNumber;
    case NT_FILE_LINK: return PBElement::kFileLinkDataFieldNumber;
    case NT_DELIVERY: return PBElement::kDeliveryDataFieldNumber;
    case NT_EMAIL_FILTER: return PBElement::kFilterDataFieldNumber;
    case NT_REPORT: return PBElement::kReportDataFieldNumber;
    case NT_LOCAL_MAIL: return PBElement::kLocalMailDataFieldNumber;
    case NT_IMAGE: return PBElement::kImageDataFieldNumber;
    case NT_GROUP_DELIVERY: return PBElement::kGroupDeliveryFieldNumber;
    case NT_CALENDAR_TASK: return PBElement::kCalendarTaskFieldNumber;
    case NT_CALENDAR_TOPIC: return PBElement::kCalendarTopicFieldNumber;
    case NT_DATABASE:
    case NT_DATABASE_27:
    case NT_FORM: return PBElement::kDataBaseFieldNumber;
    case NT_TOPIC:
    case NT_DIVIDER:
    case NT_CALENDAR:
    case NT_DB_RECORD:
    case NT_WEB_PAGE:
    case NT_OLE:
    case NT_OLD_TOPIC:
    case NT_GRID_HEADER:
    case NT_TRANSPORTER:
    case NT_INBOX:
    case NT_SENT_ITEMS:
    // An HTML note keeps its body in its node stream, and a shortcut has no
    // content: both are their common data alone.
    case NT_HTML_NOTE:
    case NT_SHORTCUT: return 0;
    default: return IsDBFieldType(static_cast<NODETYPE>(type)) ? 0 : -1;
    }
}

// Both kinds are read by ReadFileRecord instead of the common path, and both may already exist in
// the document when their record is met.
bool IsFileKind(std::uint32_t type)
{
    return type == NT_FILE || type == NT_ROOT;
}

// Texts are stored as bytes: ours in UTF-8, older ones in the legacy code page.
std::string FromStored(std::string_view bytes)
{
    return StoredBytesToUtf8(bytes);
}

// Sets every required field that is missing to its default, in the message
// and in every message below it, so that a written tree always passes the
// initialization check.
void FillRequired(pb::Message& message)
{
    // Works by reflection, so a field added to the schema needs no change here. Values already
    // present are kept.
    const pb::Descriptor* pType = message.GetDescriptor();
    const pb::Reflection* pRefl = message.GetReflection();
    for (int i = 0; i < pType->field_count(); ++i) {
        const pb::FieldDescriptor* pField = pType->field(i);
        // A repeated field cannot be required, so no element is added; the messages already in it
        // are filled in turn.
        if (pField->is_repeated()) {
            if (pField->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
                for (int j = 0; j < pRefl->FieldSize(message, pField); ++j)
                    FillRequired(*pRefl->MutableRepeatedMessage(&message, pField, j));
            }
            continue;
        }
        bool bHas = pRefl->HasField(message, pField);
        if (pField->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
            // A required message is created by MutableMessage and then filled. An optional one
            // that is absent stays absent, or else every block would grow parts its item never
            // had.
            if (bHas || pField->is_required())
                FillRequired(*pRefl->MutableMessage(&message, pField));
            continue;
        }
        if (bHas || !pField->is_required())
            continue;
        switch (pField->cpp_type()) {
        case pb::FieldDescriptor::CPPTYPE_INT32: pRefl->SetInt32(&message, pField, pField->default_value_int32()); break;
        case pb::FieldDescriptor::CPPTYPE_INT64: pRefl->SetInt64(&message, pField, pField->default_value_int64()); break;
        case pb::FieldDescriptor::CPPTYPE_UINT32:
            pRefl->SetUInt32(&message, pField, pField->default_value_uint32());
            break;
        case pb::FieldDescriptor::CPPTYPE_UINT64:
            pRefl->SetUInt64(&message, pField, pField->default_value_uint64());
            break;
        case pb::FieldDescriptor::CPPTYPE_DOUBLE:
            pRefl->SetDouble(&message, pField, pField->default_value_double());
            break;
        case pb::FieldDescriptor::CPPTYPE_FLOAT: pRefl->SetFloat(&message, pField, pField->default_value_float()); break;
        case pb::FieldDescriptor::CPPTYPE_BOOL: pRefl->SetBool(&message, pField, pField->default_value_bool()); break;
        case pb::FieldDescriptor::CPPTYPE_ENUM: pRefl->SetEnum(&message, pField, pField->default_value_enum()); break;
        case pb::FieldDescriptor::CPPTYPE_STRING:
            pRefl->SetString(&message, pField, pField->default_value_string());
            break;
        default: break;
        }
    }
}

// The block of a kind with every required field at its default, made once
// per kind.
const pb::Message& DefaultBlock(int nField)
{
    // The lock covers both the lookup and the making, so two threads asking for the same field get
    // one message. The reference returned outlives the lock: the message hangs on a unique_ptr,
    // entries are not removed, and a finished block is not changed again.
    static std::mutex s_Lock;
    static std::map<int, std::unique_ptr<pb::Message>> s_Blocks;
    std::lock_guard<std::mutex> lock(s_Lock);
    std::unique_ptr<pb::Message>& pBlock = s_Blocks[nField];
    if (!pBlock) {
        // The number must be a message field of PBElement. The one caller passes the result of
        // BlockField after WriteBlock has turned away 0 and -1.
        const pb::FieldDescriptor* pField = PBElement::descriptor()->FindFieldByNumber(nField);
        pBlock.reset(pb::MessageFactory::generated_factory()->GetPrototype(pField->message_type())->New());
        FillRequired(*pBlock);
    }
    return *pBlock;
}

// Edges are set by name here, while RectFromPB fills a RECT by position, in the order left, top,
// right, bottom.
void RectToPB(const RECT& rect, PBRect& out)
{
    out.set_left(rect.left);
    out.set_right(rect.right);
    out.set_top(rect.top);
    out.set_bottom(rect.bottom);
}

RECT RectFromPB(const PBRect& in)
{
    return RECT {in.left(), in.top(), in.right(), in.bottom()};
}

void ExternalToPB(const CExternalData& external, PBExternalData& out)
{
    out.set_filename(external.GetExtFileName());
    out.set_flags(static_cast<std::uint32_t>(external.GetFlags().GetFlags()));
}

// The holder comes before both changes, so that its scope spans them.
void ExternalFromPB(const PBExternalData& in, CExternalData& external)
{
    CHoldReports hold(external);
    external.SetExtFileName(FromStored(in.filename()).c_str());
    external.GetFlags() = static_cast<unsigned long>(in.flags());
}

// Shared by plain notes and calendar topics, whose block holds a whole note block inside it.
void NoteToPB(const CNoteNode& note, PBNote& out)
{
    out.set_plaintext(note.GetPlainText());
    out.set_noteflags(static_cast<std::uint32_t>(note.GetNoteFlags()));
    ExternalToPB(*note.GetExternalData(), *out.mutable_external());
}

void NoteFromPB(const PBNote& in, CNoteNode& note)
{
    note.SetKeptPlainText(FromStored(in.plaintext()));
    note.SetNoteFlagsWord(in.noteflags());
    ExternalFromPB(in.external(), *note.GetExternalData());
}

}  // namespace

// The save/load object may be null: nothing is masked then, and a reading throws for want of a
// document.
CTreeSerializer::CTreeSerializer(const std::vector<CElement*>& roots, CSaveLoad* pSaveLoad)
    : m_Elements(roots), m_pSaveLoad(pSaveLoad)
{
}

CTreeSerializer::CTreeSerializer(CSaveLoad* pSaveLoad) : m_pSaveLoad(pSaveLoad) {}

CQBX* CTreeSerializer::GetDocument() const
{
    return m_pSaveLoad ? m_pSaveLoad->GetQBX() : nullptr;
}

// Null as well when the node being loaded is not a data file, as with a loose set of items;
// ReadRecords throws then if the first record has to be the file.
CFileNode* CTreeSerializer::GetLoadFile() const
{
    return m_pSaveLoad ? dynamic_cast<CFileNode*>(m_pSaveLoad->GetNode()) : nullptr;
}

// --- Identifiers ------------------------------------------------------------

void CTreeSerializer::GuidToPB(const GUID& guid, PBGUID& out)
{
    // The two 16-bit parts share one field, Data2 in the low half: Data2 0x1234 and Data3 0x5678
    // give 0x56781234. The eight bytes of Data4 are packed with byte 0 lowest, which is why the
    // loop runs down from 7: bytes 1, 2 and then zeros give 0x0201. The result does not depend on
    // the machine's byte order.
    out.set_data1(guid.Data1);
    out.set_data23(static_cast<std::uint32_t>(guid.Data2) | (static_cast<std::uint32_t>(guid.Data3) << 16));
    std::uint64_t data4 = 0;
    for (int i = 7; i >= 0; --i)
        data4 = (data4 << 8) | guid.Data4[i];
    out.set_data4(data4);
}

GUID CTreeSerializer::GuidFromPB(const PBGUID& in)
{
    // Exact reverse of GuidToPB: the low half of data23 is Data2, and shifting data4 right by 8
    // times i brings byte i down.
    GUID guid;
    guid.Data1 = in.data1();
    guid.Data2 = static_cast<WORD>(in.data23() & 0xFFFF);
    guid.Data3 = static_cast<WORD>(in.data23() >> 16);
    std::uint64_t data4 = in.data4();
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<BYTE>(data4 >> (8 * i));
    return guid;
}

// Adds to the table and overwrites entries with the same key; entries from an earlier reading
// stay. The remembered parent is dropped because its identifier was translated with the table as
// it was before.
void CTreeSerializer::SetTranslation(const std::map<CQBXID, CQBXID>& table)
{
    for (const auto& [from, to] : table)
        m_Forward[from] = to;
    m_pWrittenParent = nullptr;
}

// An identifier without an entry is written as it is, so the table needs to name just those that
// differ in the file.
CQBXID CTreeSerializer::Translate(const CQBXID& id) const
{
    if (m_Forward.empty())
        return id;
    // Most saves translate the data file's own identifier alone: one
    // comparison, not a hash, for each record.
    if (m_Forward.size() == 1) {
        const auto& only = *m_Forward.begin();
        return only.first == id ? only.second : id;
    }
    auto it = m_Forward.find(id);
    return it == m_Forward.end() ? id : it->second;
}

// When the table has no entry, the output is left untouched and false is returned.
bool CTreeSerializer::FindOriginalID(const CQBXID& given, CQBXID& original) const
{
    auto it = m_Forward.find(given);
    if (it == m_Forward.end())
        return false;
    original = it->second;
    return true;
}

// --- Writing ------------------------------------------------------------------

namespace {

// A record's draw for where segments end: its identifier, mixed (its
// identifier is random, but not in every bit).
std::uint64_t DrawOf(const PBElement& record)
{
    // Both steps can be undone (a number xored with its own shifted bits, then multiplied by an
    // odd number), so two different inputs never mix to the same value.
    auto mix = [](std::uint64_t n) {
        n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9ULL;
        n = (n ^ (n >> 27)) * 0x94D049BB133111EBULL;
        return n ^ (n >> 31);
    };
    const PBGUID& guid = record.data().guid();
    // The draw rests on the identifier written in the record and on nothing else of it. An item
    // whose content changes therefore keeps its draw, and so does one that moves to another place
    // in the tree.
    return mix((std::uint64_t {guid.data1()} << 32 | guid.data23()) ^ mix(guid.data4()));
}

}  // namespace

// Hands the encoder one buffer at a time and deflates each as it fills: a
// large tree's encoded bytes are never held whole.
class CTreeSerializer::CZippingOutput : public pb::io::ZeroCopyOutputStream {
public:
    // Holds a reference to the writer, which has to outlive this stream.
    explicit CZippingOutput(CZipWriter& zip) : m_Zip(zip), m_Buffer(new BYTE[kBufferSize]) {}

    // Zips what the last buffer held, then gives the same buffer out again. The whole buffer
    // counts as filled until BackUp says otherwise, so its bytes must not be flushed while the
    // encoder still has it.
    bool Next(void** ppData, int* pSize) override
    {
        Flush();
        *ppData = m_Buffer.get();
        *pSize = kBufferSize;
        m_nGiven = kBufferSize;
        return true;
    }
    // The encoder gives back the unused tail: after a full 65536 bytes and BackUp(65000), 536
    // bytes wait for the next Flush.
    void BackUp(int nCount) override { m_nGiven -= static_cast<std::size_t>(nCount); }
    // A segment ends after the bytes given; the coded stream over this one
    // is trimmed first, so that all of them are here.
    void EndSegment()
    {
        Flush();
        m_Zip.EndSegment();
    }
    // Bytes already passed to the zip plus those still in the buffer, so the count is that of the
    // unzipped encoding.
    std::int64_t ByteCount() const override { return static_cast<std::int64_t>(m_Zip.GetInputSize() + m_nGiven); }
    void Flush()
    {
        // The count goes back to 0, which makes a second Flush in a row do nothing; WriteTree
        // relies on this after a tree whose last record ended a segment.
        if (m_nGiven > 0)
            m_Zip.Write(m_Buffer.get(), m_nGiven);
        m_nGiven = 0;
    }

private:
    static constexpr int kBufferSize = 1 << 16;
    CZipWriter& m_Zip;
    std::unique_ptr<BYTE[]> m_Buffer;
    std::size_t m_nGiven = 0;
};

// Encodes and zips in one pass. The segments are cleared first, so that they stay null whenever
// the block is not the zipped one.
std::vector<BYTE> CTreeSerializer::WriteTree()
{
    m_pSegments.reset();
    CZipWriter zip(m_pReuse);
    CZippingOutput zipping(zip);
    EncodeRecords(zipping, &zipping);
    // The coded stream is a local of EncodeRecords and has given back its unused bytes by the time
    // that returns. This flush therefore adds the true tail, and it must come before Finish.
    zipping.Flush();
    std::vector<BYTE> block;
    // A false answer costs a second walk of the whole tree, this time into a string. The items
    // must not change between the two walks.
    if (zip.Finish(block)) {
        m_pSegments = zip.TakeSegments();
        return block;
    }
    // Bytes that do not shrink are stored as they are.
    std::string bytes;
    {
        // The inner scope ends the string stream before the bytes are copied out.
        pb::io::StringOutputStream plain(&bytes);
        EncodeRecords(plain, nullptr);
    }
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// Each record is encoded as soon as it is made, into the bytes the whole
// message would serialize to; the field order is the serializer's: Version,
// Nodes, RootCount. Segments end after the records EncodeTree ends them after.
void CTreeSerializer::EncodeRecords(pb::io::ZeroCopyOutputStream& stream, CZippingOutput* pSegments)
{
    // The tags and lengths are written by hand, so this must keep matching the schema: a field
    // added to PBElements needs its own lines here, at its place in the order of field numbers, or
    // the result differs from EncodeTree's.
    pb::io::CodedOutputStream out(&stream);
    out.WriteTag(WireFormat::MakeTag(PBElements::kVersionFieldNumber, WireFormat::WIRETYPE_VARINT));
    // Protobuf writes an int32 sign-extended, which matters for negative values alone; the value
    // is the version that BuildTree sets.
    out.WriteVarint32SignExtended(1);
    // One message serves for all records. Clear keeps its memory for the next record, so the walk
    // does not allocate afresh each time.
    PBElement record;
    ForEachTreeItem([&](const CElement* pItem, std::size_t) {
        record.Clear();
        MakeRecord(pItem, record);
        out.WriteTag(WireFormat::MakeTag(PBElements::kNodesFieldNumber, WireFormat::WIRETYPE_LENGTH_DELIMITED));
        // ByteSizeLong also stores the sizes of the messages inside, which
        // SerializeWithCachedSizes then trusts. The record must not change between the two calls,
        // or the lengths written would be wrong.
        const std::size_t nSize = record.ByteSizeLong();
        // The limit is checked before each record as well as at the end, since the reading side
        // addresses the tree with int sizes and would refuse a larger one.
        if (nSize > static_cast<std::size_t>(INT_MAX) || out.ByteCount() > INT_MAX)
            throw std::runtime_error("Tree too large to encode");
        out.WriteVarint32(static_cast<std::uint32_t>(nSize));
        record.SerializeWithCachedSizes(&out);
        if (pSegments && CZipSegments::EndsAfter(DrawOf(record), nSize)) {
            // Trim hands the bytes still in the coded stream to the zipping stream. Without it the
            // segment would end before the end of this record.
            out.Trim();
            pSegments->EndSegment();
        }
    });
    out.WriteTag(WireFormat::MakeTag(PBElements::kRootCountFieldNumber, WireFormat::WIRETYPE_VARINT));
    out.WriteVarint32SignExtended(static_cast<std::int32_t>(m_Elements.size()));
    // The byte count here covers the last record and the root count, which the check inside the
    // walk has not seen.
    if (out.HadError() || out.ByteCount() > INT_MAX)
        throw std::runtime_error("Tree too large to encode");
}

namespace {

// Every text of the message and of the messages in it masked as a
// confidential copy writes texts (a text's closing zero kept).
void MaskTexts(pb::Message& message)
{
    // ListFields gives the fields that are set, so masking never adds a field to the record.
    const pb::Reflection* pReflection = message.GetReflection();
    std::vector<const pb::FieldDescriptor*> fields;
    pReflection->ListFields(message, &fields);
    // The closing zero is taken off first, so that the masking sees the text alone, and is put
    // back after it: a caption stored as "Plan" and a zero byte is masked as "Plan" and ends in
    // its zero again.
    auto mask = [](std::string text) {
        const bool bZero = !text.empty() && text.back() == '\0';
        if (bZero)
            text.pop_back();
        text = CQBXStreamHelper::GetNonConfidential(text);
        if (bZero)
            text.push_back('\0');
        return text;
    };
    for (const pb::FieldDescriptor* pField : fields) {
        // Tests the declared type and not the C++ type, which string and bytes fields have in
        // common: a bytes field passes through unmasked.
        if (pField->type() == pb::FieldDescriptor::TYPE_STRING) {
            if (pField->is_repeated()) {
                for (int i = 0; i < pReflection->FieldSize(message, pField); ++i)
                    pReflection->SetRepeatedString(&message, pField, i,
                                                   mask(pReflection->GetRepeatedString(message, pField, i)));
            } else {
                pReflection->SetString(&message, pField, mask(pReflection->GetString(message, pField)));
            }
        } else if (pField->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
            if (pField->is_repeated()) {
                for (int i = 0; i < pReflection->FieldSize(message, pField); ++i)
                    MaskTexts(*pReflection->MutableRepeatedMessage(&message, pField, i));
            } else {
                MaskTexts(*pReflection->MutableMessage(&message, pField));
            }
        }
    }
}

}  // namespace

// Gives as one message what EncodeRecords streams out. The message is appended to and not cleared,
// so it should come in empty.
void CTreeSerializer::BuildTree(PBElements& elements)
{
    elements.set_version(1);
    elements.set_rootcount(static_cast<std::int32_t>(m_Elements.size()));
    ForEachTreeItem([&](const CElement* pItem, std::size_t) { MakeRecord(pItem, *elements.add_nodes()); });
}

// Shows the same items in the same order as the records are written. The second argument is the
// place in that order of the item's parent, counted from 0, or kNoPlace for a root.
void CTreeSerializer::VisitTree(const std::function<void(const CElement* pItem, std::size_t nAbove)>& visit)
{
    ForEachTreeItem(visit);
}

void CTreeSerializer::MakeRecord(const CElement* pItem, PBElement& record)
{
    WriteElement(pItem, record);
    if (!m_pSaveLoad || !m_pSaveLoad->GetConfidentialMode())
        return;
    // The masking works on the finished record, so the items in memory keep their texts.
    MaskTexts(record);
    // A body is written as a blank placeholder then: its text is none.
    if (record.has_notedata())
        record.mutable_notedata()->set_plaintext("");
    // A calendar topic keeps its note inside its own block, so its body has to be emptied
    // separately from that of a plain note.
    if (record.has_calendartopic())
        record.mutable_calendartopic()->mutable_notedata()->set_plaintext("");
}

// Breadth first over a queue: the roots, then their children, then the grandchildren. Three things
// lean on this order: the cached parent in WriteElementData, Link, which looks for a parent among
// items already made, and Finish, which runs backwards so as to meet children first.
template <typename Visit>
void CTreeSerializer::ForEachTreeItem(Visit visit)
{
    // The remembered parent belongs to an earlier walk. Since then the table may have changed or
    // the item may be gone, so each walk starts without one.
    m_pWrittenParent = nullptr;
    m_WrittenParentGuid = GUID_NULL;
    const std::size_t nRoots = m_Elements.size();
    std::deque<std::pair<const CElement*, std::size_t>> queue;
    for (const CElement* pRoot : m_Elements)
        queue.emplace_back(pRoot, kNoPlace);
    // Two counters run here. k counts what leaves the queue, null entries included, and tells
    // roots from the rest; nVisited counts the items shown. With the roots A and null, and B and C
    // below A, k is 0, 1, 2, 3 for A, null, B, C, and the places are 0 for A, 1 for B and 2 for C.
    std::size_t nVisited = 0;
    for (std::size_t k = 0; !queue.empty(); ++k) {
        const auto [pItem, nAbove] = queue.front();
        queue.pop_front();
        if (!pItem)
            continue;
        const std::size_t nPlace = nVisited++;
        visit(pItem, nAbove);
        // A data file met below the roots gets a record but not its content, which belongs to its
        // own file. A data file that is itself a root is being written and is descended into.
        if ((pItem->IsFile() && k >= nRoots) || IsListedFromDisk(pItem))
            continue;
        // A child that is no CElement enters the queue as null and is skipped when its turn comes.
        for (int i = 0; i < pItem->GetChildrenCount(0); ++i)
            queue.emplace_back(dynamic_cast<const CElement*>(pItem->GetNode(i, 0)), nPlace);
    }
}

void CTreeSerializer::WriteElement(const CElement* pItem, PBElement& record)
{
    WriteElementData(pItem, *record.mutable_data());
    WriteBlock(pItem, record);
}

void CTreeSerializer::WriteElementData(const CElement* pItem, PBElementData& data)
{
    // The stored identifier goes out, not the present one, so that an item read under a fresh
    // identifier keeps its old one in the file.
    GuidToPB(Translate(pItem->GetID()), *data.mutable_guid());
    // Siblings follow one another in the records: their parent is
    // translated once.
    const CNode* pParent = pItem->GetParent();
    // The fields of a form pass through here too, with their own parent, and replace the
    // remembered one. That costs one more translation for the next sibling and changes no result.
    if (pParent != m_pWrittenParent) {
        m_WrittenParentGuid = pParent ? Translate(pParent->GetID()).GetGuid() : GUID_NULL;
        m_pWrittenParent = pParent;
    }
    GuidToPB(m_WrittenParentGuid, *data.mutable_parentguid());
    data.set_type(static_cast<std::uint32_t>(pItem->GetNodeType()));
    data.set_elementlags(static_cast<std::uint32_t>(pItem->GetElementFlagsDWORD()));
    data.set_todolevel(static_cast<std::int32_t>(pItem->GetTodoLevel()));
    // The default background is written as "default" (which every reader maps
    // back to it), not as the system colour it stands for today.
    int nBackground = pItem->GetBackgroundIndex();
    // The stored -1 comes back as the colour 0xFFFFFFFF, which ReadElementData turns into
    // OC_DEFAULT again.
    data.set_background(nBackground >= OC_DEFAULT ? -1 : static_cast<std::int32_t>(pItem->GetBackgroundColor()));
    data.set_printenvironment(static_cast<std::int32_t>(pItem->GetPrintEnvironment()));
    data.set_creationtime(pItem->GetCreationTime().m_dt);
    data.set_modificationtime(pItem->GetModificationTime().m_dt);
    PBCaptionInfo& caption = *data.mutable_caption();
    std::string& text = *caption.mutable_caption();
    // The caption is stored with a closing zero byte; MaskTexts keeps it and the reading cuts the
    // text at the first zero.
    text.assign(pItem->GetCaption());
    text.push_back('\0');
    caption.set_color(static_cast<std::int32_t>(pItem->GetCaptionColor()));
    caption.set_flags(static_cast<std::uint32_t>(pItem->GetCaptionFlags().GetFlags()));
    // The field is a signed 32-bit number: a size of 0 or one above INT_MAX is left out, and the
    // reader then leaves the item's size alone.
    unsigned nDiskSize = static_cast<const CNode*>(pItem)->m_nDiskSize;
    if (nDiskSize > 0 && nDiskSize <= static_cast<unsigned>(INT_MAX))
        data.set_sizedisk(static_cast<std::int32_t>(nDiskSize));
    const CGeneralViewData& view = pItem->GetViewData();
    // View data at its defaults is not written at all, which keeps the records small; a reader
    // that finds none leaves the item's view as it was made.
    if (!view.IsDefault()) {
        PBViewData& out = *data.mutable_view();
        RECT rect;
        view.GetWindowRect(rect);
        RectToPB(rect, *out.mutable_winrect());
        RectToPB(view.m_PinupRect, *out.mutable_pinrect());
        out.set_pinbarid(static_cast<std::int32_t>(view.GetPinupBarId()));
        POINT origin;
        view.GetViewOrg(origin);
        out.mutable_vieworg()->set_x(origin.x);
        out.mutable_vieworg()->set_y(origin.y);
        out.set_flags(view.GetFlags());
        // The three tab fields go out together or not at all, because the reader asks for the
        // group alone before it takes all three.
        if (view.IsPinupTab()) {
            out.set_tabgroup(view.GetPinupTabGroup());
            out.set_taborder(view.GetPinupTabOrder());
            out.set_tabactive(view.IsPinupTabActive());
        }
    }
    const CGridHeader* pHeader = pItem->GetGridHeaderPtr();
    // Written just for items that can be expanded and already have a header; asking by pointer
    // avoids relying on one being there.
    if (pItem->IsExpandable() && pHeader) {
        PBGridHeader& out = *data.mutable_gridheader();
        out.set_columnmaxwidth(static_cast<std::uint32_t>(pHeader->GetColumnMaxWidth()));
        for (const CGridColumn& column : pHeader->GetColumns()) {
            PBGridColumn& col = *out.add_column();
            col.set_name(column.GetName());
            col.set_visible(column.IsVisible() ? 1 : 0);
        }
    }
}

// Writes the block of the item's kind into its record.
class CTreeSerializer::CBlockWriter : public mailblocks::CMailBlockWriter {
public:
    // The serializer and the record outlive the writer; nField is the
    // record's field for the kind's block.
    CBlockWriter(CTreeSerializer& serializer, PBElement& record, int nField)
        : CMailBlockWriter(record), m_Serializer(serializer), m_nField(nField)
    {
    }

    // This block describes the data file both in its own tree and in the record of its mounted
    // item in a parent file. ReadFileRecord decides which side wins.
    void Visit(const CFileNode& file) override
    {
        PBFile& out = *m_Record.mutable_filedata();
        out.set_pathwd2(file.m_csFilePathWD2);
        out.set_relativefilepath(file.m_csRelativePath);
        out.set_filenodeflags(static_cast<std::uint32_t>(file.m_FileFlags.GetFlags()));
        out.set_autoarchivesize(static_cast<std::uint32_t>(file.m_nAutoArchiveSize));
        out.set_autoarchivedeadline(file.m_nAutoArchiveDeadline);
        out.set_autoarchiveperiod(file.m_nAutoArchivePeriod);
        out.set_archivelocation(file.m_csArchiveLocation);
        out.set_lastarchivetime(static_cast<std::int32_t>(file.m_nLastArchiveTime));
        out.set_releaseidlemethod(file.m_nReleaseIdleMethod);
        out.set_releaseidleminutes(file.m_nReleaseIdleMinutes);
        out.set_lastupdate(file.m_LastUpdate.GetTime());
        GuidToPB(file.m_InternalFileID, *out.mutable_internalguid());
        out.set_path(file.m_csFilePath);
    }
    void Visit(const CNoteNode& note) override { NoteToPB(note, *m_Record.mutable_notedata()); }
    void Visit(const CImageNode& image) override
    {
        ExternalToPB(*image.GetExternalData(), *m_Record.mutable_imagedata()->mutable_external());
    }
    void Visit(const CCalendarTopicNode& topic) override
    {
        PBCalendarTopic& out = *m_Record.mutable_calendartopic();
        NoteToPB(topic, *out.mutable_notedata());
        // One byte of the type is kept, and the reader masks it in the same way.
        out.set_type(static_cast<std::uint32_t>(topic.GetTopicType()) & 0xFF);
        out.set_datebegin(topic.GetDateBegin().AsDWORD());
        out.set_dateend(topic.GetDateEnd().AsDWORD());
    }
    void Visit(const CCalendarTaskNode& task) override
    {
        m_Record.mutable_calendartask()->set_task(task.GetTaskBlock());
    }
    void Visit(const CAttachmentNode& attachment) override
    {
        PBAttachmentData& out = *m_Record.mutable_attachmentdata();
        out.set_displayname(attachment.GetDisplayName());
        out.set_diskname(attachment.GetDiskFileName());
        out.set_filename(attachment.GetFileName());
    }
    void Visit(const CFormBase& form) override
    {
        PBFormData& out = *m_Record.mutable_database()->mutable_form();
        out.set_currentrecord(form.m_nCurRecord);
        out.set_recordmode(form.m_bRecordMode);
        out.set_heightingrid(form.m_nHeightInGrid);
        out.set_formflags(static_cast<std::uint32_t>(form.m_FormFlags.GetFlags()));
        // The current field is stored by identifier and not by index. An index outside the list,
        // such as -1 or any index in a form without fields, writes nothing, and the reader then
        // does not set a current field.
        if (form.m_nCurField >= 0 && form.m_nCurField < form.GetCountField())
            GuidToPB(m_Serializer.Translate(form.GetFields().GetNode(form.m_nCurField)->GetID()).GetGuid(),
                     *out.mutable_currentfieldid());
        for (int i = 0; i < form.GetCountField(); ++i) {
            const CDBField* pField = form.GetField(i);
            if (!pField)
                continue;
            PBField& field = *out.add_fields();
            // A field's common data is written by the same code as an item's, under its stored
            // identifier, so that the current field's identifier can be compared with it when the
            // form is read.
            m_Serializer.WriteElementData(pField, *field.mutable_data());
            // Repeats the type of the common data on purpose: ReadFormBlock skips a field whose
            // two types differ.
            field.set_fieldtype(static_cast<std::uint32_t>(pField->GetNodeType()));
            field.set_fieldflags(pField->GetFieldFlags());
        }
    }
    void Visit(const CReportNode& report) override { m_Record.mutable_reportdata()->set_marker(report.GetMarker()); }
    void Visit(const CFileLinkNode& link) override
    {
        m_Record.mutable_filelinkdata()->set_filepath(link.GetFilePath());
    }
    void Visit(const CFolderLinkNode& folder) override
    {
        m_Record.mutable_folderlinkdata()->set_filepath(folder.GetFilePath());
    }
    void Visit(const CRecycleBinNode& bin) override { m_Serializer.WriteRecycleBlock(bin, *m_Record.mutable_recycle()); }
    // A kind not built yet writes back the block it was read with; the
    // kinds share no class of their own but the kept block.
    void Visit(const CElement& item) override
    {
        const auto* pKept = dynamic_cast<const kinds::CKeptTreeBlock*>(&item);
        if (!pKept)
            throw std::runtime_error(kNotImplemented);
        // These are the bytes CBlockReader kept when the item was loaded; an item that was not
        // read from a record with a block has none.
        const std::string& bytes = pKept->GetStoredTreeBlock();
        const pb::FieldDescriptor* pField = PBElement::descriptor()->FindFieldByNumber(m_nField);
        pb::Message* pBlock = m_Record.GetReflection()->MutableMessage(&m_Record, pField);
        // An item made in this session still needs a valid block, so it gets the defaults of its
        // kind.
        if (bytes.empty()) {
            pBlock->CopyFrom(DefaultBlock(m_nField));
            return;
        }
        // The kept bytes may lack required fields, since they were saved without that check; the
        // missing ones are filled in, so that a reader that demands them accepts the record.
        pBlock->ParsePartialFromString(bytes);
        if (!pBlock->IsInitialized())
            FillRequired(*pBlock);
    }

private:
    CTreeSerializer& m_Serializer;
    const int m_nField;
};

void CTreeSerializer::WriteBlock(const CElement* pItem, PBElement& record)
{
    // The kind decides on the field first, and the visitor then chooses the overload by the item's
    // class. A kind with field 0 returns with its common data alone and never meets the visitor.
    int nField = BlockField(static_cast<std::uint32_t>(pItem->GetNodeType()));
    if (nField < 0)
        throw std::runtime_error(kNotImplemented);
    if (nField == 0)
        return;
    CBlockWriter writer(*this, record, nField);
    pItem->Accept(writer);
}

std::vector<BYTE> CTreeSerializer::EncodeTree(const PBElements& elements)
{
    // The size is computed first, because the array has to be allocated whole and protobuf's array
    // calls take an int.
    std::size_t nSize = elements.ByteSizeLong();
    if (nSize > static_cast<std::size_t>(INT_MAX))
        throw std::runtime_error("Tree too large to encode");
    std::vector<BYTE> bytes(nSize);
    // The partial form does not check for required fields; a false answer means that encoding
    // itself failed.
    if (nSize > 0 && !elements.SerializePartialToArray(bytes.data(), static_cast<int>(nSize)))
        throw std::runtime_error("Cannot encode tree");
    return ZipTree(bytes, elements);
}

// Adds items to a tree that is already encoded, without walking the document's other items: the
// tree is decoded, gets the new records and is encoded again.
void CTreeSerializer::AppendToTree(std::vector<BYTE>& tree, const std::vector<CElement*>& items)
{
    PBElements elements = DecodeTree(tree);
    // Without a first record there is no data file to put the items under, and the tree is left as
    // it came.
    if (elements.nodes_size() == 0)
        return;
    m_pWrittenParent = nullptr;
    // Taken as a copy, because records are added and moved around below. It is the identifier as
    // the file stores it, so the new parents match the tree whatever the item is called in memory.
    const PBGUID fileGuid = elements.nodes(0).data().guid();
    const std::size_t nNewRoots = items.size();
    std::deque<const CElement*> queue;
    for (CElement* pItem : items) {
        if (pItem)
            queue.push_back(pItem);
    }
    for (std::size_t k = 0; !queue.empty(); ++k) {
        const CElement* pItem = queue.front();
        queue.pop_front();
        if (!pItem)
            continue;
        PBElement& record = *elements.add_nodes();
        WriteElement(pItem, record);
        // A new top item is hung under the data file whatever its parent in the document is, then
        // moved forward by swaps. With the file F and the items A and B, adding X and Y gives F X
        // A B and then F X Y A B, so the new items keep their order. What lies below them stays at
        // the end, still behind its parents.
        if (k < nNewRoots) {
            *record.mutable_data()->mutable_parentguid() = fileGuid;
            // Right behind the data file's record, before what was there.
            for (int to = elements.nodes_size() - 1; to > static_cast<int>(k) + 1; --to)
                elements.mutable_nodes()->SwapElements(to, to - 1);
        }
        // Unlike in ForEachTreeItem, a data file is not entered even when it is one of the items
        // given: here it is always an item mounted in another file.
        if (pItem->IsFile() || IsListedFromDisk(pItem))
            continue;
        for (int i = 0; i < pItem->GetChildrenCount(0); ++i)
            queue.push_back(dynamic_cast<const CElement*>(pItem->GetNode(i, 0)));
    }
    // Zipped afresh, with segments ending after the same records as WriteTree would choose.
    tree = EncodeTree(elements);
}

// --- Reading ------------------------------------------------------------------

namespace {

namespace pbio = google::protobuf::io;

// Walks the records of an encoded tree without parsing them: each Next
// answers where the next one lies. The reading walks twice, once to count
// the records and find the root count (which may stand behind them), then
// to parse each in turn: a list of where they all lie would be held at the
// peak of the load.
class CTreeCursor {
public:
    // The offset counts from the start of the tree's bytes to the record's content, behind its tag
    // and length; the size is that of the content alone.
    struct Span {
        std::uint32_t offset;
        std::uint32_t size;
    };

    // The size is narrowed to int, so it must not exceed INT_MAX; each of the callers checks or
    // caps it beforehand.
    CTreeCursor(const BYTE* pBytes, std::size_t nSize) : m_In(pBytes, static_cast<int>(nSize)), m_nSize(nSize) {}

    // The next record; false at the end of the bytes or where they stop
    // making sense (then IsComplete is false).
    bool Next(Span& span)
    {
        while (!m_bEnded) {
            const std::uint32_t tag = m_In.ReadTag();
            // ReadTag answers 0 both at the regular end and at a tag that makes no sense.
            // ConsumedEntireMessage tells the two apart, and so decides whether the tree counts as
            // complete.
            if (tag == 0) {
                m_bComplete = m_In.ConsumedEntireMessage();
                m_bEnded = true;
                break;
            }
            const int field = WireFormat::GetTagFieldNumber(tag);
            const auto wire = WireFormat::GetTagWireType(tag);
            if (field == PBElements::kNodesFieldNumber && wire == WireFormat::WIRETYPE_LENGTH_DELIMITED) {
                std::uint32_t nLength = 0;
                if (!m_In.ReadVarint32(&nLength)) {
                    End();
                    break;
                }
                const auto offset = static_cast<std::uint32_t>(m_In.CurrentPosition());
                // With 100 bytes, a record at offset 90 and a stated length of 20, just 10 are
                // left: the span becomes 90 and 10, the walk ends, and IsLastCut is true from then
                // on. Comparing with the rest, rather than adding length to offset, keeps the sum
                // from overflowing 32 bits.
                if (nLength > m_nSize - offset) {
                    // The bytes end inside it: what is there is the record.
                    span = {offset, static_cast<std::uint32_t>(m_nSize - offset)};
                    End();
                    m_bLastCut = true;
                    return true;
                }
                span = {offset, nLength};
                m_In.Skip(static_cast<int>(nLength));
                return true;
            }
            if (field == PBElements::kRootCountFieldNumber && wire == WireFormat::WIRETYPE_VARINT) {
                std::uint32_t value = 0;
                if (!m_In.ReadVarint32(&value)) {
                    End();
                    break;
                }
                m_bHasRootCount = true;
                // The count is taken in passing and does not end the walk, since it normally
                // stands behind the records.
                m_nRootCount = static_cast<std::int32_t>(value);
            } else if (!WireFormat::SkipField(&m_In, tag)) {
                End();
            }
        }
        // Reached at the end and after a break alike; later calls land here at once because
        // m_bEnded stays set.
        return false;
    }

    // Has a meaning once Next has answered false, or has given a cut record; before that it is
    // just the initial true.
    bool IsComplete() const { return m_bComplete; }
    // The last record answered is cut short by the end of the bytes.
    bool IsLastCut() const { return m_bLastCut; }
    // Settled once the walk is over. This is why ReadInflated runs a first cursor to the end
    // before it reads any record.
    bool HasRootCount() const { return m_bHasRootCount; }
    std::int32_t GetRootCount() const { return m_nRootCount; }

private:
    // Ends the walk as incomplete; the regular end in Next sets its own two members instead.
    void End()
    {
        m_bComplete = false;
        m_bEnded = true;
    }

    pbio::CodedInputStream m_In;
    std::size_t m_nSize;
    bool m_bEnded = false;
    bool m_bComplete = true;
    bool m_bLastCut = false;
    bool m_bHasRootCount = false;
    std::int32_t m_nRootCount = 0;
};

// Gives the pages of an inflated tree that the reading has passed back to
// the system as it goes, so that the tree's bytes and the items made from
// them are not both held at the peak. The bytes are the reader's own and
// the records are read in order; the block stays allocated (its first and
// last pages, which hold the allocator's bookkeeping, are kept) and is
// freed as usual.
class CPassedPages {
public:
    CPassedPages(const BYTE* pBytes, std::size_t nSize) : m_pBytes(pBytes), m_nSize(nSize)
    {
        const long nPage = ::sysconf(_SC_PAGESIZE);
        // Falls back to 4096 when the system does not tell its page size.
        m_nPage = nPage > 0 ? static_cast<std::size_t>(nPage) : 4096;
        // Offset of the first page boundary at or behind the start. With pages of 4096 and bytes
        // that begin 100 into a page, it is 3996.
        m_nReleased = RoundUp(reinterpret_cast<std::uintptr_t>(pBytes)) - reinterpret_cast<std::uintptr_t>(pBytes);
    }

    // Every byte before the offset is read; bLast: nothing after it will be.
    void PassedTo(std::size_t nOffset, bool bLast)
    {
        nOffset = std::min(nOffset, m_nSize);
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(m_pBytes);
        // The last page boundary at or before the offset, counted from the start of the bytes.
        // While the offset is still on the first page that boundary lies before the start and the
        // subtraction wraps round to a huge number; the first test below catches this, as with
        // offset 50 against 3996.
        const std::size_t nEnd = (begin + nOffset) / m_nPage * m_nPage - begin;
        // Small advances are saved up until a step is full, except at the last record. Released
        // pages of private memory read as zeros on Linux, so no byte before the offset may be read
        // again, and the caller must have copied what it needs.
        if (nOffset < m_nReleased || nEnd <= m_nReleased || (!bLast && nEnd < m_nReleased + kStep))
            return;
        ::madvise(const_cast<BYTE*>(m_pBytes) + m_nReleased, nEnd - m_nReleased, MADV_DONTNEED);
        m_nReleased = nEnd;
    }

private:
    // Fewer calls: a megabyte at a time.
    static constexpr std::size_t kStep = 1 << 20;
    // Up to the next multiple of the page size: 4097 becomes 8192, while 4096 stays.
    std::uintptr_t RoundUp(std::uintptr_t address) const { return (address + m_nPage - 1) / m_nPage * m_nPage; }

    const BYTE* m_pBytes;
    std::size_t m_nSize;
    std::size_t m_nPage = 4096;
    std::size_t m_nReleased = 0;
};

}  // namespace

// In segments that end after the records WriteTree ends them after, so
// that the same tree is stored in the same bytes by either.
std::vector<BYTE> CTreeSerializer::ZipTree(const std::vector<BYTE>& bytes, const PBElements& elements)
{
    const BYTE* pBytes = bytes.data();
    const std::size_t nSize = bytes.size();
    // An empty tree, or one too large for the cursor, is given back as it is.
    if (nSize == 0 || nSize > static_cast<std::size_t>(INT_MAX))
        return bytes;
    CZipWriter zip(nullptr);
    CTreeCursor cursor(pBytes, nSize);
    std::size_t nWritten = 0;
    // The records follow in the bytes in the message's order.
    int nRecord = 0;
    // The cursor walks the encoded bytes while nRecord counts along in the message, which supplies
    // the identifier for the draw. The span's size is the same number that EncodeRecords passes to
    // EndsAfter, so both choose alike.
    for (CTreeCursor::Span span {}; cursor.Next(span); ++nRecord) {
        if (cursor.IsLastCut() || nRecord >= elements.nodes_size() ||
            !CZipSegments::EndsAfter(DrawOf(elements.nodes(nRecord)), span.size))
            continue;
        // Everything since the last segment goes in, tags, lengths and other fields included. If
        // nothing is written yet and the record's content lies at 4 with 50 bytes, bytes 0 to 53
        // are written and the next segment starts at 54.
        zip.Write(pBytes + nWritten, span.offset + span.size - nWritten);
        nWritten = span.offset + span.size;
        zip.EndSegment();
    }
    // The tail behind the last segment, which holds the root count and any records after which no
    // segment ended.
    zip.Write(pBytes + nWritten, nSize - nWritten);
    std::vector<BYTE> block;
    if (zip.Finish(block))
        return block;
    return bytes;
}

// The message lives on its own here; a caller that wants it on an arena can pass one to
// DecodeInto.
PBElements CTreeSerializer::DecodeTree(const std::vector<BYTE>& bytes, bool* pComplete)
{
    PBElements elements;
    DecodeInto(bytes, elements, pComplete);
    return elements;
}

const BYTE* CTreeSerializer::Inflate(const std::vector<BYTE>& bytes, CRowBytes& inflated, std::size_t& nSize,
                                     const std::shared_ptr<const std::vector<BYTE>>& pShared,
                                     std::shared_ptr<const CZipSegments>* pSegments)
{
    // The pointer returned leads either into the bytes given or into the inflated buffer, so both
    // have to outlive its use. Callers compare it with the input's data to learn which one it is.
    const BYTE* pBytes = bytes.data();
    nSize = bytes.size();
    if (IsZipped(pBytes, static_cast<unsigned long>(std::min<std::size_t>(nSize, ULONG_MAX)))) {
        const bool bFits = nSize <= std::numeric_limits<DWORD>::max();
        // The unzip takes a 32-bit length, so a longer input is refused before its size is
        // narrowed.
        if (!bFits || !UnZip(pBytes, static_cast<unsigned long>(nSize), inflated))
            throw std::runtime_error("Cannot unzip tree buffer");
        // Found beside the parse, off the load's path.
        if (pSegments && pShared)
            *pSegments = CZipSegments::FindLater(pShared);
        pBytes = inflated.GetBuffer();
        nSize = inflated.GetBufferSize();
    }
    // Checked after inflating, because the parsers and the cursor take int sizes and a small
    // zipped tree can grow large.
    if (nSize > static_cast<std::size_t>(INT_MAX))
        throw std::runtime_error("Tree buffer too large");
    return pBytes;
}

void CTreeSerializer::DecodeInto(const std::vector<BYTE>& bytes, PBElements& elements, bool* pComplete)
{
    // Set before anything else, so that an empty tree counts as complete.
    if (pComplete)
        *pComplete = true;
    CRowBytes inflated;
    std::size_t nSize = 0;
    const BYTE* pBytes = Inflate(bytes, inflated, nSize);
    // What fails to parse is read as far as the parser got.
    if (nSize > 0 && !elements.ParsePartialFromArray(pBytes, static_cast<int>(nSize)) && pComplete)
        *pComplete = false;
}

// Keeps the whole records in front of the first damage and drops the one that is hurt. True means
// that nothing was missing: the unzip reached the end, each record parsed, and the bytes ended
// where a field did.
bool CTreeSerializer::DecodeUpToDamage(const std::vector<BYTE>& bytes, PBElements& elements)
{
    elements.Clear();
    CRowBytes inflated;
    const BYTE* pBytes = bytes.data();
    std::size_t nSize = bytes.size();
    bool bWhole = true;
    if (IsZipped(pBytes, static_cast<unsigned long>(std::min<std::size_t>(nSize, ULONG_MAX)))) {
        // What was inflated before the damage is still used; the failure is just remembered for
        // the answer. A buffer that never got any bytes leaves a size of 0 and ends the call
        // below.
        bWhole = nSize <= std::numeric_limits<DWORD>::max() &&
                 UnZipPrefix(pBytes, static_cast<unsigned long>(nSize), inflated);
        pBytes = inflated.GetBuffer();
        nSize = pBytes ? inflated.GetBufferSize() : 0;
    }
    // A tree that is too long is cut here, where Inflate would throw: the part within the limit is
    // still worth reading.
    nSize = std::min<std::size_t>(nSize, INT_MAX);
    if (nSize == 0)
        return false;
    CTreeCursor cursor(pBytes, nSize);
    // Each record is parsed where it is kept, on the message's arena when
    // it has one.
    for (CTreeCursor::Span span {}; cursor.Next(span);) {
        if (cursor.IsLastCut()) {
            bWhole = false;
            break;
        }
        // The full parse also demands the required fields. The record is added before it is
        // parsed, so a failed one has to be taken off again.
        if (!elements.add_nodes()->ParseFromArray(pBytes + span.offset, static_cast<int>(span.size))) {
            elements.mutable_nodes()->RemoveLast();
            bWhole = false;
            break;
        }
    }
    // Known if the walk got as far as the count; after an earlier stop the message has none.
    if (cursor.HasRootCount())
        elements.set_rootcount(cursor.GetRootCount());
    return bWhole && cursor.IsComplete();
}

// Leaves the caller's bytes alone: pages are released behind the reading just when the tree was
// inflated into the local buffer.
void CTreeSerializer::ReadTree(const std::vector<BYTE>& bytes, bool bFirstIsFile, bool bFresh)
{
    CRowBytes inflated;
    std::size_t nSize = 0;
    const BYTE* pBytes = Inflate(bytes, inflated, nSize);
    ReadInflated(pBytes, nSize, bFirstIsFile, bFresh, pBytes != bytes.data());
}

void CTreeSerializer::ReadTree(std::vector<BYTE>&& bytes, bool bFirstIsFile, bool bFresh)
{
    CRowBytes inflated;
    std::size_t nSize = 0;
    // Kept segments hold on to the zipped bytes, which are not copied.
    auto pShared = std::make_shared<const std::vector<BYTE>>(std::move(bytes));
    // Shared ownership goes along just when segments are to be kept, because the search for them
    // may run on after this call and needs the zipped bytes to stay.
    const BYTE* pBytes = Inflate(*pShared, inflated, nSize, m_bKeepSegments ? pShared : nullptr,
                                 m_bKeepSegments ? &m_pSegments : nullptr);
    const bool bOwn = pBytes != pShared->data();
    // Once inflated, the zipped bytes are not needed here, and letting go of them before the items
    // are made lowers the peak. Kept segments hold a share of their own.
    if (bOwn)
        pShared.reset();
    ReadInflated(pBytes, nSize, bFirstIsFile, bFresh, bOwn);
}

void CTreeSerializer::ReadInflated(const BYTE* pBytes, std::size_t nSize, bool bFirstIsFile, bool bFresh,
                                   bool bReleasePassed)
{
    // The first walk just counts, so that the document and m_Read can reserve their room and the
    // number of roots is known before the first item is linked.
    CTreeCursor count(pBytes, nSize);
    int nRecords = 0;
    for (CTreeCursor::Span span {}; count.Next(span);)
        ++nRecords;
    CTreeCursor reading(pBytes, nSize);
    CPassedPages passed(pBytes, nSize);
    const CElement::CStampScope stamp;
    // One record at a time, each parsed into the same message on an arena.
    pb::Arena arena;
    // Belongs to the arena and is not deleted here. Each parse overwrites it, so a record handed
    // out is valid until the next call of recordAt.
    auto* pRecord = pb::Arena::CreateMessage<PBElement>(&arena);
    bool bComplete = count.IsComplete();
    bool bEnded = false;
    // Called for each record in turn.
    auto recordAt = [&](int i) -> const PBElement* {
        CTreeCursor::Span span {};
        // The index does not choose the record: the cursor goes forward one record per call, so
        // the calls must run from 0 upwards without gaps.
        if (bEnded || !reading.Next(span))
            return nullptr;
        const bool bParsed = pRecord->ParsePartialFromArray(pBytes + span.offset, static_cast<int>(span.size));
        // The message holds copies of what it read.
        if (bReleasePassed)
            passed.PassedTo(span.offset + span.size, i == nRecords - 1);
        // A whole record is handed out even if it lacks required fields; a cut or unparsable one
        // has to have them all.
        if (bParsed && !reading.IsLastCut())
            return pRecord;
        // The record the bytes end in is read when it holds what makes it an
        // item; the reading ends with it.
        bEnded = true;
        bComplete = false;
        return pRecord->IsInitialized() ? pRecord : nullptr;
    };
    // A tree without a root count is taken to have a single root.
    ReadRecords(nRecords, count.HasRootCount() ? count.GetRootCount() : 1, recordAt, bFirstIsFile, bFresh);
    if (!bComplete) {
        _brtrace_("The item tree ends inside a record; %d records are read\n", static_cast<int>(m_Read.size()));
        // Reported after the items are in place, so a damaged file still gives what could be read
        // from it.
        if (m_pSaveLoad)
            m_pSaveLoad->SetCorrupted(true);
    }
}

// Same reading from a message already decoded. The records are all at hand, so nothing is counted
// beforehand and no damage is reported from here.
void CTreeSerializer::ReadTreeMessage(const PBElements& elements, bool bFirstIsFile, bool bFresh)
{
    ReadRecords(
        elements.nodes_size(), elements.has_rootcount() ? elements.rootcount() : 1,
        [&](int i) { return &elements.nodes(i); }, bFirstIsFile, bFresh);
}

// Both ways of reading meet here. recordAt is called once per index in rising order and may answer
// null, which ends the reading with the items made so far.
template <class TRecordAt>
void CTreeSerializer::ReadRecords(int nRecords, int nRoots, TRecordAt recordAt, bool bFirstIsFile, bool bFresh)
{
    // The results of an earlier reading are dropped. The two identifier tables are not among them
    // and keep their entries from one reading to the next.
    m_Elements.clear();
    m_Rescued.clear();
    m_Read.clear();
    m_Below.clear();
    m_Attached.clear();
    m_Bins.clear();
    m_FileAdded = CSubtreeSummary();
    m_bWholeFile = bFirstIsFile;
    m_bFresh = bFresh;
    // Arms Finish for this reading; it runs once, whether the reading ends normally, ends by an
    // exception or is abandoned.
    m_bFinished = false;
    m_pLastParent = nullptr;
    CQBX* pQBX = GetDocument();
    if (!pQBX)
        throw std::runtime_error("Serialization error: no document to read into");
    m_pLoadFile = GetLoadFile();
    // Inside the loading of its own data file the items are made and linked
    // without an event each: the end of the loading event announces them.
    const CQBEvent* pLoading = pQBX->FindOpen(CQBEvent::ET_FILE_LOADING);
    // True when the open loading event is for the very file being read. Items are then linked
    // quietly by AddLoaded and the summaries are left to Finish; in any other reading the usual
    // Add does the work for each item.
    m_bBatch = pLoading && m_pLoadFile && pLoading->ExtractEventNode() == m_pLoadFile;
    m_bLoadFileInBin = m_pLoadFile && m_pLoadFile->IsSelfOrDescendantOfRecycleBin();
    pQBX->ReserveNodes(static_cast<std::size_t>(std::max(nRecords, 0)));
    // Just a reservation: the fields inside form blocks take entries as well, so the vector may
    // still grow. A pointer from ReadOf must therefore not be kept across the making of another
    // item.
    m_Read.reserve(static_cast<std::size_t>(std::max(nRecords, 0)));
    int first = 0;
    if (bFirstIsFile && nRecords > 0) {
        const PBElement* pFirst = recordAt(0);
        if (!pFirst)
            return;
        const PBElement& record = *pFirst;
        if (!IsFileKind(record.data().type()))
            throw std::runtime_error("Serialization error: first element has to be a file");
        CFileNode* pFile = m_pLoadFile;
        if (!pFile)
            throw std::runtime_error("Serialization error: no data file to read into");
        // Records below the file name this stored identifier as their parent, while the file's
        // item in the document may have another. Link compares with it first.
        m_FileRecordID = CQBXID(GuidFromPB(record.data().guid()));
        ReadFileRecord(record, pFile, pQBX);
        pFile->SetDirty(false, true, true);
        // A copy must not share the internal identifier of the file it came from. Both tables get
        // the pair, so the stored one can still be found, and the file is marked changed because
        // its identifier no longer matches the disk.
        if (bFresh) {
            CQBXID fresh;
            fresh.Create();
            m_Forward[fresh] = pFile->m_InternalFileID;
            m_Backward[pFile->m_InternalFileID] = fresh;
            pFile->m_InternalFileID = fresh;
            pFile->SetDirty(true, true, true);
        }
        m_Elements.push_back(pFile);
        first = 1;
    }
    try {
        // The first nRoots records become entries of m_Elements without being linked. With a whole
        // file, record 0 was dealt with above and counts as one of them.
        for (int i = first; i < nRecords; ++i) {
            const PBElement* pRecord = recordAt(i);
            if (!pRecord)
                break;
            ReadElement(*pRecord, pQBX, i < nRoots, bFresh);
        }
    } catch (...) {
        // The items made so far stay, told to those above them as a whole.
        Finish();
        throw;
    }
    // Done after the last record, since a bin may name items whose records come behind its own.
    if (bFresh) {
        // The bins' records name items by the identifiers they had in the
        // file; the items read have new ones now.
        for (CRecycleBinNode* pBin : m_Bins) {
            CRecycleBinNode::CRecycleMap records;
            for (const auto& [id, info] : pBin->GetRecycleMap()) {
                CRecycleBinNode::CRecycleInfo moved = info;
                for (CRecycleBinNode::CRecycleLink& link : moved.GetLinks())
                    link.SetParentID(Fresh(link.GetParentID()));
                // The map is keyed by identifier, so its entries cannot be renamed in place; a new
                // map is built and set.
                records.emplace(Fresh(id), std::move(moved));
            }
            pBin->SetRecycleMap(std::move(records));
        }
    }
    Finish();
}

// Reverse of Translate for the present reading: an identifier of an item that was not read comes
// back unchanged.
CQBXID CTreeSerializer::Fresh(const CQBXID& id) const
{
    auto it = m_Backward.find(id);
    return it == m_Backward.end() ? id : it->second;
}

void CTreeSerializer::WriteRecycleBlock(const CRecycleBinNode& bin, PBRecycleBinData& out) const
{
    for (const auto& [id, info] : bin.GetRecycleMap()) {
        PBRecycleRec& rec = *out.add_records();
        GuidToPB(Translate(id), *rec.mutable_nodeid());
        rec.set_deletedtime(info.GetDeletedTime().m_dt);
        for (const CRecycleBinNode::CRecycleLink& link : info.GetLinks()) {
            PBRecycleLink& pbLink = *rec.add_links();
            // A null parent is written as null without being looked up in the table.
            GuidToPB(link.GetParentID().IsNull() ? link.GetParentID() : Translate(link.GetParentID()),
                     *pbLink.mutable_parentid());
            pbLink.set_parentind(static_cast<std::int32_t>(link.GetIndexInParent()));
            pbLink.set_caption(link.GetCaption());
        }
    }
}

void CTreeSerializer::ReadRecycleBlock(const PBRecycleBinData& in, CRecycleBinNode& bin)
{
    CRecycleBinNode::CRecycleMap records;
    for (const PBRecycleRec& rec : in.records()) {
        CRecycleBinNode::CRecycleInfo info;
        COleDateTime deleted(rec.deletedtime());
        info.SetDeletedTime(deleted);
        for (const PBRecycleLink& pbLink : rec.links()) {
            // Filled in place, in the order of the records, so that the links come back in the
            // order they were written.
            CRecycleBinNode::CRecycleLink& link = info.GetLinks().emplace_back();
            link.SetParentID(CQBXID(GuidFromPB(pbLink.parentid())));
            link.SetIndexInParent(pbLink.parentind());
            link.SetCaption(FromStored(pbLink.caption()));
        }
        // When two records name the same item, emplace keeps the first and the second is reported.
        bool bOk = records.emplace(CQBXID(GuidFromPB(rec.nodeid())), std::move(info)).second;
        if (!bOk)
            _brassert_("bOk", "TreeSerializer", __LINE__);
    }
    bin.SetRecycleMap(std::move(records));
    // Remembered so that ReadRecords can rename the identifiers at the end of a fresh reading;
    // what was just stored are those of the file.
    m_Bins.push_back(&bin);
}

CElement* CTreeSerializer::CreateElement(const PBElementData& data, CQBX* pQBX, bool bFresh)
{
    CQBXID original(GuidFromPB(data.guid()));
    std::uint32_t type = data.type();
    // Tested before anything is made or entered in the tables, so an unknown kind leaves nothing
    // behind.
    if (BlockField(type) < 0)
        throw std::runtime_error(kNotImplemented);
    CQBXID id = original;
    // The new identifier avoids a clash with an item already in the document. The old one is kept
    // in both tables: m_Backward finds the parents named by later records, and m_Forward gives the
    // old identifier back.
    if (bFresh) {
        id.Create();
        m_Forward[id] = original;
        m_Backward[original] = id;
    } else if (id.IsNull()) {
        // A record without identifier still keeps its data.
        id.Create();
    }
    if (IsFileKind(type)) {
        // A data file that the document already has is filled again and not made twice. It gets no
        // entry in m_Read, so AbandonAll does not delete an item this reading did not make.
        if (auto* pFile = dynamic_cast<CFileNode*>(pQBX->GetNodeByID(id, true, true))) {
            pFile->SetFullyLoaded(false);
            return pFile;
        }
    }
    // A data-file item is announced when made, whatever the load: the
    // document's register of data files takes it at once.
    const bool bAnnounce = !m_bBatch || IsFileKind(type);
    // The answer can be null, in which case ReadElement skips the record.
    CElement* pItem = AsElement(pQBX->CreateNodeIfFree(static_cast<NODETYPE>(type), id, bAnnounce));
    if (pItem) {
        pItem->SetFullyLoaded(false);
        m_Read.push_back(SRead {pItem, 0, 0, false, false});
        // The number is one more than the index: the first item made has 1 and lies at m_Read[0].
        // This leaves 0 to mean that an item was not made by a reading.
        pItem->m_nTreeRecord = static_cast<std::uint32_t>(m_Read.size());
    }
    return pItem;
}

CTreeSerializer::SRead* CTreeSerializer::ReadOf(const CNode* pNode)
{
    if (!pNode || pNode->m_nTreeRecord == 0 || pNode->m_nTreeRecord > m_Read.size())
        return nullptr;
    // The number is stored in the item, which may carry it from another reading; the entry counts
    // as this item's just when it points back to it. So a stale 3 finds m_Read[2], sees a
    // different item there, and null is returned.
    SRead& read = m_Read[pNode->m_nTreeRecord - 1];
    return read.pItem == pNode ? &read : nullptr;
}

CTreeSerializer::SRead* CTreeSerializer::ReadOfRecord(std::uint32_t nRecord)
{
    // An abandoned item leaves a null entry behind, which answers null here like a number out of
    // range.
    if (nRecord == 0 || nRecord > m_Read.size() || !m_Read[nRecord - 1].pItem)
        return nullptr;
    return &m_Read[nRecord - 1];
}

std::uint32_t CTreeSerializer::RecordOf(const CNode* pNode)
{
    return ReadOf(pNode) ? pNode->m_nTreeRecord : 0;
}

// Turns one record into an item: make it, fill it, link it, then set its time and its changed
// mark. The last two come at the end, because the steps before them may alter both.
void CTreeSerializer::ReadElement(const PBElement& record, CQBX* pQBX, bool bIsRoot, bool bFresh)
{
    CElement* pItem = CreateElement(record.data(), pQBX, bFresh);
    if (!pItem)
        return;
    NODETYPE type = pItem->GetNodeType();
    if (IsFileKind(type)) {
        auto* pFile = dynamic_cast<CFileNode*>(pItem);
        if (!pFile) {
            // The item was already made and entered, so it has to be taken back before the
            // exception leaves.
            Abandon(pItem);
            throw std::runtime_error(kNotImplemented);
        }
        ReadFileRecord(record, pFile, pQBX);
    } else {
        if (BlockField(static_cast<std::uint32_t>(type)) < 0) {
            Abandon(pItem);
            throw std::runtime_error(kNotImplemented);
        }
        ReadElementData(record.data(), pItem, pQBX);
        ReadBlock(record, pItem);
    }
    // Set here, after linking, and once more after marking the item changed, so that the stored
    // time stands at the end whatever those steps did to it.
    COleDateTime modified(record.data().modificationtime());
    pItem->SetModificationTime(modified);
    bool bRescued = false;
    if (!bIsRoot) {
        // A field is linked to its form by its parent like any item: the forms
        // do not read their fields from their own block yet.
        bool bLinked = type == NT_ROOT || (type == NT_FILE && pItem->GetParent());
        // The root is never linked, and a data file that already has its place in the document
        // keeps it.
        if (!bLinked) {
            // Link gives no answer; that m_Rescued has grown tells that the item could not go
            // where its record says.
            std::size_t nBefore = m_Rescued.size();
            Link(record.data(), pItem, pQBX, bFresh);
            bRescued = m_Rescued.size() != nBefore;
        }
    } else {
        m_Elements.push_back(pItem);
    }
    pItem->SetModificationTime(modified);
    pItem->SetFullyLoaded(false);
    if (bRescued || pItem->IsCorruptedOnLoad()) {
        // Marked changed, so that the item is saved where it now is, and a
        // repaired one as it now is.
        pItem->SetDirty(true, true, true);
        pItem->SetModificationTime(modified);
    } else {
        // Filling the item may have marked it changed. An item that now matches its file must come
        // out unchanged, or the next save would take it for edited.
        pItem->SetDirty(false, true, true);
    }
}

void CTreeSerializer::Link(const PBElementData& data, CElement* pItem, CQBX* pQBX, bool bFresh)
{
    CQBXID parentID(GuidFromPB(data.parentguid()));
    CNode* pParent = nullptr;
    if (!parentID.IsNull()) {
        // Compared before any renaming, since the file's stored identifier leads to the file being
        // read whatever identifier its item has.
        if (parentID == m_FileRecordID) {
            pParent = m_pLoadFile;
        } else {
            // With fresh identifiers, a parent that was not read becomes null. The document may
            // still hold the original under the old identifier, and the copy must not be hung
            // under it.
            if (bFresh) {
                auto it = m_Backward.find(parentID);
                parentID = it == m_Backward.end() ? CQBXID() : it->second;
            }
            if (!parentID.IsNull()) {
                // Siblings follow each other: their parent is asked for once.
                if (m_pLastParent && m_pLastParent->GetID() == parentID)
                    pParent = m_pLastParent;
                else
                    pParent = pQBX->GetNodeByID(parentID, false, false);
            }
        }
    }
    SRead* pRead = ReadOf(pItem);
    int nDepth = 0;
    std::string_view why = "names a parent that is not in the item tree before it";
    std::string tooDeep;
    if (pParent) {
        m_pLastParent = pParent;
        const SRead* pParentRead = ReadOf(pParent);
        // One below a parent from this reading: a parent at 3 gives 4. Directly below a whole
        // file's item it is 1; below an item that was there before, counting starts at 0.
        nDepth = pParentRead ? pParentRead->nDepth + 1 : (pParent == m_pLoadFile && m_bWholeFile ? 1 : 0);
        // A parent that is the item itself (or below it) would make a cycle;
        // an item made by this load has nothing below it yet.
        bool bCycle = pRead ? pParent == pItem : pParent->IsSelfOrDescendantOf(pItem) != nullptr;
        // A loop would leave the item without a way up to a root, and walks up or down would not
        // end. The cheap comparison is enough for an item made by this reading; one that was there
        // before has to be searched.
        if (bCycle) {
            why = "names itself or an item below it as its parent, a loop";
            pParent = nullptr;
        } else if (nDepth > kMaxDepth) {
            tooDeep = "would lie deeper than the " + std::to_string(kMaxDepth) + " levels a data file keeps";
            why = tooDeep;
            pParent = nullptr;
        } else if (IsListedFromDisk(pParent)) {
            // What lies below a folder link is listed from the disk and never
            // saved: an item kept there would be lost by the next save.
            why = "names a folder link as its parent, whose items are listed from its folder";
            pParent = nullptr;
        }
    }
    // From here on the item is rescued: clearing pParent in any branch above leads here with its
    // reason in why.
    if (!pParent) {
        _brtrace_("Tree record %s has no parent %s; it is kept %s\n", pItem->GetID().GetIDString().c_str(),
                  CQBXID(GuidFromPB(data.parentguid())).GetIDString().c_str(),
                  m_bWholeFile ? "under the data file" : "among the items loaded");
        // In a whole data file every item has its place: one kept elsewhere
        // is damage, and the file says so.
        if (m_bWholeFile && m_pSaveLoad)
            m_pSaveLoad->NoteDamage("the item " + pItem->GetID().GetIDString() + " " + std::string(why) +
                                    "; it was read under the data file's item");
        // ReadElement looks for this entry and marks the item changed, so that its new place gets
        // saved.
        m_Rescued.push_back(pItem);
        CFileNode* pFile = m_bWholeFile ? m_pLoadFile : nullptr;
        // Without a whole file there is nothing to put the item under. The same holds if the file
        // itself lies below the item, which would close a loop. It then becomes one more root in
        // m_Elements.
        if (!pFile || (!pRead && pFile->IsSelfOrDescendantOf(pItem))) {
            m_Elements.push_back(pItem);
            return;
        }
        pParent = pFile;
        nDepth = 1;
    }
    Attach(pItem, pRead, pParent, nDepth);
}

// Chooses among four ways of linking: a form's field, the usual Add, an Add put off to the end, or
// the quiet AddLoaded.
void CTreeSerializer::Attach(CElement* pItem, SRead* pRead, CNode* pParent, int nDepth)
{
    SRead* pParentRead = ReadOf(pParent);
    if (pRead) {
        pRead->nDepth = static_cast<std::int16_t>(nDepth);
        // Parent number 0 stands for a parent that was not made by this reading, the data file
        // included; Finish then counts the item to the file.
        pRead->nParent = pParentRead ? pParent->m_nTreeRecord : 0;
    }
    if (auto* pForm = pItem->IsDBField() ? dynamic_cast<CFormBase*>(pParent) : nullptr) {
        // Earlier builds linked a form's fields as its children.
        if (auto* pField = dynamic_cast<CDBField*>(pItem))
            pForm->AppendLoadedField(pField);
        return;
    }
    // Also for an item this reading did not make, such as a data file already open: its subtree is
    // known, so Add can tell of it at once.
    if (!m_bBatch || !pRead) {
        pParent->GetChildren(0).Add(pItem);
        return;
    }
    if (!pParentRead && pParent != m_pLoadFile) {
        // Below an item outside this load: linked as a whole when the load
        // is done, so that the insertion tells of its subtree.
        m_Attached.emplace_back(pItem, pParent);
        return;
    }
    // Handed down from parent to child: an item lies in a bin if its parent does or is one.
    // Directly below the file, the place of the file itself decides.
    pRead->bInBin = pParentRead ? pParentRead->bInBin || pParent->GetNodeType() == NT_RECYCLE : m_bLoadFileInBin;
    // Marks a debt: AddLoaded has told nobody above of the item, and Finish has to.
    pRead->bLinkedQuietly = true;
    pParent->GetChildren(0).AddLoaded(pItem);
}

// Settles what the quiet links left undone. Calling it again does nothing, so the error path,
// AbandonAll and the normal end can all call it.
void CTreeSerializer::Finish()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    // Outside a batch nothing was linked quietly, and Add has already informed the items above.
    if (!m_bBatch)
        return;
    // Children come after their parents: from the last record up, each item
    // adds itself and what lies below it to its parent's summaries.
    for (auto it = m_Read.rbegin(); it != m_Read.rend(); ++it) {
        if (!it->pItem)
            continue;
        CSubtreeSummary below;
        if (!m_Below.empty()) {
            // Takes what the children left for this item and erases it, so the map holds just the
            // open sums. With A below the file and B below A, B comes first and leaves its share
            // under A's number; A adds it to its own, and the total goes to m_FileAdded.
            if (auto found = m_Below.find(it->pItem->m_nTreeRecord); found != m_Below.end()) {
                below = found->second;
                m_Below.erase(found);
            }
        }
        it->pItem->AddToSummaries(below, false);
        // Roots, the fields of forms and the items put off in m_Attached owe nothing here: they
        // were linked in another way or still will be.
        if (!it->bLinkedQuietly)
            continue;
        CSubtreeSummary added = it->pItem->AddedAbove(below, it->bInBin);
        if (ReadOfRecord(it->nParent)) {
            if (!added.IsEmpty())
                m_Below[it->nParent].Add(added);
        } else {
            // The parent is the data file, which has no entry of its own; its share is added in
            // one go below.
            m_FileAdded.Add(added);
        }
    }
    m_Below.clear();
    if (m_pLoadFile) {
        if (auto* pFileElement = dynamic_cast<CElement*>(m_pLoadFile))
            pFileElement->AddToSummaries(m_FileAdded, true);
        m_pLoadFile->ResetSizes(false, true);
    }
    // Taken out of the member before the first Add, so the list is empty whatever an Add may lead
    // to. By now the summaries inside these subtrees are complete, as the insertion needs.
    std::vector<std::pair<CElement*, CNode*>> attached;
    attached.swap(m_Attached);
    for (const auto& [pItem, pParent] : attached) {
        if (ReadOf(pItem))
            pParent->GetChildren(0).Add(pItem);
    }
}

// Takes back a single item that could not be filled. Its entry stays in m_Read as null, because
// removing it would shift the numbers that the later items carry.
void CTreeSerializer::Abandon(CElement* pItem)
{
    if (SRead* pRead = ReadOf(pItem)) {
        pRead->pItem = nullptr;
        pItem->m_nTreeRecord = 0;
    }
    pItem->GetQBX()->DeleteNodeRaw(pItem, false, true);
}

void CTreeSerializer::AbandonAll()
{
    // Everything told first, so that every item leaves as it would have
    // come: the summaries above lose what it brought.
    Finish();
    // The items are gathered from the last record to the first, so that children stand before
    // their parents in the list.
    CQBX* pQBX = GetDocument();
    std::vector<CNode*> items;
    for (auto it = m_Read.rbegin(); it != m_Read.rend(); ++it) {
        CElement* pItem = it->pItem;
        if (!pItem)
            continue;
        // Both ends of the tie are cut before deletion, so that no later ReadOf finds an entry for
        // an item that is gone.
        it->pItem = nullptr;
        pItem->m_nTreeRecord = 0;
        items.push_back(pItem);
    }
    m_Read.clear();
    if (pQBX)
        DeleteLooseItems(*pQBX, items);
}

// Deletes in three passes: free the items from what is above them, empty their child lists, and
// then delete. No item holds another one of the set by then, so the order of deletion does not
// matter.
void CTreeSerializer::DeleteLooseItems(CQBX& doc, const std::vector<CNode*>& items)
{
    const std::set<const CNode*> made(items.begin(), items.end());
    for (CNode* pNode : items) {
        // An item under a parent that stays is removed through that parent, which has to learn of
        // it. Between two items of the set, clearing the pointer is enough, since both go.
        if (CNode* pParent = pNode->GetParent(); pParent && !made.count(pParent))
            pParent->RemoveChild(pNode);
        pNode->SetParent(nullptr);
    }
    for (CNode* pNode : items) {
        for (unsigned c = 0; c < pNode->GetNumOfChildrenCollections(); ++c) {
            CNodeCollection& children = pNode->GetChildren(c);
            // Runs backwards, because RemoveAt moves the later entries down.
            for (long i = children.GetCount() - 1; i >= 0; --i) {
                CNode* pChild = children.GetNode(i);
                // A child that is not to be deleted would keep a pointer to a deleted parent; it
                // is cleared if it still leads here.
                if (pChild && !made.count(pChild) && pChild->GetParent() == pNode)
                    pChild->SetParent(nullptr);
                children.RemoveAt(i);
            }
        }
    }
    for (CNode* pNode : items) {
        // Caught for each item by itself, so that one failure does not keep the rest from being
        // deleted.
        try {
            doc.DeleteNodeRaw(pNode, false, false);
        } catch (const CQBXException& e) {
            _brtrace_("A half-read item could not be deleted: %s\n", e.GetErrorMessage().c_str());
        }
    }
}

// Counterpart of WriteElementData, for items, data files and the fields of forms alike. The
// identifiers and the type are not read here: CreateElement and Link have used them.
void CTreeSerializer::ReadElementData(const PBElementData& data, CElement* pItem, CQBX*)
{
    {
        CHoldReports hold(pItem->m_ElementFlags);
        pItem->m_ElementFlags.SetFlags(static_cast<unsigned long>(data.elementlags()) | kElementFlagsTag);
    }
    // The stored number is forced into 0 to 3: 7 becomes 3 and -1 becomes 0.
    auto level = static_cast<TodoLevel>(std::clamp(data.todolevel(), 0, 3));
    if (level != pItem->m_nTodoLevel) {
        pItem->m_nTodoLevel = level;
        // An item just made has no parent yet and gets its place later. A data file that was
        // already in the tree has one, and its ancestors must follow the new level.
        if (pItem->GetParent())
            pItem->UpdateAncestorsTodoLevel();
    }
    auto color = static_cast<COLORREF>(data.background());
    // Any other colour becomes the index of the nearest palette entry, so a colour outside the
    // palette is written back as the one it was matched to.
    pItem->m_nBackgroundIndex = color == 0xFFFFFFFF ? OC_DEFAULT : GetNearestPaletteIndex(color);
    pItem->SetPrintEnvironment(static_cast<BYTE>(data.printenvironment() & 0xFF));
    COleDateTime created(data.creationtime());
    // Marks the stored time valid whatever status the constructor gave the number.
    created.SetStatus(COleDateTime::valid);
    pItem->SetCreationTime(created);

    const PBCaptionInfo& caption = data.caption();
    {
        CHoldReports hold(pItem->m_CaptionInfo);
        // What a stored caption holds after a zero byte is not its text.
        const std::string& stored = caption.caption();
        // c_str ends at the first zero byte, so both the closing zero and anything behind it are
        // cut before the conversion: "Plan", a zero and "old" reads as "Plan".
        pItem->m_CaptionInfo.SetCaption(FromStored(std::string_view(stored.c_str())));
        pItem->m_CaptionInfo.SetCaptionColor(static_cast<OURCOLOR>(caption.color()));
        CCaptionInfoFlags flags;
        flags.SetFlags(static_cast<unsigned long>(caption.flags()) | kCaptionFlagsTag);
        pItem->m_CaptionInfo.SetFlags(flags);
    }
    // An absent size is not the same as 0: the item keeps what it has.
    if (data.has_sizedisk())
        static_cast<CNode*>(pItem)->SetDiskSize(static_cast<unsigned>(data.sizedisk()));
    if (data.has_view()) {
        const PBViewData& in = data.view();
        CGeneralViewData& view = pItem->GetViewData();
        CHoldReports hold(view);
        view.SetWindowRect(RectFromPB(in.winrect()));
        view.m_PinupRect = RectFromPB(in.pinrect());
        view.SetViewOrg(POINT {in.vieworg().x(), in.vieworg().y()});
        view.SetPinupBarId(static_cast<std::uint32_t>(in.pinbarid()));
        view.SetFlags(in.flags());
        // A file without the tab reads as before: the bar is no tab.
        if (in.has_tabgroup())
            view.SetPinupTab(in.tabgroup(), in.taborder(), in.tabactive());
    }
    if (data.has_gridheader()) {
        const PBGridHeader& in = data.gridheader();
        // The header read replaces the one the item was made with.
        pItem->m_pGridHeader = std::make_unique<CGridHeader>();
        // The owner is set before any width or column, so that the header belongs to its item
        // during those changes.
        pItem->m_pGridHeader->SetOwner(pItem);
        CGridHeader& header = *pItem->m_pGridHeader;
        CHoldReports hold(header);
        // The stored width is unsigned; a value above INT_MAX is held to INT_MAX, so that it does
        // not turn negative.
        header.SetColumnMaxWidth(static_cast<int>(std::min<std::uint32_t>(in.columnmaxwidth(), INT_MAX)));
        for (const PBGridColumn& column : in.column())
            header.AddColumn(FromStored(column.name()), column.visible() != 0);
    }
}

// Asks for a block of any kind, not for the one that fits the item; the visitor makes that check.
// A block field added to PBElement must be added here too, or records that hold it alone would be
// read without it.
bool CTreeSerializer::HasBlock(const PBElement& record)
{
    return record.has_filedata() || record.has_notedata() || record.has_emaildata() || record.has_attachmentdata() ||
           record.has_recycle() || record.has_folderlinkdata() || record.has_filelinkdata() ||
           record.has_deliverydata() || record.has_filterdata() || record.has_reportdata() ||
           record.has_localmaildata() || record.has_imagedata() || record.has_groupdelivery() ||
           record.has_calendartask() || record.has_calendartopic() || record.has_database();
}

// Reads the block of the item's kind from its record.
class CTreeSerializer::CBlockReader : public mailblocks::CMailBlockReader {
public:
    // The serializer and the record outlive the reader.
    CBlockReader(CTreeSerializer& serializer, const PBElement& record)
        : CMailBlockReader(record), m_Serializer(serializer)
    {
    }

    // Here as in the other methods, an absent block leaves the item as it was made, without
    // resetting it to defaults.
    void Visit(CCalendarTopicNode& topic) override
    {
        if (!m_Record.has_calendartopic())
            return;
        const PBCalendarTopic& in = m_Record.calendartopic();
        NoteFromPB(in.notedata(), topic);
        topic.SetTopicType(static_cast<int>(in.type() & 0xFF));
        CDate begin, end;
        // Both dates are converted before either is set on the topic.
        begin.FromDWORD(in.datebegin());
        end.FromDWORD(in.dateend());
        topic.SetDateBegin(begin);
        topic.SetDateEnd(end);
    }
    void Visit(CCalendarTaskNode& task) override
    {
        if (m_Record.has_calendartask())
            task.SetTaskBlock(m_Record.calendartask().task());
    }
    void Visit(CNoteNode& note) override
    {
        if (m_Record.has_notedata())
            NoteFromPB(m_Record.notedata(), note);
    }
    void Visit(CImageNode& image) override
    {
        if (m_Record.has_imagedata())
            ExternalFromPB(m_Record.imagedata().external(), *image.GetExternalData());
    }
    void Visit(CAttachmentNode& attachment) override
    {
        if (!m_Record.has_attachmentdata())
            return;
        const PBAttachmentData& in = m_Record.attachmentdata();
        attachment.SetStoredNames(FromStored(in.displayname()), FromStored(in.diskname()), FromStored(in.filename()));
    }
    void Visit(CFormBase& form) override
    {
        if (m_Record.has_database())
            m_Serializer.ReadFormBlock(m_Record.database().form(), form);
    }
    void Visit(CReportNode& report) override
    {
        if (m_Record.has_reportdata())
            report.SetStoredMarker(FromStored(m_Record.reportdata().marker()));
    }
    void Visit(CFileLinkNode& link) override
    {
        if (m_Record.has_filelinkdata())
            link.SetStoredPath(FromStored(m_Record.filelinkdata().filepath()));
    }
    void Visit(CFolderLinkNode& folder) override
    {
        // Through the virtual setter, so that a file manager watches.
        if (m_Record.has_folderlinkdata())
            folder.SetFilePath(FromStored(m_Record.folderlinkdata().filepath()));
    }
    void Visit(CRecycleBinNode& bin) override
    {
        if (m_Record.has_recycle())
            m_Serializer.ReadRecycleBlock(m_Record.recycle(), bin);
    }
    // A kind not built yet keeps the block it was read with (the kinds share
    // no class of their own but the kept block); any other kind reads none.
    void Visit(CElement& item) override
    {
        int nField = BlockField(static_cast<std::uint32_t>(item.GetNodeType()));
        auto* pKept = dynamic_cast<kinds::CKeptTreeBlock*>(&item);
        // Stops for kinds with common data alone as well as for classes that keep no block, so an
        // unexpected block in the record is ignored.
        if (nField <= 0 || !pKept)
            return;
        const pb::FieldDescriptor* pField = PBElement::descriptor()->FindFieldByNumber(nField);
        const pb::Reflection* pRefl = m_Record.GetReflection();
        // Kept as bytes, including fields this schema does not know, since protobuf's parser
        // retains them; CBlockWriter parses them again when the item is saved.
        if (pRefl->HasField(m_Record, pField))
            pKept->SetStoredTreeBlock(pRefl->GetMessage(m_Record, pField).SerializePartialAsString());
    }

private:
    CTreeSerializer& m_Serializer;
};

void CTreeSerializer::ReadBlock(const PBElement& record, CElement* pItem)
{
    // Every kind reads nothing from a record without a block.
    if (!HasBlock(record))
        return;
    // Accept picks the Visit overload by the item's class, in step with CBlockWriter.
    CBlockReader reader(*this, record);
    pItem->Accept(reader);
}

void CTreeSerializer::ReadFormBlock(const PBFormData& in, CFormBase& form)
{
    // Holds 0 while the fields are being put in and becomes 1 at the end, once the form is whole.
    form.m_nSyncState = 0;
    form.m_nCurRecord = in.currentrecord();
    form.m_bRecordMode = in.recordmode();
    form.m_nHeightInGrid = in.heightingrid();
    {
        CHoldReports hold(form.m_FormFlags);
        form.m_FormFlags = static_cast<unsigned long>(in.formflags());
    }
    // Stays the identifier of the file even in a fresh reading, because it is compared below with
    // the stored identifiers and not with those of the new fields.
    const CQBXID current = in.has_currentfieldid() ? CQBXID(GuidFromPB(in.currentfieldid())) : CQBXID();
    CQBX* pQBX = form.GetQBX();
    for (const PBField& pbField : in.fields()) {
        const auto type = static_cast<NODETYPE>(pbField.fieldtype());
        // Skips a field whose type is no field type, or whose two stored types disagree; the other
        // fields of the form are still read.
        if (!IsDBFieldType(type) || pbField.data().type() != pbField.fieldtype() || !pQBX)
            continue;
        auto* pField = dynamic_cast<CDBField*>(CreateElement(pbField.data(), pQBX, m_bFresh));
        if (!pField)
            continue;
        ReadElementData(pbField.data(), pField, pQBX);
        pField->SetFieldFlags(pbField.fieldflags());
        // Notes the form as parent without marking a quiet link: the field is attached by
        // AppendLoadedField, and Finish has nothing to pass on for it. The entry is looked up anew
        // here, as making the field may have moved m_Read.
        if (SRead* pRead = ReadOf(pField))
            pRead->nParent = RecordOf(&form);
        form.AppendLoadedField(pField);
        COleDateTime modified(pbField.data().modificationtime());
        pField->SetModificationTime(modified);
        pField->SetFullyLoaded(false);
        pField->SetDirty(false, true, true);
        // The field was just appended, so it is the last one: for the third field the count is 3
        // and the index 2. Skipped fields are not counted, which a stored index could not allow
        // for.
        if (!current.IsNull() && CQBXID(GuidFromPB(pbField.data().guid())) == current)
            form.m_nCurField = form.GetCountField() - 1;
    }
    form.m_nSyncState = 1;
}

void CTreeSerializer::ReadFileRecord(const PBElement& record, CFileNode* pFile, CQBX* pQBX)
{
    // Copies of what the mounted item has now, taken before ReadElementData overwrites it; they
    // are put back below when the item's own settings are to win.
    CCaptionInfo keptCaption = pFile->GetCaptionInfo();
    int nKeptBackground = pFile->m_nBackgroundIndex;
    unsigned long dwKeptElementFlags = pFile->m_ElementFlags.GetFlags();
    unsigned long dwKeptFileFlags = pFile->m_FileFlags.GetFlags();

    ReadElementData(record.data(), pFile, pQBX);
    if (record.has_filedata()) {
        const PBFile& in = record.filedata();
        pFile->m_csFilePathWD2 = FromStored(in.pathwd2());
        pFile->m_csRelativePath = FromStored(in.relativefilepath());
        pFile->m_csArchiveLocation = FromStored(in.archivelocation());
        pFile->m_FileFlags = static_cast<unsigned long>(in.filenodeflags());
        pFile->m_nAutoArchiveSize = static_cast<int>(in.autoarchivesize());
        pFile->m_nAutoArchiveDeadline = in.autoarchivedeadline();
        pFile->m_nAutoArchivePeriod = in.autoarchiveperiod();
        pFile->m_nLastArchiveTime = in.lastarchivetime();
        pFile->m_nReleaseIdleMethod = static_cast<BYTE>(in.releaseidlemethod() & 0xFF);
        pFile->m_nReleaseIdleMinutes = in.releaseidleminutes();
        pFile->m_LastUpdate = CTime(in.lastupdate());
        // The path under which the file was opened stays; the stored one, which may be from
        // another place, serves just when there is none.
        if (pFile->m_csFilePath.empty())
            pFile->m_csFilePath = FromStored(in.path());
        pFile->m_InternalFileID = CQBXID(GuidFromPB(in.internalguid()));
    }
    // These copies hold the values as the file itself has them. They must be taken before the
    // mounted item's settings are put back, or the file's own values would be lost.
    pFile->m_InternalCaption = pFile->GetCaptionInfo();
    pFile->m_nInternalBackground = pFile->m_nBackgroundIndex;
    pFile->m_InternalElementFlags = pFile->m_ElementFlags.GetFlags();
    pFile->m_InternalFileFlags = pFile->m_FileFlags.GetFlags();
    pFile->m_bInternalCopies = true;

    // The mounted item's own settings win over those its file holds.
    bool bOwnItem = m_pSaveLoad && pFile == m_pSaveLoad->GetNode() && m_pSaveLoad->IsFile() &&
                    !m_pSaveLoad->IsMerge() && pFile->GetNodeType() != NT_ROOT && pFile != pQBX->GetRootElement();
    // True for the file being loaded as such, without a merge, when it is mounted below a root and
    // is not the root itself. In the other cases the values from the record stay.
    if (bOwnItem) {
        CHoldReports hold(pFile->m_FileFlags);
        if (pFile->GetCaptionInfo() != keptCaption)
            pFile->SetCaptionInfo(keptCaption);
        pFile->m_nBackgroundIndex = nKeptBackground;
        pFile->m_ElementFlags = dwKeptElementFlags;
        CFileNodeFlags kept;
        kept = dwKeptFileFlags;
        // Of the file flags, just these four follow the mounted item and the rest come from the
        // file. If an item has FF_AUTO_ARCHIVE on and its file has it off, it is switched on;
        // where the two agree, nothing is touched.
        for (unsigned long flag : kMountedFileFlags) {
            if (kept.IsFlagOn(flag) == pFile->m_FileFlags.IsFlagOn(flag))
                continue;
            if (kept.IsFlagOn(flag))
                pFile->m_FileFlags.SetFlagOn(flag);
            else
                pFile->m_FileFlags.SetFlagOff(flag);
        }
    }
    pFile->SetFileDirty(false);
    // Holds for the first record of a whole file. For a data file met further down, ReadElement
    // sets it back to false, since its content has not been read.
    pFile->SetFullyLoaded(true);
}
