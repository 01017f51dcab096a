/*
 * Runs the editing of a data source's custom field as jobs on a serial queue, and holds the parts
 * its modal editors share. A session makes or opens a working field through the call wrappers,
 * then writes, verifies and reads it on workers, while the main thread hears of each result in a
 * callback that needs the form to be alive still. A commit the core library takes ends the hold on
 * the field; a field still held when the session dies is cancelled. The editor base form disables
 * its controls around these steps. The dialog that changes a connection's file path shares the
 * button bar but starts its one call on a worker directly, without a session.
 */
#include "datasource/CustomFieldEditing.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "datasource/ChartsDataSourceChangeLinkedFilePath.h"
#include "datasource/CustomFieldEditorForm.h"
#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"
#include "forms/ImageLoadFunctions.h"
#include "icons/ImageControl.h"
#include "model/CMBaseCreation.h"
#include "model/CMChartsFileServer.h"
#include "model/CMObject.h"
#include "model/CMServer.h"
#include "theme/ThemePalette.h"

#include <QBoxLayout>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

// The switch has no default, so a compiler that checks enums can point out a kind added later.
// Calculated leaves by break and is served by the return after the switch, which also gives the
// function a value on every path. ChangeType, Mapped and Sorted take no depending fields, so
// depending is dropped for them.
TDeverirHandle TCustomFieldCalls::Add(TCustomFieldKind kind, TDeverirHandle ws, TDeverirHandle ds,
                                      const QString& appending, const QStringList& depending)
{
  switch (kind) {
  case TCustomFieldKind::Concat:
    return CCDeverir->chartsWorkspaceFormAddCustomConcatField(ws, ds, appending, depending);
  case TCustomFieldKind::ChangeType:
    return CCDeverir->chartsWorkspaceFormAddCustomChangeTypeField(ws, ds, appending);
  case TCustomFieldKind::Mapped:
    return CCDeverir->chartsWorkspaceFormAddCustomMappedField(ws, ds, appending);
  case TCustomFieldKind::Sorted:
    return CCDeverir->chartsWorkspaceFormAddCustomSortedField(ws, ds, appending);
  case TCustomFieldKind::Calculated:
    break;
  }
  return CCDeverir->chartsWorkspaceFormAddCustomCalculatedField(ws, ds, appending, depending);
}

TDeverirHandle TCustomFieldCalls::Edit(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle field)
{
  return CCDeverir->chartsWorkspaceFormEditCustomField(ws, ds, field);
}

void TCustomFieldCalls::Verify(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working)
{
  CCDeverir->chartsWorkspaceFormVerifyCustomField(ws, ds, working);
}

// The result decides who holds the field afterwards: on true TCustomFieldSession::Commit forgets
// working, on false it keeps it for another attempt or for Cancel.
bool TCustomFieldCalls::Update(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working)
{
  return CCDeverir->chartsWorkspaceFormUpdateCustomField(ws, ds, working);
}

void TCustomFieldCalls::Cancel(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working)
{
  CCDeverir->chartsWorkspaceFormCancelUpdateCustomField(ws, ds, working);
}

bool TCustomFieldCalls::StarFunction(TDeverirHandle ws, const QString& fullName, bool star)
{
  return CCDeverir->chartsWorkspaceFormUpdateCustomCalculatedFieldFunctionStarState(ws, fullName, star);
}

bool TCustomFieldCalls::UnstarAllFunctions(TDeverirHandle ws)
{
  return CCDeverir->chartsWorkspaceFormUnstarAllCustomCalculatedFieldFunctions(ws);
}

// The jobs wait on the main thread; one runs on a worker at a time, and its end, back on the
// main thread, starts the next. The working field the workers see is written only by the job
// that runs, so the jobs' order guards it.
struct TCustomFieldSession::TQueue {
  // Work runs on a worker and must not touch widgets; Done runs on the main thread and may be
  // empty, as it is for the discard the session's destructor queues.
  struct TJob {
    std::function<void()> Work;
    std::function<void()> Done;
  };
  std::deque<TJob> Jobs;
  // True from the start of a job until its end is handled on the main thread, not just while Work
  // runs. It is read and changed on the main thread, as Jobs is, so neither needs a lock.
  bool Running = false;
  // Read and written by the running job only.
  TDeverirHandle Working = 0;
  // What the main thread has heard of it.
  TDeverirHandle HeardWorking = 0;

  // Does nothing while a job runs or none waits, so it can be called after every change of the
  // queue. Static and given the shared pointer because the jobs can outlive the session: the
  // copies they capture keep the queue alive until the last one has ended.
  static void StartNext(const std::shared_ptr<TQueue>& queue)
  {
    if (queue->Running || queue->Jobs.empty())
      return;
    queue->Running = true;
    TJob job = std::move(queue->Jobs.front());
    queue->Jobs.pop_front();
    DeverirThreadCenter->StartThread([queue, job = std::move(job)] {
      // A job that fails still ends: the jobs behind it (a discard among them) must run.
      try {
        job.Work();
      } catch (const std::exception& error) {
        qWarning("A custom field editor's work failed: %s", error.what());
      } catch (...) {
        qWarning("A custom field editor's work failed.");
      }
      DeverirThreadCenter->Queue([queue, done = job.Done] {
        // Cleared before done, so that a job queued from done can start the front job at once. The
        // StartNext after done then finds Running set and returns; if done queued nothing, that
        // call is what starts the next waiting job.
        queue->Running = false;
        if (done)
          done();
        StartNext(queue);
      });
    });
  }
};

TCustomFieldSession::TCustomFieldSession(std::shared_ptr<TCustomFieldCalls> calls, TDeverirHandle ws,
                                         TDeverirHandle ds)
    : FCalls(std::move(calls)), FWs(ws), FDs(ds), FQueue(std::make_shared<TQueue>())
{
}

// Does not wait for the workers. The job captures copies of the queue, the calls and the handles,
// never this, since it usually runs after the session is gone.
TCustomFieldSession::~TCustomFieldSession()
{
  // Queued last: whatever still writes to the field has run by then, and a field that is still
  // on its way is discarded as soon as it arrives.
  Enqueue(
    [queue = FQueue, calls = FCalls, ws = FWs, ds = FDs] {
      // Zero here means that the field was never made or that a commit was taken, and nothing is
      // left to cancel. The exchange clears Working before Cancel is entered, so the handle is
      // given up once even if the call throws.
      if (queue->Working)
        calls->Cancel(ws, ds, std::exchange(queue->Working, 0));
    },
    {});
}

// The main thread's view, which may lag behind the queue: it stays 0 until the end of Open has
// been handled, and it still holds the handle for a moment after a worker has had its commit
// taken.
TDeverirHandle TCustomFieldSession::Working() const { return FQueue->HeardWorking; }

bool TCustomFieldSession::Busy() const { return FQueue->Running || !FQueue->Jobs.empty(); }

// Must be called on the main thread. With nothing running the job starts at once; otherwise it
// waits behind those queued before it, so calls take effect in the order they were made.
void TCustomFieldSession::Enqueue(std::function<void()> work, std::function<void()> done)
{
  FQueue->Jobs.push_back({std::move(work), std::move(done)});
  TQueue::StartNext(FQueue);
}

// A nonzero field is opened for editing, and kind, appending and depending are then unused; 0 adds
// a new field of that kind. If the call throws, Working stays 0 and loaded still comes, with 0, so
// the form has to handle an open without a field. loaded is skipped when the form is gone; the
// field is then left to the discard queued by the destructor.
void TCustomFieldSession::Open(uint32_t formID, TCustomFieldKind kind, TDeverirHandle field, const QString& appending,
                               const QStringList& depending, std::function<void(TDeverirHandle)> loaded)
{
  Enqueue(
    [queue = FQueue, calls = FCalls, ws = FWs, ds = FDs, kind, field, appending, depending] {
      queue->Working = field ? calls->Edit(ws, ds, field) : calls->Add(kind, ws, ds, appending, depending);
    },
    [formID, queue = FQueue, loaded = std::move(loaded)] {
      queue->HeardWorking = queue->Working;
      if (IsFormIDAlive(formID))
        loaded(queue->HeardWorking);
    });
}

// Without a field known to the main thread nothing is queued and done never comes, so a caller
// must not count on done to undo something it did before the call.
void TCustomFieldSession::Run(uint32_t formID, std::function<void(TDeverirHandle)> work, std::function<void()> done)
{
  if (!Working())
    return;
  Enqueue(
    [queue = FQueue, work = std::move(work)] {
      // Checked again on the worker because the first check may be out of date. Example: a
      // commit's worker has set Working to 0 but its end is not handled yet, and Run is called;
      // HeardWorking is still nonzero, so the job is queued, finds 0 here and skips the work. done
      // is called all the same.
      if (queue->Working)
        work(queue->Working);
    },
    [formID, done = std::move(done)] {
      if (done && IsFormIDAlive(formID))
        done();
    });
}

// Write, verify and read form one job, so no other job can change the field between them and read
// sees the outcome of exactly what write put in. Either function may be empty: without write the
// field is verified as it stands. Both run on the worker, done on the main thread.
void TCustomFieldSession::Preview(uint32_t formID, std::function<void(TDeverirHandle)> write,
                                  std::function<void(TDeverirHandle)> read, std::function<void()> done)
{
  Run(
    formID,
    [calls = FCalls, ws = FWs, ds = FDs, write = std::move(write), read = std::move(read)](TDeverirHandle working) {
      if (write)
        write(working);
      calls->Verify(ws, ds, working);
      if (read)
        read(working);
    },
    std::move(done));
}

// As in Run, done never comes when no field is known. Otherwise done gets true only if Update took
// the field; a write or an Update that throws leaves committed false, and the field stays held so
// that the author can correct it and try again.
void TCustomFieldSession::Commit(uint32_t formID, std::function<void(TDeverirHandle)> write,
                                 std::function<void(bool)> done)
{
  if (!Working())
    return;
  // Shared by the two halves of the job: the worker sets it, and the main thread reads it after
  // the work has ended. A local variable would be gone by then.
  auto committed = std::make_shared<bool>(false);
  Enqueue(
    [queue = FQueue, calls = FCalls, ws = FWs, ds = FDs, write = std::move(write), committed] {
      if (!queue->Working)
        return;
      write(queue->Working);
      *committed = calls->Update(ws, ds, queue->Working);
      // From here the core library has the field. Left nonzero, the handle would be cancelled by
      // the destructor's job after its commit had been taken.
      if (*committed)
        queue->Working = 0;
    },
    [formID, queue = FQueue, committed, done = std::move(done)] {
      if (*committed)
        queue->HeardWorking = 0;
      if (IsFormIDAlive(formID))
        done(*committed);
    });
}

// Appends the separator line and the panel with OK and Cancel to layout and returns the four
// widgets, owned by form through Qt's parent chain. The buttons are not connected: each caller
// gives OK its own action. height is unscaled, as it is scaled here.
TCustomFieldButtonBar AddCustomFieldButtonBar(TBaseForm* form, QVBoxLayout* layout, const QString& separatorName,
                                              int height)
{
  TCustomFieldButtonBar bar{new QWidget(form), new QWidget(form), nullptr, nullptr};
  bar.Separator->setObjectName(separatorName);
  bar.Separator->setFixedHeight(1);
  // A plain child widget does not paint a background of its own without this; the line, one pixel
  // high, would not show in its theme colour.
  bar.Separator->setAutoFillBackground(true);
  layout->addWidget(bar.Separator);
  bar.Bottom->setObjectName(QStringLiteral("plBottom"));
  bar.Bottom->setFixedHeight(form->GetScaledValue(height));
  bar.Bottom->setAutoFillBackground(true);
  auto* buttons = new QHBoxLayout(bar.Bottom);
  buttons->setContentsMargins(form->GetScaledValue(16), 0, form->GetScaledValue(8), 0);
  buttons->addStretch(1);
  bar.OK = new QPushButton(bar.Bottom);
  bar.OK->setObjectName(QStringLiteral("btOK"));
  // Makes Enter in a line edit of the dialog press OK.
  bar.OK->setDefault(true);
  bar.OK->setText(Translate(QStringLiteral("OK")));
  bar.Cancel = new QPushButton(bar.Bottom);
  bar.Cancel->setObjectName(QStringLiteral("btCancel"));
  bar.Cancel->setText(Translate(QStringLiteral("Cancel")));
  for (QPushButton* button : {bar.OK, bar.Cancel}) {
    // A minimum and not a fixed size, so that a longer translation can widen the button.
    button->setMinimumSize(form->GetScaledValue(75), form->GetScaledValue(25));
    buttons->addWidget(button);
  }
  layout->addWidget(bar.Bottom);
  return bar;
}

// Without calls the wrappers above are used, which go straight to CCDeverir. The theme connection
// reaches the override of the derived editor, since ApplyTheme is virtual.
TCustomFieldEditorForm::TCustomFieldEditorForm(QWidget* owner, std::shared_ptr<TCustomFieldCalls> calls)
    : TBaseForm(owner), FCalls(calls ? std::move(calls) : std::make_shared<TCustomFieldCalls>())
{
  SetFitsScreenOnShow(true);
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this, &TCustomFieldEditorForm::ApplyTheme);
}

// The session goes before the controls: it queues the discard of a working field still held.
TCustomFieldEditorForm::~TCustomFieldEditorForm() { FSession.reset(); }

// OK goes through the virtual Commit, which a derived editor implements, usually by way of
// CommitWith; the dialog does not close by itself on OK. Cancel rejects at once, and the working
// field is discarded when the form is destroyed.
void TCustomFieldEditorForm::AddButtonBar(QVBoxLayout* layout, const QString& separatorName, int height)
{
  const TCustomFieldButtonBar bar = AddCustomFieldButtonBar(this, layout, separatorName, height);
  FSeparator = bar.Separator;
  FBottom = bar.Bottom;
  FOK = bar.OK;
  FCancel = bar.Cancel;
  connect(FOK, &QPushButton::clicked, this, [this] { Commit(); });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TImage* TCustomFieldEditorForm::MakeErrorImage(QWidget* parent, const QString& name)
{
  auto* image = new TImage(parent);
  image->setObjectName(name);
  image->setFixedSize(GetScaledValue(23), GetScaledValue(25));
  image->SetCenter(true);
  TImageLoadFunctions::LoadImageFromResourceName(this, image, u"CHARTS_JOIN_DIAGRAM_WARNING"_s, false, true);
  image->hide();
  return image;
}

// Captions go to column 0, which has a minimum width so that the inputs of grids stacked in one
// editor line up; column 1 takes the width left over. bottom is unscaled.
QGridLayout* TCustomFieldEditorForm::MakeSettingsGrid(QWidget* parent, int bottom) const
{
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(GetScaledValue(16), GetScaledValue(12), GetScaledValue(16), GetScaledValue(bottom));
  grid->setColumnMinimumWidth(0, GetScaledValue(144));
  grid->setColumnStretch(1, 1);
  return grid;
}

QLabel* TCustomFieldEditorForm::MakeCaption(QWidget* parent, const QString& name)
{
  auto* caption = new QLabel(parent);
  caption->setObjectName(name);
  return caption;
}

void TCustomFieldEditorForm::OpenWorkingField(TDeverirHandle workspaceDesignForm, TDeverirHandle dataSource,
                                              TCustomFieldKind kind, TDeverirHandle field, const QString& appending,
                                              const QStringList& depending)
{
  // Replacing a session destroys the one before it, which queues the discard of its own field. The
  // new session has its own queue, so the two do not wait for each other.
  FSession = std::make_unique<TCustomFieldSession>(FCalls, workspaceDesignForm, dataSource);
  // Comes before Open so that nothing can be edited while there is no field to write to; Opened,
  // or OpenedWithoutField for a 0 handle, ends this state.
  SetEditing(false);
  FSession->Open(FormID(), kind, field, appending, depending, [this](TDeverirHandle working) { Opened(working); });
}

// A disabled widget cannot take the focus, so this has an effect only after SetEditing(true) has
// enabled the name box.
void TCustomFieldEditorForm::FocusNameEdit()
{
  if (FName->isEnabled()) {
    FName->setFocus();
    FName->selectAll();
  }
}

void TCustomFieldEditorForm::EndLoad()
{
  FocusNameEdit();
  emit Loaded();
}

bool TCustomFieldEditorForm::LastItemSelected(const QComboBox* box)
{
  // An empty box has currentIndex -1 and count() - 1 is -1 too, so the first test keeps it from
  // counting as selected. With three items only index 2 gives true.
  return box->currentIndex() >= 0 && box->currentIndex() == box->count() - 1;
}

// Adds and selects an entry for a value that the box does not offer, in red. It becomes the last
// item, so LastItemSelected is true until another entry is chosen or added: in a box of four items
// it gets index 4.
void TCustomFieldEditorForm::AddLostItem(QComboBox* box, const QString& text, const QVariant& data)
{
  box->addItem(text, data);
  const int last = box->count() - 1;
  box->setItemData(last, QColor(237, 28, 36), Qt::ForegroundRole);
  box->setCurrentIndex(last);
}

// Called first with the handle Opened was given; true means that the load has ended here and the
// caller must stop.
bool TCustomFieldEditorForm::OpenedWithoutField(TDeverirHandle working)
{
  if (working)
    return false;
  SetEditing(true);
  // Has to follow SetEditing(true), which may enable OK. With OK disabled CommitWith is not
  // reached by the button; there the controls would be switched off and, with no field, no answer
  // would come to switch them on again.
  FOK->setEnabled(false);
  emit Loaded();
  return true;
}

// write runs on a worker, so it must carry values taken from the controls beforehand and not read
// widgets. The controls are disabled until the answer, so the author cannot change what is being
// committed. A refusal enables them again with the input kept, and the dialog stays open.
void TCustomFieldEditorForm::CommitWith(std::function<void(TDeverirHandle)> write)
{
  SetEditing(false);
  FSession->Commit(FormID(), std::move(write), [this](bool taken) {
    SetEditing(true);
    emit CommitAnswered(taken);
    if (taken)
      accept();
  });
}

void TCustomFieldEditorForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  SetPanelColor(FBottom, ThemeColor(TThemeColor::Form));
  SetPanelColor(FSeparator, ThemeColor(TThemeColor::Line));
}

// The "Change File Path" dialog (ChartsDataSourceChangeLinkedFilePath.h), which shares the editors' button bar.
namespace {

struct TLinkedPath {
  QString Path;
  // The connection reads a folder of collection files, not one file.
  bool Folder = false;
  QString ConnectionName;
  // The connection's database was imported from the file at Path, of a kind its import names;
  // Database is that database.
  bool Imported = false;
  QString Database;
};

// The file a file connection reads now (for a file imported into a database, the file it was
// imported from), or the folder of a document folder's connection; empty for a handle that is no
// server.
TLinkedPath LinkedPathOf(TDeverirHandle server)
{
  // The casts also cover the failures: a 0 handle gives a null wrapper, and dynamic_cast turns
  // both null and an object of another class into null, so one test is enough.
  const std::unique_ptr<TCMBase> wrapper(server ? CreateCMBaseForHandle(server) : nullptr);
  auto* connection = dynamic_cast<TCMServer*>(wrapper.get());
  if (!connection)
    return {};
  // Declared after wrapper, so it is released before the wrapper is destroyed. It also outlasts
  // the building of the returned struct, whose strings are read from the connection under it.
  const TCMReadAccess access(*connection);
  connection->fetchServerSettingsCache();
  const bool folder = !connection->FDocumentFolder_Cache.isEmpty();
  // An imported connection has two files: Path gets the source file and Database the database it
  // was imported into. A file server with no source file falls through and is treated like any
  // other connection.
  if (auto* file = dynamic_cast<TCMChartsFileServer*>(connection); file && !file->SourceFile().isEmpty())
    return {file->SourceFile(), false, connection->Name(), true, connection->FDatabaseFile_Cache};
  return {folder ? connection->FDocumentFolder_Cache : connection->FDatabaseFile_Cache, folder, connection->Name()};
}

// The open dialog's default extension and filters for the file of an imported file's connection,
// as its import gives them; none for another connection.
std::pair<QString, QString> ImportedFileDialogOf(TDeverirHandle server)
{
  const std::unique_ptr<TCMBase> wrapper(server ? CreateCMBaseForHandle(server) : nullptr);
  auto* file = dynamic_cast<TCMChartsFileServer*>(wrapper.get());
  if (!file)
    return {};
  TDeverirHandle import = 0;
  {
    const TCMReadAccess access(*file);
    import = file->Import();
  }
  if (!import)
    return {};
  TCMReading<TCMImport> reading(import);
  return {reading.Extension(), reading.Filter()};
}

} // namespace

TChartsDataSourceChangeLinkedFilePathForm::TChartsDataSourceChangeLinkedFilePathForm(QWidget* owner)
    : TBaseForm(owner)
{
  setObjectName(u"ChartsDataSourceChangeLinkedFilePathForm"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = NewColumnLayout(this);
  auto* main = NewNamedPanel(this, u"plMain"_s);
  auto* row = new QGridLayout(main);
  row->setContentsMargins(GetScaledValue(8), GetScaledValue(8), GetScaledValue(8), GetScaledValue(8));
  FLabel = new QLabel(main);
  FLabel->setObjectName(u"laFilePath"_s);
  FFilePath = new QLineEdit(main);
  FFilePath->setObjectName(u"edFilePath"_s);
  FLabel->setBuddy(FFilePath);
  FBrowse = new QPushButton(u"..."_s, main);
  FBrowse->setObjectName(u"btBrowse"_s);
  FBrowse->setFixedSize(GetScaledValue(21), GetScaledValue(21));
  // Says why the dialog came up on its own: the file the connection reads is gone.
  FMissingFile = new QLabel(main);
  FMissingFile->setObjectName(u"laMissingFile"_s);
  FMissingFile->setWordWrap(true);
  // The message contains a path; as plain text, characters in it that look like markup are shown
  // as they are.
  FMissingFile->setTextFormat(Qt::PlainText);
  FMissingFile->hide();
  row->addWidget(FMissingFile, 0, 0, 1, 3);
  row->addWidget(FLabel, 1, 0);
  row->addWidget(FFilePath, 1, 1);
  row->addWidget(FBrowse, 1, 2);
  row->setColumnStretch(1, 1);
  layout->addWidget(main, 1);
  const TCustomFieldButtonBar bar = AddCustomFieldButtonBar(this, layout, u"PanelSeparator"_s, 41);
  FSeparator = bar.Separator;
  FBottom = bar.Bottom;
  FOK = bar.OK;
  FCancel = bar.Cancel;
  setWindowTitle(Translate(u"Change File Path"_s));
  FLabel->setText(Translate(u"File Path"_s) + u':');
  connect(FBrowse, &QPushButton::clicked, this, &TChartsDataSourceChangeLinkedFilePathForm::BrowseFilePath);
  connect(FOK, &QPushButton::clicked, this, &TChartsDataSourceChangeLinkedFilePathForm::ChangeFilePath);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(GetScaledValue(450), GetScaledValue(88));
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this,
          &TChartsDataSourceChangeLinkedFilePathForm::ApplyTheme);
  // Must stay after the button bar is made, as it colours FBottom and FSeparator.
  ApplyTheme();
}

// Fills the dialog from the connection and decides whether to explain a missing file. The handles
// are kept for ChangeFilePath. A handle that is no server gives an empty path and no message.
void TChartsDataSourceChangeLinkedFilePathForm::PrepareShow(TDeverirHandle workspaceDesignForm,
                                                            TDeverirHandle dataSource, TDeverirHandle fileServer)
{
  FWorkspaceDesignFormHandle = workspaceDesignForm;
  FDataSourceHandle = dataSource;
  FFileServerHandle = fileServer;
  const TLinkedPath linked = LinkedPathOf(fileServer);
  const QString file = linked.Path;
  FFolder = linked.Folder;
  // A document folder's connection is edited as the folder it reads.
  if (FFolder) {
    setWindowTitle(linked.ConnectionName + u" - "_s + Translate(u"Edit Connection"_s));
    FLabel->setText(Translate(u"Folder"_s) + u':');
  }
  FFilePath->setText(file);
  // The file an imported file's connection came from may stand where it stood while the
  // database it was imported into is gone: the file is then imported again.
  const QString lost = linked.Imported ? linked.Database : file;
  // An empty path means that nothing is known to be lost, so it does not count as missing. For an
  // import whose source file still exists but whose database is gone, lost is the database: the
  // message names it, while the box keeps the source file to import again.
  const bool missing = !lost.isEmpty() && !QFileInfo::exists(lost);
  const QString why = FFolder ? Translate(u"The folder \"%1\" cannot be found. Choose the folder of collection "
                                          "files the connection reads now."_s)
                      : linked.Imported ? Translate(u"The database file \"%1\" cannot be found. Choose the file to "
                                                    "import into the connection again."_s)
                                        : Translate(u"The database file \"%1\" cannot be found. Choose the file the "
                                                    "connection reads now."_s);
  FMissingFile->setText(missing ? why.arg(QDir::toNativeSeparators(lost)) : QString());
  FMissingFile->setVisible(missing);
  // Follows setVisible because a hidden label does not count in the size hint. The dialog only
  // grows: at height 88 a hint of 120 makes it 120, a hint of 80 leaves it at 88.
  if (missing)
    resize(width(), std::max(height(), sizeHint().height()));
}

void TChartsDataSourceChangeLinkedFilePathForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  if (FFilePath->isEnabled())
    FFilePath->setFocus();
}

void TChartsDataSourceChangeLinkedFilePathForm::BrowseFilePath()
{
  if (FFolder) {
    const QString chosen = QFileDialog::getExistingDirectory(this, windowTitle(), FFilePath->text());
    // An empty result means the choice was cancelled, and the path in the box stays.
    if (!chosen.isEmpty())
      FFilePath->setText(chosen);
    return;
  }
  // Only the file name is preset; the folder is the file dialog's own. An imported file's
  // connection offers the files of its kind, as its import says.
  const auto [extension, filter] = ImportedFileDialogOf(FFileServerHandle);
  QFileDialog dialog(this, Translate(u"Change File Path"_s));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The extension is used together with the import's own filter. Without a filter the SQLite and
  // all-files filters apply, and no suffix is added to a typed name.
  dialog.setDefaultSuffix(filter.isEmpty() ? QString() : extension);
  // The filters are one string parted by double semicolons, the form Qt and the import use. "A
  // (*.a);;B (*.b)" becomes two entries, and empty parts, such as one after a trailing separator,
  // are dropped.
  dialog.setNameFilters((filter.isEmpty() ? Translate(u"SQLite Files"_s) + u" (*.sqlite *.db *.sqlite3 *.db3);;"_s +
                                              Translate(u"All Files"_s) + u" (*)"_s
                                          : filter)
                          .split(u";;"_s, Qt::SkipEmptyParts));
  dialog.selectFile(QFileInfo(FFilePath->text()).fileName());
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    FFilePath->setText(dialog.selectedFiles().constFirst());
}

void TChartsDataSourceChangeLinkedFilePathForm::SetEditing(bool enabled)
{
  // The casts give the braced list a single element type, without which the loop cannot deduce it.
  for (QWidget* control : {static_cast<QWidget*>(FLabel), static_cast<QWidget*>(FFilePath),
                           static_cast<QWidget*>(FBrowse), static_cast<QWidget*>(FOK), static_cast<QWidget*>(FCancel)})
    control->setEnabled(enabled);
}

// Copies the handles and the path on the main thread, since the worker must not read the line
// edit. The dialog closes only when the core library takes the path; after a refusal the controls
// come back with the path still in the box.
void TChartsDataSourceChangeLinkedFilePathForm::ChangeFilePath()
{
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  const TDeverirHandle server = FFileServerHandle;
  const QString path = FFilePath->text();
  SetEditing(false);
  DeverirThreadCenter->StartThread([this, formID, service, source, server, path] {
    const bool taken = CCDeverir->chartsWorkspaceFormChangeLinkedFilePath(service, source, server, path);
    DeverirThreadCenter->Queue([this, formID, taken] {
      // Comes before any use of this: the dialog may have been destroyed while the worker ran, and
      // the captured pointer would then dangle. The worker itself uses only the copied values.
      if (!IsFormIDAlive(formID))
        return;
      SetEditing(true);
      emit ChangeAnswered(taken);
      if (taken)
        accept();
    });
  });
}

void TChartsDataSourceChangeLinkedFilePathForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  SetPanelColor(FBottom, ThemeColor(TThemeColor::Form));
  SetPanelColor(FSeparator, ThemeColor(TThemeColor::Line));
}
