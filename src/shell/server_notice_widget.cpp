/*
 * On a PostgreSQL connection, creates a ServerWatch and a notice strip on the main window and
 * connects the watch's signals to the strip. Lost and Retrying show a reconnecting banner in the
 * strip's original warning style. Restored switches to a green style and starts a single-shot
 * timer that clears the text after six seconds; any later warning stops that timer first.
 */
#include "shell/server_notice_widget.h"

#include <QTimer>
#include <QWidget>

#include "data/data_words.h"
#include "data/database.h"
#include "data/failure_cause.h"
#include "data/server_watch.h"
#include "data/server_words.h"
#include "shell/file_notice_widget.h"
#include "ui/app_context.h"

namespace cabdesk {
namespace {

// How long the word that the server is back stays on the window.
constexpr int kRestoredShownMs = 6000;

// Wraps text in left-to-right isolate marks so that names and causes keep their order inside
// right-to-left text.
QString Ltr(const QString& text) { return QStringLiteral("\u2066") + text + QStringLiteral("\u2069"); }

}  // namespace

ServerWatch* WatchServerConnection(AppContext& ctx, QWidget* main_window) {
  if (!ctx.db.IsPostgres()) return nullptr;
  auto* watch = new ServerWatch(ctx.db, main_window);
  auto* strip = new FileNoticeWidget(main_window);
  strip->setObjectName(QStringLiteral("ServerNotice"));
  const QString warning_look = strip->styleSheet();
  auto* fade = new QTimer(strip);
  fade->setSingleShot(true);
  QObject::connect(fade, &QTimer::timeout, strip, [strip] { strip->ShowProblem(QString()); });
  Database& db = ctx.db;
  auto names = [&db, watch] {
    return std::make_pair(Ltr(ServerDisplayName(db.Server())), Ltr(DatabaseNameForFile(db.Server(), watch->File())));
  };
  auto show = [strip, warning_look, fade, names](int attempts, int next_ms, const QString& cause) {
    fade->stop();
    strip->setStyleSheet(warning_look);
    const auto [server, database] = names();
    const QString said = cause.simplified();
    // Seconds are rounded up, so 1500 ms shows 2 and 1000 ms shows 1. An empty cause adds no cause
    // line.
    strip->ShowProblem(server_words::kBannerReconnecting.arg(server, database)
                           .arg(attempts)
                           .arg((next_ms + 999) / 1000)
                           .arg(said.isEmpty() ? QString() : words::kCauseLineNoPlace.arg(Ltr(said))));
  };
  // Lost shows attempt 0 with the next try in 1000 ms.
  QObject::connect(watch, &ServerWatch::Lost, strip, [show](const QString& cause) { show(0, 1000, cause); });
  QObject::connect(watch, &ServerWatch::Retrying, strip, show);
  QObject::connect(watch, &ServerWatch::Restored, strip, [strip, fade, names] {
    const auto [server, database] = names();
    strip->setStyleSheet(QStringLiteral("QLabel{background:#d9f5d9;color:#0b3d0b;border:2px solid #1f7a1f;font-weight:bold;}"));
    strip->ShowProblem(server_words::kBannerRestored.arg(server, database));
    fade->start(kRestoredShownMs);
  });
  watch->Start();
  return watch;
}

}  // namespace cabdesk
