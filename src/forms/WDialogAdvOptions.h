// The tree of advanced options that a confirmation box shows under its message: check boxes,
// radio buttons, labels and group boxes, nested under the option they depend on.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class TWDialogAdvOption;

// The kind of control the box builds for an option; None makes a pure grouping node, whose
// check-box children exclude one another.
enum class TWDialogAdvControlClass { None, Label, CheckBox, RadioButton, GroupBox };

// One level of the tree. The caller owns the top level; every option owns its children.
class TWDialogAdvOptions {
public:
  explicit TWDialogAdvOptions(TWDialogAdvOption* parent = nullptr);
  ~TWDialogAdvOptions();
  TWDialogAdvOptions(const TWDialogAdvOptions&) = delete;
  TWDialogAdvOptions& operator=(const TWDialogAdvOptions&) = delete;

  // A grouping node: no caption, no control.
  TWDialogAdvOption* Add();
  // A check box.
  TWDialogAdvOption* Add(const QString& caption, bool defaultValue);
  TWDialogAdvOption* Add(const QString& caption, TWDialogAdvControlClass controlClass, bool defaultValue);

  int Count() const { return static_cast<int>(FItems.size()); }
  TWDialogAdvOption* GetItem(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  // The option that owns this level; nil for the top level.
  TWDialogAdvOption* Parent() const { return FParent; }

  // When not empty, the box shows a check box with this text that must be ticked before OK
  // is enabled.
  const QString& ConfirmCaption() const { return FConfirmCaption; }
  void SetConfirmCaption(const QString& caption) { FConfirmCaption = caption; }

private:
  QString FConfirmCaption;
  TWDialogAdvOption* FParent;
  std::vector<std::unique_ptr<TWDialogAdvOption>> FItems;
};

class TWDialogAdvOption {
public:
  TWDialogAdvOption(TWDialogAdvOptions* collection, const QString& caption, TWDialogAdvControlClass controlClass,
                    bool defaultValue);

  const QString& Caption() const { return FCaption; }
  bool Default() const { return FDefault; }
  TWDialogAdvControlClass ControlClass() const { return FControlClass; }
  TWDialogAdvOptions& Options() const { return *FOptions; }
  TWDialogAdvOptions& Collection() const { return *FCollection; }
  // The option this one is nested under; nil at the top level.
  TWDialogAdvOption* Parent() const { return FCollection->Parent(); }

  // The ticked state of the option's check box or radio button when the box closed.
  bool Result() const { return FResult; }
  void SetResult(bool result) { FResult = result; }

  // The control built for the option while its box is open; nil before and after.
  QWidget* Control() const { return FControl; }
  void SetControl(QWidget* control) { FControl = control; }

private:
  TWDialogAdvOptions* FCollection;
  QString FCaption;
  bool FDefault;
  bool FResult = false;
  QPointer<QWidget> FControl;
  TWDialogAdvControlClass FControlClass;
  std::unique_ptr<TWDialogAdvOptions> FOptions;
};
