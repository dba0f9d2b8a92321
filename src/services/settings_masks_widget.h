// Digit boxes of the settings and tariff windows: leading blanks, then digits only, at most
// `max_length` characters. Persian and Arabic-Indic digits become ASCII digits as they are typed.
#pragma once

class QLineEdit;

namespace cabdesk {

void MakeDigitMask(QLineEdit* edit, int max_length);

}  // namespace cabdesk
