// The designer tab of one object of a workspace (data source, chart or dashboard) as the
// workspace window opens it: it names its object, keeps its handle and its kind, and shows the
// object's name until the designers of those kinds take its place.
//
// Main thread only.
#pragma once

#include "forms/DockableBaseForm.h"
#include "widgets/ChartsDesignerHost.h"

class QLabel;

class TChartsDesignTabForm : public TDockableBaseForm {
  Q_OBJECT
public:
  TChartsDesignTabForm(QWidget* owner, TChartsDesignKind kind, TDeverirHandle objectHandle, const QString& name);

  TChartsDesignKind Kind() const { return FKind; }
  // The object the tab designs: its data source, chart or dashboard handle.
  TDeverirHandle ObjectHandle() const { return FObjectHandle; }
  // Replaces the name shown by the designer of the object's kind, which the tab then holds.
  void SetContent(QWidget* content);
  // A status bar below the content, for a designer that has none of its own: it holds the note
  // that changes are not saved, on a line of its own so that it takes no room from the designer's.
  void AddStatusBar();

private:
  TChartsDesignKind FKind;
  TDeverirHandle FObjectHandle;
  QLabel* FNameLabel;
};
