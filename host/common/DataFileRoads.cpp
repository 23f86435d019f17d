/*
 * Carries out the longer jobs on whole data files: importing settings or a file of the older
 * generation, backing up, reverting, and encrypting or decrypting. Each function works on its own,
 * with fresh options except where the caller hands them in, and opens a document only for the
 * length of the call. Problems come back as text or in a result structure rather than as a dialog.
 * WhyNotToEncrypt only answers a question; CipherDataFile does not call it, so a caller who wants
 * that check has to make it first.
 */
#include "host/common/DataFileRoads.h"

#include "components/converter/ConvertMgr.h"
#include "components/converter/LegacyImport.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "foundation/QBXException.h"
#include "host/common/HostOptions.h"
#include "platform/fsutil/filesystem.h"
#include "platform/xdg/xdgdirs.h"
#include "plaintools/ProgramFolders.h"
#include "platform/wintypes/codepage.h"

#include <chrono>
#include <thread>

namespace qbxhost {
namespace {

bool Exists(const std::string& path)
{
    fsutil::FileStatus status;
    return fsutil::GetFileSystem().GetStatus(path, true, &status) == 0;
}

// Whether the file at the path is a data file of this generation (of an
// older version of it, or encrypted, too): it opens as it is.
bool IsCurrentDataFile(const std::string& path)
{
    // Asked first, so that an encrypted file is recognised without being opened or needing a
    // password.
    if (CQBXEncryptedStorage::IsFileEncrypted(path))
        return true;
    CHostOptions options;
    CDataFileDocument probe(&options, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    try {
        if (probe.Open(path, CDataFileDocument::Questions::Refuse))
            return true;
    } catch (const CQBXException&) {
        // A file that raises while it is opened does not count as current, so an import of it may
        // still be tried.
        return false;
    } catch (const std::exception&) {
        return false;
    }
    // An older version of the current format fails to open here but asks for conversion, which
    // tells it from a foreign file.
    return probe.GetFailure() == CSaveLoad::Failure::NeedsConversion;
}

}  // namespace

std::string ImportOlderSettings(CHostOptions& options, const std::string& oldIni)
{
    CDataFileDocument document(&options);
    CLegacyImport converter;
    if (FAILED(converter.LoadINI(document.GetDocument(), oldIni)))
        return "Cannot read the settings file " + oldIni;
    // The old saved searches live only in the settings: the document that
    // took them in is let go unsaved.
    options.WriteFolders(document.GetDocument().GetFolderMgr());
    // A first run has no settings folder yet.
    if (!xdg::MakeFolders(xdg::GetSettingsFolder()) || !options.Save())
        return "Cannot write the settings file " + GetAssertFileDirectory() + GetIniFileName();
    return {};
}

// The tests run before anything is created, and a failed Create returns at once. The clean-up at
// the end is therefore reached only when this call made the new file, and never removes one that
// was there before.
SImportResult ImportOlderDataFile(const std::string& oldFile, const std::string& newFile,
                                  Brelmont::IProgress* progress)
{
    SImportResult result;
    if (!Exists(oldFile)) {
        result.error = "No file at " + oldFile;
        return result;
    }
    if (IsCurrentDataFile(oldFile)) {
        result.error = oldFile + " is a data file of this version: it needs no import, it opens as it is";
        return result;
    }
    if (Exists(newFile)) {
        result.error = "A file exists already at " + newFile;
        return result;
    }
    // Closing the new file leaves its ".bak" beside it.
    const std::string backup = newFile + ".bak";
    // Noted before the new file is made, so that the clean-up can spare a backup that was already
    // there.
    const bool hadBackup = Exists(backup);
    {
        // The block closes the document before the clean-up below removes its files.
        CHostOptions hostOptions;
        CDataFileDocument document(&hostOptions);
        if (FAILED(document.Create(newFile))) {
            result.error = "Cannot create the data file " + newFile;
            return result;
        }
        document.GetFileItem()->SetFilePathWD2(oldFile);
        CLegacyImport converter;
        converter.SetProgressInterface(progress);
        const HRESULT hr = converter.Load(document.GetDocument(), nullptr);
        // The progress object belongs to the caller, so the converter lets go of it as soon as the
        // load is over.
        converter.SetProgressInterface(nullptr);
        if (SUCCEEDED(hr) && SUCCEEDED(document.Save())) {
            old_qb::CItemFaultInfoList faults;
            converter.GetFaults(faults);
            for (const old_qb::CItemFaultInfo& fault : faults)
                result.notConverted.push_back(
                    {fault.GetItemTypeName(), StoredBytesToUtf8(fault.GetItemCaption()),
                     fault.HasParent() ? fault.GetParentTypeName() : std::string(),
                     fault.HasParent() ? StoredBytesToUtf8(fault.GetParentCaption()) : std::string()});
            result.fileId = document.GetFileItem()->GetInternalFileID().GetIDString();
            result.bDone = true;
        } else if (progress && progress->IsCancelled()) {
            result.error = "The import was cancelled";
        } else {
            converter.GetErrorMessage(result.error);
            if (result.error.empty())
                result.error = "Cannot import " + oldFile;
        }
    }
    if (!result.bDone) {
        // Nothing of a failed import stays behind.
        fsutil::GetFileSystem().Remove(newFile);
        if (!hadBackup)
            fsutil::GetFileSystem().Remove(backup);
    }
    return result;
}

SBackupRun BackUpDataFile(const std::string& path, const std::function<void()>& whileRunning)
{
    SBackupRun run;
    if (!Exists(path)) {
        run.error = "No file at " + path;
        return run;
    }
    CHostOptions options;
    CBackupSettings settings = CBackupSettings::Read(&options);
    if (settings.GetRotationCount() < 1 || settings.m_Folder.empty()) {
        run.error = "No backup is set up: give SeriesBackupPath and NumberOfBaks (or TowersOfHanoi and "
                    "HanoiBackupType) in [SavingGroup] of the settings";
        return run;
    }
    settings.StartIteration(&options);
    // With the Hanoi scheme the settings are saved before the backup, and no backup is made if
    // that fails.
    if (settings.m_bHanoi && !options.Save()) {
        run.error = "The settings file cannot be written";
        return run;
    }
    CBackupResult result;
    CBackupThread& thread = CBackupThread::Instance();
    // The thread is used only when there is something to call meanwhile; whileRunning then runs on
    // the calling thread with a pause of 10 ms between calls. If the thread does not start, the
    // backup is made directly.
    if (whileRunning && thread.Start({path}, settings)) {
        while (thread.IsRunning()) {
            whileRunning();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        result = thread.Wait();
    } else {
        result = CBackupThread::Backup({path}, settings);
    }
    run.bOk = result.m_bOk;
    run.written = result.m_Written;
    run.failures = result.m_Failures;
    return run;
}

std::string RevertDataFile(const std::string& path, const std::string& from, bool bKeep)
{
    if (!Exists(from))
        return "No file at " + from;
    CHostOptions options;
    CDataFileDocument file(&options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller);
    // The file item is only given the path; the file there is not opened first, so a damaged one
    // can be replaced too.
    file.GetFileItem()->SetFilePath(path);
    if (file.GetDocument().GetSaveLoadManager().RevertFile(file.GetFileItem(), from.c_str(), bKeep))
        return {};
    const std::string why = file.GetFailureText();
    // Whether the source file still exists tells how far the revert came: if it is there, it did
    // not take the place; if it is gone, it was moved there but did not load.
    return Exists(from) ? "The file " + from + " cannot take the place of " + path +
                              (why.empty() ? std::string(": it is not a whole data file") : ": " + why)
                        : "The file from " + from + " is in the place of " + path + " but cannot be loaded" +
                              (why.empty() ? std::string() : ": " + why);
}

// An empty answer means that nothing speaks against encrypting the file.
std::string WhyNotToEncrypt(const std::string& path)
{
    CHostOptions options;
    CDataFileDocument probe(&options, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    std::string why;
    try {
        if (probe.Open(path, CDataFileDocument::Questions::Refuse))
            return {};
    } catch (const CQBXException& e) {
        // Kept rather than returned, because the state of the probe decides below which reason is
        // given.
        why = e.GetDescription();
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (probe.GetSaveLoad().IsTreeUnreadable())
        return "The data file " + path + " is damaged: its item tree (\"TREE\") cannot be read" +
               (why.empty() ? std::string() : " (" + why + ")") +
               "; it is not encrypted, so that its items can still be recovered from it";
    // An older file is enciphered as it is; the rest say what they are.
    if (probe.GetFailure() == CSaveLoad::Failure::NeedsConversion)
        return {};
    // The probe's own text goes first; the text of an exception is used only when there is none.
    return probe.GetFailureText().empty() ? why : probe.GetFailureText();
}

SCipherRun CipherDataFile(const std::string& path, const std::string& password, bool bEncrypt,
                          EEncryptionScheme eScheme)
{
    SCipherRun run;
    if (!Exists(path)) {
        run.error = "No file at " + path;
        return run;
    }
    CQBXEncryptedStorage cipher;
    // On failure ProcessFile has put its reason into run.error, and bDone stays false.
    if (!cipher.ProcessFile(path, password, bEncrypt, true, &run.error, eScheme))
        return run;
    run.bDone = true;
    if (bEncrypt) {
        // The copies kept of it would give the words away.
        CHostOptions options;
        // Reached only after the file itself was encrypted, with the same password and scheme.
        // What became of the copies is reported in run.copies and does not change bDone.
        run.copies = CQBXEncryptedStorage::ProtectCopies(path, password, eScheme, &options);
    }
    return run;
}

}  // namespace qbxhost
