// The secret store: where the program keeps passwords outside its own files
// when the desktop offers one (the Secret Service of the session, reached
// through libsecret, which is opened by name at run time so that the program
// runs where it is missing). A secret is found by its attributes, pairs of
// texts. Callers keep their own fallback: every operation can answer that
// the store did not take part (no library, no session bus, no service, a
// locked collection that would need a prompt). Nothing here logs, traces or
// reports a secret, and errors carry no secret. Any thread may call; the
// installed store must be safe for that.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace secretstore {

// Attribute names and values, in the order given; names are unique.
using Attributes = std::vector<std::pair<std::string, std::string>>;

class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // Whether the store answers now.
    virtual bool IsAvailable() = 0;
    // Keeps the secret under the attributes (replacing one kept there);
    // the label is what a keyring manager shows. False when it was not kept.
    virtual bool Store(const Attributes& attributes, const std::string& label, const std::string& secret) = 0;
    // The secret kept under the attributes; nullopt when there is none or the
    // store does not answer.
    virtual std::optional<std::string> Lookup(const Attributes& attributes) = 0;
    // Removes what is kept under the attributes; false when the store did not
    // answer (nothing to remove is success).
    virtual bool Clear(const Attributes& attributes) = 0;
};

// The desktop's Secret Service through libsecret ("libsecret-1.so.0"). It
// answers only when the library opens, the session has a bus
// (DBUS_SESSION_BUS_ADDRESS, or the bus socket in XDG_RUNTIME_DIR) and the
// service answers a first lookup; the answer is kept for the process. Its
// items carry the schema "org.quillbox.Password" beside the attributes.
class CDesktopSecretStore : public ISecretStore {
public:
    bool IsAvailable() override;
    bool Store(const Attributes& attributes, const std::string& label, const std::string& secret) override;
    std::optional<std::string> Lookup(const Attributes& attributes) override;
    bool Clear(const Attributes& attributes) override;
};

// A store in memory, for tests; it can be told not to answer.
class CMemorySecretStore : public ISecretStore {
public:
    bool IsAvailable() override;
    bool Store(const Attributes& attributes, const std::string& label, const std::string& secret) override;
    std::optional<std::string> Lookup(const Attributes& attributes) override;
    bool Clear(const Attributes& attributes) override;

    void SetAnswering(bool bAnswering);
    // What it keeps: attributes (sorted by name) -> secret.
    std::map<Attributes, std::string> GetItems() const;

private:
    static Attributes Key(const Attributes& attributes);

    mutable std::mutex m_mutex;   // guards everything below
    bool m_bAnswering = true;
    std::map<Attributes, std::string> m_items;
};

// The installed store (the desktop's unless set).
ISecretStore& GetSecretStore();
// Installs a store, which must outlive its use; null restores the default.
void SetSecretStore(ISecretStore* pStore);

// What the installed store could not take, kept in this process's memory
// until it ends and written nowhere: the session-only fallback of callers
// that must never put a secret into a file.
CMemorySecretStore& GetSessionStore();

// A memory store installed for its lifetime, for tests.
class CScopedMemorySecretStore : public CMemorySecretStore {
public:
    CScopedMemorySecretStore() { SetSecretStore(this); }
    ~CScopedMemorySecretStore() override { SetSecretStore(nullptr); }
};

}  // namespace secretstore
