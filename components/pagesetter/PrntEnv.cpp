#include "components/pagesetter/PrntEnv.h"

#include "platform/logbook/logbook.h"

#include <cstring>

namespace {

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
    environment.m_DriverName = "Quillbox";
    environment.m_DeviceName = "PDF";
    environment.m_PortName = "FILE:";
}
