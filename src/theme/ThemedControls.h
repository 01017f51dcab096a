// The themed control set: the controls every form declares. Each behaves as its Qt base while
// DarkTheme is off, which it is at creation. The theme dispatch (ControlTheme.h) writes DarkTheme
// and the colour properties by name; the program's style (ThemeStyle.h) and the few paint
// overrides below read them. Setting a property repaints nothing by itself: it takes effect at the
// next paint. Colours are TColor values. Main thread only.
#pragma once

#include "theme/ThemePalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>

class TLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(bool DarkTheme MEMBER FDarkTheme)
  Q_PROPERTY(quint32 ColorDisabledText MEMBER FColorDisabledText)
public:
  explicit TLabel(QWidget* parent = nullptr);
  explicit TLabel(const QString& text, QWidget* parent = nullptr);

protected:
  // A disabled dark label draws its text once in ColorDisabledText.
  void paintEvent(QPaintEvent* event) override;

private:
  bool FDarkTheme = false;
  TColor FColorDisabledText = 0;
};

// The border colours of the edit-like kinds; the style draws a one-pixel frame in the colour of
// the state (focused, under the mouse, enabled, disabled).
#define DEVERIR_EDIT_THEME_PROPERTIES                                                                                  \
  Q_PROPERTY(bool DarkTheme MEMBER FDarkTheme)                                                                         \
  Q_PROPERTY(quint32 ColorBorder MEMBER FColorBorder)                                                                  \
  Q_PROPERTY(quint32 ColorBorderHot MEMBER FColorBorderHot)                                                            \
  Q_PROPERTY(quint32 ColorBorderFocused MEMBER FColorBorderFocused)                                                    \
  Q_PROPERTY(quint32 ColorBorderDisabled MEMBER FColorBorderDisabled)

#define DEVERIR_EDIT_THEME_FIELDS                                                                                      \
  bool FDarkTheme = false;                                                                                             \
  TColor FColorBorder = 0;                                                                                             \
  TColor FColorBorderHot = 0;                                                                                          \
  TColor FColorBorderFocused = 0;                                                                                      \
  TColor FColorBorderDisabled = 0;

class TEdit : public QLineEdit {
  Q_OBJECT
  DEVERIR_EDIT_THEME_PROPERTIES
public:
  explicit TEdit(QWidget* parent = nullptr);

private:
  DEVERIR_EDIT_THEME_FIELDS
};

// An edit with buttons at its ends (Qt's actions); its frame has no hover colour.
class TButtonedEdit : public QLineEdit {
  Q_OBJECT
  DEVERIR_EDIT_THEME_PROPERTIES
public:
  explicit TButtonedEdit(QWidget* parent = nullptr);

private:
  DEVERIR_EDIT_THEME_FIELDS
};

class TMemo : public QPlainTextEdit {
  Q_OBJECT
  DEVERIR_EDIT_THEME_PROPERTIES
public:
  explicit TMemo(QWidget* parent = nullptr);

private:
  DEVERIR_EDIT_THEME_FIELDS
};

class TSpinEdit : public QSpinBox {
  Q_OBJECT
  DEVERIR_EDIT_THEME_PROPERTIES
public:
  explicit TSpinEdit(QWidget* parent = nullptr);

private:
  DEVERIR_EDIT_THEME_FIELDS
};

class TComboBox : public QComboBox {
  Q_OBJECT
  DEVERIR_EDIT_THEME_PROPERTIES
  Q_PROPERTY(quint32 ColorButton MEMBER FColorButton)
  Q_PROPERTY(quint32 ColorButtonHot MEMBER FColorButtonHot)
  Q_PROPERTY(quint32 ColorButtonClick MEMBER FColorButtonClick)
  Q_PROPERTY(quint32 ColorTextDisabled MEMBER FColorTextDisabled)
public:
  explicit TComboBox(QWidget* parent = nullptr);

private:
  DEVERIR_EDIT_THEME_FIELDS
  TColor FColorButton = 0;
  TColor FColorButtonHot = 0;
  TColor FColorButtonClick = 0;
  TColor FColorTextDisabled = 0;
};

// The caption colours of the kinds that draw a text beside or above their content.
#define DEVERIR_CAPTION_THEME_PROPERTIES                                                                               \
  Q_PROPERTY(bool DarkTheme MEMBER FDarkTheme)                                                                         \
  Q_PROPERTY(quint32 ColorText MEMBER FColorText)                                                                      \
  Q_PROPERTY(quint32 ColorDisabledText MEMBER FColorDisabledText)

#define DEVERIR_CAPTION_THEME_FIELDS                                                                                   \
  bool FDarkTheme = false;                                                                                             \
  TColor FColorText = 0x000000;                                                                                        \
  TColor FColorDisabledText = 0x808080;

class TCheckBox : public QCheckBox {
  Q_OBJECT
  DEVERIR_CAPTION_THEME_PROPERTIES
public:
  explicit TCheckBox(QWidget* parent = nullptr);
  explicit TCheckBox(const QString& text, QWidget* parent = nullptr);

private:
  DEVERIR_CAPTION_THEME_FIELDS
};

class TRadioButton : public QRadioButton {
  Q_OBJECT
  DEVERIR_CAPTION_THEME_PROPERTIES
public:
  explicit TRadioButton(QWidget* parent = nullptr);
  explicit TRadioButton(const QString& text, QWidget* parent = nullptr);

private:
  DEVERIR_CAPTION_THEME_FIELDS
};

class TGroupBox : public QGroupBox {
  Q_OBJECT
  DEVERIR_CAPTION_THEME_PROPERTIES
  Q_PROPERTY(quint32 ColorBorder MEMBER FColorBorder)
public:
  explicit TGroupBox(QWidget* parent = nullptr);
  explicit TGroupBox(const QString& title, QWidget* parent = nullptr);

private:
  DEVERIR_CAPTION_THEME_FIELDS
  TColor FColorBorder = 0x808080;
};

// A scrolling container. Scrolled is emitted after every horizontal or vertical scroll step.
class TScrollBox : public QScrollArea {
  Q_OBJECT
  Q_PROPERTY(bool DarkTheme MEMBER FDarkTheme)
public:
  explicit TScrollBox(QWidget* parent = nullptr);

signals:
  void Scrolled(TScrollBox* sender);

protected:
  void scrollContentsBy(int dx, int dy) override;

private:
  bool FDarkTheme = false;
};

// A flat (auto-raise) or round tool button.
class TSpeedButton : public QToolButton {
  Q_OBJECT
  Q_PROPERTY(bool DarkTheme MEMBER FDarkTheme)
  Q_PROPERTY(quint32 ColorBG MEMBER FColorBG)
  Q_PROPERTY(quint32 ColorButtonPressed MEMBER FColorButtonPressed)
  Q_PROPERTY(quint32 ColorButtonHot MEMBER FColorButtonHot)
  Q_PROPERTY(quint32 ColorButtonClick MEMBER FColorButtonClick)
  Q_PROPERTY(quint32 ColorBorder MEMBER FColorBorder)
  Q_PROPERTY(quint32 ColorDisabledBorder MEMBER FColorDisabledBorder)
public:
  explicit TSpeedButton(QWidget* parent = nullptr);

private:
  bool FDarkTheme = false;
  TColor FColorBG = 0;
  TColor FColorButtonPressed = 0;
  TColor FColorButtonHot = 0;
  TColor FColorButtonClick = 0;
  TColor FColorBorder = 0;
  TColor FColorDisabledBorder = 0;
};

class TStatusBar : public QStatusBar {
  Q_OBJECT
  Q_PROPERTY(bool DarkTheme MEMBER FDarkTheme)
  Q_PROPERTY(quint32 ColorBG MEMBER FColorBG)
  Q_PROPERTY(quint32 ColorBorder MEMBER FColorBorder)
  Q_PROPERTY(quint32 ColorText MEMBER FColorText)
public:
  explicit TStatusBar(QWidget* parent = nullptr);

protected:
  // Dark: the background in ColorBG under a line in ColorBorder along the top edge.
  void paintEvent(QPaintEvent* event) override;

private:
  bool FDarkTheme = false;
  TColor FColorBG = 0;
  TColor FColorBorder = 0;
  TColor FColorText = 0;
};

// One page of a page control.
class TTabSheet : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool DarkTheme MEMBER FDarkTheme)
  Q_PROPERTY(quint32 ColorBG MEMBER FColorBG)
  Q_PROPERTY(quint32 ColorBorder MEMBER FColorBorder)
public:
  explicit TTabSheet(QWidget* parent = nullptr);

protected:
  // Dark: ColorBG inside a one-pixel ColorBorder line on the left, right and bottom.
  void paintEvent(QPaintEvent* event) override;

private:
  bool FDarkTheme = false;
  TColor FColorBG = 0;
  TColor FColorBorder = 0;
};

class TTrackBar : public QSlider {
  Q_OBJECT
  Q_PROPERTY(bool DarkTheme READ DarkTheme WRITE SetDarkTheme)
  Q_PROPERTY(quint32 ColorBG MEMBER FColorBG)
public:
  explicit TTrackBar(QWidget* parent = nullptr);

  bool DarkTheme() const { return FDarkTheme; }
  // Switching on with no ColorBG yet takes the form colour; a change repaints.
  void SetDarkTheme(bool value);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  QRect ThumbRect() const;

  bool FDarkTheme = false;
  bool FMouseOnThumb = false;
  TColor FColorBG = 0;
};

// A plain container panel.
class TPanel : public QFrame {
  Q_OBJECT
public:
  explicit TPanel(QWidget* parent = nullptr);
};

// With Tag 101 the bar draws a one-pixel line in its colour (the palette's window colour) on its
// left edge and its face right of it: the panel colour in the dark theme, LightFace otherwise.
// Any other Tag: Qt's own bar.
class TSplitter : public QSplitter {
  Q_OBJECT
public:
  explicit TSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

  int Tag = 0;
  TColor LightFace = clBtnFace;

protected:
  QSplitterHandle* createHandle() override;
};

// A list of check boxes. DarkTheme is set directly by the dispatch; the style then draws each
// item's check from the dark check glyph. Setting it does not repaint.
class TCheckListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TCheckListBox(QWidget* parent = nullptr);

  bool DarkTheme() const { return FDarkTheme; }
  void SetDarkTheme(bool value) { FDarkTheme = value; }

private:
  bool FDarkTheme = false;
};
