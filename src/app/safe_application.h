// The application object: an error that escapes a window's handler is written to the log and
// dropped instead of ending the program (the operator's open work stays on screen).
#pragma once

#include <QApplication>

namespace cabdesk {

class SafeApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace cabdesk
