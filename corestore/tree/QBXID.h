// CQBXID: the identifier of every item of the model and of every record
// that refers to items. A 16-byte value, copied freely and used as the key
// of ordered maps (its order is the byte order of the GUID in memory) and
// of hash tables (CQBXIDHash). No shared state: any thread may use its own
// values.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>

class CIniFile;

class CQBXID {
public:
    // The null identifier (all 16 bytes zero).
    CQBXID() = default;
    explicit CQBXID(const GUID& guid) : m_guid(guid) {}
    // Null, then SetIDString; a text that does not parse asserts "bOk"
    // (source "QBXID") and leaves the null identifier.
    explicit CQBXID(const std::string& text);

    // A new random value. The generator's result is not examined: it fails
    // only when the system has no random source at all.
    void Create();

    bool IsNull() const { return m_guid.IsNull(); }
    void SetNull() { m_guid = GUID_NULL; }

    bool operator==(const CQBXID& other) const { return m_guid == other.m_guid; }
    bool operator!=(const CQBXID& other) const { return !(m_guid == other.m_guid); }
    // Byte order of the in-memory layout, each byte unsigned, from the first:
    // Data1 0x00000001 sorts after Data1 0x00000100, since the low byte of
    // Data1 comes first. Every map and stored order of identifiers uses it.
    bool operator<(const CQBXID& other) const { return (m_guid <=> other.m_guid) < 0; }

    const GUID& GetGuid() const { return m_guid; }
    operator const GUID&() const { return m_guid; }

    // The braced upper-case text, e.g. "{00000000-0000-0000-0000-000000000000}"
    // for the null identifier. Raises CQBXException (source "QBXID") when the
    // text cannot be made (no memory for it).
    std::string GetIDString() const;
    // Reads the braced text (digits in either case). True on success; on
    // failure the identifier is null, so that it names no item.
    bool SetIDString(const std::string& text);

    // Storing: the braced text under the key of the current section (never
    // left out, even for the null identifier). Loading: a missing or empty
    // value gives the null identifier, any other is read by SetIDString.
    void ReadWriteINI(CIniFile& ini, const char* key);

    // The shared null identifier that comparisons use.
    static const CQBXID s_NullID;

private:
    GUID m_guid;
};

// The hash of identifiers for hash tables. Identifiers come from files, so
// the hash is keyed by a random value of the process: a file cannot choose
// identifiers that all fall into one bucket.
struct CQBXIDHash {
    std::size_t operator()(const CQBXID& id) const noexcept;
};
