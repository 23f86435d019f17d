/*
 * Keeps a font face box and a size box in step with the active item window and sends the user's
 * choices back to it. Refresh asks the window for its format through AskActive and selects the
 * matching entries; OnBoxCommand builds the opposite request from a chosen entry. Sizes are
 * converted on both ways by PageSizeScale, since some windows count page steps and others twips. A
 * focus watch on the application remembers the widget the user came from, so that a choice can
 * return the focus there. Create must have succeeded before the boxes show anything.
 */
#include "host/quillbox/FormatBar.h"

#include "itempanes/CharFormat.h"
#include "itempanes/ElementWnd.h"
#include "itempanes/EmailWnd.h"
#include "itempanes/HTMLNoteWnd.h"
#include "itempanes/IECtrl.h"
#include "itempanes/IECtrlEx.h"
#include "itempanes/NoteTxWnd.h"
#include "platform/ui/notifycodes.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtpeer.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <cstring>

namespace quillbox {
namespace {

constexpr int kFaceBoxWidth = 170;
constexpr int kSizeBoxWidth = 56;
constexpr int kBoxListHeight = 240;

// A format asking for the face and size only.
NMCHARFORMAT FontRequest(UINT code)
{
    // Everything not set here stays zero, which the copying of the face name in OnBoxCommand
    // relies on for its terminator. A set request narrows the mask afterwards to the one value
    // chosen.
    NMCHARFORMAT format {};
    format.hdr.idFrom = CFormatBar::ID_FONT_FACE_BOX;
    format.hdr.code = code;
    format.cf.cbSize = sizeof format.cf;
    format.cf.dwMask = CFM_FACE | CFM_SIZE;
    return format;
}

// A page's sizes are its seven steps, which an HTML note counts as they
// are and a mail's HTML body in steps of its scale; 0: the window counts
// twips.
LONG PageSizeScale(CElementWnd* window)
{
    // With no active window both casts give null and the result is 0. A mail that is not HTML also
    // ends there and is counted in twips.
    if (dynamic_cast<CHTMLNoteWnd*>(window))
        return 1;
    if (auto* mail = dynamic_cast<CEmailWnd*>(window); mail && mail->IsHTML())
        return CIECtrlEx::kFontSizeScale;
    return 0;
}

}  // namespace

CFormatBar::~CFormatBar()
{
    // Both connections call back into this object, but their senders, the application and the
    // widget last focused, can outlive it.
    QObject::disconnect(m_focusWatch);
    QObject::disconnect(m_returnGuard);
}

std::vector<UINT> CFormatBar::GetButtons()
{
    return {CNoteTxWnd::ID_CHAR_BOLD,   CNoteTxWnd::ID_CHAR_ITALIC,   CNoteTxWnd::ID_CHAR_UNDERLINE, 0,
            CNoteTxWnd::ID_BULLET,      CNoteTxWnd::ID_BULLET_MULTI,  0,
            CNoteTxWnd::ID_INDENT_LEFT, CNoteTxWnd::ID_INDENT_RIGHT,  0,
            CNoteTxWnd::ID_TEXT_COLOR};
}

const std::vector<int>& CFormatBar::GetSizes()
{
    static const std::vector<int> sizes {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return sizes;
}

BOOL CFormatBar::Create(CFrameWnd& frame)
{
    if (!m_bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, ID_VIEW_FORMAT_BAR) || !m_bar.LoadToolBar(IDR_FORMATBAR))
        return FALSE;
    m_bar.SetWindowText("Formatting");
    // The boxes are the frame's children, so that their choices reach it as
    // the buttons' commands do; their faces stand in the bar.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
    // The height of a drop-down box includes its open list, which is why it is far larger than the
    // closed face.
    if (!m_face.CreateEx(0, style, std::string(), CRect(0, 0, kFaceBoxWidth, kBoxListHeight), &frame, ID_FONT_FACE_BOX) ||
        !m_size.CreateEx(0, style, std::string(), CRect(0, 0, kSizeBoxWidth, kBoxListHeight), &frame, ID_FONT_SIZE_BOX))
        return FALSE;
    for (const QString& family : QFontDatabase::families())
        m_face.AddString(family.toStdString().c_str());
    for (int points : GetSizes())
        m_size.AddString(std::to_string(points).c_str());
    auto* bar = qobject_cast<QToolBar*>(uiqt::GetWidget(m_bar));
    QWidget* face = uiqt::GetWidget(m_face);
    QWidget* size = uiqt::GetWidget(m_size);
    if (bar && face && size) {
        // A row of its own, so that the boxes never go into the overflow.
        if (auto* main = qobject_cast<QMainWindow*>(bar->parentWidget()))
            main->insertToolBarBreak(bar);
        // The first button is looked up before anything is inserted. Both boxes and the separator
        // then go before it, giving face, size, separator, buttons. On an empty bar it is null and
        // the widgets are appended.
        QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
        bar->insertWidget(first, face);
        bar->insertWidget(first, size);
        if (first)
            bar->insertSeparator(first);
        face->setMinimumWidth(kFaceBoxWidth);
        size->setMinimumWidth(kSizeBoxWidth);
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_focusWatch = QObject::connect(app, &QApplication::focusChanged, app,
                                        [this](QWidget* old, QWidget* now) { OnFocusChanged(old, now); });
    Refresh();
    return TRUE;
}

bool CFormatBar::IsBox(const QWidget* widget) const
{
    // The search climbs from the widget through its parents, so the focus in a box's open list
    // counts as being in the box.
    for (const CWnd* box : {static_cast<const CWnd*>(&m_face), static_cast<const CWnd*>(&m_size)}) {
        // The box's open list is a window of its own under the box.
        const QWidget* face = box->GetSafeHwnd() ? uiqt::GetWidget(*box) : nullptr;
        for (const QWidget* w = widget; face && w; w = w->parentWidget())
            if (w == face)
                return true;
    }
    return false;
}

void CFormatBar::OnFocusChanged(QWidget* old, QWidget* now)
{
    // Moving from the face box to the size box changes nothing here: the active window gets no
    // notice, and the remembered widget stays the one outside the bar.
    const bool wasBox = IsBox(old), isBox = IsBox(now);
    if (isBox == wasBox)
        return;
    // The guard on the earlier widget goes first; otherwise the end of that widget would clear the
    // pointer to the new one. When no widget had the focus, old is null and there is nothing to
    // return to later.
    if (isBox) {
        // A choice gives the focus back to where the user was typing.
        QObject::disconnect(m_returnGuard);
        m_pReturnFocus = old;
        if (old)
            m_returnGuard = QObject::connect(old, &QObject::destroyed, old, [this] { m_pReturnFocus = nullptr; });
    }
    Tell(isBox ? NM_SETFOCUS : NM_KILLFOCUS);
}

void CFormatBar::Tell(UINT code)
{
    CElementWnd* active = m_active();
    if (!active || !active->GetSafeHwnd())
        return;
    // The face box's id is sent for the size box too. The header lives on the stack, which is
    // enough because SendMessage returns after the window has handled it.
    NMHDR header {nullptr, ID_FONT_FACE_BOX, code};
    active->SendMessage(WM_NOTIFY, ID_FONT_FACE_BOX, reinterpret_cast<LPARAM>(&header));
}

bool CFormatBar::AskActive(UINT code, void* format)
{
    CElementWnd* active = m_active();
    if (!active || !active->GetSafeHwnd())
        return false;
    const auto command =
        code == charformat::kGetCharFormat ? ElementWndCommand::GetCharFormat : ElementWndCommand::SetCharFormat;
    // The direct request is tried first and the notification follows if it was not taken. The
    // format travels as an untyped pointer, so it must start with the NMHDR that WM_NOTIFY
    // carries. A result other than zero counts as an answer.
    if (active->DirectCommandRequest(command, format))
        return true;
    return active->SendMessage(WM_NOTIFY, ID_FONT_FACE_BOX, reinterpret_cast<LPARAM>(format)) != 0;
}

void CFormatBar::Refresh()
{
    if (!m_face.GetSafeHwnd() || !m_size.GetSafeHwnd())
        return;
    if (IsBox(QApplication::focusWidget()))
        return;   // the user is choosing
    NMCHARFORMAT format = FontRequest(charformat::kGetCharFormat);
    const bool answered = AskActive(charformat::kGetCharFormat, &format);
    m_face.EnableWindow(answered ? TRUE : FALSE);
    m_size.EnableWindow(answered ? TRUE : FALSE);
    // The length is bounded by the array, since a name filling all of it would have no terminator.
    // A window that clears CFM_FACE in the mask leaves the text empty.
    const std::string face =
        answered && (format.cf.dwMask & CFM_FACE) ? std::string(format.cf.szFaceName, strnlen(format.cf.szFaceName, LF_FACESIZE))
                                                   : std::string();
    const LONG pageScale = PageSizeScale(m_active());
    // A point is 20 twips, and adding 10 rounds to the nearest: 230 twips give 240 / 20 = 12,
    // while 225 give 11. A height of zero or less shows no size.
    const std::string points =
        !answered || !(format.cf.dwMask & CFM_SIZE) || format.cf.yHeight <= 0 ? std::string()
        : pageScale ? std::to_string(CIECtrl::PointsOfHtmlSize(static_cast<int>(format.cf.yHeight / pageScale)))
                    : std::to_string((format.cf.yHeight + 10) / 20);
    // A value the list lacks, such as 13 points, leaves the index at CB_ERR, which clears the
    // selection instead of showing a wrong entry. The selection is set just when it differs.
    for (auto [box, text] : {std::pair<CComboBox*, const std::string*>{&m_face, &face}, {&m_size, &points}}) {
        int index = CB_ERR;
        for (int i = 0; i < box->GetCount() && !text->empty(); ++i) {
            std::string item;
            box->GetLBText(i, item);
            if (item == *text)
                index = i;
        }
        if (box->GetCurSel() != index)
            box->SetCurSel(index);
    }
}

bool CFormatBar::OnBoxCommand(HWND control, UINT code)
{
    // The null test comes first because boxes not yet created have null handles too, and a null
    // control would match them.
    if (!control || (control != m_face.GetSafeHwnd() && control != m_size.GetSafeHwnd()))
        return false;
    // Other notices from the boxes count as handled, so that the caller looks no further.
    if (code != CBN_SELCHANGE)
        return true;
    const bool faceBox = control == m_face.GetSafeHwnd();
    CComboBox& box = faceBox ? m_face : m_size;
    std::string chosen;
    if (box.GetCurSel() < 0 || box.GetLBText(box.GetCurSel(), chosen) == CB_ERR || chosen.empty())
        return true;
    NMCHARFORMAT format = FontRequest(charformat::kSetCharFormat);
    if (faceBox) {
        format.cf.dwMask = CFM_FACE;
        // One character less than the array is copied, and the last one stays zero from
        // FontRequest.
        std::strncpy(format.cf.szFaceName, chosen.c_str(), LF_FACESIZE - 1);
    } else {
        format.cf.dwMask = CFM_SIZE;
        const LONG pageScale = PageSizeScale(m_active());
        // Twenty twips make a point, so 12 becomes 240. For a page window the points become a size
        // step first, multiplied by the scale that Refresh divides by.
        format.cf.yHeight = pageScale ? CIECtrl::HtmlSizeOfPoints(std::stoi(chosen)) * pageScale : std::stoi(chosen) * 20;
    }
    AskActive(charformat::kSetCharFormat, &format);
    // Once the box's list has closed, which gives the focus back to the box.
    if (QPointer<QWidget> back = m_pReturnFocus) {
        QObject::disconnect(m_returnGuard);
        m_pReturnFocus = nullptr;
        QTimer::singleShot(0, back, [back] {
            if (back)
                back->setFocus(Qt::OtherFocusReason);
        });
    }
    return true;
}

}  // namespace quillbox
