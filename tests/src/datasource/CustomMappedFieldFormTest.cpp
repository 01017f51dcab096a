// The mapped field editor over the sample workspace's "Orders" data source (its stored field
// "Order Size" maps quantities by ranges), with its rules grid, the mapping rule dialog and the
// source values popup: the texts rules show, how Add continues the last rule, what OK writes
// and Cancel discards (recorded around the core library's real calls), and a NULL kept as a flag.
#include "datasource/CustomMappedFieldForm.h"
#include "datasource/CustomMappedRuleForm.h"
#include "datasource/CustomMappedRulesModel.h"
#include "datasource/CustomMappedValuesPopup.h"
#include "datasource/CustomMappingBounds.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMObject.h"

#include "CustomFieldEditorFixture.h"
#include "support/ModalDialogs.h"
#include "support/ThemePictures.h"
#include "theme/ThemePalette.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

TEST(CustomMappingRuleTexts, RangesSetsAndMethodNames)
{
  struct TCase {
    int32_t Method;
    QStringList Values;
    bool Lower, Upper;
    QString Text;
  };
  const TCase cases[] = {
    {MappingRange, {u"10"_s, u"20"_s}, true, false, u"10 <= Value < 20"_s},
    {MappingRange, {u"10"_s, u"20"_s}, false, true, u"10 < Value <= 20"_s},
    {MappingRange, {u"10"_s, {}}, false, false, u"Value > 10"_s},
    {MappingRange, {u"10"_s, {}}, true, false, u"Value >= 10"_s},
    {MappingRange, {{}, u"20"_s}, false, true, u"Value <= 20"_s},
    {MappingRange, {{}, u"20"_s}, false, false, u"Value < 20"_s},
    {MappingRange, {}, true, true, u""_s},
    {MappingManyToOne, {u"a"_s, u"b"_s, u"c"_s}, false, false, u"a, b, c"_s},
    {MappingManyToOne, {u"a"_s, {}, u"a"_s}, false, false, u"a, , a"_s},
    {MappingOneToOne, {}, false, false, u""_s},
    {MappingOneToOne, {u"x"_s, u"y"_s}, false, false, u"x"_s},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MappingSourceValuesText(c.Method, c.Values, c.Lower, c.Upper), c.Text) << c.Text.toStdString();

  const std::pair<const char16_t*, int32_t> names[] = {
    {u"One-to-One", 0}, {u"many-to-one", 1}, {u"RANGE", 2}, {u"Ranges", 0}, {u"", 0}};
  for (const auto& [text, method] : names)
    EXPECT_EQ(MappingMethodFromText(QString::fromUtf16(text)), method) << QString::fromUtf16(text).toStdString();
}

// A row keeps its list whatever its method shows; a NULL mapped value is a flag, and a text
// "(NULL)" stays a text.
TEST(CustomMappedRulesModel, ARowKeepsItsValuesAcrossMethodsAndNullIsAFlag)
{
  TMappedRulesModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.Append({MappingManyToOne, {u"a"_s, u"b"_s}, false, false, u"AB"_s, false});
  const QModelIndex method = model.index(0, TMappedRulesModel::ColumnMappingMethod);
  const QModelIndex values = model.index(0, TMappedRulesModel::ColumnSourceValues);
  const QModelIndex mapped = model.index(0, TMappedRulesModel::ColumnMappedValue);
  EXPECT_FALSE(model.flags(values) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.setData(method, u"One-to-One"_s, Qt::EditRole));
  EXPECT_EQ(values.data().toString(), u"a"_s);
  EXPECT_TRUE(model.flags(values) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.setData(method, u"Many-to-One"_s, Qt::EditRole));
  EXPECT_EQ(values.data().toString(), u"a, b"_s);
  EXPECT_TRUE(model.setData(method, u"nonsense"_s, Qt::EditRole));
  EXPECT_EQ(method.data().toString(), u"One-to-One"_s);
  EXPECT_TRUE(model.setData(values, u"typed"_s, Qt::EditRole));
  EXPECT_EQ(model.Rule(0).SourceValues, QStringList{u"typed"_s});

  EXPECT_TRUE(model.setData(mapped, true, TMappedRulesModel::NullRole));
  EXPECT_TRUE(model.Rule(0).MappedValueIsNull);
  EXPECT_EQ(mapped.data().toString(), u"(NULL)"_s);
  EXPECT_TRUE(model.setData(mapped, u"(NULL)"_s, Qt::EditRole));
  EXPECT_FALSE(model.Rule(0).MappedValueIsNull);
  EXPECT_EQ(model.Rule(0).MappedValue, u"(NULL)"_s);

  model.Append({});
  EXPECT_TRUE(model.removeRows(0, 1));
  EXPECT_EQ(model.rowCount(), 1);
}

// The picked values come back in list order with the hidden ones; the menu, Space and Ctrl+A
// work on the selection; Enter in the search box confirms, Esc there only clears the search.
TEST(CustomMappedRuleDialog, ValuesAreCheckedThroughTheSearchAndTheSelection)
{
  TChartsDataSourceCustomMappedFieldAddRuleForm dialog(nullptr);
  dialog.PrepareShow(MappingManyToOne, 7, {u"North"_s, u"South"_s, u"East"_s, u"West"_s, u"(NULL)"_s});
  EXPECT_EQ(dialog.windowTitle(), u"Add Many-to-One Values"_s);
  EXPECT_TRUE(dialog.SourceValues().isEmpty());
  QListWidget* list = dialog.ValueList();
  list->item(1)->setCheckState(Qt::Checked);
  dialog.SearchBox()->setText(u"st"_s);
  EXPECT_TRUE(list->item(1)->isHidden());
  EXPECT_FALSE(list->item(2)->isHidden());
  EXPECT_EQ(dialog.SourceValues(), QStringList{u"South"_s});
  dialog.SetCheckStates(false, true);
  EXPECT_EQ(dialog.SourceValues().size(), 5);

  dialog.SearchBox()->clear();
  dialog.SetCheckStates(false, false);
  list->clearSelection();
  list->item(0)->setCheckState(Qt::Checked);
  list->item(0)->setSelected(true);
  list->item(3)->setSelected(true);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, u" "_s);
  QApplication::sendEvent(list, &press);
  QApplication::sendEvent(list, &release);
  EXPECT_TRUE(dialog.SourceValues().isEmpty());
  QApplication::sendEvent(list, &press);
  QApplication::sendEvent(list, &release);
  EXPECT_EQ(dialog.SourceValues(), (QStringList{u"North"_s, u"West"_s}));

  dialog.SearchBox()->setText(u"North"_s);
  QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QApplication::sendEvent(list, &selectAll);
  EXPECT_EQ(list->selectedItems().size(), 5);

  dialog.SetToNullButton()->setChecked(true);
  EXPECT_TRUE(dialog.MappedValueIsNull());
  EXPECT_FALSE(dialog.MappedValueEdit()->isEnabled());

  dialog.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dialog.SearchBox(), &escape);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.SearchBox()->text().isEmpty());
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(dialog.SearchBox(), &enter);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Browse on a date-time bound splits its text into two pickers; a text that does not read stays
// and says what was expected; a text source has no browse buttons and wider boxes.
TEST(CustomMappedRuleDialog, RangeBoundsReadThroughTheirPickers)
{
  struct TCase {
    int32_t Type;
    QString Text;
    bool Pickers;
    QString Bound;
  };
  const TCase cases[] = {
    {12, u"2024-01-31 08:30:00"_s, true, u"2024-01-31 08:30:00"_s},
    {9, u"2024-01-31"_s, true, u"2024-01-31"_s},
    {10, u"08:30:00"_s, true, u"08:30:00"_s},
    {9, u"31/01/2024"_s, false, u"31/01/2024"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    TChartsDataSourceCustomMappedFieldAddRuleForm dialog(nullptr);
    dialog.PrepareShow(MappingRange, c.Type, {});
    dialog.show();
    TMappingBoundsPanel* bounds = dialog.Bounds();
    EXPECT_TRUE(bounds->Browse(TMappingBoundsPanel::LowerBound)->isVisible());
    bounds->Edit(TMappingBoundsPanel::LowerBound)->setText(c.Text);
    bounds->InclusiveBox(TMappingBoundsPanel::LowerBound)->click();
    bounds->Browse(TMappingBoundsPanel::LowerBound)->click();
    EXPECT_EQ(bounds->ShowsPickers(TMappingBoundsPanel::LowerBound), c.Pickers);
    EXPECT_EQ(bounds->Error()->isVisible(), !c.Pickers);
    EXPECT_EQ(dialog.SourceValues(), (QStringList{c.Bound, QString()}));
    EXPECT_TRUE(dialog.IncludeLowerBound());
    EXPECT_EQ(bounds->Preview()->text(), u"Value >= "_s + c.Bound);
  }
  TChartsDataSourceCustomMappedFieldAddRuleForm text(nullptr);
  text.PrepareShow(MappingRange, 7, {});
  EXPECT_FALSE(text.Bounds()->Browse(TMappingBoundsPanel::LowerBound)->isVisibleTo(&text));
  EXPECT_EQ(text.Bounds()->Edit(TMappingBoundsPanel::UpperBound)->width(), text.GetScaledValue(217));
}

class CustomMappedFieldForm : public TCustomFieldEditorFixture {
protected:
  // An editor of a new field mapping source, or of the sample's field of that name, once loaded
  // with its source's values.
  std::unique_ptr<TChartsDataSourceCustomMappedFieldForm> Opened(const QString& field, const QString& source = {})
  {
    auto editor = std::make_unique<TChartsDataSourceCustomMappedFieldForm>(nullptr, FCalls);
    QSignalSpy loaded(editor.get(), &TChartsDataSourceCustomMappedFieldForm::Loaded);
    QSignalSpy values(editor.get(), &TChartsDataSourceCustomMappedFieldForm::SampleValuesArrived);
    editor->PrepareShow(Service(), FOrders, field.isEmpty() ? 0 : Field(field), source, false);
    EXPECT_TRUE(WaitUntil([&] { return loaded.count() == 1 && (!values.isEmpty() || editor->WorkingField() == 0); }));
    return editor;
  }

  TDeverirHandle Field(const QString& name) const
  {
    return CCDeverir->chartsWorkspaceFormObtainCustomField(Service(), FOrders, name);
  }

  static bool Commit(TChartsDataSourceCustomMappedFieldForm& editor)
  {
    QSignalSpy answered(&editor, &TChartsDataSourceCustomMappedFieldForm::CommitAnswered);
    editor.OKButton()->click();
    EXPECT_TRUE(WaitUntil([&] { return answered.count() == 1; }));
    return !answered.isEmpty() && answered.first().first().toBool();
  }

  static QStringList Shown(const TChartsDataSourceCustomMappedFieldForm& editor)
  {
    QStringList rows;
    const QAbstractItemModel* model = editor.RulesGrid()->model();
    for (int row = 0; row < model->rowCount(); ++row)
      rows << model->index(row, 0).data().toString() + u" | "_s + model->index(row, 1).data().toString() + u" | "_s +
                model->index(row, 2).data().toString();
    return rows;
  }

  // The rules of a stored field, as the core library keeps them.
  std::vector<TMappingRule> StoredRules(const QString& name)
  {
    TCMChartsDataSourceCustomMappedField field;
    field.setCCHandle(Field(name));
    std::vector<TMappingRule> rules;
    if (!field.CCHandle())
      return rules;
    const TCMReadAccess access(field);
    for (uint32_t i = 0; i < field.RulesCount(); ++i) {
      TCMChartsDataSourceCustomMappedFieldRule rule;
      rule.setCCHandle(field.GetRule(i));
      const TCMReadAccess ruleAccess(rule);
      TMappingRule read{int32_t(rule.MappingMethod()), {}, rule.IncludeLowerBound(), rule.IncludeUpperBound(),
                        rule.MappedValue(), rule.MappedValueIsNull()};
      for (uint32_t v = 0; v < rule.SourceValuesCount(); ++v)
        read.SourceValues << rule.GetSourceValue(v);
      rules.push_back(read);
    }
    return rules;
  }

};

// The stored field shows its rules and its default; Add continues the last range, and after a
// range with no upper bound starts an empty one; with no rules left it starts a One-to-One rule.
TEST_F(CustomMappedFieldForm, AStoredFieldLoadsAndAddContinuesTheLastRule)
{
  auto editor = Opened(u"Order Size"_s);
  EXPECT_EQ(editor->windowTitle(), u"Edit Mapped Field"_s);
  EXPECT_EQ(editor->NameEdit()->text(), u"Order Size"_s);
  EXPECT_EQ(editor->SourceFieldBox()->currentText(), u"quantity"_s);
  EXPECT_EQ(Shown(*editor),
            (QStringList{u"Range | 1 <= Value < 5 | Small"_s, u"Range | 5 <= Value < 15 | Medium"_s}));
  EXPECT_TRUE(editor->NewValueButton()->isChecked());
  EXPECT_EQ(editor->NewValueEdit()->text(), u"Large"_s);
  EXPECT_TRUE(editor->NewValueEdit()->isEnabled());
  ASSERT_FALSE(editor->SourceValuesPickList().isEmpty());
  EXPECT_EQ(editor->SourceValuesPickList().last(), u"(NULL)"_s);
  EXPECT_GT(editor->SourceValuesPickList().size(), 1);

  editor->AddRule();
  EXPECT_EQ(Shown(*editor).last(), u"Range | Value >= 15 | "_s);
  editor->AddRule();
  EXPECT_EQ(Shown(*editor).last(), u"Range |  | "_s);
  for (int row = editor->RulesModel()->rowCount(); row > 0; --row) {
    editor->RulesGrid()->setCurrentIndex(editor->RulesModel()->index(0, 0));
    editor->RemoveRule();
  }
  editor->AddRule();
  EXPECT_EQ(Shown(*editor), QStringList{u"One-to-One |  | "_s});
}

// Remove takes the current rule: it is offered while a rule is current, and not once the last
// rule went or before any was made.
TEST_F(CustomMappedFieldForm, RemoveIsOfferedWhileARuleIsCurrent)
{
  auto editor = Opened({}, u"region"_s);
  ASSERT_EQ(editor->RulesModel()->rowCount(), 0);
  EXPECT_FALSE(editor->RemoveButton()->isEnabled());
  editor->AddRule();
  editor->RulesGrid()->setCurrentIndex(editor->RulesModel()->index(0, 0));
  EXPECT_TRUE(editor->RemoveButton()->isEnabled());
  editor->RemoveButton()->click();
  EXPECT_EQ(editor->RulesModel()->rowCount(), 0);
  EXPECT_FALSE(editor->RemoveButton()->isEnabled());
}

// OK on an unchanged field writes the same rules again; a new field made through the dialog and
// the popup is written as the grid shows it, NULLs as flags; Cancel of a new field discards it.
TEST_F(CustomMappedFieldForm, OKWritesTheGridsRulesAndCancelDiscardsTheNewField)
{
  const std::vector<TMappingRule> before = StoredRules(u"Order Size"_s);
  ASSERT_EQ(before.size(), 2u);
  {
    auto editor = Opened(u"Order Size"_s);
    EXPECT_TRUE(Commit(*editor));
  }
  EXPECT_EQ(StoredRules(u"Order Size"_s), before);

  FCalls = std::make_shared<TRecordingCalls>();
  {
    auto editor = Opened({}, u"region"_s);
    EXPECT_EQ(editor->windowTitle(), u"New Mapped Field"_s);
    const QStringList regions = editor->SourceValuesPickList().mid(0, 3);
    ASSERT_EQ(regions.size(), 3);
    OnModalDialog<TChartsDataSourceCustomMappedFieldAddRuleForm>([&](auto& dialog) {
      for (int i = 0; i < 2; ++i)
        dialog.ValueList()->item(i)->setCheckState(Qt::Checked);
      dialog.MappedValueEdit()->setText(u"First two"_s);
      dialog.OKButton()->click();
    });
    editor->AddValuesAction(MappingOneToOne)->trigger();
    OnModalDialog<TChartsDataSourceCustomMappedFieldAddRuleForm>([&](auto& dialog) {
      dialog.ValueList()->item(2)->setCheckState(Qt::Checked);
      dialog.SetToNullButton()->setChecked(true);
      dialog.OKButton()->click();
    });
    editor->AddValuesAction(MappingManyToOne)->trigger();
    EXPECT_EQ(Shown(*editor), (QStringList{u"One-to-One | "_s + regions[0] + u" | First two"_s,
                                           u"One-to-One | "_s + regions[1] + u" | First two"_s,
                                           u"Many-to-One | "_s + regions[2] + u" | (NULL)"_s}));

    // The popup of the Many-to-One rule: rows a, an empty one and a again come back as they are.
    QPointer<TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm> popup = editor->EditSourceValues(2);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->ValueModel()->rowCount(), 1);
    popup->ValueModel()->item(0)->setText(u"a"_s);
    popup->AddButton()->click();
    popup->AddButton()->click();
    // The new row's cell is open for typing; OK takes what it holds.
    QTableView* values = popup->ValueGrid();
    if (auto* typing = qobject_cast<QComboBox*>(values->indexWidget(values->currentIndex())))
      typing->setEditText(u"a"_s);
    else
      popup->ValueModel()->item(2)->setText(u"a"_s);
    popup->OKButton()->click();
    EXPECT_TRUE(WaitUntil([&] { return popup.isNull(); }));
    EXPECT_EQ(Shown(*editor).last(), u"Many-to-One | a, , a | (NULL)"_s);
    EXPECT_EQ(editor->EditSourceValues(0), nullptr);

    editor->NameEdit()->setText(u"Region Group"_s);
    editor->SetToNullButton()->setChecked(true);
    EXPECT_TRUE(Commit(*editor));
  }
  DeverirThreadCenter->WaitThreadsTerminate();
  EXPECT_EQ(FCalls->Updates, 1);
  EXPECT_EQ(FCalls->Cancels, 0);
  const std::vector<TMappingRule> rules = StoredRules(u"Region Group"_s);
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[2].SourceValues, (QStringList{u"a"_s, u""_s, u"a"_s}));
  EXPECT_TRUE(rules[2].MappedValueIsNull);
  EXPECT_FALSE(rules[0].MappedValueIsNull);
  {
    TCMChartsDataSourceCustomMappedField stored;
    stored.setCCHandle(Field(u"Region Group"_s));
    const TCMReadAccess access(stored);
    EXPECT_TRUE(stored.UseCustomDefaultValue());
    EXPECT_TRUE(stored.IsCustomDefaultValueNull());
  }

  FCalls = std::make_shared<TRecordingCalls>();
  {
    auto editor = Opened({}, u"region"_s);
    editor->SourceFieldBox()->setCurrentText(u"country"_s);
  }
  // The discard waits on the editor's queue behind the source's write.
  EXPECT_TRUE(WaitUntil([&] { return FCalls->Cancels == 1; }));
  EXPECT_EQ(FCalls->Adds, 1);
  EXPECT_EQ(FCalls->Updates, 0);
  EXPECT_EQ(FCalls->Cancels, 1);
  EXPECT_EQ(Field(u"Mapped Field"_s), 0u);
}

// A range rule's popup edits the bounds: a lower bound of 1, included, and no upper bound.
TEST_F(CustomMappedFieldForm, ThePopupOfARangeRuleEditsItsBounds)
{
  auto editor = Opened(u"Order Size"_s);
  QPointer<TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm> popup = editor->EditSourceValues(0);
  ASSERT_TRUE(popup);
  TMappingBoundsPanel* bounds = popup->Bounds();
  EXPECT_EQ(bounds->Edit(TMappingBoundsPanel::LowerBound)->text(), u"1"_s);
  EXPECT_EQ(bounds->Preview()->text(), u"1 <= Value < 5"_s);
  EXPECT_FALSE(bounds->Browse(TMappingBoundsPanel::LowerBound)->isVisibleTo(popup));
  bounds->Edit(TMappingBoundsPanel::UpperBound)->clear();
  EXPECT_EQ(bounds->Preview()->text(), u"Value >= 1"_s);
  popup->OKButton()->click();
  EXPECT_TRUE(WaitUntil([&] { return popup.isNull(); }));
  EXPECT_EQ(Shown(*editor).first(), u"Range | Value >= 1 | Small"_s);

  // Cancel leaves the rule as it was.
  popup = editor->EditSourceValues(1);
  ASSERT_TRUE(popup);
  popup->Bounds()->Edit(TMappingBoundsPanel::LowerBound)->setText(u"7"_s);
  popup->CancelButton()->click();
  EXPECT_TRUE(WaitUntil([&] { return popup.isNull(); }));
  EXPECT_EQ(Shown(*editor)[1], u"Range | 5 <= Value < 15 | Medium"_s);
}

// The editor and the dialog in both themes: the bottom strip takes the theme's colour.
TEST_F(CustomMappedFieldForm, PicturesInBothThemesShowTheStripInTheThemesColours)
{
  auto editor = Opened(u"Order Size"_s);
  editor->show();
  TChartsDataSourceCustomMappedFieldAddRuleForm dialog(nullptr);
  dialog.PrepareShow(MappingRange, 12, {});
  dialog.show();
  for (QWidget* form : std::initializer_list<QWidget*>{editor.get(), &dialog}) {
    SCOPED_TRACE(form->objectName().toStdString());
    const auto pictures = ShootInBothThemes(form, u"custom-fields"_s, form->objectName());
    const QWidget* bottom = form->findChild<QPushButton*>(u"btOK"_s)->parentWidget();
    const QPoint strip = bottom->mapTo(form, QPoint(4, bottom->height() / 2));
    for (const bool dark : {false, true}) {
      const QImage& picture = pictures[dark];
      ASSERT_FALSE(picture.isNull());
      EXPECT_EQ(picture.pixelColor(strip * picture.devicePixelRatio()).rgb(),
                ThemeQColor(TThemeColor::Form, dark ? themeDark : themeWindows).rgb())
        << (dark ? "dark" : "light");
    }
    EXPECT_NE(pictures[0], pictures[1]);
  }
  // The source values popup of the first range rule.
  QPointer<TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm> popup = editor->EditSourceValues(0);
  ASSERT_TRUE(popup);
  const auto pictures = ShootInBothThemes(popup, u"custom-fields"_s, popup->objectName());
  for (const QImage& picture : pictures)
    EXPECT_FALSE(picture.isNull());
  EXPECT_NE(pictures[0], pictures[1]);
  popup->CancelButton()->click();
}

} // namespace
