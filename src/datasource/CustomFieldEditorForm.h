// The base of the custom-field editors: the working field's session (CustomFieldEditing.h), the
// button bar with OK and Cancel, opening without a working field, and the commit that closes the
// editor once the core library takes the field. Each editor says which controls it enables,
// what it loads and what it writes on OK.
//
// Main thread only. The work runs on the editor's serial queue.
#pragma once

#include "datasource/CustomFieldEditing.h"
#include "forms/BaseForm.h"

#include <QVariant>

#include <functional>
#include <memory>

class QGridLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TImage;

class TCustomFieldEditorForm : public TBaseForm {
  Q_OBJECT
public:
  // Discards a working field still held, after the work queued before.
  ~TCustomFieldEditorForm() override;

  TDeverirHandle WorkingField() const { return FSession ? FSession->Working() : 0; }
  QLineEdit* NameEdit() const { return FName; }
  QPushButton* OKButton() const { return FOK; }
  QPushButton* CancelButton() const { return FCancel; }

  void ApplyTheme() override;

  // Whether the box's last item is the current one (where an editor lists a source it lost).
  static bool LastItemSelected(const QComboBox* box);
  // Lists a source the data source lost last in the box, in red, and selects it.
  static void AddLostItem(QComboBox* box, const QString& text, const QVariant& data = {});

signals:
  // The working field was loaded into the controls (or none came).
  void Loaded();
  // The core library answered OK.
  void CommitAnswered(bool taken);

protected:
  // calls: the core library's calls; nil for the real ones.
  TCustomFieldEditorForm(QWidget* owner, std::shared_ptr<TCustomFieldCalls> calls);

  // Ends layout with the separator and the OK and Cancel bar; OK commits, Cancel rejects.
  void AddButtonBar(QVBoxLayout* layout, const QString& separatorName, int height);
  // The hidden warning image beside a control whose value cannot stand, in parent.
  TImage* MakeErrorImage(QWidget* parent, const QString& name);
  // The grid of captions and controls in parent: the captions' column at least 144 (scaled) wide,
  // the controls' column taking the rest; bottom is its lower margin (scaled).
  QGridLayout* MakeSettingsGrid(QWidget* parent, int bottom) const;
  // A caption of that grid, named, its text set by the editor's localisation.
  static QLabel* MakeCaption(QWidget* parent, const QString& name);
  // Starts a session on the data source, disables the editor and obtains the working field (a
  // copy of field, or a new one of the kind); Opened gets it.
  void OpenWorkingField(TDeverirHandle workspaceDesignForm, TDeverirHandle dataSource, TCustomFieldKind kind,
                        TDeverirHandle field, const QString& appending, const QStringList& depending);
  // Without a working field the editor is enabled with OK off, Loaded goes out and the answer is
  // true: nothing can be loaded, previewed or committed.
  bool OpenedWithoutField(TDeverirHandle working);
  bool HoldsWorkingField() const { return FSession && FSession->Working(); }
  // The name edit takes the focus with its text selected, when it is enabled.
  void FocusNameEdit();
  // The end of every load: the name edit takes the focus and Loaded goes out.
  void EndLoad();
  // Disables the editor, writes with write and commits on the queue; the answer enables it again
  // and closes it when the field was taken.
  void CommitWith(std::function<void(TDeverirHandle)> write);

  virtual void SetEditing(bool enabled) = 0;
  virtual void Opened(TDeverirHandle working) = 0;
  virtual void Commit() = 0;

  const std::shared_ptr<TCustomFieldCalls> FCalls;
  std::unique_ptr<TCustomFieldSession> FSession;
  QLineEdit* FName = nullptr;
  QWidget* FSeparator = nullptr;
  QWidget* FBottom = nullptr;
  QPushButton* FOK = nullptr;
  QPushButton* FCancel = nullptr;
};
