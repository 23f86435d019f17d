// The File menu's work on whole data files: Import... (a data file of the
// previous generation made into a new one, which then opens), Import into
// This File... (its items as one topic of the open file, one undo step, as
// qbx import --into puts them), Export... (the
// current database as a dBASE table or delimited text), Backup... (into the
// series folder of the settings) and Revert to Backup..., Encrypt and
// Decrypt Data File... (the open file closed, processed in place and opened
// again). Each runs the road qbx runs; long work shows progress, an import
// can be cancelled, and a failure is told in one message with the data as
// it was. The frame's answer to an encrypted file's password request is
// here too. User-interface thread only.
#pragma once

#include "platform/ui/cmdtarget.h"
#include "platform/ui/resources.h"

#include <string>
#include <vector>

class CNode;

namespace quillbox {

class CMainFrame;
class CQuillboxApp;

constexpr UINT ID_FILE_IMPORT = 44120;
constexpr UINT ID_FILE_EXPORT = 44121;
constexpr UINT ID_FILE_BACKUP = 44122;
constexpr UINT ID_FILE_REVERT = 44123;
constexpr UINT ID_FILE_ENCRYPT = 44124;
constexpr UINT ID_FILE_DECRYPT = 44125;
constexpr UINT ID_FILE_IMPORT_INTO = 44126;
constexpr UINT ID_FILE_IMPORT_SETTINGS = 44127;

class CDataFileMenuCommands : public CCmdTarget {
public:
    // Both must outlive the commands.
    CDataFileMenuCommands(CQuillboxApp& app, CMainFrame& frame);

    // WM_QBX_REQUEST_PASSWORD: the password of the file at the path (the
    // one just given to Encrypt, else asked); false when none was given.
    bool AnswerPasswordRequest(std::string& pathAndAnswer);

    // The rows of the File menu these commands add.
    static std::vector<MenuTemplate> GetMenuRows();

private:
    void OnImport();
    void OnImportInto();
    void OnImportSettings();
    void OnExport();
    void OnBackup();
    void OnRevert();
    void OnCipher(bool bEncrypt);
    // The open file closed (asked first when changed); false when it stays.
    bool CloseForWork();
    // Opens the file again after the work; the user told when it does not.
    void Reopen(const std::string& path);
    // Whether the file is enciphered on disk, read again only once the file
    // there changed: the menu asks at every idle moment, and reading opens
    // the file's whole directory.
    bool IsEncryptedOnDisk(const std::string& path);

    CQuillboxApp& m_app;
    CMainFrame& m_frame;
    std::string m_sPendingPath;       // the file Encrypt just gave a password
    std::string m_sPendingPassword;
    struct SCipherSeen {
        std::string path;
        std::string stamp;   // device, inode, size and change time; empty: unread
        bool bEncrypted = false;
    } m_cipherSeen;
};

}  // namespace quillbox
