// Drives a test's modal windows as they come to the top, each by its objectName, in order.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

namespace cabdesk::testing {

// Drives modal windows as they come to the top: each expected window, by objectName, gets its
// step once, in order. A window that opens out of turn is recorded and closed; a step that leaves
// its window open is recorded and the window closed, so a fault never hangs the day.
class ModalScript : public QObject {
 public:
  using Step = std::function<void(QDialog*)>;

  ModalScript() {
    connect(&timer_, &QTimer::timeout, this, &ModalScript::Tick);
    timer_.start(0);
  }
  void Expect(const QString& name, Step step) { steps_.push_back({name, std::move(step)}); }

  QStringList pending() const {
    QStringList names;
    for (const auto& s : steps_) names << s.name;
    return names;
  }
  QStringList out_of_turn;  // windows that opened when another was expected
  QStringList left_open;    // windows their step did not close

 private:
  struct Expected {
    QString name;
    Step step;
  };

  void Tick() {
    auto* top = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!top || !top->isVisible()) return;
    for (const QPointer<QDialog>& seen : seen_) {
      if (seen == top) return;
    }
    seen_.append(top);
    QPointer<QDialog> dialog(top);
    if (steps_.empty() || steps_.front().name != top->objectName()) {
      out_of_turn << top->objectName();
      QTimer::singleShot(0, [dialog] {
        if (dialog) dialog->reject();
      });
      return;
    }
    Step step = std::move(steps_.front().step);
    steps_.pop_front();
    // Run outside this tick: the step may open further modal windows, and the ticks must go on.
    QTimer::singleShot(0, [this, dialog, step] {
      if (!dialog) return;
      const QString name = dialog->objectName();
      step(dialog);
      if (dialog && dialog->isVisible()) {
        left_open << name;
        dialog->reject();
      }
    });
  }

  QTimer timer_;
  std::deque<Expected> steps_;
  QList<QPointer<QDialog>> seen_;
};

}  // namespace cabdesk::testing
