#include "awards/award_windows.h"

#include "awards/draw.h"
#include "awards/draw_window.h"
#include "awards/prizes_window.h"
#include "awards/winners_window.h"
#include "ui/app_context.h"

namespace cabdesk {

// Registers the three awards windows under their names. The draw window's random generator is a
// function-local static: it is made when a draw window first opens and is shared by every later
// one.
void RegisterAwardWindows(AppContext& ctx) {
  AppContext* c = &ctx;
  ctx.windows.Register(QStringLiteral("TForm44"), [c](QWidget* parent) { OpenPrizesWindow(*c, parent); });
  ctx.windows.Register(QStringLiteral("TForm46"), [c](QWidget* parent) {
    static SodiumTicketGenerator generator;
    OpenDrawWindow(*c, parent, generator);
  });
  ctx.windows.Register(QStringLiteral("TForm_viewb"), [c](QWidget* parent) { OpenWinnersWindow(*c, parent); });
}

}  // namespace cabdesk
