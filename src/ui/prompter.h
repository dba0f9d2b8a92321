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
