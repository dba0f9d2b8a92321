/*
 * Turns a line edit into a digit box. It caps the length, accepts optional leading spaces followed
 * by ASCII, Persian or Arabic-Indic digits, and rewrites non-ASCII digits to ASCII as they are
 * typed.
 */
#include "services/settings_masks_widget.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "data/text_forms.h"

namespace cabdesk {

void MakeDigitMask(QLineEdit* edit, int max_length) {
  edit->setMaxLength(max_length);
  static const QRegularExpression kDigits(QStringLiteral("^ *[0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669}]*$"));
  edit->setValidator(new QRegularExpressionValidator(kDigits, edit));
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    const QString ascii = ToAsciiDigits(text);
    if (ascii == text) return;
    const int cursor = edit->cursorPosition();
    edit->setText(ascii);
    edit->setCursorPosition(cursor);
  });
}

}  // namespace cabdesk
