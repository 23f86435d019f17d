/*
 * Moves the printer environments between the settings file and memory. Loading and saving make the
 * same Serialize and ReadWriteINI calls, and the flag given to CIniFile, false or true, sets the
 * direction. An environment is known by its position in the list, which numbers its keys and is
 * what Current stores. TakeDefaultPrinters works on a loaded list and writes nothing to the file.
 */
#include "host/printing/PrintEnvironments.h"

#include "plaintools/FileSystem.h"
#include "platform/printers/printers.h"
#include "profilestore/IniFile.h"

#include <algorithm>

namespace qbxprint {
namespace {

constexpr const char* kCountKey = "Count";
constexpr const char* kCurrentKey = "Current";
// More is no list of printer set-ups but a damaged file.
constexpr int kMostEnvironments = 100;

}  // namespace

void LoadEnvironments(const std::string& settingsPath, CEnvironments& environments, unsigned int& current)
{
    environments.RemoveAll();
    CIniFile ini(settingsPath, false);
    ini.Load(settingsPath);
    ini.SetSection(kEnvironmentsSection);
    int count = 0;
    ini.Serialize(kCountKey, count, 0);
    int number = 0;
    ini.Serialize(kCurrentKey, number, 0);
    // A Count of -3 becomes 0 and one of 5000 becomes 100, so a bad number cannot drive the loop
    // below.
    count = std::clamp(count, 0, kMostEnvironments);
    CPrinterEnvironment defaults;
    defaults.SetEnvironmentName("Standard");
    for (int i = 0; i < count; ++i) {
        auto* environment = new CPrinterEnvironment;
        environment->ReadWriteINI(i, ini, defaults);
        environments.push_back(environment);
    }
    // The list is never empty after this, so callers may index it with current unchecked.
    if (environments.empty())
        environments.push_back(new CPrinterEnvironment(defaults));
    // With three environments a stored 2 stays, while 3 or -1 falls back to 0.
    current = number >= 0 && static_cast<std::size_t>(number) < environments.size() ? static_cast<unsigned int>(number)
                                                                                      : 0;
}

bool SaveEnvironments(const std::string& settingsPath, const CEnvironments& environments, unsigned int current)
{
    CIniFile ini(settingsPath, true);
    // The existing content is read first, because Save writes the file anew from what ini holds.
    ini.Load(settingsPath);
    ini.SetSection(kEnvironmentsSection);
    int count = static_cast<int>(environments.size());
    ini.Serialize(kCountKey, count, 0);
    int number = static_cast<int>(current);
    ini.Serialize(kCurrentKey, number, -1);
    CPrinterEnvironment defaults;
    defaults.SetEnvironmentName("Standard");
    for (std::size_t i = 0; i < environments.size(); ++i)
        environments[i]->ReadWriteINI(static_cast<int>(i), ini, defaults);
    // A first run has no settings folder yet.
    const std::size_t slash = settingsPath.rfind('/');
    // "/a/b.ini" makes "/a"; a bare file name or a file directly under the root needs no folder.
    if (slash != std::string::npos && slash > 0)
        FileSystem::MakePath(settingsPath.substr(0, slash).c_str());
    return ini.Save(settingsPath);
}

void TakeDefaultPrinters(CEnvironments& environments)
{
    printers::CPrinter printer;
    bool bAskedForDefault = false, bHaveDefault = false;
    for (CPrinterEnvironment* environment : environments) {
        if (!environment->m_DeviceName.empty() || environment->m_hDevMode)
            continue;
        // The system is asked at most once, and only if some environment lacks a printer.
        if (!bAskedForDefault) {
            bHaveDefault = printers::GetDefaultPrinter(printer);
            bAskedForDefault = true;
        }
        // When the system has a default, the environment stays as it is, with its device name
        // empty.
        if (!bHaveDefault) {
            DEVMODEA paper {};
            printers::SetLocalePaper(paper);
            SetPdfPrinter(*environment, paper.dmPaperSize ? paper.dmPaperSize : DMPAPER_LETTER);
        }
    }
}

}  // namespace qbxprint
