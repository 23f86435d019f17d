// The secret store: the memory store's rules, and the desktop's store
// against a real GNOME keyring in a private D-Bus session, checked with
// secret-tool from outside the program.
#include "platform/secretstore/secretstore.h"

#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

using secretstore::Attributes;

// The in-session test spells these same four pairs out again as secret-tool arguments, so a change
// here must be made in both command lines too.
const Attributes kAccount = {{"application", "quillbox-test"}, {"kind", "mail-account"}, {"account", "Work"},
                             {"field", "POP3ServerPassword"}};

TEST(MemorySecretStore, KeepsReplacesAndClearsByAttributesInAnyOrder)
{
    // The constructor installs the store and the destructor puts the default back, so the calls
    // through GetSecretStore below reach this object.
    secretstore::CScopedMemorySecretStore store;
    secretstore::ISecretStore& installed = secretstore::GetSecretStore();
    ASSERT_EQ(&installed, &store);
    EXPECT_FALSE(installed.Lookup(kAccount).has_value());
    EXPECT_TRUE(installed.Store(kAccount, "label", "first"));
    EXPECT_TRUE(installed.Store(kAccount, "label", "second"));
    // The pairs in reverse order must find the same item, since the memory store keys its items by
    // attributes sorted by name.
    Attributes shuffled(kAccount.rbegin(), kAccount.rend());
    EXPECT_EQ(installed.Lookup(shuffled).value_or(""), "second");
    Attributes other = kAccount;
    // Index 2 is the "account" pair; one differing value is enough to make it another item.
    other[2].second = "Home";
    EXPECT_FALSE(installed.Lookup(other).has_value());
    EXPECT_TRUE(installed.Clear(kAccount));
    EXPECT_FALSE(installed.Lookup(kAccount).has_value());
}

TEST(MemorySecretStore, AStoreThatDoesNotAnswerKeepsNothing)
{
    secretstore::CScopedMemorySecretStore store;
    store.SetAnswering(false);
    EXPECT_FALSE(store.IsAvailable());
    EXPECT_FALSE(store.Store(kAccount, "label", "secret"));
    EXPECT_FALSE(store.Clear(kAccount));
    // The store answers again before its items are read, so the empty map shows that the refused
    // Store left nothing behind.
    store.SetAnswering(true);
    EXPECT_TRUE(store.GetItems().empty());
}

TEST(DesktopSecretStore, WithoutASessionBusItDoesNotAnswer)
{
    // The test main's runtime folder holds no bus socket.
    if (std::getenv("QBX_IN_KEYRING_SESSION"))
        GTEST_SKIP() << "inside the keyring session";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    secretstore::CDesktopSecretStore store;
    EXPECT_FALSE(store.IsAvailable());
    EXPECT_FALSE(store.Store(kAccount, "label", "secret"));
    EXPECT_FALSE(store.Lookup(kAccount).has_value());
}

// Runs inside the session that the next test starts.
TEST(DesktopSecretStoreInSession, KeepsWhatSecretToolFindsAndClearsIt)
{
    // The variable is set by AnswersInAPrivateKeyringSession for the process it starts; an
    // ordinary run skips here.
    if (!std::getenv("QBX_IN_KEYRING_SESSION"))
        GTEST_SKIP() << "runs inside a keyring session only";
    secretstore::CDesktopSecretStore store;
    ASSERT_TRUE(store.IsAvailable());
    // The bytes are UTF-8 with a blank between the words. A hex escape runs on over following hex
    // digits, so the "s" and "r" after the escapes matter: an "a" to "f" there would be read into
    // them.
    const std::string secret = "p\xC3\xA4ss w\xC3\xB6rd";
    ASSERT_TRUE(store.Store(kAccount, "Quillbox test", secret));
    EXPECT_EQ(store.Lookup(kAccount).value_or(""), secret);
    std::string found;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/secret-tool", "lookup", "application", "quillbox-test", "kind",
                                       "mail-account", "account", "Work", "field", "POP3ServerPassword"},
                                      &found),
              0);
    // The comparison is exact, so even a line end added to the output would fail it.
    EXPECT_EQ(found, secret);
    ASSERT_TRUE(store.Clear(kAccount));
    EXPECT_FALSE(store.Lookup(kAccount).has_value());
    // Only the exit code is looked at: secret-tool fails when no item matches.
    EXPECT_NE(testsupport::RunProcess({"/usr/bin/secret-tool", "lookup", "application", "quillbox-test", "kind",
                                       "mail-account", "account", "Work", "field", "POP3ServerPassword"},
                                      &found),
              0);
}

// The desktop store keeps its first answer for the whole process, so the session is tried in a
// fresh process running this same executable.
TEST(DesktopSecretStore, AnswersInAPrivateKeyringSession)
{
    if (std::getenv("QBX_IN_KEYRING_SESSION"))
        GTEST_SKIP() << "inside the keyring session";
    std::string self(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    ASSERT_GT(n, 0);
    // readlink writes no terminating zero; its return value is the path's length, and the rest of
    // the buffer is cut off.
    self.resize(static_cast<std::size_t>(n));
    const std::string folder = testsupport::MakeTempFolder("keyring");
    std::string output;
    int rc = testsupport::RunProcess({"/usr/bin/env", "QBX_IN_KEYRING_SESSION=1", "/bin/sh", QBX_KEYRING_SCRIPT, folder,
                                      self, "--gtest_filter=DesktopSecretStoreInSession.*"},
                                     &output);
    EXPECT_EQ(rc, 0) << output;
    // A skipped test also ends with exit code 0 but is not counted as passed, so this line shows
    // that the inner test really ran.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
