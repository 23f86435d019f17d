/*
 * Puts a wrapper's editor on screen inside a Qt widget and passes loading, saving, commands and
 * focus on to that wrapper. The methods fetch the wrapper through GetQBTer at the time of use and
 * return early, give a default answer or fall back to CTerView when it is null. SetEditor ties the
 * two together, with a locator through which the wrapper can ask where a text position is drawn.
 * That tie has to be undone before either the wrapper is exchanged or the view goes.
 */
#include "itempanes/QBTerView.h"

#include "itempanes/QBTer.h"

#include "corestore/texts/TXAttachment.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QStringList>

#include <algorithm>

CQBTerView::CQBTerView(QWidget* parent) : CTerView(parent) {}

// The locator set in SetEditor captures this view, and the borrowed wrapper can outlive it, so the
// locator is taken off here.
CQBTerView::~CQBTerView()
{
    if (CQBTer* ter = GetQBTer())
        ter->SetCaretLocator(nullptr);
}

void CQBTerView::SetEditor(CQBTer* editor)
{
    // The old wrapper loses its locator before m_pTer changes, since GetQBTer could not reach it
    // afterwards.
    if (CQBTer* old = GetQBTer())
        old->SetCaretLocator(nullptr);
    m_pTer = editor;
    SetTerWindow(editor ? editor->GetTerWindow() : nullptr);
    if (editor)
        editor->SetCaretLocator([this](long pos, POINT& point, int& lineHeight) {
            // A negative position is raised to 0 before the cast; -1 would otherwise become a huge
            // unsigned index.
            const QRect r = PositionRect(static_cast<std::size_t>(std::max(pos, 0L)));
            point = POINT{r.left(), r.top()};
            lineHeight = r.height();
            return true;
        });
}

HWND CQBTerView::GetInputWindow() const
{
    // The wrapper's window takes the keys first (its keyboard paths: the
    // input modes, the correction after a word, the quick-text list, Esc)
    // and hands the rest to its editor.
    CQBTer* ter = GetQBTer();
    return ter ? ter->GetSafeHwnd() : CTerView::GetInputWindow();
}

CQBTer* CQBTerView::GetQBTer() const
{
    // The wrapper closes its editor window when it goes: no editor, no wrapper.
    return m_pTer && GetEditor() ? m_pTer : nullptr;
}

void CQBTerView::Load(const CMsgData& data, const CNode* node, CTXAttachments* attachments, int reattach,
                      int* loadedEmpty)
{
    CQBTer* ter = GetQBTer();
    if (!ter)
        return;
    ter->LoadContent(data, node, attachments, reattach, loadedEmpty);
    Reload();
}

void CQBTerView::Save(CMsgData* data, CNode* node, CTXAttachments* attachments, int reconcile)
{
    if (CQBTer* ter = GetQBTer())
        ter->SaveContent(data, node, attachments, reconcile);
}

void CQBTerView::SetReadOnly(bool readOnly)
{
    if (CQBTer* ter = GetQBTer())
        ter->SetReadOnly(readOnly ? TRUE : FALSE);
}

bool CQBTerView::IsReadOnly() const
{
    CQBTer* ter = GetQBTer();
    // With no live wrapper the view counts as read-only, and IsModified answers false.
    return !ter || ter->IsReadOnly();
}

bool CQBTerView::IsModified() const
{
    CQBTer* ter = GetQBTer();
    return ter && ter->GetModify();
}

bool CQBTerView::RunCommand(UINT id)
{
    CQBTer* ter = GetQBTer();
    if (!ter)
        return false;
    bool bRan = true;
    const UINT command = CQBTer::GetTerCommand(id);
    if (command == ID_TER_PASTE || command == ID_TER_COPY || command == ID_TER_CUT) {
        // The clipboard's commands go the wrapper's way, as the keys do.
        bRan = RunTerCommand(command);
    } else if (id == ID_QBX_JOIN_PARAGRAPHS || id == ID_QBX_DELETE_WORD) {
        // These two ids go to the wrapper's own message handling. The result of SendMessage is not
        // read, so bRan stays true.
        ter->SendMessage(WM_COMMAND, id, 0);
    } else {
        bRan = ter->OnTerCommand(id) != FALSE;
    }
    viewport()->update();
    return bRan;
}

void CQBTerView::focusInEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::MouseFocusReason && GetQBTer())
        GetQBTer()->SetActivateByMouse();
    CTerView::focusInEvent(event);
}

void CQBTerView::contextMenuEvent(QContextMenuEvent* event)
{
    CQBTer* ter = GetQBTer();
    if (!ter || !ter->GetSafeHwnd()) {
        CTerView::contextMenuEvent(event);
        return;
    }
    event->accept();
    // The point in this widget, which is the wrapper's window: from the
    // keyboard below the caret.
    QPoint at = mapFromGlobal(event->globalPos());
    if (event->reason() == QContextMenuEvent::Keyboard && GetEditor()) {
        // PositionRect works in viewport coordinates, hence the mapping into this widget before
        // the point is used.
        const QRect caret = PositionRect(GetEditor()->GetCaret());
        at = viewport()->mapTo(this, caret.bottomLeft());
    }
    ter->RequestContextMenu(POINT{at.x(), at.y()});
}

bool CQBTerView::RunTerCommand(UINT command)
{
    CQBTer* ter = GetQBTer();
    if (!ter)
        return false;
    if (command == ID_TER_PASTE)
        return ter->DoPaste() == S_OK;
    // Without an item set, copy and cut drop through to the base class at the end.
    if (command == ID_TER_COPY && m_pElement)
        return ter->CopySel(m_pElement);
    if (command == ID_TER_CUT && m_pElement)
        return ter->CutSel(m_pElement);
    return CTerView::RunTerCommand(command);
}

bool CQBTerView::InsertDroppedFiles(const QStringList& paths)
{
    CQBTer* ter = GetQBTer();
    if (!ter)
        return false;
    bool bAny = false;
    for (const QString& path : paths) {
        // "photo.JPG" gives "jpg". A name without a dot comes back whole, so a file called just
        // "png" would match the list if the dot were not tested too.
        const QString suffix = path.section('.', -1).toLower();
        const bool bPicture = path.contains('.') && QStringList{"png", "jpg", "jpeg", "bmp", "gif"}.contains(suffix);
        // The insertion stands left of the ||, so it runs for each path even after an earlier one
        // succeeded.
        bAny = ter->InsertAttachment(path.toStdString().c_str(),
                                     bPicture ? CTXAttachment::ATT_PICTURE : CTXAttachment::ATT_FILE, false, nullptr) ||
               bAny;
    }
    return bAny;
}
