// The Ask-AI pieces of an object designer: the page that edits an AI Action of the designers
// (its request, the schema that goes with it, suggested instructions; the answer is always code,
// and the object's server, definition and whether it is new always go with it), and the panel
// that shows the suggested definition beside the object's original one or alone. Apply hands
// the suggestion to the designer, which reviews it before any save.
#pragma once

#include "ai/AIAssistantQueryDesign_SQLEditor.h"

class TAIAssistantQueryDesignForm_GeneralDesign : public TAIAssistantQueryDesignForm_SQLEditor {
  Q_OBJECT
public:
  explicit TAIAssistantQueryDesignForm_GeneralDesign(QWidget* owner = nullptr);

  static QString ObtainGeneralDesignAttachTypeDescription(TCMAIAssistantQueryInputType type);

protected:
  void UpdateCustomQuery() override;
  void UserInfoChanged() override;
  void PresetInputTypes() override;
  void AdjustAttachButtons() override;
  QString AttachTypeDescription(TCMAIAssistantQueryInputType type) const override
  {
    return ObtainGeneralDesignAttachTypeDescription(type);
  }
  bool NeedRequestSuggestion() override { return true; }
  QString ObtainTitle() override;
  QStringList ObtainOptionsList() override;

private:
  TAIAssistantQueryUserInfo_GeneralDesign* FUserInfo_GeneralDesign = nullptr;
};

class TAIAssistantQueryPanel_GeneralDesign : public TAIAssistantQueryPanel_SQLEditor {
  Q_OBJECT
public:
  explicit TAIAssistantQueryPanel_GeneralDesign(QWidget* parent = nullptr);

protected:
  QString OriginalText() const override;
  TCCConnType ServerConnType() const override;
  bool OffersChatText() const override { return false; }
  TAIQueryInputs ObtainInputs() override;
  void UserInfoChanged() override;

private:
  TAIAssistantQueryUserInfo_GeneralDesign* FUserInfo_GeneralDesign = nullptr;
};
