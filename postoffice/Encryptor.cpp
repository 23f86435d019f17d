/*
 * Encrypts and decrypts the bodies and attached files of e-mails, and the bodies of notes, with an
 * own password armour or through the document's PGP provider. The CMsgData overloads settle the
 * method, turn the body into a string, pass it to the string overloads and put the result back in
 * a fitting type. For an e-mail the same CEncryptionInfo then goes on to the attachments with what
 * was gathered for the body. The dialog's choices live in static members, which ReadWriteIni saves
 * and loads and AnswerRequest uses without asking.
 */
#include "postoffice/Encryptor.h"

#include "platform/xdg/xdgdirs.h"

#include "corestore/datafile/ConvertWD.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/fsutil/filetree.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/rtfshift/oldnote.h"
#include "platform/secretstore/secretstore.h"
#include "platform/tripledes/tripledes.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "plaintools/FileSystem.h"
#include "postoffice/EncryptOptionsDlg.h"
#include "postoffice/HTMLText.h"
#include "postoffice/SignatureLines.h"
#include "profilestore/IniFile.h"
#include "servers/cipherhost/IBRPGPCryptoProvider.h"
#include "servers/cipherhost/IDESCryptoProvider.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

// These are static, so the flags accepted in one dialog are the starting values of the next,
// whichever CEncryptor opens it. The password also stays here for AnswerRequest after the dialog
// has gone; when it is not to be kept permanently, ReadWriteIni clears it.
std::string CEncryptor::m_sPassword;
bool CEncryptor::m_bShouldStorePwdPermanently = false;
bool CEncryptor::m_bUsePGP = false;
bool CEncryptor::m_bPGPEncrypt = true;
bool CEncryptor::m_bPGPSign = false;

namespace {

constexpr char kDefaultPasswordFileKey[] = "m3Rtw9b";
constexpr char kPGPEnding[] = "-----END PGP MESSAGE-----";
constexpr char kPGPSignatureEnding[] = "-----END PGP SIGNATURE-----";
constexpr char kOutsideSigned[] = "*** Outside the signed text:\r\n";
constexpr char kPGPFolderName[] = "{73B617B1-9669-42f8-B76B-94134CC2124D}";
constexpr char kWrongPassword[] =
    "Could not decrypt. Password is wrong or data is corrupted. If you feel that the password is correct, try to "
    "restore data from backup as described in help section \"22 Troubleshooting | Recovery of data\".";
constexpr char kCorrupted[] = "Could not decrypt. Data is corrupted.";

std::mutex g_keyMutex;   // guards g_passwordFileKey
std::string g_passwordFileKey = kDefaultPasswordFileKey;

const secretstore::Attributes& StoredPasswordAttributes()
{
    // Store, Lookup and Clear in ReadWriteIni find the password by these pairs, so the three have
    // to use the same ones. Changing a value would leave a password that is already stored
    // unfound.
    static const secretstore::Attributes attributes = {{"application", "quillbox"},
                                                       {"purpose", "own-encryption-password"}};
    return attributes;
}

// The status lines the PGP provider puts after a signed text.
constexpr char kPGPSignatureStatus[] = "\r\n*** PGP Signature Status: ";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so turning "\r" into "\r\n" does not meet its
    // own result again. The text to look for must not be empty: an empty string is found at each
    // position and the loop would not end.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

// A DES provider of the cipher server for one call; released with it.
class CDESProvider {
public:
    // An unregistered ProgID and a server that cannot be created both leave the pointer null.
    // Callers therefore test the object before using the arrow, and the destructor releases only
    // what was obtained.
    CDESProvider()
    {
        CLSID clsid;
        if (FAILED(CLSIDFromProgID(kDESCryptoProviderProgId, &clsid)))
            return;
        CoInitialize(nullptr);
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDESCryptoProvider,
                                    reinterpret_cast<void**>(&m_p))))
            m_p = nullptr;
    }
    ~CDESProvider()
    {
        if (m_p)
            m_p->Release();
    }
    CDESProvider(const CDESProvider&) = delete;
    CDESProvider& operator=(const CDESProvider&) = delete;
    IDESCryptoProvider* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    IDESCryptoProvider* m_p = nullptr;
};

// A password as the provider takes it, cleared when done.
class CPasswordBstr {
public:
    // EncryptPGP passes the plain text and the key list in this form too, not just passwords.
    // Copying is deleted because two objects holding one BSTR would both free it.
    explicit CPasswordBstr(const std::string& password) : m_b(SysAllocStringUtf8(password)) {}
    ~CPasswordBstr()
    {
        if (m_b) {
            // SysStringByteLen counts bytes rather than characters, so the whole wide string is
            // covered. Clearing has to come first, as the memory must not be touched after
            // SysFreeString.
            ClearSecretBytes(m_b, SysStringByteLen(m_b));
            SysFreeString(m_b);
        }
    }
    CPasswordBstr(const CPasswordBstr&) = delete;
    CPasswordBstr& operator=(const CPasswordBstr&) = delete;
    BSTR Get() const { return m_b; }

private:
    BSTR m_b;
};

// A BSTR out parameter, freed (and, for secrets, cleared) at the end.
class COutBstr {
public:
    explicit COutBstr(bool bSecret = false) : m_bSecret(bSecret) {}
    ~COutBstr()
    {
        if (!m_b)
            return;
        if (m_bSecret)
            ClearSecretBytes(m_b, SysStringByteLen(m_b));
        SysFreeString(m_b);
    }
    COutBstr(const COutBstr&) = delete;
    COutBstr& operator=(const COutBstr&) = delete;
    // Lets the object stand where a BSTR* out argument is wanted. One object takes the result of
    // one call: a second call would overwrite the pointer, and the first string would be neither
    // cleared nor freed.
    BSTR* operator&() { return &m_b; }
    BSTR Get() const { return m_b; }

private:
    BSTR m_b = nullptr;
    bool m_bSecret;
};

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    // The providers take a long count of bytes.
    std::string read;
    // The attachment functions cast the size of these bytes to long, which relies on this limit.
    if (fsutil::ReadFile(path, &read, std::numeric_limits<std::int32_t>::max()) != 0)
        return false;
    bytes.assign(read.begin(), read.end());
    // The contents may be a file about to be encrypted, so the passing copy is cleared once the
    // vector has them.
    ui::ClearSecret(read);
    return true;
}

// The whole file or none: a decrypted file cut short by a full disk would
// leave part of a secret behind. A new file is the user's alone.
bool WriteWholeFile(const std::string& path, const unsigned char* data, size_t size)
{
    fsutil::SaveOptions options;
    options.newFileMode = 0600;
    return fsutil::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(data), size), options) == 0;
}

// "name.ext" -> "name1.ext", "name1.ext" -> "name2.ext", ...
std::string NextFreeName(const std::string& path)
{
    // The number goes behind the unchanged stem. With a.txt and a1.txt present, asking for a.txt
    // gives a2.txt, while asking for a1.txt gives a11.txt. The file itself is left for the caller
    // to make.
    std::error_code ec;
    if (!fs::exists(path, ec))
        return path;
    const fs::path p(path);
    const std::string stem = p.stem().string();
    const std::string ext = p.extension().string();
    for (int n = 1;; ++n) {
        const fs::path candidate = p.parent_path() / (stem + std::to_string(n) + ext);
        if (!fs::exists(candidate, ec))
            return candidate.string();
    }
}

// The body of an HTML text as lines: line-break tags become CR LF, other
// tags go, the common entities are decoded. An armour keeps its lines so.
std::string HTMLLinesToText(const std::string& html)
{
    CHTMLText page;
    page.SetHTML(html);
    const std::string body = page.GetHTMLBody();
    std::string text;
    text.reserve(body.size());
    for (size_t i = 0; i < body.size();) {
        if (body[i] == '<') {
            // A tag that is not closed ends the conversion, and what follows it is dropped.
            const size_t close = body.find('>', i);
            if (close == std::string::npos)
                break;
            const std::string tag = Lower(body.substr(i + 1, close - i - 1));
            // The third character tells a line break from a longer tag name: "br", "br/" and "br
            // clear=all" count, a tag starting with "bro" does not.
            if (tag.rfind("br", 0) == 0 && (tag.size() == 2 || !std::isalpha(static_cast<unsigned char>(tag[2]))))
                text += "\r\n";
            i = close + 1;
            continue;
        }
        if (body[i] == '\r' || body[i] == '\n') {
            ++i;   // line ends in HTML source are blanks
            continue;
        }
        text += body[i++];
    }
    // The ampersand entity has to come last. Decoded first, "&amp;lt;" would become "&lt;" and
    // then "<", although the page showed the reader "&lt;".
    for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", " "}, {"&quot;", "\""},
                                    {"&amp;", "&"}})
        ReplaceAll(text, entity, c);
    return text;
}

// The first clear-signed block whose heading starts a line, to the end of
// its signature's end line.
bool FindSignedBlock(const std::string& text, size_t& begin, size_t& end)
{
    const std::string_view heading = CEncryptor::PGP_SIGNED_HEADING;
    for (size_t at = text.find(heading); at != std::string::npos; at = text.find(heading, at + 1)) {
        // A heading inside a line, such as one quoted with "> " in a reply, is passed over and the
        // search goes on behind it. A heading that does start a line but has no end line after it
        // ends the search with false, and begin and end keep their values.
        if (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r')
            continue;
        const size_t close = text.find(kPGPSignatureEnding, at);
        if (close == std::string::npos)
            return false;
        begin = at;
        end = close + std::strlen(kPGPSignatureEnding);
        return true;
    }
    return false;
}

std::string Trimmed(const std::string& text)
{
    // A text of blanks alone gives an empty string, which DecryptPGP takes as nothing standing
    // outside the signed block.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

}  // namespace

// --- Tests ----------------------------------------------------------------------------------

bool CEncryptor::IsTextEncrypted_QB(const char* text)
{
    // Both marks must be present, in whatever order. DecryptQB is stricter and wants the ending
    // behind the heading, so a text can pass here and still be refused there.
    return text && std::strstr(text, QB_HEADING2) && std::strstr(text, QB_ENDING);
}

bool CEncryptor::IsTextEncrypted_PGP(const char* text)
{
    return text && std::strstr(text, PGP_HEADING);
}

bool CEncryptor::IsTextSigned_PGP(const std::string& text)
{
    size_t begin = 0, end = 0;
    // An encrypted block takes precedence, as it does in DecryptPGP, so a text holding both kinds
    // is reported as encrypted and not as signed.
    return !IsTextEncrypted_PGP(text.c_str()) && FindSignedBlock(text, begin, end);
}

bool CEncryptor::IsTextEncrypted(const char* text)
{
    return text && (IsTextEncrypted_QB(text) || IsTextEncrypted_PGP(text));
}

bool CEncryptor::IsTextEncrypted(const CMsgData* pData)
{
    if (!pData)
        return false;
    const std::string text = pData->GetPlainText();
    return !text.empty() && IsTextEncrypted(text.c_str());
}

bool CEncryptor::IsMessageEncrypted(const CMessage* pMessage)
{
    const auto* pEmail = dynamic_cast<const CEmailNode*>(pMessage);
    // A message whose body is not fully loaded is reported as not encrypted; the test does not
    // load it.
    return pEmail && pEmail->IsFullyLoaded() && IsTextEncrypted(&pEmail->GetData());
}

// --- Letters ----------------------------------------------------------------------------------

void CEncryptor::Convert256To32(const unsigned char* bytes, size_t count, std::string& letters)
{
    letters.clear();
    letters.reserve(count * 2 + count / 30 + 1);
    for (size_t i = 0; i < count; ++i) {
        // Each byte becomes two letters, the upper three bits first and then the lower five. The
        // byte 183 gives 5 and 23, hence "F" and "X", and Convert32To256 gets it back as 5 * 32 +
        // 23. The second letter runs from "A" (65) up to the character 96.
        letters += static_cast<char>(65 + (bytes[i] >> 5));
        letters += static_cast<char>(65 + (bytes[i] & 31));
        // The first break comes after 31 bytes (i = 30) and the next ones after 30 more each, so
        // the first full line has 62 letters and the later ones 60. The decoder skips the breaks,
        // so their places carry no meaning.
        if (i > 0 && i % 30 == 0)
            letters += '\r';
    }
}

void CEncryptor::Convert32To256(const std::string& letters, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    std::string kept;
    kept.reserve(letters.size());
    // Line ends, blanks and the ">" of quoted replies are dropped, so an armour that was quoted or
    // wrapped on its way still decodes. None of them can be data, since the letters start at 65
    // and these characters all lie below that.
    for (char c : letters)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != '>')
            kept += c;
    if (kept.size() % 2 != 0)
        return;   // damaged letters decode to nothing
    bytes.reserve(kept.size() / 2);
    for (size_t i = 0; i < kept.size(); i += 2) {
        const int c1 = static_cast<unsigned char>(kept[i]);
        const int c2 = static_cast<unsigned char>(kept[i + 1]);
        bytes.push_back(static_cast<unsigned char>(((c1 - 65) * 32 + (c2 - 65)) & 0xFF));
    }
}

// --- The own method ---------------------------------------------------------------------------

int CEncryptor::EncryptStringDES(std::string& text, const std::string& password)
{
    if (password.empty())
        return 0;
    CDESProvider provider;
    if (!provider)
        return 0;
    // The stamp in front lets DecryptStringDES recognise the right password, and the end mark
    // divides the text from the blanks that fill the last block of eight. If stamp, text and mark
    // come to 21 bytes, three blanks make it 24. Without the mark, blanks at the end of the text
    // could not be told from the filling.
    std::string block = std::string(DES_STAMP, DES_STAMP_LENGTH) + text;
    block += '\x17';
    while (block.size() % 8 != 0)
        block += ' ';
    std::vector<unsigned char> cipher(block.size());
    CPasswordBstr key(password);
    const HRESULT hr = provider->EncryptBlock(reinterpret_cast<const unsigned char*>(block.data()), cipher.data(),
                                              static_cast<long>(block.size()), key.Get());
    ui::ClearSecret(block);
    if (FAILED(hr))
        return 0;
    // The caller's string is overwritten only here, so a call that returns 0 leaves the plain text
    // as it was.
    Convert256To32(cipher.data(), cipher.size(), text);
    return 1;
}

int CEncryptor::DecryptStringDES(std::string& text, const std::string& password)
{
    CDESProvider provider;
    if (!provider)
        return 0;
    std::vector<unsigned char> cipher;
    Convert32To256(text, cipher);
    // DES works on blocks of eight bytes, so another length means that letters were lost or added.
    // An odd number of letters has decoded to no bytes at all; that passes this test and ends in a
    // 0 further down without a message.
    if (cipher.size() % 8 != 0) {
        ui::GetPrompt().MessageBox(nullptr, kCorrupted, "Quillbox", MB_OK | MB_ICONSTOP);
        return 0;
    }
    // One byte longer than the cipher text and filled with zeros, so that the string built from it
    // below ends inside the buffer even when the decrypted bytes hold no zero.
    std::vector<unsigned char> clear(cipher.size() + 1, 0);
    CPasswordBstr key(password);
    if (FAILED(provider->DecryptBlock(cipher.data(), clear.data(), static_cast<long>(cipher.size()), key.Get())))
        return 0;
    std::string result(reinterpret_cast<const char*>(clear.data()));   // up to the first zero byte
    ClearSecretBytes(clear.data(), clear.size());
    if (result.empty())
        return 0;
    // A wrong password yields other bytes where the stamp should be, and a result shorter than the
    // stamp fails as well. This is the check that tells a wrong password from a right one.
    if (result.compare(0, DES_STAMP_LENGTH, DES_STAMP, DES_STAMP_LENGTH) != 0 ||
        result.size() < static_cast<size_t>(DES_STAMP_LENGTH)) {
        ui::ClearSecret(result);
        ui::GetPrompt().MessageBox(nullptr, kWrongPassword, "Quillbox", MB_OK | MB_ICONSTOP);
        return 0;
    }
    size_t end = result.size();
    // The filling goes first and then one end mark. Blanks that belong to the text stand before
    // the mark and stay: "ab" with two blanks behind it comes back with both.
    while (end > static_cast<size_t>(DES_STAMP_LENGTH) && result[end - 1] == ' ')
        --end;
    if (end > static_cast<size_t>(DES_STAMP_LENGTH) && result[end - 1] == '\x17')
        --end;
    text.assign(result, DES_STAMP_LENGTH, end - DES_STAMP_LENGTH);
    ui::ClearSecret(result);
    return 1;
}

void CEncryptor::PostProcessClearText(std::string& clear, bool& bIsRTF)
{
    // The bytes 1 and 2 are taken as the sign of an old note, which is converted to RTF. This is
    // tested first, because such a text need not begin like RTF.
    if (clear.find('\x01') != std::string::npos || clear.find('\x02') != std::string::npos) {
        rtf_shift::COldToRTF converter;
        converter.Convert(clear, nullptr);
        clear = converter.GetRtf();
        bIsRTF = true;
        return;
    }
    // The opening five characters decide, in either letter case. The callers store the result as
    // RTF or as text accordingly, so RTF that was encrypted as raw bytes gets its formatting back.
    bIsRTF = Lower(clear.substr(0, 5)) == "{\\rtf";
}

bool CEncryptor::DecryptQB(std::string& text, const std::string& password, bool bIsHTML, bool& bIsRTF) const
{
    if (password.empty())
        return false;
    std::string work = text;
    // With line ends reduced to a single CR, the positions worked out below hold for armours that
    // arrive with CR LF, CR or LF. The work is done on a copy, so a failure leaves the caller's
    // text untouched.
    ReplaceAll(work, "\r\n", "\r");
    std::replace(work.begin(), work.end(), '\n', '\r');
    const size_t p1 = work.find(QB_HEADING2);
    const size_t p2 = p1 == std::string::npos ? std::string::npos : work.find(QB_ENDING, p1);
    if (p1 == std::string::npos || p2 == std::string::npos)
        return false;
    // The heading is searched without the dashes in front of it. They belong to the armour, so the
    // text kept from before it ends ahead of them.
    size_t start = p1;
    while (start > 0 && work[start - 1] == '-')
        --start;
    const size_t e1 = work.find('\r', p1);
    const size_t e2 = e1 == std::string::npos ? std::string::npos : work.find('\r', e1 + 1);
    if (e1 == std::string::npos || e2 == std::string::npos || e2 + 3 > p2)
        return false;
    // In the layout that Encrypt writes, e2 ends the version line, e2 + 1 is the empty line and p2
    // - 1 is the line end before the ending. With e2 = 50 and p2 = 173 that gives 120 letters,
    // from 52 to 171. A change to the layout there has to be followed here.
    std::string letters = work.substr(e2 + 2, p2 - e2 - 3);
    std::string before = work.substr(0, start);
    std::string after = work.substr(p2 + std::strlen(QB_ENDING));
    // The string holds the clear text after this call, which is why it is cleared once the result
    // has been put together.
    if (!DecryptStringDES(letters, password))
        return false;
    PostProcessClearText(letters, bIsRTF);
    if (bIsHTML) {
        ReplaceAll(before, "\r", "<BR>");
        ReplaceAll(after, "\r", "<BR>");
    }
    std::string result = before + letters + after;
    ui::ClearSecret(letters);
    // Encrypt turned CR LF into CR before encrypting, so widening the CRs here restores the line
    // ends of the clear text as well as those of the text around it.
    ReplaceAll(result, "\r", "\r\n");
    ui::ClearSecret(text);
    text = std::move(result);
    return true;
}

// --- PGP ------------------------------------------------------------------------------------

bool CEncryptor::EncryptPGP(std::string& text, const CEncryptionInfo& settings) const
{
    IBRPGPCryptoProvider* pProvider = m_pQBX ? m_pQBX->GetPGPProvider() : nullptr;
    if (!pProvider)
        return false;
    CPasswordBstr source(text);
    CPasswordBstr keys(settings.GetPGPKeysAsString());
    CPasswordBstr signingKey(settings.GetPGPSigningKey());
    CPasswordBstr passphrase(settings.GetPGPSigningPassphrase());
    COutBstr output;
    // The signing key and pass phrase are handed over whether or not signing is wanted; the flag
    // in between decides. The text is replaced only after the provider has returned an armour.
    const HRESULT hr = pProvider->EncryptString(source.Get(), keys.Get(), settings.GetPGPSign() ? VARIANT_TRUE : 0,
                                                signingKey.Get(), passphrase.Get(), &output);
    if (FAILED(hr) || !output.Get())
        return false;
    text = BstrToUtf8(output.Get());
    return true;
}

bool CEncryptor::DecryptPGP(std::string& text, CEncryptionInfo& settings) const
{
    IBRPGPCryptoProvider* pProvider = m_pQBX ? m_pQBX->GetPGPProvider() : nullptr;
    if (!pProvider)
        return false;
    // Only the block goes in. Around an encrypted one the text is not kept;
    // around a signed one it follows the status, marked as not signed, so
    // that no unsigned words read as the signer's.
    size_t begin = 0, end = 0;
    const bool bEncrypted = IsTextEncrypted_PGP(text.c_str());
    if (bEncrypted) {
        // Without an end line the block runs to the end of the text, so a message that was cut
        // short still goes to the provider and its answer decides.
        begin = text.find(PGP_HEADING);
        end = text.find(kPGPEnding, begin);
        end = end == std::string::npos ? text.size() : end + std::strlen(kPGPEnding);
    } else if (!FindSignedBlock(text, begin, end)) {
        return false;
    }
    const std::string block = text.substr(begin, end - begin);
    CPasswordBstr input(block);
    CPasswordBstr passphrase(settings.GetPGPPassphrase());
    COutBstr output(true);
    COutBstr used(true);
    const HRESULT hr = pProvider->DecryptString(input.Get(), passphrase.Get(), &output, &used);
    if (FAILED(hr) || !output.Get())
        return false;
    std::string clear = BstrToUtf8(output.Get());
    const size_t zero = clear.find('\0');
    if (zero != std::string::npos)
        clear.resize(zero);
    // The pass phrase that worked is kept in the caller's settings. ProcessEmail hands the same
    // settings to DecryptAttachments, so the attachments are tried with it too.
    if (used.Get()) {
        std::string phrase = BstrToUtf8(used.Get());
        settings.SetPGPPassphrase(phrase);
        ui::ClearSecret(phrase);
    }
    if (!bEncrypted) {
        // Text before and after the block is joined into one part under the heading, with a line
        // break between them when both exist. For "Hi" before and nothing after, just "Hi" follows
        // the heading.
        const std::string before = Trimmed(text.substr(0, begin));
        const std::string after = Trimmed(text.substr(end));
        if (!before.empty() || !after.empty())
            clear += std::string(kOutsideSigned) + before + (before.empty() || after.empty() ? "" : "\r\n") +
                     after + "\r\n";
    }
    ui::ClearSecret(text);
    text = std::move(clear);
    return true;
}

bool CEncryptor::VerifySigned(std::string& text) const
{
    // False means that the text holds no signed block and was left alone. True means that one was
    // found, not that the signature is good: the outcome has to be read from the text itself.
    if (!IsTextSigned_PGP(text))
        return false;
    IBRPGPCryptoProvider* pProvider = m_pQBX ? m_pQBX->GetPGPProvider() : nullptr;
    const bool bAvailable = pProvider && pProvider->IsPGPAvailable() == S_OK;
    CEncryptionInfo settings;
    settings.SetEncryptionType(CEncryptionInfo::ET_PGP);
    // The check runs on a copy, so that when it fails the original words stay and the line about
    // the signature is added to them.
    std::string checked = text;
    bool bRTF = false;
    if (bAvailable && Decrypt(checked, settings, bRTF, false)) {
        text = std::move(checked);
        return true;
    }
    // A signature gpg cannot read at all is no one's.
    text += signaturelines::Compose("PGP", bAvailable ? "bad" : "not checked (PGP is not available)", "Unknown", 0,
                                    std::time(nullptr));
    return true;
}

bool CEncryptor::VerifySigned(CMsgData& data)
{
    // A text body goes through the string overload. An HTML body is checked on its extracted
    // lines, because tags inside the armour would spoil the block. Other body types give false
    // unchanged.
    if (data.GetType() == CMsgData::MDT_TEXT) {
        std::string text = data.GetPlainText();
        if (!VerifySigned(text))
            return false;
        data.SetTextData(text.c_str(), false, false);
        return true;
    }
    if (data.GetType() != CMsgData::MDT_HTML)
        return false;
    std::string html;
    data.GetHTMLData(html);
    const std::string text = HTMLLinesToText(html);
    if (!IsTextSigned_PGP(text) || IsTextEncrypted_PGP(text.c_str()))
        return false;
    // PGP from the start: an own armour beside the block asks for nothing
    // while mail comes in.
    CEncryptionInfo settings;
    settings.SetEncryptionType(CEncryptionInfo::ET_PGP);
    if (Decrypt(&data, settings))
        return true;
    // Not read at all: the page stays, and says it is no one's.
    IBRPGPCryptoProvider* pProvider = m_pQBX ? m_pQBX->GetPGPProvider() : nullptr;
    const bool bAvailable = pProvider && pProvider->IsPGPAvailable() == S_OK;
    signaturelines::AppendToBody(data, signaturelines::Compose("PGP",
                                                               bAvailable ? "bad"
                                                                          : "not checked (PGP is not available)",
                                                               "Unknown", 0, std::time(nullptr)));
    return true;
}

// --- Text operations --------------------------------------------------------------------------

bool CEncryptor::Encrypt(std::string& text, const CEncryptionInfo& settings) const
{
    switch (settings.GetEncryptionType()) {
    case CEncryptionInfo::ET_QB: {
        // An empty body is encrypted as a single blank and is therefore a single blank after
        // decryption.
        std::string copy = text.empty() ? std::string(" ") : text;
        ReplaceAll(copy, "\r\n", "\r");
        if (!EncryptStringDES(copy, settings.GetQBPassword())) {
            ui::ClearSecret(copy);
            return false;
        }
        // Heading, version line, empty line, letters, ending: DecryptQB finds the letters by
        // counting these line ends, so the two have to be changed together.
        text = std::string(QB_HEADING) + "\r\n" + QB_VERSION + "\r\n\r\n" + copy + "\r\n" + QB_ENDING;
        return true;
    }
    case CEncryptionInfo::ET_PGP:
        return EncryptPGP(text, settings);
    case CEncryptionInfo::ET_NONE:
        return true;
    default:
        return false;
    }
}

bool CEncryptor::Decrypt(std::string& text, CEncryptionInfo& settings, bool& bIsRTF, bool bIsHTML) const
{
    bIsRTF = false;
    switch (settings.GetEncryptionType()) {
    // The method comes from the settings and not from the text, so the caller must have set it.
    // Without a method nothing is decrypted and the result is false, whereas Encrypt treats that
    // case as done.
    case CEncryptionInfo::ET_QB:
        return DecryptQB(text, settings.GetQBPassword(), bIsHTML, bIsRTF);
    case CEncryptionInfo::ET_PGP:
        if (!DecryptPGP(text, settings))
            return false;
        PostProcessClearText(text, bIsRTF);
        // After the document's end no reader would show the status.
        if (const size_t status = text.find(kPGPSignatureStatus); bIsRTF && status != std::string::npos)
            signaturelines::MoveIntoRtf(text, status);
        return true;
    default:
        return false;
    }
}

bool CEncryptor::EncryptHTML(std::string& html, const CEncryptionInfo& settings) const
{
    if (settings.GetEncryptionType() == CEncryptionInfo::ET_PGP) {
        std::string armour = html;
        if (EncryptPGP(armour, settings)) {
            ReplaceAll(armour, "\r", "<BR>");
            html = "<HTML><HEAD></HEAD><BODY>" + armour + "</HTML>";
        }
    }
    return true;
}

// --- Item bodies ------------------------------------------------------------------------------

void CEncryptor::RaiseChanged(CElement* pItem) const
{
    CQBX* pQBX = pItem ? pItem->GetQBX() : nullptr;
    if (!pQBX)
        return;
    auto pObj = std::make_unique<CQBEvNode>(pItem);
    pObj->GetPropertyList().push_back(EP_BODY_ENCRYPTION);
    CQBEvent event(pQBX, CQBEvent::ET_PROPERTY_CHANGED, std::move(pObj), false, true);
}

bool CEncryptor::AskOptions(bool bEncrypt, CEncryptionInfo& settings)
{
    CEncryptOptionsDlg dialog;
    dialog.m_bEncryptMode = bEncrypt;
    // The stored choices go into the dialog before it is shown and come back only after OK, so
    // cancelling changes neither them nor the settings.
    InitDialogData(dialog, true);
    if (dialog.DoModal() != IDOK)
        return false;
    InitDialogData(dialog, false);
    if (bEncrypt && dialog.m_nMethod == 1) {
        settings.SetEncryptionType(CEncryptionInfo::ET_PGP);
        return QueryPGPRecipients(settings);
    }
    // Reached in decryption whatever the method button says. Decrypt asks only for an own armour,
    // as a PGP block is recognised from the text.
    settings.SetEncryptionType(CEncryptionInfo::ET_QB);
    settings.SetQBPassword(dialog.GetPassword());
    return true;
}

bool CEncryptor::Encrypt(CMsgData* pData, CEmailNode* pEmail, CEncryptionInfo& settings, bool bRawRTF)
{
    if (!pData || !AskOptions(true, settings))
        return false;
    std::string text;
    const CMsgData::Type type = pData->GetType();
    CHTMLText page;
    switch (type) {
    case CMsgData::MDT_RTF:
        // Raw RTF goes in byte for byte, and PostProcessClearText later knows it by its opening,
        // so the formatting survives the round trip. Otherwise just the plain text is encrypted
        // and the formatting is gone.
        if (bRawRTF) {
            CRowBytes bytes;
            pData->GetBuffer(bytes);
            const std::vector<BYTE> raw = bytes.ToVector();
            text.assign(raw.begin(), raw.end());
            // Decryption stops reading at the first zero byte, so zeros at the end of the buffer
            // are not part of what it can return.
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
        } else {
            if (pEmail)
                pEmail->MoveAttachmentsToSelector(false);
            text = pData->GetPlainText();
        }
        break;
    case CMsgData::MDT_HTML: {
        std::string html;
        pData->GetHTMLData(html);
        page.SetHTML(html);
        text = page.GetHTMLBody();
        break;
    }
    default:
        pData->GetTextData(text);
        break;
    }
    if (!Encrypt(text, settings))
        return false;
    if (type == CMsgData::MDT_HTML) {
        // The pairs go first, so that CR LF gives one line break and not two. Only the body of the
        // page is replaced; the rest of it stays in the CHTMLText object that was filled above.
        ReplaceAll(text, "\r\n", "<BR>");
        ReplaceAll(text, "\r", "<BR>");
        page.SetHTMLBody(text);
        pData->SetHTMLData(page.GetHTML().c_str(), true);
    } else {
        pData->SetTextData(text.c_str(), true, true);
    }
    return true;
}

bool CEncryptor::Decrypt(CMsgData* pData, CEncryptionInfo& settings)
{
    if (!pData)
        return false;
    const CMsgData::Type type = pData->GetType();
    std::string text;
    if (type == CMsgData::MDT_HTML) {
        std::string html;
        pData->GetHTMLData(html);
        text = HTMLLinesToText(html);
    } else {
        text = pData->GetPlainText();
    }
    // What the text holds overrides the method given: a PGP block sets PGP even when the caller
    // passed the own method. The user is asked only for an own armour without a method given, so a
    // caller that passes a password gets no dialog. A signed block beside an own armour does not
    // switch the method.
    if (IsTextEncrypted_PGP(text.c_str()) || (IsTextSigned_PGP(text) && !IsTextEncrypted_QB(text.c_str()))) {
        settings.SetEncryptionType(CEncryptionInfo::ET_PGP);
    } else if (IsTextEncrypted_QB(text.c_str()) && settings.GetEncryptionType() == CEncryptionInfo::ET_NONE) {
        if (!AskOptions(false, settings))
            return false;
    }
    if (settings.GetEncryptionType() == CEncryptionInfo::ET_NONE)
        return false;
    bool bIsRTF = false;
    if (!Decrypt(text, settings, bIsRTF, type == CMsgData::MDT_HTML))
        return false;
    // Clear text that turns out to be RTF changes the type of the body, because Encrypt had stored
    // the armour of an RTF body as plain text.
    if (type == CMsgData::MDT_RTF || bIsRTF) {
        pData->SetRTFData(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()), std::string(),
                          true, true);
    } else if (type == CMsgData::MDT_HTML) {
        const std::string lower = Lower(text);
        bool bMarkup = false;
        for (const char* tag : {"<div", "<p", "<body", "<img", "<b", "<i", "</"})
            bMarkup = bMarkup || lower.find(tag) != std::string::npos;
        if (!bMarkup) {
            // Clear text without known markup would lose its angle brackets as tags, so they are
            // escaped: "x < y" becomes "x &lt; y". The line breaks are added afterwards, or their
            // own brackets would be escaped too.
            ReplaceAll(text, "<", "&lt;");
            ReplaceAll(text, ">", "&gt;");
            ReplaceAll(text, "\r\n", "<BR>");
        }
        CHTMLText page;
        page.SetHTMLBody(text);
        pData->SetHTMLData(page.GetHTML().c_str(), true);
    } else {
        pData->SetTextData(text.c_str(), true, true);
    }
    ui::ClearSecret(text);
    return true;
}

bool CEncryptor::Encrypt(CMessage* pMessage)
{
    return ProcessEmail(pMessage, CEncryptionInfo(), true);
}

bool CEncryptor::Decrypt(CMessage* pMessage)
{
    return ProcessEmail(pMessage, CEncryptionInfo(), false);
}

bool CEncryptor::Decrypt(CMessage* pMessage, const CEncryptionInfo& given)
{
    return ProcessEmail(pMessage, given, false);
}

bool CEncryptor::ProcessEmail(CMessage* pMessage, const CEncryptionInfo& given, bool bEncrypt)
{
    auto* pEmail = dynamic_cast<CEmailNode*>(pMessage);
    if (!pEmail)
        return false;
    CEncryptionInfo settings(given);
    // The body comes first because it fills the settings: the password or the keys chosen in the
    // dialog, or the pass phrase that opened the block, are what the attachments are processed
    // with. When the body fails, the attachments and the encrypted mark are left alone.
    const bool bDone = bEncrypt ? Encrypt(&pEmail->GetData(), pEmail, settings, true)
                                : Decrypt(&pEmail->GetData(), settings);
    if (!bDone)
        return false;
    pEmail->SetIsEncrypted(bEncrypt);
    if (bEncrypt)
        EncryptAttachments(pEmail, settings);
    else
        DecryptAttachments(pEmail, settings);
    RaiseChanged(pEmail);
    return true;
}

bool CEncryptor::Encrypt(CNoteNode* pNote)
{
    return ProcessNote(pNote, true);
}

bool CEncryptor::Decrypt(CNoteNode* pNote)
{
    return ProcessNote(pNote, false);
}

bool CEncryptor::ProcessNote(CNoteNode* pNote, bool bEncrypt)
{
    if (!pNote)
        return false;
    // Marked as it will be; put back when the body did not change.
    pNote->SetIsEncrypted(bEncrypt);
    CEncryptionInfo settings;
    const bool bDone = bEncrypt ? Encrypt(&pNote->GetData(), nullptr, settings, true)
                                : Decrypt(&pNote->GetData(), settings);
    if (!bDone) {
        pNote->SetIsEncrypted(!bEncrypt);
        return false;
    }
    RaiseChanged(pNote);
    return true;
}

// --- Files ------------------------------------------------------------------------------------

std::string CEncryptor::GetTempPGPFolder()
{
    // Inside the private temporary folder: no other user can take the name
    // first or point it elsewhere.
    std::string folder;
    try {
        folder = (fs::path(xdg::GetPrivateTempFolder()) / kPGPFolderName).string();
    } catch (const std::exception&) {
        // An empty name means that there is no folder to use, and EncryptAttachment then refuses
        // before it reads the file.
        return {};
    }
    fsutil::MakeFolders(folder, 0700);
    // Encrypted or not, what lies here is the user's alone (also a folder
    // made before with other bits).
    if (fsutil::GetFileSystem().SetFolderMode(folder, 0700) != 0)
        return {};
    return folder;
}

namespace {

// The own method works on current data files only, in place.
bool ProcessOwnDataFile(const std::string& path, const std::string& password, bool bEncrypt, std::string& result,
                        EEncryptionScheme eScheme = EEncryptionScheme::Sealed)
{
    // Other files, and an empty password, are refused before the storage is touched. On success
    // the result is the path itself, since the file was changed in place.
    if (password.empty() || GetWDGeneration(path, true) != WD_GENERATION_CURRENT)
        return false;
    CQBXEncryptedStorage storage;
    if (!storage.ProcessFile(path, password, bEncrypt, true, nullptr, eScheme)) {
        if (bEncrypt)
            _brtrace_("Encryption of attachment failed\n");
        return false;
    }
    result = path;
    return true;
}

}  // namespace

bool CEncryptor::EncryptAttachment(const std::string& path, const CEncryptionInfo& settings,
                                   std::string& result) const
{
    result.clear();
    switch (settings.GetEncryptionType()) {
    case CEncryptionInfo::ET_QB: {
        // Correspondents sent the first version of the current format read
        // only the legacy scheme.
        const CQBXOptions* pOptions = m_pQBX ? m_pQBX->GetOptions() : nullptr;
        const bool bOlderPeers = pOptions && pOptions->GetNumber("Email", "SendInVersion") == 10;
        return ProcessOwnDataFile(path, settings.GetQBPassword(), true, result,
                                  bOlderPeers ? EEncryptionScheme::Legacy : EEncryptionScheme::Sealed);
    }
    case CEncryptionInfo::ET_PGP: {
        IBRPGPCryptoProvider* pProvider = m_pQBX ? m_pQBX->GetPGPProvider() : nullptr;
        const std::string folder = GetTempPGPFolder();
        std::vector<unsigned char> bytes;
        if (!pProvider || folder.empty() || !ReadWholeFile(path, bytes))
            return false;
        CPasswordBstr keys(settings.GetPGPKeysAsString());
        CPasswordBstr signingKey(settings.GetPGPSigningKey());
        CPasswordBstr passphrase(settings.GetPGPSigningPassphrase());
        unsigned char* pOut = nullptr;
        long nOut = 0;
        const HRESULT hr = pProvider->EncryptData(bytes.data(), static_cast<long>(bytes.size()), keys.Get(),
                                                  settings.GetPGPSign() ? VARIANT_TRUE : 0, signingKey.Get(),
                                                  passphrase.Get(), 0, &pOut, &nOut);
        if (FAILED(hr) || !pOut)
            return false;
        // The added extension is how DecryptAttachment recognises the file and finds the old name:
        // "plan.doc" becomes "plan.doc.pgp" and later "plan.doc" again.
        const std::string target = (fs::path(folder) / (FileSystem::ExtractFile(path) + ".pgp")).string();
        const bool bWritten = WriteWholeFile(target, pOut, static_cast<size_t>(nOut));
        // The provider's buffer belongs to the caller and is given back whether or not the file
        // could be written.
        CoTaskMemFree(pOut);
        if (bWritten)
            result = target;
        return bWritten;
    }
    default:
        return false;
    }
}

bool CEncryptor::DecryptAttachment(const std::string& path, CEncryptionInfo& settings, std::string& result,
                                   std::string* pStatus) const
{
    result.clear();
    if (pStatus)
        pStatus->clear();
    switch (settings.GetEncryptionType()) {
    case CEncryptionInfo::ET_QB:
        return ProcessOwnDataFile(path, settings.GetQBPassword(), false, result);
    case CEncryptionInfo::ET_PGP: {
        IBRPGPCryptoProvider* pProvider = m_pQBX ? m_pQBX->GetPGPProvider() : nullptr;
        if (!pProvider || Lower(fs::path(path).extension().string()) != ".pgp")
            return false;
        // Taking off the last extension gives the name to restore. If "plan.doc" still lies beside
        // "plan.doc.pgp", the decrypted file becomes "plan1.doc" and the existing one is not
        // overwritten.
        const std::string target = NextFreeName(fs::path(path).replace_extension().string());
        std::vector<unsigned char> bytes;
        if (!ReadWholeFile(path, bytes))
            return false;
        CPasswordBstr passphrase(settings.GetPGPPassphrase());
        unsigned char* pOut = nullptr;
        long nOut = 0;
        COutBstr used(true);
        // The signatures inside the encrypted bytes are checked as they
        // are decrypted; a file has no place for their status, the item has.
        IBRPGPSignatureCheck* pCheck = nullptr;
        BSTR status = nullptr;
        HRESULT hr = E_FAIL;
        // A provider without the second interface still decrypts through DecryptData, but then no
        // signature status comes back.
        if (SUCCEEDED(pProvider->QueryInterface(IID_IBRPGPSignatureCheck, reinterpret_cast<void**>(&pCheck))) &&
            pCheck) {
            hr = pCheck->DecryptDataWithStatus(bytes.data(), static_cast<long>(bytes.size()), passphrase.Get(),
                                               &pOut, &nOut, &used, &status);
            pCheck->Release();
        } else {
            hr = pProvider->DecryptData(bytes.data(), static_cast<long>(bytes.size()), passphrase.Get(), &pOut,
                                        &nOut, &used);
        }
        if (status) {
            // The status is passed on only together with decrypted bytes. The string is freed in
            // either case, and a caller that gave no place for it gets none.
            if (SUCCEEDED(hr) && pOut && pStatus)
                *pStatus = BstrToUtf8(status);
            SysFreeString(status);
        }
        if (FAILED(hr) || !pOut)
            return false;
        const bool bWritten = WriteWholeFile(target, pOut, static_cast<size_t>(nOut));
        // The decrypted bytes are cleared before the buffer is released, also when the file could
        // not be written.
        ClearSecretBytes(pOut, static_cast<size_t>(nOut));
        CoTaskMemFree(pOut);
        if (!bWritten)
            return false;
        if (used.Get()) {
            std::string phrase = BstrToUtf8(used.Get());
            settings.SetPGPPassphrase(phrase);
            ui::ClearSecret(phrase);
        }
        result = target;
        return true;
    }
    default:
        return false;
    }
}

namespace {

// Replaces each embedded file that the operation turns into another file;
// every entry present at the start is handled once.
template <class Operation>
bool ProcessAttachments(CEmailNode* pEmail, Operation operation)
{
    CTXAttachments& list = pEmail->GetAttachments();
    bool bReplaced = false;
    const int count = list.Count();
    // The count taken at the start bounds the loop, so replacements added on the way are not
    // processed again. With A, B and C where B is replaced, C moves into B's place, is handled
    // third, and the loop ends before the new entry. An entry without an existing file is passed
    // over.
    for (int handled = 0, i = 0; handled < count && i < list.Count(); ++handled) {
        CTXAttachment* pEntry = list.GetAt(i);
        const std::string path = pEntry ? pEntry->GetFilePath() : std::string();
        std::error_code ec;
        std::string result;
        if (!path.empty() && fs::is_regular_file(path, ec) && operation(path, result)) {
            // Read before the entry is deleted. The replacement takes over this object id, so it
            // stands for the same place in the item.
            const long position = pEntry->GetObjectId();
            list.Remove(i);
            delete pEntry;
            list.Add(new CTXFileAttachment(pEmail, position, result));
            bReplaced = true;
            continue;   // the next entry moved into this place
        }
        ++i;
    }
    return bReplaced;
}

}  // namespace

bool CEncryptor::EncryptAttachments(CEmailNode* pEmail, const CEncryptionInfo& settings) const
{
    if (!pEmail || settings.GetEncryptionType() == CEncryptionInfo::ET_NONE)
        return false;
    // The item keeps its encrypted files where it keeps its files, not in
    // the temporary folder, which is emptied.
    // Without a place for them set, beside the file it came from.
    std::string place;
    if (m_pQBX && m_pQBX->GetOptions())
        m_pQBX->GetOptions()->GetText("SavingGroup", "SavingTempAttachmentsLocation", place);
    // The setting only decides whether the item's own folder is used; the folder itself comes from
    // the save and load object. Without a document, a setting or such an object the name stays
    // empty, and the files go beside their originals.
    std::shared_ptr<CSaveLoad> pSL =
        m_pQBX && !place.empty() ? m_pQBX->GetSaveLoadManager().GetSaveLoad(pEmail, false) : nullptr;
    const std::string folder = pSL ? pSL->GetNodeAttachmentFolder(pEmail) : std::string();
    return ProcessAttachments(pEmail, [&](const std::string& path, std::string& result) {
        if (!EncryptAttachment(path, settings, result))
            return false;
        // The own method has encrypted the file where it lies, so there is nothing to move. PGP
        // has written to the temporary folder, and its result is copied to the lasting place
        // below.
        if (settings.GetEncryptionType() != CEncryptionInfo::ET_PGP)
            return true;
        const fs::path home = folder.empty() ? fs::path(path).parent_path() : fs::path(folder);
        fsutil::MakeFolders(home.string());
        const std::string kept = NextFreeName((home / fs::path(result).filename()).string());
        std::vector<unsigned char> bytes;
        const bool bKept = ReadWholeFile(result, bytes) && WriteWholeFile(kept, bytes.data(), bytes.size());
        // The temporary file goes whether or not the copy succeeded. After a failed copy the
        // result is emptied and false returned, so the list keeps its old entry instead of
        // pointing at a file that is gone.
        fsutil::GetFileSystem().Remove(result);
        result = bKept ? kept : std::string();
        return bKept;
    });
}

std::string CEncryptor::AttachmentStatusLines(const std::string& name, const std::string& status)
{
    return "\r\n*** Attachment " + name + ":" + status;
}

bool CEncryptor::DecryptAttachments(CEmailNode* pEmail, CEncryptionInfo& settings) const
{
    if (!pEmail)
        return false;
    std::string lines;
    // The status lines are gathered during the loop and added to the body in one call afterwards.
    // They carry the name of the decrypted file, which is the one the item now lists.
    const bool bReplaced = ProcessAttachments(pEmail, [&](const std::string& path, std::string& result) {
        std::string status;
        const bool bDecrypted = DecryptAttachment(path, settings, result, &status);
        if (bDecrypted && !status.empty())
            lines += AttachmentStatusLines(fs::path(result).filename().string(), status);
        return bDecrypted;
    });
    signaturelines::AppendToBody(pEmail->GetData(), lines);
    return bReplaced;
}

// --- Stored settings --------------------------------------------------------------------------

void CEncryptor::SetPasswordFileKey(const std::string& key)
{
    std::lock_guard lock(g_keyMutex);
    // A password that went into the file under one key can be read back only under the same key,
    // so the key has to be set before ReadWriteIni runs. An empty key brings back the default.
    g_passwordFileKey = key.empty() ? std::string(kDefaultPasswordFileKey) : key;
}

std::string CEncryptor::GetPasswordFileKey()
{
    std::lock_guard lock(g_keyMutex);
    return g_passwordFileKey;
}

void CEncryptor::ResetStoredSettings()
{
    ui::ClearSecret(m_sPassword);
    // The same defaults stand at the definitions of these members and in the Serialize calls of
    // ReadWriteIni; the three places have to agree.
    m_bShouldStorePwdPermanently = false;
    m_bUsePGP = false;
    m_bPGPEncrypt = true;
    m_bPGPSign = false;
}

void CEncryptor::ReadWriteIni(CIniFile& ini)
{
    // Read or written first, because the rest depends on it: when the password is not to be kept,
    // it is cleared before either branch can use it.
    ini.Serialize("UsePermanentPwd", m_bShouldStorePwdPermanently, false);
    if (!m_bShouldStorePwdPermanently)
        ui::ClearSecret(m_sPassword);
    secretstore::ISecretStore& store = secretstore::GetSecretStore();
    const bool bStore = store.IsAvailable();
    if (ini.IsStoring()) {
        std::string stored;
        if (bStore && !m_sPassword.empty()) {
            // When the secret store takes the password, the string for the file stays empty, so an
            // older copy under "Pwd" is overwritten with nothing. Only if the store is absent or
            // refuses does the file get the password, encrypted with the file key. If that
            // encryption fails too, the copy is cleared and not written in the clear.
            if (!store.Store(StoredPasswordAttributes(), "Quillbox encryption password", m_sPassword)) {
                stored = m_sPassword;
                if (!EncryptStringDES(stored, GetPasswordFileKey()))
                    ui::ClearSecret(stored);
            }
        } else if (!m_sPassword.empty()) {
            stored = m_sPassword;
            if (!EncryptStringDES(stored, GetPasswordFileKey()))
                ui::ClearSecret(stored);
        } else if (bStore) {
            // With no password to keep, an entry left from an earlier run is removed, or the next
            // start would find it again.
            store.Clear(StoredPasswordAttributes());
        }
        ini.Serialize("Pwd", stored, std::string());
    } else {
        std::string stored;
        ini.Serialize("Pwd", stored, std::string());
        // The store's password is preferred and the one in the file is used only when the store
        // has none. Both are looked up even if nothing is to be kept, and both local copies are
        // cleared at the end.
        std::optional<std::string> kept = bStore ? store.Lookup(StoredPasswordAttributes()) : std::nullopt;
        if (!m_bShouldStorePwdPermanently) {
            // nothing survives reading
        } else if (kept && !kept->empty()) {
            m_sPassword = *kept;
        } else if (!stored.empty()) {
            if (DecryptStringDES(stored, GetPasswordFileKey()))
                m_sPassword = stored;
        }
        if (kept)
            ui::ClearSecret(*kept);
        ui::ClearSecret(stored);
    }
    ini.Serialize("UsePGP", m_bUsePGP, false);
    ini.Serialize("PGPEncrypt", m_bPGPEncrypt, true);
    ini.Serialize("PGPSign", m_bPGPSign, false);
}

long CEncryptor::AnswerRequest(CEncryptRequest& request) const
{
    // Automatic means nobody is asked: only the own method with a stored
    // password qualifies (PGP would ask for a pass phrase and keys).
    if (m_bUsePGP || m_sPassword.empty())
        return request.m_nMode == CEncryptRequest::ER_ASK ? 1 : 0;
    // The mode that asks for the password returns 1 in both cases. Without a usable password the
    // answer is left as it came, so the caller has to look at the answer and not only at the
    // result.
    if (request.m_nMode == CEncryptRequest::ER_ASK) {
        request.m_csAnswer = m_sPassword;
        return 1;
    }
    CEncryptionInfo settings;
    settings.SetEncryptionType(CEncryptionInfo::ET_QB);
    settings.SetQBPassword(m_sPassword);
    const bool bDecrypt = request.m_nMode == CEncryptRequest::ER_DECRYPT;
    if (!bDecrypt && request.m_nMode != CEncryptRequest::ER_ENCRYPT)
        return 0;
    std::string text;
    // The pair of strings is preferred to the pair of bodies, and a request with neither pair
    // complete is refused. The source is copied first, so it stays unchanged when the operation
    // fails.
    if (request.m_pSource && request.m_pDestination)
        text = *request.m_pSource;
    else if (request.m_pSourceData && request.m_pDestinationData)
        text = request.m_pSourceData->GetPlainText();
    else
        return 0;
    bool bIsRTF = false;
    bool bDone = false;
    if (bDecrypt) {
        // Text without an own armour is refused before decryption, since the request carries no
        // other method.
        bDone = IsTextEncrypted_QB(text.c_str()) && Decrypt(text, settings, bIsRTF, false);
    } else {
        bDone = Encrypt(text, settings);
    }
    if (!bDone) {
        ui::ClearSecret(text);
        return 0;
    }
    if (request.m_pDestination) {
        *request.m_pDestination = text;
    } else if (bIsRTF) {
        request.m_pDestinationData->SetRTFData(reinterpret_cast<const BYTE*>(text.data()),
                                               static_cast<DWORD>(text.size()), std::string(), true, true);
    } else {
        request.m_pDestinationData->SetTextData(text.c_str(), true, true);
    }
    ui::ClearSecret(text);
    if (bDecrypt) {
        request.m_bResult1 = true;
        request.m_bResult2 = bIsRTF;
    }
    return 1;
}

void CEncryptor::InitDialogData(CEncryptOptionsDlg& dialog, bool bToDialog) const
{
    if (bToDialog) {
        dialog.SetDocument(m_pQBX);
        dialog.m_bSavePermanently = m_bShouldStorePwdPermanently;
        dialog.m_bPGPEncrypt = m_bPGPEncrypt;
        dialog.m_bPGPSign = m_bPGPSign;
        // The password is filled in only if the user chose to keep it; otherwise the dialog starts
        // empty although the member may still hold one from earlier.
        if (m_bShouldStorePwdPermanently)
            dialog.SetPassword(m_sPassword);
        dialog.m_nMethod = m_bUsePGP ? 1 : 0;
        return;
    }
    m_bShouldStorePwdPermanently = dialog.m_bSavePermanently != 0;
    m_bPGPEncrypt = dialog.m_bPGPEncrypt != 0;
    m_bPGPSign = dialog.m_bPGPSign != 0;
    // The old password is cleared before the new one takes its place. GetPassword returns it in
    // upper case, so that is the form kept, stored and given to AnswerRequest.
    ui::ClearSecret(m_sPassword);
    m_sPassword = dialog.GetPassword();
    m_bUsePGP = dialog.m_nMethod == 1;
}

bool CEncryptor::QueryPGPRecipients(CEncryptionInfo& settings) const
{
    IBRPGPCryptoProvider* pProvider = m_pQBX ? m_pQBX->GetPGPProvider() : nullptr;
    if (!pProvider)
        return false;
    BSTR keys = SysAllocStringUtf8(settings.GetPGPKeysAsString());
    // The string goes in with the keys known so far and comes back with the choice. It is read and
    // freed before the result is tested, so nothing is lost on failure. A false from here makes
    // AskOptions fail, and the body is not encrypted.
    const HRESULT hr = pProvider->QueryRecipients(&keys);
    const std::string chosen = keys ? BstrToUtf8(keys) : std::string();
    if (keys)
        SysFreeString(keys);
    if (FAILED(hr))
        return false;
    settings.SetPGPKeysAsString(chosen);
    return true;
}
