// The main frame's formatting tool bar: the note window's character and
// paragraph commands as buttons (they go along the frame's command route to
// the active item window, which enables them), and the font face and size
// boxes. The boxes show the font at the caret of the active item window and
// hand the choice to it as the item windows expect: the direct character
// format request, else the font box's notification (control 32871) that the
// HTML note answers. While a box has the focus the active window is told
// (NM_SETFOCUS, NM_KILLFOCUS); a choice gives the focus back to where it
// was, so that the next command acts on the same selection.
// User-interface thread only.
#pragma once

#include "platform/ui/framewnd.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

#include <QMetaObject>

#include <functional>

#include <string>
#include <vector>

class CElementWnd;
class QWidget;

namespace quillbox {

class CFormatBar {
public:
    static constexpr UINT IDR_FORMATBAR = 129;
    // The bar's window id and its View menu command, one number as for the
    // frame's other bars.
    static constexpr UINT ID_VIEW_FORMAT_BAR = 0xE803;
    static constexpr UINT ID_FONT_FACE_BOX = 32871;
    static constexpr UINT ID_FONT_SIZE_BOX = 40188;

    // The active item window, or null; asked whenever the boxes act.
    explicit CFormatBar(std::function<CElementWnd*()> active) : m_active(std::move(active)) {}
    ~CFormatBar();

    // The buttons of the resource, then the two boxes before them.
    BOOL Create(CFrameWnd& frame);
    CToolBar& GetBar() { return m_bar; }
    CComboBox& GetFaceBox() { return m_face; }
    CComboBox& GetSizeBox() { return m_size; }
    // The boxes show the caret's font of the active window (left alone
    // while a box has the focus) and are enabled when a window answers.
    void Refresh();
    // A box's choice (CBN_SELCHANGE from it) goes to the active window;
    // false when the control is no box of the bar.
    bool OnBoxCommand(HWND control, UINT code);

    // The buttons, in order (0: a separator).
    static std::vector<UINT> GetButtons();
    // The point sizes the size box offers.
    static const std::vector<int>& GetSizes();

private:
    // The character format request to the active window; false when none
    // answers.
    bool AskActive(UINT code, void* format);
    void Tell(UINT code);
    void OnFocusChanged(QWidget* old, QWidget* now);
    bool IsBox(const QWidget* widget) const;

    std::function<CElementWnd*()> m_active;
    CToolBar m_bar;
    CComboBox m_face;
    CComboBox m_size;
    QMetaObject::Connection m_focusWatch;
    QWidget* m_pReturnFocus = nullptr;   // guarded by m_returnGuard
    QMetaObject::Connection m_returnGuard;
};

}  // namespace quillbox
