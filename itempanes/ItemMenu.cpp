// The item context menu fitted to its item; apart from FormMenus.cpp, whose
// menu helpers name the to-do level their own way.
#include "itempanes/FormMenus.h"

#include "corestore/kinds/FileNode.h"
#include "corestore/tree/Element.h"

#include <string>

namespace itempanes {

namespace {

// The walk starts at the parent, so a file manager item itself does not count as inside one.
bool InsideFileManager(const CNode& item)
{
    for (const CNode* p = item.GetParent(); p; p = p->GetParent()) {
        if (p->GetNodeType() == NT_FILE_MANAGER)
            return true;
    }
    return false;
}

}  // namespace

// Works by removal: the menu must arrive with all its commands, and each test deletes those that
// do not suit the item. An item that is not a CElement counts as neither recycled nor external.
void FitItemMenu(CMenu& menu, const CNode& item)
{
    const auto* element = dynamic_cast<const CElement*>(&item);
    const NODETYPE kind = item.GetNodeType();
    auto remove = [&](UINT id) { menu.DeleteMenu(id, MF_BYCOMMAND); };
    if (!element || !element->IsSelfOrDescendantOfRecycleBin())
        remove(40106);
    if (InsideFileManager(item)) {
        remove(57635);
        remove(40009);
    }
    for (UINT id : {40056u, 40440u, 40088u, 40087u, 40089u, 40090u, 40091u, 40086u})
        remove(id);
    const CFileNode* file = item.IsFile();
    // A file node never counts as external here, and open implies external, so element is not null
    // wherever open is true.
    const bool external = element && !file && element->Extern_IsExternal();
    const bool open = external && element->Extern_IsOpen();
    if (!open) {
        remove(57602);
        remove(40167);
    } else {
        const char* found = element->Extern_GetPath();
        const std::string path = found ? found : "";
        // For "docs/a.txt" the last slash is at 4, so the name is "a.txt". With no slash, npos + 1
        // wraps to 0 and the whole path is kept.
        const std::string name = path.substr(path.find_last_of('/') + 1);
        menu.ModifyMenu(40167, MF_BYCOMMAND | MF_STRING, 40167, ("Re&vert \"" + name + "\"...").c_str());
    }
    // This command stays only for an external item that is not open.
    if (!external || open)
        remove(40166);
    const bool subtree = item.IsExpandable() && (kind == NT_TOPIC || kind == NT_DELIVERY || kind == NT_GROUP_DELIVERY ||
                                                  kind == NT_EMAIL_FILTER || (file && file->IsOpen()));
    if (!subtree)
        remove(40365);
    if (!(item.IsExpandable() && element && (element->GetTodoLevel() != 0 || element->HasTodoLevel() != 0)))
        remove(40355);
    if (kind != NT_GROUP_DELIVERY)
        remove(40350);
}

}  // namespace itempanes
