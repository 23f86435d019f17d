#include "host/quillbox/PrintCommand.h"

#include "components/pagesetter/PrintDlg.h"
#include "components/pagesetter/PrntEngn.h"
#include "host/quillbox/PrintPreviewCommand.h"
#include "corestore/tree/Element.h"
#include "itempanes/NotePrintView.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/QBTer.h"
#include "plaintools/FileSystem.h"
#include "platform/printers/printers.h"
#include "profilestore/IniFile.h"

#include <algorithm>

namespace quillbox {
namespace {

constexpr const char* kCountKey = "Count";
constexpr const char* kCurrentKey = "Current";
// More is no list of printer set-ups but a damaged file.
constexpr int kMostEnvironments = 100;

}  // namespace

CPrintCommand::CPrintCommand(const std::string& settingsPath) : m_SettingsPath(settingsPath) { Load(); }

CPrintCommand::~CPrintCommand() = default;

void CPrintCommand::Load()
{
    m_Environments.RemoveAll();
    CIniFile ini(m_SettingsPath, false);
    ini.Load(m_SettingsPath);
    ini.SetSection(kSection);
    int count = 0;
    ini.Serialize(kCountKey, count, 0);
    int current = 0;
    ini.Serialize(kCurrentKey, current, 0);
    count = std::clamp(count, 0, kMostEnvironments);
    CPrinterEnvironment defaults;
    defaults.SetEnvironmentName("Standard");
    for (int i = 0; i < count; ++i) {
        auto* environment = new CPrinterEnvironment;
        environment->ReadWriteINI(i, ini, defaults);
        m_Environments.push_back(environment);
    }
    if (m_Environments.empty())
        m_Environments.push_back(new CPrinterEnvironment(defaults));
    m_nCurrent = current >= 0 && static_cast<std::size_t>(current) < m_Environments.size()
                     ? static_cast<unsigned int>(current)
                     : 0;
}

bool CPrintCommand::Save() const
{
    // The other sections of the file stay as they are.
    CIniFile ini(m_SettingsPath, true);
    ini.Load(m_SettingsPath);
    ini.SetSection(kSection);
    int count = static_cast<int>(m_Environments.size());
    ini.Serialize(kCountKey, count, 0);
    int current = static_cast<int>(m_nCurrent);
    ini.Serialize(kCurrentKey, current, -1);
    CPrinterEnvironment defaults;
    defaults.SetEnvironmentName("Standard");
    for (std::size_t i = 0; i < m_Environments.size(); ++i)
        m_Environments[i]->ReadWriteINI(static_cast<int>(i), ini, defaults);
    // A first run has no settings folder yet.
    const std::size_t slash = m_SettingsPath.rfind('/');
    if (slash != std::string::npos && slash > 0)
        FileSystem::MakePath(m_SettingsPath.substr(0, slash).c_str());
    return ini.Save(m_SettingsPath);
}

// What previews prints.
bool CPrintCommand::CanPrint(CElementWnd* window) { return CPrintPreviewCommand::CanPreview(window); }

bool CPrintCommand::Print(CQBX& document, CElementWnd* window, bool* wantsPreview)
{
    if (wantsPreview)
        *wantsPreview = false;
    if (!CanPrint(window))
        return false;
    auto* note = static_cast<CNoteTxWnd*>(window);
    auto view = std::make_unique<CNotePrintView>(*note->GetNode(), *this);
    if (!view->CopyTextOf(*note->GetEditorWnd()))
        return false;
    m_pView = std::move(view);
    m_ID = note->GetNode()->GetID();
    // An environment that names no printer takes the system's default; with
    // none, the PDF writer on the locale's paper, so that printing to a file
    // still works.
    printers::CPrinter printer;
    bool bAskedForDefault = false, bHaveDefault = false;
    for (CPrinterEnvironment* environment : m_Environments) {
        if (!environment->m_DeviceName.empty() || environment->m_hDevMode)
            continue;
        if (!bAskedForDefault) {
            bHaveDefault = printers::GetDefaultPrinter(printer);
            bAskedForDefault = true;
        }
        if (!bHaveDefault) {
            DEVMODEA paper{};
            printers::SetLocalePaper(paper);
            SetPdfPrinter(*environment, paper.dmPaperSize ? paper.dmPaperSize : DMPAPER_LETTER);
        }
    }
    // A note prints through the editor's own printing.
    for (CPrinterEnvironment* environment : m_Environments)
        environment->SetTerPrint(true);
    LOGFONTA font;
    font.lfHeight = -13;
    SetLogFontFaceName(font, "Arial");
    CPrintEngine engine(document, font, m_Environments, m_nCurrent);
    engine.SetNodes(CNodeIDList {m_ID});
    engine.SetPrintViewProvider(this);
    const auto* element = dynamic_cast<const CElement*>(note->GetNode());
    const std::string job = element ? element->GetCaption() : std::string();
    bool printed = PrintNodes(engine, job.c_str(), true);
    CPrinterEnvironment* environment = engine.GetCurrentEnvironment();
    // The copies the printer does not make are jobs of their own.
    if (printed && environment) {
        const int copies = environment->m_nCopies;
        for (int copy = 1; copy < copies && printed; ++copy)
            printed = PrintNodes(engine, job.c_str(), false);
    }
    m_nCurrent = engine.GetCurrentEnvironmentNumber();
    if (wantsPreview && engine.GetPrintDlgBox())
        *wantsPreview = engine.GetPrintDlgBox()->GetModalResult() == static_cast<int>(CPrintDlg::kPreviewId);
    for (CPrinterEnvironment* each : m_Environments)
        each->SetTerPrint(false);
    Save();
    m_pView.reset();
    return printed;
}

CNodePrintView* CPrintCommand::GetNodePrintView(const CQBXID& id)
{
    return m_pView && id == m_ID ? m_pView.get() : nullptr;
}

}  // namespace quillbox
