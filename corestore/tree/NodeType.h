// NODETYPE: the kind of an item, a 32-bit number from 1 to 59 shared with
// every library and stored in data files; and GetNodeTypeName, the display
// name of a kind. Constants only; any thread.
#pragma once

#include <cstdint>
#include <string>

enum NODETYPE : std::int32_t {
    NT_UNKNOWN = 0,
    NT_TOPIC = 1,
    NT_FILE = 2,
    NT_NOTE = 4,
    NT_DIVIDER = 5,
    NT_DELIVERY = 6,
    NT_GROUP_DELIVERY = 7,
    NT_EMAIL_FILTER = 8,
    NT_EMAIL = 9,
    NT_EMAIL_10 = 10,
    NT_EMAIL_11 = 11,
    NT_CALENDAR = 12,
    NT_CALENDAR_TOPIC = 13,
    NT_CALENDAR_TASK = 14,
    NT_DBFIELD_FIRST = 15,     // the field kinds are 15 to 21 and 24
    NT_DBFIELD_20 = 20,
    NT_DBFIELD_LAST_RUN = 21,
    NT_DBFIELD_24 = 24,
    NT_DB_RECORD = 25,
    NT_DATABASE = 26,
    NT_DATABASE_27 = 27,
    NT_FORM = 37,
    NT_HTML_NOTE = 41,
    NT_RECYCLE = 42,
    NT_WEB_PAGE = 43,
    NT_IMAGE = 44,
    NT_ATTACHMENT = 45,
    NT_FOLDER_LINK = 46,
    NT_FILE_MANAGER = 47,
    NT_FILE_LINK = 48,
    NT_REPORT = 49,
    NT_OLE = 50,
    NT_OLD_TOPIC = 51,         // made as a topic (NT_TOPIC)
    NT_SHORTCUT = 52,
    NT_ROOT = 54,
    NT_GRID_HEADER = 55,
    NT_TRANSPORTER = 56,
    NT_INBOX = 57,
    NT_SENT_ITEMS = 58,
    NT_LOCAL_MAIL = 59,
    NT_LASTTYPE = 59,
};

// The display name of a kind ("Topic", "File", "E-Mail" for 9 to 11 ...).
// The kinds without a name (3, 22, 23, 28 to 36, 38 to 40, 51, 53, 56 and
// anything outside 1 to 59) raise "FALSE" (source "NodeConversions").
std::string GetNodeTypeName(NODETYPE type);

// The kind is one of the database field kinds (15 to 21, 24).
constexpr bool IsDBFieldType(NODETYPE type)
{
    return (type >= 15 && type <= 21) || type == 24;
}
