// CElement: the base of every item kind. Beside the node it holds what
// every item has: caption information, three time stamps, a background
// colour, a print environment byte, the element flag word, the item's view
// data (made when first asked for; an item without shares one default), an
// optional grid header (the column layout of its children's captions), the
// loaded and dirty states and summaries of its descendants (locked, new
// mail, unread, outbound mail, to-do level). It turns every change of those parts into dirty marking and into
// property-changed events (ET_PROPERTY_CHANGED, with the changed properties
// in the order they are listed below).
//
// Setters compare first: an unchanged value raises no event. The notifying
// setters make their change between the Begin and End of their event and
// raise "pQBX!=NULL" (source "Element") for an item without a document.
// Items are made and destroyed by the document (CQBX); only the thread that
// owns the model uses them, except that a window storing its content holds
// the item's lock (GetMutex).
#pragma once

#include "corestore/tree/CaptionInfo.h"
#include "corestore/tree/Flags.h"
#include "corestore/tree/GeneralViewData.h"
#include "corestore/tree/ItemVisitor.h"
#include "corestore/tree/Node.h"
#include "corestore/events/QBEvObj.h"
#include "platform/wintypes/timetypes.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CGridHeader;
class CGridHeaderNode;
class COleDataSource;
struct FORMATETC;
struct STGMEDIUM;
using CLIPFORMAT = WORD;
using CFORMATETCVector = std::vector<FORMATETC>;
class CExternalData;
class CQBXStreamHelper;
class CSaveLoad;
class CTXAttachments;

// The own to-do level of an item, 0 (none) to 3.
using TodoLevel = std::int8_t;

// What a subtree adds to the summaries that the items above it keep: its
// items locked against deletion, with new, unread and outbound mail, and the
// highest to-do level of those outside recycle bins.
struct CSubtreeSummary {
    std::int32_t m_nDelLock = 0;
    std::int32_t m_nNewMail = 0;
    std::int32_t m_nUnreadMail = 0;
    std::int32_t m_nOutboundMail = 0;
    TodoLevel m_nTodoLevel = 0;

    void Add(const CSubtreeSummary& other);
    bool IsEmpty() const
    {
        return !m_nDelLock && !m_nNewMail && !m_nUnreadMail && !m_nOutboundMail && !m_nTodoLevel;
    }
};

class CSearchKey;
class CSearchFilter;
class CSearchFind;

class CElement : public CNode {
public:
    CElement* ToElement() override { return this; }
    const CElement* ToElement() const override { return this; }
    // Calls the visitor's overload of the item's own kind (tree/ItemVisitor.h):
    // every kind overrides both.
    virtual void Accept(CItemVisitor& visitor) { visitor.Visit(*this); }
    virtual void Accept(CConstItemVisitor& visitor) const { visitor.Visit(*this); }
    // Element flags (group 1), as IsElementFlag takes them.
    static constexpr unsigned long EF_HOT_SPOT = 0x1000002;
    static constexpr unsigned long EF_CHECK_MARK = 0x1000004;
    static constexpr unsigned long EF_CHECKED = 0x1000008;
    static constexpr unsigned long EF_SEARCH_BARRIER = 0x1000010;
    static constexpr unsigned long EF_READ_ONLY = 0x1000020;
    static constexpr unsigned long EF_RETAIN_EDIT_STATE = 0x1000040;
    static constexpr unsigned long EF_LOCKED_FOR_DELETE = 0x1000080;
    static constexpr unsigned long EF_PU_MODIFIED = 0x1000100;
    static constexpr unsigned long EF_PU_EXPORTED = 0x1000200;
    static constexpr unsigned long EF_IMPORTANTLY_MODIFIED = 0x1000400;
    static constexpr unsigned long EF_UNIMPORTANTLY_MODIFIED = 0x1000800;
    static constexpr unsigned long EF_NOT_READ = 0x1001000;
    static constexpr unsigned long EF_NEW_MAIL = 0x1002000;
    static constexpr unsigned long EF_ENCRYPTED = 0x1004000;
    static constexpr unsigned long EF_HAS_ATTACHMENTS = 0x1008000;
    static constexpr unsigned long EF_PLAIN_TEXT_CHECKED = 0x1010000;
    static constexpr unsigned long EF_CRASH_ON_SHOW_VIEW = 0x1020000;

    // Releases the caption information and the grid header.
    ~CElement() override;

    // --- Changes, dirty state, loading -----------------------------------
    // CNode's handling first; unless QN_VIEW_QUIET, SetDirty (true, true,
    // true); then, with a document, the property event of the notification:
    // QN_CAPTION_TEXT -> EP_CAPTION, QN_CAPTION_COLOR -> EP_CAPTION_COLOR, the
    // caption styles to theirs (EP_CAPTION_BOLD ... EP_CAPTION_SUPERSCRIPT),
    // QN_GRID_HEADER -> grid header item caption rebuilt,
    // EP_GRID_HEADER_CAPTION; QN_DELIVERY_FLAGS, QN_EMAIL_FILTER_FLAGS and
    // QN_ITEM_SETTINGS -> EP_EMAIL_CONTAINER_SETTINGS; QN_BODY_DATA ->
    // plain-text-checked cleared, EP_ITEM_DATA; QN_FILE_FLAGS ->
    // EP_RELEASE_IDLE_METHOD.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;
    virtual bool IsDirty() const { return m_bDirty; }
    virtual bool IsDirtyInParentFile() const { return false; }
    // Stores the flag; when dirty with bUpdateTimes, modification and access
    // time become now and, when the item became dirty by this call, the
    // nearest data file at or above it gets its changed mark; when dirty,
    // SetFileNotIdle. Clearing touches nothing else. bRecordChanged is for
    // the data-file item (its own record in the parent file changed); other
    // elements ignore it.
    virtual void SetDirty(bool bDirty, bool bUpdateTimes, bool bRecordChanged);
    // SetDirty (true, false, true) on the item and every descendant of
    // collection 0, depth first.
    void SetTreeDirty();
    bool HasDirtyChildren() const;
    int GetDirtyChildrenCount() const;
    bool IsFullyLoaded() const { return m_bFullyLoaded; }
    void SetFullyLoaded(bool bLoaded) { m_bFullyLoaded = bLoaded; }
    bool IsLoading() const { return m_bLoading; }
    bool IsCorruptedOnLoad() const { return m_bCorruptedOnLoad; }
    void SetCorruptedOnLoad(bool bCorrupted) { m_bCorruptedOnLoad = bCorrupted; }
    virtual void OnStartLoading() { m_bLoading = true; }
    virtual void OnFinishLoading() { m_bLoading = false; }
    virtual bool HasContent() const { return true; }
    // Loading on demand: true when the content is in memory afterwards. The
    // content of an item whose data file cannot be reached stays on disk:
    // FreeContent, false.
    bool MakeSureLoaded();
    bool MakeSureLoaded_Const() const;
    bool MakeSureLoadedDeep(bool bTrace, long nLevel);
    void MakeSureFree();
    void MakeSureFreeDeep();

    // --- Node streams ----------------------------------------------------
    // Writes the item into its node stream (a no-op for a clean item unless
    // bForce): the common data and children list up to stream version 1102,
    // a 16-byte header from 1103 on, then the content. Holds the item's lock.
    virtual void Save(CQBXStreamHelper& sh, bool bForce);
    // Reads the item from its node stream; the content now, or on demand
    // when bDelayContent (some kinds always read it now).
    virtual void Load(CQBXStreamHelper& sh, bool bDelayContent);
    // The common data of the older layout (up to 1102).
    virtual void SaveCommonData(CQBXStreamHelper& sh);
    virtual void LoadCommonData(CQBXStreamHelper& sh);
    virtual void SaveCommonExtraData(CQBXStreamHelper&) {}
    virtual void LoadCommonExtraData(CQBXStreamHelper&) {}
    // The base reads the grid header block (older layout, expandable items)
    // and marks the item fully loaded.
    virtual void LoadContent(CQBXStreamHelper& sh);
    void SaveStreamPositionAsContentStart(CQBXStreamHelper& sh);
    void SetStreamPositionAsContentStart(CQBXStreamHelper& sh);
    // The saving version of the stream's data file (asserted present).
    int GetSavingVersion(CQBXStreamHelper& sh) const;
    // Whether the item's stream can be found when its content is on disk.
    bool CheckStream() const;

    // --- Caption ---------------------------------------------------------
    const std::string& GetCaption() const { return m_CaptionInfo.GetCaption(); }
    const std::string* GetCaptionPtr() const { return &m_CaptionInfo.GetCaption(); }
    const CCaptionInfo& GetCaptionInfo() const { return m_CaptionInfo; }
    // Plain assignment (the caption reports its own changes).
    void SetCaptionInfo(const CCaptionInfo& info) { m_CaptionInfo = info; }
    const CCaptionInfoFlags& GetCaptionFlags() const { return m_CaptionInfo.GetFlags(); }
    bool IsCaptionFlag(unsigned long flag) const { return m_CaptionInfo.GetFlags().IsFlagOn(flag); }
    OURCOLOR GetCaptionColor() const { return m_CaptionInfo.GetCaptionColor(); }
    bool SetCaptionColor(OURCOLOR color) { return m_CaptionInfo.SetCaptionColor(color); }
    // Sets the caption text; raises "pQBX!=NULL" without a document.
    virtual void SetCaption(const std::string& caption);
    virtual std::string GetCaptionPrefix() const { return {}; }
    virtual std::string GetCaptionSuffix() const { return {}; }
    // The caption, or "[" + NodeTypeName + "]" when it is empty.
    virtual std::string GetNotEmptyCaption() const;
    // Lines cells up under the parent's grid header item; see the grid part.
    virtual std::string GetDisplayCaption(bool bTabsToSpaces) const;
    virtual std::string GetTextForDisplayCaption(bool) const { return GetCaption(); }
    virtual std::string GetEditCaption() const { return GetCaption(); }
    virtual bool IsVirtualEditCaption() const { return false; }
    // The caption from the mark to its end; false when the mark is absent. A
    // null or empty mark asserts "0 < nMarkLen".
    virtual bool FindDataAfterMark(const char* pMark, std::string& out) const;
    // One event with EP_CAPTION when the text differs, EP_CAPTION_COLOR for
    // the colour and EP_CAPTION_BOLD to EP_CAPTION_SUPERSCRIPT for each style
    // that differs, raised even when nothing differs;
    // nothing without a document.
    void SetCaptionInfoWithNotify(const CCaptionInfo& info);
    // Renames the disk file or folder of an item inside a folder link or a
    // file manager after asking the user; true and nothing for other items.
    bool Rename(const std::string& newName, std::string& path);

    // --- Caption cells and grids -----------------------------------------
    std::string GetCell(int index) const;
    bool SetCell(int index, const std::string& text, bool bEvenIfEmpty)
    {
        return m_CaptionInfo.SetCell(index, text, bEvenIfEmpty);
    }
    bool InsertCell(int index, const std::string& text, bool bEvenIfEmpty)
    {
        return m_CaptionInfo.InsertCell(index, text, bEvenIfEmpty);
    }
    bool DeleteCell(int index, bool bWithSeparator) { return m_CaptionInfo.DeleteCell(index, bWithSeparator); }
    bool JoinCells(int separator, bool bWithSpace) { return m_CaptionInfo.JoinCells(separator, bWithSpace); }
    bool SwapCells(int index) { return m_CaptionInfo.SwapCells(index); }
    // Loads on demand and makes an empty header (width 100) when none.
    CGridHeader& GetGridHeader();
    const CGridHeader* GetGridHeaderPtr() const { return m_pGridHeader.get(); }
    bool HasGridHeader() const { return m_pGridHeader != nullptr; }
    // False when the item's header is equal to the given one; else a copy
    // replaces it (the item becomes dirty and raises EP_GRID_HEADER_CAPTION).
    bool SetGridHeader(const CGridHeader& header);
    // The first child of collection 0 when it is a grid header item.
    CGridHeaderNode* GetGridHeaderNode() const;
    bool IsSelectorGrid() const;
    // 1 without a parent, else the caption's cell count.
    int GetActualElementColumns() const;

    // --- Flags and properties --------------------------------------------
    const CElementFlags& GetElementFlags() const { return m_ElementFlags; }
    unsigned long GetElementFlagsDWORD() const { return m_ElementFlags.GetFlags(); }
    bool IsElementFlag(unsigned long flag) const { return m_ElementFlags.IsFlagOn(flag); }
    bool IsHotSpot() const { return IsElementFlag(EF_HOT_SPOT); }
    bool IsCheckMark() const { return IsElementFlag(EF_CHECK_MARK); }
    bool IsChecked() const { return IsElementFlag(EF_CHECKED); }
    bool IsSearchBarrier() const { return IsElementFlag(EF_SEARCH_BARRIER); }
    virtual bool IsReadOnly() const { return IsElementFlag(EF_READ_ONLY); }
    bool IsRetainEditState() const { return IsElementFlag(EF_RETAIN_EDIT_STATE); }
    bool IsLockedForDelete() const { return IsElementFlag(EF_LOCKED_FOR_DELETE); }
    bool IsPUModified() const { return IsElementFlag(EF_PU_MODIFIED); }
    bool IsPUExported() const { return IsElementFlag(EF_PU_EXPORTED); }
    bool IsImportantlyModified() const { return IsElementFlag(EF_IMPORTANTLY_MODIFIED); }
    bool IsUnimportantlyModified() const { return IsElementFlag(EF_UNIMPORTANTLY_MODIFIED); }
    bool IsWasRead() const { return !IsElementFlag(EF_NOT_READ); }
    bool IsNewMail() const { return IsElementFlag(EF_NEW_MAIL); }
    bool IsEncrypted() const { return IsElementFlag(EF_ENCRYPTED); }
    virtual bool HasAttachments() const { return IsElementFlag(EF_HAS_ATTACHMENTS); }
    bool IsPlainTextChecked() const { return IsElementFlag(EF_PLAIN_TEXT_CHECKED); }
    bool IsCrashOnShowView() const { return IsElementFlag(EF_CRASH_ON_SHOW_VIEW); }
    // Notifying setters: false when unchanged; else one ET_PROPERTY_CHANGED with the
    // property, the change inside it. SetCheckMark (false) also clears the
    // check. The lock, new-mail and read setters correct the ancestors'
    // summaries inside the event.
    bool SetHotSpot(bool on);
    bool SetCheckMark(bool on);
    bool SetChecked(bool on);
    bool SetSearchBarrier(bool on);
    virtual bool SetReadOnly(bool on);
    bool SetRetainEditState(bool on);
    bool SetLockedForDelete(bool on);
    // Clamped to 0..3; marks the item dirty; then every ancestor's to-do
    // summary is corrected.
    bool SetTodoLevel(TodoLevel level);
    void SetWasRead(bool bRead);
    void SetNewMail(bool on);
    virtual void SetIsEncrypted(bool on);
    void SetHasAttachments(bool on);
    // Silent setters: the flag word reports to the item (dirty, no event).
    void SetPUModified(bool on) { SetSilent(EF_PU_MODIFIED, on); }
    void SetPUExported(bool on) { SetSilent(EF_PU_EXPORTED, on); }
    void SetImportantlyModified(bool on) { SetSilent(EF_IMPORTANTLY_MODIFIED, on); }
    void SetUnimportantlyModified(bool on) { SetSilent(EF_UNIMPORTANTLY_MODIFIED, on); }
    void SetPlainTextChecked(bool on) { SetSilent(EF_PLAIN_TEXT_CHECKED, on); }
    void SetCrashOnShowView(bool on) { SetSilent(EF_CRASH_ON_SHOW_VIEW, on); }
    // Switches on, in one event, each of the ten user-visible flags that
    // differ from the given word (EP_HOT_SPOT, EP_CHECK_MARK, EP_CHECKED,
    // EP_SEARCH_BARRIER, EP_READ_ONLY, EP_RETAIN_EDIT_STATE,
    // EP_LOCKED_FOR_DELETE, EP_READ, EP_ENCRYPTED, EP_HAS_ATTACHMENTS in that
    // order); flags already on stay on. False when equal.
    bool AddElementFlags(const CElementFlags& flags);
    // Replaces the whole word inside one event listing the ten flags that
    // differ; the item is not made dirty. False when equal.
    bool SetElementFlags(const CElementFlags& flags);
    bool CanChangeProperty(ELEM_PROPERTY property) const override;
    bool GetBoolProperty(ELEM_PROPERTY property) const override;
    // Nothing unless CanChangeProperty; a changeable property without a
    // setter raises "false".
    void SetBoolProperty(ELEM_PROPERTY property, bool value) override;
    // The first item from this one up whose IsReadOnly is true; null.
    const CElement* GetIsReadOnly() const;
    // The item that makes this one read-only: itself when its flag is on or
    // it lies in a recycle bin, else the parent's answer, else null.
    virtual const CElement* GetReadOnly() const;
    TodoLevel GetTodoLevel() const { return m_nTodoLevel; }
    TodoLevel HasTodoLevel() const { return m_nSubtreeTodoLevel; }
    bool LockedFromDelete() const { return IsLockedForDelete() || m_nChildrenDelLock >= 1; }
    bool HasLockFromDel() const { return m_nChildrenDelLock > 0; }
    bool HasOutboundMail() const { return m_nChildrenOutboundMail > 0; }
    bool HasNewMail() const { return m_nChildrenNewMail > 0; }
    bool HasUnreadMail() const { return m_nChildrenUnreadMail > 0; }
    int GetUnreadMailCount() const { return m_nChildrenUnreadMail; }

    virtual bool CanBeHotSpot() const { return true; }
    virtual bool CanBeTodo() const { return true; }
    virtual bool CanBePinUp() const { return true; }
    virtual bool CanBeCheckmark() const { return true; }
    virtual bool CanBeSearchBarrier() const { return true; }
    virtual bool CanBeLockedFromDelete() const { return true; }
    virtual bool CanSendDeliveryReport() const { return false; }
    virtual bool CanBeReadOnly() const { return true; }
    virtual bool CanRetainEditState() const { return false; }

    // --- Colours, times, view data ---------------------------------------
    int GetBackgroundIndex() const { return m_nBackgroundIndex; }
    // The palette entry; for 16 and above the button-face system colour for
    // an expandable item or a shortcut, else the window colour; a negative
    // index asserts "Invalid color" and gives 0.
    COLORREF GetBackgroundColor() const;
    COLORREF GetDefaultWindowColor() const;
    // 0xFFFFFFFF means index 16, any other colour the nearest palette
    // index. False when the index is unchanged; else stored, the item made
    // dirty (no property event), true.
    bool SetBackgroundColor(COLORREF color);
    bool SetBackgroundIndex(OURCOLOR index);
    BYTE GetPrintEnvironment() const { return m_nPrintEnvironment; }
    void SetPrintEnvironment(BYTE value) { m_nPrintEnvironment = value; }
    COleDateTime GetCreationTime() const { return TimeOf(m_dtCreation, m_nCreationStatus); }
    COleDateTime GetCreationTime_LowPrecision() const { return GetCreationTime(); }
    COleDateTime GetModificationTime() const { return TimeOf(m_dtModification, m_nModificationStatus); }
    COleDateTime GetModificationTime_LowPrecision() const { return GetModificationTime(); }
    COleDateTime GetAccessTime() const { return TimeOf(m_dtAccess, m_nAccessStatus); }
    void SetCreationTime(const COleDateTime& t) { Keep(t, m_dtCreation, m_nCreationStatus); }
    void SetModificationTime(const COleDateTime& t) { Keep(t, m_dtModification, m_nModificationStatus); }
    void SetAccessTime(const COleDateTime& t) { Keep(t, m_dtAccess, m_nAccessStatus); }
    void UpdateCreationTime();
    void UpdateModificationTime();
    void UpdateAccessTime();
    // Made at the first call: read through the const one where nothing is
    // set.
    CGeneralViewData& GetViewData();
    const CGeneralViewData& GetViewData() const;
    bool IsPinupMode() const { return m_pViewData && m_pViewData->IsPinupMode(); }

    // --- Location ----------------------------------------------------------
    bool IsInRecycleBin() const;
    bool IsSelfOrDescendantOfRecycleBin() const;
    bool IsInsideFileManager() const;
    // The data-file item that holds the item.
    CFileNode* GetParentFile() { return GetClosestFile(false); }
    const CFileNode* GetParentFile() const { return GetClosestFile(false); }
    virtual bool CanBeSentToRecycleBin() const;
    virtual bool ShouldSaveChildren(const class CSaveLoad*) const { return IsExpandable(); }

    // --- External data -----------------------------------------------------
    virtual bool IsExternalData() const { return false; }
    virtual CExternalData* GetExternalData() { return nullptr; }
    virtual const CExternalData* GetExternalData() const { return nullptr; }
    // Null, false, false without external data.
    const char* Extern_GetPath() const;
    bool Extern_IsExternal() const;
    bool Extern_IsOpen() const;
    // The external data's path when it is external; else empty.
    virtual std::string GetFilePath() const;

    // --- Text ----------------------------------------------------------------
    virtual bool IsMessage() const { return false; }
    virtual std::string GetPlainText() const { return {}; }
    virtual void SetBodyAsPlainText(std::string) {}
    virtual bool IsNeedCheckPlainText() const { return false; }
    virtual bool CheckPlainText() { return false; }
    virtual bool ConvertToSafeRepresentation() { return false; }
    virtual std::string GetCaptionForSearch() const { return GetCaption(); }
    const char* GetCaptionForSearchPtr() const { return GetCaption().c_str(); }
    virtual std::string GetBodyForSearch() { return {}; }
    virtual int GetSearchElementType() const { return 0; }
    virtual int GetSearchContentType() const { return 0; }
    // Which of a message's conditions hold: bit 0 incoming, 2 read, 3 sent,
    // 4 new (the scope's positions 33 to 37 less 33).
    virtual unsigned GetSearchEmailConditions() const { return 0; }
    // Offers the item's texts, times and size to a search key, as the key
    // asks (its own texts through FillSearchKeyBody, then the caption, the
    // times and the size); true when a call told it to stop.
    bool FillSearchKey(CSearchKey& key);
    // Each text the item owns, one AddSearchText each; the key's scope
    // (m_pSearchFilter) says which a kind may offer. Nothing by default.
    virtual bool FillSearchKeyBody(CSearchKey& key);
    // Enters the item, and its children where the search descends, into the
    // scope's search list below the entry `parent` (-1 for the base); the
    // number of entries made.
    virtual int AddToSearchFilter(CSearchFilter& scope, int parent);
    // One step of Find and Replace from this item on: from is the child the
    // walk comes back from (null: it starts here and stays in the subtree;
    // this item: it starts here and goes on to the rest of the tree). True
    // when a window showed a hit; each hit goes to the main window of the
    // thread, which answers through the find state.
    virtual bool Find(CElement* from, CSearchFind& find);
    // Replaces the term in the caption (every occurrence, or as the window
    // answers), else asks the window about the body; true when a hit waits.
    virtual bool ReplaceInCaption(CSearchFind& find);
    // The maintenance filters over the children of collection 0, depth first,
    // not into data files below this item: items of the type whose streams
    // do not read back, or whose plain text is empty, go into the filter.
    void FilterCorruptedItems(NODETYPE type, CQBFilter* pFilter, int& count, int& found) const;
    void FilterEmptyItems(NODETYPE type, CQBFilter* pFilter, int& count, int& found) const;
    // Similar items among the children (deep: the whole subtree) into the
    // filter: those like pElem, or both members of every similar pair.
    void SearchDulpicates(CQBFilter* pFilter, const CElement* pElem, bool bDeep, bool bSimilarDeep,
                          bool bStrict) const;
    // The first item with new mail (bSelf: this one first), depth first.
    const CElement* FindNewMail(bool bSelf) const;
    // The first item at the to-do level (0: at any level above 0).
    const CElement* FindTodoLevel(TodoLevel level, bool bSelf) const;
    // Every item of the subtree leaves the to-do list.
    void RemoveTodoLevel();
    virtual void ProcessTemplateStamps() {}
    // The item and its subtree as indented text: body, then the children
    // one level deeper.
    virtual std::string GetAsText(int level) const;
    // The information text of the properties box.
    virtual std::string GetItemInfo() const;
    virtual bool GetTextContents(std::string&) { return false; }
    // Appends the item's text contents to a trace file ("\t%s: %s\n\n",
    // the text with '%' doubled, "\n\n"); nothing in an encrypted data file
    // or when the item has no text contents.
    void TraceContents(const std::string& path);

    // --- Data transfer ---------------------------------------------------------
    // How the item offers itself to the clipboard and to drag and drop: the
    // formats it has (each in global memory, content aspect, index -1), the
    // data of one format (0: the item's choice) cached on a data source, and
    // one format rendered on request into a medium that comes empty and
    // leaves holding global memory. An element is simple without children
    // and when it is no topic: it offers rich text, made by a temporary note
    // of it, and plain text (that only through GetAsDataSource for an item
    // that is not simple).
    virtual void GetAvailableFORMATETCs(CFORMATETCVector& formats) const;
    virtual bool GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format);
    virtual bool RenderData(const FORMATETC& format, STGMEDIUM& medium);
    // The item's text as rich text (through a temporary note) or plain text
    // (GetAsText, a zero byte behind) in a new movable block; false when
    // there is none.
    bool CopyRichTextFormat(void*& hGlobal);
    bool CopyText(void*& hGlobal) const;

    // --- Accepting and moving items ----------------------------------------
    bool IsChildCompatible(NODETYPE) const override { return false; }
    // False for a type other than NT_GRID_HEADER that IsChildCompatible
    // refuses, and for calendar topics and tasks, database fields and
    // records; else true.
    bool IsChildCompatibleForLoad(NODETYPE type) const override;
    // "Read-Only" when GetReadOnly names an item, else CNode's answer.
    const char* CanAccept(NODETYPE type) const override;
    // CNode's reason; else "Read-Only" when GetReadOnly names an item that
    // is not a data file; else null.
    const char* CanAcceptNode(const CNode* pNode) const override;
    const char* CanAcceptDataObject(COleDataObject* pDataObject) const override;
    // Inserts src (moved with DROPEFFECT_MOVE, else copied) at the index of
    // the active collection inside an undo bracket (ET_UNDOABLE_OPERATION);
    // null for an item read-only by its own flag and for a move out of a
    // read-only data file.
    CNode* AcceptNodeFrom(int index, CNode* pSrc, unsigned long effect, COleDragInfo* pInfo) override;
    // Places src by the position: levels up, after a leaf, into the n-th
    // hot-spot child, after this item, at the end, else after this item in
    // its parent (first child for a hot-spot position or a root). The
    // inserted node, or null.
    CNode* AcceptNode(CNode* pSrc, InsertPos pos, unsigned long effect, COleDragInfo* pInfo) override;
    // Moves src under this item at the index; null when read-only.
    CNode* MoveNode(int index, CNode* pSrc) override;
    // The n-th child with the hot-spot flag, or null ("iHotSpotChildren >= 0").
    CNode* GetChildrenHotSpot(int n);
    // Appends the child elements (deep: each followed by its own).
    void CollectChildren(std::vector<CNode*>& out, bool bDeep) const;
    bool CanDescendantNodeBeMovedOut(const CNode* pDescendant) const override;
    bool CanMoveChildren() const override { return GetReadOnly() == nullptr; }
    void PrepareMoveToAnotherFile() override;
    void CommitMoveToAnotherFile() override;
    void RollbackMoveToAnotherFile() override;

    // --- Node overrides --------------------------------------------------
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    std::string NodeTypeName() const override { return "Element"; }
    void OnAfterChildAdded(CNode* pChild, InRecycleBin inBin = InRecycleBin::Unknown) override;
    void OnBeforeChildRemoved(CNode* pChild, InRecycleBin inBin = InRecycleBin::Unknown) override;
    std::string GetWebAddressToGo() override;
    void CollectEMails(CStringSet& out) const override;
    unsigned GetMemSizeEstimateItself() const override { return 278; }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;
    // Content size of the stored item: the grid header's estimate when
    // loaded; item kinds add their content.
    virtual unsigned GetContentDiskSize() const;
    void FreeContent() override;

    // Calls fn on the element and, while it answers true, walks the
    // children of every collection depth first. Nothing for null.
    static void TraverseElements(CElement* pElement, const std::function<bool(CElement*)>& fn);
    static void TraverseElements(const CElement* pElement, const std::function<bool(const CElement*)>& fn);

    // Summaries kept by every ancestor; each raises its property on the
    // ancestor whose value changes. A null child counts as one.
    void OnSetChildrenDelLock(const CElement* pChild, bool bRemoved);
    void OnSetChildrenNewMail(const CElement* pChild, bool bRemoved);
    void OnSetChildrenUnreadMail(const CElement* pChild, bool bRemoved);
    void OnSetChildrenHasOutboundMail(const CElement* pChild, bool bRemoved);
    void OnSetChildrenTodoLevel(const CElement* pChild, bool bRemoved);
    // OnSetChildrenTodoLevel of every ancestor for this item, which asks
    // once whether it lies in a recycle bin.
    void UpdateAncestorsTodoLevel();
    // What this item adds above it: itself and what lies below it (its
    // to-do level counts unless it lies in a recycle bin).
    CSubtreeSummary AddedAbove(const CSubtreeSummary& below, bool bInRecycleBin) const;
    // A subtree entered below this item without telling it: its summaries
    // and those of every ancestor take what the subtree adds, each change
    // announced as the summaries announce theirs (ET_PROPERTY_CHANGED); with
    // bAnnounce false (an item being assembled) this item's own take it
    // silently and the ancestors are left alone.
    void AddToSummaries(const CSubtreeSummary& added, bool bAnnounce);
    // Every item below this one goes at once (a data file lets go of its
    // items): its summaries fall to none, silently, and its ancestors lose
    // what they held of them, each change announced; the sizes are reset.
    void ForgetDescendants();

    // --- Embedded objects of the item's text ------------------------------------
    // Writes each object's stream of the item's attachment storage out into
    // the item's attachment folder (a file already there is kept) and points
    // the object at it; objects whose stream is empty, or whose handling
    // fails, are dropped (the item is then marked dirty). Files are only ever
    // written inside the item's folder. Raise "pElement!=NULL",
    // "pAttachments!=NULL", "pSL!=NULL".
    static void DeployAttachments(CElement* pElement, CTXAttachments* pAttachments, CSaveLoad* pSL);
    // Copies each object's file into its stream (named once, from the lower-
    // cased file name, unique within the item) and removes the streams no
    // object names, or the item's whole storage when no object is left. In
    // confidential saving each stream holds a placeholder instead. A file
    // that cannot be read or stored whole raises, after the others are packed.
    static void PackAttachments(CElement* pElement, CTXAttachments* pAttachments, CSaveLoad* pSL, bool bUnused);
    // Reads each object's stream of the item's attachment storage whole;
    // adds a sentence per object whose stream is missing or cannot be read.
    static void CheckAttachments(const CElement& element, const CTXAttachments& attachments, CSaveLoad& file,
                                 std::vector<std::string>& faults);

    // Checks what the item keeps beyond its record, read from its data file
    // (the content loaded already): adds a sentence per fault found. The
    // base tells a content that could not be read whole.
    virtual void CheckContent(CSaveLoad& file, std::vector<std::string>& faults) const;

    // Held while the element is written and while a window stores into it.
    // Items share a few locks, chosen by address: an item a lock each would
    // cost 40 bytes an item for what only the item being saved uses, and the
    // holder takes no other item's lock meanwhile.
    std::recursive_mutex& GetMutex() const;

protected:
    CElement();
    explicit CElement(const CQBXID& id);
    // The term in the caption, shown by the main window; its found flag.
    virtual bool FindInCaption(CSearchFind& find) const;
    // The term in the body (FillSearchKeyBody), shown by the main window.
    virtual bool FindInBody(CSearchFind& find);
    // The node's copy, then background, flag word, to-do level, print
    // environment, caption, a deep copy of the grid header and the view
    // data; new times, zero counters.
    CElement(const CElement& other);

    // Takes the item data of another element (not the view data or times).
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    static bool CanCopyNodeData(const CNode& source);
    // Sets the ruler of a note's view data from "ShowRuler" of "EditorGroup".
    void FinalConstract() override;
    // Raises one ET_PROPERTY_CHANGED with the property; nothing without a
    // document.
    void NotifyPropertyChanged(ELEM_PROPERTY property);
    // For an item kind's construction: the flag changes without an event.
    void SetElementFlagSilently(unsigned long flag, bool on) { SetSilent(flag, on); }
    // Puts caption, background index and flag word in place as stored,
    // without events or dirty marks.
    void SetStoredCommonData(const CCaptionInfo& caption, int nBackground, unsigned long dwElementFlags);

    // The base writes the grid header block (older layout, expandable items).
    virtual void SaveContent(CQBXStreamHelper& sh);
    virtual std::string GetAsText_Body(int level) const;
    virtual std::string GetAsText_Children(int level) const;
    // Every line gets level tabs; a CR, with or without LF, ends a line and
    // is written CR LF; a lone LF is copied and starts no new line.
    static std::string GetAsText_Text(const std::string& text, int level);

    // Whether the item counts itself among the descendants with outbound
    // mail; the e-mail kinds answer their message flags.
    virtual bool IsOutboundMail() const { return false; }

private:
    // The item tree reads an element's parts as stored, without the events
    // of the notifying setters.
    friend class CTreeSerializer;
    // While one stands, the items made or changed are stamped with the
    // moment it was made instead of reading the clock each: a reading of
    // many items.
    class CStampScope {
    public:
        CStampScope();
        ~CStampScope();
        CStampScope(const CStampScope&) = delete;
        CStampScope& operator=(const CStampScope&) = delete;

    private:
        COleDateTime m_Now;
        const COleDateTime* m_pOuter;
    };
    void Initialize();
    void Copy(const CElement& other);
    void SetGridHeader(const CGridHeader* pHeader);
    CQBX* RequireDocument() const;
    // The parent's collection in which this item stands, for AcceptAfter.
    static constexpr unsigned kActiveCollection = ~0u;
    CNode* AcceptAfter(CNode* pSrc, InsertPos pos, unsigned long effect, COleDragInfo* pInfo, unsigned collection);
    // The pattern of the notifying flag setters.
    bool SetNotifying(unsigned long flag, bool on, ELEM_PROPERTY property);
    void SetSilent(unsigned long flag, bool on);
    void UpdateAncestors(void (CElement::*update)(const CElement*, bool), const CElement* pChild, bool bRemoved);
    void ChildHooks(CNode* pChild, bool bRemoved, InRecycleBin inBin);
    // A child in a recycle bin tells the summary nothing.
    void TodoLevelFromChild(const CElement* pChild, bool bRemoved, bool bChildInRecycleBin);
    bool MoveTreeFromParent(CNode& src, int index);

    static COleDateTime TimeOf(DATE date, std::int8_t status)
    {
        COleDateTime time(date);
        time.SetStatus(static_cast<COleDateTime::DateTimeStatus>(status));
        return time;
    }
    static void Keep(const COleDateTime& time, DATE& date, std::int8_t& status)
    {
        date = time;
        status = static_cast<std::int8_t>(time.GetStatus());
    }

    // Ordered so that the small members fill the gaps, and the three times
    // kept as their dates with the statuses apart (a COleDateTime pads its
    // status to 8 bytes): an item is many of a file's bytes in memory.
    std::int32_t m_nBackgroundIndex = OC_DEFAULT;
    std::int32_t m_nChildrenDelLock = 0;
    bool m_bLoading = false;
    BYTE m_nPrintEnvironment = 0;
    bool m_bFullyLoaded = true;
    bool m_bDirty = true;
    bool m_bCorruptedOnLoad = false;
    std::int8_t m_nCreationStatus = COleDateTime::valid;
    std::int8_t m_nModificationStatus = COleDateTime::valid;
    std::int8_t m_nAccessStatus = COleDateTime::valid;
    CCaptionInfo m_CaptionInfo;
    DATE m_dtCreation = 0;
    DATE m_dtModification = 0;
    DATE m_dtAccess = 0;
    std::unique_ptr<CGridHeader> m_pGridHeader;
    CElementFlags m_ElementFlags;
    std::unique_ptr<CGeneralViewData> m_pViewData;
    TodoLevel m_nTodoLevel = 0;
    TodoLevel m_nSubtreeTodoLevel = 0;
    std::int32_t m_nChildrenOutboundMail = 0;
    std::int32_t m_nChildrenNewMail = 0;
    std::int32_t m_nChildrenUnreadMail = 0;
};

// dynamic_cast<CElement*> at the cost of a virtual call; null stays null.
inline CElement* AsElement(CNode* pNode) { return pNode ? pNode->ToElement() : nullptr; }
inline const CElement* AsElement(const CNode* pNode) { return pNode ? pNode->ToElement() : nullptr; }
