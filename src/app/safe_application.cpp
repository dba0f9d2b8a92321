#include "app/safe_application.h"

#include <QDebug>
#include <exception>

namespace cabdesk {

bool SafeApplication::notify(QObject* receiver, QEvent* event) {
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
