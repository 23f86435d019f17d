// The OLE object window: a compound file that libgsf packs from streams
// Python wrote shows its cached bitmap at its own size from the top left,
// pixel for pixel as python3-pil reads the same bitmap; an object without a
// picture shows its icon; a double click opens a packaged document's private
// copy and never a program; saving an unchanged object keeps its storage;
// the clipboard gets the embedding, its descriptor and the picture; an object
// of a class cannot be made; the record of the object active in place.
#include "itempanes/OleObjectWnd.h"

#include "itempanes/tests/canvas_dc.h"
#include "itempanes/tests/window_fixture.h"

#include "foundation/QBXException.h"
#include "platform/ui/datasource.h"
#include "platform/ui/oledata.h"
#include "platform/ui/opener.h"
#include "tests/support/assertions.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

using namespace itempanes_test;

namespace {

// A 4 x 2 bitmap of 24 bits, its rows bottom-up, as the presentation
// stream "\x02OlePres000" (106 x 53 HIMETRIC: its pixels at 96 dpi) and as
// a BMP file for Pillow; then gsf packs the streams. Pillow's pixels are
// printed as "x,y r g b" lines.
const char kScript[] = R"PY(
import os, struct, sys
from PIL import Image
folder, kind = sys.argv[1], sys.argv[2]
def prefixed(text):
    return struct.pack('<I', len(text) + 1) + text + b'\0'
compobj = struct.pack('<III', 0xFFFE0001, 0xA03, 0xFFFFFFFF) + bytes(16)
compobj += prefixed(b'Sketch') + struct.pack('<I', 0) + prefixed(b'Sketch.1')
names = [os.path.join(folder, '\x01CompObj')]
open(names[0], 'wb').write(compobj)
if kind == 'dib':
    colours = [[(200, 10, 10), (10, 200, 10), (10, 10, 200), (250, 250, 0)],
               [(0, 0, 0), (120, 60, 30), (30, 60, 120), (0, 250, 250)]]
    rows = b''
    for row in reversed(colours):
        rows += b''.join(bytes([b, g, r]) for (r, g, b) in row)
    dib = struct.pack('<IiiHHIIiiII', 40, 4, 2, 1, 24, 0, len(rows), 3780, 3780, 0, 0) + rows
    pres = struct.pack('<III', 0xFFFFFFFF, 8, 4) + struct.pack('<IiIIIII', 1, -1, 2, 0, 106, 53, len(dib)) + dib
    names.append(os.path.join(folder, '\x02OlePres000'))
    open(names[1], 'wb').write(pres)
    bmp = os.path.join(folder, 'same.bmp')
    open(bmp, 'wb').write(b'BM' + struct.pack('<IHHI', 14 + len(dib), 0, 0, 54) + dib)
    im = Image.open(bmp).convert('RGB')
    for y in range(im.size[1]):
        for x in range(im.size[0]):
            print('%d,%d %d %d %d' % ((x, y) + im.getpixel((x, y))))
import subprocess
subprocess.run(['gsf', 'createole', os.path.join(folder, 'object.ole')] + names, check=True,
               stdout=subprocess.DEVNULL)
)PY";

// Builds OLE items from compound files made outside the program, so the window is checked against
// independent readers and writers. AddObject runs the script, loads the packed file into memory,
// copies it into a new node and hangs that node into the data file. A test then opens a window on
// the node with Make and looks at the painted pixels, the stored bytes or the calls that reach a
// recording object.
class OleObjectWindow : public WindowFixture {
protected:
    // An OLE item whose storage is a copy of the compound file made by gsf;
    // Pillow's pixels of its bitmap.
    COleNode* AddObject(const std::string& kind, std::string* pillow = nullptr)
    {
        // The kind selects the streams. "dib" adds the picture stream and prints the pixels;
        // another word, such as "none", leaves the stream with the class name alone.
        const std::string folder = testsupport::MakeTempFolder("ole");
        std::string output;
        // The script runs gsf with check=True, so a failed packing also ends Python with an error
        // and shows here. The standard output of gsf is discarded, which keeps its messages out of
        // the pixel lines that a test parses.
        EXPECT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c", kScript, folder, kind}, &output), 0) << output;
        if (pillow)
            *pillow = output;
        const std::string bytes = testsupport::ReadFile(folder + "/object.ole");
        ILockBytes* lockBytes = nullptr;
        IStorage* storage = nullptr;
        // TRUE ties the memory block to the lock bytes: it is freed with their last reference, so
        // there is no handle to clean up here.
        EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes), S_OK);
        ULONG written = 0;
        lockBytes->WriteAt(ULARGE_INTEGER {}, bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        EXPECT_EQ(StgOpenStorageOnILockBytes(lockBytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                             &storage),
                  S_OK);
        auto* node = dynamic_cast<COleNode*>(Doc().CreateNode(NT_OLE, true));
        EXPECT_EQ(node->GetOleObjectData().CopyStorage(storage), 1);
        // The node has its own copy by now, so the local references can go, the storage before the
        // bytes it lies on.
        storage->Release();
        lockBytes->Release();
        // The node joins the tree after its storage is filled, so a window opened on it finds a
        // complete object.
        m_File.GetFileItem()->AddNode(node);
        return node;
    }
    // Copies the raw bytes under the storage, so two states can be compared whole, including the
    // parts that no stream shows.
    static std::string StorageBytes(const COleObjectData& data)
    {
        ILockBytes* lockBytes = data.GetLockBytes();
        STATSTG stat {};
        // With STATFLAG_NONAME no name string is allocated, so nothing in the result has to be
        // freed.
        lockBytes->Stat(&stat, STATFLAG_NONAME);
        std::string bytes(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
        ULONG read = 0;
        lockBytes->ReadAt(ULARGE_INTEGER {}, bytes.data(), static_cast<ULONG>(bytes.size()), &read);
        return bytes;
    }
    // Runs before the members are destroyed, so a window left open by a test goes while its node
    // still exists. The check covers tests that made no window in m_Wnd.
    void TearDown() override
    {
        if (m_Wnd.GetSafeHwnd())
            m_Wnd.DestroyWindow();
    }
    COleObjectWnd m_Wnd;
};

TEST_F(OleObjectWindow, ACachedBitmapIsDrawnAtItsSizeAsPillowReadsIt)
{
    std::string pillow;
    COleNode* node = AddObject("dib", &pillow);
    ASSERT_TRUE(Make(m_Wnd, node, RECT {0, 0, 60, 40}));
    EXPECT_EQ(node->GetOleObjectType(), OT_EMBEDDED);
    EXPECT_EQ(m_Wnd.GetItemState(), COleObject::loadedState);
    RECT client {};
    m_Wnd.GetClientRect(&client);
    // At 96 dpi the stream's extent of 106 x 53 HIMETRIC gives the bitmap's own size: 106 * 96 /
    // 2540 is about 4 pixels and 53 * 96 / 2540 about 2. The picture is therefore not scaled, and
    // pixels can be compared one to one.
    CanvasDC canvas(96, client.right, client.bottom);
    PaintInto(m_Wnd, canvas.dc);
    std::istringstream lines(pillow);
    std::string place;
    int r = 0, g = 0, b = 0, count = 0;
    while (lines >> place >> r >> g >> b) {
        // A place such as "3,1" is read as one word, since it holds no space. The first stoi stops
        // at the comma and gives 3; the second starts behind it and gives 1.
        const int x = std::stoi(place), y = std::stoi(place.substr(place.find(',') + 1));
        EXPECT_EQ(GetPixel(canvas.dc, x, y), RGB(r, g, b)) << place;
        ++count;
    }
    // 4 x 2 pixels make 8 lines. Without this count, empty output would skip the loop and the test
    // would pass without comparing anything.
    EXPECT_EQ(count, 8);
    // Beyond its natural size (4 x 2 pixels) the client stays white.
    EXPECT_EQ(GetPixel(canvas.dc, 4, 0), RGB(255, 255, 255));
    // The picture's last pixel is (3, 1), so column 4 and row 2 are the first ones outside it.
    EXPECT_EQ(GetPixel(canvas.dc, 0, 2), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas.dc, client.right - 1, client.bottom - 1), RGB(255, 255, 255));
}

// Shown in its program's window (as the program tells the site), the
// object is hatched over and the item marked changed.
TEST_F(OleObjectWindow, AnObjectOpenInItsProgramIsHatched)
{
    COleNode* node = AddObject("dib");
    ASSERT_TRUE(Make(m_Wnd, node, RECT {0, 0, 60, 40}));
    // The save clears the item's dirty flag, so the flag found below was set by OnShowWindow.
    ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
    ASSERT_EQ(m_Wnd.OnShowWindow(TRUE), S_OK);
    EXPECT_EQ(m_Wnd.GetItemState(), COleObject::openState);
    EXPECT_TRUE(node->IsDirty());
    CanvasDC canvas(96, 60, 40);
    PaintInto(m_Wnd, canvas.dc);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(200, 10, 10));
    // The hatch runs diagonally. The black points tested lie where x + y is 3 or 51, the untouched
    // ones where it is 0, 2 or 50. Without the hatch this pixel would be (250, 250, 0) from the
    // bitmap, so the lines are drawn over the picture and also over the white around it.
    EXPECT_EQ(GetPixel(canvas.dc, 3, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), RGB(120, 60, 30));
    EXPECT_EQ(GetPixel(canvas.dc, 2, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc, 30, 20), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas.dc, 31, 20), RGB(0, 0, 0));
    ASSERT_EQ(m_Wnd.OnShowWindow(FALSE), S_OK);
    EXPECT_EQ(m_Wnd.GetItemState(), COleObject::loadedState);
}

TEST_F(OleObjectWindow, WithoutAPictureItShowsItsIcon)
{
    COleNode* node = AddObject("none");
    ASSERT_TRUE(Make(m_Wnd, node, RECT {0, 0, 160, 100}));
    // A missing picture stream is a normal case and leaves no read error.
    EXPECT_EQ(m_Wnd.GetReadError(), "");
    CanvasDC canvas(96, 160, 100);
    PaintInto(m_Wnd, canvas.dc);
    // Takes the bounds of one grey within the top left corner. The minimum size tells a drawn icon
    // from a few stray pixels of that colour.
    const RECT ink = canvas.BoundsOf(RGB(64, 64, 64), RECT {0, 0, 40, 40});
    EXPECT_GT(ink.right - ink.left, 16);
    EXPECT_GT(ink.bottom - ink.top, 24);
}

TEST_F(OleObjectWindow, AnUnchangedObjectSavesIntoTheSameBytes)
{
    COleNode* node = AddObject("dib");
    // Taken before the window opens, so loading the object must leave the storage as it was just
    // as saving must.
    const std::string before = StorageBytes(node->GetOleObjectData());
    ASSERT_TRUE(Make(m_Wnd, node));
    m_Wnd.SaveContent();
    EXPECT_EQ(StorageBytes(node->GetOleObjectData()), before);
}

TEST_F(OleObjectWindow, ADoubleClickOpensAPrivateCopyAndNeverAProgram)
{
    // Both files take the same way into a package and through the double click; the name's ending
    // is what separates the document from the script, as the bytes are the same.
    for (const auto& [name, opened] : {std::pair {"agenda.pdf", true}, std::pair {"setup.sh", false}}) {
        SCOPED_TRACE(name);
        const std::string path = m_sRoot + "/" + name;
        testsupport::WriteFile(path, "%PDF or a script");
        auto* node = dynamic_cast<COleNode*>(Doc().CreateNode(NT_OLE, true));
        ASSERT_TRUE(node->GetOleObjectData().CreatePackageFromFile(path));
        m_File.GetFileItem()->AddNode(node);
        COleObjectWnd wnd;
        ASSERT_TRUE(Make(wnd, node));
        // Records what is handed to the opener while it is in scope. Each round has its own, so
        // the targets of the first file cannot count for the second.
        ui::CScopedRecordingOpener opener;
        wnd.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, 20));
        const std::vector<std::string> targets = opener.GetTargets();
        // An ASSERT and not an EXPECT, because targets[0] is read next and must exist.
        ASSERT_EQ(targets.size(), opened ? 1u : 0u);
        if (opened) {
            // A different path with the same content shows that the opener got a copy, so the
            // packaged source file is not what the reader opens.
            EXPECT_NE(targets[0], path);
            EXPECT_EQ(testsupport::ReadFile(targets[0]), "%PDF or a script");
        } else {
            // The refusal must tell the user why: nothing reaches the opener, and the last prompt
            // gives the reason.
            ASSERT_FALSE(Prompts().empty());
            EXPECT_NE(Prompts().back().find("is a program or a script"), std::string::npos);
        }
        wnd.DestroyWindow();
    }
}

TEST_F(OleObjectWindow, TheClipboardGetsTheEmbeddingItsDescriptorAndPicture)
{
    COleNode* node = AddObject("dib");
    ASSERT_TRUE(Make(m_Wnd, node));
    COleDataSource other;
    // A request for a format the window does not offer is turned down. It uses a data source of
    // its own, so nothing it might leave there can satisfy the checks below.
    EXPECT_FALSE(m_Wnd.GetAsDataSource(&other, CF_TEXT));
    COleDataSource source;
    // Format 0 asks for no particular format, and the source then holds the embedding, the
    // descriptor and the picture together.
    ASSERT_TRUE(m_Wnd.GetAsDataSource(&source, 0));
    COleDataObject data;
    // The data object reads the source directly, so the system clipboard is not involved.
    data.Attach(&source);
    EXPECT_TRUE(data.IsDataAvailable(CF_DIB));
    EXPECT_TRUE(data.IsDataAvailable(static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Object Descriptor"))));
    HGLOBAL embedded = data.GetGlobalData(COleNode::GetEmbeddedObjectFormat());
    ASSERT_NE(embedded, nullptr);
    IStorage* storage = nullptr;
    // The embedding travels as a memory block holding a compound file. Opening it as a storage and
    // loading an object from it shows that the copy is complete enough to be pasted.
    ASSERT_EQ(OpenStorageOnBlock(embedded, &storage), S_OK);
    IUnknown* copy = nullptr;
    ASSERT_EQ(OleLoad(storage, IID_IUnknown, nullptr, reinterpret_cast<void**>(&copy)), S_OK);
    IEmbeddedObjectFacts* facts = nullptr;
    ASSERT_EQ(copy->QueryInterface(IID_IEmbeddedObjectFacts, reinterpret_cast<void**>(&facts)), S_OK);
    // "Sketch" is the first of the two names the script writes into the class stream; the second,
    // "Sketch.1", must not be the one shown.
    EXPECT_EQ(facts->GetDisplayName(), "Sketch");
    facts->Release();
    copy->Release();
    storage->Release();
}

TEST_F(OleObjectWindow, AnObjectOfAClassIsNotMadeAndLeavesNoWindow)
{
    auto* node = dynamic_cast<COleNode*>(Doc().CreateNode(NT_OLE, true));
    // The node is told to create a new object and gets just a class id: no storage and no file to
    // take content from.
    node->GetOleObjectData().SetInitType(COleObjectData::createNewItem);
    node->GetOleObjectData().SetInitCLSID(CLSID {0x12345678, 1, 2, {3}});
    m_File.GetFileItem()->AddNode(node);
    EXPECT_FALSE(Make(m_Wnd, node));
    // A failed creation leaves no half-made storage in the node.
    EXPECT_EQ(node->GetOleObjectData().GetStorage(), nullptr);
}

TEST_F(OleObjectWindow, ChangeCodesMarkTheItemOrRaise)
{
    COleNode* node = AddObject("dib");
    ASSERT_TRUE(Make(m_Wnd, node));
    // The item must be clean first, or the codes tried below could not be told apart by its dirty
    // flag.
    ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
    EXPECT_FALSE(node->IsDirty());
    // Tried before the saved code: that one sets the flag, after which a code that leaves the flag
    // alone would prove nothing.
    m_Wnd.OnChange(COleObject::closed, 0);
    EXPECT_FALSE(node->IsDirty());
    m_Wnd.OnChange(COleObject::saved, 0);
    EXPECT_TRUE(node->IsDirty());
    // Must be in place before the call, since it takes in the assertion that OnChange raises along
    // with the exception. The text has to match in full, and exactly one assertion is allowed.
    testsupport::CExpectedAssertions expected({"FALSE"}, testsupport::CExpectedAssertions::Match::Whole);
    EXPECT_THROW(m_Wnd.OnChange(COleObject::renamed, 0), CQBXException);
    EXPECT_EQ(expected.Seen().size(), 1u);
}

// A window smaller than 2000 HIMETRIC in a dimension never hands the object
// a negative extent when a verb runs; the verb gets the client rectangle.
TEST_F(OleObjectWindow, AVerbInASmallWindowPassesNoNegativeExtent)
{
    // An object that notes the verbs and extents it receives and answers the other calls with the
    // least that will do. It lives on the stack, so AddRef and Release return constants and
    // control no lifetime.
    struct CRecorder final : IOleObject {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
        HRESULT GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
        HRESULT Close(DWORD) override { return S_OK; }
        HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, const RECT* rect) override
        {
            verbs.push_back(verb);
            position = rect ? *rect : RECT {};
            return S_OK;
        }
        HRESULT SetExtent(DWORD, SIZEL* size) override
        {
            // The size is copied because the pointer belongs to the caller and is good for the
            // length of the call.
            extents.push_back(*size);
            return S_OK;
        }
        HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
        HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
        HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
        HRESULT GetUserClassID(CLSID*) override { return E_NOTIMPL; }
        HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
        std::vector<LONG> verbs;
        std::vector<SIZEL> extents;
        RECT position {};
    } recorder;
    struct CSwappingWnd final : COleObjectWnd {
        // Exchanges the window's object pointer without touching reference counts, and m_pKept
        // holds whatever was replaced. After Swap(&recorder) that is the real object, so
        // Swap(m_pKept) puts it back.
        void Swap(IOleObject* object) { std::swap(m_lpObject, object); m_pKept = object; }
        IOleObject* m_pKept = nullptr;
    } wnd;
    COleNode* node = AddObject("dib");
    // 60 x 100 pixels: 1588 x 2646 HIMETRIC.
    ASSERT_TRUE(Make(wnd, node, RECT {0, 0, 60, 100}));
    wnd.Swap(&recorder);
    EXPECT_TRUE(wnd.RunVerb(OLEIVERB_PRIMARY, nullptr));
    // The real object returns before the window is destroyed, so the window lets go of the object
    // it loaded and not of the recorder.
    wnd.Swap(wnd.m_pKept);
    ASSERT_EQ(recorder.extents.size(), 1u);
    // Running a verb takes 2000 HIMETRIC off each dimension and stops at zero: 1588 - 2000 would
    // be -412 and becomes 0, while 2646 - 2000 leaves 646.
    EXPECT_EQ(recorder.extents[0].cx, 0);
    EXPECT_EQ(recorder.extents[0].cy, 646);
    EXPECT_EQ(recorder.verbs, std::vector<LONG> {OLEIVERB_PRIMARY});
    // The verb's rectangle is the client area in pixels, without the reduction applied to the
    // extent.
    EXPECT_EQ(recorder.position.right, 60);
    EXPECT_EQ(recorder.position.bottom, 100);
    wnd.DestroyWindow();
}

// What the object announced as active in place is forgotten by the next
// in-place object; a null handle pointer raises and touches nothing.
TEST_F(OleObjectWindow, AnotherInPlaceObjectForgetsTheActiveOne)
{
    struct CActive final : IOleInPlaceActiveObject {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override { return --refs; }
        HRESULT GetWindow(HWND*) override { return E_FAIL; }
        HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
        HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
        HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
        HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
        HRESULT EnableModeless(BOOL) override { return S_OK; }
        // The count starts at 1 for the test's own hold. SetActiveObject must raise it to 2, and
        // forgetting the object must bring it back to 1.
        ULONG refs = 1;
    } active;
    COleNode* node = AddObject("dib");
    ASSERT_TRUE(Make(m_Wnd, node));
    ASSERT_EQ(m_Wnd.SetActiveObject(&active), S_OK);
    EXPECT_EQ(COleInPlaceObject::GetActiveInPlaceObject(), &active);
    EXPECT_EQ(active.refs, 2u);
    {
        // Constructing a second window is enough to clear the record; it needs no node and no
        // window handle. The record is shared by the windows, not kept in each.
        COleObjectWnd another;
        EXPECT_EQ(COleInPlaceObject::GetActiveInPlaceObject(), nullptr);
        EXPECT_FALSE(COleInPlaceObject::IsOleObjectActive());
    }
    EXPECT_EQ(active.refs, 1u);
    {
        // Limited to its own block, so the expected assertion covers the null pointer call and not
        // the valid one after it.
        testsupport::CExpectedAssertions expected({"NULL != phwnd"}, testsupport::CExpectedAssertions::Match::Whole);
        EXPECT_THROW(m_Wnd.GetSiteWindow(nullptr), CQBXException);
    }
    HWND site = nullptr;
    EXPECT_EQ(m_Wnd.GetSiteWindow(&site), S_OK);
    EXPECT_EQ(site, m_Wnd.GetSafeHwnd());
}

// An object of another program as its program would activate it in place:
// through the site it is given and the frame that site names.
class CInPlaceServer final : public IOleObject, public IOleInPlaceObject, public IOleInPlaceActiveObject {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // Noted before it is decided, so refused interfaces are on record too. The activation test
        // depends on this to see that IPersistStorage was asked for.
        asked.push_back(iid);
        *object = nullptr;
        // Three bases each bring an IUnknown, so one of them has to speak for the object. IUnknown
        // is answered through IOleObject each time, which keeps the object's identity the same for
        // all callers.
        if (iid == IID_IUnknown || iid == IID_IOleObject)
            *object = static_cast<IOleObject*>(this);
        else if (iid == IID_IOleInPlaceObject)
            *object = static_cast<IOleInPlaceObject*>(this);
        else if (iid == IID_IOleInPlaceActiveObject)
            *object = static_cast<IOleInPlaceActiveObject*>(this);
        else
            return E_NOINTERFACE;
        // The pointer handed out carries a reference that the caller must give back; the test
        // checks at the end that the count is 1 again.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, because the server is a local of the test.
    ULONG Release() override { return --refs; }
    // IOleObject
    HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
    HRESULT GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    HRESULT Close(DWORD) override { return S_OK; }
    // Acts out the object's side of the activation inside the container's call: ask the site for
    // permission, take its frame and rectangles, announce itself as active, try to get border
    // space, then report its user interface. The container is thus called back before DoVerb
    // returns.
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite* client, LONG, HWND, const RECT*) override
    {
        verbs.push_back(verb);
        // Other verbs are recorded and change nothing, so the verb sent on leaving cannot activate
        // the object again.
        if (verb != OLEIVERB_PRIMARY || !client)
            return S_OK;
        IOleInPlaceSite* place = nullptr;
        if (FAILED(client->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&place))))
            return E_NOINTERFACE;
        // Both answers are compared with S_OK because a refusal comes as S_FALSE, which SUCCEEDED
        // would accept. The || keeps OnInPlaceActivate from being called once permission was
        // denied.
        if (place->CanInPlaceActivate() != S_OK || place->OnInPlaceActivate() != S_OK) {
            place->Release();
            return S_OK;
        }
        // The reference moves into the member and is held until InPlaceDeactivate. A site that is
        // not null therefore also tells the test that activation went through.
        site = place;
        IOleInPlaceUIWindow* document = nullptr;
        // The frame comes with a reference as well, which InPlaceDeactivate releases.
        EXPECT_EQ(site->GetWindowContext(&frame, &document, &position, &clip, &info), S_OK);
        EXPECT_EQ(document, nullptr) << "no window of a document";
        frame->SetActiveObject(this, nullptr);
        // Asks for 24 pixels along the top, the second field, and must be refused. The null
        // pointer that follows says the object puts no tools in the frame, and that is accepted.
        BORDERWIDTHS tools {0, 24, 0, 0};
        borderAnswer = frame->SetBorderSpace(&tools);
        emptyBorderAnswer = frame->SetBorderSpace(nullptr);
        site->OnUIActivate();
        return S_OK;
    }
    HRESULT SetExtent(DWORD, SIZEL* size) override
    {
        extents.push_back(*size);
        return S_OK;
    }
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    // IOleWindow of both: the program's editing window.
    HRESULT GetWindow(HWND* window) override
    {
        *window = editor;
        return S_OK;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceObject
    HRESULT InPlaceDeactivate() override
    {
        // Undoes the activation from the inside out: user interface first, then the place in the
        // window, then the frame's record of the active object. The references go last, because
        // these calls still need both pointers.
        site->OnUIDeactivate(FALSE);
        site->OnInPlaceDeactivate();
        frame->SetActiveObject(nullptr, nullptr);
        site->Release();
        frame->Release();
        site = nullptr;
        frame = nullptr;
        return S_OK;
    }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(const RECT* pos, const RECT* clipped) override
    {
        // Both rectangles are copied, as the pointers are good for this call only. The pair holds
        // the position first and the clipping second.
        rects.emplace_back(*pos, *clipped);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    // IOleInPlaceActiveObject
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }

    ULONG refs = 1;
    HWND editor = nullptr;
    std::vector<IID> asked;
    std::vector<LONG> verbs;
    std::vector<SIZEL> extents;
    std::vector<std::pair<RECT, RECT>> rects;
    IOleInPlaceSite* site = nullptr;
    IOleInPlaceFrame* frame = nullptr;
    RECT position {}, clip {};
    OLEINPLACEFRAMEINFO info {};
    // Each starts with a value the test does not expect, so a border request that was never made
    // fails the test instead of passing unnoticed.
    HRESULT borderAnswer = S_OK, emptyBorderAnswer = E_FAIL;
};

// RECT has no comparison operator, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The container's side of activation in place, with an object that asks
// for it as another program's would: its site and frame, the record of the
// active object, the object's rectangles, the focus, and on leaving, the
// object sized to the window and saved. No program here activates in place;
// this is what one would meet.
TEST_F(OleObjectWindow, AnObjectThatAsksIsActivatedInPlaceAndSavedWhenItLeaves)
{
    struct CSwappingWnd final : COleObjectWnd {
        // Swaps the object without changing reference counts, so the count checked on the server
        // at the end contains just what the container took and returned.
        void Swap(IOleObject* object) { std::swap(m_lpObject, object); m_pKept = object; }
        IOleObject* m_pKept = nullptr;
    } wnd;
    CInPlaceServer server;
    COleNode* node = AddObject("dib");
    ASSERT_TRUE(Make(wnd, node, RECT {0, 0, 200, 120}));
    // A child of the item window that plays the program's editing window. The server reports its
    // handle from GetWindow, and the focus is expected to arrive there.
    CWnd editor;
    ASSERT_TRUE(editor.CreateEx(0, WS_CHILD | WS_VISIBLE, "editor", RECT {10, 10, 50, 30}, &wnd, 7));
    server.editor = editor.GetSafeHwnd();
    wnd.Swap(&server);
    RECT client {};
    wnd.GetClientRect(&client);

    // The double click runs the primary verb, and the server answers from within it by activating
    // itself, so everything checked next has happened when SendMessage returns.
    wnd.SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(20, 20));
    ASSERT_NE(server.site, nullptr) << "the object was let in";
    EXPECT_TRUE(COleInPlaceObject::IsOleObjectActive());
    // The casts pick the base that matches each record. The server's interfaces lie at different
    // addresses, so the same object has a different pointer for each.
    EXPECT_EQ(COleInPlaceObject::GetInPlaceObject(), static_cast<IOleInPlaceObject*>(&server));
    EXPECT_EQ(COleInPlaceObject::GetActiveInPlaceObject(), static_cast<IOleInPlaceActiveObject*>(&server));
    // The main window is told once, with true for entering and the item window's handle; leaving
    // adds a second entry with false.
    ASSERT_EQ(m_Frame.m_inPlace.size(), 1u);
    EXPECT_TRUE(m_Frame.m_inPlace[0].first);
    EXPECT_EQ(m_Frame.m_inPlace[0].second, wnd.GetSafeHwnd());
    // The site's window is the item window's, the frame's the main window.
    HWND reported = nullptr;
    ASSERT_EQ(server.site->GetWindow(&reported), S_OK);
    EXPECT_EQ(reported, wnd.GetSafeHwnd());
    ASSERT_EQ(server.frame->GetWindow(&reported), S_OK);
    EXPECT_EQ(reported, wnd.GetFrameHwnd());
    EXPECT_EQ(server.info.hwndFrame, wnd.GetFrameHwnd());
    EXPECT_EQ(server.info.cb, 20u);
    EXPECT_FALSE(server.info.fMDIApp);
    // At activation the object is offered the whole client area; the margin for the thumbs comes
    // in when the window is painted.
    EXPECT_TRUE(SameRect(server.position, client));
    EXPECT_TRUE(SameRect(server.clip, RECT {0, 0, 32767, 32767}));
    EXPECT_EQ(server.borderAnswer, OLE_E_INVALIDRECT) << "the frame lends no space for tools";
    EXPECT_EQ(server.emptyBorderAnswer, S_OK);

    // Drawing hands the object its rectangles: first the window less the
    // thumbs' room, then where the object asked to be.
    CanvasDC canvas(96, client.right, client.bottom);
    PaintInto(wnd, canvas.dc);
    ASSERT_FALSE(server.rects.empty());
    // The margin is two thumb widths on each side, so the position is four thumbs narrower and
    // lower than the client area, while the clipping rectangle stays the full client area.
    const int thumb = GetSystemMetrics(SM_CXHTHUMB);
    EXPECT_TRUE(SameRect(server.rects.back().first,
                         RECT {2 * thumb, 2 * thumb, client.right - 2 * thumb, client.bottom - 2 * thumb}));
    EXPECT_TRUE(SameRect(server.rects.back().second, client));
    const RECT asked {5, 6, 150, 100};
    // After the object has named a place of its own, painting hands back exactly that rectangle,
    // {5, 6, 150, 100}, with no margin taken off.
    EXPECT_EQ(server.site->OnPosRectChange(&asked), S_OK);
    PaintInto(wnd, canvas.dc);
    EXPECT_TRUE(SameRect(server.rects.back().first, asked));

    wnd.SendMessage(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(CWnd::GetFocus(), &editor) << "the focus goes to the object's own window";
    // The number of verbs is kept because the second double click must add none while the object
    // is active.
    const std::size_t verbs = server.verbs.size();
    wnd.SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(20, 20));
    EXPECT_EQ(server.verbs.size(), verbs) << "an active object is not run again";

    // Emptied so that a request for IPersistStorage found below can only come from leaving, not
    // from the activation before.
    server.asked.clear();
    wnd.ExitEditMode();   // the window was not in edit mode: only the object leaves
    EXPECT_FALSE(COleInPlaceObject::IsOleObjectActive());
    EXPECT_EQ(COleInPlaceObject::GetActiveInPlaceObject(), nullptr);
    ASSERT_EQ(m_Frame.m_inPlace.size(), 2u);
    EXPECT_FALSE(m_Frame.m_inPlace[1].first);
    EXPECT_EQ(server.verbs.back(), OLEIVERB_DISCARDUNDOSTATE);
    ASSERT_FALSE(server.extents.empty());
    // The extent set on leaving is that of the full client area, without the 2000 HIMETRIC taken
    // off when a verb runs: a width of 200 pixels gives 200 * 2540 / 96, about 5292.
    const SIZEL whole = PixelToHiMetric(SIZE {client.right, client.bottom});
    EXPECT_EQ(server.extents.back().cx, whole.cx) << "sized to the window on leaving";
    EXPECT_EQ(server.extents.back().cy, whole.cy);
    // The server refuses this interface, so nothing is really written. That the container asks for
    // it is the sign that leaving tries to save.
    EXPECT_NE(std::find(server.asked.begin(), server.asked.end(), IID_IPersistStorage), server.asked.end())
        << "saved into the item";
    EXPECT_EQ(server.refs, 1u) << "every reference the container took is given back";
    // The server is declared after the window and is destroyed before it, so the window must have
    // its own object back by then.
    wnd.Swap(wnd.m_pKept);
    editor.DestroyWindow();
    wnd.DestroyWindow();
}

// Only an embedded object shown as its content is let in; a link, a static
// picture or an icon never.
TEST_F(OleObjectWindow, OnlyAnEmbeddedObjectShownAsContentMayActivateInPlace)
{
    COleNode* node = AddObject("dib");
    ASSERT_TRUE(Make(m_Wnd, node));
    ASSERT_EQ(node->GetOleObjectData().GetType(), OT_EMBEDDED);
    // The first row is the one combination let in; the others change either the aspect or the
    // type, so each condition is seen to refuse by itself.
    const struct {
        OLE_OBJTYPE type;
        DWORD aspect;
        HRESULT answer;
    } rows[] = {
        {OT_EMBEDDED, DVASPECT_CONTENT, S_OK},
        {OT_EMBEDDED, DVASPECT_ICON, S_FALSE},
        {OT_LINK, DVASPECT_CONTENT, S_FALSE},
        {OT_STATIC, DVASPECT_CONTENT, S_FALSE},
    };
    for (const auto& row : rows) {
        // The node is changed under the open window, so CanInPlaceActivate has to look at the
        // node's present data and not at what was true when the window was made.
        node->GetOleObjectData().SetType(row.type);
        node->GetOleObjectData().SetDrawAspect(row.aspect);
        EXPECT_EQ(m_Wnd.CanInPlaceActivate(), row.answer) << row.type << " " << row.aspect;
    }
    // Puts back what the object was loaded with, so the later checks and the closing of the window
    // meet the original state.
    node->GetOleObjectData().SetType(OT_EMBEDDED);
    node->GetOleObjectData().SetDrawAspect(DVASPECT_CONTENT);
    // The site and the frame are the window's, one count for all.
    void* asked = nullptr;
    // Each successful QueryInterface adds a reference, which the two Release calls at the end give
    // back.
    ASSERT_EQ(m_Wnd.QueryInterface(IID_IOleInPlaceFrame, &asked), S_OK);
    auto* frame = static_cast<IOleInPlaceFrame*>(asked);
    ASSERT_EQ(m_Wnd.QueryInterface(IID_IOleWindow, &asked), S_OK);
    // Site and frame both derive from IOleWindow, so a request for it could mean either. The
    // window answers with its site, and the cast from the untyped pointer is right on that
    // condition alone; the next check holds it to that.
    auto* site = static_cast<IOleInPlaceSite*>(asked);
    EXPECT_EQ(site, static_cast<IOleInPlaceSite*>(&m_Wnd));
    // Filled with ones so that the empty rectangle expected below must have been written by
    // GetBorder.
    RECT border {1, 1, 1, 1};
    EXPECT_EQ(frame->GetBorder(&border), S_OK);
    EXPECT_TRUE(SameRect(border, RECT {})) << "the frame has no border space";
    EXPECT_EQ(frame->InsertMenus(nullptr, nullptr), S_OK) << "no menus are merged";
    EXPECT_EQ(frame->SetMenu(nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(site->Scroll(SIZE {}), E_NOTIMPL);
    frame->Release();
    site->Release();
}

}  // namespace
