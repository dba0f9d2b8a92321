// The printed lists of the call archive, the customer list and the uninsured drivers, and the
// building blocks the other printouts use for their own layouts.
#pragma once

#include <QString>

#include "reports/report_layout.h"

namespace cabdesk {

// Building blocks.
// A column printing `field`, titled `title`; `memo` names its data cell when a printing window
// re-binds it (Memo75) and `title_memo` names its title (Memo23).
ReportColumn FieldColumn(const QString& title, const QString& field, double width_mm, const QString& memo = {},
                         const QString& title_memo = {});
// The "رديف" column: the running row number.
ReportColumn RowNumberColumn(double width_mm = 12);
// A full-width header memo: centred text at `top_mm`.
ReportMemo HeaderText(const QString& name, const QString& text, double top_mm, double height_mm, double font_pt,
                      bool bold = true);
// "صفحه:" and the page number, at the top right of every page.
ReportMemo PageNumberMemo(double top_mm = 1);

// Zoom factors of the list previews.
inline constexpr double kCallArchiveZoom = 1.25;
inline constexpr double kCustomerListZoom = 0.9;
inline constexpr double kUninsuredDriversZoom = 1.25;

// Call archive: landscape 240 x 210 mm, the agency name in Memo1, the title, and one line per
// call (row number, Line, DateT, TimeT, TelT, NameT, FamilyT).
ReportJob CallArchiveReport(const QString& agency_name);
// Customer list: row number, Code, Family, Tel, Tel2, Tel3, Address.
ReportJob CustomerListReport();
// Uninsured drivers: row number, Code, Name, Family, TP_B, each value trimmed.
ReportJob UninsuredDriversReport();

}  // namespace cabdesk
