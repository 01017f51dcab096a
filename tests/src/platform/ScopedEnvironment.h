// Sets environment variables for the life of the object and restores them afterwards.
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class TScopedEnvironment {
public:
  TScopedEnvironment() = default;
  TScopedEnvironment(const TScopedEnvironment&) = delete;
  TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;
  ~TScopedEnvironment()
  {
    for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it)
      if (it->second.isNull())
        qunsetenv(it->first);
      else
        qputenv(it->first, it->second);
  }

  void Set(const char* name, const QByteArray& value)
  {
    Save(name);
    qputenv(name, value);
  }
  void Unset(const char* name)
  {
    Save(name);
    qunsetenv(name);
  }

private:
  // A variable that is not set is saved as a null array, an empty one as an empty array.
  void Save(const char* name)
  {
    QByteArray value = qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
    if (qEnvironmentVariableIsSet(name) && value.isNull())
      value = QByteArray("");
    FSaved.emplace_back(name, value);
  }

  std::vector<std::pair<const char*, QByteArray>> FSaved;
};
