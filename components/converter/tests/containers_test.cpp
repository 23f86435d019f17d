// Containers of numbered items and the blobs of storages and streams that
// old records carry: a compound file written by gsf (libgsf-bin) lands
// whole in its "Item %lu" sub-storage, and python3-olefile reads the blob
// the program writes.
#include "components/converter/tests/converter_support.h"

#include "components/converter/elements/Containers.h"
#include "platform/wintypes/unicode.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using old_qb::CContained;
using old_qb::CContainedInStg;
using old_qb::CStgContainer;

// Storages and streams are named in UTF-16, while the tests write their names in UTF-8. Callers
// keep the result in a variable when they pass its c_str(), since the pointer is good only as long
// as the string.
std::u16string Name(const std::string& utf8)
{
    return Utf8ToUtf16(utf8);
}

// Gives a stream's content, or "<missing>" when it cannot be opened, so that a failed comparison
// shows which of the two happened. At most 8192 bytes are read, enough for the 5000 of the largest
// stream here; a longer one would come back cut off.
std::string StreamText(IStorage* storage, const std::string& name)
{
    IStream* stream = nullptr;
    std::u16string wide = Name(name);
    // Compound files allow a stream to be opened only with exclusive sharing, so the flag is
    // needed even for reading.
    if (FAILED(storage->OpenStream(reinterpret_cast<const OLECHAR*>(wide.c_str()), nullptr,
                                   STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)))
        return "<missing>";
    std::string out(8192, '\0');
    ULONG read = 0;
    stream->Read(out.data(), static_cast<ULONG>(out.size()), &read);
    stream->Release();
    out.resize(read);
    return out;
}

// Appends the number with its low byte first, as the archive stores it: 7 becomes 07 00 00 00.
void Put32(std::string& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

// A container's record with one item of the class that keeps a storage.
std::string ContainerRecord(DWORD id, const std::string& image)
{
    std::string out;
    // The count of items, then MFC's tag for a class that appears for the first time: FF FF, a
    // schema number of 0, the name's length in 16 bits (14 here, 0E 00) and the name without a
    // closing zero.
    Put32(out, 1);
    const std::string name = "CContainedInStg";
    // The length is given because the literal contains zero bytes, at which the string would
    // otherwise end.
    out += std::string("\xFF\xFF\x00\x00", 4);
    out.push_back(static_cast<char>(name.size()));
    out.push_back(0);
    out += name;
    // The item's own part: its id, then the compound file as a blob, a 32-bit count followed by
    // that many bytes.
    Put32(out, id);
    Put32(out, static_cast<DWORD>(image.size()));
    return out + image;
}

TEST(Containers, ACompoundFileWrittenByGsfLandsWholeInItsItemSubStorage)
{
    const std::string folder = testsupport::MakeTempFolder("gsf");
    testsupport::WriteFile(folder + "/alpha", "first stream of gsf");
    // The two sizes, 19 and 5000 bytes, lie on both sides of 4096, below which a compound file
    // keeps a stream in its mini stream and not in sectors of its own. Both ways of storing have
    // to survive the copy.
    testsupport::WriteFile(folder + "/beta", std::string(5000, 'b'));
    std::string output;
    // The folder is passed as $0 and entered first, so that gsf gets the bare names alpha and beta
    // and the streams are called just that.
    ASSERT_EQ(testsupport::RunProcess({"/bin/sh", "-c", "cd \"$0\" && exec gsf createole blob.ole alpha beta", folder},
                                      &output),
              0)
        << output;
    std::string record = ContainerRecord(7, testsupport::ReadFile(folder + "/blob.ole"));
    CMemFile file(reinterpret_cast<BYTE*>(record.data()), static_cast<UINT>(record.size()));
    CArchive ar(&file, CArchive::load);
    CStgContainer container;
    container.Serialize(ar);
    ASSERT_EQ(container.GetItems().size(), 1u);
    const CContained* item = container.FindByID(7);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_dwID, 7u);
    EXPECT_EQ(container.FindByID(8), nullptr);

    // The item's sub-storage in the container's compound file holds gsf's
    // streams, byte for byte.
    IStorage* root = container.GetStorageObject();
    ASSERT_NE(root, nullptr);
    // The cast also shows that the class name in the tag led to the right class; a plain
    // CContained would have no storage to ask for.
    auto* stored = dynamic_cast<CContainedInStg*>(container.FindByID(7));
    ASSERT_NE(stored, nullptr);
    IStorage* sub = stored->GetStg();
    ASSERT_NE(sub, nullptr);
    STATSTG stat;
    // STATFLAG_DEFAULT asks for the name as well, which Stat allocates and the caller has to free
    // with CoTaskMemFree.
    ASSERT_EQ(sub->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(Utf16ToUtf8(reinterpret_cast<const char16_t*>(stat.pwcsName)), "Item 7");
    CoTaskMemFree(stat.pwcsName);
    EXPECT_EQ(StreamText(sub, "alpha"), "first stream of gsf");
    EXPECT_EQ(StreamText(sub, "beta"), std::string(5000, 'b'));
    // Whatever is read through the container has to come before this call: it leaves the container
    // without a storage and with its ids counted from 1 again.
    container.RemoveAll();
    EXPECT_EQ(container.GetStorageObject(), nullptr);
    EXPECT_EQ(container.GetNextID(), 1u);
}

TEST(Containers, OlefileReadsTheStorageBlobTheProgramWrites)
{
    // The lock bytes need movable memory and make it grow as the file is written. With TRUE they
    // also own it and free it on their last Release, so the test does not call GlobalFree.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 0);
    ILockBytes* lockBytes = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(memory, TRUE, &lockBytes), S_OK);
    IStorage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage),
              S_OK);
    IStream* stream = nullptr;
    std::u16string name = Name("Grüße");
    ASSERT_EQ(storage->CreateStream(reinterpret_cast<const OLECHAR*>(name.c_str()),
                                    STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream),
              S_OK);
    const std::string content(3000, 'q');
    stream->Write(content.data(), static_cast<ULONG>(content.size()), nullptr);
    stream->Release();
    // The storage is committed and released before the lock bytes are saved, so that they hold a
    // finished compound file and not one with parts still pending.
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    storage->Release();

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        old_qb::SaveLockBytesToArchive(ar, lockBytes);
        ar.Close();
    }
    lockBytes->Release();
    std::string bytes = convtest::BytesOf(file);
    DWORD count = 0;
    // The blob begins with its 32-bit count, which has to cover exactly the rest. Only the bytes
    // behind it form a compound file, so they alone go to olefile.
    std::memcpy(&count, bytes.data(), 4);
    ASSERT_EQ(count, bytes.size() - 4);
    const std::string path = testsupport::MakeTempFolder("blob") + "/blob.cfb";
    testsupport::WriteFile(path, bytes.substr(4));
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import olefile,sys;o=olefile.OleFileIO(sys.argv[1]);"
                                       "print(o.listdir());print(len(o.openstream('Grüße').read()))",
                                       path},
                                      &output),
              0)
        << output;
    EXPECT_EQ(output, "[['Grüße']]\n3000\n");
}

TEST(Containers, AStreamBlobOfNoBytesIsAnEmptyStreamAndNoStreamWritesNoBytes)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        old_qb::SaveStreamToArchive(ar, nullptr);
        ar.Close();
    }
    // Even without a stream the 4-byte count is written, as 0; a reader that expects a blob at
    // this place would otherwise take the next field for its count.
    EXPECT_EQ(file.GetLength(), 4u);
    // The file still stands behind what was written, and the second archive reads from the current
    // position.
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    IStream* stream = nullptr;
    EXPECT_EQ(old_qb::LoadStreamFromArchive(in, &stream), 0u);
    // The reader cannot tell a missing stream from an empty one, since both are a count of 0, and
    // gives an empty stream for either. The caller therefore has something to release.
    ASSERT_NE(stream, nullptr);
    STATSTG stat;
    stream->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u);
    stream->Release();
}

TEST(Containers, AStorageBlobThatHoldsNoCompoundFileIsRefused)
{
    std::string record;
    // The count is right, five bytes follow, so the refusal can only come from the content. The
    // pointer has to stay null, as there is nothing to release after the exception.
    Put32(record, 5);
    record += "abcde";
    CMemFile file(reinterpret_cast<BYTE*>(record.data()), static_cast<UINT>(record.size()));
    CArchive ar(&file, CArchive::load);
    IStorage* storage = nullptr;
    EXPECT_THROW(old_qb::LoadStorageFromArchive(ar, &storage, nullptr), CArchiveException);
    EXPECT_EQ(storage, nullptr);
}

TEST(Containers, ABlobCountTheDataDoesNotHoldEndsTheReading)
{
    std::string record;
    // About 2 GB are announced and three bytes follow. The number is still positive as a signed
    // one, so a check for negative counts would not catch it.
    Put32(record, 0x7FFFFFF0);
    record += "abc";
    CMemFile file(reinterpret_cast<BYTE*>(record.data()), static_cast<UINT>(record.size()));
    CArchive ar(&file, CArchive::load);
    IStream* stream = nullptr;
    EXPECT_THROW(old_qb::LoadStreamFromArchive(ar, &stream), CArchiveException);
}

// Ids run from 1; once the counter passed 99 they start again at 1 and
// move up to the first free one.
TEST(Containers, IdsAreReusedFromOneOnceTheCounterPassedNinetyNine)
{
    old_qb::CContainer container;
    for (DWORD id = 1; id <= 99; ++id) {
        auto* item = new CContained;
        item->m_dwID = container.GetNextID();
        EXPECT_EQ(item->m_dwID, id);
        // The items are handed over to the container here; the test itself deletes none of them.
        container.Add(item);
    }
    // The hundredth item still gets the next number in turn, because the counter has not yet
    // passed 99 when the id is asked for.
    auto* hundred = new CContained;
    hundred->m_dwID = container.GetNextID();
    EXPECT_EQ(hundred->m_dwID, 100u);
    container.Add(hundred);
    // The counter stands at 101: the next id is searched from 1 again, and
    // every id up to 100 is taken.
    EXPECT_EQ(container.GetNextID(), 101u);
    container.RemoveAll();
    EXPECT_EQ(container.GetNextID(), 1u);
}

}  // namespace
