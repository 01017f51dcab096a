/*
 * Filters a tree by hiding rows of its view, steered by a search box, a toggle and queries that
 * the host answers; the model is not changed. A change of text or toggle runs FilterNodes while a
 * filter is in effect and ResetNodes otherwise, and AfterFilter then updates the buttons, scroll
 * position and highlight. SaveExpandedNodes records the open nodes before filtering starts, so
 * that ResetNodes can open them again. The active flags have to be set before either walk, because
 * the walks and the expansion handlers read them. Keys come in through eventFilter, so typing in
 * the tree starts a search.
 */
#include "forms/VTFilterFrame.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "theme/TextHighlight.h"
#include "theme/ThemePictureBinding.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Restores the tree's painting and the filtering flag also when a host query throws.
class TTreeUpdate {
public:
  // A null flag pointer suspends painting only. Do not nest two of these on one tree: the inner
  // one would turn painting back on while the outer one still works.
  TTreeUpdate(QTreeView* tree, bool* filtering) : FTree(tree), FFiltering(filtering)
  {
    FTree->setUpdatesEnabled(false);
    if (FFiltering)
      *FFiltering = true;
  }
  ~TTreeUpdate()
  {
    if (FFiltering)
      *FFiltering = false;
    FTree->setUpdatesEnabled(true);
  }
  TTreeUpdate(const TTreeUpdate&) = delete;
  TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
  QTreeView* FTree;
  bool* FFiltering;
};

} // namespace

TVTFilterFrame::TVTFilterFrame(QWidget* owner) : QFrame(owner)
{
  VTree = new TDeverirTreeView(this);
  VTree->setObjectName(u"VTree"_s);
  VTree->setFrameShape(QFrame::NoFrame);
  VTree->setHeaderHidden(true);
  VTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  VTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The tree, the search box and the toggle picture send their events through eventFilter, which
  // decides whether they get them.
  VTree->installEventFilter(this);
  // Node texts show the filter's text marked; a host that draws its rows itself replaces this.
  VTree->setItemDelegate(new TTextHighlightDelegate([this] { return TTextHighlight{FHighlightedText}; }, VTree));

  plFilterControl = new TPanel(this);
  plFilterControl->setObjectName(u"plFilterControl"_s);
  plFilterControl->setFixedHeight(ScaleValue(this, 30));
  plFilterControl->hide();
  auto* bar = NewRowLayout(plFilterControl);
  plLeft = new TPanel(plFilterControl);
  plLeft->setFixedWidth(ScaleValue(this, 30));
  plLeft->hide();
  ImToggleFilter = new QLabel(plLeft);
  ImToggleFilter->setObjectName(u"ImToggleFilter"_s);
  ImToggleFilter->setGeometry(ScaleValue(this, 6), ScaleValue(this, 6), ScaleValue(this, 17), ScaleValue(this, 16));
  ImToggleFilter->setEnabled(false);
  ImToggleFilter->installEventFilter(this);
  beTextFilter = new TButtonedEdit(plFilterControl);
  beTextFilter->setObjectName(u"beTextFilter"_s);
  beTextFilter->setPlaceholderText(Translate(u"Search"_s));
  beTextFilter->setFrame(false);
  beTextFilter->installEventFilter(this);
  ClearAction =
    beTextFilter->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
  connect(ClearAction, &QAction::triggered, this, &TVTFilterFrame::beTextFilterRightButtonClick);
  connect(beTextFilter, &QLineEdit::textChanged, this, &TVTFilterFrame::beTextFilterChange);
  FCustomButtonPanel = new TPanel(plFilterControl);
  new QHBoxLayout(FCustomButtonPanel);
  FCustomButtonPanel->layout()->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(plLeft);
  bar->addWidget(beTextFilter, 1);
  bar->addWidget(FCustomButtonPanel);

  auto* layout = NewColumnLayout(this);
  layout->addWidget(VTree, 1);
  layout->addWidget(plFilterControl);

  // The expansion the user gives nodes while only the toggle or custom filter is on is what a
  // reset gives back.
  connect(VTree, &QTreeView::expanded, this, [this](const QModelIndex& node) {
    // Nodes opened while a text filter is on are left out, because the search opens them itself;
    // recording them would leave them open after the text is cleared.
    if ((FToggleFilterActive || UseCustomFilter) && !FTextFilterActive)
      FFilterTreeExpandedNodes.insert(node);
  });
  connect(VTree, &QTreeView::collapsed, this, [this](const QModelIndex& node) {
    if ((FToggleFilterActive || UseCustomFilter) && !FTextFilterActive)
      FFilterTreeExpandedNodes.remove(node);
  });
}

// Changes a to z only, so the length stays the same: "straße" becomes "STRAßE", where
// QString::toUpper would give "STRASSE". A host's text query receives the filter in this form and
// has to fold its node texts the same way to match.
QString TVTFilterFrame::UpperAscii(const QString& text)
{
  QString upper = text;
  for (QChar& c : upper)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - (u'a' - u'A'));
  return upper;
}

// Turning it off does not hide a bar already shown; the next close of the bar does.
void TVTFilterFrame::SetAlwaysShowTextFilter(bool value)
{
  FAlwaysShowTextFilter = value;
  if (value)
    ShowBar(true);
}

void TVTFilterFrame::SetShowTextFilterOnTop(bool value)
{
  FShowTextFilterOnTop = value;
  LayoutFilterPanel();
}

void TVTFilterFrame::SetUseToggleFilter(bool value)
{
  UseToggleFilter = value;
  plLeft->setVisible(value);
  ImToggleFilter->setEnabled(value);
  UpdateToggleImage();
}

void TVTFilterFrame::UpdateToggleImage()
{
  // The style gives the bound picture its dark variant in the dark theme.
  BindThemePicture(ImToggleFilter, !UseToggleFilter     ? QString()
                                   : FToggleFilterActive ? u"ONLY_ACTIVE_OBJECT_ON"_s
                                                         : u"ONLY_ACTIVE_OBJECT_OFF"_s);
}

// Asks isHidden and not isVisible, so the answer is also right while the frame itself is not on
// screen.
bool TVTFilterFrame::FilterBarShown() const { return !plFilterControl->isHidden(); }

// FilterNodes marks a parent when it hides one of its children; ResetNodes takes the mark off
// again. Hidden top-level nodes leave no mark, as they have no parent node.
bool TVTFilterFrame::HasInvisibleChildren(const QModelIndex& node) const
{
  return FHasInvisibleChildren.contains(node);
}

bool TVTFilterFrame::IsNodeVisible(const QModelIndex& node) const
{
  return !VTree->isRowHidden(node.row(), node.parent());
}

void TVTFilterFrame::SetNodeVisible(const QModelIndex& node, bool visible)
{
  VTree->setRowHidden(node.row(), node.parent(), !visible);
}

// The nodes on screen in display order: a collapsed node's children are not displayed.
void TVTFilterFrame::SaveExpandedNodes()
{
  FFilterTreeExpandedNodes.clear();
  const QAbstractItemModel* model = VTree->model();
  if (!model)
    return;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
      const QModelIndex node = model->index(row, 0, parent);
      if (!IsNodeVisible(node))
        continue;
      // With A open, B closed and C open inside B, only A is saved: the walk does not enter B.
      if (VTree->isExpanded(node)) {
        FFilterTreeExpandedNodes.insert(node);
        walk(node);
      }
    }
  };
  walk(QModelIndex());
}

// Walks the children before their parent, so that a match deep down keeps the whole path to it
// shown; returns whether something under parent matched. With "ord" and a host that looks for the
// text, "orders" matches, its parent "Tables" is shown and opened without a text query of its own,
// and "users" is hidden and marks "Tables". The caller has to make sure that the tree has a model.
bool TVTFilterFrame::FilterNodes(const QModelIndex& parent, const QString& filterTextUpper, bool onlyVisible)
{
  const QAbstractItemModel* model = VTree->model();
  bool matched = false;
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex node = model->index(row, 0, parent);
    // A skipped node stays hidden along with its subtree and does not count as a match.
    if (onlyVisible && !IsNodeVisible(node))
      continue;
    const bool childResult = model->rowCount(node) > 0 && FilterNodes(node, filterTextUpper, onlyVisible);
    TVTFilterVisibleState answer = tvfVisible;
    bool expand = false;
    // The custom query comes first and learns whether a child matched. It can hide the node even
    // then, and through expand it can ask for the node to be opened.
    if ((UseDefaultFilter || UseCustomFilter) && OnCustomFilterQueryVisible)
      answer = OnCustomFilterQueryVisible(this, node, childResult, expand);
    if (childResult && answer == tvfVisible) {
      SetNodeVisible(node, true);
      // A text search opens each node on the way to a match. Otherwise the node is open only if
      // the host asks for it or it is in the saved set.
      if (AutoExpandForFilter)
        VTree->setExpanded(node, expand || FTextFilterActive || FFilterTreeExpandedNodes.contains(node));
      matched = true;
      continue;
    }
    // The filters add up: once one has hidden the node, the later ones are not asked.
    if (UseTextFilter && FTextFilterActive && answer != tvfNotVisible && OnTextFilterQueryVisible)
      answer = OnTextFilterQueryVisible(this, node, filterTextUpper);
    if (UseToggleFilter && FToggleFilterActive && answer != tvfNotVisible && OnToggleFilterQueryVisible)
      answer = OnToggleFilterQueryVisible(this, node);
    SetNodeVisible(node, answer != tvfNotVisible);
    if (answer == tvfNotVisible && parent.isValid())
      FHasInvisibleChildren.insert(parent);
    // Every answer but tvfNotVisible shows the node, yet only tvfVisible counts as a match for its
    // parent.
    if (answer == tvfVisible)
      matched = true;
  }
  return matched;
}

// Showing the row alone is not enough: under a hidden or collapsed ancestor it would still not
// appear.
void TVTFilterFrame::SetFullyVisible(const QModelIndex& node)
{
  SetNodeVisible(node, true);
  for (QModelIndex ancestor = node.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
    SetNodeVisible(ancestor, true);
    VTree->setExpanded(ancestor, true);
  }
}

QModelIndex TVTFilterFrame::SelectedNode() const
{
  const QModelIndexList selected =
    VTree->selectionModel() ? VTree->selectionModel()->selectedRows() : QModelIndexList();
  return selected.isEmpty() ? QModelIndex() : selected.first();
}

// Gives each node the visibility the host names, or shows it when there is no OnResetNodeVisible,
// and restores the saved expansion. Unselected nodes outside the saved set are collapsed.
void TVTFilterFrame::ResetNodes()
{
  const QAbstractItemModel* model = VTree->model();
  if (!model)
    return;
  const QItemSelectionModel* selection = VTree->selectionModel();
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
      const QModelIndex node = model->index(row, 0, parent);
      const TVTFilterVisibleForResetNodeState answer =
        OnResetNodeVisible ? OnResetNodeVisible(this, node) : tvfrVisible;
      SetNodeVisible(node, answer != tvfrNotVisible);
      FHasInvisibleChildren.remove(node);
      // The walk takes a parent before its children. A selected or fully visible child can
      // therefore reopen ancestors that were collapsed a moment ago; in the other order the
      // parent's own step would close them again.
      if (!(selection && selection->isRowSelected(row, parent))) {
        if (answer == tvfrFullyVisible)
          SetFullyVisible(node);
        VTree->setExpanded(node, answer != tvfrNotVisible && FFilterTreeExpandedNodes.contains(node));
      } else if (IsNodeVisible(node)) {
        SetFullyVisible(node);
      }
      walk(node);
    }
  };
  walk(QModelIndex());
  // While a filter is still on, the set is kept for the reset that follows it.
  if (!FToggleFilterActive && !FTextFilterActive)
    FFilterTreeExpandedNodes.clear();
}

// On an empty box the button closes the bar, so it is hidden only when the box is empty and the
// bar is always shown or a custom filter is in use.
void TVTFilterFrame::UpdateClearButton()
{
  ClearAction->setVisible(!beTextFilter->text().isEmpty() || !(FAlwaysShowTextFilter || UseCustomFilter));
}

// Runs after the rows have their final visibility, since scrolling looks for the nearest shown
// node.
void TVTFilterFrame::AfterFilter(const QString& highlight)
{
  UpdateToggleImage();
  UpdateClearButton();
  if (ScrollToSelectedNodeAfterFilter)
    ScrollToSelectedNode();
  ApplyHighlightedText(highlight);
}

void TVTFilterFrame::beTextFilterChange()
{
  if (!UseTextFilter || !OnTextFilterQueryVisible || !VTree->model())
    return;
  // Saves only when no filter was in effect before this change. At the second letter the tree
  // already has the nodes opened by the search, and saving then would lose the user's own state.
  if (!FToggleFilterActive && !FOldUseCustomFilter && FOldFilterText.isEmpty())
    SaveExpandedNodes();
  const QString text = beTextFilter->text();
  FTextFilterActive = !text.isEmpty();
  {
    const TTreeUpdate update(VTree, &FIsFiltering);
    if (FTextFilterActive || UseCustomFilter || UseDefaultFilter || FToggleFilterActive) {
      // When the text grows from "or" to "ord", nodes hidden for "or" cannot match and are
      // skipped; going back from "ord" to "or" looks at all nodes. This needs a text query that
      // never accepts a longer text after refusing a shorter one within it; for others there is
      // AlwaysFilterAllNodes.
      const bool onlyVisible = !AlwaysFilterAllNodes && !FOldFilterText.isEmpty() && text.contains(FOldFilterText);
      FilterNodes(QModelIndex(), UpperAscii(text), onlyVisible);
    } else {
      ResetNodes();
    }
    AfterFilter(FTextFilterActive ? text : QString());
  }
  FOldFilterText = text;
  FOldUseCustomFilter = UseCustomFilter;
  // Called outside the block above, so the host finds painting on again and FIsFiltering false.
  if (OnFilterCompleted)
    OnFilterCompleted(this);
}

void TVTFilterFrame::ShowBar(bool shown)
{
  plFilterControl->setVisible(shown);
  LayoutFilterPanel();
}

// After the removal the layout holds just the tree, so 0 puts the bar above it and 1 below. The
// cast relies on the column layout made in the constructor.
void TVTFilterFrame::LayoutFilterPanel()
{
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->removeWidget(plFilterControl);
  layout->insertWidget(FShowTextFilterOnTop ? 0 : 1, plFilterControl);
}

void TVTFilterFrame::ShowTextFilter()
{
  if (!UseTextFilter)
    return;
  if (!FilterBarShown()) {
    FFiltering = true;
    ShowBar(true);
  }
  UpdateClearButton();
  beTextFilter->setFocus();
}

// Works in two steps, for the button and for Escape. With text in the box, it clears the text and
// the bar stays; with an empty box, it closes the bar, switches the toggle filter off and returns
// the focus to the tree. A bar that is always shown is not closed.
void TVTFilterFrame::beTextFilterRightButtonClick()
{
  if (!FTextFilterActive && !FAlwaysShowTextFilter) {
    ShowBar(false);
    if (UseToggleFilter && FToggleFilterActive) {
      FToggleFilterActive = false;
      if (OnToggleFilterChange)
        OnToggleFilterChange(false);
      ResetNodes();
    }
    VTree->setFocus();
  }
  // Clearing a text sends textChanged, and beTextFilterChange then filters again. An empty box
  // sends nothing, which is why AfterFilter is called below in any case.
  beTextFilter->clear();
  FFiltering = false;
  AfterFilter(QString());
}

// Does nothing unless the toggle filter is in use, has its query and the tree has a model.
// HideToggleFilterIfOff closes the bar on switching off, but not while a text filter is on or the
// bar is always shown.
void TVTFilterFrame::SetToggleFilterActive(bool Activate, bool HideToggleFilterIfOff)
{
  if (!UseToggleFilter || !OnToggleFilterQueryVisible || !VTree->model())
    return;
  if (!FToggleFilterActive && !FTextFilterActive)
    SaveExpandedNodes();
  FToggleFilterActive = Activate;
  if (Activate && !FilterBarShown())
    ShowBar(true);
  else if (HideToggleFilterIfOff && !Activate && FilterBarShown() && !FTextFilterActive && !FAlwaysShowTextFilter)
    ShowBar(false);
  const TTreeUpdate update(VTree, nullptr);
  const QString text = beTextFilter->text();
  if (FTextFilterActive || FToggleFilterActive)
    FilterNodes(QModelIndex(), UpperAscii(text), FTextFilterActive ? Activate : true);
  else
    ResetNodes();
  AfterFilter(FTextFilterActive || FToggleFilterActive ? text : QString());
}

void TVTFilterFrame::SetToggleFilterHint(const QString& hint) { ImToggleFilter->setToolTip(hint); }

void TVTFilterFrame::ApplyDefaultFilter()
{
  if (!VTree->model())
    return;
  const TTreeUpdate update(VTree, &FIsFiltering);
  ResetNodes();
}

// Looks at hidden nodes too, so that a changed custom answer can bring them back. AfterFilter is
// not run, and the highlight stays as it was.
void TVTFilterFrame::ApplyCustomFilter()
{
  if (!VTree->model())
    return;
  const TTreeUpdate update(VTree, &FIsFiltering);
  FilterNodes(QModelIndex(), QString(), false);
}

// The selected node, or its nearest shown ancestor, comes into view with as much of its shown
// subtree as fits, and never lower than a fifth of the tree's height (at most 100 pixels) below
// the top; with no node the tree goes back to its top.
void TVTFilterFrame::ScrollToSelectedNode()
{
  // A selected node may have been filtered out; its nearest shown ancestor then stands in for it.
  QModelIndex node = SelectedNode();
  while (node.isValid() && !IsNodeVisible(node))
    node = node.parent();
  if (!node.isValid()) {
    VTree->scrollToTop();
    return;
  }
  // The last row of the node's shown subtree: the row above the next shown sibling of the node
  // or of one of its ancestors, or the tree's last row.
  QModelIndex next;
  // Goes up one level whenever no later sibling is shown, and stops at the first one found.
  for (QModelIndex at = node; at.isValid() && !next.isValid(); at = at.parent())
    for (QModelIndex sibling = at.siblingAtRow(at.row() + 1); sibling.isValid() && !next.isValid();
         sibling = sibling.siblingAtRow(sibling.row() + 1))
      if (IsNodeVisible(sibling))
        next = sibling;
  QModelIndex last = next.isValid() ? VTree->indexAbove(next) : node;
  for (QModelIndex below = VTree->indexBelow(last); !next.isValid() && below.isValid(); below = VTree->indexBelow(below))
    last = below;
  VTree->scrollToTop();
  // The order matters: the subtree's end comes into view first and the node last, so the node wins
  // when both do not fit.
  VTree->scrollTo(last);
  VTree->scrollTo(node);
  // At scale 1, a viewport 400 high gives a margin of 80, and one 800 high gives 100 instead of
  // 160.
  const int margin = std::min(VTree->viewport()->height() / 5, ScaleValue(this, 100));
  if (VTree->visualRect(node).top() <= margin)
    return;
  QScrollBar* bar = VTree->verticalScrollBar();
  if (VTree->verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
    // With the node at 250 and a margin of 80, the bar moves on by 170 and the node lands at 80.
    bar->setValue(bar->value() + VTree->visualRect(node).top() - margin);
    return;
  }
  // Scrolled by rows: the node at the top, then as many rows above it as the margin holds.
  VTree->scrollTo(node, QAbstractItemView::PositionAtTop);
  // With rows 20 high and a margin of 80, four steps back put the node at 80; the fifth puts it at
  // 100 and is undone.
  while (bar->value() > bar->minimum()) {
    bar->setValue(bar->value() - 1);
    if (VTree->visualRect(node).top() > margin) {
      bar->setValue(bar->value() + 1);
      break;
    }
  }
}

void TVTFilterFrame::ApplyHighlightedText(const QString& text)
{
  FHighlightedText = text;
  VTree->viewport()->update();
}

// The host hears the new state before the filter runs. Its handler must not switch the filter
// itself, because the flag is read again afterwards and would be turned back. Without a handler, a
// click does nothing.
void TVTFilterFrame::ImToggleFilterClick()
{
  if (!OnToggleFilterChange)
    return;
  OnToggleFilterChange(!FToggleFilterActive);
  SetToggleFilterActive(!FToggleFilterActive, false);
}

// A second button with a known id is ignored, and the first keeps its hint and action. An empty
// onClick gives a button that does nothing.
void TVTFilterFrame::AddCustomButton(const QString& id, const QString& hint, std::function<void()> onClick)
{
  if (FCustomButtonDictionary.contains(id))
    return;
  auto* button = new QToolButton(FCustomButtonPanel);
  button->setAutoRaise(true);
  button->setFixedSize(ScaleValue(this, 17), ScaleValue(this, 17));
  button->setToolTip(hint);
  if (onClick)
    connect(button, &QToolButton::clicked, this, std::move(onClick));
  FCustomButtonPanel->layout()->addWidget(button);
  FCustomButtonDictionary.insert(id, button);
}

void TVTFilterFrame::ModifyCustomButton(const QString& id, const QString& hint)
{
  if (QToolButton* button = FCustomButtonDictionary.value(id))
    button->setToolTip(hint);
}

// In screen coordinates, for placing something beside the button; an unknown id gives an empty
// rectangle.
QRect TVTFilterFrame::ObtainCustomButtonRect(const QString& id) const
{
  const QToolButton* button = FCustomButtonDictionary.value(id);
  return button ? QRect(button->mapToGlobal(QPoint(0, 0)), button->size()) : QRect();
}

void TVTFilterFrame::TreeKeyPress(QKeyEvent* event, bool& handled)
{
  if (!UseTextFilter)
    return;
  if (event->key() == Qt::Key_Backspace) {
    beTextFilter->setFocus();
    QString text = beTextFilter->text();
    // Backspace in the tree shortens the search as if typed in the box: "ord" becomes "or". An
    // empty text stays empty.
    text.chop(1);
    beTextFilter->setText(text);
    beTextFilter->end(false);
    handled = true;
    return;
  }
  const QString typed = event->text();
  // Control characters such as Enter and Escape, combinations with Ctrl or Alt, and the space, *,
  // +, - and / keys stay with the tree.
  if (typed.size() != 1 || typed[0].unicode() <= 31 || QStringLiteral(" *+-/").contains(typed[0]) ||
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return;
  if (!FilterBarShown()) {
    FFiltering = true;
    ShowBar(true);
  }
  beTextFilter->setFocus();
  // Replaces an earlier text, so typing in the tree begins a new search. The focus is now in the
  // box and the cursor at the end, so the next letters are appended there.
  beTextFilter->setText(typed);
  beTextFilter->end(false);
  handled = true;
}

// Returning true claims the key for the frame. Escape is claimed only while the box has the focus,
// where SearchKeyDown clears the text or closes the bar.
bool TVTFilterFrame::TakesDialogKey(const QKeyEvent* event) const
{
  if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
    beTextFilter->setFocus();
    return true;
  }
  return event->key() == Qt::Key_Escape && beTextFilter->hasFocus();
}

void TVTFilterFrame::SearchKeyDown(QKeyEvent* event, bool& handled)
{
  switch (event->key()) {
  case Qt::Key_Escape:
    beTextFilterRightButtonClick();
    handled = true;
    break;
  case Qt::Key_Up:
  case Qt::Key_Down: {
    const QModelIndex selected = SelectedNode();
    // With no shown node selected, the tree gets the arrow key too and can pick one; otherwise
    // only the focus moves and the selection stays. The copy carries no text, so TreeKeyPress does
    // not take it for typing.
    if (!selected.isValid() || !IsNodeVisible(selected)) {
      QKeyEvent copy(event->type(), event->key(), event->modifiers());
      QApplication::sendEvent(VTree, &copy);
    }
    VTree->setFocus();
    handled = true;
    break;
  }
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Swallowed, so that Enter in the search box does not press a dialog's default button.
    handled = true;
    break;
  default:
    break;
  }
}

bool TVTFilterFrame::eventFilter(QObject* watched, QEvent* event)
{
  bool handled = false;
  if (event->type() == QEvent::KeyPress) {
    if (watched == VTree)
      TreeKeyPress(static_cast<QKeyEvent*>(event), handled);
    else if (watched == beTextFilter)
      SearchKeyDown(static_cast<QKeyEvent*>(event), handled);
  } else if (watched == ImToggleFilter &&
             (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
    ImToggleFilterClick();
    handled = true;
  }
  // True stops the event before it reaches the watched control; a key that no handler took goes on
  // as usual.
  return handled || QFrame::eventFilter(watched, event);
}
