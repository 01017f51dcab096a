/*
 * Shows the rows of one database object in a read-only grid. PrepareShow stores what is shown,
 * opens a form service and gives RefreshDatasetAction the work that prepares it; later pages come
 * through the same method from the paging controls. The work runs on a worker, and its result
 * reaches TakeDataset on the main thread, which hands the dataset to the frame and hides row
 * identifiers. FThreadOpened is true from the start of a read until TakeDataset and holds
 * closeEvent back in between.
 */
#include "datasource/ChartsDataSourcePreviewData.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditMenus.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "forms/FormPlacement.h"
#include "grid/DeverirGrid.h"
#include "widgets/SearchBar2Handlers.h"

#include "ThemeImages.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

TChartsDataSourcePreviewDataForm::TChartsDataSourcePreviewDataForm(QWidget* owner) : TWindowBaseForm(owner)
{
  setObjectName(u"ChartsDataSourcePreviewDataForm"_s);
  // An accepted close deletes the window, so a pointer to it must not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  SetFormType(FormTypeTableView);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FFrame = new TDataEditFrame(this);
  FFrame->SetParentFormID(FormID());
  FFrame->CreatePageControls = true;
  FFrame->CreatePageUseLimitControls = true;
  FFrame->Navigator()->hide();
  layout->addWidget(FFrame);
  // The call given here already does the page's reading, so fetch is false and
  // RefreshDatasetAction goes straight on to taking the dataset. An unsuccessful attempt leaves
  // the page shown as it is.
  ConnectTableViewPaging(FFrame, FCSFormHandle, [this](const std::function<void()>& call, bool success) {
    if (success)
      RefreshDatasetAction(call, false);
  });
  FFrame->DrawPageRecordViewControls();
  FFrame->SearchBar2Handler()->SetAllowReplace(false);
  // The grid's menu, filled at each opening: the data editor's copy entries (those off too), then
  // its zoom.
  FGridMenu = new QMenu(this);
  FGridMenu->setObjectName(u"PopupMenu1"_s);
  connect(FGridMenu, &QMenu::aboutToShow, this, [this] {
    // QMenu::clear removes the actions but does not delete submenus, which are child widgets of
    // the menu. Without this loop each opening would leave another set of them behind.
    for (QMenu* submenu : FGridMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
      submenu->deleteLater();
    FGridMenu->clear();
    ObtainCopyActions(*FFrame, FGridMenu, -1, false);
    FGridMenu->addSeparator();
    ObtainGridZoomActions(*FFrame, FGridMenu, -1);
  });
  TDeverirGrid* grid = FFrame->NGrid();
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid, &QWidget::customContextMenuRequested, this,
          [this, grid](const QPoint& pos) { FGridMenu->popup(grid->viewport()->mapToGlobal(pos)); });
}

QString TChartsDataSourcePreviewDataForm::PositionKey()
{
  return ProductKey + u"\\ChartsWorkspace\\DataSourcePreviewData_Pos"_s;
}

QString TChartsDataSourcePreviewDataForm::ObjectTypeName(TPreviewObject::TKind kind)
{
  // There is no default branch, so that a compiler can warn when a kind is added. Table leaves the
  // switch for the return below.
  switch (kind) {
  case TPreviewObject::View:
    return Translate(u"View"_s);
  case TPreviewObject::MaterializedView:
    return Translate(u"Materialized View"_s);
  case TPreviewObject::Collection:
    return Translate(u"Collection"_s);
  case TPreviewObject::Table:
    break;
  }
  return Translate(u"Table"_s);
}

QString TChartsDataSourcePreviewDataForm::ObjectLocation(const TPreviewObject& object)
{
  QString location;
  // In the second branch exactly one of the two names is filled, so joining them gives that one
  // without a dot. Catalog "shop", no schema and server "local" give " @shop (local)".
  if (!object.Catalog.isEmpty() && !object.Schema.isEmpty())
    location = u" @"_s + object.Catalog + u'.' + object.Schema;
  else if (!object.Catalog.isEmpty() || !object.Schema.isEmpty())
    location = u" @"_s + object.Catalog + object.Schema;
  if (!object.ServerName.isEmpty())
    location += u" ("_s + object.ServerName + u')';
  return location;
}

QString TChartsDataSourcePreviewDataForm::WindowIconName(TPreviewObject::TKind kind)
{
  switch (kind) {
  case TPreviewObject::View:
    return u"QICON_VIEW"_s;
  case TPreviewObject::MaterializedView:
    return u"QICON_MVIEW"_s;
  // Collections share the table's icon.
  default:
    return u"QICON_TABLE"_s;
  }
}

void TChartsDataSourcePreviewDataForm::PrepareShow(TCCConnType connType, const TPreviewObject& object)
{
  FCCConnType = connType;
  // The name is kept for TakeDataset's error text, the kind for the test in HideRowIDColumn.
  FName = object.Name;
  FKind = object.Kind;
  CreateFormService(object.Server);
  SetFormTypeName(ObjectTypeName(object.Kind));
  setWindowIcon(QIcon(QPixmap::fromImage(
    ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, WindowIconName(object.Kind), devicePixelRatioF()))));
  FTitleCap = object.Name + ObjectLocation(object) + u" - "_s + FormTypeName();
  RefreshCaption();
  if (!RestoreFormPosition(PositionKey(), this, true))
    resize(640, 480);
  // The handle is copied after CreateFormService, and the limit is read from the frame here,
  // because the work below runs on a worker and must not touch widgets.
  const TDeverirHandle form = FCSFormHandle;
  const bool useLimit = FFrame->UseLimit();
  const int rows = FFrame->Limit();
  RefreshDatasetAction(
    [form, object, useLimit, rows] {
      // A collection is its object's documents; the others are found by name on the server.
      if (object.Kind == TPreviewObject::Collection)
        CCDeverir->prepareTableViewForm(form, object.Object);
      else
        CCDeverir->prepareNamedTableViewForm(form, object.Server, object.Schema, object.Name);
      // The limit has to be set between the preparing and the fetch, which RefreshDatasetAction
      // makes once this work returns.
      CCDeverir->updateUseLimitTableViewForm(form, useLimit, rows);
    },
    true);
}

void TChartsDataSourcePreviewDataForm::RefreshDatasetAction(std::function<void()> work, bool fetch)
{
  FStatusCap = Translate(u"Loading"_s) + u" -- "_s;
  RefreshCaption();
  FThreadOpened = true;
  FFrame->ShowFetchingOverlay(TDataEditFrame::otFetching, nullptr);
  const uint32_t formID = FormID();
  const TDeverirHandle form = FCSFormHandle;
  // The page read shows from the worker's step on the main thread; the frame brings its controls
  // back, on the record the grid stood on, once it shows.
  auto shown = std::make_shared<QString>();
  // The shared string carries TakeDataset's answer from the main-thread step to the last callback,
  // which emits it with PageShown.
  FFrame->QueryThreadForDataset(
    [this, formID, form, work = std::move(work), fetch, shown] {
      work();
      // With fetch false the service is not asked and the read counts as done. A failed fetch
      // gives handle 0, which TakeDataset turns into an error text.
      const bool fetched = !fetch || CCDeverir->fetchTableViewForm(form, false);
      const TDeverirHandle dataset = fetched ? CCDeverir->obtainTableViewFormDataset(form) : 0;
      DeverirThreadCenter->Synchronize([this, formID, dataset, shown] {
        if (IsFormIDAlive(formID))
          *shown = TakeDataset(dataset);
      });
    },
    nullptr, [this, shown](bool) { emit PageShown(*shown); });
}

// The overlay, the flag and the caption are reset before the handle is tested, so that the window
// can be closed after a failed read too.
QString TChartsDataSourcePreviewDataForm::TakeDataset(TDeverirHandle handle)
{
  FFrame->HideFetchingOverlay();
  FThreadOpened = false;
  FStatusCap.clear();
  RefreshCaption();
  // Without a dataset the grid stays as it was.
  if (!handle)
    return Translate(u"The rows of %1 could not be read."_s).arg(FName);
  auto dataset = std::make_unique<TCCDataset>(*CCDeverir);
  dataset->SetCCHandle(handle);
  dataset->SetCMHolder(FCSFormHandle);
  dataset->SetReadOnly(true);
  dataset->Open();
  // The frame takes ownership here. HideRowIDColumn has to follow, since it looks up the columns
  // in the frame's own dataset.
  FFrame->SetCCDataset(std::move(dataset));
  HideRowIDColumn();
  return {};
}

// Works for tables of SQLite and Oracle; a view's column of that name stays visible. Names are
// compared in upper case, so "rowid" matches as well.
void TChartsDataSourcePreviewDataForm::HideRowIDColumn()
{
  const TCCDataset* dataset = FFrame->CCDatasetForDisplay();
  if (FKind != TPreviewObject::Table || (FCCConnType != ccSQLITE && FCCConnType != ccORA) || !dataset)
    return;
  for (int column = 0; column < dataset->FieldCount(); ++column)
    if (dataset->FieldInfos().at(column).FieldName.toUpper() == u"ROWID"_s)
      FFrame->HideField(column);
}

void TChartsDataSourcePreviewDataForm::showEvent(QShowEvent* event)
{
  TWindowBaseForm::showEvent(event);
  if (FFrame->NGrid()->focusPolicy() != Qt::NoFocus)
    FFrame->NGrid()->setFocus();
}

void TChartsDataSourcePreviewDataForm::closeEvent(QCloseEvent* event)
{
  // A page being read holds the window open.
  if (FThreadOpened) {
    event->ignore();
    return;
  }
  // Reached only when the close goes ahead, so a refused one stores no position.
  SaveFormPosition(PositionKey(), this);
  TWindowBaseForm::closeEvent(event);
}

void TChartsDataSourcePreviewDataForm::keyPressEvent(QKeyEvent* event)
{
  const Qt::KeyboardModifiers mods = event->modifiers();
  // Ctrl with Alt is left out because AltGr arrives as that pair on Windows. Shift is not looked
  // at, so Ctrl+Shift+F opens the bar too.
  if (event->key() == Qt::Key_F && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    FFrame->SearchBar2Handler()->ShowFind();
    return;
  }
  if (event->key() == Qt::Key_F3) {
    FFrame->SearchBar2Handler()->SearchNext();
    return;
  }
  TWindowBaseForm::keyPressEvent(event);
}
