/*
 * Turns the document of a rich-text field into a row-by-row list of glyph rectangles and uses that
 * one list for painting, hit testing and caret placement. Layout builds the list afresh for each
 * call from the field's engine, so no copy of the text can go stale. PositionAt reads it from
 * point to position, PointOf from position to point, and paintEvent draws from it. The selection
 * and the caret live in the field. A press or a key changes them there, and update() then asks for
 * a new paint.
 */
#include "itempanes/RichFieldView.h"

#include "platform/richedit/richedit.h"
#include "platform/ter/terdocument.h"
#include "platform/ter/tereditor.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

CRichFieldView::CRichFieldView(HWND field, QWidget* parent) : QWidget(parent), m_hField(field)
{
    // Focus comes by Tab as well as by click. Without the input method attribute Qt would not send
    // composed text to this widget.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
}

CRichEditCtrl* CRichFieldView::GetField() const
{
    // The lookup by handle gives null once no window object is attached to the handle, and the
    // cast passes that null on, so callers test the result before use.
    return dynamic_cast<CRichEditCtrl*>(CWnd::FromHandlePermanent(m_hField));
}

std::vector<CRichFieldView::SGlyph> CRichFieldView::Layout() const
{
    std::vector<SGlyph> glyphs;
    CRichEditCtrl* field = GetField();
    if (!field)
        return glyphs;
    const ter::CDocument& doc = field->GetEngine().GetDocument();
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();
    int x = kMargin, y = kMargin;
    const std::size_t length = doc.GetLength();
    for (std::size_t pos = 0; pos < length; ++pos) {
        const std::uint32_t style = doc.GetFormat(doc.GetFormatAt(pos)).nStyle;
        const char32_t c = field->GetCharAt(static_cast<long>(pos));
        // A break gets an entry of zero width at the end of its row, which gives the caret a place
        // there, and the next character starts a new row.
        if (c == U'\r' || c == U'\n') {
            glyphs.push_back({static_cast<long>(pos), QRect(x, y, 0, lineHeight)});
            x = kMargin;
            y += lineHeight;
            continue;
        }
        // Hidden characters get no entry and no width, so positions in the list may jump, for
        // example from 3 to 7. They stay positions of the document, not indexes into the list.
        if (style & ter::TS_HIDDEN)
            continue;
        const int width = metrics.horizontalAdvance(QString::fromUcs4(&c, 1));
        glyphs.push_back({static_cast<long>(pos), QRect(x, y, width, lineHeight)});
        x += width;
    }
    // The closing entry stands one past the last character, so an empty field still has one place
    // for the caret.
    glyphs.push_back({static_cast<long>(length), QRect(x, y, 0, lineHeight)});
    return glyphs;
}

long CRichFieldView::PositionAt(const QPoint& point) const
{
    const std::vector<SGlyph> glyphs = Layout();
    // A point above the first row or below the last one matches no entry and gives the end of the
    // text.
    long best = glyphs.empty() ? 0 : glyphs.back().position;
    for (const SGlyph& g : glyphs) {
        if (point.y() < g.rect.top() || point.y() >= g.rect.bottom() + 1)
            continue;
        // The left half of a character means the place before it, the right half the place after
        // it. With a left edge of 2 and a width of 8, x = 5 gives the character's own position and
        // x = 6 goes on to the next entry.
        if (point.x() < g.rect.left() + g.rect.width() / 2)
            return g.position;
        best = g.position + (g.rect.width() > 0 ? 1 : 0);
    }
    return best;
}

QPoint CRichFieldView::PointOf(long position) const
{
    // A position inside hidden text has no entry of its own, so the first visible entry after it
    // is taken.
    for (const SGlyph& g : Layout())
        if (g.position >= position)
            return g.rect.topLeft();
    return QPoint(kMargin, kMargin);
}

void CRichFieldView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CRichEditCtrl* field = GetField();
    const bool readOnly = field && field->IsReadOnly();
    painter.fillRect(rect(), palette().color(readOnly ? QPalette::Window : QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!field)
        return;
    const ter::CDocument& doc = field->GetEngine().GetDocument();
    long from = 0, to = 0;
    field->GetSel(from, to);
    const QFontMetrics metrics(font());
    for (const SGlyph& g : Layout()) {
        if (g.rect.width() == 0)
            continue;
        const char32_t c = field->GetCharAt(g.position);
        const std::uint32_t style = doc.GetFormat(doc.GetFormatAt(static_cast<std::size_t>(g.position))).nStyle;
        // The selection is half open: from 2 to 5 marks the characters 2, 3 and 4.
        const bool selected = g.position >= from && g.position < to;
        if (selected)
            painter.fillRect(g.rect, palette().color(QPalette::Highlight));
        QFont look = font();
        look.setBold((style & ter::TS_BOLD) != 0);
        look.setItalic((style & ter::TS_ITALIC) != 0);
        look.setUnderline((style & ter::TS_ULINE) != 0);
        painter.setFont(look);
        // A link the field made: protected and underlined.
        const bool link = (style & ter::TS_PROTECT) && (style & ter::TS_ULINE);
        painter.setPen(selected ? palette().color(QPalette::HighlightedText)
                       : link   ? QColor(0, 0, 255)
                                : palette().color(QPalette::Text));
        // drawText takes the baseline, not the top, hence the ascent.
        painter.drawText(g.rect.left(), g.rect.top() + metrics.ascent(), QString::fromUcs4(&c, 1));
    }
    if (hasFocus() && from == to) {
        const QPoint at = PointOf(field->GetCaret());
        painter.setPen(palette().color(QPalette::Text));
        painter.drawLine(at.x(), at.y(), at.x(), at.y() + metrics.height() - 1);
    }
}

void CRichFieldView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (CRichEditCtrl* field = GetField()) {
        const long position = PositionAt(event->position().toPoint());
        // Equal ends collapse an earlier selection into a bare caret.
        field->SetSel(position, position);
    }
    update();
    QWidget::mousePressEvent(event);
}

bool CRichFieldView::event(QEvent* event)
{
    // The base class handles the event first, so that the repaint shows the field as the key left
    // it. The focus events are in the list because the caret is drawn only with the focus.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
    case QEvent::FocusOut: update(); break;
    default: break;
    }
    return handled;
}
