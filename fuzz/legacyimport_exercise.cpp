#include "fuzz/legacyimport_exercise.h"

#include "components/converter/LegacyImport.h"
#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/OldSettings.h"
#include "components/converter/QuillboxArchive.h"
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

// Whether every item has a type code it can be written under.
bool IsWritable(const old_qb::CCollectionData& collection)
{
    for (int i = 0; i < collection.GetChildCount(); ++i) {
        const old_qb::CElementData* child = collection.GetChild(i);
        if (child->GetTypeCode() == 0)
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
    return back == 0 && again->GetChildCount() == root->GetChildCount();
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
