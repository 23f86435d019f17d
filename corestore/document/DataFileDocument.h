// CDataFileDocument: a document whose root item is one data file, the front
// door to the model for the command line, the tests and the benchmarks. Make
// one, Create a new file or Open an existing one, change the items through
// GetDocument and GetFileItem, Save, and let the object go: the file is
// closed then (without saving). Every choice is an enum below; the calls into
// the document's register of data files are made here and nowhere else. The
// thread that owns the model uses it.
#pragma once

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/document/QBX.h"
#include "platform/wintypes/hresult.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CElement;
class CFileNode;
class CQBXID;
class CQBXOptions;

class CDataFileDocument {
public:
    // What opening may do to the file.
    enum class Access {
        // Written: its state streams, the conversion of an older file,
        // saves; as the desktop program opens it, a file another process
        // holds, or one that may not be written, opens read-only.
        Edit,
        // Written as Edit, by one who came to change it: the file is held
        // from Open to Close, readers let in. A file another writer holds
        // is waited for ("BusyFileWaitMilliseconds" of "SavingGroup" in the
        // options, kBusyWaitMs without it), then refused as busy; one that
        // may not be written is refused.
        Write,
        // Read-only: nothing is written to it, not even its state streams;
        // writers are not kept out.
        Inspect,
    };
    // Where a failure to open is told.
    enum class Reports {
        ToPrompt,   // through the prompt seam, as the desktop program tells it
        ToCaller,   // only kept: GetFailure, GetFailureText
    };
    static constexpr std::uint32_t kBusyWaitMs = 5000;
    // How a save writes the file.
    enum class Saving {
        InPlace,    // what changed, in place (or completely when the file needs it)
        Complete,   // the whole file anew beside it, then renamed over it
    };
    // Whether opening asks the user (through the prompt seam).
    enum class Questions {
        Ask,       // before converting a file of an older version
        DontAsk,   // such a file is converted without a question
        // No file is rewritten whole: one of an older version, or a damaged
        // one, fails to open (NeedsConversion, Damaged) and stays as it is.
        Refuse,
    };

    // A new document with its deletion manager, its root item (the data
    // file's item, with no file yet) and that item's entry in the register
    // of data files. The options are borrowed and must outlive the object;
    // null leaves the document without options.
    explicit CDataFileDocument(CQBXOptions* pOptions = nullptr, Access access = Access::Edit,
                               Reports reports = Reports::ToPrompt);
    // Closes the file when it is open, without saving; a failure to close is
    // traced, never thrown.
    ~CDataFileDocument();
    CDataFileDocument(const CDataFileDocument&) = delete;
    CDataFileDocument& operator=(const CDataFileDocument&) = delete;

    // Writes a new data file at the path with what the document holds (a
    // complete save, at the newest version unless nVersion names another),
    // and the file's item takes the path. S_OK; STG_E_FILEALREADYEXISTS,
    // with nothing written, when something this object did not write is at
    // the path already (a creation tried again after a failure may replace
    // what the failed one left); else the failure of the save. A failed write
    // raises CQBXException.
    HRESULT Create(const std::string& path, int nVersion = -1);
    // Opens the data file at the path and loads its items below the file's
    // item; for edit, a file of an older version is converted, and a damaged
    // one repaired, after its old bytes were kept beside it (CSaveLoad::
    // CopyAside), unless that would leave items behind. False, with the file closed and
    // the user told through the prompt seam, when it cannot be opened or
    // loaded (missing, newer, encrypted, refused conversion); an item tree
    // that cannot be built raises CQBXException and leaves none of its items.
    // A file another program holds opens read-only (GetFileItem ()->
    // IsFileReadOnly ()), unless opened to Write.
    bool Open(const std::string& path, Questions questions = Questions::Ask);
    // Why the last Open failed (None after one that succeeded), and the
    // sentence that says so, with the path.
    CSaveLoad::Failure GetFailure() const;
    std::string GetFailureText() const;
    // Writes the open file as asked. S_OK, or the failure: a file opened
    // read-only or one that cannot be reached fails and stays as it was. A
    // failed write raises CQBXException.
    HRESULT Save(Saving saving = Saving::InPlace);
    // Closes the file when it is open, without saving, and deletes its items
    // from the document; the object can open a file again. Raises
    // CQBXException when closing fails.
    void Close();
    // Reads what every item of the file keeps beyond the item tree (bodies,
    // the blocks zipped in them, embedded files) and checks it: a sentence
    // per fault, naming the item. Nothing is written.
    std::vector<std::string> CheckContents();
    // What a recovery made and found.
    struct CRecovery {
        int m_nItems = 0;                        // items made
        std::string m_Backup;                    // the backup the places came from, or empty
        std::vector<std::string> m_BackupOnly;   // "the KIND ID "CAPTION"" of items only it holds
        std::vector<std::string> m_Faults;       // a sentence for each thing not brought over
        bool m_bTopic = false;                   // some items lie below "Recovered Data"
        bool m_bTreeWhole = false;               // the item tree read to its end
        int m_nStreamsVersion = 0;               // the version the node streams give
    };
    // Rebuilds into this document, whose file is not open, the items of the
    // damaged data file at the path: those its item tree yields up to the
    // damage and those whose node streams it holds. The newest whole backup
    // with the file's identifiers (ListBackups) gives their places,
    // captions and kinds, and the items above them; the node streams give
    // the content, the backup's where the file has none. Items only the
    // backup holds are listed, not made; items without a place go below a
    // new topic "Recovered Data" (to-do level 3) of the file's item. The
    // damaged file is opened read-only and never written. Raises
    // CQBXException with the sentence that says why the file cannot be
    // opened.
    CRecovery Recover(const std::string& damaged);
    // The copies kept of the data file at the path, newest first: its
    // ".bak", its ".copy" copies and its backup series (by the options).
    static std::vector<std::string> ListBackups(const std::string& path, const CQBXOptions* pOptions);
    // How many levels below the file's item the item lies (0 for the file's
    // item itself), and the most a data file keeps: an item deeper than
    // that is read back elsewhere, so none is to be put there.
    int GetDepth(const CNode& item) const;
    static constexpr int kMaxDepth = CTreeSerializer::kMaxDepth;
    // The item of this data file with the identifier: the file's item for
    // the file's internal identifier, else an item in the tree whose nearest
    // data file is this one; null for any other identifier.
    CElement* Find(const CQBXID& id) const;

    // The objects live as long as this one.
    CQBX& GetDocument() { return m_Doc; }
    const CQBX& GetDocument() const { return m_Doc; }
    CFileNode* GetFileItem() const { return m_pFile; }
    CSaveLoad& GetSaveLoad() const { return *m_pSaveLoad; }

private:
    // The newest of ListBackups that loads without damage, whose file's
    // root is the one given and that holds one of the items found, open
    // read-only; its path in backup.
    static std::unique_ptr<CDataFileDocument> OpenWholeBackup(const std::string& path, const CQBXID& root,
                                                              const CQBXIDSet& found, CQBXOptions* pOptions,
                                                              std::string& backup);
    // The password of the file at the path when it is encrypted (empty for
    // a clear one), asked of the host; false, with the failure kept, when
    // none opens it.
    bool AskPassword(const std::string& path, std::string& password);
    // Reads the records below the file's item; one that cannot be read is
    // left out, said in faults.
    void ReadRecords(const PBElements& records, std::vector<std::string>& faults);

    CQBX m_Doc;
    CFileNode* m_pFile = nullptr;
    std::shared_ptr<CSaveLoad> m_pSaveLoad;
    // The path of the last Create, which a creation tried again may replace.
    std::string m_csCreatedPath;
};
