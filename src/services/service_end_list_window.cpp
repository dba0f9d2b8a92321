/*
 * Lists the drivers now on service, filtered by the name and family typed above the grid, and ends
 * the service of the chosen one. Typing in either box runs Search, which refills the grid and
 * selects its first row. EndClicked reads the current row, hands it to open_end_window, reloads
 * the list, and then opens the commissions window when the outcome says the debt is due.
 * LiveRefresh calls FollowOtherDesks whenever another desk commits, so the list stays current
 * without losing the typed filters or the selected driver.
 */
#include "services/service_end_list_window.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "services/ending_words.h"
#include "services/service_end.h"
#include "services/service_end_grid_widget.h"
#include "ui/form_keys.h"
#include "ui/live_refresh.h"
#include "ui/prompter.h"
#include "data/stored_values.h"

namespace cabdesk {

namespace ew = words::ending;

DriversOnServiceWindow::DriversOnServiceWindow(AppContext& ctx, EndLinks links, QWidget* parent)
    : QDialog(parent), ctx_(ctx), links_(std::move(links)) {
  // The widgets get the object names Edit1, Edit2, BitBtn1 and BitBtn2 before they are laid out;
  // the header's field comments refer to them by those names.
  PrepareDialog(this, QStringLiteral("TForm18"), ctx);
  setWindowTitle(ew::kEndCaption);
  resize(520, 420);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("Edit1"));
  family_ = new QLineEdit(this);
  family_->setObjectName(QStringLiteral("Edit2"));
  model_ = new StoredValueModel(this);
  grid_ = MakeEndGrid(this, model_);
  end_ = new QPushButton(ew::kEndButtonEnter, this);
  end_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_ = new QPushButton(ew::kCancelEsc, this);
  cancel_->setObjectName(QStringLiteral("BitBtn2"));

  auto* search = new QGroupBox(ew::kDriverSearchGroup, this);
  auto* search_form = new QFormLayout(search);
  search_form->addRow(ew::kDriverSearchName, name_);
  search_form->addRow(ew::kDriverSearchFamily, family_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(end_);
  buttons->addWidget(cancel_);
  auto* root = new QVBoxLayout(this);
  root->addWidget(search);
  root->addWidget(grid_);
  root->addLayout(buttons);

  // With ActionsContextMenu, each action added to grid_ by add_menu becomes an entry of its
  // right-click menu, and the entry shows the action's key.
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto add_menu = [this](const QString& caption, const char* key, std::function<void()> action) {
    auto* a = new QAction(caption, this);
    a->setShortcut(QKeySequence(QString::fromLatin1(key)));
    a->setShortcutContext(Qt::WidgetShortcut);  // the keys themselves are handled by FormKeys
    connect(a, &QAction::triggered, this, std::move(action));
    grid_->addAction(a);
  };
  // Shared by the F1 menu entry and the F1 key on all three widgets: it clears both filters,
  // reloads the whole list and puts the cursor back in the name box.
  auto search_again = [this] {
    name_->clear();
    family_->clear();
    Search();
    FormKeys::FocusAndSelect(name_);
  };
  add_menu(ew::kEndCaption, "Return", [this] { end_->click(); });
  add_menu(ew::kMenuCancel, "Esc", [this] { cancel_->click(); });
  add_menu(ew::kDriverSearchGroup, "F1", search_again);

  connect(end_, &QPushButton::clicked, this, &DriversOnServiceWindow::EndClicked);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited fires only for the operator's typing, not for clear() or setText(), so ShowList and
  // search_again do not trigger extra searches.
  connect(name_, &QLineEdit::textEdited, this, [this] { Search(); });
  connect(family_, &QLineEdit::textEdited, this, [this] { Search(); });

  // The default opener runs EndOfServiceWindow modally. When Load finds no open service, it warns
  // and returns both flags false. commissions_due counts only when the window was accepted, that
  // is, when the service was actually ended.
  open_end_window = [this](const EndingDriver& driver) {
    EndOfServiceWindow w(ctx_, links_, this);
    EndOutcome outcome;
    if (!w.Load(driver)) {
      ctx_.prompter.Inform(ew::kMsgNoOpenService, PromptIcon::kWarning);
      return outcome;
    }
    outcome.ended = w.exec() == QDialog::Accepted;
    outcome.commissions_due = outcome.ended && w.commissions_due();
    return outcome;
  };

  // Enter moves from the name box to the family box, then to the grid, and on the grid presses the
  // end button. Ctrl in the family box goes back to the name box.
  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetCancelButton(cancel_);
  keys->OnEnter(name_, [this] { FormKeys::FocusAndSelect(family_); });
  keys->OnEnter(family_, [this] { grid_->setFocus(); });
  keys->OnCtrl(family_, [this] { FormKeys::FocusAndSelect(name_); });
  keys->OnEnter(grid_, [this] { end_->click(); });
  // The casts give the initializer list the single element type QWidget* it needs.
  for (QWidget* w : {static_cast<QWidget*>(grid_), static_cast<QWidget*>(name_), static_cast<QWidget*>(family_)}) {
    keys->OnKey(w, Qt::Key_F1, search_again);
  }
  keys->Install();
  ShowList();
  // Several desks: services sent or ended at another desk show at once; the names typed and the
  // current driver stay.
  new LiveRefresh(this, ctx.db, [this] { FollowOtherDesks(); });
}

void DriversOnServiceWindow::FollowOtherDesks() {
  // The code (column 3) and the row index of the current row are taken before the refill, because
  // FillEndGrid replaces the model's rows.
  const QString code = EndGridText(model_, grid_->currentIndex().row(), 3).trimmed();
  const int row = grid_->currentIndex().row();
  FillEndGrid(grid_, model_, ctx_.db, DriversOnServiceQuery(name_->text(), family_->text()),
              {ew::kColDriverName, ew::kColDriverFamily, ew::kColState});
  int at = -1;
  // The loop is skipped when no code was read, for example when nothing was selected. When the
  // code occurs more than once, the last matching row wins.
  for (int r = 0; r < model_->rowCount() && !code.isEmpty(); ++r) {
    if (EndGridText(model_, r, 3).trimmed() == code) at = r;
  }
  // The driver ended at another desk: the row that took his place.
  SelectEndGridRow(grid_, at >= 0 ? at : std::max(0, std::min(row, model_->rowCount() - 1)));
}

// Used at start-up and after each end of service, so the ended driver disappears and the cursor
// lands on the grid, ready for Enter.
void DriversOnServiceWindow::ShowList() {
  name_->clear();
  family_->clear();
  Search();
  SelectEndGridRow(grid_, 0);
  grid_->setFocus();
}

// Only the first row is selected here; focus stays where it is, so the operator can keep typing in
// a search box.
void DriversOnServiceWindow::Search() {
  FillEndGrid(grid_, model_, ctx_.db, DriversOnServiceQuery(name_->text(), family_->text()),
              {ew::kColDriverName, ew::kColDriverFamily, ew::kColState});
  SelectEndGridRow(grid_, 0);
}

// Column 3 holds the driver code, columns 0 and 1 the name and family, and columns 4 and 5 the
// departure time and passenger shown by EndOfServiceWindow.
void DriversOnServiceWindow::EndClicked() {
  const int row = grid_->currentIndex().row();
  EndingDriver driver;
  driver.code = EndGridText(model_, row, 3).trimmed();
  // An empty code means there is no usable current row (for example, an empty grid), so no window
  // opens.
  if (driver.code.isEmpty()) return;
  driver.name = EndGridText(model_, row, 0) + QLatin1Char(' ') + EndGridText(model_, row, 1);
  driver.t1 = EndGridText(model_, row, 4);
  driver.t2 = EndGridText(model_, row, 5);
  // This goes through the replaceable open_end_window rather than opening the window directly.
  const EndOutcome outcome = open_end_window(driver);
  // The list is reloaded before the commissions window, so it no longer shows the driver whose
  // service was just ended.
  ShowList();
  // Shown once the end of service is committed: nothing the operator does there can undo it.
  if (outcome.commissions_due && links_.open_commissions_due) links_.open_commissions_due(this);
  ShowList();
}

}  // namespace cabdesk
