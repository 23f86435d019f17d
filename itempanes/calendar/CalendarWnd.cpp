#include "itempanes/calendar/CalendarWnd.h"

namespace {
CCalendarOptions* g_pCalendarOptions = nullptr;
}

void SetCalendarOptions(CCalendarOptions* pOptions) { g_pCalendarOptions = pOptions; }

CCalendarOptions* GetCalendarOptions() { return g_pCalendarOptions; }
