// CEncryptor: encrypts and decrypts the texts of e-mail items and notes,
// HTML bodies and attached files by the method of a CEncryptionInfo: the
// program's own password encryption (triple DES of the DES provider inside
// the program's own armour), PGP (the document's PGP provider) or none.
//
// The own armour is NOT strong encryption: passwords are upper-cased, the
// blocks are ciphered one by one (ECB) and every clear block starts with the
// same known stamp. It is kept as it is so that armoured texts and stored
// passwords stay readable.
//
// An encryptor is cheap: make one, set the document, call one operation.
// The text, test and file operations may run on any thread; the item
// operations and anything that asks the user run on the user-interface
// thread. Passwords are cleared after use and never traced.
#pragma once

#include <string>
#include <vector>

class CElement;
class CEmailNode;
class CEncryptionInfo;
class CEncryptOptionsDlg;
class CIniFile;
class CMessage;
class CMsgData;
class CNoteNode;
class CQBX;
struct CEncryptRequest;

class CEncryptor {
public:
    static constexpr const char* QB_HEADING = "-----BEGIN QUILLBOX ENCRYPTED MESSAGE-----";
    static constexpr const char* QB_HEADING2 = "BEGIN QUILLBOX ENCRYPTED MESSAGE-----";
    static constexpr const char* QB_VERSION = "Version: QB 11 (11.00.36)  (https://www.quillbox.org)";
    static constexpr const char* QB_ENDING = "-----END QUILLBOX ENCRYPTED MESSAGE-----";
    static constexpr const char* PGP_HEADING = "-----BEGIN PGP MESSAGE-----";
    static constexpr const char* PGP_SIGNED_HEADING = "-----BEGIN PGP SIGNED MESSAGE-----";
    // The check text in front of every clear text; never changes, or older
    // armour would read as a wrong password.
    static constexpr const char* DES_STAMP = "QBXSTAMP";
    static constexpr int DES_STAMP_LENGTH = 8;

    CEncryptor() = default;
    void SetQBX(CQBX* pQBX) { m_pQBX = pQBX; }
    CQBX* GetQBX() const { return m_pQBX; }

    // --- Tests ---------------------------------------------------------------------------
    static bool IsTextEncrypted_QB(const char* text);
    static bool IsTextEncrypted_PGP(const char* text);
    // A clear-signed PGP block, whole, in a text that holds no encrypted one.
    static bool IsTextSigned_PGP(const std::string& text);
    static bool IsTextEncrypted(const char* text);
    static bool IsTextEncrypted(const std::string& text) { return IsTextEncrypted(text.c_str()); }
    // The body's plain text, when it has one.
    static bool IsTextEncrypted(const CMsgData* pData);
    // Only an e-mail item whose content is loaded can count as encrypted.
    static bool IsMessageEncrypted(const CMessage* pMessage);

    // --- Texts ---------------------------------------------------------------------------
    // Own mode: the text becomes its armour; PGP: the provider's armour;
    // none: true, unchanged; S/MIME and others: false.
    bool Encrypt(std::string& text, const CEncryptionInfo& settings) const;
    // Own mode: the armour inside the text is replaced by its clear text
    // (with bIsHTML the line ends around it become "<BR>"); PGP: the clear
    // text replaces the whole text, and a pass phrase that worked goes into
    // the settings. bIsRTF tells that the clear text is RTF.
    bool Decrypt(std::string& text, CEncryptionInfo& settings, bool& bIsRTF, bool bIsHTML) const;
    // A clear-signed text checked by the PGP provider: the signed text (or,
    // when its signature fails, its armour) followed by the status lines,
    // and after them, under a line saying so, any text outside the block.
    // When the signature cannot be checked at all the armour stays with
    // lines saying why. False, text unchanged, for a text holding no such
    // block.
    bool VerifySigned(std::string& text) const;
    // The same for a received body, plain text or HTML (whose text is
    // checked and, checked, shown as text).
    bool VerifySigned(CMsgData& data);
    // PGP only: the HTML becomes a minimal page of the armour; always true.
    bool EncryptHTML(std::string& html, const CEncryptionInfo& settings) const;

    // The inner steps of the own method, without armour: 1 on success, 0
    // on failure (text unchanged).
    static int EncryptStringDES(std::string& text, const std::string& password);
    static int DecryptStringDES(std::string& text, const std::string& password);
    // Cipher bytes as letters (two per byte, a CR after byte 30 and after
    // every thirtieth further one) and back; letters whose count (CR, LF,
    // blanks, tabs and '>' left out) is odd give no bytes.
    static void Convert256To32(const unsigned char* bytes, size_t count, std::string& letters);
    static void Convert32To256(const std::string& letters, std::vector<unsigned char>& bytes);

    // --- Item bodies -------------------------------------------------------------------
    // Asks for the method and password (the options dialog, then the PGP
    // keys), then encrypts the body. bRawRTF: an RTF body is encrypted as
    // its RTF bytes, else as its plain text. The body becomes plain text
    // holding the armour (HTML: the armour inside the body element).
    bool Encrypt(CMsgData* pData, CEmailNode* pEmail, CEncryptionInfo& settings, bool bRawRTF);
    // Decrypts the body by the settings; with settings of mode none and an
    // own armour, the options dialog asks for the password first.
    bool Decrypt(CMsgData* pData, CEncryptionInfo& settings);
    bool Encrypt(CMessage* pMessage);
    bool Decrypt(CMessage* pMessage);
    bool Decrypt(CMessage* pMessage, const CEncryptionInfo& settings);
    bool Encrypt(CNoteNode* pNote);
    bool Decrypt(CNoteNode* pNote);

    // --- Files ---------------------------------------------------------------------------
    // Own mode: a current data file, processed in place (result = path);
    // PGP: a binary ".pgp" copy in the private temporary PGP folder. Any
    // other file or mode: false, result empty.
    bool EncryptAttachment(const std::string& path, const CEncryptionInfo& settings, std::string& result) const;
    // Own mode: a current data file, in place; PGP: a ".pgp" file decrypted
    // beside it under its name without ".pgp" (numbered when taken), with
    // the status lines of its signatures in *pStatus (empty when it
    // carried none).
    bool DecryptAttachment(const std::string& path, CEncryptionInfo& settings, std::string& result,
                           std::string* pStatus = nullptr) const;
    // The status lines of a decrypted file's signatures, named for the
    // reader of the item's text.
    static std::string AttachmentStatusLines(const std::string& name, const std::string& status);
    // Every embedded file of the e-mail that exists; true when one was
    // replaced by its result. The status of the signatures that decrypted
    // files carried follows the e-mail's text, where the reader sees it.
    bool EncryptAttachments(CEmailNode* pEmail, const CEncryptionInfo& settings) const;
    bool DecryptAttachments(CEmailNode* pEmail, CEncryptionInfo& settings) const;
    // The private folder of PGP-encrypted copies (made when missing, 0700).
    static std::string GetTempPGPFolder();

    // --- Stored settings ---------------------------------------------------------------
    // "UsePermanentPwd", "Pwd", "UsePGP", "PGPEncrypt", "PGPSign" in the
    // file's current section. The password goes to the secret store when
    // one answers ("Pwd" is then not written, and a stale one is dropped);
    // else "Pwd" holds it enciphered under the password-file key.
    static void ReadWriteIni(CIniFile& ini);
    static std::string GetStoredQBPassword() { return m_sPassword; }
    // The key "Pwd" is enciphered with (7 characters; another
    // installation's key reads its files).
    static void SetPasswordFileKey(const std::string& key);
    static std::string GetPasswordFileKey();
    // Resets the stored settings to their first values.
    static void ResetStoredSettings();

    // The host's answer to an automatic-encryption request: set up when
    // the own method is chosen and a password is stored (the answer is
    // that password); decrypt and encrypt then work by it without asking.
    // Item texts are processed as their plain text. Non-zero when done;
    // a decryption's first flag tells success, the second an RTF result.
    long AnswerRequest(CEncryptRequest& request) const;

    void InitDialogData(CEncryptOptionsDlg& dialog, bool bToDialog) const;
    // Lets the user choose the PGP keys (the settings' keys chosen first).
    bool QueryPGPRecipients(CEncryptionInfo& settings) const;

    static std::string m_sPassword;
    static bool m_bShouldStorePwdPermanently;
    static bool m_bUsePGP;
    static bool m_bPGPEncrypt;
    static bool m_bPGPSign;

private:
    bool EncryptPGP(std::string& text, const CEncryptionInfo& settings) const;
    bool DecryptPGP(std::string& text, CEncryptionInfo& settings) const;
    bool DecryptQB(std::string& text, const std::string& password, bool bIsHTML, bool& bIsRTF) const;
    static void PostProcessClearText(std::string& clear, bool& bIsRTF);
    bool ProcessEmail(CMessage* pMessage, const CEncryptionInfo& given, bool bEncrypt);
    bool ProcessNote(CNoteNode* pNote, bool bEncrypt);
    void RaiseChanged(CElement* pItem) const;
    // Runs the options dialog (encrypt or decrypt form); true on OK with
    // the stored settings taken from it.
    bool AskOptions(bool bEncrypt, CEncryptionInfo& settings);

    CQBX* m_pQBX = nullptr;
};
