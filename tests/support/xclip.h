// For the tests of the desktop face under a real X server: what another
// program, xclip, reads of the clipboard. This program serves the request,
// so its loop runs while xclip waits. Header only: the tests that include it
// link Qt.
#pragma once

#include "tests/support/qtwait.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// The clipboard in the form named (its text when none), as xclip reads it;
// xclip failing or not ending fails the test.
inline std::string XclipReads(const QString& target = {})
{
    QStringList args{"-o", "-selection", "clipboard"};
    if (!target.isEmpty())
        args << "-t" << target;
    QProcess xclip;
    xclip.start("xclip", args);
    EXPECT_TRUE(xclip.waitForStarted(5000)) << "xclip did not start";
    const bool ended = RunQtUntil([&] { return xclip.state() == QProcess::NotRunning; });
    EXPECT_TRUE(ended) << "xclip -t " << target.toStdString() << " did not end";
    if (!ended)
        xclip.kill();
    xclip.waitForFinished();
    EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    return xclip.readAllStandardOutput().toStdString();
}

}  // namespace testsupport
