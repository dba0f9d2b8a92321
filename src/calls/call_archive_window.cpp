/*
 * A dialog over the archive of calls: each search field builds an ArchiveQuery and hands it to
 * Show. Show records the query in shown_ and loads it into the paged ArchivePages model. F1 to F3
 * start the date, number and name searches, F9 passes shown_ to the print hook, and Escape
 * cancels. These keys come both from one shared pop-up menu and from FormKeys on the grid and the
 * four fields. Typing in the number and name fields searches at once, while the date search runs
 * on Enter.
 */
#include "calls/call_archive_window.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "calls/call_archive_pages.h"
#include "calls/call_grid_widget.h"
#include "calls/calls_words.h"
#include "ui/form_keys.h"
#include "ui/text_measures.h"
#include "ui/window_fit.h"

namespace cabdesk {

namespace w = calls_words;

CallArchiveWindow::CallArchiveWindow(AppContext& ctx, ArchivePrintHook print, QWidget* parent)
    : QDialog(parent), ctx_(ctx), print_(std::move(print)), shown_(AllArchivedCalls()) {
  // The archive keeps its own colours.
  PrepareDialog(this, QStringLiteral("TForm39"), ctx, false);
  setWindowTitle(w::kArchiveCaption);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  // Rows are read a page at a time as the grid scrolls.
  model_ = new ArchivePages(this);
  // The seven titles follow the model's column order: Line, DateT, TimeT, TelT, CodeT, NameT,
  // FamilyT.
  model_->SetTitles({w::kColumnLine, w::kColumnCallDate, w::kColumnCallTime, w::kColumnTel, w::kColumnCustomerCode,
                     w::kColumnName, w::kColumnFamily});
  SetUpCallGrid(grid_, model_);
  // Column widths follow each search's rows: a text already measured is not shaped again.
  KeepTextMeasures(grid_);
  // A search reads a page of 200 rows; its columns are sized to the rows in view, and widened
  // for the rows scrolled to.
  WindowFit::SizeColumnsToRowsInView(grid_);

  auto make_edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  date_ = make_edit("MaskEdit1");
  // The mask lets the box take digits only, with a blank placeholder. ArchiveByDate accepts only a
  // full 10-character date, so a partly typed date leaves the list as it was.
  date_->setInputMask(QStringLiteral("9999/00/00; "));
  date_->setMaxLength(10);
  tel_ = make_edit("MaskEdit2");
  // Dates and numbers read left to right inside the right-to-left window.
  date_->setLayoutDirection(Qt::LeftToRight);
  tel_->setLayoutDirection(Qt::LeftToRight);
  name_ = make_edit("Edit1");
  family_ = make_edit("Edit2");

  auto* frame = new QGroupBox(w::kSearchFrame, this);
  frame->setObjectName(QStringLiteral("GroupBox1"));
  auto* fields = new QGridLayout(frame);
  const QString labels[] = {w::kDateSearchLabel, w::kTelSearchLabel, w::kNameSearchLabel, w::kFamilySearchLabel};
  QLineEdit* edits[] = {date_, tel_, name_, family_};
  for (int i = 0; i < 4; ++i) {
    fields->addWidget(new QLabel(labels[i], frame), 0, i * 2);
    fields->addWidget(edits[i], 0, i * 2 + 1);
  }

  print_button_ = new QPushButton(w::kPrintButton, this);
  print_button_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_ = new QPushButton(w::kCancelButton, this);
  cancel_->setObjectName(QStringLiteral("BitBtn2"));
  connect(print_button_, &QPushButton::clicked, this, &CallArchiveWindow::Print);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(print_button_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  resize(860, 520);

  // One pop-up menu for the grid and the four search fields; its keys work in all of them.
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("PopupMenu1"));
  struct Item {
    QString text;
    int key;
    std::function<void()> run;
  };
  const std::vector<Item> items = {{w::kMenuDateSearch, Qt::Key_F1, [this] { DateSearch(); }},
                                   {w::kMenuTelSearch, Qt::Key_F2, [this] { TelSearch(); }},
                                   {w::kMenuNameSearch, Qt::Key_F3, [this] { NameSearch(); }},
                                   {w::kMenuPrint, Qt::Key_F9, [this] { Print(); }},
                                   {w::kCancelMenu, Qt::Key_Escape, [this] { cancel_->click(); }}};
  keys_ = new FormKeys(this, FocusColorOf(ctx));
  keys_->SetCancelButton(cancel_);
  for (const Item& item : items) {
    QAction* a = menu->addAction(item.text);
    a->setShortcut(QKeySequence(item.key));
    // With WidgetShortcut context the action's key only labels the menu entry, because the action
    // is added to no widget. The keys themselves are bound through FormKeys below.
    a->setShortcutContext(Qt::WidgetShortcut);
    connect(a, &QAction::triggered, this, item.run);
    // Escape is not bound per widget; it reaches the cancel button that FormKeys was given.
    if (item.key == Qt::Key_Escape) continue;
    for (QWidget* target : std::initializer_list<QWidget*>{grid_, date_, tel_, name_, family_}) {
      keys_->OnKey(target, item.key, item.run);
    }
  }
  for (QWidget* target : std::initializer_list<QWidget*>{grid_, date_, tel_, name_, family_}) {
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(target, &QWidget::customContextMenuRequested, this, [menu] { menu->exec(QCursor::pos()); });
  }

  keys_->OnEnter(date_, [this] { DateEntered(); });
  keys_->OnEnter(tel_, [this] { grid_->setFocus(); });
  // Enter in the first-name box moves to the family box, and Ctrl in the family box goes back to
  // the first name.
  keys_->OnEnter(name_, [this] { FormKeys::FocusAndSelect(family_); });
  keys_->OnEnter(family_, [this] { grid_->setFocus(); });
  keys_->OnCtrl(family_, [this] { FormKeys::FocusAndSelect(name_); });
  keys_->Install();

  // textEdited fires only on the user's own typing, not on clear(), so ClearSearchFields starts no
  // search. The family search pairs the family text with the first name exactly as typed,
  // untrimmed.
  connect(tel_, &QLineEdit::textEdited, this, [this](const QString& text) { Show(ArchiveByTel(text)); });
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { Show(ArchiveByName(text)); });
  connect(family_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Show(ArchiveByNameAndFamily(name_->text(), text)); });
}

void CallArchiveWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The full archive is read again each time the window is shown.
  Show(AllArchivedCalls());
  grid_->setFocus();
}

void CallArchiveWindow::Show(const ArchiveQuery& query) {
  shown_ = query;
  try {
    model_->Show(ctx_.db, query);
  } catch (const DbError&) {
  }
  // The first row is made current only when no cell is current yet.
  if (model_->rowCount() > 0 && !grid_->currentIndex().isValid()) grid_->setCurrentIndex(model_->index(0, 0));
}

void CallArchiveWindow::ClearSearchFields() {
  for (QLineEdit* e : {date_, tel_, name_, family_}) e->clear();
}

void CallArchiveWindow::DateSearch() {
  // F1 first brings back the whole archive, then empties the fields and puts the cursor in the
  // date box.
  Show(AllArchivedCalls());
  ClearSearchFields();
  FormKeys::FocusAndSelect(date_);
}

void CallArchiveWindow::DateEntered() {
  if (std::optional<ArchiveQuery> query = ArchiveByDate(date_->text())) Show(*query);
  grid_->setFocus();
}

void CallArchiveWindow::TelSearch() {
  // F2 and F3 only clear the fields and move the focus; the list stays as it is until the user
  // types.
  ClearSearchFields();
  tel_->setFocus();
}

void CallArchiveWindow::NameSearch() {
  ClearSearchFields();
  name_->setFocus();
}

void CallArchiveWindow::Print() {
  // Nothing is printed for an empty list or when no print hook was given.
  if (model_->rowCount() == 0) return;
  if (print_) print_(shown_);
}

}  // namespace cabdesk
