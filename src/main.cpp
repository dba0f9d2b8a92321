/*
 * Creates the application object and returns whatever RunProgram returns as the exit code.
 */
#include "app/program.h"
#include "app/safe_application.h"

int main(int argc, char** argv) {
  cabdesk::SafeApplication app(argc, argv);
  return cabdesk::RunProgram(app);
}
