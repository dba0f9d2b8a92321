// The two registers on a yearly file of realistic size: 100,000 customers and 500 drivers.
//   1. Each keystroke in the customer list's search box: SearchCustomers (the six-step cascade)
//      followed by the statement the list runs, up to the grid model's first fetch; the fetch of
//      the remaining rows, which the window also does, is reported beside it.
//      Target: 95th percentile under 50 ms.
//   2. Opening the driver list: the five counters of the status board and the list of the
//      opening purpose loaded into the grid model. Target: under 100 ms.
// Prints the figures, the machine and the command line. Exit code 1 when a target is missed.
//   bench_registers [customers] [rounds] [keystrokes: at most this many, evenly spread]
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "customers/customers.h"
#include "data/database.h"
#include "drivers/driver_register.h"
#include "drivers/driver_words.h"

using namespace cabdesk;

namespace {

// Turns a UTF-8 literal into a QString; the word lists below are stored as UTF-8.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Stored texts use the Arabic ي and ك as the old program wrote them; some rows were typed on a
// Persian keyboard (ی, ک). The searches fold both forms.
QString PersianForms(QString s) {
  // s is a by-value copy, so replace changes only the copy, which is then returned.
  return s.replace(QChar(0x064A), QChar(0x06CC)).replace(QChar(0x0643), QChar(0x06A9));
}

// Word pools drawn from at random. With the fixed seed below, the same arguments produce the same
// file.
const char* const kNames[] = {
    "علي",   "محمد",  "حسين",   "رضا",    "مهدي",   "احمد",   "حسن",    "مرتضي", "ابراهيم", "جواد",
    "مجيد",  "سعيد",  "ناصر",   "فاطمه",  "زهرا",   "مريم",   "معصومه", "سكينه", "زينب",    "نرگس",
    "ليلا",  "سارا",  "كبري",   "صغري",   "محمدرضا", "عليرضا", "اكبر",   "اصغر",  "مصطفي",   "كاظم",
    "امير",  "بهروز", "فرهاد",  "شهرام",  "پروين",  "مينا",   "نسرين",  "ژاله",  "گلناز",   "كورش",
    "حميد",  "داوود", "يوسف",   "منصور",  "اشرف",   "طاهره",  "شيرين",  "بهناز", "هادي",    "ياسر"};
const char* const kFamilies[] = {
    "كريمي",  "محمدي",  "حسيني",  "احمدي",  "رضايي",  "موسوي",  "جعفري",  "صادقي",  "كاظمي",  "رحيمي",
    "نوري",   "قاسمي",  "عباسي",  "حيدري",  "يزدي",   "تهراني", "اصفهاني", "شيرازي", "نجفي",   "هاشمي",
    "طاهري",  "ابراهيمي", "اكبري", "سلطاني", "زماني",  "بهرامي", "فرهادي", "نيكنام", "پورمحمد", "قرباني",
    "ملكي",   "باقري",  "مرادي",  "رستمي",  "اميري",  "خسروي",  "شريفي",  "صالحي",  "كرماني", "مشهدي"};
// Half of the entries are empty, so about half of the generated families get no ending.
const char* const kFamilyEndings[] = {"", "", "", "", "", "پور", "نژاد", "زاده", "فر", "نيا"};
const char* const kStreets[] = {
    "خيابان آزادي", "خيابان انقلاب", "بلوار كشاورز", "ميدان ونك", "خيابان ولي عصر", "شهرك غرب", "نارمك",
    "تهرانپارس",    "پونك",          "سعادت آباد",   "جنت آباد",  "خيابان شريعتي",   "يوسف آباد", "ستارخان",
    "صادقيه",       "اكباتان",       "شهران",        "پاسداران",  "نياوران",         "تجريش",     "خيابان دماوند",
    "خيابان پيروزي", "مجيديه",       "هفت حوض",      "بلوار فردوس", "خيابان جمهوري", "امير آباد",  "گيشا",
    "شهرك اكباتان", "خيابان مطهري"};
const char* const kAlleys[] = {"بهار", "لاله", "نسترن", "ياس", "شقايق", "گلستان", "اقاقيا", "مهر",
                               "آبان", "نور",  "سپيده", "شهيد رضايي", "شهيد احمدي", "فرعي دوم"};

// A fixed seed. Every field draws from this one generator in a set order, so adding or reordering
// a Pick call changes all the data that follows.
std::mt19937 rng(20240601);
// A uniform value in 0..n-1.
int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
template <typename T, size_t N>
QString PickWord(const T (&list)[N]) { return U(list[Pick(int(N))]); }
QString Digits(int count) {
  QString s;
  for (int i = 0; i < count; ++i) s += QChar('0' + Pick(10));
  return s;
}
// A first digit from the seven in the string, then 7 random digits: 8 characters. Mobile numbers
// are a 4-digit prefix plus 7 digits: 11.
QString Landline() { return QChar("2345678"[Pick(7)]) + Digits(7); }
QString Mobile() {
  static const char* const kPrefixes[] = {"0912", "0935", "0919", "0921", "0901", "0937", "0910", "0990"};
  return QString::fromLatin1(kPrefixes[Pick(8)]) + Digits(7);
}
// Three times in ten, the text is rewritten with the Persian letter forms.
QString MaybeForms(const QString& s) { return Pick(10) < 3 ? PersianForms(s) : s; }

struct Customer {
  QString name, family, tel, tel2, address;
};

// All inserts run in one transaction, committed at the end. Second telephone 80%, third 30%,
// fourth 5%, fifth 2%, an extra unit on the address 25%. Every 997th customer is kept, so 100,000
// customers keep 100.
void FillCustomers(Database& db, int n, std::vector<Customer>& kept) {
  Transaction t(db);
  for (int i = 1; i <= n; ++i) {
    Customer c;
    c.name = MaybeForms(PickWord(kNames));
    c.family = MaybeForms(PickWord(kFamilies) + PickWord(kFamilyEndings));
    c.tel = Landline();
    c.tel2 = Pick(10) < 8 ? Mobile() : QString();
    const QString tel3 = Pick(10) < 3 ? Mobile() : QString();
    const QString tel4 = Pick(20) == 0 ? Landline() : QString();
    const QString tel5 = Pick(50) == 0 ? Mobile() : QString();
    c.address = MaybeForms(QStringLiteral("%1، كوچه %2، پلاك %3").arg(PickWord(kStreets), PickWord(kAlleys)).arg(1 + Pick(120)));
    if (Pick(4) == 0) c.address += QStringLiteral("، واحد %1").arg(1 + Pick(20));
    db.Run(QStringLiteral("insert into Customer (R, Code, Name, Family, Tel, Tel2, Tel3, Tel4, Tel5, Address, "
                          "TarekhE, MB) values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, 0)"),
           {{":P1", i},
            {":P2", QString::number(i)},
            {":P3", c.name},
            {":P4", c.family},
            {":P5", c.tel},
            {":P6", c.tel2},
            {":P7", tel3},
            {":P8", tel4},
            {":P9", tel5},
            {":P10", c.address},
            {":P11", QStringLiteral("14%1/%2/%3").arg(Pick(4), 2, 10, QLatin1Char('0'))
                         .arg(1 + Pick(12), 2, 10, QLatin1Char('0'))
                         .arg(1 + Pick(29), 2, 10, QLatin1Char('0'))}});
    if (i % 997 == 0) kept.push_back(c);
  }
  t.Commit();
}

// Statuses come out about 40% absent, 35% ready, 17% on a service and 8% on leave. Komo is 0 one
// time in three, otherwise a multiple of 1000 below 500,000.
void FillDrivers(Database& db, int n) {
  namespace w = drivers::words;
  Transaction t(db);
  for (int i = 1; i <= n; ++i) {
    // As a working day leaves them: most absent or ready, some on a service, a few on leave.
    const int roll = Pick(100);
    const QString status = roll < 40 ? w::kStatusAbsent : roll < 75 ? w::kStatusReady
                                                        : roll < 92 ? w::kStatusService
                                                                    : w::kStatusLeave;
    db.Run(QStringLiteral("insert into R_AS (R, Code, Name, Family, NP, Sh_Sh, Type, Color, Number_M, Number_G, Tel, "
                          "Tel2, Address, Num_B, TP_B, TarekhH, Vazeat, Temp, T1, T2, Komo, Malek) values (:P1, :P2, "
                          ":P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16, :P17, :P18, "
                          ":P19, :P20, :P21, :P22)"),
           {{":P1", i},
            {":P2", QString::number(100 + i)},
            {":P3", PickWord(kNames)},
            {":P4", PickWord(kFamilies)},
            {":P5", PickWord(kNames)},
            {":P6", Digits(6)},
            {":P7", U(Pick(2) ? "پرايد" : "پژو 405")},
            {":P8", U(Pick(2) ? "سفيد" : "نقره اي")},
            {":P9", QStringLiteral("%1 %2 %3").arg(Digits(2), U("ب"), Digits(3))},
            {":P10", Digits(10)},
            {":P11", Landline()},
            {":P12", Mobile()},
            {":P13", PickWord(kStreets)},
            {":P14", Digits(8)},
            {":P15", QStringLiteral("1403/%1/01").arg(1 + Pick(12), 2, 10, QLatin1Char('0'))},
            {":P16", QStringLiteral("1398/01/01")},
            {":P17", status},
            {":P18", Pick(30)},
            {":P19", QString()},
            {":P20", QString()},
            {":P21", Pick(3) == 0 ? 0 : 1000 * Pick(500)},
            {":P22", PickWord(kFamilies)}});
  }
  t.Commit();
}

// What an operator types, one keystroke after another: each entry is a whole word typed from
// its first letter, so every prefix of it is searched in turn. Persian keyboard letter forms.
std::vector<QString> TypedWords(const std::vector<Customer>& kept) {
  std::vector<QString> words = {
      U("1"), U("27"), U("4096"), U("58213"), U("99999"), U("100000"),         // codes
      U("علی"), U("محمدرضا"), U("زهرا"), U("کاظم"), U("ژاله"),                 // names
      U("کریمی"), U("رضایی پور"), U("اصفهانی"), U("نیکنام"), U("قربانی نژاد"),  // families
      U("علیکریمی"), U("زهرامحمدی"),                                          // name and family together
      U("0912"), U("0935"), U("22"), U("44"),                                  // telephone prefixes
      U("ستارخان"), U("نارمک"), U("پونک، کوچه"), U("شهرک غرب"), U("تجریش"),   // addresses
      U("خیابان ولی عصر"), U("مجیدیه")};
  // Whole telephone numbers and names of existing customers, as a caller gives them.
  for (size_t i = 0; i < kept.size() && i < 12; i += 3) {
    words.push_back(kept[i].tel);
    if (!kept[i + 1].tel2.isEmpty()) words.push_back(kept[i + 1].tel2);
    words.push_back(PersianForms(kept[i + 2].family));
  }
  return words;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Same rounded rank as the archive bench, so p = 1.0 returns the largest value and p = 0.5
  // returns index size_t(0.5*(n-1)+0.5).
  const size_t i = std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5));
  return v[i];
}

QString CpuModel() {
  QFile f(QStringLiteral("/proc/cpuinfo"));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  for (const QByteArray& line : f.readAll().split('\n')) {
    // The first "model name" line wins; "?" is returned when the file cannot be read or has no
    // such line.
    if (line.startsWith("model name")) return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
  }
  return QStringLiteral("?");
}

QString LoadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  // The first three fields of loadavg are the 1, 5 and 15 minute averages.
  return QString::fromUtf8(f.readAll().split(' ').mid(0, 3).join(' '));
}

// The grid's statement as the list windows run it: scrollable, handed to the model, whose
// setQuery makes the first fetch. Returns false when the statement failed.
bool LoadModel(const Database& db, QSqlQueryModel& model, const QString& sql, const Binds& binds) {
  QSqlQuery q(db.Connection());
  bool ok = q.prepare(sql);
  for (const auto& [name, value] : binds) q.bindValue(name, value);
  // A failed prepare or exec clears the model, so a stale list is never counted as the result. The
  // callers here ignore the returned value.
  if (!ok || !q.exec()) {
    model.clear();
    return false;
  }
  // The query is moved into the model, which owns it from here.
  model.setQuery(std::move(q));
  return true;
}

void PrintPlan(const Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.Run(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds);
  QStringList details;
  while (q.next()) details << q.value(3).toString();
  std::printf(" %s\n", qPrintable(details.join(QStringLiteral(" | "))));
}

const char* StepName(CustomerSearchStep s) {
  switch (s) {
    case CustomerSearchStep::kCode: return "code";
    case CustomerSearchStep::kName: return "name";
    case CustomerSearchStep::kFamily: return "family";
    case CustomerSearchStep::kJoinedName: return "name+family";
    case CustomerSearchStep::kTelephone: return "telephone";
    case CustomerSearchStep::kAddress: return "address";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The arguments are not clamped; the defaults are 100,000 customers, 3 rounds and no limit on
  // keystrokes.
  const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const int most_keystrokes = argc > 3 ? std::atoi(argv[3]) : 0;
  const int drivers = 500;
  const QString load_before = LoadAverage();

  QTemporaryDir dir;
  Database db(QStringLiteral("bench"));
  if (db.Create(dir.filePath(QStringLiteral("bench.sqlite"))) != OpenResult::kOk) return 2;
  QElapsedTimer fill;
  fill.start();
  std::vector<Customer> kept;
  FillCustomers(db, customers, kept);
  FillDrivers(db, drivers);
  std::printf("yearly file: %d customers, %d drivers, filled in %.1f s; SQLite %s\n", customers, drivers,
              fill.elapsed() / 1000.0, qPrintable(db.Scalar(QStringLiteral("select sqlite_version()")).toString()));

  // ---- 1. Customer list: one search per keystroke ----
  const std::vector<QString> words = TypedWords(kept);
  std::vector<QString> keystrokes;
  // Every prefix of every word is searched, except a prefix whose last character is a space:
  // "4096" gives "4", "40", "409" and "4096".
  for (const QString& word : words) {
    for (int n = 1; n <= word.size(); ++n) {
      if (word.at(n - 1) != QLatin1Char(' ')) keystrokes.push_back(word.left(n));
    }
  }
  if (most_keystrokes > 0 && size_t(most_keystrokes) < keystrokes.size()) {
    std::vector<QString> spread;
    // An even spread by index i*size/most. For 300 keystrokes and a limit of 100, indexes 0, 3, 6
    // through 297 are kept.
    for (int i = 0; i < most_keystrokes; ++i) spread.push_back(keystrokes[i * keystrokes.size() / most_keystrokes]);
    keystrokes = spread;
  }
  QSqlQueryModel model;
  std::vector<double> first_fetch, whole;
  // Times grouped by the step that answered and by typed length, with 3 standing for three
  // characters or more.
  std::map<CustomerSearchStep, std::vector<double>> by_step;
  std::map<int, std::vector<double>> by_length;
  struct Slow {
    double ms;
    QString typed;
    CustomerSearchStep step;
    int rows;
  };
  std::vector<Slow> slowest;
  for (int round = 0; round < rounds; ++round) {
    for (const QString& typed : keystrokes) {
      QElapsedTimer t;
      t.start();
      // The first-fetch time covers the cascade and setQuery's first fetch. The time after
      // draining every row is taken from the same timer.
      const CustomerSearch s = SearchCustomers(db, typed);
      LoadModel(db, model, s.query.sql, s.query.binds);
      const double ms_first = t.nsecsElapsed() / 1e6;
      while (model.canFetchMore()) model.fetchMore();  // the window reads every row
      const double ms_whole = t.nsecsElapsed() / 1e6;
      first_fetch.push_back(ms_first);
      whole.push_back(ms_whole);
      by_step[s.step].push_back(ms_first);
      by_length[std::min<int>(typed.size(), 3)].push_back(ms_first);
      // Only the last round is ranked, so each keystroke appears once among the slowest.
      if (round == rounds - 1) slowest.push_back({ms_first, typed, s.step, model.rowCount()});
    }
  }
  model.clear();
  // This p95 decides the exit code together with the driver openings.
  const double search_p95 = Percentile(first_fetch, 0.95);
  std::printf("\n1. customer list search, %zu keystrokes x %d rounds (%zu typed words, one letter at a time)\n",
              keystrokes.size(), rounds, words.size());
  std::printf("   cascade + grid's first fetch: median %.1f ms, p95 %.1f ms, max %.1f ms (target p95 < 50 ms)\n",
              Percentile(first_fetch, 0.5), search_p95, Percentile(first_fetch, 1.0));
  std::printf("   cascade + every row read, as the window does: median %.1f ms, p95 %.1f ms, max %.1f ms\n",
              Percentile(whole, 0.5), Percentile(whole, 0.95), Percentile(whole, 1.0));
  std::printf("   by the step that gave the list (first fetch):\n");
  for (const auto& [step, v] : by_step) {
    std::printf("     %-12s %4zu searches: median %6.1f ms, p95 %6.1f ms\n", StepName(step), v.size(),
                Percentile(v, 0.5), Percentile(v, 0.95));
  }
  std::printf("   by the length typed (first fetch):\n");
  for (const auto& [length, v] : by_length) {
    const long over = std::count_if(v.begin(), v.end(), [](double ms) { return ms >= 50.0; });
    std::printf("     %d%s characters %4zu searches: median %6.1f ms, p95 %6.1f ms, %ld of them 50 ms or more\n", length,
                length == 3 ? "+" : " ", v.size(), Percentile(v, 0.5), Percentile(v, 0.95), over);
  }
  // Sorted slowest first, and at most eight are printed.
  std::sort(slowest.begin(), slowest.end(), [](const Slow& a, const Slow& b) { return a.ms > b.ms; });
  std::printf("   slowest keystrokes (last round):\n");
  for (size_t i = 0; i < slowest.size() && i < 8; ++i) {
    std::printf("     %6.1f ms  \"%s\" -> %s, %d rows\n", slowest[i].ms, qPrintable(slowest[i].typed),
                StepName(slowest[i].step), slowest[i].rows);
  }
  std::printf("   query plans of the six steps, sorted / walking the order index:\n");
  for (const QString& typed : {QStringLiteral("0912"), U("کریمی")}) {
    for (int i = 1; i <= 6; ++i) {
      for (const CustomerSearchPlan plan : {CustomerSearchPlan::kSorted, CustomerSearchPlan::kOrderIndex}) {
        // The integers 1 to 6 are cast to the step type, and each step is printed under both plans
        // for a number prefix and a family.
        const CustomerQuery q = CustomerSearchQuery(CustomerSearchStep(i), typed, plan);
        std::printf("     %-12s \"%s\" %s:", StepName(CustomerSearchStep(i)), qPrintable(typed),
                    plan == CustomerSearchPlan::kSorted ? "sorted" : "walk");
        PrintPlan(db, q.sql, q.binds);
      }
    }
  }
  std::printf("   the plan SearchCustomers takes:\n");
  // Sample inputs of different kinds and lengths, each showing which step and plan SearchCustomers
  // chooses.
  for (const QString& typed : {QStringLiteral("0"), QStringLiteral("09"), QStringLiteral("091212"), U("م"), U("علیک"),
                               U("علیکریمی"), U("خ")}) {
    const CustomerSearch s = SearchCustomers(db, typed);
    std::printf("     \"%s\" -> %s, %s:", qPrintable(typed), StepName(s.step),
                s.plan == CustomerSearchPlan::kSorted ? "sorted" : "walk");
    PrintPlan(db, s.query.sql, s.query.binds);
  }

  // ---- 2. Driver list: opening it ----
  std::printf("\n2. opening the driver list (five counters + the list into the grid model)\n");
  bool drivers_ok = true;
  const std::pair<DriverWindowPurpose, const char*> purposes[] = {
      {DriverWindowPurpose::kManage, "manage (all drivers)"},
      {DriverWindowPurpose::kPickForNightQueue, "pick for night queue (absent)"},
      {DriverWindowPurpose::kPickForLeave, "pick for leave (ready)"}};
  for (const auto& [purpose, label] : purposes) {
    std::vector<double> openings;
    int shown = 0;
    DriverCounts counts;
    // Each opening times the counters, the statement and reading every row into a new model, 100
    // times per round.
    for (int i = 0; i < 100 * rounds; ++i) {
      QSqlQueryModel list;
      QElapsedTimer t;
      t.start();
      counts = CountDrivers(db);
      const DriverStatement st = DriverListStatement(purpose);
      LoadModel(db, list, st.sql, st.binds);
      while (list.canFetchMore()) list.fetchMore();
      openings.push_back(t.nsecsElapsed() / 1e6);
      shown = list.rowCount();
    }
    const double p95 = Percentile(openings, 0.95);
    // Every purpose has to keep its p95 under 100 ms for the driver targets to count as met.
    drivers_ok = drivers_ok && p95 < 100.0;
    std::printf("   %-30s %zu openings: median %.2f ms, p95 %.2f ms, max %.2f ms (target < 100 ms); %d rows\n", label,
                openings.size(), Percentile(openings, 0.5), p95, Percentile(openings, 1.0), shown);
    if (purpose == DriverWindowPurpose::kManage) {
      std::printf("   counters: ready %d, absent %d, on service %d, on leave %d, all %d\n", counts.ready, counts.absent,
                  counts.on_service, counts.on_leave, counts.all);
    }
  }
  std::printf("   query plan of a counter and of a status list:");
  PrintPlan(db, QStringLiteral("Select * From R_AS Where Vazeat=:P1 ORDER BY r"),
            {{":P1", drivers::words::kStatusReady}});

  std::printf("\nmachine: %ld processors, %s; load average before %s, after %s\n", sysconf(_SC_NPROCESSORS_ONLN),
              qPrintable(CpuModel()), qPrintable(load_before), qPrintable(LoadAverage()));
  // Echoes the arguments of this run, adding the keystroke limit only when one was given.
  std::printf("reproduce: cmake -S . -B build -G Ninja -DCABDESK_BENCH=ON && ninja -C build bench_registers && "
              "build/bench_registers %d %d%s\n",
              customers, rounds, most_keystrokes > 0 ? qPrintable(QStringLiteral(" %1").arg(most_keystrokes)) : "");
  // Exit code 1 when either target is missed.
  return search_p95 < 50.0 && drivers_ok ? 0 : 1;
}
