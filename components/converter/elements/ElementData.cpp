/*
 * Reads, writes and converts the data that items of the old files have in common. Serialize picks
 * one of three readers by archive version, and they bring different record layouts into the same
 * members and flag words. On import, ConvertOut fills a node of the current document and enters
 * the pair in ConvertMap; ConvertOutContexts and ConvertOutRecycleInfo look nodes up there, so
 * they have to run after it. Export goes from ConvertIn and ConvertInRecycleInfo to Store. State
 * shared between items, such as maps, default places and the attachment list, lives in the
 * converter parameters.
 */
#include "components/converter/elements/ElementData.h"

#include "components/converter/ConverterHelpers.h"
#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/Attachments.h"
#include "components/converter/elements/CollectionData.h"
#include "components/converter/elements/ElemTickler.h"
#include "components/converter/elements/FileData.h"
#include "components/converter/elements/PalmData.h"
#include "components/converter/elements/SyncData.h"
#include "components/converter/elements/RecycleBinData.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/NodeContext.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/managers/Templates.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/search/Folder.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/OurColor.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/codepage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <random>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CElementData, CObject, 0)

namespace {

constexpr char kSuppliedTopics[] = "Supplied Topics";
constexpr char kSuppliedTopicsConverted[] = "Supplied Topics (converted from previous version)";

// BYTE and WORD flags widen to 32 unsigned bits without a sign, so one test serves all the flag
// words, bit 31 included.
bool Bit(std::uint32_t word, int bit)
{
    return ((word >> bit) & 1u) != 0;
}

template <class T>
void Assign(T& word, T mask, bool on)
{
    // The casts bring the result back to T, since arithmetic on a WORD is done in int.
    word = on ? static_cast<T>(word | mask) : static_cast<T>(word & ~mask);
}

// Replaces one bit field and leaves the rest of the word alone. The mask is applied after the
// shift, so a value too wide for the field is cut instead of spilling into its neighbours: mask
// 0x1F00, shift 8 and value 0x23 give 0x2300 & 0x1F00 = 0x0300.
void AssignBits(DWORD& word, DWORD mask, int shift, DWORD value)
{
    word = (word & ~mask) | ((value << shift) & mask);
}

void ReadShortRect(CArchive& ar, RECT& rect)
{
    // The coordinates are read as signed 16-bit values and then widened, so a stored 0xFFFF
    // becomes -1 and not 65535.
    SHORT l = 0, t = 0, r = 0, b = 0;
    ar >> l >> t >> r >> b;
    rect = RECT{l, t, r, b};
}

void ReadShortPoint(CArchive& ar, POINT& point)
{
    SHORT x = 0, y = 0;
    ar >> x >> y;
    point = POINT{x, y};
}

// The reverse: the local date and time as seconds; 0 when invalid.
LONG SecondsOfLocalOleTime(const COleDateTime& value)
{
    std::int64_t t = 0;
    // The result has to fit the signed 32-bit time fields of the old record. A time before 1970 or
    // after January 2038 therefore becomes 0, the same as an invalid one.
    if (!SecondsOfLocalTime(value, t) || t < 0 || t > 0x7FFFFFFF)
        return 0;
    return static_cast<LONG>(t);
}

}  // namespace

GUID ReadGuid(CArchive& ar)
{
    BYTE bytes[16];
    // A short read throws, so that an identifier is never built from bytes that were not filled.
    if (ar.Read(bytes, sizeof bytes) != sizeof bytes)
        throw CArchiveException(CArchiveException::endOfFile);
    return GUID::FromBytes(bytes);
}

void WriteGuid(CArchive& ar, const GUID& guid)
{
    BYTE bytes[16];
    guid.ToBytes(bytes);
    ar.Write(bytes, sizeof bytes);
}

// Ends the reading of the file by an exception. The readers call it for a part they have no code
// to read: its length is unknown to them, so they could not find the start of the field after it.
void RaiseUnreadablePart(const char* part, const char* where)
{
    QBX_CONVLOG("Unreadable part " << part << " in " << where);
    _brtrace_("Unreadable part %s in %s\n", part, where);
    throw CArchiveException(CArchiveException::genericException);
}

bool SecondsOfLocalTime(const COleDateTime& value, std::int64_t& seconds)
{
    if (value.GetStatus() != COleDateTime::valid || value.GetYear() < 1900)
        return false;
    std::tm local{};
    local.tm_year = value.GetYear() - 1900;
    local.tm_mon = value.GetMonth() - 1;
    local.tm_mday = value.GetDay();
    local.tm_hour = value.GetHour();
    local.tm_min = value.GetMinute();
    local.tm_sec = value.GetSecond();
    local.tm_isdst = -1;
    // mktime returns -1 both for a failure and for the second before 1970 began. errno is cleared
    // first so that the test below can tell the two apart.
    errno = 0;
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1) && errno != 0)
        return false;
    seconds = t;
    return true;
}

// Gives the local date and time for seconds since 1970, or a value with invalid status when that
// cannot be done. Callers get no other sign of failure, so the status has to be looked at before
// the value is used. Zero is accepted and gives the local time of the start of 1970.
COleDateTime LocalOleTime(std::int64_t seconds)
{
    COleDateTime invalid;
    invalid.m_dt = 0;
    invalid.SetStatus(COleDateTime::invalid);
    if (seconds < 0)
        return invalid;
    std::time_t t = seconds;
    std::tm local{};
    if (!::localtime_r(&t, &local))
        return invalid;
    COleDateTime value(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                       local.tm_sec);
    // COleDateTime keeps a date as a floating-point number of days. Each field is compared with
    // its source, so a time that does not come back exactly is reported as invalid instead of
    // slightly wrong.
    if (value.GetStatus() != COleDateTime::valid || value.GetYear() != local.tm_year + 1900 ||
        value.GetMonth() != local.tm_mon + 1 || value.GetDay() != local.tm_mday ||
        value.GetHour() != local.tm_hour || value.GetMinute() != local.tm_min || value.GetSecond() != local.tm_sec)
        return invalid;
    return value;
}

// A new item counts as modified now; the readers replace this with the stored time.
CElementData::CElementData() : m_tModified(static_cast<LONG>(std::time(nullptr))) {}

// Defined here, where the headers of the alarm and the sync record are included, because their
// smart pointers need the complete types to delete them.
CElementData::~CElementData() = default;

// The direction of the archive decides which version counts: the one chosen for writing, or the
// one of the file being read. Code shared by both directions can thus ask in one way.
int CElementData::GetVersion(const CArchive& ar)
{
    CConverterParameters& params = GetConverterParameters();
    return ar.IsStoring() ? params.WriteArchiveVersion : params.CurrentArchiveVersion;
}

void CElementData::SetStateBit(bool on)
{
    Assign<WORD>(m_wFlagsA, FA_STATE, on);
}

CElementData* CElementData::GetRoot()
{
    return parent ? parent->GetRoot() : this;
}

// The base type has no default place. The value returned lies one past the last valid index, so
// IsDefault answers false and SetDefault changes nothing for it.
int CElementData::GetDefaultIndex() const
{
    QBX_ASSERT(false);
    return kDefaultPlaces;
}

bool CElementData::IsDefault() const
{
    if (!CanBeDefault())
        return false;
    int place = GetDefaultIndex();
    return place >= 0 && place < kDefaultPlaces && GetConverterParameters().DefaultElements[place] == this;
}

// Each place holds one pointer, so switching an item on displaces whichever item held that place
// before. Switching off empties the place, and does so only for the item that holds it, because of
// the comparison with IsDefault above.
void CElementData::SetDefault(bool on)
{
    if (on == IsDefault())
        return;
    int place = GetDefaultIndex();
    if (place < 0 || place >= kDefaultPlaces)
        return;
    GetConverterParameters().DefaultElements[place] = on ? this : nullptr;
}

bool CElementData::IsExternalForWrite() const
{
    return IsExternal() && GetConverterParameters().WriteArchiveVersion >= 80;
}

void CElementData::SetCountedFlag(bool on)
{
    // Setting the flag to the value it already has must not count again, or the counts of the
    // ancestors would drift from the number of locked items below them.
    if (on == Bit(m_dwFlagsB, 31))
        return;
    Assign<DWORD>(m_dwFlagsB, FB_LOCKED, on);
    // The item and each of its ancestors count the lock. With a locked item two levels below the
    // root, the item, its parent and the root each go up by one. Going down stops at 0, so the
    // unsigned count cannot wrap round to 65535.
    for (CElementData* e = this; e; e = e->parent)
        e->m_nLockIndex = static_cast<WORD>(on ? e->m_nLockIndex + 1 : (e->m_nLockIndex ? e->m_nLockIndex - 1 : 0));
}

// Creates the identifier on first demand and keeps it, so later calls return the same one. Code
// that reads m_uuid directly can still meet a null identifier.
const GUID& CElementData::GetUUID()
{
    if (m_uuid.IsNull()) {
        CQBXID id;
        id.Create();
        m_uuid = id.GetGuid();
    }
    return m_uuid;
}

// Many items of a file may carry this flag, but it belongs to the file as a whole. The first item
// that brings a value settles it, and values from later items are ignored.
void CElementData::TakeFileWideFlag(bool value)
{
    CConverterParameters& params = GetConverterParameters();
    if (params.FileWideFlagTaken)
        return;
    params.FileWideFlagTaken = true;
    params.FileWideFlag = value ? 1 : 0;
}

void CElementData::ReadTickler(CArchive& ar)
{
    // The class handed over names the only type expected at this point, and the static_cast below
    // relies on it. Ownership passes from the archive to the item, and an alarm held before is
    // deleted.
    std::unique_ptr<CObject> object = ar.ReadOwnedObject(RUNTIME_CLASS(CElemTickler));
    m_pTickler.reset(static_cast<CElemTickler*>(object.release()));
}

// One negative edge is enough to discard the whole rectangle: {-5, 10, 200, 100} becomes {0, 0,
// 20, 20}. It has to run after the rectangle has been read.
void CElementData::CheckWindowRect()
{
    if (m_rcWindow.left < 0 || m_rcWindow.top < 0 || m_rcWindow.right < 0 || m_rcWindow.bottom < 0)
        m_rcWindow = RECT{0, 0, 20, 20};
}

// Loading splits into three ranges: below 49, 49 to 89, and 90 upwards. Version 50, for instance,
// goes to Load49To89, which handles the smaller differences within its range itself. Writing has a
// single layout, so Store takes no version.
void CElementData::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CElementData::Serialize");
    GetConverterParameters().ConvertMgr.SetCurrentElement(this, CConvertMgr::PhaseLoading);
    int v = GetVersion(ar);
    if (ar.IsStoring())
        Store(ar);
    else if (v >= 90)
        LoadCurrent(ar, v);
    else if (v < 49)
        LoadBelow49(ar, v);
    else
        Load49To89(ar, v);
    QBX_CONVLOG("Finished CElementData::Serialize");
}

// First works out which optional parts exist, then writes the fixed fields, the part word w and
// the parts. LoadCurrent takes the parts in the same order with the same bits, so a change to the
// order or to a bit has to be made in both methods.
void CElementData::Store(CArchive& ar)
{
    CConverterParameters& params = GetConverterParameters();
    WORD w = 0;
    if (m_ptPosition.x != kNoPosition || m_ptPosition.y != kNoPosition)
        w |= 0x0001;
    if (IsDefault())
        w |= 0x0010;
    if (m_pTickler)
        w |= 0x0200;
    if (m_pSync)
        w |= 0x0800;
    if (m_dwRefNumber != 0)
        w |= 0x0400;
    // The number goes with the record whenever it is set: recycle
    // information names former parents by it.
    if (m_dwNumber != 0)
        w |= 0x8000;
    if (!m_RecycleInfo.empty())
        w |= 0x0020;
    if (!m_Contexts.IsEmpty())
        w |= 0x0002;
    CFileAttachment* pAttach = GetAttachment();
    if (pAttach)
        w |= 0x0008;
    if (params.FileWideFlag)
        w |= 0x2000;
    // These bits of flag word C are derived from the data and must be right before the word is
    // written, because the reader goes by them to decide whether a link number or an external file
    // name follows.
    Assign<DWORD>(m_dwFlagsC, FC_LINK_ID, m_dwLinkID != 0);
    Assign<DWORD>(m_dwFlagsC, FC_EXTERNAL_PART, IsExternal());
    // No stamp is written, so the bit has to be off. Left on, it would make LoadCurrent take the
    // next four bytes, starting with the part word, for a stamp.
    Assign<DWORD>(m_dwFlagsC, FC_STAMP64, false);

    WriteGuid(ar, m_uuid);
    ar << m_tModified << m_tCreated << m_wFlagsA << m_nLockIndex << m_byExtra << m_dwFlagsB
       << static_cast<BYTE>(m_dwFlagsC & 0xFF);
    ar << w;
    if (m_dwFlagsC & FC_LINK_ID)
        ar << m_dwLinkID;
    ar << m_strCaption;
    SerializeCompactRect(ar, m_rcWindow);
    if (w & 0x0001)
        SerializeCompactPoint(ar, m_ptPosition);
    ar << m_strFolders;
    if (w & 0x0800)
        m_pSync->Serialize(ar);
    if (w & 0x0200)
        ar.WriteObject(m_pTickler.get());
    if (w & 0x0400)
        ar << m_dwRefNumber;
    if (w & 0x8000)
        ar << m_dwNumber;
    if (w & 0x0020)
        SerializeRecycleInfo(ar, m_RecycleInfo);
    if (m_dwFlagsC & FC_EXTERNAL_PART)
        ar << m_strExternalFile << m_byExternalKind;
    if (w & 0x0002)
        m_Contexts.Serialize(ar, *this, GetVersion(ar));
    if (w & 0x0008)
        pAttach->Serialize(ar);
}

void CElementData::ReadSyncRecord(CArchive& ar)
{
    m_pSync = std::make_unique<COldSyncItem>(this);
    m_pSync->Serialize(ar);
}

// Returns null when the item has no attachment (-1), when there are no converter parameters, or
// when the list does not know the identifier. The item holds just the number; the attachment
// itself is found through the list.
CFileAttachment* CElementData::GetAttachment() const
{
    if (m_nAttachmentID == -1)
        return nullptr;
    CConverterParameters* params = GetConverterParametersRaw();
    if (!params)
        return nullptr;
    CAttachment* pAttach = params->GetElementDataAttachmentList().FindAttachment(static_cast<DWORD>(m_nAttachmentID));
    return pAttach ? pAttach->GetFileAttachment() : nullptr;
}

LONG CElementData::NewAttachmentID()
{
    // Positive, and taken by no attachment of the conversion's list.
    static std::mt19937 generator(std::random_device{}());
    std::uniform_int_distribution<LONG> pick(1, 0x7FFFFFFF);
    CAttachmentList& list = GetConverterParameters().GetElementDataAttachmentList();
    LONG id = 0;
    // A number already in use is drawn again. The range leaves out 0 and negative values, so a
    // drawn number cannot be mistaken for the -1 that means no attachment.
    do
        id = pick(generator);
    while (list.FindByID(static_cast<DWORD>(id)));
    return id;
}

CFileAttachment* CElementData::NewOwnAttachment()
{
    auto* pAttach = new CSelectorFileAttachment(&GetConverterParameters().GetElementDataAttachmentList(), this);
    pAttach->m_dwID = static_cast<DWORD>(NewAttachmentID());
    // The item and the attachment must carry the same number, since GetAttachment finds the one
    // through the other. Whoever changes m_dwID later has to change this member too, as
    // ReadOwnAttachment does.
    m_nAttachmentID = static_cast<LONG>(pAttach->m_dwID);
    return pAttach;
}

void CElementData::ReadOwnAttachment(CArchive& ar)
{
    CFileAttachment* pAttach = NewOwnAttachment();
    // Reading the record overwrites m_dwID, so the number drawn for the list is kept as a
    // fallback.
    const DWORD drawn = pAttach->m_dwID;
    pAttach->Serialize(ar);
    // The record's identifier stays when no other file of the list has it,
    // so that a file written again is written the same.
    const DWORD stored = pAttach->m_dwID;
    // With its own number set to 0, this attachment cannot be the one found below, so a hit means
    // that another file holds the stored number. If 7 was stored and is taken, the drawn number is
    // put back; if 7 is free, it stays.
    pAttach->m_dwID = 0;
    CAttachmentList& list = GetConverterParameters().GetElementDataAttachmentList();
    const bool free = stored > 0 && stored <= 0x7FFFFFFFu && !list.FindByID(stored);
    pAttach->m_dwID = free ? stored : drawn;
    m_nAttachmentID = static_cast<LONG>(pAttach->m_dwID);
}

void CElementData::LoadCurrent(CArchive& ar, int v)
{
    BYTE c = 0;
    WORD lockCount = 0;
    m_uuid = ReadGuid(ar);
    ar >> m_tModified >> m_tCreated;
    // From version 91 on, flag word A is part of the record and the stamp is there only when flag
    // word C announces it. Version 90 has the stamp in every record and a word that is read and
    // dropped to reach the next field.
    if (v >= 91) {
        ar >> m_wFlagsA >> lockCount >> m_byExtra >> m_dwFlagsB >> c;
        m_dwFlagsC = c;
        if (m_dwFlagsC & FC_STAMP64) {
            LONG stamp = 0;
            ar >> stamp;
            m_tStamp64 = stamp;
        }
    } else {
        LONG stamp = 0;
        WORD skipped = 0;
        ar >> stamp >> lockCount >> skipped;
        m_tStamp64 = stamp;
        ar >> m_byExtra >> m_dwFlagsB >> c;
        m_dwFlagsC = c;
    }
    // The stored count is not used: the lock of the item itself counts.
    m_nLockIndex = Bit(m_dwFlagsB, 31) ? 1 : 0;

    WORD w = 0;
    ar >> w;
    if (Bit(w, 14))
        TakeFileWideFlag(Bit(w, 13));
    SetStateBit(Bit(m_wFlagsA, 4));
    if (Bit(w, 4) && !IsDefault())
        SetDefault(true);
    if (m_dwFlagsC & FC_LINK_ID)
        ar >> m_dwLinkID;
    if (Bit(w, 12))
        ar >> m_dwExtra;
    ar >> m_strCaption;
    SerializeCompactRect(ar, m_rcWindow);
    CheckWindowRect();
    if (Bit(w, 0))
        SerializeCompactPoint(ar, m_ptPosition);
    ar >> m_strFolders;
    // Optional parts are cleared before their bit is tested, so an item read a second time does
    // not keep a part that the new record lacks.
    m_pSync.reset();
    if (Bit(w, 11))
        ReadSyncRecord(ar);
    m_pTickler.reset();
    if (Bit(w, 9))
        ReadTickler(ar);
    m_dwRefNumber = 0;
    if (Bit(w, 10))
        ar >> m_dwRefNumber;
    if (Bit(w, 15))
        ar >> m_dwNumber;
    m_RecycleInfo.clear();
    if (Bit(w, 5))
        SerializeRecycleInfo(ar, m_RecycleInfo);
    if (m_dwFlagsC & FC_EXTERNAL_PART) {
        ar >> m_strExternalFile >> m_byExternalKind;
        // The name has just been read and the content has not, so marks left from an earlier load
        // of the external file are taken away before the item is marked as external.
        m_dwFlagsD &= ~(FD_EXTERNAL_LOADED | FD_EXTERNAL_LOAD_FAILED | FD_EXTERNAL_CLEARED | FD_EXTERNAL_MODIFIED);
        m_dwFlagsD |= FD_EXTERNAL | FD_EXTERNAL_READ;
    }
    if (Bit(w, 6)) {
        QBX_CONVLOG("CSyncPrefs::Serialize");
        _brtrace_("CSyncPrefs::Serialize\n");
        // The preferences are read into a local object and dropped. Reading them is still needed,
        // because it moves the archive on to the next part.
        CSyncPrefs prefs;
        prefs.Serialize(ar);
    }
    if (Bit(w, 8)) {
        QBX_CONVLOG("CCDKSyncInfo::Serialize");
        _brtrace_("CCDKSyncInfo::Serialize\n");
        RaiseUnreadablePart("CDK synchronisation information", "CElementData::Serialize");
    }
    if (m_dwFlagsC & FC_UNSUPPORTED_PART)
        RaiseUnreadablePart("announced by flag word C bit 2", "CElementData::Serialize");
    m_Contexts.m_Records.clear();
    if (Bit(w, 1))
        m_Contexts.Serialize(ar, *this, v);
    if (Bit(w, 2))
        ReadContextIDs(ar, v);
    if (Bit(w, 3))
        ReadOwnAttachment(ar);
}

void CElementData::LoadBelow49(CArchive& ar, int v)
{
    WORD w1 = 0;
    ar >> w1;
    AssignBits(m_dwFlagsB, FB_BACKGROUND, 0, (w1 >> 6) & 0x1F);
    Assign<DWORD>(m_dwFlagsD, FD_OLD_NOTE_BIT, Bit(w1, 12));
    Assign<WORD>(m_wFlagsA, FA_PINNED_UP, Bit(w1, 13));
    // Both bits must be set for the window to count as maximized; one alone leaves the flag off.
    Assign<WORD>(m_wFlagsA, FA_MAXIMIZED, Bit(w1, 4) && Bit(w1, 5));
    Assign<WORD>(m_wFlagsA, FA_POSITIONED, Bit(w1, 1));
    ar >> m_strCaption;
    ReadShortRect(ar, m_rcWindow);
    ReadShortPoint(ar, m_ptPosition);
    // Records below version 34 with this bit hold vertical coordinates at half size, so top 10 and
    // bottom 60 become 20 and 120. Left and right stay as they are.
    if (Bit(w1, 11) && v < 34) {
        m_rcWindow.top *= 2;
        m_rcWindow.bottom *= 2;
    }
    WORD w2 = 0;
    DWORD modified = 0;
    ar >> w2 >> modified;
    m_tModified = static_cast<LONG>(modified);
    SetStateBit(Bit(w2, 2));
    if (Bit(w2, 1) && !IsDefault())
        SetDefault(true);
    Assign<DWORD>(m_dwFlagsB, FB_READ_ONLY, Bit(w2, 3));
    if (v >= 42)
        Assign<DWORD>(m_dwFlagsB, FB_SEARCH_BARRIER, Bit(w2, 4));
    Assign<DWORD>(m_dwFlagsB, FB_RETAIN_EDIT_STATE, Bit(w2, 6));
    // This layout has one bit for the label position, while the field has two: a set bit becomes 2
    // and a clear one 1, so 0 does not come from these versions.
    AssignBits(m_dwFlagsB, FB_LABEL_POSITION, 5, Bit(w2, 10) ? 2 : 1);
    Assign<DWORD>(m_dwFlagsB, FB_TEMPLATE, Bit(w2, 0));
    Assign<DWORD>(m_dwFlagsB, FB_PU_MODIFIED, Bit(w2, 12));
    Assign<DWORD>(m_dwFlagsB, FB_PU_EXPORTED, Bit(w2, 7));
    // Bit 9 tells whether bit 8 carries a value. Without it a clear bit 8 means nothing and must
    // not settle the flag for the file.
    if (Bit(w2, 9))
        TakeFileWideFlag(Bit(w2, 8));
    ar >> m_strFolders;
    // The old lists separate folder names by semicolons. ConvertOutFolders splits at the character
    // 1, so a list left as it was would end up as one folder with a long name.
    std::replace(m_strFolders.begin(), m_strFolders.end(), ';', '\x01');
    m_byExtra = 0;
    if (v >= 38)
        ar >> m_byExtra;
    if (Bit(w2, 11) && v >= 46) {
        BYTE color = 0;
        ar >> color;
        AssignBits(m_dwFlagsB, FB_CAPTION_COLOR, 8, color & 0x1F);
    }
    // With both flag words 0 and a version below 49, the tail reads nothing more from the archive.
    // It is called for what it sets: the creation time taken from the modification time, and an
    // empty list of contexts.
    LoadCommonTail(ar, v, 0, 0);
}

void CElementData::Load49To89(CArchive& ar, int v)
{
    // Version 49 has no second word, and versions below 71 have no third byte. Both start at 0, so
    // the later tests of their bits find those parts absent without asking for the version again.
    DWORD d1 = 0, d2 = 0;
    BYTE b3 = 0;
    ar >> d1;
    Assign<WORD>(m_wFlagsA, FA_POSITIONED, Bit(d1, 0));
    Assign<WORD>(m_wFlagsA, FA_PINNED_UP, Bit(d1, 1));
    Assign<WORD>(m_wFlagsA, FA_MAXIMIZED, Bit(d1, 9));
    Assign<DWORD>(m_dwFlagsB, FB_TEMPLATE, Bit(d1, 2));
    Assign<DWORD>(m_dwFlagsB, FB_READ_ONLY, Bit(d1, 5));
    Assign<DWORD>(m_dwFlagsB, FB_SEARCH_BARRIER, Bit(d1, 6));
    Assign<DWORD>(m_dwFlagsB, FB_RETAIN_EDIT_STATE, Bit(d1, 7));
    DWORD label = (d1 >> 11) & 3;
    // The two bits can hold 3, which is treated as 1; the values 0 to 2 are kept. A first word of
    // 0x1800 gives 3 and so 1, while 0x1000 gives 2.
    AssignBits(m_dwFlagsB, FB_LABEL_POSITION, 5, label == 3 ? 1 : label);
    AssignBits(m_dwFlagsB, FB_BACKGROUND, 0, (d1 >> 13) & 0x1F);
    Assign<DWORD>(m_dwFlagsB, FB_PU_EXPORTED, Bit(d1, 19));
    Assign<DWORD>(m_dwFlagsB, FB_PU_MODIFIED, Bit(d1, 22));
    // Moves four neighbouring bits in one step, from bits 23 to 26 down to bits 16 to 19. This
    // works because bold, italic, underline and strikeout stand in the same order in both words.
    AssignBits(m_dwFlagsB, FB_BOLD | FB_ITALIC | FB_UNDERLINE | FB_STRIKEOUT, 16, (d1 >> 23) & 0xF);
    if (v >= 56)
        Assign<DWORD>(m_dwFlagsB, FB_HOT_SPOT, Bit(d1, 28));
    if (Bit(d1, 21))
        TakeFileWideFlag(Bit(d1, 20));
    SetStateBit(Bit(d1, 4));
    if (Bit(d1, 3) && !IsDefault())
        SetDefault(true);
    if (v >= 50) {
        ar >> d2;
        Assign<WORD>(m_wFlagsA, FA_KEPT_9, Bit(d2, 17));
        if (v >= 88)
            AssignBits(m_dwFlagsB, 0x300000, 20, (d2 >> 11) & 3);
    }
    if (v >= 71) {
        ar >> b3;
        Assign<DWORD>(m_dwFlagsB, FB_CHECK_MARK, Bit(b3, 0));
        Assign<DWORD>(m_dwFlagsB, FB_CHECKED, Bit(b3, 1));
        Assign<DWORD>(m_dwFlagsB, 1u << 29, Bit(b3, 2));
    }
    // The value has no member here; it is read so that the identifier after it starts at the right
    // byte.
    if (Bit(d2, 0)) {
        DWORD skipped = 0;
        ar >> skipped;
    }
    // An item without a stored identifier gets a new one at once. GetUUID is called for that
    // effect and its result is not needed.
    if (Bit(d2, 1))
        m_uuid = ReadGuid(ar);
    else if (m_uuid.IsNull())
        GetUUID();
    if (v >= 52) {
        Assign<WORD>(m_wFlagsA, FA_ALIGNED_TO_CLIENT, Bit(d1, 27));
        Assign<DWORD>(m_dwFlagsB, FB_LINKED, Bit(d1, 10));
        // From version 52 to 87 the link number is in every record, linked or not; from 88 on it
        // is there only when bit 6 says so. The number, the position and the link number follow
        // the same pattern with bits of their own.
        if (v < 88 || Bit(d2, 6))
            ar >> m_dwLinkID;
    }
    ar >> m_strCaption;
    // The size of the coordinates depends on the version: 16-bit values in 49, 32-bit values from
    // 50 to 87, and the compact form for the rectangle from 88 on.
    if (v == 49) {
        ReadShortRect(ar, m_rcWindow);
        ReadShortPoint(ar, m_ptPosition);
    } else {
        if (v >= 88) {
            SerializeCompactRect(ar, m_rcWindow);
        } else {
            ar >> m_rcWindow.left >> m_rcWindow.top >> m_rcWindow.right >> m_rcWindow.bottom;
        }
        // Version 50 alone has four more values after the rectangle, which are read and dropped.
        if (v == 50) {
            LONG skipped[4];
            ar >> skipped[0] >> skipped[1] >> skipped[2] >> skipped[3];
        }
        if (v < 88 || Bit(d2, 7))
            ar >> m_ptPosition.x >> m_ptPosition.y;
    }
    CheckWindowRect();
    DWORD modified = 0;
    ar >> modified >> m_strFolders >> m_byExtra;
    m_tModified = static_cast<LONG>(modified);
    if (Bit(d1, 8)) {
        BYTE color = 0;
        ar >> color;
        AssignBits(m_dwFlagsB, FB_CAPTION_COLOR, 8, color & 0x1F);
    }
    if (v >= 62) {
        if (v < 86) {
            BYTE n = 0;
            ar >> n;
            // The length is a single byte, so 255 bytes hold the longest block possible. The
            // content is dropped, but a block cut short ends the reading.
            BYTE skipped[255];
            if (n && ar.Read(skipped, n) != n)
                throw CArchiveException(CArchiveException::endOfFile);
        }
        BYTE hasSync = 0;
        ar >> hasSync;
        m_pSync.reset();
        if (hasSync)
            ReadSyncRecord(ar);
        Assign<DWORD>(m_dwFlagsB, FB_TODO, Bit(d1, 30));
    }
    m_pTickler.reset();
    if (Bit(b3, 3))
        ReadTickler(ar);
    m_dwRefNumber = 0;
    if (Bit(b3, 4))
        ar >> m_dwRefNumber;
    if (v >= 73) {
        if (v < 88 || Bit(d2, 5))
            ar >> m_dwNumber;
        m_RecycleInfo.clear();
        if (Bit(d1, 31))
            SerializeRecycleInfo(ar, m_RecycleInfo);
    }
    if (Bit(b3, 5)) {
        ar >> m_strExternalFile >> m_byExternalKind;
        Assign<DWORD>(m_dwFlagsC, FC_EXTERNAL_OPEN, Bit(b3, 6));
        m_dwFlagsD &= ~(FD_EXTERNAL_LOADED | FD_EXTERNAL_LOAD_FAILED | FD_EXTERNAL_CLEARED | FD_EXTERNAL_MODIFIED);
        m_dwFlagsD |= FD_EXTERNAL | FD_EXTERNAL_READ;
    }
    if (v >= 83 && Bit(d2, 2)) {
        QBX_CONVLOG("CSyncPrefs::Serialize");
        _brtrace_("CSyncPrefs::Serialize\n");
        CSyncPrefs prefs;
        prefs.Serialize(ar);
    }
    LoadCommonTail(ar, v, d2, b3);
}

// Reads the end of the record for the versions below 90. The callers pass on their flag words,
// because the bits that announce these last parts were read at the beginning of the record.
void CElementData::LoadCommonTail(CArchive& ar, int v, DWORD d2, BYTE b3)
{
    if (v >= 83)
        ar >> m_dwExtra;
    if (Bit(d2, 4)) {
        QBX_CONVLOG("CCDKSyncInfo::Serialize");
        RaiseUnreadablePart("CDK synchronisation information", "CElementData::Serialize");
    }
    if (v >= 87) {
        DWORD lock = 0;
        ar >> lock;
        // The count is stored in 32 bits and kept in 16, so the low half is taken. Whether the
        // item itself is locked comes from the flag word and not from this count.
        m_nLockIndex = static_cast<WORD>(lock & 0xFFFF);
        Assign<DWORD>(m_dwFlagsB, FB_LOCKED, Bit(d2, 8));
    }
    if (v >= 88) {
        ar >> m_tCreated;
        Assign<DWORD>(m_dwFlagsC, FC_UNSUPPORTED_PART, Bit(b3, 7));
        if (m_dwFlagsC & FC_UNSUPPORTED_PART)
            RaiseUnreadablePart("announced by flag word C bit 2", "CElementData::Serialize");
    } else {
        // Below version 88 the record has no creation time, and the modification time stands in
        // for it. m_tModified must therefore have been read before this method is called.
        m_tCreated = m_tModified;
    }
    if (Bit(d2, 9)) {
        LONG stamp = 0;
        ar >> stamp;
        m_tStamp64 = stamp;
    }
    Assign<WORD>(m_wFlagsA, FA_KEPT_7, Bit(d2, 15));
    m_Contexts.m_Records.clear();
    if (Bit(d2, 13))
        m_Contexts.Serialize(ar, *this, v);
    if (Bit(d2, 14))
        ReadContextIDs(ar, v);
    if (v >= 88) {
        Assign<DWORD>(m_dwFlagsB, FB_BOOKMARKED, Bit(d2, 10));
        if (Bit(d2, 16)) {
            QBX_ASSERT(FALSE);
            ReadOwnAttachment(ar);
        }
    }
}

HRESULT CElementData::CreateCurrentNode(CQBX& doc, NODETYPE kind, CElement*& pNode)
{
    // A node that is not an element turns into null in the cast, so the caller gets E_FAIL and a
    // null pointer, not a pointer of the wrong type.
    pNode = dynamic_cast<CElement*>(doc.CreateNode(kind, false));
    QBX_ASSERT(pNode != nullptr);
    return pNode ? S_OK : E_FAIL;
}

// The base type knows no kind of node to create, so it fails and sets the pointer to null, which
// ConvertOut refuses.
HRESULT CElementData::CreateCurrentElement(CQBX&, CElement*& pNode)
{
    QBX_ASSERT(0);
    pNode = nullptr;
    return E_FAIL;
}

// Fills a node that the caller has created. A failure returns before the entry in ConvertMap is
// made here, and the later passes take a missing entry as a sign that there is nothing to do for
// the item.
HRESULT CElementData::ConvertOut(CQBX& doc, CElement* pNode)
{
    QBX_CONVLOG("Starting CElementData::ConvertOut");
    CConverterParameters& params = GetConverterParameters();
    params.ConvertMgr.SetCurrentElement(this, CConvertMgr::PhaseConverting);
    if (!pNode)
        return E_FAIL;
    CCaptionInfo info = pNode->GetCaptionInfo();
    info.SetBold(Bit(m_dwFlagsB, 16));
    info.SetUnderline(Bit(m_dwFlagsB, 18));
    info.SetItalic(Bit(m_dwFlagsB, 17));
    info.SetStrikeout(Bit(m_dwFlagsB, 19));
    pNode->SetCaptionInfo(info);
    const std::string caption = StoredBytesToUtf8(m_strCaption);
    // An item with the caption of the supplied topics, in whatever case, is renamed so that it can
    // be told from the current one of that name.
    pNode->SetCaption(EqualsNoCase(caption, kSuppliedTopics) ? std::string(kSuppliedTopicsConverted) : caption);
    if (!m_uuid.IsNull())
        params.IdentifierMap[m_uuid] = pNode->GetID();
    pNode->SetModificationTime(LocalOleTime(m_tModified));
    pNode->SetCreationTime(LocalOleTime(m_tCreated));
    if (m_pTickler) {
        // The reminder is created under the identifier of the node and then filled by the alarm.
        CTicklerData* pTickler = doc.GetTicklerManager().CreateTickler(pNode->GetID());
        if (!pTickler) {
            QBX_ASSERT(pTickler);
            QBX_CONVLOG("Tickler fault");
            return E_FAIL;
        }
        m_pTickler->ConvertOut(*pTickler);
    }
    if (Bit(m_dwFlagsB, 31)) {
        QBX_ASSERT(m_nLockIndex != 0);
        pNode->SetLockedForDelete(true);
    }
    const HRESULT memberships = ConvertOutMemberships(doc, *pNode);
    if (FAILED(memberships))
        return memberships;
    pNode->SetHotSpot(Bit(m_dwFlagsB, 15));
    pNode->SetSearchBarrier(Bit(m_dwFlagsB, 22));
    pNode->SetPUModified(Bit(m_dwFlagsB, 24));
    pNode->SetPUExported(Bit(m_dwFlagsB, 25));
    pNode->SetCheckMark(Bit(m_dwFlagsB, 26));
    pNode->SetChecked(Bit(m_dwFlagsB, 27));
    pNode->SetReadOnly(Bit(m_dwFlagsB, 30));
    // The old flag knows only on and off, so an item that is marked gets level 2. ConvertIn sets
    // the flag for every level other than 0, so the exact level is lost on the way out.
    if (Bit(m_dwFlagsB, 28))
        pNode->SetTodoLevel(2);
    pNode->SetBackgroundIndex(static_cast<OURCOLOR>(m_dwFlagsB & FB_BACKGROUND));
    const int captionColor = static_cast<int>((m_dwFlagsB & FB_CAPTION_COLOR) >> 8);
    // The default colour is left unset on the node; any other index is translated first, because
    // the caption colours are not passed over by their old numbers.
    if (captionColor != OC_DEFAULT)
        pNode->SetCaptionColor(static_cast<OURCOLOR>(ConvertCaptionColor(captionColor)));
    ConvertOutFolders(doc, *pNode);
    // A missing entry is logged but does not fail the item, whose node is already complete. What
    // it loses are the later passes, which find the node through this map.
    if (!params.ConvertMap.Contains(this) && !params.ConvertMap.Add(this, pNode->GetID())) {
        QBX_ASSERT(false);
        QBX_CONVLOG("ID Fault");
    }
    QBX_CONVLOG("Finished CElementData::ConvertOut");
    return S_OK;
}

HRESULT CElementData::ConvertIn(CQBX&, CNode* pNode)
{
    QBX_CONVLOG("CElementData::ConvertIn");
    CConverterParameters& params = GetConverterParameters();
    params.ConvertMgr.SetCurrentNode(pNode, CConvertMgr::PhaseConverting);
    auto* pElement = dynamic_cast<CElement*>(pNode);
    // A node that is not an element leaves the item as it was, and the method still returns S_OK.
    if (pElement) {
        Assign<DWORD>(m_dwFlagsB, FB_CHECK_MARK, pElement->IsCheckMark());
        Assign<DWORD>(m_dwFlagsB, FB_CHECKED, pElement->IsChecked());
        Assign<DWORD>(m_dwFlagsB, FB_READ_ONLY, pElement->IsReadOnly());
        Assign<DWORD>(m_dwFlagsB, FB_SEARCH_BARRIER, pElement->IsSearchBarrier());
        Assign<DWORD>(m_dwFlagsB, FB_RETAIN_EDIT_STATE, pElement->IsRetainEditState());
        Assign<DWORD>(m_dwFlagsB, FB_HOT_SPOT, pElement->IsHotSpot());
        Assign<DWORD>(m_dwFlagsB, FB_TODO, pElement->GetTodoLevel() != 0);
        AssignBits(m_dwFlagsB, FB_BACKGROUND, 0, static_cast<DWORD>(pElement->GetBackgroundIndex()) & 0x1F);
        m_tCreated = SecondsOfLocalOleTime(pElement->GetCreationTime());
        const CCaptionInfo& info = pElement->GetCaptionInfo();
        Assign<DWORD>(m_dwFlagsB, FB_BOLD, info.IsBold());
        Assign<DWORD>(m_dwFlagsB, FB_UNDERLINE, info.IsUnderline());
        Assign<DWORD>(m_dwFlagsB, FB_ITALIC, info.IsItalic());
        Assign<DWORD>(m_dwFlagsB, FB_STRIKEOUT, info.IsStrikeout());
        m_strCaption = pElement->GetCaption();
        // ConvertInRecycleInfo finds the item, its bin and its former parents through this entry,
        // so it has to run after the items have been through here.
        params.ConvertMap.Add(this, pElement->GetID());
    }
    QBX_CONVLOG("CElementData::ConvertIn End");
    return S_OK;
}

// Enters the node in the bookmarks, link chains and templates of the document. A linked item
// without a link number is logged and stays unlinked; failing to create a chain is the one case
// that fails the conversion.
HRESULT CElementData::ConvertOutMemberships(CQBX& doc, CElement& node)
{
    if (Bit(m_dwFlagsB, 7))
        doc.GetBookmarkMgr().AddBookmark(node.GetID());
    if (Bit(m_dwFlagsB, 14)) {
        QBX_ASSERT((m_dwFlagsC & FC_LINK_ID) != 0 || GetConverterParameters().CurrentArchiveVersion < 88);
        if (m_dwLinkID == 0) {
            QBX_ASSERT(m_dwLinkID);
            QBX_CONVLOG("Link ID fault");
        } else {
            CLinkMgr& links = doc.GetLinkMgr();
            auto& chains = GetConverterParameters().LinkChainMap;
            // Items with the same old link number must end up in the same chain. If two items
            // carry number 5, the first creates and names the chain and stores it under 5, and the
            // second finds it there and just joins.
            auto it = chains.find(m_dwLinkID);
            CQBXID chain;
            if (it != chains.end()) {
                chain = it->second;
            } else {
                links.CreateNewChain(chain);
                if (chain.IsNull()) {
                    QBX_ASSERT(!chain.IsNull());
                    QBX_CONVLOG("Link chain ID Fault");
                    return E_FAIL;
                }
                links.SetChainName(chain, links.GenerateChainName(&node), node.GetID());
                chains.emplace(m_dwLinkID, chain);
            }
            links.AddLink(node.GetID(), chain);
        }
    }
    if (Bit(m_dwFlagsB, 23))
        doc.GetTemplates().AddTemplate(node.GetID());
    return S_OK;
}

// Splits the folder list at the character 1 and puts the node into each folder, creating those
// that do not exist. In a list of A, two separators and B, the pass between the separators gives
// an empty name and is skipped. An empty list gives one empty name and so no folder.
void CElementData::ConvertOutFolders(CQBX& doc, CElement& node)
{
    CFolderMgr& folders = doc.GetFolderMgr();
    std::size_t start = 0;
    while (start <= m_strFolders.size()) {
        std::size_t end = m_strFolders.find('\x01', start);
        if (end == CString::npos)
            end = m_strFolders.size();
        const std::string name = StoredBytesToUtf8(std::string_view(m_strFolders).substr(start, end - start));
        start = end + 1;
        if (name.empty())
            continue;
        CFolder* pFolder = folders.FindFolderByName(name);
        if (!pFolder) {
            auto pNew = std::make_unique<CFolder>(CFolder::SFT_NORMAL);
            pNew->SetName(name);
            // The identifier is taken while the folder is still owned here; after release() the
            // pointer is given up. The folder is then asked for by identifier, and a null result
            // is caught below.
            const CQBXID id = pNew->GetID();
            folders.AddHiddenFolder(pNew.release());
            pFolder = folders.GetFolder(id);
        }
        if (!pFolder) {
            QBX_ASSERT(pFolder);
            continue;
        }
        // A name that stands twice in the list must not add the node twice.
        if (!pFolder->Have(node.GetID())) {
            const bool added = pFolder->Add(node.GetID());
            QBX_ASSERT(added);
        }
    }
}

void CElementData::ReadContextIDs(CArchive& ar, int v)
{
    QBX_ASSERT(FALSE);
    if (!m_pContextIDs)
        m_pContextIDs = std::make_unique<CContextIDs>();
    m_pContextIDs->Serialize(ar, v);
}

std::unique_ptr<CElementContext> CElementData::NewContext() const
{
    return std::make_unique<CElementContext>();
}

// A single item answers for itself and does not search further.
CElementData* CElementData::FindByNumber(DWORD number, bool)
{
    return m_dwNumber == number ? this : nullptr;
}

CRecycleBin* CElementData::GetRecycleBin() const
{
    // Starts at the parent, so a bin does not count as lying in itself, and the nearest bin above
    // wins. Null means that the item is not in a recycle bin, which ends both recycle passes
    // early.
    for (CCollectionData* p = parent; p; p = p->parent) {
        if (auto* pBin = dynamic_cast<CRecycleBin*>(p))
            return pBin;
    }
    return nullptr;
}

HRESULT CElementData::ConvertOutContexts(CQBX& doc)
{
    QBX_CONVLOG("Starting CElementData::ConvertOutContexts");
    CConverterParameters& params = GetConverterParameters();
    params.ConvertMgr.SetCurrentElement(this, CConvertMgr::PhaseContexts);
    CQBXID id;
    if (!params.ConvertMap.GetNodeID(this, id)) {
        QBX_CONVLOG("Finished CElementData::ConvertOutContexts");
        return S_OK;
    }
    if (id.IsNull())
        return S_OK;
    // An item whose conversion failed is out of the tree and a fault
    // already: it has no view state to give.
    auto* pNode = dynamic_cast<CElement*>(doc.GetNodeByID(id, true, true));
    if (!pNode) {
        QBX_CONVLOG("Finished CElementData::ConvertOutContexts");
        return S_OK;
    }
    auto* pFile = dynamic_cast<CFileData*>(GetRoot());
    // The records carry no name of their context: record i belongs to definition i of the file. A
    // record that cannot be used is therefore skipped with continue, which keeps the index in step
    // for the ones after it.
    for (std::size_t i = 0; i < m_Contexts.m_Records.size(); ++i) {
        if (!pFile) {
            QBX_ASSERT(pFile);
            continue;
        }
        const CContextID* pDefinition = pFile->GetContextAt(static_cast<int>(i));
        if (!pDefinition)
            continue;
        // The way to the current context takes two steps: the definition's identifier leads
        // through the map to the new identifier, and that one to the context in the document.
        auto it = params.QBXContextConvertMap.find(pDefinition->m_uuid);
        if (it == params.QBXContextConvertMap.end()) {
            QBX_ASSERT(false);
            continue;
        }
        CQBXContext* pContext = doc.GetContextManager().GetContext(it->second);
        if (!pContext)
            continue;
        CSelectorContext* pSelector = pContext->GetSelectorContext(pNode);
        if (!pSelector) {
            QBX_ASSERT(pSelector);
            QBX_CONVLOG("Failed CElementData::ConvertOutContexts");
            return E_FAIL;
        }
        const HRESULT hr = m_Contexts.m_Records[i]->ConvertOut(*this, *pContext, *pSelector);
        // The selector context is given back before the result is tested, so that the failing path
        // releases it as well.
        pContext->ReleaseContext(pSelector);
        if (FAILED(hr)) {
            QBX_CONVLOG("Failed CElementData::ConvertOutContexts");
            return hr;
        }
    }
    QBX_CONVLOG("Finished CElementData::ConvertOutContexts");
    return S_OK;
}

// Returns 1 when the work is done or there is nothing to do, and 0 when the item lies in a bin
// that has no node. Former parents are found through ConvertMap, so the whole tree should have
// been converted before this runs.
int CElementData::ConvertOutRecycleInfo(CQBX& doc, int)
{
    CConverterParameters& params = GetConverterParameters();
    params.ConvertMgr.SetCurrentElement(this, CConvertMgr::PhaseRecycleInfo);
    CRecycleBin* pOldBin = GetRecycleBin();
    if (!pOldBin)
        return 1;
    CQBXID binID, nodeID;
    if (!params.ConvertMap.GetNodeID(pOldBin, binID) || binID.IsNull()) {
        QBX_ASSERT(false);
        return 0;
    }
    // An item (or bin) whose conversion failed is out of the tree and a
    // fault already: its former places have nowhere to go.
    if (!params.ConvertMap.GetNodeID(this, nodeID) || nodeID.IsNull())
        return 1;
    auto* pBin = dynamic_cast<CRecycleBinNode*>(doc.GetNodeByID(binID, true, true));
    CNode* pNode = doc.GetNodeByID(nodeID, true, true);
    if (!pBin || !pNode)
        return 1;
    QBX_CONVLOG("Starting CElementData::ConvertOutRecycleInfo");
    if (!m_RecycleInfo.empty()) {
        // The node's earlier entries are removed first, since the loop only appends and would
        // otherwise leave two paths behind each other.
        pBin->ClearRecycleInfo(nodeID);
        QBX_CONVLOG("Recyle info size is" << m_RecycleInfo.size());
        CElementData* pRoot = GetRoot();
        for (std::size_t i = 0; i < m_RecycleInfo.size(); ++i) {
            QBX_CONVLOG("Converting recyle data #" << i);
            const CRecycleInfo& info = m_RecycleInfo[i];
            CQBXID parentID;
            // The last record gets no parent. With three records, 0 and 1 are looked up by number
            // from the root, and 2 is passed on with a null identifier. A parent that is not found
            // also leaves the identifier null, and the entry is still added.
            if (i + 1 < m_RecycleInfo.size() && pRoot) {
                if (CElementData* pParent = pRoot->FindByNumber(info.m_dwParentNumber, false))
                    params.ConvertMap.GetNodeID(pParent, parentID);
            }
            pBin->PushBackRecycleInfo(nodeID, parentID, static_cast<long>(info.m_nIndex),
                                      StoredBytesToUtf8(info.m_strCaption));
        }
    }
    QBX_CONVLOG("Finished CElementData::ConvertOutRecycleInfo");
    return 1;
}

// The reverse of ConvertOutRecycleInfo: rebuilds the old list from the bin of the current
// document. It returns 1 on every path, so a problem shows up in the log or an assertion and not
// in the result.
int CElementData::ConvertInRecycleInfo(CNode* pStart, int)
{
    CRecycleBin* pOldBin = GetRecycleBin();
    if (!pOldBin)
        return 1;
    CConverterParameters& params = GetConverterParameters();
    CQBXID binID, nodeID;
    if (!params.ConvertMap.GetNodeID(pOldBin, binID) || !params.ConvertMap.GetNodeID(this, nodeID) ||
        binID.IsNull() || nodeID.IsNull()) {
        QBX_ASSERT(false);
        return 1;
    }
    CQBX* pQBX = pStart ? pStart->GetQBX() : nullptr;
    auto* pBin = pQBX ? dynamic_cast<CRecycleBinNode*>(pQBX->GetNodeByID(binID, false, true)) : nullptr;
    QBX_CONVLOG("CElementData::ConvertInRecycleInfo");
    if (!pBin) {
        QBX_ASSERT(pBin);
        return 1;
    }
    m_RecycleInfo.clear();
    const int n = pBin->GetRecycleInfoSize(nodeID);
    for (int k = 0; k < n; ++k) {
        CRecycleBinNode::CRecycleLink link;
        if (!pBin->GetRecycleLink(nodeID, link, k)) {
            QBX_ASSERT(false);
            continue;
        }
        CRecycleInfo info;
        info.m_nIndex = static_cast<DWORD>(link.GetIndexInParent());
        // The last link keeps just its index, without caption or parent, in line with the import,
        // which looks up no parent for the last record.
        if (k + 1 < n) {
            info.m_strCaption = link.GetCaption();
            // A former parent that was not exported leaves the place without
            // a parent instead of failing the whole export.
            auto* pParent = const_cast<CElementData*>(params.ConvertMap.FindElement(link.GetParentID()));
            if (pParent) {
                // The old record names a parent by number, so a parent without one gets it here.
                // Store writes the number whenever it is not 0, which means that this pass must be
                // finished before the parent is stored; otherwise the record would name a number
                // found nowhere.
                if (pParent->m_dwNumber == 0)
                    pParent->m_dwNumber = static_cast<DWORD>(NewAttachmentID());
                info.m_dwParentNumber = pParent->m_dwNumber;
            } else {
                QBX_CONVLOG("Former parent not exported");
            }
        }
        m_RecycleInfo.push_back(std::move(info));
    }
    QBX_CONVLOG("CElementData::ConvertInRecycleInfo End");
    return 1;
}

// Takes over the content of another item. Plain values are copied; the alarm, sync record,
// contexts and recycle information are moved, so the source must not be converted or stored as a
// full item afterwards. The parent is not taken over, so the place in the tree stays that of the
// receiving item. A new data member has to be added here by hand.
void CElementData::TakeItemBase(CElementData& from)
{
    m_strCaption = from.m_strCaption;
    m_nAttachmentID = from.m_nAttachmentID;
    m_nIndex = from.m_nIndex;
    m_rcWindow = from.m_rcWindow;
    m_dwRefNumber = from.m_dwRefNumber;
    m_dwLinkID = from.m_dwLinkID;
    m_ptPosition = from.m_ptPosition;
    m_strFolders = from.m_strFolders;
    m_dwExtra = from.m_dwExtra;
    m_dwNumber = from.m_dwNumber;
    m_strExternalFile = from.m_strExternalFile;
    m_uuid = from.m_uuid;
    m_tModified = from.m_tModified;
    m_tCreated = from.m_tCreated;
    m_wFlagsA = from.m_wFlagsA;
    m_nLockIndex = from.m_nLockIndex;
    m_byExtra = from.m_byExtra;
    m_dwFlagsB = from.m_dwFlagsB;
    m_dwFlagsC = from.m_dwFlagsC;
    m_byExternalKind = from.m_byExternalKind;
    m_dwFlagsD = from.m_dwFlagsD;
    m_tStamp64 = from.m_tStamp64;
    m_pTickler = std::move(from.m_pTickler);
    m_pSync = std::move(from.m_pSync);
    m_Contexts = std::move(from.m_Contexts);
    m_pContextIDs = std::move(from.m_pContextIDs);
    m_RecycleInfo = std::move(from.m_RecycleInfo);
}

}  // namespace old_qb
