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

#include <string>
#include <vector>

class CQBXStreamHelper;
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
    bool GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format) override
    {
        return GetAsDataSourceRaw(pSource, format);
    }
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
    void SetKeptPlainText(const std::string& text) { m_csPlainText = text; }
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
    void Construct();
    // The form-reply flag of a note read from a stream joins the reply notes.
    void RegisterFormReply();

    CMsgData m_Data {CMsgData::MDT_RTF};
    std::string m_csPlainText;
    CExternalData m_ExternalData;
    CNoteFlags m_NoteFlags;
};
