#include "widgets/FilterValuePopup.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/NumberTexts.h"
#include "core/TextRoutines.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString FilterCheckedValuesText(const QStringList& values)
{
  if (values.size() == 1)
    return values.first();
  QStringList items;
  for (const QString& value : values)
    items << QuoteFilterListItem(value);
  return items.join(u", "_s);
}

TFilterValuePopupEditForm::TFilterValuePopupEditForm(QWidget* owner) : TPopupEditCanResizeForm(owner)
{
  auto* editor = new QWidget(this);
  auto* layout = new QVBoxLayout(editor);
  layout->setContentsMargins(8, 8, 8, 0);
  layout->setSpacing(6);
  meValue = new QPlainTextEdit(editor);
  meValue->setObjectName(u"meValue"_s);
  meValue->setTabChangesFocus(true);
  meValue->setMinimumHeight(25);
  cbValueType = new QComboBox(editor);
  cbValueType->setObjectName(u"cbValueType"_s);
  cbValueType->hide();
  laValuePicker = new TLabel(editor);
  laValuePicker->setText(tr("Suggested Values") + u":"_s);
  edSearch = new QLineEdit(editor);
  edSearch->setPlaceholderText(tr("Search"));
  edSearch->setClearButtonEnabled(true);
  vtValuePicker = new QListWidget(editor);
  vtValuePicker->setObjectName(u"vtValuePicker"_s);
  for (QWidget* widget : {static_cast<QWidget*>(laValuePicker), static_cast<QWidget*>(edSearch),
                          static_cast<QWidget*>(vtValuePicker)})
    widget->hide();
  layout->addWidget(meValue, 1);
  layout->addWidget(cbValueType);
  layout->addWidget(laValuePicker);
  layout->addWidget(edSearch);
  layout->addWidget(vtValuePicker, 3);
  AddEditor(editor);
  resize(ScaleValue(this, 300), ScaleValue(this, 120));

  connect(meValue, &QPlainTextEdit::textChanged, this, &TFilterValuePopupEditForm::ValueTyped);
  connect(vtValuePicker, &QListWidget::itemChanged, this, &TFilterValuePopupEditForm::SampleChecked);
  connect(vtValuePicker, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    item->setCheckState(Qt::Checked);
    Accept();
  });
  connect(edSearch, &QLineEdit::textChanged, this, &TFilterValuePopupEditForm::FilterSamples);
  connect(cbValueType, &QComboBox::activated, this, [this] { AutoGuessValueType = false; });
  disconnect(btOK, nullptr, this, nullptr);
  connect(btOK, &QPushButton::clicked, this, &TFilterValuePopupEditForm::Accept);
}

void TFilterValuePopupEditForm::PrepareShow(const QString& fieldName, const QString& value, bool isListValue,
                                            const TFilterChoices& valueTypeList, TCMFilterValueType valueType)
{
  FUpdating = true;
  meValue->setPlainText(value);
  meValue->selectAll();
  FUpdating = false;
  cbValueType->clear();
  for (const TFilterChoice& choice : valueTypeList)
    cbValueType->addItem(choice.Text, choice.Code);
  const int typeIndex = cbValueType->findData(int(valueType));
  cbValueType->setCurrentIndex(typeIndex >= 0 ? typeIndex : (cbValueType->count() > 0 ? 0 : -1));
  cbValueType->setVisible(ConnType == ccMONGODB);
  if (!SampleValueFetch)
    return;
  for (QWidget* widget : {static_cast<QWidget*>(laValuePicker), static_cast<QWidget*>(edSearch),
                          static_cast<QWidget*>(vtValuePicker)})
    widget->show();
  resize(width(), std::max(height(), ScaleValue(this, 330)));
  vtValuePicker->addItem(tr("Loading") + u"..."_s);
  vtValuePicker->setEnabled(false);
  // The fetch was made on this thread from what the host gathered; only it runs on the worker.
  const std::function<QStringList()> fetch = SampleValueFetch;
  const QPointer<TFilterValuePopupEditForm> self(this);
  const uint32_t formID = FormID();
  Q_UNUSED(fieldName);
  DeverirThreadCenter->StartThread([self, formID, fetch, isListValue] {
    QStringList samples;
    try {
      samples = fetch();
    } catch (...) {
      samples.clear();
    }
    DeverirThreadCenter->Queue([self, formID, samples, isListValue] {
      if (self && IsFormIDAlive(formID))
        self->ShowSampleValues(samples, isListValue);
    });
  });
}

void TFilterValuePopupEditForm::ShowSampleValues(const QStringList& samples, bool isListValue)
{
  FSampleValuesLoaded = true;
  FUpdating = true;
  vtValuePicker->clear();
  const QString text = meValue->toPlainText();
  QStringList current;
  if (isListValue)
    current = SplitQuotedValueList(text, u","_s);
  else if (!text.isEmpty())
    current = {text};
  const bool numbers = EditType == fetNumber || ChosenValueType() == fvtNumber;
  int found = 0;
  for (const QString& sample : samples) {
    auto* item = new QListWidgetItem(numbers ? LocalizeNumberText(sample) : sample, vtValuePicker);
    const bool checked = current.contains(item->text());
    found += checked;
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  // A typed value that is no sample keeps the list out of the way: it stays as typed.
  const bool enabled = !samples.isEmpty() && (current.isEmpty() || found == current.size());
  vtValuePicker->setEnabled(enabled);
  laValuePicker->setEnabled(enabled);
  if (!enabled)
    for (int i = 0; i < vtValuePicker->count(); ++i)
      vtValuePicker->item(i)->setCheckState(Qt::Unchecked);
  FValueGeneratedByValuePicker = enabled && !current.isEmpty();
  FUpdating = false;
}

void TFilterValuePopupEditForm::SampleChecked(QListWidgetItem* item)
{
  if (FUpdating)
    return;
  FUpdating = true;
  QStringList values;
  for (int i = 0; i < vtValuePicker->count(); ++i) {
    QListWidgetItem* other = vtValuePicker->item(i);
    if (!AllowMultipleSelection && other != item && item->checkState() == Qt::Checked)
      other->setCheckState(Qt::Unchecked);
    if (other->checkState() == Qt::Checked)
      values << other->text();
  }
  meValue->setPlainText(FilterCheckedValuesText(values));
  FValueGeneratedByValuePicker = true;
  FUpdating = false;
}

void TFilterValuePopupEditForm::ValueTyped()
{
  if (FUpdating)
    return;
  FValueGeneratedByValuePicker = false;
  if (!vtValuePicker->isVisible() || !FSampleValuesLoaded)
    return;
  const bool enabled = meValue->toPlainText().isEmpty();
  vtValuePicker->setEnabled(enabled);
  laValuePicker->setEnabled(enabled);
  if (!enabled) {
    FUpdating = true;
    for (int i = 0; i < vtValuePicker->count(); ++i)
      vtValuePicker->item(i)->setCheckState(Qt::Unchecked);
    FUpdating = false;
  }
}

void TFilterValuePopupEditForm::FilterSamples(const QString& text)
{
  for (int i = 0; i < vtValuePicker->count(); ++i) {
    QListWidgetItem* item = vtValuePicker->item(i);
    item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
  }
}

TCMFilterValueType TFilterValuePopupEditForm::ChosenValueType() const
{
  return cbValueType->currentIndex() < 0 ? fvtString : TCMFilterValueType(cbValueType->currentData().toInt());
}

void TFilterValuePopupEditForm::Accept()
{
  TFilterPopupEditValueContent content = fvcCustomized;
  if (FValueGeneratedByValuePicker) {
    int checked = 0;
    for (int i = 0; i < vtValuePicker->count(); ++i)
      checked += vtValuePicker->item(i)->checkState() == Qt::Checked;
    content = checked == 0 ? fvcEmpty : checked == 1 ? fvcSingle : fvcList;
  }
  if (!ValueEditEvent || ValueEditEvent(meValue->toPlainText(), ChosenValueType(), content))
    close();
}
