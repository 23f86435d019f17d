/*
 * Exercises the registry calls on a store file, the parser and writer on texts in memory, and
 * several processes sharing one store. Tests of the calls mostly open a key through CKey, change
 * it with SetText and read it back with Query, and some then inspect the file itself. The fault
 * tests put a failing file system under a single change, and the process tests start the child
 * program and check what it left in the store. Texts read through the calls carry their
 * terminating zero, while texts in a parsed KeyMap do not, so the expected strings differ by that
 * byte.
 */
#include "platform/registry/registry.h"

#include "platform/logbook/logbook.h"
#include "platform/registry/store_p.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Creates or opens a key for one scope. The outcome is stored for the test to check, because
// GoogleTest's fatal assertions cannot be used in a constructor.
class CKey {
public:
    explicit CKey(const char* path, REGSAM access = KEY_ALL_ACCESS)
    {
        m_nResult = RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &m_hKey, &m_nDisposition);
    }
    ~CKey()
    {
        // A refused creation leaves the handle null, and then there is nothing to close.
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    HKEY Get() const { return m_hKey; }
    LONG Result() const { return m_nResult; }
    DWORD Disposition() const { return m_nDisposition; }

private:
    HKEY m_hKey = nullptr;
    LONG m_nResult = 0;
    DWORD m_nDisposition = 0;
};

// The size counts the terminating zero that c_str() supplies. A null name sets the key's default
// value.
LONG SetText(HKEY key, const char* name, const std::string& text)
{
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
}

// The value's bytes as RegQueryValueEx hands them out.
LONG Query(HKEY key, const char* name, DWORD& type, std::string& bytes)
{
    // The first call passes no buffer and learns the length, the second fetches that many bytes.
    // If the first fails, its code is returned and bytes keeps its old content.
    DWORD size = 0;
    LONG rc = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS)
        return rc;
    bytes.assign(size, '\0');
    return RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
}

std::string ChildPath()
{
    return REGISTRY_CHILD;
}

TEST(RegistryKeys, CreateMakesTheKeyAndItsParentsAndOpenFindsThem)
{
    HKEY key = nullptr;
    // Needs a store that does not hold this key yet, so that the creation below is what makes it.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Brelmont", 0, KEY_READ, &key), LONG(ERROR_FILE_NOT_FOUND));
    {
        // The inner scope closes the handle, so the key found afterwards comes from the store and
        // not from a handle still open.
        CKey created("Software\\Brelmont\\Quillbox 11\\General");
        ASSERT_EQ(created.Result(), LONG(ERROR_SUCCESS));
        EXPECT_EQ(created.Disposition(), REG_CREATED_NEW_KEY);
    }
    // The same path in other case must reach the existing key instead of making a second one.
    CKey again("software\\BRELMONT\\quillbox 11\\general");
    EXPECT_EQ(again.Disposition(), REG_OPENED_EXISTING_KEY);
    // This key was not asked for by itself; it exists as a missing parent of the one created
    // above.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Brelmont", 0, KEY_READ, &key), LONG(ERROR_SUCCESS));
    HKEY child = nullptr;
    // Opens relative to an ordinary handle, so the path is joined to that key's own path and not
    // to the root.
    EXPECT_EQ(RegOpenKeyEx(key, "Quillbox 11", 0, KEY_READ, &child), LONG(ERROR_SUCCESS));
    EXPECT_EQ(RegCloseKey(child), LONG(ERROR_SUCCESS));
    EXPECT_EQ(RegCloseKey(key), LONG(ERROR_SUCCESS));
    // The first close ended the handle, so closing it again must be reported.
    EXPECT_EQ(RegCloseKey(key), LONG(ERROR_INVALID_HANDLE));
    // The key keeps the case it was made with.
    EXPECT_NE(testsupport::ReadFile(registry::GetStorePath()).find("[Software\\Brelmont\\Quillbox 11\\General]"),
              std::string::npos);
}

// The name becomes part of the test's name and so may hold letters, digits and underscores.
// PrintTo makes a failure show it instead of the raw bytes of the row.
struct BadKeyRow {
    const char* name;
    const char* subKey;
    friend void PrintTo(const BadKeyRow& row, std::ostream* out) { *out << row.name; }
};

class RegistryBadKeyNames : public ::testing::TestWithParam<BadKeyRow> {};

TEST_P(RegistryBadKeyNames, AreRefused)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, GetParam().subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              LONG(ERROR_INVALID_PARAMETER));
    // The handle starts as null, so this shows that a refused call hands none out.
    EXPECT_EQ(key, nullptr);
}

// The lone backslash is a case of its own: JoinKeyPath drops one trailing '\', and what is left
// would mean the parent key.
INSTANTIATE_TEST_SUITE_P(Rows, RegistryBadKeyNames,
                         ::testing::Values(BadKeyRow{"LeadingBackslash", "\\Software"},
                                           BadKeyRow{"EmptyNameInside", "Software\\\\Brelmont"},
                                           BadKeyRow{"LineBreakInName", "Soft\nware"},
                                           BadKeyRow{"OnlyABackslash", "\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryValues, TypedValuesComeBackAsStored)
{
    CKey key("Software\\Test\\Typed");
    // Holds each character with a short escape, a control byte, a two-byte UTF-8 letter and the
    // file's own signs ], = and @. The blank behind \x01 is needed, as the compiler would
    // otherwise take the letters c, a and f as further hex digits.
    std::string text = "line one\r\nline \"two\"\t\\ \x01 caf\xC3\xA9 ]=@";
    ASSERT_EQ(SetText(key.Get(), "Text", text), LONG(ERROR_SUCCESS));
    // The highest bit is set, so a slip in sign shows. The bytes are passed as they lie in memory,
    // and the expected EF BE AD DE assumes a little-endian machine.
    DWORD number = 0xDEADBEEF;
    ASSERT_EQ(RegSetValueEx(key.Get(), "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              LONG(ERROR_SUCCESS));
    // Every byte value once, zero included, which binary data may hold and a text may not.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    ASSERT_EQ(RegSetValueEx(key.Get(), "Bytes", 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                            static_cast<DWORD>(bytes.size())),
              LONG(ERROR_SUCCESS));
    // Stored under a null name and read below under an empty one: both mean the default value.
    ASSERT_EQ(SetText(key.Get(), nullptr, "the default"), LONG(ERROR_SUCCESS));

    DWORD type = 0;
    std::string read;
    // Asks in lower case for the value stored as "Text".
    ASSERT_EQ(Query(key.Get(), "text", type, read), LONG(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(read, text + '\0');
    ASSERT_EQ(Query(key.Get(), "Number", type, read), LONG(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(read, std::string("\xEF\xBE\xAD\xDE", 4));
    ASSERT_EQ(Query(key.Get(), "Bytes", type, read), LONG(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(read, bytes);
    ASSERT_EQ(Query(key.Get(), "", type, read), LONG(ERROR_SUCCESS));
    EXPECT_EQ(read, std::string("the default") + '\0');
    // The store is text: every line ends where the file says it does.
    std::string file = testsupport::ReadFile(registry::GetStorePath());
    // The line break must appear as the characters \r\n inside the quotes, or it would cut the
    // value's line in two. The UTF-8 letter stays unescaped.
    EXPECT_NE(file.find("\"Text\"=sz:\"line one\\r\\nline \\\"two\\\"\\t\\\\ \\x01 caf\xC3\xA9 ]=@\"\n"),
              std::string::npos);
    EXPECT_NE(file.find("\"Number\"=dword:3735928559\n"), std::string::npos);
    EXPECT_NE(file.find("@=sz:\"the default\"\n"), std::string::npos);
}

TEST(RegistryValues, QueryReportsSizesAndAShortBuffer)
{
    CKey key("Software\\Test\\Sizes");
    ASSERT_EQ(SetText(key.Get(), "Name", "12345"), LONG(ERROR_SUCCESS));
    DWORD size = 0;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueEx(key.Get(), "Name", nullptr, &type, nullptr, &size), LONG(ERROR_SUCCESS));
    // Five characters and the terminating zero.
    EXPECT_EQ(size, 6u);
    // The filling shows whether a refused read wrote into the buffer. The size of 5 set next is
    // one byte too small, and the call must raise it to 6.
    char buffer[6] = "xxxxx";
    size = 5;
    EXPECT_EQ(RegQueryValueEx(key.Get(), "Name", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              LONG(ERROR_MORE_DATA));
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(buffer, "xxxxx");
    EXPECT_EQ(RegQueryValueEx(key.Get(), "Missing", nullptr, &type, nullptr, &size), LONG(ERROR_FILE_NOT_FOUND));
    // Deleting ignores case as well, and the second deletion below finds nothing left.
    EXPECT_EQ(RegDeleteValue(key.Get(), "NAME"), LONG(ERROR_SUCCESS));
    EXPECT_EQ(RegQueryValueEx(key.Get(), "Name", nullptr, &type, nullptr, &size), LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteValue(key.Get(), "Name"), LONG(ERROR_FILE_NOT_FOUND));
}

TEST(RegistryValues, RefusesWhatItCannotStore)
{
    CKey key("Software\\Test\\Refused");
    DWORD number = 7;
    EXPECT_EQ(RegSetValueEx(key.Get(), "Short", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 3),
              LONG(ERROR_INVALID_PARAMETER));
    // Type 7 is none of the types registry.h defines, so it is refused whatever its data.
    EXPECT_EQ(RegSetValueEx(key.Get(), "Multi", 0, 7, reinterpret_cast<const BYTE*>("a\0\0"), 3),
              LONG(ERROR_INVALID_PARAMETER));
    // One byte above the limit, 1048577 in all.
    std::string huge(registry::kMaxValueBytes + 1, 'x');
    EXPECT_EQ(RegSetValueEx(key.Get(), "Huge", 0, REG_BINARY, reinterpret_cast<const BYTE*>(huge.data()),
                            static_cast<DWORD>(huge.size())),
              LONG(ERROR_INVALID_PARAMETER));
    // The key is already open with full access. Rights belong to the handle, so this one is
    // refused although the other may write.
    CKey readOnly("Software\\Test\\Refused", KEY_READ);
    EXPECT_EQ(SetText(readOnly.Get(), "Name", "x"), LONG(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegDeleteValue(readOnly.Get(), "Name"), LONG(ERROR_ACCESS_DENIED));
    // A pointer that is not null but came from no registry call, so the call has to recognise that
    // it is not an open handle.
    HKEY notOpen = reinterpret_cast<HKEY>(&number);
    EXPECT_EQ(SetText(notOpen, "Name", "x"), LONG(ERROR_INVALID_HANDLE));
}

TEST(RegistryStore, ADamagedStoreIsLeftAloneAndEveryCallFails)
{
    std::string damaged = "Quillbox registry 1\n[Software]\n\"Name\"=sz:\"no end\n";
    // No registry call has run in this test, so the folder is made here before the file is
    // written.
    ASSERT_TRUE(xdg::MakeFolders(xdg::GetSettingsFolder()));
    testsupport::WriteFile(registry::GetStorePath(), damaged);
    std::vector<std::string> traces;
    logbook::CSinkToken sink([&](const logbook::Line& line) { traces.push_back(line.text); });
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              LONG(ERROR_BADDB));
    // Uses the root, which needs no opening, because no key can be opened in a damaged store.
    EXPECT_EQ(SetText(HKEY_CURRENT_USER, "Name", "x"), LONG(ERROR_BADDB));
    EXPECT_EQ(testsupport::ReadFile(registry::GetStorePath()), damaged);
    // Two calls failed but one line was traced: the same damage is not reported again for each
    // call.
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find(registry::GetStorePath()), std::string::npos);
    EXPECT_NE(traces[0].find("line 3"), std::string::npos);
}

// Every step of a change failing in turn: the lock file, the new store, its
// flush, its rename; once and for good.
class RegistryFaults : public ::testing::TestWithParam<testsupport::EFailure> {};

TEST_P(RegistryFaults, AChangeIsWholeOrRefusedAndTheStoreKeepsTheOldValue)
{
    CKey key("Software\\Faults");
    ASSERT_EQ(key.Result(), LONG(ERROR_SUCCESS));
    int runs = testsupport::RunFailingEachStep(GetParam(), [&](testsupport::CFailingFileSystem& fs, int n) {
        // Restores the old value before each run, outside the failing file system. Otherwise a
        // "new" left by an earlier run could pass for the result of this one.
        ASSERT_EQ(SetText(key.Get(), "Name", "old"), LONG(ERROR_SUCCESS));
        LONG rc = 0;
        {
            // The scope limits the failures to the one change; the query and the folder listing
            // below work on the normal file system.
            testsupport::CInstalledFileSystem installed(fs);
            rc = SetText(key.Get(), "Name", "new");
        }
        DWORD type = 0;
        std::string bytes;
        ASSERT_EQ(Query(key.Get(), "Name", type, bytes), LONG(ERROR_SUCCESS)) << "run " << n;
        if (rc == ERROR_SUCCESS) {
            // The length of 4 takes in the literal's terminating zero, which the query returns
            // too.
            EXPECT_EQ(bytes, std::string("new", 4)) << "run " << n;
        } else {
            EXPECT_EQ(rc, LONG(ERROR_CANTWRITE)) << "run " << n;
            // The new value can be in place although the call failed: when the rename has worked
            // and the folder's flush after it fails, the error is reported but the file is already
            // replaced.
            EXPECT_TRUE(bytes == std::string("old", 4) || bytes == std::string("new", 4)) << "run " << n;
        }
        // A failed change must also remove its temporary file, so just these two names may remain.
        EXPECT_EQ(testsupport::ListFolder(xdg::GetSettingsFolder()),
                  (std::set<std::string>{"registry.txt", "registry.lock"}))
            << "run " << n;
    });
    // The lock file's opening and lock, then the store's creation, its hold
    // as a temporary, write, flush, rename and the folder's flush.
    EXPECT_EQ(runs, 9);
}

INSTANTIATE_TEST_SUITE_P(Faults, RegistryFaults, testsupport::BothFailures(), testsupport::FailureName);

// The text is a C string and ends at its first zero byte, so a row cannot hold a real one. The
// zero-byte row therefore spells the escape \x00 as four characters.
struct ParseRow {
    const char* name;
    const char* text;
    bool accepted;
    friend void PrintTo(const ParseRow& row, std::ostream* out) { *out << row.name; }
};

class RegistryParse : public ::testing::TestWithParam<ParseRow> {};

TEST_P(RegistryParse, AcceptsOnlyWellFormedStores)
{
    registry::KeyMap keys;
    std::string error;
    EXPECT_EQ(registry::ParseStore(GetParam().text, keys, error), GetParam().accepted) << error;
    // A refusal must give a reason and leave no keys, even if some lines before the defect were
    // good.
    if (!GetParam().accepted) {
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(keys.empty());
    }
}

// Backslashes are doubled for the compiler: the empty key name stands in the text as [A\\B].
// 4294967296 is one more than 32 bits hold, and the three digits abc leave half a byte. The last
// accepted row has an empty binary value and ends without a line break.
INSTANTIATE_TEST_SUITE_P(
    Rows, RegistryParse,
    ::testing::Values(
        ParseRow{"EmptyFile", "", true},
        ParseRow{"HeaderOnly", "Quillbox registry 1\n", true},
        ParseRow{"WindowsLineEnds", "Quillbox registry 1\r\n[A]\r\n\"v\"=dword:1\r\n", true},
        ParseRow{"BlankLinesAndNoFinalLineEnd", "Quillbox registry 1\n\n[A]\n\n@=binary:", true},
        ParseRow{"WrongHeader", "Quillbox registry 2\n", false},
        ParseRow{"ValueBeforeAnyKey", "Quillbox registry 1\n\"v\"=dword:1\n", false},
        ParseRow{"KeyLineNotClosed", "Quillbox registry 1\n[A\n", false},
        ParseRow{"EmptyKeyName", "Quillbox registry 1\n[A\\\\B]\n", false},
        ParseRow{"UnknownType", "Quillbox registry 1\n[A]\n\"v\"=qword:1\n", false},
        ParseRow{"NumberTooLarge", "Quillbox registry 1\n[A]\n\"v\"=dword:4294967296\n", false},
        ParseRow{"NegativeNumber", "Quillbox registry 1\n[A]\n\"v\"=dword:-1\n", false},
        ParseRow{"OddHex", "Quillbox registry 1\n[A]\n\"v\"=binary:abc\n", false},
        ParseRow{"BadHexDigit", "Quillbox registry 1\n[A]\n\"v\"=binary:zz\n", false},
        ParseRow{"ZeroByteEscape", "Quillbox registry 1\n[A]\n\"v\"=sz:\"a\\x00b\"\n", false},
        ParseRow{"RawControlCharacter", "Quillbox registry 1\n[A]\n\"v\"=sz:\"a\x01\"\n", false},
        ParseRow{"UnknownEscape", "Quillbox registry 1\n[A]\n\"v\"=sz:\"\\q\"\n", false},
        ParseRow{"TextAfterValue", "Quillbox registry 1\n[A]\n\"v\"=sz:\"a\" x\n", false},
        ParseRow{"NoEquals", "Quillbox registry 1\n[A]\n\"v\"sz:\"a\"\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryStore, AnyContentSurvivesWritingAndReading)
{
    // A fixed seed makes mt19937 give the same sequence in every run, so a failure can be
    // repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 50; ++round) {
        registry::KeyMap keys;
        int keyCount = static_cast<int>(random() % 4);
        for (int k = 0; k < keyCount; ++k) {
            // The first part is one of five, so keys may share a parent; the second carries k, so
            // no two paths in a round are equal. A round without keys tests a store of the header
            // alone.
            std::string path = "K" + std::to_string(random() % 5) + "\\S" + std::to_string(k);
            registry::AddKey(keys, path);
            int valueCount = static_cast<int>(random() % 4);
            for (int v = 0; v < valueCount; ++v) {
                registry::CValue value;
                std::string name;
                // Zero to five bytes, none of them zero because the reader refuses that. An empty
                // name is the default value. Two names may coincide, which is why the sizes are
                // compared below and not valueCount.
                for (size_t n = random() % 6; n > 0; --n)
                    name += static_cast<char>(1 + random() % 255);
                const DWORD types[] = {REG_SZ, REG_DWORD, REG_BINARY};
                value.nType = types[random() % 3];
                // A number has exactly four bytes, since the reader gives back four whatever
                // length was written.
                size_t length = value.nType == REG_DWORD ? 4 : random() % 40;
                for (size_t i = 0; i < length; ++i)
                    value.data += static_cast<char>(value.nType == REG_SZ ? 1 + random() % 255 : random() % 256);
                keys[path][name] = value;
            }
        }
        std::string text = registry::SerializeStore(keys);
        registry::KeyMap back;
        std::string error;
        ASSERT_TRUE(registry::ParseStore(text, back, error)) << error << "\n" << text;
        // Comparing the texts also catches a change in the case of a name, which the lookups below
        // would not notice.
        EXPECT_EQ(registry::SerializeStore(back), text);
        ASSERT_EQ(back.size(), keys.size());
        for (const auto& [path, values] : keys) {
            ASSERT_EQ(back[path].size(), values.size());
            for (const auto& [name, value] : values) {
                // A missing name would be added here with type 0, which is none of the three types
                // used, so the comparison would fail.
                EXPECT_EQ(back[path][name].nType, value.nType);
                EXPECT_EQ(back[path][name].data, value.data);
            }
        }
    }
}

TEST(RegistryProcesses, AValueWrittenByOneProcessIsReadByTheNext)
{
    // The first process has ended before the second starts, so the value can reach it through the
    // store file alone.
    ASSERT_EQ(testsupport::RunProcess({ChildPath(), "set", "Software\\Test\\Shared", "Name", "from the first"}), 0);
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({ChildPath(), "get", "Software\\Test\\Shared", "Name"}, &output), 0);
    // The child prints the text without a line end, so the output must match exactly.
    EXPECT_EQ(output, "from the first");
    CKey key("Software\\Test\\Shared");
    DWORD type = 0;
    std::string bytes;
    ASSERT_EQ(Query(key.Get(), "Name", type, bytes), LONG(ERROR_SUCCESS));
    EXPECT_EQ(bytes, std::string("from the first") + '\0');
}

TEST(RegistryProcesses, TwoProcessesWritingAtOnceKeepEachOthersValues)
{
    // Each change replaces the whole file. If two writers read the same old store, the later one
    // would drop the other's value, and one of the 120 names below would be missing.
    constexpr int kCount = 60;
    {
        // Both children run at the same time and also compete to create the key. They are waited
        // for before the store is read.
        testsupport::CChildProcess first({ChildPath(), "write-many", "Software\\Test\\Race", "A", std::to_string(kCount)});
        testsupport::CChildProcess second({ChildPath(), "write-many", "Software\\Test\\Race", "B", std::to_string(kCount)});
        ASSERT_EQ(first.Wait(), 0);
        ASSERT_EQ(second.Wait(), 0);
    }
    CKey key("Software\\Test\\Race");
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < kCount; ++i) {
            std::string name = prefix + std::to_string(i);
            DWORD type = 0;
            std::string bytes;
            ASSERT_EQ(Query(key.Get(), name.c_str(), type, bytes), LONG(ERROR_SUCCESS)) << name;
            EXPECT_EQ(bytes, std::to_string(i) + '\0');
        }
    }
}

TEST(RegistryProcesses, TheStoreLockMakesAReadAndItsChangeOneStep)
{
    // The child holds CStoreLock over its read and its write. Without that, both could read 7 and
    // both store 8, and the sum would fall short of 80. The first increment finds no value and
    // starts from 0.
    constexpr int kCount = 40;
    {
        testsupport::CChildProcess first({ChildPath(), "increment", "Software\\Test\\Counter", "N", std::to_string(kCount)});
        testsupport::CChildProcess second({ChildPath(), "increment", "Software\\Test\\Counter", "N", std::to_string(kCount)});
        ASSERT_EQ(first.Wait(), 0);
        ASSERT_EQ(second.Wait(), 0);
    }
    CKey key("Software\\Test\\Counter");
    DWORD value = 0;
    DWORD size = 4;
    ASSERT_EQ(RegQueryValueEx(key.Get(), "N", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(value, DWORD(2 * kCount));
}

TEST(RegistryProcesses, TheStoreSurvivesAKillDuringAWrite)
{
    // The moment of the kill differs from round to round, so several rounds give it more chances
    // to hit different steps of a write.
    for (int round = 0; round < 5; ++round) {
        // The padding of 200000 characters is written again with every change, which lengthens the
        // write and makes it likelier that the kill lands inside one.
        testsupport::CChildProcess writer({ChildPath(), "loop", "Software\\Test\\Kill", "Value", "200000"});
        // The child prints this after its first value is stored, so both the padding and the value
        // exist before the kill.
        ASSERT_EQ(writer.ReadLine(), "ready");
        // SIGKILL cannot be caught, so the writer gets no chance to tidy up or release anything
        // itself.
        writer.Kill(SIGKILL);
        EXPECT_EQ(writer.Wait(), 128 + SIGKILL);
        registry::KeyMap keys;
        std::string error;
        // Parses the file directly, so a store cut short by the kill would show as a defect with
        // its line.
        ASSERT_TRUE(registry::ParseStore(testsupport::ReadFile(registry::GetStorePath()), keys, error)) << error;
        // Indexing would add a missing key or value with empty data, and that fails the checks
        // below.
        const std::string& value = keys["Software\\Test\\Kill"]["Value"].data;
        EXPECT_TRUE(value == "one" || value == "two") << value;
        EXPECT_EQ(keys["Software\\Test\\Kill"]["Pad"].data.size(), 200000u);
        // The next writer is not stopped by what the killed one left behind.
        CKey key("Software\\Test\\Kill");
        EXPECT_EQ(SetText(key.Get(), "After", std::to_string(round)), LONG(ERROR_SUCCESS));
    }
}

}  // namespace
