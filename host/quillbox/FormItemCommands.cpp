/*
 * Adds records and fields to the form or database that the current item stands for, and registers
 * the menus offering those commands. A command asks m_current for the item, FormOf turns it into
 * its form, and AddRecord or AddField creates a node through the form's document, inserts it and
 * makes it the form's current one. The handler then passes the new id to m_select. Creation comes
 * before insertion, so a failed insertion has to hand the node back to the document with
 * DiscardNewNode. The update handlers test the form with TakesNewItems, as the adding methods do
 * again for themselves.
 */
#include "host/quillbox/FormItemCommands.h"

#include "corestore/kinds/DBImageField.h"
#include "host/quillbox/ItemCommands.h"

#include "corestore/document/QBX.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/UndoManager.h"
#include "itempanes/FieldWnd.h"
#include "itempanes/GridWnd.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/menu.h"

#include <string>

namespace quillbox {

namespace {

// Indexed by the command's distance from ID_NEW_FIELD_FIRST, so the order must follow the command
// ids: 40141 gives index 3, the image field. A new kind needs an entry here, a wider id range and
// a row in NewFieldRows.
constexpr NODETYPE kFieldKinds[] = {static_cast<NODETYPE>(15), static_cast<NODETYPE>(16), static_cast<NODETYPE>(17),
                                    NT_DBFIELD_IMAGE, static_cast<NODETYPE>(19), static_cast<NODETYPE>(20),
                                    static_cast<NODETYPE>(21)};
constexpr UINT ID_ARRANGE_FIELDS = 40465;

// Nothing is added to a read-only item or in a read-only document.
bool TakesNewItems(const CFormBase* form)
{
    // A null form, or one that belongs to no document, gives false, so callers may pass the result
    // of FormOf unchecked.
    const CQBX* qbx = form ? form->GetQBX() : nullptr;
    return qbx && !qbx->IsReadOnlyMode() && !form->IsReadOnly();
}

// The search starts one past the number of fields, so gaps left by deleted fields are not filled.
// With the fields "Field 1", "Field 2" and "Field 4" it starts at 4, finds that taken and returns
// "Field 5". It ends because a finite number of fields can take only so many captions.
std::string FreeFieldCaption(const CFormBase& form)
{
    for (int n = form.GetCountField() + 1;; ++n) {
        const std::string caption = "Field " + std::to_string(n);
        bool taken = false;
        for (int i = 0; i < form.GetCountField() && !taken; ++i)
            taken = form.GetField(i)->GetCaption() == caption;
        if (!taken)
            return caption;
    }
}

// On false the node has not been placed and still has to be discarded by the caller.
bool InsertInOneStep(CFormBase& form, CNode& item, unsigned collection, int at)
{
    if (!form.InsertNodeWithUndo(at, &item, collection, false))
        return false;
    // The undo entry is added after the insertion has succeeded, so a refused insertion leaves no
    // step that would undo nothing. Add takes addresses, hence the two local ids.
    const CQBXID id = item.GetID(), formID = form.GetID();
    form.GetQBX()->GetUndoManager().Add(Undo::UA_INSERT, &id, &formID);
    return true;
}

std::vector<MenuTemplate> NewFieldRows()
{
    // The offsets are those that AddField uses to index kFieldKinds, so a row's text and its
    // offset must be changed together with that table.
    return {{"New &Text Field", ID_NEW_FIELD_FIRST},     {"New &Number Field", ID_NEW_FIELD_FIRST + 1},
            {"New C&urrency Field", ID_NEW_FIELD_FIRST + 2}, {"New &Image Field", ID_NEW_FIELD_FIRST + 3},
            {"New C&ombo Field", ID_NEW_FIELD_FIRST + 4},  {"New C&heck Field", ID_NEW_FIELD_FIRST + 5},
            {"New &Date Field", ID_NEW_FIELD_FIRST + 6}};
}

}  // namespace

CFormItemCommands::CFormItemCommands(std::function<CNode*()> current, std::function<void(const CQBXID&)> select)
    : m_current(std::move(current)), m_select(std::move(select))
{
    // A null record means nothing was added, and the selection then stays where it was.
    MapCommand(ID_NEW_RECORD, [this] {
        if (CDBRecordNode* record = AddRecord(m_current()))
            m_select(record->GetID());
    });
    MapUpdate(ID_NEW_RECORD, [this](CCmdUI* ui) {
        const CFormBase* form = FormOf(m_current());
        ui->Enable(form && form->IsDatabase() && TakesNewItems(form) ? TRUE : FALSE);
    });
    // The id is captured by value because the handlers outlive the loop variable; one body can
    // then serve all the field kinds.
    for (UINT id = ID_NEW_FIELD_FIRST; id <= ID_NEW_FIELD_LAST; ++id) {
        MapCommand(id, [this, id] {
            if (CDBField* field = AddField(m_current(), id))
                m_select(field->GetID());
        });
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(TakesNewItems(FormOf(m_current())) ? TRUE : FALSE); });
    }
}

CFormBase* CFormItemCommands::FormOf(CNode* item)
{
    // The item itself is tried first. A record or field answers with its parent, and the cast
    // gives null if that parent is no form.
    if (auto* form = dynamic_cast<CFormBase*>(item))
        return form;
    if (item && (item->IsDBField() || item->GetNodeType() == NT_DB_RECORD))
        return dynamic_cast<CFormBase*>(item->GetParent());
    return nullptr;
}

CDBRecordNode* CFormItemCommands::AddRecord(CNode* item)
{
    CFormBase* form = FormOf(item);
    // The conditions of the menu's update handler are tested again, because this static method can
    // be called without the menu.
    if (!form || !form->IsDatabase() || !TakesNewItems(form))
        return nullptr;
    CQBX* qbx = form->GetQBX();
    auto* record = dynamic_cast<CDBRecordNode*>(qbx->CreateNode(NT_DB_RECORD, true));
    if (!record)
        return nullptr;
    // Collection 0 holds the records and 1 the fields, as in AddField. The present count used as
    // the index puts the record after the last one.
    if (!InsertInOneStep(*form, *record, 0, form->GetCountRecord())) {
        qbx->DiscardNewNode(record);
        return nullptr;
    }
    form->SetCurRecord(record);
    return record;
}

CDBField* CFormItemCommands::AddField(CNode* item, UINT command)
{
    CFormBase* form = FormOf(item);
    // The range test must come before the subtraction below: 40145 would give index 7, past the
    // end of the seven-entry table.
    if (!form || command < ID_NEW_FIELD_FIRST || command > ID_NEW_FIELD_LAST || !TakesNewItems(form))
        return nullptr;
    CQBX* qbx = form->GetQBX();
    auto* field = dynamic_cast<CDBField*>(qbx->CreateNode(kFieldKinds[command - ID_NEW_FIELD_FIRST], true));
    if (!field)
        return nullptr;
    // The caption is chosen before the insertion, while the form's count and captions do not yet
    // include the new field.
    field->SetCaption(FreeFieldCaption(*form));
    if (!InsertInOneStep(*form, *field, 1, form->GetCountField())) {
        qbx->DiscardNewNode(field);
        return nullptr;
    }
    // The count now includes the new field, which was put last, so its index is one less: with
    // three fields before, the count is 4 and the index 3.
    form->SetCurField(form->GetCountField() - 1);
    return field;
}

void RegisterFormMenus(HMODULE module)
{
    std::vector<MenuTemplate> form = NewFieldRows();
    form.push_back({"", 0, MF_SEPARATOR});
    RegisterMenuTemplate(module, MAKEINTRESOURCE(626), form);
    RegisterMenuTemplate(module, MAKEINTRESOURCE(686), form);
    std::vector<MenuTemplate> database = {{"New &Record", ID_NEW_RECORD}};
    // The field rows are built afresh, since the form list above already ends in a separator that
    // does not belong between these rows.
    for (const MenuTemplate& row : NewFieldRows())
        database.push_back(row);
    database.push_back({"", 0, MF_SEPARATOR});
    RegisterMenuTemplate(module, MAKEINTRESOURCE(634), database);
    RegisterMenuTemplate(module, MAKEINTRESOURCE(635), {{"", 0, MF_SEPARATOR}, {"&Arrange Fields", ID_ARRANGE_FIELDS}});
    // The right-click menu of an item window (a form, a database, a filter,
    // a delivery); the window takes out what does not fit its item, a form
    // also the last row.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(606),
                         {{"Cu&t", ID_EDIT_CUT},
                          {"&Copy", ID_EDIT_COPY},
                          {"&Paste", ID_EDIT_PASTE},
                          {"Select &All", ID_EDIT_SELECT_ALL},
                          {"", 0, MF_SEPARATOR},
                          {"Re&minder...", ID_ITEM_REMINDER},
                          {"In&formation", ID_ITEM_INFORMATION},
                          {"Pr&operties...", ID_ITEM_PROPERTIES},
                          {"", 0, MF_SEPARATOR}});
    // A database field's (the combo field adds its values).
    RegisterMenuTemplate(module, MAKEINTRESOURCE(IDR_FIELD_MENU), {{"Pr&operties...", ID_ITEM_PROPERTIES}});
    // The grid window's right-click menu, its first sub-menu shown; the
    // colour rows become pickers as it opens.
    using Grid = CGridWnd;
    // The grid numbers its insert commands in another order than ID_NEW_FIELD_FIRST does: text is
    // at offset 5 and date at 0. The offsets here therefore must not be used with kFieldKinds.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(Grid::kContextMenuId),
                         {{"Grid",
                           0,
                           MF_POPUP,
                           {{"Cu&t", Grid::ID_GRID_CUT},
                            {"&Copy", Grid::ID_GRID_COPY},
                            {"&Paste", Grid::ID_GRID_PASTE},
                            {"&Delete...", Grid::ID_GRID_DELETE},
                            {"", 0, MF_SEPARATOR},
                            {"Add &Record", Grid::ID_ADD_RECORD},
                            {"&Insert Field",
                             0,
                             MF_POPUP,
                             {{"&Text", Grid::ID_INSERT_FIELD_FIRST + 5},
                              {"&Number", Grid::ID_INSERT_FIELD_FIRST + 4},
                              {"C&urrency", Grid::ID_INSERT_FIELD_FIRST + 3},
                              {"&Image", Grid::ID_INSERT_FIELD_FIRST + 2},
                              {"C&ombo", Grid::ID_INSERT_FIELD_LAST},
                              {"C&heck", Grid::ID_INSERT_FIELD_FIRST + 1},
                              {"&Date", Grid::ID_INSERT_FIELD_FIRST}}},
                            {"", 0, MF_SEPARATOR},
                            {"&Background Color", Grid::ID_BK_COLOR},
                            {"Te&xt Color", Grid::ID_TEXT_COLOR},
                            {"", 0, MF_SEPARATOR},
                            {"Co&lumn Properties...", Grid::ID_COLUMN_PROPERTIES},
                            {"In&formation", Grid::ID_ITEM_INFO},
                            {"Pr&operties...", Grid::ID_ITEM_PROPERTIES}}}});
}

}  // namespace quillbox
