// The chip of a collection frame and the placeholder that may follow a view's chips. Both are
// plain painted widgets: the frame makes, places and pools them; the host fills them through the
// frame's events. A chip reports presses to the frame that made it.
//
// Main thread only.
#pragma once

#include "chart/CollectionFrameTypes.h"
#include "core/ColorRoutines.h"

#include <QWidget>

#include <functional>

class TDeverirCollectionFrame;

class TDeverirCollectionItem : public QWidget {
  Q_OBJECT
public:
  TDeverirCollectionItem(TDeverirCollectionFrame* frame, TDeverirCollectionFrameStyle style);

  // The label text shown in the chip.
  void SetCaption(const QString& caption);
  QString Caption() const { return FCaption; }
  bool IsSelected() const { return FIsSelected; }
  void SetSelected(bool selected);
  // The width the chip asks for: its label with the paddings, within the frame's bounds.
  int MeasuredWidth(int minWidth, int maxWidth) const;

  TDeverirCollectionFrameStyle FStyle;
  int FViewIndex = -1;
  int FItemIndex = -1;
  // The alias the user gave the chip's object; empty when none.
  QString FCollectionItemDisplayName;
  int FLeftPadding = 0;
  int FRightPadding = 0;
  bool FIsError = false;
  // The chip shows an object that the chart does not use at present.
  bool FIsUnused = false;
  bool FIsEntered = false;
  bool FIsActive = false;
  bool FLabelBold = false;
  int ControlLabelSpacing = 0;
  int CustomControlBorderEdge = 0;
  // The core-library object the chip shows, given by the host.
  void* FCMObject = nullptr;
  // Expensive content the host draws the chip with; owned by the host.
  QWidget* FCustomDrawControl = nullptr;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  TDeverirCollectionFrame* FFrame;
  QString FCaption;
  bool FIsSelected = false;
};

class TDeverirCollectionPlaceholder : public QWidget {
  Q_OBJECT
public:
  TDeverirCollectionPlaceholder(QWidget* parent, TDeverirCollectionFrameStyle style);

  void SetCaption(const QString& caption);
  QString Caption() const { return FCaption; }

  TDeverirCollectionFrameStyle FStyle;
  TColor DrawColor = RGB(128, 128, 128);
  int ControlLabelSpacing = 0;
  int CustomControlBorderEdge = 0;
  QWidget* FCustomDrawControl = nullptr;
  std::function<void()> OnClick;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QString FCaption;
};
