// CRichFieldView: the widget a small rich-text field (an address line, a
// subject, a date) shows on screen in. It paints the field's visible text,
// line by line, in its looks (links underlined and blue, hidden blocks
// left out), the selection and, while it has the focus, the caret; a click
// puts the caret at the character under it. Keys reach the field through
// the peer's one door; the view paints again after each. The field stays
// its owner's: the view looks it up by handle at every use.
// User-interface thread only.
#pragma once

#include "platform/wintypes/messages.h"

#include <QWidget>

#include <cstddef>
#include <vector>

class CRichEditCtrl;

class CRichFieldView : public QWidget {
public:
    static constexpr int kMargin = 2;

    CRichFieldView(HWND field, QWidget* parent);

    // The field, or null once it is gone.
    CRichEditCtrl* GetField() const;
    // The field's position under a point of the widget.
    long PositionAt(const QPoint& point) const;
    // Where a position's character starts in the widget.
    QPoint PointOf(long position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct SGlyph {
        long position;   // in the field, hidden text counted
        QRect rect;
    };
    // The visible characters laid out, in order; one entry past each line's
    // end stands for the caret there.
    std::vector<SGlyph> Layout() const;

    HWND m_hField;
};
