/*
 * Exposes the text of a CTerView to assistive technology through Qt's accessible text interface.
 * Requests from a reader arrive as UTF-16 offsets, are turned into document positions by a cached
 * SText snapshot, and go on to the view's current editor; results travel back the opposite way.
 * News flows outward when Changed is called: Tell compares the current text, selection and caret
 * with what was last reported and sends Qt events for the differences. The factory set up by
 * Install has to be in place before Qt can supply the object that Changed looks for.
 */
#include "platform/terqt/teraccessible_p.h"

#include "platform/ter/terdocument.h"
#include "platform/ter/tereditor.h"
#include "platform/terqt/terview.h"
#include "platform/uiqt/qtaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QScrollBar>

#include <algorithm>
#include <string>

namespace {

// The text as the reader counts it, for one revision of one editor; the map
// between positions (code points) and Qt's offsets (UTF-16 units) is the
// identity unless the text leaves the basic plane.
struct SText {
    const ter::CEditor* pEditor = nullptr;
    std::uint64_t nRevision = 0;
    QString text;
    bool bWide = false;   // holds surrogate pairs

    // Positions past the end give the text's length. In wide text the walk starts at the
    // beginning, so the cost grows with the position. With "a", one surrogate pair and "b",
    // position 2 gives offset 3, because the pair takes two units.
    int OffsetOf(std::size_t pos) const
    {
        if (!bWide)
            return static_cast<int>(std::min<std::size_t>(pos, static_cast<std::size_t>(text.size())));
        int offset = 0;
        for (std::size_t k = 0; k < pos && offset < text.size(); ++k)
            offset += text.at(offset).isHighSurrogate() && offset + 1 < text.size() ? 2 : 1;
        return offset;
    }
    // Out-of-range offsets are clamped first. An offset that falls between the halves of a pair
    // counts the pair as passed: with "a", a pair and "b", offsets 2 and 3 both give position 2.
    std::size_t PositionOf(int offset) const
    {
        offset = std::clamp(offset, 0, static_cast<int>(text.size()));
        if (!bWide)
            return static_cast<std::size_t>(offset);
        std::size_t pos = 0;
        for (int k = 0; k < offset; ++k, ++pos)
            if (text.at(k).isHighSurrogate() && k + 1 < offset)
                ++k;
        return pos;
    }
};

class CTerAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // Records text, selection and caret as already told, so the first Tell reports only what
    // changed after construction.
    explicit CTerAccessible(CTerView& view) : QAccessibleWidget(&view, QAccessible::EditableText)
    {
        // What the reader finds on its first look is not news.
        m_told = Text().text;
        selection(0, &m_nToldStart, &m_nToldEnd);
        m_nToldCaret = cursorPosition();
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast has to be made here: the text interface is a second base with its own address,
        // and the caller gets only a void pointer.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.editable = true;
        const ter::CEditor* pEditor = View().GetEditor();
        // A view without an editor reports itself as read-only.
        state.readOnly = !pEditor || pEditor->IsReadOnly();
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return Text().text;
        return QAccessibleWidget::text(type);
    }

    // ---- the text interface ----

    void selection(int nIndex, int* pStart, int* pEnd) const override
    {
        *pStart = *pEnd = 0;
        const ter::CEditor* pEditor = View().GetEditor();
        // Without a selection both ends stay 0, which Tell also relies on when it compares the
        // ends with the last ones told.
        if (nIndex != 0 || !pEditor || !pEditor->HasSelection())
            return;
        std::size_t from = 0, to = 0;
        pEditor->GetSelection(from, to);
        *pStart = Text().OffsetOf(from);
        *pEnd = Text().OffsetOf(to);
    }
    int selectionCount() const override
    {
        const ter::CEditor* pEditor = View().GetEditor();
        return pEditor && pEditor->HasSelection() ? 1 : 0;
    }
    // At most one selection exists, so adding one replaces the current one.
    void addSelection(int nStart, int nEnd) override { setSelection(0, nStart, nEnd); }
    void removeSelection(int nIndex) override
    {
        if (ter::CEditor* pEditor = View().GetEditor(); pEditor && nIndex == 0) {
            pEditor->ClearSelection();
            View().viewport()->update();
        }
    }
    void setSelection(int nIndex, int nStart, int nEnd) override
    {
        ter::CEditor* pEditor = View().GetEditor();
        if (!pEditor || nIndex != 0)
            return;
        pEditor->Select(Text().PositionOf(nStart), Text().PositionOf(nEnd));
        View().viewport()->update();
    }
    int cursorPosition() const override
    {
        const ter::CEditor* pEditor = View().GetEditor();
        return pEditor ? Text().OffsetOf(pEditor->GetCaret()) : 0;
    }
    void setCursorPosition(int nPosition) override
    {
        if (ter::CEditor* pEditor = View().GetEditor()) {
            pEditor->SetCaret(Text().PositionOf(nPosition));
            View().viewport()->update();
        }
    }
    QString text(int nStart, int nEnd) const override
    {
        const QString& all = Text().text;
        nStart = std::clamp(nStart, 0, static_cast<int>(all.size()));
        // The lower bound is the clamped start, so an end before the start yields an empty string,
        // not a negative length.
        nEnd = std::clamp(nEnd, nStart, static_cast<int>(all.size()));
        return all.mid(nStart, nEnd - nStart);
    }
    int characterCount() const override { return static_cast<int>(Text().text.size()); }

    QRect characterRect(int nOffset) const override
    {
        const SText& text = Text();
        const std::size_t pos = text.PositionOf(nOffset);
        QRect here = View().PositionRect(pos);
        if (here.isNull())
            return {};
        // The width comes from the distance to the next position, if that lies on the same row;
        // otherwise the rectangle keeps the width PositionRect gave it. The absolute value covers
        // a next position further left.
        const QRect next = View().PositionRect(pos + 1);
        if (next.top() == here.top() && next.left() != here.left())
            here.setWidth(std::abs(next.left() - here.left()));
        // PositionRect works in viewport coordinates, while Qt's accessibility interface expects
        // screen coordinates.
        const QPoint screen = View().viewport()->mapToGlobal(here.topLeft());
        return QRect(screen, here.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = View().viewport()->mapFromGlobal(point);
        if (!View().viewport()->rect().contains(local))
            return -1;
        return Text().OffsetOf(View().PositionAt(local));
    }
    void scrollToSubstring(int nStart, int) override
    {
        const QRect at = View().PositionRect(Text().PositionOf(nStart));
        // Scrolls only when the start is outside the viewport, and then brings it to the top edge:
        // with the bar at 100 and a top of -30, the new value is 70. The end of the substring is
        // ignored.
        if (!at.isNull() && (at.top() < 0 || at.bottom() > View().viewport()->height()))
            View().verticalScrollBar()->setValue(View().verticalScrollBar()->value() + at.top());
    }

    // The stretch of one look around the offset, as "name:value;" pairs.
    QString attributes(int nOffset, int* pStart, int* pEnd) const override
    {
        const SText& text = Text();
        *pStart = *pEnd = 0;
        const ter::CEditor* pEditor = View().GetEditor();
        if (!pEditor || text.text.isEmpty())
            return {};
        // The empty text has to be ruled out before this, since the upper bound would be -1. An
        // offset at the very end describes the last character.
        nOffset = std::clamp(nOffset, 0, static_cast<int>(text.text.size()) - 1);
        const ter::CDocument& doc = pEditor->GetDocument();
        const std::size_t pos = text.PositionOf(nOffset);
        const std::uint32_t look = doc.GetFormatAt(pos);
        std::size_t from = pos, to = pos + 1;
        const std::size_t length = doc.GetLength();
        // The stretch grows both ways while the format index stays equal. For indexes 5 5 7 7 7 5
        // and position 3, it runs from 2 up to but not including 5.
        while (from > 0 && doc.GetFormatAt(from - 1) == look)
            --from;
        while (to < length && doc.GetFormatAt(to) == look)
            ++to;
        *pStart = text.OffsetOf(from);
        *pEnd = text.OffsetOf(to);

        const QFont font = View().FontAt(pos);
        // The face and size Qt draws the text in (the font is made by pixels).
        const QFontInfo shown(font);
        QString out = QStringLiteral("font-family:%1;font-size:%2pt;font-weight:%3;font-style:%4;")
                          .arg(shown.family())
                          .arg(shown.pointSizeF())
                          .arg(font.bold() ? 700 : 400)
                          .arg(font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
        if (font.underline())
            out += QStringLiteral("text-underline-style:solid;");
        if (font.strikeOut())
            out += QStringLiteral("text-line-through-type:single;");
        const ter::CCharFormat& format = doc.GetFormat(look);
        // Gives an empty string for index 0 or below, an index beyond the table, or an automatic
        // colour; the attribute is then left out altogether.
        auto colour = [&](int nIndex) -> QString {
            if (nIndex <= 0 || nIndex >= static_cast<int>(doc.m_vColors.size()) || doc.m_vColors[nIndex].bAuto)
                return {};
            const COLORREF rgb = doc.m_vColors[nIndex].rgb;
            return QStringLiteral("rgb(%1,%2,%3)").arg(GetRValue(rgb)).arg(GetGValue(rgb)).arg(GetBValue(rgb));
        };
        if (const QString fore = colour(format.nColor); !fore.isEmpty())
            out += QStringLiteral("color:") + fore + QLatin1Char(';');
        // A non-zero background colour takes precedence over the highlight, even if it turns out
        // to be automatic.
        if (const QString back = colour(format.nBackColor ? format.nBackColor : format.nHighlight); !back.isEmpty())
            out += QStringLiteral("background-color:") + back + QLatin1Char(';');
        return out;
    }

    // ---- what has changed since the reader was told ----

    void Tell()
    {
        const ter::CEditor* pEditor = View().GetEditor();
        // A copy is taken because Text() returns a reference to a cache that is refilled in place.
        const QString now = Text().text;
        if (now != m_told) {
            int head = 0;
            const int most = static_cast<int>(std::min(now.size(), m_told.size()));
            while (head < most && now.at(head) == m_told.at(head))
                ++head;
            int tail = 0;
            // The tail may not reach into the head, or the removed length could go negative. From
            // "aa" to "aaa" the head takes 2, leaving no tail, and one "a" is reported as inserted
            // at 2.
            while (tail < most - head && now.at(now.size() - 1 - tail) == m_told.at(m_told.size() - 1 - tail))
                ++tail;
            // Several separate edits merge into one stretch: "abcd" becoming "aXcY" is reported as
            // "bcd" replaced by "XcY" at offset 1.
            const QString removed = m_told.mid(head, m_told.size() - head - tail);
            const QString added = now.mid(head, now.size() - head - tail);
            if (removed.isEmpty()) {
                QAccessibleTextInsertEvent event(object(), head, added);
                QAccessible::updateAccessibility(&event);
            } else if (added.isEmpty()) {
                QAccessibleTextRemoveEvent event(object(), head, removed);
                QAccessible::updateAccessibility(&event);
            } else {
                QAccessibleTextUpdateEvent event(object(), head, removed, added);
                QAccessible::updateAccessibility(&event);
            }
            m_told = now;
        }
        // Selection and caret follow the text events, since their offsets refer to the new text.
        int nStart = 0, nEnd = 0;
        selection(0, &nStart, &nEnd);
        const int nCaret = pEditor ? cursorPosition() : 0;
        if (nStart != m_nToldStart || nEnd != m_nToldEnd) {
            m_nToldStart = nStart;
            m_nToldEnd = nEnd;
            QAccessibleTextSelectionEvent event(object(), nStart, nEnd);
            // The event takes the selection's end as the caret unless told otherwise, which would
            // be wrong when the caret sits elsewhere.
            event.setCursorPosition(nCaret);
            QAccessible::updateAccessibility(&event);
        }
        if (nCaret != m_nToldCaret) {
            m_nToldCaret = nCaret;
            QAccessibleTextCursorEvent event(object(), nCaret);
            QAccessible::updateAccessibility(&event);
        }
    }

private:
    // The cast holds because the constructor accepts nothing but a CTerView.
    CTerView& View() const { return *static_cast<CTerView*>(widget()); }

    // Returns the snapshot, rebuilding it when the editor or its revision differs. Revision 0 is
    // never served from the cache. The reference stays valid as long as this object, but its
    // content changes with the next rebuild.
    const SText& Text() const
    {
        const ter::CEditor* pEditor = View().GetEditor();
        if (!pEditor) {
            m_text = SText();
            return m_text;
        }
        if (m_text.pEditor == pEditor && m_text.nRevision == pEditor->GetRevision() && m_text.nRevision != 0)
            return m_text;
        ter::SPlainTextOptions options;
        // A paragraph end and an embedded object each become a single code point, which keeps
        // counted positions in step with the document's.
        options.sParaEnd = "\n";
        options.sObject = "\xEF\xBF\xBC";   // U+FFFC
        const std::string utf8 = pEditor->GetDocument().GetPlainText(options);
        m_text.pEditor = pEditor;
        m_text.nRevision = pEditor->GetRevision();
        m_text.text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        m_text.bWide = std::any_of(m_text.text.begin(), m_text.text.end(), [](QChar c) { return c.isSurrogate(); });
        return m_text;
    }

    // Mutable because the const queries refill it on demand.
    mutable SText m_text;
    // The state last reported; it moves forward only in Tell, after the constructor has set it.
    QString m_told;
    int m_nToldStart = 0, m_nToldEnd = 0, m_nToldCaret = 0;
};
}  // namespace

namespace teraccess {

void Install()
{
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(uiqt::ScrollAreaAccessible<CTerView, CTerAccessible>);
}

void Changed(CTerView& view)
{
    // While no assistive technology is active nothing is compared, so an existing object later
    // reports the accumulated difference at once.
    if (!QAccessible::isActive())
        return;
    // If this query creates the object, its constructor has just recorded the current state and
    // Tell finds nothing to send. A null or differently typed interface is skipped by the cast.
    if (auto* pText = dynamic_cast<CTerAccessible*>(QAccessible::queryAccessibleInterface(&view)))
        pText->Tell();
}

}  // namespace teraccess
