// Another program's MIME data (a drop, the clipboard) as the (type, bytes)
// entries that ui::FormatsFromMime takes: each type with its bytes, and a
// picture in any type Qt reads also as an "image/bmp" entry, unless a BMP
// file of the data reads as it stands. Qt's thread.
#pragma once

#include "platform/ui/mimeformats.h"

class QMimeData;

namespace uiqt {

ui::MimeEntries MimeEntriesOf(const QMimeData& data);

}  // namespace uiqt
