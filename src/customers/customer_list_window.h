// The customer list "TForm8" ("مشتركين"): the register of subscribers with its search, and the
// customer picker of service registration, customer settlement and the customer report.
#pragma once

#include <QDialog>
#include <QVariant>
#include <functional>
#include <optional>

#include "customers/customers.h"
#include "ui/app_context.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace cabdesk {
class RowTableModel;
class FormKeys;

class CustomerListWindow : public QDialog {
 public:
  // Opens the subscription editor: add mode when `row` is empty (with the proposed code), edit
  // mode with the row otherwise. Returns when the editor has closed.
  using EditorOpener =
      std::function<void(CustomerListWindow& list, const std::optional<CustomerRow>& row, long long proposed_code)>;

  CustomerListWindow(AppContext& ctx, CustomerPickPurpose purpose, QWidget* parent = nullptr);

  // The customer chosen with Enter while picking.
  const std::optional<CustomerRow>& Picked() const { return picked_; }
  // The statement the grid shows (what the printout prints).
  const CustomerQuery& Shown() const { return shown_; }
  void SetEditorOpener(EditorOpener opener) { open_editor_ = std::move(opener); }
  void SetPrinter(std::function<void(const CustomerQuery&, QWidget*)> printer) { print_ = std::move(printer); }

  void ShowQuery(const CustomerQuery& query);
  // Clears the search box and shows the whole register (by default ordered by R).
  void ShowAll(const CustomerQuery& query = AllCustomersQuery());

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Activate();
  std::optional<CustomerRow> CurrentRow() const;
  void Search(const QString& typed);
  void FocusSearch();
  void ConfirmOrPick();
  void Add();
  void Delete();
  void Print();
  void ShowGridMenu(const QPoint& pos);
  static void Press(QPushButton* button);

  AppContext& ctx_;
  CustomerPickPurpose purpose_;
  std::optional<CustomerRow> picked_;
  CustomerQuery shown_;
  EditorOpener open_editor_;
  QVariant LastCustomerRow() const;
  std::function<void(const CustomerQuery&, QWidget*)> print_;
  QLineEdit* search_;
  QTableView* grid_;
  RowTableModel* model_;
  // Reads the rest of the shown list a slice at a time; a newer search stops an older reading.
  void FetchRest(quint64 generation);
  quint64 fetch_generation_ = 0;
  QPushButton* add_;
  QPushButton* confirm_;
  QPushButton* delete_;
  QPushButton* print_button_;
  QPushButton* cancel_;
  QMenu* grid_menu_;
  QMenu* search_menu_;
  QAction* add_action_;
  QAction* delete_action_;
  FormKeys* keys_;
};

}  // namespace cabdesk
