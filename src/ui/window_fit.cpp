#include "ui/window_fit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace cabdesk {
namespace {

const char* const kFollowedProperty = "cabdeskColumnsFollowed";

QString SizeKey(const QWidget* window) {
  return QStringLiteral("Windows/%1/Size").arg(window->objectName());
}

}  // namespace

WindowFit::WindowFit(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

QSize WindowFit::FrameAllowance() { return {16, 40}; }

QRect WindowFit::Fitted(const QWidget* window, const QRect& client, const QRect& available) {
  const QSize frame = FrameAllowance();
  QSize size = client.size();
  // Wide enough for the title (plus the frame's buttons), when the screen allows.
  const int title_width = window->fontMetrics().horizontalAdvance(window->windowTitle()) + 160;
  size.setWidth(std::max(size.width(), title_width));
  size.setWidth(std::min(size.width(), available.width() - frame.width()));
  size.setHeight(std::min(size.height(), available.height() - frame.height()));
  size = size.expandedTo(window->minimumSize());
  QRect r(client.topLeft(), size);
  // Wholly inside the free area, frame included.
  const int top = available.top() + frame.height() - frame.width() / 2;
  const int left = available.left() + frame.width() / 2;
  const int right = available.right() - frame.width() / 2;
  const int bottom = available.bottom() - frame.width() / 2;
  if (r.right() > right) r.moveRight(right);
  if (r.bottom() > bottom) r.moveBottom(bottom);
  if (r.left() < left) r.moveLeft(left);
  if (r.top() < top) r.moveTop(top);
  return r;
}

void WindowFit::SizeColumns(QTableView* view) {
  if (!view->model()) return;
  QHeaderView* header = view->horizontalHeader();
  view->resizeColumnsToContents();
  const int widest = std::max(120, view->viewport()->width() / 2);
  for (int c = 0; c < header->count(); ++c) {
    if (header->sectionSize(c) > widest) header->resizeSection(c, widest);
  }
}

void WindowFit::FollowGrids() {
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
    connect(model, &QAbstractItemModel::modelReset, view, resize, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::layoutChanged, view, resize, Qt::QueuedConnection);
  }
}

void WindowFit::Restore() {
  if (restored_ || window_->objectName().isEmpty()) return;
  restored_ = true;
  const QSize saved = QSettings().value(SizeKey(window_)).toSize();
  if (saved.isValid()) window_->resize(saved.expandedTo(window_->minimumSizeHint()));
}

void WindowFit::Save() const {
  if (window_->objectName().isEmpty() || !restored_) return;
  QSettings().setValue(SizeKey(window_), window_->size());
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  if (event->type() == QEvent::Show) {
    Restore();
    if (const QScreen* screen = window_->screen()) {
      const QRect fitted = Fitted(window_, window_->geometry(), screen->availableGeometry());
      if (fitted != window_->geometry()) window_->setGeometry(fitted);
    }
    FollowGrids();
  } else if (event->type() == QEvent::Hide) {
    Save();
  }
  return false;
}

}  // namespace cabdesk
