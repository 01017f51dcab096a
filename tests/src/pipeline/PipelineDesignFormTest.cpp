// The pipeline designer over the sample's pipeline data source "Sales Lines": its stages in the
// diagram (clicks, "+", switches, drags, the right button's Delete and the Delete key, all coming
// back as the core library's notifications), previews of the documents entering and leaving a stage read on a worker, stage edits
// followed by the previews, errors named, stages added, deleted, moved and switched off, the
// sample options confirmed, scripts exported and read back (UTF-8 and marked UTF-16), the
// pipeline saved into the data source, the data source designer's preview and its pipeline
// editor, each preview's grid, tree and JSON views, Preview All with Reload, the question on
// closing with unsaved changes, and pictures in both themes.
#include "datasource/ChartsDataSourceChangeLinkedFilePath.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "datasource/ChartsJoinDialog.h"
#include "dataeditor/DataEditFrame.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"
#include "core/DeverirOptions.h"
#include "core/MessageBoxes.h"
#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "engine/CCDeverir.h"
#include "engine/VFView.h"
#include "theme/ElidedLabel.h"
#include "forms/WDialogForm.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "pipeline/PipelineDesignForm.h"
#include "pipeline/PipelineDesignFrame.h"
#include "pipeline/PipelinePreviewPane.h"
#include "pipeline/PipelineSourceEditor.h"
#include "workspace/ChartsParameterPane.h"
#include "workspace/ChartsParameterTree.h"
#include "platform/DeverirRegistry.h"
#include "shell/OptionsStore.h"
#include "model/CMAggregationPipeline.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsJoin.h"
#include "model/CONotificationCenter.h"
#include "model/NotificationHandlers.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/FilterNestedList.h"
#include "widgets/FilterValuePopup.h"
#include "widgets/SortNestedListFrame.h"
#include "theme/ThemePalette.h"
#include "theme/NotificationBar.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceDesignerHost.h"
#include "../chart/ChartTabFixture.h"
#include "PipelineTestSupport.h"
#include "support/FieldPicker.h"
#include "support/ContrastShots.h"
#include "support/DesignerInfoPages.h"
#include "support/FileDialogFilters.h"
#include "support/ImageChecks.h"
#include "support/LinkCatcher.h"
#include "support/MenuItems.h"
#include "support/MessageBoxShots.h"
#include "support/ModalDialogs.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"

#include "services/EngineChartsFormService.h"
#include "services/EngineFormServices.h"
#include "services/EnginePipelineForm.h"
#include "scene/EngineDiagrams.h"
#include "scene/EnginePipelineDiagram.h"
#include "scene/EngineViews.h"
#include "services/EnginePipelineForm.h"
#include "documents/EnginePipeline.h"
#include "core/DeverirThreadCenter.h"

#include <QApplication>
#include <QSaveFile>
#include <QScreen>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QToolBar>
#include <QTextBlock>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTimer>
#include <QHelpEvent>
#include <QToolTip>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The pane's status line is never cut: it shows whole, on as many lines as the pane's width needs,
// each line in full.
void ExpectWholeStatusLine(const TPipelinePreviewPane& pane)
{
  const auto* status = pane.findChild<QLabel*>(u"laPreviewStatus"_s);
  ASSERT_TRUE(status);
  const QString whole = pane.StatusText();
  ASSERT_FALSE(whole.isEmpty());
  EXPECT_EQ(status->text(), whole);
  const QRect shown = status->visibleRegion().boundingRect();
  const QRect lines = status->fontMetrics().boundingRect(QRect(0, 0, status->width(), 0), Qt::TextWordWrap, whole);
  EXPECT_GE(shown.width(), lines.width()) << "\"" << whole.toStdString() << "\" is cut at " << shown.width() << " pixels";
  EXPECT_GE(shown.height(), lines.height())
    << "\"" << whole.toStdString() << "\" shows " << shown.height() << " of " << lines.height() << " pixels of its lines";
}

// Scrolls the stage's panes sideways until the pane shows whole, as the user drags the scroll bar.
void ScrollIntoView(QWidget* pane)
{
  for (QWidget* at = pane->parentWidget(); at; at = at->parentWidget())
    if (auto* place = qobject_cast<QScrollArea*>(at); place && place->objectName() == u"sbStagePanes"_s) {
      QScrollBar* bar = place->horizontalScrollBar();
      bar->setValue(std::clamp(pane->mapTo(place->widget(), QPoint()).x(), 0, bar->maximum()));
      QCoreApplication::processEvents();
      return;
    }
}

// Holds the preview's worker of a form in its report of each point until the test opens the gate
// (60 s at most, so that a failing test cannot hang); going, it opens and leaves the form.
class TPreviewGate : public TNotificationTarget {
  DEVERIR_NOTIFICATION_HANDLERS(TPreviewGate)

public:
  explicit TPreviewGate(TDeverirHandle formObject)
  {
    CONotificationCenter->addObserver(this, this, u"OnCMAggregationPipelineFormPreviewStageCompleted"_s,
                                      u"CMAggregationPipelineFormPreviewStageCompleted"_s, formObject, nullptr);
  }
  ~TPreviewGate()
  {
    Open();
    CONotificationCenter->removeAllObserver(this);
  }
  void OnCMAggregationPipelineFormPreviewStageCompleted(void*, const QString&, TDeverirHandle, void*, void*)
  {
    FReached = true;
    std::unique_lock lock(FLock);
    FOpenChanged.wait_for(lock, std::chrono::seconds(60), [this] { return FOpen; });
  }
  void Open()
  {
    {
      const std::lock_guard lock(FLock);
      FOpen = true;
    }
    FOpenChanged.notify_all();
  }
  // A worker has reported a point and waits (or waited) at the gate.
  bool Reached() const { return FReached; }

private:
  std::atomic<bool> FReached{false};
  std::mutex FLock;
  std::condition_variable FOpenChanged;
  bool FOpen = false;
};

DEVERIR_NOTIFICATION_TABLE(TPreviewGate, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TPreviewGate, OnCMAggregationPipelineFormPreviewStageCompleted))

class PipelineDesigner : public TChartTabFixture {
protected:
  void SetUp() override
  {
    TChartTabFixture::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NO_FATAL_FAILURE(MarkParameterHintSeen());
    ASSERT_NO_FATAL_FAILURE(OpenDocumentsSampleCopy(FFolder, FSource));
    FForm = std::make_unique<TAggregationPipelineMONGODBForm>();
    FForm->resize(1200, 800);
    QSignalSpy lists(FForm->Frame(), &TAggregationPipelineDesignFrame::ChoiceListsLoaded);
    QString error;
    ASSERT_TRUE(FForm->PrepareShowDataSource(Service(), FSource, u"orders"_s, error)) << error.toStdString();
    // The sample modes and operators are listed from a worker.
    ASSERT_TRUE(lists.count() > 0 || lists.wait(20000));
  }
  void TearDown() override
  {
    FForm.reset();
    TChartTabFixture::TearDown();
    ForgetParameterHintSeen();
  }

  TAggregationPipelineDesignFrame* Frame() const { return FForm->Frame(); }
  // Whether the data source designer's preview shows the fields of its rows.
  static bool PreviewShowsFields(TChartsDataSourceDesignForm* designer)
  {
    const TCCDataset* dataset = designer->DataEditFrame()->CCDatasetForDisplay();
    return dataset && dataset->FieldCount() > 0;
  }
  // The designer's pipeline editor on the node "orders": its whole pipeline previewed, its first
  // stage selected.
  static void OpenPreviewedPipelineEditor(TChartsDataSourceDesignForm* designer, TAggregationPipelineDesignFrame*& frame)
  {
    ASSERT_TRUE(designer->OpenPipelineEditor(u"orders"_s));
    frame = designer->PipelineEditor()->Designer()->Frame();
    QSignalSpy finished(frame, &TAggregationPipelineDesignFrame::PreviewFinished);
    frame->PreviewExecute();
    ASSERT_TRUE(finished.wait(30000));
    frame->Select(0);
  }
  // The window at 960 x 540 with the pipeline data source's designer, once its preview shows the
  // fields, and the pipeline editor it opens on its previewed pipeline.
  void OpenSmallDesignersPreviewedPipeline(TChartsDataSourceDesignForm*& designer,
                                           TAggregationPipelineDesignFrame*& frame)
  {
    FWindow->OpenDataSourceObject(FSource);
    designer = DataSourceDesignerInTab(FSource);
    ASSERT_TRUE(designer);
    FWindow->resize(960, 540);
    FWindow->show();
    ASSERT_TRUE(WaitUntil([designer] { return PreviewShowsFields(designer); }));
    ASSERT_NO_FATAL_FAILURE(OpenPreviewedPipelineEditor(designer, frame));
  }
  // The window shown with the whole pipeline previewed, its output pane (output) on the first
  // stage, which keeps shipped documents, three at least.
  void ShowThePreviewedOutput(TPipelinePreviewPane*& output, int64_t& shipped)
  {
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    output = Frame()->OutputPreview();
    ASSERT_TRUE(Preview());
    Frame()->Select(0);
    shipped = Rows(output);
    ASSERT_GE(shipped, 3);
  }
  // The source tree's row that shows the text, wherever it stands.
  static QModelIndex SourceTreeRow(const QStandardItemModel* model, const QString& text)
  {
    return model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive).value(0);
  }
  // The stage's last shown condition row once the builder has read its field's values as strings;
  // null before.
  static TFilterNestedListRow* StringConditionRow(TAggregationPipelineDesignFrame* frame)
  {
    TFilterNestedListRow* row = nullptr;
    for (TFilterNestedListRow* each : frame->FilterFrame()->findChildren<TFilterNestedListRow*>())
      if (each->isVisible() && each->RowType() == frtExpression)
        row = each;
    return row && row->FilterNode()->FilterValueTypeString == u"String"_s ? row : nullptr;
  }
  // The pipeline data source's designer in its tab of the window, the tab shown at 1400 x 900.
  void ShowSourceDesignerTab(TChartsDataSourceDesignForm*& designer)
  {
    FWindow->OpenDataSourceObject(FSource);
    const int index = FWindow->FindTabIndexOfObject(FSource);
    auto* tab = index > 0 ? qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(index)) : nullptr;
    designer = tab ? tab->findChild<TChartsDataSourceDesignForm*>() : nullptr;
    ASSERT_TRUE(designer);
    tab->resize(1400, 900);
    tab->show();
  }
  // The window shown on the first stage, whose filter builder has read the collection's fields.
  void ShowTheFirstStagesBuilderWithItsFields()
  {
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    QSignalSpy fields(Frame(), &TAggregationPipelineDesignFrame::BuilderFieldsLoaded);
    Frame()->Select(0);
    ASSERT_EQ(Frame()->StageEditor(), Frame()->FilterFrame());
    ASSERT_TRUE(fields.wait(20000));
  }
  // Runs the preview of the whole pipeline and waits for its end.
  bool Preview() const
  {
    QSignalSpy finished(Frame(), &TAggregationPipelineDesignFrame::PreviewFinished);
    Frame()->PreviewExecute();
    return finished.wait(30000);
  }
  std::shared_ptr<Engine::TPipelineFormService> PipelineService() const
  {
    return std::dynamic_pointer_cast<Engine::TPipelineFormService>(
      Engine::FindFormService(Frame()->FormServiceHandle()));
  }
  Engine::TPipelineDiagramLayout Layout() const { return Engine::PipelineDiagramLayout(*PipelineService()); }
  // The folder the frame's pipeline reads its collections from.
  static QString ReadFolder(const TAggregationPipelineDesignFrame* frame)
  {
    const auto service =
      std::dynamic_pointer_cast<Engine::TPipelineFormService>(Engine::FindFormService(frame->FormServiceHandle()));
    return service ? service->Folder() : QString();
  }
  // The nodes the diagram draws, as "Source: orders", "Stage 1 - $match" (with "  (Error)" for a
  // text that does not read) and "Output".
  QStringList DiagramRows() const
  {
    QStringList rows;
    for (const Engine::TPipelineDiagramNode& node : Layout().Nodes) {
      if (node.Code == Engine::PipelineDiagramCode::Source)
        rows << node.Title + u": "_s + node.Caption;
      else if (node.Code == Engine::PipelineDiagramCode::Output)
        rows << node.Title;
      else
        rows << node.Title + u" - "_s + node.Caption + (node.Unreadable ? u"  (Error)"_s : QString());
    }
    return rows;
  }
  // Where a point of the diagram lies in its view.
  QPoint InView(const QPointF& at) const
  {
    return Engine::PipelineDiagramTransform(Layout(), QRectF(Frame()->DiagramView()->rect())).map(at).toPoint();
  }
  QPointF NodeCentre(int code) const
  {
    for (const Engine::TPipelineDiagramNode& node : Layout().Nodes)
      if (node.Code == code)
        return node.Box.center();
    ADD_FAILURE() << "no node " << code;
    return {};
  }
  void ClickDiagram(const QPointF& at, Qt::MouseButton button = Qt::LeftButton) const
  {
    QTest::mouseMove(Frame()->DiagramView()->viewport(), InView(at));
    QTest::mouseClick(Frame()->DiagramView()->viewport(), button, {}, InView(at));
  }
  static QStringList Columns(const TPipelinePreviewPane* pane)
  {
    QStringList names;
    const TCCDataset* dataset = pane->Grid()->CCDatasetForDisplay();
    for (int column = 0; dataset && column < dataset->FieldCount(); ++column)
      names << dataset->FieldInfos().at(column).FieldName;
    return names;
  }
  static int64_t Rows(const TPipelinePreviewPane* pane)
  {
    const TCCDataset* dataset = pane->Grid()->CCDatasetForDisplay();
    return pane->Shown() == TPipelinePreviewPane::psDataset && dataset ? dataset->RecordCount() : -1;
  }
  // The stage's plain text box, typed into as a user would.
  QPlainTextEdit* StageText() const
  {
    return qobject_cast<QPlainTextEdit*>(Frame()->ScriptEditor()->Editor()->Widget());
  }
  void TypeStage(int index, const QString& text) const
  {
    Frame()->Select(index);
    StageText()->setPlainText(text);
  }
  QString WriteScript(const QString& name, const QByteArray& bytes) const
  {
    const QString path = FFolder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // Answers the next question box with the button of that modal result.
  static void Answer(const QString& expectedMessage, int result)
  {
    OnModalDialog<TWDialogForm>([expectedMessage, result](TWDialogForm& box) {
      if (!expectedMessage.isEmpty()) {
        EXPECT_EQ(box.laMessage->text(), expectedMessage);
      }
      box.done(result);
    });
  }

  QTemporaryDir FFolder;
  TDeverirHandle FSource = 0;
  std::unique_ptr<TAggregationPipelineMONGODBForm> FForm;
};

TEST_F(PipelineDesigner, TheSampleSourceShowsItsStagesAndItsPreviewsFollowTheDocumentsThroughEachStage)
{
  EXPECT_EQ(DiagramRows(), (QStringList{u"Source: orders"_s, u"Stage 1 - $match"_s, u"Stage 2 - $unwind"_s,
                                        u"Stage 3 - $project"_s, u"Output"_s}));
  EXPECT_EQ(Frame()->CurrentSelection(), TAggregationPipelineDesignFrame::SelectionNone);
  EXPECT_EQ(Frame()->LowerArea()->currentIndex(), 0) << "the guide shows while nothing is selected";

  Frame()->Select(0);
  EXPECT_EQ(Frame()->TitleLabel()->text(), u"Stage 1 - $match"_s);
  EXPECT_EQ(Frame()->InputPreview()->Shown(), TPipelinePreviewPane::psNothing) << "no preview before the first";
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  const int64_t orders = Rows(Frame()->InputPreview());
  const int64_t shipped = Rows(Frame()->OutputPreview());
  ASSERT_GT(orders, 0);
  EXPECT_GT(shipped, 0);
  EXPECT_LT(shipped, orders) << "the $match keeps the shipped orders only";
  // The sample's collection holds more than the first 1000 documents the sample reads.
  EXPECT_EQ(Frame()->InputPreview()->RecordText(),
            u"Document 1 of %1 (a sample of the first %2 input documents)"_s.arg(orders).arg(QLocale().toString(1000)));

  Frame()->Select(2);
  EXPECT_EQ(Rows(Frame()->InputPreview()), Rows(Frame()->OutputPreview())) << "$project keeps every document";
  EXPECT_GE(Rows(Frame()->InputPreview()), shipped) << "$unwind gives a document per line";
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionOutput);
  QStringList columns = Columns(Frame()->ResultPreview());
  columns.sort();
  EXPECT_EQ(columns, (QStringList{u"amount"_s, u"category"_s, u"date"_s, u"order"_s, u"product"_s, u"quantity"_s,
                                  u"region"_s, u"segment"_s}));
  // The amount, a decimal, shows as a number and the date as a date, not as Extended JSON.
  const TCCDataset* result = Frame()->ResultPreview()->Grid()->CCDatasetForDisplay();
  ASSERT_TRUE(result);
  const QStringList shown = Columns(Frame()->ResultPreview());
  const int amount = int(shown.indexOf(u"amount"_s)), date = int(shown.indexOf(u"date"_s));
  EXPECT_EQ(result->GetFieldTypeCategory(amount), FieldTypeCategoryNumber);
  EXPECT_EQ(result->GetFieldTypeCategory(date), FieldTypeCategoryDateTime);
  bool number = false;
  result->StringData(amount, 0).toDouble(&number);
  EXPECT_TRUE(number) << result->StringData(amount, 0).toStdString();
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionSource);
  EXPECT_EQ(Rows(Frame()->SourcePreview()), orders);
}

// The boxes' second lines (the source's collection, each stage's operator) stand out from the
// box as text must, in both themes at one and two device pixels per logical pixel.
TEST_F(PipelineDesigner, TheStageBoxesSecondLinesStandOutInBothThemes)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  QWidget* view = Frame()->DiagramView();
  const auto places = [this] {
    QList<TContrastPlace> list;
    for (const Engine::TPipelineDiagramNode& node : Layout().Nodes) {
      if (node.Caption.isEmpty())
        continue;
      // The lower half of the box's text, left of the switch.
      const QRectF box = node.Box;
      const QRectF lower(box.left() + 8, box.center().y(), box.width() / 2, box.height() / 2 - 4);
      list.append({node.Caption.toStdString(), QRect(InView(lower.topLeft()), InView(lower.bottomRight()))});
    }
    return list;
  };
  ExpectContrastInShots(view, u"pipeline-stage-second-lines"_s, places);
}

// An outdated preview shows its mark before "Preview Outdated", standing out as a mark in both
// themes; a fresh preview shows none.
TEST_F(PipelineDesigner, AnOutdatedPreviewShowsItsMarkBeforeItsStatusInBothThemes)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  ASSERT_TRUE(Preview());
  TPipelinePreviewPane* output = Frame()->OutputPreview();
  QLabel* mark = output->OutdatedMark();
  ASSERT_TRUE(mark);
  EXPECT_TRUE(mark->isHidden());
  TypeStage(0, u"{ status: 'no such status' }"_s);
  ASSERT_EQ(output->StatusText(), u"Preview Outdated"_s);
  ASSERT_FALSE(mark->isHidden());
  const auto* status = output->findChild<QWidget*>(u"laPreviewStatus"_s);
  ASSERT_TRUE(status);
  const QString folder = TestOutputFolder(u"completion"_s);
  DrawInBothThemes([&](bool dark) {
    QCoreApplication::processEvents();
    const QImage shot = output->grab().toImage();
    shot.save(folder + (dark ? u"/pipeline-preview-outdated-dark.png"_s : u"/pipeline-preview-outdated-light.png"_s));
    const QRect area(mark->mapTo(output, QPoint(0, 0)), mark->size());
    EXPECT_FALSE(mark->pixmap().isNull());
    // The icon theme's information picture is a mid blue: it reads 3:1 on the dark status line
    // and about 2.7:1 on the light one, where "Preview Outdated" beside it says what it means.
    EXPECT_GE(AreaContrast(shot, area), dark ? MarkContrastMinimum : 2.5) << (dark ? "dark" : "light");
    EXPECT_LE(area.right(), status->mapTo(output, QPoint(0, 0)).x()) << "before the text";
    return shot;
  });
  ASSERT_TRUE(Preview());
  EXPECT_TRUE(mark->isHidden());
}

// The designer gives the core library's diagram the theme on, its nodes' "Preview" button and
// the designer's font, and the theme again when it switches; a node's "Preview" button answers
// only while the button is given.
TEST_F(PipelineDesigner, TheDiagramTakesTheThemeThePreviewButtonAndTheFontOfTheDesigner)
{
  const Engine::TPipelineDiagramLook look = Engine::PipelineDiagramLook(PipelineService().get());
  EXPECT_EQ(look.DarkMode, std::optional<bool>(IsDarkTheme()));
  EXPECT_TRUE(look.HasPreviewControl);
  ASSERT_TRUE(look.Font);
  EXPECT_EQ(look.Font->family(), Frame()->font().family());
  DrawInBothThemes([this](bool dark) {
    QCoreApplication::processEvents();
    EXPECT_EQ(Engine::PipelineDiagramLook(PipelineService().get()).DarkMode, std::optional<bool>(dark));
    return QImage();
  });

  // Without the button a click where it would be selects the stage and previews nothing; with it
  // the Output's button previews the pipeline.
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  QSignalSpy finished(Frame(), &TAggregationPipelineDesignFrame::PreviewFinished);
  CCDeverir->aggregationPipelineFormSetDiagramHasPreviewControl(Frame()->FormServiceHandle(), false);
  ClickDiagram(Layout().Nodes.at(1).Preview.center());
  ASSERT_TRUE(WaitUntil([this] { return Frame()->CurrentSelection() == 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(finished.count(), 0);
  CCDeverir->aggregationPipelineFormSetDiagramHasPreviewControl(Frame()->FormServiceHandle(), true);
  ClickDiagram(Layout().Nodes.back().Preview.center());
  EXPECT_TRUE(finished.count() > 0 || finished.wait(30000));
}

TEST_F(PipelineDesigner, PreviewAllWithNoNodeSelectedShowsThePipelinesOutput)
{
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionNone);
  ASSERT_TRUE(Preview());
  EXPECT_EQ(Frame()->CurrentSelection(), TAggregationPipelineDesignFrame::SelectionOutput);
  EXPECT_GT(Rows(Frame()->ResultPreview()), 0);
}

// Each node's lower area names each of its previews once: the output's title stands above its
// preview, which repeats it not.
TEST_F(PipelineDesigner, TheLowerAreaNamesEachPreviewOnce)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  ASSERT_TRUE(Preview());
  const auto shown = [this](const QString& text) {
    int count = 0;
    for (const QLabel* label : Frame()->findChildren<QLabel*>()) {
      const auto* elided = qobject_cast<const TElidedLabel*>(label);
      count += label->isVisible() && (elided ? elided->FullText() : label->text()) == text;
    }
    return count;
  };
  struct TCase {
    int Selection;
    int Inputs;
    int Outputs;
  };
  for (const TCase& item : {TCase{TAggregationPipelineDesignFrame::SelectionOutput, 0, 1}, TCase{0, 1, 1}}) {
    SCOPED_TRACE(item.Selection);
    Frame()->Select(item.Selection);
    EXPECT_EQ(shown(u"Input Preview"_s), item.Inputs);
    EXPECT_EQ(shown(u"Output Preview"_s), item.Outputs);
  }
}

TEST_F(PipelineDesigner, EditingAStageChangesItsPreviewAndAStageThatDoesNotReadIsNamed)
{
  ASSERT_TRUE(Preview());
  QSignalSpy changed(FForm.get(), &TAggregationPipelineMONGODBForm::ControlChange);
  TypeStage(0, u"{ status: 'no such status' }"_s);
  EXPECT_GE(changed.count(), 1);
  EXPECT_TRUE(FForm->windowTitle().startsWith(u"* "_s) || !FForm->CanClose());
  EXPECT_EQ(Frame()->OutputPreview()->StatusText(), u"Preview Outdated"_s);
  EXPECT_TRUE(Frame()->ParseErrorLabel()->text().isEmpty());
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  EXPECT_EQ(Rows(Frame()->OutputPreview()), 0);
  EXPECT_EQ(Frame()->OutputPreview()->RecordText(), u"No Documents"_s);
  EXPECT_EQ(Frame()->OutputPreview()->StatusText(), u"No Documents"_s);

  // A text that does not read: its place is named, and the previews from it on show the error.
  TypeStage(0, u"{ status: "_s);
  const QString error = Frame()->ParseErrorLabel()->text();
  EXPECT_TRUE(error.contains(u"line 1"_s) && error.contains(u"column"_s)) << error.toStdString();
  EXPECT_TRUE(DiagramRows().at(1).endsWith(u"(Error)"_s));
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  EXPECT_EQ(Frame()->OutputPreview()->Shown(), TPipelinePreviewPane::psMessage);
  EXPECT_EQ(Frame()->OutputPreview()->Message(), error);
  Frame()->Select(1);
  EXPECT_EQ(Frame()->InputPreview()->Message(), error);
  EXPECT_EQ(Frame()->OutputPreview()->Shown(), TPipelinePreviewPane::psNothing);
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionOutput);
  EXPECT_EQ(Frame()->ResultPreview()->Shown(), TPipelinePreviewPane::psNothing);

  // Another operator keeps the text and reads it as that operator's argument.
  TypeStage(0, u"2"_s);
  Frame()->OperatorCombo()->setCurrentText(u"$limit"_s);
  Frame()->OperatorCombo()->lineEdit()->editingFinished();
  EXPECT_EQ(DiagramRows().at(1), u"Stage 1 - $limit"_s);
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  EXPECT_EQ(Rows(Frame()->OutputPreview()), 2);
}

// A collection file that does not read fails the sample: its message shows beside the source
// and again where the documents would enter the first stage, whichever node was selected when
// the preview ran; the first stage's output and every later stage show nothing.
TEST_F(PipelineDesigner, AFailedSampleShowsItsMessageBesideTheSourceAndAtTheFirstStagesInput)
{
  {
    QFile write(FFolder.filePath(u"documents/orders.json"_s));
    ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
    write.write("[{\"_id\": 1, \"status\": ");
  }
  for (const int selected : {int(TAggregationPipelineDesignFrame::SelectionSource), 1}) {
    SCOPED_TRACE(selected);
    Frame()->Select(selected);
    ASSERT_TRUE(Preview());
    Frame()->Select(TAggregationPipelineDesignFrame::SelectionSource);
    ASSERT_EQ(Frame()->SourcePreview()->Shown(), TPipelinePreviewPane::psMessage);
    const QString message = Frame()->SourcePreview()->Message();
    EXPECT_FALSE(message.isEmpty());
    Frame()->Select(0);
    EXPECT_EQ(Frame()->InputPreview()->Shown(), TPipelinePreviewPane::psMessage);
    EXPECT_EQ(Frame()->InputPreview()->Message(), message);
    EXPECT_EQ(Frame()->OutputPreview()->Shown(), TPipelinePreviewPane::psNothing);
    Frame()->Select(1);
    EXPECT_EQ(Frame()->InputPreview()->Shown(), TPipelinePreviewPane::psNothing);
    EXPECT_EQ(Frame()->OutputPreview()->Shown(), TPipelinePreviewPane::psNothing);
  }
}

TEST_F(PipelineDesigner, StagesAreAddedDeletedMovedAndSwitchedOff)
{
  Frame()->Select(2);
  Frame()->AddStage(u"$limit"_s, u"3"_s);
  EXPECT_EQ(DiagramRows().mid(1, 4), (QStringList{u"Stage 1 - $match"_s, u"Stage 2 - $unwind"_s,
                                                  u"Stage 3 - $project"_s, u"Stage 4 - $limit"_s}));
  EXPECT_EQ(Frame()->CurrentSelection(), 3);
  Frame()->MoveStage(3, 0);
  EXPECT_EQ(DiagramRows().at(1), u"Stage 1 - $limit"_s);
  EXPECT_TRUE(WaitUntil([this] { return Frame()->CurrentSelection() == 0; })) << "the order-changed report selects it";
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  EXPECT_EQ(Rows(Frame()->OutputPreview()), 3);

  // Switched off, the stage shows nothing and its documents pass unchanged.
  Frame()->SetStageEnabled(0, false);
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  EXPECT_EQ(Frame()->InputPreview()->Shown(), TPipelinePreviewPane::psNothing) << "it takes no documents in";
  EXPECT_EQ(Frame()->OutputPreview()->Shown(), TPipelinePreviewPane::psNothing);
  Frame()->Select(1);
  EXPECT_GT(Rows(Frame()->InputPreview()), 3) << "the next stage reads the whole sample";

  // Deleting asks first; Cancel keeps the stage, Delete removes it; the source is no stage.
  Answer(u"Are you sure to delete Stage 1?"_s, mrCancel);
  Frame()->DeleteStage(0);
  EXPECT_EQ(Frame()->StageCount(), 4);
  Answer({}, mrOk);
  Frame()->DeleteStage(0);
  EXPECT_EQ(Frame()->StageCount(), 3);
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionSource);
  Frame()->DeleteStage(Frame()->CurrentSelection());
  EXPECT_EQ(Frame()->StageCount(), 3);
}

TEST_F(PipelineDesigner, TheDiagramSelectsAddsMovesSwitchesAndDeletesStagesThroughTheCoreLibrarysReports)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  ASSERT_TRUE(Frame()->DiagramView());
  QSignalSpy changed(Frame(), &TAggregationPipelineDesignFrame::ControlChange);
  struct TCase {
    int Code;
    QString Title;
  };
  for (const TCase& each : {TCase{1, u"Stage 2 - $unwind"_s}, TCase{-1, u"Source"_s}, TCase{-2, u"Output Preview"_s}}) {
    ClickDiagram(NodeCentre(each.Code));
    EXPECT_TRUE(WaitUntil([&] { return Frame()->CurrentSelection() == each.Code; })) << each.Code;
    EXPECT_EQ(Frame()->TitleLabel()->text(), each.Title);
  }
  EXPECT_EQ(changed.count(), 0) << "selecting changes nothing";

  // The "Preview" button on the node under the mouse previews the pipeline up to that node.
  QSignalSpy finished(Frame(), &TAggregationPipelineDesignFrame::PreviewFinished);
  ClickDiagram(Layout().Nodes.back().Preview.center());
  ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
  EXPECT_EQ(Frame()->CurrentSelection(), -2);
  EXPECT_GT(Rows(Frame()->ResultPreview()), 0);

  // "+" between the first two stages: a new $match there, selected, later stages renumbered.
  ClickDiagram(Layout().Plus.at(1).center());
  ASSERT_TRUE(WaitUntil([this] { return Frame()->CurrentSelection() == 1; }));
  EXPECT_EQ(DiagramRows().mid(1, 4), (QStringList{u"Stage 1 - $match"_s, u"Stage 2 - $match"_s,
                                                  u"Stage 3 - $unwind"_s, u"Stage 4 - $project"_s}));
  EXPECT_EQ(Frame()->TitleLabel()->text(), u"Stage 2 - $match"_s);
  EXPECT_TRUE(WaitUntil([&] { return changed.count() > 0; }));

  // Dragging the last stage in front of the first moves it there and selects it.
  QWidget* view = Frame()->DiagramView()->viewport();
  const QPoint from = InView(NodeCentre(3));
  const QPoint to = InView(QPointF(Layout().Nodes.at(1).Box.left() + 4, NodeCentre(3).y()));
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  for (const QPoint& at : {from - QPoint(20, 0), to}) {
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &move);
  }
  QTest::mouseRelease(view, Qt::LeftButton, {}, to);
  EXPECT_EQ(DiagramRows().at(1), u"Stage 1 - $project"_s);
  EXPECT_TRUE(WaitUntil([this] { return Frame()->CurrentSelection() == 0; }));

  // The switch in a stage's box turns it off and on.
  ClickDiagram(Layout().Nodes.at(2).Switch.center());
  EXPECT_FALSE(PipelineService()->StageSummaries().at(1).Enabled);
  ClickDiagram(Layout().Nodes.at(2).Switch.center());
  EXPECT_TRUE(PipelineService()->StageSummaries().at(1).Enabled);

  // The right button offers Delete over a stage only; it asks first.
  ClickDiagram(NodeCentre(-1), Qt::RightButton);
  ASSERT_TRUE(WaitUntil([this] { return Frame()->DiagramMenu()->isVisible(); }));
  EXPECT_FALSE(Frame()->DeleteStageAction()->isEnabled()) << "the source is no stage";
  Frame()->DiagramMenu()->hide();
  ClickDiagram(NodeCentre(2), Qt::RightButton);
  ASSERT_TRUE(WaitUntil([this] { return Frame()->DiagramMenu()->isVisible(); }));
  EXPECT_TRUE(Frame()->DeleteStageAction()->isEnabled());
  EXPECT_EQ(Frame()->DeleteStageAction()->data().toInt(), 2);
  Frame()->DiagramMenu()->hide();
  Answer(u"Are you sure to delete Stage 3?"_s, mrOk);
  Frame()->DeleteStageAction()->trigger();
  EXPECT_EQ(Frame()->StageCount(), 3);

  // The Delete key deletes the selected stage; with the source selected it deletes nothing.
  ClickDiagram(NodeCentre(-1));
  ASSERT_TRUE(WaitUntil([this] { return Frame()->CurrentSelection() == -1; }));
  QTest::keyClick(view, Qt::Key_Delete);
  QCoreApplication::processEvents();
  EXPECT_EQ(Frame()->StageCount(), 3);
  ClickDiagram(NodeCentre(0));
  ASSERT_TRUE(WaitUntil([this] { return Frame()->CurrentSelection() == 0; }));
  for (int left = 2; left >= 1; --left) {
    Answer({}, mrOk);
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_TRUE(WaitUntil([&] { return Frame()->StageCount() == left; })) << left;
  }
  // The only stage stays: neither the key nor the menu deletes it.
  QTest::keyClick(view, Qt::Key_Delete);
  QCoreApplication::processEvents();
  EXPECT_EQ(Frame()->StageCount(), 1);
  ClickDiagram(NodeCentre(0), Qt::RightButton);
  ASSERT_TRUE(WaitUntil([this] { return Frame()->DiagramMenu()->isVisible(); }));
  EXPECT_FALSE(Frame()->DeleteStageAction()->isEnabled());
  Frame()->DiagramMenu()->hide();
}

TEST_F(PipelineDesigner, AStagesPreviewReportShowsAtOnceFromACopyOfItsRecord)
{
  ASSERT_TRUE(Preview());
  Frame()->Select(1);
  ASSERT_EQ(Frame()->OutputPreview()->Shown(), TPipelinePreviewPane::psDataset);
  const TDeverirHandle formObject = CCDeverir->obtainFormServiceCMFormRef(Frame()->FormServiceHandle());
  // Posted from another thread with a record whose text is overwritten once the post returns.
  std::thread([formObject] {
    std::string text = "the stage failed";
    struct {
      int32_t Index;
      int32_t Reserved;
      const char* Message;
    } record{1, 0, text.c_str()};
    CONotificationCenter->postNotification(u"CMAggregationPipelineFormPreviewStageCompleted"_s, formObject, &record);
    text.assign(text.size(), 'x');
  }).join();
  EXPECT_TRUE(WaitUntil([this] { return Frame()->OutputPreview()->Shown() == TPipelinePreviewPane::psMessage; }));
  EXPECT_EQ(Frame()->OutputPreview()->Message(), u"the stage failed"_s);
}

TEST_F(PipelineDesigner, ChangedSampleOptionsAreConfirmedBeforeAPreview)
{
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionSource);
  const QString confirmed = Frame()->SampleSizeEdit()->text();
  Frame()->SampleSizeEdit()->setText(u"5"_s);
  Frame()->SampleSizeEdit()->textEdited(u"5"_s);

  QSignalSpy started(Frame(), &TAggregationPipelineDesignFrame::PreviewStarted);
  Answer(u"Apply new preview options?"_s, mrCancel);
  Frame()->PreviewExecute();
  EXPECT_EQ(started.count(), 0) << "Cancel starts nothing";

  Answer(u"Apply new preview options?"_s, mrNo);
  ASSERT_TRUE(Preview());
  EXPECT_EQ(Frame()->SampleSizeEdit()->text(), confirmed) << "Discard puts the confirmed size back";
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionSource);
  EXPECT_GT(Rows(Frame()->SourcePreview()), 5);

  Frame()->SampleSizeEdit()->setText(u"5"_s);
  Frame()->SampleSizeEdit()->textEdited(u"5"_s);
  Answer(u"Apply new preview options?"_s, mrYes);
  ASSERT_TRUE(Preview());
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionSource);
  EXPECT_EQ(Rows(Frame()->SourcePreview()), 5);
  QSignalSpy again(Frame(), &TAggregationPipelineDesignFrame::PreviewStarted);
  ASSERT_TRUE(Preview()) << "unchanged options ask nothing";

  Frame()->SampleModeCombo()->setCurrentIndex(0);
  Frame()->SampleModeCombo()->activated(0);
  EXPECT_FALSE(Frame()->SampleSizeEdit()->isEnabled()) << "all documents take no size";
}

// A preview read from a sample that may not hold the whole collection says so beside its
// counts; one that read every document (All, or a sample larger than the collection) does not.
TEST_F(PipelineDesigner, ARecordTextSaysWhenItCountsASampleOfTheInput)
{
  const auto preview = [this](int mode, const QString& size) {
    Frame()->SampleModeCombo()->setCurrentIndex(mode);
    Frame()->SampleModeCombo()->activated(mode);
    Frame()->SampleSizeEdit()->setText(size);
    Frame()->SampleSizeEdit()->textEdited(size);
    Answer({}, mrYes);
    EXPECT_TRUE(Preview());
    Frame()->Select(0);
  };
  preview(1, u"5"_s);
  const int64_t kept = Rows(Frame()->OutputPreview());
  EXPECT_EQ(Frame()->InputPreview()->RecordText(), u"Document 1 of 5 (a sample of the first 5 input documents)"_s);
  EXPECT_EQ(Frame()->OutputPreview()->StatusText(),
            kept > 0 ? u"Document 1 of %1 (a sample of the first 5 input documents)"_s.arg(kept) : u"No Documents"_s);
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionOutput);
  EXPECT_TRUE(Frame()->ResultPreview()->RecordText().endsWith(u"(a sample of the first 5 input documents)"_s) ||
              Frame()->ResultPreview()->RecordText() == u"No Documents"_s);

  preview(2, u"5"_s);
  EXPECT_EQ(Frame()->InputPreview()->RecordText(), u"Document 1 of 5 (a sample of 5 input documents at random)"_s);

  preview(1, u"100000"_s);
  const QString whole = Frame()->InputPreview()->RecordText();
  EXPECT_TRUE(whole.startsWith(u"Document 1 of "_s) && !whole.contains(u"sample"_s)) << whole.toStdString();
  preview(0, u"5"_s);
  EXPECT_FALSE(Frame()->InputPreview()->RecordText().contains(u"sample"_s));
}

TEST_F(PipelineDesigner, StopRightAfterPreviewEndsItAsStoppedAndTheNextPreviewRunsInFull)
{
  // The Stop comes before the worker has reached the core library, which begins a preview by
  // clearing its stop request.
  QSignalSpy finished(Frame(), &TAggregationPipelineDesignFrame::PreviewFinished);
  FForm->PreviewAllAction()->trigger();
  ASSERT_TRUE(FForm->StopAction()->isEnabled());
  FForm->StopAction()->trigger();
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_FALSE(Frame()->IsProcessing());
  EXPECT_TRUE(FForm->PreviewAllAction()->isEnabled());

  Frame()->Select(TAggregationPipelineDesignFrame::SelectionSource);
  EXPECT_EQ(Frame()->SourcePreview()->Shown(), TPipelinePreviewPane::psMessage);
  EXPECT_EQ(Frame()->SourcePreview()->Message(), u"The preview was stopped."_s);
  Frame()->Select(0);
  EXPECT_NE(Frame()->InputPreview()->Shown(), TPipelinePreviewPane::psDataset);
  EXPECT_NE(Frame()->OutputPreview()->Shown(), TPipelinePreviewPane::psDataset);
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionOutput);
  EXPECT_NE(Frame()->ResultPreview()->Shown(), TPipelinePreviewPane::psDataset) << "a stopped preview shows no documents";

  // A Stop while nothing runs is no Stop for the next preview.
  Frame()->StopPreview();
  ASSERT_TRUE(Preview());
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionOutput);
  EXPECT_GT(Rows(Frame()->ResultPreview()), 0);
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionSource);
  EXPECT_GT(Rows(Frame()->SourcePreview()), 0);
}

TEST_F(PipelineDesigner, WhileAPreviewRunsTheNodesItHasStillToReachTurnAndTheyRestWhenItEndsOrStops)
{
  FForm->show();
  const TDeverirHandle formObject = CCDeverir->obtainFormServiceCMFormRef(Frame()->FormServiceHandle());
  const auto* service = PipelineService().get();
  const auto diagram = [this] { return Frame()->DiagramView()->grab().toImage(); };
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "run through");
    TPreviewGate gate(formObject);
    QSignalSpy finished(Frame(), &TAggregationPipelineDesignFrame::PreviewFinished);
    Frame()->PreviewExecute();
    // The worker waits in its report of the sample: the stages and the output are still to come.
    ASSERT_TRUE(WaitUntil([&] { return gate.Reached() && Engine::PipelineDiagramAnimating(service); }));
    for (const Engine::TPipelineDiagramNode& node : Layout().Nodes)
      EXPECT_EQ(node.PreviewPending, node.Code != Engine::PipelineDiagramCode::Source) << node.Code;
    const QImage turning = diagram();
    EXPECT_TRUE(WaitUntil([&] { return diagram() != turning; })) << "the rings turn";

    if (stop)
      FForm->StopAction()->trigger();
    gate.Open();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(Engine::PipelineDiagramAnimating(service)) << "no timer left running";
    for (const Engine::TPipelineDiagramNode& node : Layout().Nodes)
      EXPECT_FALSE(node.PreviewPending) << node.Code;
    if (stop) {
      Frame()->Select(TAggregationPipelineDesignFrame::SelectionOutput);
      EXPECT_NE(Frame()->ResultPreview()->Shown(), TPipelinePreviewPane::psDataset);
    }
  }
}

TEST_F(PipelineDesigner, ThePreviewEndsWithTheCoreLibrarysReportOfItsEnd)
{
  ASSERT_TRUE(Preview());
  TypeStage(0, u"{}"_s);
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionOutput);
  ASSERT_TRUE(Frame()->ResultPreview()->IsOutdated()) << "an edited stage leaves the output outdated";

  // A preview the core library runs for the form without the window's worker is followed too.
  QSignalSpy finished(Frame(), &TAggregationPipelineDesignFrame::PreviewFinished);
  std::thread([this] { CCDeverir->aggregationPipelineFormPreview(Frame()->FormServiceHandle(), false, -2); }).join();
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_FALSE(Frame()->IsProcessing());
  EXPECT_TRUE(FForm->PreviewAllAction()->isEnabled());
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionOutput);
  EXPECT_GT(Rows(Frame()->ResultPreview()), 0);
  EXPECT_FALSE(Frame()->ResultPreview()->IsOutdated());
}

TEST_F(PipelineDesigner, AnExportedScriptReadsBackInUtf8AndMarkedUtf16AndABrokenOrUnreadableOneChangesNothing)
{
  const QString exported = FFolder.filePath(u"exported.js"_s);
  ASSERT_TRUE(FForm->ExportScriptFile(exported));
  QFile file(exported);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray script = file.readAll();
  EXPECT_TRUE(script.startsWith("db.getCollection(\"orders\").aggregate(")) << script.constData();
  FForm->Pages()->setCurrentIndex(1);
  EXPECT_EQ(FForm->ScriptPreview()->toPlainText().toUtf8(), script);
  EXPECT_TRUE(FForm->ExportQueryAction()->isVisible());
  EXPECT_FALSE(FForm->ImportQueryAction()->isVisible());

  const QString text = QString::fromUtf8(script);
  struct TCase {
    const char* Name;
    QStringConverter::Encoding Encoding;
  };
  for (const TCase& each : {TCase{"utf8.js", QStringConverter::Utf8}, TCase{"utf16le.js", QStringConverter::Utf16LE},
                            TCase{"utf16be.js", QStringConverter::Utf16BE}}) {
    SCOPED_TRACE(each.Name);
    QStringEncoder encoder(each.Encoding, QStringConverter::Flag::WriteBom);
    const QString path = WriteScript(QString::fromLatin1(each.Name), encoder.encode(text));
    Answer(u"3 stage(s) found in script. Insert to or replace the pipeline?"_s, mrNo);
    ASSERT_TRUE(FForm->ImportScriptFile(path));
    EXPECT_EQ(FForm->Pages()->currentIndex(), 0) << "the import shows the pipeline";
    EXPECT_EQ(Frame()->StageCount(), 3);
    EXPECT_EQ(CCDeverir->aggregationPipelineFormObtainMQL(FForm->CSFormHandle()), text);
  }
  Answer({}, mrYes);
  ASSERT_TRUE(FForm->ImportScriptFile(exported));
  EXPECT_EQ(Frame()->StageCount(), 6) << "inserting adds the script's stages";
  Answer({}, mrCancel);
  ASSERT_TRUE(FForm->ImportScriptFile(exported));
  EXPECT_EQ(Frame()->StageCount(), 6);

  // A broken script is named with its file, line and column, and the pipeline stays.
  const QString broken = WriteScript(u"broken.js"_s, "db.getCollection(\"orders\").aggregate([\n  { $match: { a: } }\n])");
  FBoxes.clear();
  EXPECT_FALSE(FForm->ImportScriptFile(broken));
  const QString shown = FBoxes.value(0);
  EXPECT_TRUE(shown.contains(u"broken.js"_s) && shown.contains(u"line 2"_s) && shown.contains(u"column"_s))
    << shown.toStdString();
  EXPECT_EQ(Frame()->StageCount(), 6);

  // A file that cannot be read stops the import: nothing is read as an empty script.
  FBoxes.clear();
  EXPECT_FALSE(FForm->ImportScriptFile(FFolder.filePath(u"missing.js"_s)));
  EXPECT_TRUE(FBoxes.value(0).contains(u"missing.js"_s)) << FBoxes.value(0).toStdString();
  EXPECT_EQ(Frame()->StageCount(), 6);
}

// Through the facade the library gives a script file's pipeline as a script (none for a file that
// is not there), loads it in place of the designer's stages and tells a find() query from a
// pipeline; the texts and the file's name cross as UTF-8.
TEST_F(PipelineDesigner, TheLibraryReadsAPipelineScriptFileThroughTheFacade)
{
  const QString script = u"db.getCollection(\"commandes-\u00E9t\u00E9\").aggregate("
                         u"[{ $match: { statut: \"pr\u00EAt\" } }, { $limit: 2 }])"_s;
  const QString path = WriteScript(u"caf\u00E9.js"_s, script.toUtf8());
  const TDeverirHandle form = FForm->CSFormHandle();
  const QString read = CCDeverir->aggregationPipelineFormObtainMQLFromExternalPath(form, path);
  EXPECT_TRUE(read.contains(u"commandes-\u00E9t\u00E9"_s) && read.contains(u"pr\u00EAt"_s)) << read.toStdString();
  EXPECT_TRUE(CCDeverir->aggregationPipelineFormObtainMQLFromExternalPath(form, path + u".gone"_s).isEmpty());
  EXPECT_NE(CCDeverir->aggregationPipelineFormObtainMQL(form), read);
  CCDeverir->aggregationPipelineFormLoadFromExternalPath(form, path);
  EXPECT_EQ(CCDeverir->aggregationPipelineFormObtainMQL(form), read);
  EXPECT_EQ(CCDeverir->aggregationPipelineFormAssignAggregateBuilderInfo(form, u"db.orders.find({})"_s),
            AggregateBuilderAssignStatusFindDetected);
  EXPECT_EQ(CCDeverir->aggregationPipelineFormObtainMQL(form), read) << "a query is no pipeline to take in";
}

// The import's question names its insert button's count in the singular for one stage.
TEST_F(PipelineDesigner, TheImportsInsertButtonCountsItsStages)
{
  const std::pair<const char*, const char16_t*> cases[] = {
    {"db.getCollection(\"orders\").aggregate([{ $match: { status: \"shipped\" } }])", u"Insert 1 stage"},
    {"db.getCollection(\"orders\").aggregate([{ $match: { status: \"shipped\" } }, { $limit: 5 }])",
     u"Insert 2 stages"}};
  for (const auto& [script, caption] : cases) {
    QString shown;
    OnModalDialog<TWDialogForm>([&shown](TWDialogForm& box) {
      shown = box.btYes->text();
      box.done(mrCancel);
    });
    FForm->ImportScriptFile(WriteScript(u"one.js"_s, script));
    EXPECT_EQ(shown, QString::fromUtf16(caption));
  }
}

TEST_F(PipelineDesigner, TheScriptFileDialogsNameEachPatternOnce)
{
  QStringList exported;
  FForm->Pages()->setCurrentWidget(FForm->ScriptPreview());
  ReadNextFileDialogFilters(exported);
  FForm->ExportQueryAction()->trigger();
  ExpectEachPatternShownOnce(exported, "Export Query");
  EXPECT_EQ(exported, (QStringList{u"JavaScript file (*.js)"_s, u"All files (*)"_s}));

  QStringList imported;
  FForm->Pages()->setCurrentWidget(Frame());
  ReadNextFileDialogFilters(imported);
  FForm->ImportQueryAction()->trigger();
  EXPECT_EQ(imported, exported);
}

// The source collections, the sample modes and the stage operators are the core library's,
// read on a worker after the window opens: the boxes are empty until the window's events run,
// then list them while still showing the pipeline's collection and mode, nothing changed.
// "system." collections are listed only as the option ShowSystemItem says.
TEST_F(PipelineDesigner, TheSourceSampleAndOperatorChoicesComeFromTheCoreLibraryAfterTheWindowOpens)
{
  const QString documents = FFolder.filePath(u"documents"_s);
  ASSERT_TRUE(QFile::copy(documents + u"/orders.json"_s, documents + u"/returns.json"_s));
  {
    QFile system(documents + u"/system.profile.json"_s);
    ASSERT_TRUE(system.open(QIODevice::WriteOnly));
    system.write("[]");
  }
  const bool showSystem = std::exchange(DeverirOptions.ShowSystemItem, false);
  const auto restore = qScopeGuard([showSystem] { DeverirOptions.ShowSystemItem = showSystem; });
  const auto items = [](const QComboBox* box) {
    QStringList texts;
    for (int item = 0; item < box->count(); ++item)
      texts << box->itemText(item) +
                 (box->itemData(item).isValid() ? u'=' + box->itemData(item).toString() : QString());
    return texts;
  };
  TAggregationPipelineMONGODBForm form;
  TAggregationPipelineDesignFrame* frame = form.Frame();
  QSignalSpy lists(frame, &TAggregationPipelineDesignFrame::ChoiceListsLoaded);
  QString error;
  ASSERT_TRUE(form.PrepareShowDataSource(Service(), FSource, u"orders"_s, error)) << error.toStdString();
  EXPECT_EQ(frame->SourceCollectionCombo()->count(), 0);
  EXPECT_EQ(frame->SampleModeCombo()->count(), 0);
  EXPECT_EQ(frame->OperatorCombo()->count(), 0);
  EXPECT_EQ(frame->SourceCollectionCombo()->currentText(), u"orders"_s);
  ASSERT_TRUE(lists.wait(20000));

  EXPECT_EQ(items(frame->SourceCollectionCombo()), (QStringList{u"orders"_s, u"returns"_s}));
  EXPECT_EQ(items(frame->SampleModeCombo()),
            (QStringList{u"All Documents=0"_s, u"First Documents=1"_s, u"Random Documents=2"_s}));
  EXPECT_EQ(items(frame->OperatorCombo()), Engine::Docs::PipelineStageOperators());
  TCMAggregationPipeline_MONGODB pipeline;
  pipeline.setCCHandle(frame->PipelineHandle());
  int mode = -1;
  {
    const TCMReadAccess access(pipeline);
    mode = int(pipeline.GetSampleMode());
  }
  EXPECT_EQ(frame->SampleModeCombo()->currentData().toInt(), mode);
  EXPECT_EQ(frame->SampleSizeEdit()->isEnabled(), mode != 0);
  EXPECT_EQ(frame->SourceCollectionCombo()->currentText(), u"orders"_s);
  EXPECT_TRUE(form.CanClose()) << "listing changes nothing";

  // A stage shows its operator among them.
  frame->Select(0);
  EXPECT_EQ(frame->OperatorCombo()->currentText(), u"$match"_s);

  // Asked twice at once (the window prepared again), the names are listed once.
  DeverirOptions.ShowSystemItem = true;
  for (int twice = 0; twice < 2; ++twice)
    DeverirThreadCenter->StartThread(frame->ObtainMiscProc(form.CSFormHandle()));
  ASSERT_TRUE(lists.wait(20000));
  EXPECT_EQ(items(frame->SourceCollectionCombo()), (QStringList{u"orders"_s, u"returns"_s, u"system.profile"_s}));
  EXPECT_EQ(frame->SourceCollectionCombo()->currentText(), u"orders"_s);
  EXPECT_TRUE(form.CanClose());
}

// With nothing to show neither the guide nor the lower area shows; nothing selected brings the
// guide back, and a node its lower area.
TEST_F(PipelineDesigner, NothingToShowHidesTheGuideAndTheLowerArea)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  QWidget* guide = Frame()->findChild<QWidget*>(u"plTutorial"_s);
  ASSERT_TRUE(guide);
  struct TStep {
    int Code;
    bool Guide;
    bool Lower;
  };
  for (const TStep& step : {TStep{TAggregationPipelineDesignFrame::SelectionNothing, false, false},
                            TStep{TAggregationPipelineDesignFrame::SelectionNone, true, true},
                            TStep{TAggregationPipelineDesignFrame::SelectionNothing, false, false},
                            TStep{TAggregationPipelineDesignFrame::SelectionSource, false, true}}) {
    Frame()->Select(step.Code);
    EXPECT_EQ(Frame()->CurrentSelection(), step.Code);
    EXPECT_EQ(guide->isVisible(), step.Guide) << step.Code;
    EXPECT_EQ(Frame()->LowerArea()->isVisible(), step.Lower) << step.Code;
  }
}

// Another pipeline's collection and stages replace what the window edits, which then has
// something to save and previews them; a nil pipeline changes nothing.
TEST_F(PipelineDesigner, AnotherPipelinesContentReplacesTheEditedOneAndANilOneChangesNothing)
{
  const QStringList rows = DiagramRows();
  QSignalSpy changes(Frame(), &TAggregationPipelineDesignFrame::ControlChange);
  Frame()->updatePipelineObject(0, false);
  EXPECT_EQ(DiagramRows(), rows);
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_TRUE(FForm->CanClose());

  TAggregationPipelineMONGODBForm other;
  QString error;
  ASSERT_TRUE(other.PrepareShowDataSource(Service(), FSource, {}, error)) << error.toStdString();
  other.Frame()->SourceCollectionCombo()->setCurrentText(u"orders"_s);
  other.Frame()->AddStage(u"$limit"_s, u"2"_s);
  other.Frame()->AddStage(u"$skip"_s, u"1"_s);
  Frame()->Select(2);
  Frame()->updatePipelineObject(other.PipelineFileHandle(), false);
  EXPECT_EQ(Frame()->PipelineHandle(), FForm->PipelineFileHandle()) << "the window keeps its own pipeline";
  EXPECT_EQ(DiagramRows(),
            (QStringList{u"Source: orders"_s, u"Stage 1 - $limit"_s, u"Stage 2 - $skip"_s, u"Output"_s}));
  EXPECT_EQ(StageMQL(*Frame(), 1), u"1"_s);
  EXPECT_EQ(Frame()->CurrentSelection(), 1) << "the stage selected is gone: the last one shows";
  EXPECT_FALSE(changes.isEmpty());
  EXPECT_FALSE(FForm->CanClose());
  ASSERT_TRUE(Preview());
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionOutput);
  EXPECT_EQ(Rows(Frame()->ResultPreview()), 1);
}

// Ctrl+S saves the pipeline into the data source from wherever the keyboard is in the window,
// here the stage's text; Ctrl+Shift+S asks the name of a copy: a name taken is refused, and a
// further pipeline of a tree with nodes needs a join, which the window alone cannot ask, so the
// core library's box names it and nothing is added.
TEST_F(PipelineDesigner, CtrlSSavesFromTheStagesTextAndCtrlShiftSAsksTheCopysName)
{
  const auto tree = [this] {
    return Engine::FindChartsWorkspaceService(Service())->DataSourceDefinition(FSource)->Nodes;
  };
  FForm->show();
  FForm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
  Frame()->Select(2);
  Frame()->ShowEditorExecute();
  QWidget* text = StageText();
  ASSERT_TRUE(text);
  text->setFocus();
  ASSERT_TRUE(WaitUntil([text] { return text->hasFocus(); }));
  StageText()->setPlainText(u"{ path: '$lines', preserveNullAndEmptyArrays: true }"_s);
  ASSERT_FALSE(FForm->CanClose());
  QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(FForm->CanClose()) << FBoxes.join(u'|').toStdString();
  EXPECT_TRUE(tree().at(0).Stages.contains("preserveNullAndEmptyArrays")) << tree().at(0).Stages.toStdString();
  EXPECT_EQ(StageText()->toPlainText(), u"{ path: '$lines', preserveNullAndEmptyArrays: true }"_s)
    << "the key is no text";

  QStringList asked;
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    asked << box.windowTitle() + u'|' + box.laMessage->text() + u'|' + box.edUserInput->text();
    box.edUserInput->setText(u"orders"_s);
    OnModalDialog<TWDialogForm>([&](TWDialogForm& again) {
      asked << again.windowTitle();
      again.edUserInput->setText(u"Open Orders"_s);
      again.btOK->click();
    });
    box.btOK->click();
  });
  FBoxes.clear();
  QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked.at(0), u"Save As|Aggregation Pipeline Name:|Aggregation Pipeline"_s);
  ASSERT_EQ(FBoxes.size(), 2) << FBoxes.join(u'|').toStdString();
  EXPECT_EQ(FBoxes.at(0), u"The aggregation pipeline name is either invalid or already exists."_s);
  EXPECT_TRUE(FBoxes.at(1).contains(u"\"Open Orders\" needs a join"_s)) << FBoxes.at(1).toStdString();
  EXPECT_EQ(tree().size(), 1u);
}

// In the data source designer, whose pipeline editor hides the designer's menu bar and Save,
// Ctrl+S saves as Save Pipeline does; Ctrl+Shift+S adds the edited pipeline as a further node
// under the name and join asked, and the node it was opened on stays as saved.
TEST_F(PipelineDesigner, InTheDataSourceDesignerCtrlSSavesAndCtrlShiftSAddsTheEditAsANewNode)
{
  const auto tree = [this] {
    return Engine::FindChartsWorkspaceService(Service())->DataSourceDefinition(FSource)->Nodes;
  };
  FWindow->resize(1400, 900);
  FWindow->show();
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  const auto edit = [designer](const QString& limit) -> QWidget* {
    if (!designer->OpenPipelineEditor(u"orders"_s)) {
      ADD_FAILURE() << "the pipeline editor does not open";
      return nullptr;
    }
    TAggregationPipelineDesignFrame* frame = designer->PipelineEditor()->Designer()->Frame();
    EXPECT_FALSE(designer->PipelineEditor()->Designer()->MainMenuBar()->isVisible());
    frame->Select(0);
    frame->AddStage(u"$limit"_s, limit);
    // The keyboard in the stage's value box, once it shows.
    QLineEdit* value = frame->StageValueEdit();
    return WaitUntil([value] {
      value->setFocus();
      return value->hasFocus();
    })
             ? value
             : nullptr;
  };
  // The data source is being edited from the first change until the edit is saved.
  const auto editing = [this] {
    TCMChartsDataSource wrapper;
    wrapper.setCCHandle(FSource);
    const TCMReadAccess access(wrapper);
    return wrapper.IsEditingEmbeddedForm();
  };
  QWidget* focused = edit(u"8765"_s);
  ASSERT_TRUE(focused);
  EXPECT_TRUE(editing());
  QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> closing(designer->PipelineEditor());
  QTest::keyClick(focused, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return closing.isNull(); })) << FBoxes.join(u'|').toStdString();
  EXPECT_FALSE(editing());
  ASSERT_EQ(tree().size(), 1u);
  EXPECT_TRUE(tree().at(0).Stages.contains("8765")) << tree().at(0).Stages.toStdString();

  focused = edit(u"4321"_s);
  ASSERT_TRUE(focused);
  closing = designer->PipelineEditor();
  // A cancelled name box ends the edit; the editor keeps its changes and the next change begins
  // the edit again.
  ASSERT_TRUE(editing());
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    EXPECT_EQ(box.windowTitle(), u"Save As"_s);
    box.btCancel->click();
  });
  QTest::keyClick(focused, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(editing());
  ASSERT_FALSE(closing.isNull());
  EXPECT_TRUE(closing->IsEditing());
  designer->PipelineEditor()->Designer()->Frame()->AddStage(u"$skip"_s, u"0"_s);
  EXPECT_TRUE(WaitUntil(editing));
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    EXPECT_EQ(box.windowTitle(), u"Save As"_s);
    box.edUserInput->setText(u"First Three"_s);
    OnModalDialog<TChartsJoinDialog>([&](TChartsJoinDialog& dialog) {
      dialog.SetJoin(ChartsDataSourceJoinTypeInner, {{u"_id"_s, u"="_s, u"_id"_s}});
      dialog.OkButton()->click();
    });
    box.btOK->click();
  });
  QTest::keyClick(focused, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(WaitUntil([&] { return closing.isNull(); })) << FBoxes.join(u'|').toStdString();
  const auto nodes = tree();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_TRUE(nodes.at(0).Stages.contains("8765") && !nodes.at(0).Stages.contains("4321"))
    << nodes.at(0).Stages.toStdString();
  EXPECT_EQ(nodes.at(1).Name, u"First Three"_s);
  EXPECT_TRUE(nodes.at(1).Stages.contains("4321")) << nodes.at(1).Stages.toStdString();
}

// The pipeline editor of the data source designer lists the workspace's parameters beside the
// designer; a parameter double-clicked goes into the pipeline's script.
// The workspace's parameters stand on the data source designer's "Parameter" page while the
// pipeline editor is open, and go into the stage's script from there.
TEST_F(PipelineDesigner, ThePipelineEditorListsTheWorkspacesParametersOnTheDesignersParameterPage)
{
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return PreviewShowsFields(designer); }));
  ASSERT_TRUE(designer->OpenPipelineEditor(u"orders"_s));
  TChartsDataSourceAggregationPipelineMONGODBForm* editor = designer->PipelineEditor();
  ASSERT_TRUE(editor);
  auto* parameters = qobject_cast<TChartsParameterPane*>(editor->ParameterPane());
  ASSERT_TRUE(parameters);
  EXPECT_TRUE(designer->ParameterPage()->isAncestorOf(parameters));
  EXPECT_FALSE(editor->isAncestorOf(parameters));
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->ParameterPage()));
  QTreeView* tree = parameters->ParameterTree()->VTree;
  ASSERT_TRUE(WaitUntil([tree] { return tree->isVisible() && tree->model()->rowCount() > 0; }));
  const auto node = ParameterNodeOf(tree->model()->index(0, 0));
  ASSERT_TRUE(node && !node->DragValue.isEmpty());
  const TQueryTextEditor* script = editor->Designer()->Frame()->ScriptEditor()->Editor();
  ASSERT_FALSE(script->Text().contains(node->DragValue));
  emit tree->doubleClicked(tree->model()->index(0, 0));
  EXPECT_TRUE(script->Text().contains(node->DragValue)) << script->Text().toStdString();
}

// The core library's request to edit a pipeline node (a double click on it in the join diagram)
// opens the pipeline editor on that node.
TEST_F(PipelineDesigner, TheCoreLibrarysRequestToEditAPipelineNodeOpensItsEditor)
{
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return PreviewShowsFields(designer); }));
  ASSERT_FALSE(designer->PipelineEditor());
  const QList<TDeverirHandle> nodes = JoinTreeNodesOfDataSource(FSource);
  ASSERT_EQ(nodes.size(), 1);
  TDeverirHandle cell = nodes.first();
  CONotificationCenter->postNotification(u"ChartsDataSourceEditPopWindow"_s, FSource, &cell);
  ASSERT_TRUE(WaitUntil([designer] { return designer->PipelineEditor() != nullptr; }));
  EXPECT_EQ(designer->PipelineEditor()->Designer()->Frame()->StageCount(), 3);
}

// The pipeline editor lays the script its designer hands out as the data source writes its
// pipelines, through the designer's form service asking the editor; a designer of its own leaves
// a script as it is, and a script that does not read comes back unchanged.
TEST_F(PipelineDesigner, ThePipelineEditorsDesignerLaysItsScriptOutAsTheDataSourceWritesIt)
{
  const QString compact = u"db.orders.aggregate([{$match:{qty:{$gt:1}}},{$limit:5}])"_s;
  const auto formattedBy = [&compact](TAggregationPipelineMONGODBForm& form) {
    const auto service =
      std::dynamic_pointer_cast<Engine::TPipelineFormService>(Engine::FindFormService(form.CSFormHandle()));
    EXPECT_TRUE(service);
    return service ? service->FormattedScript(compact) : QString();
  };
  EXPECT_EQ(formattedBy(*FForm), compact);

  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return PreviewShowsFields(designer); }));
  ASSERT_TRUE(designer->OpenPipelineEditor(u"orders"_s));
  TAggregationPipelineMONGODBForm* editorDesigner = designer->PipelineEditor()->Designer();
  const QString laidOut = formattedBy(*editorDesigner);
  EXPECT_TRUE(laidOut.startsWith(u"db.getCollection(\"orders\").aggregate([\n  "_s)) << laidOut.toStdString();
  EXPECT_TRUE(laidOut.contains(u"$gt: 1"_s) && laidOut.contains(u"$limit: 5"_s)) << laidOut.toStdString();
  EXPECT_TRUE(laidOut.endsWith(u"\n])"_s)) << laidOut.toStdString();
  const auto service =
    std::dynamic_pointer_cast<Engine::TPipelineFormService>(Engine::FindFormService(editorDesigner->CSFormHandle()));
  ASSERT_TRUE(service);
  EXPECT_EQ(service->FormattedScript(u"db.orders.aggregate([{$match:"_s), u"db.orders.aggregate([{$match:"_s);
  // The script page shows the pipeline so laid out.
  editorDesigner->Pages()->setCurrentWidget(editorDesigner->ScriptPreview());
  const QString shown = editorDesigner->ScriptPreview()->toPlainText();
  EXPECT_EQ(service->FormattedScript(shown), shown);
  EXPECT_TRUE(shown.startsWith(u"db.getCollection(\"orders\")"_s)) << shown.toStdString();
}

// The designer's Edit Connection on the folder row and its Refresh Data reach the pipeline editor
// open beside them: its previews read the documents the connection names now, through the stage
// as the user typed it.
TEST_F(PipelineDesigner, TheOpenPipelineEditorReadsTheNewFolderAfterEditConnectionAndRefreshData)
{
  const auto orders = [](int count) {
    QByteArray text = "[";
    for (int id = 1; id <= count; ++id)
      text += (id > 1 ? "," : "") + QByteArray(R"({"_id": )") + QByteArray::number(id) +
              (id % 2 ? R"(, "status": "open")" : R"(, "status": "shipped")") +
              R"(, "customer": {"name": "user"}, "lines": [{"product": "Pen", "quantity": 1}]})";
    return text + "]";
  };
  const QString other = FFolder.filePath(u"other"_s);
  ASSERT_TRUE(QDir().mkpath(other));
  const auto writeOrders = [&](int count) {
    QSaveFile file(other + u"/orders.json"_s);
    return file.open(QIODevice::WriteOnly) && file.write(orders(count)) > 0 && file.commit();
  };
  ASSERT_TRUE(writeOrders(5));

  FWindow->show();
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return PreviewShowsFields(designer); }));
  TAggregationPipelineDesignFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenPreviewedPipelineEditor(designer, frame));
  const int64_t sampled = Rows(frame->InputPreview());
  ASSERT_GT(sampled, 5);
  // The user's own filter, typed into the first stage.
  auto* text = qobject_cast<QPlainTextEdit*>(frame->ScriptEditor()->Editor()->Widget());
  ASSERT_TRUE(text);
  text->setFocus();
  text->selectAll();
  QTest::keyClicks(text, u"{ status: 'open' }"_s);
  const QString typed = text->toPlainText();

  // The workspace's row of the folder the data source reads, by its name: the tree may list a
  // project's connections as well.
  const QStandardItemModel* tree = designer->SourceModel();
  QModelIndex folderRow;
  for (int section = 0; section < tree->rowCount(); ++section)
    if (const QModelIndex workspace = tree->index(section, 0); workspace.data().toString() == u"Workspace"_s)
      for (int row = 0; row < tree->rowCount(workspace); ++row)
        if (tree->index(row, 0, workspace).data().toString() == u"Order Documents"_s)
          folderRow = tree->index(row, 0, workspace);
  ASSERT_TRUE(folderRow.isValid());
  ASSERT_NO_FATAL_FAILURE(EditConnectionPath(designer, folderRow, other));
  QString named;
  EXPECT_EQ(Engine::FindChartsWorkspaceService(Service())->PipelineSourceFolder(FSource, named), QString());
  EXPECT_EQ(named, other) << "the connection names the folder chosen";

  struct TRead {
    int64_t Input;
    int64_t Output;
  };
  const auto read = [frame] {
    frame->Select(0);
    return TRead{Rows(frame->InputPreview()), Rows(frame->OutputPreview())};
  };
  EXPECT_TRUE(WaitUntil([&] { return read().Input == 5 && read().Output == 3; }))
    << "the new folder's five orders, three open: " << read().Input << ", " << read().Output << " read from "
    << ReadFolder(frame).toStdString();
  EXPECT_EQ(text->toPlainText(), typed) << "the stage keeps what the user typed";
  EXPECT_TRUE(designer->PipelineEditor()->IsEditing());

  // Refresh Data reads the folder's documents as they are now.
  ASSERT_TRUE(writeOrders(9));
  ASSERT_TRUE(WaitUntil([designer] { return designer->InfoStatusPanel()->RefreshButton()->isEnabled(); }));
  QTest::mouseClick(designer->InfoStatusPanel()->RefreshButton(), Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return read().Input == 9 && read().Output == 5; }))
    << read().Input << ", " << read().Output << " read from " << ReadFolder(frame).toStdString();
  EXPECT_EQ(text->toPlainText(), typed);
}

// On a full-HD screen, at 1x and at twice the density (960 x 540 logical pixels), the pipeline
// editor opened in the data source designer leaves the source tree its first width at least, and
// its guide's pictures and texts stand whole in the area, the pictures scaled down to it. Run by
// FullHdScreenDialogs1x and FullHdScreenDialogs2x.
TEST_F(PipelineDesigner, OnAFullHdScreenTheEditorLeavesTheSourceTreeItsWidthAndItsGuideWhole)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen->geometry().size() * screen->devicePixelRatio() != QSize(1920, 1080))
    GTEST_SKIP() << "runs on the full-HD screen of the FullHdScreenDialogs runs";
  FWindow->resize(screen->availableGeometry().size());
  FWindow->show();
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return PreviewShowsFields(designer); }));
  const QTreeView* tree = designer->SourceTree();
  QCoreApplication::sendPostedEvents();
  const int before = tree->width();
  ASSERT_TRUE(designer->OpenPipelineEditor(u"orders"_s));
  TAggregationPipelineDesignFrame* frame = designer->PipelineEditor()->Designer()->Frame();
  ASSERT_TRUE(WaitUntil([frame] { return frame->isVisible(); }));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  // The tree may give the editor what it took beyond its first width (200) while widening to its
  // rows, never more: squeezed below it, its rows broke into a word a line.
  EXPECT_GE(tree->width(), std::min(before, 200)) << "the source tree squeezed from " << before << " to "
                                                  << tree->width();

  // The guide lays out to the room it has: nothing of its title or steps needs a sideways scroll,
  // its pictures show whole in the area at their own proportions, scaled down where it is low.
  const auto* area = frame->findChild<QScrollArea*>(u"sbTutorial"_s);
  const auto* title = frame->findChild<QLabel*>(u"laGuidelineTitle"_s);
  ASSERT_TRUE(area && title);
  const QRect seen = area->viewport()->rect();
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    const QString number = QString::number(step);
    const auto* picture = frame->findChild<QLabel*>(u"imgStep"_s + number);
    const auto* text = frame->findChild<QLabel*>(u"laStep"_s + number + u"Text"_s);
    ASSERT_TRUE(picture && text);
    ASSERT_TRUE(text->isVisible());
    const QSize natural = picture->pixmap().deviceIndependentSize().toSize(), drawn = picture->sizeHint();
    EXPECT_GE(picture->height(), drawn.height()) << "the picture is cut";
    EXPECT_LE(drawn.height(), natural.height());
    // Only pictures shrunk to their least (a quarter of their own height) leave the rest to a scroll.
    if (area->verticalScrollBar()->isVisible())
      EXPECT_EQ(drawn.height(), natural.height() / 4) << "the guide scrolls over pictures that could shrink";
    EXPECT_LE(std::abs(drawn.width() * natural.height() - natural.width() * drawn.height()), natural.height())
      << drawn.width() << "x" << drawn.height() << " for " << natural.width() << "x" << natural.height();
    const QRect place(picture->mapTo(area->viewport(), QPoint(0, 0)), drawn);
    EXPECT_TRUE(seen.contains(place)) << "the picture is cut at the area's edge: " << place.top() << "+"
                                      << place.height() << " in " << seen.height();
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the text is cut";
  }
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "the guide scrolls sideways";
  const QRect titleArea(title->mapTo(area->viewport(), QPoint(0, 0)), title->size());
  EXPECT_TRUE(seen.left() <= titleArea.left() && titleArea.right() <= seen.right()) << "the title is cut at the side";
  EXPECT_GE(title->height(), title->heightForWidth(title->width())) << "the title is cut";
  EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(u"steps"_s)) << "the title has no room for a word";
}

TEST_F(PipelineDesigner, SavedStagesReachTheDataSourceAndItsDesignerPreviewsTheirOutput)
{
  Answer({}, mrOk);
  Frame()->DeleteStage(2);
  QString error;
  ASSERT_TRUE(FForm->SaveToDataSource(error)) << error.toStdString();
  TAggregationPipelineMONGODBForm reopened;
  ASSERT_TRUE(reopened.PrepareShowDataSource(Service(), FSource, u"orders"_s, error)) << error.toStdString();
  EXPECT_EQ(reopened.Frame()->StageCount(), 2);

  // The data source designer previews the pipeline's output and opens the pipeline editor on
  // the pipeline node.
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return PreviewShowsFields(designer); })) << designer->ErrorBar()->Message().toStdString();
  const TCCDataset* dataset = designer->DataEditFrame()->CCDatasetForDisplay();
  EXPECT_EQ(dataset->FieldInfos().at(0).FieldName, u"_id"_s) << "without its $project the documents stay whole";
  ASSERT_TRUE(designer->OpenPipelineEditor(u"orders"_s));
  TChartsDataSourceAggregationPipelineMONGODBForm* editor = designer->PipelineEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->Designer()->Frame()->StageCount(), 2);
  EXPECT_FALSE(editor->ApplyButton()->isVisible());
  editor->Designer()->Frame()->Select(0);
  editor->Designer()->Frame()->AddStage(u"$limit"_s, u"1"_s);
  EXPECT_TRUE(editor->IsEditing());
  QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> closing(editor);
  ASSERT_TRUE(editor->ApplyChanges());
  EXPECT_TRUE(WaitUntil([&] { return closing.isNull(); }));
  ASSERT_TRUE(reopened.PrepareShowDataSource(Service(), FSource, u"orders"_s, error)) << error.toStdString();
  EXPECT_EQ(reopened.Frame()->StageCount(), 3);

  // The save on the worker is an edit of the tree like any other: undo takes the $limit back.
  const auto stages = [this] {
    return Engine::FindChartsWorkspaceService(Service())->DataSourceDefinition(FSource)->Nodes[0].Stages;
  };
  EXPECT_TRUE(stages().contains("$limit"));
  CCDeverir->chartsWorkspaceFormBeginUndoSession(Service());
  EXPECT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  CCDeverir->chartsWorkspaceFormEndUndoSession(Service());
  EXPECT_FALSE(stages().contains("$limit")) << stages().toStdString();
}

// A chart tab open on the pipeline data source shows the saved pipeline's numbers: the save
// reads the chart again as a change of a SQL data source does, without Refresh Data.
TEST_F(PipelineDesigner, SavingThePipelineRedrawsTheOpenChartOnItWithTheNewTotals)
{
  FWindow->show();
  TDeverirHandle chart = 0;
  for (const TDeverirHandle each : Charts())
    if (CCDeverir->chartsWorkspaceFormObtainChartName(Service(), each) == u"Shipped Amount by Category"_s)
      chart = each;
  ASSERT_TRUE(chart);
  TChartsChartDesignForm* chartForm = OpenChart(chart);
  ASSERT_TRUE(chartForm);
  // The bars the chart tab's view draws, by category.
  const auto shownBars = [chartForm] {
    std::map<QString, double> bars;
    if (const auto scene = Engine::ControlShownScene(chartForm->VFView()->VFControlHandle()))
      for (const Engine::TSceneMark& mark : scene->Marks)
        if (mark.Kind == Engine::TSceneMarkKind::Bar)
          bars[mark.Category] += mark.Value.toDouble();
    return bars;
  };
  ASSERT_TRUE(WaitUntil([&] { return shownBars().size() > 1; }));
  const std::map<QString, double> before = shownBars();

  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(designer->OpenPipelineEditor(u"orders"_s));
  TChartsDataSourceAggregationPipelineMONGODBForm* editor = designer->PipelineEditor();
  ASSERT_TRUE(editor);
  // Only the first three orders are left.
  editor->Designer()->Frame()->Select(0);
  editor->Designer()->Frame()->AddStage(u"$limit"_s, u"3"_s);
  ASSERT_TRUE(editor->ApplyButton()->isVisible());
  QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> closing(editor);
  QTest::mouseClick(editor->ApplyButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return closing.isNull(); }));

  FWindow->Tabs()->SetActiveTab(FWindow->FindTabIndexOfObject(chart));
  EXPECT_TRUE(WaitUntil([&] { return !shownBars().empty() && shownBars() != before; }))
    << "the chart tab still shows the totals from before the save";
  double totalBefore = 0, totalAfter = 0;
  for (const auto& [category, amount] : before)
    totalBefore += amount;
  for (const auto& [category, amount] : shownBars())
    totalAfter += amount;
  EXPECT_LT(totalAfter, totalBefore);
}

// A stage typed in the data source designer's pipeline editor is not lost when its tab or the
// workspace closes: Ctrl+W and Close Workspace ask first. Cancel keeps the tab with the edit,
// Don't Save closes it and the data source keeps its pipeline, Save writes the stage into it.
TEST_F(PipelineDesigner, ClosingTheDataSourceWithAnUnsavedStageAsksWhetherToSaveIt)
{
  FWindow->show();
  const auto stages = [this] {
    return Engine::FindChartsWorkspaceService(Service())->DataSourceDefinition(FSource)->Nodes[0].Stages;
  };
  // Answers the save question, counting the times it was asked.
  int asked = 0;
  const auto answer = [&asked](int result) { AnswerSaveQuestion(result, asked); };
  const auto tabOpen = [this] { return FWindow->FindTabIndexOfObject(FSource) > 0; };
  const auto openEditorWithTypedStage = [&]() -> TChartsDataSourceAggregationPipelineMONGODBForm* {
    FWindow->OpenDataSourceObject(FSource);
    auto* designer = DataSourceDesignerInTab(FSource);
    if (!designer || !designer->OpenPipelineEditor(u"orders"_s))
      return nullptr;
    TChartsDataSourceAggregationPipelineMONGODBForm* editor = designer->PipelineEditor();
    editor->Designer()->Frame()->Select(0);
    auto* text = qobject_cast<QPlainTextEdit*>(editor->Designer()->Frame()->ScriptEditor()->Editor()->Widget());
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, u"{ status: 'closeask' }"_s);
    return WaitUntil([editor] { return editor->IsEditing(); }) ? editor : nullptr;
  };
  const QByteArray before = stages();
  ASSERT_FALSE(before.contains("closeask"));

  const QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> kept(openEditorWithTypedStage());
  ASSERT_TRUE(kept);
  answer(mrCancel);
  QTest::keyClick(FWindow->focusWidget(), Qt::Key_W, Qt::ControlModifier);
  ASSERT_EQ(asked, 1) << "Ctrl+W asks first";
  QCoreApplication::processEvents();
  EXPECT_TRUE(tabOpen());
  ASSERT_TRUE(kept) << "Cancel keeps the editor";
  EXPECT_TRUE(kept->IsEditing());
  answer(mrCancel);
  FWindow->findChild<QAction*>(u"acCloseWorkspace"_s)->trigger();
  ASSERT_EQ(asked, 2) << "Close Workspace asks first";
  QCoreApplication::processEvents();
  EXPECT_TRUE(tabOpen()) << "Cancel keeps the workspace";
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->IsEditing());
  EXPECT_EQ(stages(), before);

  answer(mrNo);
  QTest::keyClick(FWindow->focusWidget(), Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return !tabOpen(); })) << "Don't Save closes the tab";
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(stages(), before);

  ASSERT_TRUE(openEditorWithTypedStage());
  answer(mrYes);
  QTest::keyClick(FWindow->focusWidget(), Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return !tabOpen(); })) << "Save closes the tab once saved";
  EXPECT_EQ(asked, 4) << "the close after the save finds nothing left to ask about";
  EXPECT_TRUE(stages().contains("closeask")) << stages().toStdString();
}

// A designer's tab closed through its host (the command that asked has returned) asks about an
// unsaved stage as the tab's own close does: Cancel keeps it, Don't Save closes it.
TEST_F(PipelineDesigner, TheHostsCloseOfADesignerAsksAboutAnUnsavedStage)
{
  FWindow->show();
  TChartsWorkspaceDesignerHost host(*FWindow);
  const QString question = u"Do you want to save your changes to the data source?"_s;
  const auto tabOpen = [this] { return FWindow->FindTabIndexOfObject(FSource) > 0; };
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer && designer->OpenPipelineEditor(u"orders"_s));
  const QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> editor(designer->PipelineEditor());
  editor->Designer()->Frame()->Select(0);
  auto* text = qobject_cast<QPlainTextEdit*>(editor->Designer()->Frame()->ScriptEditor()->Editor()->Widget());
  text->setFocus();
  text->selectAll();
  QTest::keyClicks(text, u"{ status: 'hostclose' }"_s);
  ASSERT_TRUE(WaitUntil([&] { return editor && editor->IsEditing(); }));

  bool asked = false;
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    asked = true;
    EXPECT_EQ(box.laMessage->text(), question);
    box.done(mrCancel);
  });
  host.CloseObjectDesigner(FSource);
  ASSERT_TRUE(WaitUntil([&] { return asked; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(tabOpen()) << "Cancel keeps the tab";
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->IsEditing());

  Answer(question, mrNo);
  host.CloseObjectDesigner(FSource);
  EXPECT_TRUE(WaitUntil([&] { return !tabOpen(); })) << "Don't Save closes the tab";
}

TEST_F(PipelineDesigner, TheSourceTreesPipelineEntryOfAMongoDbConnectionOpensTheEditorOnANewPipeline)
{
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  const QStandardItemModel* model = designer->SourceModel();
  const auto row = [model](const QString& text) { return SourceTreeRow(model, text); };
  const QString entryText = u"New Data Source Aggregation Pipeline"_s;
  ASSERT_TRUE(WaitUntil([&] { return row(entryText).isValid(); })) << designer->ErrorBar()->Message().toStdString();
  const QPersistentModelIndex entry = row(entryText);
  const QModelIndex query = row(u"New Data Source Query"_s);
  ASSERT_TRUE(query.isValid());
  EXPECT_EQ(entry.parent(), query.parent()) << "both entries start their work in the same place";
  EXPECT_EQ(entry.row(), query.row() + 1) << "the pipeline entry follows the query entry";
  // Only the query entry is dragged onto the diagram; the pipeline entry opens its editor.
  EXPECT_TRUE(model->flags(query) & Qt::ItemIsDragEnabled);
  EXPECT_FALSE(model->flags(entry) & Qt::ItemIsDragEnabled);

  const auto names = [designer](const QModelIndex& at) {
    QStringList found;
    for (const QAction* action : designer->SourceTreeMenu(at)->actions())
      found << action->objectName();
    return found;
  };
  EXPECT_TRUE(names(entry.parent()).contains(u"acNewAggregationPipeline"_s)) << names(entry.parent()).join(u',').toStdString();
  EXPECT_EQ(names(entry), (QStringList{u"acAddToDataSourceDiagram"_s, QString(), u"acRefreshTree"_s}));

  // Activating the entry hosts the editor on a new pipeline over the place the entry lies in.
  emit designer->SourceTree()->activated(entry);
  TChartsDataSourceAggregationPipelineMONGODBForm* editor = designer->PipelineEditor();
  ASSERT_TRUE(editor) << designer->ErrorBar()->Message().toStdString();
  EXPECT_EQ(editor->PathLabel()->text(), entry.parent().data().toString() + u" / Untitled"_s);
  EXPECT_EQ(editor->CancelButton()->text(), u"Cancel"_s);
  EXPECT_TRUE(editor->isVisibleTo(designer));

  // Cancelling it gives the designer back; the menu's entry opens a new pipeline too.
  QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> closing(editor);
  editor->CancelButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return closing.isNull(); }));
  QAction* action = designer->SourceTreeMenu(entry.parent())->findChild<QAction*>(u"acNewAggregationPipeline"_s);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->text(), entryText + u"..."_s);
  action->trigger();
  ASSERT_TRUE(designer->PipelineEditor());
  EXPECT_TRUE(designer->PipelineEditor()->PathLabel()->text().endsWith(u" / Untitled"_s));
}

// A folder of collection files is edited as its folder: the connection's menu offers "Edit
// Connection..." beside what else acts on it.
TEST_F(PipelineDesigner, TheSourceTreeOffersTheFolderEditForAFolderOfCollections)
{
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  const QStandardItemModel* model = designer->SourceModel();
  QModelIndex entry;
  ASSERT_TRUE(WaitUntil([&] {
    entry = model->match(model->index(0, 0), Qt::DisplayRole, u"New Data Source Aggregation Pipeline"_s, 1,
                         Qt::MatchExactly | Qt::MatchRecursive)
              .value(0);
    return entry.isValid();
  })) << designer->ErrorBar()->Message().toStdString();
  QStringList names;
  for (const QAction* action : designer->SourceTreeMenu(entry.parent())->actions())
    names << action->objectName();
  EXPECT_TRUE(names.contains(u"acEditConnection"_s)) << names.join(u',').toStdString();
  EXPECT_TRUE(names.contains(u"acRemoveConnection"_s)) << names.join(u',').toStdString();
  EXPECT_TRUE(names.contains(u"acNewAggregationPipeline"_s)) << names.join(u',').toStdString();
  EXPECT_TRUE(designer->ErrorBar()->Message().isEmpty()) << designer->ErrorBar()->Message().toStdString();
}

// While a pipeline is written, the source tree's rows that would go into the diagram wait: the
// menu a right click opens on a collection or on the pipeline entry offers "Add to Data Source"
// disabled, as the row's double click does nothing then; once the editor is closed they add again.
TEST_F(PipelineDesigner, WhileAPipelineIsWrittenTheSourceTreeOffersToAddOnlyTheRowsThatAct)
{
  FWindow->show();
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  const auto row = [designer](const QString& text) { return SourceTreeRow(designer->SourceModel(), text); };
  const QString pipelineEntry = u"New Data Source Aggregation Pipeline"_s;
  ASSERT_TRUE(WaitUntil([&] { return row(pipelineEntry).isValid() && row(u"orders"_s).isValid(); }))
    << designer->ErrorBar()->Message().toStdString();
  // Whether the entry of the menu a right click on the row opens is enabled; nothing when the
  // menu or the entry does not show.
  QTreeView* tree = designer->SourceTree();
  // choose: the entry is chosen too.
  const auto addEnabled = [tree](const QModelIndex& at, bool choose = false) -> std::optional<bool> {
    tree->scrollTo(at);
    const QPoint point = tree->visualRect(at).center();
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, tree->viewport()->mapToGlobal(point));
    QApplication::sendEvent(tree->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* entry = menu ? MenuItem(*menu, u"Add to Data Source"_s) : nullptr;
    const std::optional<bool> enabled = entry ? std::optional<bool>(entry->isEnabled()) : std::nullopt;
    if (entry && choose)
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    else if (menu)
      menu->close();
    return enabled;
  };
  const auto orders = [&] { return row(u"orders"_s); };
  ASSERT_EQ(addEnabled(orders()), true);
  const size_t nodes = designer->Diagram()->Nodes().size();

  // The pipeline entry's own entry opens the editor on a new pipeline.
  ASSERT_EQ(addEnabled(row(pipelineEntry), true), true);
  ASSERT_TRUE(WaitUntil([designer] { return designer->PipelineEditor() && designer->PipelineEditor()->isVisible(); }));
  EXPECT_EQ(addEnabled(orders()), false) << "a collection waits while the pipeline is written";
  EXPECT_EQ(addEnabled(row(pipelineEntry)), true) << "a new pipeline may replace it, its edits asked about first";
  EXPECT_EQ(addEnabled(row(u"New Data Source Query"_s)), true) << "a query may replace it";
  emit tree->activated(orders());
  EXPECT_EQ(designer->Diagram()->Nodes().size(), nodes) << "nothing was added";
  // Chosen, the entry replaces a pipeline without edits at once.
  const QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> first(designer->PipelineEditor());
  emit tree->activated(row(pipelineEntry));
  ASSERT_TRUE(WaitUntil([&] { return first.isNull() && designer->PipelineEditor(); }));

  QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> closing(designer->PipelineEditor());
  closing->CancelButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return closing.isNull(); }));
  EXPECT_EQ(addEnabled(orders()), true);
  EXPECT_EQ(addEnabled(row(pipelineEntry)), true);
}

TEST_F(PipelineDesigner, ANewPipelineIsNamedThenAddedAsTheRootOfAnEmptyTreeAndTakenBackByUndo)
{
  const auto tree = [this] {
    return Engine::FindChartsWorkspaceService(Service())->DataSourceDefinition(FSource)->Nodes;
  };
  const auto nameOfNew = [this] {
    return CCDeverir->chartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName(
      Service(), FSource, ChartsDataSourceJoinTreeNodeTypeAggregationPipeline);
  };
  // The core library proposes the next free name of the kind and checks a name without regard
  // to letter case.
  QString error;
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormEditJoinTree(
    Service(), FSource, uR"({"edit":"rename","node":"orders","name":"Aggregation Pipeline"})"_s, error))
    << error.toStdString();
  EXPECT_EQ(nameOfNew(), u"Aggregation Pipeline 2"_s);
  const std::pair<QString, bool> names[] = {
    {u"aggregation PIPELINE"_s, false}, {u"  "_s, false}, {u"Aggregation Pipeline 2"_s, true}};
  for (const auto& [name, available] : names)
    EXPECT_EQ(CCDeverir->chartsWorkspaceFormIsJoinTreeNodeNameAvailable(Service(), FSource, name), available)
      << name.toStdString();

  // A further pipeline needs a join to the tree's nodes, and no pipeline takes a name with "."
  // (its fields are named "node.field"): such an add is refused in a box that names it, and the
  // editor stays open with its controls back. The box about the "." is pictured in both themes at
  // one and two device pixels per logical pixel: its message, its button and its icon stand out.
  struct TRefusal {
    QString Name;
    QString Reason;
    QString Shot;
  };
  const TRefusal refusals[] = {{u"Second"_s, u"\"Second\" needs a join"_s, {}},
                               {u"Open.Orders"_s, u"\"Open.Orders\" cannot contain \".\""_s, u"pipeline-name-with-dot"_s}};
  for (const TRefusal& refusal : refusals) {
    SCOPED_TRACE(refusal.Name.toStdString());
    TChartsDataSourceAggregationPipelineMONGODBForm refused;
    ASSERT_TRUE(refused.PrepareShowNew(Service(), FSource, u"Order Documents"_s, error)) << error.toStdString();
    EXPECT_EQ(refused.Designer()->Frame()->StageCount(), 0);
    refused.Designer()->Frame()->SourceCollectionCombo()->setCurrentText(u"orders"_s);
    QSignalSpy closed(&refused, &TChartsDataSourceAggregationPipelineMONGODBForm::Closed);
    const TShownMessageBoxes boxes;
    QString told;
    OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
      box.edUserInput->setText(refusal.Name);
      box.btOK->click();
      OnModalDialog<TWDialogForm>([&](TWDialogForm& shown) {
        told = shown.laMessage->text();
        if (!refusal.Shot.isEmpty())
          ExpectContrastInShots(&shown, refusal.Shot, [&shown] { return MessageBoxPlaces(shown); });
        shown.btOK->click();
      });
    });
    ASSERT_TRUE(refused.ApplyChanges());
    ASSERT_TRUE(WaitUntil([&] { return !told.isEmpty() && refused.ApplyButton()->isEnabled(); }));
    EXPECT_TRUE(told.contains(refusal.Reason)) << told.toStdString();
    EXPECT_TRUE(refused.CancelButton()->isEnabled());
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_EQ(tree().size(), 1u);
  }

  // A data source with no node opens a new pipeline over its connection's folder.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormEditJoinTree(Service(), FSource, uR"({"edit":"clear"})"_s, error))
    << error.toStdString();
  EXPECT_EQ(nameOfNew(), u"Aggregation Pipeline"_s);
  TChartsDataSourceAggregationPipelineMONGODBForm editor;
  ASSERT_TRUE(editor.PrepareShowNew(Service(), FSource, u"Order Documents"_s, error)) << error.toStdString();
  EXPECT_EQ(editor.PathLabel()->text(), u"Order Documents / Untitled"_s);
  EXPECT_EQ(editor.CancelButton()->text(), u"Cancel"_s);
  EXPECT_EQ(editor.Designer()->Frame()->StageCount(), 0);
  editor.Designer()->Frame()->SourceCollectionCombo()->setCurrentText(u"orders"_s);
  editor.Designer()->Frame()->AddStage(u"$limit"_s, u"2"_s);
  ASSERT_TRUE(editor.IsEditing());
  EXPECT_EQ(editor.CancelButton()->text(), u"Discard"_s);

  // Cancelling the name box adds nothing and keeps the editor as it was; its host is told.
  QSignalSpy closed(&editor, &TChartsDataSourceAggregationPipelineMONGODBForm::Closed);
  QSignalSpy givenUp(&editor, &TChartsDataSourceAggregationPipelineMONGODBForm::SaveGivenUp);
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) {
    EXPECT_EQ(box.windowTitle(), u"Aggregation Pipeline"_s);
    EXPECT_EQ(box.laMessage->text(), u"Enter aggregation pipeline name"_s);
    EXPECT_EQ(box.edUserInput->text(), u"Aggregation Pipeline"_s);
    box.reject();
  });
  EXPECT_FALSE(editor.ApplyChanges());
  EXPECT_EQ(givenUp.count(), 1);
  EXPECT_TRUE(tree().empty());
  EXPECT_TRUE(editor.IsEditing());
  EXPECT_TRUE(editor.ApplyButton()->isEnabled());

  // A name the core library refuses is asked again with the typed text; a free one is added on
  // a worker as the tree's pipeline root, and the editor closes.
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) {
    box.edUserInput->setText(u"   "_s);
    OnModalDialog<TWDialogForm>([](TWDialogForm& again) {
      EXPECT_EQ(again.edUserInput->text(), u"   "_s);
      again.edUserInput->setText(u"Order Lines"_s);
      again.btOK->click();
    });
    box.btOK->click();
  });
  ASSERT_TRUE(editor.ApplyChanges());
  ASSERT_TRUE(closed.wait(20000));
  const std::vector<Engine::TDataSourceNode> added = tree();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].Name, u"Order Lines"_s);
  EXPECT_EQ(added[0].Type, Engine::TJoinTreeNodeType::AggregationPipeline);
  EXPECT_EQ(added[0].Collection, u"orders"_s);
  EXPECT_TRUE(added[0].Stages.contains("$limit")) << added[0].Stages.toStdString();
  EXPECT_EQ(editor.PathLabel()->text(), u"Order Documents / Order Lines"_s);

  // The add is an edit of the tree like any other: undo takes it back.
  CCDeverir->chartsWorkspaceFormBeginUndoSession(Service());
  EXPECT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  CCDeverir->chartsWorkspaceFormEndUndoSession(Service());
  EXPECT_TRUE(tree().empty());
}

TEST_F(PipelineDesigner, DoubleClickingACollectionWhileThePipelineEditorIsShownAddsNothingAndAsksNothing)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowSourceDesignerTab(designer));
  QTreeView* tree = designer->SourceTree();
  const QStandardItemModel* model = designer->SourceModel();
  const auto collection = [model] {
    return model->match(model->index(0, 0), Qt::DisplayRole, u"orders"_s, 1, Qt::MatchExactly | Qt::MatchRecursive)
      .value(0);
  };
  ASSERT_TRUE(WaitUntil([&] { return collection().isValid(); })) << designer->ErrorBar()->Message().toStdString();
  ASSERT_TRUE(designer->OpenPipelineEditor(u"orders"_s));
  TChartsDataSourceAggregationPipelineMONGODBForm* editor = designer->PipelineEditor();
  ASSERT_TRUE(editor);
  const size_t nodes = Engine::FindChartsWorkspaceService(Service())->DataSourceDefinition(FSource)->Nodes.size();

  // Any dialog the double-click brings up is cancelled, as the user did.
  QStringList asked;
  QTimer canceller;
  QObject::connect(&canceller, &QTimer::timeout, [&asked] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      asked << dialog->windowTitle();
      dialog->reject();
    }
  });
  canceller.start(20);
  tree->scrollTo(collection());
  const QPoint at = tree->visualRect(collection()).center();
  QSignalSpy activated(tree, &QTreeView::activated);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
  canceller.stop();
  ASSERT_EQ(activated.count(), 1);

  EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
  EXPECT_EQ(designer->PipelineEditor(), editor);
  EXPECT_TRUE(editor->Designer()->isVisibleTo(designer)) << "the pipeline designer stays on the page";
  EXPECT_TRUE(editor->Designer()->Frame()->isVisibleTo(designer));
  EXPECT_EQ(Engine::FindChartsWorkspaceService(Service())->DataSourceDefinition(FSource)->Nodes.size(), nodes);
}

TEST_F(PipelineDesigner, TheDesignersSidePanesKeepTheirWidthsWhileThePipelineEditorComesAndGoes)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowSourceDesignerTab(designer));
  auto* panes = designer->findChild<QSplitter*>(u"spLeft"_s);
  ASSERT_TRUE(panes);
  ASSERT_TRUE(WaitUntil([designer] { return PreviewShowsFields(designer); }));
  const QList<int> before = panes->sizes();
  ASSERT_GT(before.value(0), 0);

  ASSERT_TRUE(designer->OpenPipelineEditor(u"orders"_s));
  QApplication::processEvents();
  const QList<int> editing = panes->sizes();
  // The connections pane gives no more than the width the editor lacks; the properties, at their
  // least width already, give nothing.
  EXPECT_LE(editing.value(0), before.value(0)) << "the connections pane";
  EXPECT_GE(editing.value(1), std::min(designer->PipelineEditor()->minimumSizeHint().width(),
                                       before.value(1) + before.value(0) - editing.value(0)));
  EXPECT_EQ(editing.value(2), before.value(2)) << "the properties pane";
  QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> closing(designer->PipelineEditor());
  designer->PipelineEditor()->CancelButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return closing.isNull(); }));
  QApplication::processEvents();
  // The properties as before; the source tree as before, or widened to rows wider than it that
  // it gained meanwhile (the pipeline's own), as it does whenever no editor is open.
  const QList<int> after = panes->sizes();
  EXPECT_EQ(after.value(2), before.value(2)) << "the properties pane";
  if (after.value(0) != before.value(0)) {
    EXPECT_GT(after.value(0), before.value(0)) << "the source tree";
    EXPECT_GT(static_cast<QAbstractItemView*>(designer->SourceTree())->sizeHintForColumn(0), before.value(0))
      << "the source tree widened with no wider row";
  }
}

TEST_F(PipelineDesigner, APipelineAddedToATreeWithNodesIsJoinedToTheSelectedNodeAndItsFieldsJoinTheRows)
{
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  const auto fieldNames = [designer] {
    QStringList names;
    if (const TCCDataset* dataset = designer->DataEditFrame()->CCDatasetForDisplay())
      for (const TFieldInfo& field : dataset->FieldInfos())
        names << field.FieldName;
    return names;
  };
  ASSERT_TRUE(WaitUntil([&] { return fieldNames().contains(u"amount"_s); }))
    << designer->ErrorBar()->Message().toStdString();

  ASSERT_TRUE(designer->OpenPipelineEditor({}, u"Order Documents"_s));
  TChartsDataSourceAggregationPipelineMONGODBForm* editor = designer->PipelineEditor();
  ASSERT_TRUE(editor);
  editor->Designer()->Frame()->SourceCollectionCombo()->setCurrentText(u"orders"_s);
  editor->Designer()->Frame()->AddStage(u"$project"_s, u"{ status: 1 }"_s);
  ASSERT_TRUE(editor->IsEditing());

  // The name first, then the join to the node selected in the diagram, whose fields it offers.
  QString tables;
  QStringList leftFields;
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    box.edUserInput->setText(u"Status"_s);
    OnModalDialog<TChartsJoinDialog>([&](TChartsJoinDialog& dialog) {
      tables = dialog.LeftTableLabel()->text() + u'|' + dialog.RightTableLabel()->text();
      leftFields = dialog.FieldChoices(0);
      dialog.SetJoin(ChartsDataSourceJoinTypeInner, {{u"order"_s, u"="_s, u"_id"_s}});
      dialog.OkButton()->click();
    });
    box.btOK->click();
  });
  QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> closing(editor);
  ASSERT_TRUE(editor->ApplyChanges());
  ASSERT_TRUE(WaitUntil([&] { return closing.isNull(); })) << FBoxes.join(u'|').toStdString();
  EXPECT_EQ(tables, u"orders|Status"_s);
  EXPECT_TRUE(leftFields.contains(u"order"_s)) << leftFields.join(u' ').toStdString();

  const std::optional<Engine::TDataSource> tree =
    Engine::FindChartsWorkspaceService(Service())->DataSourceDefinition(FSource);
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->Nodes.size(), 2u);
  EXPECT_EQ(tree->Nodes[1].Name, u"Status"_s);
  EXPECT_TRUE(tree->Nodes[1].Stages.contains("status")) << tree->Nodes[1].Stages.toStdString();
  ASSERT_EQ(tree->Joins.size(), 1u);
  EXPECT_EQ(tree->Joins[0].Left, u"orders"_s);
  EXPECT_EQ(tree->Joins[0].Right, u"Status"_s);
  ASSERT_EQ(tree->Joins[0].Conditions.size(), 1u);
  EXPECT_EQ(tree->Joins[0].Conditions[0].LeftField, u"order"_s);
  EXPECT_EQ(tree->Joins[0].Conditions[0].RightField, u"_id"_s);

  // The preview reads the joined rows, each node's fields under its name; every line item is of
  // a shipped order.
  ASSERT_TRUE(WaitUntil([&] { return fieldNames().contains(u"Status.status"_s); }))
    << fieldNames().join(u' ').toStdString();
  EXPECT_TRUE(fieldNames().contains(u"orders.amount"_s)) << fieldNames().join(u' ').toStdString();
  const TCCDataset* dataset = designer->DataEditFrame()->CCDatasetForDisplay();
  const int status = int(fieldNames().indexOf(u"Status.status"_s));
  ASSERT_GT(dataset->RecordCount(), 0);
  for (int64_t row = 0; row < dataset->RecordCount(); ++row)
    ASSERT_EQ(dataset->DisplayText(status, row), u"shipped"_s) << row;

  // The add is an edit of the tree like any other: undo takes it back.
  CCDeverir->chartsWorkspaceFormBeginUndoSession(Service());
  EXPECT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  CCDeverir->chartsWorkspaceFormEndUndoSession(Service());
  EXPECT_EQ(Engine::FindChartsWorkspaceService(Service())->DataSourceDefinition(FSource)->Nodes.size(), 1u);
}

TEST_F(PipelineDesigner, DiscardingUnsavedChangesAsksFirst)
{
  TChartsDataSourceAggregationPipelineMONGODBForm editor;
  QString error;
  ASSERT_TRUE(editor.PrepareShow(Service(), FSource, u"orders"_s, u"Order Documents / orders"_s, error))
    << error.toStdString();
  QSignalSpy closed(&editor, &TChartsDataSourceAggregationPipelineMONGODBForm::Closed);
  editor.Designer()->Frame()->AddStage(u"$limit"_s, u"1"_s);
  ASSERT_TRUE(editor.IsEditing());

  // Cancelled, the question keeps the editor and its changes; confirmed, it closes unsaved.
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) {
    EXPECT_EQ(box.windowTitle(), u"Confirm Discard"_s);
    EXPECT_EQ(box.laMessage->text(), u"Are you sure to discard the changes?"_s);
    EXPECT_EQ(box.btOK->text(), u"Discard"_s);
    box.done(mrCancel);
  });
  editor.CancelButton()->click();
  EXPECT_TRUE(closed.isEmpty());
  EXPECT_TRUE(editor.IsEditing());
  Answer(u"Are you sure to discard the changes?"_s, mrOk);
  editor.CancelButton()->click();
  EXPECT_EQ(closed.count(), 1);
  const auto stages = Engine::FindChartsWorkspaceService(Service())->DataSourceDefinition(FSource)->Nodes[0].Stages;
  EXPECT_FALSE(stages.contains("$limit")) << stages.toStdString();

  // Without changes the button goes back at once.
  TChartsDataSourceAggregationPipelineMONGODBForm unchanged;
  ASSERT_TRUE(unchanged.PrepareShow(Service(), FSource, u"orders"_s, u"Order Documents / orders"_s, error));
  QSignalSpy back(&unchanged, &TChartsDataSourceAggregationPipelineMONGODBForm::Closed);
  EXPECT_EQ(unchanged.CancelButton()->text(), u"Back"_s);
  unchanged.CancelButton()->click();
  EXPECT_EQ(back.count(), 1);
}

TEST_F(PipelineDesigner, StagesAreEditedWithTheirBuildersOrAsTextAndBothStayInStep)
{
  // The sample's $match opens in the filter builder, which gets the collection's fields.
  QSignalSpy fields(Frame(), &TAggregationPipelineDesignFrame::BuilderFieldsLoaded);
  Frame()->Select(0);
  EXPECT_TRUE(Frame()->BuilderButton()->isChecked());
  EXPECT_EQ(Frame()->StageEditor(), Frame()->FilterFrame());
  ASSERT_TRUE(fields.wait(20000));
  EXPECT_FALSE(Frame()->FilterFrame()->IsEmpty());

  // As text, a typed query reaches the builder's rows.
  Frame()->EditorButton()->click();
  EXPECT_EQ(Frame()->StageEditor(), Frame()->ScriptEditor());
  EXPECT_EQ(Frame()->ScriptEditor()->Text(), StageMQL(*Frame(), 0));
  StageText()->setPlainText(u"{ region: 'West', amount: { $gt: 100 } }"_s);
  Frame()->BuilderButton()->click();
  EXPECT_EQ(Frame()->StageEditor(), Frame()->FilterFrame());
  EXPECT_TRUE(Frame()->FilterFrame()->IsFieldFiltered(u"region"_s));
  EXPECT_TRUE(Frame()->FilterFrame()->IsFieldFiltered(u"amount"_s));

  // A text the builder cannot show opens as text; asking for the builder says why, text kept.
  Frame()->EditorButton()->click();
  const QString expression = u"{ $expr: { $gt: ['$amount', 10] } }"_s;
  StageText()->setPlainText(expression);
  Frame()->BuilderButton()->setChecked(true);
  Frame()->Select(1);
  Frame()->Select(0);
  EXPECT_TRUE(Frame()->EditorButton()->isChecked());
  EXPECT_EQ(Frame()->StageEditor(), Frame()->ScriptEditor());
  // That is information (a sound text stays as text); a text that does not read is an error.
  QStringList shown;
  QList<int> icons;
  SetMessagePresenter([&](const QString& message, int icon) {
    shown << message;
    icons << icon;
  });
  Frame()->BuilderButton()->click();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.front().contains(u"$expr"_s)) << shown.front().toStdString();
  EXPECT_EQ(icons.front(), StockIconInformation);
  EXPECT_TRUE(Frame()->EditorButton()->isChecked());
  EXPECT_EQ(StageMQL(*Frame(), 0), expression);
  StageText()->setPlainText(u"{ region: "_s);
  Frame()->BuilderButton()->click();
  SetMessagePresenter({});
  ASSERT_EQ(icons.size(), 2);
  EXPECT_EQ(icons.back(), StockIconError) << shown.back().toStdString();
  EXPECT_TRUE(Frame()->EditorButton()->isChecked());
  StageText()->setPlainText(expression);
  ASSERT_EQ(StageMQL(*Frame(), 0), expression);

  // $limit and $skip take a value box under the builder button; other stages only text.
  Frame()->AddStage(u"$limit"_s, u"5"_s);
  const int limit = Frame()->CurrentSelection();
  Frame()->BuilderButton()->click();
  EXPECT_EQ(Frame()->StageEditor(), Frame()->StageValueEdit()->parentWidget());
  EXPECT_EQ(Frame()->StageValueLabel()->text(), u"Limit:"_s);
  EXPECT_EQ(Frame()->StageValueEdit()->text(), u"5"_s);
  QSignalSpy changed(Frame(), &TAggregationPipelineDesignFrame::ControlChange);
  Frame()->StageValueEdit()->setText(u"7"_s);
  emit Frame()->StageValueEdit()->textEdited(u"7"_s);
  EXPECT_EQ(StageMQL(*Frame(), limit), u"7"_s);
  EXPECT_EQ(changed.count(), 1);
  Frame()->OperatorCombo()->setCurrentText(u"$skip"_s);
  Frame()->OperatorCombo()->lineEdit()->editingFinished();
  EXPECT_EQ(Frame()->StageValueLabel()->text(), u"Skip:"_s);
  Frame()->AddStage(u"$group"_s, u"{ _id: '$region' }"_s);
  EXPECT_TRUE(Frame()->BuilderButton()->isHidden());
  EXPECT_EQ(Frame()->StageEditor(), Frame()->ScriptEditor());

  // The sort builder's rows write the stage's text and the script.
  Frame()->AddStage(u"$sort"_s, u"{ amount: -1 }"_s);
  const int sort = Frame()->CurrentSelection();
  EXPECT_EQ(Frame()->StageEditor(), Frame()->SortFrame());
  Frame()->SortFrame()->AddSortItem({u"region"_s, cstDescending});
  emit Frame()->SortFrame()->SortFrameChanged();
  EXPECT_EQ(StageMQL(*Frame(), sort).simplified(), u"{ region: -1 }"_s);
  EXPECT_TRUE(CCDeverir->aggregationPipelineFormObtainMQL(Frame()->FormServiceHandle()).contains(u"region: -1"_s));
}

TEST(PipelineDocumentation, AKeyFindsItsKindsDocumentationHomeByAWholePartOfTheKey)
{
  const QString mongo = u"https://www.mongodb.com/docs/manual/"_s;
  const QString postgres = u"https://www.postgresql.org/docs/"_s;
  struct TCase {
    QString Key;
    int32_t SubKind;
    QString Url;
  };
  const TCase cases[] = {
    {u"AGGREGATIONPIPELINEDESIGN_GENERAL_MONGODB"_s, 0, mongo},
    {u"default_mongodb"_s, 0, mongo},
    {u"TableDesign_Field_PGSQL_84"_s, 0, u"https://www.postgresql.org/docs/8.4/sql-createtable.html"_s},
    {u"TableDesign_NoSuchPage_PGSQL_84"_s, 0, postgres},
    {u"FUNCTIONDESIGN_GENERAL_MSSQL_90"_s, 14,
     u"https://learn.microsoft.com/en-us/sql/t-sql/statements/create-function-transact-sql"_s},
    {u"FUNCTIONDESIGN_GENERAL_MSSQL_90"_s, 0,
     u"https://learn.microsoft.com/en-us/sql/t-sql/statements/create-function-transact-sql"_s},
    {u"X_PGSQL_MYSQL"_s, 0, u"https://dev.mysql.com/doc/"_s},
    {u"STORAGEDESIGN_GENERAL"_s, 0, QString()},
    {u"TABLEDESIGN_GENERAL_MONGODBX"_s, 0, QString()},
    {QString(), 0, QString()},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FindOfficialDocURL(c.Key, c.SubKind), c.Url) << c.Key.toStdString();
}

// A connection's help-key end: the manual version its server falls in, at each version limit,
// or a provider's own manual whatever the version.
TEST(PipelineDocumentation, AConnectionsKeySuffixIsItsKindAndManualVersion)
{
  const struct {
    TCCConnType Kind;
    int32_t Version, SubKind, Provider;
    const char* Suffix;
  } cases[] = {
    {ccMYSQL, 49999, 0, 0, "MYSQL_41"},   {ccMYSQL, 50099, 0, 0, "MYSQL_50"},
    {ccMYSQL, 50100, 0, 0, "MYSQL_51"},   {ccMYSQL, 50499, 0, 0, "MYSQL_54"},
    {ccMYSQL, 50500, 0, 0, "MYSQL_55"},   {ccMYSQL, 80000, 0, 0, "MYSQL_55"},
    {ccMYSQL, 40000, 0, 10, "OCEANBASE"}, {ccPGSQL, 70399, 0, 0, "PGSQL_73"},
    {ccPGSQL, 70400, 0, 0, "PGSQL_74"},   {ccPGSQL, 80000, 0, 0, "PGSQL_80"},
    {ccPGSQL, 89999, 0, 0, "PGSQL_84"},   {ccPGSQL, 90199, 0, 0, "PGSQL_91"},
    {ccPGSQL, 90200, 0, 0, "PGSQL_92"},   {ccPGSQL, 160000, 0, 0, "PGSQL_92"},
    {ccPGSQL, 90000, 0, 2, "REDSHIFT"},   {ccPGSQL, 90000, 0, 13, "GAUSSDB"},
    {ccPGSQL, 90000, 0, 11, "PGSQL_90"},  {ccORA, 80099, 0, 0, "ORA_80"},
    {ccORA, 90199, 0, 0, "ORA_90"},       {ccORA, 90200, 0, 0, "ORA_92"},
    {ccORA, 100100, 0, 0, "ORA_101"},     {ccORA, 110200, 0, 0, "ORA_112"},
    {ccORA, 110200, 0, 4, "OCEANBASE"},   {ccSQLITE, 29999, 0, 0, "SQLITE_2"},
    {ccSQLITE, 30000, 0, 0, "SQLITE_3"},  {ccMSSQL, 89999, 0, 0, "MSSQL_80"},
    {ccMSSQL, 90000, 0, 0, "MSSQL_90"},   {ccMSSQL, 104999, 0, 0, "MSSQL_100"},
    {ccMSSQL, 105000, 0, 0, "MSSQL_105"}, {ccMSSQL, 80000, 14, 0, "MSSQL_AZURE_1025"},
    {ccMARIADB, 100000, 0, 0, "MARIADB"}, {ccMONGODB, 70000, 0, 0, "MONGODB"},
    {ccREDIS, 70000, 0, 0, "REDIS"},      {ccODBC, 0, 0, 0, ""},
    {ccSNOWFLAKE, 0, 0, 0, ""},           {ccDAMENG, 80000, 0, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ObtainOfficialDocKeySuffix(c.Kind, c.Version, c.SubKind, c.Provider), QString::fromLatin1(c.Suffix))
      << c.Kind << ' ' << c.Version << ' ' << c.SubKind << ' ' << c.Provider;
}

TEST_F(PipelineDesigner, CtrlF1OpensTheMongoDbManual)
{
  TLinkCatcher catcher;
  QDesktopServices::setUrlHandler(u"https"_s, &catcher, "Open");
  FForm->show();
  FForm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
  QTest::keyClick(Frame()->DiagramView(), Qt::Key_F1, Qt::ControlModifier);
  QDesktopServices::unsetUrlHandler(u"https"_s);
  ASSERT_EQ(catcher.Opened.size(), 1);
  EXPECT_EQ(catcher.Opened.front(), QUrl(u"https://www.mongodb.com/docs/manual/"_s));
}

// The previews show their values and their status lines whole: each date of the first rows fits
// its column, and a status line wider than its pane ends in an ellipsis with the whole line as its
// tooltip rather than being cut.
TEST_F(PipelineDesigner, ThePreviewsShowTheirDatesAndStatusLinesWhole)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  QCoreApplication::processEvents();
  for (const TPipelinePreviewPane* pane : {Frame()->InputPreview(), Frame()->OutputPreview()}) {
    const TDeverirGrid* grid = pane->Grid()->NGrid();
    const int date = int(Columns(pane).indexOf(u"date"_s));
    ASSERT_GE(date, 0);
    const QFontMetrics metrics(grid->font());
    for (int row = 0; row < std::min(10, grid->model()->rowCount()); ++row) {
      const QString text = grid->model()->index(row, date).data().toString();
      EXPECT_GE(grid->columnWidth(date), metrics.horizontalAdvance(text)) << text.toStdString();
    }
  }

  FForm->resize(700, 600);
  QCoreApplication::processEvents();
  for (TPipelinePreviewPane* pane : {Frame()->InputPreview(), Frame()->OutputPreview()}) {
    ScrollIntoView(pane);
    ExpectWholeStatusLine(*pane);
  }
}

// The stage previews show numbers and ids as values of their types, not as Extended JSON: with
// the orders' ids made ObjectIds, the $project stage's output shows each "order" as the id's hex
// digits and each "amount" (a decimal times a whole number) as a plain number, both read against
// the collection file computed here.
TEST_F(PipelineDesigner, AStagesPreviewShowsItsIdsAndItsNumbersAsValues)
{
  const QString file = FFolder.filePath(u"documents/orders.json"_s);
  QByteArray contents;
  {
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    contents = read.readAll();
  }
  const auto oid = [](qlonglong id) { return u"65a1b2c3d4e5f607"_s + QString::number(id, 16).rightJustified(8, u'0'); };
  QString text = QString::fromUtf8(contents);
  text.replace(QRegularExpression(u"\"_id\": (\\d+)"_s), u"\"_id\": {\"$oid\": \"@\\1@\"}"_s);
  for (const QRegularExpressionMatch& match : QRegularExpression(u"@(\\d+)@"_s).globalMatch(QString(text)))
    text.replace(match.captured(0), oid(match.captured(1).toLongLong()));
  {
    QFile write(file);
    ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
    write.write(text.toUtf8());
  }
  // What the stage gives, line by line of the shipped orders, from the file as written.
  QStringList orders, amounts;
  for (const QJsonValue& value : QJsonDocument::fromJson(contents).array()) {
    const QJsonObject order = value.toObject();
    if (order[u"status"_s].toString() != u"shipped"_s)
      continue;
    for (const QJsonValue& line : order[u"lines"_s].toArray()) {
      orders << oid(order[u"_id"_s].toInteger());
      const double price = line[u"unitPrice"_s][u"$numberDecimal"_s].toString().toDouble();
      amounts << QString::number(line[u"quantity"_s].toDouble() * price, 'g', 15);
    }
  }

  ASSERT_TRUE(Preview());
  Frame()->Select(2);
  const TPipelinePreviewPane* pane = Frame()->OutputPreview();
  const QAbstractItemModel* grid = pane->Grid()->NGrid()->model();
  const int order = int(Columns(pane).indexOf(u"order"_s)), amount = int(Columns(pane).indexOf(u"amount"_s));
  ASSERT_GE(order, 0);
  ASSERT_GE(amount, 0);
  const int shown = std::min(grid->rowCount(), int(orders.size()));
  ASSERT_GT(shown, 100);
  QStringList shownOrders, shownAmounts;
  for (int row = 0; row < shown; ++row) {
    shownOrders << grid->index(row, order).data().toString();
    shownAmounts << grid->index(row, amount).data().toString();
  }
  EXPECT_EQ(shownOrders, orders.mid(0, shown));
  EXPECT_EQ(shownAmounts, amounts.mid(0, shown));
}

TEST_F(PipelineDesigner, PicturesInBothThemesShowTheGuideSourceStageAndOutput)
{
  FForm->show();
  ASSERT_TRUE(Preview());
  const QString folder = TestOutputFolder(u"pipeline"_s);
  struct TView {
    const char* Name;
    int Selection;
  };
  for (const TView& view : {TView{"guide", TAggregationPipelineDesignFrame::SelectionNone},
                            TView{"source", TAggregationPipelineDesignFrame::SelectionSource}, TView{"stage", 0},
                            TView{"output", TAggregationPipelineDesignFrame::SelectionOutput}}) {
    SCOPED_TRACE(view.Name);
    Frame()->Select(view.Selection);
    const std::array<QImage, 2> pictures = ShootInBothThemes(FForm.get(), u"pipeline"_s, QString::fromLatin1(view.Name));
    const QPoint corner(FForm->width() - 3, FForm->height() - 3);
    for (const bool dark : {false, true}) {
      EXPECT_TRUE(HasPaintedPixel(pictures[dark]));
      EXPECT_EQ(pictures[dark].pixelColor(corner).lightness() < 128, dark) << dark;
    }
    EXPECT_NE(pictures[0].pixelColor(corner), pictures[1].pixelColor(corner));
    if (view.Selection == 0) {
      // The diagram marks the selected stage in the theme's accent colour.
      const QRect diagram(Frame()->DiagramView()->mapTo(FForm.get(), QPoint(0, 0)), Frame()->DiagramView()->size());
      for (const bool dark : {false, true})
        EXPECT_GT(PixelsNear(pictures[dark], DeviceArea(pictures[dark], diagram), dark ? QColor(0x4c9aff) : QColor(0x2f80ed)), 40)
          << dark;
    }
    EXPECT_TRUE(QFileInfo::exists(folder + u'/' + QString::fromLatin1(view.Name) + u"-dark.png"_s));
  }
}

// With nothing selected the guide shows its three steps side by side, each a picture over its
// number and text; each picture stands out from the page in both themes, the second with the
// green plus of a new stage.
TEST_F(PipelineDesigner, TheGuideShowsThreePicturedStepsInBothThemes)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionNone);
  const QStringList texts{u"Select the source collection in the Source stage."_s,
                          u"Hover over stages to reveal a green “+” icon, then click it to add new stage."_s,
                          u"Hover over the Output stage and click the Preview button to see the output."_s};
  std::vector<QRect> pictures;
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    const QString number = QString::number(step);
    auto* picture = Frame()->findChild<QLabel*>(u"imgStep"_s + number);
    auto* label = Frame()->findChild<QLabel*>(u"laStep"_s + number);
    auto* text = Frame()->findChild<QLabel*>(u"laStep"_s + number + u"Text"_s);
    ASSERT_TRUE(picture && label && text);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(label->text(), number + u'.');
    EXPECT_EQ(text->text(), texts.at(step - 1));
    EXPECT_LT(picture->geometry().bottom(), text->geometry().top() + 1) << "the picture stands above its text";
    const QRect area(picture->mapTo(FForm.get(), QPoint(0, 0)), picture->size());
    if (!pictures.empty())
      EXPECT_GT(area.left(), pictures.back().right()) << "the steps stand side by side";
    pictures.push_back(area);
  }
  const std::array<QImage, 2> shots = ShootInBothThemes(FForm.get(), u"pipeline"_s, u"guide-steps"_s);
  for (const bool dark : {false, true}) {
    for (const QRect& area : pictures)
      EXPECT_GE(AreaContrast(shots[dark], area), MarkContrastMinimum) << dark;
    EXPECT_GT(PixelsNear(shots[dark], DeviceArea(shots[dark], pictures[1]), QColor(0x27ae60)), 40) << dark;
    EXPECT_LT(PixelsNear(shots[dark], DeviceArea(shots[dark], pictures[0]), QColor(0x27ae60)), 5) << dark;
  }
}

// In both themes at one and two device pixels per logical pixel: the output's preview with its
// typed values (the amount a number, the date a date), the $match stage's previews of what goes in
// and what comes out, and its filter builder. Every value of a preview's first row, every text of
// the builder's rows and the panes' labels stand out as text must.
TEST_F(PipelineDesigner, ThePreviewsAndTheMatchBuilderStandOutInBothThemes)
{
  FForm->show();
  ASSERT_TRUE(Preview());
  // The texts of the pane's labels, and of a preview grid's first row.
  const auto places = [](QWidget* pane, TDeverirGrid* grid) {
    QList<TContrastPlace> found = LabelPlaces(pane, pane) + PictureLabelPlaces(pane, pane);
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    for (int column = 0; model && column < model->columnCount(); ++column) {
      const QModelIndex cell = model->index(0, column);
      const QRect area = grid->visualRect(cell).adjusted(1, 1, -1, -1);
      if (cell.data().toString().trimmed().isEmpty() || !grid->viewport()->rect().contains(area))
        continue;
      found.append({"value \"" + cell.data().toString().toStdString() + '"',
                    QRect(grid->viewport()->mapTo(pane, area.topLeft()), area.size())});
    }
    return found;
  };
  const auto preview = [](TPipelinePreviewPane* pane) {
    EXPECT_EQ(pane->Shown(), TPipelinePreviewPane::psDataset);
    return std::pair<QWidget*, TDeverirGrid*>{pane, pane->Grid()->NGrid()};
  };
  const struct {
    const char* Shot;
    int Selection;
    std::function<std::pair<QWidget*, TDeverirGrid*>()> Pane;
  } cases[] = {
    {"pipeline-output-values", TAggregationPipelineDesignFrame::SelectionOutput,
     [&] { return preview(Frame()->ResultPreview()); }},
    {"pipeline-match-input", 0, [&] { return preview(Frame()->InputPreview()); }},
    {"pipeline-match-output", 0, [&] { return preview(Frame()->OutputPreview()); }},
    {"pipeline-match-builder", 0,
     [&] {
       return std::pair<QWidget*, TDeverirGrid*>{Frame()->FilterFrame(), nullptr};
     }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shot);
    Frame()->Select(c.Selection);
    if (c.Selection == 0)
      ASSERT_TRUE(WaitUntil([this] { return !Frame()->FilterFrame()->IsEmpty(); })) << "the builder has no rows";
    const std::pair<QWidget*, TDeverirGrid*> shown = c.Pane();
    QWidget* pane = shown.first;
    TDeverirGrid* grid = shown.second;
    ASSERT_TRUE(pane->isVisible());
    ExpectContrastInShots(pane, QString::fromLatin1(c.Shot), [&places, pane, grid] { return places(pane, grid); });
  }
}

// The $match stage's builder names the type of its value ("[String]"), never "<?>"; the value's
// popup offers MongoDB's value types with the value's own chosen, and a field's type test offers
// the BSON type names.
TEST_F(PipelineDesigner, TheMatchBuilderNamesItsValuesTypeAndOffersTheTypesToChooseFrom)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  Frame()->Select(0);
  ASSERT_EQ(Frame()->StageEditor(), Frame()->FilterFrame());
  const auto shown = [this] {
    QStringList texts;
    for (const QLabel* label : Frame()->FilterFrame()->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty())
        texts << label->text();
    return texts;
  };
  ASSERT_TRUE(WaitUntil([&] { return shown().contains(u"shipped"_s) && shown().contains(u"[String]"_s); }))
    << shown().join(u" | "_s).toStdString();
  EXPECT_FALSE(shown().contains(u"<?>"_s)) << shown().join(u" | "_s).toStdString();

  // A click on the value opens its popup with the type to read it as.
  const TFilterNestedListRow* row = nullptr;
  for (const TFilterNestedListRow* each : Frame()->FilterFrame()->findChildren<TFilterNestedListRow*>())
    if (each->isVisible() && each->Value1Label()->isVisible() && each->Value1Label()->text() == u"shipped"_s)
      row = each;
  ASSERT_TRUE(row);
  QTest::mouseClick(row->Value1Label(), Qt::LeftButton, {}, row->Value1Label()->rect().center());
  QComboBox* types = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* popup = qobject_cast<TFilterValuePopupEditForm*>(window); popup && popup->isVisible())
        types = popup->findChild<QComboBox*>(u"cbValueType"_s);
    return types && types->isVisible();
  }));
  QStringList offered;
  for (int i = 0; i < types->count(); ++i)
    offered << types->itemText(i);
  EXPECT_EQ(offered, (QStringList{u"String"_s, u"Number"_s, u"Date"_s, u"ObjectId"_s}));
  EXPECT_EQ(types->currentText(), u"String"_s);
  types->window()->close();

  QStringList fieldTypes;
  ASSERT_TRUE(WaitUntil([&] {
    fieldTypes.clear();
    for (const TFilterChoice& type : Frame()->FilterFrame()->FilterList()->MongoFieldTypeList())
      fieldTypes << type.Text;
    return !fieldTypes.isEmpty();
  }));
  for (const QString& name : {u"string"_s, u"int"_s, u"date"_s, u"objectId"_s, u"array"_s})
    EXPECT_TRUE(fieldTypes.contains(name)) << name.toStdString();
}

// The match builder's first condition's label that names its value's type ("[String]").
QLabel* ValueTypeLabel(const TFilterNestedList* list)
{
  for (const TFilterNestedListRow* row : list->findChildren<TFilterNestedListRow*>())
    if (row->isVisible() && row->RowType() == frtExpression)
      for (QLabel* label : row->findChildren<QLabel*>())
        if (label->isVisible() && label->text().startsWith(u'[') && label->text().endsWith(u']'))
          return label;
  return nullptr;
}

// Clicks a condition's label, then the entry of that caption in the menu it opens.
void ChooseInRowMenu(QLabel* label, const QString& caption)
{
  QTimer::singleShot(0, qApp, [caption] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << "no menu opened";
    QAction* action = MenuItem(*menu, caption);
    ASSERT_TRUE(action) << caption.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  });
  QTest::mousePress(label, Qt::LeftButton, {}, label->rect().center());
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
    menu->close();
}

// Clicks the condition's type label, then in the menu it opens the type of that caption.
void ChooseValueType(const TFilterNestedList* list, const QString& caption)
{
  QLabel* type = ValueTypeLabel(list);
  ASSERT_TRUE(type);
  ChooseInRowMenu(type, caption);
}

// Opens the value popup of the first condition with a click on its value, as the user does.
QPointer<TFilterValuePopupEditForm> OpenValuePopup(TFilterNestedList* list)
{
  TFilterNestedListRow* row = list->FilterRow(0);
  QTest::mouseClick(row->Value1Label(), Qt::LeftButton, {}, row->Value1Label()->rect().center());
  QPointer<TFilterValuePopupEditForm> popup;
  (void)QTest::qWaitFor(
    [&] {
      popup = list->ValuePopup();
      return popup && popup->isVisible();
    },
    20000);
  return popup;
}

// A click on the value's type opens the menu of the types; the type the user clicks in it
// becomes the condition's and its row shows it. Rows rebuilt while the menu is open (the builder
// loaded again) take nothing down with them.
TEST_F(PipelineDesigner, TheValuesTypeIsChosenInTheMenuItsLabelOpens)
{
  ASSERT_NO_FATAL_FAILURE(ShowTheFirstStagesBuilderWithItsFields());
  // The condition's label that names the value's type, in brackets.
  const auto typeLabel = [this]() -> QLabel* {
    for (const TFilterNestedListRow* row : Frame()->FilterFrame()->findChildren<TFilterNestedListRow*>())
      if (row->isVisible() && row->RowType() == frtExpression)
        for (QLabel* label : row->findChildren<QLabel*>())
          if (label->isVisible() && label->text().startsWith(u'[') && label->text().endsWith(u']'))
            return label;
    return nullptr;
  };
  ASSERT_TRUE(WaitUntil([&] { return typeLabel() && typeLabel()->text() == u"[String]"_s; }));
  // Clicks the label, then in the menu it opens does what the step says.
  const auto inTypeMenu = [&](const std::function<void(QMenu&)>& step) {
    QTimer::singleShot(0, qApp, [step] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_TRUE(menu) << "no menu opened";
      step(*menu);
    });
    // The press opens the menu, whose own loop runs until it closes; the release is the menu's.
    QLabel* type = typeLabel();
    QTest::mousePress(type, Qt::LeftButton, {}, type->rect().center());
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
      menu->close();
  };
  const auto click = [](QMenu& menu, const QString& caption) {
    QAction* action = MenuItem(menu, caption);
    ASSERT_TRUE(action) << caption.toStdString();
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
  };

  QStringList offered;
  inTypeMenu([&](QMenu& menu) {
    for (const QAction* action : menu.actions())
      offered << action->text();
    Frame()->FilterFrame()->FilterList()->LoadListData();
    click(menu, u"Date"_s);
  });
  EXPECT_EQ(offered, (QStringList{u"String"_s, u"Number"_s, u"Date"_s, u"ObjectId"_s}));
  QCoreApplication::processEvents();
  ASSERT_TRUE(typeLabel());
  EXPECT_EQ(typeLabel()->text(), u"[String]"_s) << "a choice on a row that went is dropped";

  // The value a number, the type Number is taken.
  const QPointer<TFilterValuePopupEditForm> popup = OpenValuePopup(Frame()->FilterFrame()->FilterList());
  ASSERT_TRUE(popup);
  popup->ValueEdit()->setPlainText(u"5"_s);
  QTest::mouseClick(popup->OKButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return popup.isNull() || !popup->isVisible(); }));
  inTypeMenu([&](QMenu& menu) { click(menu, u"Number"_s); });
  ASSERT_TRUE(WaitUntil([&] { return typeLabel() && typeLabel()->text() == u"[Number]"_s; }));
  const TFilterNestedListDataNode* condition =
    static_cast<const TFilterNestedListDataNode*>(Frame()->FilterFrame()->FilterList()->RootNode()->GetChildNodeAtIndex(0));
  EXPECT_EQ(condition->FilterValueType, fvtNumber);
}

// The collection's "date" holds dates: a condition holding a day, turned to that field, takes the
// type Date (one holding a text keeps its type), its value is then edited with the calendar at
// hand, and the day goes into the stage as a date, not as a text.
TEST_F(PipelineDesigner, AConditionOnADateFieldOfTheMatchBuilderTakesADate)
{
  ASSERT_NO_FATAL_FAILURE(ShowTheFirstStagesBuilderWithItsFields());
  TFilterNestedList* list = Frame()->FilterFrame()->FilterList();
  ASSERT_TRUE(list->FilterRow(0) && list->FilterRow(0)->RowType() == frtExpression);
  const auto condition = [list] {
    return static_cast<const TFilterNestedListDataNode*>(list->RootNode()->GetChildNodeAtIndex(0));
  };
  const auto setValue = [list](const QString& value) {
    const QPointer<TFilterValuePopupEditForm> popup = OpenValuePopup(list);
    ASSERT_TRUE(popup);
    popup->ValueEdit()->setPlainText(value);
    QTest::mouseClick(popup->OKButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return popup.isNull() || !popup->isVisible(); }));
  };
  const auto chooseField = [list](const QString& field) {
    return PickField(list->FilterRow(0)->FieldNameLabel(), field);
  };
  ASSERT_NO_FATAL_FAILURE(setValue(u"2024-05-01"_s));
  ASSERT_TRUE(chooseField(u"date"_s)) << "the field menu offers no \"date\"";
  EXPECT_EQ(condition()->FieldName, u"date"_s);
  EXPECT_EQ(condition()->FilterValueType, fvtDate);

  const QPointer<TFilterValuePopupEditForm> popup = OpenValuePopup(list);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->ValueTypeBox()->currentText(), u"Date"_s);
  EXPECT_TRUE(popup->DateTimePickerSwitchButton()->isVisible());
  popup->close();
  const QString stage = StageMQL(*Frame(), 0);
  EXPECT_TRUE(stage.contains(u"2024-05-01"_s)) << stage.toStdString();
  EXPECT_FALSE(stage.contains(u"\"2024-05-01\""_s)) << "a date, not a text: " << stage.toStdString();
}

// A condition deleted in the match builder comes back with Ctrl+Z, and the stage's text with it;
// Ctrl+Y deletes it again.
TEST_F(PipelineDesigner, AConditionDeletedInTheMatchBuilderComesBackWithCtrlZ)
{
  ASSERT_NO_FATAL_FAILURE(ShowTheFirstStagesBuilderWithItsFields());
  TFilterNestedList* list = Frame()->FilterFrame()->FilterList();
  const QString before = StageMQL(*Frame(), 0);
  ASSERT_TRUE(before.contains(u"shipped"_s)) << before.toStdString();
  TFilterNestedListRow* row = list->FilterRow(0);
  ASSERT_EQ(row->RowType(), frtExpression);
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(2, row->height() / 2));
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_TRUE(Frame()->FilterFrame()->IsEmpty());
  EXPECT_FALSE(StageMQL(*Frame(), 0).contains(u"shipped"_s));

  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(Frame()->FilterFrame()->IsEmpty());
  EXPECT_EQ(StageMQL(*Frame(), 0), before);
  QTest::keyClick(list, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(Frame()->FilterFrame()->IsEmpty());
}

// The value's popup opens with its box taking the keys: what the user types at once replaces
// the value, and Enter stores it in the stage.
TEST_F(PipelineDesigner, TheValuePopupTakesTheKeysAsItOpens)
{
  ASSERT_NO_FATAL_FAILURE(ShowTheFirstStagesBuilderWithItsFields());
  TFilterNestedList* list = Frame()->FilterFrame()->FilterList();
  const QPointer<TFilterValuePopupEditForm> popup = OpenValuePopup(list);
  ASSERT_TRUE(popup);
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == popup && QApplication::focusWidget(); }));
  QWidget* keys = QApplication::focusWidget();
  QTest::keyClicks(keys, u"pending"_s);
  QTest::keyClick(keys, Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return popup.isNull() || !popup->isVisible(); }));
  EXPECT_EQ(list->FilterRow(0)->Value1Label()->text(), u"pending"_s);
  EXPECT_TRUE(StageMQL(*Frame(), 0).contains(u"pending"_s)) << StageMQL(*Frame(), 0).toStdString();
}

// A value type the condition's value does not read as is refused, from the type's menu and from
// the value's popup alike, with a message naming the value; the condition and the stage's text
// keep what they had. A value that reads as the type takes it.
TEST_F(PipelineDesigner, ATypeTheValueDoesNotReadAsIsRefusedWithTheValueNamed)
{
  ASSERT_NO_FATAL_FAILURE(ShowTheFirstStagesBuilderWithItsFields());
  TFilterNestedList* list = Frame()->FilterFrame()->FilterList();
  ASSERT_TRUE(WaitUntil([&] { return ValueTypeLabel(list) && ValueTypeLabel(list)->text() == u"[String]"_s; }));
  const QString before = StageMQL(*Frame(), 0);
  QStringList shown;
  SetMessagePresenter([&](const QString& message, int) { shown << message; });
  const auto restore = qScopeGuard([] { SetMessagePresenter({}); });

  for (const QString& type : {u"Number"_s, u"Date"_s, u"ObjectId"_s}) {
    SCOPED_TRACE(type.toStdString());
    shown.clear();
    ChooseValueType(list, type);
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); })) << "refused without a word";
    EXPECT_EQ(shown.front(),
              u"The value \"shipped\" is not of the type %1: the condition keeps the type String."_s.arg(type));
    EXPECT_EQ(ValueTypeLabel(list)->text(), u"[String]"_s);
    EXPECT_EQ(StageMQL(*Frame(), 0), before);
  }

  // In the popup a word given as a number is refused and the popup stays; a number is taken.
  struct TTyped {
    QString Value;
    QString Refusal;
  };
  const TTyped typed[] = {
    {u"ten"_s, u"The value \"ten\" is not of the type Number: type such a value or choose another type."_s},
    {u"10"_s, QString()},
  };
  for (const TTyped& each : typed) {
    SCOPED_TRACE(each.Value.toStdString());
    shown.clear();
    const QPointer<TFilterValuePopupEditForm> popup = OpenValuePopup(list);
    ASSERT_TRUE(popup);
    popup->ValueEdit()->setPlainText(each.Value);
    QComboBox* types = popup->ValueTypeBox();
    types->setCurrentIndex(types->findText(u"Number"_s));
    QTest::mouseClick(popup->OKButton(), Qt::LeftButton);
    if (!each.Refusal.isEmpty()) {
      EXPECT_EQ(shown, QStringList{each.Refusal});
      ASSERT_TRUE(popup && popup->isVisible()) << "the popup closed on a refused value";
      EXPECT_EQ(StageMQL(*Frame(), 0), before);
      popup->close();
      continue;
    }
    ASSERT_TRUE(WaitUntil([&] { return popup.isNull() || !popup->isVisible(); }));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u" | "_s).toStdString();
    EXPECT_EQ(ValueTypeLabel(list)->text(), u"[Number]"_s);
    EXPECT_EQ(StageMQL(*Frame(), 0).simplified().remove(u' '), u"{status:10}"_s);
  }
}

// The refusal of a value that does not read as the chosen type is told in the program's message
// box, which takes the activation from the value's popup: the popup stays open with what the user
// typed, takes the keys again once the box is answered, and a mended value is stored.
TEST_F(PipelineDesigner, ARefusedValueTypeKeepsThePopupOpenWithWhatWasTyped)
{
  ASSERT_NO_FATAL_FAILURE(ShowTheFirstStagesBuilderWithItsFields());
  TFilterNestedList* list = Frame()->FilterFrame()->FilterList();
  const QString before = StageMQL(*Frame(), 0);
  // The message box the program shows, not a recorder.
  const TMessagePresenter recorder = MessagePresenter();
  SetMessagePresenter({});
  InstallMessageBoxes();
  const auto restore = qScopeGuard([recorder] {
    SetMessageBox({});
    SetMessagePresenter(recorder);
  });

  const QPointer<TFilterValuePopupEditForm> popup = OpenValuePopup(list);
  ASSERT_TRUE(popup);
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == popup && QApplication::focusWidget(); }));
  QTest::keyClicks(QApplication::focusWidget(), u"ten"_s);
  QComboBox* types = popup->ValueTypeBox();
  const int number = types->findText(u"Number"_s);
  ASSERT_GE(number, 0);
  types->setCurrentIndex(number);
  emit types->activated(number);
  QString told;
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    told = box.laMessage->text();
    box.btOK->click();
  });
  QTest::mouseClick(popup->OKButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !told.isEmpty(); })) << "refused without a word";
  EXPECT_EQ(told, u"The value \"ten\" is not of the type Number: type such a value or choose another type."_s);
  ASSERT_TRUE(popup && popup->isVisible()) << "the refusal closed the popup";
  EXPECT_EQ(popup->ValueEdit()->toPlainText(), u"ten"_s);
  EXPECT_EQ(StageMQL(*Frame(), 0), before);

  // The user mends the value where it stands and stores it with Enter.
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == popup; }));
  QWidget* keys = QApplication::focusWidget();
  ASSERT_EQ(keys, popup->ValueEdit());
  QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(keys, u"10"_s);
  QTest::keyClick(keys, Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return popup.isNull() || !popup->isVisible(); }));
  EXPECT_EQ(StageMQL(*Frame(), 0).simplified().remove(u' '), u"{status:10}"_s);
}

// A condition on a field whose documents hold dates takes a date typed for it as a date, so that
// it matches them: the field chosen, the popup offers the type Date, a text that is no date is
// refused naming it, and the date given keeps the documents from that day on, as many as the
// same condition written as text keeps.
TEST_F(PipelineDesigner, AValueTypedForADateFieldIsADateAndATextThatIsNoneIsRefused)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  ASSERT_TRUE(Preview());
  TypeStage(0, u"{ date: { $gte: ISODate('2025-06-01') } }"_s);
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  const int64_t fromJune = Rows(Frame()->OutputPreview());
  ASSERT_GT(fromJune, 0);
  ASSERT_LT(fromJune, Rows(Frame()->InputPreview()));

  QSignalSpy fields(Frame(), &TAggregationPipelineDesignFrame::BuilderFieldsLoaded);
  TypeStage(0, u"{ status: 'shipped' }"_s);
  QTest::mouseClick(Frame()->BuilderButton(), Qt::LeftButton);
  ASSERT_TRUE(fields.count() > 0 || fields.wait(20000));
  TFilterNestedList* list = Frame()->FilterFrame()->FilterList();
  ASSERT_TRUE(WaitUntil([&] { return ValueTypeLabel(list) && ValueTypeLabel(list)->text() == u"[String]"_s; }));
  QStringList shown;
  SetMessagePresenter([&](const QString& message, int) { shown << message; });
  const auto restore = qScopeGuard([] { SetMessagePresenter({}); });

  // The field and the comparison picked from the row's menus; "shipped" is no date and keeps
  // its type until a date is typed.
  ASSERT_TRUE(PickField(list->FilterRow(0)->FieldNameLabel(), u"date"_s));
  ASSERT_TRUE(WaitUntil([&] { return list->FilterRow(0) && list->FilterRow(0)->FilterNode()->FieldName == u"date"_s; }));
  ChooseInRowMenu(list->FilterRow(0)->CriteriaLabel(), u">="_s);
  ASSERT_TRUE(WaitUntil([&] { return list->FilterRow(0)->FilterNode()->FilterCriteria != FilterCriteria::Equal; }));
  EXPECT_EQ(ValueTypeLabel(list)->text(), u"[String]"_s);
  EXPECT_TRUE(shown.isEmpty()) << shown.join(u" | "_s).toStdString();

  for (const QString& typed : {u"June"_s, u"2025-06-01"_s}) {
    SCOPED_TRACE(typed.toStdString());
    const QPointer<TFilterValuePopupEditForm> popup = OpenValuePopup(list);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->ValueTypeBox()->currentText(), u"Date"_s) << "the type the field's values have";
    popup->ValueEdit()->setPlainText(typed);
    QTest::mouseClick(popup->OKButton(), Qt::LeftButton);
    if (typed == u"June"_s) {
      EXPECT_EQ(shown,
                QStringList{u"The value \"June\" is not of the type Date: type such a value or choose another type."_s});
      ASSERT_TRUE(popup && popup->isVisible()) << "the popup closed on a refused value";
      popup->close();
      shown.clear();
      continue;
    }
    ASSERT_TRUE(WaitUntil([&] { return popup.isNull() || !popup->isVisible(); }));
  }
  EXPECT_TRUE(shown.isEmpty()) << shown.join(u" | "_s).toStdString();
  EXPECT_EQ(ValueTypeLabel(list)->text(), u"[Date]"_s);
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  EXPECT_EQ(Rows(Frame()->OutputPreview()), fromJune) << StageMQL(*Frame(), 0).toStdString();
}

// A date written as a plain string on a field whose values are dates matches nothing: a note
// under the stage's text names the field and the string and offers the forms that are dates,
// which match the documents the date stands for.
TEST_F(PipelineDesigner, AStringComparedWithADateFieldIsNotedUnderTheText)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  Frame()->Select(0);
  Frame()->EditorButton()->click();
  ASSERT_EQ(Frame()->StageEditor(), Frame()->ScriptEditor());
  const QLabel* note = Frame()->TypeNoteLabel();
  const std::pair<QString, QString> noted[] = {
    {u"{ date: { $gte: '2025-06-01' } }"_s, u"2025-06-01"_s},
    {u"{ status: 'shipped', $or: [ { amount: 5 }, { date: '2025-06-01T00:00:00Z' } ] }"_s, u"2025-06-01T00:00:00Z"_s},
    {u"{ date: { $not: { $in: [ ISODate('2025-06-01'), '2025-07-01' ] } } }"_s, u"2025-07-01"_s},
  };
  for (const auto& [text, value] : noted) {
    SCOPED_TRACE(text.toStdString());
    StageText()->setPlainText(text);
    ASSERT_TRUE(WaitUntil([&] { return note->isVisible(); }));
    EXPECT_TRUE(note->text().contains(u"\"date\" holds dates"_s)) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(u"\""_s + value + u"\" is a string"_s)) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(u"{ $date: "_s)) << note->text().toStdString();
    EXPECT_TRUE(Frame()->ParseErrorLabel()->isHidden());
  }
  // The note is read whole (it wraps within the stage) and stands out in both themes.
  QWidget* stage = note->parentWidget();
  EXPECT_GE(note->height(), note->heightForWidth(note->width()));
  ExpectContrastInShots(stage, u"pipeline-match-date-note"_s, [note, stage] {
    return QList<TContrastPlace>{{"the date note", QRect(note->mapTo(stage, QPoint()), note->size())}};
  });

  // Dates written as dates, and strings on a field of strings, are no matter for a note; the
  // forms the note offers select the same documents.
  int64_t fromJune = -1;
  for (const QString& text : {u"{ date: { $gte: ISODate('2025-06-01') } }"_s,
                              u"{ date: { $gte: { $date: '2025-06-01T02:00:00+02:00' } } }"_s,
                              u"{ date: { $gte: { $date: { $numberLong: '1748736000000' } } } }"_s,
                              u"{ status: '2025-06-01' }"_s}) {
    SCOPED_TRACE(text.toStdString());
    StageText()->setPlainText(text);
    EXPECT_TRUE(note->isHidden()) << note->text().toStdString();
    EXPECT_TRUE(Frame()->ParseErrorLabel()->isHidden()) << Frame()->ParseErrorLabel()->text().toStdString();
    if (text.startsWith(u"{ status"_s))
      continue;
    ASSERT_TRUE(Preview());
    Frame()->Select(0);
    const int64_t rows = Rows(Frame()->OutputPreview());
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(fromJune < 0 || rows == fromJune);
    fromJune = rows;
  }
}

// Switching a stage to its text and back keeps the builder's history: Ctrl+Z, pressed at once in
// the builder shown, takes back the text's change, then the builder's edit before it. Undone
// back to the pipeline as it was saved and previewed, no preview is outdated and there is
// nothing to save.
TEST_F(PipelineDesigner, TheBuildersHistoryOutlivesASwitchToTextAndUndoingAllLeavesNothingToSave)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  FForm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
  QSignalSpy fields(Frame(), &TAggregationPipelineDesignFrame::BuilderFieldsLoaded);
  Frame()->Select(0);
  ASSERT_TRUE(fields.wait(20000));
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  ASSERT_FALSE(Frame()->OutputPreview()->IsOutdated());
  ASSERT_TRUE(FForm->CanClose());
  const QString saved = StageMQL(*Frame(), 0);
  TFilterNestedList* list = Frame()->FilterFrame()->FilterList();

  // The builder's edit: the condition deleted with the keyboard.
  TFilterNestedListRow* row = list->FilterRow(0);
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(2, row->height() / 2));
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_TRUE(Frame()->FilterFrame()->IsEmpty());
  EXPECT_TRUE(Frame()->OutputPreview()->IsOutdated());
  EXPECT_FALSE(FForm->CanClose());

  // The text's change, typed, then back to the builder.
  QTest::mouseClick(Frame()->EditorButton(), Qt::LeftButton);
  ASSERT_EQ(Frame()->StageEditor(), Frame()->ScriptEditor());
  StageText()->selectAll();
  QTest::keyClicks(StageText(), u"{ region: 'West' }"_s);
  QTest::mouseClick(Frame()->BuilderButton(), Qt::LeftButton);
  ASSERT_EQ(Frame()->StageEditor(), Frame()->FilterFrame());
  ASSERT_TRUE(Frame()->FilterFrame()->IsFieldFiltered(u"region"_s));

  QWidget* keys = QApplication::focusWidget();
  ASSERT_TRUE(keys);
  QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(Frame()->FilterFrame()->IsEmpty()) << "the text's change is taken back";
  EXPECT_FALSE(StageMQL(*Frame(), 0).contains(u"West"_s));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(StageMQL(*Frame(), 0), saved) << "the deleted condition is back";
  EXPECT_FALSE(Frame()->OutputPreview()->IsOutdated());
  EXPECT_FALSE(Frame()->ResultPreview()->IsOutdated());
  EXPECT_NE(Frame()->OutputPreview()->StatusText(), u"Preview Outdated"_s);
  EXPECT_TRUE(FForm->CanClose()) << "closing would ask to save what is saved";
  EXPECT_FALSE(FForm->windowTitle().startsWith(u"* "_s));

  // Made again, the edit is outdated and unsaved once more.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(Frame()->FilterFrame()->IsEmpty());
  EXPECT_TRUE(Frame()->OutputPreview()->IsOutdated());
  EXPECT_FALSE(FForm->CanClose());
}

// However narrow the match builder grows, a condition's icons (add, bracket and, under the
// pointer, delete) never lie over its texts, so a click on a text never deletes the condition;
// the texts shorten or give way instead.
// Squeezed into the room a small screen at twice the density leaves the pipeline between the
// data source designer's side panes, the stage's captions show whole and each preview keeps
// whole rows below its titles instead of a slice of one.
TEST_F(PipelineDesigner, ASqueezedStageShowsItsCaptionsAndItsPreviewsRowsWhole)
{
  QWidget host;
  FForm->setParent(&host, Qt::Widget);
  // The form stays the fixture's to free.
  const auto release = qScopeGuard([this] { FForm->setParent(nullptr); });
  host.resize(FForm->size());
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  const QSize chrome = FForm->size() - Frame()->size();
  FForm->setGeometry(QRect(QPoint(), QSize(527, 278) + chrome));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();
  const auto* stage = Frame()->findChild<QWidget*>(u"plStagePanel"_s);
  ASSERT_TRUE(stage);
  for (const QLabel* label : stage->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
      continue;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
  }
  for (const QString& name : {u"btBuilderPanel"_s, u"btEditorPanel"_s}) {
    const auto* button = stage->findChild<QToolButton*>(name);
    ASSERT_TRUE(button);
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
  }
  // Each preview, scrolled into view beside the editor, shows two whole rows.
  for (TPipelinePreviewPane* pane : {Frame()->InputPreview(), Frame()->OutputPreview()}) {
    ScrollIntoView(pane);
    const TDeverirGrid* grid = pane->Grid()->NGrid();
    ASSERT_GT(grid->model()->rowCount(), 2);
    EXPECT_GE(grid->viewport()->visibleRegion().boundingRect().height(), 2 * grid->rowHeight(0))
      << pane->objectName().toStdString();
  }
  // The diagram above gave its room but still shows its nodes.
  EXPECT_GE(Frame()->DiagramView()->height(), 40);
}

TEST_F(PipelineDesigner, AConditionsIconsNeverCoverItsTexts)
{
  // The pipeline designer as a user meets it: in the data source designer's tab of a workspace
  // window as large as a full-HD screen leaves it at twice the density, then narrower.
  FWindow->resize(960, 520);
  FWindow->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow));
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return PreviewShowsFields(designer); })) << designer->ErrorBar()->Message().toStdString();
  ASSERT_TRUE(designer->OpenPipelineEditor(u"orders"_s));
  TAggregationPipelineDesignFrame* frame = designer->PipelineEditor()->Designer()->Frame();
  frame->Select(0);
  ASSERT_EQ(frame->StageEditor(), frame->FilterFrame());
  // The condition's row, once the builder has read the type of its field's values.
  TFilterNestedListRow* row = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (row = StringConditionRow(frame)); }));
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), row->mapToGlobal(QPointF(1, 1)));
  QCoreApplication::sendEvent(row, &enter);
  const auto iconsCoverNoText = [row] {
    // What the list shows of the row, in the row's own coordinates: its texts and icons lie there.
    const QRect shown = row->visibleRegion().boundingRect();
    ASSERT_FALSE(shown.isEmpty());
    QList<const QLabel*> texts;
    QList<const QLabel*> icons;
    for (const QLabel* label : row->findChildren<QLabel*>())
      if (label->isVisible())
        (label->text().isEmpty() ? icons : texts).append(label);
    ASSERT_GE(icons.size(), 3) << "add, bracket and delete";
    for (const QLabel* icon : icons)
      EXPECT_LE(icon->geometry().right(), shown.right()) << icon->toolTip().toStdString() << " out of sight";
    for (const QLabel* text : texts) {
      EXPECT_LE(text->geometry().right(), shown.right()) << text->text().toStdString();
      for (const QLabel* icon : icons)
        EXPECT_FALSE(icon->geometry().intersects(text->geometry()))
          << text->text().toStdString() << " under " << icon->toolTip().toStdString();
    }
  };
  // As the list lays the row out when it shows it, and as the window narrows.
  for (const int width : {960, 760}) {
    SCOPED_TRACE(testing::Message() << "window width " << width);
    FWindow->resize(width, FWindow->height());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    iconsCoverNoText();
  }
  FWindow->grab().save(
    QDir(QCoreApplication::applicationDirPath() + u"/../test-output"_s).absoluteFilePath(u"match-condition-row.png"_s));
  // However narrow the row grows, the texts shorten or give way instead.
  for (const int width : {160, 130, 100}) {
    SCOPED_TRACE(testing::Message() << "row width " << width);
    row->resize(width, row->height());
    iconsCoverNoText();
  }
}

// As a condition's row narrows, the value the user typed stays whole longest: the value's type
// gives way first, then the field, so the value is shortened only once both are.
TEST_F(PipelineDesigner, AConditionsValueStaysWholeLongestAsItsRowNarrows)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  Frame()->Select(0);
  ASSERT_EQ(Frame()->StageEditor(), Frame()->FilterFrame());
  // The condition's row with its value's type, once the builder has read the collection's fields.
  TFilterNestedListRow* row = nullptr;
  const QLabel* type = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    row = nullptr;
    type = nullptr;
    for (TFilterNestedListRow* each : Frame()->FilterFrame()->findChildren<TFilterNestedListRow*>())
      if (each->isVisible() && each->RowType() == frtExpression)
        row = each;
    if (row)
      for (const QLabel* label : row->findChildren<QLabel*>())
        if (label->isVisible() && label->text() == u"[String]"_s)
          type = label;
    return row && type && row->Value1Label()->text() == u"shipped"_s;
  }));
  const QString field = row->FieldNameLabel()->text();
  const int fullWidth = row->width();
  ExpectContrastInShots(row, u"pipeline-match-condition"_s, [row] {
    return QList<TContrastPlace>{{"field", row->FieldNameLabel()->geometry()}, {"value", row->Value1Label()->geometry()}};
  });
  const QChar ellipsis(0x2026);
  bool typeGaveWay = false;
  for (const int width : {fullWidth, 300, 260, 230, 200, 170, 140}) {
    SCOPED_TRACE(testing::Message() << "row width " << width);
    row->resize(width, row->height());
    const QString value = row->Value1Label()->text();
    if (value == u"shipped"_s) {
      typeGaveWay = typeGaveWay || type->isHidden() || type->text() != u"[String]"_s;
      continue;
    }
    EXPECT_TRUE(value.endsWith(ellipsis) || value.endsWith(u"..."_s)) << value.toStdString();
    EXPECT_TRUE(type->isHidden() || type->text() != u"[String]"_s)
      << "the value reads \"" << value.toStdString() << "\" while its type shows whole";
    EXPECT_NE(row->FieldNameLabel()->text(), field)
      << "the value reads \"" << value.toStdString() << "\" while the field shows whole";
  }
  EXPECT_TRUE(typeGaveWay) << "no width shortened the type while the value showed whole";
}

// The previews show dates in the date and time format the options set for grids, as the data
// editor does, rather than as the documents' ISO text.
TEST_F(PipelineDesigner, ThePreviewsShowDatesInTheFormatTheOptionsSet)
{
  const TOptionEdits saved = CurrentOptionEdits();
  const auto restore = qScopeGuard([saved] { ApplyOptionEdits(saved); });
  TOptionEdits edits = saved;
  edits.Options.DateTimeFormat = u"dd/mm/yyyy hh:nn"_s;
  ApplyOptionEdits(edits);
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  QCoreApplication::processEvents();
  static const QRegularExpression inFormat(u"^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}$"_s);
  for (const TPipelinePreviewPane* pane : {Frame()->InputPreview(), Frame()->OutputPreview()}) {
    SCOPED_TRACE(pane->objectName().toStdString());
    const TDeverirGrid* grid = pane->Grid()->NGrid();
    const int date = int(Columns(pane).indexOf(u"date"_s));
    ASSERT_GE(date, 0);
    ASSERT_GT(grid->model()->rowCount(), 0);
    for (int row = 0; row < std::min(10, grid->model()->rowCount()); ++row) {
      const QString text = grid->model()->index(row, date).data().toString();
      EXPECT_TRUE(inFormat.match(text).hasMatch()) << text.toStdString();
    }
  }
  TPipelinePreviewPane* output = Frame()->OutputPreview();
  ExpectContrastInShots(output, u"pipeline-preview-dates"_s, [output] { return LabelPlaces(output, output); });
}

// The stage's panes stand side by side where the window is wide enough for three, and stack from
// top to bottom where it is too narrow for that but tall, each then as wide as the stage's place
// and showing whole rows; back in a wide window they stand side by side again.
TEST_F(PipelineDesigner, TheStagesPanesStandSideBySideWhenWideAndStackWhenNarrowAndTall)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  const auto* stages = Frame()->findChild<QSplitter*>(u"plMainPanel"_s);
  QWidget* editor = Frame()->findChild<QWidget*>(u"plStagePanel"_s);
  ASSERT_TRUE(stages && editor);
  const struct {
    const char* Name;
    QSize Size;
    bool Stacked;
  } cases[] = {{"wide", {1200, 800}, false}, {"narrow and tall", {560, 1000}, true}, {"wide again", {1200, 800}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FForm->resize(c.Size);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const QList<QWidget*> panes{Frame()->InputPreview(), editor, Frame()->OutputPreview()};
    for (int i = 1; i < panes.size(); ++i) {
      const QRect before(panes[i - 1]->mapTo(Frame(), QPoint()), panes[i - 1]->size());
      const QRect after(panes[i]->mapTo(Frame(), QPoint()), panes[i]->size());
      if (c.Stacked) {
        EXPECT_GT(after.top(), before.bottom());
        EXPECT_EQ(after.width(), stages->width());
      } else {
        EXPECT_GT(after.left(), before.right());
      }
    }
    for (const TPipelinePreviewPane* pane : {Frame()->InputPreview(), Frame()->OutputPreview()}) {
      const TDeverirGrid* grid = pane->Grid()->NGrid();
      ASSERT_GT(grid->model()->rowCount(), 2);
      EXPECT_GE(grid->viewport()->visibleRegion().boundingRect().height(), 2 * grid->rowHeight(0))
        << pane->objectName().toStdString();
    }
  }
}

// The previews size each column to its values, up to a cap that keeps one long text from pushing
// the others out of sight: every value that fits within the cap shows whole, and only a value
// wider than the cap is cut short with an ellipsis.
TEST_F(PipelineDesigner, ThePreviewsColumnsFitTheirValuesAndCutOnlyWhatCannotFit)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  ASSERT_TRUE(Preview());
  // The text a cell shows, cut by the style as it draws it.
  const auto shownText = [](const TDeverirGrid* grid, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = grid->visualRect(index);
    option.font = grid->font();
    if (const QVariant font = index.data(Qt::FontRole); font.isValid())
      option.font = font.value<QFont>().resolve(option.font);
    option.fontMetrics = QFontMetrics(option.font);
    option.text = index.data().toString();
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.textElideMode = grid->textElideMode();
    const QRect text = grid->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, grid);
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return option.fontMetrics.elidedText(option.text, option.textElideMode, text.width() - 2 * margin);
  };
  const struct {
    const char* Name;
    int Selection;
    std::function<TPipelinePreviewPane*()> Pane;
  } cases[] = {
    {"source sample", TAggregationPipelineDesignFrame::SelectionSource, [this] { return Frame()->SourcePreview(); }},
    {"stage input", 0, [this] { return Frame()->InputPreview(); }},
    {"stage output", 0, [this] { return Frame()->OutputPreview(); }},
    {"output", TAggregationPipelineDesignFrame::SelectionOutput, [this] { return Frame()->ResultPreview(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Frame()->Select(c.Selection);
    QCoreApplication::processEvents();
    TPipelinePreviewPane* pane = c.Pane();
    ASSERT_EQ(pane->Shown(), TPipelinePreviewPane::psDataset);
    const TDeverirGrid* grid = pane->Grid()->NGrid();
    const int cap = pane->Grid()->DefaultMaxColWidth();
    // The style's margin on each side of a cell's text, and a pixel of grid line.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 2;
    const QStringList names = Columns(pane);
    int whole = 0;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
      if (grid->isColumnHidden(column))
        continue;
      for (int row = 0; row < std::min(10, grid->model()->rowCount()); ++row) {
        const QModelIndex cell = grid->model()->index(row, column);
        const QString text = cell.data().toString();
        const QString shown = shownText(grid, cell);
        if (grid->fontMetrics().horizontalAdvance(text) + 2 * margin < cap) {
          EXPECT_EQ(shown, text) << names.value(column).toStdString() << " is " << grid->columnWidth(column)
                                 << " pixels wide";
          ++whole;
        } else {
          EXPECT_TRUE(shown == text || shown.endsWith(QChar(0x2026))) << shown.toStdString();
        }
      }
    }
    EXPECT_GT(whole, 0) << "no value short enough to show whole";
  }
}

TEST_F(PipelineDesigner, EachPreviewShowsItsDocumentsAsAGridATreeOrJsonOfItsOwnChoice)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  TPipelinePreviewPane* input = Frame()->InputPreview();
  TPipelinePreviewPane* output = Frame()->OutputPreview();
  Frame()->Select(0);
  for (const auto view : {TPipelinePreviewPane::dvGrid, TPipelinePreviewPane::dvTree, TPipelinePreviewPane::dvJson})
    EXPECT_FALSE(output->ViewButton(view)->isEnabled()) << "nothing to show yet";
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  const int64_t shipped = Rows(output);
  ASSERT_GT(shipped, 0);
  EXPECT_EQ(output->ViewButton(TPipelinePreviewPane::dvJson)->toolTip(), u"JSON View"_s);

  QTest::mouseClick(output->ViewButton(TPipelinePreviewPane::dvJson), Qt::LeftButton);
  ASSERT_TRUE(output->JsonView()->isVisible());
  const QString json = output->JsonView()->toPlainText();
  EXPECT_TRUE(json.startsWith(u"// 1\n{"_s)) << json.left(200).toStdString();
  EXPECT_TRUE(json.contains(u"\n// %1\n{"_s.arg(shipped))) << "each document under its number";
  EXPECT_FALSE(json.contains(u"\n// %1\n"_s.arg(shipped + 1)));
  EXPECT_TRUE(json.contains(u"\"status\""_s)) << "the documents' own fields";
  EXPECT_TRUE(output->ViewButton(TPipelinePreviewPane::dvJson)->isChecked());
  EXPECT_TRUE(input->Grid()->isVisible()) << "the input keeps its grid";
  EXPECT_TRUE(input->ViewButton(TPipelinePreviewPane::dvGrid)->isChecked());

  QTest::mouseClick(output->ViewButton(TPipelinePreviewPane::dvTree), Qt::LeftButton);
  EXPECT_TRUE(output->Grid()->isVisible());
  EXPECT_EQ(output->Grid()->ViewMode(), vmTree);
  EXPECT_EQ(input->Grid()->ViewMode(), vmGrid);
  QTest::mouseClick(output->ViewButton(TPipelinePreviewPane::dvGrid), Qt::LeftButton);
  EXPECT_EQ(output->Grid()->ViewMode(), vmGrid);

  // The choice holds for the next preview, whose documents the JSON text then shows.
  QTest::mouseClick(output->ViewButton(TPipelinePreviewPane::dvJson), Qt::LeftButton);
  TypeStage(0, u"{ status: 'no such status' }"_s);
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  EXPECT_TRUE(output->JsonView()->isVisible());
  EXPECT_EQ(output->JsonView()->toPlainText(), u"// No Document"_s);
}

// In the JSON view the document under the caret is the current record, as the record text and the
// grid then show; the view opens at the current document.
TEST_F(PipelineDesigner, TheJsonViewsCaretMovesTheRecord)
{
  TPipelinePreviewPane* output = nullptr;
  int64_t shipped = 0;
  ASSERT_NO_FATAL_FAILURE(ShowThePreviewedOutput(output, shipped));
  const auto record = [&](int64_t number) {
    return u"Document %1 of %2"_s.arg(number).arg(shipped);
  };
  QAbstractItemView* grid = output->Grid()->NGrid();
  grid->setCurrentIndex(grid->model()->index(2, 0));
  QTest::mouseClick(output->ViewButton(TPipelinePreviewPane::dvJson), Qt::LeftButton);
  QPlainTextEdit* json = output->JsonView();
  ASSERT_TRUE(json->isVisible());
  EXPECT_EQ(json->textCursor().block().previous().text(), u"// 3"_s) << "it opens at the current document";
  EXPECT_TRUE(output->StatusText().startsWith(record(3)));

  json->setFocus();
  QTest::keyClick(json, Qt::Key_End, Qt::ControlModifier);
  EXPECT_TRUE(output->StatusText().startsWith(record(shipped))) << output->StatusText().toStdString();
  QTest::keyClick(json, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_TRUE(output->StatusText().startsWith(record(1)));
  // Down to the second document's first line.
  while (json->textCursor().block().text() != u"// 2"_s && !json->textCursor().atEnd())
    QTest::keyClick(json, Qt::Key_Down);
  EXPECT_TRUE(output->StatusText().startsWith(record(2)));

  QTest::mouseClick(output->ViewButton(TPipelinePreviewPane::dvGrid), Qt::LeftButton);
  EXPECT_EQ(grid->currentIndex().row(), 1) << "the grid shows the record the caret chose";
}

// Ctrl+F in a preview's JSON text or grid opens the preview's find bar, though the window keys
// Ctrl+F to the stage script too; in the text F3 goes on to the next document's match.
TEST_F(PipelineDesigner, CtrlFInAPreviewsJsonTextFindsInTheText)
{
  FForm->show();
  FForm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
  TPipelinePreviewPane* output = Frame()->OutputPreview();
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  ASSERT_GE(Rows(output), 2);
  Frame()->EditorButton()->click();
  ASSERT_EQ(Frame()->StageEditor(), Frame()->ScriptEditor());
  QTest::mouseClick(output->ViewButton(TPipelinePreviewPane::dvJson), Qt::LeftButton);
  QPlainTextEdit* json = output->JsonView();
  const QAction* scriptFind = FForm->findChild<QAction*>(u"acFind"_s);
  ASSERT_TRUE(scriptFind && scriptFind->isEnabled()) << "the stage script's own Ctrl+F is live beside the preview";
  json->setFocus();
  QTest::keyClick(json, Qt::Key_F, Qt::ControlModifier);
  TSearchBar2Frame* bar = output->Grid()->SearchBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->Handler(), output->Grid()->JsonSearchHandler());
  bar->FindBox()->setEditText(u"\"status\""_s);
  QTest::keyClick(bar->FindBox()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(json->textCursor().selectedText(), u"\"status\""_s);
  EXPECT_TRUE(output->StatusText().startsWith(u"Document 1 of"_s)) << output->StatusText().toStdString();
  json->setFocus();
  QTest::keyClick(json, Qt::Key_F3);
  EXPECT_TRUE(output->StatusText().startsWith(u"Document 2 of"_s)) << output->StatusText().toStdString();

  // The grid's Ctrl+F is the grid's own as well.
  QTest::mouseClick(output->ViewButton(TPipelinePreviewPane::dvGrid), Qt::LeftButton);
  EXPECT_FALSE(bar->isVisible());
  QAbstractItemView* grid = output->Grid()->NGrid();
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->Handler(), output->Grid()->SearchBar2Handler());
}

// A right click on a preview's cells, titles or row indicators opens the grid's menu of a
// read-only result: what would change the documents is not offered; Copy copies the cell.
TEST_F(PipelineDesigner, APreviewsGridOffersItsMenusOfAReadOnlyResult)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  ASSERT_TRUE(Preview());
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionOutput);
  TPipelinePreviewPane* output = Frame()->ResultPreview();
  ASSERT_GE(Rows(output), 1);
  const int region = int(Columns(output).indexOf(u"region"_s));
  ASSERT_GE(region, 0);
  TDeverirGrid* grid = output->Grid()->NGrid();
  grid->setCurrentIndex(grid->model()->index(0, region));
  const QModelIndex cell = grid->currentIndex();
  struct TPlace {
    const char* Name;
    QWidget* Widget;
    QPoint At;
    QStringList Offered;
  };
  const TPlace places[] = {
    {"cell", grid->viewport(), grid->visualRect(cell).center(), {u"Copy"_s, u"Copy Field Name"_s}},
    {"title", grid->horizontalHeader()->viewport(),
     QPoint(grid->horizontalHeader()->sectionViewportPosition(region) + 4, grid->horizontalHeader()->height() / 2),
     {u"Copy"_s, u"Freeze Column"_s, u"Size All Columns to Fit"_s}},
    {"row indicator", grid->verticalHeader()->viewport(), QPoint(4, grid->visualRect(cell).center().y()),
     {u"Copy"_s}}};
  const QStringList changing{u"Set to NULL"_s, u"Set to Empty String"_s, u"Add Record"_s, u"Delete Record"_s,
                             u"Paste"_s, u"Delete Value"_s};
  for (const TPlace& place : places) {
    SCOPED_TRACE(place.Name);
    // A grid may show no row indicators; it shows its cells and titles.
    if (place.Widget == grid->verticalHeader()->viewport() && !place.Widget->isVisible())
      continue;
    ASSERT_TRUE(place.Widget->isVisible());
    QContextMenuEvent click(QContextMenuEvent::Mouse, place.At, place.Widget->mapToGlobal(place.At));
    QApplication::sendEvent(place.Widget, &click);
    QMenu* menu = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
    QStringList shown;
    for (const QAction* action : menu->actions())
      if (action->isVisible() && !action->isSeparator())
        shown << action->text();
    for (const QString& item : place.Offered)
      EXPECT_TRUE(shown.contains(item)) << item.toStdString() << " in " << shown.join(u", "_s).toStdString();
    for (const QString& item : changing)
      EXPECT_FALSE(shown.contains(item)) << item.toStdString();
    if (place.Widget == grid->viewport()) {
      QGuiApplication::clipboard()->clear();
      MenuItem(*menu, u"Copy"_s)->trigger();
      EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), cell.data().toString().trimmed());
    }
    menu->close();
  }
}

// Under the tree of a preview the record buttons move through the documents, as the record text
// shows; the grid has none.
TEST_F(PipelineDesigner, ThePreviewsRecordButtonsMoveThroughTheDocumentsUnderTheTree)
{
  TPipelinePreviewPane* output = nullptr;
  int64_t shipped = 0;
  ASSERT_NO_FATAL_FAILURE(ShowThePreviewedOutput(output, shipped));
  EXPECT_FALSE(output->Grid()->RecordButton(nbNext)->isVisible()) << "none under the grid";
  QTest::mouseClick(output->ViewButton(TPipelinePreviewPane::dvTree), Qt::LeftButton);
  struct TCase {
    TKNavigateBtn Move;
    int64_t Document;
  };
  const TCase cases[] = {{nbFirst, 1}, {nbNext, 2}, {nbNext, 3}, {nbPrior, 2}, {nbLast, shipped}, {nbNext, shipped}};
  for (const TCase& c : cases) {
    QToolButton* button = output->Grid()->RecordButton(c.Move);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    const QString expected = u"Document %1 of %2"_s.arg(c.Document).arg(shipped);
    EXPECT_TRUE(ProcessEventsUntil([&] { return output->StatusText().startsWith(expected); }, GenerousMs))
      << button->toolTip().toStdString() << ": " << output->StatusText().toStdString();
  }
}

// The tool bar shows each command's picture of the 16-pixel collection with its caption beside
// it, the pictures drawn for each theme and standing out as marks.
TEST_F(PipelineDesigner, TheToolBarShowsEachCommandsPictureBesideItsCaptionInBothThemes)
{
  const bool captions = DeverirOptions.ShowToolbarCaption;
  const auto restore = qScopeGuard([captions] { DeverirOptions.ShowToolbarCaption = captions; });
  DeverirOptions.ShowToolbarCaption = true;
  // The option as it stands when a window is made.
  FForm = std::make_unique<TAggregationPipelineMONGODBForm>();
  FForm->resize(1200, 800);
  QString error;
  ASSERT_TRUE(FForm->PrepareShowDataSource(Service(), FSource, u"orders"_s, error)) << error.toStdString();
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  auto* bar = FForm->findChild<QToolBar*>(u"ToolBar"_s);
  ASSERT_TRUE(bar);
  const std::pair<QAction*, QString> commands[] = {{FForm->SaveAction(), u"TB_Save"_s},
                                                   {FForm->ImportQueryAction(), u"TB_Query_Import"_s},
                                                   {FForm->PreviewAllAction(), u"TB_Preview_All"_s},
                                                   {FForm->RunAction(), u"TB_Execute"_s},
                                                   {FForm->ExplainAction(), u"TB_Explain"_s},
                                                   {FForm->StopAction(), u"TB_Stop"_s}};
  QList<QToolButton*> buttons;
  for (const auto& [action, name] : commands) {
    auto* button = action == FForm->PreviewAllAction() ? FForm->findChild<QToolButton*>(u"tbPreviewAll"_s)
                                                       : qobject_cast<QToolButton*>(bar->widgetForAction(action));
    ASSERT_TRUE(button) << name.toStdString();
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << name.toStdString();
    EXPECT_EQ(button->text(), action->text());
    buttons << button;
  }
  const QString folder = TestOutputFolder(u"completion"_s);
  DrawInBothThemes([&](bool dark) {
    QCoreApplication::processEvents();
    for (const auto& [action, name] : commands)
      EXPECT_EQ(action->icon().pixmap(16).toImage(),
                ImageCollection16x16->Icon(ImageCollection16x16->IndexOf(name), dark).pixmap(16).toImage())
        << name.toStdString() << (dark ? " dark" : " light");
    const QImage shot = bar->grab().toImage();
    shot.save(folder + (dark ? u"/pipeline-toolbar-dark.png"_s : u"/pipeline-toolbar-light.png"_s));
    for (const TContrastPlace& place : ToolButtonIconPlaces(buttons, bar))
      EXPECT_GE(PlaceContrast(shot, place), MarkContrastMinimum) << (dark ? "dark: " : "light: ") << place.Name;
    return shot;
  });
}

TEST_F(PipelineDesigner, PreviewAllsListHoldsPreviewAllWithReloadWhichPreviewsThePipeline)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  auto* button = FForm->findChild<QToolButton*>(u"tbPreviewAll"_s);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), u"Preview All"_s);
  ASSERT_TRUE(button->menu());
  QStringList entries;
  for (const QAction* action : button->menu()->actions())
    entries << action->text();
  EXPECT_EQ(entries, (QStringList{u"Preview All"_s, u"Preview All with Reload"_s}));

  QSignalSpy finished(Frame(), &TAggregationPipelineDesignFrame::PreviewFinished);
  QAction* reload = MenuItem(*button->menu(), u"Preview All with Reload"_s);
  ASSERT_TRUE(reload);
  reload->trigger();
  EXPECT_FALSE(FForm->PreviewAllAction()->isEnabled()) << "one preview at a time";
  EXPECT_FALSE(FForm->PreviewAllWithRefreshAction()->isEnabled());
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_EQ(Frame()->CurrentSelection(), TAggregationPipelineDesignFrame::SelectionOutput);
  EXPECT_GT(Rows(Frame()->ResultPreview()), 0);
  EXPECT_TRUE(FForm->PreviewAllWithRefreshAction()->isEnabled());
}

TEST_F(PipelineDesigner, ClosingWithUnsavedChangesAsksToSaveThemFirst)
{
  const QString question = u"Do you want to save your changes to the Aggregation Pipeline?"_s;
  const auto savedStages = [this] {
    return Engine::FindChartsWorkspaceService(Service())->DataSourceDefinition(FSource)->Nodes[0].Stages;
  };
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  // Nothing changed: the window closes without a question.
  EXPECT_TRUE(FForm->close());
  FForm->show();

  Frame()->AddStage(u"$limit"_s, u"7"_s);
  ASSERT_FALSE(FForm->CanClose());
  Answer(question, mrCancel);
  EXPECT_FALSE(FForm->close());
  EXPECT_TRUE(FForm->isVisible());
  EXPECT_FALSE(savedStages().contains("$limit"));

  Answer(question, mrYes);
  EXPECT_TRUE(FForm->close());
  EXPECT_TRUE(savedStages().contains("$limit")) << savedStages().toStdString();

  FForm->show();
  Frame()->AddStage(u"$skip"_s, u"3"_s);
  Answer(question, mrNo);
  EXPECT_TRUE(FForm->close());
  EXPECT_FALSE(savedStages().contains("$skip")) << "dropped unsaved";
}

} // namespace

// A data source designer filling a screen of 1920 x 1080 device pixels at twice the density (960 x
// 540 logical pixels) leaves its centre little room beside the connections and the properties
// once the source tree has widened to its rows. The pipeline
// editor takes from the side panes what its stage needs to show its captions whole and draws its
// diagram's nodes as large as the diagram's height allows, scrolled to reach the last; closing it
// gives the panes their widths back.
TEST_F(PipelineDesigner, InASmallDesignerThePipelineEditorGetsTheRoomItsStageAndDiagramNeed)
{
  FWindow->OpenDataSourceObject(FSource);
  auto* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  FWindow->resize(960, 540);
  FWindow->show();
  auto* panes = designer->findChild<QSplitter*>(u"spLeft"_s);
  ASSERT_TRUE(panes);
  ASSERT_TRUE(WaitUntil([designer] { return PreviewShowsFields(designer); }));
  // The source tree widens to its rows as its connections list them: the widths to come back to
  // are those once every connection has listed its rows.
  const auto listed = [designer] {
    const QStandardItemModel* model = designer->SourceModel();
    if (model->rowCount() == 0)
      return false;
    for (int section = 0; section < model->rowCount(); ++section)
      for (int row = 0; row < model->rowCount(model->index(section, 0)); ++row)
        if (designer->IsConnectionLoading(model->index(row, 0, model->index(section, 0))))
          return false;
    return true;
  };
  ASSERT_TRUE(WaitUntil(listed));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QApplication::processEvents();
  const QList<int> before = panes->sizes();
  ASSERT_EQ(before.size(), 3);

  TAggregationPipelineDesignFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenPreviewedPipelineEditor(designer, frame));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QApplication::processEvents();
  EXPECT_TRUE(designer->findChild<QWidget*>(u"plRight"_s)->isVisible()) << "the properties stay shown";
  const auto* stages = frame->findChild<QWidget*>(u"plMainPanel"_s);
  ASSERT_TRUE(stages);
  for (const QLabel* label : stages->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() || qobject_cast<const TElidedLabel*>(label))
      continue;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
  }
  for (const QToolButton* button : {frame->BuilderButton(), frame->EditorButton()})
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();

  // The diagram's nodes as large as its height lets them be, never shrunk to the view's width; the
  // bar below reaches the Output node, which a click selects.
  TVFView* view = frame->DiagramView();
  const Engine::TPipelineDiagramLayout layout = Layout();
  QScrollBar* bar = view->horizontalScrollBar();
  ASSERT_TRUE(bar->isVisible()) << "the diagram is wider than the view";
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  const QTransform shown =
    Engine::PipelineDiagramTransform(layout, Engine::ControlDiagramArea(view->VFControlHandle()));
  EXPECT_NEAR(shown.m11(), std::min(1.0, view->viewport()->height() / layout.Size.height()), 0.01);
  const QPoint output = shown.map(layout.Nodes.back().Box.center()).toPoint();
  ASSERT_TRUE(view->viewport()->rect().contains(output)) << output.x() << " in " << view->viewport()->width();
  QTest::mouseMove(view->viewport(), output);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, output);
  EXPECT_TRUE(WaitUntil([frame] { return frame->CurrentSelection() == TAggregationPipelineDesignFrame::SelectionOutput; }));

  QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> closing(designer->PipelineEditor());
  designer->PipelineEditor()->CancelButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return closing.isNull(); }));
  QApplication::processEvents();
  EXPECT_EQ(panes->sizes(), before);
}

// In the same small data source designer the pipeline editor keeps each of the stage's previews at
// least a quarter of the stage's width beside the stage editor, with whole rows and its status
// line never cut; the source tree beside it shows its entries' names whole, wrapped onto more lines,
// and tells each name cut from one line whole in its tooltip. Pictures in both themes.
TEST_F(PipelineDesigner, InASmallDesignerThePreviewsKeepTheirShareAndTheSourceTreeShowsItsNamesWhole)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  TAggregationPipelineDesignFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSmallDesignersPreviewedPipeline(designer, frame));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QApplication::processEvents();
  const auto* stages = frame->findChild<QSplitter*>(u"plMainPanel"_s);
  ASSERT_TRUE(stages);
  for (TPipelinePreviewPane* pane : {frame->InputPreview(), frame->OutputPreview()}) {
    SCOPED_TRACE(pane->objectName().toStdString());
    EXPECT_GE(4 * pane->width(), stages->width()) << pane->width() << " of " << stages->width() << " pixels";
    ScrollIntoView(pane);
    const TDeverirGrid* grid = pane->Grid()->NGrid();
    ASSERT_GT(grid->model()->rowCount(), 2);
    EXPECT_GE(grid->viewport()->visibleRegion().boundingRect().height(), 2 * grid->rowHeight(0));
    ExpectWholeStatusLine(*pane);
  }

  QTreeView* tree = designer->SourceTree();
  const QString name = u"New Data Source Aggregation Pipeline"_s;
  // The new pipeline's row joins the source tree once the tree has read it again.
  QModelIndexList found;
  ASSERT_TRUE(WaitUntil([&] {
    found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                 Qt::MatchExactly | Qt::MatchRecursive);
    return !found.isEmpty();
  })) << "the new pipeline never shows in the source tree";
  ASSERT_EQ(found.size(), 1);
  tree->scrollTo(found.first());
  QApplication::processEvents();
  const QRect shown = tree->visualRect(found.first());
  const int icon = found.first().data(Qt::DecorationRole).isNull() ? 0 : tree->iconSize().width();
  const int room = shown.width() - icon - 8;
  ASSERT_GT(tree->fontMetrics().horizontalAdvance(name), room) << "the tree is wide enough for the name on one line";
  const QRect wrapped = tree->fontMetrics().boundingRect(QRect(0, 0, room, 0), Qt::TextWordWrap, name);
  EXPECT_GE(shown.height(), wrapped.height()) << "the row shows " << shown.height() << " of " << wrapped.height()
                                              << " pixels of its lines";
  QToolTip::hideText();
  const QPoint at = shown.center();
  QHelpEvent tip(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(tree->viewport(), &tip);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), name);
  QToolTip::hideText();

  // Each preview scrolled into view beside the source tree.
  for (TPipelinePreviewPane* pane : {frame->InputPreview(), frame->OutputPreview()}) {
    ScrollIntoView(pane);
    const QString shot = pane == frame->InputPreview() ? u"pipeline-small-designer-input"_s : u"pipeline-small-designer-output"_s;
    ExpectContrastInShots(designer, shot, [&] {
      QList<TContrastPlace> places = LabelPlaces(pane, designer);
      places.append({"source tree entry", QRect(tree->viewport()->mapTo(designer, shown.topLeft()), shown.size())});
      return places;
    });
  }
}

// In a designer as small as a full-HD screen leaves it at twice the density, the stage's panes keep
// room to be read: the editor shows its condition's field, value and type whole, and each preview,
// scrolled into view beside it, shows three whole rows of its first column whole and the second's
// title beside it, with its status line whole below them; the controls of each pane lie inside it and clear of each other.
// Pictures in both themes.
TEST_F(PipelineDesigner, InASmallDesignerTheStageShowsItsConditionWholeAndEachPreviewItsRowsAndColumns)
{
  TChartsDataSourceDesignForm* designer = nullptr;
  TAggregationPipelineDesignFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSmallDesignersPreviewedPipeline(designer, frame));
  TFilterNestedListRow* row = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (row = StringConditionRow(frame)); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QApplication::processEvents();

  // The condition as the user typed it, whole inside what the editor shows of its row.
  const QRect rowShown = row->visibleRegion().boundingRect();
  QList<const QLabel*> texts;
  for (const QLabel* label : row->findChildren<QLabel*>())
    if (label->isVisible() && !label->text().isEmpty())
      texts.append(label);
  QStringList read;
  for (const QLabel* text : texts) {
    read << text->text();
    EXPECT_FALSE(text->text().endsWith(QChar(0x2026))) << text->text().toStdString() << " is shortened";
    EXPECT_TRUE(rowShown.contains(text->geometry())) << text->text().toStdString() << " runs out of sight";
    for (const QLabel* other : texts)
      EXPECT_TRUE(other == text || !other->geometry().intersects(text->geometry()))
        << text->text().toStdString() << " overlaps " << other->text().toStdString();
  }
  for (const QString& part : {u"status"_s, u"shipped"_s, u"[String]"_s})
    EXPECT_TRUE(read.contains(part)) << part.toStdString() << " not among " << read.join(u", "_s).toStdString();

  for (TPipelinePreviewPane* pane : {frame->InputPreview(), frame->OutputPreview()}) {
    SCOPED_TRACE(pane->objectName().toStdString());
    ScrollIntoView(pane);
    const TDeverirGrid* grid = pane->Grid()->NGrid();
    const QRect gridShown = grid->viewport()->visibleRegion().boundingRect();
    ASSERT_GT(grid->model()->rowCount(), 3);
    EXPECT_GE(gridShown.height(), 3 * grid->rowHeight(0));
    // The first column whole, and the second's title (its name and type) beside it.
    const QHeaderView* header = grid->horizontalHeader();
    EXPECT_LE(header->sectionViewportPosition(0) + header->sectionSize(0), gridShown.right() + 1) << "the first column is cut";
    int title = 0;
    for (const QString& line : grid->model()->headerData(1, Qt::Horizontal).toString().split(u'\n'))
      title = std::max(title, header->fontMetrics().horizontalAdvance(line));
    EXPECT_GT(title, 0);
    EXPECT_LE(header->sectionViewportPosition(1) + title, gridShown.right() + 1)
      << grid->model()->headerData(1, Qt::Horizontal).toString().toStdString() << " is cut";
    ExpectWholeStatusLine(*pane);
    // The pane's own controls inside it, side by side without overlapping.
    const QRect paneShown = pane->visibleRegion().boundingRect();
    EXPECT_GE(paneShown.width(), pane->width()) << "the pane is cut at its side";
    QList<const QWidget*> parts;
    for (const QWidget* part : pane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (part->isVisible())
        parts.append(part);
    for (const QWidget* part : parts) {
      EXPECT_TRUE(pane->rect().contains(part->geometry())) << part->objectName().toStdString() << " leaves the pane";
      for (const QWidget* other : parts)
        EXPECT_TRUE(other == part || !other->geometry().intersects(part->geometry()))
          << part->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
    }
    ExpectContrastInShots(pane, pane->objectName() + u"-small-designer"_s, [pane] { return LabelPlaces(pane, pane); });
  }
  ScrollIntoView(frame->FilterFrame());
  ExpectContrastInShots(row, u"pipeline-small-designer-condition"_s, [row] {
    QList<TContrastPlace> places;
    for (const QLabel* label : row->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty())
        places.append({"\"" + label->text().toStdString() + '"', label->geometry()});
    return places;
  });
}

// A number in a column that runs past the preview's right edge shows at the edge rather than
// beyond it, where the user would see a blank cell.
TEST_F(PipelineDesigner, ANumberInAColumnRunningPastThePreviewsEdgeStaysInSight)
{
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  ASSERT_TRUE(Preview());
  Frame()->Select(0);
  QApplication::processEvents();
  TPipelinePreviewPane* pane = Frame()->InputPreview();
  TDeverirGrid* grid = pane->Grid()->NGrid();
  const int id = int(Columns(pane).indexOf(u"_id"_s));
  ASSERT_GE(id, 0);
  grid->horizontalScrollBar()->setValue(0);
  // The column twice as wide as the view shows: its right-aligned numbers would lie past the edge.
  grid->setColumnWidth(id, 2 * grid->viewport()->width());
  QApplication::processEvents();
  // The second row: the first is the current one, drawn in the selection's colours.
  const QModelIndex cell = grid->model()->index(1, id);
  ASSERT_FALSE(cell.data().toString().isEmpty());
  const QRect shows = grid->visualRect(cell).intersected(grid->viewport()->rect()).adjusted(2, 2, -3, -3);
  ASSERT_GT(shows.width(), 20);
  const QImage picture = grid->viewport()->grab().toImage();
  const qreal ratio = picture.devicePixelRatio();
  const QColor ink = grid->palette().color(QPalette::Text);
  int inked = 0;
  for (int y = shows.top(); y <= shows.bottom(); ++y)
    for (int x = shows.left(); x <= shows.right(); ++x) {
      const QColor at = picture.pixelColor(QPoint(x, y) * ratio);
      inked += std::abs(at.red() - ink.red()) + std::abs(at.green() - ink.green()) + std::abs(at.blue() - ink.blue()) < 150;
    }
  EXPECT_GT(inked, 5) << "the value " << cell.data().toString().toStdString() << " shows";
}
