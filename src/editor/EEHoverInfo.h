// The hover window of a script editor: a borderless window next to the mouse that stacks one
// panel per item of the editor library's hover record, never takes the focus and hides once the
// mouse has left it; and the default handling of what its panels raise. Main thread only.
#pragma once

#include "editor/EEHoverEvents.h"
#include "forms/BaseForm.h"

#include "ee.h"

#include <QColor>
#include <QPointer>

class QMenu;
class QTimer;
class TEEAutoCompleteMemo;

class TEEHoverInfoMainPanel : public TBaseForm {
  Q_OBJECT

public:
  explicit TEEHoverInfoMainPanel(TEEAutoCompleteMemo* owner);

  QColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(const QColor& color);
  int64_t TextPos() const { return FTextPos; }
  void SetTextPos(int64_t value) { FTextPos = value; }
  bool IsMenuOpen() const { return FIsMenuOpen; }
  void SetIsMenuOpen(bool value) { FIsMenuOpen = value; }
  TEEAutoCompleteMemo* Editor() const { return FEditor; }

  // The window grown by the editor's line above it, 20 to the left, 60 to the right and below:
  // while the mouse is in it (or a panel's menu is open) the window stays.
  bool MouseInPanel() const;
  // Moves the window into the work area of the editor's screen, 8 pixels from its edges;
  // lineHeight lifts it above the line when it would stick out at the bottom.
  void KeepInWorkArea(int lineHeight);
  QTimer* MouseTimer() const { return FMouseTimer; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void OnMouseTimer();

  QPointer<TEEAutoCompleteMemo> FEditor;
  QColor FBorderColor;
  int64_t FTextPos = 0;
  bool FIsMenuOpen = false;
  QTimer* FMouseTimer = nullptr;
};

// What the user reads, beside the mouse, when an object's action (designing, opening,
// revealing, jumping to the parent) or a Ctrl+click has nothing it can open.
QString ObjectActionNotAvailableText();
// The options dialog at its code-insight page, the editor's hover window hidden first: through the
// presenter start-up hands in (CodeInsightOptions.h); without one nothing opens.
void ShowCodeInsightOptions(TEEAutoCompleteMemo* editor);

// The handling of a hover event the host left alone: the names of the main actions, the DDL
// fetched on a worker, and the object's action menu.
class TEEHoveredInfoEventHandler {
public:
  explicit TEEHoveredInfoEventHandler(TEEAutoCompleteMemo* editor) : FEEMemo(editor) {}

  bool HandleEvents(TEEEvent event, void* extraInfo);

  // The action menu of an object, owned by the editor; opened by HandleEvents.
  static QMenu* MakeObjectActionMenu(TEEAutoCompleteMemo* editor, THoverObjectKind kind);

private:
  TEEAutoCompleteMemo* FEEMemo;
};
