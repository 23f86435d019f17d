// Printer environments: a named printer set-up (the printer's names and
// device mode, the margins, the layout of normal pages, labels or columns,
// the rules for several items on a page and the print options) and the
// list of them that the host keeps, reads and writes in the settings file
// and hands to the print engine. Lengths are inches. User-interface thread.
#pragma once

#include "platform/storage/storage.h"
#include "platform/wintypes/devmode.h"

class CDC;
class CIniFile;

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

    // Reads or writes the environment under the keys EnvironmentName,
    // Settings, LabelInfo, PrinterDriver, PrinterDevice, PrinterPort and
    // DevMode followed by the index, in the direction of the settings file;
    // a value equal to the defaults environment's is not written. Reading
    // takes each value field by field: a field that is missing or damaged
    // gets the defaults environment's. Reading clears m_bValidated.
    void ReadWriteINI(int index, CIniFile& ini, CPrinterEnvironment& defaults);

    // Makes the environment usable once after it was made or read: a
    // printer that is gone (or no printer named) gives way to the default
    // printer, keeping the paper and orientation where it can; the device
    // mode text read is laid over the device mode; the geometry is filled.
    // Without any printer the device mode is null.
    void Validate();
    // A fresh device mode from the printer (the file printer's of the
    // locale's paper), the old one's settings laid over it with keepOld;
    // 0 when the printer is not there.
    int CreateDEVMODE(int keepOld);
    // The system's default printer, its device mode taking the old one's
    // settings with keepOld; 0 (and no device mode) when there is none.
    int ResetToDefaultPrinter(int keepOld);
    // A DC of the printer into dc (the default printer when the
    // environment names none); 0 when it cannot be made.
    int CreateDCA(CDC& dc);
    // The geometry cache from the printer; m_bGeometryValid says whether
    // it holds values.
    void StoreGeometricalInfo();

    // The two comma-separated values of the settings file. Parsing takes
    // each field that reads whole (a number, finite; a layout type of 0 to
    // 2; counts of at least 1) and leaves the others as they are.
    void PrintInfoToString(std::string& text) const;
    void StringToPrintInfo(const std::string& text);
    void LabelInfoToString(std::string& text) const;
    void StringToLabelInfo(const std::string& text);

    // The settings file's device-mode text (CIniFile's form). To text: the
    // number of characters written (dmSize becomes 156), negative with the
    // text empty when 260 characters do not hold it. Parsing: 1; the
    // thirteen fields from dmFields on that read whole are taken, all else
    // (sizes, versions, driver bytes, device name, dmCollate) stays. 0 when
    // a pointer is null. text holds at least 260 characters when writing.
    static int DevModeConvertString(DEVMODEA* devMode, char* text, int toText);

    // A DEVNAMES block of the three names in a new movable block (null
    // when memory fails); the caller frees it.
    HGLOBAL CreateDEVNAMES() const;
    // The three names of a DEVNAMES block; empty names when it is null,
    // cannot be locked or its offsets lie outside it.
    void ParseDevNames(HGLOBAL hDevNames);
    void ClearDevNames();

    // The stored default printer: the names and a copy of the device mode.
    static void StoreDefaultPrinterData(const CPrinterEnvironment& environment);
    static void RestoreDefaultPrinterData(CPrinterEnvironment& environment);
    static bool HaveDefaultPrinterData();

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
