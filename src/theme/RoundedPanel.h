// Drawn controls of the shared routines: a focusable rounded panel that acts as a button, the
// sign-in buttons made from it, and a horizontal rule with a centred caption.
#pragma once

#include "theme/ThemePalette.h"

#include <QFrame>

enum TRoundedPanelDashStyle { rpdsSolid, rpdsDash };
enum TRoundedPanelRoundedStyle { rprsRectangle, rprsRounded, rprsStadium };

// Enter, Space or a mouse click emits Clicked; while the left button holds it, the mouse-down
// colours (those not clNone) replace the normal ones.
class TRoundedPanel : public QFrame {
  Q_OBJECT
public:
  explicit TRoundedPanel(QWidget* parent = nullptr);

  TColor BackgroundColor = 0;
  TColor BorderColor = 0;
  TRoundedPanelDashStyle BorderDashStyle = rpdsSolid;
  TRoundedPanelRoundedStyle BorderRoundedStyle = rprsRounded;
  int BorderWidth = 1;
  bool FitHeight = true;
  bool FitWidth = true;
  TColor MouseDownBackgroundColor = clNone;
  TColor MouseDownBorderColor = clNone;
  TColor MouseDownFontColor = clNone;
  int RoundedRadius = -1; // -1: the default corner

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption);
  // The panel sized to its caption, as FitHeight and FitWidth ask.
  virtual void SetupControls();
  bool Pressed() const { return FPressed; }
  // The corner diameter of the outline.
  int CornerDiameter() const;

signals:
  void Clicked();

protected:
  virtual void DrawBackground(QPainter& painter);
  virtual void DrawCaption(QPainter& painter);
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  QString FCaption;
  bool FPressed = false;
};

enum TCloudButtonStyle { cbsPublicCloud, cbsPrivateCloud, cbsPersonalProfile, cbsGoogle };

class TCloudButton : public TRoundedPanel {
  Q_OBJECT
public:
  explicit TCloudButton(QWidget* parent = nullptr);

  TCloudButtonStyle ButtonStyle() const { return FButtonStyle; }
  // The style's colours, font size and height.
  void SetButtonStyle(TCloudButtonStyle style);
  bool ShowIcon = true;
  TColor FontColor() const { return FFontColor; }

protected:
  void DrawCaption(QPainter& painter) override;
  void changeEvent(QEvent* event) override;

private:
  void SetFontColor(TColor color);

  TCloudButtonStyle FButtonStyle = cbsPublicCloud;
  TColor FFontColor = clNone;
};

class TTextSeparator : public QWidget {
  Q_OBJECT
public:
  explicit TTextSeparator(QWidget* parent = nullptr);

  QString Caption;
  TColor LineColor = 0;
  int LineWidth = 1;

protected:
  void paintEvent(QPaintEvent* event) override;
};
