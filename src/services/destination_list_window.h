// TForm6, "مقصد": the tariff list with its two searches; the tariff's maintenance window and the
// destination picker of service registration, end of service and the call list.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "services/destinations.h"
#include "ui/app_context.h"

class QAction;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace cabdesk {

class DestinationListWindow : public QDialog {
 public:
  DestinationListWindow(AppContext& ctx, DestinationWindowPurpose purpose, QWidget* parent = nullptr);

  // Opens the editor: add mode without a row, edit mode with one. The default runs
  // DestinationEditorWindow modally; tests put a fake here.
  std::function<void(const std::optional<DestinationRow>&)> open_editor;

  // What was picked, once the window closed on a pick.
  const std::optional<DestinationRow>& Picked() const { return picked_; }

  // The buttons' actions.
  void Add();
  void EditOrPick();
  void Delete();
  void SearchByCode();  // F1
  void SearchByName();  // F2

 private:
  void Load(const DestinationQuery& query);
  void ReleaseList();
  std::optional<DestinationRow> CurrentRow() const;

  AppContext& ctx_;
  DestinationWindowPurpose purpose_;
  std::optional<DestinationRow> picked_;
  bool may_edit_ = true;  // the user has the destinations' right
  QSqlQueryModel* model_ = nullptr;
  QTableView* grid_ = nullptr;           // DBGrid1
  QLineEdit* code_search_ = nullptr;     // MaskEdit1
  QLineEdit* name_search_ = nullptr;     // Edit1
  QPushButton* add_button_ = nullptr;    // BitBtn1
  QPushButton* edit_button_ = nullptr;   // BitBtn2
  QPushButton* delete_button_ = nullptr; // BitBtn3
  QPushButton* cancel_button_ = nullptr; // BitBtn4
  QAction* add_action_ = nullptr;
  QAction* delete_action_ = nullptr;
};

// The destination list as a picker: opens it modally for `purpose` and returns the picked row
// (with the commission values the opener fills in), or nothing when the operator left without
// picking. With kManageDestinations it is the maintenance window and returns nothing.
std::optional<DestinationRow> PickDestination(AppContext& ctx, QWidget* parent, DestinationWindowPurpose purpose);

}  // namespace cabdesk
