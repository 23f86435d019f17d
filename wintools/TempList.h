// Temporary files: a CTempFile records one file that the program made for
// a while, and deletes it when the record is destroyed. A CTempList holds
// the records in order of registration and mirrors them into a list file,
// so that a run that ends without emptying its list (a crash, a kill) leaves
// the paths for the next start, which adopts and later deletes them.
//
// Only files in the private temporary folder (xdg::GetPrivateTempFolder) or
// below it are ever deleted, whatever a list file says; a file in a
// sub-folder of it takes that sub-folder with it.
//
// Several processes may share one list file (qbx beside quillbox). Each
// line names the process that owns the file; a list adopts only the lines
// of processes that are no longer running, and rewrites only its own lines.
// List file, UTF-8 text, no header, one line per record in list order:
//
//   | field | form                                                          |
//   |-------|---------------------------------------------------------------|
//   | pid   | decimal process id of the owner                               |
//   | ' '   |                                                               |
//   | start | decimal start time of the owner: field 22 of /proc/<pid>/stat |
//   | ' '   |                                                               |
//   | path  | the full path; '%', bytes below 32 and 127 written as %XX     |
//   | CR LF |                                                               |
//
// Lines that do not parse, and files above 16 MiB, are ignored. Every
// change holds an fcntl lock on "<list file>.lock" while it reads the file,
// writes the new list beside it and renames that over the list file.
//
// Not locked within a process: a list and its records are used by one
// thread at a time, in practice the user-interface thread. One list per
// list file per process.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

class CTempFile;
class CTempList;

using TempListPosition = std::list<CTempFile*>::iterator;

class CTempFile {
public:
    // Records the path and its modification time, and joins the list. A
    // record still in its list when the list is emptied is freed with
    // delete, so records are made with new.
    CTempFile(const char* pPath, CTempList* pList);
    // Deletes the file (Remove) and leaves the list.
    virtual ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    // Stores the path and records its modification time (0 when the file's
    // status cannot be read).
    void SetPath(const char* pPath);
    // Records the file's current modification time (0 when it is gone).
    virtual void UpdateTemp();
    // -1 when the file's status cannot be read, 1 when it was modified
    // after the recorded time, else 0.
    int WasModified() const;
    bool FileExists() const;
    // Deletes the file when its full path lies in the private temporary
    // folder or below, and with it the folder it lies in when that is below the
    // temporary folder. Failures are ignored. The record stays listed.
    void Remove();

    const std::string& GetPath() const { return m_csPath; }
    CTempList* GetList() const { return m_pList; }
    const std::optional<TempListPosition>& GetPos() const { return m_pos; }
    void SetList(CTempList* pList, std::optional<TempListPosition> pos);

    // The path's length, plus 24 for the record when the flag is set.
    virtual unsigned GetMemSizeEstimate(bool bIncludeSelf) const;

private:
    // Not UpdateTemp: a derived record's UpdateTemp does more than that.
    void RecordTime();

    std::optional<TempListPosition> m_pos;   // where the record stands in m_pList
    CTempList* m_pList = nullptr;
    std::string m_csPath;
    std::int64_t m_nTime = 0;                // modification time, seconds since 1970
};

class CTempList {
public:
    // Adopts, from the list file, the records of processes that are no
    // longer running.
    explicit CTempList(const std::string& listFile);
    // RemoveAll: every registered file is deleted.
    ~CTempList();
    CTempList(const CTempList&) = delete;
    CTempList& operator=(const CTempList&) = delete;

    // Appends a record that is in no list and saves (unless the save lock
    // is held).
    void Add(CTempFile* pTemp);
    // Takes this list's record out and saves (unless the save lock is
    // held); the file is not touched.
    void Remove(CTempFile* pTemp);
    // Destroys every record, which deletes its file, then saves once.
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_records.size()); }

    // Writes this process's records to the list file, keeping the lines of
    // other processes. A failed write is asserted and leaves the old file.
    void SaveTempFiles();
    // SaveTempFiles when the save lock held back an addition or removal
    // since the list file was last written (or its write failed): a hold
    // over work that made no temporary file costs no write and no flush.
    void SaveHeldBack();

    // Turns a file name into a path in the private temporary folder that
    // names nothing existing ("name.ext", else "name0.ext", "name1.ext"
    // ...); empty when all are taken. Creates nothing. Raises CQBXException
    // when the temporary folder cannot be used.
    void GetUniqueFileName(std::string& fileName);

    // While above 0, adding and removing records does not rewrite the list
    // file; the caller that brings it back to 0 calls SaveTempFiles.
    int m_nSaveLockCount = 0;

protected:
    CTempFile* GetFirst() const { return m_records.empty() ? nullptr : m_records.front(); }
    // Adopts the lines of processes that are no longer running.
    void LoadTempFiles();
    // Adopts each path as a new record.
    void AppendTempFiles(const std::vector<std::string>& paths);

private:
    // Writes the other processes' lines (as read) and this process's
    // records; the caller holds the file lock.
    void WriteListFile(const std::vector<std::string>& otherLines);

    std::list<CTempFile*> m_records;   // owned
    std::string m_csListFile;
    bool m_bHeldBack = false;          // the list file lacks a change
};
