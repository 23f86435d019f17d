/*
 * Holds a form's columns in two forms and moves them between the old record and the current
 * database field. The kinds derived from CColData each keep a typed value array beside the formula
 * and extra text arrays; CColData::SerializeOwnPart exchanges the shared part and calls the kind's
 * SerializeValues for the rest. CColumnData replaces them with one default cell, m_Cell, and one
 * cell per record, m_Cells; its constructor from a CColData makes that step, so the old column
 * must be fully read first. ConvertOut and ConvertIn then exchange only the default cell and the
 * field settings with a CDBField, not the record cells.
 */
#include "components/converter/elements/ColumnData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/FormData.h"
#include "corestore/kinds/DBField.h"
#include "platform/wintypes/timetypes.h"
#include "plaintools/WinDateTime.h"
#include "platform/logbook/logbook.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CColumnData, CDocData, 0)
QBX_IMPLEMENT_SERIAL_NOCREATE(CColData, CDocData, 0)
QBX_IMPLEMENT_SERIAL(CStringCol, CColData, 0)
QBX_IMPLEMENT_SERIAL(CNumericCol, CColData, 0)
QBX_IMPLEMENT_SERIAL(CCurrencyCol, CNumericCol, 0)
QBX_IMPLEMENT_SERIAL(CDateCol, CColData, 0)
QBX_IMPLEMENT_SERIAL(CComboCol, CColData, 0)

namespace {

// Bits of the format word that opens CColumnData's own part; each says that an optional field is
// present. The default text bit is looked at only when the incremental bit is set too.
constexpr DWORD kFormatFlags = 0x2, kFormatIncremental = 0x4, kFormatDefaultText = 0x8;
constexpr DWORD kFieldFlagIncremental = 0x4;
// The low four flag bits are the ones exchanged with the current field. Both directions mask with
// this, so the higher bits on the receiving side keep their values.
constexpr DWORD kFieldFlagsCarried = 0xF;
constexpr char kEndOfText = 0x17;

// Counted arrays as MFC writes them; read element by element so that a
// count the data does not hold ends at the end of the data.
template <class T, class Exchange>
void SerializeArray(CArchive& ar, std::vector<T>& items, Exchange exchange)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(items.size()));
        for (T& item : items)
            exchange(item);
        return;
    }
    // The vector grows one element at a time and nothing is reserved from the count, so a huge
    // count in a damaged record does not cause a huge allocation up front.
    const DWORD n = ar.ReadCount();
    items.clear();
    for (DWORD i = 0; i < n; ++i) {
        T item{};
        exchange(item);
        items.push_back(std::move(item));
    }
}

// One lambda serves both directions, so the layout for reading and writing cannot drift apart; it
// tests the archive's direction for each string.
void SerializeStrings(CArchive& ar, std::vector<CString>& items)
{
    SerializeArray(ar, items, [&ar](CString& s) {
        if (ar.IsStoring())
            ar << s;
        else
            ar >> s;
    });
}

// Every item takes 32 bits in the record whatever T is. A signed 32-bit -1 is written as
// 0xFFFFFFFF and comes back as -1.
template <class T>
void SerializeWords(CArchive& ar, std::vector<T>& items)
{
    SerializeArray(ar, items, [&ar](T& v) {
        DWORD w = static_cast<DWORD>(v);
        if (ar.IsStoring())
            ar << w;
        else {
            ar >> w;
            v = static_cast<T>(w);
        }
    });
}

// The local date of a time of the oldest records (0: none).
CDate DateOfTime(DWORD seconds)
{
    if (seconds == 0)
        return {};
    // The day is taken in the local time zone, matching TimeOfDate, which builds local midnight.
    // The time of day is dropped, so a value read and written again comes back as the start of its
    // day.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    return CDate(static_cast<short>(local.tm_year + 1900), local.tm_mon + 1, local.tm_mday);
}

// The inverse of DateOfTime: a null date becomes 0, which DateOfTime reads as no date.
DWORD TimeOfDate(const CDate& date)
{
    if (date.IsNull())
        return 0;
    return static_cast<DWORD>(CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0).GetTime());
}

CCellProperty& SharedEmptyCell()
{
    thread_local CCellProperty cell;
    cell = CCellProperty();
    return cell;
}

}  // namespace

// ---- CColumnData ---------------------------------------------------------------------------

CColumnData::CColumnData(int nRecords)
{
    AssignLabelPosition(2);
    SetRecordCount(nRecords);
}

// The position sits from bit 5 upwards: position 2 becomes 0x40. Bits that fall outside the mask
// are dropped, and the other bits of m_dwFlagsB stay as they are.
void CColumnData::AssignLabelPosition(DWORD position)
{
    m_dwFlagsB = (m_dwFlagsB & ~FB_LABEL_POSITION) | ((position << 5) & FB_LABEL_POSITION);
}

// Upgrades an old typed column. The default cell gets its value type, and for a combo its entry
// list, before the loop, because each record's cell starts as a copy of it.
CColumnData::CColumnData(CColData& old)
{
    TakeNote(old);
    m_nSizeInGrid = old.m_nSizeInGrid;
    m_dwKind = old.GetKind();
    m_Cell.SetValueTypeAll(ValueTypeOfKind(m_dwKind), false);
    if (m_dwKind == kCombo) {
        QBX_ASSERT(dynamic_cast<const CComboCol*>(&old) != nullptr);
        m_Cell.SetComboList(old.m_Entries, false);
    }
    const int n = old.GetRecordCount();
    m_Cells.m_Cells.assign(static_cast<std::size_t>(n), CCellProperty());
    for (int i = 0; i < n; ++i) {
        CCellProperty cell = m_Cell;
        const CString& formula = old.GetFormula(i);
        // Text columns and formulas go in as common values, so "=A+B" stays a formula. Other kinds
        // take the typed value itself, since their text form can lose digits.
        if (m_dwKind == kText || (!formula.empty() && formula[0] == '=')) {
            cell.SetCommonValue(old.GetValueText(i), false);
        } else {
            const auto at = static_cast<std::size_t>(i);
            switch (m_dwKind) {
            case kNumber:
            case kCurrency:
                // The value array can be shorter than the record count; a record without a value
                // keeps the copy of the default cell.
                if (at < old.m_Numbers.size())
                    cell.SetFloatValue(old.m_Numbers[at], false);
                break;
            case kDate:
                if (at < old.m_Dates.size())
                    cell.SetDateValue(old.m_Dates[at], false);
                break;
            case kCombo:
                if (at < old.m_Selected.size())
                    cell.SetComboValue(old.m_Selected[at], false);
                break;
            default:
                break;
            }
            cell.SetExtraText(old.GetExtraText(i));
        }
        m_Cells.m_Cells[static_cast<std::size_t>(i)] = cell;
    }
}

// Builds the packed type: the value type in the low bits, the number type from bit 4 up, and
// m_wSwitch telling which of the two are set. Currency is a numeric type with a number type added,
// so it sets both switches. An unlisted kind gives the common type.
CCellProperty::CValueType CColumnData::ValueTypeOfKind(DWORD kind)
{
    CCellProperty::CValueType type;
    type.m_wSwitch = CCellProperty::VT_TYPE;
    int value = CCellProperty::cpvtCommon;
    switch (kind) {
    case kText: value = CCellProperty::cpvtText; break;
    case kNumber: value = CCellProperty::cpvtNumeric; break;
    case kDate: value = CCellProperty::cpvtDate; break;
    case kCombo: value = CCellProperty::cpvtCombo; break;
    case kCheck: value = CCellProperty::cpvtCheck; break;
    case kCurrency:
        value = CCellProperty::cpvtNumeric;
        type.m_wSwitch |= CCellProperty::VT_NUMBER_TYPE;
        type.m_dwPacked |= static_cast<DWORD>(CCellProperty::cpntCurrency) << 4;
        break;
    case kTime: value = CCellProperty::cpvtTime; break;
    case kImage: value = CCellProperty::cpvtImage; break;
    default: break;
    }
    type.m_dwPacked |= static_cast<DWORD>(value);
    return type;
}

// Currency has no value type of its own and is told from plain numbers by the number type. Value
// types without a case here answer kCommon.
DWORD CColumnData::KindOfValueType(const CCellProperty& cell)
{
    switch (cell.GetValueType()) {
    case CCellProperty::cpvtText: return kText;
    case CCellProperty::cpvtDate: return kDate;
    case CCellProperty::cpvtTime: return kTime;
    case CCellProperty::cpvtNumeric:
        return cell.m_ValueType.GetNumberType() == CCellProperty::cpntCurrency ? kCurrency : kNumber;
    case CCellProperty::cpvtCombo: return kCombo;
    case CCellProperty::cpvtCheck: return kCheck;
    default: return kCommon;
    }
}

// Resizes to nRecords and leaves the cells that stay untouched. Going from 5 to 3 clears cells 3
// and 4 and then drops them; going from 3 to 5 prepares only the new cells 3 and 4. A negative
// count changes nothing.
void CColumnData::SetRecordCount(int nRecords)
{
    QBX_ASSERT(nRecords >= 0);
    if (nRecords < 0)
        return;
    auto& cells = m_Cells.m_Cells;
    const std::size_t n = static_cast<std::size_t>(nRecords);
    for (std::size_t i = n; i < cells.size(); ++i)
        cells[i].ClearValue(true);
    // Must be taken before the resize, as it marks where the new cells begin.
    const std::size_t before = std::min(n, cells.size());
    cells.resize(n);
    for (std::size_t i = before; i < n; ++i) {
        CCellProperty& cell = cells[i];
        if (cell.GetValueType() == CCellProperty::cpvtCombo &&
            (cell.m_ValueType.m_wSwitch & CCellProperty::VT_COMBO_DEFAULT) && !cell.IsLookupCombo())
            cell.SetIncludeValue(true);
        if (cell.GetValueType() == CCellProperty::cpvtCheck)
            cell.SetCheckValue(false, false);
    }
}

const CCellProperty& CColumnData::GetCell(int nRecord) const
{
    if (nRecord < 0 || nRecord >= GetRecordCount()) {
        QBX_ASSERT(false);
        return SharedEmptyCell();
    }
    return m_Cells.m_Cells[static_cast<std::size_t>(nRecord)];
}

CCellProperty& CColumnData::GetCell(int nRecord)
{
    if (nRecord < 0 || nRecord >= GetRecordCount()) {
        QBX_ASSERT(false);
        return SharedEmptyCell();
    }
    return m_Cells.m_Cells[static_cast<std::size_t>(nRecord)];
}

// The note text mirrors the first record only, closed with the end mark that stored text carries.
// With no records the old text stays.
void CColumnData::RefreshNoteText()
{
    if (m_Cells.m_Cells.empty())
        return;
    SetStoredText(m_Cells.m_Cells.front().GetCommonValue(true) + kEndOfText);
}

void CColumnData::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CColumnData::Serialize");
    CDocData::Serialize(ar);
    SerializeOwnPart(ar);
    QBX_CONVLOG("Finished CColumnData::Serialize");
}

// The writer derives the format word from the archive version, while the reader goes by the word
// alone. Below 86 it is 0, at 86 and 87 it is 0x2, and from 88 it is 0x6, or 0xE with a default
// text. Both branches must keep the same order of fields.
void CColumnData::SerializeOwnPart(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int v = GetConverterParameters().WriteArchiveVersion;
        DWORD format = 0;
        if (v >= 86)
            format |= kFormatFlags;
        if (v >= 88) {
            format |= kFormatIncremental;
            if (!m_strDefaultText.empty())
                format |= kFormatDefaultText;
        }
        ar << format;
        if (format & kFormatFlags)
            ar << m_dwFieldFlags;
        ar << m_nSizeInGrid;
        if (format & kFormatIncremental) {
            if (m_dwFieldFlags & kFieldFlagIncremental)
                ar << m_nIncrementalValue;
            if (format & kFormatDefaultText)
                ar << m_strDefaultText;
        }
        ar << m_dwKind;
        m_Cell.Serialize(ar);
        m_Cells.Serialize(ar);
    } else {
        DWORD format = 0;
        ar >> format;
        if (format & kFormatFlags)
            ar >> m_dwFieldFlags;
        ar >> m_nSizeInGrid;
        if (format & kFormatIncremental) {
            // The field flags come earlier in the record because one of their bits decides whether
            // the incremental value is there at all.
            if (m_dwFieldFlags & kFieldFlagIncremental)
                ar >> m_nIncrementalValue;
            if (format & kFormatDefaultText)
                ar >> m_strDefaultText;
        }
        ar >> m_dwKind;
        m_Cell.Serialize(ar);
        m_Cell.SetInForm(false);
        m_Cells.Serialize(ar);
    }
}

// Reads a column stored in the old text form and returns it upgraded; the caller owns the result,
// and the old object lives only for this call.
std::unique_ptr<CColumnData> CColumnData::ReadOldTextColumn(CArchive& ar)
{
    CStringCol old;
    old.Serialize(ar);
    return std::make_unique<CColumnData>(old);
}

HRESULT CColumnData::ConvertOut(CQBX& doc, CElement* pNode)
{
    QBX_CONVLOG("Starting CColumnData::ConvertOut");
    CElementData::ConvertOut(doc, pNode);
    auto* pField = dynamic_cast<CDBField*>(pNode);
    if (!pField)
        return E_FAIL;
    // Starts from the field's present default value and puts it back even when the cell's
    // conversion fails. The remaining settings are still applied, and the failure is returned at
    // the end.
    CDBValue value = pField->GetDefaultDBValue();
    const HRESULT hr = m_Cell.ConvertOut(doc, value);
    pField->SetDefaultDBValue(value);
    pField->SetSizeInGrid(m_nSizeInGrid);
    // With field flags 0x35 and column flags 0x2 the result is 0x32: the high part is the field's,
    // the low four bits are the column's.
    pField->SetFieldFlags((pField->GetFieldFlags() & ~kFieldFlagsCarried) | (m_dwFieldFlags & kFieldFlagsCarried));
    pField->SetDefaultValue(m_strDefaultText);
    pField->SetIncrementalValue(m_nIncrementalValue);
    // The node type is derived from the default value, so this has to follow SetDefaultDBValue.
    pField->SetNodeType(CDBField::DBValueType2NodeType(pField->GetDefaultDBValue().GetValueTypeAll()));
    ConvertLabelPositionOut(m_dwFlagsB, *pField);
    QBX_CONVLOG("Finished CColumnData::ConvertOut");
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CColumnData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CColumnData::ConvertIn");
    const HRESULT hr = CElementData::ConvertIn(doc, pNode);
    if (FAILED(hr)) {
        QBX_ASSERT(SUCCEEDED(hr));
        return hr;
    }
    auto* pField = dynamic_cast<CDBField*>(pNode);
    if (!pField) {
        QBX_ASSERT(pField);
        return hr;
    }
    m_Cell.ConvertIn(pField->GetDefaultDBValue());
    // The kind is derived from the cell just converted, so it cannot disagree with the cell's
    // value type.
    m_dwKind = KindOfValueType(m_Cell);
    m_nSizeInGrid = pField->GetSizeInGrid();
    m_dwFieldFlags = (m_dwFieldFlags & ~kFieldFlagsCarried) | (pField->GetFieldFlags() & kFieldFlagsCarried);
    m_strDefaultText = pField->GetDefaultValue();
    m_nIncrementalValue = pField->GetIncrementalValue();
    QBX_CONVLOG("CColumnData::ConvertIn Ok");
    return hr;
}

// ---- CColData ------------------------------------------------------------------------------

CString CColData::GetValueText(int nRecord) const
{
    if (nRecord < 0 || nRecord >= GetRecordCount()) {
        QBX_ASSERT(false);
        return {};
    }
    // The finishing step hands the text back, so that a formula survives
    // the upgrade.
    const CString& formula = m_Formulas[static_cast<std::size_t>(nRecord)];
    // Only an entry starting with '=' counts as a formula; any other entry is passed over in
    // favour of the kind's own value.
    if (!formula.empty() && formula[0] == '=')
        return formula;
    return KindText(nRecord);
}

// Stores the text without its embedded runs, each from 0x01 to the next 0x02, both marks included:
// "A", 0x01, "bc", 0x02, "D" is stored as "AD". A run that is never closed drops the rest of the
// text.
void CColData::SetFormula(int nRecord, const CString& text)
{
    if (nRecord < 0 || nRecord >= GetRecordCount()) {
        QBX_ASSERT(false);
        return;
    }
    CString stored;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == 0x01) {
            const std::size_t end = text.find('\x02', i);
            if (end == CString::npos)
                break;
            i = end;
            continue;
        }
        stored.push_back(text[i]);
    }
    // Done after the runs are removed, so that an end mark standing before a trailing run is found
    // too. Only one mark is taken off.
    if (!stored.empty() && stored.back() == kEndOfText)
        stored.pop_back();
    m_Formulas[static_cast<std::size_t>(nRecord)] = stored;
}

const CString& CColData::GetFormula(int nRecord) const
{
    // Static, because the method returns a reference that must outlive the call. A bad record
    // number quietly gives this empty text, with no assert.
    static const CString kNone;
    return nRecord >= 0 && nRecord < GetRecordCount() ? m_Formulas[static_cast<std::size_t>(nRecord)] : kNone;
}

const CString& CColData::GetExtraText(int nRecord) const
{
    static const CString kNone;
    // Checked against the array's own size and not the record count, as the two can differ.
    return nRecord >= 0 && static_cast<std::size_t>(nRecord) < m_ExtraTexts.size()
               ? m_ExtraTexts[static_cast<std::size_t>(nRecord)]
               : kNone;
}

void CColData::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CColData::Serialize");
    CDocData::Serialize(ar);
    SerializeOwnPart(ar);
    QBX_CONVLOG("Finished CColData::Serialize");
}

void CColData::SerializeOwnPart(CArchive& ar)
{
    const int v = GetVersion(ar);
    // Written as read, so that a record of any version reads back.
    if (ar.IsStoring()) {
        // From 39 a single byte stands here; its value is dropped on reading and written as 0.
        // Below 39 the text and numeric kinds have a word in their own part instead.
        if (v >= 39)
            ar << BYTE(0);
        if (v >= 59)
            ar << m_nSizeInGrid;
    } else {
        BYTE unused = 0;
        if (v >= 39)
            ar >> unused;
        if (v >= 59)
            ar >> m_nSizeInGrid;
    }
    if (v >= 74) {
        SerializeStrings(ar, m_Formulas);
        SerializeStrings(ar, m_ExtraTexts);
    }
    SerializeValues(ar);
    if (ar.IsLoading() && v < 74) {
        const std::size_t n = ValueCount();
        // Records below 74 hold no formulas, so each entry is filled with the text of its value.
        // The blanks must be assigned first: GetValueText looks into m_Formulas, and a blank entry
        // sends it on to KindText. A number 5 thus gets "5.000000e+00".
        m_Formulas.assign(n, CString());
        m_ExtraTexts.assign(n, CString());
        for (std::size_t i = 0; i < n; ++i)
            m_Formulas[i] = GetValueText(static_cast<int>(i));
    }
}

void CStringCol::SerializeValues(CArchive& ar)
{
    QBX_CONVLOG("Starting CStringCol::Serialize");
    if (GetVersion(ar) < 39) {
        WORD unused = 0;
        if (ar.IsStoring())
            ar << unused;
        else
            ar >> unused;
    }
    SerializeStrings(ar, m_Strings);
    QBX_CONVLOG("Finished CStringCol::Serialize");
}

CString CStringCol::KindText(int nRecord) const
{
    if (nRecord < 0 || static_cast<std::size_t>(nRecord) >= m_Strings.size())
        return {};
    const CString& text = m_Strings[static_cast<std::size_t>(nRecord)];
    QBX_ASSERT(text.empty() || text.back() != kEndOfText);
    return text;
}

void CNumericCol::SerializeValues(CArchive& ar)
{
    QBX_CONVLOG("Starting CNumericCol::Serialize");
    // From 39 the numbers are stored as doubles, below that as 32-bit whole numbers after an
    // unused word.
    if (GetVersion(ar) >= 39) {
        SerializeArray(ar, m_Numbers, [&ar](double& d) {
            if (ar.IsStoring())
                ar << d;
            else
                ar >> d;
        });
    } else {
        WORD unused = 0;
        std::vector<DWORD> words;
        if (ar.IsStoring()) {
            // The range test keeps the cast defined: 12.7 is written as 12, while -3, 5000000000
            // and a NaN are written as 0.
            for (double d : m_Numbers)
                words.push_back(d >= 0 && d <= 4294967295.0 ? static_cast<DWORD>(d) : 0);
            ar << unused;
        } else {
            ar >> unused;
        }
        SerializeWords(ar, words);
        if (ar.IsLoading())
            m_Numbers.assign(words.begin(), words.end());
    }
    QBX_CONVLOG("Finished CNumericCol::Serialize");
}

CString CNumericCol::KindText(int nRecord) const
{
    if (nRecord < 0 || static_cast<std::size_t>(nRecord) >= m_Numbers.size())
        return {};
    const double d = m_Numbers[static_cast<std::size_t>(nRecord)];
    // True only for a NaN, which shows as no text.
    if (d != d)
        return {};
    char buffer[64];
    // Six digits follow the point, so 1234567.89 becomes "1.234568e+06". Use m_Numbers where the
    // exact value matters.
    std::snprintf(buffer, sizeof buffer, "%e", d);
    return buffer;
}

void CDateCol::SerializeValues(CArchive& ar)
{
    QBX_CONVLOG("Starting CDateCol::Serialize");
    const int v = GetVersion(ar);
    QBX_ASSERT(v >= 41);
    std::vector<DWORD> words;
    if (ar.IsStoring()) {
        // Below 47 a date is stored as seconds in local time, from 47 in packed form. Reading
        // below makes the same choice, and the two must change together.
        for (const CDate& date : m_Dates)
            words.push_back(v < 47 ? TimeOfDate(date) : PackDate(date));
    }
    SerializeWords(ar, words);
    if (ar.IsLoading()) {
        m_Dates.clear();
        for (DWORD w : words)
            m_Dates.push_back(v < 47 ? DateOfTime(w) : UnpackDate(w));
    }
}

CString CDateCol::KindText(int nRecord) const
{
    if (nRecord < 0 || static_cast<std::size_t>(nRecord) >= m_Dates.size())
        return {};
    const CDate& date = m_Dates[static_cast<std::size_t>(nRecord)];
    return date.IsNull() ? CString() : WinDateTime::GetDate(date, 0);
}

void CComboCol::SerializeValues(CArchive& ar)
{
    QBX_CONVLOG("Starting CComboCol::Serialize");
    const int v = GetVersion(ar);
    // Below 72 nothing is exchanged for a combo column, so the entries and selections stay as they
    // were.
    if (v >= 72) {
        SerializeStrings(ar, m_Entries);
        SerializeWords(ar, m_Selected);
        if (v < 74)
            SerializeStrings(ar, m_ExtraTexts);
    }
    QBX_CONVLOG("Finished CComboCol::Serialize");
}

CString CComboCol::KindText(int nRecord) const
{
    if (nRecord < 0 || static_cast<std::size_t>(nRecord) >= m_Selected.size())
        return {};
    const LONG index = m_Selected[static_cast<std::size_t>(nRecord)];
    // A selection is a zero-based index into m_Entries: with entries "A" and "B", 1 gives "B",
    // while -1 or 2 gives an empty text.
    return index >= 0 && static_cast<std::size_t>(index) < m_Entries.size() ? m_Entries[static_cast<std::size_t>(index)]
                                                                             : CString();
}

}  // namespace old_qb
