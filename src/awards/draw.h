// The monthly draw: the tickets of a month (GMR_Temp, one row per point, numbered 1..N over all
// holders), the generator that draws one of them, and the winner's figures.
//
// Fairness: a ticket is drawn uniformly from 1..N by libsodium's randombytes_uniform (no modulo
// bias, a cryptographic source, never seeded from the clock). A ticket of last month's winner is
// drawn again, so every other ticket has the same chance; when no other ticket exists the draw
// says so instead of drawing forever.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

#include "awards/awards.h"

namespace cabdesk {
class Database;

// More tickets than this are refused: a point size so small would fill the disk.
inline constexpr qint64 kMaxDrawTickets = 10'000'000;

// One person holding tickets first..last.
struct TicketHolder {
  QString name;  // GMR_Temp.Name
  QString code;  // the customer code written on his tickets, or the driver code (not written)
  qint64 first = 0;
  qint64 last = 0;
  qint64 total_hundredths = 0;  // the fares counted for his tickets
  int services = 0;             // the services counted for his tickets
  qint64 Count() const { return last - first + 1; }
};

// The tickets of a month as built: what the draw and the draw record need.
struct DrawTickets {
  DrawKind kind = DrawKind::kCustomers;
  int year = 0;
  QString month;
  qint64 rials_per_point = 0;
  qint64 count = 0;  // N
  std::vector<TicketHolder> holders;  // in ticket order
  // The holder of ticket `t` (1..count); nullptr outside.
  const TicketHolder* HolderOf(qint64 t) const;
};

enum class BuildStatus {
  kBuilt,        // tickets written (possibly none: nobody reached one point)
  kNoPrize,      // "لطفا نوع جايزه را انتخاب نماييد"
  kNoPointSize,  // "لطفا امتيازات را تعيين نماييد"
  kTooMany,      // more than kMaxDrawTickets
  kFailed,       // the database refused or a fare could not be read; no ticket was written
};

struct BuildResult {
  BuildStatus status = BuildStatus::kFailed;
  DrawTickets tickets;
  QString error;
  QString cause;  // kFailed: why, in the operator's words (FailureCause), or empty
};

// Called with 0..100 while the holders are walked.
using DrawProgress = std::function<void(int percent)>;

// BuildDrawTickets: checks the month's prize of the kind and the rials per point (settings "14"
// for customers, "1" for drivers), then in one transaction empties GMR_Temp and writes one ticket
// per full point of each person, walking Customer (paid services: "شده", or settled with the
// agency, TasM 1; ticket code Code_M, name NF_M +
// " " + Family of the last service) or R_AS (all services, no code, name NF_R of the last
// service) in stored order. On any failure nothing is written and GMR_Temp is left empty.
BuildResult BuildDrawTickets(Database& db, DrawKind kind, int year, const QString& month,
                             const DrawProgress& progress = {});

// Empties GMR_Temp ("delete from GMR_Temp") and gives the tickets' space back to the disk
// (ReclaimFreeSpace, data/file_space.h; outside a transaction only). False when the database
// refused the deletion; a failed reclaim keeps the tickets deleted and is only written to the log.
bool ClearDrawTickets(Database& db);

// Where the drawn number comes from: Uniform(n) is uniform over 0..n-1.
class TicketGenerator {
 public:
  virtual ~TicketGenerator() = default;
  virtual quint32 Uniform(quint32 upper_bound) = 0;
};

// libsodium randombytes_uniform.
class SodiumTicketGenerator : public TicketGenerator {
 public:
  SodiumTicketGenerator();
  quint32 Uniform(quint32 upper_bound) override;
};

enum class DrawStatus {
  kDrawn,
  kNoTickets,         // the list is empty: nothing happens
  kNoOtherCandidate,  // every ticket belongs to last month's winner
  kFailed,            // the tickets or the services could not be read
};

struct DrawOutcome {
  DrawStatus status = DrawStatus::kFailed;
  QString excluded_name;         // last month's winner, empty when nobody is excluded
  QString excluded_code;         // his registered code, by which his tickets are known
  std::vector<qint64> redrawn;   // his tickets that came up first, in order
  qint64 ticket = 0;             // the winning ticket
  // The winner window's boxes: the ticket's name; the code of his last service of the month;
  // all his services of the month, paid or not, with their total and points.
  QString name;
  QString code;
  qint64 total_hundredths = 0;
  int services = 0;
  qint64 points = 0;
  QString error;
};

// DrawWinner: draws a ticket of `tickets` (as built, still in GMR_Temp), redrawing a ticket of last
// month's winner (known by his registered code, KM or KR: a namesake keeps his chance, and a
// blank more or less in a name changes nothing; by his name only where no code was registered), reads it from GMR_Temp and gathers the winner's services of the month.
DrawOutcome DrawWinner(const Database& db, const DrawTickets& tickets, TicketGenerator& generator);

// Hundredths of a rial as the boxes show them: "75000", or "75000.5" with a fraction.
QString AmountText(qint64 hundredths);

}  // namespace cabdesk
