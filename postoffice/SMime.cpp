/*
 * Encrypts, decrypts and checks signed mail with OpenSSL's CMS calls, reading the PEM files it
 * needs from the certificate folder again on each call. Encryption looks up one certificate per
 * recipient, decryption uses the user's own key, and the signature check first tests the signature
 * and then, apart from it, the signer's chain. Single OpenSSL objects sit in unique_ptr, while
 * certificate stacks are freed by hand and need care on every way out. The folder name is the one
 * piece of state shared between calls, and a mutex guards it.
 */
#include "postoffice/SMime.h"

#include "platform/fsutil/filesystem.h"
#include "platform/xdg/xdgdirs.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex g_folderMutex;   // guards g_folder
// Empty stands for the default folder, worked out in GetCertificateFolder.
std::string g_folder;

// These deleters let unique_ptr free OpenSSL objects on every return; it does not call them for a
// null pointer.
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
struct BIOFree {
    void operator()(BIO* p) const { BIO_free(p); }
};
using BIOPtr = std::unique_ptr<BIO, BIOFree>;
struct CMSFree {
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
using CMSPtr = std::unique_ptr<CMS_ContentInfo, CMSFree>;
struct KeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string AsText(const ASN1_STRING* value)
{
    if (!value)
        return {};
    // The length is taken from the value, not from a terminating zero, so a name with a zero byte
    // inside stays whole and cannot equal its shorter beginning.
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                       static_cast<size_t>(ASN1_STRING_length(value)));
}

// The addresses a certificate names: rfc822 alternative names and the
// subject's e-mail addresses, in lower case.
std::vector<std::string> AddressesOf(X509* cert)
{
    std::vector<std::string> addresses;
    // The decoded names are a new object that must be freed below; null means the certificate has
    // no such extension or it could not be read.
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        if (name->type == GEN_EMAIL)
            addresses.push_back(Lower(AsText(name->d.rfc822Name)));
    }
    GENERAL_NAMES_free(names);
    X509_NAME* subject = X509_get_subject_name(cert);
    // The search goes on after index i, so -1 starts at the first entry, and a negative answer
    // ends the loop.
    for (int i = -1; (i = X509_NAME_get_index_by_NID(subject, NID_pkcs9_emailAddress, i)) >= 0;)
        addresses.push_back(Lower(AsText(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, i)))));
    return addresses;
}

bool IsUsableForEncryption(X509* cert)
{
    // The comparison gives a negative number for a past time, a positive one for a future time and
    // 0 for a time it cannot read; with 0 counted on both sides, an unreadable date makes the
    // certificate unusable.
    if (X509_cmp_current_time(X509_get0_notBefore(cert)) >= 0 || X509_cmp_current_time(X509_get0_notAfter(cert)) <= 0)
        return false;
    // The 0 asks about an end user's certificate, not a CA's.
    return X509_check_purpose(cert, X509_PURPOSE_SMIME_ENCRYPT, 0) == 1;
}

// The regular files of the folder's "certs" (links followed), by name.
std::vector<fs::path> CertificateFiles()
{
    const fs::path folder = fs::path(CSMime::GetCertificateFolder()) / "certs";
    fsutil::IFileSystem& disk = fsutil::GetFileSystem();
    std::vector<std::string> names;
    disk.ListFolder(folder.string(), &names);
    std::vector<fs::path> files;
    for (const std::string& name : names) {
        fsutil::FileStatus status;
        if (disk.GetStatus((folder / name).string(), true, &status) == 0 && status.type == fsutil::FileType::Regular)
            files.push_back(folder / name);
    }
    // The sorted order makes the first match in FindCertificate independent of how the disk lists
    // the files.
    std::sort(files.begin(), files.end());
    return files;
}

// The first usable certificate of the folder's "certs" that names the address.
X509Ptr FindCertificate(const std::string& address)
{
    const std::string wanted = Lower(address);
    for (const fs::path& file : CertificateFiles()) {
        BIOPtr bio(BIO_new_file(file.c_str(), "r"));
        while (bio) {
            // Each call reads the next certificate of the file; null at the end, or at one that
            // cannot be read, moves on to the next file.
            X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
            if (!cert)
                break;
            const std::vector<std::string> names = AddressesOf(cert.get());
            if (std::find(names.begin(), names.end(), wanted) != names.end() && IsUsableForEncryption(cert.get()))
                return cert;
        }
        // Reaching the end of a PEM file leaves an error in OpenSSL's queue, which would otherwise
        // turn up in a later error text.
        ERR_clear_error();
    }
    return nullptr;
}

// Every certificate of the folder's "certs".
STACK_OF(X509) * FolderCertificates()
{
    // The caller owns the stack and the certificates in it, and frees both with sk_X509_pop_free;
    // it is null when it could not be allocated.
    STACK_OF(X509)* certs = sk_X509_new_null();
    for (const fs::path& file : CertificateFiles()) {
        if (!certs)
            break;
        BIOPtr bio(BIO_new_file(file.c_str(), "r"));
        while (bio) {
            X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
            if (!cert || !sk_X509_push(certs, cert.get()))
                break;
            // The push stores the bare pointer without a new reference, so ownership is given up
            // only once it has succeeded.
            cert.release();
        }
    }
    ERR_clear_error();
    return certs;
}

std::string SignerName(X509* cert)
{
    X509_NAME* subject = X509_get_subject_name(cert);
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    std::string name = index >= 0 ? AsText(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index))) : "";
    const std::vector<std::string> addresses = AddressesOf(cert);
    // A certificate whose common name is its address shows it once. The addresses are in lower
    // case and the name is not, so a name differing in case still gets the address added.
    if (addresses.empty() || name == addresses.front())
        return name;
    return name.empty() ? addresses.front() : name + " <" + addresses.front() + ">";
}

std::time_t SigningTime(CMS_ContentInfo* cms)
{
    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
    // Only the first signer's time is read.
    CMS_SignerInfo* info = infos && sk_CMS_SignerInfo_num(infos) > 0 ? sk_CMS_SignerInfo_value(infos, 0) : nullptr;
    const int index = info ? CMS_signed_get_attr_by_NID(info, NID_pkcs9_signingTime, -1) : -1;
    X509_ATTRIBUTE* attribute = index >= 0 ? CMS_signed_get_attr(info, index) : nullptr;
    ASN1_TYPE* value = attribute ? X509_ATTRIBUTE_get0_type(attribute, 0) : nullptr;
    std::tm when{};
    // Both time types share one pointer in the union, and ASN1_TIME_to_tm tells them apart by the
    // string's own type.
    if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME) ||
        ASN1_TIME_to_tm(value->value.utctime, &when) != 1)
        return 0;
    // The fields are in UTC; mktime would take them as local time.
    return timegm(&when);
}

// Whether the signer's certificate leads to a CA the system trusts, for
// signing mail, now.
std::string ChainStatus(X509* signer, STACK_OF(X509) * others)
{
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                            X509_STORE_CTX_free);
    // A failure to set up the check counts as "untrusted", never as a good chain.
    if (!store || !context || X509_STORE_set_default_paths(store.get()) != 1 ||
        X509_STORE_CTX_init(context.get(), store.get(), signer, others) != 1 ||
        X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SMIME_SIGN) != 1)
        return "untrusted";
    if (X509_verify_cert(context.get()) == 1)
        return "good";
    // A certificate that is not valid yet is also reported as "expired".
    switch (X509_STORE_CTX_get_error(context.get())) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "expired";
    case X509_V_ERR_CERT_REVOKED:
        return "revoked";
    default:
        return "untrusted";
    }
}

std::string ErrorCodeText(const char* format)
{
    char text[160];
    // ERR_get_error takes the oldest entry, usually nearest the cause; the format must hold
    // exactly one %ld.
    std::snprintf(text, sizeof text, format, static_cast<long>(ERR_get_error()));
    ERR_clear_error();
    return text;
}

}  // namespace

std::string CSMime::GetCertificateFolder()
{
    std::lock_guard lock(g_folderMutex);
    // The result is a copy made under the lock, so a later SetCertificateFolder does not touch it.
    return g_folder.empty() ? (fs::path(xdg::GetDataFolder()) / "smime").string() : g_folder;
}

void CSMime::SetCertificateFolder(const std::string& folder)
{
    std::lock_guard lock(g_folderMutex);
    g_folder = folder;
}

bool CSMime::EncryptSMimeString(const std::vector<std::string>& recipients, const unsigned char* data,
                                unsigned long size, std::vector<unsigned char>& encrypted, std::string& error)
{
    encrypted.clear();
    STACK_OF(X509)* certs = sk_X509_new_null();
    const auto release = [&certs] { sk_X509_pop_free(certs, X509_free); };
    // An empty recipient list fails like a missing certificate.
    bool bAll = !recipients.empty() && certs;
    // One recipient without a certificate stops the whole message; it is not encrypted for the
    // others alone.
    for (const std::string& address : recipients) {
        X509Ptr cert = bAll ? FindCertificate(address) : nullptr;
        if (!cert || !sk_X509_push(certs, cert.get())) {
            bAll = false;
            break;
        }
        cert.release();
    }
    if (!bAll) {
        error = "There are no public certificates for some recipients.";
        release();
        return false;
    }
    BIOPtr in(BIO_new_mem_buf(data, static_cast<int>(size)));
    // CMS_BINARY keeps the bytes as they are; without it line ends would be changed to CRLF.
    CMSPtr cms(in ? CMS_encrypt(certs, in.get(), EVP_aes_256_cbc(), CMS_BINARY) : nullptr);
    BIOPtr out(BIO_new(BIO_s_mem()));
    if (!cms || !out || i2d_CMS_bio(out.get(), cms.get()) != 1) {
        error = ErrorCodeText("Quillbox was unable to encrypt the message. Code=%ld");
        release();
        return false;
    }
    char* bytes = nullptr;
    const long length = BIO_get_mem_data(out.get(), &bytes);
    // The bytes belong to the memory BIO, so they are copied before it goes.
    encrypted.assign(bytes, bytes + length);
    release();
    return !encrypted.empty();
}

std::string CSMime::DecryptSMIMEString(const unsigned char* data, unsigned long size)
{
    BIOPtr in(BIO_new_mem_buf(data, static_cast<int>(size)));
    CMSPtr cms(in ? d2i_CMS_bio(in.get(), nullptr) : nullptr);
    if (!cms) {
        ERR_clear_error();
        return {};
    }
    // Fetched once, so that the key and the certificate come from the same folder even if another
    // thread changes it meanwhile.
    const fs::path folder = CSMime::GetCertificateFolder();
    const std::string keyPath = (folder / "key.pem").string();
    struct stat info {};
    // A key others may read is not the user's secret any more: refused.
    if (::stat(keyPath.c_str(), &info) != 0 || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    BIOPtr keyFile(BIO_new_file(keyPath.c_str(), "r"));
    KeyPtr key(keyFile ? PEM_read_bio_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr) : nullptr);
    BIOPtr certFile(BIO_new_file((folder / "cert.pem").c_str(), "r"));
    // This may stay null: CMS_decrypt then tries the key without a certificate to pick out the
    // recipient entry.
    X509Ptr cert(certFile ? PEM_read_bio_X509(certFile.get(), nullptr, nullptr, nullptr) : nullptr);
    BIOPtr out(BIO_new(BIO_s_mem()));
    std::string result;
    // The output is used only after full success, so a failure partway returns nothing of what was
    // already written.
    if (key && out && CMS_decrypt(cms.get(), key.get(), cert.get(), nullptr, out.get(), CMS_BINARY) == 1) {
        char* bytes = nullptr;
        const long length = BIO_get_mem_data(out.get(), &bytes);
        result.assign(bytes, static_cast<size_t>(length));
    }
    ERR_clear_error();
    return result;
}

CSMime::SignatureCheck CSMime::CheckSignature(const std::string& mime)
{
    SignatureCheck check;
    BIOPtr in(BIO_new_mem_buf(mime.data(), static_cast<int>(mime.size())));
    // Set for multipart/signed, where the content stands apart from the signature; it stays null
    // for opaque data.
    BIO* detached = nullptr;
    CMSPtr cms(in ? SMIME_read_CMS(in.get(), &detached) : nullptr);
    BIOPtr content(detached);
    // Other CMS types, enveloped data among them, leave bSigned false and the status empty.
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        ERR_clear_error();
        return check;
    }
    check.bSigned = true;
    // Read before the signature is checked, so even a "bad" result can carry a time.
    check.signedAt = SigningTime(cms.get());
    STACK_OF(X509)* folder = FolderCertificates();
    BIOPtr out(BIO_new(BIO_s_mem()));
    // The signature first, with whatever certificate names the signer; the
    // chain is asked about apart, so that the answer can say which failed.
    const int verified = out ? CMS_verify(cms.get(), folder, nullptr, content.get(), out.get(),
                                          CMS_NO_SIGNER_CERT_VERIFY)
                             : 0;
    // The error must be read before the queue is cleared, as it decides between "unknown" and
    // "bad" below.
    const unsigned long error = ERR_peek_last_error();
    ERR_clear_error();
    if (verified != 1) {
        const int reason = ERR_GET_REASON(error);
        check.status = reason == CMS_R_SIGNER_CERTIFICATE_NOT_FOUND || reason == CMS_R_NO_SIGNERS ? "unknown" : "bad";
    }
    // The verification found the signer's certificate, whether or not the
    // signature fits.
    STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
    // With several signers, only the first is named and has its chain checked.
    X509* signer = signers && sk_X509_num(signers) > 0 ? sk_X509_value(signers, 0) : nullptr;
    if (signer)
        check.signer = SignerName(signer);
    if (signer && verified == 1) {
        // This stack holds its own references, so its certificates are freed with it; it offers
        // the message's intermediates for building the chain.
        STACK_OF(X509)* carried = CMS_get1_certs(cms.get());
        check.status = ChainStatus(signer, carried);
        sk_X509_pop_free(carried, X509_free);
        // Only opaque data has no separate content, so only then is the verified entity handed
        // out.
        if (!content) {
            char* bytes = nullptr;
            const long length = BIO_get_mem_data(out.get(), &bytes);
            check.content.assign(bytes, static_cast<size_t>(length));
        }
    }
    // The signers still belong to the CMS object, so only the stack is freed here, whereas the
    // folder's certificates go with theirs.
    sk_X509_free(signers);
    sk_X509_pop_free(folder, X509_free);
    if (check.status.empty())
        check.status = "unknown";
    if (check.signer.empty())
        check.signer = "Unknown";
    ERR_clear_error();
    return check;
}
