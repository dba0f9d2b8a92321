// The caller-ID readers on any bytes a modem or an NCID server may send: the line splitter fed in
// pieces, the modem's and NCID's line parsers and the number they deliver.
#include <QRegularExpression>

#include "calls/caller_id_parsers.h"
#include "fuzz_support.h"

using namespace cabdesk;

namespace {

// What the program logs as a number: empty (withheld) or ASCII digits, with a leading '+' kept.
bool LoggableNumber(const QString& n) {
  static const QRegularExpression kNumber(QStringLiteral("^\\+?[0-9]+$"));
  return n.isEmpty() || kNumber.match(n).hasMatch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartQt();
  if (size == 0) return 0;
  // The first byte sets the line length limit and where the stream is cut into reads.
  const int cut = 1 + data[0] % 17;
  LineSplitter splitter(1 + data[0] * 2);
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  QStringList lines;
  for (qsizetype at = 0; at < bytes.size(); at += cut) lines << splitter.Feed(bytes.mid(at, cut));
  for (const QString& line : lines) {
    FUZZ_CHECK(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), "a split line holds a line end");
    const ModemLine modem = ParseModemLine(line);
    if (modem.kind == ModemLine::kCall) FUZZ_CHECK(LoggableNumber(modem.number), "modem number not loggable");
    if (const std::optional<NcidCall> call = ParseNcidLine(line)) {
      FUZZ_CHECK(LoggableNumber(call->number), "NCID number not loggable");
      FUZZ_CHECK(call->line >= 0, "NCID line negative");
    }
    if (const std::optional<QString> n = NormalizeDeliveredNumber(line)) FUZZ_CHECK(LoggableNumber(*n), "number not loggable");
  }
  splitter.Clear();
  return 0;
}
