#include "datasource/ChartsDataSourceQueryForm.h"

#include "core/Localization.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "theme/ThemePalette.h"
#include "widgets/ChartsDesignerHost.h"
#include "widgets/HintPopover.h"
#include "widgets/QueryTextEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// The least width of the query's editor, at 96 dots per inch.
constexpr int MemoLeastWidth = 240;

bool IsQueryNameTaken(const QStringList& taken, const QString& name)
{
  return taken.contains(name, Qt::CaseInsensitive);
}

// The first of "Query", "Query 2", "Query 3" … that no node has.
QString FreeQueryName(const QStringList& taken)
{
  const QString base = Translate(u"Query"_s);
  QString name = base;
  for (int number = 2; IsQueryNameTaken(taken, name); ++number)
    name = u"%1 %2"_s.arg(base).arg(number);
  return name;
}

} // namespace

TChartsDataSourceQueryForm::TChartsDataSourceQueryForm(QWidget* parent, TChartsDesignerHost& host) : QWidget(parent)
{
  setObjectName(u"ChartsDataSourceQueryForm"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FQueryPath = new QLabel(this);
  FQueryPath->setObjectName(u"laQueryPath"_s);
  FQueryPath->setContentsMargins(12, 8, 12, 8);
  layout->addWidget(FQueryPath);
  auto* body = new QSplitter(Qt::Horizontal, this);
  body->setObjectName(u"spParameters"_s);
  body->setChildrenCollapsible(false);
  auto* memo = new QWidget(body);
  memo->setObjectName(u"plMemo"_s);
  // The editor keeps room for a line of a query beside the parameters.
  memo->setMinimumWidth(ScaleValue(this, MemoLeastWidth));
  FEditor = host.CreateQueryTextEditor(memo);
  FEditor->OnTextModified = [this] { UpdateEditingState(true); };
  body->addWidget(memo);
  // The workspace's parameters beside the editor, where the window has them to give: a quarter
  // of the width, the editor taking what the form gains or loses.
  if (QWidget* parameters = host.CreateParameterPane(body, *FEditor)) {
    body->addWidget(parameters);
    body->setStretchFactor(0, 3);
    body->setStretchFactor(1, 1);
    body->setSizes({3 * MemoLeastWidth, MemoLeastWidth});
  }
  layout->addWidget(body, 1);
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(8, 8, 8, 8);
  bottom->addStretch(1);
  FApply = new QPushButton(Translate(u"Save Query"_s), this);
  FApply->setObjectName(u"btApply"_s);
  FApply->setDefault(true);
  FCancel = new QPushButton(this);
  FCancel->setObjectName(u"btCancel"_s);
  bottom->addWidget(FApply);
  bottom->addWidget(FCancel);
  layout->addLayout(bottom);
  connect(FApply, &QPushButton::clicked, this, &TChartsDataSourceQueryForm::ApplyChanges);
  connect(FCancel, &QPushButton::clicked, this, &TChartsDataSourceQueryForm::DiscardChanges);
  UpdateEditingState(false);
}

TChartsDataSourceQueryForm::~TChartsDataSourceQueryForm() = default;

void TChartsDataSourceQueryForm::PrepareShow(const QString& holderPath, TCCConnType connType, TDeverirHandle holder,
                                             const QString& queryName, const QString& sql, const QStringList& takenNames)
{
  FQueryName = queryName;
  FTakenNames = takenNames;
  if (connType != ccUnknown) {
    FEditor->SetScriptLanguage(connType);
    FEditor->SetCompletionScope(holder);
  }
  FEditor->SetText(sql);
  const QString name = queryName.isEmpty() ? Translate(u"Untitled"_s) : queryName;
  FQueryPath->setText(holderPath.isEmpty() ? name : holderPath + u" / "_s + name);
  UpdateEditingState(false);
  FEditor->Widget()->setFocus();
}

void TChartsDataSourceQueryForm::UpdateEditingState(bool editing)
{
  FEditing = editing;
  FApply->setVisible(editing);
  if (editing)
    FCancel->setText(Translate(u"Discard"_s));
  else
    FCancel->setText(FQueryName.isEmpty() && FEditor->Text().isEmpty() ? Translate(u"Cancel"_s) : Translate(u"Back"_s));
}

bool TChartsDataSourceQueryForm::AskNewQueryName(QString& name) const
{
  name = FreeQueryName(FTakenNames);
  do {
    if (WInputSaveName(Translate(u"Query Name"_s), Translate(u"Enter query name"_s), name) != mrOk)
      return false;
    name = name.trimmed();
  } while (name.isEmpty() || IsQueryNameTaken(FTakenNames, name));
  return true;
}

void TChartsDataSourceQueryForm::ApplyChanges()
{
  QString name = FQueryName;
  if (name.isEmpty() && !AskNewQueryName(name))
    return;
  SetBusy(true);
  emit ApplyRequested(name, FEditor->Text());
}

bool TChartsDataSourceQueryForm::DiscardChanges()
{
  if (FEditing && WConfirmWarning(Translate(u"Confirm Discard"_s), Translate(u"Discard"_s),
                                  Translate(u"Are you sure to discard the changes?"_s), true) != mrOk)
    return false;
  FEditing = false;
  emit Closed();
  return true;
}

void TChartsDataSourceQueryForm::SetBusy(bool busy)
{
  for (QWidget* control : std::initializer_list<QWidget*>{FApply, FCancel, FEditor->Widget()})
    control->setEnabled(!busy);
}
