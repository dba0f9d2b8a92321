#include "data/caller_number.h"

#include "data/text_forms.h"

namespace cabdesk {
namespace {

// The characters a typed telephone number may hold besides digits. '+' is read as "00".
const char* const kSeparators[] = {" ", "-", "(", ")", "/", ".", "_"};

constexpr int kKeyDigits = 10;
constexpr int kLocalDigits = 8;
constexpr int kShortLocalDigits = 7;

}  // namespace

QString NationalDigits(const QString& number) {
  QString digits;
  for (const QChar c : ToAsciiDigits(number)) {
    if (c == QLatin1Char('+')) {
      digits += QStringLiteral("00");
    } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      digits += c;
    }
  }
  if (digits.startsWith(QStringLiteral("0098"))) return digits.mid(4);
  if (digits.startsWith(QLatin1Char('0'))) return digits.mid(1);
  return digits;
}

QString StoredNumberKey(const QString& number) {
  // Exactly what StoredNumberKeySql computes: separators dropped, '+' read as "00", the prefix
  // removed, the last 10 characters kept.
  QString d = number;
  for (const char* s : kSeparators) d.remove(QLatin1String(s));
  d.replace(QLatin1Char('+'), QStringLiteral("00"));
  if (d.startsWith(QStringLiteral("0098"))) {
    d = d.mid(4);
  } else if (d.startsWith(QLatin1Char('0'))) {
    d = d.mid(1);
  }
  return d.right(kKeyDigits);
}

QStringList DeliveredNumberKeys(const QString& number) {
  const QString national = NationalDigits(number);
  QStringList keys;
  if (national.isEmpty()) return keys;
  keys << national.right(kKeyDigits);
  for (int n : {kLocalDigits, kShortLocalDigits}) {
    if (national.size() > n && !keys.contains(national.right(n))) keys << national.right(n);
  }
  return keys;
}

QString StoredNumberKeySql(const QString& column) {
  // Only ASCII digits, separators and '+' are expected in a stored number (digits are converted
  // on input); anything else stays in the key and simply matches nothing.
  QString d = QStringLiteral("coalesce(%1,'')").arg(column);
  for (const char* s : kSeparators) d = QStringLiteral("replace(%1,'%2','')").arg(d, QLatin1String(s));
  d = QStringLiteral("replace(%1,'+','00')").arg(d);
  const QString national = QStringLiteral(
                               "(CASE WHEN substr(%1,1,4)='0098' THEN substr(%1,5) "
                               "WHEN substr(%1,1,1)='0' THEN substr(%1,2) ELSE %1 END)")
                               .arg(d);
  return QStringLiteral("(CASE WHEN length(%1)>%2 THEN substr(%1,length(%1)-%3) ELSE %1 END)")
      .arg(national)
      .arg(kKeyDigits)
      .arg(kKeyDigits - 1);
}

QStringList CallerNumberIndexes() {
  QStringList list;
  const QString tels[] = {QStringLiteral("Tel"), QStringLiteral("Tel2"), QStringLiteral("Tel3"), QStringLiteral("Tel4"),
                          QStringLiteral("Tel5")};
  for (const QString& tel : tels) {
    list << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_customer_%1_key ON Customer(%2)")
                .arg(tel.toLower(), StoredNumberKeySql(tel));
  }
  return list;
}

}  // namespace cabdesk
