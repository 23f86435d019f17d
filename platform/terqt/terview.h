// The editor library's view on Qt 6 Widgets: a scrolling widget that shows
// the text of one editor window (ter.h) and edits it. It lays the text out
// through platform/ter's layout with widths from QFontMetricsF in gdi's
// fonts (at 96 pixels an inch, 15 twips a pixel): each paragraph by Qt's
// text layout (shaping, kerning, Unicode's line breaking, bidirectional
// text), again only for the paragraphs an edit changed, and paints runs,
// pictures, the caret, the selection, highlight blocks and hidden text.
// Keys and an input method's committed text go to the editor window through
// the window layer's one door (the window takes them itself); the view
// keeps the mouse's selection and the wheel. The editing commands of keys
// go to the editor window as WM_COMMAND, which an owner may route otherwise
// (RunTerCommand). Drops are offered to the editor's parent first.
//
// The editor window stays the owner's: the view only borrows its engine and
// asks for it anew at every use, so an editor closed under it leaves an
// empty view. User-interface thread only.
#pragma once

#include "platform/wintypes/messages.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QWidget>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ter {
class CEditor;
class CLayout;
struct SPage;
}

// Sent to the editor's parent before files dropped on the view go in:
// wParam the editor window, lParam a const char* of the dropped paths, one
// a line (UTF-8). A non-zero answer means the parent took them.
constexpr UINT TER_BEFORE_DROP = 0xAB3;
// Sent after the view put dropped files in (same arguments).
constexpr UINT TER_AFTER_DROP = 0xAB1;

class CQtTextMeasurer;
class QPagedPaintDevice;

// Prints an editor's text onto a paged device (a printer, a PDF writer) in
// the text's own paper margins: a line that does not fit goes to the next
// page, and so does what follows a page break. The number of pages printed;
// 0 when the window is no editor or the device cannot be painted on.
int TerPrintText(HWND terWindow, QPagedPaintDevice& device);

// Makes printing (TerPrintPage) lay the text out and paint it as the views
// do. Done when the library loads; a program that prints without showing a
// view calls it, so that the library is loaded at all.
void TerInstallPaperPainter();

class CTerView;

// The ruler over a view, shown while the editor's ruler command is checked:
// inches in eighths, the caret's paragraph's left, first-line and right
// indents as markers and its tab stops. Dragging a marker sets that indent
// of the selected paragraphs (in sixteenths of an inch) as one step. A
// click on the ruler sets a left tab stop there, dragging a tab stop moves
// it, and dragging it off the ruler removes it, in each selected paragraph.
class CTerRuler : public QWidget {
public:
    static constexpr int kHeight = 22;
    enum class EMarker { None, Left, First, Right, Tab };
    explicit CTerRuler(CTerView& view);
    // Where a marker stands, x in the ruler's pixels; -1 without an editor.
    int MarkerX(EMarker marker) const;
    // The tab stops' x, pixels.
    std::vector<int> TabXs() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Twips of the text's left edge and the ruler's pixels between them.
    int ToX(int twips) const;
    int ToTwips(int x) const;
    // Whether a point is far enough from the ruler to take a tab stop off.
    static bool IsOffRuler(int y) { return y < -kHeight || y > 2 * kHeight; }
    void ChangeTabs(int from, int to);
    CTerView& m_view;
    EMarker m_eDragged = EMarker::None;
    int m_nDragX = 0;
    int m_nPressX = 0;
    int m_nTabPos = -1;      // the dragged tab stop, twips
    bool m_bOff = false;     // the dragged tab stop is off the ruler
};

class CTerView : public QAbstractScrollArea {
public:
    // Left and right of the text inside the widget, pixels.
    static constexpr int kMargin = 4;
    // In page view: the space around and between the sheets, twips.
    static constexpr int kPageGap = 300;

    explicit CTerView(QWidget* parent = nullptr);
    ~CTerView() override;

    // Shows an editor window (null: none). The view chains its own change
    // handler after the one the editor has and gives it back on detach.
    void SetTerWindow(HWND terWindow);
    HWND GetTerWindow() const { return m_hTer; }
    // The engine, or null when there is no editor (closed or never set).
    ter::CEditor* GetEditor() const;

    // Called once for every change of the text.
    void SetModifiedHandler(std::function<void()> handler) { m_onModified = std::move(handler); }

    // Lays the whole text out again (after a load with updates off).
    void Reload();
    // The layout as shown, for tests and benchmarks; null without an editor.
    const ter::CLayout* GetLayout() const { return m_pLayout.get(); }
    // Where the position's character starts in the viewport (its line's top
    // and height), pixels.
    QRect PositionRect(std::size_t pos) const;
    std::size_t PositionAt(const QPoint& viewportPoint) const;
    // In page view (the editor's ID_TER_FITTED_VIEW unchecked) the text is
    // laid out at its first section's text width and shown on sheets of its
    // sections' paper, inside their margins, with gaps between them. The
    // sheets as shown (empty outside page view) in the viewport, pixels.
    std::vector<QRect> PageRects() const;
    // The ruler, shown over the text while the editor's ruler is on.
    CTerRuler* GetRuler() const { return m_pRuler; }
    // Where the text's left edge (0 twips) is in the viewport, pixels, for
    // the caret's paragraph; and its width, twips.
    int TextLeft() const;
    int TextWidth() const;

    // The text an input method is composing, shown at the caret.
    QString GetPreedit() const { return m_sPreedit; }
    // The font the character at a position is shown in.
    QFont FontAt(std::size_t pos) const;

protected:
    // Runs an editor command (ID_TER_*); a wrapper routes them its own way.
    virtual bool RunTerCommand(UINT command);
    // The window the user's keys and an input method's text go to: the
    // editor window, or a wrapper's window that hands them on.
    virtual HWND GetInputWindow() const;
    // Puts files a user dropped in at the caret; false when none went in.
    virtual bool InsertDroppedFiles(const QStringList& paths);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Detach();
    void OnEditorChanged();
    // Lays out again when the editor changed in a way the view was not told.
    void EnsureLayout() const;
    // Cuts the layout into the sheets page view shows.
    void Repaginate() const;
    void UpdateScrollBars();
    // Shows or hides the ruler as the editor says and places it.
    void UpdateRuler();
    // Shows the vertical scroll bar (as needed) or keeps it off, as the
    // editor says.
    void UpdateVerticalScrollBarShown();
    void EnsureCaretVisible();
    void RestartBlink();
    // Tells a screen reader of the text's, caret's and selection's changes
    // once the step that made them is done.
    void TellScreenReader();
    bool m_bTellPending = false;
    // Moves the caret; with bExtend the anchor stays.
    void MoveCaret(std::size_t pos, bool bExtend);
    // The layout line that shows a position (SIZE_MAX: none) and its x.
    std::size_t LineIndexOf(std::size_t pos, int& x) const;
    int LayoutWidth() const;
    bool IsPaged() const;
    // Where a layout line is shown: twips to add to the layout's x and y.
    void LineShift(std::size_t line, int& dx, int& dy) const;
    // The height of all that is shown, twips.
    int ShownHeight() const;
    const QImage& PictureOf(std::uint32_t objectId) const;

    HWND m_hTer = nullptr;
    std::function<void()> m_prevHandler;
    std::function<void()> m_onModified;
    std::unique_ptr<CQtTextMeasurer> m_pMeasurer;
    mutable std::unique_ptr<ter::CLayout> m_pLayout;
    mutable std::uint64_t m_nLaidOutRevision = 0;
    mutable bool m_bLayoutValid = false;
    mutable bool m_bLaidOutPaged = false;
    mutable std::vector<ter::SPage> m_vPages;
    mutable std::vector<int> m_vPageTop;   // each sheet's top as shown, twips
    mutable std::map<std::uint32_t, QImage> m_mapPictures;
    bool m_bCaretShown = true;
    int m_nBlinkTimer = 0;
    QString m_sPreedit;
    CTerRuler* m_pRuler = nullptr;
};
