// CMessage: the mail part of an e-mail item: the header fields of one
// message (addresses as header texts, subject, time, the received header
// block, the path of its ".eml" source), its message flags and the
// operations that read addresses and names out of header texts. It is never
// made on its own: the e-mail item (CEmailNode) derives from it and adds the
// body. The mailer fills it, the containers read it to file it, the
// Selector shows its row. The thread that owns the model uses it.
//
// Address fields hold header text as it stands: entries separated by ","
// or ";", each a display name and an address in angle brackets, or an
// address alone; quoted parts are allowed.
//
// Setters that users see compare first (texts with case), open one
// property-changed event (ET_PROPERTY_CHANGED) with their property, make the
// change and mark the item dirty; the flag setters raise their event on
// every call, SetSending only on a change, and need a document ("pQBX!=NULL",
// source "Message").
//
// Node stream (common extra data), v the stream version:
//   int32 path marker (1 when there is an ".eml" path)   v >= 1005
//   texts DefCodePage, To, From, CC, BCC, ReplyTo, ReturnReceiptTo, Subject
//   8 bytes Time (seconds since 1970)
//   int32 UniqueId, int32 the flag word (group bit 0x2000000 included)
//   texts Headers, ReadNotification
//   text EMLFilePath                                     marker bit 0 set
// Loading clears the sending flag: no loaded message counts as being sent.
// From data-file version 1103 the same fields are the item tree's PBMessage.
#pragma once

#include "corestore/kinds/RecipientsNode.h"
#include "corestore/texts/DocData.h"
#include "corestore/tree/Flags.h"
#include "platform/wintypes/timetypes.h"

#include <list>
#include <string>
#include <vector>

class CEncryptionInfo;
class CDeliveryList;

class CMessage : public CRecipientsNode, public CDocDataOwner {
public:
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    static constexpr unsigned long MF_WAS_SENT = 0x2000002;
    static constexpr unsigned long MF_INCOMING = 0x2000004;
    static constexpr unsigned long MF_SENDING_FAILED = 0x2000008;
    static constexpr unsigned long MF_AUTO_ENCRYPTED = 0x2000010;
    static constexpr unsigned long MF_AUTO_DECRYPTED = 0x2000020;
    static constexpr unsigned long MF_SENDING = 0x2000040;
    static constexpr unsigned long MF_FORWARDED = 0x2000080;
    static constexpr unsigned long MF_DELIVERY_REPORT = 0x2000100;
    // Received from bytes that were no well-formed message: filed as other
    // mail readers read them, the bytes kept as its source.
    static constexpr unsigned long MF_MALFORMED = 0x2000200;
    // The group bit, which the word holds too (an empty word is this).
    static constexpr unsigned long kMessageFlagsGroup = 0x2000000;
    // The ".eml" path travels in the node stream from this version on.
    static constexpr int SV_EML_PATH = 1005;

    ~CMessage() override = default;

    // --- Fields ------------------------------------------------------------------
    std::string GetFrom() const { return m_csFrom; }
    std::string GetTo() const override { return m_csTo; }
    std::string GetCC() const override { return m_csCC; }
    std::string GetBCC() const override { return m_csBCC; }
    std::string GetReplyTo() const { return m_csReplyTo; }
    std::string GetReturnReceiptTo() const { return m_csReturnReceiptTo; }
    std::string GetSubject() const { return m_csSubject; }
    std::string GetCurCodePage() const { return m_csCurCodePage; }
    const std::string& GetDefCodePage() const { return m_csDefCodePage; }
    const std::string& GetHeaders() const { return m_csHeaders; }
    const std::string& GetReadNotification() const { return m_csReadNotification; }
    const std::string* GetFromPtr() const { return &m_csFrom; }
    const std::string* GetToPtr() const { return &m_csTo; }
    const std::string* GetCCPtr() const { return &m_csCC; }
    const std::string* GetBCCPtr() const { return &m_csBCC; }
    const std::string* GetReplyToPtr() const { return &m_csReplyTo; }
    const std::string* GetReturnReceiptToPtr() const { return &m_csReturnReceiptTo; }
    const std::string* GetSubjectPtr() const { return &m_csSubject; }
    const std::string& GetEMLFilePath() const { return m_csEMLFilePath; }
    const CTime& GetTime() const { return m_Time; }
    std::int32_t GetUniqueId() const { return m_nUniqueId; }
    std::int32_t GetAccountID() const { return m_nAccountID; }
    std::int32_t GetMessageIndex() const { return m_nMessageIndex; }

    // Plain: no event, the item stays as clean as it was.
    void SetDefCodePage(const std::string& text) { m_csDefCodePage = text; }
    void SetCurCodePage(const std::string& text) { m_csCurCodePage = text; }
    void SetHeaders(const std::string& text) { m_csHeaders = text; }
    void SetReadNotification(const std::string& text) { m_csReadNotification = text; }
    void SetReturnReceiptTo(const std::string& text) { m_csReturnReceiptTo = text; }
    void SetEMLFilePath(const std::string& path) { m_csEMLFilePath = path; }
    void SetAccountID(std::int32_t id) { m_nAccountID = id; }
    void SetMessageIndex(std::int32_t index) { m_nMessageIndex = index; }

    // With an event (EP_SUBJECT ... EP_TIME) and a dirty mark, only on a
    // change.
    void SetSubject(const std::string& text);
    void SetFrom(const std::string& text);
    void SetTo(const std::string& text) override;
    void SetCC(const std::string& text) override;
    void SetBCC(const std::string& text) override;
    void SetReplyTo(const std::string& text);
    void SetTime(const CTime& time);

    // --- Flags ---------------------------------------------------------------------
    bool IsMessageFlag(unsigned long flag) const { return m_MessageFlags.IsFlagOn(flag); }
    unsigned long GetMessageFlagsDWORD() const { return m_MessageFlags.GetFlags() | kMessageFlagsGroup; }
    bool IsWasSent() const { return IsMessageFlag(MF_WAS_SENT); }
    bool IsIncoming() const { return IsMessageFlag(MF_INCOMING); }
    bool IsSendingFailed() const { return IsMessageFlag(MF_SENDING_FAILED); }
    bool IsAutoEncrypted() const { return IsMessageFlag(MF_AUTO_ENCRYPTED); }
    bool IsAutoDecrypted() const { return IsMessageFlag(MF_AUTO_DECRYPTED); }
    bool IsSending() const { return IsMessageFlag(MF_SENDING); }
    bool IsForwarded() const { return IsMessageFlag(MF_FORWARDED); }
    bool IsDeliveryReport() const { return IsMessageFlag(MF_DELIVERY_REPORT); }
    bool IsMalformed() const { return IsMessageFlag(MF_MALFORMED); }
    // One event each call (EP_SENT, EP_INCOMING, ...), changed or not.
    void SetWasSent(bool on);
    void SetIncoming(bool on);
    void SetSendingFailed(bool on);
    void SetDeliveryReport(bool on);
    void SetAutoEncrypted(bool on);
    void SetAutoDecrypted(bool on);
    void SetForwarded(bool on);
    // Only on a change: EP_SENDING on the message, the flag, then every
    // ancestor's count of outbound mail below it follows.
    void SetSending(bool on);
    // Set while a received message is filed, before anyone sees the item:
    // silently.
    void SetMalformed(bool on);
    // The word as stored (group bit included), put in place silently.
    void SetStoredMessageFlags(unsigned long word);
    // The header fields as stored, put in place silently.
    void SetStoredHeaderFields(const std::string& to, const std::string& from, const std::string& cc,
                               const std::string& bcc, const std::string& replyTo, const std::string& subject,
                               const CTime& time, std::int32_t nUniqueId);

    // --- Addresses -------------------------------------------------------------------
    // One address entry: its two name parts (last name first when the first
    // word ends with a comma) and its address without angle brackets.
    static void ParseFromField(const std::string& field, std::string& first, std::string& second,
                               std::string& address);
    // Appends the address of every entry of To and, unless bToOnly, of CC and
    // BCC; entries without an address are left out.
    void GetAddresses(std::vector<std::string>& list, bool bToOnly) const;
    // To, then ", " and each recipient kept as a child item under "To".
    std::string GetAllRecipients() const;
    // The document's deliveries of the message's addresses, each once.
    void GetDeliveryList(std::list<CNode*>& deliveries) const;
    // Names for the greeting of a reply; false when none were found.
    bool GetRecipientNames(std::string& first, std::string& last, std::string& title) const;
    // The sender's delivery item (the one of the From address) lets its
    // mail show web pictures; false outside a document.
    bool IsSenderShowingExternalImages() const;
    // The address of the first mail account of the document found in To,
    // CC or BCC; empty when none is.
    std::string GetToAccountAddress() const;
    std::string GetReplySubject() const;
    // Whether the recipients' deliveries agree on their encryption settings
    // (info then holds them; reset to none when they do not).
    bool MustDoAutoEncrypt(CEncryptionInfo& info) const;

    // --- Item behaviour ------------------------------------------------------------------
    std::string NodeTypeName() const override { return "Message"; }
    bool IsMessage() const override { return true; }
    bool CanRetainEditState() const override { return true; }
    // The caption, else the subject.
    std::string GetTextForDisplayCaption(bool bQuote) const override;
    std::string GetCaptionForSearch() const override { return GetTextForDisplayCaption(false); }
    // The row: the cells of the parent's visible grid columns, a tab, the
    // caption; without such a header the display text.
    std::string GetDisplayCaption(bool bTabsToSpaces) const override;
    // The element's, then the subject and the non-empty address fields.
    std::string GetItemInfo() const override;
    void CollectEMails(CStringSet& out) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    // Subjects joined with " + ".
    virtual void Join(CMessage& other);
    // The source's text into this item's text; false without one.
    using CDocDataOwner::CopyDocData;
    bool CopyDocData(const CNode& source);
    // A child captioned neither "To" nor "Done".
    bool HasQuillboxAttachments() const;

    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;

protected:
    CMessage();
    explicit CMessage(const CQBXID& id);
    // Everything but UniqueId, ReadNotification and ReturnReceiptTo.
    CMessage(const CMessage& other);

    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    bool IsOutboundMail() const override { return IsSending(); }

private:
    void Construct();
    // The pattern of the text setters.
    void SetField(std::string& field, const std::string& text, ELEM_PROPERTY property);
    // The pattern of the flag setters.
    void SetFlag(unsigned long flag, bool on, ELEM_PROPERTY property);
    CQBX* RequireDocument() const;
    std::string GetCell(int field) const;

    std::int32_t m_nUniqueId = 0;
    std::string m_csDefCodePage;
    std::string m_csCurCodePage;
    std::string m_csHeaders;
    std::string m_csReadNotification;
    std::string m_csTo;
    std::string m_csFrom;
    std::string m_csCC;
    std::string m_csBCC;
    std::string m_csReplyTo;
    std::string m_csReturnReceiptTo;
    std::string m_csSubject;
    std::string m_csEMLFilePath;
    CTime m_Time;
    std::int32_t m_nAccountID = -1;
    std::int32_t m_nMessageIndex = -1;
    CMessageFlags m_MessageFlags;
};

// A file name made from an item: its caption, or the name part of a
// data-file item's path (or an image item's caption taken as a path),
// without extension. Empty for no item and for a name that holds one of
// \ / : * ? " < > |, a control character, or is "." or "..".
std::string CaptionToFileName(const CElement* pElement);
