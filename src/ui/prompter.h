// Messages and Yes/No questions. Windows never call QMessageBox themselves: they ask the
// Prompter they were given, so tests can read the texts and answer from a script.
#pragma once

#include <QString>

class QWidget;

namespace cabdesk {

enum class PromptIcon { kInformation, kWarning, kError, kQuestion };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A message with one OK button.
  virtual void Inform(const QString& text, PromptIcon icon = PromptIcon::kInformation) = 0;
  // A Yes/No question; true for Yes. Esc answers No.
  virtual bool Ask(const QString& text, PromptIcon icon = PromptIcon::kWarning) = 0;
};

// A question about one record: the question, then on its own line what it is about (a name, a
// number), so the operator sees which record the answer acts on.
QString AboutRecord(const QString& question, const QString& record);

// The real prompter: a right-to-left message box with Persian buttons.
class MessageBoxPrompter : public Prompter {
 public:
  explicit MessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  void Inform(const QString& text, PromptIcon icon) override;
  bool Ask(const QString& text, PromptIcon icon) override;

 private:
  QWidget* parent_;
};

}  // namespace cabdesk
