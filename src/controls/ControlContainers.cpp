// The container widgets: panel, section, scroll box with pages, and space.
#include "controls/ControlWidgets.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

// The protocol ---------------------------------------------------------------------------------

void StartControlFetch(TDeverirHandle node, std::function<void(const TStringItems& items)> done)
{
  // The fetch gets a control service of its own, which lives for this one call. The order matters:
  // begin use, fetch, end use, delete, and then done gets the items, when the service is already
  // gone.
  const TDeverirHandle temporary = CCDeverir->createControlService();
  CCDeverir->controlBeginUse(temporary, node);
  // The lambda may run on another thread after this function has returned, so it holds its own
  // copies of the handles and of done.
  const auto fetch = [temporary, node, done = std::move(done)] {
    TStringItems items;
    CCDeverir->controlFetch(temporary, node, &items);
    CCDeverir->controlEndUse(temporary, node);
    CCDeverir->deleteControlService(temporary);
    // The items are captured by reference from this thread's stack, so done must have run by the
    // time Synchronize returns.
    if (DeverirThreadCenter)
      DeverirThreadCenter->Synchronize([&] { done(items); });
    else
      done(items);
  };
  // Without a thread centre the fetch runs at once, and done is called before StartControlFetch
  // returns. Callers must be ready for both orders.
  if (DeverirThreadCenter)
    DeverirThreadCenter->StartThread(fetch);
  else
    fetch();
}

void TControlChangeHandler::ActivateControlChange(QWidget* control, const std::function<void()>& change,
                                                  uint32_t interval) const
{
  // An interval of 0 applies the change at once, and an empty change is ignored. Any other
  // interval is left to OnActivate; with no such handler set, nothing is run.
  if (interval == 0) {
    if (change)
      change();
  } else if (OnActivate) {
    OnActivate(control, change, interval);
  }
}

void TControlChangeHandler::DeactivateControlChange(QWidget* control) const
{
  if (OnDeactivate)
    OnDeactivate(control);
}

TControlWidget::TControlWidget(TControlFrameServices& frame, TDeverirHandle handle,
                               std::unique_ptr<TCMControlBase> model)
    : FFrame(frame), FModel(std::move(model))
{
  FModel->setCCHandle(handle);
}

// The derived part of the object is already destroyed here, so the frame is given the handle and
// not the widget.
TControlWidget::~TControlWidget() { FFrame.ObjectDestroyed(CCHandle()); }

// Casts across from the Qt side of the object to its control side. The result is null for a plain
// widget and for a null pointer, so callers must test it.
TControlWidget* TControlWidget::Of(QObject* widget) { return dynamic_cast<TControlWidget*>(widget); }

namespace {

// A menu item of a node's menu, with its sub-items to any depth.
void AddNodeMenuItem(TDeverirHandle service, QMenu* menu, TDeverirHandle handle)
{
  // The item is read in full first, and the menu is built after the read access has ended.
  // Sub-item handles are gathered in a list, so the recursion does not run inside the parent's
  // access.
  TCMControlMenuItem item;
  item.setCCHandle(handle);
  QString caption;
  bool enabled = false;
  bool checked = false;
  std::vector<TDeverirHandle> subItems;
  {
    const TCMReadAccess access(item);
    caption = item.Description();
    enabled = item.Enabled();
    checked = item.Checked();
    for (uint32_t i = 0; i < item.SubItemsCount(); ++i)
      subItems.push_back(item.GetSubItem(int32_t(i)));
  }
  // An item with sub-items becomes a submenu and gets no action of its own, so opening it executes
  // nothing.
  if (!subItems.empty()) {
    QMenu* submenu = menu->addMenu(caption);
    submenu->setEnabled(enabled);
    for (const TDeverirHandle subItem : subItems)
      AddNodeMenuItem(service, submenu, subItem);
    return;
  }
  QAction* action = menu->addAction(caption);
  action->setEnabled(enabled);
  // Made checkable just when it is checked: an unchecked item then shows as a plain entry.
  action->setCheckable(checked);
  action->setChecked(checked);
  // Handles are captured by value because the item read above is gone when the user clicks. With
  // the menu as context, the connection ends when the menu does.
  QObject::connect(action, &QAction::triggered, menu,
                   [service, handle] { CCDeverir->controlMenuItemExecute(service, handle); });
}

} // namespace

void TControlWidget::PopupContainerMenu(QWidget* owner, const QPoint& screenPoint)
{
  // A null result means that the node has no menu items of its own; the frame is then asked for
  // its menu.
  if (!PopupNodeMenu(owner, screenPoint))
    FFrame.RequestContextPopup(owner, screenPoint);
}

QMenu* TControlWidget::PopupNodeMenu(QWidget* owner, const QPoint& screenPoint, int32_t menuItemsProperty)
{
  const TDeverirHandle service = FFrame.ControlService();
  // The items are prepared before the list is read below, so that the count and handles are those
  // of the prepared menu.
  CCDeverir->controlPrepareMenuItems(service, CCHandle());
  std::vector<TDeverirHandle> items;
  {
    TCMReading<TCMControlContainer> node(CCHandle());
    const uint32_t count = node.readListCount(menuItemsProperty);
    for (uint32_t i = 0; i < count; ++i)
      items.push_back(node.readObject(menuItemsProperty, int32_t(i)));
  }
  if (items.empty())
    return nullptr;
  auto* menu = new QMenu(owner);
  // popup() returns while the menu is still open, and the menu deletes itself on closing. A caller
  // may test the returned pointer but must not keep it.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const TDeverirHandle item : items)
    AddNodeMenuItem(service, menu, item);
  menu->popup(screenPoint);
  return menu;
}

bool TControlWidget::ParentEnabled(const QWidget* self) const
{
  // A widget without a parent counts as having an enabled one. The node's own flag comes from the
  // model's cache, so this needs no read access.
  return (!self->parentWidget() || self->parentWidget()->isEnabled()) && FModel->Enabled_Cache;
}

// Panels ----------------------------------------------------------------------------------------

TControlPanel::TControlPanel(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent,
                             std::unique_ptr<TCMControlContainer> model)
    : TPanel(parent), TControlWidget(frame, handle, model ? std::move(model) : std::make_unique<TCMControlPanel>())
{
  setFrameShape(QFrame::NoFrame);
  resize(frame.Scaled(185), frame.Scaled(41));
  FHighlightTimer.setInterval(13);
  // Each tick moves on by one frame. The tick that reaches HighlightFrameSize still repaints,
  // which wipes the last tint, and then stops the timer.
  connect(&FHighlightTimer, &QTimer::timeout, this, [this] {
    setHighlightFrameIndex(FHighlightFrameIndex + 1);
    if (FHighlightFrameIndex >= HighlightFrameSize)
      FHighlightTimer.stop();
  });
}

void TControlPanel::highlight()
{
  // Starting a running timer restarts it, so a second call during a highlight begins again at
  // frame 0.
  FHighlightTimer.start();
  setHighlightFrameIndex(0);
}

int TControlPanel::HighlightOpacity(int frameIndex)
{
  // Fades in over the first third from half opacity, then out over the rest.
  const double a = std::round(HighlightFrameSize / 3.0);
  // The two rounded points add up to the frame count, so the opacity reaches 0 just at the end.
  // Were HighlightFrameSize 30, a would be 10 and b 20: frame 0 gives 10 * 255 / 20, rounded to
  // 128, frame 10 gives 255, frame 20 gives 128 and frame 30 gives 0.
  const double b = std::round(HighlightFrameSize / 3.0 * 2);
  return int(std::lround((frameIndex <= a ? b - a + frameIndex : b + a - frameIndex) * 255 / b));
}

void TControlPanel::setHighlightFrameIndex(int frameIndex)
{
  FHighlightFrameIndex = frameIndex;
  update();
  // Nested panels show the same frame; sections keep their own look.
  for (TControlPanel* nested : findChildren<TControlPanel*>(Qt::FindDirectChildrenOnly))
    if (!qobject_cast<TControlSection*>(nested))
      nested->setHighlightFrameIndex(frameIndex);
}

void TControlPanel::paintEvent(QPaintEvent* event)
{
  TPanel::paintEvent(event);
  // An index at or past the frame count is the state of rest: no tint is drawn.
  if (FHighlightFrameIndex >= HighlightFrameSize)
    return;
  QPainter painter(this);
  QColor tint = ThemeQColor(TThemeColor::ControlHighlightTint);
  tint.setAlpha(std::clamp(HighlightOpacity(FHighlightFrameIndex), 0, 255));
  painter.fillRect(rect(), tint);
}

// Must run inside the caller's read access, as objectToControl does it. Without refreshChildList
// the old list of handles is kept, and CreateChildren goes through the same children again.
void TControlPanel::ReadContainer(TCMControlContainer& model, bool refreshChildList)
{
  model.fetchProperties();
  IndentLevel = model.IndentLevel();
  SizeType = model.SizeType();
  FDirection = model.Direction();
  FVerticalAlignment = model.VerticalAlignment();
  if (!refreshChildList)
    return;
  FChildList.clear();
  const auto count = int32_t(model.ChildrenCount());
  for (int32_t i = 0; i < count; ++i) {
    const TDeverirHandle child = model.GetChild(i);
    FChildList.append(child);
    FFrame.HoldControl(child);
  }
}

void TControlPanel::CreateChildren(bool refreshChildList)
{
  // Runs over the whole list even when it was not read anew. A handle for which the frame gives no
  // widget is skipped.
  for (const TDeverirHandle child : FChildList)
    if (QWidget* widget = FFrame.CreateControl(child, ChildHost())) {
      // Qt leaves a child hidden when it is added to a parent that is already on screen, so it is
      // shown by hand.
      widget->show();
      // The false keeps each child from asking for a layout: objectToControl lays them all out
      // together once they exist.
      FFrame.RefreshControl(child, widget, false, refreshChildList);
    }
}

void TControlPanel::objectToControl(bool layoutParent, bool refreshChildList)
{
  // The old widgets go before the new list is read. Each control reports its handle to the frame
  // from its destructor, so this must be over before controls are created for the same nodes.
  if (refreshChildList)
    qDeleteAll(ChildHost()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  auto& model = static_cast<TCMControlContainer&>(Model());
  {
    const TCMReadAccess access(model);
    ReadContainer(model, refreshChildList);
    // A section's number 12 is its folding, not a border.
    if (auto* panel = dynamic_cast<TCMControlPanel*>(&model); panel && !qobject_cast<TControlSection*>(this))
      setFrameShape(panel->ShowBorder() ? QFrame::Box : QFrame::NoFrame);
  }
  // Set before the children are refreshed, since their ParentEnabled looks at the state of the
  // widget above them.
  setEnabled(ParentEnabled(this));
  CreateChildren(refreshChildList);
  // With true, layoutChilds does not ask the parent itself; that is decided by layoutParent below.
  layoutChilds(true);
  if (layoutParent)
    FFrame.RequestParentLayout(this);
}

// Looks through the direct child widgets; a nested panel answers by looking through its own, so
// one input control at any depth of panels is enough.
bool TControlPanel::IsInputControl() const
{
  for (QWidget* child :
       const_cast<TControlPanel*>(this)->ChildHost()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (const TControlWidget* widget = TControlWidget::Of(child); widget && widget->IsInputControl())
      return true;
  return false;
}

// A right click shows the node's menu; no other menu opens.
void TControlPanel::contextMenuEvent(QContextMenuEvent* event)
{
  PopupContainerMenu(this, event->globalPos());
  event->accept();
}

void TControlScrollBox::contextMenuEvent(QContextMenuEvent* event)
{
  PopupContainerMenu(this, event->globalPos());
  event->accept();
}

void TControlPanel::resizeEvent(QResizeEvent* event)
{
  TPanel::resizeEvent(event);
  PlaceParts();
}

// Places the children one after another and returns the room they take. LayoutControl gives back
// each child's right and bottom edge in newLeft and newTop, and one of these is the next start.
// Two stacked children 20 and 30 high, with no gaps, move y from 0 to 20 to 50; the width is the
// widest right edge.
QSize TControlPanel::LayoutChildren(int extraWidth)
{
  const bool vertical = FDirection == ControlContainerDirectionVertical;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // The height each child took, for the second placement of side-by-side children.
  QList<int> extents;
  FRequireExtraWidth = false;
  for (const TDeverirHandle child : FChildList) {
    int newLeft = vertical ? 0 : x;
    int newTop = vertical ? y : 0;
    bool stretches = false;
    FFrame.LayoutControl(child, FDirection, newLeft, newTop, extraWidth, newLeft, newTop, stretches);
    FRequireExtraWidth = FRequireExtraWidth || stretches;
    if (vertical)
      y = newTop;
    else
      x = newLeft;
    extents.append(newTop);
    width = std::max(width, newLeft);
    height = std::max(height, newTop);
  }
  // This needs a second pass because the tallest child is not known until the first one ends.
  if (!vertical && FVerticalAlignment != ControlContainerVerticalAlignmentTop)
    AlignChildren(extraWidth, height, extents);
  return {width, height};
}

// Side by side, each child is placed again within the tallest one's height: centred, or at the
// bottom.
void TControlPanel::AlignChildren(int extraWidth, int height, const QList<int>& extents)
{
  // For children 20 and 30 high, the first has 10 to spare: its top is 5 when centred and 10 at
  // the bottom, while the second stays at 0. The left edges are chained anew, as in the first
  // pass.
  int x = 0;
  for (qsizetype i = 0; i < FChildList.size(); ++i) {
    const int room = height - extents.at(i);
    const int top = FVerticalAlignment == ControlContainerVerticalAlignmentCenter ? room / 2 : room;
    int newLeft = x;
    int newTop = top;
    bool stretches = false;
    FFrame.LayoutControl(FChildList.at(i), FDirection, x, top, extraWidth, newLeft, newTop, stretches);
    x = newLeft;
  }
}

void TControlPanel::layoutChilds(bool topDown)
{
  (void)topDown;
  // Lays out at the natural width, without extra room. The width found is kept in FFitWidth, the
  // base from which layoutForExtraWidth counts, so this pass has to come first.
  const QSize before = size();
  const QSize used = LayoutChildren(0);
  FFitWidth = used.width();
  ChildHost()->resize(used);
  resize(ContainerWidth(used.width()), ContentHeight(used.height()));
  // A resize to the same size brings no resize event, so the parts are placed by hand as well.
  PlaceParts();
  // The parent is asked when the size really changed and the call did not come from a refresh that
  // handles the parent itself.
  if (size() != before && !topDown)
    FFrame.RequestParentLayout(this);
}

void TControlPanel::layoutForExtraWidth()
{
  if (!FRequireExtraWidth)
    return;
  // A pane narrowed to the fitted width or below gives the children no extra room: what an
  // earlier, wider pass stretched (or showed whole) is laid out again without it.
  const int constraint = FFrame.ConstraintWidth(this);
  // With a fitted width of 200, a pane of 260 gives the children 60 extra, and a pane of 180 gives
  // 0 and not -20.
  const QSize used = LayoutChildren(std::max(0, constraint - FFitWidth));
  ChildHost()->resize(std::max(used.width(), constraint), used.height());
  // The height is taken from this pass too, since children may come out taller or lower at another
  // width.
  resize(ContainerWidth(ChildHost()->width()), ContentHeight(used.height()));
  PlaceParts();
}

// Sections --------------------------------------------------------------------------------------

int TControlSection::TitleLeft(double scale, int imageWidth)
{
  // The fold glyph's column is kept free even in a section that cannot fold, so titles line up. At
  // scale 1 the title starts at 17 without an image, and at 17 + 16 + 4 = 37 with one 16 wide.
  const int glyphArea = int(std::lrint(17 * scale));
  return imageWidth > 0 ? glyphArea + imageWidth + int(std::lrint(4 * scale)) : glyphArea;
}

// The title bar: the fold glyph of a section that folds (the style's tree glyph, so that it looks
// as a tree's), the node's image and the title in semi-bold. A click folds or unfolds a section that
// folds; one that cannot fold shows no glyph, keeps the arrow cursor and ignores clicks.
class TControlSection::THeader : public TPanel {
public:
  explicit THeader(TControlSection* section) : TPanel(section), FSection(section)
  {
    setFrameShape(QFrame::NoFrame);
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() + 1);
    title.setWeight(QFont::DemiBold);
    setFont(title);
  }
  // Title and Image are filled in by the section's objectToControl, which repaints the header
  // afterwards.
  QString Title;
  QImage Image;
  // The width the glyph, the image and the title take.
  int FitWidth() const
  {
    // Must follow the same steps as paintEvent, or the section would come out too narrow for its
    // title.
    return TitleLeft(Scale(), Image.isNull() ? 0 : ImageWidth()) + fontMetrics().horizontalAdvance(Title);
  }
  void SetExpandable(bool expandable)
  {
    if (expandable)
      setCursor(Qt::PointingHandCursor);
    else
      unsetCursor();
  }

protected:
  void paintEvent(QPaintEvent* event) override
  {
    TPanel::paintEvent(event);
    QPainter painter(this);
    const double scale = Scale();
    if (FSection->Expandable()) {
      QStyleOption glyph;
      glyph.initFrom(this);
      const int side = int(std::lrint(16 * scale));
      glyph.rect = QRect(-int(std::lrint(scale)), (height() - side) / 2, side, side);
      // State_Children makes the style draw a fold mark at all, and State_Open turns it to the
      // unfolded form.
      glyph.state = QStyle::State_Children | QStyle::State_Item | QStyle::State_Enabled |
                    (FSection->Expanded() ? QStyle::State_Open : QStyle::State_None);
      style()->drawPrimitive(QStyle::PE_IndicatorBranch, &glyph, &painter, this);
    }
    int x = TitleLeft(scale, 0);
    if (!Image.isNull()) {
      // The size is in logical pixels: an image of 32 pixels with a device pixel ratio of 2 takes
      // 16 here.
      const QSize image = Image.deviceIndependentSize().toSize();
      painter.drawImage(QRect(QPoint(x, (height() - image.height()) / 2), image), Image);
      x = TitleLeft(scale, image.width());
    }
    painter.setPen(isEnabled() ? ThemeQColor(TThemeColor::ControlSectionTitle)
                               : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect().adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Title);
  }
  void mouseReleaseEvent(QMouseEvent* event) override
  {
    // The click counts when it is released inside the bar. SetExpanded itself refuses a section
    // that does not fold.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      FSection->SetExpanded(!FSection->Expanded());
  }

private:
  // 96 dpi is scale 1, so 144 dpi gives 1.5.
  double Scale() const { return logicalDpiX() / 96.0; }
  int ImageWidth() const { return Image.deviceIndependentSize().toSize().width(); }
  TControlSection* FSection;
};

TControlSection::TControlSection(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TControlPanel(frame, handle, parent, std::make_unique<TCMControlSection>()), FHeader(new THeader(this)),
      FContent(new TPanel(this))
{
  FContent->setFrameShape(QFrame::NoFrame);
  // The base constructor ran before the header and content existed, so they get their places here.
  PlaceParts();
}

QWidget* TControlSection::Header() const { return FHeader; }

int TControlSection::HeaderHeight() const { return FFrame.Scaled(24); }

// At scale 1, children 100 high make a section of 124, or of 24 when folded.
int TControlSection::ContentHeight(int children) const { return HeaderHeight() + (FExpanded ? children : 0); }

// The title counts too, so a section with narrow children, or none, is still wide enough to show
// it.
int TControlSection::ContainerWidth(int children) const { return std::max(children, FHeader->FitWidth()); }

// The section's own values are read before the panel's refresh, because the layout inside that
// refresh uses the fold state, the title and the image to work out the size.
void TControlSection::objectToControl(bool layoutParent, bool refreshChildList)
{
  int32_t imageType = ControlImageTypeNone;
  {
    auto& model = static_cast<TCMControlSection&>(Model());
    const TCMReadAccess access(model);
    FHeader->Title = model.Description();
    FExpandable = model.Expandable();
    // A section that cannot fold counts as unfolded whatever the model holds, or its children
    // would be out of reach.
    FExpanded = !FExpandable || model.Expanded();
    imageType = model.ImageType();
  }
  FHeader->SetExpandable(FExpandable);
  // The glyph is drawn anew when the type has changed, not at each refresh.
  if (imageType != FImageType) {
    FImageType = imageType;
    FHeader->Image = CreateGlyphImage(imageType, false, FFrame.Scaled(100) / 100.0);
  }
  FContent->setVisible(FExpanded);
  TControlPanel::objectToControl(layoutParent, refreshChildList);
  // A new title or fold state may leave the size as it was, so the header is repainted explicitly.
  FHeader->update();
}

void TControlSection::SetExpanded(bool expanded)
{
  // Also stops a repeated call with the same state, so the model is not written and the frame not
  // told twice.
  if (!FExpandable || expanded == FExpanded)
    return;
  FExpanded = expanded;
  {
    auto& model = static_cast<TCMControlSection&>(Model());
    const TCMReadWriteAccess access(model);
    model.SetExpanded(expanded);
  }
  FContent->setVisible(expanded);
  // Uses the FExpanded set above. With false, a changed height is passed up to the parent's
  // layout; the frame hears of the folding after that.
  layoutChilds(false);
  FHeader->update();
  FFrame.SectionExpandedChanged(this, expanded);
}

void TControlSection::PlaceParts()
{
  FHeader->setGeometry(0, 0, width(), HeaderHeight());
  FContent->move(0, HeaderHeight());
}

// Scroll boxes ------------------------------------------------------------------------------------

TControlScrollBox::TControlScrollBox(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TScrollBox(parent), TControlWidget(frame, handle, std::make_unique<TCMControlScrollBox>()), FContent(new TPanel),
      FPageHeader(new TPanel(parent)), FDescription(new TLabel(this))
{
  setFrameShape(QFrame::NoFrame);
  // The content's size is set by layoutChilds and layoutForExtraWidth; Qt must not fit it to the
  // viewport by itself.
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FContent->setFrameShape(QFrame::NoFrame);
  // The scroll area takes ownership of the content, so the destructor does not delete it.
  setWidget(FContent);
  FPageHeader->setFrameShape(QFrame::NoFrame);
  FPageHeader->hide();
  FDescription->setAlignment(Qt::AlignCenter);
  FDescription->hide();
  resize(frame.Scaled(185), frame.Scaled(41));
}

// The title row stands beside the box, in the box's parent: it goes with the box.
TControlScrollBox::~TControlScrollBox() { delete FPageHeader; }

// Without pages the children share the content panel. With pages, child i lives in page panel i,
// and an index without a panel gives null.
QWidget* TControlScrollBox::HostOf(int child)
{
  return FPagePanels.isEmpty() ? static_cast<QWidget*>(FContent) : FPagePanels.value(child, nullptr);
}

void TControlScrollBox::BuildTitles(const QStringList& titles)
{
  qDeleteAll(FPageHeader->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  int x = 0;
  int tallest = 0;
  const int padding = FFrame.Scaled(36) / 2;
  const int top = FFrame.Scaled(16);
  QList<QWidget*> made;
  for (int i = 0; i < titles.size(); ++i) {
    auto* title = new TLabel(FPageHeader);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() + 1);
    font.setBold(i == FActivePageIndex);
    title->setFont(font);
    title->setText(titles.at(i));
    title->setToolTip(titles.at(i));
    title->setCursor(Qt::PointingHandCursor);
    title->adjustSize();
    title->move(x, top);
    // switchPage reads this number back to find the active title, and the filter installed below
    // sends the title's events through this box.
    title->setProperty("pageIndex", i);
    title->installEventFilter(this);
    title->show();
    made.append(title);
    x += title->width() + padding;
    tallest = std::max(tallest, title->height());
  }
  // x still includes the padding after the last title. At scale 1, titles 50 and 60 wide give 50 +
  // 18 + 60 + 18 = 146, so in a header 300 wide they move right by 77.
  const int offset = (FPageHeader->width() - x) / 2;
  for (QWidget* title : made)
    title->move(title->x() + offset, title->y());
  FPageHeader->setFixedHeight(tallest + top + FFrame.Scaled(10));
  FPageHeader->setVisible(!titles.isEmpty());
}

void TControlScrollBox::objectToControl(bool layoutParent, bool refreshChildList)
{
  if (refreshChildList) {
    // Deletes the page panels with the children inside them, so the list of panels must be emptied
    // with it or it would hold dead pointers.
    qDeleteAll(FContent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    FPagePanels.clear();
    FPageScrollPositions.clear();
  }
  QStringList titles;
  QString description;
  {
    auto& model = static_cast<TCMControlScrollBox&>(Model());
    const TCMReadAccess access(model);
    model.fetchProperties();
    IndentLevel = model.IndentLevel();
    FDirection = model.Direction();
    description = model.Description();
    for (int32_t i = 0; i < int32_t(model.PagesCount()); ++i)
      titles.append(model.GetPage(i));
    FActivePageIndex = model.ActivePageIndex();
    if (refreshChildList) {
      FChildList.clear();
      for (int32_t i = 0; i < int32_t(model.ChildrenCount()); ++i) {
        FChildList.append(model.GetChild(i));
        FFrame.HoldControl(FChildList.last());
      }
    }
  }
  setEnabled(ParentEnabled(this));
  FDescription->setText(description);
  FDescription->setVisible(FChildList.isEmpty() && !description.isEmpty());
  // Comes after the model is read, since the title of the active page is set in bold.
  BuildTitles(titles);
  if (!titles.isEmpty()) {
    // There is one panel for each child, made before the children because HostOf(i) is where they
    // go. Counting starts at the panels already there, so a refresh that keeps the children also
    // keeps their pages and scroll positions.
    for (int i = int(FPagePanels.size()); i < FChildList.size(); ++i) {
      auto* page = new TPanel(FContent);
      page->setFrameShape(QFrame::NoFrame);
      FPagePanels.append(page);
      FPageScrollPositions.append(0);
    }
    for (int i = 0; i < FPagePanels.size(); ++i)
      FPagePanels.at(i)->setVisible(i == FActivePageIndex);
  }
  for (int i = 0; i < FChildList.size(); ++i)
    if (QWidget* widget = FFrame.CreateControl(FChildList.at(i), HostOf(i))) {
      widget->show();
      FFrame.RefreshControl(FChildList.at(i), widget, false, refreshChildList);
    }
  layoutChilds(true);
  if (layoutParent)
    FFrame.RequestParentLayout(this);
}

void TControlScrollBox::layoutChilds(bool topDown)
{
  (void)topDown;
  int x = 0;
  int y = 0;
  int widest = 0;
  int tallest = 0;
  for (int i = 0; i < FChildList.size(); ++i) {
    const bool paged = !FPagePanels.isEmpty();
    const bool vertical = FDirection == ControlContainerDirectionVertical;
    // Pages lie on top of one another, so each child starts at 0, 0 of its own panel; without
    // pages the children follow one another as in a panel.
    int newLeft = paged || vertical ? 0 : x;
    int newTop = paged || !vertical ? 0 : y;
    bool stretches = false;
    FFrame.LayoutControl(FChildList.at(i), FDirection, newLeft, newTop, 0, newLeft, newTop, stretches);
    if (paged) {
      if (QWidget* page = FPagePanels.value(i))
        page->setGeometry(0, 0, newLeft, newTop);
    } else if (vertical) {
      y = newTop;
    } else {
      x = newLeft;
    }
    widest = std::max(widest, newLeft);
    // Hidden pages count for the width but not for the height, so the scroll range fits the page
    // on show. With pages 400 and 150 high and the second active, the content is 150 high.
    tallest = std::max(tallest, paged && i != FActivePageIndex ? 0 : newTop);
  }
  // The natural size is kept without the viewport's width, as the lower limit for
  // layoutForExtraWidth.
  FScrollSize = QSize(widest, tallest);
  FContent->resize(std::max(widest, viewport()->width()), tallest);
}

void TControlScrollBox::layoutForExtraWidth()
{
  const int constraint = viewport()->width();
  for (int i = 0; i < FChildList.size(); ++i) {
    QWidget* widget = nullptr;
    // The child's widget is found by its handle among the host's direct children. It stays null
    // when there is no host or no match, and the cast below then skips it.
    for (QWidget* child : HostOf(i) ? HostOf(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) : QList<QWidget*>())
      if (const TControlWidget* control = TControlWidget::Of(child); control && control->CCHandle() == FChildList.at(i))
        widget = child;
    if (auto* panel = dynamic_cast<TControlPanel*>(widget)) {
      // The panel fills the viewport from its own left edge but does not go below its natural
      // width. At x 10 with a natural width of 200, a viewport of 300 gives 290, and one of 150
      // gives 200.
      panel->resize(std::max(panel->NaturalWidth(), constraint - panel->x()), panel->height());
      panel->layoutForExtraWidth();
    }
  }
  FContent->resize(std::max(FScrollSize.width(), constraint), FContent->height());
}

int TControlScrollBox::findPageIndex(QWidget* widget) const
{
  // Climbs from the widget through its parents until one is a page panel. A widget outside the
  // pages, or null, ends in -1.
  for (QWidget* at = widget; at; at = at->parentWidget())
    if (const auto index = FPagePanels.indexOf(at); index >= 0)
      return int(index);
  return -1;
}

void TControlScrollBox::switchPage(int newIndex)
{
  // A box without pages has no panels, so every index is refused there.
  if (newIndex < 0 || newIndex >= FPagePanels.size() || newIndex == FActivePageIndex)
    return;
  // The position must be saved before the index changes and before the new layout alters the range
  // of the scroll bar.
  if (FActivePageIndex >= 0 && FActivePageIndex < FPageScrollPositions.size())
    FPageScrollPositions[FActivePageIndex] = verticalScrollBar()->value();
  FActivePageIndex = newIndex;
  for (int i = 0; i < FPagePanels.size(); ++i)
    FPagePanels.at(i)->setVisible(i == newIndex);
  for (QWidget* title : FPageHeader->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    QFont font = title->font();
    font.setBold(title->property("pageIndex").toInt() == newIndex);
    title->setFont(font);
  }
  {
    auto& model = static_cast<TCMControlScrollBox&>(Model());
    const TCMReadWriteAccess access(model);
    model.SetActivePageIndex(newIndex);
  }
  CCDeverir->controlChanged(FFrame.ControlService(), CCHandle());
  layoutChilds(false);
  // Done after the layout, because a scroll bar cuts a value to its range: with the range of a
  // shorter page still in force, a position further down would be lost.
  verticalScrollBar()->setValue(FPageScrollPositions.value(newIndex));
  FFrame.PageChanged(this);
}

// Spaces ------------------------------------------------------------------------------------------

TControlSpace::TControlSpace(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : QWidget(parent), TControlWidget(frame, handle, std::make_unique<TCMControlSpace>())
{
  resize(frame.Scaled(185), frame.Scaled(41));
}

void TControlSpace::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  {
    auto& model = static_cast<TCMControlSpace&>(Model());
    const TCMReadAccess access(model);
    IndentLevel = model.IndentLevel();
    SizeType = model.SizeType();
    SpaceLevel = model.SpaceLevel();
    Separator = model.Style() == ControlSpaceStyleSeparator;
  }
  // Becoming a separator, or ceasing to be one, need not change the size, so a repaint is asked
  // for.
  update();
  if (layoutParent)
    FFrame.RequestParentLayout(this);
}

void TControlSpace::paintEvent(QPaintEvent* event)
{
  QWidget::paintEvent(event);
  if (!Separator)
    return;
  QPainter painter(this);
  painter.setPen(ThemeQColor(TThemeColor::Line));
  // The line runs across the middle with a margin at both ends: at scale 1, a space of 185 by 41
  // gets a line from 5 to 180 at height 20.
  painter.drawLine(FFrame.Scaled(5), height() / 2, width() - FFrame.Scaled(5), height() / 2);
}
