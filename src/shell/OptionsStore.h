// The options dialog's OK, apart from its controls: the values the dialog edits, their store
// in the settings (all written or none), and their hand-over to the running program and the
// core library.
#pragma once

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "model/AIAssistantOptions.h"

#include <QSet>
#include <QString>

#include <functional>

// What the dialog edits, taken from the running program when the dialog opens. Options
// .DeverirTheme is the theme chosen for the next start; the running program keeps its own.
struct TOptionEdits {
  TDeverirOptions Options;
  TFolderOptions Folders;
  TToolPaths Tools;
  QString OracleClientPath;
  TAIAssistantEdits AI;
  // Options (members of DeverirOptions) whose stored values stay as they are: a stored value
  // that no choice of the dialog matches.
  QSet<const void*> KeptStored = {};
};

// The running program's values.
TOptionEdits CurrentOptionEdits();

// Writes the edits to the settings in one update: the product key's values (each removed
// when it equals its default, except those always written), the AI assistant's key, the
// profiles folder while the folders are chosen by hand, and the Oracle client under the
// Oracle product's key. False when the store refused a write or could not be saved: the
// settings are then as they were.
bool StoreOptionEdits(const TOptionEdits& edits);

// Makes stored edits the running options (the theme and the folders in use change at the next
// start), empties the scaled-font cache, runs the saved hook and pushes the options into the
// core library (UpdateOptionsToLibCC); a changed "Show AI features" is posted as
// "AIFeatureVisibleChanged". Main thread.
void ApplyOptionEdits(const TOptionEdits& edits);

// What a higher layer does once saved options are in place (the updater's proxy settings).
void SetOptionsSavedHook(std::function<void()> hook);
