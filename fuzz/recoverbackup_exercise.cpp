/*
 * Damages a known data file in one of four ways while its intact backup lies beside it, lets
 * CDataFileDocument recover it, and checks the result. Fixture builds the file and backup once per
 * process, and each input rewrites the file from the bytes kept there. A recovered document must
 * be a proper tree of bounded size that can be saved, reopened for inspection and counted again.
 * The backup is never rewritten between inputs, so the final comparison also guards the next
 * input's starting state.
 */
#include "fuzz/recoverbackup_exercise.h"

#include "fuzz/datafile_exercise.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "foundation/QBXException.h"
#include "platform/storage/storage.h"
#include "platform/ui/prompt.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty string, which Fixture treats as a failure.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the answer, so that a write error still held in the buffer counts.
    return static_cast<bool>(out.flush());
}

// The file's item tree; empty when it cannot be read.
std::string ReadTree(const std::string& path)
{
    // Each byte becomes one UTF-16 unit, which holds for ASCII paths.
    const std::u16string wide(path.begin(), path.end());
    IStorage* pRoot = nullptr;
    if (StgOpenStorageEx(wide.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, STGFMT_DOCFILE, 0, nullptr, nullptr,
                         IID_IStorage, reinterpret_cast<void**>(&pRoot)) != S_OK)
        return {};
    std::string bytes;
    IStream* pStream = nullptr;
    if (pRoot->OpenStream(u"TREE", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream) == S_OK) {
        char buffer[4096];
        ULONG n = 0;
        // Reads until a call returns no bytes; the last piece may be shorter than the buffer, so n
        // and not the buffer size is appended.
        while (pStream->Read(buffer, sizeof(buffer), &n) == S_OK && n > 0)
            bytes.append(buffer, n);
        pStream->Release();
    }
    pRoot->Release();
    return bytes;
}

// Each triple of the bytes (a 16-bit offset, little-endian, and a byte)
// XORed into the target at the offset modulo its size.
void Flip(std::string& target, const std::uint8_t* data, std::size_t size)
{
    // The bytes 05 01 FF invert all bits of the byte at offset 0x0105 = 261, or at 61 in a target
    // of 200 bytes. One or two bytes left at the end are ignored, and the same triple twice undoes
    // itself. The target must not be empty because of the modulo; Fixture makes sure of that for
    // both strings used here.
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const std::size_t at = (data[i] | (static_cast<std::size_t>(data[i + 1]) << 8)) % target.size();
        target[at] = static_cast<char>(target[at] ^ data[i + 2]);
    }
}

// A small file of topics within topics and notes with text, and its whole
// backup beside it.
struct CFixture {
    std::string folder;
    std::string path;
    std::string backup;
    std::string bytes;           // the file before any damage, and so the backup
    std::string tree;            // its item tree ("TREE")
    std::size_t nItems = 0;      // of the file, its own item among them
};

// Built on the first call and then shared unchanged. The process id in the folder's name keeps
// parallel runs apart, and a folder left by an earlier process with the same id is removed first.
const CFixture& Fixture()
{
    static const CFixture fixture = [] {
        CFixture f;
        std::error_code ignored;
        f.folder = (std::filesystem::temp_directory_path(ignored) /
                    ("qbx-recover-fuzz-" + std::to_string(::getpid())))
                       .string();
        std::filesystem::remove_all(f.folder, ignored);
        std::filesystem::create_directories(f.folder);
        f.path = f.folder + "/notes.wd3";
        f.backup = f.path + ".bak";
        // Closed before its bytes are read: an open file is held.
        {
            CDataFileDocument doc;
            // Topics 0 goes below the file's item, topics 1 and 2 below topic 0, and topic 3 below
            // topic 2. With two notes in each topic the loop adds twelve items.
            CElement* pParent = doc.GetFileItem();
            for (int t = 0; t < 4; ++t) {
                auto* pTopic = dynamic_cast<CTopicNode*>(doc.GetDocument().CreateNode(NT_TOPIC, true));
                pTopic->SetCaption("Topic " + std::to_string(t));
                pParent->AddNode(pTopic);
                for (int n = 0; n < 2; ++n) {
                    auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
                    pNote->SetCaption("Note " + std::to_string(n) + " of " + std::to_string(t));
                    pNote->SetText("The text of note " + std::to_string(n) + " below topic " + std::to_string(t));
                    pTopic->AddNode(pNote);
                }
                // Every other topic goes one deeper.
                if (t % 2 == 0)
                    pParent = pTopic;
            }
            if (FAILED(doc.Create(f.path)))
                std::abort();
            std::size_t n = 0;
            // Checks the tree and counts it in one go; the count is the base of the limit that
            // recovered documents are held to.
            if (!IsATree(doc.GetFileItem(), n))
                std::abort();
            f.nItems = n;
        }
        f.bytes = ReadAll(f.path);
        f.tree = ReadTree(f.path);
        if (f.bytes.empty() || f.tree.empty() || !WriteAll(f.backup, f.bytes))
            std::abort();
        return f;
    }();
    return fixture;
}

// The file's item tree replaced by the bytes; false when the file (a
// compound file made here) does not take them.
bool ReplaceTree(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    const std::u16string wide(path.begin(), path.end());
    IStorage* pRoot = nullptr;
    if (StgOpenStorageEx(wide.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGFMT_DOCFILE, 0, nullptr, nullptr,
                         IID_IStorage, reinterpret_cast<void**>(&pRoot)) != S_OK)
        return false;
    IStream* pStream = nullptr;
    // STGM_CREATE replaces the stream that is there, so nothing of the old tree remains behind a
    // shorter new one.
    bool bDone = pRoot->CreateStream(u"TREE", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream) == S_OK;
    if (bDone) {
        ULONG written = 0;
        // With no bytes the write is skipped and the tree stays an empty stream. A short write
        // counts as a failure.
        bDone = size == 0 || (pStream->Write(data, static_cast<ULONG>(size), &written) == S_OK && written == size);
        pStream->Release();
    }
    bDone = bDone && pRoot->Commit(STGC_DEFAULT) == S_OK;
    pRoot->Release();
    return bDone;
}

}  // namespace

bool ExerciseRecoveryWithBackup(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses the damage, so at least one is needed; inputs above 1 MiB are passed
    // over.
    if (size < 1 || size > (1u << 20))
        return true;
    // Set up before Fixture, which creates a document on the first call, and kept until the
    // recovery is over.
    ui::CScopedHeadlessPrompt prompt;
    const CFixture& f = Fixture();
    const std::uint8_t* rest = data + 1;
    const std::size_t nRest = size - 1;
    std::string damaged;
    switch (data[0] % 4) {
    // The input replaces the whole file, so it need not even be a compound file.
    case 0:
        damaged.assign(reinterpret_cast<const char*>(rest), nRest);
        if (!WriteAll(f.path, damaged))
            std::abort();
        break;
    // Flips may land anywhere in the file, the compound file's own structures included.
    case 1:
        damaged = f.bytes;
        Flip(damaged, rest, nRest);
        if (!WriteAll(f.path, damaged))
            std::abort();
        break;
    // Flips only within the item tree: the storage around it stays well formed, so the damage gets
    // as far as the tree's reader.
    case 3: {
        std::string tree = f.tree;
        Flip(tree, rest, nRest);
        // The whole file is restored first, because the previous input left it damaged and
        // ReplaceTree needs a storage that opens.
        if (!WriteAll(f.path, f.bytes) ||
            !ReplaceTree(f.path, reinterpret_cast<const std::uint8_t*>(tree.data()), tree.size()))
            std::abort();
        // Read back from disk, since the storage code decides how the new tree is laid out in the
        // file.
        damaged = ReadAll(f.path);
        break;
    }
    // Remainder 2: the input becomes the entire item tree, inside an otherwise intact file.
    default:
        if (!WriteAll(f.path, f.bytes) || !ReplaceTree(f.path, rest, nRest))
            std::abort();
        damaged = ReadAll(f.path);
        break;
    }
    // The documents live in the block below, so they are gone before the files are read back for
    // the last comparison.
    bool bGood = true;
    {
        CDataFileDocument doc;
        CDataFileDocument::CRecovery recovery;
        bool bRecovered = true;
        try {
            recovery = doc.Recover(f.path);
        } catch (const CQBXException&) {
            // Giving up with a CQBXException is an accepted outcome; the files must still be
            // unchanged afterwards. Any other exception leaves this function.
            bRecovered = false;
        }
        if (bRecovered) {
            // The limit grows with the input, as more bytes can describe more items: 10 bytes
            // behind the first allow f.nItems + 12. An empty m_Backup is accepted, but a backup
            // that is named must be the one beside the file.
            std::size_t nItems = 0;
            // Below the file's item: the items found, their places from the
            // backup, and perhaps "Recovered Data".
            bGood = IsATree(doc.GetFileItem(), nItems) && nItems <= f.nItems + nRest + 2 &&
                    (recovery.m_Backup.empty() || recovery.m_Backup == f.backup);
            const std::string target = f.folder + "/recovered.wd3";
            std::error_code ignored;
            // Clears what an earlier input may have left under the same name.
            std::filesystem::remove(target, ignored);
            // A Create that does not succeed is not held against the recovery; only a file that
            // was written has to pass the checks.
            if (bGood && doc.Create(target) == S_OK) {
                CDataFileDocument again(nullptr, CDataFileDocument::Access::Inspect);
                // CheckContents runs only on a file that opened, and must have nothing to report.
                bGood = again.Open(target, CDataFileDocument::Questions::Refuse) && again.CheckContents().empty();
                std::size_t nAgain = 0;
                // The same number of items must come back, so saving may neither drop nor add one.
                bGood = bGood && IsATree(again.GetFileItem(), nAgain) && nAgain == nItems;
            }
            std::filesystem::remove(target, ignored);
        }
    }
    // A recovery reads; it writes neither the damaged file nor its backup.
    return bGood && ReadAll(f.path) == damaged && ReadAll(f.backup) == f.bytes;
}
