/*
 * Makes an item of another kind from an existing one and places it in the tree, or answers with a
 * sentence saying why not. ChangeKind first asks WhyKindChangeRefused, which creates nothing, and
 * then has the document create the new node. Only that node shows how many levels it brings and
 * which file it would use, so those checks follow its creation and come before it is inserted.
 * From there on each failure goes through Discard, which takes the node away again.
 */
#include "host/common/KindChange.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "platform/fsutil/fsutil.h"

#include <algorithm>
#include <functional>

namespace qbxhost {
namespace {

constexpr SKindName kTargets[] = {
    {"topic", NT_TOPIC},         {"datafile", NT_FILE}, {"note", NT_NOTE},        {"delivery", NT_DELIVERY},
    {"filter", NT_EMAIL_FILTER}, {"email", NT_EMAIL},   {"record", NT_DB_RECORD}, {"database", NT_DATABASE},
    {"form", NT_FORM},           {"image", NT_IMAGE},   {"attachment", NT_ATTACHMENT}};

std::string Capitalized(std::string text)
{
    // Only the ASCII letters a to z are changed, so the locale plays no part and UTF-8 bytes are
    // left alone.
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

// The new item goes again; the tree is as it was.
void Discard(CQBX& doc, CElement& parent, CNode* pMade)
{
    // Discard serves both before and after InsertNode; only an inserted node has to be unlinked
    // from the parent before the document discards it.
    if (pMade->GetParent() == &parent)
        parent.RemoveChild(pMade);
    doc.DiscardNewNode(pMade);
}

}  // namespace

std::span<const SKindName> GetKindChangeTargets()
{
    return kTargets;
}

std::string WithArticle(const std::string& kind)
{
    return (!kind.empty() && std::string("aeiou").find(kind.front()) != std::string::npos ? "an " : "a ") + kind;
}

std::string WhyNoRoomBelow(const CElement& parent, const std::string& parentName, const CNode* pItem)
{
    int nDepth = 0;
    // Levels are counted up to the nearest data-file item or the root, as a data file inside the
    // tree starts its own count. The file node itself gives 0, a topic directly in it 1.
    for (const CNode* p = &parent; p && p->GetParent() && !dynamic_cast<const CFileNode*>(p); p = p->GetParent())
        ++nDepth;
    // A std::function, because the lambda has to call itself. An item without children has height
    // 0, one with a child and a grandchild 2.
    std::function<int(const CNode&)> height = [&height](const CNode& item) {
        int nBelow = 0;
        for (int i = 0; i < item.GetChildrenCount(0); ++i)
            nBelow = std::max(nBelow, 1 + height(*item.GetNode(i, 0)));
        return nBelow;
    };
    const int nBelow = pItem ? height(*pItem) : 0;
    // The 1 stands for the item itself: below a parent at depth 3, an item with 2 levels under it
    // reaches depth 6, and that is compared with the limit. Reaching the limit exactly is still
    // allowed.
    if (nDepth + 1 + nBelow <= CDataFileDocument::kMaxDepth)
        return {};
    return "The item " + parentName + " lies " + std::to_string(nDepth) + " levels deep: " +
           (nBelow ? "with the " + std::to_string(nBelow) + " levels below it, the item " : "an item below it ") +
           "would lie deeper than the " + std::to_string(CDataFileDocument::kMaxDepth) + " levels a data file keeps";
}

std::string WhyKindChangeRefused(const CElement& item, const std::string& itemName, const CElement& parent,
                                 const std::string& parentName, const SKindName& kind)
{
    if (parent.GetReadOnly() || parent.CanAccept(kind.type) || !parent.IsChildCompatible(kind.type))
        return "The item " + parentName + " does not take " + WithArticle(kind.name);
    // Only FT_NONE refuses; a partial fill passes here and is reported through bPartial once the
    // item is made.
    if (CQBX::CanFillNodeFrom(kind.type, &item) == FT_NONE)
        return Capitalized(WithArticle(kind.name)) + " cannot be made from the " + item.NodeTypeName() + " " + itemName;
    return {};
}

SKindChange ChangeKind(CElement& item, const std::string& itemName, CElement& parent, const std::string& parentName,
                       int index, const SKindName& kind)
{
    SKindChange change;
    change.error = WhyKindChangeRefused(item, itemName, parent, parentName, kind);
    CQBX* doc = item.GetQBX();
    if (!change.error.empty() || !doc)
        return change;
    const std::string refused = "The " + item.NodeTypeName() + " " + itemName + " cannot be made into " +
                                WithArticle(kind.name);
    CNode* pNew = nullptr;
    try {
        pNew = doc->CreateNode(kind.type, &item, nullptr);
    } catch (const CQBXException& e) {
        // The details say why; the failed condition alone is all some
        // refusals have.
        change.error = refused + ": " + (e.GetDetails().empty() ? e.GetDescription() : e.GetDetails());
        return change;
    }
    if (!pNew) {
        change.error = refused;
        return change;
    }
    // A new data-file item holds its items in a data file of its own,
    // which is written first and never over another file.
    auto* pNewFile = dynamic_cast<CFileNode*>(pNew);
    fsutil::FileStatus status;
    // A status of 0 means that something exists at the path. This must be asked before the Save
    // below, which writes to that same path.
    if (pNewFile && fsutil::GetFileSystem().GetStatus(pNewFile->GetFilePath(), false, &status) == 0)
        change.error = "The file " + pNewFile->GetFilePath() + " exists already";
    else
        change.error = WhyNoRoomBelow(parent, parentName, pNew);
    if (!change.error.empty()) {
        Discard(*doc, parent, pNew);
        return change;
    }
    parent.InsertNode(index, pNew, 0);
    // Only a data-file item gets this far into the condition; for the other kinds the null pointer
    // ends it and nothing is written here.
    if (pNewFile && FAILED(doc->GetSaveLoadManager().CreateSaveLoad(pNewFile)->Save(
                        true, false, -1, pNewFile->GetFilePath().c_str(), false))) {
        change.error = "Cannot write the data file " + pNewFile->GetFilePath();
        Discard(*doc, parent, pNew);
        return change;
    }
    // Set only when every step has succeeded, so a change that carries an error has a null pMade.
    change.pMade = pNew;
    change.bPartial = CQBX::CanFillNodeFrom(kind.type, &item) == FT_PARTIAL;
    return change;
}

}  // namespace qbxhost
