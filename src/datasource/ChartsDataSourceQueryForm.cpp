/*
 * Lets the user write the SQL of one query and reports what becomes of it through signals.
 * PrepareShow loads the text and resets the editing state; typing or importing sets that state,
 * which decides which buttons show and whether leaving asks first. ApplyChanges settles the name,
 * disables the controls and emits ApplyRequested, while DiscardChanges ends in Closed. The editor
 * comes from the host, and the search bar, the popup and the parameter pane are built around it,
 * so it has to exist before them and go after them.
 */
#include "datasource/ChartsDataSourceQueryForm.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "theme/ThemePalette.h"
#include "widgets/ChartsDesignerHost.h"
#include "widgets/HintPopover.h"
#include "widgets/QueryTextEditor.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// The least width of the query's editor, at 96 dots per inch.
constexpr int MemoLeastWidth = 240;

// Letter case is ignored, so "query" blocks "Query".
bool IsQueryNameTaken(const QStringList& taken, const QString& name)
{
  return taken.contains(name, Qt::CaseInsensitive);
}

// The first of "Query", "Query 2", "Query 3" … that no node has.
QString FreeQueryName(const QStringList& taken)
{
  const QString base = Translate(u"Query"_s);
  QString name = base;
  // With "query" and "Query 2" taken, the first test rejects "Query", the second rejects "Query
  // 2", and "Query 3" is returned. Counting starts at 2 because the bare name stands for the
  // first.
  for (int number = 2; IsQueryNameTaken(taken, name); ++number)
    name = u"%1 %2"_s.arg(base).arg(number);
  return name;
}

// Ctrl+F without Alt.
bool IsQueryFindKey(const QKeyEvent* key)
{
  return key->key() == Qt::Key_F && (key->modifiers() & Qt::ControlModifier) && !(key->modifiers() & Qt::AltModifier);
}

// F3 without Ctrl, or with Ctrl and Alt.
bool IsQueryFindNextKey(const QKeyEvent* key)
{
  const Qt::KeyboardModifiers mods = key->modifiers();
  return key->key() == Qt::Key_F3 &&
         (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier));
}

// Two semicolons separate the entries of a Qt file filter.
QString QueryFileFilter() { return Translate(u"SQL file"_s) + u" (*.sql);;"_s + Translate(u"All files"_s) + u" (*)"_s; }

// The largest SQL file Import Query reads: far beyond any query a person writes.
constexpr qint64 SqlFileLargest = 16 * 1024 * 1024;

} // namespace

TChartsDataSourceQueryForm::TChartsDataSourceQueryForm(QWidget* parent, TChartsDesignerHost& host) : QWidget(parent)
{
  setObjectName(u"ChartsDataSourceQueryForm"_s);
  auto* layout = NewColumnLayout(this);
  FQueryPath = new QLabel(this);
  FQueryPath->setObjectName(u"laQueryPath"_s);
  FQueryPath->setContentsMargins(12, 8, 12, 8);
  layout->addWidget(FQueryPath);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 0, 12, 4);
  FImportQuery = new QPushButton(Translate(u"Import Query"_s), this);
  FImportQuery->setObjectName(u"btImportQuery"_s);
  FImportQuery->setFlat(true);
  // The image collection may be absent; the button then shows its caption alone.
  if (ImageCollection16x16)
    FImportQuery->setIcon(ImageCollection16x16->Icon(ImageIndex16x16::TB_Query_Import, IsDarkTheme()));
  connect(FImportQuery, &QPushButton::clicked, this, &TChartsDataSourceQueryForm::ImportQuery);
  // The query pane ships its import button hidden; the import itself stays ready behind it.
  FImportQuery->setVisible(false);
  buttons->addWidget(FImportQuery);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  auto* body = new QSplitter(Qt::Horizontal, this);
  body->setObjectName(u"spParameters"_s);
  body->setChildrenCollapsible(false);
  auto* memo = NewNamedPanel(body, u"plMemo"_s);
  // The editor keeps room for a line of a query beside the parameters, where they stand here.
  memo->setMinimumWidth(ScaleValue(this, MemoLeastWidth));
  auto* editorHost = new QWidget(memo);
  // The editor has to exist before CreateSearchBar and CreatePopup, which both ask it for its
  // widgets.
  FEditor = host.CreateQueryTextEditor(editorHost);
  FEditor->OnTextModified = [this] {
    UpdateEditingState(true);
    emit Edited();
  };
  NewColumnLayout(memo)->addWidget(editorHost, 1);
  CreateSearchBar(memo);
  CreatePopup();
  body->addWidget(memo);
  // The workspace's parameters beside the editor, where the window has them to give (a host may
  // show them in a pane of its own): a quarter of the width, the editor taking what the form
  // gains or loses.
  if (QWidget* parameters = host.CreateParameterPane(body, *FEditor)) {
    // Held in a QPointer, so it turns null if the host's pane destroys the widget first, and the
    // destructor then deletes nothing.
    FParameterPanel = parameters;
    parameters->setObjectName(u"plParameters"_s);
    body->addWidget(parameters);
    body->setStretchFactor(0, 3);
    body->setStretchFactor(1, 1);
    // The starting sizes are 720 to 240, the same three to one as the stretch factors that share
    // out later changes in width.
    body->setSizes({3 * MemoLeastWidth, MemoLeastWidth});
  }
  layout->addWidget(body, 1);
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(8, 8, 8, 8);
  bottom->addStretch(1);
  FApply = new QPushButton(Translate(u"Save Query"_s), this);
  FApply->setObjectName(u"btApply"_s);
  FApply->setDefault(true);
  FCancel = new QPushButton(this);
  FCancel->setObjectName(u"btCancel"_s);
  bottom->addWidget(FApply);
  bottom->addWidget(FCancel);
  layout->addLayout(bottom);
  connect(FApply, &QPushButton::clicked, this, &TChartsDataSourceQueryForm::ApplyChanges);
  connect(FCancel, &QPushButton::clicked, this, &TChartsDataSourceQueryForm::DiscardChanges);
  // Comes last because it needs both buttons and the editor's text to choose the captions.
  UpdateEditingState(false);
}

TChartsDataSourceQueryForm::~TChartsDataSourceQueryForm()
{
  // The search bar's handler goes before the editor it searches; the lists a host shows elsewhere
  // speak to this form's editor and go with it.
  FSearchHandler.reset();
  delete FParameterPanel.data();
  // The snippet pane is asked from the editor, so this must run while the editor still exists.
  delete SnippetManagerFrame();
  // As a member the editor is destroyed after this body. A change it reported on the way out would
  // otherwise call into a form already being torn down.
  FEditor->OnTextModified = nullptr;
}

void TChartsDataSourceQueryForm::CreateSearchBar(QWidget* memo)
{
  FSearchBar = new TSearchBar2Frame(memo);
  FSearchBar->setObjectName(u"SearchBar"_s);
  FSearchBar->hide();
  // The panel must have its column layout by now; the constructor gives it one just before the
  // call.
  memo->layout()->addWidget(FSearchBar);
  FSearchHandler = std::make_unique<TSearchBar2HandlerForMemoAndGrid>(FSearchBar);
  FSearchHandler->EEMemo = FEditor->SearchTarget();
  // An editor without a search target gets no replace row, and ShowFind and FindNext do nothing
  // for it.
  FSearchHandler->SetAllowReplace(FEditor->SearchTarget() != nullptr);
  FSearchBar->UpdateSearchBarHandler(FSearchHandler.get());
  // The keys are the editor's and the bar's before they are the window's.
  FEditor->InputWidget()->installEventFilter(this);
  FSearchBar->installEventFilter(this);
  // A key goes to the child that has the focus, such as the bar's text field, so a filter on the
  // bar alone would miss it.
  for (QWidget* control : FSearchBar->findChildren<QWidget*>())
    control->installEventFilter(this);
}

void TChartsDataSourceQueryForm::CreatePopup()
{
  FPopup = new QMenu(this);
  FPopup->setObjectName(u"PopupRightClick"_s);
  QList<std::pair<QAction*, TQueryEditorCommand>> commands;
  const auto add = [this, &commands](const QString& name, const QString& caption, TQueryEditorCommand command) {
    QAction* action = FPopup->addAction(Translate(caption));
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, command] { FEditor->RunCommand(command); });
    commands.append({action, command});
  };
  add(u"acUndo"_s, u"Undo"_s, TQueryEditorCommand::Undo);
  add(u"acRedo"_s, u"Redo"_s, TQueryEditorCommand::Redo);
  FPopup->addSeparator();
  add(u"acCut"_s, u"Cut"_s, TQueryEditorCommand::Cut);
  add(u"acCopy"_s, u"Copy"_s, TQueryEditorCommand::Copy);
  add(u"acPaste"_s, u"Paste"_s, TQueryEditorCommand::Paste);
  FPopup->addSeparator();
  add(u"acSelectAll"_s, u"Select All"_s, TQueryEditorCommand::SelectAll);
  // The list is captured by value, since the local one ends with this method. Enabling is worked
  // out at each opening because it depends on the selection, the clipboard and the undo history of
  // that moment.
  connect(FPopup, &QMenu::aboutToShow, this, [this, commands] {
    for (const auto& [action, command] : commands)
      action->setEnabled(FEditor->CanRunCommand(command));
  });
  QWidget* input = FEditor->InputWidget();
  input->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(input, &QWidget::customContextMenuRequested, this,
          [this, input](const QPoint& at) { FPopup->popup(input->mapToGlobal(at)); });
}

// Qt sends ShortcutOverride ahead of the key press. Accepting it keeps a window shortcut on the
// same key from firing, so that the press arrives here; the search runs on the press alone, or it
// would run twice.
bool TChartsDataSourceQueryForm::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool find = IsQueryFindKey(key);
    if (find || IsQueryFindNextKey(key)) {
      event->accept();
      if (event->type() == QEvent::KeyPress)
        find ? ShowFind() : FindNext();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TChartsDataSourceQueryForm::ShowFind()
{
  if (FEditor->SearchTarget())
    FSearchHandler->ShowFind();
}

void TChartsDataSourceQueryForm::FindNext()
{
  // An empty search text has no next match, so the key is swallowed without effect.
  if (FEditor->SearchTarget() && !FSearchHandler->Frame()->FindText().isEmpty())
    FSearchHandler->SearchNext();
}

QWidget* TChartsDataSourceQueryForm::SnippetManagerFrame() const { return FEditor->SnippetPane(); }

void TChartsDataSourceQueryForm::ImportQuery()
{
  const QString path = QFileDialog::getOpenFileName(this, Translate(u"Import Query"_s), QString(), QueryFileFilter());
  if (!path.isEmpty())
    ImportQueryFile(path);
}

// All checks come before SetText, so each failure leaves the editor's text alone.
bool TChartsDataSourceQueryForm::ImportQueryFile(const QString& path)
{
  const QString name = QFileInfo(path).fileName();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    WShowError(Translate(u"The file %1 cannot be read: %2"_s).arg(name, file.errorString()));
    return false;
  }
  // The limit is 16 * 1024 * 1024 = 16777216 bytes. A file of exactly that size is still read, and
  // the message names 16 MB.
  if (file.size() > SqlFileLargest) {
    WShowError(Translate(u"The file %1 is too large for a query (more than %2 MB)."_s)
                 .arg(name)
                 .arg(SqlFileLargest / (1024 * 1024)));
    return false;
  }
  const QByteArray bytes = file.readAll();
  // A byte-order mark decides the decoding and is dropped; a file without one is read as UTF-8.
  QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
  // The decoding takes place in the conversion to QString, so hasError has an answer only after
  // this line.
  const QString sql = decoder.decode(bytes);
  // Zero characters are refused because UTF-16 text without a byte-order mark can pass as valid
  // UTF-8: "S" stored as 53 00 decodes to "S" and a zero.
  if (decoder.hasError() || sql.contains(QChar(0))) {
    WShowError(Translate(u"The file %1 is not a text file in UTF-8 or UTF-16."_s).arg(name));
    return false;
  }
  FEditor->SetText(sql);
  // Called directly, so the import counts as an edit whether or not SetText reports a change
  // through OnTextModified.
  UpdateEditingState(true);
  emit Edited();
  FEditor->Widget()->setFocus();
  return true;
}

void TChartsDataSourceQueryForm::PrepareShow(const QString& holderPath, TCCConnType connType, TDeverirHandle holder,
                                             const QString& queryName, const QString& sql, const QStringList& takenNames)
{
  FQueryName = queryName;
  FTakenNames = takenNames;
  // For an unknown connection kind the editor keeps the language and completion scope it had.
  if (connType != ccUnknown) {
    FEditor->SetScriptLanguage(connType);
    FEditor->SetCompletionScope(holder);
  }
  FEditor->SetText(sql);
  const QString name = queryName.isEmpty() ? Translate(u"Untitled"_s) : queryName;
  FQueryPath->setText(holderPath.isEmpty() ? name : holderPath + u" / "_s + name);
  // Must follow SetText, which may have reported the loaded text as an edit. The caption of the
  // cancel button also depends on that text.
  UpdateEditingState(false);
  FEditor->Widget()->setFocus();
}

// While editing, the second button reads "Discard" and "Save Query" shows. Otherwise it reads
// "Cancel" for a new query that is still empty and "Back" for the rest.
void TChartsDataSourceQueryForm::UpdateEditingState(bool editing)
{
  FEditing = editing;
  FApply->setVisible(editing);
  if (editing)
    FCancel->setText(Translate(u"Discard"_s));
  else
    FCancel->setText(FQueryName.isEmpty() && FEditor->Text().isEmpty() ? Translate(u"Cancel"_s) : Translate(u"Back"_s));
}

// The typed name goes back in as the next prompt's suggestion. Blanks around it are cut first, so
// "  Sales " is tested as "Sales", and one made of blanks asks again.
bool TChartsDataSourceQueryForm::AskNewQueryName(QString& name) const
{
  name = FreeQueryName(FTakenNames);
  do {
    if (WInputSaveName(Translate(u"Query Name"_s), Translate(u"Enter query name"_s), name) != mrOk)
      return false;
    name = name.trimmed();
  } while (name.isEmpty() || IsQueryNameTaken(FTakenNames, name));
  return true;
}

void TChartsDataSourceQueryForm::ApplyChanges()
{
  QString name = FQueryName;
  if (name.isEmpty() && !AskNewQueryName(name)) {
    emit ApplyGivenUp();
    return;
  }
  // Set before the signal, since a directly connected receiver may finish inside the emit. This
  // class does not lift the state itself, so the receiver has to call SetBusy(false).
  SetBusy(true);
  emit ApplyRequested(name, FEditor->Text());
}

bool TChartsDataSourceQueryForm::DiscardChanges()
{
  if (FEditing && WConfirmWarning(Translate(u"Confirm Discard"_s), Translate(u"Discard"_s),
                                  Translate(u"Are you sure to discard the changes?"_s), true) != mrOk)
    return false;
  // Cleared before the signal, so that a receiver asking IsEditing or calling DiscardChanges again
  // does not bring up the question twice.
  FEditing = false;
  emit Closed();
  return true;
}

void TChartsDataSourceQueryForm::SetBusy(bool busy)
{
  // The element type is spelled out because the pointers are of different widget classes and no
  // common type could be deduced.
  for (QWidget* control : std::initializer_list<QWidget*>{FApply, FCancel, FImportQuery, FEditor->Widget(), FSearchBar})
    control->setEnabled(!busy);
}
