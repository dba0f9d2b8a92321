/*
 * Turns text typed on a Persian keyboard into the forms that are stored and searched, and builds
 * the SQL and LIKE patterns that compare a folded column with folded typed text. EscapeLike folds
 * before it escapes, so the patterns hold the same letters that FoldedColumnSql gives the column.
 */
#include "data/text_forms.h"

namespace cabdesk {

QString ToAsciiDigits(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    // Both digit blocks run 0 to 9 in order, so the offset from the block's first code is the
    // ASCII digit: U+06F5 becomes '5'.
    if (u >= 0x06F0 && u <= 0x06F9) c = QChar(u'0' + (u - 0x06F0));
    else if (u >= 0x0660 && u <= 0x0669) c = QChar(u'0' + (u - 0x0660));
  }
  return out;
}

QString FoldLetterForms(const QString& text) {
  QString out = ToAsciiDigits(text);
  for (QChar& c : out) {
    switch (c.unicode()) {
      case 0x06CC:
      case 0x0649: c = QChar(0x064A); break;
      case 0x06A9: c = QChar(0x0643); break;
      default: break;
    }
  }
  return out;
}

QString FoldedColumnSql(const QString& column) {
  QString expr = column;
  const char16_t from[] = {0x06CC, 0x0649, 0x06A9};
  const char16_t to[] = {0x064A, 0x064A, 0x0643};
  // Each pass wraps the previous expression, so U+06CC is replaced innermost and U+06A9 outermost.
  for (int i = 0; i < 3; ++i) {
    expr = QStringLiteral("replace(%1,'%2','%3')").arg(expr, QString(QChar(from[i])), QString(QChar(to[i])));
  }
  return expr;
}

static QString EscapeLike(const QString& typed) {
  QString folded = FoldLetterForms(typed);
  QString out;
  out.reserve(folded.size() + 4);
  for (const QChar c : folded) {
    // The backslash is escaped too, so a typed '\' stays literal under the callers' ESCAPE '\'.
    if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

QString LikePrefixPattern(const QString& typed) { return EscapeLike(typed) + QLatin1Char('%'); }

QString LikePatternSql(const QString& param) { return QStringLiteral("CAST(%1 AS TEXT)").arg(param); }

QString LikeContainsPattern(const QString& typed) {
  return QLatin1Char('%') + EscapeLike(typed) + QLatin1Char('%');
}

bool IsAllDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return true;
}

std::optional<std::pair<QString, QString>> PrefixRange(const QString& typed) {
  QString low = FoldLetterForms(typed);
  for (QChar& c : low) {
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
  }
  if (low.isEmpty()) return std::nullopt;
  const char16_t last = low.back().unicode();
  // Advancing U+D7FF would land in the surrogates, and a surrogate or U+FFFF has no usable
  // successor, so these give no range.
  if (last >= 0xD7FF && (last < 0xE000 || last >= 0xFFFF)) return std::nullopt;
  QString high = low;
  high.back() = QChar(char16_t(last + 1));
  return std::make_pair(low, high);
}

}  // namespace cabdesk
