// libpq's password file (~/.pgpass, or the file PGPASSFILE names), looked at when the server said
// no password was given: libpq passes over such a file without a word when others may read it.
#pragma once

#include <QString>

namespace cabdesk {

// The password file libpq reads on this computer.
QString PasswordFilePath();
// The operator's message when that file exists and its group or others may read or write it
// (it names the file, its mode and the command that mends it); empty otherwise.
QString LoosePasswordFileProblem();

}  // namespace cabdesk
