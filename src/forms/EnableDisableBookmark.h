// What a form's controls and actions looked like when a worker started: each one's Enabled and
// the control that had the focus. TBaseForm::DisableUI fills it, EnableUI gives everything
// back. The caller creates it before DisableUI and frees it after EnableUI.
//
// Main thread only. Keys are never dereferenced: EnableUI finds its controls by walking the
// form, so a control freed meanwhile is simply not met.
#pragma once

#include <QHash>

class QAction;
class QWidget;

class TEnableDisableBookmark {
public:
  QHash<QWidget*, bool>& ControlsDict() { return FControlsDict; }
  QHash<QAction*, bool>& ActionsDict() { return FActionsDict; }
  QWidget* FocusedControl() const { return FFocusedControl; }
  void SetFocusedControl(QWidget* control) { FFocusedControl = control; }
  void Clear();

private:
  QHash<QWidget*, bool> FControlsDict;
  QHash<QAction*, bool> FActionsDict;
  QWidget* FFocusedControl = nullptr;
};
