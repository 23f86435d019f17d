// The host's options: the search folders the settings file defines are the
// folders of every document the host opens, so a data file's static items
// land in them and not among the hidden ones.
#include "host/common/HostOptions.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/search/Folder.h"
#include "plaintools/ProgramFolders.h"
#include "profilestore/IniFile.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Puts the settings file into a known state, by writing or removing it, and then checks what a
// newly built CHostOptions makes of it, either directly or through a CDataFileDocument given its
// address. The tests share one settings path, so they cannot run at the same time in one
// directory. The first test leaves its file behind, which is why the others start by removing it.
std::string SettingsPath()
{
    return GetAssertFileDirectory() + GetIniFileName();
}

// The settings file as the desktop program would keep it: one folder.
CQBXID WriteSettingsWithFolder(const std::string& name)
{
    std::filesystem::create_directories(GetAssertFileDirectory());
    CFolderMgr folders;
    auto* pFolder = new CFolder();
    pFolder->SetName(name);
    const CQBXID id = pFolder->GetID();
    folders.AddVisibleFolder(pFolder);
    CIniFile out(SettingsPath(), true);
    folders.ReadWriteINI(out);
    // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and this
    // function has to return the identifier.
    EXPECT_TRUE(out.Save(SettingsPath()));
    return id;
}

// Works in two halves that share only the settings file, the data file and two identifiers, so
// what the second half finds must have come from disk.
TEST(HostOptions, TheSettingsFoldersHoldTheStaticItemsOfAReopenedFile)
{
    const CQBXID folderID = WriteSettingsWithFolder("Garden");
    const std::string path = testsupport::MakeTempFolder("hostfolders") + "/garden.wd3";
    CQBXID note;
    {
        // Declared before the document that holds its address, so that it is destroyed after it.
        qbxhost::CHostOptions options;
        CDataFileDocument doc(&options);
        CFolderMgr& mgr = doc.GetDocument().GetFolderMgr();
        ASSERT_EQ(mgr.GetVisibleFolderCount(), 1) << "read from the settings before the file opens";
        EXPECT_EQ(mgr.GetVisibleFolderID(0), folderID);
        auto* pNote = dynamic_cast<CElement*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        doc.GetFileItem()->AddNode(pNote);
        note = pNote->GetID();
        ASSERT_EQ(doc.Create(path), S_OK);
        CNodeIDArray ids;
        ids.push_back(note);
        ASSERT_TRUE(mgr.AddStaticItemsToVisibleFolder(0, ids));
        // The note joined the folder after Create, so this save is the one that can carry the
        // membership into the file.
        ASSERT_EQ(doc.Save(), S_OK);
    }
    qbxhost::CHostOptions options;
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(path, CDataFileDocument::Questions::DontAsk));
    CFolderMgr& mgr = doc.GetDocument().GetFolderMgr();
    ASSERT_EQ(mgr.GetVisibleFolderCount(), 1) << "no special folder for hidden ones";
    CFolder* pFolder = mgr.GetVisibleFolder(0);
    ASSERT_NE(pFolder, nullptr);
    // The same identifier shows that the folder is the one from the settings, not a new one with
    // an equal name.
    EXPECT_EQ(pFolder->GetID(), folderID);
    EXPECT_FALSE(pFolder->IsHidden());
    EXPECT_EQ(pFolder->GetName(), "Garden");
    EXPECT_TRUE(pFolder->Have(note));
}

TEST(HostOptions, WithoutSettingsADocumentHasNoFolders)
{
    // Removing a file that does not exist is no error, so the test also works when it runs first
    // or alone.
    std::filesystem::remove(SettingsPath());
    qbxhost::CHostOptions options;
    CDataFileDocument doc(&options);
    EXPECT_EQ(doc.GetDocument().GetFolderMgr().GetVisibleFolderCount(), 0);
    EXPECT_EQ(doc.GetDocument().GetFolderMgr().GetFolderCount(), 0u);
}

// The Selector's font is the settings' only when they name one: otherwise
// the Selector takes the desktop's.
TEST(HostOptions, TheSelectorFontIsOnlyOneTheSettingsName)
{
    std::filesystem::remove(SettingsPath());
    LOGFONTA font{};
    {
        qbxhost::CHostOptions options;
        EXPECT_FALSE(options.GetSelectorFont(font));
    }
    std::filesystem::create_directories(GetAssertFileDirectory());
    {
        CIniFile out(SettingsPath(), true);
        out.SetSection("Font");
        LOGFONTA serif{};
        // A negative height asks for a character height, a positive one for a cell height, so the
        // sign has to survive the round trip too.
        serif.lfHeight = -15;
        std::strcpy(serif.lfFaceName, "Times New Roman");
        out.Serialize("SelectorFont", serif, serif);
        ASSERT_TRUE(out.Save(SettingsPath()));
    }
    qbxhost::CHostOptions options;
    ASSERT_TRUE(options.GetSelectorFont(font));
    EXPECT_STREQ(font.lfFaceName, "Times New Roman");
    EXPECT_EQ(font.lfHeight, -15);
    // With the file gone, the options built next can get a font only from SetFont.
    std::filesystem::remove(SettingsPath());
    qbxhost::CHostOptions set;
    LOGFONTA arial{};
    arial.lfHeight = -13;
    std::strcpy(arial.lfFaceName, "Arial");
    set.SetFont("Font", "SelectorFont", arial);
    ASSERT_TRUE(set.GetSelectorFont(font)) << "set in this run, not saved yet";
    // The variable still held Times New Roman from the check before, so Arial here proves that the
    // call filled it anew.
    EXPECT_STREQ(font.lfFaceName, "Arial");
}

// A note without a caption is shown by its first words unless the settings
// turn that off, so that pasted and new notes never show as empty rows.
TEST(HostOptions, ANoteWithoutCaptionShowsItsFirstWordsUntilTheSettingsSayNo)
{
    // A case writes a settings line by hand, or sets the value through the options and saves it,
    // or does neither and gets the default.
    struct Case {
        const char* settings;   // the line under [SelectorGroup], or none
        bool set;               // what this run set before the save, if anything
        bool setValue;
        std::string shown;
    } cases[] = {
        {nullptr, false, false, "\"Prune in March"},
        {"SelectorLiteralCaptions=0", false, false, ""},
        {"SelectorSkipNonAlpha=0", false, false, "\"10:30 AM Prune in March"},
        {nullptr, true, false, ""},
    };
    for (const Case& c : cases) {
        // Without this, the 0 written for the second case could still be in force for a later one.
        std::filesystem::remove(SettingsPath());
        if (c.settings) {
            std::filesystem::create_directories(GetAssertFileDirectory());
            testsupport::WriteFile(SettingsPath(), std::string("[SelectorGroup]\n") + c.settings + "\n");
        }
        if (c.set) {
            qbxhost::CHostOptions before;
            before.SetBool("SelectorGroup", "SelectorLiteralCaptions", c.setValue);
            // The options built below are a separate object and can learn of the value only
            // through the file.
            ASSERT_TRUE(before.Save());
        }
        qbxhost::CHostOptions options;
        CDataFileDocument doc(&options);
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        ASSERT_NE(pNote, nullptr);
        doc.GetFileItem()->AddNode(pNote);
        // The null test must come before strstr. In the default case the leading line break and
        // blanks are dropped, the text ends at the next line break and a quotation mark goes in
        // front, which gives "Prune in March with no closing mark.
        const std::string text = c.settings && std::strstr(c.settings, "SkipNonAlpha") ? "10:30 AM Prune in March\nthen water"
                                                                                       : "\n  Prune in March\r\nthen water";
        pNote->GetData().SetTextData(text.c_str(), true, true);
        EXPECT_EQ(pNote->GetTextForDisplayCaption(true), c.shown) << (c.settings ? c.settings : "no settings");
        EXPECT_EQ(pNote->GetCaption(), "") << "the caption itself stays empty";
    }
    std::filesystem::remove(SettingsPath());
}

}  // namespace
