/*
 * Attached to one window as an event filter, and owned by that window as its QObject parent, this
 * code sizes and places the window each time it is shown and saves its size each time it is
 * hidden. On Show it restores a size saved in QSettings under the window's objectName, at most
 * once. Fitted then clamps the geometry to the screen's available area. After the window's own
 * show handling has run, FollowGrids widens the window until its visible grids show every column,
 * unless a saved size was restored, and Fit runs again. The static helpers size QTableView columns
 * to their content, capped at half the viewport, either all columns at once, one row's cells, or
 * the rows currently in view as the grid scrolls. restored_ gates Save, so a size is written only
 * for a window whose Restore has already run.
 */
#include "ui/window_fit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QStyle>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace cabdesk {
namespace {

// Dynamic property set on a model once its reset and layout signals are wired to SizeColumns, so
// later shows, or several grids sharing one model, do not connect the same model twice.
const char* const kFollowedProperty = "cabdeskColumnsFollowed";

// Restore and Save skip windows with an empty objectName, because all of them would share the key
// "Windows//Size".
QString SizeKey(const QWidget* window) {
  return QStringLiteral("Windows/%1/Size").arg(window->objectName());
}

}  // namespace

// Because the window is the parent, the filter is deleted with it. The installed filter routes the
// window's own Show and Hide events to eventFilter.
WindowFit::WindowFit(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

QSize WindowFit::FrameAllowance() { return {16, 40}; }

// Example: available (0,0) 1920x1040 and client (100,900) 600x400, with a title needing 460. The
// width stays 600 and the height stays min(400, 1000) = 400. The bottom bound is 1039 - 8 = 1031
// and r.bottom() is 1299, so the rectangle moves up to a top of 632.
QRect WindowFit::Fitted(const QWidget* window, const QRect& client, const QRect& available) {
  const QSize frame = FrameAllowance();
  QSize size = client.size();
  // Wide enough for the title (plus the frame's buttons), when the screen allows.
  const int title_width = window->fontMetrics().horizontalAdvance(window->windowTitle()) + 160;
  size.setWidth(std::max(size.width(), title_width));
  size.setWidth(std::min(size.width(), available.width() - frame.width()));
  size.setHeight(std::min(size.height(), available.height() - frame.height()));
  // Applied after the screen clamps, so a minimum size larger than the free area wins over the
  // screen.
  size = size.expandedTo(window->minimumSize());
  QRect r(client.topLeft(), size);
  // Wholly inside the free area, frame included.
  const int top = available.top() + frame.height() - frame.width() / 2;
  const int left = available.left() + frame.width() / 2;
  const int right = available.right() - frame.width() / 2;
  const int bottom = available.bottom() - frame.width() / 2;
  // Right and bottom are corrected before left and top. If the rectangle is still larger than the
  // area, the left and top edges win, which keeps the title bar on screen.
  if (r.right() > right) r.moveRight(right);
  if (r.bottom() > bottom) r.moveBottom(bottom);
  if (r.left() < left) r.moveLeft(left);
  if (r.top() < top) r.moveTop(top);
  return r;
}

// Does nothing without a model. The cap is half the viewport width but never under 120: a 500-wide
// viewport caps columns at 250, and a 200-wide one at 120.
void WindowFit::SizeColumns(QTableView* view) {
  if (!view->model()) return;
  QHeaderView* header = view->horizontalHeader();
  view->resizeColumnsToContents();
  const int widest = std::max(120, view->viewport()->width() / 2);
  for (int c = 0; c < header->count(); ++c) {
    if (header->sectionSize(c) > widest) header->resizeSection(c, widest);
  }
}

void WindowFit::FitColumnsToRow(QTableView* view, int row) {
  QAbstractItemModel* model = view->model();
  // Rows outside the model, a negative row included, are ignored without effect.
  if (!model || row < 0 || row >= model->rowCount()) return;
  QHeaderView* header = view->horizontalHeader();
  const int widest = std::max(120, view->viewport()->width() / 2);
  // The stretched last section takes what is left; it is not sized.
  int last = -1;
  // Walks sections in visual order from the right and maps each to its logical index, so a moved
  // column is handled correctly. The result is -1 when every section is hidden.
  for (int v = header->count() - 1; v >= 0 && last < 0; --v) {
    if (!header->isSectionHidden(header->logicalIndex(v))) last = header->logicalIndex(v);
  }
  for (int c = 0; c < header->count(); ++c) {
    if (header->isSectionHidden(c) || (c == last && header->stretchLastSection())) continue;
    // As QTableView sizes a column: the cell's size hint and the grid line.
    const int wanted =
        std::min(widest, view->sizeHintForIndex(model->index(row, c)).width() + (view->showGrid() ? 1 : 0));
    // Only widens. A column already wider than this row needs keeps its width.
    if (wanted > header->sectionSize(c)) header->resizeSection(c, wanted);
  }
}

// Must be called once the view has its model, since the lambda reads guarded->model() each time it
// runs.
void WindowFit::SizeColumnsToRowsInView(QTableView* view) {
  // Precision 0: QTableView sizes a column to the rows in view alone.
  view->horizontalHeader()->setResizeContentsPrecision(0);
  QPointer<QTableView> guarded(view);
  auto widen = [guarded] {
    if (!guarded || !guarded->model() || !guarded->isVisible()) return;
    // rowAt gives -1 when no row is at the viewport's top, for example an empty model, so nothing
    // is measured.
    const int top = guarded->rowAt(0);
    if (top < 0) return;
    int bottom = guarded->rowAt(guarded->viewport()->height() - 1);
    // When the last row ends above the viewport's bottom, rowAt there is -1, and every row down to
    // the model's last one is in view.
    if (bottom < 0) bottom = guarded->model()->rowCount() - 1;
    for (int row = top; row <= bottom; ++row) FitColumnsToRow(guarded, row);
  };
  QScrollBar* bar = view->verticalScrollBar();
  // The view is the context object, so both connections are dropped when the view is destroyed.
  // QPointer still guards the lambda's own uses.
  connect(bar, &QScrollBar::valueChanged, view, widen);
  connect(bar, &QScrollBar::rangeChanged, view, widen);
}

// Runs from the deferred Show handler, once the grids hold their rows.
void WindowFit::FollowGrids() {
  // A window opened at its first size grows until its grids show every column whole (the screen
  // permitting); one the operator sized keeps his size.
  int deficit = 0;
  for (QTableView* view : window_->findChildren<QTableView*>()) {
    if (!view->model() || !view->isVisibleTo(window_)) continue;
    view->resizeColumnsToContents();
    // Width a grid needs for all its columns: header length, plus the row header if shown, plus
    // two frame widths, the scroll bar extent and 2. Example: 700 + 30 + 2 + 16 + 2 = 750 against
    // a 600-wide view gives a deficit of 150.
    const int needed = view->horizontalHeader()->length() + (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0) +
                       2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    deficit = std::max(deficit, needed - view->width());
  }
  // The window grows by the largest deficit of any visible grid. Activating the layout gives the
  // grids their new widths before SizeColumns reads their viewports.
  if (deficit > 0 && !sized_by_operator_) {
    window_->resize(window_->width() + deficit, window_->height());
    if (window_->layout()) window_->layout()->activate();
  }
  for (QTableView* view : window_->findChildren<QTableView*>()) {
    SizeColumns(view);
    QAbstractItemModel* model = view->model();
    if (!model || model->property(kFollowedProperty).toBool()) continue;
    model->setProperty(kFollowedProperty, true);
    QPointer<QTableView> guarded(view);
    auto resize = [guarded, model] {
      // The grid may have been given another model meanwhile.
      if (guarded && guarded->model() == model) SizeColumns(guarded);
    };
    // Queued, so the sizing runs after the directly connected slots, the view's own among them,
    // have handled the reset or layout change.
    connect(model, &QAbstractItemModel::modelReset, view, resize, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::layoutChanged, view, resize, Qt::QueuedConnection);
  }
}

void WindowFit::Fit() {
  const QScreen* screen = window_->screen();
  // A window without a screen is left as it is.
  if (!screen) return;
  const QRect fitted = Fitted(window_, window_->geometry(), screen->availableGeometry());
  // Unchanged geometry skips the relayout and the column sizing.
  if (fitted == window_->geometry()) return;
  window_->setGeometry(fitted);
  // The layout is activated first so SizeColumns caps columns at the viewports' new widths.
  if (window_->layout()) window_->layout()->activate();
  for (QTableView* view : window_->findChildren<QTableView*>()) SizeColumns(view);
}

void WindowFit::Restore() {
  // restored_ is set before reading, so a window is restored only on its first show, even when
  // nothing was saved.
  if (restored_ || window_->objectName().isEmpty()) return;
  restored_ = true;
  const QSize saved = QSettings().value(SizeKey(window_)).toSize();
  // With no valid saved size, the window keeps its first size and sized_by_operator_ stays false,
  // so FollowGrids may still widen it. A saved size is never taken below minimumSizeHint.
  if (saved.isValid()) {
    window_->resize(saved.expandedTo(window_->minimumSizeHint()));
    sized_by_operator_ = true;
  }
}

void WindowFit::Save() const {
  // A window hidden before its first show has no restored_ and writes nothing.
  if (window_->objectName().isEmpty() || !restored_) return;
  QSettings().setValue(SizeKey(window_), window_->size());
}

// Always returns false, so the window still receives every event it filters.
bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  if (event->type() == QEvent::Show) {
    Restore();
    Fit();
    // Once the window has filled its grids (its own show handler runs after this filter).
    QTimer::singleShot(0, this, [this] {
      // A window hidden again before the timer fired is not resized.
      if (!window_->isVisible()) return;
      FollowGrids();
      // Fit runs again because FollowGrids may have widened the window past the screen.
      Fit();
    });
  } else if (event->type() == QEvent::Hide) {
    Save();
  }
  return false;
}

}  // namespace cabdesk
