// The users window: the users the signed-in user may see, with create, edit and delete.
#pragma once

#include <QDialog>
#include <vector>

#include "shell/users.h"
#include "ui/app_context.h"

class QPushButton;
class QStandardItemModel;
class QTableView;

namespace cabdesk {

class UsersWindow : public QDialog {
 public:
  explicit UsersWindow(AppContext& ctx, QWidget* parent = nullptr);

  void ShowUsers();
  void CreateClicked();
  void EditClicked();
  void DeleteClicked();
  // Opens the editor; tests replace it to drive the editor themselves.
  std::function<void(std::optional<UserRow>)> open_editor;

 private:
  void SelectUser(int index);
  const UserRow* Selected() const;

  AppContext& ctx_;
  QTableView* grid_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  std::vector<UserRow> rows_;
  QPushButton* create_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Registers the users window as "TForm5".
void RegisterShellWindows(AppContext& ctx);

}  // namespace cabdesk
