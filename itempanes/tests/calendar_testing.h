// For the calendar window's tests on the Qt face: a date-time as text to
// the minute, and the Qt widget of a dialog's control.
#pragma once

#include "platform/ui/wnd.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/timetypes.h"

#include <QWidget>

#include <cstdio>
#include <string>

namespace calendartest {

inline std::string MinuteText(const COleDateTime& t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(),
                  t.GetMinute());
    return buf;
}

// Null when the dialog has no such control or it has no widget of that kind.
template <class W>
W* ControlOf(CDialog& dialog, UINT id)
{
    CWnd* control = dialog.GetDlgItem(id);
    return control ? qobject_cast<W*>(uiqt::GetWidget(*control)) : nullptr;
}

}  // namespace calendartest
