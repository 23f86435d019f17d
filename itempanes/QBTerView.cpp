#include "itempanes/QBTerView.h"

#include "itempanes/QBTer.h"

#include "corestore/texts/TXAttachment.h"
#include "platform/ter/ter.h"
#include "platform/ui/keyboard.h"

#include <QKeyEvent>

#include <QStringList>

#include <algorithm>

CQBTerView::CQBTerView(QWidget* parent) : CTerView(parent) {}

CQBTerView::~CQBTerView()
{
    if (CQBTer* ter = GetQBTer())
        ter->SetCaretLocator(nullptr);
}

void CQBTerView::SetEditor(CQBTer* editor)
{
    if (CQBTer* old = GetQBTer())
        old->SetCaretLocator(nullptr);
    m_pTer = editor;
    SetTerWindow(editor ? editor->GetTerWindow() : nullptr);
    if (editor)
        editor->SetCaretLocator([this](long pos, POINT& point, int& lineHeight) {
            const QRect r = PositionRect(static_cast<std::size_t>(std::max(pos, 0L)));
            point = POINT{r.left(), r.top()};
            lineHeight = r.height();
            return true;
        });
}

namespace {

// The virtual key of a key the wrapper's keyboard paths know; 0 for others.
UINT VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Slash: return 0xBF;
    default: return 0;
    }
}

}  // namespace

void CQBTerView::keyPressEvent(QKeyEvent* event)
{
    CQBTer* ter = GetQBTer();
    if (!ter) {
        CTerView::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    SetKeyDown(VK_SHIFT, modifiers & Qt::ShiftModifier);
    SetKeyDown(VK_CONTROL, modifiers & Qt::ControlModifier);
    SetKeyDown(VK_MENU, modifiers & Qt::AltModifier);
    if (const UINT key = VirtualKeyOf(*event)) {
        const bool alt = modifiers & Qt::AltModifier;
        MSG message{ter->GetSafeHwnd(), alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? 0x20000001 : 1, 0};
        if (ter->PreTranslateMessage(&message)) {
            event->accept();
            viewport()->update();
            return;
        }
    }
    // Typed characters take the wrapper's path: the input modes, the
    // correction after a word, the quick-text list, Escape.
    const QString text = event->text();
    const bool typed = !text.isEmpty() && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)) &&
                       (text.at(0).unicode() >= 0x20 || event->key() == Qt::Key_Escape);
    if (!typed) {
        CTerView::keyPressEvent(event);
        return;
    }
    for (char32_t c : text.toStdU32String())
        ter->SendMessage(WM_CHAR, static_cast<WPARAM>(c), 1);
    event->accept();
    viewport()->update();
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
        ter->SendMessage(WM_COMMAND, id, 0);
    } else {
        bRan = ter->OnTerCommand(id) != FALSE;
    }
    viewport()->update();
    return bRan;
}

bool CQBTerView::RunTerCommand(UINT command)
{
    CQBTer* ter = GetQBTer();
    if (!ter)
        return false;
    if (command == ID_TER_PASTE)
        return ter->DoPaste() == S_OK;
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
        const QString suffix = path.section('.', -1).toLower();
        const bool bPicture = path.contains('.') && QStringList{"png", "jpg", "jpeg", "bmp", "gif"}.contains(suffix);
        bAny = ter->InsertAttachment(path.toStdString().c_str(),
                                     bPicture ? CTXAttachment::ATT_PICTURE : CTXAttachment::ATT_FILE, false, nullptr) ||
               bAny;
    }
    return bAny;
}
