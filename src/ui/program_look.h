// The program's look, set once for every window present and future: one widget style, a palette
// whose texts keep a contrast of at least 4.5:1 against their backgrounds (disabled and read-only
// texts included) and the Persian font.
#pragma once

class QApplication;

namespace cabdesk {

// The contrast every text keeps against its background.
inline constexpr double kMinimumContrast = 4.5;

// Style, palette and font of the whole program. Called by the program at start and by the tests
// that check what the operator sees.
void SetUpProgramLook(QApplication& app);

}  // namespace cabdesk
