// The options dialog's pages that this program builds but keeps out of its category tree:
// Appearance, Tabs, Code Insight, Editor, Records, Format, Auto Recovery and the empty Model
// page. Nobody sees them, yet OK reads them: each control loads its option value, the controls
// keep each other consistent as on a shown page, and reading them back gives the values they
// were loaded with, so OK changes nothing a user could not see.
//
// A stored choice that no item of a list matches leaves the list without a selection; reading
// then keeps the option's value and its stored text.
#pragma once

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "shell/OptionPage.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

class TOptionHiddenPages : public QObject {
  Q_OBJECT
public:
  // Gives the layout of a new page of that code and title; rows are appended to it.
  using TPageMaker = std::function<QVBoxLayout*(TOptionPage page, const QString& title)>;

  TOptionHiddenPages(const TPageMaker& makePage, QWidget* dialog);

  // Every page from the options, or one page (Restore Defaults).
  void Load(const TDeverirOptions& options);
  void LoadPage(TOptionPage page, const TDeverirOptions& options);
  // The pages' values into options; the options whose stored value stays as it is go to kept.
  void Read(TDeverirOptions& options, QSet<const void*>& kept) const;
  bool HasPage(TOptionPage page) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TBinding {
    TOptionPage Page;
    std::function<void(const TDeverirOptions&)> Load;
    std::function<void(TDeverirOptions&, QSet<const void*>&)> Read;
  };

  void SetupAppearancePage(QVBoxLayout* layout);
  void SetupTabsPage(QVBoxLayout* layout);
  void SetupCodeInsightPage(QVBoxLayout* layout);
  void SetupEditorPage(QVBoxLayout* layout);
  void SetupRecordsPage(QVBoxLayout* layout);
  void SetupDisplayFormatPage(QVBoxLayout* layout);
  void SetupAutoRecoveryPage(QVBoxLayout* layout);

  QCheckBox* BindCheck(QVBoxLayout* layout, const char* name, const QString& caption, bool TDeverirOptions::*option,
                       bool visible = true);
  QLineEdit* BindNumber(QVBoxLayout* layout, const char* name, const QString& caption, int32_t TDeverirOptions::*option,
                        std::function<int32_t(const QString&, int32_t)> read);
  QLineEdit* BindText(QVBoxLayout* layout, const char* name, const QString& caption, QString TDeverirOptions::*option,
                      const QString& hint);
  void BindColors(QVBoxLayout* layout, const char* name, const QString& caption, TColor TDeverirOptions::*light,
                  TColor TDeverirOptions::*dark, bool visible = true);
  template <class T>
  QComboBox* BindChoice(QVBoxLayout* layout, const char* name, const QString& caption, T TDeverirOptions::*option,
                        const std::vector<std::pair<QString, int>>& items, bool visible = true);
  void BindRadios(QVBoxLayout* layout, int32_t TDeverirOptions::*option, const std::vector<const char*>& names,
                  const QStringList& captions);
  void BindFont(QVBoxLayout* layout, const char* name, const QString& caption, QFont TDeverirOptions::*option);
  // The widgets follow the check box's state, also right after a load.
  void Follow(QCheckBox* check, const QList<QWidget*>& followers);
  void ShowFormatExample(QLineEdit* edit, const QString& hint);

  TOptionPage FPage{};
  QWidget* FDialog;
  std::vector<TBinding> FBindings;
  QLabel* laExample = nullptr;
  QLabel* laOutput = nullptr;
  // The format edits with their hints (none for the time-zone offset, which shows no example).
  QHash<QLineEdit*, QString> FFormatHints;
};
