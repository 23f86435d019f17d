// Small pieces of the old item model: the process-wide list of temporary
// objects and the temporary file that records its modification time; the
// stripping of commands from old note text; flag and range checks; a new
// empty old topic; the report of file errors; a path in the temporary
// folder; a font description; hexadecimal text of bytes and back; and the
// array of doubles that old columns store. The temporary list is used from
// the converting thread only.
#pragma once

#include "platform/mfcfile/afxarchive.h"
#include "platform/wintypes/logfont.h"

#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace old_qb {

class CCollectionData;
class CTempList;

class CTemp {
public:
    // Enters the process-wide list.
    CTemp();
    virtual ~CTemp();
    CTemp(const CTemp&) = delete;
    CTemp& operator=(const CTemp&) = delete;
    // Refreshes what the object records about its temporary.
    virtual void UpdateTemp() {}
    CTempList* GetList() const;
};

class CTempList {
public:
    // Every entry that holds the temporary goes; the temporary itself stays.
    void Remove(CTemp* pTemp);
    void UpdateAll();
    std::size_t GetCount() const { return m_temps.size(); }
    void Add(CTemp* pTemp) { m_temps.push_back(pTemp); }

private:
    std::list<CTemp*> m_temps;
};

// The one list.
CTempList& GetTempList();

class CTempFile : public CTemp {
public:
    ~CTempFile() override;
    // Keeps the path and the file's modification time (0 when missing).
    void SetPath(const char* pPath);
    void UpdateTemp() override;
    const std::string& GetPath() const { return m_strPath; }
    std::int64_t GetModificationTime() const { return m_tModified; }

private:
    std::string m_strPath;
    std::int64_t m_tModified = 0;
};

// Little-endian 32-bit values of old records.
inline std::uint32_t GetLe32(const BYTE* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutLe32(BYTE* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Rewrites old note text in place: commands (0x01 to 0x02) and the end
// byte 0x17 go, a comment command leaves its description; true when a
// command was found.
bool ReplaceCommentCommands(std::string& text);
// Equal but for the case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);
// 0x80040000 is always set; a flag without the top bit is tested in the
// first word, one with it (without the bit) in the second.
bool TestFlagPair(std::uint32_t flag, std::uint32_t first, std::uint32_t second);
// 0 to 17 as they are; anything else (asserting) 16, no colour.
int ConvertCaptionColor(int oldColor);
// 0 to 4 as they are; anything else (asserting) 0.
int CheckRange5(int value);
// A new, empty old topic (the caller's).
CCollectionData* CreateTopic();
// Tells the user of a file error: the prefix, then the cause's text with
// "%s" as the file name.
void ReportFileError(const char* prefix, const char* fileName, const CFileException* e);
// The path becomes the private temporary folder with the path's file name;
// a new unique name when that one is taken.
void MakeTempFilePath(std::string& path);
// Clears the font, then face, size (points at pixels per inch), weight 400
// and the default character set.
void MakeLogFont(LOGFONTA& font, const char* face, int points, int pixelsPerInch);
// Two upper-case hexadecimal digits per byte, high first.
std::string BytesToHex(const BYTE* bytes, std::size_t count);
// count pairs of digits into bytes; only upper-case digits read right.
// Returns how many characters were taken.
std::size_t HexToBytes(const std::string& text, BYTE* bytes, std::size_t count);

// The array of doubles of old numeric and currency columns: a u16 count and
// that many 8-byte doubles.
class CDoubleArray : public CObject {
public:
    void Serialize(CArchive& ar) override;
    void SetSize(int size, int growBy = -1);
    int GetSize() const { return static_cast<int>(m_values.size()); }
    double& operator[](int i) { return m_values[static_cast<std::size_t>(i)]; }

private:
    std::vector<double> m_values;
    int m_nGrowBy = 1;
};

}  // namespace old_qb
