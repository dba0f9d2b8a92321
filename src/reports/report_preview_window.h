// Report preview and printing: every printout of the program goes through PreviewReport (a
// zoomable preview with print and PDF) or, for the service slip, PrintReportDirect.
#pragma once

#include <QDialog>
#include <QPrinter>
#include <memory>

#include "reports/report_layout.h"
#include "reports/report_render.h"
#include "reports/report_rows.h"
#include "ui/app_context.h"

class QLabel;
class QPrintPreviewWidget;
class QSqlQueryModel;

namespace cabdesk {

class ReportPreviewWindow : public QDialog {
 public:
  ReportPreviewWindow(AppContext& ctx, QWidget* parent, const ReportLayout& layout, ReportRows& rows,
                      const ReportAssignments& assignments, double zoom);

  QPrintPreviewWidget* Preview() const { return preview_; }
  int PageCount() const;
  // What the last painting of the preview printed.
  const RenderResult& LastRender() const { return last_; }
  // Print through the print dialog ("چاپ", Ctrl+P).
  void PrintWithDialog();
  // Writes the report to `path`; a failure is told to the operator. True when written.
  bool SaveAsPdf(const QString& path);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Paint(QPrinter* printer);
  void ShowPageNumber();

  AppContext& ctx_;
  ReportLayout layout_;
  ReportRows& rows_;
  ReportAssignments assignments_;
  QPrinter printer_;
  QPrintPreviewWidget* preview_ = nullptr;
  QLabel* page_label_ = nullptr;
  RenderResult last_;
};

// Shows the report in the preview window (modal) at the given zoom, 1.0 being the paper's own
// size on the screen.
void PreviewReport(AppContext& ctx, QWidget* parent, const ReportLayout& layout, ReportRows& rows,
                   const ReportAssignments& assignments, double zoom);
void PreviewReport(AppContext& ctx, QWidget* parent, const ReportJob& job, ReportRows& rows);

// Prints straight to the default printer, without preview and without dialog. When there is no
// default printer or printing fails, the operator is told and the result says why.
RenderResult PrintReportDirect(AppContext& ctx, const ReportLayout& layout, ReportRows& rows,
                               const ReportAssignments& assignments);

// The printed lists. Each takes the model of the window's grid (its statement is run again for
// printing, with the same bound values) and does nothing when the model holds no row.
// True when the preview was shown.
bool PrintCallArchive(AppContext& ctx, QWidget* parent, const QSqlQueryModel& shown);
bool PrintCustomerList(AppContext& ctx, QWidget* parent, const QSqlQueryModel& shown);
bool PrintUninsuredDrivers(AppContext& ctx, QWidget* parent, const QSqlQueryModel& shown);
// The same printouts from the statement and bound values a window shows.
bool PrintCallArchive(AppContext& ctx, QWidget* parent, const QString& sql, const Binds& binds);
bool PrintCustomerList(AppContext& ctx, QWidget* parent, const QString& sql, const Binds& binds);
bool PrintUninsuredDrivers(AppContext& ctx, QWidget* parent, const QString& sql, const Binds& binds);

}  // namespace cabdesk
