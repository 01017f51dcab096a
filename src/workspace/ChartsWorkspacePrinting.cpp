/*
 * Takes the active design tab's object to a printer or into a file, in steps that alternate
 * between the main thread and workers. Print reads the object, its name and the form id on the
 * main thread, a worker asks the core library whether the object can be printed, the main thread
 * asks for a path, and a further worker draws. The steps pass copies of these values along, so a
 * closed tab or window cannot pull data from under them. A file export ends in an optional failure
 * text, where an empty optional means success. The same tab lookup also finds the active dashboard
 * designer.
 */
#include "workspace/ChartsWorkspacePrinting.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/VFPrinter.h"
#include "forms/Dock2Form.h"
#include "forms/WDialogs.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/DVWorkspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QMenu>
#include <QShortcut>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Runs modally, so the caller gets its answer when the dialog closes; Cancel and an empty
// selection both give nothing.
std::optional<QString> ShowSaveDialog(QWidget* parent, const TPrintSaveDialogSetup& setup)
{
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(setup.DefaultExt);
  // The filter has the form "PNG (*.png)|*.png". Qt reads the pattern from the parentheses, so the
  // part before the bar is enough.
  dialog.setNameFilter(setup.Filter.section(u'|', 0, 0));
  dialog.selectFile(setup.FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().first();
}

// The one place that holds the current chooser. The static starts out as the real dialog at the
// first call, and the returned reference lets SetPrintFileNameChooser replace it for later
// exports.
TPrintFileNameChooser& FileNameChooser()
{
  static TPrintFileNameChooser chooser = ShowSaveDialog;
  return chooser;
}

// A null window or one of another class gives null, which ActiveTabObject accepts.
TDeverirRkSmartTabs* StripOfWindow(QWidget* window)
{
  if (auto* workspace = qobject_cast<TChartsWorkspaceDesignForm*>(window))
    return workspace->Tabs();
  if (auto* secondary = qobject_cast<TDock2Form*>(window))
    return secondary->DeverirRkSmartTabs;
  return nullptr;
}

QObject* ActiveTabObject(TDeverirRkSmartTabs* strip)
{
  if (!strip)
    return nullptr;
  // The active index is checked on both sides before the model is asked: with three tabs 0 to 2
  // pass, while -1 or 3 gives null.
  const int active = strip->ActiveTab();
  return active >= 0 && active < strip->Count() ? strip->Model().TabObject(active) : nullptr;
}

// Writes the object into path whole, or leaves path as it was and answers why not. The core
// library writes into a folder of its own first, as its print call reports no failure: only a
// file it wrote whole is put in place, and the place's own failure (no permission, a folder of
// that name, a full disk) is the operating system's reason.
std::optional<QString> ExportObjectToFile(TDeverirHandle service, TDeverirHandle object, TCMChartsPrintType type,
                                          const QString& path)
{
  // Print has asked this before, but the save dialog stood open in between and the data may be in
  // reading again by now.
  if (!CCDeverir->chartsWorkspaceFormCanPrintObject(service, object))
    return Translate(u"its data is being read again or could not be read. Try again once it shows."_s);
  // The folder and the drawn file in it are deleted when this function returns, on the failure
  // paths too.
  const QTemporaryDir scratch;
  if (!scratch.isValid())
    return Translate(u"no temporary folder could be made: %1"_s).arg(scratch.errorString());
  const QString drawn = scratch.filePath(u"export"_s);
  CCDeverir->chartsWorkspaceFormPrintObject(service, object, type, drawn.toUtf8().constData());
  QFile source(drawn);
  // That the drawn file exists and opens is the sign that drawing worked, so this test has to come
  // before the target is touched.
  if (!source.open(QIODevice::ReadOnly))
    return Translate(u"it could not be drawn: its data is being read again or could not be read, or the temporary "
                     u"folder is full. Try again once it shows."_s);
  // QSaveFile collects the data in a temporary file and replaces path at commit, so a file already
  // there survives a failed export.
  QSaveFile target(path);
  if (!target.open(QIODevice::WriteOnly))
    return target.errorString();
  // A short write stops the condition before commit runs, so an incomplete copy does not replace
  // the target.
  if (target.write(source.readAll()) != source.size() || !target.commit()) {
    // The reason is taken before the writing is cancelled, so that it describes the write or
    // commit that failed.
    const QString reason = target.errorString();
    target.cancelWriting();
    return reason;
  }
  return std::nullopt;
}

// ExportObjectToFile on a worker, where an exception would end the worker silently: it is the
// export's failure too.
std::optional<QString> ExportFailure(TDeverirHandle service, TDeverirHandle object, TCMChartsPrintType type,
                                     const QString& path)
{
  try {
    return ExportObjectToFile(service, object, type, path);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return Translate(u"it could not be drawn."_s);
  }
}

} // namespace

// There is no default label, so a compiler can warn when a new format has no case here.
TCMChartsPrintType PrintTypeOf(TPrintOutputFormat format)
{
  switch (format) {
  case pfJPG:
    return ChartsPrintTypeJPG;
  case pfPDF:
    return ChartsPrintTypePDF;
  case pfPNG:
    return ChartsPrintTypePNG;
  case pfSVG:
    return ChartsPrintTypeSVG;
  case pfPrinter:
    break;
  }
  return ChartsPrintTypePrinter;
}

// For pfPNG and the caption "Sales" the proposed name is "Sales.png". The empty result for the
// printer is what tells Print not to ask for a path.
std::optional<TPrintSaveDialogSetup> PrintSaveDialogSetup(TPrintOutputFormat format, const QString& caption)
{
  switch (format) {
  case pfJPG:
    return TPrintSaveDialogSetup{u"jpg"_s, u"JPG (*.jpg)|*.jpg"_s, caption + u".jpg"_s};
  case pfPDF:
    return TPrintSaveDialogSetup{u"pdf"_s, u"PDF files (*.pdf)|*.pdf"_s, caption + u".pdf"_s};
  case pfPNG:
    return TPrintSaveDialogSetup{u"png"_s, u"PNG (*.png)|*.png"_s, caption + u".png"_s};
  case pfSVG:
    return TPrintSaveDialogSetup{u"svg"_s, u"SVG (*.svg)|*.svg"_s, caption + u".svg"_s};
  case pfPrinter:
    break;
  }
  return std::nullopt;
}

void SetPrintFileNameChooser(TPrintFileNameChooser chooser)
{
  // An empty chooser puts the real dialog back, so the stored function can be called without a
  // test.
  FileNameChooser() = chooser ? std::move(chooser) : TPrintFileNameChooser(ShowSaveDialog);
}

// Data source tabs are design tabs as well, so they need their own test to give 0.
TDeverirHandle PrintableObjectOfWindow(QWidget* window)
{
  auto* form = qobject_cast<TChartsDesignTabForm*>(ActiveTabObject(StripOfWindow(window)));
  if (!form || form->Kind() == TChartsDesignKind::DataSource)
    return 0;
  return form->ObjectHandle();
}

void InternalPrint(TChartsWorkspaceDesignForm* window, TPrintOutputFormat format)
{
  if (window)
    window->Printing()->Print(format);
}

// Makes the actions at once, because PrintAction gives null for an id that was not added. The
// window becomes the parent of the controller and of the actions, so they end with it.
TChartsWorkspacePrinting::TChartsWorkspacePrinting(TLibccBaseForm* window, std::function<QObject*()> activeTab,
                                                   std::function<bool()> isWorkspaceShown)
    : QObject(window), FWindow(window), FActiveTab(std::move(activeTab)), FIsWorkspaceShown(std::move(isWorkspaceShown))
{
  NewPrintAction(TWindowAction::acPrint, Translate(u"Print"_s) + u"..."_s, pfPrinter);
  NewPrintAction(TWindowAction::acPrintPDF, u"PDF..."_s, pfPDF);
  NewPrintAction(TWindowAction::acPrintJPG, u"JPG..."_s, pfJPG);
  NewPrintAction(TWindowAction::acPrintPNG, u"PNG..."_s, pfPNG);
  NewPrintAction(TWindowAction::acPrintSVG, u"SVG..."_s, pfSVG);
  // Ctrl+P prints whenever a workspace shows, also while the menu keeps the Print entry hidden
  // (a hidden action takes no keys).
  auto* printKey = new QShortcut(QKeySequence(u"Ctrl+P"_s), window);
  connect(printKey, &QShortcut::activated, this, [this] {
    if (FIsWorkspaceShown() && PrintAction(TWindowAction::acPrint)->isEnabled())
      Print(pfPrinter);
  });
}

QAction* TChartsWorkspacePrinting::NewPrintAction(TWindowAction id, const QString& caption, TPrintOutputFormat format)
{
  auto* action = new QAction(caption, FWindow);
  action->setObjectName(WindowActionName(id));
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, [this, format] { Print(format); });
  // Belonging to the window itself, and not just to a menu, keeps the action reachable when no
  // menu shows it.
  FWindow->addAction(action);
  FActions.insert(int(id), action);
  return action;
}

// Keeps the separator and the submenu's own action, since UpdateEntries can hide the group only
// through them. Until this has run both are null.
void TChartsWorkspacePrinting::AddMenuEntries(QMenu* fileMenu)
{
  FPrintSeparator = fileMenu->addSeparator();
  fileMenu->addAction(PrintAction(TWindowAction::acPrint));
  QMenu* printAs = fileMenu->addMenu(Translate(u"Export To"_s));
  printAs->setObjectName(u"PrintAsMenu"_s);
  for (TWindowAction id :
       {TWindowAction::acPrintPDF, TWindowAction::acPrintJPG, TWindowAction::acPrintPNG, TWindowAction::acPrintSVG})
    printAs->addAction(PrintAction(id));
  FPrintAsItem = printAs->menuAction();
}

// Asks for the active tab at each call and stores nothing, so it cannot return a tab that has
// since been closed.
TChartsDesignTabForm* TChartsWorkspacePrinting::PrintableTab() const
{
  auto* tab = qobject_cast<TChartsDesignTabForm*>(FActiveTab());
  return tab && tab->Kind() != TChartsDesignKind::DataSource ? tab : nullptr;
}

void TChartsWorkspacePrinting::UpdateEntries()
{
  const TChartsDesignTabForm* tab = PrintableTab();
  const bool dashboard = tab && tab->Kind() == TChartsDesignKind::Dashboard;
  // The export actions keep their visibility; hiding the submenu's action takes them out of the
  // menu together.
  for (QAction* entry : {FPrintSeparator, PrintAction(TWindowAction::acPrint), FPrintAsItem})
    if (entry)
      entry->setVisible(tab);
  // For a dashboard the text becomes "JPG (Current Page)...", with the ampersand marking the
  // access key; for a chart it is "JPG...". PDF is not in the list and keeps its caption.
  for (const auto& [id, format] :
       {std::pair{TWindowAction::acPrintJPG, u"JPG"_s}, std::pair{TWindowAction::acPrintPNG, u"PNG"_s},
        std::pair{TWindowAction::acPrintSVG, u"SVG"_s}})
    PrintAction(id)->setText(dashboard ? format + u" ("_s + Translate(u"Curr&ent Page"_s) + u")..."_s
                                       : format + u"..."_s);
}

// Returns before the output is made: the later steps run on workers and come back to the main
// thread for dialogs and messages. A tab without an object handle ends it silently.
void TChartsWorkspacePrinting::Print(TPrintOutputFormat format)
{
  TChartsDesignTabForm* form = PrintableTab();
  const TDeverirHandle object = form ? form->ObjectHandle() : 0;
  if (!object)
    return;
  // Without a printer the print dialog could only offer to print into a file, which Export To
  // already does: the user learns why nothing prints.
  if (format == pfPrinter) {
    QString unavailable;
    const TPrintModule* printing = LoadedPrintModule(&unavailable);
    if (!printing) {
      WShowError(unavailable);
      return;
    }
    if (!printing->HasPrinters()) {
      WShowError(Translate(u"No printer is installed. Install a printer, or use Export To to write a file."_s));
      return;
    }
  }
  const TDeverirHandle service = FWindow->CSFormHandle();
  // The object's own name: the tab's caption carries a status ("Preparing - ") while its designer
  // prepares, which neither the file's name nor a message should take.
  const QString caption = form->Kind() == TChartsDesignKind::Dashboard
                            ? CCDeverir->chartsWorkspaceFormObtainDashboardName(service, object)
                            : CCDeverir->chartsWorkspaceFormObtainChartName(service, object);
  // The window can be destroyed while a worker runs. Main-thread steps that use it as a dialog's
  // parent test both the id and the guard first.
  const uint32_t formID = FWindow->FormID();
  QPointer<TLibccBaseForm> guard = FWindow;
  // The lambdas copy what they need and use no member, so they do not depend on this controller
  // still existing.
  DeverirThreadCenter->StartThread([=] {
    if (!CCDeverir->chartsWorkspaceFormCanPrintObject(service, object)) {
      // Nothing drawn yet (its data is being read, or could not be read): say so, not nothing.
      DeverirThreadCenter->Synchronize([=] {
        if (IsFormIDAlive(formID) && guard)
          WShowError(Translate(u"\"%1\" has nothing to print yet: its data is still being read or could not be "
                               u"read. Try again once it shows."_s)
                       .arg(caption));
      });
      return;
    }
    DeverirThreadCenter->Synchronize([=] {
      if (!IsFormIDAlive(formID) || !guard)
        return;
      const TCMChartsPrintType printType = PrintTypeOf(format);
      const std::optional<TPrintSaveDialogSetup> setup = PrintSaveDialogSetup(format, caption);
      QString path;
      // For the printer there is no setup, so no dialog appears and the path stays empty.
      if (setup) {
        const std::optional<QString> chosen = FileNameChooser()(guard.data(), *setup);
        if (!chosen)
          return;
        path = *chosen;
      }
      if (printType == ChartsPrintTypePrinter) {
        DeverirThreadCenter->StartThread(
          [service, object, printType] { CCDeverir->chartsWorkspaceFormPrintObject(service, object, printType, ""); });
        return;
      }
      // This step runs on the main thread, so drawing moves to a worker again to keep the window
      // responsive.
      DeverirThreadCenter->StartThread([=] {
        std::optional<QString> failure = ExportFailure(service, object, printType, path);
        if (!failure)
          return;
        // The window may have closed meanwhile, taking what was to be drawn with it: that is then
        // why. The user asked for the file, so the message shows whether or not the window does.
        if (!IsFormIDAlive(formID))
          failure = Translate(u"its window was closed before the file was written."_s);
        DeverirThreadCenter->Queue([=] {
          // The three texts are filled in by one call, so a caption that contains "%2" is shown as
          // it is and not replaced.
          WShowError(Translate(u"\"%1\" was not exported to \"%2\": %3"_s)
                       .arg(caption, QDir::toNativeSeparators(path), *failure));
        });
      });
    });
  });
}

// When another application is in front there is no active window; the strip then stays null and so
// does the result.
TChartsDashboardDesignForm* ObtainActiveDashboardDesignForm(QWidget* workspaceWindow)
{
  QWidget* active = QApplication::activeWindow();
  TDeverirRkSmartTabs* strip = nullptr;
  if (active && active == workspaceWindow)
    strip = StripOfWindow(workspaceWindow);
  else if (qobject_cast<TDock2Form*>(active))
    strip = StripOfWindow(active);
  auto* form = qobject_cast<TChartsDesignTabForm*>(ActiveTabObject(strip));
  if (!form || form->Kind() != TChartsDesignKind::Dashboard)
    return nullptr;
  return form->findChild<TChartsDashboardDesignForm*>();
}

void InstallDashboardWorkspaceCallbacks(TChartsWorkspaceDesignForm* window, TDVWorkspace* workspace)
{
  if (!window || !workspace)
    return;
  const uint32_t formID = window->FormID();
  QPointer<TChartsWorkspaceDesignForm> guard = window;
  workspace->OnOpenURL = [formID, guard](const char* url) {
    // The text is copied at once, so the later steps do not depend on how long the caller keeps
    // its buffer. A null url becomes an empty address.
    const QString address = QString::fromUtf8(url ? url : "");
    DeverirThreadCenter->StartThread([formID, guard, address] {
      DeverirThreadCenter->Queue([formID, guard, address] {
        if (IsFormIDAlive(formID) && guard)
          guard->OpenURL(address);
      });
    });
  };
}
