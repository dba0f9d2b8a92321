// The login window: the working date, user name and password. Hidden (not closed) once a user
// has signed in; it closes only when the program ends.
#pragma once

#include <QDialog>
#include <functional>

#include "ui/app_context.h"

class QLineEdit;
class QPushButton;

namespace cabdesk {
class FormKeys;

class LoginWindow : public QDialog {
 public:
  explicit LoginWindow(AppContext& ctx, QWidget* parent = nullptr);

  // Called after a successful sign-in with the user name as typed.
  void SetSignedInHandler(std::function<void(const QString&)> handler) { signed_in_ = std::move(handler); }
  // Called when the program must end (leave confirmed).
  void SetQuitHandler(std::function<void()> handler) { quit_ = std::move(handler); }
  // Opens the backup window with only a restore offered (the tables cannot be opened).
  void SetRestoreHandler(std::function<void(QWidget*)> handler) { restore_ = std::move(handler); }
  // Opens the database location window (this year's file is missing).
  void SetLocationHandler(std::function<void(QWidget*)> handler) { locate_ = std::move(handler); }
  // The working date changed (midnight): the date field follows.
  void ShowWorkDate();
  void SignInClicked();
  void LeaveClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  // When the window comes up: this year's file missing means the location window.
  void CheckYearFile();

  AppContext& ctx_;
  QLineEdit* date_ = nullptr;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* cancel_ = nullptr;
  FormKeys* keys_ = nullptr;
  std::function<void(const QString&)> signed_in_;
  std::function<void()> quit_;
  std::function<void(QWidget*)> restore_;
  std::function<void(QWidget*)> locate_;
};

}  // namespace cabdesk
