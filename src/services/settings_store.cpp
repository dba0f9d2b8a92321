/*
 * Reads and writes the first row of table Service. LoadSettingsForm copies it into a SettingsForm,
 * parsing list indexes and colours leniently through WholeNumber. SaveSettingsForm builds a column
 * list with matching :P1.. binds and then, in one transaction, updates that row or inserts one.
 * When the queue layout changes it first moves the drivers' turns. After a successful commit it
 * refreshes the ProgramState copies from the database.
 */
#include "services/settings_store.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "data/database.h"
#include "data/text_forms.h"
#include "drivers/turn_queues.h"
#include "shell/program_state.h"
#include "shell/session.h"

namespace cabdesk {
namespace {

// Accepts integer text or a whole-valued double. For example "3" and "3.0" give 3, while "3.5", ""
// and NULL give nothing, so the callers use their defaults.
std::optional<long long> WholeNumber(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  const QString text = v.toString().trimmed();
  bool ok = false;
  const long long n = text.toLongLong(&ok);
  if (ok) return n;
  const double d = text.toDouble(&ok);
  if (ok && d == static_cast<double>(static_cast<long long>(d))) return static_cast<long long>(d);
  return std::nullopt;
}

// The field names are numbers such as "17", so quoting makes SQL read them as column names rather
// than numeric literals.
QString Quoted(const QString& field) { return QLatin1Char('"') + field + QLatin1Char('"'); }

}  // namespace

// The columns "17" to "20" and "CC" are not in this list; SaveSettingsForm writes them separately.
const QStringList& SettingsDigitFields() {
  static const QStringList fields = {
      QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("5"),
      QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"),
      QStringLiteral("11"), QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("21")};
  return fields;
}

SettingsForm LoadSettingsForm(const Database& db) {
  SettingsForm form;
  // Pre-filled so that even an empty table yields every digit field, as empty text.
  for (const QString& f : SettingsDigitFields()) form.digits[f] = QString();
  QSqlQuery q = db.Run(QStringLiteral("SELECT * FROM Service ORDER BY rowid LIMIT 1"));
  if (!q.next()) return form;
  const QSqlRecord r = q.record();
  auto text = [&](const QString& f) { return r.value(f).isNull() ? QString() : r.value(f).toString(); };
  for (const QString& f : SettingsDigitFields()) form.digits[f] = text(f);
  form.printout = static_cast<int>(WholeNumber(r.value(QStringLiteral("17"))).value_or(0));
  form.call_list = static_cast<int>(WholeNumber(r.value(QStringLiteral("19"))).value_or(0));
  form.queue_layout = static_cast<int>(WholeNumber(r.value(QStringLiteral("20"))).value_or(0));
  form.focus_color = WholeNumber(r.value(QStringLiteral("CC"))).value_or(kColorYellow);
  form.form_color = WholeNumber(r.value(QStringLiteral("18"))).value_or(kColorInfoBk);
  form.company_name = text(QStringLiteral("CompanyName"));
  form.tel = text(QStringLiteral("Tel"));
  form.address = text(QStringLiteral("Address"));
  q.finish();
  return form;
}

bool SaveSettingsForm(Database& db, ProgramState& state, const SettingsForm& form) {
  Binds binds;
  QStringList columns;
  // The n-th column gets :Pn, so the UPDATE can pair columns[i] with binds[i]. The 15 digit fields
  // take :P1 to :P15, and "17" gets :P16.
  auto add = [&](const QString& field, const QVariant& value) {
    columns << Quoted(field);
    binds.emplace_back(QStringLiteral(":P%1").arg(binds.size() + 1), value);
  };
  for (const QString& f : SettingsDigitFields()) {
    auto it = form.digits.find(f);
    const QString typed = it == form.digits.end() ? QString() : it->second;
    // A field missing from the map is written as empty text. Here the digits are made ASCII and
    // trimmed before they are stored.
    add(f, ToAsciiDigits(typed).trimmed());
  }
  add(QStringLiteral("17"), form.printout);
  add(QStringLiteral("19"), form.call_list);
  add(QStringLiteral("20"), form.queue_layout);
  add(QStringLiteral("18"), form.form_color);
  add(QStringLiteral("CC"), form.focus_color);
  add(QStringLiteral("CompanyName"), form.company_name);
  add(QStringLiteral("Tel"), form.tel);
  add(QStringLiteral("Address"), form.address);

  try {
    Transaction tx(db);
    const QVariant row = db.Scalar(QStringLiteral("SELECT rowid FROM Service ORDER BY rowid LIMIT 1"));
    // A change of QueueLayout carries every driver's turns into the rows the new layout reads.
    const int stored_layout = static_cast<int>(
        WholeNumber(db.Scalar(QStringLiteral("SELECT \"20\" FROM Service ORDER BY rowid LIMIT 1"))).value_or(0));
    // Turns move only on a real change between the two known layouts, 0 and 1. Any other value is
    // stored but moves nothing.
    if (form.queue_layout != stored_layout && (form.queue_layout == 0 || form.queue_layout == 1) &&
        (stored_layout == 0 || stored_layout == 1)) {
      CarryTurnsToLayout(db, static_cast<QueueLayout>(stored_layout), static_cast<QueueLayout>(form.queue_layout));
    }
    if (row.isValid()) {
      QStringList sets;
      for (int i = 0; i < columns.size(); ++i) sets << columns[i] + QLatin1Char('=') + binds[i].first;
      // The 23 column binds are followed by the row id as :P24.
      const QString row_bind = QStringLiteral(":P%1").arg(binds.size() + 1);
      binds.emplace_back(row_bind, row);
      db.Run(QStringLiteral("UPDATE Service SET %1 WHERE rowid=%2").arg(sets.join(QLatin1Char(',')), row_bind), binds);
    } else {
      QStringList names;
      for (const auto& b : binds) names << b.first;
      db.Run(QStringLiteral("INSERT INTO Service (%1) VALUES (%2)")
                 .arg(columns.join(QLatin1Char(',')), names.join(QLatin1Char(','))),
             binds);
    }
    tx.Commit();
  } catch (const DbError&) {
    return false;
  }
  // The copies follow only what was really stored, read back exactly as sign-in reads them:
  // the commission switch (Setting2), QueueLayout, the agency texts and the two colours.
  state.queue_layout = form.queue_layout;
  state.agency_address = form.address;
  state.agency_tel = form.tel;
  state.agency_name = form.company_name;
  ReadLoginSettings(db, state);
  // The row is already committed, so failures while reading the agency texts and colours back are
  // ignored and the save still reports true.
  try {
    ReadAgencyTexts(db, state);
    ReadSettingsColors(db, state);
  } catch (const DbError&) {
  }
  return true;
}

}  // namespace cabdesk
