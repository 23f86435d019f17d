#include "components/pagesetter/PrntEnv.h"

#include "components/pagesetter/PrntEngn.h"
#include "platform/gdi/afxgdi.h"
#include "platform/logbook/logbook.h"
#include "platform/printers/printers.h"
#include "platform/ui/printdialog.h"
#include "platform/wintypes/kernelobjects.h"
#include "profilestore/IniFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t kDevModeTextSize = 260;

struct CDefaultPrinterStoredData {
    bool m_bHaveData = false;
    std::string m_DeviceName;
    std::string m_DriverName;
    std::string m_PortName;
    HGLOBAL m_hDevMode = nullptr;
};

CDefaultPrinterStoredData s_DefaultPrinterStoredData;

// "%f": six decimals, in the C locale.
std::string Fixed6(float value)
{
    char digits[64];
    auto result = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::fixed, 6);
    return std::string(digits, result.ptr);
}

std::string_view Trimmed(std::string_view field)
{
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t' || field.back() == '\r'))
        field.remove_suffix(1);
    return field;
}

bool ReadField(std::string_view field, int& value)
{
    field = Trimmed(field);
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    int parsed = 0;
    auto result = std::from_chars(field.data(), field.data() + field.size(), parsed);
    if (field.empty() || result.ec != std::errc() || result.ptr != field.data() + field.size())
        return false;
    value = parsed;
    return true;
}

bool ReadField(std::string_view field, float& value)
{
    field = Trimmed(field);
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    float parsed = 0;
    auto result = std::from_chars(field.data(), field.data() + field.size(), parsed, std::chars_format::general);
    if (field.empty() || result.ec != std::errc() || result.ptr != field.data() + field.size() ||
        !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// The comma-separated fields of a settings value.
std::vector<std::string_view> Fields(const std::string& text)
{
    std::vector<std::string_view> fields;
    std::string_view rest(text);
    for (;;) {
        const std::size_t comma = rest.find(',');
        fields.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return fields;
}

// The field at index when it reads whole and passes the check.
template <typename T, typename Check>
void TakeField(const std::vector<std::string_view>& fields, std::size_t index, T& target, Check check)
{
    T value{};
    if (index < fields.size() && ReadField(fields[index], value) && check(value))
        target = value;
}

bool AnyValue(int) { return true; }
bool AnyLength(float) { return true; }
bool AtLeastOne(int value) { return value >= 1; }

HGLOBAL CopyBlock(HGLOBAL block)
{
    if (!block)
        return nullptr;
    const std::size_t size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy)
        return nullptr;
    const void* from = GlobalLock(block);
    void* to = GlobalLock(copy);
    if (from && to && size)
        std::memcpy(to, from, size);
    GlobalUnlock(copy);
    GlobalUnlock(block);
    return copy;
}

}  // namespace

CPrinterEnvironment::CPrinterEnvironment() : m_hDevMode(nullptr), m_bTerPrint(false), m_bValidated(0)
{
    InitEnvironment();
}

CPrinterEnvironment::CPrinterEnvironment(const CPrinterEnvironment& other) : m_hDevMode(nullptr)
{
    CopyFrom(other);
}

CPrinterEnvironment& CPrinterEnvironment::operator=(const CPrinterEnvironment& other)
{
    if (this != &other) {
        FreeDevMode();
        CopyFrom(other);
    }
    return *this;
}

CPrinterEnvironment::~CPrinterEnvironment() { FreeDevMode(); }

void CPrinterEnvironment::FreeDevMode()
{
    if (m_hDevMode)
        GlobalFree(m_hDevMode);
    m_hDevMode = nullptr;
}

void CPrinterEnvironment::CopyFrom(const CPrinterEnvironment& other)
{
    m_bResistSplitting = other.m_bResistSplitting;
    m_fBottomMargin = other.m_fBottomMargin;
    m_fLeftMargin = other.m_fLeftMargin;
    m_fRightMargin = other.m_fRightMargin;
    m_fTopMargin = other.m_fTopMargin;
    m_nPrintRange = other.m_nPrintRange;
    m_bColorsAsBlack = other.m_bColorsAsBlack;
    m_bWhiteFormBackground = other.m_bWhiteFormBackground;
    m_bPrintTextBackground = other.m_bPrintTextBackground;
    m_nMaxDriverCopies = other.m_nMaxDriverCopies;
    m_bPrintCaptions = other.m_bPrintCaptions;
    m_bFitImageToPage = other.m_bFitImageToPage;
    m_hDevMode = CopyBlock(other.m_hDevMode);
    m_DeviceName = other.m_DeviceName;
    m_DriverName = other.m_DriverName;
    m_PortName = other.m_PortName;
    m_nLayoutType = other.m_nLayoutType;
    m_bGeometryValid = other.m_bGeometryValid;
    m_nScreenTextWidth = other.m_nScreenTextWidth;
    m_nScreenAreaWidth = other.m_nScreenAreaWidth;
    m_nScreenAreaHeight = other.m_nScreenAreaHeight;
    m_nScreenAreaHeight2 = other.m_nScreenAreaHeight2;
    m_nPrinterAreaHeight = other.m_nPrinterAreaHeight;
    m_nPrinterDpiX = other.m_nPrinterDpiX;
    m_nPrinterDpiY = other.m_nPrinterDpiY;
    m_fGutter = other.m_fGutter;
    m_fVPitch = other.m_fVPitch;
    m_fHPitch = other.m_fHPitch;
    m_fLabelHeight = other.m_fLabelHeight;
    m_fLabelWidth = other.m_fLabelWidth;
    m_nNumberAcross = other.m_nNumberAcross;
    m_nNumberDown = other.m_nNumberDown;
    m_nCopies = other.m_nCopies;
    m_fItemSpacing = other.m_fItemSpacing;
    m_fMinItemHeight = other.m_fMinItemHeight;
    m_bAllowMultiple = other.m_bAllowMultiple;
    m_EnvironmentName = other.m_EnvironmentName;
    m_bTerPrint = other.m_bTerPrint;
    m_bValidated = other.m_bValidated;
    m_DevModeText = other.m_DevModeText;
}

void CPrinterEnvironment::InitEnvironment()
{
    m_bResistSplitting = 0;
    m_fBottomMargin = 0.7f;
    m_fLeftMargin = 0.5f;
    m_fRightMargin = 0.5f;
    m_fTopMargin = 0.6f;
    m_nPrintRange = 2;
    m_bColorsAsBlack = 1;
    m_bWhiteFormBackground = 1;
    m_bPrintTextBackground = 1;
    m_nMaxDriverCopies = 0;
    m_bPrintCaptions = 0;
    m_bFitImageToPage = 1;
    // Forgotten without a free, the block would be lost.
    FreeDevMode();
    m_nLayoutType = 0;
    m_bGeometryValid = 0;
    m_nScreenTextWidth = 1;
    m_nScreenAreaWidth = 1;
    m_nScreenAreaHeight = 1;
    m_nScreenAreaHeight2 = 1;
    m_nPrinterAreaHeight = 1;
    m_nPrinterDpiX = 1;
    m_nPrinterDpiY = 1;
    m_fGutter = 0.0f;
    m_fVPitch = 2.0f;
    m_fHPitch = 2.875f;
    m_fLabelHeight = 1.0f;
    m_fLabelWidth = 2.625f;
    // A letter sheet inside the default margins: (8.5 - 0.5 - 0.5) / 2.875
    // across, (11 - 0.6 - 0.7) / 2 down.
    m_nNumberAcross = 2;
    m_nNumberDown = 4;
    m_nCopies = 1;
    m_fItemSpacing = 1.0f;
    m_fMinItemHeight = 1.0f;
    m_bAllowMultiple = 0;
}

CEnvironments::CEnvironments(const CEnvironments& other) : std::vector<CPrinterEnvironment*>()
{
    *this = other;
}

CEnvironments& CEnvironments::operator=(const CEnvironments& other)
{
    if (this == &other)
        return *this;
    RemoveAll();
    reserve(other.size());
    for (const CPrinterEnvironment* pEnvironment : other)
        push_back(pEnvironment ? new CPrinterEnvironment(*pEnvironment) : nullptr);
    return *this;
}

CEnvironments::~CEnvironments() { RemoveAll(); }

void CEnvironments::RemoveAll()
{
    for (CPrinterEnvironment* pPrinterEnvironment : *this) {
        QBX_ASSERT(pPrinterEnvironment);
        delete pPrinterEnvironment;
    }
    clear();
}

void CPrinterEnvironment::Validate()
{
    if (m_bValidated)
        return;
    const bool bHadDriver = !m_DriverName.empty();
    if (m_DriverName.empty() || m_DeviceName.empty() || m_PortName.empty() || !CreateDEVMODE(TRUE))
        ResetToDefaultPrinter(bHadDriver);
    if (m_hDevMode) {
        if (!m_DevModeText.empty()) {
            auto* lpDevMode = static_cast<DEVMODEA*>(GlobalLock(m_hDevMode));
            QBX_ASSERT(lpDevMode);
            if (lpDevMode) {
                DevModeConvertString(lpDevMode, m_DevModeText.data(), 0);
                GlobalUnlock(m_hDevMode);
                m_DevModeText.clear();
            }
        }
        StoreGeometricalInfo();
    }
    m_bValidated = 1;
}

int CPrinterEnvironment::CreateDEVMODE(int keepOld)
{
    HGLOBAL block = nullptr;
    if (m_DriverName == printers::kFilePrinterDriver) {
        DEVMODEA paper{};
        printers::SetLocalePaper(paper);
        block = NewDevMode(paper.dmPaperSize ? paper.dmPaperSize : DMPAPER_LETTER, DMORIENT_PORTRAIT);
        if (!block)
            return 0;
    } else {
        HANDLE hPrinter = nullptr;
        if (!OpenPrinterA(m_DeviceName.c_str(), &hPrinter, nullptr))
            return 0;
        const LONG size = DocumentPropertiesA(nullptr, hPrinter, m_DeviceName.c_str(), nullptr, nullptr, 0);
        if (size < 0) {
            ClosePrinter(hPrinter);
            return 0;
        }
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                            std::max<std::size_t>(static_cast<std::size_t>(size), sizeof(DEVMODEA)));
        auto* pDevMode = block ? static_cast<DEVMODEA*>(GlobalLock(block)) : nullptr;
        const bool bFilled = pDevMode && DocumentPropertiesA(nullptr, hPrinter, m_DeviceName.c_str(), pDevMode,
                                                             nullptr, DM_OUT_BUFFER) >= 0;
        if (pDevMode)
            GlobalUnlock(block);
        ClosePrinter(hPrinter);
        if (!bFilled) {
            if (block)
                GlobalFree(block);
            return 0;
        }
    }
    if (keepOld && m_hDevMode) {
        const auto* pDevModeOld = static_cast<const DEVMODEA*>(GlobalLock(m_hDevMode));
        QBX_ASSERT(pDevModeOld);
        if (!pDevModeOld) {
            _brtrace_("CreateDEVMODE GlobalLock failed: handle %x last error %x\n",
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_hDevMode)),
                      static_cast<unsigned>(GetLastError()));
        } else {
            CopyDEVMODE(pDevModeOld, static_cast<DEVMODEA*>(GlobalLock(block)));
            GlobalUnlock(block);
            GlobalUnlock(m_hDevMode);
        }
    }
    FreeDevMode();
    m_hDevMode = block;
    return 1;
}

int CPrinterEnvironment::ResetToDefaultPrinter(int keepOld)
{
    CPrintDialog pd(TRUE, PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS | PD_NOSELECTION);
    const bool bPringDefaults = pd.GetDefaults() != FALSE;
    if (!bPringDefaults) {
        _brassert_("bPringDefaults", __FILE__, __LINE__);
        FreeDevMode();
        return 0;
    }
    ParseDevNames(pd.m_pd.hDevNames);
    if (keepOld && m_hDevMode) {
        const auto* pDevModeOld = static_cast<const DEVMODEA*>(GlobalLock(m_hDevMode));
        auto* pDevModeNew = static_cast<DEVMODEA*>(GlobalLock(pd.m_pd.hDevMode));
        if (pDevModeOld && pDevModeNew)
            CopyDEVMODE(pDevModeOld, pDevModeNew);
        GlobalUnlock(pd.m_pd.hDevMode);
        GlobalUnlock(m_hDevMode);
    }
    FreeDevMode();
    // Taken from the dialog, which frees what it still holds.
    m_hDevMode = pd.m_pd.hDevMode;
    pd.m_pd.hDevMode = nullptr;
    return 1;
}

int CPrinterEnvironment::CreateDCA(CDC& dc)
{
    if ((!m_hDevMode || m_DriverName.empty()) && !ResetToDefaultPrinter(TRUE))
        return 0;
    const auto* lpDevMode = static_cast<const DEVMODEA*>(GlobalLock(m_hDevMode));
    if (!lpDevMode)
        return 0;
    int result = 0;
    if (!m_DriverName.empty()) {
        dc.DeleteDC();
        result = dc.CreateDC(m_DriverName.c_str(), m_DeviceName.c_str(), m_PortName.c_str(), lpDevMode) ? 1 : 0;
    }
    GlobalUnlock(m_hDevMode);
    return result;
}

void CPrinterEnvironment::StoreGeometricalInfo()
{
    m_bGeometryValid = 0;
    CDC dc;
    if (!CreateDCA(dc))
        return;
    long minLeft = 0, minRight = 0, minTop = 0, minBottom = 0;
    CPrintEngine::GetMinMargins(&dc, &minLeft, &minRight, &minTop, &minBottom);
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX);
    m_nPrinterDpiX = dpiX;
    const long right = std::max(0L, static_cast<long>(m_fRightMargin * dpiX) - minRight);
    const long left = std::max(0L, static_cast<long>(m_fLeftMargin * dpiX) - minLeft);
    const long horzRes = dc.GetDeviceCaps(HORZRES);
    long areaWidth = 0, textWidth = 0;
    if (m_nLayoutType == 1 || m_nLayoutType == 2) {
        // Counts read from a file are at least 1; one set by hand may not be.
        const int across = m_nNumberAcross > 0 ? m_nNumberAcross : 1;
        areaWidth = textWidth = (horzRes - left - right) / across - static_cast<long>(m_fGutter * dpiX);
    } else if (m_nLayoutType == 0) {
        areaWidth = horzRes - left - right;
        // A normal page keeps 0.3 inch free beside the text.
        textWidth = areaWidth - static_cast<long>(dpiX * 0.3);
    } else {
        return;
    }
    if (textWidth <= 0)
        return;
    CDC screen;
    screen.Attach(GetDC(nullptr));
    const int screenX = screen.GetDeviceCaps(LOGPIXELSX), screenY = screen.GetDeviceCaps(LOGPIXELSY);
    ReleaseDC(nullptr, screen.Detach());
    m_nScreenAreaWidth = MulDiv(static_cast<int>(areaWidth), screenX, dpiX);
    const int screenTextWidth = MulDiv(static_cast<int>(textWidth), screenX, dpiX);
    if (screenTextWidth == 0)
        return;
    m_nScreenTextWidth = screenTextWidth;
    const int dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    m_nPrinterDpiY = dpiY;
    const long height = dc.GetDeviceCaps(VERTRES) - (static_cast<long>(m_fBottomMargin * dpiY) - minBottom) -
                        (static_cast<long>(m_fTopMargin * dpiY) - minTop);
    if (height > 0) {
        m_nPrinterAreaHeight = static_cast<int>(height);
        const int screenHeight = MulDiv(static_cast<int>(height), screenY, dpiY);
        m_nScreenAreaHeight = screenHeight;
        if (screenHeight != 0) {
            m_nScreenAreaHeight2 = screenHeight;
            m_bGeometryValid = 1;
        }
    }
}

void CPrinterEnvironment::PrintInfoToString(std::string& text) const
{
    text = std::to_string(m_bAllowMultiple) + "," + std::to_string(m_bResistSplitting) + "," + Fixed6(m_fItemSpacing) +
           "," + Fixed6(m_fMinItemHeight) + "," + Fixed6(m_fLeftMargin) + "," + Fixed6(m_fRightMargin) + "," +
           Fixed6(m_fTopMargin) + "," + Fixed6(m_fBottomMargin) + "," + std::to_string(m_bColorsAsBlack) + "," +
           std::to_string(m_bWhiteFormBackground) + "," + std::to_string(m_bPrintCaptions) + ",1," +
           std::to_string(m_bFitImageToPage) + "," + std::to_string(m_bPrintTextBackground);
}

void CPrinterEnvironment::StringToPrintInfo(const std::string& text)
{
    const std::vector<std::string_view> fields = Fields(text);
    TakeField(fields, 0, m_bAllowMultiple, AnyValue);
    TakeField(fields, 1, m_bResistSplitting, AnyValue);
    TakeField(fields, 2, m_fItemSpacing, AnyLength);
    TakeField(fields, 3, m_fMinItemHeight, AnyLength);
    TakeField(fields, 4, m_fLeftMargin, AnyLength);
    TakeField(fields, 5, m_fRightMargin, AnyLength);
    TakeField(fields, 6, m_fTopMargin, AnyLength);
    TakeField(fields, 7, m_fBottomMargin, AnyLength);
    TakeField(fields, 8, m_bColorsAsBlack, AnyValue);
    TakeField(fields, 9, m_bWhiteFormBackground, AnyValue);
    TakeField(fields, 10, m_bPrintCaptions, AnyValue);
    // The twelfth is written as 1 and means nothing.
    TakeField(fields, 12, m_bFitImageToPage, AnyValue);
    TakeField(fields, 13, m_bPrintTextBackground, AnyValue);
}

void CPrinterEnvironment::LabelInfoToString(std::string& text) const
{
    text = std::to_string(m_nLayoutType) + "," + Fixed6(m_fVPitch) + "," + Fixed6(m_fHPitch) + "," +
           Fixed6(m_fLabelHeight) + "," + Fixed6(m_fLabelWidth) + "," + std::to_string(m_nNumberAcross) + "," +
           std::to_string(m_nNumberDown) + "," + Fixed6(m_fGutter);
}

void CPrinterEnvironment::StringToLabelInfo(const std::string& text)
{
    const std::vector<std::string_view> fields = Fields(text);
    int layoutType = m_nLayoutType;
    TakeField(fields, 0, layoutType, [](int value) { return value >= 0 && value <= 2; });
    m_nLayoutType = static_cast<unsigned short>(layoutType);
    TakeField(fields, 1, m_fVPitch, AnyLength);
    TakeField(fields, 2, m_fHPitch, AnyLength);
    TakeField(fields, 3, m_fLabelHeight, AnyLength);
    TakeField(fields, 4, m_fLabelWidth, AnyLength);
    // The cells are counted out by these: a sheet has at least one.
    TakeField(fields, 5, m_nNumberAcross, AtLeastOne);
    TakeField(fields, 6, m_nNumberDown, AtLeastOne);
    TakeField(fields, 7, m_fGutter, AnyLength);
}

void CPrinterEnvironment::ReadWriteINI(int index, CIniFile& ini, CPrinterEnvironment& defaults)
{
    const std::string suffix = std::to_string(index);
    const bool storing = ini.IsStoring();
    ini.Serialize(("EnvironmentName" + suffix).c_str(), m_EnvironmentName, defaults.m_EnvironmentName);

    std::string defaultText;
    defaults.PrintInfoToString(defaultText);
    std::string text;
    if (storing)
        PrintInfoToString(text);
    ini.Serialize(("Settings" + suffix).c_str(), text, defaultText);
    if (!storing) {
        // What a field of the text does not give is the defaults'.
        defaults.StringToPrintInfo(defaultText);
        m_bAllowMultiple = defaults.m_bAllowMultiple;
        m_bResistSplitting = defaults.m_bResistSplitting;
        m_fItemSpacing = defaults.m_fItemSpacing;
        m_fMinItemHeight = defaults.m_fMinItemHeight;
        m_fLeftMargin = defaults.m_fLeftMargin;
        m_fRightMargin = defaults.m_fRightMargin;
        m_fTopMargin = defaults.m_fTopMargin;
        m_fBottomMargin = defaults.m_fBottomMargin;
        m_bColorsAsBlack = defaults.m_bColorsAsBlack;
        m_bWhiteFormBackground = defaults.m_bWhiteFormBackground;
        m_bPrintCaptions = defaults.m_bPrintCaptions;
        m_bFitImageToPage = defaults.m_bFitImageToPage;
        m_bPrintTextBackground = defaults.m_bPrintTextBackground;
        StringToPrintInfo(text);
    }

    defaults.LabelInfoToString(defaultText);
    const std::string labelKey = "LabelInfo" + suffix;
    if (storing) {
        if (m_nLayoutType != 0) {
            LabelInfoToString(text);
            ini.Serialize(labelKey.c_str(), text, defaultText);
        }
    } else {
        ini.Serialize(labelKey.c_str(), text, defaultText);
        m_nLayoutType = defaults.m_nLayoutType;
        m_fVPitch = defaults.m_fVPitch;
        m_fHPitch = defaults.m_fHPitch;
        m_fLabelHeight = defaults.m_fLabelHeight;
        m_fLabelWidth = defaults.m_fLabelWidth;
        m_nNumberAcross = defaults.m_nNumberAcross;
        m_nNumberDown = defaults.m_nNumberDown;
        m_fGutter = defaults.m_fGutter;
        StringToLabelInfo(text);
    }

    const std::string empty;
    ini.Serialize(("PrinterDriver" + suffix).c_str(), m_DriverName, empty);
    ini.Serialize(("PrinterDevice" + suffix).c_str(), m_DeviceName, empty);
    ini.Serialize(("PrinterPort" + suffix).c_str(), m_PortName, empty);

    const std::string devModeKey = "DevMode" + suffix;
    if (storing && m_hDevMode && defaults.m_hDevMode) {
        auto* pDevMode = static_cast<DEVMODEA*>(GlobalLock(m_hDevMode));
        auto* pDefaultDevMode = static_cast<DEVMODEA*>(GlobalLock(defaults.m_hDevMode));
        QBX_ASSERT(pDevMode && pDefaultDevMode);
        if (pDevMode && pDefaultDevMode)
            ini.Serialize(devModeKey.c_str(), *pDevMode, pDefaultDevMode);
        GlobalUnlock(defaults.m_hDevMode);
        GlobalUnlock(m_hDevMode);
    } else if (storing && m_hDevMode) {
        // The printer's settings are written even against a defaults
        // environment without a printer, so that they are not lost.
        auto* pDevMode = static_cast<DEVMODEA*>(GlobalLock(m_hDevMode));
        if (pDevMode) {
            std::string devModeText;
            CIniFile::DevModeConvertString(pDevMode, &devModeText, 1);
            ini.Serialize(devModeKey.c_str(), devModeText, empty);
        }
        GlobalUnlock(m_hDevMode);
    } else {
        ini.Serialize(devModeKey.c_str(), m_DevModeText, empty);
    }
    if (!storing)
        m_bValidated = 0;
}

int CPrinterEnvironment::DevModeConvertString(DEVMODEA* devMode, char* text, int toText)
{
    if (!devMode || !text)
        return 0;
    if (toText) {
        std::string formed;
        CIniFile::DevModeConvertString(devMode, &formed, 1);
        if (formed.size() >= kDevModeTextSize) {
            text[0] = '\0';
            return -static_cast<int>(formed.size());
        }
        std::memcpy(text, formed.c_str(), formed.size() + 1);
        return static_cast<int>(formed.size());
    }
    std::string parsed(text);
    BYTE name[CCHDEVICENAME];
    std::memcpy(name, devMode->dmDeviceName, sizeof name);
    CIniFile::DevModeConvertString(devMode, &parsed, 0);
    // The printer's own name stays whatever the text says.
    std::memcpy(devMode->dmDeviceName, name, sizeof name);
    return 1;
}

HGLOBAL CPrinterEnvironment::CreateDEVNAMES() const
{
    return ui::NewDevNames(m_DriverName, m_DeviceName, m_PortName);
}

void CPrinterEnvironment::ParseDevNames(HGLOBAL hDevNames)
{
    ClearDevNames();
    QBX_ASSERT(hDevNames != NULL);
    if (!hDevNames)
        return;
    std::string names[3];
    const bool bLocked = ui::ReadDevNames(hDevNames, names);
    if (!bLocked)
        _brassert_("lpDevNames != NULL", __FILE__, __LINE__);
    m_DriverName = names[0];
    m_DeviceName = names[1];
    m_PortName = names[2];
}

void CPrinterEnvironment::ClearDevNames()
{
    m_DeviceName.clear();
    m_DriverName.clear();
    m_PortName.clear();
}

void CPrinterEnvironment::StoreDefaultPrinterData(const CPrinterEnvironment& environment)
{
    CDefaultPrinterStoredData& data = s_DefaultPrinterStoredData;
    data.m_DeviceName = environment.m_DeviceName;
    data.m_DriverName = environment.m_DriverName;
    data.m_PortName = environment.m_PortName;
    if (data.m_hDevMode)
        GlobalFree(data.m_hDevMode);
    // A copy: the environment keeps freeing its own.
    data.m_hDevMode = CopyBlock(environment.m_hDevMode);
    data.m_bHaveData = true;
}

void CPrinterEnvironment::RestoreDefaultPrinterData(CPrinterEnvironment& environment)
{
    const CDefaultPrinterStoredData& data = s_DefaultPrinterStoredData;
    environment.m_DeviceName = data.m_DeviceName;
    environment.m_DriverName = data.m_DriverName;
    environment.m_PortName = data.m_PortName;
    environment.FreeDevMode();
    environment.m_hDevMode = CopyBlock(data.m_hDevMode);
}

bool CPrinterEnvironment::HaveDefaultPrinterData() { return s_DefaultPrinterStoredData.m_bHaveData; }

HGLOBAL NewDevMode(short paperSize, short orientation)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
    auto* dm = block ? static_cast<DEVMODEA*>(GlobalLock(block)) : nullptr;
    if (!dm) {
        GlobalFree(block);
        return nullptr;
    }
    std::strncpy(reinterpret_cast<char*>(dm->dmDeviceName), "PDF", CCHDEVICENAME - 1);
    dm->dmSpecVersion = 0x0401;
    dm->dmSize = sizeof(DEVMODEA);
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION;
    dm->dmOrientation = orientation;
    dm->dmPaperSize = paperSize;
    dm->dmCopies = 1;
    dm->dmPrintQuality = 600;
    dm->dmYResolution = 600;
    GlobalUnlock(block);
    return block;
}

void SetPdfPrinter(CPrinterEnvironment& environment, short paperSize, short orientation)
{
    HGLOBAL block = NewDevMode(paperSize, orientation);
    if (!block)
        return;
    if (environment.m_hDevMode)
        GlobalFree(environment.m_hDevMode);
    environment.m_hDevMode = block;
    environment.m_DriverName = printers::kFilePrinterDriver;
    environment.m_DeviceName = "PDF";
    environment.m_PortName = "FILE:";
}
