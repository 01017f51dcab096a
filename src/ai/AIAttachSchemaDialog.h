// The dialog in which the user picks database schemas, tables and views to attach to a chat, and
// what is sent about their tables (field types, foreign keys, primary keys). It shows the user's
// connections (under the signed-in clouds and their projects, or the local project's at the top)
// and opens connections, databases, schemas and object groups on workers as the user expands
// them; the tree stays usable meanwhile and a loading node turns its picture. MongoDB and Redis
// connections are not offered.
#pragma once

#include "forms/BaseForm.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QSet>

class QCheckBox;
class QLabel;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class QTimer;
class TCMBase;
class TCMContext;
class TCMHolder;
class TVTFilterFrame;

class TAIAssistantAttachSchemaDialog : public TBaseForm {
  Q_OBJECT
public:
  // The order of a node's children: the public cloud first, then the private clouds by name,
  // connections in their own order, projects last in theirs; negative when a comes first.
  static int CompareNodeObjects(TCMBase* a, TCMBase* b);

  TAIAssistantAttachSchemaDialog(QWidget* owner, TCMContext* context);
  ~TAIAssistantAttachSchemaDialog() override;

  // The holder to reveal and select once the tree is filled; nil for none.
  void SetActiveHolder(TCMHolder* holder) { FActiveHolder = holder; }
  // Fills the tree and reads the stored options; the tree takes the focus once the dialog runs.
  void PrepareShow();

  // The checked schemas (whole) and the checked objects of schemas not checked whole, in tree order.
  QList<TCMBase*> SelectedObjects() const;
  bool IncludeFieldTypes() const;
  bool IncludeForeignKeys() const;
  bool IncludePrimaryKeys() const;

  TVTFilterFrame* SchemaTree() const { return FTree; }
  QStandardItemModel* Model() const { return FModel; }
  QPushButton* AttachButton() const { return FAttach; }
  QTabWidget* Pages() const { return FPages; }
  QCheckBox* FieldTypesBox() const { return FFieldTypes; }
  QCheckBox* ForeignKeysBox() const { return FForeignKeys; }
  QCheckBox* PrimaryKeysBox() const { return FPrimaryKeys; }
  // The nodes whose content is being fetched.
  int LoadingCount() const { return int(FLoading.size()); }

  class TModel;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void FillTree();
  QStandardItem* AddHolderNode(QStandardItem* parent, TCMBase* object);
  void AddHolderChildren(QStandardItem* parent, TCMHolder* holder);
  void FillSchemaNode(QStandardItem* node);
  // Starts the node's fetch on a worker, unless it is opened or loading.
  void OpenNode(QStandardItem* node, bool expand);
  void SetNodeChildren(QStandardItem* node, const QList<TCMBase*>& objects, bool expand);
  void StartLoading(QStandardItem* node);
  void StopLoading(QStandardItem* node);
  void AnimateLoading();
  void NodeChanged(QStandardItem* node);
  void CheckDescendants(QStandardItem* node, Qt::CheckState state);
  void UpdateAncestors(QStandardItem* node);
  void UpdateAttachButton();
  void LoadIncludeOptions();
  void SaveIncludeOptions();

  TCMContext* FContext = nullptr;
  TCMHolder* FActiveHolder = nullptr;
  QPersistentModelIndex FActiveHolderNode;
  QSet<QPersistentModelIndex> FLoading;
  QSet<QPersistentModelIndex> FOpened;
  bool FChecking = false;
  int FLoadingFrame = 0;

  QTabWidget* FPages = nullptr;
  TVTFilterFrame* FTree = nullptr;
  QStandardItemModel* FModel = nullptr;
  QCheckBox* FFieldTypes = nullptr;
  QCheckBox* FForeignKeys = nullptr;
  QCheckBox* FPrimaryKeys = nullptr;
  QLabel* FRemark = nullptr;
  QPushButton* FAttach = nullptr;
  QPushButton* FCancel = nullptr;
  QTimer* FLoadingTimer = nullptr;
};
