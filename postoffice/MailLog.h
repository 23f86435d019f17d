// CMailLog: the record of which messages of a POP3 account were received,
// by the server's unique IDs, each with the time (seconds since 1970, 64
// bits) it was first recorded. An account folder keeps two: "mail" (what was
// received from the server) and "unsaved" (what was received but not yet
// saved into a data file). The file, folder + name + ".log", holds one line
// per entry in UID byte order: the UID, a blank, the time in decimal, a line
// feed. One thread uses a log at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CMailLog {
public:
    CMailLog() = default;
    explicit CMailLog(std::string folder) : m_sFolder(std::move(folder)) {}

    // The folder, ending in a separator; set before any Load or Save.
    void SetFolder(const std::string& folder) { m_sFolder = folder; }
    const std::string& GetFolder() const { return m_sFolder; }

    // Replaces the entries by the file's. A missing file is an empty log
    // (true); an unreadable one leaves the log empty (false). Reading stops
    // at the first line without a blank or a number; what came before stays.
    bool Load(const std::string& name);
    // Writes the file beside itself and renames it over the old one, so a
    // cut-short save leaves the last good log. False when it cannot.
    bool Save(const std::string& name) const;
    // Adds the entry to the file's end and makes it durable (unless the
    // caller flushes later, bSync false), without rewriting the rest: a
    // later line wins when the file is read. A last line a crash cut short
    // (no line feed) is cut off first, so that it cannot run into the new
    // one. False when it cannot.
    bool Append(const std::string& name, const std::string& uid, std::int64_t time, bool bSync = true) const;
    // The entries of a log file's bytes, and the bytes of the entries.
    void ReadBytes(const std::string& bytes);
    std::string GetBytes() const;
    // The path of the log of that name.
    std::string GetPath(const std::string& name) const { return m_sFolder + name + ".log"; }

    // The entry gets the wall clock's time (a present UID the new time).
    void Add(const std::string& uid);
    void Add(const std::string& uid, std::int64_t time) { m_entries[uid] = time; }
    void Remove(const std::string& uid) { m_entries.erase(uid); }
    bool Contains(const std::string& uid) const { return m_entries.count(uid) != 0; }
    // The entry's time, 0 when absent.
    std::int64_t GetTime(const std::string& uid) const;
    // Drops every entry whose UID the other log does not hold.
    void Synchronize(const CMailLog& other);
    void Clear() { m_entries.clear(); }
    bool IsEmpty() const { return m_entries.empty(); }
    size_t GetCount() const { return m_entries.size(); }
    const std::map<std::string, std::int64_t>& GetEntries() const { return m_entries; }

    // Seconds since 1970 of the installed wall clock.
    static std::int64_t Now();

private:
    std::string m_sFolder;
    std::map<std::string, std::int64_t> m_entries;
};
