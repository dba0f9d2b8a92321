// What every window does on a real screen, installed once by PrepareDialog: it opens at the size
// it had when last closed (kept in QSettings under "Windows/<objectName>"), never larger than the
// screen's free area (a task bar left visible) and wholly inside it, at least as wide as its
// title, and its grids' columns follow their content each time their rows are read.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QTableView;
class QWidget;

namespace cabdesk {

class WindowFit : public QObject {
  Q_OBJECT
 public:
  explicit WindowFit(QWidget* window);

  // Room a window frame takes around the client area (title bar and borders).
  static QSize FrameAllowance();
  // The client rectangle `window` may take within `available` (a screen's free area).
  static QRect Fitted(const QWidget* window, const QRect& client, const QRect& available);
  // Columns sized to their content and headers, none wider than half the grid.
  static void SizeColumns(QTableView* view);
  // A row added after the columns were sized: each column its texts do not fit in is widened as
  // SizeColumns would widen it (only this row is measured); no column is narrowed.
  static void FitColumnsToRow(QTableView* view, int row);
  // For a grid of many rows read a page at a time: its columns are sized to the rows in view
  // only (not to every row read), and rows that come into view as the grid scrolls, grows or
  // reads more widen the columns they do not fit.
  static void SizeColumnsToRowsInView(QTableView* view);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Restore();
  void Fit();
  void Save() const;
  void FollowGrids();
  QWidget* window_;
  bool restored_ = false;
  bool sized_by_operator_ = false;
};

}  // namespace cabdesk
