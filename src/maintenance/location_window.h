// The database location window (TForm57): a tree of the computer's folders; "ثبت" points the
// program at the chosen folder when this year's file is there. A button shows last year's open
// balances and services, read from last year's file without changing it.
#pragma once

#include <QDialog>
#include <functional>

#include "ui/app_context.h"

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace cabdesk {

class LocationWindow : public QDialog {
 public:
  // `store` writes the chosen folder to Path_DB (the program's settings by default).
  LocationWindow(AppContext& ctx, QWidget* parent = nullptr,
                 std::function<void(const QString&)> store = nullptr);

  // The folder shown in Panel1 and the file "ثبت" would open.
  QString Folder() const;
  QString CandidateFile() const;
  // Selects a folder in the tree as a click would.
  void SelectFolder(const QString& folder);
  void SaveClicked();
  void LastYearClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FolderChanged();
  void TreeEnter();

  AppContext& ctx_;
  std::function<void(const QString&)> store_;
  QFileSystemModel* model_ = nullptr;
  QTreeView* tree_ = nullptr;
  QLabel* panel_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* last_year_ = nullptr;
  QString folder_;
  // The tree's current folder is followed only once the operator moved in it: a configured
  // folder that is missing stays shown (marked) instead of whatever the tree starts on.
  bool follow_tree_ = false;
};

// Opens the window modally. On a PostgreSQL server the yearly databases are not in a folder of
// this computer: the window is not shown; a message names the server and where it is set.
// True when the window was shown.
bool OpenLocationWindow(AppContext& ctx, QWidget* parent);

}  // namespace cabdesk
