// What the browser tests share: their web server, python3's http.server on
// a free loopback port (page_server.py) serving a folder and logging every
// request; pictures of one colour and the pixels of a colour a view shows.
#pragma once

#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace browsertest {

class CPageServer {
public:
    explicit CPageServer(const std::string& folder) : m_Log(folder + "/requests.log")
    {
        m_pProcess = std::make_unique<testsupport::CChildProcess>(
            std::vector<std::string> {QBX_PYTHON3, QBX_PAGE_SERVER, folder, m_Log});
        m_Port = m_pProcess->ReadLine();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + m_Port + path; }
    std::string GetLog() const { return testsupport::FileExists(m_Log) ? testsupport::ReadFile(m_Log) : ""; }
    // How often a request line ("GET /x.png") was logged.
    std::size_t Count(const std::string& request) const
    {
        const std::string log = GetLog();
        std::size_t count = 0;
        for (std::size_t at = 0; (at = log.find(request + "\n", at)) != std::string::npos; ++at)
            ++count;
        return count;
    }

private:
    std::string m_Log;
    std::unique_ptr<testsupport::CChildProcess> m_pProcess;
    std::string m_Port;
};

inline void WritePng(const std::string& path, QColor color)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

// Pixels of a colour on a view, null or not.
inline int CountPixels(QWidget* view, QColor color)
{
    if (!view)
        return 0;
    const QImage shot = view->grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (QColor(shot.pixel(x, y)) == color)
                ++count;
    return count;
}

}  // namespace browsertest
