/*
 * Supplies what the main window would otherwise load from a resource script: command texts, menus,
 * shortcut keys, tool bars and small pictures. The texts are handed over by a static table when
 * the program's static objects are made; the rest is registered by one function that has to run
 * before the main frame is created. Command ids tie the parts together: the same id names a menu
 * row, its key, its button, its picture and its text. Menu rows that belong to other features are
 * fetched from them and put between the fixed ones.
 */
#include "host/quillbox/QuillboxResources.h"

#include "host/quillbox/DataFileMenu.h"
#include "host/quillbox/DesktopTools.h"
#include "host/quillbox/FindDataFilesDlg.h"
#include "host/quillbox/FormatBar.h"
#include "host/quillbox/EditFindCommands.h"
#include "host/quillbox/FormItemCommands.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/MailMenu.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/SelectorCommands.h"
#include "itempanes/NoteTxWnd.h"
#include "wintools/MfcHelpers.h"

#include "plaintools/StringResources.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/resources.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <string>

namespace quillbox {
namespace {

// Each command text has two parts split by a line break, as MFC expects: the prompt for the status
// bar, then the short tip for a button. For ID_FILE_SAVE these are "Save the open data file" and
// "Save". Rows without a break are plain strings looked up by id. The level names take consecutive
// ids from IDS_TODO_LEVEL_FIRST on, so the offset is the index into kTodoLevelNames.
const SStringResource kStrings[] = {
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_FILE_NEW, "Make a new data file\nNew data file"},
    {ID_FILE_OPEN, "Open a data file\nOpen"},
    {ID_FILE_FIND_DATA_FILES, "Look for data files on the fixed disks and open one\nFind data files"},
    {ID_FILE_SAVE, "Save the open data file\nSave"},
    {ID_FILE_CLOSE, "Close the open data file\nClose"},
    {ID_FILE_PRINT, "Print the current note through the print dialog\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Show the current note's pages as they print\nPrint Preview"},
    {ID_APP_EXIT, "Quit Quillbox; it asks to save changes first\nQuit"},
    {ID_VIEW_TOOLBAR, "Show or hide the tool bar\nTool bar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nStatus bar"},
    {CFormatBar::ID_VIEW_FORMAT_BAR, "Show or hide the formatting tool bar\nFormatting bar"},
    {CNoteTxWnd::ID_CHAR_BOLD, "Make the selection bold, or not bold\nBold"},
    {CNoteTxWnd::ID_CHAR_ITALIC, "Make the selection italic, or not italic\nItalic"},
    {CNoteTxWnd::ID_CHAR_UNDERLINE, "Underline the selection, or take the line away\nUnderline"},
    {CNoteTxWnd::ID_BULLET, "Put bullets before the chosen paragraphs, or take them away\nBullets"},
    {CNoteTxWnd::ID_BULLET_MULTI, "Make the chosen paragraphs a numbered list of levels\nNumbering"},
    {CNoteTxWnd::ID_INDENT_LEFT, "Indent the chosen paragraphs less, or raise their list level\nIndent less"},
    {CNoteTxWnd::ID_INDENT_RIGHT, "Indent the chosen paragraphs more, or lower their list level\nIndent more"},
    {CNoteTxWnd::ID_TEXT_COLOR, "Give the selection the text colour of the button\nText colour"},
    {ID_APP_ABOUT, "Show the program's version\nAbout"},
    {ID_TOOLS_DIALER, "Dial a telephone number through the desktop's telephone program\nDialer"},
    {ID_TOOLS_STOPWATCH, "Show the stopwatch\nStopwatch"},
    {ID_HELP_CHECK_UPDATES, "Look on the update site whether a newer version is published\nCheck for Updates"},
    {ID_EDIT_UNDO, "Take back the last change\nUndo"},
    {ID_EDIT_REDO, "Do again what was taken back\nRedo"},
    {ID_FILE_IMPORT, "Make a new data file from one of the previous generation and open it\nImport"},
    {ID_FILE_IMPORT_INTO, "Put the items of a data file of the previous generation into the open file as one topic\nImport into this file"},
    {ID_FILE_IMPORT_SETTINGS, "Carry the settings and saved searches of the previous generation over\nImport settings"},
    {ID_FILE_EXPORT, "Write the current database into a dBASE table or delimited text\nExport"},
    {ID_FILE_BACKUP, "Copy the data file into the backup folder of the settings\nBackup"},
    {ID_FILE_REVERT, "Put a backup in the place of the data file\nRevert to backup"},
    {ID_FILE_ENCRYPT, "Encrypt the data file with a password\nEncrypt data file"},
    {ID_FILE_DECRYPT, "Turn the encrypted data file back into a plain one\nDecrypt data file"},
    {ID_SEARCH_FIND_ITEMS, "Search the items of the data file and go to one that was found\nFind items"},
    {ID_SEARCH_REPLACE_ITEMS, "Put one text in place of another in the captions and note texts of the data file\nReplace in items"},
    {ID_SEARCH_SHOW_ALL, "Show the whole tree again after a search shown as a filter\nShow all"},
    {ID_MAIL_RECEIVE, "Receive the mail of every account that takes part in receiving from all\nReceive"},
    {ID_MAIL_SEND, "Send the chosen e-mail items\nSend"},
    {ID_MAIL_RECEIVE_AND_SEND, "Receive the mail of all accounts, then send the chosen e-mail items\nReceive and Send"},
    {ID_MAIL_ACCOUNTS, "Make, change or remove mail accounts\nMail accounts"},
    {ID_MAIL_ENCRYPTION_OPTIONS, "Choose the method and password of encryption\nEncryption options"},
    // The account box's entry for the default mail account.
    {609, "Default account"},
    {IDS_TODO_LEVEL_FIRST, kTodoLevelNames[0]},
    {IDS_TODO_LEVEL_FIRST + 1, kTodoLevelNames[1]},
    {IDS_TODO_LEVEL_FIRST + 2, kTodoLevelNames[2]},
    {IDS_TODO_LEVEL_FIRST + 3, kTodoLevelNames[3]},
};
// No function here uses this object: its construction alone hands the table over, separately from
// RegisterResources. It must stay below kStrings, which it is built from.
const CStringTable g_strings(kStrings);

// 16 x 16 pictures: each character a pixel of the palette, '.' clear.
struct Picture {
    // The command the picture belongs to; the icon is registered under this number, the same one
    // the tool bar template lists.
    UINT id;
    // Sixteen strings of at least sixteen characters each, top row first. The drawing loop reads
    // them without checking, so a missing row or one cut short would be read past its end.
    const char* rows[16];
};

// One picture for each of the five commands on the main tool bar. A command added to that bar
// needs an entry here to get a picture from this table, drawn with the characters ColourOf knows.
const Picture kPictures[] = {
    {ID_FILE_NEW,
     {"................", "...#########....", "...#wwwwwww##...", "...#wwwwwww#w#..", "...#wwwwwww####.",
      "...#wwwwwwwwww#.", "...#wwwwwwwwww#.", "...#wwwwwwwwww#.", "...#wwwwwwwwww#.", "...#wwwwwwwwww#.",
      "...#wwwwwwwwww#.", "...#wwwwwwwwww#.", "...#wwwwwwwwww#.", "...#wwwwwwwwww#.", "...############.",
      "................"}},
    {ID_FILE_OPEN,
     {"................", "................", "..#####.........", ".#yyyyy#........", ".#yyyyyy######..",
      ".#yyyyyyyyyyy#..", ".#yy##########.#", ".#y#oooooooooo#.", ".#y#oooooooooo#.", ".##oooooooooo#..",
      ".##oooooooooo#..", ".#oooooooooo#...", ".############...", "................", "................",
      "................"}},
    {ID_FILE_SAVE,
     {"................", ".##############.", ".#b#wwwwwwww#b#.", ".#b#wwwwwwww#b#.", ".#b#wwwwwwww#b#.",
      ".#b#wwwwwwww#b#.", ".#b##########b#.", ".#bbbbbbbbbbbb#.", ".#bb########bb#.", ".#bb#gg#ggg#bb#.",
      ".#bb#gg#ggg#bb#.", ".#bb#gg#ggg#bb#.", ".#bb#ggggggg#b#.", ".##############.", "................",
      "................"}},
    {ID_SEARCH_FIND_ITEMS,
     {"................", "....#####.......", "...#wwwww#......", "..#wwwwwww#.....", ".#wwwwwwwww#....",
      ".#wwwwwwwww#....", ".#wwwwwwwww#....", ".#wwwwwwwww#....", "..#wwwwwww#.....", "...#wwwww##.....",
      "....#####.##....", "...........##...", "............##..", ".............##.", "..............#.",
      "................"}},
    {ID_MAIL_RECEIVE_AND_SEND,
     {"................", "................", "................", ".##############.", ".#w#wwwwwwww#w#.",
      ".#ww#wwwwww#ww#.", ".#www#wwww#www#.", ".#wwww#ww#wwww#.", ".#wwwww##wwwww#.", ".#wwwwwwwwwwww#.",
      ".#wwwwwwwwwwww#.", ".#wwwwwwwwwwww#.", ".##############.", "................", "................",
      "................"}},
};

// Maps a palette character to its colour. Any character not listed comes out black, so a typing
// slip in a picture shows as a black dot. The clear '.' lands there too, but the caller makes that
// pixel transparent and does not use the colour.
COLORREF ColourOf(char c)
{
    switch (c) {
    case '#': return RGB(40, 40, 40);
    case 'w': return RGB(255, 255, 255);
    case 'y': return RGB(240, 200, 60);
    case 'o': return RGB(250, 225, 120);
    case 'b': return RGB(40, 80, 170);
    case 'g': return RGB(190, 190, 190);
    default: return RGB(0, 0, 0);
    }
}

// Builds the menu in three groups: the fixed file commands, the rows of the data file commands,
// then printing and quitting. An empty text with id 0 and MF_SEPARATOR is a dividing line. The
// letter after '&' is the key that picks the row in the open menu, which is why Print Preview
// marks its "v": the "P" belongs to Print.
MenuTemplate FileMenu()
{
    std::vector<MenuTemplate> items = {{"&New...", ID_FILE_NEW},
                                       {"&Open...", ID_FILE_OPEN},
                                       {"Find &Data Files...", ID_FILE_FIND_DATA_FILES},
                                       {"&Save", ID_FILE_SAVE},
                                       {"&Close", ID_FILE_CLOSE},
                                       {"", 0, MF_SEPARATOR}};
    // The rows are moved out of the list, which therefore has to be one made for this call and not
    // a shared one.
    for (MenuTemplate& row : CDataFileMenuCommands::GetMenuRows())
        items.push_back(std::move(row));
    // Added after the fetched rows, so that Quit stays the last entry however many of those there
    // are.
    for (MenuTemplate row : std::vector<MenuTemplate>{{"", 0, MF_SEPARATOR},
                                                      {"&Print...", ID_FILE_PRINT},
                                                      {"Print Pre&view", ID_FILE_PRINT_PREVIEW},
                                                      {"", 0, MF_SEPARATOR},
                                                      {"&Quit", ID_APP_EXIT}})
        items.push_back(std::move(row));
    // A submenu has no command of its own: its id is 0, and MF_POPUP marks that the list of rows
    // belongs to it.
    return MenuTemplate("&File", 0, MF_POPUP, std::move(items));
}

MenuTemplate ViewMenu()
{
    std::vector<MenuTemplate> items = {{"&Tool Bar", ID_VIEW_TOOLBAR},
                                       {"&Formatting Bar", CFormatBar::ID_VIEW_FORMAT_BAR},
                                       {"&Status Bar", ID_VIEW_STATUS_BAR}};
    // The browse rows follow the three bar switches directly, without a separator added here.
    for (MenuTemplate& row : GetBrowseMenuRows())
        items.push_back(std::move(row));
    return MenuTemplate("&View", 0, MF_POPUP, std::move(items));
}

MenuTemplate HelpMenu()
{
    // The rows of the desktop tools come first, so that About closes the menu behind its own
    // separator.
    std::vector<MenuTemplate> items = CDesktopTools::GetHelpMenuRows();
    items.push_back({"", 0, MF_SEPARATOR});
    items.push_back({"&About Quillbox...", ID_APP_ABOUT});
    return MenuTemplate("&Help", 0, MF_POPUP, std::move(items));
}

}  // namespace

// The application calls this before it creates the main frame, which needs the templates by then.
// Menu, keys and main tool bar share the number IDR_MAINFRAME and are told apart by their kind, as
// in a resource script, where one number gives a frame all its parts.
void RegisterResources()
{
    HMODULE module = AfxGetInstanceHandle();
    // The order of this list is the order on the menu bar: File, Edit, View, Search, Mail, Tools,
    // Help. Text after a tab, such as "Ctrl+Shift+F", is only shown beside the row; the key itself
    // works through the accelerator table below, so a change has to be made in both places.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(IDR_MAINFRAME),
                         {FileMenu(),
                          GetEditMenu(),
                          ViewMenu(),
                          {"&Search", 0, MF_POPUP,
                           {{"&Find Items...\tCtrl+Shift+F", ID_SEARCH_FIND_ITEMS},
                            {"&Replace in Items...\tCtrl+Shift+H", ID_SEARCH_REPLACE_ITEMS},
                            {"Show &All", ID_SEARCH_SHOW_ALL}}},
                          GetMailMenu(),
                          {"&Tools", 0, MF_POPUP, CDesktopTools::GetToolsMenuRows()},
                          HelpMenu()});
    // With FVIRTKEY the key is a virtual-key code, which for letters equals the capital letter, so
    // 'N' with FCONTROL means Ctrl+N whatever the state of Caps Lock. The Shift flag has to match
    // as well: Ctrl+Shift+F is the item search, and plain Ctrl+F is not in this list. The list
    // passes through WithFindAccelerators before it is registered. Ids are narrowed to WORD, the
    // width of a command in an accelerator entry, so they must fit in 16 bits.
    RegisterAcceleratorTemplate(module, MAKEINTRESOURCE(IDR_MAINFRAME), WithFindAccelerators(
                                {{FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(ID_FILE_NEW)},
                                 {FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(ID_FILE_OPEN)},
                                 {FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(ID_FILE_SAVE)},
                                 {FVIRTKEY | FCONTROL, 'W', static_cast<WORD>(ID_FILE_CLOSE)},
                                 {FVIRTKEY | FCONTROL, 'Q', static_cast<WORD>(ID_APP_EXIT)},
                                 {FVIRTKEY | FCONTROL, 'Z', static_cast<WORD>(ID_EDIT_UNDO)},
                                 {FVIRTKEY | FCONTROL, 'Y', static_cast<WORD>(ID_EDIT_REDO)},
                                 {FVIRTKEY | FCONTROL | FSHIFT, 'F', static_cast<WORD>(ID_SEARCH_FIND_ITEMS)},
                                 {FVIRTKEY | FCONTROL | FSHIFT, 'H', static_cast<WORD>(ID_SEARCH_REPLACE_ITEMS)},
                                 {FVIRTKEY, VK_F9, static_cast<WORD>(ID_MAIL_RECEIVE_AND_SEND)},
                                 {FVIRTKEY | FALT, VK_LEFT, static_cast<WORD>(ID_BROWSE_BACK)},
                                 {FVIRTKEY | FALT, VK_RIGHT, static_cast<WORD>(ID_BROWSE_FORWARD)}}));
    RegisterSelectorMenus(module);
    RegisterFormMenus(module);
    // The 0 stands for a gap between buttons, so this bar has five buttons in groups of three and
    // two. The size of 16 by 16 matches the pictures drawn below.
    RegisterToolBarTemplate(module, MAKEINTRESOURCE(IDR_MAINFRAME),
                            ToolBarTemplate{16, 16, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_SEARCH_FIND_ITEMS, ID_MAIL_RECEIVE_AND_SEND}});
    // The format bar has its own number and lists its buttons itself, so a button is added there
    // and not here.
    RegisterToolBarTemplate(module, MAKEINTRESOURCE(CFormatBar::IDR_FORMATBAR),
                            ToolBarTemplate{16, 16, CFormatBar::GetButtons()});
    // The pictures as PNG files of our own, transparent where they show '.'.
    for (const Picture& picture : kPictures) {
        // The format needs an alpha channel for the clear pixels. A new QImage starts with
        // undefined contents, so the loops have to set all 256 pixels, the clear ones included.
        QImage image(16, 16, QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The row comes first and the column second, while setPixel takes them the other
                // way round, as x and y.
                const char c = picture.rows[y][x];
                const COLORREF colour = ColourOf(c);
                // The colour is taken apart and put together again because the two types order
                // their bytes differently: yellow, 240, 200, 60, is 0x003CC8F0 as a COLORREF but
                // 0xFFF0C83C as a QRgb. Passing the number straight on would swap red and blue.
                // The clear pixel has alpha 0, the others are fully opaque.
                image.setPixel(x, y, c == '.' ? qRgba(0, 0, 0, 0)
                                              : qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
            }
        }
        QByteArray bytes;
        // The buffer writes into the byte array declared before it, which therefore outlives it.
        // It has to be open for writing before the image is saved into it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The length is passed along because PNG data contains zero bytes and cannot be measured
        // as a string. The array lives only until the end of this turn of the loop, and the
        // pointer with it.
        RegisterIcon(module, MAKEINTRESOURCE(picture.id), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
}

}  // namespace quillbox
