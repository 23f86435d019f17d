// The note window's picture commands (view as image or icon, as thumbnail
// or at full size) and its check box.
#include "itempanes/NoteTxWnd.h"

#include "corestore/kinds/NoteNode.h"
#include "plaintools/FileSystem.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ter/ter.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/prompt.h"
#include "wintools/TextHelpers.h"

namespace {

// The name the note's check boxes carry.
constexpr const char* kCheckBoxName = "checkbox";

}  // namespace

void CNoteTxWnd::MapPictureCommands()
{
    MapCommand(ID_VIEW_AS_IMAGE, [this] { OnViewAsImage(); });
    MapUpdate(ID_VIEW_AS_IMAGE, [this](CCmdUI* cmdUI) { OnUpdateViewAsImage(cmdUI); });
    MapCommand(ID_VIEW_AS_THUMBNAIL, [this] { OnViewAsThumbnail(); });
    MapUpdate(ID_VIEW_AS_THUMBNAIL, [this](CCmdUI* cmdUI) { OnUpdateViewAsThumbnail(cmdUI); });
    MapCommand(ID_INSERT_CHECK_BOX, [this] { InsertCheckBox(); });
    MapCommand(ID_OPEN_ATTACHMENT, [this] { OnOpenAttachment(); });
    MapCommand(ID_SAVE_ATTACHMENT_AS, [this] { OnSaveAttachmentAs(); });
}

void CNoteTxWnd::OnOpenAttachment()
{
    long line = 0;
    int column = 0;
    const int font = CaretObject(line, column);
    CElement* element = GetElement();
    // A positive object number also proves that there is an editor, since CaretObject gives 0
    // without one; the tests must keep this order. The item is marked dirty only when the editor's
    // call reports true.
    if (font > 0 && element && m_pEditor->OpenAttachment(font, GetNode(), nullptr))
        element->SetDirty(true, true, true);
}

// Copies the attachment's file as it is on disk to the place the user picks. Cancelling, or an
// object with no file, ends quietly; only a failed copy is reported.
void CNoteTxWnd::OnSaveAttachmentAs()
{
    long line = 0;
    int column = 0;
    const int font = CaretObject(line, column);
    if (font <= 0 || !GetNoteNode() || !GetQBX())
        return;
    // A bare name is the note's attachment folder's.
    const std::string path = m_pEditor->GetAttachmentFullFilename(font);
    if (path.empty())
        return;
    const std::string extension = FileSystem::ExtractExtension(path);
    // FALSE makes this a save dialog, which starts from the file's own name and extension and asks
    // before an existing file is replaced.
    CFileDialog dialog(FALSE, extension.c_str(), FileSystem::ExtractFile(path).c_str(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All Files (*.*)|*.*||", nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    if (fsutil::CopyFile(path, dialog.GetPathName()) != 0)
        AfxMessageBox("Cannot copy file!", MB_OK | MB_ICONSTOP);
}

void CNoteTxWnd::InsertCheckBox()
{
    if (!m_pEditor || !m_pEditor->GetTerWindow())
        return;
    HWND ter = m_pEditor->GetTerWindow();
    // A negative position means there is no caret to insert at.
    if (TerGetCaretPos(ter) < 0)
        return;
    TerInsertCheckBox(ter, kCheckBoxName, FALSE, TRUE);
}

// Gives the object at the caret, and 0 when there is no editor. The other methods here take a
// value above 0 as leave to use m_pEditor without testing it again.
int CNoteTxWnd::CaretObject(long& line, int& column) const
{
    return m_pEditor ? m_pEditor->GetCaretObject(line, column) : 0;
}

void CNoteTxWnd::OnUpdateViewAsImage(CCmdUI* cmdUI)
{
    long line = 0;
    int column = 0;
    const int font = CaretObject(line, column);
    bool isIcon = false, isThumbnail = false;
    // IsPicture comes last and fills in isIcon, so the flag has a meaning only when all three
    // tests pass. An image file shown as an icon is enabled but unchecked.
    const bool enabled = font > 0 && IsImageFile(m_pEditor->GetAttachmentFullFilename(font)) &&
                         m_pEditor->IsPicture(font, isIcon, isThumbnail);
    cmdUI->Enable(enabled ? TRUE : FALSE);
    cmdUI->SetCheck(enabled && !isIcon ? 1 : 0);
}

// Switches the picture at the caret between image and icon by passing the opposite of its present
// icon state.
void CNoteTxWnd::OnViewAsImage()
{
    long line = 0;
    int column = 0;
    const int font = CaretObject(line, column);
    CNoteNode* note = GetNoteNode();
    if (font <= 0 || !note || !GetQBX())
        return;
    bool isIcon = false, isThumbnail = false;
    if (!m_pEditor->IsPicture(font, isIcon, isThumbnail))
        return;
    HWND ter = m_pEditor->GetTerWindow();
    // A read-only note still shows its picture the other way.
    const bool readOnly = IsReadOnly();
    // The lock is lifted just for this one change. A return added between here and the end would
    // leave a read-only note open to editing.
    if (readOnly)
        TerSetReadOnly(ter, FALSE);
    m_pEditor->ShowPictureAsImage(line, column, !isIcon, GetAttachmentFolderPath());
    if (readOnly)
        TerSetReadOnly(ter, TRUE);
}

void CNoteTxWnd::OnUpdateViewAsThumbnail(CCmdUI* cmdUI)
{
    long line = 0;
    int column = 0;
    const int font = CaretObject(line, column);
    bool isIcon = false, isThumbnail = false;
    const bool picture = font > 0 && m_pEditor->IsPicture(font, isIcon, isThumbnail);
    cmdUI->Enable(picture ? TRUE : FALSE);
    // A picture shown as an icon is not checked, even if its thumbnail flag is set.
    cmdUI->SetCheck(picture && isThumbnail && !isIcon ? 1 : 0);
}

void CNoteTxWnd::OnViewAsThumbnail()
{
    long line = 0;
    int column = 0;
    const int font = CaretObject(line, column);
    bool isIcon = false, isThumbnail = false;
    // An icon has to be turned back into an image before its size can be switched.
    if (font <= 0 || !m_pEditor->IsPicture(font, isIcon, isThumbnail) || isIcon)
        return;
    m_pEditor->ShowPictureAsThumbnail(line, column, !isThumbnail);
}
