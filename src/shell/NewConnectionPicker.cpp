/*
 * Lets the user pick what kind of connection to create, then shows the matching editor in the same
 * dialog. PrepareShow builds one set of tile buttons for the use case; the icon grid and the tree
 * are two views of those same objects, and FSelectedButton is the selection both follow. Filter
 * boxes and search text meet in ApplyFilters, which hides tiles, lays out the grid again and
 * repairs the selection. GoNext opens an editor from the selected tile or sends a typed URI to the
 * core library, whose answer returns as a notification. A saved editor ends the dialog and updates
 * the recents in the registry.
 */
#include "shell/NewConnectionPicker.h"

#include "shell/ConnectionEditorHost.h"
#include "shell/ConnectionPickerControls.h"
#include "shell/ConnectionURIPanel.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "engine/CCDeverir.h"
#include "forms/EnableDisableBookmark.h"
#include "forms/WDialogs.h"
#include "model/CONotificationCenter.h"

#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "core/Localization.h"
#include "icons/ImageCollections.h"
#include "model/CMProject.h"
#include "model/ConnectionChoiceKeys.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Number of recents SaveRecent writes, the newest included.
constexpr int MaxRecents = 5;
// Quiet time after the last change in the search box before the filter runs.
constexpr int SearchDelayMs = 300;
constexpr int PickerImageIndex = 128;
constexpr int TileTop = 8, SectionLabelLeft = 16, TilesLeft = 24, TilesRight = 24, MinColumnGap = 4, RowGap = 8;
// Holds a raw TConnectionButton pointer on the tree items that stand for a tile. Headers and
// vendor groups leave it unset, so a null value is how the code tells them from tiles. When tiles
// are deleted the tree has to be rebuilt, or its items would point at freed buttons.
constexpr int TileButtonRole = Qt::UserRole + 1;
// Marks the two section headers, Recents and All, which exist only while there are recents.
constexpr int HeaderRole = Qt::UserRole + 2;

QString ConnectionKey() { return ProductKey + u"\\Connection"_s; }
QString RecentsKey() { return ConnectionKey() + u"\\Recents"_s; }

// Folds only a to z, by subtracting 32 from the code: "sql-ü" becomes "SQL-ü". Other letters stay
// as they are, so a search for them is case-sensitive.
QString UpperAscii(const QString& text)
{
  QString upper = text;
  for (QChar& c : upper)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - 32);
  return upper;
}

// Matches anywhere inside a keyword, so "GRE" finds "Postgres". The keyword is folded here but
// upperText must already have been through UpperAscii. A button with no keywords gives false even
// for an empty text, which is why callers test for an empty search first.
bool HasKeyword(const TConnectionButton* button, const QString& upperText)
{
  const QStringList words = button->Keywords();
  return std::ranges::any_of(words, [&](const QString& word) { return UpperAscii(word).contains(upperText); });
}

} // namespace

// The handler named here is the one the constructor passes to addObserver as a string, so a rename
// has to change both.
DEVERIR_NOTIFICATION_TABLE(TConnectionDialogForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TConnectionDialogForm, OnRequestOpenConnectionForm))

TConnectionDialogForm::TConnectionDialogForm(TConnectionEditorFactory& editors, QWidget* owner)
    : TBaseForm(owner), FEditors(editors)
{
  BuildLayout();
  SetLocalization();
  resize(900, 700);
  SetFitsScreenOnShow(true);
  if (CONotificationCenter)
    CONotificationCenter->addObserver(this, this, u"OnRequestOpenConnectionForm"_s, u"RequestOpenConnectionForm"_s, 0,
                                      nullptr);
}

// Takes the dialog off the notification center, which would otherwise keep a pointer to a
// destroyed observer. The center is tested for null here just as in the constructor.
TConnectionDialogForm::~TConnectionDialogForm()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

// Creates the fixed widgets and their connections; tiles and filter boxes come later from
// PrepareShow, once the use case is known. The picker (plMain) and the editor host share the space
// above the button row, and one of them is hidden while the other is in use.
void TConnectionDialogForm::BuildLayout()
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  plMain = new QWidget(this);
  auto* main = new QHBoxLayout(plMain);
  main->setContentsMargins(0, 0, 0, 0);
  plConnLeft = new QWidget(plMain);
  plConnLeft->setFixedWidth(232);
  laFilterConnType = new QLabel(plConnLeft);
  laFilterVendor = new QLabel(plConnLeft);
  main->addWidget(plConnLeft);
  auto* right = new QVBoxLayout();
  auto* top = new QHBoxLayout();
  laMsgSelectConnType = new QLabel(plMain);
  beSearch = new QLineEdit(plMain);
  beSearch->setClearButtonEnabled(true);
  btIconView = new QToolButton(plMain);
  btListView = new QToolButton(plMain);
  for (QToolButton* button : {btIconView, btListView}) {
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setFixedSize(24, 24);
  }
  btIconView->setIcon(QIcon::fromTheme(u"view-list-icons"_s));
  btListView->setIcon(QIcon::fromTheme(u"view-list-details"_s));
  top->addWidget(laMsgSelectConnType, 1);
  top->addWidget(btIconView);
  top->addWidget(btListView);
  top->addWidget(beSearch);
  right->addLayout(top);
  FViews = new QStackedWidget(plMain);
  FConnScrollBox = new QScrollArea(FViews);
  FConnScrollBox->setFrameShape(QFrame::NoFrame);
  FConnScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  plConnScrollContent = new QWidget();
  plConnScrollContent->setContextMenuPolicy(Qt::CustomContextMenu);
  laConnRecents = new QLabel(plConnScrollContent);
  laConnAll = new QLabel(plConnScrollContent);
  plConnSeparator = new QFrame(plConnScrollContent);
  plConnSeparator->setFrameShape(QFrame::HLine);
  laNoItems = new QLabel(plConnScrollContent);
  laNoItems->setAlignment(Qt::AlignCenter);
  QFont noItems = laNoItems->font();
  noItems.setPointSize(10);
  laNoItems->setFont(noItems);
  laNoItems->setStyleSheet(u"color: #ACACAC"_s);
  // The scroll area takes ownership of the content widget but does not resize it, as
  // widgetResizable stays off. LayoutButtons therefore sets its size by hand.
  FConnScrollBox->setWidget(plConnScrollContent);
  FViews->addWidget(FConnScrollBox);
  FConnTree = new QTreeWidget(FViews);
  FConnTree->setHeaderHidden(true);
  FViews->addWidget(FConnTree);
  right->addWidget(FViews, 1);
  main->addLayout(right, 1);
  layout->addWidget(plMain, 1);

  plEditorHost = new QWidget(this);
  auto* editorLayout = new QVBoxLayout(plEditorHost);
  editorLayout->setContentsMargins(0, 0, 0, 0);
  plEditorHost->hide();
  layout->addWidget(plEditorHost, 1);

  auto* bottom = new QHBoxLayout();
  bottom->setContentsMargins(8, 8, 8, 8);
  btNewConnWithURI = new QPushButton(this);
  btNewConnWithURI->setObjectName(u"btNewConnWithURI"_s);
  // Keeps Enter from pressing this button when it has the focus; btNext is made the default
  // further down.
  btNewConnWithURI->setAutoDefault(false);
  bottom->addWidget(btNewConnWithURI);
  bottom->addStretch();
  btBack = new QPushButton(this);
  btNext = new QPushButton(this);
  btCancel = new QPushButton(this);
  btNext->setDefault(true);
  for (QPushButton* button : {btBack, btNext, btCancel})
    bottom->addWidget(button);
  layout->addLayout(bottom);

  tiSearch = new QTimer(this);
  tiSearch->setSingleShot(true);
  tiSearch->setInterval(SearchDelayMs);
  PopupRecents = new QMenu(this);
  QAction* clearRecents = PopupRecents->addAction(QString());
  clearRecents->setObjectName(u"acClearRecents"_s);

  // Each change restarts the single-shot timer, so a word typed quickly leads to one search, 300
  // ms after its last letter. The empty qOverload picks the start() that takes no interval.
  connect(beSearch, &QLineEdit::textChanged, tiSearch, qOverload<>(&QTimer::start));
  connect(tiSearch, &QTimer::timeout, this, [this] { Search(beSearch->text()); });
  FURIPanel = new TConnectionURIPanel(this);
  connect(FURIPanel, &TConnectionURIPanel::ApplyClicked, this, &TConnectionDialogForm::GoNext);
  connect(FURIPanel, &TConnectionURIPanel::CancelClicked, this, &TConnectionDialogForm::ShowPicker);
  connect(btNewConnWithURI, &QPushButton::clicked, this, &TConnectionDialogForm::ShowURIPanel);
  connect(btNext, &QPushButton::clicked, this, &TConnectionDialogForm::GoNext);
  connect(btBack, &QPushButton::clicked, this, &TConnectionDialogForm::ShowPicker);
  connect(btCancel, &QPushButton::clicked, this, &TConnectionDialogForm::reject);
  connect(btIconView, &QToolButton::clicked, this, &TConnectionDialogForm::ShowIconView);
  connect(btListView, &QToolButton::clicked, this, &TConnectionDialogForm::ShowListView);
  connect(clearRecents, &QAction::triggered, this, &TConnectionDialogForm::ClearRecents);
  // The recents menu opens only for a click inside the Recents section, from the top of its label
  // down to the All label. When the All label is hidden, the rest of the area below counts as
  // Recents.
  connect(plConnScrollContent, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (laConnRecents->isVisible() && at.y() >= laConnRecents->y() &&
        (!laConnAll->isVisible() || at.y() < laConnAll->y()))
      PopupRecents->popup(plConnScrollContent->mapToGlobal(at));
  });
  // Choosing a header or vendor group yields a null button. Next is then disabled, while
  // FSelectedButton keeps the last tile.
  connect(FConnTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    auto* button = item ? item->data(0, TileButtonRole).value<TConnectionButton*>() : nullptr;
    if (button)
      SelectButton(button);
    else
      btNext->setEnabled(false);
  });
  connect(FConnTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item->data(0, TileButtonRole).value<TConnectionButton*>())
      GoNext();
  });
  FConnTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both section headers carry HeaderRole, so the caption decides which one was clicked. It must
  // come from the same Translate call BuildConnTree uses for the header, or the menu would not
  // open.
  connect(FConnTree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QTreeWidgetItem* item = FConnTree->itemAt(at);
    if (item && item->data(0, HeaderRole).toBool() && item->text(0) == Translate(u"Recents"_s))
      PopupRecents->popup(FConnTree->viewport()->mapToGlobal(at));
  });
}

// Sets the captions in one place, so that construction needs no text. The recents action is found
// as the first of its menu; an action inserted before it would get its caption.
void TConnectionDialogForm::SetLocalization()
{
  PopupRecents->actions().first()->setText(Translate(u"Clear All Recents"_s));
  btNewConnWithURI->setText(Translate(u"New Connection with URI"_s) + u"..."_s);
  btBack->setText(Translate(u"Back"_s));
  btNext->setText(Translate(u"Next"_s));
  btCancel->setText(Translate(u"Cancel"_s));
  laFilterConnType->setText(Translate(u"Connection Filter"_s));
  laFilterVendor->setText(Translate(u"Vendor Filter"_s));
  beSearch->clear();
  beSearch->setPlaceholderText(Translate(u"Search"_s));
  laMsgSelectConnType->setText(Translate(u"Select a connection type"_s) + u":"_s);
  laConnRecents->setText(Translate(u"Recents"_s));
  laConnAll->setText(Translate(u"All"_s));
  laNoItems->setText(Translate(u"No items found"_s));
  QFont big = laMsgSelectConnType->font();
  big.setPointSize(11);
  for (QLabel* label : {laFilterConnType, laFilterVendor, laMsgSelectConnType, laConnRecents, laConnAll})
    label->setFont(big);
}

// Fills the dialog before it is shown, and the order matters. The use case comes first because it
// decides which types, providers and vendors are offered. The basic and vendor tiles must exist
// before LoadRecents, which keeps only recents that have such a tile, and the tree comes after the
// tile lists it reads. LayoutButtons then fills FButtonGrid, from which the first tile is
// selected.
void TConnectionDialogForm::PrepareShow()
{
  if (auto* project = dynamic_cast<TCMProject*>(ObtainCMBase(FCMProject, true));
      project && project->FProjectType_Cache == ProjectTypeCloud)
    FConnUseCase = AppFeatureConnUseCaseNewDeverirConnectionInCloud;
  BuildTitleCaption();
  BuildBasicButtons();
  BuildVendorButtons();
  LoadRecents();
  BuildConnTypeFilters();
  BuildVendorFilters();
  BuildConnTree();
  TDeverirRegistry registry;
  // List view is used only when the value is exactly "vsList". A missing key or value means icon
  // view, which is the state ShowIconView leaves behind by deleting the value.
  const bool list = registry.OpenKeyReadOnly(ConnectionKey()) && registry.ReadString(u"ViewStyle"_s) == u"vsList"_s;
  list ? ShowListView() : ShowIconView();
  FitToWorkArea();
  LayoutFilters();
  LayoutButtons();
  ShowPicker();
  if (!FButtonGrid.empty() && FButtonGrid.front().front())
    SelectButton(FButtonGrid.front().front());
}

// On a screen lower than the dialog the dialog takes 640 (scaled) or, lower still, the whole work
// area's height.
void TConnectionDialogForm::FitToWorkArea()
{
  // With the 700 high dialog and a scaled value of 640, a work area of 680 gives 640, one of 600
  // gives 600, and one of 700 or more leaves the size alone. The width is not changed.
  const QScreen* monitor = screen();
  if (!monitor)
    return;
  const int workArea = monitor->availableGeometry().height();
  if (workArea >= height())
    return;
  const int fitted = GetScaledValue(640);
  resize(width(), fitted < workArea ? fitted : workArea);
}

// Makes a tile for one choice of type, provider and vendor, used alike for basic, vendor and
// recent tiles. The scroll content is its parent and so owns it; the button lists hold plain
// pointers.
TConnectionButton* TConnectionDialogForm::CreateConnectionButton(TCCConnType type, int32_t provider,
                                                                 TServiceVendor vendor)
{
  auto* button = new TConnectionButton(plConnScrollContent);
  button->SetChoice(type, provider, vendor);
  connect(button, &TConnectionButton::Clicked, this, [this, button] { SelectButton(button); });
  // Selects as soon as the mouse goes down, without waiting for the click. The test skips a tile
  // that is already selected.
  connect(button, &TConnectionButton::Pressed, this, [this, button] {
    if (FSelectedButton != button)
      SelectButton(button);
  });
  connect(button, &TConnectionButton::DoubleClicked, this, &TConnectionDialogForm::GoNext);
  // Sends the tile's key presses through eventFilter, which gives HandleKey the arrows before the
  // scroll area can use them to scroll.
  button->installEventFilter(this);
  button->SetupControls();
  return button;
}

// The tag holds a connection type for boxes in FFilterListConnType and a vendor for those in
// FFilterListVendor, so it only has a meaning together with the list the box is in. The fixed size
// is needed because LayoutFilters places the boxes by hand from their geometry.
TImageCheckBox* TConnectionDialogForm::CreateFilterCheckBox(const QString& caption, const QIcon& image, int tag)
{
  auto* box = new TImageCheckBox(plConnLeft);
  box->setText(caption);
  box->SetImage(image);
  box->setProperty("tag", tag);
  box->resize(200, 17);
  // The clicked signal comes from the user's click and not from setChecked, so ClickFilter can
  // uncheck other boxes without being called again for each of them.
  connect(box, &QCheckBox::clicked, this,
          [this, box] { ClickFilter(box, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier)); });
  return box;
}

// Makes one tile per supported connection type, with provider 0. ccDAMENG is taken out here and
// again in BuildConnTypeFilters, so it gets neither a basic tile nor a filter box.
void TConnectionDialogForm::BuildBasicButtons()
{
  QList<TCCConnType> types = ObtainSupportedConnTypes(FConnUseCase);
  types.removeAll(ccDAMENG);
  for (const TCCConnType type : types)
    FButtonListBasic.push_back(CreateConnectionButton(type, 0, ServiceProviderToVendor(type, 0)));
}

void TConnectionDialogForm::BuildVendorButtons()
{
  for (const TServiceProviderInfo& info : ObtainSupportedServiceProviders({}, {}, FConnUseCase))
    FButtonListVendor.push_back(CreateConnectionButton(info.ConnType, info.ServiceProvider, info.ServiceVendor));
}

// Looks through recents before the basic and vendor lists, so a choice that exists twice resolves
// to its recent tile. Returns null when the choice has no tile for this use case.
TConnectionButton* TConnectionDialogForm::FindButton(TCCConnType type, int32_t provider) const
{
  for (const auto* list : {&FButtonListRecents, &FButtonListBasic, &FButtonListVendor})
    for (TConnectionButton* button : *list)
      if (button->ConnType() == type && button->ServiceProvider() == provider)
        return button;
  return nullptr;
}

// Rebuilds the recent tiles from the numbered registry keys. An entry is skipped, without ending
// the loop, when its key is missing, a value is empty or unknown, it repeats an earlier entry, or
// the choice has no tile under the current use case. Gaps in the numbering therefore do no harm.
void TConnectionDialogForm::LoadRecents()
{
  for (TConnectionButton* button : FButtonListRecents)
    delete button;
  FButtonListRecents.clear();
  // One entry more than is kept: a hand-made sixth still loads, the next save keeps five.
  for (int entry = 0; entry <= MaxRecents; ++entry) {
    TDeverirRegistry registry;
    if (!registry.OpenKeyReadOnly(RecentsKey() + u"\\"_s + QString::number(entry)))
      continue;
    const QString typeKey = registry.ReadString(u"ConnectionType"_s).value_or(QString());
    const QString providerKey = registry.ReadString(u"ServiceProvider"_s).value_or(QString());
    if (typeKey.isEmpty() || providerKey.isEmpty())
      continue;
    const TCCConnType type = KeyToConnType(typeKey);
    const int32_t provider = KeyToServiceProvider(type, providerKey);
    if (type == ccUnknown || provider < 0)
      continue;
    const bool known = std::ranges::any_of(FButtonListRecents, [&](const TConnectionButton* button) {
      return button->ConnType() == type && button->ServiceProvider() == provider;
    });
    // The duplicate test has to be separate, because FindButton also searches the recents already
    // loaded and would report a repeated entry as found.
    if (known || !FindButton(type, provider))
      continue;
    FButtonListRecents.push_back(CreateConnectionButton(type, provider, ServiceProviderToVendor(type, provider)));
  }
}

// Writes the new choice as entry 0 and moves the others down, dropping a repeat of it. With
// recents A B C D E, saving C stores C A B D E, while saving F stores F A B C D and loses E. The
// old keys are deleted first so that no higher number is left over from a longer list. The tiles
// on screen are not changed.
void TConnectionDialogForm::SaveRecent(TCCConnType type, int32_t provider)
{
  TDeverirRegistry registry;
  registry.DeleteKey(RecentsKey());
  const auto write = [&](int entry, TCCConnType entryType, int32_t entryProvider) {
    TDeverirRegistry entryKey;
    if (entryKey.OpenKey(RecentsKey() + u"\\"_s + QString::number(entry), true)) {
      entryKey.WriteString(u"ConnectionType"_s, ConnTypeToKey(entryType));
      entryKey.WriteString(u"ServiceProvider"_s, ServiceProviderToKey(entryType, entryProvider));
    }
  };
  write(0, type, provider);
  int entry = 1;
  for (const TConnectionButton* button : FButtonListRecents) {
    if (entry >= MaxRecents)
      break;
    if (button->ConnType() == type && button->ServiceProvider() == provider)
      continue;
    write(entry++, button->ConnType(), button->ServiceProvider());
  }
}

// The tiles are deleted while the grid, the tree and perhaps FSelectedButton still point at them.
// The selection is cleared before the delete, LayoutButtons then renews the grid, and
// BuildConnTree replaces the tree items. No code that follows those pointers may run before that.
void TConnectionDialogForm::ClearRecents()
{
  for (TConnectionButton* button : FButtonListRecents) {
    if (FSelectedButton == button)
      FSelectedButton = nullptr;
    delete button;
  }
  FButtonListRecents.clear();
  TDeverirRegistry registry;
  registry.DeleteKey(RecentsKey());
  LayoutButtons();
  if (!FSelectedButton && !FButtonGrid.empty() && FButtonGrid.front().front())
    SelectButton(FButtonGrid.front().front());
  BuildConnTree();
  SelectTreeNodeOfButton(FSelectedButton);
}

// ODBC is left out of the boxes although BuildBasicButtons may give it a tile, so that tile can be
// found by search or vendor but not by a kind filter.
void TConnectionDialogForm::BuildConnTypeFilters()
{
  QList<TCCConnType> types = ObtainSupportedConnTypes(FConnUseCase);
  types.removeAll(ccODBC);
  types.removeAll(ccDAMENG);
  for (const TCCConnType type : types)
    FFilterListConnType.push_back(
      CreateFilterCheckBox(GetConnTypeName(type), SmallCollectionIcon(GetServerImageIndex(type, 0, true)), type));
}

void TConnectionDialogForm::BuildVendorFilters()
{
  // Only the large hosting vendors get a filter box; the others stay in the tiles and the tree.
  for (const TServiceVendor vendor : ObtainSupportedServiceVendors({}, FConnUseCase))
    if (vendor == svAWS || vendor == svFujitsu || vendor == svGoogleCloud || vendor == svMicrosoft ||
        vendor == svOracle)
      FFilterListVendor.push_back(
        CreateFilterCheckBox(GetServiceVendorName(vendor), SmallCollectionIcon(GetServiceVendorImageIndex(vendor)), vendor));
}

// Without recents, the basic tiles and vendor groups sit at the top level. With recents, they move
// under an All header beside the Recents header, and a choice listed in both places has two items,
// each bound to its own button.
void TConnectionDialogForm::BuildConnTree()
{
  FConnTree->clear();
  const auto addTile = [](QTreeWidgetItem* parent, TConnectionButton* button) {
    auto* item = new QTreeWidgetItem(parent, {button->Caption()});
    item->setIcon(0, SmallCollectionIcon(GetServerImageIndex(button->ConnType(), button->ServiceProvider(), true)));
    item->setData(0, TileButtonRole, QVariant::fromValue(button));
  };
  const auto addHeader = [this](const QString& text) {
    auto* header = new QTreeWidgetItem(FConnTree, {text});
    header->setData(0, HeaderRole, true);
    QFont font = FConnTree->font();
    font.setPointSize(font.pointSize() + 2);
    header->setFont(0, font);
    // Enabled but not selectable, so a click on a header does not pick it as a choice. The vendor
    // groups below are treated the same way.
    header->setFlags(Qt::ItemIsEnabled);
    return header;
  };
  QTreeWidgetItem* root = FConnTree->invisibleRootItem();
  if (!FButtonListRecents.empty()) {
    QTreeWidgetItem* recents = addHeader(Translate(u"Recents"_s));
    for (TConnectionButton* button : FButtonListRecents)
      addTile(recents, button);
    recents->setExpanded(true);
    root = addHeader(Translate(u"All"_s));
  }
  for (TConnectionButton* button : FButtonListBasic)
    addTile(root, button);
  for (const TServiceVendor vendor : ObtainSupportedServiceVendors({}, FConnUseCase)) {
    auto* group = new QTreeWidgetItem(root, {GetServiceVendorName(vendor)});
    group->setIcon(0, SmallCollectionIcon(GetServiceVendorImageIndex(vendor)));
    group->setFlags(Qt::ItemIsEnabled);
    for (TConnectionButton* button : FButtonListVendor)
      if (button->ServiceVendor() == vendor)
        addTile(group, button);
  }
  root->setExpanded(true);
}

// Stacks the boxes that are not hidden under their labels, and hides a label that has none. If the
// last kind box ends at 200, sectionEnd is 204 and the vendor label goes to 220; without kind
// boxes sectionEnd stays 0 and the vendor label moves up to 16.
void TConnectionDialogForm::LayoutFilters()
{
  int y = 16;
  laFilterConnType->move(16, y);
  y = laFilterConnType->geometry().bottom() + 1 + 8;
  int sectionEnd = 0;
  for (TImageCheckBox* box : FFilterListConnType) {
    if (box->isHidden())
      continue;
    box->move(16, y);
    y = box->geometry().bottom() + 1 + 8;
    sectionEnd = box->geometry().bottom() + 1 + 4;
  }
  laFilterConnType->setVisible(sectionEnd > 0);
  laFilterVendor->move(16, 16 + sectionEnd);
  y = laFilterVendor->geometry().bottom() + 1 + 8;
  bool anyVendor = false;
  for (TImageCheckBox* box : FFilterListVendor) {
    if (box->isHidden())
      continue;
    box->move(16, y);
    y = box->geometry().bottom() + 1 + 8;
    anyVendor = true;
  }
  laFilterVendor->setVisible(anyVendor);
}

// Asks for the hidden flag that ApplyFilters sets, not for isVisible. The latter is also false
// before the dialog is shown and while the tree covers the icon view, and the grid would then come
// out empty.
bool TConnectionDialogForm::IsButtonShown(const TConnectionButton* button) const { return !button->isHidden(); }

// Places the shown tiles in rows and records the same places in FButtonGrid, which MoveSelection
// and the default selection read. It has to run after a tile is hidden, shown or deleted. Each
// section starts a new grid row, so a row never mixes recents with basic or vendor tiles, and
// unused cells at its end stay null.
void TConnectionDialogForm::LayoutButtons()
{
  const int contentWidth = std::max(FConnScrollBox->viewport()->width(), 300);
  const auto visible = [this](const std::vector<TConnectionButton*>& list) {
    std::vector<TConnectionButton*> shown;
    std::ranges::copy_if(list, std::back_inserter(shown), [this](auto* button) { return IsButtonShown(button); });
    return shown;
  };
  const std::vector<TConnectionButton*> recents = visible(FButtonListRecents);
  const std::vector<TConnectionButton*> basic = visible(FButtonListBasic);
  const std::vector<TConnectionButton*> vendor = visible(FButtonListVendor);
  laNoItems->setVisible(basic.empty() && vendor.empty());
  const int tileWidth = FButtonListBasic.empty() ? 116 : FButtonListBasic.front()->width();
  // Fits as many columns as the width allows, then spreads the spare room between them. With a
  // width of 660 and tiles of 116 this gives (660 + 4 - 48) / 120 = 5 columns and a gap of (660 -
  // 48 - 580) / 4 = 8. At least two columns are kept, which also keeps the divisor columns - 1
  // from being zero.
  const int columns = std::max(2, (contentWidth + MinColumnGap - TilesLeft - TilesRight) / (tileWidth + MinColumnGap));
  const int gap = std::max(MinColumnGap, (contentWidth - TilesLeft - TilesRight - tileWidth * columns) / (columns - 1));
  FButtonGrid.clear();
  int y = TileTop;
  // The lowest tile edge reached so far. The next row starts below it, so tiles of different
  // heights do not overlap.
  int lowestBottom = TileTop;
  const auto place = [&](const std::vector<TConnectionButton*>& section) {
    int x = TilesLeft;
    int column = 0;
    FButtonGrid.emplace_back(size_t(columns), nullptr);
    for (TConnectionButton* button : section) {
      if (column == columns) {
        FButtonGrid.emplace_back(size_t(columns), nullptr);
        x = TilesLeft;
        y = lowestBottom + RowGap;
        column = 0;
      }
      button->SetGridPlace(int(FButtonGrid.size()) - 1, column);
      button->move(x, y);
      FButtonGrid.back()[size_t(column)] = button;
      // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the true edge.
      // The same holds for bottom().
      x = button->geometry().right() + 1 + gap;
      lowestBottom = std::max(lowestBottom, button->geometry().bottom() + 1);
      ++column;
    }
  };
  laConnRecents->setVisible(!recents.empty());
  if (!recents.empty()) {
    laConnRecents->move(SectionLabelLeft, y);
    y = laConnRecents->geometry().bottom() + 1 + RowGap;
    place(recents);
    y = lowestBottom + 16;
  }
  laConnAll->setVisible(!recents.empty() && !(basic.empty() && vendor.empty()));
  // isVisibleTo reports whether the label would show with its parent, so the layout is also right
  // when it runs before the dialog is on screen.
  if (laConnAll->isVisibleTo(plConnScrollContent)) {
    laConnAll->move(SectionLabelLeft, y);
    y = laConnAll->geometry().bottom() + 1 + RowGap;
  }
  if (!basic.empty()) {
    place(basic);
    y = lowestBottom + RowGap;
  }
  plConnSeparator->setVisible(!basic.empty() && !vendor.empty());
  if (plConnSeparator->isVisibleTo(plConnScrollContent)) {
    plConnSeparator->setGeometry(SectionLabelLeft, y, contentWidth - 2 * SectionLabelLeft, 1);
    y = plConnSeparator->geometry().bottom() + 1 + RowGap;
  }
  if (!vendor.empty())
    place(vendor);
  // At least as high as the viewport, so that the centred "no items" label can fill it; otherwise
  // 16 below the lowest tile.
  const int height = std::max(FConnScrollBox->viewport()->height(), lowestBottom + 16);
  plConnScrollContent->resize(contentWidth, height);
  laNoItems->setGeometry(0, 0, contentWidth, FConnScrollBox->viewport()->height());
}

// Applies a search at once, whether it comes from the timer or from a direct call. Stopping the
// timer drops a pending run for the same typing. When the box has to be brought in line with the
// text, its signals are blocked, as textChanged would start the timer again.
void TConnectionDialogForm::Search(const QString& text)
{
  tiSearch->stop();
  if (beSearch->text() != text) {
    const QSignalBlocker block(beSearch);
    beSearch->setText(text);
  }
  if (text == FSearchText)
    return;
  FSearchText = text;
  ApplyFilters(true);
}

// While there is search text, a filter box stays only if a matching tile would answer it. A tile
// that is a distinct product does not keep its kind's box alive, because ApplyFilters would hide
// that tile under a kind filter. Recents are not consulted, since each one repeats a basic or
// vendor tile.
void TConnectionDialogForm::UpdateFilterVisibility()
{
  std::vector<TConnectionButton*> tiles = FButtonListBasic;
  tiles.insert(tiles.end(), FButtonListVendor.begin(), FButtonListVendor.end());
  const QString upper = UpperAscii(FSearchText);
  if (!upper.isEmpty())
    std::erase_if(tiles, [&](TConnectionButton* button) { return !HasKeyword(button, upper); });
  const bool noSearch = beSearch->text().trimmed().isEmpty();
  for (TImageCheckBox* box : FFilterListConnType)
    box->setVisible(noSearch || std::ranges::any_of(tiles, [&](TConnectionButton* button) {
                      return button->ConnType() == box->property("tag").toInt() &&
                             !IsDistinctProductProvider(button->ConnType(), button->ServiceProvider());
                    }));
  for (TImageCheckBox* box : FFilterListVendor)
    box->setVisible(noSearch || std::ranges::any_of(tiles, [&](TConnectionButton* button) {
                      return button->ServiceVendor() == box->property("tag").toInt();
                    }));
}

// Decides which tiles show, then brings the grid, tree, selection and Next button in line. Checked
// boxes widen the result within their group and narrow it across groups: kinds A and B with vendor
// V show tiles that are A or B and also belong to V. An empty group sets no limit.
// refreshFilterBoxes is needed only when the search text changed, since the visibility of the
// boxes depends on nothing else.
void TConnectionDialogForm::ApplyFilters(bool refreshFilterBoxes)
{
  const QString upper = UpperAscii(FSearchText);
  if (refreshFilterBoxes) {
    UpdateFilterVisibility();
    LayoutFilters();
  }
  const auto checkedTags = [](const std::vector<TImageCheckBox*>& boxes) {
    std::vector<int> tags;
    // A box hidden by the search does not filter, but it stays checked and counts again once the
    // search brings it back.
    for (const TImageCheckBox* box : boxes)
      if (!box->isHidden() && box->isChecked())
        tags.push_back(box->property("tag").toInt());
    return tags;
  };
  const std::vector<int> kinds = checkedTags(FFilterListConnType);
  const std::vector<int> vendors = checkedTags(FFilterListVendor);
  for (const auto* list : {&FButtonListRecents, &FButtonListBasic, &FButtonListVendor})
    for (TConnectionButton* button : *list) {
      bool shown = kinds.empty() || std::ranges::find(kinds, int(button->ConnType())) != kinds.end();
      shown = shown && (vendors.empty() || std::ranges::find(vendors, int(button->ServiceVendor())) != vendors.end());
      shown = shown && (upper.isEmpty() || HasKeyword(button, upper));
      // A separate product on a base engine is no answer to a kind filter.
      shown = shown && (kinds.empty() || !IsDistinctProductProvider(button->ConnType(), button->ServiceProvider()));
      button->setHidden(!shown);
    }
  LayoutButtons();
  // Tiles go first, because the second walk hides a header or group according to the state of its
  // children.
  for (QTreeWidgetItemIterator it(FConnTree); *it; ++it)
    if (auto* button = (*it)->data(0, TileButtonRole).value<TConnectionButton*>())
      (*it)->setHidden(button->isHidden());
  for (QTreeWidgetItemIterator it(FConnTree); *it; ++it)
    if (!(*it)->data(0, TileButtonRole).value<TConnectionButton*>()) {
      bool anyChild = false;
      for (int child = 0; child < (*it)->childCount(); ++child)
        anyChild |= !(*it)->child(child)->isHidden() || (*it)->child(child)->childCount() > 0;
      (*it)->setHidden(!anyChild);
    }
  if (FSelectedButton && FSelectedButton->isHidden()) {
    FSelectedButton->SetSelected(false);
    FSelectedButton = nullptr;
  }
  // Falls back to the first tile when the old selection was filtered away. This is set directly
  // and not through SelectButton, which would move the focus to the tile and take it from the
  // search box while the user is typing.
  if (!FSelectedButton && !FButtonGrid.empty() && FButtonGrid.front().front()) {
    FSelectedButton = FButtonGrid.front().front();
    FSelectedButton->SetSelected(true);
  }
  const bool filtered = !kinds.empty() || !vendors.empty() || !upper.isEmpty();
  // Opens the vendor groups while a filter is active so that matches in them can be seen, and
  // closes them otherwise. collapseAll also closes the section headers, so those are opened again
  // afterwards.
  filtered ? FConnTree->expandAll() : FConnTree->collapseAll();
  for (int row = 0; row < FConnTree->topLevelItemCount(); ++row)
    if (FConnTree->topLevelItem(row)->data(0, HeaderRole).toBool())
      FConnTree->topLevelItem(row)->setExpanded(true);
  SelectTreeNodeOfButton(FSelectedButton);
  btNext->setEnabled(FSelectedButton != nullptr);
}

// A plain click that checks a box unchecks the others in its group; with Ctrl they stay, so
// several can be combined. A click that unchecks a box leaves the others alone. The other group is
// not touched either way.
void TConnectionDialogForm::ClickFilter(TImageCheckBox* box, bool ctrl)
{
  if (!ctrl && box->isChecked()) {
    const bool isKind = std::ranges::find(FFilterListConnType, box) != FFilterListConnType.end();
    for (TImageCheckBox* other : isKind ? FFilterListConnType : FFilterListVendor)
      if (other != box)
        other->setChecked(false);
  }
  ApplyFilters(false);
}

// Clearing the box starts the search timer through textChanged. FSearchText is cleared as well, so
// when the timer fires Search sees no change and returns.
void TConnectionDialogForm::ClearFilters()
{
  beSearch->clear();
  FSearchText.clear();
  for (const auto* list : {&FFilterListConnType, &FFilterListVendor})
    for (TImageCheckBox* box : *list)
      box->setChecked(false);
  ApplyFilters(true);
}

QString TConnectionDialogForm::EmptyCaption() const
{
  return laNoItems->isVisibleTo(plConnScrollContent) ? laNoItems->text() : QString();
}

// Makes the tree follow a selection made elsewhere. Signals are blocked because currentItemChanged
// would call SelectButton, which calls this method again.
void TConnectionDialogForm::SelectTreeNodeOfButton(TConnectionButton* button)
{
  const QSignalBlocker block(FConnTree);
  for (QTreeWidgetItemIterator it(FConnTree); *it; ++it)
    if ((*it)->data(0, TileButtonRole).value<TConnectionButton*>() == button) {
      FConnTree->setCurrentItem(*it);
      return;
    }
}

// The common way to select, from either view or by keyboard. It moves the mark from the old tile
// to the new one, enables Next and brings the tree along. Passing null only forgets the selection
// and leaves Next as it was.
void TConnectionDialogForm::SelectButton(TConnectionButton* button)
{
  if (FSelectedButton && FSelectedButton != button)
    FSelectedButton->SetSelected(false);
  FSelectedButton = button;
  if (!button)
    return;
  button->SetSelected(true);
  btNext->setEnabled(true);
  // Takes the focus only when the tile is on screen in the icon view. In the list view the tree
  // keeps it, so its own arrow keys go on working.
  if (FViews->currentWidget() == FConnScrollBox && button->isVisible()) {
    button->setFocus();
    FConnScrollBox->ensureWidgetVisible(button);
  }
  SelectTreeNodeOfButton(button);
}

// Moves one step in FButtonGrid and stops at the edges without wrapping. Going down from column 3
// into a row with two tiles tries columns 3 and 2 and lands on column 1. A step right onto an
// empty cell does nothing.
void TConnectionDialogForm::MoveSelection(int rowStep, int columnStep)
{
  if (!FSelectedButton || FButtonGrid.empty())
    return;
  const int row = FSelectedButton->Row() + rowStep;
  if (row < 0 || row >= int(FButtonGrid.size()))
    return;
  const std::vector<TConnectionButton*>& cells = FButtonGrid[size_t(row)];
  int column = FSelectedButton->Column() + columnStep;
  if (column < 0 || column >= int(cells.size()))
    return;
  // Up and down go to the same column, or else the nearest tile to its left.
  while (rowStep != 0 && column > 0 && !cells[size_t(column)])
    --column;
  if (TConnectionButton* target = cells[size_t(column)]) {
    SelectButton(target);
    // Reaching the first or last row scrolls fully to that end, so the section label or the bottom
    // margin shows too. This must follow SelectButton, whose ensureWidgetVisible scrolls only as
    // far as the tile needs.
    if (row == 0 && rowStep < 0)
      FConnScrollBox->verticalScrollBar()->setValue(0);
    if (row == int(FButtonGrid.size()) - 1 && rowStep > 0)
      FConnScrollBox->verticalScrollBar()->setValue(FConnScrollBox->verticalScrollBar()->maximum());
  }
}

bool TConnectionDialogForm::eventFilter(QObject* watched, QEvent* event)
{
  // The dialog sees the keys of its tiles first, before the scroll box takes the arrows.
  if (event->type() == QEvent::KeyPress && qobject_cast<TConnectionButton*>(watched) &&
      HandleKey(static_cast<QKeyEvent*>(event)))
    return true;
  return TBaseForm::eventFilter(watched, event);
}

void TConnectionDialogForm::keyPressEvent(QKeyEvent* event)
{
  if (!HandleKey(event))
    TBaseForm::keyPressEvent(event);
}

// Shared by the tiles' event filter and the dialog's own keyPressEvent; true means the key is used
// up. The order sets the priority: Find, arrows on a tile, typing into the search, then Escape.
bool TConnectionDialogForm::HandleKey(QKeyEvent* event)
{
  if (event->matches(QKeySequence::Find)) {
    beSearch->setFocus();
    return true;
  }
  const bool onTile = qobject_cast<TConnectionButton*>(focusWidget()) != nullptr;
  if (onTile) {
    const std::pair<int, int> step = event->key() == Qt::Key_Left    ? std::pair(0, -1)
                                     : event->key() == Qt::Key_Right ? std::pair(0, 1)
                                     : event->key() == Qt::Key_Up    ? std::pair(-1, 0)
                                     : event->key() == Qt::Key_Down  ? std::pair(1, 0)
                                                                     : std::pair(0, 0);
    // An arrow key is used up even when MoveSelection finds no tile to go to, so the scroll area
    // does not scroll instead.
    if (step != std::pair(0, 0)) {
      MoveSelection(step.first, step.second);
      return true;
    }
  }
  // Typing on the tiles searches.
  if (plMain->isVisible() && !FURIPanel->isVisible() && !beSearch->hasFocus()) {
    const QString text = event->text();
    // The key went to a tile or another widget, so the edit is done here on the search box: the
    // last character is removed, or nothing if the box is empty.
    if (event->key() == Qt::Key_Backspace) {
      beSearch->setFocus();
      beSearch->setText(beSearch->text().chopped(std::min<qsizetype>(1, beSearch->text().size())));
      return true;
    }
    // Accepts a single printable character. Control characters are 31 and below, and space, *, +,
    // - and / are left to the focused widget.
    if (text.size() == 1 && text.at(0).unicode() > 31 && !QStringView(u" *+-/").contains(text.at(0))) {
      beSearch->setFocus();
      beSearch->setText(beSearch->text() + text);
      beSearch->end(false);
      return true;
    }
  }
  // The first Escape only empties the search, at once and without the delay. With an empty box the
  // key is not handled here and goes on to the base form.
  if (event->key() == Qt::Key_Escape && beSearch->hasFocus() && !beSearch->text().isEmpty()) {
    beSearch->clear();
    Search(QString());
    return true;
  }
  return false;
}

// Stores the icon view as the absence of ViewStyle, which PrepareShow reads as the default.
void TConnectionDialogForm::ShowIconView()
{
  FViews->setCurrentWidget(FConnScrollBox);
  btIconView->setChecked(true);
  if (FSelectedButton && FSelectedButton->isVisible())
    FSelectedButton->setFocus();
  TDeverirRegistry registry;
  if (registry.OpenKey(ConnectionKey(), false))
    registry.DeleteValue(u"ViewStyle"_s);
}

void TConnectionDialogForm::ShowListView()
{
  FViews->setCurrentWidget(FConnTree);
  btListView->setChecked(true);
  FConnTree->setFocus();
  SelectTreeNodeOfButton(FSelectedButton);
  TDeverirRegistry registry;
  if (registry.OpenKey(ConnectionKey(), true))
    registry.WriteString(u"ViewStyle"_s, u"vsList"_s);
}

bool TConnectionDialogForm::IsListView() const { return FViews->currentWidget() == FConnTree; }

// Serves the Next button, a double click on a tile and the URI panel's apply. An open URI panel
// comes first, since the picker behind it is still there and still has a selected tile.
void TConnectionDialogForm::GoNext()
{
  if (FURIPanel->isVisible()) {
    HandleURI(FURIPanel->ShownText());
    return;
  }
  if (!plMain->isHidden() && FSelectedButton)
    OpenConnectionForm(FSelectedButton->ConnType(), FSelectedButton->ServiceProvider());
}

// The picker stays visible but disabled behind the panel; ShowPicker enables it again.
void TConnectionDialogForm::ShowURIPanel()
{
  FURIPanel->ShowForEntry(Translate(u"New Connection with URI"_s), Translate(u"Deverir URI"_s) + u":"_s);
  plMain->setEnabled(false);
}

// The core library reads the URI on a worker; a connection URI comes back as its request to open
// the connection dialog (OnRequestOpenConnectionForm), anything else as its own error. The picker
// then stands as it was, the URI panel still open.
void TConnectionDialogForm::HandleURI(const QString& uri)
{
  if (uri.isEmpty() || !CCDeverir || !DeverirThreadCenter)
    return;
  const TDeverirHandle userInfo = CCDeverir->variantMapCreate();
  // Marks the request with this dialog, so that OnRequestOpenConnectionForm can tell its own
  // answer from one meant for another observer.
  CCDeverir->variantMapSet(userInfo, u"subject"_s, CCDeverir->variantCreateWeakPointer(this));
  const uint32_t formID = FormID();
  // Shared by the worker and the queued step, because what DisableUI records here must last until
  // EnableUI undoes it.
  auto bookmark = std::make_shared<TEnableDisableBookmark>();
  setCursor(Qt::WaitCursor);
  DisableUI(*bookmark);
  DeverirThreadCenter->StartThread([this, uri, userInfo, formID, bookmark] {
    CCDeverir->handleURIForFeatures(uri, {}, reinterpret_cast<void*>(uintptr_t(userInfo)));
    // The map is deleted as soon as the call returns, so whoever reads it has to copy the values
    // out during the call.
    CCDeverir->variantMapDelete(userInfo);
    DeverirThreadCenter->Queue([this, formID, bookmark] {
      // The dialog may have been closed while the URI was being read. The captured pointer is used
      // only after its form ID proves to be alive.
      if (!IsFormIDAlive(formID))
        return;
      EnableUI(*bookmark);
      unsetCursor();
    });
  });
}

// Runs on the thread that handed the URI over, while the core library holds the information.
void TConnectionDialogForm::OnRequestOpenConnectionForm(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  const auto info = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  if (!info || CCDeverir->variantMapGetWeakPointer(info, u"subject"_s) != this)
    return;
  // The values are copied into locals here because the map is gone by the time the queued step
  // runs. Widgets are touched only in that step.
  const auto type = TCCConnType(CCDeverir->variantMapGetInt(info, u"connType"_s));
  const bool isDeverir = CCDeverir->variantMapGetBool(info, u"isDeverirURI"_s);
  const int32_t provider = CCDeverir->variantMapGetInt(info, u"serviceProvider"_s);
  const QString uri = CCDeverir->variantMapGetString(info, u"uri"_s);
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([this, formID, type, isDeverir, provider, uri] {
    if (!IsFormIDAlive(formID))
      return;
    if (type == ccODBC && FConnUseCase == AppFeatureConnUseCaseNewDeverirConnectionInCloud) {
      WShowError(Translate(u"Connection type ODBC is not supported in cloud project."_s));
      return;
    }
    OpenConnectionForm(type, provider, uri, isDeverir);
  });
}

// Shows the editor for a choice, reusing the one kept from an earlier visit when it still fits.
// Without a URI, a change of provider within the same type only updates the editor, unless one of
// the listed tests gives a different answer for the old and the new provider. A URI forces a new
// editor, because it is handed over only through the setup.
void TConnectionDialogForm::OpenConnectionForm(TCCConnType type, int32_t provider, const QString& uri,
                                               bool uriIsDeverir)
{
  if (FConnForm) {
    const TCCConnType oldType = FConnForm->ConnType();
    const int32_t oldProvider = FConnForm->ServiceProvider();
    const auto differs = [&](bool (*test)(TCCConnType, int32_t)) {
      return test(oldType, oldProvider) != test(type, provider);
    };
    const bool replace = !uri.isEmpty() || oldType != type || differs(IsGarnet) || differs(IsGaussDBFamily) || differs(IsKingbaseES) ||
                         differs(IsOceanBase) || differs(IsRedshift) || differs(IsTiDB);
    if (replace) {
      // Disconnecting comes before Cancel, as a Cancelled signal from the old editor would
      // otherwise reach reject and close the whole dialog.
      FConnForm->disconnect(this);
      FConnForm->Cancel();
      FConnForm->deleteLater();
      FConnForm = nullptr;
    } else if (oldProvider != provider) {
      FConnForm->UpdateServiceProvider(provider);
    }
  }
  if (!FConnForm) {
    TConnectionEditorSetup setup;
    setup.ConnType = type;
    setup.ServiceProvider = provider;
    setup.Parent = FCMProject;
    setup.VirtualGroup = FCMVirtualGroup;
    setup.URI = uri;
    setup.URIIsDeverir = uriIsDeverir;
    setup.ShowBack = true;
    FConnForm = FEditors.CreateEditor(plEditorHost, setup);
    // If the factory gives no editor, the picker stays on screen, since nothing has been hidden
    // yet.
    if (!FConnForm)
      return;
    plEditorHost->layout()->addWidget(FConnForm);
    connect(FConnForm, &TConnectionEditor::Saved, this, &TConnectionDialogForm::ConnectionFormAfterOK);
    connect(FConnForm, &TConnectionEditor::BackRequested, this, &TConnectionDialogForm::ShowPicker);
    connect(FConnForm, &TConnectionEditor::Cancelled, this, &TConnectionDialogForm::reject);
  }
  // The picker's own buttons are hidden because the editor reports saving, going back and
  // cancelling through the three signals connected above.
  FURIPanel->hide();
  plMain->hide();
  btNewConnWithURI->hide();
  btNext->hide();
  btBack->hide();
  btCancel->hide();
  plEditorHost->show();
  FConnForm->show();
  BuildTitleCaption();
}

// The choice becomes a recent only now that the connection is saved; opening an editor and going
// back leaves the list alone. The handle is stored before accept so that it is ready when the
// dialog ends.
void TConnectionDialogForm::ConnectionFormAfterOK()
{
  FNewServerHandle = FConnForm->ServerHandle();
  SaveRecent(FConnForm->ConnType(), FConnForm->ServiceProvider());
  accept();
}

// Returns from the editor or the URI panel, and is also the first state after PrepareShow. The
// editor is hidden but kept, so Next on the same choice shows it again as it was left.
void TConnectionDialogForm::ShowPicker()
{
  if (FConnForm) {
    // The editor may have been opened by a URI for a different choice than the selected tile. The
    // selection then moves to the tile matching the editor, or to none if no tile matches, which
    // disables Next.
    if (FSelectedButton && (FSelectedButton->ConnType() != FConnForm->ConnType() ||
                            FSelectedButton->ServiceProvider() != FConnForm->ServiceProvider())) {
      FSelectedButton->SetSelected(false);
      FSelectedButton = nullptr;
    }
    if (!FSelectedButton)
      FSelectedButton = FindButton(FConnForm->ConnType(), FConnForm->ServiceProvider());
  }
  // A selected tile hidden by a filter could not be seen, so the filters are dropped to bring it
  // back.
  if (FSelectedButton && FSelectedButton->isHidden())
    ClearFilters();
  if (FSelectedButton)
    FSelectedButton->SetSelected(true);
  plEditorHost->hide();
  FURIPanel->hide();
  plMain->setEnabled(true);
  plMain->show();
  btNewConnWithURI->show();
  btBack->hide();
  btNext->show();
  btCancel->show();
  btNext->setEnabled(FSelectedButton != nullptr);
  BuildTitleCaption();
  if (FSelectedButton && FViews->currentWidget() == FConnScrollBox)
    FSelectedButton->setFocus();
  SelectTreeNodeOfButton(FSelectedButton);
}

void TConnectionDialogForm::BuildTitleCaption()
{
  QString caption = Translate(u"New Connection"_s);
  // An editor kept after going back still exists, so the title also checks that its host is
  // showing. The check is relative to the dialog because the title is set before the dialog itself
  // is visible.
  if (FConnForm && plEditorHost->isVisibleTo(this))
    caption +=
      u" ("_s + GetServiceProviderDisplayName(FConnForm->ConnType(), FConnForm->ServiceProvider(), {}) + u")"_s;
  setWindowTitle(caption);
  setWindowIcon(SmallCollectionIcon(PickerImageIndex));
}

void TConnectionDialogForm::resizeEvent(QResizeEvent* event)
{
  TBaseForm::resizeEvent(event);
  // Resizes that happen before PrepareShow has made any tiles need no layout.
  if (!FButtonListBasic.empty())
    LayoutButtons();
}

// The viewport has its real size only now, so the layout done in PrepareShow is repeated. The
// focus is also set here, because SelectButton skips it while the tile is not yet visible.
void TConnectionDialogForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  LayoutButtons();
  if (FSelectedButton && FViews->currentWidget() == FConnScrollBox)
    FSelectedButton->setFocus();
}

// The separator's colour is written into a style sheet as a fixed value, so it has to be set again
// whenever the theme is applied.
void TConnectionDialogForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  plConnSeparator->setStyleSheet(
    u"background: %1; color: %1"_s.arg(ThemeQColor(TThemeColor::ConnectionPickerSeparator).name()));
}
