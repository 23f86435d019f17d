#include "servers/automation/PropertyStream.h"

#include <vector>

namespace {

constexpr ULONG kMaxTextBytes = 65536;

}  // namespace

HRESULT CPropertyWriter::WriteBytes(const void* data, ULONG size)
{
    if (FAILED(m_hr) || size == 0)
        return m_hr;
    ULONG written = 0;
    m_hr = m_pStream->Write(data, size, &written);
    if (SUCCEEDED(m_hr) && written != size)
        m_hr = STG_E_MEDIUMFULL;
    return m_hr;
}

HRESULT CPropertyWriter::WriteUlong(ULONG value)
{
    BYTE bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>(value >> (8 * i));
    return WriteBytes(bytes, sizeof bytes);
}

HRESULT CPropertyWriter::WriteText(BSTR text)
{
    BYTE type[2] = {static_cast<BYTE>(VT_BSTR), 0};
    WriteBytes(type, sizeof type);
    if (!text)
        return WriteUlong(0);
    UINT units = SysStringLen(text);
    WriteUlong((units + 1) * 2);
    std::vector<BYTE> bytes;
    bytes.reserve((units + 1) * 2);
    for (UINT i = 0; i <= units; ++i) {
        char16_t unit = i < units ? text[i] : u'\0';
        bytes.push_back(static_cast<BYTE>(unit));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    return WriteBytes(bytes.data(), static_cast<ULONG>(bytes.size()));
}

HRESULT CPropertyWriter::WriteFont(IFontDisp* font)
{
    BYTE type[2] = {static_cast<BYTE>(VT_DISPATCH), 0};
    WriteBytes(type, sizeof type);
    if (FAILED(m_hr))
        return m_hr;
    CComPtr<IPersistStream> persist;
    if (font)
        font->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (!persist) {
        m_hr = WriteClassStm(m_pStream, GUID_NULL);
        return m_hr;
    }
    CLSID clsid;
    m_hr = persist->GetClassID(&clsid);
    if (SUCCEEDED(m_hr))
        m_hr = WriteClassStm(m_pStream, clsid);
    if (SUCCEEDED(m_hr))
        m_hr = persist->Save(m_pStream, TRUE);
    return m_hr;
}

CPropertyReader::CPropertyReader(IStream* stream) : m_pStream(stream)
{
    ULARGE_INTEGER position{};
    LARGE_INTEGER none{};
    STATSTG stat;
    if (FAILED(m_pStream->Seek(none, STREAM_SEEK_CUR, &position)) ||
        FAILED(m_pStream->Stat(&stat, STATFLAG_NONAME))) {
        Fail(STG_E_READFAULT, "The control's properties cannot be read: the stream gives no size");
        return;
    }
    m_nOffset = position.QuadPart;
    m_nRemaining = stat.cbSize.QuadPart > position.QuadPart ? stat.cbSize.QuadPart - position.QuadPart : 0;
}

bool CPropertyReader::Fail(HRESULT hr, const std::string& description)
{
    if (SUCCEEDED(m_hr)) {
        m_hr = hr;
        IErrorInfo* info = CreateErrorInfoObject(description);
        SetErrorInfo(0, info);
        info->Release();
    }
    return false;
}

bool CPropertyReader::ReadBytes(const char* entry, void* data, ULONG size)
{
    if (FAILED(m_hr))
        return false;
    if (size > m_nRemaining)
        return Fail(STG_E_READFAULT, "The control's properties are damaged: \"" + std::string(entry) +
                                         "\" at offset " + std::to_string(m_nOffset) + " needs " +
                                         std::to_string(size) + " bytes, " + std::to_string(m_nRemaining) +
                                         " remain");
    ULONG read = 0;
    HRESULT hr = m_pStream->Read(data, size, &read);
    if (FAILED(hr) || read != size)
        return Fail(FAILED(hr) ? hr : STG_E_READFAULT, "The control's properties cannot be read at offset " +
                                                           std::to_string(m_nOffset));
    m_nOffset += size;
    m_nRemaining -= size;
    return true;
}

bool CPropertyReader::ReadUlong(const char* entry, ULONG* value)
{
    BYTE bytes[4];
    if (!ReadBytes(entry, bytes, sizeof bytes))
        return false;
    *value = static_cast<ULONG>(bytes[0]) | (static_cast<ULONG>(bytes[1]) << 8) |
             (static_cast<ULONG>(bytes[2]) << 16) | (static_cast<ULONG>(bytes[3]) << 24);
    return true;
}

bool CPropertyReader::ReadType(const char* entry, WORD expected)
{
    ULONGLONG at = m_nOffset;
    BYTE bytes[2];
    if (!ReadBytes(entry, bytes, sizeof bytes))
        return false;
    WORD type = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
    if (type != expected)
        return Fail(E_FAIL, "The control's properties are damaged: \"" + std::string(entry) + "\" at offset " +
                                std::to_string(at) + " has the type " + std::to_string(type) + ", not " +
                                std::to_string(expected));
    return true;
}

bool CPropertyReader::ReadText(const char* entry, BSTR* text)
{
    *text = nullptr;
    ULONG size = 0;
    if (!ReadType(entry, VT_BSTR))
        return false;
    ULONGLONG at = m_nOffset;
    if (!ReadUlong(entry, &size))
        return false;
    if (size == 0)
        return true;
    if (size % 2 != 0 || size > kMaxTextBytes)
        return Fail(E_FAIL, "The control's properties are damaged: \"" + std::string(entry) + "\" at offset " +
                                std::to_string(at) + " has the length " + std::to_string(size));
    if (size > m_nRemaining)
        return ReadBytes(entry, nullptr, size);
    std::vector<BYTE> bytes(size);
    if (!ReadBytes(entry, bytes.data(), size))
        return false;
    std::u16string units;
    for (ULONG i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    if (units.back() != u'\0')
        return Fail(E_FAIL, "The control's properties are damaged: \"" + std::string(entry) + "\" at offset " +
                                std::to_string(at) + " does not end in a zero");
    units.pop_back();
    *text = SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
    if (!*text)
        return Fail(E_OUTOFMEMORY, "There is not enough memory to read the control's properties");
    return true;
}

bool CPropertyReader::ReadFont(const char* entry, IFontDisp** font)
{
    *font = nullptr;
    if (!ReadType(entry, VT_DISPATCH))
        return false;
    ULONGLONG at = m_nOffset;
    BYTE bytes[16];
    if (!ReadBytes(entry, bytes, sizeof bytes))
        return false;
    CLSID clsid = CLSID::FromBytes(bytes);
    if (clsid.IsNull())
        return true;
    if (clsid != CLSID_StdFont)
        return Fail(E_FAIL, "The control's properties are damaged: \"" + std::string(entry) + "\" at offset " +
                                std::to_string(at) + " holds an object of the class " + GuidToString(clsid) +
                                ", not a font");
    FONTDESC description;
    CComPtr<IPersistStream> persist;
    HRESULT hr = OleCreateFontIndirect(&description, IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (FAILED(hr))
        return Fail(hr, "There is not enough memory to read the control's properties");
    ULARGE_INTEGER before{};
    LARGE_INTEGER none{};
    m_pStream->Seek(none, STREAM_SEEK_CUR, &before);
    hr = persist->Load(m_pStream);
    ULARGE_INTEGER after{};
    m_pStream->Seek(none, STREAM_SEEK_CUR, &after);
    if (FAILED(hr))
        return Fail(hr, "The control's properties are damaged: the font of \"" + std::string(entry) +
                            "\" at offset " + std::to_string(m_nOffset) + " cannot be read");
    ULONGLONG used = after.QuadPart - before.QuadPart;
    m_nOffset += used;
    m_nRemaining = used > m_nRemaining ? 0 : m_nRemaining - used;
    return SUCCEEDED(persist->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(font)));
}
