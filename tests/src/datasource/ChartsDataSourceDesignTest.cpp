// The data source designer in a workspace window over the sample: opened from the Using tree and
// from the chart designer, its source tree, join diagram and preview read for real, edits of the
// join tree followed by the diagram and the preview and taken back with the window's undo, and a
// refusal shown in the error bar with nothing changed.
#include "datasource/ChartsDataSourceChangeLinkedFilePath.h"
#include "datasource/ChartsDataSourceDesign.h"

#include "datasource/ChartsDataSourcePreviewData.h"
#include "datasource/ChartsDataSourceQueryForm.h"
#include "pipeline/PipelineSourceEditor.h"
#include "datasource/ChartsDataStructureSettingForm.h"
#include "datasource/CustomExpressionFieldForm.h"
#include "datasource/CustomFieldMenus.h"
#include "datasource/CustomMappedFieldForm.h"
#include "datasource/DataSourceColumnsPane.h"
#include "datasource/DataSourceProfiling.h"
#include "core/FormWorkerMarks.h"
#include "core/MessageBoxes.h"
#include "forms/DockableBaseForm.h"
#include "forms/VTFilterFrame.h"
#include "shell/AddDataSourceConnectionForm.h"
#include "shell/ListConnectionsForm.h"
#include "shell/VexmoreMainForm.h"
#include "sql/EngineSnippets.h"
#include "editor/EEAutoCompleteBox.h"
#include "editor/EEAutoCompleteMemo.h"
#include "editor/EEHoverInfo.h"
#include "editor/EEHoverPanels.h"
#include "editor/EEMemo.h"
#include "forms/WDialogForm.h"
#include "widgets/HintPopover.h"
#include "widgets/InfoPage.h"
#include "widgets/InfoPageControlFrame.h"
#include "widgets/QueryTextEditor.h"

#include "chart/ChartsChartDesign.h"
#include "chart/ChartsChartRelations.h"
#include "controls/ControlFrame.h"
#include "controls/ControlWidgets.h"
#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/QDPControls.h"
#include "dataeditor/SideEditorPane.h"
#include "theme/UnderlineTabControl.h"
#include "dataset/CCDataset.h"
#include "engine/CCConnType.h"
#include "engine/CCDeverir.h"
#include "engine/LibQDrawing.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsDataStructure.h"
#include "model/CMImport.h"
#include "model/ConnectionKinds.h"
#include "services/EngineChartsFormService.h"
#include "services/EngineImportForm.h"
#include "services/EngineFormServices.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "scene/EngineProfilingObjects.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "grid/DeverirGrid.h"
#include "grid/DeverirGridHeader.h"
#include "model/CMServer.h"
#include "model/CMServerObjectTypeRows.h"
#include "platform/DeverirRegistry.h"
#include "theme/BalloonHint.h"
#include "theme/ElidedLabel.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"
#include "widgets/ChartsHeaderInfoPanel.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/OrvantaGeneralInfoFrame.h"
#include "widgets/FilterItem.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/FilterValuePopup.h"
#include "support/ValuePickerDriving.h"
#include "support/DrawingLibraryScope.h"
#include "support/StoredOptionsScope.h"
#include "ThemeImages.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/ProjectionNestedListFrame.h"
#include "widgets/SortNestedListFrame.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"
#include "widgets/UIResponseErrorBar.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsParameter.h"
#include "workspace/ChartsParameterPane.h"
#include "workspace/ChartsParameterTree.h"

#include "../chart/ChartTabFixture.h"
#include "support/EndlessDataSource.h"
#include "support/ConnectionDialogDriver.h"
#include "support/SmallScreen.h"
#include "support/EditorLibrarySuite.h"
#include "support/ModalDialogs.h"
#include "support/SnippetPaneSteps.h"
#include "support/BuilderRowDriving.h"
#include "support/RecordingDesignerHost.h"
#include "support/ChartContrastPlaces.h"
#include "support/ContrastShots.h"
#include "support/DesignerInfoPages.h"
#include "support/ImageChecks.h"
#include "support/FieldPicker.h"
#include "support/MenuItems.h"
#include "support/MessageBoxShots.h"
#include "support/MouseEvents.h"
#include "support/OnScreen.h"
#include "support/ThemePictures.h"
#include "support/ScintillaMessages.h"

#include <QAbstractButton>
#include <QAction>
#include <QJsonObject>
#include <QLayout>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QFileInfo>
#include <QFontInfo>
#include <QHash>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractItemModelTester>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSplitter>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTabBar>
#include <QTimer>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QHelpEvent>
#include <QClipboard>
#include <QFileDialog>
#include <QTest>
#include <QWindow>
#include <QToolTip>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Counts how often a widget is shown.
class TShowCounter final : public QObject {
public:
  explicit TShowCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::Show)
      ++Count;
    return QObject::eventFilter(watched, event);
  }
  int Count = 0;
};

// The menu of a builder list opened with the right button at a point of the list.
void OpenListMenu(QAbstractScrollArea* list, QPoint at)
{
  QWidget* viewport = list->viewport();
  const QPoint local = viewport->mapFrom(list, at);
  QContextMenuEvent event(QContextMenuEvent::Mouse, local, viewport->mapToGlobal(local));
  QApplication::sendEvent(viewport, &event);
}

class DataSourceDesigner : public TChartTabFixture {
protected:
  void SetUp() override
  {
    // The source tree reads its connections through their wrappers, as the program registers them.
    SetUpOnSampleCopy(FFolder, RegisterServerObjectTypeRows);
  }
  void TearDown() override
  {
    TChartTabFixture::TearDown();
    UnregisterServerObjectTypeRows();
  }


  TDeverirHandle ChartNamed(const QString& name) const
  {
    for (const TDeverirHandle chart : Charts())
      if (CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart) == name)
        return chart;
    return 0;
  }
  // The chart's bars as drawn, by category.
  std::map<QString, double> Bars(TDeverirHandle chart) const
  {
    std::map<QString, double> shown;
    for (const Engine::TSceneMark& mark : Engine::FindChartsWorkspaceService(Service())->ChartScene(chart).Marks)
      if (mark.Kind == Engine::TSceneMarkKind::Bar)
        shown[mark.Category] = mark.Value.toDouble();
    return shown;
  }

  // The designer in the window's tab of the data source, once its tab shows (one opened while a
  // tab of the same source still closes opens when that close has ended), its first preview has
  // come, the reading is over and its rows are counted.
  TChartsDataSourceDesignForm* DesignerOf(TDeverirHandle source)
  {
    TChartsDataSourceDesignForm* designer = nullptr;
    if (!WaitUntil([&] {
          designer = DataSourceDesignerInTab(source);
          return designer && TotalCounted(designer) && !designer->IsRefreshing();
        }))
      return nullptr;
    return designer;
  }

  // Edit File Connection Settings on the designer's first connection row, its box that asks to
  // close the connection first answered with OK: check is handed the wizard once the connection's
  // dialog is in it, and the dialog is cancelled after.
  void
  CheckEditConnectionWizard(TChartsDataSourceDesignForm* designer,
                            const std::function<void(TChartsAddDataSourceConnectionForm*, TConnectionForm*)>& check)
  {
    bool checked = false;
    std::function<void()> onWizard;
    onWizard = [&] {
      OnModalDialog<QDialog>([&](QDialog& shown) {
        if (auto* box = qobject_cast<TWDialogForm*>(&shown)) {
          onWizard();
          box->btOK->click();
          return;
        }
        auto* wizard = qobject_cast<TChartsAddDataSourceConnectionForm*>(&shown);
        ASSERT_TRUE(wizard) << shown.metaObject()->className();
        ASSERT_TRUE(WaitUntil([wizard] { return !wizard->IsBusy() && wizard->ConnectionForm(); }));
        TConnectionForm* dialog = ReadyConnectionDialog(wizard->plImportServer);
        ASSERT_TRUE(dialog);
        QCoreApplication::sendPostedEvents();
        check(wizard, dialog);
        checked = true;
        dialog->findChild<QPushButton*>(u"btCancel"_s)->click();
      });
    };
    onWizard();
    designer->SourceTreeMenu(ConnectionRow(designer, 0))->findChild<QAction*>(u"acEditConnection"_s)->trigger();
    EXPECT_TRUE(checked);
  }

  // The criterion of that code (1: "=", which every field offers) chosen from the criteria menu
  // of the filter bar's row.
  static void ChooseCriterion(TFilterNestedList* filters, int row, int32_t code = 1)
  {
    const auto choice = std::find_if(filters->FilterCriteriaList().begin(), filters->FilterCriteriaList().end(),
                                     [code](const TFilterChoice& each) { return each.Code == code; });
    ASSERT_NE(choice, filters->FilterCriteriaList().end());
    ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(filters->FilterRow(row)->CriteriaLabel()); }, choice->Text));
  }
  // The value typed into the popup of the filter bar's row and taken with its OK.
  static void TypeRowsValue(TFilterNestedList* filters, int row, const QString& value)
  {
    ASSERT_NO_FATAL_FAILURE(PressLeft(filters->FilterRow(row)->Value1Label()));
    QPointer<TFilterValuePopupEditForm> popup = filters->ValuePopup();
    ASSERT_TRUE(popup);
    QTest::keyClicks(popup->ValueEdit(), value);
    QTest::mouseClick(popup->OKButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return popup.isNull() || !popup->isVisible(); }));
  }

  // The filter bar opened from the strip once it offers its fields and criteria, a first row added
  // with its "+" and, when field is given, that field picked for it.
  static void OpenFilterBarWithARow(TChartsInfoStatusPanel* strip, TFilterNestedList* filters,
                                    const QString& field = {})
  {
    strip->ToggleFilterButton()->click();
    ASSERT_TRUE(
      WaitUntil([&] { return !filters->FilterCriteriaList().isEmpty() && !filters->FieldNameList().isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(PressLeft(RowIcon(filters->FilterRow(0), u"Add"_s)));
    if (!field.isEmpty())
      ASSERT_TRUE(PickField(filters->FilterRow(0)->FieldNameLabel(), field));
  }

  // The values the popup's list offers, without the workspace's parameters that follow them, each
  // shown as "{name}".
  static QStringList ShownValues(const TFilterValuePopupEditForm& popup)
  {
    QStringList shown = ShownSamples(popup);
    shown.erase(std::remove_if(shown.begin(), shown.end(), [](const QString& value) { return value.startsWith(u'{'); }),
                shown.end());
    return shown;
  }

  // Whether the strip offers Refresh and no Apply, and the preview's Live and Archive modes can be
  // chosen: no criterion waits to be applied.
  static bool NothingPending(const TChartsDataSourceDesignForm* designer)
  {
    const TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
    return strip->RefreshButton()->isVisible() && !strip->ApplyButton()->isVisible() &&
           designer->ModeStatusPanel()->LiveButton()->isEnabled() &&
           designer->ModeStatusPanel()->ArchiveButton()->isEnabled();
  }

  // A copy of the sample's database at path that keeps the orders up to lastId.
  void CopySalesWithTheFirstOrders(const QString& path, int lastId)
  {
    ASSERT_TRUE(QFile::copy(FFolder.filePath(u"Sales.sqlite"_s), path));
    {
      QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"first-orders"_s);
      database.setDatabaseName(path);
      ASSERT_TRUE(database.open());
      ASSERT_TRUE(QSqlQuery(database).exec(u"DELETE FROM orders WHERE id > %1"_s.arg(lastId)));
    }
    QSqlDatabase::removeDatabase(u"first-orders"_s);
  }

  // A new query added to the diagram from the source tree's "New Data Source Query" row, once the
  // tree lists it.
  static void AddANewQuery(TChartsDataSourceDesignForm* designer)
  {
    ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"New Data Source Query"_s).isValid(); }));
    designer->SourceTreeMenu(SourceRow(designer, u"New Data Source Query"_s))
      ->findChild<QAction*>(u"acAddToDataSourceDiagram"_s)
      ->trigger();
  }

  // An edit of the sample's document that takes its parameters away, and from its charts the
  // filters that read them.
  static void WithoutParameters(QJsonObject& document)
  {
    document[u"parameters"_s] = QJsonArray();
    QJsonArray charts = document[u"charts"_s].toArray();
    for (QJsonValueRef chart : charts) {
      QJsonObject read = chart.toObject();
      read.remove(u"filters"_s);
      chart = read;
    }
    document[u"charts"_s] = charts;
  }

  // Opens the data source of that name in its designer, as DesignerOf waits for it.
  TChartsDataSourceDesignForm* OpenDesignerOf(TDeverirHandle source)
  {
    FWindow->OpenDataSourceObject(source);
    return DesignerOf(source);
  }
  TChartsDataSourceDesignForm* OpenDesignerOf(const QString& name) { return OpenDesignerOf(DataSourceNamed(name)); }

  // Shows the window at size with the designer of the sample's "Orders with Customers" open.
  // The sample's "Orders" in its designer, once the preview shows its custom fields.
  void OpenOrdersShowingItsCustomFields(TChartsDataSourceDesignForm*& designer)
  {
    const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
    designer = OpenDesignerOf(source);
    ASSERT_TRUE(designer);
    ASSERT_TRUE(WaitUntil([designer] { return GridColumns(designer).contains(u"Net Amount"_s); }));
  }
  // The custom fields of the sample's "Orders", in their order.
  inline static const QStringList OrdersCustomFields{u"Order Size"_s, u"Size Band"_s, u"Region and Country"_s,
                                                     u"Order Day"_s, u"Net Amount"_s};

  // Shows the window at 1280 x 800 with the data source's designer open, once its source tree has
  // rows and the reading is over.
  void OpenDesignerWithItsSourceTree(TDeverirHandle source, TChartsDataSourceDesignForm*& designer)
  {
    FWindow->resize(1280, 800);
    FWindow->show();
    FWindow->OpenDataSourceObject(source);
    ASSERT_TRUE(WaitUntil([&] {
      designer = DataSourceDesignerInTab(source);
      return designer && !designer->IsRefreshing() && designer->SourceModel()->rowCount() > 0;
    }));
  }
  // The source tree's sections and, indented, their connections.
  static QStringList SourceTreeRows(const QStandardItemModel& model)
  {
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
      shown << model.item(row)->text();
      for (int inner = 0; inner < model.item(row)->rowCount(); ++inner)
        shown << u"  "_s + model.item(row)->child(inner)->text();
    }
    return shown;
  }

  // The Orders designer's query pane with its Parameter page open: its parameter tree and the row
  // whose remarks are the longest, too long for one line of the tree.
  void OpenParameterPageAtTheLongestRemarks(QTreeView*& tree, QModelIndex& longest, QString& remarks)
  {
    FWindow->resize(1400, 900);
    FWindow->show();
    TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
    ASSERT_TRUE(designer);
    ASSERT_TRUE(designer->OpenQueryEditor({}));
    ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->ParameterPage()));
    auto* parameters = designer->ParameterPage()->findChild<TChartsParameterPane*>();
    ASSERT_TRUE(parameters);
    tree = parameters->ParameterTree()->VTree;
    ASSERT_TRUE(WaitUntil([&] { return tree->isVisible() && tree->model()->rowCount() > 0; }));
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
      const QModelIndex index = tree->model()->index(row, 0);
      if (const auto node = ParameterNodeOf(index); node && node->Remarks.size() > remarks.size()) {
        longest = index;
        remarks = node->Remarks;
      }
    }
    ASSERT_TRUE(longest.isValid());
    ASSERT_GT(tree->fontMetrics().horizontalAdvance(remarks), tree->viewport()->width()) << "the remarks fit one line";
  }

  void OpenOrdersDesigner(const QSize& size, TChartsDataSourceDesignForm*& designer)
  {
    FWindow->resize(size);
    FWindow->show();
    const TDeverirHandle source = DataSourceNamed(u"Orders with Customers"_s);
    designer = OpenDesignerOf(source);
    ASSERT_TRUE(designer);
  }
  // The designer of "Orders with Customers" in a window of 960 x 540, its data profiled.
  void OpenProfiledOrdersDesigner(TChartsDataSourceDesignForm*& designer, TDataSourceProfiling*& profiling)
  {
    ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({960, 540}, designer));
    ASSERT_TRUE(WaitUntil([designer] { return TotalCounted(designer); }));
    profiling = designer->Profiling();
    ASSERT_NO_FATAL_FAILURE(Profile(profiling));
  }
  // Adds a row to the open projection bar from its menu's "Add", a second with the row's "+", and
  // applies the bar: the preview is read again with the columns the rows name.
  // A row added from the bar's menu and the given number more with the last row's "+", applied.
  static void ApplyAddedProjection(TChartsDataSourceDesignForm* designer, int more = 1)
  {
    TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
    TProjectionNestedList* list = designer->ProjectionFrame()->ProjectionList();
    ASSERT_TRUE(WaitUntil([&] { return !list->FieldList().isEmpty(); }));
    ASSERT_TRUE(ChooseFromMenu([&] { OpenListMenu(list, QPoint(20, list->height() - 5)); }, u"Add"_s));
    for (int row = 0; row < more; ++row) {
      ASSERT_TRUE(WaitUntil([&] { return list->ProjectionRow(row) && list->ProjectionRow(row)->AddImage()->isVisible(); }));
      QWidget* add = list->ProjectionRow(row)->AddImage();
      QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    }
    ASSERT_TRUE(WaitUntil([strip] { return strip->ApplyButton()->isVisible() && strip->ApplyButton()->isEnabled(); }));
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
    strip->ApplyButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  }
  // The key under which the designers keep their side panes' widths.
  inline static const QString SidePanesKey = u"\\Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s;
  // A guard that forgets the side panes' stored widths, those the user dragged included.
  static auto ForgetSidePaneWidths()
  {
    return qScopeGuard([] {
      TDeverirRegistry registry;
      if (!registry.OpenKey(SidePanesKey, false))
        return;
      for (const QString& pane : {u"Left"_s, u"Right"_s, u"Bottom"_s})
        for (const QString& unit : {QString(), u"MilliPt"_s})
          registry.DeleteValue(u"DataSource"_s + pane + u"PaneSize"_s + unit);
    });
  }
  // Stores the side panes' widths as a user leaves them, for the designers opened next; the
  // returned guard forgets them.
  static auto StoreSidePaneWidths(uint32_t left, uint32_t right)
  {
    {
      TDeverirRegistry registry;
      if (registry.OpenKey(SidePanesKey, true)) {
        registry.WriteDword(u"DataSourceLeftPaneSize"_s, left);
        registry.WriteDword(u"DataSourceRightPaneSize"_s, right);
      }
    }
    return ForgetSidePaneWidths();
  }
  static bool TotalCounted(const TChartsDataSourceDesignForm* designer)
  {
    const QString text = designer->TotalRecordsLabel()->FullText();
    return text.startsWith(u"Total Records: "_s) && !text.endsWith(u"counting..."_s);
  }

  // The source tree's row of a connection of the data source: every one of them is kept in the
  // workspace, so they stand below the "Workspace" section, the tree's only top row.
  // Whether a SQLite connection's row shows its own icon, read or not, rather than the turning
  // picture of a read.
  static bool ShowsItsIcon(const QModelIndex& connection)
  {
    const QImage shown = connection.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    for (const bool opened : {false, true})
      if (shown ==
          ImageCollection16x16->Icon(GetServerImageIndex(ccSQLITE, 0, opened), IsDarkTheme()).pixmap(16, 16).toImage())
        return true;
    return false;
  }

  static QModelIndex ConnectionRow(const TChartsDataSourceDesignForm* designer, int row)
  {
    const QStandardItemModel* model = designer->SourceModel();
    return model->index(row, 0, model->index(0, 0));
  }

  // The source tree's row of the table, below the connection.
  static QModelIndex SourceRow(const TChartsDataSourceDesignForm* designer, const QString& table)
  {
    const QModelIndexList found = designer->SourceModel()->match(designer->SourceModel()->index(0, 0), Qt::DisplayRole,
                                                                 table, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
  }

  static QStringList NodeNames(const TChartsDataSourceDesignForm* designer)
  {
    QStringList names;
    for (const auto& node : designer->Diagram()->Nodes())
      names << node.Name;
    return names;
  }
  // The first column's text of every row of the designer's grid.
  static QStringList GridIds(const TChartsDataSourceDesignForm* designer)
  {
    QStringList ids;
    const QAbstractItemModel* model = designer->DataEditFrame()->NGrid()->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
      ids << model->index(row, 0).data().toString();
    return ids;
  }
  static QStringList GridColumns(const TChartsDataSourceDesignForm* designer)
  {
    QStringList names;
    const QAbstractItemModel* model = designer->DataEditFrame()->NGrid()->model();
    for (int column = 0; model && column < model->columnCount(); ++column)
      names << model->headerData(column, Qt::Horizontal).toString().section(u'\n', 0, 0);
    return names;
  }

  // Acts on the data structure settings the designer shows next, once they are loaded: the fields
  // named are taken out, then OK or Cancel.
  // hints: the designer's host has a hint manager, which the dialog must be given.
  static void OnStructureSettings(bool accept, const QStringList& unchecked = {}, bool hints = true)
  {
    OnModalDialog<TChartsDataStructureSettingForm>([accept, unchecked, hints](TChartsDataStructureSettingForm& form) {
      ASSERT_TRUE(WaitUntil([&form] { return form.OKButton()->isEnabled(); }));
      EXPECT_EQ(bool(form.HintPopoverManager()), hints) << "the window's hints go with the dialog";
      for (const QString& field : unchecked)
        form.FieldItem(field)->setCheckState(0, Qt::Unchecked);
      (accept ? form.OKButton() : form.CancelButton())->click();
    });
  }

  // Answers the question whether to close the open connection before a command that edits it.
  static void AnswerCloseFirst(bool close)
  {
    OnModalDialog<TWDialogForm>([close](TWDialogForm& box) {
      EXPECT_EQ(box.btOK->text(), u"Close && Edit"_s);
      EXPECT_TRUE(box.laMessage->text().contains(u"In order to edit the connection, it must be closed."_s));
      (close ? box.btOK : box.btCancel)->click();
    });
  }

  // Runs an edit and waits until its answer, and for an accepted one until the diagram and the
  // preview have followed it.
  static QString Edit(TChartsDataSourceDesignForm* designer, const std::function<void()>& edit)
  {
    QSignalSpy finished(designer, &TChartsDataSourceDesignForm::EditFinished);
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
    QSignalSpy changed(designer, &TChartsDataSourceDesignForm::DesignChanged);
    edit();
    if (!WaitUntil([&] { return finished.count() > 0; }))
      return u"no answer"_s;
    const QString error = finished.first().first().toString();
    if (error.isEmpty() &&
        !WaitUntil([&] { return changed.count() > 0 && shown.count() > 0 && !designer->IsRefreshing(); }))
      return u"no new diagram and preview"_s;
    return error;
  }

  // The first column of a hand-written SELECT over the sample's database, values bound in order,
  // on the test's own connection.
  QStringList HandWrittenValues(const QString& sql, const QVariantList& bound = {})
  {
    QStringList values;
    {
      QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"designer-hand-written"_s);
      database.setDatabaseName(FFolder.filePath(u"Sales.sqlite"_s));
      EXPECT_TRUE(database.open());
      QSqlQuery query(database);
      query.prepare(sql);
      for (const QVariant& value : bound)
        query.addBindValue(value);
      EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
      while (query.next())
        values << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(u"designer-hand-written"_s);
    return values;
  }

  // The hand-written SELECT of the sample's joined source, on the test's own connection.
  QStringList HandWrittenColumns(const QString& sql)
  {
    QStringList columns;
    {
      QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"designer-check"_s);
      database.setDatabaseName(FFolder.filePath(u"Sales.sqlite"_s));
      EXPECT_TRUE(database.open());
      QSqlQuery query(database);
      EXPECT_TRUE(query.exec(sql));
      for (int i = 0; i < query.record().count(); ++i)
        columns << query.record().fieldName(i);
      int rows = 0;
      while (query.next())
        ++rows;
      FHandWrittenRows = rows;
    }
    QSqlDatabase::removeDatabase(u"designer-check"_s);
    return columns;
  }

  // The sample's collection files beside the copy of its workspace, where its MongoDB connection
  // reads them; the number of documents of the collection, counted here.
  qsizetype CopySampleDocuments(const QString& counted = u"orders"_s)
  {
    const QDir documents(QFileInfo(SamplePath()).dir().filePath(u"documents"_s));
    EXPECT_TRUE(QDir(FFolder.path()).mkpath(u"documents"_s));
    for (const QString& file : documents.entryList({u"*.json"_s}, QDir::Files))
      EXPECT_TRUE(QFile::copy(documents.filePath(file), FFolder.filePath(u"documents/"_s + file)));
    QFile file(documents.filePath(counted + u".json"_s));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).array().size();
  }
  // The first data source whose first connection is a MongoDB one; 0 when there is none.
  TDeverirHandle MongoDbDataSource() const
  {
    for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(Service(), true); ++i) {
      const TDeverirHandle candidate = CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), i, true);
      if (CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(Service(), candidate) > 0 &&
          Engine::ServerKindOfType(Engine::ObjectTypeOf(CCDeverir->chartsWorkspaceFormObtainSourceServer(
            Service(), candidate, 0))) == Engine::TServerKind::MongoDb)
        return candidate;
    }
    return 0;
  }
  // The source tree's row of a MongoDB collection (kind 9).
  static QModelIndex CollectionRow(const TChartsDataSourceDesignForm* designer, const QString& name)
  {
    const QModelIndex row = SourceRow(designer, name);
    return row.data(Qt::UserRole + 1).toInt() == 9 ? row : QModelIndex();
  }
  // The sample's MongoDB data source open in the window's designer, its tree emptied, then the
  // collection double-clicked in the source tree: the root of the tree.
  TChartsDataSourceDesignForm* DesignerWithCollectionRoot(const QString& collection)
  {
    TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Sales Lines"_s);
    if (!designer || !WaitUntil([&] { return CollectionRow(designer, collection).isValid(); }) ||
        !Edit(designer, [&] { designer->RemoveAll(); }).isEmpty())
      return nullptr;
    const QString error =
      Edit(designer, [&] { emit designer->SourceTree()->activated(CollectionRow(designer, collection)); });
    EXPECT_EQ(error, QString());
    return error.isEmpty() ? designer : nullptr;
  }
  QTemporaryDir FFolder;
  int FHandWrittenRows = 0;
};

TEST_F(DataSourceDesigner, ADoubleClickOnAUsingRowOpensTheDesignerWithItsDiagramTreeAndPreview)
{
  SelectRows(FWindow, {u"Orders by Segment"_s});
  QTreeView* tree = FWindow->UsingTree();
  const auto* model = static_cast<const TChartsRelationTreeModel*>(tree->model());
  ASSERT_TRUE(WaitUntil([model] { return model->rowCount() > 0; }));
  const QModelIndex row = model->index(0, 0);
  ASSERT_EQ(model->Info(row)->FObjectType, int32_t(TCMObjectType::ChartsDataSource));
  emit tree->doubleClicked(row);
  const TDeverirHandle source = DataSourceNamed(u"Orders with Customers"_s);
  TChartsDataSourceDesignForm* designer = DesignerOf(source);
  ASSERT_TRUE(designer);

  // The diagram: the two nodes and their join, labelled by its kind.
  EXPECT_EQ(NodeNames(designer), (QStringList{u"orders"_s, u"customers"_s}));
  ASSERT_EQ(designer->Diagram()->Joins().size(), 1u);
  EXPECT_EQ(designer->Diagram()->Joins()[0].Label, u"INNER JOIN"_s);
  ASSERT_EQ(designer->Diagram()->Joins()[0].ConditionList.size(), 1);
  EXPECT_EQ(designer->Diagram()->Joins()[0].ConditionList[0].LeftField, u"customer_id"_s);
  EXPECT_EQ(designer->Diagram()->Joins()[0].ConditionList[0].RightField, u"id"_s);

  // The preview: the columns and the rows of the same SELECT written by hand, a page of them.
  const qsizetype ordersColumns = HandWrittenColumns(u"SELECT * FROM orders LIMIT 0"_s).size();
  const QStringList columns =
    HandWrittenColumns(u"SELECT o.*, c.* FROM orders o INNER JOIN customers c ON o.customer_id = c.id LIMIT 1000"_s);
  QStringList expected;
  for (int i = 0; i < columns.size(); ++i)
    expected << (i < ordersColumns ? u"orders."_s : u"customers."_s) + columns[i];
  EXPECT_EQ(GridColumns(designer), expected);
  EXPECT_EQ(designer->DataEditFrame()->NGrid()->model()->rowCount(), std::min(FHandWrittenRows, 1000));
  // The status line counts every row of the pages, not only the page's.
  EXPECT_EQ(designer->TotalRecordsLabel()->FullText(),
            u"Total Records: "_s +
              HandWrittenValues(u"SELECT COUNT(*) FROM orders o INNER JOIN customers c ON o.customer_id = c.id"_s).value(0));
  EXPECT_TRUE(designer->DataEditFrame()->CCDatasetForDisplay()->ReadOnly());
  // Profiling and custom fields are offered below the preview.
  const auto* profiler = designer->findChild<QToolButton*>(u"btToggleDataProfiler"_s);
  ASSERT_TRUE(profiler);
  EXPECT_TRUE(profiler->isEnabled());
  const auto* newCustomField = designer->findChild<QToolButton*>(u"btDropDownNewCustomField"_s);
  ASSERT_TRUE(newCustomField);
  EXPECT_TRUE(newCustomField->isEnabled());
  EXPECT_EQ(newCustomField->menu(), designer->NewCustomFieldMenu());
  // The right pane holds the data source's property pane.
  ASSERT_TRUE(designer->PropertiesFrame());
  EXPECT_TRUE(designer->RightPane()->isAncestorOf(designer->PropertiesFrame()));

  // The source tree: the "Workspace" section alone at the top, holding the sample's connection
  // with its database's tables, read once the connection's row opened.
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"customers"_s).isValid(); }));
  ASSERT_EQ(designer->SourceModel()->rowCount(), 1);
  EXPECT_EQ(designer->SourceModel()->item(0)->text(), u"Workspace"_s);
  ASSERT_EQ(designer->SourceModel()->item(0)->rowCount(), 1);
  const QStandardItem* connection = designer->SourceModel()->item(0)->child(0);
  EXPECT_FALSE(connection->text().isEmpty());
  EXPECT_EQ(QFileInfo(connection->toolTip()).fileName(), u"Sales.sqlite"_s);
  QStringList tables;
  for (int i = 0; i < connection->rowCount(); ++i)
    tables << connection->child(i)->text();
  for (const QString& table : {u"customers"_s, u"orders"_s, u"products"_s, u"countries"_s})
    EXPECT_TRUE(tables.contains(table)) << table.toStdString();
}

// A new tab paints with rows, rather than empty and again for the page: before its first page (or
// the page's first rows) is in the grid nothing of the tab paints, unless the page took longer
// than the tab waits for it; once shown, the grid paints its rows.
TEST_F(DataSourceDesigner, ANewTabPaintsWithItsFirstPageNotBefore)
{
  class TPaints : public QObject {
  public:
    QElapsedTimer Clock;
    std::optional<qint64> FirstPaint;
    std::function<int()> Rows = [] { return 0; };
    int RowsAtFirstPaint = 0;
    int Count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
      if (event->type() == QEvent::Paint) {
        if (!FirstPaint)
          RowsAtFirstPaint = Rows();
        FirstPaint = FirstPaint.value_or(Clock.elapsed());
        ++Count;
      }
      return false;
    }
  };
  for (const QString& name : {u"Orders"_s, u"Orders with Customers"_s}) {
    SCOPED_TRACE(name.toStdString());
    FWindow->resize(1280, 800);
    FWindow->show();
    const TDeverirHandle source = DataSourceNamed(name);
    TPaints tab;
    TPaints grid;
    tab.Clock.start();
    FWindow->OpenDataSourceObject(source);
    TChartsDataSourceDesignForm* designer = DataSourceDesignerInTab(source);
    ASSERT_TRUE(designer);
    tab.Rows = [designer] { return designer->DataEditFrame()->NGrid()->model()->rowCount(); };
    designer->installEventFilter(&tab);
    designer->DataEditFrame()->NGrid()->viewport()->installEventFilter(&grid);
    std::optional<qint64> pageShown;
    QObject::connect(designer, &TChartsDataSourceDesignForm::PreviewShown, designer,
            [&] { pageShown = pageShown.value_or(tab.Clock.elapsed()); });
    ASSERT_TRUE(WaitUntil([&] { return pageShown && grid.Count > 0; }));
    ASSERT_TRUE(tab.FirstPaint);
    if (tab.RowsAtFirstPaint == 0)
      EXPECT_GE(*tab.FirstPaint, TChartsDataSourceDesignForm::FirstPaintWaitMs) << "painted before its rows";
    EXPECT_GT(designer->DataEditFrame()->NGrid()->model()->rowCount(), 0);
    designer->removeEventFilter(&tab);
    designer->DataEditFrame()->NGrid()->viewport()->removeEventFilter(&grid);
    FWindow->CloseForm(FWindow->FindTabIndexOfObject(source));
    ASSERT_TRUE(WaitUntil([&] { return FWindow->FindTabIndexOfObject(source) < 0; }));
  }
}

// The tab may paint first with its page's first rows, read while the rest of the page is: the rows
// the grid paints then are the database's first rows and the status line names no count of them;
// once the page is there the grid holds all of it, its scroll bar reaches the page's last row, and
// the status line and the total count the page and every row.
TEST_F(DataSourceDesigner, TheFirstPaintShowsTheDatabasesFirstRowsAndThePageFollowsWhole)
{
  struct TFirstPaint : QObject {
    TChartsDataSourceDesignForm* Designer = nullptr;
    std::optional<QStringList> Ids;
    QString Status;
    bool eventFilter(QObject*, QEvent* event) override
    {
      if (event->type() == QEvent::Paint && !Ids) {
        Ids = GridIds(Designer);
        Status = Designer->RecordStatusLabel()->FullText().trimmed();
      }
      return false;
    }
  };
  const QStringList page = HandWrittenValues(u"SELECT id FROM orders LIMIT 1000"_s);
  ASSERT_EQ(page.size(), 1000) << "the sample holds fewer orders than a page";
  const QString total = HandWrittenValues(u"SELECT COUNT(*) FROM orders"_s).value(0);
  FWindow->resize(1280, 800);
  FWindow->show();
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  FWindow->OpenDataSourceObject(source);
  TChartsDataSourceDesignForm* designer = DataSourceDesignerInTab(source);
  ASSERT_TRUE(designer);
  TFirstPaint painted;
  painted.Designer = designer;
  TDeverirGrid* grid = designer->DataEditFrame()->NGrid();
  grid->viewport()->installEventFilter(&painted);
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && painted.Ids && TotalCounted(designer); }));
  grid->viewport()->removeEventFilter(&painted);
  ASSERT_FALSE(painted.Ids->isEmpty()) << "the grid painted without rows";
  EXPECT_EQ(*painted.Ids, page.mid(0, painted.Ids->size()));
  EXPECT_TRUE(painted.Status.isEmpty() || painted.Status == u"Record 1 of 1000 in page 1"_s)
    << painted.Status.toStdString();

  EXPECT_EQ(GridIds(designer), page);
  EXPECT_EQ(designer->RecordStatusLabel()->FullText().trimmed(), u"Record 1 of 1000 in page 1"_s);
  EXPECT_EQ(designer->TotalRecordsLabel()->FullText(), u"Total Records: "_s + total);
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  const QModelIndex last = grid->model()->index(int(page.size()) - 1, 0);
  EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(last))) << "the scroll bar stops before the last row";
}

// A page read before the tab's first turn of the event loop (the window was busy meanwhile) does
// not hold back the first rows: the tab paints them first and takes the page in on a later turn,
// after which the grid, its status line and the total show the whole page.
TEST_F(DataSourceDesigner, APageReadWhileTheWindowWasBusyFollowsThePaintOfItsFirstRows)
{
  struct TFirstPaint : QObject {
    std::function<int()> Rows;
    std::optional<int> RowsAtFirstPaint;
    bool eventFilter(QObject*, QEvent* event) override
    {
      if (event->type() == QEvent::Paint && !RowsAtFirstPaint)
        RowsAtFirstPaint = Rows();
      return false;
    }
  };
  const QString total = HandWrittenValues(u"SELECT COUNT(*) FROM orders"_s).value(0);
  FWindow->resize(1280, 800);
  FWindow->show();
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  const auto workspace =
    std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(FWindow->CSFormHandle()));
  ASSERT_TRUE(workspace);
  FWindow->OpenDataSourceObject(source);
  TChartsDataSourceDesignForm* designer = DataSourceDesignerInTab(source);
  ASSERT_TRUE(designer);
  // The window serves no event until the page has been read: the first rows' notice and the
  // page's wait in its queue together.
  const QDeadlineTimer deadline(30'000);
  while (!workspace->PreviewDataset(source) && !deadline.hasExpired())
    QThread::yieldCurrentThread();
  ASSERT_TRUE(workspace->PreviewDataset(source)) << "the page was not read";
  TDeverirGrid* grid = designer->DataEditFrame()->NGrid();
  TFirstPaint painted;
  painted.Rows = [grid] { return grid->model() ? grid->model()->rowCount() : 0; };
  grid->viewport()->installEventFilter(&painted);
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && painted.RowsAtFirstPaint && TotalCounted(designer); }));
  grid->viewport()->removeEventFilter(&painted);
  EXPECT_EQ(*painted.RowsAtFirstPaint, Engine::TChartsWorkspaceService::PreviewFirstRows)
    << "the grid painted first with the whole page, after taking it in";
  EXPECT_EQ(grid->model()->rowCount(), 1000);
  EXPECT_EQ(designer->RecordStatusLabel()->FullText().trimmed(), u"Record 1 of 1000 in page 1"_s);
  EXPECT_EQ(designer->TotalRecordsLabel()->FullText(), u"Total Records: "_s + total);
  EXPECT_FALSE(designer->IsRefreshing());
}

// The right pane's pages are made after the tab's first paint, in the width they keep: the pane
// stands at the width the last tab's properties measured from the first paint on, and the
// properties, Used By and the title come right after. Asked for before that, they are there at once.
TEST_F(DataSourceDesigner, TheRightPaneIsMadeAfterTheFirstPaintWithoutChangingItsWidth)
{
  struct TPanePaint : QObject {
    TChartsDataSourceDesignForm* Designer = nullptr;
    std::optional<bool> PagesAtFirstPaint;
    bool eventFilter(QObject*, QEvent* event) override
    {
      if (event->type() == QEvent::Paint && !PagesAtFirstPaint)
        PagesAtFirstPaint = Designer->findChild<TInfoPageControlFrame*>() != nullptr;
      return false;
    }
  };
  FWindow->resize(1280, 800);
  FWindow->show();
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  const auto close = [&] {
    FWindow->CloseForm(FWindow->FindTabIndexOfObject(source));
    return WaitUntil([&] { return FWindow->FindTabIndexOfObject(source) < 0; });
  };
  // A first tab measures its properties.
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(designer->PropertiesFrame());
  ASSERT_TRUE(WaitUntil([designer] { return designer->PropertiesFrame()->isVisible(); }));
  ASSERT_TRUE(close());

  FWindow->OpenDataSourceObject(source);
  designer = DataSourceDesignerInTab(source);
  ASSERT_TRUE(designer);
  EXPECT_EQ(designer->findChild<TInfoPageControlFrame*>(), nullptr) << "made before the first paint";
  const int least = designer->RightPane()->minimumWidth();
  EXPECT_GT(least, TDesignerPaneWidths::MinPaneSize) << "no width reserved";
  TPanePaint paint;
  paint.Designer = designer;
  designer->DataEditFrame()->NGrid()->viewport()->installEventFilter(&paint);
  ASSERT_TRUE(WaitUntil([&] { return paint.PagesAtFirstPaint.has_value(); }));
  EXPECT_FALSE(*paint.PagesAtFirstPaint);
  const int painted = designer->LeftSplitter()->sizes().value(2);
  ASSERT_TRUE(WaitUntil([designer] {
    const auto* pages = designer->findChild<TInfoPageControlFrame*>();
    return pages && pages->isVisible();
  }));
  designer->DataEditFrame()->NGrid()->viewport()->removeEventFilter(&paint);
  EXPECT_EQ(designer->LeftSplitter()->sizes().value(2), painted) << "the right pane's width changed as it was made";
  EXPECT_EQ(designer->RightPane()->minimumWidth(), least);
  ASSERT_TRUE(designer->PropertiesFrame());
  EXPECT_TRUE(designer->PropertiesFrame()->isVisible());
  EXPECT_EQ(designer->InfoPages()->ActivePage(), designer->PropertiesPage());
  ASSERT_TRUE(WaitUntil([designer] { return !designer->UsedByHeader()->text().isEmpty(); }));
  ASSERT_TRUE(close());

  // Asked for before the first paint, the pages are made there and then, shown with the tab.
  FWindow->OpenDataSourceObject(source);
  designer = DataSourceDesignerInTab(source);
  ASSERT_TRUE(designer);
  TInfoPageControlFrame* pages = designer->InfoPages();
  ASSERT_TRUE(pages);
  EXPECT_TRUE(designer->RightPane()->isAncestorOf(pages));
  ASSERT_TRUE(designer->PropertiesFrame());
  ASSERT_TRUE(DesignerOf(source));
  EXPECT_TRUE(designer->PropertiesFrame()->isVisible());
  EXPECT_EQ(designer->findChildren<TInfoPageControlFrame*>().size(), 1);
}

// Making the tab, handing its first rows to the grid, the tab's first paint and the right pane's
// making are turns of the event loop of their own: a timer that is due when one ends runs before
// the next begins, so that the window never stands busy for two of them together. A tab that
// paints before its page came (the page slower than the wait for it) paints the page with the page.
TEST_F(DataSourceDesigner, TheEventLoopServesItsTimersBetweenThePageThePaintAndTheRightPane)
{
  struct TTurns : QObject {
    int Ticks = 0;
    std::optional<int> TicksAtRows;
    int RowsFirstHeld = 0;
    std::optional<int> TicksAtPageShown;
    std::optional<int> TicksAtFirstPaint;
    std::optional<int> TicksAtPane;
    QWidget* Viewport = nullptr;
    QWidget* Pane = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
      if (watched == Viewport && event->type() == QEvent::Paint && !TicksAtFirstPaint)
        TicksAtFirstPaint = Ticks;
      // The pane's first child is its pages, told as they begin to be made.
      if (watched == Pane && event->type() == QEvent::ChildAdded && !TicksAtPane &&
          static_cast<QChildEvent*>(event)->child()->isWidgetType())
        TicksAtPane = Ticks;
      return false;
    }
  };
  FWindow->resize(1280, 800);
  FWindow->show();
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  // A first tab measures its properties; the next one makes its pane after its first paint.
  FWindow->OpenDataSourceObject(source);
  ASSERT_TRUE(DesignerOf(source));
  FWindow->CloseForm(FWindow->FindTabIndexOfObject(source));
  ASSERT_TRUE(WaitUntil([&] { return FWindow->FindTabIndexOfObject(source) < 0; }));

  TTurns turns;
  QTimer ticker;
  TChartsDataSourceDesignForm* designer = nullptr;
  // A tick that finds the grid with rows for the first time: the rows came during the turn before.
  QObject::connect(&ticker, &QTimer::timeout, [&turns, &designer] {
    ++turns.Ticks;
    const QAbstractItemModel* rows = designer ? designer->DataEditFrame()->NGrid()->model() : nullptr;
    if (!turns.TicksAtRows && rows && rows->rowCount() > 0) {
      turns.TicksAtRows = turns.Ticks;
      turns.RowsFirstHeld = rows->rowCount();
    }
  });
  ticker.start(0);
  FWindow->OpenDataSourceObject(source);
  designer = DataSourceDesignerInTab(source);
  ASSERT_TRUE(designer);
  ASSERT_EQ(designer->findChild<TInfoPageControlFrame*>(), nullptr);
  QObject::connect(designer, &TChartsDataSourceDesignForm::PreviewShown, &turns, [&turns] {
    if (!turns.TicksAtPageShown)
      turns.TicksAtPageShown = turns.Ticks;
  });
  turns.Viewport = designer->DataEditFrame()->NGrid()->viewport();
  turns.Pane = designer->RightPane();
  turns.Viewport->installEventFilter(&turns);
  turns.Pane->installEventFilter(&turns);
  ASSERT_TRUE(WaitUntil([&] { return turns.TicksAtPane.has_value() && turns.TicksAtPageShown.has_value(); }));
  ticker.stop();
  ASSERT_TRUE(turns.TicksAtRows.has_value());
  // The page's first rows, when they came before the page.
  if (turns.RowsFirstHeld < designer->DataEditFrame()->NGrid()->model()->rowCount())
    EXPECT_GT(*turns.TicksAtRows, 1) << "the first rows were handed over in the turn that made the tab";
  ASSERT_TRUE(turns.TicksAtFirstPaint.has_value());
  EXPECT_GT(*turns.TicksAtPane, *turns.TicksAtFirstPaint);
  if (*turns.TicksAtFirstPaint >= *turns.TicksAtPageShown)
    EXPECT_GT(*turns.TicksAtFirstPaint, *turns.TicksAtPageShown);
}

// The preview's find bar and breadcrumb bar are made only once asked for, so the tab opens without
// them; the find bar made later finds in the page, below the grid and above the page controls.
TEST_F(DataSourceDesigner, ThePreviewsFindBarIsMadeOnFirstUseAndFindsInThePage)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  OpenOrdersDesigner(QSize(1200, 800), designer);
  ASSERT_FALSE(HasFatalFailure());
  TDataEditFrame* frame = designer->DataEditFrame();
  EXPECT_EQ(frame->findChild<TSearchBar2Frame*>(), nullptr);
  EXPECT_EQ(frame->findChild<QWidget*>(u"PanelBreadCrumbView"_s), nullptr);

  // A value that no cell before it holds, row by row: the first match of a search from the top.
  const QAbstractItemModel* rows = frame->NGrid()->model();
  const auto heldBefore = [rows](const QModelIndex& cell) {
    const QString text = cell.data().toString();
    for (int r = 0; r <= cell.row(); ++r)
      for (int c = 0; c < (r < cell.row() ? rows->columnCount() : cell.column()); ++c)
        if (rows->data(rows->index(r, c)).toString().contains(text, Qt::CaseInsensitive))
          return true;
    return false;
  };
  QModelIndex target;
  for (int row = 4; row < 40 && !target.isValid(); ++row)
    for (int column = 0; column < rows->columnCount() && !target.isValid(); ++column)
      if (const QModelIndex cell = rows->index(row, column); cell.data().toString().size() > 3 && !heldBefore(cell))
        target = cell;
  ASSERT_TRUE(target.isValid());
  const QString wanted = target.data().toString();
  frame->NGrid()->setCurrentIndex(rows->index(0, 0));
  frame->SearchBar2Handler()->ShowFind();
  TSearchBar2Frame* bar = frame->SearchBar();
  ASSERT_TRUE(WaitUntil([bar] { return bar->isVisible() && bar->height() > 0; }));
  const int barTop = bar->mapTo(frame, QPoint(0, 0)).y();
  EXPECT_GE(barTop, frame->NGrid()->mapTo(frame, QPoint(0, frame->NGrid()->height())).y());
  EXPECT_LE(barTop + bar->height(), frame->PageControls()->mapTo(frame, QPoint(0, 0)).y());
  bar->FindBox()->setEditText(wanted);
  frame->SearchBar2Handler()->SearchNext();
  // The search runs on a worker; its match becomes the current cell when it ends.
  EXPECT_TRUE(WaitUntil([frame, target] { return frame->NGrid()->currentIndex() == target; })) << wanted.toStdString();
}

TEST_F(DataSourceDesigner, TheChartDesignersButtonOpensTheDesignerOfItsDataSource)
{
  const TDeverirHandle chart = Charts().value(0);
  TChartsChartDesignForm* chartDesigner = OpenChart(chart);
  ASSERT_TRUE(chartDesigner);
  const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), chart);
  auto* button = chartDesigner->findChild<QToolButton*>(u"btDesignDataSource"_s);
  ASSERT_TRUE(button);
  ASSERT_TRUE(WaitUntil([button] { return button->isEnabled(); }));
  button->click();
  EXPECT_TRUE(DesignerOf(source));
}

TEST_F(DataSourceDesigner, AJoinTreeEditIsFollowedByDiagramAndPreviewAndTakenBackByTheWindowsUndo)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);

  ASSERT_EQ(
    Edit(designer,
         [&] {
           designer->AddSourceObject({}, u"countries"_s, u"customers"_s, 2, {{u"country_id"_s, u"="_s, u"id"_s}});
         }),
    QString());
  EXPECT_EQ(NodeNames(designer), (QStringList{u"orders"_s, u"customers"_s, u"countries"_s}));
  EXPECT_EQ(designer->Diagram()->Joins()[1].Label, u"LEFT JOIN"_s);
  EXPECT_TRUE(GridColumns(designer).contains(u"countries.name"_s));

  ASSERT_EQ(Edit(designer, [&] { designer->RemoveNode(u"countries"_s); }), QString());
  EXPECT_EQ(NodeNames(designer), (QStringList{u"orders"_s, u"customers"_s}));
  EXPECT_FALSE(GridColumns(designer).contains(u"countries.name"_s));

  // Undo and redo are the window's; the designer follows them.
  QSignalSpy changed(designer, &TChartsDataSourceDesignForm::DesignChanged);
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  FWindow->Action(TWindowAction::acUndo)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return changed.count() > 0 && shown.count() > 0 && !designer->IsRefreshing(); }));
  EXPECT_EQ(NodeNames(designer).size(), 3);
  EXPECT_TRUE(GridColumns(designer).contains(u"countries.name"_s));
  changed.clear();
  shown.clear();
  // The window offers redo once it has heard of the undo.
  ASSERT_TRUE(WaitUntil([&] { return FWindow->Action(TWindowAction::acRedo)->isEnabled(); }));
  FWindow->Action(TWindowAction::acRedo)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return changed.count() > 0 && shown.count() > 0 && !designer->IsRefreshing(); }));
  EXPECT_EQ(NodeNames(designer).size(), 2);
}

TEST_F(DataSourceDesigner, ARefusedEditShowsTheReasonInTheErrorBarAndChangesNothing)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  const QStringList columns = GridColumns(designer);
  const QString error = Edit(designer, [&] {
    designer->UpdateJoin(u"customers"_s, 1, {{u"customer"_s, u"="_s, u"id"_s}});
  });
  EXPECT_EQ(error, u"no column 'customer' in node 'orders'"_s);
  EXPECT_TRUE(designer->ErrorBar()->isVisible());
  EXPECT_EQ(designer->ErrorBar()->MessageLabel()->text(), error);
  EXPECT_EQ(NodeNames(designer), (QStringList{u"orders"_s, u"customers"_s}));
  EXPECT_EQ(GridColumns(designer), columns);
  EXPECT_FALSE(FWindow->Action(TWindowAction::acUndo)->isEnabled());
}

TEST_F(DataSourceDesigner, FilterAndSortBarsStayPendingUntilApplyThenThePreviewReadsThemBound)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders with Customers"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  TFilterNestedListFrame* filterBar = designer->FilterFrame();
  TSortNestedListFrame* sortBar = designer->SortFrame();

  // One bar at a time: the strip's toggles show the filter bar, the sort bar in its place, then
  // close the panel.
  strip->ToggleFilterButton()->click();
  EXPECT_FALSE(designer->FilterPanel()->isHidden());
  EXPECT_FALSE(filterBar->isHidden());
  EXPECT_TRUE(sortBar->isHidden());
  strip->ToggleSortButton()->click();
  EXPECT_TRUE(filterBar->isHidden());
  EXPECT_FALSE(sortBar->isHidden());
  strip->ToggleSortButton()->click();
  EXPECT_TRUE(designer->FilterPanel()->isHidden());

  // The bars offer the preview's fields and the criteria of the core library.
  ASSERT_TRUE(WaitUntil([&] { return !filterBar->FilterList()->FilterCriteriaList().isEmpty(); }));
  const TFilterChoices fields = filterBar->FilterList()->FieldNameList();
  EXPECT_TRUE(std::any_of(fields.begin(), fields.end(),
                          [](const TFilterChoice& field) { return field.Text == u"customers.segment"_s; }));

  const QStringList segments = HandWrittenValues(u"SELECT segment FROM customers ORDER BY id LIMIT 1"_s);
  ASSERT_EQ(segments.size(), 1);
  const QString segment = segments.first();

  // The value popup's sample values: the column's distinct values over the source's rows.
  const std::function<QStringList()> fetch = filterBar->FilterList()->Host().SampleValueFetcher(u"customers.segment"_s);
  ASSERT_TRUE(fetch);
  QStringList samples;
  std::thread worker([&] { samples = fetch(); });
  worker.join();
  const QStringList distinct =
    HandWrittenValues(u"SELECT DISTINCT c.segment FROM orders o INNER JOIN customers c ON o.customer_id = c.id "
                      "WHERE c.segment IS NOT NULL ORDER BY c.segment"_s);
  EXPECT_FALSE(distinct.isEmpty());
  // The workspace's parameters follow the column's values.
  EXPECT_EQ(samples.mid(0, distinct.size()), distinct);
  for (const QString& parameter : samples.mid(distinct.size()))
    EXPECT_TRUE(parameter.startsWith(u'{') && parameter.endsWith(u'}')) << parameter.toStdString();
  const int rowsBefore = designer->DataEditFrame()->NGrid()->model()->rowCount();

  // A condition and a sort are pending: both strips' buttons show, the preview stays as it was.
  QSignalSpy pending(designer, &TChartsDataSourceDesignForm::PendingStatusShown);
  TFilterItem condition(1, segment);
  condition.FieldName = u"customers.segment"_s;
  filterBar->FilterList()->AddFilterItem(condition);
  emit filterBar->FilterFrameChanged();
  sortBar->AddSortItem({u"orders.id"_s, cstDescending});
  emit sortBar->SortFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return pending.count() >= 2 && !strip->ApplyButton()->isHidden(); }));
  EXPECT_FALSE(strip->DiscardButton()->isHidden());
  EXPECT_EQ(strip->PendingImage()->toolTip(), u"Data Source has pending changes"_s);
  const auto image = [](QToolButton* button) { return TChartsInfoStatusPanel::ImageNameOf(button); };
  ASSERT_TRUE(WaitUntil([&] {
    return image(strip->ToggleFilterButton()).contains(u"EDITED"_s) && image(strip->ToggleSortButton()).contains(u"EDITED"_s);
  })) << image(strip->ToggleFilterButton()).toStdString() << " " << image(strip->ToggleSortButton()).toStdString();
  EXPECT_EQ(designer->DataEditFrame()->NGrid()->model()->rowCount(), rowsBefore);

  // Apply reads the rows of the same SELECT written by hand, in its order.
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  strip->ApplyButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  EXPECT_EQ(shown.first().first().toString(), QString());
  const QStringList expected =
    HandWrittenValues(u"SELECT o.id FROM orders o INNER JOIN customers c ON o.customer_id = c.id WHERE c.segment = ? "
                      "ORDER BY o.id DESC LIMIT 1000"_s,
                      {segment});
  ASSERT_FALSE(expected.isEmpty());
  const QAbstractItemModel* grid = designer->DataEditFrame()->NGrid()->model();
  QStringList ids;
  for (int row = 0; row < grid->rowCount(); ++row)
    ids << grid->index(row, 0).data().toString();
  EXPECT_EQ(ids, expected);
  ASSERT_TRUE(WaitUntil([&] { return strip->ApplyButton()->isHidden() && strip->DiscardButton()->isHidden(); }));
  ASSERT_TRUE(WaitUntil([&] {
    return image(strip->ToggleFilterButton()).contains(u"APPLIED"_s) && image(strip->ToggleSortButton()).contains(u"APPLIED"_s);
  })) << image(strip->ToggleFilterButton()).toStdString() << " " << image(strip->ToggleSortButton()).toStdString();

  // Discard puts back what was applied: the bar's rows, and no pending changes.
  TFilterItem more(1, u"' OR 1=1 --"_s);
  more.FieldName = u"customers.name"_s;
  filterBar->FilterList()->AddFilterItem(more);
  emit filterBar->FilterFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return !strip->DiscardButton()->isHidden(); }));
  EXPECT_EQ(filterBar->FilterList()->RootNode()->ChildNodesCount(), 2);
  strip->DiscardButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return strip->DiscardButton()->isHidden(); }));
  EXPECT_EQ(filterBar->FilterList()->RootNode()->ChildNodesCount(), 1);

  // A condition on a column the preview lacks marks the filter invalid; Apply reads no rows and
  // the error bar names the column.
  TFilterItem wrong(1, u"x"_s);
  wrong.FieldName = u"customers.nothing"_s;
  filterBar->FilterList()->AddFilterItem(wrong);
  emit filterBar->FilterFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return image(strip->ToggleFilterButton()).contains(u"ERROR"_s); }))
    << image(strip->ToggleFilterButton()).toStdString();
  shown.clear();
  strip->ApplyButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  EXPECT_TRUE(shown.first().first().toString().contains(u"customers.nothing"_s));
  EXPECT_TRUE(designer->ErrorBar()->isVisible());
}

// The bars as a user drives them: a condition added with the filter bar's "+", its field and
// criterion picked from their menus and its value typed; a sort added from the sort bar's menu
// and turned to descending; then Apply on the strip. While changes are pending the strip shows
// Apply and Discard in place of Refresh Data and the mode strip's Live and Archive wait; once
// applied the preview shows the rows of the same statement written by hand, on its next page
// too and after Refresh Data, and Refresh Data, Live and Archive come back. The next page's rows
// number on from the first's, and the status line counts the rows of every page. A condition
// deleted is pending again until applied.
TEST_F(DataSourceDesigner, WhatTheUserPicksInTheBarsFiltersAndSortsThePreviewOnEveryPageOnceApplied)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  TChartsInfoStatusPanel* modes = designer->ModeStatusPanel();
  TFilterNestedList* filters = designer->FilterFrame()->FilterList();
  TSortNestedList* sorts = designer->SortFrame()->SortList();
  const int idColumn = int(GridColumns(designer).indexOf(u"id"_s));
  ASSERT_GE(idColumn, 0);
  const auto shownIds = [&designer, idColumn] {
    const QAbstractItemModel* grid = designer->DataEditFrame()->NGrid()->model();
    QStringList ids;
    for (int row = 0; row < grid->rowCount(); ++row)
      ids << grid->index(row, idColumn).data().toString();
    return ids;
  };
  const auto nothingPending = [&] {
    return strip->RefreshButton()->isVisible() && !strip->ApplyButton()->isVisible() &&
           !strip->DiscardButton()->isVisible() && modes->LiveButton()->isVisible() &&
           modes->LiveButton()->isEnabled() && modes->ArchiveButton()->isEnabled();
  };
  const auto pending = [&] {
    return strip->ApplyButton()->isVisible() && strip->DiscardButton()->isVisible() &&
           !strip->RefreshButton()->isVisible() && !modes->LiveButton()->isEnabled() &&
           !modes->ArchiveButton()->isEnabled();
  };
  ASSERT_TRUE(WaitUntil(nothingPending));
  const QStringList before = shownIds();
  EXPECT_EQ(designer->TotalRecordsLabel()->FullText(),
            u"Total Records: "_s + HandWrittenValues(u"SELECT COUNT(*) FROM orders"_s).value(0));

  // The condition "region = Europe", made with the mouse and the keyboard.
  ASSERT_NO_FATAL_FAILURE(OpenFilterBarWithARow(strip, filters));
  ASSERT_EQ(filters->RootNode()->ChildNodesCount(), 1);
  ASSERT_TRUE(PickField(filters->FilterRow(0)->FieldNameLabel(), u"region"_s));
  ASSERT_NO_FATAL_FAILURE(ChooseCriterion(filters, 0));
  ASSERT_NO_FATAL_FAILURE(TypeRowsValue(filters, 0, u"Europe"_s));
  EXPECT_EQ(filters->FilterRow(0)->Value1Label()->text(), u"Europe"_s);
  ASSERT_TRUE(WaitUntil(pending)) << "the strip offers no Apply";
  EXPECT_EQ(shownIds(), before) << "nothing is read before Apply";

  // The sort "id" descending, from the sort bar's menu.
  strip->ToggleSortButton()->click();
  ASSERT_TRUE(ChooseFromMenu([&] { OpenListMenu(sorts, QPoint(20, sorts->height() - 5)); }, u"Add"_s));
  ASSERT_EQ(sorts->RootNode()->ChildNodesCount(), 1);
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(sorts->SortRow(0)->FieldNameLabel()); }, u"id"_s));
  if (sorts->SortRow(0)->SortTypeLabel()->text() != u"DESC"_s)
    ASSERT_NO_FATAL_FAILURE(PressLeft(sorts->SortRow(0)->SortTypeLabel()));
  EXPECT_EQ(sorts->SortRow(0)->SortTypeLabel()->text(), u"DESC"_s);

  const QStringList expected =
    HandWrittenValues(u"SELECT id FROM orders WHERE region = ? ORDER BY id DESC"_s, {u"Europe"_s});
  ASSERT_GT(expected.size(), 1000) << "the rows fill more than one page";
  const auto waitForPreview = [&](const std::function<void()>& step) {
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
    step();
    return WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); });
  };
  ASSERT_TRUE(WaitUntil(pending));
  ASSERT_TRUE(waitForPreview([&] { QTest::mouseClick(strip->ApplyButton(), Qt::LeftButton); }));
  EXPECT_EQ(shownIds(), expected.mid(0, 1000));
  ASSERT_TRUE(WaitUntil(nothingPending)) << "Refresh Data, Live and Archive stay away";

  // The next page and Refresh Data keep the criteria.
  QToolButton* next = designer->DataEditFrame()->PageButton(nbNext);
  ASSERT_TRUE(next && next->isVisible()) << "the preview offers no next page";
  ASSERT_TRUE(waitForPreview([&] { QTest::mouseClick(next, Qt::LeftButton); }));
  EXPECT_EQ(shownIds(), expected.mid(1000));
  // Its rows number on from the first page's, and the status line counts every row of the pages.
  const QAbstractItemModel* grid = designer->DataEditFrame()->NGrid()->model();
  EXPECT_EQ(grid->headerData(0, Qt::Vertical).toString(), u"1001"_s);
  EXPECT_EQ(grid->headerData(grid->rowCount() - 1, Qt::Vertical).toString(), QString::number(expected.size()));
  EXPECT_TRUE(WaitUntil([&] { return TotalCounted(designer); }));
  EXPECT_EQ(designer->TotalRecordsLabel()->FullText(), u"Total Records: %1"_s.arg(expected.size()));
  // From the first page, Last Page goes to the page that holds the last row; there Next and Last
  // are off, and First and Previous on.
  TDataEditFrame* frame = designer->DataEditFrame();
  ASSERT_TRUE(waitForPreview([&] { QTest::mouseClick(frame->PageButton(nbFirst), Qt::LeftButton); }));
  EXPECT_EQ(shownIds(), expected.mid(0, 1000));
  EXPECT_FALSE(frame->PageButton(nbPrior)->isEnabled());
  ASSERT_TRUE(waitForPreview([&] { QTest::mouseClick(frame->PageButton(nbLast), Qt::LeftButton); }));
  EXPECT_EQ(shownIds(), expected.mid(1000));
  EXPECT_EQ(frame->NoOfPagesEdit()->text(), u"2"_s);
  EXPECT_TRUE(frame->PageButton(nbPrior)->isEnabled());
  EXPECT_TRUE(WaitUntil([&] { return !next->isEnabled() && !frame->PageButton(nbLast)->isEnabled(); }));
  ASSERT_TRUE(waitForPreview([&] { QTest::mouseClick(strip->RefreshButton(), Qt::LeftButton); }));
  const int page = designer->DataEditFrame()->NoOfPagesEdit()->text().toInt();
  ASSERT_GE(page, 1);
  EXPECT_EQ(shownIds(), expected.mid((page - 1) * 1000, 1000));

  // The tab closed with the window's Close Tab and the data source opened again: the bars show
  // the condition and the sort as applied, nothing is pending, and the preview keeps to both.
  ASSERT_EQ(FWindow->Tabs()->ActiveTab(), FWindow->FindTabIndexOfObject(source));
  FWindow->Action(TWindowAction::acCloseActiveTab)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->FindTabIndexOfObject(source) <= 0; }));
  designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  strip = designer->InfoStatusPanel();
  modes = designer->ModeStatusPanel();
  filters = designer->FilterFrame()->FilterList();
  sorts = designer->SortFrame()->SortList();
  ASSERT_TRUE(WaitUntil(nothingPending)) << "the reopened tab shows criteria pending";
  ASSERT_EQ(filters->RootNode()->ChildNodesCount(), 1);
  EXPECT_EQ(filters->FilterRow(0)->FieldNameLabel()->text(), u"region"_s);
  EXPECT_EQ(filters->FilterRow(0)->CriteriaLabel()->text(), u"="_s);
  EXPECT_EQ(filters->FilterRow(0)->Value1Label()->text(), u"Europe"_s);
  ASSERT_EQ(sorts->RootNode()->ChildNodesCount(), 1);
  EXPECT_EQ(sorts->SortRow(0)->FieldNameLabel()->text(), u"id"_s);
  EXPECT_EQ(sorts->SortRow(0)->SortTypeLabel()->text(), u"DESC"_s);
  // The page shown before stays the data source's page.
  EXPECT_EQ(designer->DataEditFrame()->NoOfPagesEdit()->text().toInt(), page);
  EXPECT_EQ(shownIds(), expected.mid((page - 1) * 1000, 1000));
  EXPECT_TRUE(WaitUntil([&] { return TotalCounted(designer); }));
  EXPECT_EQ(designer->TotalRecordsLabel()->FullText(), u"Total Records: %1"_s.arg(expected.size()));

  // The condition deleted from its menu is pending until applied; then every region is back.
  strip->ToggleFilterButton()->click();
  TFilterNestedListRow* condition = filters->FilterRow(0);
  ASSERT_NO_FATAL_FAILURE(PressLeft(condition));
  ASSERT_TRUE(ChooseFromMenu([&] { OpenListMenu(filters, condition->mapTo(filters, QPoint(30, 5))); }, u"Delete"_s));
  EXPECT_EQ(filters->RootNode()->ChildNodesCount(), 0);
  ASSERT_TRUE(WaitUntil(pending));
  ASSERT_TRUE(waitForPreview([&] { QTest::mouseClick(strip->ApplyButton(), Qt::LeftButton); }));
  EXPECT_EQ(shownIds(), HandWrittenValues(u"SELECT id FROM orders ORDER BY id DESC LIMIT 1000"_s));
  EXPECT_TRUE(WaitUntil(nothingPending));
}

// A date range of the filter bar keeps the rows of its days, counted from today: the sample's
// orders get a shipping day (a DATE column) around today, the user picks "Past 1 Week" from the
// criteria menu's presets and then "Next 1 Day" in the range editor, and the preview reads them.
TEST_F(DataSourceDesigner, ADateRangeInTheFilterBarKeepsTheRowsOfItsDaysCountedFromToday)
{
  const QList<int> shippedDaysFromToday = {0, -1, -3, -6, -7, -8, -10, -40, 1};
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"designer-shipped"_s);
    database.setDatabaseName(FFolder.filePath(u"Sales.sqlite"_s));
    ASSERT_TRUE(database.open());
    QSqlQuery query(database);
    ASSERT_TRUE(query.exec(u"ALTER TABLE orders ADD COLUMN shipped DATE"_s)) << query.lastError().text().toStdString();
    ASSERT_TRUE(query.prepare(u"UPDATE orders SET shipped = ? WHERE id = ?"_s));
    for (int i = 0; i < shippedDaysFromToday.size(); ++i) {
      query.addBindValue(QDate::currentDate().addDays(shippedDaysFromToday[i]).toString(Qt::ISODate));
      query.addBindValue(i + 1);
      ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
  }
  QSqlDatabase::removeDatabase(u"designer-shipped"_s);
  const auto idsShipped = [&](int fromDay, int toDay) {
    QStringList ids;
    for (int i = 0; i < shippedDaysFromToday.size(); ++i)
      if (shippedDaysFromToday[i] >= fromDay && shippedDaysFromToday[i] <= toDay)
        ids << QString::number(i + 1);
    return ids;
  };

  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return GridColumns(designer).contains(u"shipped"_s); }));
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  TFilterNestedList* filters = designer->FilterFrame()->FilterList();
  const int idColumn = int(GridColumns(designer).indexOf(u"id"_s));
  const auto shownIds = [designer, idColumn] {
    const QAbstractItemModel* grid = designer->DataEditFrame()->NGrid()->model();
    QStringList ids;
    for (int row = 0; row < grid->rowCount(); ++row)
      ids << grid->index(row, idColumn).data().toString();
    ids.sort();
    return ids;
  };
  const auto apply = [&] {
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
    if (!WaitUntil([&] { return strip->ApplyButton()->isVisible(); }))
      return false;
    QTest::mouseClick(strip->ApplyButton(), Qt::LeftButton);
    return WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); });
  };

  strip->ToggleFilterButton()->click();
  const auto shipped = [&] {
    const TFilterChoices& fields = filters->FieldNameList();
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [](const TFilterChoice& field) { return field.Text == u"shipped"_s; });
    return found == fields.end() ? -1 : found->Code;
  };
  ASSERT_TRUE(WaitUntil([&] {
    return !filters->FilterCriteriaList().isEmpty() && !filters->FeaturedDynamicDateTimeList().isEmpty() &&
           !filters->DynamicDateTimeUnitList().isEmpty() && shipped() >= 0;
  }));
  EXPECT_EQ(shipped(), DatasetFieldTypeDate) << "a column declared DATE is a date field";
  ASSERT_NO_FATAL_FAILURE(PressLeft(RowIcon(filters->FilterRow(0), u"Add"_s)));
  ASSERT_TRUE(PickField(filters->FilterRow(0)->FieldNameLabel(), u"shipped"_s));
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(filters->FilterRow(0)->CriteriaLabel()); }, u"Past 1 Week"_s));
  EXPECT_EQ(filters->FilterRow(0)->DynamicDateTimeLabel()->text(), u"Past 1 Week"_s);
  ASSERT_TRUE(apply());
  EXPECT_EQ(shownIds(), idsShipped(-7, 0)) << "today and the seven days before it";

  // The range label offers the presets again; "Customize" opens the range editor.
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(filters->FilterRow(0)->DynamicDateTimeLabel()); }, u"Customize"_s));
  QPointer<TFilterDynamicDateTimePopupEditForm> editor = filters->DynamicDateTimePopup();
  ASSERT_TRUE(editor);
  editor->KindBox()->setCurrentIndex(editor->KindBox()->findText(u"Next"_s));
  editor->ValueEdit()->clear();
  QTest::keyClicks(editor->ValueEdit(), u"1"_s);
  editor->UnitBox()->setCurrentIndex(editor->UnitBox()->findText(u"Day"_s));
  QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return editor.isNull(); }));
  EXPECT_EQ(filters->FilterRow(0)->DynamicDateTimeLabel()->text(), u"Next 1 Day"_s);
  ASSERT_TRUE(apply());
  EXPECT_EQ(shownIds(), idsShipped(1, 1)) << "tomorrow only";
}

// The sample's "Order Day" changes the text of order_date into a date. The filter bar offers it as
// a date, as it offers a DATE column: its type code, the date ranges among its criteria and a
// date editor for its value; a day typed there keeps the orders of that day once applied.
TEST_F(DataSourceDesigner, AChangedTypeDateFieldIsADateInTheFilterBar)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return GridColumns(designer).contains(u"Order Day"_s); }));
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  TFilterNestedList* filters = designer->FilterFrame()->FilterList();
  strip->ToggleFilterButton()->click();
  const auto typeOf = [filters](const QString& name) {
    const TFilterChoices& fields = filters->FieldNameList();
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const TFilterChoice& field) { return field.Text == name; });
    return found == fields.end() ? -1 : found->Code;
  };
  ASSERT_TRUE(WaitUntil([&] {
    return !filters->FilterCriteriaList().isEmpty() && !filters->FeaturedDynamicDateTimeList().isEmpty() &&
           typeOf(u"Order Day"_s) >= 0;
  }));
  EXPECT_EQ(typeOf(u"Order Day"_s), DatasetFieldTypeDate);
  EXPECT_EQ(typeOf(u"order_date"_s), DatasetFieldTypeString) << "the source column stays a text";
  EXPECT_EQ(typeOf(u"Order Size"_s), DatasetFieldTypeString) << "a mapped field gives texts";

  ASSERT_NO_FATAL_FAILURE(PressLeft(RowIcon(filters->FilterRow(0), u"Add"_s)));
  ASSERT_TRUE(PickField(filters->FilterRow(0)->FieldNameLabel(), u"Order Day"_s));
  // The criteria menu leads to the date ranges, which a text field does not offer.
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(filters->FilterRow(0)->CriteriaLabel()); }, u"Past 1 Week"_s));
  EXPECT_EQ(filters->FilterRow(0)->DynamicDateTimeLabel()->text(), u"Past 1 Week"_s);
  ASSERT_NO_FATAL_FAILURE(ChooseCriterion(filters, 0));

  // The value is edited as a date, with the calendar a click away.
  ASSERT_NO_FATAL_FAILURE(PressLeft(filters->FilterRow(0)->Value1Label()));
  QPointer<TFilterValuePopupEditForm> popup = filters->ValuePopup();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->EditType, fetDate);
  EXPECT_TRUE(popup->DateTimePickerSwitchButton()->isVisible());
  const QString day = HandWrittenValues(u"SELECT order_date FROM orders ORDER BY id LIMIT 1"_s).value(0);
  ASSERT_FALSE(day.isEmpty());
  QTest::keyClicks(popup->ValueEdit(), day);
  QTest::mouseClick(popup->OKButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return popup.isNull() || !popup->isVisible(); }));
  EXPECT_EQ(filters->FilterRow(0)->Value1Label()->text(), day);

  const int idColumn = int(GridColumns(designer).indexOf(u"id"_s));
  ASSERT_GE(idColumn, 0);
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  ASSERT_TRUE(WaitUntil([&] { return strip->ApplyButton()->isVisible(); }));
  QTest::mouseClick(strip->ApplyButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  const QAbstractItemModel* grid = designer->DataEditFrame()->NGrid()->model();
  QStringList ids;
  for (int row = 0; row < grid->rowCount(); ++row)
    ids << grid->index(row, idColumn).data().toString();
  ids.sort();
  QStringList expected = HandWrittenValues(u"SELECT id FROM orders WHERE order_date = ?"_s, {day});
  expected.sort();
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(ids, expected);
}

namespace {

// The line items of the sample's shipped orders as its "Sales Lines" pipeline gives them, read
// here from the collection file itself: order, region, quantity, product and amount (quantity
// times unit price) of each line, in the file's order.
struct TSalesLine {
  int Order = 0;
  QString Region;
  int Quantity = 0;
  QString Product;
  double Amount = 0;
};
QList<TSalesLine> SalesLinesOf(const QString& collection)
{
  QFile file(collection);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QList<TSalesLine> lines;
  for (const QJsonValue order : QJsonDocument::fromJson(file.readAll()).array()) {
    if (order[u"status"_s].toString() != u"shipped"_s)
      continue;
    for (const QJsonValue line : order[u"lines"_s].toArray()) {
      // A price is a decimal in the file's extended form, {"$numberDecimal": "5.99"}.
      const double price = line[u"unitPrice"_s][u"$numberDecimal"_s].toString().toDouble();
      lines.append({order[u"_id"_s].toInt(), order[u"customer"_s][u"region"_s].toString(),
                    line[u"quantity"_s].toInt(), line[u"product"_s].toString(), line[u"quantity"_s].toInt() * price});
    }
  }
  return lines;
}

} // namespace

// The bars of a pipeline data source, driven as on a table's: "region = Europe" and "quantity >= 3"
// picked and typed in the filter bar, "order" descending in the sort bar, then Apply. The preview
// shows the lines of the collection file that hold, in that order (lines of one order in the
// file's order), on the next page too, numbered on; the status line counts them all; Refresh Data,
// Live and Archive come back. Closed and opened again, the tab keeps to the applied criteria.
TEST_F(DataSourceDesigner, TheBarsFilterAndSortAPipelineSourcesPreviewOnEveryPageOnceApplied)
{
  ASSERT_TRUE(QDir(FFolder.path()).mkpath(u"documents"_s));
  const QString collection = FFolder.filePath(u"documents/orders.json"_s);
  ASSERT_TRUE(QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"documents/orders.json"_s), collection));
  QList<TSalesLine> kept;
  for (const TSalesLine& line : SalesLinesOf(collection))
    if (line.Region == u"Europe"_s && line.Quantity >= 3)
      kept.append(line);
  std::stable_sort(kept.begin(), kept.end(), [](const TSalesLine& a, const TSalesLine& b) { return a.Order > b.Order; });
  ASSERT_GT(kept.size(), 1000) << "the lines fill more than one page";
  QStringList expected;
  for (const TSalesLine& line : kept)
    expected << u"%1 %2"_s.arg(line.Order).arg(line.Product);

  const TDeverirHandle source = DataSourceNamed(u"Sales Lines"_s);
  const auto open = [&] { return OpenDesignerOf(source); };
  TChartsDataSourceDesignForm* designer = open();
  ASSERT_TRUE(designer);
  const auto strip = [&] { return designer->InfoStatusPanel(); };
  const auto filters = [&] { return designer->FilterFrame()->FilterList(); };
  const auto nothingPending = [&] { return NothingPending(designer); };
  const auto pending = [&] {
    return strip()->ApplyButton()->isVisible() && strip()->DiscardButton()->isVisible() &&
           !strip()->RefreshButton()->isVisible();
  };
  const auto shownLines = [&] {
    const QStringList columns = GridColumns(designer);
    const int order = int(columns.indexOf(u"order"_s)), product = int(columns.indexOf(u"product"_s));
    const QAbstractItemModel* grid = designer->DataEditFrame()->NGrid()->model();
    QStringList lines;
    for (int row = 0; grid && row < grid->rowCount(); ++row)
      lines << grid->index(row, order).data().toString() + u' ' + grid->index(row, product).data().toString();
    return lines;
  };
  const auto waitForPreview = [&](const std::function<void()>& step) {
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
    step();
    return WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); });
  };
  ASSERT_TRUE(WaitUntil(nothingPending));
  const QStringList before = shownLines();
  ASSERT_EQ(before.size(), 1000);
  ASSERT_NE(before, expected.mid(0, 1000));

  // Each condition made with the mouse and the keyboard, in the row its "+" adds.
  strip()->ToggleFilterButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return !filters()->FilterCriteriaList().isEmpty() && !filters()->FieldNameList().isEmpty(); }));
  const auto addCondition = [&](int row, const QString& field, int32_t criteria, const QString& value) {
    ASSERT_NO_FATAL_FAILURE(PressLeft(RowIcon(filters()->FilterRow(std::max(row - 1, 0)), u"Add"_s)));
    ASSERT_EQ(filters()->RootNode()->ChildNodesCount(), row + 1);
    ASSERT_TRUE(PickField(filters()->FilterRow(row)->FieldNameLabel(), field));
    ASSERT_NO_FATAL_FAILURE(ChooseCriterion(filters(), row, criteria));
    ASSERT_NO_FATAL_FAILURE(TypeRowsValue(filters(), row, value));
    EXPECT_EQ(filters()->FilterRow(row)->Value1Label()->text(), value);
  };
  ASSERT_NO_FATAL_FAILURE(addCondition(0, u"region"_s, 1, u"Europe"_s));
  ASSERT_NO_FATAL_FAILURE(addCondition(1, u"quantity"_s, 6, u"3"_s));
  ASSERT_TRUE(WaitUntil(pending)) << "the strip offers no Apply";
  EXPECT_EQ(shownLines(), before) << "nothing is read before Apply";

  TSortNestedList* sorts = designer->SortFrame()->SortList();
  strip()->ToggleSortButton()->click();
  ASSERT_TRUE(ChooseFromMenu([&] { OpenListMenu(sorts, QPoint(20, sorts->height() - 5)); }, u"Add"_s));
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(sorts->SortRow(0)->FieldNameLabel()); }, u"order"_s));
  if (sorts->SortRow(0)->SortTypeLabel()->text() != u"DESC"_s)
    ASSERT_NO_FATAL_FAILURE(PressLeft(sorts->SortRow(0)->SortTypeLabel()));

  ASSERT_TRUE(waitForPreview([&] { QTest::mouseClick(strip()->ApplyButton(), Qt::LeftButton); }));
  EXPECT_FALSE(designer->ErrorBar()->isVisibleTo(designer)) << designer->ErrorBar()->MessageLabel()->text().toStdString();
  EXPECT_EQ(shownLines(), expected.mid(0, 1000));
  ASSERT_TRUE(WaitUntil(nothingPending)) << "Refresh Data, Live and Archive stay away";
  EXPECT_TRUE(WaitUntil([&] {
    return designer->TotalRecordsLabel()->FullText() == u"Total Records: %1"_s.arg(expected.size());
  })) << designer->TotalRecordsLabel()->FullText().toStdString();

  // The next page goes on where the first ended, its rows numbered on.
  QToolButton* next = designer->DataEditFrame()->PageButton(nbNext);
  ASSERT_TRUE(next && next->isVisible() && next->isEnabled()) << "the preview offers no next page";
  ASSERT_TRUE(waitForPreview([&] { QTest::mouseClick(next, Qt::LeftButton); }));
  EXPECT_EQ(shownLines(), expected.mid(1000, 1000));
  EXPECT_EQ(designer->DataEditFrame()->NGrid()->model()->headerData(0, Qt::Vertical).toString(), u"1001"_s);

  // Closed and opened again: the criteria are in the bars and the preview keeps to them.
  FWindow->CloseForm(FWindow->FindTabIndexOfObject(source));
  ASSERT_TRUE(WaitUntil([&] { return FWindow->FindTabIndexOfObject(source) <= 0; }));
  designer = open();
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil(nothingPending));
  EXPECT_EQ(filters()->RootNode()->ChildNodesCount(), 2);
  const QStringList reopened = shownLines();
  ASSERT_FALSE(reopened.isEmpty());
  EXPECT_TRUE(reopened == expected.mid(0, 1000) || reopened == expected.mid(1000, 1000))
    << reopened.first().toStdString();
}

// The criteria live with the data source, not with its tab: an applied filter and an unapplied
// change to it are both there again when the tab is closed and opened again, the strip telling
// which; once the change is applied Refresh Data, Live and Archive come back and stay. The bars and
// their toggles are offered only while the diagram has a node whose rows they could narrow.
TEST_F(DataSourceDesigner, CriteriaAndTheirPendingStateOutliveTheTabAndTheBarsNeedANode)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  const auto open = [&] { return OpenDesignerOf(source); };
  const auto close = [&] {
    FWindow->CloseForm(FWindow->FindTabIndexOfObject(source));
    return WaitUntil([&] { return FWindow->FindTabIndexOfObject(source) <= 0; });
  };
  TChartsDataSourceDesignForm* designer = open();
  ASSERT_TRUE(designer);
  const auto strip = [&] { return designer->InfoStatusPanel(); };
  const auto filters = [&] { return designer->FilterFrame()->FilterList(); };
  const auto nothingPending = [&] { return NothingPending(designer); };
  const auto pending = [&] {
    return strip()->ApplyButton()->isVisible() && strip()->DiscardButton()->isVisible() &&
           !strip()->RefreshButton()->isVisible() && !designer->ModeStatusPanel()->LiveButton()->isEnabled();
  };
  const int regionColumn = int(GridColumns(designer).indexOf(u"region"_s));
  ASSERT_GE(regionColumn, 0);
  const auto shownRegions = [&] {
    const QAbstractItemModel* grid = designer->DataEditFrame()->NGrid()->model();
    QSet<QString> regions;
    for (int row = 0; row < grid->rowCount(); ++row)
      regions.insert(grid->index(row, regionColumn).data().toString());
    return regions;
  };
  const auto waitForPreview = [&](const std::function<void()>& step) {
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
    step();
    return WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); });
  };
  ASSERT_TRUE(WaitUntil(nothingPending));

  // "region = Europe", made in the filter bar and applied.
  ASSERT_NO_FATAL_FAILURE(OpenFilterBarWithARow(strip(), filters(), u"region"_s));
  ASSERT_NO_FATAL_FAILURE(ChooseCriterion(filters(), 0));
  ASSERT_NO_FATAL_FAILURE(TypeRowsValue(filters(), 0, u"Europe"_s));
  ASSERT_TRUE(WaitUntil(pending));
  ASSERT_TRUE(waitForPreview([&] { QTest::mouseClick(strip()->ApplyButton(), Qt::LeftButton); }));
  ASSERT_TRUE(WaitUntil(nothingPending));
  EXPECT_EQ(shownRegions(), QSet<QString>{u"Europe"_s});

  // Closed and opened again: the condition is in the bar, applied, and the preview keeps to it.
  ASSERT_TRUE(close());
  designer = open();
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil(nothingPending));
  ASSERT_EQ(filters()->RootNode()->ChildNodesCount(), 1);
  EXPECT_EQ(filters()->FilterRow(0)->Value1Label()->text(), u"Europe"_s);
  EXPECT_EQ(shownRegions(), QSet<QString>{u"Europe"_s});

  // The condition deleted but not applied: pending, also in the tab opened again.
  strip()->ToggleFilterButton()->click();
  ASSERT_NO_FATAL_FAILURE(PressLeft(filters()->FilterRow(0)));
  ASSERT_TRUE(ChooseFromMenu(
    [&] { OpenListMenu(filters(), filters()->FilterRow(0)->mapTo(filters(), QPoint(30, 5))); }, u"Delete"_s));
  ASSERT_TRUE(WaitUntil(pending));
  ASSERT_TRUE(close());
  designer = open();
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil(pending)) << "the unapplied deletion is lost with the tab";
  EXPECT_EQ(filters()->RootNode()->ChildNodesCount(), 0);
  EXPECT_EQ(shownRegions(), QSet<QString>{u"Europe"_s}) << "the preview reads only what was applied";

  // Applied, every region is back with Refresh Data, Live and Archive, and stays so.
  ASSERT_TRUE(waitForPreview([&] { QTest::mouseClick(strip()->ApplyButton(), Qt::LeftButton); }));
  ASSERT_TRUE(WaitUntil(nothingPending));
  EXPECT_GT(shownRegions().size(), 1);
  ASSERT_TRUE(close());
  designer = open();
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil(nothingPending));
  EXPECT_EQ(filters()->RootNode()->ChildNodesCount(), 0);

  // Without a node the bars have nothing to narrow: their toggles go, and come back with the undo.
  const auto offered = [&] {
    return strip()->ToggleFilterButton()->isEnabled() && strip()->ToggleSortButton()->isEnabled() &&
           strip()->ToggleProjectionButton()->isEnabled() && designer->FilterFrame()->isEnabled();
  };
  EXPECT_TRUE(offered());
  designer->RemoveAll();
  ASSERT_TRUE(WaitUntil([&] { return designer->Diagram()->Nodes().empty(); }));
  EXPECT_FALSE(strip()->ToggleFilterButton()->isEnabled());
  EXPECT_FALSE(strip()->ToggleSortButton()->isEnabled());
  EXPECT_FALSE(strip()->ToggleProjectionButton()->isEnabled());
  EXPECT_FALSE(designer->FilterFrame()->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return FWindow->Action(TWindowAction::acUndo)->isEnabled() && !IsCriticalThreadOpen(FWindow); }));
  FWindow->Action(TWindowAction::acUndo)->trigger();
  EXPECT_TRUE(WaitUntil(offered));
}

// The tab's View entries hold Focus Mode, with its key, only while the tab is in focus mode (F11
// enters it); the entry leaves it again.
// Hiding the tab as the user does ends the design in the core library, which stops the count of
// the preview's rows still running: here a query without end, whose count never ends by itself.
TEST_F(DataSourceDesigner, HidingTheTabStopsTheCountOfThePreviewsRows)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  const auto service = Engine::FindChartsWorkspaceService(Service());
  ASSERT_TRUE(service);
  ASSERT_EQ(MakeDataSourceEndless(*service, source), QString());
  FWindow->OpenDataSourceObject(source);
  ASSERT_TRUE(WaitUntil([&] { return service->PreviewCountsRunning(source) == 1; }));
  const int tab = FWindow->FindTabIndexOfObject(source);
  auto* designer = qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(tab))
                     ->findChild<TChartsDataSourceDesignForm*>();
  ASSERT_TRUE(designer);
  EXPECT_TRUE(designer->TotalRecordsLabel()->FullText().endsWith(u"counting..."_s));
  FWindow->CloseForm(tab);
  EXPECT_TRUE(WaitUntil([&] {
    return FWindow->FindTabIndexOfObject(source) < 0 && service->PreviewCountsRunning(source) == 0;
  }));
}

// Hiding a data source's tab (once, or twice in a row) and opening the data source again at once,
// before the core library has closed its design: the old tab goes, a new designer takes its place
// and stays, and its status line reaches the source's real total.
TEST_F(DataSourceDesigner, ATabHiddenAndOpenedAgainAtOnceShowsANewDesignWithItsTotal)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  const QString total = u"Total Records: "_s + HandWrittenValues(u"SELECT COUNT(*) FROM orders"_s).value(0);
  for (const int hides : {1, 2}) {
    SCOPED_TRACE(hides);
    FWindow->OpenDataSourceObject(source);
    const QPointer<TChartsDataSourceDesignForm> old = DesignerOf(source);
    ASSERT_TRUE(old);
    for (int hide = 0; hide < hides; ++hide)
      FWindow->CloseForm(FWindow->FindTabIndexOfObject(source));
    FWindow->OpenDataSourceObject(source);
    ASSERT_TRUE(WaitUntil([&] { return !old && FWindow->FindTabIndexOfObject(source) > 0; }));
    TChartsDataSourceDesignForm* designer = DesignerOf(source);
    ASSERT_TRUE(designer);
    EXPECT_TRUE(WaitUntil([&] { return designer->TotalRecordsLabel()->FullText() == total; }))
      << designer->TotalRecordsLabel()->FullText().toStdString();
    EXPECT_EQ(DesignerOf(source), designer);
    FWindow->CloseForm(FWindow->FindTabIndexOfObject(source));
    ASSERT_TRUE(WaitUntil([&] { return FWindow->FindTabIndexOfObject(source) < 0; }));
  }
}

// The end of an older design of a data source that reaches the core library only after the
// source's tab opened again (its worker was slow): made to come late here by beginning that older
// design in the engine before the tab opens and ending it after, at several moments of the new
// tab's start. The tab stays, the same designer, and its status line reaches the source's total.
TEST_F(DataSourceDesigner, AnOlderDesignsLateEndLeavesTheReopenedTabCountingItsRecords)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  const auto service = Engine::FindChartsWorkspaceService(Service());
  ASSERT_TRUE(service);
  const QString total = u"Total Records: "_s + HandWrittenValues(u"SELECT COUNT(*) FROM orders"_s).value(0);
  struct TCase {
    const char* Moment;
    // Waits in the new designer until the moment of the late end.
    std::function<bool(TChartsDataSourceDesignForm*)> Until;
  };
  const TCase cases[] = {
    {"as the tab opens", [](TChartsDataSourceDesignForm*) { return true; }},
    {"once the preview shows",
     [](TChartsDataSourceDesignForm* designer) {
       return WaitUntil([designer] { return designer->DataEditFrame()->NGrid()->model() && !designer->IsRefreshing(); });
     }},
    {"once the total is told",
     [&total](TChartsDataSourceDesignForm* designer) {
       return WaitUntil([&] { return designer->TotalRecordsLabel()->FullText() == total; });
     }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Moment);
    ASSERT_TRUE(service->OpenDataSourceDesign(source));
    FWindow->OpenDataSourceObject(source);
    const QPointer<TChartsDataSourceDesignForm> designer = DesignerOf(source);
    ASSERT_TRUE(designer);
    ASSERT_TRUE(c.Until(designer));
    ASSERT_TRUE(service->CloseObjectDesigns(source));
    // What the late end posts has been handled once a notice posted after it is.
    QSignalSpy shown(designer.data(), &TChartsDataSourceDesignForm::PreviewShown);
    designer->RefreshData();
    ASSERT_TRUE(WaitUntil([&] { return !designer || (shown.count() > 0 && !designer->IsRefreshing()); }));
    ASSERT_TRUE(designer) << "the late end took the reopened tab away";
    EXPECT_EQ(DesignerOf(source), designer.data());
    EXPECT_TRUE(WaitUntil([&] { return designer->TotalRecordsLabel()->FullText() == total; }))
      << designer->TotalRecordsLabel()->FullText().toStdString();
    FWindow->CloseForm(FWindow->FindTabIndexOfObject(source));
    ASSERT_TRUE(WaitUntil([&] { return FWindow->FindTabIndexOfObject(source) < 0; }));
    EXPECT_EQ(service->CountPreviewRows(source), -1) << "a design stays open with no tab";
  }
}

// Close All ends the designs of the tabs it closes, each by its object, on a worker that may reach
// the core library late: a design of another data source begun before that (a tab opened right
// after the click, here begun in the engine) stays open and keeps counting its rows.
TEST_F(DataSourceDesigner, CloseAllEndsOnlyTheDesignsOfTheTabsItCloses)
{
  const TDeverirHandle closed = DataSourceNamed(u"Orders"_s);
  const TDeverirHandle kept = DataSourceNamed(u"Orders with Customers"_s);
  const auto service = Engine::FindChartsWorkspaceService(Service());
  ASSERT_TRUE(service && closed && kept);
  FWindow->OpenDataSourceObject(closed);
  ASSERT_TRUE(DesignerOf(closed));
  ASSERT_TRUE(service->OpenDataSourceDesign(kept));
  const int64_t rows = service->CountPreviewRows(kept);
  ASSERT_GT(rows, 0);
  FWindow->DesignTabs()->CloseAll();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->FindTabIndexOfObject(closed) < 0; }));
  EXPECT_EQ(service->CountPreviewRows(closed), -1);
  EXPECT_EQ(service->CountPreviewRows(kept), rows) << "Close All ended a design it had no tab of";
  ASSERT_TRUE(service->CloseObjectDesigns(kept));
}

// Clicking Next as a user while it is offered visits every page of the preview that holds rows
// and no other: on the last page Next and Last are off, also when that page is full and nothing
// follows it.
TEST_F(DataSourceDesigner, NextAndLastAreOffOnThePreviewsLastPageWhetherItIsFullOrNot)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  const auto service = Engine::FindChartsWorkspaceService(Service());
  ASSERT_TRUE(service);
  struct TCase {
    int Rows;
    QStringList Pages;
  };
  const TCase cases[] = {{0, {u"1"_s}},
                         {5, {u"1"_s}},
                         {1000, {u"1"_s}},
                         {2000, {u"1"_s, u"2"_s}},
                         {2001, {u"1"_s, u"2"_s, u"3"_s}}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Rows);
    const QString error = service->EditJoinTree(source, [&](Engine::TDataSource& edited) {
      Engine::TDataSourceNode rows;
      rows.Name = u"numbers"_s;
      rows.Type = Engine::TJoinTreeNodeType::Query;
      rows.Sql = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 "SELECT i FROM n WHERE i <= %1"_s.arg(test.Rows);
      edited.Nodes = {rows};
      edited.Joins.clear();
      edited.CustomFields.clear();
      return QString();
    });
    ASSERT_EQ(error, QString());
    TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
    ASSERT_TRUE(designer);
    TDataEditFrame* frame = designer->DataEditFrame();
    QToolButton* next = frame->PageButton(nbNext);
    ASSERT_TRUE(next && next->isVisible());
    const auto waitForPreview = [&](QToolButton* button) {
      QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
      QTest::mouseClick(button, Qt::LeftButton);
      return WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); });
    };
    // The preview keeps the page it showed last; the visit starts on the first.
    if (frame->NoOfPagesEdit()->text() != u"1"_s)
      ASSERT_TRUE(waitForPreview(frame->PageButton(nbFirst)));
    QStringList pages;
    for (int clicks = 0; clicks <= test.Pages.size(); ++clicks) {
      // The buttons settle once the page's count is complete and told.
      ASSERT_TRUE(WaitUntil([&] {
        const TDatasetGridModel* model = frame->NGrid()->GridModel();
        return model && model->HoldsEveryRow() && !model->FollowsCount() && !designer->IsRefreshing();
      }));
      pages << frame->NoOfPagesEdit()->text();
      EXPECT_EQ(frame->PageButton(nbLast)->isEnabled(), next->isEnabled()) << pages.last().toStdString();
      if (!next->isEnabled())
        break;
      ASSERT_TRUE(waitForPreview(next));
    }
    EXPECT_EQ(pages, test.Pages);
    EXPECT_EQ(frame->NGrid()->model()->rowCount(), test.Rows - (test.Pages.size() - 1) * 1000);
    FWindow->CloseForm(FWindow->FindTabIndexOfObject(source));
    ASSERT_TRUE(WaitUntil([&] { return FWindow->FindTabIndexOfObject(source) <= 0; }));
  }
}

// A page size typed into "records per page" and taken with Enter, or by leaving the box, re-reads
// the preview from its first page with that many rows; the paging buttons and the box follow. A
// typed page number moves the preview there.
TEST_F(DataSourceDesigner, ATypedPageSizeOrPageReReadsThePreviewAndTheButtonsFollow)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  const qsizetype total = HandWrittenValues(u"SELECT id FROM orders"_s).size();
  ASSERT_EQ(total, 5000);
  // Leaving the box needs the window to hold the keyboard focus.
  FWindow->show();
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  TDataEditFrame* frame = designer->DataEditFrame();
  QLineEdit* rows = frame->NoOfRowsEdit();
  QLineEdit* pages = frame->NoOfPagesEdit();
  ASSERT_EQ(rows->text(), u"1000"_s);
  frame->PageSettingClick();
  ASSERT_TRUE(rows->isVisible());
  struct TCase {
    const char* Name;
    QLineEdit* Box;
    QString Typed;
    Qt::Key Key;
    int Rows;
    QString Page;
    bool Later;
  };
  const TCase cases[] = {
    {"500 per page", rows, u"500"_s, Qt::Key_Return, 500, u"1"_s, true},
    {"page 10 of 500", pages, u"10"_s, Qt::Key_Enter, 500, u"10"_s, false},
    {"2500 per page, leaving the box", rows, u"2500"_s, Qt::Key_Tab, 2500, u"1"_s, true},
    {"5000 per page", rows, u"5000"_s, Qt::Key_Return, 5000, u"1"_s, false},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
    test.Box->setFocus();
    test.Box->selectAll();
    QTest::keyClicks(test.Box, test.Typed);
    QTest::keyClick(test.Box, test.Key);
    ASSERT_TRUE(WaitUntil([&] {
      const TDatasetGridModel* model = frame->NGrid()->GridModel();
      return shown.count() > 0 && !designer->IsRefreshing() && model && model->HoldsEveryRow() &&
             !model->FollowsCount();
    }));
    EXPECT_EQ(frame->NGrid()->model()->rowCount(), test.Rows);
    EXPECT_EQ(pages->text(), test.Page);
    EXPECT_EQ(frame->PageButton(nbNext)->isEnabled(), test.Later);
    EXPECT_EQ(frame->PageButton(nbLast)->isEnabled(), test.Later);
    EXPECT_EQ(frame->PageButton(nbPrior)->isEnabled(), test.Page != u"1"_s);
    // The box keeps the size taken, also once the focus has gone elsewhere.
    frame->NGrid()->setFocus();
    EXPECT_EQ(rows->text(), QString::number(frame->Limit()));
    EXPECT_EQ(frame->Limit(), test.Box == rows ? test.Typed.toInt() : 500);
  }
}

TEST_F(DataSourceDesigner, FocusModeIsAViewEntryOnlyWhileTheTabIsInFocusMode)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  const auto focusEntry = [designer]() -> QAction* {
    for (QAction* entry : designer->ObtainViewActionClients())
      if (entry->text() == u"Focus Mode"_s)
        return entry;
    return nullptr;
  };
  ASSERT_TRUE(focusEntry());
  EXPECT_FALSE(focusEntry()->isVisible());
  TDockableBaseForm* tab = designer->TabForm();
  ASSERT_TRUE(tab);
  QTest::keyClick(designer, Qt::Key_F11);
  ASSERT_TRUE(WaitUntil([tab] { return tab->IsFocusMode(); }));
  EXPECT_TRUE(focusEntry()->isVisible());
  EXPECT_EQ(focusEntry()->shortcut(), QKeySequence(Qt::Key_F11));
  focusEntry()->trigger();
  ASSERT_TRUE(WaitUntil([tab] { return !tab->IsFocusMode(); }));
  EXPECT_FALSE(focusEntry()->isVisible());
}

TEST_F(DataSourceDesigner, TheProjectionBarPicksThePreviewsColumnsOnApplyAndKeepsOfferingTheHiddenOnes)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  TProjectionNestedListFrame* bar = designer->ProjectionFrame();
  TProjectionNestedList* list = bar->ProjectionList();
  const auto image = [strip] { return TChartsInfoStatusPanel::ImageNameOf(strip->ToggleProjectionButton()); };

  // The projection bar takes the panel alone, and gives it back to the filter bar.
  ASSERT_FALSE(strip->ToggleProjectionButton()->isHidden());
  strip->ToggleProjectionButton()->click();
  EXPECT_FALSE(designer->FilterPanel()->isHidden());
  EXPECT_FALSE(bar->isHidden());
  EXPECT_TRUE(designer->FilterFrame()->isHidden());
  EXPECT_TRUE(designer->SortFrame()->isHidden());
  strip->ToggleFilterButton()->click();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(designer->FilterFrame()->isHidden());

  ASSERT_TRUE(WaitUntil([&] { return !list->FieldList().isEmpty(); }));
  const QStringList all = GridColumns(designer);
  ASSERT_GE(all.size(), 4);
  EXPECT_EQ(list->FieldList(), all);

  // Two kept columns stay pending: the preview keeps every column until Apply.
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  list->AddNewProjectionNode(-1);
  list->AddNewProjectionNode(-1);
  emit bar->ProjectionFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return image().contains(u"EDITED"_s) && !strip->ApplyButton()->isHidden(); }))
    << image().toStdString();
  EXPECT_EQ(GridColumns(designer), all);

  // Each Apply reads the columns the projection leaves; the bars still offer the hidden ones.
  struct TCase {
    const char* Name;
    bool Exclude;
    QStringList Expected;
  };
  const TCase cases[] = {
    {"include", false, all.mid(0, 2)},
    {"exclude", true, all.mid(2)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    (c.Exclude ? bar->ExcludeButton() : bar->IncludeButton())->click();
    shown.clear();
    strip->ApplyButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
    EXPECT_EQ(shown.first().first().toString(), QString());
    EXPECT_EQ(GridColumns(designer), c.Expected);
    ASSERT_TRUE(WaitUntil([&] { return image().contains(u"APPLIED"_s) && strip->ApplyButton()->isHidden(); }))
      << image().toStdString();
    QStringList offered = list->FieldList();
    offered.sort();
    QStringList expectedOffer = all;
    expectedOffer.sort();
    EXPECT_EQ(offered, expectedOffer);
  }

  // Discard puts back the applied choice and items.
  bar->IncludeButton()->click();
  list->AddNewProjectionNode(-1);
  emit bar->ProjectionFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return !strip->DiscardButton()->isHidden(); }));
  strip->DiscardButton()->click();
  // The bars take no edit until they show what the discard leaves.
  EXPECT_FALSE(designer->FilterPanel()->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return strip->DiscardButton()->isHidden() && designer->FilterPanel()->isEnabled(); }));
  EXPECT_TRUE(bar->ExcludeButton()->isChecked());
  EXPECT_EQ(list->RootNode()->ChildNodesCount(), 2);

  // Leaving out every column is invalid, and an Apply of it says why and shows no rows. The
  // Discard reads the preview again; the bar offers every column once that read is done.
  ASSERT_TRUE(WaitUntil([&] {
    QStringList offered = list->FieldList();
    offered.sort();
    QStringList expected = all;
    expected.sort();
    return !designer->IsRefreshing() && offered == expected;
  }));
  while (list->RootNode()->ChildNodesCount() < all.size())
    list->AddNewProjectionNode(-1);
  emit bar->ProjectionFrameChanged();
  const auto items = [list] {
    QStringList names;
    for (int i = 0; i < list->RootNode()->ChildNodesCount(); ++i)
      names << static_cast<TProjectionNestedListDataNode*>(list->RootNode()->GetChildNodeAtIndex(i))->FieldName;
    return names.join(u", "_s).toStdString();
  };
  ASSERT_TRUE(WaitUntil([&] { return image().contains(u"ERROR"_s); }))
    << image().toStdString() << "; items: " << items() << "; offered: " << list->FieldList().join(u", "_s).toStdString();
  shown.clear();
  strip->ApplyButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  EXPECT_TRUE(shown.first().first().toString().contains(u"every column"_s));
}

TEST_F(DataSourceDesigner, TheDiagramsMenuOffersWhatFitsTheNodeOrJoinUnderTheMouse)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  const TJoinDiagramView* diagram = designer->Diagram();
  const auto& customers = diagram->Nodes()[1];
  const auto& join = diagram->Joins()[0];
  struct TCase {
    QPointF Point;
    TJoinDiagramHit::TKind Kind;
    QString Node;
    QStringList Menu;
  };
  const TCase cases[] = {
    {customers.Box.center(),
     TJoinDiagramHit::TKind::Node,
     u"customers"_s,
     // A table of a SQL database has no structure settings to edit here.
     {u"Remove"_s, u"Remove All"_s, QString(), u"Rename"_s, QString(), u"Reveal in Navigation Pane"_s}},
    {join.LabelBox.center(), TJoinDiagramHit::TKind::Join, u"customers"_s, {u"Remove"_s, u"Remove All"_s}},
    {customers.Box.bottomRight() + QPointF(5, 40), TJoinDiagramHit::TKind::None, {}, {u"Remove All"_s}},
  };
  for (const TCase& c : cases) {
    const TJoinDiagramHit hit = diagram->HitTest(c.Point);
    EXPECT_EQ(hit.Kind, c.Kind);
    EXPECT_EQ(hit.Node, c.Node);
    QStringList texts;
    for (const QAction* action : designer->DiagramMenu(hit)->actions())
      texts << action->text();
    EXPECT_EQ(texts, c.Menu);
  }
}

// "Remove" on a join takes only the join: both tables stay in the diagram, the preview reads the
// root alone, and Ctrl+Z brings the join back. "Remove All" empties the diagram.
TEST_F(DataSourceDesigner, RemoveOnAJoinKeepsBothTablesAndCtrlZBringsTheJoinBack)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  const TJoinDiagramView* diagram = designer->Diagram();
  const auto readsCustomers = [designer] {
    const QStringList columns = GridColumns(designer);
    return std::any_of(columns.begin(), columns.end(),
                       [](const QString& column) { return column.startsWith(u"customers."_s); });
  };
  ASSERT_EQ(diagram->Joins().size(), 1);
  ASSERT_TRUE(readsCustomers());
  const TJoinDiagramHit hit = diagram->HitTest(diagram->Joins()[0].LabelBox.center());
  ASSERT_EQ(hit.Kind, TJoinDiagramHit::TKind::Join);

  ASSERT_EQ(Edit(designer, [&] { designer->DiagramMenu(hit)->findChild<QAction*>(u"acRemoveJoin"_s)->trigger(); }),
            QString());
  EXPECT_EQ(NodeNames(designer), (QStringList{u"orders"_s, u"customers"_s}));
  EXPECT_TRUE(diagram->Joins().empty());
  EXPECT_FALSE(readsCustomers());

  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  designer->activateWindow();
  QTest::keyClick(designer->Diagram(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return diagram->Joins().size() == 1 && shown.count() > 0 && !designer->IsRefreshing(); }));
  EXPECT_EQ(NodeNames(designer), (QStringList{u"orders"_s, u"customers"_s}));
  EXPECT_TRUE(readsCustomers());

  const TJoinDiagramHit background = diagram->HitTest(diagram->Nodes()[1].Box.bottomRight() + QPointF(5, 40));
  ASSERT_EQ(Edit(designer, [&] { designer->DiagramMenu(background)->findChild<QAction*>(u"acRemoveAll"_s)->trigger(); }),
            QString());
  EXPECT_TRUE(diagram->Nodes().empty());
}

// Rename on a pipeline node of the diagram asks for the new name in a box that says what it
// renames: the node's name in its caption and "Name:" before the edit, which holds the name as it
// stands. OK gives the node the typed name.
TEST_F(DataSourceDesigner, RenameAsksForANodesNewNameInABoxThatNamesTheNode)
{
  ASSERT_GT(CopySampleDocuments(), 0);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Sales Lines"_s);
  ASSERT_TRUE(designer);
  const TJoinDiagramView* diagram = designer->Diagram();
  ASSERT_TRUE(WaitUntil([diagram] { return !diagram->Nodes().empty(); }));
  const TJoinDiagramHit hit = diagram->HitTest(diagram->Nodes()[0].Box.center());
  ASSERT_EQ(hit.Kind, TJoinDiagramHit::TKind::Node);
  ASSERT_TRUE(diagram->Nodes()[0].IsPipeline);
  QAction* rename = designer->DiagramMenu(hit)->findChild<QAction*>(u"acRename"_s);
  ASSERT_TRUE(rename);
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    EXPECT_EQ(box.windowTitle(), u"Rename \""_s + hit.Node + u'"');
    EXPECT_EQ(box.laMessage->text(), u"Name:"_s);
    EXPECT_TRUE(box.laMessage->isVisible());
    EXPECT_GE(box.laMessage->width(), box.laMessage->fontMetrics().horizontalAdvance(box.laMessage->text()));
    EXPECT_EQ(box.edUserInput->text(), hit.Node);
    ExpectContrastInShots(&box, u"rename-node"_s,
                          [&] { return LabelPlaces(&box, &box) + ButtonPlaces(&box, &box); });
    box.edUserInput->setText(u"shipped_lines"_s);
    QTest::keyClick(box.edUserInput, Qt::Key_Return);
  });
  rename->trigger();
  EXPECT_TRUE(WaitUntil([diagram] { return !diagram->Nodes().empty() && diagram->Nodes()[0].Name == u"shipped_lines"_s; }));
}

TEST_F(DataSourceDesigner, EditOnACollectionNodeTakesTheFieldsKeptInItsStructureSettingsAndCancelChangesNothing)
{
  CopySampleDocuments();
  TChartsDataSourceDesignForm* designer = DesignerWithCollectionRoot(u"orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(GridColumns(designer).contains(u"status"_s));
  const TJoinDiagramHit node = designer->Diagram()->HitTest(designer->Diagram()->Nodes()[0].Box.center());
  QStringList menu;
  for (const QAction* action : designer->DiagramMenu(node)->actions())
    menu << action->text();
  EXPECT_EQ(menu, (QStringList{u"Edit"_s, QString(), u"Remove"_s, u"Remove All"_s, QString(), u"Rename"_s, QString(),
                               u"Reveal in Navigation Pane"_s}));

  // A double click edits as "Edit" does; Cancel dismisses the settings and changes nothing.
  QSignalSpy finished(designer, &TChartsDataSourceDesignForm::EditFinished);
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::StructureSettingShown);
  OnStructureSettings(false, {u"status"_s});
  emit designer->Diagram()->Activated(node);
  ASSERT_TRUE(WaitUntil([&] { return shown.count() == 1 && !designer->StructureSettingForm(); }));
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(GridColumns(designer).contains(u"status"_s));

  // OK: the node leaves the field out, in the preview as in the tree; the window's undo gives it back.
  OnStructureSettings(true, {u"status"_s});
  ASSERT_EQ(Edit(designer,
                 [&] { designer->DiagramMenu(node)->findChild<QAction*>(u"acEditNode"_s)->trigger(); }),
            QString());
  EXPECT_TRUE(WaitUntil([&] { return !designer->StructureSettingForm(); }));
  const QStringList columns = GridColumns(designer);
  EXPECT_FALSE(columns.contains(u"status"_s));
  EXPECT_TRUE(columns.contains(u"customer"_s) && columns.contains(u"lines"_s)) << columns.join(u", "_s).toStdString();
  QSignalSpy preview(designer, &TChartsDataSourceDesignForm::PreviewShown);
  FWindow->Action(TWindowAction::acUndo)->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    return preview.count() > 0 && !designer->IsRefreshing() && GridColumns(designer).contains(u"status"_s);
  }));
}

TEST_F(DataSourceDesigner, EditOnATableNodeOfASqlDatabaseDoesNothing)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::StructureSettingShown);
  const TJoinDiagramHit node = designer->Diagram()->HitTest(designer->Diagram()->Nodes()[1].Box.center());
  EXPECT_FALSE(designer->DiagramMenu(node)->findChild<QAction*>(u"acEditNode"_s));
  designer->EditNode(u"customers"_s);
  emit designer->Diagram()->Activated(node);
  // An edit after them ends with no settings shown by the two.
  ASSERT_EQ(Edit(designer, [&] { designer->RemoveNode(u"customers"_s); }), QString());
  EXPECT_EQ(shown.count(), 0);
  EXPECT_FALSE(designer->StructureSettingForm());
}

// "Edit Connection..." on the sample's folder of order documents (a workspace connection): the
// path dialog, captioned for the connection, shows the folder it reads. A folder that is not
// there or lacks the data source's collection is refused with the reason, the dialog staying
// open; a folder that holds it is taken: the source tree lists that folder's collections and the
// preview shows its rows.
TEST_F(DataSourceDesigner, EditConnectionPointsADocumentFolderConnectionAtAnotherFolder)
{
  ASSERT_GT(CopySampleDocuments(), 0);
  const QString other = FFolder.filePath(u"other"_s), empty = FFolder.filePath(u"empty"_s);
  ASSERT_TRUE(QDir().mkpath(other));
  ASSERT_TRUE(QDir().mkpath(empty));
  const auto write = [](const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
  };
  // Two shipped orders of one line each and one that is not shipped, and a second collection.
  const QByteArray line = R"("customer": {"region": "Europe", "segment": "Consumer"},
     "lines": [{"category": "Office", "product": "Paper", "quantity": 2, "unitPrice": {"$numberDecimal": "5.00"}}])";
  ASSERT_TRUE(write(other + u"/orders.json"_s,
                    "[{\"_id\": 1, \"date\": {\"$date\": \"2026-01-02T00:00:00Z\"}, \"status\": \"shipped\", " + line +
                      "},\n {\"_id\": 2, \"date\": {\"$date\": \"2026-01-03T00:00:00Z\"}, \"status\": \"shipped\", " +
                      line + "},\n {\"_id\": 3, \"date\": {\"$date\": \"2026-01-04T00:00:00Z\"}, \"status\": \"open\", " +
                      line + "}]"));
  ASSERT_TRUE(write(other + u"/returns.json"_s, R"([{"_id": 1, "order": 2}])"));

  const TDeverirHandle source = DataSourceNamed(u"Sales Lines"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  const QModelIndex connection = ConnectionRow(designer, 0);
  ASSERT_EQ(connection.data().toString(), u"Order Documents"_s);
  // The user turns to the connection once the tree listed its collections.
  ASSERT_TRUE(WaitUntil([&] {
    return CollectionRow(designer, u"orders"_s).isValid() && ConnectionRow(designer, 0).data(Qt::UserRole + 11).toBool();
  }));
  QAction* edit = designer->SourceTreeMenu(ConnectionRow(designer, 0))->findChild<QAction*>(u"acEditConnection"_s);
  ASSERT_TRUE(edit) << "the folder's connection is offered its edit";
  EXPECT_EQ(edit->text(), u"Edit Connection..."_s);
  edit->trigger();
  QPointer<TChartsDataSourceChangeLinkedFilePathForm> form =
    designer->findChild<TChartsDataSourceChangeLinkedFilePathForm*>();
  ASSERT_TRUE(form);
  ASSERT_TRUE(WaitUntil([&] { return form->isVisible(); }));
  EXPECT_EQ(form->windowTitle(), u"Order Documents - Edit Connection"_s);
  EXPECT_EQ(QFileInfo(form->FilePathEdit()->text()).canonicalFilePath(),
            QFileInfo(FFolder.filePath(u"documents"_s)).canonicalFilePath());

  struct TRefusal {
    QString Folder;
    QString Told;
  };
  const TRefusal refusals[] = {
    {FFolder.filePath(u"nowhere"_s),
     u"The folder %1 does not exist."_s.arg(QDir::toNativeSeparators(FFolder.filePath(u"nowhere"_s)))},
    {empty, u"The folder %1 lacks the collections the data source reads: orders."_s.arg(QDir::toNativeSeparators(empty))},
  };
  for (const TRefusal& refusal : refusals) {
    FBoxes.clear();
    form->FilePathEdit()->setText(refusal.Folder);
    form->OKButton()->click();
    EXPECT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty() && form->OKButton()->isEnabled(); }))
      << refusal.Folder.toStdString();
    EXPECT_EQ(FBoxes, QStringList{refusal.Told});
    EXPECT_TRUE(form && form->isVisible()) << "the dialog stays with the refused folder";
  }

  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  form->FilePathEdit()->setText(other);
  form->OKButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return !form || !form->isVisible(); }));
  EXPECT_TRUE(WaitUntil([&] { return CollectionRow(designer, u"returns"_s).isValid(); }))
    << "the tree lists the new folder's collections";
  EXPECT_TRUE(WaitUntil([&] {
    return shown.count() > 0 && !designer->IsRefreshing() && TotalCounted(designer) &&
           designer->TotalRecordsLabel()->FullText() == u"Total Records: 2"_s;
  })) << designer->TotalRecordsLabel()->FullText().toStdString();
}
// A folder of documents pointed elsewhere through "Edit Connection..." while its row stands open
// in the source tree listing the old folder's collections: the open row then lists exactly the
// new folder's collections, none of the old folder's left behind.
TEST_F(DataSourceDesigner, EditConnectionOnAnOpenFolderRowListsExactlyTheNewFoldersCollections)
{
  ASSERT_GT(CopySampleDocuments(), 0);
  const auto write = [](const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
  };
  ASSERT_TRUE(write(FFolder.filePath(u"documents/customers.json"_s), R"([{"_id": 1, "name": "user"}])"));
  const QString other = FFolder.filePath(u"other"_s);
  ASSERT_TRUE(QDir().mkpath(other));
  ASSERT_TRUE(QFile::copy(FFolder.filePath(u"documents/orders.json"_s), other + u"/orders.json"_s));
  ASSERT_TRUE(write(other + u"/returns.json"_s, R"([{"_id": 1, "order": 2}])"));

  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Sales Lines"_s);
  ASSERT_TRUE(designer);
  // The collections the open row of the connection shows, as the tree lists them.
  const auto listed = [designer] {
    QStringList names;
    const QModelIndex connection = ConnectionRow(designer, 0);
    if (!designer->SourceTree()->isExpanded(connection))
      return names;
    for (int row = 0; row < designer->SourceModel()->rowCount(connection); ++row) {
      const QModelIndex child = designer->SourceModel()->index(row, 0, connection);
      if (child.data(Qt::UserRole + 1).toInt() == 9 && !designer->SourceTree()->isRowHidden(row, connection))
        names << child.data().toString();
    }
    names.sort();
    return names;
  };
  const QStringList before{u"customers"_s, u"orders"_s};
  ASSERT_TRUE(WaitUntil([&] { return listed() == before; })) << listed().join(u", "_s).toStdString();

  ASSERT_NO_FATAL_FAILURE(EditConnectionPath(designer, ConnectionRow(designer, 0), other));
  const QStringList after{u"orders"_s, u"returns"_s};
  EXPECT_TRUE(WaitUntil([&] { return listed() == after; })) << listed().join(u", "_s).toStdString();
  // Nothing read later brings the old folder's rows back.
  ASSERT_TRUE(WaitUntil([&] { return !designer->IsConnectionLoading(ConnectionRow(designer, 0)); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(listed(), after);
}


TEST_F(DataSourceDesigner, ACollectionDoubleClickedOrDroppedBecomesANodeReadingItsDocumentsJoinedLikeAPipeline)
{
  const qsizetype documents = CopySampleDocuments();
  ASSERT_GT(documents, 0);
  TChartsDataSourceDesignForm* designer = DesignerWithCollectionRoot(u"orders"_s);
  ASSERT_TRUE(designer);
  // Into the empty tree: the root, reading every document of the collection as it stands.
  EXPECT_EQ(NodeNames(designer), QStringList{u"orders"_s});
  EXPECT_TRUE(designer->Diagram()->Joins().empty());
  EXPECT_EQ(designer->Diagram()->Nodes()[0].Caption, u"orders"_s);
  const QStringList columns = GridColumns(designer);
  for (const QString& field : {u"_id"_s, u"date"_s, u"status"_s, u"customer"_s, u"lines"_s})
    EXPECT_TRUE(columns.contains(field)) << field.toStdString();
  EXPECT_TRUE(WaitUntil([&] { return TotalCounted(designer); }));
  EXPECT_EQ(designer->TotalRecordsLabel()->FullText(), u"Total Records: %1"_s.arg(documents));
  // The node leads back to its collection's row, which the tree's menu adds as a double click does.
  designer->SourceTree()->setCurrentIndex(ConnectionRow(designer, 0));
  designer->RevealInNavigationPane(u"orders"_s);
  EXPECT_TRUE(WaitUntil([&] { return designer->SourceTree()->currentIndex() == CollectionRow(designer, u"orders"_s); }));
  EXPECT_TRUE(designer->SourceTreeMenu(CollectionRow(designer, u"orders"_s))
                ->findChild<QAction*>(u"acAddToDataSourceDiagram"_s));

  // A collection drags as a copy; the new-pipeline entry does not drag.
  TJoinDiagramView* diagram = designer->Diagram();
  const QModelIndex orders = CollectionRow(designer, u"orders"_s);
  const QModelIndex pipeline = SourceRow(designer, u"New Data Source Aggregation Pipeline"_s);
  ASSERT_TRUE(pipeline.isValid());
  EXPECT_TRUE(designer->SourceModel()->flags(orders) & Qt::ItemIsDragEnabled);
  EXPECT_FALSE(designer->SourceModel()->flags(pipeline) & Qt::ItemIsDragEnabled);
  EXPECT_FALSE(std::unique_ptr<QMimeData>(designer->SourceModel()->mimeData({pipeline})));
  const std::unique_ptr<QMimeData> data(designer->SourceModel()->mimeData({orders}));
  ASSERT_TRUE(data);
  QDragEnterEvent enter(diagram->rect().center(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(diagram)->event(&enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

  // Dropped on the root: joined to it through the join a new pipeline is asked for. Each order
  // finds itself by its identity, once.
  OnModalDialog<TChartsJoinDialog>([&](TChartsJoinDialog& dialog) {
    dialog.SetJoin(1, {{u"_id"_s, u"="_s, u"_id"_s}});
    dialog.accept();
  });
  ASSERT_EQ(Edit(designer,
                 [&] {
                   QDropEvent drop(diagram->Nodes()[0].Box.center(), Qt::CopyAction, data.get(), Qt::LeftButton,
                                   Qt::NoModifier);
                   static_cast<QObject*>(diagram)->event(&drop);
                   EXPECT_TRUE(drop.isAccepted());
                 }),
            QString());
  EXPECT_EQ(NodeNames(designer), (QStringList{u"orders"_s, u"orders 2"_s}));
  ASSERT_EQ(diagram->Joins().size(), 1u);
  EXPECT_EQ(diagram->Joins()[0].Left, u"orders"_s);
  EXPECT_EQ(diagram->Joins()[0].Label, u"INNER JOIN"_s);
  const QStringList joined = GridColumns(designer);
  EXPECT_TRUE(joined.contains(u"orders.status"_s) && joined.contains(u"orders 2.status"_s))
    << joined.join(u", "_s).toStdString();
  EXPECT_TRUE(WaitUntil([&] { return TotalCounted(designer); }));
  EXPECT_EQ(designer->TotalRecordsLabel()->FullText(), u"Total Records: %1"_s.arg(documents));

  // The window's undo takes the node back.
  QSignalSpy changed(designer, &TChartsDataSourceDesignForm::DesignChanged);
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  FWindow->Action(TWindowAction::acUndo)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return changed.count() > 0 && shown.count() > 0 && !designer->IsRefreshing(); }));
  EXPECT_EQ(NodeNames(designer), QStringList{u"orders"_s});
}

TEST_F(DataSourceDesigner, ConfigureJoinOffersEachNodesFieldsAndStaysOpenWithTheReasonUntilTheJoinIsTaken)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  TJoinDiagramView* diagram = designer->Diagram();
  const TJoinDiagramHit hit = diagram->HitTest(diagram->Joins()[0].LabelBox.center());
  ASSERT_EQ(hit.Kind, TJoinDiagramHit::TKind::Join);
  QStringList leftFields;
  QStringList rightFields;
  QString refusal;
  bool openAfterRefusal = false;
  OnModalDialog<TChartsJoinDialog>([&](TChartsJoinDialog& dialog) {
    leftFields = dialog.FieldChoices(0);
    rightFields = dialog.FieldChoices(2);
    dialog.SetJoin(2, {{u"customer"_s, u"="_s, u"id"_s}});
    dialog.OkButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.ErrorLabel()->isHidden(); }));
    refusal = dialog.ErrorLabel()->text();
    openAfterRefusal = dialog.isVisible() && dialog.Conditions().value(0).LeftField == u"customer"_s;
    dialog.SetJoin(2, {{u"customer_id"_s, u"="_s, u"id"_s}});
    dialog.OkButton()->click();
    ASSERT_TRUE(WaitUntil([&dialog] { return !dialog.isVisible(); }));
  });
  QSignalSpy changed(designer, &TChartsDataSourceDesignForm::DesignChanged);
  emit diagram->Activated(hit);
  EXPECT_EQ(refusal, u"no column 'customer' in node 'orders'"_s);
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_TRUE(leftFields.contains(u"customer_id"_s)) << leftFields.join(u' ').toStdString();
  EXPECT_FALSE(leftFields.contains(u"segment"_s));
  EXPECT_TRUE(rightFields.contains(u"segment"_s)) << rightFields.join(u' ').toStdString();
  ASSERT_TRUE(WaitUntil([&] { return changed.count() > 0; }));
  EXPECT_EQ(diagram->Joins()[0].Label, u"LEFT JOIN"_s);
}

TEST_F(DataSourceDesigner, ATableDraggedOntoTheDiagramJoinsTheNodeItFallsOnOrElseTheSelectedOne)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"countries"_s).isValid(); }));
  TJoinDiagramView* diagram = designer->Diagram();
  const QModelIndex countries = SourceRow(designer, u"countries"_s);
  EXPECT_TRUE(designer->SourceModel()->flags(countries) & Qt::ItemIsDragEnabled);
  EXPECT_FALSE(designer->SourceModel()->flags(designer->SourceModel()->index(0, 0)) & Qt::ItemIsDragEnabled);

  // Data that is no table of the tree is refused.
  QMimeData foreign;
  foreign.setText(u"countries"_s);
  QDragEnterEvent enter(diagram->rect().center(), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(diagram)->event(&enter);
  EXPECT_FALSE(enter.isAccepted());

  struct TCase {
    const char* Name;
    QPointF Point;
    QString JoinedTo;
  };
  const QRectF customers = diagram->Nodes()[1].Box;
  const TCase cases[] = {
    // Nothing under the drop: the selected node, the root until another is chosen.
    {"on the background", customers.bottomRight() + QPointF(5, 40), u"orders"_s},
    {"on a node", customers.center(), u"customers"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<QMimeData> data(designer->SourceModel()->mimeData({countries}));
    ASSERT_TRUE(data);
    OnStructureSettings(true);
    OnModalDialog<TChartsJoinDialog>([&](TChartsJoinDialog& dialog) {
      dialog.SetJoin(2, {{c.JoinedTo == u"orders"_s ? u"id"_s : u"country_id"_s, u"="_s, u"id"_s}});
      dialog.accept();
      // It closes once the core library took the node with its join.
      ASSERT_TRUE(WaitUntil([&dialog] { return !dialog.isVisible(); }));
    });
    const QString error = Edit(designer, [&] {
      QDropEvent drop(c.Point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
      static_cast<QObject*>(diagram)->event(&drop);
      EXPECT_TRUE(drop.isAccepted());
    });
    ASSERT_EQ(error, QString());
    EXPECT_EQ(NodeNames(designer), (QStringList{u"orders"_s, u"customers"_s, u"countries"_s}));
    ASSERT_EQ(diagram->Joins().size(), 2u);
    EXPECT_EQ(diagram->Joins()[1].Left, c.JoinedTo);
    EXPECT_EQ(diagram->Joins()[1].Label, u"LEFT JOIN"_s);
    ASSERT_EQ(Edit(designer, [&] { designer->RemoveNode(u"countries"_s); }), QString());
  }
}

TEST_F(DataSourceDesigner, TheSourceTreesMenuAddsTablesAndOpensTheConnectionsFolderThroughTheHost)
{
  TRecordingDesignerHost host;
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm designer(nullptr, host, Service(), source);
  ASSERT_TRUE(WaitUntil([&] { return SourceRow(&designer, u"customers"_s).isValid(); }));
  const auto entries = [&](const QModelIndex& index) {
    QStringList names;
    for (const QAction* action : designer.SourceTreeMenu(index)->actions())
      names << action->objectName();
    return names;
  };
  const QModelIndex connection = ConnectionRow(&designer, 0);
  EXPECT_EQ(entries(connection),
            (QStringList{u"acEditConnection"_s, u"acChangeLinkedFilePath"_s, u"acRemoveConnection"_s, QString(),
                         u"acNewQuery"_s, QString(), u"acOpenContainingFolder"_s, QString(), u"acRefreshTree"_s}));
  EXPECT_EQ(entries(SourceRow(&designer, u"customers"_s)),
            (QStringList{u"acAddToDataSourceDiagram"_s, u"acPreviewData"_s, QString(), u"acRefreshTree"_s}));
  EXPECT_EQ(entries({}), (QStringList{u"acAddConnection"_s, QString(), u"acRefreshTree"_s}));
  // A section's row only refreshes.
  EXPECT_EQ(entries(designer.SourceModel()->index(0, 0)), QStringList{u"acRefreshTree"_s});

  // The folder of the connection's database file, or where the desktop cannot open folders, the
  // error bar saying so and naming the folder.
  const QString file = QFileInfo(FFolder.filePath(u"Sales.sqlite"_s)).canonicalFilePath();
  for (const bool canOpen : {true, false}) {
    host.FCanOpenFolders = canOpen;
    designer.SourceTreeMenu(connection)->findChild<QAction*>(u"acOpenContainingFolder"_s)->trigger();
    EXPECT_EQ(designer.ErrorBar()->isVisibleTo(&designer), !canOpen);
  }
  const QString told = designer.ErrorBar()->MessageLabel()->text();
  EXPECT_TRUE(told.contains(QDir::toNativeSeparators(QFileInfo(host.FOpenedFolders.value(1)).absolutePath())))
    << told.toStdString();
  EXPECT_TRUE(told.contains(u"no program to show folders was found"_s)) << told.toStdString();
  ASSERT_EQ(host.FOpenedFolders.size(), 2);
  EXPECT_EQ(QFileInfo(host.FOpenedFolders[0]).canonicalFilePath(), file);

  // "Change File Path" on the connection: the dialog shows its file; a copy taken, the tree lists
  // the copy's tables again.
  const QString copy = FFolder.filePath(u"Copied.sqlite"_s);
  ASSERT_TRUE(QFile::copy(file, copy));
  QSignalSpy filled(&designer, &TChartsDataSourceDesignForm::SourceTreeFilled);
  // The tree's listing left the connection open: it is closed first.
  AnswerCloseFirst(true);
  designer.SourceTreeMenu(connection)->findChild<QAction*>(u"acChangeLinkedFilePath"_s)->trigger();
  auto* change = designer.findChild<TChartsDataSourceChangeLinkedFilePathForm*>();
  ASSERT_TRUE(change);
  EXPECT_TRUE(change->isModal());
  EXPECT_EQ(QFileInfo(change->FilePathEdit()->text()).canonicalFilePath(), file);
  change->FilePathEdit()->setText(copy);
  change->OKButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return filled.count() > 0; }));
  EXPECT_EQ(filled.first().first().toString(), QString());
  EXPECT_TRUE(SourceRow(&designer, u"customers"_s).isValid());
  EXPECT_EQ(QFileInfo(ConnectionRow(&designer, 0).data(Qt::UserRole + 4).toString()).canonicalFilePath(),
            QFileInfo(copy).canonicalFilePath());

  // "Add to Data Source" on a table of an empty diagram makes it the root.
  ASSERT_EQ(Edit(&designer, [&] { designer.RemoveAll(); }), QString());
  OnStructureSettings(true, {}, false);
  ASSERT_EQ(Edit(&designer,
                 [&] {
                   designer.SourceTreeMenu(SourceRow(&designer, u"customers"_s))
                     ->findChild<QAction*>(u"acAddToDataSourceDiagram"_s)
                     ->trigger();
                 }),
            QString());
  EXPECT_EQ(NodeNames(&designer), QStringList{u"customers"_s});
}

TEST_F(DataSourceDesigner, TheConnectionsTablesAreReadWhenItsRowIsExpandedAndAFailedReadIsTriedAgainOnTheNext)
{
  TRecordingDesignerHost host;
  TChartsDataSourceDesignForm designer(nullptr, host, Service(), DataSourceNamed(u"Orders"_s));
  QStandardItemModel* model = designer.SourceModel();
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
  // What comes below a connection's row (kind 1), in order.
  QStringList inserted;
  QObject::connect(model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex& parent, int first, int last) {
    if (parent.data(Qt::UserRole + 1).toInt() == 1)
      for (int row = first; row <= last; ++row)
        inserted << model->index(row, 0, parent).data().toString();
  });
  QSignalSpy filled(&designer, &TChartsDataSourceDesignForm::SourceTreeFilled);
  const auto read = [&] {
    filled.clear();
    return WaitUntil([&] { return filled.count() > 0; }) ? filled.first().first().toString() : u"no read"_s;
  };
  ASSERT_EQ(read(), QString());
  // Expanded at once, the connection showed it was loading until its tables came.
  ASSERT_FALSE(inserted.isEmpty());
  EXPECT_EQ(inserted.first(), u"Loading..."_s);
  const QModelIndex connection = ConnectionRow(&designer, 0);
  EXPECT_TRUE(designer.SourceTree()->isExpanded(connection));
  EXPECT_FALSE(designer.IsConnectionLoading(connection));
  EXPECT_TRUE(ShowsItsIcon(connection));
  EXPECT_FALSE(SourceRow(&designer, u"Loading..."_s).isValid());
  const QPersistentModelIndex customers = SourceRow(&designer, u"customers"_s);
  ASSERT_TRUE(customers.isValid());
  // Below it the new-query entry first, then its tables (kind 3) by name.
  EXPECT_EQ(model->index(0, 0, connection).data().toString(), u"New Data Source Query"_s);
  EXPECT_FALSE(SourceRow(&designer, u"New Data Source Aggregation Pipeline"_s).isValid())
    << "only a MongoDB connection starts a pipeline";
  QStringList tables;
  for (int row = 0; row < model->rowCount(connection); ++row)
    if (model->index(row, 0, connection).data(Qt::UserRole + 1).toInt() == 3)
      tables << model->index(row, 0, connection).data().toString();
  QStringList sorted = tables;
  sorted.sort();
  EXPECT_EQ(tables, sorted);
  EXPECT_GT(tables.size(), 3);

  // "Refresh" on a table reads its connection again, whose picture turns meanwhile; the rows
  // still listed stay.
  designer.SourceTreeMenu(customers)->findChild<QAction*>(u"acRefreshTree"_s)->trigger();
  EXPECT_TRUE(designer.IsConnectionLoading(connection));
  EXPECT_FALSE(connection.data(Qt::DecorationRole).isNull());
  filled.clear();
  ASSERT_TRUE(WaitUntil([&] { return filled.count() > 0; }));
  EXPECT_EQ(filled.first().first().toString(), QString());
  EXPECT_TRUE(customers.isValid());
  EXPECT_FALSE(designer.IsConnectionLoading(connection));
  EXPECT_TRUE(ShowsItsIcon(connection));

  // A table new in the database joins the rows on the next read; made current and then gone, the
  // row before it becomes current.
  HandWrittenValues(u"CREATE TABLE zz_extra (id INTEGER)"_s);
  designer.FetchConnection(connection);
  ASSERT_EQ(read(), QString());
  const QModelIndex extra = SourceRow(&designer, u"zz_extra"_s);
  ASSERT_TRUE(extra.isValid());
  const QPersistentModelIndex before = extra.sibling(extra.row() - 1, 0);
  ASSERT_TRUE(before.isValid());
  designer.SourceTree()->setCurrentIndex(extra);
  HandWrittenValues(u"DROP TABLE zz_extra"_s);
  designer.FetchConnection(connection);
  ASSERT_EQ(read(), QString());
  EXPECT_FALSE(SourceRow(&designer, u"zz_extra"_s).isValid());
  EXPECT_EQ(designer.SourceTree()->currentIndex(), QModelIndex(before));

  // The connections read again keep their rows, and the read connection is not read again.
  designer.RefreshSourceTree();
  EXPECT_EQ(read(), QString());
  EXPECT_TRUE(customers.isValid());
  EXPECT_FALSE(designer.IsConnectionLoading(connection));

  // The database file gone (the connection closed, so that a read connects anew): a read again
  // changes no row and says why, in the row's hint and the error bar.
  ASSERT_TRUE(WaitUntil([&] { return !designer.TotalRecordsLabel()->FullText().isEmpty() && !designer.IsRefreshing(); }));
  CCDeverir->chartsWorkspaceFormCloseServer(Service(), TDeverirHandle(connection.data(Qt::UserRole + 5).toULongLong()));
  const QString file = FFolder.filePath(u"Sales.sqlite"_s);
  const QString moved = FFolder.filePath(u"Moved.sqlite"_s);
  ASSERT_TRUE(QFile::rename(file, moved));
  designer.FetchConnection(connection);
  const QString error = read();
  EXPECT_TRUE(error.contains(u"does not exist"_s)) << error.toStdString();
  EXPECT_TRUE(customers.isValid());
  EXPECT_EQ(connection.data(Qt::ToolTipRole).toString(), error);
  EXPECT_TRUE(designer.ErrorBar()->isVisibleTo(&designer));

  // A connection read for the first time stays unread and collapsed; back in place, its next
  // expansion reads it. (The preview of that designer asks the window for another file: no.)
  OnModalDialog<TChartsDataSourceChangeLinkedFilePathForm>(
    [](TChartsDataSourceChangeLinkedFilePathForm& dialog) { dialog.reject(); });
  TChartsDataSourceDesignForm later(nullptr, host, Service(), DataSourceNamed(u"Orders"_s));
  // (The window's question runs while the designer is made, so its first read may end before it is
  // back: the state tells.)
  QSignalSpy laterFilled(&later, &TChartsDataSourceDesignForm::SourceTreeFilled);
  ASSERT_TRUE(WaitUntil([&] {
    const QModelIndex row = ConnectionRow(&later, 0);
    return row.isValid() && row.data(Qt::ToolTipRole).toString() == error && !later.IsConnectionLoading(row) &&
           !later.TotalRecordsLabel()->FullText().isEmpty() && !later.IsRefreshing();
  }));
  const QModelIndex unread = ConnectionRow(&later, 0);
  EXPECT_FALSE(later.SourceTree()->isExpanded(unread));
  EXPECT_FALSE(SourceRow(&later, u"customers"_s).isValid());
  ASSERT_TRUE(QFile::rename(moved, file));
  laterFilled.clear();
  later.SourceTree()->expand(unread);
  ASSERT_TRUE(WaitUntil([&] { return laterFilled.count() > 0; }));
  EXPECT_EQ(laterFilled.first().first().toString(), QString());
  EXPECT_TRUE(SourceRow(&later, u"customers"_s).isValid());
}

// The data source designer's commands on its connections, over a designer held with a recording
// host: Orders draws from the sample's file and, once linked, from a PostgreSQL connection that is
// never reached.
// A host of a window that has no connection dialogs.
class TBareDesignerHost final : public TChartsDesignerHost {
public:
  QAction* WindowAction(TWindowAction) const override { return nullptr; }
  void OpenObjectDesigner(TChartsDesignKind, TDeverirHandle) override {}
  void CloseObjectDesigner(TDeverirHandle) override {}
};

class DataSourceConnectionCommands : public DataSourceDesigner {
protected:
  // A connection "visits.csv" added to the data source as an import of a CSV file into the SQLite
  // database, as the wizard leaves it; its row (imported) once the source tree lists it.
  void AddImportedCsvConnection(const QString& database, QModelIndex& imported)
  {
    QSignalSpy filled(FDesigner.get(), &TChartsDataSourceDesignForm::SourceTreeFilled);
    TDeverirHandle server = 0;
    CCDeverir->chartsWorkspaceFormPrepareImportServer(Service(), ccSQLITE, 0, server);
    ASSERT_NE(server, 0u);
    const auto settings = Engine::ReadObjectProperty(server, Engine::ServerProp::ActiveSettings);
    Engine::TObjectWriter(std::get<Engine::THandleRef>(*settings).Handle)
      .Set(Engine::SettingsProperty(Engine::TServerKind::Sqlite, Engine::SettingsKey::DatabaseFile), database);
    {
      Engine::TObjectWriter writer(server);
      writer.Set(Engine::ServerProp::Name, u"visits.csv"_s);
      writer.Set(Engine::ServerProp::ImportFileType, QString::number(ImportTypeCSV));
    }
    ASSERT_TRUE(CCDeverir->chartsWorkspaceFormAddImportServerToDataSource(Service(), FSource, server));
    ASSERT_TRUE(WaitUntil([&] { return filled.count() > 0 && FDesigner->SourceModel()->item(0)->rowCount() == 2; }));
    for (int row = 0; Row(row).isValid(); ++row)
      if (Row(row).data().toString() == u"visits.csv"_s)
        imported = Row(row);
    ASSERT_TRUE(imported.isValid());
  }
  void SetUp() override
  {
    DataSourceDesigner::SetUp();
    if (HasFatalFailure())
      return;
    FSource = DataSourceNamed(u"Orders"_s);
    FDesigner = std::make_unique<TChartsDataSourceDesignForm>(nullptr, FHost, Service(), FSource);
    // Its reads are over: the tree is listed, the preview shown and its rows counted.
    ASSERT_TRUE(WaitUntil([this] { return SourceRow(FDesigner.get(), u"customers"_s).isValid(); }));
    ASSERT_TRUE(Ready(*FDesigner));
    FSample = Server(0);
  }
  void TearDown() override
  {
    FDesigner.reset();
    DataSourceDesigner::TearDown();
  }

  static bool Ready(const TChartsDataSourceDesignForm& designer)
  {
    return WaitUntil([&designer] {
      return designer.SourceModel()->rowCount() > 0 && TotalCounted(&designer) && !designer.IsRefreshing();
    });
  }
  QModelIndex Row(int row) const { return ConnectionRow(FDesigner.get(), row); }
  TDeverirHandle Server(int row) const { return TDeverirHandle(Row(row).data(Qt::UserRole + 5).toULongLong()); }
  // The connection's row (the tree orders connections by their kind of database).
  QModelIndex RowOf(TDeverirHandle server) const
  {
    for (int row = 0; Row(row).isValid(); ++row)
      if (Server(row) == server)
        return Row(row);
    return {};
  }
  bool IsOpen(TDeverirHandle server) const
  {
    return CCDeverir->chartsWorkspaceFormCheckIsSourceServerInUse(Service(), FSource, server);
  }

  // Links a PostgreSQL connection to Orders; the tree follows the core library's notification.
  TDeverirHandle LinkWarehouse()
  {
    QSignalSpy filled(FDesigner.get(), &TChartsDataSourceDesignForm::SourceTreeFilled);
    TDeverirHandle server = 0;
    CCDeverir->chartsWorkspaceFormPrepareImportServer(Service(), ccPGSQL, 0, server);
    EXPECT_NE(server, 0u);
    const auto settings = Engine::ReadObjectProperty(server, Engine::ServerProp::ActiveSettings);
    {
      Engine::TObjectWriter writer(std::get<Engine::THandleRef>(*settings).Handle);
      const auto set = [&writer](int key, const Engine::TPropertyValue& value) {
        writer.Set(Engine::SettingsProperty(Engine::TServerKind::PostgreSql, key), value);
      };
      set(Engine::SettingsKey::Hostname, u"127.0.0.1"_s);
      set(Engine::SettingsKey::Username, u"analyst"_s);
    }
    Engine::TObjectWriter(server).Set(Engine::ServerProp::Name, u"Warehouse"_s);
    EXPECT_TRUE(CCDeverir->chartsWorkspaceFormAddImportServerToDataSource(Service(), FSource, server));
    EXPECT_TRUE(WaitUntil([&] { return filled.count() > 0 && FDesigner->SourceModel()->item(0)->rowCount() == 2; }));
    return Server(Server(0) == FSample ? 1 : 0);
  }

  // Runs the command and waits for the core library's answer to it.
  bool Finished(const QString& command, const std::function<void()>& run)
  {
    QSignalSpy finished(FDesigner.get(), &TChartsDataSourceDesignForm::ConnectionCommandFinished);
    run();
    EXPECT_TRUE(WaitUntil([&] { return finished.count() > 0; })) << command.toStdString();
    return finished.count() > 0 && finished.first().at(0).toString() == command && finished.first().at(1).toBool();
  }

  // Whether any box showed while run ran (each is closed with Cancel).
  static bool AsksAnything(const std::function<void()>& run)
  {
    bool asked = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&asked] {
      if (auto* box = qobject_cast<TWDialogForm*>(QApplication::activeModalWidget())) {
        asked = true;
        box->btCancel->click();
      }
    });
    guard.start(20);
    run();
    return asked;
  }

  TRecordingDesignerHost FHost;
  TDeverirHandle FSource = 0;
  TDeverirHandle FSample = 0;
  std::unique_ptr<TChartsDataSourceDesignForm> FDesigner;
};

TEST_F(DataSourceConnectionCommands, EachConnectionRowOffersWhatFitsItAndAddConnectionGivesTheHostTheTreesServers)
{
  const TDeverirHandle warehouse = LinkWarehouse();
  const auto entries = [this](const QModelIndex& index) {
    QStringList names;
    for (const QAction* action : FDesigner->SourceTreeMenu(index)->actions())
      if (!action->isSeparator() && action->objectName().contains(u"Connection"_s))
        names << action->objectName() + u' ' + action->text();
    return names;
  };
  EXPECT_EQ(entries(RowOf(FSample)), (QStringList{u"acEditConnection Edit File Connection Settings..."_s,
                                          u"acRemoveConnection Remove File Connection"_s}));
  EXPECT_EQ(entries(RowOf(warehouse)), (QStringList{u"acChangeConnectionPassword Change Connection Password..."_s,
                                          u"acEditConnection Edit Connection..."_s,
                                          u"acRemoveConnection Remove Connection"_s}));
  EXPECT_EQ(entries({}), QStringList{u"acAddConnection Add Connection..."_s});

  // "Edit Connection" on a closed connection asks nothing and shows the host's dialog on the data
  // source and that connection, the data source's connections checked; cancelled there, the
  // connection stays as it was.
  QSignalSpy finished(FDesigner.get(), &TChartsDataSourceDesignForm::ConnectionCommandFinished);
  EXPECT_FALSE(AsksAnything([&] {
    FDesigner->SourceTreeMenu(RowOf(warehouse))->findChild<QAction*>(u"acEditConnection"_s)->trigger();
    QCoreApplication::processEvents();
  }));
  ASSERT_EQ(FHost.FEditedSources.size(), 1);
  EXPECT_EQ(FHost.FEditedSources.first().DataSource, FSource);
  EXPECT_EQ(FHost.FEditedSources.first().Server, warehouse);
  EXPECT_EQ(FHost.FEditedSources.first().Checked, (QList<TDeverirHandle>{warehouse, FSample}));
  EXPECT_NE(Engine::ObjectTypeOf(warehouse), 0) << "the data source's connection is never dropped";
  EXPECT_EQ(RowOf(warehouse).data().toString(), u"Warehouse"_s);
  EXPECT_TRUE(FHost.FDuplicated.isEmpty());
  EXPECT_EQ(finished.count(), 0);

  // The menu below the rows and the button both open the host's dialog with the tree's servers.
  FDesigner->SourceTreeMenu({})->findChild<QAction*>(u"acAddConnection"_s)->trigger();
  FDesigner->AddConnectionButton()->click();
  ASSERT_EQ(FHost.FAddedConnections.size(), 2);
  // In the tree's order, the PostgreSQL connection before the SQLite one.
  for (const auto& [source, checked] : FHost.FAddedConnections) {
    EXPECT_EQ(source, FSource);
    EXPECT_EQ(checked, (QList<TDeverirHandle>{warehouse, FSample}));
  }
  // A window without that dialog says so.
  TBareDesignerHost bare;
  TChartsDataSourceDesignForm alone(nullptr, bare, Service(), FSource);
  ASSERT_TRUE(Ready(alone));
  alone.AddConnection();
  EXPECT_TRUE(alone.ErrorBar()->isVisibleTo(&alone));
}

// A connection's row names its active settings profile after "- " while that profile is not the
// connection's main one; back on the main profile the row shows the name alone. Messages that
// name the connection name it alone.
TEST_F(DataSourceConnectionCommands, AConnectionRowNamesItsActiveProfileUnlessItIsTheMainOne)
{
  const TDeverirHandle warehouse = LinkWarehouse();
  auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(warehouse, true));
  ASSERT_TRUE(server);
  const auto main = Engine::ReadObjectProperty(warehouse, Engine::ServerProp::ActiveSettings);
  ASSERT_TRUE(main);
  TDeverirHandle profile = 0;
  {
    const TCMReadWriteAccess access(*server);
    profile = server->addServerSettingProfile();
  }
  ASSERT_NE(profile, 0u);
  Engine::TObjectWriter(profile).Set(Engine::SettingsProp::Name, u"Night Shift"_s);
  const struct {
    Engine::TPropertyValue Active;
    QString Shown;
  } cases[] = {{Engine::THandleRef{profile}, u"Warehouse - Night Shift"_s},
               {*main, u"Warehouse"_s},
               {Engine::THandleRef{profile}, u"Warehouse - Night Shift"_s}};
  for (const auto& test : cases) {
    Engine::TObjectWriter(warehouse).Set(Engine::ServerProp::ActiveSettings, test.Active);
    QSignalSpy filled(FDesigner.get(), &TChartsDataSourceDesignForm::SourceTreeFilled);
    FDesigner->RefreshSourceTree();
    ASSERT_TRUE(WaitUntil([&filled] { return filled.count() > 0; }));
    EXPECT_EQ(RowOf(warehouse).data().toString(), test.Shown);
  }
  // The user's confirmation of its removal names the connection alone.
  QString asked;
  OnModalDialog<TWDialogForm>([&asked](TWDialogForm& box) {
    asked = box.laMessage->text();
    box.btCancel->click();
  });
  FDesigner->RemoveConnection(RowOf(warehouse));
  ASSERT_TRUE(WaitUntil([&asked] { return !asked.isEmpty(); }));
  EXPECT_TRUE(asked.contains(u"\"Warehouse\""_s)) << asked.toStdString();
  EXPECT_FALSE(asked.contains(u"Night Shift"_s)) << asked.toStdString();
}

TEST_F(DataSourceConnectionCommands, CommandsThatNeedTheConnectionClosedAskWhileItIsOpenAndCancelLeavesItOpen)
{
  ASSERT_TRUE(IsOpen(FSample)) << "the tree's listing keeps the connection open";
  // Cancel: still open, and the core library is not asked.
  QSignalSpy finished(FDesigner.get(), &TChartsDataSourceDesignForm::ConnectionCommandFinished);
  AnswerCloseFirst(false);
  FDesigner->ChangeConnectionPassword(Row(0));
  EXPECT_TRUE(IsOpen(FSample));
  EXPECT_EQ(finished.count(), 0);
  AnswerCloseFirst(false);
  EXPECT_EQ(FDesigner->ChangeLinkedFilePath(Row(0)), nullptr);
  EXPECT_TRUE(IsOpen(FSample));
  // "Edit File Connection Settings": closed for the edit, and open again once the edit was
  // cancelled, as the user had it; the host saw the connection closed.
  bool closedWhileEdited = false;
  FHost.OnEditSource = [&](TDeverirHandle, TDeverirHandle) {
    closedWhileEdited = !IsOpen(FSample);
    return false;
  };
  AnswerCloseFirst(true);
  FDesigner->SourceTreeMenu(Row(0))->findChild<QAction*>(u"acEditConnection"_s)->trigger();
  FHost.OnEditSource = {};
  EXPECT_TRUE(closedWhileEdited);
  EXPECT_TRUE(WaitUntil([&] { return IsOpen(FSample); }));
  EXPECT_EQ(finished.count(), 0);

  // "Close && Edit": closed, then the core library is asked (a file takes no password).
  AnswerCloseFirst(true);
  EXPECT_FALSE(Finished(u"acChangeConnectionPassword"_s, [&] { FDesigner->ChangeConnectionPassword(Row(0)); }));
  EXPECT_FALSE(IsOpen(FSample));
  // Closed, nothing is asked.
  EXPECT_FALSE(AsksAnything(
    [&] { EXPECT_FALSE(Finished(u"acChangeConnectionPassword"_s, [&] { FDesigner->ChangeConnectionPassword(Row(0)); })); }));

  // Recreating asks its own question while the connection is open (reading its tables again opens
  // it), then saves it among the saved connections.
  FDesigner->FetchConnection(Row(0));
  ASSERT_TRUE(WaitUntil([&] { return IsOpen(FSample); }));
  QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                u"/deverir-dravent/connections.json"_s);
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) {
    EXPECT_EQ(box.laMessage->text(), u"The server connection must be closed. Close the connection?"_s);
    box.btCancel->click();
  });
  finished.clear();
  FDesigner->CreateConnection(Row(0), false);
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(IsOpen(FSample));
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  EXPECT_TRUE(Finished(u"acRecreateConnectionInProject"_s, [&] { FDesigner->CreateConnection(Row(0), false); }));
  QFile saved(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
              u"/deverir-dravent/connections.json"_s);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains(Row(0).data().toString().toUtf8()));
  saved.remove();
}

TEST_F(DataSourceConnectionCommands, RemoveRefusesTheConnectionTheJoinTreeReadsAndTheTreeFollowsARemoval)
{
  const TDeverirHandle warehouse = LinkWarehouse();
  // The join tree's connection: the warning (the fixture's message box records it), nothing
  // removed.
  FBoxes.clear();
  FDesigner->SourceTreeMenu(RowOf(FSample))->findChild<QAction*>(u"acRemoveConnection"_s)->trigger();
  ASSERT_TRUE(WaitUntil([this] { return !FBoxes.isEmpty(); }));
  EXPECT_EQ(FBoxes, QStringList{u"The connection is in use and cannot be deleted."_s});
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(Service(), FSource), 2u);

  // The linked one: Cancel keeps it, Remove takes it out and the tree lists the file alone.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    QSignalSpy filled(FDesigner.get(), &TChartsDataSourceDesignForm::SourceTreeFilled);
    QSignalSpy finished(FDesigner.get(), &TChartsDataSourceDesignForm::ConnectionCommandFinished);
    bool answered = false;
    OnModalDialog<TWDialogForm>([confirm, &answered](TWDialogForm& box) {
      EXPECT_EQ(box.windowTitle(), u"Confirm Remove"_s);
      EXPECT_EQ(box.btOK->text(), u"Remove"_s);
      EXPECT_TRUE(box.laMessage->text().contains(u"\"Warehouse\""_s));
      answered = true;
      (confirm ? box.btOK : box.btCancel)->click();
    });
    FDesigner->RemoveConnection(RowOf(warehouse));
    ASSERT_TRUE(WaitUntil([&answered] { return answered; }));
    if (confirm) {
      ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0 && filled.count() > 0; }));
      EXPECT_TRUE(finished.first().at(1).toBool());
    } else {
      EXPECT_EQ(finished.count(), 0);
    }
    EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(Service(), FSource), confirm ? 1u : 2u);
  }
  EXPECT_EQ(FDesigner->SourceModel()->item(0)->rowCount(), 1);
  EXPECT_EQ(Server(0), FSample);
}

// "Edit File Connection Settings": the host's dialog edits the connection through the core
// library's edit of it; once saved, the connection keeps its name, reads the new file and the
// preview reads its rows from there.
TEST_F(DataSourceConnectionCommands, EditedSettingsOfAConnectionAreTakenOnceSavedAndThePreviewReadsThem)
{
  const QString copy = FFolder.filePath(u"Edited.sqlite"_s);
  ASSERT_NO_FATAL_FAILURE(CopySalesWithTheFirstOrders(copy, 25));
  const QString name = Row(0).data().toString();
  QString shownFile;
  // As the wizard does: the edit is prepared, the dialog saves into the connection, and the data
  // source takes it.
  FHost.OnEditSource = [&](TDeverirHandle source, TDeverirHandle server) {
    CCDeverir->chartsWorkspaceFormPrepareImportServer(Service(), server);
    Engine::TConnectionSettings settings;
    QString error;
    EXPECT_TRUE(Engine::ServerConnectionSettings(server, QString(), settings, error)) << error.toStdString();
    shownFile = settings.DatabasePath;
    const auto active = Engine::ReadObjectProperty(server, Engine::ServerProp::ActiveSettings);
    Engine::TObjectWriter(std::get<Engine::THandleRef>(*active).Handle)
      .Set(Engine::SettingsProperty(Engine::TServerKind::Sqlite, Engine::SettingsKey::DatabaseFile), copy);
    return CCDeverir->chartsWorkspaceFormEditImportServer(Service(), source);
  };
  QSignalSpy shown(FDesigner.get(), &TChartsDataSourceDesignForm::PreviewShown);
  AnswerCloseFirst(true);
  EXPECT_TRUE(Finished(u"acEditConnection"_s, [&] {
    FDesigner->SourceTreeMenu(Row(0))->findChild<QAction*>(u"acEditConnection"_s)->trigger();
  }));
  EXPECT_EQ(QFileInfo(shownFile).canonicalFilePath(), QFileInfo(FFolder.filePath(u"Sales.sqlite"_s)).canonicalFilePath());
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !FDesigner->IsRefreshing() && TotalCounted(FDesigner.get()); }));
  EXPECT_EQ(FDesigner->TotalRecordsLabel()->FullText(), u"Total Records: 25"_s);
  EXPECT_EQ(Row(0).data().toString(), name);
  Engine::TConnectionSettings settings;
  QString error;
  ASSERT_TRUE(Engine::ServerConnectionSettings(Server(0), QString(), settings, error)) << error.toStdString();
  EXPECT_EQ(QFileInfo(settings.DatabasePath).canonicalFilePath(), QFileInfo(copy).canonicalFilePath());
}

TEST_F(DataSourceConnectionCommands, DuplicateShowsAPreparedCopyInTheHostsDialogAndDropsItOnceClosed)
{
  TDeverirHandle shown = 0;
  QString shownFile;
  FHost.OnDuplicate = [&](TDeverirHandle prepared) {
    shown = prepared;
    Engine::TConnectionSettings settings;
    QString error;
    EXPECT_TRUE(Engine::ServerConnectionSettings(prepared, QString(), settings, error)) << error.toStdString();
    shownFile = settings.DatabasePath;
  };
  EXPECT_TRUE(Finished(u"acDuplicateConnection"_s, [&] { FDesigner->CreateConnection(Row(0), true); }));
  ASSERT_NE(shown, 0u);
  EXPECT_NE(shown, FSample);
  EXPECT_EQ(QFileInfo(shownFile).canonicalFilePath(), QFileInfo(Row(0).data(Qt::UserRole + 4).toString()).canonicalFilePath());
  EXPECT_EQ(Engine::ObjectTypeOf(shown), 0) << "the prepared copy is dropped after the dialog";
  // A window without the dialog says so, and the copy goes all the same.
  TBareDesignerHost bare;
  TChartsDataSourceDesignForm alone(nullptr, bare, Service(), FSource);
  ASSERT_TRUE(Ready(alone));
  QSignalSpy finished(&alone, &TChartsDataSourceDesignForm::ConnectionCommandFinished);
  alone.CreateConnection(ConnectionRow(&alone, 0), true);
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
  EXPECT_FALSE(finished.first().at(1).toBool());
  EXPECT_TRUE(alone.ErrorBar()->isVisibleTo(&alone));
}

TEST_F(DataSourceConnectionCommands, TheConnectionsStateTurnsItsRowAndAConnectedRowNotReadIsReadAgain)
{
  const QPersistentModelIndex sample = RowOf(FSample);
  QStandardItemModel* model = FDesigner->SourceModel();
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
  QSignalSpy filled(FDesigner.get(), &TChartsDataSourceDesignForm::SourceTreeFilled);
  // Closed, the read row loses its rows and is no longer read; closing it again changes nothing.
  for (int time = 0; time < 2; ++time) {
    FDesigner->CloseConnection(FSample);
    EXPECT_EQ(model->rowCount(sample), 0);
    EXPECT_FALSE(SourceRow(FDesigner.get(), u"customers"_s).isValid());
  }
  // Nil handles and connections without a row change nothing.
  FDesigner->ServerBeginConnecting(0);
  FDesigner->ServerEndConnecting(0, true);
  FDesigner->CloseConnection(999999);
  EXPECT_FALSE(FDesigner->IsConnectionLoading(sample));

  struct TStep {
    const char* Name;
    std::function<void()> Run;
    bool Turning;
    bool Read;
  };
  const TStep steps[] = {
    {"connecting", [&] { FDesigner->ServerBeginConnecting(FSample); }, true, false},
    {"connecting again", [&] { FDesigner->ServerBeginConnecting(FSample); }, true, false},
    {"failed", [&] { FDesigner->ServerEndConnecting(FSample, false); }, false, false},
    {"connecting once more", [&] { FDesigner->ServerBeginConnecting(FSample); }, true, false},
    {"connected", [&] { FDesigner->ServerEndConnecting(FSample, true); }, false, true},
    {"a read row connecting", [&] { FDesigner->ServerBeginConnecting(FSample); }, false, true},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    filled.clear();
    step.Run();
    if (step.Read)
      ASSERT_TRUE(WaitUntil([&] { return SourceRow(FDesigner.get(), u"customers"_s).isValid(); }));
    EXPECT_EQ(FDesigner->IsConnectionLoading(sample), step.Turning);
    EXPECT_EQ(ShowsItsIcon(sample), !step.Turning);
    EXPECT_EQ(SourceRow(FDesigner.get(), u"customers"_s).isValid(), step.Read);
  }
  EXPECT_TRUE(FDesigner->SourceTree()->isExpanded(sample));

  // A connection that starts connecting before its row is there turns once the row comes, unless
  // its connecting ended before; one that connected meanwhile is taken up then (the file's row
  // is read as the tree fills anyway).
  const TDeverirHandle warehouse = LinkWarehouse();
  for (const bool ended : {false, true}) {
    SCOPED_TRACE(ended);
    TChartsDataSourceDesignForm later(nullptr, FHost, Service(), FSource);
    later.ServerBeginConnecting(warehouse);
    if (ended)
      later.ServerEndConnecting(warehouse, false);
    ASSERT_TRUE(Ready(later));
    ASSERT_TRUE(WaitUntil([&] { return SourceRow(&later, u"customers"_s).isValid(); }));
    QModelIndex row;
    for (int index = 0; ConnectionRow(&later, index).isValid(); ++index)
      if (TDeverirHandle(ConnectionRow(&later, index).data(Qt::UserRole + 5).toULongLong()) == warehouse)
        row = ConnectionRow(&later, index);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(later.IsConnectionLoading(row), !ended);
    // Connected, the other connection's row is read as well (nothing listens there): it turns
    // until the read fails, and stays unread.
    later.ServerEndConnecting(warehouse, true);
    EXPECT_TRUE(later.IsConnectionLoading(row));
    EXPECT_TRUE(WaitUntil([&] { return !later.IsConnectionLoading(row); }));
    EXPECT_FALSE(row.data(Qt::UserRole + 11).toBool());
  }
}

TEST_F(DataSourceConnectionCommands, ADoubleClickOpensAConnectionNotReadAndItsRowsComeOnceItIsOpen)
{
  const QPersistentModelIndex sample = RowOf(FSample);
  QSignalSpy filled(FDesigner.get(), &TChartsDataSourceDesignForm::SourceTreeFilled);
  // A failed connecting leaves the row as it was, so the double click tries again.
  for (const bool failedBefore : {false, true}) {
    SCOPED_TRACE(failedBefore);
    ASSERT_TRUE(CCDeverir->chartsWorkspaceFormCloseServer(Service(), FSample));
    FDesigner->CloseConnection(FSample);
    ASSERT_FALSE(IsOpen(FSample));
    if (failedBefore) {
      FDesigner->ServerBeginConnecting(FSample);
      FDesigner->ServerEndConnecting(FSample, false);
    }
    filled.clear();
    emit FDesigner->SourceTree()->activated(sample);
    ASSERT_TRUE(WaitUntil([&] { return filled.count() > 0; }));
    EXPECT_EQ(filled.first().first().toString(), QString());
    EXPECT_TRUE(IsOpen(FSample));
    EXPECT_TRUE(SourceRow(FDesigner.get(), u"customers"_s).isValid());
    EXPECT_FALSE(FDesigner->IsConnectionLoading(sample));
  }
}

TEST_F(DataSourceConnectionCommands, RevealWalksTheTreeDownToTheNodesTableOpeningTheConnectionFirst)
{
  ASSERT_TRUE(WaitUntil([this] { return NodeNames(FDesigner.get()).contains(u"orders"_s); }));
  QTreeView* tree = FDesigner->SourceTree();
  const QPersistentModelIndex section = FDesigner->SourceModel()->index(0, 0);
  const auto ordersRow = [this] { return SourceRow(FDesigner.get(), u"orders"_s); };
  const auto closeConnection = [this] {
    ASSERT_TRUE(CCDeverir->chartsWorkspaceFormCloseServer(Service(), FSample));
    FDesigner->CloseConnection(FSample);
    ASSERT_FALSE(SourceRow(FDesigner.get(), u"orders"_s).isValid());
  };
  // The diagram's node menu offers it.
  tree->setCurrentIndex(section);
  FDesigner->DiagramMenu({TJoinDiagramHit::TKind::Node, u"orders"_s})
    ->findChild<QAction*>(u"acRevealInNavigationPane"_s)
    ->trigger();
  ASSERT_TRUE(ordersRow().isValid());
  EXPECT_EQ(tree->currentIndex(), ordersRow());

  // With the connection closed, it is opened and read first.
  tree->setCurrentIndex(section);
  closeConnection();
  FDesigner->RevealInNavigationPane(u"orders"_s);
  ASSERT_TRUE(WaitUntil([&] { return ordersRow().isValid() && tree->currentIndex() == ordersRow(); }));
  EXPECT_TRUE(IsOpen(FSample));

  // A double click in the tree meanwhile forgets the walk; the rows come all the same.
  closeConnection();
  QSignalSpy filled(FDesigner.get(), &TChartsDataSourceDesignForm::SourceTreeFilled);
  FDesigner->RevealInNavigationPane(u"orders"_s);
  tree->setCurrentIndex(section);
  emit tree->activated(section);
  ASSERT_TRUE(WaitUntil([&] { return filled.count() > 0; }));
  EXPECT_TRUE(ordersRow().isValid());
  EXPECT_EQ(tree->currentIndex(), QModelIndex(section));
  // A node that is not in the diagram walks nowhere.
  FDesigner->RevealInNavigationPane(u"no such node"_s);
  EXPECT_EQ(tree->currentIndex(), QModelIndex(section));
}

TEST_F(DataSourceDesigner, TheWindowShowsItsDataSourceTabTheCoreLibrarysConnectionState)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"customers"_s).isValid(); }));
  const TDeverirHandle server = TDeverirHandle(ConnectionRow(designer, 0).data(Qt::UserRole + 5).toULongLong());
  // Closed in the core library, the tab's row loses its rows; the next read of the preview
  // connects again, and the row is read once connected.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormCloseServer(Service(), server));
  ASSERT_TRUE(WaitUntil([designer] { return !SourceRow(designer, u"customers"_s).isValid(); }));
  designer->RefreshData();
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"customers"_s).isValid(); }));
  EXPECT_TRUE(WaitUntil([designer] { return !designer->IsConnectionLoading(ConnectionRow(designer, 0)); }));
}

// Every row of the source tree, depth-first, indented by its level.
QStringList TreeRows(const QAbstractItemModel* model, const QModelIndex& parent = {}, const QString& indent = {})
{
  QStringList rows;
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    rows << indent + index.data().toString();
    rows << TreeRows(model, index, indent + u"  "_s);
  }
  return rows;
}

// "Clear All Cached Passwords/File Connection Paths for This Workspace" forgets what was typed or
// re-pointed, never the connections: once confirmed, the source tree keeps its connection rows and
// reads their tables again, and the tab opened anew shows them too.
TEST_F(DataSourceDesigner, ClearingTheCachedPasswordsKeepsTheSourceTreesConnectionsAndReadsThemAgain)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"customers"_s).isValid(); }));
  const QStringList before = TreeRows(designer->SourceModel());
  ASSERT_GT(before.size(), 2) << before.join(u'\n').toStdString();
  const TDeverirHandle server = TDeverirHandle(ConnectionRow(designer, 0).data(Qt::UserRole + 5).toULongLong());
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormCheckIsSourceServerInUse(Service(), source, server))
    << "the tree's listing keeps the connection open";

  FWindow->ActionMainMenuBarEnterMenuLoop();
  QAction* clear = FWindow->Action(TWindowAction::acClearAllPasswords);
  ASSERT_TRUE(clear->isEnabled());
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) {
    EXPECT_TRUE(box.laMessage->text().contains(u"clear all cached passwords/file connection paths"_s));
    box.btOK->click();
  });
  FBoxes.clear();
  clear->trigger();
  // The clearing is over once it says so; what it closed has been told to the tree by then.
  ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty(); }));
  EXPECT_TRUE(FBoxes.first().contains(u"were cleared"_s)) << FBoxes.first().toStdString();
  EXPECT_TRUE(WaitUntil([&] { return TreeRows(designer->SourceModel()) == before; }))
    << TreeRows(designer->SourceModel()).join(u'\n').toStdString();

  // Hidden and opened again, the tab reads the same rows.
  FWindow->CloseForm(FWindow->FindTabIndexOfObject(source));
  designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  EXPECT_TRUE(WaitUntil([&] { return TreeRows(designer->SourceModel()) == before; }))
    << TreeRows(designer->SourceModel()).join(u'\n').toStdString();
}

// SQL typed into a new query is not lost when the data source's tab closes: Ctrl+W asks first;
// Cancel keeps the tab with the text, Don't Save closes it without adding the query.
TEST_F(DataSourceDesigner, ClosingTheTabWithUnsavedQueryTextAsksWhetherToSaveIt)
{
  FWindow->show();
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  const size_t nodes = designer->Diagram()->Nodes().size();
  ASSERT_TRUE(designer->OpenQueryEditor({}));
  const QPointer<TChartsDataSourceQueryForm> query(designer->QueryForm());
  auto* box = qobject_cast<QPlainTextEdit*>(query->Editor()->Widget());
  ASSERT_TRUE(box);
  box->setFocus();
  QTest::keyClicks(box, u"SELECT 1"_s);
  ASSERT_TRUE(query->IsEditing());
  const auto tabOpen = [&] { return FWindow->FindTabIndexOfObject(source) > 0; };
  int asked = 0;
  const auto answer = [&asked](int result) { AnswerSaveQuestion(result, asked); };

  answer(mrCancel);
  QTest::keyClick(FWindow->focusWidget(), Qt::Key_W, Qt::ControlModifier);
  ASSERT_EQ(asked, 1) << "the close asks first";
  QCoreApplication::processEvents();
  EXPECT_TRUE(tabOpen());
  ASSERT_TRUE(query) << "Cancel keeps the query pane";
  EXPECT_EQ(query->Editor()->Text(), u"SELECT 1"_s);

  answer(mrNo);
  QTest::keyClick(FWindow->focusWidget(), Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return !tabOpen(); })) << "Don't Save closes the tab";
  EXPECT_EQ(asked, 2);
  FWindow->OpenDataSourceObject(source);
  ASSERT_TRUE(DesignerOf(source));
  EXPECT_EQ(DesignerOf(source)->Diagram()->Nodes().size(), nodes);
}

// The query pane shows the workspace's parameters beside its editor. A workspace without any shows
// the list's empty state instead, and its "New Parameter" button, clicked, asks for the parameter
// in the parameter dialog; once it is added the list shows its row, which a double-click puts into
// the query as its identifier.
TEST_F(DataSourceDesigner, TheQueryPanesNewParameterButtonAddsAParameterThatItsListShows)
{
  // The sample without parameters, its charts without the filters that read them.
  OpenWorkspace(WriteSampleCopy(FFolder, u"Bare.qbi"_s, WithoutParameters, false));
  FWindow->resize(1400, 900);
  FWindow->show();
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_NO_FATAL_FAILURE(AddANewQuery(designer));
  TChartsDataSourceQueryForm* query = designer->QueryForm();
  ASSERT_TRUE(query);
  // The parameters stand on the right pane's "Parameter" page, whose tab comes with the editor;
  // the first time, a one-time hint under the tab points at them.
  auto* parameters = qobject_cast<TChartsParameterPane*>(query->ParameterPanel());
  ASSERT_TRUE(parameters);
  EXPECT_TRUE(designer->ParameterPage()->isAncestorOf(parameters));
  const auto hint = [designer] { return ShownHint(*designer); };
  ASSERT_TRUE(WaitUntil([&] { return hint(); }));
  EXPECT_EQ(hint()->HintInfo()->RegistryValueName, u"ParameterTabTourHint"_s);
  EXPECT_EQ(hint()->FeatureLabel()->text(), u"Parameters can be used here"_s);
  // Going to the page, the user has found the parameters: the hint goes, remembered as seen.
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->ParameterPage()));
  EXPECT_TRUE(WaitUntil([&] { return !hint(); }));
  EXPECT_TRUE(THintPopover::AlreadyShow(u"Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s,
                                        u"ParameterTabTourHint"_s));
  ASSERT_TRUE(WaitUntil([parameters] { return parameters->EmptyPanel() && parameters->EmptyPanel()->isVisible(); }));
  EXPECT_FALSE(parameters->ParameterTree()->isVisible());
  QPushButton* button = parameters->EmptyPanel()->FNewParameterButton;
  ASSERT_TRUE(button->isVisible());
  // The whole button within the pane, inside the right pane.
  const QRect shown(button->mapTo(designer, QPoint(0, 0)), button->size());
  EXPECT_TRUE(QRect(parameters->mapTo(designer, QPoint(0, 0)), parameters->size()).contains(shown));
  EXPECT_TRUE(QRect(designer->RightPane()->mapTo(designer, QPoint(0, 0)), designer->RightPane()->size()).contains(shown));

  OnModalDialog<TChartsParameterForm>([](TChartsParameterForm& dialog) {
    EXPECT_EQ(dialog.windowTitle(), u"New Parameter"_s);
    ASSERT_TRUE(WaitUntil([&dialog] { return dialog.btOK->isEnabled(); }));
    dialog.btOK->click();
    EXPECT_TRUE(WaitUntil([&dialog] { return !dialog.isVisible(); }));
  });
  QTest::mouseClick(button, Qt::LeftButton);
  QTreeView* tree = parameters->ParameterTree()->VTree;
  ASSERT_TRUE(WaitUntil([&] { return tree->isVisible() && tree->model()->rowCount() == 1; }));
  EXPECT_EQ(tree->model()->index(0, 0).data().toString(), u"Parameter 1"_s);
  EXPECT_FALSE(parameters->EmptyPanel()->isVisible());

  const QString identifier = ParameterNodeOf(tree->model()->index(0, 0))->DragValue;
  ASSERT_FALSE(identifier.isEmpty());
  emit tree->doubleClicked(tree->model()->index(0, 0));
  EXPECT_TRUE(query->Editor()->Text().contains(identifier)) << query->Editor()->Text().toStdString();
  EXPECT_FALSE(hint());
}

// In a window filling a screen of 1920 x 1080 device pixels at twice the density (960 x 540
// logical pixels) the query pane gives its editor the most of its width beside the parameters, and
// the one-time hint at the parameters covers no button: neither the tools above the editor nor its
// own below.
// How the designer decides its three panes' widths from the side panes' wanted widths, each pane's
// least width and the width they share.
TEST(DesignerPaneWidths, TheCentreTakesWhatIsLeftAndWhatItLacksComesFromTheRightPaneFirst)
{
  struct TCase {
    const char* What;
    TPaneWidthNeeds Needs;
    QList<int> Widths;
  };
  const TCase cases[] = {
    {"room for every pane", {1000, 200, 240, 60, 300, 60}, {200, 560, 240}},
    {"a side pane wanted narrower than its least", {1000, 30, 100, 60, 300, 240}, {60, 700, 240}},
    {"the right pane gives what the centre lacks", {800, 200, 300, 60, 320, 240}, {200, 320, 280}},
    {"then the left pane, each down to its least", {700, 200, 300, 100, 400, 240}, {100, 360, 240}},
    {"a centre without a least width", {500, 200, 240, 60, 0, 60}, {200, 60, 240}},
    {"the user's widths past the designer's", {400, 300, 300, 60, 100, 60}, {240, 100, 60}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.What);
    const QList<int> widths = DecidePaneWidths(test.Needs);
    EXPECT_EQ(widths, test.Widths) << widths.value(0) << '/' << widths.value(1) << '/' << widths.value(2);
    EXPECT_EQ(widths.value(0) + widths.value(1) + widths.value(2), test.Needs.Total);
  }
}

// The widths the user drags the side panes to stand: a narrower window, an editor in the centre
// and profiling take from them only what the centre needs for the time it needs it, and the next
// opening of the designer starts from them.
TEST_F(DataSourceDesigner, TheSidePanesKeepTheWidthsTheUserDraggedThemToThroughANarrowWindowAnEditorAndProfiling)
{
  const TDrawingLibraryScope drawing;
  // The dragged widths are stored for the user; the cases after this one start without them.
  const auto forget = ForgetSidePaneWidths();
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1280, 800}, designer));
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"customers"_s).isValid() && TotalCounted(designer); }));
  QSplitter* panes = designer->LeftSplitter();
  QApplication::processEvents();
  // Each handle dragged by the mouse, both side panes wider.
  const auto drag = [panes](int handle, int by) {
    QSplitterHandle* grip = panes->handle(handle);
    const QPoint from = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, {}, from);
    SendMouseMove(*grip, from + QPoint(by, 0), Qt::LeftButton);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, from + QPoint(by, 0));
  };
  const QList<int> opened = panes->sizes();
  drag(1, 40);
  drag(2, -30);
  const QList<int> dragged = panes->sizes();
  ASSERT_EQ(dragged.value(0), opened.value(0) + 40);
  ASSERT_EQ(dragged.value(2), opened.value(2) + 30);
  const auto sides = [&panes] { return std::pair(panes->sizes().value(0), panes->sizes().value(2)); };
  const auto text = [](std::pair<int, int> widths) {
    return std::to_string(widths.first) + " and " + std::to_string(widths.second);
  };
  const std::pair<int, int> chosen = sides();

  // A window too narrow for them beside the centre's least width, then wide again.
  const int wide = panes->width();
  FWindow->resize(860, 560);
  ASSERT_TRUE(WaitUntil([&] { return panes->width() < wide; }));
  QApplication::processEvents();
  EXPECT_GE(panes->sizes().value(1), panes->widget(1)->minimumSizeHint().width()) << "the centre is squeezed";
  EXPECT_NE(sides(), chosen) << "the narrow window took nothing from the side panes";
  FWindow->resize(1280, 800);
  EXPECT_TRUE(WaitUntil([&] { return sides() == chosen; })) << text(sides()) << " instead of " << text(chosen);

  // The query editor in a small window takes the room it needs, and gives it back once closed.
  FWindow->resize(960, 540);
  ASSERT_TRUE(WaitUntil([&] { return panes->width() < wide && panes->width() > 860; }));
  QApplication::processEvents();
  const std::pair<int, int> small = sides();
  designer->SourceTreeMenu(SourceRow(designer, u"New Data Source Query"_s))
    ->findChild<QAction*>(u"acAddToDataSourceDiagram"_s)
    ->trigger();
  TChartsDataSourceQueryForm* query = designer->QueryForm();
  ASSERT_TRUE(query);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QApplication::processEvents();
  EXPECT_GE(panes->sizes().value(1), query->minimumSizeHint().width()) << "the editor is squeezed";
  query->CancelButton()->click();
  ASSERT_TRUE(WaitUntil([designer] { return !designer->QueryForm(); }));
  EXPECT_TRUE(WaitUntil([&] { return sides() == small; })) << text(sides()) << " instead of " << text(small);

  // Profiling and leaving it, in the window of an everyday size.
  FWindow->resize(1280, 800);
  ASSERT_TRUE(WaitUntil([&] { return sides() == chosen; })) << text(sides()) << " instead of " << text(chosen);
  ASSERT_NO_FATAL_FAILURE(Profile(designer->Profiling()));
  QSignalSpy exited(designer->Profiling(), &TDataSourceProfiling::Exited);
  designer->Profiling()->ExitButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return exited.count() > 0; }));
  EXPECT_TRUE(WaitUntil([&] { return sides() == chosen; })) << text(sides()) << " instead of " << text(chosen);

  // The designer opened again starts from the widths dragged to.
  const TDeverirHandle source = DataSourceNamed(u"Orders with Customers"_s);
  FWindow->CloseForm(FWindow->FindTabIndexOfObject(source));
  ASSERT_TRUE(WaitUntil([&] { return FWindow->FindTabIndexOfObject(source) <= 0; }));
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1280, 800}, designer));
  panes = designer->LeftSplitter();
  EXPECT_TRUE(WaitUntil([&] { return panes->isVisible() && sides() == chosen; }))
    << text(sides()) << " instead of " << text(chosen);
}

// Side pane widths stored in points open as wide in a session at one or at two device pixels per
// logical pixel: the window's logical pixels already carry the screen's density.
TEST_F(DataSourceDesigner, StoredPaneWidthsOpenAsWideAtEitherDensity)
{
  const QString key = u"\\Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s;
  const QStringList names{u"DataSourceLeftPaneSizeMilliPt"_s, u"DataSourceRightPaneSizeMilliPt"_s};
  const auto forget = qScopeGuard([&] {
    TDeverirRegistry registry;
    if (registry.OpenKey(key, false))
      for (const QString& name : names)
        registry.DeleteValue(name);
  });
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteDword(names[0], 250000);
    registry.WriteDword(names[1], 400000);
  }
  FWindow->resize(1280, 800);
  FWindow->show();
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  QSplitter* panes = designer->LeftSplitter();
  EXPECT_TRUE(WaitUntil([panes] {
    return panes->isVisible() && panes->sizes().value(0) == 250 && panes->sizes().value(2) == 400;
  })) << panes->sizes().value(0) << " and " << panes->sizes().value(2) << " at a device pixel ratio of "
      << panes->devicePixelRatioF();
}

TEST_F(DataSourceDesigner, InASmallWindowTheQueryEditorKeepsItsRoomAndTheParameterHintCoversNoButton)
{
  FWindow->resize(960, 540);
  FWindow->show();
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_NO_FATAL_FAILURE(AddANewQuery(designer));
  TChartsDataSourceQueryForm* query = designer->QueryForm();
  ASSERT_TRUE(query);
  const auto hint = [designer] { return ShownHint(*designer); };
  ASSERT_TRUE(WaitUntil([&] { return hint(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QApplication::processEvents();

  // The parameters stand on the right pane's page: the editor has the pane's whole width.
  const QWidget* editor = query->findChild<QWidget*>(u"plMemo"_s);
  ASSERT_TRUE(editor);
  EXPECT_GE(editor->width(), query->width() - 2) << "editor " << editor->width() << " of " << query->width();
  const QRect tip(hint()->mapToGlobal(QPoint(0, 0)), hint()->size());
  for (const QAbstractButton* button : FWindow->findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || hint()->isAncestorOf(button))
      continue;
    EXPECT_FALSE(tip.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
      << "covers " << (button->text().isEmpty() ? button->objectName() : button->text()).toStdString();
  }
}

// The one-time hint of the query editor's parameters stands under the tab of their page, pointing
// up at it, over no control (the window's tabs and top-right buttons, the other page tabs, the
// editor's first lines where the user types), and the whole hint inside the window, in a window
// filling the screen and in a small one. Also run on a full-HD screen at 1x and at twice the
// density by FullHdScreenDialogs1x and FullHdScreenDialogs2x.
TEST_F(DataSourceDesigner, TheParameterHintStandsUnderItsPagesTabOverNoControlInsideTheWindow)
{
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize windows[] = {screen.size().boundedTo(QSize(760, 500)), screen.size()};
  for (const QSize& size : windows) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    FWindow->setGeometry(QRect(screen.topLeft(), size));
    FWindow->show();
    TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
    ASSERT_TRUE(designer);
    ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"New Data Source Query"_s).isValid(); }));
    if (!designer->QueryForm())
      designer->SourceTreeMenu(SourceRow(designer, u"New Data Source Query"_s))
        ->findChild<QAction*>(u"acAddToDataSourceDiagram"_s)
        ->trigger();
    TChartsDataSourceQueryForm* query = designer->QueryForm();
    ASSERT_TRUE(query);
    const auto hint = [designer] { return ShownHint(*designer); };
    ASSERT_TRUE(WaitUntil([&] { return hint(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    const QToolButton* tabButton = designer->InfoPages()->TabOf(designer->ParameterPage());
    const QRect tab(tabButton->mapToGlobal(QPoint(0, 0)), tabButton->size());
    // The hint follows the window's new size.
    ASSERT_TRUE(WaitUntil([&] {
      const QRect tip(hint()->mapToGlobal(QPoint(0, 0)), hint()->size());
      return tip.left() <= tab.center().x() && tab.center().x() <= tip.right();
    })) << "the hint is not at the tab";

    const QRect tip(hint()->mapToGlobal(QPoint(0, 0)), hint()->size());
    EXPECT_GE(tip.top(), tab.bottom()) << "the hint is not under the tab";
    for (const QWidget* control : FWindow->findChildren<QWidget*>()) {
      const bool isControl = qobject_cast<const QAbstractButton*>(control) || qobject_cast<const QTabBar*>(control) ||
                             qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control) ||
                             qobject_cast<const QMenuBar*>(control);
      if (!isControl || control == tabButton || !control->isVisible() || hint()->isAncestorOf(control))
        continue;
      const QRect area(control->mapToGlobal(QPoint(0, 0)), control->size());
      EXPECT_FALSE(tip.intersects(area)) << "the hint covers " << control->metaObject()->className() << " "
                                         << control->objectName().toStdString();
    }
    const QWidget* editor = query->findChild<QWidget*>(u"plMemo"_s);
    ASSERT_TRUE(editor);
    const QRect firstLines(editor->mapToGlobal(QPoint(0, 0)),
                           QSize(editor->width(), 3 * editor->fontMetrics().lineSpacing()));
    EXPECT_FALSE(tip.intersects(firstLines)) << "the hint covers the editor's first lines";
    const QRect window(FWindow->mapToGlobal(QPoint(0, 0)), FWindow->size());
    EXPECT_TRUE(window.contains(tip)) << "the hint leaves the window";
  }
}

// The filter bar's value editor lists the column's values and, after them, the workspace's
// parameters; "Show Parameters Only" keeps only the parameters. While the workspace has any, the
// window's one-time hint points at that box until the box is clicked, after which it stays away;
// a workspace without parameters offers the box without a hint.
TEST_F(DataSourceDesigner, TheFilterBarsValuePickerOffersTheParametersWithAOneTimeHintWhileThereAreAny)
{
  const struct {
    const char* What;
    bool WithParameters;
    QStringList Parameters;
  } cases[] = {{"no parameters", false, {}},
               {"the sample's parameters", true, {u"{Minimum Amount}"_s, u"{Region}"_s}}};
  const QString key = u"Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    OpenWorkspace(WriteSampleCopy(FFolder, c.WithParameters ? u"Again.qbi"_s : u"Bare.qbi"_s,
                                  c.WithParameters ? std::function<void(QJsonObject&)>() : WithoutParameters, true));
    TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
    ASSERT_TRUE(designer);
    designer->InfoStatusPanel()->ToggleFilterButton()->click();
    TFilterNestedList* filters = designer->FilterFrame()->FilterList();
    TFilterItem condition(FilterCriteria::Equal, QString());
    condition.FieldName = u"region"_s;
    filters->AddFilterItem(condition);

    TFilterValuePopupEditForm* popup = OpenValuePicker(*filters, 0);
    ASSERT_TRUE(popup);
    QCheckBox* box = popup->CustomValueFilterBox();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), u"Show Parameters Only"_s);
    QStringList regions = HandWrittenValues(u"SELECT DISTINCT region FROM orders"_s);
    const QStringList shown = ShownSamples(*popup);
    ASSERT_EQ(shown.size(), regions.size() + c.Parameters.size()) << shown.join(u", "_s).toStdString();
    EXPECT_EQ(shown.mid(regions.size()), c.Parameters);
    QStringList values = shown.mid(0, regions.size());
    values.sort();
    regions.sort();
    EXPECT_EQ(values, regions);
    if (c.WithParameters)
      ASSERT_TRUE(WaitUntil([box] { return ShownHintAt(*box); })) << "the window's hint at the box";
    else
      EXPECT_FALSE(ShownHintAt(*box));

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(ShownSamples(*popup), c.Parameters);
    EXPECT_TRUE(WaitUntil([box] { return !ShownHintAt(*box); }));
    EXPECT_EQ(THintPopover::AlreadyShow(key, u"ParameterFilterTourHint"_s), c.WithParameters)
      << "the flag is written by a hint that showed";
    popup->close();
    // Seen once, the hint stays away.
    popup = OpenValuePicker(*filters, 0);
    ASSERT_TRUE(popup);
    EXPECT_FALSE(ShownHintAt(*popup->CustomValueFilterBox()));
    popup->close();
  }
}

// The filter bar's value editor offers every parameter of the workspace after a field's values,
// whatever the field's type: a parameter's text may stand for a value of any kind.
TEST_F(DataSourceDesigner, TheFilterBarsValuePickerOffersEveryParameterForEveryField)
{
  const QStringList all{u"{Minimum Amount}"_s, u"{Region}"_s};
  const struct {
    const char* Field;
    QStringList Parameters;
  } cases[] = {{"region", all}, {"amount", all}, {"quantity", all}};
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  designer->InfoStatusPanel()->ToggleFilterButton()->click();
  TFilterNestedList* filters = designer->FilterFrame()->FilterList();
  ASSERT_TRUE(WaitUntil([&] { return !filters->FieldNameList().isEmpty(); }));
  for (int row = 0; row < int(std::size(cases)); ++row) {
    const auto& c = cases[row];
    SCOPED_TRACE(c.Field);
    const auto field = std::find_if(filters->FieldNameList().begin(), filters->FieldNameList().end(),
                                    [&c](const TFilterChoice& choice) { return choice.Text == QLatin1StringView(c.Field); });
    ASSERT_NE(field, filters->FieldNameList().end());
    TFilterItem condition(FilterCriteria::Equal, QString());
    condition.FieldName = field->Text;
    condition.FieldType = TCMDatasetFieldType(field->Code);
    filters->AddFilterItem(condition);
    TFilterValuePopupEditForm* popup = OpenValuePicker(*filters, row);
    ASSERT_TRUE(popup);
    QStringList parameters = ShownSamples(*popup);
    parameters.removeIf([](const QString& sample) { return !sample.startsWith(u'{'); });
    EXPECT_EQ(parameters, c.Parameters);
    popup->close();
  }
}

// The filter bar of a pipeline data source offers a field's values as they come out of the
// pipeline, as a table's bar offers its column's: the distinct categories of the shipped orders'
// lines, and no word about a database file.
TEST_F(DataSourceDesigner, APipelineSourcesFilterValuesAreThoseOfItsDocuments)
{
  ASSERT_GT(CopySampleDocuments(), 0);
  QStringList categories;
  {
    QFile file(FFolder.filePath(u"documents/orders.json"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QJsonValue order : QJsonDocument::fromJson(file.readAll()).array())
      if (order[u"status"_s].toString() == u"shipped"_s)
        for (const QJsonValue line : order[u"lines"_s].toArray())
          if (!categories.contains(line[u"category"_s].toString()))
            categories << line[u"category"_s].toString();
  }
  categories.sort();
  ASSERT_GT(categories.size(), 1);

  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Sales Lines"_s);
  ASSERT_TRUE(designer);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  TFilterNestedList* filters = designer->FilterFrame()->FilterList();
  ASSERT_TRUE(WaitUntil([&] { return strip->RefreshButton()->isVisible() && !designer->IsRefreshing(); }));
  FBoxes.clear();

  ASSERT_NO_FATAL_FAILURE(OpenFilterBarWithARow(strip, filters, u"category"_s));
  TFilterValuePopupEditForm* popup = OpenValuePicker(*filters, 0);
  ASSERT_TRUE(popup);
  const QStringList shown = ShownValues(*popup);
  EXPECT_EQ(shown, categories);
  popup->close();
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
}

// The value list of a pipeline data source's filter bar reads its documents as a stream: over a
// large collection it shows the first hundred distinct values met and reads no further, and
// closing the popup while the list loads stops the read. The collection is then a pipe that
// never ends, fed as long as it is read, so only the cancel ends the read.
TEST_F(DataSourceDesigner, APipelineSourcesValueListStopsAtAHundredValuesAndWhenThePopupCloses)
{
  ASSERT_GT(CopySampleDocuments(), 0);
  const QString path = FFolder.filePath(u"documents/orders.json"_s);
  const auto order = [](int id, const QByteArray& product) {
    return "{\"_id\": " + QByteArray::number(id) + ", \"status\": \"shipped\", \"customer\": {\"region\": \"North\"}, "
           "\"lines\": [{\"product\": \"" + product + "\", \"category\": \"Tea\", \"quantity\": 1, \"unitPrice\": 2}]}";
  };
  {
    // Products named downwards: the hundred met first are not the hundred lowest.
    constexpr int Orders = 100000;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = "[\n";
    for (int id = 1; id <= Orders; ++id)
      text += order(id, u"p%1"_s.arg(Orders - id, 6, 10, QChar(u'0')).toLatin1()) + (id < Orders ? ",\n" : "\n]\n");
    ASSERT_EQ(file.write(text), text.size());
  }
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Sales Lines"_s);
  ASSERT_TRUE(designer);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  TFilterNestedList* filters = designer->FilterFrame()->FilterList();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return strip->RefreshButton()->isVisible() && !designer->IsRefreshing(); }, 60000));
  FBoxes.clear();
  ASSERT_NO_FATAL_FAILURE(OpenFilterBarWithARow(strip, filters, u"product"_s));

  TFilterValuePopupEditForm* popup = OpenValuePicker(*filters, 0);
  ASSERT_TRUE(popup);
  const QStringList shown = ShownValues(*popup);
  QStringList first;
  for (int id = 100; id >= 1; --id)
    first << u"p%1"_s.arg(100000 - id, 6, 10, QChar(u'0'));
  EXPECT_EQ(shown, first);
  popup->close();

  // The collection becomes a pipe fed with one product for as long as it is read.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  const auto oldPipeSignal = std::signal(SIGPIPE, SIG_IGN);
  std::atomic<qint64> written{0};
  std::atomic<bool> readerGone{false}, stop{false};
  std::thread feeder([&] {
    const int pipe = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    if (pipe < 0)
      return;
    QByteArray chunk = "[\n";
    for (int id = 1; id <= 1000; ++id)
      chunk += order(id, "same") + ",\n";
    while (!stop) {
      const ssize_t put = ::write(pipe, chunk.constData(), size_t(chunk.size()));
      if (put < 0) {
        readerGone = errno == EPIPE;
        break;
      }
      written += put;
      chunk = chunk.mid(chunk.startsWith('[') ? 2 : 0);
    }
    ::close(pipe);
  });
  const auto cleanup = qScopeGuard([&] {
    stop = true;
    // A reader still waiting on the pipe is let go with an end.
    if (const int pipe = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK); pipe >= 0)
      ::close(pipe);
    feeder.join();
    std::signal(SIGPIPE, oldPipeSignal);
  });

  QWidget* value = filters->FilterRow(0)->Value1Label();
  value->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(value->window()));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), value->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(value, &press);
  QPointer<TFilterValuePopupEditForm> loading = filters->ValuePopup();
  ASSERT_TRUE(loading);
  // Far more than a pipe holds has gone through: the list is being read.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return written > 4 * 1024 * 1024; }));
  ASSERT_FALSE(loading->SampleValuesLoaded());
  QTest::mouseClick(loading->CancelButton(), Qt::LeftButton);
  EXPECT_TRUE(ServeMainThreadUntil([&] { return readerGone.load(); })) << "the read went on after the popup closed";
  EXPECT_TRUE(loading.isNull() || !loading->isVisible());
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
}

// A parameter picked as a filter's value: the picker and the condition's value show the
// parameter's current value as their tip, and the applied filter keeps the rows of that value.
TEST_F(DataSourceDesigner, AParameterPickedAsAFilterValueFiltersByItsCurrentValue)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  TFilterNestedList* filters = designer->FilterFrame()->FilterList();
  const int idColumn = int(GridColumns(designer).indexOf(u"id"_s));
  ASSERT_GE(idColumn, 0);
  const auto shownIds = [designer, idColumn] {
    const QAbstractItemModel* grid = designer->DataEditFrame()->NGrid()->model();
    QStringList ids;
    for (int row = 0; row < grid->rowCount(); ++row)
      ids << grid->index(row, idColumn).data().toString();
    return ids;
  };
  ASSERT_TRUE(WaitUntil([&] { return strip->RefreshButton()->isVisible() && !designer->IsRefreshing(); }));

  ASSERT_NO_FATAL_FAILURE(OpenFilterBarWithARow(strip, filters, u"region"_s));
  ASSERT_NO_FATAL_FAILURE(ChooseCriterion(filters, 0));

  QPointer<TFilterValuePopupEditForm> popup = OpenValuePicker(*filters, 0);
  ASSERT_TRUE(popup);
  const QString hint = u"Parameter \"Region\": Europe"_s;
  const QList<QListWidgetItem*> parameter = popup->ValuePicker()->findItems(u"{Region}"_s, Qt::MatchExactly);
  ASSERT_EQ(parameter.size(), 1);
  EXPECT_EQ(parameter.first()->toolTip(), hint);
  const QList<QListWidgetItem*> region = popup->ValuePicker()->findItems(u"Europe"_s, Qt::MatchExactly);
  ASSERT_EQ(region.size(), 1);
  EXPECT_EQ(region.first()->toolTip(), QString()) << "a plain value has no tip";
  // Picked with a double click, which starts with a click, as the user's does.
  const QPoint onParameter = popup->ValuePicker()->visualItemRect(parameter.first()).center();
  QTest::mouseClick(popup->ValuePicker()->viewport(), Qt::LeftButton, {}, onParameter);
  QTest::mouseDClick(popup->ValuePicker()->viewport(), Qt::LeftButton, {}, onParameter);
  ASSERT_TRUE(WaitUntil([&] { return popup.isNull() || !popup->isVisible(); }));
  EXPECT_EQ(filters->FilterRow(0)->Value1Label()->text(), u"{Region}"_s);
  EXPECT_EQ(filters->FilterRow(0)->Value1Label()->toolTip(), hint);

  const QStringList expected =
    HandWrittenValues(u"SELECT id FROM orders WHERE region = ? ORDER BY id"_s, {u"Europe"_s});
  ASSERT_FALSE(expected.isEmpty());
  ASSERT_TRUE(WaitUntil([&] { return strip->ApplyButton()->isVisible(); }));
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  QTest::mouseClick(strip->ApplyButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  const QStringList ids = shownIds();
  EXPECT_EQ(ids.size(), std::min<qsizetype>(expected.size(), 1000));
  for (const QString& id : ids)
    EXPECT_TRUE(expected.contains(id)) << id.toStdString() << " is no order of the parameter's region";
}

TEST_F(DataSourceDesigner, AMongoDbConnectionListsItsCollectionsByNameBesideItsNewEntries)
{
  TRecordingDesignerHost host;
  const TDeverirHandle source = MongoDbDataSource();
  ASSERT_NE(source, 0u);
  CopySampleDocuments();
  ASSERT_FALSE(HasFailure());
  TChartsDataSourceDesignForm designer(nullptr, host, Service(), source);
  QSignalSpy filled(&designer, &TChartsDataSourceDesignForm::SourceTreeFilled);
  ASSERT_TRUE(WaitUntil([&] { return filled.count() > 0; }));
  ASSERT_EQ(filled.first().first().toString(), QString());
  const QModelIndex connection = ConnectionRow(&designer, 0);
  const QStandardItemModel* model = designer.SourceModel();
  // The entries first, then the collections (kind 9) by name.
  QStringList rows, collections;
  for (int row = 0; row < model->rowCount(connection); ++row) {
    const QModelIndex index = model->index(row, 0, connection);
    rows << index.data().toString();
    if (index.data(Qt::UserRole + 1).toInt() == 9)
      collections << index.data().toString();
  }
  ASSERT_GE(rows.size(), 3);
  EXPECT_EQ(rows.mid(0, 2), (QStringList{u"New Data Source Query"_s, u"New Data Source Aggregation Pipeline"_s}));
  EXPECT_EQ(rows.mid(2), collections);
  EXPECT_TRUE(collections.contains(u"orders"_s));
  QStringList sorted = collections;
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(collections, sorted);
  const QModelIndex orders = SourceRow(&designer, u"orders"_s);
  EXPECT_EQ(Engine::ObjectTypeOf(TDeverirHandle(orders.data(Qt::UserRole + 7).toULongLong())), 872);
}

TEST_F(DataSourceDesigner, EveryCriteriaNoticeEndsTheActionItBeganAlsoWhenTheTabWentMeanwhile)
{
  TRecordingDesignerHost host;
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  const auto service =
    std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(Service()));
  ASSERT_TRUE(service);
  const int32_t before = service->PendingActions();
  // Notices about the data source, about something else and with no subject; the second
  // designer goes before its notices are handled.
  for (const bool closeFirst : {false, true}) {
    SCOPED_TRACE(closeFirst);
    auto designer = std::make_unique<TChartsDataSourceDesignForm>(nullptr, host, Service(), source);
    for (const TDeverirHandle subject : {source, TDeverirHandle(999999), TDeverirHandle(0)})
      designer->OnChartsSQLCriteriaChanged(nullptr, u"ChartsSQLCriteriaChanged"_s, subject, nullptr, nullptr);
    EXPECT_EQ(service->PendingActions(), before + 3);
    if (closeFirst)
      designer.reset();
    EXPECT_TRUE(WaitUntil([&] { return service->PendingActions() == before; }));
  }
}

TEST_F(DataSourceDesigner, TheTabCaptionFollowsARenameOfItsDataSourceAndItsUndoButNotOtherNames)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders with Customers"_s);
  const TDeverirHandle other = DataSourceNamed(u"Orders"_s);
  ASSERT_TRUE(source && other);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  const auto tabName = [&] { return FWindow->Tabs()->GetTabName(FWindow->FindTabIndexOfObject(source)); };
  EXPECT_EQ(designer->windowTitle(), u"Orders with Customers"_s);
  EXPECT_EQ(tabName(), u"Orders with Customers"_s);

  // Another data source's and a chart's new names leave the caption; its own new name, and the
  // window's undo of it, reach the designer and the tab.
  QSignalSpy captions(designer, &QWidget::windowTitleChanged);
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormSetDataSourceName(Service(), other, u"Other Orders"_s));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormSetChartName(
    Service(), CCDeverir->chartsWorkspaceFormObtainChart(Service(), 0), u"Renamed Chart"_s));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormSetDataSourceName(Service(), source, u"Joined Orders"_s));
  ASSERT_TRUE(WaitUntil([&] { return tabName() == u"Joined Orders"_s; })) << tabName().toStdString();
  EXPECT_EQ(designer->windowTitle(), u"Joined Orders"_s);
  ASSERT_EQ(captions.count(), 1);
  EXPECT_EQ(captions.first().first().toString(), u"Joined Orders"_s);

  FWindow->Action(TWindowAction::acUndo)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return tabName() == u"Orders with Customers"_s; })) << tabName().toStdString();
  EXPECT_EQ(designer->windowTitle(), u"Orders with Customers"_s);
}

TEST_F(DataSourceDesigner, WhileItsPreviewIsReadTheLoadingCoverShowsAndTheDesignControlsWait)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders with Customers"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  QWidget* cover = designer->LoadingPanel();
  const std::array<QWidget*, 5> controls{designer->SourceTree(), designer->AddConnectionButton(), designer->Diagram(),
                                         designer->DataEditFrame(), designer->InfoStatusPanel()};
  const auto controlsEnabled = [&] {
    return std::all_of(controls.begin(), controls.end(), [](QWidget* control) { return control->isEnabled(); });
  };
  const auto controlsDisabled = [&] {
    return std::none_of(controls.begin(), controls.end(), [](QWidget* control) { return control->isEnabled(); });
  };
  EXPECT_FALSE(designer->IsRefreshing());
  EXPECT_TRUE(cover->isHidden());
  EXPECT_TRUE(controlsEnabled());

  // A real read: the cover came and went, and the controls take input again.
  TShowCounter shows(cover);
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  designer->RefreshData();
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  EXPECT_GT(shows.Count, 0);
  EXPECT_TRUE(cover->isHidden());
  EXPECT_TRUE(controlsEnabled());

  // The notices one by one: only those about this tab's preview count; no record, no change.
  TDeverirHandle previewInfo = 0;
  {
    TCMChartsDataSource wrapper;
    wrapper.setCCHandle(source);
    const TCMReadAccess access(wrapper);
    previewInfo = wrapper.PreviewInfo();
  }
  ASSERT_TRUE(previewInfo);
  const auto notify = [&](bool refreshing, TDeverirHandle info) {
    alignas(8) std::array<std::byte, 24> record{};
    record[0] = std::byte(refreshing ? 1 : 0);
    std::memcpy(record.data() + 16, &info, sizeof(info));
    designer->OnChartsObjectRefreshingStatusChanged(nullptr, u"ChartsObjectRefreshingStatusChanged"_s, source,
                                                    record.data(), nullptr);
  };
  struct TCase {
    const char* Name;
    bool Refreshing;
    bool Own;
    bool Expected;
  };
  const TCase cases[] = {
    {"another preview starts", true, false, false},
    {"this preview starts", true, true, true},
    {"another preview ends", false, false, true},
    {"this preview ends", false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    notify(c.Refreshing, c.Own ? previewInfo : previewInfo + 1);
    // A notice that counts is handled on the main thread; one that does not is dropped at once.
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitUntil([&] { return designer->IsRefreshing() == c.Expected; }));
    EXPECT_EQ(cover->isVisible(), c.Expected);
    EXPECT_TRUE(c.Expected ? controlsDisabled() : controlsEnabled());
  }
  designer->OnChartsObjectRefreshingStatusChanged(nullptr, u"ChartsObjectRefreshingStatusChanged"_s, source, nullptr,
                                                  nullptr);
  QCoreApplication::processEvents();
  EXPECT_FALSE(designer->IsRefreshing());
}

TEST_F(DataSourceDesigner, WhileRowsAreReadTheCoverTurnsItsPictureAndTheStatusLineCountsThem)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders with Customers"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  const QString total = designer->TotalRecordsLabel()->FullText();
  ASSERT_TRUE(total.startsWith(u"Total Records: "_s));
  auto* picture = designer->LoadingPanel()->findChild<QLabel*>(u"imgLoading"_s);
  auto* text = designer->LoadingPanel()->findChild<QLabel*>(u"laLoading"_s);
  auto* dots = designer->LoadingPanel()->findChild<QLabel*>(u"laLoadingPending"_s);
  ASSERT_TRUE(picture && text && dots);
  TDeverirHandle previewInfo = 0;
  {
    TCMChartsDataSource wrapper;
    wrapper.setCCHandle(source);
    const TCMReadAccess access(wrapper);
    previewInfo = wrapper.PreviewInfo();
  }
  const auto notify = [&](bool refreshing) {
    alignas(8) std::array<std::byte, 24> record{};
    record[0] = std::byte(refreshing ? 1 : 0);
    std::memcpy(record.data() + 16, &previewInfo, sizeof(previewInfo));
    designer->OnChartsObjectRefreshingStatusChanged(nullptr, u"ChartsObjectRefreshingStatusChanged"_s, source,
                                                    record.data(), nullptr);
  };
  // The core library tells the read's start and the rows read so far; the status line follows
  // them while the cover's picture turns and its dots grow.
  const auto read = [&](uint64_t rows) {
    Engine::TObjectWriter(source).Set(Engine::DataSourceProp::DatasetFetchedRowsInOperation, rows);
  };
  read(0);
  notify(true);
  ASSERT_TRUE(WaitUntil([&] { return designer->IsRefreshing(); }));
  EXPECT_EQ(text->text(), u"Loading"_s);
  EXPECT_FALSE(picture->pixmap().isNull());
  EXPECT_TRUE(designer->DataRefreshTimeLabel()->FullText().isEmpty());
  for (const uint64_t rows : {256u, 1234u}) {
    read(rows);
    EXPECT_TRUE(WaitUntil(
      [&] { return designer->TotalRecordsLabel()->FullText() == u"%1 records fetched  "_s.arg(rows); }));
  }
  for (const QString& step : {u"."_s, u".."_s, u"..."_s})
    EXPECT_TRUE(WaitUntil([&] { return dots->text() == step; })) << step.toStdString();
  // The end: the preview's total and its refresh time again.
  notify(false);
  ASSERT_TRUE(WaitUntil([&] { return !designer->IsRefreshing(); }));
  EXPECT_EQ(designer->TotalRecordsLabel()->FullText(), total);
  EXPECT_TRUE(designer->DataRefreshTimeLabel()->FullText().startsWith(u"Data Refresh Time: "_s));
  EXPECT_TRUE(designer->LoadingPanel()->isHidden());
}

TEST_F(DataSourceDesigner, TheCompatibilityBarShowsExactlyWhileTheDataSourceIsPartiallyIncompatible)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  TNotificationBar* bar = designer->CompatibleBar();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(bar->Message(), CCDeverir->chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(Service(), source));

  // The state is the notice's value, its lower 32 bits; only "partially incompatible" (1) shows
  // the bar, "fully incompatible" (2) hides it like the others. Each case follows one that shows
  // the opposite.
  struct TCase {
    const char* Name;
    uint64_t Value;
    bool Shown;
  };
  const TCase cases[] = {
    {"partially incompatible", 1, true},
    {"fully incompatible", 2, false},
    {"upper bits ignored", 0xFFFFFFFF00000001ULL, true},
    {"compatible", 0, false},
    {"partially again", 1, true},
    {"unknown", 3, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    designer->OnChartsDataSourceCompatibleStateChanged(nullptr, u"ChartsDataSourceCompatibleStateChanged"_s, source,
                                                       reinterpret_cast<void*>(uintptr_t(c.Value)), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return bar->isVisible() == c.Shown; }));
  }
  designer->OnChartsDataSourceCompatibleStateChanged(nullptr, u"ChartsDataSourceCompatibleStateChanged"_s, source,
                                                     reinterpret_cast<void*>(uintptr_t(1)), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return bar->isVisible(); }));
  // Dismiss hides it.
  bar->DismissButton()->click();
  EXPECT_TRUE(bar->isHidden());
}

// The data source's last failure to read, told when its mode changes, shows in the error bar
// with "Learn More" where the core library gives a link, and "Dismiss"; once the bar is dismissed
// the warning picture before the data refresh time keeps the failure in its tooltip. No failure
// shows neither.
TEST_F(DataSourceDesigner, TheRefreshErrorShowsInTheErrorBarAndOnceDismissedAsTheStatusLinesWarning)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1200, 800}, designer));
  const TDeverirHandle source = designer->DataSourceHandle();
  TUIResponseErrorBar* bar = designer->ResponseErrorBar();
  QLabel* warning = designer->RefreshWarningImage();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_TRUE(warning->isHidden());
  const auto failWith = [source](const QString& message, const QString& url) {
    const TDeverirHandle accessor = CCDeverir->beginReadWriteAccess(source);
    TCCDeverir::writeString(accessor, TCMChartsDataSource::pnRefreshErrorMsg, message.toUtf8().constData(), -1);
    TCCDeverir::writeString(accessor, TCMChartsDataSource::pnRefreshErrorURL, url.toUtf8().constData(), -1);
    CCDeverir->endAccess(accessor);
  };
  const auto modeChanged = [designer, source] {
    designer->OnChartsDataSourceModeChanged(nullptr, u"ChartsDataSourceModeChanged"_s, source, nullptr, nullptr);
  };
  const QString folder = TestOutputFolder(u"completion"_s);
  ASSERT_TRUE(QDir(folder).exists());
  const TRunningThemeKept runningTheme;
  const struct {
    const char* Label;
    bool Dark;
    QString Url;
  } cases[] = {
    {"light, with a link", false, u"https://example.com/refresh-errors"_s},
    {"dark, without a link", true, QString()},
  };
  const QString message = u"no such table: orders"_s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    UseTheme(c.Dark);
    failWith(message, c.Url);
    modeChanged();
    ASSERT_TRUE(WaitUntil([bar] { return bar->isVisible(); }));
    EXPECT_EQ(bar->Bar()->Message(), message);
    EXPECT_EQ(bar->Bar()->URLLabel()->isVisibleTo(bar), !c.Url.isEmpty());
    EXPECT_EQ(bar->Bar()->URLCaption(), u"Learn More"_s);
    ASSERT_EQ(bar->Bar()->Buttons().size(), 1);
    EXPECT_EQ(bar->Bar()->Buttons().first()->text(), u"Dismiss"_s);
    EXPECT_TRUE(warning->isHidden()) << "the bar says it already";

    bar->Bar()->Buttons().first()->click();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->toolTip(), message);
    // The picture stands out from the line it lies on.
    const QImage shown = designer->grab().toImage();
    EXPECT_TRUE(shown.save(folder + u"/data-source-refresh-warning-%1.png"_s.arg(c.Dark ? u"dark"_s : u"light"_s)));
    const QRect picture(warning->mapTo(designer, QPoint(0, 0)), warning->size());
    const QColor line = DominantColor(shown, DeviceArea(shown, picture.adjusted(-8, 0, -picture.width(), 0)));
    EXPECT_GE(InkContrast(shown, DeviceArea(shown, picture), line), MarkContrastMinimum);
  }
  // Without a failure the mode change hides both.
  failWith({}, {});
  modeChanged();
  failWith(message, {});
  modeChanged();
  ASSERT_TRUE(WaitUntil([bar] { return bar->isVisible(); }));
  failWith({}, {});
  modeChanged();
  EXPECT_TRUE(WaitUntil([bar, warning] { return bar->isHidden() && warning->isHidden(); }));
}

// The error bar and the compatibility bar lie over the bottom of the normal view: the error bar
// directly above the compatibility bar, both directly above the preview's paging bar, and down at
// the view's bottom while no preview shows. Dismissing the compatibility bar moves the error bar
// down in its place. In both themes each bar's text stands out from its face.
TEST_F(DataSourceDesigner, TheErrorBarSitsAboveTheCompatibilityBarAboveThePagingBar)
{
  const QString folder = TestOutputFolder(u"completion"_s);
  ASSERT_TRUE(QDir(folder).exists());
  const TRunningThemeKept runningTheme;
  FWindow->resize(1200, 800);
  FWindow->show();
  // A designer opened in each theme.
  for (const auto& [dark, name] : {std::pair(false, u"Orders with Customers"_s), std::pair(true, u"Orders"_s)}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    UseTheme(dark);
    const TDeverirHandle source = DataSourceNamed(name);
    TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
    ASSERT_TRUE(designer);
    ASSERT_TRUE(WaitUntil([designer] { return designer->DataEditFrame()->CCDatasetForDisplay() && !designer->IsRefreshing(); }));
    QWidget* view = designer->GeneralView();
    TUIResponseErrorBar* error = designer->ResponseErrorBar();
    TNotificationBar* compatible = designer->CompatibleBar();
    const auto top = [view](const QWidget* widget) { return widget->mapTo(view, QPoint(0, 0)).y(); };
    const auto pagingTop = [&] { return top(designer->PagingPanel()); };
    const auto showCompatible = [&] {
      designer->OnChartsDataSourceCompatibleStateChanged(nullptr, u"ChartsDataSourceCompatibleStateChanged"_s, source,
                                                         reinterpret_cast<void*>(uintptr_t(1)), nullptr);
      return WaitUntil([compatible] { return compatible->isVisible(); });
    };
    // The sample is read whole: its incompatibility is made up here.
    compatible->SetMessage(u"Parts of this data source need a newer version."_s);
    ASSERT_TRUE(showCompatible());
    designer->UpdateNotificationBarError(u"no such table: orders"_s, {}, u"Learn More"_s, {{u"Dismiss"_s, 0}});
    ASSERT_TRUE(error->isVisible());
    EXPECT_TRUE(WaitUntil([&] {
      return compatible->height() > 0 && top(compatible) + compatible->height() == pagingTop() &&
             top(error) + error->height() == top(compatible);
    })) << top(error) << "+" << error->height() << " " << top(compatible) << "+" << compatible->height() << " "
        << pagingTop();
    EXPECT_EQ(error->width(), view->width());
    EXPECT_EQ(compatible->width(), view->width());

    const QImage shown = designer->grab().toImage();
    EXPECT_TRUE(shown.save(folder + u"/data-source-notification-bars-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s)));
    const auto face = [&](const QWidget* bar) {
      return DominantColor(shown, DeviceArea(shown, QRect(bar->mapTo(designer, QPoint(2, 2)), QSize(6, 6))));
    };
    for (const auto& [message, bar] : {std::pair(error->Bar()->MessageLabel(), static_cast<const QWidget*>(error)),
                                       std::pair(compatible->MessageLabel(), static_cast<const QWidget*>(compatible))}) {
      SCOPED_TRACE(message->text().toStdString());
      const QRect text(message->mapTo(designer, QPoint(0, 0)), message->size());
      EXPECT_GE(InkContrast(shown, DeviceArea(shown, text), face(bar)), TextContrastMinimum);
    }
    // The error bar's face is not the compatibility bar's.
    EXPECT_NE(face(error), face(compatible));

    // Dismissed, the compatibility bar leaves its place to the error bar.
    compatible->DismissButton()->click();
    EXPECT_TRUE(compatible->isHidden());
    EXPECT_TRUE(WaitUntil([&] { return top(error) + error->height() == pagingTop(); }))
      << top(error) << "+" << error->height() << " " << pagingTop();
    // Without a preview both go down to the bottom of the view.
    ASSERT_TRUE(showCompatible());
    QSignalSpy ended(designer, &TChartsDataSourceDesignForm::OperationEndShown);
    TDeverirHandle none = 0;
    designer->OnChartsDataSourceEndOperation(nullptr, u"ChartsDataSourceEndOperation"_s, source, &none, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }));
    EXPECT_TRUE(WaitUntil([&] {
      return top(compatible) + compatible->height() == view->height() && top(error) + error->height() == top(compatible);
    })) << top(error) << "+" << error->height() << " " << top(compatible) << "+" << compatible->height() << " "
        << view->height();
  }
}

TEST_F(DataSourceDesigner, TheUsedByPaneListsTheChartsOfEachDataSourceAndOpensTheOneDoubleClicked)
{
  QMultiHash<TDeverirHandle, QString> chartsOf;
  QHash<QString, TDeverirHandle> chartNamed;
  for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(Service()); ++i) {
    const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(Service(), i);
    const QString name = CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart);
    chartsOf.insert(CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), chart), name);
    chartNamed.insert(name, chart);
  }
  // Every data source of the sample: its charts at the top of the pane (shown as a tree, the
  // dashboards below them), or the note that none uses it.
  FWindow->SetIsFlattenTree(false);
  bool sawUsed = false;
  for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(Service(), true); ++i) {
    const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), i, true);
    SCOPED_TRACE(CCDeverir->chartsWorkspaceFormObtainDataSourceName(Service(), source).toStdString());
    TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
    ASSERT_TRUE(designer);
    QStringList expected = chartsOf.values(source);
    expected.sort();
    const QString header = expected.isEmpty() ? u"No Used By available."_s : u"Used By"_s;
    ASSERT_TRUE(WaitUntil([&] { return designer->UsedByHeader()->text() == header; }))
      << designer->UsedByHeader()->text().toStdString();
    const QAbstractItemModel* model = designer->UsedByTree()->model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
      shown << model->index(row, 0).data().toString();
    shown.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(designer->UsedByTree()->isHidden(), expected.isEmpty());
    if (expected.isEmpty() || sawUsed)
      continue;
    sawUsed = true;
    const QModelIndex first = model->index(0, 0);
    const TDeverirHandle chart = chartNamed.value(first.data().toString());
    emit designer->UsedByTree()->doubleClicked(first);
    EXPECT_TRUE(WaitUntil([&] { return FWindow->FindTabIndexOfObject(chart) > 0; }));
  }
  EXPECT_TRUE(sawUsed);
}

TEST_F(DataSourceDesigner, ASettingsDialogThatGoesBeforeItShowedReleasesTheWorkerWaitingForIt)
{
  // The dialog's first worker waits for the showing; a dialog freed unshown lets it go on at
  // once (its bound is a minute, beyond this test's wait), and its read finds the dialog gone.
  TRecordingDesignerHost host;
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm designer(nullptr, host, Service(), source);
  ASSERT_TRUE(WaitUntil([&] { return SourceRow(&designer, u"customers"_s).isValid(); }));
  TDeverirHandle setting = 0;
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormPrepareDataStructureSettingWithObject(
    Service(), source, SourceRow(&designer, u"customers"_s).data(Qt::UserRole + 7).toULongLong(), setting));
  ASSERT_NE(setting, 0u);
  TCMChartsDataStructureSetting wrapper;
  wrapper.setCCHandle(setting);
  const auto previewRead = [&wrapper] {
    const TCMReadAccess access(wrapper);
    return wrapper.PreviewDataset() != 0;
  };
  EXPECT_FALSE(previewRead());
  {
    TChartsDataStructureSettingForm form;
    form.PrepareShowLibCC(Service(), source, setting, ChartsDataSourceDatasetTypeTable);
  }
  EXPECT_TRUE(WaitUntil(previewRead));
  CCDeverir->chartsWorkspaceFormDismissDataStructureSetting(Service(), source, setting);
}

TEST_F(DataSourceDesigner, AddConnectionInTheWindowOpensItsWizardOnTheDataSourceWithItsConnectionKept)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0; }));
  bool shown = false;
  OnModalDialog<QDialog>([&shown](QDialog& dialog) {
    auto* found = qobject_cast<TChartsAddDataSourceConnectionForm*>(&dialog);
    ASSERT_TRUE(found);
    TChartsAddDataSourceConnectionForm& wizard = *found;
    shown = true;
    // Its buttons wait while the wizard reads what it offers, Cancel among them.
    ASSERT_TRUE(WaitUntil([&wizard] { return !wizard.IsBusy(); }));
    EXPECT_EQ(wizard.windowTitle(), u"Add Connection"_s);
    // The data source's own connection (the workspace's one) is listed checked and cannot be
    // unchecked.
    // The workspace's MongoDB connection, used by another data source, is offered as well.
    ASSERT_EQ(wizard.vtUsedServers->topLevelItemCount(), 2);
    const QTreeWidgetItem* kept = wizard.vtUsedServers->topLevelItem(
      wizard.vtUsedServers->topLevelItem(0)->checkState(0) == Qt::Checked ? 0 : 1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->checkState(0), Qt::Checked);
    EXPECT_FALSE(kept->flags().testFlag(Qt::ItemIsEnabled));
    wizard.btCancel->click();
  });
  designer->AddConnectionButton()->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(Service(), source), 1u);
  EXPECT_FALSE(designer->ErrorBar()->isVisibleTo(designer));
}

TEST_F(DataSourceDesigner, DuplicateInTheWindowSavesTheCopyTheConnectionDialogShowsAmongTheSavedConnections)
{
  const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        u"/deverir-dravent/connections.json"_s;
  QFile::remove(store);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0; }));
  QString shownFile;
  OnModalDialog<QDialog>([&shownFile](QDialog& shown) {
    TConnectionForm* dialog = ReadyConnectionDialog(&shown);
    ASSERT_TRUE(dialog);
    shownFile = dialog->findChild<QLineEdit*>(u"edDatabaseFileName"_s)->text();
    TypeIntoDialog(*dialog, {.Name = u"Sales Copy"_s});
    EXPECT_TRUE(SaveDialog(*dialog));
  });
  QSignalSpy finished(designer, &TChartsDataSourceDesignForm::ConnectionCommandFinished);
  designer->CreateConnection(ConnectionRow(designer, 0), true);
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
  EXPECT_TRUE(finished.first().at(1).toBool());
  EXPECT_TRUE(shownFile.endsWith(u"Sales.sqlite"_s)) << shownFile.toStdString();
  QFile saved(store);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray written = saved.readAll();
  EXPECT_TRUE(written.contains("Sales Copy"));
  EXPECT_TRUE(written.contains("Sales.sqlite"));
  saved.remove();
}

// "Edit File Connection Settings" opens its wizard inside the screen's free area, title bar and
// buttons included, once the connection's own dialog is in it: never taller or wider than the
// screen, whatever the density, its pages scrolling where they do not fit.
TEST_F(DataSourceDesigner, EditConnectionOpensItsWizardInsideTheScreen)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0 && TotalCounted(designer); }));
  CheckEditConnectionWizard(designer, [&](TChartsAddDataSourceConnectionForm* wizard, TConnectionForm*) {
    const QRect work = wizard->screen()->availableGeometry();
    const QRect frame = wizard->frameGeometry();
    EXPECT_TRUE(work.contains(frame)) << "frame " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                      << frame.height() << " on " << work.width() << 'x' << work.height();
    // Buttons in the pages' scroll area come into view with the page; the others are on it.
    for (const QPushButton* button : wizard->findChildren<QPushButton*>()) {
      if (!button->isVisibleTo(wizard) || !button->isEnabled() || InScrollArea(button))
        continue;
      EXPECT_TRUE(work.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
        << button->text().toStdString() << " on the screen";
    }
  });
}

// On a full-HD screen at 1x and at 2x (960 x 540 logical pixels), a window filling the screen: the
// filter bar takes its height from the diagram, so the preview keeps the rows it showed, and
// closing the bar gives the diagram its height back (the FullHdScreenDialogs runs).
TEST_F(DataSourceDesigner, TheFilterBarTakesItsHeightFromTheDiagramAndThePreviewKeepsItsRows)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen->geometry().size() * screen->devicePixelRatio() != QSize(1920, 1080))
    GTEST_SKIP() << "runs on the full-HD screen of the FullHdScreenDialogs runs";
  TChartsDataSourceDesignForm* designer = nullptr;
  OpenOrdersDesigner(screen->availableGeometry().size(), designer);
  ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0 && TotalCounted(designer); }));
  const auto* grid = designer->findChild<QSplitter*>(u"spGrid"_s);
  ASSERT_TRUE(grid);
  const QWidget* diagram = grid->widget(0);
  const QWidget* preview = grid->widget(1);
  const int diagramBefore = diagram->height(), previewBefore = preview->height(), gridBefore = grid->height();
  QToolButton* toggle = designer->InfoStatusPanel()->ToggleFilterButton();

  toggle->click();
  ASSERT_TRUE(WaitUntil([&] { return designer->FilterPanel()->isVisible(); }));
  QCoreApplication::sendPostedEvents();
  const int bar = designer->FilterPanel()->height();
  EXPECT_EQ(preview->height(), previewBefore) << "diagram " << diagram->height() << ", bar " << bar;
  EXPECT_EQ(diagramBefore - diagram->height(), gridBefore - grid->height()) << "bar " << bar;
  EXPECT_GE(diagram->height(), diagram->minimumSizeHint().height());

  toggle->click();
  ASSERT_TRUE(WaitUntil([&] { return designer->FilterPanel()->isHidden(); }));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(preview->height(), previewBefore);
  EXPECT_EQ(diagram->height(), diagramBefore);
}

// Each criterion added with a row's "+" shows whole: the bar grows with its rows, taking the room
// from the diagram, so the preview keeps its height.
TEST_F(DataSourceDesigner, TheProjectionBarGrowsWithTheRowsAddedSoEachShowsWhole)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  OpenOrdersDesigner(QSize(1280, 800), designer);
  ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0 && TotalCounted(designer); }));
  designer->InfoStatusPanel()->ToggleProjectionButton()->click();
  TProjectionNestedList* list = designer->ProjectionFrame()->ProjectionList();
  ASSERT_TRUE(WaitUntil([&] { return list->isVisible() && !list->FieldList().isEmpty(); }));
  list->AddNewProjectionNode(-1);
  const QSplitter* grid = designer->findChild<QSplitter*>(u"spGrid"_s);
  // Every row inside the list's view: the bar has taken the room of its rows (the layouts of
  // the row, the list, the bar and the splitters each settle on a later pass over the events).
  const auto rowsShown = [list](int rows) {
    const QRect shown = list->viewport()->rect();
    for (int i = 0; i < rows; ++i) {
      const QWidget* row = list->ProjectionRow(i);
      if (!shown.contains(QRect(row->mapTo(list->viewport(), QPoint()), row->size())))
        return false;
    }
    return true;
  };
  for (int rows = 2; rows <= 3; ++rows) {
    ASSERT_TRUE(WaitUntil([&] { return rowsShown(rows - 1); }));
    const int preview = grid->widget(1)->height();
    QWidget* add = list->ProjectionRow(rows - 2)->AddImage();
    ASSERT_TRUE(add->isVisible());
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    ASSERT_EQ(list->RootNode()->ChildNodesCount(), rows);
    EXPECT_TRUE(WaitUntil([&] { return rowsShown(rows); })) << rows << " rows in " << list->viewport()->height();
    EXPECT_TRUE(WaitUntil([&] { return grid->widget(1)->height() == preview; }))
      << "preview " << grid->widget(1)->height() << " of " << preview << ", diagram " << grid->widget(0)->height()
      << " of at least " << grid->widget(0)->minimumSizeHint().height();
  }
}

// A projection applied while profiling, in a window so small that the profiled titles take the
// preview's whole height: the grid paints no row, and the status line still ends on the count.
TEST_F(DataSourceDesigner, AProjectionAppliedWhileProfilingInASmallWindowEndsOnTheTotalRecords)
{
  const TDrawingLibraryScope drawing;
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({960, 540}, designer));
  ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0 && TotalCounted(designer); }));
  const QString total = designer->TotalRecordsLabel()->FullText();
  ASSERT_NO_FATAL_FAILURE(Profile(designer->Profiling()));

  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  ASSERT_TRUE(WaitUntil([strip] { return strip->ToggleProjectionButton()->isEnabled(); }));
  strip->ToggleProjectionButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return designer->ProjectionFrame()->ProjectionList()->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(ApplyAddedProjection(designer));
  EXPECT_EQ(GridColumns(designer).size(), 2);
  EXPECT_TRUE(WaitUntil([&] { return designer->TotalRecordsLabel()->FullText() == total; }))
    << designer->TotalRecordsLabel()->FullText().toStdString() << "; rows painted in "
    << designer->DataEditFrame()->NGrid()->viewport()->height();
}

// Projection rows applied before profiling grow the open bar; profiling then in a small window
// takes that room back for the preview: the bar goes down to its least height, its rows scrolling.
TEST_F(DataSourceDesigner, ABarGrownBeforeProfilingGivesItsRoomBackToThePreview)
{
  const TDrawingLibraryScope drawing;
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({960, 540}, designer));
  ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0 && TotalCounted(designer); }));
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  ASSERT_TRUE(WaitUntil([strip] { return strip->ToggleProjectionButton()->isEnabled(); }));
  strip->ToggleProjectionButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return designer->ProjectionFrame()->ProjectionList()->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(ApplyAddedProjection(designer, 2));
  ASSERT_EQ(GridColumns(designer).size(), 3);
  QWidget* bar = designer->ProjectionFrame();
  const int grown = bar->height();
  TNestedList* rows = designer->ProjectionFrame()->ProjectionList();
  ASSERT_EQ(rows->verticalScrollBar()->maximum(), 0) << "the grown bar shows its three rows";
  ASSERT_NO_FATAL_FAILURE(Profile(designer->Profiling()));
  EXPECT_TRUE(WaitUntil([&] { return bar->height() < grown && bar->height() <= bar->minimumSizeHint().height(); }))
    << "the bar stays " << bar->height() << " high (grown to " << grown << ", least "
    << bar->minimumSizeHint().height() << ")";
  EXPECT_GT(rows->verticalScrollBar()->maximum(), 0) << "its rows scroll";
}

// On a full-HD screen, a column added in the open projection bar leaves the strip's Filter, Sort
// and Projection tabs on the line beside Apply and Discard, none drawn over another or cut by the
// strip's edge; where the captions of Apply and Discard would not leave the tabs their room, the
// two show their pictures and carry their captions as tool tips. Run by FullHdScreenDialogs1x and
// FullHdScreenDialogs2x.
TEST_F(DataSourceDesigner, APendingProjectionLeavesTheStripsTabsOnTheLineBesideApplyAndDiscard)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen->geometry().size() * screen->devicePixelRatio() != QSize(1920, 1080))
    GTEST_SKIP() << "runs on the full-HD screen of the FullHdScreenDialogs runs";
  // The side panes as a user left them: the source tree wide enough for a pipeline's rows, the
  // right pane at its width, which leaves the strip less than half the window at 2x.
  const auto forget = StoreSidePaneWidths(310, 225);
  FWindow->resize(screen->availableGeometry().size());
  FWindow->show();
  // A table's data source and a pipeline's, whose source tree takes more of the width.
  for (const QString& name : {u"Orders with Customers"_s, u"Sales Lines"_s}) {
    SCOPED_TRACE(name.toStdString());
    TChartsDataSourceDesignForm* designer = OpenDesignerOf(name);
    ASSERT_TRUE(designer);
    ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0 && TotalCounted(designer); }));
    TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
    ASSERT_TRUE(WaitUntil([strip] { return strip->ToggleProjectionButton()->isEnabled(); }));
    strip->ToggleProjectionButton()->click();
    TProjectionNestedList* list = designer->ProjectionFrame()->ProjectionList();
    ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
    ASSERT_TRUE(ChooseFromMenu([&] { OpenListMenu(list, QPoint(20, list->height() - 5)); }, u"Add"_s));
    const QList<QWidget*> shown{strip->ToggleFilterButton(), strip->ToggleSortButton(),
                                strip->ToggleProjectionButton(), strip->ApplyButton(), strip->DiscardButton()};
    // Settled: every control shown at its width.
    EXPECT_TRUE(WaitUntil([&] {
      return std::all_of(shown.begin(), shown.end(), [](const QWidget* widget) {
        return widget->isVisible() && widget->width() >= widget->sizeHint().width();
      });
    })) << "strip " << strip->width();

    const auto inStrip = [strip](const QWidget* widget) {
      return QRect(widget->mapTo(strip, QPoint(0, 0)), widget->size());
    };
    if (screen->devicePixelRatio() > 1.5)
      EXPECT_LT(strip->width(), FWindow->width() / 2);
    EXPECT_TRUE(strip->OverflowedTools().isEmpty()) << "strip " << strip->width();
    for (const QWidget* widget : shown) {
      const std::string what = widget->metaObject()->className() + (u" "_s + widget->toolTip()).toStdString();
      EXPECT_TRUE(widget->isVisible()) << what;
      EXPECT_TRUE(strip->rect().contains(inStrip(widget))) << what << " in a strip " << strip->width() << " wide";
      for (const QWidget* other : shown)
        if (other != widget && other->isVisible())
          EXPECT_FALSE(inStrip(widget).intersects(inStrip(other))) << what;
    }
    const QPushButton* apply = strip->ApplyButton();
    EXPECT_EQ(apply->text().isEmpty() ? apply->toolTip() : apply->text(), u"Apply and Refresh Data"_s);
    EXPECT_EQ(apply->icon().isNull(), !apply->text().isEmpty()) << "a compact button shows its picture";
    strip->DiscardButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return strip->DiscardButton()->isHidden() && strip->RefreshButton()->isVisible(); }));
    EXPECT_TRUE(strip->OverflowedTools().isEmpty());
  }
}

// On a full-HD screen, with the side panes as a user left them, the designer's status texts below
// the preview show whole, none cut nor ending in an ellipsis, each inside the pane and apart from
// the buttons and the other texts; the field tree beside the grid leaves the grid room for two
// columns at least. Run by FullHdScreenDialogs1x and FullHdScreenDialogs2x.
TEST_F(DataSourceDesigner, OnAFullHdScreenTheStatusTextsShowWholeAndTheGridKeepsItsShareBesideTheFieldTree)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen->geometry().size() * screen->devicePixelRatio() != QSize(1920, 1080))
    GTEST_SKIP() << "runs on the full-HD screen of the FullHdScreenDialogs runs";
  const auto forget = StoreSidePaneWidths(310, 225);
  // The pipeline reads the sample's order documents.
  ASSERT_TRUE(QDir(FFolder.path()).mkpath(u"documents"_s));
  ASSERT_TRUE(QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"documents/orders.json"_s),
                          FFolder.filePath(u"documents/orders.json"_s)));
  FWindow->resize(screen->availableGeometry().size());
  FWindow->show();
  for (const QString& name : {u"Orders with Customers"_s, u"Sales Lines"_s}) {
    SCOPED_TRACE(name.toStdString());
    TChartsDataSourceDesignForm* designer = OpenDesignerOf(name);
    ASSERT_TRUE(designer);
    const QList<TElidedLabel*> texts{designer->RecordStatusLabel(), designer->TotalRecordsLabel(),
                                     designer->DataRefreshTimeLabel()};
    ASSERT_TRUE(WaitUntil([&] {
      return TotalCounted(designer) && designer->RecordStatusLabel()->FullText().startsWith(u"Record 1 of"_s) &&
             designer->DataRefreshTimeLabel()->FullText().startsWith(u"Data Refresh Time: "_s);
    })) << designer->RecordStatusLabel()->FullText().toStdString() << " | "
        << designer->DataRefreshTimeLabel()->FullText().toStdString() << " | "
        << designer->TotalRecordsLabel()->FullText().toStdString();
    // Settled: each text whole.
    EXPECT_TRUE(WaitUntil([&] {
      return std::all_of(texts.begin(), texts.end(), [](const TElidedLabel* text) {
        return text->isVisible() && text->text() == text->FullText();
      });
    }));
    QWidget* bottom = designer->TotalRecordsLabel()->parentWidget();
    QList<QWidget*> items{designer->findChild<QToolButton*>(u"btDropDownNewCustomField"_s),
                          designer->findChild<QToolButton*>(u"btToggleColumn"_s),
                          designer->Profiling()->ToggleButton()};
    for (TElidedLabel* text : texts)
      items.append(text);
    for (QWidget* item : items) {
      ASSERT_TRUE(item);
      const std::string what = item->objectName().toStdString();
      const QRect inBottom(item->mapTo(bottom, QPoint(0, 0)), item->size());
      EXPECT_TRUE(bottom->rect().contains(inBottom)) << what << " runs out of its pane";
      for (QWidget* other : items)
        if (other != item)
          EXPECT_FALSE(QRect(other->mapTo(bottom, QPoint(0, 0)), other->size()).intersects(inBottom))
            << what << " overlaps " << other->objectName().toStdString();
      if (auto* text = qobject_cast<TElidedLabel*>(item)) {
        EXPECT_EQ(text->text(), text->FullText()) << what;
        EXPECT_LE(text->fontMetrics().horizontalAdvance(text->FullText()), text->contentsRect().width()) << what;
      } else {
        EXPECT_GE(item->width(), item->sizeHint().width()) << what << " is cut";
      }
    }
    // The field tree takes no more than its rows need, and the grid beside it the larger share.
    const QTableView* grid = designer->DataEditFrame()->NGrid();
    const int tree = designer->findChild<QSplitter*>(u"spColumns"_s)->sizes().value(0);
    EXPECT_LE(tree, designer->ColumnsPane()->RowsWidth());
    EXPECT_GT(grid->width(), tree) << "grid " << grid->width() << " beside a tree " << tree;
  }
}

// On a full-HD screen "Edit File Connection Settings" opens its wizard inside the screen's free
// area. At 1x its pages and the connection's buttons show without scrolling; at twice the density
// (960 x 540 logical pixels) the connection's pages scroll over what they hold and no further.
// Run by FullHdScreenDialogs1x and FullHdScreenDialogs2x.
TEST_F(DataSourceDesigner, EditConnectionOpensItsWizardInsideAFullHdScreenScrollingOnlyOverItsPages)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen->geometry().size() * screen->devicePixelRatio() != QSize(1920, 1080))
    GTEST_SKIP() << "runs on the full-HD screen of the FullHdScreenDialogs runs";
  const bool dense = screen->devicePixelRatio() > 1.5;
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0 && TotalCounted(designer); }));
  CheckEditConnectionWizard(designer, [&](TChartsAddDataSourceConnectionForm* wizard, TConnectionForm* dialog) {
    const auto* pages = dialog->findChild<QScrollArea*>(u"sbContent"_s);
    ASSERT_TRUE(pages);
    const QWidget* content = pages->widget();
    // What the pages hold once the dialog's layout has settled: at least the viewport, else as
    // tall as their rows need. A busy machine can deliver the last resize a moment later.
    const auto heldHeight = [&] { return std::max(pages->viewport()->height(), content->minimumSizeHint().height()); };
    WaitUntil([&] { return content->height() == heldHeight(); });
    const int held = heldHeight();
    const QRect work = wizard->screen()->availableGeometry();
    const QRect frame = wizard->frameGeometry();
    const std::string where = std::to_string(frame.width()) + 'x' + std::to_string(frame.height()) + " on " +
                              std::to_string(work.width()) + 'x' + std::to_string(work.height());
    EXPECT_TRUE(work.contains(frame)) << where;
    EXPECT_EQ(content->height(), held) << where;
    EXPECT_EQ(pages->verticalScrollBar()->maximum(), held - pages->viewport()->height()) << where;
    // At 1x the screen leaves room for the pages whole, buttons included.
    for (const QScrollArea* scroll : wizard->findChildren<QScrollArea*>())
      if (!dense && scroll->isVisibleTo(wizard))
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible())
          << scroll->objectName().toStdString() << " scrolls: " << where;
    const QRect inside = wizard->rect();
    for (const QPushButton* button : wizard->findChildren<QPushButton*>())
      if (!dense && button->isVisibleTo(wizard) && button->isEnabled())
        EXPECT_TRUE(inside.contains(QRect(button->mapTo(wizard, QPoint(0, 0)), button->size())))
          << button->text().toStdString() << " out of view: " << where;
  });
}

// On a full-HD screen File > Options and the designer's Add Connection open inside the screen's
// free area. At twice the density, where their usual size is taller than the screen, each is as
// tall as its layout asks (it fits there) rather than the screen's whole height, and no page
// scrolls over empty space. Run by FullHdScreenDialogs1x and FullHdScreenDialogs2x.
TEST_F(DataSourceDesigner, OptionsAndAddConnectionTakeTheirLayoutsHeightOnAFullHdScreen)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen->geometry().size() * screen->devicePixelRatio() != QSize(1920, 1080))
    GTEST_SKIP() << "runs on the full-HD screen of the FullHdScreenDialogs runs";
  const bool dense = screen->devicePixelRatio() > 1.5;
  QStringList checked;
  const auto measure = [&](QDialog& shown) {
    QCoreApplication::sendPostedEvents();
    const QRect work = shown.screen()->availableGeometry();
    const QRect frame = shown.frameGeometry();
    const std::string where = shown.windowTitle().toStdString() + ' ' + std::to_string(frame.width()) + 'x' +
                              std::to_string(frame.height()) + " on " + std::to_string(work.width()) + 'x' +
                              std::to_string(work.height());
    EXPECT_TRUE(work.contains(frame)) << where;
    const int laidOut = shown.layout()->totalSizeHint().height();
    EXPECT_GE(shown.height(), shown.layout()->totalMinimumSize().height()) << where;
    if (dense) {
      ASSERT_LE(laidOut + frame.height() - shown.height(), work.height()) << where;
      EXPECT_EQ(shown.height(), laidOut) << where;
      EXPECT_LT(frame.height(), work.height()) << where;
    }
    for (const QScrollArea* scroll : shown.findChildren<QScrollArea*>())
      if (scroll->isVisibleTo(&shown) && scroll->widget() && scroll->widgetResizable())
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(),
                  std::max(0, scroll->widget()->minimumSizeHint().height() - scroll->viewport()->height()))
          << scroll->objectName().toStdString() << " scrolls over empty space: " << where;
    checked.append(QString::fromLatin1(shown.metaObject()->className()));
    shown.reject();
  };
  OnModalDialog<QDialog>(measure);
  FWindow->Action(TWindowAction::acOptions)->trigger();
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0; }));
  OnModalDialog<QDialog>(measure);
  designer->AddConnectionButton()->click();
  EXPECT_EQ(checked, (QStringList{u"TOptionForm"_s, u"TChartsAddDataSourceConnectionForm"_s}));
}

// "Edit File Connection Settings" in the window: the add-data-source wizard opens straight on its
// connection page with the connection's own settings, no choice of page and no Back; Cancel
// keeps the connection as it was, and a saved file makes the data source read its rows from it
// under the connection's old name.
TEST_F(DataSourceDesigner, EditConnectionInTheWindowEditsTheConnectionInTheWizardAndTheDataSourceReadsTheSavedFile)
{
  const QString edited = FFolder.filePath(u"Edited.sqlite"_s);
  ASSERT_NO_FATAL_FAILURE(CopySalesWithTheFirstOrders(edited, 25));
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0 && TotalCounted(designer); }));
  const TDeverirHandle server = CCDeverir->chartsWorkspaceFormObtainSourceServer(Service(), source, 0);
  const QString name = ConnectionRow(designer, 0).data().toString();
  const QString before = designer->TotalRecordsLabel()->FullText();

  // The wizard as it shows; a connection that is open is closed first, as the box before it asks.
  std::function<void(std::function<void(TChartsAddDataSourceConnectionForm&, TConnectionForm&)>)> onWizard;
  onWizard = [&onWizard](std::function<void(TChartsAddDataSourceConnectionForm&, TConnectionForm&)> act) {
    OnModalDialog<QDialog>([&onWizard, act](QDialog& shown) {
      if (auto* box = qobject_cast<TWDialogForm*>(&shown)) {
        EXPECT_EQ(box->btOK->text(), u"Close && Edit"_s);
        onWizard(act);
        box->btOK->click();
        return;
      }
      auto* wizard = qobject_cast<TChartsAddDataSourceConnectionForm*>(&shown);
      ASSERT_TRUE(wizard) << shown.metaObject()->className();
      ASSERT_TRUE(WaitUntil([wizard] { return !wizard->IsBusy() && wizard->ConnectionForm(); }));
      EXPECT_EQ(wizard->plMain->currentWidget(), wizard->plServers);
      EXPECT_TRUE(wizard->rbNewServer->isChecked());
      EXPECT_FALSE(wizard->rbNewServer->isEnabled());
      EXPECT_FALSE(wizard->rbLinkServer->isEnabled());
      TConnectionForm* dialog = ReadyConnectionDialog(wizard->plImportServer);
      ASSERT_TRUE(dialog);
      act(*wizard, *dialog);
    });
  };
  const auto editFromMenu = [&] {
    designer->SourceTreeMenu(ConnectionRow(designer, 0))->findChild<QAction*>(u"acEditConnection"_s)->trigger();
  };

  QSignalSpy finished(designer, &TChartsDataSourceDesignForm::ConnectionCommandFinished);
  QString shownFile;
  onWizard([&shownFile](TChartsAddDataSourceConnectionForm& wizard, TConnectionForm& dialog) {
    shownFile = dialog.findChild<QLineEdit*>(u"edDatabaseFileName"_s)->text();
    dialog.findChild<QLineEdit*>(u"edDatabaseFileName"_s)->setText(u"/nowhere/else.sqlite"_s);
    EXPECT_FALSE(dialog.findChild<QPushButton*>(u"btBack"_s)->isVisible());
    dialog.findChild<QPushButton*>(u"btCancel"_s)->click();
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
  });
  editFromMenu();
  EXPECT_EQ(QFileInfo(shownFile).canonicalFilePath(), QFileInfo(FFolder.filePath(u"Sales.sqlite"_s)).canonicalFilePath());
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainSourceServer(Service(), source, 0), server);
  Engine::TConnectionSettings settings;
  QString error;
  ASSERT_TRUE(Engine::ServerConnectionSettings(server, QString(), settings, error)) << error.toStdString();
  EXPECT_EQ(QFileInfo(settings.DatabasePath).canonicalFilePath(), QFileInfo(shownFile).canonicalFilePath());

  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  onWizard([&edited](TChartsAddDataSourceConnectionForm& wizard, TConnectionForm& dialog) {
    dialog.findChild<QLineEdit*>(u"edDatabaseFileName"_s)->setText(edited);
    EXPECT_TRUE(SaveDialog(dialog));
    // The data source takes the saved settings on a worker; the wizard closes once it has.
    EXPECT_TRUE(WaitUntil([&wizard] { return !wizard.isVisible(); }));
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
  });
  editFromMenu();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.first().at(0).toString(), u"acEditConnection"_s);
  EXPECT_TRUE(finished.first().at(1).toBool());
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing() && TotalCounted(designer); }));
  EXPECT_EQ(designer->TotalRecordsLabel()->FullText(), u"Total Records: 25"_s) << before.toStdString();
  EXPECT_EQ(ConnectionRow(designer, 0).data().toString(), name);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainSourceServer(Service(), source, 0), server);
  ASSERT_TRUE(Engine::ServerConnectionSettings(server, QString(), settings, error)) << error.toStdString();
  EXPECT_EQ(QFileInfo(settings.DatabasePath).canonicalFilePath(), QFileInfo(edited).canonicalFilePath());
}

// A copy of the sample whose "Orders" names a connection the file lacks: the workspace opens, the
// data source's source tree shows that connection under "Not Found in My Connections" and its
// preview says what is missing. "Select Another Connection...", chosen from the menu a right click
// on the row opens, shows the picker of the workspace's connections: Cancel changes nothing; a
// connection whose database lacks the "orders" table is refused with the reason; "Sales Database"
// takes the lost connection's place, the section goes and the preview shows the table's rows.
TEST_F(DataSourceDesigner, SelectAnotherConnectionPointsADataSourceWhoseConnectionIsNotFoundAtThePickedOne)
{
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"designer-notes"_s);
    database.setDatabaseName(FFolder.filePath(u"Notes.sqlite"_s));
    ASSERT_TRUE(database.open());
    ASSERT_TRUE(QSqlQuery(database).exec(u"CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"_s));
  }
  QSqlDatabase::removeDatabase(u"designer-notes"_s);
  OpenWorkspace(WriteSampleCopy(
    FFolder, u"Lost.qbi"_s,
    [](QJsonObject& document) {
      QJsonArray connections = document[u"connections"_s].toArray();
      connections.append(QJsonObject{{u"name"_s, u"Notes Database"_s}, {u"kind"_s, u"sqlite"_s},
                                     {u"database"_s, u"Notes.sqlite"_s}});
      document[u"connections"_s] = connections;
      QJsonArray sources = document[u"dataSources"_s].toArray();
      for (QJsonValueRef value : sources)
        if (QJsonObject source = value.toObject(); source[u"name"_s] == u"Orders"_s) {
          source[u"connection"_s] = u"Old Sales Database"_s;
          value = source;
        }
      sources.append(QJsonObject{
        {u"name"_s, u"Notes"_s},
        {u"connection"_s, u"Notes Database"_s},
        {u"nodes"_s, QJsonArray{QJsonObject{{u"name"_s, u"notes"_s}, {u"type"_s, u"table"_s}, {u"object"_s, u"notes"_s}}}}});
      document[u"dataSources"_s] = sources;
    },
    true));
  ASSERT_FALSE(FWindow->IsStartPageShown()) << FBoxes.join(u'\n').toStdString();
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenDesignerWithItsSourceTree(source, designer));
  const QStandardItemModel* model = designer->SourceModel();
  const auto sections = [model] { return SourceTreeRows(*model); };
  EXPECT_EQ(sections(), (QStringList{u"Not Found in My Connections"_s, u"  Old Sales Database"_s}));
  // Nothing is known of the lost connection's settings: its row names none.
  EXPECT_FALSE(model->item(0)->child(0)->toolTip().contains(u"Database File"_s));
  // The read's failure, in a bar or on the status line's warning.
  const auto saysWhy = [designer] {
    QStringList shown;
    if (designer->ResponseErrorBar()->isVisibleTo(designer))
      shown << designer->ResponseErrorBar()->Bar()->Message();
    if (designer->ErrorBar()->isVisibleTo(designer))
      shown << designer->ErrorBar()->Message();
    if (designer->RefreshWarningImage()->isVisibleTo(designer))
      shown << designer->RefreshWarningImage()->toolTip();
    return shown.join(u'\n');
  };
  EXPECT_TRUE(WaitUntil([&] { return saysWhy().contains(u"no connection named Old Sales Database"_s); }))
    << saysWhy().toStdString();

  // The row's menu, opened with the right button, and the entry chosen there; the picker shows
  // the workspace's connections, the lost one not among them, and picks the one named.
  QSignalSpy finished(designer, &TChartsDataSourceDesignForm::ConnectionCommandFinished);
  bool shot = false;
  const auto selectAnother = [&](const QString& pick) {
    QTreeView* tree = designer->SourceTree();
    const QModelIndex lost = model->item(0)->child(0)->index();
    tree->scrollTo(lost);
    OpenListMenu(tree, tree->viewport()->mapTo(tree, tree->visualRect(lost).center()));
    QMenu* menu = nullptr;
    ASSERT_TRUE(WaitUntil([&menu] {
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return menu && menu->isVisible();
    }));
    QAction* entry = menu->findChild<QAction*>(u"acSelectAnotherConnection"_s);
    ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled());
    EXPECT_EQ(MenuItem(*menu, u"Select Another Connection..."_s), entry);
    bool shown = false;
    OnModalDialog<TChartsListConnectionsForm>([&shown, &shot, pick](TChartsListConnectionsForm& picker) {
      shown = true;
      EXPECT_EQ(picker.windowTitle(), u"Select Another Connection"_s);
      QStringList offered;
      QTreeWidgetItem* picked = nullptr;
      for (int row = 0; row < picker.vtWorkspaceConnections->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = picker.vtWorkspaceConnections->topLevelItem(row);
        offered << item->text(0);
        if (item->text(0) == pick)
          picked = item;
      }
      offered.sort();
      EXPECT_EQ(offered, (QStringList{u"Notes Database"_s, u"Order Documents"_s, u"Sales Database"_s}));
      EXPECT_FALSE(picker.btOK->isEnabled()) << "nothing is picked yet";
      if (!picked) {
        picker.btCancel->click();
        return;
      }
      picker.vtWorkspaceConnections->setCurrentItem(picked);
      ASSERT_TRUE(picker.btOK->isEnabled());
      // The picker with a connection picked, in both themes: each connection's name, the picked
      // one's among them, and the buttons stand out.
      if (!std::exchange(shot, true))
        ExpectContrastInShots(&picker, u"select-another-connection"_s, [&picker] {
          QList<TContrastPlace> places = LabelPlaces(&picker, &picker) + ButtonPlaces(&picker, &picker);
          const QTreeWidget* list = picker.vtWorkspaceConnections;
          const int icon = list->iconSize().isValid() ? list->iconSize().width() : 16;
          for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QRect item = list->visualItemRect(list->topLevelItem(row)).adjusted(icon + 8, 0, 0, 0);
            places.append({"connection \"" + list->topLevelItem(row)->text(0).toStdString() + '"',
                           QRect(list->viewport()->mapTo(&picker, item.topLeft()), item.size())});
          }
          return places;
        });
      picker.btOK->click();
    });
    menu->close();
    entry->trigger();
    EXPECT_TRUE(shown);
  };

  ASSERT_NO_FATAL_FAILURE(selectAnother(QString()));
  QCoreApplication::processEvents();
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(sections(), (QStringList{u"Not Found in My Connections"_s, u"  Old Sales Database"_s}));

  FBoxes.clear();
  ASSERT_NO_FATAL_FAILURE(selectAnother(u"Notes Database"_s));
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
  EXPECT_FALSE(finished.takeFirst().at(1).toBool());
  ASSERT_TRUE(WaitUntil([this] { return !FBoxes.isEmpty(); }));
  EXPECT_TRUE(FBoxes.first().contains(u"lacks the tables the data source reads: orders."_s))
    << FBoxes.join(u'\n').toStdString();
  EXPECT_EQ(sections(), (QStringList{u"Not Found in My Connections"_s, u"  Old Sales Database"_s}));

  QSignalSpy filled(designer, &TChartsDataSourceDesignForm::SourceTreeFilled);
  ASSERT_NO_FATAL_FAILURE(selectAnother(u"Sales Database"_s));
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
  EXPECT_TRUE(finished.first().at(1).toBool());
  ASSERT_TRUE(WaitUntil([&] { return filled.count() > 0 && model->rowCount() == 1 && !designer->IsRefreshing() &&
                                     TotalCounted(designer); }));
  EXPECT_EQ(sections(), (QStringList{u"Workspace"_s, u"  Sales Database"_s}));
  const QStringList counted = HandWrittenValues(u"SELECT COUNT(*) FROM orders"_s);
  ASSERT_EQ(counted.size(), 1);
  EXPECT_EQ(designer->TotalRecordsLabel()->FullText(), u"Total Records: "_s + counted.first());
  const QAbstractItemModel* rows = designer->DataEditFrame()->NGrid()->model();
  ASSERT_GT(rows->rowCount(), 0);
  const int id = int(GridColumns(designer).indexOf(u"id"_s));
  ASSERT_GE(id, 0);
  EXPECT_EQ(rows->index(0, id).data().toString(), HandWrittenValues(u"SELECT id FROM orders ORDER BY rowid LIMIT 1"_s).value(0));
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainSourceServerOwnership(
              Service(), source, CCDeverir->chartsWorkspaceFormObtainSourceServer(Service(), source, 0)),
            ChartsDataSourceServerOwnershipWorkspace);
}

// Every connection a data source reads is the workspace's, so the source tree has no section of
// My Connections, whose rows offer "Convert to Workspace Connection"; a connection not found
// there offers the same command as "Recreate Connection in Workspace". Picked from the row's menu
// as the user picks it, it says that nothing but the connection's name is known and to choose
// another connection, and the tree's sections stay as they were: no Workspace section gains it,
// and the connection stays not found.
TEST_F(DataSourceDesigner, RecreatingANotFoundConnectionInTheWorkspaceSaysWhyItCannotAndKeepsTheTree)
{
  OpenWorkspace(WriteSampleCopy(
    FFolder, u"Lost.qbi"_s,
    [](QJsonObject& document) {
      QJsonArray sources = document[u"dataSources"_s].toArray();
      for (QJsonValueRef value : sources)
        if (QJsonObject source = value.toObject(); source[u"name"_s] == u"Orders"_s) {
          source[u"connection"_s] = u"Old Sales Database"_s;
          value = source;
        }
      document[u"dataSources"_s] = sources;
    },
    true));
  ASSERT_FALSE(FWindow->IsStartPageShown()) << FBoxes.join(u'\n').toStdString();
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenDesignerWithItsSourceTree(source, designer));
  const QStandardItemModel* model = designer->SourceModel();
  const auto sections = [model] { return SourceTreeRows(*model); };
  const QStringList before{u"Not Found in My Connections"_s, u"  Old Sales Database"_s};
  ASSERT_EQ(sections(), before);

  QTreeView* tree = designer->SourceTree();
  const QModelIndex lost = model->item(0)->child(0)->index();
  tree->scrollTo(lost);
  OpenListMenu(tree, tree->viewport()->mapTo(tree, tree->visualRect(lost).center()));
  QMenu* menu = nullptr;
  ASSERT_TRUE(WaitUntil([&menu] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible();
  }));
  EXPECT_FALSE(MenuItem(*menu, u"Convert to Workspace Connection"_s)) << "offered outside My Connections";
  QAction* recreate = MenuItem(*menu, u"Recreate Connection in Workspace"_s);
  ASSERT_TRUE(recreate && recreate->isVisible() && recreate->isEnabled());
  QSignalSpy finished(designer, &TChartsDataSourceDesignForm::ConnectionCommandFinished);
  FBoxes.clear();
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(recreate).center());
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
  EXPECT_EQ(finished.first().at(0).toString(), u"acConvertToWorkspaceConnection"_s);
  EXPECT_FALSE(finished.first().at(1).toBool());
  ASSERT_TRUE(WaitUntil([this] { return !FBoxes.isEmpty(); }));
  EXPECT_TRUE(FBoxes.first().contains(u"The connection Old Sales Database is not in this workspace"_s) &&
              FBoxes.first().contains(u"choose another connection"_s))
    << FBoxes.join(u'\n').toStdString();
  QCoreApplication::processEvents();
  EXPECT_EQ(sections(), before);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainSourceServerOwnership(
              Service(), source, CCDeverir->chartsWorkspaceFormObtainSourceServer(Service(), source, 0)),
            ChartsDataSourceServerOwnershipDangling);
}

// A data source that names a connection its workspace does not hold reads the user's saved
// connection of that name, listed under "My Connections". "Convert to Workspace Connection",
// picked from that row's menu as the user picks it while the connection is open, asks to close it
// first; once the user agrees, it makes it the workspace's: the tree lists it under "Workspace",
// so does the tab of another data source that names it, and a chart on the data source draws the
// same bars after Refresh Data.
TEST_F(DataSourceDesigner, ASavedConnectionConvertedFromItsRowIsListedUnderTheWorkspaceAndTheChartsStillRead)
{
  const TDeverirHandle sample =
    CCDeverir->chartsWorkspaceFormObtainSourceServer(Service(), DataSourceNamed(u"Orders"_s), 0);
  QJsonObject stored = Engine::ConnectionToJson(sample);
  ASSERT_FALSE(stored.isEmpty());
  const TDeverirHandle project = Engine::ContextLocalProjectOf(CCDeverir->FCCHandle);
  ASSERT_NE(project, 0u);
  const TDeverirHandle saved = Engine::ConnectionFromJson(project, stored);
  ASSERT_NE(saved, 0u);
  const auto forget = qScopeGuard([project, saved] {
    const TDeverirHandle writer = Engine::BeginAccess(project, Engine::TAccessKind::ReadWrite);
    Engine::RemoveObject(CCDeverir->FCCHandle, writer, Engine::ProjectProp::Children, saved, false);
    Engine::EndAccess(writer);
    QFile::remove(Engine::ConnectionStoreFile());
  });
  Engine::TObjectWriter(saved).Set(Engine::ServerProp::Name, u"Saved Sales"_s);
  OpenWorkspace(WriteSampleCopy(
    FFolder, u"Linked.qbi"_s,
    [](QJsonObject& document) {
      QJsonArray sources = document[u"dataSources"_s].toArray();
      for (QJsonValueRef value : sources)
        if (QJsonObject source = value.toObject();
            source[u"name"_s] == u"Orders"_s || source[u"name"_s] == u"Product Sales"_s) {
          source[u"connection"_s] = u"Saved Sales"_s;
          value = source;
        }
      document[u"dataSources"_s] = sources;
    },
    true));
  ASSERT_FALSE(FWindow->IsStartPageShown()) << FBoxes.join(u'\n').toStdString();
  // Another data source's tab on the same saved connection, its tables listed.
  TChartsDataSourceDesignForm* other = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenDesignerWithItsSourceTree(DataSourceNamed(u"Product Sales"_s), other));
  const auto otherSections = [other] { return SourceTreeRows(*other->SourceModel()); };
  ASSERT_EQ(otherSections(), (QStringList{u"My Connections"_s, u"  Saved Sales"_s}));

  // A chart on the data source draws its bars from the saved connection.
  const TDeverirHandle chart = ChartNamed(u"Amount by Region"_s);
  TChartsChartDesignForm* design = OpenChart(chart);
  ASSERT_TRUE(design);
  ASSERT_TRUE(WaitUntil([&] { return !Bars(chart).empty(); }));
  const std::map<QString, double> drawn = Bars(chart);

  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenDesignerWithItsSourceTree(source, designer));
  const QStandardItemModel* model = designer->SourceModel();
  const auto sections = [model] { return SourceTreeRows(*model); };
  ASSERT_EQ(sections(), (QStringList{u"My Connections"_s, u"  Saved Sales"_s}));

  QTreeView* tree = designer->SourceTree();
  const QModelIndex row = model->item(0)->child(0)->index();
  tree->scrollTo(row);
  OpenListMenu(tree, tree->viewport()->mapTo(tree, tree->visualRect(row).center()));
  QMenu* menu = nullptr;
  ASSERT_TRUE(WaitUntil([&menu] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible();
  }));
  QAction* convert = MenuItem(*menu, u"Convert to Workspace Connection"_s);
  ASSERT_TRUE(convert && convert->isVisible() && convert->isEnabled());
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormCheckIsSourceServerInUse(
    Service(), source, CCDeverir->chartsWorkspaceFormObtainSourceServer(Service(), source, 0)))
    << "the preview and the chart read through the saved connection";
  QSignalSpy finished(designer, &TChartsDataSourceDesignForm::ConnectionCommandFinished);
  FBoxes.clear();
  QString asked;
  OnModalDialog<TWDialogForm>([&asked](TWDialogForm& box) {
    asked = box.laMessage->text();
    box.btOK->click();
  });
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(convert).center());
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
  EXPECT_EQ(asked, u"The server connection must be closed. Close the connection?"_s);
  EXPECT_EQ(finished.first().at(0).toString(), u"acConvertToWorkspaceConnection"_s);
  EXPECT_TRUE(finished.first().at(1).toBool()) << FBoxes.join(u'\n').toStdString();
  EXPECT_TRUE(WaitUntil([&] { return sections() == QStringList{u"Workspace"_s, u"  Saved Sales"_s}; }))
    << sections().join(u" / "_s).toStdString();
  // The other tab reads the copy too: its tree lists it under "Workspace" and its preview counts
  // its records again.
  EXPECT_TRUE(WaitUntil([&] {
    return otherSections() == QStringList{u"Workspace"_s, u"  Saved Sales"_s} && !other->IsRefreshing() &&
           TotalCounted(other);
  })) << otherSections().join(u" / "_s).toStdString();

  // Refresh Data in the chart's properties pane reads the workspace's copy and draws the same bars.
  FWindow->OpenChartObject(chart);
  QToolButton* refresh = design->findChild<TOrvantaGeneralInfoFrame*>()->GeneralRefreshDataButton();
  ASSERT_TRUE(WaitUntil([&] { return design->ControlsEnabled() && refresh->isVisible() && refresh->isEnabled(); }));
  QTest::mouseClick(refresh, Qt::LeftButton, {}, QPoint(4, refresh->height() / 2));
  ASSERT_FALSE(design->ControlsEnabled()) << "the click started no read";
  ASSERT_TRUE(WaitUntil([&] { return design->ControlsEnabled(); }));
  EXPECT_EQ(Bars(chart), drawn);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(DataSourceDesigner, AddingATableShowsItsStructureSettingsFirstAndTakesOnlyTheFieldsKept)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return SourceRow(designer, u"countries"_s).isValid(); }));
  const auto addCountries = [&] {
    designer->SourceTreeMenu(SourceRow(designer, u"countries"_s))
      ->findChild<QAction*>(u"acAddToDataSourceDiagram"_s)
      ->trigger();
  };

  // Cancel in the settings adds nothing and asks for no join.
  QSignalSpy shownSettings(designer, &TChartsDataSourceDesignForm::StructureSettingShown);
  QSignalSpy finished(designer, &TChartsDataSourceDesignForm::EditFinished);
  OnStructureSettings(false);
  addCountries();
  ASSERT_TRUE(WaitUntil([&] { return shownSettings.count() > 0 && !designer->StructureSettingForm(); }));
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(NodeNames(designer), (QStringList{u"orders"_s, u"customers"_s}));

  // OK with a field taken out: the join is asked, and the node brings the other fields only.
  const QStringList countryColumns = HandWrittenColumns(u"SELECT * FROM countries LIMIT 0"_s);
  ASSERT_GT(countryColumns.size(), 1);
  const QString dropped = countryColumns.last();
  OnStructureSettings(true, {dropped});
  OnModalDialog<TChartsJoinDialog>([&](TChartsJoinDialog& dialog) {
    dialog.SetJoin(2, {{u"id"_s, u"="_s, u"id"_s}});
    dialog.accept();
    ASSERT_TRUE(WaitUntil([&dialog] { return !dialog.isVisible(); }));
  });
  ASSERT_EQ(Edit(designer, addCountries), QString());
  EXPECT_EQ(NodeNames(designer), (QStringList{u"orders"_s, u"customers"_s, u"countries"_s}));
  const QStringList columns = GridColumns(designer);
  for (const QString& column : countryColumns)
    EXPECT_EQ(columns.contains(u"countries."_s + column), column != dropped) << column.toStdString();

  // The window's undo takes the node out again.
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  FWindow->Action(TWindowAction::acUndo)->trigger();
  ASSERT_TRUE(
    WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing() && NodeNames(designer).size() == 2; }));
}

// The input of the properties pane whose description reads caption.
template <class TInput>
TInput* PaneInput(const QWidget* pane, const QString& caption)
{
  for (TInput* input : pane->findChildren<TInput*>())
    if (input->DescriptionLabel()->text() == caption)
      return input;
  return nullptr;
}

// Escape in the designer's grid leaves the designer in its tab.
TEST_F(DataSourceDesigner, EscapeInThePreviewKeepsTheDesignerInItsTab)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return designer->isVisible() && !designer->IsRefreshing(); }));
  QWidget* grid = designer->DataEditFrame()->NGrid();
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Escape);
  QTest::keyClick(designer, Qt::Key_Escape);
  EXPECT_TRUE(designer->isVisible()) << "Escape hid the designer and left its tab empty";
  EXPECT_TRUE(grid->isVisible());
}

// The properties pane's sampling: the first rows chosen while the preview shows its second page
// bring the preview back to page 1, which holds them; an empty size is refused with a message
// that shows whole in the pane, wrapped at its edge.
TEST_F(DataSourceDesigner, SamplingFromTheSecondPageShowsPageOneAndAnEmptySizesRefusalShowsWhole)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  TDataEditFrame* frame = designer->DataEditFrame();
  const auto waitForPreview = [&](const std::function<void()>& step) {
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
    step();
    return WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); });
  };
  QToolButton* next = frame->PageButton(nbNext);
  ASSERT_TRUE(WaitUntil([&] { return next && next->isVisible() && next->isEnabled() && !designer->IsRefreshing(); }));
  ASSERT_TRUE(waitForPreview([&] { QTest::mouseClick(next, Qt::LeftButton); }));
  ASSERT_EQ(frame->NoOfPagesEdit()->text(), u"2"_s);

  TControlFrame* pane = designer->PropertiesFrame();
  auto* size = PaneInput<TControlEdit>(pane, u"Sample size"_s);
  auto* mode = PaneInput<TControlComboBox>(pane, u"Sampling mode"_s);
  ASSERT_TRUE(size && mode);
  size->Edit()->setFocus();
  size->Edit()->selectAll();
  QTest::keyClicks(size->Edit(), u"3"_s);
  // The size is taken with a fresh read of the preview, which the user waits for.
  ASSERT_TRUE(waitForPreview([&] { QTest::keyClick(size->Edit(), Qt::Key_Return); }));
  const int first = mode->Combo()->findText(u"First rows"_s);
  ASSERT_GE(first, 0);
  ASSERT_TRUE(waitForPreview([&] {
    mode->Combo()->setCurrentIndex(first);
    emit mode->Combo()->activated(first);
  }));
  ASSERT_TRUE(WaitUntil([&] { return frame->NGrid()->model()->rowCount() == 3; }))
    << frame->NGrid()->model()->rowCount() << " rows on page " << frame->NoOfPagesEdit()->text().toStdString();
  EXPECT_EQ(frame->NoOfPagesEdit()->text(), u"1"_s);
  EXPECT_EQ(frame->NGrid()->model()->headerData(0, Qt::Vertical).toString(), u"1"_s);

  // The size emptied: refused, with a message wider than the pane that wraps inside it.
  size->Edit()->setFocus();
  size->Edit()->selectAll();
  QTest::keyClick(size->Edit(), Qt::Key_Backspace);
  QTest::keyClick(size->Edit(), Qt::Key_Return);
  TControlLabel* refusal = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (TControlLabel* label : pane->findChildren<TControlLabel*>())
      if (label->isVisibleTo(pane) && label->text().startsWith(u"Sample size must be"_s))
        refusal = label;
    return refusal != nullptr;
  }));
  const QFontMetrics metrics(refusal->font());
  ASSERT_GT(metrics.horizontalAdvance(refusal->text()), pane->width()) << "the message would fit on one line";
  EXPECT_LE(refusal->mapTo(pane, QPoint(refusal->width(), 0)).x(), pane->width()) << "the message runs past the pane";
  const QRect needed =
    metrics.boundingRect(QRect(0, 0, refusal->contentsRect().width(), 100000), Qt::TextWordWrap, refusal->text());
  EXPECT_LE(needed.width(), refusal->contentsRect().width());
  EXPECT_LE(needed.height(), refusal->contentsRect().height()) << "the message's last lines are cut";
  // The pane's rows below the message start under its last line.
  for (const TControlInputWidget* input : pane->findChildren<TControlInputWidget*>())
    if (input->isVisibleTo(pane) && input->y() > refusal->y() && input->parentWidget() == refusal->parentWidget())
      EXPECT_GE(input->y(), refusal->geometry().bottom()) << input->DescriptionLabel()->text().toStdString();
}

// The properties pane's sampling is the one Data Profiling shows and profiles: the strip opens
// with the pane's mode and size, a start profiles that many rows and leaves the sampling as the
// user set it, and a later change in the pane reaches the open strip.
TEST_F(DataSourceDesigner, DataProfilingKeepsThePanesSamplingAndProfilesItsRows)
{
  const TDrawingLibraryScope drawing;
  FWindow->resize(1400, 900);
  FWindow->show();
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  const auto waitForPreview = [&](const std::function<void()>& step) {
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
    step();
    return WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); });
  };
  TControlFrame* pane = designer->PropertiesFrame();
  auto* size = PaneInput<TControlEdit>(pane, u"Sample size"_s);
  auto* mode = PaneInput<TControlComboBox>(pane, u"Sampling mode"_s);
  ASSERT_TRUE(size && mode);
  const auto pick = [mode](const QString& text) {
    const int at = mode->Combo()->findText(text);
    mode->Combo()->setCurrentIndex(at);
    emit mode->Combo()->activated(at);
  };
  size->Edit()->setFocus();
  size->Edit()->selectAll();
  QTest::keyClicks(size->Edit(), u"3"_s);
  ASSERT_TRUE(waitForPreview([&] { QTest::keyClick(size->Edit(), Qt::Key_Return); }));
  ASSERT_TRUE(waitForPreview([&] { pick(u"First rows"_s); }));

  TDataSourceProfiling* profiling = designer->Profiling();
  QTest::mouseClick(profiling->ToggleButton(), Qt::LeftButton);
  ASSERT_FALSE(profiling->SettingStrip()->isHidden());
  EXPECT_EQ(profiling->SampleModeBox()->currentText(), u"First rows"_s);
  EXPECT_EQ(profiling->SampleUnitBox()->currentText(), u"Rows"_s);
  EXPECT_FALSE(profiling->SampleValueEdit()->isHidden());
  EXPECT_EQ(profiling->SampleValueEdit()->text(), u"3"_s);

  QSignalSpy completed(profiling, &TDataSourceProfiling::Completed);
  QTest::mouseClick(profiling->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return completed.count() > 0 && !designer->IsRefreshing(); }));
  const auto object = Engine::Find<Engine::TProfilingObject>(profiling->CSDataProfiling());
  ASSERT_TRUE(object);
  ASSERT_GT(object->ColumnCount(), 0);
  for (int32_t column = 0; column < object->ColumnCount(); ++column)
    EXPECT_EQ(object->Profile(column)->Rows, 3) << column;
  EXPECT_EQ(designer->DataEditFrame()->NGrid()->model()->rowCount(), 3);
  {
    TCMChartsDataSource wrapper;
    wrapper.setCCHandle(source);
    const TCMReadAccess access(wrapper);
    EXPECT_EQ(wrapper.SampleMode(), DatasetSamplingModeFirst);
    EXPECT_EQ(wrapper.SampleSize(), 3);
  }
  EXPECT_EQ(mode->Combo()->currentText(), u"First rows"_s);
  EXPECT_EQ(size->Edit()->text(), u"3"_s);

  // The pane's next choice reaches the strip, which is still open.
  ASSERT_TRUE(waitForPreview([&] { pick(u"Last rows"_s); }));
  EXPECT_EQ(profiling->SampleModeBox()->currentText(), u"Last rows"_s);
  EXPECT_EQ(profiling->SampleValueEdit()->text(), u"3"_s);
}

// A sample size typed with Enter and, at once, another mode picked without waiting for the read
// the size began: the last choice wins, and the preview shows the rows the pane says, whichever
// read ends first.
TEST_F(DataSourceDesigner, ASampleSizeAndAModeChosenAtOnceShowTheRowsThePaneSays)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  TControlFrame* pane = designer->PropertiesFrame();
  auto* size = PaneInput<TControlEdit>(pane, u"Sample size"_s);
  auto* mode = PaneInput<TControlComboBox>(pane, u"Sampling mode"_s);
  ASSERT_TRUE(size && mode);
  const auto pick = [mode](const QString& text) {
    const int at = mode->Combo()->findText(text);
    mode->Combo()->setCurrentIndex(at);
    emit mode->Combo()->activated(at);
  };
  const auto typeSize = [size](const QString& text) {
    size->Edit()->setFocus();
    size->Edit()->selectAll();
    QTest::keyClicks(size->Edit(), text);
    QTest::keyClick(size->Edit(), Qt::Key_Return);
  };
  // Random rows, whose read orders the whole table, is read slower than the first rows.
  typeSize(u"50"_s);
  pick(u"Random rows"_s);
  ASSERT_TRUE(WaitUntil([&] { return designer->DataEditFrame()->NGrid()->model()->rowCount() == 50; }));

  QTableView* grid = designer->DataEditFrame()->NGrid();
  const QStringList first = HandWrittenValues(u"SELECT id FROM orders LIMIT 4"_s);
  ASSERT_EQ(first.size(), 4);
  const auto shownIds = [grid] {
    QStringList ids;
    for (int row = 0; grid->model() && row < grid->model()->rowCount(); ++row)
      ids << grid->model()->index(row, 0).data().toString();
    return ids;
  };
  typeSize(u"4"_s);
  pick(u"First rows"_s);
  ASSERT_TRUE(WaitUntil([&] { return !designer->IsRefreshing() && shownIds() == first; }))
    << shownIds().join(u", "_s).toStdString();
  EXPECT_EQ(mode->Combo()->currentText(), u"First rows"_s);
  EXPECT_EQ(size->Edit()->text(), u"4"_s);
  TCMChartsDataSource wrapper;
  wrapper.setCCHandle(source);
  const TCMReadAccess access(wrapper);
  EXPECT_EQ(wrapper.SampleMode(), DatasetSamplingModeFirst);
  EXPECT_EQ(wrapper.SampleSize(), 4);
}

TEST_F(DataSourceDesigner, DataProfilingProfilesThePreviewsRowsWithTheirValuesBoundAndLeavesAgain)
{
  const TDrawingLibraryScope drawing;
  const TDeverirHandle source = DataSourceNamed(u"Orders with Customers"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  TDataSourceProfiling* profiling = designer->Profiling();

  // The strip: the toggle opens it; all rows need no value, a size is a 64-bit number of rows and
  // a rate a decimal in the user's format.
  profiling->ToggleButton()->click();
  ASSERT_FALSE(profiling->SettingStrip()->isHidden());
  const auto choose = [](QComboBox* box, int value) { box->setCurrentIndex(box->findData(value)); };
  choose(profiling->SampleModeBox(), DatasetSamplingModeAll);
  EXPECT_TRUE(profiling->SampleValueEdit()->isHidden());
  choose(profiling->SampleModeBox(), DatasetSamplingModeFirst);
  EXPECT_FALSE(profiling->SampleValueEdit()->isHidden());
  choose(profiling->SampleUnitBox(), DatasetSamplingUnitSize);
  profiling->SampleValueEdit()->clear();
  QTest::keyClicks(profiling->SampleValueEdit(), u"5000000000"_s);
  EXPECT_EQ(profiling->SampleDocument(), 5000000000LL);
  choose(profiling->SampleUnitBox(), DatasetSamplingUnitPercent);
  EXPECT_EQ(profiling->SampleValueEdit()->text(), QLocale().toString(profiling->SampleRate()));
  choose(profiling->SampleUnitBox(), DatasetSamplingUnitSize);
  EXPECT_EQ(profiling->SampleValueEdit()->text(), u"5000000000"_s);

  // The preview's filter: a segment, or a name that holds quotes and SQL, which stays a value.
  const QStringList segments = HandWrittenValues(u"SELECT segment FROM customers ORDER BY id LIMIT 1"_s);
  ASSERT_EQ(segments.size(), 1);
  const QString segment = segments.first();
  const QString hostile = u"x' OR '1'='1'); DROP TABLE orders; --"_s;
  TFilterNestedListFrame* filterBar = designer->FilterFrame();
  TFilterItem bySegment(FilterCriteria::Equal, segment);
  bySegment.FieldName = u"customers.segment"_s;
  TFilterItem byName(FilterCriteria::Equal, hostile);
  byName.FieldName = u"customers.name"_s;
  bySegment.FilterOperator = foOr;
  byName.FilterOperator = foOr;
  ASSERT_TRUE(WaitUntil([&] { return !filterBar->FilterList()->FilterCriteriaList().isEmpty(); }));
  filterBar->FilterList()->AddFilterItem(bySegment);
  filterBar->FilterList()->AddFilterItem(byName);
  emit filterBar->FilterFrameChanged();
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  ASSERT_TRUE(WaitUntil([&] { return !strip->ApplyButton()->isHidden(); }));
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  strip->ApplyButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  ASSERT_EQ(shown.first().first().toString(), QString());
  const auto handCount = [&] {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"designer-count"_s);
    database.setDatabaseName(FFolder.filePath(u"Sales.sqlite"_s));
    EXPECT_TRUE(database.open());
    QSqlQuery query(database);
    query.prepare(u"SELECT COUNT(*) FROM (SELECT o.id FROM orders o INNER JOIN customers c ON o.customer_id = c.id "
                  "WHERE c.segment = ? OR c.name = ?)"_s);
    query.addBindValue(segment);
    query.addBindValue(hostile);
    EXPECT_TRUE(query.exec() && query.next());
    const int64_t count = query.value(0).toLongLong();
    query.finish();
    database = {};
    QSqlDatabase::removeDatabase(u"designer-count"_s);
    return count;
  };
  const int64_t filtered = handCount();
  ASSERT_GT(filtered, 0);

  // Each run profiles the rows the preview reads: every filtered row, as the hand-written count
  // binds the same values; then those of the source's first three rows, as the preview now shows
  // them. The sampling reaches the data source.
  struct TCase {
    const char* Name;
    TCMDatasetSamplingMode Mode;
    const char* Size;
  };
  const TCase cases[] = {{"every row", DatasetSamplingModeAll, ""}, {"the first three", DatasetSamplingModeFirst, "3"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    choose(profiling->SampleModeBox(), c.Mode);
    profiling->SampleValueEdit()->clear();
    QTest::keyClicks(profiling->SampleValueEdit(), QString::fromLatin1(c.Size));
    const TDeverirHandle before = profiling->CSDataProfiling();
    QSignalSpy completed(profiling, &TDataSourceProfiling::Completed);
    shown.clear();
    profiling->StartButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return profiling->CSDataProfiling() != before && profiling->CSDataProfiling(); }));
    ASSERT_TRUE(WaitUntil([&] { return completed.count() > 0; }));
    const auto object = Engine::Find<Engine::TProfilingObject>(profiling->CSDataProfiling());
    ASSERT_TRUE(object);
    int64_t rows = filtered;
    if (c.Mode != DatasetSamplingModeAll) {
      ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
      rows = designer->DataEditFrame()->NGrid()->model()->rowCount();
      EXPECT_LE(rows, 3);
    }
    ASSERT_GT(object->ColumnCount(), 0);
    for (int32_t column = 0; column < object->ColumnCount(); ++column) {
      ASSERT_EQ(object->State(column), Engine::TProfileState::Completed) << column;
      EXPECT_EQ(object->Profile(column)->Rows, rows) << column;
    }
    EXPECT_TRUE(profiling->ProfilingMode());
    EXPECT_EQ(profiling->StartButton()->text(), u"Apply"_s);
    EXPECT_FALSE(profiling->SubToolBar()->isHidden());
    EXPECT_TRUE(profiling->ToggleButton()->isHidden());
    EXPECT_EQ(designer->DataEditFrame()->CSDataProfiling(), profiling->CSDataProfiling());
    TCMChartsDataSource wrapper;
    wrapper.setCCHandle(source);
    const TCMReadAccess access(wrapper);
    EXPECT_EQ(wrapper.SampleMode(), c.Mode);
  }

  // The quality and statistics choices survive leaving and starting again.
  profiling->QualityButton()->click();
  EXPECT_FALSE(profiling->ShowQuality());
  EXPECT_FALSE(designer->DataEditFrame()->NGrid()->HeaderInfos().testFlag(TGridHeaderInfo::CustomControl));
  QSignalSpy exited(profiling, &TDataSourceProfiling::Exited);
  profiling->ExitButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return exited.count() > 0; }));
  EXPECT_FALSE(profiling->ProfilingMode());
  EXPECT_EQ(profiling->StartButton()->text(), u"Start"_s);
  EXPECT_TRUE(profiling->SettingStrip()->isHidden());
  EXPECT_FALSE(profiling->ToggleButton()->isHidden());
  EXPECT_EQ(designer->DataEditFrame()->CSDataProfiling(), 0u);
  EXPECT_EQ(CCDeverir->obtainCSDataProfilingInCharts(Service(), source), 0u);
  profiling->ToggleButton()->click();
  profiling->StartButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return profiling->ProfilingMode(); }));
  EXPECT_FALSE(profiling->ShowQuality());
  EXPECT_TRUE(profiling->ShowStatistic());

  // The hostile name matched nothing and changed nothing.
  EXPECT_EQ(handCount(), filtered);
}

// A pipeline data source is profiled as any other: its output, every document its preview pages
// through.
TEST_F(DataSourceDesigner, DataProfilingOfAPipelineSourceProfilesItsOutput)
{
  ASSERT_GT(CopySampleDocuments(), 0);
  const TDrawingLibraryScope drawing;
  const TDeverirHandle source = DataSourceNamed(u"Sales Lines"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  const auto rows = [designer] {
    const QAbstractItemModel* model = designer->DataEditFrame()->NGrid()->model();
    return model ? model->rowCount() : 0;
  };
  ASSERT_TRUE(WaitUntil([&] { return rows() > 0 && !designer->IsRefreshing(); }));
  const int64_t documents = Engine::FindChartsWorkspaceService(Service())->CountPreviewRows(source, true);
  ASSERT_GT(documents, 0);

  TDataSourceProfiling* profiling = designer->Profiling();
  profiling->ToggleButton()->click();
  QSignalSpy completed(profiling, &TDataSourceProfiling::Completed);
  profiling->StartButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return completed.count() > 0; }))
    << designer->ErrorBar()->MessageLabel()->text().toStdString();
  EXPECT_FALSE(designer->ErrorBar()->isVisibleTo(designer)) << designer->ErrorBar()->MessageLabel()->text().toStdString();
  EXPECT_TRUE(profiling->ProfilingMode());
  const auto object = Engine::Find<Engine::TProfilingObject>(profiling->CSDataProfiling());
  ASSERT_TRUE(object);
  ASSERT_GT(object->ColumnCount(), 1);
  for (int32_t column = 0; column < object->ColumnCount(); ++column) {
    ASSERT_EQ(object->State(column), Engine::TProfileState::Completed) << column;
    EXPECT_EQ(object->Profile(column)->Rows, documents) << column;
  }
  EXPECT_GT(object->Profile(0)->Distinct, 1);

  // The Sampling chosen reaches the documents as it reaches a table's rows: the first three of
  // the output are profiled, and the preview shows them.
  profiling->SampleModeBox()->setCurrentIndex(profiling->SampleModeBox()->findData(DatasetSamplingModeFirst));
  profiling->SampleValueEdit()->clear();
  QTest::keyClicks(profiling->SampleValueEdit(), u"3"_s);
  const TDeverirHandle before = profiling->CSDataProfiling();
  completed.clear();
  profiling->StartButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return profiling->CSDataProfiling() != before && profiling->CSDataProfiling(); }));
  ASSERT_TRUE(WaitUntil([&] { return completed.count() > 0; }))
    << designer->ErrorBar()->MessageLabel()->text().toStdString();
  const auto sampled = Engine::Find<Engine::TProfilingObject>(profiling->CSDataProfiling());
  ASSERT_TRUE(sampled);
  for (int32_t column = 0; column < sampled->ColumnCount(); ++column) {
    ASSERT_EQ(sampled->State(column), Engine::TProfileState::Completed) << column;
    EXPECT_EQ(sampled->Profile(column)->Rows, 3) << column;
  }
  EXPECT_TRUE(WaitUntil([&] { return rows() == 3 && !designer->IsRefreshing(); })) << rows();
}

// Data Profiling of a pipeline source profiles the rows its preview reads, the filter bar's
// applied condition included: with "region = Europe" applied, the statistics the user reads for
// the amount count the Europe lines of the collection file and show the mean of their amounts,
// not those of every shipped line.
TEST_F(DataSourceDesigner, DataProfilingOfAPipelineSourceProfilesTheRowsItsAppliedFilterKeeps)
{
  ASSERT_GT(CopySampleDocuments(), 0);
  const QList<TSalesLine> lines = SalesLinesOf(FFolder.filePath(u"documents/orders.json"_s));
  const auto meanOf = [](const QList<double>& amounts) {
    return std::accumulate(amounts.begin(), amounts.end(), 0.0) / double(amounts.size());
  };
  QList<double> europe;
  QList<double> every;
  for (const TSalesLine& line : lines) {
    every.append(line.Amount);
    if (line.Region == u"Europe"_s)
      europe.append(line.Amount);
  }
  ASSERT_FALSE(europe.isEmpty());
  ASSERT_LT(europe.size(), every.size()) << "the condition keeps every line";
  const double mean = meanOf(europe);
  ASSERT_GT(std::abs(mean - meanOf(every)), 0.01) << "the Europe lines' mean tells nothing apart";

  const TDrawingLibraryScope drawing;
  FWindow->resize(1400, 1000);
  FWindow->show();
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Sales Lines"_s);
  ASSERT_TRUE(designer);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  const auto filters = [&] { return designer->FilterFrame()->FilterList(); };
  const auto nothingPending = [&] {
    return strip->RefreshButton()->isVisible() && !strip->ApplyButton()->isVisible() && !designer->IsRefreshing();
  };
  ASSERT_TRUE(WaitUntil(nothingPending));

  // "region = Europe", made in the filter bar with the mouse and the keyboard, and applied.
  ASSERT_NO_FATAL_FAILURE(OpenFilterBarWithARow(strip, filters(), u"region"_s));
  ASSERT_NO_FATAL_FAILURE(ChooseCriterion(filters(), 0));
  ASSERT_NO_FATAL_FAILURE(TypeRowsValue(filters(), 0, u"Europe"_s));
  ASSERT_TRUE(WaitUntil([&] { return strip->ApplyButton()->isVisible(); }));
  QTest::mouseClick(strip->ApplyButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil(nothingPending));
  ASSERT_TRUE(WaitUntil([&] {
    return designer->TotalRecordsLabel()->FullText() == u"Total Records: %1"_s.arg(europe.size());
  })) << designer->TotalRecordsLabel()->FullText().toStdString();

  // Profiled, the statistics of the amount column, picked with a click on one of its cells.
  TDataSourceProfiling* profiling = designer->Profiling();
  ASSERT_NO_FATAL_FAILURE(Profile(profiling));
  EXPECT_FALSE(designer->ErrorBar()->isVisibleTo(designer)) << designer->ErrorBar()->MessageLabel()->text().toStdString();
  if (!profiling->ShowStatistic())
    profiling->StatisticButton()->click();
  TDataEditFrame* frame = designer->DataEditFrame();
  QTableView* grid = frame->NGrid();
  const int amount = int(GridColumns(designer).indexOf(u"amount"_s));
  ASSERT_GE(amount, 0);
  const QModelIndex cell = grid->model()->index(0, amount);
  grid->scrollTo(cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  // The statistics' table as its view shows it: each figure's name, then its value.
  const auto figures = [frame] {
    QStringList cells;
    const auto scene = frame->DataStatControl() ? SceneOf(frame->DataStatControl()->VFView()) : nullptr;
    for (int mark = 0; scene && mark < scene->Marks.size(); ++mark)
      if (scene->Marks.at(mark).Kind == Engine::TSceneMarkKind::Cell)
        cells << scene->Marks.at(mark).Text;
    return cells;
  };
  const auto figure = [](const QStringList& cells, const QString& name) {
    return cells.contains(name) ? cells.value(cells.indexOf(name) + 1) : QString();
  };
  QStringList shown;
  ASSERT_TRUE(WaitUntil([&] {
    shown = figures();
    return figure(shown, u"Column"_s) == u"amount"_s && !figure(shown, u"Mean"_s).isEmpty();
  })) << shown.join(u'|').toStdString();
  EXPECT_EQ(figure(shown, u"Rows"_s), QLocale().toString(qlonglong(europe.size()))) << shown.join(u'|').toStdString();
  bool isNumber = false;
  const double shownMean = QLocale().toDouble(figure(shown, u"Mean"_s), &isNumber);
  ASSERT_TRUE(isNumber) << figure(shown, u"Mean"_s).toStdString();
  // Shown to four decimals.
  EXPECT_NEAR(shownMean, mean, 0.0001) << shown.join(u'|').toStdString();
}

// The statistics of a pipeline source's date column write their least and greatest dates as the
// grid beside them writes the column's dates ("2025-02-08 00:00:00"), not as the documents store
// them, and the grid's dates lie between the two.
TEST_F(DataSourceDesigner, DataProfilingWritesAPipelineSourcesDatesAsTheGridDoes)
{
  ASSERT_GT(CopySampleDocuments(), 0);
  const TDrawingLibraryScope drawing;
  FWindow->resize(1400, 1000);
  FWindow->show();
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Sales Lines"_s);
  ASSERT_TRUE(designer);
  TDataEditFrame* frame = designer->DataEditFrame();
  QTableView* grid = frame->NGrid();
  ASSERT_TRUE(WaitUntil([&] { return grid->model() && grid->model()->rowCount() > 0 && !designer->IsRefreshing(); }));
  TDataSourceProfiling* profiling = designer->Profiling();
  ASSERT_NO_FATAL_FAILURE(Profile(profiling));
  if (!profiling->ShowStatistic())
    profiling->StatisticButton()->click();
  const int date = int(GridColumns(designer).indexOf(u"date"_s));
  ASSERT_GE(date, 0);
  const QModelIndex cell = grid->model()->index(0, date);
  grid->scrollTo(cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  const auto figure = [frame](const QString& name) {
    const auto scene = frame->DataStatControl() ? SceneOf(frame->DataStatControl()->VFView()) : nullptr;
    QStringList cells;
    for (int mark = 0; scene && mark < scene->Marks.size(); ++mark)
      if (scene->Marks.at(mark).Kind == Engine::TSceneMarkKind::Cell)
        cells << scene->Marks.at(mark).Text;
    return cells.contains(name) ? cells.value(cells.indexOf(name) + 1) : QString();
  };
  ASSERT_TRUE(WaitUntil([&] { return figure(u"Column"_s) == u"date"_s && !figure(u"Maximum"_s).isEmpty(); }));
  const QString gridForm = u"yyyy-MM-dd HH:mm:ss"_s;
  const QDateTime least = QDateTime::fromString(figure(u"Minimum"_s), gridForm);
  const QDateTime greatest = QDateTime::fromString(figure(u"Maximum"_s), gridForm);
  EXPECT_TRUE(least.isValid()) << figure(u"Minimum"_s).toStdString();
  EXPECT_TRUE(greatest.isValid()) << figure(u"Maximum"_s).toStdString();
  for (int row = 0; row < grid->model()->rowCount(); ++row) {
    const QString shown = grid->model()->index(row, date).data().toString();
    const QDateTime value = QDateTime::fromString(shown, gridForm);
    ASSERT_TRUE(value.isValid()) << "row " << row << ": " << shown.toStdString();
    EXPECT_TRUE(least <= value && value <= greatest) << shown.toStdString();
  }
}

// A parameter's remarks longer than the query pane's Parameter page is wide wrap between words
// onto the lines below its name, as the other pages' remarks do: the row grows to hold them and
// each of their lines is drawn.
TEST_F(DataSourceDesigner, TheParameterPagesRemarksWrapOntoTheLinesTheyNeed)
{
  QTreeView* tree = nullptr;
  QModelIndex longest;
  QString remarks;
  ASSERT_NO_FATAL_FAILURE(OpenParameterPageAtTheLongestRemarks(tree, longest, remarks));
  const auto inkRows = [&] {
    // The rows of the row's pixels drawn in the grey of the value and the remarks.
    const QRect row = tree->visualRect(longest);
    const QImage shot = tree->viewport()->grab(row).toImage();
    const QColor grey = tree->palette().color(QPalette::Disabled, QPalette::Text);
    const QColor back = shot.pixelColor(shot.width() - 1, 0);
    const auto distance = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    QList<int> rows;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (const QColor pixel = shot.pixelColor(x, y);
            distance(pixel, grey) < distance(pixel, back) / 2) {
          rows.append(y * row.height() / shot.height());
          break;
        }
    return rows;
  };
  const QRect row = tree->visualRect(longest);
  const int lines =
    tree->fontMetrics().boundingRect(QRect(0, 0, row.width() - 4, 1 << 20), Qt::TextWordWrap, remarks).height() /
    tree->fontMetrics().lineSpacing();
  EXPECT_GT(lines, 1);
  // The grey lines drawn: the value's beside the name, then one for each line of the remarks.
  const QList<int> ink = inkRows();
  ASSERT_FALSE(ink.isEmpty());
  int drawnLines = 1;
  for (qsizetype i = 1; i < ink.size(); ++i)
    drawnLines += ink[i] > ink[i - 1] + 1;
  EXPECT_GE(drawnLines, 1 + lines) << "the remarks' lines are not all drawn in a row " << row.height() << " high";
}

// A parameter's texts that the pane beside a query cannot show whole end short, and the row's
// tooltip tells them whole.
TEST_F(DataSourceDesigner, TheQueryPanesParametersTellTheirTextsWholeInTheirTooltips)
{
  QTreeView* tree = nullptr;
  QModelIndex longest;
  QString remarks;
  ASSERT_NO_FATAL_FAILURE(OpenParameterPageAtTheLongestRemarks(tree, longest, remarks));
  const QPoint at = tree->visualRect(longest).center();
  QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(tree->viewport(), &help);
  EXPECT_TRUE(QToolTip::text().contains(remarks)) << QToolTip::text().toStdString();
  EXPECT_TRUE(QToolTip::text().startsWith(longest.data().toString())) << QToolTip::text().toStdString();
  QToolTip::hideText();
}

// Once profiled, each column's diagram above the preview and the statistics beside it show their
// bars and texts; in both themes at one and two device pixels per logical pixel the texts stand
// out as text must and the bars from the plot as marks must, and each title shows whole or cut
// short with an ellipsis inside its diagram, never clipped at the diagram's edges.
TEST_F(DataSourceDesigner, TheProfilingDiagramsBarsAndTextsStandOutInBothThemes)
{
  const TDrawingLibraryScope drawing;
  // The bars in the colours the program starts with.
  const TStoredOptionsScope options;
  const TDeverirOptions started = std::exchange(DeverirOptions, options.Saved);
  DeverirOptions.DataProfilingBarColor = started.DataProfilingBarColor;
  DeverirOptions.DataProfilingSpotlightColor = started.DataProfilingSpotlightColor;
  // Tall enough for the preview to show the diagrams above its rows with the statistics below.
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1400, 1400}, designer));
  TDataSourceProfiling* profiling = designer->Profiling();
  ASSERT_NO_FATAL_FAILURE(Profile(profiling));
  TDataEditFrame* frame = designer->DataEditFrame();
  if (!profiling->ShowStatistic())
    profiling->StatisticButton()->click();
  // A diagram the panes around it show whole, with bars.
  const auto drawn = [frame](TQDPDiagramControl* control) {
    const auto scene =
      control && control->isVisibleTo(frame) && control->VFView() ? SceneOf(control->VFView()) : nullptr;
    if (!scene || !scene->Drawable || scene->Marks.isEmpty())
      return false;
    // Its bars reach down to its bottom edge: shown whole but for a pixel or two of a border.
    const QWidget* drawing = control->VFView()->viewport();
    const QRect seen = drawing->visibleRegion().boundingRect();
    return seen.width() >= drawing->width() - 2 && seen.height() >= drawing->height() - 2;
  };
  const auto shown = [frame, &drawn] {
    QList<TQDPDiagramControl*> diagrams;
    // The control has no meta-object of its own, so findChildren cannot tell it apart.
    for (QWidget* child : frame->NGrid()->findChildren<QWidget*>())
      if (auto* control = dynamic_cast<TQDPDiagramControl*>(child); control && drawn(control))
        diagrams.append(control);
    return diagrams;
  };
  ASSERT_TRUE(WaitUntil([&] { return !shown().isEmpty(); })) << "no column shows a diagram with bars";
  ASSERT_TRUE(WaitUntil([&] { return drawn(frame->DataStatControl()); })) << "the statistics show no figures";
  const auto diagrams = [&] { return shown() << frame->DataStatControl(); };

  ExpectContrastInShots(frame, u"profiling-diagrams"_s, [frame, &diagrams] {
    QList<TContrastPlace> places;
    for (TQDPDiagramControl* control : diagrams())
      places += ChartPlaces(control->VFView(), frame);
    return places;
  });
  for (TQDPDiagramControl* control : diagrams()) {
    const auto scene = SceneOf(control->VFView());
    const Engine::DiagramPainter::TPlacedText title =
      Engine::DiagramPainter::Placement(*scene, QRectF(control->VFView()->rect())).Title;
    const std::string name = scene->Title.toStdString();
    // The lines a title wraps onto, put back together.
    const QString shown = QString(title.Text).remove(u'\n');
    EXPECT_TRUE(shown == scene->Title || (shown.endsWith(u'\u2026') && scene->Title.startsWith(shown.chopped(1))))
      << name << " shows as " << title.Text.toStdString();
    EXPECT_TRUE(QRectF(control->VFView()->rect()).contains(title.Outline.boundingRect())) << name;
  }
}

// A column's diagram painted in part, as when a message box over the preview leaves only a part
// of it to draw again, shows in that part the very pixels a whole paint shows: the bars keep
// their heights, whichever part of them is drawn.
TEST_F(DataSourceDesigner, AProfilingDiagramPaintedInPartShowsThePixelsOfAWholePaint)
{
  const TDrawingLibraryScope drawing;
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1400, 1000}, designer));
  ASSERT_NO_FATAL_FAILURE(Profile(designer->Profiling()));
  TDataEditFrame* frame = designer->DataEditFrame();
  TQDPDiagramControl* diagram = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    const TCCDataset* dataset = frame->CCDatasetForDisplay();
    for (int column = 0; dataset && column < dataset->FieldCount() && !diagram; ++column) {
      TQDPDiagramControl* control = frame->HeaderDiagramControl(dataset->FieldInfos().at(column).FieldName);
      const auto scene = control && control->isVisible() && control->VFView() ? SceneOf(control->VFView()) : nullptr;
      if (scene && scene->Drawable && scene->Marks.size() > 1)
        diagram = control;
    }
    return diagram != nullptr;
  })) << "no column shows a diagram with bars";
  QWidget* view = diagram->VFView()->viewport();
  const QImage whole = view->grab().toImage();
  const double ratio = whole.devicePixelRatio();
  const QRect full = view->rect();
  // The parts a box's edge leaves: right of a line through the bars, below one, a band inside.
  const QRect parts[] = {full.adjusted(full.width() / 3, 0, 0, 0), full.adjusted(0, full.height() / 2, 0, 0),
                         QRect(full.width() / 4, full.height() / 3, full.width() / 2, full.height() / 3)};
  for (const QRect& part : parts) {
    SCOPED_TRACE(testing::Message() << "part " << part.x() << ',' << part.y() << ' ' << part.width() << 'x'
                                    << part.height());
    QImage painted(whole.size(), QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(ratio);
    painted.fill(Qt::transparent);
    view->render(&painted, part.topLeft(), QRegion(part), QWidget::DrawChildren);
    int differing = 0;
    const QRect inside(QPoint(int(std::ceil(part.left() * ratio)), int(std::ceil(part.top() * ratio))),
                       QPoint(int((part.right() + 1) * ratio) - 1, int((part.bottom() + 1) * ratio) - 1));
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        differing += painted.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0) << "of " << inside.width() * inside.height() << " pixels";
  }
}

// A right click on a column's diagram, through the window as the mouse gives it, opens the
// diagram's own menu and no other: the preview's cell menu stays shut, Escape leaves no menu open,
// and the diagram's entries do what they say (its distribution copied, the layout switched).
TEST_F(DataSourceDesigner, ARightClickOnAProfilingDiagramOpensItsOwnMenuAloneAndItsEntriesAct)
{
  const TDrawingLibraryScope drawing;
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1400, 1000}, designer));
  ASSERT_NO_FATAL_FAILURE(Profile(designer->Profiling()));
  TDataEditFrame* frame = designer->DataEditFrame();
  TDeverirGrid* grid = frame->NGrid();
  // The first column whose diagram is shown with its bars.
  QString field;
  TQDPDiagramControl* diagram = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    const TCCDataset* dataset = frame->CCDatasetForDisplay();
    for (int column = 0; dataset && column < dataset->FieldCount() && !diagram; ++column) {
      const QString name = dataset->FieldInfos().at(column).FieldName;
      TQDPDiagramControl* control = frame->HeaderDiagramControl(name);
      const auto scene = control && control->isVisible() && control->VFView() ? SceneOf(control->VFView()) : nullptr;
      if (scene && scene->Drawable && !scene->Marks.isEmpty()) {
        field = name;
        diagram = control;
      }
    }
    return diagram != nullptr;
  }))
    << "no column shows its diagram";
  const auto openMenus = [] {
    QList<QMenu*> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
        open.append(menu);
    return open;
  };
  // The press and release of the right button at the diagram's middle, as the window gets them.
  const auto rightClick = [&]() -> QMenu* {
    QWidget* drawing = diagram->VFView()->viewport();
    const QMenu* before = diagram->LastMenu();
    QTest::mouseClick(drawing->window()->windowHandle(), Qt::RightButton, {},
                      drawing->mapTo(drawing->window(), drawing->rect().center()));
    return WaitUntil(
             [&] { return diagram->LastMenu() && diagram->LastMenu() != before && diagram->LastMenu()->isVisible(); })
             ? diagram->LastMenu()
             : nullptr;
  };

  QMenu* menu = rightClick();
  ASSERT_TRUE(menu) << "the diagram's menu did not open";
  EXPECT_EQ(openMenus(), QList<QMenu*>{menu}) << openMenus().size() << " menus are open";
  EXPECT_TRUE(MenuItem(*menu, u"Copy Distribution"_s));
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return openMenus().isEmpty(); })) << openMenus().size() << " menus stay open";

  // Its entries, clicked.
  const auto click = [](QMenu* on, const QString& caption) {
    QAction* entry = MenuItem(*on, caption);
    ASSERT_TRUE(entry) << caption.toStdString();
    QTest::mouseClick(on, Qt::LeftButton, {}, on->actionGeometry(entry).center());
  };
  menu = rightClick();
  ASSERT_TRUE(menu);
  QApplication::clipboard()->clear();
  ASSERT_NO_FATAL_FAILURE(click(menu, u"Copy Distribution"_s));
  EXPECT_TRUE(WaitUntil([&] { return QApplication::clipboard()->text().startsWith(field + u"\tRows\n"_s); }))
    << QApplication::clipboard()->text().toStdString();
  const int height = grid->Header()->HeaderCustomControlHeight();
  menu = rightClick();
  ASSERT_TRUE(menu);
  EXPECT_EQ(openMenus(), QList<QMenu*>{menu});
  ASSERT_NO_FATAL_FAILURE(click(menu, u"Compact Layout"_s));
  EXPECT_TRUE(WaitUntil([&] { return grid->Header()->HeaderCustomControlHeight() != height; }))
    << "the diagrams stay " << height << " pixels high";
  EXPECT_TRUE(WaitUntil([&] { return openMenus().isEmpty(); }));
}

// Leaving profiling gives the panes back the sizes they had when it started, each time: starting
// may enlarge the preview (and narrow the source tree) for the diagrams, but exiting leaves the
// splitters as the user had them, in a window where the preview's default height is below the
// profiling minimum and in one where the source tree gives way too.
TEST_F(DataSourceDesigner, StartingAndExitingProfilingKeepsThePaneSizes)
{
  const TDrawingLibraryScope drawing;
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1280, 900}, designer));
  TDataSourceProfiling* profiling = designer->Profiling();
  const QList<QSplitter*> splitters{designer->LeftSplitter(), designer->GridSplitter(),
                                    designer->findChild<QSplitter*>(u"spColumns"_s)};
  ASSERT_TRUE(splitters.last());
  const auto sizes = [&splitters] {
    QStringList all;
    for (const QSplitter* splitter : splitters) {
      QStringList numbers;
      for (const int size : splitter->sizes())
        numbers << QString::number(size);
      all << numbers.join(u'/');
    }
    return all.join(u"  "_s).toStdString();
  };
  for (const QSize window : {QSize(1280, 900), QSize(800, 800)}) {
    SCOPED_TRACE(window.width());
    FWindow->resize(window);
    ASSERT_TRUE(WaitUntil([&] { return designer->GridSplitter()->height() > 0; }));
    // The panes once the designer has settled them after the resize: the source tree widens to its
    // rows on a pass of the event loop after the resize, so the sizes must have stayed the same
    // over a few passes.
    std::string settled;
    int sameReadings = 0;
    ASSERT_TRUE(WaitUntil([&] {
      const std::string now = sizes();
      sameReadings = now == settled ? sameReadings + 1 : 0;
      settled = now;
      return sameReadings >= 3;
    }));
    const std::string before = settled;
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_NO_FATAL_FAILURE(Profile(profiling));
      QSignalSpy exited(profiling, &TDataSourceProfiling::Exited);
      profiling->ExitButton()->click();
      ASSERT_TRUE(WaitUntil([&] { return exited.count() > 0; }));
      // Also once the layouts have run whatever passes were pending.
      EXPECT_EQ(sizes(), before);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      EXPECT_TRUE(WaitUntil([&] { return sizes() == before; })) << sizes() << " instead of " << before;
    }
  }
}

// Profiling widens the preview's columns to their diagrams; leaving it gives each column back the
// width that fits its values, as before profiling started.
TEST_F(DataSourceDesigner, ExitingProfilingGivesTheColumnsBackTheirWidths)
{
  const TDrawingLibraryScope drawing;
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1280, 900}, designer));
  TDataSourceProfiling* profiling = designer->Profiling();
  const TDeverirGrid* grid = designer->DataEditFrame()->NGrid();
  const auto widths = [grid] {
    QList<int> all;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
      all << grid->columnWidth(column);
    return all;
  };
  const auto text = [](const QList<int>& list) {
    QStringList numbers;
    for (const int width : list)
      numbers << QString::number(width);
    return numbers.join(u' ').toStdString();
  };
  ASSERT_TRUE(WaitUntil([&] { return grid->model()->columnCount() > 0; }));
  const QList<int> before = widths();
  ASSERT_NO_FATAL_FAILURE(Profile(profiling));
  ASSERT_TRUE(WaitUntil([&] { return widths() != before; })) << "profiling widened no column: " << text(before);
  QSignalSpy exited(profiling, &TDataSourceProfiling::Exited);
  profiling->ExitButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return exited.count() > 0; }));
  EXPECT_TRUE(WaitUntil([&] { return widths() == before; })) << text(widths()) << " instead of " << text(before);
}

// Exit Profiling and Start clicked at once: the exit reaches the core library before the start,
// so the new run is the one that stays, bound to the designer, and completes.
TEST_F(DataSourceDesigner, ExitingAndStartingProfilingAtOnceKeepsTheNewRun)
{
  const TDrawingLibraryScope drawing;
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1280, 900}, designer));
  TDataSourceProfiling* profiling = designer->Profiling();
  ASSERT_NO_FATAL_FAILURE(Profile(profiling));
  const TDeverirHandle first = profiling->CSDataProfiling();
  QSignalSpy completed(profiling, &TDataSourceProfiling::Completed);
  profiling->ExitButton()->click();
  profiling->StartButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return completed.count() > 0; }));
  EXPECT_TRUE(profiling->ProfilingMode());
  EXPECT_NE(profiling->CSDataProfiling(), first);
  EXPECT_EQ(CCDeverir->obtainCSDataProfilingInCharts(Service(), DataSourceNamed(u"Orders with Customers"_s)),
            profiling->CSDataProfiling());
}

// In a window of an everyday size, profiling opens the preview high enough for the whole title
// row with each column's diagram and for every line of the statistics; the diagrams are clipped
// to the titles, so no bar is painted over the scroll bars or past the grid at one or two device
// pixels per logical pixel, also for a column cut by the grid's right edge; the diagrams' texts
// are in the grid's font size, their titles a little larger, and a title cut short with an
// ellipsis tells its whole text in the hint while the mouse is on it.
TEST_F(DataSourceDesigner, TheProfilingDiagramsOpenReadableAndStayInsideTheGrid)
{
  const TDrawingLibraryScope drawing;
  // The bars in a colour nothing else of the preview has.
  const TColor saved = DeverirOptions.DataProfilingBarColor;
  const auto restore = qScopeGuard([saved] { DeverirOptions.DataProfilingBarColor = saved; });
  const QColor barColour(255, 0, 255);
  DeverirOptions.DataProfilingBarColor = RGB(barColour.red(), barColour.green(), barColour.blue());
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1280, 800}, designer));
  TDataSourceProfiling* profiling = designer->Profiling();
  TDataEditFrame* frame = designer->DataEditFrame();
  TDeverirGrid* grid = frame->NGrid();
  // The diagrams draw in the grid font the options name, as the program starts with it.
  const QFont savedFont = DeverirOptions.GridFont;
  const auto restoreFont = qScopeGuard([savedFont] { DeverirOptions.GridFont = savedFont; });
  DeverirOptions.GridFont = grid->font();
  DeverirOptions.GridFont.setFamily(QFontInfo(grid->font()).family());
  ASSERT_NO_FATAL_FAILURE(Profile(profiling));
  QHeaderView* header = grid->horizontalHeader();
  const auto diagrams = [grid] {
    QList<TQDPDiagramControl*> shown;
    for (QWidget* child : grid->findChildren<QWidget*>())
      if (auto* control = dynamic_cast<TQDPDiagramControl*>(child); control && control->isVisibleTo(grid))
        shown.append(control);
    return shown;
  };
  const auto drawn = [](TQDPDiagramControl* control) {
    const auto scene = control && control->VFView() ? SceneOf(control->VFView()) : nullptr;
    return scene && scene->Drawable && !scene->Marks.isEmpty();
  };
  ASSERT_TRUE(WaitUntil([&] { return !diagrams().isEmpty() && drawn(diagrams().first()); }));
  ASSERT_TRUE(WaitUntil([&] { return drawn(frame->DataStatControl()); }));

  // Each diagram shows whole under its caption, and the statistics show every line.
  for (TQDPDiagramControl* control : diagrams()) {
    const QRect seen = control->VFView()->viewport()->visibleRegion().boundingRect();
    if (control->geometry().right() < header->viewport()->width())
      EXPECT_EQ(seen.height(), control->height()) << "the diagram row is cut to " << seen.height() << " pixels";
  }
  TVFView* statistics = frame->DataStatControl()->VFView();
  const auto figures = SceneOf(statistics);
  ASSERT_TRUE(figures);
  EXPECT_EQ(statistics->viewport()->visibleRegion().boundingRect().height(), statistics->height());
  for (int mark = 0; mark < figures->Marks.size(); ++mark)
    EXPECT_FALSE(Engine::DiagramPainter::MarkBounds(*figures, QRectF(statistics->rect()), mark).isEmpty())
      << "the statistics' line " << figures->Marks.at(mark).Row << " has no room";

  // A title cut short tells its whole text while the mouse is on it: the first column is made too
  // narrow for its title even on two lines.
  header->resizeSection(0, header->fontMetrics().horizontalAdvance(u"5,000 dis"_s));
  TQDPDiagramControl* cut = nullptr;
  const auto findCut = [&] {
    for (TQDPDiagramControl* control : diagrams()) {
      const auto scene = SceneOf(control->VFView());
      const QString shown = Engine::DiagramPainter::Placement(*scene, QRectF(control->VFView()->rect())).Title.Text;
      if (QString(shown).remove(u'\n') != scene->Title)
        cut = control;
    }
    return cut != nullptr;
  };
  ASSERT_TRUE(WaitUntil(findCut)) << "no diagram's title is cut short";
  const auto cutScene = SceneOf(cut->VFView());
  const QRectF cutTitle =
    Engine::DiagramPainter::Placement(*cutScene, QRectF(cut->VFView()->rect())).Title.Outline.boundingRect();
  const QPointF onTitle = cutTitle.center();
  QMouseEvent move(QEvent::MouseMove, onTitle, cut->VFView()->mapToGlobal(onTitle), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(cut->VFView()->viewport(), &move);
  ASSERT_TRUE(WaitUntil([&] { return frame->DataProfilingHint() && frame->DataProfilingHint()->Window(); }));
  EXPECT_EQ(frame->DataProfilingHint()->Description, cutScene->Title);

  // The texts as large as the grid's, the titles a little larger.
  const double gridPoints = grid->font().pointSizeF();
  for (const auto& scene : {SceneOf(diagrams().first()->VFView()), figures}) {
    ASSERT_TRUE(scene->TextFont && scene->TitleFont);
    EXPECT_NEAR(scene->TextFont->pointSizeF(), gridPoints, 1.0) << "grid " << gridPoints;
    EXPECT_LE(scene->TitleFont->pointSizeF(), gridPoints + 2.5) << "grid " << gridPoints;
  }

  // A column cut by the right edge of the titles.
  const int right = header->viewport()->width();
  const auto straddles = [&] {
    for (int column = 0; column < header->count(); ++column) {
      const int left = header->sectionViewportPosition(column);
      if (left < right - 20 && left + header->sectionSize(column) > right + 20)
        return true;
    }
    return false;
  };
  if (!straddles())
    header->resizeSection(0, header->sectionSize(0) + header->sectionSize(0) / 2);
  QCoreApplication::processEvents();
  ASSERT_TRUE(straddles());

  // No bar pixel outside the titles' visible area, at either density, in either theme; the texts
  // and bars of the diagrams shown whole and of the statistics stand out from their background.
  const QRect titles(header->viewport()->mapTo(frame, QPoint(0, 0)), header->viewport()->size());
  const auto places = [frame, &diagrams, statistics] {
    QList<TContrastPlace> found = ChartPlaces(statistics, frame);
    for (TQDPDiagramControl* control : diagrams()) {
      const QRect seen = control->VFView()->visibleRegion().boundingRect();
      if (seen.size() == control->VFView()->size())
        found += ChartPlaces(control->VFView(), frame);
    }
    return found;
  };
  for (const TMendShot& shot : ExpectContrastInShots(frame, u"profiling-open"_s, places)) {
    const QRect inside = DeviceArea(shot.Image, titles);
    int bars = 0;
    int outside = 0;
    for (int y = 0; y < shot.Image.height(); ++y)
      for (int x = 0; x < shot.Image.width(); ++x)
        if (QColor(shot.Image.pixel(x, y)) == barColour)
          ++(inside.contains(x, y) ? bars : outside);
    EXPECT_GT(bars, 0) << "no bars, " << ShotName(shot);
    EXPECT_EQ(outside, 0) << "bar pixels outside the titles, " << ShotName(shot);
  }
}

// On a full-HD screen, with the side panes as a user left them, a profiling run shows the strip's
// caption whole, each column's diagram with its bars (the columns scroll sideways when they do not
// all fit, none narrower than its diagram nor wider than the titles), with the Projection bar open
// too, and the column statistics every line. Run by FullHdScreenDialogs1x and FullHdScreenDialogs2x.
TEST_F(DataSourceDesigner, OnAFullHdScreenEveryProfilingDiagramShowsItsBarsBesideWholeStatistics)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen->geometry().size() * screen->devicePixelRatio() != QSize(1920, 1080))
    GTEST_SKIP() << "runs on the full-HD screen of the FullHdScreenDialogs runs";
  const TDrawingLibraryScope drawing;
  const TColor saved = DeverirOptions.DataProfilingBarColor;
  const auto restore = qScopeGuard([saved] { DeverirOptions.DataProfilingBarColor = saved; });
  const QColor barColour(255, 0, 255);
  DeverirOptions.DataProfilingBarColor = RGB(barColour.red(), barColour.green(), barColour.blue());
  const auto forget = StoreSidePaneWidths(310, 225);
  FWindow->resize(screen->availableGeometry().size());
  FWindow->show();
  TChartsDataSourceDesignForm* designer = nullptr;
  TDataEditFrame* frame = nullptr;
  TDeverirGrid* grid = nullptr;
  QHeaderView* header = nullptr;
  const TElidedLabel* caption = nullptr;
  bool captionWhole = true;
  // The data source's designer open with its preview read, the checks below looking at it.
  const auto open = [&](const QString& name) {
    designer = OpenDesignerOf(name);
    ASSERT_TRUE(designer);
    ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0 && TotalCounted(designer); }));
    frame = designer->DataEditFrame();
    grid = frame->NGrid();
    header = grid->horizontalHeader();
    caption = designer->Profiling()->SettingStrip()->findChild<TElidedLabel*>(u"laDataProfiling"_s);
    ASSERT_TRUE(caption);
  };
  ASSERT_NO_FATAL_FAILURE(open(u"Orders"_s));
  ASSERT_NO_FATAL_FAILURE(Profile(designer->Profiling()));
  const auto drawn = [](TQDPDiagramControl* control) {
    const auto scene = control && control->VFView() ? SceneOf(control->VFView()) : nullptr;
    return scene && scene->Drawable && !scene->Marks.isEmpty();
  };
  ASSERT_TRUE(WaitUntil([&] { return drawn(frame->DataStatControl()); }));

  // The rows of figures past the statistics' head line that their pane shows whole, each with a
  // name and a value: the cells of each, in the window's coordinates.
  const auto wholeFigureRows = [&] {
    std::map<int, QList<TContrastPlace>> rows;
    TQDPDiagramControl* statistics = frame->DataStatControl();
    auto* scroll = qobject_cast<QScrollArea*>(statistics->parentWidget()->parentWidget());
    TVFView* view = statistics->VFView();
    const auto scene = SceneOf(view);
    if (!scroll || !scene)
      return rows;
    // What of the diagram its pane and the panes around leave in view.
    QWidget* drawing = view->viewport();
    const QRect seen = drawing->visibleRegion().boundingRect().translated(drawing->mapTo(FWindow, QPoint(0, 0)));
    for (int mark = 0; mark < scene->Marks.size(); ++mark) {
      const Engine::TSceneMark& cell = scene->Marks.at(mark);
      if (cell.Kind != Engine::TSceneMarkKind::Cell || cell.Row < 1 || cell.Text.trimmed().isEmpty())
        continue;
      const QRect box = Engine::DiagramPainter::MarkBounds(*scene, QRectF(view->rect()), mark).toAlignedRect();
      const QRect inWindow(view->mapTo(FWindow, box.topLeft()), box.size());
      if (!box.isEmpty() && seen.contains(inWindow))
        rows[cell.Row].append({"figure \"" + cell.Text.toStdString() + '"', inWindow});
    }
    std::erase_if(rows, [](const auto& row) { return row.second.size() < 2; });
    return rows;
  };
  // Each column in view, scrolled to in turn: its diagram whole in height with bar pixels in it.
  // figureRows counts the table's lines past the column's name: its head line, then figures.
  const auto checkDiagrams = [&](const char* when, bool whole, size_t figureRows) {
    SCOPED_TRACE(when);
    // The caption whole; where the strip also shows the sampling's size and unit (at 2x), shortened
    // with its whole text in its tooltip.
    EXPECT_TRUE(WaitUntil([&] {
      return caption->text() == caption->FullText() ||
             (!captionWhole && caption->text().endsWith(QChar(0x2026)) && caption->toolTip() == caption->FullText());
    })) << caption->text().toStdString();
    // The quality and statistics toggles show their captions whole, inside the strip; at 2x the
    // strip lacks the room for them even beside the caption's first word, and they show their
    // pictures alone, their captions told by their tooltips.
    QWidget* settings = designer->Profiling()->SettingStrip();
    for (QToolButton* button : {designer->Profiling()->QualityButton(), designer->Profiling()->StatisticButton()}) {
      const std::string name = button->text().toStdString();
      if (screen->devicePixelRatio() < 1.5)
        EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
      else
        EXPECT_TRUE(!button->icon().isNull() && button->toolTip() == button->text()) << name;
      EXPECT_GE(button->width(), button->sizeHint().width()) << name;
      EXPECT_TRUE(settings->rect().contains(QRect(button->mapTo(settings, QPoint(0, 0)), button->size())))
        << name << " in a strip " << settings->width() << " wide";
    }
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column))
        continue;
      EXPECT_LE(header->sectionSize(column), header->viewport()->width()) << "column " << column;
      // Sized before profiling or not, the column is as wide as its diagram asks.
      const int asked = int(std::ceil(
        CCDeverir->obtainProposedWidthOfDataDistributionDiagram(frame->CSDataProfiling()) * grid->ZoomRatio()));
      EXPECT_GE(header->sectionSize(column), asked) << "column " << column << " in titles "
                                                    << header->viewport()->width() << " wide";
      static_cast<QAbstractItemView*>(grid)->scrollTo(grid->model()->index(0, column));
      QCoreApplication::processEvents();
      TQDPDiagramControl* control = nullptr;
      for (QWidget* child : grid->findChildren<QWidget*>())
        if (auto* each = dynamic_cast<TQDPDiagramControl*>(child); each && each->isVisibleTo(grid) &&
            std::abs(each->mapTo(header->viewport(), QPoint(0, 0)).x() - header->sectionViewportPosition(column)) <= 2)
          control = each;
      ASSERT_TRUE(control) << "column " << column << " shows no diagram";
      ASSERT_TRUE(WaitUntil([&] { return drawn(control); })) << "column " << column;
      const auto seen = [control] { return control->VFView()->viewport()->visibleRegion().boundingRect().height(); };
      if (whole)
        EXPECT_TRUE(WaitUntil([&] { return seen() == control->VFView()->viewport()->height(); }))
          << "column " << column << "'s diagram is cut to " << seen() << " pixels";
      // Bar pixels in the part of the diagram the panes leave in view.
      QWidget* drawing = control->VFView()->viewport();
      const QImage shot = drawing->grab().toImage();
      const QRect inView = DeviceArea(shot, drawing->visibleRegion().boundingRect());
      int bars = 0;
      for (int y = inView.top(); y <= inView.bottom(); ++y)
        for (int x = inView.left(); x <= inView.right(); ++x)
          bars += QColor(shot.pixel(x, y)) == barColour;
      EXPECT_GT(bars, 0) << "column " << column << "'s diagram shows no bars in its "
                         << drawing->visibleRegion().boundingRect().height() << " pixels in view";
    }
    // The statistics keep the height of every line, their pane scrolling down to the last one.
    TQDPDiagramControl* statistics = frame->DataStatControl();
    EXPECT_TRUE(statistics->isVisible());
    EXPECT_GE(statistics->height(), statistics->minimumHeight());
    auto* scroll = qobject_cast<QScrollArea*>(statistics->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    EXPECT_GT(scroll->viewport()->height(), 0);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), std::max(0, statistics->height() - scroll->viewport()->height()));
    // Cut, the statistics show the scroll bar that reaches their other lines.
    EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), statistics->height() > scroll->viewport()->height())
      << "statistics " << statistics->height() << " high in a pane of " << scroll->viewport()->height();
    // The pane shows the column's name, and where figures are asked the head line and figures
    // under it, not a line alone.
    const int line = statistics->fontMetrics().height();
    EXPECT_GE(scroll->viewport()->height(), (figureRows > 0 ? 4 : 2) * line)
      << "statistics shown in " << scroll->viewport()->height() << " pixels of " << statistics->height();
    // Past the column's name, rows of figures lie whole inside the pane, their names and their
    // values: at least figureRows of them.
    std::string shown;
    for (const auto& [row, cells] : wholeFigureRows())
      for (const TContrastPlace& cell : cells)
        shown += cell.Name + ' ';
    EXPECT_GE(wholeFigureRows().size(), figureRows)
      << "rows of figures in a pane " << scroll->viewport()->height() << " pixels high: " << shown;
  };
  // The window as the screen shows it, in both themes: the caption and the texts and bars of every
  // diagram and of the statistics, where the panes show them, stand out from their background.
  const auto seenPlaces = [&](TVFView* view) {
    const QRect seen = view->visibleRegion().boundingRect().translated(view->mapTo(FWindow, QPoint(0, 0)));
    QList<TContrastPlace> places;
    for (const TContrastPlace& place : ChartPlaces(view, FWindow))
      if (seen.contains(place.Area))
        places.append(place);
    return places;
  };
  const auto shoot = [&](const QString& name) {
    ExpectContrastInShots(
      FWindow, name,
      [&] {
        QList<TContrastPlace> places{{"caption \"" + caption->text().toStdString() + '"',
                                      QRect(caption->mapTo(FWindow, QPoint(0, 0)), caption->size())}};
        places += seenPlaces(frame->DataStatControl()->VFView());
        // The Quality and Statistics toggles' pictures, alone at 2x, stand out from their buttons.
        places += ToolButtonIconPlaces({designer->Profiling()->QualityButton(), designer->Profiling()->StatisticButton()},
                                       FWindow);
        // The names and values of the figures the statistics pane shows whole read in the shot.
        for (const auto& [row, cells] : wholeFigureRows())
          places += cells;
        for (QWidget* child : grid->findChildren<QWidget*>())
          if (auto* each = dynamic_cast<TQDPDiagramControl*>(child); each && each->isVisibleTo(grid) && drawn(each))
            places += seenPlaces(each->VFView());
        return places;
      },
      [this](bool) { static_cast<TBaseForm*>(FWindow)->ApplyTheme(); }, u"mends"_s, false);
  };
    // At 2x the statistics pane beside the preview has the room of its first figure only.
  const bool roomy = screen->devicePixelRatio() < 1.5;
  checkDiagrams("profiling", true, roomy ? 3 : 2);
  shoot(u"profiling-full-hd"_s);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  ASSERT_TRUE(WaitUntil([strip] { return strip->ToggleProjectionButton()->isEnabled(); }));
  strip->ToggleProjectionButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return designer->ProjectionFrame()->ProjectionList()->isVisible(); }));
  // At 2x the bar leaves the preview less than its titles' diagrams and the statistics' first
  // figures ask for together: the titles keep their diagrams whole, and the statistics their
  // column's name, scrolling to their figures.
  checkDiagrams("with the Projection bar open", true, roomy ? 3 : 0);
  shoot(u"profiling-full-hd-projection"_s);

  // A projection row added from the bar's menu, two more with their "+", and applied: the
  // preview is read and profiled again, and the bar's rows scroll rather than take the preview's
  // room.
  ASSERT_NO_FATAL_FAILURE(ApplyAddedProjection(designer, 2));
  ASSERT_EQ(GridColumns(designer).size(), 3);
  ASSERT_TRUE(WaitUntil([&] { return drawn(frame->DataStatControl()); }));
  // With the bar's two rows the window is shorter than the least height of all it holds at 2x:
  // the diagram above the preview folds away, the titles' diagrams stay whole, and the statistics
  // show their column's name and scroll to their figures.
  checkDiagrams("after a projection applied", true, roomy ? 3 : 0);
  shoot(u"profiling-full-hd-applied"_s);

  // Three projection rows applied in the open bar before profiling, in another designer: the bar
  // has grown with its rows, and profiling then leaves the same room as above.
  ASSERT_NO_FATAL_FAILURE(open(u"Orders with Customers"_s));
  // Its sampling shows a size and a unit beside its mode.
  captionWhole = screen->devicePixelRatio() < 1.5;
  strip = designer->InfoStatusPanel();
  ASSERT_TRUE(WaitUntil([strip] { return strip->ToggleProjectionButton()->isEnabled(); }));
  strip->ToggleProjectionButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return designer->ProjectionFrame()->ProjectionList()->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(ApplyAddedProjection(designer, 2));
  ASSERT_EQ(GridColumns(designer).size(), 3);
  ASSERT_NO_FATAL_FAILURE(Profile(designer->Profiling()));
  ASSERT_TRUE(WaitUntil([&] { return drawn(frame->DataStatControl()); }));
  checkDiagrams("profiling after a projection applied", true, roomy ? 3 : 0);
  shoot(u"profiling-full-hd-applied-before"_s);
}

// In a window of an everyday size the data source's properties beside the designer show their
// boxes whole: each sampling choice lies inside the right pane and its field holds its text.
TEST_F(DataSourceDesigner, TheSamplingBoxesOfThePropertiesFitTheRightPane)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1280, 800}, designer));
  QWidget* pane = designer->RightPane();
  const auto boxes = [pane] {
    QList<QComboBox*> shown;
    for (QComboBox* box : pane->findChildren<QComboBox*>())
      if (box->isVisibleTo(pane) && !box->currentText().isEmpty())
        shown.append(box);
    return shown;
  };
  ASSERT_TRUE(WaitUntil([&] { return boxes().size() >= 2; })) << "no sampling boxes in the right pane";
  QCoreApplication::processEvents();
  for (QComboBox* box : boxes()) {
    const std::string text = box->currentText().toStdString();
    const QRect inPane(box->mapTo(pane, QPoint(0, 0)), box->size());
    EXPECT_LE(inPane.right(), pane->width() - 1) << text << " runs past the pane";
    QStyleOptionComboBox option;
    option.initFrom(box);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->currentText())) << text << " is cut";
  }
}

// The sampling edits of the properties show their placeholders whole, in a window of an everyday
// size and in one filling a screen of 1920 x 1080 at twice the density (960 x 540 logical
// pixels): each edit is as wide as its placeholder needs and lies inside the right pane, and the
// placeholders read in both themes.
TEST_F(DataSourceDesigner, TheSamplingEditsShowTheirPlaceholdersWhole)
{
  const struct {
    QSize Window;
    const char* Shot;
  } cases[] = {{{1280, 800}, "sampling-placeholders"}, {{960, 540}, "sampling-placeholders-small"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shot);
    // A data source with no sample size or rate set, whose edits show their placeholders.
    FWindow->resize(c.Window);
    FWindow->show();
    TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
    ASSERT_TRUE(designer);
    QWidget* pane = designer->RightPane();
    const auto edits = [pane] {
      QList<QLineEdit*> shown;
      for (QLineEdit* edit : pane->findChildren<QLineEdit*>())
        if (edit->isVisibleTo(pane) && !edit->placeholderText().isEmpty() && edit->text().isEmpty())
          shown.append(edit);
      return shown;
    };
    ASSERT_TRUE(WaitUntil([&] { return edits().size() >= 2; })) << "no sampling edits in the right pane";
    QCoreApplication::processEvents();
    const auto placeOf = [pane](const QLineEdit* edit) {
      QStyleOptionFrame option;
      option.initFrom(edit);
      option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
      const QRect field = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
      return QRect(edit->mapTo(pane, field.topLeft()), field.size());
    };
    for (QLineEdit* edit : edits()) {
      const std::string text = edit->placeholderText().toStdString();
      // The edit keeps two pixels each side of its text.
      EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->placeholderText()), placeOf(edit).width() - 4)
        << text << " is cut in an edit of " << edit->width();
      EXPECT_LE(QRect(edit->mapTo(pane, QPoint(0, 0)), edit->size()).right(), pane->width() - 1)
        << text << " runs past the pane of " << pane->width();
    }
    const std::vector<TMendShot> shots = ExpectContrastInShots(
      pane, QString::fromLatin1(c.Shot),
      [&] {
        QList<TContrastPlace> places;
        for (QLineEdit* edit : edits())
          places.append({"placeholder \"" + edit->placeholderText().toStdString() + '"', placeOf(edit) & pane->rect(),
                         MarkContrastMinimum});
        return places;
      },
      [this](bool) { static_cast<TBaseForm*>(FWindow)->ApplyTheme(); });
    // As drawn, each placeholder's last letter stands clear of the edit's frame: leftwards from the
    // edit's right edge, past the frame's line, blank columns come before the first inked one.
    for (const TMendShot& shot : shots)
      for (QLineEdit* edit : edits()) {
        const QRect box = DeviceArea(shot.Image, QRect(edit->mapTo(pane, QPoint()), edit->size()));
        const QColor face = DominantColor(shot.Image, box);
        const auto inked = [&](int x) {
          return !InkBox(shot.Image, QRect(x, box.top() + box.height() / 4, 1, box.height() / 2), face, 1.5).isEmpty();
        };
        int x = box.right();
        while (x > box.left() && inked(x))
          --x;
        int blank = 0;
        for (; x > box.left() && !inked(x); --x)
          ++blank;
        EXPECT_GT(x, box.left()) << edit->placeholderText().toStdString() << " shows no text, " << ShotName(shot);
        EXPECT_GE(blank, qRound(5 * shot.Ratio))
          << edit->placeholderText().toStdString() << " touches its frame, " << ShotName(shot);
      }
  }
}

// On a first opening, with no width of the user's stored, the source tree widens until its rows,
// the connection and its sources, show whole beside their pictures.
TEST_F(DataSourceDesigner, TheSourceTreeFirstOpensWideEnoughForItsRows)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1280, 800}, designer));
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"customers"_s).isValid(); }));
  QTreeView* tree = designer->SourceTree();
  const auto needed = [tree] { return static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0); };
  EXPECT_TRUE(WaitUntil([&] { return needed() <= tree->viewport()->width(); }))
    << "the rows need " << needed() << " pixels of " << tree->viewport()->width();
}

// The sampling boxes and edits of the properties start at one left edge, after the widest of
// their captions, whatever each caption's own width.
TEST_F(DataSourceDesigner, TheSamplingBoxesOfThePropertiesLineUp)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1280, 800}, designer));
  QWidget* pane = designer->RightPane();
  const auto inputs = [pane] {
    QList<QWidget*> shown;
    for (QComboBox* box : pane->findChildren<QComboBox*>())
      if (box->isVisibleTo(pane))
        shown.append(box);
    for (QLineEdit* edit : pane->findChildren<QLineEdit*>())
      if (edit->isVisibleTo(pane))
        shown.append(edit);
    return shown;
  };
  ASSERT_TRUE(WaitUntil([&] { return inputs().size() >= 4; })) << "no sampling rows in the right pane";
  QCoreApplication::processEvents();
  const QList<QWidget*> shown = inputs();
  const int left = shown.first()->mapTo(pane, QPoint(0, 0)).x();
  for (const QWidget* input : shown) {
    EXPECT_EQ(input->mapTo(pane, QPoint(0, 0)).x(), left) << input->metaObject()->className();
    // Each caption ends before the boxes start.
    const QLabel* caption = input->parentWidget()->findChild<QLabel*>();
    ASSERT_TRUE(caption);
    const int captionEnd = caption->mapTo(pane, QPoint(0, 0)).x() + caption->fontMetrics().horizontalAdvance(caption->text());
    EXPECT_LT(captionEnd, left) << caption->text().toStdString();
  }
}

// The query pane on a designer of its own with the plain text box, which a test can type into.
class DataSourceQueryPane : public DataSourceDesigner {
protected:
  void SetUp() override
  {
    DataSourceDesigner::SetUp();
    if (HasFatalFailure())
      return;
    FDesigner = std::make_unique<TChartsDataSourceDesignForm>(nullptr, FHost, Service(), DataSourceNamed(u"Orders"_s));
    FDesigner->resize(900, 600);
    FDesigner->show();
    ASSERT_TRUE(WaitUntil([this] { return SourceRow(FDesigner.get(), u"customers"_s).isValid(); }));
    ASSERT_TRUE(
      WaitUntil([this] { return !FDesigner->TotalRecordsLabel()->FullText().isEmpty() && !FDesigner->IsRefreshing(); }));
  }
  void TearDown() override
  {
    FDesigner.reset();
    DataSourceDesigner::TearDown();
  }

  // Puts the SQL into the pane's box in place of its text, as the author's paste would.
  void Type(const QString& sql)
  {
    auto* box = qobject_cast<QPlainTextEdit*>(FDesigner->QueryForm()->Editor()->Widget());
    ASSERT_TRUE(box);
    box->selectAll();
    box->insertPlainText(sql);
  }
  // Saves the pane's query, giving a new one the name, and waits for the core library's answer.
  QString Save(const QString& name = {})
  {
    if (FDesigner->QueryForm()->IsNewQuery())
      OnModalDialog<TWDialogForm>([name](TWDialogForm& box) {
        EXPECT_EQ(box.windowTitle(), u"Query Name"_s);
        box.edUserInput->setText(name);
        box.btOK->click();
      });
    return Edit(FDesigner.get(), [this] { FDesigner->QueryForm()->ApplyButton()->click(); });
  }

  TRecordingDesignerHost FHost;
  std::unique_ptr<TChartsDataSourceDesignForm> FDesigner;
};

TEST_F(DataSourceQueryPane, ANewQueryIsRefusedWithTheDatabasesMessageUntilItsSqlReadsThenBecomesANode)
{
  ASSERT_EQ(Edit(FDesigner.get(), [this] { FDesigner->RemoveAll(); }), QString());
  // The tree's entry for a new query opens the pane on the connection.
  const QModelIndex entry = SourceRow(FDesigner.get(), u"New Data Source Query"_s);
  ASSERT_TRUE(entry.isValid());
  FDesigner->SourceTreeMenu(entry)->findChild<QAction*>(u"acAddToDataSourceDiagram"_s)->trigger();
  TChartsDataSourceQueryForm* pane = FDesigner->QueryForm();
  ASSERT_TRUE(pane);
  EXPECT_TRUE(pane->isVisible());
  EXPECT_FALSE(FDesigner->Diagram()->isVisible());
  EXPECT_EQ(pane->QueryPathLabel()->text(), ConnectionRow(FDesigner.get(), 0).data().toString() + u" / Untitled"_s);
  EXPECT_EQ(pane->CancelButton()->text(), u"Cancel"_s);
  EXPECT_FALSE(pane->ApplyButton()->isVisible());
  // While a query is written, tables wait.
  EXPECT_FALSE(FDesigner->SourceTreeMenu(SourceRow(FDesigner.get(), u"customers"_s))
                 ->findChild<QAction*>(u"acAddToDataSourceDiagram"_s)
                 ->isEnabled());

  Type(u"SELECT id, nope FROM orders"_s);
  EXPECT_EQ(pane->CancelButton()->text(), u"Discard"_s);
  EXPECT_TRUE(pane->ApplyButton()->isVisible());
  EXPECT_TRUE(Save(u"Small orders"_s).contains(u"nope"_s));
  EXPECT_EQ(FDesigner->QueryForm(), pane);
  EXPECT_TRUE(pane->ApplyButton()->isEnabled());
  EXPECT_TRUE(FDesigner->ErrorBar()->isVisibleTo(FDesigner.get()));
  EXPECT_TRUE(NodeNames(FDesigner.get()).isEmpty());

  // Once the database reads it the query is the root; its non-ASCII alias comes back unchanged.
  const QString sql = u"SELECT id AS \"Größe\" FROM orders WHERE id < 10"_s;
  Type(sql);
  ASSERT_EQ(Save(u"Small orders"_s), QString());
  ASSERT_TRUE(WaitUntil([this] { return !FDesigner->QueryForm(); }));
  EXPECT_TRUE(FDesigner->Diagram()->isVisible());
  EXPECT_EQ(NodeNames(FDesigner.get()), QStringList{u"Small orders"_s});
  EXPECT_EQ(FDesigner->Diagram()->Nodes()[0].Sql, sql);
  // The data source's custom fields stay after the query's columns, though the query lacks the
  // columns they read: they are not lost, and their empty cells say why.
  const QStringList custom{u"Order Size"_s, u"Size Band"_s, u"Region and Country"_s, u"Order Day"_s,
                           u"Net Amount"_s};
  EXPECT_EQ(GridColumns(FDesigner.get()), HandWrittenColumns(sql) + custom);
  EXPECT_EQ(FDesigner->DataEditFrame()->NGrid()->model()->rowCount(), FHandWrittenRows);
}

// The data source is marked as edited in an embedded editor from the first change until the edit
// ends: a refused save, a name not given and a discard each end it; the next change begins it again.
TEST_F(DataSourceQueryPane, TheDataSourceIsEditedFromTheFirstChangeUntilTheEditEnds)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  const auto editing = [source] {
    TCMChartsDataSource wrapper;
    wrapper.setCCHandle(source);
    const TCMReadAccess access(wrapper);
    return wrapper.IsEditingEmbeddedForm();
  };
  // The new query becomes the root: no join is asked for.
  ASSERT_EQ(Edit(FDesigner.get(), [this] { FDesigner->RemoveAll(); }), QString());
  ASSERT_TRUE(FDesigner->OpenQueryEditor({}));
  TChartsDataSourceQueryForm* pane = FDesigner->QueryForm();
  ASSERT_TRUE(pane);
  EXPECT_FALSE(editing()) << "opening changes nothing";

  const struct {
    const char* Case;
    std::function<void()> End;
  } ends[] = {
    {"a refused save", [this] { EXPECT_FALSE(Save(u"Broken"_s).isEmpty()); }},
    {"a name not given",
     [pane] {
       OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btCancel->click(); });
       pane->ApplyButton()->click();
     }},
    {"a discard",
     [pane] {
       OnModalDialog<TWDialogForm>([](TWDialogForm& box) {
         EXPECT_EQ(box.laMessage->text(), u"Are you sure to discard the changes?"_s);
         box.btOK->click();
       });
       pane->CancelButton()->click();
     }},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.Case);
    Type(u"SELECT id, nope FROM orders"_s);
    EXPECT_TRUE(editing());
    end.End();
    EXPECT_FALSE(editing());
  }
  EXPECT_TRUE(WaitUntil([this] { return !FDesigner->QueryForm(); }));
}

// Ctrl+F in the query's editor opens the find bar (Ctrl+Alt+F does not), even though the window
// has a search of its own on the key; F3 then finds the next match, from the editor or the bar.
TEST_F(DataSourceQueryPane, TheQueryEditorsFindBarOpensOnCtrlFAndF3FindsTheNextMatch)
{
  ASSERT_TRUE(FDesigner->OpenQueryEditor({}));
  TChartsDataSourceQueryForm* pane = FDesigner->QueryForm();
  ASSERT_TRUE(pane);
  auto* box = qobject_cast<QPlainTextEdit*>(pane->Editor()->Widget());
  ASSERT_TRUE(box);
  box->setFocus();
  TSearchBar2Frame* bar = pane->SearchBar();
  QTest::keyClick(box, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(bar->isVisible());
  const QString sql = u"SELECT id FROM orders WHERE id IN (SELECT id FROM orders)"_s;
  Type(sql);
  box->moveCursor(QTextCursor::Start);
  QTest::keyClick(box, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_FALSE(bar->ShowingReplace()) << "Ctrl+F opens the bar to find";
  // The bar stands below the editor, inside the pane.
  EXPECT_GE(bar->mapTo(pane, QPoint(0, 0)).y(), box->mapTo(pane, QPoint(0, box->height())).y());

  bar->FindBox()->setEditText(u"orders"_s);
  const qsizetype first = sql.indexOf(u"orders"_s);
  const qsizetype second = sql.indexOf(u"orders"_s, first + 1);
  QTest::keyClick(box, Qt::Key_F3);
  EXPECT_EQ(box->textCursor().selectionStart(), first);
  QTest::keyClick(box, Qt::Key_F3);
  EXPECT_EQ(box->textCursor().selectionStart(), second);
  EXPECT_EQ(box->textCursor().selectedText(), u"orders"_s);
  EXPECT_EQ(box->toPlainText(), sql) << "finding changes nothing";
}

// The editor's popup offers Undo, Redo, Cut, Copy, Paste and Select All, each enabled only when
// it can act, and each acts on the editor as its key would.
TEST_F(DataSourceQueryPane, TheQueryEditorsPopupOffersItsEditingCommandsWhenTheyCanAct)
{
  ASSERT_TRUE(FDesigner->OpenQueryEditor({}));
  TChartsDataSourceQueryForm* pane = FDesigner->QueryForm();
  ASSERT_TRUE(pane);
  auto* box = qobject_cast<QPlainTextEdit*>(pane->Editor()->Widget());
  ASSERT_TRUE(box);
  QApplication::clipboard()->clear();
  const auto popup = [&] {
    const QPoint at = box->viewport()->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
    QApplication::sendEvent(box->viewport(), &click);
    QMenu* menu = nullptr;
    WaitUntil([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
    return menu;
  };
  const auto entries = [](const QMenu* menu) {
    QStringList shown;
    for (const QAction* action : menu->actions())
      if (action->isVisible())
        shown << (action->isSeparator() ? u"-"_s : action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
    return shown;
  };
  QMenu* menu = popup();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu, pane->PopupMenu());
  EXPECT_EQ(entries(menu), (QStringList{u"Undo (off)"_s, u"Redo (off)"_s, u"-"_s, u"Cut (off)"_s, u"Copy (off)"_s,
                                        u"Paste (off)"_s, u"-"_s, u"Select All"_s}));
  menu->close();

  Type(u"SELECT id FROM orders"_s);
  menu = popup();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(MenuItem(*menu, u"Undo"_s)->isEnabled());
  EXPECT_FALSE(MenuItem(*menu, u"Copy"_s)->isEnabled()) << "nothing is selected";
  menu->close();
  MenuItem(*menu, u"Select All"_s)->trigger();
  EXPECT_EQ(box->textCursor().selectedText(), u"SELECT id FROM orders"_s);
  menu = popup();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(MenuItem(*menu, u"Copy"_s)->isEnabled());
  menu->close();
  MenuItem(*menu, u"Copy"_s)->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), u"SELECT id FROM orders"_s);
  MenuItem(*menu, u"Cut"_s)->trigger();
  EXPECT_EQ(box->toPlainText(), QString());
  menu = popup();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(MenuItem(*menu, u"Paste"_s)->isEnabled());
  menu->close();
  MenuItem(*menu, u"Paste"_s)->trigger();
  EXPECT_EQ(box->toPlainText(), u"SELECT id FROM orders"_s);
  MenuItem(*menu, u"Undo"_s)->trigger();
  EXPECT_EQ(box->toPlainText(), QString());
  menu = popup();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(MenuItem(*menu, u"Redo"_s)->isEnabled());
  menu->close();
  MenuItem(*menu, u"Redo"_s)->trigger();
  EXPECT_EQ(box->toPlainText(), u"SELECT id FROM orders"_s);
}

// "Import Query" above the editor (shipped hidden, opened directly here): the file picked in its
// dialog (an SQL file) replaces the editor's text as an edit, whatever the file's encoding says; a
// file that is not text, or cannot be read, is named in an error box and the editor keeps its text.
TEST_F(DataSourceQueryPane, ImportQueryPutsAnSqlFilesTextIntoTheEditorAndRefusesWhatIsNotText)
{
  ASSERT_TRUE(FDesigner->OpenQueryEditor({}));
  TChartsDataSourceQueryForm* pane = FDesigner->QueryForm();
  ASSERT_TRUE(pane);
  QPushButton* import = pane->ImportQueryButton();
  EXPECT_FALSE(import->isVisible());
  EXPECT_EQ(import->text(), u"Import Query"_s);
  import->show();
  EXPECT_LT(import->mapTo(pane, QPoint(0, 0)).y(), pane->Editor()->Widget()->mapTo(pane, QPoint(0, 0)).y());

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString sql = u"SELECT id AS \"Größe\" FROM orders -- naïve\n"_s;
  const auto write = [&folder](const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  QByteArray utf16(reinterpret_cast<const char*>(u"\uFEFF"), 2);
  utf16 += QByteArray(reinterpret_cast<const char*>(sql.utf16()), sql.size() * 2);
  const struct {
    const char* What;
    QString Path;
    bool Read;
  } files[] = {
    {"UTF-8 without a mark", write(u"plain.sql"_s, sql.toUtf8()), true},
    {"UTF-8 with its mark", write(u"marked.sql"_s, QByteArray("\xEF\xBB\xBF") + sql.toUtf8()), true},
    {"UTF-16 with its mark", write(u"wide.sql"_s, utf16), true},
    {"bytes that are not UTF-8", write(u"latin.sql"_s, QByteArray("SELECT '\xE9t\xE9'")), false},
    {"a picture", write(u"shot.sql"_s, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), false},
  };
  QStringList errors;
  SetMessagePresenter([&errors](const QString& message, int) { errors << message; });
  const auto unset = qScopeGuard([] { SetMessagePresenter({}); });
  for (const auto& file : files) {
    SCOPED_TRACE(file.What);
    pane->Editor()->SetText(u"SELECT 1"_s);
    errors.clear();
    OnModalDialog<QFileDialog>([&file](QFileDialog& dialog) {
      EXPECT_TRUE(dialog.nameFilters().value(0).endsWith(u"(*.sql)"_s)) << dialog.nameFilters().join(u'|').toStdString();
      // Typed into the name box, as a user does.
      dialog.setDirectory(QFileInfo(file.Path).path());
      if (auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s))
        name->setText(QFileInfo(file.Path).fileName());
      else
        dialog.selectFile(file.Path);
      static_cast<QDialog&>(dialog).accept(); // as the dialog's Open button does
    });
    QTest::mouseClick(import, Qt::LeftButton);
    const QString error = errors.value(0);
    if (file.Read) {
      EXPECT_EQ(pane->Editor()->Text(), sql);
      EXPECT_TRUE(pane->IsEditing()) << "the import is the author's edit";
      EXPECT_TRUE(pane->ApplyButton()->isVisible());
      EXPECT_EQ(pane->CancelButton()->text(), u"Discard"_s);
      EXPECT_TRUE(errors.isEmpty()) << error.toStdString();
    } else {
      EXPECT_TRUE(error.contains(QFileInfo(file.Path).fileName())) << error.toStdString();
      EXPECT_EQ(pane->Editor()->Text(), u"SELECT 1"_s);
    }
  }
  // A file gone since it was picked.
  errors.clear();
  EXPECT_FALSE(pane->ImportQueryFile(folder.filePath(u"gone.sql"_s)));
  EXPECT_TRUE(errors.value(0).contains(u"gone.sql"_s)) << errors.value(0).toStdString();
  EXPECT_EQ(pane->Editor()->Text(), u"SELECT 1"_s);
}

TEST_F(DataSourceQueryPane, EditingAQueryNodeShowsItsSqlAndUnappliedChangesAreAskedAboutBeforeAnotherEdit)
{
  const QString sql = u"SELECT id FROM orders"_s;
  ASSERT_EQ(Edit(FDesigner.get(), [&] { FDesigner->RemoveAll(); }), QString());
  ASSERT_TRUE(FDesigner->OpenQueryEditor({}));
  Type(sql);
  ASSERT_EQ(Save(u"Ids"_s), QString());
  ASSERT_TRUE(WaitUntil([this] { return !FDesigner->QueryForm(); }));

  // A double click on the query node opens its SQL; saving asks no name.
  emit FDesigner->Diagram()->Activated({TJoinDiagramHit::TKind::Node, u"Ids"_s});
  TChartsDataSourceQueryForm* pane = FDesigner->QueryForm();
  ASSERT_TRUE(pane);
  EXPECT_EQ(pane->Editor()->Text(), sql);
  EXPECT_EQ(pane->CancelButton()->text(), u"Back"_s);
  Type(sql + u" WHERE id < 5"_s);

  // Another node edit asks first; Cancel keeps the pane with its text, Discard replaces it.
  struct TAnswer {
    bool Discard;
    bool Opened;
  };
  for (const TAnswer answer : {TAnswer{false, false}, TAnswer{true, true}}) {
    OnModalDialog<TWDialogForm>([answer](TWDialogForm& box) {
      EXPECT_EQ(box.laMessage->text(), u"Do you want to apply changes?"_s);
      EXPECT_EQ(box.btYes->text(), u"Apply"_s);
      EXPECT_EQ(box.btNo->text(), u"Discard"_s);
      (answer.Discard ? box.btNo : box.btCancel)->click();
    });
    EXPECT_EQ(FDesigner->OpenQueryEditor(u"Ids"_s), answer.Opened);
    if (!answer.Opened) {
      EXPECT_EQ(FDesigner->QueryForm(), pane);
      EXPECT_EQ(pane->Editor()->Text(), sql + u" WHERE id < 5"_s);
    }
  }
  ASSERT_TRUE(FDesigner->QueryForm());
  EXPECT_NE(FDesigner->QueryForm(), pane);
  EXPECT_EQ(FDesigner->QueryForm()->Editor()->Text(), sql);

  // The source tree's "New Data Source Query" while the pane holds edits: Apply saves them into
  // the node, then the new query's pane opens.
  Type(sql + u" WHERE id < 7"_s);
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btYes->click(); });
  QSignalSpy finished(FDesigner.get(), &TChartsDataSourceDesignForm::EditFinished);
  emit FDesigner->SourceTree()->activated(SourceRow(FDesigner.get(), u"New Data Source Query"_s));
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
  EXPECT_EQ(finished.first().first().toString(), QString());
  ASSERT_TRUE(WaitUntil([this] { return FDesigner->QueryForm() && FDesigner->QueryForm()->IsNewQuery(); }));
  EXPECT_EQ(FDesigner->QueryForm()->Editor()->Text(), QString());
  ASSERT_TRUE(WaitUntil([this] {
    const auto nodes = FDesigner->Diagram()->Nodes();
    return std::any_of(nodes.begin(), nodes.end(), [](const auto& node) { return node.Sql.contains(u"id < 7"_s); });
  }));
  ASSERT_TRUE(FDesigner->OpenQueryEditor(u"Ids"_s));

  ASSERT_EQ(Edit(FDesigner.get(),
                 [this] {
                   Type(u"SELECT id, customer_id FROM orders"_s);
                   FDesigner->QueryForm()->ApplyButton()->click();
                 }),
            QString());
  // The custom fields, which read columns the query lacks, stay after its columns.
  EXPECT_EQ(GridColumns(FDesigner.get()), (QStringList{u"id"_s, u"customer_id"_s, u"Order Size"_s, u"Size Band"_s,
                                                       u"Region and Country"_s, u"Order Day"_s, u"Net Amount"_s}));
}

// The window's designer with the script editor's library loaded, as the program loads it.
class DataSourceDesignerScriptEditor : public TEditorLibrarySuiteOf<DataSourceDesigner> {};

TEST_F(DataSourceDesignerScriptEditor, TheWindowsQueryPaneWritesInTheScriptEditor)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(designer->OpenQueryEditor({}));
  auto* memo = qobject_cast<TEEMemo*>(designer->QueryForm()->Editor()->Widget());
  ASSERT_TRUE(memo);
  // It writes in the connection's script language, with line numbers as the program's other SQL
  // editors.
  EXPECT_TRUE(memo->ShowLineNumber());
  designer->QueryForm()->Editor()->SetText(u"SELECT 1"_s);
  EXPECT_EQ(designer->QueryForm()->Editor()->Text(), u"SELECT 1"_s);
  EXPECT_FALSE(designer->QueryForm()->IsEditing());
}

// A snippet saved from the query editor's pane on the "Snippet" page shows in that pane's rows, as
// the program's main form reports the project's list cached.
TEST_F(DataSourceDesignerScriptEditor, ASnippetSavedOnTheSnippetPageShowsInItsList)
{
  QDir(Engine::SnippetFolder()).removeRecursively();
  const auto clean = qScopeGuard([] { QDir(Engine::SnippetFolder()).removeRecursively(); });
  TVexmoreMainForm main;
  FWindow->show();
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_NO_FATAL_FAILURE(AddANewQuery(designer));
  ASSERT_TRUE(designer->QueryForm());
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->SnippetPage()));
  auto* pane = qobject_cast<TSnippetManagerFrame*>(designer->QueryForm()->SnippetManagerFrame());
  ASSERT_TRUE(pane && pane->isVisible());
  SaveSnippetThroughThePane(*pane, u"shipped only"_s);
}

// The right pane is a page control under the data source's title: "Properties" (active at first)
// and "Used By"; while a query is written, "Snippet" with the editor's snippet list and
// "Parameter" with the workspace's parameters, which the editor lends the pages; closing it hides
// them again and frees the lists with the editor, and the next editor's lists are the only ones
// shown. The pages' texts read as text must in both themes.
TEST_F(DataSourceDesignerScriptEditor, TheRightPaneHoldsThePropertiesAndUsedByPagesAndAnOpenEditorsSnippetsAndParameters)
{
  FWindow->resize(1400, 900);
  FWindow->show();
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"New Data Source Query"_s).isValid(); }));
  TInfoPageControlFrame* pages = designer->InfoPages();
  ASSERT_TRUE(pages && designer->RightPane()->isAncestorOf(pages));
  ASSERT_EQ(pages->getPageCount(), 4);
  const auto tabsShown = [&] {
    QStringList shown;
    for (TInfoPage* page : {designer->PropertiesPage(), designer->UsedByPage(), designer->SnippetPage(),
                            designer->ParameterPage()})
      if (pages->TabOf(page)->isVisible())
        shown << pages->TabOf(page)->toolTip();
    return shown;
  };
  EXPECT_EQ(tabsShown(), (QStringList{u"Properties"_s, u"Used By"_s}));
  EXPECT_EQ(pages->ActivePage(), designer->PropertiesPage());
  EXPECT_TRUE(designer->PropertiesPage()->isAncestorOf(designer->PropertiesFrame()));
  EXPECT_TRUE(designer->PropertiesFrame()->isVisible());
  EXPECT_TRUE(designer->UsedByPage()->isAncestorOf(designer->UsedByTree()));
  // The data source's title stands above every page.
  EXPECT_TRUE(pages->isAncestorOf(designer->HeaderInfoPane()));
  EXPECT_TRUE(designer->HeaderInfoPane()->isVisible());
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->UsedByPage()));
  EXPECT_FALSE(designer->PropertiesFrame()->isVisible());
  EXPECT_TRUE(designer->UsedByHeader()->isVisible());
  EXPECT_TRUE(designer->HeaderInfoPane()->isVisible());
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->PropertiesPage()));

  designer->SourceTreeMenu(SourceRow(designer, u"New Data Source Query"_s))
    ->findChild<QAction*>(u"acAddToDataSourceDiagram"_s)
    ->trigger();
  TChartsDataSourceQueryForm* query = designer->QueryForm();
  ASSERT_TRUE(query);
  QPointer<QWidget> snippets = query->SnippetManagerFrame();
  QPointer<QWidget> parameters = query->ParameterPanel();
  ASSERT_TRUE(snippets && parameters);
  EXPECT_TRUE(designer->SnippetPage()->isAncestorOf(snippets));
  EXPECT_TRUE(designer->ParameterPage()->isAncestorOf(parameters));
  EXPECT_FALSE(query->isAncestorOf(snippets) || query->isAncestorOf(parameters)) << "a list stays beside the editor";
  EXPECT_EQ(tabsShown(), (QStringList{u"Properties"_s, u"Used By"_s, u"Snippet"_s, u"Parameter"_s}));
  EXPECT_EQ(pages->ActivePage(), designer->PropertiesPage()) << "the properties stay in view";
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->SnippetPage()));
  EXPECT_TRUE(snippets->isVisible());
  EXPECT_EQ(pages->SectionHeaderText(), u"Snippet"_s);
  // Ctrl+F in the script editor opens the query's find bar.
  QWidget* input = query->Editor()->InputWidget();
  input->setFocus();
  QTest::keyClick(input, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(query->SearchBar()->isVisible());

  // The section header and the title read as text must on the snippet page, in both themes.
  const auto places = [&] {
    QWidget* pane = designer->RightPane();
    // The title paints the data source's name and kind itself.
    const QWidget* title = designer->HeaderInfoPane();
    QList<TContrastPlace> found{{"title", QRect(title->mapTo(pane, QPoint(0, 0)), title->size()) & pane->rect()}};
    for (const QLabel* label : pane->findChildren<QLabel*>())
      if (label->isVisible() && label->text() == u"Snippet"_s)
        found.append({"section header", QRect(label->mapTo(pane, QPoint(0, 0)), label->size()) & pane->rect()});
    return found;
  };
  ExpectContrastInShots(designer->RightPane(), u"datasource-right-pane-snippet-page"_s, places, {}, u"completion"_s);

  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->ParameterPage()));
  EXPECT_TRUE(parameters->isVisible());
  EXPECT_EQ(pages->SectionHeaderText(), u"Parameter"_s);

  // Closing the editor takes its pages away; the lists go with it.
  ASSERT_EQ(query->CancelButton()->text(), u"Cancel"_s);
  QTest::mouseClick(query->CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([designer] { return !designer->QueryForm(); }));
  EXPECT_EQ(tabsShown(), (QStringList{u"Properties"_s, u"Used By"_s}));
  EXPECT_EQ(pages->ActivePage(), designer->PropertiesPage());
  EXPECT_TRUE(WaitUntil([&] { return snippets.isNull() && parameters.isNull(); })) << "the lent lists outlive their editor";

  // The next editor lends its own lists, the only ones on the pages.
  ASSERT_TRUE(designer->OpenQueryEditor({}));
  ASSERT_TRUE(designer->QueryForm()->SnippetManagerFrame());
  EXPECT_EQ(tabsShown(), (QStringList{u"Properties"_s, u"Used By"_s, u"Snippet"_s, u"Parameter"_s}));
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->SnippetPage()));
  for (const QWidget* host : designer->SnippetPage()->findChildren<QWidget*>(u"plSnippet"_s)) {
    int lists = 0;
    for (const QWidget* list : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      lists += list->isVisible() ? 1 : 0;
    EXPECT_EQ(lists, 1);
  }
}

// The query pane's completion offers the tables and views of the data source's connection: the
// letters typed after FROM or JOIN narrow them beside the keywords ("or" to orders), and Enter
// writes the chosen one in.
TEST_F(DataSourceDesignerScriptEditor, TheQueryPanesCompletionOffersTheConnectionsTablesAsTyped)
{
  const bool completion = std::exchange(DeverirOptions.UseCodeCompletion, true);
  const auto restore = qScopeGuard([completion] { DeverirOptions.UseCodeCompletion = completion; });
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(designer->OpenQueryEditor({}));
  auto* memo = qobject_cast<TEEAutoCompleteMemo*>(designer->QueryForm()->Editor()->Widget());
  ASSERT_TRUE(memo);
  ASSERT_TRUE(WaitUntil([&] { return memo->DynamicKeywordCount(EEIdentifierList) > 0; }))
    << "the connection's tables never reached the editor";
  memo->EditorWidget()->setFocus();
  const auto type = [memo](const QString& text) {
    memo->SetText("");
    for (const QChar character : text)
      QTest::sendKeyEvent(QTest::Click, memo->EditorWidget(), Qt::Key_unknown, QString(character), Qt::NoModifier);
  };
  const auto offered = [memo] {
    QStringList rows;
    const QAbstractItemModel* model = memo->AutoCompleteBox()->model();
    for (int row = 0; memo->IsAutoCompleteWindowShowing() && model && row < model->rowCount(); ++row)
      rows << model->index(row, 0).data().toString();
    return rows;
  };
  struct TCase {
    QString Typed;
    QString Offered;
    QString NotOffered;
  };
  const TCase cases[] = {
    {u"SELECT * FROM or"_s, u"orders"_s, u"customers"_s},
    {u"SELECT * FROM orders o JOIN cu"_s, u"customers"_s, u"orders"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed.toStdString());
    type(c.Typed);
    const QStringList rows = offered();
    EXPECT_TRUE(rows.contains(c.Offered)) << rows.join(u", "_s).toStdString();
    EXPECT_FALSE(rows.contains(c.NotOffered)) << rows.join(u", "_s).toStdString();
    QTest::keyClick(memo->EditorWidget(), Qt::Key_Escape);
  }

  // The table chosen with the arrows and Enter is written in.
  type(u"SELECT * FROM or"_s);
  const QStringList rows = offered();
  const qsizetype orders = rows.indexOf(u"orders"_s);
  ASSERT_GE(orders, 0) << rows.join(u", "_s).toStdString();
  TEEAutoCompleteEntry entry{};
  for (qsizetype step = 0; step < rows.size() && memo->AutoCompleteBox()->GetSelectedEntry(entry) &&
                           QString::fromUtf8(entry.displayString) != u"orders"_s;
       ++step)
    QTest::keyClick(memo->EditorWidget(), Qt::Key_Down);
  QTest::keyClick(memo->EditorWidget(), Qt::Key_Return);
  EXPECT_EQ(designer->QueryForm()->Editor()->Text(), u"SELECT * FROM orders"_s);
}

// The mouse resting on a table's name in the query pane shows what it is; opening the hover's DDL
// section shows the table's script, read from the data source's connection.
TEST_F(DataSourceDesignerScriptEditor, TheQueryPanesHoverShowsATablesDDL)
{
  const TDeverirOptions saved = DeverirOptions;
  const auto restore = qScopeGuard([saved] { DeverirOptions = saved; });
  DeverirOptions.UseCodeCompletion = true;
  DeverirOptions.CodeInsightShowPanel = true;
  DeverirOptions.CodeInsightPanelDelay = 1;
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(designer->OpenQueryEditor({}));
  auto* memo = qobject_cast<TEEAutoCompleteMemo*>(designer->QueryForm()->Editor()->Widget());
  ASSERT_TRUE(memo);
  ASSERT_TRUE(WaitUntil([&] { return memo->DynamicKeywordCount(EEIdentifierList) > 0; }));
  memo->SetText("SELECT * FROM orders");
  QMetaObject::invokeMethod(memo->EditorWidget(), "SCN_DWELLSTART", Qt::DirectConnection, Q_ARG(int, 16), Q_ARG(int, 0),
                            Q_ARG(int, 0));
  TEEHoverInfoIdentifierPanel* panel = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    panel = memo->HoveredInfoPanel() ? memo->HoveredInfoPanel()->findChild<TEEHoverInfoIdentifierPanel*>() : nullptr;
    return panel != nullptr;
  }));
  ASSERT_FALSE(panel->DDLLabel()->isHidden());
  const QPointer<TEEHoverInfoIdentifierPanel> alive = panel;
  QTest::mouseClick(panel->DDLLabel(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return alive && !alive->DDLMemo()->isHidden(); }));
  const QByteArray ddl = alive->DDLMemo()->GetText();
  EXPECT_TRUE(ddl.startsWith("CREATE TABLE")) << ddl.toStdString();
  EXPECT_TRUE(ddl.contains("orders")) << ddl.toStdString();
  // The script keeps its lines: the statement's head, a line per column, its closing bracket.
  const QList<QByteArray> lines = ddl.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 13) << ddl.toStdString();
  EXPECT_EQ(lines.value(0), "CREATE TABLE orders (");
  EXPECT_EQ(lines.value(1), "  id INTEGER PRIMARY KEY,");
  EXPECT_EQ(lines.value(12), ");");
}

// The query pane's script editor as the window shows it, in both themes (its pictures at twice
// the density come from the run at that density): the editor takes the theme's background when
// the theme changes, and each kind of token, one per line, and the line numbers stand out from it
// as text must.
TEST_F(DataSourceDesignerScriptEditor, TheQueryPanesScriptEditorFollowsTheThemeAndItsTextsStandOut)
{
  const TDeverirOptions saved = DeverirOptions;
  const auto restore = qScopeGuard([&saved] { DeverirOptions = saved; });
  // The editor's colours and fonts as the program starts with them.
  ReadStoredOptions();
  FWindow->resize(1200, 800);
  FWindow->show();
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(designer->OpenQueryEditor({}));
  auto* memo = qobject_cast<TEEMemo*>(designer->QueryForm()->Editor()->Widget());
  ASSERT_TRUE(memo);
  const QStringList kinds = {u"keyword"_s, u"comment"_s, u"string"_s, u"number"_s, u"common"_s};
  designer->QueryForm()->Editor()->SetText(u"SELECT\n-- a note\n'a text'\n42\ntotal"_s);
  QWidget* pane = designer->QueryForm();
  ASSERT_TRUE(WaitUntil([pane] { return pane->isVisible() && pane->width() > 200 && pane->height() > 150; }));
  const std::vector<TMendShot> shots = ShootMend(pane, u"query-script-editor"_s, {}, false);
  auto* area = memo->findChild<QAbstractScrollArea*>();
  ASSERT_TRUE(area);
  QWidget* viewport = area->viewport();
  const auto send = [memo](uint32_t message, int64_t wParam, int64_t lParam) {
    return int(LibEE::eeSendMessage(memo->EditorKey(), message, wParam, lParam));
  };
  for (const TMendShot& shot : shots) {
    SCOPED_TRACE(ShotName(shot));
    const QColor background =
      DominantColor(shot.Image, DeviceArea(shot.Image, QRect(viewport->mapTo(pane, QPoint(0, 0)), viewport->size())));
    EXPECT_EQ(ContrastRatio(background, Qt::white) > ContrastRatio(background, Qt::black), shot.Dark)
      << "the editor's background is " << background.name().toStdString();
    QRect numbers;
    for (int line = 0; line < kinds.size(); ++line) {
      const int start = send(SciPositionFromLine, line, 0);
      const int end = send(SciGetLineEndPosition, line, 0);
      const int top = send(SciPointYFromPosition, 0, start);
      const int height = send(SciTextHeight, line, 0);
      const QPoint left = viewport->mapTo(pane, QPoint(send(SciPointXFromPosition, 0, start), top));
      const QPoint right = viewport->mapTo(pane, QPoint(send(SciPointXFromPosition, 0, end), top));
      const QRect text(left, QSize(right.x() - left.x(), height));
      ASSERT_GT(text.width(), 4) << kinds[line].toStdString();
      EXPECT_GE(AreaContrast(shot.Image, text), TextContrastMinimum) << kinds[line].toStdString();
      numbers |= QRect(viewport->mapTo(pane, QPoint(0, top)), QPoint(left.x() - 2, left.y() + height - 1));
    }
    // The line numbers, all in one colour in the margin left of the texts.
    ASSERT_GT(numbers.width(), 4) << "no line numbers";
    EXPECT_GE(AreaContrast(shot.Image, numbers), TextContrastMinimum) << "the line numbers";
  }
}

// A switch of mode through the mode strip renames the refresh and apply buttons and leaves the
// focus on the new mode's button, which also takes the old one's place as the control that gets
// the focus back once the controls return.
TEST_F(DataSourceDesigner, ASwitchOfModeRenamesTheButtonsAndKeepsTheFocusOnTheNewModesButton)
{
  FWindow->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow));
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  QSignalSpy mode(designer, &TChartsDataSourceDesignForm::LiveStatusShown);
  ASSERT_TRUE(WaitUntil([&] { return !designer->IsRefreshing(); }));
  QRadioButton* live = designer->ModeStatusPanel()->LiveButton();
  QRadioButton* archive = designer->ModeStatusPanel()->ArchiveButton();
  const struct {
    QRadioButton* Clicked;
    QRadioButton* Other;
    bool Archive;
    QString Refresh;
    QString Apply;
  } cases[] = {{archive, live, true, u"Refresh Archived Data"_s, u"Apply and Refresh Archived Data"_s},
               {live, archive, false, u"Refresh Data"_s, u"Apply and Refresh Data"_s}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Archive);
    ASSERT_TRUE(WaitUntil([&] { return test.Clicked->isEnabled(); }));
    mode.clear();
    designer->SetLastActiveControl(test.Other);
    test.Clicked->click();
    ASSERT_TRUE(WaitUntil([&] { return !mode.isEmpty() && mode.last().first().toBool() == test.Archive; }));
    EXPECT_TRUE(test.Clicked->isChecked());
    EXPECT_EQ(designer->InfoStatusPanel()->RefreshButton()->text(), test.Refresh);
    EXPECT_EQ(designer->InfoStatusPanel()->ApplyButton()->text(), test.Apply);
    // While the new mode's read runs its controls are off and hold no focus; the button takes it
    // back when they come on.
    if (test.Clicked->isEnabled())
      EXPECT_EQ(designer->window()->focusWidget(), test.Clicked);
    EXPECT_NE(designer->LastActiveControl(), test.Other);
    ASSERT_TRUE(WaitUntil([&] { return !designer->IsRefreshing(); }));
    EXPECT_EQ(designer->window()->focusWidget(), test.Clicked);
  }
}

TEST_F(DataSourceDesigner, ArchiveKeepsTheRowsOfItsSnapshotUntilRefreshedAndLeavesTheWorkspaceFolderAlone)
{
  const QString workspace = FFolder.filePath(u"Sales.qbi"_s);
  const auto bytesOf = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray workspaceBytes = bytesOf(workspace);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  const auto rows = [designer] { return designer->DataEditFrame()->NGrid()->model()->rowCount(); };
  const auto waitPreview = [&](const std::function<void()>& step) {
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
    step();
    return WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); });
  };
  const int before = rows();
  ASSERT_GT(before, 0);
  EXPECT_EQ(designer->InfoStatusPanel()->RefreshButton()->text(), u"Refresh Data"_s);

  QSignalSpy mode(designer, &TChartsDataSourceDesignForm::LiveStatusShown);
  ASSERT_TRUE(waitPreview([&] { designer->SetArchive(); }));
  ASSERT_TRUE(WaitUntil([&] { return !mode.isEmpty() && mode.last().first().toBool(); }));
  EXPECT_TRUE(designer->ModeStatusPanel()->ArchiveButton()->isChecked());
  EXPECT_EQ(designer->InfoStatusPanel()->RefreshButton()->text(), u"Refresh Archived Data"_s);
  EXPECT_TRUE(designer->DataRefreshTimeLabel()->FullText().startsWith(u"Data Refresh Time: 2"_s))
    << designer->DataRefreshTimeLabel()->FullText().toStdString();
  EXPECT_EQ(rows(), before);

  // The database loses rows: the archive keeps them until it is refreshed.
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"designer-archive"_s);
    database.setDatabaseName(FFolder.filePath(u"Sales.sqlite"_s));
    ASSERT_TRUE(database.open());
    ASSERT_TRUE(QSqlQuery(database).exec(u"DELETE FROM orders WHERE id > 10"_s));
  }
  QSqlDatabase::removeDatabase(u"designer-archive"_s);
  ASSERT_TRUE(waitPreview([&] { designer->OpenPreview(); }));
  EXPECT_EQ(rows(), before);
  ASSERT_TRUE(waitPreview([&] { designer->RefreshData(); }));
  EXPECT_EQ(rows(), 10);

  mode.clear();
  designer->SetLive();
  ASSERT_TRUE(WaitUntil([&] { return !mode.isEmpty() && !mode.last().first().toBool(); }));
  EXPECT_EQ(designer->InfoStatusPanel()->RefreshButton()->text(), u"Refresh Data"_s);
  EXPECT_TRUE(designer->ModeStatusPanel()->LiveButton()->isChecked());
  EXPECT_EQ(bytesOf(workspace), workspaceBytes);
  EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files), (QStringList{u"Sales.qbi"_s, u"Sales.sqlite"_s}));
}

TEST_F(DataSourceDesigner, PaneSizesReachTheSettingsAndStoredOnesStayWithinBounds)
{
  const QString key = u"\\Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s;
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteDword(u"DataSourceLeftPaneSize"_s, 0xFFFFFFF0u);
    registry.WriteDword(u"DataSourceRightPaneSizeMilliPt"_s, 0xFFFFFFF0u);
    registry.WriteDword(u"DataSourceBottomPaneSize"_s, 0);
  }
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  const QList<int> widths = designer->LeftSplitter()->sizes();
  const QList<int> heights = designer->GridSplitter()->sizes();
  for (const int size : {widths[0], widths[2], heights[1]}) {
    EXPECT_GE(size, 1);
    EXPECT_LE(size, TChartsDataSourceDesignForm::MaxPaneSize);
  }

  // A moved splitter stores all three sizes, in pixels and in milli-points.
  designer->LeftSplitter()->setSizes({180, 500, 240});
  emit designer->LeftSplitter()->splitterMoved(180, 1);
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(key));
  EXPECT_EQ(registry.ReadDword(u"DataSourceLeftPaneSize"_s), uint32_t(designer->LeftSplitter()->sizes()[0]));
  EXPECT_EQ(registry.ReadDword(u"DataSourceRightPaneSize"_s), uint32_t(designer->LeftSplitter()->sizes()[2]));
  EXPECT_EQ(registry.ReadDword(u"DataSourceBottomPaneSize"_s), uint32_t(designer->GridSplitter()->sizes()[1]));
  for (const QString& name :
       {u"DataSourceLeftPaneSizeMilliPt"_s, u"DataSourceRightPaneSizeMilliPt"_s, u"DataSourceBottomPaneSizeMilliPt"_s})
    EXPECT_GT(registry.ReadDword(name).value_or(0), 0u) << name.toStdString();
}

TEST_F(DataSourceDesigner, ScreenshotsInBothThemesShowTheDiagramInTheThemesColours)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders with Customers"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  designer->window()->resize(1200, 800);
  TJoinDiagramView* diagram = designer->Diagram();
  const QString folder = TestOutputFolder(u"data-source-designer"_s);
  // The places are read as each picture shows the panes.
  QPoint node;
  QPoint background;
  std::array<std::pair<QPoint, QPoint>, 2> places;
  std::array<QRect, 2> detailLines;
  const std::array<QImage, 2> pictures = DrawInBothThemes([&](bool dark) {
    QImage picture = designer->grab().toImage();
    picture.save(folder + (dark ? u"/dark.png"_s : u"/light.png"_s));
    const QRectF box = diagram->Nodes()[0].Box;
    places[dark] = {diagram->mapTo(designer, QPointF(box.left() + 4, box.center().y()).toPoint()),
                    diagram->mapTo(designer, QPoint(diagram->width() - 5, diagram->height() - 5))};
    // The box's second line, the object it reads.
    const QRect lower = box.adjusted(8, box.height() / 2 + 2, -8, -4).toRect();
    detailLines[dark] = QRect(diagram->mapTo(designer, lower.topLeft()), lower.size());
    return picture;
  });
  for (const bool dark : {false, true}) {
    const QImage& picture = pictures[dark];
    const TDeverirTheme theme = dark ? themeDark : themeWindows;
    std::tie(node, background) = places[dark];
    EXPECT_TRUE(HasPaintedPixel(picture));
    EXPECT_EQ(picture.pixelColor(background), ThemeQColor(TThemeColor::Window, theme)) << dark;
    EXPECT_EQ(picture.pixelColor(node).rgb(), ThemeQColor(TThemeColor::Panel, theme).rgb()) << dark;
    EXPECT_GE(InkContrast(picture, detailLines[dark], ThemeQColor(TThemeColor::Panel, theme)), TextContrastMinimum)
      << dark;
  }
  EXPECT_NE(pictures[0].pixelColor(places[0].second), pictures[1].pixelColor(places[1].second));
  EXPECT_TRUE(QFileInfo::exists(folder + u"/light.png"_s));
  EXPECT_TRUE(QFileInfo::exists(folder + u"/dark.png"_s));
}

// The columns pane's rows as "text [check state]", groups with their fields indented.
QStringList ColumnRows(const TDataSourceColumnsPane* pane)
{
  QStringList rows;
  const QAbstractItemModel* model = pane->ColumnsModel();
  const auto row = [](const QModelIndex& index, const QString& indent) {
    return indent + index.data().toString() + u" ["_s + QString::number(index.data(Qt::CheckStateRole).toInt()) +
           u']';
  };
  for (int group = 0; group < model->rowCount(); ++group) {
    const QModelIndex top = model->index(group, 0);
    rows << row(top, {});
    for (int field = 0; field < model->rowCount(top); ++field)
      rows << row(model->index(field, 0, top), u"  "_s);
  }
  return rows;
}

QStandardItem* ColumnItem(const TDataSourceColumnsPane* pane, const QString& table, const QString& field)
{
  for (int group = 0; group < pane->ColumnsModel()->rowCount(); ++group) {
    QStandardItem* top = pane->ColumnsModel()->item(group);
    if (top->index().data().toString().startsWith(table + u" ("_s)) {
      if (field.isEmpty())
        return top;
      for (int row = 0; row < top->rowCount(); ++row)
        if (top->child(row)->text() == field)
          return top->child(row);
    }
  }
  return nullptr;
}

// Archiving a data source with custom fields: the designer still lists them, a chart on one of
// them shows the values it showed live, and an open chart on the source shows its data as archived
// until the source is live again.
TEST_F(DataSourceDesigner, ArchiveKeepsTheCustomFieldsAndChartsOnThemShowTheLiveValues)
{
  const auto service = Engine::FindChartsWorkspaceService(Service());
  ASSERT_TRUE(service);
  // The chart's values read live, by its own statement on its own connection.
  const TDeverirHandle netAmounts = ChartNamed(u"Net Amount by Order Size"_s);
  std::map<QString, double> live;
  {
    const Engine::TChartDataRequest request = service->ChartDataRequest(netAmounts);
    ASSERT_TRUE(request.Error.isEmpty()) << request.Error.toStdString();
    Engine::TConnectionExecutor executor;
    ASSERT_EQ(executor.Open(request.Connection), QString());
    const Engine::TChartData data = Engine::ComputeChartData(executor, request.Query);
    ASSERT_TRUE(data.Error.isEmpty()) << data.Error.toStdString();
    for (const QVariantList& row : data.Rows)
      live[row.at(0).toString()] = row.at(1).toDouble();
  }
  ASSERT_EQ(live.size(), 3u);
  TChartsChartDesignForm* byRegion = OpenChart(ChartNamed(u"Amount by Region"_s));
  ASSERT_TRUE(byRegion);
  auto* general = byRegion->findChild<TOrvantaGeneralInfoFrame*>();
  ASSERT_TRUE(general);
  EXPECT_FALSE(general->IsArchivedDataShown());

  // Archived as a user does, through the mode strip.
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  QSignalSpy mode(designer, &TChartsDataSourceDesignForm::LiveStatusShown);
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  designer->ModeStatusPanel()->ArchiveButton()->click();
  ASSERT_TRUE(WaitUntil([&] {
    return !mode.isEmpty() && mode.last().first().toBool() && shown.count() > 0 && !designer->IsRefreshing();
  }));
  ASSERT_TRUE(service->IsArchiveMode(source));
  for (const QString& field : {u"Order Size"_s, u"Size Band"_s, u"Net Amount"_s})
    EXPECT_TRUE(WaitUntil([&] { return ColumnItem(designer->ColumnsPane(), u"Custom Fields"_s, field); }))
      << field.toStdString();

  // The chart on the custom fields, opened now, reads the archive and draws the live values.
  ASSERT_TRUE(OpenChart(netAmounts));
  ASSERT_TRUE(WaitUntil([&] { return service->ChartScene(netAmounts).Drawable; }))
    << service->ChartScene(netAmounts).Message.toStdString();
  const std::map<QString, double> archived = Bars(netAmounts);
  ASSERT_EQ(archived.size(), live.size());
  for (const auto& [band, amount] : live)
    EXPECT_NEAR(archived.at(band), amount, 0.005) << band.toStdString();
  EXPECT_TRUE(WaitUntil([&] { return general->IsArchivedDataShown(); }));
  EXPECT_FALSE(byRegion->InfoStatusPanel()->OnRefresh);

  // Back to live, the open chart offers Refresh Data again.
  designer->ModeStatusPanel()->LiveButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return !service->IsArchiveMode(source) && !general->IsArchivedDataShown(); }));
  EXPECT_TRUE(general->IsRefreshButtonShown());
  EXPECT_TRUE(byRegion->InfoStatusPanel()->OnRefresh);
}

// Archiving the pipeline data source over the order documents, as a user does through the mode
// strip: its rows go into the archive with no error, the preview keeps them and the open chart on
// the source redraws the values it drew live.
TEST_F(DataSourceDesigner, ArchivingAPipelineSourceKeepsItsRowsAndItsChartsValues)
{
  ASSERT_TRUE(QDir(FFolder.path()).mkpath(u"documents"_s));
  ASSERT_TRUE(QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"documents/orders.json"_s),
                          FFolder.filePath(u"documents/orders.json"_s)));
  const auto service = Engine::FindChartsWorkspaceService(Service());
  ASSERT_TRUE(service);
  const TDeverirHandle chart = ChartNamed(u"Shipped Amount by Category"_s);
  TChartsChartDesignForm* shipped = OpenChart(chart);
  ASSERT_TRUE(shipped);
  ASSERT_TRUE(WaitUntil([&] { return service->ChartScene(chart).Drawable; }))
    << service->ChartScene(chart).Message.toStdString();
  const std::map<QString, double> live = Bars(chart);
  ASSERT_GT(live.size(), 1u);
  auto* general = shipped->findChild<TOrvantaGeneralInfoFrame*>();
  ASSERT_TRUE(general);

  const TDeverirHandle source = DataSourceNamed(u"Sales Lines"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  // No rows when the preview has no dataset (the grid then has no model).
  const auto rows = [designer] {
    const QAbstractItemModel* model = designer->DataEditFrame()->NGrid()->model();
    return model ? model->rowCount() : 0;
  };
  const int before = rows();
  ASSERT_GT(before, 0);
  QSignalSpy mode(designer, &TChartsDataSourceDesignForm::LiveStatusShown);
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  designer->ModeStatusPanel()->ArchiveButton()->click();
  ASSERT_TRUE(WaitUntil([&] {
    return !mode.isEmpty() && mode.last().first().toBool() && shown.count() > 0 && !designer->IsRefreshing();
  }));
  ASSERT_TRUE(service->IsArchiveMode(source));
  EXPECT_FALSE(designer->ErrorBar()->isVisibleTo(designer)) << designer->ErrorBar()->MessageLabel()->text().toStdString();
  EXPECT_EQ(rows(), before);
  // The label's whole text: what it paints is elided to the width the row gives it (narrower still
  // until the row is laid out again for the record count beside it), the whole text then its tip.
  const TElidedLabel* refreshed = designer->DataRefreshTimeLabel();
  EXPECT_TRUE(refreshed->FullText().startsWith(u"Data Refresh Time: 2"_s)) << refreshed->FullText().toStdString();
  EXPECT_TRUE(refreshed->text() == refreshed->FullText() || refreshed->toolTip() == refreshed->FullText())
    << refreshed->text().toStdString();

  EXPECT_TRUE(WaitUntil([&] { return general->IsArchivedDataShown(); }));
  // The chart's next read, by its own statement, reads the archived rows.
  const Engine::TChartDataRequest request = service->ChartDataRequest(chart);
  ASSERT_TRUE(request.Error.isEmpty()) << request.Error.toStdString();
  Engine::TConnectionExecutor executor;
  ASSERT_EQ(executor.Open(request.Connection), QString());
  const Engine::TChartData data = Engine::ComputeChartData(executor, request.Query);
  ASSERT_TRUE(data.Error.isEmpty()) << data.Error.toStdString();
  ASSERT_EQ(data.Rows.size(), qsizetype(live.size()));
  for (const QVariantList& row : data.Rows)
    EXPECT_NEAR(row.at(1).toDouble(), live.at(row.at(0).toString()), 1e-6) << row.at(0).toString().toStdString();
  const auto sameBars = [&] {
    const std::map<QString, double> archived = Bars(chart);
    return service->ChartScene(chart).Drawable && archived.size() == live.size() &&
           std::equal(archived.begin(), archived.end(), live.begin(), [](const auto& drawn, const auto& wanted) {
             return drawn.first == wanted.first && std::abs(drawn.second - wanted.second) < 1e-6;
           });
  };
  EXPECT_TRUE(WaitUntil(sameBars)) << service->ChartScene(chart).Message.toStdString();
}

TEST_F(DataSourceDesigner, TheColumnsPaneShowsAndHidesGridColumnsByFieldAndKeepsHiddenOnesAcrossReads)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  TDataSourceColumnsPane* pane = designer->ColumnsPane();
  QAbstractItemModelTester tester(pane->ColumnsModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
  TDeverirGrid* grid = designer->DataEditFrame()->NGrid();
  const QStringList columns = GridColumns(designer);
  const qsizetype orders =
    std::count_if(columns.begin(), columns.end(), [](const QString& name) { return name.startsWith(u"orders."_s); });
  const qsizetype customers = columns.size() - orders;
  ASSERT_GT(orders, 1);
  ASSERT_GT(customers, 1);

  // One group per node, its fields without the node's prefix, every field shown.
  ASSERT_EQ(pane->ColumnsModel()->rowCount(), 2);
  EXPECT_EQ(ColumnRows(pane).value(0), u"orders (%1/%1) [2]"_s.arg(orders));
  EXPECT_EQ(ColumnRows(pane).value(1), u"  "_s + columns[0].mid(7) + u" [2]"_s);
  EXPECT_EQ(ColumnRows(pane).value(int(orders) + 1), u"customers (%1/%1) [2]"_s.arg(customers));

  // A field unticked hides its column; the group counts it and shows the mixed state.
  ColumnItem(pane, u"orders"_s, columns[0].mid(7))->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(grid->isColumnHidden(0));
  EXPECT_EQ(pane->HiddenFieldUUIDs(), QStringList{columns[0]});
  EXPECT_EQ(ColumnRows(pane).value(0), u"orders (%1/%2) [1]"_s.arg(orders - 1).arg(orders));
  // A group's box hides all its fields.
  ColumnItem(pane, u"customers"_s, {})->setCheckState(Qt::Unchecked);
  for (qsizetype column = orders; column < columns.size(); ++column)
    EXPECT_TRUE(grid->isColumnHidden(int(column))) << column;
  EXPECT_EQ(pane->HiddenFieldUUIDs().size(), customers + 1);
  EXPECT_EQ(ColumnRows(pane).value(int(orders) + 1), u"customers (0/%1) [0]"_s.arg(customers));

  // Hidden fields stay hidden when the preview is read again.
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  designer->RefreshData();
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  EXPECT_TRUE(grid->isColumnHidden(0));
  EXPECT_TRUE(grid->isColumnHidden(int(orders)));
  EXPECT_FALSE(grid->isColumnHidden(1));
  EXPECT_EQ(ColumnRows(pane).value(0), u"orders (%1/%2) [1]"_s.arg(orders - 1).arg(orders));

  // "Select All" shows every column again and forgets the hidden fields.
  pane->CheckAll(true);
  for (qsizetype column = 0; column < columns.size(); ++column)
    EXPECT_FALSE(grid->isColumnHidden(int(column))) << column;
  EXPECT_TRUE(pane->HiddenFieldUUIDs().isEmpty());

  // The pane's toggle, in the grid header's menu and the bottom bar.
  auto* button = designer->findChild<QToolButton*>(u"btToggleColumn"_s);
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->isChecked());
  EXPECT_TRUE(designer->GridHeaderMenu()->actions().contains(designer->ToggleColumnsAction()));
  button->click();
  EXPECT_FALSE(pane->isVisibleTo(designer));
  EXPECT_FALSE(designer->ToggleColumnsAction()->isChecked());
  button->click();
  EXPECT_TRUE(pane->isVisibleTo(designer));
}

TEST_F(DataSourceDesigner, HideColumnDoubleClickFilterAndMenuOfTheColumnsPane)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  TDataSourceColumnsPane* pane = designer->ColumnsPane();
  TDeverirGrid* grid = designer->DataEditFrame()->NGrid();
  const QStringList columns = GridColumns(designer);
  QAction* hide = designer->GridHeaderMenu()->findChild<QAction*>(u"acHideColumn"_s);
  if (!hide)
    for (QAction* action : designer->GridHeaderMenu()->actions())
      if (action->objectName() == u"acHideColumn"_s)
        hide = action;
  ASSERT_TRUE(hide);

  // "Hide Column" hides the current column and unticks its field; on a field already hidden it
  // hides the column and leaves the box alone.
  designer->DataEditFrame()->GoToColumn(1);
  hide->trigger();
  EXPECT_TRUE(grid->isColumnHidden(1));
  EXPECT_EQ(pane->HiddenFieldUUIDs(), QStringList{columns[1]});
  QStandardItem* second = ColumnItem(pane, u"orders"_s, columns[1].mid(7));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->checkState(), Qt::Unchecked);
  second->setCheckState(Qt::Checked);
  EXPECT_FALSE(grid->isColumnHidden(1));
  ColumnItem(pane, u"orders"_s, columns[2].mid(7))->setCheckState(Qt::Unchecked);
  designer->DataEditFrame()->GoToColumn(2);
  ColumnItem(pane, u"orders"_s, columns[2].mid(7))->setCheckState(Qt::Checked);
  pane->HideColumnOfFieldUUID(columns[2]);
  EXPECT_EQ(ColumnItem(pane, u"orders"_s, columns[2].mid(7))->checkState(), Qt::Checked);
  hide->trigger();
  EXPECT_TRUE(grid->isColumnHidden(2));
  EXPECT_EQ(ColumnItem(pane, u"orders"_s, columns[2].mid(7))->checkState(), Qt::Checked);
  pane->CheckAll(true);

  // A double click on a shown field makes its column current; on a hidden one it does nothing.
  const QStandardItem* last = ColumnItem(pane, u"customers"_s, columns.last().mid(10));
  ASSERT_TRUE(last);
  designer->DataEditFrame()->GoToColumn(0);
  pane->ColumnActivated(last->index());
  EXPECT_EQ(grid->currentIndex().column(), columns.size() - 1);
  ColumnItem(pane, u"customers"_s, columns.last().mid(10))->setCheckState(Qt::Unchecked);
  designer->DataEditFrame()->GoToColumn(0);
  pane->ColumnActivated(last->index());
  EXPECT_EQ(grid->currentIndex().column(), 0);

  // The filter keeps the nodes whose names hold the text, in any case.
  TVTFilterFrame* tree = pane->ColumnsTree();
  tree->ShowTextFilter();
  tree->beTextFilter->setText(u"ID"_s);
  tree->beTextFilterChange();
  const QAbstractItemModel* model = pane->ColumnsModel();
  for (int group = 0; group < model->rowCount(); ++group) {
    const QModelIndex top = model->index(group, 0);
    for (int row = 0; row < model->rowCount(top); ++row) {
      const QString name = model->index(row, 0, top).data().toString();
      EXPECT_EQ(tree->VTree->isRowHidden(row, top), !name.contains(u"id"_s, Qt::CaseInsensitive)) << name.toStdString();
    }
  }

  // The menu names how many marked fields it acts on, and offers them only when some are marked.
  tree->VTree->selectionModel()->clearSelection();
  QMenu* menu = pane->ColumnsMenu({});
  const auto action = [menu](const QString& name) {
    for (QAction* each : menu->actions())
      if (each->objectName() == name)
        return each;
    return static_cast<QAction*>(nullptr);
  };
  ASSERT_TRUE(action(u"acSelectItems"_s));
  EXPECT_FALSE(action(u"acSelectItems"_s)->isVisible());
  tree->beTextFilterRightButtonClick();
  const QModelIndex orders = model->index(0, 0);
  tree->VTree->selectionModel()->select(model->index(0, 0, orders), QItemSelectionModel::Select);
  tree->VTree->selectionModel()->select(model->index(1, 0, orders), QItemSelectionModel::Select);
  pane->ColumnsMenu({});
  EXPECT_EQ(action(u"acUnselectItems"_s)->text(), u"Unselect 2 Items"_s);
  action(u"acUnselectItems"_s)->trigger();
  EXPECT_TRUE(grid->isColumnHidden(0));
  EXPECT_TRUE(grid->isColumnHidden(1));
  EXPECT_FALSE(grid->isColumnHidden(2));
}

// A new custom field starts from the columns of a block of cells before whole columns (in the
// order they were selected); with neither, from the current column, or from every column while
// whole rows are selected.
TEST_F(DataSourceDesigner, ANewCustomFieldStartsFromTheCellsColumnsTheSelectedColumnsOrTheMarkedRows)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return GridColumns(designer).size() >= 4 && designer->DataEditFrame()->NGrid()->model()->rowCount() >= 3; }));
  const QStringList all = GridColumns(designer);
  QAbstractItemView* grid = designer->DataEditFrame()->NGrid();
  QItemSelectionModel* selection = grid->selectionModel();
  const QAbstractItemModel* model = grid->model();
  const auto cells = [model](int top, int left, int bottom, int right) {
    return QItemSelection(model->index(top, left), model->index(bottom, right));
  };
  const auto column = [&cells, model](int at) { return cells(0, at, model->rowCount() - 1, at); };
  const auto row = [&cells, model](int at) { return cells(at, 0, at, model->columnCount() - 1); };
  const struct {
    const char* What;
    QList<QItemSelection> Picks;
    QStringList Expected;
  } cases[] = {
    {"a block of cells", {cells(1, 1, 2, 2)}, all.mid(1, 2)},
    {"a block beside whole columns", {column(3), cells(1, 1, 2, 2)}, all.mid(1, 2)},
    {"whole columns in selection order", {column(3), column(0)}, {all[3], all[0]}},
    {"nothing but the current column", {}, {all[2]}},
    {"whole rows", {row(0), row(2)}, all},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.What);
    grid->setCurrentIndex(model->index(1, 2));
    selection->clearSelection();
    for (const QItemSelection& pick : test.Picks)
      selection->select(pick, QItemSelectionModel::Select);
    EXPECT_EQ(designer->SelectedColumnNames(), test.Expected);
  }
}

// The grid's and the columns list's menus offer Edit and Remove of the custom field under them,
// for its kind only; Edit opens the kind's editor on the field; Remove asks, naming the field,
// and Cancel keeps it. (The list is given its fields here, so that it holds exactly these.)
TEST_F(DataSourceDesigner, TheMenusEditAndRemoveTheCustomFieldUnderThem)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return GridColumns(designer).contains(u"quantity"_s); }));

  // The grid's menu on a column that is no custom field: no edit, no remove, every "New".
  designer->DataEditFrame()->GoToColumn(int(GridColumns(designer).indexOf(u"quantity"_s)));
  EXPECT_EQ(designer->GridMenu()->objectName(), u"PopupMenuGrid"_s);
  TCustomFieldMenuItems* grid = designer->GridCustomFieldItems();
  const TCustomFieldKind kinds[] = {TCustomFieldKind::Concat, TCustomFieldKind::ChangeType, TCustomFieldKind::Mapped,
                                    TCustomFieldKind::Sorted, TCustomFieldKind::Calculated};
  for (const TCustomFieldKind each : kinds) {
    EXPECT_FALSE(grid->EditAction(each)->isVisible());
    EXPECT_FALSE(grid->RemoveAction(each)->isVisible());
    EXPECT_TRUE(grid->NewAction(each)->isEnabled());
  }

  TDataSourceColumnsPane* pane = designer->ColumnsPane();
  pane->FillColumnsTree({{u"quantity"_s, u"orders"_s, u"quantity"_s, 1, -1},
                         {u"Order Size"_s, {}, u"Order Size"_s, 7, -1},
                         {u"Size Band"_s, {}, u"Size Band"_s, 7, -1},
                         {u"Region and Country"_s, {}, u"Region and Country"_s, 7, -1}},
                        false);
  TCustomFieldMenuItems* columns = designer->ColumnsCustomFieldItems();
  const std::pair<QString, std::optional<TCustomFieldKind>> cases[] = {
    {u"Order Size"_s, TCustomFieldKind::Mapped},
    {u"Size Band"_s, TCustomFieldKind::Sorted},
    {u"Region and Country"_s, TCustomFieldKind::Concat},
  };
  for (const auto& [field, kind] : cases) {
    SCOPED_TRACE(field.toStdString());
    QStandardItem* item = ColumnItem(pane, u"Custom Fields"_s, field);
    ASSERT_TRUE(item);
    pane->ColumnsMenu(item->index());
    for (const TCustomFieldKind each : kinds) {
      EXPECT_EQ(columns->EditAction(each)->isVisible(), kind == each);
      EXPECT_EQ(columns->RemoveAction(each)->isVisible(), kind == each);
    }
  }

  // Edit opens the kind's editor on the field.
  pane->ColumnsMenu(ColumnItem(pane, u"Custom Fields"_s, u"Order Size"_s)->index());
  bool edited = false;
  OnModalDialog<TChartsDataSourceCustomMappedFieldForm>([&](TChartsDataSourceCustomMappedFieldForm& editor) {
    EXPECT_EQ(editor.windowTitle(), u"Edit Mapped Field"_s);
    edited = WaitUntil([&] { return editor.NameEdit()->text() == u"Order Size"_s; });
    editor.reject();
  });
  columns->EditAction(TCustomFieldKind::Mapped)->trigger();
  EXPECT_TRUE(edited);

  // Remove: Cancel keeps the field, Remove takes it out.
  pane->ColumnsMenu(ColumnItem(pane, u"Custom Fields"_s, u"Region and Country"_s)->index());
  QAction* remove = columns->RemoveAction(TCustomFieldKind::Concat);
  EXPECT_EQ(remove->objectName(), u"acRemoveCustomConcatField2"_s);
  for (const bool confirm : {false, true}) {
    OnModalDialog<TWDialogForm>([confirm](TWDialogForm& box) {
      EXPECT_EQ(box.windowTitle(), u"Confirm Remove"_s);
      EXPECT_TRUE(box.laMessage->text().contains(u"\"Region and Country\""_s));
      (confirm ? box.btOK : box.btCancel)->click();
    });
    remove->trigger();
    const auto present = [&] {
      return CCDeverir->chartsWorkspaceFormObtainCustomField(Service(), source, u"Region and Country"_s) != 0;
    };
    if (confirm)
      EXPECT_TRUE(WaitUntil([&] { return !present(); }));
    else
      EXPECT_TRUE(present());
  }
}

TEST_F(DataSourceDesigner, CustomFieldsAreColumnsOfThePreviewThatTheMenusEditAndTheBarsFilterAndSort)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersShowingItsCustomFields(designer));
  const QStringList& custom = OrdersCustomFields;
  // After the table's columns, in the data source's order, listed under "Custom Fields".
  const QStringList columns = GridColumns(designer);
  EXPECT_EQ(columns.mid(columns.size() - custom.size()), custom);
  TDataSourceColumnsPane* pane = designer->ColumnsPane();
  for (const QString& field : custom)
    EXPECT_TRUE(ColumnItem(pane, u"Custom Fields"_s, field)) << field.toStdString();
  EXPECT_FALSE(ColumnItem(pane, u"orders"_s, u"Net Amount"_s));

  // The preview's values are those of the field's SQL written by hand.
  QList<double> netAmounts;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"designer-custom"_s);
    database.setDatabaseName(FFolder.filePath(u"Sales.sqlite"_s));
    ASSERT_TRUE(database.open());
    QSqlQuery query(u"SELECT ROUND(amount * 0.9, 2) FROM orders LIMIT 20"_s, database);
    while (query.next())
      netAmounts << query.value(0).toDouble();
  }
  QSqlDatabase::removeDatabase(u"designer-custom"_s);
  ASSERT_FALSE(netAmounts.isEmpty());
  const QAbstractItemModel* grid = designer->DataEditFrame()->NGrid()->model();
  const int net = int(columns.indexOf(u"Net Amount"_s));
  for (int row = 0; row < int(netAmounts.size()); ++row)
    EXPECT_DOUBLE_EQ(grid->index(row, net).data().toString().toDouble(), netAmounts[row]) << row;

  // The grid's menu on a custom field's column offers the edit and remove items of its kind.
  designer->DataEditFrame()->GoToColumn(int(columns.indexOf(u"Order Size"_s)));
  designer->GridMenu();
  EXPECT_TRUE(designer->GridCustomFieldItems()->EditAction(TCustomFieldKind::Mapped)->isVisible());
  EXPECT_TRUE(designer->GridCustomFieldItems()->RemoveAction(TCustomFieldKind::Mapped)->isVisible());
  EXPECT_FALSE(designer->GridCustomFieldItems()->EditAction(TCustomFieldKind::Calculated)->isVisible());

  // The bars offer the fields, and Apply reads the rows a filter and a sort on them keep.
  const TFilterChoices fields = designer->FilterFrame()->FilterList()->FieldNameList();
  EXPECT_TRUE(std::any_of(fields.begin(), fields.end(),
                          [](const TFilterChoice& field) { return field.Text == u"Order Size"_s; }));
  TFilterItem condition(1, u"Small"_s);
  condition.FieldName = u"Order Size"_s;
  designer->FilterFrame()->FilterList()->AddFilterItem(condition);
  emit designer->FilterFrame()->FilterFrameChanged();
  designer->SortFrame()->AddSortItem({u"Net Amount"_s, cstDescending});
  emit designer->SortFrame()->SortFrameChanged();
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  ASSERT_TRUE(WaitUntil([&] { return !strip->ApplyButton()->isHidden(); }));
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  strip->ApplyButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  ASSERT_EQ(shown.first().first().toString(), QString());
  const QStringList expected = HandWrittenValues(u"SELECT id FROM orders WHERE quantity >= 1 AND quantity < 5 "
                                                "ORDER BY ROUND(amount * 0.9, 2) DESC, id LIMIT 1000"_s);
  ASSERT_FALSE(expected.isEmpty());
  grid = designer->DataEditFrame()->NGrid()->model();
  const int id = int(GridColumns(designer).indexOf(u"id"_s));
  QStringList ids;
  for (int row = 0; row < grid->rowCount(); ++row)
    ids << grid->index(row, id).data().toString();
  // Rows with equal amounts may come in either order: compare as sets, and the amounts' order.
  QStringList sortedIds = ids;
  QStringList sortedExpected = expected;
  sortedIds.sort();
  sortedExpected.sort();
  EXPECT_EQ(sortedIds, sortedExpected);
  const int amount = int(GridColumns(designer).indexOf(u"Net Amount"_s));
  for (int row = 1; row < grid->rowCount(); ++row)
    EXPECT_GE(grid->index(row - 1, amount).data().toString().toDouble(),
              grid->index(row, amount).data().toString().toDouble());
}

// A join keeps the data source's custom fields: the joined orders' columns are still found by the
// names the fields give them, in the column list, the preview and the values, until undone.
TEST_F(DataSourceDesigner, AJoinKeepsTheCustomFieldsInTheColumnListAndThePreview)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersShowingItsCustomFields(designer));
  const QStringList& custom = OrdersCustomFields;

  ASSERT_EQ(Edit(designer,
                 [&] {
                   designer->AddSourceObject({}, u"customers"_s, u"orders"_s, 1, {{u"customer_id"_s, u"="_s, u"id"_s}});
                 }),
            QString());
  ASSERT_EQ(NodeNames(designer), (QStringList{u"orders"_s, u"customers"_s}));
  const QStringList columns = GridColumns(designer);
  EXPECT_TRUE(columns.contains(u"customers.segment"_s)) << columns.join(u", "_s).toStdString();
  EXPECT_EQ(columns.mid(columns.size() - custom.size()), custom) << columns.join(u", "_s).toStdString();
  TDataSourceColumnsPane* pane = designer->ColumnsPane();
  for (const QString& field : custom)
    EXPECT_TRUE(ColumnItem(pane, u"Custom Fields"_s, field)) << field.toStdString();

  // The values are those of the fields' SQL over the joined rows, written by hand.
  const QStringList expected =
    HandWrittenValues(u"SELECT o.region || ' / ' || o.country || '|' || ROUND(o.amount * 0.9, 2) FROM orders o "
                      "INNER JOIN customers c ON o.customer_id = c.id LIMIT 20"_s);
  ASSERT_FALSE(expected.isEmpty());
  const QAbstractItemModel* grid = designer->DataEditFrame()->NGrid()->model();
  const int regionAndCountry = int(columns.indexOf(u"Region and Country"_s));
  const int net = int(columns.indexOf(u"Net Amount"_s));
  for (int row = 0; row < int(expected.size()); ++row) {
    const QStringList parts = expected[row].split(u'|');
    EXPECT_EQ(grid->index(row, regionAndCountry).data().toString(), parts[0]) << row;
    EXPECT_DOUBLE_EQ(grid->index(row, net).data().toString().toDouble(), parts[1].toDouble()) << row;
  }

  // Undone, the orders stand alone with their fields again.
  QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  FWindow->Action(TWindowAction::acUndo)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  ASSERT_TRUE(WaitUntil([&] { return NodeNames(designer).size() == 1; }));
  for (const QString& field : custom)
    EXPECT_TRUE(ColumnItem(pane, u"Custom Fields"_s, field)) << field.toStdString();
}

TEST_F(DataSourceDesigner, ChangeFilePathShowsTheLinkedFileAndClosesOnlyWhenTheNewOneIsTaken)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  ASSERT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(Service(), source), 1u);
  const TDeverirHandle server = CCDeverir->chartsWorkspaceFormObtainSourceServer(Service(), source, 0);
  TChartsDataSourceChangeLinkedFilePathForm dialog;
  dialog.PrepareShow(Service(), source, server);
  EXPECT_EQ(dialog.windowTitle(), u"Change File Path"_s);
  EXPECT_EQ(QFileInfo(dialog.FilePathEdit()->text()).absoluteFilePath(),
            QFileInfo(FFolder.filePath(u"Sales.sqlite"_s)).absoluteFilePath());
  dialog.show();
  // Pictures in both themes: the button strip in the theme's form colour.
  const auto pictures = ShootInBothThemes(&dialog, u"custom-fields"_s, dialog.objectName());
  const QWidget* bottom = dialog.OKButton()->parentWidget();
  const QPoint strip = bottom->mapTo(&dialog, QPoint(4, bottom->height() / 2));
  for (const bool dark : {false, true}) {
    ASSERT_FALSE(pictures[dark].isNull());
    EXPECT_EQ(pictures[dark].pixelColor(strip * pictures[dark].devicePixelRatio()).rgb(),
              ThemeQColor(TThemeColor::Form, dark ? themeDark : themeWindows).rgb());
  }
  EXPECT_NE(pictures[0], pictures[1]);
  // In both themes at one and two device pixels per logical pixel its texts stand out: the labels,
  // the path in its box and the captions of the buttons, each read inside its frame.
  ExpectContrastInShots(&dialog, u"change-file-path"_s, [&dialog] {
    QList<TContrastPlace> places = LabelPlaces(&dialog, &dialog);
    for (QWidget* control : std::initializer_list<QWidget*>{dialog.FilePathEdit(), dialog.BrowseButton(),
                                                            dialog.OKButton(), dialog.CancelButton()})
      places.append({control->objectName().toStdString(),
                     QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size()).adjusted(3, 3, -3, -3)});
    return places;
  });
  const auto answer = [&dialog](const QString& path) {
    QSignalSpy answered(&dialog, &TChartsDataSourceChangeLinkedFilePathForm::ChangeAnswered);
    dialog.FilePathEdit()->setText(path);
    dialog.OKButton()->click();
    EXPECT_FALSE(dialog.OKButton()->isEnabled());
    EXPECT_TRUE(WaitUntil([&] { return answered.count() == 1; }));
    return !answered.isEmpty() && answered.first().first().toBool();
  };
  // A refused path keeps the dialog open with its controls and the path as typed.
  const QString missing = FFolder.filePath(u"gone.sqlite"_s);
  EXPECT_FALSE(answer(missing));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.OKButton()->isEnabled());
  EXPECT_EQ(dialog.FilePathEdit()->text(), missing);
  // A copy of the file with the table is taken and closes the dialog.
  const QString copy = FFolder.filePath(u"Moved.sqlite"_s);
  ASSERT_TRUE(QFile::copy(FFolder.filePath(u"Sales.sqlite"_s), copy));
  EXPECT_TRUE(answer(copy));
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  TChartsDataSourceChangeLinkedFilePathForm again;
  again.PrepareShow(Service(), source, server);
  EXPECT_EQ(again.FilePathEdit()->text(), QFileInfo(copy).absoluteFilePath());
}

// The dialog of an imported file's connection shows the file the connection was imported from,
// browses among files of that file's kind and imports the one chosen; once the database the file
// went into is gone it says so.
TEST_F(DataSourceDesigner, ChangeFilePathOfAnImportedFileBrowsesItsKindAndImportsTheChosenFile)
{
  const auto service = Engine::FindChartsWorkspaceService(Service());
  ASSERT_NE(service, nullptr);
  const auto writeCsv = [this](const QString& name, const QByteArray& text) {
    QFile file(FFolder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return QFileInfo(file).absoluteFilePath();
  };
  const QString csv = writeCsv(u"visits.csv"_s, "day,visits\n2024-01-01,12\n");
  const TDeverirHandle session = service->PrepareImportFile(0);
  ASSERT_NE(session, 0u);
  {
    const auto form = std::dynamic_pointer_cast<Engine::TImportFormService>(
      Engine::FindFormService(std::get<Engine::TInterfaceRef>(*Engine::ReadObjectProperty(session, 1)).Handle));
    ASSERT_NE(form, nullptr);
    form->SetImportType(ImportTypeCSV);
    TDeverirHandle read = 0;
    ASSERT_TRUE(form->InsertSource(0, csv, read));
    ASSERT_TRUE(form->PrepareStart());
    ASSERT_TRUE(form->RunFlow());
  }
  const TDeverirHandle source = service->AddDataSourceWithImportFile(u"Visits"_s, session);
  ASSERT_NE(source, 0u);
  ASSERT_EQ(service->EditJoinTree(source,
                                  [](Engine::TDataSource& edited) {
                                    edited.Nodes.push_back(
                                      {u"visits"_s, Engine::TJoinTreeNodeType::Table, {}, u"visits"_s});
                                    return QString();
                                  }),
            QString());
  const TDeverirHandle server = CCDeverir->chartsWorkspaceFormObtainSourceServer(Service(), source, 0);

  TChartsDataSourceChangeLinkedFilePathForm dialog;
  dialog.PrepareShow(Service(), source, server);
  dialog.show();
  EXPECT_EQ(dialog.FilePathEdit()->text(), csv);
  EXPECT_FALSE(dialog.MissingFileLabel()->isVisible());
  // The file dialog offers the kind's files, starts at the file's name and gives the chosen file.
  const QString chosen = writeCsv(u"visits-2025.csv"_s, "day,visits\n2025-01-01,7\n");
  QStringList filters;
  QString suffix, preset;
  OnModalDialog<QFileDialog>([&](QFileDialog& files) {
    filters = files.nameFilters();
    suffix = files.defaultSuffix();
    preset = files.selectedFiles().value(0);
    // Typed into the name box, as a user does (selectFile keeps the preset name while the box has
    // the focus).
    files.setDirectory(QFileInfo(chosen).path());
    if (auto* name = files.findChild<QLineEdit*>(u"fileNameEdit"_s))
      name->setText(QFileInfo(chosen).fileName());
    else
      files.selectFile(chosen);
    static_cast<QDialog&>(files).accept();
  });
  QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(filters, (QStringList{u"CSV file (*.csv)"_s, u"All files (*)"_s}));
  EXPECT_EQ(suffix, u"csv"_s);
  EXPECT_EQ(QFileInfo(preset).fileName(), u"visits.csv"_s);
  ASSERT_EQ(dialog.FilePathEdit()->text(), chosen);
  QSignalSpy answered(&dialog, &TChartsDataSourceChangeLinkedFilePathForm::ChangeAnswered);
  dialog.OKButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return answered.count() == 1; }));
  EXPECT_TRUE(answered.first().first().toBool());
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));

  // The connection now names the chosen file; with its database gone the dialog says so.
  TChartsDataSourceChangeLinkedFilePathForm again;
  again.PrepareShow(Service(), source, server);
  EXPECT_EQ(again.FilePathEdit()->text(), chosen);
  const QString database = Engine::ReadText(server, Engine::ChartsFileServerProp::FileDatabaseName);
  ASSERT_TRUE(QFile::remove(database));
  TChartsDataSourceChangeLinkedFilePathForm lost;
  lost.PrepareShow(Service(), source, server);
  lost.show();
  EXPECT_TRUE(lost.MissingFileLabel()->isVisible());
  EXPECT_TRUE(lost.MissingFileLabel()->text().contains(QDir::toNativeSeparators(database)))
    << lost.MissingFileLabel()->text().toStdString();
  EXPECT_EQ(lost.FilePathEdit()->text(), chosen);
}

TEST_F(DataSourceDesigner, TheColumnsPaneGroupsRunsOfFieldsByTheirNodeAndOrdersThemOnRequest)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  TDataSourceColumnsPane* pane = designer->ColumnsPane();
  // Fields of no node before the first node stand at the top; after a node they are grouped.
  struct TCase {
    std::vector<TDataSourceColumn> Fields;
    QStringList Rows;
  };
  const TCase cases[] = {
    {{}, {}},
    {{{u"a"_s, {}, u"u1"_s}, {u"b"_s, u"t"_s, u"u2"_s}, {u"c"_s, u"t"_s, u"u3"_s}, {u"d"_s, {}, u"u4"_s}},
     {u"a (0/0) [2]"_s, u"t (2/2) [2]"_s, u"  b [2]"_s, u"  c [2]"_s, u"Custom Fields (1/1) [2]"_s, u"  d [2]"_s}},
    {{{u"x"_s, u"t"_s, u"u5"_s}, {u"y"_s, u"s"_s, u"u6"_s}, {u"z"_s, u"t"_s, u"u7"_s}},
     {u"t (1/1) [2]"_s, u"  x [2]"_s, u"s (1/1) [2]"_s, u"  y [2]"_s, u"t (1/1) [2]"_s, u"  z [2]"_s}},
  };
  for (const TCase& each : cases) {
    pane->FillColumnsTree(each.Fields, false);
    EXPECT_EQ(ColumnRows(pane), each.Rows);
  }

  // The order applies within each node and is kept for the next list.
  const QStringList columns = GridColumns(designer);
  QStringList ordersFields;
  for (const QString& column : columns)
    if (column.startsWith(u"orders."_s))
      ordersFields << column.mid(7);
  pane->SortAction(2)->trigger();
  QStringList descending = ordersFields;
  std::sort(descending.begin(), descending.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) > 0; });
  const QModelIndex orders = pane->ColumnsModel()->index(0, 0);
  QStringList listed;
  for (int row = 0; row < pane->ColumnsModel()->rowCount(orders); ++row)
    listed << pane->ColumnsModel()->index(row, 0, orders).data().toString();
  EXPECT_EQ(listed, descending);
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(u"\\Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s));
  EXPECT_EQ(registry.ReadDword(u"ChartsFieldSortType"_s), 2u);
  pane->SortAction(0)->trigger();
  EXPECT_EQ(pane->ColumnsModel()->index(0, 0, pane->ColumnsModel()->index(0, 0)).data().toString(),
            ordersFields.first());
}

// The Preview Data window: the table's rows paged and read-only, the find bar at its natural
// height, and its place kept.
TEST_F(DataSourceDesigner, PreviewDataShowsATablesRowsPagedAndReadOnlyAndKeepsItsPlace)
{
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return SourceRow(designer, u"orders"_s).isValid(); }));
  const QStringList columns = HandWrittenColumns(u"SELECT * FROM orders"_s);
  {
    TDeverirRegistry registry;
    registry.DeleteKey(TChartsDataSourcePreviewDataForm::PositionKey());
  }

  QPointer<TChartsDataSourcePreviewDataForm> form = designer->PreviewSourceObjectData(SourceRow(designer, u"orders"_s));
  ASSERT_TRUE(form);
  QSignalSpy shown(form.data(), &TChartsDataSourcePreviewDataForm::PageShown);
  EXPECT_TRUE(form->windowTitle().startsWith(u"Loading -- orders"_s)) << form->windowTitle().toStdString();
  // A page being read holds the window open.
  EXPECT_FALSE(form->close());
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0; }));
  EXPECT_EQ(shown.first().first().toString(), QString());
  EXPECT_TRUE(form->windowTitle().startsWith(u"orders ("_s)) << form->windowTitle().toStdString();
  EXPECT_TRUE(form->windowTitle().endsWith(u") - Table"_s)) << form->windowTitle().toStdString();
  EXPECT_EQ(form->size(), QSize(640, 480));
  const TCCDataset* dataset = form->Frame()->CCDatasetForDisplay();
  ASSERT_TRUE(dataset);
  EXPECT_TRUE(dataset->ReadOnly());
  // Every column of the table shows; SQLite's row identifier does not.
  TDeverirGrid* grid = form->Frame()->NGrid();
  QStringList shownColumns;
  for (int column = 0; column < dataset->FieldCount(); ++column)
    if (!grid->isColumnHidden(column))
      shownColumns << dataset->FieldInfos().at(column).FieldName;
  EXPECT_EQ(shownColumns, columns);
  // A page holds the frame's rows per page when its limit is on, else every row (the grid takes
  // them in batches as they are read).
  const int pageRows = form->Frame()->UseLimit() ? std::min(FHandWrittenRows, form->Frame()->Limit()) : FHandWrittenRows;
  EXPECT_TRUE(WaitUntil([&] { return grid->model()->rowCount() == pageRows; })) << grid->model()->rowCount();

  // Ctrl+F opens the find bar, without a replace row since the rows are read-only; Ctrl+Alt+F does not.
  TSearchBar2Frame* bar = form->Frame()->SearchBar();
  QTest::keyClick(form.data(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(bar->isVisible());
  QTest::keyClick(form.data(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(bar->ReplaceCheck()->isVisible());
  EXPECT_FALSE(bar->ReplaceRow()->isVisible());
  // The bar keeps the height its row needs, in the window as it opens and in a low one: the grid
  // gives up the room.
  for (const int height : {480, 240}) {
    SCOPED_TRACE(height);
    form->resize(640, height);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    EXPECT_GE(bar->height(), bar->sizeHint().height());
    for (const QWidget* control : bar->findChildren<QWidget*>())
      if (control->isVisibleTo(bar) && control->parentWidget() == bar)
        EXPECT_GE(control->height(), control->minimumSizeHint().height()) << control->objectName().toStdString();
  }
  form->resize(640, 480);

  EXPECT_TRUE(form->close());
  ASSERT_TRUE(WaitUntil([&] { return form.isNull(); }));
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(TChartsDataSourcePreviewDataForm::PositionKey()));
  EXPECT_EQ(registry.ReadDword(u"Width"_s), 640u);
  EXPECT_EQ(registry.ReadDword(u"Height"_s), 480u);
}

// "Preview Data" on a MongoDB collection, from the source tree's menu: the window shows the
// collection's documents read-only, captioned with the type name "Collection".
TEST_F(DataSourceDesigner, PreviewDataShowsACollectionsDocumentsCaptionedAsACollection)
{
  TRecordingDesignerHost host;
  const TDeverirHandle source = MongoDbDataSource();
  ASSERT_NE(source, 0u);
  CopySampleDocuments();
  ASSERT_FALSE(HasFailure());
  TChartsDataSourceDesignForm designer(nullptr, host, Service(), source);
  QSignalSpy filled(&designer, &TChartsDataSourceDesignForm::SourceTreeFilled);
  ASSERT_TRUE(WaitUntil([&] { return filled.count() > 0; }));
  const QModelIndex orders = SourceRow(&designer, u"orders"_s);
  ASSERT_TRUE(orders.isValid());
  QAction* preview = nullptr;
  for (QAction* action : designer.SourceTreeMenu(orders)->actions())
    if (action->objectName() == u"acPreviewData"_s)
      preview = action;
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->text(), u"Preview Data"_s);
  preview->trigger();
  QPointer<TChartsDataSourcePreviewDataForm> form = designer.findChild<TChartsDataSourcePreviewDataForm*>();
  ASSERT_TRUE(form);
  ASSERT_TRUE(WaitUntil([&] { return form->Frame()->CCDatasetForDisplay() && form->windowTitle().startsWith(u"orders"_s); }))
    << form->windowTitle().toStdString();
  EXPECT_TRUE(form->windowTitle().endsWith(u") - Collection"_s)) << form->windowTitle().toStdString();
  const TCCDataset* dataset = form->Frame()->CCDatasetForDisplay();
  EXPECT_TRUE(dataset->ReadOnly());
  EXPECT_GT(dataset->FieldCount(), 0);
  EXPECT_TRUE(WaitUntil([&] { return form->Frame()->NGrid()->model()->rowCount() > 0; }));
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(WaitUntil([&] { return form.isNull(); }));
}

// The preview window's caption says where its object lies, "@catalog.schema" where the server
// has both, and its icon and type name tell a table, a view and a materialized view apart.
TEST(ChartsDataSourcePreviewData, TheCaptionSaysWhereTheObjectLiesAndTheIconWhatItIs)
{
  const struct {
    const char* Label;
    TPreviewObject Object;
    QString Location;
  } places[] = {
    {"catalog and schema", {.ServerName = u"Warehouse"_s, .Catalog = u"shop"_s, .Schema = u"public"_s},
     u" @shop.public (Warehouse)"_s},
    {"catalog only", {.Catalog = u"shop"_s}, u" @shop"_s},
    {"schema only", {.ServerName = u"Sales"_s, .Schema = u"main"_s}, u" @main (Sales)"_s},
    {"server only", {.ServerName = u"Sales"_s}, u" (Sales)"_s},
    {"nothing", {}, QString()},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.Label);
    EXPECT_EQ(TChartsDataSourcePreviewDataForm::ObjectLocation(place.Object), place.Location);
  }
  const struct {
    TPreviewObject::TKind Kind;
    QString TypeName;
    QString Icon;
  } kinds[] = {
    {TPreviewObject::Table, u"Table"_s, u"QICON_TABLE"_s},
    {TPreviewObject::View, u"View"_s, u"QICON_VIEW"_s},
    {TPreviewObject::MaterializedView, u"Materialized View"_s, u"QICON_MVIEW"_s},
    {TPreviewObject::Collection, u"Collection"_s, u"QICON_TABLE"_s},
  };
  QList<QImage> icons;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.TypeName.toStdString());
    EXPECT_EQ(TChartsDataSourcePreviewDataForm::ObjectTypeName(kind.Kind), kind.TypeName);
    EXPECT_EQ(TChartsDataSourcePreviewDataForm::WindowIconName(kind.Kind), kind.Icon);
    const QImage icon = ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, kind.Icon);
    ASSERT_FALSE(icon.isNull());
    // A picture, not an empty square: some of its pixels are drawn.
    bool drawn = false;
    for (int y = 0; y < icon.height() && !drawn; ++y)
      for (int x = 0; x < icon.width() && !drawn; ++x)
        drawn = icon.pixelColor(x, y).alpha() > 128;
    EXPECT_TRUE(drawn);
    if (kind.Kind != TPreviewObject::Collection)
      icons << icon;
  }
  // The table's, the view's and the materialized view's icons differ.
  EXPECT_NE(icons[0], icons[1]);
  EXPECT_NE(icons[1], icons[2]);
  EXPECT_NE(icons[0], icons[2]);
}

TEST(ChartsJoinDialog, TheJoinsKindAndItsCompleteConditionsComeBackAsGiven)
{
  TChartsJoinDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), u"Configure Join"_s);
  dialog.SetJoin(3, {{u"a"_s, u"<="_s, u"b"_s}, {u"c"_s, u"<>"_s, u"d"_s}});
  EXPECT_EQ(dialog.JoinTypeButton()->text(), u"RIGHT JOIN"_s);
  EXPECT_EQ(dialog.JoinType(), 3);
  dialog.AddCondition(); // left empty: not a condition
  ASSERT_EQ(dialog.Conditions().size(), 2);
  EXPECT_EQ(dialog.Conditions()[1].Operator, u"<>"_s);
  EXPECT_EQ(dialog.Conditions()[1].RightField, u"d"_s);
  dialog.ConditionGrid()->setCurrentCell(0, 0);
  dialog.DeleteCondition();
  EXPECT_EQ(dialog.Conditions().value(0).LeftField, u"c"_s);
  dialog.SetJoin(99, {});
  EXPECT_EQ(dialog.JoinType(), 1); // an unknown kind shows as inner
}

TEST(ChartsJoinDialog, TheKindListMarksTheJoinsKindAndAClickedRowChoosesItAndClosesTheList)
{
  struct TCase {
    int Kind;
    int Clicked;
    int Chosen;
    QString Caption;
  };
  const TCase cases[] = {
    {1, 2, 2, u"LEFT JOIN"_s},
    {2, 4, 4, u"FULL OUTER JOIN"_s},
    {3, 3, 3, u"RIGHT JOIN"_s}, // the marked row keeps the kind
    {0, 1, 1, u"INNER JOIN"_s}, // no kind opens as inner
  };
  TChartsJoinDialog dialog;
  dialog.show();
  for (const TCase& c : cases) {
    dialog.SetJoin(c.Kind, {});
    QPointer<TJoinTypeList> list = dialog.ShowJoinTypeList();
    ASSERT_TRUE(list && list->isVisible()) << c.Kind;
    for (int kind = 1; kind <= 4; ++kind)
      ASSERT_NE(list->Row(kind), nullptr) << kind;
    EXPECT_EQ(list->Row(5), nullptr);
    QTest::mouseClick(list->Row(c.Clicked), Qt::LeftButton, {}, QPoint(150, 20));
    ASSERT_TRUE(QTest::qWaitFor([&list] { return list.isNull(); }, 20000)) << c.Kind;
    EXPECT_EQ(dialog.JoinType(), c.Chosen) << c.Kind;
    EXPECT_EQ(dialog.JoinTypeButton()->text(), c.Caption) << c.Kind;
  }
}

TEST(ChartsJoinDialog, TheKindListIsDrawnInTheColoursOfTheTheme)
{
  TChartsJoinDialog dialog;
  dialog.SetJoin(2, {});
  const auto pictures = DrawInBothThemes([&dialog](bool dark) {
    QPointer<TJoinTypeList> list = dialog.ShowJoinTypeList();
    const QImage picture = list->grab().toImage();
    picture.save(TestOutputFolder(u"data-source-designer"_s) + (dark ? u"/join-kinds-dark.png"_s : u"/join-kinds-light.png"_s));
    // Where each row's colour shows: left of its picture.
    const auto at = [&](int kind) { return picture.pixelColor(list->Row(kind)->geometry().topLeft() + QPoint(8, 30)); };
    const TDeverirTheme theme = dark ? themeDark : themeWindows;
    EXPECT_EQ(at(2), ThemeQColor(TThemeColor::JoinKindRowSelected, theme)) << dark;
    EXPECT_EQ(at(1), ThemeQColor(TThemeColor::JoinKindRow, theme)) << dark;
    EXPECT_EQ(picture.pixelColor(0, 0), ThemeQColor(TThemeColor::JoinKindLine, theme)) << dark;
    list->close();
    return picture;
  });
  EXPECT_NE(pictures[0].pixelColor(8, 30), pictures[1].pixelColor(8, 30));
}

TEST(ChartsJoinDialog, EachKindIsPicturedByTheRowsItKeepsAndTheButtonShowsTheChosenOnesPicture)
{
  // Where the picture of a kind is filled: the left circle alone, the overlap, the right circle
  // alone (the circles stand side by side across the middle of the 42-pixel picture).
  struct TCase {
    int Kind;
    bool LeftOnly, Both, RightOnly;
  };
  const TCase cases[] = {
    {1, false, true, false},
    {2, true, true, false},
    {3, false, true, true},
    {4, true, true, true},
  };
  const QPoint leftOnly(9, 21), both(21, 21), rightOnly(33, 21);
  TChartsJoinDialog dialog;
  dialog.show();
  DrawInBothThemes([&](bool dark) {
    const TDeverirTheme theme = dark ? themeDark : themeWindows;
    QPointer<TJoinTypeList> list = dialog.ShowJoinTypeList();
    for (const TCase& c : cases) {
      QWidget* row = list->Row(c.Kind);
      auto* picture = row->findChild<QLabel*>(u"imgJoinType"_s);
      if (!picture) {
        ADD_FAILURE() << "no picture for " << c.Kind;
        continue;
      }
      const QImage shot = row->grab(picture->geometry()).toImage();
      const QColor background =
        ThemeQColor(c.Kind == dialog.JoinType() ? TThemeColor::JoinKindRowSelected : TThemeColor::JoinKindRow, theme);
      const auto filled = [&](const QPoint& at) {
        const QColor seen = shot.pixelColor(at * shot.devicePixelRatio());
        return std::abs(seen.red() - background.red()) + std::abs(seen.green() - background.green()) +
                 std::abs(seen.blue() - background.blue()) >
               60;
      };
      EXPECT_EQ(filled(leftOnly), c.LeftOnly) << c.Kind << dark;
      EXPECT_EQ(filled(both), c.Both) << c.Kind << dark;
      EXPECT_EQ(filled(rightOnly), c.RightOnly) << c.Kind << dark;
      // The picture's top-left corner is outside both circles.
      EXPECT_FALSE(filled(QPoint(1, 1))) << c.Kind << dark;
    }
    // A chosen kind's picture is the button's.
    QTest::mouseClick(list->Row(3), Qt::LeftButton, {}, QPoint(150, 20));
    EXPECT_TRUE(QTest::qWaitFor([&list] { return list.isNull(); }, 20000));
    const QImage chosen = dialog.JoinTypeButton()->icon().pixmap(42).toImage();
    list = dialog.ShowJoinTypeList();
    EXPECT_EQ(chosen, list->Row(3)->findChild<QLabel*>(u"imgJoinType"_s)->pixmap().toImage()) << dark;
    EXPECT_NE(chosen, list->Row(1)->findChild<QLabel*>(u"imgJoinType"_s)->pixmap().toImage()) << dark;
    const QImage shot = list->grab().toImage();
    const QString suffix = dark ? u"-dark.png"_s : u"-light.png"_s;
    shot.save(TestOutputFolder(u"completion"_s) + u"/join-kind-pictures"_s + suffix);
    list->close();
    dialog.grab().save(TestOutputFolder(u"completion"_s) + u"/join-dialog"_s + suffix);
    return shot;
  });
  // The condition buttons are pictures with their names as hints, each its own.
  QList<QImage> pictures;
  for (const auto& [name, hint] : {std::pair{u"btAdd"_s, u"Add"_s}, std::pair{u"btDelete"_s, u"Delete"_s},
                                   std::pair{u"btUp"_s, u"Move Up"_s}, std::pair{u"btDown"_s, u"Move Down"_s}}) {
    auto* button = dialog.findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    EXPECT_TRUE(button->text().isEmpty()) << name.toStdString();
    EXPECT_EQ(button->toolTip(), hint);
    const QImage picture = button->icon().pixmap(16).toImage();
    EXPECT_FALSE(picture.isNull()) << name.toStdString();
    EXPECT_FALSE(pictures.contains(picture)) << name.toStdString();
    pictures << picture;
  }
}

TEST(ChartsJoinDialog, TheFieldColumnsShareWidthChangesInTurnAndKeepFivePixels)
{
  struct TCase {
    int Left, Right;
    bool LeftHadLast;
    int Change;
    int ExpectedLeft, ExpectedRight;
    bool ExpectedLeftHadLast;
  };
  const TCase cases[] = {
    {202, 202, false, 3, 204, 203, true},   // the odd pixel to the left
    {204, 203, true, 3, 205, 205, false},   // then to the right
    {202, 202, false, 4, 204, 204, false},  // an even growth is shared alike
    {202, 202, false, -3, 200, 201, true},  // the odd pixel taken from the left
    {202, 202, true, -3, 201, 200, false},  // or from the right
    {10, 300, false, -100, 5, 205, false},  // the left stops at 5, the right gives the rest
    {300, 10, false, -100, 205, 5, false},  // and the other way round
    {202, 202, false, -1000, 5, 5, false},  // both stop at 5
    {5, 5, true, -10, 5, 5, true},
    {202, 202, false, 0, 202, 202, false},
  };
  for (const TCase& c : cases) {
    int left = c.Left, right = c.Right;
    bool leftHadLast = c.LeftHadLast;
    ShareJoinColumnWidths(left, right, c.Change, leftHadLast);
    EXPECT_EQ(std::tuple(left, right, leftHadLast), std::tuple(c.ExpectedLeft, c.ExpectedRight, c.ExpectedLeftHadLast))
      << c.Left << ' ' << c.Right << ' ' << c.Change;
  }
  // The shown dialog: a wider window widens the field columns, the operator column stays.
  TChartsJoinDialog dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isVisible(); }, 20000));
  QTableWidget* grid = dialog.ConditionGrid();
  const int fields = grid->columnWidth(0) + grid->columnWidth(2), operatorWidth = grid->columnWidth(1);
  dialog.resize(dialog.width() + 41, dialog.height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid->columnWidth(0) + grid->columnWidth(2) == fields + 41; }, 20000));
  EXPECT_EQ(grid->columnWidth(1), operatorWidth);
}

TEST(ChartsJoinDialog, UpAndDownMoveTheCurrentConditionWithItsValuesAndStopAtTheEnds)
{
  TChartsJoinDialog dialog;
  dialog.SetTables(u"orders"_s, u"customers"_s);
  EXPECT_EQ(dialog.LeftTableLabel()->text(), u"orders"_s);
  EXPECT_EQ(dialog.RightTableLabel()->text(), u"customers"_s);
  const TJoinConditionRow a{u"a"_s, u"<"_s, u"b"_s}, c{u"c"_s, u">="_s, u"d"_s}, e{u"e"_s, u"="_s, u"f"_s};
  const auto order = [&dialog] {
    QStringList fields;
    for (const TJoinConditionRow& row : dialog.Conditions())
      fields << row.LeftField + row.Operator + row.RightField;
    return fields;
  };
  struct TMove {
    int From;
    int By;
    QStringList Order;
    int Current;
  };
  const TMove moves[] = {
    {0, -1, {u"a<b"_s, u"c>=d"_s, u"e=f"_s}, 0}, // the first row does not go up
    {2, 1, {u"a<b"_s, u"c>=d"_s, u"e=f"_s}, 2},  // nor the last down
    {0, 1, {u"c>=d"_s, u"a<b"_s, u"e=f"_s}, 1},
    {2, -1, {u"a<b"_s, u"e=f"_s, u"c>=d"_s}, 1},
  };
  for (const TMove& move : moves) {
    dialog.SetJoin(1, {a, c, e});
    dialog.ConditionGrid()->setCurrentCell(move.From, 0);
    dialog.MoveCondition(move.By);
    EXPECT_EQ(order(), move.Order) << move.From << move.By;
    EXPECT_EQ(dialog.ConditionGrid()->currentRow(), move.Current) << move.From << move.By;
  }
}

// The designer of "Orders" with a condition picked in the filter bar and not yet applied, shot in
// both themes at 1x and 2x: the bar's rows, the Apply and Discard strip, the preview's column
// titles and first rows and every other label stand out from what is behind them by 4.5:1.
// The filter bar and the strip's Apply and Discard read in both themes at either density, the two
// buttons as the program's action buttons whose captions keep clear of their edges.
TEST_F(DataSourceDesigner, TheFilterBarAndTheApplyStripStandOutInBothThemes)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  FWindow->resize(1400, 900);
  FWindow->show();
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  TFilterNestedList* filters = designer->FilterFrame()->FilterList();
  ASSERT_NO_FATAL_FAILURE(OpenFilterBarWithARow(strip, filters, u"region"_s));
  ASSERT_NO_FATAL_FAILURE(PressLeft(filters->FilterRow(0)->Value1Label()));
  QPointer<TFilterValuePopupEditForm> popup = filters->ValuePopup();
  ASSERT_TRUE(popup);
  QTest::keyClicks(popup->ValueEdit(), u"Europe"_s);
  QTest::mouseClick(popup->OKButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return strip->ApplyButton()->isVisible() && strip->DiscardButton()->isVisible(); }));
  // The preview's first rows are read and shown before the pictures are taken.
  ASSERT_TRUE(WaitUntil([designer] {
    const TDatasetGridModel* rows = designer->DataEditFrame()->NGrid()->GridModel();
    return rows && rows->rowCount() >= 2 && rows->IsIdle();
  }));

  const auto places = [designer, strip] {
    QList<TContrastPlace> found = LabelPlaces(designer, designer);
    for (const QWidget* button : {static_cast<QWidget*>(strip->ApplyButton()), static_cast<QWidget*>(strip->DiscardButton())})
      found.append({button == strip->ApplyButton() ? "Apply" : "Discard",
                    QRect(button->mapTo(designer, QPoint(0, 0)), button->size())});
    const TDeverirGrid* grid = designer->DataEditFrame()->NGrid();
    const QHeaderView* titles = grid->horizontalHeader();
    for (int column = 0; column < std::min(3, grid->model()->columnCount()); ++column) {
      const QRect title(titles->sectionViewportPosition(column), 0, titles->sectionSize(column), titles->height());
      found.append({"column title " + std::to_string(column),
                    QRect(titles->viewport()->mapTo(designer, title.topLeft()), title.size())});
      for (int row = 0; row < 2; ++row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        found.append({"cell " + std::to_string(row) + "," + std::to_string(column),
                      QRect(grid->viewport()->mapTo(designer, cell.topLeft()), cell.size())});
      }
    }
    return found;
  };
  // Apply and Discard are drawn as the program's action buttons, their captions padded.
  for (const TMendShot& shot : ExpectContrastInShots(designer, u"data-source-designer"_s, places))
    for (const QWidget* button : {strip->ApplyButton(), strip->DiscardButton()})
      ExpectPaddedActionButton(shot, button, designer);
}

// A file imported into the workspace: the workspace keeps only the database the file went into,
// not the options it was read with, so its menu offers no "Edit File Connection Settings" (which
// would edit that database instead) and keeps the entries that act on the file it reads.
TEST_F(DataSourceConnectionCommands, AnImportedFileIsOfferedNoSettingsToEdit)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QModelIndex imported;
  ASSERT_NO_FATAL_FAILURE(AddImportedCsvConnection(folder.filePath(u"visits.sqlite"_s), imported));
  QStringList offered;
  for (const QAction* action : FDesigner->SourceTreeMenu(imported)->actions())
    if (!action->isSeparator())
      offered << action->text();
  EXPECT_EQ(offered, (QStringList{u"Change File Path..."_s, u"Remove File Connection"_s,
                                  u"Open Containing Folder..."_s, u"Refresh"_s}));
  EXPECT_TRUE(FHost.FEditedSources.isEmpty()) << "no connection dialog on the imported copy";

  // The workspace's own SQLite file still opens the connection dialog.
  AnswerCloseFirst(true);
  FDesigner->SourceTreeMenu(RowOf(FSample))->findChild<QAction*>(u"acEditConnection"_s)->trigger();
  ASSERT_EQ(FHost.FEditedSources.size(), 1);
  EXPECT_EQ(FHost.FEditedSources.first().Server, FSample);
}

// A PostgreSQL connection lists its materialized views beside its tables and views, each told
// apart by its tooltip, and "Preview Data" on one opens its rows in a window captioned
// "name @database.schema (connection) - Materialized View" with the materialized view's icon.
// Needs the PostgreSQL test server (scripts/with-test-servers.sh); skipped without it.
TEST_F(DataSourceConnectionCommands, APostgreSqlMaterializedViewIsListedAndPreviewedAsOne)
{
  Engine::TConnectionSettings settings;
  if (!TestServerSettings(Engine::TConnectionKind::PostgreSql, settings))
    GTEST_SKIP() << "no PostgreSQL server: set " << TestServerVariable(Engine::TConnectionKind::PostgreSql)
                 << " (scripts/with-test-servers.sh)";
  const QString direct = u"pg-preview-mview"_s;
  const auto run = [&](const QString& sql) { return DirectRows(direct, settings, sql); };
  run(u"DROP SCHEMA IF EXISTS preview_mv CASCADE"_s);
  run(u"CREATE SCHEMA preview_mv"_s);
  run(u"CREATE TABLE preview_mv.sales (id INTEGER PRIMARY KEY, amount INTEGER)"_s);
  run(u"INSERT INTO preview_mv.sales VALUES (1, 10), (2, 20), (3, 30)"_s);
  run(u"CREATE VIEW preview_mv.big_sales AS SELECT * FROM preview_mv.sales WHERE amount > 15"_s);
  run(u"CREATE MATERIALIZED VIEW preview_mv.sales_total AS SELECT sum(amount) AS total FROM preview_mv.sales"_s);
  const auto dropSchema = qScopeGuard([&] {
    run(u"DROP SCHEMA IF EXISTS preview_mv CASCADE"_s);
    QSqlDatabase::database(direct).close();
    QSqlDatabase::removeDatabase(direct);
  });

  QSignalSpy filled(FDesigner.get(), &TChartsDataSourceDesignForm::SourceTreeFilled);
  TDeverirHandle server = 0;
  CCDeverir->chartsWorkspaceFormPrepareImportServer(Service(), ccPGSQL, 0, server);
  ASSERT_NE(server, 0u);
  const auto active = Engine::ReadObjectProperty(server, Engine::ServerProp::ActiveSettings);
  {
    Engine::TObjectWriter writer(std::get<Engine::THandleRef>(*active).Handle);
    const auto set = [&writer](int key, const QVariant& value) {
      const int32_t property = Engine::SettingsProperty(Engine::TServerKind::PostgreSql, key);
      if (value.typeId() == QMetaType::Bool)
        writer.Set(property, value.toBool());
      else if (value.typeId() == QMetaType::UInt)
        writer.Set(property, value.toUInt());
      else
        writer.Set(property, value.toString());
    };
    set(Engine::SettingsKey::Hostname, settings.Host);
    set(Engine::SettingsKey::Port, uint32_t(settings.Port));
    set(Engine::SettingsKey::Username, settings.User);
    set(Engine::SettingsKey::Password, settings.Password);
    set(Engine::SettingsKey::SavePassword, true);
    set(Engine::SettingsKey::InitialDatabase, settings.Database);
  }
  Engine::TObjectWriter(server).Set(Engine::ServerProp::Name, u"Warehouse"_s);
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormAddImportServerToDataSource(Service(), FSource, server));
  QModelIndex warehouse;
  ASSERT_TRUE(WaitUntil([&] {
    for (int row = 0; Row(row).isValid(); ++row)
      if (Row(row).data().toString() == u"Warehouse"_s)
        warehouse = Row(row);
    return warehouse.isValid();
  }));
  FDesigner->FetchConnection(warehouse);
  const auto child = [this](const QModelIndex& parent, const QString& name) {
    const QAbstractItemModel* model = FDesigner->SourceModel();
    for (int row = 0; parent.isValid() && row < model->rowCount(parent); ++row)
      if (model->index(row, 0, parent).data().toString() == name)
        return model->index(row, 0, parent);
    return QModelIndex();
  };
  QModelIndex schema;
  ASSERT_TRUE(WaitUntil([&] {
    warehouse = {};
    for (int row = 0; !warehouse.isValid() && Row(row).isValid(); ++row)
      if (Row(row).data().toString() == u"Warehouse"_s)
        warehouse = Row(row);
    schema = child(warehouse, u"preview_mv"_s);
    return schema.isValid() && child(schema, u"sales_total"_s).isValid();
  }));
  const struct {
    const char* Name;
    const char* Tooltip;
  } listed[] = {{"sales", "Table"}, {"big_sales", "View"}, {"sales_total", "Materialized View"}};
  for (const auto& entry : listed) {
    SCOPED_TRACE(entry.Name);
    const QModelIndex row = child(schema, QString::fromUtf8(entry.Name));
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), QString::fromUtf8(entry.Tooltip));
  }

  QPointer<TChartsDataSourcePreviewDataForm> form = FDesigner->PreviewSourceObjectData(child(schema, u"sales_total"_s));
  ASSERT_TRUE(form);
  QSignalSpy shown(form.data(), &TChartsDataSourcePreviewDataForm::PageShown);
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0; }));
  EXPECT_EQ(shown.first().first().toString(), QString());
  EXPECT_EQ(form->windowTitle(),
            u"sales_total @%1.preview_mv (Warehouse) - Materialized View"_s.arg(settings.Database));
  EXPECT_EQ(form->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
            QPixmap::fromImage(ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, u"QICON_MVIEW"))
              .toImage()
              .convertToFormat(QImage::Format_ARGB32)
              .scaled(form->windowIcon().pixmap(32, 32).size()));
  const TCCDataset* dataset = form->Frame()->CCDatasetForDisplay();
  ASSERT_TRUE(dataset);
  ASSERT_EQ(dataset->FieldCount(), 1);
  EXPECT_EQ(dataset->FieldInfos().first().FieldName, u"total"_s);
  EXPECT_TRUE(WaitUntil([&] { return form->Frame()->NGrid()->model()->rowCount() == 1; }));
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(WaitUntil([&] { return form.isNull(); }));
}

// A connection made by importing a file shows the icon of the file's kind in either theme; the
// sample's SQLite connection beside it keeps the SQLite icon.
TEST_F(DataSourceConnectionCommands, AConnectionImportedFromAFileShowsTheIconOfTheFilesKind)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QModelIndex imported;
  ASSERT_NO_FATAL_FAILURE(AddImportedCsvConnection(folder.filePath(u"visits.sqlite"_s), imported));
  const auto iconOf = [this](const QModelIndex& row) {
    return DrawInBothThemes([&](bool) {
      return row.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    });
  };
  const auto importedIcons = iconOf(imported);
  const auto sampleIcons = iconOf(RowOf(FSample));
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const auto picture = [dark](int image) {
      return ImageCollection16x16->Icon(image, dark).pixmap(16, 16).toImage();
    };
    ASSERT_FALSE(importedIcons[dark].isNull());
    EXPECT_EQ(importedIcons[dark], picture(GetFileTypeImageIndex(ImportTypeCSV)));
    EXPECT_EQ(sampleIcons[dark], picture(GetServerImageIndex(ccSQLITE, 0, true)));
    EXPECT_NE(importedIcons[dark], sampleIcons[dark]);
  }
}

// The source tree's menu on a connection, opened with the right button on its row, in both themes
// at one and two device pixels per logical pixel: its entries stand out as text must.
TEST_F(DataSourceDesigner, TheSourceTreesConnectionMenuStandsOutInBothThemes)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({1280, 800}, designer));
  QTreeView* tree = designer->SourceTree();
  const QModelIndex connection = ConnectionRow(designer, 0);
  ASSERT_TRUE(connection.isValid());
  tree->scrollTo(connection);
  OpenListMenu(tree, tree->viewport()->mapTo(tree, tree->visualRect(connection).center()));
  QMenu* menu = nullptr;
  ASSERT_TRUE(WaitUntil([&menu] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible();
  }));
  ASSERT_TRUE(menu->findChild<QAction*>(u"acEditConnection"_s)) << "the connection's menu";
  ExpectContrastInShots(menu, u"source-tree-connection-menu"_s, [menu] { return MenuEntryPlaces(menu); });
  menu->close();
}

// "Net Amount" is read by the chart "Net Amount by Order Size". Remove, chosen from the menu a
// right click on its column opens and confirmed, is refused with a box that names the chart; a
// new name given in its editor is refused the same way, the editor staying open with the name
// typed. The field keeps its name and stays a column of the preview.
TEST_F(DataSourceDesigner, ACustomFieldAChartUsesIsNeitherRemovedNorRenamedAndTheBoxNamesTheChart)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  FWindow->resize(1400, 900);
  FWindow->show();
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(source);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return GridColumns(designer).contains(u"Net Amount"_s); }));
  TDeverirGrid* grid = designer->DataEditFrame()->NGrid();
  const auto openMenuOnField = [&](const QString& field = u"Net Amount"_s) {
    const int column = int(GridColumns(designer).indexOf(field));
    designer->DataEditFrame()->GoToColumn(column);
    const QModelIndex cell = grid->model()->index(0, column);
    static_cast<QAbstractItemView*>(grid)->scrollTo(cell);
    OpenListMenu(grid, grid->viewport()->mapTo(grid, grid->visualRect(cell).center()));
    QMenu* menu = nullptr;
    WaitUntil([&menu] {
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return menu && menu->isVisible();
    });
    return menu;
  };
  // Runs the entry as a click on it does: the menu closes, then the entry runs.
  const auto choose = [](QMenu* menu, QAction* entry) {
    ASSERT_TRUE(menu);
    ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled());
    ASSERT_EQ(MenuItem(*menu, entry->text()), entry);
    menu->close();
    entry->trigger();
  };
  const QString refusedBy = u"it is used by the chart \"Net Amount by Order Size\"."_s;
  const auto stillThere = [&] {
    return CCDeverir->chartsWorkspaceFormObtainCustomField(Service(), source, u"Net Amount"_s) != 0 &&
           GridColumns(designer).contains(u"Net Amount"_s);
  };

  // The refusal is the box the program shows, pictured in both themes at one and two device
  // pixels per logical pixel: its message, its button and its icon stand out.
  TCustomFieldMenuItems* items = designer->GridCustomFieldItems();
  QString refusal;
  {
    const TShownMessageBoxes boxes;
    OnModalDialog<TWDialogForm>([&refusal](TWDialogForm& box) {
      EXPECT_EQ(box.windowTitle(), u"Confirm Remove"_s);
      box.btOK->click();
      OnModalDialog<TWDialogForm>([&refusal](TWDialogForm& told) {
        refusal = told.laMessage->text();
        ExpectContrastInShots(&told, u"custom-field-in-use"_s, [&told] { return MessageBoxPlaces(told); });
        told.btOK->click();
      });
    });
    QMenu* menu = openMenuOnField();
    ASSERT_NO_FATAL_FAILURE(choose(menu, items->RemoveAction(TCustomFieldKind::Calculated)));
    ASSERT_TRUE(WaitUntil([&] { return !refusal.isEmpty(); }));
  }
  EXPECT_EQ(refusal, u"The custom field \"Net Amount\" cannot be removed: "_s + refusedBy);
  EXPECT_TRUE(stillThere());

  FBoxes.clear();
  bool stayedOpen = false;
  QString keptName;
  OnModalDialog<TChartsDataSourceCustomCalculatedFieldForm>([&](TChartsDataSourceCustomCalculatedFieldForm& editor) {
    ASSERT_TRUE(WaitUntil([&] { return editor.NameEdit()->text() == u"Net Amount"_s && editor.NameEdit()->isEnabled(); }));
    editor.NameEdit()->setText(u"Amount After Discount"_s);
    QPushButton* ok = editor.findChild<QPushButton*>(u"btOK"_s);
    ASSERT_TRUE(ok);
    QSignalSpy answered(&editor, &TCustomFieldEditorForm::CommitAnswered);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !answered.isEmpty(); }));
    EXPECT_FALSE(answered.first().first().toBool());
    stayedOpen = editor.isVisible();
    keptName = editor.NameEdit()->text();
    editor.reject();
  });
  QMenu* menu = openMenuOnField();
  ASSERT_NO_FATAL_FAILURE(choose(menu, items->EditAction(TCustomFieldKind::Calculated)));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(keptName, u"Amount After Discount"_s);
  EXPECT_EQ(FBoxes, QStringList{u"The custom field \"Net Amount\" cannot be renamed: "_s + refusedBy});
  EXPECT_TRUE(WaitUntil(stillThere));

  // "Order Size" is the chart's through "Size Band", which orders its values: the box names the
  // chart and the field between, and the refused removal leaves nothing to save.
  refusal.clear();
  {
    const TShownMessageBoxes boxes;
    OnModalDialog<TWDialogForm>([&refusal](TWDialogForm& box) {
      box.btOK->click();
      OnModalDialog<TWDialogForm>([&refusal](TWDialogForm& told) {
        refusal = told.laMessage->text();
        told.btOK->click();
      });
    });
    QMenu* sizeMenu = openMenuOnField(u"Order Size"_s);
    ASSERT_NO_FATAL_FAILURE(choose(sizeMenu, items->RemoveAction(TCustomFieldKind::Mapped)));
    ASSERT_TRUE(WaitUntil([&] { return !refusal.isEmpty(); }));
  }
  EXPECT_EQ(refusal, u"The custom field \"Order Size\" cannot be removed: it is used by the chart "
                     "\"Net Amount by Order Size\" (through the custom field \"Size Band\")."_s);
  EXPECT_TRUE(GridColumns(designer).contains(u"Order Size"_s));
  // Closing asks about an editor's unsaved query or pipeline only: none is open or edited.
  EXPECT_FALSE(designer->QueryForm() && designer->QueryForm()->IsEditing());
  EXPECT_FALSE(designer->PipelineEditor() && designer->PipelineEditor()->IsEditing());
  EXPECT_TRUE(designer->AskSaveEditorBeforeClose({}));
}

} // namespace

// In a window the size of a small screen at twice the density the row below the preview shows its
// buttons whole, side by side inside the pane, the record count whole and the refresh time either
// whole or ending in an ellipsis with the whole text as its tooltip, never cut at either end.
TEST_F(DataSourceDesigner, TheRowBelowThePreviewShowsItsItemsWholeInASmallWindow)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({800, 500}, designer));
  ASSERT_TRUE(WaitUntil([designer] { return TotalCounted(designer); }));
  QCoreApplication::processEvents();
  QWidget* bottom = designer->TotalRecordsLabel()->parentWidget();
  QList<QWidget*> items;
  for (const QString& name : {u"btDropDownNewCustomField"_s, u"btToggleColumn"_s})
    items.append(designer->findChild<QToolButton*>(name));
  items.append(designer->Profiling()->ToggleButton());
  items.append(designer->TotalRecordsLabel());
  items.append(designer->DataRefreshTimeLabel());
  for (QWidget* item : items) {
    ASSERT_TRUE(item);
    const std::string name = item->objectName().toStdString();
    const QRect inBottom(item->mapTo(bottom, QPoint(0, 0)), item->size());
    EXPECT_GE(inBottom.left(), 0) << name << " starts left of its pane";
    EXPECT_LE(inBottom.right(), bottom->width() - 1) << name << " runs past its pane";
    for (QWidget* other : items)
      if (other != item)
        EXPECT_FALSE(QRect(other->mapTo(bottom, QPoint(0, 0)), other->size()).intersects(inBottom))
          << name << " overlaps " << other->objectName().toStdString();
    if (auto* label = qobject_cast<TElidedLabel*>(item)) {
      const bool whole = label->text() == label->FullText();
      EXPECT_TRUE(whole || (label->text().endsWith(QChar(0x2026)) && label->toolTip() == label->FullText()))
        << name << " shows " << label->text().toStdString();
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << name;
    } else {
      EXPECT_GE(item->width(), item->sizeHint().width()) << name << " is narrower than its caption";
    }
  }
  // A row shorter than both counts ask: the record count stays whole, the refresh time gives way.
  TElidedLabel* count = designer->TotalRecordsLabel();
  TElidedLabel* refreshed = designer->DataRefreshTimeLabel();
  bottom->resize(count->sizeHint().width() + refreshed->sizeHint().width() / 4, bottom->height());
  EXPECT_EQ(count->text(), count->FullText());
  EXPECT_NE(refreshed->text(), refreshed->FullText());
  EXPECT_EQ(refreshed->toolTip(), refreshed->FullText());
}

// The designer's tab tells, as the chart's and the dashboard's do, that changes are not saved:
// the one note shown in the window is on this tab, whole, and the record count below the preview
// stays whole beside it, in a window the size of a small screen.
TEST_F(DataSourceDesigner, ItsTabShowsTheNoteThatChangesAreNotSavedWholeAndTheRecordCountWhole)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({800, 500}, designer));
  ASSERT_TRUE(WaitUntil([designer] { return TotalCounted(designer); }));
  const auto shownNotes = [this] { return ShownReadOnlyNotes(FWindow); };
  ASSERT_TRUE(WaitUntil([&] { return !shownNotes().isEmpty(); })) << "no note on the designer's tab";
  const QList<QLabel*> notes = shownNotes();
  ASSERT_EQ(notes.size(), 1);
  QLabel* note = notes.first();
  EXPECT_TRUE(designer->parentWidget()->isAncestorOf(note)) << "the note shown is not the designer tab's";
  EXPECT_EQ(note->text(), u"Read-only: changes are not saved"_s);
  EXPECT_GE(note->contentsRect().width(), note->fontMetrics().horizontalAdvance(note->text())) << "the note is cut";
  const QRect inWindow(note->mapTo(FWindow, QPoint(0, 0)), note->size());
  EXPECT_TRUE(FWindow->rect().contains(inWindow)) << "the note lies outside the window";
  TElidedLabel* count = designer->TotalRecordsLabel();
  EXPECT_TRUE(count->isVisible());
  EXPECT_TRUE(QRegularExpression(u"^Total Records: \\d+$"_s).match(count->text()).hasMatch())
    << count->text().toStdString();
  EXPECT_EQ(count->text(), count->FullText());
  EXPECT_LE(count->fontMetrics().horizontalAdvance(count->text()), count->contentsRect().width());
  EXPECT_FALSE(QRect(count->mapTo(FWindow, QPoint(0, 0)), count->size()).intersects(inWindow));
}

// In a window the size of a small screen at twice the density the strip above the preview, with
// the filter bar open and a condition pending, fits the width the designer gives it without
// asking for more: each tool is either on the strip whole and apart from the others, or offered
// by the overflow button's menu, which opens its bar; Apply and Discard stay whole on the strip.
TEST_F(DataSourceDesigner, TheStripAboveThePreviewKeepsEveryToolWithinReachInASmallWindow)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({700, 500}, designer));
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  TFilterNestedList* filters = designer->FilterFrame()->FilterList();
  ASSERT_TRUE(WaitUntil([designer] { return TotalCounted(designer); }));
  ASSERT_NO_FATAL_FAILURE(OpenFilterBarWithARow(strip, filters));
  ASSERT_TRUE(WaitUntil([strip] { return strip->ApplyButton()->isVisible() && strip->DiscardButton()->isVisible(); }))
    << "the strip offers no Apply";
  QCoreApplication::processEvents();
  EXPECT_GE(strip->width(), strip->minimumSizeHint().width()) << "the strip asks for more than it is given";
  EXPECT_GE(designer->width(), designer->minimumSizeHint().width()) << "the tab is narrower than it needs";
  QList<QWidget*> shown{strip->ApplyButton(), strip->DiscardButton()};
  const QList<QToolButton*> overflowed = strip->OverflowedTools();
  for (QToolButton* tool : {strip->ToggleFilterButton(), strip->ToggleSortButton(), strip->ToggleProjectionButton()})
    if (!overflowed.contains(tool))
      shown.append(tool);
  if (!overflowed.isEmpty())
    shown.append(strip->OverflowButton());
  for (QWidget* widget : shown) {
    const std::string name = widget == strip->OverflowButton() ? "the overflow button"
                             : qobject_cast<QToolButton*>(widget)
                               ? static_cast<QToolButton*>(widget)->text().toStdString()
                               : widget == strip->ApplyButton() ? "Apply" : "Discard";
    ASSERT_TRUE(widget->isVisible()) << name;
    const QRect inStrip(widget->mapTo(strip, QPoint(0, 0)), widget->size());
    EXPECT_GE(widget->width(), widget->sizeHint().width()) << name << " is cut";
    EXPECT_TRUE(strip->rect().contains(inStrip)) << name << " runs out of the strip";
    for (QWidget* other : shown)
      if (other != widget)
        EXPECT_FALSE(QRect(other->mapTo(strip, QPoint(0, 0)), other->size()).intersects(inStrip))
          << name << " overlaps another";
  }
  // The window at this size has no room for every tool; the last of them is chosen from the menu.
  ASSERT_FALSE(overflowed.isEmpty()) << "every tool fits: the case no longer shows a narrow strip";
  QToolButton* last = overflowed.last();
  const bool wasChecked = last->isChecked();
  EXPECT_TRUE(ChooseFromMenu([strip] { strip->OverflowButton()->showMenu(); }, last->text()));
  EXPECT_NE(last->isChecked(), wasChecked) << last->text().toStdString() << " was not chosen";
}

// A source tree row that its pane cuts short (a narrow window, a large scale, a width the user
// dragged) tells its whole text in its tooltip, before its own tooltip; a row shown whole keeps
// its own tooltip alone.
TEST_F(DataSourceDesigner, ASourceTreeRowCutShortTellsItsWholeTextInItsTooltip)
{
  const auto forget = ForgetSidePaneWidths();
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({960, 540}, designer));
  ASSERT_TRUE(WaitUntil([designer] {
    return SourceRow(designer, u"New Data Source Query"_s).isValid() && SourceRow(designer, u"customers"_s).isValid();
  }));
  QTreeView* tree = designer->SourceTree();
  const auto tipOf = [tree](const QModelIndex& index) {
    QToolTip::hideText();
    const QPoint at = tree->visualRect(index).center();
    QHelpEvent tip(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &tip);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  const auto cut = [tree](const QModelIndex& index) {
    const QRect shown = tree->visualRect(index);
    const int icon = index.data(Qt::DecorationRole).isNull() ? 0 : tree->iconSize().width();
    return tree->fontMetrics().horizontalAdvance(index.data().toString()) + icon > shown.width() - 8;
  };
  const struct {
    const char* Name;
    QString Row;
    QString OwnTip;
  } rows[] = {{"new query", u"New Data Source Query"_s, {}}, {"table", u"customers"_s, u"Table"_s}};
  // Shown whole: the row's own tooltip. The window may still be laid out after the tree has its
  // rows, so the row is waited for to show whole.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    QModelIndex index;
    ASSERT_TRUE(WaitUntil([&] {
      index = SourceRow(designer, row.Row);
      tree->scrollTo(index);
      return !cut(index);
    })) << tree->visualRect(index).width();
    EXPECT_EQ(tipOf(index), row.OwnTip);
  }
  // The tree dragged narrow: the whole text first.
  QSplitter* panes = designer->LeftSplitter();
  QSplitterHandle* grip = panes->handle(1);
  const QPoint from = grip->rect().center();
  const int by = TChartsDataSourceDesignForm::MinPaneSize - panes->sizes().value(0);
  QTest::mousePress(grip, Qt::LeftButton, {}, from);
  SendMouseMove(*grip, from + QPoint(by, 0), Qt::LeftButton);
  QTest::mouseRelease(grip, Qt::LeftButton, {}, from + QPoint(by, 0));
  QCoreApplication::processEvents();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const QModelIndex index = SourceRow(designer, row.Row);
    tree->scrollTo(index);
    ASSERT_TRUE(cut(index)) << tree->visualRect(index).width();
    EXPECT_EQ(tipOf(index), row.OwnTip.isEmpty() ? row.Row : row.Row + u"\n"_s + row.OwnTip);
  }
}

// Profiling in a small window (at twice the density the whole width of a 1920 x 1080 screen):
// the profiling strip shows its tools whole and apart; the side pane's tabs that do not fit beside
// its buttons are offered by the tabs' own overflow button, and one chosen there is shown; no tab
// lies under the buttons.
TEST_F(DataSourceDesigner, ProfilingInASmallWindowOffersTheTabsThatDoNotFitInAMenu)
{
  const TDrawingLibraryScope drawing;
  TChartsDataSourceDesignForm* designer = nullptr;
  TDataSourceProfiling* profiling = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenProfiledOrdersDesigner(designer, profiling));
  QCoreApplication::processEvents();

  // The side pane's head: the tabs on the line end before its buttons; the others are offered.
  TSideEditorPane* side = designer->DataEditFrame()->SidePane();
  ASSERT_TRUE(WaitUntil([side] { return side->isVisible(); }));
  const TUnderlineTabControl* tabs = side->TabControl();
  const QRect tabsAt(tabs->mapTo(side->Head(), QPoint(0, 0)), tabs->size());
  EXPECT_LT(tabsAt.right(), side->ExpandCollapseButton()->geometry().left());
  auto* tabsOverflow = tabs->findChild<QToolButton*>(u"OverflowButton"_s);
  for (int index = 0; index < tabs->Count(); ++index) {
    if (!tabs->TabVisible(index) || tabs->TabText(index) == u"-"_s)
      continue;
    const QRect caption = tabs->TabRect(index);
    SCOPED_TRACE(tabs->TabText(index).toStdString());
    if (caption.isEmpty())
      EXPECT_TRUE(tabsOverflow && tabsOverflow->isVisible()) << "a tab left the line with no way to reach it";
    else
      EXPECT_LE(caption.right(), tabsOverflow->isVisible() ? tabsOverflow->x() : tabs->width());
  }
  // A tab chosen from the overflow menu is the side pane's tab.
  ASSERT_TRUE(tabsOverflow && tabsOverflow->isVisible()) << "every tab fits: the case no longer shows a narrow line";
  const int chosen = tabs->FirstOverflowed();
  EXPECT_TRUE(ChooseFromMenu([tabsOverflow] { tabsOverflow->showMenu(); }, tabs->TabText(chosen)));
  EXPECT_EQ(tabs->TabIndex(), chosen) << tabs->TabText(chosen).toStdString();

  // The strip's tools whole, inside it and apart.
  auto* strip = designer->findChild<QWidget*>(u"PanelDataProfilingSetting"_s);
  ASSERT_TRUE(strip);
  QList<QWidget*> tools;
  for (QWidget* tool : strip->findChildren<QWidget*>())
    if (tool->isVisible() && (qobject_cast<QAbstractButton*>(tool) || qobject_cast<QComboBox*>(tool) ||
                              qobject_cast<QLabel*>(tool) || qobject_cast<QLineEdit*>(tool)))
      tools.append(tool);
  ASSERT_GE(tools.size(), 5);
  for (QWidget* tool : tools) {
    const std::string name = tool->objectName().toStdString();
    const QRect inStrip(tool->mapTo(strip, QPoint(0, 0)), tool->size());
    EXPECT_TRUE(strip->rect().contains(inStrip)) << name << " runs out of the strip";
    EXPECT_GE(tool->width(), tool->minimumSizeHint().width()) << name << " is squeezed";
    if (auto* label = qobject_cast<TElidedLabel*>(tool))
      EXPECT_TRUE(label->text() == label->FullText() ||
                  (label->text().endsWith(QChar(0x2026)) && label->toolTip() == label->FullText()))
        << name << " shows " << label->text().toStdString();
    else if (qobject_cast<QAbstractButton*>(tool) || qobject_cast<QLabel*>(tool))
      EXPECT_GE(tool->width(), tool->sizeHint().width()) << name << " is cut";
    for (QWidget* other : tools)
      if (other != tool && !other->isAncestorOf(tool) && !tool->isAncestorOf(other))
        EXPECT_FALSE(QRect(other->mapTo(strip, QPoint(0, 0)), other->size()).intersects(inStrip))
          << name << " overlaps " << other->objectName().toStdString();
  }
}

// The Quality and Statistics toggles' pictures, which they show alone where the strip lacks the
// room for their captions (at 2x on a full-HD screen): each shows what its toggle adds, not a
// direction (an arrow up and an arrow down, the one the other mirrored, tell nothing but where
// they point), and stands out from its button's face as a mark must, on or off, in both themes.
TEST_F(DataSourceDesigner, TheProfilingTogglesPicturesShowWhatTheyAddAndStandOutFromTheirButtons)
{
  const TDrawingLibraryScope drawing;
  TChartsDataSourceDesignForm* designer = nullptr;
  TDataSourceProfiling* profiling = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenProfiledOrdersDesigner(designer, profiling));
  QToolButton* quality = profiling->QualityButton();
  QToolButton* statistics = profiling->StatisticButton();
  ASSERT_TRUE(WaitUntil([&] { return quality->isVisible() && statistics->isVisible(); }));
  const auto picture = [](const QToolButton* toggle) {
    return toggle->icon().pixmap(toggle->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  ASSERT_FALSE(picture(quality).isNull() || picture(statistics).isNull());
  EXPECT_NE(picture(quality), picture(statistics));
  EXPECT_NE(picture(quality), picture(statistics).mirrored(false, true)) << "the pictures differ only in where they point";

  QWidget* strip = profiling->SettingStrip();
  for (const bool checked : {false, true}) {
    SCOPED_TRACE(checked ? "on" : "off");
    for (QToolButton* toggle : {quality, statistics})
      toggle->setChecked(checked);
    ExpectContrastInShots(strip, checked ? u"profiling-toggle-pictures-on"_s : u"profiling-toggle-pictures-off"_s,
                          [&] { return ToolButtonIconPlaces({quality, statistics}, strip); },
                          [this](bool) { static_cast<TBaseForm*>(FWindow)->ApplyTheme(); });
  }
}

// A field name that the columns pane cuts short (a pane dragged narrow, a large scale) tells its
// whole name in its tooltip; a name shown whole keeps no tooltip.
TEST_F(DataSourceDesigner, AColumnsPaneRowCutShortTellsItsWholeNameInItsTooltip)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({960, 540}, designer));
  TDataSourceColumnsPane* pane = designer->ColumnsPane();
  QTreeView* tree = pane->ColumnsTree()->VTree;
  const QAbstractItemModel* model = pane->ColumnsModel();
  ASSERT_TRUE(WaitUntil([model] { return model->rowCount() > 0 && model->rowCount(model->index(0, 0)) > 1; }));
  ASSERT_TRUE(WaitUntil([tree] { return tree->isVisible() && tree->viewport()->width() > 0; }));
  // The longest field name of the first table.
  const QModelIndex table = model->index(0, 0);
  const QFontMetrics metrics = tree->fontMetrics();
  const auto advance = [&metrics](const QModelIndex& index) { return metrics.horizontalAdvance(index.data().toString()); };
  QModelIndex longest = model->index(0, 0, table);
  for (int row = 1; row < model->rowCount(table); ++row)
    if (advance(model->index(row, 0, table)) > advance(longest))
      longest = model->index(row, 0, table);
  // The check box and the picture before the name.
  const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
  const int decorations = 2 * tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree) + icon;
  const auto tipOf = [tree](const QModelIndex& index) {
    QToolTip::hideText();
    tree->scrollTo(index);
    const QPoint at = tree->visualRect(index).center();
    QHelpEvent tip(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &tip);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  // The pane dragged by its handle until the name's row is as wide as asked.
  auto* panes = qobject_cast<QSplitter*>(pane->parentWidget());
  ASSERT_TRUE(panes);
  const auto dragRowTo = [&](int width) {
    tree->scrollTo(longest);
    QSplitterHandle* grip = panes->handle(1);
    const QPoint from = grip->rect().center();
    const int by = width - tree->visualRect(longest).width();
    QTest::mousePress(grip, Qt::LeftButton, {}, from);
    SendMouseMove(*grip, from + QPoint(by, 0), Qt::LeftButton);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, from + QPoint(by, 0));
    QCoreApplication::processEvents();
    tree->scrollTo(longest);
  };

  // Wide enough: the name whole, and no tooltip.
  dragRowTo(advance(longest) + 2 * decorations);
  ASSERT_LE(advance(longest) + decorations, tree->visualRect(longest).width()) << "the pane did not widen";
  EXPECT_EQ(tipOf(longest), QString());
  // Dragged narrow: the name cut short, and whole in its tooltip.
  dragRowTo(decorations + advance(longest) / 2);
  ASSERT_GT(advance(longest) + decorations, tree->visualRect(longest).width()) << "the name still fits";
  EXPECT_EQ(tipOf(longest), longest.data().toString());

  // The cut name and its tooltip stand out in both themes.
  std::array<double, 2> tipContrast{};
  ExpectContrastInShots(
    tree, u"columns-pane-cut-name"_s,
    [&] {
      const QRect row = tree->visualRect(longest);
      return QList<TContrastPlace>{{"the cut name", QRect(tree->viewport()->mapTo(tree, row.topLeft()), row.size())}};
    },
    [&](bool dark) {
      EXPECT_EQ(tipOf(longest), longest.data().toString());
      const QPalette tip = QToolTip::palette();
      tipContrast[dark] = ContrastRatio(tip.color(QPalette::ToolTipText), tip.color(QPalette::ToolTipBase));
    });
  EXPECT_GE(tipContrast[false], TextContrastMinimum) << "light tooltip";
  EXPECT_GE(tipContrast[true], TextContrastMinimum) << "dark tooltip";
}

// In a window filling a screen of 1920 x 1080 pixels at twice the density (960 x 540 logical
// pixels) the preview keeps the most of the designer's width: the properties put their captions
// above their boxes, each caption whole, none over its box, every box inside the pane. In a wide
// window the captions stand beside their boxes again.
TEST_F(DataSourceDesigner, InASmallWindowThePropertiesPutTheirCaptionsAboveTheirBoxes)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({960, 540}, designer));
  ASSERT_TRUE(WaitUntil([designer] { return TotalCounted(designer); }));
  QWidget* pane = designer->RightPane();
  QSplitter* panes = designer->LeftSplitter();
  const auto inputs = [pane] {
    QList<QWidget*> shown;
    for (QWidget* input : pane->findChildren<QWidget*>())
      if ((qobject_cast<QComboBox*>(input) || qobject_cast<QLineEdit*>(input)) && input->isVisibleTo(pane) &&
          input->parentWidget()->findChild<QLabel*>())
        shown.append(input);
    return shown;
  };
  ASSERT_TRUE(WaitUntil([&] { return inputs().size() >= 4; })) << "no sampling rows in the right pane";
  QCoreApplication::processEvents();
  const auto sizes = [panes] {
    return std::to_string(panes->sizes().value(0)) + "/" + std::to_string(panes->sizes().value(1)) + "/" +
           std::to_string(panes->sizes().value(2));
  };
  const int shared = panes->sizes().value(0) + panes->sizes().value(1) + panes->sizes().value(2);
  EXPECT_GE(2 * panes->sizes().value(1), shared) << "the centre has less than half: " << sizes();
  const auto above = [&](const QWidget* input) {
    const QLabel* caption = input->parentWidget()->findChild<QLabel*>();
    return caption->mapTo(pane, QPoint(0, caption->height())).y() <= input->mapTo(pane, QPoint(0, 0)).y();
  };
  for (const QWidget* input : inputs()) {
    const QLabel* caption = input->parentWidget()->findChild<QLabel*>();
    const std::string text = caption->text().toStdString();
    const QRect box(input->mapTo(pane, QPoint(0, 0)), input->size());
    const QRect label(caption->mapTo(pane, QPoint(0, 0)), caption->size());
    EXPECT_TRUE(above(input)) << text << " stands beside its box in a pane of " << pane->width() << ": " << sizes();
    EXPECT_FALSE(box.intersects(label)) << text << " lies over its box";
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width()) << text << " is cut";
    EXPECT_LE(box.right(), pane->width() - 1) << text << "'s box runs past the pane";
  }

  // A wide window: the captions beside their boxes.
  FWindow->resize(1900, 1000);
  ASSERT_TRUE(WaitUntil([&] { return !inputs().isEmpty() && !above(inputs().first()); }))
    << "the captions stay above their boxes: " << sizes();
}

// In a window filling a screen of 1920 x 1080 pixels at twice the density, the filter bar opened
// with no criterion takes no more than its rows and its tool bar: the preview keeps most of the
// height it had.
TEST_F(DataSourceDesigner, InASmallWindowTheFilterBarTakesOnlyTheRoomOfItsRows)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({960, 540}, designer));
  ASSERT_TRUE(WaitUntil([designer] { return TotalCounted(designer); }));
  QCoreApplication::processEvents();
  const QWidget* grid = designer->DataEditFrame()->NGrid()->viewport();
  const int before = grid->height();
  TFilterNestedListFrame* filterBar = designer->FilterFrame();
  designer->InfoStatusPanel()->ToggleFilterButton()->click();
  ASSERT_TRUE(WaitUntil([filterBar] { return filterBar->isVisible(); }));
  ASSERT_TRUE(WaitUntil([&] { return !filterBar->FilterList()->FilterCriteriaList().isEmpty(); }));
  QCoreApplication::processEvents();
  const QWidget* panel = designer->FilterPanel();
  EXPECT_LE(panel->height(), filterBar->sizeHint().height())
    << "the criteria area is " << panel->height() << " tall for rows and bar of " << filterBar->sizeHint().height();
  EXPECT_GE(filterBar->height(), filterBar->minimumSizeHint().height()) << "the bar's rows are squeezed";
  EXPECT_GE(3 * grid->height(), 2 * before) << "the preview keeps " << grid->height() << " of " << before;
}

// In a window filling a screen of 1920 x 1080 pixels at twice the density, the columns pane opens
// wide enough for each group's caption with its count ("Custom Fields (5/5)") beside its box and
// picture, inside the pane's view.
TEST_F(DataSourceDesigner, InASmallWindowTheColumnsPaneShowsEachGroupsCaptionWhole)
{
  const QFont desktop = QApplication::font();
  const auto restore = qScopeGuard([desktop] { QApplication::setFont(desktop); });
  QFont larger = desktop;
  larger.setPointSizeF(desktop.pointSizeF() * 11 / 9);
  QApplication::setFont(larger);
  FWindow->resize(960, 540);
  FWindow->show();
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersShowingItsCustomFields(designer));
  TDataSourceColumnsPane* pane = designer->ColumnsPane();
  QTreeView* tree = pane->ColumnsTree()->VTree;
  const QAbstractItemModel* model = pane->ColumnsModel();
  ASSERT_TRUE(WaitUntil([tree] { return tree->isVisible() && tree->viewport()->width() > 0; }));
  QCoreApplication::processEvents();
  const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
  const int decorations = 2 * tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree) + icon;
  ASSERT_GT(model->rowCount(), 1);
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex group = model->index(row, 0);
    const QString caption = group.data().toString();
    const QRect shown = tree->visualRect(group);
    EXPECT_LE(tree->fontMetrics().horizontalAdvance(caption) + decorations, shown.width())
      << caption.toStdString() << " is cut in a row " << shown.width() << " wide";
    EXPECT_LE(shown.right(), tree->viewport()->width() - 1) << caption.toStdString() << " runs past the view";
  }
}

// In a window filling a screen of 1920 x 1080 pixels at twice the density, the properties show
// their rows down to the Remarks box whole in their page's view, unscrolled, and the Used By page
// shows its rows.
TEST_F(DataSourceDesigner, InASmallWindowThePropertiesShowTheirRemarksBoxWholeAndTheUsedByPageItsRows)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({960, 540}, designer));
  QTreeView* usedBy = designer->UsedByTree();
  ASSERT_TRUE(WaitUntil([&] { return TotalCounted(designer) && !usedBy->isHidden(); })) << "no Used By rows";
  auto* frame = designer->RightPane()->findChild<TControlFrame*>();
  ASSERT_TRUE(frame);
  auto* box = qobject_cast<TControlScrollBox*>(frame->RootContainer());
  auto* remarks = frame->findChild<TControlMemo*>();
  ASSERT_TRUE(box && remarks);
  QCoreApplication::processEvents();
  const QWidget* view = box->viewport();
  const QRect shown(remarks->Memo()->mapTo(view, QPoint(0, 0)), remarks->Memo()->size());
  EXPECT_TRUE(view->rect().contains(shown)) << "the Remarks box lies at " << shown.y() << ".." << shown.bottom()
                                            << " of a view " << view->height() << " tall";
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->UsedByPage()));
  ASSERT_TRUE(WaitUntil([&] { return usedBy->isVisible(); }));
  const QRect firstRow = usedBy->visualRect(usedBy->model()->index(0, 0));
  EXPECT_TRUE(usedBy->viewport()->rect().contains(firstRow)) << "the Used By tree shows no row whole";
}

// A window of a screen of 1920 x 1080 pixels at twice the density, less its frame and panels,
// while the designer's error bar shows, here after "Open Containing Folder..." finds no program to
// show folders: the Remarks box stays whole, and the Used By page still shows a row.
TEST_F(DataSourceDesigner, WithTheErrorBarShownInASmallWindowTheRemarksBoxStaysWholeAndTheUsedByPageShowsARow)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner({960, 520}, designer));
  QTreeView* usedBy = designer->UsedByTree();
  ASSERT_TRUE(WaitUntil([&] { return TotalCounted(designer) && !usedBy->isHidden(); })) << "no Used By rows";
  designer->SourceTreeMenu(ConnectionRow(designer, 0))->findChild<QAction*>(u"acOpenContainingFolder"_s)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return designer->ErrorBar()->isVisible(); })) << "a program opened the folder";
  auto* frame = designer->RightPane()->findChild<TControlFrame*>();
  ASSERT_TRUE(frame);
  auto* box = qobject_cast<TControlScrollBox*>(frame->RootContainer());
  auto* remarks = frame->findChild<TControlMemo*>();
  ASSERT_TRUE(box && remarks);
  const QWidget* view = box->viewport();
  const auto shown = [&] { return QRect(remarks->Memo()->mapTo(view, QPoint(0, 0)), remarks->Memo()->size()); };
  EXPECT_TRUE(WaitUntil([&] { return view->rect().contains(shown()); }))
    << "the Remarks box lies at " << shown().y() << ".." << shown().bottom() << " of a view " << view->height()
    << " tall";
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->UsedByPage()));
  ASSERT_TRUE(WaitUntil([&] { return usedBy->isVisible(); }));
  const QRect firstRow = usedBy->visualRect(usedBy->model()->index(0, 0));
  EXPECT_TRUE(usedBy->viewport()->rect().contains(firstRow)) << "the Used By tree shows no row whole";
}

// The profiling strip as the designer shows it, in a window of 1000 and of 1600 pixels: its
// toggle, its Start button, its caption, its sampling choices and its tool bar each keep a place
// of their own, none drawn over another, every one inside the designer's bottom pane, and their
// texts read as text must in both themes at 1x and 2x.
TEST_F(DataSourceDesigner, TheProfilingStripsTextsStandApartInsideTheDesigner)
{
  const struct {
    const char* Shot;
    QSize Window;
  } cases[] = {{"profiling-strip-narrow", {1000, 700}}, {"profiling-strip-wide", {1600, 1000}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shot);
    TChartsDataSourceDesignForm* designer = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenOrdersDesigner(c.Window, designer));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow));
    TDataSourceProfiling* profiling = designer->Profiling();
    QComboBox* mode = profiling->SampleModeBox();
    QComboBox* unit = profiling->SampleUnitBox();
    if (profiling->SettingStrip()->isHidden())
      QTest::mouseClick(profiling->ToggleButton(), Qt::LeftButton);
    ASSERT_TRUE(profiling->SettingStrip()->isVisible());
    mode->setCurrentIndex(mode->findData(int(DatasetSamplingModeRandom)));
    unit->setCurrentIndex(unit->findData(int(DatasetSamplingUnitPercent)));
    QWidget* pane = profiling->SettingStrip()->parentWidget();
    ASSERT_TRUE(pane);
    QCoreApplication::processEvents();

    // What shows a text or a choice in the strip and beside it, where the pane shows it.
    QList<QWidget*> parts{profiling->ToggleButton()};
    for (QWidget* child : profiling->SettingStrip()->findChildren<QWidget*>())
      if (qobject_cast<QToolButton*>(child) || qobject_cast<QLabel*>(child) || qobject_cast<QComboBox*>(child) ||
          (qobject_cast<QLineEdit*>(child) && !qobject_cast<QComboBox*>(child->parentWidget())))
        parts << child;
    const auto placeOf = [pane](const QWidget* part) { return QRect(part->mapTo(pane, QPoint(0, 0)), part->size()); };
    const auto name = [](const QWidget* part) {
      if (const auto* button = qobject_cast<const QToolButton*>(part))
        return button->text().toStdString();
      if (const auto* label = qobject_cast<const QLabel*>(part))
        return label->text().toStdString();
      if (const auto* box = qobject_cast<const QComboBox*>(part))
        return box->currentText().toStdString();
      return part->objectName().toStdString();
    };
    QList<QWidget*> shown;
    for (QWidget* part : parts)
      if (part->isVisibleTo(FWindow) && !placeOf(part).isEmpty())
        shown << part;
    ASSERT_GE(shown.size(), 5);
    for (qsizetype one = 0; one < shown.size(); ++one) {
      EXPECT_TRUE(pane->rect().contains(placeOf(shown.at(one)))) << name(shown.at(one)) << " runs out of the pane";
      for (qsizetype other = one + 1; other < shown.size(); ++other)
        EXPECT_FALSE(placeOf(shown.at(one)).intersects(placeOf(shown.at(other))))
          << name(shown.at(one)) << " lies over " << name(shown.at(other));
    }

    ExpectContrastInShots(
      pane, QString::fromLatin1(c.Shot),
      [&] {
        QList<TContrastPlace> places = LabelPlaces(profiling->SettingStrip(), pane);
        for (QComboBox* box : {mode, unit})
          places.append({"choice \"" + box->currentText().toStdString() + '"', placeOf(box).adjusted(3, 3, -3, -3)});
        for (QToolButton* button : {profiling->ToggleButton(), profiling->StartButton()})
          if (button->isVisibleTo(FWindow))
            places.append({"button \"" + button->text().toStdString() + '"', placeOf(button).adjusted(2, 2, -2, -2)});
        return places;
      },
      [this](bool) { static_cast<TBaseForm*>(FWindow)->ApplyTheme(); });
  }
}

namespace {

// A click of the right button on the row, through the window as the desktop delivers it: the
// press, the context menu it asks for, the release.
void RightClickRow(QAbstractItemView* view, const QModelIndex& row)
{
  view->scrollTo(row);
  QWidget* top = view->window();
  const QPoint at = view->viewport()->mapTo(top, view->visualRect(row).center());
  QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, at);
}

// The colour most pixels of the area have.
QColor MostCommonColour(const QImage& picture, const QRect& area)
{
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      ++counts[picture.pixel(x, y)];
  QRgb most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > counts.value(most))
      most = it.key();
  return QColor::fromRgb(most);
}

// The longest run of pixels of the colour along a line of the picture inside the band of rows.
int LongestRunOfColour(const QImage& picture, const QRect& band, const QColor& colour)
{
  int longest = 0;
  for (int y = band.top(); y <= band.bottom(); ++y) {
    int run = 0;
    for (int x = band.left(); x <= band.right(); ++x) {
      run = picture.pixelColor(x, y).rgb() == colour.rgb() ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

} // namespace

// A right click on a row of the source tree, of the columns list or of a chart's Using list opens
// the row's menu and no editor: the menu's entries are the row's, and once the menu is closed the
// row is not being edited. The row stays marked as the focused one, but not with the solid frame
// of a focused text box, which made it look opened for renaming.
TEST_F(DataSourceDesigner, ARightClickOnARowOpensItsMenuAndNoEditor)
{
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenDesignerWithItsSourceTree(source, designer));
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
  ASSERT_TRUE(WaitUntil([&] { return SourceRow(designer, u"customers"_s).isValid(); }));
  TDataSourceColumnsPane* columns = designer->ColumnsPane();
  ASSERT_TRUE(WaitUntil([&] { return ColumnItem(columns, u"orders"_s, u"id"_s) != nullptr; }));

  const auto expectMenuAndNoEditor = [](QAbstractItemView* view, const QModelIndex& row, const QString& entry) {
    RightClickRow(view, row);
    QMenu* menu = nullptr;
    ASSERT_TRUE(WaitUntil([&menu] {
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return menu && menu->isVisible();
    }));
    EXPECT_TRUE(MenuItem(*menu, entry)) << "the row's menu";
    EXPECT_EQ(view->currentIndex(), row);
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([] { return !QApplication::activePopupWidget(); }));
    // An editor would hold the focus; the view keeps it, with nothing laid over its rows.
    for (const QWidget* editor : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      EXPECT_FALSE(editor->isVisible()) << "an editor over the row: " << editor->metaObject()->className();
    ASSERT_EQ(QApplication::focusWidget(), view);
    DrawInBothThemes([&](bool dark) {
      QCoreApplication::processEvents();
      const QImage picture = view->viewport()->grab().toImage();
      const QColor focus = ThemeQColor(TThemeColor::BorderFocused, AppTheme());
      const QRect band(0, view->visualRect(row).top(), view->viewport()->width(), view->visualRect(row).height());
      // Where the selected row is filled in the very colour of the mark, the mark cannot be seen.
      if (MostCommonColour(picture, band).rgb() == focus.rgb())
        return picture;
      const int run = LongestRunOfColour(picture, band, focus);
      EXPECT_GT(run, 0) << (dark ? "dark" : "light") << ": the focused row is marked";
      EXPECT_LE(run, 3) << (dark ? "dark" : "light") << ": the mark is a solid frame";
      return picture;
    });
  };
  QTreeView* sourceTree = designer->SourceTree();
  {
    SCOPED_TRACE("the source tree's connection");
    expectMenuAndNoEditor(sourceTree, ConnectionRow(designer, 0), u"Edit File Connection Settings..."_s);
  }
  {
    SCOPED_TRACE("the source tree's table");
    expectMenuAndNoEditor(sourceTree, SourceRow(designer, u"customers"_s), u"Preview Data"_s);
  }
  {
    SCOPED_TRACE("the columns list's field");
    expectMenuAndNoEditor(columns->ColumnsTree()->VTree, ColumnItem(columns, u"orders"_s, u"id"_s)->index(),
                          u"Unselect Item"_s);
  }
  {
    SCOPED_TRACE("a chart's Using list");
    TChartsChartDesignForm* chart = OpenChart(ChartNamed(u"Amount by Region"_s));
    ASSERT_TRUE(chart);
    QTreeView* usingTree = chart->UsingTree();
    ASSERT_TRUE(WaitUntil([usingTree] { return usingTree->isVisible() && usingTree->model()->rowCount() > 0; }));
    expectMenuAndNoEditor(usingTree, usingTree->model()->index(0, 0), u"Design Data Source"_s);
  }
}

// File > Exit chosen with the mouse ends the window also right after a field of the columns list
// was right-clicked and the click that closed its menu fell on Exit Profiling: the menu bar opens
// its File menu and Exit closes the window, asking at most whether to discard the changes.
TEST_F(DataSourceDesigner, FileExitChosenWithTheMouseAfterAFieldsMenuAndProfilingEndsTheWindow)
{
  const TDrawingLibraryScope drawing;
  const TDeverirHandle source = DataSourceNamed(u"Orders"_s);
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenDesignerWithItsSourceTree(source, designer));
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
  // Profiling reads the preview's rows: it starts once they are counted.
  designer = DesignerOf(source);
  ASSERT_TRUE(designer);
  TDataSourceProfiling* profiling = designer->Profiling();
  ASSERT_NO_FATAL_FAILURE(Profile(profiling));
  TDataSourceColumnsPane* columns = designer->ColumnsPane();
  ASSERT_TRUE(WaitUntil([&] { return ColumnItem(columns, u"orders"_s, u"id"_s) != nullptr; }));

  RightClickRow(columns->ColumnsTree()->VTree, ColumnItem(columns, u"orders"_s, u"id"_s)->index());
  ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  const auto clickInWindow = [this](QWidget* widget, QPoint at) {
    QTest::mouseClick(FWindow->windowHandle(), Qt::LeftButton, {}, widget->mapTo(FWindow, at));
  };
  QAbstractButton* exitProfiling = profiling->ExitButton();
  clickInWindow(exitProfiling, exitProfiling->rect().center());
  ASSERT_TRUE(WaitUntil([] { return !QApplication::activePopupWidget(); }));
  if (profiling->ProfilingMode())
    clickInWindow(exitProfiling, exitProfiling->rect().center());
  ASSERT_TRUE(WaitUntil([profiling] { return !profiling->ProfilingMode(); }));

  // The question whether to discard the changes, should it come, is answered Discard.
  QString asked;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&asked] {
    auto* box = qobject_cast<TWDialogForm*>(QApplication::activeModalWidget());
    if (box && box->isActiveWindow() && box->isVisible()) {
      asked = box->laMessage->text();
      box->btOK->click();
    }
  });
  answer.start(50);
  const QPointer<TChartsWorkspaceDesignForm> window = FWindow;
  QMenuBar* bar = FWindow->MainMenuBar();
  QAction* fileEntry = nullptr;
  for (QAction* action : bar->actions())
    if (action->menu() && action->menu()->objectName() == u"FileMenu"_s)
      fileEntry = action;
  ASSERT_TRUE(fileEntry);
  clickInWindow(bar, bar->actionGeometry(fileEntry).center());
  QMenu* file = fileEntry->menu();
  ASSERT_TRUE(WaitUntil([file] { return file->isVisible(); })) << "the File menu did not open";
  QAction* exit = MenuItem(*file, u"Exit"_s);
  ASSERT_TRUE(exit);
  QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(exit).center());
  EXPECT_TRUE(WaitUntil([&window] { return window.isNull(); })) << "the window stayed open";
  if (!asked.isEmpty())
    EXPECT_TRUE(asked.contains(u"discard"_s)) << asked.toStdString();
  FWindow = nullptr;
}

// On a full-HD screen, after the tour a new user takes (three columns chosen in the Projection bar
// and applied, then profiling started), the strip keeps one layout for the window's width
// whatever the pointer does: the Quality and Statistics toggles keep their places and faces, the
// window shows each where it is, a pointer over one finds that toggle and a click on it toggles
// it. The preview scrolled sideways shows what a full repaint shows. Run by FullHdScreenDialogs1x
// and FullHdScreenDialogs2x.
TEST_F(DataSourceDesigner, OnAFullHdScreenTheProfilingTogglesKeepOneLayoutUnderThePointer)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen->geometry().size() * screen->devicePixelRatio() != QSize(1920, 1080))
    GTEST_SKIP() << "runs on the full-HD screen of the FullHdScreenDialogs runs";
  const TDrawingLibraryScope drawing;
  const auto forget = ForgetSidePaneWidths();
  FWindow->resize(screen->availableGeometry().size());
  FWindow->show();
  TChartsDataSourceDesignForm* designer = OpenDesignerOf(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return designer->SourceModel()->rowCount() > 0 && TotalCounted(designer); }));
  TChartsInfoStatusPanel* bars = designer->InfoStatusPanel();
  ASSERT_TRUE(WaitUntil([bars] { return bars->ToggleProjectionButton()->isEnabled(); }));
  bars->ToggleProjectionButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return designer->ProjectionFrame()->ProjectionList()->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(ApplyAddedProjection(designer, 2));
  TDataSourceProfiling* profiling = designer->Profiling();
  ASSERT_NO_FATAL_FAILURE(Profile(profiling));
  QToolButton* const toggles[] = {profiling->QualityButton(), profiling->StatisticButton()};
  QWidget* strip = profiling->SettingStrip();

  // The toggles' places and faces in the strip.
  const auto layoutNow = [&] {
    QList<std::pair<QRect, int>> now;
    for (const QToolButton* toggle : toggles)
      now.append({QRect(toggle->mapTo(strip, QPoint(0, 0)), toggle->size()), int(toggle->toolButtonStyle())});
    return now;
  };
  // Delivers the layouts' requests and paints, rounds times over.
  const auto settle = [](int rounds = 4) {
    for (int round = 0; round < rounds; ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
    }
  };
  // Whether the window shows where the widget is what the whole window painted anew shows there.
  const auto showsAFullRepaint = [](QWidget* widget) {
    const QImage shown = OnScreen(widget);
    widget->window()->repaint();
    return shown == OnScreen(widget);
  };
  settle();
  const auto settled = layoutNow();
  for (int round = 0; round < 3; ++round) {
    settle(1);
    ASSERT_EQ(layoutNow(), settled) << "the strip lays itself out anew with nothing changed";
  }
  for (QToolButton* toggle : toggles) {
    const std::string name = toggle->text().toStdString();
    SCOPED_TRACE(name);
    EXPECT_TRUE(strip->rect().contains(QRect(toggle->mapTo(strip, QPoint(0, 0)), toggle->size())));
    EXPECT_GE(toggle->width(), toggle->sizeHint().width());
    EXPECT_EQ(toggle->toolTip(), toggle->text());
    QTest::mouseMove(toggle, toggle->rect().center());
    settle();
    EXPECT_EQ(layoutNow(), settled) << "the pointer over the toggle moved the toggles";
    EXPECT_EQ(QApplication::widgetAt(toggle->mapToGlobal(toggle->rect().center())), toggle);
    EXPECT_TRUE(showsAFullRepaint(toggle)) << "the window shows another picture where the toggle is";

    const bool was = toggle->isChecked();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_NE(toggle->isChecked(), was) << "the click toggled nothing";
    EXPECT_NE(toggle == toggles[0] ? profiling->ShowQuality() : profiling->ShowStatistic(), was);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_EQ(toggle->isChecked(), was);
    settle();
    EXPECT_EQ(layoutNow(), settled) << "toggling moved the toggles";
  }
  QTest::mouseMove(FWindow, QPoint(2, 2));
  settle();
  EXPECT_EQ(layoutNow(), settled) << "the pointer leaving the toggles moved them";

  // Scrolled sideways, the preview shows what it draws when painted whole.
  TDeverirGrid* grid = designer->DataEditFrame()->NGrid();
  QScrollBar* sideways = grid->horizontalScrollBar();
  if (screen->devicePixelRatio() < 1.5 && sideways->maximum() == 0)
    return; // at 1x the preview shows every column
  ASSERT_GT(sideways->maximum(), 0) << "the columns fit the preview";
  QTest::mouseMove(grid->viewport(), grid->viewport()->rect().center());
  for (const auto step : {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepAdd,
                          QAbstractSlider::SliderToMaximum}) {
    sideways->triggerAction(step);
    settle();
    EXPECT_TRUE(showsAFullRepaint(grid)) << "the preview scrolled to " << sideways->value()
                                         << " differs from its full repaint";
  }
}
