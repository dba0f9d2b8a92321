/*
 * Shows a report in a modal preview dialog and sends it to the printer or a PDF file from there,
 * or prints it straight to the default printer without a preview. The dialog keeps the layout, the
 * assignments and a reference to the caller's rows. Its QPrintPreviewWidget asks for pages through
 * Paint, which hands the dialog's own printer to RenderReport. Printing through the dialog, saving
 * a PDF and direct printing each render the report again onto their own device, and a failure is
 * told through the prompter. The list functions at the end build a job from report_lists and take
 * their rows either from a statement or from the query behind a grid's model.
 */
#include "reports/report_preview_window.h"

#include <QAction>
#include <QFileDialog>
#include <QGraphicsView>
#include <QScrollBar>
#include <QTimer>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QSqlQueryModel>
#include <QToolBar>
#include <QVBoxLayout>

#include "reports/report_lists.h"
#include "reports/report_words.h"
#include "data/database.h"
#include "shell/program_state.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace w = report_words;

// The dialog holds `rows` only by reference, so the caller's rows must outlive it; PreviewReport
// keeps both on its own stack for the whole of exec().
ReportPreviewWindow::ReportPreviewWindow(AppContext& ctx, QWidget* parent, const ReportLayout& layout,
                                         ReportRows& rows, const ReportAssignments& assignments, double zoom)
    : QDialog(parent),
      ctx_(ctx),
      layout_(layout),
      rows_(rows),
      assignments_(assignments),
      // The page on screen needs no printer resolution; printing and PDF use their own.
      printer_(QPrinter::ScreenResolution) {
  PrepareDialog(this, QStringLiteral("ReportPreview"), ctx, false);
  setWindowTitle(w::kPreviewCaption);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  resize(1000, 720);

  // The on-screen printer gets the layout's paper and margins, so the preview pages have the
  // layout's size and the rows break where they will break on that paper.
  printer_.setPageLayout(layout_.PageLayout());
  printer_.setDocName(layout_.document_name);

  preview_ = new QPrintPreviewWidget(&printer_, this);
  preview_->setObjectName(QStringLiteral("Preview"));
  preview_->setLayoutDirection(Qt::LeftToRight);  // pages lie as on paper
  // Every preview refresh calls Paint, and each call renders the report again from its first row.
  connect(preview_, &QPrintPreviewWidget::paintRequested, this, &ReportPreviewWindow::Paint);
  connect(preview_, &QPrintPreviewWidget::previewChanged, this, &ReportPreviewWindow::ShowPageNumber);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("PreviewTools"));
  // Each action's slot is a lambda connected with the dialog as context. The tooltip adds the key
  // when there is one, for example "… (Ctrl+P)"; an empty sequence leaves only the text.
  auto add = [this, bar](const QString& text, const QKeySequence& key, auto slot) {
    QAction* a = bar->addAction(text);
    a->setShortcut(key);
    a->setToolTip(key.isEmpty() ? text : text + QStringLiteral(" (") + key.toString() + QStringLiteral(")"));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add(w::kPrint, QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintWithDialog(); });
  add(w::kPreviewSavePdf, QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
    const QString path = QFileDialog::getSaveFileName(this, w::kPreviewSavePdf, layout_.document_name + ".pdf",
                                                      QStringLiteral("PDF (*.pdf)"));
    // An empty path means the save dialog was cancelled, and then nothing is written.
    if (!path.isEmpty()) SaveAsPdf(path);
  });
  bar->addSeparator();
  // Each step multiplies or divides the current zoom by 1.25, so 1.0 becomes 1.25 and then 1.5625.
  add(w::kPreviewZoomIn, QKeySequence(Qt::Key_Plus), [this] { preview_->zoomIn(1.25); });
  add(w::kPreviewZoomOut, QKeySequence(Qt::Key_Minus), [this] { preview_->zoomOut(1.25); });
  add(w::kPreviewFitWidth, QKeySequence(), [this] { preview_->fitToWidth(); });
  bar->addSeparator();
  add(w::kPreviewFirst, QKeySequence(Qt::Key_Home), [this] { preview_->setCurrentPage(1); });
  add(w::kPreviewPrevious, QKeySequence(Qt::Key_PageUp),
      [this] { preview_->setCurrentPage(std::max(1, preview_->currentPage() - 1)); });
  // The label is added between "previous" and "next", so it sits between those two buttons on the
  // bar.
  page_label_ = new QLabel(this);
  page_label_->setObjectName(QStringLiteral("PageNumber"));
  bar->addWidget(page_label_);
  add(w::kPreviewNext, QKeySequence(Qt::Key_PageDown),
      [this] { preview_->setCurrentPage(std::min(PageCount(), preview_->currentPage() + 1)); });
  add(w::kPreviewLast, QKeySequence(Qt::Key_End), [this] { preview_->setCurrentPage(PageCount()); });
  bar->addSeparator();
  add(w::kPreviewClose, QKeySequence(), [this] { reject(); });

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(bar);
  box->addWidget(preview_, 1);

  // The custom zoom mode makes the widget use the given factor rather than fitting the page.
  // updatePreview then asks for the pages through Paint.
  preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
  preview_->setZoomFactor(zoom);
  preview_->updatePreview();
}

void ReportPreviewWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A page wider than the window opens on its right side, where a right-to-left page starts.
  QTimer::singleShot(0, this, [this] {
    if (auto* view = preview_->findChild<QGraphicsView*>()) {
      view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    }
  });
}

int ReportPreviewWindow::PageCount() const { return preview_->pageCount(); }

// last_ keeps the outcome of the latest render, with its pages, rows and totals, for LastRender.
void ReportPreviewWindow::Paint(QPrinter* printer) {
  // The preview paints on the printer it was given, in the paper set on it.
  last_ = RenderReport(layout_, assignments_, rows_, *printer, false);
}

void ReportPreviewWindow::ShowPageNumber() {
  page_label_->setText(QStringLiteral(" %1 / %2 ").arg(preview_->currentPage()).arg(PageCount()));
}

void ReportPreviewWindow::PrintWithDialog() {
  // The page layout is set before the dialog opens, so the dialog starts from the layout's paper.
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(layout_.PageLayout());
  printer.setDocName(layout_.document_name);
  QPrintDialog dialog(&printer, this);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  if (dialog.exec() != QDialog::Accepted) return;
  // The report is rendered without applying the page layout, so the paper and margins the operator
  // chose in the dialog are the ones used.
  const RenderResult r = RenderReport(layout_, assignments_, rows_, printer, false);
  if (!r.ok) ctx_.prompter.Inform(w::kMsgPrintFailed, PromptIcon::kError);
}

bool ReportPreviewWindow::SaveAsPdf(const QString& path) {
  const RenderResult r = WriteReportPdf(layout_, assignments_, rows_, path);
  if (!r.ok) ctx_.prompter.Inform(w::kMsgPdfFailed, PromptIcon::kError);
  return r.ok;
}

// The dialog is modal and lives only until exec() returns.
void PreviewReport(AppContext& ctx, QWidget* parent, const ReportLayout& layout, ReportRows& rows,
                   const ReportAssignments& assignments, double zoom) {
  ReportPreviewWindow window(ctx, parent, layout, rows, assignments, zoom);
  window.exec();
}

void PreviewReport(AppContext& ctx, QWidget* parent, const ReportJob& job, ReportRows& rows) {
  PreviewReport(ctx, parent, job.layout, rows, job.assignments, job.zoom);
}

RenderResult PrintReportDirect(AppContext& ctx, const ReportLayout& layout, ReportRows& rows,
                               const ReportAssignments& assignments) {
  RenderResult r;
  // Without a default printer, nothing is rendered and the returned result keeps ok false with the
  // reason in error.
  if (QPrinterInfo::defaultPrinter().isNull()) {
    r.error = QStringLiteral("no default printer");
    ctx.prompter.Inform(w::kMsgNoPrinter, PromptIcon::kError);
    return r;
  }
  QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
  printer.setDocName(layout.document_name);
  // The layout's paper is applied first; a printer that cannot take it prints on its own paper.
  r = RenderReport(layout, assignments, rows, printer, true);
  if (!r.ok) ctx.prompter.Inform(w::kMsgPrintFailed, PromptIcon::kError);
  return r;
}

namespace {

// A grid without rows shows no preview. Otherwise the model's last statement is run again with its
// bound values, rebound by position.
bool PreviewShown(AppContext& ctx, QWidget* parent, const ReportJob& job, const QSqlQueryModel& shown) {
  if (shown.rowCount() == 0) return false;
  QueryRows rows = QueryRows::FromModel(ctx.db.Connection(), shown);
  PreviewReport(ctx, parent, job, rows);
  return true;
}

bool PreviewStatement(AppContext& ctx, QWidget* parent, const ReportJob& job, const QString& sql, const Binds& binds) {
  QueryRows rows(ctx.db, sql, binds);
  // Start and one Next check that the statement runs and yields at least one row. Each render then
  // starts the query again from the beginning, so the statement runs once for this check and again
  // for each painting.
  if (!rows.Start() || !rows.Next()) return false;
  PreviewReport(ctx, parent, job, rows);
  return true;
}

}  // namespace

// The call archive's header takes the agency name from the program state.
bool PrintCallArchive(AppContext& ctx, QWidget* parent, const QString& sql, const Binds& binds) {
  return PreviewStatement(ctx, parent, CallArchiveReport(ctx.state.agency_name), sql, binds);
}

bool PrintCustomerList(AppContext& ctx, QWidget* parent, const QString& sql, const Binds& binds) {
  return PreviewStatement(ctx, parent, CustomerListReport(), sql, binds);
}

bool PrintUninsuredDrivers(AppContext& ctx, QWidget* parent, const QString& sql, const Binds& binds) {
  return PreviewStatement(ctx, parent, UninsuredDriversReport(), sql, binds);
}

bool PrintCallArchive(AppContext& ctx, QWidget* parent, const QSqlQueryModel& shown) {
  return PreviewShown(ctx, parent, CallArchiveReport(ctx.state.agency_name), shown);
}

bool PrintCustomerList(AppContext& ctx, QWidget* parent, const QSqlQueryModel& shown) {
  return PreviewShown(ctx, parent, CustomerListReport(), shown);
}

bool PrintUninsuredDrivers(AppContext& ctx, QWidget* parent, const QSqlQueryModel& shown) {
  return PreviewShown(ctx, parent, UninsuredDriversReport(), shown);
}

}  // namespace cabdesk
