// The call list (TForm51): today's calls not yet dealt with, newest first, from which the
// operator starts a quick registration or a registration with details, or deletes calls.
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "calls/call_list.h"
#include "ui/app_context.h"

class QAction;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace cabdesk {
class CallListModel;
class FormKeys;
class HeldCall;

class CallListWindow : public QDialog {
  Q_OBJECT
 public:
  // `services` opens the registration windows; without it (or without "TForm15"/"TForm54" in
  // the registry) the two registration actions stay disabled.
  CallListWindow(AppContext& ctx, ServiceWindows* services, QWidget* parent = nullptr);

  // Reloads the list, keeping the selected row where possible.
  void ShowTodayCalls();
  // A call just logged: put on top of the list without reading the day again (reloaded when
  // the list shows another day). The selected call stays selected.
  void ShowNewCall(const CallRow& call);
  // The calls one poll logged, in arrival order: put on top together and the columns fitted
  // once (the day is read again only when a call is of another day).
  void ShowNewCalls(const std::vector<CallRow>& calls);
  // The calls held in memory because they could not be written (newest first) and why.
  void ShowUnsavedCalls(const std::vector<CallRow>& newest_first, const QString& cause);
  int UnsavedCount() const;
  std::optional<CallRow> SelectedCall() const;
  // True while the list shows a call taken at another desk and so watches whether that desk
  // still holds it (see WatchTakenCalls).
  bool WatchingTakenCalls() const;

  void QuickRegistration();     // BitBtn1, Enter
  void DetailedRegistration();  // BitBtn2, Ins
  void DeleteSelected();        // BitBtn4, Del
  void DeleteAll();             // BitBtn6, Ctrl+Del

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Activate();
  // Enables the registration and deletion actions for the signed-in user.
  void UpdateActions();
  // The row showing the call (R, Line), if it is still listed.
  std::optional<int> RowOfCall(int r, int line) const;
  void ShowAddress();
  void SelectRow(int row);
  // True when this desk holds the call; otherwise says why not and reloads the list.
  bool Holds(const HeldCall& held);
  // The selected call, when it is in the file; an unsaved one is refused with the reason.
  std::optional<CallRow> SelectedStoredCall();
  // Starts the slow check of the greyed calls while any is shown, stops it otherwise.
  void WatchTakenCalls();

  AppContext& ctx_;
  ServiceWindows* services_;
  QTableView* grid_;
  CallListModel* model_;
  QPlainTextEdit* memo_;
  QPushButton* quick_;
  QPushButton* detailed_;
  QPushButton* delete_;
  QPushButton* delete_all_;
  QPushButton* cancel_;
  QAction* quick_action_;
  QAction* detailed_action_;
  QAction* delete_action_;
  QAction* delete_all_action_;
  FormKeys* keys_;
  QTimer* taken_watch_;
};

}  // namespace cabdesk
