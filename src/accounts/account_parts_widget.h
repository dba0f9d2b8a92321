// Pieces the account windows share: labelled read-only boxes, buttons, and the grid's pop-up
// menu whose items repeat the buttons with their keys.
#pragma once

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <initializer_list>

namespace cabdesk::account_ui {

inline QLineEdit* Box(QWidget* parent, const char* name, bool read_only = true) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setReadOnly(read_only);
  return e;
}

inline QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}

// The window's pop-up menu, opened with the right mouse button on any of `targets`. Its items
// show their keys; the keys themselves are handled by the window's FormKeys.
inline QMenu* PopupMenu(QWidget* window, std::initializer_list<QWidget*> targets) {
  auto* menu = new QMenu(window);
  menu->setObjectName(QStringLiteral("PopupMenu1"));
  for (QWidget* target : targets) {
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(target, &QWidget::customContextMenuRequested, menu, [menu] { menu->exec(QCursor::pos()); });
  }
  return menu;
}

template <typename Run>
QAction* MenuItem(QMenu* menu, const QString& caption, const QKeySequence& key, Run run) {
  QAction* a = menu->addAction(caption);
  a->setShortcut(key);
  a->setShortcutContext(Qt::WidgetShortcut);
  QObject::connect(a, &QAction::triggered, menu, run);
  return a;
}

}  // namespace cabdesk::account_ui
