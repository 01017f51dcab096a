// The import wizard driven as a user drives it, over the engine's import form service with an
// SQLite target in a temporary folder: a CSV source through its steps into the target, a run
// stopped from a paused start, refusals that keep the wizard on its step with the core library's
// reason (a file that cannot be read named in it), and the steps pictured in both themes.
#include "import/ImportWizardFrame.h"
#include "import/ImportBreakRuler.h"
#include "import/ImportCustomField.h"
#include "import/ImportOdbcSourceDialog.h"
#include "import/ImportOptionDialogs.h"
#include "import/ImportTablePicker.h"
#include "import/ImportWrappers.h"

#include "controls/ControlFrame.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "controls/ControlWidgets.h"
#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"
#include "forms/WDialogForm.h"
#include "model/CONotificationCenter.h"
#include "platform/DeverirRegistry.h"
#include "startup/EngineCallbacks.h"

#include "sql/EngineServers.h"
#include "store/EngineCallbacks.h"
#include "store/EngineContext.h"
#include "store/EngineControls.h"
#include "services/EngineImportForm.h"
#include "import/EngineImportFormatPane.h"
#include "store/EngineObjectStore.h"
#include "import/EngineImportReaders.h"

#include "support/ContrastShots.h"
#include "support/FacadeContext.h"
#include "support/ImageChecks.h"
#include "support/ModalDialogs.h"
#include "support/ParadoxTables.h"
#include "support/TestServers.h"
#include "support/ThemePictures.h"
#include "support/ImageCollectionsInUse.h"
#include "theme/ThemePalette.h"
#include "support/Waiting.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSet>
#include <QToolButton>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QDialogButtonBox>
#include <QSpinBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QTimer>
#include <QVBoxLayout>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Where the shown inputs below root show their values in host: the text in each box that holds
// more than spaces and the choice of each combo box, beside its arrow, as texts; each check box's
// indicator as a mark.
QList<TContrastPlace> InputPlaces(const QWidget* root, const QWidget* host)
{
  QList<TContrastPlace> places;
  const auto inHost = [host](const QWidget* widget, const QRect& area) {
    return QRect(widget->mapTo(host, area.topLeft()), area.size()) & host->rect();
  };
  for (const QComboBox* box : root->findChildren<QComboBox*>()) {
    if (!box->isVisibleTo(host) || !box->isEnabled() || box->currentText().isEmpty())
      continue;
    QStyleOptionComboBox option;
    option.initFrom(box);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    places.append({"choice \"" + box->currentText().toStdString() + '"', inHost(box, field)});
  }
  for (const QLineEdit* edit : root->findChildren<QLineEdit*>()) {
    if (!edit->isVisibleTo(host) || !edit->isEnabled() || edit->text().trimmed().isEmpty() ||
        qobject_cast<const QComboBox*>(edit->parentWidget()))
      continue;
    places.append({"text \"" + edit->text().toStdString() + '"', inHost(edit, edit->rect().adjusted(3, 3, -3, -3))});
  }
  for (const QCheckBox* check : root->findChildren<QCheckBox*>()) {
    if (!check->isVisibleTo(host) || !check->isEnabled())
      continue;
    QStyleOptionButton option;
    option.initFrom(check);
    const QRect indicator = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    places.append({"check box \"" + check->text().toStdString() + '"', inHost(check, indicator), MarkContrastMinimum});
  }
  return places;
}

class ImportWizardFrame : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    ASSERT_TRUE(FFolder.isValid());
    FThreads = std::make_unique<TDeverirThreadCenter>();
    DeverirThreadCenter = FThreads.get();
    FCenter = std::make_unique<TCONotificationCenter>(FContext.Handle());
    CONotificationCenter = FCenter.get();
    FForm = CCDeverir->createFormService(TCMFormType(Engine::FormTypeImport));
    ASSERT_NE(FForm, 0u);
    FTargetPath = FFolder.filePath(u"target.sqlite"_s);
    const auto service = std::dynamic_pointer_cast<Engine::TImportFormService>(Engine::FindFormService(FForm));
    ASSERT_TRUE(service);
    service->SetTarget(Engine::SqliteConnection(FTargetPath));
    FHost = std::make_unique<TBaseForm>();
    FHost->resize(900, 600);
    FFrame = new TImportWizardFrame(FHost.get());
    FFrame->SetParentFormID(FHost->FormID());
    auto* layout = new QVBoxLayout(FHost.get());
    layout->addWidget(FFrame);
    FHost->show();
    // A message box no test expects fails the test, with the error the wizard showed last, instead
    // of holding the run up until the suite's timeout: nothing closes it otherwise.
    QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [this](const QString& message) { FLastError = message; });
    QObject::connect(&FStrayDialogWatch, &QTimer::timeout, [this] {
      const std::string what = "unexpected dialog (the wizard's last error: \"" + FLastError.toStdString() + "\"): ";
      RejectStrayDialog(nullptr, what.c_str());
    });
    FStrayDialogWatch.start(2 * GenerousMs);
  }
  void TearDown() override
  {
    FHost.reset();
    FThreads->WaitThreadsTerminate();
    CCDeverir->deleteFormService(FForm);
    CONotificationCenter = nullptr;
    FCenter.reset();
    DeverirThreadCenter = nullptr;
    FThreads.reset();
    QSqlDatabase::removeDatabase(u"import-wizard-read"_s);
  }

  QString WriteFile(const QString& name, const QByteArray& bytes)
  {
    const QString path = FFolder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Runs act and waits until the frame's work that it started, and any work that started in turn
  // (the settings step's result preview), has ended.
  void AndWait(const std::function<void()>& act)
  {
    bool finished = false;
    const QMetaObject::Connection connection =
      QObject::connect(FFrame, &TImportWizardFrame::WorkFinished, [&] { finished = true; });
    act();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return finished && FFrame->CheckCanClose(); }));
    QObject::disconnect(connection);
  }

  // Prepares the wizard on a new import of the file and waits until its source is read.
  void Prepare(const QString& path, TCMImportType type = ImportTypeCSV)
  {
    bool prepared = false;
    const QMetaObject::Connection connection =
      QObject::connect(FFrame, &TImportWizardFrame::Prepared, [&] { prepared = true; });
    AndWait([&] { FFrame->PrepareShow_EmbbedMode(FForm, type, path, true); });
    QObject::disconnect(connection);
    EXPECT_TRUE(prepared);
  }

  // Prepares the wizard on a new import of a file of that name written with the bytes, and takes
  // it on to the settings step.
  void PrepareToSettings(const QString& name, const QByteArray& bytes)
  {
    Prepare(WriteFile(name, bytes));
    AndWait([&] { FFrame->btNext->click(); });
  }

  // Goes on with Next until the wizard offers OK, runs the import and waits for its outcome.
  bool Run()
  {
    for (int step = 0; step < 4 && !FFrame->btOK->isVisibleTo(FFrame); ++step)
      AndWait([&] { FFrame->btNext->click(); });
    EXPECT_TRUE(FFrame->btOK->isVisibleTo(FFrame)) << FLastError.toStdString();
    std::optional<bool> outcome;
    const QMetaObject::Connection connection =
      QObject::connect(FFrame, &TImportWizardFrame::ImportCompleted, [&](bool success) { outcome = success; });
    FFrame->btOK->click();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return outcome.has_value(); }));
    QObject::disconnect(connection);
    return outcome.value_or(false);
  }

  // Next from the step shown, then the import run as Run does; a failed run tells the progress
  // text.
  ::testing::AssertionResult NextAndRun()
  {
    AndWait([&] { FFrame->btNext->click(); });
    if (Run())
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << FFrame->meProgressMsg->toPlainText().toStdString();
  }

  // The texts of the settings tree's table mapping nodes, in order.
  QStringList MappingNodes() const
  {
    QStringList texts;
    for (QTreeWidgetItemIterator it(FFrame->vtObjects); *it; ++it)
      if ((*it)->data(0, Qt::UserRole + 2).toInt() == TImportWizardFrame::dntTarget)
        texts.append((*it)->text(0));
    return texts;
  }

  // The settings tree's nodes as "group: mapping, mapping" per top-level node.
  QStringList SettingsTree() const
  {
    QStringList groups;
    for (int i = 0; i < FFrame->vtObjects->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* group = FFrame->vtObjects->topLevelItem(i);
      QStringList children;
      for (int j = 0; j < group->childCount(); ++j)
        children.append(group->child(j)->text(0));
      groups.append(group->text(0) + u": "_s + children.join(u", "_s));
    }
    return groups;
  }

  // A row's picture as the user sees it, and a picture of the shared collection in a theme.
  static QImage Picture(const QTreeWidgetItem* item, int column)
  {
    return item->icon(column).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  }
  static QImage CollectionPicture(int index, bool dark = IsDarkTheme())
  {
    return ImageCollection16x16->Icon(index, dark).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  }

  QTreeWidgetItem* SettingsNode(const QString& text) const
  {
    const QList<QTreeWidgetItem*> found = FFrame->vtObjects->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
  }

  // Opens the context menu of an item of the widget as a right click does, so that it sets its
  // entries up, and closes it again: the entries are then triggered directly.
  static void PrepareMenuAt(QAbstractItemView* view, const QRect& at)
  {
    Q_EMIT view->customContextMenuRequested(at.center());
    while (QWidget* popup = QApplication::activePopupWidget())
      popup->close();
  }

  // The texts of the menu a right click at the place opens ("-" for a separator).
  static QStringList MenuTextsAt(QAbstractItemView* view, const QRect& at)
  {
    Q_EMIT view->customContextMenuRequested(at.center());
    QStringList texts;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
      for (const QAction* action : menu->actions())
        if (action->isVisible())
          texts << (action->isSeparator() ? u"-"_s : action->text());
    while (QWidget* popup = QApplication::activePopupWidget())
      popup->close();
    return texts;
  }

  // The preview's rows as its grid shows them, cells joined by "|".
  QStringList PreviewRows(const TDataEditFrame* view = nullptr) const
  {
    QStringList rows;
    const QAbstractItemModel* model = (view ? view : FFrame->FPreviewDataFrame)->NGrid()->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data().toString();
      rows << cells.join(u'|');
    }
    return rows;
  }

  // The preview's columns as "name type".
  QStringList PreviewColumns(const TDataEditFrame* view = nullptr) const
  {
    QStringList columns;
    if (const TCCDataset* dataset = (view ? view : FFrame->FPreviewDataFrame)->CCDatasetForDisplay())
      for (const TFieldInfo& field : dataset->FieldInfos())
        columns << u"%1 %2"_s.arg(field.FieldName).arg(int(field.FieldType));
    return columns;
  }

  // Writes a support flag of the wizard's form as the core library would.
  void SetSupport(int32_t flag, bool value)
  {
    Engine::TObjectWriter(CCDeverir->obtainFormServiceCMFormRef(FForm)).Set(flag, value);
  }

  TDeverirHandle FieldOfRow(int row) const
  {
    return FFrame->grFieldMapping->item(row, TImportWizardFrame::fcSource)->data(Qt::UserRole).value<TDeverirHandle>();
  }

  TDeverirHandle CustomFormattingOf(TDeverirHandle field)
  {
    return TOpened<TCMImportFieldMapping>(field)->CustomFormatting();
  }
  // The field row made current and the field grid's menu set up over it, as a right click on the
  // row's source does.
  void PrepareFieldMenu(int row, TImportWizardFrame::TFieldColumn column = TImportWizardFrame::fcSource)
  {
    QTableWidget* fields = FFrame->grFieldMapping;
    fields->setCurrentCell(row, column);
    PrepareMenuAt(fields, fields->visualItemRect(fields->item(row, TImportWizardFrame::fcSource)));
  }
  // The root of the form's format rows under the property (the source's or a field's own
  // format), nil while it has none.
  TDeverirHandle FormatRoot(int32_t property) const
  {
    const auto root = Engine::ReadObjectProperty(CCDeverir->obtainFormServiceCMFormRef(FForm), property);
    return root ? std::get<Engine::THandleRef>(*root).Handle : TDeverirHandle(0);
  }
  std::shared_ptr<Engine::TImportFormatPane> FormatPane(int32_t property) const
  {
    return std::dynamic_pointer_cast<Engine::TImportFormatPane>(Engine::ControlPaneOf(FormatRoot(property)));
  }
  // The box of the format row of that caption in the frame, of its kind; null when there is none.
  template <class TBox>
  static TBox* FormatBox(TControlFrame* frame, Engine::TImportFormatPane& pane, const QString& caption)
  {
    return qobject_cast<TBox*>(frame->findControl(pane.NodeOf(caption)));
  }
  // Picks the entry of that text in the format row's combo box, as the user does.
  static void Choose(TControlComboBox* box, const QString& text)
  {
    const int index = box->Combo()->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->Combo()->setCurrentIndex(index);
    Q_EMIT box->Combo()->activated(index);
  }
  // Types the text over what the box holds.
  static void TypeOver(QLineEdit* box, const QString& text)
  {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
  }

  // The row of a table: a source of one table is that table's row; a source of several has a row
  // under it for each table ticked.
  QTreeWidgetItem* MappingItem(int source = 0, int mapping = 0)
  {
    QTreeWidgetItem* item = FFrame->vtSourceFile->topLevelItem(source);
    if (item && item->data(0, Qt::UserRole + 10).toBool())
      return mapping == 0 ? item : nullptr;
    return item ? item->child(mapping) : nullptr;
  }

  // The source list's top-level rows by their shown names, a row's tables after a colon.
  QStringList SourceRows() const
  {
    QStringList rows;
    for (int i = 0; i < FFrame->vtSourceFile->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* top = FFrame->vtSourceFile->topLevelItem(i);
      QStringList tables;
      for (int j = 0; j < top->childCount(); ++j)
        tables << top->child(j)->text(TImportWizardFrame::scSource);
      rows << top->text(TImportWizardFrame::scSource) + (tables.isEmpty() ? QString() : u": "_s + tables.join(u", "_s));
    }
    return rows;
  }

  // The import's ticked tables by name, in the order they are imported in.
  QStringList ImportedTables()
  {
    TDeverirHandle handle = 0;
    {
      TOpened<TCMImportWizardForm> form(CCDeverir->obtainFormServiceCMFormRef(FForm));
      handle = form->Import();
    }
    QList<TDeverirHandle> mappings;
    {
      TOpened<TCMImport> import(handle);
      for (uint32_t i = 0; i < import->TableMappingsCount(); ++i)
        mappings << import->GetTableMapping(int32_t(i));
    }
    QStringList names;
    for (const TDeverirHandle each : mappings) {
      TOpened<TCMImportTableMapping> mapping(each);
      if (mapping->IsSelected())
        names << mapping->GetDisplayName();
    }
    return names;
  }

  // Drags the row within the source list onto the point; whether the list took the drop.
  bool DragRow(QTreeWidgetItem* row, const QPoint& to, bool drop = true)
  {
    QTreeWidget* list = FFrame->vtSourceFile;
    list->setCurrentItem(row);
    std::unique_ptr<QMimeData> data(list->model()->mimeData({list->model()->index(list->indexOfTopLevelItem(row), 0)}));
    if (row->parent())
      data.reset(list->model()->mimeData({list->model()->index(
        row->parent()->indexOfChild(row), 0, list->model()->index(list->indexOfTopLevelItem(row->parent()), 0))}));
    QWidget* viewport = list->viewport();
    QDragEnterEvent enter(to, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(to, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (!drop)
      return move.isAccepted();
    QDropEvent dropped(QPointF(to), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
    // The move is made once the drag is over.
    QApplication::processEvents();
    return dropped.isAccepted();
  }

  // The table mapping of the source list's first row.
  TDeverirHandle RowMappingHandle() { return MappingItem()->data(0, Qt::UserRole).value<TDeverirHandle>(); }

  QPoint CellCenter(QTreeWidgetItem* row, int column) const
  {
    QTreeWidget* list = FFrame->vtSourceFile;
    QRect rect = list->visualItemRect(row);
    rect.setLeft(list->header()->sectionViewportPosition(column));
    rect.setWidth(list->header()->sectionSize(column));
    return rect.center();
  }

  // An SQLite file made by the statements, for the ODBC driver to read.
  QString OdbcSqliteFile(const QString& name, const QStringList& statements)
  {
    const QString file = FFolder.filePath(name);
    Engine::TConnectionSettings source = Engine::SqliteConnection(file);
    source.Database = file;
    for (const QString& sql : statements)
      DirectRows(u"import-wizard-odbc-source"_s, source, sql);
    QSqlDatabase::removeDatabase(u"import-wizard-odbc-source"_s);
    return file;
  }

  QStringList TargetRows(const QString& sql)
  {
    Engine::TConnectionSettings target = Engine::SqliteConnection(FTargetPath);
    target.Database = FTargetPath;
    return DirectRows(u"import-wizard-read"_s, target, sql);
  }

  TImageCollectionsInUse FImages;
  TFacadeContext FContext;
  QTemporaryDir FFolder;
  std::unique_ptr<TDeverirThreadCenter> FThreads;
  std::unique_ptr<TCONotificationCenter> FCenter;
  TDeverirHandle FForm = 0;
  QString FTargetPath;
  std::unique_ptr<TBaseForm> FHost;
  TImportWizardFrame* FFrame = nullptr;
  QTimer FStrayDialogWatch;
  QString FLastError;
};

TEST_F(ImportWizardFrame, ACsvFileIsImportedThroughEveryStep)
{
  Prepare(WriteFile(u"orders.csv"_s, "id,item,price\n1,tea,2.5\n2,cake,4\n3,scone,1.25\n"));
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  EXPECT_EQ(FFrame->laInfo->text(), u"Source Files and Target Tables"_s);
  EXPECT_EQ(FFrame->ImportSteps(), (QList{TImportWizardFrame::isFile, TImportWizardFrame::isDataMapping,
                                          TImportWizardFrame::isMode, TImportWizardFrame::isPreview}));
  QTreeWidgetItem* mapping = MappingItem();
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(FFrame->vtSourceFile->topLevelItem(0)->text(TImportWizardFrame::scSource), u"orders.csv"_s);
  EXPECT_EQ(FFrame->vtSourceFile->topLevelItem(0)->toolTip(TImportWizardFrame::scSource), FFolder.filePath(u"orders.csv"_s));
  EXPECT_EQ(mapping->checkState(TImportWizardFrame::scSource), Qt::Checked);
  EXPECT_EQ(mapping->text(TImportWizardFrame::scTarget), u"orders"_s);
  mapping->setText(TImportWizardFrame::scTarget, u"sales \"2024\""_s);

  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_EQ(FFrame->laInfo->text(), u"Settings"_s);
  EXPECT_TRUE(FFrame->meFilePreview->toPlainText().startsWith(u"id,item,price"_s));
  EXPECT_TRUE(FFrame->meFilePreview->isReadOnly());
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 3);
  EXPECT_EQ(fields->item(0, TImportWizardFrame::fcSource)->text(), u"id"_s);
  EXPECT_EQ(fields->item(2, TImportWizardFrame::fcTarget)->text(), u"price"_s);
  fields->item(0, TImportWizardFrame::fcKey)->setCheckState(Qt::Checked);
  fields->item(1, TImportWizardFrame::fcTarget)->setText(u"product"_s);
  fields->item(2, TImportWizardFrame::fcSelected)->setCheckState(Qt::Unchecked);

  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode);
  EXPECT_EQ(FFrame->laInfo->text(), u"Please select a desired import mode."_s);
  EXPECT_EQ(FFrame->FImportModeGroup->buttons().size(), 6);
  ASSERT_NE(FFrame->FImportModeGroup->checkedButton(), nullptr);
  EXPECT_EQ(FFrame->FImportModeGroup->checkedId(), 0);
  EXPECT_FALSE(FFrame->btOK->isVisibleTo(FFrame));
  EXPECT_TRUE(FFrame->btNext->isVisibleTo(FFrame));

  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isPreview);
  EXPECT_EQ(FFrame->laInfo->text(), u"Please preview the data for this data source connection."_s);
  EXPECT_TRUE(FFrame->btOK->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->btNext->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->btLast->isVisibleTo(FFrame));

  ASSERT_TRUE(Run());
  EXPECT_EQ(FFrame->laProgressResult->text(), u"Data Imported Successfully."_s);
  EXPECT_EQ(FFrame->edProgressAdded->text(), u"3"_s);
  EXPECT_EQ(FFrame->edProgressErrors->text(), u"0"_s);
  EXPECT_EQ(FFrame->ProgressBarImport->value(), 1000);
  EXPECT_FALSE(FFrame->btCancelClose->isVisibleTo(FFrame));
  EXPECT_EQ(TargetRows(u"SELECT id, product FROM \"sales \"\"2024\"\"\" ORDER BY id"_s),
            (QStringList{u"1|tea"_s, u"2|cake"_s, u"3|scone"_s}));

  bool handedOver = false;
  QObject::connect(FFrame, &TImportWizardFrame::ImportDoneRequested, [&] { handedOver = true; });
  FFrame->btOK->click();
  EXPECT_TRUE(handedOver);
  EXPECT_TRUE(FFrame->ImportDone());
}

// Zip codes that look like numbers for a thousand rows: the one written with a leading zero far
// down the file keeps the field a text in the grid, and the table holds it as written.
TEST_F(ImportWizardFrame, ALeadingZeroFarDownTheFileKeepsTheFieldAText)
{
  QByteArray csv = "id,zip\n";
  for (int row = 1; row <= 1500; ++row)
    csv += QByteArray::number(row) + ',' + (row == 1200 ? QByteArray("00501") : QByteArray::number(10000 + row)) + '\n';
  PrepareToSettings(u"zips.csv"_s, csv);
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 2);
  EXPECT_EQ(fields->item(0, TImportWizardFrame::fcType)->text(), u"INTEGER"_s);
  EXPECT_EQ(fields->item(1, TImportWizardFrame::fcType)->text(), u"TEXT"_s);
  // The field grid's type cells as the user reads them, the step scrolled to the grid, in both
  // themes at 1x and 2x.
  auto* steps = qobject_cast<QScrollArea*>(FFrame->ImportPageControl->parentWidget()->parentWidget());
  ASSERT_TRUE(steps);
  const auto scrollToFields = [steps, fields](bool) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    steps->ensureWidgetVisible(fields, 0, 0);
  };
  ExpectContrastInShots(
    FHost.get(), u"import-zip-field-text"_s,
    [&] {
      QList<TContrastPlace> places;
      for (int row = 0; row < fields->rowCount(); ++row) {
        const QRect cell = fields->visualItemRect(fields->item(row, TImportWizardFrame::fcType));
        places.append(
          {"type \"" + fields->item(row, TImportWizardFrame::fcType)->text().toStdString() + '"',
           QRect(fields->viewport()->mapTo(FHost.get(), cell.topLeft()), cell.size()).adjusted(2, 2, -2, -2)});
      }
      return places;
    },
    scrollToFields);
  ASSERT_TRUE(Run());
  EXPECT_EQ(TargetRows(u"SELECT zip FROM zips WHERE id IN (1199, 1200) ORDER BY id"_s),
            (QStringList{u"11199"_s, u"00501"_s}));
}

TEST_F(ImportWizardFrame, FailedRowsAreListedWithTheirNumbers)
{
  PrepareToSettings(u"counts.csv"_s, "n\n1\nmany\n3\n");
  ASSERT_EQ(FFrame->grFieldMapping->rowCount(), 1);
  FFrame->grFieldMapping->item(0, TImportWizardFrame::fcType)->setText(u"INTEGER"_s);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isPreview);
  ASSERT_TRUE(FFrame->ckContinueOnError->isVisibleTo(FFrame));
  FFrame->ckContinueOnError->click();
  ASSERT_TRUE(Run()) << FFrame->meProgressMsg->toPlainText().toStdString();
  EXPECT_EQ(FFrame->edProgressErrors->text(), u"1"_s);
  EXPECT_TRUE(FFrame->meProgressMsg->toPlainText().contains(u"Row 3"_s)) << FFrame->meProgressMsg->toPlainText().toStdString();
  EXPECT_EQ(TargetRows(u"SELECT n FROM counts ORDER BY n"_s), (QStringList{u"1"_s, u"3"_s}));
}

TEST_F(ImportWizardFrame, AChangedDelimiterReadsTheFieldsAnew)
{
  Prepare(WriteFile(u"pairs.csv"_s, "left;right\n1;2\n3;4\n"));
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  ASSERT_EQ(FFrame->grFieldMapping->rowCount(), 2);
  FFrame->edFieldDelimiter->setText(u","_s);
  AndWait([&] { Q_EMIT FFrame->edFieldDelimiter->editingFinished(); });
  ASSERT_EQ(FFrame->grFieldMapping->rowCount(), 1);
  EXPECT_EQ(FFrame->grFieldMapping->item(0, TImportWizardFrame::fcSource)->text(), u"left;right"_s);
}

// The settings step shows the row the data is read from: the row after the field names unless
// the user names a later one, and the import starts there.
TEST_F(ImportWizardFrame, TheFirstDataRowShownIsTheOneTheImportStartsAt)
{
  PrepareToSettings(u"teas.csv"_s, "id,item\n1,tea\n2,cake\n3,scone\n");
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_EQ(FFrame->edFieldNameRow->value(), 1);
  EXPECT_EQ(FFrame->edFirstDataRow->value(), 2);

  FFrame->edFirstDataRow->setValue(3);
  AndWait([&] { Q_EMIT FFrame->edFirstDataRow->editingFinished(); });
  EXPECT_EQ(FFrame->edFirstDataRow->value(), 3);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_TRUE(NextAndRun());
  EXPECT_EQ(TargetRows(u"SELECT id, item FROM teas ORDER BY id"_s), (QStringList{u"2|cake"_s, u"3|scone"_s}));
}

// A fixed-width file is split where the user sets breaks on the ruler: a click makes a break, a
// drag moves it, a double click on a free column leaves nothing behind and one on a break deletes
// it, a click in the first visible column makes none; the fields read anew follow the breaks and
// the rows imported are split there.
TEST_F(ImportWizardFrame, BreaksSetOnTheRulerSplitAFixedWidthFile)
{
  Prepare(WriteFile(u"stock.txt"_s, "no.item price\n001tea  2.50 \n002cake 4.00 \n003scone1.25 \n"), ImportTypeText);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_TRUE(FFrame->laResultPreview->text().startsWith(u"File Preview"_s)) << FFrame->laResultPreview->text().toStdString();
  EXPECT_FALSE(FFrame->plFormatBreaks->isVisible());
  const int fixed = FFrame->cbFieldSeparation->findData(1);
  AndWait([&] {
    FFrame->cbFieldSeparation->setCurrentIndex(fixed);
    Q_EMIT FFrame->cbFieldSeparation->activated(fixed);
  });
  TImportBreakRuler* ruler = FFrame->plFormatBreaks;
  ASSERT_TRUE(ruler->isVisible());
  EXPECT_FALSE(FFrame->meFilePreview->isVisible());
  EXPECT_EQ(FFrame->laResultPreview->text(), u"Fixed Width (stock):"_s);
  QWidget* box = ruler->PaintBox();
  const auto at = [&](int column) { return QPoint(column * ruler->CellWidth() + ruler->CellWidth() / 2, box->height() / 2); };

  QTest::mouseClick(box, Qt::LeftButton, {}, at(0));
  EXPECT_TRUE(ruler->Breaks().isEmpty());
  QTest::mouseClick(box, Qt::LeftButton, {}, at(3));
  QTest::mouseClick(box, Qt::LeftButton, {}, at(10));
  EXPECT_EQ(ruler->Breaks(), (QList<int>{3, 10}));
  // Dragged from column 10 to 8.
  QTest::mousePress(box, Qt::LeftButton, {}, at(10));
  QTest::mouseMove(box, at(8));
  QTest::mouseRelease(box, Qt::LeftButton, {}, at(8));
  EXPECT_EQ(ruler->Breaks(), (QList<int>{3, 8}));
  QTest::mouseDClick(box, Qt::LeftButton, {}, at(5));
  EXPECT_EQ(ruler->Breaks(), (QList<int>{3, 8}));
  QTest::mouseClick(box, Qt::LeftButton, {}, at(11));
  EXPECT_EQ(ruler->Breaks(), (QList<int>{3, 8, 11}));
  // The last break deleted by a double click; the fields are read anew once the clicks pause.
  AndWait([&] { QTest::mouseDClick(box, Qt::LeftButton, {}, at(11)); });
  EXPECT_EQ(ruler->Breaks(), (QList<int>{3, 8}));
  QStringList fields;
  for (int row = 0; row < FFrame->grFieldMapping->rowCount(); ++row)
    fields << FFrame->grFieldMapping->item(row, TImportWizardFrame::fcSource)->text().trimmed();
  EXPECT_EQ(fields, (QStringList{u"no."_s, u"item"_s, u"price"_s}));
  // Scrolled to column 20, a click in the third visible column makes the break 23.
  ruler->HorizontalBar()->setValue(20);
  QTest::mouseClick(box, Qt::LeftButton, {}, at(3));
  EXPECT_EQ(ruler->Breaks(), (QList<int>{3, 8, 23}));
  AndWait([&] { QTest::mouseDClick(box, Qt::LeftButton, {}, at(3)); });
  EXPECT_EQ(ruler->Breaks(), (QList<int>{3, 8}));

  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode);
  ASSERT_TRUE(Run()) << FFrame->meProgressMsg->toPlainText().toStdString();
  EXPECT_EQ(TargetRows(u"SELECT trim(\"no.\"), trim(item), trim(price) FROM stock ORDER BY 1"_s),
            (QStringList{u"001|tea|2.5"_s, u"002|cake|4.0"_s, u"003|scone|1.25"_s}));
}

TEST_F(ImportWizardFrame, BackOnTheFirstStepOfANewImportHandsBackToTheHost)
{
  Prepare(WriteFile(u"orders.csv"_s, "id\n1\n"));
  bool back = false;
  QObject::connect(FFrame, &TImportWizardFrame::ImportBack, [&] { back = true; });
  EXPECT_TRUE(FFrame->btPrev->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->btFirst->isVisibleTo(FFrame));
  FFrame->btPrev->click();
  EXPECT_TRUE(back);
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  // From the settings step, Back returns to the sources without asking the core library.
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  FFrame->btPrev->click();
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  EXPECT_EQ(FFrame->laInfo->text(), u"Source Files and Target Tables"_s);
}

TEST_F(ImportWizardFrame, AStoppedRunSaysSoAndLeavesTheTargetConsistent)
{
  QByteArray csv = "id,name\n";
  for (int i = 1; i <= 20000; ++i)
    csv += QByteArray::number(i) + ",name " + QByteArray::number(i) + '\n';
  Prepare(WriteFile(u"big.csv"_s, csv));
  AndWait([&] { FFrame->btLast->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isPreview);

  // Paused while the core library waits for the start to be taken in, so nothing runs before
  // the stop is confirmed.
  QObject::connect(FFrame, &TImportWizardFrame::ImportStarted, [&] {
    FFrame->PauseImport();
    EXPECT_TRUE(FFrame->btResume->isVisibleTo(FFrame));
    EXPECT_FALSE(FFrame->btPause->isVisibleTo(FFrame));
    EXPECT_FALSE(FFrame->CheckCanClose());
    OnModalDialog<TWDialogForm>([](TWDialogForm& box) {
      EXPECT_EQ(box.laMessage->text(), u"Are you sure you want to stop?"_s);
      box.btOK->click();
    });
    QTimer::singleShot(0, FFrame, [&] { FFrame->btStop->click(); });
  });
  EXPECT_FALSE(Run());
  EXPECT_EQ(FFrame->laProgressResult->text(), u"Data Imported Unsuccessfully."_s);
  EXPECT_TRUE(FFrame->CheckCanClose());
  EXPECT_TRUE(FFrame->btPrev->isVisibleTo(FFrame));
  EXPECT_TRUE(FFrame->btCancelClose->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->ImportDone());
  // What the target holds is what the run says it added (no table when nothing was written).
  const QString added = FFrame->edProgressAdded->text().remove(QLocale().groupSeparator());
  if (TargetRows(u"SELECT count(*) FROM sqlite_master WHERE name = 'big'"_s) == QStringList{u"1"_s})
    EXPECT_EQ(TargetRows(u"SELECT count(*) FROM big"_s), QStringList{added});
  else
    EXPECT_EQ(added, u"0"_s);

  // Back returns to the steps, where the import can be run again.
  FFrame->btPrev->click();
  EXPECT_EQ(FFrame->ImportPageControl->currentWidget(), FFrame->tsPreview);
}

TEST_F(ImportWizardFrame, ProgressShowsCountersBarAndCaptionPrefix)
{
  Prepare(WriteFile(u"orders.csv"_s, "id\n1\n"));
  struct TCase {
    uint64_t Total;
    uint64_t Processed;
    int Bar;
    QString Caption;
  };
  const TCase cases[] = {{0, 0, 0, u"Import Wizard"_s},
                         {3, 1, 333, u"33% - Import Wizard"_s},
                         {5, 5, 1000, u"Import Wizard"_s}};
  for (const TCase& each : cases) {
    {
      TCMImportProgressInfo progress;
      TCMImportWizardForm form;
      form.setCCHandle(CCDeverir->obtainFormServiceCMFormRef(FForm));
      form.beginUnsafeAccess();
      progress.setCCHandle(form.ProgressInfo());
      form.endAccess();
      const TCMReadWriteAccess access(progress);
      progress.writeUInt64(TCMImportProgressInfo::TotalSize, each.Total, -1);
      progress.writeUInt64(TCMImportProgressInfo::ProcessedSize, each.Processed, -1);
      progress.writeUInt64(TCMImportProgressInfo::InsertedRecordCount, 1234567, -1);
      progress.insertString(TCMImportProgressInfo::ProgressMessages, QString(5000, u'x'), -1);
    }
    FFrame->meProgressMsg->clear();
    FFrame->RefreshImportProgress();
    EXPECT_EQ(FFrame->ProgressBarImport->value(), each.Bar) << each.Total << '/' << each.Processed;
    EXPECT_EQ(FHost->windowTitle(), each.Caption);
    EXPECT_EQ(FFrame->edProgressAdded->text(), QLocale().toString(1234567.0, 'f', 0));
    EXPECT_EQ(FFrame->meProgressMsg->toPlainText(), QString(4096, u'x'));
  }
}

TEST_F(ImportWizardFrame, AFileThatCannotBeReadIsNamedInTheError)
{
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  // The box as the user sees it in both themes at one and two device pixels per logical pixel:
  // its message and its button's caption stand out as text must.
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) {
    ExpectContrastInShots(&box, u"unreadable-import-file"_s, [&box] {
      return LabelPlaces(&box, &box) +
             QList<TContrastPlace>{
               {"button", QRect(box.btOK->mapTo(&box, QPoint(0, 0)), box.btOK->size()).adjusted(3, 3, -3, -3)}};
    });
    box.btOK->click();
  });
  Prepare(WriteFile(u"bad.json"_s, "[{\"a\": 1}, {\"a\": "), ImportTypeJSON);
  // The whole sentence: the file, the place in it, and what is wrong there.
  EXPECT_EQ(shown, QStringList{u"bad.json: line 1, column 18: the file ends where a value should follow"_s});
  ASSERT_NE(FFrame->vtSourceFile->topLevelItem(0), nullptr);
  const QTreeWidgetItem* row = FFrame->vtSourceFile->topLevelItem(0);
  EXPECT_FALSE(row->text(TImportWizardFrame::scTarget).isEmpty());
  // The row says why in the theme's error colour, with the warning mark in front.
  EXPECT_EQ(row->foreground(TImportWizardFrame::scTarget).color(), ThemeQColor(TThemeColor::ControlErrorText));
  EXPECT_EQ(Picture(row, TImportWizardFrame::scWarning), CollectionPicture(ImageIndex16x16::OV_Warning));
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
}

TEST_F(ImportWizardFrame, ARefusedStepStaysWithTheReasonShownOnce)
{
  Prepare(WriteFile(u"chosen.csv"_s, "a\n1\n"));
  ASSERT_NE(MappingItem(), nullptr);
  MappingItem()->setCheckState(TImportWizardFrame::scSource, Qt::Unchecked);
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  AndWait([&] { FFrame->btNext->click(); });
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  EXPECT_EQ(shown, QStringList{u"Select at least one table to import."_s});
  EXPECT_TRUE(FFrame->CheckCanClose());
  EXPECT_TRUE(FFrame->btNext->isEnabled());
}

TEST_F(ImportWizardFrame, StepsArePicturedInBothThemes)
{
  Prepare(WriteFile(u"orders.csv"_s, "id,item\n1,tea\n2,cake\n"));
  const auto shoot = [&](const QString& name) {
    const auto pictures = ShootInBothThemes(FHost.get(), u"import"_s, name);
    for (const QImage& picture : pictures)
      EXPECT_TRUE(HasPaintedPixel(picture)) << name.toStdString();
    EXPECT_NE(pictures[0], pictures[1]) << name.toStdString();
    // The frame's background sits at its left edge, half way down.
    const QPoint background(2, pictures[0].height() / 2);
    EXPECT_GT(RelativeLuminance(pictures[0].pixelColor(background)),
              RelativeLuminance(pictures[1].pixelColor(background)) + 0.2)
      << name.toStdString();
    return pictures;
  };
  shoot(u"wizard-sources"_s);
  AndWait([&] { FFrame->btNext->click(); });
  const auto settings = shoot(u"wizard-settings"_s);
  // The source's value format rows are pictured: ink on their background, in either theme.
  ASSERT_TRUE(FFrame->FFormatControlFrame->isVisibleTo(FFrame));
  const QRect rows(FFrame->FFormatControlFrame->mapTo(FHost.get(), QPoint()), FFrame->FFormatControlFrame->size());
  for (const QImage& picture : settings)
    EXPECT_GT(InkContrast(picture, rows, picture.pixelColor(rows.topLeft() + QPoint(2, 2))), 3.0);
  EXPECT_NE(settings[0].copy(rows), settings[1].copy(rows));
  AndWait([&] { FFrame->btNext->click(); });
  shoot(u"wizard-mode"_s);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isPreview);
  shoot(u"wizard-preview"_s);
  ASSERT_TRUE(Run());
  shoot(u"wizard-run"_s);
}

// In a window 1600 pixels wide the settings step shows each of its labels, check boxes and the
// choice of each of its combo boxes whole, or shortened with an ellipsis and the whole text as its
// tooltip, never cut by its own width or the pane around it; in both themes at one and two device
// pixels per logical pixel they read as text must.
TEST_F(ImportWizardFrame, TheSettingsStepShowsItsLabelsAndChoicesWholeInAWideWindow)
{
  FHost->resize(1600, 900);
  PrepareToSettings(u"formats.csv"_s, "amount,day\n\"1,5\",05/03/2024\n");
  QWidget* page = FFrame->tsDataMapping;
  ASSERT_TRUE(FFrame->FFormatControlFrame->isVisibleTo(FFrame));
  // A text drawn in less room than it takes, unless shortened with an ellipsis and whole in the
  // widget's tooltip.
  const auto cut = [](const QWidget* widget, const QString& text, int room) {
    const int width = widget->fontMetrics().horizontalAdvance(text);
    return width > room && !(text.endsWith(u'\u2026') && widget->toolTip().startsWith(text.chopped(1)));
  };
  // The room each widget with a text has for it, and whether the panes around it cut it at a side.
  const auto cutTexts = [&] {
    QStringList found;
    const auto check = [&](const QWidget* widget, const QString& text, int room) {
      if (!widget->isVisibleTo(page) || text.trimmed().isEmpty())
        return;
      const QRect seen = widget->visibleRegion().boundingRect();
      if (cut(widget, text, room) || (!seen.isEmpty() && seen.width() < widget->width()))
        found << QString::fromLatin1(widget->metaObject()->className()) + u" \""_s + text + u'"';
    };
    for (const QLabel* label : page->findChildren<QLabel*>())
      if (!label->wordWrap() && !Qt::mightBeRichText(label->text()))
        check(label, label->text(), label->contentsRect().width());
    for (const QAbstractButton* button : page->findChildren<QAbstractButton*>())
      check(button, button->text(),
            button->width() - (button->sizeHint().width() - button->fontMetrics().horizontalAdvance(button->text())));
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
      QStyleOptionComboBox option;
      option.initFrom(box);
      check(box, box->currentText(),
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width() - 2);
    }
    return found;
  };
  EXPECT_EQ(cutTexts(), QStringList());
  ExpectContrastInShots(FHost.get(), u"import-settings-wide"_s, [&] {
    QList<TContrastPlace> places = LabelPlaces(page, FHost.get());
    // Boxes scrolled out of their pane's sight are not looked at.
    for (QComboBox* box : page->findChildren<QComboBox*>())
      if (box->isVisibleTo(page) && !box->currentText().isEmpty() &&
          box->visibleRegion().boundingRect().size() == box->size())
        places.append({"choice \"" + box->currentText().toStdString() + '"',
                       QRect(box->mapTo(FHost.get(), QPoint(0, 0)), box->size()).adjusted(3, 3, -3, -3)});
    return places;
  });
}

// An ODBC source opens the sheet and table picker: tables are ticked there, a query under a name
// the source has is refused before any call, a new query becomes a ticked table, and the source
// list then shows only what was picked; both land in the target.
TEST_F(ImportWizardFrame, AnOdbcSourcesTablesAndQueriesArePickedAndImported)
{
  const QMap<QString, QString> odbc = TestServerValues("DEVERIR_TEST_ODBC");
  if (odbc.isEmpty())
    GTEST_SKIP() << "no ODBC drivers: run under scripts/with-test-servers.sh";
  const QString file = OdbcSqliteFile(u"shop.sqlite"_s, {u"CREATE TABLE items (id INTEGER, name TEXT)"_s,
                                                        u"INSERT INTO items VALUES (1, 'tea'), (2, 'cake')"_s,
                                                        u"CREATE TABLE audit (x TEXT)"_s});
  const QString connection = u"DRIVER=%1;DATABASE=%2"_s.arg(odbc.value(u"sqlite"_s), file);
  bool picked = false;
  OnModalDialog<TImportExcel>([&](TImportExcel& picker) {
    QTreeWidgetItem* source = picker.vtSheets->topLevelItem(0);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->childCount(), 2);
    EXPECT_EQ(source->text(0), connection + u" (0/2)"_s);
    EXPECT_FALSE(picker.btOK->isEnabled());
    EXPECT_TRUE(picker.plQuery->isVisibleTo(&picker));
    EXPECT_FALSE(picker.btModQry->isEnabled());
    source->child(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(source->text(0), connection + u" (1/2)"_s);
    EXPECT_TRUE(picker.btOK->isEnabled());

    OnModalDialog<TImportQryForm>([](TImportQryForm& query) {
      EXPECT_FALSE(query.cbSourceFile->isEnabled());
      query.edTableName->setText(u"items"_s);
      query.meQry->setPlainText(u"SELECT 1"_s);
      query.btOk->click();
    });
    QStringList boxes;
    OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
      boxes << box.laMessage->text();
      box.btOK->click();
    });
    picker.btAddQry->click();
    EXPECT_EQ(boxes, QStringList{u"Table name exists"_s});
    EXPECT_EQ(source->childCount(), 2);

    OnModalDialog<TImportQryForm>([](TImportQryForm& query) {
      query.edTableName->setText(u"cheap"_s);
      query.meQry->setPlainText(u"SELECT name, id * 10 AS tens FROM items WHERE id < 2"_s);
      query.btOk->click();
    });
    bool added = false;
    QObject::connect(&picker, &TImportExcel::WorkFinished, [&] { added = true; });
    picker.btAddQry->click();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return added; }));
    ASSERT_NE(picker.vtSheets->currentItem(), nullptr);
    EXPECT_EQ(picker.vtSheets->currentItem()->text(0), u"cheap"_s);
    EXPECT_EQ(picker.vtSheets->currentItem()->checkState(0), Qt::Checked);
    EXPECT_TRUE(picker.btModQry->isEnabled());
    EXPECT_EQ(picker.vtSheets->topLevelItem(0)->text(0), connection + u" (2/3)"_s);

    picker.ckShowPreview->click();
    EXPECT_EQ(picker.FFilePreviewMemo->toPlainText(), u"name\ttens\ntea\t10"_s);
    const auto pictures = ShootInBothThemes(&picker, u"import"_s, u"table-picker"_s);
    for (const QImage& picture : pictures)
      EXPECT_TRUE(HasPaintedPixel(picture));
    const QPoint background(2, pictures[0].height() - 3);
    EXPECT_GT(RelativeLuminance(pictures[0].pixelColor(background)),
              RelativeLuminance(pictures[1].pixelColor(background)) + 0.2);
    picked = true;
    picker.btOK->click();
  });
  Prepare(connection, ImportTypeODBC);
  ASSERT_TRUE(picked);
  const QTreeWidgetItem* top = FFrame->vtSourceFile->topLevelItem(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->text(TImportWizardFrame::scSource), connection);
  ASSERT_EQ(top->childCount(), 2);
  EXPECT_EQ(MappingItem(0, 0)->text(TImportWizardFrame::scSource), u"items"_s);
  EXPECT_EQ(MappingItem(0, 1)->text(TImportWizardFrame::scSource), u"cheap"_s);
  // The connection shows its kind's picture, a table read by the user's query the query's.
  EXPECT_EQ(Picture(top, TImportWizardFrame::scSource), CollectionPicture(ImageIndex16x16::OV_ODBC_On));
  EXPECT_EQ(Picture(MappingItem(0, 1), TImportWizardFrame::scSource), CollectionPicture(ImageIndex16x16::OV_Query));
  MappingItem(0, 0)->setText(TImportWizardFrame::scTarget, u"goods"_s);

  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_EQ(MappingNodes(), (QStringList{u"goods"_s, u"cheap"_s}));
  ASSERT_EQ(FFrame->grFieldMapping->rowCount(), 2);
  EXPECT_EQ(FFrame->grFieldMapping->item(1, TImportWizardFrame::fcSource)->text(), u"name"_s);
  // An ODBC source's values are typed by the driver: no value format, of the source or of a field
  // of its own, is offered.
  EXPECT_FALSE(FFrame->FFormatControlFrame->isVisibleTo(FFrame));
  FFrame->grFieldMapping->setCurrentCell(0, TImportWizardFrame::fcSource);
  PrepareMenuAt(FFrame->grFieldMapping,
                FFrame->grFieldMapping->visualItemRect(FFrame->grFieldMapping->item(0, TImportWizardFrame::fcSource)));
  EXPECT_FALSE(FFrame->miSettingCustomField->isVisible());
  EXPECT_FALSE(FFrame->miSettingRemoveCustomField->isVisible());
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_TRUE(Run());
  EXPECT_EQ(FFrame->edProgressAdded->text(), u"3"_s);
  EXPECT_EQ(TargetRows(u"SELECT id, name FROM goods ORDER BY id"_s), (QStringList{u"1|tea"_s, u"2|cake"_s}));
  EXPECT_EQ(TargetRows(u"SELECT name, tens FROM cheap"_s), QStringList{u"tea|10"_s});
  EXPECT_EQ(TargetRows(u"SELECT COUNT(*) FROM sqlite_master WHERE name = 'audit'"_s), QStringList{u"0"_s});
}

// A cancelled picker takes the added source out again; Edit on a picked table opens the picker on
// its source alone.
TEST_F(ImportWizardFrame, ACancelledPickerTakesTheSourceOutAndEditPicksAgain)
{
  const QMap<QString, QString> odbc = TestServerValues("DEVERIR_TEST_ODBC");
  if (odbc.isEmpty())
    GTEST_SKIP() << "no ODBC drivers: run under scripts/with-test-servers.sh";
  const QString file = OdbcSqliteFile(u"two.sqlite"_s, {u"CREATE TABLE a (x TEXT)"_s, u"CREATE TABLE b (y TEXT)"_s});
  const QString connection = u"DRIVER=%1;DATABASE=%2"_s.arg(odbc.value(u"sqlite"_s), file);
  OnModalDialog<TImportExcel>([](TImportExcel& picker) { picker.btCancel->click(); });
  Prepare(connection, ImportTypeODBC);
  EXPECT_EQ(FFrame->vtSourceFile->topLevelItemCount(), 0);

  OnModalDialog<TImportExcel>([](TImportExcel& picker) {
    picker.CheckAll(true, false);
    picker.btOK->click();
  });
  AndWait([&] { FFrame->AddImportSource(connection); });
  ASSERT_EQ(FFrame->vtSourceFile->topLevelItemCount(), 1);
  ASSERT_EQ(FFrame->vtSourceFile->topLevelItem(0)->childCount(), 2);

  FFrame->vtSourceFile->setCurrentItem(MappingItem(0, 1));
  OnModalDialog<TImportExcel>([](TImportExcel& picker) {
    ASSERT_NE(picker.vtSheets->currentItem(), nullptr);
    EXPECT_EQ(picker.vtSheets->currentItem()->text(0), u"b"_s);
    picker.vtSheets->currentItem()->setCheckState(0, Qt::Unchecked);
    picker.btOK->click();
  });
  FFrame->miChangeFile->trigger();
  ASSERT_EQ(FFrame->vtSourceFile->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(MappingItem(0, 0)->text(TImportWizardFrame::scSource), u"a"_s);

  // Edit on the source row asks for the ODBC source again; the new one takes its row and its
  // tables are picked.
  const QString other = OdbcSqliteFile(u"other.sqlite"_s, {u"CREATE TABLE c (z TEXT)"_s});
  FFrame->vtSourceFile->setCurrentItem(FFrame->vtSourceFile->topLevelItem(0));
  OnModalDialog<TImportOdbcSourceDialog>([&](TImportOdbcSourceDialog& dialog) {
    EXPECT_EQ(dialog.edDatabase->text(), file);
    dialog.edDatabase->setText(other);
    dialog.accept();
  });
  OnModalDialog<TImportExcel>([](TImportExcel& picker) { picker.btOK->click(); });
  AndWait([&] { FFrame->miChangeFile->trigger(); });
  ASSERT_EQ(FFrame->vtSourceFile->topLevelItemCount(), 1);
  EXPECT_EQ(FFrame->vtSourceFile->topLevelItem(0)->text(TImportWizardFrame::scSource), u"DRIVER=%1;DATABASE=%2"_s.arg(odbc.value(u"sqlite"_s), other));
  ASSERT_NE(MappingItem(0, 0), nullptr);
  EXPECT_EQ(MappingItem(0, 0)->text(TImportWizardFrame::scSource), u"c"_s);
}

// The picker's rules on two sources of the service: every source needs a ticked table before OK,
// the counts follow each tick, the menu's "This File" items keep to one source, the filter hides
// tables only, and OK writes the ticks.
TEST_F(ImportWizardFrame, ThePickerWantsATableOfEachSourceAndWritesTheTicksOnOK)
{
  const QMap<QString, QString> odbc = TestServerValues("DEVERIR_TEST_ODBC");
  if (odbc.isEmpty())
    GTEST_SKIP() << "no ODBC drivers: run under scripts/with-test-servers.sh";
  const QString driver = odbc.value(u"sqlite"_s);
  const QString first = OdbcSqliteFile(u"first.sqlite"_s, {u"CREATE TABLE t1 (x TEXT)"_s, u"CREATE TABLE t2 (y TEXT)"_s});
  const QString second = OdbcSqliteFile(u"second.sqlite"_s, {u"CREATE TABLE only (z TEXT)"_s});
  CCDeverir->importFormSetImportType(FForm, ImportTypeODBC);
  QList<TDeverirHandle> sources;
  for (const QString& path : {first, second}) {
    TDeverirHandle source = 0;
    ASSERT_TRUE(CCDeverir->importFormInsertODBCSourceWithTableMapping(
      FForm, 0, u"DRIVER=%1;DATABASE=%2"_s.arg(driver, path), source));
    sources.append(source);
  }
  TCMImportWizardForm form;
  form.setCCHandle(CCDeverir->obtainFormServiceCMFormRef(FForm));
  form.beginUnsafeAccess();
  TCMImport import;
  import.setCCHandle(form.Import());
  import.beginUnsafeAccess();
  const auto open = [&](const QList<TDeverirHandle>& shown) {
    auto picker = std::make_unique<TImportExcel>(FHost.get());
    picker->FImportFormHandle = FForm;
    picker->FCMImport = &import;
    picker->FExcelSourceHandles = shown;
    picker->prepareShow();
    picker->show();
    return picker;
  };
  const auto counts = [](const TImportExcel& picker) {
    QStringList texts;
    for (int i = 0; i < picker.vtSheets->topLevelItemCount(); ++i)
      texts << picker.vtSheets->topLevelItem(i)->text(0).section(u' ', -1);
    return texts.join(u' ');
  };

  {
    // One source of one table opens with it ticked.
    const auto single = open({sources.at(1)});
    EXPECT_EQ(counts(*single), u"(1/1)"_s);
    EXPECT_TRUE(single->btOK->isEnabled());
  }
  const auto picker = open(sources);
  QTreeWidgetItem* t1 = picker->vtSheets->topLevelItem(0)->child(0);
  QTreeWidgetItem* t2 = picker->vtSheets->topLevelItem(0)->child(1);
  QTreeWidgetItem* only = picker->vtSheets->topLevelItem(1)->child(0);
  const struct {
    const char* Step;
    std::function<void()> Act;
    const char* Counts;
    bool OK;
  } steps[] = {
    {"opened", [] {}, "(0/2) (0/1)", false},
    {"a table of one source", [&] { t1->setCheckState(0, Qt::Checked); }, "(1/2) (0/1)", false},
    {"a table of each", [&] { only->setCheckState(0, Qt::Checked); }, "(1/2) (1/1)", true},
    {"check all in t1's file",
     [&] {
       picker->vtSheets->setCurrentItem(t1);
       picker->CheckAll(true, true);
     },
     "(2/2) (1/1)", true},
    {"uncheck all in t1's file", [&] { picker->CheckAll(false, true); }, "(0/2) (1/1)", false},
    {"check all", [&] { picker->CheckAll(true, false); }, "(2/2) (1/1)", true},
    {"a double click keeps a tick", [&] { Q_EMIT picker->vtSheets->itemDoubleClicked(t2, 0); }, "(2/2) (1/1)", true},
    {"t2 unticked", [&] { t2->setCheckState(0, Qt::Unchecked); }, "(1/2) (1/1)", true},
  };
  for (const auto& step : steps) {
    step.Act();
    EXPECT_EQ(counts(*picker), QString::fromLatin1(step.Counts)) << step.Step;
    EXPECT_EQ(picker->btOK->isEnabled(), step.OK) << step.Step;
  }
  picker->edFilter->setText(u"t2"_s);
  EXPECT_TRUE(t1->isHidden());
  EXPECT_FALSE(t2->isHidden());
  EXPECT_TRUE(only->isHidden());
  EXPECT_FALSE(picker->vtSheets->topLevelItem(1)->isHidden());
  picker->edFilter->clear();
  EXPECT_FALSE(t1->isHidden());

  // Modify and delete need a query table; a plain one gets the warning.
  picker->vtSheets->setCurrentItem(t1);
  EXPECT_FALSE(picker->btModQry->isEnabled());
  QStringList boxes;
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    boxes << box.laMessage->text();
    box.btOK->click();
  });
  picker->vtSheets->setCurrentItem(nullptr);
  picker->btModQryClick();
  EXPECT_EQ(boxes, QStringList{u"Please select the table containing query"_s});

  picker->btOK->click();
  EXPECT_TRUE(picker->FSaved);
  QStringList selected;
  for (uint32_t i = 0; i < import.TableMappingsCount(); ++i) {
    TCMImportTableMapping mapping;
    mapping.setCCHandle(import.GetTableMapping(int32_t(i)));
    mapping.beginUnsafeAccess();
    if (mapping.IsSelected())
      selected << mapping.SourceTableName();
    mapping.endAccess();
  }
  EXPECT_EQ(selected, (QStringList{u"t1"_s, u"only"_s}));
  import.endAccess();
  form.endAccess();
}

// The advanced options: rows follow the form's flags, the size field takes whole kilobytes up to
// its bound, and OK writes what the boxes say.
TEST_F(ImportWizardFrame, TheAdvancedOptionsShowSupportedRowsAndBoundTheSize)
{
  Prepare(WriteFile(u"rows.csv"_s, "a\n1\n"));
  TCMImportWizardForm form;
  form.setCCHandle(CCDeverir->obtainFormServiceCMFormRef(FForm));
  form.beginUnsafeAccess();
  TCMImport import;
  import.setCCHandle(form.Import());
  import.beginUnsafeAccess();
  // Writes go through a bracket of their own, as the wizard's do.
  const auto save = [&](TImportModeAdvOptionForm& dialog) {
    TOpened<TCMImport> writer(import.FCCHandle);
    dialog.Save(FForm, *writer.operator->());
  };
  {
    TImportModeAdvOptionForm dialog(FHost.get());
    dialog.Fill(form, import);
    dialog.show();
    EXPECT_FALSE(dialog.ckUseExtendedInsert->isVisible());
    EXPECT_FALSE(dialog.edMaxStatementSize->isVisible());
    EXPECT_TRUE(dialog.ckUseEmptyStrAsNull->isVisible());
    EXPECT_TRUE(dialog.ckContinueOnErr->isVisible());
    EXPECT_FALSE(dialog.ckImportDeletedRecord->isVisible());
    EXPECT_FALSE(dialog.ckContinueOnErr->isChecked());
    dialog.ckContinueOnErr->setChecked(true);
    save(dialog);
    EXPECT_TRUE(import.ContinueOnError());
    EXPECT_FALSE(import.UseEmptyStringAsNull());
  }
  // The size, with extended inserts supported.
  TOpened<TCMImportWizardForm>(form.CCHandle())->SetIsSupport(38, true);
  const struct {
    uint64_t Stored;
    const char* Typed;
    uint64_t Written;
  } sizes[] = {{1000, "2048", 2097152},          {1000, "$10", 16384},       {4096, "many", 4096},
               {5000, "99999999999", 4096},      {2048, "1048576", 1073741824}, {2048, "1048577", 2048}};
  for (const auto& size : sizes) {
    {
      TOpened<TCMImport> writer(import.FCCHandle);
      writer->SetMultipleQueriesEachExecutionMaxStatementSize(size.Stored);
      writer->SetOption(TCMImport::ImportRunMultipleQueriesInEachExecution, false);
      writer->SetOption(TCMImport::ImportUseMultipleQueriesEachExecutionMaxStatementSize, true);
    }
    TImportModeAdvOptionForm dialog(FHost.get());
    dialog.Fill(form, import);
    EXPECT_EQ(dialog.edMaxStatementSize->text(), QString::number(size.Stored / 1024)) << size.Typed;
    // Stored without extended inserts, the size box opens checked but disabled, its field enabled.
    EXPECT_TRUE(dialog.ckUseExtendedInsertMaxStatementSize->isChecked());
    EXPECT_FALSE(dialog.ckUseExtendedInsertMaxStatementSize->isEnabled());
    EXPECT_TRUE(dialog.edMaxStatementSize->isEnabled());
    dialog.edMaxStatementSize->setText(QString::fromLatin1(size.Typed));
    save(dialog);
    EXPECT_EQ(import.MultipleQueriesEachExecutionMaxStatementSize(), size.Written) << size.Typed;
    EXPECT_TRUE(import.Option(TCMImport::ImportUseMultipleQueriesEachExecutionMaxStatementSize));
    // A click on the unchecked extended-insert box unchecks and disables the size box.
    dialog.ckUseExtendedInsert->click();
    dialog.ckUseExtendedInsert->click();
    EXPECT_FALSE(dialog.ckUseExtendedInsertMaxStatementSize->isChecked());
    EXPECT_FALSE(dialog.ckUseExtendedInsertMaxStatementSize->isEnabled());
    EXPECT_FALSE(dialog.edMaxStatementSize->isEnabled());
  }
  {
    TImportModeAdvOptionForm dialog(FHost.get());
    dialog.Fill(form, import);
    dialog.show();
    const auto pictures = ShootInBothThemes(&dialog, u"import"_s, u"advanced-options"_s);
    for (const QImage& picture : pictures)
      EXPECT_TRUE(HasPaintedPixel(picture));
  }
  // A choice on the mode and preview steps reaches the import when its step is left.
  AndWait([&] { FFrame->btNext->click(); });
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode);
  const int32_t modeBefore = import.ImportMode();
  // Copy: the modes that find rows by their key need a table with a primary key.
  QAbstractButton* mode = FFrame->FImportModeGroup->button(5);
  mode->click();
  EXPECT_EQ(import.ImportMode(), modeBefore);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isPreview);
  EXPECT_EQ(import.ImportMode(), FFrame->FImportModeGroup->id(mode));
  EXPECT_TRUE(FFrame->ckContinueOnError->isChecked());
  FFrame->ckContinueOnError->click();
  EXPECT_TRUE(import.ContinueOnError());
  FFrame->btPrev->click();
  EXPECT_FALSE(import.ContinueOnError());
  import.endAccess();
  form.endAccess();
}

// An ODBC source edited again: the dialog shows its members but never the password, and the
// string it answers names a password only when one was typed (an emptied field names an empty
// one), so that the engine keeps the source's own otherwise.
TEST_F(ImportWizardFrame, AnOdbcSourceEditedAgainNamesAPasswordOnlyWhenOneIsTyped)
{
  const struct {
    const char* Stored;
    const char* Typed; // nullptr: the field left alone
    const char* Answer;
  } cases[] = {
    {"DRIVER=SQLite3;DATABASE={/tmp/a;b.db};UID=ann;PWD=********", nullptr,
     "DRIVER=SQLite3;DATABASE={/tmp/a;b.db};UID=ann"},
    {"DRIVER=SQLite3;DATABASE=/tmp/a.db;UID=ann;PWD=********", "n}ew", "DRIVER=SQLite3;DATABASE=/tmp/a.db;UID=ann;PWD={n}}ew}"},
    {"DRIVER=SQLite3;DATABASE=/tmp/a.db;UID=ann;PWD=********", "", "DRIVER=SQLite3;DATABASE=/tmp/a.db;UID=ann;PWD="},
    {"DSN=Sales;UID=bob", nullptr, "DSN=Sales;UID=bob"},
    {"DRIVER=PostgreSQL Unicode;SERVER=127.0.0.1;PORT=5433;DATABASE=shop", nullptr,
     "DRIVER=PostgreSQL Unicode;SERVER=127.0.0.1;PORT=5433;DATABASE=shop"},
  };
  for (const auto& c : cases) {
    TImportOdbcSourceDialog dialog(FHost.get());
    dialog.SetConnectionString(QString::fromUtf8(c.Stored));
    EXPECT_TRUE(dialog.edPassword->text().isEmpty()) << c.Stored;
    if (c.Typed) {
      dialog.edPassword->setText(QString::fromUtf8(c.Typed));
      dialog.edPassword->setModified(true);
    }
    EXPECT_EQ(dialog.ConnectionString(), QString::fromUtf8(c.Answer)) << c.Stored;
  }
}

TEST_F(ImportWizardFrame, TheChosenEncodingReadsTheFieldsAndValuesAnew)
{
  // Windows-1252 bytes: "Straße" and "Müller" are no UTF-8. The file is taken, and the settings
  // step, where the encoding is chosen, opens with the place named.
  Prepare(WriteFile(u"people.csv"_s, "id,Stra\xdf" "e\n1,M\xfcller\n"));
  ASSERT_NE(MappingItem(), nullptr);
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.front().contains(u"people.csv: line 1"_s)) << shown.front().toStdString();
  EXPECT_TRUE(shown.front().contains(u"encoding"_s)) << shown.front().toStdString();
  ASSERT_TRUE(FFrame->cbFormatEncoding->isVisibleTo(FFrame));
  EXPECT_EQ(FFrame->cbFormatEncoding->currentData().toUInt(), 0u);
  EXPECT_EQ(FFrame->grFieldMapping->rowCount(), 0);

  const int western = FFrame->cbFormatEncoding->findData(1252u);
  ASSERT_GE(western, 0);
  AndWait([&] {
    FFrame->cbFormatEncoding->setCurrentIndex(western);
    Q_EMIT FFrame->cbFormatEncoding->activated(western);
  });
  ASSERT_EQ(FFrame->grFieldMapping->rowCount(), 2);
  EXPECT_EQ(FFrame->grFieldMapping->item(1, TImportWizardFrame::fcSource)->text(), u"Straße"_s);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_TRUE(Run());
  EXPECT_EQ(TargetRows(u"SELECT id, \"Straße\" FROM people"_s), QStringList{u"1|Müller"_s});
}

TEST_F(ImportWizardFrame, FilesDroppedOnTheSourceListBecomeSourcesInOrder)
{
  Prepare(WriteFile(u"first.csv"_s, "a\n1\n"));
  const QString second = WriteFile(u"second.csv"_s, "b\n2\n");
  const QString third = WriteFile(u"third.json"_s, "[{\"c\": 3}]");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(second), QUrl(u"https://example.com/remote.csv"_s), QUrl::fromLocalFile(third)});
  QWidget* viewport = FFrame->vtSourceFile->viewport();
  const QPointF at(10, 10);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  AndWait([&] { QApplication::sendEvent(viewport, &drop); });
  EXPECT_TRUE(drop.isAccepted());
  QStringList sources;
  for (int i = 0; i < FFrame->vtSourceFile->topLevelItemCount(); ++i)
    sources.append(FFrame->vtSourceFile->topLevelItem(i)->text(TImportWizardFrame::scSource));
  EXPECT_EQ(sources, (QStringList{u"first.csv"_s, u"second.csv"_s, u"third.json"_s}));

  // Files dropped on a row (here the first source's table row) go after that row's source, in
  // their order; dropped below the rows they go at the end, whichever row is selected.
  const auto dropOn = [&](const QPoint& point, const QStringList& paths) {
    QMimeData files;
    QList<QUrl> urls;
    for (const QString& path : paths)
      urls << QUrl::fromLocalFile(path);
    files.setUrls(urls);
    QDragEnterEvent entered(point, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &entered);
    QDropEvent dropped(point, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    AndWait([&] { QApplication::sendEvent(viewport, &dropped); });
    EXPECT_TRUE(dropped.isAccepted());
  };
  const auto shownSources = [&] {
    QStringList names;
    for (int i = 0; i < FFrame->vtSourceFile->topLevelItemCount(); ++i)
      names.append(FFrame->vtSourceFile->topLevelItem(i)->text(TImportWizardFrame::scSource));
    return names;
  };
  const auto importOrder = [&] {
    TDeverirHandle handle = 0;
    {
      TOpened<TCMImportWizardForm> form(CCDeverir->obtainFormServiceCMFormRef(FForm));
      handle = form->Import();
    }
    TOpened<TCMImport> import(handle);
    QStringList names;
    for (uint32_t i = 0; i < import->ImportSourcesCount(); ++i)
      names.append(QFileInfo(import->GetSourceFile(int32_t(i))).fileName());
    return names;
  };
  QTreeWidgetItem* firstTable = MappingItem(0);
  ASSERT_TRUE(firstTable);
  dropOn(FFrame->vtSourceFile->visualItemRect(firstTable).center(),
         {WriteFile(u"fourth.csv"_s, "d\n4\n"), WriteFile(u"fifth.csv"_s, "e\n5\n")});
  const QStringList afterFirst{u"first.csv"_s, u"fourth.csv"_s, u"fifth.csv"_s, u"second.csv"_s, u"third.json"_s};
  EXPECT_EQ(shownSources(), afterFirst);
  EXPECT_EQ(importOrder(), afterFirst);
  FFrame->vtSourceFile->setCurrentItem(FFrame->vtSourceFile->topLevelItem(0));
  dropOn(QPoint(10, viewport->height() - 2), {WriteFile(u"sixth.csv"_s, "f\n6\n")});
  EXPECT_EQ(shownSources(), afterFirst + QStringList{u"sixth.csv"_s});

  // A drag that carries no local file is refused.
  QMimeData remote;
  remote.setUrls({QUrl(u"https://example.com/remote.csv"_s)});
  QDragEnterEvent refused(at.toPoint(), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &refused);
  EXPECT_FALSE(refused.isAccepted());
}

// A file added twice into the same target table warns on both table rows and their sources,
// with the reason in the row's hint; another target table for one of them takes both marks away.
TEST_F(ImportWizardFrame, TheSameFileIntoTheSameTableIsMarkedAsADuplicateMapping)
{
  const QString path = WriteFile(u"orders.csv"_s, "id\n1\n");
  Prepare(path);
  QWidget* viewport = FFrame->vtSourceFile->viewport();
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(path)});
  const QPoint below(10, viewport->height() - 2);
  QDragEnterEvent entered(below, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &entered);
  QDropEvent dropped(below, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  AndWait([&] { QApplication::sendEvent(viewport, &dropped); });
  ASSERT_EQ(FFrame->vtSourceFile->topLevelItemCount(), 2);
  const QString hint = u"Duplicate mapping: The same source file path is repeatedly specified for the same target table"_s;
  const auto warned = [&](const QTreeWidgetItem* item) { return !item->icon(TImportWizardFrame::scWarning).isNull(); };
  for (int source = 0; source < 2; ++source) {
    QTreeWidgetItem* row = MappingItem(source);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(TImportWizardFrame::scTarget), u"orders"_s);
    // A file of one table is one row, with no row of its own for the file.
    EXPECT_EQ(row, FFrame->vtSourceFile->topLevelItem(source));
    EXPECT_EQ(row->childCount(), 0);
    EXPECT_TRUE(warned(row)) << source;
    EXPECT_EQ(row->toolTip(TImportWizardFrame::scWarning), hint);
  }
  MappingItem(1)->setText(TImportWizardFrame::scTarget, u"orders_copy"_s);
  for (int source = 0; source < 2; ++source) {
    EXPECT_FALSE(warned(MappingItem(source))) << source;
    EXPECT_TRUE(MappingItem(source)->toolTip(TImportWizardFrame::scWarning).isEmpty());
  }
}

// Another import type from the host: the steps follow its support flags.
TEST_F(ImportWizardFrame, TheStepsFollowTheImportTypeTheHostSwitchesTo)
{
  Prepare(WriteFile(u"rows.csv"_s, "a\n1\n"));
  const QList<TImportWizardFrame::TImportStep> withMode{TImportWizardFrame::isFile, TImportWizardFrame::isDataMapping,
                                                        TImportWizardFrame::isMode, TImportWizardFrame::isPreview};
  EXPECT_EQ(FFrame->ImportSteps(), withMode);
  FFrame->UpdateImportType(ImportTypeParquet, QString());
  EXPECT_EQ(FFrame->ImportSteps(), (QList{TImportWizardFrame::isFile, TImportWizardFrame::isDataMapping}));
  FFrame->UpdateImportType(ImportTypeJSON, QString());
  EXPECT_EQ(FFrame->ImportSteps(), withMode);
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
}

// Two works that overlap: the frame stays busy (no close, controls off) until the last one is back.
TEST_F(ImportWizardFrame, OverlappingWorksKeepTheFrameBusyUntilTheLastIsBack)
{
  Prepare(WriteFile(u"first.csv"_s, "a\n1\n"));
  const QString second = WriteFile(u"second.csv"_s, "b\n2\n");
  const QString third = WriteFile(u"third.csv"_s, "c\n3\n");
  QList<bool> closable;
  QList<bool> enabled;
  const QMetaObject::Connection connection = QObject::connect(FFrame, &TImportWizardFrame::WorkFinished, [&] {
    closable << FFrame->CheckCanClose();
    enabled << FFrame->btAddSource->isEnabled();
  });
  FFrame->AddImportSource(second);
  FFrame->AddImportSource(third);
  EXPECT_FALSE(FFrame->CheckCanClose());
  EXPECT_TRUE(ServeMainThreadUntil([&] { return closable.size() == 2; }));
  QObject::disconnect(connection);
  EXPECT_EQ(closable, (QList<bool>{false, true}));
  EXPECT_EQ(enabled, (QList<bool>{false, true}));
  EXPECT_EQ(FFrame->vtSourceFile->topLevelItemCount(), 3);
}

// The ODBC source dialog on its own: what it answers reads back member by member in the engine,
// the password typed is never shown, and OK waits for a data source or driver.
TEST_F(ImportWizardFrame, TheOdbcDialogBracesWhatCouldChangeTheStringAndMasksThePassword)
{
  TImportOdbcSourceDialog dialog(FHost.get());
  QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
  dialog.rbDriver->setChecked(true);
  dialog.cbDriver->setEditText(QString());
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(dialog.edServer->isEnabled());
  EXPECT_FALSE(dialog.cbDataSource->isEnabled());
  dialog.cbDriver->setEditText(u"PostgreSQL Unicode"_s);
  EXPECT_TRUE(ok->isEnabled());
  dialog.edServer->setText(u"127.0.0.1"_s);
  dialog.edPort->setValue(5433);
  dialog.edDatabase->setText(u"a;b"_s);
  dialog.edUser->setText(u"viewer"_s);
  dialog.edPassword->setText(u"p}w;DSN=x"_s);
  EXPECT_EQ(dialog.ConnectionString(),
            u"DRIVER=PostgreSQL Unicode;SERVER=127.0.0.1;PORT=5433;DATABASE={a;b};UID=viewer;PWD={p}}w;DSN=x}"_s);
  Engine::TConnectionSettings read;
  QString error;
  ASSERT_TRUE(Engine::ParseOdbcSource(dialog.ConnectionString(), read, error)) << error.toStdString();
  EXPECT_EQ(read.Password, u"p}w;DSN=x"_s);
  EXPECT_EQ(read.Database, u"a;b"_s);

  dialog.rbDataSource->setChecked(true);
  dialog.cbDataSource->setEditText(u"Sales"_s);
  EXPECT_FALSE(dialog.edServer->isEnabled());
  EXPECT_EQ(dialog.ConnectionString(), u"DSN=Sales;DATABASE={a;b};UID=viewer;PWD={p}}w;DSN=x}"_s);

  dialog.show();
  const auto pictures = ShootInBothThemes(&dialog, u"import"_s, u"odbc-source"_s);
  for (const QImage& picture : pictures)
    EXPECT_TRUE(HasPaintedPixel(picture));
  const QPoint background(2, pictures[0].height() - 3);
  EXPECT_GT(RelativeLuminance(pictures[0].pixelColor(background)),
            RelativeLuminance(pictures[1].pixelColor(background)) + 0.2);
  // The masked field shows no character of the password.
  EXPECT_FALSE(dialog.edPassword->displayText().contains(u'p'));
}

// The query dialog of an ODBC source: OK closes it only with both a name and a query, a blank
// one is refused with a warning and the dialog stays; its picture shows it in both themes.
TEST_F(ImportWizardFrame, TheQueryDialogAsksForANameAndAQueryAndIsThemed)
{
  const struct {
    QString Name;
    QString Query;
    bool Accepted;
  } cases[] = {
    {QString(), u"SELECT 1"_s, false},
    {u"cheap"_s, u"  \n "_s, false},
    {u"   "_s, u"SELECT 1"_s, false},
    {u"cheap"_s, u"SELECT name FROM items"_s, true},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.Name.toStdString() + " / " + entry.Query.toStdString());
    TImportQryForm dialog(FHost.get());
    dialog.show();
    dialog.edTableName->setText(entry.Name);
    dialog.meQry->setPlainText(entry.Query);
    QStringList warnings;
    if (!entry.Accepted)
      OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
        warnings << box.laMessage->text();
        box.btOK->click();
      });
    dialog.btOk->click();
    EXPECT_EQ(dialog.isVisible(), !entry.Accepted);
    EXPECT_EQ(dialog.result(), entry.Accepted ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(warnings, entry.Accepted ? QStringList() : QStringList{u"Table Name and Query must not be empty"_s});
  }

  TImportQryForm dialog(FHost.get());
  dialog.setWindowTitle(u"Add Query"_s);
  dialog.cbSourceFile->addItem(u"DSN=Sales"_s);
  dialog.cbSourceFile->setEnabled(false);
  dialog.edTableName->setText(u"cheap"_s);
  dialog.meQry->setPlainText(u"SELECT name FROM items WHERE id < 2"_s);
  dialog.show();
  const auto pictures = ShootInBothThemes(&dialog, u"import"_s, u"odbc-query"_s);
  for (const QImage& picture : pictures)
    EXPECT_TRUE(HasPaintedPixel(picture));
  // The dialog's background at its bottom left, the query editor's near its bottom right corner.
  const QPoint background(2, pictures[0].height() - 3);
  const QPoint editor = dialog.meQry->mapTo(&dialog, QPoint(dialog.meQry->width() - 12, dialog.meQry->height() - 12));
  for (const QPoint& at : {background, editor})
    EXPECT_GT(RelativeLuminance(pictures[0].pixelColor(at)), RelativeLuminance(pictures[1].pixelColor(at)) + 0.2)
      << at.x() << "," << at.y();
  // The query's text is drawn: its first line holds pixels darker than the light editor.
  const QRect firstLine = QRect(dialog.meQry->mapTo(&dialog, QPoint(4, 4)), QSize(dialog.meQry->width() / 2, 14));
  bool text = false;
  const double base = RelativeLuminance(pictures[0].pixelColor(editor));
  for (int y = firstLine.top(); y <= firstLine.bottom() && !text; ++y)
    for (int x = firstLine.left(); x <= firstLine.right() && !text; ++x)
      text = RelativeLuminance(pictures[0].pixelColor(x, y)) < base - 0.3;
  EXPECT_TRUE(text);
}

} // namespace

// The settings step's tree groups the table mappings by the source they read; its menus merge a
// mapping into another group of its file, move it within its group, separate it again and move
// groups, and every mapping lands where the tree shows it.
TEST_F(ImportWizardFrame, TheSettingsTreeRegroupsTableMappings)
{
  const QString path = WriteFile(u"pairs.csv"_s, "x,y\n1,2\n");
  Prepare(path);
  AndWait([&] { FFrame->AddImportSource(path); });
  ASSERT_NE(MappingItem(1, 0), nullptr);
  MappingItem(0, 0)->setText(TImportWizardFrame::scTarget, u"first"_s);
  MappingItem(1, 0)->setText(TImportWizardFrame::scTarget, u"second"_s);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  ASSERT_EQ(SettingsTree(), (QStringList{u"pairs.csv: first"_s, u"pairs.csv: second"_s}));
  QTreeWidget* tree = FFrame->vtObjects;
  const auto menuOf = [&](const QString& text) {
    QTreeWidgetItem* item = SettingsNode(text);
    EXPECT_NE(item, nullptr) << text.toStdString();
    if (item) {
      tree->scrollToItem(item);
      tree->setCurrentItem(item);
      // A node shown makes its result preview anew; its menu opens once the frame is idle.
      EXPECT_TRUE(ServeMainThreadUntil([&] { return FFrame->CheckCanClose(); }));
      PrepareMenuAt(tree, tree->visualItemRect(item));
    }
    return item;
  };

  menuOf(u"second"_s);
  const QList<QAction*> targets = FFrame->miMergeTo->actions();
  ASSERT_EQ(targets.size(), 1);
  EXPECT_EQ(targets.front()->text(), u"pairs.csv: first"_s);
  EXPECT_FALSE(FFrame->miSeparateIntoNewMapping->isEnabled());
  AndWait([&] { targets.front()->trigger(); });
  EXPECT_EQ(SettingsTree(), QStringList{u"pairs.csv: first, second"_s});
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), u"second"_s);

  const struct {
    const char* Name;
    QString Node;
    std::function<QAction*()> Entry;
    bool Worker;
    QStringList Tree;
  } steps[] = {
    {"a mapping moved up",
     u"second"_s,
     [&] { return FFrame->miMoveUpWithinGroup; },
     false,
     {u"pairs.csv: second, first"_s}},
    {"a mapping separated",
     u"second"_s,
     [&] { return FFrame->miSeparateIntoNewMapping; },
     true,
     {u"pairs.csv: first"_s, u"pairs.csv: second"_s}},
    {"a group moved up",
     u"pairs.csv"_s,
     [&] { return FFrame->miMoveGroupUp; },
     false,
     {u"pairs.csv: second"_s, u"pairs.csv: first"_s}},
  };
  for (const auto& step : steps) {
    if (step.Node == u"pairs.csv"_s) {
      tree->setCurrentItem(tree->topLevelItem(1));
      EXPECT_TRUE(ServeMainThreadUntil([&] { return FFrame->CheckCanClose(); }));
      PrepareMenuAt(tree, tree->visualItemRect(tree->topLevelItem(1)));
    } else {
      menuOf(step.Node);
    }
    QAction* entry = step.Entry();
    ASSERT_TRUE(entry->isEnabled()) << step.Name;
    if (step.Worker)
      AndWait([&] { entry->trigger(); });
    else
      entry->trigger();
    EXPECT_EQ(SettingsTree(), step.Tree) << step.Name;
  }
  // The first group cannot move up, and nothing is pasted before something was copied.
  tree->setCurrentItem(tree->topLevelItem(0));
  EXPECT_TRUE(ServeMainThreadUntil([&] { return FFrame->CheckCanClose(); }));
  PrepareMenuAt(tree, tree->visualItemRect(tree->topLevelItem(0)));
  EXPECT_FALSE(FFrame->miMoveGroupUp->isEnabled());
  EXPECT_FALSE(FFrame->miPasteSetting->isEnabled());
  FFrame->miCopySetting->trigger();
  PrepareMenuAt(tree, tree->visualItemRect(tree->topLevelItem(0)));
  EXPECT_TRUE(FFrame->miPasteSetting->isEnabled());

  ASSERT_TRUE(NextAndRun());
  EXPECT_EQ(TargetRows(u"SELECT x, y FROM first"_s), QStringList{u"1|2"_s});
  EXPECT_EQ(TargetRows(u"SELECT x, y FROM second"_s), QStringList{u"1|2"_s});
}

// Every row of both trees shows the picture of its kind: the file's type beside a source, a new
// or an existing table beside a target, each drawn anew in the theme the user switches to.
TEST_F(ImportWizardFrame, EachRowShowsThePictureOfItsKindInTheThemeOn)
{
  const TRunningThemeKept theme;
  UseTheme(false);
  TargetRows(u"CREATE TABLE \"Stock\" (sku TEXT, qty INTEGER)"_s);
  const QString path = WriteFile(u"stock.csv"_s, "sku,qty\nb2,2\n");
  Prepare(path);
  AndWait([&] { FFrame->AddImportSource(path); });
  ASSERT_NE(MappingItem(1, 0), nullptr);
  MappingItem(1, 0)->setText(TImportWizardFrame::scTarget, u"fresh"_s);
  for (const int source : {0, 1})
    EXPECT_EQ(Picture(MappingItem(source), TImportWizardFrame::scSource),
              CollectionPicture(ImageIndex16x16::OV_File_CSV, false))
      << source;

  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  const struct {
    const char* Node;
    int Picture;
  } nodes[] = {{"stock.csv", ImageIndex16x16::OV_File_CSV},
               {"Stock", ImageIndex16x16::OV_Table},
               {"fresh", ImageIndex16x16::OV_Table_New}};
  for (const bool dark : {false, true}) {
    UseTheme(dark);
    for (const auto& node : nodes) {
      SCOPED_TRACE(std::string(node.Node) + (dark ? ", dark" : ", light"));
      QTreeWidgetItem* item = SettingsNode(QString::fromUtf8(node.Node));
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(Picture(item, 0), CollectionPicture(node.Picture, dark));
      EXPECT_FALSE(Picture(item, 0).isNull());
    }
    EXPECT_EQ(Picture(MappingItem(0), TImportWizardFrame::scSource), CollectionPicture(ImageIndex16x16::OV_File_CSV, dark));
  }
  EXPECT_NE(CollectionPicture(ImageIndex16x16::OV_Table, false), CollectionPicture(ImageIndex16x16::OV_Table_New, false))
    << "a new table is told from an existing one";
}

// Cells committed one after another reach the import at once; the grid is loaded again once for
// them, and a commit after that reload is handled again.
TEST_F(ImportWizardFrame, CommittedFieldRowsReachTheImportAtOnce)
{
  PrepareToSettings(u"orders.csv"_s, "id,item,price\n1,tea,2.5\n");
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 3);
  // A mark on a cell that a reload of the grid does not carry over.
  constexpr int MarkRole = Qt::UserRole + 9;
  const auto mark = [&] {
    const QSignalBlocker quiet(fields);
    fields->item(0, TImportWizardFrame::fcSource)->setData(MarkRole, true);
  };
  const auto reloaded = [&] { return !fields->item(0, TImportWizardFrame::fcSource)->data(MarkRole).isValid(); };
  mark();
  fields->item(1, TImportWizardFrame::fcTarget)->setText(u"product"_s);
  fields->item(2, TImportWizardFrame::fcType)->setText(u"REAL"_s);
  EXPECT_EQ(TOpened<TCMImportFieldMapping>(FieldOfRow(1))->TargetFieldName(), u"product"_s);
  EXPECT_EQ(TOpened<TCMImportFieldMapping>(FieldOfRow(2))->FieldType(), u"REAL"_s);
  EXPECT_TRUE(ServeMainThreadUntil(reloaded));
  EXPECT_EQ(fields->item(1, TImportWizardFrame::fcTarget)->text(), u"product"_s);
  EXPECT_EQ(fields->item(2, TImportWizardFrame::fcType)->text(), u"REAL"_s);

  mark();
  fields->item(0, TImportWizardFrame::fcTarget)->setText(u"code"_s);
  EXPECT_EQ(TOpened<TCMImportFieldMapping>(FieldOfRow(0))->TargetFieldName(), u"code"_s);
  EXPECT_TRUE(ServeMainThreadUntil(reloaded));
  EXPECT_EQ(fields->item(0, TImportWizardFrame::fcTarget)->text(), u"code"_s);
}

// A field's own format, set in its dialog: Cancel leaves the field as it was and the working copy
// goes; OK gives the field a copy that outlives the dialog, shown as "Custom" in the Format
// column; removing it shows the placeholder again. The run reads the field's texts that way.
TEST_F(ImportWizardFrame, AFieldsOwnFormatIsSetInItsDialogAndHonoured)
{
  PrepareToSettings(u"amounts.csv"_s, "amount,label\n\"1,5\",x\n");
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 2);
  fields->item(0, TImportWizardFrame::fcType)->setText(u"REAL"_s);
  EXPECT_TRUE(fields->isColumnHidden(TImportWizardFrame::fcFormat));
  const auto openOn = [&](int row) {
    PrepareFieldMenu(row);
    EXPECT_TRUE(FFrame->miSettingCustomField->isVisible());
    FFrame->miSettingCustomField->trigger();
  };

  TDeverirHandle working = 0;
  OnModalDialog<TImportCustomField>([&](TImportCustomField& dialog) {
    working = dialog.FCMImportFieldDataFormattingHandle;
    dialog.btCancel->click();
  });
  openOn(0);
  EXPECT_NE(working, 0u);
  EXPECT_FALSE(Engine::ObjectExists(working));
  EXPECT_EQ(CustomFormattingOf(FieldOfRow(0)), 0u);
  EXPECT_TRUE(fields->isColumnHidden(TImportWizardFrame::fcFormat));

  for (const int row : {0, 1}) {
    OnModalDialog<TImportCustomField>([&](TImportCustomField& dialog) {
      working = dialog.FCMImportFieldDataFormattingHandle;
      const auto pane = FormatPane(Engine::ImportFormProp::CustomFieldFormatPropertyScrollBox);
      ASSERT_TRUE(pane);
      auto* symbol = FormatBox<TControlEdit>(dialog.ControlFrame(), *pane, u"Decimal Symbol"_s);
      ASSERT_NE(symbol, nullptr);
      EXPECT_EQ(symbol->Edit()->text(), u"."_s);
      symbol->Edit()->selectAll();
      QTest::keyClicks(symbol->Edit(), u","_s);
      // In both themes at one and two device pixels per logical pixel the captions of the
      // formats, the values they hold, the check box and the button captions stand out, and the
      // dark theme's picture is not the light one's.
      if (row == 0) {
        const std::vector<TMendShot> shots =
          ExpectContrastInShots(&dialog, u"import-custom-field-format"_s, [&dialog] {
            return LabelPlaces(&dialog, &dialog) + InputPlaces(&dialog, &dialog) + ButtonPlaces(&dialog, &dialog);
          });
        const auto at = [&shots](bool dark) {
          return std::find_if(shots.cbegin(), shots.cend(),
                              [dark](const TMendShot& shot) { return shot.Dark == dark && shot.Ratio == 1; })
            ->Image;
        };
        EXPECT_NE(at(false), at(true));
      }
      dialog.btOK->click();
    });
    openOn(row);
    const TDeverirHandle custom = CustomFormattingOf(FieldOfRow(row));
    ASSERT_NE(custom, 0u);
    EXPECT_NE(custom, working);
    EXPECT_FALSE(Engine::ObjectExists(working));
    EXPECT_EQ(Engine::ReadObjectProperty(custom, 5), std::optional<Engine::TPropertyValue>(u","_s));
    EXPECT_FALSE(fields->isColumnHidden(TImportWizardFrame::fcFormat));
    EXPECT_EQ(fields->item(row, TImportWizardFrame::fcFormat)->text(), u"Custom"_s);
    EXPECT_EQ(fields->currentColumn(), int(TImportWizardFrame::fcFormat));
  }

  const TDeverirHandle removed = CustomFormattingOf(FieldOfRow(1));
  PrepareFieldMenu(1);
  ASSERT_TRUE(FFrame->miSettingRemoveCustomField->isVisible());
  FFrame->miSettingRemoveCustomField->trigger();
  EXPECT_EQ(CustomFormattingOf(FieldOfRow(1)), 0u);
  EXPECT_FALSE(Engine::ObjectExists(removed));
  EXPECT_EQ(fields->item(1, TImportWizardFrame::fcFormat)->text(), u"(Default)"_s);
  EXPECT_FALSE(fields->isColumnHidden(TImportWizardFrame::fcFormat));

  ASSERT_TRUE(NextAndRun());
  EXPECT_EQ(TargetRows(u"SELECT amount, label FROM amounts"_s), QStringList{u"1.5|x"_s});
}

// The source's value format, set in the rows of the formatting panel, reads every field that has
// no format of its own; a field's own format still wins over it. The rows of an untouched source
// show the values the import reads with; a setting that cannot stand is refused and its row shows
// the stored one again.
TEST_F(ImportWizardFrame, TheSourcesFormatSetInThePanelReadsFieldsWithoutTheirOwn)
{
  PrepareToSettings(u"formats.csv"_s, "amount,day,own\n\"1,5\",05/03/2024,2.5\n");
  const auto paneRoot = [&] { return FormatRoot(Engine::ImportFormProp::PropertyScrollBox); };
  // Committed field rows load the settings again, value format rows included: the rows are
  // looked at once that is done.
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 3);
  const TDeverirHandle loaded = paneRoot();
  for (const auto& [row, type] : {std::pair{0, u"REAL"_s}, {1, u"DATE"_s}, {2, u"REAL"_s}})
    fields->item(row, TImportWizardFrame::fcType)->setText(type);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return paneRoot() != loaded; }));
  // A field's own format made with the defaults: a point is its decimal symbol.
  TOpened<TCMImportFieldMapping>(FieldOfRow(2))
    ->SetCustomFormatting(CCDeverir->importFormCreateDataFormatting(FForm, 0));

  ASSERT_TRUE(FFrame->FFormatControlFrame->isVisibleTo(FFrame));
  const auto pane = FormatPane(Engine::ImportFormProp::PropertyScrollBox);
  ASSERT_TRUE(pane);
  const auto edit = [&](const QString& caption) {
    auto* box = FormatBox<TControlEdit>(FFrame->FFormatControlFrame, *pane, caption);
    EXPECT_NE(box, nullptr) << caption.toStdString();
    return box ? box->Edit() : nullptr;
  };
  auto* order = FormatBox<TControlComboBox>(FFrame->FFormatControlFrame, *pane, u"Date Order"_s);
  ASSERT_NE(order, nullptr);
  EXPECT_TRUE(ServeMainThreadUntil([&] { return order->Combo()->currentText() == u"YMD"_s; }));
  for (const auto& [caption, shown] :
       {std::pair{u"Decimal Symbol"_s, u"."_s}, {u"Date Delimiter"_s, u"-"_s}, {u"Time Delimiter"_s, u":"_s}}) {
    QLineEdit* box = edit(caption);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), shown) << caption.toStdString();
  }

  QLineEdit* symbol = edit(u"Decimal Symbol"_s);
  ASSERT_NE(symbol, nullptr);
  for (const auto& [typed, shown] : {std::pair{u",,"_s, u"."_s}, {u","_s, u","_s}}) {
    TypeOver(symbol, typed);
    FFrame->FFormatControlFrame->postPendingChanges();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return symbol->text() == shown; }))
      << typed.toStdString() << ": " << symbol->text().toStdString();
  }
  ASSERT_NO_FATAL_FAILURE(Choose(order, u"DMY"_s));
  EXPECT_TRUE(ServeMainThreadUntil([&] {
    return Engine::ReadObjectProperty(pane->Formatting(), 0) == std::optional<Engine::TPropertyValue>(int32_t(1));
  }));
  // The last setting, typed just before the step is left, goes with it.
  QLineEdit* delimiter = edit(u"Date Delimiter"_s);
  ASSERT_NE(delimiter, nullptr);
  TypeOver(delimiter, u"/"_s);

  ASSERT_TRUE(NextAndRun());
  EXPECT_EQ(TargetRows(u"SELECT amount, day, own FROM formats"_s), QStringList{u"1.5|2024-03-05|2.5"_s});
}

// A file of dates that read either way (03/04/2021): the detection leaves them text and the
// source's rows show the order the import reads with (YMD). Once the source is read as MDY with
// "/", a field's "Custom Field Format" opens on that same order, OK keeps it, and the import
// writes the dates that order gives; a text field keeps the texts as written.
TEST_F(ImportWizardFrame, TheDateOrderShownIsTheOneTheImportReadsWith)
{
  PrepareToSettings(u"dates.csv"_s, "day,raw\n03/04/2021,03/04/2021\n12/31/2021,12/31/2021\n");
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 2);
  EXPECT_EQ(fields->item(0, TImportWizardFrame::fcType)->text(), u"TEXT"_s);
  EXPECT_EQ(fields->item(1, TImportWizardFrame::fcType)->text(), u"TEXT"_s);
  const TDeverirHandle loaded = FormatRoot(Engine::ImportFormProp::PropertyScrollBox);
  fields->item(0, TImportWizardFrame::fcType)->setText(u"DATE"_s);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FormatRoot(Engine::ImportFormProp::PropertyScrollBox) != loaded; }));

  const auto pane = FormatPane(Engine::ImportFormProp::PropertyScrollBox);
  ASSERT_TRUE(pane);
  auto* order = FormatBox<TControlComboBox>(FFrame->FFormatControlFrame, *pane, u"Date Order"_s);
  ASSERT_NE(order, nullptr);
  EXPECT_TRUE(ServeMainThreadUntil([&] { return order->Combo()->currentText() == u"YMD"_s; }));
  ASSERT_NO_FATAL_FAILURE(Choose(order, u"MDY"_s));
  auto* delimiter = FormatBox<TControlEdit>(FFrame->FFormatControlFrame, *pane, u"Date Delimiter"_s);
  ASSERT_NE(delimiter, nullptr);
  TypeOver(delimiter->Edit(), u"/"_s);
  FFrame->FFormatControlFrame->postPendingChanges();
  ASSERT_TRUE(ServeMainThreadUntil([&] {
    return Engine::ReadObjectProperty(pane->Formatting(), 0) == std::optional<Engine::TPropertyValue>(int32_t(0)) &&
           Engine::ReadObjectProperty(pane->Formatting(), 1) == std::optional<Engine::TPropertyValue>(u"/"_s);
  }));

  QString shownOrder;
  QString shownDelimiter;
  OnModalDialog<TImportCustomField>([&](TImportCustomField& dialog) {
    if (const auto own = FormatPane(Engine::ImportFormProp::CustomFieldFormatPropertyScrollBox)) {
      // The combo's choices come in after the dialog shows.
      if (auto* box = FormatBox<TControlComboBox>(dialog.ControlFrame(), *own, u"Date Order"_s);
          box && ServeMainThreadUntil([&] { return box->Combo()->currentIndex() >= 0; }))
        shownOrder = box->Combo()->currentText();
      if (auto* box = FormatBox<TControlEdit>(dialog.ControlFrame(), *own, u"Date Delimiter"_s))
        shownDelimiter = box->Edit()->text();
    }
    dialog.btOK->click();
  });
  PrepareFieldMenu(0);
  ASSERT_TRUE(FFrame->miSettingCustomField->isVisible());
  FFrame->miSettingCustomField->trigger();
  EXPECT_EQ(shownOrder, u"MDY"_s);
  EXPECT_EQ(shownDelimiter, u"/"_s);
  ASSERT_NE(CustomFormattingOf(FieldOfRow(0)), 0u);

  ASSERT_TRUE(NextAndRun());
  EXPECT_EQ(TargetRows(u"SELECT day, raw FROM dates ORDER BY day"_s),
            (QStringList{u"2021-03-04|03/04/2021"_s, u"2021-12-31|12/31/2021"_s}));
}

// Nodes of the settings tree dragged onto others: a mapping onto another group of its file merges
// into it, within its group it moves, below the rows it leaves its group; a group moves before or
// after another; a mapping dropped on a group of another file changes nothing.
TEST_F(ImportWizardFrame, SettingsNodesAreRegroupedByDragAndDrop)
{
  const QString pairs = WriteFile(u"pairs.csv"_s, "x,y\n1,2\n");
  Prepare(pairs);
  AndWait([&] { FFrame->AddImportSources({pairs, WriteFile(u"other.csv"_s, "z\n3\n")}); });
  ASSERT_NE(MappingItem(2, 0), nullptr);
  MappingItem(0, 0)->setText(TImportWizardFrame::scTarget, u"first"_s);
  MappingItem(1, 0)->setText(TImportWizardFrame::scTarget, u"second"_s);
  MappingItem(2, 0)->setText(TImportWizardFrame::scTarget, u"third"_s);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(SettingsTree(), (QStringList{u"pairs.csv: first"_s, u"pairs.csv: second"_s, u"other.csv: third"_s}));
  QTreeWidget* tree = FFrame->vtObjects;
  QWidget* viewport = tree->viewport();
  // Drags the node (a top-level one by its index when group is set) onto a node, or below the rows.
  const auto drag = [&](QTreeWidgetItem* dragged, QTreeWidgetItem* onto) {
    tree->setCurrentItem(dragged);
    // A node shown makes its result preview anew; the frame takes no drag meanwhile.
    EXPECT_TRUE(ServeMainThreadUntil([&] { return FFrame->CheckCanClose(); }));
    std::unique_ptr<QMimeData> data(tree->model()->mimeData({tree->currentIndex()}));
    const QPoint at = onto ? tree->visualItemRect(onto).center() : QPoint(4, viewport->height() - 4);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return move.isAccepted();
  };
  const auto top = [&](int index) { return tree->topLevelItem(index); };
  const struct {
    const char* Name;
    std::function<QTreeWidgetItem*()> Dragged;
    std::function<QTreeWidgetItem*()> Onto;
    QStringList Tree;
  } drags[] = {
    {"a mapping onto a mapping of another group of its file",
     [&] { return SettingsNode(u"second"_s); },
     [&] { return SettingsNode(u"first"_s); },
     {u"pairs.csv: first, second"_s, u"other.csv: third"_s}},
    {"a mapping onto an earlier one of its group",
     [&] { return SettingsNode(u"second"_s); },
     [&] { return SettingsNode(u"first"_s); },
     {u"pairs.csv: second, first"_s, u"other.csv: third"_s}},
    {"a mapping below the rows",
     [&] { return SettingsNode(u"second"_s); },
     [] { return nullptr; },
     {u"pairs.csv: first"_s, u"pairs.csv: second"_s, u"other.csv: third"_s}},
    {"a group onto an earlier group",
     [&] { return top(2); },
     [&] { return top(0); },
     {u"other.csv: third"_s, u"pairs.csv: first"_s, u"pairs.csv: second"_s}},
    {"a group below the rows",
     [&] { return top(0); },
     [] { return nullptr; },
     {u"pairs.csv: first"_s, u"pairs.csv: second"_s, u"other.csv: third"_s}},
  };
  for (const auto& c : drags) {
    EXPECT_TRUE(drag(c.Dragged(), c.Onto())) << c.Name;
    EXPECT_TRUE(ServeMainThreadUntil([&] { return SettingsTree() == c.Tree && FFrame->CheckCanClose(); }))
      << c.Name << ": " << SettingsTree().join(u" | "_s).toStdString();
  }
  const QStringList before = SettingsTree();
  EXPECT_FALSE(drag(SettingsNode(u"first"_s), SettingsNode(u"third"_s)));
  QCoreApplication::processEvents();
  EXPECT_EQ(SettingsTree(), before);
}

// The field grid's menu: every field selected or unselected at once, and a changed type detected
// again for one field or for all, each reaching the import.
TEST_F(ImportWizardFrame, TheFieldMenuSelectsAndDetectsTypesAgain)
{
  PrepareToSettings(u"orders.csv"_s, "id,item\n1,tea\n2,cake\n");
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 2);
  const QString detected = fields->item(0, TImportWizardFrame::fcType)->text();
  const auto selected = [&] {
    QList<bool> states;
    for (int row = 0; row < fields->rowCount(); ++row)
      states.append(TOpened<TCMImportFieldMapping>(FieldOfRow(row))->IsSelected());
    return states;
  };
  const auto types = [&] {
    QStringList texts;
    for (int row = 0; row < fields->rowCount(); ++row)
      texts.append(TOpened<TCMImportFieldMapping>(FieldOfRow(row))->FieldType());
    return texts;
  };
  const QStringList detectedTypes = types();
  const auto retype = [&] {
    fields->item(0, TImportWizardFrame::fcType)->setText(u"BLOB"_s);
    fields->item(1, TImportWizardFrame::fcType)->setText(u"BLOB"_s);
    QCoreApplication::processEvents();
  };
  const struct {
    const char* Name;
    std::function<void()> Before;
    std::function<QAction*()> Entry;
    bool Worker;
    QList<bool> Selected;
    QStringList Types;
  } steps[] = {
    {"Unselect All", [] {}, [&] { return FFrame->miSettingUnselectAll; }, false, {false, false}, detectedTypes},
    {"Select All", [] {}, [&] { return FFrame->miSettingSelectAll; }, false, {true, true}, detectedTypes},
    {"Re-detect Field Type",
     retype,
     [&] { return FFrame->miSettingReDetectFieldType; },
     true,
     {true, true},
     {detectedTypes.at(0), u"BLOB"_s}},
    {"Re-detect All Field Types",
     retype,
     [&] { return FFrame->miSettingReDetectAllFieldTypes; },
     true,
     {true, true},
     detectedTypes},
  };
  for (const auto& step : steps) {
    step.Before();
    PrepareFieldMenu(0);
    QAction* entry = step.Entry();
    ASSERT_TRUE(entry->isEnabled()) << step.Name;
    if (step.Worker)
      AndWait([&] { entry->trigger(); });
    else
      entry->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(selected(), step.Selected) << step.Name;
    EXPECT_EQ(types(), step.Types) << step.Name;
    EXPECT_EQ(fields->item(0, TImportWizardFrame::fcType)->text(), step.Types.at(0)) << step.Name;
  }
  EXPECT_FALSE(detected.isEmpty());
}

// Reading the field grid again after a change of its types keeps the user's row.
TEST_F(ImportWizardFrame, TheFieldGridKeepsTheCurrentRowWhenItsRowsAreReadAgain)
{
  PrepareToSettings(u"orders.csv"_s, "id,item,price\n1,tea,2.5\n2,cake,3\n");
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 3);
  const struct {
    const char* Name;
    std::function<QAction*()> Entry;
  } entries[] = {
    {"Re-detect Field Type", [&] { return FFrame->miSettingReDetectFieldType; }},
    {"Re-detect All Field Types", [&] { return FFrame->miSettingReDetectAllFieldTypes; }},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.Name);
    PrepareFieldMenu(1, TImportWizardFrame::fcType);
    AndWait([&] { entry.Entry()->trigger(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(fields->currentRow(), 1);
  }
}

// Sources go in as the import's type has them on an import the wizard did not start as well: a
// connection string on an ODBC import is an ODBC source (one that cannot be opened stays listed
// with the driver manager's words), and files dropped there are refused.
TEST_F(ImportWizardFrame, SourcesFollowTheImportTypeOnAnExistingImport)
{
  bool prepared = false;
  QObject::connect(FFrame, &TImportWizardFrame::Prepared, [&] { prepared = true; });
  FFrame->PrepareShow_EmbbedMode(FForm, ImportTypeODBC, QString(), false);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return prepared; }));
  QString shown;
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    shown = box.laMessage->text();
    box.btOK->click();
  });
  AndWait([&] { FFrame->AddImportSource(u"DSN=none"_s); });
  EXPECT_TRUE(shown.startsWith(u"The ODBC source cannot be opened: "_s)) << shown.toStdString();
  const QTreeWidgetItem* top = FFrame->vtSourceFile->topLevelItem(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->text(TImportWizardFrame::scSource), u"DSN=none"_s);
  EXPECT_TRUE(top->text(TImportWizardFrame::scTarget).startsWith(u"The ODBC source cannot be opened: "_s)) << top->text(TImportWizardFrame::scTarget).toStdString();

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(WriteFile(u"plain.csv"_s, "id\n1\n"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FFrame->vtSourceFile->viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(ImportWizardFrame, AnExistingTableIsPickedAndTheRowsGoOntoItsFields)
{
  TargetRows(u"CREATE TABLE \"Stock\" (sku TEXT PRIMARY KEY, qty INTEGER, shelf VARCHAR(8))"_s);
  TargetRows(u"INSERT INTO \"Stock\" VALUES ('a1', 1, 'top')"_s);
  Prepare(WriteFile(u"stock.csv"_s, "SKU,Qty,colour\na1,5,red\nb2,7,blue\n"));
  QTreeWidgetItem* mapping = MappingItem();
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(FFrame->TargetTableChoices(), (QStringList{u"(New Table)"_s, u"Stock"_s}));
  // The file's name is the target's table; another name a new table; a name typed in another
  // case the target's table again, in its own spelling.
  const struct {
    QString Typed;
    QString Shown;
    QString Kind;
  } targets[] = {{QString(), u"Stock"_s, u"Existing Table"_s},
                 {u"fresh"_s, u"fresh"_s, u"New Table"_s},
                 {u"STOCK"_s, u"Stock"_s, u"Existing Table"_s}};
  for (const auto& target : targets) {
    SCOPED_TRACE(target.Typed.toStdString());
    if (!target.Typed.isEmpty())
      mapping->setText(TImportWizardFrame::scTarget, target.Typed);
    EXPECT_EQ(mapping->text(TImportWizardFrame::scTarget).toStdString(), target.Shown.toStdString());
    EXPECT_EQ(mapping->text(TImportWizardFrame::scNewTable).toStdString(), target.Kind.toStdString());
  }

  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_EQ(FFrame->laFieldTargetTableValue->text(), u"Stock"_s);
  EXPECT_EQ(FFrame->TargetFieldNames(), (QStringList{u"sku"_s, u"qty"_s, u"shelf"_s}));
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 3);
  // Each row as "target selected key type typeEditable".
  const auto rows = [&] {
    QStringList texts;
    for (int row = 0; row < fields->rowCount(); ++row) {
      const QTableWidgetItem* type = fields->item(row, TImportWizardFrame::fcType);
      texts.append(QStringList{fields->item(row, TImportWizardFrame::fcTarget)->text(),
                               fields->item(row, TImportWizardFrame::fcSelected)->checkState() == Qt::Checked ? u"+"_s
                                                                                                           : u"-"_s,
                               fields->item(row, TImportWizardFrame::fcKey)->checkState() == Qt::Checked ? u"key"_s
                                                                                                        : u"-"_s,
                               (type->flags() & Qt::ItemIsEditable) ? u"editable"_s : type->text()}
                     .join(u' '));
    }
    return texts;
  };
  EXPECT_EQ(rows(), (QStringList{u"sku + key TEXT"_s, u"qty + - INTEGER"_s, u" - - editable"_s}));

  // An existing table's grid offers matching instead of choosing fields.
  Q_EMIT fields->customContextMenuRequested(fields->visualItemRect(fields->item(0, 0)).center());
  const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().contains(FFrame->miSettingMatchAllByName));
  EXPECT_FALSE(menu->actions().contains(FFrame->miSettingReDetectAllFieldTypes));
  while (QWidget* popup = QApplication::activePopupWidget())
    popup->close();
  const struct {
    QAction* Item;
    QStringList Rows;
  } matches[] = {
    {FFrame->miSettingMatchAllByPosition, {u"sku + key TEXT"_s, u"qty + - INTEGER"_s, u"shelf + - VARCHAR(8)"_s}},
    {FFrame->miSettingClearAllMatches, {u" - - editable"_s, u" - - editable"_s, u" - - editable"_s}},
    {FFrame->miSettingMatchAllByName, {u"sku + key TEXT"_s, u"qty + - INTEGER"_s, u" - - editable"_s}},
  };
  for (const auto& match : matches) {
    SCOPED_TRACE(match.Item->text().toStdString());
    AndWait([&] { match.Item->trigger(); });
    EXPECT_EQ(rows().join(u'\n').toStdString(), match.Rows.join(u'\n').toStdString());
  }
  // The colour goes into the shelf field picked in its cell, which gives it the field's type.
  {
    const QSignalBlocker block(fields);
    fields->item(2, TImportWizardFrame::fcSelected)->setCheckState(Qt::Checked);
  }
  fields->item(2, TImportWizardFrame::fcTarget)->setText(u"shelf"_s);
  EXPECT_TRUE(ServeMainThreadUntil([&] { return rows().value(2) == u"shelf + - VARCHAR(8)"_s; }))
    << rows().join(u'\n').toStdString();
  // A duplicated row is matched onto nothing until its field is picked.
  fields->setCurrentCell(0, TImportWizardFrame::fcSource);
  AndWait([&] { FFrame->miSettingDuplicateFieldMapping->trigger(); });
  ASSERT_EQ(fields->rowCount(), 4);
  EXPECT_EQ(fields->item(1, TImportWizardFrame::fcSource)->text(), u"SKU"_s);
  EXPECT_EQ(fields->currentRow(), 1);
  EXPECT_EQ(rows().value(1), u" - - editable"_s);

  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode);
  FFrame->FImportModeGroup->button(2)->click(); // append or update
  ASSERT_TRUE(Run()) << FFrame->meProgressMsg->toPlainText().toStdString();
  EXPECT_EQ(TargetRows(u"SELECT sku, qty, shelf FROM \"Stock\" ORDER BY sku"_s),
            (QStringList{u"a1|5|red"_s, u"b2|7|blue"_s}));
}

// A second file dropped on the source list and both files aimed at the same existing table: the
// append mode adds the rows of both files to the rows the table held.
TEST_F(ImportWizardFrame, TwoFilesAimedAtOneExistingTableAppendTheRowsOfBoth)
{
  TargetRows(u"CREATE TABLE \"Stock\" (sku TEXT, qty INTEGER)"_s);
  TargetRows(u"INSERT INTO \"Stock\" VALUES ('a1', 1)"_s);
  Prepare(WriteFile(u"first.csv"_s, "sku,qty\nb2,2\nb3,3\n"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(WriteFile(u"second.csv"_s, "sku,qty\nc4,4\n"))});
  QWidget* viewport = FFrame->vtSourceFile->viewport();
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  AndWait([&] { QApplication::sendEvent(viewport, &drop); });
  ASSERT_EQ(FFrame->vtSourceFile->topLevelItemCount(), 2);
  for (const int source : {0, 1}) {
    SCOPED_TRACE(source);
    QTreeWidgetItem* mapping = MappingItem(source);
    ASSERT_NE(mapping, nullptr);
    mapping->setText(TImportWizardFrame::scTarget, u"stock"_s);
    EXPECT_EQ(mapping->text(TImportWizardFrame::scTarget).toStdString(), "Stock");
    EXPECT_EQ(mapping->text(TImportWizardFrame::scNewTable).toStdString(), "Existing Table");
  }
  // Both files' rows aimed at the one table, as the user reads them, in both themes at 1x and 2x.
  QTreeWidget* files = FFrame->vtSourceFile;
  ExpectContrastInShots(FHost.get(), u"import-two-files-one-table"_s, [&] {
    QList<TContrastPlace> places;
    for (const int source : {0, 1})
      for (const int column : {int(TImportWizardFrame::scSource), int(TImportWizardFrame::scTarget),
                               int(TImportWizardFrame::scNewTable)}) {
        QTreeWidgetItem* item = MappingItem(source);
        if (item->text(column).isEmpty())
          continue;
        const QRect cell = files->visualItemRect(item);
        const QRect inColumn(files->header()->sectionViewportPosition(column), cell.top(),
                             files->header()->sectionSize(column), cell.height());
        places.append({"file " + std::to_string(source) + " \"" + item->text(column).toStdString() + '"',
                       QRect(files->viewport()->mapTo(FHost.get(), inColumn.topLeft()), inColumn.size())
                         .adjusted(2, 2, -2, -2)});
      }
    return places;
  });
  for (int step = 0; step < 4 && FFrame->CurrentStep() != TImportWizardFrame::isMode; ++step)
    AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode) << FLastError.toStdString();
  QAbstractButton* append = FFrame->FImportModeGroup->checkedButton();
  ASSERT_NE(append, nullptr);
  EXPECT_TRUE(append->text().startsWith(u"Append"_s)) << append->text().toStdString();
  // The mode step with Append chosen for the table both files fill.
  ExpectContrastInShots(FHost.get(), u"import-two-files-append"_s, [&] {
    QList<TContrastPlace> places;
    // The step line keeps the hot-light blue its design gives it, which reads about 4:1 on the
    // dark panel: held to the contrast of a mark.
    for (TContrastPlace& place : LabelPlaces(FFrame, FHost.get())) {
      if (place.Name == "label \"" + FFrame->laInfo->text().toStdString() + '"')
        place.Minimum = MarkContrastMinimum;
      places.append(place);
    }
    for (QAbstractButton* mode : FFrame->FImportModeGroup->buttons())
      if (mode->isVisibleTo(FHost.get()) && mode->isEnabled())
        places.append({"mode \"" + mode->text().toStdString() + '"',
                       QRect(mode->mapTo(FHost.get(), QPoint(0, 0)), mode->size()) & FHost->rect()});
    return places;
  });
  ASSERT_TRUE(Run()) << FFrame->meProgressMsg->toPlainText().toStdString();
  EXPECT_EQ(TargetRows(u"SELECT sku, qty FROM \"Stock\" ORDER BY sku"_s),
            (QStringList{u"a1|1"_s, u"b2|2"_s, u"b3|3"_s, u"c4|4"_s}));
}

TEST_F(ImportWizardFrame, NewTableAsksForTheNameAndCancelKeepsTheTarget)
{
  TargetRows(u"CREATE TABLE \"Stock\" (sku TEXT)"_s);
  Prepare(WriteFile(u"stock.csv"_s, "sku\na1\n"));
  QTreeWidgetItem* mapping = MappingItem();
  ASSERT_NE(mapping, nullptr);
  const struct {
    bool Ok;
    QString Shown;
    QString Kind;
  } answers[] = {{false, u"Stock"_s, u"Existing Table"_s}, {true, u"archive"_s, u"New Table"_s}};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.Ok);
    bool asked = false;
    OnModalDialog<TWDialogForm>([&](TWDialogForm& form) {
      EXPECT_EQ(form.windowTitle(), u"Target Table"_s);
      EXPECT_EQ(form.laMessage->text(), u"Table Name:"_s);
      form.edUserInput->setText(u"archive"_s);
      QTest::keyClick(form.edUserInput, answer.Ok ? Qt::Key_Return : Qt::Key_Escape);
      asked = true;
    });
    mapping->setText(TImportWizardFrame::scTarget, u"(New Table)"_s);
    EXPECT_TRUE(ServeMainThreadUntil([&] { return asked; }));
    EXPECT_EQ(mapping->text(TImportWizardFrame::scTarget).toStdString(), answer.Shown.toStdString());
    EXPECT_EQ(mapping->text(TImportWizardFrame::scNewTable).toStdString(), answer.Kind.toStdString());
  }
}

namespace {

// The preview step: the rows each selected table would import, under their target fields' names
// and with their fields' types, each value converted as the run converts it. A value its field
// does not take shows empty, and the run leaves that row out as well.
TEST_F(ImportWizardFrame, ThePreviewShowsTheRowsAsTheyWillBeImported)
{
  PrepareToSettings(u"prices.csv"_s, "id,price,day,note\n1,2.50,2024-03-01,tea\n2,abc,2024-03-02,cake\n"
                                      "3,4,2024-03-03,scone\n");
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 4);
  fields->item(1, TImportWizardFrame::fcType)->setText(u"REAL"_s);
  fields->item(2, TImportWizardFrame::fcSelected)->setCheckState(Qt::Unchecked);
  fields->item(3, TImportWizardFrame::fcTarget)->setText(u"remark"_s);
  AndWait([&] { FFrame->btNext->click(); });
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isPreview);
  EXPECT_EQ(FFrame->laPreviewTable->text(), u"Preview Table:"_s);
  ASSERT_EQ(FFrame->cbPreviewTable->count(), 1);
  EXPECT_EQ(FFrame->cbPreviewTable->currentIndex(), 0);
  EXPECT_TRUE(FFrame->FPreviewDataFrame->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->laMsgPreviewError->isVisibleTo(FFrame));
  EXPECT_EQ(PreviewColumns(), (QStringList{u"id %1"_s.arg(int(DatasetFieldTypeInt64)),
                                           u"price %1"_s.arg(int(DatasetFieldTypeDouble)),
                                           u"remark %1"_s.arg(int(DatasetFieldTypeString))}));
  EXPECT_EQ(PreviewRows(), (QStringList{u"1|2.5|tea"_s, u"2|(NULL)|cake"_s, u"3|4|scone"_s}));
  // The preview never offers to save edits.
  const TCCDataset* shown = FFrame->FPreviewDataFrame->CCDatasetForDisplay();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->ReadOnly());
  EXPECT_TRUE(shown->DisablePostAll());

  FFrame->ckContinueOnError->click();
  ASSERT_TRUE(Run()) << FFrame->meProgressMsg->toPlainText().toStdString();
  EXPECT_EQ(TargetRows(u"SELECT id, price, remark FROM prices ORDER BY id"_s),
            (QStringList{u"1|2.5|tea"_s, u"3|4|scone"_s}));
}

// The table box lists the selected tables only; choosing one shows its rows, choosing the one
// shown keeps the view as it is.
TEST_F(ImportWizardFrame, ThePreviewTableBoxListsTheSelectedTablesAndSwitchesBetweenThem)
{
  Prepare(WriteFile(u"first.csv"_s, "a\n1\n"));
  AndWait([&] { FFrame->AddImportSources({WriteFile(u"second.csv"_s, "b\nskip\n"),
                                          WriteFile(u"third.csv"_s, "c\nx\ny\n")}); });
  ASSERT_EQ(FFrame->vtSourceFile->topLevelItemCount(), 3);
  ASSERT_NE(MappingItem(1), nullptr);
  MappingItem(1)->setCheckState(TImportWizardFrame::scSource, Qt::Unchecked);
  AndWait([&] { FFrame->btLast->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isPreview) << FLastError.toStdString();
  QStringList tables;
  for (int i = 0; i < FFrame->cbPreviewTable->count(); ++i)
    tables << FFrame->cbPreviewTable->itemText(i);
  ASSERT_EQ(tables.size(), 2);
  EXPECT_TRUE(tables.at(0).contains(u"first"_s)) << tables.join(u',').toStdString();
  EXPECT_TRUE(tables.at(1).contains(u"third"_s)) << tables.join(u',').toStdString();
  EXPECT_EQ(PreviewRows(), QStringList{u"1"_s});

  FFrame->cbPreviewTable->setFocus();
  QTest::keyClick(FFrame->cbPreviewTable, Qt::Key_Down);
  EXPECT_EQ(FFrame->cbPreviewTable->currentIndex(), 1);
  EXPECT_EQ(PreviewRows(), (QStringList{u"x"_s, u"y"_s}));
  const TCCDataset* shown = FFrame->FPreviewDataFrame->CCDatasetForDisplay();
  Q_EMIT FFrame->cbPreviewTable->activated(1);
  EXPECT_EQ(FFrame->FPreviewDataFrame->CCDatasetForDisplay(), shown);
}

// A source that cannot be read when the previews are made: the core library says why, the step
// shows the failure in place of the rows, and the import can still be started from it.
TEST_F(ImportWizardFrame, APreviewThatCannotBeMadeSaysSoInPlaceOfTheRows)
{
  const QString path = WriteFile(u"gone.csv"_s, "a\n1\n");
  Prepare(path);
  AndWait([&] { FFrame->btNext->click(); });
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode);
  ASSERT_TRUE(QFile::remove(path));
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isPreview);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.first().contains(u"gone.csv"_s)) << shown.first().toStdString();
  EXPECT_TRUE(FFrame->laMsgPreviewError->isVisibleTo(FFrame));
  EXPECT_EQ(FFrame->laMsgPreviewError->text(), u"Failed to construct preview data"_s);
  EXPECT_FALSE(FFrame->FPreviewDataFrame->isVisibleTo(FFrame));
  EXPECT_TRUE(FFrame->btOK->isVisibleTo(FFrame));
  EXPECT_TRUE(FFrame->btOK->isEnabled());
}

// Without the continue-on-error flag the preview step does not offer the switch.
TEST_F(ImportWizardFrame, ThePreviewStepOffersContinueOnErrorByItsSupportFlag)
{
  Prepare(WriteFile(u"rows.csv"_s, "a\n1\n"));
  SetSupport(TCMImportWizardForm::ImportWizardFormIsSupportContinueOnError, false);
  AndWait([&] { FFrame->btLast->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isPreview);
  EXPECT_FALSE(FFrame->ckContinueOnError->isVisibleTo(FFrame));
  EXPECT_TRUE(FFrame->cbPreviewTable->isVisibleTo(FFrame));
}

// The buttons and the information line of each step, walked with Next from the first step.
TEST_F(ImportWizardFrame, EachStepOffersItsButtonsAndSaysWhatItIsFor)
{
  struct TStepCase {
    TImportWizardFrame::TImportStep Step;
    const char* Info;
    bool First, Prev, Next, Last, OK;
  };
  const TStepCase cases[] = {
    {TImportWizardFrame::isFile, "Source Files and Target Tables", false, true, true, true, false},
    {TImportWizardFrame::isDataMapping, "Settings", true, true, true, true, false},
    {TImportWizardFrame::isMode, "Please select a desired import mode.", true, true, true, true, false},
    {TImportWizardFrame::isPreview, "Please preview the data for this data source connection.", true, true, false,
     false, true},
  };
  Prepare(WriteFile(u"rows.csv"_s, "a\n1\n"));
  for (const TStepCase& step : cases) {
    SCOPED_TRACE(step.Info);
    ASSERT_EQ(FFrame->CurrentStep(), step.Step);
    EXPECT_EQ(FFrame->laInfo->text(), QString::fromLatin1(step.Info));
    EXPECT_EQ(FFrame->btFirst->isVisibleTo(FFrame), step.First);
    EXPECT_EQ(FFrame->btPrev->isVisibleTo(FFrame), step.Prev);
    EXPECT_EQ(FFrame->btNext->isVisibleTo(FFrame), step.Next);
    EXPECT_EQ(FFrame->btLast->isVisibleTo(FFrame), step.Last);
    EXPECT_EQ(FFrame->btOK->isVisibleTo(FFrame), step.OK);
    EXPECT_TRUE(FFrame->btCancelClose->isVisibleTo(FFrame));
    EXPECT_EQ(FFrame->btCancelClose->text(), u"Cancel"_s);
    if (step.Next)
      AndWait([&] { FFrame->btNext->click(); });
  }
  // "<<" goes back to the first step at once.
  FFrame->btFirst->click();
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
}

// The modes that find rows by their key (update, append/update, append without update, delete)
// are offered for a table with a primary key and greyed for a new table, which has none: the
// field grid has no key column to mark one. A stored mode that cannot be chosen falls back to
// the first that can; with none, the stored mode stays.
TEST_F(ImportWizardFrame, TheModeStepOffersKeyedModesOnlyForTablesWithAKey)
{
  struct TModeCase {
    const char* Target; // the target table typed on the source step
    QList<int32_t> Off; // mode codes whose support flag the core library turns off for the type
    QList<int32_t> Disabled;
    int32_t Stored;
    int Checked; // -1: not looked at
    int32_t Saved;
  };
  const QList<int32_t> keyed{1, 2, 3, 4};
  const TModeCase cases[] = {
    {"Stock", {}, {}, 3, 3, 3},
    {"Stock", {0}, {0}, 0, 1, 1},
    {"fresh", {}, keyed, 2, 0, 0},
    {"fresh", {0}, {0, 1, 2, 3, 4}, 4, 5, 5},
    {"fresh", {0, 5}, {0, 1, 2, 3, 4, 5}, 4, -1, 4},
  };
  TargetRows(u"CREATE TABLE \"Stock\" (sku TEXT PRIMARY KEY, qty INTEGER)"_s);
  Prepare(WriteFile(u"stock.csv"_s, "sku,qty\na1,1\n"));
  const TDeverirHandle importHandle = TOpened<TCMImportWizardForm>(CCDeverir->obtainFormServiceCMFormRef(FForm))->Import();
  for (const TModeCase& one : cases) {
    SCOPED_TRACE(std::string(one.Target) + " " + std::to_string(one.Stored));
    ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
    ASSERT_NE(MappingItem(), nullptr);
    MappingItem()->setText(TImportWizardFrame::scTarget, QString::fromLatin1(one.Target));
    AndWait([&] { FFrame->btNext->click(); });
    ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
    for (int32_t code = 0; code < 6; ++code)
      SetSupport(32 + code, !one.Off.contains(code));
    TOpened<TCMImport>(importHandle)->SetImportMode(one.Stored);
    AndWait([&] { FFrame->btNext->click(); });
    ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode);
    for (QAbstractButton* button : FFrame->FImportModeGroup->buttons()) {
      const int code = FFrame->FImportModeGroup->id(button);
      EXPECT_EQ(button->isEnabled(), !one.Disabled.contains(code)) << code;
      // A greyed keyed mode says why.
      EXPECT_EQ(!button->toolTip().isEmpty(), keyed.contains(code) && one.Disabled.contains(code)) << code;
    }
    if (one.Checked >= 0)
      EXPECT_EQ(FFrame->FImportModeGroup->checkedId(), one.Checked);
    AndWait([&] { FFrame->btNext->click(); });
    ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isPreview);
    EXPECT_EQ(TOpened<TCMImport>(importHandle)->ImportMode(), one.Saved);
    FFrame->btFirst->click();
  }
}

// The settings step shows under the field grid the rows the table would import as its fields
// stand, made anew once a changed field row has reached the import.
TEST_F(ImportWizardFrame, TheSettingsStepPreviewsTheResultOfTheFieldsAsTheyStand)
{
  PrepareToSettings(u"counts.csv"_s, "n,label\n1,one\nmany,lots\n3,three\n");
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  const TDataEditFrame* preview = FFrame->FSettingPreviewDataFrame;
  EXPECT_EQ(FFrame->laSettingPreviewTitle->text(), u"Result Preview:"_s);
  EXPECT_EQ(FFrame->laNoOfRows2->text(), u"*Showing first 100 rows"_s);

  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 2);
  AndWait([&] { fields->item(0, TImportWizardFrame::fcType)->setText(u"INTEGER"_s); });
  EXPECT_TRUE(preview->isVisibleTo(FFrame));
  EXPECT_EQ(PreviewColumns(preview), (QStringList{u"n %1"_s.arg(int(DatasetFieldTypeInt64)),
                                                  u"label %1"_s.arg(int(DatasetFieldTypeString))}));
  EXPECT_EQ(PreviewRows(preview), (QStringList{u"1|one"_s, u"(NULL)|lots"_s, u"3|three"_s}));
  AndWait([&] { fields->item(1, TImportWizardFrame::fcSelected)->setCheckState(Qt::Unchecked); });
  EXPECT_EQ(PreviewRows(preview), (QStringList{u"1"_s, u"(NULL)"_s, u"3"_s}));
}

// ">>" checks the steps it passes: a field without a target name stops it on the settings step,
// which it shows with the core library's reason, instead of going on to the preview.
TEST_F(ImportWizardFrame, LastStopsOnTheFirstStepThatIsRefused)
{
  PrepareToSettings(u"rows.csv"_s, "a,b\n1,2\n");
  ASSERT_EQ(FFrame->grFieldMapping->rowCount(), 2);
  AndWait([&] { FFrame->grFieldMapping->item(1, TImportWizardFrame::fcTarget)->setText(QString()); });
  FFrame->btPrev->click();
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  AndWait([&] { FFrame->btLast->click(); });
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_EQ(FFrame->laInfo->text(), u"Settings"_s);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.first().contains(u"target field name"_s)) << shown.first().toStdString();
  EXPECT_EQ(FFrame->grFieldMapping->rowCount(), 2);
}

// The source step asks for the encoding of a text import and writes it to the import when it is
// left: a listed code page, a number typed in, or UTF-8 for a typed text that is no number; a code
// page the core library does not know keeps the wizard on the step with its reason. An import of
// files without text encodings has no encoding row.
TEST_F(ImportWizardFrame, TheSourceStepsEncodingIsWrittenAndChecked)
{
  const auto encodingOfImport = [this] {
    TDeverirHandle import = 0;
    {
      TOpened<TCMImportWizardForm> form(CCDeverir->obtainFormServiceCMFormRef(FForm));
      import = form->Import();
    }
    return TOpened<TCMImport>(import)->Encoding();
  };
  Prepare(WriteFile(u"names.csv"_s, "id,name\n1,Anna\n"));
  ASSERT_TRUE(FFrame->cbEncoding->isVisibleTo(FFrame));
  EXPECT_TRUE(FFrame->laEncoding->isVisibleTo(FFrame));
  EXPECT_EQ(FFrame->laEncoding->text(), u"Encoding:"_s);
  const struct {
    const char* Name;
    std::optional<QString> Typed; // none: the listed entry below is picked
    uint32_t Listed;
    uint32_t Stored;
    bool Refused;
  } cases[] = {
    {"a listed code page", std::nullopt, 1252, 1252, false},   {"a number typed in", u"1253"_s, 0, 1253, false},
    {"a text that is no number", u"latin"_s, 0, 65001, false}, {"a text emptied", QString(), 0, 65001, false},
    {"a code page nobody knows", u"77777"_s, 0, 77777, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.Name);
    if (!each.Typed) {
      FFrame->cbEncoding->setCurrentIndex(FFrame->cbEncoding->findData(each.Listed));
    } else {
      FFrame->cbEncoding->lineEdit()->selectAll();
      QTest::keyClick(FFrame->cbEncoding->lineEdit(), Qt::Key_Delete);
      QTest::keyClicks(FFrame->cbEncoding->lineEdit(), *each.Typed);
    }
    QStringList shown;
    const QMetaObject::Connection connection = QObject::connect(
      FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
    if (each.Refused)
      OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
    AndWait([&] { FFrame->btNext->click(); });
    QObject::disconnect(connection);
    EXPECT_EQ(encodingOfImport(), each.Stored);
    if (each.Refused) {
      EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
      EXPECT_EQ(shown, QStringList{u"The encoding 77777 is not known."_s});
      continue;
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
    FFrame->btPrev->click();
    ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
    // The step shows the import's encoding again.
    EXPECT_EQ(FFrame->cbEncoding->currentText().toStdString(),
              (!each.Typed             ? FFrame->cbEncoding->itemText(FFrame->cbEncoding->findData(each.Listed))
               : each.Stored == 65001u ? u"UTF-8"_s
                                       : *each.Typed)
                .toStdString());
  }
}

TEST_F(ImportWizardFrame, AnImportWithoutTextEncodingsHasNoEncodingRow)
{
  Prepare(WriteFile(u"rows.json"_s, R"([{"a": 1}])"), ImportTypeJSON);
  EXPECT_FALSE(FFrame->cbEncoding->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->laEncoding->isVisibleTo(FFrame));
  AndWait([&] { FFrame->btNext->click(); });
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
}

// ">>" from the sources stops on the settings step when a source's fields cannot be read there
// (a Windows-1252 file read as UTF-8), with the reason shown once, instead of walking on to the
// preview; Next opens the step too, where the encoding is put right.
TEST_F(ImportWizardFrame, LastStopsOnTheSettingsStepWhenTheFieldsCannotBeRead)
{
  const struct {
    const char* Name;
    QPushButton* TImportWizardFrame::*Button;
  } buttons[] = {{"last", &TImportWizardFrame::btLast}, {"next", &TImportWizardFrame::btNext}};
  for (const auto& each : buttons) {
    SCOPED_TRACE(each.Name);
    TearDown();
    SetUp();
    Prepare(WriteFile(u"people.csv"_s, "id,Stra\xdf" "e\n1,M\xfcller\n"));
    QStringList shown;
    QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
    OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
    AndWait([&] { (FFrame->*each.Button)->click(); });
    EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
    EXPECT_EQ(FFrame->laInfo->text(), u"Settings"_s);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().contains(u"encoding"_s)) << shown.front().toStdString();
    EXPECT_EQ(FFrame->grFieldMapping->rowCount(), 0);
  }
}

// Coming from the source list, the settings step shows the table picked there (the first table of
// a picked source); coming back from a later step it keeps the table shown before.
TEST_F(ImportWizardFrame, TheSettingsStepStartsOnTheTablePickedInTheSourceList)
{
  Prepare(WriteFile(u"first.csv"_s, "a\n1\n"));
  AndWait([&] { FFrame->AddImportSources({WriteFile(u"second.csv"_s, "b\n2\n"), WriteFile(u"third.csv"_s, "c\n3\n")}); });
  ASSERT_EQ(FFrame->vtSourceFile->topLevelItemCount(), 3);
  const auto shownMapping = [this] {
    const QTreeWidgetItem* node = FFrame->vtObjects->currentItem();
    return node ? node->text(0) : QString();
  };
  // The source list is read anew each time the step is shown: its rows are found at each pick.
  const struct {
    const char* Name;
    std::function<QTreeWidgetItem*()> Picked;
    QString Shown;
  } picks[] = {{"a table", [this] { return MappingItem(1); }, u"second"_s},
               {"a source", [this] { return FFrame->vtSourceFile->topLevelItem(2); }, u"third"_s},
               {"the first table", [this] { return MappingItem(0); }, u"first"_s}};
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.Name);
    FFrame->vtSourceFile->setCurrentItem(pick.Picked());
    AndWait([&] { FFrame->btNext->click(); });
    ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
    EXPECT_EQ(shownMapping(), pick.Shown);
    FFrame->btPrev->click();
  }
  FFrame->vtSourceFile->setCurrentItem(MappingItem(0));
  AndWait([&] { FFrame->btNext->click(); });
  AndWait([&] { FFrame->vtObjects->setCurrentItem(SettingsNode(u"third"_s)); });
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode);
  FFrame->btPrev->click();
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_EQ(shownMapping(), u"third"_s);
}

// The field grid: a column without title for the ticks, then source, target and type; length,
// scale and key are kept with each row but never shown, even after the rows are read anew; what
// no column shows (a field the target fills on its own) goes back with the row unchanged.
TEST_F(ImportWizardFrame, TheFieldGridShowsItsColumnsAndKeepsWhatItHides)
{
  Prepare(WriteFile(u"prices.csv"_s, "id,price\n1,2.5\n"));
  AndWait([&] { FFrame->AddImportSources({WriteFile(u"counts.csv"_s, "id,count\n1,7\n")}); });
  FFrame->vtSourceFile->setCurrentItem(MappingItem(0));
  AndWait([&] { FFrame->btNext->click(); });
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 2);
  const auto header = [&] {
    QStringList titles;
    for (int column = 0; column < fields->columnCount(); ++column)
      titles << (fields->isColumnHidden(column) ? u"(%1)"_s : u"%1"_s).arg(fields->horizontalHeaderItem(column)->text());
    return titles;
  };
  const QStringList shown{u""_s,        u"Source Field"_s, u"Target Field"_s,  u"Type"_s,
                          u"(Length)"_s, u"(Scale)"_s,     u"(Primary Key)"_s, u"(Format)"_s};
  EXPECT_EQ(header(), shown);
  EXPECT_EQ(fields->columnWidth(TImportWizardFrame::fcSelected), fields->logicalDpiX() * 20 / 96);
  EXPECT_EQ(fields->item(0, TImportWizardFrame::fcSelected)->checkState(), Qt::Checked);
  EXPECT_FALSE(fields->item(0, TImportWizardFrame::fcSource)->flags() & Qt::ItemIsEditable);

  // The other table's field, as the core library holds it, is shown and written back as it is.
  TDeverirHandle count = 0;
  {
    TOpened<TCMImportTableMapping> mapping(SettingsNode(u"counts"_s)->data(0, Qt::UserRole).value<TDeverirHandle>());
    count = mapping->GetFieldMapping(1);
    TOpened<TCMImportFieldMapping> field(count);
    field->SetFieldAutoIncrement(true);
    field->SetFieldScale(3);
  }
  AndWait([&] { FFrame->vtObjects->setCurrentItem(SettingsNode(u"counts"_s)); });
  ASSERT_EQ(FieldOfRow(1), count);
  EXPECT_EQ(fields->item(1, TImportWizardFrame::fcScale)->text(), u"3"_s);
  AndWait([&] { fields->item(1, TImportWizardFrame::fcTarget)->setText(u"amount"_s); });
  AndWait([&] { fields->item(0, TImportWizardFrame::fcSelected)->setCheckState(Qt::Unchecked); });
  EXPECT_EQ(header(), shown);
  TOpened<TCMImportFieldMapping> field(count);
  EXPECT_TRUE(field->FieldAutoIncrement());
  EXPECT_EQ(field->FieldScale(), 3);
  EXPECT_EQ(field->TargetFieldName(), u"amount"_s);
  EXPECT_FALSE(TOpened<TCMImportFieldMapping>(FieldOfRow(0))->IsSelected());
}

// Over the field grid the pane names the mapping's file and target table ("(New)" for a table the
// import makes) and "Field Mappings:"; a file source takes no condition, so that row is hidden.
// Entering the step shows the result preview of the fields as they stand, without a commit.
TEST_F(ImportWizardFrame, TheFieldPaneNamesItsSourceAndTargetAndPreviewsAtOnce)
{
  const QString path = WriteFile(u"orders.csv"_s, "id,item\n1,tea\n2,cake\n");
  Prepare(path);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_TRUE(FFrame->plFieldInfoTop->isVisibleTo(FFrame));
  const struct {
    QLabel* Label;
    QString Text;
    bool Shown;
  } labels[] = {{FFrame->laFieldSourceTable, u"Source:"_s, true},
                {FFrame->laFieldSourceTableValue, path, true},
                {FFrame->laFieldTargetTable, u"Target Table:"_s, true},
                {FFrame->laFieldTargetTableValue, u"orders (New)"_s, true},
                {FFrame->laFieldConditionQuery, u"Condition Query:"_s, false},
                {FFrame->laFieldMappings, u"Field Mappings:"_s, true}};
  for (const auto& label : labels) {
    SCOPED_TRACE(label.Text.toStdString());
    EXPECT_EQ(label.Label->text(), label.Text);
    EXPECT_EQ(label.Label->isVisibleTo(FFrame), label.Shown);
  }
  EXPECT_FALSE(FFrame->btFieldConditionQuery->isVisibleTo(FFrame));
  EXPECT_TRUE(FFrame->FSettingPreviewDataFrame->isVisibleTo(FFrame));
  EXPECT_EQ(PreviewRows(FFrame->FSettingPreviewDataFrame), (QStringList{u"1|tea"_s, u"2|cake"_s}));
}

// An ODBC table is read with the condition set in its dialog from the "..." button or a click on
// the condition: "--" while there is none, the condition after OK, the preview and the run read
// only the rows it lets through; Cancel changes nothing, and an emptied condition shows "--".
TEST_F(ImportWizardFrame, AConditionQueryLimitsTheRowsOfAnOdbcTable)
{
  const QMap<QString, QString> odbc = TestServerValues("DEVERIR_TEST_ODBC");
  if (odbc.isEmpty())
    GTEST_SKIP() << "no ODBC drivers: run under scripts/with-test-servers.sh";
  const QString file = OdbcSqliteFile(u"shop.sqlite"_s, {u"CREATE TABLE items (id INTEGER, name TEXT)"_s,
                                                        u"INSERT INTO items VALUES (1, 'tea'), (2, 'cake'), (3, 'scone')"_s});
  OnModalDialog<TImportExcel>([](TImportExcel& picker) {
    picker.vtSheets->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
    picker.btOK->click();
  });
  Prepare(u"DRIVER=%1;DATABASE=%2"_s.arg(odbc.value(u"sqlite"_s), file), ImportTypeODBC);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  ASSERT_TRUE(FFrame->btFieldConditionQuery->isVisibleTo(FFrame));
  EXPECT_TRUE(FFrame->laFieldConditionQuery->isVisibleTo(FFrame));
  EXPECT_EQ(FFrame->laFieldConditionQueryValue->text(), u"--"_s);
  EXPECT_EQ(FFrame->btFieldConditionQuery->text(), u"..."_s);
  const auto previewNames = [this] {
    QStringList names;
    for (const QString& row : PreviewRows(FFrame->FSettingPreviewDataFrame))
      names << row.section(u'|', 1);
    return names;
  };
  EXPECT_EQ(previewNames(), (QStringList{u"tea"_s, u"cake"_s, u"scone"_s}));

  const struct {
    const char* Name;
    std::function<void()> Open;
    QString Before;
    QString Typed;
    bool Ok;
    QString Shown;
    QStringList Rows;
  } edits[] = {
    {"the button", [this] { FFrame->btFieldConditionQuery->click(); }, QString(), u"WHERE id > 1"_s, true, u"WHERE id > 1"_s,
     {u"cake"_s, u"scone"_s}},
    {"cancelled", [this] { FFrame->btFieldConditionQuery->click(); }, u"WHERE id > 1"_s, u"WHERE id = 1"_s, false, u"WHERE id > 1"_s,
     {u"cake"_s, u"scone"_s}},
    {"the condition clicked", [this] { QTest::mouseClick(FFrame->laFieldConditionQueryValue, Qt::LeftButton); },
     u"WHERE id > 1"_s, QString(), true, u"--"_s, {u"tea"_s, u"cake"_s, u"scone"_s}},
    {"again", [this] { FFrame->btFieldConditionQuery->click(); }, QString(), u"WHERE name <> 'tea'"_s, true,
     u"WHERE name <> 'tea'"_s, {u"cake"_s, u"scone"_s}},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.Name);
    QString before;
    OnModalDialog<TImportConditionQryForm>([&](TImportConditionQryForm& dialog) {
      EXPECT_EQ(dialog.windowTitle(), u"Condition Query"_s);
      EXPECT_EQ(dialog.laWhereCondition->text(), u"WHERE condition:"_s);
      before = dialog.meConditionQry->toPlainText();
      dialog.meConditionQry->setPlainText(edit.Typed);
      (edit.Ok ? dialog.btOk : dialog.btCancel)->click();
    });
    if (edit.Ok)
      AndWait(edit.Open);
    else
      edit.Open();
    EXPECT_EQ(before, edit.Before);
    EXPECT_EQ(FFrame->laFieldConditionQueryValue->text(), edit.Shown);
    EXPECT_EQ(previewNames(), edit.Rows);
  }
  ASSERT_TRUE(NextAndRun());
  EXPECT_EQ(TargetRows(u"SELECT id, name FROM items ORDER BY id"_s), (QStringList{u"2|cake"_s, u"3|scone"_s}));
}

// The line that says what a step is for is drawn in the hot-light colour of each theme.
TEST_F(ImportWizardFrame, TheStepLineIsDrawnInTheHotLightColourOfEachTheme)
{
  Prepare(WriteFile(u"a.csv"_s, "a\n1\n"));
  std::array<QColor, 2> expected;
  const auto pictures = DrawInBothThemes([&](bool dark) {
    QCoreApplication::processEvents();
    expected[dark] = dark ? QColor(58, 173, 218) : QGuiApplication::palette().color(QPalette::Link);
    EXPECT_EQ(FFrame->laInfo->palette().color(QPalette::WindowText), expected[dark]) << dark;
    const QImage picture = FFrame->laInfo->grab().toImage();
    picture.save(TestOutputFolder(u"completion"_s) + (dark ? u"/import-step-line-dark.png"_s
                                                          : u"/import-step-line-light.png"_s));
    return picture;
  });
  for (const bool dark : {false, true}) {
    const QImage& picture = pictures[dark];
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        inked += picture.pixelColor(x, y) == expected[dark];
    EXPECT_GT(inked, 20) << (dark ? "dark" : "light");
  }
}

// The source list has four columns: a warning mark, the source (with the tree's lines and the
// ticks), its target table and whether that table is made; the mark, target and kind columns take
// their shares of the list's width as the window is resized.
TEST_F(ImportWizardFrame, TheSourceListHasItsFourColumnsSharingTheWidth)
{
  Prepare(WriteFile(u"orders.csv"_s, "id\n1\n"));
  QTreeWidget* tree = FFrame->vtSourceFile;
  ASSERT_EQ(tree->columnCount(), 4);
  const QTreeWidgetItem* header = tree->headerItem();
  EXPECT_EQ((QStringList{header->text(0), header->text(1), header->text(2), header->text(3)}),
            (QStringList{QString(), u"Source File"_s, u"Target Table"_s, QString()}));
  EXPECT_EQ(tree->treePosition(), int(TImportWizardFrame::scSource));
  const QTreeWidgetItem* mapping = MappingItem();
  ASSERT_NE(mapping, nullptr);
  // A file of one table is that table's row, named by the file.
  EXPECT_EQ(mapping->text(TImportWizardFrame::scSource), u"orders.csv"_s);
  EXPECT_EQ(mapping->text(TImportWizardFrame::scNewTable), u"New Table"_s);
  for (const int width : {900, 1400}) {
    SCOPED_TRACE(width);
    FHost->resize(width, 600);
    ASSERT_TRUE(ServeMainThreadUntil([&] { return FHost->width() == width; }));
    QCoreApplication::processEvents();
    const int scrollBar = tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    const double room = tree->width() - tree->logicalDpiX() * 20 / 96.0 - 2 * scrollBar;
    EXPECT_EQ(tree->columnWidth(TImportWizardFrame::scWarning), std::lround(36 * room / 1000));
    EXPECT_EQ(tree->columnWidth(TImportWizardFrame::scTarget), std::lround(228 * room / 1000));
    EXPECT_EQ(tree->columnWidth(TImportWizardFrame::scNewTable), std::lround(128 * room / 1000));
  }
}

// The user's stored choice whether new fields get detected types: without it the types are
// detected; stored off, every field is read as text.
TEST_F(ImportWizardFrame, TheStoredDetectDataTypesChoiceDecidesTheFieldTypes)
{
  const struct {
    const char* Name;
    std::optional<uint32_t> Stored;
    QStringList Types;
  } cases[] = {{"none stored", std::nullopt, {u"INTEGER"_s, u"TEXT"_s}},
               {"stored off", 0u, {u"TEXT"_s, u"TEXT"_s}},
               {"stored on", 1u, {u"INTEGER"_s, u"TEXT"_s}}};
  const auto store = [](std::optional<uint32_t> value) {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(u"Software\\Ambervale\\DeverirOrvanta"_s, true));
    if (value)
      registry.WriteDword(u"ImportIsDetectDataTypes"_s, *value);
    else
      registry.DeleteValue(u"ImportIsDetectDataTypes"_s);
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.Name);
    TearDown();
    store(each.Stored);
    SetUp();
    PrepareToSettings(u"counts.csv"_s, "n,label\n1,one\n2,two\n");
    QTableWidget* fields = FFrame->grFieldMapping;
    ASSERT_EQ(fields->rowCount(), 2);
    EXPECT_EQ((QStringList{fields->item(0, TImportWizardFrame::fcType)->text(),
                           fields->item(1, TImportWizardFrame::fcType)->text()}),
              each.Types);
  }
  store(std::nullopt);
}

// A Paradox table goes through the steps into the target with its types; its values are typed by
// the table, so no format of their own is offered for its fields.
TEST_F(ImportWizardFrame, AParadoxTableIsImported)
{
  const QString path = FFolder.filePath(u"stock.db"_s);
  ASSERT_TRUE(WriteParadoxTable(path, {{"ITEM", pxfAlpha, 12}, {"COUNT", pxfLong, 4}, {"SINCE", pxfDate, 4}},
                                {{u"Bolt"_s, 12, QDate(2021, 3, 4)}, {u"Nut"_s, QVariant(), QDate(2022, 7, 1)}}));
  Prepare(path, ImportTypeParadox);
  ASSERT_NE(MappingItem(), nullptr);
  EXPECT_EQ(FFrame->vtSourceFile->topLevelItem(0)->text(TImportWizardFrame::scSource), u"stock.db"_s);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 3);
  PrepareFieldMenu(0);
  EXPECT_FALSE(FFrame->miSettingCustomField->isVisible());
  ASSERT_TRUE(Run()) << FFrame->meProgressMsg->toPlainText().toStdString();
  EXPECT_EQ(TargetRows(u"SELECT ITEM, COUNT, SINCE FROM stock ORDER BY ITEM"_s),
            (QStringList{u"Bolt|12|2021-03-04"_s, u"Nut||2022-07-01"_s}));
}

// A workbook whose sheets each hold a header and one row.
void WriteSheets(const QString& path, const QStringList& sheets)
{
  QuaZip zip(path);
  ASSERT_TRUE(zip.open(QuaZip::mdCreate));
  const auto add = [&zip](const QString& name, const QByteArray& text) {
    QuaZipFile file(&zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
    file.write(text);
  };
  QByteArray list;
  QByteArray relations;
  for (qsizetype i = 0; i < sheets.size(); ++i) {
    const QByteArray number = QByteArray::number(i + 1);
    list += "<sheet name=\"" + sheets.at(i).toUtf8() + "\" sheetId=\"" + number + "\" r:id=\"rId" + number + "\"/>";
    relations += "<Relationship Id=\"rId" + number + "\" Target=\"worksheets/sheet" + number + ".xml\"/>";
    add(u"xl/worksheets/sheet%1.xml"_s.arg(i + 1),
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>item</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" +
          sheets.at(i).toUtf8() +
          " row</t></is></c></row>"
          "</sheetData></worksheet>");
  }
  add(u"xl/workbook.xml"_s, "<workbook xmlns:r=\"r\"><sheets>" + list + "</sheets></workbook>");
  add(u"xl/_rels/workbook.xml.rels"_s, "<Relationships>" + relations + "</Relationships>");
  zip.close();
}

// For a source of several tables the source step's table list holds every table of the import,
// the unticked ones too: its ticks and the source list's follow each other, "Unselect All" leaves
// nothing to import and "Select All" ticks every table again. A file of one table has no table
// list; the query buttons are there only for sources that take queries.
TEST_F(ImportWizardFrame, TheTableListTicksTheTablesWithTheSourceList)
{
  Prepare(WriteFile(u"single.csv"_s, "a\n1\n"));
  EXPECT_FALSE(FFrame->plTableSelection->isVisibleTo(FFrame));
  FFrame->vtSourceFile->setCurrentItem(FFrame->vtSourceFile->topLevelItem(0));
  AndWait([&] { FFrame->btRemoveSource->click(); });

  const QString path = FFolder.filePath(u"regions.xlsx"_s);
  WriteSheets(path, {u"North"_s, u"South"_s});
  // The host switches the import to the workbook.
  OnModalDialog<TImportExcel>([](TImportExcel& picker) { picker.btOK->click(); });
  AndWait([&] { FFrame->UpdateImportType(ImportTypeExcel, path); });
  QListWidget* tables = FFrame->clTables;
  ASSERT_TRUE(FFrame->plTableSelection->isVisibleTo(FFrame));
  EXPECT_EQ(FFrame->laTables->text(), u"Tables:"_s);
  for (QPushButton* button : {FFrame->btAddQry, FFrame->btDelQry, FFrame->btModQry})
    EXPECT_FALSE(button->isVisibleTo(FFrame)) << button->text().toStdString();
  // The table list's ticks, then the source list's sheet rows with theirs.
  const auto ticks = [&] {
    QStringList list;
    QStringList tree;
    for (int i = 0; i < tables->count(); ++i)
      list << tables->item(i)->text() + (tables->item(i)->checkState() == Qt::Checked ? u"+"_s : u"-"_s);
    const QTreeWidgetItem* workbook = FFrame->vtSourceFile->topLevelItem(0);
    for (int i = 0; workbook && i < workbook->childCount(); ++i)
      tree << workbook->child(i)->text(TImportWizardFrame::scSource) +
                (workbook->child(i)->checkState(TImportWizardFrame::scSource) == Qt::Checked ? u"+"_s : u"-"_s);
    return std::pair(list, tree);
  };
  EXPECT_EQ(ticks(), std::pair(QStringList{u"North+"_s, u"South+"_s}, QStringList{u"North+"_s, u"South+"_s}));

  FFrame->btUnselectAll->click();
  EXPECT_EQ(ticks(), std::pair(QStringList{u"North-"_s, u"South-"_s}, QStringList()));
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  AndWait([&] { FFrame->btNext->click(); });
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  EXPECT_EQ(shown, QStringList{u"Select at least one table to import."_s});

  // A sheet ticked in the table list joins its workbook's row; one unticked in the source list is
  // unticked in the table list and the badge counts it out.
  tables->item(1)->setCheckState(Qt::Checked);
  EXPECT_EQ(ticks(), std::pair(QStringList{u"North-"_s, u"South+"_s}, QStringList{u"South+"_s}));
  FFrame->vtSourceFile->topLevelItem(0)->child(0)->setCheckState(TImportWizardFrame::scSource, Qt::Unchecked);
  EXPECT_EQ(ticks().first, (QStringList{u"North-"_s, u"South-"_s}));
  EXPECT_EQ(FFrame->vtSourceFile->topLevelItem(0)->data(TImportWizardFrame::scSource, Qt::UserRole + 6).toString(),
            u"(0/2)"_s);
  FFrame->btSelectAll->click();
  EXPECT_EQ(ticks(), std::pair(QStringList{u"North+"_s, u"South+"_s}, QStringList{u"North+"_s, u"South+"_s}));
  AndWait([&] { FFrame->btNext->click(); });
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_EQ(MappingNodes(), (QStringList{u"North"_s, u"South"_s}));
}

// For sources that take queries the table list adds, modifies and deletes them: without a file
// there is nothing to query, a name another table has is refused, and modify and delete wait
// for a query to be chosen.
TEST_F(ImportWizardFrame, TheTableListsQueryButtonsRefuseWhatCannotBeAQuery)
{
  Prepare(WriteFile(u"stock.csv"_s, "a\n1\n"));
  // The core library's flags for sources of tables that take queries, as it sets them for an ODBC
  // source.
  SetSupport(7, true);
  SetSupport(8, true);
  AndWait([&] { FFrame->btNext->click(); });
  FFrame->btPrev->click();
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  for (QPushButton* button : {FFrame->btAddQry, FFrame->btDelQry, FFrame->btModQry})
    EXPECT_TRUE(button->isVisibleTo(FFrame)) << button->text().toStdString();
  FFrame->clTables->setCurrentRow(0);
  EXPECT_FALSE(FFrame->btModQry->isEnabled());
  EXPECT_FALSE(FFrame->btDelQry->isEnabled());

  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  OnModalDialog<TImportQryForm>([&](TImportQryForm& dialog) {
    EXPECT_EQ(dialog.windowTitle(), u"Add Query"_s);
    ASSERT_EQ(dialog.cbSourceFile->count(), 1);
    EXPECT_EQ(dialog.cbSourceFile->itemText(0), FFolder.filePath(u"stock.csv"_s));
    EXPECT_TRUE(dialog.cbSourceFile->isEnabled());
    dialog.edTableName->setText(u"STOCK"_s);
    dialog.meQry->setPlainText(u"SELECT 1"_s);
    OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
    dialog.btOk->click();
  });
  FFrame->btAddQry->click();
  EXPECT_EQ(shown, QStringList{u"Table name exists"_s});
  EXPECT_EQ(FFrame->clTables->count(), 1);
  EXPECT_TRUE(FFrame->CheckCanClose());

  FFrame->vtSourceFile->setCurrentItem(FFrame->vtSourceFile->topLevelItem(0));
  AndWait([&] { FFrame->btRemoveSource->click(); });
  ASSERT_EQ(FFrame->clTables->count(), 0);
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  FFrame->btAddQry->click();
  EXPECT_EQ(shown.value(1), u"Please select import files before adding query."_s);
}

// The security button of a source that takes the MS Access security settings: the dialog shows a
// stored password only as its mask, a field left at the mask keeps that password, an emptied one
// clears it and any other text replaces it, enciphered; a system database file that is not there
// keeps the dialog open, one chosen with "..." replaces the typed path, and Cancel writes nothing.
TEST_F(ImportWizardFrame, TheAccessSecurityDialogKeepsAStoredPasswordBehindItsMask)
{
  const TCCCallbackSet saved = Engine::Callbacks();
  Engine::RegisterCallbacks(&EngineCallbackSet());
  const auto restore = qScopeGuard([&] { Engine::RegisterCallbacks(&saved); });
  Prepare(WriteFile(u"members.csv"_s, "a\n1\n"));
  SetSupport(7, true);
  AndWait([&] { FFrame->btNext->click(); });
  FFrame->btPrev->click();
  EXPECT_FALSE(FFrame->btSecurity->isVisibleTo(FFrame)) << "shown for a source without security settings";
  // The core library's flag, as it sets it for an MS Access source.
  SetSupport(9, true);
  AndWait([&] { FFrame->btNext->click(); });
  FFrame->btPrev->click();
  ASSERT_TRUE(FFrame->btSecurity->isVisibleTo(FFrame));
  EXPECT_EQ(FFrame->btSecurity->text(), u"Security"_s);

  const TDeverirHandle import = TOpened<TCMImportWizardForm>(CCDeverir->obtainFormServiceCMFormRef(FForm))->Import();
  const auto stored = [&](int32_t property) {
    const auto value = Engine::ReadObjectProperty(import, property);
    return value ? std::get<QString>(*value) : QString();
  };
  const auto plain = [&](int32_t property) { return QString::fromUtf8(Engine::DecryptText(stored(property).toUtf8())); };
  const QString systemFile = WriteFile(u"system.mdw"_s, "workgroup");
  // Opens the dialog, checks what it shows, lets edit act on it and presses the button it names.
  const auto openSecurity = [&](const QStringList& shown, const std::function<QPushButton*(TImportAccessSecurityForm&)>& edit,
                                bool written = true) {
    OnModalDialog<TImportAccessSecurityForm>([&](TImportAccessSecurityForm& dialog) {
      EXPECT_EQ(dialog.windowTitle(), u"Access Security"_s);
      EXPECT_EQ((QStringList{dialog.edSystemDBFile->text(), dialog.edDBPassword->text(), dialog.edLogonName->text(),
                             dialog.edLogonPassword->text()}),
                shown);
      EXPECT_EQ(dialog.edDBPassword->echoMode(), QLineEdit::Password);
      EXPECT_EQ(dialog.edLogonPassword->echoMode(), QLineEdit::Password);
      edit(dialog)->click();
    });
    if (written)
      AndWait([&] { FFrame->btSecurity->click(); });
    else
      FFrame->btSecurity->click();
  };

  openSecurity({QString(), QString(), QString(), QString()}, [&](TImportAccessSecurityForm& dialog) {
    EXPECT_EQ((QStringList{dialog.laSystemDBFile->text(), dialog.laDBPassword->text(), dialog.laLogonName->text(),
                           dialog.laLogonPassword->text()}),
              (QStringList{u"System Database File:"_s, u"Database Password:"_s, u"Logon Name:"_s, u"Logon Password:"_s}));
    OnModalDialog<QFileDialog>([&](QFileDialog& chooser) {
      EXPECT_TRUE(chooser.nameFilters().join(u'|').contains(u"Access System Database file (*.mdw)"_s));
      chooser.findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(systemFile);
      static_cast<QDialog&>(chooser).done(QDialog::Accepted);
    });
    dialog.edSystemDBFile->setText(FFolder.filePath(u"typed.mdw"_s));
    dialog.btFileName->click();
    EXPECT_EQ(dialog.edSystemDBFile->text(), QDir::toNativeSeparators(systemFile));
    dialog.edDBPassword->setText(u"db-secret"_s);
    dialog.edLogonName->setText(u"user"_s);
    dialog.edLogonPassword->setText(u"logon-secret"_s);
    return dialog.btOk;
  });
  EXPECT_EQ(stored(TCMImport::ImportAccessSystemDBFile), QDir::toNativeSeparators(systemFile));
  EXPECT_EQ(stored(TCMImport::ImportAccessLogonName), u"user"_s);
  EXPECT_FALSE(stored(TCMImport::ImportAccessDBPassword).contains(u"db-secret"_s)) << "stored in clear";
  EXPECT_EQ(plain(TCMImport::ImportAccessDBPassword), u"db-secret"_s);
  EXPECT_EQ(plain(TCMImport::ImportAccessLogonPassword), u"logon-secret"_s);

  const QString mask = u"********"_s;
  const struct {
    const char* Name;
    std::optional<QString> Typed; // none: the field is left at its mask
    QString Stored;               // the database password afterwards; empty: none
  } cases[] = {
    {"left at the mask", std::nullopt, u"db-secret"_s},
    {"replaced", u"other-secret"_s, u"other-secret"_s},
    {"emptied", QString(), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString before = stored(TCMImport::ImportAccessDBPassword).isEmpty() ? QString() : mask;
    openSecurity({QDir::toNativeSeparators(systemFile), before, u"user"_s, mask}, [&](TImportAccessSecurityForm& dialog) {
      if (c.Typed)
        dialog.edDBPassword->setText(*c.Typed);
      return dialog.btOk;
    });
    EXPECT_EQ(c.Stored.isEmpty() ? stored(TCMImport::ImportAccessDBPassword) : plain(TCMImport::ImportAccessDBPassword),
              c.Stored);
    EXPECT_EQ(plain(TCMImport::ImportAccessLogonPassword), u"logon-secret"_s) << "the other password changed";
  }

  // A system database file that is not there is named and the dialog stays; Cancel then writes
  // nothing of what was typed.
  const QString missing = FFolder.filePath(u"missing.mdw"_s);
  openSecurity({QDir::toNativeSeparators(systemFile), QString(), u"user"_s, mask}, [&](TImportAccessSecurityForm& dialog) {
    QString told;
    OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
      told = box.laMessage->text();
      box.btOK->click();
    });
    dialog.edSystemDBFile->setText(missing);
    dialog.edLogonName->setText(u"someone"_s);
    dialog.btOk->click();
    EXPECT_TRUE(told.contains(missing)) << told.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    return dialog.btCancel;
  }, false);
  EXPECT_EQ(stored(TCMImport::ImportAccessSystemDBFile), QDir::toNativeSeparators(systemFile));
  EXPECT_EQ(stored(TCMImport::ImportAccessLogonName), u"user"_s);
}

// Confirming the MS Access security settings rewrites the import's source list from the source
// list as it stands, moved rows included; a source taken out afterwards takes its own entry with
// it, wherever the rewrite put it.
TEST_F(ImportWizardFrame, TheAccessSecuritySettingsRewriteTheSourceListInItsShownOrder)
{
  Prepare(WriteFile(u"first.csv"_s, "a\n1\n"));
  AndWait([&] { FFrame->AddImportSources({WriteFile(u"second.csv"_s, "b\n2\n"), WriteFile(u"third.csv"_s, "c\n3\n")}); });
  SetSupport(9, true);
  SetSupport(7, true);
  AndWait([&] { FFrame->btNext->click(); });
  FFrame->btPrev->click();
  ASSERT_TRUE(FFrame->btSecurity->isVisibleTo(FFrame));
  QTreeWidget* list = FFrame->vtSourceFile;
  list->setCurrentItem(list->topLevelItem(2));
  FFrame->btOrderMoveUp->click();
  ASSERT_EQ(SourceRows(), (QStringList{u"first.csv"_s, u"third.csv"_s, u"second.csv"_s}));

  const TDeverirHandle import = TOpened<TCMImportWizardForm>(CCDeverir->obtainFormServiceCMFormRef(FForm))->Import();
  const auto sourceFiles = [&] {
    TOpened<TCMImport> opened(import);
    QStringList files;
    for (uint32_t i = 0; i < opened->SourceFilesCount(); ++i)
      files.append(QFileInfo(opened->GetSourceFile(int32_t(i))).fileName());
    return files;
  };
  OnModalDialog<TImportAccessSecurityForm>([](TImportAccessSecurityForm& dialog) { dialog.btOk->click(); });
  AndWait([&] { FFrame->btSecurity->click(); });
  EXPECT_EQ(sourceFiles(), (QStringList{u"first.csv"_s, u"third.csv"_s, u"second.csv"_s}));

  list->setCurrentItem(list->topLevelItem(1));
  AndWait([&] { FFrame->btRemoveSource->click(); });
  ASSERT_EQ(SourceRows(), (QStringList{u"first.csv"_s, u"second.csv"_s}));
  EXPECT_EQ(sourceFiles(), (QStringList{u"first.csv"_s, u"second.csv"_s}));

  // Cancelled, the dialog rewrites nothing.
  list->setCurrentItem(list->topLevelItem(1));
  FFrame->btOrderMoveUp->click();
  OnModalDialog<TImportAccessSecurityForm>([](TImportAccessSecurityForm& dialog) { dialog.btCancel->click(); });
  FFrame->btSecurity->click();
  EXPECT_EQ(sourceFiles(), (QStringList{u"first.csv"_s, u"second.csv"_s}));
}

// Under the source list the selected table's first rows stand read only, named in the caption;
// a source row shows a hint instead of rows.
TEST_F(ImportWizardFrame, TheSourceStepPreviewsTheSelectedTable)
{
  Prepare(WriteFile(u"prices.csv"_s, "item,price\nbolt,2\n"));
  QTreeWidget* list = FFrame->vtSourceFile;
  ASSERT_NE(MappingItem(), nullptr);
  list->setCurrentItem(MappingItem());
  TQueryTextEditor* memo = FFrame->FilePreviewMemo();
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->Widget()->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->plFilePreviewEmpty->isVisibleTo(FFrame));
  EXPECT_EQ(memo->Text(), u"item,price\nbolt,2\n"_s);
  EXPECT_EQ(FFrame->laFilePreview->text(), u"File Preview (prices.csv):"_s);
  EXPECT_EQ(FFrame->laNoOfRows1->text(), u"*Showing first 100 rows"_s);
  // Typing changes nothing: the preview is the file's.
  memo->Widget()->setFocus();
  QTest::keyClicks(memo->InputWidget(), u"x"_s);
  EXPECT_EQ(memo->Text(), u"item,price\nbolt,2\n"_s);
  // The file's one table is the file's own row.
  EXPECT_EQ(MappingItem(), list->topLevelItem(0));
}

// A workbook's row shows how many of its sheets are ticked of how many, after its name; a click on
// that badge picks the sheets again. With no sheet ticked the row warns that the file gives
// nothing, and the preview asks for a sheet.
TEST_F(ImportWizardFrame, AWorkbooksBadgeCountsItsTickedSheetsAndPicksThemAgain)
{
  const QString path = FFolder.filePath(u"regions.xlsx"_s);
  WriteSheets(path, {u"North"_s, u"South"_s, u"West"_s});
  OnModalDialog<TImportExcel>([](TImportExcel& picker) {
    ASSERT_EQ(picker.vtSheets->topLevelItemCount(), 1);
    picker.vtSheets->topLevelItem(0)->child(2)->setCheckState(0, Qt::Unchecked);
    picker.btOK->click();
  });
  Prepare(path, ImportTypeExcel);
  QTreeWidget* list = FFrame->vtSourceFile;
  ASSERT_EQ(list->topLevelItemCount(), 1);
  QTreeWidgetItem* workbook = list->topLevelItem(0);
  EXPECT_EQ(workbook->childCount(), 2);
  EXPECT_EQ(workbook->data(TImportWizardFrame::scSource, Qt::UserRole + 6).toString(), u"(2/3)"_s);
  EXPECT_TRUE(workbook->toolTip(TImportWizardFrame::scWarning).isEmpty());

  // The badge is drawn after the name in the palette's link colour.
  list->clearSelection();
  list->setCurrentItem(workbook->child(0));
  const QImage shot = list->viewport()->grab().toImage();
  const QRect badge = FFrame->SelectionBadgeRect(workbook);
  ASSERT_FALSE(badge.isEmpty());
  const QRect name = list->visualItemRect(workbook);
  EXPECT_GT(badge.left(), name.left());
  EXPECT_LE(badge.right(), list->viewport()->width());
  const auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  // Pixels nearer the link colour than the text and the background, in the badge and in the name.
  const auto linkPixels = [&](const QRect& area) {
    const QPalette palette = list->palette();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor pixel =
          shot.pixelColor(x * shot.width() / list->viewport()->width(), y * shot.height() / list->viewport()->height());
        const int link = distance(pixel, palette.color(QPalette::Link));
        if (link < distance(pixel, palette.color(QPalette::Text)) &&
            link < distance(pixel, palette.color(QPalette::Base)))
          ++count;
      }
    return count;
  };
  EXPECT_GT(linkPixels(badge), 10);
  EXPECT_EQ(linkPixels(QRect(name.left(), badge.top(), badge.left() - name.left(), badge.height())), 0);

  // Nothing ticked: the row stays, warned, and the preview asks for a sheet.
  FFrame->btUnselectAll->click();
  workbook = list->topLevelItem(0);
  ASSERT_NE(workbook, nullptr);
  EXPECT_EQ(workbook->childCount(), 0);
  EXPECT_EQ(workbook->data(TImportWizardFrame::scSource, Qt::UserRole + 6).toString(), u"(0/3)"_s);
  EXPECT_FALSE(workbook->icon(TImportWizardFrame::scWarning).isNull());
  EXPECT_EQ(workbook->toolTip(TImportWizardFrame::scWarning), u"No sheets selected for this file."_s);
  list->setCurrentItem(workbook);
  EXPECT_EQ(FFrame->laFilePreviewEmpty->text(), u"Select a sheet to preview."_s);

  // A click on the badge opens the picker on this workbook; West ticked there joins the list.
  OnModalDialog<TImportExcel>([](TImportExcel& picker) {
    ASSERT_EQ(picker.vtSheets->topLevelItemCount(), 1);
    picker.vtSheets->topLevelItem(0)->child(2)->setCheckState(0, Qt::Checked);
    picker.btOK->click();
  });
  // The rows as the screen shows them, which the mouse then points at.
  list->viewport()->grab();
  const QPoint at = FFrame->SelectionBadgeRect(workbook).center();
  QTest::mouseMove(list->viewport(), at);
  EXPECT_EQ(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  workbook = list->topLevelItem(0);
  ASSERT_NE(workbook, nullptr);
  ASSERT_EQ(workbook->childCount(), 1);
  EXPECT_EQ(workbook->child(0)->text(TImportWizardFrame::scSource), u"West"_s);
  EXPECT_EQ(workbook->data(TImportWizardFrame::scSource, Qt::UserRole + 6).toString(), u"(1/3)"_s);
  EXPECT_TRUE(workbook->toolTip(TImportWizardFrame::scWarning).isEmpty());
  list->setCurrentItem(workbook->child(0));
  EXPECT_EQ(FFrame->laFilePreview->text(), u"File Preview (West):"_s);
  EXPECT_TRUE(FFrame->FilePreviewMemo()->Text().contains(u"West row"_s));
}

// A source given as a web address is kept with the reason it is not read; Edit asks for the
// address again in a text box, where a file on this computer replaces it and Cancel keeps it.
TEST_F(ImportWizardFrame, AWebAddressSourceIsEditedAsText)
{
  Prepare(WriteFile(u"local.csv"_s, "a\n1\n"));
  const QString address = u"http://example.com/sales.csv"_s;
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  AndWait([&] { FFrame->AddImportSource(address); });
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.front().startsWith(address)) << shown.front().toStdString();
  QTreeWidget* list = FFrame->vtSourceFile;
  ASSERT_EQ(list->topLevelItemCount(), 2);
  QTreeWidgetItem* web = list->topLevelItem(1);
  EXPECT_EQ(web->text(TImportWizardFrame::scSource), address);
  EXPECT_EQ(MappingItem(1), nullptr);
  list->setCurrentItem(web);

  bool asked = false;
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    EXPECT_EQ(box.windowTitle(), u"Edit URL"_s);
    EXPECT_EQ(box.edUserInput->text(), address);
    QTest::keyClick(box.edUserInput, Qt::Key_Escape);
    asked = true;
  });
  FFrame->miChangeFile->trigger();
  EXPECT_TRUE(asked);
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(1)->data(0, Qt::UserRole + 4).toString(), address);

  const QString file = WriteFile(u"sales.csv"_s, "b\n2\n");
  list->setCurrentItem(list->topLevelItem(1));
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    box.edUserInput->setText(file);
    QTest::keyClick(box.edUserInput, Qt::Key_Return);
  });
  AndWait([&] { FFrame->miChangeFile->trigger(); });
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(1)->data(0, Qt::UserRole + 4).toString(), file);
  EXPECT_EQ(list->topLevelItem(1)->text(TImportWizardFrame::scSource), u"sales.csv"_s);
  ASSERT_NE(MappingItem(1), nullptr);
  EXPECT_EQ(MappingItem(1)->text(TImportWizardFrame::scTarget), u"sales"_s);
  EXPECT_EQ(shown.size(), 1);
}

// A new field's type is typed or picked among the types the core library lists for the target.
TEST_F(ImportWizardFrame, TheFieldTypeIsPickedFromTheListedTypes)
{
  PrepareToSettings(u"counts.csv"_s, "n\n1\n");
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_EQ(FFrame->laFieldTargetTable->text(), u"Target Table:"_s);
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 1);
  QTableWidgetItem* type = fields->item(0, TImportWizardFrame::fcType);
  fields->setCurrentItem(type);
  fields->editItem(type);
  auto* box = fields->viewport()->findChild<QComboBox*>();
  ASSERT_NE(box, nullptr);
  QStringList offered;
  for (int i = 0; i < box->count(); ++i)
    offered << box->itemText(i);
  EXPECT_EQ(offered, (QStringList{u"INTEGER"_s, u"BIGINT"_s, u"DOUBLE PRECISION"_s, u"BOOLEAN"_s, u"DATE"_s, u"TIME"_s,
                                  u"TIMESTAMP"_s, u"TEXT"_s}));
  box->setCurrentIndex(box->findText(u"TEXT"_s));
  AndWait([&] { QTest::keyClick(box, Qt::Key_Return); });
  EXPECT_EQ(fields->item(0, TImportWizardFrame::fcType)->text(), u"TEXT"_s);
  EXPECT_EQ(TOpened<TCMImportFieldMapping>(FieldOfRow(0))->FieldType(), u"TEXT"_s);
}

// An import held by a document database's connection names its target a collection; the rows
// still go into the target set for the test.
TEST_F(ImportWizardFrame, ADocumentDatabasesTargetIsACollection)
{
  const std::optional<Engine::TPropertyValue> project =
    Engine::ReadObjectProperty(Engine::ContextObject(FContext.Handle()), 3);
  ASSERT_TRUE(project);
  const TDeverirHandle projectHandle = std::get<Engine::THandleRef>(*project).Handle;
  ASSERT_NE(projectHandle, 0u);
  const TDeverirHandle writer = Engine::BeginAccess(projectHandle, Engine::TAccessKind::ReadWrite);
  const TDeverirHandle server = Engine::InsertNewObject(writer, Engine::ProjectProp::Children,
                                                        Engine::ServerTypeOf(Engine::TServerKind::MongoDb), -1);
  Engine::EndAccess(writer);
  ASSERT_EQ(TCCDeverir::getConnType(server), ccMONGODB);
  Engine::FindFormService(FForm)->SetUsingHolder(server);
  PrepareToSettings(u"orders.csv"_s, "id\n1\n");
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_EQ(FFrame->laFieldTargetTable->text(), u"Target Collection:"_s);
  EXPECT_EQ(FFrame->laFieldTargetTableValue->text(), u"orders (New)"_s);

  // A collection that exists has no fields to match onto: its fields are chosen as a new one's.
  TOpened<TCMImportTableMapping>(RowMappingHandle())->SetIsNewTable(false);
  QTableWidget* fields = FFrame->grFieldMapping;
  const QStringList menu = MenuTextsAt(fields, fields->visualItemRect(fields->item(0, TImportWizardFrame::fcSource)));
  EXPECT_TRUE(menu.contains(u"Re-detect All Field Types"_s)) << menu.join(u", "_s).toStdString();
  EXPECT_FALSE(menu.contains(u"Match All by Name"_s));
}

} // namespace

// The move buttons move the selected row among its siblings, in the list and in the order the
// import reads its tables: a file among the files (a workbook with all its sheets), a sheet within
// its workbook only. At either end the way on is closed; with one table ticked there is nothing to
// order.
TEST_F(ImportWizardFrame, TheMoveButtonsMoveARowAmongItsSiblingsOnly)
{
  Prepare(WriteFile(u"first.csv"_s, "a\n1\n"));
  QTreeWidget* list = FFrame->vtSourceFile;
  EXPECT_FALSE(FFrame->btOrderMoveUp->isEnabled());
  EXPECT_FALSE(FFrame->btOrderMoveDown->isEnabled());
  EXPECT_EQ(FFrame->btOrderMoveUp->toolTip(), u"Move Up"_s);
  EXPECT_EQ(FFrame->btOrderMoveDown->toolTip(), u"Move Down"_s);
  const QString workbook = FFolder.filePath(u"regions.xlsx"_s);
  WriteSheets(workbook, {u"North"_s, u"South"_s, u"West"_s});
  OnModalDialog<TImportExcel>([](TImportExcel& picker) {
    picker.vtSheets->topLevelItem(0)->child(2)->setCheckState(0, Qt::Unchecked);
    picker.btOK->click();
  });
  AndWait([&] { FFrame->AddImportSources({WriteFile(u"second.csv"_s, "b\n2\n"), workbook}); });
  list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
  AndWait([&] { FFrame->AddImportSource(WriteFile(u"third.csv"_s, "c\n3\n")); });
  ASSERT_EQ(SourceRows(),
            (QStringList{u"first.csv"_s, u"second.csv"_s, u"regions.xlsx: North, South"_s, u"third.csv"_s}));
  ASSERT_EQ(ImportedTables(), (QStringList{u"first"_s, u"second"_s, u"North"_s, u"South"_s, u"third"_s}));

  const struct {
    const char* Name;
    std::function<QTreeWidgetItem*()> Row;
    bool Up;
    bool CanUp;
    bool CanDown;
    QStringList Rows;
    QStringList Tables;
  } moves[] = {
    {"the first row up",
     [&] { return list->topLevelItem(0); },
     true,
     false,
     true,
     {u"first.csv"_s, u"second.csv"_s, u"regions.xlsx: North, South"_s, u"third.csv"_s},
     {u"first"_s, u"second"_s, u"North"_s, u"South"_s, u"third"_s}},
    {"the last row down",
     [&] { return list->topLevelItem(3); },
     false,
     true,
     false,
     {u"first.csv"_s, u"second.csv"_s, u"regions.xlsx: North, South"_s, u"third.csv"_s},
     {u"first"_s, u"second"_s, u"North"_s, u"South"_s, u"third"_s}},
    {"a file down past a workbook",
     [&] { return list->topLevelItem(1); },
     false,
     true,
     true,
     {u"first.csv"_s, u"regions.xlsx: North, South"_s, u"second.csv"_s, u"third.csv"_s},
     {u"first"_s, u"North"_s, u"South"_s, u"second"_s, u"third"_s}},
    {"the last sheet down stays in its workbook",
     [&] { return list->topLevelItem(1)->child(1); },
     false,
     true,
     false,
     {u"first.csv"_s, u"regions.xlsx: North, South"_s, u"second.csv"_s, u"third.csv"_s},
     {u"first"_s, u"North"_s, u"South"_s, u"second"_s, u"third"_s}},
    {"a sheet up within its workbook",
     [&] { return list->topLevelItem(1)->child(1); },
     true,
     true,
     false,
     {u"first.csv"_s, u"regions.xlsx: South, North"_s, u"second.csv"_s, u"third.csv"_s},
     {u"first"_s, u"South"_s, u"North"_s, u"second"_s, u"third"_s}},
    {"a workbook up with its sheets",
     [&] { return list->topLevelItem(1); },
     true,
     true,
     true,
     {u"regions.xlsx: South, North"_s, u"first.csv"_s, u"second.csv"_s, u"third.csv"_s},
     {u"South"_s, u"North"_s, u"first"_s, u"second"_s, u"third"_s}},
  };
  // Dragged, a sheet does not leave its workbook either.
  EXPECT_FALSE(DragRow(list->topLevelItem(2)->child(0), CellCenter(list->topLevelItem(0), TImportWizardFrame::scTarget)));
  EXPECT_FALSE(FFrame->FDropMarker->isVisible());
  EXPECT_EQ(SourceRows(), (QStringList{u"first.csv"_s, u"second.csv"_s, u"regions.xlsx: North, South"_s, u"third.csv"_s}));
  for (const auto& move : moves) {
    SCOPED_TRACE(move.Name);
    QTreeWidgetItem* row = move.Row();
    const QString moved = row->text(TImportWizardFrame::scSource);
    list->setCurrentItem(row);
    EXPECT_EQ(FFrame->btOrderMoveUp->isEnabled(), move.CanUp);
    EXPECT_EQ(FFrame->btOrderMoveDown->isEnabled(), move.CanDown);
    // A closed way does nothing, also when the operation is asked for past the disabled button.
    QToolButton* button = move.Up ? FFrame->btOrderMoveUp : FFrame->btOrderMoveDown;
    if (button->isEnabled())
      button->click();
    else
      FFrame->MoveSelectedSource(move.Up);
    EXPECT_EQ(SourceRows(), move.Rows);
    EXPECT_EQ(ImportedTables(), move.Tables);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(TImportWizardFrame::scSource), moved);
  }
}

// Back from the settings step, the table shown there is the row selected in the source list;
// only the way back does so: a list read anew on the step keeps the row picked in it.
TEST_F(ImportWizardFrame, BackFromTheSettingsStepItsTableIsSelectedInTheSourceList)
{
  Prepare(WriteFile(u"first.csv"_s, "a\n1\n"));
  AndWait([&] {
    FFrame->AddImportSources({WriteFile(u"second.csv"_s, "b\n2\n"), WriteFile(u"third.csv"_s, "c\n3\n")});
  });
  ASSERT_EQ(SourceRows(), (QStringList{u"first.csv"_s, u"second.csv"_s, u"third.csv"_s}));
  FFrame->vtSourceFile->setCurrentItem(MappingItem(0));
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  AndWait([&] { FFrame->vtObjects->setCurrentItem(SettingsNode(u"third"_s)); });
  FFrame->btPrev->click();
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  ASSERT_NE(FFrame->vtSourceFile->currentItem(), nullptr);
  EXPECT_EQ(FFrame->vtSourceFile->currentItem()->text(TImportWizardFrame::scSource), u"third.csv"_s);

  FFrame->vtSourceFile->setCurrentItem(MappingItem(0));
  AndWait([&] { FFrame->AddImportSource(WriteFile(u"fourth.csv"_s, "d\n4\n")); });
  ASSERT_NE(FFrame->vtSourceFile->currentItem(), nullptr);
  EXPECT_EQ(FFrame->vtSourceFile->currentItem()->text(TImportWizardFrame::scSource), u"first.csv"_s);
}

// An import without tables shows the empty panel in the list's place, with both move buttons off;
// a file added brings the list back with its row selected.
TEST_F(ImportWizardFrame, AnImportWithoutTablesShowsTheEmptyPanel)
{
  Prepare(WriteFile(u"only.csv"_s, "a\n1\n"));
  EXPECT_TRUE(FFrame->vtSourceFile->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->plImportFromHintsContainerMultiple->isVisibleTo(FFrame));
  FFrame->vtSourceFile->setCurrentItem(MappingItem());
  AndWait([&] { FFrame->btRemoveSource->click(); });
  EXPECT_FALSE(FFrame->vtSourceFile->isVisibleTo(FFrame));
  EXPECT_TRUE(FFrame->plImportFromHintsContainerMultiple->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->btOrderMoveUp->isEnabled());
  EXPECT_FALSE(FFrame->btOrderMoveDown->isEnabled());
  FFrame->MoveSelectedSource(true);
  EXPECT_TRUE(FFrame->CheckCanClose());

  AndWait([&] { FFrame->AddImportSource(WriteFile(u"again.csv"_s, "b\n2\n")); });
  EXPECT_TRUE(FFrame->vtSourceFile->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->plImportFromHintsContainerMultiple->isVisibleTo(FFrame));
  EXPECT_EQ(SourceRows(), QStringList{u"again.csv"_s});
  EXPECT_EQ(FFrame->vtSourceFile->currentItem(), MappingItem());
}

// A top-level row under the mouse shows "..." at the right end of its source cell, drawn as a
// button; a click asks for the file again in the open dialog, the row's own type offered first,
// then the other types, then all files. A file that cannot be read leaves the row and its source
// as they were, with the reason shown; one that can takes the row's place.
TEST_F(ImportWizardFrame, TheDotsButtonOfARowAsksForItsFileAgain)
{
  const QString first = WriteFile(u"first.csv"_s, "a\n1\n");
  Prepare(first);
  QTreeWidget* list = FFrame->vtSourceFile;
  QWidget* viewport = list->viewport();
  EXPECT_TRUE(FFrame->ChangeSourceButtonRect(MappingItem()).isEmpty());
  const QImage plain = viewport->grab().toImage();
  QTest::mouseMove(viewport, CellCenter(MappingItem(), TImportWizardFrame::scSource));
  const QRect button = FFrame->ChangeSourceButtonRect(MappingItem());
  ASSERT_FALSE(button.isEmpty());
  const QRect row = list->visualItemRect(MappingItem());
  EXPECT_EQ(button.top(), row.top());
  EXPECT_EQ(button.width(), button.height());
  EXPECT_EQ(button.right() + 1, list->header()->sectionViewportPosition(TImportWizardFrame::scSource) +
                                  list->header()->sectionSize(TImportWizardFrame::scSource));
  // Painted over the row only while the mouse is on it.
  const QImage hovered = viewport->grab().toImage();
  const qreal scale = hovered.devicePixelRatio();
  int changed = 0;
  for (int y = button.top(); y <= button.bottom(); ++y)
    for (int x = button.left(); x <= button.right(); ++x)
      changed += hovered.pixelColor(int(x * scale), int(y * scale)) != plain.pixelColor(int(x * scale), int(y * scale));
  EXPECT_GT(changed, button.width() * button.height() / 4);
  // The style draws it in each theme: a light face in the light theme, a dark one in the dark.
  const auto pictures = ShootInBothThemes(viewport, u"completion"_s, u"import-source-row-button"_s);
  const QPoint face(int((button.left() + button.width() / 4) * scale), int((button.top() + button.height() / 4) * scale));
  EXPECT_GT(RelativeLuminance(pictures[0].pixelColor(face)), 0.5);
  EXPECT_LT(RelativeLuminance(pictures[1].pixelColor(face)), 0.3);
  for (const QImage& picture : pictures) {
    QSet<QRgb> colours;
    for (int y = button.top(); y <= button.bottom(); ++y)
      for (int x = button.left(); x <= button.right(); ++x)
        colours.insert(picture.pixel(int(x * scale), int(y * scale)));
    EXPECT_GT(colours.size(), 2);
  }

  const QString bad = WriteFile(u"bad.json"_s, "[{\"a\": 1}, {\"a\": ");
  const QStringList expectedFilters{u"CSV file (*.csv)"_s,
                                    u"DBase file (*.dbf)"_s,
                                    u"Text file (*.txt)"_s,
                                    u"Excel file (*.xls *.xlsx)"_s,
                                    u"XML file (*.xml)"_s,
                                    u"JSON file (*.json)"_s,
                                    u"MS Access database (*.mdb *.accdb)"_s,
                                    u"Paradox file (*.db)"_s,
                                    u"All files (*)"_s};
  QStringList filters;
  QString offered;
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  const auto answer = [&](const QString& path) {
    OnModalDialog<QFileDialog>([&, path](QFileDialog& dialog) {
      filters = dialog.nameFilters();
      offered = dialog.selectedFiles().value(0);
      auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
      ASSERT_NE(name, nullptr);
      name->setText(path);
      static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    });
  };
  answer(bad);
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  AndWait([&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, button.center()); });
  EXPECT_EQ(filters, expectedFilters);
  EXPECT_EQ(offered, first);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.front().contains(u"bad.json"_s)) << shown.front().toStdString();
  EXPECT_EQ(SourceRows(), QStringList{u"first.csv"_s});
  EXPECT_EQ(MappingItem()->data(0, Qt::UserRole + 4).toString(), first);
  EXPECT_EQ(ImportedTables(), QStringList{u"first"_s});

  answer(WriteFile(u"second.csv"_s, "b\n2\n"));
  QTest::mouseMove(viewport, CellCenter(MappingItem(), TImportWizardFrame::scSource) + QPoint(1, 0));
  AndWait(
    [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, FFrame->ChangeSourceButtonRect(MappingItem()).center()); });
  EXPECT_EQ(SourceRows(), QStringList{u"second.csv"_s});
  EXPECT_EQ(ImportedTables(), QStringList{u"second"_s});
  EXPECT_EQ(shown.size(), 1);

  // A new import's open dialog offers its own type first as well.
  for (const auto& [type, firstFilter] :
       {std::pair{ImportTypeJSON, u"JSON file (*.json)"_s},
        std::pair{ImportTypeMSAccessDatabase, u"MS Access database (*.mdb *.accdb)"_s}}) {
    QStringList asked;
    OnModalDialog<QFileDialog>([&](QFileDialog& dialog) {
      asked = dialog.nameFilters();
      dialog.reject();
    });
    EXPECT_TRUE(FFrame->AskForFilePath(type).isEmpty());
    ASSERT_EQ(asked.size(), expectedFilters.size());
    EXPECT_EQ(asked.front(), firstFilter);
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()), QSet<QString>(expectedFilters.begin(), expectedFilters.end()));
    EXPECT_EQ(asked.back(), u"All files (*)"_s);
  }
}

// A click on the selected top-level row's source cell edits its path in place, starting from the
// whole path: a file typed there replaces the source in its place; a path that cannot be read
// leaves the row and its source as they were, with the reason shown.
TEST_F(ImportWizardFrame, ARowsPathIsEditedInPlace)
{
  const QString first = WriteFile(u"first.csv"_s, "a\n1\n");
  Prepare(first);
  QTreeWidget* list = FFrame->vtSourceFile;
  list->setCurrentItem(MappingItem());
  AndWait([&] { FFrame->AddImportSource(WriteFile(u"second.csv"_s, "b\n2\n")); });
  ASSERT_EQ(SourceRows(), (QStringList{u"first.csv"_s, u"second.csv"_s}));
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  const auto typePath = [&](const QString& path) {
    list->setCurrentItem(MappingItem(0));
    // Left of the "..." button, which takes its clicks itself.
    const QPoint at = CellCenter(MappingItem(0), TImportWizardFrame::scSource) - QPoint(40, 0);
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QLineEdit* editor = nullptr;
    EXPECT_TRUE(ServeMainThreadUntil([&] {
      editor = list->viewport()->findChild<QLineEdit*>();
      return editor && editor->isVisible();
    }));
    if (!editor)
      return;
    EXPECT_EQ(editor->text(), MappingItem(0)->data(0, Qt::UserRole + 4).toString());
    editor->setText(path);
    AndWait([&] { QTest::keyClick(editor, Qt::Key_Return); });
  };
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  typePath(WriteFile(u"bad.json"_s, "[{\"a\": "));
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.front().contains(u"bad.json"_s)) << shown.front().toStdString();
  EXPECT_EQ(SourceRows(), (QStringList{u"first.csv"_s, u"second.csv"_s}));
  EXPECT_EQ(MappingItem(0)->data(0, Qt::UserRole + 4).toString(), first);

  typePath(WriteFile(u"third.csv"_s, "c\n3\n"));
  EXPECT_EQ(SourceRows(), (QStringList{u"third.csv"_s, u"second.csv"_s}));
  EXPECT_EQ(ImportedTables(), (QStringList{u"third"_s, u"second"_s}));
  EXPECT_EQ(shown.size(), 1);
}

// A row dragged within the list goes where the marker shows: before the row it is dropped on
// when that row is above it, after it when below; a row dropped on itself stays. After the drop
// the row under the mouse shows its "..." again.
TEST_F(ImportWizardFrame, ARowDraggedWithinTheListMovesItsTables)
{
  Prepare(WriteFile(u"first.csv"_s, "a\n1\n"));
  AndWait([&] {
    FFrame->AddImportSources({WriteFile(u"second.csv"_s, "b\n2\n"), WriteFile(u"third.csv"_s, "c\n3\n")});
  });
  ASSERT_EQ(SourceRows(), (QStringList{u"first.csv"_s, u"second.csv"_s, u"third.csv"_s}));
  QTreeWidget* list = FFrame->vtSourceFile;
  const auto target = [&](int row) { return CellCenter(MappingItem(row), TImportWizardFrame::scTarget); };

  EXPECT_TRUE(DragRow(MappingItem(2), target(0), false));
  EXPECT_TRUE(FFrame->FDropMarker->isVisible());
  EXPECT_EQ(FFrame->FDropMarker->y(), list->visualItemRect(MappingItem(0)).top());
  EXPECT_TRUE(DragRow(MappingItem(2), target(0)));
  EXPECT_FALSE(FFrame->FDropMarker->isVisible());
  EXPECT_EQ(SourceRows(), (QStringList{u"third.csv"_s, u"first.csv"_s, u"second.csv"_s}));
  EXPECT_EQ(ImportedTables(), (QStringList{u"third"_s, u"first"_s, u"second"_s}));
  EXPECT_EQ(list->currentItem(), MappingItem(0));

  EXPECT_TRUE(DragRow(MappingItem(0), target(2), false));
  EXPECT_EQ(FFrame->FDropMarker->geometry().bottom(), list->visualItemRect(MappingItem(2)).bottom());
  EXPECT_TRUE(DragRow(MappingItem(0), target(2)));
  EXPECT_EQ(SourceRows(), (QStringList{u"first.csv"_s, u"second.csv"_s, u"third.csv"_s}));
  EXPECT_EQ(ImportedTables(), (QStringList{u"first"_s, u"second"_s, u"third"_s}));

  EXPECT_FALSE(DragRow(MappingItem(1), target(1)));
  EXPECT_EQ(SourceRows(), (QStringList{u"first.csv"_s, u"second.csv"_s, u"third.csv"_s}));

  QTest::mouseMove(list->viewport(), CellCenter(MappingItem(0), TImportWizardFrame::scSource));
  EXPECT_FALSE(FFrame->ChangeSourceButtonRect(MappingItem(0)).isEmpty());
}

// Files dropped on a row in the middle of the list go after that row's source, in their order,
// in the list and in the import alike.
TEST_F(ImportWizardFrame, FilesDroppedOnAMiddleRowGoAfterItsSource)
{
  Prepare(WriteFile(u"a.csv"_s, "a\n1\n"));
  AndWait([&] {
    FFrame->AddImportSources(
      {WriteFile(u"b.csv"_s, "b\n2\n"), WriteFile(u"c.csv"_s, "c\n3\n"), WriteFile(u"d.csv"_s, "d\n4\n")});
  });
  ASSERT_EQ(SourceRows(), (QStringList{u"a.csv"_s, u"b.csv"_s, u"c.csv"_s, u"d.csv"_s}));
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(WriteFile(u"x.csv"_s, "x\n1\n")),
                 QUrl::fromLocalFile(WriteFile(u"y.csv"_s, "y\n1\n")),
                 QUrl::fromLocalFile(WriteFile(u"z.csv"_s, "z\n1\n"))});
  const QPoint at = CellCenter(MappingItem(1), TImportWizardFrame::scTarget);
  QDragEnterEvent entered(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FFrame->vtSourceFile->viewport(), &entered);
  QDropEvent dropped(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  AndWait([&] { QApplication::sendEvent(FFrame->vtSourceFile->viewport(), &dropped); });
  const QStringList order{u"a"_s, u"b"_s, u"x"_s, u"y"_s, u"z"_s, u"c"_s, u"d"_s};
  QStringList rows;
  for (const QString& name : order)
    rows << name + u".csv"_s;
  EXPECT_EQ(SourceRows(), rows);
  EXPECT_EQ(ImportedTables(), order);
}

// Modify on a query row with its name and query left as they were changes nothing and starts no
// work; a new name is sent and shown.
TEST_F(ImportWizardFrame, ModifyingAQueryWithoutAChangeSendsNothing)
{
  Prepare(WriteFile(u"stock.csv"_s, "a\n1\n"));
  SetSupport(7, true);
  SetSupport(8, true);
  // The file's table as a query of the source, as the core library lists one.
  {
    Engine::TObjectWriter mapping(RowMappingHandle());
    mapping.Set(TCMImportTableMapping::ImportTableMappingIsUserDefinedQuery, true);
    mapping.Set(TCMImportTableMapping::ImportTableMappingUserDefinedQuery, u"SELECT a FROM stock"_s);
  }
  AndWait([&] { FFrame->btNext->click(); });
  FFrame->btPrev->click();
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  FFrame->clTables->setCurrentRow(0);
  ASSERT_TRUE(FFrame->btModQry->isEnabled());
  int works = 0;
  QObject::connect(FFrame, &TImportWizardFrame::WorkFinished, [&] { ++works; });
  OnModalDialog<TImportQryForm>([](TImportQryForm& dialog) {
    EXPECT_EQ(dialog.edTableName->text(), u"stock"_s);
    EXPECT_EQ(dialog.meQry->toPlainText(), u"SELECT a FROM stock"_s);
    dialog.btOk->click();
  });
  FFrame->btModQry->click();
  EXPECT_TRUE(FFrame->CheckCanClose());
  QApplication::processEvents();
  EXPECT_EQ(works, 0);

  OnModalDialog<TImportQryForm>([](TImportQryForm& dialog) {
    dialog.edTableName->setText(u"stock_query"_s);
    dialog.btOk->click();
  });
  AndWait([&] {
    FFrame->btModQry->click();
    EXPECT_FALSE(FFrame->CheckCanClose());
  });
  EXPECT_EQ(works, 1);
  EXPECT_EQ(FFrame->clTables->item(0)->text(), u"stock_query"_s);
}

// The same sheet of the same workbook into the same table, from the workbook listed twice: both
// sheet rows and both workbook rows are marked; a sheet of the same name in another workbook is not.
TEST_F(ImportWizardFrame, TheSameSheetOfAWorkbookListedTwiceIsMarkedAsADuplicate)
{
  const QString path = FFolder.filePath(u"regions.xlsx"_s);
  WriteSheets(path, {u"North"_s, u"South"_s});
  const QString other = FFolder.filePath(u"other.xlsx"_s);
  WriteSheets(other, {u"North"_s});
  const auto tickNorthOnly = [] {
    OnModalDialog<TImportExcel>([](TImportExcel& picker) {
      QTreeWidgetItem* workbook = picker.vtSheets->topLevelItem(0);
      for (int i = 0; i < workbook->childCount(); ++i)
        workbook->child(i)->setCheckState(0, workbook->child(i)->text(0) == u"North"_s ? Qt::Checked : Qt::Unchecked);
      picker.btOK->click();
    });
  };
  tickNorthOnly();
  Prepare(path, ImportTypeExcel);
  QTreeWidget* list = FFrame->vtSourceFile;
  list->setCurrentItem(list->topLevelItem(0));
  tickNorthOnly();
  AndWait([&] { FFrame->AddImportSource(other); });
  list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
  tickNorthOnly();
  AndWait([&] { FFrame->AddImportSource(path); });
  ASSERT_EQ(SourceRows(), (QStringList{u"regions.xlsx: North"_s, u"other.xlsx: North"_s, u"regions.xlsx: North"_s}));
  const auto warned = [](const QTreeWidgetItem* item) { return !item->icon(TImportWizardFrame::scWarning).isNull(); };
  for (const int row : {0, 2}) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(warned(list->topLevelItem(row)));
    EXPECT_TRUE(warned(MappingItem(row)));
    EXPECT_TRUE(MappingItem(row)->toolTip(TImportWizardFrame::scWarning).startsWith(u"Duplicate mapping"_s));
  }
  EXPECT_FALSE(warned(list->topLevelItem(1)));
  EXPECT_FALSE(warned(MappingItem(1)));
}
