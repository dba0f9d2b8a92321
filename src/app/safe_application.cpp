#include "app/safe_application.h"

#include <QDebug>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <exception>

namespace cabdesk {

bool SafeApplication::notify(QObject* receiver, QEvent* event) {
  // When a modal window closes, the window under it takes the keyboard again, even where no
  // window manager hands the focus back.
  if (event->type() == QEvent::Hide) {
    if (auto* dialog = qobject_cast<QDialog*>(receiver); dialog && dialog->isModal() && dialog->parentWidget()) {
      QPointer<QWidget> under = dialog->parentWidget()->window();
      QTimer::singleShot(0, under, [under] {
        if (under && under->isVisible() && !QApplication::activeModalWidget()) under->activateWindow();
        else if (under && under->isVisible() && QApplication::activeModalWidget() == under) under->activateWindow();
      });
    }
  }
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    qWarning() << "unhandled error in" << (receiver ? receiver->objectName() : QString()) << ":" << e.what();
  } catch (...) {
    qWarning() << "unhandled error in" << (receiver ? receiver->objectName() : QString());
  }
  return false;
}

}  // namespace cabdesk
