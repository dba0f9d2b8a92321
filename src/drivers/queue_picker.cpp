/*
 * Builds the picker's list statement and decides, through the debt check, whether a chosen queue
 * row may be handed on. An accepted row goes on together with the driver's phone and car details
 * from R_AS.
 */
#include "drivers/queue_picker.h"

#include <QSqlQuery>

#include "data/settings_record.h"
#include "data/text_forms.h"
#include "drivers/queue_words.h"

namespace cabdesk {
namespace qw = queue_words;

std::pair<QString, Binds> PickerListQuery(QueueKind kind, const QString& typed) {
  if (typed.isEmpty()) {
    return {QStringLiteral("Select * From %1 Where Vazeat=:P1 ORDER BY r").arg(QueueTable(kind)),
            {{QStringLiteral(":P1"), qw::kRowWaiting}}};
  }
  // Both forms show only waiting rows. The search compares the folded NF column with the prefix
  // pattern, with backslash as the escape character.
  return {QStringLiteral("Select * From %1 Where %2 LIKE :P2 ESCAPE '\\' and Vazeat=:P1 ORDER BY r")
              .arg(QueueTable(kind), FoldedColumnSql(QStringLiteral("NF"))),
          {{QStringLiteral(":P1"), qw::kRowWaiting}, {QStringLiteral(":P2"), LikePrefixPattern(typed)}}};
}

long long DebtThreshold(const Database& db) { return ReadSettingInt(db, QStringLiteral("15"), 0); }

bool DriverInDebt(const Database& db, const QString& code, long long threshold) {
  return db.Exists(QStringLiteral("Select * From R_As Where Code=:P1 and Malek=:P2 and Komo>=:P3 ORDER BY r"),
                   {{QStringLiteral(":P1"), code}, {QStringLiteral(":P2"), qw::kOweAgency}, {QStringLiteral(":P3"), threshold}});
}

std::optional<QueuePick> TakeQueueRow(const Database& db, const QString& code, const QString& nf) {
  // The threshold is read from settings on every pick, so a change applies to the next choice.
  // With the threshold at 0, any driver whose Malek is kOweAgency is refused. When R_AS has no row
  // for the driver, the pick still comes back, with empty car fields.
  if (DriverInDebt(db, code, DebtThreshold(db))) return std::nullopt;
  QueuePick pick;
  pick.code = code;
  pick.nf = nf;
  QSqlQuery q = db.Run(QStringLiteral("Select Tel, Type, Color, Number_M From R_AS Where Code=:P1 ORDER BY r"),
                       {{QStringLiteral(":P1"), code}});
  if (q.next()) {
    pick.tel = q.value(0).toString();
    pick.car_type = q.value(1).toString();
    pick.color = q.value(2).toString();
    pick.plate = q.value(3).toString();
  }
  q.finish();
  return pick;
}

}  // namespace cabdesk
