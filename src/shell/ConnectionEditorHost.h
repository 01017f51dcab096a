// The connection dialog as the pickers and the add-data-source wizard embed it. They know no
// dialog class: they ask a factory for an editor of a connection kind and provider and hear what
// it did through its signals. The program's factory makes the real connection dialog; tests
// give one that records and answers.
#pragma once

#include "DeverirAbi.h"
#include "engine/CCConnType.h"

#include <QString>
#include <QWidget>

#include <functional>

struct TConnectionEditorSetup {
  TCCConnType ConnType = ccUnknown;
  int32_t ServiceProvider = 0;
  // The connection to edit (a prepared one the wizard made), nil for a new connection.
  TDeverirHandle Object = 0;
  // The editor starts from a copy of Object, saved as a new connection.
  bool IsDuplicate = false;
  // The project a new connection is saved into, and its group (nil: none).
  TDeverirHandle Parent = 0;
  TDeverirHandle VirtualGroup = 0;
  // A URI to read the settings from, and whether it is one of the program's own scheme.
  QString URI;
  bool URIIsDeverir = false;
  // Whether the editor offers Back and the button that loads another connection's settings.
  bool ShowBack = false;
  bool ShowLoadSettings = false;
  // Asked on the editor's saving thread before it saves, with the connection the save writes
  // (Object when it is edited, else the new one's copy); false skips the save.
  std::function<bool(TDeverirHandle server)> CanSave;
};

// One connection dialog in the widget it was given. It signals Saved after a successful save,
// Cancelled when it is closed without one (a new connection it prepared is then dropped),
// BackRequested and LoadSettingsRequested from the buttons the setup asked for.
class TConnectionEditor : public QWidget {
  Q_OBJECT
public:
  using QWidget::QWidget;

  virtual TCCConnType ConnType() const = 0;
  virtual int32_t ServiceProvider() const = 0;
  // Switches a kept editor to another provider of its kind.
  virtual void UpdateServiceProvider(int32_t provider) = 0;
  // The connection the editor saved; nil before Saved.
  virtual TDeverirHandle ServerHandle() const = 0;
  // Shows the settings of the edited connection again, after another one's were loaded into it.
  virtual void Reprepare() = 0;
  // Ends the editor without saving.
  virtual void Cancel() = 0;

signals:
  void Saved();
  void Cancelled();
  void BackRequested();
  void LoadSettingsRequested();
};

class TConnectionEditorFactory {
public:
  virtual ~TConnectionEditorFactory() = default;
  // A new editor in parent, prepared for the setup; nil when the dialog cannot be shown.
  virtual TConnectionEditor* CreateEditor(QWidget* parent, const TConnectionEditorSetup& setup) = 0;
};
