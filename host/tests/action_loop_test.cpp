// The desktop program driven offscreen by seeded random steps, the commands
// a user has (pick a row, insert and name a note, rename, type in a note,
// move with Ctrl and an arrow, open and close a row, cut, copy, paste,
// delete, undo, redo, pin up and back, save, close and open the file, quit
// and start again, end on the desktop's request), beside a plain model of
// the tree and of which items are pinned. After
// every step the items in memory are what the model predicts and the
// Selector shows them as they are; every few steps qbx finds the file whole
// in a fresh process; after each save, reopen and restart qbx reads the
// model's tree and texts from the file. Nothing may assert or warn.
//
// A failing sequence is shrunk to a short one that still fails the same way
// and printed as a row for the table of kept sequences below.
//
// Environment: QBX_ACTION_LOOP_SECONDS (time for random seeds, 10; at least
// one seed runs), QBX_ACTION_LOOP_SEED (the first seed, 1), _SEEDS (at most
// this many seeds), _STEPS (steps a seed, 80), _SHRINK_SECONDS (300),
// QBX_ACTION_LOOP_TRY="pick:2 cut save" (runs that sequence in place of each
// kept one), QBX_ACTION_LOOP_VERBOSE=1 (prints the rows after each step).
#include "host/tests/actionloop.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace actionloop;

class ActionLoop : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
};

std::string Report(const std::optional<Failure>& f)
{
    return f ? "step " + std::to_string(f->step) + " (" + NameOf(f->kind) + "): " + f->what : "";
}

// ---- Kept sequences: each failed once ---------------------------------------------------

struct Kept {
    const char* name;
    const char* steps;
};

class ActionLoopRows : public ActionLoop, public ::testing::WithParamInterface<Kept> {};

TEST_P(ActionLoopRows, TheSequenceKeepsTheFileWholeAndShowsWhatIsInIt)
{
    const char* tried = std::getenv("QBX_ACTION_LOOP_TRY");
    const std::string steps = tried && *tried ? tried : GetParam().steps;
    CActionLoop loop;
    const auto failure = loop.Run(Parse(steps), std::getenv("QBX_ACTION_LOOP_VERBOSE") != nullptr);
    EXPECT_FALSE(failure) << steps << "\n" << Report(failure);
}

INSTANTIATE_TEST_SUITE_P(Rows, ActionLoopRows,
                         ::testing::Values(Kept{"Cut", "pick:2 cut save"},
                                           Kept{"CutAndPaste", "pick:2 cut pick:1 paste save"},
                                           Kept{"CutOfAnOpenRow", "pick:1 space cut restart"},
                                           Kept{"CutAcrossAnOpenRow", "pick:1 space pick:2 cut pick:1 paste reopen"},
                                           Kept{"CutThenEndRequest", "pick:2 cut end"},
                                           // Ctrl+Up put the item after the bin through the bin's row,
                                           // which recorded it as deleted: its deletion asserted.
                                           Kept{"MovedBesideTheBinThenDeleted", "pick:2 delete undo pick:3 up delete"},
                                           Kept{"CopiedBinPasted", "pick:2 delete pick:1 copy pick:2 paste save"},
                                           // Ctrl+Right of an open topic under the bin: its children
                                           // stayed in it and came once more beside it.
                                           Kept{"OpenTopicDemotedIntoTheBin", "pick:2 delete pick:2 space right undo redo save"},
                                           // The undone typing put the note's stored copy in the tree;
                                           // its window went with the old one and the pane stayed empty.
                                           Kept{"TypingUndoneLeavesTheNoteShown", "insert type undo type"},
                                           // A note inserted in the bin could not be named.
                                           Kept{"InsertInTheBin", "pick:2 delete pick:1 space pick:2 insert save"},
                                           // Naming an item in the bin took the keys and stored nothing.
                                           Kept{"RenameInTheBin", "insert delete right insert pick:16 right rename"},
                                           // A note shown while it went into the bin kept a writable
                                           // editor: what was typed showed and was never stored.
                                           Kept{"TypeInANoteMovedIntoTheBin", "pick:55 delete right type"},
                                           // The bin the deletion made shifted the places the undo of
                                           // the move had kept: Plan came back before Garden.
                                           Kept{"MoveUndoneAfterADeletionsBin", "pick:629 up delete undo undo"},
                                           // Pinned and back: the bars, the flags in the file, the undo
                                           // of what was done to a pinned item (Undo went to the bar's
                                           // note while the Selector's window was not the active one).
                                           Kept{"PinnedNoteRenamedAndUndone", "insert pin rename undo"},
                                           Kept{"PinnedAcrossARestart", "pick:2 pin restart unpin save reopen"},
                                           Kept{"PinnedNoteDeletedAndBack", "pick:2 pin delete undo pin"},
                                           Kept{"PinOfATopicOrTheFile", "pick:1 pin pick:0 pin unpin"},
                                           // The pasted copy of a pinned note came pinned and got no
                                           // bar; the Selector's pick of it asked the workspace to show
                                           // an item its rebuild leaves out.
                                           Kept{"PinnedNoteCutAndPasted", "insert pin cut paste"},
                                           // ... and so does one pasted into a bin: without a bar it
                                           // was picked and the rebuild asserted as above.
                                           Kept{"PinnedCopyPastedIntoABin",
                                                "pick:305 delete cut paste paste insert paste insert delete delete "
                                                "pin pick:262 right cut copy pick:218 paste"},
                                           // The undone typing of a pinned note put its stored data
                                           // back and closed its bar, which did not come back.
                                           Kept{"PinnedNoteTypingUndone", "insert type pin undo"},
                                           // A paste undone after its note was pinned comes back
                                           // pinned at the redo; the loop had expected it as pasted.
                                           Kept{"PinnedPasteUndoneAndRedone", "pick:509 cut paste pin undo redo"},
                                           // A paste onto a row inside a topic in the bin is refused
                                           // (read-only there); the loop had expected the items.
                                           Kept{"PasteInsideATopicInTheBin",
                                                "pick:2 copy pick:1 space pick:1 delete pick:1 space pick:4 paste"},
                                           // ... and so is a cut of what lies there; the loop had
                                           // expected the item gone.
                                           Kept{"CutInsideATopicInTheBin", "pick:1 delete pick:1 space pick:2 space pick:4 cut paste"},
                                           // ... and so is a bin that lies in a bin (seed 125 with
                                           // pinning, shrunk): nothing is cut out of it.
                                           Kept{"CutFromABinInABin",
                                                "pin type up delete space type undo cut insert paste pick:101 redo redo delete type up "
                                                "unpin paste paste insert undo undo cut space insert type space undo type copy left undo "
                                                "paste rename rename reopen up down delete unpin delete pick:891 space redo rename paste "
                                                "down insert copy down paste paste down pick:137 left copy up paste insert space save "
                                                "down space insert undo insert left down up paste undo pick:538 down pick:154 rename "
                                                "delete paste restart insert pick:670 pin cut type cut end redo pin cut pick:754 insert "
                                                "pick:579 save pin cut undo insert end pick:185 unpin cut insert undo up paste left up "
                                                "down up right undo rename up pin pick:389 up pick:953 space type insert cut redo cut "
                                                "restart delete pick:807 redo up redo up delete space pick:67 rename insert pick:687 type "
                                                "save rename space paste pick:266 delete undo copy rename end left paste pick:58 left "
                                                "down rename save pick:543 pick:761 up type pin paste save pin space redo unpin insert "
                                                "redo pick:715 pick:429 reopen reopen type copy pick:258 paste insert paste insert "
                                                "pick:253 copy space undo pick:512 undo space left insert delete insert redo undo insert "
                                                "insert redo type redo pin undo undo undo insert delete reopen up reopen pick:321 cut"},
                                           // ... nor pasted into it (seeds 171 and 16 of 500 steps with
                                           // pinning, shrunk): beside a row in a bin an earlier paste
                                           // put inside a bin, and onto such a bin's open row, moved
                                           // there by Ctrl+Right; the loop expected the note.
                                           Kept{"PasteIntoABinInABin", "insert pin delete pick:981 cut paste unpin paste unpin paste"},
                                           Kept{"PasteOntoAnOpenBinInABin",
                                                "insert pin delete pick:273 copy paste right unpin left space paste"},
                                           // Pinning left the note's view data unsaved; the move's
                                           // rebuild saved it while the note was out of the tree.
                                           Kept{"PinnedAndBackThenMoved", "insert pin pin up"},
                                           // Insert on an open bin's row asked the bin, not the file
                                           // where the note goes beside it, and refused.
                                           Kept{"InsertBesideAnEmptiedOpenBin",
                                                "pick:658 insert pin pick:169 cut delete unpin cut insert"},
                                           Kept{"InsertBesideAnOpenBin", "pick:2 delete pick:1 space pick:1 insert save"},
                                           // Seed 3 with pinning: a deletion's event closed a note
                                           // window that came later in the same walk, which then
                                           // called it. At its reopen the workspace still held the
                                           // closed file's items and took a new one at a freed
                                           // address for shown: its pinned bar was not made.
                                           Kept{"NoteWindowClosedInTheDeletionsOwnEvent",
                                                "type delete rename type right right space pick:149 pick:614 "
                                                "pick:884 reopen undo insert type pick:170 right insert paste "
                                                "right pick:441 redo left cut save undo delete delete copy "
                                                "pick:103 delete left delete space undo paste down pin rename "
                                                "undo redo pick:159 reopen pin pick:51 right save down save "
                                                "left delete pick:742 pick:213 save pin save undo type delete "
                                                "type pick:728 delete paste insert rename space end undo "
                                                "pick:996 cut undo pick:944 pick:964 type up undo left pick:426 "
                                                "unpin cut cut"},
                                           // Bars docking at the reopen left the pane no room when
                                           // the note's window was placed; the pane's later size
                                           // never reached the editor inside it, 50 pixels wide.
                                           Kept{"NotePlacedWhileBarsDockAtAReopen",
                                                "pick:757 space pick:399 copy paste pick:786 paste pin paste "
                                                "insert pick:440 type reopen type"},
                                           // A note shown while a move took it into the bin kept its
                                           // writable editor (no rebuild of the pane came with the
                                           // move): what was typed was stored in the bin.
                                           Kept{"NoteMovedIntoTheBinKeepsNoWritableEditor",
                                                "insert copy insert delete paste insert pick:171 pin insert up "
                                                "pick:616 paste insert insert paste delete space pick:171 insert "
                                                "insert pick:549 right up type"},
                                           // Seed 30 of 500 steps, shrunk: Delete on a topic that holds
                                           // the bin (moved there by Ctrl+Right) did nothing, the bin
                                           // refusing to take what holds it.
                                           Kept{"DeleteOfATopicHoldingTheBin", "pick:2 delete pick:1 down right pick:1 delete"}),
                         RowName<Kept>);

// ---- Random sequences --------------------------------------------------------------------

TEST_F(ActionLoop, SeededRandomStepsKeepTheFileWholeAndShowWhatIsInIt)
{
    const auto limit = std::chrono::seconds(EnvNumber("QBX_ACTION_LOOP_SECONDS", 10));
    const long first = EnvNumber("QBX_ACTION_LOOP_SEED", 1);
    const long seeds = EnvNumber("QBX_ACTION_LOOP_SEEDS", 1000000);
    const int count = static_cast<int>(EnvNumber("QBX_ACTION_LOOP_STEPS", 80));
    const auto start = std::chrono::steady_clock::now();
    CActionLoop loop;
    long seed = first;
    for (; seed < first + seeds && (seed == first || std::chrono::steady_clock::now() - start < limit); ++seed) {
        const std::vector<Step> steps = RandomSteps(static_cast<unsigned>(seed), count);
        const auto failure = loop.Run(steps);
        if (!failure) {
            std::printf("seed %ld: %d steps passed\n", seed, count);
            std::fflush(stdout);
            continue;
        }
        const std::vector<Step> shrunk = Shrink(loop, steps, *failure);
        const auto again = loop.Run(shrunk);
        ADD_FAILURE() << "seed " << seed << ": " << Report(failure) << "\nshrunk to the row \"" << Describe(shrunk)
                      << "\": " << Report(again);
        return;
    }
    std::printf("%ld seeds of %d steps\n", seed - first, count);
}

}  // namespace
