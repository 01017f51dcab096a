// The "New Connection" dialog: every connection kind and hosted provider the core library supports
// for the project, as a grid of picture tiles (icon view) or a grouped tree (list view), narrowed
// by kind and vendor filter boxes and a search box, with the last five choices as "Recents".
// Next embeds the connection dialog for the chosen tile (through the editor factory); when that
// dialog saves, the choice goes to the recents and the picker closes with OK, and the caller
// reads the new connection's handle.
//
// The view style and the recents live in the program's settings under "Connection".
//
// Main thread only.
#pragma once

#include "forms/BaseForm.h"
#include "model/NotificationHandlers.h"

#include "DeverirAbi.h"
#include "engine/CCDeverir.h"
#include "model/ConnectionKinds.h"

#include <QPointer>

#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TConnectionButton;
class TConnectionEditor;
class TConnectionEditorFactory;
class TConnectionURIPanel;
class TImageCheckBox;

class TConnectionDialogForm : public TBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TConnectionDialogForm)
public:
  explicit TConnectionDialogForm(TConnectionEditorFactory& editors, QWidget* owner = nullptr);
  ~TConnectionDialogForm() override;

  void SetCMProject(TDeverirHandle project) { FCMProject = project; }
  void SetCMVirtualGroup(TDeverirHandle group) { FCMVirtualGroup = group; }
  // Builds the tiles, filters, recents and tree; once, after the project is set.
  void PrepareShow();
  // The connection the embedded dialog saved; nil before the picker closed with OK.
  TDeverirHandle NewServerHandle() const { return FNewServerHandle; }

  // What tests read and drive.
  const std::vector<TConnectionButton*>& RecentButtons() const { return FButtonListRecents; }
  const std::vector<TConnectionButton*>& BasicButtons() const { return FButtonListBasic; }
  const std::vector<TConnectionButton*>& VendorButtons() const { return FButtonListVendor; }
  const std::vector<TImageCheckBox*>& KindFilters() const { return FFilterListConnType; }
  const std::vector<TImageCheckBox*>& VendorFilters() const { return FFilterListVendor; }
  const std::vector<std::vector<TConnectionButton*>>& ButtonGrid() const { return FButtonGrid; }
  TConnectionButton* SelectedButton() const { return FSelectedButton; }
  TConnectionEditor* ConnectionForm() const { return FConnForm; }
  QTreeWidget* ConnTree() const { return FConnTree; }
  // The caption the empty icon view shows; empty while tiles show.
  QString EmptyCaption() const;
  // Applies a search at once, as the search timer does.
  void Search(const QString& text);
  // A click on a filter box, with or without Ctrl held.
  void ClickFilter(TImageCheckBox* box, bool ctrl);
  void SelectButton(TConnectionButton* button);
  void GoNext();
  void ShowPicker();
  // "New Connection with URI...": the URI panel over the picker; its Apply hands the URI to the
  // core library on a worker, which asks this picker for the connection dialog of a connection URI.
  void ShowURIPanel();
  TConnectionURIPanel* URIPanel() const { return FURIPanel; }
  void ClearRecents();
  void ShowIconView();
  void ShowListView();
  bool IsListView() const;
  QLineEdit* beSearch;
  QPushButton* btNewConnWithURI;
  QPushButton* btBack;
  QPushButton* btNext;
  QPushButton* btCancel;
  QToolButton* btIconView;
  QToolButton* btListView;

  void ApplyTheme() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void BuildLayout();
  void SetLocalization();
  TConnectionButton* CreateConnectionButton(TCCConnType type, int32_t provider, TServiceVendor vendor);
  TImageCheckBox* CreateFilterCheckBox(const QString& caption, const QIcon& image, int tag);
  void BuildBasicButtons();
  void BuildVendorButtons();
  void LoadRecents();
  void SaveRecent(TCCConnType type, int32_t provider);
  void BuildConnTypeFilters();
  void BuildVendorFilters();
  void BuildConnTree();
  void LayoutFilters();
  void LayoutButtons();
  void ApplyFilters(bool refreshFilterBoxes);
  void UpdateFilterVisibility();
  void ClearFilters();
  void SelectTreeNodeOfButton(TConnectionButton* button);
  TConnectionButton* FindButton(TCCConnType type, int32_t provider) const;
  bool IsButtonShown(const TConnectionButton* button) const;
  void MoveSelection(int rowStep, int columnStep);
  // The picker's own keys: arrows on the tiles, Ctrl+F, typing that searches; true when used.
  bool HandleKey(QKeyEvent* event);
  void OpenConnectionForm(TCCConnType type, int32_t provider, const QString& uri = QString(), bool uriIsDeverir = true);
  void HandleURI(const QString& uri);
  void OnRequestOpenConnectionForm(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void ConnectionFormAfterOK();
  void BuildTitleCaption();
  void FitToWorkArea();

  TConnectionEditorFactory& FEditors;
  TDeverirHandle FCMProject = 0;
  TDeverirHandle FCMVirtualGroup = 0;
  TCMAppFeatureConnUseCase FConnUseCase = AppFeatureConnUseCaseNewDeverirConnection;
  TDeverirHandle FNewServerHandle = 0;
  QPointer<TConnectionEditor> FConnForm;
  std::vector<TImageCheckBox*> FFilterListConnType;
  std::vector<TImageCheckBox*> FFilterListVendor;
  std::vector<TConnectionButton*> FButtonListRecents;
  std::vector<TConnectionButton*> FButtonListBasic;
  std::vector<TConnectionButton*> FButtonListVendor;
  std::vector<std::vector<TConnectionButton*>> FButtonGrid;
  TConnectionButton* FSelectedButton = nullptr;
  QString FSearchText;

  QWidget* plMain;
  QWidget* plConnLeft;
  QLabel* laFilterConnType;
  QLabel* laFilterVendor;
  QLabel* laMsgSelectConnType;
  QStackedWidget* FViews;
  QScrollArea* FConnScrollBox;
  QWidget* plConnScrollContent;
  QLabel* laConnRecents;
  QLabel* laConnAll;
  QFrame* plConnSeparator;
  QLabel* laNoItems;
  QTreeWidget* FConnTree;
  QWidget* plEditorHost;
  QTimer* tiSearch;
  TConnectionURIPanel* FURIPanel;
  QMenu* PopupRecents;
};
