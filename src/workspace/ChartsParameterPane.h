// The workspace parameters beside a query editor: the parameter list (a double-click puts the
// parameter's identifier at the editor's caret, a drag drops it there) or, while the workspace has
// no parameter, the list's empty state with its "New Parameter" button. The list is read on a
// worker when the pane is made and again on each Refresh. With a hint manager, the pane shows the
// one-time hint "Parameters can be used here" at its left while it shows, until the user puts a
// parameter into the editor.
//
// Main thread only, but for the reads it starts.
#pragma once

#include "DeverirAbi.h"

#include <QFrame>
#include <QPointer>

#include <cstdint>

class TBaseForm;
class THintPopoverManager;
class TChartsParameterEmptyPanel;
class TQueryTextEditor;
class TVTFilterFrame;

class TChartsParameterPane : public QFrame {
  Q_OBJECT
public:
  // form: the window the "New Parameter" dialog shows over; service: the workspace form service.
  TChartsParameterPane(QWidget* parent, TBaseForm* form, TDeverirHandle service, TQueryTextEditor& editor);
  ~TChartsParameterPane() override;

  // Reads the workspace's parameters again.
  void Refresh();

  TVTFilterFrame* ParameterTree() const { return FTree; }
  // Nil until the list was first found empty.
  TChartsParameterEmptyPanel* EmptyPanel() const { return FEmptyPanel; }
  // The window's one-time hints; nil shows none.
  void SetHintPopoverManager(THintPopoverManager* manager) { FHints = manager; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  // Where the one-time hint points: the pane's lowest rows, in its own coordinates.
  QRect HintArea() const;
  void ShowEmptyState(bool empty);

  TBaseForm* FForm;
  const TDeverirHandle FService;
  TVTFilterFrame* FTree;
  TChartsParameterEmptyPanel* FEmptyPanel = nullptr;
  QPointer<THintPopoverManager> FHints;
  // The pane's own identity: a read coming back checks it before touching the list.
  const uint32_t FFormID;
};

