// The one icon that stands for an item outside the rows, and the tips of
// the icons a row shows.
#include "selector/SelectorWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tree/Element.h"
#include "plaintools/FileSystem.h"
#include "platform/logbook/logbook.h"
#include "selector/SelectorItem.h"

#include <sys/stat.h>

namespace {

// The program's help pages; the path below it names the page.
constexpr const char* kHelpSite = "https://help.quillbox.app/";

// Completes a field icon's tip. The hint about the + and - keys is left out only when the field's
// parent is a database shown as a grid. A null item, or one whose parent is no CElement, does not
// count as being in such a grid and gets the hint.
std::string FieldTip(const char* text, const CElement* pElem)
{
    std::string tip = text;
    const auto* pParent = pElem ? dynamic_cast<const CElement*>(pElem->GetParent()) : nullptr;
    const bool bGridDatabase = pParent && pParent->GetNodeType() == NT_DATABASE && pParent->IsSelectorGrid();
    if (!bGridDatabase)
        tip += " Press the + or - keys to browse through Records.";
    return tip;
}

// Tests the mode bits of owner, group and others together: 0444 gives true, while 0644 gives false
// because the owner's write bit survives the mask. An empty path or a failed stat gives false, so
// a missing file is not reported as read-only.
bool PathIsReadOnlyFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

// Explains a file's read-only state, trying the mode on disk first. bInside picks the wording for
// an item within the file instead of the file's own row. An empty answer is meaningful: it sends
// GetReadOnlyTip on to its more general texts.
std::string ReadOnlyFileTip(const CFileNode& file, bool bInside)
{
    if (file.IsOpen() && PathIsReadOnlyFile(file.GetFilePath()))
        return bInside ? "Read-Only: this item is located in the read-only file, check file's read-only attribute in "
                         "the file properties via Explorer"
                       : "Read-Only: check file's read-only attribute in the file properties via Explorer";
    // Must come before the last return, which puts whatever reaches it down to another user having
    // the file open.
    if (file.IsReadOnly())
        return {};
    return bInside ? "Read-Only: this item is located in the shared file which is currently accessed by another user."
                   : "Read-Only: this file is shared and is currently accessed by another user";
}

}  // namespace

// Settles the icon in steps: expandable topics and folder items by their open state, kinds out of
// range as 1, files by their read-only state, and the rest by asking the code that builds the
// rows. The numbers count from 1, as in the strip, so icon 26 lies in cell 25.
int CSelectorWnd::GetElementIcon(const CElement* pElem) const
{
    QBX_ASSERT(pElem);
    if (!pElem)
        return 1;
    const NODETYPE type = pElem->GetNodeType();
    // Expandable items of kinds not named in this block fall through to the tests below. Only the
    // active children collection decides whether an item counts as having children.
    if (pElem->IsExpandable()) {
        const bool bExpanded = IsExpanded(pElem->GetID());
        const bool bChildren = pElem->GetChildrenCount(pElem->GetActiveChildrenCollection()) > 0;
        if (type == NT_CALENDAR_TOPIC)
            return bChildren ? (bExpanded ? 109 : 108) : (bExpanded ? 111 : 110);
        // Folder items ignore bChildren: an empty one shows the same 69 or 68 as a filled one.
        if (type == NT_FOLDER_LINK || type == NT_FILE_MANAGER)
            return bExpanded ? 69 : 68;
        // With children, an expanded topic gives 9 and a collapsed one 2; without, 11 and 10.
        // GetSelectorIconTip words its click hints by the same numbers, so the two must change
        // together.
        if (type == NT_TOPIC)
            return bChildren ? (bExpanded ? 9 : 2) : (bExpanded ? 11 : 10);
    }
    // Kinds 2 to 59 go on, both ends included, except the calendar task. The expandable cases
    // above have already returned, so this range does not apply to them.
    if (type < 2 || type > 59 || type == NT_CALENDAR_TASK)
        return 1;
    // When IsFile answers null, the item gets the plain file icon 26, the same as a writable file.
    if (type == NT_FILE || type == NT_ROOT) {
        const CFileNode* pFile = pElem->IsFile();
        return pFile && pFile->IsFileReadOnly() ? 84 : 26;
    }
    // The row's kind icon, counted into a scratch row of no window.
    struct CIconOnly {
        int icon = 1;
    } answer;
    // With no parent and no document the scratch row has level 0 and its GetNode answers null, so
    // AddKindIcons is handed the element itself.
    CSelectorItem scratch(*pElem, nullptr, false, nullptr);
    const int n = CSelectorItem::AddKindIcons(*pElem, *this, &scratch);
    // Where several commands were added, the last one supplies the icon. The count is checked
    // first because an empty array would be indexed at -1; icon 1 then stands.
    if (n > 0) {
        const CDrawCmdArray& cmds = scratch.GetDrawCmdArray();
        answer.icon = static_cast<int>(cmds[cmds.GetSize() - 1].GetValue());
    }
    return answer.icon;
}

// Gives the full path or just the file name, as the option says. Callers append it after a line
// break, so a null item leaves that second line empty.
std::string CSelectorWnd::GetFileTipName(const CElement* pElem) const
{
    if (!pElem)
        return {};
    const std::string path = pElem->GetFilePath();
    return GetBoolOption("SelectorGroup", "SelectorShowFilePath") ? path : FileSystem::ExtractFile(path);
}

// Starts from the element that GetReadOnly names as the source, which may be the item itself or
// another one. The causes are tried in order: the file, the Recycle Bin, then the property. An
// item in the bin of a file that is itself read-only on disk therefore gets the file's text.
std::string CSelectorWnd::GetReadOnlyTip(const CElement* pElem) const
{
    if (!pElem)
        return {};
    const CElement* pSource = pElem->GetReadOnly();
    if (!pSource)
        return {};
    if (const CFileNode* pFile = pSource->IsFile(); pFile && pFile->IsFileReadOnly()) {
        // A source other than the item itself selects the "located in" wording.
        std::string tip = ReadOnlyFileTip(*pFile, pSource != pElem);
        if (!tip.empty())
            return tip;
    }
    if (pElem->IsInRecycleBin())
        return "Read-Only: this item is inside the Recycle Bin and cannot be modified.";
    return "Read-Only: check Edit | Selector | Properties | Read-Only";
}

// Finds the text by icon number, but some numbers depend on the item as well: 31, 35, 66 and 67
// look at its kind, and 14 and 141 at the cause of its read-only state. A null item is treated as
// NT_UNKNOWN.
std::string CSelectorWnd::GetSelectorIconTip(int nIcon, const CElement* pElem) const
{
    const NODETYPE type = pElem ? pElem->GetNodeType() : NT_UNKNOWN;
    // Comes before the icon number is looked at, so a folder row gives this tip for whichever of
    // its icons is pointed at. Icons 68 and 69, which GetElementIcon returns for these kinds, have
    // no case in the switch.
    if (type == NT_FOLDER_LINK || type == NT_FILE_MANAGER) {
        auto* pLink = dynamic_cast<CFolderLinkNode*>(const_cast<CElement*>(pElem));
        if (pLink && pLink->IsLinkBroken())
            return "Broken File Manager: a folder was not found on disk.";
        return "File Manager: shortcut to a folder on disk.";
    }
    // The bounds match the lowest and highest cases of the switch. Icon 1, the fallback of
    // GetElementIcon, gets no tip, and a new case above 142 needs the upper bound raised too.
    if (nIcon < 2 || nIcon > 142)
        return {};
    switch (nIcon) {
    case 2: case 108:
        return "Topic: the building block of an outline - a collection of objects. Click on icon to expand the Topic.";
    case 9: case 109:
        return "Topic: the building block of an outline - a collection of objects. Click on icon to collapse the Topic.";
    case 10: case 110:
        return "Empty Topic: an empty building block of an outline. Click on icon before adding subordinate items.";
    case 11: case 111:
        return "Empty Topic: an empty building block of an outline. Click on icon to avoid adding subordinate items.";
    case 3: return "Form: a method of entering structured information in specific fields.";
    case 4: return "Note: a simple free-form text document.";
    case 5: return "Database: a method of entering structured information using the same Form for each record.";
    case 6:
        return "Record: one set of data in a Database or Grid. Double-click to choose Field view. Press the + or - keys "
               "to choose which field will be listed in the Selector.";
    case 7: return "Calendar: schedules appointments and events for keeping records and setting alarms.";
    case 8:
        return FieldTip("Text Field: a field on a Form, Grid, or Database for storing text. Double-click to choose "
                        "Record view.", pElem);
    case 13: return "Linked item: click on icon to go to the next Link in chain.";
    case 14: case 141: return GetReadOnlyTip(pElem);
    case 15: return "Pinned up: an item in a locked window that will remain in view.";
    case 16: return "Template: model item from which copies can easily be made via the Template menu.";
    case 17:
        return "Default template: model item for this type. All newly created items of this type will be copied from "
               "this item.";
    case 18: return "Search Barrier: when a search is performed, data inside this topic will not be searched.";
    case 22:
        return FieldTip("Numeric Field: a field on a Form, Grid, or Database for storing numeric values. Double-click "
                        "to choose Record view.", pElem);
    case 24: return "Report: merges repetitive data onto a fixed template";
    case 25:
        return FieldTip("Date Field: a field on a Form, Grid, or Database for storing date values. Double-click to "
                        "choose Record view.", pElem);
    case 26: return "File: data stored in a separate disk file.\n" + GetFileTipName(pElem);
    case 27: return "OLE Object: a view of data created in another application.";
    case 28:
        return FieldTip("Check box Field: a field in a Form, Grid, or a Database which can be set to either Checked "
                        "or Unchecked state. Double-click to choose Record view.", pElem);
    case 29: return "Grid: a method of entering structured information in rows and columns.";
    case 30: return "OLE Link: a view of data created by another application.";
    case 31:
        return type == NT_DELIVERY ? "Automatic encryption: messages inside this Delivery will be automatically "
                                     "encrypted and decrypted"
                                   : "Encrypted: data inside is password protected.";
    case 33: return "Hot spot: this item can be seen even if the parent topic is collapsed.";
    case 34: return "E-mail: an internet e-mail message.";
    // For other kinds, or no item, the tip is empty, and GetTipAt may then show the row's text
    // instead.
    case 35:
        if (type == NT_ATTACHMENT)
            return "File Attachment. Double-click to open.";
        if (type == NT_NOTE)
            return "Attachment: a File attached to a Note";
        if (type == NT_EMAIL || type == NT_EMAIL_10 || type == NT_EMAIL_11)
            return "Attachment: a File attached to an e-mail";
        return {};
    case 36: return "Sent E-mail: internet e-mail that was sent.";
    case 37: return "Sorting Bin: collection of shortcuts.";
    case 38: return "Recycle Bin: a place to store unimportant information that you are not ready to delete.";
    case 40: return "Inbox: folder containing received internet e-mail.";
    case 42: return "Sent Items: folder containing sent internet e-mail.";
    case 44: return "E-mail that is in the process of being sent.";
    case 47: return "Web page: a view of a specific web page.";
    case 48:
        return FieldTip("Currency Field: a field on a Form, Grid, or Database for storing currency values. "
                        "Double-click to choose Record view.", pElem);
    case 55:
        return "Delivery: an address book entry showing info about a person you correspond with and a folder of those "
               "messages.";
    case 56: return "Attachment: an Quillbox data attached to an e-mail.";
    case 58: return "E-mail Filter: a method of automatically sorting incoming e-mail.";
    case 59: case 123: case 124: return "To Do: a task that you plan to do or a message you plan to read.";
    case 60: return "ODBC Data Source: can execute SQL statements that show a view of an external Database.";
    case 61: return "Form Reply: a text document to be used for quick replies to e-mails.";
    case 62: return "Shared: file shared with other users.\n" + GetFileTipName(pElem);
    case 63: return "E-mail message uses confirmation of delivery.";
    case 64: return "E-mail message has been automatically encrypted or decrypted.";
    case 65: return "Image: a picture made from a bitmap or brought from scanner.";
    case 66: case 67:
        if (type == NT_FILE_LINK) {
            const auto* pLink = dynamic_cast<const CFileLinkNode*>(pElem);
            return pLink && pLink->IsLinkBroken() ? "Broken File Link: file on disk not found."
                                                  : "File Link: shortcut to file on disk.";
        }
        return {};
    case 72: return GetAutoSortTip(pElem);
    case 73: case 74: return "Item is a checkmark";
    case 75:
        return FieldTip("Dropdown Field: a field on a Form, Grid, or Database for storing multiple values. "
                        "Double-click to choose Record view.", pElem);
    case 76:
        return "Group Delivery: an address book entry that contains collection of addresses allowing you to send "
               "e-mail to the whole group at once. ";
    case 77: return "Item is a tickler";
    case 78: return "Tickler Items: folder for storing Selector Ticklers";
    case 84: return "File: data stored in a disk file, which has Read-Only permission.\n" + GetFileTipName(pElem);
    case 85:
        return "Local Mail: a file containing messages from co-workers on your local network\n" + GetFileTipName(pElem);
    case 87: return "Divider item";
    case 91: return "Main Calendar";
    case 95: return "E-mail: an internet e-mail message in HTML format.";
    case 96: return "Sent E-mail: internet e-mail in HTML format that was sent.";
    case 97: return "Show Records";
    case 98: return "Show Fields";
    case 99:
        return FieldTip("Universal Field: a field in a Grid or a Database for storing data of any type. Double-click "
                        "to choose Record view.", pElem);
    case 100: return "Calendar Task";
    case 101: return "Calendar Task (Alarm)";
    case 107: return "This E-mail will be sent encrypted";
    case 112: return "This message was not successfully sent.";
    case 113: case 114: return "Incoming E-mail message";
    case 115: return "This item cannot be deleted";
    case 116:
        // The explicit std::string lets the + operators concatenate: kHelpSite is a plain
        // character pointer, and two of those cannot be added.
        return std::string("The size of this file is large. It is recommended to divide it into several smaller files "
                           "(see help section \"") +
               kHelpSite + "software/Files/recommended-file-size.html\").\nYou can avoid this warning by increasing "
                           "the \"Warn me if files grow larger than\" value in the\nTools | Options | Saving dialog.";
    case 117:
        return FieldTip("Image Field: a field in a Form, Grid, or a Database for storing images. Double-click to "
                        "switch to Record view.", pElem);
    case 118: return "HTML Note: a Note formatted using HTML";
    case 119: return "This is a bookmarked item";
    case 122: return "New Mail: a message you plan to read.";
    case 142:
        return "Old version File: data stored in a separate disk file. Open to convert to the new format\n" +
               GetFileTipName(pElem);
    default:
        return {};
    }
}

// Builds one sentence from the base text, the sort key, the direction and the exclusion, as in
// "The items in Topic are autosorted by size in descending order, first item excluded."
std::string CSelectorWnd::GetAutoSortTip(const CElement* pElem) const
{
    const CQBXContext* pContext = GetContext();
    if (!pContext)
        return "Topic that automatically sorts its contents.";
    std::string tip = "The items in Topic are autosorted";
    // Settings are read only after HaveAutoSort has confirmed them for this identifier; otherwise
    // the sentence ends without details.
    if (!pElem || !pContext->GetAutosortMgr().HaveAutoSort(pElem->GetID()))
        return tip + ".";
    const CAutoSortData& data = pContext->GetAutosortMgr().GetAutoSortData(pElem->GetID());
    switch (data.GetSortBy()) {
    case CAutoSortData::SB_CAPTION: tip += " by caption"; break;
    case CAutoSortData::SB_TREE_SIZE: tip += " by size"; break;
    case CAutoSortData::SB_MODIFICATION_TIME: tip += " by date"; break;
    case CAutoSortData::SB_NODE_TYPE: tip += " by type"; break;
    case CAutoSortData::SB_TICKLER_DUE_TIME: tip += " by Tickler Due Date"; break;
    // A key with no wording here adds nothing, and the direction still follows.
    default: break;
    }
    tip += data.GetDescending() ? " in descending order" : " in ascending order";
    if (data.GetExcludeFirstItem())
        tip += ", first item excluded";
    return tip + ".";
}

// Relies on the positions that painting left in the row's commands. An icon under x is tried
// first, then the row's text if part of it is out of view.
std::string CSelectorWnd::GetTipAt(int nRow, int x) const
{
    const CSelectorItem* pRow = GetItem(nRow);
    if (!pRow || !GetBoolOption("SelectorGroup", "SelectorShowIconTips"))
        return {};
    const auto* pElem = dynamic_cast<const CElement*>(pRow->GetNode());
    // Brings x into the coordinates of the commands: at scroll position 100, an x of 20 becomes
    // 120 and hits an icon painted from 112 up to, but not including, 128.
    x += GetHScrollPos();
    std::string tip;
    for (const CDrawCmd& cmd : pRow->GetDrawCmdArray()) {
        if (cmd.cmdCode == CDrawCmd::DCC_BITMAP && cmd.startX != CDrawCmd::kUnpainted && x >= cmd.startX &&
            x < cmd.endX) {
            tip = GetSelectorIconTip(static_cast<int>(cmd.GetValue()), pElem);
            // The search ends at the first icon hit, even if that icon has no tip.
            break;
        }
    }
    // The whole text, when the scroll position leaves part of it out of view.
    const int nPos = GetHScrollPos();
    // With the text ending at 500, a scroll position of 100 and a client width of 300, 400 exceeds
    // 300 and the text is cut off on the right. The second test finds a caption that begins left
    // of the view.
    if (tip.empty() && (pRow->GetSelectorTextEndPos(true) - nPos > GetClientWidth() ||
                        (nPos > 0 && pRow->GetCaptionStartPos() < nPos)))
        tip = pRow->GetSelectorTooltipText();
    return tip;
}
