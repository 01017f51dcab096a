// The widths of the data source designer's three panes side by side: the source tree, the centre
// (diagram and preview, or an editor) and the properties. One place decides them, whenever the
// designer's width, a pane's least width or the editor in the centre changes, from:
//  - the side panes' widths the user set by dragging a handle, or that were stored for the user;
//    the centre takes whatever width is left;
//  - until the user sets one, the source tree's width for its rows whole, up to a third of the
//    designer: the tree widens as its rows change or the designer widens, except while an editor
//    is open in the centre, which keeps the centre's width; and the properties' width for their
//    captions beside their boxes where the centre keeps more than half of the designer beside it;
//  - each pane's least width, the centre's being the larger of its own and that of the editor open
//    in it. What the centre lacks the side panes give, the right pane first, each down to its own
//    least width.
// The widths set stay apart from the widths shown, so whatever the panes gave up for an editor or
// for a wider preview (while profiling) comes back once it is no longer needed.
//
// Main thread only.
#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

// What the widths are decided from, in the splitter's pixels.
struct TPaneWidthNeeds {
  // The width the three panes share: the splitter's without its handles.
  int Total = 0;
  // The side panes' widths wanted.
  int Left = 0;
  int Right = 0;
  int LeastLeft = 0;
  int LeastCentre = 0;
  int LeastRight = 0;
};

// The widths of the three panes, left to right, summing to needs.Total; the centre's is below its
// least width only when the side panes are at theirs.
inline QList<int> DecidePaneWidths(const TPaneWidthNeeds& needs);

class TDesignerPaneWidths final : public QObject {
public:
  // The bounds of a side pane's width.
  static constexpr int MinPaneSize = 60;
  static constexpr int MaxPaneSize = 2000;
  // The share of the width, in percent, that the centre keeps before the right pane takes its
  // rows' ease: the preview is what the designer is for.
  static constexpr int CentreShareAtEase = 55;

  // splitter: the designer's splitter of the three panes; left, right: the side panes' widths
  // until the user sets them; rows: the width the source tree's rows need.
  TDesignerPaneWidths(QSplitter* splitter, int left, int right, std::function<int()> rows);

  // The side panes' widths stored for the user; a stored source tree width ends its widening.
  void SetStored(std::optional<int> left, std::optional<int> right);
  // Until the user sets the right pane's width, it takes this width (its rows laid out at their
  // ease) where the centre keeps its share of the designer; it keeps its own narrower width else.
  void SetRightAtEase(int width);
  // The editor open in the centre, nullptr once it is closed.
  void SetEditor(QWidget* editor);
  // The source tree's rows changed: it widens to them once the view has laid them out.
  void FollowRows();

  // Decides the widths and gives them to the splitter.
  void Apply();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void TakeUsersWidths();
  void WidenToRows();
  void ApplyLater();
  // The width the three panes share; 0 while the splitter is not shown with its three panes.
  int SharedWidth() const;
  int LeastWidth(const QWidget* pane) const;
  // The right pane's width until the user sets it: its rows at their ease where the centre keeps
  // its share of the width beside the source tree; its own narrower width else.
  int RightWanted(int shared) const;

  QSplitter* const FSplitter;
  int FLeft;
  int FRight;
  const std::function<int()> FRowsWidth;
  bool FLeftSet = false;
  bool FRightSet = false;
  int FRightAtEase = 0;
  bool FApplyPending = false;
  QPointer<QWidget> FEditor;
};

inline QList<int> DecidePaneWidths(const TPaneWidthNeeds& needs)
{
  int left = std::max(needs.Left, needs.LeastLeft);
  int right = std::max(needs.Right, needs.LeastRight);
  int lacking = needs.LeastCentre - (needs.Total - left - right);
  for (auto [side, least] : {std::pair<int*, int>{&right, needs.LeastRight}, {&left, needs.LeastLeft}}) {
    const int given = std::clamp(*side - least, 0, std::max(lacking, 0));
    *side -= given;
    lacking -= given;
  }
  return {left, needs.Total - left - right, right};
}

inline TDesignerPaneWidths::TDesignerPaneWidths(QSplitter* splitter, int left, int right, std::function<int()> rows)
  : QObject(splitter), FSplitter(splitter), FLeft(left), FRight(right), FRowsWidth(std::move(rows))
{
  splitter->installEventFilter(this);
  connect(splitter, &QSplitter::splitterMoved, this, &TDesignerPaneWidths::TakeUsersWidths);
}

inline void TDesignerPaneWidths::SetStored(std::optional<int> left, std::optional<int> right)
{
  if (left) {
    FLeft = *left;
    FLeftSet = true;
  }
  if (right) {
    FRight = *right;
    FRightSet = true;
  }
  Apply();
}

inline void TDesignerPaneWidths::SetRightAtEase(int width)
{
  if (std::exchange(FRightAtEase, width) != width)
    Apply();
}

inline void TDesignerPaneWidths::SetEditor(QWidget* editor)
{
  if (FEditor)
    FEditor->removeEventFilter(this);
  FEditor = editor;
  if (editor)
    editor->installEventFilter(this);
  Apply();
}

inline void TDesignerPaneWidths::FollowRows()
{
  if (!FLeftSet)
    ApplyLater();
}

inline void TDesignerPaneWidths::TakeUsersWidths()
{
  const QList<int> widths = FSplitter->sizes();
  if (widths.size() != 3)
    return;
  FLeft = widths[0];
  FRight = widths[2];
  FLeftSet = true;
  FRightSet = true;
}

inline void TDesignerPaneWidths::WidenToRows()
{
  const int shared = SharedWidth();
  if (!FLeftSet && !FEditor && shared > 0)
    FLeft = std::max(FLeft, std::min({FRowsWidth(), shared / 3, MaxPaneSize}));
}

inline int TDesignerPaneWidths::SharedWidth() const
{
  if (FSplitter->count() != 3 || !FSplitter->isVisible())
    return 0;
  int shared = FSplitter->contentsRect().width();
  for (int pane = 0; pane < 3; ++pane) {
    if (FSplitter->widget(pane)->isHidden())
      return 0;
    if (!FSplitter->handle(pane)->isHidden())
      shared -= FSplitter->handleWidth();
  }
  return shared;
}

inline int TDesignerPaneWidths::LeastWidth(const QWidget* pane) const
{
  return std::max({pane->minimumWidth(), pane->minimumSizeHint().width(), MinPaneSize});
}

inline void TDesignerPaneWidths::Apply()
{
  const int shared = SharedWidth();
  if (shared <= 0)
    return;
  const QWidget* centre = FSplitter->widget(1);
  TPaneWidthNeeds needs{shared, FLeft, RightWanted(shared), LeastWidth(FSplitter->widget(0)), 0,
                        LeastWidth(FSplitter->widget(2))};
  needs.LeastCentre = std::max(centre->minimumWidth(), centre->minimumSizeHint().width());
  if (FEditor)
    needs.LeastCentre = std::max(needs.LeastCentre, FEditor->minimumSizeHint().width());
  const QList<int> widths = DecidePaneWidths(needs);
  if (widths != FSplitter->sizes())
    FSplitter->setSizes(widths);
}

inline int TDesignerPaneWidths::RightWanted(int shared) const
{
  if (FRightSet || FRightAtEase <= FRight)
    return FRight;
  const int left = std::max(FLeft, LeastWidth(FSplitter->widget(0)));
  return left + FRightAtEase <= shared - shared * CentreShareAtEase / 100 ? FRightAtEase : FRight;
}

inline void TDesignerPaneWidths::ApplyLater()
{
  if (!std::exchange(FApplyPending, true))
    QTimer::singleShot(0, this, [this] {
      FApplyPending = false;
      WidenToRows();
      Apply();
    });
}

inline bool TDesignerPaneWidths::eventFilter(QObject* watched, QEvent* event)
{
  // The splitter's new width, or a pane's new least width, decides the widths at once, before the
  // splitter spreads the change itself; the source tree widens once its view has laid its rows out
  // at the new width, and an editor lays its controls out first.
  if (watched == FSplitter && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
    Apply();
    FollowRows();
  } else if (watched == FSplitter && event->type() == QEvent::LayoutRequest) {
    Apply();
  } else if (watched == FEditor && event->type() == QEvent::LayoutRequest) {
    ApplyLater();
  }
  return QObject::eventFilter(watched, event);
}
