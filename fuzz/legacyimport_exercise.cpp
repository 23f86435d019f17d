#include "fuzz/legacyimport_exercise.h"

#include "components/converter/LegacyImport.h"
#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/OldSettings.h"
#include "components/converter/QuillboxArchive.h"
#include "components/converter/elements/CollectionData.h"
#include "components/converter/elements/FileData.h"
#include "components/converter/elements/ZFile.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "foundation/QBXException.h"
#include "platform/fsutil/fsutil.h"
#include "platform/xdg/xdgdirs.h"

#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A file of the bytes in the private temporary folder, removed afterwards.
class CTempInput {
public:
    CTempInput(const std::uint8_t* data, std::size_t size, const char* extension)
    {
        static int n = 0;
        m_path = xdg::GetPrivateTempFolder() + "/fuzz" + std::to_string(::getpid()) + "_" + std::to_string(++n) +
                 extension;
        fsutil::ReplaceFile(m_path, std::string_view(reinterpret_cast<const char*>(data), size));
    }
    ~CTempInput() { fsutil::GetFileSystem().Remove(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

struct CQuietLog {
    CQuietLog() { old_qb::SetConverterLogEnabled(false); }
};

// The converter's log stays quiet: fuzzing writes millions of lines.
void Quiet()
{
    static CQuietLog quiet;
}

// Whether every child's parent is the collection that holds it.
bool IsTree(const old_qb::CCollectionData& collection, int depth = 0)
{
    if (depth > 1000)
        return false;
    for (int i = 0; i < collection.GetChildCount(); ++i) {
        const old_qb::CElementData* child = collection.GetChild(i);
        if (!child || child->parent != &collection)
            return false;
        if (const auto* sub = dynamic_cast<const old_qb::CCollectionData*>(child); sub && !IsTree(*sub, depth + 1))
            return false;
    }
    return true;
}

// Whether every item is written under a code that reads back as its own
// kind: the plain item base has none.
bool IsWritable(const old_qb::CCollectionData& collection)
{
    for (int i = 0; i < collection.GetChildCount(); ++i) {
        const old_qb::CElementData* child = collection.GetChild(i);
        const std::unique_ptr<old_qb::CElementData> made(
            old_qb::CreateElement(static_cast<BYTE>(child->GetCreationCode())));
        if (!made || made->GetRuntimeClass() != child->GetRuntimeClass())
            return false;
        if (const auto* sub = dynamic_cast<const old_qb::CCollectionData*>(child); sub && !IsWritable(*sub))
            return false;
    }
    return true;
}

}  // namespace

bool ExerciseOldFile(const std::uint8_t* data, std::size_t size)
{
    Quiet();
    CTempInput input(data, size, ".wd2");
    testsupport::CFakeOptions options;
    CDataFileDocument document(&options);
    CLegacyImport converter;
    old_qb::CConverterParameters& params = old_qb::GetConverterParameters();
    auto root = std::make_unique<old_qb::CFileData>();
    params.OldRoot = root.get();
    root->SetPassword("fuzz");
    root->SetPath(input.Path());
    LONG code = root->HandleError(root->LoadByKind(1), nullptr);
    if (root->IsFileOpen() && code != 0)
        return false;
    if (!IsTree(*root))
        return false;
    if (code != 0)
        return true;
    try {
        root->ConvertOut(document.GetDocument(), document.GetFileItem());
    } catch (const CQBXException&) {
    }
    root->CloseFile();
    if (!IsWritable(*root))
        return true;
    // What was read writes back, and the written file reads again.
    const std::string written = input.Path() + ".out.wd2";
    root->SetPath(written);
    if (root->SaveWD2() != 0)
        return false;
    auto again = std::make_unique<old_qb::CFileData>();
    params.OldRoot = again.get();
    again->SetPath(written);
    if (root->IsEncrypted())
        again->SetPassword(root->GetPassword());
    LONG back = again->HandleError(again->LoadByKind(1), nullptr);
    again->CloseFile();
    fsutil::GetFileSystem().Remove(written);
    // The children of an external collection belong to its external file and
    // are never written; a root marked external may still have taken children
    // from records appended after its tree, and those do not come back.
    const int kept = root->IsExternal() ? 0 : root->GetChildCount();
    return back == 0 && again->GetChildCount() == kept;
}

bool ExerciseOldStream(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    const bool compress = data[0] & 1;
    const std::string key = (data[0] & 2) ? "FUZZ" : "";
    const bool plain = (data[0] & 4) != 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    old_qb::CZFileInflator layer(&file, compress, key, plain);
    if (!layer.Begin())
        return file.GetPosition() == 0;
    if (!layer.Valid())
        return true;
    try {
        BYTE buffer[4096];
        // The layer ends: a short read, or the stream's end.
        for (int rounds = 0; rounds < 100000; ++rounds) {
            if (layer.Read(buffer, sizeof buffer) < sizeof buffer)
                break;
        }
        layer.End();
    } catch (const CFileException&) {
    }
    return true;
}

bool ExerciseOldArchive(const std::uint8_t* data, std::size_t size)
{
    Quiet();
    if (size == 0)
        return true;
    CLegacyImport converter;
    old_qb::GetConverterParameters().CurrentArchiveVersion = std::min(31 + data[0], 93);
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    old_qb::CQuillboxArchive ar(&file, CArchive::load);
    try {
        for (;;) {
            BYTE choice = 0;
            ar >> choice;
            switch (choice % 3) {
            case 0: {
                std::unique_ptr<CObject> object = ar.ReadOwnedObject(nullptr);
                break;
            }
            case 1: {
                std::string text;
                ar >> text;
                break;
            }
            default:
                ar.ReadCount();
                break;
            }
        }
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    }
    return true;
}

bool ExerciseWdFile(const std::uint8_t* data, std::size_t size)
{
    Quiet();
    CTempInput input(data, size, ".wd");
    CLegacyImport converter;
    old_qb::CFileData root;
    root.SetPath(input.Path());
    root.LoadByKind(1);
    return !root.IsFileOpen() && IsTree(root);
}

bool ExerciseOldSettings(const std::uint8_t* data, std::size_t size)
{
    Quiet();
    CTempInput input(data, size, ".ini");
    testsupport::CFakeOptions options;
    CDataFileDocument document(&options);
    CLegacyImport converter;
    HRESULT hr = converter.LoadINI(document.GetDocument(), input.Path());
    return hr == S_OK || hr == E_FAIL;
}

namespace {

// An item's record as the writer writes a child from 90: its type byte,
// then its record, at the version to write.
std::string WriteRecord(old_qb::CElementData& element)
{
    CMemFile file;
    {
        old_qb::CQuillboxArchive ar(&file, CArchive::store);
        ar << static_cast<BYTE>(element.GetCreationCode());
        element.Serialize(ar);
        ar.Close();
    }
    const auto length = static_cast<std::size_t>(file.GetLength());
    std::string bytes(length, '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(length));
    return bytes;
}

// The record read by a converter of its own (its default places and
// special slots empty), or null when it does not read.
std::unique_ptr<old_qb::CElementData> ReadRecord(const std::string& bytes, int version)
{
    CLegacyImport converter;
    old_qb::CConverterParameters& params = old_qb::GetConverterParameters();
    params.CurrentArchiveVersion = version;
    std::string copy = bytes;
    CMemFile file(reinterpret_cast<BYTE*>(copy.data()), static_cast<UINT>(copy.size()));
    old_qb::CQuillboxArchive ar(&file, CArchive::load);
    try {
        return std::unique_ptr<old_qb::CElementData>(old_qb::CCollectionData::ReadElement(ar, version, nullptr, params));
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    } catch (const old_qb::CNotSupportedException&) {
    }
    return nullptr;
}

}  // namespace

bool ExerciseOldRecord(const std::uint8_t* data, std::size_t size)
{
    Quiet();
    if (size < 2)
        return true;
    const int version = std::min(31 + data[0], 93);
    const BYTE code = data[1];
    std::unique_ptr<old_qb::CElementData> element;
    {
        CLegacyImport converter;
        old_qb::CConverterParameters& params = old_qb::GetConverterParameters();
        params.CurrentArchiveVersion = version;
        std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
        CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
        old_qb::CQuillboxArchive ar(&file, CArchive::load);
        element.reset(old_qb::CreateElement(code));
        if (!element)
            return true;
        try {
            element->Serialize(ar);
        } catch (const CArchiveException&) {
            return true;
        } catch (const CFileException&) {
            return true;
        } catch (const old_qb::CNotSupportedException&) {
            return true;
        }
        if (auto* collection = dynamic_cast<old_qb::CCollectionData*>(element.get()); collection && !IsTree(*collection))
            return false;
    }
    // A nested data file writes a file of its own, and a code the factory
    // makes another kind's class for reads back as that kind: neither is a
    // record alone.
    if (code == old_qb::ET_FILE || element->GetCreationCode() != code)
        return true;
    // Nor is a record with items below it that cannot be written.
    if (auto* collection = dynamic_cast<old_qb::CCollectionData*>(element.get()); collection && !IsWritable(*collection))
        return true;
    // What the writer writes reads again, and from its second writing on
    // the record stays the same byte for byte.
    std::string first;
    {
        CLegacyImport converter;
        first = WriteRecord(*element);
    }
    std::unique_ptr<old_qb::CElementData> again = ReadRecord(first, 93);
    if (!again)
        return false;
    std::string second;
    {
        CLegacyImport converter;
        second = WriteRecord(*again);
    }
    std::unique_ptr<old_qb::CElementData> third = ReadRecord(second, 93);
    if (!third)
        return false;
    CLegacyImport converter;
    return WriteRecord(*third) == second;
}
