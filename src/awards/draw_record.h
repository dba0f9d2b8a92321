// The draw record: a printout that shows how a month's winner was chosen. The page header holds
// the month, the kind of draw, the rials per point, the number of tickets and the person
// excluded as last month's winner; one line per person gives his ticket range; after the list
// come the ticket drawn (and the redrawn tickets of last month's winner) and the winner.
#pragma once

#include <QString>

#include "awards/draw.h"
#include "reports/report_layout.h"
#include "reports/report_rows.h"

namespace cabdesk {

// Memo names: Memo1 agency, Memo2 year and month, Memo3 kind, Memo4 rials per point, Memo5 number
// of tickets, Memo6 excluded, Memo7 ticket drawn, Memo8 redrawn tickets, Memo9 winner, Memo10 how
// the ticket was drawn, Memo11 when, by whom and with what result the draw was kept (`kept_line`,
// see DrawKeptLine). `outcome` may be null before the draw.
ReportJob DrawRecordReport(const DrawTickets& tickets, const DrawOutcome* outcome, const QString& agency_name,
                           const QString& kept_line = QString());

// "تاريخ و ساعت قرعه كشي: ...  كاربر: ...  وضعيت: ..." of a kept draw.
QString DrawKeptLine(const QString& date, const QString& time, const QString& user, bool registered);

// One row per holder: Name, Code, First, Last, Points, Total.
VectorRows DrawRecordRows(const DrawTickets& tickets);

inline constexpr double kDrawRecordZoom = 1.25;

}  // namespace cabdesk
