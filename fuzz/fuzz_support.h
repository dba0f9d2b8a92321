// Shared by the fuzz targets: a Qt application object for the whole run, the input as text, and a
// check that stops the run with a message when a reader breaks its own promise.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace cabdesk::fuzz {

inline void StartQt() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

inline QString Text(const uint8_t* data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input cut into fields at the unit separator byte (0x1f), `count` of them (missing ones empty).
inline QStringList Fields(const uint8_t* data, size_t size, int count) {
  QStringList f = Text(data, size).split(QChar(0x1f));
  while (f.size() < count) f << QString();
  return f;
}

// A promise of the reader under test broken: print it and abort, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition, what)                                                              \
  do {                                                                                           \
    if (!(condition)) {                                                                          \
      std::fprintf(stderr, "broken promise: %s (%s:%d)\n", what, __FILE__, __LINE__);          \
      std::abort();                                                                              \
    }                                                                                            \
  } while (0)

}  // namespace cabdesk::fuzz
