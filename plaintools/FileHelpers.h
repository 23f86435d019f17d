// Files deleted at the next start, clearing an attachment folder, moving a
// conversion library's temporary files, and the message of a failed file
// operation. User-interface thread.
#pragma once

#include "platform/wintypes/hresult.h"

#include <string>

// Appends the path to "FilesToDeleteOnStart" under the program key (paths
// joined by CR), read and written back as one step under the registry
// store's lock; a failed write is asserted ("bWriteOk").
void DeleteFileOnNextStartIfExists(const std::string& path);

// Deletes every listed file that exists and lies in one of the program's
// own folders (settings, data, the "DataPath" folder, the private temporary
// folder), then removes the value. A listed path elsewhere is left alone
// (and traced); a file that cannot be deleted is not listed again.
void DeleteFilesOnStart();

// Deletes the folder with its whole tree (outright: it holds the program's
// copies of attachments).
void DeleteAttachmentFiles(const std::string& folder);

// Moves the files "HTS*.tmp" and "HTS_tmp*.*" of the current folder into the
// target folder (created when missing), renaming on a collision.
void DeleteHTSTempFiles(const std::string& targetFolder);

// Shows the message of a failed file operation (OK box, the program's
// caption): the prefix, the file name and a sentence chosen by the low 16
// bits of the code, then the description of the thread's pending error
// object when it has one (e.g. what the compound-file reader found damaged),
// then "Error code: 0x…". The error object is taken: once shown it cannot
// describe a later failure. Nothing for a code that is not negative.
void FileError(const char* prefix, const char* fileName, HRESULT code);
