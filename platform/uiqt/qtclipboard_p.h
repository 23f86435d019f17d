// Implementation only: the desktop's clipboard the face installs.
#pragma once

#include "platform/ui/clipboard.h"
#include "platform/uiqt/qtmime.h"

#include <QObject>

#include <atomic>

namespace uiqt {

// Made on Qt's thread.
class CQtClipboard : public ui::IDesktopClipboard {
public:
    CQtClipboard();
    void Offer(const std::vector<std::pair<UINT, std::string>>& blocks) override;
    std::optional<std::vector<std::pair<UINT, std::string>>> TakeForeign() override;

private:
    QObject m_receiver;
    // Another program's data has come since we last offered or took.
    std::atomic<bool> m_bForeign{true};
};

}  // namespace uiqt
