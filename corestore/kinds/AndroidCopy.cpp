/*
 * Flattens a tree of items into one byte string and reads the marks back out of such a string.
 * Writing runs from MakeCopy into AppendRecords, which puts a parent ahead of its children and
 * states how many follow, so the records need no end marks. ParseCopy reads the fields in the same
 * order and follows the nesting by those counts, keeping just the identifier and the to-do bit. A
 * change to the fields on one side has to be made on the other as well.
 */
#include "corestore/kinds/AndroidCopy.h"

#include "corestore/tree/Element.h"
#include "platform/xdg/xdgdirs.h"
#include "plaintools/FileSystem.h"

#include <cstdint>
#include <cstring>

namespace android {

namespace {

void AppendInt32(std::string& out, std::int32_t value)
{
    // Shifting an unsigned copy gives the same bytes on any machine, for negative values too: 258
    // goes out as 02 01 00 00.
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void AppendText(std::string& out, const std::string& text)
{
    AppendInt32(out, static_cast<std::int32_t>(text.size()));
    out += text;
}

// Reads the copy front to back; every read checks what is left.
class CReader {
public:
    explicit CReader(std::string_view bytes) : m_bytes(bytes) {}
    bool Int32(std::int32_t& value)
    {
        // m_at does not pass the size, so the difference cannot wrap. A failed read leaves both
        // m_at and the caller's value untouched.
        if (m_bytes.size() - m_at < 4)
            return false;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(m_bytes[m_at + i]);
        m_at += 4;
        value = static_cast<std::int32_t>(v);
        return true;
    }
    bool Byte(unsigned char& value)
    {
        if (m_at >= m_bytes.size())
            return false;
        value = static_cast<unsigned char>(m_bytes[m_at++]);
        return true;
    }
    bool Text(std::string_view& text)
    {
        std::int32_t n = 0;
        // The sign is tested before the cast, because -1 would become a huge size.
        if (!Int32(n) || n < 0 || static_cast<std::size_t>(n) > m_bytes.size() - m_at)
            return false;
        // The view points into the parsed bytes and is good only while the caller's buffer lives.
        text = m_bytes.substr(m_at, static_cast<std::size_t>(n));
        m_at += static_cast<std::size_t>(n);
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (m_bytes.size() - m_at < n)
            return false;
        m_at += n;
        return true;
    }
    std::size_t Left() const { return m_bytes.size() - m_at; }
    std::size_t Offset() const { return m_at; }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

// The smallest record: kind, three lengths, the to-do byte and the count.
constexpr std::size_t kSmallestRecord = 4 * 5 + 1;

}  // namespace

std::string DefaultSyncFolder()
{
    return FileSystem::CreateFilePath(xdg::GetDataFolder().c_str(), "Phone");
}

std::int32_t RecordKind(const CElement& item)
{
    // The root shares kind 1 with a data file. A kind without a case still gets a record, with 0,
    // so its children are written too.
    switch (item.GetNodeType()) {
    case NT_TOPIC:
        return 2;
    case NT_FILE:
    case NT_ROOT:
        return 1;
    case NT_NOTE:
        return 3;
    default:
        return 0;
    }
}

void AppendRecords(const CElement& item, std::string& out)
{
    // Depth first without recursion: a deep tree must not end the program.
    std::vector<std::pair<const CElement*, int>> stack {{&item, -1}};
    while (!stack.empty()) {
        // Both names refer into the top entry. They are dead after emplace_back below, which may
        // move the vector's storage, so next is advanced before that push.
        auto& [pItem, next] = stack.back();
        // -1 marks an item whose own fields are still to be written; from then on next is the
        // index of the child to look at.
        if (next < 0) {
            AppendInt32(out, RecordKind(*pItem));
            AppendText(out, pItem->GetID().GetIDString());
            AppendInt32(out, 0);
            AppendText(out, pItem->GetCaption());
            out.push_back(pItem->GetTodoLevel() > 0 ? 1 : 0);
            int nChildren = 0;
            // Counts with the same cast the walk below uses. If the two differed, the reader would
            // lose its place in the tree.
            for (int i = 0; i < pItem->GetChildrenCount(0); ++i)
                nChildren += dynamic_cast<const CElement*>(pItem->GetNode(i, 0)) != nullptr;
            AppendInt32(out, nChildren);
            next = 0;
        }
        const CElement* pChild = nullptr;
        while (!pChild && next < pItem->GetChildrenCount(0))
            pChild = dynamic_cast<const CElement*>(pItem->GetNode(next++, 0));
        if (pChild)
            stack.emplace_back(pChild, -1);
        else
            stack.pop_back();
    }
}

std::string MakeCopy(const CElement& file)
{
    std::string out(kSignature, std::strlen(kSignature));
    AppendInt32(out, kVersion);
    AppendRecords(file, out);
    return out;
}

bool ParseCopy(std::string_view bytes, std::vector<CRecordMark>& marks, std::string& why)
{
    marks.clear();
    CReader in(bytes);
    const std::size_t nSignature = std::strlen(kSignature);
    // A shorter input gives a shorter view, which simply compares unequal.
    if (bytes.substr(0, nSignature) != kSignature) {
        why = "it does not begin with \"" + std::string(kSignature) + "\"";
        return false;
    }
    in.Skip(nSignature);
    std::int32_t nVersion = 0;
    if (!in.Int32(nVersion) || nVersion != kVersion) {
        why = "its version is not " + std::to_string(kVersion);
        return false;
    }
    // Clearing the list means that a failure does not hand out half a copy. The offset tells where
    // reading stopped, which may lie behind the bad field.
    auto damaged = [&](const char* what) {
        marks.clear();
        why = std::string("it is damaged at byte ") + std::to_string(in.Offset()) + ": " + what;
        return false;
    };
    // The records still to read at each level of the tree.
    std::vector<std::int32_t> pending {1};
    while (!pending.empty()) {
        if (pending.back() == 0) {
            pending.pop_back();
            continue;
        }
        // The parent's count goes down before the record's own count is put on top. A root with
        // two childless children takes pending from {1} to {0,2}, {0,1,0}, {0,1}, {0,0,0} and then
        // to empty.
        --pending.back();
        std::int32_t nKind = 0, nCount = 0;
        std::string_view id, second, caption;
        unsigned char todo = 0;
        if (!in.Int32(nKind) || !in.Text(id) || !in.Text(second) || !in.Text(caption) || !in.Byte(todo) ||
            !in.Int32(nCount))
            return damaged("a record is cut short");
        CRecordMark mark;
        if (!mark.id.SetIDString(std::string(id)) || mark.id.IsNull())
            return damaged("a record's identifier is not one");
        // A child takes at least 21 bytes, so with 100 bytes left a count above 4 is refused here,
        // before any child is read.
        if (nCount < 0 || static_cast<std::size_t>(nCount) > in.Left() / kSmallestRecord)
            return damaged("a record names more children than the file can hold");
        mark.bTodo = (todo & 1) != 0;
        marks.push_back(mark);
        pending.push_back(nCount);
    }
    if (in.Left() != 0)
        return damaged("bytes follow the last record");
    return true;
}

}  // namespace android
