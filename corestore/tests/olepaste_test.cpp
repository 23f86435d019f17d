// "Embedded Object" and "Link Source" pasted as OLE object items: an object
// copied in one document (its storage put on the clipboard by the host) and
// another program's data object become items of a second document whose
// storage the data object wrote; the file they are saved in is read back by
// a fresh process of this program and the stored block by python3-olefile.
// A link keeps its data object; a format of neither kind and a data object
// that cannot write its object paste nothing and change nothing.
#include "corestore/document/DataFileDocument.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/managers/ClipboardManager.h"
#include "platform/com/com.h"
#include "platform/storage/persist.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/oledata.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/messages.h"
#include "servers/automation/Automation.h"
#include "servers/automation/QBXFileDataObj.h"

#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A drawing program's class, as its objects write it into their storage.
const CLSID kDrawingClass = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};

CLIPFORMAT Embedded() { return static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Embedded Object")); }
CLIPFORMAT LinkSource() { return static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Link Source")); }

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

void PutStream(IStorage* pStorage, const char16_t* pName, const std::string& bytes)
{
    testsupport::PutStream(pStorage, pName, std::vector<BYTE>(bytes.begin(), bytes.end()));
}

// The stream's bytes; empty without a storage or such a stream.
std::string ReadStream(IStorage* pStorage, const char16_t* pName)
{
    if (!pStorage)
        return {};
    const std::vector<BYTE> bytes = testsupport::StreamBytes(pStorage, pName);
    return std::string(bytes.begin(), bytes.end());
}

// "class stream,stream Contents=hex" of a storage; "none" without one.
std::string Describe(IStorage* pStorage)
{
    if (!pStorage)
        return "none";
    CLSID clsid {};
    ReadClassStg(pStorage, &clsid);
    std::string names;
    IEnumSTATSTG* pEnum = nullptr;
    if (pStorage->EnumElements(0, nullptr, 0, &pEnum) == S_OK) {
        STATSTG stat {};
        while (pEnum->Next(1, &stat, nullptr) == S_OK) {
            if (!names.empty())
                names += ",";
            for (const char16_t* p = stat.pwcsName; p && *p; ++p)
                names.push_back(static_cast<char>(*p));
            CoTaskMemFree(stat.pwcsName);
        }
        pEnum->Release();
    }
    return GuidToString(clsid) + " " + names + " Contents=" + Hex(ReadStream(pStorage, u"Contents"));
}

// One line per OLE item below the data file's item.
std::string DumpOleItems(CDataFileDocument& doc)
{
    std::string out;
    CElement* pFile = doc.GetFileItem();
    for (int i = 0; i < pFile->GetChildrenCount(0); ++i) {
        auto* pOle = dynamic_cast<COleNode*>(pFile->GetNode(i));
        if (!pOle)
            continue;
        const COleObjectData& object = pOle->GetOleObjectData();
        out += "type " + std::to_string(object.GetType()) + " init " + std::to_string(object.GetInitType()) + " " +
               Describe(object.GetStorage()) + "\n";
    }
    return out;
}

// Run by the tests in a fresh process: opens the file, checks it and writes
// the dump beside it.
TEST(OlePasteReader, DumpsTheOleItemsOfTheFile)
{
    const char* pPath = std::getenv("QBX_OLE_FILE");
    if (!pPath)
        GTEST_SKIP() << "runs in a child process only";
    ui::CScopedHeadlessPrompt prompt;
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(pPath, CDataFileDocument::Questions::DontAsk)) << doc.GetFailureText();
    EXPECT_TRUE(doc.CheckContents().empty());
    testsupport::WriteFile(std::string(pPath) + ".dump", DumpOleItems(doc));
}

// The bytes of a new storage made by the fill, as a compound file.
std::string CompoundFile(const std::function<void(IStorage*)>& fill)
{
    COleObjectData object;
    object.AllocateItemStorage();
    fill(object.GetStorage());
    object.GetStorage()->Commit(0);
    HGLOBAL hBytes = nullptr;
    STATSTG stat {};
    object.GetLockBytes()->Stat(&stat, STATFLAG_NONAME);
    GetHGlobalFromILockBytes(object.GetLockBytes(), &hBytes);
    return GlobalBlockBytes(hBytes).substr(0, stat.cbSize.LowPart);
}

HGLOBAL BlockOf(const std::string& bytes) { return GlobalBlockOf(bytes.data(), bytes.size()); }

// An object that offers "Embedded Object" but cannot write it, counting
// its references.
class CBrokenObject final : public IDataObject {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override { return --m_nRefs; }
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override
    {
        ++m_nAsked;
        return E_FAIL;
    }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        return format->cfFormat == Embedded() && (format->tymed & TYMED_ISTORAGE) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    ULONG m_nRefs = 1;
    int m_nAsked = 0;
};

// Two data files of ours and the host's main window, which puts an OLE
// item's storage on a data source as the desktop program does.
class OlePaste : public ::testing::Test {
protected:
    OlePaste()
        : m_Folder(testsupport::MakeTempFolder("olepaste")), m_Path(m_Folder + "/target.wd3"),
          m_Source(&m_Options), m_Target(&m_Options),
          m_hMain(CreateMessageWindow([](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
              if (message != WM_QBX_GET_AS_DATA_SOURCE)
                  return 0;
              const auto* pRequest = reinterpret_cast<const CGetAsDataSourceRequest*>(wParam);
              return pRequest && COleNode::PutOnDataSource(*pRequest) ? 1 : 0;
          }))
    {
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_Folder + "/att");
        SetMainWindow(m_hMain);
        RegisterAutomationClasses();
        EXPECT_EQ(m_Target.Create(m_Path), S_OK);
    }
    ~OlePaste() override
    {
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

    // An OLE item of the first document whose object is a drawing.
    COleNode* AddDrawing(const std::string& contents)
    {
        auto* pItem = dynamic_cast<COleNode*>(m_Source.GetDocument().CreateNode(NT_OLE, true));
        EXPECT_NE(pItem, nullptr);
        COleObjectData& object = pItem->GetOleObjectData();
        object.AllocateItemStorage();
        EXPECT_EQ(WriteClassStg(object.GetStorage(), kDrawingClass), S_OK);
        PutStream(object.GetStorage(), u"Contents", contents);
        // As the object's server does when it has saved itself.
        EXPECT_EQ(object.GetStorage()->Commit(0), S_OK);
        object.SetType(OT_EMBEDDED);
        m_Source.GetFileItem()->AddNode(pItem);
        return pItem;
    }

    // What the paste into the target's file item makes.
    CNodeVector Paste(COleDataObject& data, CLIPFORMAT cf)
    {
        CNodeVector pasted;
        m_Target.GetDocument().GetClipboardManager().PasteAsNodes(&data, m_Target.GetFileItem(), pasted, false, cf);
        return pasted;
    }

    std::string DumpInFreshProcess()
    {
        std::string output;
        const int rc = testsupport::RunProcess({"/usr/bin/env", "QBX_OLE_FILE=" + m_Path, testsupport::SelfPath(),
                                                "--gtest_filter=OlePasteReader.DumpsTheOleItemsOfTheFile"},
                                               &output);
        EXPECT_EQ(rc, 0) << output;
        return testsupport::ReadFile(m_Path + ".dump");
    }

    // Each OLE block of the data file's node streams (flags 1, the size,
    // the compound file) opened by olefile: its class and "Contents".
    std::string OlefileOfBlocks()
    {
        std::string output;
        const int rc = testsupport::RunProcess(
            {QBX_PYTHON3, "-c",
             "import io, olefile, struct, sys\n"
             "ole = olefile.OleFileIO(sys.argv[1])\n"
             "magic = bytes.fromhex('d0cf11e0a1b11ae1')\n"
             "for e in ole.listdir():\n"
             "    if not e[-1].isdigit():\n"
             "        continue\n"
             "    data = ole.openstream(e).read()\n"
             "    at = data.find(magic)\n"
             "    while at >= 8:\n"
             "        flags, size = struct.unpack('<iI', data[at - 8:at])\n"
             "        if flags == 1 and at + size <= len(data):\n"
             "            block = olefile.OleFileIO(io.BytesIO(data[at:at + size]))\n"
             "            print(block.root.clsid, block.openstream('Contents').read().hex())\n"
             "        at = data.find(magic, at + 1)\n",
             m_Path},
            &output);
        EXPECT_EQ(rc, 0) << output;
        return output;
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    testsupport::CFakeOptions m_Options;
    std::string m_Folder;
    std::string m_Path;
    CDataFileDocument m_Source;
    CDataFileDocument m_Target;
    HWND m_hMain;
};

TEST_F(OlePaste, AnObjectCopiedInOneDocumentBecomesAnOleItemOfAnotherThatSavesAndReloads)
{
    COleNode* pDrawing = AddDrawing("drawing bytes");
    ASSERT_TRUE(m_Source.GetDocument().GetClipboardManager().Copy(pDrawing, false));
    ASSERT_TRUE(IsClipboardFormatAvailable(Embedded()));

    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    CNodeVector pasted = Paste(data, Embedded());
    data.Release();
    ASSERT_EQ(pasted.size(), 1u);
    auto* pOle = dynamic_cast<COleNode*>(pasted.front());
    ASSERT_NE(pOle, nullptr);
    EXPECT_EQ(pOle->GetQBX(), &m_Target.GetDocument());
    const COleObjectData& object = pOle->GetOleObjectData();
    EXPECT_EQ(object.GetInitType(), COleObjectData::createFromData);
    EXPECT_EQ(object.GetType(), OT_EMBEDDED);
    EXPECT_NE(object.GetInitDataObject(), nullptr) << "the data object is kept";
    EXPECT_NE(object.GetStorage(), pDrawing->GetOleObjectData().GetStorage());
    EXPECT_EQ(Describe(object.GetStorage()), Describe(pDrawing->GetOleObjectData().GetStorage()));
    // The clipboard holds something else now: the item has its own object.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();

    m_Target.GetFileItem()->AddNode(pOle);
    ASSERT_EQ(m_Target.Save(), S_OK);
    const std::string drawing = "{6B29FC40-CA47-1067-B31D-00DD010662DA} Contents Contents=" + Hex("drawing bytes");
    EXPECT_EQ(DumpInFreshProcess(), "type 2 init 3 " + drawing + "\n");
    EXPECT_EQ(OlefileOfBlocks(), "6B29FC40-CA47-1067-B31D-00DD010662DA " + Hex("drawing bytes") + "\n");
}

// Another program's object (the embedded-file object) offers a file drop
// besides: the best format is the embedding, written by the object itself.
TEST_F(OlePaste, AnotherProgramsObjectPastesAsTheEmbeddingItWritesItself)
{
    CComPtr<IQBXFileDataObj> pFileObject;
    ASSERT_EQ(CreateQBXFileDataObj(nullptr, IID_IQBXFileDataObj, reinterpret_cast<void**>(&pFileObject)), S_OK);
    BSTR path = SysAllocStringUtf8("/srv/docs/plan.odt");
    ASSERT_EQ(pFileObject->put_FilePath(path), S_OK);
    SysFreeString(path);
    IDataObject* pData = nullptr;
    ASSERT_EQ(pFileObject->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&pData)), S_OK);
    // What the object writes into a storage of its own.
    COleObjectData itself;
    itself.SetInitDataObject(pData);
    ASSERT_TRUE(itself.CreateStorageFromInitDataObject());
    const std::string contents = ReadStream(itself.GetStorage(), u"Contents");
    ASSERT_NE(contents.find("p\0l\0a\0n\0", 0, 8), std::string::npos) << "the path is in its saved form";

    COleDataObject data;
    data.Attach(pData);
    ASSERT_TRUE(data.IsDataAvailable(CF_HDROP));
    CNodeVector pasted = Paste(data, 0);
    data.Release();
    ASSERT_EQ(pasted.size(), 1u);
    auto* pOle = dynamic_cast<COleNode*>(pasted.front());
    ASSERT_NE(pOle, nullptr) << pasted.front()->NodeTypeName();
    EXPECT_EQ(pOle->GetOleObjectData().GetInitDataObject(), static_cast<IDataObject*>(pData));
    m_Target.GetFileItem()->AddNode(pOle);
    ASSERT_EQ(m_Target.Save(), S_OK);
    const std::string cls = GuidToString(CLSID_QBXFileDataObj);
    EXPECT_EQ(DumpInFreshProcess(), "type 2 init 3 " + cls + " Contents Contents=" + Hex(contents) + "\n");
    EXPECT_EQ(OlefileOfBlocks(), cls.substr(1, 36) + " " + Hex(contents) + "\n");
}

// Which kind of object the offered and asked formats give.
struct KindCase {
    const char* name;
    bool bEmbeddedOffered;
    bool bLinkOffered;
    bool bAskLink;   // else format 0
    OLE_OBJTYPE type;
    std::int32_t initType;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class OlePasteKinds : public OlePaste, public ::testing::WithParamInterface<KindCase> {};

TEST_P(OlePasteKinds, GiveAnEmbeddingWithItsStorageOrALinkKeepingItsSource)
{
    const KindCase& c = GetParam();
    IDataObject* pKept = nullptr;
    {
        COleDataSource source;
        if (c.bEmbeddedOffered)
            source.CacheGlobalData(Embedded(), BlockOf(CompoundFile([](IStorage* pStorage) {
                                       WriteClassStg(pStorage, kDrawingClass);
                                       PutStream(pStorage, u"Contents", "sketch");
                                   })));
        if (c.bLinkOffered)
            source.CacheGlobalData(LinkSource(), BlockOf("moniker of /srv/sketch.odg"));
        COleDataObject data;
        data.Attach(&source);
        CNodeVector pasted = Paste(data, c.bAskLink ? LinkSource() : 0);
        ASSERT_EQ(pasted.size(), 1u);
        auto* pOle = dynamic_cast<COleNode*>(pasted.front());
        ASSERT_NE(pOle, nullptr);
        const COleObjectData& object = pOle->GetOleObjectData();
        EXPECT_EQ(object.GetType(), c.type);
        EXPECT_EQ(object.GetInitType(), c.initType);
        EXPECT_EQ(object.GetStorage() != nullptr, c.type == OT_EMBEDDED);
        if (object.GetStorage()) {
            EXPECT_EQ(ReadStream(object.GetStorage(), u"Contents"), "sketch");
        }
        pKept = object.GetInitDataObject();
        ASSERT_NE(pKept, nullptr);
        m_Target.GetFileItem()->AddNode(pOle);
    }
    // The source is gone; what it offered is still there.
    FORMATETC etc;
    etc.cfFormat = c.type == OT_LINK ? LinkSource() : Embedded();
    etc.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium;
    ASSERT_EQ(pKept->GetData(&etc, &medium), S_OK);
    if (c.type == OT_LINK) {
        EXPECT_EQ(GlobalBlockBytes(medium.hGlobal), "moniker of /srv/sketch.odg");
    }
    ReleaseStgMedium(&medium);

    ASSERT_EQ(m_Target.Save(), S_OK);
    const std::string stored = c.type == OT_LINK
                                   ? "none"
                                   : "{6B29FC40-CA47-1067-B31D-00DD010662DA} Contents Contents=" + Hex("sketch");
    EXPECT_EQ(DumpInFreshProcess(), "type " + std::to_string(c.type) + " init " + std::to_string(c.initType) + " " +
                                        stored + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Formats, OlePasteKinds,
    ::testing::Values(KindCase {"embeddedObject", true, false, false, OT_EMBEDDED, COleObjectData::createFromData},
                      KindCase {"linkSourceAlone", false, true, false, OT_LINK, COleObjectData::createLinkFromData},
                      KindCase {"bothTheEmbeddingFirst", true, true, false, OT_EMBEDDED,
                                COleObjectData::createFromData},
                      KindCase {"bothAskedForTheLink", true, true, true, OT_LINK,
                                COleObjectData::createLinkFromData}),
    [](const auto& info) { return std::string(info.param.name); });

// Pastes that give no item: the document keeps what it had.
struct RefusalCase {
    const char* name;
    // Offers on the source, or gives an object of its own to attach.
    std::function<IDataObject*(COleDataSource&)> offer;
    bool bAskDescriptor;   // else format 0
    int nWritesAsked;      // of the object that cannot write itself
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class OlePasteRefusals : public OlePaste, public ::testing::WithParamInterface<RefusalCase> {};

CBrokenObject g_Broken;

TEST_P(OlePasteRefusals, MakeNoItemAndChangeNothing)
{
    const RefusalCase& c = GetParam();
    CQBX& doc = m_Target.GetDocument();
    const std::size_t nItems = doc.GetNodeMapCount();
    const ULONG nBrokenRefs = g_Broken.m_nRefs;
    const int nAsked = g_Broken.m_nAsked;
    COleDataSource source;
    COleDataObject data;
    if (IDataObject* pOwn = c.offer(source))
        data.Attach(pOwn, FALSE);
    else
        data.Attach(&source);
    const CLIPFORMAT descriptor = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Object Descriptor"));
    EXPECT_TRUE(Paste(data, c.bAskDescriptor ? descriptor : 0).empty());
    EXPECT_EQ(doc.GetNodeMapCount(), nItems);
    EXPECT_EQ(m_Target.GetFileItem()->GetChildrenCount(0), 0);
    EXPECT_EQ(g_Broken.m_nAsked - nAsked, c.nWritesAsked);
    EXPECT_EQ(g_Broken.m_nRefs, nBrokenRefs) << "the item that was not kept let the object go";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, OlePasteRefusals,
    ::testing::Values(
        RefusalCase {"aFormatOfNeitherKind",
                     [](COleDataSource& source) -> IDataObject* {
                         source.CacheGlobalData(Embedded(), BlockOf(CompoundFile([](IStorage*) {})));
                         source.CacheGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Object Descriptor")),
                                                BlockOf(std::string(52, '\0')));
                         return nullptr;
                     },
                     true, 0},
        RefusalCase {"anEmbeddingThatIsNoCompoundFile",
                     [](COleDataSource& source) -> IDataObject* {
                         source.CacheGlobalData(Embedded(), BlockOf("not a compound file, only words"));
                         return nullptr;
                     },
                     false, 0},
        RefusalCase {"anObjectThatCannotWriteItself", [](COleDataSource&) -> IDataObject* { return &g_Broken; },
                     false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
