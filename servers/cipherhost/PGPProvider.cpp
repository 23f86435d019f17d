/*
 * Opens GPGME at run time, keeps a process-wide table of its functions, and builds encryption,
 * decryption, signature checks and key dialogs on it. Load fills the table; an operation then
 * takes the table pointer once, makes its own context and works with both until it ends.
 * Passphrase requests from gpg travel through one callback to the job object, which answers with a
 * stored passphrase or asks the user. Decryption gathers its results in the job's sections, from
 * which the public methods assemble the text, the bytes and the signature status.
 */
#include "servers/cipherhost/PGPProvider.h"

#include "servers/cipherhost/PGPArmor.h"
#include "servers/cipherhost/PGPJob_p.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/codepage.h"

#include <gpgme.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <mutex>

// Every GPGME function the binding calls, looked up by name at load.
#define QBX_GPGME_ENTRY_POINTS(X)    \
    X(gpgme_check_version_internal)  \
    X(gpgme_engine_check_version)    \
    X(gpgme_set_engine_info)         \
    X(gpgme_new)                     \
    X(gpgme_release)                 \
    X(gpgme_set_protocol)            \
    X(gpgme_set_armor)               \
    X(gpgme_set_pinentry_mode)       \
    X(gpgme_set_passphrase_cb)       \
    X(gpgme_op_keylist_start)        \
    X(gpgme_op_keylist_next)         \
    X(gpgme_op_keylist_end)          \
    X(gpgme_get_key)                 \
    X(gpgme_key_ref)                 \
    X(gpgme_key_unref)               \
    X(gpgme_data_new)                \
    X(gpgme_data_new_from_mem)       \
    X(gpgme_data_release)            \
    X(gpgme_data_release_and_get_mem) \
    X(gpgme_free)                    \
    X(gpgme_signers_clear)           \
    X(gpgme_signers_add)             \
    X(gpgme_op_encrypt)              \
    X(gpgme_op_encrypt_sign)         \
    X(gpgme_op_sign)                 \
    X(gpgme_op_decrypt_verify)       \
    X(gpgme_op_decrypt_result)       \
    X(gpgme_op_verify)               \
    X(gpgme_op_verify_result)        \
    X(gpgme_io_writen)

// Holds one function pointer per entry of the list above, its type taken from the GPGME header.
// Declaration and lookup both expand from that list, so a new GPGME call needs only a new entry
// there.
struct PGPApi {
#define QBX_DECLARE_ENTRY(name) decltype(&::name) name = nullptr;
    QBX_GPGME_ENTRY_POINTS(QBX_DECLARE_ENTRY)
#undef QBX_DECLARE_ENTRY
};

namespace {

constexpr char kLibraryName[] = "libgpgme.so.11";
// The oldest GPGME with everything used here (loopback pinentry above all).
constexpr char kRequiredVersion[] = "1.13.0";

constexpr char kKeySelectionTitle[] = "Quillbox - Key Selection Dialog";
constexpr char kSigningPassphraseTitle[] = "Quillbox - Enter Passphrase for Selected Key";
constexpr char kDecryptionPassphraseTitle[] = "Quillbox - Enter Passphrase for a Listed Key";
constexpr int kMaxSigningPassphraseDialogs = 3;

// The process-wide binding. GPGME is opened with RTLD_NODELETE: it keeps
// process-wide state (its initialisation, fork handlers) that cannot be torn
// down, so "unloading" releases the handle and marks PGP unavailable while
// the code stays mapped. Entry-point tables are never freed, so a job that
// runs while another thread unloads keeps valid pointers.
struct Binding {
    std::mutex mutex;                    // guards everything below
    void* library = nullptr;
    const PGPApi* api = nullptr;         // non-null exactly while available
    // Grows by one table per successful load. The unique_ptr keeps a table at its address when the
    // vector reallocates, so pointers that running jobs hold stay valid.
    std::vector<std::unique_ptr<PGPApi>> tables;
    std::string libraryName;             // test seam; empty: GPGME's own
    std::string engineFile;              // test seam; empty: GPGME's default gpg
};

Binding& GetBinding()
{
    // Deliberately not deleted: a provider destroyed while the process exits still calls Unload,
    // and must find the mutex and the state alive.
    static Binding* binding = new Binding;
    return *binding;
}

// The entry points while PGP is available, else null.
const PGPApi* AcquireApi()
{
    Binding& binding = GetBinding();
    // The lock covers only the copy of the pointer, not the operation that follows, so a long
    // decryption or an open dialog does not block Load or Unload on another thread.
    std::lock_guard<std::mutex> lock(binding.mutex);
    return binding.api;
}

bool Failed(gpgme_error_t error)
{
    // A gpgme_error_t packs the component that raised the error together with the code, so the
    // code has to be extracted before it is compared; the raw value may differ from the plain
    // constant.
    return gpgme_err_code(error) != GPG_ERR_NO_ERROR;
}

// One GPGME context for one operation, OpenPGP, with passphrases asked of
// the job instead of a pinentry window.
class Context {
public:
    explicit Context(const PGPApi& api) : m_api(api)
    {
        if (Failed(m_api.gpgme_new(&m_ctx))) {
            m_ctx = nullptr;
            return;
        }
        // Both settings must be in force before the context is used. If either fails, the context
        // is released at once and left null, which callers test for through operator bool.
        if (Failed(m_api.gpgme_set_protocol(m_ctx, GPGME_PROTOCOL_OpenPGP)) ||
            Failed(m_api.gpgme_set_pinentry_mode(m_ctx, GPGME_PINENTRY_MODE_LOOPBACK))) {
            m_api.gpgme_release(m_ctx);
            m_ctx = nullptr;
        }
    }
    ~Context()
    {
        if (m_ctx)
            m_api.gpgme_release(m_ctx);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    explicit operator bool() const { return m_ctx != nullptr; }
    gpgme_ctx_t get() const { return m_ctx; }

private:
    const PGPApi& m_api;
    gpgme_ctx_t m_ctx = nullptr;
};

// A data buffer: over caller's bytes (not copied; they outlive it) or empty
// for output.
class Data {
public:
    explicit Data(const PGPApi& api) : m_api(api)
    {
        if (Failed(m_api.gpgme_data_new(&m_data)))
            m_data = nullptr;
    }
    Data(const PGPApi& api, std::string_view bytes) : m_api(api)
    {
        // An empty view may carry a null pointer, so a real byte serves as the start, with length
        // 0. It is static because the buffer refers to it without copying, for as long as the
        // buffer lives.
        static const char kEmpty[1] = {0};
        const char* start = bytes.empty() ? kEmpty : bytes.data();
        if (Failed(m_api.gpgme_data_new_from_mem(&m_data, start, bytes.size(), 0)))
            m_data = nullptr;
    }
    ~Data()
    {
        if (m_data)
            m_api.gpgme_data_release(m_data);
    }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    explicit operator bool() const { return m_data != nullptr; }
    gpgme_data_t get() const { return m_data; }

    // The bytes written into it; the buffer is gone afterwards.
    std::string Take()
    {
        std::string bytes;
        if (!m_data)
            return bytes;
        size_t size = 0;
        char* memory = m_api.gpgme_data_release_and_get_mem(m_data, &size);
        // GPGME has destroyed the data object in the call above, so the destructor must not
        // release it again. A second Take finds null here and gives an empty string.
        m_data = nullptr;
        if (memory) {
            bytes.assign(memory, size);
            // The output may be decrypted plain text.
            explicit_bzero(memory, size);
            // The block came from GPGME's allocator and has to go back through the library's own
            // free function.
            m_api.gpgme_free(memory);
        }
        return bytes;
    }

private:
    const PGPApi& m_api;
    gpgme_data_t m_data = nullptr;
};

// A key of a listing, with the facts the binding asks of it.
struct Key {
    gpgme_key_t key = nullptr;   // one reference, released by KeyList
    std::string userId;          // primary user ID
    std::string keyId;           // 16 hexadecimal digits
};

bool CanEncryptTo(gpgme_key_t key)
{
    return key->can_encrypt && !key->revoked && !key->expired && !key->disabled && !key->invalid;
}

bool CanSignWith(gpgme_key_t key)
{
    return key->can_sign && !key->revoked && !key->expired && !key->disabled && !key->invalid;
}

class KeyList {
public:
    explicit KeyList(const PGPApi& api) : m_api(api) {}
    ~KeyList()
    {
        for (Key& key : m_keys)
            m_api.gpgme_key_unref(key.key);
    }
    KeyList(const KeyList&) = delete;
    KeyList& operator=(const KeyList&) = delete;

    // Lists the public (or the secret) keys of the key rings, ordered by
    // primary user ID; false when gpg could not list them.
    bool Fill(gpgme_ctx_t ctx, bool secret)
    {
        // The null pattern asks for the whole key ring; the names are matched later, by
        // NameMatches, and not by gpg.
        if (Failed(m_api.gpgme_op_keylist_start(ctx, nullptr, secret ? 1 : 0)))
            return false;
        gpgme_error_t error;
        gpgme_key_t key = nullptr;
        // GPGME hands over a reference with a key it returns. Storing the entry within the same
        // turn gives that reference to the destructor, which releases it even when the listing
        // fails further on.
        while (!Failed(error = m_api.gpgme_op_keylist_next(ctx, &key))) {
            Key entry;
            entry.key = key;
            // A key without a user ID stays in the list with an empty one: no name can match it,
            // though the dialogs may still offer it by its key ID.
            if (key->uids && key->uids->uid)
                entry.userId = key->uids->uid;
            if (key->subkeys && key->subkeys->keyid)
                entry.keyId = key->subkeys->keyid;
            m_keys.push_back(std::move(entry));
        }
        m_api.gpgme_op_keylist_end(ctx);
        // The loop ends on whatever error comes first, and only the end-of-list code means that
        // the listing is complete. Other codes fail the call, although the keys read so far are
        // still held.
        if (gpgme_err_code(error) != GPG_ERR_EOF)
            return false;
        // Sorting moves the entries, so pointers to them may be taken only after Fill. Keys with
        // equal user IDs keep the order in which gpg listed them.
        std::stable_sort(m_keys.begin(), m_keys.end(),
                         [](const Key& a, const Key& b) { return a.userId < b.userId; });
        return true;
    }

    const std::vector<Key>& Get() const { return m_keys; }

private:
    const PGPApi& m_api;
    std::vector<Key> m_keys;
};

// A name matches a key when it occurs in the primary user ID, wrapped in
// angle brackets unless it holds one itself: a bare address matches the
// user ID that carries it.
bool NameMatches(const std::string& name, const std::string& userId)
{
    // For example, "ann" becomes "<ann>", which occurs in "Ann <ann>" but not in "Joan <joann>". A
    // name such as "Ann <ann>" already holds a bracket and is searched for as it stands. The
    // comparison is case-sensitive.
    std::string needle = name.find('<') == std::string::npos ? "<" + name + ">" : name;
    return userId.find(needle) != std::string::npos;
}

// The keys that can be encrypted to and that any of the names matches,
// each once, in the listing's order.
std::vector<const Key*> ResolveByName(const KeyList& keys, const std::vector<std::string>& names)
{
    // The result points into the key list, so it is valid only while that list lives and is not
    // filled again.
    std::vector<const Key*> result;
    for (const Key& key : keys.Get()) {
        if (!CanEncryptTo(key.key))
            continue;
        for (const std::string& name : names) {
            if (NameMatches(name, key.userId)) {
                result.push_back(&key);
                // One match is enough: without the break, a key that two names match would be
                // listed as a recipient twice.
                break;
            }
        }
    }
    return result;
}

// The recipient dialog over the keys that can be encrypted to, with those
// that a default name matches already chosen. False when cancelled.
bool ShowRecipientDialog(const KeyList& keys, const std::vector<std::string>& defaults,
                         std::vector<const Key*>& chosenKeys)
{
    std::vector<const Key*> offered;
    std::vector<ui::PromptKey> shown;
    // Holds positions in offered and shown, which grow in step, and not positions in the key list.
    // With keys A (revoked), B and C and a default that matches C, B takes position 0, C takes 1,
    // and chosen starts as {1}.
    std::vector<size_t> chosen;
    for (const Key& key : keys.Get()) {
        if (!CanEncryptTo(key.key))
            continue;
        for (const std::string& name : defaults) {
            if (NameMatches(name, key.userId)) {
                chosen.push_back(offered.size());
                break;
            }
        }
        offered.push_back(&key);
        shown.push_back({key.userId, key.keyId});
    }
    if (!ui::GetPrompt().ChooseKeys(nullptr, kKeySelectionTitle, shown, chosen))
        return false;
    // Cleared only after the user has confirmed, so a cancelled dialog leaves the caller's
    // selection as it was. A confirmed but empty choice still returns true, and callers that need
    // a key check for it.
    chosenKeys.clear();
    for (size_t index : chosen) {
        // The dialog is not trusted to answer indices it was given.
        if (index < offered.size() &&
            std::find(chosenKeys.begin(), chosenKeys.end(), offered[index]) == chosenKeys.end())
            chosenKeys.push_back(offered[index]);
    }
    return true;
}

std::vector<std::string> UserIdsOf(const std::vector<const Key*>& keys)
{
    // Keys without a user ID are left out, since the callers identify a key by that name alone;
    // the result can therefore be shorter than the selection.
    std::vector<std::string> userIds;
    for (const Key* key : keys)
        if (!key->userId.empty())
            userIds.push_back(key->userId);
    return userIds;
}

gpgme_error_t PassphraseCallback(void* hook, const char* uidHint, const char*, int previousWasBad, int fd)
{
    auto* job = static_cast<CPGPEncryptor*>(hook);
    // Noted before the job can refuse: ShouldRetryAfterBadPassphrase uses it to tell whether this
    // try asked for a passphrase at all.
    job->m_bAskedThisAttempt = true;
    std::string passphrase;
    if (!job->SupplyPassphrase(uidHint, previousWasBad != 0, passphrase))
        return gpg_error(GPG_ERR_CANCELED);
    // gpg reads one line: a line end typed into the passphrase ends it.
    std::string line;
    // Room for the line end is reserved up front, so that push_back does not reallocate and leave
    // a copy of the passphrase behind in freed memory. For "abc\r\nx" the line becomes "abc\n";
    // without a line end the whole passphrase is taken.
    line.reserve(passphrase.size() + 1);
    line.append(passphrase, 0, passphrase.find_first_of("\r\n"));
    line.push_back('\n');
    ui::ClearSecret(passphrase);
    int written = job->m_api.gpgme_io_writen(fd, line.data(), line.size());
    ui::ClearSecret(line);
    // gpgme_io_writen answers 0 on success. A failed write is reported as a cancellation, since
    // gpg did not receive the line it waits for.
    return written == 0 ? gpg_error(GPG_ERR_NO_ERROR) : gpg_error(GPG_ERR_CANCELED);
}

// "KEYID user ID" as gpg hints the key it needs.
std::vector<ui::PromptKey> KeysOfHint(const char* uidHint)
{
    if (!uidHint || !*uidHint)
        return {};
    std::string hint = uidHint;
    size_t space = hint.find(' ');
    if (space == std::string::npos)
        return {{std::string(), hint}};
    // For the hint "0123ABCD Ann Lee" the first space is at 8, so the user ID is "Ann Lee" and the
    // key ID "0123ABCD". A hint without a space is taken as a key ID alone.
    return {{hint.substr(space + 1), hint.substr(0, space)}};
}

// A time as the user's short date and the locale's time; empty when there
// is none.
std::string FormatLocalTime(std::time_t when)
{
    if (when <= 0)
        return {};
    std::tm local{};
    if (!localtime_r(&when, &local))
        return {};
    char text[128];
    // strftime answers 0 when the text does not fit, and the result is then an empty string
    // instead of an undefined buffer.
    size_t length = std::strftime(text, sizeof text, "%x %X", &local);
    return std::string(text, length);
}

std::time_t NowSeconds()
{
    constexpr std::uint64_t kTicksPerSecond = 10000000;
    constexpr std::uint64_t kUnixEpochSeconds = 11644473600;   // 1601 to 1970
    // The clock counts ticks from 1601. For example, 116444736010000000 ticks are 11644473601
    // seconds, which gives 1 after the epoch is subtracted. A clock at or before 1970 gives 0,
    // which FormatLocalTime shows as nothing.
    std::uint64_t seconds = wintypes::GetClock().NowUtcTicks() / kTicksPerSecond;
    return seconds > kUnixEpochSeconds ? static_cast<std::time_t>(seconds - kUnixEpochSeconds) : 0;
}

// What a signature of the verification result says.
struct SignatureFacts {
    std::string fingerprint;   // or the key ID, when gpg knows no more
    gpgme_error_t status = 0;
    unsigned summary = 0;
    std::time_t created = 0;
};

// Only a valid signature by a key in force is good: an expired or revoked
// key or signature is told as such, never as good.
std::string SignatureStatusWord(const SignatureFacts& facts, gpgme_key_t key)
{
    // The order of the tests decides which word wins. Even without an error the summary flags are
    // read, revocation before expiry and expiry before the general red flag, so a key that is both
    // revoked and expired is told as revoked.
    switch (gpgme_err_code(facts.status)) {
    case GPG_ERR_NO_ERROR:
        if (facts.summary & GPGME_SIGSUM_KEY_REVOKED)
            return "revoked";
        if (facts.summary & (GPGME_SIGSUM_KEY_EXPIRED | GPGME_SIGSUM_SIG_EXPIRED))
            return "expired";
        if (facts.summary & GPGME_SIGSUM_RED)
            return "bad";
        return "good";
    case GPG_ERR_CERT_REVOKED:
        return "revoked";
    case GPG_ERR_KEY_EXPIRED:
    case GPG_ERR_SIG_EXPIRED:
        return "expired";
    case GPG_ERR_NO_PUBKEY:
        return "unknown";
    default:
        break;
    }
    // The remaining errors depend on whether the key was found. With a key that cannot sign, the
    // algorithm is named as the cause; with any other key the signature is bad; without one
    // nothing can be said about the signer.
    if (key && !key->can_sign)
        return "signing algorithm not supported";
    return key ? "bad" : "unknown";
}

// The status text kept with a signed section.
std::string ComposeSignatureText(const PGPApi& api, gpgme_ctx_t ctx, const SignatureFacts& facts)
{
    gpgme_key_t key = nullptr;
    // Looks the signer up among the public keys. A missing fingerprint or a failed lookup leaves
    // key null, which both the status word and the signer line below allow for.
    if (facts.fingerprint.empty() || Failed(api.gpgme_get_key(ctx, facts.fingerprint.c_str(), &key, 0)))
        key = nullptr;
    // ShownSignatureText searches the finished text for this wording together with the word
    // \"good\" and the line end, so the two must be changed together.
    std::string text = "\r\n*** PGP Signature Status: " + SignatureStatusWord(facts, key) + "\r\n";
    text += "*** Signer: ";
    if (key) {
        if (key->uids && key->uids->uid)
            text += key->uids->uid;
        if (key->revoked || (facts.summary & GPGME_SIGSUM_KEY_REVOKED))
            text += "(Revoked)\r\n";
        else if (key->expired || (facts.summary & GPGME_SIGSUM_KEY_EXPIRED))
            text += "(Expired)\r\n";
        else if (key->disabled)
            text += "(Disabled)\r\n";
        else if (key->invalid)
            text += "(Invalid)\r\n";
        else
            text += "\r\n";
        api.gpgme_key_unref(key);
    } else {
        // The last 16 digits serve as the key ID: from a fingerprint of 40 digits the first 24 are
        // dropped. Something shorter, such as a plain key ID, is shown whole.
        std::string keyId = facts.fingerprint.size() > 16 ? facts.fingerprint.substr(facts.fingerprint.size() - 16)
                                                           : facts.fingerprint;
        text += "Unknown, Key ID = 0x" + keyId + "\r\n";
    }
    text += "*** Signed: " + FormatLocalTime(facts.created) + "\r\n";
    text += "*** Verified: " + FormatLocalTime(NowSeconds()) + "\r\n";
    return text;
}

// The signatures of the last verification.
std::vector<SignatureFacts> SignaturesOf(const PGPApi& api, gpgme_ctx_t ctx)
{
    // The result belongs to the context and lasts only until its next operation. The facts are
    // therefore copied out, strings included, before ComposeSignatureText uses the same context to
    // look up keys.
    std::vector<SignatureFacts> signatures;
    gpgme_verify_result_t result = api.gpgme_op_verify_result(ctx);
    for (gpgme_signature_t signature = result ? result->signatures : nullptr; signature;
         signature = signature->next) {
        SignatureFacts facts;
        facts.fingerprint = signature->fpr ? signature->fpr : "";
        facts.status = signature->status;
        facts.summary = signature->summary;
        facts.created = static_cast<std::time_t>(signature->timestamp);
        signatures.push_back(std::move(facts));
    }
    return signatures;
}

// The status text shown for the signatures: the last one's, or the last
// failing one's, since one signature that fails is what the reader must see,
// whatever the others say. True when there are some and every one is good.
bool ShownSignatureText(const PGPApi& api, gpgme_ctx_t ctx, const std::vector<SignatureFacts>& signatures,
                        std::string& shown)
{
    bool failed = false;
    for (const SignatureFacts& facts : signatures) {
        std::string text = ComposeSignatureText(api, ctx, facts);
        bool good = text.find("Status: good\r\n") != std::string::npos;
        // With good, bad, good the first text is stored, the second replaces it and sets failed,
        // and the third is passed over, so the bad one stays. Of two failing signatures the later
        // one is shown. Without signatures, shown is left untouched.
        if (!good || !failed)
            shown = std::move(text);
        failed = failed || !good;
    }
    return !signatures.empty() && !failed;
}

// Keeps the signatures' status text with the section.
void NoteSignatures(const PGPApi& api, gpgme_ctx_t ctx, CPGPDecryptor& job, CPGPSection& section)
{
    const std::vector<SignatureFacts> signatures = SignaturesOf(api, ctx);
    // A signature alone counts as PGP data, which lets a text that is signed but not encrypted
    // pass the final test of RunPGPDecode.
    if (!signatures.empty())
        job.m_bFoundPGPData = true;
    section.bSignatureGood = ShownSignatureText(api, ctx, signatures, section.sSignature);
}

bool HasSignatures(const PGPApi& api, gpgme_ctx_t ctx)
{
    gpgme_verify_result_t result = api.gpgme_op_verify_result(ctx);
    return result && result->signatures;
}

// Decodes one block (the whole input in data mode) into the section.
bool DecodeBlock(const PGPApi& api, gpgme_ctx_t ctx, std::string_view block, PGPArmorSection::Kind kind,
                 CPGPDecryptor& job, CPGPSection& section)
{
    api.gpgme_set_passphrase_cb(ctx, PassphraseCallback, &job);
    if (kind == PGPArmorSection::Kind::Message) {
        gpgme_error_t error;
        for (;;) {
            // The buffers are made anew for each try: the failed one has read from the input and
            // may have written to the output.
            Data input(api, block);
            Data output(api);
            if (!input || !output)
                return false;
            job.BeginAttempt();
            error = api.gpgme_op_decrypt_verify(ctx, input.get(), output.get());
            // A wrong passphrase from the caller costs a try but no dialog, so up to four tries
            // can follow one another: the caller's passphrase, then three typed ones. The job's
            // dialog count ends the loop.
            if (gpgme_err_code(error) == GPG_ERR_BAD_PASSPHRASE && job.ShouldRetryAfterBadPassphrase())
                continue;
            if (!Failed(error)) {
                gpgme_decrypt_result_t result = api.gpgme_op_decrypt_result(ctx);
                for (gpgme_recipient_t recipient = result ? result->recipients : nullptr; recipient;
                     recipient = recipient->next) {
                    job.m_bHasRecipients = true;
                    if (recipient->keyid)
                        job.m_recipientKeyIds.push_back(recipient->keyid);
                }
                job.m_bFoundPGPData = true;
                section.bEncrypted = true;
                section.output = output.Take();
                NoteSignatures(api, ctx, job, section);
                // A dialog cancelled along the way fails the block even when gpg went on to
                // decrypt it, for instance with another key.
                return !job.m_bCancelled;
            }
            break;
        }
        // Only signed: not for data mode, which wants encrypted data.
        if (gpgme_err_code(error) != GPG_ERR_NO_DATA || !job.m_bTextMode)
            return false;
    }
    // Reached by blocks of other kinds than Message, and in text mode by a message in which gpg
    // found nothing encrypted. Fresh buffers are needed because the decryption attempt has used up
    // its own.
    Data input(api, block);
    Data output(api);
    if (!input || !output)
        return false;
    job.BeginAttempt();
    // The null stands for separate signed bytes: the signature and its text come from the same
    // block, and the text goes to output. Success without a signature is refused, as the text
    // would then be unverified.
    if (Failed(api.gpgme_op_verify(ctx, input.get(), nullptr, output.get())) || !HasSignatures(api, ctx))
        return false;
    section.output = output.Take();
    NoteSignatures(api, ctx, job, section);
    return true;
}

// A decoded section as text: up to its first zero byte, UTF-8 as it is and
// anything else from the legacy code page.
std::string DecodedText(const CPGPSection& section)
{
    std::string_view bytes = section.output;
    bytes = bytes.substr(0, bytes.find('\0'));
    return StoredBytesToUtf8(bytes);
}

}  // namespace

// ---- jobs

CPGPEncryptor::CPGPEncryptor(const PGPApi& api, std::string passphrase)
    : m_api(api), m_sPassphrase(std::move(passphrase))
{
}

CPGPEncryptor::~CPGPEncryptor()
{
    ui::ClearSecret(m_sPassphrase);
}

bool CPGPEncryptor::SupplyPassphrase(const char*, bool previousWasBad, std::string& passphrase)
{
    // An encoding job does not turn to the user. A second request after a wrong passphrase is
    // refused, which cancels the operation; trying again is up to the caller, as
    // QuerySigningKeyAndPassphrase does with a new job.
    if (previousWasBad || m_sPassphrase.empty())
        return false;
    passphrase = m_sPassphrase;
    return true;
}

CPGPDecryptor::CPGPDecryptor(const PGPApi& api, std::string passphrase, bool textMode)
    : CPGPEncryptor(api, std::move(passphrase)), m_bTextMode(textMode)
{
}

CPGPDecryptor::~CPGPDecryptor()
{
    ui::ClearSecret(m_sPassphraseUsed);
    // A section that somebody else still holds is left alone, since clearing it would empty their
    // copy too. The base destructor clears m_sPassphrase afterwards.
    for (auto& section : m_sections)
        if (section.use_count() == 1)
            ui::ClearSecret(section->output);
}

bool CPGPDecryptor::SupplyPassphrase(const char* uidHint, bool previousWasBad, std::string& passphrase)
{
    if (previousWasBad)
        m_bPassphraseRejected = true;
    // A passphrase that has not been refused is offered again for later blocks and keys, so a text
    // with several blocks for one key asks the user once.
    if (!m_sPassphrase.empty() && !m_bPassphraseRejected) {
        passphrase = m_sPassphrase;
        return true;
    }
    // The count runs over the whole job and not per block. Using it up is recorded as a
    // cancellation, which then fails the job as a whole.
    if (m_nDialogs >= kMaxPassphraseDialogs) {
        m_bCancelled = true;
        return false;
    }
    ++m_nDialogs;
    std::string typed;
    size_t unused = 0;
    if (!ui::GetPrompt().QueryKeyPassphrase(nullptr, kDecryptionPassphraseTitle, KeysOfHint(uidHint),
                                            ui::KeyPick::Listed, unused, typed)) {
        ui::ClearSecret(typed);
        m_bCancelled = true;
        return false;
    }
    // The old secrets are wiped before the assignment, because assigning a longer string may move
    // to new memory and free the old bytes unwiped.
    ui::ClearSecret(m_sPassphrase);
    ui::ClearSecret(m_sPassphraseUsed);
    m_sPassphrase = typed;
    m_sPassphraseUsed = typed;
    ui::ClearSecret(typed);
    // The new passphrase has not been tried yet. Left set, the flag would bring up another dialog
    // at the next request instead of offering what was just typed.
    m_bPassphraseRejected = false;
    passphrase = m_sPassphrase;
    return true;
}

bool CPGPDecryptor::ShouldRetryAfterBadPassphrase()
{
    // If gpg reported a wrong passphrase without asking for one, another try would run just the
    // same, and after a cancellation the user must not be asked again.
    if (!m_bAskedThisAttempt || m_bCancelled)
        return false;
    // The next try starts with previousWasBad false, so the refusal has to be remembered here;
    // otherwise SupplyPassphrase would offer the same passphrase again.
    m_bPassphraseRejected = true;
    return m_nDialogs < kMaxPassphraseDialogs;
}

bool RunPGPDecode(std::string_view input, PGPDecodeMode mode, const std::string& passphrase,
                  std::unique_ptr<CPGPDecryptor>& job)
{
    const PGPApi* api = AcquireApi();
    if (!api)
        return false;
    // Created before the context, so once PGP is available the caller receives a job even when the
    // decoding fails.
    job = std::make_unique<CPGPDecryptor>(*api, passphrase, mode == PGPDecodeMode::Text);
    Context ctx(*api);
    if (!ctx)
        return false;
    if (mode == PGPDecodeMode::Data) {
        auto section = std::make_shared<CPGPSection>();
        job->m_sections.push_back(section);
        // Without a recipient the data was locked by a passphrase alone, and data mode refuses it
        // even though gpg could open it.
        return DecodeBlock(*api, ctx.get(), input, PGPArmorSection::Kind::Message, *job, *section) &&
               !job->m_bCancelled && job->m_bHasRecipients;
    }
    // Parts are handled in the order of the text, and the first block that cannot be decoded fails
    // the whole text. The offsets refer to input, which must stay unchanged meanwhile.
    for (const PGPArmorSection& part : SplitPGPArmor(input)) {
        auto section = std::make_shared<CPGPSection>();
        job->m_sections.push_back(section);
        std::string_view bytes = input.substr(part.offset, part.length);
        if (part.kind == PGPArmorSection::Kind::Plain)
            section->output.assign(bytes);
        else if (!DecodeBlock(*api, ctx.get(), bytes, part.kind, *job, *section))
            return false;
        // A signed text whose signature fails stays in its armour: its
        // words are not the signer's.
        else if (!section->bEncrypted && !section->sSignature.empty() && !section->bSignatureGood)
            section->output.assign(bytes);
    }
    // Plain parts do not set m_bFoundPGPData, so a text without any PGP block fails here instead
    // of coming back as if it had been decoded.
    return !job->m_bCancelled && job->m_bFoundPGPData && !job->m_sections.empty();
}

// ---- loading

namespace pgptest {

void SetLibraryName(const std::string& name)
{
    Binding& binding = GetBinding();
    std::lock_guard<std::mutex> lock(binding.mutex);
    // Takes effect only when Load opens the library again, and Load returns early while PGP is
    // available, so a test has to unload first.
    binding.libraryName = name;
}

void SetEngineFile(const std::string& path)
{
    Binding& binding = GetBinding();
    std::lock_guard<std::mutex> lock(binding.mutex);
    binding.engineFile = path;
}

}  // namespace pgptest

CPGPProvider::~CPGPProvider()
{
    Unload();
}

bool CPGPProvider::Load()
{
    Binding& binding = GetBinding();
    std::lock_guard<std::mutex> lock(binding.mutex);
    // Held under the lock from this test to the end, so two threads cannot both load. The binding
    // is changed only after the last check has passed, and a failure leaves it as it was.
    if (binding.api)
        return true;
    const std::string name = binding.libraryName.empty() ? kLibraryName : binding.libraryName;
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a job, and
    // RTLD_LOCAL keeps the library's names from serving other modules.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library)
        return false;
    auto table = std::make_unique<PGPApi>();
    // The first name that is missing clears this, and the remaining lookups are skipped. An
    // incomplete table is discarded, so users of the table need not test single pointers.
    bool complete = true;
#define QBX_LOOK_UP_ENTRY(entry)                                                                  \
    if (complete) {                                                                               \
        table->entry = reinterpret_cast<decltype(table->entry)>(dlsym(library, #entry));          \
        complete = table->entry != nullptr;                                                       \
    }
    QBX_GPGME_ENTRY_POINTS(QBX_LOOK_UP_ENTRY)
#undef QBX_LOOK_UP_ENTRY
    // The version check also initialises GPGME, and catches a library whose
    // structures are laid out otherwise than these headers say.
    bool ready = complete &&
                 table->gpgme_check_version_internal(kRequiredVersion, offsetof(struct _gpgme_signature, validity));
    if (ready) {
        // Null leaves the choice of the gpg program to GPGME. The engine check that follows must
        // come after this setting, since it examines the program chosen here.
        const char* engine = binding.engineFile.empty() ? nullptr : binding.engineFile.c_str();
        ready = !Failed(table->gpgme_set_engine_info(GPGME_PROTOCOL_OpenPGP, engine, nullptr)) &&
                !Failed(table->gpgme_engine_check_version(GPGME_PROTOCOL_OpenPGP));
    }
    if (ready) {
        // A trial context, released at once: if none can be made, PGP is reported as unavailable
        // now instead of failing in each operation.
        gpgme_ctx_t ctx = nullptr;
        ready = !Failed(table->gpgme_new(&ctx));
        if (ready)
            table->gpgme_release(ctx);
    }
    if (!ready) {
        dlclose(library);
        return false;
    }
    binding.library = library;
    binding.tables.push_back(std::move(table));
    binding.api = binding.tables.back().get();
    return true;
}

void CPGPProvider::Unload()
{
    Binding& binding = GetBinding();
    std::lock_guard<std::mutex> lock(binding.mutex);
    // Withdrawn under the same lock that AcquireApi takes, so later operations see PGP as
    // unavailable while running ones keep their table. Calling this twice is harmless, because the
    // handle is closed only while it is set.
    binding.api = nullptr;
    if (binding.library) {
        dlclose(binding.library);
        binding.library = nullptr;
    }
}

bool CPGPProvider::IsAvailable()
{
    return AcquireApi() != nullptr;
}

// ---- operations

bool CPGPProvider::EncryptString(const std::string& text, const std::string& keys, bool sign,
                                 const std::string& signingKey, const std::string& passphrase, std::string& outText)
{
    std::vector<unsigned char> data(text.begin(), text.end());
    // The closing zero byte is encrypted along with the text. DecodedText cuts at the first zero,
    // so \"abc\" travels as four bytes and comes back as three.
    data.push_back(0);
    std::vector<unsigned char> encrypted;
    bool ok = EncryptData(data, keys, sign, signingKey, passphrase, true, encrypted);
    // Wipes the copy of the plain text whether or not the encryption succeeded; explicit_bzero is
    // used because a compiler may drop an ordinary memset on memory that is about to be freed.
    explicit_bzero(data.data(), data.size());
    if (ok)
        outText.assign(encrypted.begin(), encrypted.end());
    return ok;
}

bool CPGPProvider::EncryptData(const std::vector<unsigned char>& data, const std::string& keys, bool sign,
                               const std::string& signingKey, const std::string& passphrase, bool armour,
                               std::vector<unsigned char>& outData)
{
    // Checked before the keys are listed, so that no recipient dialog appears for a request that
    // cannot be signed anyway.
    if (sign && passphrase.empty())
        return false;
    const PGPApi* api = AcquireApi();
    if (!api)
        return false;
    Context ctx(*api);
    KeyList all(*api);
    if (!ctx || !all.Fill(ctx.get(), false))
        return false;
    std::vector<std::string> names = SplitPGPKeyList(keys);
    std::vector<const Key*> recipients;
    // The dialog opens when no name is left after splitting, so a list of only separators, such as
    // \";\", brings it up just like an empty string.
    if (names.empty()) {
        if (!ShowRecipientDialog(all, {}, recipients))
            return false;
    } else {
        recipients = ResolveByName(all, names);
    }
    if (recipients.empty())
        return false;
    for (const Key* key : recipients)
        if (!CanEncryptTo(key->key))
            return false;
    const Key* signer = nullptr;
    if (sign) {
        if (signingKey.empty())
            return false;
        std::vector<const Key*> found = ResolveByName(all, {signingKey});
        if (found.empty() || !found.front()->key->can_sign)
            return false;
        signer = found.front();
    }

    // Without signing the job gets no passphrase, and an unexpected request from gpg is then
    // refused instead of answered.
    CPGPEncryptor job(*api, sign ? passphrase : std::string());
    api->gpgme_set_armor(ctx.get(), armour ? 1 : 0);
    api->gpgme_set_passphrase_cb(ctx.get(), PassphraseCallback, &job);
    api->gpgme_signers_clear(ctx.get());
    if (signer && Failed(api->gpgme_signers_add(ctx.get(), signer->key)))
        return false;
    std::vector<gpgme_key_t> keyArray;
    for (const Key* key : recipients)
        keyArray.push_back(key->key);
    // GPGME takes no count of recipients and reads the array up to a null pointer.
    keyArray.push_back(nullptr);
    Data input(*api, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    Data output(*api);
    if (!input || !output)
        return false;
    // The keys are the user's own choice from the key ring, as with the
    // original SDK: no web-of-trust validity is demanded of them.
    auto flags = GPGME_ENCRYPT_ALWAYS_TRUST;
    gpgme_error_t error =
        signer ? api->gpgme_op_encrypt_sign(ctx.get(), keyArray.data(), flags, input.get(), output.get())
               : api->gpgme_op_encrypt(ctx.get(), keyArray.data(), flags, input.get(), output.get());
    if (Failed(error))
        return false;
    std::string bytes = output.Take();
    outData.assign(bytes.begin(), bytes.end());
    return true;
}

bool CPGPProvider::DecryptString(const std::string& text, std::string& passphrase, std::string& outText)
{
    std::unique_ptr<CPGPDecryptor> job;
    if (!RunPGPDecode(text, PGPDecodeMode::Text, passphrase, job))
        return false;
    std::string decoded;
    for (const auto& section : job->m_sections) {
        std::string part = DecodedText(*section);
        decoded += part;
        decoded += section->sSignature;
        ui::ClearSecret(part);
    }
    // Only a passphrase typed in the dialog is handed back; otherwise the caller's own stays as it
    // was.
    if (!job->m_sPassphraseUsed.empty())
        passphrase = job->m_sPassphraseUsed;
    // If the sections yield no text at all, for example from an empty encrypted message without a
    // signature, the caller gets the input back unchanged.
    outText = decoded.empty() ? text : decoded;
    ui::ClearSecret(decoded);
    return true;
}

bool CPGPProvider::DecryptData(const std::vector<unsigned char>& data, std::string& passphrase,
                               std::vector<unsigned char>& outData)
{
    std::string status;
    return DecryptData(data, passphrase, outData, status);
}

bool CPGPProvider::DecryptData(const std::vector<unsigned char>& data, std::string& passphrase,
                               std::vector<unsigned char>& outData, std::string& outStatus)
{
    std::unique_ptr<CPGPDecryptor> job;
    std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    if (!RunPGPDecode(bytes, PGPDecodeMode::Data, passphrase, job))
        return false;
    const CPGPSection& section = *job->m_sections.front();
    outData.assign(section.output.begin(), section.output.end());
    // A signature that fails does not fail the call: the bytes are returned all the same, and only
    // this text tells. It is empty for data without a signature.
    outStatus = section.sSignature;
    if (!job->m_sPassphraseUsed.empty())
        passphrase = job->m_sPassphraseUsed;
    return true;
}

bool CPGPProvider::VerifyDetached(std::string_view signedBytes, std::string_view signature, std::string& outStatus)
{
    const PGPApi* api = AcquireApi();
    if (!api)
        return false;
    Context ctx(*api);
    Data sig(*api, signature);
    Data text(*api, signedBytes);
    if (!ctx || !sig || !text)
        return false;
    // A signature that cannot be read at all gives no signatures and no text.
    api->gpgme_op_verify(ctx.get(), sig.get(), text.get(), nullptr);
    const std::vector<SignatureFacts> signatures = SignaturesOf(*api, ctx.get());
    if (signatures.empty())
        return false;
    // The answer is not used, because a true result here means only that there was a signature to
    // report on; whether it is good stands in outStatus.
    ShownSignatureText(*api, ctx.get(), signatures, outStatus);
    return true;
}

bool CPGPProvider::ChooseEncryptionOptions(std::string& outKeys)
{
    const PGPApi* api = AcquireApi();
    if (!api)
        return false;
    Context ctx(*api);
    KeyList all(*api);
    std::vector<const Key*> chosen;
    if (!ctx || !all.Fill(ctx.get(), false) || !ShowRecipientDialog(all, {}, chosen))
        return false;
    std::vector<std::string> userIds = UserIdsOf(chosen);
    // Covers both an empty choice and one made up of keys without a user ID; outKeys is then left
    // unchanged.
    if (userIds.empty())
        return false;
    outKeys = JoinPGPKeyList(userIds);
    return true;
}

// ---- key chooser

bool CPGPKeyChooser::QueryRecipients(std::vector<std::string>& list)
{
    const PGPApi* api = AcquireApi();
    if (!api)
        return false;
    Context ctx(*api);
    KeyList all(*api);
    std::vector<const Key*> chosen;
    // The list works both ways: on entry its names mark keys as already chosen, and after a
    // confirmed dialog it holds the user IDs of the selection. A failure or cancellation leaves it
    // untouched.
    if (!ctx || !all.Fill(ctx.get(), false) || !ShowRecipientDialog(all, list, chosen))
        return false;
    list = UserIdsOf(chosen);
    return true;
}

bool CPGPKeyChooser::QuerySigningKeyAndPassphrase(std::string& key, std::string& passphrase)
{
    const PGPApi* api = AcquireApi();
    if (!api)
        return false;
    Context ctx(*api);
    KeyList secret(*api);
    if (!ctx || !secret.Fill(ctx.get(), true))
        return false;
    // The dialog answers with a position in shown, so offered has to receive its entries in step
    // with it; keys that cannot sign are left out of both.
    std::vector<const Key*> offered;
    std::vector<ui::PromptKey> shown;
    for (const Key& candidate : secret.Get()) {
        if (CanSignWith(candidate.key)) {
            offered.push_back(&candidate);
            shown.push_back({candidate.userId, candidate.keyId});
        }
    }
    for (int tries = 0; tries < kMaxSigningPassphraseDialogs; ++tries) {
        size_t chosen = 0;
        std::string typed;
        if (!ui::GetPrompt().QueryKeyPassphrase(nullptr, kSigningPassphraseTitle, shown, ui::KeyPick::PickOne,
                                                chosen, typed)) {
            ui::ClearSecret(typed);
            return false;
        }
        // This also covers an empty offer: with no key to sign with, chosen is 0 and 0 >= 0 ends
        // the call, even if the dialog was confirmed.
        if (chosen >= offered.size()) {
            ui::ClearSecret(typed);
            return false;
        }
        // As the SDK's dialog did, a passphrase is taken only once it opens
        // the key: a test signature of nothing proves it.
        CPGPEncryptor job(*api, typed);
        // The job lives for one turn of the loop, so the callback must be pointed at the new one
        // before gpg is asked to sign; the context would otherwise keep the address of a destroyed
        // job.
        api->gpgme_set_passphrase_cb(ctx.get(), PassphraseCallback, &job);
        api->gpgme_signers_clear(ctx.get());
        Data input(*api, std::string_view());
        Data output(*api);
        // Preset to a failure, so that a missing buffer or a refused signer is not mistaken for a
        // signature made. As it is not the wrong-passphrase code, it also ends the loop.
        gpgme_error_t error = GPG_ERR_GENERAL;
        if (input && output && !Failed(api->gpgme_signers_add(ctx.get(), offered[chosen]->key)))
            error = api->gpgme_op_sign(ctx.get(), input.get(), output.get(), GPGME_SIG_MODE_DETACH);
        if (!Failed(error)) {
            key = offered[chosen]->userId;
            passphrase = typed;
            ui::ClearSecret(typed);
            return true;
        }
        ui::ClearSecret(typed);
        // Only a wrong passphrase brings up the dialog again, three times in all; another error
        // would not be cured by typing.
        if (gpgme_err_code(error) != GPG_ERR_BAD_PASSPHRASE)
            return false;
    }
    return false;
}

// ---- key lists

std::vector<std::string> SplitPGPKeyList(const std::string& keys)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes the size itself, which lets the last part be handled and then ends the
    // loop. \"a;;b\" gives \"a\" at 0, nothing at 2 and \"b\" at 3, after which start is 5 and
    // exceeds 4. Spaces around a name are kept.
    while (start <= keys.size()) {
        size_t end = keys.find(';', start);
        if (end == std::string::npos)
            end = keys.size();
        if (end > start)
            parts.push_back(keys.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string JoinPGPKeyList(const std::vector<std::string>& userIds)
{
    std::string joined;
    for (const std::string& userId : userIds) {
        // The separator is added only once something stands before it, so {\"a\", \"b\"} gives
        // \"a;b\", without one at either end, and an empty list gives an empty string.
        if (!joined.empty())
            joined += ';';
        joined += userId;
    }
    return joined;
}
