/*
 * Adapts the SQL editor's AI query form and result panel to object designers. The form fixes the
 * response type to a code block and always attaches the server version and the object's DDL on a
 * new query, so their buttons stay hidden. The panel sets the object's original DDL against the
 * suggested one. Both keep a typed pointer to the designer's user info, refreshed in
 * UserInfoChanged, and the methods that read it handle null, so they can run before any info is
 * set or with info of another kind.
 */
#include "ai/AIAssistantQueryDesign_GeneralDesign.h"

#include "AIQueryChoiceLists.h"
#include "ai/AIAssistantQueryWidgets.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"

#include "ccrecords.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

using enum TCMAIAssistantQueryInputType;

// The base constructor has already built the controls and set the SQL editor's use case; the body
// then overrides that state, so it relies on cbAIResponse having its items by now.
TAIAssistantQueryDesignForm_GeneralDesign::TAIAssistantQueryDesignForm_GeneralDesign(QWidget* owner)
    : TAIAssistantQueryDesignForm_SQLEditor(owner)
{
  FUseCase = TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseGeneralDesign;
  // The answer is always the object's definition.
  cbAIResponse->setCurrentIndex(
    cbAIResponse->findData(int(TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeCodeBlock)));
  for (QWidget* control :
       {static_cast<QWidget*>(laAIResponse), static_cast<QWidget*>(cbAIResponse), static_cast<QWidget*>(imgAIResponse)})
    control->setVisible(false);
}

QString
TAIAssistantQueryDesignForm_GeneralDesign::ObtainGeneralDesignAttachTypeDescription(TCMAIAssistantQueryInputType type)
{
  switch (type) {
  case AIAssistantQueryInputTypeAttachSchemas:
    return Translate(u"Info of selected schema in query editor will be sent to AI"_s);
  case AIAssistantQueryInputTypeServerVersion:
    return Translate(u"Server version of selected server in query editor will be sent to AI"_s);
  case AIAssistantQueryInputTypeOriginalDDL:
    return Translate(u"Object DDL"_s);
  default:
    return {};
  }
}

// Writes the code block type as a constant and does not read the hidden combo box, so the stored
// query is right whatever that box holds.
void TAIAssistantQueryDesignForm_GeneralDesign::UpdateCustomQuery()
{
  if (!FDirtyQuery)
    return;
  const TCMAIAssistantQueryInputTypeSet inputs = CheckedInputTypes();
  EditDirtyQuery([&](TCMAIAssistantQuery& query) {
    query.SetRequest(meRequest->toPlainText());
    query.SetResultType(TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeCodeBlock);
    query.SetUseCases({FUseCase});
    query.SetInputTypes(inputs);
  });
}

// Before the form is prepared this just stores the pointer. Afterwards it reloads everything that
// depends on the user info, with the preset following the configs.
void TAIAssistantQueryDesignForm_GeneralDesign::UserInfoChanged()
{
  FUserInfo_GeneralDesign = dynamic_cast<TAIAssistantQueryUserInfo_GeneralDesign*>(FUserInfo);
  if (FPrepareShowDone) {
    LoadConfigs();
    PresetInputTypes();
    LoadRequestSuggestions();
  }
}

// Applies to new queries; a saved one keeps the input types it was stored with.
void TAIAssistantQueryDesignForm_GeneralDesign::PresetInputTypes()
{
  if (!FUserInfo_GeneralDesign || !FDirtyQuery || !GetIsNewDesignForm())
    return;
  // Stores what the controls hold first, because AfterObjectRelatedProperties reloads them from
  // the query at the end and would otherwise drop a request already typed.
  UpdateCustomQuery();
  TCMAIAssistantQueryInputTypeSet inputs = FDirtyQuery->InputTypes();
  inputs.Include(int(AIAssistantQueryInputTypeServerVersion));
  inputs.Include(int(AIAssistantQueryInputTypeOriginalDDL));
  EditDirtyQuery([inputs](TCMAIAssistantQuery& query) { query.SetInputTypes(inputs); });
  // Checks the hidden buttons too. CheckedInputTypes looks at the checked state and not at
  // visibility, so later updates keep both types.
  AfterObjectRelatedProperties();
}

void TAIAssistantQueryDesignForm_GeneralDesign::AdjustAttachButtons()
{
  for (TAIAssistantQueryAttachButton* button : FAttachButtonList) {
    const auto type = TCMAIAssistantQueryInputType(button->property("inputType").toInt());
    if (type == AIAssistantQueryInputTypeServerVersion || type == AIAssistantQueryInputTypeOriginalDDL)
      button->setVisible(false);
    else if (type == AIAssistantQueryInputTypeAttachSchemas && FUserInfo_GeneralDesign)
      button->setVisible(FUserInfo_GeneralDesign->ServerConnType != ccMONGODB &&
                         FUserInfo_GeneralDesign->ServerConnType != ccREDIS);
  }
}

QString TAIAssistantQueryDesignForm_GeneralDesign::ObtainTitle()
{
  return Translate(u"Here are some instructions you can try:"_s);
}

// Without a query handle there is nothing to ask the engine about, and the list is empty.
// IsNewForm lets the engine tell a new object from an existing one.
QStringList TAIAssistantQueryDesignForm_GeneralDesign::ObtainOptionsList()
{
  QStringList texts;
  if (!GetDirtyObjectHandle())
    return texts;
  STMiscAIQuerySuggestionParams params{};
  params.IsNewForm = FUserInfo_GeneralDesign && FUserInfo_GeneralDesign->IsNewForm;
  TStringItems items;
  CCDeverir->obtainMiscList(GetDirtyObjectHandle(), MiscAIAssistantQueryRequestSuggestion, &params, false, false,
                            &items);
  for (const TStringItem& item : items)
    texts.append(item.Text);
  return texts;
}

TAIAssistantQueryPanel_GeneralDesign::TAIAssistantQueryPanel_GeneralDesign(QWidget* parent)
    : TAIAssistantQueryPanel_SQLEditor(parent)
{
  laResultCompareLeft->setText(Translate(u"Original DDL"_s));
  laResultCompareRight->setText(Translate(u"AI Suggested DDL"_s));
  laResultPreview->setText(Translate(u"AI Suggested DDL"_s));
}

// The base call sets the base's own pointer, which the inherited methods not overridden here still
// read.
void TAIAssistantQueryPanel_GeneralDesign::UserInfoChanged()
{
  TAIAssistantQueryPanel_SQLEditor::UserInfoChanged();
  FUserInfo_GeneralDesign = dynamic_cast<TAIAssistantQueryUserInfo_GeneralDesign*>(UserInfo());
}

QString TAIAssistantQueryPanel_GeneralDesign::OriginalText() const
{
  return FUserInfo_GeneralDesign ? CrLfLineBreaks(FUserInfo_GeneralDesign->OriginalDDL) : QString();
}

TCCConnType TAIAssistantQueryPanel_GeneralDesign::ServerConnType() const
{
  return FUserInfo_GeneralDesign ? FUserInfo_GeneralDesign->ServerConnType : ccUnknown;
}

// Uses the input types cached on the query, so the attachments follow what the action was saved
// with.
TAIQueryInputs TAIAssistantQueryPanel_GeneralDesign::ObtainInputs()
{
  if (!FUserInfo_GeneralDesign || !Query())
    return {};
  return AIQueryInputsOfGeneralDesign(*FUserInfo_GeneralDesign, Query()->FInputTypes_Cache);
}
