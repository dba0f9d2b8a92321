// The main window's side of a lost server: a strip across its top while the desk connects again
// (which server and database, how many attempts, when the next one comes, why the last failed),
// a short word when it is back, and a line on the terminal each time.
#pragma once

class QWidget;

namespace cabdesk {
struct AppContext;
class ServerWatch;

// Watches the program's connection (PostgreSQL only; null on the SQLite file) and shows its
// state on `main_window`. The watch and the strip belong to the window.
ServerWatch* WatchServerConnection(AppContext& ctx, QWidget* main_window);

}  // namespace cabdesk
