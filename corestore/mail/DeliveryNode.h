// CDeliveryNode: the delivery, item kind NT_DELIVERY ("Delivery"): a contact
// with the mail settings used for it (title, first and last name, e-mail
// addresses with one default, greeting and ending texts, notes, the mail
// account to send with, encryption settings, seven switches), and a mail
// container into which the messages that concern the contact are filed.
// The thread that owns the model uses it.
//
// Content (behind the container's): texts greeting, ending, notes, mail
// account, title, auto-encrypt password, then the encryption settings.
// Extra data, up to stream version 1102: int32 switches word (group bits
// 0x9000000 included), texts first and last name, the address list (int32
// n, n texts), int32 index of the default address (-1 for none); from 1103
// the item tree's PBDeliveryData block.
//
// Secrets: in a data file of the program, while the desktop's secret store
// answers, the auto-encrypt password, the password and the two PGP pass
// phrases are kept in the store (under the item's identifier) and written
// as empty texts; they are read back from the store when first asked for.
// Without a store they are written as they are (the encryption options ask
// the user first). A copy without confidential content never holds them.
#pragma once

#include "corestore/mail/EmailContainer.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/texts/StringListContent.h"
#include "corestore/tree/Flags.h"

#include <optional>
#include <string>
#include <vector>

class CDeliveryNode : public CEmailContainer {
public:
    static constexpr unsigned long DF_INCLUDE_TO_AB = 0x9000001;
    static constexpr unsigned long DF_REMOVE_LINES = 0x9000002;
    static constexpr unsigned long DF_SEND_HTML = 0x9000004;
    static constexpr unsigned long DF_AUTO_DECRYPT = 0x9000008;
    static constexpr unsigned long DF_AUTO_JOIN_EMAIL = 0x9000010;
    static constexpr unsigned long DF_ATTACH_HTML = 0x9000020;
    static constexpr unsigned long DF_DELIVERY_REPORT = 0x9000040;
    static constexpr unsigned long DF_SHOW_EXTERNAL_IMAGES = 0x9000100;
    static constexpr unsigned long kDeliveryFlagsGroup = 0x9000000;

    CDeliveryNode();
    explicit CDeliveryNode(const CQBXID& id);
    // Loads the source first.
    CDeliveryNode(const CDeliveryNode& other);
    ~CDeliveryNode() override;

    CNode* Duplicate() const override { return new CDeliveryNode(*this); }
    NODETYPE GetNodeType() const override { return NT_DELIVERY; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    bool FillSearchKeyBody(CSearchKey& key) override;
    std::string NodeTypeName() const override { return "Delivery"; }
    int GetSearchElementType() const override { return 2; }
    int GetSearchContentType() const override { return 1; }
    bool IsChildCompatible(NODETYPE type) const override;

    // --- Texts of the content (loading on demand; a change notifies) ---------
    std::string GetGreetingText() const;
    void SetGreetingText(const std::string& text);
    std::string GetEndingText() const;
    void SetEndingText(const std::string& text);
    std::string GetNotes() const;
    void SetNotes(const std::string& text);
    std::string GetMailAccount() const;
    void SetMailAccount(const std::string& text);
    std::string GetTitle() const;
    void SetTitle(const std::string& text);
    std::string GetAutoEncryptPassword() const;
    void SetAutoEncryptPassword(const std::string& text);
    // Loads on demand.
    CEncryptionInfo& GetEncryptionInfo();
    const CEncryptionInfo& GetEncryptionInfo() const;

    // --- Names and addresses (always in memory) ---------------------------------
    const std::string& GetFirstName() const { return m_csFirstName; }
    void SetFirstName(const std::string& text);
    const std::string& GetLastName() const { return m_csLastName; }
    void SetLastName(const std::string& text);
    // «First Last», «First » or «Last»: a text of its own.
    std::string GetName() const;
    // Splits a full name into title, first and last name; null does nothing.
    void SetName(const char* pName);
    // The first letter of each name in capitals (names with "@" are left).
    void CapitalizeNames();
    const CStringListContent& GetAddresses() const { return m_Addresses; }
    // Appends the text as it stands.
    bool AddAddress(const std::string& text);
    // Replaces the whole list (one change of the delivery's settings when
    // it differs); the default stays on an entry equal to its text (as
    // FindAddress finds it), else there is none.
    void SetAddresses(const CStringList& addresses);
    // The entry equal to the text without case once the ends of the entry
    // are stripped of , ; < > " ' and blanks; nullopt when none is.
    std::optional<CStringList::const_iterator> FindAddress(const std::string& text) const;
    bool ContainAddress(const std::string& text) const { return FindAddress(text).has_value(); }
    // The default entry's text, or null.
    const std::string* GetDefaultAddress() const;
    // Null or empty clears it; else the trimmed text, appended when it is not
    // in the list, becomes the default.
    void SetDefaultAddress(const char* pText);
    // The contact as an address header text: its names (quoted when they
    // hold , . or ;) and the default address in angle brackets.
    std::string GetDefaultAddressWithName() const;

    // --- Switches ---------------------------------------------------------------------
    unsigned long GetDeliveryFlagsDWORD() const { return m_Flags.GetFlags(); }
    bool IsDeliveryFlag(unsigned long flag) const { return m_Flags.IsFlagOn(flag); }
    void SetDeliveryFlag(unsigned long flag, bool on);
    bool GetIncludeToAB() const { return IsDeliveryFlag(DF_INCLUDE_TO_AB); }
    void SetIncludeToAB(bool on) { SetDeliveryFlag(DF_INCLUDE_TO_AB, on); }
    bool IsRemoveLines() const { return IsDeliveryFlag(DF_REMOVE_LINES); }
    void SetRemoveLines(bool on) { SetDeliveryFlag(DF_REMOVE_LINES, on); }
    bool IsSendHTML() const { return IsDeliveryFlag(DF_SEND_HTML); }
    void SetSendHTML(bool on) { SetDeliveryFlag(DF_SEND_HTML, on); }
    bool IsAutoDecrypt() const { return IsDeliveryFlag(DF_AUTO_DECRYPT); }
    void SetAutoDecrypt(bool on) { SetDeliveryFlag(DF_AUTO_DECRYPT, on); }
    bool IsAutoJoinEmail() const { return IsDeliveryFlag(DF_AUTO_JOIN_EMAIL); }
    void SetAutoJoinEmail(bool on) { SetDeliveryFlag(DF_AUTO_JOIN_EMAIL, on); }
    bool IsAttachHTML() const { return IsDeliveryFlag(DF_ATTACH_HTML); }
    void SetAttachHTML(bool on) { SetDeliveryFlag(DF_ATTACH_HTML, on); }
    bool IsDeliveryReport() const { return IsDeliveryFlag(DF_DELIVERY_REPORT); }
    void SetDeliveryReport(bool on) { SetDeliveryFlag(DF_DELIVERY_REPORT, on); }
    bool IsShowExternalImages() const { return IsDeliveryFlag(DF_SHOW_EXTERNAL_IMAGES); }
    void SetShowExternalImages(bool on) { SetDeliveryFlag(DF_SHOW_EXTERNAL_IMAGES, on); }
    // The word as stored (group bits included), put in place silently.
    void SetStoredDeliveryFlags(unsigned long word);
    // The extra data of the item tree's block, put in place silently: the
    // switches, the names, the addresses and the default (found in the list,
    // else appended).
    void SetStoredExtraData(unsigned long flags, const std::string& first, const std::string& last,
                            const std::vector<std::string>& addresses, const std::string* pDefault);

    // --- Mail container ---------------------------------------------------------------------
    // With bFromOnly the sender decides, else the To field.
    bool AcceptMessage(const CMessage* pMessage, bool bFromOnly) override;
    // With auto-join, an unread message of the same kind and recipients
    // takes the new one (the reference then names it; false).
    bool PutMessage(CMessage*& pMessage) override;

    // --- Item behaviour -----------------------------------------------------------------------
    void SetIsEncrypted(bool on) override;
    void SetCaption(const std::string& caption) override;
    void CollectEMails(CStringSet& out) const override;
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    // The caption, else the names; collapsed with one message child that has
    // a subject, " - (subject)" behind.
    std::string GetTextForDisplayCaption(bool bQuote) const override;
    std::string GetBodyForSearch() override;
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CDeliveryNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    void LoadContent(CQBXStreamHelper& sh) override;
    void SaveContent(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;
    // The default address's index in the list, -1 for none.
    int GetDefaultAddressIndex() const;

    // Whether a secret set now outlives this run: the desktop's secret store
    // answers. Without it the secrets are kept only until the process ends;
    // they never go into the data file.
    static bool CanKeepSecrets();

    static bool CanCopyNodeData(const CNode& source);
    // From a topic (a caption that looks like an address becomes the
    // default address) or a delivery, with copies of the children.
    static FillingType CanFillFrom(const CNode& source);
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;

protected:
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;

private:
    // Relays the address list's changes as the delivery's settings.
    class CAddressOwner : public CContentOwner {
    public:
        explicit CAddressOwner(CDeliveryNode* pDelivery) : m_pDelivery(pDelivery) {}
        void OnContentChanged(QBX_NOTIFICATION, QBXNtf*) override;

    private:
        CDeliveryNode* m_pDelivery;
    };

    void Initialize();
    void Copy(const CDeliveryNode& other);
    void SetText(std::string& member, const std::string& text, bool bLoad);
    // The secrets of the content: read from the store (or the session's,
    // where the store did not answer) when they were kept there; saved into
    // it when they changed. False when the save is no data file of the
    // program (a copy that carries them along).
    void EnsureSecrets() const;
    bool SaveSecrets(const class CSaveLoad* pSaveLoad);
    // The four secrets in one text, each escaped, one a line.
    std::string SecretBundle() const;

    std::string m_csGreetingText;
    std::string m_csEndingText;
    std::string m_csNotes;
    std::string m_csMailAccount;
    std::string m_csTitle;
    std::string m_csAutoEncryptPassword;
    CEncryptionInfo m_EncryptionInfo;
    std::string m_csFirstName;
    std::string m_csLastName;
    CAddressOwner m_AddressOwner {this};
    CStringListContent m_Addresses;
    int m_nDefaultAddress = -1;
    CDeliveryNodeFlags m_Flags;
    // The secrets are to be read from the store (the file held none).
    mutable bool m_bSecretsPending = false;
    // The secrets changed since they were last kept in or read from the store.
    bool m_bSecretsChanged = true;
};
