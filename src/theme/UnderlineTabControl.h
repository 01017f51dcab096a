// A compact row of text tabs: only the captions, the active one in the text colour with a bar
// under it, the others grey, a rounded background under the pointer, and thin lines between
// groups ("-" entries). Tabs are hidden and shown by index without being removed; a separator
// shows only between two shown tabs. The control asks for the width of its content (hosts align
// it left in a bar) and owns no pages: the host switches its views on TabChanged. Given less
// width, the tabs that do not fit leave the line and an overflow button ("»", object name
// "OverflowButton") at its end offers them in its menu, so that no caption is cut or covered. A
// line that is hidden or has no width yet keeps every tab on it.
//
// Colours left unset follow the theme (the UnderlineTab roles of the palette). Main thread only.
#pragma once

#include "core/ColorRoutines.h"
#include "theme/ThemedControls.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>

class QMenu;
class QToolButton;
enum class TThemeColor;

class TUnderlineTabControl : public TPanel {
  Q_OBJECT
public:
  explicit TUnderlineTabControl(QWidget* parent = nullptr);

  // Appends a shown tab ("-": a separator) and fits the width.
  void AddTab(const QString& name);
  int Count() const { return int(FEntries.size()); }
  QString TabText(int index) const;
  // False for an index outside the list, a hidden tab, and a separator with no shown tab before
  // it (up to the previous separator) or none after it.
  bool TabVisible(int index) const;
  // Out of range: nothing. Otherwise shows or hides the entry and fits the width.
  void SetTabVisible(int index, bool visible);
  int MinWidth() const;
  // The first tab left off the shown line for want of width (Count() when every tab is on it).
  int FirstOverflowed() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  int TabIndex() const { return FTabIndex; }
  // Stores the index and repaints when it differs; no signal, no check (-1 selects none).
  void SetTabIndex(int value);
  int HoverTabIndex() const { return FHoverTabIndex; }
  // The entry whose zone holds the x position (a tab's zone reaches half a gap beyond its
  // caption), separators included; -1 left of the first zone and right of the last.
  int TabAt(int x) const;
  // Where the entry's caption is drawn; empty when it is not shown.
  QRect TabRect(int index) const;

  void SetUnderlineColor(TColor color) { FUnderlineColor = color; }
  void SetHoverColor(TColor color) { FHoverColor = color; }
  void SetSeparatorColor(TColor color) { FSeparatorColor = color; }
  void SetActiveHoverEnabled(bool enabled) { FActiveHoverEnabled = enabled; }

  // Asked before a click selects another tab; false keeps the current one and swallows the press.
  std::function<bool(int newIndex)> OnChanging;
  // A badge drawn over a tab's caption at its bottom right; a null picture draws none.
  std::function<QPixmap(int index)> OnGetOverlayImage;

signals:
  // A click selected another tab.
  void TabChanged(int index);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  struct TEntry {
    QString Name;
    bool Shown = true;
  };

  bool IsSeparator(int index) const { return FEntries[index].Name == QLatin1String("-"); }
  int S(int value) const;
  int HalfGap() const;
  // The width an entry takes beside the gap: its caption's, or one pixel for a separator.
  int EntryWidth(int index) const;
  QColor ColorOr(TColor color, TThemeColor role) const;
  void FitWidth();
  // Whether the entry is drawn on the line.
  bool OnLine(int index) const { return TabVisible(index) && index < FirstOverflowed(); }
  // Shows the overflow button when tabs left the line, at the line's end.
  void PlaceOverflowButton();
  void FillOverflowMenu();
  void SelectTab(int index);

  QList<TEntry> FEntries;
  int FTabIndex = -1;
  int FHoverTabIndex = -1;
  TColor FUnderlineColor = clNone;
  TColor FHoverColor = clNone;
  TColor FSeparatorColor = clNone;
  bool FActiveHoverEnabled = false;
  QToolButton* FOverflowButton;
  QMenu* FOverflowMenu;
};
