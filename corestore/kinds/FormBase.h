// CFormBase: the common base of the two tabular kinds, the form (one row)
// and the database (a row per record item). It has two children
// collections: 0 the records (its own children, saved in the item tree), 1
// the fields (m_Fields, saved inside the form's own data). The values live
// in the fields, one per row, so a record item is only a position.
//
// The synchronisation state keeps the value lists and the records in step:
// 2 in ordinary use (a record added inserts a value into every field, one
// removed removes it), 0 while the table is copied, read or sorted (records
// come and go alone), 1 after copying or reading (records attached then
// bring no values; the first one beyond the fields' values switches to 2).
//
// A form shows its fields (collection 1). What a database shows, its
// records (0, record mode) or its fields (1), lives in its selector context
// of the document's default context; without contexts it shows its records
// and SetRecordMode answers false. The model's thread uses forms.
#pragma once

#include "corestore/tree/Element.h"
#include "corestore/tree/Flags.h"

#include <cstdint>
#include <string>
#include <vector>

class CDBField;
class CDBRecordNode;
class CDBValue;

// The form flags (CFormFlags, group 7).
enum : unsigned long {
    FF_PRINT_AS_BOXES = 0x7000001,
    FF_DISABLE_MOVING_AND_DELETING = 0x7000002,
    FF_GRID_MODE = 0x7000004,
};

class CFormBase : public CElement {
public:
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    static constexpr const char* s_sFieldsMarker = "::";

    ~CFormBase() override;

    virtual bool IsDatabase() const = 0;
    bool IsForm() const { return !IsDatabase(); }

    // --- Collections -------------------------------------------------------------------
    unsigned GetNumOfChildrenCollections() const override { return 2; }
    unsigned ChildrenCollectionIdxByDefault() const override { return IsDatabase() ? 0 : 1; }
    unsigned GetActiveChildrenCollection() const override;
    unsigned IsValidChildrenCollection(unsigned index) const override
    {
        return IsDatabase() ? (index < 2 ? 1 : 0) : (index == 1 ? 1 : 0);
    }
    CNodeCollection& GetChildren(unsigned index) override;
    using CElement::GetChildren;
    int GetChildrenAllCount() const override;
    CNode* GetNodeAll(int position) override;
    int FindIndex(const CNode* pNode, int start, unsigned collection) const override;
    bool IsChildCompatible(NODETYPE type) const override;
    // Records; fields too, which earlier builds listed among the children.
    bool IsChildCompatibleForLoad(NODETYPE type) const override { return type == NT_DB_RECORD || IsDBFieldType(type); }
    bool ShouldSaveChildren(const class CSaveLoad*) const override { return true; }
    // A field goes into the fields (at the end unless collection 1 names
    // its position); anything else into the records.
    CNode* InsertNode(int position, CNode* pNode, unsigned collection) override;
    bool RemoveChild(CNode* pNode) override;
    void OnAfterChildAdded(CNode* pChild, InRecycleBin inBin = InRecycleBin::Unknown) override;
    void OnBeforeChildRemoved(CNode* pChild, InRecycleBin inBin = InRecycleBin::Unknown) override;
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    unsigned GetMemSizeEstimateV() const override;
    // Search: a form offers its one record's values, a database nothing (its
    // records answer for themselves); both are loaded whole when entered.
    bool FillSearchKeyBody(CSearchKey& key) override;
    virtual bool FillSearchKeyBody_ByRecord(int iRecord, CSearchKey& key);
    int AddToSearchFilter(CSearchFilter& scope, int parent) override;
    // The fields join a search's filter; a database found by a search
    // shows its records in the default context.
    void OnAddToFilterViaSearch(CQBFilter* pFilter) override;

    // --- Fields ------------------------------------------------------------------------
    int GetCountField() const { return static_cast<int>(m_Fields.GetCount()); }
    CNodeCollection& GetFields() { return m_Fields; }
    const CNodeCollection& GetFields() const { return m_Fields; }
    CDBField* GetField(int i);
    const CDBField* GetField(int i) const;
    int GetFieldIndex(const CDBField* pField) const;
    CDBField* GetFieldByTypeAndCaption(NODETYPE type, const std::string& caption) const;
    // Appends (the field comes after the last one).
    bool AddField(CDBField* pField);
    CDBField* AddField(NODETYPE type) { return InsertField(GetCountField(), type); }
    bool InsertField(int i, CDBField* pField);
    // A new field of a field kind at i, its current value given the kind's
    // start (today for a date); null for another kind.
    CDBField* InsertField(int i, NODETYPE type);
    void RemoveField(int i);
    void SetFieldsDirty(bool);

    // --- Records -----------------------------------------------------------------------
    int GetCountRecord() const { return GetChildrenCount(0); }
    CDBRecordNode* GetRecord(int i);
    const CDBRecordNode* GetRecord(int i) const;
    int GetRecordIndex(const CDBRecordNode* pRecord) const;
    bool AddRecord();
    bool AddRecord(CDBRecordNode* pRecord);
    bool InsertRecord(int i);
    bool InsertRecord(int i, CDBRecordNode* pRecord);
    void RemoveRecord(int i);

    // --- Current record and field ------------------------------------------------------
    int GetCurRecordI() const;
    CDBRecordNode* GetCurRecord();
    bool SetCurRecord(int i);
    bool SetCurRecord(const CDBRecordNode* pRecord);
    bool OnSelectRecord(CDBRecordNode* pRecord);
    int GetCurFieldI() const;
    CDBField* GetCurField();
    bool SetCurField(int i);
    bool OnSelectField(CDBField* pField);
    int GetSelFieldI() const { return m_nSelField != -1 ? m_nSelField : GetCurFieldI(); }
    void SetSelFieldI(int i) { m_nSelField = i; }
    // The row a field's current value lies in: 0 for a form.
    int GetCurRow() const { return IsForm() ? 0 : GetCurRecordI(); }

    // --- Record mode and flags ---------------------------------------------------------
    bool GetRecordMode() const;
    bool SetRecordMode(bool bOn, bool bSilent);
    void SwitchRecordMode();
    bool GetRecordModeByte() const { return m_bRecordMode; }
    int GetHeightInGrid() const { return m_nHeightInGrid; }
    void SetHeightInGrid(int n) { m_nHeightInGrid = n; }
    const CFormFlags& GetFormFlags() const { return m_FormFlags; }

    // --- Changing another item into a form ----------------------------------------
    // Forms, databases and database records; a note is no source (there is
    // no member that fills a form from one).
    // (A database has its own FillFrom, below.) The common copy stays
    // CElement's, as undo uses it; the fill members copy the fields and
    // records after it.
    static FillingType CanFillFrom(const CNode& source);
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    // A form takes the fields with one record's values: a database's
    // current record (the first when none is current).
    virtual bool FillFromFormBase(const CFormBase& source);
    virtual bool CopyFormBaseData(const CFormBase& source);
    // The fields of the record's form with that record's values.
    virtual bool FillFromRecord(const CDBRecordNode& record);
    virtual bool CopyRecordData(const CDBRecordNode& record);
    // CopyFormBaseData taking only the database's row given (-1: the rows
    // it takes by itself).
    bool CopyFormBaseRows(const CFormBase& source, int onlyRow);
    // One line at the level: the fields' captions (record -1) or one
    // record's values, joined by tabs; tabs and carriage returns inside
    // become blanks.
    virtual std::string GetAsText_Body_ByRecord(int level, int nRecord) const;
    // The caption line and the captions' line; a form adds its values' line.
    std::string GetAsText_Body(int level) const override;
    // A new field with the source field's data, not placed; null for a
    // missing field and for one marked to be passed over once (its mark
    // cleared).
    CDBField* DuplicateFieldOnce(const CDBField* pSourceField, bool bValues = true) const;
    bool IsPrintAsBoxes() const { return m_FormFlags.IsFlagOn(FF_PRINT_AS_BOXES); }
    void SetPrintAsBoxes(bool b) { SetFormFlag(FF_PRINT_AS_BOXES, b); }
    bool IsDisableMovingAndDeleting() const { return m_FormFlags.IsFlagOn(FF_DISABLE_MOVING_AND_DELETING); }
    void SetDisableMovingAndDeleting(bool b) { SetFormFlag(FF_DISABLE_MOVING_AND_DELETING, b); }
    bool GetGridMode() const { return m_FormFlags.IsFlagOn(FF_GRID_MODE); }
    void SetGridMode(bool b) { SetFormFlag(FF_GRID_MODE, b); }
    int GetSyncState() const { return m_nSyncState; }

    bool Data2View();
    bool View2Data();

    // --- Captions ------------------------------------------------------------------------
    // The caption of a row (-1: of the form base itself): the template after
    // "::" in the caption expanded for the row, else the current field's value.
    std::string GetRecordCaption(int iRecord) const;
    // The current field's value in the row, first line only.
    std::string GetEditRecordCaption(int iRecord) const;
    bool SetEditRecordCaption(int iRecord, const std::string& text);
    // The caption with "##DuplicateNumber(n)", n counting earlier fields of
    // the same caption (case ignored).
    std::string GetFieldUniqueCaption(int iField) const;
    std::string GetTextForDisplayCaption(bool) const override;

    // --- Insertion and merging -----------------------------------------------------------
    // A field, a record, or a form or database merged (into the records for
    // a database given a form or collection 0); ET_UNDOABLE_OPERATION
    // brackets each step when asked.
    CNode* InsertNodeWithUndo(int i, CNode* pNode, unsigned collection, bool bWithUndo);
    // Into the fields: copies of the source's fields at i (negative: the end).
    // Into the records: the source's rows at i (negative: the end), fields
    // matched by unique caption, unmatched ones added empty.
    CNode* InsertDatabase(int i, const CFormBase* pSource, bool bIntoRecords, bool bWithUndo);
    // A drop or paste: through InsertNodeWithUndo into the shown collection.
    // A field or record of this table dropped with a move moves to the
    // place, its values with it (one undo step); one that stands in another
    // form base is copied (a record as a form of its values), as moving it
    // out of its table would leave its values behind.
    CNode* AcceptNodeFrom(int index, CNode* pSrc, unsigned long effect, COleDragInfo* pInfo) override;
    // A field within the fields; a record within the records with its row of values.
    bool MoveItemInsideSameFile(CNode& node, CNodeCollection& destination, int position) override;
    // A copied selection: selected fields give an item of this kind with
    // those fields (a database keeps its rows), one record a form holding
    // its values, several records a database with those rows. With
    // bSwapIds each selected item's identifier is queued for a swap with
    // its copy's.
    bool IsConvertOnCopyChild() const override { return true; }
    CNode* ConvertOnCopyChild(CNodeVector& selection, bool bSwapIds) override;

    // The source's fields and settings (records come as tree children).
    void Copy(const CFormBase& source);

    // --- Storage -------------------------------------------------------------------------
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;
    void OnFinishLoading() override;
    // A field read with the form base (from the item tree, or a child
    // record of files of earlier builds): appended, no values added.
    void AppendLoadedField(CDBField* pField);

protected:
    CFormBase();
    explicit CFormBase(const CQBXID& id);
    CFormBase(const CFormBase& other);

    void SetSyncState(int n) { m_nSyncState = n; }
    int RowCount() const { return IsForm() ? 1 : GetCountRecord(); }
    void AdjustFieldSizes();

private:
    void RefreshFieldUniqueCaption() const;
    // A row of this table to the place (before the move) in its own collection.
    CNode* MoveRowWithUndo(int index, CNode* pRow);
    void SetFormFlag(unsigned long flag, bool on) { on ? m_FormFlags.SetFlagOn(flag) : m_FormFlags.SetFlagOff(flag); }
    void RecordModeStep();
    // The collection the default context shows of this item (no event).
    void ShowCollectionInDefaultContext(unsigned index);

    CFormFlags m_FormFlags;
    std::int32_t m_nHeightInGrid = 0;
    std::int32_t m_nCurRecord = -1;
    mutable std::int32_t m_nCurField = -1;
    bool m_bRecordMode = false;
    std::int32_t m_nSyncState = 2;
    mutable bool m_bUniqueCaptionsValid = false;
    mutable std::vector<std::string> m_UniqueCaptions;
    CNodeCollection m_Fields;
    std::int32_t m_nSelField = -1;

    friend class CDataBaseNode;
    friend class CTreeSerializer;   // the item tree holds the form's settings
};

class CFormNode : public CFormBase {
public:
    CFormNode() = default;
    explicit CFormNode(const CQBXID& id) : CFormBase(id) {}
    CFormNode(const CFormNode& other) : CFormBase(other) {}
    bool IsDatabase() const override { return false; }
    CNode* Duplicate() const override;
    NODETYPE GetNodeType() const override { return NT_FORM; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return NodeTypeNameStatic(); }
    static std::string NodeTypeNameStatic() { return "Form"; }
    int GetSearchElementType() const override { return 15; }
    bool IsExpandable() const override { return false; }
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
};

class CDataBaseNode : public CFormBase {
public:
    CDataBaseNode() = default;
    explicit CDataBaseNode(const CQBXID& id) : CFormBase(id) {}
    CDataBaseNode(const CDataBaseNode& other) : CFormBase(other) {}
    bool IsDatabase() const override { return true; }
    CNode* Duplicate() const override;
    NODETYPE GetNodeType() const override { return NT_DATABASE; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return NodeTypeNameStatic(); }
    static std::string NodeTypeNameStatic() { return "Database"; }
    int GetSearchElementType() const override { return 16; }
    int GetSearchContentType() const override { return 4; }
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;

    // Sorts the records by a field's values; a field index outside the
    // fields changes nothing. The current record stays current.
    void Sort(int iField, bool bAscending);

    // Delimited text: a header of captions, then a line per record.
    void ExportToText(std::string& text, char cSeparator) const;
    bool ExportToTextFile(const std::string& path, char cSeparator) const;
    // Records read from delimited text (no header line), one per line; a
    // value beyond the fields adds a text field. The last one becomes current.
    void AddRecords(const char* pText, int nFieldCount, char cSeparator);
    // The note's plain text as comma-separated records, its first line the
    // captions when asked; the database's fields and records are replaced.
    bool CopyNoteData(const CNode& note, bool bFirstLineIsHeader);
    // A new database of the fields and records in the two ranges (inclusive).
    CDataBaseNode* CopyRangeToNewDB(int nFirstField, int nLastField, int nFirstRecord, int nLastRecord);
    std::string GetCaptionSuffix() const override;

    // Made from a note (its lines as comma-separated records, no header
    // line), a database or a form (their fields and rows).
    static FillingType CanFillFrom(const CNode& source);
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
};

class CDBRecordNode : public CElement {
public:
    CDBRecordNode() = default;
    explicit CDBRecordNode(const CQBXID& id) : CElement(id) {}
    CDBRecordNode(const CDBRecordNode& other) : CElement(other) {}
    CNode* Duplicate() const override { return new CDBRecordNode(); }
    NODETYPE GetNodeType() const override { return NT_DB_RECORD; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return NodeTypeNameStatic(); }
    static std::string NodeTypeNameStatic() { return "Database Record"; }
    int GetSearchElementType() const override { return 18; }
    bool IsExpandable() const override { return false; }
    bool IsChildCompatible(NODETYPE) const override { return false; }
    CNode* GetNodeForView() override { return GetParent(); }
    bool IsOnlyParentView() const override { return true; }
    bool OnDblClickInSelector() const override;
    bool OnSelectCurrent() const override;
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    bool CanBeSentToRecycleBin() const override { return false; }
    // The values of its row.
    bool FillSearchKeyBody(CSearchKey& key) override;
    // From a form only: the common data, the caption left empty.
    static FillingType CanFillFrom(const CNode& source);
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    virtual bool FillFromForm(const CFormBase& form);
    virtual bool CopyFormData(const CFormBase& form);
    std::string GetTextForDisplayCaption(bool) const override;
    std::string GetEditCaption() const override;
    bool IsVirtualEditCaption() const override { return true; }
    void SetCaption(const std::string& caption) override;

    CFormBase* GetForm() { return dynamic_cast<CFormBase*>(GetParent()); }
    const CFormBase* GetForm() const { return dynamic_cast<const CFormBase*>(GetParent()); }
    int GetRow() const;
    // The values' line from the form, one level less (not below 0).
    std::string GetAsText_Body(int level) const override;
    // The value of field iField in this record's row (asserts on a bad index).
    const CDBValue* GetDBValue(int iField) const;
    // Values of the source's row, field by field through the map (source
    // field by identifier, else by kind and caption).
    void CopyFieldValues(const CDBRecordNode& source, const CNodeConversionMap& map);
};
