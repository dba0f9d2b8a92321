// Today's calls as the call list shows them: read once when the list is (re)loaded, and every
// call logged while it is open put in its place on top, without reading the day again.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <deque>
#include <vector>

#include "calls/call_list.h"
#include "calls/call_log.h"

namespace cabdesk {

// The row a logged call adds to the list (Log's fields as written).
CallRow CallRowOf(const LoggedCall& call);

class CallListModel : public QAbstractTableModel {
 public:
  // The columns, in TodayCallsSql's order: Line, DateT, TimeT, TelT, NameT, FamilyT (shown), then
  // R, CodeT, AddT.
  static constexpr int kColumns = 9;
  static constexpr int kShownColumns = 6;

  explicit CallListModel(QObject* parent = nullptr);

  // Titles of the shown columns.
  void SetTitles(const QStringList& titles) { titles_ = titles; }
  // Reads the calls of the working date, newest first, and which of them other desks have open
  // for registration (those rows are shown greyed, with kCallTakenElsewhere as their tip).
  // Throws DbError (the list is then empty).
  void Load(const Database& db, const QString& work_date);
  // Puts a call of the loaded date in its place (newest first). False, and nothing changed, for a
  // call of another date or before the first Load.
  bool Add(const CallRow& call);
  // Puts calls of the loaded date in their places; newer than every listed call (as calls come
  // in), they go on top as one block. False, and nothing changed, when one is of another date or
  // nothing is loaded.
  bool AddAll(const std::vector<CallRow>& calls);
  // The calls held in memory because they could not be written, newest first above the stored
  // ones, marked with kUnsavedMark, a warm background and `cause` as their tip. Replaces those
  // shown before; the stored rows and the selection stay.
  void SetUnsaved(const std::vector<CallRow>& newest_first, const QString& cause);
  int UnsavedCount() const { return int(unsaved_.size()); }
  const CallRow& At(int row) const {
    return size_t(row) < unsaved_.size() ? unsaved_.at(size_t(row)) : rows_.at(size_t(row) - unsaved_.size());
  }
  // True while a listed call is marked as taken at another desk.
  bool HasTakenCalls() const;
  // Asks the server again only which calls other desks hold (their locks; no call is read) and
  // changes the marks in place, rows and selection untouched. A desk that ended or crashed
  // without giving its call back sends no notice, so this is how its mark goes. True when a mark
  // changed. Throws DbError (the marks then stay as they were).
  bool RefreshTakenMarks(const Database& db);
  const QString& LoadedDate() const { return date_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::deque<CallRow> rows_;  // a new call goes on top without moving the others
  std::vector<CallRow> unsaved_;
  QString unsaved_cause_;
  QStringList titles_;
  QString date_;
  bool loaded_ = false;
};

}  // namespace cabdesk
