// Helpers shared by the window tests: a prompter that answers from a script and a fresh
// database in a temporary folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "data/database.h"
#include "shell/program_state.h"
#include "ui/app_context.h"
#include "ui/prompter.h"

namespace cabdesk::testing {

// Records every message and question; questions take their answers from `answers` in order
// (No when the script is exhausted).
class ScriptedPrompter : public Prompter {
 public:
  void Inform(const QString& text, PromptIcon) override { messages.append(text); }
  bool Ask(const QString& text, PromptIcon) override {
    questions.append(text);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  QStringList messages;
  QStringList questions;
  std::deque<bool> answers;
};

// A new yearly file for 1405 in a temporary folder, opened, with a program state pointing at it
// and an administrator "admin" / "secret" signed in.
struct TestApp {
  TestApp();
  QTemporaryDir dir;
  Database db;
  ProgramState state;
  ScriptedPrompter prompter;
  WindowRegistry windows;
  QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
  AppContext ctx;
};

}  // namespace cabdesk::testing
