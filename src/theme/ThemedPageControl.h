// The page control of the themed control set: pages behind a row of tabs. While dark it draws
// its tabs flat (the selected one in ColorActiveBG, open towards its page; the others in
// ColorInactiveBG, outlined in ColorBorder) and no frame around the pages. In either theme
// NoBorder drops the frame and TopOffset moves the pages down. A page control shown on a form
// whose colour is the dark form colour themes itself dark. While dark, the two scroll arrows
// that show when the tabs do not fit are flat: ColorActiveBG at rest, ColorBorder under the
// mouse, ColorInactiveBG while pressed, with arrows in ColorActiveText.
#pragma once

#include "core/ColorRoutines.h"

#include <QTabBar>
#include <QTabWidget>

class TPageControl;

class TPageTabBar : public QTabBar {
  Q_OBJECT
public:
  explicit TPageTabBar(TPageControl* control);

protected:
  void paintEvent(QPaintEvent* event) override;
  // Dark: the scroll arrows that show when the tabs do not fit are drawn flat.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TPageControl* FControl;
};

class TPageControl : public QTabWidget {
  Q_OBJECT
  Q_PROPERTY(bool DarkTheme READ DarkTheme WRITE SetDarkTheme)
  Q_PROPERTY(bool NoBorder READ NoBorder WRITE SetNoBorder)
  Q_PROPERTY(double ScalingFactor MEMBER FScalingFactor)
  Q_PROPERTY(int TopOffset READ TopOffset WRITE SetTopOffset)
  Q_PROPERTY(quint32 ColorActiveBG MEMBER FColorActiveBG)
  Q_PROPERTY(quint32 ColorActiveText MEMBER FColorActiveText)
  Q_PROPERTY(quint32 ColorInactiveBG MEMBER FColorInactiveBG)
  Q_PROPERTY(quint32 ColorInactiveText MEMBER FColorInactiveText)
  Q_PROPERTY(quint32 ColorBorder MEMBER FColorBorder)
public:
  explicit TPageControl(QWidget* parent = nullptr);

  bool DarkTheme() const { return FDarkTheme; }
  void SetDarkTheme(bool value);
  bool NoBorder() const { return FNoBorder; }
  void SetNoBorder(bool value);
  int TopOffset() const { return FTopOffset; }
  void SetTopOffset(int value);
  TColor Color(const char* name) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void UpdateFrame();

  bool FDarkTheme = false;
  bool FNoBorder = false;
  double FScalingFactor = 1.0;
  int FTopOffset = 0;
  TColor FColorActiveBG = 0;
  TColor FColorActiveText = 0;
  TColor FColorInactiveBG = 0;
  TColor FColorInactiveText = 0;
  TColor FColorBorder = 0;
};
