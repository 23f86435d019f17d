// OLE's container functions (OleLoad, OleSave, OleDraw, the OleCreate
// family) over one embedded object of our own. No program here serves
// another program's object, so every object, whatever its class, is this
// one: it keeps the storage it was loaded from as it is (an unchanged object
// saves nothing into it), reads the storage's class, the user type of
// "\1CompObj", the OLE 1 native data of "\1Ole10Native" (a packaged file
// among them), a link's file ("\1Ole") and the cached pictures
// ("\2OlePres000" and on: device-independent bitmaps and metafiles), and
// draws the first usable picture, else an icon with the object's name. Its
// primary, show and open verbs open a packaged file's private copy (unique,
// 0600, in the private temporary folder) or a linked file through the opener
// seam, and never a program, script or launcher.
//
// Not done: activation in place (this object never asks its container's
// site for it),
// editing in the object's program, new objects of a class (unregistered),
// link updates, printing by the object's program.
//
// Objects are used by their creating thread.
#pragma once

#include "platform/com/ole.h"
#include "platform/storage/persist.h"
#include "platform/ui/dataobject.h"
#include "platform/ui/olecontrol.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr HRESULT OLE_E_BLANK = _HR(0x80040007);
constexpr HRESULT OLE_E_STATIC = _HR(0x8004000B);
constexpr HRESULT OLEOBJ_S_CANNOT_DOVERB_NOW = _HR(0x00040181);
constexpr HRESULT OLE_E_CANT_BINDTOSOURCE = _HR(0x8004000A);
constexpr HRESULT DATA_S_SAMEFORMATETC = _HR(0x00040130);

constexpr DWORD OLERENDER_NONE = 0;
constexpr DWORD OLERENDER_DRAW = 1;
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 1;
constexpr DWORD OLEMISC_STATIC = 8;

// The class of a packaged file, and of the static pictures.
extern const CLSID CLSID_Package;
extern const CLSID CLSID_StaticMetafile;
extern const CLSID CLSID_StaticDib;
extern const IID IID_IEmbeddedObjectFacts;

// What the object read from its storage, for the window that shows it.
struct IEmbeddedObjectFacts : IUnknown {
    // The name to show: the packaged file's or the linked file's name, else
    // the user type, else the class as text.
    virtual std::string GetDisplayName() = 0;
    // Why a stream could not be read ("" when all read); the bytes are kept.
    virtual std::string GetReadError() = 0;
    // The linked file's path; "" for an embedded object.
    virtual std::string GetLinkPath() = 0;
    // The packaged file: its name and bytes; false for no package.
    virtual bool GetPackagedFile(std::string& name, std::vector<BYTE>& bytes) = 0;

protected:
    ~IEmbeddedObjectFacts() = default;
};

// ---- The streams, as pure readers (also what the fuzz target drives) --------

namespace oleobject {

// The largest stream read whole; a longer one is refused as oversized.
constexpr std::uint64_t kMaxStreamBytes = 256u << 20;
// The largest picture drawn, in pixels.
constexpr std::uint64_t kMaxPicturePixels = 64u << 20;

// ParseCompObj is platform/com's (ole.h).
std::vector<BYTE> MakeCompObj(const CLSID& clsid, const std::string& userType, const std::string& progId);

struct Presentation {
    // CF_METAFILEPICT (3), CF_DIB (8) or another clipboard format number; 0
    // for a named format.
    DWORD format = 0;
    DWORD aspect = 1;
    // HIMETRIC.
    LONG width = 0;
    LONG height = 0;
    std::vector<BYTE> data;
};
// "\2OlePresNNN": clipboard format, target device, aspect, index, advise
// flags, a reserved value, width, height, the data's size and the data.
bool ParsePresentation(const std::vector<BYTE>& bytes, Presentation& out);
std::vector<BYTE> MakePresentation(const Presentation& presentation);

struct PackagedFile {
    std::string label;
    std::string sourcePath;
    std::vector<BYTE> bytes;
};
// The native data of a package (behind the 32-bit size of "\1Ole10Native"):
// 16-bit 2, the label, the source path (each ending in a zero), 16-bit 0,
// 16-bit 3, the temporary path's length with its zero and the path, the
// file's 32-bit size and bytes.
bool ParsePackage(const std::vector<BYTE>& native, PackagedFile& out);
std::vector<BYTE> MakePackage(const PackagedFile& file);

// "\1Ole" of a link: version 0x02000001, flags (bit 0: a link), the update
// option, a reserved value, no reserved moniker, no relative moniker, the
// absolute moniker's size and a file moniker (its class, 16-bit anti count,
// the path's length with its zero and the path, 0xFFFF, 0xDEAD, 20 zero
// bytes, 32-bit 0: no Unicode part). The path, or "" when it is no link.
std::string ParseLinkPath(const std::vector<BYTE>& bytes);
std::vector<BYTE> MakeLinkStream(const std::string& path);

// A packed bitmap that can be drawn: its header's size, width, height, bit
// depth, compression, colour table and rows all within the bytes and the
// pixel limit; the offset of its rows. False otherwise.
bool CheckPackedDib(const std::vector<BYTE>& dib, std::size_t& bitsOffset);

}  // namespace oleobject

// ---- The container functions ---------------------------------------------------

// The object on the storage; REGDB_E_CLASSNOTREG never (every class loads),
// a damaged stream only as the object's read error.
HRESULT OleLoad(IStorage* pStg, REFIID riid, IOleClientSite* pClientSite, void** ppvObj);
// The class into the storage when it differs, then IPersistStorage::Save.
HRESULT OleSave(IPersistStorage* pPS, IStorage* pStg, BOOL fSameAsLoad);
// IViewObject::Draw into the bounds.
HRESULT OleDraw(IUnknown* pUnk, DWORD dwAspect, HDC hdcDraw, const RECT* lprcBounds);
HRESULT OleSetContainedObject(IUnknown* pUnknown, BOOL fContained);

// A new object of the class: REGDB_E_CLASSNOTREG, nothing is made.
HRESULT OleCreate(REFCLSID rclsid, REFIID riid, DWORD renderopt, FORMATETC* pFormatEtc, IOleClientSite* pClientSite,
                  IStorage* pStg, void** ppvObj);
// The file (read whole) becomes a package in the storage.
HRESULT OleCreateFromFile(REFCLSID rclsid, const std::string& fileName, REFIID riid, DWORD renderopt,
                          FORMATETC* pFormatEtc, IOleClientSite* pClientSite, IStorage* pStg, void** ppvObj);
// A link to the file (which need not exist).
HRESULT OleCreateLinkToFile(const std::string& fileName, REFIID riid, DWORD renderopt, FORMATETC* pFormatEtc,
                            IOleClientSite* pClientSite, IStorage* pStg, void** ppvObj);
// The data's "Embedded Object" copied into the storage, else its one file
// (CF_HDROP) packaged; DV_E_FORMATETC without either.
HRESULT OleCreateFromData(IDataObject* pSrcDataObj, REFIID riid, DWORD renderopt, FORMATETC* pFormatEtc,
                          IOleClientSite* pClientSite, IStorage* pStg, void** ppvObj);
// A static picture of the data's CF_DIB or CF_METAFILEPICT.
HRESULT OleCreateStaticFromData(IDataObject* pSrcDataObj, REFIID riid, DWORD renderopt, FORMATETC* pFormatEtc,
                                IOleClientSite* pClientSite, IStorage* pStg, void** ppvObj);
constexpr HRESULT CONVERT10_E_OLESTREAM_GET = _HR(0x80040000);
constexpr HRESULT CONVERT10_E_OLESTREAM_FMT = _HR(0x80040002);

// An embedded object in the OLE 1 stream form (what platform/com's
// OleConvertIStorageToOLESTREAM writes; the target device is not used) into
// the storage: native data that are a compound file become the storage's
// streams, any other native data the "\1Ole10Native" of the class the form
// names. CONVERT10_E_OLESTREAM_GET when the stream ends early,
// CONVERT10_E_OLESTREAM_FMT when it holds no embedded object or its native
// data are past the stream limit; the storage's errors as they come.
HRESULT OleConvertOLESTREAMToIStorage(LPOLESTREAM stream, IStorage* storage, const DVTARGETDEVICE* targetDevice);

namespace oleobject {

// An OLE 1 stream that gets from the bytes (which outlive it), as a text's
// object data hold the form; it puts nothing.
class COleStreamOnBytes : public OLESTREAM {
public:
    explicit COleStreamOnBytes(const std::string& bytes);

private:
    static DWORD Get(OLESTREAM* stream, void* buffer, DWORD count);
    const std::string& m_Bytes;
    std::size_t m_nAt = 0;
};

}  // namespace oleobject
// A link to the data's one file (CF_HDROP); DV_E_FORMATETC without one.
HRESULT OleCreateLinkFromData(IDataObject* pSrcDataObj, REFIID riid, DWORD renderopt, FORMATETC* pFormatEtc,
                              IOleClientSite* pClientSite, IStorage* pStg, void** ppvObj);
