// The process's list of temporary files. It is made at its first use, which
// adopts the files that ended runs left behind: the host uses it at start,
// before it creates the document. At exit it deletes every file still
// listed. Its list file is "tempfiles.lst" in the data folder. One thread at
// a time, in practice the user-interface thread.
#pragma once

#include "wintools/TempList.h"

CTempList& GetTempListInstance();

// Registers a file on the process's list; the list owns the record and
// deletes the file when it is emptied.
void DeleteFileOnExit(const char* pPath);

// Deletes every file on the process's list now.
void DeleteTemporaryFiles();
