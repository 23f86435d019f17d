// What the item windows' tests with the real browser component share: the
// engine prepared before the application object, the Qt face with the
// module's documents, the pixels a browser host shows, screenshots, and
// python3's html.parser's view of HTML.
#pragma once

#include "itempanes/IECtrl.h"
#include "platform/browser/browser.h"
#include "platform/browserweb/tests/browsertest.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace itempanes_test {

// Before the application object exists, as the program does it: a web
// engine opened later needs the shared contexts.
struct CEngineFirst {
    CEngineFirst()
    {
        browser::PrepareEngineForThisUser();
        if (!QCoreApplication::instance())
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
};

struct CFaceFirst : CEngineFirst {
    CFaceFirst()
    {
        EXPECT_TRUE(gdi::EnsureGuiApplication());
        browser::SetDocumentFactory(browser::ModuleFactory());
    }
    ~CFaceFirst() { browser::SetDocumentFactory(nullptr); }
    uiqt::CQtFace m_face;
};

// The application object goes before the program ends: the web engine
// shuts down with it, and left to the end of the program its threads meet
// the freed heap.
class CApplicationLast : public ::testing::Environment {
public:
    void TearDown() override { delete QCoreApplication::instance(); }
};
inline ::testing::Environment* const g_applicationLast = ::testing::AddGlobalTestEnvironment(new CApplicationLast);

// The pixels of one colour that the host's browser view shows.
inline int CountViewPixels(CIECtrl& host, QColor color)
{
    QWidget* widget = uiqt::GetWidget(host);
    return browsertest::CountPixels(
        widget ? widget->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr, color);
}

// What the window shows, for people to look at:
// build/screenshots/NAME-PLATFORM.png.
inline void SaveScreenshot(CWnd& wnd, const std::string& name)
{
    QWidget* widget = uiqt::GetWidget(wnd);
    ASSERT_NE(widget, nullptr);
    QDir().mkpath(QStringLiteral(QBX_SCREENSHOT_DIR));
    const QString path = QStringLiteral(QBX_SCREENSHOT_DIR "/") + QString::fromStdString(name) + QLatin1Char('-') +
                         QGuiApplication::platformName() + QStringLiteral(".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

// The python3 parser's view of HTML: "<tag" for each start tag (with
// attributes, " name=value" after it in the order written) and the text
// between, one a line.
inline std::string Parsed(const std::string& html, bool attributes = false)
{
    const std::string file = testsupport::MakeTempFolder("parsed") + "/page.html";
    testsupport::WriteFile(file, html);
    std::string out;
    const int code = testsupport::RunProcess(
        {QBX_PYTHON3, "-c",
         "import sys, html.parser\n"
         "class P(html.parser.HTMLParser):\n"
         "    def handle_starttag(self, tag, attrs):\n"
         "        print('<' + tag + ''.join(' %s=%s' % a for a in attrs if sys.argv[2] == '1'))\n"
         "    def handle_data(self, data):\n"
         "        if data.strip(): print(data.strip())\n"
         "P().feed(open(sys.argv[1], encoding='utf-8').read())\n",
         file, attributes ? "1" : "0"},
        &out);
    EXPECT_EQ(code, 0) << out;
    return out;
}

}  // namespace itempanes_test
