// A focusable panel drawn as one of eight small button kinds: close, options drop-down with
// icon and caption, combo-box arrow, find next and previous, text push button, check button and
// image button. Light, the platform style draws it; dark, fixed dark colours.
//
// Users listen to ButtonDown, ButtonUp and Clicked; the button keeps its own state (normal, hot,
// down, disabled), and a checked button stays drawn down.
#pragma once

#include "core/ColorRoutines.h"

#include <QPixmap>
#include <QWidget>

class TImageCollection;

enum TPanelButtonType {
  pbtClose,
  pbtOptions,
  pbtComboBoxDown,
  pbtFindNext,
  pbtFindPrev,
  pbtTextControl,
  pbtCheckButton,
  pbtImageButton
};
enum TPanelButtonState { pbsNormal, pbsDisabled, pbsSelected, pbsHot, pbsDown };

class TPanelButton : public QWidget {
  Q_OBJECT
public:
  explicit TPanelButton(QWidget* parent = nullptr);

  TPanelButtonType PanelButtonType = pbtClose;
  bool HasLeftSeparator = false;
  bool SetFocusInMouseDown = true;
  // The pictures of the normal, hot and down states.
  QPixmap Bitmap;
  QPixmap BitmapHot;
  QPixmap BitmapDown;
  // Pictures that, when set, are drawn instead of the bitmap of the same state.
  QPixmap Image;
  QPixmap ImageHot;
  QPixmap ImageDown;
  // The bitmap of a state taken from an image collection's item, size pixels square.
  void SetButtonBitmap(const TImageCollection& images, int index, int size = 16);
  void SetButtonBitmapHot(const TImageCollection& images, int index, int size = 16);
  void SetButtonBitmapDown(const TImageCollection& images, int index, int size = 16);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption);
  bool Checked() const { return FChecked; }
  // Checked shows down, unchecked normal.
  void SetChecked(bool checked);
  bool Warning() const { return FWarning; }
  void SetWarning(bool warning);
  TPanelButtonState ButtonState() const { return FButtonState; }
  void SetButtonState(TPanelButtonState state) { FButtonState = state; }
  void setVisible(bool visible) override;

signals:
  void ButtonDown(TPanelButton* sender);
  void ButtonUp(TPanelButton* sender);
  void Clicked(TPanelButton* sender);
  void VisibleChanged(TPanelButton* sender);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // Mouse and focus change the state only of an enabled, unchecked button.
  bool Idle() const { return isEnabled() && !FChecked; }
  void FocusChanged();
  QPixmap NormalPicture() const;
  QPixmap StatePicture() const;
  QPixmap CollectionPicture(const TImageCollection& images, int index, int size) const;
  void PaintDark(QPainter& painter, QRect r);
  void PaintLight(QPainter& painter, QRect r);
  void PaintCaption(QPainter& painter, const QRect& r, int alignment, const QColor& color);
  // The options face: the icon at the left, then the caption at the right; the button widens to fit it.
  void PaintOptionsFace(QPainter& painter, QRect r, const QColor& text);
  void FitWidth(int width);

  QString FCaption;
  bool FChecked = false;
  bool FWarning = false;
  TPanelButtonState FButtonState = pbsNormal;
};
