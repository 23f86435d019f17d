// The e-mail window's formatting commands on a plain-text or RTF body: the
// note window's steps, with a plain-text body asked to become RTF first.
#include "itempanes/EditorFormatting.h"
#include "itempanes/EmailWnd.h"
#include "itempanes/IECtrlEx.h"
#include "itempanes/RichEditWndEx.h"

#include "corestore/document/QBX.h"
#include "corestore/mail/EMailNode.h"
#include "foundation/QBXException.h"
#include "platform/ter/ter.h"
#include "platform/ui/cmdtarget.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

struct SEditorCommand {
    UINT id, editorCommand;
};
constexpr SEditorCommand kAlignments[] = {{CEmailWnd::ID_PARA_LEFT, ID_TER_PARA_LEFT},
                                          {CEmailWnd::ID_PARA_CENTER, ID_TER_PARA_CENTER},
                                          {CEmailWnd::ID_PARA_RIGHT, ID_TER_PARA_RIGHT}};

}  // namespace

void CEmailWnd::MapFormatCommands()
{
    // An HTML body's browser takes no background or lists from these
    // commands: they are offered for the editor only.
    auto formatRule = [this](CCmdUI* cmdUI) { cmdUI->Enable(CanFormat()); };
    for (const SEditorCommand& a : kAlignments) {
        MapCommand(a.id, [this, a] {
            if (GuardFormat())
                m_pEditor->TerMenu(a.editorCommand);
        });
        MapUpdate(a.id, [this, a](CCmdUI* cmdUI) {
            cmdUI->Enable(CanFormat() && m_pEditor->MenuEnable(a.editorCommand));
            cmdUI->SetCheck(m_pEditor && m_pEditor->MenuSelect(a.editorCommand) ? 1 : 0);
        });
    }
    // No list levels here: the indent is the editor's own step.
    for (const auto& [id, delta] : {std::pair<UINT, int>{ID_INDENT_LEFT, -1}, std::pair<UINT, int>{ID_INDENT_RIGHT, 1}}) {
        MapCommand(id, [this, delta = delta] {
            if (GuardFormat())
                editorformat::StepIndent(*m_pEditor, delta);
        });
        MapUpdate(id, formatRule);
    }
    for (const auto& [id, step] : {std::pair<UINT, int>{ID_FONT_SIZE_UP, 1}, std::pair<UINT, int>{ID_FONT_SIZE_DOWN, -1}})
        MapCommand(id, [this, step = step] {
            RequireNode();
            if (m_pEditor && !IsReadOnly())
                m_pEditor->IncreaseFontSize(step);
        });
    for (UINT id : {ID_FONT_NAME_BOX, ID_FONT_SIZE_BOX})
        MapUpdate(id, [this](CCmdUI* cmdUI) { cmdUI->Enable(GetNode() && !IsReadOnly()); });
    MapCommand(ID_TEXT_COLOR, [this] { OnTextColor(false, false); });
    MapCommand(ID_TEXT_COLOR_RIBBON, [this] { OnTextColor(false, true); });
    MapCommand(ID_TEXT_BK_COLOR, [this] { OnTextColor(true, false); });
    MapCommand(ID_TEXT_BK_COLOR_RIBBON, [this] { OnTextColor(true, true); });
    MapCommand(ID_BK_COLOR, [this] { OnBkColor(); });
    MapCommand(ID_BULLET, [this] {
        RequireNode();
        if (CanFormat())
            editorformat::ToggleBullet(*m_pEditor);
    });
    MapCommand(ID_BULLET_PALETTE, [this] {
        if (GuardFormat())
            editorformat::ApplyListPaletteItem(*m_pEditor, m_nListPaletteItem);
    });
    for (UINT id : {ID_BULLET_PALETTE_MULTI, ID_BULLET_MULTI})
        MapCommand(id, [this] {
            RequireNode();
            if (CanFormat())
                editorformat::ApplyListPaletteItem(*m_pEditor, m_nListPaletteItem);
        });
    for (UINT id : {ID_BK_COLOR, ID_BULLET})
        MapUpdate(id, formatRule);
    // The text colours reach an HTML body's browser too.
    for (UINT id : {ID_TEXT_COLOR, ID_TEXT_COLOR_RIBBON, ID_TEXT_BK_COLOR, ID_TEXT_BK_COLOR_RIBBON})
        MapUpdate(id, [this](CCmdUI* cmdUI) {
            cmdUI->Enable(CanFormat() || (GetNode() && IsHTML() && m_pHTML && !IsReadOnly()));
        });
    MapUpdate(ID_BULLET_MULTI, [this](CCmdUI* cmdUI) { cmdUI->Enable(CanFormat()); });
    // No update handler: the dialog asks for rich text first.
    MapCommand(ID_FORMAT_PARAGRAPH, [this] {
        if (GuardFormat())
            editorformat::RunParagraphDialog(*m_pEditor, this);
    });
    MapCommand(ID_REMOVE_FORMAT, [this] { OnRemoveFormat(); });
    MapUpdate(ID_REMOVE_FORMAT, [this](CCmdUI* cmdUI) {
        long start = 0, end = 0;
        if (CanFormat())
            m_pEditor->GetSel(start, end);
        cmdUI->Enable(end > start);
    });
    // Letter case: the HTML body changes the letters; the editor only shows
    // upper case through the all-capitals style (the letters stay as typed).
    for (UINT id : {CQBTer::ID_UPPER_CASE, CQBTer::ID_LOWER_CASE, CQBTer::ID_SENTENCE_CASE, CQBTer::ID_FONT_CAPITALIZE,
                    CQBTer::ID_CHANGE_CASE})
        MapCommand(id, [this, id] { OnCase(id); });
    MapCommandRange(CQBTer::ID_TC_ENABLE, CQBTer::ID_TC_REJECT_ALL, [this](UINT id) {
        RequireNode();
        if (!IsHTML() && m_pEditor)
            m_pEditor->RunTrackChangesCommand(id);
    });
    MapUpdateRange(CQBTer::ID_TC_ENABLE, CQBTer::ID_TC_REJECT_ALL, [this](CCmdUI* cmdUI) {
        if (GetNode() && !IsHTML() && m_pEditor && m_pEditor->GetTerWindow()) {
            m_pEditor->UpdateTrackChangesCommand(cmdUI->m_nID, cmdUI);
            return;
        }
        cmdUI->Enable(FALSE);
        cmdUI->SetCheck(0);
    });
    // Select all, undo, redo and delete go by the editor wrapper's table.
    for (UINT id : {ID_SELECT_ALL, ID_UNDO, ID_REDO, ID_DELETE}) {
        MapCommand(id, [this, id] {
            RequireNode();
            if (m_pEditor && !IsHTML())
                m_pEditor->OnTerCommand(id);
        });
        MapUpdate(id, [this](CCmdUI* cmdUI) {
            if (CanFormat())
                m_pEditor->OnUpdateTerCommand(cmdUI);
            else
                cmdUI->Enable(FALSE);
        });
    }
}

void CEmailWnd::OnCase(UINT id)
{
    RequireNode();
    if (IsHTML()) {
        static constexpr std::pair<UINT, int> kModes[] = {{CQBTer::ID_UPPER_CASE, CCM_UPPER},
                                                          {CQBTer::ID_LOWER_CASE, CCM_LOWER},
                                                          {CQBTer::ID_SENTENCE_CASE, CCM_SENTENCE},
                                                          {CQBTer::ID_FONT_CAPITALIZE, CCM_CAPITALIZE},
                                                          {CQBTer::ID_CHANGE_CASE, CCM_TOGGLE}};
        for (const auto& [command, mode] : kModes)
            if (command == id && m_pHTML && m_pHTML->GetSafeHwnd() && !IsReadOnly())
                m_pHTML->ChangeCase(mode);
        return;
    }
    if (m_pEditor)
        m_pEditor->RunCaseCommand(id, CQBTer::CaseMode::kCapsStyle);
}

bool CEmailWnd::IsBrowserFormatCommand(UINT id)
{
    static constexpr UINT kIds[] = {ID_PARA_LEFT, ID_PARA_CENTER, ID_PARA_RIGHT, ID_INDENT_LEFT, ID_INDENT_RIGHT,
                                    ID_BULLET,    ID_SELECT_ALL,  ID_UNDO,       ID_REDO};
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

bool CEmailWnd::CanFormat() const
{
    return GetNode() && !IsHTML() && m_pEditor && m_pEditor->GetTerWindow() && !IsReadOnly();
}

bool CEmailWnd::GuardFormat()
{
    RequireNode();
    if (!CanFormat())
        return false;
    if (IsPlainText() && !SwitchToRtf())
        return false;
    // The switch made a new body; it must be rich text now.
    return IsRTF() && CanFormat();
}

void CEmailWnd::OnTextColor(bool background, bool fromRibbon)
{
    RequireNode();
    if (IsHTML()) {
        COLORREF color = editorformat::kAutomatic;
        if (!m_pHTML || IsReadOnly() ||
            !editorformat::ChosenTextColor(GetQBXFrame(), background ? ID_TEXT_BK_COLOR : ID_TEXT_COLOR,
                                           background ? ID_TEXT_BK_COLOR_RIBBON : ID_TEXT_COLOR_RIBBON, background,
                                           fromRibbon, false, color))
            return;
        char value[16] = "transparent";
        if (color == editorformat::kAutomatic && !background)
            color = GetSysColor(COLOR_WINDOWTEXT);
        if (color != editorformat::kAutomatic)
            std::snprintf(value, sizeof value, "#%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
        m_pHTML->ExecIfEnabled(background ? browser::IDM_BACKCOLOR : browser::IDM_FORECOLOR, value);
        return;
    }
    if (!GuardFormat())
        return;
    // The menu's colour stays off the ribbon's button here.
    editorformat::ApplyTextColor(*m_pEditor, GetQBXFrame(), background ? ID_TEXT_BK_COLOR : ID_TEXT_COLOR,
                                 background ? ID_TEXT_BK_COLOR_RIBBON : ID_TEXT_COLOR_RIBBON, background, fromRibbon,
                                 false);
}

void CEmailWnd::OnBkColor()
{
    if (!GuardFormat())
        return;
    if (CElement* element = GetElement())
        editorformat::SetBackgroundFromMenu(*m_pEditor, *element, ID_BK_COLOR);
}

void CEmailWnd::ApplyBackground()
{
    const CElement* element = GetElement();
    if (m_pEditor && element)
        editorformat::ApplyBackground(*m_pEditor, *element);
}

void CEmailWnd::OnRemoveFormat()
{
    RequireNode();
    if (!CanFormat())
        return;
    CQBX* qbx = GetQBX();
    editorformat::RemoveFormatting(*m_pEditor, qbx ? qbx->GetOptions() : nullptr, this);
}

bool CEmailWnd::DirectCommandRequest(ElementWndCommand command, void* data)
{
    if (command != ElementWndCommand::GetCharFormat && command != ElementWndCommand::SetCharFormat)
        return false;
    auto* header = static_cast<NMHDR*>(data);
    LRESULT result = 0;
    const bool get = command == ElementWndCommand::GetCharFormat;
    if (!GetNode())
        return true;
    // A header field that had the focus last takes the boxes' font.
    RememberFocusChild();
    if (auto* field = dynamic_cast<CRichEditWndEx*>(GetActiveWnd())) {
        if (get)
            field->OnGetCharFormat(header, &result);
        else
            field->OnSetCharFormat(header, &result);
        return true;
    }
    if (IsHTML()) {
        if (m_pHTML && m_pHTML->GetSafeHwnd()) {
            if (get)
                m_pHTML->OnGetCharFormat(header, &result);
            else
                m_pHTML->OnSetCharFormat(header, &result);
        }
        return true;
    }
    if (!m_pEditor)
        return true;
    if (command == ElementWndCommand::GetCharFormat) {
        m_pEditor->OnGetCharFormat(header, &result);
        return true;
    }
    if (IsReadOnly() || (IsPlainText() && (!SwitchToRtf() || !m_pEditor)))
        return true;
    m_pEditor->OnSetCharFormat(header, &result);
    return true;
}
