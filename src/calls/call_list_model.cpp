#include "calls/call_list_model.h"

#include <QColor>
#include <QSqlQuery>

#include "calls/call_claims.h"
#include "calls/calls_words.h"
#include "ui/item_roles.h"
#include "data/database.h"

namespace cabdesk {

CallRow CallRowOf(const LoggedCall& call) {
  CallRow row;
  row.r = call.r;
  row.line = call.line;
  row.code = call.caller.code;
  row.date = call.date;
  row.time = call.time;
  // The number as it was delivered (Arshive's), not its shortened form: a leading 0 stays.
  row.tel = call.received_number;
  row.name = call.caller.name;
  row.family = call.caller.family;
  row.address = call.caller.address;
  return row;
}

CallListModel::CallListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CallListModel::Load(const Database& db, const QString& work_date) {
  beginResetModel();
  rows_.clear();
  date_ = work_date;
  loaded_ = false;
  try {
    KeptQuery q = db.RunKept(TodayCallsSql(), {{QStringLiteral(":P1"), work_date}});
    while (q->next()) {
      CallRow c;
      c.line = q->value(0).toInt();
      c.date = q->value(1).toString();
      c.time = q->value(2).toString();
      c.tel = q->value(3).toString();
      c.name = q->value(4).toString();
      c.family = q->value(5).toString();
      c.r = q->value(6).toInt();
      c.code = q->value(7).toString();
      c.address = q->value(8).toString();
      rows_.push_back(std::move(c));
    }
    loaded_ = true;
    const std::set<std::pair<int, int>> taken = CallsTakenElsewhere(db, work_date);
    for (CallRow& c : rows_) c.taken_elsewhere = taken.count({c.r, c.line}) > 0;
  } catch (...) {
    rows_.clear();
    endResetModel();
    throw;
  }
  endResetModel();
}

bool CallListModel::Add(const CallRow& call) {
  if (!loaded_ || call.date != date_) return false;
  // A call the list already holds (its reading came after the call was logged) is shown once.
  for (const CallRow& held : rows_) {
    if (held.r == call.r && held.line == call.line) return true;
  }
  // Newest first: before the first call with a lower number.
  size_t at = 0;
  while (at < rows_.size() && rows_[at].r >= call.r) ++at;
  const int shown_at = int(unsaved_.size() + at);
  beginInsertRows(QModelIndex(), shown_at, shown_at);
  rows_.insert(rows_.begin() + qsizetype(at), call);
  endInsertRows();
  return true;
}

bool CallListModel::AddAll(const std::vector<CallRow>& calls) {
  if (!loaded_) return false;
  for (const CallRow& c : calls) {
    if (c.date != date_) return false;
  }
  if (calls.empty()) return true;
  // Calls as they come in, in arrival order: each numbered above every listed call.
  const int top = rows_.empty() ? 0 : rows_.front().r;
  bool block = true;
  int last = top;
  for (const CallRow& c : calls) {
    block = block && c.r > last;
    last = c.r;
  }
  if (!block) {
    for (const CallRow& c : calls) Add(c);
    return true;
  }
  const int first = int(unsaved_.size());
  beginInsertRows(QModelIndex(), first, first + int(calls.size()) - 1);
  for (const CallRow& c : calls) rows_.push_front(c);
  endInsertRows();
  return true;
}

void CallListModel::SetUnsaved(const std::vector<CallRow>& newest_first, const QString& cause) {
  unsaved_cause_ = cause;
  if (!unsaved_.empty()) {
    beginRemoveRows(QModelIndex(), 0, int(unsaved_.size()) - 1);
    unsaved_.clear();
    endRemoveRows();
  }
  if (newest_first.empty()) return;
  beginInsertRows(QModelIndex(), 0, int(newest_first.size()) - 1);
  unsaved_ = newest_first;
  for (CallRow& c : unsaved_) c.unsaved = true;
  endInsertRows();
}

bool CallListModel::HasTakenCalls() const {
  for (const CallRow& c : rows_) {
    if (c.taken_elsewhere) return true;
  }
  return false;
}

bool CallListModel::RefreshTakenMarks(const Database& db) {
  if (!loaded_) return false;
  const std::set<std::pair<int, int>> taken = CallsTakenElsewhere(db, date_);
  bool changed = false;
  for (size_t i = 0; i < rows_.size(); ++i) {
    CallRow& c = rows_[i];
    const bool now_taken = taken.count({c.r, c.line}) > 0;
    if (now_taken == c.taken_elsewhere) continue;
    c.taken_elsewhere = now_taken;
    changed = true;
    const int shown = int(unsaved_.size() + i);
    Q_EMIT dataChanged(index(shown, 0), index(shown, kColumns - 1));
  }
  return changed;
}

int CallListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(unsaved_.size() + rows_.size());
}

int CallListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant CallListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const CallRow& c = At(index.row());
  if (c.unsaved) {
    // Held in memory, not yet in the file: dark red text on a warm background, the word in the
    // time column, and the cause as the tip.
    if (role == Qt::BackgroundRole) return QColor(0xff, 0xe0, 0xb2);
    if (role == Qt::ForegroundRole) return QColor(0x8b, 0x00, 0x00);
    if (role == Qt::ToolTipRole) return calls_words::kUnsavedMark + QStringLiteral(": ") + unsaved_cause_;
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.column() == 2) {
      return c.time + QStringLiteral(" (") + calls_words::kUnsavedMark + QLatin1Char(')');
    }
  } else if (c.taken_elsewhere) {
    // A call another desk is registering: greyed, and the tip says why it cannot be opened.
    if (role == Qt::BackgroundRole) return QColor(0xd6, 0xd6, 0xd6);
    if (role == Qt::ForegroundRole) return QColor(0x80, 0x80, 0x80);
    if (role == Qt::ToolTipRole) return calls_words::kCallTakenElsewhere;
    // Selected, it stays grey: a darker grey than the list's blue selection, with white text.
    if (role == kSelectedBackgroundRole) return QColor(0x70, 0x70, 0x70);
    if (role == kSelectedForegroundRole) return QColor(Qt::white);
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case 0: return c.line;
    case 1: return c.date;
    case 2: return c.time;
    case 3: return c.tel;
    case 4: return c.name;
    case 5: return c.family;
    case 6: return c.r;
    case 7: return c.code;
    case 8: return c.address;
  }
  return {};
}

QVariant CallListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles_.size()) {
    return titles_.at(section);
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace cabdesk
