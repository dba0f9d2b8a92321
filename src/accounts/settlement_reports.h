// The printouts of the accounts: the driver's bill of open services, his paid commissions, and
// the customer's bill, each a layout with its memo texts set and its preview zoom.
#pragma once

#include <QString>

#include "reports/report_layout.h"

namespace cabdesk {

inline constexpr double kDriverBillZoom = 0.9;
inline constexpr double kPaidCommissionsZoom = 1.25;
inline constexpr double kCustomerBillZoom = 1.25;

// A4 landscape, 1 mm margins: Memo1 "صورتحساب: " + the driver's name, the page number, and one
// line per open service (row, Tarekh, Timeo, Komo, DKomo, Price, NF_M, Family, Target); no total.
ReportJob DriverBillReport(const QString& driver_name);

// 240 x 210 mm landscape, 1 mm margins: Memo1 the agency, Memo3 "صورتحساب " + the driver's
// name, one line per settlement (row, Date3, Timetsv, Date1, Date2, MK, GK, D_asR, P_beR) and a
// total band ("جمع کل", the four sums, then the manager's stamp line).
ReportJob PaidCommissionsReport(const QString& agency_name, const QString& driver_name);

// 240 x 210 mm landscape, 1 mm margins: Memo1 the agency, Memo3 "صورتحساب " + the customer's
// name, one line per unpaid service (row, NF_R, Tarekh, TimeO, Timei, Target, Price) and a total
// band ("جمع کل", the sum of Price, then the manager's stamp line).
ReportJob CustomerBillReport(const QString& agency_name, const QString& customer_name);

}  // namespace cabdesk
