// Tree filters: what each change raises and marks, the set operations,
// Validate, Complement, the iterator both ways, deletion of items, and the
// stream "FILTERS" through a data file, decoded by Python's struct.
#include "corestore/managers/FilterMgr.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tests/support/ModelFixture.h"
#include "corestore/tests/support/PythonRun.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TreeFilter : public testsupport::ModelTest {
protected:
    TreeFilter() : m_Mgr(m_Doc.GetFilterManager()), m_pRoot(m_Doc.GetRootElement()) {}

    std::vector<std::string> FilterEvents() const
    {
        return EventsOf({CQBEvent::ET_FILTER_CHANGED, CQBEvent::ET_FILTER_ITEM_ADDED, CQBEvent::ET_FILTER_ITEM_REMOVED});
    }
    std::vector<CQBXID> Walk(CQBFilter* pFilter, bool bMatched, bool bForward, CNode* pStart)
    {
        std::vector<CQBXID> out;
        CFilterIterator it(pFilter, bMatched, pStart);
        for (int i = 0; i < 10; ++i) {
            bForward ? ++it : --it;
            out.push_back((*it)->GetID());
            if (*it == pStart)
                break;
        }
        return out;
    }

    CFilterMgr& m_Mgr;
    CElement* m_pRoot;
};

TEST_F(TreeFilter, AddAndRemoveRaiseOnlyWhenTheyChangeSomething)
{
    CElement* a = Add(m_pRoot, NT_NOTE, "a");
    CQBFilter* f = m_Mgr.CreateFilter();
    f->SetType(CQBFilter::FT_SEARCH);
    m_Mgr.SetModified(false);
    ClearEvents();
    f->AddNode(a->GetID());
    EXPECT_EQ(FilterEvents(), Brackets({CQBEvent::ET_FILTER_ITEM_ADDED, CQBEvent::ET_FILTER_CHANGED}));
    EXPECT_EQ(f->GetType(), CQBFilter::FT_MANUAL);
    EXPECT_TRUE(f->IsExpandedInFilter(a->GetID()));

    ClearEvents();
    m_Mgr.SetModified(false);
    CFilterData matched(CFilterData::kMatched);
    f->AddNode(a->GetID(), &matched);
    EXPECT_TRUE(FilterEvents().empty()) << "an identifier already present raises nothing";
    EXPECT_TRUE(m_Mgr.GetModified());
    EXPECT_TRUE(f->IsExpandedInFilter(a->GetID())) << "it keeps its old data";

    ClearEvents();
    m_Mgr.SetModified(false);
    f->RemoveNode(m_pRoot->GetID());
    EXPECT_TRUE(FilterEvents().empty());
    EXPECT_FALSE(m_Mgr.GetModified()) << "removing an absent identifier does not mark";

    f->SetType(CQBFilter::FT_SEARCH);
    f->RemoveNode(a->GetID(), true);
    EXPECT_EQ(f->GetType(), CQBFilter::FT_SEARCH) << "a removal without event keeps the type";
    EXPECT_EQ(FilterEvents(), Brackets({CQBEvent::ET_FILTER_CHANGED}));
}

TEST_F(TreeFilter, CreateFilterWithATakenOrNullIdentifierGivesNull)
{
    CQBFilter* f = m_Mgr.CreateFilter();
    const std::size_t before = m_Mgr.GetCount();
    EXPECT_EQ(m_Mgr.CreateFilter(f->GetID()), nullptr);
    EXPECT_EQ(m_Mgr.CreateFilter(CQBXID()), nullptr);
    EXPECT_EQ(m_Mgr.GetCount(), before);
    CQBFilter* copy = m_Mgr.CreateFilter(*f);
    EXPECT_NE(copy->GetID(), f->GetID());
    EXPECT_EQ(m_Mgr.GetIDByData(copy), copy->GetID());
    m_Mgr.ClearFilters({f->GetID()});
    EXPECT_EQ(m_Mgr.GetFilter(copy->GetID()), nullptr);
    EXPECT_EQ(m_Mgr.GetFilter(f->GetID()), f);
}

TEST_F(TreeFilter, DeletingAnItemRemovesItFromEveryFilterOnceEach)
{
    CElement* a = Add(m_pRoot, NT_NOTE, "a");
    CElement* b = Add(m_pRoot, NT_NOTE, "b");
    CQBFilter* f1 = m_Mgr.CreateFilter();
    CQBFilter* f2 = m_Mgr.CreateFilter();
    CQBFilter* f3 = m_Mgr.CreateFilter();
    f1->AddNode(a->GetID());
    f2->AddNode(a->GetID());
    f3->AddNode(b->GetID());
    ClearEvents();
    const CQBXID id = a->GetID();
    ASSERT_TRUE(m_Doc.DeleteNode(id, false, true, static_cast<Undo::UndoAction>(0)));
    EXPECT_FALSE(f1->IsInFilter(id));
    EXPECT_FALSE(f2->IsInFilter(id));
    EXPECT_TRUE(f3->IsInFilter(b->GetID()));
    EXPECT_EQ(FilterEvents(), Brackets({CQBEvent::ET_FILTER_CHANGED, CQBEvent::ET_FILTER_CHANGED}));
}

TEST_F(TreeFilter, SetOperationsAndComplement)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "top");
    CElement* a = Add(top, NT_NOTE, "a");
    CElement* b = Add(top, NT_NOTE, "b");
    CElement* c = Add(a, NT_NOTE, "c");
    CQBFilter* x = m_Mgr.CreateFilter();
    CQBFilter* y = m_Mgr.CreateFilter();
    CFilterData matched(CFilterData::kMatched);
    x->AddNode(a->GetID());
    x->AddNode(b->GetID());
    y->AddNode(b->GetID(), &matched);
    y->AddNode(c->GetID(), &matched);

    CQBFilter both(*x);
    both &= *y;
    EXPECT_EQ(both.GetMap(), (std::map<CQBXID, CFilterData>{{b->GetID(), matched}})) << "with the other's data";
    CQBFilter any(*x);
    any |= *y;
    EXPECT_EQ(any.GetSize(), 3u);
    EXPECT_TRUE(any.IsExpandedInFilter(b->GetID())) << "present entries keep theirs";
    CQBFilter less(*x);
    less -= *y;
    EXPECT_EQ(less.GetMap(), (std::map<CQBXID, CFilterData>{{a->GetID(), CFilterData()}}));

    CQBFilter* empty = m_Mgr.CreateFilter();
    empty->Complement(top);
    EXPECT_EQ(empty->GetSize(), 4u) << "every item of the subtree, the base included";
    for (const auto& [id, data] : empty->GetMap())
        EXPECT_TRUE(data.IsExpanded());
    x->Complement(top);
    EXPECT_EQ(x->GetMap(), (std::map<CQBXID, CFilterData>{{top->GetID(), CFilterData()}, {c->GetID(), CFilterData()}}));
}

TEST_F(TreeFilter, ValidateAddsAncestorsAndCollapsesEmpty)
{
    CElement* top = Add(m_pRoot, NT_TOPIC, "top");
    CElement* mid = Add(top, NT_TOPIC, "mid");
    CElement* leaf = Add(mid, NT_NOTE, "leaf");
    CElement* other = Add(m_pRoot, NT_TOPIC, "other");
    Add(other, NT_NOTE, "hidden child");
    CQBFilter* f = m_Mgr.CreateFilter();
    CFilterData matched(CFilterData::kMatched | CFilterData::kExpanded);
    f->AddNode(leaf->GetID(), &matched);
    f->AddNode(other->GetID());
    CQBXID gone;
    gone.Create();
    f->AddNode(gone);
    auto* pRootFile = dynamic_cast<CFileNode*>(m_pRoot);
    ASSERT_NE(pRootFile, nullptr);
    pRootFile->SetOpen(true);
    auto* pClosed = dynamic_cast<CFileNode*>(Add(m_pRoot, NT_FILE, "closed"));
    f->AddNode(pClosed->GetID());
    f->AddNode(Add(pClosed, NT_NOTE, "inside closed")->GetID());
    f->Validate(true);
    EXPECT_FALSE(f->IsExpandedInFilter(pClosed->GetID())) << "a data file that is not open is collapsed";
    for (CElement* p : {m_pRoot, top, mid, leaf, other})
        EXPECT_TRUE(f->IsInFilter(p->GetID())) << p->GetCaption();
    EXPECT_TRUE(f->IsInFilter(gone)) << "entries of missing items are left alone";
    EXPECT_FALSE(f->IsExpandedInFilter(other->GetID())) << "none of its children is in the filter";
    EXPECT_TRUE(f->IsExpandedInFilter(top->GetID()));
    EXPECT_TRUE(f->IsExpandedInFilter(m_pRoot->GetID())) << "the root is never collapsed";
    EXPECT_EQ(f->GetFilterSize(top), 1);
    EXPECT_TRUE(f->IsEmptyInFilter(other));
}

TEST_F(TreeFilter, IteratorStepsBothWaysAndStopsAtItsStart)
{
    CElement* a = Add(m_pRoot, NT_NOTE, "a");
    CElement* b = Add(a, NT_NOTE, "b");
    CElement* c = Add(m_pRoot, NT_NOTE, "c");
    CElement* d = Add(m_pRoot, NT_NOTE, "d");
    CQBFilter* f = m_Mgr.CreateFilter();
    CFilterData matched(CFilterData::kMatched);
    f->AddNode(a->GetID());
    f->AddNode(b->GetID(), &matched);
    f->AddNode(d->GetID(), &matched);
    EXPECT_EQ(Walk(f, false, true, a), (std::vector<CQBXID>{b->GetID(), d->GetID(), a->GetID()}));
    EXPECT_EQ(Walk(f, false, false, a), (std::vector<CQBXID>{d->GetID(), b->GetID(), a->GetID()}));
    EXPECT_EQ(Walk(f, true, true, b), (std::vector<CQBXID>{d->GetID(), b->GetID()}));
    EXPECT_EQ(f->GetNextNode(c, true), d);
    CQBFilter* none = m_Mgr.CreateFilter();
    EXPECT_EQ(none->GetNextNode(c, false), c) << "a walk that finds nothing comes back to its start";
    CFilterIterator noStart(f, false);
    ++noStart;
    EXPECT_EQ(*noStart, nullptr);
}

TEST_F(TreeFilter, TwelveTextsStoreTenAndReplaceIDKeepsData)
{
    CQBFilter* f = m_Mgr.CreateFilter();
    std::vector<std::string> texts;
    for (int i = 0; i < 12; ++i)
        texts.push_back("t" + std::to_string(i));
    f->SetSearchTextKey(texts);
    EXPECT_EQ(f->GetSearchTextKey().size(), 12u) << "kept in memory";
    CComPtr<IStream> pStream;
    CreateStreamOnHGlobal(nullptr, TRUE, &pStream);
    CQBXStreamHelper sh(nullptr, pStream);
    m_Mgr.SaveRecords(nullptr, sh);
    CFilterMgr back;
    sh.Seek(0);
    back.LoadRecords(nullptr, sh, 1);
    ASSERT_NE(back.GetFilter(f->GetID()), nullptr);
    EXPECT_EQ(back.GetFilter(f->GetID())->GetSearchTextKey(), std::vector<std::string>(texts.begin(), texts.begin() + 10));

    CQBXID oldID, newID;
    oldID.Create();
    newID.Create();
    CFilterData matched(CFilterData::kMatched);
    f->AddNode(oldID, &matched);
    EXPECT_TRUE(f->ReplaceID(oldID, newID));
    CFilterData data;
    EXPECT_TRUE(f->GetFilterData(newID, data));
    EXPECT_EQ(data, matched);
    EXPECT_FALSE(f->IsInFilter(oldID));
}

// The "FILTERS" stream of the file, decoded field by field.
const char kDecodeFilters[] = R"(
import sys, struct, uuid, olefile
ole = olefile.OleFileIO(sys.argv[1])
g = lambda b: '{' + str(uuid.UUID(bytes_le=b)).upper() + '}'
for e in sorted(ole.listdir()):
    if e[-1].rstrip('0123456789') != 'FILTERS':
        continue
    data = ole.openstream(e).read()
    pos = 0
    head = b'FILTERS\x00'
    if data[:len(head)] == head:
        pos = len(head) + 4
    n, = struct.unpack_from('<i', data, pos); pos += 4
    for i in range(n):
        fid = g(data[pos:pos + 16]); pos += 16
        ftype = data[pos]; pos += 1
        folder = g(data[pos:pos + 16]); pos += 16
        c, = struct.unpack_from('<i', data, pos); pos += 4
        path = [g(data[pos + 16 * k:pos + 16 * k + 16]) for k in range(c)]; pos += 16 * c
        m, = struct.unpack_from('<i', data, pos); pos += 4
        entries = []
        for k in range(m):
            entries.append('%s=%d' % (g(data[pos:pos + 16]), data[pos + 16])); pos += 17
        k, = struct.unpack_from('<i', data, pos); pos += 4
        texts = []
        for t in range(k):
            c, = struct.unpack_from('<i', data, pos); pos += 4
            texts.append(data[pos:pos + 2 * c].decode('utf-16-le'))
            pos += 2 * (c + 1) if c else 0
        print(fid, ftype, folder, ' '.join(path), m, ' '.join(entries), '|'.join(texts))
    assert pos == len(data), (pos, len(data))
)";

TEST_F(TreeFilter, LoadingIntoAFilterOfTheSameIdentifierMerges)
{
    CElement* a = Add(m_pRoot, NT_NOTE, "a");
    CElement* b = Add(m_pRoot, NT_NOTE, "b");
    CQBFilter* f = m_Mgr.CreateFilter();
    CFilterData matched(CFilterData::kMatched);
    f->AddNode(a->GetID(), &matched);
    f->SetType(CQBFilter::FT_SEARCH);
    f->SetSearchTextKey({"rose"});
    CComPtr<IStream> pStream;
    CreateStreamOnHGlobal(nullptr, TRUE, &pStream);
    CQBXStreamHelper sh(nullptr, pStream);
    m_Mgr.SaveRecords(nullptr, sh);

    f->RemoveNode(a->GetID());
    f->AddNode(b->GetID());
    f->SetSearchTextKey({"mine"});
    f->SetType(CQBFilter::FT_FOLDER);
    sh.Seek(0);
    m_Mgr.LoadRecords(nullptr, sh, 1);
    EXPECT_EQ(f->GetMap(), (std::map<CQBXID, CFilterData>{{a->GetID(), matched}, {b->GetID(), CFilterData()}}));
    EXPECT_EQ(f->GetSearchTextKey(), (std::vector<std::string>{"mine", "rose"})) << "texts are appended";
    EXPECT_EQ(f->GetType(), CQBFilter::FT_FOLDER) << "a merge keeps the filter's type";
}

TEST(TreeFilterFile, StreamDecodesByItsLayoutAndLoadingMerges)
{
    ui::CScopedHeadlessPrompt prompt;
    const std::string path = testsupport::MakeTempFolder("filters") + "/main.wd3";
    CQBXID filterID, keptID, goneID;
    std::string expected;
    {
        CDataFileDocument doc;
        CQBX& qbx = doc.GetDocument();
        auto note = [&qbx, &doc](const char* caption) {
            auto* pNote = dynamic_cast<CElement*>(qbx.CreateNode(NT_NOTE, true));
            pNote->SetCaption(caption);
            doc.GetFileItem()->AddNode(pNote);
            return pNote;
        };
        CElement* kept = note("kept");
        CElement* gone = note("gone");
        keptID = kept->GetID();
        goneID = gone->GetID();
        CQBFilter* f = qbx.GetFilterManager().CreateFilter();
        filterID = f->GetID();
        CFilterData matched(CFilterData::kMatched);
        f->AddNode(keptID, &matched);
        f->AddNode(goneID);
        CNodePath current(kept);
        f->SetCurrentNodePath(current);
        f->SetSearchTextKey({"rose", "tulip"});
        ASSERT_TRUE(qbx.DeleteNode(goneID, false, true, static_cast<Undo::UndoAction>(0)));
        f->AddNode(goneID, nullptr, true);  // a stale entry, as a closed file leaves
        f->SetType(CQBFilter::FT_SEARCH);
        ASSERT_EQ(doc.Create(path), S_OK);
    }
    const std::string decoded = testsupport::RunPythonProgram(QBX_PYTHON3, kDecodeFilters, {path});
    const std::string null = CQBXID().GetIDString();
    EXPECT_EQ(decoded, filterID.GetIDString() + " 2 " + null + " " + keptID.GetIDString() + " 1 " +
                           keptID.GetIDString() + "=2 rose|tulip\n")
        << "the deleted item is left out and the count says so";

    CDataFileDocument doc;
    CQBFilter* before = doc.GetDocument().GetFilterManager().CreateFilter();
    const CQBXID beforeID = before->GetID();
    ASSERT_TRUE(doc.Open(path, CDataFileDocument::Questions::DontAsk));
    CFilterMgr& mgr = doc.GetDocument().GetFilterManager();
    EXPECT_EQ(mgr.GetFilter(beforeID), nullptr) << "loading the root data file starts from no filters";
    CQBFilter* loaded = mgr.GetFilter(filterID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetMap().size(), 1u);
    EXPECT_TRUE(loaded->IsInFilter(keptID));
    EXPECT_EQ(loaded->GetSearchTextKey(), (std::vector<std::string>{"rose", "tulip"}));
    EXPECT_EQ(loaded->GetType(), CQBFilter::FT_SEARCH);
    EXPECT_EQ(loaded->GetCurrentNodePath().GetTargetNodeID(), keptID);
    EXPECT_FALSE(mgr.GetModified());

    // Saving after another change keeps the filters as they were.
    auto* pOther = dynamic_cast<CElement*>(doc.GetDocument().CreateNode(NT_NOTE, true));
    doc.GetFileItem()->AddNode(pOther);
    ASSERT_EQ(doc.Save(), S_OK);
    EXPECT_EQ(testsupport::RunPythonProgram(QBX_PYTHON3, kDecodeFilters, {path}), decoded);
}

}  // namespace
