// The dialog in which the user picks open tabs to attach to a chat: every offered tab whose form
// describes itself with a form service, each with a check box; the tabs already attached stand
// checked and cannot be unchecked.
#pragma once

#include "forms/BaseForm.h"

#include <QList>

class QPushButton;
class QStandardItemModel;
class TVTFilterFrame;

class TAIAssistantAttachFormsDialog : public TBaseForm {
  Q_OBJECT
public:
  explicit TAIAssistantAttachFormsDialog(QWidget* owner);

  // The forms already attached, filled by the caller before PrepareShow.
  QList<TBaseForm*>& AttachedForms() { return FAttachedForms; }
  // Lists the offered tabs (the host's open tabs, the first one of its window left out by the host).
  void PrepareShow(const QList<TBaseForm*>& openTabs);
  // The checked forms in list order, the already attached ones among them.
  QList<TBaseForm*> NewAttachForms() const;

  TVTFilterFrame* FormTree() const { return FTree; }
  QStandardItemModel* Model() const { return FModel; }
  QPushButton* AttachButton() const { return FAttach; }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void UpdateControls();

  QList<TBaseForm*> FAttachedForms;
  TVTFilterFrame* FTree = nullptr;
  QStandardItemModel* FModel = nullptr;
  QPushButton* FAttach = nullptr;
  QPushButton* FCancel = nullptr;
};
