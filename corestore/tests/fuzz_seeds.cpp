// Writes the starting corpora of the data-file, mail and calendar fuzz targets
// with the program's own writers: corestore_fuzz_seeds <corpus folder> fills
// <folder>/streamvalues, <folder>/streammap, <folder>/treereader,
// <folder>/nodestreams, <folder>/itemtext, <folder>/mail_filter_rule,
// <folder>/mail_addresses, <folder>/calendar and <folder>/clipboard
// ("corestore_fuzz_seeds <folder> clipboard" writes that one alone). Run by hand when the
// formats change; the files it writes are kept in the tree and replayed by
// the tests.
#include "corestore/tree/CaptionInfo.h"
#include "corestore/kinds/CalRecur.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/kinds/CalendarTask.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/managers/AutoSortManager.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/NumberManager.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/OleNode.h"
#include "platform/storage/persist.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/tree/GeneralViewData.h"
#include "corestore/tree/GridHeader.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/kinds/DBField.h"
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/mail/LocalMailNode.h"
#include "plaintools/EMailUtils.h"
#include "corestore/texts/MsgData.h"
#include "corestore/tree/NodePath.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/RowBytes.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/TreeSerializer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Set by main from the first argument before a seed function runs, and read only by Put, which
// prefixes it to each path. A seed function called earlier would write below the root folder, as
// the path would then start with a slash.
std::string g_Folder;

// Creates the target's folder if it is not there yet and writes the bytes in binary mode, so that
// no line-end translation changes them. A file of the same name is overwritten, so names must be
// unique within a target or the later seed replaces the earlier one.
void Put(const std::string& target, const std::string& name, const std::vector<BYTE>& bytes)
{
    std::filesystem::create_directories(g_Folder + "/" + target);
    std::ofstream out(g_Folder + "/" + target + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Takes the length from Stat and reads from the start, whatever position the writer left behind.
// An empty stream skips the Read and gives an empty vector. The caller's stream is left positioned
// after the bytes read, not where it was.
std::vector<BYTE> BytesOf(IStream* pStream)
{
    STATSTG stat;
    pStream->Stat(&stat, STATFLAG_NONAME);
    std::vector<BYTE> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero {};
    pStream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG n = 0;
    if (!bytes.empty())
        pStream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    return bytes;
}

// Runs the callback on a helper over a fresh memory stream and returns what it wrote. The callback
// runs before this returns, so lambdas may capture the caller's locals by reference. The TRUE
// makes the stream own its memory block, which goes away with the last reference.
std::vector<BYTE> Values(const std::function<void(CQBXStreamHelper&)>& write)
{
    CComPtr<IStream> pStream;
    CreateStreamOnHGlobal(nullptr, TRUE, &pStream);
    CQBXStreamHelper sh(nullptr, pStream);
    write(sh);
    return BytesOf(pStream);
}

CQBXID NewID()
{
    CQBXID id;
    id.Create();
    return id;
}

// Every value is preceded by a tag byte naming its type, and the tags run on through all the seeds
// of this function, from 0 for a BYTE to 18 for a storage in lock bytes. A new kind of value needs
// a new tag here and the same one in the reader.
void StreamValueSeeds()
{
    GUID guid = CQBXID(std::string("{00112233-4455-6677-8899-AABBCCDDEEFF}")).GetGuid();
    // Tags and values alternate, so BYTE {0} << BYTE {7} is tag 0 followed by the value 7. The
    // type of each literal picks the stream operator and with it the width: -1 goes out as an int,
    // 2.5 as a double and 1.0f as a float. Dropping a cast would put bytes behind the tag that do
    // not fit it.
    Put("streamvalues", "scalars", Values([&](CQBXStreamHelper& sh) {
            sh << BYTE {0} << BYTE {7} << BYTE {1} << std::int16_t {-2} << BYTE {2} << -1 << BYTE {3}
               << LONGLONG {1700000000} << BYTE {4} << 2.5 << BYTE {5} << 1.0f;
        }));
    // Three strings, each behind its own tag 6: plain ASCII, the empty string, and UTF-8 with a
    // two-byte and a four-byte character. The four-byte one lies outside the basic plane and takes
    // a surrogate pair in UTF-16.
    Put("streamvalues", "texts", Values([](CQBXStreamHelper& sh) {
            sh << BYTE {6} << std::string("abc") << BYTE {6} << std::string() << BYTE {6}
               << std::string("caf\xC3\xA9 \xF0\x9D\x84\x9E");
        }));
    Put("streamvalues", "records", Values([&](CQBXStreamHelper& sh) {
            sh << BYTE {7} << guid << BYTE {8} << RECT {1, 2, 3, 4} << BYTE {9}
               << SYSTEMTIME {2024, 3, 6, 9, 10, 30, 15, 250} << BYTE {10} << POINT {-1, 3} << BYTE {11}
               << COleDateTime(2020, 1, 2, 3, 4, 5);
            LOGFONTA font;
            font.lfHeight = -13;
            std::strcpy(font.lfFaceName, "Arial");
            sh << BYTE {12} << font;
        }));
    Put("streamvalues", "blocks", Values([](CQBXStreamHelper& sh) {
            // A moveable block is reached through its handle, so it has to be locked for the copy
            // and unlocked again. The length 3 is passed to WriteHGlobal explicitly, because
            // GlobalSize may report more than was asked for. The block is freed here once it has
            // been written.
            HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, 3);
            std::memcpy(GlobalLock(hBlock), "xyz", 3);
            GlobalUnlock(hBlock);
            sh << BYTE {13};
            sh.WriteHGlobal(hBlock, 3);
            GlobalFree(hBlock);
            CRowBytes bytes;
            bytes.Assign(reinterpret_cast<const BYTE*>("row"), 3);
            sh << BYTE {14};
            bytes.Save(sh);
        }));
    Put("streamvalues", "model", Values([](CQBXStreamHelper& sh) {
            CNodePath path;
            path.ReplaceTargetNodeID(NewID());
            // Value 15 is written field by field, as a 32-bit 1 and one identifier, while 16 and
            // 17 go through the Save of their own classes.
            sh << BYTE {15} << std::int32_t {1} << NewID();
            CCaptionInfo caption;
            caption.SetCaption("cell\tcell");
            caption.SetBold(true);
            sh << BYTE {16};
            caption.Save(sh);
            CGeneralViewData view;
            view.SetMaximized(false);
            view.SetWindowRect(RECT {10, 20, 300, 400});
            view.SetViewOrg(POINT {5, 6});
            sh << BYTE {17};
            view.Save(sh, 1104);
        }));
    Put("streamvalues", "embedded-storage", Values([](CQBXStreamHelper& sh) {
            CComPtr<ILockBytes> pBytes;
            CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes);
            CComPtr<IStorage> pInner;
            StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pInner);
            CComPtr<IStream> pStream;
            pInner->CreateStream(u"Inner", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream);
            ULONG n = 0;
            pStream->Write("embedded", 8, &n);
            // The stream must be let go and the storage committed before WriteLockBytes runs, so
            // that the lock bytes hold the finished compound file with its directory and the eight
            // bytes of "Inner".
            pStream.Release();
            pInner->Commit(STGC_DEFAULT);
            sh << BYTE {18};
            sh.WriteLockBytes(pBytes);
        }));
}

// Map seeds: a 16-bit length of "StreamMap", it, then "StreamMap_Changes".
std::vector<BYTE> MapSeed(const std::vector<BYTE>& map, const std::vector<BYTE>& changes)
{
    // The length goes low byte first: a map of 300 bytes (0x012C) starts with 2C 01, an empty one
    // with 00 00. The reader can split the input there and take the rest as the changes. Two bytes
    // limit the map to 65535 bytes.
    std::vector<BYTE> seed = {static_cast<BYTE>(map.size()), static_cast<BYTE>(map.size() >> 8)};
    seed.insert(seed.end(), map.begin(), map.end());
    seed.insert(seed.end(), changes.begin(), changes.end());
    return seed;
}

// Lets the name dispatcher write into a compound file in memory, then reads its two streams back.
// The order matters: the full map is read after SaveNames(true) and kept, and only then are names
// changed and saved with SaveNames(false), so the second seed pairs the old map with the changes
// made since.
void StreamMapSeeds()
{
    CComPtr<ILockBytes> pBytes;
    CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes);
    CComPtr<IStorage> pStorage;
    StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage);
    // Neither a file node nor a document is given, since only the storage and the name dispatcher
    // of this object are used here.
    CSaveLoad file(nullptr, nullptr, false, true);
    file.SetStorage(pStorage);
    CQBXStreamNameDispatcher& map = file.GetStreamNameDispatcher();
    std::vector<CQBXID> ids;
    for (int i = 0; i < 40; ++i) {
        ids.push_back(NewID());
        map.ReserveName(ids.back());
    }
    map.SaveNames(true);
    // Gives an empty vector for a stream that cannot be opened. Streams of a compound file are
    // opened for exclusive use, so the local pointer has to be released on return before the
    // dispatcher or a later call can open the same name.
    auto stream = [&](const char16_t* pName) {
        CComPtr<IStream> pStream;
        if (FAILED(pStorage->OpenStream(pName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream)))
            return std::vector<BYTE>();
        return BytesOf(pStream);
    };
    std::vector<BYTE> whole = stream(u"StreamMap");
    Put("streammap", "whole-map", MapSeed(whole, {}));
    // Two of the 40 names are cleared and one is added, so the changes cover both removal and
    // addition, and a reader that applies them to the kept map should end with 39 names.
    map.ClearStreamName(ids[3]);
    map.ReserveName(NewID());
    map.ClearStreamName(ids[9]);
    map.SaveNames(false);
    Put("streammap", "map-and-changes", MapSeed(whole, stream(u"StreamMap_Changes")));
    std::vector<BYTE> damaged = whole;
    // Only the first byte goes up by one; the rest of the map stays, and so does its length in
    // front, so the map disagrees with itself while the split of the seed still works. The map
    // must not be empty here.
    damaged[0] += 1;
    Put("streammap", "count-one-too-many", MapSeed(damaged, {}));
    Put("streammap", "empty", MapSeed({}, {}));
}

// Puts one flag byte before the tree. The whole-file seeds set bit 0 and the fresh ones bit 1, so
// a whole file read as fresh has 3 and loose items read as fresh have 2. Zipped and plain trees
// share the value 1, so the flags do not tell them apart.
std::vector<BYTE> TreeSeed(BYTE flags, const std::vector<BYTE>& tree)
{
    std::vector<BYTE> seed = {flags};
    seed.insert(seed.end(), tree.begin(), tree.end());
    return seed;
}

// A document with a data file under its root.
struct CSeedDocument {
    // The deletion manager is in place before the first node is created. The file node is hung
    // below the root, so the document's tree holds it and m_pFile is only a shortcut to it.
    CSeedDocument()
    {
        m_Doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
        m_pFile = static_cast<CFileNode*>(m_Doc.CreateNode(NT_FILE, false));
        m_Doc.GetRootElement()->AddNode(m_pFile);
    }
    // Creates a node, captions it and attaches it before returning the bare pointer, which stays
    // valid as long as the tree keeps the node. The type must be one whose node is a CElement.
    // Callers cast the result to a concrete class without a check, so that class has to match the
    // type they pass.
    CElement* Add(CNode* pParent, NODETYPE type, const char* caption)
    {
        auto* pItem = dynamic_cast<CElement*>(m_Doc.CreateNode(type, false));
        pItem->SetCaption(caption);
        pParent->AddNode(pItem);
        return pItem;
    }

    CQBX m_Doc;
    // Points into the tree of m_Doc and is not owned here, so it must not be used after the seed
    // document is gone.
    CFileNode* m_pFile = nullptr;
};


// One item of every mail kind with its fields set, below the parent.
void AddMailItems(CSeedDocument& seed, CNode* pParent)
{
    CQBX& doc = seed.m_Doc;
    // Only the plain mail goes into the inbox; the other items hang directly below the parent, so
    // the tree has mail at two depths. The three mail types NT_EMAIL, NT_EMAIL_11 and NT_EMAIL_10
    // carry a plain, an RTF and an HTML body, one each.
    CElement* pInbox = seed.Add(pParent, NT_INBOX, "Inbox");
    auto* pPlain = static_cast<CEmailNode*>(seed.Add(pInbox, NT_EMAIL, ""));
    // The literal is split before the last letter because "e" is a hexadecimal digit: joined up,
    // the escape would read as \x9Fe and no longer fit a single byte.
    pPlain->SetSubject("Gr\xC3\xBC\xC3\x9F" "e");
    pPlain->SetFrom("\"Lee, Ann\" <ann@example.com>");
    pPlain->SetTo("bob@example.com; carol@example.com");
    pPlain->SetCC("dave@example.com");
    pPlain->SetHeaders("Received: from mx");
    pPlain->SetEMLFilePath("/mail/source.eml");
    pPlain->SetTime(CTime(1717171717));
    pPlain->SetIncoming(true);
    pPlain->SetBodyAsPlainText("First line\rSecond line");
    auto* pRich = static_cast<CEmailNode*>(seed.Add(pParent, NT_EMAIL_11, ""));
    const std::string rtf = "{\\rtf1\\ansi Rich body}";
    pRich->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true,
                                true);
    auto* pHtml = static_cast<CEmailNode*>(seed.Add(pParent, NT_EMAIL_10, ""));
    pHtml->GetData().SetHTMLData("<HTML><BODY>An <B>HTML</B> body</BODY></HTML>", true);
    auto* pDelivery = static_cast<CDeliveryNode*>(seed.Add(pParent, NT_DELIVERY, ""));
    pDelivery->SetName("Dr. Ann Lee");
    pDelivery->AddAddress("ann@example.com");
    pDelivery->SetDefaultAddress("ann@work.example");
    pDelivery->SetNotes("Met in May");
    pDelivery->GetEncryptionInfo().SetEncryptionType(CEncryptionInfo::ET_PGP);
    pDelivery->GetEncryptionInfo().SetPGPKeysAsString("AAAA1111;BBBB2222");
    pDelivery->SetSortingPriority(8);
    auto* pGroup = static_cast<CGroupDeliveryNode*>(seed.Add(pParent, NT_GROUP_DELIVERY, "Friends"));
    // The group gets two kinds of recipient: one built from the delivery node above, after its
    // fields are set, and one that has nothing but an e-mail address.
    pGroup->GetRecipients().push_back(std::make_unique<CDeliveryItem>(*pDelivery));
    auto pBare = std::make_unique<CDeliveryItem>();
    pBare->SetEmail("zoe@example.com");
    pGroup->GetRecipients().push_back(std::move(pBare));
    auto* pFilter = static_cast<CEmailFilterNode*>(seed.Add(pParent, NT_EMAIL_FILTER, "Spam"));
    pFilter->SetText("win > 2 OR \"cheap offers\"");
    pFilter->SetReplyText("No, thank you.");
    pFilter->GetForwardRecipients().FillFrom("boss@example.com", doc.GetDeliveries());
    auto* pLocal = static_cast<CLocalMailNode*>(seed.Add(pParent, NT_LOCAL_MAIL, "To Bob"));
    pLocal->SetFilePath("/srv/share/bob.wd3");
}

// Builds one document with many item kinds, serializes it once, and derives most of the seeds from
// those bytes: as written, unpacked, under another flag, and with one record altered. The mail
// items get a document of their own, so their seeds do not depend on changes made to the first
// tree.
void TreeSeeds()
{
    CSeedDocument seed;
    CQBX& doc = seed.m_Doc;
    CFileNode* pFile = seed.m_pFile;
    auto add = [&](CNode* pParent, NODETYPE type, const char* caption) { return seed.Add(pParent, type, caption); };
    CElement* pTopic = add(pFile, NT_TOPIC, "Projects\tcell");
    pTopic->SetGridHeader([] {
        CGridHeader header;
        header.AddColumn("Name", true);
        header.AddColumn("Due", false);
        return header;
    }());
    pTopic->GetViewData().SetMaximized(false);
    pTopic->GetViewData().SetWindowRect(RECT {10, 20, 300, 400});
    CElement* pNote = add(pTopic, NT_NOTE, "caf\xC3\xA9");
    pNote->SetTodoLevel(2);
    add(pTopic, NT_HTML_NOTE, "page");
    add(pFile, NT_DELIVERY, "Carol");
    CElement* pDb = add(pFile, NT_DATABASE, "Books");
    add(pDb, NT_DB_RECORD, "row");
    add(pFile, NT_CALENDAR_TASK, "task");
    CElement* pNested = add(pFile, NT_FILE, "nested");
    add(pNested, NT_NOTE, "inside the nested file");
    add(pFile, NT_RECYCLE, "Recycle Bin");
    add(pFile, NT_EMAIL, "mail");
    CSaveLoad file(pFile, &doc, true, false);
    CTreeSerializer writer({pFile}, &file);
    std::vector<BYTE> zipped = writer.WriteTree();
    Put("treereader", "whole-file-zipped", TreeSeed(1, zipped));
    // The written tree is decoded and serialized again without compression, so that mutations of
    // the seed reach the records directly instead of breaking the zip layer.
    // SerializePartialAsString leaves out protobuf's check for missing required fields.
    PBElements elements = CTreeSerializer::DecodeTree(zipped);
    std::string plain = elements.SerializePartialAsString();
    Put("treereader", "whole-file-plain", TreeSeed(1, std::vector<BYTE>(plain.begin(), plain.end())));
    // The same bytes as the zipped seed; only the flag byte changes, from 1 to 3.
    Put("treereader", "whole-file-fresh", TreeSeed(3, zipped));
    // The note is a child of the topic, so the list names a node together with one of its own
    // descendants.
    CTreeSerializer items({pTopic, pNote}, &file);
    Put("treereader", "items-fresh", TreeSeed(2, items.WriteTree()));
    // A record whose parent is not in the tree.
    PBElements orphan = elements;
    // Overwrites the parent identifier of the third record with a new one that belongs to no node.
    // The change is made in a copy of the message, so the decoded elements stay intact. At least
    // three records are needed, which the tree above supplies.
    CTreeSerializer::GuidToPB(NewID(), *orphan.mutable_nodes(2)->mutable_data()->mutable_parentguid());
    std::string orphanBytes = orphan.SerializePartialAsString();
    Put("treereader", "missing-parent", TreeSeed(1, std::vector<BYTE>(orphanBytes.begin(), orphanBytes.end())));

    CSeedDocument mail;
    AddMailItems(mail, mail.m_pFile);
    CSaveLoad mailFile(mail.m_pFile, &mail.m_Doc, true, false);
    CTreeSerializer mailWriter({mail.m_pFile}, &mailFile);
    std::vector<BYTE> mailTree = mailWriter.WriteTree();
    Put("treereader", "mail-items-zipped", TreeSeed(1, mailTree));
    std::string mailPlain = CTreeSerializer::DecodeTree(mailTree).SerializePartialAsString();
    Put("treereader", "mail-items-plain", TreeSeed(1, std::vector<BYTE>(mailPlain.begin(), mailPlain.end())));
}

// Item-text seeds: a flag byte (text in the stream), the version as two
// bytes above 1003, then the record the text writes at that version.
void ItemTextSeed(const std::string& name, CMsgData& text, int nVersion, bool bTextInStream)
{
    // The version is set twice, on the save object and on the stream helper, and both must agree
    // with the version bytes in the seed. The text flag likewise goes both to Save and into the
    // first byte, because a reader has to take the same branch as the writer did.
    CSaveLoad file(nullptr, nullptr, false, true);
    file.SetSavingVersion(nVersion);
    CComPtr<IStream> pStream;
    CreateStreamOnHGlobal(nullptr, TRUE, &pStream);
    CQBXStreamHelper sh(&file, pStream);
    sh.SetStreamVersion(nVersion);
    text.Save(nullptr, sh, bTextInStream);
    // Version 1104 gives 101, stored as 65 00 in hexadecimal, and 1003 gives 0. A version below
    // 1003 would go negative and wrap into a large number.
    int n = nVersion - 1003;
    std::vector<BYTE> seed = {static_cast<BYTE>(bTextInStream ? 1 : 0), static_cast<BYTE>(n), static_cast<BYTE>(n >> 8)};
    std::vector<BYTE> record = BytesOf(pStream);
    seed.insert(seed.end(), record.begin(), record.end());
    Put("itemtext", name, seed);
}

// Writes texts of different formats through ItemTextSeed. Several are saved at two versions from
// the same object, so that such a pair shows how the record differs between versions for the same
// content.
void ItemTextSeeds()
{
    CMsgData rtf;
    const std::string body = "{\\rtf1\\ansi caf\\'e9\\par second line}";
    rtf.SetRTFData(reinterpret_cast<const BYTE*>(body.data()), static_cast<DWORD>(body.size()), "", true, true);
    // The RTF text gets one picture and one file attachment, and a caret position and default font
    // too, so its record has more than the bare body. All of this must be set before the first
    // ItemTextSeed call below, which saves the object as it stands.
    auto* pPicture = new CTXPictureAttachment(nullptr, 2, "Picture.png");
    pPicture->SetStreamName("picture.png");
    pPicture->SetViewSize(SIZE {64, 48});
    pPicture->SetAbsTextPosition(5);
    rtf.GetAttachments().Add(pPicture);
    auto* pFile = new CTXFileAttachment(nullptr, 3, "/home/user/doc.txt");
    pFile->SetContentID("part1");
    rtf.GetAttachments().Add(pFile);
    rtf.SetCaretPos(4);
    LOGFONTA font;
    font.lfHeight = -12;
    std::strcpy(font.lfFaceName, "Arial");
    rtf.SetDefaultFont(font);
    ItemTextSeed("rtf-with-objects-1104", rtf, 1104, true);
    ItemTextSeed("rtf-with-objects-1007", rtf, 1007, true);

    CMsgData plain;
    plain.SetTextData("two\rlines", true, true);
    ItemTextSeed("plain-text-in-the-item-1104", plain, 1104, false);
    ItemTextSeed("plain-text-in-the-record-1003", plain, 1003, true);

    CMsgData html;
    html.SetHTMLData("<HTML><BODY>x<BR>y</BODY></HTML>", true);
    ItemTextSeed("html-1022", html, 1022, true);

    CMsgData large;
    std::string big;
    // Each piece is 38 bytes long, so the loop stops after 1843 of them with 70034 bytes. That is
    // more than a 16-bit length can express, and the repetition makes the body pack down to a
    // small seed.
    while (big.size() < 70000)
        big += "a line of a large body that zips well\r";
    large.SetTextData(big.c_str(), true, true);
    ItemTextSeed("zipped-body-1104", large, 1104, true);
    ItemTextSeed("zipped-body-1016", large, 1016, true);
}

// A data file of the older family written by the program, as its node
// streams (the root's first).
void NodeStreamSeed(CSeedDocument& seed, const std::string& prefix, std::initializer_list<int> versions)
{
    // Saves the document once per version into one storage and flattens the resulting streams into
    // a single seed: a count byte, then for each stream its 16-byte identifier, a 16-bit length
    // with the low byte first, and its bytes.
    CQBX& doc = seed.m_Doc;
    CFileNode* pFile = seed.m_pFile;
    CSaveLoad file(pFile, &doc, true, false);
    CComPtr<ILockBytes> pBytes;
    CComPtr<IStorage> pStorage;
    CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes);
    StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage);
    file.SetStorage(pStorage);
    for (int version : versions) {
        file.SetSavingVersion(version);
        file.SetStreamVersion(version);
        file.SaveNodesV10(true, true, nullptr, false);
        std::vector<std::pair<CQBXID, std::uint32_t>> entries;
        // The dispatcher lists its entries in its own order, so the root is looked for by the
        // internal file identifier and put in front, while the others keep their order: A, root, B
        // becomes root, A, B.
        CQBXID root = pFile->GetInternalFileID();
        for (const auto& [id, number] : file.GetStreamNameDispatcher().GetEntries()) {
            if (id == root)
                entries.insert(entries.begin(), {id, number});
            else
                entries.push_back({id, number});
        }
        // The count takes one byte, so a document may have at most 255 streams. The lengths below
        // take two, which limits each stream to 65535 bytes; larger sample documents would need a
        // wider layout here and in the reader.
        std::vector<BYTE> bytesOut {static_cast<BYTE>(entries.size())};
        for (const auto& [id, number] : entries) {
            std::string name = CQBXStreamNameDispatcher::FormatName(number);
            CComPtr<IStream> pStream;
            // The stream name is widened character by character, which is correct only while
            // FormatName returns plain ASCII.
            std::u16string wide(name.begin(), name.end());
            pStorage->OpenStream(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream);
            std::vector<BYTE> bytes = BytesOf(pStream);
            BYTE guid[16];
            id.GetGuid().ToBytes(guid);
            bytesOut.insert(bytesOut.end(), guid, guid + 16);
            bytesOut.push_back(static_cast<BYTE>(bytes.size() & 0xFF));
            bytesOut.push_back(static_cast<BYTE>(bytes.size() >> 8));
            bytesOut.insert(bytesOut.end(), bytes.begin(), bytes.end());
        }
        Put("nodestreams", prefix + std::to_string(version), bytesOut);
    }
}

// Two documents go through NodeStreamSeed: a small tree of topics, two of them nested below
// another, and the mail items also used by TreeSeeds. Each is written at several versions, the
// number ending the seed's name.
void NodeStreamSeeds()
{
    CSeedDocument seed;
    CFileNode* pFile = seed.m_pFile;
    auto add = [&](CNode* pParent, NODETYPE type, const char* caption) { return seed.Add(pParent, type, caption); };
    CElement* pTopic = add(pFile, NT_TOPIC, "Projects");
    pTopic->SetTodoLevel(2);
    add(pTopic, NT_TOPIC, "caf\xC3\xA9");
    add(pTopic, NT_TOPIC, "second");
    add(pFile, NT_TOPIC, "Other");
    NodeStreamSeed(seed, "file-", {1102, 1024, 1002});
    CSeedDocument mail;
    AddMailItems(mail, mail.m_pFile);
    NodeStreamSeed(mail, "mail-items-", {1102, 1004});
}

// Rules and the texts of a message, as the filter rule target reads them:
// the rule, then each text, separated by zero bytes.
void MailSeeds()
{
    // The zero is put before each text and none follows the last, so a rule without texts is just
    // the bytes of the rule. The texts are measured with strlen and so cannot contain a zero
    // themselves, which keeps the separators unambiguous.
    auto rule = [](const std::string& text, std::initializer_list<const char*> texts) {
        std::vector<BYTE> bytes(text.begin(), text.end());
        for (const char* piece : texts) {
            bytes.push_back(0);
            bytes.insert(bytes.end(), piece, piece + std::strlen(piece));
        }
        return bytes;
    };
    // The third text has the word three times in capitals, so the comparison with 2 comes out true
    // only if all of them are counted and case is ignored.
    Put("mail_filter_rule", "words-and-counts",
        rule("plans noon OR win > 2 AND NOT june", {"Plans for May", "We meet at noon.", "WIN WIN WIN"}));
    Put("mail_filter_rule", "quotes-and-comparisons",
        rule("\"for may\" \"or\" 'a b' >= 2 != x <= 3 < 4 > (z", {"for may", "a b a b"}));
    Put("mail_filter_rule", "ends-of-rules", rule("noon \"\" june ! x", {"noon"}));
    // Five parentheses open and three close, so the rule ends with two groups still open. The rule
    // with quotes and comparisons above likewise ends inside a group.
    Put("mail_filter_rule", "nested-groups", rule("((((a OR (b AND NOT c))) d", {"a b d", "c"}));
    Put("mail_filter_rule", "no-texts", rule("NOT NOT a", {}));
    // The rule has the small letters and the text the capitals of an accented Latin and a Greek
    // letter, so a match needs case folding beyond ASCII.
    Put("mail_filter_rule", "case-folding", rule("caf\xC3\xA9 \xCE\xB1", {"CAF\xC3\x89 \xCE\x91"}));

    // Header texts as the program writes them.
    CSeedDocument seed;
    // One name has a full stop, which mail headers allow only inside a quoted name, and the other
    // needs no quotes, so the two written forms can differ.
    auto* pDelivery = static_cast<CDeliveryNode*>(seed.Add(seed.m_pFile, NT_DELIVERY, ""));
    pDelivery->SetName("Dr. Ann Lee");
    pDelivery->SetDefaultAddress("ann@example.com");
    auto* pPlain = static_cast<CDeliveryNode*>(seed.Add(seed.m_pFile, NT_DELIVERY, ""));
    pPlain->SetName("Bob Brown");
    pPlain->SetDefaultAddress("bob@example.com");
    CDeliveryItemList list;
    // The list mixes commas and semicolons as separators and has a comma inside a quoted name,
    // which must not split the entry. It is read in with FillFrom and written back with CopyTo,
    // and the copy is what goes into the seed.
    list.FillFrom("\"Lee, Ann\" <ann@example.com>, carol@example.com; \"\xC3\x9C\" <u@example.com>",
                  seed.m_Doc.GetDeliveries());
    std::string copied;
    list.CopyTo(copied);
    std::string reference;
    CreateEMailReference("zoe@example.com", "Zo\xC3\xAB \"Z\" Smith", reference);
    const std::string texts[] = {pDelivery->GetDefaultAddressWithName(), pPlain->GetDefaultAddressWithName(), copied,
                                 reference, "Ann O'Hara <ann@example.com>, ,, bob@example.com (work)"};
    std::vector<BYTE> bytes;
    for (const std::string& text : texts) {
        // The separator goes in only once something has been written, so the seed does not begin
        // with a zero. The test looks at the bytes and not at the position: an empty first text
        // would leave no trace, while an empty one later gives two zeros in a row.
        if (!bytes.empty())
            bytes.push_back(0);
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    Put("mail_addresses", "written-headers", bytes);
}

}  // namespace

// The calendar target's seeds: a kind byte, then what that reader takes.
std::vector<BYTE> CalendarSeed(BYTE kind, const std::function<void(CQBXStreamHelper&)>& write)
{
    // Kinds in use are 0 for a task, 1 for its archive bytes, 2 for a recurrence, 3 for a view, 4
    // for a topic and 5 for the reminder stream. Kinds 3 and 5 need further bytes between the kind
    // and the body, so CalendarSeeds puts those together by hand.
    std::vector<BYTE> seed {kind};
    std::vector<BYTE> body = Values(write);
    seed.insert(seed.end(), body.begin(), body.end());
    return seed;
}

void CalendarSeeds()
{
    // The task falls on 29 February, a date that exists only in leap years; the day topic further
    // down uses the same one.
    CTask plain(COleDateTime(2024, 2, 29, 9, 0, 0), COleDateTime(2024, 2, 29, 9, 30, 0), "Plain",
                BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    plain.SetLocation("Room");
    plain.SetMemo("memo");
    plain.SetWarning(COleDateTimeSpan(0, 0, 15, 0));
    CTask weekly;
    CBCGPRecurrenceRuleWeekly rule;
    rule.SetDays(0x11);   // Monday and Friday
    rule.SetDateStart(COleDateTime(2019, 1, 7, 0, 0, 0));
    rule.SetTimeInterval(COleDateTimeSpan(0, 8, 0, 0), COleDateTimeSpan(0, 0, 45, 0));
    weekly.SetRecurrenceRule(rule);
    weekly.SetNote("Weekly");
    Put("calendar", "task-plain", CalendarSeed(0, [&](CQBXStreamHelper& sh) { plain.Save(sh); }));
    Put("calendar", "task-weekly", CalendarSeed(0, [&](CQBXStreamHelper& sh) { weekly.Save(sh); }));
    Put("calendar", "archive-weekly", CalendarSeed(1, [&](CQBXStreamHelper& sh) {
        std::string bytes = weekly.GetArchiveBytes();
        sh.Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
    }));
    // The recurrence works on a copy, so nothing it does reaches the plain task. The copy has to
    // outlive the recurrence, which is given a pointer to it.
    CTask owner = plain;
    CCalRecur recur(&owner);
    // Every two months on Sundays and Mondays of the first week.
    recur.SetRecurData((DWORD {0x0061} << 8) | (2 << 3) | RT_MONTHLY_WEEKDAYS);
    recur.SetUntil(CDate(2030, 12, 31));
    // Two entries are asked for and then filled through the returned reference, so only the
    // indexes 0 and 1 may be written.
    std::vector<std::int32_t>& exceptions = recur.CreateException(2);
    exceptions[0] = 30;
    exceptions[1] = 61;
    Put("calendar", "recur-monthly", CalendarSeed(2, [&](CQBXStreamHelper& sh) { recur.Save(sh); }));
    CCalendarViewData view;
    view.m_CurrentDate = CDate(2024, 3, 1);
    view.m_odtRangeBegin = COleDateTime(2024, 2, 26, 0, 0, 0);
    view.m_odtRangeEnd = COleDateTime(2024, 3, 3, 0, 0, 0);
    view.m_CurrentTask = NewID();
    for (int version : {1003, 1104}) {
        // The version is stored as its distance from 1000, so 1003 becomes 3 and 1104 becomes 104,
        // and the zero after it is the high byte. The item texts count from 1003 instead, so the
        // two encodings must not be mixed up.
        std::vector<BYTE> seed {3, static_cast<BYTE>((version - 1000) & 0xFF), 0};
        std::vector<BYTE> body = Values([&](CQBXStreamHelper& sh) { view.Save(sh, version); });
        seed.insert(seed.end(), body.begin(), body.end());
        Put("calendar", "view-" + std::to_string(version), seed);
    }
    CQBX doc;
    auto* pTopic = dynamic_cast<CCalendarTopicNode*>(doc.CreateNode(NT_CALENDAR_TOPIC, false));
    pTopic->SetTypeDate(CCalendarTopic::CTT_DAY, CDate(2024, 2, 29));
    Put("calendar", "topic-day", CalendarSeed(4, [&](CQBXStreamHelper& sh) { pTopic->SaveCommonExtraData(sh); }));

    // Two reminded notes: their identifiers, then the stream as the manager writes it.
    CQBXID first = NewID(), second = NewID();
    // Kind 5 is followed by the number of identifiers and then their raw 16 bytes each. The stream
    // after them names the same two, so a reader can create matching notes before loading it.
    std::vector<BYTE> seed {5, 2};
    for (const CQBXID& id : {first, second}) {
        BYTE raw[16];
        id.GetGuid().ToBytes(raw);
        seed.insert(seed.end(), raw, raw + 16);
    }
    std::vector<BYTE> stream = Values([&](CQBXStreamHelper& sh) {
        const char header[] = "TICKLER";
        // The size includes the terminating zero, so eight bytes go out for the seven letters.
        // After them come the version, a zero and the record count, which must match the two
        // records below.
        sh.Write(header, sizeof header);
        sh << std::int32_t {1104} << std::int32_t {0} << std::uint32_t {2};
        // Both records have the same shape: the note, its time, a flag and three identifiers. The
        // first one also refers to the second note, while the second has only empty identifiers at
        // the end.
        sh << first << COleDateTime(2026, 5, 4, 9, 15, 0) << true << NewID() << second << CQBXID();
        sh << second << COleDateTime(2027, 1, 1, 0, 0, 0) << false << CQBXID() << CQBXID() << CQBXID();
    });
    seed.insert(seed.end(), stream.begin(), stream.end());
    Put("calendar", "tickler-two", seed);
}

// The stored records of forms, one selector byte before each (see
// fuzz/dbrecords_exercise.h): record kind in bits 0-1 (bit 4 a form
// base), version in 2-3.
void DBRecordSeeds()
{
    // The version argument is an index into kVersions, not a version number: 3 stands for 1104. It
    // is set on the helper before the callback saves, so that the body matches the selector. Kind
    // 2 at index 3 gives 2 | 12 = 14, and a form base at index 2 gives 0x10 | 8 = 0x18.
    auto seed = [](int kind, int version, const std::function<void(CQBXStreamHelper&)>& write) {
        static constexpr int kVersions[] = {1100, 1101, 1102, 1104};
        std::vector<BYTE> bytes = Values([&](CQBXStreamHelper& sh) {
            sh.SetStreamVersion(kVersions[version]);
            write(sh);
        });
        bytes.insert(bytes.begin(), static_cast<BYTE>(kind | version << 2));
        return bytes;
    };
    CValueType combo;
    combo.SetComboList(std::vector<std::string> {"red", "gr\xC3\xBCn"}, true);
    combo.SetComboDefaultValue(1);
    Put("dbrecords", "value-type-combo", seed(0, 3, [&](CQBXStreamHelper& sh) { combo.Save(sh); }));
    CDBValue currency;
    currency.SetValueType(cpvtNumeric, false);
    currency.SetNumberType(cpntCurrency);
    currency.SetCommonValue("$ 12.5");
    currency.SetTextColor(0xFF);
    currency.SetMaxLength(8);
    Put("dbrecords", "value-currency", seed(1, 3, [&](CQBXStreamHelper& sh) { currency.Save(nullptr, sh); }));
    CDBValue text;
    text.SetValue(std::string("two\r\nlines"), true);
    Put("dbrecords", "value-text-1100", seed(1, 0, [&](CQBXStreamHelper& sh) { text.Save(nullptr, sh); }));
    CDBValue stamp;
    stamp.SetCommonValue("@d");
    Put("dbrecords", "value-stamp", seed(1, 2, [&](CQBXStreamHelper& sh) { stamp.Save(nullptr, sh); }));
    CDBField field;
    field.SetNodeType(static_cast<NODETYPE>(19));
    field.ChangeAllComboValue({"a", "b"}, {-1, -1}, 0, false);
    // The field must have at least three values before the one at index 2 can be set on the next
    // line.
    field.AdjustSize(3);
    field.GetaDBValue()[2].SetCommonValue("b");
    // The same field gives two seeds, its content as kind 2 and its common extra data as kind 3,
    // each at a different version.
    Put("dbrecords", "field-content-1104", seed(2, 3, [&](CQBXStreamHelper& sh) { field.SaveContent(sh); }));
    Put("dbrecords", "field-extra-1101", seed(3, 1, [&](CQBXStreamHelper& sh) { field.SaveCommonExtraData(sh); }));
    CQBX doc;
    auto* pBase = dynamic_cast<CDataBaseNode*>(doc.CreateNode(NT_DATABASE, true));
    pBase->AddField(static_cast<NODETYPE>(15));
    pBase->AddField(static_cast<NODETYPE>(16));
    pBase->SetCurField(1);
    pBase->SetGridMode(true);
    Put("dbrecords", "formbase-extra-1102", seed(0x10, 2, [&](CQBXStreamHelper& sh) { pBase->SaveCommonExtraData(sh); }));
}

// The link and bookmark streams by their tables (a header, then the
// records), and the sort settings through their writer; one byte in front
// chooses the reader.
void ManagerSeeds()
{
    // Both inserts go to the front, so they run in reverse: the header first, then the reader
    // byte, which ends up before it. The result is reader, header, records. An empty header gives
    // a stream that starts straight with the records.
    auto seed = [](BYTE reader, const std::vector<BYTE>& header, const std::function<void(CQBXStreamHelper&)>& write) {
        std::vector<BYTE> bytes = Values(write);
        bytes.insert(bytes.begin(), header.begin(), header.end());
        bytes.insert(bytes.begin(), reader);
        return bytes;
    };
    CQBX doc;
    const CQBXID chain = NewID(), a = NewID(), b = NewID(), c = NewID();
    // A link record is its item count, the chain, the item that holds the name, the name and then
    // the items. The count doubles as the end mark, since the callers close the list with a 0, so
    // a record without items would end it early.
    auto record = [&](CQBXStreamHelper& sh, const CQBXID& nameItem, const char* name,
                      std::initializer_list<CQBXID> items) {
        sh << static_cast<std::int32_t>(items.size()) << chain << nameItem;
        sh.Write(name);
        for (const CQBXID& item : items)
            sh << item;
    };
    Put("managerstreams", "links-one-chain", seed(0, doc.GetLinkMgr().MakeStreamHeader(1104), [&](CQBXStreamHelper& sh) {
            record(sh, a, "Garden", {a, b});
            sh << static_cast<std::int32_t>(0);
        }));
    // Both records carry the same chain, but the first has no name and an empty name item, and
    // only the second supplies them. The name's literal is split because "d" would otherwise be
    // read as part of the hexadecimal escape.
    Put("managerstreams", "links-joined-records", seed(0, {}, [&](CQBXStreamHelper& sh) {
            record(sh, CQBXID(), "", {b});
            record(sh, c, "Sh\xC3\xA9" "d", {c});
            sh << static_cast<std::int32_t>(0);
        }));
    Put("managerstreams", "bookmarks-two", seed(1, doc.GetBookmarkMgr().MakeStreamHeader(1104), [&](CQBXStreamHelper& sh) {
            sh << static_cast<std::int32_t>(2) << a << b;
        }));
    Put("managerstreams", "bookmarks-old", seed(1, {}, [&](CQBXStreamHelper& sh) { sh << static_cast<std::int32_t>(1) << c; }));
    Put("managerstreams", "numbers-two", seed(5, doc.GetNumberManager().MakeStreamHeader(1104), [&](CQBXStreamHelper& sh) {
            sh << static_cast<std::int32_t>(2) << a << static_cast<BYTE>(3) << '(' << ')' << b << static_cast<BYTE>(34)
               << char(0) << char(0);
        }));
    CElement* pRoot = doc.GetRootElement();
    CAutoSortManager sorts;
    sorts.SetQBX(&doc);
    // Creates the topics that the context and recycle seeds below fetch with GetNode(0) and
    // GetNode(1), so it has to run before them. The second constructor argument is false for
    // sorting by caption and true for the other setting, so both values are written.
    for (auto by : {CAutoSortData::SB_CAPTION, CAutoSortData::SB_TICKLER_DUE_TIME}) {
        CNode* pTopic = doc.CreateNode(NT_TOPIC, false);
        pRoot->AddNode(pTopic);
        sorts.SetAutoSortData(pTopic->GetID(), CAutoSortData(by, by != CAutoSortData::SB_CAPTION, true));
    }
    Put("managerstreams", "sort-settings", seed(2, {}, [&](CQBXStreamHelper& sh) { sh << sorts; }));
    CQBXContext context(&doc);
    context.SetName("Work");
    context.SetManual(true);
    CNodePath path(pRoot->GetNode(0));
    context.CreateSelectorContextData(path)->m_nState = SELECTOR_CONTEXT::kExpanded;
    context.SetCurrentNodePath(path);
    context.GetAutosortMgr() = sorts;
    Put("managerstreams", "context", seed(3, {}, [&](CQBXStreamHelper& sh) {
            sh.SetStreamVersion(1104);
            context.Save(sh, true, false);
        }));
    CRecycleBinNode::CRecycleMap records;
    // The record is stored under the loose identifier a, not under the ID of the topic it
    // describes.
    records[a].CreateForNode(*pRoot->GetNode(1));
    Put("managerstreams", "recycle-records", seed(4, {}, [&](CQBXStreamHelper& sh) { records.Save(sh); }));
}

// The clipboard's own writers, each input behind the byte that chooses its
// reader in the fuzz body.
class CSeedClipboard : public CClipboardManager {
public:
    using CClipboardManager::CopyTo;
};

// The first byte chooses the reader: 0 for selector texts, 1 for a drop list, 2 for file
// descriptors, 3 for HTML, 4 for the saved clipboard and 5 for a paste, where a second byte from 0
// to 6 chooses the format.
void ClipboardSeeds()
{
    auto put = [](const std::string& name, BYTE which, const std::string& bytes) {
        std::vector<BYTE> seed {which};
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        Put("clipboard", name, seed);
    };
    // The texts are 0, 5, 255 and 300 bytes long, which lies on both sides of the largest length a
    // single byte can hold.
    put("selector-texts", 0,
        CClipboardManager::WriteSelectorTexts({"", "Roses", std::string(255, 'a'), std::string(300, 'b')}));
    put("selector-empty", 0, CClipboardManager::WriteSelectorTexts({}));

    CQBX doc;
    doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
    CSeedClipboard clip;
    clip.SetQBX(&doc);
    CNodeVector links;
    for (const char* path : {"/home/ann/report.pdf", "/home/ann/caf\xC3\xA9.txt"}) {
        auto* pLink = dynamic_cast<CFileLinkNode*>(doc.CreateNode(NT_FILE_LINK, false));
        pLink->SetFilePath(path);
        doc.GetRootElement()->AddNode(pLink);
        links.push_back(pLink);
    }
    // Serves twice: the drop list is taken from it now, and further down the data object is
    // attached to it for saving the last clipboard. It must therefore stay alive and filled until
    // then.
    COleDataSource source;
    clip.CopyTo(&source, links, clip.GetFormat(CClipboardManager::CF_QBX_MULTIPLE), false);
    put("drop-list", 1, source.GetBytes(CF_HDROP));

    std::string descriptors;
    // Writes the number of descriptors as 32 bits, low byte first: 02 00 00 00. It must match the
    // number of names in the loop below.
    for (std::uint32_t n : {2u}) {
        for (int i = 0; i < 4; ++i)
            descriptors.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    }
    for (const char* name : {"notes.txt", "../up.txt"}) {
        // The block starts out all zero, and fields are set at their offsets in the Windows
        // FILEDESCRIPTORA layout: the low part of the file size at 68 and the name at 72.
        // Replacing as many bytes as the name has keeps the block's size, and the zero after the
        // name ends it.
        std::string d(CClipboardManager::kDescriptorSize, '\0');
        d[68] = 5;
        d.replace(72, std::strlen(name), name);
        descriptors += d;
    }
    put("descriptors", 2, descriptors);
    // The offsets in the header are all 0, so only the fragment comments tell where the pasted
    // part begins and ends. The source address has quotes and angle brackets in it, which need
    // escaping wherever it is put into HTML.
    put("cf-html", 3,
        "Version:0.9\r\nStartHTML:0\r\nEndHTML:0\r\nSourceURL:http://example.com/\"a\"<b>\r\n"
        "<html><body><!--StartFragment--><p>Hello</p><!--EndFragment--></body></html>");

    // The manager saves the last clipboard to a file and not to memory, so it is pointed at a
    // temporary one, which is read back and then removed. The path must be set before the save.
    const std::string last = (std::filesystem::temp_directory_path() / "qbx-seed-last.clip").string();
    clip.SetLastClipboard_FilePath(last);
    COleDataObject data;
    data.Attach(&source);
    clip.SaveLastClipboard_File(data);
    std::ifstream in(last, std::ios::binary);
    put("last-clipboard", 4, std::string(std::istreambuf_iterator<char>(in), {}));
    std::filesystem::remove(last);

    // The format byte is built as a one-character string because a literal beginning with a zero
    // would end there and lose the byte.
    put("paste-text", 5, std::string(1, '\0') + "Buy roses\r\nand tulips");
    put("paste-rtf", 5, std::string(1, '\1') + "{\\rtf1\\ansi Hello\\par world}");
    put("paste-html", 5, std::string(1, '\2') + "SourceURL:http://x/\r\n<!--StartFragment--><b>x</b><!--EndFragment-->");
    put("paste-url", 5, std::string(1, '\3') + "http://example.com/roses");
    put("paste-cells", 5, std::string(1, '\4') + CClipboardManager::WriteSelectorTexts({"a", "b"}));

    // An embedding as another program writes it: a compound file with its
    // class and its "Contents".
    COleObjectData object;
    object.AllocateItemStorage();
    const CLSID drawing = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};
    WriteClassStg(object.GetStorage(), drawing);
    CComPtr<IStream> pContents;
    object.GetStorage()->CreateStream(u"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pContents);
    pContents->Write("drawing bytes", 13, nullptr);
    // The stream is released and the storage committed before the size is asked for, so that Stat
    // and the block both show the complete file.
    pContents.Release();
    object.GetStorage()->Commit(0);
    HGLOBAL hFile = nullptr;
    STATSTG stat {};
    object.GetLockBytes()->Stat(&stat, STATFLAG_NONAME);
    GetHGlobalFromILockBytes(object.GetLockBytes(), &hFile);
    // The memory block may be larger than the compound file in it, so the copy is cut to the size
    // Stat gave. The low half of the size is enough below 4 GB. The handle still belongs to the
    // lock bytes and is not freed here.
    put("paste-embedded", 5, std::string(1, '\5') + GlobalBlockBytes(hFile).substr(0, stat.cbSize.LowPart));
    put("paste-link", 5, std::string(1, '\6') + "moniker of /srv/sketch.odg");
}

// The two-argument form is tested first, because the check for exactly one argument would reject
// it. Any other word in second place ends in the usage text and exit code 2, before anything is
// written. The seed functions have only g_Folder in common, so a new one can be added at any place
// after it is set.
int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[2]) == "clipboard") {
        g_Folder = argv[1];
        ClipboardSeeds();
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [clipboard]\n", argv[0]);
        return 2;
    }
    g_Folder = argv[1];
    StreamValueSeeds();
    StreamMapSeeds();
    TreeSeeds();
    NodeStreamSeeds();
    ItemTextSeeds();
    MailSeeds();
    CalendarSeeds();
    DBRecordSeeds();
    ManagerSeeds();
    ClipboardSeeds();
    return 0;
}
