// Streams of a compound file: checked against a plain reference model
// through random series of writes, resizes, seeks, commits and reverts, and
// the edges the model does not reach.
#include "platform/storage/tests/storage_testutil.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

using namespace storagetest;

namespace {

// Drives streams through random operations beside plain strings that say what each should hold,
// then pins single behaviours with fixed inputs. The random tests work on real files with two
// sector sizes, direct and transacted; the Streams fixture builds its file in memory. Another test
// logs the writes below the storage and checks their offsets and lengths against 64 KiB
// boundaries. The last one tries the size limit of a file made in memory.
ULARGE_INTEGER U(std::uint64_t v)
{
    ULARGE_INTEGER u;
    u.QuadPart = v;
    return u;
}
LARGE_INTEGER L(std::int64_t v)
{
    LARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

struct ModelCase {
    const char* name;
    ULONG sectorSize;
    std::size_t maxSize;  // streams stay below this
    int streams;
    int steps;
    // Fixed for each case, so a failing step comes up again on the next run.
    unsigned seed;
    bool bDirect = false;   // every change is in the file as soon as it is made
    // 0 turns the runs of pieces off.
    std::size_t piece = 0;  // appends also come as runs of pieces of this size
};

class StreamModel : public ::testing::TestWithParam<ModelCase> {};

// Several streams of one file change at random; the model keeps what each
// should hold now and as last committed. Every few steps the file commits,
// reverts, or is released (a transacted one losing what was not committed)
// and opened again.
TEST_P(StreamModel, MatchesAPlainModel)
{
    const ModelCase& c = GetParam();
    const std::string path = testsupport::MakeTempFolder() + "/model.cfb";
    const DWORD mode = c.bDirect ? kRW : kRW | STGM_TRANSACTED;
    StoragePtr root;
    ASSERT_EQ(CreateFileWithSectors(path, mode | STGM_CREATE, c.sectorSize, &root), S_OK);
    std::mt19937 random(c.seed);
    // Gives 0 to n - 1; n must not be 0, which is why callers add 1 to a bound that may be 0.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // Indexed by stream number, together with exists and existed. working and exists follow each
    // change; committed and existed are what a transacted file falls back to.
    std::vector<std::string> working(c.streams), committed(c.streams);
    std::vector<bool> exists(c.streams, false), existed(c.streams, false);
    auto name = [](int i) { return W("s" + std::to_string(i)); };

    for (int step = 0; step < c.steps; ++step) {
        int i = static_cast<int>(pick(c.streams));
        StreamPtr stream;
        // Creating a missing stream is itself part of the transaction, so a revert takes it away
        // again.
        if (!exists[i]) {
            ASSERT_EQ(root->CreateStream(name(i).c_str(), kCreate, 0, 0, &stream), S_OK);
            exists[i] = true;
            working[i].clear();
        } else {
            ASSERT_EQ(root->OpenStream(name(i).c_str(), nullptr, kRW, 0, &stream), S_OK);
        }
        std::string& model = working[i];
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
        case 3: {  // write somewhere, maybe past the end
            // Up to 2000 bytes past the end, but not past maxSize: with 500 bytes and a maximum of
            // 4096, at lies between 0 and 2500. A start past the end leaves a gap that has to read
            // as zeros.
            std::size_t at = pick(std::min(c.maxSize, model.size() + 2000) + 1);
            // The inner min keeps the unsigned subtraction from wrapping; at the maximum itself
            // the length can only be 0.
            std::size_t length = pick(std::min<std::size_t>(c.maxSize - std::min(at, c.maxSize), 20000) + 1);
            std::string bytes = Pattern(length, static_cast<unsigned>(step));
            ASSERT_EQ(stream->Seek(L(static_cast<std::int64_t>(at)), STREAM_SEEK_SET, nullptr), S_OK);
            ULONG written = 0;
            ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(length), &written), S_OK);
            ASSERT_EQ(written, length);
            // An empty write past the end must not grow the stream, so the model is left alone
            // too.
            if (length) {
                if (model.size() < at + length)
                    model.resize(at + length, '\0');
                model.replace(at, length, bytes);
            }
            break;
        }
        case 4:
        case 5: {  // many small writes at the end, as the stream helpers do
            ASSERT_EQ(stream->Seek(L(0), STREAM_SEEK_END, nullptr), S_OK);
            // Or pieces one after the other, from wherever the end is, as
            // a stream is written from a buffer.
            for (std::size_t k = 0, n = c.piece ? 1 + pick(6) : 0; k < n && model.size() + c.piece < c.maxSize; ++k) {
                std::string bytes = Pattern(c.piece, static_cast<unsigned>(step * 100 + k));
                ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);
                model += bytes;
            }
            // Half the runs of pieces end here. The others go on with small writes, so that a
            // later run starts at an uneven offset.
            if (c.piece && pick(2))
                break;
            for (int k = 0; k < 50 && model.size() + 8 < c.maxSize; ++k) {
                std::string bytes = Pattern(1 + pick(8), static_cast<unsigned>(step * 100 + k));
                ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);
                model += bytes;
            }
            break;
        }
        case 6: {  // resize
            std::size_t size = pick(c.maxSize);
            ASSERT_EQ(stream->SetSize(U(size)), S_OK);
            // Cuts the tail or appends zeros, which is what SetSize is held to.
            model.resize(size, '\0');
            break;
        }
        case 7: {  // destroy
            // Leaves stream null, so the size check after the switch is passed over.
            stream.Release();
            ASSERT_EQ(root->DestroyElement(name(i).c_str()), S_OK);
            exists[i] = false;
            model.clear();
            break;
        }
        case 8: {  // read a piece back
            std::size_t at = pick(model.size() + 100);
            std::size_t length = pick(30000);
            std::string buffer(length, '\0');
            ASSERT_EQ(stream->Seek(L(static_cast<std::int64_t>(at)), STREAM_SEEK_SET, nullptr), S_OK);
            ULONG got = 0;
            ASSERT_EQ(stream->Read(buffer.data(), static_cast<ULONG>(length), &got), S_OK);
            // substr throws for a start beyond the end, and at can lie up to 99 bytes past it;
            // there the read must return nothing.
            std::string expected = at < model.size() ? model.substr(at, length) : std::string();
            ASSERT_EQ(buffer.substr(0, got), expected) << "step " << step;
            break;
        }
        case 9: {  // end the transaction one way or another
            stream.Release();
            switch (pick(3)) {
            case 0:
                ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
                committed = working;
                existed = exists;
                break;
            case 1:
                ASSERT_EQ(root->Revert(), S_OK);
                break;
            case 2:
                root.Release();
                ASSERT_EQ(OpenFile(path, mode, &root), S_OK);
                break;
            }
            // A direct file has every change already, so neither Revert nor reopening loses any. A
            // transacted one drops back to the last commit; straight after a commit the two states
            // are equal and the copy changes nothing.
            if (c.bDirect) {
                committed = working;
                existed = exists;
            } else {
                working = committed;
                exists = existed;
            }
            break;
        }
        }
        // Catches a wrong size at the step that caused it, not only in the comparison at the end.
        if (exists[i] && stream) {
            STATSTG st;
            ASSERT_EQ(stream->Stat(&st, STATFLAG_NONAME), S_OK);
            ASSERT_EQ(st.cbSize.QuadPart, working[i].size()) << "step " << step;
        }
    }
    // Makes working the expected content in both modes before the file is read back through a new
    // open.
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root.Release();
    ASSERT_EQ(OpenFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, &root), S_OK);
    std::map<std::string, std::string> expected, actual = Contents(root.get());
    for (int i = 0; i < c.streams; ++i)
        if (exists[i])
            expected["s" + std::to_string(i)] = working[i];
    // Finds streams that should not be there; the loop below looks only at the expected ones.
    EXPECT_EQ(actual.size(), expected.size());
    for (const auto& [n, bytes] : expected)
        EXPECT_TRUE(actual[n] == bytes) << n << ": " << actual[n].size() << " bytes, expected " << bytes.size();
}

// A maximum of 12000 lets streams cross the 4096-byte cutoff again and again. The odd pieces are
// one 4096-byte step off 64 KiB, 69632 above and 61440 below, so successive pieces drift against
// the boundaries.
INSTANTIATE_TEST_SUITE_P(Storage, StreamModel,
                         ::testing::Values(ModelCase{"SmallStreams512", 512, 4096, 6, 400, 1},
                                           ModelCase{"AcrossTheCutoff4k", 4096, 12000, 5, 400, 2},
                                           ModelCase{"AcrossTheCutoff512", 512, 12000, 5, 400, 3},
                                           ModelCase{"LargeStreams4k", 4096, 600000, 4, 250, 4},
                                           ModelCase{"ManyStreams512", 512, 30000, 40, 600, 5},
                                           ModelCase{"Direct4k", 4096, 600000, 4, 300, 6, true},
                                           ModelCase{"Direct512", 512, 100000, 6, 400, 7, true},
                                           ModelCase{"PiecesDirect4k", 4096, 2000000, 3, 300, 8, true, 65536},
                                           ModelCase{"OddPiecesDirect4k", 4096, 2000000, 3, 300, 9, true, 69632},
                                           ModelCase{"PiecesDirect512", 512, 600000, 3, 300, 10, true, 65536},
                                           ModelCase{"PiecesTransacted4k", 4096, 2000000, 3, 300, 11, false, 65536},
                                           ModelCase{"OddPiecesTransacted512", 512, 600000, 3, 300, 12, false,
                                                     61440}),
                         [](const auto& info) { return std::string(info.param.name); });

class Streams : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TRUE hands the memory block to the lock bytes object, which frees it on its last
        // release.
        ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &m_bytes), S_OK);
        ASSERT_EQ(StgCreateDocfileOnILockBytes(m_bytes.get(), kCreate, 0, &m_root), S_OK);
        ASSERT_EQ(m_root->CreateStream(u"s", kCreate, 0, 0, &m_stream), S_OK);
    }
    // Members are destroyed in reverse order: the stream first, then the root, and the bytes
    // beneath them last.
    LockBytesPtr m_bytes;
    StoragePtr m_root;
    StreamPtr m_stream;
};

TEST_F(Streams, ShortReadsAreReportedNotPadded)
{
    ASSERT_EQ(m_stream->Write("0123456789", 10, nullptr), S_OK);
    char buffer[32];
    // The filler shows whether a short read touches the buffer beyond what it reports.
    std::memset(buffer, '#', sizeof buffer);
    ULONG got = 99;
    ASSERT_EQ(m_stream->Seek(L(6), STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(m_stream->Read(buffer, sizeof buffer, &got), S_OK);
    EXPECT_EQ(got, 4u);
    // Four bytes read and the first one after them, still the filler.
    EXPECT_EQ(std::string(buffer, 5), "6789#");
    EXPECT_EQ(m_stream->Read(buffer, sizeof buffer, &got), S_OK);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(m_stream->Seek(L(1000), STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(m_stream->Read(buffer, sizeof buffer, &got), S_OK);
    EXPECT_EQ(got, 0u);
}

TEST_F(Streams, SeekChecksItsOriginAndNeverGoesBeforeTheStart)
{
    ASSERT_EQ(m_stream->Write("0123456789", 10, nullptr), S_OK);
    ULARGE_INTEGER at;
    ASSERT_EQ(m_stream->Seek(L(-3), STREAM_SEEK_END, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 7u);
    ASSERT_EQ(m_stream->Seek(L(-2), STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 5u);
    // 5 - 6 and, on the next line, 10 - 11 both come to -1, before the start.
    EXPECT_EQ(m_stream->Seek(L(-6), STREAM_SEEK_CUR, &at), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(m_stream->Seek(L(-11), STREAM_SEEK_END, &at), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(m_stream->Seek(L(0), 3, &at), STG_E_INVALIDFUNCTION);
    // The position is still 5, so none of the three refused seeks moved it.
    ASSERT_EQ(m_stream->Seek(L(0), STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 5u);
    // Beyond 4 GB is a position like any other.
    ASSERT_EQ(m_stream->Seek(L(std::int64_t{5} << 32), STREAM_SEEK_SET, &at), S_OK);
    EXPECT_EQ(at.QuadPart, std::uint64_t{5} << 32);
}

TEST_F(Streams, GapsAndGrowthReadAsZerosEvenOverOldBytes)
{
    // Old bytes beyond a shrunk end, and freed sectors reused, must not show
    // through when the stream grows again.
    std::string old(9000, 'Q');
    ASSERT_EQ(m_stream->Write(old.data(), 9000, nullptr), S_OK);
    // 9000 bytes lie in ordinary sectors; 10 bytes belong in the mini stream, and 5000 move the
    // data back to sectors. The write at 7000 then leaves a further gap from 5000 on.
    ASSERT_EQ(m_stream->SetSize(U(10)), S_OK);
    ASSERT_EQ(m_stream->SetSize(U(5000)), S_OK);
    ASSERT_EQ(m_stream->Seek(L(7000), STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(m_stream->Write("end", 3, nullptr), S_OK);
    m_stream.Release();
    std::string bytes = ReadStream(m_root.get(), "s");
    // 10 old bytes and 6990 zeros reach offset 7000, where "end" begins.
    EXPECT_EQ(bytes, std::string(10, 'Q') + std::string(6990, '\0') + "end");
}

TEST_F(Streams, CopyToCopiesFromThePositionAndCountsBothSides)
{
    std::string data = Pattern(100000, 3);
    ASSERT_EQ(m_stream->Write(data.data(), static_cast<ULONG>(data.size()), nullptr), S_OK);
    StreamPtr target;
    ASSERT_EQ(m_root->CreateStream(u"t", kCreate, 0, 0, &target), S_OK);
    ASSERT_EQ(target->Write("head", 4, nullptr), S_OK);
    ASSERT_EQ(m_stream->Seek(L(1000), STREAM_SEEK_SET, nullptr), S_OK);
    ULARGE_INTEGER read, written;
    // The target's position is 4, after "head", so the copy is appended there and both positions
    // move on by 70000.
    ASSERT_EQ(m_stream->CopyTo(target.get(), U(70000), &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 70000u);
    EXPECT_EQ(written.QuadPart, 70000u);
    // Asks for far more than is left: 100000 - 1000 - 70000 = 29000 bytes. Running out of source
    // is not an error.
    ASSERT_EQ(m_stream->CopyTo(target.get(), U(std::uint64_t{1} << 40), &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 29000u);
    target.Release();
    EXPECT_EQ(ReadStream(m_root.get(), "t"), "head" + data.substr(1000));
}

TEST_F(Streams, ClonesShareTheDataWithPositionsOfTheirOwn)
{
    ASSERT_EQ(m_stream->Write("abcdef", 6, nullptr), S_OK);
    StreamPtr clone;
    ASSERT_EQ(m_stream->Clone(&clone), S_OK);
    char c = 0;
    ULONG got = 0;
    ASSERT_EQ(clone->Read(&c, 1, &got), S_OK);
    EXPECT_EQ(got, 0u);  // the clone starts where the original stood: at the end
    ASSERT_EQ(clone->Seek(L(1), STREAM_SEEK_SET, nullptr), S_OK);
    // The clone's seek did not move the original, which still stands at 6 and appends; the clone
    // then reads the new byte as well.
    ASSERT_EQ(m_stream->Write("g", 1, nullptr), S_OK);
    std::string rest(6, '\0');
    ASSERT_EQ(clone->Read(rest.data(), 6, &got), S_OK);
    EXPECT_EQ(rest, "bcdefg");
    // Releasing the root cuts off streams that are still held: the clone lives on as an object but
    // answers STG_E_REVERTED.
    m_root.Release();
    EXPECT_EQ(clone->Read(&c, 1, &got), STG_E_REVERTED);
}

TEST_F(Streams, RegionLocksAreNotOffered)
{
    EXPECT_EQ(m_stream->LockRegion(U(0), U(1), LOCK_WRITE), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(m_stream->UnlockRegion(U(0), U(1), LOCK_WRITE), STG_E_INVALIDFUNCTION);
}

TEST_F(Streams, StatDescribesTheStream)
{
    ASSERT_EQ(m_stream->Write("12345", 5, nullptr), S_OK);
    STATSTG st;
    ASSERT_EQ(m_stream->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(Utf16ToUtf8(st.pwcsName), "s");
    // Stat allocated the name, since STATFLAG_DEFAULT asks for it; the caller has to free it.
    CoTaskMemFree(st.pwcsName);
    EXPECT_EQ(st.type, STGTY_STREAM);
    EXPECT_EQ(st.cbSize.QuadPart, 5u);
    // The stream was made with kCreate, yet Stat reports plain kRW.
    EXPECT_EQ(st.grfMode, kRW);
    EXPECT_EQ(m_stream->Stat(&st, 16), STG_E_INVALIDFLAG);
}

// Notes where each file opened is written.
class CWriteLog : public testsupport::CFileSystemWrapper {
public:
    // Offset and length of each write, in the order made, for all files wrapped by this object.
    std::vector<std::pair<std::uint64_t, std::size_t>> m_Writes;

protected:
    std::unique_ptr<fsutil::IFile> WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string&) override
    {
        // The wrapped file keeps a reference to m_Writes, so this object must outlive every file
        // opened through it.
        return std::make_unique<CLoggedFile>(std::move(file), m_Writes);
    }

private:
    class CLoggedFile : public testsupport::CFileWrapper {
    public:
        CLoggedFile(std::unique_ptr<fsutil::IFile> inner, std::vector<std::pair<std::uint64_t, std::size_t>>& writes)
            : CFileWrapper(std::move(inner)), m_Writes(writes)
        {
        }
        int WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override
        {
            // Logged before the call is passed on, so a write that fails is counted too.
            m_Writes.emplace_back(offset, n);
            return CFileWrapper::WriteAt(offset, buffer, n);
        }

    private:
        std::vector<std::pair<std::uint64_t, std::size_t>>& m_Writes;
    };
};

// A stream's sectors lie one sector off the file's 64 KiB boundaries; the
// system's cache keeps what is written across them in small pieces, and a
// stream written so reads back markedly slower than a plain file. Written a
// piece at a time, it still reaches the file in whole aligned pieces, but
// at its ends and in the structure (the old writer put all of it astray).
TEST(StreamWrites, ReachTheFileInPiecesOnItsBoundaries)
{
    struct SCase {
        const char* name;
        ULONG sectorSize;
        DWORD mode;
        std::size_t piece;
    };
    const SCase cases[] = {
        {"direct, 64 KiB pieces", 4096, 0, 65536},
        {"direct, small sectors", 512, 0, 65536},
        {"transacted, 64 KiB pieces", 4096, STGM_TRANSACTED, 65536},
        {"direct, a sector at a time", 4096, 0, 4096},
        {"direct, pieces of 17 sectors", 4096, 0, 69632},
        {"direct, 1 MiB pieces", 4096, 0, 1u << 20},
    };
    constexpr std::size_t kStream = 4u << 20;
    constexpr std::size_t kBoundary = 65536;
    const std::string bytes = Pattern(kStream, 56);
    const std::string folder = testsupport::MakeTempFolder();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/pieces.cfb";
        CWriteLog log;
        {
            // Only files opened in this block go through the log. The log is declared outside it,
            // so it outlives them and can be read afterwards.
            testsupport::CInstalledFileSystem installed(log);
            StoragePtr root;
            ASSERT_EQ(CreateFileWithSectors(path, kCreate | c.mode, c.sectorSize, &root), S_OK);
            StreamPtr stream;
            ASSERT_EQ(root->CreateStream(u"TREE", kCreate, 0, 0, &stream), S_OK);
            // The last piece may be short: 60 pieces of 69632 bytes leave 16384 of the 4 MiB.
            for (std::size_t at = 0; at < kStream; at += c.piece)
                ASSERT_EQ(stream->Write(bytes.data() + at, static_cast<ULONG>(std::min(c.piece, kStream - at)), nullptr),
                          S_OK);
            stream.Release();
            ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        }
        std::size_t written = 0, astray = 0;
        for (const auto& [offset, n] : log.m_Writes) {
            written += n;
            // Both ends must lie on a boundary; 65536 bytes written at offset 4096 count as astray
            // in full.
            if (offset % kBoundary != 0 || n % kBoundary != 0)
                astray += n;
        }
        // Without this lower bound a log that caught nothing would pass, having no astray bytes at
        // all.
        EXPECT_GE(written, kStream);
        // The first and last pieces, short of a boundary, and the structure.
        EXPECT_LE(astray, kStream / 4) << "of " << written << " bytes in " << log.m_Writes.size() << " writes";
        StoragePtr root;
        ASSERT_EQ(OpenFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, &root), S_OK);
        EXPECT_TRUE(ReadStream(root.get(), "TREE") == bytes);
    }
}

TEST(StreamLimits, SmallSectorFilesRefuseStreamsOfFourGigabytes)
{
    LockBytesPtr bytes;
    StoragePtr root;
    StreamPtr stream;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), kCreate, 0, &root), S_OK);
    ASSERT_EQ(root->CreateStream(u"s", kCreate, 0, 0, &stream), S_OK);
    // 2^32 bytes is the first size refused here.
    EXPECT_EQ(stream->SetSize(U(std::uint64_t{1} << 32)), STG_E_MEDIUMFULL);
    // Moving there is allowed; only the write fails, since two bytes from 2^32 - 1 would end at
    // 2^32 + 1.
    ASSERT_EQ(stream->Seek(L(0xFFFFFFFFLL), STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(stream->Write("xy", 2, nullptr), STG_E_MEDIUMFULL);
}

}  // namespace
