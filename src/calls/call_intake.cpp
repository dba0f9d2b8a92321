#include "calls/call_intake.h"

#include "data/failure_cause.h"

#include "calls/calls_words.h"
#include "data/database.h"
#include "shell/program_state.h"

namespace cabdesk {

namespace w = calls_words;

QString CallStoreFailureText(const std::exception& error) {
  // A failure of the disk, the file or the server: the data layer's own cause line.
  if (const QString cause = FailureCause(error); !cause.isEmpty()) return cause;
  // The data layer's message: the driver's text, then the statement in brackets.
  QString text = QString::fromUtf8(error.what());
  const qsizetype statement = text.indexOf(QStringLiteral(" ["));
  if (statement > 0) text = text.left(statement);
  text = text.trimmed();
  const QString lower = text.toLower();
  if (lower.contains(QLatin1String("disk is full")) || lower.contains(QLatin1String("no space"))) return w::kCauseDiskFull;
  if (lower.contains(QLatin1String("readonly")) || lower.contains(QLatin1String("read-only"))) return w::kCauseReadOnly;
  if (lower.contains(QLatin1String("disk i/o")) || lower.contains(QLatin1String("input/output"))) return w::kCauseIo;
  if (lower.contains(QLatin1String("not open"))) return w::kCauseNotOpen;
  if (lower.contains(QLatin1String("locked")) || lower.contains(QLatin1String("busy"))) return w::kCauseBusy;
  return text;
}

std::vector<LoggedCall> LogIncomingCalls(Database& db, const ProgramState& state, const std::vector<PendingCall>& calls) {
  std::vector<LoggedCall> logged;
  if (calls.empty()) return logged;
  logged.reserve(calls.size());
  const bool zero_marker = ZeroMarkerExists(state);
  Transaction t(db);
  int r = NextCallNumber(db, state.work_date);
  for (const PendingCall& in : calls) {
    LoggedCall call;
    call.line = in.line;
    call.received_number = in.number;
    call.caller = LookUpCaller(db, in.number, zero_marker);
    call.date = state.work_date;
    call.time = LongTimeText(in.arrived.time());
    // The same phone call heard by another source is not logged twice; it takes no number.
    if (LogOrMergeCall(db, call, r)) ++r;
    logged.push_back(std::move(call));
  }
  t.Commit();
  return logged;
}

CallRow UnsavedCallRow(const PendingCall& call, const QString& work_date) {
  CallRow row;
  row.line = call.line;
  row.date = work_date;
  row.time = LongTimeText(call.arrived.time());
  row.tel = call.number;
  row.unsaved = true;
  return row;
}

CallReceiver::CallReceiver(Database& db, const ProgramState& state, Clock clock)
    : db_(db), state_(state), clock_(std::move(clock)) {}

CallReceiver::Outcome CallReceiver::Poll(CallerIdDevice& device) {
  Outcome out;
  std::vector<PendingCall> fresh;
  for (int answer = device.GetNewAnswer(); answer != kAnswerNothing; answer = device.GetNewAnswer()) {
    if (answer == kAnswerCall) {
      IncomingCall in;
      device.TakeCall(&in);
      PendingCall call;
      call.line = in.line;
      call.number = TrimCallerNumber(in.number);
      call.arrived = in.arrived.isValid() ? in.arrived : clock_();
      call.answer = std::move(in.answer);
      fresh.push_back(std::move(call));
    } else if (answer == kAnswerDisconnected) {
      int number = 0;
      device.GetDeviceDisConnect(&number);
      out.disconnected.push_back(number);
    } else {
      break;  // an answer the poll does not know stays where it is
    }
  }
  out.new_calls = int(fresh.size());
  if (fresh.empty() && held_.empty()) return out;

  // The held calls came first: they are written first, in the order they arrived.
  std::vector<PendingCall> batch(held_.begin(), held_.end());
  batch.insert(batch.end(), fresh.begin(), fresh.end());
  try {
    out.stored = LogIncomingCalls(db_, state_, batch);
  } catch (const std::exception& e) {
    failure_ = CallStoreFailureText(e);
    // The file the cause is about, unless the text names it already.
    const QString file = db_.FilePath();
    if (!file.isEmpty() && !failure_.contains(file)) failure_ = w::kCauseInFile.arg(failure_, file);
    for (PendingCall& call : fresh) {
      if (call.answer) {
        call.answer(failure_);
      } else {
        held_.push_back(std::move(call));
        out.held_changed = true;
      }
    }
    if (!fresh.empty()) out.newest_known = false;
    return out;
  }
  out.held_changed = !held_.empty();
  held_.clear();
  failure_.clear();
  for (PendingCall& call : fresh) {
    if (call.answer) call.answer(QString());
  }
  if (!fresh.empty()) out.newest_known = out.stored.back().caller.known;
  return out;
}

}  // namespace cabdesk
