/*
 * Turns failed assertions from the logbook and Qt warnings into test failures, unless a live
 * CExpectedAssertions takes them. WatchAssertions hooks both sources and StopWatchingAssertions
 * unhooks them; in between, texts from both go to CWatch::Expected, which searches the registered
 * expectations. One mutex guards that list and the texts each expectation has seen.
 */
#include "tests/support/assertions.h"

#include "platform/logbook/logbook.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace testsupport {

// Warnings of the toolkit that say nothing about the program: what the
// offscreen platform cannot do, and QtTest's note on an event of the test
// that a widget left to its parent.
static const char* const kHarmlessWarnings[] = {
    "This plugin does not support",
    "not accepted by receiving widget",
    // The web engine offscreen: it composites in software, as it should.
    "No suitable graphics backend found",
    "WebEngineContext used before QtWebEngineCore::initialize() or OpenGL context creation failed",
};

struct CWatch {
    std::mutex mutex;
    // Not owned: an expectation adds itself on construction and removes itself on destruction, so
    // it must stay at one address meanwhile.
    std::vector<CExpectedAssertions*> expected;

    static CWatch& Get()
    {
        // Never deleted, so expectations and handlers can still use it while static objects are
        // destroyed.
        static auto* watch = new CWatch;
        return *watch;
    }

    // Whether a live expectation takes the text (and then it keeps it).
    bool Expected(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Newest first, so the innermost expectation takes a text before an outer one.
        for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
            CExpectedAssertions& e = **it;
            // An expectation without texts takes everything. Otherwise one match is enough: given
            // "a < b", Whole takes just that text, the other mode also "x && a < b".
            bool takes = e.m_texts.empty() ||
                         std::any_of(e.m_texts.begin(), e.m_texts.end(), [&](const std::string& part) {
                             return e.m_match == CExpectedAssertions::Match::Whole ? text == part
                                                                                   : text.find(part) != std::string::npos;
                         });
            if (takes) {
                e.m_seen.push_back(text);
                return true;
            }
        }
        return false;
    }
};

CExpectedAssertions::CExpectedAssertions() : CExpectedAssertions(std::vector<std::string>{}) {}

CExpectedAssertions::CExpectedAssertions(std::vector<std::string> texts, Match match)
    : m_texts(std::move(texts)), m_match(match)
{
    CWatch& watch = CWatch::Get();
    std::lock_guard<std::mutex> lock(watch.mutex);
    watch.expected.push_back(this);
}

CExpectedAssertions::~CExpectedAssertions()
{
    CWatch& watch = CWatch::Get();
    std::lock_guard<std::mutex> lock(watch.mutex);
    watch.expected.erase(std::remove(watch.expected.begin(), watch.expected.end(), this), watch.expected.end());
}

std::vector<std::string> CExpectedAssertions::Seen() const
{
    // Copied under the lock, since Expected may be appending from another thread.
    std::lock_guard<std::mutex> lock(CWatch::Get().mutex);
    return m_seen;
}

namespace {

QtMessageHandler g_previousHandler = nullptr;

void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Passed on before any filtering, so harmless and expected messages are still printed or
    // handed to the previous handler.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const std::string text = message.toStdString();
    for (const char* harmless : kHarmlessWarnings)
        if (text.find(harmless) != std::string::npos)
            return;
    if (!CWatch::Get().Expected(text)) {
        // Qt leaves the file null when built without message context, and ADD_FAILURE_AT needs
        // one.
        if (context.file)
            ADD_FAILURE_AT(context.file, context.line) << "Toolkit warning: " << text;
        else
            ADD_FAILURE() << "Toolkit warning: " << text;
    }
    // A fatal message that was expected ends the process as well.
    if (type == QtFatalMsg)
        std::abort();
}

}  // namespace

namespace {
std::unique_ptr<logbook::CSinkToken> g_pWatch;
}

void WatchAssertions()
{
    g_pWatch = std::make_unique<logbook::CSinkToken>([](const logbook::Line& line) {
        if (line.kind != logbook::LineKind::Assertion || CWatch::Get().Expected(line.expression))
            return;
        ADD_FAILURE_AT(line.file.c_str(), static_cast<int>(line.line)) << "Assertion failed: " << line.expression;
    });
    // Call this once per StopWatchingAssertions: a second call would save OnToolkitMessage as its
    // own predecessor, and it would call itself without end.
    g_previousHandler = qInstallMessageHandler(OnToolkitMessage);
}

void StopWatchingAssertions()
{
    qInstallMessageHandler(g_previousHandler);
    g_pWatch.reset();
}

}  // namespace testsupport
