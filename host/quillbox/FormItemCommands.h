// The desktop program's commands on forms and databases: a new record
// (40078) and a new field of one kind each (40138 to 40144), for the
// current item's form or database (the item itself, or the one its
// current record or field belongs to). Each is one undo step; the new
// item becomes current. The Selector's menus of forms, databases, records
// and fields are registered here too. User-interface thread only.
#pragma once

#include "platform/ui/cmdtarget.h"
#include "platform/ui/resources.h"
#include "platform/wintypes/wintypes.h"

#include <functional>

class CDBField;
class CDBRecordNode;
class CFormBase;
class CNode;
class CQBXID;

namespace quillbox {

constexpr UINT ID_NEW_RECORD = 40078;
// 40138 text, 40139 number, 40140 currency, 40141 image, 40142 combo,
// 40143 check, 40144 date.
constexpr UINT ID_NEW_FIELD_FIRST = 40138;
constexpr UINT ID_NEW_FIELD_LAST = 40144;

class CFormItemCommands : public CCmdTarget {
public:
    // current: the Selector's current item, or null; select: makes an item
    // current.
    CFormItemCommands(std::function<CNode*()> current, std::function<void(const CQBXID&)> select);

    // The form or database the item stands for: itself, or its record's or
    // field's; null for any other item.
    static CFormBase* FormOf(CNode* item);
    // A record at the end of the database, one undo step; null when the
    // item belongs to no database or the record cannot be made.
    static CDBRecordNode* AddRecord(CNode* item);
    // A field of the command's kind at the end of the form's fields, named
    // "Field N" (the first N no other field's caption takes), one undo step.
    static CDBField* AddField(CNode* item, UINT command);

private:
    std::function<CNode*()> m_current;
    std::function<void(const CQBXID&)> m_select;
};

// The Selector's menus of forms (626), databases (634 and 635) and fields
// (686), and the right-click menus of the item windows (606), database
// fields and the database grid (690), into the module.
void RegisterFormMenus(HMODULE module);

}  // namespace quillbox
