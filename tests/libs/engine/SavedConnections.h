// Saved connections for tests of the object trees: an engine context with its local project
// and the program's callbacks registered (so that passwords are written enciphered), and a
// connection of a kind made in it the way the connection dialog makes one.
#pragma once

#include "store/EngineCallbacks.h"
#include "sql/EngineConnectionStore.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"

#include "startup/EngineCallbacks.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

class SavedConnections {
public:
  SavedConnections() : FSavedCallbacks(Engine::Callbacks())
  {
    Engine::RegisterCallbacks(&EngineCallbackSet());
    QFile::remove(Engine::ConnectionStoreFile());
    FContext = Engine::ContextCreate(112);
    const std::optional<Engine::TPropertyValue> project =
      Engine::ReadObjectProperty(Engine::ContextObject(FContext), 3);
    FProject = project ? std::get<Engine::THandleRef>(*project).Handle : 0;
    QString error;
    EXPECT_TRUE(Engine::FetchLocalProject(FContext, FProject, error)) << error.toStdString();
  }
  ~SavedConnections()
  {
    for (const TDeverirHandle server : FServers)
      Engine::CloseServerConnections(server);
    Engine::ContextRelease(FContext);
    QFile::remove(Engine::ConnectionStoreFile());
    Engine::RegisterCallbacks(&FSavedCallbacks);
  }
  SavedConnections(const SavedConnections&) = delete;
  SavedConnections& operator=(const SavedConnections&) = delete;

  TDeverirHandle Context() const { return FContext; }
  TDeverirHandle Project() const { return FProject; }

  struct TSettings {
    QString Host;
    uint32_t Port = 0;
    QString User;
    QString Password;
    QString Database; // the initial database, or the SQLite file
  };

  TDeverirHandle Add(Engine::TServerKind kind, const QString& name, const TSettings& settings)
  {
    TDeverirHandle server = 0;
    {
      const TDeverirHandle writer = Engine::BeginAccess(FProject, Engine::TAccessKind::ReadWrite);
      server = Engine::InsertNewObject(writer, Engine::ProjectProp::Children, Engine::ServerTypeOf(kind), -1);
      Engine::EndAccess(writer);
    }
    Engine::TObjectWriter(server).Set(Engine::ServerProp::Name, name);
    const std::optional<Engine::TPropertyValue> held =
      Engine::ReadObjectProperty(server, Engine::ServerProp::DefaultSettings);
    const TDeverirHandle active = std::get<Engine::THandleRef>(*held).Handle;
    const auto number = [kind](int key) { return Engine::SettingsProperty(kind, key); };
    const TDeverirHandle writer = Engine::BeginAccess(active, Engine::TAccessKind::ReadWrite);
    if (kind == Engine::TServerKind::Sqlite)
      Engine::WriteProperty(writer, number(Engine::SettingsKey::DatabaseFile), settings.Database, -1);
    else {
      Engine::WriteProperty(writer, number(Engine::SettingsKey::Hostname), settings.Host, -1);
      Engine::WriteProperty(writer, number(Engine::SettingsKey::Port), settings.Port, -1);
      Engine::WriteProperty(writer, number(Engine::SettingsKey::Username), settings.User, -1);
      Engine::WriteEncryptedText(writer, number(Engine::SettingsKey::Password), settings.Password, -1);
      if (number(Engine::SettingsKey::InitialDatabase) >= 0)
        Engine::WriteProperty(writer, number(Engine::SettingsKey::InitialDatabase), settings.Database, -1);
    }
    Engine::EndAccess(writer);
    FServers.push_back(server);
    return server;
  }

private:
  TCCCallbackSet FSavedCallbacks;
  TDeverirHandle FContext = 0;
  TDeverirHandle FProject = 0;
  std::vector<TDeverirHandle> FServers;
};

// The errors the engine shows while one lives; the callbacks it found come back at the end.
class TShownErrors {
public:
  TShownErrors() : FSaved(Engine::Callbacks())
  {
    Current() = this;
    TCCCallbackSet callbacks = FSaved;
    callbacks.PopError = [](void*, int32_t, const char* message) { Current()->Messages.push_back(message); };
    Engine::RegisterCallbacks(&callbacks);
  }
  ~TShownErrors()
  {
    Engine::RegisterCallbacks(&FSaved);
    Current() = nullptr;
  }
  TShownErrors(const TShownErrors&) = delete;
  TShownErrors& operator=(const TShownErrors&) = delete;

  std::vector<std::string> Messages;
  // All of them, one a line, for a failed expectation to show.
  std::string Text() const
  {
    std::string text;
    for (const std::string& message : Messages)
      text += message + "\n";
    return text;
  }

private:
  static TShownErrors*& Current()
  {
    static TShownErrors* current = nullptr;
    return current;
  }
  TCCCallbackSet FSaved;
};

// Values of live objects, read without a bracket.
template <class T>
T HeldValue(TDeverirHandle object, int32_t property)
{
  const std::optional<Engine::TPropertyValue> value = Engine::ReadObjectProperty(object, property);
  const T* held = value ? std::get_if<T>(&*value) : nullptr;
  return held ? *held : T{};
}

inline QString NameOf(TDeverirHandle object) { return HeldValue<QString>(object, 0); }

inline QStringList NamesOf(const Engine::TObjectList& objects)
{
  QStringList names;
  for (const TDeverirHandle object : objects)
    names.append(NameOf(object));
  return names;
}

// The object of the name among the objects; nil when there is none.
inline TDeverirHandle ObjectNamed(const Engine::TObjectList& objects, const QString& name)
{
  for (const TDeverirHandle object : objects)
    if (NameOf(object) == name)
      return object;
  return 0;
}

inline Engine::TObjectList ListOf(TDeverirHandle holder, int32_t property)
{
  return HeldValue<Engine::TObjectList>(holder, property);
}
