// The themed control set: the controls every form declares. Each is its Qt base; the program's
// style (ThemeStyle.h) recognises the classes and draws their dark look from the theme colours
// (TThemeColor), and the few paint overrides below ask DrawsDark and the same colours. Main
// thread only.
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

// A disabled dark label draws its text once, in the palette's disabled colour.
class TLabel : public QLabel {
  Q_OBJECT
public:
  explicit TLabel(QWidget* parent = nullptr);
  explicit TLabel(const QString& text, QWidget* parent = nullptr);
};

// The edit-like kinds: dark, the style draws a one-pixel frame in the colour of the state
// (focused, enabled, disabled).
class TEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TEdit(QWidget* parent = nullptr);
};

// An edit with buttons at its ends (Qt's actions).
class TButtonedEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TButtonedEdit(QWidget* parent = nullptr);
};

class TMemo : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TMemo(QWidget* parent = nullptr);
};

class TSpinEdit : public QSpinBox {
  Q_OBJECT
public:
  explicit TSpinEdit(QWidget* parent = nullptr);
};

// Dark: the frame of the edits, a list-style combo box with a hot frame of its own colour, and
// its drop-down part lit under the mouse.
class TComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TComboBox(QWidget* parent = nullptr);
};

// Dark: the program's check glyph and the caption in the text or disabled-label colour.
class TCheckBox : public QCheckBox {
  Q_OBJECT
public:
  explicit TCheckBox(QWidget* parent = nullptr);
  explicit TCheckBox(const QString& text, QWidget* parent = nullptr);
};

class TRadioButton : public QRadioButton {
  Q_OBJECT
public:
  explicit TRadioButton(QWidget* parent = nullptr);
  explicit TRadioButton(const QString& text, QWidget* parent = nullptr);
};

// Dark: a one-pixel frame in the line colour broken by the caption.
class TGroupBox : public QGroupBox {
  Q_OBJECT
public:
  explicit TGroupBox(QWidget* parent = nullptr);
  explicit TGroupBox(const QString& title, QWidget* parent = nullptr);
};

// A scrolling container; dark, its viewport shows the panel colour. Scrolled is emitted after
// every horizontal or vertical scroll step.
class TScrollBox : public QScrollArea {
  Q_OBJECT
public:
  explicit TScrollBox(QWidget* parent = nullptr);

signals:
  void Scrolled(TScrollBox* sender);

protected:
  void scrollContentsBy(int dx, int dy) override;
};

// A flat (auto-raise) or round tool button. Dark: its face by state, a held-down button in the
// focus colour, muted on a tool bar.
class TSpeedButton : public QToolButton {
  Q_OBJECT
public:
  explicit TSpeedButton(QWidget* parent = nullptr);
};

class TStatusBar : public QStatusBar {
  Q_OBJECT
public:
  explicit TStatusBar(QWidget* parent = nullptr);

protected:
  // Dark: the form colour under a line along the top edge, and the message.
  void paintEvent(QPaintEvent* event) override;
};

// One page of a page control.
class TTabSheet : public QWidget {
  Q_OBJECT
public:
  explicit TTabSheet(QWidget* parent = nullptr);

protected:
  // Dark: the panel colour inside a one-pixel line on the left, right and bottom.
  void paintEvent(QPaintEvent* event) override;
};

// Dark: a flat channel broken by a blue thumb, on its parent's background.
class TTrackBar : public QSlider {
  Q_OBJECT
public:
  explicit TTrackBar(QWidget* parent = nullptr);
  // Where the thumb stands, in the track bar's coordinates.
  QRect ThumbRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:

  bool FMouseOnThumb = false;
};

// A plain container panel; it fills its background, in the panel colour while dark unless its
// code gave it a palette of its own.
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

// A list of check boxes; dark, the style draws each item's check from the dark check glyph.
class TCheckListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TCheckListBox(QWidget* parent = nullptr);
};
