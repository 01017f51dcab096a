/*
 * Lists recent objects, or a cloud's projects, groups and objects, as a report or as cards,
 * between a navigation pane and the activity logs. The setup calls store the host's closures;
 * PrepareShow then wires the controls, loads saved settings and fills the page. A change of place,
 * a search or a sort ends in RefreshObjectList, which asks the host for the objects of the last
 * element of the current cloud's path, sorts them in place and hands them to the views.
 * FObjectList and FProjectList back both report models and card grids, so a row means the same
 * object in either.
 */
#include "shell/StartupScreenFrame.h"

#include "core/CustomDropSource.h"
#include "core/CustomDropTarget.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "core/UtilityRoutines.h"
#include "engine/CCDeverir.h"
#include "forms/FormPlacement.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "icons/ResourceImages.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "model/CMFile.h"
#include "model/CMHolder.h"
#include "model/CMProject.h"
#include "model/CMServer.h"
#include "model/CMVirtualGroup.h"
#include "model/OperationNames.h"
#include "platform/DeverirRegistry.h"
#include "cloud/CloudProjectDialogs.h"
#include "cloud/CloudMessageForm.h"
#include "cloud/DeverirSyncActivityLog.h"
#include "cloud/ResolveConflictDialogForm.h"
#include "shell/URIShareDialog.h"
#include "core/KestrUtils.h"
#include "theme/CardGridView.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"
#include "theme/ThemedListView.h"

#include "ThemeImages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

// What the page does with the lists the main form hands it, in order.
Q_LOGGING_CATEGORY(lcPageLists, "deverir.lists", QtWarningMsg)

namespace {

// A desktop without a file manager opens nothing: the box names the folder so the user can go there.
void OpenFolderOrTell(const QString& folder)
{
  OpenLocalPathOrTell(folder, Translate(u"The folder %1 could not be opened: no program to show folders was found. "
                                        u"Open it with a file manager."_s)
                                .arg(QDir::toNativeSeparators(folder)));
}

// Root of the page's saved settings. TRegistryKey appends a subkey to it, so the pixel widths of
// the project list's columns lie under Startup\Project\ColumnWidth.
const QString StartupKey = u"Software\\Ambervale\\DeverirOrvanta\\Startup"_s;
// The two row heights are unscaled: sizeHint and the geometry of the pinned rows pass them through
// ScaleValue, and both must use the same numbers or the pinned rows would not cover the rows under
// them exactly.
constexpr int SeparatorHeight = 25;
constexpr int ItemHeight = 40;
constexpr int DefaultPaneWidth = 250;

// Puts first in place of the first "%s" and second in place of the next one: "%s %s" with "3" and
// "Projects" gives "3 Projects". The format needs at least one "%s". The second search starts
// again at the beginning of the text, so first must not contain "%s" itself; the status bar passes
// numbers there.
QString Fill(const QString& format, const QString& first, const QString& second = QString())
{
  QString text = format;
  text.replace(text.indexOf(u"%s"_s), 2, first);
  if (text.contains(u"%s"_s))
    text.replace(text.indexOf(u"%s"_s), 2, second);
  return text;
}

// The program's picture at its own size in logical pixels, drawn with the device pixels of the
// screen the widget is on, so that it stays sharp on a dense screen.
QPixmap ProgramImage(const QString& name, bool dark, const QWidget* shownOn)
{
  // Separator rows and targets without a picture pass an empty name; they get a null pixmap and
  // the delegate then draws no image.
  if (name.isEmpty())
    return {};
  const qreal ratio = shownOn ? shownOn->devicePixelRatioF() : 1.0;
  QImage image =
    ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, dark ? name + u"_DARK"_s : name, ratio);
  // A picture without a dark variant is shown in its light form on a dark theme as well, so a new
  // picture needs no "_DARK" twin to appear.
  if (image.isNull())
    image = ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, name, ratio);
  return PixmapAtRatio(image, ratio);
}

// Layout must use this size, not the pixel size: a picture of 48 device pixels at a ratio of 2
// takes 24 logical pixels.
QSize LogicalSize(const QPixmap& pixmap) { return pixmap.deviceIndependentSize().toSize(); }

// Default order of an unsorted list: virtual groups first, then the objects' own order, then by
// name.
int DefaultCompare(TCMBase* a, TCMBase* b)
{
  // Each side counts -1 when it is a virtual group and 0 otherwise, and the difference is the
  // order: a group against an object gives -1 - 0 = -1, so the group comes first, and two groups
  // give 0 and go on to the next rule.
  const int groups = (dynamic_cast<TCMVirtualGroup*>(a) ? -1 : 0) - (dynamic_cast<TCMVirtualGroup*>(b) ? -1 : 0);
  if (groups != 0)
    return groups;
  // The objects' own order is asked when neither side is a project; projects go straight to the
  // comparison by name.
  if (!dynamic_cast<TCMProject*>(a) && !dynamic_cast<TCMProject*>(b)) {
    const int own = a->compareWith(b, loNone);
    if (own != 0)
      return own;
  }
  return CompareTextNatural(a->FName_Cache, b->FName_Cache);
}

// Turns a three-way comparison into the less-than that std::sort wants. The sort is not stable, so
// objects that compare as 0 may change places between two refreshes; the comparisons here end in
// the name to keep that rare. An empty compare would throw when called, which is why
// RefreshListWithListView puts DefaultCompare in its place.
void SortObjects(QList<TCMBase*>& list, const std::function<int(TCMBase*, TCMBase*)>& compare)
{
  std::sort(list.begin(), list.end(), [&](TCMBase* a, TCMBase* b) { return compare(a, b) < 0; });
}

// Holds one settings key open for as long as the object lives. An empty subkey stands for the
// page's own key, "Project" for the key Project below it. IsOpen has to be asked before a write,
// as the constructor reports a failed opening in no other way.
class TRegistryKey {
public:
  explicit TRegistryKey(const QString& subkey)
  {
    FOpen = FRegistry.OpenKey(subkey.isEmpty() ? StartupKey : StartupKey + u'\\' + subkey, true);
  }
  ~TRegistryKey() { FRegistry.CloseKey(); }
  bool IsOpen() const { return FOpen; }
  TDeverirRegistry& Registry() { return FRegistry; }

private:
  TDeverirRegistry FRegistry;
  bool FOpen = false;
};

// Draws one row of the navigation pane: its image and caption, the hover colour under the mouse.
class TViewTargetDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  int Padding = 8;

  // Each overlay picture is loaded once per theme.
  const QPixmap& OverlayImage(const QString& name, const QWidget* shownOn) const
  {
    // The theme's resource name and the pixel ratio are both in the key, so a change of theme or a
    // move to a denser screen loads another picture instead of drawing the old one. The widget is
    // read here without a test, so it must not be null.
    const QString key = ThemedResourceName(name) + u'@' + QString::number(shownOn->devicePixelRatioF());
    auto found = FOverlays.find(key);
    if (found == FOverlays.end())
      found = FOverlays.insert(key, ProgramImage(name, IsDarkTheme(), shownOn));
    // The reference points into the hash and may go stale with the next insertion, so it has to be
    // used at once, as paint does.
    return *found;
  }

private:
  // Mutable because painting is const and still fills this cache on first use.
  mutable QHash<QString, QPixmap> FOverlays;

public:
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // An empty caption is what marks a separator, here, in paint and in InitViewTargetItems. Such
    // a row is 25 units high and the others 40, before scaling.
    const bool separator = index.data(Qt::DisplayRole).toString().isEmpty();
    return {option.rect.width(), ScaleValue(option.widget, separator ? SeparatorHeight : ItemHeight)};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QString caption = index.data(Qt::DisplayRole).toString();
    const bool selected = option.state & QStyle::State_Selected;
    // A separator keeps the base colour even under the mouse or when selected, and for the others
    // selection wins over hover.
    QColor background = option.palette.color(QPalette::Base);
    if (!caption.isEmpty() && selected)
      background = option.palette.color(QPalette::Highlight);
    else if (!caption.isEmpty() && (option.state & QStyle::State_MouseOver))
      background = ThemeQColor(TThemeColor::StartPageRowHot);
    painter->fillRect(option.rect, background);
    if (caption.isEmpty())
      return;
    // The text starts after the image when there is one: with a padding of 8 and an image 24 wide,
    // x goes from 8 to 8 + 24 + 8 = 40. Without an image the text starts at 8.
    int x = Padding;
    const QPixmap image = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!image.isNull()) {
      const QSize imageSize = LogicalSize(image);
      // Centres the image in the row's height: an image of 24 in a row of 40 leaves (40 - 24) / 2
      // = 8 above it.
      const QPoint at(option.rect.left() + Padding, option.rect.top() + (option.rect.height() - imageSize.height()) / 2);
      painter->drawPixmap(at, image);
      // The cloud's state, drawn over its picture as it is now.
      auto* target = static_cast<TCMBase*>(index.data(Qt::UserRole).value<void*>());
      // The overlay is worked out at each painting and not stored in the item, so
      // ObjectPropertiesChanged has merely to repaint the pane. Rows such as "Recents" carry no
      // object; their target is null and gives an empty overlay name.
      if (const QString overlay = TStartupScreenFrame::ViewTargetOverlay(target); !overlay.isEmpty())
        painter->drawPixmap(at, OverlayImage(overlay, option.widget));
      x += imageSize.width() + Padding;
    }
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect = option.rect.adjusted(x, 0, -Padding, 0);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                      option.fontMetrics.elidedText(caption, Qt::ElideRight, textRect.width()));
  }
};

QListWidget* MakeNavigationList(QWidget* parent)
{
  auto* list = new QListWidget(parent);
  list->setFrameShape(QFrame::NoFrame);
  list->setItemDelegate(new TViewTargetDelegate(list));
  // Mouse tracking and the hover attribute let the view repaint rows as the pointer passes without
  // a button down; the delegate's hover colour depends on that.
  list->setMouseTracking(true);
  list->viewport()->setAttribute(Qt::WA_Hover);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  QFont font = list->font();
  font.setPointSize(11);
  list->setFont(font);
  return list;
}

// Makes a list whose rows are selected as a whole. Double click is left out of the edit triggers
// because it opens the object. With editable set, the edit key opens an editor, yet the model's
// flags still decide for each cell. The context menu policy is what makes the list emit the
// request that BuildObjectViews connects.
TListView* MakeReportList(QWidget* parent, TStartupObjectListModel* model, bool editable)
{
  auto* list = new TListView(parent);
  list->setModel(model);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(editable ? QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
  list->setShowGrid(false);
  list->verticalHeader()->hide();
  list->setFrameShape(QFrame::NoFrame);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  list->horizontalHeader()->setSectionsClickable(true);
  list->horizontalHeader()->setHighlightSections(false);
  list->setIconSize({16, 16});
  return list;
}

// The cast holds because MakeReportList gives each of these lists a TStartupObjectListModel; a
// list set up with another model must not be passed here.
TStartupObjectListModel* ModelOf(const TListView* list) { return static_cast<TStartupObjectListModel*>(list->model()); }

QToolButton* MakeToggle(QWidget* parent, bool checked)
{
  auto* button = new QToolButton(parent);
  // A checkable button flips its own state before clicked is emitted. The handlers therefore read
  // isChecked as the new state, or set it again where a second click must not switch the button
  // off.
  button->setCheckable(true);
  button->setChecked(checked);
  button->setAutoRaise(true);
  button->setFixedSize(21, 21);
  return button;
}

} // namespace

// The report model.

TStartupObjectListModel::TStartupObjectListModel(QObject* parent) : TRelayedRowsModel(parent) {}

int TStartupObjectListModel::columnCount(const QModelIndex& parent) const
{
  // The table is flat: a valid parent is a row, and rows have no children, so it has no columns
  // below it either.
  return parent.isValid() ? 0 : int(FColumns.size());
}

// Gives the texts of a row, asking the host once per object and keeping the answer under the
// object's pointer, so that a row which moves keeps its texts. Without OnData an empty row is
// stored. The reference points into the cache and must not be kept over a call that can insert.
const TListRow& TStartupObjectListModel::Row(int row) const
{
  TCMBase* object = FRows.at(row);
  auto found = FRowCache.find(object);
  if (found == FRowCache.end()) {
    TListRow item;
    if (OnData)
      OnData(row, item);
    found = FRowCache.insert(object, item);
  }
  return *found;
}

QVariant TStartupObjectListModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= FRows.size())
    return {};
  const TListRow& row = Row(index.row());
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    // Column 0 is the caption and column n is SubItems[n - 1], so "Role", column 2 of the project
    // list, is SubItems[1]. A missing sub item reads as empty text.
    return index.column() == 0 ? row.Caption : row.SubItems.value(index.column() - 1);
  case Qt::DecorationRole:
    return index.column() == 0 ? QVariant(SmallCollectionIcon(row.ImageIndex)) : QVariant();
  case Qt::ToolTipRole:
    // The host's tip is used when both the closure and the row's object are there, else the
    // caption, which helps where the column cuts it short.
    return OnInfoTip && row.Data ? OnInfoTip(row.Data) : row.Caption;
  case Qt::ForegroundRole:
    // Rows of objects being changed are drawn in the disabled text colour; flags refuses their
    // editing at the same time.
    return OnBusy && row.Data && OnBusy(row.Data) ? QVariant(QApplication::palette().brush(QPalette::Disabled, QPalette::Text))
                                                  : QVariant();
  default:
    return {};
  }
}

QVariant TStartupObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || section < 0 || section >= FColumns.size())
    return {};
  if (role == Qt::DisplayRole)
    return FColumns[section].Caption;
  // Answered for the sorted column alone. SetSortArrow stores -1 when there is no order, and since
  // section is at least 0 here, no section can match it.
  if (role == Qt::InitialSortOrderRole && section == FSortColumn)
    return FSortOrder == sortOrderDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
  return {};
}

void TStartupObjectListModel::SetColumns(const QList<TListColumn>& columns)
{
  beginResetModel();
  FColumns = columns;
  // Cached rows hold one text per column of the old set, so they have to be asked again; the
  // objects themselves stay.
  FRowCache.clear();
  endResetModel();
}

void TStartupObjectListModel::SetObjects(const QList<TCMBase*>& objects)
{
  // The host answers by index in its new list, so every row is asked here, before the moves: a
  // row shows its object's texts in every step the views follow, the gone ones their last texts.
  QHash<TCMBase*, TListRow> asked;
  for (int row = 0; row < objects.size(); ++row) {
    TListRow item;
    if (OnData)
      OnData(row, item);
    asked.insert(objects[row], item);
    // The cache gets the new texts beside those of the objects about to leave, while asked gets
    // the new ones alone. During MoveRowsTo both old and new rows can therefore be drawn without
    // asking the host for an index that no longer fits.
    FRowCache.insert(objects[row], item);
  }
  MoveRowsTo(objects);
  // Replacing the cache drops the objects that left the list, so no pointer to them stays behind
  // as a key. An object listed twice keeps the texts of its last row.
  FRowCache = std::move(asked);
}

Qt::ItemFlags TStartupObjectListModel::flags(const QModelIndex& index) const
{
  const Qt::ItemFlags flags = TRelayedRowsModel::flags(index);
  const bool busy = OnBusy && index.isValid() && index.row() < FRows.size() && OnBusy(Row(index.row()).Data);
  // Editing needs the OnEdited closure, the first column and an object that is not being changed.
  // The model of the recents gets no OnEdited, so its rows cannot be renamed.
  return OnEdited && index.isValid() && index.column() == 0 && !busy ? flags | Qt::ItemIsEditable : flags;
}

bool TStartupObjectListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!OnEdited || role != Qt::EditRole || !index.isValid() || index.column() != 0 || index.row() >= FRows.size())
    return false;
  // The typed name goes to OnEdited and is not written into the row here: the caption changes when
  // the list is asked again. Text equal to the present caption starts no rename.
  if (TCMBase* object = Row(index.row()).Data; object && value.toString() != Row(index.row()).Caption)
    OnEdited(object, value.toString());
  return true;
}

// Gives null for a row outside the list, so a caller may pass -1 for "no row".
TCMBase* TStartupObjectListModel::Object(int row) const
{
  return row >= 0 && row < FRows.size() ? Row(row).Data : nullptr;
}

void TStartupObjectListModel::SetSortArrow(int column, TSortOrder order)
{
  // No order also means no column, which keeps headerData from marking a column that was sorted
  // before.
  FSortColumn = order == sortOrderNone ? -1 : column;
  FSortOrder = order;
}

// The page.

TStartupScreenFrame::TStartupScreenFrame(QWidget* owner) : QFrame(owner)
{
  // Compares in upper case, so case does not matter: "sale" finds "Sales 2". The closure reads the
  // search box when it is called, not now, so one filter serves every search text, and it can be
  // made before BuildControls creates the box.
  FFilter = [this](TCMBase* object) {
    return object->FDisplayName_Cache.toUpper().contains(beSearch->text().toUpper());
  };
  BuildControls();
  // An entry in this dictionary is what makes a list sortable. The model of the recents gets none,
  // so its rows stay in the host's order and a click on its header does nothing.
  FListViewColumnSortInfoDict.insert(FCloudObjectInfoModel, {});
  FListViewColumnSortInfoDict.insert(FProjectInfoModel, {});
  FLastLeftPanelWidth = plLeft->width();
  FLastRightPanelWidth = plRight->width();
  // The page keeps colours and pictures of its own: a switch of theme while it shows (the
  // welcome window offers one) repaints them.
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this, [this] {
    // These pictures are stored by name without the theme, so they must go before the page is
    // drawn again. Before PrepareShow there is nothing to recolour: it calls ApplyTheme itself.
    FCloudProjectBitmapDictionary.clear();
    if (FPrepared)
      ApplyTheme();
  });
}

TStartupScreenFrame::~TStartupScreenFrame() = default;

// Creates the fixed controls, the models and the timers. The models are made here although the
// lists that show them come later, in BuildObjectViews, because columns and saved widths are set
// on the models first.
void TStartupScreenFrame::BuildControls()
{
  resize(936, 679);
  auto* frameLayout = NewColumnLayout(this);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setChildrenCollapsible(false);
  frameLayout->addWidget(splitter, 1);

  plLeft = new QWidget(splitter);
  plLeft->setMinimumWidth(150);
  lbViewTarget = MakeNavigationList(plLeft);
  // The pinned list lies over the top of the navigation list and repeats its first rows, so that
  // they stay in place while the clouds scroll beneath. Neither list is in a layout: eventFilter
  // sizes them when plLeft is resized.
  lbPinViewTarget = MakeNavigationList(plLeft);
  lbPinViewTarget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lbPinViewTarget->raise();
  plLeft->installEventFilter(this);
  lbViewTarget->viewport()->installEventFilter(this);
  connect(lbViewTarget, &QListWidget::itemClicked, this, [this] {
    // A click by the user cancels the wait for a cloud that is still opening; otherwise the page
    // would jump to that cloud after the user had chosen another place.
    FCloudSelectionPending = false;
    lbViewTargetClick();
  });
  connect(lbPinViewTarget, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { lbPinViewTargetClick(lbPinViewTarget->row(item)); });
  lbViewTarget->installEventFilter(this);
  lbPinViewTarget->viewport()->installEventFilter(this);

  plClient = new QWidget(splitter);
  auto* clientLayout = new QVBoxLayout(plClient);
  clientLayout->setContentsMargins(3, 0, 3, 3);
  plIntroView = new QWidget(plClient);
  plIntro = new QWidget(plIntroView);
  // plIntro is in no layout, so the filter centres it again at each resize of its parent.
  plIntroView->installEventFilter(this);
  plMainView = new QWidget(plClient);
  clientLayout->addWidget(plIntroView);
  clientLayout->addWidget(plMainView);
  auto* mainLayout = new QVBoxLayout(plMainView);
  mainLayout->setContentsMargins(0, 10, 0, 0);
  auto* toolbar = new QHBoxLayout;
  toolbar->addStretch();
  beSearch = new QLineEdit(plMainView);
  beSearch->setFixedWidth(180);
  beSearch->setClearButtonEnabled(true);
  toolbar->addWidget(beSearch);
  mainLayout->addLayout(toolbar);
  plPath = new QWidget(plMainView);
  plPath->setFixedHeight(25);
  auto* pathLayout = new QHBoxLayout(plPath);
  pathLayout->setContentsMargins(20, 0, 0, 0);
  btnPathLeft = new QToolButton(plPath);
  btnPathLeft->setText(u"<"_s);
  btnPathLeft->setAutoRaise(true);
  btnPathRight = new QToolButton(plPath);
  btnPathRight->setText(u">"_s);
  btnPathRight->setAutoRaise(true);
  // Both scroll bars are hidden but still hold the position: the arrow buttons move the horizontal
  // one, and plPathResize decides whether the arrows are needed.
  sbPath = new QScrollArea(plPath);
  sbPath->setFrameShape(QFrame::NoFrame);
  sbPath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sbPath->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sbPath->setWidgetResizable(true);
  pathLayout->addWidget(btnPathLeft);
  pathLayout->addWidget(sbPath, 1);
  pathLayout->addWidget(btnPathRight);
  // Holding a scroll button scrolls once at once and then, from the sixth tick on, on every
  // tick until the bar reaches its end.
  FScrollLeftTimer = new QTimer(plPath);
  FScrollRightTimer = new QTimer(plPath);
  for (QTimer* timer : {FScrollLeftTimer, FScrollRightTimer})
    timer->setInterval(50);
  connect(btnPathLeft, &QToolButton::pressed, this,
          [this] { StartPathScroll(FScrollLeftTimer, FScrollLeftCount, false); });
  connect(btnPathRight, &QToolButton::pressed, this,
          [this] { StartPathScroll(FScrollRightTimer, FScrollRightCount, true); });
  connect(btnPathLeft, &QToolButton::released, FScrollLeftTimer, &QTimer::stop);
  connect(btnPathRight, &QToolButton::released, FScrollRightTimer, &QTimer::stop);
  connect(FScrollLeftTimer, &QTimer::timeout, this,
          [this] { PathScrollTick(FScrollLeftTimer, FScrollLeftCount, false); });
  connect(FScrollRightTimer, &QTimer::timeout, this,
          [this] { PathScrollTick(FScrollRightTimer, FScrollRightCount, true); });
  plPath->installEventFilter(this);
  mainLayout->addWidget(plPath);

  auto* objectArea = new QStackedWidget(plMainView);
  mainLayout->addWidget(objectArea, 1);
  plObjectInfo = new QWidget(objectArea);
  auto* objectLayout = new QVBoxLayout(plObjectInfo);
  objectLayout->setContentsMargins(0, 8, 0, 0);
  FObjectInfoModel = new TStartupObjectListModel(this);
  FCloudObjectInfoModel = new TStartupObjectListModel(this);
  plObjectEmptyView = new QWidget(plObjectInfo);
  auto* emptyLayout = new QVBoxLayout(plObjectEmptyView);
  imgObjectEmpty = new QLabel(plObjectEmptyView);
  imgObjectEmpty->setAlignment(Qt::AlignCenter);
  laObjectEmpty = new QLabel(plObjectEmptyView);
  laObjectEmpty->setAlignment(Qt::AlignCenter);
  emptyLayout->addStretch();
  emptyLayout->addWidget(imgObjectEmpty);
  emptyLayout->addWidget(laObjectEmpty);
  emptyLayout->addStretch();
  objectLayout->addWidget(plObjectEmptyView);
  objectArea->addWidget(plObjectInfo);

  plCloudAllProjectsInfo = new QWidget(objectArea);
  auto* projectLayout = new QVBoxLayout(plCloudAllProjectsInfo);
  projectLayout->setContentsMargins(0, 8, 0, 0);
  FProjectInfoModel = new TStartupObjectListModel(this);
  // Rename and the busy state are given to the cloud's objects and to the projects, not to the
  // recents.
  for (TStartupObjectListModel* model : {FCloudObjectInfoModel, FProjectInfoModel}) {
    model->OnEdited = [this](TCMBase* object, const QString& name) { ListViewEdited(object, name); };
    model->OnBusy = [this](TCMBase* object) { return IsBeingChanged(object); };
  }
  plCloudProjectEmptyView = new QWidget(plCloudAllProjectsInfo);
  auto* projectEmptyLayout = new QVBoxLayout(plCloudProjectEmptyView);
  laCloudProjectEmpty = new QLabel(plCloudProjectEmptyView);
  laCloudProjectEmpty->setObjectName(u"laCloudProjectEmpty"_s);
  laCloudProjectEmpty->setAlignment(Qt::AlignCenter);
  projectEmptyLayout->addWidget(laCloudProjectEmpty);
  projectLayout->addWidget(plCloudProjectEmptyView);
  objectArea->addWidget(plCloudAllProjectsInfo);

  plRight = new QWidget(splitter);
  plRight->setMinimumWidth(150);
  auto* rightLayout = new QVBoxLayout(plRight);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* tabRow = new QHBoxLayout;
  tabRow->addStretch();
  imInformationGeneral = MakeToggle(plRight, true);
  imInformationProject = MakeToggle(plRight, false);
  imInformationGeneral->setObjectName(u"imInformationGeneral"_s);
  imInformationProject->setObjectName(u"imInformationProject"_s);
  imInformationGeneral->setFixedSize(25, 25);
  imInformationProject->setFixedSize(25, 25);
  tabRow->addWidget(imInformationGeneral);
  tabRow->addWidget(imInformationProject);
  tabRow->addStretch();
  rightLayout->addLayout(tabRow);
  plRightPages = new QStackedWidget(plRight);
  auto* plRightGeneral = new QWidget(plRightPages);
  auto* generalLayout = NewColumnLayout(plRightGeneral);
  FGeneralActivityLog = new TDeverirSyncActivityLog(plRightGeneral);
  FGeneralActivityLog->setObjectName(u"FGeneralActivityLog"_s);
  generalLayout->addWidget(FGeneralActivityLog, 1);
  FProjectActivityLog = new TDeverirSyncActivityLog(plRightPages);
  FProjectActivityLog->setObjectName(u"FProjectActivityLog"_s);
  // The order of the pages must match the tab numbers given to SelectInfoPaneTab: 0 is the general
  // log, 1 the project log.
  plRightPages->addWidget(plRightGeneral);
  plRightPages->addWidget(FProjectActivityLog);
  rightLayout->addWidget(plRightPages, 1);
  connect(imInformationGeneral, &QToolButton::clicked, this, [this] { SelectInfoPaneTab(0); });
  connect(imInformationProject, &QToolButton::clicked, this, [this] { SelectInfoPaneTab(1); });
  // The middle pane takes the extra width of a larger window, so the side panes keep the width the
  // user gave them.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({DefaultPaneWidth, 436, DefaultPaneWidth});
  // Handle 0 lies before the first widget and is not usable; handle 1 is the one between the left
  // and the middle pane, handle 2 the one before the right pane.
  sptLeft = splitter->handle(1);
  sptRight = splitter->handle(2);
  connect(splitter, &QSplitter::splitterMoved, this, [this] {
    // Each move starts the one-second timers again, so a drag of the handle leads to one write of
    // the width after it rests, not to one per pixel.
    FLeftPanelResizeTimer->start();
    FRightPanelResizeTimer->start();
  });

  TntStatusBarMain = new TStatusBar(this);
  TntStatusBarMain->setSizeGripEnabled(false);
  TntStatusBarMain->setFixedHeight(22);
  FStatusText = new QLabel(TntStatusBarMain);
  TntStatusBarMain->addWidget(FStatusText, 1);
  btListView = MakeToggle(TntStatusBarMain, false);
  // The grid is the starting view; LoadSettings changes to the list when "list" was saved.
  btGridView = MakeToggle(TntStatusBarMain, true);
  btShowViewTarget = MakeToggle(TntStatusBarMain, true);
  btShowInfoPane = MakeToggle(TntStatusBarMain, true);
  for (QToolButton* button : {btShowViewTarget, btShowInfoPane, btListView, btGridView})
    TntStatusBarMain->addPermanentWidget(button);
  frameLayout->addWidget(TntStatusBarMain);

  PopupMain = new QMenu(this);
  FWaitingTimer = new QTimer(this);
  FWaitingTimer->setInterval(500);
  connect(FWaitingTimer, &QTimer::timeout, this, &TStartupScreenFrame::WaitingStep);
  FSearchTimer = new QTimer(beSearch);
  FSearchTimer->setSingleShot(true);
  // Each typed character starts the timer again, so the list is searched 300 ms after the last one
  // rather than at every key.
  FSearchTimer->setInterval(300);
  FLeftPanelResizeTimer = new QTimer(this);
  FLeftPanelResizeTimer->setSingleShot(true);
  FLeftPanelResizeTimer->setInterval(1000);
  FRightPanelResizeTimer = new QTimer(this);
  FRightPanelResizeTimer->setSingleShot(true);
  FRightPanelResizeTimer->setInterval(1000);
}

// The item's action looks up FNewObjectCallback when clicked, so setting a new callback is enough
// to change what the entry does. Caption and image are copied into the navigation entries by
// PrepareShow and must be set before it; the entry appears when FSupportNewObject is set.
void TStartupScreenFrame::SetupNewObjectCallback(const QString& caption, const QString& imageStr,
                                                 std::function<void()> callback)
{
  FNewObjectCallback = std::move(callback);
  FNewObjectItem = {caption, imageStr, [this] {
                      if (FNewObjectCallback)
                        FNewObjectCallback();
                    }};
}

// The closure gets the object to open, or null from the "Open..." entry of the navigation pane,
// where no object has been chosen. The caption is used for the context menu of a recent object.
void TStartupScreenFrame::SetupOpenObjectCallback(const QString& caption, std::function<void(TCMBase*)> callback)
{
  FDesignObjectCaption = caption;
  FOpenObjectCallback = std::move(callback);
}

// One closure serves every level: called with the context it returns the clouds, with a cloud its
// projects, with a project or group the objects in it. A null result means the place could not be
// listed and sends the page one level up; an empty list shows the image and caption stored here.
void TStartupScreenFrame::SetupObtainObjectListCallback(
  const QString& emptyImageStr, const QString& emptyCaption,
  std::function<std::unique_ptr<TObjectList>(TCMBase*, const TObjectFilter&)> callback)
{
  FObjectEmptyImgStr = emptyImageStr;
  FObjectEmptyCaption = emptyCaption;
  FObtainObjectListCallback = std::move(callback);
}

// Asks the host for two sets of columns; the first flag is true for the recents and false for a
// cloud's objects. It has to run before PrepareShow, since LoadSettings lays the saved widths over
// the columns set here. Without a callback both lists have no columns.
void TStartupScreenFrame::SetupInitColumn(const std::function<void(QList<TListColumn>&, bool, bool)>& callback)
{
  QList<TListColumn> recent, cloud;
  if (callback) {
    callback(recent, true, true);
    callback(cloud, false, true);
  }
  FObjectInfoModel->SetColumns(recent);
  FCloudObjectInfoModel->SetColumns(cloud);
}

// The id is kept beside the pointer because work on other threads tests with it whether the form
// still exists before it touches the page. A null form changes nothing.
void TStartupScreenFrame::SetParentForm(QWidget* parentForm, uint32_t formID)
{
  if (!parentForm)
    return;
  FParentForm = parentForm;
  FParentFormID = formID;
  for (TDeverirSyncActivityLog* log : {FGeneralActivityLog, FProjectActivityLog})
    log->SetParentFormID(formID);
}

// Preparation.

void TStartupScreenFrame::InitControls()
{
  // The last number of each column is its tag. Comparison functions and saved key names are chosen
  // by these tags 1, 2 and 3, not by position, so columns may be moved but their tags must stay.
  // InitControls also connects signals, so a second run would answer each click twice.
  FProjectInfoModel->SetColumns({{Translate(u"Name"_s), ScaleValue(this, 200), 1},
                                 {Translate(u"Owner"_s), ScaleValue(this, 130), 2},
                                 {Translate(u"Role"_s), ScaleValue(this, 130), 3}});
  // The recents and a cloud's objects are both read from FObjectList; the flag after the object
  // tells the host which set of columns to fill. The row is tested against the list because the
  // model may ask before a list exists.
  FObjectInfoModel->OnData = [this](int row, TListRow& item) {
    if (FObjectList && row < FObjectList->size() && FInitObjectInfoItemCallback)
      FInitObjectInfoItemCallback(item, FObjectList->at(row), true, true);
  };
  FCloudObjectInfoModel->OnData = [this](int row, TListRow& item) {
    if (FObjectList && row < FObjectList->size() && FInitObjectInfoItemCallback)
      FInitObjectInfoItemCallback(item, FObjectList->at(row), false, true);
  };
  FProjectInfoModel->OnData = [this](int row, TListRow& item) {
    auto* project =
      FProjectList && row < FProjectList->size() ? dynamic_cast<TCMProject*>(FProjectList->at(row)) : nullptr;
    if (!project)
      return;
    // The sub items follow the columns set above: owner for column 1, role for column 2.
    item = {project->FDisplayName_Cache,
            {project->FCloudOwnerFullName_Cache, project->FCloudProjectRole_Cache},
            project->GetImageIndex(),
            project};
  };
  for (TStartupObjectListModel* model : {FObjectInfoModel, FCloudObjectInfoModel})
    model->OnInfoTip = [this](TCMBase* object) {
      return FObtainInfoTipCallback ? FObtainInfoTipCallback(object) : QString();
    };

  // Drag and drop: objects leave the cloud object list and its grid; drops land anywhere in the
  // list area, and the area decides what to do with them.
  FDropSource = std::make_unique<TCustomDropSource>();
  FDragDropTarget = std::make_unique<TCustomDropTarget>();
  // A coordinate of -1 means that no press is waiting to become a drag; OpenSelectedObject uses -2
  // for the state after an opening.
  FDragPoint = QPoint(-1, -1);
  FDragDropMenu = new QMenu(this);
  FCopyObjectsMenuItem = FDragDropMenu->addAction(Translate(u"Copy Here"_s), this, [this] { DropObjects(false); });
  FMoveObjectsMenuItem = FDragDropMenu->addAction(Translate(u"Move Here"_s), this, [this] { DropObjects(true); });
  FDragDropMenu->addSeparator();
  FDragDropMenu->addAction(Translate(u"Cancel"_s));
  FDragScrollTimer = new QTimer(this);
  FDragScrollTimer->setInterval(250);
  connect(FDragScrollTimer, &QTimer::timeout, this, [this] { DragScrollTimer(); });
  // The whole middle pane takes the drops, so they also work over the introduction and between the
  // lists; eventFilter handles them for it.
  plClient->setAcceptDrops(true);
  plClient->installEventFilter(this);
  connect(beSearch, &QLineEdit::textChanged, this, [this] { FSearchTimer->start(); });
  connect(FSearchTimer, &QTimer::timeout, this, &TStartupScreenFrame::ApplySearch);
  beSearch->installEventFilter(this);
  connect(btListView, &QToolButton::clicked, this, [this] {
    // The two buttons act as a pair. Both states are set on each click, because a click on the
    // button already down would have lifted it and left no view chosen.
    btListView->setChecked(true);
    btGridView->setChecked(false);
    RefreshObjectList();
    SaveViewStyle();
  });
  connect(btGridView, &QToolButton::clicked, this, [this] {
    btGridView->setChecked(true);
    btListView->setChecked(false);
    RefreshObjectList();
    SaveViewStyle();
  });
  connect(btShowViewTarget, &QToolButton::clicked, this,
          [this] { SetPaneButton(btShowViewTarget, btShowViewTarget->isChecked(), true); });
  connect(btShowInfoPane, &QToolButton::clicked, this,
          [this] { SetPaneButton(btShowInfoPane, btShowInfoPane->isChecked(), true); });
  connect(FLeftPanelResizeTimer, &QTimer::timeout, this, [this] {
    // Saves the width when it differs from the last one saved or loaded. A hidden pane is skipped,
    // so hiding it does not overwrite the width it returns with.
    if (plLeft->width() != FLastLeftPanelWidth && plLeft->isVisible()) {
      SaveNavigationPaneWidth();
      FLastLeftPanelWidth = plLeft->width();
    }
  });
  connect(FRightPanelResizeTimer, &QTimer::timeout, this, [this] {
    if (plRight->width() != FLastRightPanelWidth && plRight->isVisible()) {
      SaveInformationPaneWidth();
      FLastRightPanelWidth = plRight->width();
    }
  });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
    PopupMain->clear();
    BuildPopupMenu(*PopupMain);
    if (!PopupMain->isEmpty())
      PopupMain->popup(mapToGlobal(point));
  });
}

void TStartupScreenFrame::BuildObjectViews()
{
  // The lists and grids are built once, when RefreshObjectList first has something other than the
  // introduction to show; a start without recent objects does without them.
  if (ObjectViewsBuilt())
    return;
  lvObjectInfo = MakeReportList(plObjectInfo, FObjectInfoModel, false);
  lvCloudObjectInfo = MakeReportList(plObjectInfo, FCloudObjectInfoModel, true);
  FGridViewFrame = new TCustomDrawGridViewFrame(plObjectInfo);
  auto* objectLayout = static_cast<QBoxLayout*>(plObjectInfo->layout());
  // Positions 0 to 2 put the three views before the empty view that BuildControls has already
  // placed in this layout.
  objectLayout->insertWidget(0, lvObjectInfo);
  objectLayout->insertWidget(1, lvCloudObjectInfo);
  objectLayout->insertWidget(2, FGridViewFrame);
  lvCloudAllProjectsInfo = MakeReportList(plCloudAllProjectsInfo, FProjectInfoModel, true);
  FCloudAllProjectsGridViewFrame = new TCustomDrawGridViewFrame(plCloudAllProjectsInfo);
  auto* projectLayout = static_cast<QBoxLayout*>(plCloudAllProjectsInfo->layout());
  projectLayout->insertWidget(0, lvCloudAllProjectsInfo);
  projectLayout->insertWidget(1, FCloudAllProjectsGridViewFrame);
  for (TListView* list : {lvObjectInfo, lvCloudObjectInfo, lvCloudAllProjectsInfo}) {
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { OpenSelectedObject(); });
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& point) {
      PopupMain->clear();
      BuildPopupMenu(*PopupMain);
      if (!PopupMain->isEmpty())
        PopupMain->popup(list->viewport()->mapToGlobal(point));
    });
    // Setting a model gives a view a new selection model, so this connection is right only because
    // MakeReportList has set the model already.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ListViewSelectionChanged(); });
    connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, list](int column) { ListViewColumnClick(ModelOf(list), column); });
    connect(list->horizontalHeader(), &QHeaderView::sectionResized, this, [this, list](int column) {
      // Widths that are applied while PrepareShow fills the page are not written back as if the
      // user had dragged them.
      if (FPrepared)
        SaveColumnWidth(list, column);
    });
    list->installEventFilter(this);
  }
  for (TCustomDrawGridViewFrame* frame : {FGridViewFrame, FCloudAllProjectsGridViewFrame}) {
    frame->SetupForChartsWorkspace();
    TCustomDrawGridView* grid = frame->GridView();
    grid->DefaultImageWidth = ScaleValue(this, 200);
    grid->DefaultImageHeight = ScaleValue(this, 200);
    // A card holds the picture and two lines of caption under it.
    grid->ItemWidth = grid->DefaultImageWidth;
    // The extra 44 units are the two caption lines, so at a scale of 1 a card is 200 wide and 200
    // + 44 = 244 high. ApplyCellSize has to follow the change of these fields.
    grid->ItemHeight = grid->DefaultImageHeight + ScaleValue(this, 44);
    grid->ApplyCellSize();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double click opens the card; its caption is edited through F2 and Rename only.
    grid->setEditTriggers(QAbstractItemView::EditKeyPressed);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { OpenSelectedObject(); });
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& point) {
      PopupMain->clear();
      BuildPopupMenu(*PopupMain);
      if (!PopupMain->isEmpty())
        PopupMain->popup(grid->viewport()->mapToGlobal(point));
    });
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ListViewSelectionChanged(); });
    grid->installEventFilter(this);
  }
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(lvCloudObjectInfo),
                                  static_cast<QAbstractItemView*>(FGridViewFrame->GridView())})
    view->viewport()->installEventFilter(this);
  TCustomDrawGridView* objectGrid = FGridViewFrame->GridView();
  // A card takes its texts and its object from the same list and row as the report view. A row
  // outside the list gives an empty card.
  objectGrid->Model()->OnData = [this](int row) {
    TCMBase* object = FObjectList && row < FObjectList->size() ? FObjectList->at(row) : nullptr;
    return object ? TCardItem{object->FDisplayName_Cache, QVariant::fromValue(static_cast<void*>(object)),
                              object->FName_Cache}
                  : TCardItem{};
  };
  // A card is its object: a new list keeps the cards (and the selection) of the objects still listed.
  objectGrid->Model()->OnKey = [this](int row) { return quint64(quintptr(FObjectList->at(row))); };
  objectGrid->OnCustomDrawIconItemBitmap = [this](const QModelIndex& item, QStyle::State, bool& useBitmap,
                                                  QPixmap& bitmap, bool& drawBorder) {
    auto* object = static_cast<TCMBase*>(item.data(TCardGridModel::ItemDataRole).value<void*>());
    const QPixmap* snapshot = object && FObtainSnapshotCallback
                                ? FObtainSnapshotCallback(object, FGridViewFrame->GridView()->DefaultImageWidth,
                                                          FGridViewFrame->GridView()->DefaultImageHeight,
                                                          FGridViewFrame->GridView()->devicePixelRatioF())
                                : nullptr;
    // Without a snapshot the flag stays false and the picture handed in is left as it was. The
    // snapshot belongs to the host, so it is copied into the card's bitmap rather than kept as a
    // pointer.
    useBitmap = snapshot && !snapshot->isNull();
    if (useBitmap)
      bitmap = *snapshot;
    drawBorder = true;
  };
  objectGrid->ItemCaptionIconImageList.clear();
  objectGrid->OnInfoTip = [this](const QModelIndex& item) {
    auto* object = static_cast<TCMBase*>(item.data(TCardGridModel::ItemDataRole).value<void*>());
    return object && FObtainInfoTipCallback ? FObtainInfoTipCallback(object) : item.data(Qt::DisplayRole).toString();
  };
  TCustomDrawGridView* projectGrid = FCloudAllProjectsGridViewFrame->GridView();
  projectGrid->Model()->OnData = [this](int row) {
    TCMBase* object = FProjectList && row < FProjectList->size() ? FProjectList->at(row) : nullptr;
    return object ? TCardItem{object->FDisplayName_Cache, QVariant::fromValue(static_cast<void*>(object)),
                              object->FName_Cache}
                  : TCardItem{};
  };
  // A project's card shows the project picture, the shared one when others are members too.
  projectGrid->OnCustomDrawIconItemBitmap = [this](const QModelIndex& item, QStyle::State, bool& useBitmap,
                                                   QPixmap& bitmap, bool& drawBorder) {
    auto* project = dynamic_cast<TCMProject*>(
      static_cast<TCMBase*>(item.data(TCardGridModel::ItemDataRole).value<void*>()));
    if (!project)
      return;
    bitmap = ObtainCloudProjectBitmap(project->FCloudProjectMembersCount_Cache > 1
                                        ? u"DEVERIR_CLOUD_PROJECT_COLLABORATE200"_s
                                        : u"DEVERIR_CLOUD_PROJECT200"_s);
    useBitmap = !bitmap.isNull();
    drawBorder = true;
  };
  // As with the objects' grid, the pointer is the card's identity, which keeps a project selected
  // when the list around it changes.
  projectGrid->Model()->OnKey = [this](int row) { return quint64(quintptr(FProjectList->at(row))); };
  // A caption typed on a card renames its object as one typed in the detail list does.
  objectGrid->Model()->OnEdited = [this](int row, const QString& caption) {
    // The recent workspaces are not renamed from the page.
    if (CurrentViewBase() && FObjectList && row < FObjectList->size())
      ListViewEdited(FObjectList->at(row), caption);
  };
  projectGrid->Model()->OnEdited = [this](int row, const QString& caption) {
    if (FProjectList && row < FProjectList->size())
      ListViewEdited(FProjectList->at(row), caption);
  };
  objectGrid->Model()->OnBusy = [this](int row) {
    return FObjectList && row < FObjectList->size() && IsBeingChanged(FObjectList->at(row));
  };
  projectGrid->Model()->OnBusy = [this](int row) {
    return FProjectList && row < FProjectList->size() && IsBeingChanged(FProjectList->at(row));
  };
}

QPixmap TStartupScreenFrame::ObtainCloudProjectBitmap(const QString& name)
{
  // Null pictures are stored too, so a missing one is not looked for at each painting. The key is
  // the name alone: whatever changes the look, a theme or a font, has to clear the dictionary.
  auto found = FCloudProjectBitmapDictionary.constFind(name);
  if (found != FCloudProjectBitmapDictionary.cend())
    return *found;
  const TCustomDrawGridView* grid = FCloudAllProjectsGridViewFrame->GridView();
  const QSize size(grid->DefaultImageWidth, grid->DefaultImageHeight);
  const qreal ratio = grid->devicePixelRatioF();
  QPixmap picture = ProgramImage(name, IsDarkTheme(), grid);
  if (!picture.isNull() && LogicalSize(picture) != size) {
    // Scaled in device pixels and then marked with the ratio: a card picture of 200 at a ratio of
    // 1.5 becomes 300 pixels that are shown as 200, which stays sharp. Keeping the aspect ratio
    // can leave one side smaller than the card.
    picture = picture.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
  }
  return *FCloudProjectBitmapDictionary.insert(name, picture);
}

// Maps a model back to the list that shows it; a model that is neither of the cloud's two is taken
// as that of the recents. ListViewColumnClick tests the result for null.
TListView* TStartupScreenFrame::ListViewOf(const TStartupObjectListModel* model) const
{
  if (model == FProjectInfoModel)
    return lvCloudAllProjectsInfo;
  return model == FCloudObjectInfoModel ? lvCloudObjectInfo : lvObjectInfo;
}

void TStartupScreenFrame::InitCaptions()
{
  btShowViewTarget->setToolTip(Translate(u"Hide or show the Navigation Pane"_s));
  btShowInfoPane->setToolTip(Translate(u"Hide or show the Information Pane"_s));
  btListView->setToolTip(Translate(u"Detail"_s));
  btGridView->setToolTip(Translate(u"Icon"_s));
  beSearch->setPlaceholderText(Translate(u"Search"_s));
}

void TStartupScreenFrame::PrepareShow()
{
  // The order matters. InitControls sets the project columns before LoadSettings gives them their
  // saved widths, and the settings must be in before the first refresh sorts and shows the lists.
  // FPrepared comes last, so that handlers for resizing, theme and font do not act on a
  // half-filled page.
  InitControls();
  InitCaptions();
  PrepareIntroInfo();
  FViewTargetItemList.clear();
  if (FSupportNewObject)
    FViewTargetItemList.append(FNewObjectItem);
  FViewTargetItemList.append({Translate(u"Open"_s) + u"..."_s, u"OPEN_24"_s, [this] {
                                if (FOpenObjectCallback)
                                  FOpenObjectCallback(nullptr);
                              }});
  FViewTargetItemList.append({QString(), QString(), nullptr});
  FViewTargetItemList.append({Translate(u"Recents"_s), u"RECENT_24"_s, nullptr});
  // The row of "Recents", the last fixed entry. With a "new" entry the rows are new 0, open 1,
  // separator 2 and recents 3, so the index is 3; without it, 2. The rows before it are commands
  // and are the ones pinned; the clouds follow after it.
  FViewTargetTopItemIndex = int(FViewTargetItemList.size()) - 1;
  QFont emptyFont = laObjectEmpty->font();
  emptyFont.setPointSize(16);
  laObjectEmpty->setFont(emptyFont);
  laCloudProjectEmpty->setFont(emptyFont);
  PrepareActivityLogs();
  LoadSettings();
  InitViewTargetItems();
  RefreshViewTarget();
  RefreshObjectList();
  ApplyTheme();
  FPrepared = true;
}

void TStartupScreenFrame::PrepareIntroInfo()
{
  // The old labels and buttons go first, so a second call replaces the introduction instead of
  // adding to it.
  qDeleteAll(plIntro->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  FGetStartedLabel = new QLabel(Translate(u"Get started with following actions"_s), plIntro);
  QFont headingFont(u"Tahoma"_s);
  headingFont.setPointSize(14);
  FGetStartedLabel->setFont(headingFont);
  FGetStartedLabel->adjustSize();
  // The pieces are placed by hand from left to right: x is the left edge of the current picture,
  // bottom the lowest edge of any column so far.
  const int top = ScaleValue(this, 80), gap = ScaleValue(this, 100), margin = ScaleValue(this, 20);
  int x = gap, bottom = 0;
  for (const TIntroInfo& info : FIntroInfoList) {
    auto* image = new QPushButton(plIntro);
    image->setFlat(true);
    const QPixmap picture = ProgramImage(info.imgStr, IsDarkTheme(), this);
    const QSize pictureSize = LogicalSize(picture);
    image->setIcon(picture);
    image->setIconSize(pictureSize);
    image->setGeometry(x, top, pictureSize.width(), pictureSize.height());
    // The property keeps the picture's name for ApplyTheme, which loads it again for the new
    // theme, and it tells picture buttons from action buttons.
    image->setProperty("imgStr", info.imgStr);
    if (info.imgAction) {
      image->setCursor(Qt::PointingHandCursor);
      connect(image, &QPushButton::clicked, this, info.imgAction);
    }
    auto* label = new QLabel(info.msg, plIntro);
    QFont labelFont = label->font();
    labelFont.setPointSize(11);
    label->setFont(labelFont);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    // The text may be wider than its picture by a margin on each side: at a scale of 1, a picture
    // 200 wide at x = 100 gets a label from 80 to 320. The height is then asked for that width,
    // since the text wraps.
    const int labelWidth = pictureSize.width() + 2 * margin;
    label->setGeometry(x - margin, image->geometry().bottom() + 1 + ScaleValue(this, 10), labelWidth,
                       label->heightForWidth(labelWidth));
    // QRect::bottom is the last row inside the rectangle, so 1 is added to get the first free row
    // below it.
    int rowBottom = label->geometry().bottom() + 1;
    if (info.action) {
      auto* button = new QPushButton(info.actionCaption, plIntro);
      button->setFont(labelFont);
      // A flat button on a face of its own: the face is its background, the pressed face the
      // panel the style draws while it is held down.
      button->setFlat(true);
      BindThemeColor(button, QPalette::Window, TThemeColor::ActionButton);
      BindThemeColor(button, QPalette::Button, TThemeColor::ActionButtonPressed);
      BindThemeColor(button, QPalette::ButtonText, TThemeColor::StartPageIntroButtonText);
      button->adjustSize();
      button->move(x + (pictureSize.width() - button->width()) / 2, rowBottom + ScaleValue(this, 10));
      connect(button, &QPushButton::clicked, this, info.action);
      rowBottom = button->geometry().bottom() + 1;
    }
    // At a scale of 1 a picture 200 wide moves x from 100 to 400. After the last column x already
    // holds a closing gap, so the panel is as wide as needed with equal space at both ends.
    x += pictureSize.width() + gap;
    bottom = std::max(bottom, rowBottom);
  }
  // Without any entries the panel still has room for the heading, which is centred in the band
  // above the pictures.
  plIntro->resize(std::max(FGetStartedLabel->width(), x), std::max(bottom, top));
  FGetStartedLabel->move((plIntro->width() - FGetStartedLabel->width()) / 2, (top - FGetStartedLabel->height()) / 2);
  plIntro->move((plIntroView->width() - plIntro->width()) / 2, (plIntroView->height() - plIntro->height()) / 2);
}

void TStartupScreenFrame::ApplyTheme()
{
  const bool dark = IsDarkTheme();
  // Each button asks for the picture at its own screen's ratio.
  const auto glyph = [dark](QToolButton* button, const QString& name) {
    const QPixmap picture = ProgramImage(name, dark, button);
    button->setIcon(picture);
    // Shown at the size it was made for: scaled to the button's default size it goes soft.
    button->setIconSize(LogicalSize(picture));
  };
  glyph(btListView, u"GLYPH_DETAILVIEW"_s);
  glyph(btGridView, u"GLYPH_ICONVIEW"_s);
  glyph(btShowViewTarget, u"GLYPH_LEFTPANEL"_s);
  glyph(btShowInfoPane, u"GLYPH_RIGHTPANEL"_s);
  // The picture itself shows which tab is selected, which is why SelectInfoPaneTab calls
  // ApplyTheme after a change.
  glyph(imInformationGeneral, FCurrentTab == 0 ? u"INFO_GENERAL_SELECTED"_s : u"INFO_GENERAL"_s);
  glyph(imInformationProject, FCurrentTab == 1 ? u"INFO_PROJECT_SELECTED"_s : u"INFO_PROJECT"_s);
  // Colours through palettes, not style sheets: a style sheet on the panels would restyle every
  // control on the page through the style-sheet engine, which makes the first dark start slower
  // than the light one.
  SetTextColor(laObjectEmpty, ThemeColor(TThemeColor::StartPageEmptyText));
  SetTextColor(laCloudProjectEmpty, ThemeColor(TThemeColor::StartPageEmptyText));
  if (FGetStartedLabel)
    SetTextColor(FGetStartedLabel, ThemeColor(TThemeColor::StartPageIntroCaption));
  for (QLabel* label : plIntro->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (label != FGetStartedLabel)
      SetTextColor(label, ThemeColor(TThemeColor::StartPageIntroText));
  for (QPushButton* image : plIntro->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    if (image->property("imgStr").isValid())
      image->setIcon(ProgramImage(image->property("imgStr").toString(), dark, image));
  const QIcon searchIcon = SmallCollectionIcon(dark ? ImageIndex16x16::TB_Search_DM : ImageIndex16x16::TB_Search);
  // The search action is added the first time and gets just a new icon afterwards; adding it at
  // each change of theme would line up several icons in the box.
  if (FSearchIcon)
    FSearchIcon->setIcon(searchIcon);
  else
    FSearchIcon = beSearch->addAction(searchIcon, QLineEdit::LeadingPosition);
  for (QWidget* panel : {plClient, plIntroView, plMainView}) {
    // The palette is reset first, so that a change from dark to light leaves none of the dark
    // colours behind.
    panel->setPalette(QPalette());
    if (dark)
      SetPanelColor(panel, ThemeColor(TThemeColor::Window));
    panel->setAutoFillBackground(dark);
  }
  FGeneralActivityLog->ApplyTheme();
  FProjectActivityLog->ApplyTheme();
  // The navigation items hold finished pictures, so they must be made again in the new theme.
  InitViewTargetItems();
}

// The navigation pane.

void TStartupScreenFrame::InitViewTargetItems()
{
  // What is remembered is the row, not the cloud. That fits when the clouds are the same as
  // before; RefreshViewTarget, which changes them, sets the right row itself afterwards.
  const int selected = lbViewTarget->currentRow();
  lbViewTarget->clear();
  lbPinViewTarget->clear();
  const bool dark = IsDarkTheme();
  const auto makeItem = [this, dark](const QString& caption, const QString& image) {
    auto* item = new QListWidgetItem(caption);
    item->setData(Qt::DecorationRole, ProgramImage(image, dark, lbViewTarget));
    // Without flags a separator can be neither selected nor reached with the keys.
    if (caption.isEmpty())
      item->setFlags(Qt::NoItemFlags);
    return item;
  };
  for (int i = 0; i < FViewTargetItemList.size(); ++i) {
    const TViewTargetItemInfo& info = FViewTargetItemList[i];
    lbViewTarget->addItem(makeItem(info.caption, info.imageStr));
    // The rows above "Recents" get a second copy in the pinned list under the same row numbers, so
    // a pinned row is also an index into FViewTargetItemList.
    if (i < FViewTargetTopItemIndex)
      lbPinViewTarget->addItem(makeItem(info.caption, info.imageStr));
  }
  for (TCMBase* target : FViewTargets) {
    auto* item = makeItem(target->FDisplayName_Cache, ViewTargetImage(target));
    // The pointer in the user role is how a click finds its cloud. The fixed entries have none,
    // and lbViewTargetClick takes that as "Recents".
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(target)));
    lbViewTarget->addItem(item);
  }
  // A row above "Recents", or -1 from a list that was empty, becomes "Recents". Setting the row
  // does not emit itemClicked, so nothing is listed again here.
  lbViewTarget->setCurrentRow(selected >= FViewTargetTopItemIndex ? selected : FViewTargetTopItemIndex);
  // All pinned rows but one are of full height and the last is the separator: new, open and
  // separator take 2 * 40 + 25 = 105 before scaling.
  lbPinViewTarget->setGeometry(0, 0, PinnedWidth(),
                               ScaleValue(this, ItemHeight) * (lbPinViewTarget->count() - 1) +
                                 ScaleValue(this, SeparatorHeight));
}

// Leaves the scroll bar of the list beneath uncovered. isVisibleTo is asked because it answers
// rightly even while the page itself is hidden.
int TStartupScreenFrame::PinnedWidth() const
{
  const QScrollBar* bar = lbViewTarget->verticalScrollBar();
  return plLeft->width() - (bar->isVisibleTo(lbViewTarget) ? bar->sizeHint().width() : 0);
}

void TStartupScreenFrame::RefreshViewTarget()
{
  QList<TCMBase*> targets;
  // The filter keeps the holders whose state is opened, so a cloud that is closed or still opening
  // has no row.
  if (FObtainObjectListCallback && FCMContext)
    if (auto clouds = FObtainObjectListCallback(FCMContext, [](TCMBase* object) {
          auto* holder = dynamic_cast<TCMHolder*>(object);
          return holder && holder->Status() == ssOpened;
        }))
      targets = *clouds;
  std::sort(targets.begin(), targets.end(), ViewTargetLess);
  // Paths of clouds that are gone are dropped, so no pointer to them stays as a key. The clouds
  // that remain keep their path, and with it the folder the user was in; a new cloud starts with a
  // path that holds just itself.
  for (auto it = FViewTargetPathDict.begin(); it != FViewTargetPathDict.end();)
    it = targets.contains(it.key()) ? std::next(it) : FViewTargetPathDict.erase(it);
  for (TCMBase* target : targets)
    if (!FViewTargetPathDict.contains(target))
      FViewTargetPathDict.insert(target, {target});
  FViewTargets = targets;
  InitViewTargetItems();
  if (FCloudSelectionPending && !targets.isEmpty()) {
    SelectCloud();
    return;
  }
  // Clouds come after the fixed entries: with 4 entries the second cloud is in row 4 + 1 = 5. When
  // the cloud on show is no longer listed the row is that of "Recents".
  const int index = FCurrentViewTarget && targets.contains(FCurrentViewTarget)
                      ? FViewTargetItemList.size() + int(targets.indexOf(FCurrentViewTarget))
                      : FViewTargetTopItemIndex;
  if (!FCurrentViewTarget || !targets.contains(FCurrentViewTarget)) {
    FCurrentViewTarget = nullptr;
    // During PrepareShow just the row is set, as the list is refreshed there in the next step.
    // Later on, falling back to "Recents" has to go through the click to list them.
    if (FPrepared) {
      lbViewTarget->setCurrentRow(index);
      lbViewTargetClick();
    }
  }
  lbViewTarget->setCurrentRow(index);
}

void TStartupScreenFrame::lbViewTargetClick()
{
  // The rows above "Recents" are commands and not places, so a selection that lands on one is
  // moved down to "Recents".
  if (lbViewTarget->currentRow() < FViewTargetTopItemIndex)
    lbViewTarget->setCurrentRow(FViewTargetTopItemIndex);
  QListWidgetItem* item = lbViewTarget->currentItem();
  auto* picked = item ? static_cast<TCMBase*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
  // A click on the cloud already on show changes nothing and keeps its folder and search.
  // "Recents" has no object, so a click there reads the list again each time.
  if (picked && picked == FCurrentViewTarget)
    return;
  // A search belongs to the place where it was typed, so it is cleared before another place is
  // listed. ApplySearch then finds an empty box and does the refresh.
  if (picked != FCurrentViewTarget)
    ClearSearchQuietly();
  FCurrentViewTarget = picked;
  ApplySearch();
  if (FListBoxViewTargetClickCallback)
    FListBoxViewTargetClickCallback();
}

void TStartupScreenFrame::lbPinViewTargetClick(int row)
{
  // A pinned row runs a command and is not a place to stay: the row selected before is put back
  // afterwards. The separator has no action.
  const int remembered = lbViewTarget->currentRow();
  if (row >= 0 && row < FViewTargetItemList.size()) {
    lbViewTarget->setCurrentRow(row);
    if (FViewTargetItemList[row].action)
      FViewTargetItemList[row].action();
  }
  lbPinViewTarget->clearSelection();
  lbViewTarget->setCurrentRow(remembered);
}

void TStartupScreenFrame::SetCurrentViewTarget(TCMBase* target)
{
  // Null stands for "Recents". A target that is not listed gives -1 and is ignored, as is one
  // whose row is already current, so a host may call this again without causing a refresh.
  const int index =
    target ? (FViewTargets.contains(target) ? FViewTargetItemList.size() + int(FViewTargets.indexOf(target)) : -1)
           : FViewTargetTopItemIndex;
  if (index < 0 || index == lbViewTarget->currentRow())
    return;
  lbViewTarget->setCurrentRow(index);
  lbViewTargetClick();
}

// Gives the path from the cloud down to the folder on show, or null under "Recents". The pointer
// leads into the dictionary, so it must not be kept over RefreshViewTarget, which inserts and
// erases there. It is not const because NavigateTo changes the path through it.
QList<TCMBase*>* TStartupScreenFrame::GetCurrentViewPath() const
{
  if (!FCurrentViewTarget)
    return nullptr;
  auto found = FViewTargetPathDict.find(FCurrentViewTarget);
  return found == FViewTargetPathDict.end() ? nullptr : const_cast<QList<TCMBase*>*>(&*found);
}

// The last element of the path is the place on show: a cloud, a project or a virtual group. Null
// means "Recents", and most of the page chooses its behaviour by that.
TCMBase* TStartupScreenFrame::CurrentViewBase() const
{
  const QList<TCMBase*>* path = GetCurrentViewPath();
  return path && !path->isEmpty() ? path->last() : nullptr;
}

TCMBase* TStartupScreenFrame::GetCurrentProject() const
{
  TCMBase* base = CurrentViewBase();
  if (dynamic_cast<TCMProject*>(base))
    return base;
  // A group is not its project, so the project is looked up by the handle the group holds. A cloud
  // and "Recents" have no current project.
  if (dynamic_cast<TCMVirtualGroup*>(base))
    return ObtainCMBase(base->GetCCProject(), false);
  return nullptr;
}

void TStartupScreenFrame::NavigateTo(TCMBase* object)
{
  QList<TCMBase*>* path = GetCurrentViewPath();
  if (!path || !object)
    return;
  // An object already on the path cuts the path after it, any other is added at the end. From
  // cloud, project, group a jump to the project leaves cloud, project. This one rule serves the
  // path buttons, the way back and the opening of a folder.
  const qsizetype at = path->indexOf(object);
  if (at >= 0)
    path->resize(at + 1);
  else
    path->append(object);
  ClearSearchQuietly();
  qCDebug(lcPageLists) << "page enters" << object;
  // Entering a project asks the host to fetch it, and the list below shows what is known at this
  // moment. A later change reaches the page through ObjectListChanged.
  if (auto* project = dynamic_cast<TCMProject*>(object); project && FFetchObjectCallback)
    FFetchObjectCallback(project);
  RefreshObjectList();
}

void TStartupScreenFrame::NavigateBack()
{
  const QList<TCMBase*>* path = GetCurrentViewPath();
  // The cloud at the root has no way back, so a path of one element stays as it is.
  if (path && path->size() >= 2)
    NavigateTo(path->at(path->size() - 2));
}

void TStartupScreenFrame::RefreshPath()
{
  auto* bar = new QWidget;
  auto* layout = NewRowLayout(bar);
  const QList<TCMBase*>* path = GetCurrentViewPath();
  QStringList names;
  if (path)
    for (TCMBase* element : *path)
      names.append(element->FDisplayName_Cache);
  else
    names.append(Translate(u"Recents"_s));
  const bool dark = IsDarkTheme();
  for (int i = 0; i < names.size(); ++i) {
    if (i > 0) {
      auto* arrow = new QLabel(bar);
      arrow->setPixmap(SmallCollectionIcon(ImageIndex16x16::TB_Path_Arrow).pixmap(16, 16));
      layout->addWidget(arrow);
    }
    // The places above the current one are buttons that lead back to them; the last name is a
    // label, as it is where the user already is.
    if (path && i < names.size() - 1) {
      auto* button = new QToolButton(bar);
      button->setText(names[i]);
      button->setAutoRaise(true);
      TCMBase* element = path->at(i);
      connect(button, &QToolButton::clicked, this, [this, element] { NavigateTo(element); });
      layout->addWidget(button);
    } else {
      auto* label = new QLabel(names[i], bar);
      label->setObjectName(u"PathName"_s);
      if (!path) {
        auto* icon = new QLabel(bar);
        icon->setPixmap(SmallCollectionIcon(ImageIndex16x16::OV_Recent).pixmap(16, 16));
        layout->addWidget(icon);
      }
      layout->addWidget(label);
    }
  }
  layout->addStretch();
  (void)dark;
  delete sbPath->takeWidget();
  sbPath->setWidget(bar);
  plPathResize();
}

void TStartupScreenFrame::plPathResize()
{
  const QWidget* bar = sbPath->widget();
  const int range = bar ? bar->minimumSizeHint().width() : 0;
  // The layout is brought up to date first, or the width of the viewport compared below could
  // still be the one from before the resize.
  plPath->layout()->activate();
  const bool overflow = range > sbPath->viewport()->width();
  btnPathLeft->setVisible(overflow);
  btnPathRight->setVisible(overflow);
}

void TStartupScreenFrame::StartPathScroll(QTimer* timer, int& count, bool right)
{
  // The first step comes with the press itself, so a short click moves the path by one step; the
  // timer serves a button that is held.
  sbPath->horizontalScrollBar()->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd
                                                     : QAbstractSlider::SliderSingleStepSub);
  count = 0;
  timer->start();
}

void TStartupScreenFrame::PathScrollTick(QTimer* timer, int& count, bool right)
{
  // At 50 ms a tick the first five do nothing, so the repeat starts about 300 ms after the press
  // and a normal click does not scroll twice.
  if (++count < 6)
    return;
  QScrollBar* bar = sbPath->horizontalScrollBar();
  bar->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  if (right ? bar->value() >= bar->maximum() : bar->value() <= 0)
    timer->stop();
}

QStringList TStartupScreenFrame::PathNames() const
{
  QStringList names;
  if (QWidget* bar = sbPath->widget())
    for (QObject* child : bar->children()) {
      // The bar's children come in the order in which they were made, which is that of the path.
      // Arrow and icon labels hold a picture and no text, so they are left out.
      if (auto* button = qobject_cast<QToolButton*>(child))
        names.append(button->text());
      else if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty())
        names.append(label->text());
    }
  return names;
}

QStringList TStartupScreenFrame::NavigationCaptions() const
{
  QStringList captions;
  // A separator shows up in the result as an empty caption.
  for (int i = 0; i < lbViewTarget->count(); ++i)
    captions.append(lbViewTarget->item(i)->text());
  return captions;
}

// The object lists.

void TStartupScreenFrame::RefreshObjectList()
{
  // The wait cursor and the stopped updates have to be undone on each way out: after a failed
  // reading, for the introduction alone, and at the end. A further return needs the same two
  // calls.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  plClient->setUpdatesEnabled(false);
  TCMBase* base = CurrentViewBase();
  const bool recent = base == nullptr;
  // Here "cloud" means the list of a cloud's projects: a place that is neither a project nor a
  // group.
  const bool cloud = base && !dynamic_cast<TCMProject*>(base) && !dynamic_cast<TCMVirtualGroup*>(base);
  bool refilled = true;
  if (recent) {
    // A missing list of recents counts as an empty one, since there is no level above to go back
    // to.
    FObjectList = FObtainRecentObjectListCallback ? FObtainRecentObjectListCallback(FApplyFilter) : nullptr;
    if (!FObjectList)
      FObjectList = std::make_unique<TObjectList>();
    FObjectCount = int(FObjectList->size());
  } else if (cloud) {
    FProjectList = FObtainObjectListCallback ? FObtainObjectListCallback(FCurrentViewTarget, FApplyFilter) : nullptr;
    refilled = FProjectList != nullptr;
  } else {
    FObjectList = FObtainObjectListCallback ? FObtainObjectListCallback(base, FApplyFilter) : nullptr;
    refilled = FObjectList != nullptr;
    // The number in the status bar. For a project the host may give a count of its own; else it is
    // the length of the list just read.
    if (refilled)
      FObjectCount = dynamic_cast<TCMProject*>(base) && FObtainObjectCountCallback ? FObtainObjectCountCallback(base)
                                                                                   : int(FObjectList->size());
  }
  if (const auto& listed = cloud ? FProjectList : FObjectList; listed)
    qCDebug(lcPageLists) << "page lists" << base << listed->size();
  // Null from the host means the place could not be listed. Empty lists take the place of null
  // ones so that the rest of the page can read them, and the page goes up one level. Each step
  // shortens the path by one, so these nested calls end at the cloud at the latest.
  if (!refilled) {
    if (!FProjectList)
      FProjectList = std::make_unique<TObjectList>();
    if (!FObjectList)
      FObjectList = std::make_unique<TObjectList>();
    plClient->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    const QList<TCMBase*>* path = GetCurrentViewPath();
    if (path && path->size() >= 2)
      NavigateBack();
    return;
  }
  const bool listMode = btListView->isChecked();
  const bool searching = FApplyFilter != nullptr;
  // A search without hits under "Recents" must not bring up the introduction: the search box is in
  // the main view and would disappear with it.
  const bool intro = recent && FObjectList->isEmpty() && !searching;
  plIntroView->setVisible(intro);
  plMainView->setVisible(!intro);
  // As long as the introduction is all there is to show, the lists and grids are not built. The
  // current model, the path and the status are still set, as other methods read them.
  if (intro && !ObjectViewsBuilt()) {
    FCurrentObjectList = FObjectInfoModel;
    RefreshPath();
    ListViewSelectionChanged();
    plClient->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    return;
  }
  BuildObjectViews();
  auto* objectArea = static_cast<QStackedWidget*>(plObjectInfo->parentWidget());
  objectArea->setCurrentWidget(cloud ? plCloudAllProjectsInfo : plObjectInfo);
  lvObjectInfo->setVisible(listMode && recent);
  lvCloudObjectInfo->setVisible(listMode && !recent && !cloud);
  FGridViewFrame->setVisible(!listMode && !cloud);
  // These two need no test for cloud: they lie on the other page of the stacked widget, which is
  // hidden as a whole while objects are shown.
  lvCloudAllProjectsInfo->setVisible(listMode);
  FCloudAllProjectsGridViewFrame->setVisible(!listMode);
  plObjectEmptyView->setVisible(!cloud && FObjectList && FObjectList->isEmpty());
  plCloudProjectEmptyView->setVisible(cloud && FProjectList && FProjectList->isEmpty());
  // isVisibleTo(this) is true even while the page itself is hidden, so the choice between list and
  // empty view does not depend on the moment of the refresh.
  if (plObjectEmptyView->isVisibleTo(this)) {
    lvObjectInfo->hide();
    lvCloudObjectInfo->hide();
    FGridViewFrame->hide();
  }
  RefreshPath();
  if (!cloud) {
    TListView* listView = recent ? lvObjectInfo : lvCloudObjectInfo;
    FCurrentObjectList = ModelOf(listView);
    // The report list is filled in grid mode too, because this call sorts FObjectList in place.
    // The grid reads the same list by row, so its item count has to be set after the sort; the
    // other way round the cards would show the order from before it.
    RefreshListWithListView(listView, *FObjectList);
    // Besides stopping the rename of recents, this setting is what IsListReadOnly reads to refuse
    // a paste or drop into the grid of the recents.
    FGridViewFrame->GridView()->setEditTriggers(recent ? QAbstractItemView::NoEditTriggers
                                                       : QAbstractItemView::EditKeyPressed);
    FGridViewFrame->SetItemCount(int(FObjectList->size()));
    if (plObjectEmptyView->isVisibleTo(this)) {
      const QString operation = GetOperationText(base);
      // A search names the search as the reason, else a running operation is told, and the host's
      // own caption comes last.
      laObjectEmpty->setText(searching
                               ? (dynamic_cast<TCMVirtualGroup*>(base) ? Translate(u"No items found in current group"_s)
                                                                       : Translate(u"No items found"_s))
                               : (operation.isEmpty() ? FObjectEmptyCaption : operation));
      const qreal ratio = imgObjectEmpty->devicePixelRatioF();
      QPixmap empty = ProgramImage(FObjectEmptyImgStr, IsDarkTheme(), imgObjectEmpty)
                        .scaled(QSize(ScaleValue(this, 90), ScaleValue(this, 90)) * ratio, Qt::KeepAspectRatio,
                                Qt::SmoothTransformation);
      empty.setDevicePixelRatio(ratio);
      imgObjectEmpty->setPixmap(empty);
    }
  } else {
    FCurrentObjectList = FProjectInfoModel;
    RefreshListWithListView(lvCloudAllProjectsInfo, *FProjectList);
    FCloudAllProjectsGridViewFrame->SetItemCount(int(FProjectList->size()));
    if (plCloudProjectEmptyView->isVisibleTo(this)) {
      // A read running, then a read that failed, before the invitation to a first project.
      QString text = searching ? Translate(u"No items found"_s) : GetOperationText(base);
      if (text.isEmpty())
        text = ProjectsUnreadText(base);
      if (text.isEmpty())
        text = Translate(u"You have no project yet, create one to get started"_s);
      laCloudProjectEmpty->setText(text);
    }
  }
  ListViewSelectionChanged();
  plClient->setUpdatesEnabled(true);
  QApplication::restoreOverrideCursor();
  // Comes last, when the new rows are in the views and updates are on again.
  StartRenameOfPendingHandle();
}

void TStartupScreenFrame::RefreshListWithListView(TListView* listView, TObjectList& list)
{
  auto* model = ModelOf(listView);
  if (auto found = FListViewColumnSortInfoDict.find(model); found != FListViewColumnSortInfoDict.end()) {
    // The list itself is sorted, not a copy, which keeps the rows of the list, the report and the
    // grid in step. Without a chosen column the default order applies.
    SortObjects(list, found->CompareFunc ? found->CompareFunc : TCompare(DefaultCompare));
    // The flag is used up here: the header's arrow is set once after each change of sorting, not
    // at every refresh.
    if (found->UpdateIcon) {
      model->SetSortArrow(found->Index, found->Order);
      listView->horizontalHeader()->setSortIndicatorShown(found->Order != sortOrderNone);
      listView->horizontalHeader()->setSortIndicator(
        found->Index, found->Order == sortOrderDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
      found->UpdateIcon = false;
    }
  }
  model->SetObjects(list);
  for (int column = 0; column < model->Columns().size(); ++column)
    listView->setColumnWidth(column, model->Columns()[column].Width);
}

QWidget* TStartupScreenFrame::VisibleListControl() const
{
  // Gives the one view the user sees, or null while the introduction or the objects' empty view is
  // up. Callers treat null as "nothing to select or drop on".
  if (!ObjectViewsBuilt())
    return nullptr;
  for (QWidget* control : {static_cast<QWidget*>(lvObjectInfo), static_cast<QWidget*>(lvCloudObjectInfo),
                           static_cast<QWidget*>(lvCloudAllProjectsInfo)})
    if (control->isVisibleTo(const_cast<TStartupScreenFrame*>(this)) &&
        plMainView->isVisibleTo(const_cast<TStartupScreenFrame*>(this)))
      return control;
  // A cloud's projects have a grid of their own, shown in the objects' grid's place.
  if (plMainView->isVisibleTo(const_cast<TStartupScreenFrame*>(this)))
    for (TCustomDrawGridViewFrame* frame : {FGridViewFrame, FCloudAllProjectsGridViewFrame})
      if (frame->isVisibleTo(const_cast<TStartupScreenFrame*>(this)))
        return frame->GridView();
  return nullptr;
}

QList<TCMBase*> TStartupScreenFrame::GetSelectedObjects() const
{
  QList<TCMBase*> objects;
  auto* view = qobject_cast<QAbstractItemView*>(VisibleListControl());
  if (!view)
    return objects;
  QModelIndexList rows = view->selectionModel()->selectedRows();
  // selectedRows lists rows whose cells are all selected. If it finds none, the selected cells are
  // used and repeated objects dropped below.
  if (rows.isEmpty())
    rows = view->selectionModel()->selectedIndexes();
  // Sorted by row and not by the order of the clicks, so the "first" selected object is the
  // topmost one.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  // The view decides which list its rows index; a project view read against FObjectList would give
  // other objects.
  const TObjectList* list = view == lvCloudAllProjectsInfo || view == FCloudAllProjectsGridViewFrame->GridView()
                              ? FProjectList.get()
                              : FObjectList.get();
  for (const QModelIndex& index : rows)
    if (list && index.row() < list->size() && !objects.contains(list->at(index.row())))
      objects.append(list->at(index.row()));
  return objects;
}

TCMBase* TStartupScreenFrame::FirstSelectedObject() const
{
  const QList<TCMBase*> objects = GetSelectedObjects();
  return objects.isEmpty() ? nullptr : objects.first();
}

int TStartupScreenFrame::SelectedCount() const { return int(GetSelectedObjects().size()); }

void TStartupScreenFrame::SelectRow(int row, bool extend)
{
  auto* view = qobject_cast<QAbstractItemView*>(VisibleListControl());
  if (!view)
    return;
  // A negative row clears the selection.
  if (row < 0) {
    view->clearSelection();
    return;
  }
  const QModelIndex index = view->model()->index(row, 0);
  view->selectionModel()->select(index, (extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                                          QItemSelectionModel::Rows);
  // The current cell is moved without touching the selection, so that with extend set the rows
  // chosen before stay selected while the keys go on from this one.
  view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void TStartupScreenFrame::ListViewSelectionChanged()
{
  UpdateStatusBar();
  UpdateInformationPane();
}

void TStartupScreenFrame::OpenSelectedObject()
{
  // Marks that the press now under way has opened something. The next press finds -2 and stores
  // -1, so it cannot start a drag either; the press after that is recorded again.
  FDragPoint = QPoint(-2, -2);
  TCMBase* object = FirstSelectedObject();
  if (!object)
    return;
  // Projects and groups are places and are entered; anything else is handed to the host to open.
  if (dynamic_cast<TCMProject*>(object) || dynamic_cast<TCMVirtualGroup*>(object))
    NavigateTo(object);
  else if (FOpenObjectCallback)
    FOpenObjectCallback(object);
}

void TStartupScreenFrame::ApplySearch()
{
  // The timer may still be running when Escape or a change of place comes here directly; stopping
  // it avoids a second refresh.
  FSearchTimer->stop();
  // A text of nothing but spaces counts as no search. An empty filter is also what
  // RefreshObjectList reads as "not searching".
  FApplyFilter = beSearch->text().trimmed().isEmpty() ? TObjectFilter() : FFilter;
  RefreshObjectList();
}

void TStartupScreenFrame::ApplySearchText(const QString& text)
{
  beSearch->setText(text);
  ApplySearch();
}

void TStartupScreenFrame::ClearSearchQuietly()
{
  // With signals blocked the cleared text does not start the search timer. The filter is therefore
  // dropped by hand, and the caller has to refresh the list.
  const QSignalBlocker blocker(beSearch);
  beSearch->clear();
  FApplyFilter = nullptr;
}

bool TStartupScreenFrame::IsIntroShown() const
{
  return plIntroView->isVisibleTo(const_cast<TStartupScreenFrame*>(this));
}

// Sorting.

TStartupScreenFrame::TCompare
TStartupScreenFrame::ObtainListViewColumnCompareFunc(const TStartupObjectListModel* model, int column, TSortOrder order)
{
  // An unknown column gives no function, and the list then falls back to its default order. For
  // the host's lists the direction goes to the host with the column, and its function must return
  // the order already turned; for projects it is turned below.
  if (column < 0 || column >= model->Columns().size())
    return nullptr;
  const bool descending = order == sortOrderDescending;
  if (model != FProjectInfoModel)
    return FObtainSortColumnCallback ? FObtainSortColumnCallback(model->Columns()[column], descending) : nullptr;
  const auto byName = [](TCMProject* a, TCMProject* b) {
    return CompareTextNatural(a->FDisplayName_Cache, b->FDisplayName_Cache);
  };
  // Projects of the same owner are ordered by name, and those of the same role by owner and then
  // name, so equal values still give a steady list.
  const auto byOwner = [byName](TCMProject* a, TCMProject* b) {
    const int owner = CompareVariants(a->FCloudOwnerFullName_Cache, b->FCloudOwnerFullName_Cache);
    return owner != 0 ? owner : byName(a, b);
  };
  // Roles are ordered by rank and not by letters: owner 0, admin 1, member 2, guest 3, anything
  // else 4. An admin against a guest gives 1 - 3 = -2, so the admin comes first when ascending.
  // Case does not matter.
  const auto rank = [](const QString& role) {
    static const QStringList roles = {u"owner"_s, u"admin"_s, u"member"_s, u"guest"_s};
    const qsizetype found = roles.indexOf(role.toLower());
    return found < 0 ? 4 : int(found);
  };
  std::function<int(TCMProject*, TCMProject*)> compare;
  switch (model->Columns()[column].Tag) {
  case 1:
    compare = byName;
    break;
  case 2:
    compare = byOwner;
    break;
  case 3:
    compare = [rank, byOwner](TCMProject* a, TCMProject* b) {
      const int roles = rank(a->FCloudProjectRole_Cache) - rank(b->FCloudProjectRole_Cache);
      return roles != 0 ? roles : byOwner(a, b);
    };
    break;
  default:
    return nullptr;
  }
  return [compare, descending](TCMBase* a, TCMBase* b) {
    auto* left = dynamic_cast<TCMProject*>(a);
    auto* right = dynamic_cast<TCMProject*>(b);
    const int result = left && right ? compare(left, right) : 0;
    // Negating the whole result turns the tie-breakers as well, so descending by role also lists
    // the names within a role backwards.
    return descending ? -result : result;
  };
}

void TStartupScreenFrame::ListViewColumnClick(const TStartupObjectListModel* list, int column)
{
  auto found = FListViewColumnSortInfoDict.find(list);
  if (found == FListViewColumnSortInfoDict.end())
    return;
  TListViewColumnSortInfo& info = *found;
  // A click on the sorted column steps to the next of the three orders and returns to the first
  // after the third; a click on another column starts with ascending.
  if (info.Index < 0 || info.Index == column)
    info.Order = TSortOrder((info.Order + 1) % 3);
  else
    info.Order = sortOrderAscending;
  // "No order" is stored with column -1 and no function, and the other methods test for exactly
  // these: a negative index means unsorted.
  info.Index = info.Order == sortOrderNone ? -1 : column;
  info.CompareFunc =
    info.Order == sortOrderNone ? nullptr : ObtainListViewColumnCompareFunc(list, column, info.Order);
  info.UpdateIcon = true;
  if (TListView* listView = ListViewOf(list))
    listView->horizontalHeader()->setSortIndicatorShown(info.Order != sortOrderNone);
  RefreshObjectList();
  // Saved after the refresh, which sets FCurrentObjectList; that is the list whose sorting
  // SaveSortInfo writes.
  SaveSortInfo();
}

QList<TListColumn> TStartupScreenFrame::getCurrentObjectListColumns() const
{
  if (!FCurrentObjectList)
    return {};
  return FCurrentObjectList->Columns();
}

bool TStartupScreenFrame::getCurrentObjectListSupportSort() const
{
  // The recents have no entry in the dictionary, so under "Recents" the sort commands get no
  // column and no order.
  return FCurrentObjectList && FListViewColumnSortInfoDict.contains(FCurrentObjectList);
}

int TStartupScreenFrame::getCurrentSortColumn() const
{
  return getCurrentObjectListSupportSort() ? FListViewColumnSortInfoDict.value(FCurrentObjectList).Index : -1;
}

TSortOrder TStartupScreenFrame::getCurrentSortOrder() const
{
  return getCurrentObjectListSupportSort() ? FListViewColumnSortInfoDict.value(FCurrentObjectList).Order
                                           : sortOrderNone;
}

void TStartupScreenFrame::flipCurrentSortColumn(int tag)
{
  if (!FCurrentObjectList)
    return;
  // Does what a click on the header of the column with this tag does, with the same step from
  // order to order. An unknown tag changes nothing.
  const auto& columns = FCurrentObjectList->Columns();
  for (int column = 0; column < columns.size(); ++column)
    if (columns[column].Tag == tag) {
      ListViewColumnClick(FCurrentObjectList, column);
      return;
    }
}

void TStartupScreenFrame::flipCurrentSortOrder(TSortOrder sortOrder)
{
  if (!getCurrentObjectListSupportSort())
    return;
  TListViewColumnSortInfo& info = FListViewColumnSortInfoDict[FCurrentObjectList];
  const int columns = int(FCurrentObjectList->Columns().size());
  // An order needs a column, so nothing happens while the list is unsorted.
  if (info.Index < 0 || info.Index >= columns)
    return;
  // Choosing the order already in force takes the sorting away. The last value, true, makes the
  // next refresh remove the arrow as well.
  if (sortOrder == info.Order) {
    info = {-1, sortOrderNone, nullptr, true};
  } else {
    info.Order = sortOrder;
    info.CompareFunc = ObtainListViewColumnCompareFunc(FCurrentObjectList, info.Index, sortOrder);
    info.UpdateIcon = true;
  }
  RefreshObjectList();
  SaveSortInfo();
}

// Host notifications.

void TStartupScreenFrame::ObjectListChanged(TCMBase* holder, TGroupName groupName)
{
  if (!holder)
    return;
  qCDebug(lcPageLists) << "page told" << holder << groupName << "showing" << CurrentViewBase() << GetCurrentProject();
  const bool context = dynamic_cast<TCMContext*>(holder) != nullptr;
  // The clouds themselves changed: the navigation pane is built again, and it lists the objects
  // anew where the place on show is affected.
  if (context && groupName == gnCloud) {
    RefreshViewTarget();
    return;
  }
  // A cloud's projects were read again: the logs' titles tell their projects' members as read.
  if (!context && groupName == gnProject)
    for (TDeverirSyncActivityLog* log : {FGeneralActivityLog, FProjectActivityLog})
      log->RefreshTitle();
  const bool recentShown = !FCurrentViewTarget;
  // Refreshes when the change touches what is on show: the context's models or charts under
  // "Recents", the projects of the very cloud on show, or the models and charts of the current
  // project. The last also holds inside one of the project's groups, as GetCurrentProject looks
  // past the group.
  if ((context && (groupName == gnModel || groupName == gnCharts) && recentShown) ||
      (!context && !dynamic_cast<TCMProject*>(holder) && groupName == gnProject && holder == CurrentViewBase()) ||
      (dynamic_cast<TCMProject*>(holder) && (groupName == gnModel || groupName == gnCharts) &&
       holder == GetCurrentProject()))
    RefreshObjectList();
}

void TStartupScreenFrame::ObjectPropertiesChanged(TCMBase*)
{
  // A repaint is enough for the state pictures, because the delegate works them out while it
  // paints.
  if (!FViewTargets.isEmpty())
    lbViewTarget->viewport()->update();
}

void TStartupScreenFrame::SelectCloud()
{
  FCloudSelectionPending = false;
  QListWidgetItem* item = lbViewTarget->currentItem();
  // A cloud is selected already and stays selected.
  if (item && item->data(Qt::UserRole).isValid())
    return;
  // Right after signing in the cloud opens in the background: its view shows once it is listed.
  if (FViewTargets.isEmpty()) {
    // RefreshViewTarget reads this flag and calls here again once a cloud is listed; a click by
    // the user in the meantime clears it.
    FCloudSelectionPending = true;
    return;
  }
  // The row after the fixed entries is the first cloud.
  lbViewTarget->setCurrentRow(int(FViewTargetItemList.size()));
  lbViewTargetClick();
}

// Why the cloud's projects are not listed when its last read of them failed; empty otherwise.
QString TStartupScreenFrame::ProjectsUnreadText(TCMBase* currentViewBase)
{
  auto* cloud = dynamic_cast<TCMCloud*>(currentViewBase);
  if (!cloud || !cloud->FLastSyncHasError_Cache)
    return QString();
  return Translate(u"The projects could not be read: %s"_s).replace(u"%s"_s, cloud->FLastSyncStatus_Cache);
}

QString TStartupScreenFrame::GetOperationText(TCMBase* currentViewBase) const
{
  // Picks the table of operation names that fits the place and asks the core library whether one
  // of them runs for it. A group has no operations of its own, so its project's handle is asked.
  // Under "Recents", or without the core library, the text is empty.
  const TOperationNameTable* table = nullptr;
  TDeverirHandle subject = 0;
  if (dynamic_cast<TCMProject*>(currentViewBase)) {
    table = &ProjectOperationNames();
    subject = currentViewBase->CCHandle();
  } else if (dynamic_cast<TCMCloud*>(currentViewBase)) {
    table = &CloudOperationNames();
    subject = currentViewBase->CCHandle();
  } else if (dynamic_cast<TCMVirtualGroup*>(currentViewBase)) {
    table = &ProjectOperationNames();
    subject = currentViewBase->GetCCProject();
  }
  if (!table || !CCDeverir)
    return QString();
  return RunningOperationText(
    *table, [subject](const QString& name) { return CCDeverir->queryNamedOperationID(name, subject); });
}

QString TStartupScreenFrame::ViewTargetImage(TCMBase* target)
{
  if (dynamic_cast<TCMPublicCloud*>(target))
    return u"CLOUD_24"_s;
  return dynamic_cast<TCMPrivateCloud*>(target) ? u"ONPREM_24"_s : QString();
}

QString TStartupScreenFrame::ViewTargetOverlay(TCMBase* target)
{
  const auto* cloud = dynamic_cast<TCMCloud*>(target);
  if (!cloud)
    return QString();
  // The worst state wins, since there is room for one picture: a cloud with an expired sign-in and
  // 2 conflicts shows the warning, and with the sign-in in order it shows the conflict. Pending
  // uploads show when neither applies.
  if (cloud->FUnderMaintenance_Cache || cloud->FSignInExpired_Cache || cloud->FLastSyncHasError_Cache)
    return u"WARNING_24"_s;
  if (cloud->FConflictCount_Cache > 0)
    return u"CONFLICT_24"_s;
  return cloud->FPendingCount_Cache > 0 ? u"PENDING_24"_s : QString();
}

bool TStartupScreenFrame::ViewTargetLess(TCMBase* a, TCMBase* b)
{
  // Public clouds come before all others, and within each kind the names are in natural order.
  const bool publicA = dynamic_cast<TCMPublicCloud*>(a) != nullptr;
  const bool publicB = dynamic_cast<TCMPublicCloud*>(b) != nullptr;
  if (publicA != publicB)
    return publicA;
  return CompareTextNatural(a->FDisplayName_Cache, b->FDisplayName_Cache) < 0;
}

void TStartupScreenFrame::UpdateStatusBar()
{
  TCMBase* base = CurrentViewBase();
  auto* view = qobject_cast<QAbstractItemView*>(VisibleListControl());
  // The first text that applies is shown: the latest wait with its moving dots, a running
  // operation, the number of selected items, the result of a search, a failed reading of the
  // projects, and at last the plain count.
  QString text = FWaits.isEmpty() ? GetOperationText(base) : FWaits.last() + QString(FWaitingDots, u'.');
  if (text.isEmpty()) {
    const int selected = SelectedCount();
    // Search results and projects are counted from the rows on show, while a project or group uses
    // FObjectCount from the last refresh.
    const int rows = view ? view->model()->rowCount() : 0;
    const bool group = dynamic_cast<TCMVirtualGroup*>(base) != nullptr;
    const bool cloud = base && !group && !dynamic_cast<TCMProject*>(base);
    if (selected == 1)
      text = Fill(Translate(u"%s item selected"_s), u"1"_s);
    else if (selected > 1)
      text = Fill(Translate(u"%s items selected"_s), QString::number(selected));
    else if (!beSearch->text().isEmpty())
      text = rows == 0   ? Translate(group ? u"No items found in current group"_s : u"No items found"_s)
             : rows == 1 ? Fill(Translate(group ? u"%s item found in current group"_s : u"%s item found"_s), u"1"_s)
                         : Fill(Translate(group ? u"%s items found in current group"_s : u"%s items found"_s),
                                QString::number(rows));
    else if (const QString unread = ProjectsUnreadText(base); cloud && rows == 0 && !unread.isEmpty())
      text = unread;
    else if (cloud)
      text = Fill(u"%s %s"_s, QString::number(rows), Translate(rows == 1 ? u"Project"_s : u"Projects"_s));
    else
      text = Fill(Translate(group ? u"%s %s in current group"_s : u"%s %s"_s), QString::number(FObjectCount),
                  FObjectCount == 1 ? FObjectCaptionOne : FObjectCaption);
  }
  FStatusText->setText(text);
}

QString TStartupScreenFrame::StatusText() const { return FStatusText->text(); }

void TStartupScreenFrame::UpdateInformationPane()
{
  const QList<TCMBase*> selected = GetSelectedObjects();
  // Without a selection the pane describes the place on show; with several objects selected the
  // project is taken from the topmost one.
  TCMBase* subject = selected.isEmpty() ? CurrentViewBase() : selected.first();
  // A project is its own project.
  auto* project = dynamic_cast<TCMProject*>(subject);
  if (!project && subject)
    project = dynamic_cast<TCMProject*>(ObtainCMBase(subject->GetCCProject(), false));
  UpdateActivityLogs(selected, subject, project);
}

void TStartupScreenFrame::PrepareActivityLogs()
{
  // Both logs get the same jumps, and SetForProjectActivity makes the second one a project log.
  // The closures for pending uploads and conflicts below go to the general log alone, which is the
  // one that can show a cloud.
  for (TDeverirSyncActivityLog* log : {FGeneralActivityLog, FProjectActivityLog}) {
    log->SetParentFormID(FParentFormID);
    log->SetForProjectActivity(log == FProjectActivityLog);
    log->OpenChartsWorkspace = [this](const QString& cloud, const QString& project, const QString& workspace) {
      ActivityOpenChartsWorkspace(cloud, project, workspace);
    };
    log->OpenModel = [this](const QString& cloud, const QString& project, const QString& model) {
      ActivityOpenModel(cloud, project, model);
    };
    log->JumpToServer = [this](const QString& cloud, const QString& project, const QString& server) {
      ActivityJumpToServer(cloud, project, server);
    };
    log->OpenQuery = [this](const QString& cloud, const QString& project, const QString& server,
                            const QString& catalog, const QString& schema, const QString& query) {
      ActivityOpenQuery(cloud, project, server, catalog, schema, query);
    };
    log->OpenPipeline = [this](const QString& cloud, const QString& project, const QString& server,
                               const QString& schema, const QString& pipeline) {
      ActivityOpenPipeline(cloud, project, server, schema, pipeline);
    };
    log->AddMember = [this](TDeverirHandle project) { ActivityAddMember(project); };
    log->ShareObject = [this](TCMBase* object) { ShowURIShareDialog(FParentForm, object); };
    log->PrepareShow();
  }
  FGeneralActivityLog->PendingSyncNow = [this](TCMCloud* cloud) { UploadPendingFiles(cloud); };
  FGeneralActivityLog->ShowLastUploadResult = [this](TCMCloud* cloud) { ShowLastUploadResult(cloud); };
  FGeneralActivityLog->ShowConflictDetails = [this](TCMCloud* cloud) { ShowConflictDetails(cloud); };
}

// The general log follows the object the general pane describes and fetches its activities only
// when that object changes; the same object's title and details are read again, as a rename or a
// save changes them. The project log follows its cloud project.
void TStartupScreenFrame::UpdateActivityLogs(const QList<TCMBase*>& selected, TCMBase* subject, TCMProject* project)
{
  if (!subject) {
    FGeneralActivityLog->SetEmptyObject();
  } else if (selected.size() > 1) {
    FGeneralActivityLog->SetMultipleObject(selected);
  } else if (!FGeneralActivityLog->IsShowingObjectLog(subject)) {
    FGeneralActivityLog->SetObject(subject);
    FGeneralActivityLog->ReloadActivities();
  } else {
    FGeneralActivityLog->RefreshObject();
  }
  // The project log shows cloud projects; for any other it is emptied. Activities are read again
  // when the project changes, so moving the selection inside one project causes no new reading.
  if (!project || project->FProjectType_Cache != ProjectTypeCloud) {
    FProjectActivityLog->SetEmptyProject();
  } else if (!FProjectActivityLog->IsShowingProjectLog(project)) {
    FProjectActivityLog->SetProject(project);
    FProjectActivityLog->ReloadActivities();
  }
}

// The project of the log whose entry was clicked; nil when neither log shows it any more.
TCMProject* TStartupScreenFrame::ActivityProject(const QString& projectUUID) const
{
  // The project log is asked first, then the general one. Looking the project up by its id at the
  // time of the click copes with a log that has moved on since.
  for (TDeverirSyncActivityLog* log : {FProjectActivityLog, FGeneralActivityLog})
    if (log->CMProject() && log->CMProject()->FCloudProjectUUID_Cache == projectUUID)
      return log->CMProject();
  return nullptr;
}

void TStartupScreenFrame::RunActivityJump(std::function<bool()> jump)
{
  const uint32_t formID = FParentFormID;
  // The jump calls the core library and may take long, so it runs on a worker. Neither closure
  // holds the page: the form's id is copied, and the message is shown if that form is still alive
  // and there is a reason to tell.
  DeverirThreadCenter->StartThread([jump = std::move(jump), formID] {
    if (jump())
      return;
    const int32_t ticket = CCDeverir->deverirSyncObtainLastErrorTicket();
    DeverirThreadCenter->Queue([ticket, formID] {
      const QString reason = CCDeverir->qwsRetrieveErrorMessage(ticket);
      if (IsFormIDAlive(formID) && !reason.isEmpty())
        WShowMessage(reason, StockIconWarning);
    });
  });
}

void TStartupScreenFrame::ActivityOpenChartsWorkspace(const QString& cloudInstanceUUID, const QString& projectUUID,
                                                      const QString& chartsWorkspaceUUID)
{
  // The ids are captured by value, because the worker runs after this method has returned and
  // references to the arguments would be gone.
  RunActivityJump([=] {
    return CCDeverir->deverirSyncJumpOpenChartsWorkspace(cloudInstanceUUID, projectUUID, chartsWorkspaceUUID);
  });
}

void TStartupScreenFrame::UploadPendingFiles(TCMCloud* cloud)
{
  if (!cloud)
    return;
  const uint32_t formID = FParentFormID;
  DeverirThreadCenter->StartThread([this, formID, cloud] {
    bool warning = false;
    CCDeverir->deverirSyncUploadPending(cloud->CCHandle(), warning, nullptr);
    {
      // The read access is held for the reading of the properties alone; its block ends before the
      // result is queued.
      const TCMReadAccess access(*cloud);
      cloud->fetchProperties();
    }
    DeverirThreadCenter->Queue([this, formID, cloud, warning] {
      // The closure holds the page, so the form's id is tested before any member is used.
      if (!IsFormIDAlive(formID))
        return;
      if (FGeneralActivityLog->IsShowingObjectLog(cloud))
        UpdateInformationPane();
      if (warning)
        ShowLastUploadResult(cloud);
    });
  });
}

void TStartupScreenFrame::ShowLastUploadResult(TCMCloud* cloud)
{
  if (!cloud)
    return;
  TCloudMessageForm form(this);
  form.PrepareShowPendingResult(cloud->CCHandle(), cloud->FDisplayName_Cache);
  form.exec();
}

void TStartupScreenFrame::ShowConflictDetails(TCMCloud* cloud)
{
  if (!cloud)
    return;
  TCloudMessageForm form(this);
  form.PrepareShowConflictDetails(cloud->CCHandle(), cloud->FDisplayName_Cache);
  form.exec();
}

void TStartupScreenFrame::ResolveConflicts(const QList<TCMBase*>& objects)
{
  QList<TDeverirHandle> handles;
  for (TCMBase* object : objects)
    if (object && object->FCloudSyncStatus_Cache == CloudSyncStatusConflict)
      handles.append(object->CCHandle());
  // Objects without a conflict are left out, and with none remaining no dialog opens.
  if (handles.isEmpty())
    return;
  TResolveConflictDialogForm form(this);
  form.PrepareShow(handles);
  form.exec();
}

// The project's members dialog, going on to add members once they are listed.
void TStartupScreenFrame::ActivityAddMember(TDeverirHandle hProject)
{
  auto* project = dynamic_cast<TCMProject*>(ObtainCMBase(hProject, false));
  if (!project)
    return;
  TCloudProjectInfo info;
  info.projectUUID = project->FCloudProjectUUID_Cache;
  info.name = project->FDisplayName_Cache;
  info.ownerUUID = project->FCloudOwnerUUID_Cache;
  ExecCloudProjectMembersDialog(this, project->GetCCCloud(), info, true);
}

void TStartupScreenFrame::ActivityOpenModel(const QString& cloudInstanceUUID, const QString& projectUUID,
                                            const QString& modelUUID)
{
  RunActivityJump([=] { return CCDeverir->deverirSyncJumpOpenModel(cloudInstanceUUID, projectUUID, modelUUID); });
}

void TStartupScreenFrame::ActivityJumpToServer(const QString&, const QString& projectUUID, const QString& serverUUID)
{
  TCMBase* connection = nullptr;
  if (TCMProject* project = ActivityProject(projectUUID)) {
    // The list of handles stays locked while it is walked, so that another thread cannot change it
    // in between.
    const auto locked = project->ChildList().LockList();
    for (const TDeverirHandle handle : locked.Items()) {
      auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(handle, false));
      // An empty id is refused: a connection that has no cloud id would also compare as empty and
      // be taken for the one asked for.
      if (server && !serverUUID.isEmpty() && server->FCloudObjectUUID_Cache == serverUUID)
        connection = server;
    }
  }
  if (!connection) {
    WShowMessage(Translate(u"The connection is no longer in the project."_s), StockIconWarning);
    return;
  }
  if (FShowConnectionCallback)
    FShowConnectionCallback(connection);
}

void TStartupScreenFrame::ActivityOpenQuery(const QString& cloudInstanceUUID, const QString& projectUUID,
                                            const QString& serverUUID, const QString& catalogName,
                                            const QString& schemaName, const QString& queryUUID)
{
  RunActivityJump([=] {
    return CCDeverir->deverirSyncJumpOpenQuery(cloudInstanceUUID, projectUUID, serverUUID, catalogName, schemaName,
                                               queryUUID);
  });
}

void TStartupScreenFrame::ActivityOpenPipeline(const QString& cloudInstanceUUID, const QString& projectUUID,
                                               const QString& serverUUID, const QString& schemaName,
                                               const QString& pipelineUUID)
{
  RunActivityJump([=] {
    return CCDeverir->deverirSyncJumpOpenPipeline(cloudInstanceUUID, projectUUID, serverUUID, schemaName,
                                                  pipelineUUID);
  });
}

void TStartupScreenFrame::SelectInfoPaneTab(int tab)
{
  // Both buttons are set before the test below, because a click on the tab already chosen has just
  // lifted its button and it must go down again.
  imInformationGeneral->setChecked(tab == 0);
  imInformationProject->setChecked(tab == 1);
  if (tab == FCurrentTab)
    return;
  FCurrentTab = tab;
  plRightPages->setCurrentIndex(tab);
  ApplyTheme();
}

// Panes and view modes.

bool TStartupScreenFrame::getShowListView() const { return btListView->isChecked(); }

bool TStartupScreenFrame::getShowGridView() const { return btGridView->isChecked(); }

// Goes through the button's click, so the refresh and the saving of the choice happen as they do
// for the user.
void TStartupScreenFrame::showListView() { btListView->click(); }

void TStartupScreenFrame::showGridView() { btGridView->click(); }

bool TStartupScreenFrame::getShowViewTarget() const { return btShowViewTarget->isChecked(); }

bool TStartupScreenFrame::getShowInfoPane() const { return btShowInfoPane->isChecked(); }

void TStartupScreenFrame::showViewTarget(bool value) { SetPaneButton(btShowViewTarget, value, true); }

void TStartupScreenFrame::showInfoPane(bool value) { SetPaneButton(btShowInfoPane, value, true); }

void TStartupScreenFrame::SetPaneButton(QToolButton* button, bool down, bool save)
{
  // The button and its pane change together, whoever asks. LoadSettings passes save as false, so
  // that reading the settings does not write them back.
  button->setChecked(down);
  (button == btShowViewTarget ? plLeft : plRight)->setVisible(down);
  if (save)
    SavePaneVisibility();
}

// Keys, the mouse's back button and the navigation pane's geometry.

void TStartupScreenFrame::changeEvent(QEvent* event)
{
  QFrame::changeEvent(event);
  if (event->type() != QEvent::FontChange || !FPrepared)
    return;
  // The project pictures are kept at the card size of their time, and navigation items, path and
  // lists are built for the font in use, so all are made again. Before PrepareShow there is
  // nothing to renew.
  FCloudProjectBitmapDictionary.clear();
  InitViewTargetItems();
  RefreshViewTarget();
  RefreshPath();
  RefreshObjectList();
}

bool TStartupScreenFrame::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == plClient) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // The drop comes after the button's release, when no button is down any more: the button
      // that drags is the one held when the drag came in.
      if (event->type() == QEvent::DragEnter)
        FRightButtonDrag = drag->buttons().testFlag(Qt::RightButton);
      // Positions arrive in the middle pane's coordinates and are turned into the page's, which is
      // what the drop methods and ObjectAt expect.
      if (DragDropTargetDragOver(drag->mimeData(), plClient->mapTo(this, drag->position().toPoint())))
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::DragLeave:
      DragDropTargetLeave();
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (DragDropTargetDrop(drop->mimeData(), plClient->mapTo(this, drop->position().toPoint()), FRightButtonDrag))
        drop->acceptProposedAction();
      return true;
    }
    default:
      break;
    }
  }
  // The presses and moves are looked at but not consumed, so the view still handles its selection.
  // Before the views are built both pointers have to be tested.
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(lvCloudObjectInfo),
                                  ObjectViewsBuilt() ? static_cast<QAbstractItemView*>(FGridViewFrame->GridView())
                                                     : nullptr})
    if (view && watched == view->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
      // Only these two are mouse events: a viewport gets paint, resize and hover events too.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (event->type() == QEvent::MouseButtonPress)
        ListViewMouseDown(view, mouse->position().toPoint());
      else
        ListViewMouseMove(view, mouse->buttons(), mouse->modifiers(), mouse->position().toPoint());
    }
  if (event->type() == QEvent::Resize && watched == plPath) {
    plPathResize();
  } else if (event->type() == QEvent::Wheel && watched == lbPinViewTarget->viewport()) {
    // The pinned rows scroll the whole navigation pane.
    QCoreApplication::sendEvent(lbViewTarget->viewport(), event);
    return true;
  } else if (event->type() == QEvent::Resize && watched == plLeft) {
    // The navigation list fills the pane and the pinned list takes the same width less the scroll
    // bar; its height was set with its rows.
    lbViewTarget->setGeometry(plLeft->rect());
    lbPinViewTarget->setFixedWidth(PinnedWidth());
    FLeftPanelResizeTimer->start();
  } else if (event->type() == QEvent::Resize && watched == plIntroView) {
    plIntro->move((plIntroView->width() - plIntro->width()) / 2, (plIntroView->height() - plIntro->height()) / 2);
  } else if (event->type() == QEvent::MouseButtonPress && watched == lbViewTarget->viewport()) {
    // A click below the last item never changes the selection.
    if (!lbViewTarget->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
      return true;
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == beSearch && key->key() == Qt::Key_Escape) {
      beSearch->clear();
      // Clearing the box starts the search timer; the direct call stops it and shows the full list
      // at once.
      ApplySearch();
      return true;
    }
    if (watched == lbViewTarget) {
      // Home goes to "Recents" and not to row 0, which is a command.
      if (key->key() == Qt::Key_Home) {
        lbViewTarget->setCurrentRow(FViewTargetTopItemIndex);
        lbViewTargetClick();
        return true;
      }
      // From "Recents" upward there is no place to go, so the pane just scrolls to its top instead
      // of selecting a pinned row.
      if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Left) &&
          lbViewTarget->currentRow() == FViewTargetTopItemIndex) {
        lbViewTarget->scrollToTop();
        return true;
      }
    }
    if (qobject_cast<QAbstractItemView*>(watched) && watched != lbViewTarget && ListViewKey(key))
      return true;
  }
  return QFrame::eventFilter(watched, event);
}

bool TStartupScreenFrame::ListViewKey(QKeyEvent* event)
{
  // Ctrl together with Alt is not taken as Ctrl, as AltGr is reported that way on Windows and
  // types characters.
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
  auto* view = qobject_cast<QAbstractItemView*>(VisibleListControl());
  QWidget* focused = QApplication::focusWidget();
  // The focus lies on a child of the view while a caption is being edited. Enter, Ctrl+D, Ctrl+A
  // and F5 are then left to the editor.
  const bool editing = view && focused && focused != view && view->isAncestorOf(focused);
  const bool selected = SelectedCount() > 0;
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (selected && !editing)
      OpenSelectedObject();
    // The result tells eventFilter whether the key was used; with false it goes on to the view, so
    // Enter without a selection keeps the view's own meaning.
    return selected && !editing;
  case Qt::Key_D:
    if (ctrl && selected && !editing)
      OpenSelectedObject();
    return ctrl && selected && !editing;
  case Qt::Key_A:
    if (ctrl && !editing && view)
      view->selectAll();
    return ctrl && !editing;
  case Qt::Key_F:
    if (ctrl)
      beSearch->setFocus();
    return ctrl;
  case Qt::Key_C:
    if (ctrl)
      copyMenuExecute();
    return ctrl;
  case Qt::Key_V:
    if (ctrl)
      pasteMenuExecute();
    return ctrl;
  case Qt::Key_F5:
    if (!editing)
      refreshMenuExecute();
    return !editing;
  default:
    return false;
  }
}

void TStartupScreenFrame::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() == Qt::BackButton) {
    NavigateBack();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

// The context menu, rebuilt each time it opens.

void TStartupScreenFrame::BuildPopupMenu(QMenu& menu)
{
  // Picks the entries by what is on show and selected: a recent object, "Recents" without one, a
  // cloud's projects, a group, an object, or the empty part of a folder. Nothing is added when
  // there is neither a list nor the introduction, and the callers then do not open the menu.
  if (!VisibleListControl() && !IsIntroShown())
    return;
  TCMBase* base = CurrentViewBase();
  TCMBase* object = FirstSelectedObject();
  const int selected = SelectedCount();
  const auto add = [&menu](const QString& caption, bool enabled, std::function<void()> handler) {
    QAction* action = menu.addAction(caption);
    action->setEnabled(enabled);
    if (handler)
      QObject::connect(action, &QAction::triggered, &menu, handler);
  };
  if (!base && object) {
    AddCloudFileItems(menu, object);
    add(FDesignObjectCaption, true, [this] { OpenSelectedObject(); });
    if (FSupportNewObject)
      add(FNewObjectItem.caption, true, FNewObjectItem.action);
    if (CCDeverir && CCDeverir->isSupportDeverirURI(object->CCHandle())) {
      menu.addSeparator();
      add(Translate(u"Share"_s) + u"..."_s, selected == 1, [this] { shareMenuExecute(); });
    }
    menu.addSeparator();
    add(Translate(u"Open Containing Folder"_s) + u"..."_s, selected == 1,
        [this] { openContainingFolderMenuExecute(); });
    menu.addSeparator();
    add(Translate(u"Clear All Recents"_s), true, [this] { clearAllRecentsMenuExecute(); });
  } else if (!base) {
    if (FSupportNewObject)
      add(FNewObjectItem.caption, true, FNewObjectItem.action);
    if (plMainView->isVisibleTo(this)) {
      if (!menu.isEmpty())
        menu.addSeparator();
      add(Translate(u"Clear All Recents"_s), true, [this] { clearAllRecentsMenuExecute(); });
    }
  } else if (!dynamic_cast<TCMProject*>(base) && !dynamic_cast<TCMVirtualGroup*>(base)) {
    AddCloudViewItems(menu, object);
  } else if (dynamic_cast<TCMVirtualGroup*>(object)) {
    AddGroupItems(menu);
  } else if (object) {
    AddObjectItems(menu, base, object, selected);
  } else {
    if (FSupportNewObject) {
      add(FNewObjectItem.caption, true, FNewObjectItem.action);
      menu.addSeparator();
    }
    AddNewGroupItem(menu, base);
    // Objects of this program's own format, or files without objects.
    TCustomDropTarget clipboard;
    // The clipboard is read into a target of its own, so that opening the menu does not change
    // FDragDropTarget, which a drag may be using.
    const bool canPaste = clipboard.PasteFromClipboard() != 0 || !clipboard.Files.isEmpty();
    add(Translate(u"Paste"_s), canPaste, [this] { pasteMenuExecute(); });
    menu.addSeparator();
    add(Translate(u"Open Containing Folder"_s) + u"..."_s, true, [this] { openContainingFolderMenuExecute(); });
    menu.addSeparator();
    add(Translate(u"Refresh"_s), true, [this] { refreshMenuExecute(); });
  }
}

QList<std::pair<QString, bool>> TStartupScreenFrame::PopupMenuItems()
{
  PopupMain->clear();
  BuildPopupMenu(*PopupMain);
  QList<std::pair<QString, bool>> items;
  // Separators are given as "-", so the result keeps their places among the captions.
  for (QAction* action : PopupMain->actions())
    items.append({action->isSeparator() ? u"-"_s : action->text(), action->isEnabled()});
  return items;
}

bool TStartupScreenFrame::RunPopupMenuItem(const QString& caption)
{
  PopupMain->clear();
  BuildPopupMenu(*PopupMain);
  // Runs the first enabled entry with this caption, which has to be the translated text. The loop
  // is left right after the trigger, as the handler may have built the menu again.
  for (QAction* action : PopupMain->actions())
    if (action->text() == caption && action->isEnabled()) {
      action->trigger();
      return true;
    }
  return false;
}

// The folder of a file or project opens in the desktop's file manager. Only the folder is handed
// over, as a file URL: no command line is built from the path.
void TStartupScreenFrame::openContainingFolderMenuExecute()
{
  TCMBase* target = FirstSelectedObject();
  // With nothing selected the project on show is meant.
  if (!target)
    target = GetCurrentProject();
  if (!target)
    return;
  if (auto* file = dynamic_cast<TCMFile*>(target)) {
    const QFileInfo info(file->FPath_Cache);
    // An object without a path, or whose file is gone, is told as an error. A project's folder is
    // created instead when it is missing, so it can be opened before anything was saved there.
    if (file->FPath_Cache.isEmpty() || !info.exists()) {
      WShowError(Translate(u"Containing folder does not exist"_s));
      return;
    }
    OpenFolderOrTell(info.absolutePath());
  } else if (auto* project = dynamic_cast<TCMProject*>(target); project && !project->FPath_Cache.isEmpty()) {
    QDir().mkpath(project->FPath_Cache);
    OpenFolderOrTell(project->FPath_Cache);
  }
}

void TStartupScreenFrame::clearAllRecentsMenuExecute()
{
  if (!CCDeverir)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const uint32_t formID = FParentFormID;
  DeverirThreadCenter->StartThread([formID] {
    CCDeverir->removeAllRecents();
    DeverirThreadCenter->Synchronize([formID] {
      if (IsFormIDAlive(formID))
        QApplication::restoreOverrideCursor();
    });
  });
}

void TStartupScreenFrame::refreshMenuExecute()
{
  // The recents have nothing to fetch from a holder, so refresh does nothing there.
  if (!FCurrentViewTarget || !FFetchObjectCallback)
    return;
  TCMBase* base = CurrentViewBase();
  auto* holder = dynamic_cast<TCMHolder*>(base);
  // A group cannot be fetched by itself; the holder it belongs to is fetched instead.
  if (!holder && dynamic_cast<TCMVirtualGroup*>(base))
    holder = dynamic_cast<TCMHolder*>(ObtainCMBase(base->GetCCHolder(), false));
  FFetchObjectCallback(holder);
}

void TStartupScreenFrame::shareMenuExecute()
{
  if (TCMBase* object = FirstSelectedObject())
    ShowURIShareDialog(FParentForm, object);
}

// Saved settings.

QString TStartupScreenFrame::ObtainProjectSortColumnKey(int tag)
{
  // These names go into the settings and are not translated, so a saved column is still found
  // after a change of language. ObtainProjectSortColumnTag is the way back and has to know the
  // same names; "None" comes back as 0, a tag no project column has.
  switch (tag) {
  case 1:
    return u"Name"_s;
  case 2:
    return u"Owner"_s;
  case 3:
    return u"Role"_s;
  default:
    return u"None"_s;
  }
}

int TStartupScreenFrame::ObtainProjectSortColumnTag(const QString& key)
{
  if (key == u"Name"_s)
    return 1;
  if (key == u"Owner"_s)
    return 2;
  if (key == u"Role"_s)
    return 3;
  return 0;
}

// Gives each list its own subkey for column widths and, where it can be sorted, for the sorting.
QString TStartupScreenFrame::SubkeyOf(const TStartupObjectListModel* list) const
{
  if (list == FProjectInfoModel)
    return u"Project"_s;
  if (list == FCloudObjectInfoModel)
    return u"Object"_s;
  if (list == FObjectInfoModel)
    return u"Recent"_s;
  return QString();
}

// The value name of a column: the project list's own keys, the host's for the other lists (empty
// without the host's key closure).
QString TStartupScreenFrame::ColumnKey(const TStartupObjectListModel* list, int column) const
{
  const auto& columns = list->Columns();
  // A column outside the list gets the tag -1, which the project list writes as "None".
  const int tag = column >= 0 && column < columns.size() ? columns[column].Tag : -1;
  if (list == FProjectInfoModel)
    return ObtainProjectSortColumnKey(tag);
  return FObtainSortColumnKeyCallback ? FObtainSortColumnKeyCallback(tag) : QString();
}

int TStartupScreenFrame::ColumnTag(const TStartupObjectListModel* list, const QString& key) const
{
  if (list == FProjectInfoModel)
    return ObtainProjectSortColumnTag(key);
  if (list == FCloudObjectInfoModel && FObtainSortColumnTagCallback)
    return FObtainSortColumnTagCallback(key);
  // No column is known for this key, so ApplySortInfo will leave the list unsorted.
  return -1;
}

void TStartupScreenFrame::LoadSettings()
{
  QString viewStyle, projectColumn, projectOrder, objectColumn, objectOrder;
  bool showNavigation = true, showInformation = true;
  int navigationWidth = ScaleValue(this, DefaultPaneWidth), informationWidth = ScaleValue(this, DefaultPaneWidth);
  // The factor is taken from a large number to keep its fraction: a scale of 150 percent gives
  // 1500 / 1000 = 1.5.
  const float scale = ScaleValue(this, 1000) / 1000.0f;
  {
    TRegistryKey key{QString()};
    if (key.IsOpen()) {
      TDeverirRegistry& registry = key.Registry();
      viewStyle = registry.ReadString(u"viewStyle"_s).value_or(QString());
      showNavigation = registry.ReadDword(u"showNavigationPane"_s).value_or(1) != 0;
      showInformation = registry.ReadDword(u"showInformationPane"_s).value_or(1) != 0;
      // Each width is saved twice. The pixel value is read first and the one in thousandths of a
      // point replaces it when present, as it can be converted to the present scale and so
      // survives a change of it.
      navigationWidth = int(registry.ReadDword(u"NavigationPaneWidth"_s).value_or(navigationWidth));
      if (const auto milliPt = registry.ReadDword(u"NavigationPaneWidthMilliPt"_s))
        navigationWidth = MilliPtToPixelByScale(int(*milliPt), scale);
      informationWidth = int(registry.ReadDword(u"InformationPaneWidth"_s).value_or(informationWidth));
      if (const auto milliPt = registry.ReadDword(u"InformationPaneWidthMilliPt"_s))
        informationWidth = MilliPtToPixelByScale(int(*milliPt), scale);
    }
  }
  for (auto [subkey, column, order] : {std::tuple{u"Project"_s, &projectColumn, &projectOrder},
                                       std::tuple{u"Object"_s, &objectColumn, &objectOrder}}) {
    TRegistryKey key(subkey);
    if (key.IsOpen()) {
      *column = key.Registry().ReadString(u"SortColumn"_s).value_or(QString());
      *order = key.Registry().ReadString(u"SortOrder"_s).value_or(QString());
    }
  }
  for (TStartupObjectListModel* model : {FObjectInfoModel, FCloudObjectInfoModel, FProjectInfoModel}) {
    // The names of the host's columns come from this closure. Without it each column would have
    // the same empty name and share one saved width.
    if (model != FProjectInfoModel && !FObtainSortColumnKeyCallback)
      continue;
    QList<TListColumn> columns = model->Columns();
    TRegistryKey pixels(SubkeyOf(model) + u"\\ColumnWidth"_s);
    TRegistryKey milliPts(SubkeyOf(model) + u"\\ColumnWidthMilliPt"_s);
    for (int column = 0; column < columns.size(); ++column) {
      const QString name = ColumnKey(model, column);
      if (const auto width = pixels.Registry().ReadDword(name))
        columns[column].Width = int(*width);
      if (const auto width = milliPts.Registry().ReadDword(name))
        columns[column].Width = MilliPtToPixelByScale(int(*width), scale);
    }
    // The widths are laid over the columns as they are now, so SetupInitColumn and InitControls
    // must have run before.
    model->SetColumns(columns);
  }
  if (viewStyle == u"list"_s) {
    btListView->setChecked(true);
    btGridView->setChecked(false);
  }
  SetPaneButton(btShowViewTarget, showNavigation, false);
  SetPaneButton(btShowInfoPane, showInformation, false);
  auto* splitter = static_cast<QSplitter*>(plLeft->parentWidget());
  QList<int> sizes = splitter->sizes();
  sizes[0] = navigationWidth;
  sizes[2] = informationWidth;
  // The middle pane gets what the side panes leave, but at least 100: a page 936 wide with two
  // panes of 250 leaves 436.
  sizes[1] = std::max(100, width() - navigationWidth - informationWidth);
  splitter->setSizes(sizes);
  // The loaded widths become the reference for the timers, so the resize caused here is not saved
  // as a change by the user.
  FLastLeftPanelWidth = navigationWidth;
  FLastRightPanelWidth = informationWidth;
  // Has to follow the loop above, since the saved key is turned into the index of a column of the
  // model.
  ApplySortInfo(FProjectInfoModel, projectColumn, projectOrder);
  ApplySortInfo(FCloudObjectInfoModel, objectColumn, objectOrder);
}

void TStartupScreenFrame::ApplySortInfo(const TStartupObjectListModel* list, const QString& columnKey,
                                        const QString& orderText)
{
  const int tag = ColumnTag(list, columnKey);
  const auto& columns = list->Columns();
  int index = -1;
  // The search stops at the first column with the tag, as index is then no longer negative.
  for (int column = 0; column < columns.size() && index < 0; ++column)
    if (columns[column].Tag == tag)
      index = column;
  const TSortOrder order = orderText == u"Ascending"_s    ? sortOrderAscending
                           : orderText == u"Descending"_s ? sortOrderDescending
                                                          : sortOrderNone;
  // A saved column without an order, or with an unknown word for it, counts as unsorted.
  if (order == sortOrderNone)
    index = -1;
  TListViewColumnSortInfo& info = FListViewColumnSortInfoDict[list];
  info.Index = index;
  info.Order = order;
  info.CompareFunc = index >= 0 ? ObtainListViewColumnCompareFunc(list, index, order) : nullptr;
  // The arrow is asked for when there is a function to sort by; the next refresh draws it.
  info.UpdateIcon = info.CompareFunc != nullptr;
}

void TStartupScreenFrame::SaveViewStyle()
{
  // The braces matter: with parentheses the line would declare a function and open no key. The key
  // closes at the end of the method.
  TRegistryKey key{QString()};
  if (key.IsOpen())
    key.Registry().WriteString(u"viewStyle"_s, btListView->isChecked() ? u"list"_s : u"grid"_s);
}

void TStartupScreenFrame::SavePaneVisibility()
{
  TRegistryKey key{QString()};
  if (!key.IsOpen())
    return;
  key.Registry().WriteDword(u"showNavigationPane"_s, btShowViewTarget->isChecked() ? 1 : 0);
  key.Registry().WriteDword(u"showInformationPane"_s, btShowInfoPane->isChecked() ? 1 : 0);
}

void TStartupScreenFrame::SaveNavigationPaneWidth()
{
  TRegistryKey key{QString()};
  if (!key.IsOpen())
    return;
  // Both units are written together so that they tell the same width; LoadSettings prefers the
  // second.
  key.Registry().WriteDword(u"NavigationPaneWidth"_s, uint32_t(plLeft->width()));
  key.Registry().WriteDword(u"NavigationPaneWidthMilliPt"_s,
                            uint32_t(PixelToMilliPtByScale(plLeft->width(), ScaleValue(this, 1000) / 1000.0f)));
}

void TStartupScreenFrame::SaveInformationPaneWidth()
{
  TRegistryKey key{QString()};
  if (!key.IsOpen())
    return;
  key.Registry().WriteDword(u"InformationPaneWidth"_s, uint32_t(plRight->width()));
  key.Registry().WriteDword(u"InformationPaneWidthMilliPt"_s,
                            uint32_t(PixelToMilliPtByScale(plRight->width(), ScaleValue(this, 1000) / 1000.0f)));
}

void TStartupScreenFrame::SaveSortInfo()
{
  const TStartupObjectListModel* list = FCurrentObjectList;
  // The recents cannot be sorted, so there is nothing to save for them.
  if (list != FProjectInfoModel && list != FCloudObjectInfoModel)
    return;
  const TListViewColumnSortInfo info = FListViewColumnSortInfoDict.value(list);
  const int columns = int(list->Columns().size());
  const bool isColumn = info.Index >= 0 && info.Index < columns;
  // Without the closure the column has no name to save; the settings are left as they are rather
  // than filled with an empty one.
  if (isColumn && list == FCloudObjectInfoModel && !FObtainSortColumnKeyCallback)
    return;
  TRegistryKey key(SubkeyOf(list));
  if (!key.IsOpen())
    return;
  key.Registry().WriteString(u"SortColumn"_s, isColumn ? ColumnKey(list, info.Index) : u"None"_s);
  key.Registry().WriteString(u"SortOrder"_s, info.Order == sortOrderAscending    ? u"Ascending"_s
                                             : info.Order == sortOrderDescending ? u"Descending"_s
                                                                                 : u"None"_s);
}

void TStartupScreenFrame::SaveColumnWidth(TListView* listView, int column)
{
  const TStartupObjectListModel* list = ModelOf(listView);
  const int columns = int(list->Columns().size());
  // A host's column needs the closure for its name here as well, or widths of different columns
  // would be written under one empty name.
  if (column < 0 || column >= columns || (list != FProjectInfoModel && !FObtainSortColumnKeyCallback))
    return;
  const QString name = ColumnKey(list, column);
  const int width = listView->columnWidth(column);
  {
    TRegistryKey pixels(SubkeyOf(list) + u"\\ColumnWidth"_s);
    if (pixels.IsOpen())
      pixels.Registry().WriteDword(name, uint32_t(width));
  }
  TRegistryKey milliPts(SubkeyOf(list) + u"\\ColumnWidthMilliPt"_s);
  if (milliPts.IsOpen())
    milliPts.Registry().WriteDword(name, uint32_t(PixelToMilliPtByScale(width, ScaleValue(this, 1000) / 1000.0f)));
}

// Drag and drop.

const TCustomDropSource& TStartupScreenFrame::PrepareDropSource()
{
  QList<void*> items;
  QStringList names;
  FDropSource->Files.clear();
  for (TCMBase* object : GetSelectedObjects()) {
    // Groups and projects cannot be copied or dragged from here, so a selection of just these
    // leaves the source empty.
    if (dynamic_cast<TCMVirtualGroup*>(object) || dynamic_cast<TCMProject*>(object))
      continue;
    items.append(object);
    // Objects that are files also offer their path, and each object its name as a line of text, so
    // other programs can take the files or the names.
    if (auto* file = dynamic_cast<TCMFile*>(object))
      FDropSource->Files.append(file->FPath_Cache);
    names.append(object->FName_Cache);
  }
  FDropSource->SetItems(items);
  FDropSource->Text = names.join(u"\r\n"_s);
  return *FDropSource;
}

void TStartupScreenFrame::copyMenuExecute() { PrepareDropSource().CopyToClipboard(); }

void TStartupScreenFrame::ListViewMouseDown(QWidget*, const QPoint& point)
{
  // Records where a press began, unless an object has just been opened. After a double click
  // FDragPoint is (-2, -2): the next press sets (-1, -1) and starts no drag, and the one after it
  // is recorded as usual.
  FDragPoint = FDragPoint.x() > -2 && FDragPoint.y() > -2 ? point : QPoint(-1, -1);
  PrepareDropSource();
}

// Only one plain button drags, from 10 pixels on, and only inside a cloud's folders.
void TStartupScreenFrame::ListViewMouseMove(QWidget* list, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                            const QPoint& point)
{
  if (FDragPoint.x() == -1 || FDragPoint.x() == -2)
    return;
  if ((buttons != Qt::LeftButton && buttons != Qt::RightButton) || modifiers != Qt::NoModifier)
    return;
  // Either direction is enough: a press at (100, 50) and a move to (104, 61) is 11 pixels down, so
  // the drag starts. Under "Recents" there is no current cloud and nothing is dragged.
  if ((qAbs(point.x() - FDragPoint.x()) >= 10 || qAbs(point.y() - FDragPoint.y()) >= 10) && FCurrentViewTarget) {
    // Cleared before the drag runs, so the moves that follow it do not start another from the same
    // press.
    FDragPoint = QPoint(-1, -1);
    FDropSource->Execute(list, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
  }
}

TCMBase* TStartupScreenFrame::ObjectAt(const QPoint& point) const
{
  auto* view = qobject_cast<QAbstractItemView*>(VisibleListControl());
  if (!view)
    return nullptr;
  // The point is in the page's coordinates, while indexAt wants those of the viewport.
  const QModelIndex index = view->indexAt(view->viewport()->mapFrom(this, point));
  const TObjectList* list = view == lvCloudAllProjectsInfo || view == FCloudAllProjectsGridViewFrame->GridView()
                              ? FProjectList.get()
                              : FObjectList.get();
  return index.isValid() && list && index.row() < list->size() ? list->at(index.row()) : nullptr;
}

// Under "Recents" a drop of what the host accepts goes to the host to open; inside a cloud's
// folders the drop lands on the folder or on the project or group under the point.
bool TStartupScreenFrame::DragDropTargetDragOver(const QMimeData* data, const QPoint& point)
{
  // The data has to be read first, as the host's test looks at the drop target and not at the mime
  // data.
  FDragDropTarget->ReadData(data);
  if (!VisibleListControl() && !plIntroView->isVisibleTo(this))
    return false;
  if (!FDropTargetIsValidCallback || !FDropTargetIsValidCallback(FDragDropTarget.get()))
    return false;
  FCurrentDragPoint = point;
  // The timer is started once per drag: starting it again at each move would put off its tick for
  // as long as the pointer moves.
  if (!FDragScrollTimer->isActive()) {
    FLastDragPoint = point;
    FDragScrollTimer->start();
  }
  if (!FCurrentViewTarget)
    return FDropFilesCallback && !FDragDropTarget->Files.isEmpty();
  // A cloud holds projects and no objects of its own, so in the list of projects the drop must hit
  // one of them. Inside a project or group the free space is fine too and means the folder on
  // show.
  const bool cloud = dynamic_cast<TCMCloud*>(CurrentViewBase()) != nullptr;
  return !cloud || ObjectAt(point) != nullptr;
}

void TStartupScreenFrame::DragDropTargetLeave() { FDragScrollTimer->stop(); }

// The pointer has to stay in the band for two ticks before the list scrolls, one line a tick.
void TStartupScreenFrame::DragScrollTimer()
{
  auto* view = qobject_cast<QAbstractItemView*>(VisibleListControl());
  if (view) {
    const QPoint current = view->viewport()->mapFrom(this, FCurrentDragPoint);
    const QPoint last = view->viewport()->mapFrom(this, FLastDragPoint);
    const QSize client = view->viewport()->size();
    constexpr int Band = 16;
    QScrollBar* vertical = view->verticalScrollBar();
    QScrollBar* horizontal = view->horizontalScrollBar();
    // In a view 300 high the lower band starts after 300 - 16 = 284, and both this reading and the
    // last must be below that. The first test gives the upper band precedence in a view so low
    // that the bands overlap.
    if (current.y() >= Band && current.y() > client.height() - Band && last.y() > client.height() - Band)
      vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (current.y() < Band && last.y() < Band)
      vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (current.x() >= Band && current.x() > client.width() - Band && last.x() > client.width() - Band)
      horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (current.x() < Band && last.x() < Band)
      horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
  }
  FLastDragPoint = FCurrentDragPoint;
}

bool TStartupScreenFrame::DragDropTargetDrop(const QMimeData* data, const QPoint& point, bool rightButton)
{
  const bool accepted = DragDropTargetDragOver(data, point);
  // The check before it may have started the scroll timer, so the stop has to come after it and on
  // both outcomes.
  FDragScrollTimer->stop();
  if (!accepted)
    return false;
  // The drag's reading holds all this drop uses, its items and local files; contents offered
  // without a path are not fetched.
  if (!FCurrentViewTarget) {
    // The closure was tested when the drop was accepted, which under "Recents" also asks for at
    // least one file.
    FDropFilesCallback(FDragDropTarget->Files);
    return true;
  }
  return DropCollected(point, true, rightButton);
}

void TStartupScreenFrame::pasteMenuExecute()
{
  FDragDropTarget->PasteFromClipboard();
  // The point (-1, -1) stands for "no point": the paste goes into the folder on show and copies at
  // once, without a menu.
  DropCollected(QPoint(-1, -1), false, false);
}

bool TStartupScreenFrame::IsListReadOnly(QWidget* list) const
{
  auto* view = qobject_cast<QAbstractItemView*>(list);
  // The recents take no drops: their report list is named here and their grid is known by its
  // switched-off editing. No list at all counts as read-only too.
  return !view || view == lvObjectInfo || view->editTriggers() == QAbstractItemView::NoEditTriggers;
}

// What the drop target holds goes onto the project or group under the point, else onto the
// folder on show. A drop (not a paste) offers its choices in the drop menu unless it moves
// objects with the left button onto another place.
bool TStartupScreenFrame::DropCollected(const QPoint& point, bool isDrop, bool rightButton)
{
  QWidget* list = VisibleListControl();
  if (!list || IsListReadOnly(list))
    return false;
  // Handles, paths and the target are kept in members because the menu opened below returns at
  // once, and its entries call DropObjects later. Handles are taken instead of pointers, which is
  // also what the core library wants.
  FDropItems.clear();
  for (void* item : FDragDropTarget->Items)
    FDropItems.append(static_cast<TCMBase*>(item)->CCHandle());
  FDropFiles = FDragDropTarget->Files;
  // A paste has a negative x and so looks for no object under it. An object that is neither a
  // project nor a group cannot take anything, so the folder on show is the target then.
  TCMBase* under = point.x() >= 0 ? ObjectAt(point) : nullptr;
  FDropTargetPlace =
    dynamic_cast<TCMVirtualGroup*>(under) || dynamic_cast<TCMProject*>(under) ? under : CurrentViewBase();
  if (!isDrop) {
    DropObjects(false);
    return true;
  }
  // The plain case of a drag onto another folder moves at once. The right button, files from
  // outside and a drop on the folder on show bring up the menu.
  if (!FDropItems.isEmpty() && !rightButton && FDropTargetPlace != CurrentViewBase()) {
    DropObjects(true);
    return true;
  }
  // Objects dropped on the folder on show are already there, so just copying is offered; files
  // from outside can be moved into it.
  FMoveObjectsMenuItem->setVisible(FDropItems.isEmpty() || FDropTargetPlace != CurrentViewBase());
  FDragDropMenu->popup(mapToGlobal(point));
  return true;
}

// The copy or move runs on a worker with copies of the lists; the lists on show change when the
// core library reports the change.
void TStartupScreenFrame::DropObjects(bool move)
{
  // Nothing to place, no place, or the cloud itself: a cloud takes projects and no objects, so the
  // call ends here.
  if ((FDropItems.isEmpty() && FDropFiles.isEmpty()) || !FDropTargetPlace ||
      dynamic_cast<TCMCloud*>(FDropTargetPlace) || !CCDeverir)
    return;
  // Copies, as the next drop may fill the members anew while the worker still runs.
  const QList<TDeverirHandle> objects = FDropItems;
  const QStringList files = FDropFiles;
  const TDeverirHandle place = FDropTargetPlace->CCHandle();
  // Moving objects onto a group puts them into it by addObjectToVirtualGroup. Copying to a group,
  // and files from outside, go through copyFiles even when the target is a group.
  const bool intoGroup = move && dynamic_cast<TCMVirtualGroup*>(FDropTargetPlace) && !objects.isEmpty();
  DeverirThreadCenter->StartThread([objects, files, place, move, intoGroup] {
    if (intoGroup)
      CCDeverir->addObjectToVirtualGroup(objects, place);
    else
      CCDeverir->copyFiles(objects, files, place, move);
  });
}
