// Storages and their elements: names, creation and replacement, the
// one-open rule, reverted elements, access, enumeration, copying, and the
// element properties that survive a reopen.
#include "platform/storage/tests/storage_testutil.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

using namespace storagetest;

namespace {

// A fresh root on a chosen medium; reopen gives the committed state back.
enum class Medium { File4k, File512, Memory };

// Owns a root storage and what it needs to be opened again: the path for the two file media, the
// lock bytes for memory. The files are opened transacted and the memory root directly, so the
// parameterized tests cover both modes.
class Root {
public:
    explicit Root(Medium medium) : m_medium(medium)
    {
        if (medium == Medium::Memory) {
            // With no block given, the lock bytes allocate their own and free it with their last
            // release.
            EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &m_bytes), S_OK);
            EXPECT_EQ(StgCreateDocfileOnILockBytes(m_bytes.get(), kCreate, 0, &m_root), S_OK);
        } else {
            m_path = testsupport::MakeTempFolder() + "/root.cfb";
            EXPECT_EQ(CreateFileWithSectors(m_path, kCreate | STGM_TRANSACTED, medium == Medium::File4k ? 4096 : 512,
                                            &m_root),
                      S_OK);
        }
    }
    IStorage* operator->() const { return m_root.get(); }
    IStorage* get() const { return m_root.get(); }
    // Commits, releases and opens again.
    void Reopen(DWORD mode = kRW)
    {
        ASSERT_EQ(m_root->Commit(STGC_DEFAULT), S_OK);
        // The old root has to go before the new open, because both would claim the same medium
        // exclusively.
        m_root.Release();
        if (m_medium == Medium::Memory)
            ASSERT_EQ(StgOpenStorageOnILockBytes(m_bytes.get(), nullptr, mode, nullptr, 0, &m_root), S_OK);
        else
            ASSERT_EQ(OpenFile(m_path, mode | STGM_TRANSACTED, &m_root), S_OK);
    }

private:
    Medium m_medium;
    std::string m_path;
    // Held across Reopen. Without this reference the memory would go with the old root, and there
    // would be nothing left to open. m_root is declared later and so is released first.
    LockBytesPtr m_bytes;
    StoragePtr m_root;
};

class Elements : public ::testing::TestWithParam<Medium> {};

// Turns the parameter into the last part of the test name. The three cases cover the whole enum;
// the return below them only satisfies the compiler.
std::string MediumName(const ::testing::TestParamInfo<Medium>& info)
{
    switch (info.param) {
    case Medium::File4k: return "File4k";
    case Medium::File512: return "File512";
    case Medium::Memory: return "Memory";
    }
    return "?";
}

TEST_P(Elements, NamesKeepTheirCaseAndLookupsIgnoreIt)
{
    Root root(GetParam());
    WriteStream(root.get(), "MAIN", "main");
    StoragePtr attachments = MakeStorage(root.get(), "Attachments");
    // An element can be open only once, so it is released here for the lookup by another spelling
    // further down.
    attachments.Release();
    StreamPtr stream;
    // kRW asks for creation without replacing, so the existing "MAIN" is in the way although the
    // case differs.
    EXPECT_EQ(root->CreateStream(u"main", kRW, 0, 0, &stream), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(ReadStream(root.get(), "Main"), "main");
    StoragePtr again = OpenStorage(root.get(), "ATTACHMENTS");
    EXPECT_TRUE(again);
    again.Release();
    root.Reopen();
    // Names come back as they were written, shorter ones first: 4 letters before 11.
    EXPECT_EQ(Names(root.get()), (std::vector<std::string>{"MAIN", "Attachments"}));
    // Letters beyond ASCII fold too.
    WriteStream(root.get(), "Bilder \xC3\xA4\xC3\xB6", "x");
    // The stream was written with small umlauts and is read with capital ones. In UTF-8 they
    // differ in the second byte, A4 against 84 and B6 against 96.
    EXPECT_EQ(ReadStream(root.get(), "BILDER \xC3\x84\xC3\x96"), "x");
}

TEST_P(Elements, EnumerationGivesEveryElementWithItsDescription)
{
    Root root(GetParam());
    WriteStream(root.get(), "b", std::string(5000, 'b'));
    WriteStream(root.get(), "A", "a");
    WriteStream(root.get(), "ccc", "");
    MakeStorage(root.get(), "dd");
    root.Reopen();
    CComPtr<IEnumSTATSTG> walker;
    ASSERT_EQ(root->EnumElements(0, nullptr, 0, &walker), S_OK);
    STATSTG st[8];
    ULONG fetched = 0;
    // Asking for more than there is fills what there is and gives S_FALSE, so fetched and not the
    // result tells how many entries of st are valid.
    ASSERT_EQ(walker->Next(8, st, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 4u);
    // Shorter names first, then by name ignoring case.
    const char* names[] = {"A", "b", "dd", "ccc"};
    const DWORD types[] = {STGTY_STREAM, STGTY_STREAM, STGTY_STORAGE, STGTY_STREAM};
    // A storage reports size 0, the same as an empty stream; only the type tells them apart.
    const ULONGLONG sizes[] = {1, 5000, 0, 0};
    for (ULONG i = 0; i < fetched; ++i) {
        EXPECT_EQ(Utf16ToUtf8(st[i].pwcsName), names[i]);
        EXPECT_EQ(st[i].type, types[i]) << names[i];
        EXPECT_EQ(st[i].cbSize.QuadPart, sizes[i]) << names[i];
        // Each name is allocated for the caller, who has to free it.
        CoTaskMemFree(st[i].pwcsName);
    }
    EXPECT_EQ(walker->Next(1, st, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    ASSERT_EQ(walker->Reset(), S_OK);
    // Skips "A", "b" and "dd", so that "ccc" is next. fetched may be null in the call below
    // because just one element is asked for.
    EXPECT_EQ(walker->Skip(3), S_OK);
    ASSERT_EQ(walker->Next(1, st, nullptr), S_OK);
    EXPECT_EQ(Utf16ToUtf8(st[0].pwcsName), "ccc");
    CoTaskMemFree(st[0].pwcsName);
    // Nothing is left to skip, which is S_FALSE and not an error.
    EXPECT_EQ(walker->Skip(1), S_FALSE);
}

TEST_P(Elements, EmptyStorageEnumeratesNothing)
{
    Root root(GetParam());
    StoragePtr empty = MakeStorage(root.get(), "empty");
    // A storage without children has no tree to walk, and the enumeration must simply end at once.
    EXPECT_TRUE(Names(empty.get()).empty());
}

TEST_P(Elements, CreateReplacesOnlyWithTheCreateFlag)
{
    Root root(GetParam());
    {
        // The folder is released at the end of the block. While it was open, replacing it would be
        // refused with STG_E_ACCESSDENIED.
        StoragePtr folder = MakeStorage(root.get(), "item");
        WriteStream(folder.get(), "inner", "inner");
    }
    StreamPtr stream;
    // Without the flag it does not matter which kind is there and which is asked for: a stream and
    // a storage are refused alike.
    EXPECT_EQ(root->CreateStream(u"item", kRW, 0, 0, &stream), STG_E_FILEALREADYEXISTS);
    StoragePtr storage;
    EXPECT_EQ(root->CreateStorage(u"item", kRW, 0, 0, &storage), STG_E_FILEALREADYEXISTS);
    // With STGM_CREATE a storage and everything in it gives way to a stream.
    WriteStream(root.get(), "item", "now a stream");
    root.Reopen();
    EXPECT_EQ(ReadStream(root.get(), "item"), "now a stream");
    // The name now belongs to a stream, so looking for a storage under it finds nothing.
    EXPECT_EQ(root->OpenStorage(u"item", nullptr, kRW, nullptr, 0, &storage), STG_E_FILENOTFOUND);
}

TEST_P(Elements, StreamsAndStoragesDoNotOpenAsEachOther)
{
    Root root(GetParam());
    WriteStream(root.get(), "stream", "s");
    MakeStorage(root.get(), "storage");
    StreamPtr stream;
    StoragePtr storage;
    // The wrong kind gives the same error as a missing name, so a caller cannot tell the two apart
    // by the result.
    EXPECT_EQ(root->OpenStream(u"storage", nullptr, kRW, 0, &stream), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->OpenStorage(u"stream", nullptr, kRW, nullptr, 0, &storage), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->OpenStream(u"missing", nullptr, kRW, 0, &stream), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->DestroyElement(u"missing"), STG_E_FILENOTFOUND);
}

TEST_P(Elements, AnOpenElementCannotBeOpenedReplacedOrRenamed)
{
    Root root(GetParam());
    WriteStream(root.get(), "s", "1");
    StreamPtr first;
    ASSERT_EQ(root->OpenStream(u"s", nullptr, kRW, 0, &first), S_OK);
    StreamPtr second;
    // Not even a second reader is let in, and another spelling of the name does not get around
    // that.
    EXPECT_EQ(root->OpenStream(u"S", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &second), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->CreateStream(u"s", kCreate, 0, 0, &second), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->RenameElement(u"s", u"t"), STG_E_ACCESSDENIED);
    StoragePtr sub = MakeStorage(root.get(), "sub");
    StoragePtr subAgain;
    EXPECT_EQ(root->OpenStorage(u"sub", nullptr, kRW, nullptr, 0, &subAgain), STG_E_ACCESSDENIED);
    first.Release();
    sub.Release();
    // The same calls succeed once the holders are released, so the refusals came from the open
    // elements alone.
    EXPECT_EQ(root->OpenStream(u"s", nullptr, kRW, 0, &second), S_OK);
    EXPECT_EQ(root->OpenStorage(u"sub", nullptr, kRW, nullptr, 0, &subAgain), S_OK);
}

TEST_P(Elements, ReleasingAStorageRevertsWhatWasOpenedThroughIt)
{
    Root root(GetParam());
    StoragePtr outer = MakeStorage(root.get(), "outer");
    StoragePtr inner = MakeStorage(outer.get(), "inner");
    StreamPtr stream;
    ASSERT_EQ(inner->CreateStream(u"data", kCreate, 0, 0, &stream), S_OK);
    ASSERT_EQ(stream->Write("abc", 3, nullptr), S_OK);
    // inner and stream still have their own references and stay valid objects, but they were
    // opened through outer and lose their connection with it.
    outer.Release();
    ULONG count = 0;
    char buffer[4];
    EXPECT_EQ(stream->Write("d", 1, &count), STG_E_REVERTED);
    EXPECT_EQ(stream->Read(buffer, 1, &count), STG_E_REVERTED);
    STATSTG st;
    // Even calls that change nothing report the reverted state.
    EXPECT_EQ(stream->Stat(&st, STATFLAG_NONAME), STG_E_REVERTED);
    StreamPtr other;
    EXPECT_EQ(inner->OpenStream(u"data", nullptr, kRW, 0, &other), STG_E_REVERTED);
    // What was written stays; the element opens again from a new parent.
    StoragePtr outerAgain = OpenStorage(root.get(), "outer");
    // The whole path has to be opened again from the root; the old inner pointer does not come
    // back to life.
    StoragePtr innerAgain = OpenStorage(outerAgain.get(), "inner");
    EXPECT_EQ(ReadStream(innerAgain.get(), "data"), "abc");
}

TEST_P(Elements, DestroyingAStorageTakesItsSubtreeAndRevertsItsOpenElements)
{
    Root root(GetParam());
    StoragePtr outer = MakeStorage(root.get(), "outer");
    StoragePtr inner = MakeStorage(outer.get(), "inner");
    WriteStream(inner.get(), "x", std::string(9000, 'x'));
    StreamPtr open;
    ASSERT_EQ(inner->OpenStream(u"x", nullptr, kRW, 0, &open), S_OK);
    // Releasing outer is also what allows it to be opened a second time on the next line.
    outer.Release();  // inner is reverted with it
    StoragePtr outer2 = OpenStorage(root.get(), "outer");
    StoragePtr inner2 = OpenStorage(outer2.get(), "inner");
    StreamPtr open2;
    ASSERT_EQ(inner2->OpenStream(u"x", nullptr, kRW, 0, &open2), S_OK);
    // Destroying works although outer2, inner2 and open2 are open, while RenameElement refuses an
    // open element. All three objects must then report that they are reverted.
    EXPECT_EQ(root->DestroyElement(u"outer"), S_OK);
    ULONG count = 0;
    EXPECT_EQ(open2->Write("y", 1, &count), STG_E_REVERTED);
    CComPtr<IEnumSTATSTG> walker;
    EXPECT_EQ(inner2->EnumElements(0, nullptr, 0, &walker), STG_E_REVERTED);
    EXPECT_EQ(outer2->Commit(STGC_DEFAULT), STG_E_REVERTED);
    root.Reopen();
    EXPECT_TRUE(Names(root.get()).empty());
}

TEST_P(Elements, ReadOnlyAndWriteOnlyAccessIsEnforced)
{
    Root root(GetParam());
    WriteStream(root.get(), "s", "data");
    MakeStorage(root.get(), "sub");
    // Reopen commits with the old mode first and then opens read-only, so the elements made above
    // are there to be refused.
    root.Reopen(STGM_READ | STGM_SHARE_EXCLUSIVE);
    StreamPtr stream;
    EXPECT_EQ(root->CreateStream(u"new", kCreate, 0, 0, &stream), STG_E_ACCESSDENIED);
    // An element cannot be opened with more access than its parent has; reading alone is allowed
    // further down.
    EXPECT_EQ(root->OpenStream(u"s", nullptr, kRW, 0, &stream), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->DestroyElement(u"s"), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->RenameElement(u"s", u"t"), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->SetClass(CLSID{1, 2, 3, {}}), STG_E_ACCESSDENIED);
    ASSERT_EQ(root->OpenStream(u"s", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream), S_OK);
    ULONG count = 0;
    EXPECT_EQ(stream->Write("x", 1, &count), STG_E_ACCESSDENIED);
    ULARGE_INTEGER size;
    size.QuadPart = 0;
    EXPECT_EQ(stream->SetSize(size), STG_E_ACCESSDENIED);
    StoragePtr sub;
    EXPECT_EQ(root->OpenStorage(u"sub", nullptr, kRW, nullptr, 0, &sub), STG_E_ACCESSDENIED);
    stream.Release();
    // Reopen commits the read-only root first, and that commit must give S_OK although writing is
    // denied.
    root.Reopen();
    // STGM_WRITE alone grants no reading, even for the one who created the stream.
    ASSERT_EQ(root->CreateStream(u"w", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
    char byte = 0;
    EXPECT_EQ(stream->Read(&byte, 1, &count), STG_E_ACCESSDENIED);
    EXPECT_EQ(stream->Write("w", 1, &count), S_OK);
}

TEST_P(Elements, ElementModesMustBeExclusiveAndWithoutTransactions)
{
    Root root(GetParam());
    StreamPtr stream;
    StoragePtr storage;
    // Elements accept no sharing mode but STGM_SHARE_EXCLUSIVE.
    EXPECT_EQ(root->CreateStream(u"a", STGM_CREATE | STGM_READWRITE | STGM_SHARE_DENY_WRITE, 0, 0, &stream),
              STG_E_INVALIDFLAG);
    EXPECT_EQ(root->CreateStorage(u"a", kCreate | STGM_TRANSACTED, 0, 0, &storage), STG_E_INVALIDFLAG);
    // The access modes are 0, 1 and 2 for read, write and both, so 3 is none of them.
    EXPECT_EQ(root->CreateStream(u"a", STGM_CREATE | 3 | STGM_SHARE_EXCLUSIVE, 0, 0, &stream),
              STG_E_INVALIDFLAG);
    // The flags are checked before the name is looked up: "a" does not exist, yet the error is not
    // STG_E_FILENOTFOUND. kCreate is good for creating only.
    EXPECT_EQ(root->OpenStream(u"a", nullptr, kCreate, 0, &stream), STG_E_INVALIDFLAG);
    // None of the refused calls may leave an element behind.
    EXPECT_TRUE(Names(root.get()).empty());
}

TEST_P(Elements, RenameMovesTheNameAndKeepsTheContent)
{
    Root root(GetParam());
    WriteStream(root.get(), "old", "content");
    WriteStream(root.get(), "taken", "other");
    // The new name collides with "taken" because names are compared without regard to case.
    EXPECT_EQ(root->RenameElement(u"old", u"TAKEN"), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(root->RenameElement(u"missing", u"x"), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->RenameElement(u"old", u"New Name"), S_OK);
    root.Reopen();
    EXPECT_EQ(ReadStream(root.get(), "new name"), "content");
    // The renamed stream also moves in the order: "taken" has 5 letters, "New Name" has 8.
    EXPECT_EQ(Names(root.get()), (std::vector<std::string>{"taken", "New Name"}));
}

TEST_P(Elements, ClassStateBitsAndTimesSurviveAReopen)
{
    Root root(GetParam());
    const CLSID clsid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    const FILETIME created = FILETIME::FromUInt64(131000000000000000ULL);
    const FILETIME modified = FILETIME::FromUInt64(132000000000000000ULL);
    {
        StoragePtr sub = MakeStorage(root.get(), "sub");
        ASSERT_EQ(sub->SetClass(clsid), S_OK);
        // The second argument is a mask that says which bits to change. 0xF0F0 under 0xFF00 sets
        // 0xF000, and the next call adds 0x000F below it, which makes the 0xF00F expected after
        // the reopen.
        ASSERT_EQ(sub->SetStateBits(0xF0F0, 0xFF00), S_OK);
        ASSERT_EQ(sub->SetStateBits(0x000F, 0x000F), S_OK);
    }
    // The times are set through the parent, after sub has been released. The null in the middle
    // leaves the access time out.
    ASSERT_EQ(root->SetElementTimes(u"sub", &created, nullptr, &modified), S_OK);
    ASSERT_EQ(root->SetClass(clsid), S_OK);
    root.Reopen();
    StoragePtr sub = OpenStorage(root.get(), "sub");
    STATSTG st;
    ASSERT_EQ(sub->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(Utf16ToUtf8(st.pwcsName), "sub");
    CoTaskMemFree(st.pwcsName);
    EXPECT_EQ(st.type, STGTY_STORAGE);
    EXPECT_EQ(st.clsid, clsid);
    EXPECT_EQ(st.grfStateBits, 0xF00Fu);
    EXPECT_EQ(st.ctime, created);
    EXPECT_EQ(st.mtime, modified);
    EXPECT_EQ(st.grfMode, kRW);
    ASSERT_EQ(root->Stat(&st, STATFLAG_NONAME), S_OK);
    // st still holds the pointer freed above, so this also shows that Stat writes null when no
    // name is wanted.
    EXPECT_EQ(st.pwcsName, nullptr);
    EXPECT_EQ(st.clsid, clsid);
}

TEST_P(Elements, CopyToMergesStoragesAndReplacesStreams)
{
    Root source(GetParam());
    WriteStream(source.get(), "MAIN", "source main");
    {
        StoragePtr att = MakeStorage(source.get(), "Attachments");
        StoragePtr item = MakeStorage(att.get(), "7");
        // 4095 bytes is the largest size still kept in the mini stream, while the 70000 bytes
        // below take ordinary sectors. The copy has to manage both.
        WriteStream(item.get(), "picture.png", Pattern(4095, 7));
        WriteStream(att.get(), "big", Pattern(70000, 8));
    }
    WriteStream(source.get(), "skipped", "not copied");
    Root dest(Medium::Memory);
    // The longer text must not leave a tail behind when the shorter one from the source replaces
    // it.
    WriteStream(dest.get(), "MAIN", "dest main, longer than the source's");
    {
        StoragePtr att = MakeStorage(dest.get(), "Attachments");
        WriteStream(att.get(), "kept", "kept");
    }
    OLECHAR skipped[] = u"SKIPPED";
    // The list of excluded names ends with a null pointer, and the entry matches "skipped"
    // although the case differs.
    OLECHAR* exclude[] = {skipped, nullptr};
    ASSERT_EQ(source->CopyTo(0, nullptr, exclude, dest.get()), S_OK);
    dest.Reopen();
    auto contents = Contents(dest.get());
    // "kept" exists only in the destination and stays, because storages of the same name are
    // merged. Contents marks storages with a slash at the end.
    std::map<std::string, std::string> expected = {
        {"Attachments/", ""},
        {"Attachments/7/", ""},
        {"Attachments/7/picture.png", Pattern(4095, 7)},
        {"Attachments/big", Pattern(70000, 8)},
        {"Attachments/kept", "kept"},
        {"MAIN", "source main"},
    };
    EXPECT_EQ(contents, expected);
}

TEST_P(Elements, CopyToLeavesOutExcludedKindsAndRefusesItsOwnSubtree)
{
    Root root(GetParam());
    WriteStream(root.get(), "s", "s");
    StoragePtr sub = MakeStorage(root.get(), "sub");
    StoragePtr deeper = MakeStorage(sub.get(), "deeper");
    // Copying into its own subtree could go on without end, as each copy would add to what is
    // still to be copied. The root itself as destination is refused in the same way.
    EXPECT_EQ(root->CopyTo(0, nullptr, nullptr, deeper.get()), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->CopyTo(0, nullptr, nullptr, root.get()), STG_E_ACCESSDENIED);
    // The list names what is left out: excluding IID_IStorage leaves the streams.
    const IID streamsOnly[] = {IID_IStorage};
    Root dest(Medium::Memory);
    ASSERT_EQ(root->CopyTo(1, streamsOnly, nullptr, dest.get()), S_OK);
    EXPECT_EQ(Names(dest.get()), std::vector<std::string>{"s"});
}

TEST_P(Elements, MoveElementToTakesTheElementAway)
{
    Root root(GetParam());
    WriteStream(root.get(), "note", Pattern(5000, 1));
    StoragePtr folder = MakeStorage(root.get(), "folder");
    // The destination is an open storage below the source, which is fine here because the moved
    // element is a stream and not that storage.
    ASSERT_EQ(root->MoveElementTo(u"note", folder.get(), u"moved", STGMOVE_MOVE), S_OK);
    // Not into itself.
    ASSERT_EQ(root->MoveElementTo(u"folder", folder.get(), u"copy", STGMOVE_COPY), STG_E_ACCESSDENIED);
    // Released so that it can be opened again under the new root.
    folder.Release();
    root.Reopen();
    EXPECT_EQ(Names(root.get()), std::vector<std::string>{"folder"});
    StoragePtr again = OpenStorage(root.get(), "folder");
    EXPECT_EQ(ReadStream(again.get(), "moved"), Pattern(5000, 1));
}

INSTANTIATE_TEST_SUITE_P(Storage, Elements, ::testing::Values(Medium::File4k, Medium::File512, Medium::Memory),
                         MediumName);

// ---- Names ----

struct NameCase {
    const char* row;
    std::u16string name;
    HRESULT expected;
};

// The names are checked the same way on every medium, so memory alone is used here.
class ElementNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ElementNames, AreCheckedByEveryCallThatTakesOne)
{
    const NameCase& c = GetParam();
    Root root(Medium::Memory);
    StreamPtr stream;
    StoragePtr storage;
    EXPECT_EQ(root->CreateStream(c.name.c_str(), kCreate, 0, 0, &stream), c.expected);
    stream.Release();
    // kCreate replaces the stream of the same name from the call above, so a valid name now
    // belongs to a storage.
    EXPECT_EQ(root->CreateStorage(c.name.c_str(), kCreate, 0, 0, &storage), c.expected);
    storage.Release();
    // A lookup with an invalid name must complain about the name and not say that nothing was
    // found.
    HRESULT lookup = c.expected == S_OK ? S_OK : c.expected;
    EXPECT_EQ(root->OpenStorage(c.name.c_str(), nullptr, kRW, nullptr, 0, &storage), lookup);
    storage.Release();
    // For a valid name this moves the storage out of the way, so the last rename below finds the
    // name free. For an invalid one nothing was created, and renaming the missing "x" gives
    // STG_E_FILENOTFOUND.
    EXPECT_EQ(root->RenameElement(c.expected == S_OK ? c.name.c_str() : u"x", u"renamed"),
              c.expected == S_OK ? S_OK : STG_E_FILENOTFOUND);
    WriteStream(root.get(), "plain", "p");
    EXPECT_EQ(root->RenameElement(u"plain", c.name.c_str()), c.expected);
}

// 31 units and the terminator fill the 64-byte name field exactly, so 32 are one too many. The
// four forbidden characters are slash, backslash, colon and exclamation mark; a control character
// such as the 5 in front of a property set's name is allowed.
INSTANTIATE_TEST_SUITE_P(
    Storage, ElementNames,
    ::testing::Values(NameCase{"OneLetter", u"a", S_OK},
                      NameCase{"ThirtyOneUnits", std::u16string(31, u'n'), S_OK},
                      NameCase{"ThirtyTwoUnits", std::u16string(32, u'n'), STG_E_INVALIDNAME},
                      NameCase{"Empty", u"", STG_E_INVALIDNAME},
                      NameCase{"Slash", u"a/b", STG_E_INVALIDNAME},
                      NameCase{"Backslash", u"a\\b", STG_E_INVALIDNAME},
                      NameCase{"Colon", u"c:", STG_E_INVALIDNAME},
                      NameCase{"Bang", u"!x", STG_E_INVALIDNAME},
                      NameCase{"PropertySetPrefix", u"\x05SummaryInformation", S_OK},
                      NameCase{"SpacesAndUmlauts", u"Meine B\u00fccher", S_OK}),
    [](const auto& info) { return std::string(info.param.row); });

// A null pointer is told apart from an empty name, which gives STG_E_INVALIDNAME.
TEST(ElementNames, NullNamesAreInvalidPointers)
{
    Root root(Medium::Memory);
    StreamPtr stream;
    EXPECT_EQ(root->CreateStream(nullptr, kCreate, 0, 0, &stream), STG_E_INVALIDPOINTER);
    EXPECT_EQ(root->DestroyElement(nullptr), STG_E_INVALIDPOINTER);
}

TEST(RootStat, NamesTheFileItWasOpenedFrom)
{
    const std::string path = testsupport::MakeTempFolder() + "/named.cfb";
    StoragePtr root;
    ASSERT_EQ(CreateFile4k(path, kCreate | STGM_TRANSACTED, &root), S_OK);
    STATSTG st;
    ASSERT_EQ(root->Stat(&st, STATFLAG_DEFAULT), S_OK);
    // The root reports the path it was created with, not a name stored in the file.
    EXPECT_EQ(Utf16ToUtf8(st.pwcsName), path);
    CoTaskMemFree(st.pwcsName);
    EXPECT_EQ(st.type, STGTY_STORAGE);
    // The mode comes back as kRW although kCreate was asked for: how the file came about is not
    // part of it.
    EXPECT_EQ(st.grfMode, (STGM_TRANSACTED | kRW));
}

}  // namespace
