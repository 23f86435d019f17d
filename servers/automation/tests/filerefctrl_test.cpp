// The file-reference control: its one-format enumerator, its placeholder
// drawing, its picture and its saved extent.
#include "servers/automation/FileRefCtrl.h"

#include "servers/automation/tests/control_testutil.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace {

// Gives each test a fresh control, held through IDataObject; the other interfaces are queried from
// it when needed.
class FileRefCtrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use data
        // without a null check.
        ASSERT_EQ(CreateFileRefCtrl(nullptr, IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);
    }
    // The query doubles as a check: a refused interface fails the test at this point. The returned
    // pointer owns the reference the query added.
    template <class T>
    CComPtr<T> As(const IID& iid)
    {
        CComPtr<T> result;
        EXPECT_EQ(data->QueryInterface(iid, reinterpret_cast<void**>(&result)), S_OK);
        return result;
    }
    void Draw(HDC dc, RECTL bounds)
    {
        // The temporary pointer holds the view interface until the whole expression, Draw
        // included, has finished.
        EXPECT_EQ(As<IViewObject>(IID_IViewObject)
                      ->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0),
                  S_OK);
    }

    CComPtr<IDataObject> data;
};

// The one format the control enumerates. It carries the icon aspect, while the drawing tests use
// the content aspect.
void ExpectTheFormat(const FORMATETC& format)
{
    EXPECT_EQ(format.cfFormat, CF_METAFILEPICT);
    EXPECT_EQ(format.ptd, nullptr);
    EXPECT_EQ(format.dwAspect, DVASPECT_ICON);
    EXPECT_EQ(format.lindex, -1);
    EXPECT_EQ(format.tymed, TYMED_MFPICT);
}

TEST_F(FileRefCtrl, EnumeratesOneFormatThenTheEndAndAgainAfterReset)
{
    CComPtr<IEnumFORMATETC> formats;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), S_OK);
    FORMATETC got[2];
    // A value the enumerator would not give, so a count left unwritten shows up in the next check.
    ULONG fetched = 9;
    EXPECT_EQ(formats->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    ExpectTheFormat(got[0]);
    // Reaching the end is reported as S_FALSE with a count of 0, not as an error.
    EXPECT_EQ(formats->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(formats->Reset(), S_OK);
    // One element may be asked for without a count.
    EXPECT_EQ(formats->Next(1, got, nullptr), S_OK);
    ExpectTheFormat(got[0]);
    // Without a count the caller could not learn how many of two elements were filled, so the
    // request is refused.
    EXPECT_EQ(formats->Next(2, got, nullptr), E_POINTER);
    EXPECT_EQ(formats->Skip(1), E_NOTIMPL);
    IEnumFORMATETC* clone = reinterpret_cast<IEnumFORMATETC*>(1);
    EXPECT_EQ(formats->Clone(&clone), E_NOTIMPL);
}

TEST_F(FileRefCtrl, TheEnumeratorIsTheControlsOwnAndKeepsItAlive)
{
    CComPtr<IEnumFORMATETC> first;
    CComPtr<IEnumFORMATETC> second;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &first), S_OK);
    FORMATETC got;
    // Moves the shared position to the end, which the second pointer then has to see.
    first->Next(1, &got, nullptr);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &second), S_OK);
    EXPECT_EQ(first.get(), second.get());
    // One enumerator per control: a second caller finds it where the first
    // left it.
    EXPECT_EQ(second->Next(1, &got, nullptr), S_FALSE);
    CComPtr<IUnknown> fromEnumerator;
    ASSERT_EQ(first->QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(&fromEnumerator)), S_OK);
    fromEnumerator.Release();
    // Together with the next line this leaves first as the sole holder, so the calls after it work
    // only if the enumerator keeps the control alive.
    data.Release();
    second.Release();
    // The control lives as long as its enumerator is held.
    EXPECT_EQ(first->Reset(), S_OK);
    EXPECT_EQ(first->Next(1, &got, nullptr), S_OK);
}

struct DrawRow {
    const char* name;
    RECTL bounds;
    bool cut;  // the caption is wider than the bounds
};

class FileRefCtrlDraw : public FileRefCtrl, public ::testing::WithParamInterface<DrawRow> {};

// Compares the control's output pixel by pixel with a caption drawn by the test itself. For the
// narrow row the bounds 10,10,110,50 put the caption's baseline centre at 60,30.
TEST_P(FileRefCtrlDraw, ShowsItsFrameAndTheCaptionCentredClippedToTheBounds)
{
    CCanvas canvas(220, 80);
    const RECTL& b = GetParam().bounds;
    Draw(canvas.dc(), b);
    std::string frame = std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
                        std::to_string(b.bottom);
    EXPECT_EQ(canvas.Bounds(kBlack), frame);
    // The caption alone, unclipped, centred on its baseline at the middle.
    CCanvas caption(220, 80);
    SetTextAlign(caption.dc(), TA_CENTER | TA_BASELINE);
    SetBkMode(caption.dc(), TRANSPARENT);
    TextOutA(caption.dc(), (b.left + b.right) / 2, (b.top + b.bottom) / 2, kFileRefCtrlCaption, -1);
    // One pixel in from the frame on each side, so the frame's black does not disturb the
    // comparison with the bare caption.
    const RECT inner{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
    for (int y = inner.top; y < inner.bottom; ++y)
        for (int x = inner.left; x < inner.right; ++x)
            ASSERT_EQ(canvas.At(x, y), caption.At(x, y)) << x << "," << y;
    const RECT ink = caption.InkBounds(kWhite);
    // Guards the table itself: the narrow row must really have a caption too wide for its bounds,
    // or the clipping would go untested.
    EXPECT_EQ(ink.left < inner.left || ink.right > inner.right, GetParam().cut) << CCanvas::Text(ink);
    // With the wide bounds the strips left and right have no width; the narrow row gives them 10
    // and 110 pixels.
    EXPECT_EQ(canvas.InkBounds(kWhite, RECT{0, 0, b.left, 80}).right, 0) << "nothing left of the bounds";
    EXPECT_EQ(canvas.InkBounds(kWhite, RECT{b.right, 0, 220, 80}).right, 0) << "nothing right of them";
    // The clipping is gone afterwards.
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    // This corner lies outside the bounds of both rows, so the rectangle appears only if the
    // control removed its clipping.
    Rectangle(canvas.dc(), 215, 75, 220, 80);
    EXPECT_EQ(canvas.At(217, 77), kBlack);
}

INSTANTIATE_TEST_SUITE_P(FileRefCtrl, FileRefCtrlDraw,
                         ::testing::Values(DrawRow{"WideBounds", {0, 0, 220, 60}, false},
                                           DrawRow{"NarrowBoundsCutTheCaption", {10, 10, 110, 50}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileRefCtrl, GivesItsDrawingAsAPictureOfItsExtent)
{
    FORMATETC format;
    format.cfFormat = CF_METAFILEPICT;
    format.tymed = TYMED_MFPICT;
    STGMEDIUM medium;
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    ASSERT_EQ(medium.tymed, TYMED_MFPICT);
    METAFILEPICT picture = *static_cast<METAFILEPICT*>(GlobalLock(medium.hGlobal));
    GlobalUnlock(medium.hGlobal);
    EXPECT_EQ(picture.mm, MM_ANISOTROPIC);
    // Hundredths of a millimetre: 5080 is two inches, which is 192 pixels at 96 per inch, the
    // canvas size used below.
    EXPECT_EQ(picture.xExt, 5080);
    EXPECT_EQ(picture.yExt, 5080);
    CCanvas played(192, 192);
    PlayMetaFile(played.dc(), picture.hMF);
    CCanvas drawn(192, 192);
    Draw(drawn.dc(), RECTL{0, 0, 192, 192});
    // Playing the metafile must give the same pixels as drawing directly, so the two paths cannot
    // drift apart.
    EXPECT_EQ(played.Pixels(), drawn.Pixels());
    EXPECT_EQ(played.Bounds(kBlack), "0,0,192,192");
    // Frees the picture; picture.hMF may not be used after this.
    ReleaseStgMedium(&medium);

    // The same format in plain memory is refused: the medium has to match as well.
    format.tymed = TYMED_HGLOBAL;
    EXPECT_EQ(data->GetData(&format, &medium), DV_E_FORMATETC);
}

TEST_F(FileRefCtrl, OffersNothingElseOfItsData)
{
    FORMATETC format;
    format.cfFormat = CF_METAFILEPICT;
    format.tymed = TYMED_MFPICT;
    STGMEDIUM medium;
    EXPECT_EQ(data->QueryGetData(&format), E_NOTIMPL);
    EXPECT_EQ(data->GetDataHere(&format, &medium), E_NOTIMPL);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&format, &format), E_NOTIMPL);
    EXPECT_EQ(data->SetData(&format, &medium, FALSE), E_NOTIMPL);
    CCountingSink sink;
    DWORD connection = 0;
    EXPECT_EQ(data->DAdvise(&format, 0, &sink, &connection), S_OK);
    EXPECT_EQ(data->DUnadvise(connection), S_OK);
    // The sink's count is back at its own 1, so DUnadvise let go of the reference taken by
    // DAdvise.
    EXPECT_EQ(sink.refs, 1u);
}

TEST_F(FileRefCtrl, SavesItsExtentAndReadsItBack)
{
    auto ole = As<IOleObject>(IID_IOleObject);
    auto persist = As<IPersistStreamInit>(IID_IPersistStreamInit);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    SIZEL extent{1234, 567};
    ASSERT_EQ(ole->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    // The extent belongs to the content aspect; another aspect is refused and does not count as a
    // change.
    EXPECT_EQ(ole->SetExtent(DVASPECT_ICON, &extent), DV_E_DVASPECT);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    CComPtr<IStream> saved = NewStream();
    ASSERT_EQ(persist->Save(saved.get(), TRUE), S_OK);
    // Three little-endian words, twelve bytes in all. The width 1234 is 0x04D2 and is stored as D2
    // 04 00 00.
    EXPECT_EQ(StreamBytes(saved.get()), Le32(0x0700) + Le32(1234) + Le32(567));
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    CComPtr<IOleObject> loaded;
    ASSERT_EQ(CreateFileRefCtrl(nullptr, IID_IOleObject, reinterpret_cast<void**>(&loaded)), S_OK);
    CComPtr<IPersistStreamInit> loader;
    loaded->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&loader));
    LARGE_INTEGER start{};
    // Reading the bytes back left the stream at its end, so the load needs it rewound.
    saved->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(loader->Load(saved.get()), S_OK);
    SIZEL got;
    loaded->GetExtent(DVASPECT_CONTENT, &got);
    EXPECT_EQ(got.cx, 1234);
    EXPECT_EQ(got.cy, 567);

    // Eight bytes, so the width is there and the height is missing. The load must fail without
    // keeping the width of 1 it had already read.
    CComPtr<IStream> cut = NewStream(Le32(0x0700) + Le32(1));
    EXPECT_EQ(loader->Load(cut.get()), STG_E_READFAULT);
    EXPECT_NE(TakeErrorDescription().find("\"_cy\""), std::string::npos);
    loaded->GetExtent(DVASPECT_CONTENT, &got);
    EXPECT_EQ(got.cx, 1234);
}

TEST_F(FileRefCtrl, AnswersErrorInfoForItsOwnInterfaceAndTheCommonVerbs)
{
    auto errors = As<ISupportErrorInfo>(IID_ISupportErrorInfo);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IFileRefCtrl), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDataObject), S_FALSE);
    // The result is dropped on purpose: the check is the expectation inside As.
    As<IFileRefCtrl>(IID_IFileRefCtrl);
    auto ole = As<IOleObject>(IID_IOleObject);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_OPEN, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr), E_NOTIMPL);
    CLSID clsid;
    EXPECT_EQ(ole->GetUserClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_FileRefCtrl);
}

}  // namespace
