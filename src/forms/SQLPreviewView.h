// The script views of the SQL preview page. The page knows a view only through this interface:
// the program sets the factory at start-up (the script editor makes the views), so the forms
// layer never includes the editor. Without a factory the page has no views and shows no script.
//
// Main thread only.
#pragma once

#include "engine/CCConnType.h"

#include <QString>

#include <functional>

class QWidget;

class TSQLPreviewView {
public:
  virtual ~TSQLPreviewView() = default;

  // The view's widget; its parent owns it (and with it the view).
  virtual QWidget* Widget() = 0;
  // The script shown; the view stays read-only for the user.
  virtual QString Script() = 0;
  virtual void SetScript(const QString& script) = 0;
  virtual bool ShowLineNumbers() = 0;
  virtual void SetShowLineNumbers(bool value) = 0;
  // Marks, here and in other, what differs between the two scripts, and makes the two views
  // scroll together; StopCompare ends both.
  virtual void CompareWith(TSQLPreviewView* other) = 0;
  virtual void StopCompare() = 0;
  virtual bool IsComparing() = 0;
  // The selection, or the whole script when nothing is selected, onto the clipboard.
  virtual void CopySelectedOrAll() = 0;
};

// Makes a view in parent (added to its layout) for the scripts of a connection kind.
using TSQLPreviewViewFactory = std::function<TSQLPreviewView*(QWidget* parent, TCCConnType connType)>;

// The factory of every new page; an empty one makes pages without views.
void SetSQLPreviewViewFactory(TSQLPreviewViewFactory factory);
// A new view from the factory; nil when none is set.
TSQLPreviewView* CreateSQLPreviewView(QWidget* parent, TCCConnType connType);
