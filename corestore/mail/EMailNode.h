// CEmailNode: the e-mail item, the header data of CMessage with a body (an
// item text with the pictures and files embedded in it), in three kinds by
// the form of the body: NT_EMAIL (9, plain text), NT_EMAIL_10 (HTML) and
// NT_EMAIL_11 (RTF), each shown as "E-Mail". CEMailFormat: the switches that
// say which header fields an e-mail shows. The thread that owns the model
// uses them.
//
// Node stream: common extra data = the message's, int32 the e-mail flag
// word (group bits 0x3000000 included), text: the body's plain text from
// version 1004 on (empty below); content = the element's, then the body's
// record. From data-file version 1103 the extra data is the item tree's
// PBEmail block.
#pragma once

#include "corestore/mail/Message.h"
#include "corestore/texts/MsgData.h"
#include "corestore/tree/CopyingOptions.h"
#include "corestore/tree/Flags.h"

#include <string>
#include <utility>

class CAttachmentNode;
class CImageNode;
class CIniFile;
class CNoteNode;

class CEmailNode : public CMessage {
public:
    static constexpr unsigned long EF_CONFIRM_READING = 0x3000001;
    static constexpr unsigned long EF_SHOW_EXTERNAL_HTML_IMAGES = 0x3000002;
    static constexpr unsigned long kEmailFlagsGroup = 0x3000000;
    // The body's plain text travels in the extra data from this version on.
    static constexpr int SV_PLAIN_TEXT_IN_EXTRA = 1004;

    // A new message of the kind, its body of the kind's form.
    explicit CEmailNode(NODETYPE type);
    // For loading: the body's form comes with the data.
    CEmailNode(NODETYPE type, const CQBXID& id);
    // Loads the source first; the body, its objects and the flag word.
    CEmailNode(const CEmailNode& other);
    ~CEmailNode() override = default;

    CNode* Duplicate() const override { return new CEmailNode(*this); }
    NODETYPE GetNodeType() const override { return m_eType; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "E-Mail"; }
    bool IsChildCompatible(NODETYPE type) const override;
    bool CanSendDeliveryReport() const override { return true; }
    int GetSearchElementType() const override { return 20; }
    unsigned GetSearchEmailConditions() const override;
    // The header fields, the subject and the body as the key's scope allows;
    // never the body of an encrypted message.
    bool FillSearchKeyBody(CSearchKey& key) override;

    // --- Body ---------------------------------------------------------------------
    // Loading on demand.
    CMsgData& GetData();
    const CMsgData& GetData() const;
    CTXAttachments& GetAttachments() { return GetData().GetAttachments(); }
    const CTXAttachments& GetAttachments() const { return GetData().GetAttachments(); }
    const CDocData* GetDocData() const override { return &m_Data; }
    // The kept plain text (the copy while the body is not loaded).
    const std::string& GetBodyPtr() const { return m_csPlainText; }
    std::string GetPlainText() const override;
    // The caption line, then the header lines, the body label and the plain
    // text, indented by the level.
    std::string GetAsText_Body(int level) const override;
    void SetPlainText(const std::string& text);
    void SetBodyAsPlainText(std::string text) override;
    bool IsNeedCheckPlainText() const override;
    bool CheckPlainText() override;
    void FreeContent() override;

    // --- Flags ------------------------------------------------------------------------
    unsigned long GetEmailFlagsDWORD() const { return m_EmailFlags.GetFlags() | kEmailFlagsGroup; }
    bool IsConfirmReading() const { return m_EmailFlags.IsFlagOn(EF_CONFIRM_READING); }
    void SetConfirmReading(bool on);
    bool IsShowExternalHTMLImages() const { return m_EmailFlags.IsFlagOn(EF_SHOW_EXTERNAL_HTML_IMAGES); }
    // Announces EP_ITEM_DATA.
    void SetShowExternalHTMLImages(bool on);
    void SetStoredEmailFlags(unsigned long word);

    // --- Kinds --------------------------------------------------------------------------
    // Changes the kind and the body's form together; embedded files leave an
    // RTF or plain body going to HTML, and an RTF body going to plain text,
    // as attachment children. Raises for a kind other than 9 to 11; without a
    // document ("pQBX") nothing changes.
    void SetNodeType(NODETYPE type);
    // A child captioned "To".
    bool IsBulkEmail() const;
    // Turns the embedded files into children (attachments, or topics named
    // after them), the last first, each appended.
    void MoveAttachmentsToSelector(bool bAsTopics);
    // Copies of the other's children and its embedded objects.
    void CopyAttachments(const CEmailNode& source);
    // With bAppend the source's objects join the body; else their files are
    // copied into the item's attachment folder (never overwriting). False
    // when a file could not be copied.
    bool CopyTXAttachments(const CMsgData& source, bool bAppend);
    void Join(CMessage& other) override;

    // --- Item behaviour -------------------------------------------------------------------
    bool GetBoolProperty(ELEM_PROPERTY property) const override;
    void SetBoolProperty(ELEM_PROPERTY property, bool value) override;
    void CollectEMails(CStringSet& out) const override;
    // The message's, the ".eml" path while the file is there, the headers.
    std::string GetItemInfo() const override;
    bool GetTextContents(std::string& out) override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    // Stamps of the options' markers into the body of a template's copy.
    void ProcessTemplateStamps() override;
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CEmailNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;

    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;
    void SaveContent(CQBXStreamHelper& sh) override;
    void LoadContent(CQBXStreamHelper& sh) override;

    // --- Changing another item into an e-mail -------------------------------------------
    // Topics and their special kinds, the recycle bin, notes, e-mails,
    // images and attachments. Except from an e-mail the item keeps its own
    // caption; the source's caption becomes the recipient or the subject.
    static FillingType CanFillFrom(const CNode& source);
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    virtual bool FillFromEmail(const CEmailNode& email, const CCopyingNodesOptions* pOptions);
    // The kind follows the source's.
    virtual bool CopyEmailData(const CEmailNode& email, const CCopyingNodesOptions* pOptions);
    virtual bool FillFromNote(const CNoteNode& note, const CCopyingNodesOptions* pOptions);
    // The note's text, converted back to the e-mail's own form.
    virtual bool CopyNoteData(const CNoteNode& note, const CCopyingNodesOptions* pOptions);
    virtual bool FillFromAttachment(const CAttachmentNode& attachment);
    // An RTF e-mail embeds the file in its text, another takes a copy of
    // the item as a child.
    virtual bool CopyAttachmentData(const CAttachmentNode& attachment);
    virtual bool FillFromImage(const CImageNode& image);
    virtual bool CopyImageData(const CImageNode& image);
    virtual bool FillFromCollection(const CElement& collection);
    // The source's children become the e-mail's.
    virtual bool CopyCollectionData(const CElement& collection);
    // A text with "@" becomes the recipient, any other the subject.
    void SetToOrSubject(const std::string& text);

    // --- Appending -------------------------------------------------------------------------
    // An item text or a text indented by the level: the host builds an RTF
    // body; a plain body is appended to here; an HTML body gives false.
    bool AppendMsgData(const CMsgData& data, int nLevel);
    bool AppendText(const std::string& text, int nLevel);
    // An empty plain-text e-mail with its mail fields; the ".eml" source
    // becomes an attachment child, but only from inside the program's
    // mail folders. Always true.
    bool ConvertToSafeRepresentation() override;

    // The kept plain text as the item tree stores it.
    void SetKeptPlainText(std::string text) { m_csPlainText = std::move(text); }

protected:
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;

private:
    void Construct();
    static CMsgData::Type BodyTypeOf(NODETYPE type);
    // The test and the copy of every fill member; a failure raises "bRes".
    bool FillByCopy(const CNode& source);
    // The common data, the mail fields and the text of the source with
    // the e-mail's own caption kept; the source's caption goes to the
    // recipient or the subject.
    void CopyCommonDataKeepingCaption(const CElement& source, const CCopyingNodesOptions* pOptions);
    // An RTF e-mail takes the attachment or picture as an object of its
    // text, through a note; another a copy of the item as a child.
    bool EmbedOrAddCopy(const CElement& source, bool bPicture);
    // The item's attachment folder, set on the body for a change of form.
    std::string AttachmentFolder() const;

    CMsgData m_Data;
    std::string m_csPlainText;
    CEmailNodeFlags m_EmailFlags;
    NODETYPE m_eType;
};

class CEMailFormat {
public:
    CEMailFormat() { SetDefs(); }
    void SetDefs();
    bool IsValid() const;
    // The eight switches under prefix + "_Subject", "_From", "_To", "_Cc",
    // "_Bcc", "_ReplyTo", "_Time", "_Sent"; a missing time or sent key reads
    // as not shown.
    void Serialize(CIniFile& ini, const std::string& prefix);

    std::int32_t HaveSubject() const { return m_nHaveSubject; }
    std::int32_t HaveFrom() const { return m_nHaveFrom; }
    std::int32_t HaveTo() const { return m_nHaveTo; }
    std::int32_t HaveCc() const { return m_nHaveCc; }
    std::int32_t HaveBcc() const { return m_nHaveBcc; }
    std::int32_t HaveReplyTo() const { return m_nHaveReplyTo; }
    std::int32_t HaveTime() const { return m_nHaveTime; }
    std::int32_t HaveSent() const { return m_nHaveSent; }
    void SetHaveSubject(std::int32_t v) { m_nHaveSubject = v; }
    void SetHaveFrom(std::int32_t v) { m_nHaveFrom = v; }
    void SetHaveTo(std::int32_t v) { m_nHaveTo = v; }
    void SetHaveCc(std::int32_t v) { m_nHaveCc = v; }
    void SetHaveBcc(std::int32_t v) { m_nHaveBcc = v; }
    void SetHaveReplyTo(std::int32_t v) { m_nHaveReplyTo = v; }
    void SetHaveTime(std::int32_t v) { m_nHaveTime = v; }
    void SetHaveSent(std::int32_t v) { m_nHaveSent = v; }

private:
    std::int32_t m_nHaveSubject = 1;
    std::int32_t m_nHaveFrom = 1;
    std::int32_t m_nHaveTo = 1;
    std::int32_t m_nHaveCc = 1;
    std::int32_t m_nHaveBcc = 1;
    std::int32_t m_nHaveReplyTo = 1;
    std::int32_t m_nHaveTime = 1;
    std::int32_t m_nHaveSent = 1;
};
