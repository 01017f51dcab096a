// Small controls of the AI Action pages: the chip that attaches one input of the place to a run
// (with its description and an optional warning), and the corner button that grows the Ask-AI
// popover to most of the screen and shrinks it back, remembering both sizes while the program
// runs. Main thread only.
#pragma once

#include "theme/RoundedPanel.h"

#include <QPointer>
#include <QSize>
#include <QToolButton>

#include <functional>

class TAIAssistantQueryAttachButton : public TRoundedPanel {
  Q_OBJECT
public:
  explicit TAIAssistantQueryAttachButton(QWidget* parent = nullptr);

  bool Checked() const { return FChecked; }
  // Recolours and emits CheckedChanged(false).
  void SetChecked(bool value);
  QString Warning() const { return FWarning; }
  void SetWarning(const QString& warning) { FWarning = warning; }
  // What the input sends; the tooltip shows it, and the warning as a second line.
  void SetDescription(const QString& description) { FDescription = description; }
  QString DescriptionText() const;
  // The chip sized to its caption, with room for the warning's picture.
  void SetupControls() override;

signals:
  // After every change of Checked; byUser when a click made it.
  void CheckedChanged(bool byUser);

protected:
  void DrawCaption(QPainter& painter) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void ApplyColors();
  void ChangeChecked(bool value, bool byUser);

  bool FChecked = false;
  QString FWarning;
  QString FDescription;
};

// A result's chip naming an input that went with the run; it follows the theme.
class TAIAssistantQueryTag : public TRoundedPanel {
  Q_OBJECT
public:
  explicit TAIAssistantQueryTag(QWidget* parent = nullptr);

protected:
  void DrawCaption(QPainter& painter) override;
  void changeEvent(QEvent* event) override;

private:
  void ApplyColors();
};

// The sizes it remembers are in points, so that they hold across screens of other densities.
class TAIAssistantQueryExpandCollapseButton : public QToolButton {
  Q_OBJECT
public:
  explicit TAIAssistantQueryExpandCollapseButton(QWidget* parent = nullptr);

  // The window it resizes, and the size that window has by default; none: the button does nothing.
  void SetTarget(QWidget* target, std::function<QSize()> defaultSize);
  QWidget* Target() const { return FTarget; }
  // Narrower or lower than the threshold (960 x 640 at 96 dpi), or no target.
  bool IsCollapsed() const;
  // Picture and hint for the target's present size.
  void SetupControls();
  void Expand();
  void Collapse();
  // Forgets the remembered sizes (a new run of the program).
  static void ResetRememberedSizes();

private:
  void Toggle();
  void PlaceInWorkArea(QRect rect);
  QRect WorkArea() const;

  QPointer<QWidget> FTarget;
  std::function<QSize()> FDefaultSize;
};
