// CImageView: the child window that shows an image item's picture and edits
// it. It keeps the picture decoded (a CDIBitmap), draws it zoomed and
// scrolled, and holds a bounded history of editing states for undo and
// redo. Every edit records a state first (so the state before it stays for
// undo) and, when recording fails, changes nothing; the history keeps at
// most 60 states and within a memory budget, dropping the oldest first.
// The parent hears of changes through two private messages: the zoom mode
// and the picture to store. User-interface thread only.
#pragma once

#include "corestore/kinds/CompressedImage.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/recttracker.h"
#include "platform/ui/wnd.h"
#include "wintools/DIB.h"

#include <memory>
#include <string>
#include <vector>

class CDC;
class CQBXFrame;
class CPrintEngine;

// From the view to its parent (sent): wParam 1 the zoom mode changed
// (lParam: a percentage or -1); wParam 2 the picture changed.
constexpr UINT WM_IMAGE_SAVE_TO_DATA = WM_USER + 1000;
// wParam 1: the user wants to edit; 0: Escape with no selection.
constexpr UINT WM_IMAGE_REQUEST_EDITING = WM_USER + 1001;

class CImageView : public CWnd {
public:
    enum Tool { toolPointer = 0, toolSelection = 1, toolPainting = 3 };
    enum ZoomDirection { zoomMore, zoomLess };

    static constexpr int kMinZoom = 5;
    static constexpr int kMaxZoom = 500;
    static constexpr int kMaxStates = 60;
    // The bytes of pictures the history may hold by default.
    static constexpr std::size_t kDefaultHistoryBudget = std::size_t(768) << 20;

    // Operation codes: what produced a state (the labels of undo and redo).
    enum Operation {
        opNone = 0, opZoom, opCut, opPaste, opDelete, opSelection, opCrop, opRotate, opMirror, opResize,
        opCanvasSize, opAddBorders, opAdjust, opBlackAndWhite, opQuality, opMerge, opDrag, opDrawing, opPainting,
        opInsertText, opInsertImageFromFile, opBackgroundColor, opImageFormat, opAdjustColorIntensity,
    };
    static const char* GetOperationLabel(int code);

    // Command ids shared with the host's menus.
    enum Command : UINT {
        ID_IMAGE_ADD_BORDERS = 40215, ID_IMAGE_BRIGHTNESS_CONTRAST = 40216, ID_IMAGE_BLACK_WHITE = 40217,
        ID_IMAGE_CANVAS_SIZE = 40218, ID_IMAGE_CROP = 40219, ID_IMAGE_STORE_JPEG = 40221, ID_IMAGE_MIRROR = 40223,
        ID_IMAGE_PAINT = 40225, ID_IMAGE_PASTE_INTO = 40226, ID_IMAGE_QUALITY = 40227, ID_IMAGE_RESIZE = 40228,
        ID_IMAGE_ADJUST_RGB = 40229, ID_IMAGE_ROTATE = 40230, ID_IMAGE_POINTER = 40231, ID_IMAGE_PEN_WIDTH_1 = 40232,
        ID_IMAGE_PEN_WIDTH_6 = 40237, ID_IMAGE_SELECTION = 40238, ID_IMAGE_STORE_PNG = 40239, ID_IMAGE_ZOOM_OUT = 40240,
        ID_IMAGE_ZOOM_IN = 40241, ID_IMAGE_ZOOM_TOGGLE = 40242, ID_IMAGE_INSERT_FILES = 40468,
        ID_IMAGE_PAINT_COLOR = 40096, ID_IMAGE_TEXT_COLOR = 40490, ID_IMAGE_COLOR_BUTTON = 42779,
        ID_EDIT_CLEAR = 57632, ID_EDIT_COPY = 57634, ID_EDIT_CUT = 57635, ID_EDIT_PASTE = 57637,
        ID_IMAGE_PASTE = 42958, ID_EDIT_SELECT_ALL = 57642, ID_EDIT_UNDO = 57643, ID_EDIT_REDO = 57644,
    };

    // The history of editing states.
    class CICProfileInfo {
    public:
        class CProfileItem {
        public:
            CProfileItem();
            // Frees the pictures; origin (0, 0), zoom 100, no selection,
            // colour index 16, code 0.
            void Reset();
            // A deep copy; the failed picture copy's HRESULT.
            HRESULT CopyFrom(const CProfileItem& other);
            // The bytes its pictures hold.
            std::size_t GetMemSize() const;

            std::unique_ptr<CDIBitmap> m_pMainDIB;
            std::unique_ptr<CDIBitmap> m_pPastedDIB;
            std::unique_ptr<CCompressedImage> m_pImage;
            CRectTracker m_Tracker;
            CPoint m_Origin{0, 0};
            int m_nZoom = 100;
            int m_nColorIndex = 16;
            int m_nOperation = 0;
        };
        using CProfileItemArray = std::vector<std::unique_ptr<CProfileItem>>;

        CICProfileInfo();
        CProfileItem& Current() { return *m_PDArray[static_cast<std::size_t>(m_nCurrentPDIndex)]; }
        const CProfileItem& Current() const { return *m_PDArray[static_cast<std::size_t>(m_nCurrentPDIndex)]; }
        CDIBitmap* GetMainDIB() const { return m_PDArray[static_cast<std::size_t>(m_nCurrentPDIndex)]->m_pMainDIB.get(); }
        CDIBitmap* GetPastedDIB() const { return m_PDArray[static_cast<std::size_t>(m_nCurrentPDIndex)]->m_pPastedDIB.get(); }
        int GetCurrentIndex() const { return m_nCurrentPDIndex; }
        int GetCount() const { return static_cast<int>(m_PDArray.size()); }
        // The state at the index (0 oldest); asserts a valid index.
        const CProfileItem& At(int index) const;
        // One reset state.
        void ResetToOne();
        // A new current state, a copy of the old one, with the code; the
        // redo tail goes. False, after "Out of memory", when the copy fails.
        bool PushState(int operation);
        bool CanUndo() const { return m_nCurrentPDIndex > 0; }
        bool CanRedo() const { return m_nCurrentPDIndex + 1 < GetCount(); }
        void StepBack() { --m_nCurrentPDIndex; }
        void StepForward() { ++m_nCurrentPDIndex; }
        void SaveTemporaryState();
        void RestoreTemporaryState();
        void DropTemporaryState() { m_pTemporary.reset(); }
        bool HasTemporaryState() const { return m_pTemporary != nullptr; }
        // The budget of bytes (tests make it small).
        void SetMemoryBudget(std::size_t bytes) { m_nBudget = bytes; }

    private:
        void KeepWithinBudget();

        CProfileItemArray m_PDArray;
        int m_nCurrentPDIndex = 0;
        std::unique_ptr<CProfileItem> m_pTemporary;
        std::size_t m_nBudget = kDefaultHistoryBudget;
    };

    CImageView();
    ~CImageView() override;

    virtual BOOL Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id);
    virtual bool IsEditable() const { return !m_bReadOnly; }
    virtual bool IsReadOnly() const { return m_bReadOnly; }
    virtual void SetReadOnly(bool on) { m_bReadOnly = on; }
    virtual bool EnterEditMode(DWORD unused);
    virtual bool ExitEditMode();
    bool IsEditing() const { return m_bEditMode; }

    void SetOwner(CQBXFrame* frame) { m_pOwner = frame; }
    // The picture shown now printed: at its size on the screen, fitted into
    // the page when the printer environment asks, or into the target; cut
    // into sections across pages. False when nothing could be printed.
    bool PrintImage(CPrintEngine& engine, const CRect* target);
    CICProfileInfo& GetProfInfo() { return m_ProfInfo; }
    const CICProfileInfo& GetProfInfo() const { return m_ProfInfo; }

    // Loads the picture into a fresh history; a picture that does not
    // decode becomes 1 by 1.
    void SetImage(const CCompressedImage* pImageFromData, int zoomMode, int colorIndex, COLORREF defaultBackground,
                  bool deferLayout);
    int GetZoomMode() const { return m_nZoomMode; }
    int GetZoom() const { return m_ProfInfo.Current().m_nZoom; }
    int GetActualZoom() const;
    int GetFitZoom() const;
    int SetZoom(int zoom, bool force);
    bool StepZoom(ZoomDirection direction);
    // Actual size and fit in turn.
    void ToggleZoom();
    void ScrollTo(int x, int y);
    void UpdateImageSize();
    void UpdateScrollBars();
    void ClientToImage(CPoint& point) const;
    void ClientToImage(CRect& rect) const;
    void ImageToClient(CPoint& point) const;
    void ImageToClient(CRect& rect) const;
    bool IsInsideImage(CPoint clientPoint) const;
    CPoint GetOrigin() const { return m_ProfInfo.Current().m_Origin; }
    CSize GetZoomedSize() const { return m_ZoomedSize; }
    bool IsHScrollNeeded() const { return m_bHScrollNeeded; }
    bool IsVScrollNeeded() const { return m_bVScrollNeeded; }
    COLORREF GetBackgroundColor() const;
    unsigned GetCompressedSize() const { return m_nCompressedSize; }
    void SetCompressedSize(unsigned size) { m_nCompressedSize = size; }
    void RecomputeCompressedSize();

    bool RequestEditMode();
    void OnImageChanged(bool reencode);
    void MergePastedImage(CPoint at, bool reencode);
    bool Undo();
    bool Redo();
    std::string GetUndoText() const;
    std::string GetRedoText() const;

    int GetTool() const { return m_nTool; }
    void SetTool(int tool);
    int GetPenWidth() const { return m_nPenWidth; }
    COLORREF GetPenColor() const { return m_PenColor; }
    void SetPenColor(COLORREF color) { m_PenColor = color; }
    // The selection in picture pixels (empty: none).
    CRect GetSelection() const { return m_ProfInfo.Current().m_Tracker.m_rect; }
    void SetSelection(const CRect& rect);

    // The commands of the menus (also through WM_COMMAND); TRUE when done.
    BOOL RunCommand(UINT id);
    // Places a picture (pasted or inserted) as a floating picture, with
    // or without making the canvas its size.
    void PlacePastedImage(std::unique_ptr<CDIBitmap> picture, bool changeCanvas);
    // Inserts picture files (no file query: the paths given).
    void InsertImageFiles(const std::vector<std::string>& paths);

    // Paints the update rectangle (client coordinates) onto the DC.
    void Draw(CDC* dc, const CRect& update);

    // The message of the sent WM_COMMAND with BN_SETFOCUS.
    static constexpr UINT kBnSetFocus = 6;
    // The stroke's points so far (zoomed-picture pixels).
    const std::vector<CPoint>& GetStrokePoints() const { return m_StrokePoints; }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    // Applies the current state after the dialogs changed it: size, origin.
    void ApplyCurrentState();

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnHScroll(UINT code, UINT position, CWnd* scrollBar) override;
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;

private:
    CSize ClientSize() const;
    int ScrollBarWidth() const;
    int ScrollBarHeight() const;
    void OnScroll(int bar, UINT code, UINT position);
    void UpdateCommand(CCmdUI* cmdUI);
    bool NeedsEditing(UINT id) const;
    bool AsksForEditing(UINT id) const;
    // Records the state and merges a floating picture at (0, 0).
    bool BeginOperation(int operation);
    void EndOperation();
    void DoCopy();
    void DoCut();
    void DoDelete();
    void DoPaste(bool intoSelection);
    void DoSelectAll();
    void DoCrop();
    void DoMirror();
    void DoRotate();
    void DoBlackAndWhite();
    void DoChangeFormat(CCompressedImage::ImageType type);
    void DoZoomCommand(UINT id);
    void DoChooseTool(UINT id);
    void AddStrokePoint(CPoint point);
    void EndStroke();
    void RenderStroke();
    void ReportZoomMode();
    void ShowStatus(const std::string& text);
    // Opens the adjustment dialog of the command; true when it ended with OK.
    bool RunDialog(UINT id);

    CICProfileInfo m_ProfInfo;
    int m_nTool = toolSelection;
    bool m_bDrawing = false;
    bool m_bStrokeShift = false;
    bool m_bStrokeCtrl = false;
    std::vector<CPoint> m_StrokePoints;
    int m_nPenWidth = 3;
    COLORREF m_PenColor = 0;
    CPoint m_LastPoint{0, 0};
    CPoint m_PanAnchor{0, 0};
    bool m_bHScrollNeeded = false;
    bool m_bVScrollNeeded = false;
    CSize m_ZoomedSize{0, 0};
    unsigned m_nCompressedSize = 0;
    bool m_bEditMode = false;
    bool m_bReadOnly = false;
    int m_nZoomMode = -1;
    COLORREF m_DefaultBackground = RGB(255, 255, 255);
    HDRAWDIB m_hDD = nullptr;
    CQBXFrame* m_pOwner = nullptr;
    bool m_bInScrollBars = false;
    bool m_bInSize = false;
    bool m_bEditingBeforeCommand = false;
};
