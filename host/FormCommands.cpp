// The commands of qbx on forms and databases: a field added, a record
// filled, a database exported.
#include "host/CommandSession.h"


#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/DataBaseText.h"
#include "corestore/kinds/ExportDBF.h"
#include "corestore/kinds/FormBase.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qbxhost {

namespace {

// The form or database item named on the command line.
CElement* FindForm(CSession& session, const std::string& path, const std::string& text, bool bChange)
{
    // A caller that means to change the item goes through FindChangeable, one that only reads uses
    // the plain search. The test after it looks at the node type alone, so callers that need a
    // CFormBase still have to cast.
    CElement* pItem = bChange ? FindChangeable(session, path, text) : session.Find(text);
    if (pItem->GetNodeType() != NT_DATABASE && pItem->GetNodeType() != NT_FORM)
        Fail("The item " + text + " is no form or database");
    return pItem;
}

// Pairs the word typed after --kind with the number that Run casts to NODETYPE for CreateNode.
struct CFieldKindName {
    const char* name;
    int kind;
};
// The numbers have to match the values of NODETYPE, and the 19 of combo is repeated in
// CFieldCommand::Check. No entry may use 0, which Check takes as a word not found.
constexpr CFieldKindName kFieldKinds[] = {{"text", 15},  {"number", 16}, {"currency", 17}, {"combo", 19},
                                          {"check", 20}, {"date", 21},   {"any", 24}};

// Makes the field as a separate node, gives it its caption and choices, and only then puts it into
// the form. Saving is the last step, so a failure raised on the way leaves the change unsaved.
class CFieldCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        CLI::App& app = line.GetApp();
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        // The list in the help text is built from the table, so a kind added there shows up as a
        // choice by itself.
        std::string kinds;
        for (const CFieldKindName& kind : kFieldKinds)
            kinds += std::string(kinds.empty() ? "" : ",") + kind.name;
        app.add_option("-k,--kind", m_Kind, "the kind of field")->type_name("{" + kinds + "}")->required();
        app.add_option("-c,--caption", m_Caption, "the field's name")->required();
        m_pChoices = app.add_option("--choices", m_Choices, "a combo field's choices, separated by |");
        DeclareConvert(app, m_bConvert);
    }
    void Check() override
    {
        CheckIdentifier(m_Item, "ID");
        // Turns the word into its number, "date" into 21 for instance. The comparison is exact:
        // "Date" matches nothing, m_nKind stays 0, and the usage error comes before any file is
        // opened.
        for (const CFieldKindName& kind : kFieldKinds) {
            if (m_Kind == kind.name)
                m_nKind = kind.kind;
        }
        if (m_nKind == 0)
            throw CUsageError("Fields of kind '" + m_Kind + "' cannot be added");
        if (m_pChoices->count() && m_nKind != 19)
            throw CUsageError("--choices is for combo fields");
    }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        // The rewriting is refused unless the option bound by DeclareConvert was given, so it
        // takes the user's consent.
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CElement* pForm = FindForm(session, path, m_Item, true);
        // Captions have to stay unique in a form: CRecordCommand looks fields up by caption and
        // takes the first match, so a second field of the same name could not be filled from the
        // command line.
        for (CDBField* pOther : forms::GetFields(*pForm)) {
            if (pOther->GetCaption() == m_Caption)
                Fail("The item " + m_Item + " has a field " + m_Caption + " already");
        }
        auto* pField = dynamic_cast<CDBField*>(session.GetDocument().CreateNode(static_cast<NODETYPE>(m_nKind), true));
        if (!pField)
            Fail("Cannot make a " + m_Kind + " field");
        pField->SetCaption(m_Caption);
        if (m_pChoices->count()) {
            std::vector<std::string> choices;
            std::size_t from = 0;
            // Cuts at each bar and leaves the rest to the line after the loop. "red|green|" has
            // bars at 3 and 9, which gives "red" and "green", and the empty rest from 10 on is a
            // third choice. A text without a bar is one choice.
            for (std::size_t bar; (bar = m_Choices.find('|', from)) != std::string::npos; from = bar + 1)
                choices.push_back(m_Choices.substr(from, bar - from));
            choices.push_back(m_Choices.substr(from));
            pField->ChangeAllComboValue(choices, std::vector<std::int32_t>(choices.size(), -1), -1, false);
        }
        auto* pFormBase = dynamic_cast<CFormBase*>(pForm);
        // Counted before AddField, because only the former count tells a record brought by the new
        // field from one that was there already.
        const int nRecords = pFormBase ? pFormBase->GetCountRecord() : 0;
        if (!pFormBase || !pFormBase->AddField(pField))
            Fail("Cannot add a field to the item " + m_Item);
        // The first field brings a first record; the command adds records
        // only when asked (qbx record).
        if (pFormBase->IsDatabase() && nRecords == 0 && pFormBase->GetCountRecord() == 1) {
            // The pointer is fetched while the record can still be reached by its index;
            // RemoveRecord takes it out of the database, and DeleteNodeRaw needs the node
            // afterwards.
            CNode* pFirst = pFormBase->GetRecord(0);
            pFormBase->RemoveRecord(0);
            session.GetDocument().DeleteNodeRaw(pFirst, false, true);
        }
        session.Save();
        std::printf("%s\n", pField->GetID().GetIDString().c_str());
        return kExitDone;
    }

private:
    std::string m_File, m_Item, m_Kind, m_Caption, m_Choices;
    int m_nKind = 0;
    bool m_bConvert = false;
    CLI::Option* m_pChoices = nullptr;
};

const CCommandDeclaration kField {{"field", "add a field to a form or database and print its identifier",
                                   "qbx field ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} --kind date "
                                   "--caption Born",
                                   MakeCommand<CFieldCommand>}};

// A date as the command line gives it: YYYY-MM-DD, or the user's short layout.
bool ParseFieldValue(CDBValue& value, const std::string& text)
{
    // Only a date field with text of this shape goes this way: 1815-12-10 has ten characters with
    // hyphens at 4 and 7 and is cut into 1815, 12 and 10. A part without leading digits becomes 0
    // through atoi, and IsValid judges the result. A text like 10.12.1815 falls through to
    // SetCommonValue.
    if (value.GetValueType() == cpvtDate && text.size() == 10 && text[4] == '-' && text[7] == '-') {
        CDate date(std::atoi(text.substr(0, 4).c_str()), std::atoi(text.substr(5, 2).c_str()),
                   std::atoi(text.substr(8, 2).c_str()));
        if (!date.IsValid())
            return false;
        value.SetValue(date, false);
        return true;
    }
    value.SetCommonValue(text);
    // The return of SetCommonValue is not used, so success is read from the value itself: a text
    // that is not empty has to have left something in it. An empty text, as in "Born=", is
    // accepted in any case.
    return text.empty() || value.GetIncludeValue();
}

// For a database a record is added and its identifier printed; a form is filled itself, and its
// own identifier is printed. Fields that are not named get no value from this command.
class CRecordCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        CLI::App& app = line.GetApp();
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        app.add_option("VALUES", m_Values, "NAME=VALUE for each field to fill")->type_name("");
        DeclareConvert(app, m_bConvert);
    }
    void Check() override
    {
        CheckIdentifier(m_Item, "ID");
        // Only the sign is looked for here, since whether the field exists can be told only once
        // the file is loaded.
        for (const std::string& pair : m_Values) {
            if (pair.find('=') == std::string::npos)
                throw CUsageError("Not NAME=VALUE: " + pair);
        }
    }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CElement* pForm = FindForm(session, path, m_Item, true);
        const std::vector<CDBField*> fields = forms::GetFields(*pForm);
        // Every value is parsed before anything changes.
        std::vector<std::pair<CDBField*, CDBValue>> values;
        for (const std::string& pair : m_Values) {
            // Both cuts use the first equals sign, so the value may hold more of them: "Rule=a=b"
            // sets the field Rule to "a=b".
            const std::string name = pair.substr(0, pair.find('='));
            const std::string text = pair.substr(pair.find('=') + 1);
            auto it = std::find_if(fields.begin(), fields.end(),
                                   [&](const CDBField* pField) { return pField->GetCaption() == name; });
            if (it == fields.end())
                Fail("The item " + m_Item + " has no field " + name);
            // Starting from the field's default value brings along its value type, by which
            // ParseFieldValue recognizes a date.
            CDBValue value = (*it)->GetDefaultDBValue();
            if (!ParseFieldValue(value, text))
                Fail("'" + text + "' is no value of the field " + name);
            // A name given twice is kept twice, and the values are set in the order of the command
            // line, so the last one is set last.
            values.emplace_back(*it, value);
        }
        CQBXID id;
        int nRecord = 0;
        auto* pFormBase = dynamic_cast<CFormBase*>(pForm);
        if (!pFormBase)
            Fail("The item " + m_Item + " is no form or database");
        if (pFormBase->IsDatabase()) {
            // A record is an item of the tree, one level below its database.
            CheckRoomBelow(*pFormBase, m_Item, nullptr);
            if (!pFormBase->AddRecord())
                Fail("Cannot make a record");
            // The new record is taken to be the last one: with three records before, the count is
            // now 4 and the index 3.
            nRecord = pFormBase->GetCountRecord() - 1;
            id = pFormBase->GetRecord(nRecord)->GetID();
        } else {
            id = pForm->GetID();
        }
        // For a form nRecord is still 0, the index under which its values are set.
        for (auto& [pField, value] : values)
            pField->SetDBValue(nRecord, value);
        session.Save();
        std::printf("%s\n", id.GetIDString().c_str());
        return kExitDone;
    }

private:
    std::string m_File, m_Item;
    std::vector<std::string> m_Values;
    bool m_bConvert = false;
};

const CCommandDeclaration kRecord {{"record", "add a record to a database (fill a form) and print its identifier",
                                    "qbx record ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} Name=Ada "
                                    "Born=1815-12-10",
                                    MakeCommand<CRecordCommand>}};

// Opens the file with Inspect access and writes either a dBASE table or delimited text, never both
// in one run.
class CExportCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        CLI::App& app = line.GetApp();
        m_pOut = app.add_option("OUT", m_Out, "the dBASE table to write (a memo file goes beside it)");
        m_pText = app.add_option("--text", m_Text, "write delimited text into this file instead");
        app.add_option("--separator", m_Separator, "the separator of the delimited text (default ,)");
    }
    void Check() override
    {
        CheckIdentifier(m_Item, "ID");
        // Equal counts mean that neither output was given or that both were; each is refused.
        if (m_pOut->count() == m_pText->count())
            throw CUsageError("Give either OUT.dbf or --text OUT");
        // The size counts bytes, so an empty text is refused, and so is a character that takes
        // several bytes in UTF-8. Run can then use m_Separator[0] without a further test.
        if (m_Separator.size() != 1)
            throw CUsageError("The separator is one character");
    }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Inspect);
        session.Load();
        CElement* pForm = FindForm(session, path, m_Item, false);
        // Stands before both ways of exporting, so that the output name is checked against the
        // data file before anything is written.
        RefuseToWriteOver(path, m_pText->count() ? m_Text : m_Out);
        if (m_pText->count()) {
            forms::ExportToTextFile(*pForm, m_Text, m_Separator[0]);
            return kExitDone;
        }
        CExportDBF exporter(pForm, m_Out);
        if (!exporter.Export())
            Fail("Nothing was exported to " + m_Out);
        return kExitDone;
    }

private:
    std::string m_File, m_Item, m_Out, m_Text, m_Separator = ",";
    CLI::Option* m_pOut = nullptr;
    CLI::Option* m_pText = nullptr;
};

const CCommandDeclaration kExport {{"export", "write a database into a dBASE III table, or as delimited text",
                                    "qbx export ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} people.dbf",
                                    MakeCommand<CExportCommand>}};

}  // namespace

}  // namespace qbxhost
