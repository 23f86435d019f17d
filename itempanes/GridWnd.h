// The window of a database in grid mode: one row per record, one column per
// field, on the toolkit's grid (platform/ui/grid.h). CGridWnd hosts a small
// document/view set of its own (CGridDocTemplate makes CBCGGridDoc, the
// frame CGridFrame and the view CBCGGridView); the view fills the grid from
// the database and writes the user's edits into its records; the window
// turns the host's commands into grid operations and answers the model's
// events. CIconGridItem is the cell of an image field that holds an image.
//
// Rows carry their records and cells their fields, so every operation on
// the selection (clearing, colours, copy, paste, option lists) reaches the
// records the rows show, also after the user has sorted the grid.
// User-interface thread only.
#pragma once

#include "itempanes/ElementWnd.h"
#include "platform/ui/document.h"
#include "platform/ui/grid.h"
#include "platform/ui/imagelist.h"
#include "widgetkit/FixPosDialog.h"

#include <memory>
#include <string>
#include <vector>

class CDataBaseNode;
class CDBField;
class CDBRecordNode;
class CGridWnd;
class COleDataObject;

// The picture strip of the grid's cells: seven 16 x 16 images, silver
// transparent; image 6 marks an image value.
inline constexpr UINT IDB_GRID_CELL_IMAGES = 45;
inline constexpr int kGridImageIcon = 6;
// Registers the strip (once); the grid window does it before it needs it.
void RegisterGridCellImages();

// A cell that draws one icon of its own copy of an image list in the square
// at the left of its value rectangle; no text, never edited.
class CIconGridItem : public CBCGPGridItem {
public:
    CIconGridItem(const CImageList& images, int icon);
    ~CIconGridItem() override;

    bool DrawsOwnValue() const override { return true; }
    void OnDrawValue(CDC* dc, CRect rect) override;
    int GetIcon() const { return m_nIcon; }
    const CImageList& GetImages() const { return m_Images; }

private:
    CImageList m_Images;
    int m_nIcon;
};

class CQBGridCtrl : public CBCGPGridCtrl {
public:
    CBCGPGridItem* GetLastCurrentCell() const { return m_pLastCurCell; }
    // The cells are made anew: none was current.
    void ForgetLastCurrentCell();

protected:
    void OnCellValueChanged(CBCGPGridItem* item, int row, int column) override;
    void OnCurrentCellChanged(const CBCGPGridRange& range, BOOL select) override;

private:
    CBCGPGridItem* m_pLastCurCell = nullptr;
};

class CBCGGridView : public CBCGPGridView {
public:
    void OnInitialUpdate() override;
    CBCGPGridCtrl* CreateGrid() override;
    CQBGridCtrl* GetGrid() const { return static_cast<CQBGridCtrl*>(GetGridCtrl()); }

    // Null when the chain view, frame, grid window, database breaks.
    CDataBaseNode* GetDatabase() const;
    void RebuildGrid();
    void InsertRecordRow(int record);
    void RefreshCell(CBCGPGridItem* cell);
    void RefreshCells(int firstRow, int lastRow, int firstColumn, int lastColumn);
    // -1 for each when nothing is selected.
    void GetSelectionRange(int& firstRow, int& lastRow, int& firstColumn, int& lastColumn) const;
    void ClearSelectedCells();
    void DeleteSelectedRecords();
    void DeleteSelectedFields();
    void SetSelectionTextColor(COLORREF color);
    void SetSelectionBackColor(COLORREF color);
    void RenameColumns();
    void ShowColumnProperties();
    void RefreshColumnOptions();
    void StoreColumnWidths();
    void SyncCurrentCell(bool force);
    void SetGridReadOnly(int readOnly);
    // WM_QBX_CUR_DB_ITEM_CHANGED: wParam the field, lParam the record.
    LRESULT OnCurDbItemChanged(WPARAM wParam, LPARAM lParam);

    // The record a row shows, null for none; the index of that record.
    CDBRecordNode* RecordOfRow(int row) const;
    int RecordIndexOfRow(int row) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CBCGPGridRow* BuildRow(CDataBaseNode& database, int record);
    // The selected cells that exist, rows then columns ascending.
    template <typename Visit>
    void ForSelectedCells(Visit visit) const;
    bool HasGridFocus() const;
    // The selected cells' values get their own text (or background) colour.
    void ColourSelection(COLORREF color, bool text);
    CImageList m_Images;
};

class CBCGGridDoc : public CDocument {
public:
    BOOL OnNewDocument() override { return CDocument::OnNewDocument(); }
};

class CGridFrame : public CFrameWnd {
public:
    CGridWnd* m_pGridWnd = nullptr;

protected:
    // Context menus of the grid go to the grid window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CGridDocTemplate : public CDocTemplate {
public:
    static constexpr UINT kResourceId = 2231;
    CGridDocTemplate();
    CFrameWnd* CreateNewFrame(CDocument* pDoc, CWnd* pParent, const RECT& rect) override;
    void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL makeVisible = TRUE) override;

    CGridWnd* m_pGridWnd = nullptr;
};

// Dialog 692 "Delete": what the grid's delete command removes.
class CDelModeSelectDlg : public CFixPosDialog {
public:
    static constexpr UINT kTemplateId = 692;
    static constexpr UINT kRecordsId = 11013;
    static constexpr UINT kFieldsId = 11014;
    static constexpr UINT kGridId = 11015;
    static constexpr UINT kClearId = 11016;
    static constexpr UINT kHelpId = 57670;
    enum Choice { kRecords = 0, kFields = 1, kGrid = 2, kClear = 3 };

    explicit CDelModeSelectDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nChoice = kClear;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CGridWnd : public CElementWnd {
public:
    // Commands of the window (the host's menus and bars send them).
    static constexpr UINT ID_COLUMN_PROPERTIES = 691;
    static constexpr UINT ID_ADD_RECORD = 43051;
    static constexpr UINT ID_INSERT_FIELD_FIRST = 43052;
    static constexpr UINT ID_INSERT_FIELD_LAST = 43058;
    static constexpr UINT ID_ITEM_INFO = 43059;
    static constexpr UINT ID_ITEM_PROPERTIES = 43060;
    static constexpr UINT ID_BK_COLOR = 43061;
    static constexpr UINT ID_TEXT_COLOR = 43062;
    static constexpr UINT ID_GRID_DELETE = 43063;
    static constexpr UINT ID_DELETE = 40282;
    static constexpr UINT ID_GRID_COPY = 43065;
    static constexpr UINT ID_GRID_PASTE = 43066;
    static constexpr UINT ID_GRID_CUT = 43067;
    static constexpr UINT kContextMenuId = 690;
    // The model's event of a removal of several items, around its inner ones.
    static constexpr int kEventNodesRemoving = 94;

    CGridWnd();
    ~CGridWnd() override;

    CBCGGridView* GetGridView() const;
    CGridFrame* GetGridFrame() const { return m_pGridFrame; }
    CDataBaseNode* GetDatabase() const;

    void SaveContent() override;
    BOOL OnShowPopupMenu(HMENU menu) override;
    BOOL CreatePopupMenu(CMenu& menu) override;
    void OnEventEnd(const CQBEvent* event) override;

    // The edit keys: Ctrl+C (Ctrl+Insert) copies, Ctrl+X (Shift+Delete) cuts,
    // Ctrl+V (Shift+Insert) pastes, Delete asks what to delete.
    BOOL PreTranslateMessage(MSG* message) override;

    void OnGridDelete();
    // False when nothing went onto the clipboard.
    bool OnEditCopy();
    void OnEditCut();
    void OnEditPaste();

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    friend class CGridDocTemplate;
    void OnAfterElemPropertyChanged(int property, CNode* node);
    bool PasteElement(COleDataObject& data, CDataBaseNode& target, int row, int column);
    bool PasteText(COleDataObject& data, CDataBaseNode& target, int row, int column);
    // A Selector grid's column or cell copy.
    bool PasteSelectorTexts(COleDataObject& data, CDataBaseNode& target, int row, int column);
    // Lines of cells into text fields from the cell on, cut to the grid;
    // false, nothing changed, when a column of the block is not a text field.
    bool PasteCells(CDataBaseNode& target, int row, int column, const std::vector<std::vector<std::string>>& cells);
    bool IsCommandEnabled() const;

    CGridFrame* m_pGridFrame = nullptr;
    std::unique_ptr<CGridDocTemplate> m_pTemplate;
};
