// The workspace window: the program's visible top-level window. Another instance knows a
// running one by its window class name and by its caption, which ends with the application
// title. Closing the last one ends the program.
#pragma once

#include <QMainWindow>

class TChartsWorkspaceDesignForm : public QMainWindow {
  Q_OBJECT
public:
  explicit TChartsWorkspaceDesignForm(QWidget* parent = nullptr);
};

// Opens a new workspace window showing the start page. Main thread.
void OpenStartupWorkspaceForm();
