/*
 * Sets up the test application: the program state in the temporary folder, a first database there
 * with admin / secret, and that administrator signed in.
 */
#include "support/test_support.h"

#include "calendar/jalali.h"
#include "shell/session.h"

namespace cabdesk::testing {

TestApp::TestApp()
    : db(QStringLiteral("test_app")), ctx{db, state, prompter, [this] { return now; }, windows} {
  InitProgramState(state, now, dir.path(), dir.path());
  CreateFirstDatabase(db, state.database_base_path + QStringLiteral(".sqlite"), QStringLiteral("admin"),
                      QStringLiteral("secret"));
  SignIn(db, state, state.work_date, QStringLiteral("admin"), QStringLiteral("secret"));
}

}  // namespace cabdesk::testing
