// The chip of a collection frame and the placeholder that may follow a view's chips. Both are
// plain painted widgets: the frame makes, places and pools them; the host fills them through the
// frame's events. A chip reports presses to the frame that made it.
//
// A chip lays out, from the left: its left pictures (an error mark), its caption label, its
// right pictures (what is set on its field) and, in the metric style, a drop-down arrow that
// opens the frame's chip menu. Pictures and label take no mouse input of their own: the frame
// finds which part a press or release lands on and fires the part's click event when it allows
// such clicks.
//
// Main thread only.
#pragma once

#include "chart/CollectionFrameTypes.h"
#include "core/ColorRoutines.h"

#include <QLabel>
#include <QList>
#include <QWidget>

#include <functional>

class QMenu;
class TDeverirCollectionFrame;
class TDeverirCollectionItem;
class TDeverirCollectionItemImagePanel;

// A click on a part of a chip: the chip and its place in the frame.
using TClickItemObject = std::function<void(TDeverirCollectionItem* item, int viewIndex, int itemIndex)>;

enum TEllipsisPosition { epNone, epEndEllipsis };
enum TArrowDirection { arTop, arDown, arLeft, arRight };

// The caption of a chip: one line of text, bold or not, cut with an ellipsis at its end when
// asked; underlined while hovered when asked.
class TDeverirCollectionItemLabel : public QWidget {
  Q_OBJECT
public:
  explicit TDeverirCollectionItemLabel(QWidget* parent);

  void setText(const QString& text);
  QString getText() const { return FText; }
  // The height of "Wp" and the width of the text in the label's font (bold when IsBold).
  int ObtainTextHeight() const;
  int ObtainTextWidth() const;
  void EnterHover();
  void LeaveHover();

  TColor FontColor = 0xFFFFFF;
  TEllipsisPosition EllipsisPosition = epNone;
  bool IsBold = false;
  bool IsHovering = false;
  Qt::CursorShape HoveringCursor = Qt::ArrowCursor;
  bool UnderlineWhenHovering = false;
  // Left, or centred when the label is wider than its text.
  Qt::Alignment HorizontalAlignment = Qt::AlignLeft;
  TClickItemObject OnClickItemLabel;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QFont TextFont() const;
  QString FText;
};

// A picture on a chip, held by an image panel. The host puts the picture in (BindThemePicture,
// which follows the theme).
class TDeverirCollectionItemImage : public QLabel {
  Q_OBJECT
public:
  explicit TDeverirCollectionItemImage(TDeverirCollectionItemImagePanel* panel);

  // A size other than the default one: the panel takes it, centred in the chip's height.
  void UpdateSize(int newWidth, int newHeight);
  void EnterHover();
  void LeaveHover();

  bool IsHovering = false;
  Qt::CursorShape HoveringCursor = Qt::ArrowCursor;
  TClickItemObject OnClickItemImage;
  int FDefaultWidth = 0;
  int FDefaultHeight = 0;
  TDeverirCollectionItemImagePanel* FParentPanel;
};

class TDeverirCollectionItemImagePanel : public QWidget {
  Q_OBJECT
public:
  explicit TDeverirCollectionItemImagePanel(QWidget* chip);
  TDeverirCollectionItemImage* Image() const { return FImage; }

  // The chip's height when the panel was placed.
  int FParentHeight = 0;

private:
  TDeverirCollectionItemImage* FImage;
};

class TDeverirCollectionItem : public QWidget {
  Q_OBJECT
public:
  TDeverirCollectionItem(TDeverirCollectionFrame* frame, TDeverirCollectionFrameStyle style);

  // The label text shown in the chip.
  void SetCaption(const QString& caption);
  QString Caption() const { return FLabel->getText(); }
  TDeverirCollectionItemLabel* getLabel() const { return FLabel; }
  bool IsSelected() const { return FIsSelected; }
  void SetSelected(bool selected);
  // The width the chip asks for: its label with its pictures, arrow and paddings, within the
  // frame's bounds.
  int MeasuredWidth(int minWidth, int maxWidth) const;

  // The next picture slot left or right of the caption: a panel in use before is shown again,
  // else a new one is made. The host loads the picture into the answer.
  TDeverirCollectionItemImage* AddLeftImage();
  TDeverirCollectionItemImage* AddRightImage();
  // Every picture hidden; the panels stay for the next use.
  void HideAllImages();
  const QList<TDeverirCollectionItemImagePanel*>& LeftImagePanels() const { return FLeftImagePanels; }
  const QList<TDeverirCollectionItemImagePanel*>& RightImagePanels() const { return FRightImagePanels; }
  int VisibleLeftImageCount() const { return FVisibleLeftImageCount; }
  int VisibleRightImageCount() const { return FVisibleRightImageCount; }
  // The width the chip needs beside its caption.
  int ObtainDecorationWidth() const;
  int ObtainLabelTextWidth() const { return FLabel->ObtainTextWidth(); }
  // Whether x (chip coordinates) lies on the drop-down arrow of a chip that has a drop-down menu.
  bool IsOnDropDownArrow(int x) const;
  // The parts placed after a change of pictures, paddings or size.
  void PlaceContent();

  TDeverirCollectionFrameStyle FStyle;
  int FViewIndex = -1;
  int FItemIndex = -1;
  // The alias the user gave the chip's object; empty when none.
  QString FCollectionItemDisplayName;
  int FLeftPadding = 0;
  int FRightPadding = 0;
  int FImageSpacing = 0;
  bool FIsError = false;
  // The chip shows an object that the chart does not use at present.
  bool FIsUnused = false;
  bool FIsEntered = false;
  // A drag hovers over the chip to drop on it: the chip is drawn with the highlight's outline.
  bool FIsDragOver = false;
  // The host built the chip's expensive content (the frame's activation).
  bool FIsCustomDrawControlActivated = false;
  bool IsCustomDrawControlActivated() const { return FIsCustomDrawControlActivated; }
  bool FShowArrow = false;
  TArrowDirection FArrowDirection = arDown;
  // The menu the arrow opens; the frame gives every chip its chip menu.
  QMenu* DropDownMenu = nullptr;
  int ControlLabelSpacing = 0;
  int CustomControlBorderEdge = 0;
  // Set by the frame's layout: whether a default-style chip shows its label under its content,
  // and the label's width.
  bool FLabelsShown = false;
  int FLabelWidth = 0;
  // The spacing kept around the content for the selection border, as the frame has it.
  int SelectionBorderSpacing = 0;
  // The core-library object the chip shows, given by the host.
  void* FCMObject = nullptr;
  // Expensive content the host draws the chip with; owned by the host.
  QWidget* FCustomDrawControl = nullptr;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  // A default-style chip: its label under the custom draw control, or the control alone.
  void ArrangeDefaultContent();
  TDeverirCollectionItemImage* AddImage(QList<TDeverirCollectionItemImagePanel*>& panels, int& visibleCount);
  void DrawArrow(QPainter& painter, const QColor& colour) const;

  TDeverirCollectionFrame* FFrame;
  TDeverirCollectionItemLabel* FLabel;
  bool FIsSelected = false;
  QList<TDeverirCollectionItemImagePanel*> FLeftImagePanels;
  QList<TDeverirCollectionItemImagePanel*> FRightImagePanels;
  int FVisibleLeftImageCount = 0;
  int FVisibleRightImageCount = 0;
};

class TDeverirCollectionPlaceholder : public QWidget {
  Q_OBJECT
public:
  TDeverirCollectionPlaceholder(QWidget* parent, TDeverirCollectionFrameStyle style);

  void SetCaption(const QString& caption);
  QString Caption() const { return FCaption; }
  // The width a metric or sort placeholder asks for: its caption with a margin on each side.
  int ObtainPreferredWidth() const;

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
