/*
 * Gathers an item and what lies below it, replaces one text by another in captions and note
 * bodies, and counts the result for a message. The dialog only fills an SReplaceInItems;
 * ReplaceInItems takes such a request and does the work inside a single undo batch, and
 * DescribeReplace turns its SReplaceOutcome into words. For an item the order is fixed: test for
 * the text, turn away read-only items, load the note, record undo, and only then change anything.
 */
#include "host/quillbox/ReplaceInItems.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/search/SearchFind.h"
#include "corestore/tree/Element.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "widgetkit/WidgetKitModule.h"
#include "widgetkit/dMessage.h"

#include <memory>
#include <vector>

namespace quillbox {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

void RegisterTemplate()
{
    using D = CReplaceInItemsDlg;
    widgetkit::RegisterModalTemplateOnce(D::kTemplateId, 250, 96, "Replace in Items", [](DialogTemplate& dialog) {
        // The labels share the id 0xFFFF because no code looks them up. Each stands right before
        // its edit box, so that its & letter leads to that box.
        dialog.items.emplace_back("Static", "Fi&nd what:", 0xFFFF, kChild, 6, 9, 56, 8);
        dialog.items.emplace_back("Edit", "", D::kFindId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 66, 7,
                                  178, 12);
        dialog.items.emplace_back("Static", "Re&place with:", 0xFFFF, kChild, 6, 27, 56, 8);
        dialog.items.emplace_back("Edit", "", D::kReplaceId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 66, 25,
                                  178, 12);
        dialog.items.emplace_back("Button", "In &captions", D::kCaptionsId, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 66,
                                  44, 80, 10);
        dialog.items.emplace_back("Button", "In note &texts", D::kTextsId, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 150,
                                  44, 90, 10);
        dialog.items.emplace_back("Static", "Letter case counts. Edit > Undo takes the whole replace back.", 0xFFFF,
                                  kChild, 6, 60, 238, 10);
        dialog.items.emplace_back("Button", "Replace &All", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 136, 76, 52,
                                  14);
        dialog.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 192, 76, 52, 14);
    });
}

// A data file mounted in this one is saved on its own: its items are not
// this file's to change.
void Collect(CElement& item, std::vector<CElement*>& items)
{
    // Parents come before their children, and the item passed in is taken whatever its type. Only
    // children are tested for NT_FILE, and leaving one out leaves out its whole subtree.
    items.push_back(&item);
    for (int i = 0; i < item.GetChildrenAllCount(); ++i)
        if (auto* child = dynamic_cast<CElement*>(item.GetNodeAll(i)); child && child->GetNodeType() != NT_FILE)
            Collect(*child, items);
}

// The note whose text may be edited here: not HTML, which has a body of
// its own kind.
CNoteNode* EditableNote(CElement& item)
{
    auto* note = dynamic_cast<CNoteNode*>(&item);
    return note && note->GetData().GetType() != CMsgData::MDT_HTML ? note : nullptr;
}

bool GetCheck(CDialog& dialog, UINT id)
{
    auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(id));
    return button && button->GetCheck() == BST_CHECKED;
}

void SetCheck(CDialog& dialog, UINT id, bool on)
{
    if (auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(id)))
        button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

SReplaceOutcome ReplaceInItems(CQBX& document, CElement& root, const SReplaceInItems& request)
{
    SReplaceOutcome outcome;
    // std::string::find reports an empty text at position 0, so without this test every editable
    // note would seem to hold it.
    if (request.sFind.empty())
        return outcome;
    CSearchSubKey term;
    term.CreateTextSubKey(request.sFind, true, false, true, true);
    // The list is complete before the first change, so edits cannot disturb the walk.
    std::vector<CElement*> items;
    Collect(root, items);

    CUndoManager& undo = document.GetUndoManager();
    // From here on the loop may only continue, not return: End below has to close this batch.
    undo.Start(Undo::UA_CHANGE, false, true);
    for (CElement* item : items) {
        if (item->IsInRecycleBin())
            continue;
        const bool inCaption = request.bCaptions && term.GetSearchResultForText(item->GetCaption()) != 0;
        CNoteNode* note = request.bTexts ? EditableNote(*item) : nullptr;
        // The kept text tells without reading the whole item.
        const bool inText = note && note->GetPlainText().find(request.sFind) != std::string::npos;
        if (!inCaption && !inText)
            continue;
        // Tested after the search, so only read-only items that hold the text are counted.
        if (item->IsReadOnly()) {
            ++outcome.nReadOnly;
            continue;
        }
        const CQBXID id = item->GetID();
        if (inText)
            note->MakeSureLoaded();
        // Both records before anything changes: undo puts back the item as
        // it was.
        if (inCaption)
            undo.Add(Undo::UA_CAPTION, &id, nullptr);
        if (inText)
            undo.Add(Undo::UA_EDIT, &id, nullptr);
        int count = 0;
        if (inCaption) {
            // A new CSearchFind for each item, so the m_nReplaceCount read below is this caption's
            // count alone.
            CSearchFind find(term);
            find.m_nReplaceMode = 0;
            find.m_sReplacement = request.sReplacement;
            item->ReplaceInCaption(find);
            count += find.m_nReplaceCount;
        }
        if (inText) {
            // The windows showing the note take its new text, as after an
            // undo of an edit.
            auto property = std::make_unique<CQBEvNode>(note);
            property->GetPropertyList().push_back(EP_ITEM_DATA);
            // Both events are built before the body changes and live to the end of this block,
            // past SetDirty; C++ then destroys them in reverse order, replaced first.
            CQBEvent changed(&document, CQBEvent::ET_PROPERTY_CHANGED, std::move(property), false, true);
            CQBEvent replaced(&document, CQBEvent::ET_DATA_REPLACED, std::make_unique<CQBEvNode>(note), false, true);
            const int inBody = note->GetData().ReplaceString(request.sFind.c_str(), request.sReplacement.c_str());
            if (inBody > 0)
                note->SetDirty(true, true, true);
            count += inBody;
        }
        // Two replacements in the caption and three in the body add 1 to nItems and 5 to
        // nReplacements.
        if (count > 0) {
            ++outcome.nItems;
            outcome.nReplacements += count;
        }
    }
    // Goes by replacements made, not by records added: an item can have been recorded and still
    // yield a count of 0.
    undo.End(outcome.nReplacements == 0);
    return outcome;
}

std::string DescribeReplace(const SReplaceInItems& request, const SReplaceOutcome& outcome)
{
    std::string text;
    // Counts of 3, 1 and 2 give "3 replacements made in 1 item. 2 read-only items hold it and were
    // left as they are."
    if (outcome.nReplacements == 0)
        text = "Cannot find \"" + request.sFind + "\" in the items.";
    else
        text = std::to_string(outcome.nReplacements) +
               (outcome.nReplacements == 1 ? " replacement made in " : " replacements made in ") +
               std::to_string(outcome.nItems) + (outcome.nItems == 1 ? " item." : " items.");
    if (outcome.nReadOnly > 0)
        text += " " + std::to_string(outcome.nReadOnly) +
                (outcome.nReadOnly == 1 ? " read-only item holds it and was left as it is."
                                        : " read-only items hold it and were left as they are.");
    return text;
}

CReplaceInItemsDlg::CReplaceInItemsDlg(CWnd* parent) : CDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

BOOL CReplaceInItemsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetCheck(*this, kCaptionsId, m_request.bCaptions);
    SetCheck(*this, kTextsId, m_request.bTexts);
    return TRUE;
}

void CReplaceInItemsDlg::OnOK()
{
    SReplaceInItems request;
    request.sFind = GetDlgItemText(kFindId);
    request.sReplacement = GetDlgItemText(kReplaceId);
    request.bCaptions = GetCheck(*this, kCaptionsId);
    request.bTexts = GetCheck(*this, kTextsId);
    // Only an empty text is refused; blanks count as text, so a single space can be replaced.
    if (request.sFind.empty()) {
        MessageStop("Type the text to find.");
        return;
    }
    if (!request.bCaptions && !request.bTexts) {
        MessageStop("Choose captions, note texts or both.");
        return;
    }
    // Stored only after both tests, so a refused entry leaves GetRequest as it was.
    m_request = std::move(request);
    EndDialog(IDOK);
}

}  // namespace quillbox
