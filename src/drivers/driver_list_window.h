// The driver list and status board (TForm10): lists, counts, searches, adds, edits and deletes
// drivers, or hands a chosen driver to the window that opened it.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "drivers/driver_register.h"
#include "drivers/driver_windows.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QGroupBox;

namespace cabdesk {
struct AppContext;
class RowTableModel;
class FormKeys;

class DriverListWindow : public QDialog {
 public:
  // Opens the driver editor: with a row to correct it, without one to add a driver.
  using EditorOpener = std::function<void(QWidget* parent, const std::optional<DriverRow>& row)>;

  DriverListWindow(AppContext& ctx, DriverBoardState& board, DriverWindowPurpose purpose, DriverAccept accept = {},
                   QWidget* parent = nullptr);
  void SetEditorOpener(EditorOpener opener) { open_editor_ = std::move(opener); }

  // Recounts the five counters of the status board.
  void RefreshStatusBoard();
  // Reloads the list for the purpose and goes to the row the position rule names.
  void ReloadDriverList();

  std::optional<DriverRow> Picked() const { return picked_; }
  std::optional<DriverRow> CurrentRow() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Counter {
    QString status;
    QPushButton* button;
    QLabel* count;
  };
  void Activate();
  void Load(const DriverStatement& statement);
  void ReleaseQuery();
  void GoToRow(int row);
  void ClearSearchBoxes();
  void Search(DriverSearchBox box);
  void FilterByStatus(const Counter& counter);
  void AddDriverClicked();
  void EditOrPick();
  void DeleteClicked();
  // Back from the editor: the list reloaded, and the driver it saved (if any) selected.
  void AfterEditor(const QVariant& saved_code = {});

  AppContext& ctx_;
  DriverBoardState& board_;
  DriverWindowPurpose purpose_;
  DriverAccept accept_;
  EditorOpener open_editor_;
  std::optional<DriverRow> picked_;
  DriverStatement shown_;  // the statement behind the rows on show

  QTableView* grid_;
  RowTableModel* model_;
  QLabel* caption_;
  QLineEdit* code_box_;
  QLineEdit* name_box_;
  QLineEdit* family_box_;
  QPushButton* add_button_;
  QPushButton* pick_button_;
  QPushButton* delete_button_;
  QPushButton* cancel_button_;
  QAction* add_action_;
  QAction* delete_action_;
  QGroupBox* board_group_;
  std::vector<Counter> counters_;
  FormKeys* keys_;
};

}  // namespace cabdesk
