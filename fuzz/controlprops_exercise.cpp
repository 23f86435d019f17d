/*
 * Loads the bytes into a fresh object of each control, saves it, loads that save into a second
 * fresh object and compares the two saves. The input itself is not compared, so a control may
 * store it in another form as long as that form is stable. Both runs happen with a fixed text
 * measurer set in place of the current one, which is put back afterwards.
 */
#include "fuzz/controlprops_exercise.h"

#include "servers/automation/FileRefCtrl.h"
#include "servers/automation/QBXFileDataObj.h"
#include "platform/gdi/gdi.h"

#include <string>

namespace {

CComPtr<IStream> StreamOf(const std::string& bytes)
{
    CComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (stream && !bytes.empty())
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    LARGE_INTEGER start{};
    if (stream)
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

std::string Saved(IPersistStreamInit* object)
{
    CComPtr<IStream> stream = StreamOf({});
    if (FAILED(object->Save(stream.get(), TRUE)))
        return "<failed>";
    LARGE_INTEGER start{};
    // Save leaves the position behind the last byte written, so reading starts with a rewind.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    std::string bytes;
    char buffer[1024];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

using Factory = HRESULT (*)(IUnknown*, REFIID, void**);

CComPtr<IPersistStreamInit> Make(Factory factory)
{
    CComPtr<IPersistStreamInit> object;
    // The result code is not looked at: a factory that fails shows as a null pointer, which
    // Exercise tests.
    factory(nullptr, IID_IPersistStreamInit, reinterpret_cast<void**>(&object));
    return object;
}

bool Exercise(Factory factory, const std::string& bytes)
{
    CComPtr<IPersistStreamInit> object = Make(factory);
    if (!object)
        return false;
    CComPtr<IStream> input = StreamOf(bytes);
    if (FAILED(object->Load(input.get()))) {
        IErrorInfo* info = nullptr;
        // GetErrorInfo hands over the thread's error object and clears it, so the error of this
        // refused load is released here and not carried into the next input.
        GetErrorInfo(0, &info);
        if (info)
            info->Release();
        return true;
    }
    std::string first = Saved(object.get());
    CComPtr<IPersistStreamInit> again = Make(factory);
    CComPtr<IStream> reread = StreamOf(first);
    if (FAILED(again->Load(reread.get())))
        return false;
    return Saved(again.get()) == first;
}

}  // namespace

bool ExerciseControlProperties(const std::uint8_t* data, std::size_t size)
{
    // The object sizes itself to its label. Qt's widths for text that falls
    // back across several faces can differ by a glyph from one call to the
    // next, which would pass for a change of the saved extent; fixed widths
    // keep this about persistence.
    static gdi::CFixedTextMeasurer fixed;
    // Kept so the measurer can be restored on both outcomes; the fixed one is static and outlives
    // the calls that use it.
    gdi::ITextMeasurer& before = gdi::GetTextMeasurer();
    gdi::SetTextMeasurer(&fixed);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool same = Exercise(CreateQBXFileDataObj, bytes) && Exercise(CreateFileRefCtrl, bytes);
    gdi::SetTextMeasurer(&before);
    return same;
}
