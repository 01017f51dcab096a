// A stand-in for the connection dialog that the pickers and the wizard embed: it records its
// setup, and Save writes what a user would have typed into the connection it edits (an engine
// object) and reports the save.
#pragma once

#include "shell/ConnectionEditorHost.h"

#include "store/EngineObjectStore.h"
#include "sql/EngineServers.h"

#include <QPointer>
#include <QString>

#include <vector>

using namespace Qt::StringLiterals;

// Stands in for the connection dialog: Save writes what a user would have typed into the
// connection it edits and reports the save.
class TFakeConnectionEditor : public TConnectionEditor {
public:
  TFakeConnectionEditor(QWidget* parent, const TConnectionEditorSetup& setup) : TConnectionEditor(parent), Setup(setup)
  {}
  TCCConnType ConnType() const override { return Setup.ConnType; }
  int32_t ServiceProvider() const override { return Setup.ServiceProvider; }
  void UpdateServiceProvider(int32_t provider) override
  {
    Setup.ServiceProvider = provider;
    ++ProviderUpdates;
  }
  TDeverirHandle ServerHandle() const override { return SavedServer; }
  void Reprepare() override { ++Reprepares; }
  void Cancel() override { emit Cancelled(); }

  // Reports a save of server: the connection it edits, or a new one the test made.
  void SaveAs(TDeverirHandle server)
  {
    SavedServer = server;
    if (!Setup.CanSave || Setup.CanSave(server))
      emit Saved();
  }

  void Save(const QString& name, const QString& host, uint32_t port)
  {
    Engine::TObjectWriter(Setup.Object).Set(Engine::ServerProp::Name, name);
    const auto held = Engine::ReadObjectProperty(Setup.Object, Engine::ServerProp::ActiveSettings);
    Engine::TObjectWriter settings(std::get<Engine::THandleRef>(*held).Handle);
    const auto number = [](int key) { return Engine::SettingsProperty(Engine::TServerKind::PostgreSql, key); };
    settings.Set(number(Engine::SettingsKey::Hostname), host);
    settings.Set(number(Engine::SettingsKey::Port), port);
    settings.Set(number(Engine::SettingsKey::Username), u"analyst"_s);
    SaveAs(Setup.Object);
  }

  TConnectionEditorSetup Setup;
  TDeverirHandle SavedServer = 0;
  int ProviderUpdates = 0;
  int Reprepares = 0;
};

class TFakeEditorFactory : public TConnectionEditorFactory {
public:
  TConnectionEditor* CreateEditor(QWidget* parent, const TConnectionEditorSetup& setup) override
  {
    Last = new TFakeConnectionEditor(parent, setup);
    ++Made;
    Setups.push_back(setup);
    return Last;
  }
  QPointer<TFakeConnectionEditor> Last;
  int Made = 0;
  std::vector<TConnectionEditorSetup> Setups;
};
