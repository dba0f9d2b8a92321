/*
 * Reads values from one QSettings group, which stays open from the reader's construction to its
 * destruction. Each accessor returns its fallback for a missing or empty key, and also for a value
 * it refuses. Only the first refusal is kept in problem_, as a message naming the group, key,
 * value, what is allowed and the settings file.
 */
#include "data/config_values.h"

#include <QRegularExpression>

#include "data/config_words.h"

namespace cabdesk {

// Matches a blank followed by # or ; anywhere in the value, or a value beginning with #. For
// example "north ;main" matches, but "a#b" does not.
bool HasTrailingComment(const QString& value) {
  static const QRegularExpression comment(QStringLiteral(R"re(\s[#;])re"));
  return comment.match(value).hasMatch() || value.trimmed().startsWith(QLatin1Char('#'));
}

ConfigReader::ConfigReader(QSettings& settings, const QString& group) : settings_(settings), group_(group) {
  settings_.beginGroup(group_);
}

ConfigReader::~ConfigReader() { settings_.endGroup(); }

QString ConfigReader::Raw(const QString& key, bool* present) {
  const QVariant v = settings_.value(key);
  *present = v.isValid();
  // A value with a comma reads back as a list: it is shown as it was written.
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QStringLiteral(", "));
  return v.toString().trimmed();
}

void ConfigReader::Refuse(const QString& key, const QString& value, const QString& allowed) {
  // A later refusal keeps the first message.
  if (!problem_.isEmpty()) return;
  // Latin key and value kept left to right inside the Persian text.
  problem_ = config_words::kMsgBadValue.arg(QStringLiteral("\u2066[%1] %2\u2069").arg(group_, key),
                                            QStringLiteral("\u2066") + value + QStringLiteral("\u2069"), allowed,
                                            QStringLiteral("\u2066") + settings_.fileName() + QStringLiteral("\u2069"));
}

QString ConfigReader::Choice(const QString& key, const QStringList& allowed, const QString& fallback) {
  bool present = false;
  const QString value = Raw(key, &present);
  if (!present || value.isEmpty()) return fallback;
  for (const QString& a : allowed) {
    // The comparison ignores case and returns the allowed entry in lower case: with allowed {yes,
    // no}, "Yes" gives "yes".
    if (value.compare(a, Qt::CaseInsensitive) == 0) return a.toLower();
  }
  Refuse(key, value, allowed.join(QStringLiteral("، ")));
  return fallback;
}

int ConfigReader::Number(const QString& key, int low, int high, int fallback) {
  bool present = false;
  const QString value = Raw(key, &present);
  if (!present || value.isEmpty()) return fallback;
  bool ok = false;
  // toInt fails on text such as "12abc" or "1.5"; the range is inclusive at both ends.
  const int n = value.toInt(&ok);
  if (ok && n >= low && n <= high) return n;
  Refuse(key, value, config_words::kAllowedNumber.arg(low).arg(high));
  return fallback;
}

QString ConfigReader::Text(const QString& key, const QString& fallback) {
  bool present = false;
  const QString value = Raw(key, &present);
  if (!present || value.isEmpty()) return fallback;
  if (HasTrailingComment(value)) {
    Refuse(key, value, config_words::kAllowedText);
    return fallback;
  }
  return value;
}

QString ConfigReader::Name(const QString& key, const QString& fallback) {
  bool present = false;
  const QString value = Raw(key, &present);
  if (!present || value.isEmpty()) return fallback;
  // Only ASCII letters, digits, underscores and hyphens are allowed.
  static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]+$"));
  if (!name.match(value).hasMatch()) {
    Refuse(key, value, config_words::kAllowedName);
    return fallback;
  }
  return value;
}

}  // namespace cabdesk
