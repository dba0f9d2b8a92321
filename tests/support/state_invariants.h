// The state that must always agree, checked on a yearly file: a driver's status word (R_AS.Vazeat)
// against his rows in the two day queues, the night list, his open service in KarRozA and his open
// leave in Morakhasi, and the numbers that must be unique. Header only, so the core tests use it
// without linking the window library.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>
#include <vector>

#include "accounts/driver_balance_words.h"
#include "accounts/driver_settlement.h"
#include "data/database.h"
#include "drivers/queue_words.h"
#include "drivers/turn_queues.h"

namespace cabdesk::testing {

// Every broken rule, one per line; empty when the file's state agrees.
inline QString CheckStateInvariants(const Database& db, QueueLayout layout) {
  namespace qw = cabdesk::queue_words;
  struct Facts {
    QString status;
    qint64 temp = 0;
    std::vector<QString> in_words, out_words;
    int night_rows = 0;
    std::vector<qint64> open_services;
    int open_leaves = 0;
  };
  auto column = [&db](const QString& sql) {
    QStringList out;
    QSqlQuery q = db.Run(sql);
    while (q.next()) out << q.value(0).toString();
    q.finish();
    return out;
  };
  std::map<QString, Facts> facts;
  {
    QSqlQuery q = db.Run(QStringLiteral("Select Code, Vazeat, Temp From R_AS"));
    while (q.next()) {
      Facts& f = facts[q.value(0).toString()];
      f.status = q.value(1).toString();
      f.temp = q.value(2).toLongLong();
    }
  }
  QStringList broken;
  auto driver = [&](const QString& code, const QString& where) -> Facts* {
    auto it = facts.find(code);
    if (it == facts.end()) {
      broken << QStringLiteral("%1 names driver %2, who does not exist").arg(where, code);
      return nullptr;
    }
    return &it->second;
  };
  for (const char* table : {"InputC", "OutPutC"}) {
    QSqlQuery q = db.Run(QStringLiteral("Select Code, Vazeat From %1").arg(QLatin1String(table)));
    while (q.next()) {
      if (Facts* f = driver(q.value(0).toString(), QLatin1String(table))) {
        (QLatin1String(table) == QLatin1String("InputC") ? f->in_words : f->out_words).push_back(q.value(1).toString());
      }
    }
  }
  for (const QString& code : column(QStringLiteral("Select Code From NobatSh"))) {
    if (Facts* f = driver(code, QStringLiteral("NobatSh"))) ++f->night_rows;
  }
  {
    QSqlQuery q = db.Run(QStringLiteral("Select Code_R, RR From KarRozA where TimeI='0'"));
    while (q.next()) {
      if (Facts* f = driver(q.value(0).toString(), QStringLiteral("open service"))) f->open_services.push_back(q.value(1).toLongLong());
    }
  }
  for (const QString& code : column(QStringLiteral("Select Code From Morakhasi where DI IS NULL or DI=''"))) {
    if (Facts* f = driver(code, QStringLiteral("open leave"))) ++f->open_leaves;
  }
  for (const auto& [code, f] : facts) {
    std::vector<QString> words = f.in_words;
    words.insert(words.end(), f.out_words.begin(), f.out_words.end());
    auto all_rows = [&words](const QString& w) {
      return !words.empty() && std::all_of(words.begin(), words.end(), [&w](const QString& x) { return x == w; });
    };
    const QString who = QStringLiteral("driver %1 (%2, rows %3, services %4, leaves %5)")
                            .arg(code, f.status, QStringList(words.begin(), words.end()).join(QLatin1Char(',')))
                            .arg(f.open_services.size())
                            .arg(f.open_leaves);
    if (f.in_words.size() > 1) broken << who + QStringLiteral(": more than one in-city row");
    if (f.night_rows > 1) broken << who + QStringLiteral(": more than one night-list row");
    if (f.status == qw::kDriverReady) {
      if (!all_rows(qw::kRowWaiting)) broken << who + QStringLiteral(": ready without waiting rows only");
      if (!f.open_services.empty() || f.open_leaves != 0) broken << who + QStringLiteral(": ready with an open service or leave");
    } else if (f.status == qw::kDriverOnService) {
      if (f.open_services.size() != 1) broken << who + QStringLiteral(": on a service without exactly one open service");
      else if (f.temp != f.open_services.front()) broken << who + QStringLiteral(": Temp %1 is not his open service").arg(f.temp);
      if (!all_rows(qw::kRowOut)) broken << who + QStringLiteral(": on a service without rows all out");
      if (f.open_leaves != 0) broken << who + QStringLiteral(": on a service with an open leave");
    } else if (f.status == qw::kDriverAbsent) {
      if (!words.empty()) broken << who + QStringLiteral(": absent with day-queue rows");
      if (!f.open_services.empty() || f.open_leaves != 0) broken << who + QStringLiteral(": absent with an open service or leave");
    } else if (f.status == qw::kRowLeave) {
      if (f.open_leaves != 1) broken << who + QStringLiteral(": on leave without exactly one open leave");
      if (!all_rows(qw::kRowLeave)) broken << who + QStringLiteral(": on leave without rows all on leave");
      if (!f.open_services.empty()) broken << who + QStringLiteral(": on leave with an open service");
    } else {
      broken << who + QStringLiteral(": unknown status");
    }
  }
  if (layout == QueueLayout::kOnePart && db.Exists(QStringLiteral("Select 1 From InputC"))) {
    broken << QStringLiteral("one-part layout with in-city rows");
  }
  for (const QString& rr : column(QStringLiteral("Select RR From KarRozA GROUP BY RR HAVING count(*) > 1"))) {
    broken << QStringLiteral("RR %1 is not unique").arg(rr);
  }
  for (const QString& r : column(QStringLiteral("Select Tarekh || ' ' || R From KarRozA GROUP BY Tarekh, R HAVING count(*) > 1"))) {
    broken << QStringLiteral("service number %1 is not unique in its day").arg(r);
  }
  // A service still on the road is never settled: its final figures would count nowhere.
  for (const QString& rr : column(QStringLiteral("Select RR From KarRozA where TimeI='0' and Tas=1"))) {
    broken << QStringLiteral("service RR %1 is settled while still on the road").arg(rr);
  }
  for (const char* calls : {"Log", "Arshive"}) {
    for (const QString& r : column(QStringLiteral("Select DateT || ' ' || R From %1 GROUP BY DateT, R HAVING count(*) > 1")
                                       .arg(QLatin1String(calls)))) {
      broken << QStringLiteral("call number %1 is not unique in its day in %2").arg(r, QLatin1String(calls));
    }
  }
  for (const QString& c : column(QStringLiteral("Select Code From R_AS GROUP BY Code HAVING count(*) > 1"))) {
    broken << QStringLiteral("driver code %1 is not unique").arg(c);
  }
  return broken.join(QLatin1Char('\n'));
}

// The stored balance of every driver (R_AS.Komo, Malek) is what his account window shows: the net
// of the listed services and its direction ("تسويه حساب شده" for 0; a new driver's blank word with
// 0 reads the same). Every broken driver, one per line; empty when all agree.
inline QString CheckBalancesAgree(const Database& db) {
  QStringList broken;
  QSqlQuery q = db.Run(QStringLiteral("Select Code, Komo, Malek From R_AS ORDER BY R"));
  struct Stored {
    QString code;
    qint64 amount;
    QString direction;
  };
  std::vector<Stored> drivers;
  while (q.next()) drivers.push_back({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString()});
  q.finish();
  for (const Stored& d : drivers) {
    const DriverAccount shown = ReadDriverAccount(db, d.code);
    const QString direction = shown.bad_amount      ? QStringLiteral("unreadable")
                              : shown.net == 0      ? words::kMalekSettled
                              : shown.pay_to_driver ? words::kMalekAgencyOwes
                                                    : words::kMalekDriverOwes;
    // A driver added and never recomputed has no direction word yet: with 0 he owes nothing.
    const QString stored_direction =
        d.direction.isEmpty() && d.amount == 0 ? QString(words::kMalekSettled) : d.direction;
    if (shown.bad_amount || shown.net != d.amount || direction != stored_direction) {
      broken << QStringLiteral("driver %1: stored %2 %3, the account window shows %4 %5")
                    .arg(d.code)
                    .arg(d.amount)
                    .arg(d.direction)
                    .arg(shown.net)
                    .arg(direction);
    }
  }
  return broken.join(QLatin1Char('\n'));
}

}  // namespace cabdesk::testing
