/*
 * Generates a SQLite database holding a full Jalali year of made-up agency records (destinations,
 * customers, drivers, services, settlements, leaves and calls) and caches it as a file whose name
 * is built from the generator version and the requested sizes. CachedYearFile returns an existing
 * file as it is; otherwise it creates a fresh database under a per-process temporary name, saves
 * the settings, and hands the raw sqlite3 handle to YearMaker, which writes every table inside one
 * transaction. After that it computes each driver's balance, saves the monthly prizes, closes the
 * database and renames the file into place. YearMaker draws every value from a single Rng seeded
 * with a constant and keeps its customers and drivers in memory, so later steps can refer to the
 * rows that earlier steps wrote. YearProblems runs SQL checks on such a database and returns the
 * rows that break the rules about driver status, queue rows, and open services and leaves.
 */
#include "bench/year_generator.h"

#include <sqlite3.h>

#include <QCalendar>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTime>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "accounts/driver_balance.h"
#include "accounts/driver_balance_words.h"
#include "awards/awards.h"
#include "bench/bench_support.h"
#include "calendar/jalali.h"
#include "calls/calls_words.h"
#include "data/database.h"
#include "drivers/driver_words.h"
#include "drivers/queue_words.h"
#include "services/settings_store.h"
#include "shell/program_state.h"
#include "shell/session.h"

namespace cabdesk::bench {
namespace {

// Raise it whenever the data made here changes, so older cached files are not reused.
constexpr int kGeneratorVersion = 1;

namespace qw = queue_words;

// Word lists that Rng::Word picks from uniformly. They are spelled with ي and ك, so TypedForms has
// letters to swap in about a fifth of the names and addresses.
const char* const kMaleNames[] = {"علي",  "محمد",  "حسين",  "رضا",   "مهدي",   "احمد",   "حسن",   "مرتضي",
                                  "جواد", "مجيد",  "سعيد",  "ناصر",  "محمدرضا", "عليرضا", "اكبر",  "مصطفي",
                                  "كاظم", "امير",  "بهروز", "فرهاد", "حميد",   "داوود",  "يوسف",  "منصور",
                                  "هادي", "ياسر",  "كورش",  "مسعود", "بهزاد",  "ابوالفضل", "مهران", "سجاد"};
const char* const kFemaleNames[] = {"فاطمه", "زهرا",  "مريم",  "معصومه", "سكينه", "زينب", "نرگس",  "ليلا",
                                    "سارا",  "كبري",  "پروين", "مينا",   "نسرين", "ژاله", "گلناز", "اشرف",
                                    "طاهره", "شيرين", "بهناز", "مهسا",   "نيلوفر", "الهام", "سميه",  "فرشته"};
const char* const kFamilies[] = {"كريمي",  "محمدي",  "حسيني",  "احمدي",   "رضايي",  "موسوي",  "جعفري",  "صادقي",
                                 "كاظمي",  "رحيمي",  "نوري",   "قاسمي",   "عباسي",  "حيدري",  "يزدي",   "تهراني",
                                 "اصفهاني", "شيرازي", "نجفي",   "هاشمي",   "طاهري",  "ابراهيمي", "اكبري", "سلطاني",
                                 "زماني",  "بهرامي", "فرهادي", "نيكنام",  "قرباني", "ملكي",   "باقري",  "مرادي",
                                 "رستمي",  "اميري",  "خسروي",  "شريفي",   "صالحي",  "كرماني", "مشهدي",  "توكلي"};
// Six of the twelve entries are empty, so half of all family names get no ending.
const char* const kFamilyEndings[] = {"", "", "", "", "", "", "پور", "نژاد", "زاده", "فر", "نيا", "راد"};
const char* const kStreets[] = {
    "خيابان آزادي", "خيابان انقلاب", "بلوار كشاورز", "ميدان ونك",    "خيابان ولي عصر", "شهرك غرب",
    "نارمك",        "تهرانپارس",     "پونك",         "سعادت آباد",   "جنت آباد",      "خيابان شريعتي",
    "يوسف آباد",    "ستارخان",       "صادقيه",       "اكباتان",      "شهران",         "پاسداران",
    "نياوران",      "تجريش",         "خيابان دماوند", "خيابان پيروزي", "مجيديه",       "هفت حوض",
    "بلوار فردوس",  "خيابان جمهوري", "امير آباد",    "گيشا",         "خيابان مطهري",  "ميدان رسالت"};
const char* const kAlleys[] = {"بهار", "لاله",  "نسترن", "ياس",       "شقايق",      "گلستان",  "اقاقيا",
                               "مهر",  "آبان",  "نور",   "سپيده",     "شهيد رضايي", "شهيد احمدي", "فرعي دوم"};
const char* const kPlaces[] = {"فرودگاه مهرآباد", "فرودگاه امام",  "راه آهن",       "ترمينال غرب",   "ترمينال جنوب",
                               "ترمينال شرق",     "بيمارستان ميلاد", "بازار بزرگ",    "ميدان آزادي",   "ميدان تجريش",
                               "كرج",             "شهريار",         "اسلامشهر",      "ورامين",        "دماوند",
                               "لواسان",          "پرديس",          "قم",            "قزوين",         "شمال (چالوس)"};
const char* const kCars[] = {"پرايد", "پژو 405", "سمند", "پژو پارس", "رانا", "تيبا", "پژو 206", "دنا"};
const char* const kColors[] = {"سفيد", "نقره اي", "مشكي", "خاكستري", "آلبالويي", "نوك مدادي"};
// A four-digit prefix followed by Numbers::Mobile's seven random digits gives an 11-digit mobile
// number.
const char* const kMobilePrefixes[] = {"0912", "0935", "0919", "0921", "0901", "0937", "0910", "0990", "0936", "0902"};

// Seeded with a constant, so every run draws the same sequence, and every value in the generated
// year comes from this one stream.
struct Rng {
  std::mt19937 gen{14051224};
  // Returns a value from 0 to n-1; any n of 1 or less gives 0, which also avoids a modulo by zero.
  int Pick(int n) { return n <= 1 ? 0 : int(gen() % uint32_t(n)); }
  // True when Pick(100) falls in 0..percent-1. Chance(35) holds for 35 of the 100 values,
  // Chance(100) always holds and Chance(0) never does.
  bool Chance(int percent) { return Pick(100) < percent; }
  template <typename T, size_t N>
  std::string Word(const T (&list)[N]) {
    // The array size N is deduced from the argument, so any fixed word list can be passed
    // directly.
    return list[Pick(int(N))];
  }
  // Each character is an independent digit, so the result can start with 0; callers keep it as
  // text for that reason.
  std::string Digits(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += char('0' + Pick(10));
    return s;
  }
};

// One day of the Jalali year kYear. Its position in the vector from YearDays is the day index used
// by the settlement and service code.
struct Day {
  int month = 0, day = 0;
  std::string date;  // yyyy/mm/dd
  int key = 0;       // yyyymmdd
  std::string gregorian;  // yyyy/MM/dd
};

// Enumerates months 1..12 and asks QCalendar for each month's length, so the vector has 365 or 366
// entries depending on whether the year is a leap year.
std::vector<Day> YearDays() {
  const QCalendar jalali(QCalendar::System::Jalali);
  std::vector<Day> days;
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= jalali.daysInMonth(m, kYear); ++d) {
      Day day;
      day.month = m;
      day.day = d;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", kYear, m, d);
      day.date = buf;
      // For month 5, day 7 the key is kYear*10000 + 507, so keys sort in date order.
      day.key = kYear * 10000 + m * 100 + d;
      // The QDate is built from Jalali year, month and day, and toString without a calendar
      // formats it in the Gregorian calendar, which gives the matching Gregorian date.
      day.gregorian = QDate(kYear, m, d, jalali).toString(QStringLiteral("yyyy/MM/dd")).toStdString();
      days.push_back(day);
    }
  }
  return days;
}

std::string Utf8(const QString& s) { return s.toStdString(); }

// Hours wrap at 24. For example, 1439 gives "23:59" and 1500 gives "01:00".
std::string Hhmm(int minute_of_day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minute_of_day / 60 % 24, minute_of_day % 60);
  return buf;
}
// The minute of the day is turned into a QTime so HalfDayWord can choose the word for that half of
// the day.
std::string WithHalfDay(int minute_of_day) {
  const QTime t(minute_of_day / 60 % 24, minute_of_day % 60);
  return Hhmm(minute_of_day) + " " + Utf8(HalfDayWord(t));
}
// Splits a second of the day into h:m:s. For example, 75600 becomes 21:00:00 before LongTimeText
// formats it.
std::string LongTime(int second_of_day) {
  return Utf8(LongTimeText(QTime(second_of_day / 3600 % 24, second_of_day / 60 % 60, second_of_day % 60)));
}

// Thin layer over a raw sqlite3 handle that it does not own. It keeps the last error message and
// owns every statement it prepares, finalizing all of them when it is destroyed.
class Writer {
 public:
  explicit Writer(sqlite3* h) : h_(h) {}
  bool Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(h_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      // Only the first 80 characters of the SQL go into the message. The err buffer comes from
      // sqlite3_exec and is freed here.
      error_ = QStringLiteral("%1: %2").arg(QString::fromUtf8(sql).left(80), QString::fromUtf8(err ? err : "?"));
      sqlite3_free(err);
      return false;
    }
    return true;
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h_, sql, -1, &s, nullptr) != SQLITE_OK) {
      error_ = QStringLiteral("%1: %2").arg(QString::fromUtf8(sql).left(80), QString::fromUtf8(sqlite3_errmsg(h_)));
      return nullptr;
    }
    // Registered so the destructor finalizes it. A failed prepare returns null, and every caller
    // checks for that before inserting.
    statements_.push_back(s);
    return s;
  }
  // Binds the values in order (?1, ?2, ...), steps and resets.
  template <typename... Values>
  bool Insert(sqlite3_stmt* s, const Values&... values) {
    // The fold expression binds the values left to right, so the first value goes to ?1. Overload
    // resolution then chooses the Bind for each value's type.
    int i = 0;
    (Bind(s, ++i, values), ...);
    const int rc = sqlite3_step(s);
    // Reset and clear_bindings run before the result is checked, so the statement can be reused
    // after a failed step too.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    // An insert that succeeds ends with SQLITE_DONE; any other code is treated as a failure.
    if (rc != SQLITE_DONE) {
      error_ = QStringLiteral("insert: %1").arg(QString::fromUtf8(sqlite3_errmsg(h_)));
      return false;
    }
    return true;
  }
  // Statements must be finalized before the connection closes; CachedYearFile scopes the YearMaker
  // so that this runs first.
  ~Writer() {
    for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
  }
  QString Error() const { return error_; }

 private:
  static void Bind(sqlite3_stmt* s, int i, int v) { sqlite3_bind_int(s, i, v); }
  static void Bind(sqlite3_stmt* s, int i, long long v) { sqlite3_bind_int64(s, i, v); }
  // SQLITE_TRANSIENT makes SQLite copy the text, so temporary strings passed to Insert can die
  // right after the call.
  static void Bind(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  }
  static void Bind(sqlite3_stmt* s, int i, const char* v) { sqlite3_bind_text(s, i, v, -1, SQLITE_TRANSIENT); }
  sqlite3* h_;
  QString error_;
  std::vector<sqlite3_stmt*> statements_;
};

// Kept in memory so Services and Calls can reuse each customer's name, address and numbers. The
// filled entries of tels always form a prefix from index 0.
struct CustomerFacts {
  std::string code, name, family, tel, address;
  std::string tels[5];
};

// state is the driver's status as the last day leaves it. The window fields add up the settled
// services since the driver's previous settlement and are cleared at each settlement.
struct DriverFacts {
  std::string code, name, family, display, tel2, car, color, plate;
  enum State { kAbsent, kReady, kService, kLeave } state = kAbsent;
  std::vector<int> settlement_days;  // ascending day indexes
  // Every service on or before this day index is marked settled; -1 would mean the driver has
  // none.
  int last_settlement = -1;
  // Running sums of the settlement window.
  long long window_commission = 0, window_fares = 0, window_unpaid = 0;
  int window_first = -1, window_last = -1;
};

// One set shared by customers and drivers, so no number is handed out twice. Each call keeps
// drawing until it finds a number that is not yet in the set.
struct Numbers {
  std::unordered_set<std::string> used;
  std::string Landline(Rng& r) {
    for (;;) {
      // The first digit is 2 to 8, followed by seven more, for an 8-digit number.
      std::string s = std::string(1, char('2' + r.Pick(7))) + r.Digits(7);
      if (used.insert(s).second) return s;
    }
  }
  std::string Mobile(Rng& r) {
    for (;;) {
      std::string s = r.Word(kMobilePrefixes) + r.Digits(7);
      if (used.insert(s).second) return s;
    }
  }
};

// Writes the year's tables through Writer and keeps the generated customers, drivers, destinations
// and on-service drivers as members, because later steps read what earlier ones produced.
class YearMaker {
 public:
  // Members are built in declaration order, so days_ is filled before anything that uses it.
  YearMaker(sqlite3* h, const YearSize& size) : w_(h), size_(size), days_(YearDays()) {}
  QString Error() const { return w_.Error(); }

  bool Make() {
    // A negative cache_size is in KiB in SQLite, so this is 256 MiB. Everything runs in one
    // transaction, and && stops at the first failure, leaving the transaction for the caller to
    // roll back. Destinations, Customers and Drivers must come before Services, which draws from
    // all three and finally writes the driver rows.
    return w_.Exec("PRAGMA cache_size=-262144") && w_.Exec("BEGIN") && Destinations() && Customers() && Drivers() &&
           Services() && Leaves() && Calls() && w_.Exec("COMMIT");
  }
  const std::vector<DriverFacts>& DriverList() const { return drivers_; }

 private:
  std::string PersonName(bool* female = nullptr) {
    // About 35 in 100 names are female.
    const bool f = r_.Chance(35);
    if (female) *female = f;
    return f ? r_.Word(kFemaleNames) : r_.Word(kMaleNames);
  }
  std::string Family() { return r_.Word(kFamilies) + r_.Word(kFamilyEndings); }
  // A fifth of what was typed on a Persian keyboard: ی and ک instead of ي and ك.
  std::string TypedForms(std::string s) {
    if (!r_.Chance(20)) return s;
    return Utf8(QString::fromStdString(s).replace(QChar(0x064A), QChar(0x06CC)).replace(QChar(0x0643), QChar(0x06A9)));
  }
  std::string Address() {
    // Plate numbers run from 1 to 150, and a quarter of addresses also get a unit from 1 to 20.
    std::string a = r_.Word(kStreets) + "، كوچه " + r_.Word(kAlleys) + "، پلاك " + std::to_string(1 + r_.Pick(150));
    if (r_.Chance(25)) a += "، واحد " + std::to_string(1 + r_.Pick(20));
    return TypedForms(a);
  }

  // Keeps drawing source and target pairs until size_.destinations distinct ones are inserted.
  // Codes advance only on a successful insert, so they run 1..N without gaps.
  bool Destinations() {
    sqlite3_stmt* s = w_.Prepare("insert into Target (Code, Source, Target, Price) values (?1, ?2, ?3, ?4)");
    if (!s) return false;
    std::unordered_set<std::string> pairs;
    for (int code = 1; code <= size_.destinations;) {
      const std::string source = r_.Chance(50) ? std::string("آژانس") : r_.Word(kStreets);
      const std::string target = r_.Chance(40) ? r_.Word(kPlaces) : r_.Word(kStreets) + " " + r_.Word(kAlleys);
      // Skips a pair whose source equals its target, and any pair already used.
      if (source == target || !pairs.insert(source + "|" + target).second) continue;
      const bool far = target.find("شمال") != std::string::npos || target == "قم" || target == "قزوين";
      // Far targets cost 3,000,000 to 4,900,000 in steps of 100,000; others cost 60,000 to 950,000
      // in steps of 10,000. For example, a far target with Pick(20)=19 costs 4,900,000.
      const long long price = far ? 3000000 + 100000LL * r_.Pick(20) : 60000 + 10000LL * r_.Pick(90);
      // The price is kept as a number for Services, while the table gets it as text.
      destinations_.push_back({target, price});
      if (!w_.Insert(s, code, source, target, std::to_string(price))) return false;
      ++code;
    }
    return true;
  }

  // Customers get R and Code values 1..size_.customers. These positions are what Services and
  // Calls index as 0..customers-1.
  bool Customers() {
    sqlite3_stmt* s = w_.Prepare(
        "insert into Customer (R, Code, Name, Family, Tel, Tel2, Tel3, Tel4, Tel5, Address, TarekhE, MB) "
        "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 0)");
    if (!s) return false;
    static const int kFilled[5] = {100, 60, 25, 8, 3};  // percent of customers with a 1st .. 5th number
    for (int i = 1; i <= size_.customers; ++i) {
      CustomerFacts c;
      c.code = std::to_string(i);
      c.name = TypedForms(PersonName());
      c.family = TypedForms(Family());
      for (int k = 0; k < 5; ++k) {
        // A slot is filled only if the slot before it is, so the numbers stay contiguous and later
        // slots are rarer than kFilled alone suggests. Since Chance(100) always holds, every
        // customer has a first number.
        if (!r_.Chance(kFilled[k]) || (k > 0 && c.tels[k - 1].empty())) continue;
        // The first number is a landline 70% of the time; later numbers are landlines 30% of the
        // time and mobiles otherwise.
        c.tels[k] = (k == 0 ? r_.Chance(70) : r_.Chance(30)) ? numbers_.Landline(r_) : numbers_.Mobile(r_);
      }
      c.tel = c.tels[0];
      c.address = Address();
      const Day& joined = days_[size_t(r_.Pick(int(days_.size())))];
      // For 70% of customers the year is replaced by one 1 to 6 years earlier. substr(4) keeps the
      // "/mm/dd" part of the chosen day.
      const std::string since = r_.Chance(70) ? std::to_string(kYear - 1 - r_.Pick(6)) + joined.date.substr(4)
                                              : joined.date;
      if (!w_.Insert(s, i, c.code, c.name, c.family, c.tels[0], c.tels[1], c.tels[2], c.tels[3], c.tels[4], c.address,
                     since)) {
        return false;
      }
      customers_.push_back(std::move(c));
    }
    return true;
  }

  // Driver codes run from 101 to 100+n, and R_AS and Morakhasi store them as integers.
  bool Drivers() {
    const int n = size_.drivers;
    for (int i = 1; i <= n; ++i) {
      DriverFacts d;
      d.code = std::to_string(100 + i);
      d.name = PersonName();
      d.family = Family();
      d.display = d.name + " " + d.family;
      d.tel2 = numbers_.Mobile(r_);
      d.car = r_.Word(kCars);
      d.color = r_.Word(kColors);
      d.plate = r_.Digits(2) + " ب " + r_.Digits(3) + " ايران " + r_.Digits(2);
      const int roll = r_.Pick(100);
      // roll 0..29 gives ready, 30..39 on service, 40..43 on leave and 44..99 absent, or 30, 10, 4
      // and 56 in 100.
      d.state = roll < 30 ? DriverFacts::kReady : roll < 40 ? DriverFacts::kService
                                              : roll < 44 ? DriverFacts::kLeave
                                                          : DriverFacts::kAbsent;
      // A settlement every three to five weeks, the first in the first month.
      for (int day = r_.Pick(30); day < int(days_.size()); day += 21 + r_.Pick(15)) d.settlement_days.push_back(day);
      // The first settlement falls in days 0..29 and each later one 21 to 35 days after the
      // previous. The last of these is the cutoff for marking services settled.
      d.last_settlement = d.settlement_days.empty() ? -1 : d.settlement_days.back();
      drivers_.push_back(std::move(d));
    }
    // Every on-service driver needs a service of the last day left open.
    for (size_t i = 0; i < drivers_.size(); ++i) {
      // Indexes go in driver order; the open services at the end of the last day are assigned to
      // these drivers in this same order.
      if (drivers_[i].state == DriverFacts::kService) on_service_.push_back(int(i));
    }
    return true;
  }

  // R_AS, the two day queues and the night list as the last day leaves them.
  bool DriverRows(const std::vector<long long>& open_service_of, const std::vector<std::string>& open_departure,
                  const std::vector<std::string>& open_customer) {
    // Called at the end of Services, because the Temp, T1 and T2 columns need each on-service
    // driver's open service number, departure time and customer.
    sqlite3_stmt* s = w_.Prepare(
        "insert into R_AS (R, Code, Name, Family, NP, Sh_Sh, Type, Color, Number_M, Number_G, Tel, Tel2, Address, "
        "Num_B, TP_B, TarekhH, Vazeat, Temp, T1, T2, Komo, Malek) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
        "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, '0', ?21)");
    sqlite3_stmt* in = w_.Prepare("insert into InputC (R, Nobat, Code, NF, Vazeat, Sh) values (?1, ?2, ?3, ?4, ?5, ?6)");
    sqlite3_stmt* out = w_.Prepare("insert into OutPutC (R, Nobat, Code, NF, Vazeat, Sh) values (?1, ?2, ?3, ?4, ?5, ?6)");
    sqlite3_stmt* night = w_.Prepare("insert into NobatSh (R, Nobat, Code, NF) values (?1, ?2, ?3, ?4)");
    if (!s || !in || !out || !night) return false;
    const std::string ready = Utf8(qw::kDriverReady), service = Utf8(qw::kDriverOnService),
                      absent = Utf8(qw::kDriverAbsent), leave = Utf8(drivers::words::kStatusLeave);
    const std::string settled = Utf8(qw::kSettled), kind = Utf8(qw::kTurnKind);
    int in_r = 0, out_r = 0, night_r = 0;
    for (size_t i = 0; i < drivers_.size(); ++i) {
      const DriverFacts& d = drivers_[i];
      const std::string status = d.state == DriverFacts::kReady     ? ready
                                 : d.state == DriverFacts::kService ? service
                                 : d.state == DriverFacts::kLeave   ? leave
                                                                    : absent;
      const bool insured = r_.Chance(90);
      // 90% of drivers get an end date of the fifteenth of month 6 of next year; the rest get the
      // fifteenth of month 3 of this year.
      const std::string insurance_end =
          std::to_string(insured ? kYear + 1 : kYear) + "/" + (insured ? "06" : "03") + "/15";
      // 0 for every driver without an open service; T1 and T2 are then left empty.
      const long long temp = open_service_of[i];
      if (!w_.Insert(s, std::stoi(d.code), d.code, d.name, d.family, PersonName(), r_.Digits(6 + r_.Pick(5)), d.car,
                     d.color, d.plate, r_.Digits(10), numbers_.Landline(r_), d.tel2, Address(),
                     r_.Digits(6) + "." + r_.Digits(4), insurance_end,
                     std::to_string(kYear - 1 - r_.Pick(10)) + "/0" + std::to_string(1 + r_.Pick(9)) + "/10", status,
                     temp, temp ? open_departure[i] : std::string(), temp ? open_customer[i] : std::string(),
                     settled)) {
        return false;
      }
      // Absent drivers get no day-queue rows, which YearProblems requires. Each has a 10% chance
      // of joining the night list, capped at 20 rows numbered from 1.
      if (d.state == DriverFacts::kAbsent) {
        if (night_r < 20 && r_.Chance(10)) {
          ++night_r;
          if (!w_.Insert(night, night_r, std::to_string(night_r), d.code, d.display)) return false;
        }
        continue;
      }
      // Every driver who is not absent gets exactly one InputC row and, 30% of the time, also an
      // OutPutC row, both carrying the word for the driver's state.
      const std::string row_word = d.state == DriverFacts::kReady     ? Utf8(qw::kRowWaiting)
                                   : d.state == DriverFacts::kService ? Utf8(qw::kRowOut)
                                                                      : Utf8(qw::kRowLeave);
      ++in_r;
      if (!w_.Insert(in, in_r, std::to_string(in_r), d.code, d.display, row_word, kind)) return false;
      if (r_.Chance(30)) {
        ++out_r;
        if (!w_.Insert(out, out_r, std::to_string(out_r), d.code, d.display, row_word, kind)) return false;
      }
    }
    return true;
  }

  // Spreads size_.services over the days, assigns drivers, customers and prices, writes the
  // settlement rows at the end of each day, and finally writes the driver rows.
  bool Services() {
    sqlite3_stmt* s = w_.Prepare(
        "insert into KarRozA (RR, R, Tarekh, TK, Sal, Mah, Roz, Timeo, TimeI, TarekhI, DTO, TMO, DTI, TMI, TKS, TKM, "
        "Code_M, NF_M, Family, Tel, Address, Address2, Target, PriceM, TimeT, PriceT, et, B, MB, Price, DKomo, Komo, "
        "Code_R, NF_R, NF_RD, TelR, Type, Color, Number_M, Pardakht, Tas, SM) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
        "?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, '', ?22, ?23, ?24, ?25, ?26, ?27, ?28, "
        "?29, ?30, ?31, ?32, ?33, '', ?34, ?35, ?36, ?37, ?38, ?39, ?40)");
    sqlite3_stmt* settlement = w_.Prepare(
        "insert into DateKomo (R, Name, Date1, Date2, MK, GK, Date3, Timetsv, P_beR, D_asR) values (?1, ?2, ?3, ?4, "
        "?5, ?6, ?7, ?8, ?9, ?10)");
    if (!s || !settlement) return false;
    const std::string paid = Utf8(words::kPardakhtPaid), unpaid = Utf8(words::kPardakhtUnpaid);
    const int day_count = int(days_.size());
    const int n = size_.services;
    std::vector<long long> open_service_of(drivers_.size(), 0);
    std::vector<std::string> open_departure(drivers_.size()), open_customer(drivers_.size());
    // Regular customers take most services; a few firms take a tenth.
    const int firms = std::min(20, size_.customers);
    const int regulars = std::max(1, size_.customers / 20);
    long long rr = 0;
    int settlement_r = 0;
    for (int day = 0; day < day_count; ++day) {
      const Day& dd = days_[size_t(day)];
      // Floor division makes the daily counts add up to exactly n. With n=12000 over 365 days, day
      // 0 gets 32 services and day 1 gets 65-32=33.
      const long long from = (long long)n * day / day_count, to = (long long)n * (day + 1) / day_count;
      const int count = int(to - from);
      const bool last_day = day == day_count - 1;
      // On the last day the final on_service_.size() services stay open, one for each on-service
      // driver.
      const int open_from = last_day ? count - int(on_service_.size()) : count;
      for (int k = 0; k < count; ++k) {
        ++rr;
        const bool open = k >= open_from;
        // Open services go to the on-service drivers in turn; every other service goes to a random
        // driver.
        const size_t di = open ? size_t(on_service_[size_t(k - open_from)]) : size_t(r_.Pick(int(drivers_.size())));
        DriverFacts& d = drivers_[di];
        const int roll = r_.Pick(100);
        // 10% of services go to one of the first `firms` customers, 60% to one of the first
        // customers/20, and 30% to any customer.
        const int ci = roll < 10 ? r_.Pick(firms) : roll < 70 ? r_.Pick(regulars) : r_.Pick(size_.customers);
        const CustomerFacts& c = customers_[size_t(ci)];
        const auto& [target, price_m] = destinations_[size_t(r_.Pick(int(destinations_.size())))];
        // The day's services leave from 06:00 to 23:30 in order; each takes 10 to 130 minutes.
        const int departure = 360 + int((long long)k * 1050 / std::max(1, count));
        const int minutes = 10 + r_.Pick(120);
        // Clamped at 23:59 so the return time stays on the same day.
        const int back = std::min(departure + minutes, 24 * 60 - 1);
        long long waiting_price = 0, return_price = 0;
        std::string waiting_hours = "0";
        int et = 0, b = 0;
        if (r_.Chance(8)) {
          // Waiting time is 1 to 4 half hours, written as "0.5", "1", "1.5" or "2" and priced at
          // 50,000 per half hour.
          const int half_hours = 1 + r_.Pick(4);
          waiting_hours = half_hours % 2 ? std::to_string(half_hours / 2) + ".5" : std::to_string(half_hours / 2);
          waiting_price = 50000LL * half_hours;
          et = 1 + r_.Pick(2);
        }
        if (r_.Chance(5)) {
          b = 1;
          // A return trip adds half the destination price.
          return_price = price_m / 2;
        }
        const long long price = price_m + waiting_price + return_price;
        // Fares of 1,000,000 or more pay 10%, the rest 15%. For example, 800,000 gives a
        // commission of 120,000.
        const int percent = price >= 1000000 ? 10 : 15;
        const long long commission = price * percent / 100;
        // Old fares are mostly collected; recent ones are more often still owed.
        const bool is_paid = !open && r_.Chance(day < day_count - 60 ? 97 : 85);
        // An open service is never settled, which is what the YearProblems check on TimeI='0' with
        // Tas=1 looks for.
        const bool settled = !open && day <= d.last_settlement;
        // Registration is 2 to 11 minutes before departure, and never before 00:00.
        const int registered = std::max(0, departure - 2 - r_.Pick(10));
        const std::string customer_name = c.name + " " + c.family;
        // Open services write "0" as TimeI and leave the return fields empty. YearProblems and
        // DriverRows recognise an open service by that "0".
        if (!w_.Insert(s, rr, k + 1, dd.date, dd.key, kYear, dd.month, dd.day, WithHalfDay(departure),
                       open ? std::string("0") : WithHalfDay(back), open ? std::string("0") : dd.date, dd.gregorian,
                       Hhmm(registered), open ? std::string() : dd.gregorian, open ? std::string() : Hhmm(back),
                       open ? std::string() : Hhmm(back - departure), open ? 0 : back - departure, std::stoi(c.code),
                       c.name, c.family, c.tel, c.address, target, std::to_string(price_m), waiting_hours,
                       std::to_string(waiting_price), std::to_string(et), std::to_string(b),
                       std::to_string(return_price), price, std::to_string(percent), std::to_string(commission),
                       d.code, d.display, d.tel2, d.car, d.color, d.plate, is_paid ? paid : unpaid, settled ? 1 : 0,
                       r_.Chance(90) ? 1 : 2)) {
          return false;
        }
        if (open) {
          // Remembered per driver index for DriverRows' Temp, T1 and T2.
          open_service_of[di] = rr;
          open_departure[di] = Hhmm(departure);
          open_customer[di] = customer_name;
        } else if (settled) {
          if (d.window_first < 0) d.window_first = day;
          d.window_last = day;
          d.window_commission += commission;
          d.window_fares += price;
          if (!is_paid) d.window_unpaid += price;
        }
      }
      // Settlements at the end of the day.
      for (DriverFacts& d : drivers_) {
        // A settlement row is written only on one of the driver's settlement days, and only if
        // something was settled since the last one.
        if (std::find(d.settlement_days.begin(), d.settlement_days.end(), day) == d.settlement_days.end()) continue;
        if (d.window_first < 0) continue;
        // The driver kept the cash fares: he owes the commission; the agency kept the unpaid ones.
        const long long net = d.window_commission - d.window_unpaid;
        ++settlement_r;
        // The recorded time is between 20:00:00 and 22:59:59.
        if (!w_.Insert(settlement, settlement_r, d.display, days_[size_t(d.window_first)].date,
                       days_[size_t(d.window_last)].date, std::to_string(d.window_commission),
                       std::to_string(d.window_fares), dd.date, LongTime(20 * 3600 + r_.Pick(3 * 3600)),
                       std::to_string(net < 0 ? -net : 0), std::to_string(net > 0 ? net : 0))) {
          return false;
        }
        // Resetting the window starts the next settlement's range after this day.
        d.window_first = d.window_last = -1;
        d.window_commission = d.window_fares = d.window_unpaid = 0;
      }
    }
    return DriverRows(open_service_of, open_departure, open_customer);
  }

  // Every driver gets six closed leaves. Drivers in the leave state also get one open leave on the
  // last day, with empty return fields that YearProblems counts as open.
  bool Leaves() {
    sqlite3_stmt* s = w_.Prepare(
        "insert into Morakhasi (Code, Name, Family, \"DO\", DOI, \"TO\", DI, DII, TI, TimeK, VZ) values (?1, ?2, ?3, "
        "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    if (!s) return false;
    const std::string kept = Utf8(qw::kLeaveKept), cancelled = Utf8(qw::kLeaveCancelled), open = Utf8(qw::kLeaveOpen);
    const int day_count = int(days_.size());
    for (const DriverFacts& d : drivers_) {
      // About six leaves a year, each back the same day.
      for (int i = 0; i < 6; ++i) {
        // Pick(day_count - 1) yields 0..day_count-2, so closed leaves never fall on the last day.
        const Day& day = days_[size_t(r_.Pick(day_count - 1))];
        // Leaves start between 08:00:00 and 17:59:59 and last 10 to 99 minutes.
        const int start = 8 * 3600 + r_.Pick(10 * 3600);
        const int minutes = 10 + r_.Pick(90);
        if (!w_.Insert(s, std::stoi(d.code), d.name, d.family, day.date, day.key, LongTime(start), day.date, day.key,
                       LongTime(start + minutes * 60), std::to_string(minutes), r_.Chance(75) ? kept : cancelled)) {
          return false;
        }
      }
      if (d.state == DriverFacts::kLeave) {
        const Day& last = days_.back();
        if (!w_.Insert(s, std::stoi(d.code), d.name, d.family, last.date, last.key,
                       LongTime(9 * 3600 + r_.Pick(9 * 3600)), std::string(), 0, std::string(), std::string(), open)) {
          return false;
        }
      }
    }
    return true;
  }

  // Calls are spread evenly over the days the same way services are. Every call goes to Arshive,
  // and only the last day's calls also go to Log. R restarts from 1 each day, which YearProblems
  // requires to be unique within a day in Log.
  bool Calls() {
    const char* const sql =
        "insert into %s (R, Line, CodeT, DateT, TimeT, TelT, NameT, FamilyT, AddT) values (?1, ?2, ?3, ?4, ?5, ?6, "
        "?7, ?8, ?9)";
    char buf[256];
    // The same insert template is used for both tables, with the table name filled into %s.
    std::snprintf(buf, sizeof buf, sql, "Arshive");
    sqlite3_stmt* archive = w_.Prepare(buf);
    std::snprintf(buf, sizeof buf, sql, "Log");
    sqlite3_stmt* log = w_.Prepare(buf);
    if (!archive || !log) return false;
    const std::string unknown = Utf8(calls_words::kUnknownCaller);
    const int day_count = int(days_.size());
    const long long n = size_.archived_calls;
    const int regulars = std::max(1, size_.customers / 20);
    for (int day = 0; day < day_count; ++day) {
      const Day& dd = days_[size_t(day)];
      const int count = int(n * (day + 1) / day_count - n * day / day_count);
      const bool last_day = day == day_count - 1;
      for (int k = 0; k < count; ++k) {
        // Calls are spaced from 06:00 across 64,800 seconds (18 hours) in order.
        const int second = 6 * 3600 + int((long long)k * 64800 / std::max(1, count));
        const int line = 1 + r_.Pick(4);
        std::string code, name, family, address, received, logged;
        // 75% of calls come from a known customer, 60% of those from the regular group.
        if (r_.Chance(75)) {
          const CustomerFacts& c = customers_[size_t(r_.Chance(60) ? r_.Pick(regulars) : r_.Pick(size_.customers))];
          int which = 0;
          while (which < 4 && !c.tels[which + 1].empty() && r_.Chance(30)) ++which;
          const std::string& tel = c.tels[which];
          code = c.code;
          name = c.name;
          family = c.family;
          address = c.address;
          // An 8-digit landline is received with "021" in front, 11 characters in all. The logged
          // form keeps the 8 digits, while a mobile is logged as its last 10 digits.
          received = tel.size() == 8 ? "021" + tel : tel;
          logged = tel.size() == 8 ? tel : tel.substr(tel.size() - 10);
        } else {
          // Unknown callers are not entered in Numbers, so their numbers are not checked against
          // the ones already handed out.
          received = r_.Chance(50) ? "021" + std::string(1, char('2' + r_.Pick(7))) + r_.Digits(7)
                                   : r_.Word(kMobilePrefixes) + r_.Digits(7);
          // received[1] is '2' only for the "021…" form, which keeps 8 digits; a mobile starts
          // "09" and keeps 10.
          logged = received.substr(received.size() - (received[1] == '2' ? 8 : 10));
          name = unknown;
        }
        if (!w_.Insert(archive, k + 1, line, code, dd.date, LongTime(second), received, name, family, address)) {
          return false;
        }
        if (last_day && !w_.Insert(log, k + 1, line, code, dd.date, LongTime(second), logged, name, family, address)) {
          return false;
        }
      }
    }
    return true;
  }

 private:
  Writer w_;
  YearSize size_;
  std::vector<Day> days_;
  Rng r_;
  Numbers numbers_;
  std::vector<std::pair<std::string, long long>> destinations_;
  std::vector<CustomerFacts> customers_;
  std::vector<DriverFacts> drivers_;
  // Indexes into drivers_ of the drivers whose state is kService, in ascending order.
  std::vector<int> on_service_;
};

// The settings row as an agency fills it in the settings window.
bool SaveSettings(Database& db) {
  // Loads the saved form first, so only the fields set below change. The numbered digit entries
  // are overwritten with fixed values.
  ProgramState state;
  SettingsForm form = LoadSettingsForm(db);
  const std::pair<const char*, const char*> digits[] = {
      {"1", "500000"},  {"2", "15"},      {"3", "1500000"}, {"4", "120000"}, {"5", "200000"},
      {"6", "50"},      {"7", "40"},      {"8", "2500000"}, {"9", "300000"}, {"10", "400000"},
      {"11", "350000"}, {"14", "10000"},  {"15", "3000000"}, {"16", "1000000"}, {"21", "60"}};
  for (const auto& [field, value] : digits) form.digits[QString::fromLatin1(field)] = QString::fromLatin1(value);
  form.printout = 2;
  form.call_list = 0;
  form.queue_layout = 0;
  form.company_name = QString::fromUtf8("آژانس تاكسي تلفني آزادي");
  form.tel = QStringLiteral("02166001234");
  form.address = QString::fromUtf8("تهران، خيابان آزادي، پلاك 120");
  return SaveSettingsForm(db, state, form);
}

// Saves the same two prizes for each of the 12 month names, and registers a customer winner for
// the first 11.
bool SavePrizesAndWinners(Database& db) {
  const QStringList months = AwardMonthNames();
  for (int m = 0; m < 12; ++m) {
    if (!SavePrizes(db, kYear, months.at(m), QString::fromUtf8("تلويزيون"), QString::fromUtf8("يك سكه طلا"))) {
      return false;
    }
    if (m == 11) continue;  // the last month is not drawn yet
    // The figures follow from the month index. For m=0 they are "7", "120", "31" and "1200000";
    // for m=10 they are "137", "130", "41" and "1300000".
    WinnerFigures winner{QString::fromUtf8("مشتري برنده ماه ") + QString::number(m + 1), QString::number(7 + m * 13),
                         QString::number(120 + m), QString::number(31 + m), QString::number(1200000 + m * 10000)};
    if (!RegisterWinner(db, DrawKind::kCustomers, kYear, months.at(m), winner)) return false;
  }
  return true;
}

// QuickYear gives "year-v1-3000c-60d-12000s-30000a.sqlite". Any change to the generator version or
// to one of these four sizes gives a new name.
QString FileNameFor(const YearSize& s) {
  return QStringLiteral("year-v%1-%2c-%3d-%4s-%5a.sqlite")
      .arg(kGeneratorVersion)
      .arg(s.customers)
      .arg(s.drivers)
      .arg(s.services)
      .arg(s.archived_calls);
}

// Deletes the database and its journal and WAL files; a file that does not exist is just not
// removed.
void RemoveFileAndSidecars(const QString& f) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(f + QLatin1String(suffix));
}

}  // namespace

// Runs each check query, binding only the placeholders that its SQL contains, and reports up to
// five offending keys per check as "what: a, b". An empty list means no check found a problem.
QStringList YearProblems(const Database& db) {
  const Binds words = {{QStringLiteral(":P1"), qw::kDriverReady},   {QStringLiteral(":P2"), qw::kDriverOnService},
                       {QStringLiteral(":P3"), qw::kDriverAbsent},  {QStringLiteral(":P4"), drivers::words::kStatusLeave},
                       {QStringLiteral(":P5"), qw::kRowWaiting},    {QStringLiteral(":P6"), qw::kRowOut},
                       {QStringLiteral(":P7"), qw::kRowLeave}};
  // A driver's day-queue rows, and whether every one of them carries the word `w`.
  const QString rows = QStringLiteral("(select Code, Vazeat from InputC union all select Code, Vazeat from OutPutC)");
  // Builds a condition that holds only when the driver has at least one day-queue row and none of
  // them has a word other than w. w is a placeholder name such as ":P5", which the loop below
  // binds.
  auto only = [&rows](const char* w) {
    return QStringLiteral("(exists(select 1 from %1 q where q.Code=r.Code) and not exists(select 1 from %1 q where "
                          "q.Code=r.Code and q.Vazeat<>%2))")
        .arg(rows, QLatin1String(w));
  };
  // Counts the driver's services whose TimeI is '0', which is how Services marks one as open.
  const QString open_services = QStringLiteral("(select count(*) from KarRozA k where k.Code_R=r.Code and k.TimeI='0')");
  // Matches leaves by R_AS.R, which DriverRows sets to the numeric driver code; a leave with no DI
  // is open.
  const QString open_leaves =
      QStringLiteral("(select count(*) from Morakhasi m where m.Code=r.R and (m.DI is null or m.DI=''))");
  const std::pair<const char*, QString> checks[] = {
      {"ready without only waiting rows, or with an open service or leave",
       QStringLiteral("select Code from R_AS r where Vazeat=:P1 and (not %1 or %2>0 or %3>0)")
           .arg(only(":P5"), open_services, open_leaves)},
      {"on a service without one open service (Temp), rows all out, no leave",
       QStringLiteral("select Code from R_AS r where Vazeat=:P2 and (not %1 or %2<>1 or %3>0 or not exists(select 1 "
                      "from KarRozA k where k.RR=r.Temp and k.Code_R=r.Code and k.TimeI='0'))")
           .arg(only(":P6"), open_services, open_leaves)},
      {"absent with day-queue rows, an open service or leave",
       QStringLiteral("select Code from R_AS r where Vazeat=:P3 and (exists(select 1 from %1 q where q.Code=r.Code) or "
                      "%2>0 or %3>0)")
           .arg(rows, open_services, open_leaves)},
      {"on leave without one open leave, rows all on leave, no service",
       QStringLiteral("select Code from R_AS r where Vazeat=:P4 and (not %1 or %2>0 or %3<>1)")
           .arg(only(":P7"), open_services, open_leaves)},
      {"a status word no driver may have",
       QStringLiteral("select Code from R_AS where Vazeat not in (:P1, :P2, :P3, :P4)")},
      {"more than one in-city row", QStringLiteral("select Code from InputC group by Code having count(*)>1")},
      {"RR not unique", QStringLiteral("select RR from KarRozA group by RR having count(*)>1")},
      {"service number not unique in its day",
       QStringLiteral("select Tarekh || ' ' || R from KarRozA group by Tarekh, R having count(*)>1")},
      {"a service on the road is settled", QStringLiteral("select RR from KarRozA where TimeI='0' and Tas=1")},
      {"call number not unique in its day",
       QStringLiteral("select DateT || ' ' || R from Log group by DateT, R having count(*)>1")},
      {"driver code not unique", QStringLiteral("select Code from R_AS group by Code having count(*)>1")},
  };
  QStringList problems;
  for (const auto& [what, sql] : checks) {
    Binds binds;
    for (const auto& b : words) {
      if (sql.contains(b.first)) binds.push_back(b);
    }
    QSqlQuery q = db.Run(sql, binds);
    QStringList found;
    while (q.next() && found.size() < 5) found << q.value(0).toString();
    if (!found.isEmpty()) problems << QStringLiteral("%1: %2").arg(QString::fromUtf8(what), found.join(QStringLiteral(", ")));
  }
  return problems;
}

YearSize FullYear() { return YearSize{}; }

// Smaller counts for a shorter run; the file name differs, so each size gets its own cache file.
YearSize QuickYear() {
  YearSize s;
  s.customers = 3000;
  s.drivers = 60;
  s.services = 12000;
  s.archived_calls = 30000;
  s.destinations = 80;
  return s;
}

QString LastDayOfYear() {
  const QCalendar jalali(QCalendar::System::Jalali);
  // Gives the year's last day in the same "yyyy/12/dd" form as Day::date, with the day 29 or 30
  // depending on whether the year is a leap year.
  return QStringLiteral("%1/12/%2").arg(kYear).arg(jalali.daysInMonth(12, kYear));
}

// Returns the cached path if the file already exists, without checking its contents. error must
// not be null. made and seconds are set only when the file is built by this call, and on failure
// the result is empty and error is set.
QString CachedYearFile(const QString& cache_folder, const YearSize& size, QString* error, bool* made,
                       double* seconds) {
  if (made) *made = false;
  error->clear();
  const QString path = QDir(cache_folder).filePath(FileNameFor(size));
  if (QFileInfo::exists(path)) return path;
  if (!QDir().mkpath(cache_folder)) {
    *error = QStringLiteral("cannot make the folder %1").arg(cache_folder);
    return {};
  }
  QElapsedTimer timer;
  timer.start();
  // A name of this process's own: two runs making the same year at once do not meet.
  const QString part = path + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
  RemoveFileAndSidecars(part);  // left by an interrupted generation
  {
    // Scoped so the Database is destroyed before the WAL check and the rename below.
    Database db(QStringLiteral("year_generator"));
    QString detail;
    if (!CreateFirstDatabase(db, part, QString::fromLatin1(kAdminName), QString::fromLatin1(kAdminPassword), &detail)) {
      *error = QStringLiteral("cannot create %1: %2").arg(part, detail);
      return {};
    }
    // YearMaker inserts through the raw handle with its own prepared statements, on the same
    // connection as db.
    sqlite3* h = HandleOf(db.Connection());
    if (!h) {
      *error = QStringLiteral("the QSQLITE driver gives no sqlite3 handle");
      return {};
    }
    std::vector<QString> driver_codes;
    {
      // The maker's prepared statements are finalized at the end of this block, before any
      // close: a connection with statements left open is not closed and keeps its log.
      YearMaker maker(h, size);
      if (!SaveSettings(db) || !maker.Make()) {
        *error = QStringLiteral("filling the year failed: %1").arg(maker.Error());
        // Ends the transaction that Make left open when it stopped at a failure.
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
      }
      // Codes are copied out before the maker and its drivers go away at the end of the block.
      for (const DriverFacts& d : maker.DriverList()) driver_codes.push_back(QString::fromStdString(d.code));
    }
    if (!error->isEmpty()) {
      db.Close();
      RemoveFileAndSidecars(part);
      return {};
    }
    // Each driver's balance as the program computes it from his open services.
    try {
      // Runs after the commit, so each balance is computed from the services written above. A
      // DbError stops the loop and is reported as the error.
      for (const QString& code : driver_codes) UpdateDriverBalance(db, code);
    } catch (const DbError& e) {
      *error = QStringLiteral("UpdateDriverBalance: %1").arg(QString::fromStdString(e.what()));
    }
    if (error->isEmpty() && !SavePrizesAndWinners(db)) *error = QStringLiteral("saving the monthly prizes failed");
    db.Close();
    if (!error->isEmpty()) {
      RemoveFileAndSidecars(part);
      return {};
    }
  }
  // A WAL file left after the close could hold committed pages that are not in the main file, and
  // the rename would carry only the main file.
  if (QFileInfo::exists(part + QStringLiteral("-wal"))) {
    *error = QStringLiteral("%1 was not closed cleanly (its log is still there)").arg(part);
    return {};
  }
  // QFile::rename does not overwrite, so it fails if another process has already put a file at
  // path.
  if (!QFile::rename(part, path)) {
    *error = QStringLiteral("cannot rename %1 to %2").arg(part, path);
    return {};
  }
  if (made) *made = true;
  // The time covers generation, balances and prizes, but not the check for an existing file.
  if (seconds) *seconds = double(timer.elapsed()) / 1000.0;
  return path;
}

}  // namespace cabdesk::bench
