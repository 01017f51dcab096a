/*
 * Lists the snippets of one project in a tree and lets the user search, insert, drag, edit, copy,
 * move and delete them. Each row carries a snippet's handle; filter, order and painting look up
 * the registered wrapper by it and read the cached fields. ReloadSnippets brings the rows in line
 * with the project's list and then renews the labels, the filter and the host memo's keywords,
 * while a search or another label only runs ApplySnippetFilter. FSelectedSnippet follows the
 * tree's current row, and the menu and the drag act on it. Fetching and deleting run on workers
 * that take a handle, not a wrapper.
 */
#include "editor/SnippetManagerFrame.h"

#include "editor/EEAutoCompleteMemo.h"
#include "editor/SnippetCloudCopies.h"
#include "editor/SnippetDesignForm.h"

#include "core/CustomDropSource.h"
#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirFetchObjects.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "model/CMBase.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "model/CMProject.h"
#include "model/CMSnippet.h"
#include "model/LvMainColumn.h"
#include "model/SignedInClouds.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int SnippetHandleRole = Qt::UserRole + 1;
constexpr int ProjectHandleRole = TSnippetManagerFrame::ProjectHandleRole;
constexpr int ProjectIndentRole = TSnippetManagerFrame::ProjectIndentRole;
constexpr int ProjectIndentWidth = 16;
constexpr int LocalProjectImage = 128;
constexpr int32_t SnippetKeywordType = 18;
const QString SnippetSettingsKey = u"Software\\Ambervale\\DeverirOrvanta"_s;

// Gives null when the wrapper registered for the handle is no snippet, so callers have to test the
// result.
TCMSnippet* RegisteredSnippet(TDeverirHandle handle) { return dynamic_cast<TCMSnippet*>(ObtainCMBase(handle, false)); }

// Works for rows of the source model and of the filter alike, because the proxy passes the role's
// data through. An invalid index gives 0.
TDeverirHandle HandleOf(const QModelIndex& index)
{
  return index.isValid() ? TDeverirHandle(index.data(SnippetHandleRole).toULongLong()) : 0;
}

QColor SnippetSmallTextColor() { return ThemeQColor(TThemeColor::SnippetSmallText); }

QFont SnippetNameFont(QFont font)
{
  font.setWeight(QFont::DemiBold);
  return font;
}

// A font of 10 points becomes one of 7.
QFont SnippetSmallFont(QFont font)
{
  font.setPointSizeF(font.pointSizeF() * 0.7);
  return font;
}

// A cloud project's own snippet carries the state of its sync over its picture.
int SnippetSyncOverlayImage(const TCMSnippet& snippet)
{
  // -1 stands for no overlay: a snippet outside a cloud, a preset, or a status without a case
  // below. An outdated snippet shares the picture of a ready one.
  if (!snippet.FIsCloudObject_Cache || snippet.FSnippetIsPreset_Cache)
    return -1;
  switch (snippet.FCloudSyncStatus_Cache) {
  case CloudSyncStatusReady:
  case CloudSyncStatusOutdated:
    return ImageIndex32x32::OV_32_Snippet_Ready;
  case CloudSyncStatusPending:
    return ImageIndex32x32::OV_32_Snippet_Pending;
  case CloudSyncStatusConflict:
    return ImageIndex32x32::OV_32_Snippet_Conflict;
  }
  return -1;
}

void SortByOwnOrder(QList<TCMBase*>& objects)
{
  // The sort is stable, so objects that compare as equal keep the order in which they were
  // collected.
  std::ranges::stable_sort(objects, [](TCMBase* a, TCMBase* b) { return a->compareWith(b, loNone) < 0; });
}

// The cloud's projects, in their own order.
QList<TCMBase*> CloudProjects(TCMCloud& cloud)
{
  // The handles are collected under the read access and turned into wrappers after it is released,
  // so that no fetching happens while the cloud is held.
  std::vector<TDeverirHandle> handles;
  {
    const TCMReadAccess access(cloud);
    for (uint32_t i = 0; i < cloud.getChildrenCount(); ++i)
      handles.push_back(cloud.getChildAtIndex(i));
  }
  QList<TCMBase*> projects;
  for (const TDeverirHandle handle : handles)
    if (TCMProject* project = FetchedWrapper<TCMProject>(handle))
      projects.append(project);
  SortByOwnOrder(projects);
  return projects;
}

// A project shared by another user carries its owner's name.
QString ProjectItemText(const TCMProject& project)
{
  // A project "Reports" shared by a user whose full name is "Owner" reads "Reports (Owner)"; with
  // no name known, the project's name stands alone.
  if (project.FCloudProjectIsSharedByOthers_Cache && !project.FCloudOwnerFullName_Cache.isEmpty())
    return project.FName_Cache + u" ("_s + project.FCloudOwnerFullName_Cache + u")"_s;
  return project.FName_Cache;
}

QStandardItem* ProjectItem(const QString& text, TDeverirHandle handle, int image, int indent)
{
  auto* item = new QStandardItem(SmallCollectionIcon(image), text);
  item->setData(QVariant::fromValue(qulonglong(handle)), ProjectHandleRole);
  item->setData(indent, ProjectIndentRole);
  return item;
}

// A cloud's projects stand one level in under its header.
class TProjectItemDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
  {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the left edge moves: a row with indent 1 starts 16 pixels further right, one with
    // indent 0 stays in place.
    option->rect.setLeft(option->rect.left() + index.data(ProjectIndentRole).toInt() * ProjectIndentWidth);
  }
};

// The tree starts the frame's own drag instead of Qt's item drag.
class TSnippetTreeView : public QTreeView {
public:
  TSnippetTreeView(TSnippetManagerFrame* frame, QWidget* parent) : QTreeView(parent), FFrame(frame) {}

protected:
  void startDrag(Qt::DropActions) override
  {
    // The base class is not called, so without a source from the frame no drag begins at all.
    TCustomDropSource* source = FFrame->PrepareDrag();
    if (!source)
      return;
    const Qt::DropAction action = source->Execute(this, Qt::CopyAction);
    // After a drop that copied the snippet, typing should go on in the memo, so it gets the focus
    // if it still takes input.
    if (action == Qt::CopyAction && FFrame->SnippetMemo() && FFrame->SnippetMemo()->isEnabled())
      FFrame->SnippetMemo()->setFocus();
    // The frame keeps the drop source between drags. It is emptied here so that it does not hold
    // on to a snippet wrapper that may go away later.
    source->SetItems({});
    source->Text.clear();
  }

private:
  TSnippetManagerFrame* FFrame;
};

} // namespace

// Row visibility and order follow the frame's rules.
class TSnippetManagerFrame::TRowFilter : public QSortFilterProxyModel {
public:
  explicit TRowFilter(TSnippetManagerFrame* frame) : QSortFilterProxyModel(frame), FFrame(frame) {}
  // Gives the frame a way to renew the filter, since invalidateFilter is a protected member of the
  // Qt class.
  void Refilter() { invalidateFilter(); }

protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override
  {
    return FFrame->RowVisible(HandleOf(sourceModel()->index(row, 0, parent)));
  }
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
  {
    return FFrame->RowLessThan(HandleOf(left), HandleOf(right));
  }

private:
  TSnippetManagerFrame* FFrame;
};

// A row: the name in a title band with the label beside it, the remarks wrapped below.
class TSnippetManagerFrame::TRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    TCMSnippet* snippet = RegisteredSnippet(HandleOf(index));
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // With the text removed, the style paints only the background, the selection and the icon;
    // name, label and remarks are drawn by hand below.
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
    if (!snippet)
      return;
    // The overlay is painted into the rectangle the style used for the icon, so that it covers the
    // picture exactly.
    if (const int overlay = SnippetSyncOverlayImage(*snippet); overlay >= 0 && ImageCollection32x32)
      ImageCollection32x32->Icon(overlay, IsDarkTheme())
        .paint(painter, QApplication::style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &base, base.widget));
    const QRect text = TextRect(option);
    const QFont nameFont = SnippetNameFont(option.font);
    // The title band is the height of the name font plus 8. With a font 15 pixels high it is 23,
    // and the remarks start 4 below it, at 27.
    const int band = 8 + QFontMetrics(nameFont).height();
    painter->save();
    painter->setFont(nameFont);
    painter->setPen(ThemeQColor(TThemeColor::SnippetNameText));
    const QRect nameRect(text.left(), text.top(), text.width(), band);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, snippet->FName_Cache);
    const int nameWidth = QFontMetrics(nameFont).horizontalAdvance(snippet->FName_Cache);
    painter->setFont(SnippetSmallFont(option.font));
    painter->setPen(SnippetSmallTextColor());
    // The label follows the name at a distance of 4 pixels, so its left edge depends on the
    // measured width of the name.
    painter->drawText(nameRect.adjusted(nameWidth + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      SnippetLabelText(snippet->FSnippetLabel_Cache));
    painter->drawText(QRect(text.left(), text.top() + band + 4, text.width(), text.height() - band - 4),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, snippet->FComment_Cache);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The icon's 32 pixels with 8 above and below make 48, the lowest a row gets and the height of
    // one without remarks.
    const int base = 8 + 32 + 8;
    TCMSnippet* snippet = RegisteredSnippet(HandleOf(index));
    if (!snippet || snippet->FComment_Cache.isEmpty())
      return {option.rect.width(), base};
    const int band = 8 + QFontMetrics(SnippetNameFont(option.font)).height();
    const QRect text = TextRect(option);
    // The remarks are measured with the same font, width and wrapping that paint uses; otherwise
    // the row would not fit the drawn text. The large height leaves the measurement practically
    // unlimited, and the width is at least 1 for a very narrow tree.
    const int remarks =
      QFontMetrics(SnippetSmallFont(option.font))
        .boundingRect(QRect(0, 0, std::max(text.width(), 1), 100000), Qt::TextWordWrap, snippet->FComment_Cache)
        .height();
    // With a band of 23 and remarks of 26 the row is 4 + 23 + 26 + 8 = 61 pixels high, of which
    // paint leaves 61 - 27 = 34 to the remarks. With remarks of 12 the sum is 47, and the minimum
    // of 48 applies.
    return {option.rect.width(), std::max(base, 4 + band + remarks + 8)};
  }

private:
  // Right of the 32-pixel image, with the tree's text margin on each side.
  static QRect TextRect(const QStyleOptionViewItem& option)
  {
    const int margin = 4;
    // A size may be asked for before the row has a rectangle. The widget's width stands in for it
    // then, or 300 without a widget.
    const QRect row = option.rect.isValid() && option.rect.width() > 0
                        ? option.rect
                        : QRect(0, 0, option.widget ? option.widget->width() : 300, 48);
    // The text starts at 8 + 32 + 4 = 44 and ends 4 before the right edge, so a row 300 wide
    // leaves 252 for it.
    return row.adjusted(8 + 32 + margin, 0, -margin, 0);
  }
};

TSnippetManagerFrame::TSnippetManagerFrame(QWidget* owner)
    : QWidget(owner), FShowDiffConnTypeSnippets(DeverirOptions.ShowDiffConnTypeSnippets),
      FShowPresetSnippets(DeverirOptions.ShowPresetSnippets), FDropSource(std::make_unique<TCustomDropSource>())
{
  // The controls come first, because the popup menu's cloud copies are given the tree as a
  // constructor argument.
  BuildControls();
  BuildPopupMenu();
}

// Defined here because destroying the unique_ptr needs the complete TCustomDropSource.
TSnippetManagerFrame::~TSnippetManagerFrame() = default;

void TSnippetManagerFrame::BuildControls()
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  cbProjects = new QComboBox(this);
  cbProjects->setObjectName(u"cbProjects"_s);
  cbProjects->setModel(new QStandardItemModel(cbProjects));
  cbProjects->setItemDelegate(new TProjectItemDelegate(cbProjects));
  cbLabels = new QComboBox(this);
  btNewSnippet = new QToolButton(this);
  btNewSnippet->setAutoRaise(true);
  btNewSnippet->setText(u"+"_s);
  btNewSnippet->setToolTip(Translate(u"New Snippet"_s));
  auto* labelRow = new QHBoxLayout;
  labelRow->setContentsMargins(8, 0, 8, 0);
  labelRow->addWidget(cbLabels, 1);
  labelRow->addWidget(btNewSnippet);
  auto* projectRow = new QHBoxLayout;
  projectRow->setContentsMargins(8, 4, 8, 0);
  projectRow->addWidget(cbProjects);
  layout->addLayout(projectRow);
  layout->addLayout(labelRow);

  FRows = new QStandardItemModel(this);
  FFilter = new TRowFilter(this);
  FFilter->setSourceModel(FRows);
  // Qt then does not re-sort and re-filter on each change of the source rows. ReloadSnippets
  // changes many of them in a row and afterwards sorts and filters once.
  FFilter->setDynamicSortFilter(false);
  vtSnippets = new TSnippetTreeView(this, this);
  vtSnippets->setModel(FFilter);
  vtSnippets->setHeaderHidden(true);
  vtSnippets->setRootIsDecorated(false);
  vtSnippets->setUniformRowHeights(false);
  vtSnippets->setIconSize(QSize(32, 32));
  vtSnippets->setItemDelegate(new TRowDelegate(vtSnippets));
  vtSnippets->setDragEnabled(true);
  vtSnippets->setDragDropMode(QAbstractItemView::DragOnly);
  vtSnippets->setSelectionMode(QAbstractItemView::SingleSelection);
  vtSnippets->setContextMenuPolicy(Qt::CustomContextMenu);
  vtSnippets->header()->setStretchLastSection(true);
  layout->addWidget(vtSnippets, 1);

  beTextFilter = new QLineEdit(this);
  beTextFilter->setPlaceholderText(Translate(u"Search"_s));
  beTextFilter->setClearButtonEnabled(true);
  beTextFilter->installEventFilter(this);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(7, 4, 4, 4);
  searchRow->addWidget(beTextFilter);
  layout->addLayout(searchRow);

  connect(beTextFilter, &QLineEdit::textChanged, this, &TSnippetManagerFrame::ApplySnippetFilter);
  // The activated signal comes from a choice of the user only, so FillProjects can set the current
  // row without switching the project.
  connect(cbProjects, &QComboBox::activated, this, &TSnippetManagerFrame::cbProjectsChange);
  connect(cbLabels, &QComboBox::currentIndexChanged, this, &TSnippetManagerFrame::ApplySnippetFilter);
  connect(btNewSnippet, &QToolButton::clicked, this, [this] { DesignSnippet(0, false); });
  // The selection model belongs to the model set above: a later setModel would bring a new one and
  // leave this connection behind.
  connect(vtSnippets->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { FSelectedSnippet = SnippetAt(current); });
  connect(vtSnippets, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& index) { InsertIntoHost(SnippetAt(index)); });
  connect(vtSnippets, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = vtSnippets->indexAt(at);
    if (index.isValid())
      vtSnippets->setCurrentIndex(index);
    PreparePopup(SnippetAt(index));
    PopupSnippet->popup(vtSnippets->viewport()->mapToGlobal(at));
  });
}

void TSnippetManagerFrame::BuildPopupMenu()
{
  PopupSnippet = new QMenu(this);
  miResolveConflict = PopupSnippet->addAction(Translate(u"Resolve Conflict"_s));
  miResolveConflictSeparator = PopupSnippet->addSeparator();
  miDesignSnippet = PopupSnippet->addAction(Translate(u"Edit Snippet"_s) + u"..."_s);
  miNewSnippet = PopupSnippet->addAction(Translate(u"New Snippet"_s) + u"..."_s);
  miDeleteSnippet = PopupSnippet->addAction(Translate(u"Delete Snippet"_s));
  miDuplicateSnippet = PopupSnippet->addAction(Translate(u"Duplicate Snippet"_s) + u"..."_s);
  FCopyToMenu = new QMenu(Translate(u"Copy Snippet To"_s), PopupSnippet);
  FMoveToMenu = new QMenu(Translate(u"Move Snippet To"_s), PopupSnippet);
  miCopySnippetTo = PopupSnippet->addMenu(FCopyToMenu);
  miMoveSnippetTo = PopupSnippet->addMenu(FMoveToMenu);
  FCloudCopies = new TSnippetCloudCopies(vtSnippets, this);
  N1 = PopupSnippet->addSeparator();
  miShowDiffConnTypeSnippet = PopupSnippet->addAction(Translate(u"Show Snippets For Other Database Type"_s));
  miShowPresetSnippet = PopupSnippet->addAction(Translate(u"Show Preset Snippets"_s));
  N2 = PopupSnippet->addSeparator();
  miRefresh = PopupSnippet->addAction(Translate(u"Refresh"_s));
  miShowDiffConnTypeSnippet->setCheckable(true);
  miShowPresetSnippet->setCheckable(true);
  // Each popup shows what applies: a conflict for a cloud project's snippet in conflict, copies
  // and moves to a project while a cloud account is signed in.
  for (QAction* cloudOnly : {miResolveConflict, miResolveConflictSeparator, miCopySnippetTo, miMoveSnippetTo})
    cloudOnly->setVisible(false);
  connect(miDesignSnippet, &QAction::triggered, this, [this] {
    if (FSelectedSnippet)
      DesignSnippet(FSelectedSnippet->FCCHandle, false);
  });
  connect(miDuplicateSnippet, &QAction::triggered, this, [this] {
    if (FSelectedSnippet)
      DesignSnippet(FSelectedSnippet->FCCHandle, true);
  });
  connect(miNewSnippet, &QAction::triggered, this, [this] { DesignSnippet(0, false); });
  connect(miDeleteSnippet, &QAction::triggered, this, &TSnippetManagerFrame::miDeleteSnippetClick);
  connect(miResolveConflict, &QAction::triggered, this, &TSnippetManagerFrame::miResolveConflictClick);
  connect(miRefresh, &QAction::triggered, this, &TSnippetManagerFrame::miRefreshClick);
  connect(miShowPresetSnippet, &QAction::triggered, this, &TSnippetManagerFrame::miShowPresetSnippetClick);
  connect(miShowDiffConnTypeSnippet, &QAction::triggered, this, &TSnippetManagerFrame::miShowDiffConnTypeSnippetClick);
}

bool TSnippetManagerFrame::eventFilter(QObject* watched, QEvent* event)
{
  // Escape clears a search that has text and is used up by that. With an empty field it goes on to
  // the normal handling, so it can still act on the surrounding window.
  if (watched == beTextFilter && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !beTextFilter->text().isEmpty()) {
    beTextFilter->clear();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TSnippetManagerFrame::SetConnType(TCCConnType value)
{
  FConnType = value;
  // The type decides which labels, rows and keywords apply, so the whole list is brought up to
  // date and not only the filter.
  ReloadSnippets();
}

void TSnippetManagerFrame::SetProject(TCMProject* project)
{
  if (project == FCMProject)
    return;
  // The project is recorded even when nothing can be fetched. The rows are not touched here; they
  // follow when ReloadSnippets runs.
  FCMProject = project;
  if (!project || !DeverirThreadCenter || !CCDeverirFetchObjects)
    return;
  // The handle is read on this thread, so that the worker does not touch the wrapper.
  const TDeverirHandle handle = project->FCCHandle;
  DeverirThreadCenter->StartThread([handle] { CCDeverirFetchObjects->fetchSnippets(handle); });
}

void TSnippetManagerFrame::PrepareShow()
{
  FillProjects();
  // Without a signed-in cloud the project is the only one to choose: the combo stays hidden.
  cbProjects->setVisible(cbProjects->count() > 1);
  if (TCMContext* context = Context(); TSnippetCloudCopies::AnySignedIn(context))
    FCloudCopies->FetchProjects(context);
  // Blocked because refilling would otherwise run the filter for each change of the current entry.
  // Index 0 means no restriction by label, as RowVisible reads it.
  const QSignalBlocker blocker(cbLabels);
  cbLabels->clear();
  cbLabels->addItem(Translate(u"All Labels"_s));
  cbLabels->setCurrentIndex(0);
}

void TSnippetManagerFrame::FillProjects()
{
  const QSignalBlocker blocker(cbProjects);
  auto* items = static_cast<QStandardItemModel*>(cbProjects->model());
  items->clear();
  TCMContext* context = Context();
  // The frame's own project serves as the local one when there is no context; with neither, the
  // combo box stays empty.
  TDeverirHandle local = FCMProject ? FCMProject->FCCHandle : 0;
  if (context) {
    const TCMReadAccess access(*context);
    local = context->LocalProject();
  }
  if (!local)
    return;
  items->appendRow(ProjectItem(Translate(u"Workspace Connections"_s), local, LocalProjectImage, 0));
  QList<TCMBase*> clouds;
  for (const TSignedInCloud& signedIn : SignedInClouds(context))
    if (auto* cloud = FetchedWrapper<TCMCloud>(signedIn.Handle))
      clouds.append(cloud);
  SortByOwnOrder(clouds);
  for (TCMBase* cloud : clouds) {
    const QList<TCMBase*> projects = CloudProjects(*static_cast<TCMCloud*>(cloud));
    // A cloud without projects gets no header. The finished list reads, for example: local
    // project, header, its projects one level in, next header.
    if (projects.isEmpty())
      continue;
    // The header only names its cloud: it cannot be chosen.
    QStandardItem* header = ProjectItem(cloud->FDisplayName_Cache, 0, -1, 0);
    header->setFlags(Qt::NoItemFlags);
    items->appendRow(header);
    for (TCMBase* project : projects)
      items->appendRow(ProjectItem(ProjectItemText(*static_cast<TCMProject*>(project)), project->FCCHandle,
                                   project->GetImageIndex(), 1));
  }
  const TDeverirHandle chosen = FCMProject ? FCMProject->FCCHandle : 0;
  cbProjects->setCurrentIndex(cbProjects->findData(QVariant::fromValue(qulonglong(chosen)), ProjectHandleRole));
}

void TSnippetManagerFrame::cbProjectsChange(int index)
{
  const TDeverirHandle handle = TDeverirHandle(cbProjects->itemData(index, ProjectHandleRole).toULongLong());
  // A header carries handle 0 and is ignored, as is an object that turns out to be no project.
  if (auto* project = handle ? dynamic_cast<TCMProject*>(ObtainCMBase(handle, true)) : nullptr)
    SetProject(project);
}

void TSnippetManagerFrame::ReloadSnippets()
{
  if (!FCMProject)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Compares the rows with the project's list instead of building them anew, so that surviving
  // rows keep their place in the tree and the selection. With rows A, B, C and a project of B and
  // D, D is appended as row 3, while A and C stay behind in this map and are removed as rows 2 and
  // 0.
  std::map<TDeverirHandle, int> rows;
  for (int row = 0; row < FRows->rowCount(); ++row)
    rows.emplace(HandleOf(FRows->index(row, 0)), row);
  QStringList labels;
  {
    const auto locked = FCMProject->SnippetList().LockList();
    for (const TDeverirHandle handle : locked.Items()) {
      // erase returns 1 for a handle that already has a row and takes it off the map; a return of
      // 0 means the snippet is new and needs a row.
      if (!rows.erase(handle)) {
        auto* item = new QStandardItem;
        item->setData(QVariant::fromValue(qulonglong(handle)), SnippetHandleRole);
        item->setEditable(false);
        FRows->appendRow(item);
      }
      TCMSnippet* snippet = RegisteredSnippet(handle);
      if (!snippet || snippet->FSnippetLabel_Cache.isEmpty())
        continue;
      const TCCConnType type = snippet->FSnippetConnType_Cache;
      // For MongoDB and Redis only their own snippets give labels. For other types everything but
      // those two does, so a MySQL frame takes the label of a PostgreSQL snippet but not of a
      // Redis one.
      const bool sameFamily =
        FConnType == ccMONGODB || FConnType == ccREDIS ? type == FConnType : type != ccMONGODB && type != ccREDIS;
      if ((FShowDiffConnTypeSnippets || sameFamily) &&
          !labels.contains(snippet->FSnippetLabel_Cache, Qt::CaseInsensitive))
        labels.append(snippet->FSnippetLabel_Cache);
    }
  }
  // Rows of snippets that left the project go, from the last row so that the row numbers hold.
  std::vector<int> gone;
  for (const auto& [handle, row] : rows)
    gone.push_back(row);
  std::ranges::sort(gone, std::greater<>());
  for (const int row : gone)
    FRows->removeRow(row);
  // Each row is refreshed, not just the new ones, because the name, type or preset flag of a known
  // snippet may have changed since the last load.
  for (int row = 0; row < FRows->rowCount(); ++row) {
    QStandardItem* item = FRows->item(row);
    TCMSnippet* snippet = RegisteredSnippet(HandleOf(item->index()));
    item->setText(snippet ? snippet->FName_Cache : QString());
    item->setIcon(
      snippet && ImageCollection32x32
        ? ImageCollection32x32->Icon(
            SnippetImageIndex(snippet->FSnippetConnType_Cache, snippet->FSnippetIsPreset_Cache), IsDarkTheme())
        : QIcon());
  }
  // The order depends on cached fields the model does not watch, so it has to be asked for after
  // the rows are refreshed.
  FFilter->sort(0);
  labels.sort(Qt::CaseInsensitive);
  {
    // The filter runs once below, after the box is complete; signals during the refill would run
    // it on half a list.
    const QSignalBlocker blocker(cbLabels);
    const QString chosen = cbLabels->currentText();
    cbLabels->clear();
    cbLabels->addItem(Translate(u"All Labels"_s));
    cbLabels->addItems(labels);
    // The user's label stays chosen if it still exists. Otherwise the box falls back to all
    // labels, so that the tree is not filtered by a label that is gone.
    const int again = cbLabels->findText(chosen);
    cbLabels->setCurrentIndex(again < 0 ? 0 : again);
  }
  ApplySnippetFilter();
  UpdateSnippetKeywords();
  // Answers the setOverrideCursor at the top. Qt stacks override cursors, so this pair may run
  // inside that of a caller such as miShowDiffConnTypeSnippetClick.
  QApplication::restoreOverrideCursor();
}

bool TSnippetManagerFrame::MatchesConnType(TCCConnType snippetConnType) const
{
  if (int32_t(snippetConnType) > 15)
    return false;
  // MongoDB and Redis match only themselves, without the general snippets. A MySQL frame matches
  // ccUnknown and ccMYSQL, but not ccMARIADB.
  if (FConnType == ccMONGODB || FConnType == ccREDIS)
    return snippetConnType == FConnType;
  return snippetConnType == ccUnknown || snippetConnType == FConnType;
}

bool TSnippetManagerFrame::RowVisible(TDeverirHandle handle) const
{
  TCMSnippet* snippet = RegisteredSnippet(handle);
  // A row whose wrapper is no longer registered is hidden until ReloadSnippets settles whether it
  // stays.
  if (!snippet)
    return false;
  const QString search = beTextFilter->text();
  // The search looks in the name and the remarks, but not in the code or the label.
  const bool found = search.isEmpty() || snippet->FName_Cache.contains(search, Qt::CaseInsensitive) ||
                     snippet->FComment_Cache.contains(search, Qt::CaseInsensitive);
  const bool labelled = cbLabels->currentIndex() <= 0 || snippet->FSnippetLabel_Cache == cbLabels->currentText();
  // The tests are joined: a row must pass the search, the label, the type and the preset switch.
  // The type is not tested while other types are shown.
  return found && labelled && (FShowDiffConnTypeSnippets || MatchesConnType(snippet->FSnippetConnType_Cache)) &&
         (FShowPresetSnippets || !snippet->FSnippetIsPreset_Cache);
}

bool TSnippetManagerFrame::RowLessThan(TDeverirHandle left, TDeverirHandle right) const
{
  TCMSnippet* a = RegisteredSnippet(left);
  TCMSnippet* b = RegisteredSnippet(right);
  // A row without a snippet sorts behind those with one, and two such rows count as equal. A
  // comparison that called each smaller than the other would break the sort.
  if (!a || !b)
    return a && !b;
  // The first field that differs decides: name, then label, then remarks. The connection type and
  // the path settle what is still equal.
  for (const auto& [x, y] :
       {std::pair{a->FName_Cache, b->FName_Cache}, std::pair{a->FSnippetLabel_Cache, b->FSnippetLabel_Cache},
        std::pair{a->FComment_Cache, b->FComment_Cache}})
    if (const int order = CompareTextNatural(x, y))
      return order < 0;
  if (a->FSnippetConnType_Cache != b->FSnippetConnType_Cache)
    return a->FSnippetConnType_Cache < b->FSnippetConnType_Cache;
  return CompareTextNatural(a->FPath_Cache, b->FPath_Cache) < 0;
}

void TSnippetManagerFrame::ApplySnippetFilter()
{
  FFilter->Refilter();
  // The filter may have taken the current row away, so the selection is read again; otherwise the
  // menu and the drag would act on a snippet that is no longer current.
  FSelectedSnippet = SnippetAt(vtSnippets->currentIndex());
}

void TSnippetManagerFrame::UpdateSnippetKeywords()
{
  if (!FSnippetMemo)
    return;
  QList<TEEAutoCompleteKeyword> keywords;
  // Goes through the source rows and not the filtered ones, so completion in the memo does not
  // depend on the search text, the chosen label or the preset switch.
  for (int row = 0; row < FRows->rowCount(); ++row) {
    TCMSnippet* snippet = RegisteredSnippet(HandleOf(FRows->index(row, 0)));
    // Snippets for other database types are left out here even while the tree shows them.
    if (!snippet || !MatchesConnType(snippet->FSnippetConnType_Cache))
      continue;
    TEEAutoCompleteKeyword keyword;
    keyword.WordType = SnippetKeywordType;
    keyword.Name = snippet->FName_Cache.toUtf8();
    keyword.InsertString = snippet->FText_Cache.toUtf8();
    keyword.SubInfo = snippet->FSnippetLabel_Cache.toUtf8();
    keyword.Comment = snippet->FComment_Cache.toUtf8();
    for (const TCMSnippetRange& range : snippet->CachedPlaceholderRanges())
      keyword.Placeholders.append({range.Location, range.Length});
    keywords.append(keyword);
  }
  FSnippetMemo->AddAutoCompleteKeywords(EESnippetList, keywords);
}

QStringList TSnippetManagerFrame::ObtainSnippetLabels()
{
  QStringList labels;
  if (!FCMProject)
    return labels;
  // The lock is held while the handles are walked, since the list may change on another thread
  // during a fetch.
  const auto locked = FCMProject->SnippetList().LockList();
  for (const TDeverirHandle handle : locked.Items())
    if (TCMSnippet* snippet = RegisteredSnippet(handle); snippet && !labels.contains(snippet->FSnippetLabel_Cache))
      labels.append(snippet->FSnippetLabel_Cache);
  labels.sort(Qt::CaseInsensitive);
  return labels;
}

void TSnippetManagerFrame::DesignSnippet(TDeverirHandle objectHandle, bool isDuplicate)
{
  OpenDesigner(objectHandle, isDuplicate, nullptr);
}

void TSnippetManagerFrame::NewSnippetFromString(const QString& text) { OpenDesigner(0, false, &text); }

void TSnippetManagerFrame::OpenDesigner(TDeverirHandle objectHandle, bool isDuplicate, const QString* code)
{
  TSnippetDesignForm designer(this);
  // Type and filter have to be set before PrepareShowLibCC, which fills the list of database types
  // from them.
  designer.SetConnType(FConnType);
  designer.SetFilterConnType(!FShowDiffConnTypeSnippets);
  try {
    // The labels are added while the designer has no wrapper yet, so the signals this sets off
    // cannot write a label into the snippet.
    designer.cbLabel->addItems(ObtainSnippetLabels());
    if (code)
      designer.SetInitialCode(*code);
    designer.PrepareShowLibCC(objectHandle, FCMProject ? FCMProject->FCCHandle : 0, isDuplicate);
    // PrepareShowLibCC returns while the worker is still loading. The event loop of exec delivers
    // the result, so the dialog appears busy and fills afterwards.
    designer.exec();
  } catch (const std::exception& error) {
    WShowError(QString::fromUtf8(error.what()));
  }
}

QList<TCMSnippet*> TSnippetManagerFrame::VisibleSnippets() const
{
  QList<TCMSnippet*> snippets;
  // Walks the proxy, so the snippets come in the order in which the tree shows them.
  for (int row = 0; row < FFilter->rowCount(); ++row)
    snippets.append(SnippetAt(FFilter->index(row, 0)));
  return snippets;
}

TCMSnippet* TSnippetManagerFrame::SnippetAt(const QModelIndex& index) const
{
  return RegisteredSnippet(HandleOf(index));
}

void TSnippetManagerFrame::PreparePopup(TCMSnippet* popupSnippet)
{
  FPopupSnippet = popupSnippet;
  // True only if the menu was opened on the current row; a click on the empty area leaves just the
  // general entries.
  const bool onSelection = FPopupSnippet && FPopupSnippet == FSelectedSnippet;
  // Set from the fields each time, so the check marks are right even if the fields changed without
  // the menu.
  miShowDiffConnTypeSnippet->setChecked(FShowDiffConnTypeSnippets);
  miShowPresetSnippet->setChecked(FShowPresetSnippets);
  miDesignSnippet->setVisible(onSelection);
  miDuplicateSnippet->setVisible(onSelection);
  // A preset can be opened, which shows it read-only, and duplicated, but not deleted.
  miDeleteSnippet->setVisible(onSelection && !FPopupSnippet->FSnippetIsPreset_Cache);
  const bool inConflict = onSelection && FPopupSnippet->FIsCloudObject_Cache &&
                          FPopupSnippet->FCloudSyncStatus_Cache == CloudSyncStatusConflict;
  miResolveConflict->setVisible(inConflict);
  miResolveConflictSeparator->setVisible(inConflict);
  TCMContext* context = Context();
  const bool toCloud =
    onSelection && !FPopupSnippet->FSnippetIsPreset_Cache && TSnippetCloudCopies::AnySignedIn(context);
  miCopySnippetTo->setVisible(toCloud);
  miMoveSnippetTo->setVisible(toCloud);
  if (!toCloud)
    return;
  const QString name = FPopupSnippet->FName_Cache;
  // A snippet of a cloud project may come back among the user's own snippets; no snippet is
  // offered its own project.
  TDeverirHandle local = 0;
  if (context) {
    const TCMReadAccess access(*context);
    local = context->LocalProject();
  }
  const QString ownUuid = FCMProject ? FCMProject->FCloudProjectUUID_Cache : QString();
  // The snippet already is in the local project, so the 0 keeps that project out of both menus.
  if (FCMProject && FCMProject->FCCHandle == local)
    local = 0;
  FCloudCopies->FillMenu(FCopyToMenu, false, FPopupSnippet->FCCHandle, name, local, ownUuid, FOwnerFormID);
  FCloudCopies->FillMenu(FMoveToMenu, true, FPopupSnippet->FCCHandle, name, local, ownUuid, FOwnerFormID);
  // The projects may have changed on the service: the next menu offers them as they are now.
  FCloudCopies->FetchProjects(context);
}

TCMContext* TSnippetManagerFrame::Context() const { return SnippetCloudContext(); }

TCustomDropSource* TSnippetManagerFrame::PrepareDrag()
{
  // The drag is meant for the memo, so without one that takes input, or without a selection, none
  // is started.
  if (!FSnippetMemo || !FSnippetMemo->isEnabled() || !FSelectedSnippet)
    return nullptr;
  FDropSource->Files.clear();
  // The same source is used for each drag: files are cleared, and text and item are replaced with
  // those of the current snippet. The frame stays the owner of the returned pointer.
  FDropSource->Text = FSelectedSnippet->FText_Cache;
  FDropSource->SetItems({static_cast<TCMBase*>(FSelectedSnippet)});
  return FDropSource.get();
}

void TSnippetManagerFrame::InsertIntoHost(TCMSnippet* snippet)
{
  if (!snippet || !FSnippetMemo || !FSnippetMemo->isEnabled())
    return;
  FSnippetMemo->InsertSnippet(snippet, FSnippetMemo->GetCurrentPosition(), true);
  FSnippetMemo->setFocus();
}

void TSnippetManagerFrame::miResolveConflictClick()
{
  if (FSelectedSnippet)
    ShowSnippetConflictBox(this, FSelectedSnippet->FCCHandle);
}

void TSnippetManagerFrame::miDeleteSnippetClick()
{
  // The menu hides this entry for presets; the handler tests it again, so that no other way of
  // triggering the action deletes one.
  if (!FSelectedSnippet || FSelectedSnippet->FSnippetIsPreset_Cache)
    return;
  const QString question = Translate(u"Are you sure you want to delete \"%s\"?"_s);
  // The name is put in after translation, so the translated text has to keep its %s.
  if (WConfirmDelete(QString(question).replace(u"%s"_s, FSelectedSnippet->FName_Cache)) != mrOk)
    return;
  const TDeverirHandle handle = FSelectedSnippet->FCCHandle;
  // Deletes on a worker and leaves the tree alone. The row goes when ReloadSnippets no longer
  // finds the handle in the project's list.
  DeverirThreadCenter->StartThread([handle] { CCDeverir->deleteObject(handle, false, 0); });
}

void TSnippetManagerFrame::miRefreshClick()
{
  if (!FCMProject || !DeverirThreadCenter)
    return;
  const TDeverirHandle handle = FCMProject->FCCHandle;
  DeverirThreadCenter->StartThread([handle] { CCDeverirFetchObjects->fetchSnippets(handle); });
}

// Stores the opposite of the frame's fields: with presets shown, "HidePresetSnippets" is written
// as 0. If the key cannot be opened, nothing is written and the switch holds only for the running
// program.
void TSnippetManagerFrame::WriteHiddenOption(const QString& name, bool hidden)
{
  TDeverirRegistry registry;
  if (registry.OpenKey(SnippetSettingsKey, true)) {
    registry.WriteDword(name, hidden ? 1 : 0);
    registry.CloseKey();
  }
}

void TSnippetManagerFrame::miShowPresetSnippetClick()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FShowPresetSnippets = !FShowPresetSnippets;
  DeverirOptions.ShowPresetSnippets = FShowPresetSnippets;
  // The rows already include presets and only their visibility changes, so filtering again is
  // enough.
  ApplySnippetFilter();
  QApplication::restoreOverrideCursor();
  WriteHiddenOption(u"HidePresetSnippets"_s, !FShowPresetSnippets);
}

void TSnippetManagerFrame::miShowDiffConnTypeSnippetClick()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FShowDiffConnTypeSnippets = !FShowDiffConnTypeSnippets;
  DeverirOptions.ShowDiffConnTypeSnippets = FShowDiffConnTypeSnippets;
  // Unlike the preset switch, this one also changes which labels are offered, so the list is
  // reloaded.
  ReloadSnippets();
  QApplication::restoreOverrideCursor();
  WriteHiddenOption(u"HideDiffConnTypeSnippets"_s, !FShowDiffConnTypeSnippets);
}
