// The one way the program's windows open the connection dialog: for a new connection of a kind
// and service provider in a project, or on a saved connection to edit it or to save a copy; in a
// window of its own, or embedded borderless as the editor that the new-connection picker and the
// add-data-source wizard ask their editor factory for (ConnectionEditorHost.h). The callers know
// nothing else of the dialog.
// Main thread only.
#pragma once

#include "shell/ConnectionEditorHost.h"

#include "engine/CCConnType.h"

#include "DeverirAbi.h"

#include <QString>

#include <cstdint>

class QWidget;
class TCMVirtualGroup;
class TConnectionForm;

enum class TConnectionDialogMode { New, Edit, Duplicate };

struct TConnectionDialogRequest {
  TConnectionDialogMode Mode = TConnectionDialogMode::New;
  // A new connection: its kind and provider, and the project it is saved into.
  TCCConnType ConnType = ccUnknown;
  int32_t ServiceProvider = 0;
  TDeverirHandle Project = 0;
  // Edit and duplicate: the saved connection (its kind and provider are its own).
  TDeverirHandle Server = 0;
  // A group that a new connection or a copy joins once saved; nil for none. Not owned.
  TCMVirtualGroup* VirtualGroup = nullptr;
  // Settings read into the new connection when the dialog is ready: a URI of the program's own
  // ("deverir://") when UriIsDeverir, else one of the database's own form.
  QString Uri;
  bool UriIsDeverir = true;
};

// The request for a saved connection; Edit or Duplicate.
TConnectionDialogRequest ConnectionDialogRequestOf(TDeverirHandle server, TConnectionDialogMode mode);

// Shows the dialog modally; the saved connection's handle (the connection itself when edited,
// the new one otherwise), nil when the user cancelled or the request names no kind the dialog
// edits.
TDeverirHandle ExecConnectionDialog(QWidget* owner, const TConnectionDialogRequest& request);

// A dialog prepared for the request, not shown. With embedded it is a borderless child of owner
// that stays open after OK (its host acts on the dialog's SaveFinished signal or AfterOKEvent);
// otherwise a dialog window of owner. The caller owns it; nil for a request the dialog cannot
// serve.
TConnectionForm* CreateConnectionDialog(QWidget* owner, const TConnectionDialogRequest& request, bool embedded);

// The dialog request of an editor setup: a new connection in the setup's project, or the
// setup's connection edited or copied; the group's wrapper comes from the program's registry.
TConnectionDialogRequest ConnectionDialogRequestOfSetup(const TConnectionEditorSetup& setup);

// The program's editor factory: the connection dialog embedded in the widget the host gives, its
// OK, Cancel, Back and load-settings buttons reported as the editor's signals.
class TConnectionDialogEditorFactory final : public TConnectionEditorFactory {
public:
  TConnectionEditor* CreateEditor(QWidget* parent, const TConnectionEditorSetup& setup) override;
};
