/*
 * Turns raw caller-ID device output into calls. LineSplitter cuts a byte stream into lines and
 * drops any line over its length limit; the two parsers then read those lines as modem reports or
 * NCID "CID:" records. Both parsers pass the number field through NormalizeDeliveredNumber, so a
 * withheld number becomes an empty string and a field that is not a number rejects the whole line.
 * The splitter keeps a partial line and its discarding flag between feeds, so its owner calls
 * Clear whenever the stream restarts.
 */
#include "calls/caller_id_parsers.h"

#include <QRegularExpression>

#include "calls/caller_id_device.h"
#include "data/text_forms.h"

namespace cabdesk {

// Feed skips the too-long markers that FeedMarked yields, so callers see only finished lines
// within the limit.
QStringList LineSplitter::Feed(const QByteArray& bytes) {
  QStringList lines;
  for (Line& line : FeedMarked(bytes)) {
    if (!line.too_long) lines.append(std::move(line.text));
  }
  return lines;
}

std::vector<LineSplitter::Line> LineSplitter::FeedMarked(const QByteArray& bytes) {
  std::vector<Line> lines;
  for (const char c : bytes) {
    // CR and LF each end a line. For "\r\n" the LF finds pending_ empty and pushes nothing, and
    // blank lines are never reported.
    if (c == '\r' || c == '\n') {
      if (discarding_) {
        lines.push_back({QString(), true});
      } else if (!pending_.isEmpty()) {
        lines.push_back({QString::fromUtf8(pending_), false});
      }
      pending_.clear();
      discarding_ = false;
      continue;
    }
    if (discarding_) continue;
    // With max_length_ 512, the 513th byte starts discarding: the 512 kept bytes are thrown away,
    // and one too_long entry comes at the next terminator.
    if (pending_.size() >= max_length_) {
      pending_.clear();
      discarding_ = true;
      continue;
    }
    pending_.append(c);
  }
  return lines;
}

void LineSplitter::Clear() {
  pending_.clear();
  discarding_ = false;
}

std::optional<QString> NormalizeDeliveredNumber(const QString& raw) {
  QString text = ToAsciiDigits(raw.trimmed());
  static const QStringList kWithheld = {
      QStringLiteral("P"),         QStringLiteral("O"),           QStringLiteral("PRIVATE"),
      QStringLiteral("ANONYMOUS"), QStringLiteral("OUT-OF-AREA"), QStringLiteral("UNAVAILABLE"),
      QStringLiteral("-"),         QStringLiteral("NO-NUMBER")};
  // The withheld check runs on the trimmed, upper-cased text, so "private" matches too. It runs
  // before separators are removed, so "OUT-OF-AREA" and "-" still match as written.
  if (kWithheld.contains(text.toUpper())) return QString();
  static const QRegularExpression kSeparators(QStringLiteral("[ \\-.()]"));
  // For example, "(0912) 123-4567" becomes "09121234567".
  text.remove(kSeparators);
  // An international number ("+989121234567", as NCID, VoIP lines and many modems report it)
  // keeps its '+': the digits are stored as the line reported them.
  const QString digits = text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
  // Only the digits after an optional leading '+' count toward kMaxCallerNumberDigits.
  if (!IsAllDigits(digits) || digits.size() > kMaxCallerNumberDigits) return std::nullopt;
  return text;
}

ModemLine ParseModemLine(const QString& line) {
  ModemLine out;
  const QString t = line.trimmed();
  if (t == QLatin1String("OK")) {
    out.kind = ModemLine::kOk;
  } else if (t == QLatin1String("ERROR")) {
    out.kind = ModemLine::kError;
  } else {
    static const QRegularExpression kNumber(QStringLiteral("^NMBR\\s*=\\s*(.*)$"));
    const QRegularExpressionMatch m = kNumber.match(t);
    if (m.hasMatch()) {
      // A NMBR line whose value is not a number stays kOther, so it never becomes a call with a
      // garbled number.
      if (std::optional<QString> n = NormalizeDeliveredNumber(m.captured(1))) {
        out.kind = ModemLine::kCall;
        out.number = *n;
      }
    }
  }
  return out;
}

std::optional<NcidCall> ParseNcidLine(const QString& line) {
  static const QString kPrefix = QStringLiteral("CID:");
  if (!line.startsWith(kPrefix)) return std::nullopt;
  const QString body = line.mid(kPrefix.size()).trimmed();
  if (!body.startsWith(QLatin1Char('*'))) return std::nullopt;
  // "CID: *NMBR*0912*LINE*2*" splits, after its leading '*', into "NMBR", "0912", "LINE", "2" and
  // a trailing empty part.
  const QStringList parts = body.mid(1).split(QLatin1Char('*'));
  std::optional<QString> number;
  bool has_number = false;
  NcidCall call;
  // Labels and values alternate; a trailing '*' leaves one empty part at the end.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString& label = parts.at(i);
    const QString& value = parts.at(i + 1);
    if (label == QLatin1String("NMBR")) {
      has_number = true;
      // A later NMBR label overwrites an earlier one.
      number = NormalizeDeliveredNumber(value);
    } else if (label == QLatin1String("LINE")) {
      // A label that is no line number the program keeps ("POTS", "0", "250") is line 1: the
      // server's call cannot be refused, so it is kept on the first line.
      bool ok = false;
      const int n = value.trimmed().toInt(&ok);
      call.line = (ok && n >= kFirstCallerIdLine && n <= kLastCallerIdLine) ? n : 1;
    }
  }
  // A withheld number arrives as an empty string, not nullopt, so it still makes a call.
  if (!has_number || !number) return std::nullopt;
  call.number = *number;
  return call;
}

}  // namespace cabdesk
