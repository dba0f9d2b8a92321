// Reading what caller-ID devices send: lines of bytes, the modem's "NMBR = ..." report and the
// NCID server's "CID: *LABEL*value*..." lines. Anything not understood is ignored; nothing here
// ever yields half a call.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace cabdesk {

// Splits a byte stream into lines ending in CR, LF or both. A line longer than `max_length`
// bytes is dropped up to its end; an unfinished line is kept until Clear().
class LineSplitter {
 public:
  // A finished line, or the place of one that was too long (its text is then empty).
  struct Line {
    QString text;
    bool too_long = false;
  };
  explicit LineSplitter(int max_length = 512) : max_length_(max_length) {}
  int MaxLength() const { return max_length_; }
  QStringList Feed(const QByteArray& bytes);
  // As Feed, with every over-long line reported in its place once its end has come, so a source
  // that answers each line can answer that one too.
  std::vector<Line> FeedMarked(const QByteArray& bytes);
  void Clear();

 private:
  int max_length_;
  QByteArray pending_;
  bool discarding_ = false;
};

// The calling number as delivered, made ready for logging: ASCII digits, with blanks, '-', '.',
// and brackets removed; a leading '+' of an international number is kept ("+989121234567"). A withheld or unavailable number ("P", "O", "PRIVATE", "OUT-OF-AREA" ...)
// gives an empty number: the call is real, its number unknown. Anything else that is not a
// number (letters, noise, an empty field, more than kMaxCallerNumberDigits digits) gives
// std::nullopt: no call.
std::optional<QString> NormalizeDeliveredNumber(const QString& raw);

// One line from a caller-ID modem.
struct ModemLine {
  enum Kind { kOther, kOk, kError, kCall };
  Kind kind = kOther;
  QString number;  // kCall: the normalized number (empty when withheld)
};
// "OK", "ERROR", and "NMBR = 09121234567" (blanks around '=' optional). DATE, TIME and NAME
// lines and everything else are kOther.
ModemLine ParseModemLine(const QString& line);

// A call reported by an NCID server.
struct NcidCall {
  int line = 1;
  QString number;
};
// "CID: *DATE*...*TIME*...*LINE*...*NMBR*...*NAME*...*": labels in any order, unknown labels
// ignored. Other line types (CIDLOG:, HUP:, MSG:, the greeting ...) and a CID line without a
// usable NMBR give std::nullopt. LINE that is not a whole number gives line 1.
std::optional<NcidCall> ParseNcidLine(const QString& line);

}  // namespace cabdesk
