// The base of a filter-criteria box: a self-drawn, scrollable list of criteria rows, each with a
// check mark, followed by one row of four links (add, move up, move down, apply). The base owns
// the row geometry, painting, scrolling, hit testing, the check toggle, moving a row, the apply
// protocol and the hand cursor; a concrete box says what a row shows, which parts of it can be
// clicked and what the first link does.
//
// Main thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum TFieldCategory {
  fcString,
  fcNumber,
  fcDate,
  fcTime,
  fcDateTime,
  fcAdditional,
  fcTimestamp,
  fcTimestampTZ,
  fcIntervalYear,
  fcIntervalDay
};

// A field the user may filter on.
struct TAvailableField {
  QString DatabaseName;
  QString TableName;
  QString FieldName;
  TFieldCategory FieldCategory = fcString;
  // Fractional-second digits.
  int FSPrecision = 0;
};

// One criteria row; a concrete box derives its rows from it.
struct TBoxItem {
  virtual ~TBoxItem() = default;
  bool Checked = true;
  QString DatabaseName;
  QString TableName;
  QString FieldName;
};

using TBoxItems = std::vector<std::unique_ptr<TBoxItem>>;

class TCustomBox : public QAbstractScrollArea {
  Q_OBJECT
public:
  // The links in drawing order.
  enum TBoxLink { blFirst, blMoveUp, blMoveDown, blApply };

  explicit TCustomBox(QWidget* parent = nullptr);

  QList<TAvailableField>& AvailableFields() { return FAvailableFields; }
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int value);
  int LeftIndex() const { return FLeftIndex; }
  void SetLeftIndex(int value);
  int ItemIndex() const { return FItemIndex; }
  int XIndex() const { return FXIndex; }
  bool Modified() const { return FModified; }
  int ItemHeight() const { return FItemHeight; }
  // The item rows that fit: the whole rows of the client height less the link row.
  int SpaceCount() const { return FSpaceCount; }
  int ItemCount() const { return FItems ? int(FItems->size()) : 0; }
  static QString LinkCaption(TBoxLink link);

  // After the rows changed: the horizontal extent is measured again by the next paint.
  void RepaintBox();
  // Raises OnApply when the criteria were modified (and onApply is set), then AfterApply.
  void Apply(bool onApply, bool needChainApply);
  // Inverts the current row's check mark.
  void ToggleCurrentItem();
  // Moves the current row by delta within the rows, stopping at either end.
  void MoveCurrentItem(int delta);

  // Which link the point (in the box's client area) is on, or -1.
  int LinkAt(const QPoint& point) const;
  // -2 on the first link, the item of the row under the point, or -1.
  int ItemAtPos(const QPoint& point) const;

  std::function<void(TCustomBox* sender)> OnChange;
  std::function<void(TCustomBox* sender, bool needChainApply)> OnApply;

protected:
  // A concrete box's part of the protocol.
  virtual int VisibleRowCount() const = 0;
  // Keeps FItemIndex and FCurrentItem in step.
  virtual void SetItemIndex(int value) = 0;
  virtual void SetXIndex(int value) = 0;
  // 0: the check mark; above 0: an editable part; below 0: nothing.
  virtual int ItemPartAt(const QPoint& point) const = 0;
  virtual void DrawItem(QPainter& painter, int index, const QRect& rect) = 0;
  virtual void FirstLinkClick() = 0;
  virtual void AfterApply() = 0;
  virtual void ResetHorizontalExtent();
  virtual void Change() = 0;

  // Scaled by the font: the box grows with its font, not with the screen.
  int Scaled(int value) const;
  // The check mark of a row, drawn by the style.
  void DrawCheckMark(QPainter& painter, const QRect& rect, bool checked) const;
  void SetItems(TBoxItems* items);
  TBoxItems* Items() const { return FItems; }
  void SetModified(bool value);

  int FCurrentAvailableFieldID = 0;
  int FItemIndex = -1;
  int FXIndex = 1;
  TBoxItem* FCurrentItem = nullptr;
  // The widest row, kept by the concrete box's DrawItem on every paint.
  int FHighestItemWidth = 0;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  int WholeRows() const;
  int ClampedTopIndex(int value) const;
  int ClampedLeftIndex(int value) const;
  void UpdateScrollBars();
  QRect LinkRect(TBoxLink link) const;

  QList<TAvailableField> FAvailableFields;
  TBoxItems* FItems = nullptr;
  int FItemHeight = 0;
  int FSpaceCount = 0;
  int FTopIndex = 0;
  int FLeftIndex = 0;
  bool FModified = false;
  double FScaledValue = 1;
  bool FUpdatingScrollBars = false;
};
