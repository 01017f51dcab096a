// The title row of the data grid. Under each column's caption it can show a field-type icon, a
// line with the type text and a line with the column's comment, and leave a band at the bottom for
// a control the host places there; the row's height follows from what it shows. A title shows the
// sort or filter marker its host answers, and, with SortingPopup on, an actions button while the
// mouse is over it: pressing and releasing it emits SortingPopupClick, for the host's menu. Titles
// show the comment as their hint. With the marker bar on, a column that is current, selected or
// edited shows a bar along the bottom of its title; captions may be drawn bold.
//
// TDeverirGridIndicator is the indicator column left of the rows: it shows the same bar along the
// right edge of a row that is current, selected or edited. Its width is measured once per set of
// row labels (see sizeHint).
//
// TGridGlyphs is the grid's cache of the pictures its titles and cells draw, each made once per
// theme and density.
#pragma once

#include "grid/GridRules.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QImage>

#include <array>
#include <functional>
#include <optional>

class TGridGlyphs {
public:
  // The glyph for a widget's theme and density, made on first use.
  QImage Glyph(TGridGlyph glyph, const QWidget* widget);
  // Lets go of every glyph made.
  void Clear();

private:
  struct TSlot {
    QImage Image;
    bool Dark = false;
    int PixelsPerInch = 0;
  };
  std::array<TSlot, GridGlyphCount> FSlots;
};

enum class TGridHeaderInfo { FieldTypeIcon = 1, FieldTypeString = 2, Comment = 4, CustomControl = 8 };
Q_DECLARE_FLAGS(TGridHeaderInfos, TGridHeaderInfo)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridHeaderInfos)

// The marker a host answers for a column's title.
enum class TSortMarker { None, Down, Up, Filter, FilterDown, FilterUp };

// What the title row asks its host, per column; an unassigned question has no answer.
struct TGridTitleHost {
  std::function<QString(int column)> ObtainCustomHeaderFieldType;
  // The column's comment, or nullopt when the host has none to show.
  std::function<std::optional<QString>(int column)> ObtainCustomTitleHints;
  // The colour of the column's caption, or nullopt for the grid's own text colour.
  std::function<std::optional<QColor>(int column)> ObtainCustomTitleFontColor;
  std::function<TSortMarker(int column)> GetBtnParams;
  // The field type category of a column (0 string, 1 number, 2 date and time, other).
  std::function<int(int column)> FieldTypeCategory;
  // The control the host shows in a column's band (a child of the grid's parent); nil for none.
  std::function<QWidget*(int column)> ObtainCustomHeaderControl;
  // The narrowest a column may be fitted to while its band shows the host's control.
  std::function<int(int column)> ObtainCustomHeaderControlMinWidth;
};

class TDeverirGridHeader : public QHeaderView {
  Q_OBJECT

public:
  TDeverirGridHeader(TGridTitleHost& host, TGridGlyphs& glyphs, QWidget* parent = nullptr);

  TGridHeaderInfos HeaderInfos() const { return FHeaderInfos; }
  void SetHeaderInfos(TGridHeaderInfos infos);
  int HeaderCustomControlHeight() const { return FCustomControlHeight; }
  void SetHeaderCustomControlHeight(int height);
  bool SortingPopup() const { return FSortingPopup; }
  void SetSortingPopup(bool on);
  bool HeaderBoldTitle() const { return FBoldTitle; }
  void SetHeaderBoldTitle(bool bold);
  // The font of the captions.
  QFont CaptionFont() const;

  // The colour of a column's marker bar; an invalid colour draws none. Unassigned: no bars.
  std::function<QColor(int column)> MarkerColorOf;

  // The band of the hosted controls, in the header's coordinates; empty without one.
  QRect CustomControlBand() const;
  // The title row's height for what it shows, and its part above the hosted-control band.
  int TitleRowHeight() const;
  int TitleTextAreaHeight() const;
  // The layout values of a column's title.
  int TitleTextMargin() const;
  int TitleTextTopMargin() const;
  int TitleLeadingWidth() const;
  // Without the actions button, the room of the marker alone.
  int TitleTrailingWidth(int column, bool withButton = true) const;
  // The actions button of a column's title, in the header's coordinates.
  QRect SortingPopupButtonRect(int column) const;

  int MouseOverTitleColumn() const { return FMouseOverColumn; }
  int SortingPopupColumn() const { return FSortingPopupColumn; }
  // Where the host places its menu: the pressed button's bottom left, on the screen.
  QPoint SortingPopupPoint() const { return FSortingPopupPoint; }
  void ResetSortingPopup();
  // The user's drag of a title is moving its column now (the header's own move, not the code's).
  bool UserMoving() const { return FUserMoving; }

signals:
  void SortingPopupClick(int column);

protected:
  QSize sizeHint() const override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;

private:
  int Scaled(int value) const;
  int TextHeight() const;
  // The section's rectangle within the header for a column.
  QRect SectionRect(int column) const;
  std::optional<TGridGlyph> MarkerGlyph(int column) const;
  void DrawTypeIcon(QPainter& painter, const QRect& rect, int column) const;
  void DrawTitleLines(QPainter& painter, const QRect& rect, int column) const;
  void DrawButtonOrMarker(QPainter& painter, const QRect& rect, int column) const;

  TGridTitleHost& FHost;
  TGridGlyphs& FGlyphs;
  TGridHeaderInfos FHeaderInfos;
  int FCustomControlHeight = 100;
  bool FSortingPopup = false;
  bool FBoldTitle = false;
  int FMouseOverColumn = -1;
  int FSortingPopupColumn = -1;
  QPoint FSortingPopupPoint{-1, -1};
  bool FUserMoving = false;
  // Where the button went down on a title that may move (-1: none), and whether the title moves.
  int FTitlePressX = -1;
  bool FTitleMoveStarted = false;
  // How far a title goes sideways before its column starts to move.
  static constexpr int TitleMoveDistance = 4;
  // Whether a point lies on the grip between two titles, which resizes instead of moving.
  bool OnSectionGrip(int x) const;
};

class TDeverirGridIndicator : public QHeaderView {
  Q_OBJECT

public:
  explicit TDeverirGridIndicator(QWidget* parent = nullptr);

  // The colour of a row's marker strip; an invalid colour draws none. Unassigned: no strips.
  std::function<QColor(int row)> MarkerColorOf;

  // The header measures up to 200 row labels whenever its hint is dropped (a new model, a reset, a
  // font, style or palette arriving with the grid's parent), which a first page meets several
  // times before its first paint. The labels are the rows' numbers (or a mark for a new row), so
  // the same rows, first and last label, font and style give the same hint: it is measured anew
  // only when one of them changed.
  QSize sizeHint() const override;

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
  struct TLabelsKey {
    const QAbstractItemModel* Model = nullptr;
    int Count = -1;
    int Hidden = 0;
    int SectionSize = 0;
    QVariant First;
    QVariant Last;
    QFont Font;
    const QStyle* Style = nullptr;
    bool operator==(const TLabelsKey&) const = default;
  };
  TLabelsKey LabelsKey() const;
  QSize MeasureLabels() const;
  mutable TLabelsKey FMeasuredKey;
  mutable QSize FMeasuredHint;
};
