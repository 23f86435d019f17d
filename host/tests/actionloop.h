// The action loop of the desktop program: seeded steps a user takes, run on
// the real frame offscreen beside a plain model of the tree, and the same
// steps on the model alone. The desktop test and its benchmark share it;
// the test's source says what each step does and what is checked.
#pragma once

#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/NodeType.h"
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/PinnedItems.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/quillbox/QuillboxResources.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "host/tests/selectorrows.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/ElementWindowContainer.h"
#include "itempanes/ElementWnd.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/QBTerView.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <QtTest/QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>
#include <functional>
#include <tuple>

namespace actionloop {


// ---- Steps ------------------------------------------------------------------------------

enum class Kind {
    Pick, Insert, Rename, Type, Up, Down, Left, Right, Space, Cut, Copy, Paste, Delete, Undo, Redo, Save, Reopen,
    Restart, End, Pin, Unpin
};

struct KindName {
    Kind kind;
    const char* name;
    int weight;   // how often a random walk takes it
};

constexpr KindName kKinds[] = {
    {Kind::Pick, "pick", 18},     {Kind::Insert, "insert", 8}, {Kind::Rename, "rename", 5},
    {Kind::Type, "type", 7},      {Kind::Up, "up", 5},         {Kind::Down, "down", 5},
    {Kind::Left, "left", 3},      {Kind::Right, "right", 3},   {Kind::Space, "space", 5},
    {Kind::Cut, "cut", 4},        {Kind::Copy, "copy", 4},     {Kind::Paste, "paste", 5},
    {Kind::Delete, "delete", 4},  {Kind::Undo, "undo", 6},     {Kind::Redo, "redo", 4},
    {Kind::Save, "save", 3},      {Kind::Reopen, "reopen", 2}, {Kind::Restart, "restart", 2},
    {Kind::End, "end", 1},
    {Kind::Pin, "pin", 3},        {Kind::Unpin, "unpin", 2},
};

struct Step {
    Kind kind;
    unsigned arg = 0;   // a pick's row, before it is taken modulo the rows shown
};

inline const char* NameOf(Kind kind)
{
    for (const KindName& k : kKinds)
        if (k.kind == kind)
            return k.name;
    return "?";
}

inline std::string Describe(const std::vector<Step>& steps)
{
    std::string out;
    for (const Step& step : steps) {
        if (!out.empty())
            out += ' ';
        out += NameOf(step.kind);
        if (step.kind == Kind::Pick)
            out += ':' + std::to_string(step.arg);
    }
    return out;
}

inline std::vector<Step> Parse(const std::string& text)
{
    std::vector<Step> steps;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const std::string name = word.substr(0, word.find(':'));
        bool known = false;
        for (const KindName& k : kKinds) {
            if (name != k.name)
                continue;
            Step step{k.kind};
            if (word.find(':') != std::string::npos)
                step.arg = static_cast<unsigned>(std::stoul(word.substr(word.find(':') + 1)));
            steps.push_back(step);
            known = true;
        }
        if (!known)
            ADD_FAILURE() << "no step called " << word;
    }
    return steps;
}

inline std::vector<Step> RandomSteps(unsigned seed, int count)
{
    std::mt19937 random(seed);
    int total = 0;
    for (const KindName& k : kKinds)
        total += k.weight;
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        int pick = static_cast<int>(random() % static_cast<unsigned>(total));
        for (const KindName& k : kKinds) {
            if ((pick -= k.weight) < 0) {
                steps.push_back({k.kind, static_cast<unsigned>(random() % 1000)});
                break;
            }
        }
    }
    return steps;
}

inline long EnvNumber(const char* name, long fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// ---- The model --------------------------------------------------------------------------

// An item as the model keeps it: what qbx prints of it and what the
// Selector shows.
struct Item {
    std::string kind;
    std::string caption;
    std::string text;   // a note's
    std::string id;
    bool expanded = false;
    bool pinned = false;   // its window is in a bar of its own
    std::vector<Item> children;
};

inline bool IsBin(const Item& item)
{
    return item.kind == "Recycle Bin";
}

// One line an item, as "qbx tree" indents them; an empty recycle bin (one
// that an undone deletion leaves) is left out unless asked for.
inline void Lines(const Item& item, int depth, std::vector<std::string>& out, bool emptyBins = false)
{
    if (IsBin(item) && item.children.empty() && !emptyBins)
        return;
    out.push_back(std::string(2 * static_cast<std::size_t>(depth), ' ') + item.kind + " " + item.caption +
                  (item.text.empty() ? "" : " | " + item.text) + (item.pinned ? " (pinned)" : ""));
    for (const Item& child : item.children)
        Lines(child, depth + 1, out, emptyBins);
}

// The items with their identifiers, empty bins too: whether anything moved.
inline void Shape(const Item& item, std::vector<std::string>& out)
{
    out.push_back(item.id + " " + item.caption + " " + item.text + " " + std::to_string(item.children.size()));
    for (const Item& child : item.children)
        Shape(child, out);
}

inline std::vector<std::string> Shape(const Item& root)
{
    std::vector<std::string> out;
    Shape(root, out);
    return out;
}

inline std::vector<std::string> Lines(const Item& root, bool emptyBins = false)
{
    std::vector<std::string> out;
    Lines(root, 0, out, emptyBins);
    return out;
}

// The items that are not recycle bins, by kind, caption and text; with
// those inside a bin or without.
inline void Count(const Item& item, bool inBin, bool withBins, std::map<std::string, int>& out)
{
    const bool bin = inBin || IsBin(item);
    if (!IsBin(item) && (withBins || !bin))
        ++out[item.kind + "|" + item.caption + "|" + item.text];
    for (const Item& child : item.children)
        Count(child, bin, withBins, out);
}

inline std::map<std::string, int> Counts(const Item& item, bool withBins)
{
    std::map<std::string, int> out;
    Count(item, false, withBins, out);
    return out;
}

inline void Add(std::map<std::string, int>& to, const std::map<std::string, int>& what, int sign)
{
    for (auto& [key, n] : what)
        if ((to[key] += sign * n) == 0)
            to.erase(key);
}

// The path of child indices to the item with the identifier; empty when
// none has it (the root's path is empty too: check Find's answer).
inline bool Find(const Item& item, const std::string& id, std::vector<std::size_t>& path)
{
    if (item.id == id)
        return true;
    for (std::size_t i = 0; i < item.children.size(); ++i) {
        path.push_back(i);
        if (Find(item.children[i], id, path))
            return true;
        path.pop_back();
    }
    return false;
}

inline Item* At(Item& root, const std::vector<std::size_t>& path)
{
    Item* item = &root;
    for (std::size_t i : path)
        item = &item->children[i];
    return item;
}

inline bool InBin(const Item& root, const std::vector<std::size_t>& path)
{
    const Item* item = &root;
    for (std::size_t i : path) {
        if (IsBin(*item))
            return true;
        item = &item->children[i];
    }
    return IsBin(*item);
}

// Whether the item at the path takes no items in or out: it lies in a
// recycle bin (a bin in a bin too); a bin of its own takes them.
inline bool ReadOnlyInBin(const Item& root, const std::vector<std::size_t>& path)
{
    return !path.empty() && InBin(root, {path.begin(), path.end() - 1});
}

// ---- The loop ---------------------------------------------------------------------------

struct Failure {
    std::size_t step = 0;   // index of the step that failed
    Kind kind = Kind::Pick;
    std::string what;
};

class CActionLoop {
public:
    CActionLoop()
    {
        m_sFile = qbxhost::GetDefaultDataFile();
    }
    ~CActionLoop() { Stop(); }

    // Runs the steps on a fresh file; the first failure, if any. Light
    // leaves out what qbx reads from the file (for a shrink of a failure
    // that is not about the file).
    std::optional<Failure> Run(const std::vector<Step>& steps, bool verbose = false, bool light = false)
    {
        m_bLight = light;
        m_failure.reset();
        m_nStep = 0;
        if (!Begin())
            return m_failure;
        for (std::size_t i = 0; i < steps.size() && !m_failure; ++i) {
            m_nStep = i;
            m_kind = steps[i].kind;
            if (verbose)
                std::printf("step %zu: %s\n", i, NameOf(m_kind));
            Do(steps[i]);
            if (verbose && m_pWindow) {
                CSelectorWnd& selector = Tree().GetSelector();
                for (int r = 0; r < selector.GetCount(); ++r)
                    std::printf("  %s %s%s\n", hosttest::RowCaption(Tree(), r).c_str(),
                                selector.GetItem(r)->GetNodeID().GetIDString().c_str(),
                                r == selector.GetCurrentIndex() ? "   <" : "");
            }
            if (!m_failure)
                AfterStep(i);
        }
        if (!m_failure) {
            m_nStep = steps.size();
            m_kind = Kind::Restart;
            QuitAndCheck();
        }
        Stop();
        return m_failure;
    }

private:
    void Fail(const std::string& what)
    {
        if (!m_failure)
            m_failure = Failure{m_nStep, m_kind, what};
    }

    // The file every run starts from, made by qbx once.
    bool MakeStartFile()
    {
        const std::string path = std::filesystem::path(m_sFile).parent_path().string() + "/start.wd3";
        const auto ok = [](const std::string& answer) { return answer.rfind("0:", 0) == 0; };
        std::string answer = MakeDataFile(path);
        if (!ok(answer))
            return Fail("qbx new: " + answer), false;
        answer = RunProgram({QBX_PROGRAM, "add", path, "--kind", "topic", "--caption", "Garden"});
        if (!ok(answer))
            return Fail("qbx add: " + answer), false;
        std::string garden = answer.substr(2);
        while (!garden.empty() && (garden.back() == '\n' || garden.back() == ' '))
            garden.pop_back();
        for (const auto& [caption, text, parent] : {std::tuple{"Beet", "radish", garden}, std::tuple{"Kale", "leaf", garden},
                                                    std::tuple{"Plan", "March", std::string()}}) {
            std::vector<std::string> add = {QBX_PROGRAM, "add", path, "--kind", "note", "--caption", caption, "--text", text};
            if (!parent.empty())
                add.insert(add.end(), {"--parent", parent});
            if (!ok(answer = RunProgram(add)))
                return Fail("qbx add: " + answer), false;
        }
        m_sStartFile = path;
        return true;
    }

    bool Begin()
    {
        std::error_code ignored;
        std::filesystem::remove(m_sFile, ignored);
        if (m_sStartFile.empty() && !MakeStartFile())
            return false;
        std::filesystem::copy_file(m_sStartFile, m_sFile, ignored);
        if (ignored)
            return Fail("the start file could not be copied: " + ignored.message()), false;
        // What an earlier run put on the clipboard goes.
        QGuiApplication::clipboard()->clear();
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        m_clip.reset();
        m_undo.clear();
        m_redo.clear();
        m_nNames = 0;
        m_nSeen = 0;
        m_pinned.clear();
        m_pExpected = std::make_unique<testsupport::CExpectedAssertions>();
        if (!Start())
            return false;
        m_model = Snapshot();
        return true;
    }

    bool Start()
    {
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        if (!m_pApp->InitInstance() || !m_pApp->GetDataFile())
            return Fail("the program did not start with its file"), false;
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_pApp->GetMainFrame()));
        if (!m_pWindow)
            return Fail("no main window"), false;
        m_pWindow->resize(1000, 640);
        m_pWindow->show();
        m_pWindow->activateWindow();
        if (!QTest::qWaitForWindowActive(m_pWindow))
            return Fail("the window did not become active"), false;
        FocusTree();
        return true;
    }

    // Ends the program as the step says (the quit's question answered by
    // its default, Save), the loop run as it is then.
    void Quit(bool onRequest)
    {
        if (!m_pWindow)
            return;
        QTimer::singleShot(0, m_pWindow, [this, onRequest] {
            if (onRequest)
                m_pApp->GetMainFrame()->EndOnRequest();
            else
                hosttest::ActionOf(m_pWindow, ID_APP_EXIT)->trigger();
        });
        QApplication::exec();
        if (m_pApp->GetMainFrame()->GetSafeHwnd())
            Fail("the program did not end");
        m_pApp->ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        m_pWindow = nullptr;
    }

    void Stop()
    {
        if (m_pApp && m_pWindow)
            Quit(false);
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
        m_pWindow = nullptr;
        if (m_pExpected)
            CheckAssertions();
        m_pExpected.reset();
    }

    void QuitAndCheck(bool onRequest = false)
    {
        Quit(onRequest);
        CheckFile();
    }

    CSelectorWidget& Tree() { return *m_pApp->GetMainFrame()->GetItemTree(); }

    // As a click into the Selector does: its window is the active one again
    // (a pinned bar may have been), the Selector has the focus.
    void FocusTree()
    {
        if (m_pWindow && !m_pWindow->isActiveWindow())
            m_pWindow->activateWindow();
        Tree().setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }

    void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(widget, key, modifiers);
        QCoreApplication::processEvents();
    }

    static void TypeText(QWidget* widget, const std::string& text)
    {
        for (const QChar ch : QString::fromStdString(text)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
        }
        QCoreApplication::processEvents();
    }

    // The items in memory as the model keeps them; whether each is open
    // comes from the Selector's rows.
    Item Snapshot()
    {
        std::map<const CNode*, bool> open;
        CSelectorWnd& selector = Tree().GetSelector();
        for (int i = 0; i < selector.GetCount(); ++i)
            if (const CSelectorItem* row = selector.GetItem(i))
                open[row->GetNode()] = row->IsExpanded();
        std::function<Item(const CNode&)> walk = [&](const CNode& node) {
            Item item;
            item.kind = GetNodeTypeName(node.GetNodeType());
            item.id = node.GetID().GetIDString();
            if (auto* element = dynamic_cast<const CElement*>(&node)) {
                item.caption = element->GetCaption();
                item.pinned = element->IsPinupMode();
            }
            if (auto* note = dynamic_cast<const CNoteNode*>(&node))
                item.text = note->GetPlainText();
            auto found = open.find(&node);
            item.expanded = found != open.end() && found->second;
            const unsigned collection = node.GetActiveChildrenCollection();
            for (int i = 0; i < node.GetChildrenCount(collection); ++i)
                if (const CNode* child = node.GetNode(i, collection))
                    item.children.push_back(walk(*child));
            return item;
        };
        return walk(*m_pApp->GetDataFile()->GetFileItem());
    }

    // The rows the Selector should show for the items.
    void VisibleRows(const Item& item, int depth, bool root, std::vector<std::string>& out)
    {
        const std::string caption = root && item.caption.empty()
                                        ? std::filesystem::path(m_sFile).filename().string()
                                        : item.caption;
        out.push_back(std::string(2 * static_cast<std::size_t>(depth), ' ') + caption);
        if (item.expanded)
            for (const Item& child : item.children)
                VisibleRows(child, depth + 1, false, out);
    }

    std::string CurrentId()
    {
        CNode* node = Tree().GetSelector().GetCurrentNode();
        return node ? node->GetID().GetIDString() : std::string();
    }

    // The current item's place in the model; nullopt for none.
    std::optional<std::vector<std::size_t>> CurrentPath()
    {
        std::vector<std::size_t> path;
        if (!Find(m_model, CurrentId(), path))
            return std::nullopt;
        return path;
    }

    // The pinned flags of the model's items, and of those that left it since
    // (an undo takes an item away with its flag), as last seen.
    void NotePinned()
    {
        std::function<void(const Item&)> take = [&](const Item& item) {
            m_pinned[item.id] = item.pinned;
            for (const Item& child : item.children)
                take(child);
        };
        take(m_model);
    }

    // The last pinned flags on the same items of the tree.
    void KeepPinned(Item& tree)
    {
        NotePinned();
        std::function<void(Item&)> put = [&](Item& item) {
            if (auto found = m_pinned.find(item.id); found != m_pinned.end())
                item.pinned = found->second;
            for (Item& child : item.children)
                put(child);
        };
        put(tree);
    }

    static std::string FirstPinned(const Item& item)
    {
        if (item.pinned)
            return item.id;
        for (const Item& child : item.children)
            if (std::string id = FirstPinned(child); !id.empty())
                return id;
        return {};
    }

    // Each pinned item outside the bins has its bar, and every bar holds a
    // pinned item of the tree.
    void CheckBars()
    {
        std::map<std::string, int> bars;
        for (CElementWnd* wnd : m_pApp->GetMainFrame()->GetItemPane()->GetFrame().GetContainer().GetPinnedWindows())
            if (wnd && wnd->GetNode())
                ++bars[wnd->GetNode()->GetID().GetIDString()];
        std::function<void(const Item&, bool)> walk = [&](const Item& item, bool inBin) {
            const bool bin = inBin || IsBin(item);
            const auto found = bars.find(item.id);
            const int n = found == bars.end() ? 0 : found->second;
            if (item.pinned && !bin && n != 1)
                Fail(item.kind + " " + item.caption + " is pinned and has " + std::to_string(n) + " bars");
            if (!item.pinned && n != 0)
                Fail(item.kind + " " + item.caption + " is not pinned and has a bar");
            if (found != bars.end())
                bars.erase(found);
            for (const Item& child : item.children)
                walk(child, bin);
        };
        walk(m_model, false);
        for (const auto& [id, n] : bars)
            Fail("a bar shows " + id + ", which is no item of the tree");
    }

    void CheckAssertions()
    {
        const std::vector<std::string> seen = m_pExpected->Seen();
        if (seen.size() > m_nSeen) {
            Fail("asserted or warned: " + seen[m_nSeen]);
        }
        m_nSeen = seen.size();
    }

    void CheckPrompts()
    {
        for (const ui::CHeadlessPrompt::Record& record : m_prompt.GetRecords()) {
            if (record.kind == ui::CHeadlessPrompt::Kind::ErrorDialog || (record.type & MB_ICONMASK) == MB_ICONSTOP)
                Fail("a stop message: " + record.text);
        }
        m_prompt.Clear();
    }

    // ---- The steps ----

    enum class Expect { Exact, Counts, Moved };
    struct Prediction {
        Expect expect = Expect::Exact;
        Item tree;                            // Exact
        std::map<std::string, int> all;       // Counts: every item but the bins
        std::map<std::string, int> outside;   // ... those outside the bins
        bool checkOutside = true;
        bool undoStep = false;                // the step is one of the items' undo steps
    };

    Prediction Same() const
    {
        Prediction p;
        p.tree = m_model;
        return p;
    }

    std::string NextName() { return "n" + std::to_string(++m_nNames); }

    void Do(const Step& step)
    {
        m_prompt.Clear();
        if (m_pWindow && step.kind != Kind::Restart && step.kind != Kind::End)
            FocusTree();
        const Item before = m_model;
        Prediction p = Same();
        CSelectorWnd* selector = m_pWindow ? &Tree().GetSelector() : nullptr;
        const auto current = selector ? CurrentPath() : std::nullopt;
        const bool onRoot = current && current->empty();
        switch (step.kind) {
        case Kind::Pick:
            hosttest::PickRow(Tree(), static_cast<int>(step.arg % static_cast<unsigned>(selector->GetCount())));
            break;
        case Kind::Insert: {
            Key(&Tree(), Qt::Key_Insert);
            if (!current)
                break;
            // Nothing is made inside a recycle bin.
            if (!onRoot && InBin(m_model, {current->begin(), current->end() - 1})) {
                if (selector->InEditMode())
                    return Fail("Insert made a note inside a recycle bin");
                break;
            }
            if (!selector->InEditMode())
                return Fail("Insert did not start naming a new note");
            // Insert makes an unnamed note after the current item, or last
            // under the file's item on its row: a step of its own.
            const Item inserted = Snapshot();
            Item* parent = onRoot ? &p.tree : At(p.tree, {current->begin(), current->end() - 1});
            const std::size_t index = onRoot ? parent->children.size() : current->back() + 1;
            Item note;
            note.kind = "Note";
            note.id = CurrentId();
            parent->children.insert(parent->children.begin() + static_cast<long>(index), note);
            Compare(p, inserted, "after Insert");
            if (m_failure)
                return;
            m_undo.push_back({before, inserted});
            const std::string name = NextName();
            TypeText(Tree().GetCaptionEditor(), name);
            Key(Tree().GetCaptionEditor(), Qt::Key_Return);
            m_model = inserted;
            p = Same();
            std::vector<std::size_t> path;
            Find(p.tree, note.id, path);
            At(p.tree, path)->caption = name;
            p.undoStep = true;
            break;
        }
        case Kind::Rename: {
            // Every row takes a caption, the file's own too (it shows the
            // file's name while it has none).
            Key(&Tree(), Qt::Key_Return);
            if (!current)
                break;
            // What lies in a recycle bin keeps its caption.
            if (!selector->InEditMode() && InBin(m_model, *current))
                break;
            if (!selector->InEditMode())
                return Fail("Return did not start naming " + At(p.tree, *current)->caption);
            QLineEdit* editor = Tree().GetCaptionEditor();
            editor->selectAll();
            const std::string name = NextName();
            TypeText(editor, name);
            Key(editor, Qt::Key_Return);
            At(p.tree, *current)->caption = name;
            p.undoStep = true;
            break;
        }
        case Kind::Type: {
            // A pinned note's text is typed in its bar: not a step of the
            // loop (what the bar's editor holds reaches the item when the
            // bar saves it, not when the main window is clicked).
            if (!current || At(p.tree, *current)->kind != "Note" || At(p.tree, *current)->pinned)
                break;
            CNode* node = selector->GetCurrentNode();
            auto* window =
                dynamic_cast<CNoteTxWnd*>(m_pApp->GetMainFrame()->GetItemPane()->GetFrame().GetElementWnd(*node));
            if (!window || !window->GetEditorWnd())
                return Fail("the current note has no window with an editor");
            auto* view = dynamic_cast<CQBTerView*>(uiqt::GetWidget(*window->GetEditorWnd()));
            if (!view)
                return Fail("the note's editor has no view");
            // The click at the first line's end puts the caret after the
            // text, which is one line.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() - 5, 8));
            view->setFocus(Qt::MouseFocusReason);
            const std::string words = "w" + std::to_string(++m_nNames);
            TypeText(view, words);
            // Back in the Selector, as the next command begins: the text is
            // the note's, one undo step; a note in a recycle bin is read-only
            // and its editor takes nothing.
            FocusTree();
            if (InBin(p.tree, *current)) {
                if (!view->IsReadOnly() || view->IsModified())
                    return Fail(std::string("the editor of a note in a recycle bin takes typing: ") +
                                (view->IsReadOnly() ? "read-only" : "writable") +
                                (view->IsModified() ? ", modified" : ""));
                break;
            }
            At(p.tree, *current)->text += words;
            p.undoStep = true;
            break;
        }
        case Kind::Up:
        case Kind::Down:
        case Kind::Left:
        case Kind::Right: {
            const Qt::Key key = step.kind == Kind::Up     ? Qt::Key_Up
                                : step.kind == Kind::Down ? Qt::Key_Down
                                : step.kind == Kind::Left ? Qt::Key_Left
                                                          : Qt::Key_Right;
            Key(&Tree(), key, Qt::ControlModifier);
            // Where the item goes is the Selector's rule; nothing is lost
            // or added, and it is one undo step when anything moved.
            p.expect = Expect::Moved;
            p.all = Counts(m_model, true);
            p.checkOutside = false;
            p.undoStep = true;
            break;
        }
        case Kind::Space:
            Key(&Tree(), Qt::Key_Space);
            break;
        case Kind::Cut:
        case Kind::Copy:
            Key(&Tree(), step.kind == Kind::Cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
            if (!current || onRoot)
                break;
            // What lies inside a topic in a recycle bin is read-only: it is
            // not cut out of it, and the clipboard keeps what it had.
            if (step.kind == Kind::Cut && ReadOnlyInBin(m_model, {current->begin(), current->end() - 1}))
                break;
            m_clip = *At(p.tree, *current);
            if (step.kind == Kind::Copy)
                break;
            {
                Item* parent = At(p.tree, {current->begin(), current->end() - 1});
                parent->children.erase(parent->children.begin() + static_cast<long>(current->back()));
            }
            p.undoStep = true;
            break;
        case Kind::Paste: {
            Key(&Tree(), Qt::Key_V, Qt::ControlModifier);
            // Nothing lands on the row of a closed file, nor in what lies in
            // a recycle bin (read-only there; the bin itself takes it). The
            // paste goes into an open row, else beside the row.
            if (!m_clip || !current || (onRoot && !m_model.expanded))
                break;
            if (const std::vector<std::size_t> into = At(m_model, *current)->expanded || onRoot
                                                          ? *current
                                                          : std::vector<std::size_t>(current->begin(), current->end() - 1);
                ReadOnlyInBin(m_model, into))
                break;
            p.expect = Expect::Counts;
            p.all = Counts(m_model, true);
            p.outside = Counts(m_model, false);
            Add(p.all, Counts(*m_clip, true), +1);
            p.checkOutside = !InBin(m_model, *current);
            if (p.checkOutside)
                Add(p.outside, Counts(*m_clip, false), +1);
            p.undoStep = true;
            break;
        }
        case Kind::Delete: {
            Key(&Tree(), Qt::Key_Delete);
            if (!current || onRoot)
                break;
            const Item& gone = *At(m_model, *current);
            p.expect = Expect::Counts;
            p.all = Counts(m_model, true);
            p.outside = Counts(m_model, false);
            // Out of a bin an item goes for good; else into a bin.
            if (InBin(m_model, *current)) {
                Add(p.all, Counts(gone, true), -1);
                p.checkOutside = true;
            } else {
                // What lies in a bin inside it was not outside before.
                Add(p.outside, Counts(gone, false), -1);
            }
            p.undoStep = true;
            break;
        }
        case Kind::Undo:
        case Kind::Redo: {
            const bool redo = step.kind == Kind::Redo;
            Key(&Tree(), redo ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
            auto& from = redo ? m_redo : m_undo;
            auto& to = redo ? m_undo : m_redo;
            if (from.empty())
                break;
            const auto entry = from.back();
            from.pop_back();
            p.tree = redo ? entry.second : entry.first;
            // Pinning is no step of the items' undo: the flags stay as they are.
            KeepPinned(p.tree);
            to.push_back(entry);
            Compare(p, Snapshot(), redo ? "after Redo" : "after Undo");
            m_model = Snapshot();
            return;
        }
        case Kind::Pin:
        case Kind::Unpin: {
            // Unpin takes a pinned item back: it is made current first.
            std::optional<std::vector<std::size_t>> target = current;
            if (step.kind == Kind::Unpin) {
                const std::string id = FirstPinned(m_model);
                CQBXID qid;
                qid.SetIDString(id);
                if (id.empty() || selector->MakeCurrent(qid, true) < 0)
                    break;
                QCoreApplication::processEvents();
                target = CurrentPath();
                p = Same();
                p.tree = Snapshot();
                KeepPinned(p.tree);
            }
            CCmdUI state;
            state.Reset(quillbox::ID_PIN_CURRENT_ITEM);
            state.DoUpdate(m_pApp->GetMainFrame(), TRUE);
            hosttest::ActionOf(m_pWindow, quillbox::ID_PIN_CURRENT_ITEM)->trigger();
            QCoreApplication::processEvents();
            if (!target)
                break;
            // Edit > Pin Up moves the item between the workspace and a bar
            // of its own, in both directions; an item without a window of its
            // own (the file's, a topic, a bin) stays where it is, and the
            // entry is grey there.
            auto* element = dynamic_cast<CElement*>(selector->GetCurrentNode());
            const bool moves = element && element->CanBePinUp() && At(p.tree, *target)->kind == "Note";
            if (state.GetState().enabled != moves)
                return Fail(std::string("Edit > Pin Up is ") + (moves ? "grey on a note" : "enabled on ") +
                            (moves ? "" : At(p.tree, *target)->kind));
            if (moves) {
                Item* item = At(p.tree, *target);
                item->pinned = !item->pinned;
            }
            break;
        }
        case Kind::Save:
            hosttest::ActionOf(m_pWindow, ID_FILE_SAVE)->trigger();
            QCoreApplication::processEvents();
            Compare(p, Snapshot(), "after Save");
            CheckFile();
            return;
        case Kind::Reopen: {
            hosttest::ActionOf(m_pWindow, ID_FILE_CLOSE)->trigger();
            QCoreApplication::processEvents();
            if (m_pApp->GetDataFile())
                return Fail("File > Close left the file open");
            CheckFile();
            ui::CScopedHeadlessFileDialog query;
            ui::FileDialogAnswer answer;
            answer.paths = {m_sFile};
            query.QueueAnswer(answer);
            hosttest::ActionOf(m_pWindow, ID_FILE_OPEN)->trigger();
            QCoreApplication::processEvents();
            if (!m_pApp->GetDataFile())
                return Fail("File > Open did not open the file again");
            FocusTree();
            AfterRestart();
            return;
        }
        case Kind::Restart:
        case Kind::End:
            QuitAndCheck(step.kind == Kind::End);
            if (m_failure || !Start())
                return;
            AfterRestart();
            return;
        }
        if (m_failure)
            return;
        const Item now = Snapshot();
        Compare(p, now, "");
        if (m_failure)
            return;
        if (p.undoStep && Shape(now) != Shape(m_model)) {
            m_undo.push_back({m_model, now});
            m_redo.clear();
        }
        m_model = now;
    }

    // A new document: its items are the model's, and nothing to undo.
    void AfterRestart()
    {
        Compare(Same(), Snapshot(), "after the file came back");
        m_model = Snapshot();
        m_undo.clear();
        m_redo.clear();
    }

    void Compare(const Prediction& p, const Item& now, const char* when)
    {
        const std::string at = std::string(when).empty() ? "" : std::string(" (") + when + ")";
        if (p.expect == Expect::Exact) {
            const auto want = Lines(p.tree), got = Lines(now);
            if (want != got) {
                std::string text = "the items are not as predicted" + at + ":\n";
                for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i)
                    text += (i < want.size() ? want[i] : "") + "    ||    " + (i < got.size() ? got[i] : "") + "\n";
                return Fail(text);
            }
            return;
        }
        const auto differences = [](const std::map<std::string, int>& want, const std::map<std::string, int>& got) {
            std::map<std::string, int> missing = want;
            Add(missing, got, -1);
            std::string text;
            for (auto& [key, n] : missing)
                text += "\n  " + key + (n > 0 ? ": " + std::to_string(n) + " missing" : ": " + std::to_string(-n) + " too many");
            return text;
        };
        if (Counts(now, true) != p.all)
            return Fail("items were lost or came twice" + at + ":" + differences(p.all, Counts(now, true)));
        if (p.checkOutside && Counts(now, false) != p.outside)
            return Fail("items outside the recycle bins are not as predicted" + at + ":" +
                        differences(p.outside, Counts(now, false)));
    }

    void AfterStep(std::size_t index)
    {
        NotePinned();
        CheckPrompts();
        CheckAssertions();
        if (m_failure || !m_pWindow)
            return;
        std::vector<std::string> want;
        VisibleRows(m_model, 0, true, want);
        if (hosttest::SelectorRows(Tree()) != want) {
            std::string text = "the Selector does not show the items as they are:\n";
            for (const std::string& row : hosttest::SelectorRows(Tree()))
                text += row + "\n";
            return Fail(text);
        }
        CheckBars();
        // No two items share an identifier.
        std::map<std::string, int> ids;
        std::function<void(const Item&)> count = [&](const Item& item) {
            if (++ids[item.id] == 2)
                Fail("two items have the identifier " + item.id + " (" + item.caption + ")");
            for (const Item& child : item.children)
                count(child);
        };
        count(m_model);
        if ((index + 1) % 10 == 0)
            CheckWhole();
    }

    void CheckWhole()
    {
        if (m_bLight)
            return;
        const std::string check = RunProgram({QBX_PROGRAM, "check", m_sFile});
        if (check.rfind("0:", 0) != 0 || check.find("no damage found") == std::string::npos)
            Fail("qbx check: " + check);
    }

    // What qbx reads from the file in a fresh process is the model.
    void CheckFile()
    {
        CheckWhole();
        if (m_failure || m_bLight)
            return;
        const std::string tree = RunProgram({QBX_PROGRAM, "tree", "--raw", m_sFile});
        if (tree.rfind("0:", 0) != 0)
            return Fail("qbx tree: " + tree);
        std::vector<std::string> want, got;
        std::vector<const Item*> notes;
        std::function<void(const Item&, int)> walk = [&](const Item& item, int depth) {
            want.push_back(std::string(2 * static_cast<std::size_t>(depth), ' ') + item.kind + " " + item.id + " " +
                           item.caption);
            if (item.kind == "Note")
                notes.push_back(&item);
            for (const Item& child : item.children)
                walk(child, depth + 1);
        };
        walk(m_model, 0);
        std::istringstream lines(tree.substr(2));
        for (std::string line; std::getline(lines, line);) {
            // The file's line names its path first.
            if (got.empty() && line.rfind("/", 0) == 0)
                continue;
            got.push_back(line);
        }
        // The file's own item is listed as "File" under an identifier of the
        // file's.
        if (!got.empty() && !want.empty() && got[0].rfind("File {", 0) == 0)
            want[0] = got[0];
        if (got != want) {
            std::string text = "qbx tree reads another tree from the file:\n";
            for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i)
                text += (i < want.size() ? want[i] : "") + "    ||    " + (i < got.size() ? got[i] : "") + "\n";
            return Fail(text);
        }
        for (const Item* note : notes) {
            const std::string shown = RunProgram({QBX_PROGRAM, "show", "--raw", m_sFile, note->id});
            const std::string expected = "0:" + note->caption + "\n" + (note->text.empty() ? "" : note->text + "\n");
            if (shown != expected)
                return Fail("qbx show of " + note->caption + " reads \"" + shown + "\", not \"" + expected + "\"");
        }
    }

    std::string m_sFile;
    static inline std::string m_sStartFile;   // made once a process
    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    std::unique_ptr<testsupport::CExpectedAssertions> m_pExpected;
    std::size_t m_nSeen = 0;
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
    QMainWindow* m_pWindow = nullptr;
    Item m_model;
    std::optional<Item> m_clip;
    std::vector<std::pair<Item, Item>> m_undo, m_redo;   // (before, after) of each step
    std::map<std::string, bool> m_pinned;                 // each item's pinned flag as last seen
    int m_nNames = 0;
    std::size_t m_nStep = 0;
    Kind m_kind = Kind::Pick;
    std::optional<Failure> m_failure;
    bool m_bLight = false;
};

// The shortest sequence found that still fails as the first did: its step
// kind and the start of its message.
inline std::vector<Step> Shrink(CActionLoop& loop, std::vector<Step> steps, const Failure& first)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(EnvNumber("QBX_ACTION_LOOP_SHRINK_SECONDS", 300));
    const std::string what = first.what.substr(0, first.what.find(':'));
    const bool light = what.rfind("qbx", 0) != 0;
    const auto same = [&](const std::optional<Failure>& f) {
        return f && f->kind == first.kind && f->what.substr(0, f->what.find(':')) == what;
    };
    steps.resize(first.step + 1);
    for (std::size_t chunk = steps.size() / 2; chunk >= 1 && std::chrono::steady_clock::now() < deadline;) {
        bool removed = false;
        for (std::size_t at = 0; at + chunk <= steps.size() && std::chrono::steady_clock::now() < deadline;) {
            std::vector<Step> shorter(steps.begin(), steps.begin() + static_cast<long>(at));
            shorter.insert(shorter.end(), steps.begin() + static_cast<long>(at + chunk), steps.end());
            if (auto f = loop.Run(shorter, false, light); same(f)) {
                shorter.resize(f->step + 1);
                steps = shorter;
                removed = true;
            } else {
                at += chunk;
            }
        }
        if (!removed)
            chunk /= 2;
    }
    return steps;
}
// The same steps on the plain model alone, no program and no windows: the
// rows are the open items' children, a pick makes one current, and each
// command changes the tree as the desktop's would in the plain case
// (Insert after the current item, moves among siblings, a deletion into
// one recycle bin, whole-tree undo steps, a save that writes the lines qbx
// would print). What the desktop's steps cost beyond the model's own work.
class CModelWalk {
public:
    explicit CModelWalk(Item start) : m_tree(std::move(start)) { m_tree.expanded = true; }

    void Run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps)
            Do(step);
    }

    const Item& Tree() const { return m_tree; }
    // Bytes of the lines each save, reopen or restart wrote.
    std::size_t Written() const { return m_nWritten; }

private:
    void Rows(const Item& item, std::vector<std::size_t>& path, std::vector<std::vector<std::size_t>>& out) const
    {
        out.push_back(path);
        if (!item.expanded)
            return;
        for (std::size_t i = 0; i < item.children.size(); ++i) {
            path.push_back(i);
            Rows(item.children[i], path, out);
            path.pop_back();
        }
    }

    void Fresh(Item& item)
    {
        item.id = "m" + std::to_string(++m_nIds);
        item.pinned = false;
        for (Item& child : item.children)
            Fresh(child);
    }

    Item& Parent() { return *At(m_tree, {m_current.begin(), m_current.end() - 1}); }

    void Changed(const Item& before)
    {
        m_undo.push_back(before);
        m_redo.clear();
    }

    void Do(const Step& step)
    {
        const Item before = m_tree;
        const bool onRoot = m_current.empty();
        Item& item = *At(m_tree, m_current);
        switch (step.kind) {
        case Kind::Pick: {
            std::vector<std::vector<std::size_t>> rows;
            std::vector<std::size_t> path;
            Rows(m_tree, path, rows);
            m_current = rows[step.arg % rows.size()];
            break;
        }
        case Kind::Insert: {
            Item note;
            note.kind = "Note";
            note.caption = "n" + std::to_string(++m_nNames);
            Fresh(note);
            if (onRoot) {
                m_tree.children.push_back(note);
                m_current = {m_tree.children.size() - 1};
            } else {
                Parent().children.insert(Parent().children.begin() + static_cast<long>(m_current.back()) + 1, note);
                ++m_current.back();
            }
            Changed(before);
            break;
        }
        case Kind::Rename:
            item.caption = "n" + std::to_string(++m_nNames);
            Changed(before);
            break;
        case Kind::Type:
            if (item.kind == "Note") {
                item.text += "w" + std::to_string(++m_nNames);
                Changed(before);
            }
            break;
        case Kind::Up:
        case Kind::Down: {
            if (onRoot)
                break;
            auto& siblings = Parent().children;
            const std::size_t at = m_current.back();
            const std::size_t to = step.kind == Kind::Up ? at - 1 : at + 1;
            if ((step.kind == Kind::Up && at == 0) || to >= siblings.size())
                break;
            std::swap(siblings[at], siblings[to]);
            m_current.back() = to;
            Changed(before);
            break;
        }
        case Kind::Left: {
            if (m_current.size() < 2)
                break;
            Item moved = item;
            Parent().children.erase(Parent().children.begin() + static_cast<long>(m_current.back()));
            m_current.pop_back();
            Parent().children.insert(Parent().children.begin() + static_cast<long>(m_current.back()) + 1, moved);
            ++m_current.back();
            Changed(before);
            break;
        }
        case Kind::Right: {
            if (onRoot || m_current.back() == 0)
                break;
            Item moved = item;
            auto& siblings = Parent().children;
            siblings.erase(siblings.begin() + static_cast<long>(m_current.back()));
            Item& into = siblings[--m_current.back()];
            into.children.push_back(moved);
            m_current.push_back(into.children.size() - 1);
            Changed(before);
            break;
        }
        case Kind::Space:
            item.expanded = !item.expanded;
            break;
        case Kind::Cut:
        case Kind::Copy:
            if (onRoot)
                break;
            m_clip = item;
            if (step.kind == Kind::Cut) {
                Parent().children.erase(Parent().children.begin() + static_cast<long>(m_current.back()));
                m_current.pop_back();
                Changed(before);
            }
            break;
        case Kind::Paste: {
            if (!m_clip)
                break;
            Item pasted = *m_clip;
            Fresh(pasted);
            Item& into = item.expanded ? item : (onRoot ? m_tree : Parent());
            into.children.push_back(pasted);
            Changed(before);
            break;
        }
        case Kind::Delete: {
            if (onRoot)
                break;
            Item gone = item;
            const bool inBin = InBin(m_tree, m_current);
            Parent().children.erase(Parent().children.begin() + static_cast<long>(m_current.back()));
            m_current.pop_back();
            if (!inBin) {
                auto bin = std::find_if(m_tree.children.begin(), m_tree.children.end(), IsBin);
                if (bin == m_tree.children.end()) {
                    Item made;
                    made.kind = "Recycle Bin";
                    made.caption = "Recycle Bin";
                    Fresh(made);
                    m_tree.children.push_back(made);
                    bin = m_tree.children.end() - 1;
                }
                bin->children.push_back(gone);
            }
            Changed(before);
            break;
        }
        case Kind::Undo:
        case Kind::Redo: {
            auto& from = step.kind == Kind::Redo ? m_redo : m_undo;
            auto& to = step.kind == Kind::Redo ? m_undo : m_redo;
            if (from.empty())
                break;
            to.push_back(m_tree);
            m_tree = from.back();
            from.pop_back();
            m_current.clear();
            break;
        }
        case Kind::Pin:
        case Kind::Unpin:
            item.pinned = !item.pinned;
            break;
        case Kind::Save:
        case Kind::Reopen:
        case Kind::Restart:
        case Kind::End:
            for (const std::string& line : Lines(m_tree, true))
                m_nWritten += line.size() + 1;
            if (step.kind != Kind::Save) {
                m_undo.clear();
                m_redo.clear();
            }
            break;
        }
    }

    Item m_tree;
    std::vector<std::size_t> m_current;   // the root's row: empty
    std::optional<Item> m_clip;
    std::vector<Item> m_undo, m_redo;
    int m_nNames = 0;
    int m_nIds = 0;
    std::size_t m_nWritten = 0;
};

}  // namespace actionloop
