// The connection dialog's settings profiles (ConnectionFormProfiles.h).
#include "shell/ConnectionFormProfiles.h"

#include "core/ColorRoutines.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "engine/CCDeverir.h"
#include "forms/VTFilterFrame.h"
#include "icons/ImageCollections.h"
#include "model/CMServer.h"
#include "model/CMServerSettings.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Lists a connection's settings profiles in a tree and switches the dialog's pages between them.
// Fill reads the profile handles from the server and makes a sorted row for each; a user's change
// of the current row leads to ShowProfile, which saves the pages, binds them to the new settings
// and loads them. Creating, renaming and deleting change the server or the core library first and
// the rows afterwards. FFilling is set while code changes rows or the selection, so that the
// tree's signals are not taken for user actions. FActive and FCloud are cached copies for
// painting, refreshed by ReadActiveSettings.
constexpr int ProfilePaneWidth = 240;
constexpr int ProfileHandleRole = Qt::UserRole + 1;
constexpr int MainProfileRole = Qt::UserRole + 2;

// Gives 0 for an invalid index or a row without a handle; callers treat 0 as no profile.
TDeverirHandle ProfileHandleOf(const QModelIndex& row)
{
  return row.isValid() ? row.data(ProfileHandleRole).value<TDeverirHandle>() : 0;
}

// A profile's row: the main settings sort before every other row, the others by their names in
// natural order.
class TProfileItem final : public QStandardItem {
public:
  using QStandardItem::QStandardItem;
  // A copy made through the base class would be a plain item and lose the ordering below.
  QStandardItem* clone() const override { return new TProfileItem(*this); }
  bool operator<(const QStandardItem& other) const override
  {
    const bool main = data(MainProfileRole).toBool();
    // When just one side is the main row, that side is the smaller, whichever way round they are
    // compared. "Main Profile" so precedes "Alpha" and lands on row 0, which painting, renaming
    // and deleting rely on.
    if (main != other.data(MainProfileRole).toBool())
      return main;
    return CompareTextNatural(text(), other.text()) < 0;
  }
};

// The active profile's row carries "(Active)" after its name in the shadow colour; the first
// row of a cloud's connection carries the cloud's picture after its text.
class TProfileRowDelegate final : public QStyledItemDelegate {
public:
  TProfileRowDelegate(std::function<TDeverirHandle()> active, std::function<bool()> cloud, QObject* parent)
    : QStyledItemDelegate(parent), FActive(std::move(active)), FCloud(std::move(cloud))
  {
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Leaves room for the 16 unit cloud picture even where the font alone would give a lower row.
    size.setHeight(std::max(size.height(), ScaleValue(option.widget, 20)));
    return size;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const TDeverirHandle settings = ProfileHandleOf(index);
    // The first test keeps a row without a handle from matching when no profile is active, as both
    // values would be 0.
    const bool active = settings && settings == FActive();
    // The picture belongs to the connection rather than to a profile, so it is tied to the first
    // row and not to a handle.
    const bool cloud = index.row() == 0 && FCloud();
    if (!active && !cloud) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem row(option);
    initStyleOption(&row, index);
    const QString text = row.text;
    // With the text emptied, the style draws only the background, selection and focus. The text is
    // then drawn by hand, so that the marker and picture can follow right after it.
    row.text.clear();
    const QWidget* widget = row.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
    const QRect cell = style->subElementRect(QStyle::SE_ItemViewItemText, &row, widget);
    const QFontMetrics metrics(row.font);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->save();
    painter->setFont(row.font);
    // The style no longer colours the text, so the selected state has to be handled here.
    painter->setPen(
      row.palette.color(row.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    int x = cell.left();
    painter->drawText(QRect(x, cell.top(), metrics.horizontalAdvance(text), cell.height()), flags, text);
    // From here x is the right end of what has been drawn; each further part starts there and
    // moves it on.
    x += metrics.horizontalAdvance(text);
    if (active) {
      x += metrics.horizontalAdvance(u' ');
      const QString marker = u"("_s + Translate(u"Active"_s) + u")"_s;
      painter->setPen(ColorRefToQColor(clBtnShadow));
      painter->drawText(QRect(x, cell.top(), metrics.horizontalAdvance(marker), cell.height()), flags, marker);
      x += metrics.horizontalAdvance(marker);
    }
    if (cloud) {
      const int size = ScaleValue(widget, 16);
      // The collection draws the picture of the theme in use.
      const QIcon icon = SmallCollectionIcon(ImageIndex16x16::OV_Profile_Cloud);
      // Centred in the row: a height of 20 and a picture of 16 leave 2 above and 2 below. When the
      // row is also active, the picture comes after the marker.
      icon.paint(painter,
                 QRect(x + ScaleValue(widget, 8), row.rect.top() + (row.rect.height() - size) / 2, size, size));
    }
    painter->restore();
  }

private:
  std::function<TDeverirHandle()> FActive;
  std::function<bool()> FCloud;
};

} // namespace

TConnectionFormProfiles::TConnectionFormProfiles(TConnectionFormProfilesHost& host, QObject* parent)
    : QObject(parent), FHost(host)
{
  // Comes first because the button's toggled signal is connected to FPane below.
  CreatePane();
  FNameLabel = new QLabel;
  FNameLabel->setObjectName(u"laProfileName"_s);
  FNameLabel->hide();
  FPaneButton = new QPushButton(Translate(u"Connection Profiles"_s));
  FPaneButton->setObjectName(u"btLeftPanel"_s);
  // Push buttons in a dialog are auto-default, so Enter could otherwise toggle the pane instead of
  // accepting the dialog.
  FPaneButton->setAutoDefault(false);
  FPaneButton->setToolTip(Translate(u"Connection Profile"_s));
  FPaneButton->setCheckable(true);
  FPaneButton->hide();
  connect(FPaneButton, &QPushButton::toggled, FPane, &QWidget::setVisible);
}

void TConnectionFormProfiles::CreatePane()
{
  FPane = new QWidget;
  FPane->setObjectName(u"plLeft"_s);
  FPane->setFixedWidth(ProfilePaneWidth);
  auto* layout = new QVBoxLayout(FPane);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(Translate(u"Connection Profiles"_s));
  title->setObjectName(u"laProfileHeader"_s);
  auto* add = new QPushButton(u"+"_s);
  add->setObjectName(u"btNewProfile"_s);
  add->setToolTip(Translate(u"New Connection Profile"_s));
  header->addWidget(title, 1);
  header->addWidget(add);
  FModel = new QStandardItemModel(this);
  FTree = new TVTFilterFrame;
  FTree->setObjectName(u"vtProfile"_s);
  FTree->SetAlwaysShowTextFilter(true);
  FTree->beTextFilter->setPlaceholderText(Translate(u"Search"_s));
  // An empty query shows every row. Otherwise a row needs a handle and a text that contains the
  // query once uppercased, so case does not matter for ASCII letters.
  FTree->OnTextFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex& row, const QString& upper) {
    if (upper.isEmpty())
      return tvfVisible;
    return ProfileHandleOf(row) && TVTFilterFrame::UpperAscii(row.data().toString()).contains(upper) ? tvfVisible
                                                                                                     : tvfNotVisible;
  };
  TDeverirTreeView* tree = FTree->VTree;
  tree->setModel(FModel);
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(false);
  // The view measures one row and uses its height for all, which fits because the delegate applies
  // the same minimum to each.
  tree->setUniformRowHeights(true);
  tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // The delegate reads the cached members at paint time, so drawing a row takes no access on the
  // server.
  tree->setItemDelegate(new TProfileRowDelegate([this] { return FActive; }, [this] { return FCloud; }, tree));
  tree->installEventFilter(this);
  layout->addLayout(header);
  layout->addWidget(FTree, 1);
  FPane->hide();

  connect(add, &QPushButton::clicked, this, [this] { NewProfile(false); });
  // Only a change made by the user shows a profile; SelectRow and the row updates run with
  // FFilling set and are ignored here.
  connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& row) {
    if (!FFilling && ProfileHandleOf(row))
      ShowProfile(ProfileHandleOf(row));
  });
  connect(tree, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& row) { SetActiveProfile(ProfileHandleOf(row)); });
  // The tree's inline editor writes straight into the item, so a finished rename arrives here with
  // the new text already in the row.
  connect(FModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (FFilling)
      return;
    const TDeverirHandle settings = ProfileHandleOf(item->index());
    const bool renamed = RenameProfile(settings, item->text());
    // Restoring the old name raises itemChanged again; the flag keeps that from being taken for
    // another rename. An accepted name may sort elsewhere, hence the new sort.
    FFilling = true;
    if (renamed)
      FModel->sort(0);
    else
      item->setText(ProfileName(settings));
    FFilling = false;
  });
  connect(tree, &QWidget::customContextMenuRequested, this, &TConnectionFormProfiles::ShowContextMenu);
}

bool TConnectionFormProfiles::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FTree->VTree && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    // The key needs no check for the main row, since DeleteProfile ignores that one. The event is
    // consumed either way.
    DeleteProfile(SelectedSettings());
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// Over a row the menu acts on that row, which becomes the selected one; over empty space there
// is no menu.
void TConnectionFormProfiles::ShowContextMenu(const QPoint& at)
{
  const QModelIndex row = FTree->VTree->indexAt(at);
  const TDeverirHandle settings = ProfileHandleOf(row);
  if (!settings)
    return;
  // SelectRow suppresses the signal that would show the profile, so ShowProfile is called
  // explicitly.
  SelectRow(row);
  ShowProfile(settings);
  const bool isMain = settings == MainSettings();
  auto* menu = new QMenu(FTree->VTree);
  menu->setObjectName(u"PopupProfile"_s);
  // The popup call below returns at once, so the menu must outlive this method; it deletes itself
  // when closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(Translate(u"Set As Active Profile"_s), this, [this, settings] { SetActiveProfile(settings); })
    ->setEnabled(settings != ActiveSettings());
  menu->addSeparator();
  // Needs no captured handle: NewProfile copies the selected row, which is the one just clicked.
  menu->addAction(Translate(u"Duplicate Profile"_s), this, [this] { NewProfile(true); });
  menu->addAction(Translate(u"Delete Profile"_s), this, [this, settings] { DeleteProfile(settings); })
    ->setEnabled(!isMain);
  menu->addSeparator();
  menu->addAction(Translate(u"Rename"_s), this, [this, settings] {
      // The row is looked up when the action runs, because a sort may have moved it. Row 0 is the
      // main profile and -1 means the profile has gone; neither is edited.
      const QModelIndex shown = RowOf(settings);
      if (shown.row() > 0)
        FTree->VTree->edit(shown);
    })->setEnabled(!isMain);
  menu->popup(FTree->VTree->viewport()->mapToGlobal(at));
}

TDeverirHandle TConnectionFormProfiles::MainSettings() const
{
  TCMServer* server = FHost.ProfilesServer();
  if (!server || !server->FCCHandle)
    return 0;
  const TCMReadAccess access(*server);
  return server->getDefaultServerSettings();
}

TDeverirHandle TConnectionFormProfiles::ActiveSettings() const { return FActive; }

void TConnectionFormProfiles::ReadActiveSettings()
{
  // Read before the server check, so the cloud flag is refreshed even when there is no server yet.
  FCloud = FHost.ProfilesBelongToCloud();
  TCMServer* server = FHost.ProfilesServer();
  if (!server || !server->FCCHandle) {
    FActive = 0;
    return;
  }
  const TCMReadAccess access(*server);
  FActive = server->getServerSettings();
}

TDeverirHandle TConnectionFormProfiles::SelectedSettings() const
{
  // Fill leaves earlier rows in the model when profiles are not supported, so the tree's current
  // row must not be used then.
  return FSupported ? ProfileHandleOf(FTree->VTree->currentIndex()) : 0;
}

QString TConnectionFormProfiles::ProfileName(TDeverirHandle settings) const
{
  if (!FHost.ProfilesServer() || !settings)
    return {};
  // The main settings go by a translated label instead of a stored name, which is why AddRow makes
  // their row read-only.
  if (MainSettings() == settings)
    return Translate(u"Main Profile"_s);
  TCMReading<TCMServerSettings> wrapper(settings);
  return wrapper.GetName();
}

QString TConnectionFormProfiles::NameLabelText() const { return FNameLabel->text(); }

void TConnectionFormProfiles::UpdateNameLabel()
{
  const TDeverirHandle shown = FHost.ShownSettings();
  QString text = Translate(u"Profile Name"_s) + u":  "_s + ProfileName(shown);
  if (shown && shown == ActiveSettings())
    text += u" ("_s + Translate(u"Active"_s) + u")"_s;
  FNameLabel->setText(text);
  // The active marker is painted from FActive and is not part of the row's data, so a change of it
  // does not make the tree repaint by itself.
  FTree->VTree->viewport()->update();
}

QStandardItem* TConnectionFormProfiles::AddRow(TDeverirHandle settings)
{
  // The item is completed before it joins the model, so its data and flags raise no itemChanged.
  // It is appended at the end; callers sort afterwards.
  auto* item = new TProfileItem(ProfileName(settings));
  item->setData(QVariant::fromValue(settings), ProfileHandleRole);
  const bool main = settings && settings == MainSettings();
  item->setData(main, MainProfileRole);
  if (!main && settings)
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  else
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  FModel->appendRow(item);
  return item;
}

QModelIndex TConnectionFormProfiles::RowOf(TDeverirHandle settings) const
{
  for (int i = 0; i < FModel->rowCount(); ++i)
    if (ProfileHandleOf(FModel->index(i, 0)) == settings)
      return FModel->index(i, 0);
  // The invalid index has row -1, which DeleteProfile and the Rename action rely on to reject an
  // unknown profile.
  return {};
}

// Makes the row current and brings it into view, without showing its settings.
void TConnectionFormProfiles::SelectRow(const QModelIndex& row)
{
  // The former value is put back rather than cleared, so a call made during a larger update does
  // not end its protection early.
  const bool filling = std::exchange(FFilling, true);
  FTree->VTree->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
  FTree->VTree->scrollTo(row);
  FFilling = filling;
}

void TConnectionFormProfiles::Fill(bool supported, bool newConnection)
{
  FSupported = supported;
  FNewConnection = newConnection;
  const bool shown = supported && !newConnection;
  // Set directly as well as through the button below, because toggled is emitted only when the
  // checked state changes.
  FPane->setVisible(shown);
  FPaneButton->setVisible(supported);
  FPaneButton->setChecked(shown);
  // Comes before the early return, so that the cached values match the current connection even
  // when no rows are filled.
  ReadActiveSettings();
  TCMServer* server = FHost.ProfilesServer();
  if (!supported || !server || !server->FCCHandle)
    return;
  // Clearing the model changes the current row; the flag keeps that from switching the pages.
  FFilling = true;
  FModel->clear();
  QList<TDeverirHandle> profiles;
  {
    // The handles are collected first and this access is released before AddRow, which takes its
    // own through MainSettings.
    const TCMReadAccess access(*server);
    profiles.append(server->getDefaultServerSettings());
    for (uint32_t i = 0; i < server->getServerSettingProfileCount(); ++i)
      profiles.append(server->getServerSettingProfileAtIndex(i));
  }
  for (const TDeverirHandle settings : profiles)
    AddRow(settings);
  FModel->sort(0);
  FFilling = false;
  const QModelIndex active = RowOf(ActiveSettings());
  // Falls back to the main profile's row, first after the sort, when the active settings have no
  // row. The pages are not switched here.
  SelectRow(active.isValid() ? active : FModel->index(0, 0));
  FTree->beTextFilterChange();
  // The list always holds the main settings, so the label appears only when at least one further
  // profile exists.
  FNameLabel->setVisible(profiles.size() > 1);
  UpdateNameLabel();
}

void TConnectionFormProfiles::ShowProfile(TDeverirHandle settings)
{
  // Showing the profile already on the pages would only save and reload the same settings.
  if (!settings || settings == FHost.ShownSettings())
    return;
  // The controls still hold the old profile's values, so they are saved before the pages are bound
  // elsewhere. Binding first would write those values into the new profile.
  FHost.SaveControlsToSettings();
  FHost.BindSettings(settings);
  FHost.LoadControlsFromSettings();
  emit ShownProfileChanged(settings == MainSettings());
  UpdateNameLabel();
}

TDeverirHandle TConnectionFormProfiles::NewProfile(bool duplicateShown)
{
  TCMServer* server = FHost.ProfilesServer();
  if (!server || !server->FCCHandle)
    return 0;
  const TDeverirHandle source = duplicateShown ? SelectedSettings() : MainSettings();
  if (!source)
    return 0;
  // Edits still in the controls are stored before the copy, so a duplicate of the shown profile
  // contains them.
  FHost.SaveControlsToSettings();
  const TDeverirHandle profile = CCDeverir->connFormDuplicateProfile(FHost.ProfilesFormService(), source);
  // A profile the core library did not make has no row.
  if (!profile)
    return 0;
  FFilling = true;
  AddRow(profile);
  FModel->sort(0);
  FFilling = false;
  // Looked up only after the sort, which moves the appended row to its place by name.
  const QModelIndex row = RowOf(profile);
  SelectRow(row);
  ShowProfile(profile);
  // Opens the name editor on the new row; the name typed there goes through the itemChanged
  // handler to RenameProfile.
  FTree->VTree->edit(row);
  FNameLabel->show();
  UpdateNameLabel();
  return profile;
}

bool TConnectionFormProfiles::RenameProfile(TDeverirHandle settings, const QString& name)
{
  // Only the core library's name is changed here. The row is left alone: the itemChanged handler
  // sorts it or restores its text according to the result.
  if (!settings || !CCDeverir->connFormRenameProfile(FHost.ProfilesFormService(), settings, name))
    return false;
  UpdateNameLabel();
  return true;
}

void TConnectionFormProfiles::DeleteProfile(TDeverirHandle settings)
{
  TCMServer* server = FHost.ProfilesServer();
  const QModelIndex row = RowOf(settings);
  // Below 1 covers both the main profile on row 0 and a handle without a row, which gives -1.
  if (!server || !settings || row.row() < 1)
    return;
  bool wasActive = false;
  {
    const TCMReadWriteAccess access(*server);
    if (settings == server->getDefaultServerSettings())
      return;
    // A deleted active profile hands the connection back to its main settings.
    wasActive = settings == server->getServerSettings();
    // The connection is switched to its main settings before the removal, so it never names a
    // removed profile as active.
    if (wasActive)
      server->setActiveServerSettings(server->getDefaultServerSettings());
    server->removeServerSettingProfile(settings);
  }
  // The cached handle may be that of the removed profile, so it is read again before the rows
  // change.
  ReadActiveSettings();
  // Deleting an inactive profile on row 3 selects row 2; deleting the active one selects row 0,
  // now the active row. The check above keeps the row at 1 or more, so the result is never
  // negative.
  const int next = wasActive ? 0 : row.row() - 1;
  // Removing the current row makes the tree pick another. Unguarded, that would call ShowProfile,
  // which first saves the controls into the settings just removed.
  FFilling = true;
  FModel->removeRow(row.row());
  FFilling = false;
  const QModelIndex target = FModel->index(next, 0);
  SelectRow(target);
  // The deleted settings are gone: the pages show the next row's without writing into them.
  if (settings == FHost.ShownSettings()) {
    // Does the work of ShowProfile without its first step, the save.
    FHost.BindSettings(ProfileHandleOf(target));
    FHost.LoadControlsFromSettings();
    emit ShownProfileChanged(ProfileHandleOf(target) == MainSettings());
  } else {
    ShowProfile(ProfileHandleOf(target));
  }
  UpdateNameLabel();
}

void TConnectionFormProfiles::SetActiveProfile(TDeverirHandle settings)
{
  TCMServer* server = FHost.ProfilesServer();
  if (!settings || !server)
    return;
  // The pages' edits are stored before the switch. The profile shown stays the same; only the
  // active one changes.
  FHost.SaveControlsToSettings();
  {
    const TCMReadWriteAccess access(*server);
    server->setActiveServerSettings(settings);
  }
  // Must precede UpdateNameLabel, which takes the "(Active)" suffix from the cached handle and
  // repaints the tree's marker.
  ReadActiveSettings();
  UpdateNameLabel();
}
