// The ranges a prefix search is walked over: every text the search matches lies in one of them,
// and in an exact range only such texts lie.
#include <QtTest>

#include "data/prefix_walk.h"
#include "data/text_forms.h"

using namespace cabdesk;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// What a prefix search matches, written plainly as its statement tests it: the stored text with
// its letter forms folded (a folded column's search only; its digits stay as stored) and the typed
// text folded, both with ASCII letters lowered; the one starts with the other.
QString Lowered(QString text) {
  for (QChar& c : text) {
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
  }
  return text;
}

bool Matches(QString stored, const QString& typed, bool folded) {
  if (folded) {
    for (QChar& c : stored) {
      if (c.unicode() == 0x06CC || c.unicode() == 0x0649) c = QChar(0x064A);
      if (c.unicode() == 0x06A9) c = QChar(0x0643);
    }
  }
  return Lowered(stored).startsWith(Lowered(FoldLetterForms(typed)));
}

// Every text of up to `length` characters over `alphabet`.
QStringList Texts(const QString& alphabet, int length) {
  QStringList all = {QString()};
  QStringList last = all;
  for (int n = 1; n <= length; ++n) {
    QStringList next;
    for (const QString& t : last) {
      for (const QChar c : alphabet) next << t + c;
    }
    all += next;
    last = next;
  }
  return all;
}

}  // namespace

class PrefixWalkTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void spansHoldEveryMatch_data() {
    QTest::addColumn<bool>("folded");
    QTest::addColumn<int>("most");
    for (const bool folded : {true, false}) {
      for (const int most : {1, 2, 6, 32}) {
        QTest::addRow("%s, at most %d", folded ? "folded" : "letter forms apart", most) << folded << most;
      }
    }
  }
  void spansHoldEveryMatch() {
    QFETCH(bool, folded);
    QFETCH(int, most);
    // ASCII letters of both cases and a sign between the cases, the three forms of ي, the two of
    // ك, a letter between them, a Persian digit.
    const QString alphabet = QStringLiteral("aB[_") + U("ىيیكکل۱1");
    const QStringList stored = Texts(alphabet, 3);
    int checked = 0;
    for (const QString& typed : Texts(alphabet, 2) + QStringList{U("كيا"), U("يكي"), QStringLiteral("aBa")}) {
      const std::vector<PrefixSpan> spans = PrefixSpans(typed, folded, most);
      if (typed.isEmpty()) {
        QVERIFY(spans.empty());
        continue;
      }
      QVERIFY(!spans.empty());
      QVERIFY(int(spans.size()) <= most);
      for (size_t i = 0; i < spans.size(); ++i) {
        QVERIFY(spans[i].from < spans[i].to);
        if (i > 0) QVERIFY2(spans[i - 1].to <= spans[i].from, qPrintable(typed));  // in order, apart
      }
      for (const QString& text : stored) {
        const PrefixSpan* in = nullptr;
        for (const PrefixSpan& s : spans) {
          if (s.from <= text && text < s.to) in = &s;
        }
        const bool match = Matches(text, typed, folded);
        if (match) QVERIFY2(in, qPrintable(QStringLiteral("%1 outside the ranges of %2").arg(text, typed)));
        if (in && in->exact) QVERIFY2(match, qPrintable(QStringLiteral("%1 in an exact range of %2").arg(text, typed)));
        checked += match;
      }
    }
    QVERIFY(checked > 1000);
  }

  // A range is exact when each character's spellings fit in the number of ranges allowed.
  void exactWhenSpellingsFit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("most");
    QTest::addColumn<int>("spans");
    QTest::addColumn<bool>("exact");
    QTest::newRow("no other spelling") << U("خ") << 1 << 1 << true;
    QTest::newRow("three forms of ي") << U("خي") << 3 << 3 << true;
    QTest::newRow("too many to spell") << U("خي") << 2 << 1 << false;
    QTest::newRow("ك, then ي") << U("كريمي") << 32 << 18 << true;
    QTest::newRow("spelled as far as they fit") << U("كريمي") << 16 << 6 << false;
    QTest::newRow("ASCII letters") << QStringLiteral("Ab1") << 4 << 4 << true;
  }
  void exactWhenSpellingsFit() {
    QFETCH(QString, typed);
    QFETCH(int, most);
    QFETCH(int, spans);
    QFETCH(bool, exact);
    const std::vector<PrefixSpan> got = PrefixSpans(typed, true, most);
    QCOMPARE(int(got.size()), spans);
    for (const PrefixSpan& s : got) QCOMPARE(s.exact, exact);
  }

  void noRangeWithoutSuccessor() {
    QVERIFY(PrefixSpans(QString(QChar(0xFFFF)), true, 32).empty());
    QVERIFY(PrefixSpans(QStringLiteral("a") + QChar(0xD800), true, 32).empty());
  }
};

QTEST_GUILESS_MAIN(PrefixWalkTest)
#include "tst_prefix_walk.moc"
