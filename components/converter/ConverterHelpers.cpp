/*
 * Supports the reading of old items with a registry of live temporaries and small conversions that
 * keep no state of their own. A temporary registers in its constructor and leaves in its
 * destructor, so a refresh of the registry calls each registered object through its virtual
 * update. Out-of-range numbers become fixed fallbacks, while the text and path helpers rewrite
 * their argument in place. The array serializer handles both directions, and its read side sizes
 * the storage before filling it.
 */
#include "components/converter/ConverterHelpers.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/elements/CollectionData.h"
#include "platform/fsutil/filesystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "plaintools/FileSystem.h"
#include "plaintools/FontUtils.h"
#include "plaintools/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace old_qb {

CTemp::CTemp()
{
    GetTempList().Add(this);
}

CTemp::~CTemp()
{
    // Without this, UpdateAll would later call through a dangling pointer.
    GetTempList().Remove(this);
}

CTempList* CTemp::GetList() const
{
    return &GetTempList();
}

void CTempList::Remove(CTemp* pTemp)
{
    QBX_ASSERT(this == pTemp->GetList());
    m_temps.remove(pTemp);
}

void CTempList::UpdateAll()
{
    // An UpdateTemp override must not destroy its own object: that would erase the list node the
    // loop stands on.
    for (CTemp* temp : m_temps)
        temp->UpdateTemp();
}

CTempList& GetTempList()
{
    // The list is never deleted, so a temporary destroyed during static destruction can still
    // remove itself.
    static CTempList* list = new CTempList;
    return *list;
}

CTempFile::~CTempFile() = default;

void CTempFile::SetPath(const char* pPath)
{
    QBX_ASSERT(nullptr != pPath);
    m_strPath = pPath ? pPath : "";
    UpdateTemp();
}

void CTempFile::UpdateTemp()
{
    fsutil::FileStatus status;
    // Dividing by 1000000000 drops finer differences, so two changes within one such unit record
    // the same time. A failed status query also gives 0.
    m_tModified = fsutil::GetFileSystem().GetStatus(m_strPath, true, &status) == 0 ? status.modified / 1000000000 : 0;
}

// Copies what stays into a second string. For 'a', 0x01, "CN", one skipped character, "Hi", 0x03,
// "note", 0x02, 'b' the result is "aHib"; with another letter in place of the N it is "anoteb".
bool ReplaceCommentCommands(std::string& text)
{
    std::string result;
    result.reserve(text.size());
    bool found = false;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        // Dropping this byte does not count as a command, so the text can change although the
        // result is false.
        if (c == 0x17) {
            ++i;
            continue;
        }
        if (c != 0x01) {
            result.push_back(c);
            ++i;
            continue;
        }
        std::size_t end = text.find('\x02', i + 1);
        if (i + 1 < text.size() && text[i + 1] == 'C') {
            // The comment's description: its visible text.
            std::size_t split = text.find('\x03', i + 4);
            const bool shown = i + 2 < text.size() && text[i + 2] == 'N';
            std::size_t stop = end == std::string::npos ? text.size() : end;
            if (shown) {
                std::size_t to = split != std::string::npos && split < stop ? split : stop;
                if (i + 4 < to)
                    result.append(text, i + 4, to - i - 4);
            } else if (split != std::string::npos && split < stop) {
                result.append(text, split + 1, stop - split - 1);
            }
        }
        QBX_ASSERT(end != std::string::npos);
        // A command without its 0x02 takes the rest of the text, which also ends the loop.
        i = end == std::string::npos ? text.size() : end + 1;
        found = true;
    }
    text = std::move(result);
    return found;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool TestFlagPair(std::uint32_t flag, std::uint32_t first, std::uint32_t second)
{
    if (flag == 0x80040000u)
        return true;
    // The top bit selects the word and is masked off before the test: 0x80000004 against a second
    // word of 6 gives 4, so true, whatever the first word holds.
    if (flag & 0x80000000u)
        return ((flag & ~0x80000000u) & second) != 0;
    return (flag & first) != 0;
}

int ConvertCaptionColor(int oldColor)
{
    if (oldColor >= 0 && oldColor <= 17)
        return oldColor;
    QBX_ASSERT(false);
    return 16;
}

int CheckRange5(int value)
{
    if (value >= 0 && value <= 4)
        return value;
    QBX_ASSERT(false);
    return 0;
}

CCollectionData* CreateTopic()
{
    return new CCollectionData;
}

void ReportFileError(const char* prefix, const char* fileName, const CFileException* e)
{
    QBX_ASSERT(fileName != nullptr);
    // A cause of none shows no box, whereas a null exception still shows the prefix when there is
    // one.
    if (e && e->m_cause == CFileException::none)
        return;
    std::string message = prefix ? prefix : "";
    std::string text;
    if (e) {
        switch (e->m_cause) {
        case CFileException::fileNotFound:
        case CFileException::badPath:
            text = "%s\nThe path is not valid.";
            break;
        case CFileException::tooManyOpenFiles:
            text = "%s\nToo many files are open.\nPlease, close other files to use this file.";
            break;
        case CFileException::accessDenied:
        case CFileException::sharingViolation:
            text = "%s\nUnable to access. It is read-only or opened by someone else.";
            break;
        case CFileException::diskFull:
            text = "%s\nThe disk is full.";
            break;
        default:
            text = "%s\nFailed to read or write the file.";
            break;
        }
    }
    message += text;
    ReplaceString(message, "%s", fileName ? fileName : "", 0, 1);
    if (!message.empty())
        AfxMessageBox(message.c_str());
}

void MakeTempFilePath(std::string& path)
{
    std::string folder = xdg::GetPrivateTempFolder();
    // The path is input and output: its file name must be taken here, before the assignment below
    // replaces it.
    std::string candidate = folder + "/" + FileSystem::ExtractFile(path);
    if (FileExists(candidate.c_str()))
        candidate = FileSystem::GetTempFileNameA();
    path = candidate;
}

void MakeLogFont(LOGFONTA& font, const char* face, int points, int pixelsPerInch)
{
    font = LOGFONTA{};
    // A negative height asks for the character height instead of the cell height. Adding 36, half
    // of 72, rounds to the nearest pixel: 10 points at 96 pixels per inch give (960 + 36) / 72 =
    // 13, stored as -13.
    font.lfHeight = -static_cast<LONG>((static_cast<long long>(points) * pixelsPerInch + 36) / 72);
    font.lfWeight = 400;
    font.lfCharSet = 1;
    // A face name longer than the field is cut, and the terminator is kept.
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", face ? face : "");
}

std::string BytesToHex(const BYTE* bytes, std::size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xF]);
    }
    return text;
}

std::size_t HexToBytes(const std::string& text, BYTE* bytes, std::size_t count)
{
    auto digit = [](char c) { return c < 'A' ? c - '0' : c - 'A' + 10; };
    std::size_t at = 0;
    // Stops at count bytes or when no full pair is left. "A1B" with a count of 2 stores 0xA1,
    // returns 2 and leaves the second byte as it was, so a caller detects short text by comparing
    // the result with twice the count.
    for (std::size_t i = 0; i < count && at + 1 < text.size(); ++i, at += 2) {
        QBX_ASSERT(std::isalnum(static_cast<unsigned char>(text[at])) &&
                   std::isalnum(static_cast<unsigned char>(text[at + 1])));
        // A lower-case letter counts as a letter digit beyond 15.
        bytes[i] = static_cast<BYTE>(digit(text[at]) * 16 + digit(text[at + 1]));
    }
    return at;
}

void CDoubleArray::SetSize(int size, int growBy)
{
    QBX_ASSERT(size >= 0);
    if (growBy >= 0)
        m_nGrowBy = growBy;
    // Size 0 also gives the memory back; other sizes keep the leading values and fill new places
    // with 0.0.
    if (size <= 0) {
        m_values.clear();
        m_values.shrink_to_fit();
        return;
    }
    m_values.resize(static_cast<std::size_t>(size));
}

void CDoubleArray::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CDoubleArray::Serialize");
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(m_values.size());
        for (double v : m_values)
            ar << v;
    } else {
        WORD count = 0;
        ar >> count;
        // The elements must exist before the loop reads into them by reference. The -1 leaves the
        // growth step alone, and a count of 0 reads nothing further.
        SetSize(count, -1);
        for (double& v : m_values)
            ar >> v;
    }
    QBX_CONVLOG("Finished CDoubleArray::Serialize");
}

}  // namespace old_qb
