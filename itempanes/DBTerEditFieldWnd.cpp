#include "itempanes/DBTerEditFieldWnd.h"

#include "itempanes/FormBaseWnd.h"
#include "itempanes/ItemPaneMessages.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/texts/MsgData.h"
#include "plaintools/NumberUtils.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/messages.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {


// Commands that run an editor command: the program's id, the editor's, and
// whether it runs only while the editor has the focus.
struct STerCommand {
    UINT id;
    UINT ter;
    bool focusOnly;
};
constexpr STerCommand kTerCommands[] = {
    {40183, 648, true},  {40190, 650, true},  {40196, 649, true},  {40192, 651, true},
    {40194, 652, false}, {40193, 653, false}, {40345, 772, false}, {40344, 657, false},
    {40346, 658, false}, {40245, 785, false}, {40246, 659, false}, {905, 655, false},
    {57637, 630, false}, {42958, 630, false}, {40104, 787, false},
};
constexpr UINT kCopy = 57634;
constexpr UINT kCut = 57635;
constexpr UINT kTerCopy = 629;
constexpr UINT kTerCut = 628;
constexpr UINT kWrapperCommands[] = {57642, 57643, 57644};

// The number a field's text gives, in the C locale or with the user's
// decimal separator; false for anything else.
bool ParseNumber(std::string text, double& value)
{
    const char separator = GetDecimalSeparator();
    for (char& c : text)
        if (c == separator)
            c = '.';
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

CDBTerEditFieldWnd::CDBTerEditFieldWnd() = default;

CDBTerEditFieldWnd::~CDBTerEditFieldWnd()
{
    // Deleted without its WM_DESTROY: the editor still goes back to the pool,
    // so that no record of this owner stays behind.
    ReturnEditor();
    m_pControl = nullptr;
}

void CDBTerEditFieldWnd::ReturnEditor()
{
    if (!m_pEditor)
        return;
    m_pEditor->SetAttachmentContainer(nullptr);
    m_pEditor->SetInputFormat(CQBTer::FreeText);
    if (m_pPool)
        m_pPool->FreeEditorWindow(*this);
    m_pEditor = nullptr;
    m_pControl = nullptr;
}

int CDBTerEditFieldWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CDBFieldWnd::OnCreate(create) == -1)
        return -1;
    CRect control, label, window;
    ComputeCreationRects(control, label, window);
    CreateLabel(label);
    CQBXFrame* frame = GetQBXFrame();
    QBX_ASSERT(frame);
    m_pPool = frame ? frame->GetEditorWindowsManager() : nullptr;
    m_pEditor = m_pPool ? m_pPool->AssignEditorWindow(*this) : nullptr;
    if (!m_pEditor) {
        QBX_ASSERT(!"m_pEditor");
    } else {
        m_pControl = m_pEditor;
        m_pEditor->SetQBX(GetQBX());
        m_pEditor->SetAttachmentContainer(this);
        const int previous = m_pEditor->SetDlgCtrlID(1);
        QBX_ASSERT(previous != 0);
        m_pEditor->SetParent(this);
        m_pEditor->ModifyStyle(0, WS_VISIBLE);
        m_pEditor->ShowRuller(false);
        m_pEditor->MoveWindow(control, TRUE);
        m_pEditor->ShowWindow(SW_SHOW);
        const CElement* element = GetElement();
        if (element && element->GetReadOnly())
            m_pEditor->SetReadOnly(TRUE);
        m_pEditor->SetInputFormat(GetInputFormat());
        SetEditorDefaultFont();
    }
    MoveWindow(window, TRUE);
    return 0;
}

void CDBTerEditFieldWnd::SetEditorDefaultFont()
{
    const CQBX* qbx = GetQBX();
    const CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    if (!options || !m_pEditor || !m_pEditor->GetTerWindow())
        return;
    LOGFONTA font = options->GetFormFont();
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    const int points = font.lfHeight < 0 ? MulDiv(-font.lfHeight, 72, dpi > 0 ? dpi : 96) : font.lfHeight;
    if (!TerSetDefaultFont(m_pEditor->GetTerWindow(), font.lfFaceName, points > 0 ? points : 10, 0, 0, FALSE))
        _brtrace_("CDBTerEditFieldWnd::LoadFromValue font error: %s, %d\n", font.lfFaceName, points);
}

void CDBTerEditFieldWnd::OnDestroy()
{
    ReturnEditor();
    CDBFieldWnd::OnDestroy();
}

bool CDBTerEditFieldWnd::IsReadOnly() const
{
    const CElement* element = GetElement();
    return element && element->GetReadOnly();
}

void CDBTerEditFieldWnd::LoadNodeData()
{
    const CElement* element = GetElement();
    if (m_pEditor && m_pEditor->GetTerWindow() && element)
        TerSetBackgroundColor(m_pEditor->GetTerWindow(), element->GetBackgroundColor(),
                              element->GetBackgroundColor(), TRUE);
}

void CDBTerEditFieldWnd::UpdateNodeData() {}

void CDBTerEditFieldWnd::UpdateView()
{
    UpdateValue();
    UpdateNodeData();
}

void CDBTerEditFieldWnd::LoadView()
{
    LoadFromValue();
    LoadNodeData();
}

void CDBTerEditFieldWnd::LoadFromValue()
{
    _brtrace_("CDBTerFld::LoadFromValue\n");
    if (!m_pEditor) {
        QBX_ASSERT(!"m_pEditor");
        return;
    }
    m_pEditor->LoadContent(GetValue().GetMsgValue(), GetDBFieldNode(), nullptr, 0, nullptr);
    m_pEditor->SetModify(FALSE);
    SetEditorDefaultFont();
}

bool CDBTerEditFieldWnd::LoadNumber(const char* trace)
{
    _brtrace_(trace);
    if (!m_pEditor) {
        QBX_ASSERT(!"m_pEditor");
        return false;
    }
    if (!GetValue().GetMsgValue().IsEmpty()) {
        CDBTerEditFieldWnd::LoadFromValue();
        return false;
    }
    // A value without a number reads as 0.
    double number = 0;
    if (!GetValue().GetFloatValue(number))
        number = 0;
    // As "%g" writes it, with the decimal separator the field's input mode
    // and its reading take, whatever locale the C library was given.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text - 1, number, std::chars_format::general, 6);
    *written.ptr = '\0';
    std::replace(text, written.ptr, '.', GetDecimalSeparator());
    CMsgData body;
    body.SetTextData(text, false, true);
    m_pEditor->LoadContent(body, GetDBFieldNode(), nullptr, 0, nullptr);
    m_pEditor->SetModify(FALSE);
    return true;
}

void CDBNumberFieldWnd::LoadFromValue()
{
    LoadNumber("CDBNumFld::LoadFromValue\n");
}

void CDBCurrencyFieldWnd::LoadFromValue()
{
    if (!LoadNumber("CDBCurFld::LoadFromValue\n"))
        return;
    switch (GetValue().GetRealHorizontalAlignment()) {
    case 2: GetEditor()->TerMenu(657); break;
    case 3: GetEditor()->TerMenu(658); break;
    default: break;
    }
    GetEditor()->SetModify(FALSE);
}

bool CDBTerEditFieldWnd::ValueFromNumberText(CDBValue& value)
{
    const std::string text = m_pEditor->GetPlainText();
    if (IsBlank(text)) {
        value.SetIncludeValue(false);
        return true;
    }
    double number = 0;
    if (!ParseNumber(text, number)) {
        const CDBField* field = GetDBFieldNode();
        const std::string message = "The value of the field \"" + (field ? field->GetCaption() : std::string()) +
                                    "\" is not a number: \"" + text + "\". The value stays as it was.";
        ::MessageBox(GetSafeHwnd(), message.c_str(), "Quillbox", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    value.SetValue(number, false);
    return true;
}

void CDBTerEditFieldWnd::UpdateValue()
{
    if (!m_pEditor) {
        QBX_ASSERT(!"m_pEditor");
        return;
    }
    CDBField* field = GetDBFieldNode();
    if (!field || !m_pEditor->GetModify())
        return;
    CDBValue value = GetValue();
    if (GetInputFormat() != CQBTer::FreeText) {
        // A number keeps its type: exports, sorting and search read a number.
        value.GetMsgValue().Clear();
        if (!ValueFromNumberText(value)) {
            LoadFromValue();
            return;
        }
        m_pEditor->SetModify(FALSE);
        SetValue(value, true);
        return;
    }
    CMsgData body;
    body.SetType(CMsgData::MDT_RTF, false);
    m_pEditor->SaveContent(&body, field, nullptr, 0);
    m_pEditor->SetModify(FALSE);
    value.SetMsgValue(body, true);
    SetValue(value, true);
}

void CDBTerEditFieldWnd::OnDeactivate()
{
    if (!GetSafeHwnd() || !m_pEditor)
        return;
    long start = 0, end = 0;
    if (m_pEditor->GetSelection(&start, &end) && start != end)
        m_pEditor->SetSel(end, end);
}

bool CDBTerEditFieldWnd::Find(CSearchFind& request)
{
    if (!GetNode())
        return false;
    if (!GetDBFieldNode()) {
        QBX_ASSERT(!"IsDBField");
        return false;
    }
    if (!m_pEditor)
        return false;
    const bool found = m_pEditor->Find(request, true);
    if (found) {
        EnterEditMode(0);
        m_pEditor->SetFocus();
    }
    return found;
}

bool CDBTerEditFieldWnd::EnterEditMode(DWORD flags)
{
    if (!m_pEditor) {
        QBX_ASSERT(!"m_pEditor");
        return false;
    }
    if (flags & 1)
        m_pEditor->ClearFilterHighlights(false);
    m_pEditor->Invalidate(FALSE);
    return CElementWnd::EnterEditMode(flags);
}

bool CDBTerEditFieldWnd::DirectCommandRequest(ElementWndCommand command, void* data)
{
    if (!m_pEditor)
        return false;
    (void)command;
    (void)data;
    return false;
}

BOOL CDBTerEditFieldWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (!m_pEditor)
        return CDBFieldWnd::OnCmdMsg(id, code, extra, info);
    auto* ui = code == CN_UPDATE_COMMAND_UI ? static_cast<CCmdUI*>(extra) : nullptr;
    for (const STerCommand& command : kTerCommands) {
        if (command.id != id)
            continue;
        if (ui) {
            ui->SetCheck(m_pEditor->MenuSelect(command.ter) ? 1 : 0);
            ui->Enable(m_pEditor->MenuEnable(command.ter));
        } else if (code == CN_COMMAND && (!command.focusOnly || CWnd::GetFocus() == m_pEditor)) {
            m_pEditor->TerMenu(command.ter);
        }
        return TRUE;
    }
    if (id == kCopy || id == kCut) {
        if (ui)
            ui->Enable(m_pEditor->MenuEnable(id == kCopy ? kTerCopy : kTerCut));
        else if (code == CN_COMMAND)
            id == kCopy ? m_pEditor->CopySel(GetElement()) : m_pEditor->CutSel(GetElement());
        return TRUE;
    }
    for (UINT ter : kWrapperCommands) {
        if (ter != id)
            continue;
        if (ui) {
            m_pEditor->OnUpdateTerCommand(ui);
            return TRUE;
        }
        if (code == CN_COMMAND)
            return m_pEditor->OnTerCommand(id);
    }
    return CDBFieldWnd::OnCmdMsg(id, code, extra, info);
}

LRESULT CDBTerEditFieldWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CQBTer::WM_TER_PROCESS) {
        switch (wParam) {
        case CQBTer::kProcessGotFocus: NotifyForm(WM_FIELD_ACTIVATED); break;
        case CQBTer::kProcessLostFocus:
            OnTerKillFocus();
            if (!GetParent())
                QBX_ASSERT(!"pContainer");
            else
                NotifyForm(WM_FIELD_DEACTIVATED);
            break;
        default: break;
        }
        return 0;
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == 1 && header->code == kKeyNotification) {
            const auto* key = reinterpret_cast<const SKeyNotify*>(header);
            if (key->key == VK_TAB) {
                if (CFormBaseWnd* form = GetFormWnd())
                    form->SelectNextField(GetKeyState(VK_SHIFT) < 0);
                return 1;
            }
            return 0;
        }
    }
    if (message == WM_CONTEXTMENU)
        return 0;
    return CDBFieldWnd::WindowProc(message, wParam, lParam);
}

int CDBTerEditFieldWnd::GetSelection(long* start, long* end) const
{
    return m_pEditor ? m_pEditor->GetSelection(start, end) : 0;
}

int CDBTerEditFieldWnd::GetSelection(long* startLine, int* startColumn, long* endLine, int* endColumn) const
{
    return m_pEditor ? m_pEditor->GetSelection(startLine, startColumn, endLine, endColumn) : 0;
}

std::string CDBTerEditFieldWnd::GetAttachmentFolderPath()
{
    std::string folder;
    GetAttachmentFolder(folder);
    return folder;
}
