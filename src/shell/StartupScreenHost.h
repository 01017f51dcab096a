// The start page as a workspace window hosts it: the captions, the intro entries, the columns of
// the workspace lists with their keys, and the closures that take the lists, comparisons and
// thumbnails from the hidden main form. Opening a listed workspace, or a workspace file the user
// picks through "Open" + "...", goes to OpenStartupWorkspaceForm. Main thread only.
#pragma once

#include <QString>

#include <functional>

class QWidget;
class TCustomDropTarget;
class TStartupScreenFrame;
class TVexmoreMainForm;

struct TStartupScreenHost {
  QWidget* ParentForm = nullptr;
  uint32_t ParentFormID = 0;
  // Asks the user for a workspace file; empty when the user cancelled.
  std::function<QString(QWidget* parent)> ChooseWorkspaceFile;
  // Opens the bundled sample workspace; the intro's "Open" button.
  std::function<void()> OpenSample;
};

// A drop the start page takes: files only, every one a workspace file.
bool IsWorkspaceFileDrop(TCustomDropTarget* target);
// The file dialog's filter: the two workspace file kinds.
QString WorkspaceFileFilter();
// The open-file dialog over parent, filtered on the workspace files.
QString ChooseWorkspaceFileWithDialog(QWidget* parent);

// Configures the page, then SetParentForm and PrepareShow; the page then lists the main form's
// recent workspaces.
void SetupStartupScreenForCharts(TStartupScreenFrame* frame, TVexmoreMainForm* mainForm,
                                 const TStartupScreenHost& host);
