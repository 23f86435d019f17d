// CNoteNode: the note, item kind NT_NOTE ("Note"): a leaf holding a piece of rich
// text (a CMsgData body, RTF when new, with its embedded objects), the plain
// text kept while the body is not loaded, a reference to an external file
// and a flag word of its own (group 0x8000000, stored whole with bit 27).
// It offers its text to the clipboard as RTF and as plain text, tells the
// properties box its text statistics, and shows the start of its text as its
// caption when it has none. The thread that owns the model uses it.
//
// Node stream: common extra data = external data record, text (the plain
// text from version 1004, empty below), int32 note flags; content = the
// body's record (with its plain text inside below 1004). From data-file
// version 1103 the extra data is the item tree's PBNote block instead.
#pragma once

#include "corestore/tree/Element.h"
#include "corestore/texts/ExternalData.h"
#include "corestore/tree/Flags.h"
#include "corestore/texts/MsgData.h"
#include "corestore/tree/CopyingOptions.h"
#include "corestore/tree/NodeVector.h"

#include <string>
#include <utility>
#include <vector>

class CQBXStreamHelper;
class CAttachmentNode;
class CCalendarTaskNode;
class CDeliveryNode;
class CEmailFilterNode;
class CEmailNode;
class CFormBase;
class CGroupDeliveryNode;
class CImageNode;
class CReportNode;
class CRTFFontCommand;
class CWebPageNode;
using HGLOBAL = HANDLE;

class CNoteNode : public CElement, public CDocDataOwner {
public:
    static constexpr unsigned long NF_FORM_REPLY = 0x8000001;
    static constexpr unsigned long NF_HAS_RULER = 0x8000002;
    static constexpr unsigned long NF_DELIMITED = 0x8000008;
    static constexpr unsigned long kInitialNoteFlags = 0x8000000;
    // The body's plain text travels in the extra data from this version on.
    static constexpr int SV_PLAIN_TEXT_IN_EXTRA = 1004;

    CNoteNode();
    explicit CNoteNode(const CQBXID& id);
    // Loads the source first; copies its body, external data, both flag
    // words and its embedded objects.
    CNoteNode(const CNoteNode& other);
    ~CNoteNode() override = default;

    CNode* Duplicate() const override { return new CNoteNode(*this); }
    NODETYPE GetNodeType() const override { return NT_NOTE; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Note"; }
    bool IsExpandable() const override { return false; }
    bool IsChildCompatible(NODETYPE) const override { return false; }
    bool CanMoveChildren() const override { return false; }
    bool CanRetainEditState() const override { return true; }
    int GetSearchElementType() const override { return 1; }
    // The plain text (the kept one while not loaded); nothing when encrypted.
    bool FillSearchKeyBody(CSearchKey& key) override;
    // Nothing but the form reply while the document is writable, and that
    // only when the note is not read-only; others as the element decides.
    bool CanChangeProperty(ELEM_PROPERTY property) const override;
    // Copies the other note's parts as the copy constructor does, without
    // loading it.
    void Copy(const CNoteNode& other);

    // --- Body and text ---------------------------------------------------------------
    // Loads the content first.
    CMsgData& GetData();
    const CMsgData& GetData() const;
    const CDocData* GetDocData() const override { return &m_Data; }
    CTXAttachments& GetAttachments() { return m_Data.GetAttachments(); }
    long GetCaretPos();
    void SetCaretPos(long nPos);
    // The stamping markers of a note made from a template replaced by the
    // host's texts (time, date, count, address); the caret marker becomes a
    // blank and the caret, and the note then keeps its edit state.
    void ProcessTemplateStamps() override;
    // The kept text while not fully loaded, else the body's.
    std::string GetPlainText() const override;
    // The kept text while not fully loaded, else null.
    const std::string* GetPlainTextPtr() const;
    void SetPlainText(const std::string& text);
    // The text becomes a plain-text body.
    void SetBodyAsPlainText(std::string text) override;
    // The text someone wrote becomes the body: every line end ("\r\n", a
    // lone "\r" or "\n") becomes the carriage return the program's texts
    // use, and the body keeps its kind (a new note's is RTF), made from the
    // text. Loads the content first; the plain text follows
    // (QN_BODY_PLAIN_TEXT).
    void SetText(const std::string& text);
    // The plain text cut at every line end, the empty lines at its end left
    // out; none for an empty text.
    std::vector<std::string> GetTextLines() const;
    bool GetTextContents(std::string& out) override;
    // What follows the first occurrence of the mark to the end of the text;
    // false for an empty mark, a mark not found or nothing behind it.
    virtual bool FindDataAfterMark(const std::string& mark, std::string& data) const;

    // --- Flags --------------------------------------------------------------------------
    unsigned long GetNoteFlags() const { return m_NoteFlags.GetFlags(); }
    bool IsNoteFlag(unsigned long flag) const { return m_NoteFlags.IsFlagOn(flag); }
    bool IsFormReply() const { return IsNoteFlag(NF_FORM_REPLY); }
    // Whether, unread, it offers a search of its text all it would offer
    // read: the tree keeps its plain text, which its stream holds again.
    bool IsSearchTextKept() const { return !IsFullyLoaded() && !m_csPlainText.empty() && !IsFormReply(); }
    bool HasRuler() const { return IsNoteFlag(NF_HAS_RULER); }
    bool IsNoteDelimited() const { return IsNoteFlag(NF_DELIMITED); }
    // False when unchanged; else, inside an ET_PROPERTY_CHANGED with EP_FORM_REPLY, the
    // flag and the document's reply notes change. Raises "pQBX!=NULL".
    bool SetFormReply(bool on);
    void SetHasRuler(bool on) { on ? m_NoteFlags.SetFlagOn(NF_HAS_RULER) : m_NoteFlags.SetFlagOff(NF_HAS_RULER); }
    void SetNoteDelimited(bool on) { on ? m_NoteFlags.SetFlagOn(NF_DELIMITED) : m_NoteFlags.SetFlagOff(NF_DELIMITED); }

    // --- Data transfer ------------------------------------------------------------------
    // The document's "Rich Text Format" first for an RTF body, then CF_TEXT.
    void GetAvailableFORMATETCs(CFORMATETCVector& formats) const override;
    // The medium must come empty and the request must allow global memory;
    // another format is traced and refused.
    bool RenderData(const FORMATETC& format, STGMEDIUM& medium) override;
    // The unzipped RTF body in a new movable block; false without one.
    bool CopyNoteRichTextFormat(HGLOBAL& hGlobal) const;
    // The plain text with CR LF line ends and a zero byte; false when empty.
    bool CopyNoteText(HGLOBAL& hGlobal) const;
    // The RTF body (format 0 or the RTF format) and the text (0 or CF_TEXT);
    // true when anything was put.
    bool GetAsDataSourceRaw(COleDataSource* pSource, CLIPFORMAT format) const;
    // Through the host, a temporary note of the caption with the body one
    // level deeper; without a rich-text service the note's own formats.
    bool GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format) override;
    // The caption line and the plain text, indented by the level.
    std::string GetAsText_Body(int level) const override;
    // The registered number of "Rich Text Format".
    static CLIPFORMAT GetRTFFormat();

    // --- Display --------------------------------------------------------------------------
    // The caption; without one, when "SelectorLiteralCaptions" is on, the
    // first line of the text (white space, and with "SelectorSkipNonAlpha"
    // everything but letters and a time's AM or PM, skipped first), a quote
    // in front when asked.
    std::string GetTextForDisplayCaption(bool bQuote) const override;
    // The element's information and the text statistics.
    std::string GetItemInfo() const override;

    // --- External data ------------------------------------------------------------------
    bool IsExternalData() const override { return m_ExternalData.IsExfExternal(); }
    CExternalData* GetExternalData() override { return &m_ExternalData; }
    const CExternalData* GetExternalData() const override { return &m_ExternalData; }

    // The caption's addresses, then those of the text.
    void CollectEMails(CStringSet& out) const override;

    // Kinds a note can be made of by appending (Parts of other kinds follow
    // their own rules): topics, data files, notes, dividers, deliveries,
    // group deliveries, filters, e-mail, calendars, databases, forms, HTML
    // notes, recycle bins, web pages, images, attachments, folder links,
    // file managers, file links, reports, OLE objects, transporters, inboxes
    // and sent items.
    static bool CanAppend(const CNode* pNode);
    // Every child of the first collection, recursively, can be appended;
    // raises "NULL != pNode" for a missing child.
    static bool CanAppendChildren(const CNode* pNode);
    // An element that is a topic, a note, a recycle bin, a report, a
    // transporter, an inbox or sent items.
    static bool CanCopyNodeData(const CNode* pNode);
    // The item's disk estimate less the body's.
    unsigned GetDiskSizeEstimateWithoutMsgData(bool bUnused) const;

    // --- Changing items into a note ---------------------------------------------------------
    // A readable rendering of the source and, for containers, of its
    // descendants goes into the body: on an RTF body through the host's
    // rich-text build (without a host a fresh body is made plain text), on a
    // plain body as indented lines. An HTML body takes nothing.
    static FillingType CanFillFrom(const CNode& source);
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    // One item at the level (-1: the item the note is made of, whose
    // caption is the note's); the progress is stepped after it.
    virtual bool Append(const CNode& item, int nLevel, const CCopyingNodesOptions* pOptions);
    // The items and their descendants (one level deeper each), skipping the
    // kinds that cannot be appended; folder links, databases and forms give
    // their own rendering only.
    virtual bool AppendNodes(const CNodeVector& items, int nLevel, const CCopyingNodesOptions* pOptions);
    virtual bool AppendChildren(const CNode& item, int nLevel, const CCopyingNodesOptions* pOptions);
    // Several items at level 0 in one rich-text build (the clipboard's note).
    bool FillByNodes(const CNodeVector& items);

    virtual bool AppendTopic(const CElement& topic, int nLevel);
    // Data-file items, calendars, calendar topics and recycle bins.
    virtual bool AppendFile(const CElement& item, int nLevel);
    virtual bool AppendNote(const CNoteNode& note, int nLevel);
    virtual bool AppendDivider(const CElement& divider, int nLevel);
    virtual bool AppendDelivery(const CDeliveryNode& delivery, int nLevel);
    virtual bool AppendGroupDelivery(const CGroupDeliveryNode& group, int nLevel);
    virtual bool AppendEmailFilter(const CEmailFilterNode& filter, int nLevel);
    virtual bool AppendEMail(const CEmailNode& email, int nLevel, const CCopyingNodesOptions* pOptions);
    virtual bool AppendCalendarTask(const CCalendarTaskNode& task, int nLevel);
    virtual bool AppendImage(const CImageNode& image, int nLevel);
    virtual bool AppendAttachment(const CAttachmentNode& attachment, int nLevel);
    virtual bool AppendDB(const CFormBase& database, int nLevel);
    virtual bool AppendForm(const CFormBase& form, int nLevel);
    virtual bool AppendWebPage(const CWebPageNode& page, int nLevel);
    // With captions only in the options, the report's caption alone.
    virtual bool AppendReport(const CReportNode& report, int nLevel, const CCopyingNodesOptions* pOptions = nullptr);

    // --- Assembling the body -------------------------------------------------------------------
    // Lone carriage returns get their line feeds. RTF: the host appends it
    // (code 2); plain: indented by level tabs and put on a line of its own.
    bool AppendText(const std::string& text, int nLevel, const CRTFFontCommand* pFont);
    // A text without line ends whose tabs separate cells (code 9 on RTF).
    bool AppendTableRow(const std::string& text, int nLevel, const CRTFFontCommand* pFont);
    // AppendText in a rich-text build of its own.
    bool SingleAppendText(const std::string& text, int nLevel, int nLevelCount, const CRTFFontCommand* pFont);
    // Another body: merged by the host on RTF, its plain text less one
    // trailing line end on plain.
    bool AppendMsgData(const CMsgData& data, int nLevel);
    // The element's caption in its caption's look, as a table row when it
    // holds a tab.
    bool AppendCaption(const CElement& element, int nLevel);
    // The embedded files of another body copied into the note's attachment
    // folder (never over a file there) and added to its body at their own
    // places, behind a line end put before the RTF. Raises "pSL!=NULL"
    // outside a data file and "Cannot copy file to the attachment folder".
    bool CopyDocAttachments(const CMsgData& source, bool bUnused);

    // --- Comparison, sizes, loading ---------------------------------------------------------
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    // A move into another data file carries the text's embedded files
    // (the body's phases), then the children's.
    void PrepareMoveToAnotherFile() override;
    void CommitMoveToAnotherFile() override;
    void RollbackMoveToAnotherFile() override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CNoteNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    // The body's plain text is kept and the body emptied.
    void FreeContent() override;
    bool IsNeedCheckPlainText() const override;
    bool CheckPlainText() override;
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;

    // The note's parts of its node stream. Saving the extra data asserts
    // "IsFullyLoaded ()".
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;
    // The element's part, then the body.
    void SaveContent(CQBXStreamHelper& sh) override;
    // The element's part, then the body; failures of the body are reported
    // to the user, and the kept text then stays (the item is marked
    // corrupted on load).
    void LoadContent(CQBXStreamHelper& sh) override;
    // The element's check, the body's (CMsgData::CheckBody) and the
    // embedded files' streams.
    void CheckContent(CSaveLoad& file, std::vector<std::string>& faults) const override;

    // The three values of the item tree's block.
    const std::string& GetKeptPlainText() const { return m_csPlainText; }
    void SetKeptPlainText(std::string text) { m_csPlainText = std::move(text); }
    void SetNoteFlagsWord(unsigned long word) { m_NoteFlags = word; }

    // Counts of the statistics: paragraphs (holding a word), words,
    // characters without and with blanks; one pass, characters counted.
    struct TextStatistics {
        long nParagraphs = 0;
        long nWords = 0;
        long nChars = 0;
        long nCharsWithSpaces = 0;
    };
    static TextStatistics CountText(const std::string& text);
    // "\r\n", a lone CR and a lone LF all become the line end ("\r\n"
    // unless another is given).
    static std::string UniformLineEnds(const std::string& text, const char* pLineEnd = "\r\n");

private:
    // The level a step uses: none on a delimited note.
    int BuildLevel(int nLevel) const;
    bool IsSummaryCaptionsOnly() const;
    // The "NoteDelimiter" line on a delimited note; nothing on another.
    bool AppendDelimiter(int nLevel);
    // The caption rule and the labelled lines of deliveries and filters.
    bool AppendFieldList(const CElement& item, int nLevel, std::string text);
    // The caption, then on RTF the object itself for the host to place.
    bool AppendCaptionedObject(const CElement& item, int nLevel, std::int32_t nCode, const void* pObject);
    bool AppendTable(const CFormBase& form, int nLevel, bool bHasParts);

    void Construct();
    // The form-reply flag of a note read from a stream joins the reply notes.
    void RegisterFormReply();

    CMsgData m_Data {CMsgData::MDT_RTF};
    std::string m_csPlainText;
    CExternalData m_ExternalData;
    CNoteFlags m_NoteFlags;
};
