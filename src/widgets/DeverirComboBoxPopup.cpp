/*
 * Shows the combo box's items as a filterable tree in a borderless window, while a second panel,
 * the satellite, lays the search box over the combo box. BuildTree turns the flat item list into
 * nodes that remember their item index, and each filter change then refilters, sizes and places
 * the popup in that order. Keys and focus changes come in through an event filter on the search
 * box, mouse events through one on the tree's viewport. The popup closes by ApplySelection, which
 * hands the host an item index, or by Dismiss, which hands back the typed text; both hide the
 * windows before they call the host.
 */
#include "widgets/DeverirComboBoxPopup.h"

#include "core/ColorRoutines.h"
#include "core/DeverirTheme.h"
#include "core/Localization.h"
#include "forms/VTFilterFrame.h"
#include "icons/ImageCollections.h"
#include "model/CMCloud.h"
#include "model/CMProject.h"
#include "model/CMServer.h"
#include "model/CMShownName.h"
#include "theme/ThemePalette.h"
#include "widgets/DeverirComboBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Row height before scaling. The delegate, the popup's height and the page step all use it and
// must agree.
constexpr int ComboPopupRowHeight = 20;
// For this long after the popup was last placed, mouse moves and releases over the tree select and
// pick nothing.
constexpr int ComboPopupShowGraceMs = 300;
// Caps the work of measuring a large tree; nodes past the cap do not influence the popup's width.
constexpr int ComboPopupMaxMeasuredNodes = 1000;
const QString ComboPopupStarButton = QStringLiteral("star");

QString ComboNodeName(const TCMBase* object) { return ShownName(*object); }

// The trailing grey text of a project shared by others or of a connection whose default profile
// is not active.
QString ComboNodeTrailingText(const TCMBase* object)
{
  // NodeWidthNeed measures this same text, so whatever is added here widens the popup as well.
  if (const auto* project = dynamic_cast<const TCMProject*>(object)) {
    if (project->FCloudProjectIsSharedByOthers_Cache && !project->FCloudOwnerFullName_Cache.isEmpty())
      return QStringLiteral("(") + project->FCloudOwnerFullName_Cache + QStringLiteral(")");
  } else if (const auto* server = dynamic_cast<const TCMServer*>(object)) {
    if (!server->FDefaultProfileActive_Cache)
      return QStringLiteral("- ") + server->FProfileName_Cache;
  }
  return {};
}

// The satellite's drop-down button: a click closes the popup.
class TComboPopupDropButton : public QWidget {
public:
  TComboPopupDropButton(QWidget* parent, TDeverirComboBoxPopup* popup) : QWidget(parent), FPopup(popup) {}

protected:
  void mousePressEvent(QMouseEvent* event) override
  {
    // The button lies inside the satellite, so the outside-click check does not react to this
    // press and the button has to close the popup itself.
    event->accept();
    FPopup->Dismiss();
  }

  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    const QRect box = rect();
    if (!IsDarkTheme()) {
      QStyleOptionButton panel;
      panel.initFrom(this);
      panel.rect = box;
      // Drawn pressed, because the button is on screen just while the popup is open.
      panel.state |= QStyle::State_Sunken;
      style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &panel, &painter, this);
      QStyleOption arrow;
      arrow.initFrom(this);
      // A quarter is cut from each side: a box of 20 by 24 leaves 10 by 12 for the arrow.
      arrow.rect = box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4);
      style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
      return;
    }
    painter.fillRect(box, ThemeQColor(TThemeColor::ButtonFacePressed));
    painter.setPen(palette().color(QPalette::Highlight));
    // The line runs along the edge away from the tree: the top when the tree hangs below, the
    // bottom when it stands above.
    const int edgeY = FPopup->SearchBarOnTop() ? box.top() : box.bottom();
    painter.drawLine(box.left(), edgeY, box.right(), edgeY);
    painter.drawLine(box.right(), box.top(), box.right(), box.bottom());
    // The combo box's chevron, drawn twice one pixel apart.
    const int v = ScaleValue(this, 4);
    // Unscaled, with v = 4, a box of 20 by 24 gives the origin (7, 10) and a chevron through (7,
    // 10), (10, 13) and (14, 9).
    const QPoint origin(box.width() - 2 * v - ScaleValue(this, 5), (box.height() - v) / 2);
    painter.setPen(FPopup->HostCombo()->palette().color(QPalette::Text));
    for (int dy = 0; dy < 2; ++dy) {
      const QPoint shift = origin + QPoint(0, dy);
      const QPoint points[] = {shift + QPoint(0, 0), shift + QPoint(v - 1, v - 1), shift + QPoint(2 * v - 1, -1)};
      painter.drawPolyline(points, 3);
    }
  }

private:
  TDeverirComboBoxPopup* FPopup;
};

// Rows of the popup's tree: fixed height, the search text highlighted in names, a project's owner
// or a connection's profile in grey after the name, a star at a starred connection's right end,
// a hidden connection's name greyed.
class TComboPopupDelegate : public QStyledItemDelegate {
public:
  TComboPopupDelegate(TDeverirComboBoxPopup* popup) : QStyledItemDelegate(popup), FPopup(popup) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The same height for each row is what lets the tree run with uniform row heights.
    return {QStyledItemDelegate::sizeHint(option, index).width(), ScaleValue(FPopup, ComboPopupRowHeight)};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString name = item.text;
    // With the text emptied, the style draws the background, selection and icon, and the name is
    // painted by hand below.
    item.text.clear();
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);

    const TCMBase* object = FPopup->NodeCMObject(index);
    const auto* server = dynamic_cast<const TCMServer*>(object);
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
    // The star takes 16 units plus a margin of 2; a narrower text area goes without it.
    if (server && server->FIsStarred_Cache && text.width() > ScaleValue(FPopup, 18)) {
      const int size = ScaleValue(FPopup, 16);
      // Unscaled, a text area ending at 199 puts the star on 182 to 197, and the text then ends at
      // 181.
      const QRect star(text.right() - ScaleValue(FPopup, 2) - size + 1, text.top() + (text.height() - size) / 2, size,
                       size);
      const QIcon icon =
        ImageCollection16x16 ? ImageCollection16x16->Icon(ImageIndex16x16::TB_Starred, IsDarkTheme()) : QIcon();
      icon.paint(painter, star, Qt::AlignCenter, server->FIsHidden_Cache ? QIcon::Disabled : QIcon::Normal);
      text.setRight(star.left() - 1);
    }
    const bool selected = item.state & QStyle::State_Selected;
    const QColor normal = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // Grey text stays readable on the selection: the selection's text colour, faded.
    QColor grey = item.palette.color(QPalette::Disabled, QPalette::Text);
    if (selected) {
      grey = normal;
      grey.setAlpha(170);
    }
    // A heading is an object that cannot be picked. The text filter does not match headings, so no
    // search text is marked in them.
    const bool heading = object && !FPopup->IsSelectable(index);
    const QString highlight =
      FPopup->UseHighlightedText() && !heading ? FPopup->FilterFrame()->HighlightedText() : QString();
    painter->save();
    painter->setFont(item.font);
    const QFontMetrics metrics(item.font);
    const int nameWidth = DrawName(painter, text, name, highlight, server && server->FIsHidden_Cache ? grey : normal);
    const QString trailing = object ? ComboNodeTrailingText(object) : QString();
    if (!trailing.isEmpty()) {
      // The trailing text starts one space after the name and is shortened to what the name leaves
      // over.
      painter->setPen(grey);
      painter->drawText(text.adjusted(nameWidth + metrics.horizontalAdvance(u' '), 0, 0, 0),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        metrics.elidedText(trailing, Qt::ElideRight, text.width() - nameWidth));
    }
    painter->restore();
  }

private:
  // Draws the name with every occurrence of the search text (ASCII letters compared without case)
  // on the find-highlight colour; answers the name's width.
  int DrawName(QPainter* painter, const QRect& rect, const QString& name, const QString& highlight,
               const QColor& color) const
  {
    const QFontMetrics metrics(painter->font());
    // Shortened first, so that the positions found below refer to the text as drawn; an occurrence
    // in the cut-off part gets no mark.
    const QString shown = metrics.elidedText(name, Qt::ElideRight, rect.width());
    if (!highlight.isEmpty()) {
      // Positions found in the upper-cased copy are used on the shown text, so UpperAscii must
      // keep the length.
      const QString upperName = TVTFilterFrame::UpperAscii(shown);
      const QString upperText = TVTFilterFrame::UpperAscii(highlight);
      const QColor back = ThemeQColor(TThemeColor::FindHighlight);
      // Moving on by one character also finds overlapping occurrences: "ana" in "banana" is marked
      // at 1 and at 3.
      for (qsizetype at = upperName.indexOf(upperText); at >= 0; at = upperName.indexOf(upperText, at + 1)) {
        const int left = metrics.horizontalAdvance(shown.left(at));
        const int width = metrics.horizontalAdvance(shown.mid(at, upperText.size()));
        painter->fillRect(QRect(rect.left() + left, rect.top() + 1, width, rect.height() - 2), back);
      }
    }
    // The text comes after the marks, which would otherwise cover it.
    painter->setPen(color);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    return metrics.horizontalAdvance(shown);
  }

  TDeverirComboBoxPopup* FPopup;
};

} // namespace

// Tries below the combo box, then above it, then as low as the work area allows. With a work area
// from 0 to 600, a combo box 24 high and a popup of 322, a combo box at 100 puts the popup at 124,
// and one at 400 puts it at 78 with the search bar below. At 300 neither side has room: with a gap
// of 8 the popup goes to 270, and the satellite leaves the combo box for 246.
TComboPopupPlacement PlaceComboPopup(const QRect& comboGlobal, int popupHeight, const QRect& workArea, int gap)
{
  TComboPopupPlacement placement;
  const QPoint p = comboGlobal.topLeft();
  // Computed from the height because QRect::bottom() lies one pixel short of the edge.
  const int workBottom = workArea.y() + workArea.height();
  placement.SatelliteTopLeft = p;
  if (p.y() + comboGlobal.height() + popupHeight < workBottom) {
    placement.PopupTopLeft = QPoint(p.x(), p.y() + comboGlobal.height());
  } else if (p.y() - popupHeight > workArea.y()) {
    placement.SearchBarOnTop = false;
    placement.PopupTopLeft = QPoint(p.x(), p.y() - popupHeight);
  } else {
    placement.PopupTopLeft = QPoint(p.x(), workBottom - popupHeight - gap);
    placement.SatelliteTopLeft = QPoint(p.x(), placement.PopupTopLeft.y() - comboGlobal.height());
  }
  return placement;
}

// Takes the most rows from 16 down to 8 that fit beside the satellite and the gap. With rows of
// 20, a work area of 300, a satellite of 24 and a gap of 16 there is room for 260: 13 rows need
// 262, so the answer is 12. Eight rows are kept even where they do not fit.
int ComboPopupRowCount(int workAreaHeight, int satelliteHeight, int rowHeight, int gap)
{
  int rows = 16;
  while (rows * rowHeight + 2 > workAreaHeight - satelliteHeight - gap && rows > 8)
    --rows;
  return rows;
}

int HiddenLabelChannel(int channel, bool dark)
{
  // Averages the channel with black in a dark theme and with white in a light one, so a hidden
  // connection's label fades into the background: 100 becomes 50 in the dark and, from 177.5, 178
  // in the light.
  const int sum = dark ? channel : channel + 255;
  const int half = sum / 2;
  // An odd sum lies halfway between half and half + 1: the even one wins.
  return sum % 2 == 0 || half % 2 == 0 ? half : half + 1;
}

// ---- Satellite

TSatellitePanel::TSatellitePanel(QWidget* parent, TDeverirComboBoxPopup* popup) : TPanel(parent), FPopup(popup)
{
  setObjectName(QStringLiteral("ComboPopupSatellite"));
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(true);
  QPalette frame = palette();
  // The panel is filled with the highlight colour, and the layout's one-pixel margin leaves it
  // visible as a frame.
  frame.setColor(QPalette::Window, frame.color(QPalette::Highlight));
  setPalette(frame);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  // Hidden explicitly, or the panel would appear together with its parent; ShowPopup brings it up.
  hide();
}

// ---- Popup

TDeverirComboBoxPopup::TDeverirComboBoxPopup(TDeverirComboBox* hostCombo)
    : QFrame(hostCombo, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FHostCombo(hostCombo)
{
  setObjectName(QStringLiteral("DeverirComboBoxPopup"));
  // A tool-tip window is shown without taking the activation or the focus from the form, on top
  // of it, as the drop-down of the control the user keeps typing in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  FModel = new QStandardItemModel(this);
  // Needs the model, which it gives to the tree, and has to come before the sizing, which measures
  // through that tree.
  BuildControls();
  AdjustPopupSize();
}

TDeverirComboBoxPopup::~TDeverirComboBoxPopup()
{
  // The application must not go on sending events to a popup that is being destroyed.
  RemoveOutsideClickFilter();
  // The combo box is going: the search box's focus leaving with the satellite closes nothing.
  if (FSatellite)
    SearchBox()->removeEventFilter(this);
  // The satellite lives beside the combo box, in its parent; it goes with the popup.
  delete FSatellite;
}

// The search box is still reached through the frame, although BuildControls moves its bar into the
// satellite.
QLineEdit* TDeverirComboBoxPopup::SearchBox() const { return FVTFrame->beTextFilter; }

QTreeView* TDeverirComboBoxPopup::Tree() const { return FVTFrame->VTree; }

void TDeverirComboBoxPopup::BuildControls()
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  FVTFramePanel = new TPanel(this);
  FVTFramePanel->setObjectName(QStringLiteral("VTFramePanel"));
  layout->addWidget(FVTFramePanel);
  auto* panelLayout = new QVBoxLayout(FVTFramePanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  FVTFrame = new TVTFilterFrame(FVTFramePanel);
  panelLayout->addWidget(FVTFrame);
  FVTFrame->AlwaysFilterAllNodes = true;
  FVTFrame->SetShowTextFilterOnTop(true);
  FVTFrame->SetAlwaysShowTextFilter(true);
  FVTFrame->UseDefaultFilter = FIsFilteringHidden;
  FVTFrame->OnTextFilterQueryVisible = [this](TVTFilterFrame*, const QModelIndex& node, const QString& upper) {
    // An empty search or IgnoreTextFilter lets each node through. Otherwise a heading does not
    // match by itself, an object is tested by its cached name, and a plain item by its text.
    if (upper.isEmpty() || FIgnoreTextFilter)
      return tvfVisible;
    if (const TCMBase* object = NodeCMObject(node)) {
      if (!IsSelectable(node))
        return tvfNotVisible;
      return TVTFilterFrame::UpperAscii(object->FName_Cache).contains(upper) ? tvfVisible : tvfNotVisible;
    }
    const QString text = node.data(Qt::DisplayRole).toString();
    if (TVTFilterFrame::UpperAscii(text).contains(upper))
      return tvfVisible;
    // An item with neither text nor object, a blank choice, stays listed whatever is typed.
    return text.isEmpty() && !node.data(ItemObjectRole).value<QObject*>() ? tvfVisible : tvfNotVisible;
  };
  FVTFrame->OnCustomFilterQueryVisible = [this](TVTFilterFrame*, const QModelIndex& node, bool childResult,
                                                bool& expanded) {
    return CustomVisible(node, childResult, expanded) ? tvfVisible : tvfNotVisible;
  };

  QLineEdit* search = SearchBox();
  // The frame's own reaction to typing is cut off, because SearchTextChanged starts the filtering
  // itself and must be able to skip it.
  disconnect(search, &QLineEdit::textChanged, FVTFrame, nullptr);
  connect(search, &QLineEdit::textChanged, this, &TDeverirComboBoxPopup::SearchTextChanged);
  search->setPlaceholderText(QString());
  search->installEventFilter(this);

  QTreeView* tree = Tree();
  tree->setModel(FModel);
  tree->setItemDelegate(new TComboPopupDelegate(this));
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  // A click in the tree must leave the focus in the search box, since losing it closes the popup.
  tree->setFocusPolicy(Qt::NoFocus);
  tree->setUniformRowHeights(true);
  tree->setIndentation(ScaleValue(this, 14));
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tree->setExpandsOnDoubleClick(false);
  tree->setIconSize(QSize(ScaleValue(this, 16), ScaleValue(this, 16)));
  // Without tracking, moves arrive just while a button is held, and the selection could not follow
  // the mouse.
  tree->viewport()->setMouseTracking(true);
  tree->viewport()->installEventFilter(this);
  connect(tree, &QTreeView::expanded, this, [this] {
    // While filtering, SearchTextChanged and FilterUpdated set the size themselves once the filter
    // has run.
    if (!FVTFrame->IsFiltering())
      AdjustPopupSize();
  });
  connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex& node) {
    if (FVTFrame->IsFiltering())
      return;
    // A collapse that hides the selection takes it away.
    for (QModelIndex selected = SelectedNode().parent(); selected.isValid(); selected = selected.parent())
      if (selected == node) {
        ClearSelection();
        break;
      }
    AdjustPopupSize();
    // A selection taken away above is replaced by the first node that is shown and can be picked.
    EnsureSelection();
  });

  // The satellite takes the search bar over the combo box, with a drop-down button at its right.
  QWidget* satelliteParent = FHostCombo->parentWidget() ? FHostCombo->parentWidget() : FHostCombo;
  FSatellite = new TSatellitePanel(satelliteParent, this);
  FVTFrame->plFilterControl->setParent(FSatellite);
  // Two pixels go to the satellite's frame; the lower bound keeps the height positive for a tiny
  // combo box.
  FVTFrame->plFilterControl->setFixedHeight(std::max(1, FHostCombo->height() - 2));
  // Changing a widget's parent hides it, so it has to be shown again.
  FVTFrame->plFilterControl->show();
  FSatellite->layout()->addWidget(FVTFrame->plFilterControl);
  QStyleOptionComboBox comboOption;
  comboOption.initFrom(FHostCombo);
  comboOption.editable = true;
  const QRect arrow =
    FHostCombo->style()->subControlRect(QStyle::CC_ComboBox, &comboOption, QStyle::SC_ComboBoxArrow, FHostCombo);
  // A style that reports no arrow gets no button; FPaintBoxPanel is then checked before use.
  if (arrow.width() > 0) {
    FPaintBoxPanel = new TComboPopupDropButton(FSatellite, this);
    FPaintBoxPanel->setObjectName(QStringLiteral("ComboPopupDropButton"));
    FPaintBoxPanel->setFixedWidth(arrow.width() + 2);
    FSatellite->layout()->addWidget(FPaintBoxPanel);
  }

  // The star button is offered when connections are what can be picked. Both host settings are
  // read here once, so they have to be set before the popup is made.
  if (FHostCombo->CustomPopupForObject && FHostCombo->CustomPopupTargetClass &&
      *FHostCombo->CustomPopupTargetClass == *TCMBaseClass::Of<TCMServer>()) {
    FVTFrame->AddCustomButton(ComboPopupStarButton, Translate(QStringLiteral("Show Starred")),
                              [this] { ToggleFilterStar(); });
    if (QToolButton* star = FVTFrame->CustomButton(ComboPopupStarButton)) {
      star->setCheckable(true);
      if (ImageCollection16x16)
        star->setIcon(ImageCollection16x16->Icon(ImageIndex16x16::TB_Starred, IsDarkTheme()));
    }
  }
}

TCMBase* TDeverirComboBoxPopup::NodeCMObject(const QModelIndex& node) const
{
  // BuildTree stores the pointer as a number, and a node without one reads as 0 and so as nil. The
  // node does not keep the object alive.
  return reinterpret_cast<TCMBase*>(node.data(CMObjectRole).value<quintptr>());
}

bool TDeverirComboBoxPopup::IsSelectable(const QModelIndex& node) const
{
  if (!node.isValid())
    return false;
  const TCMBase* object = NodeCMObject(node);
  // Plain items can be picked; objects just when they belong to the target class, so without a
  // target class none can.
  return !object || (FHostCombo->CustomPopupTargetClass && FHostCombo->CustomPopupTargetClass->IsInstance(object));
}

bool TDeverirComboBoxPopup::CustomVisible(const QModelIndex& node, bool childResult, bool& expanded) const
{
  const TCMBase* object = NodeCMObject(node);
  if (const auto* server = dynamic_cast<const TCMServer*>(object)) {
    // The star filter is asked first and settles the matter, so a starred connection passes even
    // when it is hidden.
    if (FIsFilteringStar)
      return server->FIsStarred_Cache;
    if (FIsFilteringHidden && server->FIsHidden_Cache) {
      // A hidden connection stays visible while it is the combo box's current item; otherwise the
      // current choice would be missing from the tree.
      const int current = FHostCombo->currentIndex();
      return current >= 0 && FHostCombo->Items()->CMObject(current) == server;
    }
    return true;
  }
  // Under the star filter a cloud or project is worth showing, and opening, just when something
  // below it passes.
  if (FIsFilteringStar && (dynamic_cast<const TCMCloud*>(object) || dynamic_cast<const TCMProject*>(object))) {
    expanded = childResult;
    return childResult;
  }
  return true;
}

void TDeverirComboBoxPopup::BuildTree()
{
  FModel->clear();
  const TDeverirComboBoxItems* items = FHostCombo->Items();
  const TCMBaseClass* target = FHostCombo->CustomPopupTargetClass;
  const bool dark = IsDarkTheme();
  auto isTarget = [target](const TCMBase* object) { return target && target->IsInstance(object); };
  // The new node belongs to nobody until appendRow hands it to the model.
  auto makeNode = [&](int index, TCMBase* object, QObject* itemObject) {
    auto* node = new QStandardItem(object ? ComboNodeName(object) : items->Text(index));
    node->setEditable(false);
    // ApplySelection returns this number to the host, so the tree has to be rebuilt when item
    // positions change.
    node->setData(index, ItemIndexRole);
    node->setData(QVariant::fromValue(quintptr(object)), CMObjectRole);
    node->setData(QVariant::fromValue(itemObject), ItemObjectRole);
    if (!object)
      return node;
    auto* server = dynamic_cast<TCMServer*>(object);
    // A connection has an icon of its own for this use; a negative image index leaves the node
    // without one.
    const int image = server ? server->ImageIndexOpened() : object->GetImageIndex();
    if (ImageCollection16x16 && image >= 0)
      node->setIcon(ImageCollection16x16->Icon(image, dark));
    if (server && server->FLabelColor_Cache != clNoLabelColor) {
      QColor label = ColorRefToQColor(server->FLabelColor_Cache);
      if (server->FIsHidden_Cache)
        label.setRgb(HiddenLabelChannel(label.red(), dark), HiddenLabelChannel(label.green(), dark),
                     HiddenLabelChannel(label.blue(), dark));
      node->setBackground(label);
    }
    return node;
  };

  QStandardItem* root = FModel->invisibleRootItem();
  // Here parent is the last heading that cannot be picked, and items without an object go under
  // it. The items must come in tree order: cloud, cloud project and connection, one after the
  // other, nest as three levels, because each attaches to the latest node above its kind.
  QStandardItem* parent = root;
  QStandardItem* cloud = nullptr;
  QStandardItem* project = nullptr;
  bool flat = true;
  for (int i = 0; i < items->Count(); ++i) {
    if (!FHostCombo->CustomPopupForObject) {
      root->appendRow(makeNode(i, nullptr, items->Object(i)));
      continue;
    }
    TCMBase* object = items->CMObject(i);
    if (!object) {
      parent->appendRow(makeNode(i, nullptr, nullptr));
    } else if (dynamic_cast<TCMCloud*>(object)) {
      cloud = makeNode(i, object, nullptr);
      root->appendRow(cloud);
      // A connection that follows a cloud with no project between them goes to the root, not under
      // an earlier project.
      project = nullptr;
      if (!isTarget(object))
        parent = cloud;
      flat = false;
    } else if (const auto* cmProject = dynamic_cast<TCMProject*>(object)) {
      project = makeNode(i, object, nullptr);
      if (cmProject->FProjectType_Cache == ProjectTypeCloud && cloud) {
        cloud->appendRow(project);
      } else {
        root->appendRow(project);
        // A project outside the cloud ends the current cloud, so a later cloud project does not
        // attach to it by mistake.
        cloud = nullptr;
      }
      if (!isTarget(object))
        parent = project;
      flat = false;
    } else if (dynamic_cast<TCMServer*>(object)) {
      (project ? project : root)->appendRow(makeNode(i, object, nullptr));
    }
  }
  // Without a cloud or project there is nothing to expand, and the list is shown without room for
  // expand marks.
  Tree()->setRootIsDecorated(!flat);
  Tree()->setItemsExpandable(!flat);
  Tree()->expandAll();
  FilterUpdated();
}

void TDeverirComboBoxPopup::FilterUpdated()
{
  // The frame works on copies of the two switches, so they are handed over before it filters.
  FVTFrame->UseCustomFilter = FIsFilteringStar;
  FVTFrame->UseDefaultFilter = FIsFilteringHidden;
  // Automatic expansion is off for this one pass, since the search box may hold text that is not
  // being applied.
  if (FIgnoreTextFilter)
    FVTFrame->AutoExpandForFilter = false;
  FVTFrame->beTextFilterChange();
  FVTFrame->AutoExpandForFilter = true;
  // The size comes before the position, because placement depends on the popup's height; the
  // selection comes last, since the filter may have hidden it.
  AdjustPopupSize();
  AdjustPopupPosition();
  EnsureSelection();
}

void TDeverirComboBoxPopup::SearchTextChanged()
{
  // While this flag is set, the text can change without filtering the tree or touching the
  // selection.
  if (FChangeDetached)
    return;
  // The first typed change ends the state set by IgnoreTextFilter, and marks appear in the names
  // again.
  FIgnoreTextFilter = false;
  FUseHighlightedText = true;
  FVTFrame->beTextFilterChange();
  AdjustPopupSize();
  AdjustPopupPosition();
  // After typing nothing is selected: Enter hands the text back until the user moves down.
  ClearSelection();
}

void TDeverirComboBoxPopup::IgnoreTextFilter()
{
  // The search box keeps its text, but the tree shows nodes regardless of it until the text next
  // changes.
  FIgnoreTextFilter = true;
  FUseHighlightedText = false;
  FilterUpdated();
}

void TDeverirComboBoxPopup::ToggleFilterStar()
{
  FIsFilteringStar = !FIsFilteringStar;
  // The button's mark is set from the flag, so the two agree however the toggle was called.
  if (QToolButton* star = FVTFrame->CustomButton(ComboPopupStarButton))
    star->setChecked(FIsFilteringStar);
  FilterUpdated();
}

QRect TDeverirComboBoxPopup::WorkArea() const
{
  const QScreen* screen = FHostCombo->screen();
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  // The available area leaves out task bars and docks; the fixed size stands in when no screen is
  // known.
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int TDeverirComboBoxPopup::NodeWidthNeed(const QModelIndex& node) const
{
  const QTreeView* tree = Tree();
  const QFontMetrics metrics = tree->fontMetrics();
  // Two pixels more than the style's focus margins, for both sides together.
  const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
  const TCMBase* object = NodeCMObject(node);
  // A plain item is counted without indentation.
  if (!object)
    return ScaleValue(this, 16) + margin + metrics.horizontalAdvance(node.data(Qt::DisplayRole).toString());
  int level = 0;
  for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent())
    ++level;
  // A connection below a cloud and a project has level 2 and so three indentations: unscaled, 16
  // for the icon and 42 for indenting, before margin and text. The added space separates the
  // trailing text.
  int need = ScaleValue(this, 16) + (level + 1) * tree->indentation() + margin +
             metrics.horizontalAdvance(ComboNodeName(object) + u' ');
  const QString trailing = ComboNodeTrailingText(object);
  if (!trailing.isEmpty())
    need += metrics.horizontalAdvance(trailing);
  // The same 18 units that the delegate sets aside for the star.
  if (const auto* server = dynamic_cast<const TCMServer*>(object); server && server->FIsStarred_Cache)
    need += ScaleValue(this, 18);
  return need;
}

void TDeverirComboBoxPopup::AdjustPopupSize()
{
  const QRect work = WorkArea();
  const QTreeView* tree = Tree();
  const int extra = tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree) + ScaleValue(this, 8);
  int widest = 0;
  int measured = 0;
  // Goes through collapsed and filtered-out nodes too, so the width does not jump while the user
  // types.
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int row = 0; row < FModel->rowCount(parent) && measured < ComboPopupMaxMeasuredNodes; ++row) {
      const QModelIndex node = FModel->index(row, 0, parent);
      ++measured;
      widest = std::max(widest, NodeWidthNeed(node) + extra);
      walk(node);
    }
  };
  walk(QModelIndex());
  // At least the combo box's width, otherwise at most half the work area: on a width of 1920 a
  // need of 1200 gives 960, but a combo box of 1000 gives 1000.
  const int width = std::max(FHostCombo->width(), std::min(widest, work.width() / 2));
  const int rowHeight = ScaleValue(this, ComboPopupRowHeight);
  const int rows = ComboPopupRowCount(work.height(), FHostCombo->height(), rowHeight, ScaleValue(this, 16));
  // The height does not depend on how many nodes there are; the two extra pixels are the frame.
  resize(width, rows * rowHeight + 2);
}

QRect TDeverirComboBoxPopup::ComboRectInSatelliteParent() const
{
  if (FSatellite->parentWidget() == FHostCombo)
    return QRect(QPoint(0, 0), FHostCombo->size());
  return FHostCombo->geometry();
}

void TDeverirComboBoxPopup::AdjustPopupPosition()
{
  const QRect comboGlobal(FHostCombo->mapToGlobal(QPoint(0, 0)), FHostCombo->size());
  // Uses the current height, so AdjustPopupSize has to run first.
  const TComboPopupPlacement placement = PlaceComboPopup(comboGlobal, height(), WorkArea(), ScaleValue(this, 8));
  FSearchBarOnTop = placement.SearchBarOnTop;
  move(placement.PopupTopLeft);
  QRect satellite = ComboRectInSatelliteParent();
  // The placement is in screen coordinates, but the satellite is a child widget and moves in its
  // parent's.
  satellite.moveTopLeft(FSatellite->parentWidget()->mapFromGlobal(placement.SatelliteTopLeft));
  FSatellite->setGeometry(satellite);
  FVTFrame->plFilterControl->setFixedHeight(std::max(1, satellite.height() - 2));
  // Repainted because its edge line depends on which side the tree is.
  if (FPaintBoxPanel)
    FPaintBoxPanel->update();
  // The popup may have moved under a resting mouse, so the grace period starts anew.
  FPopupShowTick.restart();
}

void TDeverirComboBoxPopup::ShowPopup()
{
  if (isVisible())
    return;
  show();
  FSatellite->show();
  // The satellite may be a sibling of the combo box and has to lie above it to cover it.
  FSatellite->raise();
  // Watching the whole application for clicks is needed just while the popup is open; each way of
  // closing it ends this.
  InstallOutsideClickFilter();
}

QModelIndex TDeverirComboBoxPopup::SelectedNode() const
{
  const QItemSelectionModel* selection = Tree()->selectionModel();
  const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
  return rows.isEmpty() ? QModelIndex() : rows.first();
}

bool TDeverirComboBoxPopup::IsNodeShown(const QModelIndex& node) const
{
  if (!node.isValid())
    return false;
  // Each ancestor must be unfiltered and expanded, while the node itself may be collapsed. A row
  // that is merely scrolled out of sight counts as shown.
  for (QModelIndex at = node; at.isValid(); at = at.parent()) {
    if (Tree()->isRowHidden(at.row(), at.parent()))
      return false;
    if (at != node && !Tree()->isExpanded(at))
      return false;
  }
  return true;
}

QModelIndex TDeverirComboBoxPopup::FirstShownNode() const
{
  // Top-level rows suffice, since a child is displayed below its parent.
  for (int row = 0; row < FModel->rowCount(); ++row)
    if (!Tree()->isRowHidden(row, QModelIndex()))
      return FModel->index(row, 0);
  return {};
}

QModelIndex TDeverirComboBoxPopup::GetNextValidNode(QModelIndex node, bool reverse) const
{
  // Starts with the given node itself and steps along the displayed rows, past headings; the
  // result is invalid when the rows run out.
  while (node.isValid() && !IsSelectable(node))
    node = reverse ? Tree()->indexAbove(node) : Tree()->indexBelow(node);
  return node;
}

void TDeverirComboBoxPopup::SelectNode(const QModelIndex& node)
{
  Tree()->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  Tree()->scrollTo(node);
}

void TDeverirComboBoxPopup::ClearSelection() { Tree()->selectionModel()->clear(); }

void TDeverirComboBoxPopup::EnsureSelection()
{
  // A selection that is still visible is kept, so refiltering does not move it without need.
  if (IsNodeShown(SelectedNode()))
    return;
  const QModelIndex first = GetNextValidNode(FirstShownNode(), false);
  if (first.isValid())
    SelectNode(first);
  else
    ClearSelection();
}

void TDeverirComboBoxPopup::SetSelectedNode(int itemIndex)
{
  const QModelIndexList found =
    FModel->match(FModel->index(0, 0), ItemIndexRole, itemIndex, 1, Qt::MatchExactly | Qt::MatchRecursive);
  // An index without a node leaves the selection as it was.
  if (found.isEmpty())
    return;
  const QModelIndex node = found.first();
  // The ancestors are opened first, since scrolling cannot reach a row inside a collapsed branch.
  for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent())
    Tree()->expand(parent);
  Tree()->expandRecursively(node);
  Tree()->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  Tree()->scrollTo(node, QAbstractItemView::PositionAtTop);
}

void TDeverirComboBoxPopup::MoveSelection(int key)
{
  QTreeView* tree = Tree();
  const QModelIndex current = SelectedNode();
  const bool hasCurrent = IsNodeShown(current);
  const bool reverse = key == Qt::Key_Up || key == Qt::Key_PageUp;
  int steps = 1;
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
    steps = std::max(1, tree->viewport()->height() / ScaleValue(this, ComboPopupRowHeight) - 1);
  // With no visible selection, Down and Page Down begin at the first row, while Up and Page Up do
  // nothing.
  QModelIndex candidate = hasCurrent ? current : (reverse ? QModelIndex() : FirstShownNode());
  if (hasCurrent)
    for (int i = 0; i < steps; ++i) {
      const QModelIndex next = reverse ? tree->indexAbove(candidate) : tree->indexBelow(candidate);
      // At either end the move stops at the last row reached instead of failing.
      if (!next.isValid())
        break;
      candidate = next;
    }
  if (!candidate.isValid() || candidate == current)
    return;
  // If the row reached is a heading, the search goes on in the direction of the move.
  const QModelIndex target = GetNextValidNode(candidate, reverse);
  if (target.isValid())
    SelectNode(target);
  else if (reverse)
    tree->scrollToTop(); // only headings above: they come into view, the selection stays
}

// Answers true for the keys the popup uses up; the rest go on to the search box as ordinary
// typing.
bool TDeverirComboBoxPopup::SearchKeyPress(int key, Qt::KeyboardModifiers modifiers)
{
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    HandleReturn();
    return true;
  case Qt::Key_Up:
    if (modifiers & Qt::AltModifier) {
      Dismiss();
      return true;
    }
    MoveSelection(key);
    return true;
  case Qt::Key_Down:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    MoveSelection(key);
    return true;
  case Qt::Key_Escape:
  case Qt::Key_F4:
    Dismiss();
    return true;
  default:
    return false;
  }
}

void TDeverirComboBoxPopup::HandleReturn()
{
  // After typing nothing is selected, so Enter closes and returns the text; a selection made since
  // then is picked instead.
  if (IsNodeShown(SelectedNode()))
    ApplySelection();
  else
    Dismiss();
}

void TDeverirComboBoxPopup::ApplySelection(const QModelIndex& node)
{
  const QModelIndex picked = node.isValid() ? node : SelectedNode();
  if (!IsSelectable(picked))
    return;
  // Read before the host is called, since its handlers may change the items or rebuild the tree.
  const int itemIndex = picked.data(ItemIndexRole).toInt();
  RemoveOutsideClickFilter();
  // Hidden before the host hears of the pick: when the search box then loses the focus, Dismiss
  // finds the popup closed and does not report a second ending.
  hide();
  FSatellite->hide();
  FHostCombo->CustomPopupPicked(itemIndex);
}

void TDeverirComboBoxPopup::Dismiss()
{
  // Hiding can itself take the focus from the search box and lead back here; this check ends the
  // second call.
  if (!isVisible())
    return;
  const QLineEdit* search = SearchBox();
  // Without a selection the cursor position is passed with length 0. With "cd" selected in "abcd",
  // the host gets 2 and 2.
  const int start = search->hasSelectedText() ? search->selectionStart() : search->cursorPosition();
  const int length = int(search->selectedText().size());
  RemoveOutsideClickFilter();
  hide();
  FSatellite->hide();
  FHostCombo->CustomPopupDismissed(search->text(), start, length);
}

bool TDeverirComboBoxPopup::WithinShowGrace() const
{
  // Before the first placement the timer is not running, and no grace applies.
  return FPopupShowTick.isValid() && FPopupShowTick.elapsed() < ComboPopupShowGraceMs;
}

void TDeverirComboBoxPopup::TreeMouseEvent(QEvent* event)
{
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QModelIndex node = Tree()->indexAt(mouse->position().toPoint());
  switch (event->type()) {
  case QEvent::MouseMove:
    // Hovering selects, but headings are passed over, and a node already selected is not selected
    // and scrolled to again.
    if (!WithinShowGrace() && IsSelectable(node) && node != SelectedNode())
      SelectNode(node);
    break;
  case QEvent::MouseButtonRelease:
    if (FIsExpanderClick)
      FIsExpanderClick = false;
    else if (!WithinShowGrace() && node.isValid())
      ApplySelection(node);
    break;
  case QEvent::MouseButtonDblClick:
    // The release that follows a double click is no pick.
    FPopupShowTick.restart();
    break;
  default:
    break;
  }
}

bool TDeverirComboBoxPopup::IsOutside(QObject* receiver) const
{
  // An application-wide filter also sees objects that are not widgets, such as windows and timers;
  // those are no click targets here.
  if (!receiver->isWidgetType())
    return false;
  const auto* widget = static_cast<QWidget*>(receiver);
  // The satellite is checked separately because it is not a child of the popup.
  return widget != this && !isAncestorOf(widget) && widget != FSatellite.data() && !FSatellite->isAncestorOf(widget);
}

void TDeverirComboBoxPopup::InstallOutsideClickFilter()
{
  if (FOutsideFilterInstalled)
    return;
  qApp->installEventFilter(this);
  FOutsideFilterInstalled = true;
}

void TDeverirComboBoxPopup::RemoveOutsideClickFilter()
{
  if (!FOutsideFilterInstalled)
    return;
  qApp->removeEventFilter(this);
  FOutsideFilterInstalled = false;
}

bool TDeverirComboBoxPopup::eventFilter(QObject* watched, QEvent* event)
{
  const QEvent::Type type = event->type();
  if (watched == SearchBox()) {
    if (type == QEvent::KeyPress && isVisible()) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Keys that SearchKeyPress does not use fall through to the search box.
      if (SearchKeyPress(key->key(), key->modifiers()))
        return true;
    } else if (type == QEvent::ShortcutOverride && isVisible()) {
      // Escape and Enter belong to the popup, not to a dialog's buttons.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return true;
      }
    } else if (type == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
      Dismiss();
    }
  } else if (watched == Tree()->viewport() &&
             (type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
              type == QEvent::MouseButtonDblClick)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex node = Tree()->indexAt(mouse->position().toPoint());
    if (type == QEvent::MouseButtonPress)
      FIsExpanderClick =
        node.isValid() && FModel->hasChildren(node) && mouse->position().x() < Tree()->visualRect(node).left();
    // The tree itself handles only the expand buttons; rows are picked here, never by the tree.
    const bool expander = FIsExpanderClick && type != QEvent::MouseMove;
    TreeMouseEvent(event);
    return !expander && type != QEvent::MouseMove;
  }
  // Presses on window frames count too, so grabbing the title bar closes the popup before the form
  // moves. The press itself is not swallowed and still reaches its target.
  if (FOutsideFilterInstalled && (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress) &&
      IsOutside(watched))
    Dismiss();
  return QFrame::eventFilter(watched, event);
}

void TDeverirComboBoxPopup::paintEvent(QPaintEvent*)
{
  // The one-pixel margin shows as a frame in the highlight colour, in both themes.
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Highlight));
}

void TDeverirComboBoxPopup::hideEvent(QHideEvent* event)
{
  // Also covers a hide that came neither from a pick nor from Dismiss; removing the filter twice
  // does no harm.
  RemoveOutsideClickFilter();
  QFrame::hideEvent(event);
}
