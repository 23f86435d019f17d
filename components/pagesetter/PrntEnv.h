// Printer environments: a named printer set-up (the printer's names and
// device mode, the margins, the layout of normal pages, labels or columns,
// the rules for several items on a page and the print options) and the
// list of them that the host keeps and hands to the print engine. Lengths
// are inches. The settings form, the system's printers and the geometry
// read from them come with the print dialog; until then an environment
// prints through the PDF printer (SetPdfPrinter). User-interface thread.
#pragma once

#include "platform/storage/storage.h"
#include "platform/wintypes/devmode.h"

#include <string>
#include <vector>

class CPrinterEnvironment {
public:
    // Empty names, then InitEnvironment.
    CPrinterEnvironment();
    // Copies every field; the copy gets a device mode of its own with the
    // same bytes, so that each environment frees only its own.
    CPrinterEnvironment(const CPrinterEnvironment& other);
    CPrinterEnvironment& operator=(const CPrinterEnvironment& other);
    // Frees the device mode.
    ~CPrinterEnvironment();

    // The defaults below; the names, m_EnvironmentName and m_DevModeText
    // stay, and the device mode is freed.
    void InitEnvironment();

    // Several items share a page when the environment allows it, except on
    // labels: each item takes a label of its own.
    int ReallyAllowMultiple() const { return m_bAllowMultiple && m_nLayoutType != 1; }
    int GetCopiesNum() const { return m_nCopies; }
    const std::string& GetEnvironmentName() const { return m_EnvironmentName; }
    void SetEnvironmentName(const char* name) { m_EnvironmentName = name ? name : ""; }
    bool GetTerPrint() const { return m_bTerPrint; }
    void SetTerPrint(bool bTerPrint) { m_bTerPrint = bTerPrint; }

    int m_bResistSplitting;
    float m_fBottomMargin;
    float m_fLeftMargin;
    float m_fRightMargin;
    float m_fTopMargin;
    // 1 the selection, 2 the selected items.
    int m_nPrintRange;
    int m_bColorsAsBlack;
    int m_bWhiteFormBackground;
    int m_bPrintTextBackground;
    // The most copies the driver makes itself.
    unsigned short m_nMaxDriverCopies;
    int m_bPrintCaptions;
    int m_bFitImageToPage;
    // A movable block of a DEVMODEA (and the driver's bytes after it);
    // owned.
    HGLOBAL m_hDevMode;
    std::string m_DeviceName;
    std::string m_DriverName;
    std::string m_PortName;
    // 0 normal, 1 labels, 2 columns.
    unsigned short m_nLayoutType;
    int m_bGeometryValid;
    int m_nScreenTextWidth;
    int m_nScreenAreaWidth;
    int m_nScreenAreaHeight;
    int m_nScreenAreaHeight2;
    int m_nPrinterAreaHeight;
    int m_nPrinterDpiX;
    int m_nPrinterDpiY;
    float m_fGutter;
    float m_fVPitch;
    float m_fHPitch;
    float m_fLabelHeight;
    float m_fLabelWidth;
    int m_nNumberAcross;
    int m_nNumberDown;
    int m_nCopies;
    float m_fItemSpacing;
    float m_fMinItemHeight;
    int m_bAllowMultiple;
    std::string m_EnvironmentName;
    bool m_bTerPrint;
    int m_bValidated;
    std::string m_DevModeText;

private:
    void CopyFrom(const CPrinterEnvironment& other);
    void FreeDevMode();
};

// The environments the host keeps; owns them: the destructor and RemoveAll
// delete each. A copy holds copies of the environments.
class CEnvironments : public std::vector<CPrinterEnvironment*> {
public:
    CEnvironments() = default;
    CEnvironments(const CEnvironments& other);
    CEnvironments& operator=(const CEnvironments& other);
    virtual ~CEnvironments();
    void RemoveAll();
};

// A device mode of that sheet and orientation (dmFields says so) in a new
// movable block, null when memory fails; the caller frees it.
HGLOBAL NewDevMode(short paperSize, short orientation);

// The printer of this build until the system's printers are reached: the
// PDF writer of the drawing engine, its device mode for the sheet and
// orientation given (the old device mode freed).
void SetPdfPrinter(CPrinterEnvironment& environment, short paperSize = DMPAPER_LETTER,
                   short orientation = DMORIENT_PORTRAIT);
