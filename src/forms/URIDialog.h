// The URI open dialog: the user pastes an object URI ("deverir://...") and the core library
// resolves and opens it. The dialog does not parse the URI; a URI the core library refuses keeps
// the dialog open (the core library says why), one it takes closes it. A caller may allow only
// URIs of certain features.
//
// Threads: the core library's call runs on a worker with copies of the text and the feature
// names; its answer comes back queued and guarded by the form id.
#pragma once

#include "forms/BaseForm.h"

#include <QSet>

class QLabel;
class QPushButton;
class QWidget;
class TTextHintMemo;

enum TURIFeature { ufNewPrivateCloud };
using TURIFeatures = QSet<TURIFeature>;

class TURIDialogForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TURIDialogForm(QWidget* owner = nullptr);

  void PrepareShow();
  void ApplyTheme() override;

  QString URI() const { return FURI; }
  void SetURI(const QString& value);
  void SetURIFilterFeatures(const TURIFeatures& features) { FFilterFeatures = features; }
  void SetURIUserInfo(void* userInfo) { FUserInfo = userInfo; }
  // The names the core library knows the features by, in a fixed order.
  static QStringList FeatureNames(const TURIFeatures& features);

  QWidget* plDialog;
  QLabel* laDescription;
  QPushButton* btOK;
  QPushButton* btCancel;
  QWidget* plURIMemo;
  TTextHintMemo* meURI;

private:
  void btOKClick();
  void meURIChange();

  QString FURI;
  TURIFeatures FFilterFeatures;
  void* FUserInfo = nullptr;
};

// Shows the dialog modally over owner and frees it afterwards.
void ShowURIDialog(QWidget* owner, const QString& caption, const QString& description,
                   const TURIFeatures& filterFeatures, const QString& uri);
