// The peers of dialogs, of the standard controls and of windows of their
// own drawing.
#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/comboex.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtaccessiblerows_p.h"
#include "platform/uiqt/qtconvert.h"
#include "platform/uiqt/qtdialogs_p.h"
#include "platform/uiqt/qtkinds_p.h"
#include "platform/wintypes/editmessages.h"
#include "platform/wintypes/sysmetrics.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <optional>
#include <strings.h>
#include <vector>

namespace uiqt {
namespace {

// Each window of the program's own model is paired here with a Qt widget by a peer, built by
// MakeDialogPeer, MakeControlPeer or MakeCustomPeer. Data runs both ways: changes of the model
// reach the widget through ShowText, ShowContent and ShowPlace, and the user's input comes back
// through Qt signals and event filters, which write the model inside a CWnd::CPeerUpdate and then
// notify. The flag m_bShowing and signal blockers keep a widget being filled from reporting that
// as the user's input. Handlers may end a window at any message, so several paths look it up again
// by its handle afterwards.
constexpr DWORD CBS_DROPDOWN = 0x2;

// Case is ignored because window class names are: "BUTTON" and "button" name the same class.
bool IsClass(const CWnd& window, const char* name)
{
    return ::strcasecmp(window.GetWindowClassName(), name) == 0;
}

QStringList ToQStrings(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << ToQString(text);
    return list;
}

// A static's text without its mnemonic marks ("&&" stays one "&").
// What a control's parent answers a colour request (WM_CTLCOLORSTATIC,
// WM_CTLCOLOREDIT) with on a DC of the control's: the text and background
// colours, the background mode and a font the answer selected (null when
// it selected none). Nothing when the parent leaves the defaults.
struct SParentColours {
    COLORREF text = 0;
    COLORREF background = 0;
    int backgroundMode = OPAQUE;
    // Borrowed: whoever answered still owns the font, so a reader copies its description with
    // GetObjectA and does not delete the handle.
    HFONT font = nullptr;
};

// Sends the parent the message with a scratch memory DC in wParam and the control's handle in
// lParam, then reads back what the handler set on that DC. A nonzero reply counts as an answer;
// the reply itself (a brush, on the platform) is not used, so a background counts only as far as
// the handler set it as the DC's background colour.
std::optional<SParentColours> AskParentColours(CWnd& window, UINT message)
{
    CWnd* parent = window.GetParent();
    HDC dc = parent ? CreateCompatibleDC(nullptr) : nullptr;
    if (!dc)
        return std::nullopt;
    // The DC starts with a font of its own. It is remembered so that only a different one
    // afterwards is reported as the parent's choice; otherwise every answer would seem to carry a
    // font and override the control's own.
    const HFONT initial = GetCurrentFont(dc);
    std::optional<SParentColours> answer;
    if (::SendMessage(parent->GetSafeHwnd(), message, reinterpret_cast<WPARAM>(dc),
                      reinterpret_cast<LPARAM>(window.GetSafeHwnd()))) {
        answer.emplace();
        answer->text = GetTextColor(dc);
        answer->background = GetBkColor(dc);
        answer->backgroundMode = GetBkMode(dc);
        if (HFONT chosen = GetCurrentFont(dc); chosen != initial)
            answer->font = chosen;
    }
    // The colours and the font handle were copied out above, since nothing can be read from the DC
    // after this.
    DeleteDC(dc);
    return answer;
}

// A mark is dropped and the character after it is taken as it stands, so "&Save && close" becomes
// "Save & close": the second "&" of the pair is copied without being looked at as a mark. A lone
// "&" at the very end has nothing to mark and is kept.
QString WithoutMnemonics(const std::string& text)
{
    QString out;
    QString in = ToQLines(text);
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '&' && i + 1 < in.size()) {
            ++i;
        }
        out += in[i];
    }
    return out;
}

// ---- Dialogs -----------------------------------------------------------------------

class CDialogWidget : public QDialog {
public:
    explicit CDialogWidget(HWND window) : m_hWnd(window) {}
    HWND GetHwnd() const { return m_hWnd; }

    // Escape and the close box: the dialog's IDCANCEL, which decides.
    void reject() override { ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); }
    // Empty on purpose: QDialog's own accept would hide the dialog and set a result without asking
    // the model. A dialog ends through its buttons' clicks and the messages these send.
    void accept() override {}

private:
    HWND m_hWnd;
};

class CDialogPeer : public CQtPeer {
public:
    CDialogPeer(CDialog& dialog, CDialogWidget* widget) : CQtPeer(dialog, widget, false) {}

    void OnChanged(ui::PeerChange change) override
    {
        // A modal dialog shows in its modal loop, not when DoModal makes it
        // visible just before; a modeless one shows when it is shown.
        auto* dialog = dynamic_cast<CDialog*>(GetWindow());
        // A window that is no CDialog counts as not modeless and takes this branch too. Hiding is
        // passed on at once, while a show is left alone; the base class is not called for it, as
        // it would have the widget appear too early.
        if (change == ui::PeerChange::Visibility && !(dialog && dialog->IsModeless())) {
            CWnd* window = GetWindow();
            if (window && !window->IsWindowVisible() && GetWidget())
                GetWidget()->hide();
            return;
        }
        CQtPeer::OnChanged(change);
    }

protected:
    COLORREF GetBackgroundColor() const override { return GetSysColor(COLOR_BTNFACE); }
};

// ---- Buttons -------------------------------------------------------------------------

class CButtonPeer : public CQtPeer {
public:
    // The text and state are filled in here and not by the base class, because a virtual call made
    // in a base constructor would not reach the overrides of this class.
    CButtonPeer(CWnd& window, QAbstractButton* button) : CQtPeer(window, button, false), m_pButton(button)
    {
        HWND handle = window.GetSafeHwnd();
        // The button is also the context of the connection, so the connection ends with the
        // button. The window's handle is captured by value so that the first test can tell whether
        // the window still exists before anything of the peer is used.
        QObject::connect(button, &QAbstractButton::clicked, button, [this, handle] {
            if (!CWnd::FromHandlePermanent(handle))
                return;
            if (auto* model = dynamic_cast<CButton*>(GetWindow())) {
                // Only the automatic styles change the model's check here. For BS_CHECKBOX,
                // BS_3STATE and BS_RADIOBUTTON the click is just reported and the program sets the
                // check itself, as on the platform.
                DWORD type = model->GetButtonStyle();
                if (type == BS_AUTORADIOBUTTON) {
                    // The group is the template's (WS_GROUP), not Qt's
                    // parent widget; the others of it are told.
                    ui::CheckRadioOfGroup(*model);
                    // Clicked again, Qt's own button would have cleared.
                    ShowContent();
                } else if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE) {
                    // Lives only for this block, so it covers the write to the model and not the
                    // notification that follows.
                    CWnd::CPeerUpdate fromPeer(*model);
                    model->SetCheck(CheckOf(m_pButton));
                }
            }
            // Sent last, so that a handler asking for the check already gets the new one, and
            // because the handler may end the window: nothing of the peer is used after it.
            Notify(BN_CLICKED);
        });
        m_bShowing = true;
        ShowText();
        ShowContent();
        m_bShowing = false;
    }

protected:
    void ShowText() override
    {
        if (CWnd* window = GetWindow(); window && m_pButton)
            m_pButton->setText(ToQString(window->GetWindowText()));
    }
    void ShowContent() override
    {
        CWnd* window = GetWindow();
        if (!window || !m_pButton)
            return;
        const DWORD style = window->GetStyle();
        const bool tabStop = (style & WS_TABSTOP) != 0;
        // Without WS_TABSTOP the button is left out of the Tab order but still takes the focus
        // when clicked.
        m_pButton->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        if (auto* push = qobject_cast<QPushButton*>(m_pButton.data())) {
            push->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            // Qt makes push buttons in a dialog auto-default unless told otherwise, and the
            // focused one then answers Enter. It is set from the tab stop each time so that a
            // button outside the Tab order does not take over the default.
            push->setAutoDefault(tabStop);
        }
        if (auto* model = dynamic_cast<CButton*>(window)) {
            QSignalBlocker block(m_pButton);
            // The check box is tried first because only its check state has three values;
            // setChecked knows two and would lose the indeterminate one. Push buttons are not
            // checkable and fall through both branches.
            if (auto* box = qobject_cast<QCheckBox*>(m_pButton.data()))
                box->setCheckState(model->GetCheck() == BST_CHECKED         ? Qt::Checked
                                   : model->GetCheck() == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                            : Qt::Unchecked);
            else if (m_pButton->isCheckable())
                m_pButton->setChecked(model->GetCheck() == BST_CHECKED);
        }
    }

private:
    // The reverse of the mapping in ShowContent; the two must agree, or a click would store a
    // state that the next refresh shows differently.
    static int CheckOf(QAbstractButton* button)
    {
        if (auto* box = qobject_cast<QCheckBox*>(button))
            return box->checkState() == Qt::Checked ? BST_CHECKED
                   : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                               : BST_UNCHECKED;
        return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }

    // Becomes null by itself when Qt deletes the button, which can happen before the peer goes;
    // hence the tests before its use.
    QPointer<QAbstractButton> m_pButton;
};

// ---- Edit fields ------------------------------------------------------------------------

class CEditPeer : public CQtPeer {
public:
    // QLineEdit sends textEdited for the user's edits only and not for setText, so this handler
    // needs no look at m_bShowing, unlike the one for the multi-line field below.
    CEditPeer(CWnd& window, QLineEdit* line) : CQtPeer(window, line, false), m_pLine(line)
    {
        QObject::connect(line, &QLineEdit::textEdited, line, [this](const QString& text) { TakeText(FromQString(text)); });
        // The model's selection follows the user's, so that the messages
        // acting on it (copy, cut, paste) act on what the user sees.
        QObject::connect(line, &QLineEdit::selectionChanged, line, [this] { TakeSelection(); });
        // Both signals are needed: moving the caret while nothing is selected changes no selection
        // and is told by this one alone.
        QObject::connect(line, &QLineEdit::cursorPositionChanged, line, [this] { TakeSelection(); });
        Start();
    }
    CEditPeer(CWnd& window, QPlainTextEdit* text) : CQtPeer(window, text, false), m_pText(text)
    {
        // This signal also comes when the program sets the text, so it is ignored while the widget
        // is being filled.
        QObject::connect(text, &QPlainTextEdit::textChanged, text, [this] {
            if (!m_bShowing && m_pText)
                TakeText(FromQLines(m_pText->toPlainText()));
        });
        QObject::connect(text, &QPlainTextEdit::selectionChanged, text, [this] { TakeSelection(); });
        QObject::connect(text, &QPlainTextEdit::cursorPositionChanged, text, [this] { TakeSelection(); });
        Start();
    }

    // Where a character stands, and the character nearest a point, as the
    // field shows them (its margins and scrolling included).
    bool AnswerQuery(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        // Only these two messages are answered from the widget, as only it knows the layout. False
        // leaves any other message to whoever asked.
        if (message != EM_POSFROMCHAR && message != EM_CHARFROMPOS)
            return false;
        if (m_pLine) {
            const QString shown = m_pLine->text();
            if (message == EM_CHARFROMPOS) {
                // The halves are signed, since a point may lie left of or above the field: a low
                // word of 0xFFFB is x = -5, not 65531.
                const QPointF at(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
                const int position = m_pLine->inputMethodQuery(Qt::ImCursorPosition, at).toInt();
                // The low word is the character in the model's counting and the high word the
                // line, which is 0 in a field of one line.
                result = MAKELONG(ToCharacter(shown, position, false), 0);
                return true;
            }
            // From the caret, whose place the field tells, by the text between.
            const int position = ToPosition(shown, static_cast<int>(wParam), false);
            const int caret = m_pLine->cursorPosition();
            const QRect rect = m_pLine->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            const QFontMetrics metrics(m_pLine->font());
            const int between = metrics.horizontalAdvance(shown.mid(std::min(position, caret), std::abs(position - caret)));
            // The width of the text between the caret and the character is added to or taken from
            // the caret's place. With the caret at x = 50 and 12 pixels of text between, a
            // character before it is at 38 and one after it at 62. This way the field's scrolling
            // is already counted in.
            result = MAKELONG(rect.center().x() + (position < caret ? -between : between), rect.center().y());
            return true;
        }
        if (m_pText) {
            const QString shown = m_pText->toPlainText();
            if (message == EM_CHARFROMPOS) {
                const QPoint at(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
                // The message's point is relative to the field with its frame, while
                // cursorForPosition wants it relative to the viewport inside; the answer to
                // EM_POSFROMCHAR below is mapped the other way.
                const QTextCursor cursor = m_pText->cursorForPosition(m_pText->viewport()->mapFrom(m_pText, at));
                result = MAKELONG(ToCharacter(shown, cursor.position(), true), cursor.blockNumber());
                return true;
            }
            QTextCursor cursor(m_pText->document());
            // A character beyond the text is brought back to its end, because QTextCursor refuses
            // a position outside the document and would stay at the start.
            cursor.setPosition(std::min<int>(ToPosition(shown, static_cast<int>(wParam), true), static_cast<int>(shown.size())));
            const QPoint at = m_pText->viewport()->mapTo(m_pText, m_pText->cursorRect(cursor).center());
            result = MAKELONG(at.x(), at.y());
            return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = dynamic_cast<CEdit*>(GetWindow());
        // Some edits want to see keys or characters before the field acts on them. For others the
        // press goes straight on to the base class and Qt.
        if (watched == GetWidget() && event->type() == QEvent::KeyPress && edit &&
            (edit->WantsKeysFirst() || edit->WantsCharsFirst())) {
            const HWND handle = GetHandle();
            for (const SKeyMessage& message : KeyMessagesOf(*static_cast<QKeyEvent*>(event))) {
                // A key press can give both a WM_KEYDOWN and a WM_CHAR, and each is offered only
                // if the edit asked for that sort.
                const bool offered = (message.message == WM_KEYDOWN && edit->WantsKeysFirst()) ||
                                     (message.message == WM_CHAR && edit->WantsCharsFirst());
                if (!offered)
                    continue;
                NoteModifiers(static_cast<QKeyEvent*>(event)->modifiers());
                // Called for its side effect: it clears what earlier messages left, so that the
                // count read after the send belongs to this message alone.
                edit->TakePassedKeys();
                ::SendMessage(handle, message.message, message.wParam, message.lParam);
                // The handler may have ended the edit and the window with
                // it (this peer too): nothing of it is touched then.
                CWnd* still = CWnd::FromHandlePermanent(handle);
                // The order of the tests matters: the edit is touched only after the handle has
                // been found to lead to the same object. A count of 0 means that the handler kept
                // the key, so true stops the event before the field sees it. If the key was passed
                // on, the next message is offered, and at the end Qt handles the press.
                if (!still || still != edit || edit->TakePassedKeys() == 0)
                    return true;
            }
        }
        return CQtPeer::eventFilter(watched, event);
    }
    void ShowText() override
    {
        CWnd* window = GetWindow();
        if (!window)
            return;
        // Setting equal text again is avoided, because setText clears the selection and the undo
        // history and moves the caret to the end. When the change came from the user's typing the
        // two texts agree already and the field is left alone.
        if (m_pLine && FromQString(m_pLine->text()) != window->GetWindowText()) {
            QSignalBlocker block(m_pLine);
            m_pLine->setText(ToQString(window->GetWindowText()));
        }
        if (m_pText && FromQLines(m_pText->toPlainText()) != window->GetWindowText()) {
            // Without this, setPlainText would send textChanged and the text would come back
            // through TakeText as if the user had typed it, with its notifications.
            QSignalBlocker block(m_pText);
            m_pText->setPlainText(ToQLines(window->GetWindowText()));
        }
    }
    void ShowContent() override
    {
        CWnd* window = GetWindow();
        if (!window)
            return;
        const DWORD style = window->GetStyle();
        const bool readOnly = (style & ES_READONLY) != 0;
        window->GetWindowText();
        ShowFont(*window);
        if (!readOnly)
            ShowColours(*window);
        if (m_pLine) {
            m_pLine->setReadOnly(readOnly);
            m_pLine->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
            if (auto* edit = dynamic_cast<CEdit*>(window)) {
                // A limit of 0 means none was set; 32767 is the length QLineEdit itself starts
                // with.
                m_pLine->setMaxLength(edit->GetLimitText() ? static_cast<int>(edit->GetLimitText()) : 32767);
                int start, end;
                edit->GetSel(start, end);
                const QString shown = m_pLine->text();
                const int from = ToPosition(shown, start, false), to = ToPosition(shown, end, false);
                QSignalBlocker block(m_pLine);
                // Qt wants a start and a length where the model has two ends: 2 to 5 becomes (2,
                // 3). Equal ends give a length of 0, which only places the caret.
                m_pLine->setSelection(from, to - from);
            }
            m_pLine->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        }
        if (m_pText) {
            m_pText->setReadOnly(readOnly);
            // A read-only text is shown whole where its owner measured it.
            m_pText->setFrameShape(readOnly || !(style & WS_BORDER) ? QFrame::NoFrame : QFrame::StyledPanel);
            m_pText->document()->setDocumentMargin(readOnly ? 0 : 2);
            // An editable field whose style scrolls sideways keeps long lines whole. Read-only
            // text wraps at the widget's width whatever its style says, since its scroll bars are
            // switched off and a long line could not be reached.
            m_pText->setLineWrapMode((style & ES_AUTOHSCROLL) && !readOnly ? QPlainTextEdit::NoWrap
                                                                           : QPlainTextEdit::WidgetWidth);
            if (readOnly) {
                m_pText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                m_pText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                QPalette palette = m_pText->palette();
                // Read-only text takes the dialog's face colour, so it looks like part of the
                // dialog. ShowColours is skipped for it, so no answer of the parent competes with
                // this.
                palette.setColor(QPalette::Base, ToQColor(GetSysColor(COLOR_BTNFACE)));
                m_pText->setPalette(palette);
            }
            m_pText->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
            if (auto* edit = dynamic_cast<CEdit*>(window)) {
                int start, end;
                edit->GetSel(start, end);
                const QString shown = m_pText->toPlainText();
                const int from = ToPosition(shown, start, true), to = ToPosition(shown, end, true);
                QTextCursor cursor = m_pText->textCursor();
                // Only a selection the program set is scrolled to.
                if (cursor.selectionStart() != from || cursor.selectionEnd() != to) {
                    // The first call drops the old anchor and the second drags the caret to the
                    // end, so the caret stands at the end of the selection. A selection the user
                    // made was stored in the model by TakeSelection, so it compares equal above
                    // and does not get here.
                    cursor.setPosition(from);
                    cursor.setPosition(to, QTextCursor::KeepAnchor);
                    QSignalBlocker block(m_pText);
                    m_pText->setTextCursor(cursor);
                    m_pText->ensureCursorVisible();
                }
            }
        }
    }

private:
    // The font the window was given (WM_SETFONT); without one the
    // toolkit's stays.
    void ShowFont(CWnd& window)
    {
        LOGFONTA logfont{};
        if (HFONT own = window.GetFont(); own && GetObjectA(own, sizeof(logfont), &logfont))
            GetWidget()->setFont(gdi::FontOf(logfont));
    }
    // The colours the parent gives an editable field (WM_CTLCOLOREDIT).
    void ShowColours(CWnd& window)
    {
        const std::optional<SParentColours> answer = AskParentColours(window, WM_CTLCOLOREDIT);
        if (!answer)
            return;
        QWidget* widget = GetWidget();
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Text, ToQColor(answer->text));
        palette.setColor(QPalette::Base, ToQColor(answer->background));
        widget->setPalette(palette);
    }
    // The Qt position (UTF-16) of a character of the model's text, whose
    // lines end in CR LF where the widget's end in LF.
    static int ToPosition(const QString& shown, int character, bool lines)
    {
        // Counts on the text with the model's line ends, then turns the part before the character
        // back to the widget's. With "ab", a line end and "cd", the model's character 5 is "d" (CR
        // and LF are 2 and 3); the five characters before it shrink to four in the widget, so the
        // result is 4.
        const QString text = lines ? ToQString(FromQLines(shown)) : shown;
        int position = 0;
        // A character outside the 16-bit range takes two QChars but counts once. If such a
        // character follows one "x", the model's character 2 is at Qt position 3. A number beyond
        // the end stops at the end of the text.
        for (int counted = 0; position < text.size() && counted < character; ++counted)
            position += text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
        return lines ? ToQLines(FromQString(text.left(position))).size() : position;
    }
    // The model's character of a Qt position.
    static int ToCharacter(const QString& shown, int position, bool lines)
    {
        const std::string before = lines ? FromQLines(shown.left(position)) : FromQString(shown.left(position));
        // Counts the UTF-8 bytes that begin a character; continuation bytes have 10 as their top
        // bits. "é" is C3 A9: C3 is counted and A9 is not, giving 1. With lines the text before
        // has CR LF again, so Qt position 4 in the example of ToPosition gives 5, its exact
        // inverse.
        return static_cast<int>(std::count_if(before.begin(), before.end(),
                                              [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }
    void TakeSelection()
    {
        auto* edit = dynamic_cast<CEdit*>(GetWindow());
        // While the program fills the widget the selection passes through states nobody chose;
        // storing them would overwrite the selection about to be shown.
        if (!edit || m_bShowing)
            return;
        int from = 0, to = 0;
        if (m_pLine) {
            const QString shown = m_pLine->text();
            // QLineEdit reports -1 as the start when nothing is selected, so the caret then serves
            // as both ends. QTextCursor below gives the caret's place by itself in that case.
            const int start = m_pLine->hasSelectedText() ? m_pLine->selectionStart() : m_pLine->cursorPosition();
            const int end = m_pLine->hasSelectedText() ? m_pLine->selectionEnd() : start;
            from = ToCharacter(shown, start, false);
            to = ToCharacter(shown, end, false);
        } else if (m_pText) {
            const QString shown = m_pText->toPlainText();
            const QTextCursor cursor = m_pText->textCursor();
            from = ToCharacter(shown, cursor.selectionStart(), true);
            to = ToCharacter(shown, cursor.selectionEnd(), true);
        } else {
            return;
        }
        CWnd::CPeerUpdate fromPeer(*edit);
        edit->SetSel(from, to);
    }
    // The common end of both constructors, called once m_pLine or m_pText is set, as the Show
    // methods choose their branch by these.
    void Start()
    {
        m_bShowing = true;
        ShowText();
        ShowContent();
        m_bShowing = false;
    }
    void TakeText(const std::string& text)
    {
        CWnd* window = GetWindow();
        if (!window)
            return;
        {
            // The braces end this before the notifications go out, so what a handler changes in
            // its turn is not taken for the widget's own change.
            CWnd::CPeerUpdate fromPeer(*window);
            window->SetWindowText(text);
        }
        // After the text, because the positions count characters of the new text and the model
        // must already hold it.
        TakeSelection();
        // The platform's order: EN_UPDATE comes before EN_CHANGE. Both come after the model has
        // the text and the selection, so a handler reading either gets what the user sees.
        Notify(EN_UPDATE);
        Notify(EN_CHANGE);
    }

    // Each constructor sets one of the two and the other stays null; the methods branch on which
    // is set. Both are null once Qt has deleted the field.
    QPointer<QLineEdit> m_pLine;
    QPointer<QPlainTextEdit> m_pText;
};

// ---- Statics ----------------------------------------------------------------------------

class CStaticPeer : public CQtPeer {
public:
    CStaticPeer(CWnd& window, QLabel* label) : CQtPeer(window, label, false), m_pLabel(label)
    {
        // A static's text breaks at its width on the platform; a label would otherwise run on in
        // one line and be cut off.
        label->setWordWrap(true);
        m_bShowing = true;
        ShowText();
        ShowContent();
        m_bShowing = false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        CWnd* window = GetWindow();
        if (watched == m_pLabel.data() && window) {
            // The cursor is asked for once each time the pointer enters, since the label then
            // keeps the shape it was given.
            if (event->type() == QEvent::Enter) {
                // The window may set its own cursor; else the label's stays.
                if (Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window->GetSafeHwnd()),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)))
                    m_pLabel->setCursor(CursorShapeOf(GetStandardCursorId(::GetCursor())));
            } else if (event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                       m_pLabel->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()) &&
                       (window->GetStyle() & SS_NOTIFY)) {
                // A click counts when the left button is released inside the label and the window
                // has SS_NOTIFY. The handler may end the window, so the base class is not called
                // afterwards; false lets the label have the event too.
                Notify(STN_CLICKED);
                return false;
            }
        }
        return CQtPeer::eventFilter(watched, event);
    }

protected:
    void ShowText() override
    {
        CWnd* window = GetWindow();
        // A label shows either a picture or a text, and setting the text would drop the picture,
        // so a text change is ignored while the window has an icon.
        if (!window || !m_pLabel || window->GetIcon(TRUE))
            return;
        const DWORD style = window->GetStyle();
        m_pLabel->setText((style & SS_NOPREFIX) ? ToQLines(window->GetWindowText())
                                                : WithoutMnemonics(window->GetWindowText()));
    }
    void ShowContent() override
    {
        CWnd* window = GetWindow();
        if (!window || !m_pLabel)
            return;
        ShowColours(*window);
        // The type is a number in the low bits of the style, not a set of flags, so it is masked
        // out and compared whole. Text stands at the top in each case, where QLabel by itself
        // would centre it vertically.
        const DWORD type = window->GetStyle() & SS_TYPEMASK;
        m_pLabel->setAlignment(type == SS_CENTER  ? Qt::AlignHCenter | Qt::AlignTop
                               : type == SS_RIGHT ? Qt::AlignRight | Qt::AlignTop
                                                  : Qt::AlignLeft | Qt::AlignTop);
        if (HICON icon = window->GetIcon(TRUE)) {
            // The icon fills the smaller side but is at least 16 pixels: a label of 100 by 40 gets
            // one of 40, one of 10 by 10 gets one of 16.
            int size = std::max(16, std::min(m_pLabel->width(), m_pLabel->height()));
            m_pLabel->setPixmap(PixmapOfIcon(icon, size > 0 ? size : 32));
        } else if (type == SS_ICON) {
            // The text of such a static names a resource, so without an icon the label is left
            // blank rather than showing that name.
            m_pLabel->clear();
        } else {
            ShowText();
        }
    }

private:
    // The window's font, then what its parent answers WM_CTLCOLORSTATIC
    // with on a DC of the label's: the text colour, the font selected, and
    // a transparent background. Without a font of its own the label shows
    // its dialog's (the template's face), as gdi draws and measures it.
    void ShowColours(CWnd& window)
    {
        // A font made this way has no attribute set, so Qt fills each one in from the parent
        // widget. That is how the dialog's font comes through when neither the window nor its
        // parent gives one.
        QFont font;
        LOGFONTA logfont{};
        if (HFONT own = window.GetFont(); own && GetObjectA(own, sizeof(logfont), &logfont))
            font = gdi::FontOf(logfont);
        // Starts from the application's palette and not the label's own, so a text colour from an
        // earlier answer does not stay when the parent no longer gives one.
        QPalette palette = QApplication::palette(m_pLabel);
        if (const std::optional<SParentColours> answer = AskParentColours(window, WM_CTLCOLORSTATIC)) {
            palette.setColor(QPalette::WindowText, ToQColor(answer->text));
            // Only a font the answer selected.
            if (answer->font && GetObjectA(answer->font, sizeof(logfont), &logfont))
                font = gdi::FontOf(logfont);
            m_pLabel->setAutoFillBackground(answer->backgroundMode != TRANSPARENT);
        }
        m_pLabel->setPalette(palette);
        m_pLabel->setFont(font);
    }

    QPointer<QLabel> m_pLabel;
};

// ---- Lists -----------------------------------------------------------------------------

class CListPeer : public CQtPeer {
public:
    CListPeer(CListBox& list, QListWidget* widget) : CQtPeer(list, widget, false), m_pList(widget)
    {
        QObject::connect(widget, &QListWidget::currentRowChanged, widget, [this](int row) {
            auto* model = dynamic_cast<CListBox*>(GetWindow());
            if (m_bShowing || !model)
                return;
            {
                CWnd::CPeerUpdate fromPeer(*model);
                // The row is -1 when no row is current, which is also what a list box takes for no
                // selection.
                model->SetCurSel(row);
            }
            Notify(LBN_SELCHANGE);
        });
        QObject::connect(widget, &QListWidget::itemDoubleClicked, widget, [this] { Notify(LBN_DBLCLK); });
        m_bShowing = true;
        ShowContent();
        m_bShowing = false;
    }

protected:
    void ShowContent() override
    {
        auto* model = dynamic_cast<CListBox*>(GetWindow());
        if (!model || !m_pList)
            return;
        // Clearing and refilling moves the current row about. Unblocked, each move would overwrite
        // the model's selection, which is read only afterwards, by the last line.
        QSignalBlocker block(m_pList);
        m_pList->clear();
        m_pList->addItems(ToQStrings(model->GetItems()));
        m_pList->setCurrentRow(model->GetCurSel());
    }

private:
    QPointer<QListWidget> m_pList;
};

bool IsOwnerDrawnCombo(const CWnd& window) { return (window.GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

// An owner-drawn combo box's entry: the box's own WM_DRAWITEM paints it
// through the painter.
void DrawComboEntry(HWND combo, QPainter* painter, const QRect& area, int index, UINT state)
{
    CWnd* window = CWnd::FromHandlePermanent(combo);
    // QRect's right and bottom are the last pixels inside, while a RECT's lie just outside, hence
    // the + 1: an area at 0 that is 100 wide has right() 99 and gives a RECT from 0 to 100.
    HDC dc = gdi::CreatePainterDC(painter, RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    if (!window || !dc)
        return;
    DRAWITEMSTRUCT record;
    record.CtlType = ODT_COMBOBOX;
    record.CtlID = window->GetDlgCtrlID();
    // With no entry chosen the index is -1 and becomes the largest UINT, the platform's way of
    // asking for the face of an empty combo box.
    record.itemID = static_cast<UINT>(index);
    record.itemAction = ODA_DRAWENTIRE;
    record.itemState = state;
    record.hwndItem = combo;
    record.hDC = dc;
    record.rcItem = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    ::SendMessage(combo, WM_DRAWITEM, record.CtlID, reinterpret_cast<LPARAM>(&record));
    // The DC stands for the painter only while the message is handled; the window must not keep
    // it.
    DeleteDC(dc);
}

// The entries of an owner-drawn combo box's list, drawn and measured by
// the box (WM_DRAWITEM, WM_MEASUREITEM).
class COwnerDrawComboDelegate : public QStyledItemDelegate {
public:
    COwnerDrawComboDelegate(HWND combo, QObject* parent) : QStyledItemDelegate(parent), m_hCombo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        UINT state = 0;
        // The entry under the pointer counts as selected too, since the platform's drop-down list
        // moves its selection with the mouse.
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        DrawComboEntry(m_hCombo, painter, option.rect, index.row(), state);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize standard = QStyledItemDelegate::sizeHint(option, index);
        CWnd* window = CWnd::FromHandlePermanent(m_hCombo);
        if (!window)
            return standard;
        MEASUREITEMSTRUCT measure;
        measure.CtlType = ODT_COMBOBOX;
        measure.CtlID = window->GetDlgCtrlID();
        measure.itemID = static_cast<UINT>(index.row());
        // Filled in before asking, so a window that does not handle WM_MEASUREITEM leaves the
        // standard height in place. A height of 0 is replaced by it as well.
        measure.itemHeight = static_cast<UINT>(standard.height());
        ::SendMessage(m_hCombo, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
        return QSize(std::max(standard.width(), static_cast<int>(measure.itemWidth)),
                     measure.itemHeight > 0 ? static_cast<int>(measure.itemHeight) : standard.height());
    }

private:
    HWND m_hCombo;
};

// A combo box whose window may paint over the face Qt draws (a flat combo
// box draws its own frame): after Qt's paint, the window's WM_PAINT. An
// owner-drawn one shows Qt's frame and arrow and has the box draw the
// chosen entry in the face.
class CComboWidget : public QComboBox {
public:
    explicit CComboWidget(QWidget* parent) : QComboBox(parent) {}
    std::function<void(QPainter&, const QRect&)> m_paintOver;
    // Null for a combo box that Qt draws whole; otherwise the window asked to draw the chosen
    // entry.
    HWND m_hOwnerDrawn = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_hOwnerDrawn) {
            // Must be gone before the painter for m_paintOver is made, as a widget can have only
            // one active painter at a time; the block's end sees to that. The text and icon are
            // emptied in the option so that the style draws none of its own under the window's
            // entry.
            QStylePainter painter(this);
            QStyleOptionComboBox option;
            initStyleOption(&option);
            option.currentText.clear();
            option.currentIcon = QIcon();
            painter.drawComplexControl(QStyle::CC_ComboBox, option);
            const QRect face = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
            // The index can be -1 here, when nothing is chosen. ODS_COMBOBOXEDIT tells the window
            // that it draws the face and not a row of the list.
            DrawComboEntry(m_hOwnerDrawn, &painter, face, currentIndex(),
                           ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0));
        } else {
            QComboBox::paintEvent(event);
        }
        if (m_paintOver) {
            QPainter painter(this);
            m_paintOver(painter, event->rect());
        }
    }
};

// An entry's picture of a combo box with images: its image behind its
// indent, transparent where the image is.
QPixmap ComboExPixmap(const CImageList& images, int image, int indent)
{
    const CSize size = images.GetImageSize();
    QImage picture(indent * kComboExIndentStep + size.cx, size.cy, QImage::Format_ARGB32);
    // A new QImage holds arbitrary bytes, so the indent and the transparent pixels must be cleared
    // first. If no pixels are given for the image, the result is an empty space of the same width,
    // which still indents the entry.
    picture.fill(Qt::transparent);
    std::vector<COLORREF> pixels;
    std::vector<bool> transparent;
    if (images.GetImagePixels(image, pixels, transparent)) {
        for (int y = 0; y < size.cy; ++y) {
            for (int x = 0; x < size.cx; ++x) {
                // The pixels lie row after row: in an image 16 wide, x = 3 and y = 2 is entry 35.
                // Both vectors are read at the same index, though only the length of the first is
                // tested.
                const std::size_t at = static_cast<std::size_t>(y * size.cx + x);
                if (at < pixels.size() && !transparent[at])
                    picture.setPixelColor(indent * kComboExIndentStep + x, y, ToQColor(pixels[at]));
            }
        }
    }
    return QPixmap::fromImage(picture);
}

class CComboPeer : public CQtPeer {
public:
    CComboPeer(CComboBox& combo, CComboWidget* widget) : CQtPeer(combo, widget, false), m_pCombo(widget)
    {
        widget->m_paintOver = [this](QPainter& painter, const QRect& area) { PaintThroughHandler(painter, area); };
        // Qt otherwise sends mouse moves only while a button is down, and eventFilter could not
        // tell the window that the pointer passes over it.
        widget->setMouseTracking(true);
        if (IsOwnerDrawnCombo(combo)) {
            widget->m_hOwnerDrawn = combo.GetSafeHwnd();
            widget->setItemDelegate(new COwnerDrawComboDelegate(combo.GetSafeHwnd(), widget));
        }
        // The kind is a number in the two low bits: 1 is the simple box, 2 the drop-down with an
        // edit field, 3 the drop-down list. The first two can be typed in.
        const DWORD type = combo.GetStyle() & 0x3;
        widget->setEditable(type == CBS_DROPDOWN || type == 0x1);
        // The platform's combo box completes nothing by itself; a window
        // that completes does it on CBN_EDITUPDATE.
        if (widget->isEditable())
            widget->setCompleter(nullptr);
        // QComboBox sends activated only when the user chooses, and also when the same entry is
        // chosen again, so there is no test of m_bShowing and the parent hears of each choice.
        QObject::connect(widget, &QComboBox::activated, widget, [this](int index) {
            auto* model = dynamic_cast<CComboBox*>(GetWindow());
            if (!model)
                return;
            {
                CWnd::CPeerUpdate fromPeer(*model);
                model->SetCurSel(index);
            }
            Notify(CBN_SELCHANGE);
        });
        if (widget->isEditable()) {
            QObject::connect(widget, &QComboBox::editTextChanged, widget, [this](const QString& text) {
                auto* model = dynamic_cast<CComboBox*>(GetWindow());
                if (m_bShowing || !model)
                    return;
                {
                    CWnd::CPeerUpdate fromPeer(*model);
                    model->SetWindowText(FromQString(text));
                    // Taken after the text, so that a window completing the word on CBN_EDITUPDATE
                    // knows where the user's caret stands in it.
                    TakeSelection(*model);
                }
                // The window may complete the text before it shows.
                Notify(CBN_EDITUPDATE);
                // The handler of the first notification may have detached or ended the window; the
                // second goes out only if the peer still has the same one.
                if (GetWindow() == model)
                    Notify(CBN_EDITCHANGE);
            });
        }
        (void)CBS_DROPDOWNLIST;
        m_bShowing = true;
        ShowContent();
        ShowPlace();
        m_bShowing = false;
    }

protected:
    void ShowPlace() override
    {
        CQtPeer::ShowPlace();
        // The platform's drop-down combo box counts its list in its height;
        // Qt's shows the list as a popup of its own, so the box keeps the
        // height of its face (else its text stands below what is seen).
        auto* model = dynamic_cast<CComboBox*>(GetWindow());
        QWidget* widget = GetWidget();
        // The height is only ever reduced: with a hint of 26, a box of 120 from the template
        // becomes 26 and one of 20 stays 20. The simple kind (0x1) has its list always open and
        // keeps the full height.
        if (model && widget && !widget->isWindow() && (model->GetStyle() & 0x3) != 0x1)
            widget->resize(widget->width(), std::min(widget->height(), widget->sizeHint().height()));
    }
    void ShowText() override
    {
        auto* model = dynamic_cast<CComboBox*>(GetWindow());
        if (model && m_pCombo && m_pCombo->isEditable()) {
            QSignalBlocker block(m_pCombo);
            m_pCombo->setEditText(ToQString(model->GetWindowText()));
            // Setting the text puts the caret at its end, so the model's selection must be shown
            // after it. This is what leaves a completed ending selected for the user to type over.
            ShowSelection(*model);
        }
    }
    // The mouse reaches the window too, and Qt's combo box goes on with it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_pCombo.data() &&
            (type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            UINT flags = (mouse->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
            UINT message = WM_MOUSEMOVE;
            // Only the left button's presses and releases are passed to the window; those of other
            // buttons go to Qt alone.
            if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
                message = WM_LBUTTONDOWN;
            else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
                message = WM_LBUTTONUP;
            else if (type != QEvent::MouseMove)
                return CQtPeer::eventFilter(watched, event);
            const QPoint at = mouse->position().toPoint();
            // The answer is not looked at, so the window cannot hold the event back from Qt's
            // combo box.
            Send(message, flags, MakePointParam(at.x(), at.y()));
        }
        return CQtPeer::eventFilter(watched, event);
    }
    void ShowContent() override
    {
        auto* model = dynamic_cast<CComboBox*>(GetWindow());
        if (!model || !m_pCombo)
            return;
        // Clearing and refilling changes the current entry and the edit text, and the latter would
        // reach the model as typing.
        QSignalBlocker block(m_pCombo);
        m_pCombo->clear();
        m_pCombo->addItems(ToQStrings(model->GetItems()));
        if (auto* ex = dynamic_cast<CComboBoxEx*>(model); ex && ex->GetImageList() && ex->GetImageList()->IsCreated()) {
            const CImageList& images = *ex->GetImageList();
            // Qt shrinks an icon that is larger than the icon size, so the size must fit the
            // widest picture, indent included; otherwise deeply indented entries would be drawn
            // smaller than the rest.
            int widest = images.GetImageSize().cx;
            for (int i = 0; i < ex->GetCount(); ++i) {
                if (ex->GetItemImage(i) < 0 && ex->GetItemIndent(i) == 0)
                    continue;
                m_pCombo->setItemIcon(i, QIcon(ComboExPixmap(images, ex->GetItemImage(i), ex->GetItemIndent(i))));
                widest = std::max(widest, ex->GetItemIndent(i) * kComboExIndentStep + images.GetImageSize().cx);
            }
            m_pCombo->setIconSize(QSize(widest, images.GetImageSize().cy));
        }
        // Comes before the edit text, because choosing an entry puts that entry's text into the
        // field and would overwrite what the user had typed.
        m_pCombo->setCurrentIndex(model->GetCurSel());
        if (m_pCombo->isEditable())
            m_pCombo->setEditText(ToQString(model->GetWindowText()));
    }

private:
    void TakeSelection(CComboBox& model) const
    {
        QLineEdit* edit = m_pCombo ? m_pCombo->lineEdit() : nullptr;
        if (!edit)
            return;
        if (edit->hasSelectedText())
            model.TakeEditSel(edit->selectionStart(), edit->selectionEnd());
        else
            model.TakeEditSel(edit->cursorPosition(), edit->cursorPosition());
    }
    void ShowSelection(const CComboBox& model)
    {
        QLineEdit* edit = m_pCombo ? m_pCombo->lineEdit() : nullptr;
        const DWORD selection = model.GetEditSel();
        // CB_ERR means that the model has no selection to show; taken as a number it would give
        // two meaningless positions.
        if (!edit || selection == static_cast<DWORD>(CB_ERR))
            return;
        // The start is in the low word and the end in the high one: 0x00050002 selects from 2 to
        // 5, which Qt wants as start 2 and length 3. Equal ends only place the caret.
        const int start = LOWORD(selection), end = HIWORD(selection);
        if (end > start)
            edit->setSelection(start, end - start);
        else
            edit->setCursorPosition(start);
    }

    QPointer<CComboWidget> m_pCombo;
};

// ---- Date pickers ---------------------------------------------------------------------

// A date edit with its calendar: a control without a date shows the
// special text, the earliest date Qt is told of.
class CDatePeer : public CQtPeer {
public:
    CDatePeer(CDateTimeCtrl& control, QDateEdit* widget) : CQtPeer(control, widget, false), m_pEdit(widget)
    {
        widget->setCalendarPopup(true);
        // Stands for "no date" in both directions: ShowContent sets it when the model has none,
        // and when the user reaches it the model is told null. It is the first day that the
        // platform's dates count from.
        widget->setMinimumDate(QDate(1601, 1, 1));
        widget->setSpecialValueText(QStringLiteral(" "));
        QObject::connect(widget, &QDateEdit::dateChanged, widget, [this](const QDate& date) {
            auto* model = dynamic_cast<CDateTimeCtrl*>(GetWindow());
            if (!model || m_bShowing)
                return;
            {
                CWnd::CPeerUpdate fromPeer(*model);
                if (date == m_pEdit->minimumDate()) {
                    model->SetTime(nullptr);
                } else {
                    SYSTEMTIME time;
                    time.wYear = static_cast<WORD>(date.year());
                    time.wMonth = static_cast<WORD>(date.month());
                    time.wDay = static_cast<WORD>(date.day());
                    // Qt counts Monday as 1 to Sunday as 7, the platform Sunday as 0 to Saturday
                    // as 6. The remainder turns 7 into 0 and leaves the others as they are.
                    time.wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
                    model->SetTime(&time);
                }
            }
        });
        m_bShowing = true;
        ShowContent();
        m_bShowing = false;
    }

protected:
    void ShowContent() override
    {
        auto* model = dynamic_cast<CDateTimeCtrl*>(GetWindow());
        if (!model || !m_pEdit)
            return;
        // Without it, showing the model's date would send dateChanged and write the same date
        // back.
        QSignalBlocker block(m_pEdit);
        SYSTEMTIME time;
        if (model->GetTime(time) == GDT_VALID)
            m_pEdit->setDate(QDate(time.wYear, time.wMonth, time.wDay));
        else
            m_pEdit->setDate(m_pEdit->minimumDate());
        LOGFONTA font;
        if (HFONT handle = model->GetMonthCalFont();
            handle && m_pEdit->calendarWidget() && GetObjectA(handle, sizeof(font), &font) == sizeof(font))
            m_pEdit->calendarWidget()->setFont(gdi::FontOf(font));
    }

private:
    QPointer<QDateEdit> m_pEdit;
};

// The toolkit's date-time control: a date-time edit showing the parts the
// state asks for in the locale's short forms; the part not shown keeps
// its value when the user edits the other.
class CDateTimePeer : public CQtPeer {
public:
    CDateTimePeer(CBCGPDateTimeCtrl& control, QDateTimeEdit* widget) : CQtPeer(control, widget, false), m_pEdit(widget)
    {
        widget->setMinimumDateTime(QDateTime(QDate(1601, 1, 1), QTime(0, 0)));
        widget->setSpecialValueText(QStringLiteral(" "));
        QObject::connect(widget, &QDateTimeEdit::dateTimeChanged, widget, [this](const QDateTime& value) {
            auto* model = dynamic_cast<CBCGPDateTimeCtrl*>(GetWindow());
            if (!model || m_bShowing)
                return;
            CWnd::CPeerUpdate fromPeer(*model);
            // The earliest moment stands for "no value", so an invalid COleDateTime is stored and
            // not the year 1601.
            if (value == m_pEdit->minimumDateTime()) {
                COleDateTime none;
                none.SetStatus(COleDateTime::invalid);
                model->SetDate(none);
                return;
            }
            // Copied before the write, as the hidden part is taken from it. If only the date is
            // shown and the old value was 5 March 14:30, choosing 9 March stores 9 March 14:30.
            // With no valid old value both parts come from the widget. The seconds are stored as
            // 0.
            const COleDateTime old = model->GetDate();
            const bool hasOld = old.GetStatus() == COleDateTime::valid;
            const UINT state = model->GetState();
            const QDate date = (state & CBCGPDateTimeCtrl::DTM_DATE) || !hasOld
                                   ? value.date()
                                   : QDate(old.GetYear(), old.GetMonth(), old.GetDay());
            const QTime time = (state & CBCGPDateTimeCtrl::DTM_TIME) || !hasOld
                                   ? value.time()
                                   : QTime(old.GetHour(), old.GetMinute(), old.GetSecond());
            model->SetDate(COleDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), 0));
        });
        m_bShowing = true;
        ShowContent();
        m_bShowing = false;
    }

protected:
    void ShowContent() override
    {
        auto* model = dynamic_cast<CBCGPDateTimeCtrl*>(GetWindow());
        if (!model || !m_pEdit)
            return;
        // The constructor has the flag set already when it calls this, so the earlier value is put
        // back at the end rather than false.
        const bool wasShowing = m_bShowing;
        m_bShowing = true;
        // Changing the display format can itself alter the edit's value, and that must not be
        // written to the model before the model's value is shown.
        QSignalBlocker block(m_pEdit);
        const UINT state = model->GetState();
        const QLocale locale;
        QString format;
        if (state & CBCGPDateTimeCtrl::DTM_DATE)
            format = locale.dateFormat(QLocale::ShortFormat);
        if (state & CBCGPDateTimeCtrl::DTM_TIME) {
            QString time = locale.timeFormat(QLocale::ShortFormat);
            // "HH:mm:ss" becomes "HH:mm"; the control works in minutes and the value shown below
            // has its seconds at 0.
            time.remove(QStringLiteral(":ss"));
            format = format.isEmpty() ? time : format + ' ' + time;
        }
        m_pEdit->setDisplayFormat(format);
        // The calendar is offered only if the date is shown too; with the time alone it would
        // change a part the user cannot see.
        m_pEdit->setCalendarPopup((state & CBCGPDateTimeCtrl::DTM_DROPCALENDAR) && (state & CBCGPDateTimeCtrl::DTM_DATE));
        m_pEdit->setButtonSymbols((state & CBCGPDateTimeCtrl::DTM_SPIN) ? QAbstractSpinBox::UpDownArrows
                                                                           : QAbstractSpinBox::NoButtons);
        // The model counts Sunday as 0, which Qt calls 7; the other days have the same numbers in
        // both.
        if (m_pEdit->calendarWidget())
            m_pEdit->calendarWidget()->setFirstDayOfWeek(
                static_cast<Qt::DayOfWeek>(model->GetFirstDayOfWeek() == 0 ? 7 : model->GetFirstDayOfWeek()));
        const COleDateTime& value = model->GetDate();
        // A year before 1601 lies under the edit's minimum and is shown as no value.
        if (value.GetStatus() == COleDateTime::valid && value.GetYear() >= 1601)
            m_pEdit->setDateTime(QDateTime(QDate(value.GetYear(), value.GetMonth(), value.GetDay()),
                                           QTime(value.GetHour(), value.GetMinute(), 0)));
        else
            m_pEdit->setDateTime(m_pEdit->minimumDateTime());
        m_bShowing = wasShowing;
    }

private:
    QPointer<QDateTimeEdit> m_pEdit;
};

// ---- Ranges ---------------------------------------------------------------------------

// The bar Qt draws, then what the window's WM_PAINT draws over it (a
// caption, say).
class CPaintedOverBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    std::function<void(QPainter&, const QRect&)> m_paintOver;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QProgressBar::paintEvent(event);
        if (m_paintOver) {
            QPainter painter(this);
            m_paintOver(painter, event->rect());
        }
    }
};

class CProgressPeer : public CQtPeer {
public:
    CProgressPeer(CProgressCtrl& progress, CPaintedOverBar* bar) : CQtPeer(progress, bar, false), m_pBar(bar)
    {
        bar->m_paintOver = [this](QPainter& painter, const QRect& area) { PaintThroughHandler(painter, area); };
        // Qt would write its percentage on the bar, beneath whatever the window's own painting
        // puts there.
        bar->setTextVisible(false);
        if (progress.GetStyle() & PBS_VERTICAL)
            bar->setOrientation(Qt::Vertical);
        ShowContent();
    }
    ~CProgressPeer() override
    {
        // The bar can outlive the peer, and its hook holds a pointer to the peer; emptied, a later
        // paint shows just Qt's bar.
        if (m_pBar)
            m_pBar->m_paintOver = nullptr;
    }

protected:
    void ShowContent() override
    {
        auto* model = dynamic_cast<CProgressCtrl*>(GetWindow());
        if (!model || !m_pBar)
            return;
        int lower, upper;
        model->GetRange(lower, upper);
        // An empty range shows an empty bar; Qt's would be a busy one.
        if (lower == upper) {
            m_pBar->setRange(0, 1);
            m_pBar->setValue(0);
            return;
        }
        // A range may be given backwards, while Qt needs the smaller end first: 100 to 0 becomes 0
        // to 100.
        m_pBar->setRange(std::min(lower, upper), std::max(lower, upper));
        m_pBar->setValue(model->GetPos());
    }

private:
    QPointer<CPaintedOverBar> m_pBar;
};

// A slider or a scroll bar: the user's moves go to the parent as scroll
// messages.
// The scroll code (SB_*) a slider action stands for.
UINT ScrollCodeOf(int action)
{
    // One table serves both directions, because the platform gives a step right the same code as a
    // step down, and left the same as up. Dragging the thumb falls to the default and is told as
    // SB_THUMBTRACK.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    default: return SB_THUMBTRACK;
    }
}

class CRangePeer : public CQtPeer {
public:
    CRangePeer(CWnd& window, QAbstractSlider* slider, bool scrollBar)
        : CQtPeer(window, slider, false), m_pSlider(slider), m_bScrollBar(scrollBar)
    {
        const bool vertical = (window.GetStyle() & (scrollBar ? SBS_VERT : TBS_VERT)) != 0;
        slider->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [this, vertical](int action) {
            if (m_bShowing || !m_pSlider)
                return;
            const UINT code = ScrollCodeOf(action);
            // Qt sends this signal after it has moved the slider position but before the value
            // follows, so value() would still give the old place.
            int position = m_pSlider->sliderPosition();
            if (auto* model = dynamic_cast<CSliderCtrl*>(GetWindow())) {
                // Only a slider control stores the new position at once. A scroll bar's model is
                // left alone here, as on the platform the parent answers the message by setting
                // the position.
                CWnd::CPeerUpdate fromPeer(*model);
                model->SetPos(position);
            }
            CWnd* window = GetWindow();
            // The position travels in 16 bits, so 70000 would arrive as 4464. The control's handle
            // in lParam tells the parent that the message is not from its own scroll bars.
            if (window && window->GetParent())
                ::SendMessage(window->GetParent()->GetSafeHwnd(), vertical ? WM_VSCROLL : WM_HSCROLL,
                              MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)),
                              reinterpret_cast<LPARAM>(GetHandle()));
        });
        ShowContent();
    }

protected:
    void ShowContent() override
    {
        CWnd* window = GetWindow();
        if (!window || !m_pSlider)
            return;
        QSignalBlocker block(m_pSlider);
        if (auto* slider = dynamic_cast<CSliderCtrl*>(window)) {
            m_pSlider->setRange(slider->GetRangeMin(), slider->GetRangeMax());
            m_pSlider->setValue(slider->GetPos());
        } else if (m_bScrollBar) {
            SCROLLINFO info;
            window->GetScrollInfo(SB_CTL, &info);
            int page = static_cast<int>(info.nPage);
            // The platform's range counts the last line, Qt's the last position of the thumb, so
            // the page less one comes off: 0 to 99 with a page of 10 gives 0 to 90. A page larger
            // than the range gives a single position, never a reversed range.
            m_pSlider->setRange(info.nMin, std::max(info.nMin, info.nMax - (page > 0 ? page - 1 : 0)));
            m_pSlider->setPageStep(std::max(1, page));
            m_pSlider->setValue(info.nPos);
        }
    }

private:
    QPointer<QAbstractSlider> m_pSlider;
    bool m_bScrollBar;
};

// An up-down control: two arrow buttons, stacked (side by side with
// UDS_HORZ), each click one step of the control; held down they repeat.
class CSpinPeer : public CQtPeer {
public:
    CSpinPeer(CWnd& window, QWidget* box) : CQtPeer(window, box, false)
    {
        const bool across = (window.GetStyle() & UDS_HORZ) != 0;
        auto* layout = across ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        HWND handle = window.GetSafeHwnd();
        auto arrow = [&](Qt::ArrowType type, int delta, const char* name) {
            auto* button = new QToolButton(box);
            button->setArrowType(type);
            button->setObjectName(name);
            button->setAutoRepeat(true);
            // The focus stays where it was, usually in the field the arrows belong to.
            button->setFocusPolicy(Qt::NoFocus);
            // The buttons' own size hints are disregarded, so the two share the control evenly
            // even if it is smaller than Qt would make them.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            QObject::connect(button, &QToolButton::clicked, button, [handle, delta] {
                // Looked up by handle at each click: a step may end the window, and a button held
                // down goes on clicking.
                if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(CWnd::FromHandlePermanent(handle)))
                    spin->Step(delta);
            });
            layout->addWidget(button);
        };
        // Up (right) first, as the control shows them.
        if (across) {
            // Side by side the first button added stands at the left, so the one stepping down
            // comes first; stacked, the first is on top, so up comes first.
            arrow(Qt::LeftArrow, -1, "down");
            arrow(Qt::RightArrow, 1, "up");
        } else {
            arrow(Qt::UpArrow, 1, "up");
            arrow(Qt::DownArrow, -1, "down");
        }
    }
};

// ---- Windows of their own drawing ----------------------------------------------------------

class CCustomWidget : public QWidget {
public:
    CCustomWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}
};

// A window of its own drawing with WS_HSCROLL or WS_VSCROLL shows its own
// scroll bars along its right and bottom edges, over its client area, in
// step with its scroll information; the user's moves come to the window as
// WM_HSCROLL and WM_VSCROLL (the code, the thumb in the high word).
class CCustomPeer : public CQtPeer {
public:
    CCustomPeer(CWnd& window, QWidget* widget) : CQtPeer(window, widget, true)
    {
        InstallRowsAccessibility();
        ShowContent();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A reader hears of what the window showed, or of its current row
        // when the focus comes; the handler may have ended the window and
        // this peer with it, so only the widget is looked at afterwards.
        QPointer<QWidget> followed;
        if ((event->type() == QEvent::Paint || event->type() == QEvent::FocusIn) && watched == GetWidget())
            followed = GetWidget();
        const bool handled = CQtPeer::eventFilter(watched, event);
        // After the base class, so that the reader compares with what has just been painted. The
        // pointer is null if the widget was deleted meanwhile.
        if (followed)
            FollowAccessibleRows(*followed);
        return handled;
    }
    void ShowPlace() override
    {
        CQtPeer::ShowPlace();
        PlaceBars();
    }
    void ShowContent() override
    {
        CWnd* window = GetWindow();
        if (!window || !GetWidget())
            return;
        const DWORD style = window->GetStyle();
        // Both bars are shown or hidden before either is placed, because the length of each
        // depends on whether the other is there.
        ShowBar(m_pHorz, SB_HORZ, (style & WS_HSCROLL) != 0);
        ShowBar(m_pVert, SB_VERT, (style & WS_VSCROLL) != 0);
        PlaceBars();
        FollowAccessibleRows(*GetWidget());
    }

private:
    void ShowBar(QPointer<QScrollBar>& bar, int which, bool bShown)
    {
        if (!bShown) {
            // Hidden and kept: the same bar with its connection is used again when the style comes
            // back.
            if (bar)
                bar->hide();
            return;
        }
        if (!bar) {
            const bool vertical = which == SB_VERT;
            bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, GetWidget());
            // The keyboard stays with the window itself, which is the one to scroll by keys.
            bar->setFocusPolicy(Qt::NoFocus);
            QScrollBar* raw = bar;
            QObject::connect(raw, &QAbstractSlider::actionTriggered, raw, [this, raw, vertical](int action) {
                if (m_bShowing)
                    return;
                const UINT code = ScrollCodeOf(action);
                const int position = raw->sliderPosition();
                Send(vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)));
                // The window's answer, not Qt's own step, sets where the bar
                // stands (the slider applies this position after the signal).
                CWnd* window = GetWindow();
                if (!window)
                    return;
                SCROLLINFO info;
                info.nPos = 0;
                window->GetScrollInfo(vertical ? SB_VERT : SB_HORZ, &info, SIF_POS);
                // If Qt would step to 35 but the window scrolled only to 30, the bar stands at 30.
                // A window that does not react to the message leaves its bar where it was.
                raw->setSliderPosition(info.nPos);
            });
        }
        CWnd* window = GetWindow();
        SCROLLINFO info;
        // Preset so that a window that has set no scroll information gives an empty range rather
        // than chance values.
        info.nMin = info.nMax = info.nPos = 0;
        info.nPage = 0;
        window->GetScrollInfo(which, &info, SIF_RANGE | SIF_PAGE | SIF_POS);
        const int page = static_cast<int>(info.nPage);
        QSignalBlocker block(bar);
        bar->setRange(info.nMin, std::max(info.nMin, info.nMax - (page > 0 ? page - 1 : 0)));
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(1);
        bar->setValue(info.nPos);
        bar->show();
        // The bars are children of the same widget as the window's child controls and must lie
        // above them.
        bar->raise();
    }
    void PlaceBars()
    {
        QWidget* widget = GetWidget();
        if (!widget)
            return;
        const int thick = GetSystemMetrics(SM_CXVSCROLL);
        // Asks isHidden and not isVisible: a bar shown inside a window that is itself not shown
        // yet is not visible, but its place must be kept all the same.
        const bool bHorz = m_pHorz && !m_pHorz->isHidden();
        const bool bVert = m_pVert && !m_pVert->isHidden();
        // Inside the window's frame, as the platform puts them.
        const QRect inside = widget->rect().marginsRemoved(GetFrameMargins());
        const int w = inside.width();
        const int h = inside.height();
        // With both bars the corner stays free. In an inside of 200 by 100 with bars 16 thick, the
        // vertical one starts at x = 184 and is 84 high, and the horizontal one starts at y = 84
        // and is 184 wide.
        if (bVert)
            m_pVert->setGeometry(inside.left() + w - thick, inside.top(), thick, std::max(0, h - (bHorz ? thick : 0)));
        if (bHorz)
            m_pHorz->setGeometry(inside.left(), inside.top() + h - thick, std::max(0, w - (bVert ? thick : 0)), thick);
    }

    QPointer<QScrollBar> m_pHorz;
    QPointer<QScrollBar> m_pVert;
};

}  // namespace

// Turns a size in points into a font for the screen's resolution. A negative height means the
// height of the characters without the extra line space: 8 points at 96 dots an inch is 8 * 96 /
// 72, rounded to 11, so -11. A size of 0 or less counts as 8, and an empty face takes the
// platform's dialog face.
QFont DialogFont(const std::string& face, int points)
{
    LOGFONTA font;
    HDC screen = ::GetDC(nullptr);
    font.lfHeight = -MulDiv(points > 0 ? points : 8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    SetLogFontFaceName(font, face.empty() ? std::string("MS Shell Dlg") : face);
    return gdi::FontOf(font);
}

namespace {

// The template's face and size, which a dialog's controls inherit unless
// they have a font of their own.
void ShowDialogFont(CDialog& dialog, QWidget* widget)
{
    HINSTANCE module = AfxFindResourceHandle(dialog.GetTemplateName().Get(), RT_DIALOG);
    // Without a template the widget keeps the font it has. Set on the dialog's widget, the font
    // reaches the child widgets that have none of their own.
    if (const DialogTemplate* found = FindDialogTemplate(module, dialog.GetTemplateName().Get()))
        widget->setFont(DialogFont(found->fontFace, found->fontPoints));
}

}  // namespace

// Works in two rounds: it collects the handles of the dialogs first and then changes them.
// Following the font may run handlers that end dialogs, so each is looked up again by its handle
// and skipped if it is gone or has no widget.
void FollowDesktopFontInDialogs()
{
    std::vector<HWND> open;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* shown = dynamic_cast<CDialogWidget*>(widget))
            open.push_back(shown->GetHwnd());
    for (HWND handle : open) {
        auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(handle));
        if (!dialog || !GetWidget(*dialog))
            continue;
        // The widget's font comes first, so it is already in place when the dialog itself follows.
        ShowDialogFont(*dialog, GetWidget(*dialog));
        dialog->FollowDialogFont();
    }
}

// Builds the widget complete with flags, font and colour before the peer takes it over. The caller
// owns the peer.
std::unique_ptr<CQtPeer> MakeDialogPeer(CDialog& dialog, QWidget* parent)
{
    auto* widget = new CDialogWidget(dialog.GetSafeHwnd());
    // The flag has to be given again: setParent without it would make the dialog an ordinary child
    // drawn inside its parent. It also replaces the earlier flags, so the ones below are set after
    // it.
    if (parent)
        widget->setParent(parent, Qt::Dialog);
    widget->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (dialog.GetExStyle() & WS_EX_TOPMOST)
        widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ShowDialogFont(dialog, widget);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(GetSysColor(COLOR_BTNFACE)));
    widget->setPalette(palette);
    return std::make_unique<CDialogPeer>(dialog, widget);
}

// Chooses the widget by class name and, for the rest, by the object's C++ type. Null means that no
// standard widget fits, as for owner-drawn buttons and lists, which are windows of their own
// drawing.
std::unique_ptr<CQtPeer> MakeControlPeer(CWnd& window, QWidget* parent)
{
    const DWORD style = window.GetStyle();
    if (IsClass(window, "Button")) {
        // An owner-drawn button is a window of its own drawing.
        if ((style & BS_TYPEMASK) == BS_OWNERDRAW)
            return nullptr;
        QAbstractButton* button = nullptr;
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: {
            auto* box = new QCheckBox(parent);
            // Only the three-state styles let the user reach the middle state; a plain check box
            // clicks between two.
            box->setTristate((style & BS_TYPEMASK) == BS_3STATE || (style & BS_TYPEMASK) == BS_AUTO3STATE);
            button = box;
            break;
        }
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
            auto* radio = new QRadioButton(parent);
            // Groups are kept by the window layer, by WS_GROUP: Qt would
            // make one group of all the radio buttons of a parent.
            radio->setAutoExclusive(false);
            button = radio;
            break;
        }
        case BS_GROUPBOX: {
            auto* group = new QGroupBox(parent);
            group->setTitle(WithoutMnemonics(window.GetWindowText()));
            return std::make_unique<CQtPeer>(window, group, false);
        }
        default: button = new QPushButton(parent); break;
        }
        return std::make_unique<CButtonPeer>(window, button);
    }
    if (IsClass(window, "Edit")) {
        if (style & ES_MULTILINE)
            return std::make_unique<CEditPeer>(window, new QPlainTextEdit(parent));
        return std::make_unique<CEditPeer>(window, new QLineEdit(parent));
    }
    if (IsClass(window, "Static"))
        return std::make_unique<CStaticPeer>(window, new QLabel(parent));
    // An owner-drawn list is a window of its own drawing (it paints its
    // rows through DrawItem and shows its scroll bar as such windows do).
    if (auto* list = dynamic_cast<CListBox*>(&window); list && list->IsOwnerDrawn())
        return nullptr;
    // Reached only by lists that Qt can draw, as owner-drawn ones have returned above; the two
    // tests must stay in this order.
    if (auto* list = dynamic_cast<CListBox*>(&window))
        return std::make_unique<CListPeer>(*list, new QListWidget(parent));
    // Takes combo boxes with images as well: CComboPeer finds out for itself whether the model is
    // one and adds the pictures.
    if (auto* combo = dynamic_cast<CComboBox*>(&window))
        return std::make_unique<CComboPeer>(*combo, new CComboWidget(parent));
    if (auto* date = dynamic_cast<CDateTimeCtrl*>(&window))
        return std::make_unique<CDatePeer>(*date, new QDateEdit(parent));
    if (auto* moment = dynamic_cast<CBCGPDateTimeCtrl*>(&window))
        return std::make_unique<CDateTimePeer>(*moment, new QDateTimeEdit(parent));
    if (auto* progress = dynamic_cast<CProgressCtrl*>(&window))
        return std::make_unique<CProgressPeer>(*progress, new CPaintedOverBar(parent));
    if (dynamic_cast<CSpinButtonCtrl*>(&window))
        return std::make_unique<CSpinPeer>(window, new QWidget(parent));
    // The last argument says which style bit gives the direction, TBS_VERT here and SBS_VERT for a
    // scroll bar, and where the range is read from.
    if (dynamic_cast<CSliderCtrl*>(&window))
        return std::make_unique<CRangePeer>(window, new QSlider(parent), false);
    if (IsClass(window, "ScrollBar"))
        return std::make_unique<CRangePeer>(window, new QScrollBar(parent), true);
    return nullptr;
}

std::unique_ptr<CQtPeer> MakeCustomPeer(CWnd& window, QWidget* parent)
{
    Qt::WindowFlags flags = Qt::Widget;
    // The frame and stacking flags concern only windows of the desktop; a window inside a parent
    // stays a plain child whatever its styles say.
    if (!parent) {
        flags = Qt::Window;
        if (!(window.GetStyle() & WS_CAPTION))
            flags |= Qt::FramelessWindowHint;
        if (window.GetExStyle() & WS_EX_TOOLWINDOW)
            flags |= Qt::Tool;
        if (window.GetExStyle() & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
    }
    auto* widget = new CCustomWidget(parent, flags);
    // Two settings are needed: the attribute keeps the window from taking the focus when it
    // appears, the flag from taking it later, when it is clicked.
    if (!parent && (window.GetExStyle() & WS_EX_NOACTIVATE)) {
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
        widget->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }
    return std::make_unique<CCustomPeer>(window, widget);
}

}  // namespace uiqt
