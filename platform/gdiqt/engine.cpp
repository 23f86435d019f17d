// The table through which platform/gdi reaches this engine.
#include "platform/gdiqt/gdi_p.h"

namespace {

const gdi::CEngine kEngine = {
#define QBX_GDI_ENGINE_ENTRY(ret, name, params, args, failed) &::name,
    QBX_GDI_ENGINE_CALLS(QBX_GDI_ENGINE_ENTRY)
#undef QBX_GDI_ENGINE_ENTRY
    &gdi::EnsureGuiApplication,
    &gdi::QtTextMeasurer,
    &gdi::DesktopFont,
};

}  // namespace

extern "C" QBX_GDIQT_API const gdi::CEngine* QbxGdiEngine() { return &kEngine; }
