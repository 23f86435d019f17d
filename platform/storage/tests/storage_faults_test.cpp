// The file-system seam under fault: every write, flush, size change, rename
// and lock fails in turn (once, then for good), and the power goes at every
// step with a random part of the unflushed writes lost. Each run ends in
// success or a clean error, and the file holds the old or the new state.
#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/fsutil.h"
#include "platform/storage/tests/storage_testutil.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <random>

using namespace storagetest;

namespace {

using testsupport::CFailingFileSystem;
using testsupport::CInstalledFileSystem;
using testsupport::EFailure;
using testsupport::EFileStep;

// What the compound files do to the disk, creating files aside.
constexpr EFileStep kCounted = EFileStep::Write | EFileStep::Resize | EFileStep::Sync | EFileStep::Lock |
                               EFileStep::Rename | EFileStep::SyncFolder;

// The sizes lie on both sides of the 4096-byte cutoff between mini stream and regular sectors: 40
// and 300 bytes are below it, 9000 and 60000 above, so a fault can strike while either kind is
// stored.
State StateA()
{
    return {{"MAIN", Pattern(40, 1)},
            {"TREE", Pattern(60000, 2)},
            {"StreamMap", Pattern(300, 3)},
            {"Attachments/", ""},
            {"Attachments/1/", ""},
            {"Attachments/1/file.bin", Pattern(9000, 4)}};
}

State StateB()
{
    // Going from A to B mixes the kinds of change in one commit: MAIN and TREE get new bytes and
    // lengths, StreamMap goes away, Attachments/1/file.bin stays as it was, and a second
    // attachment of 4095 bytes, one below the cutoff, is added.
    State b = {{"MAIN", Pattern(44, 11)},
               {"TREE", Pattern(90000, 12)},
               {"Attachments/", ""},
               {"Attachments/1/", ""},
               {"Attachments/1/file.bin", Pattern(9000, 4)},
               {"Attachments/2/", ""},
               {"Attachments/2/new.png", Pattern(4095, 13)}};
    // Adds streams "10" to "29" of 0, 300, 600 up to 5700 bytes. The first is empty, and the
    // cutoff is crossed between i = 13 (3900 bytes) and i = 14 (4200 bytes).
    for (int i = 0; i < 20; ++i)
        b[std::to_string(i + 10)] = Pattern(static_cast<std::size_t>(i * 300), 20 + i);
    return b;
}

// Must be called before a failing file system is installed, so that the starting file is written
// without faults. The root is released on return, which lets the caller read the finished bytes.
// It uses EXPECT because ASSERT cannot leave a function that returns a value.
std::string WriteGoodFile(const State& state)
{
    const std::string path = testsupport::MakeTempFolder() + "/faults.wd3";
    StoragePtr root;
    EXPECT_EQ(CreateFile4k(path, kCreate | STGM_TRANSACTED, &root), S_OK);
    EXPECT_EQ(ApplyState(root.get(), state), S_OK);
    EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    return path;
}

struct FaultMode {
    const char* name;
    EFailure failure;
};

class FaultLoop : public ::testing::TestWithParam<FaultMode> {};

// Run n makes the n-th counted step fail, so the loop walks the fault through the whole session:
// open, apply, commit, retry, consolidate and close. It ends with the first run in which no fault
// struck, since n is then past the last step.
TEST_P(FaultLoop, CommitAndConsolidateEndInSuccessOrACleanErrorWithTheFileIntact)
{
    const State a = StateA(), b = StateB();
    const std::string path = WriteGoodFile(a);
    const std::string good = testsupport::ReadFile(path);
    int runs = 0;
    for (int n = 1;; ++n) {
        // Puts the same starting bytes back, because the run before may have left state B or a
        // half-used file behind. Without this the n-th step would not mean the same thing from run
        // to run.
        testsupport::WriteFile(path, good);
        CFailingFileSystem fs(n, GetParam().failure, kCounted);
        bool committed = false;
        {
            // Declared before root, so root is released while the failing file system is still
            // installed and the steps taken on closing can fail too. The counter object fs lives
            // outside this block because GetFailures is read after it.
            CInstalledFileSystem installed(fs);
            StoragePtr root;
            HRESULT hr = OpenFile(path, kRW | STGM_TRANSACTED, &root);
            if (SUCCEEDED(hr))
                hr = ApplyState(root.get(), b);
            if (SUCCEEDED(hr)) {
                hr = root->Commit(STGC_DEFAULT);
                // A commit that failed can be tried again.
                if (FAILED(hr))
                    hr = root->Commit(STGC_DEFAULT);
                // Taken before the consolidation, whose result is ignored on purpose: once the
                // commit has succeeded, a fault while the file is being compacted must not cost
                // the new state.
                committed = SUCCEEDED(hr);
                if (committed)
                    root->Commit(STGC_CONSOLIDATE);
            }
            if (FAILED(hr)) {
                // Clean errors only: nothing the callers would not expect.
                EXPECT_TRUE(hr == STG_E_MEDIUMFULL || hr == STG_E_WRITEFAULT || hr == STG_E_LOCKVIOLATION)
                    << "run " << n << ": " << std::hex << hr;
            }
        }
        StoragePtr root;
        // The block above has ended, so this opens the file as a later session would find it.
        // Opening has to succeed even after a failed commit; there is no run in which a damaged
        // file is accepted.
        ASSERT_EQ(OpenFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, &root), S_OK) << "run " << n;
        State seen = Contents(root.get());
        // A reported success binds the file to state B. After a reported error both states are
        // allowed, since the fault may have come after the new state had already reached the file.
        // A mixture of the two fails in either case.
        if (committed)
            EXPECT_TRUE(seen == b) << "run " << n << ": the commit succeeded, the file must hold the new state";
        else
            EXPECT_TRUE(seen == a || seen == b) << "run " << n;
        // Temporary files made along the way must be gone as well, even when the step that failed
        // was the rename that would have used one up.
        for (const std::string& name : testsupport::ListFolder(fsutil::FolderOf(path)))
            EXPECT_EQ(name.find(".qbxtmp-"), std::string::npos) << "run " << n << ": " << name;
        ++runs;
        if (fs.GetFailures() == 0)
            break;
    }
    // Guards against a loop that ends early because the faults are not reaching the code. The last
    // run has no fault, so more than 20 runs means at least 20 different steps were made to fail.
    EXPECT_GT(runs, 20);
}

// Here the file is opened without STGM_TRANSACTED, and there is no older state to fall back on.
// After an error the file may be missing or hold part of B, but if it exists it must open.
TEST_P(FaultLoop, CreatingAFileEndsInAGoodFileOrNone)
{
    const State b = StateB();
    const std::string folder = testsupport::MakeTempFolder();
    for (int n = 1;; ++n) {
        // A new name for each run, because a failed run may leave its file behind and the next
        // creation should start from nothing.
        const std::string path = folder + "/new" + std::to_string(n) + ".wd3";
        CFailingFileSystem fs(n, GetParam().failure, kCounted);
        bool complete = false;
        {
            CInstalledFileSystem installed(fs);
            StoragePtr root;
            HRESULT hr = CreateFile4k(path, kCreate, &root);
            if (SUCCEEDED(hr))
                hr = ApplyState(root.get(), b);
            if (SUCCEEDED(hr))
                hr = root->Commit(STGC_DEFAULT);
            complete = SUCCEEDED(hr);
        }
        if (testsupport::FileExists(path)) {
            StoragePtr root;
            ASSERT_EQ(OpenFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, &root), S_OK) << "run " << n;
            // The contents are compared just for a run that reported success; after an error, a
            // file that opens is enough. The other branch closes the gap: success with no file on
            // disk is a failure.
            if (complete) {
                EXPECT_TRUE(Contents(root.get()) == b) << "run " << n;
            }
        } else {
            EXPECT_FALSE(complete) << "run " << n;
        }
        if (fs.GetFailures() == 0)
            break;
    }
}

// Runs both loops in both modes. With Once, a repeated commit can get through after the fault;
// with ForGood, the code also has to cope with its own clean-up failing.
INSTANTIATE_TEST_SUITE_P(Storage, FaultLoop,
                         ::testing::Values(FaultMode{"Transient", EFailure::Once}, FaultMode{"Persistent", EFailure::ForGood}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Power loss ----------------------------------------------------------------------------
// Files in memory that remember what was flushed. When the power goes, each
// write and size change since the file's last flush survives or not at
// random (in order), and a rename survives only when its folder was flushed
// or by chance.

class PowerCutFileSystem : public fsutil::IFileSystem {
public:
    // Reads see current; durable is the content at the last flush, and pending lists the changes
    // since then in order. Replaying all of pending over durable gives current again. Names maps
    // hold shared pointers, so flushing a file is seen through the live and the durable names
    // alike.
    struct Inode {
        std::uint64_t id = 0;
        std::string current;
        std::string durable;
        struct Change {
            bool bResize;
            std::uint64_t offset;  // or the new size
            std::string bytes;
        };
        std::vector<Change> pending;
    };
    using Names = std::map<std::string, std::shared_ptr<Inode>>;

    // At -1 the power stays on, since the count starts at 0 and goes up.
    int m_nCutAt = -1;   // the change at which the power goes
    int m_nCount = 0;
    bool m_bDown = false;
    std::mt19937 m_random{1};
    Names m_names;
    // The names as they stood at the last SyncFolder. Creations, renames, links and removals touch
    // m_names first and reach this map with the next folder flush.
    Names m_durableNames;
    Names m_afterCut;
    std::uint64_t m_nNextId = 1;

    // Counts a change; at the cut, takes what the disk would hold.
    bool Change()
    {
        // After the cut, changes fail without being counted until Restart, while reads still work.
        // Code that carries on after an error therefore cannot alter what m_afterCut recorded.
        if (m_bDown)
            return false;
        // The cut is taken before the caller applies its change, so a write at this point is in
        // neither current nor pending. A Sync cut here leaves its pending list in place, and a
        // random part of it is lost.
        if (++m_nCount == m_nCutAt) {
            Cut();
            m_bDown = true;
            return false;
        }
        return true;
    }

    // The names survive as one set, the live ones or those last flushed. Each file then starts
    // from durable and keeps every pending change with an even chance. With durable "AAAA", a
    // resize to 2 and a write of "B" at 3, the result is "AAAA", "AA", "AAAB", or "AA", a zero
    // byte and "B".
    void Cut()
    {
        // The change being made when the power went is lost with the rest.
        Names names = (m_random() % 2) ? m_names : m_durableNames;
        m_afterCut.clear();
        for (auto& [name, inode] : names) {
            // A fresh inode, because handles still open hold the old one and must not reach into
            // the disk that Restart brings back.
            auto copy = std::make_shared<Inode>();
            copy->id = inode->id;
            copy->current = inode->durable;
            for (const auto& change : inode->pending) {
                if (m_random() % 2)
                    continue;
                Replay(copy->current, change);
            }
            copy->durable = copy->current;
            m_afterCut[name] = copy;
        }
    }

    // Serves live writes as well as the cut, so both grow a file in the same way. A write past the
    // end fills the gap with zero bytes, which matters when the resize that came before it was
    // lost.
    static void Replay(std::string& bytes, const Inode::Change& change)
    {
        if (change.bResize) {
            bytes.resize(static_cast<std::size_t>(change.offset), '\0');
            return;
        }
        if (bytes.size() < change.offset + change.bytes.size())
            bytes.resize(static_cast<std::size_t>(change.offset + change.bytes.size()), '\0');
        std::memcpy(bytes.data() + change.offset, change.bytes.data(), change.bytes.size());
    }

    // After the cut, the machine starts again with what the disk held.
    void Restart()
    {
        m_names = m_afterCut;
        m_durableNames = m_afterCut;
        m_bDown = false;
        m_nCutAt = -1;
    }

    // Keeps its inode through a shared pointer, so an open file goes on working after its name is
    // renamed, replaced or removed. Two handles on one name see each other's writes. The file
    // system is held by raw pointer and must outlive its files.
    class File : public fsutil::IFile {
    public:
        File(PowerCutFileSystem* fs, std::shared_ptr<Inode> inode) : m_fs(fs), m_inode(std::move(inode)) {}
        int ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read) override
        {
            // Reading at or past the end succeeds with zero bytes, and a read across the end is
            // short: 5 bytes asked for at offset 8 of a 10-byte file give 2.
            const std::string& bytes = m_inode->current;
            *read = offset >= bytes.size() ? 0 : std::min<std::size_t>(n, bytes.size() - offset);
            if (*read)
                std::memcpy(buffer, bytes.data() + offset, *read);
            return 0;
        }
        int WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override
        {
            if (!m_fs->Change())
                return EIO;
            Inode::Change change{false, offset, std::string(static_cast<const char*>(buffer), n)};
            // Applied to current first, then moved into pending; the other way round, Replay would
            // work on a moved-from change.
            Replay(m_inode->current, change);
            m_inode->pending.push_back(std::move(change));
            return 0;
        }
        int GetSize(std::uint64_t* size) override
        {
            *size = m_inode->current.size();
            return 0;
        }
        int SetSize(std::uint64_t size) override
        {
            if (!m_fs->Change())
                return EIO;
            Inode::Change change{true, size, {}};
            Replay(m_inode->current, change);
            m_inode->pending.push_back(std::move(change));
            return 0;
        }
        int Sync() override
        {
            if (!m_fs->Change())
                return EIO;
            // Empties pending together with the copy. If the list stayed, a later cut would replay
            // old writes over newer durable bytes.
            m_inode->durable = m_inode->current;
            m_inode->pending.clear();
            return 0;
        }
        int SetMode(std::uint32_t) override { return 0; }
        // Locks are granted without any record and TestLock reports no conflict, so locking has no
        // part in the power-cut runs and does not count as a step.
        int Lock(std::uint64_t, std::uint64_t, fsutil::LockKind, bool) override { return 0; }
        int Unlock(std::uint64_t, std::uint64_t) override { return 0; }
        int TestLock(std::uint64_t, std::uint64_t, fsutil::LockKind, bool* conflict) override
        {
            *conflict = false;
            return 0;
        }
        int GetIdentity(std::uint64_t* device, std::uint64_t* inode) override
        {
            *device = 1;
            *inode = m_inode->id;
            return 0;
        }
        int GetStatus(fsutil::FileStatus* status) override
        {
            *status = StatusOf(*m_inode);
            return 0;
        }
        int SetOwner(std::uint32_t, std::uint32_t) override { return 0; }
        int ListAttributes(std::vector<std::string>* names) override
        {
            names->clear();
            return 0;
        }
        int GetAttribute(const std::string&, std::string*) override { return ENODATA; }
        int SetAttribute(const std::string&, const std::string&) override { return ENOTSUP; }

    private:
        PowerCutFileSystem* m_fs;
        std::shared_ptr<Inode> m_inode;
    };

    int Open(const std::string& path, fsutil::OpenMode mode, std::unique_ptr<fsutil::IFile>* file) override
    {
        auto it = m_names.find(path);
        if (it == m_names.end()) {
            // These modes need an existing file. The remaining ones create it, which counts as a
            // change and enters the name in m_names, so the new file can vanish in a cut until its
            // folder is flushed.
            if (mode == fsutil::OpenMode::Read || mode == fsutil::OpenMode::ReadWrite ||
                mode == fsutil::OpenMode::ReadWriteNoFollow)
                return ENOENT;
            if (!Change())
                return EIO;
            auto inode = std::make_shared<Inode>();
            inode->id = m_nNextId++;
            it = m_names.emplace(path, inode).first;
        } else if (mode == fsutil::OpenMode::CreateNew) {
            return EEXIST;
        }
        *file = std::make_unique<File>(this, it->second);
        return 0;
    }
    int Create(const std::string& path, std::uint32_t, std::unique_ptr<fsutil::IFile>* file) override
    {
        return Open(path, fsutil::OpenMode::CreateNew, file);
    }
    int OpenTemporary(const std::string&, std::unique_ptr<fsutil::IFile>* file) override
    {
        // The inode gets no entry in m_names: ListFolder does not show it and a cut does not carry
        // it over. Creating it is not counted, but writes through the handle are.
        auto inode = std::make_shared<Inode>();
        inode->id = m_nNextId++;
        *file = std::make_unique<File>(this, inode);
        return 0;
    }
    int Rename(const std::string& from, const std::string& to) override
    {
        auto it = m_names.find(from);
        if (it == m_names.end())
            return ENOENT;
        if (!Change())
            return EIO;
        // Held here because erasing the entry ends the iterator's life. An existing target is
        // replaced in the map, while handles open on it keep the old inode.
        auto inode = it->second;
        m_names.erase(it);
        m_names[to] = inode;
        return 0;
    }
    int RenameNew(const std::string& from, const std::string& to) override
    {
        return m_names.count(to) ? EEXIST : Rename(from, to);
    }
    int Remove(const std::string& path) override
    {
        if (!Change())
            return EIO;
        return m_names.erase(path) ? 0 : ENOENT;
    }
    int Link(const std::string& from, const std::string& to) override
    {
        auto it = m_names.find(from);
        if (it == m_names.end())
            return ENOENT;
        if (m_names.count(to))
            return EEXIST;
        if (!Change())
            return EIO;
        m_names[to] = it->second;
        return 0;
    }
    int ListFolder(const std::string& folder, std::vector<std::string>* names) override
    {
        names->clear();
        for (const auto& [name, inode] : m_names) {
            // Gives direct children without the folder part. For "/data", the name
            // "/data/series.wd3" gives "series.wd3", and "/data/x/y" is left out because of its
            // second slash.
            if (name.rfind(folder + "/", 0) == 0 && name.find('/', folder.size() + 1) == std::string::npos)
                names->push_back(name.substr(folder.size() + 1));
        }
        return 0;
    }
    int SyncFolder(const std::string&) override
    {
        if (!Change())
            return EIO;
        // Makes the names durable for all folders at once, whatever folder is passed. The inodes
        // are shared, not copied, so unflushed bytes in the files stay at risk.
        m_durableNames = m_names;
        return 0;
    }
    int GetIdentity(const std::string& path, std::uint64_t* device, std::uint64_t* inode) override
    {
        auto it = m_names.find(path);
        if (it == m_names.end())
            return path.find('.') == std::string::npos ? 0 : ENOENT;  // folders exist
        *device = 1;
        *inode = it->second->id;
        return 0;
    }
    static fsutil::FileStatus StatusOf(const Inode& inode)
    {
        fsutil::FileStatus status;
        status.type = fsutil::FileType::Regular;
        status.mode = 0600;
        status.size = inode.current.size();
        status.links = 1;
        return status;
    }
    int GetStatus(const std::string& path, bool, fsutil::FileStatus* status) override
    {
        auto it = m_names.find(path);
        if (it == m_names.end())
            return ENOENT;
        *status = StatusOf(*it->second);
        return 0;
    }
    int ResolvePath(const std::string& path, std::string* resolved) override
    {
        *resolved = path;
        return 0;
    }
    int MakeFolder(const std::string&, std::uint32_t) override { return 0; }
    int RemoveFolder(const std::string&) override { return 0; }
    int SetFolderMode(const std::string&, std::uint32_t) override { return 0; }
    int MakeTemporaryFolder(const std::string&, const std::string&, std::string*) override { return ENOTSUP; }
    int CheckWritable(const std::string&) override { return 0; }
};

// For cut positions 1, 2, 3 and so on, replays the same series of commits from the same start,
// cuts the power there, restarts and reads the file. The fake file system stays installed
// throughout, so the check also reads the restarted disk.
TEST(PowerCut, EveryStepOfASeriesOfCommitsLeavesTheOldOrTheNewState)
{
    const std::string path = "/data/series.wd3";
    constexpr int kGenerations = 6;
    PowerCutFileSystem fs;
    CInstalledFileSystem installed(fs);
    {
        StoragePtr root;
        ASSERT_EQ(CreateFile4k(path, kCreate | STGM_TRANSACTED, &root), S_OK);
        ASSERT_EQ(ApplyState(root.get(), GenerationState(0)), S_OK);
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    ASSERT_EQ(fs.SyncFolder("/data"), 0);
    const PowerCutFileSystem::Names start = fs.m_names;
    // Copies the inodes themselves. A plain copy of the map would share them, and the writes of
    // one run would change the starting point of the next.
    auto snapshot = [](const PowerCutFileSystem::Names& names) {
        PowerCutFileSystem::Names copy;
        for (const auto& [name, inode] : names)
            copy[name] = std::make_shared<PowerCutFileSystem::Inode>(*inode);
        return copy;
    };
    int cuts = 0;
    for (int cutAt = 1;; ++cutAt) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            fs.m_names = snapshot(start);
            fs.m_durableNames = fs.m_names;
            fs.m_nCount = 0;
            fs.m_nCutAt = cutAt;
            fs.m_bDown = false;
            // Three seeds give different survivors at one cut position, and the fixed formula
            // makes a failure repeatable: seed 2 with cut 5 seeds the generator with 15843. The
            // failure messages print both numbers.
            fs.m_random.seed(seed * 7919 + static_cast<unsigned>(cutAt));
            int acknowledged = 0;
            {
                StoragePtr root;
                if (SUCCEEDED(OpenFile(path, kRW | STGM_TRANSACTED, &root))) {
                    for (int g = 1; g <= kGenerations && !fs.m_bDown; ++g) {
                        if (FAILED(ApplyState(root.get(), GenerationState(g))))
                            break;
                        if (root->Commit(g % 3 == 0 ? STGC_CONSOLIDATE : STGC_DEFAULT) != S_OK)
                            break;
                        // A commit may still return S_OK when the power went in its last steps, so
                        // it counts as acknowledged just when the power was on afterwards.
                        if (!fs.m_bDown)
                            acknowledged = g;
                    }
                }
            }
            // The power stayed on, so the series has fewer than cutAt steps. The generator is not
            // used before a cut, so the number of steps does not depend on the seed and this must
            // show at seed 1. With three cuts per position, more than 100 cuts means at least 34
            // steps.
            if (!fs.m_bDown) {
                ASSERT_EQ(seed, 1u);
                EXPECT_GT(cuts, 100);
                return;  // the series ran to its end: every step was cut once
            }
            // Comes after root is released, so the dying session is over before the disk is
            // switched to what survived.
            fs.Restart();
            ++cuts;
            StoragePtr root;
            ASSERT_EQ(OpenFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, &root), S_OK)
                << "cut at change " << cutAt << ", seed " << seed;
            State seen = Contents(root.get());
            // The loop stops at the first commit that is not acknowledged, so at most one
            // generation beyond the last acknowledged one can be on disk. With 2 acknowledged and
            // the cut during commit 3, the file must hold 2 or 3; falling back to 1 would be lost
            // data.
            EXPECT_TRUE(seen == GenerationState(acknowledged) || seen == GenerationState(acknowledged + 1))
                << "cut at change " << cutAt << ", seed " << seed << ": last acknowledged " << acknowledged
                << ", file holds \"" << seen["MAIN"] << "\"";
        }
    }
}

}  // namespace
