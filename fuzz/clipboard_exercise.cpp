/*
 * Runs arbitrary bytes through the clipboard readers and checks a property of each result, such as
 * a list that survives being written and read, or a file name without a path in it. The first byte
 * picks the case. Five cases call static readers directly on the remaining bytes; the last one
 * uses a further byte to pick a format and goes through Paste, which offers the bytes as clipboard
 * data to a new document.
 */
#include "fuzz/clipboard_exercise.h"

#include "corestore/document/QBX.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "platform/ui/oledata.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Accepts an empty name, and otherwise refuses the two dot names, both kinds of separator and
// control characters. The cast matters where char is signed: byte 0xC3 would be -61 and count as a
// control character, while as unsigned it is 195.
bool NameStaysInItsFolder(const std::string& name)
{
    if (name.empty())
        return true;
    if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32)
            return false;
    }
    return true;
}

// Copies the bytes into a movable global block, whose memory is reached only between lock and
// unlock. Empty input gives a block of size zero that is never locked. Nothing here frees the
// block; Paste hands it to the data source.
HGLOBAL Block(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (h && !bytes.empty()) {
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return h;
}

// The bytes offered under one format, pasted into a document; the items made
// are deleted again. An embedding ("Embedded Object", its bytes a compound
// file) gives an OLE item with the storage they hold, or nothing; a link
// ("Link Source") a link item without one.
bool Paste(const std::string& bytes, int nWhich)
{
    CQBX doc;
    doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
    CClipboardManager& clip = doc.GetClipboardManager();
    const CLIPFORMAT embedded = clip.GetFormat(CClipboardManager::CF_QBX_EMBEDDED_OBJECT);
    const CLIPFORMAT link = clip.GetFormat(CClipboardManager::CF_QBX_LINK_SOURCE);
    const CLIPFORMAT formats[] = {CF_TEXT, clip.GetFormat(CClipboardManager::CF_QBX_RTF),
                                  clip.GetFormat(CClipboardManager::CF_QBX_HTML),
                                  clip.GetFormat(CClipboardManager::CF_QBX_URL),
                                  clip.GetFormat(CClipboardManager::CF_QBX_SELECTOR_CELL), embedded, link};
    // nWhich may be any byte value: 12 gives index 5, the embedded format.
    const CLIPFORMAT format = formats[nWhich % 7];
    COleDataSource source;
    source.CacheGlobalData(format, Block(bytes));
    COleDataObject data;
    data.Attach(&source);
    CNodeVector nodes;
    bool bOk = true;
    try {
        // An exception does not end the test: nodes is judged below as it stands. For a link that
        // means exactly one item must exist even then, while an embedding may have produced none.
        clip.PasteAsNodes(&data, doc.GetRootElement(), nodes, false, 0);
        std::vector<std::string> texts;
        clip.PasteAsColumnOrCell(&data, texts);
    } catch (const CQBXException&) {
    }
    if (format == embedded || format == link) {
        const auto* pOle = nodes.size() == 1 ? dynamic_cast<const COleNode*>(nodes.front()) : nullptr;
        if (format == link)
            bOk = pOle && pOle->GetOleObjectType() == OT_LINK && !pOle->GetOleObjectData().GetStorage();
        else
            bOk = nodes.empty() || (pOle && pOle->GetOleObjectType() == OT_EMBEDDED &&
                                    pOle->GetOleObjectData().GetStorage());
    }
    // The checks above look into these items through pOle, so deleting has to come after them.
    for (CNode* pNode : nodes)
        doc.DeleteNode(pNode->GetID(), false, true, static_cast<Undo::UndoAction>(0));
    return bOk;
}

}  // namespace

bool ExerciseClipboardReaders(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return true;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 6) {
    case 0: {
        std::vector<std::string> texts, again;
        if (CClipboardManager::ReadSelectorTexts(bytes, texts)) {
            // Texts that were accepted must survive a round trip; refused bytes pass without one.
            if (!CClipboardManager::ReadSelectorTexts(CClipboardManager::WriteSelectorTexts(texts), again))
                return false;
            return again == texts;
        }
        return true;
    }
    case 1: {
        std::vector<std::string> paths;
        CClipboardManager::ReadDropFiles(bytes, paths);
        for (const std::string& path : paths) {
            if (path.empty() || path.find('\0') != std::string::npos)
                return false;
        }
        return true;
    }
    case 2: {
        std::vector<CClipboardManager::FileDescriptor> files;
        if (CClipboardManager::ReadFileDescriptors(bytes, files)) {
            for (const auto& file : files) {
                if (!NameStaysInItsFolder(CClipboardManager::SafeFileName(file.m_csName)))
                    return false;
            }
        }
        // The raw bytes are tried as a file name too, whether or not they read as descriptors.
        return NameStaysInItsFolder(CClipboardManager::SafeFileName(bytes));
    }
    case 3: {
        std::string html, url;
        CClipboardManager::GetHTMLTextFromClipboardData(bytes, html, url);
        return html.size() <= bytes.size() && url.find('\n') == std::string::npos;
    }
    case 4: {
        std::vector<std::pair<CLIPFORMAT, std::string>> records;
        // Adds up the size the records account for: 4 bytes in front and 8 before each record's
        // data. Records of 3 and 5 bytes need 4 + 11 + 13 = 28, so accepted input can have no
        // bytes left over.
        std::size_t nTotal = 4;
        if (CClipboardManager::ReadLastClipboardRecords(bytes, records)) {
            for (const auto& record : records)
                nTotal += 8 + record.second.size();
            return nTotal == bytes.size();
        }
        return true;
    }
    default:
        // substr(1) would throw on an empty string, so input without a format byte is pasted as
        // empty data under format 0.
        return Paste(bytes.substr(bytes.empty() ? 0 : 1), bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]));
    }
}
