// A component's settings routine as the program's components write them:
// one function that loads or stores every option, by the direction of the
// settings file. The tests run it both ways against hand-written files.
#pragma once

#include "profilestore/IniFile.h"

#include <cstring>
#include <string>
#include <vector>

namespace inifiletest {

// The member initializers are the defaults that SerializeOptions hands to the settings file, so
// changing one changes what the routine treats as default. The plain structs are braced to start
// as zeros.
struct COptions {
    bool bAutoSave = true;
    int nInterval = 10;
    int nUnchanged = 3;
    unsigned int nColor = 0;
    unsigned short wPort = 110;
    char cSeparator = ';';
    char cZeta = 'a';
    float fZoom = 1.0f;
    double dRatio = 0.5;
    std::string strUser;
    CDate dtStart;
    COleDateTime odtLast;
    CTime tmStamp;
    DEVMODE dmSetup{};
    CRect rcWindow;
    CPoint ptPos;
    CSize szSize;
    LOGFONT lfFont{};
    WINDOWPLACEMENT wpMain{};
    std::vector<std::string> recent;
};

// What the user changed: every option differs from its default except
// nUnchanged.
inline COptions ChangedOptions()
{
    // Values sit where a narrower type or a careless text form would lose something: 0xFFFFFFFF
    // does not fit a signed int, nor 65535 a signed short, and the time 0x100000005 cut to 32 bits
    // would be 5. The user name mixes UTF-8, a backslash, quotes and a line end. 1.25 and -0.5 are
    // exact in binary, so they can be compared for equality.
    COptions o;
    o.bAutoSave = false;
    o.nInterval = 25;
    o.nColor = 0xFFFFFFFFu;
    o.wPort = 65535;
    o.cSeparator = '\t';
    o.cZeta = 'z';
    o.fZoom = 1.25f;
    o.dRatio = -0.5;
    o.strUser = "J\xC3\xB6rg \\ \"x\"\r\n";
    o.dtStart = CDate(2024, 2, 29);
    o.odtLast = COleDateTime(45000.25);
    o.tmStamp = CTime(0x100000005LL);
    o.dmSetup.dmSpecVersion = 0x0401;
    o.dmSetup.dmFields = 0x80000003u;
    o.dmSetup.dmOrientation = 2;
    o.dmSetup.dmPaperSize = 9;
    o.dmSetup.dmPaperLength = 2970;
    o.dmSetup.dmPaperWidth = 2100;
    o.dmSetup.dmScale = 100;
    o.dmSetup.dmCopies = 1;
    o.dmSetup.dmDefaultSource = 7;
    o.dmSetup.dmPrintQuality = -4;
    o.dmSetup.dmColor = 2;
    o.dmSetup.dmDuplex = 1;
    o.dmSetup.dmYResolution = 600;
    o.dmSetup.dmTTOption = 3;
    // strcpy does not check the length: a name and its closing zero must fit the field. The bytes
    // behind it stay zero from the braces in COptions.
    std::strcpy(reinterpret_cast<char*>(o.dmSetup.dmDeviceName), "Brother HL-2030");
    o.rcWindow = CRect(1, 2, 3, 4);
    o.ptPos = CPoint(-5, 7);
    o.szSize = CSize(640, 480);
    o.lfFont.lfHeight = -13;
    o.lfFont.lfWeight = 700;
    o.lfFont.lfItalic = 1;
    o.lfFont.lfOutPrecision = 3;
    o.lfFont.lfClipPrecision = 2;
    o.lfFont.lfQuality = 1;
    o.lfFont.lfPitchAndFamily = 34;
    std::strcpy(o.lfFont.lfFaceName, "DejaVu Sans");
    o.wpMain.length = 44;
    o.wpMain.showCmd = 1;
    o.wpMain.ptMinPosition = POINT{-1, -1};
    o.wpMain.ptMaxPosition = POINT{-8, -31};
    o.wpMain.rcNormalPosition = RECT{10, 20, 810, 620};
    o.recent = {"a.wd3", "b c.wd3"};
    return o;
}

// The direction comes from ini: a storing object reads the members of o, a loading one writes
// them. Each Serialize call works on the section set last, so moving a line past a SetSection
// moves its key to another section.
inline void SerializeOptions(CIniFile& ini, COptions& o)
{
    // Taken from a fresh object and not from o, so the defaults are the same in both directions
    // whatever o holds.
    const COptions defaults;
    ini.SetSection("General");
    ini.Serialize("AutoSave", o.bAutoSave, defaults.bAutoSave);
    ini.Serialize("Interval", o.nInterval, defaults.nInterval);
    ini.Serialize("Unchanged", o.nUnchanged, defaults.nUnchanged);
    ini.Serialize("Color", o.nColor, defaults.nColor);
    ini.Serialize("Port", o.wPort, defaults.wPort);
    ini.Serialize("Separator", o.cSeparator, defaults.cSeparator);
    // Stored in the middle but written last in its section, since the keys are sorted by byte and
    // the others here start with capitals.
    ini.Serialize("zeta", o.cZeta, defaults.cZeta);
    ini.Serialize("Zoom", o.fZoom, defaults.fZoom);
    ini.Serialize("Ratio", o.dRatio, defaults.dRatio);
    ini.Serialize("User", o.strUser, defaults.strUser);
    ini.Serialize("Start", o.dtStart, defaults.dtStart);
    ini.Serialize("Last", o.odtLast, defaults.odtLast);
    ini.Serialize("Stamp", o.tmStamp, defaults.tmStamp);
    ini.SetSection("Printer");
    ini.Serialize("Setup", o.dmSetup, &defaults.dmSetup);
    ini.SetSection("Window");
    ini.Serialize("Rect", o.rcWindow, defaults.rcWindow);
    ini.Serialize("Pos", o.ptPos, defaults.ptPos);
    ini.Serialize("Size", o.szSize, defaults.szSize);
    ini.Serialize("Font", o.lfFont, defaults.lfFont);
    ini.Serialize("Main", o.wpMain, defaults.wpMain);
    ini.Serialize("Recent", &o.recent);
    // No key follows: a storing object still writes the bare header.
    ini.SetSection("Empty");
}

}  // namespace inifiletest
