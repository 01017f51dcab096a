// A workspace window of its own over the facade, the program's notification center and thread
// center, with the core library's error boxes captured and settings of the test's own (what a
// window remembers of a workspace, its open tabs among it, is kept per file, and every test opens
// the same sample); and workspace files made from the sample.
#pragma once

#include "workspace/ChartsWorkspaceDesignForm.h"

#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/LibDV.h"
#include "engine/LibVF.h"
#include "engine/VFRequestCallback.h"
#include "forms/Dock2Form.h"
#include "forms/WDialogForm.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/CONotificationCenter.h"
#include "platform/DeverirRegistry.h"
#include "shell/ShellWorkspaceRequests.h"
#include "startup/EngineCallbacks.h"
#include "theme/ProgramTabStrip.h"
#include "datasource/ChartsDataSourceChangeLinkedFilePath.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsWorkspaceParts.h"
#include "workspace/WhatsNew.h"

#include "../forms/FormsFixture.h"
#include "src/workspace/DashboardViewPoints.h"
#include "support/FacadeContext.h"
#include "support/ModalDialogs.h"
#include "src/platform/TemporaryRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>

// The workspace windows open now.
inline QList<TChartsWorkspaceDesignForm*> WorkspaceWindows()
{
  QList<TChartsWorkspaceDesignForm*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<TChartsWorkspaceDesignForm*>(widget))
      windows.append(window);
  return windows;
}

class TWorkspaceWindowFixture : public FormsFixture {
protected:
  void SetUp() override
  {
    FormsFixture::SetUp();
    MarkWelcomeScreenShown();
    ASSERT_TRUE(FContext.IsOpen());
    FCenter = std::make_unique<TCONotificationCenter>(FContext.Handle());
    CONotificationCenter = FCenter.get();
    LibCC::registerCallbacks(&EngineCallbackSet());
    RegisterChartsObjectTypeRows();
    // As the program does at start: projects and connections have their wrappers.
    RegisterProjectObjectTypeRows();
    RegisterServerObjectTypeRows();
    SetMessagePresenter([this](const QString& message, int) { FBoxes.append(message); });
    if (!ImageCollection16x16) {
      InitializeImageCollections();
      FOwnImages = true;
    }
    // Requests that other tests of this process left behind are not this test's.
    TakeRecordedWorkspaceRequests();
    FSavedQuit = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ForgetStoredSort();
  }
  void TearDown() override
  {
    DeleteTopLevels<TChartsWorkspaceDesignForm>();
    // A secondary window that tabs were floated into outlives its workspace window; left open it
    // shows in the next tests' Window menus and under their mouse.
    DeleteTopLevels<TDock2Form>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FormsFixture::TearDown();
    if (FViewLibraries) {
      UnloadLibDV();
      UnloadLibVF();
    }
    SetMessagePresenter({});
    // A start window installs the process's handler of workspace requests; later tests of this
    // process expect none, as at start.
    SetWorkspaceRequestHandler({});
    UnregisterServerObjectTypeRows();
    UnregisterProjectObjectTypeRows();
    UnregisterChartsObjectTypeRows();
    CONotificationCenter = nullptr;
    FCenter.reset();
    if (FOwnImages)
      FinalizeImageCollections();
    QGuiApplication::setQuitOnLastWindowClosed(FSavedQuit);
    ForgetStoredSort();
  }

  // Deletes the top-level windows of the kind; collected first, as a window takes its own dialogs
  // with it.
  template <class TWindow>
  static void DeleteTopLevels()
  {
    QList<QPointer<TWindow>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<TWindow*>(widget))
        windows.append(window);
    for (const QPointer<TWindow>& window : windows)
      delete window.data();
  }

  // The list's sort is written for every workspace: what one test chose is not the next test's.
  static void ForgetStoredSort()
  {
    TDeverirRegistry registry;
    if (!registry.OpenKey(WorkspaceFormShared::ChartsWorkspaceKey, false))
      return;
    registry.DeleteValue(QStringLiteral("SortColumn"));
    registry.DeleteValue(QStringLiteral("SortOrder"));
  }

  // The view and dashboard libraries, for tests that open designer tabs.
  void LoadViewLibraries()
  {
    LoadLibVF();
    ASSERT_EQ(LibVFLoadState(), lsLoaded);
    RegisterVFCallback();
    LoadLibDV();
    ASSERT_EQ(LibDVLoadState(), lsLoaded);
    FViewLibraries = true;
  }

  // As the core library records it: absolute and clean, which the window compares exactly.
  static QString SamplePath()
  {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../samples/Sales.qbi"));
  }

  // The sample's document, changed by edit, written into the folder as name; with the sample's
  // database beside it when withDatabase.
  static QString WriteSampleCopy(const QTemporaryDir& folder, const QString& name,
                                 const std::function<void(QJsonObject&)>& edit, bool withDatabase)
  {
    QFile sample(SamplePath());
    if (!sample.open(QIODevice::ReadOnly))
      return {};
    QJsonObject document = QJsonDocument::fromJson(sample.readAll()).object();
    if (edit)
      edit(document);
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
      return {};
    file.write(QJsonDocument(document).toJson());
    file.close();
    if (withDatabase)
      QFile::copy(QFileInfo(SamplePath()).dir().filePath(QStringLiteral("Sales.sqlite")),
                  folder.filePath(QStringLiteral("Sales.sqlite")));
    return QDir::cleanPath(path);
  }

  // An edit of the sample's document that appends to its list (charts, dashboards, ...) a copy of
  // the list's first object under the name.
  static std::function<void(QJsonObject&)> AppendCopyOfFirst(const QString& list, const QString& name)
  {
    return [list, name](QJsonObject& document) {
      QJsonArray objects = document[list].toArray();
      QJsonObject copy = objects.first().toObject();
      copy[QStringLiteral("name")] = name;
      objects.append(copy);
      document[list] = objects;
    };
  }

  // A remark long enough to wrap in a pane.
  static QString LongRemark()
  {
    return QStringLiteral("Amounts are summed per region from the orders table; returns are left out and "
                          "every order counts in the region of the customer's country at the time of the order.");
  }
  // The sample with its database written into the folder as name, its chart of that name carrying
  // the remark.
  static QString WriteSampleWithChartRemark(const QTemporaryDir& folder, const QString& name, const QString& chartName,
                                            const QString& remark)
  {
    return WriteSampleCopy(
      folder, name,
      [&](QJsonObject& document) {
        QJsonArray charts = document.value(QStringLiteral("charts")).toArray();
        for (qsizetype i = 0; i < charts.size(); ++i) {
          QJsonObject chart = charts.at(i).toObject();
          if (chart.value(QStringLiteral("name")).toString() == chartName)
            chart.insert(QStringLiteral("remarks"), remark);
          charts.replace(i, chart);
        }
        document.insert(QStringLiteral("charts"), charts);
      },
      true);
  }

  static TChartsWorkspaceDesignForm* NewWindow() { return OpenNewWorkspaceForm(true, QString(), false); }

  // Opens the file in the window from its start page and waits until the window is done with it.
  static void OpenAndWaitUntilPrepared(TChartsWorkspaceDesignForm* window, const QString& path)
  {
    window->OpenWorkspaceFile(path, 0, false);
    ASSERT_TRUE(WaitUntil([window] { return !window->IsPreparingWorkspace(); }));
  }
  // The same for a file that opens: the window shows its workspace.
  static void OpenAndWait(TChartsWorkspaceDesignForm* window, const QString& path)
  {
    OpenAndWaitUntilPrepared(window, path);
    ASSERT_FALSE(window->IsStartPageShown());
  }

  // The view libraries loaded and the sample open in a new window.
  TChartsWorkspaceDesignForm* OpenSampleWithViews()
  {
    LoadViewLibraries();
    TChartsWorkspaceDesignForm* window = NewWindow();
    OpenAndWait(window, SamplePath());
    return window;
  }
  // Activates the window and waits until it is the active one.
  static void Activate(QWidget* window)
  {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  // Shows the window and waits until it is the active one.
  static void ShowActive(QWidget* window)
  {
    window->show();
    ASSERT_NO_FATAL_FAILURE(Activate(window));
  }

  // The view libraries loaded and the sample open in a new shown window of 1400 x 900, its first
  // data source (source) opened in a tab.
  TChartsWorkspaceDesignForm* OpenSampleFirstDataSource(TDeverirHandle& source)
  {
    TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
    window->resize(1400, 900);
    window->show();
    source = CCDeverir->chartsWorkspaceFormObtainDataSource(window->CSFormHandle(), 0, false);
    window->OpenDataSourceObject(source);
    return window;
  }

  // The view libraries loaded and the sample open in a new window of 1600 x 1000 that is the
  // active one, its first dashboard's designer in a tab, its page fitted to the view.
  void OpenSampleDashboard(TChartsWorkspaceDesignForm*& window, TChartsDashboardDesignForm*& designer)
  {
    StoreDashboardZoomFit(true);
    window = OpenSampleWithViews();
    window->resize(1600, 1000);
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(window->CSFormHandle(), 0));
    designer = window->findChild<TChartsDashboardDesignForm*>();
    ASSERT_TRUE(designer);
    // The cases start once the designer's preparation on its worker is done.
    ASSERT_TRUE(QTest::qWaitFor([designer] { return !designer->IsPreparing(); }, 20000));
  }

  // A right click on the strip's tab, as its menu is asked for.
  static void RightClickTab(TDeverirRkSmartTabs* strip, int tab)
  {
    const QPoint at = strip->Model().GetTabRect(tab).center();
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::RightButton)},
                                       std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
      QMouseEvent event(type, at, strip->mapToGlobal(at), Qt::RightButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(strip, &event);
    }
  }

  // Edit Connection on the source tree's row of a connection to a folder or a file: its dialog takes
  // the new path, then its OK.
  static void EditConnectionPath(TChartsDataSourceDesignForm* designer, const QModelIndex& row, const QString& path)
  {
    QAction* edit = designer->SourceTreeMenu(row)->findChild<QAction*>(QStringLiteral("acEditConnection"));
    ASSERT_TRUE(edit);
    edit->trigger();
    QPointer<TChartsDataSourceChangeLinkedFilePathForm> form =
      designer->findChild<TChartsDataSourceChangeLinkedFilePathForm*>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(WaitUntil([&] { return form->isVisible(); }));
    form->FilePathEdit()->setText(path);
    QTest::mouseClick(form->OKButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !form || !form->isVisible(); }));
  }

  // The notes that a tab's changes are not saved, as the window shows them.
  static QList<QLabel*> ShownReadOnlyNotes(const QWidget* window)
  {
    QList<QLabel*> shown;
    for (QLabel* note : window->findChildren<QLabel*>(QStringLiteral("laReadOnly")))
      if (note->isVisible())
        shown.append(note);
    return shown;
  }

  // Answers the next question whether to save a data source's changes with result, counting it in
  // asked.
  static void AnswerSaveQuestion(int result, int& asked)
  {
    OnModalDialog<TWDialogForm>([&asked, result](TWDialogForm& box) {
      EXPECT_EQ(box.laMessage->text(), QStringLiteral("Do you want to save your changes to the data source?"));
      ++asked;
      box.done(result);
    });
  }

  // The row of the object list that shows the name; -1 when none does.
  static int RowOf(TChartsWorkspaceDesignForm* window, const QString& name)
  {
    const TChartsObjectListModel* model = window->ObjectListModel();
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->index(row, 0).data().toString() == name)
        return row;
    return -1;
  }
  // Selects exactly the rows of the object list that show these names.
  static void SelectRows(TChartsWorkspaceDesignForm* window, const QStringList& names)
  {
    QItemSelectionModel* selection = window->ListView()->selectionModel();
    selection->clear();
    for (const QString& name : names)
      selection->select(window->ObjectListModel()->index(RowOf(window, name), 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  TTemporaryRegistry FRegistry;
  TFacadeContext FContext;
  std::unique_ptr<TCONotificationCenter> FCenter;
  QStringList FBoxes;
  bool FOwnImages = false;
  bool FSavedQuit = true;
  bool FViewLibraries = false;
};
