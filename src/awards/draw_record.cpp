/*
 * Builds the printed draw record as a ReportJob. The layout places the header lines, a holders
 * table and a total band on an A4 page, and the assignments fill the named memos from DrawTickets
 * and an optional DrawOutcome. DrawRecordRows supplies the table's rows, whose field names must
 * match the columns' fields. DrawKeptLine gives the Memo11 text for a draw read back from the log.
 */
#include "awards/draw_record.h"

#include <QStringList>

#include "awards/award_words.h"
#include "reports/report_lists.h"

namespace cabdesk {

namespace aw = award_words;

namespace {

// A header or total line with no text of its own, right-aligned, filled later by its memo name
// through the assignments.
ReportMemo Line(const QString& name, double top_mm, double font_pt = 10, bool bold = false) {
  ReportMemo m = HeaderText(name, QString(), top_mm, 6, font_pt, bold);
  m.align = Qt::AlignRight | Qt::AlignVCenter;
  return m;
}

QString Labelled(const QString& label, const QString& value) { return label + QLatin1Char(' ') + value; }

}  // namespace

// Three labelled parts, six blanks apart. The state uses the same words that GMR_Log stores, so
// the print matches the kept record.
QString DrawKeptLine(const QString& date, const QString& time, const QString& user, bool registered) {
  return Labelled(aw::kRecordWhen, date + QLatin1Char(' ') + time) + QStringLiteral("      ") +
         Labelled(aw::kRecordUser, user) + QStringLiteral("      ") +
         Labelled(aw::kRecordState, registered ? aw::kLogRegistered : aw::kLogNotRegistered);
}

// With a null outcome the record shows nobody excluded, no ticket drawn, no winner and "-" for the
// redraws.
ReportJob DrawRecordReport(const DrawTickets& tickets, const DrawOutcome* outcome, const QString& agency_name,
                           const QString& kept_line) {
  ReportJob job;
  ReportLayout& l = job.layout;
  l.document_name = aw::kRecordTitle;
  l.paper_mm = QSizeF(210, 297);
  l.margins_mm = QMarginsF(10, 10, 10, 10);
  // Below the page number, the agency name and the title, Memo2 to Memo6 and Memo11 stand 6 mm
  // apart from 20 to 50 mm, inside the 58 mm header.
  l.header_memos = {PageNumberMemo(),
                    HeaderText(QStringLiteral("Memo1"), QString(), 1, 8, 14),
                    HeaderText(QString(), aw::kRecordTitle, 10, 8, 13),
                    Line(QStringLiteral("Memo2"), 20),
                    Line(QStringLiteral("Memo3"), 26),
                    Line(QStringLiteral("Memo4"), 32),
                    Line(QStringLiteral("Memo5"), 38),
                    Line(QStringLiteral("Memo6"), 44),
                    Line(QStringLiteral("Memo11"), 50)};
  l.header_height_mm = 58;
  l.cell_font_pt = 9;
  // The Points column carries a sum over its rows. Each row's Points is the holder's Count(), so
  // for holders covering tickets 1..N the sum is N, the count shown in Memo5.
  ReportColumn points = FieldColumn(aw::kColPoints, QStringLiteral("Points"), 22);
  ReportMemo sum;
  sum.name = QStringLiteral("SumPoints");
  sum.kind = MemoKind::kSum;
  sum.field = QStringLiteral("Points");
  points.total = sum;
  // The widths add up to 12+56+20+24+24+22+30 = 188 mm, the 210 mm page less its two 10 mm
  // margins.
  l.columns = {RowNumberColumn(12),
               FieldColumn(aw::kColName, QStringLiteral("Name"), 56),
               FieldColumn(aw::kColCode, QStringLiteral("Code"), 20),
               FieldColumn(aw::kColFirst, QStringLiteral("First"), 24),
               FieldColumn(aw::kColLast, QStringLiteral("Last"), 24),
               points,
               // A customer's tickets come from his paid services only, and so does this total; the
               // winner window's total counts all his services of the month.
               FieldColumn(tickets.kind == DrawKind::kCustomers ? aw::kColTotalPaid : aw::kColTotal,
                           QStringLiteral("Total"), 30)};
  l.has_total_band = true;
  // The last line starts at 31 mm and, at the 7 mm height set below, ends at 38 mm, within the 40
  // mm band.
  l.total_memos = {Line(QStringLiteral("Memo7"), 9, 11, true), Line(QStringLiteral("Memo8"), 16),
                   Line(QStringLiteral("Memo9"), 23, 11, true), Line(QStringLiteral("Memo10"), 31, 8)};
  for (ReportMemo& m : l.total_memos) m.height_mm = 7;
  l.total_height_mm = 40;

  const QString kind = tickets.kind == DrawKind::kCustomers ? aw::kCustomers : aw::kDrivers;
  ReportAssignments& a = job.assignments;
  a.SetText(QStringLiteral("Memo1"), agency_name);
  a.SetText(QStringLiteral("Memo2"), Labelled(aw::kYearLabel, QString::number(tickets.year)) + QStringLiteral("      ") +
                                         Labelled(aw::kMonthLabel, tickets.month));
  a.SetText(QStringLiteral("Memo3"), Labelled(aw::kRecordKind, kind));
  a.SetText(QStringLiteral("Memo4"), Labelled(aw::kRecordPerPoint, QString::number(tickets.rials_per_point)));
  a.SetText(QStringLiteral("Memo5"), Labelled(aw::kRecordCount, QString::number(tickets.count)));
  // An excluded name that is empty or only blanks prints as nobody excluded.
  const QString excluded = outcome ? outcome->excluded_name.trimmed() : QString();
  a.SetText(QStringLiteral("Memo6"), Labelled(aw::kRecordExcluded, excluded.isEmpty() ? aw::kRecordNobodyExcluded : excluded));
  // This check also guards the outcome-> uses below against a null outcome.
  const bool drawn = outcome && outcome->status == DrawStatus::kDrawn;
  a.SetText(QStringLiteral("Memo7"),
            Labelled(aw::kRecordDrawn, drawn ? QString::number(outcome->ticket) : aw::kRecordNotDrawn));
  QStringList redrawn;
  if (outcome) {
    // A long run of redraws is summed up after the first twenty.
    for (size_t i = 0; i < outcome->redrawn.size() && i < 20; ++i) redrawn << QString::number(outcome->redrawn[i]);
    // Example: 25 redraws print the first twenty and then "... (25)", which is the full count, not
    // the remainder.
    if (outcome->redrawn.size() > 20) redrawn << QStringLiteral("... (%1)").arg(outcome->redrawn.size());
  }
  a.SetText(QStringLiteral("Memo8"), Labelled(aw::kRecordRedrawn, redrawn.isEmpty() ? QStringLiteral("-") : redrawn.join(QStringLiteral("، "))));
  a.SetText(QStringLiteral("Memo9"), Labelled(aw::kRecordWinner, drawn ? outcome->name : aw::kRecordNotDrawn));
  a.SetText(QStringLiteral("Memo10"), aw::kRecordMethod);
  a.SetText(QStringLiteral("Memo11"), kept_line);
  job.zoom = kDrawRecordZoom;
  return job;
}

VectorRows DrawRecordRows(const DrawTickets& tickets) {
  std::vector<QVariantList> rows;
  rows.reserve(tickets.holders.size());
  for (const TicketHolder& h : tickets.holders) {
    // Points is the range length: tickets 4..9 give 9 - 4 + 1 = 6. The values must follow the
    // order of the six field names below.
    rows.push_back({h.name, h.code, h.first, h.last, h.Count(),
                    AmountText(h.total_hundredths)});
  }
  return VectorRows({QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("First"), QStringLiteral("Last"),
                     QStringLiteral("Points"), QStringLiteral("Total")},
                    std::move(rows));
}

}  // namespace cabdesk
