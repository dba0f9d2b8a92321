#include <QElapsedTimer>
#include <QWindow>
#include <cstdio>

#include "app/program.h"
#include "app/safe_application.h"

namespace {

// With CABDESK_STARTUP_MS set, the first window shown on the screen (the login window) prints
// "startup-ms <milliseconds since main> <window name>" on the standard output, for the start-up
// speed check (bench/bench_year.cpp).
class FirstWindowShown : public QObject {
 public:
  FirstWindowShown() { timer_.start(); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed()) {
      std::printf("startup-ms %lld %s\n", static_cast<long long>(timer_.elapsed()),
                  watched->objectName().toUtf8().constData());
      std::fflush(stdout);
      QCoreApplication::instance()->removeEventFilter(this);
    }
    return false;
  }

 private:
  QElapsedTimer timer_;
};

}  // namespace

int main(int argc, char** argv) {
  FirstWindowShown first_window;
  cabdesk::SafeApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("CABDESK_STARTUP_MS")) app.installEventFilter(&first_window);
  return cabdesk::RunProgram(app);
}
