// The roads of a whole data file that both faces take: a data file made
// from one of the previous generation (a failed or cancelled import leaves
// nothing behind), a backup into the series folder of the settings, another
// file (a backup) put in its place, and encryption or decryption in place
// with the copies kept of it protected. Each answers with the sentence the
// user reads when it fails.
// The caller's thread (the user-interface thread of the desktop).
#pragma once

#include "corestore/datafile/QBXEncryptedStorage.h"

#include <functional>
#include <string>
#include <vector>

namespace Brelmont {
class IProgress;
}

namespace qbxhost {

class CHostOptions;

// An item the converter could not take over.
struct SNotConverted {
    std::string kind;
    std::string caption;        // as UTF-8
    std::string parentKind;     // empty when the item had no parent
    std::string parentCaption;
};

struct SImportResult {
    bool bDone = false;
    std::string error;          // why it failed, for the user
    std::string fileId;         // the new file's identifier
    std::vector<SNotConverted> notConverted;
};

// The converter reads the old file into the new data file, which is saved;
// newFile must not exist yet. progress (may be null) is told and asked
// whether to stop.
SImportResult ImportOlderDataFile(const std::string& oldFile, const std::string& newFile,
                                  Brelmont::IProgress* progress);

// The previous generation's settings file carried over: its options into
// the options given, its saved searches as the folders, both written to
// the settings file. Empty when done, else why not.
std::string ImportOlderSettings(CHostOptions& options, const std::string& oldIni);

struct SBackupRun {
    bool bOk = false;
    std::string error;                    // nothing was backed up, and why
    std::vector<std::string> written;     // the backups made
    std::vector<std::string> failures;    // a sentence per failure
};

// Backs the file up as last committed on disk, rotated as the settings say.
// With whileRunning the copy runs on a thread of its own and the function
// is called every few milliseconds until it is over.
SBackupRun BackUpDataFile(const std::string& path, const std::function<void()>& whileRunning = {});

// The other file in the place of the data file, loaded to see that it
// serves; with bKeep the former file takes the other's name. Empty when it
// is done, else why not.
std::string RevertDataFile(const std::string& path, const std::string& from, bool bKeep);

// Why the plain data file at the path is not to be encrypted (it does not
// open as a data file, or it is damaged: recovery reads the items of a
// damaged file only while it is plain); empty when it may be. Loads it.
std::string WhyNotToEncrypt(const std::string& path);

struct SCipherRun {
    bool bDone = false;
    std::string error;
    CEncryptedCopies copies;              // after encrypting: what became of the copies
};

// Enciphers or deciphers every stream of the closed data file; the copies
// kept of a file just encrypted are encrypted too (or removed, or listed as
// clear, as the user answers through the prompt seam).
SCipherRun CipherDataFile(const std::string& path, const std::string& password, bool bEncrypt,
                          EEncryptionScheme eScheme = EEncryptionScheme::Sealed);

}  // namespace qbxhost
