// The page control of the themed control set: pages behind a row of tabs. While dark it draws
// its tabs flat (the selected one in the panel colour, open towards its page; the others in the
// form colour, outlined in the line colour) and no frame around the pages. In either theme
// NoBorder drops the frame and TopOffset moves the pages down. The program's style switches it
// dark and light; a page control shown on a form whose colour is the dark form colour themes
// itself dark. While dark, the two scroll arrows that show when the tabs do not fit are flat: the
// panel colour at rest, the line colour under the mouse, the form colour while pressed, with
// arrows in the text colour.
#pragma once

#include "theme/ThemePalette.h"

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
public:
  explicit TPageControl(QWidget* parent = nullptr);

  bool DarkTheme() const { return FDarkTheme; }
  void SetDarkTheme(bool value);
  bool NoBorder() const { return FNoBorder; }
  void SetNoBorder(bool value);
  int TopOffset() const { return FTopOffset; }
  void SetTopOffset(int value);
  // The colour of the role in the dark theme.
  static QColor Color(TThemeColor role) { return ThemeQColor(role, themeDark); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void UpdateFrame();

  bool FDarkTheme = false;
  bool FNoBorder = false;
  int FTopOffset = 0;
};
