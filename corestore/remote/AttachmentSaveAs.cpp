/*
 * Saves an attachment's bytes to a local path or by way of a temporary copy to a remote site. The
 * one-argument SaveAttachmentAs starts with neither target, which makes the three-argument one ask
 * through the file query. That dialog is handed an empty CRemoteFile, and its modified mark
 * afterwards tells a remote choice from a local one. SaveAsFilter builds the dialog's filter from
 * the proposed name.
 */
#include "corestore/remote/AttachmentSaveAs.h"

#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/FileFilter.h"
#include "corestore/remote/RemoteFile.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "widgetkit/FileQuery.h"
#include "platform/fsutil/filesystem.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace kinds {

namespace {

std::string ExtensionOf(const std::string& name)
{
    // The last slash is compared with the last dot so that a dot in a folder is not taken for an
    // extension: "a.b/c" gives "", "a/c.pdf" gives "pdf".
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return name.substr(dot + 1);
}

std::string Cased(std::string text, bool bUpper)
{
    // Plain ASCII arithmetic, independent of the locale; bytes outside a-z and A-Z, UTF-8 ones
    // included, pass unchanged.
    std::transform(text.begin(), text.end(), text.begin(), [bUpper](char c) {
        if (bUpper && c >= 'a' && c <= 'z')
            return static_cast<char>(c - 'a' + 'A');
        if (!bUpper && c >= 'A' && c <= 'Z')
            return static_cast<char>(c - 'A' + 'a');
        return c;
    });
    return text;
}

void ShowNotSaved()
{
    ::AfxMessageBox("File could not be saved.\nCheck that you have the necessary permission to write to the "
                    "destination folder\nand that you have enough disk-space.",
                    MB_OK);
}

}  // namespace

std::string SaveAsFilter(const std::string& name, std::string& defaultExtension)
{
    // Cleared first, so that a data file answers with an empty extension and the caller leaves the
    // dialog's filter index alone.
    defaultExtension.clear();
    if (ftFromExtension(name.c_str(), false) == ftDataFile) {
        std::string filter;
        CaFileFilter::GetFileFilter(filter, ftDataFile);
        return filter;
    }
    const std::string ext = ExtensionOf(name);
    defaultExtension = Cased(ext, false);
    // "photo.JPG" gives "All Files (*.*)|*.*|JPG file (*.jpg)|*.jpg||" and the default extension
    // "jpg".
    return "All Files (*.*)|*.*|" + Cased(ext, true) + " file (*." + defaultExtension + ")|*." + defaultExtension +
           "||";
}

bool SaveAttachmentAs(CAttachmentNode& item, std::string& path, std::unique_ptr<CRemoteFile>& remote)
{
    _brtrace_("Attachment Save As\n");
    CFileAttachment* pFile = item.GetAttachment();
    if (pFile->IsEmpty()) {
        remote.reset();
        ::AfxMessageBox("This attachment does not contain any data.", MB_OK);
        return false;
    }
    if (pFile->IsDiskFileLost()) {
        // Offered empty, the user would lose the file without knowing.
        remote.reset();
        ::AfxMessageBox(("The file of this attachment (" + item.GetDiskFileName() + ") is missing.").c_str(),
                        MB_OK | MB_ICONERROR);
        return false;
    }
    if (path.empty() && !remote) {
        remote = std::make_unique<CRemoteFile>();
        const std::string title = "Save Attachment " + (item.GetCaption().empty() ? "" : "\"" + item.GetCaption() + "\"") + " As";
        CFileQuery query(title.c_str(), 1, 6, static_cast<FILEQUERYTYPE>(6), remote.get());
        std::string proposed = item.GetDisplayName();
        if (proposed.empty())
            proposed = item.GetFileName();
        if (proposed.empty())
            proposed = item.GetDiskFileName();
        // Made valid before the filter is built, so that the extension offered is that of the name
        // shown.
        proposed = CFileAttachment::GetValidFileName(proposed);
        query.FileName(proposed);
        std::string ext;
        query.SetFilter(SaveAsFilter(proposed, ext).c_str());
        if (!ext.empty()) {
            query.Ext(ext);
            // The index counts from 1, so 2 is the name's own type after "All Files".
            query.SetFilterIndex(2);
        }
        const int nResult = query.Run();
        _brtrace_(" query = %d\n", nResult);
        if (nResult == 0) {
            remote.reset();
            path.clear();
            return false;
        }
        // FillFromRemoteSite marks the object modified when a site is chosen; unmarked, the choice
        // was a local file and the target is dropped so that the local branch below runs.
        if (!remote->IsModified()) {
            remote.reset();
            path = query.FileName();
            // The item's own extension completes a name typed without one: "report" for an item
            // "x.pdf" becomes "report.pdf".
            const std::string fileExt = ExtensionOf(item.GetFileName());
            if (ExtensionOf(std::filesystem::path(path).filename().string()).empty() && !fileExt.empty())
                path += "." + fileExt;
        }
    }
    bool bDone = false;
    if (remote) {
        // The copy that is sent is private and goes once it has been sent.
        path = CRemoteFileRequest::GetTempFileName(remote->GetUrl());
        // GetTempFileName has already created the file, so an empty path means there is nothing to
        // send or remove. SaveAs answers 0 for success.
        if (!path.empty() && item.SaveAs(path) == 0) {
            remote->SetLocalFileName(path);
            // Overwriting is not allowed here, so the upload asks before it replaces a non-empty
            // file on the server. It is synchronous, which lets the copy be removed right after
            // it.
            bDone = remote->Upload(false, false, false, false, false, false);
        }
        if (!path.empty())
            fsutil::GetFileSystem().Remove(path);
        remote.reset();
    } else {
        bDone = item.SaveAs(path) == 0;
    }
    if (!bDone)
        ShowNotSaved();
    return bDone;
}

bool SaveAttachmentAs(CAttachmentNode& item)
{
    std::string path;
    std::unique_ptr<CRemoteFile> remote;
    return SaveAttachmentAs(item, path, remote);
}

}  // namespace kinds
