// A flat button with a drop-down arrow at its right end (the refresh button whose arrow opens the
// auto-refresh menu): a click on the arrow area opens the popup menu under the button instead of
// clicking it; a press on the arrow released elsewhere clicks as usual.
//
// Main thread only.
#pragma once

#include <QPointer>
#include <QToolButton>

class QMenu;

class TPngDropDownSpeedButton : public QToolButton {
  Q_OBJECT
public:
  explicit TPngDropDownSpeedButton(QWidget* owner = nullptr);

  // Set before the caption: the caption then leaves room for the arrow.
  bool ShowDownArrow = false;
  QPointer<QMenu> PopupMenu;
  // With the arrow, four blanks follow the text.
  void SetCaption(const QString& caption);
  // Where the arrow area begins, in the button's coordinates.
  int ArrowAreaLeft() const;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  int Scale(int value) const;

  bool FSelectingArrow = false;
};
