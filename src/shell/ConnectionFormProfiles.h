// The connection dialog's settings profiles: the main settings and the further named profiles
// of the connection, one of them active. The pane lists them in a filterable tree, "Main
// Profile" first and the others in natural order; choosing one shows its settings in the
// dialog's pages (the connection's name belongs to the main settings alone). The controller
// owns the pane, its button in the bottom bar and the label over the pages; the dialog places
// them and answers through TConnectionFormProfilesHost. Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QObject>
#include <QString>

class QLabel;
class QModelIndex;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QWidget;
class TCMServer;
class TVTFilterFrame;

// What the profiles ask of the dialog: the connection it edits, its form service, and the
// settings its pages show, written back into them or read from other ones.
class TConnectionFormProfilesHost {
public:
  virtual ~TConnectionFormProfilesHost() = default;
  // The wrapper of the connection's dirty copy; nil or without a handle before the preparation.
  virtual TCMServer* ProfilesServer() const = 0;
  virtual TDeverirHandle ProfilesFormService() const = 0;
  virtual TDeverirHandle ShownSettings() const = 0;
  // Whether the connection is, or is to be added to, a cloud's project.
  virtual bool ProfilesBelongToCloud() const = 0;
  // Points the pages' wrappers at other settings, without touching the controls.
  virtual void BindSettings(TDeverirHandle settings) = 0;
  virtual void LoadControlsFromSettings() = 0;
  virtual void SaveControlsToSettings() = 0;
};

class TConnectionFormProfiles : public QObject {
  Q_OBJECT
public:
  TConnectionFormProfiles(TConnectionFormProfilesHost& host, QObject* parent);

  // The pane of the tree, the bottom bar's button that shows and hides it, and the label of the
  // profile shown.
  QWidget* Pane() const { return FPane; }
  QPushButton* PaneButton() const { return FPaneButton; }
  QLabel* NameLabel() const { return FNameLabel; }
  TVTFilterFrame* Tree() const { return FTree; }
  // One row per profile; each row's data is its settings handle.
  QStandardItemModel* Rows() const { return FModel; }

  // Lists the connection's profiles, the active one current; the pane shows for an edited or
  // copied connection when profiles are supported.
  void Fill(bool supported, bool newConnection);
  TDeverirHandle ActiveSettings() const;
  // The settings of the selected row; nil without one (and while profiles are not supported).
  TDeverirHandle SelectedSettings() const;
  // "Main Profile" for the main settings, else the profile's name.
  QString ProfileName(TDeverirHandle settings) const;
  QString NameLabelText() const;
  void ShowProfile(TDeverirHandle settings);
  // A new profile copied from the main settings or from the one shown; nil and no row when the
  // core library refuses.
  TDeverirHandle NewProfile(bool duplicateShown);
  // Refused names keep the old one.
  bool RenameProfile(TDeverirHandle settings, const QString& name);
  // Removes a profile other than the main settings, without asking. The row above it is
  // selected, or the main settings' row when the active profile goes (the main settings then
  // become active).
  void DeleteProfile(TDeverirHandle settings);
  void SetActiveProfile(TDeverirHandle settings);

signals:
  // Other settings are shown; the connection's own rows are editable only with the main ones.
  void ShownProfileChanged(bool mainShown);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreatePane();
  void ShowContextMenu(const QPoint& at);
  TDeverirHandle MainSettings() const;
  QStandardItem* AddRow(TDeverirHandle settings);
  QModelIndex RowOf(TDeverirHandle settings) const;
  void SelectRow(const QModelIndex& row);
  void UpdateNameLabel();
  // Keeps the active settings and whether the profiles are a cloud's, which every painted row
  // asks; read again whenever the profiles are filled or change.
  void ReadActiveSettings();

  TConnectionFormProfilesHost& FHost;
  QWidget* FPane = nullptr;
  TVTFilterFrame* FTree = nullptr;
  QStandardItemModel* FModel = nullptr;
  QPushButton* FPaneButton = nullptr;
  QLabel* FNameLabel = nullptr;
  bool FFilling = false;
  TDeverirHandle FActive = 0;
  bool FCloud = false;
  // What the last fill was told.
  bool FSupported = false, FNewConnection = true;
};
