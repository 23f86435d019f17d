// The browser control's document on Qt WebEngine: a view in the host
// window's widget, the page in a profile of its own (off the record unless
// the policy keeps one on disk), a request interceptor that lets through
// only what the policy allows, and the bridge (bridge.js) in the
// application's own script world, which reports the document's state over
// a web channel so that the synchronous reads answer from it. The page's
// own scripts run only when the policy says so; it opens no windows and
// downloads nothing. User-interface thread only.
#pragma once

#include "platform/browser/browser.h"

#include <memory>

class QWidget;

namespace browserweb {

// A document whose view is a child of parent (null: a window of its own,
// for tests).
std::unique_ptr<browser::IBrowserDocument> CreateWebDocument(QWidget* parent, const browser::SContentPolicy& policy);

}  // namespace browserweb

extern "C" browser::ModuleEntry qbx_browser_module();
