#include "postoffice/DataFileFunctions.h"

#include "components/converter/LegacyImport.h"
#include "corestore/datafile/ConvertWD.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "plaintools/StringUtils.h"
#include "platform/logbook/logbook.h"
#include "platform/xdg/xdgdirs.h"
#include "platform/fsutil/filesystem.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

std::string GetTempQbDataFileName(const char* templateName)
{
    std::string extension = ".wd3";
    if (templateName) {
        const std::string given = fs::path(templateName).extension().string();
        if (!given.empty())
            extension = given;
    }
    std::string folder = xdg::GetPrivateTempFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::error_code ec;
    for (std::uint64_t counter = 0;; ++counter) {
        char name[64];
        std::snprintf(name, sizeof name, "QbData%" PRIX64, counter);
        const std::string path = folder + name + extension;
        if (!fs::exists(path, ec))
            return path;
    }
}

bool ConvertFileToMostRecentVersion(std::string& path, CQBX* pDocument, bool bDeleteOld, const char* password,
                                    std::string* pPasswordOut)
{
    if (pPasswordOut)
        *pPasswordOut = password ? password : "";
    if (!IsFileInV9Format(path))
        return true;
    _brtrace_("ConvertFileToMostRecentVer\n");
    CDataFileDocument converted(pDocument ? pDocument->GetOptions() : nullptr);
    const std::string target = GetTempQbDataFileName();
    if (FAILED(converted.Create(target))) {
        QBX_ASSERT(!"Create");
        return false;
    }
    CFileNode* pRoot = converted.GetFileItem();
    pRoot->SetFilePathWD2(path);
    CLegacyImport converter;
    if (FAILED(converter.Load(converted.GetDocument(), password))) {
        QBX_ASSERT(!"CLegacyImport::Load");
        converted.Close();
        fsutil::GetFileSystem().Remove(target);
        return false;
    }
    pRoot->SetFilePath(target);
    if (FAILED(converted.Save(CDataFileDocument::Saving::Complete))) {
        QBX_ASSERT(!"SaveFile");
        return false;
    }
    if (bDeleteOld)
        fsutil::GetFileSystem().Remove(path);
    if (pPasswordOut)
        *pPasswordOut = pRoot->GetPassword();
    path = target;
    return true;
}

bool SaveFileAsCompatible(CFileNode* pFile, const std::string& path)
{
    QBX_ASSERT(pFile);
    if (!pFile || !pFile->GetQBX())
        return false;
    CSaveLoadManager& manager = pFile->GetQBX()->GetSaveLoadManager();
    if (IsFileInV9Format(path)) {
        _brtrace_("SFAC::ToV9\n");
        CLegacyImport converter;
        const bool bDone = SUCCEEDED(converter.SaveFile(*pFile, path, false));
        manager.CloseFile(pFile, false, false, false);
        return bDone;
    }
    pFile->SetFilePath(path);
    return SUCCEEDED(manager.SaveFile(pFile, true, false, -1, false));
}

bool CreateEmptyFileCompatible(CQBX* pDocument, const std::string& path, bool bShared)
{
    if (!pDocument)
        return false;
    auto* pFile = dynamic_cast<CFileNode*>(pDocument->CreateNode(NT_FILE, true));
    if (!pFile)
        return false;
    pFile->SetShared(bShared);
    const bool bDone = SaveFileAsCompatible(pFile, path);
    pDocument->DeleteNodeRaw(pFile, false, true);
    return bDone;
}

void WithholdSecrets(CNode& subtree)
{
    if (auto* pDelivery = dynamic_cast<CDeliveryNode*>(&subtree)) {
        pDelivery->MakeSureLoaded();
        pDelivery->SetAutoEncryptPassword(std::string());
        CEncryptionInfo& info = pDelivery->GetEncryptionInfo();
        info.SetQBPassword(std::string());
        info.SetPGPPassphrase(std::string());
        info.SetPGPSigningPassphrase(std::string());
    }
    for (int i = 0; i < subtree.GetChildrenAllCount(); ++i)
        if (CNode* pChild = subtree.GetNodeAll(i))
            WithholdSecrets(*pChild);
}

bool CreateItemsDataFile(CQBX* pDocument, CEmailNode* pEmail, std::string& resultPath, const char* password)
{
    QBX_ASSERT(pDocument);
    if (!pDocument || !pEmail)
        return false;
    if (pEmail->GetChildrenCount() == 0)
        return true;
    const CQBXOptions* pOptions = pDocument->GetOptions();
    long version = pOptions ? pOptions->GetNumber("Email", "SendInVersion") : 0;
    std::string support;
    if (pOptions && pOptions->GetText("CrashReport", "Address", support) && !support.empty() &&
        EqualsNoCase(pEmail->GetTo(), support))
        version = 11;
    const std::string target = version >= 10 ? GetTempQbDataFileName() : GetTempQbDataFileName("QbData.wd2");

    auto* pFile = dynamic_cast<CFileNode*>(pDocument->CreateNode(NT_FILE, false));
    if (!pFile)
        return false;
    int copied = 0;
    for (int i = pEmail->GetChildrenCount() - 1; i >= 0; --i) {
        const CNode* pChild = pEmail->GetChildren(0).GetNode(i);
        const auto* pElement = dynamic_cast<const CElement*>(pChild);
        if (!pElement || pElement->GetCaption() == "To" || pChild->GetNodeType() == NT_ATTACHMENT)
            continue;
        CNode* pCopy = pDocument->CreateTreeDuplicate(*pChild, nullptr, nullptr);
        if (!pCopy)
            continue;
        pFile->AddNode(pCopy);
        ++copied;
    }
    // What leaves by mail holds no password or pass phrase of a delivery:
    // the copies go without them.
    WithholdSecrets(*pFile);
    bool bDone = false;
    if (copied > 0) {
        CSaveLoadManager& manager = pDocument->GetSaveLoadManager();
        if (version == 9) {
            _brtrace_("SDT::ToV9\n");
            if (password && *password)
                pFile->SetPassword(password);
            CLegacyImport converter;
            bDone = SUCCEEDED(converter.SaveFile(*pFile, target, false));
        } else {
            // A new file item: its first save writes it whole at its path.
            pFile->SetFilePath(target);
            bDone = SUCCEEDED(manager.SaveFile(pFile, true, false,
                                               version == 10 ? CSaveLoadManager::GetLastV10FileVersion() : -1, false));
        }
        if (bDone) {
            manager.CloseFile(pFile, false, false, false);
            resultPath = target;
        }
    }
    // The copies go with the file item.
    pDocument->DeleteNodeRaw(pFile, false, true);
    return bDone;
}
