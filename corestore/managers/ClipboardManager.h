// CClipboardManager: where items leave the model for the clipboard or a drag,
// and where what a data object offers becomes new items (or files in a
// folder). Items travel as a compound file in memory in the layout of a data
// file; besides that every copy offers text, rich text and file lists that
// other programs read. The manager keeps the state of a drag (the dragged
// item, whether a drop landed on an item) and the last clipboard file. The
// thread that owns the model uses it.
//
// Layouts it writes and reads (integers little-endian):
//   selector column and cell texts: uint32 n, then n texts, each a length
//     (one byte below 255; else 0xFF and uint16 below 0xFFFE; else 0xFF,
//     0xFFFF and uint32) and the characters, no terminator
//   last clipboard file: uint32 1001, then records of uint32 format,
//     uint32 byte count, the bytes
//   "Preferred DropEffect": uint32, 2 move, else copy
//   "FileGroupDescriptor": uint32 n, then n descriptors of 332 bytes, the
//     low 32 bits of the size at 68 and the name (zero-ended) at 72
#pragma once

#include "corestore/events/QBEventSender.h"
#include "corestore/managers/QBXObjBase.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/tree/NodeType.h"
#include "corestore/tree/QBXID.h"
#include "platform/ui/datasource.h"
#include "platform/ui/oledata.h"

#include <array>
#include <map>
#include <utility>
#include <string>
#include <vector>

class CNode;


class CClipboardManager : public CQBEventReceiver, public CQBXObjBase {
public:
    // The registered formats, by their place in the table.
    enum FormatIndex : int {
        CF_QBX_ELEMENT = 0,           // "Quillbox Element": one item, storage
        CF_QBX_MULTIPLE = 1,          // "Multiple Quillbox Elements": several, storage
        CF_QBX_SELECTOR_COLUMN = 2,
        CF_QBX_SELECTOR_CELL = 3,
        CF_QBX_RTF = 4,
        CF_QBX_EMBEDDED_OBJECT = 5,
        CF_QBX_LINK_SOURCE = 6,
        CF_QBX_PREFERRED_DROPEFFECT = 7,
        CF_QBX_FILE_CONTENTS = 8,
        CF_QBX_FILE_GROUP_DESCRIPTOR = 9,
        CF_QBX_OBJECT_DESCRIPTOR = 10,
        CF_QBX_HTML = 11,
        CF_QBX_URL = 12,
        CF_QBX_SHELL_IDLIST = 13,
        kFormatCount = 14
    };
    static constexpr DWORD DROPEFFECT_COPY = 1;
    static constexpr DWORD DROPEFFECT_MOVE = 2;
    static constexpr std::uint32_t kLastClipboardMagic = 1001;
    static constexpr std::size_t kDescriptorSize = 332;

    CClipboardManager();

    void OnEventBegin(const CQBEvent*) override {}
    // A file dropped for a move goes once its attachment item is in the
    // tree (ET_NODE_INSERTED); until then it stays on disk.
    void OnEventEnd(const CQBEvent* pEvent) override;
    // The files that wait for their items to be inserted.
    std::size_t GetPendingMoves() const { return m_PendingMoves.size(); }

    CLIPFORMAT GetFormat(FormatIndex index) const { return m_Formats[static_cast<std::size_t>(index)]; }

    // --- Copying ------------------------------------------------------------
    // The items onto the clipboard ("Multiple Quillbox Elements" when
    // bMultiple, else "Quillbox Element") with the formats they offer;
    // false, the failure reported, when they cannot be copied.
    bool Copy(const CNodeVector& nodes, bool bMultiple, bool bCut);
    bool Copy(CNode* pNode, bool bCut);
    // Selector column or cell texts under format 2 or 3, and as CF_TEXT.
    bool Copy(const std::vector<std::string>& texts, CLIPFORMAT cf);
    // Renders the dragged item in the format (0 without a drag or when the
    // item is gone).
    int SaveCurrentDataSourceNode(const FORMATETC& format, STGMEDIUM& medium);
    // Renders the items in one format into the empty medium: 1 on success.
    int SaveNodes(CNodeVector& nodes, const FORMATETC& format, STGMEDIUM& medium);

    // --- A drag -----------------------------------------------------------------
    // The data source of a drag of the item: the element format and the
    // item's own formats, all rendered when asked; starts the drag (null,
    // nothing started, while a drag runs or when the item is gone). The
    // caller ends the drag with StopDragNode and deletes the source.
    COleDataSource* BeginDrag(const CQBXID& id);
    void StartDragNode(const CQBXID& id);
    void StopDragNode() { m_bCurrentDataSource = false; }
    CNode* GetDraggedNode() const;
    bool IsDraggedNode(const CQBXID& id) const { return m_bCurrentDataSource && id == m_DraggedNode; }
    void WasDropTargetNode() { m_bLastDropTarget = true; }
    bool IsLastDropTarget() const { return m_bLastDropTarget; }
    bool IsDragging() const { return m_bCurrentDataSource; }

    void SetLastCLIPFORMAT(CLIPFORMAT cf) { m_LastCLIPFORMAT = cf; }
    CLIPFORMAT GetLastCLIPFORMAT() const { return m_LastCLIPFORMAT; }

    // --- The last clipboard file --------------------------------------------------
    void SetLastClipboard_FilePath(const std::string& path) { m_csLastClipboardPath = path; }
    const std::string& GetLastClipboard_FilePath() const { return m_csLastClipboardPath; }
    // Every format the data object gives in global memory, into the file
    // (made anew, readable by the user alone; a link in its place is not
    // followed). False when it cannot be written.
    bool SaveLastClipboard_File(COleDataObject& data) const;
    // The records of the file cached on the source; false, nothing cached,
    // when it cannot be read or a record does not fit the file.
    bool LoadLastClipboard_File(COleDataSource& source) const;
    void ClearLastClipboard_File();

    // True: nothing clears the pasted flag, so there is nothing to ask.
    bool ConfirmCopyCut() { return m_bPasted; }
    bool WasPasted() const { return m_bPasted; }

    // --- Pasting --------------------------------------------------------------------
    // New items (not inserted) made of what the data object offers, for the
    // parent; format 0: the best there is. The number of items.
    int PasteAsNodes(COleDataObject* pData, CNode* pParent, CNodeVector& nodes, bool bFilesAsAttachments,
                     CLIPFORMAT cf);
    // The files of a drop (a file list, else file contents) written into
    // the folder, never over a file there: the number written.
    int PasteAsFiles(COleDataObject* pData, const std::string& folder);
    // The texts of a selector column or cell copy; false without one.
    bool PasteAsColumnOrCell(COleDataObject* pData, std::vector<std::string>& texts);
    // The bytes of one format (global memory, a file or a stream); false
    // when none were read.
    static bool GetDataFromClipboard(COleDataObject* pData, CLIPFORMAT cf, std::string& bytes);
    // Whether the data's RTF carries an embedded file.
    bool IsAttachment(COleDataObject& data);
    // The first embedded file of an RTF text: its name, a new stream of its
    // bytes (the caller releases it) and whether the text shows it as a
    // picture, with the number of embedded files; asked of the host's
    // rich-text service. False when there is none or no host answers.
    static bool GetAttachment(const std::string& rtf, int& nAttachments, std::string& name, IStream** ppStream,
                              bool& bShownAsPicture);
    // The first picture of an RTF text, likewise.
    static bool GetPictureFile(const std::string& rtf, std::string& name, IStream** ppStream);
    // The HTML between the fragment markers of CF_HTML (all of it without
    // them) and the source address.
    static void GetHTMLTextFromClipboardData(const std::string& bytes, std::string& html, std::string& sourceURL);
    // The column and cell layout; false when it does not fit its block.
    static bool ReadSelectorTexts(const std::string& bytes, std::vector<std::string>& texts);
    static std::string WriteSelectorTexts(const std::vector<std::string>& texts);
    // The files of a "FileContents" drop written into the folder in the
    // descriptors' order, each under a name not taken there (files of the
    // same name get "name (2)"...): the paths written.
    std::vector<std::string> WriteFileContents(COleDataObject* pData, const std::string& folder);
    // The paths of a dropped-file list; false when it does not fit its block.
    static bool ReadDropFiles(const std::string& bytes, std::vector<std::string>& paths);
    // One file of a "FileGroupDescriptor".
    struct FileDescriptor {
        std::string m_csName;
        std::uint32_t m_nSize = 0;
    };
    // False when the count is 0 or the descriptors do not fit the block.
    static bool ReadFileDescriptors(const std::string& bytes, std::vector<FileDescriptor>& files);
    // The records of a last clipboard file; false when the leading value
    // or a record does not fit the bytes.
    static bool ReadLastClipboardRecords(const std::string& bytes,
                                         std::vector<std::pair<CLIPFORMAT, std::string>>& records);
    // A name of a descriptor as a file name that stays in its folder: no
    // separator, drive, "." or "..", no control character; empty when
    // nothing of it is left.
    static std::string SafeFileName(const std::string& name);
    // The path in the folder for the name, not yet taken: "name", then
    // "name (2)", "name (3)"... before the extension.
    static std::string UniquePathIn(const std::string& folder, const std::string& name);

protected:
    bool CopyTo(COleDataSource* pSource, const CNodeVector& nodes, CLIPFORMAT cf, bool bCut);
    bool CopyTo(COleDataSource* pSource, const std::vector<std::string>& texts, CLIPFORMAT cf);
    void SetPreferredDropEffect(COleDataSource* pSource, bool bMove);
    DWORD GetPreferredDropEffect(COleDataObject* pData);

    int PasteAsMultiSelection(COleDataObject* pData, CNode* pParent, CNodeVector& nodes);
    CNode* PasteAsSingleNode(COleDataObject* pData, CNode* pParent, CLIPFORMAT cf);
    CNode* PasteNodeFromData(const std::string& data, CLIPFORMAT cf, bool bHasAttachments, const char* pszText);
    // A pasted note whose text is an embedded file: that file's name.
    bool PasteAsAttachment(CNode& node, std::string& path);
    // An image item of the first picture of an HTML fragment (the one being
    // pasted, not whatever the system clipboard holds); null without one.
    CNode* GetImageFromHTML(const std::string& html);
    // An image item (a file shown as a picture with a picture's name) or an
    // attachment item of an embedded file; releases the stream.
    CNode* NodeOfEmbeddedFile(const std::string& name, IStream* pStream, bool bShownAsPicture);
    // An OLE object item whose object comes from the data object: an
    // embedding, made into its storage at once (null when the data object
    // cannot write it), or a link.
    CNode* PasteAsOleObject(COleDataObject* pData, bool bEmbedded);
    int PasteAsHDropNodes(COleDataObject* pData, bool bFilesAsAttachments, CNodeVector& nodes);
    int PasteAsFileContentsNodes(COleDataObject* pData, CNodeVector& nodes);
    int PasteAsFileContents(COleDataObject* pData, const std::string& folder);
    // The dropped paths copied, or moved when the preferred effect is not
    // copy, into the folder under names not taken there.
    int PasteAsHDrop(COleDataObject* pData, const std::string& folder);

private:
    struct WorkingList;
    // The items as they are saved: data-file items become duplicates;
    // false when an entry is missing or cannot be made.
    bool BuildWorkingList(const CNodeVector& nodes, WorkingList& list);
    void CleanUp(const CNodeVector& nodes, WorkingList& list);
    // The files of a "FileContents" drop, in the descriptors' order: safe
    // names and bytes (cut to the descriptor's size). False without both
    // formats or readable descriptors.
    bool ReadFileContents(COleDataObject* pData, std::vector<std::pair<std::string, std::string>>& files);
    IStorage* SaveToStorage(const CNodeVector& nodes, bool bWithContextFolder);
    // An item of the kind from the document's factory; raises the text
    // when none is made.
    CNode* NewNode(NODETYPE type, bool bWithDefaultTemplate, const char* pFailure);
    void DeleteTemporary(CNode* pNode);

    bool m_bPasted = true;
    CQBXID m_DraggedNode;
    bool m_bCurrentDataSource = false;
    bool m_bLastDropTarget = false;
    CLIPFORMAT m_LastCLIPFORMAT = 0;
    std::string m_csLastClipboardPath;
    std::array<CLIPFORMAT, kFormatCount> m_Formats {};
    std::map<CQBXID, std::string> m_PendingMoves;
};

// The data source of a drag: renders the dragged item of its manager when
// asked.
class CDelayedDndDataSource : public COleDataSource {
public:
    explicit CDelayedDndDataSource(CClipboardManager* pManager) : m_pManager(pManager) {}
    BOOL OnRenderData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium) override;

private:
    CClipboardManager* m_pManager;
};
