// The identifier panel of a script editor: the tables, views and (PostgreSQL) materialized views
// of one schema, each expanding to its fields, over a search box that is always shown. A double
// click inserts the node's identifier, quoted for the connection and qualified by its table, into
// the attached editor; dragging a node carries the same text. The context menu switches table
// comments, field types and field comments, which the user's settings keep.
//
// Lists load on workers of the thread center and come back through Queue; a result for a host
// form that is gone, or for a schema no longer shown, is dropped. The core library's report that
// a schema's list is cached ("SchemaObjectListCached") releases a worker's wait; a fetch that
// returns has its list cached too.
//
// Main thread only, but OnSchemaObjectListCached, which runs on the posting thread.
#pragma once

#include "engine/CCConnType.h"
#include "model/NotificationHandlers.h"

#include "DeverirAbi.h"

#include <QFrame>
#include <QPoint>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStandardItemModel;
class TCMServer;
class TCustomDropSource;
class TPanel;
class TVTFilterFrame;

// The editor that takes identifiers.
class IIdentifierEditor {
public:
  virtual ~IIdentifierEditor() = default;
  // An identifier goes in only while this widget is enabled and can take the focus.
  virtual QWidget* EditorWidget() = 0;
  virtual void InsertAtCaret(const QString& text) = 0;
};

class TColumnListFrame : public QFrame, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TColumnListFrame)
public:
  // What a node of the tree holds.
  enum TNodeKind { nkObject, nkPlaceholder, nkName };
  static constexpr int NodeKindRole = Qt::UserRole + 1;
  static constexpr int NodeHandleRole = Qt::UserRole + 2;

  explicit TColumnListFrame(QWidget* owner = nullptr);
  ~TColumnListFrame() override;

  void PrepareShow();
  // Shows the schema's identifiers; nothing to list without both, or for a Redis connection.
  void UpdateColumnListFrame(TCMServer* server, TDeverirHandle schemaHandle);

  uint32_t OwnerFormID = 0;
  IIdentifierEditor* EEMemo = nullptr;

  TPanel* plColumnList;
  TVTFilterFrame* vtColumnList;
  QLabel* plEmpty;
  QMenu* FPopupMenu;
  QAction* FShowTableCommentMenuItem;
  QAction* FShowFieldTypeMenuItem;
  QAction* FShowFieldCommentMenuItem;

  QStandardItemModel* Model() const { return FModel; }
  // The node's identifier, after its table's when its parent is one; empty for a placeholder.
  QString ObtainNodeIdentifier(const QModelIndex& node) const;
  // What follows a node's name: its field type and its comment as the menu asks.
  QString NodeDetails(const QModelIndex& node) const;
  void VtreeDblClick();

  void OnSchemaObjectListCached(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                void* uiUserInfo);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TListEvents;

  void ShowSchema();
  void ShowSchemaObjects(const QList<std::pair<QString, int64_t>>& objects);
  void VTreeExpanded(const QModelIndex& node);
  void ShowFields(const QModelIndex& node, const QList<std::pair<QString, int64_t>>& fields, bool wrappers);
  void ShowEmpty(const QString& caption);
  void MenuItemClick(QAction* item, const QString& valueName);

  QStandardItemModel* FModel;
  TCMServer* FCMServer = nullptr;
  TCCConnType FConnType = ccUnknown;
  TDeverirHandle FCMSchemaHandle = 0;
  std::shared_ptr<TListEvents> FEvents;
  std::unique_ptr<TCustomDropSource> FDropSource;
  bool FExpanding = false;
  bool IsNodeArea = false;
  QPoint FVtColumnListVTreeDragPoint{-1, -1};
};
