/*
 * Maps a kind to fixed English text, several kinds sharing one name where they show alike, and
 * raises for a kind that has none.
 */
#include "corestore/tree/NodeType.h"

#include "corestore/Raise_p.h"

std::string GetNodeTypeName(NODETYPE type)
{
    // Tested ahead of the switch, which has no case for the field kinds: 15 would otherwise fall
    // through to the raise.
    if (IsDBFieldType(type))
        return "Database Field";
    switch (type) {
    case 1: return "Topic";
    case 2: return "File";
    case 4: return "Note";
    case 5: return "Divider";
    case 6: return "Delivery";
    case 7: return "Group Delivery";
    case 8: return "E-Mail Filter";
    case 9:
    case 10:
    case 11: return "E-Mail";
    case 12: return "Calendar";
    case 13: return "Calendar Topic";
    case 14: return "Calendar Task";
    case 25: return "Database Record";
    case 26:
    case 27: return "Database";
    case 37: return "Form";
    case 41: return "HTML Note";
    case 42: return "Recycle Bin";
    case 43: return "Web Page";
    case 44: return "Image";
    case 45: return "Attachment";
    case 46: return "Folder Link";
    case 47: return "File Manager";
    case 48: return "File Link";
    case 49: return "Report";
    case 50: return "OLE Object";
    case 52: return "Shortcut";
    case 54: return "Main Node";
    case 55: return "Element";
    case 57: return "Inbox";
    case 58: return "Sent Items";
    case 59: return "Local Mail";
    default: break;
    }
    // No value is returned after this call, so the function relies on Raise not coming back. A new
    // kind needs a case above before its name is asked for.
    corestore::Raise("FALSE", nullptr, "NodeConversions", __LINE__);
}
