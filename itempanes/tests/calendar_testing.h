// For the calendar window's tests on the Qt face: a date-time as text to
// the minute, the Qt widget of a dialog's control, and a fixture that runs
// a dialog with a script's hands in it.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/ui/wnd.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/timetypes.h"

#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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

class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }

    // Runs the dialog shown, the script's hands in it; its result.
    INT_PTR Run(CDialog& dialog, std::function<void(CDialog&)> hands)
    {
        m_prompt.QueueDialogScript([hands](CDialog& shown) {
            QWidget* face = uiqt::GetWidget(shown);
            if (face) {
                face->show();
                face->activateWindow();
                testsupport::RunQtUntil([face] { return face->isVisible(); });
            }
            hands(shown);
            return IDCANCEL;
        });
        return dialog.DoModal();
    }
public:
    // A user's edit of a date-time field: focus in, the new value, focus out.
    static void Edit(CDialog& dialog, UINT id, const QDateTime& value, UINT next)
    {
        auto* edit = ControlOf<QDateTimeEdit>(dialog, id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        QCoreApplication::processEvents();
        edit->setDateTime(value);
        if (QWidget* other = uiqt::GetWidget(*dialog.GetDlgItem(next)))
            other->setFocus();
        QCoreApplication::processEvents();
    }

protected:
    std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        for (const auto& r : m_prompt.GetRecords())
            if (r.kind == ui::CHeadlessPrompt::Kind::MessageBox)
                out.push_back(r.text);
        return out;
    }

    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
};

}  // namespace calendartest
