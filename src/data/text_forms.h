// Text as typed on a Persian keyboard versus text as stored and searched.
//
// Digit fields store ASCII digits whatever the keyboard produced (Persian ۰-۹, Arabic-Indic ٠-٩).
// Typed searches match regardless of the letter forms ي/ی and ك/ک and of the digit forms, on
// both sides of the comparison: the typed text is folded here, the stored column through
// FoldedColumnSql() inside the statement. Stored words are never rewritten.
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace cabdesk {

// Persian and Arabic-Indic digits become ASCII digits; nothing else changes.
QString ToAsciiDigits(const QString& text);

// ToAsciiDigits plus ی (U+06CC) -> ي (U+064A), ى (U+0649) -> ي, ک (U+06A9) -> ك (U+0643).
QString FoldLetterForms(const QString& text);

// The texts a LIKE prefix search for `typed` can match, as NOCASE orders them: from the folded
// text with ASCII letters lowered up to the same text with its last character advanced by one,
// so a search can run on an index range. None for an empty text or a last character without a
// successor in UTF-16.
std::optional<std::pair<QString, QString>> PrefixRange(const QString& typed);

// The letter folding written in SQL around a column (or any SQL expression). Digits are not
// folded there: every digit field is stored with ASCII digits.
QString FoldedColumnSql(const QString& column);

// A LIKE pattern that matches texts starting with `typed`: the folded text with '\', '%' and '_'
// escaped, followed by '%'. Use it as `<FoldedColumnSql(col)> LIKE :P1 ESCAPE '\'`.
QString LikePrefixPattern(const QString& typed);
// The pattern side of a LIKE whose pattern is bound as `param`, for a statement that is kept
// prepared: `<expr> LIKE <LikePatternSql(":P1")> ESCAPE '\'`. SQLite plans a LIKE whose pattern is
// a bare parameter from the value bound (to narrow an index of the column by the pattern's
// prefix), and so prepares the statement again before each run with another pattern; given as an
// expression the pattern leaves the plan alone, and a statement that wants an index narrowed says
// so with the prefix's range (PrefixRange). The same text on the server.
QString LikePatternSql(const QString& param);
// Same, matching the text anywhere ('%' on both sides).
QString LikeContainsPattern(const QString& typed);

// True when the text is non-empty and holds ASCII digits only.
bool IsAllDigits(const QString& text);

}  // namespace cabdesk
