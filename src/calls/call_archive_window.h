// The archive of all calls (TForm39): every call of the year, searched by date (F1), telephone
// number (F2) or customer name (F3), and printed (F9).
#pragma once

#include <QDialog>
#include <functional>

#include "calls/call_archive.h"
#include "ui/app_context.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace cabdesk {
class ArchivePages;
class FormKeys;

// Prints the calls shown: the statement of the grid with its binds.
using ArchivePrintHook = std::function<void(const ArchiveQuery& shown)>;

class CallArchiveWindow : public QDialog {
  Q_OBJECT
 public:
  CallArchiveWindow(AppContext& ctx, ArchivePrintHook print, QWidget* parent = nullptr);

  void DateSearch();   // F1
  void TelSearch();    // F2
  void NameSearch();   // F3
  void Print();        // F9
  const ArchiveQuery& Shown() const { return shown_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Show(const ArchiveQuery& query);
  void ClearSearchFields();
  void DateEntered();

  AppContext& ctx_;
  ArchivePrintHook print_;
  ArchiveQuery shown_;
  QTableView* grid_;
  ArchivePages* model_;
  QLineEdit* date_;
  QLineEdit* tel_;
  QLineEdit* name_;
  QLineEdit* family_;
  QPushButton* print_button_;
  QPushButton* cancel_;
  FormKeys* keys_;
};

}  // namespace cabdesk
