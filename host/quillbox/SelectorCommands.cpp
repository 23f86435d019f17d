#include "host/quillbox/SelectorCommands.h"

#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "host/quillbox/ChangeKindDlg.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/ItemFileCommands.h"
#include "host/quillbox/MailMenu.h"
#include "itempanes/EmailWnd.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/menu.h"
#include "selector/SelectorWnd.h"
#include "widgetkit/dMessage.h"

namespace quillbox {
namespace {

// The calendar view's commands (its header holds the planner's, which
// clash with this file's).
constexpr UINT kNewAppointment = 43069;
constexpr UINT kNewRecurringAppointment = 43070;

std::vector<CElement*> SelectedElements(const CSelectorWnd& selector)
{
    std::vector<CElement*> items;
    CNodeIDArray ids;
    CQBX* qbx = selector.GetQBX();
    if (!qbx || selector.GetSelectedIDs(ids) == 0)
        return items;
    for (const CQBXID& id : ids)
        if (auto* item = dynamic_cast<CElement*>(qbx->GetNodeByID(id, true, true)))
            items.push_back(item);
    return items;
}

void ChangeKindOfSelection(CSelectorWnd& selector)
{
    const std::vector<CElement*> items = SelectedElements(selector);
    if (items.empty())
        return;
    const std::string what = items.size() == 1 ? "the " + items.front()->NodeTypeName() + " \"" +
                                                     items.front()->GetTextForDisplayCaption(true) + "\""
                                               : std::to_string(items.size()) + " items";
    std::vector<qbxhost::SKindName> kinds = OfferedKinds(items);
    if (kinds.empty()) {
        MessageStop("No item of another kind can be made from " + what + ".");
        return;
    }
    CChangeKindDlg dialog(what, std::move(kinds));
    if (dialog.DoModal() != IDOK)
        return;
    const SKindChanges changes = ChangeKinds(items, dialog.GetChosen());
    if (!changes.made.empty())
        selector.MakeCurrent(changes.made.front()->GetID(), true);
    std::vector<std::string> told = changes.errors;
    if (changes.bPartial)
        told.push_back("The change is partial: what " + qbxhost::WithArticle(dialog.GetChosen().name) +
                       " cannot hold became captions or was left out");
    std::string text;
    for (const std::string& line : told)
        text += (text.empty() ? "" : "\n") + line + ".";
    if (!text.empty())
        MessageStop(text);
}

}  // namespace

CSelectorCommands::CSelectorCommands(std::function<CSelectorWnd*()> selector) : m_selector(std::move(selector))
{
    auto wnd = [this] { return m_selector(); };
    MapCommand(ID_BROWSE_BACK, [wnd] {
        if (CSelectorWnd* p = wnd(); p && p->CanBrowseUndo())
            p->OnBrowseUndo();
    });
    MapUpdate(ID_BROWSE_BACK, [wnd](CCmdUI* ui) {
        CSelectorWnd* p = wnd();
        ui->Enable(p && p->GetBrowseBack().size() > 1 && p->CanBrowseUndo() ? TRUE : FALSE);
    });
    MapCommand(ID_BROWSE_FORWARD, [wnd] {
        if (CSelectorWnd* p = wnd(); p && p->CanBrowseRedo())
            p->OnBrowseRedo();
    });
    MapUpdate(ID_BROWSE_FORWARD, [wnd](CCmdUI* ui) {
        CSelectorWnd* p = wnd();
        ui->Enable(p && p->CanBrowseRedo() ? TRUE : FALSE);
    });
    MapCommand(ID_BROWSE_HISTORY, [wnd] {
        if (CSelectorWnd* p = wnd(); p && p->CanBrowseHistory())
            p->OnBrowseHistory();
    });
    MapUpdate(ID_BROWSE_HISTORY, [wnd](CCmdUI* ui) {
        CSelectorWnd* p = wnd();
        ui->Enable(p && p->GetQBX() && p->CanBrowseHistory() ? TRUE : FALSE);
    });
    for (UINT id : {CSelectorWnd::kCmdUpperCase, CSelectorWnd::kCmdLowerCase}) {
        MapCommand(id, [wnd, id] {
            if (CSelectorWnd* p = wnd(); p && p->GetCurrentItem())
                p->UpperLowerCase(id == CSelectorWnd::kCmdLowerCase);
        });
        MapUpdate(id, [wnd](CCmdUI* ui) {
            CSelectorWnd* p = wnd();
            ui->Enable(p && p->CanEditCaption() ? TRUE : FALSE);
        });
    }
    // The item windows hand their rename on as this.
    MapCommand(ID_ITEM_RENAME, [wnd] {
        if (CSelectorWnd* p = wnd(); p && p->CanEditCaption())
            p->OnEditCaption();
    });
    MapUpdate(ID_ITEM_RENAME, [wnd](CCmdUI* ui) {
        CSelectorWnd* p = wnd();
        ui->Enable(p && p->CanEditCaption() ? TRUE : FALSE);
    });
    MapCommand(CSelectorWnd::kCmdPasteSpecial, [wnd] {
        if (CSelectorWnd* p = wnd())
            p->OnPasteSpecial();
    });
    MapUpdate(CSelectorWnd::kCmdPasteSpecial, [wnd](CCmdUI* ui) {
        CSelectorWnd* p = wnd();
        ui->Enable(p && p->CanPaste(CSelectorWnd::kCmdPasteSpecial) ? TRUE : FALSE);
    });
    MapCommand(ID_ITEM_CHANGE_KIND, [wnd] {
        if (CSelectorWnd* p = wnd())
            ChangeKindOfSelection(*p);
    });
    MapUpdate(ID_ITEM_CHANGE_KIND, [wnd](CCmdUI* ui) {
        CSelectorWnd* p = wnd();
        ui->Enable(p && !SelectedElements(*p).empty() ? TRUE : FALSE);
    });
    MapCommand(CSelectorWnd::kCmdSwitchWorkspace, [wnd] {
        if (CSelectorWnd* p = wnd())
            p->OnSwitchSelectorWorkspace();
    });
    MapCommand(CSelectorWnd::kCmdExpandCollapseAll, [wnd] {
        if (CSelectorWnd* p = wnd())
            p->OnExpandCollapseAll();
    });
    MapUpdate(CSelectorWnd::kCmdExpandCollapseAll, [wnd](CCmdUI* ui) {
        CSelectorWnd* p = wnd();
        ui->Enable(p && p->CanExpandCollapseAll() ? TRUE : FALSE);
    });
}

std::vector<MenuTemplate> GetBrowseMenuRows()
{
    return {{"", 0, MF_SEPARATOR},
            {"&Back\tAlt+Left", ID_BROWSE_BACK},
            {"&Forward\tAlt+Right", ID_BROWSE_FORWARD},
            {"Browse &History...", ID_BROWSE_HISTORY}};
}

void RegisterSelectorMenus(HMODULE module)
{
    // The base menu of every row; the Selector takes out what does not fit
    // the row's item.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(620),
                         {{"Cu&t", CSelectorWnd::kCmdCut},
                          {"&Copy", CSelectorWnd::kCmdCopy},
                          {"&Paste", CSelectorWnd::kCmdPaste},
                          {"Paste &Special...", CSelectorWnd::kCmdPasteSpecial},
                          {"", 0, MF_SEPARATOR},
                          {"To-Do &Level", 40411},
                          {"Check &Mark", ID_ITEM_CHECK_MARK},
                          {"Hot &Spot", ID_ITEM_HOT_SPOT},
                          {"Rea&d-Only", ID_ITEM_READ_ONLY},
                          {"", 0, MF_SEPARATOR},
                          {"&Upper Case", CSelectorWnd::kCmdUpperCase},
                          {"&Lower Case", CSelectorWnd::kCmdLowerCase},
                          {"Caption Colo&r", CSelectorWnd::kCmdCaptionColorPicker},
                          {"&Expand or Collapse All", CSelectorWnd::kCmdExpandCollapseAll},
                          {"Se&nd To E-Mail", ID_SEND_TO_EMAIL},
                          {"", 0, MF_SEPARATOR},
                          {"&Back", ID_BROWSE_BACK},
                          {"&Forward", ID_BROWSE_FORWARD},
                          {"Browse &History...", ID_BROWSE_HISTORY}});
    // A note's first menu: attaching files and a picture.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(627),
                         {{"&Attach Files...", ID_ITEM_ATTACH_FILES},
                          {"Insert &Picture...", ID_ITEM_INSERT_PICTURE},
                          {"", 0, MF_SEPARATOR}});
    // An e-mail's first menu: answering and sending it, the host's as from
    // its window's menu, and the body's mode, as the window switches it (the
    // Selector takes out what a message being sent cannot do, and Send and
    // Stay as the sent-items option says).
    RegisterMenuTemplate(module, MAKEINTRESOURCE(624),
                         {{"Reply", CEmailWnd::ID_REPLY},
                          {"Reply All", CEmailWnd::ID_REPLY_ALL},
                          {"Forward", CEmailWnd::ID_FORWARD},
                          {"Send", CEmailWnd::ID_SEND},
                          {"Send and Stay", CEmailWnd::ID_SEND_AND_STAY},
                          {"", 0, MF_SEPARATOR},
                          {"Plain &Text", CEmailWnd::ID_TEXT_MODE_2},
                          {"&RTF", CEmailWnd::ID_RTF_MODE},
                          {"", 0, MF_SEPARATOR}});
    // The editor's context menu: the note and e-mail windows start from its
    // first submenu and take out what does not apply (the to-do submenu's
    // one item is the place the levels go); HTML notes and mail show its
    // second.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(CEmailWnd::IDR_EDITOR_MENU),
                         {{"Editor",
                           0,
                           MF_POPUP,
                           {{"Cu&t", 57635},
                            {"&Copy", 57634},
                            {"&Paste", 57637},
                            {"Paste as &Text", 42958},
                            {"", 0, MF_SEPARATOR},
                            {"Select &All", 57642},
                            {"", 0, MF_SEPARATOR},
                            {"&Make Hyperlink...", 40478},
                            {"&Edit Hyperlink...", 40479},
                            {"&Open Hyperlink", 40489},
                            {"Cop&y Hyperlink", 43083},
                            {"Add to Address &Book", 40488},
                            {"", 0, MF_SEPARATOR},
                            {"Open Attac&hment", 40481},
                            {"&Save Attachment As...", 40482},
                            {"View as &Image", 40460},
                            {"View as Thum&bnail", 40461},
                            {"", 0, MF_SEPARATOR},
                            {"Text Colo&r", 42779},
                            {"Text Hi&ghlight", 42780},
                            {"Note Backgro&und", 40009},
                            {"Remove &Formatting...", 40115},
                            {"", 0, MF_SEPARATOR},
                            {"To-Do &Level", 0, MF_POPUP, {{"To-Do Levels", 40411}}},
                            {"Check &Mark", 40054},
                            {"Hot &Spot", 40212},
                            {"Tic&kler...", 40002},
                            {"&Read Only", 42960},
                            {"", 0, MF_SEPARATOR},
                            {"E&ncrypt...", 40137},
                            {"&Decrypt...", 40084}}},
                          // An HTML body's menu: the commands the page itself runs.
                          {"HTML",
                           0,
                           MF_POPUP,
                           {{"Cu&t", 57635},
                            {"&Copy", 57634},
                            {"&Paste", 57637},
                            {"", 0, MF_SEPARATOR},
                            {"Select &All", 57642},
                            {"", 0, MF_SEPARATOR},
                            {"&Undo", 57643},
                            {"&Redo", 57644},
                            {"", 0, MF_SEPARATOR},
                            {"&Bold", 32784},
                            {"&Italic", 32786},
                            {"U&nderline", 32788},
                            {"", 0, MF_SEPARATOR},
                            {"&Font...", 40594},
                            {"&Hyperlink...", 40265}}}});
    // A note's second menu: the body encrypted or decrypted.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(628),
                         {{"", 0, MF_SEPARATOR}, {"&Encrypt...", ID_ITEM_ENCRYPT}, {"&Decrypt...", ID_ITEM_DECRYPT}});
    // An e-mail's second menu: its stored source (received mail whose file
    // exists only), the body encrypted or decrypted.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(625),
                         {{"", 0, MF_SEPARATOR},
                          {"Open &Message Source", ID_OPEN_MESSAGE_SOURCE},
                          {"&Encrypt...", ID_ITEM_ENCRYPT},
                          {"&Decrypt...", ID_ITEM_DECRYPT}});
    // A file link's first menu: its file opened (the Selector takes it out
    // while the file is missing).
    RegisterMenuTemplate(module, MAKEINTRESOURCE(630), {{"&Open File", ID_OPEN_CURRENT_ITEM_FILE}, {"", 0, MF_SEPARATOR}});
    // The first menu of an attachment and a picture: the file opened, and an
    // attachment shown as its picture, whole or as a thumbnail (the Selector
    // takes out what the attachment's file and view allow not).
    RegisterMenuTemplate(module, MAKEINTRESOURCE(42964),
                         {{"&Open File", ID_OPEN_CURRENT_ITEM_FILE},
                          {"View as &Image", ID_ITEM_VIEW_AS_IMAGE},
                          {"View as Thum&bnail", ID_ITEM_VIEW_AS_THUMBNAIL},
                          {"", 0, MF_SEPARATOR}});
    // A web page's first menu: its address in the user's browser.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(621),
                         {{"Open in &External Browser", ID_OPEN_IN_EXTERNAL_BROWSER}, {"", 0, MF_SEPARATOR}});
    // A calendar's second menu: new appointments, which its window (the
    // current item's) makes.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(42952),
                         {{"", 0, MF_SEPARATOR},
                          {"New &Appointment", kNewAppointment},
                          {"New Recurring A&ppointment", kNewRecurringAppointment}});
    // A group delivery's second menu: its recipients are worked in its
    // window, so the row offers the commands every row has.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(629), {});
    // A data file's second menu.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(605), {{"", 0, MF_SEPARATOR}, {"&Close", ID_FILE_CLOSE}});
}

}  // namespace quillbox
