// The commands of qbx on reminders and alarms: a reminder set, what is due
// listed or handled, and the data file kept for the phone.
#include "host/CommandSession.h"


#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/kinds/FileNode.h"
#include "host/common/LocalTime.h"
#include "platform/ui/frame.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qbxhost {

namespace {

// Check turns the WHEN text into m_Time, and Run relies on it; a wrong identifier or time is thus
// found before Run opens the data file.
class CRemindCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        line.GetApp().add_option("WHEN", m_When, "the local time the reminder falls due (YYYY-MM-DD HH:MM), or none")
            ->required();
        DeclareConvert(line.GetApp(), m_bConvert);
    }
    void Check() override
    {
        CheckIdentifier(m_Item, "ID");
        // Only the exact word "none" skips the parsing; any other text has to be a local time.
        if (m_When != "none")
            m_Time = ParseLocalTime(m_When, "WHEN");
        else
            m_Time.SetStatus(COleDateTime::invalid);
    }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        // Without the convert option, Load is told to refuse rewriting; CPhoneCommand and
        // CDueCommand pass their flag on in the same way.
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CElement* pItem = FindChangeable(session, path, m_Item);
        // Writing the reminders would replace the ones that did not read.
        CTicklerManager& ticklers = session.GetDocument().GetTicklerManager();
        WriteOverUnread(session, path, ticklers, "its reminders are left as they are", m_bConvert);
        // The reminder is kept by the ticklers under the item's ID, not in the item, which is why
        // the ticklers had to be checked for unread data first.
        ticklers.SetTicklerTime(pItem->GetID(), m_Time);
        session.Save();
        return kExitDone;
    }

private:
    std::string m_File, m_Item, m_When;
    COleDateTime m_Time;
    bool m_bConvert = false;
};

// Ties the command's name to its help line, an example and the function that makes the command
// object.
const CCommandDeclaration kRemind {{"remind", "set when an item's reminder falls due (or take it away with none) and save the file",
                                    "qbx remind ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} '2027-03-01 09:00'",
                                    MakeCommand<CRemindCommand>}};

// The phone copy of a data file: the mark, writing the copy, and reading
// back the to-do marks the phone set.
class CPhoneCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        // One option takes both words because the optional file comes before the required action.
        // One or two words are accepted, so Check can use the last one without testing for an
        // empty list.
        line.GetApp()
            .add_option("WORDS", m_Words,
                        "[FILE] and what to do: on (keep the file for the phone), off, sync (write FILE.wda and "
                        "its copy in the sync folder when they are out of date) or read (take the to-do marks of "
                        "FILE.wda)")
            ->type_name("")
            ->expected(1, 2)
            ->required();
        DeclareConvert(line.GetApp(), m_bConvert);
    }
    void Check() override
    {
        // The last word is the action: "~/notes.wd3 sync" gives the file and sync, while "sync"
        // alone leaves m_File empty. A file name alone is refused as an unknown action.
        m_Action = m_Words.back();
        if (m_Action != "on" && m_Action != "off" && m_Action != "sync" && m_Action != "read")
            throw CUsageError("What to do must be on, off, sync or read, not '" + m_Action + "'");
        if (m_Words.size() == 2)
            m_File = m_Words.front();
    }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        // Sync does not save the data file itself, so it opens it for inspection only; on, off and
        // read may save.
        const bool bWrites = m_Action != "sync";
        CSession session(path, bWrites ? CDataFileDocument::Access::Write : CDataFileDocument::Access::Inspect);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CFileNode* pFile = session.GetRoot();
        const std::string shown = EscapeControls(path);
        if (m_Action == "on" || m_Action == "off") {
            const bool on = m_Action == "on";
            // Asking for the state the file already has changes nothing and saves nothing, but
            // prints the same line.
            if (pFile->IsAndroidFile() != on) {
                pFile->SetAndroidFile(on);
                pFile->SetDirty(true, true, true);
                session.Save();
            }
            std::printf("%s is %s\n", shown.c_str(), on ? "kept for the phone" : "not kept for the phone");
            return kExitDone;
        }
        // From here on the action is sync or read, and both need the mark that "on" sets.
        if (!pFile->IsAndroidFile())
            Fail(path + " is not kept for the phone (qbx phone " + path + " on)");
        std::string why;
        if (m_Action == "sync") {
            bool bWritten = false;
            if (!pFile->AndroidSync(bWritten, why))
                Fail(why);
            // The string built for the written case is a temporary that lives until printf
            // returns, so its c_str may be passed on. The sync info is looked at only when a copy
            // was written.
            std::printf("%s %s\n", EscapeControls(pFile->GetAndroidCopyPath()).c_str(),
                        bWritten ? ("written, and copied into " + EscapeControls(pFile->GetAndroidSyncInfo()->csSyncFolder))
                                       .c_str()
                                 : "is up to date");
            return kExitDone;
        }
        int nMarked = 0, nUnknown = 0;
        if (!pFile->LoadAndroidData(nMarked, nUnknown, why))
            Fail(why);
        // Without a new mark the data file is left unsaved.
        if (nMarked > 0)
            session.Save();
        // The line is put together in up to three parts, with the line break last. One mark and
        // two unknown records give "1 item marked to do from ..." and then "; 2 of its records
        // name no item of the file".
        std::printf("%d %s marked to do from %s", nMarked, nMarked == 1 ? "item" : "items",
                    EscapeControls(pFile->GetAndroidCopyPath()).c_str());
        if (nUnknown > 0)
            std::printf("; %d of its records %s no item of the file", nUnknown, nUnknown == 1 ? "names" : "name");
        std::printf("\n");
        return kExitDone;
    }

private:
    std::vector<std::string> m_Words;
    std::string m_File, m_Action;
    bool m_bConvert = false;
};

const CCommandDeclaration kPhone {{"phone", "keep a data file for the phone (on, off), write its copy (sync) or read back the to-do marks set on the phone (read)",
                                   "qbx phone ~/notes.wd3 sync", MakeCommand<CPhoneCommand>}};

// Lists first and handles afterwards. Without --ack the file is opened for inspection and Run ends
// after the list; with it, the reminders and alarms just printed are handled and the file is
// saved.
class CDueCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.GetApp().add_flag("--ack", m_bAck,
                               "handle what is due: reminders fall due, alarms are turned off for their occurrence, "
                               "and the file is saved");
        DeclareConvert(line.GetApp(), m_bConvert);
        line.DeclareRaw(m_bRaw);
    }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, m_bAck ? CDataFileDocument::Access::Write : CDataFileDocument::Access::Inspect);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        // Refused before anything is listed, since handling what is due ends in a save.
        if (m_bAck && session.GetRoot()->IsFileReadOnly())
            Fail("The data file " + path + " is open read-only");
        CQBX& doc = session.GetDocument();
        const Output output = m_bRaw ? Output::Raw : Output::Escaped;
        // Raw output applies to captions and task notes on the standard output; the damage
        // messages below are escaped in either case.
        auto text = [output](const std::string& s) { return output == Output::Raw ? s : EscapeControls(s); };
        // What did not read cannot be listed: say so beside the list.
        for (const CSaveLoad::UnreadStream& stream : session.GetSaveLoad().GetUnreadStreams())
            std::fprintf(stderr, "qbx due: the data file %s is damaged: %s\n", EscapeControls(path).c_str(),
                         EscapeControls(UnreadStreamText(stream)).c_str());

        CTicklerManager& ticklers = doc.GetTicklerManager();
        const std::vector<CQBXID> reminders = ticklers.GetDueTicklers();
        for (const CQBXID& id : reminders) {
            const CElement* pItem = session.GetFile().Find(id);
            const CTicklerData* pData = ticklers.GetTickler(id);
            // A reminder is listed only when both its item and its data are found.
            if (!pItem || !pData)
                continue;
            std::printf("reminder %s %s %s\n", id.GetIDString().c_str(), LocalTimeText(pData->GetDueTime()).c_str(),
                        text(pItem->GetTextForDisplayCaption(true)).c_str());
        }
        std::vector<CCalendarNode::CAlarmedTask> alarms;
        std::vector<CCalendarNode*> calendars;
        CCalendarManager& manager = doc.GetCalendarManager();
        manager.GetCalendarList(calendars);
        // Calendars in the recycle bin are left out. The others are handed the same list, which is
        // printed once the loop is done.
        for (CCalendarNode* pCalendar : calendars) {
            if (!pCalendar->IsSelfOrDescendantOfRecycleBin())
                pCalendar->CheckAlarms(alarms, false);
        }
        const CQBXOptions* pOptions = doc.GetOptions();
        for (const CCalendarNode::CAlarmedTask& alarm : alarms) {
            std::printf("%s %s %s %s\n", alarm.m_eType == AT_WARNING ? "warning" : "alarm",
                        alarm.m_TaskID.GetIDString().c_str(), LocalTimeText(alarm.m_odtAlarm).c_str(),
                        text(alarm.m_pTask->GetNote()).c_str());
        }
        if (!m_bAck)
            return kExitDone;
        // The mail of a task waits for a mailer, which qbx does not have.
        for (const CCalendarNode::CAlarmedTask& alarm : alarms) {
            const CDate& done = alarm.m_pTask->GetJobAtAlarmDoneDate();
            // Reported only for an alarm, not a warning, when both the options and the task ask
            // for mail and the job was not yet done for that date. With an alarm on 2 March, a
            // done date of 1 March or none prints the line, and 2 March does not.
            if (alarm.m_eType == AT_ALARM && pOptions && pOptions->GetEMailTask() && alarm.m_pTask->GetEMailByAlarm() &&
                (done.IsNull() || done < CDate(alarm.m_odtAlarm)))
                std::printf("not sent: the mail of task %s (qbx has no mailer)\n", alarm.m_TaskID.GetIDString().c_str());
        }
        // Handling starts only here, after the list and the mail lines have been printed from the
        // state before it.
        ticklers.CheckTicklers();
        // As the idle check and then a click on the alarm icon for every
        // alarm that goes on: each is turned off for its occurrence.
        ui::CRecordingFrame frame;
        manager.SetQBXFrame(&frame);
        // The bound ends the loop even if an alarm keeps coming back: 3 alarms allow at most 7
        // turns, none allows one.
        for (std::size_t n = 0; n <= 2 * alarms.size(); ++n) {
            // A check is made only while no alarm is on. If none is on after it either, nothing is
            // left to handle and the loop ends; otherwise the click handles the one that is.
            if (!manager.IsAlarm())
                manager.CheckAlarm(false);
            if (!manager.IsAlarm())
                break;
            manager.OnClickAlarmIcon();
        }
        // Covers an alarm still on when the bound ended the loop.
        manager.StopAlarm();
        manager.SetQBXFrame(nullptr);
        // One save takes in both the reminders and the alarms handled above.
        session.Save();
        return kExitDone;
    }

private:
    std::string m_File;
    bool m_bAck = false, m_bConvert = false, m_bRaw = false;
};

const CCommandDeclaration kDue {{"due", "list the reminders and task alarms and warnings due now; with --ack handle them and save the file",
                                 "qbx due ~/notes.wd3", MakeCommand<CDueCommand>}};

}  // namespace

}  // namespace qbxhost
