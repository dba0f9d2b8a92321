// The program from start to end: start-up values, the yearly file, the windows, the loop.
#pragma once

class QApplication;

namespace cabdesk {
int RunProgram(QApplication& app);
}  // namespace cabdesk
