// The modal editors of a data source's custom fields whose value is written as a text over its
// fields: the concatenated field ("New Concatenated Field") and the calculated field ("New
// Calculated Field"). The author names the field and writes its body; a preview, computed by the
// core library on the first rows, shows a sample value or why there is none beside the error
// icon. OK commits the working field (CustomFieldEditing.h); the editor closes only when the core
// library takes it.
//
// The data source designer opens them: create, PrepareShow, exec, delete.
//
// Main thread only. The work runs on the editor's serial queue.
#pragma once

#include "datasource/CustomFieldEditorForm.h"

#include <QList>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QStackedWidget;
class QToolButton;
class TCustomFieldTree;
class TCustomFunctionPane;
class TImage;
class TQueryTextEditor;

class TChartsDataSourceCustomExpressionFieldForm : public TCustomFieldEditorForm {
  Q_OBJECT
public:
  // Makes the box the body is written in; the plain text box when none is given.
  using TBodyEditorFactory = std::function<std::unique_ptr<TQueryTextEditor>(QWidget* parent)>;
  // Makes the list of the workspace's parameters in parent, a parameter double-clicked or dragged
  // going into editor; nil (or no factory) leaves the editor without a Parameters tab.
  using TParameterPaneFactory = std::function<QWidget*(QWidget* parent, TQueryTextEditor& editor)>;

  ~TChartsDataSourceCustomExpressionFieldForm() override;

  // Starts editing field of the data source (0: a new field, placed after appendingField and
  // started from dependingFields). The controls stay disabled until the working field is there.
  void PrepareShow(TDeverirHandle workspaceDesignForm, TDeverirHandle dataSource, TDeverirHandle field,
                   const QString& appendingField, const QStringList& dependingFields);
  // Computes the preview of what the editor holds now.
  void UpdatePreview();

  TCustomFieldKind Kind() const { return FKind; }
  TQueryTextEditor* BodyEditor() const { return FBody.get(); }
  // The concatenated field's "Set null if all field values are null or empty"; nil otherwise.
  QCheckBox* NullCheckBox() const { return FSetNull; }
  QLabel* PreviewCaption() const { return FPreviewCaption; }
  QLabel* PreviewValue() const { return FPreviewValue; }
  TImage* ErrorImage() const { return FErrorImage; }
  // The fields the body may use.
  TCustomFieldTree* FieldTree() const { return FFields; }
  // The calculated field's functions; nil for the concatenated field.
  TCustomFunctionPane* FunctionPane() const { return FFunctions; }
  // The workspace's parameters; nil when the editor was given none.
  QWidget* ParameterPane() const { return FParameters; }
  // The side pane's page shown now (the function pane, the field tree or the parameters).
  QWidget* SidePage() const;
  // The side pane's tab that shows page; nil when it has none.
  QToolButton* SideTab(QWidget* page) const;
  // Armed by an edit of the body, unless armed already; its end starts a preview.
  QTimer* PreviewTimer() const { return FTimer; }

  void ApplyTheme() override;

signals:
  // A preview was shown.
  void PreviewShown();
  // The field tree was filled.
  void FieldsShown();

protected:
  TChartsDataSourceCustomExpressionFieldForm(TCustomFieldKind kind, QWidget* owner, const TBodyEditorFactory& bodyEditor,
                                             std::shared_ptr<TCustomFieldCalls> calls,
                                             const TParameterPaneFactory& parameterPane);

private:
  struct TPreview {
    QString Value;
    QString Error;
  };

  void CreateControls(const TBodyEditorFactory& bodyEditor, const TParameterPaneFactory& parameterPane);
  // The side pane: a tab per page (the calculated field's Functions, the Fields, the Parameters)
  // over the pages.
  QWidget* CreateSidePane(QWidget* parent, const TParameterPaneFactory& parameterPane);
  void ShowSidePage(QWidget* page);
  void SetLocalization();
  void SetEditing(bool enabled) override;
  void Opened(TDeverirHandle working) override;
  void ShowPreview(const TPreview& preview);
  // An error in the error colour of the theme.
  void PaintPreviewText();
  void BodyModified();
  void Commit() override;
  // Reads the fields the working field may use on the queue and shows them; with completion
  // they also become the body editor's words.
  void FetchFields(bool completion);

  const TCustomFieldKind FKind;
  TDeverirHandle FEditedField = 0;
  std::unique_ptr<TQueryTextEditor> FBody;
  TCustomFieldTree* FFields = nullptr;
  TCustomFunctionPane* FFunctions = nullptr;
  QStackedWidget* FSideStack = nullptr;
  QWidget* FParameters = nullptr;
  QList<std::pair<QToolButton*, QWidget*>> FSideTabs;
  QCheckBox* FSetNull = nullptr;
  QLabel* FPreviewCaption = nullptr;
  QLabel* FPreviewValue = nullptr;
  TImage* FErrorImage = nullptr;
  bool FPreviewFailed = false;
  QTimer* FTimer = nullptr;
};

class TChartsDataSourceCustomConcatFieldForm final : public TChartsDataSourceCustomExpressionFieldForm {
  Q_OBJECT
public:
  explicit TChartsDataSourceCustomConcatFieldForm(QWidget* owner, const TBodyEditorFactory& bodyEditor = {},
                                                  std::shared_ptr<TCustomFieldCalls> calls = {},
                                                  const TParameterPaneFactory& parameterPane = {});
};

// Escape does not close it: the body editor's completion list takes it.
class TChartsDataSourceCustomCalculatedFieldForm final : public TChartsDataSourceCustomExpressionFieldForm {
  Q_OBJECT
public:
  explicit TChartsDataSourceCustomCalculatedFieldForm(QWidget* owner, const TBodyEditorFactory& bodyEditor = {},
                                                      std::shared_ptr<TCustomFieldCalls> calls = {},
                                                      const TParameterPaneFactory& parameterPane = {});

protected:
  void keyPressEvent(QKeyEvent* event) override;
};
