// CMsgData: the text of an item (a note's body, a report's, an e-mail
// message's, a message-valued field's): plain text, RTF or HTML held as bytes,
// zipped from 65535 bytes on; beside it the plain-text rendering of a rich
// body (for search and display), an optional default font and the pictures
// and files embedded in the text. It converts its body between the kinds
// through the RTF library and the RTF/HTML converter, and writes itself into
// an item's node stream. Every change tells the owning item:
// QN_BODY_PLAIN_TEXT the plain text, QN_BODY_TYPE the kind, QN_BODY_DATA the
// body. One thread at a time uses a text (each
// thread converts with converters of its own).
//
// Body bytes: plain text and HTML with a terminating zero byte, RTF exactly
// as handed over; an empty body has no bytes.
//
// Node-stream record (V: the helper's stream version; "block" is int32 n and
// n bytes, "text" the helper's text):
//   int32 kind
//   block body        with the text-in-stream flag, or when not plain text
//   text plain text   with the text-in-stream flag
//   int32 n, then n times int32 object kind (1 file, 2 picture) and the
//                     object's record (TXAttachment.h)
//   byte imported     V >= 1010
//   int32 caret       V >= 1022
//   int32 font flags  V >= 1023; bit 0: a 60-byte LOGFONTA follows
// Below 1016 a zipped body is written unzipped; a body read at exactly 1016
// that is an unmarked zlib stream is zipped again with the marker.
#pragma once

#include "corestore/texts/DocData.h"
#include "corestore/datafile/RowBytes.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/wintypes/logfont.h"

#include <string>
#include <vector>

using HGLOBAL = HANDLE;

class CElement;
class CQBXStreamHelper;

class CMsgData : public CDocData {
public:
    enum Type : std::int32_t { MDT_NONE = 0, MDT_TEXT = 1, MDT_RTF = 2, MDT_HTML = 3 };

    // Kind none, no bytes, no objects.
    CMsgData() = default;
    // Sets the kind only.
    explicit CMsgData(Type eType) : m_eType(eType) {}
    // As CopyData; the owner is not taken.
    CMsgData(const CMsgData& other);
    CMsgData& operator=(const CMsgData& other);
    ~CMsgData() override = default;

    // --- CDocData ------------------------------------------------------------------
    CDocData* Duplicate() const override;
    bool CanCopy(const CDocData& other) const override;
    bool Copy(const CDocData& other) override;

    // --- Kind and conversion ---------------------------------------------------------
    Type GetType() const { return m_eType; }
    // Changes the kind; with bConvert the body is converted when both kinds
    // are set and it is not empty, and emptied (bytes, objects, plain text)
    // when it is not converted. QN_BODY_TYPE at the end.
    void SetType(Type eType, bool bConvert);
    // True when the body has that kind afterwards; another kind than the
    // three asserts "FALSE" and gives false.
    bool Convert(Type eType);
    // Kind none, no bytes, no objects, no plain text; nothing notified.
    void Clear();

    // --- The body ----------------------------------------------------------------------
    void SetTextData(const char* pText, bool bNotify, bool bSetType);
    // Errors inside are traced ("SetRtfData Error\n") and not passed on.
    void SetRTFData(const BYTE* pBuffer, DWORD nSize, const std::string& plainText, bool bUpdate, bool bSetType);
    void SetHTMLData(const char* pHTML, bool bUpdate);
    // Reads a whole file as the body of that kind; false when it cannot be
    // read. An HTML file sets the kind and stores nothing.
    bool SetFromFile(const char* pPath, Type eType);
    // Raw bytes under the zip rule; nothing notified.
    void SetBuffer(const CRowBytes& bytes);
    void SetBuffer(const BYTE* pBytes, DWORD nSize);
    // The body bytes unzipped. A block that does not inflate raises
    // CQBXException with E_OUTOFMEMORY (0x8007000E).
    void GetBuffer(CRowBytes& out) const { GetUnzippedRowBytes(out); }
    // The bytes as held (zipped when large).
    const CRowBytes& GetStoredBuffer() const { return m_Buffer; }
    bool IsEmpty() const { return m_Buffer.GetBufferSize() == 0; }
    // A plain-text body's own text; else the kept rendering.
    std::string GetPlainText() const;
    void GetTextData(std::string& out) const { out = GetPlainText(); }
    // Raises "GetType()==MDT_HTML" for another kind.
    void GetHTMLData(std::string& out) const;
    // Renders the plain text anew from the body; true when it changed (and
    // for plain text, none, and any failure, which is traced).
    bool SetPlainText();
    // The plain text of a rich body (RTF or HTML) as rendered now; empty for
    // other kinds. Raises CQBXException when the body does not unzip.
    std::string RenderPlainText() const;
    // Adds a sentence per fault of the body: a zip block that does not
    // inflate, an RTF body whose rendering differs (in more than white
    // space) from the plain text kept for it.
    void CheckBody(std::vector<std::string>& faults) const;
    // QN_BODY_PLAIN_TEXT when the text differs.
    void SetPlainText(const std::string& text);
    const std::string& GetStoredPlainText() const { return m_csPlainText; }

    // --- The rest of the record ----------------------------------------------------------
    CTXAttachments& GetAttachments() { return m_Attachments; }
    const CTXAttachments& GetAttachments() const { return m_Attachments; }
    long GetNextAttID() { return ++m_nLastAttID; }
    long GetLastAttID() const { return m_nLastAttID; }
    long GetCaretPos() const { return m_nCaretPos; }
    void SetCaretPos(long nPos) { m_nCaretPos = nPos; }
    const std::string& GetAttchmentDir() const { return m_csAttachmentDir; }
    void SetAttchmentDir(const std::string& folder) { m_csAttachmentDir = folder; }
    bool GetImportedFromOldVer() const { return m_bImportedFromOldVer; }
    void SetImportedFromOldVer(bool on) { m_bImportedFromOldVer = on; }
    void SetDefaultFont(const LOGFONTA& font);
    const LOGFONTA& GetDefaultFont() const { return m_DefaultFont; }
    bool GetHaveDefaultFont() const { return m_bHaveDefaultFont; }

    // --- Copying and comparing -----------------------------------------------------------
    // Kind (converting), bytes as held, plain text, numbers, font; not the
    // embedded objects.
    void CopyData(const CMsgData& other);
    // Kind, kept plain text and objects.
    bool operator==(const CMsgData& other) const;
    bool operator!=(const CMsgData& other) const { return !(*this == other); }
    bool IsSimilarTo(const CMsgData& other) const;
    unsigned GetMemSizeEstimate(bool bIncludeItself) const;
    unsigned GetDiskSizeEstimate() const;

    // --- Appending -----------------------------------------------------------------------
    // Asserts "GetType() == MDT_TEXT".
    void AppendText(const std::string& text);
    // Converts a rich body to plain text first.
    void AppendString(const char* pText);

    // --- Editing, joining, embedded objects of another text ----------------------------------
    // Replaces every occurrence of the text (letter case counts) and answers
    // how many were replaced: a plain-text body through its own text, a rich
    // body through the calling thread's off-screen editor (0 without one);
    // an HTML body is not edited here ("GetType()!=MDT_HTML", 0). An
    // untouched body is not stored again.
    int ReplaceString(const char* pFind, const char* pReplacement);
    // Appends the other text behind this one with the separator between, by
    // the two kinds: plain text + plain text or HTML stays plain text (this
    // text, the separator, CR LF, the other's text); plain text + RTF
    // becomes RTF; RTF + anything stays RTF (RTF behind RTF is put together
    // by the host through CRTFRequests); HTML + anything stays HTML (the
    // other's plain text before the closing body tag, after "<BR>" and the
    // separator). A text without a kind takes nothing and gives nothing.
    // The rich cases need the calling thread's off-screen editor ("FALSE"
    // asserted and nothing joined without one).
    void Join(const CMsgData& other, const std::string& separator);
    // Copies the other text's embedded objects into this one for the item:
    // each object's file into a folder of the item's own in the private
    // temporary folder (emptied when the program ends), and a new object of
    // its kind naming the copy. An object whose file cannot be copied is
    // asserted ("!\"File was not copied.\"") and left out. Nothing for an
    // empty list; "pThis" for a null item, "!\"pQBX is NULL\"" for one
    // without a document.
    void AppendAttachments(CElement* pOwner, const CMsgData& other);
    // Through the calling thread's off-screen editor, into which each first
    // loads the body (a plain-text body as text); without an editor each
    // does nothing and answers -1, 0 or null. An HTML body asserts
    // "GetType()!=MDT_HTML"; DeleteAttachments then does nothing.
    // The match's position (or -1) from nStart, forward or back, with its
    // position and length.
    long SearchString(const char* pText, long nStart, bool bForward, long* pFoundPos, int* pFoundLen);
    // Deletes nStart..nEnd (-1: the end) and takes the editor's RTF back
    // when the editor did; its answer.
    int DeleteBlock(int nStart, int nEnd);
    // Replaces nLength characters from nStart (as SearchString counts them)
    // by the text; a plain-text body stays plain text.
    void ReplaceBlock(long nStart, long nLength, const char* pText);
    // Takes every picture and object out of the text (the object list stays).
    void DeleteAttachments();
    // A line's text and length; the number of lines.
    int GetLine(int nLine, std::string& text);
    int GetTotalLines();
    // The RTF of a range in a block the caller frees.
    HGLOBAL GetRtfBlock(int nStart, int nEnd, long& nSize);
    HGLOBAL GetRtfBlock2(int nStartLine, int nStartColumn, int nEndLine, int nEndColumn, long& nSize);
    // Leave the result in the editor for the caller to take back
    // (GetRTFFromEditor); the body is not changed.
    void AppendStringToRTF(const char* pText);
    void PrependStringToRTF(const char* pText);
    int AppendRTFBuff(const BYTE* pBytes, long nLength);
    // Puts the embedded objects back into the RTF where the list says, each
    // kept inside the text's lines; the editor's RTF becomes the body.
    void ReinsertAttachmentsInRTF();

    // The body into the editor (RTF; an empty body clears it), and the
    // editor's RTF back as this body (kind RTF, plain text rebuilt).
    void SetRTFToEditor(class CRtfOfscreenEditor* pEditor) const;
    void GetRTFFromEditor(class CRtfOfscreenEditor* pEditor);

    // The embedded files written out into the item's folder, as loading
    // does for a file opened to be changed; false when the item's data
    // file cannot be read now.
    bool DeployForReading(CElement* pItem);

    // --- Moving the item to another data file ---------------------------------------
    // Before the move, in the source file: the embedded files are written
    // out, each remembers that file, and the item's storage of them leaves
    // the source file.
    void PrepareMoveToAnotherFile(CElement* pItem);
    // After it, in the target file: the files go into the item's folder of
    // the target (one whose name is taken there gets a free one, nothing is
    // overwritten) and into a storage of the item made in the target file.
    void CommitMoveToAnotherFile(CElement* pItem);
    // The move failed: the files go back into the source file's storage.
    void RollbackMoveToAnotherFile(CElement* pItem);

    // --- Storage ---------------------------------------------------------------------------
    // The embedded files go into the item's attachment storage first; one
    // that cannot be stored whole raises, and the save with it.
    void Save(CElement* pOwner, CQBXStreamHelper& sh, bool bTextInStream);
    // Without the text-in-stream flag a plain-text body is the item text,
    // and a rich body takes the item text as its plain text. An object kind
    // other than 1 and 2 raises "!TEXT(\"Unknown attacment type\")" and
    // keeps the objects read before it. The embedded files are then written
    // out into the item's attachment folder.
    void Load(CElement* pOwner, CQBXStreamHelper& sh, const char* pItemText, bool bTextInStream);

    static constexpr DWORD GetMinBufferSizeToZip() { return 65535; }

protected:
    bool IsBufferZipped() const;
    void GetUnzippedRowBytes(CRowBytes& out) const;
    void Zip();
    void Unzip();
    void FreeBuffer() { m_Buffer.FreeBuffer(); }

    bool ConvertToPlainText();
    bool ConvertPlainTextToRTF();
    bool ConvertPlainTextToHTML();
    bool ConvertRTFToHTML();
    // The pictures of the page are pointed at the embedded objects' files
    // first (ExpandFileNamesInHTML), and after the conversion each object
    // the RTF shows as a picture is placed where it stands.
    bool ConvertHTMLToRTF();
    void ExpandFileNamesInHTML();
    bool GetImagePositionInRTF(const std::string& path, long& nPos) const;

private:
    // Packs the embedded files into the file the item moved to or back to;
    // a failure is traced (the files stay in the item's folder).
    void PackAfterMove(CElement* pItem, class CSaveLoad* pSL);
    // The body into the thread's editor; null without one.
    class CRtfOfscreenEditor* LoadIntoEditor() const;
    // The folder the converter may take the objects' pictures from.
    std::string PictureFolder() const;
    void PlacePictures(class CRTFHtmlConverter& converter);
    // The requests that join RTF behind RTF in the host's editor.
    void JoinThroughHost(const CMsgData& other, const std::string& separatorLine);
    void ClearContent();
    void Notify(QBX_NOTIFICATION notification) { NotifyOwner(notification, nullptr); }
    // The body as text (up to its terminating zero).
    std::string BodyText() const;
    void StoreText(const std::string& text);

    Type m_eType = MDT_NONE;
    CTXAttachments m_Attachments;
    std::string m_csPlainText;
    CRowBytes m_Buffer;
    long m_nLastAttID = 0;
    long m_nCaretPos = 0;
    std::string m_csAttachmentDir;
    bool m_bImportedFromOldVer = false;
    LOGFONTA m_DefaultFont {};
    bool m_bHaveDefaultFont = false;
};
