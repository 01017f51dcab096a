/*
 * Hosts the text editor of one script in a widget and joins completion, a find bar and a popup of
 * commands to it. The constructor makes the editor first, because the search handler, the
 * completion lists and the popup take what they need from it. Each editor command becomes a
 * QAction paired with its enum value in one list: triggering the action runs the command in the
 * editor, and the same list is walked to enable the actions and to find one by name. Edits travel
 * the other way, from the editor's callback to the widget's signal.
 */
#include "pipeline/PipelineStageScript.h"

#include "core/Localization.h"
#include "model/UsageStatistics.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The list is built on the first call and handed out by reference afterwards. An operator that
// serves in two roles, such as $eq in conditions and in expressions, stands in one group only, so
// completion does not offer it twice.
const QStringList& PipelineScriptOperators()
{
  // The operators the evaluator reads (docs/pipelines.md).
  static const QStringList operators{
    // stages
    u"$match"_s, u"$project"_s, u"$addFields"_s, u"$set"_s, u"$unset"_s, u"$unwind"_s, u"$group"_s, u"$sort"_s,
    u"$limit"_s, u"$skip"_s, u"$count"_s, u"$sortByCount"_s, u"$replaceRoot"_s, u"$replaceWith"_s, u"$sample"_s,
    // query conditions
    u"$eq"_s, u"$ne"_s, u"$gt"_s, u"$gte"_s, u"$lt"_s, u"$lte"_s, u"$in"_s, u"$nin"_s, u"$exists"_s, u"$type"_s,
    u"$size"_s, u"$all"_s, u"$elemMatch"_s, u"$regex"_s, u"$options"_s, u"$not"_s, u"$and"_s, u"$or"_s, u"$nor"_s,
    u"$expr"_s,
    // expressions
    u"$literal"_s, u"$add"_s, u"$subtract"_s, u"$multiply"_s, u"$divide"_s, u"$mod"_s, u"$abs"_s, u"$ceil"_s,
    u"$floor"_s, u"$cmp"_s, u"$cond"_s, u"$ifNull"_s, u"$concat"_s, u"$toUpper"_s, u"$toLower"_s, u"$substrCP"_s,
    u"$strLenCP"_s, u"$toString"_s, u"$arrayElemAt"_s, u"$isArray"_s, u"$year"_s, u"$month"_s, u"$dayOfMonth"_s,
    u"$dayOfWeek"_s, u"$hour"_s, u"$minute"_s, u"$second"_s,
    // accumulators
    u"$sum"_s, u"$avg"_s, u"$min"_s, u"$max"_s, u"$first"_s, u"$last"_s, u"$push"_s, u"$addToSet"_s};
  return operators;
}

TPipelineStageScript::TPipelineStageScript(const TQueryTextEditorFactory& factory, QWidget* parent) : QWidget(parent)
{
  setObjectName(u"PanelStageScriptClient"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 5, 0, 0);
  layout->setSpacing(0);
  auto* client = new QWidget(this);
  layout->addWidget(client, 1);
  // An empty std::function throws when called, so it is tested first and the plain editor takes
  // its place.
  FEditor = factory ? factory(client) : CreatePlainQueryTextEditor(client);
  // An editor may have laid itself out in the client already. A widget takes just one layout, so
  // one is made here only when there is none.
  if (!client->layout()) {
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(FEditor->Widget());
  }
  FEditor->SetScriptLanguage(ccMONGODB);
  // The callback captures this, which is why the destructor takes it away again.
  FEditor->OnTextModified = [this] { emit TextModified(); };

  QList<TQueryCompletionWord> operators;
  for (const QString& name : PipelineScriptOperators())
    operators.append({0, name, name, Translate(u"Operator"_s), {}, {}, {}});
  FEditor->SetCompletionWords(TQueryCompletionList::Operators, operators);

  FSearchBar = new TSearchBar2Frame(this);
  FSearchBar->setObjectName(u"SearchBar"_s);
  FSearchBar->hide();
  layout->addWidget(FSearchBar);
  // The handler works on the bar through a plain pointer, so the bar must outlive it.
  FSearchHandler = std::make_unique<TSearchBar2HandlerForMemoAndGrid>(FSearchBar);
  // The search target may be null for an editor that cannot be searched. Replace is then not
  // allowed, and ShowFind, ShowReplace and FindNext do nothing.
  FSearchHandler->EEMemo = FEditor->SearchTarget();
  FSearchHandler->SetAllowReplace(FEditor->SearchTarget() != nullptr);
  FSearchBar->UpdateSearchBarHandler(FSearchHandler.get());
  CreatePopup();
}

TPipelineStageScript::~TPipelineStageScript()
{
  // The search bar's handler goes first; the editor's widget is torn down with its parent.
  FSearchHandler.reset();
  // Members and child widgets go after this body has run; without the callback, a text change
  // during that time cannot emit a signal from a half-destroyed object.
  if (FEditor)
    FEditor->OnTextModified = nullptr;
}

QString TPipelineStageScript::Text() const { return FEditor->Text(); }

void TPipelineStageScript::SetText(const QString& text)
{
  // Setting a text drops the undo history, so an equal text is left alone and the user can still
  // undo.
  if (FEditor->Text() != text)
    FEditor->SetText(text);
}

void TPipelineStageScript::SetFieldNames(const QStringList& names)
{
  QList<TQueryCompletionWord> fields;
  const QString kind = Translate(u"Field"_s);
  for (const QString& name : names) {
    // Each name gives two words: "price" is offered as "price", for use as a key, and as "$price",
    // for use as a value in an expression.
    fields.append({0, name, name, kind, {}, {}, {}});
    fields.append({0, u'$' + name, u'$' + name, kind, {}, {}, {}});
  }
  FEditor->SetCompletionWords(TQueryCompletionList::FieldsAndParameters, fields);
}

void TPipelineStageScript::ShowFind()
{
  if (FEditor->SearchTarget())
    FSearchHandler->ShowFind();
}

void TPipelineStageScript::ShowReplace()
{
  if (FEditor->SearchTarget())
    FSearchHandler->ShowReplace();
}

void TPipelineStageScript::FindNext()
{
  // With nothing typed in the bar there is nothing to repeat, so the search is not started.
  if (FEditor->SearchTarget() && !FSearchHandler->Frame()->FindText().isEmpty())
    FSearchHandler->SearchNext();
}

// Makes the action, connects it and enters it in FCommands, where UpdateEditorActions and
// EditorAction find it. The caption is translated here, so callers pass the source text. Without a
// menu the action belongs to this widget and shows in no popup.
QAction* TPipelineStageScript::AddCommand(QMenu* menu, const QString& name, const QString& caption,
                                          TQueryEditorCommand command)
{
  QAction* action = menu ? menu->addAction(Translate(caption)) : new QAction(Translate(caption), this);
  action->setObjectName(name);
  connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
  FCommands.append({action, command});
  return action;
}

void TPipelineStageScript::CreatePopup()
{
  FPopup = new QMenu(this);
  FPopup->setObjectName(u"PopupMemoRightClick"_s);
  AddCommand(FPopup, u"acSQLFormatting"_s, u"Beautify Script"_s, TQueryEditorCommand::Beautify);
  FPopup->addSeparator();
  AddCommand(FPopup, u"acCreateSnippet"_s, u"Create Snippet"_s, TQueryEditorCommand::CreateSnippet);
  FPopup->addSeparator();
  AddCommand(FPopup, u"acUndoM"_s, u"Undo"_s, TQueryEditorCommand::Undo);
  AddCommand(FPopup, u"acRedoM"_s, u"Redo"_s, TQueryEditorCommand::Redo);
  FPopup->addSeparator();
  AddCommand(FPopup, u"acCutM"_s, u"Cut"_s, TQueryEditorCommand::Cut);
  AddCommand(FPopup, u"acCopyM"_s, u"Copy"_s, TQueryEditorCommand::Copy);
  QMenu* quoted = FPopup->addMenu(Translate(u"Copy with Quotes"_s));
  // The submenu's own action runs no command and so is not in FCommands; EditorAction and
  // UpdateEditorActions handle it apart.
  FQuotedMenu = quoted->menuAction();
  FQuotedMenu->setObjectName(u"acCopyQuoted"_s);
  AddCommand(quoted, u"acCopyQuotedJava"_s, u"Java/C#"_s, TQueryEditorCommand::CopyQuotedJava);
  AddCommand(quoted, u"acCopyQuotedC"_s, u"C/C++"_s, TQueryEditorCommand::CopyQuotedC);
  AddCommand(quoted, u"acCopyQuotedPHP"_s, u"PHP/Perl"_s, TQueryEditorCommand::CopyQuotedPHP);
  AddCommand(quoted, u"acCopyQuotedDelphi"_s, u"Delphi"_s, TQueryEditorCommand::CopyQuotedDelphi);
  AddCommand(quoted, u"acCopyQuotedObjC"_s, u"Obj-C"_s, TQueryEditorCommand::CopyQuotedObjC);
  AddCommand(FPopup, u"acPasteM"_s, u"Paste"_s, TQueryEditorCommand::Paste);
  FPopup->addSeparator();
  // Two slots hang on this action. Qt calls them in the order they were connected, so the command
  // runs before the event is sent.
  QAction* selectStatement = AddCommand(FPopup, u"acSelectCurrentStatementM"_s, u"Select Current Statement"_s,
                                        TQueryEditorCommand::SelectCurrentStatement);
  // The popup's own item counts its use; the command run another way does not.
  connect(selectStatement, &QAction::triggered, this,
          [] { SendUsageEvent(u"Event:QueryForm:SelectCurrentStatement"_s); });
  AddCommand(FPopup, u"acSelectAllM"_s, u"Select All"_s, TQueryEditorCommand::SelectAll);
  // A command of the editor's without an item of its popup.
  AddCommand(nullptr, u"acPasteFromClipboardStack"_s, u"Paste from Clipboard Stack"_s,
             TQueryEditorCommand::PasteFromClipboardStack);
  connect(FPopup, &QMenu::aboutToShow, this, &TPipelineStageScript::UpdateEditorActions);

  QWidget* input = FEditor->InputWidget();
  input->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position comes in the input widget's coordinates, while popup() wants those of the screen.
  connect(input, &QWidget::customContextMenuRequested, this,
          [this, input](const QPoint& at) { FPopup->popup(input->mapToGlobal(at)); });
}

QAction* TPipelineStageScript::EditorAction(const QString& name) const
{
  if (name == FQuotedMenu->objectName())
    return FQuotedMenu;
  for (const auto& [action, command] : FCommands)
    if (action->objectName() == name)
      return action;
  return nullptr;
}

void TPipelineStageScript::UpdateEditorActions()
{
  bool anyQuoted = false;
  for (const auto& [action, command] : FCommands) {
    const bool can = FEditor->CanRunCommand(command);
    action->setEnabled(can);
    // This range test relies on the quoted copies standing together in the enum, from
    // CopyQuotedJava to CopyQuotedObjC; a further format must lie between them to count.
    if (command >= TQueryEditorCommand::CopyQuotedJava && command <= TQueryEditorCommand::CopyQuotedObjC)
      anyQuoted = anyQuoted || can;
  }
  // The submenu opens when at least one of its formats can be copied.
  FQuotedMenu->setEnabled(anyQuoted);
}

// Does not ask CanRunCommand itself: a disabled action is not triggered, but a direct call goes
// straight to the editor.
void TPipelineStageScript::RunCommand(TQueryEditorCommand command) { FEditor->RunCommand(command); }
