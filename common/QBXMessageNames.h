// The registered window messages that the libraries and the host exchange,
// in the order every library registers them. A library that uses them
// registers the same names when it loads, so that each number is the same
// in every library of the process. The names are registered exactly as
// written ("WM_QBX_SEND_SIMLE_MAIL_MESSAGE" included). Constants only.
//
// QBX_COMMON_MESSAGES(X) expands X(name) once per name, in order.
#pragma once

// The list is the single source for whatever is made from these names: the includer passes its own
// macro as X, and the separator between entries has to come from that macro, since the list puts
// none. An entry's place is its index in the results: WM_QBX_ACTIVATE_TAB is 0 and
// WM_QBX_CHANGE_MENU_STRUCT is 5, so an insertion shifts all later indexes. Every line but the
// last must end in its backslash, with no // comment before it, or the rest of the list would be
// lost to the comment. Windows gives equal numbers only to equal strings, so a respelled name
// becomes a different message.
#define QBX_COMMON_MESSAGES(X)              \
    X(WM_QBX_ACTIVATE_TAB)                  \
    X(WM_QBX_ADD_TO_ADDRESS_BOOK)           \
    X(WM_QBX_APP_ACTIVATED)                 \
    X(WM_QBX_AUTO_SAVE_FILE_ACCESS_ERROR)   \
    X(WM_QBX_BARS_CHANGED)                  \
    X(WM_QBX_CHANGE_MENU_STRUCT)            \
    X(WM_QBX_CHILD_POSITION_CHANGED)        \
    X(WM_QBX_CHILD_POSITION_FIXED)          \
    X(WM_QBX_CONTEXT_SWITCHED)              \
    X(WM_QBX_CONVERT_WD)                    \
    X(WM_QBX_CUR_DB_ITEM_CHANGED)           \
    X(WM_QBX_DELETE_NODES)                  \
    X(WM_QBX_DOWNLOAD_UPDATE)               \
    X(WM_QBX_EMAIL_SEND_CTRL_ENTER)         \
    X(WM_QBX_ENCRYPT_REQUEST)               \
    X(WM_QBX_FILTER_OFF)                    \
    X(WM_QBX_FILTER_ON)                     \
    X(WM_QBX_FIND_IN_ELEMENT_CAPTION)       \
    X(WM_QBX_FIND_IN_ELEMENT_VIEW)          \
    X(WM_QBX_GET_AS_DATA_SOURCE)            \
    X(WM_QBX_GET_IMAGE_INFO)                \
    X(WM_QBX_GET_STAMP)                     \
    X(WM_QBX_GIVE_CALENDAR_ALARM)           \
    X(WM_QBX_GOTO_PAGE)                     \
    X(WM_QBX_HTML_REQUEST)                  \
    X(WM_QBX_INSERT_TABLE)                  \
    X(WM_QBX_INSUFFICIENT_MEMORY)           \
    X(WM_QBX_MAKE_CURRENTNODE)              \
    X(WM_QBX_MENU_STRUCTURE_CHANGED)        \
    X(WM_QBX_MESSAGE_INFO)                  \
    X(WM_QBX_OPTIONS_RESTORED)              \
    X(WM_QBX_PINUP_DETACHED)                \
    X(WM_QBX_PINUP_ELEMENT)                 \
    X(WM_QBX_PINUP_WND_CLOSE)               \
    X(WM_QBX_RECALC_LAYOUT)                 \
    X(WM_QBX_REFRESH_SELECTOR)              \
    X(WM_QBX_REOPEN_FILE)                   \
    X(WM_QBX_REQUEST_PASSWORD)              \
    X(WM_QBX_REQUEST_VIEW_EDIT_MODE)        \
    X(WM_QBX_RESET_PRINTER_OPTIONS)         \
    X(WM_QBX_RESTART_IDLE_TIMER)            \
    X(WM_QBX_RTF_REQUEST)                   \
    X(WM_QBX_SAVE_CONTENT)                  \
    X(WM_QBX_SAVE_NODE)                     \
    X(WM_QBX_SELECTOR_DRAG_DROP)            \
    X(WM_QBX_SELECTOR_KEY_PRESSED)          \
    X(WM_QBX_SELECTOR_MESSAGE_POSTED)       \
    X(WM_QBX_SEND_ASSERT)                   \
    X(WM_QBX_SEND_LOCAL_MAIL)               \
    X(WM_QBX_SEND_SIMLE_MAIL_MESSAGE)       \
    X(WM_QBX_SET_PROGRESSBAR)               \
    X(WM_QBX_SET_SELECTOR_FONT)             \
    X(WM_QBX_SHOW_DB_COLUMN_PROPERTIES)     \
    X(WM_QBX_SHOW_HTML_MESSAGE)             \
    X(WM_QBX_SHUTDOWN_PROGRESSBAR)          \
    X(WM_QBX_SKILL_LEVEL_CHANGED)           \
    X(WM_QBX_SPLASH_UPDATE)                 \
    X(WM_QBX_START_PROGRESSBAR)             \
    X(WM_QBX_STATUSBAR_ADD_PANE)            \
    X(WM_QBX_STATUSBAR_PROGRESS)            \
    X(WM_QBX_STATUSBAR_REMOVE_PANE)         \
    X(WM_QBX_STATUSBAR_SET_ANIMATION)       \
    X(WM_QBX_STATUSBAR_SET_ICON)            \
    X(WM_QBX_STATUSBAR_SET_TIPTEXT)         \
    X(WM_QBX_STATUSBAR_SHOW)                \
    X(WM_QBX_STEPIT_PROGRESSBAR)            \
    X(WM_QBX_TICKLERBARS_CHANGED)           \
    X(WM_QBX_TRACE_NODE)                    \
    X(WM_UPDATE_DATA_MESSAGE)               \
    X(WM_QB_COPY_NODE)                      \
    X(WM_QB_SAVE_CURRENT_VIEW)

// The names as texts, in order.
#define QBX_MESSAGE_NAME_TEXT(name) #name,
// Each entry becomes a quoted text with a comma after it, and the comma after the last one is
// allowed in an initialiser. The # operator takes the name as written, so the text stays right
// even where a name is itself defined as a macro. The array has no stated size and grows with the
// list. The helper macro is undefined right after use and does not reach the files that include
// this header.
inline constexpr const char* kQBXCommonMessageNames[] = {QBX_COMMON_MESSAGES(QBX_MESSAGE_NAME_TEXT)};
#undef QBX_MESSAGE_NAME_TEXT
// The bytes of the whole array divided by those of one pointer: with 8-byte pointers, three names
// would give 24 / 8 = 3. It follows the list without being edited, and valid indexes run from 0 to
// one less than this.
inline constexpr int kQBXCommonMessageCount = sizeof(kQBXCommonMessageNames) / sizeof(kQBXCommonMessageNames[0]);
