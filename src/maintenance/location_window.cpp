/*
 * A folder picker for the yearly database folder: a tree of the computer's folders, a panel naming
 * the chosen folder, and Save, Cancel and last-year buttons. folder_ holds the choice. It starts
 * at the current database folder and follows the tree's current item whenever it names an existing
 * folder, or once the user has pressed a key or mouse button in the tree. Every change runs
 * FolderChanged, which enables Save only when the work year's file is in that folder. Save hands
 * folder_ and the store callback to SwitchDatabaseFolder. The last-year button lists, without
 * writing, last year's open accounts from the same folder.
 */
#include "maintenance/location_window.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/platform_files.h"
#include "maintenance/database_location.h"
#include "maintenance/maintenance_words.h"
#include "shell/program_state.h"
#include "shell/session.h"
#include "shell/shell_words.h"
#include "ui/form_keys.h"
#include "ui/prompter.h"

namespace cabdesk {

namespace mw = maintenance_words;

LocationWindow::LocationWindow(AppContext& ctx, QWidget* parent, std::function<void(const QString&)> store)
    : QDialog(parent), ctx_(ctx), store_(store ? std::move(store) : std::function<void(const QString&)>(StorePathDbSetting)) {
  PrepareDialog(this, QStringLiteral("TForm57"), ctx);
  setWindowTitle(mw::kLocationCaption);
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  model_ = new QFileSystemModel(this);
  // Folders and drives only, without files and without "." and "..".
  model_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  model_->setRootPath(QString());  // the computer itself
  tree_ = new QTreeView(this);
  tree_->setObjectName(QStringLiteral("ShellTreeView1"));
  tree_->setModel(model_);
  // Only the name column stays visible.
  for (int c = 1; c < model_->columnCount(); ++c) tree_->hideColumn(c);
  tree_->setHeaderHidden(true);
  tree_->setLayoutDirection(Qt::LeftToRight);
  tree_->setMinimumSize(420, 360);

  panel_ = new QLabel(this);
  panel_->setObjectName(QStringLiteral("Panel1"));
  panel_->setFrameShape(QFrame::StyledPanel);
  panel_->setLayoutDirection(Qt::LeftToRight);
  panel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panel_->setMinimumHeight(28);

  save_ = new QPushButton(mw::kSave, this);
  save_->setObjectName(QStringLiteral("BitBtn1"));
  cancel_ = new QPushButton(mw::kCancel, this);
  cancel_->setObjectName(QStringLiteral("BitBtn2"));
  last_year_ = new QPushButton(mw::kLastYearButton, this);
  last_year_->setObjectName(QStringLiteral("BitBtn3"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  buttons->addWidget(last_year_);
  auto* root = new QVBoxLayout(this);
  root->addWidget(tree_, 1);
  root->addWidget(panel_);
  root->addLayout(buttons);

  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
    // While follow_tree_ is false and folder_ is not an existing folder (a stored folder that is
    // gone), the tree's own current changes do not replace folder_. The panel then keeps showing
    // the missing folder with its mark.
    if (index.isValid() && (follow_tree_ || QFileInfo(folder_).isDir())) {
      folder_ = model_->filePath(index);
      FolderChanged();
    }
  });
  connect(save_, &QPushButton::clicked, this, &LocationWindow::SaveClicked);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(last_year_, &QPushButton::clicked, this, &LocationWindow::LastYearClicked);

  auto* keys = new FormKeys(this, FocusColorOf(ctx));
  keys->SetOrder({tree_, save_});
  keys->SetMainButton(save_);
  keys->SetCancelButton(cancel_);
  keys->OnEnter(tree_, [this] { TreeEnter(); });
  keys->OnCtrl(save_, [this] { tree_->setFocus(); });
  keys->OnCtrl(cancel_, [this] { save_->setFocus(); });
  keys->Install();

  // Order matters: FolderChanged shows the stored folder first, then SelectFolder moves the tree
  // to it when it exists. That sets follow_tree_, and the current change it fires sets folder_
  // again.
  folder_ = ctx_.state.database_folder;
  tree_->installEventFilter(this);
  tree_->viewport()->installEventFilter(this);
  FolderChanged();
  SelectFolder(folder_);
}

bool LocationWindow::eventFilter(QObject* watched, QEvent* event) {
  // Any key or mouse press in the tree means the user is driving it, and from then on every
  // current change is taken.
  if ((watched == tree_ || watched == tree_->viewport()) &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)) {
    follow_tree_ = true;
  }
  return QDialog::eventFilter(watched, event);
}

void LocationWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  tree_->setFocus();
}

QString LocationWindow::Folder() const { return folder_; }

QString LocationWindow::CandidateFile() const { return CandidateYearFile(folder_, ctx_.state.WorkYear()); }

void LocationWindow::SelectFolder(const QString& folder) {
  // For example "C:\Data\" becomes "C:/Data", the form the model's index lookup expects.
  const QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder));
  if (!QFileInfo(path).isDir()) return;  // the tree stays where it is
  // Set before setCurrentIndex, so the current change it fires is taken.
  follow_tree_ = true;
  const QModelIndex index = model_->index(path);
  if (!index.isValid()) return;
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
}

void LocationWindow::FolderChanged() {
  const QString shown = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder_).absoluteFilePath()));
  panel_->setText(QFileInfo(folder_).isDir() ? shown : shown + QLatin1Char(' ') + mw::kFolderMissingMark);
  // Save is enabled only when this folder holds the work year's file.
  save_->setEnabled(QFileInfo(CandidateFile()).isFile());
}

void LocationWindow::TreeEnter() {
  // Enter moves to Save when the file is here; otherwise it explains why it is not.
  if (QFileInfo(CandidateFile()).isFile()) {
    save_->setFocus();
    return;
  }
  // A folder this user may not read is named as such, not as a folder without a database.
  const FileFacts facts = ProbeFileFacts(CandidateFile());
  if (facts.folder_exists && !facts.folder_searchable) {
    ctx_.prompter.Inform(OpenFailureText(OpenResult::kNoPermission, CandidateFile()), PromptIcon::kWarning);
  } else {
    ctx_.prompter.Inform(mw::kMsgNoDatabaseHere, PromptIcon::kWarning);
  }
}

void LocationWindow::SaveClicked() {
  QString detail;
  OpenResult opened = OpenResult::kOk;
  // kNoFile closes the window with nothing changed. kCannotOpen keeps it open so another folder
  // can be tried, with the program back on its earlier file.
  switch (SwitchDatabaseFolder(ctx_.db, ctx_.state, folder_, store_, &detail, &opened)) {
    case SwitchResult::kNoFile:
      ctx_.prompter.Inform(mw::kMsgNoDatabaseHere, PromptIcon::kWarning);
      reject();
      return;
    case SwitchResult::kCannotOpen:
      // Damaged only when the checks say so; otherwise the cause and the file.
      ctx_.prompter.Inform(OpenFailureText(opened, CandidateFile(), detail), PromptIcon::kError);
      return;
    case SwitchResult::kSwitched:
      accept();
      return;
  }
}

void LocationWindow::LastYearClicked() {
  // Read from the folder shown, not the current database folder, so a folder's last year can be
  // checked before saving it.
  const int year = ctx_.state.WorkYear() - 1;
  std::vector<OpenAccount> accounts;
  switch (ReadOpenAccounts(CandidateYearFile(folder_, year), &accounts)) {
    case ReadYearResult::kMissing:
      ctx_.prompter.Inform(mw::kLastYearMissing.arg(year), PromptIcon::kWarning);
      return;
    case ReadYearResult::kUnreadable:
      ctx_.prompter.Inform(words::kMsgDatabaseDamaged, PromptIcon::kError);
      return;
    case ReadYearResult::kOk:
      break;
  }
  // A readable file with no open accounts gets its own message instead of an empty grid.
  if (accounts.empty()) {
    ctx_.prompter.Inform(mw::kLastYearNone.arg(year));
    return;
  }
  QDialog view(this);
  PrepareDialog(&view, QStringLiteral("LastYearAccounts"), ctx_);
  view.setWindowTitle(mw::kLastYearCaption.arg(year));
  // Model and grid are parented to the view on the stack, so they are freed when the function
  // returns.
  auto* model = new QStandardItemModel(0, 6, &view);
  model->setHorizontalHeaderLabels({mw::kColumnCode, mw::kColumnName, mw::kColumnFamily, mw::kColumnKomo,
                                    mw::kColumnMalek, mw::kColumnOpenServices});
  for (const OpenAccount& a : accounts) {
    QList<QStandardItem*> row{new QStandardItem(a.code),  new QStandardItem(a.name),
                              new QStandardItem(a.family), new QStandardItem(QString::number(a.komo)),
                              new QStandardItem(a.malek), new QStandardItem(QString::number(a.open_services))};
    model->appendRow(row);
  }
  auto* grid = new QTableView(&view);
  grid->setObjectName(QStringLiteral("DBGrid1"));
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->resizeColumnsToContents();
  grid->horizontalHeader()->setStretchLastSection(true);
  auto* close = new QPushButton(mw::kCancel, &view);
  connect(close, &QPushButton::clicked, &view, &QDialog::reject);
  auto* layout = new QVBoxLayout(&view);
  layout->addWidget(new QLabel(mw::kLastYearCaption.arg(year), &view));
  layout->addWidget(grid);
  layout->addWidget(close, 0, Qt::AlignLeft);
  view.resize(640, 380);
  view.exec();
}

bool OpenLocationWindow(AppContext& ctx, QWidget* parent) {
  // On a server there is no folder to choose, so false is returned without the window. True only
  // means the window was shown, whether saved or cancelled.
  if (ctx.db.IsPostgres()) {
    ctx.prompter.Inform(mw::kMsgLocationOnServer.arg(ServerDisplayName(ctx.db.Server())), PromptIcon::kInformation);
    return false;
  }
  LocationWindow w(ctx, parent);
  w.exec();
  return true;
}

}  // namespace cabdesk
