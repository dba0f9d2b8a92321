/*
 * Shows messages and Yes/No questions as modal, right-to-left message boxes with the program's own
 * Persian buttons. The parent window falls back to whatever is on top, and each box copies the
 * application palette into its own style sheet.
 */
#include "ui/prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace cabdesk {
namespace {

// Information, and any value not listed, map to the Information icon.
QMessageBox::Icon ToIcon(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::kWarning: return QMessageBox::Warning;
    case PromptIcon::kError: return QMessageBox::Critical;
    case PromptIcon::kQuestion: return QMessageBox::Question;
    case PromptIcon::kInformation: break;
  }
  return QMessageBox::Information;
}

// A window's style sheet reaches the boxes it opens; the box's own rules come first, so its text
// keeps the program's colours on the program's background whatever the opener looks like.
void KeepOwnLook(QMessageBox& box) {
  const QPalette p = QApplication::palette();
  box.setStyleSheet(QStringLiteral("QMessageBox{background:%1;} QMessageBox QLabel{color:%2;background:transparent;}")
                        .arg(p.color(QPalette::Window).name(), p.color(QPalette::WindowText).name()));
}

// The modal widget on top comes first, so the box opens over an open dialog. With no active window
// the box has no parent.
QWidget* Parent(QWidget* given) {
  if (given) return given;
  return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

}  // namespace

void MessageBoxPrompter::Inform(const QString& text, PromptIcon icon) {
  QMessageBox box(ToIcon(icon), QApplication::applicationDisplayName(), text, QMessageBox::NoButton, Parent(parent_));
  box.setLayoutDirection(Qt::RightToLeft);
  KeepOwnLook(box);
  QPushButton* ok = box.addButton(QString::fromUtf8("تاييد"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  // Esc and closing the box both count as OK.
  box.setEscapeButton(ok);
  box.exec();
}

bool MessageBoxPrompter::Ask(const QString& text, PromptIcon icon) {
  QMessageBox box(ToIcon(icon), QApplication::applicationDisplayName(), text, QMessageBox::NoButton, Parent(parent_));
  box.setLayoutDirection(Qt::RightToLeft);
  KeepOwnLook(box);
  QPushButton* yes = box.addButton(QString::fromUtf8("بله"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QString::fromUtf8("خير"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  box.exec();
  // Only a click on Yes returns true. Esc or closing the box answers No.
  return box.clickedButton() == yes;
}

QString AboutRecord(const QString& question, const QString& record) {
  // simplified() folds line breaks and repeated spaces, so "  Ali\n Reza " shows as "Ali Reza" on
  // one line. A blank record leaves the question alone.
  const QString shown = record.simplified();
  return shown.isEmpty() ? question : question + QLatin1Char('\n') + shown;
}

}  // namespace cabdesk
