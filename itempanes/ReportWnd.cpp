/*
 * Shows one report for editing: a marker box, a destination list, the address rows for e-mail and
 * a text editor. LoadContent copies the node's values into the controls; SaveContent copies them
 * back and marks the node dirty, called when the editor loses the focus during editing or after
 * Find has replaced text. The address rows are made the first time they are needed and from then
 * on shown or hidden by RecalcLayout, which places the other controls too. Program commands enter
 * through OnCmdMsg and go to the marker box when it has the focus, otherwise mostly to the editor.
 */
#include "itempanes/ReportWnd.h"

#include "itempanes/AddressEdit.h"
#include "itempanes/MessageWnd.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/search/SearchFind.h"
#include "plaintools/ColorUtils.h"
#include "plaintools/StringResources.h"
#include "platform/logbook/logbook.h"
#include "platform/richedit/richedit.h"
#include "platform/ter/ter.h"
#include "platform/ter/terdocument.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"
#include "wintools/ScreenMetrics.h"

#include <algorithm>

namespace {

// The rows' box style: a one-line rich edit.
constexpr DWORD kEsNoHideSel = 0x0100;
constexpr DWORD kEsSaveSel = 0x8000;
// With the two rich edit styles a box keeps its selection, and keeps showing it, while the focus
// is elsewhere.
constexpr DWORD kBoxStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | kEsSaveSel | kEsNoHideSel | ES_AUTOHSCROLL |
                            ES_AUTOVSCROLL;
// A rich edit sends these notifications only after its event mask asks for them, so the mask is
// set once the box has been created.
constexpr DWORD kBoxEvents = ENM_CHANGE | ENM_KEYEVENTS | ENM_SELCHANGE;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | 0x0200 /* SS_CENTERIMAGE */ | 0x0002 /* SS_RIGHT */;
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x0003 /* CBS_DROPDOWNLIST */;
// The order is part of the stored data: row 0 stands for destination value 1 and row 3 for value
// 4. LoadContent subtracts one and SaveContent adds it, and the limit of 4 in LoadContent has to
// match the number of rows.
constexpr const char* kDestinations[] = {"Printer", "Selector", "Clipboard", "E-Mail"};

// The label texts by their string ids, with a fallback when the host has
// registered none.
std::string Label(unsigned id, const char* fallback)
{
    // A string that is found but empty gives the fallback too, so a label does not end up blank.
    std::string text;
    return LoadString(id, text) && !text.empty() ? text : std::string(fallback);
}

HFONT GuiFont()
{
    // Stock fonts belong to the system, so they are handed to the controls without anyone deleting
    // them.
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Editor commands behind the program's formatting commands. Indent right
// runs the editor's increase-indent command.
struct TerCommand {
    UINT id;
    UINT ter;
    UINT style;   // the character style the command toggles, 0 for none
};
// A row with a style is run by toggling that style on the selection; a row with 0 is sent to the
// editor as the menu command in its second column. Id 40183 toggles TS_BOLD, while 40245 runs
// command 785. UpdateEditCommand reads the same table, so a new row covers both running and
// updating.
constexpr TerCommand kTerCommands[] = {
    {40183, 648, ter::TS_BOLD},   {40190, 650, ter::TS_ITALIC}, {40192, 651, ter::TS_STRIKE}, {40196, 649, ter::TS_ULINE},
    {40193, 653, ter::TS_SUBSCR}, {40194, 652, ter::TS_SUPSCR}, {40245, 785, 0},             {40246, 659, 0},
    {40344, 657, 0},              {40345, 772, 0},              {40346, 658, 0}};

constexpr UINT kCopy = 57634, kCut = 57635, kPaste = 57637, kPastePlain = 42958, kSelectAll = 57642, kUndo = 57643,
               kRedo = 57644, kFontShrink = 40191, kFontGrow = 40189, kDeleteLine = 42936, kUpperCase = 42796,
               kLowerCase = 42797, kBackground = 40009;

}  // namespace

// The controls for e-mail, held as one object so that a null m_pAddresses means they have not been
// made. The label buttons are built with a reference to their box and are declared after the
// boxes; members are destroyed in reverse order, so the buttons go first.
struct CReportWnd::CAddressBlock {
    CAddressBlock(CQBX* qbx) : to(qbx, nullptr), cc(qbx, nullptr), bcc(qbx, nullptr) {}
    CAddressEdit to, cc, bcc;
    CRichEditWndEx subject;
    std::unique_ptr<CAddressLabelButton> toLabel, ccLabel, bccLabel;
    CStatic subjectLabel;
};

CReportWnd::CReportWnd() { m_Editor.SetCallbacks(this); }

// The editor is a member and still exists while this body runs, so it is told to forget the window
// before the window's parts are destroyed.
CReportWnd::~CReportWnd() { m_Editor.SetCallbacks(nullptr); }

CReportNode* CReportWnd::GetReportNode() const { return dynamic_cast<CReportNode*>(GetNode()); }

// Null for an unknown id, and also for a known one as long as the address rows have not been made;
// callers have to test for it.
CRichEditWnd* CReportWnd::GetAddressBox(UINT id) const
{
    if (!m_pAddresses)
        return nullptr;
    switch (id) {
    case ID_TO: return &m_pAddresses->to;
    case ID_CC: return &m_pAddresses->cc;
    case ID_BCC: return &m_pAddresses->bcc;
    case ID_SUBJECT: return &m_pAddresses->subject;
    default: return nullptr;
    }
}

int CReportWnd::OnCreate(LPCREATESTRUCT create)
{
    const int result = CElementWnd::OnCreate(create);
    if (result != 0) {
        QBX_ASSERT(!"0 == iRes");
        return result;
    }
    const CScreenMetrics* screen = GetScreenUnits();
    const int dpiX = std::max(1, screen->m_nPixelsPerInchX), dpiY = std::max(1, screen->m_nPixelsPerInchY);
    // Sizes are given in twips, 1440 to the inch, and turned into pixels once. At 96 dots per inch
    // 50 becomes 3, 350 becomes 23 and 2000 becomes 133.
    auto x = [dpiX](int twips) { return MulDiv(twips, dpiX, 1440); };
    m_nRowHeight = MulDiv(350, dpiY, 1440);
    m_nGapX = x(50);
    m_nGapY = x(50);
    m_nMarkerMinWidth = x(2000);
    m_nMarkerLabelWidth = x(800);
    m_nDestinationWidth = x(1400);
    m_nDestinationLabelWidth = x(1100);
    m_nTextLabelWidth = x(1000);
    m_nAddressLabelWidth = x(800);

    // The controls are created without a size; RecalcLayout gives them their places at the end of
    // LoadContent.
    const RECT none{0, 0, 0, 0};
    m_MarkerLabel.CreateEx(0, kLabelStyle, Label(680, "Marker:"), none, this, ID_MARKER_LABEL);
    m_MarkerLabel.SetFont(GuiFont());
    if (m_Marker.Create(kBoxStyle, none, this, ID_MARKER)) {
        m_Marker.SetEventMask(kBoxEvents);
    } else {
        QBX_ASSERT(!"bOk");
    }
    m_DestinationLabel.CreateEx(0, kLabelStyle, Label(681, "Destination:"), none, this, ID_DESTINATION_LABEL);
    m_DestinationLabel.SetFont(GuiFont());
    m_Destination.CreateEx(0, kListStyle, "", RECT{0, 0, 100, 200}, this, ID_DESTINATION);
    m_Destination.SetFont(GuiFont());
    // The rows have to be in the list before LoadContent selects one by its index.
    for (const char* item : kDestinations)
        m_Destination.AddString(item);

    CQBX* qbx = GetQBX();
    m_Editor.SetQBX(qbx);
    m_Editor.SetAttachmentContainer(this);
    m_TextLabel.CreateEx(0, kLabelStyle, Label(682, "Text:"), none, this, ID_TEXT_LABEL);
    m_TextLabel.SetFont(GuiFont());
    if (!m_Editor.Create(WS_CHILD | WS_VISIBLE | 0x2449, none, this, ID_TEXT)) {
        QBX_ASSERT(!"bOk");
    } else if (HWND ter = m_Editor.GetTerWindow()) {
        TerSetFlags(ter, TRUE, 0x400);
    }
    m_Editor.ShowRuller(false);
    // Comes last, because it fills and lays out the controls made above.
    LoadContent();
    return 0;
}

// Takes the child windows down before the C++ objects behind them go. SaveContent reads these
// controls, so it has to run before this.
void CReportWnd::OnDestroy()
{
    if (m_pAddresses) {
        for (CWnd* w : std::initializer_list<CWnd*>{m_pAddresses->toLabel.get(), m_pAddresses->ccLabel.get(),
                                                     m_pAddresses->bccLabel.get(), &m_pAddresses->subjectLabel,
                                                     &m_pAddresses->to, &m_pAddresses->cc, &m_pAddresses->bcc,
                                                     &m_pAddresses->subject})
            if (w && w->GetSafeHwnd())
                w->DestroyWindow();
        // From here on GetAddressBox answers null, and a later CreateAddressRows would build the
        // rows anew.
        m_pAddresses.reset();
    }
    for (CWnd* w : std::initializer_list<CWnd*>{&m_Editor, &m_TextLabel, &m_Destination, &m_DestinationLabel, &m_Marker,
                                                 &m_MarkerLabel})
        if (w->GetSafeHwnd())
            w->DestroyWindow();
    m_Editor.SetAttachmentContainer(nullptr);
    CElementWnd::OnDestroy();
}

// Does nothing when the rows exist, so loading, layout and a change of destination can each call
// it without asking first. The new boxes are empty; only LoadContent fills them.
void CReportWnd::CreateAddressRows()
{
    if (m_pAddresses)
        return;
    CQBX* qbx = GetQBX();
    m_pAddresses = std::make_unique<CAddressBlock>(qbx);
    CAddressBlock& a = *m_pAddresses;
    const RECT none{0, 0, 0, 0};
    // The label actions get the node's id and not a pointer to it; without a node they get a
    // default id.
    const CQBXID id = GetNode() ? GetNode()->GetID() : CQBXID();
    struct Row {
        CAddressEdit* box;
        std::unique_ptr<CAddressLabelButton>* label;
        UINT id, labelId, text;
        const char* fallback;
    } rows[] = {{&a.to, &a.toLabel, ID_TO, ID_TO_LABEL, 616, "To:"},
                {&a.cc, &a.ccLabel, ID_CC, ID_CC_LABEL, 608, "Cc:"},
                {&a.bcc, &a.bccLabel, ID_BCC, ID_BCC_LABEL, 607, "Bcc:"}};
    for (Row& row : rows) {
        bool ok = row.box->Create(kBoxStyle, none, this, row.id) != FALSE;
        row.box->SetEventMask(kBoxEvents);
        row.box->EnableMenu(true);
        *row.label = std::make_unique<CAddressLabelButton>(std::make_unique<CChangeRecipientsAction>(qbx, id, row.id),
                                                          *row.box);
        // The call stands before && ok, so the label is created even if its box failed, and ok
        // still reports both.
        ok = (*row.label)->CreateEx(0, CMessageWnd::kLabelButtonStyle, Label(row.text, row.fallback), none, this,
                                    row.labelId) && ok;
        (*row.label)->SetFont(GuiFont());
        QBX_ASSERT(ok && "bOk");
    }
    a.subjectLabel.CreateEx(0, kLabelStyle, Label(614, "Subject:"), none, this, ID_SUBJECT_LABEL);
    a.subjectLabel.SetFont(GuiFont());
    if (a.subject.Create(kBoxStyle, none, this, ID_SUBJECT))
        a.subject.SetEventMask(kBoxEvents);
    else
        QBX_ASSERT(!"bOk");
}

void CReportWnd::OnSize(UINT type, int cx, int cy)
{
    CElementWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CReportWnd::RecalcLayout()
{
    // A size message can arrive while the window is being built, before the list exists; there is
    // nothing to place yet.
    if (!m_Destination.GetSafeHwnd())
        return;
    RECT c{};
    GetWorkArea(&c);
    const int L = c.left, T = c.top, R = c.right, B = c.bottom;
    const int H = m_nRowHeight, gx = m_nGapX, gy = m_nGapY;
    // Skips a control that has no window and raises negative sizes to 0, which come up when the
    // window is smaller than its fixed parts.
    auto place = [](CWnd& w, int x, int y, int cx, int cy) {
        if (w.GetSafeHwnd()) {
            w.SetWindowPos(nullptr, x, y, std::max(0, cx), std::max(0, cy), SWP_NOZORDER);
            w.Invalidate();
        }
    };
    // The top row is worked out from the right. With a work area from 0 to 800 at 96 dots per
    // inch, the list starts at 704 and its label at 628, and the marker box runs from 59 for 560
    // pixels. In a narrow window the marker box keeps its minimum width instead.
    const int listX = R - m_nDestinationWidth - gx - L;
    // The height of a drop-down list includes its opened part, so 200 is added to the row height;
    // without it the rows would have no room to unfold.
    place(m_Destination, listX, T + gy, m_nDestinationWidth, H + 200);
    const int labelX = listX - m_nDestinationLabelWidth - gx;
    place(m_DestinationLabel, labelX, T + gy, m_nDestinationLabelWidth, H);
    place(m_MarkerLabel, gx, T + gy, m_nMarkerLabelWidth, H);
    place(m_Marker, m_nMarkerLabelWidth + 2 * gx, T + gy,
          std::max(m_nMarkerMinWidth, labelX - 5 * gx - m_nMarkerLabelWidth), H);
    // The next free line. With a row height of 23 and a gap of 3, each row takes 29 pixels: the
    // text label stands 29 below the top without the address rows and 145 below it with them.
    int y = T + H + 2 * gy;
    if (IsEmailShown()) {
        // Makes sure m_pAddresses is set before it is dereferenced on the next line.
        CreateAddressRows();
        CAddressBlock& a = *m_pAddresses;
        CWnd* labels[4] = {a.toLabel.get(), a.ccLabel.get(), a.bccLabel.get(), &a.subjectLabel};
        CWnd* boxes[4] = {&a.to, &a.cc, &a.bcc, &a.subject};
        for (int i = 0; i < 4; ++i) {
            const int boxX = m_nAddressLabelWidth + 2 * gx;
            if (labels[i]) {
                labels[i]->ShowWindow(SW_SHOW);
                place(*labels[i], gx, y, m_nAddressLabelWidth, H);
            }
            boxes[i]->ShowWindow(SW_SHOW);
            place(*boxes[i], boxX, y, R - gx - L - boxX, H);
            y += H + 2 * gy;
        }
    } else if (m_pAddresses) {
        // The rows are only hidden. Their windows and texts remain, so they come back as they
        // were, and SaveContent still writes them to the report.
        CAddressBlock& a = *m_pAddresses;
        for (CWnd* w : std::initializer_list<CWnd*>{a.toLabel.get(), a.ccLabel.get(), a.bccLabel.get(),
                                                     &a.subjectLabel, &a.to, &a.cc, &a.bcc, &a.subject})
            if (w && w->GetSafeHwnd())
                w->ShowWindow(SW_HIDE);
    }
    place(m_TextLabel, gx, y, m_nTextLabelWidth, H);
    const int editorY = y + gy + H;
    // The editor takes whatever height is left under the text label, 0 if there is none.
    place(m_Editor, L, editorY, R - L, B - editorY);
}

void CReportWnd::LoadContent()
{
    CReportNode* report = GetReportNode();
    if (!report) {
        QBX_ASSERT(!"pReportNode");
        return;
    }
    _brtrace_("CReportWnd::LoadContent\n");
    m_Marker.SetText(report->GetMarker());
    // Value 1 is row 0. A value outside 1 to 4 selects the first row, so the list is not left
    // without a selection.
    const int index = static_cast<int>(report->GetDestination()) - 1;
    m_Destination.SetCurSel(index < 0 || index >= 4 ? 0 : index);
    m_Editor.LoadContent(report->GetData(), report, nullptr, 0, nullptr);
    // The rows have to exist before the layout and before the texts are set below; for other
    // destinations they are filled only if they were made earlier.
    if (IsEmailShown())
        CreateAddressRows();
    RecalcLayout();
    if (m_pAddresses) {
        m_pAddresses->to.SetText(report->GetTo());
        m_pAddresses->cc.SetText(report->GetCC());
        m_pAddresses->bcc.SetText(report->GetBCC());
        m_pAddresses->subject.SetText(report->GetSubject());
    }
}

void CReportWnd::SaveContent()
{
    CReportNode* report = GetReportNode();
    if (!report) {
        QBX_ASSERT(!"pReportNode");
        return;
    }
    std::string text;
    m_Marker.GetText(text);
    report->SetMarker(text);
    // No selection gives -1, which is raised to 0 and saved as 1, the first destination. "E-Mail"
    // in row 3 is saved as 4.
    report->SetDestination(static_cast<EReportDestination>(std::max(0, m_Destination.GetCurSel()) + 1));
    QBX_ASSERT(CMsgData::MDT_NONE != report->GetData().GetType());
    m_Editor.SaveContent(&report->GetData(), report, nullptr, 0);
    // If the address rows were never made, the report keeps the addresses and subject it has.
    if (m_pAddresses) {
        m_pAddresses->to.GetText(text);
        report->SetTo(text);
        m_pAddresses->cc.GetText(text);
        report->SetCC(text);
        m_pAddresses->bcc.GetText(text);
        report->SetBCC(text);
        m_pAddresses->subject.GetText(text);
        report->SetSubject(text);
    }
    // Done on each call, with no comparison to the old values, so callers decide whether there is
    // a reason to save.
    report->SetDirty(true, true, true);
}

bool CReportWnd::Find(CSearchFind& request)
{
    const std::int32_t replacedBefore = request.m_nReplaceCount;
    // The second argument is true for every mode except replacing all.
    const bool found = m_Editor.Find(request, request.m_nMode != CSearchFind::ModeReplaceAll);
    if (request.m_bFound && !IsEditing())
        EnterEditMode(0);
    // The counter belongs to the request and may already hold earlier replacements, so only a
    // change counts: 5 before and 7 after saves the report, 5 and 5 does not.
    if (request.m_nReplaceCount != replacedBefore)
        SaveContent();
    return found;
}

bool CReportWnd::EnterEditMode(DWORD flags) { return CElementWnd::EnterEditMode(flags); }

bool CReportWnd::SafeSetFocus()
{
    if (m_Editor.GetSafeHwnd())
        m_Editor.SetFocus();
    return true;
}

std::string CReportWnd::GetAttachmentFolderPath()
{
    std::string folder;
    CQBX* qbx = GetQBX();
    // The last condition also does the work, since it fills folder. Without a node or a document
    // it is not reached, and the result is an empty string.
    if (!GetNode() || !qbx || !qbx->GetSaveLoadManager().GetNodeAttachmentFolder(folder, GetNode()))
        QBX_ASSERT(!"pNode");
    return folder;
}

bool CReportWnd::GetDefaultTextFont(LOGFONT* font)
{
    CQBX* qbx = GetQBX();
    CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    QBX_ASSERT(options && "pOptions");
    if (options && font)
        *font = options->GetTextFont();
    return false;
}

// Lets a caller read or set the character format without sending a notification. For both commands
// data must point to the NMHDR the editor's handler expects, as it is cast unchecked. True means
// only that the command was one of these two.
bool CReportWnd::DirectCommandRequest(ElementWndCommand command, void* data)
{
    LRESULT result = 0;
    if (command == ElementWndCommand::GetCharFormat) {
        m_Editor.OnGetCharFormat(static_cast<NMHDR*>(data), &result);
        return true;
    }
    if (command == ElementWndCommand::SetCharFormat) {
        m_Editor.OnSetCharFormat(static_cast<NMHDR*>(data), &result);
        return true;
    }
    return false;
}

bool CReportWnd::MarkerHasFocus() const { return CWnd::GetFocus() == &m_Marker; }

BOOL CReportWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // A focused box of the window handles its own editing commands first.
    CWnd* focus = CWnd::GetFocus();
    // This serves the address boxes. The marker box and the editor are left out, because
    // RunEditCommand chooses between them itself.
    if (focus && focus->GetParent() == this && focus != &m_Marker && focus != &m_Editor &&
        focus->OnCmdMsg(id, code, extra, info))
        return TRUE;
    const bool edit = id == kCopy || id == kCut || id == kPaste || id == kPastePlain || id == kSelectAll ||
                      id == kUndo || id == kRedo;
    const bool ter = std::any_of(std::begin(kTerCommands), std::end(kTerCommands),
                                 [id](const TerCommand& c) { return c.id == id; });
    const bool other = id == kFontShrink || id == kFontGrow || id == kDeleteLine || id == kUpperCase ||
                       id == kLowerCase || (id >= 42930 && id <= 42932) || id == kBackground;
    if (edit || ter || other) {
        if (code == CN_UPDATE_COMMAND_UI) {
            UpdateEditCommand(static_cast<CCmdUI*>(extra));
            return TRUE;
        }
        if (code == CN_COMMAND) {
            // With info given, the caller only asks who would handle the command. It gets this
            // window as the target, and nothing may run yet.
            if (info) {
                info->pTarget = this;
                return TRUE;
            }
            // FALSE tells the command routing that the id was not handled here.
            return RunEditCommand(id) ? TRUE : FALSE;
        }
    }
    return CElementWnd::OnCmdMsg(id, code, extra, info);
}

// The focus decides where clipboard and undo commands go: to the marker box if it has the focus,
// otherwise to the editor, even when another control is focused.
bool CReportWnd::RunEditCommand(UINT id)
{
    const bool marker = MarkerHasFocus();
    CReportNode* report = GetReportNode();
    switch (id) {
    case kCopy:
        if (marker)
            m_Marker.Copy();
        else
            m_Editor.CopySel(report);
        return true;
    case kCut:
        if (marker)
            m_Marker.Cut();
        else
            m_Editor.CutSel(report);
        return true;
    case kPaste:
    case kPastePlain:
        if (marker)
            m_Marker.Paste();
        else
            m_Editor.TerMenu(630);
        return true;
    case kSelectAll:
        if (marker)
            m_Marker.SetSel(0, -1);
        else
            m_Editor.TerMenu(625);
        return true;
    case kUndo:
        if (marker)
            m_Marker.Undo();
        else
            m_Editor.TerMenu(638);
        return true;
    case kRedo:
        // Redo acts only while the editor itself has the focus, yet it counts as handled in any
        // case. UpdateEditCommand greys it out under the same condition.
        if (!marker && CWnd::GetFocus() == &m_Editor)
            m_Editor.OnTerCommand(id);
        return true;
    case kFontShrink: m_Editor.IncreaseFontSize(-1); return true;
    case kFontGrow: m_Editor.IncreaseFontSize(1); return true;
    case kDeleteLine:
        m_Editor.DelLine();
        m_Editor.Invalidate();
        return true;
    case kUpperCase:
    case kLowerCase:
        // Both ids work on the one style TS_CAPS: kUpperCase sets it and kLowerCase takes it off.
        if (HWND ter = m_Editor.GetTerWindow())
            TerSetCharStyle(ter, ter::TS_CAPS, id == kUpperCase, TRUE);
        return true;
    case kBackground: SetBackgroundColour(); return true;
    default:
        if (id >= 42930 && id <= 42932)
            return true;
        for (const TerCommand& c : kTerCommands)
            if (c.id == id) {
                // The engine sets character styles directly; the others
                // are its menu commands.
                if (c.style && m_Editor.GetTerWindow())
                    ToggleSelectionCharStyle(m_Editor.GetTerWindow(), c.style);
                else
                    m_Editor.TerMenu(c.ter);
                return true;
            }
        return false;
    }
}

// Mirrors RunEditCommand: paste and undo ask about the same menu numbers that are run there, so a
// number changed in one place has to change in the other.
void CReportWnd::UpdateEditCommand(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const UINT id = cmdUI->m_nID;
    const bool marker = MarkerHasFocus();
    switch (id) {
    case kCopy: cmdUI->Enable(marker || m_Editor.MenuEnable(629)); return;
    case kCut: cmdUI->Enable(marker || m_Editor.MenuEnable(628)); return;
    case kPaste:
    case kPastePlain: cmdUI->Enable(marker ? m_Marker.CanPaste() : m_Editor.MenuEnable(630)); return;
    case kUndo: cmdUI->Enable(marker ? m_Marker.CanUndo() : m_Editor.MenuEnable(638)); return;
    case kRedo:
        if (CWnd::GetFocus() == &m_Editor)
            m_Editor.OnUpdateTerCommand(cmdUI);
        else
            cmdUI->Enable(FALSE);
        return;
    default:
        for (const TerCommand& c : kTerCommands)
            if (c.id == id) {
                // A style command is checked by testing its bit in the selection's style. The
                // engine's menu state is asked only for rows without a style, or when there is no
                // editor window.
                if (c.style && m_Editor.GetTerWindow()) {
                    cmdUI->SetCheck((GetSelectionCharStyle(m_Editor.GetTerWindow()) & c.style) ? 1 : 0);
                    cmdUI->Enable(!m_Editor.IsReadOnly());
                } else {
                    cmdUI->SetCheck(m_Editor.MenuSelect(c.ter) ? 1 : 0);
                    cmdUI->Enable(m_Editor.MenuEnable(c.ter));
                }
                return;
            }
        // Ids without a case of their own or a row in the table, such as kSelectAll, are simply
        // enabled.
        cmdUI->Enable();
    }
}

void CReportWnd::SetBackgroundColour()
{
    CQBXFrame* frame = GetQBXFrame();
    COLORREF colour = 0;
    if (!frame || !frame->GetColorButtonColor(kBackground, colour))
        return;
    // The value -1 stands for no colour and becomes index 16; any other colour is reduced to the
    // nearest standard one. The element stores this index and not the colour itself.
    const int index = colour == static_cast<COLORREF>(-1) ? 16 : FindNearestStandardColor(colour);
    CElement* element = GetElement();
    QBX_ASSERT(element && "pElement");
    if (element)
        element->SetBackgroundIndex(static_cast<OURCOLOR>(index));
    // The editor shows the colour of the stored index, so it can differ slightly from the one
    // picked. Index 16 and above is shown as white.
    const COLORREF shown = index >= 16 ? RGB(255, 255, 255) : GetStandardColor(index);
    if (HWND ter = m_Editor.GetTerWindow()) {
        TerSetBackgroundColor(ter, shown, shown, TRUE);
    }
    m_Editor.Invalidate();
}

BOOL CReportWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Choosing another destination changes only what is shown; the report gets the new value at
    // the next SaveContent.
    if (LOWORD(wParam) == ID_DESTINATION && HIWORD(wParam) == CBN_SELCHANGE) {
        if (IsEmailShown())
            CreateAddressRows();
        RecalcLayout();
        return TRUE;
    }
    return CElementWnd::OnCommand(wParam, lParam);
}

LRESULT CReportWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CQBTer::WM_TER_PROCESS) {
        const int code = static_cast<int>(wParam);
        CReportNode* report = GetReportNode();
        // The first focus in the editor starts editing; the test keeps later ones from entering
        // the mode again.
        if (code == CQBTer::kProcessGotFocus) {
            if (!IsEditing())
                EnterEditMode(0);
        } else if (code == CQBTer::kProcessLostFocus && report) {
            // SaveContent marks the report dirty, so it is left out when the focus leaves a window
            // that was not being edited.
            if (IsEditing())
                SaveContent();
        }
        // The message ends here for its other codes too; the base class does not see it.
        return 0;
    }
    return CElementWnd::WindowProc(message, wParam, lParam);
}
