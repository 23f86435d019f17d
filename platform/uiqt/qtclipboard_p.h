// Implementation only: the desktop's clipboard the face installs, and the
// MIME data of a drag or clipboard as (type, bytes).
#pragma once

#include "platform/ui/clipboard.h"
#include "platform/ui/mimeformats.h"

#include <QObject>

#include <atomic>

class QMimeData;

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

// A picture in any type Qt reads comes as an "image/bmp" entry too, unless
// a BMP file of the data reads as it stands.
ui::MimeEntries MimeEntriesOf(const QMimeData& data);

}  // namespace uiqt
