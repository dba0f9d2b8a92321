// The windows of the awards subsystem, registered by their names: "TForm44" prizes, "TForm46"
// draw (which opens the winner window TForm47), "TForm_viewb" winners (which opens TForm45).
#pragma once

namespace cabdesk {
struct AppContext;

void RegisterAwardWindows(AppContext& ctx);

}  // namespace cabdesk
