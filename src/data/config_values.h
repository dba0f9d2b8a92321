// Values of the configuration file read strictly: a value the program does not know is refused
// with a message naming the key and what it may be, never silently taken as the default.
//
// An INI value line carries nothing after its value: "Backend=postgresql # the server" is the
// value "postgresql # the server", which would otherwise read as an unknown backend and fall
// back to the local file. Such a value is refused as any unknown value is.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

namespace cabdesk {

// Reads the keys of one group and collects the first problem found.
class ConfigReader {
 public:
  ConfigReader(QSettings& settings, const QString& group);
  ~ConfigReader();
  ConfigReader(const ConfigReader&) = delete;
  ConfigReader& operator=(const ConfigReader&) = delete;

  // One of `allowed` (compared without regard to case; returned in lower case); missing or empty
  // gives `fallback`.
  QString Choice(const QString& key, const QStringList& allowed, const QString& fallback);
  // A whole number in [low, high]; missing or empty gives `fallback`.
  int Number(const QString& key, int low, int high, int fallback);
  // Free text (a host, a port name), trimmed; refused when it carries a comment.
  QString Text(const QString& key, const QString& fallback = QString());
  // A name of letters, digits and '_' (a database name prefix); missing or empty gives `fallback`.
  QString Name(const QString& key, const QString& fallback);

  // The operator's message for the first refused value, empty when every value was good.
  const QString& Problem() const { return problem_; }

 private:
  QString Raw(const QString& key, bool* present);
  void Refuse(const QString& key, const QString& value, const QString& allowed);

  QSettings& settings_;
  QString group_;
  QString problem_;
};

// True when `value` carries a comment after the value (" #..." or " ;...").
bool HasTrailingComment(const QString& value);

}  // namespace cabdesk
