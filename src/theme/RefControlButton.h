// A small square button that floats over another control, its reference control: it places itself
// just right of the reference's text (or at the reference's right edge), shows a hover colour, and
// hides itself when the mouse leaves both it and the reference. Subclasses give the click its
// action.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <optional>

class TRefControlButton : public QToolButton {
  Q_OBJECT
public:
  explicit TRefControlButton(QWidget* parent);

  // The control the button floats over; a sibling of the button. An edit, a memo and a label give
  // their text and font; text, when given, reads the text instead (a control of another kind
  // without it gives the button no text to act on).
  QWidget* RefControl() const { return FRefControl; }
  void SetRefControl(QWidget* control, std::function<QString()> text = {});

  bool HideOnMouseLeave() const { return FHideOnMouseLeave; }
  void SetHideOnMouseLeave(bool value) { FHideOnMouseLeave = value; }
  // A rounded outline in the border colour, the button's corners cut off.
  bool UseBorder() const { return FUseBorder; }
  void SetUseBorder(bool value);
  QColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(const QColor& value);
  // The colour the button has when the mouse is not over it.
  QColor NormalColor() const { return FNormalColor; }
  virtual void SetNormalColor(const QColor& value);
  // The colour the button shows now.
  QColor ButtonColor() const { return FColor; }

  // Each channel 10 lighter in the dark theme, 10 darker in the light one.
  static QColor GetHoverColor(const QColor& color);

  // Places the button right of the reference's text, at most at its right edge less the button.
  virtual void UpdatePosition();

protected:
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  virtual void DoButtonClick() {}
  void ShowHoverColor();
  void SetButtonColor(const QColor& value);

  // The reference's text when the button can read it.
  std::optional<QString> GetRefControlText() const;
  // The font of an edit, memo or label reference.
  std::optional<QFont> GetRefControlFont() const;
  int GetRefTextWidth() const;
  int GetRefTextHeight() const;

  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void UpdateRegion();

  QPointer<QWidget> FRefControl;
  std::function<QString()> FText;
  bool FHideOnMouseLeave = true;
  bool FUseBorder = false;
  QColor FBorderColor;
  QColor FNormalColor;
  QColor FColor;
};
