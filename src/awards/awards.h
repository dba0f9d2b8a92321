// The monthly awards record (table GMR): the months, the prizes of a month, and the winners
// registered for it. Operations only; the windows are in *_window.cpp.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace cabdesk {
class Database;

// Whose draw: customers (their paid services) or drivers (all their services).
enum class DrawKind { kCustomers, kDrivers };

// The year box of every awards window.
inline constexpr int kFirstAwardYear = 1380;
inline constexpr int kLastAwardYear = 1430;

// The twelve month names in their order, as stored in GMR.Mah.
QStringList AwardMonthNames();
// 1..12 for a month name, 0 for any other text.
int AwardMonthNumber(const QString& name);

struct MonthPrizes {
  bool exists = false;  // the month has a row
  QString customer_prize;  // GM
  QString driver_prize;    // GR
};
// "Select * From GMR where Sal=:P1 and Mah=:P2": the first row's prizes, empty when there is none.
MonthPrizes LoadPrizes(const Database& db, int year, const QString& month);

// Saves the two prize texts of a month in one transaction. The month's row is edited when it
// exists, so the winners already registered for it stay; otherwise a row with Sal, Mah, GM and GR
// is added. False (nothing written) when the database refuses.
bool SavePrizes(Database& db, int year, const QString& month, const QString& customer_prize,
                const QString& driver_prize);

// A month's winner of one kind as stored: BGM/KM/TM/TSM/TKM or BGR/KR/TR/TSR/TKR, and the prize
// GM or GR.
struct WinnerRecord {
  QString prize, name, code, points, services, total;
};
// std::nullopt when the month has no row.
std::optional<WinnerRecord> LoadWinner(const Database& db, DrawKind kind, int year, const QString& month);

// What the winner window registers.
struct WinnerFigures {
  QString name;
  QString code;
  QString points;
  QString services;
  QString total;
};
// Writes the five winner fields of the kind, in one transaction, with every value bound; the
// other kind and both prizes stay. False when nothing was written (no row for the month, or the
// database refused).
bool RegisterWinner(Database& db, DrawKind kind, int year, const QString& month, const WinnerFigures& winner);

// Writes a single blank into the five winner fields of the kind (the prizes stay), in one
// transaction. False when the database refused.
bool DeleteWinner(Database& db, DrawKind kind, int year, const QString& month);

// Last month's winner of the kind as registered: the GMR row of the same year and the month one
// place earlier. nullopt for "فروردين", when there is no row, or when the winner was deleted.
std::optional<WinnerRecord> LastMonthWinner(const Database& db, DrawKind kind, int year, const QString& month);

}  // namespace cabdesk
