// The script views of the SQL preview page: read-only pair editors in the language of the
// connection kind, whose comparison marks what differs with filler lines and scrolls both sides
// together. InstallEditorSQLPreviewViews makes them the page's views.
//
// Main thread only.
#pragma once

#include "editor/EEPairMemo.h"
#include "forms/SQLPreviewView.h"

#include <QPointer>

class TEESQLPreviewView : public TEEPairMemo, public TSQLPreviewView {
  Q_OBJECT

public:
  TEESQLPreviewView() = default;

  // Places the view in parent with the editor options and language of the connection kind.
  void Setup(QWidget* parent, TCCConnType connType);
  // The editor's colours with the preview's own background.
  void ApplyThemeColors() override;

  QWidget* Widget() override { return this; }
  QString Script() override;
  void SetScript(const QString& script) override;
  bool ShowLineNumbers() override { return ShowLineNumber(); }
  void SetShowLineNumbers(bool value) override { SetShowLineNumber(value); }
  void CompareWith(TSQLPreviewView* other) override;
  void StopCompare() override;
  bool IsComparing() override { return TextComparatorIsActive(); }
  void CopySelectedOrAll() override;

private:
  QPointer<TEESQLPreviewView> FComparedWith;
};

void InstallEditorSQLPreviewViews();
