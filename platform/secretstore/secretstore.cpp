/*
 * Keeps secrets under sets of named attributes, either in the desktop's secret service through
 * libsecret or in the memory of the process. The library is opened at run time, so the program
 * also starts where it is not installed. Each call on the desktop store first asks IsAvailable,
 * which probes the service once and keeps the answer. The memory store holds a map behind a mutex
 * and can be told to stop answering. GetSecretStore gives the store that was set last, or the
 * desktop's if none is set, while the session store is separate from both.
 */
#include "platform/secretstore/secretstore.h"

#include <libsecret/secret.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace secretstore {

namespace {

constexpr char kLibraryName[] = "libsecret-1.so.0";
constexpr char kSchemaName[] = "org.quillbox.Password";
// The attributes the program's secrets carry; libsecret refuses others.
const char* const kAttributeNames[] = {"application", "kind", "account", "field", "item"};

SecretSchema MakeSchema()
{
    // Clearing the whole struct matters: libsecret reads the attribute list up to the first entry
    // without a name, and the unused entries supply it.
    SecretSchema schema {};
    schema.name = kSchemaName;
    // Items are matched by their attributes alone, whatever schema name they were stored under.
    schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    int i = 0;
    for (const char* pName : kAttributeNames)
        schema.attributes[i++] = {pName, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

// Filled during static initialisation, so the desktop store should not be used from the static
// initialisers of other source files, where it may still be empty.
const SecretSchema kSchema = MakeSchema();

using StoreFn = gboolean (*)(const SecretSchema*, GHashTable*, const gchar*, const gchar*, const gchar*,
                             GCancellable*, GError**);
using LookupFn = gchar* (*)(const SecretSchema*, GHashTable*, GCancellable*, GError**);
using ClearFn = gboolean (*)(const SecretSchema*, GHashTable*, GCancellable*, GError**);
using FreeFn = void (*)(gchar*);
using HashNewFn = GHashTable* (*)(GHashFunc, GEqualFunc);
using HashInsertFn = gboolean (*)(GHashTable*, gpointer, gpointer);
using HashUnrefFn = void (*)(GHashTable*);
using ErrorFreeFn = void (*)(GError*);

// The functions used from libsecret and GLib, found by name at run time. LoadApi hands the table
// out only when each pointer is set, so its users need no checks of their own.
struct Api {
    StoreFn storev = nullptr;
    LookupFn lookupv = nullptr;
    ClearFn clearv = nullptr;
    FreeFn passwordFree = nullptr;
    HashNewFn hashNew = nullptr;
    HashInsertFn hashInsert = nullptr;
    HashUnrefFn hashUnref = nullptr;
    ErrorFreeFn errorFree = nullptr;
    GHashFunc strHash = nullptr;
    GEqualFunc strEqual = nullptr;
};

// Opened once for the process and never closed: GLib keeps threads and
// state that cannot be torn down.
const Api* LoadApi()
{
    // The initialiser runs once, even with several threads. A failure is kept too: if the library
    // was missing at the first call, the answer stays null until the process ends.
    static const Api* s_pApi = [] () -> const Api* {
        void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library)
            return nullptr;
        static Api api;
        api.storev = reinterpret_cast<StoreFn>(dlsym(library, "secret_password_storev_sync"));
        api.lookupv = reinterpret_cast<LookupFn>(dlsym(library, "secret_password_lookupv_sync"));
        api.clearv = reinterpret_cast<ClearFn>(dlsym(library, "secret_password_clearv_sync"));
        api.passwordFree = reinterpret_cast<FreeFn>(dlsym(library, "secret_password_free"));
        // The GLib functions are found through the libsecret handle, because dlsym also searches
        // the libraries that a library depends on.
        api.hashNew = reinterpret_cast<HashNewFn>(dlsym(library, "g_hash_table_new"));
        api.hashInsert = reinterpret_cast<HashInsertFn>(dlsym(library, "g_hash_table_insert"));
        api.hashUnref = reinterpret_cast<HashUnrefFn>(dlsym(library, "g_hash_table_unref"));
        api.errorFree = reinterpret_cast<ErrorFreeFn>(dlsym(library, "g_error_free"));
        api.strHash = reinterpret_cast<GHashFunc>(dlsym(library, "g_str_hash"));
        api.strEqual = reinterpret_cast<GEqualFunc>(dlsym(library, "g_str_equal"));
        if (!api.storev || !api.lookupv || !api.clearv || !api.passwordFree || !api.hashNew || !api.hashInsert ||
            !api.hashUnref || !api.errorFree || !api.strHash || !api.strEqual)
            return nullptr;
        return &api;
    }();
    return s_pApi;
}

// Whether the session has a bus to ask; without one GLib would try to start
// a bus of its own, which needs a display.
bool HasSessionBus()
{
    // An address in the environment is taken at its word; whether a service answers there is left
    // to the probe in IsAvailable.
    const char* pAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (pAddress && *pAddress)
        return true;
    const char* pRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (!pRuntime || !*pRuntime)
        return false;
    // Without an address, the usual place of the user's bus is tried: a socket named "bus" in the
    // runtime folder. An ordinary file of that name does not count.
    struct stat st {};
    return ::stat((std::string(pRuntime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The attributes as the hash table libsecret takes; the texts stay owned by
// the caller's vector for the table's lifetime.
class CAttributeTable {
public:
    CAttributeTable(const Api& api, const Attributes& attributes) : m_Api(api)
    {
        m_pTable = api.hashNew(api.strHash, api.strEqual);
        // The loop has to bind by reference. The table stores only the pointers, and those of a
        // copied pair would be dangling after each turn.
        for (const auto& [name, value] : attributes)
            api.hashInsert(m_pTable, const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str()));
    }
    ~CAttributeTable() { m_Api.hashUnref(m_pTable); }
    // A copy would release the table's one reference a second time in its destructor.
    CAttributeTable(const CAttributeTable&) = delete;
    CAttributeTable& operator=(const CAttributeTable&) = delete;
    GHashTable* Get() const { return m_pTable; }

private:
    const Api& m_Api;
    GHashTable* m_pTable;
};

// Frees a GError when there is one; true when there was none.
bool NoError(const Api& api, GError* pError)
{
    if (!pError)
        return true;
    api.errorFree(pError);
    return false;
}

// Null stands for the desktop's store. The atomic covers the pointer only, not the lifetime of the
// store behind it.
std::atomic<ISecretStore*> g_pStore {nullptr};

}  // namespace

// --- The desktop's store -------------------------------------------------------------------

bool CDesktopSecretStore::IsAvailable()
{
    // Worked out at the first call, which waits for the service's answer, and then kept: a service
    // that starts or stops later is not noticed.
    static const bool s_bAvailable = [] {
        const Api* pApi = LoadApi();
        if (!pApi || !HasSessionBus())
            return false;
        // A lookup of nothing in particular: it answers without an error
        // only when a service is there.
        Attributes probe = {{"application", "quillbox"}, {"kind", "probe"}};
        CAttributeTable table(*pApi, probe);
        GError* pError = nullptr;
        gchar* pFound = pApi->lookupv(&kSchema, table.Get(), nullptr, &pError);
        // Nothing found is the normal case and still counts as available; only an error makes the
        // answer false.
        if (pFound)
            pApi->passwordFree(pFound);
        return NoError(*pApi, pError);
    }();
    return s_bAvailable;
}

bool CDesktopSecretStore::Store(const Attributes& attributes, const std::string& label, const std::string& secret)
{
    if (!IsAvailable())
        return false;
    // LoadApi cannot be null here, because IsAvailable has already been true.
    const Api& api = *LoadApi();
    CAttributeTable table(api, attributes);
    GError* pError = nullptr;
    gboolean bStored = api.storev(&kSchema, table.Get(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                  nullptr, &pError);
    // NoError has to stand first: with bStored in front, a failed store would skip the call and
    // leak the error.
    return NoError(api, pError) && bStored;
}

// No service, an error and no matching secret all give the same empty result, so the caller cannot
// tell them apart.
std::optional<std::string> CDesktopSecretStore::Lookup(const Attributes& attributes)
{
    if (!IsAvailable())
        return std::nullopt;
    const Api& api = *LoadApi();
    CAttributeTable table(api, attributes);
    GError* pError = nullptr;
    gchar* pFound = api.lookupv(&kSchema, table.Get(), nullptr, &pError);
    if (!NoError(api, pError) || !pFound) {
        if (pFound)
            api.passwordFree(pFound);
        return std::nullopt;
    }
    // The text is copied before libsecret's buffer goes back through its own free function, which
    // also clears it.
    std::string secret(pFound);
    api.passwordFree(pFound);
    return secret;
}

bool CDesktopSecretStore::Clear(const Attributes& attributes)
{
    if (!IsAvailable())
        return false;
    const Api& api = *LoadApi();
    CAttributeTable table(api, attributes);
    GError* pError = nullptr;
    // The result is not used: it is also false when there was nothing to remove, and clearing an
    // absent secret counts as success here.
    api.clearv(&kSchema, table.Get(), nullptr, &pError);
    return NoError(api, pError);
}

// --- The memory store ------------------------------------------------------------------------

Attributes CMemorySecretStore::Key(const Attributes& attributes)
{
    // Sorting a copy makes the order of the attributes irrelevant: kind before account finds what
    // was stored as account before kind. The whole set is the key, so a lookup with only some of
    // the attributes finds nothing.
    Attributes key = attributes;
    std::sort(key.begin(), key.end());
    return key;
}

bool CMemorySecretStore::IsAvailable()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bAnswering;
}

// The label is ignored. A second Store with the same attributes replaces the secret.
bool CMemorySecretStore::Store(const Attributes& attributes, const std::string&, const std::string& secret)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bAnswering)
        return false;
    m_items[Key(attributes)] = secret;
    return true;
}

std::optional<std::string> CMemorySecretStore::Lookup(const Attributes& attributes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bAnswering)
        return std::nullopt;
    auto it = m_items.find(Key(attributes));
    if (it == m_items.end())
        return std::nullopt;
    return it->second;
}

bool CMemorySecretStore::Clear(const Attributes& attributes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bAnswering)
        return false;
    // Erasing an absent key does nothing, and the call still reports success, as the desktop's
    // store does.
    m_items.erase(Key(attributes));
    return true;
}

// While this is off, Store, Lookup and Clear fail as if no service were there. The items are kept
// and can be reached again once it is switched back on.
void CMemorySecretStore::SetAnswering(bool bAnswering)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bAnswering = bAnswering;
}

// Returns a copy made under the lock, whether or not the store is answering. Its keys are in
// sorted order, not in the order they were passed in.
std::map<Attributes, std::string> CMemorySecretStore::GetItems() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items;
}

// --- The installed store --------------------------------------------------------------------------

ISecretStore& GetSecretStore()
{
    // Made at the first call, even when another store is set. A reference handed out earlier does
    // not follow a later SetSecretStore.
    static CDesktopSecretStore s_desktop;
    ISecretStore* pStore = g_pStore.load();
    return pStore ? *pStore : s_desktop;
}

// Ownership stays with the caller: the store must outlive its use here, and passing null brings
// the desktop's store back.
void SetSecretStore(ISecretStore* pStore)
{
    g_pStore.store(pStore);
}

// One memory store for the whole process, not affected by SetSecretStore. Its contents are gone
// when the process ends.
CMemorySecretStore& GetSessionStore()
{
    static CMemorySecretStore s_session;
    return s_session;
}

}  // namespace secretstore
