// The concatenated and calculated field editors over the sample workspace's "Orders" data
// source: the core library's calls in the order the editor makes them (recorded around the real
// ones), the preview against the sample database, its rhythm, the captions, a working field that
// arrives late or not at all, the designer's drop-down, and pictures in both themes.
#include "datasource/ChartsDataSourceDesign.h"
#include "datasource/CustomChangeTypeFieldForm.h"
#include "datasource/CustomExpressionFieldForm.h"
#include "datasource/CustomFieldTree.h"
#include "datasource/CustomFunctionPane.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "forms/VTFilterFrame.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "icons/ImageControl.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMObject.h"
#include "theme/ThemePalette.h"
#include "widgets/QueryTextEditor.h"
#include "dataeditor/DataEditFrame.h"
#include "editor/EEAutoCompleteMemo.h"
#include "grid/DeverirGrid.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsParameterPane.h"
#include "workspace/ChartsParameterTree.h"

#include "CustomFieldEditorFixture.h"
#include "support/EditorLibrarySuite.h"
#include "support/ModalDialogs.h"
#include "support/ThemePictures.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <future>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class CustomExpressionFieldForm : public TCustomFieldEditorFixture {
protected:
  std::unique_ptr<TChartsDataSourceCustomExpressionFieldForm> Editor(TCustomFieldKind kind)
  {
    if (kind == TCustomFieldKind::Concat)
      return std::make_unique<TChartsDataSourceCustomConcatFieldForm>(nullptr, nullptr, FCalls);
    return std::make_unique<TChartsDataSourceCustomCalculatedFieldForm>(nullptr, nullptr, FCalls);
  }

  // An editor of a new field (field 0) or of the sample's field of that name, once loaded.
  std::unique_ptr<TChartsDataSourceCustomExpressionFieldForm> Opened(TCustomFieldKind kind,
                                                                     const QString& field = {})
  {
    auto editor = Editor(kind);
    QSignalSpy loaded(editor.get(), &TChartsDataSourceCustomExpressionFieldForm::Loaded);
    QSignalSpy shown(editor.get(), &TChartsDataSourceCustomExpressionFieldForm::PreviewShown);
    editor->PrepareShow(Service(), FOrders, field.isEmpty() ? 0 : Field(field), u"region"_s, {u"region"_s});
    // Loading previews at once, when there is a working field.
    EXPECT_TRUE(WaitUntil(
      [&] { return loaded.count() == 1 && (!shown.isEmpty() || editor->WorkingField() == 0); }));
    return editor;
  }

  TDeverirHandle Field(const QString& name) const
  {
    return CCDeverir->chartsWorkspaceFormObtainCustomField(Service(), FOrders, name);
  }

  QString CommittedBody(const QString& name) const
  {
    TCMChartsDataSourceCustomCalculatedField field;
    field.setCCHandle(Field(name));
    if (!field.CCHandle())
      return u"(no field)"_s;
    const TCMReadAccess access(field);
    return field.Body();
  }

  // Previews the body and waits until it shows.
  static void Preview(TChartsDataSourceCustomExpressionFieldForm& editor, const QString& body)
  {
    QSignalSpy shown(&editor, &TChartsDataSourceCustomExpressionFieldForm::PreviewShown);
    editor.BodyEditor()->SetText(body);
    editor.UpdatePreview();
    EXPECT_TRUE(WaitUntil([&] { return shown.count() >= 1; })) << body.toStdString();
  }

  static bool Commit(TChartsDataSourceCustomExpressionFieldForm& editor)
  {
    QSignalSpy answered(&editor, &TChartsDataSourceCustomExpressionFieldForm::CommitAnswered);
    editor.OKButton()->click();
    EXPECT_TRUE(WaitUntil([&] { return answered.count() == 1; }));
    return !answered.isEmpty() && answered.first().first().toBool();
  }

};

// How an editor of a new field ends, and the calls the core library then has heard.
TEST_F(CustomExpressionFieldForm, EachWayOfClosingMakesTheCommitsAndDiscardsItShould)
{
  struct TCase {
    const char* Name;
    QString FieldName;        // as typed before OK; empty: OK is not pressed
    bool Taken;               // OK's answer
    int Updates, Cancels;     // calls heard once the editor is gone
    QString Kept;             // a field name looked for afterwards
    bool InDataSource;        // and whether the data source has it
  };
  const TCase cases[] = {
    {"new field, then Cancel", {}, false, 0, 1, u"Calculated Field"_s, false},
    {"OK answered true", u"Region Upper"_s, true, 1, 0, u"Region Upper"_s, true},
    {"OK answered false (a name taken), then Cancel", u"Net Amount"_s, false, 1, 1, u"Calculated Field"_s, false},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    FCalls = std::make_shared<TRecordingCalls>();
    auto editor = Opened(TCustomFieldKind::Calculated);
    ASSERT_NE(editor->WorkingField(), 0u);
    editor->BodyEditor()->SetText(u"UPPER([region])"_s);
    if (!each.FieldName.isEmpty()) {
      editor->NameEdit()->setText(each.FieldName);
      EXPECT_EQ(Commit(*editor), each.Taken);
      // A refused commit leaves the editor open and editable with its working field.
      EXPECT_EQ(editor->result(), each.Taken ? int(QDialog::Accepted) : int(QDialog::Rejected));
      EXPECT_EQ(editor->OKButton()->isEnabled(), true);
      EXPECT_EQ(editor->WorkingField() != 0, !each.Taken);
    }
    editor.reset();
    EXPECT_TRUE(WaitUntil([&] { return FCalls->Cancels == each.Cancels && FCalls->Updates == each.Updates; }));
    EXPECT_EQ(FCalls->Adds, 1);
    EXPECT_EQ(Field(each.Kept) != 0, each.InDataSource);
  }
  // The refused commit left the field whose name it took as it was.
  EXPECT_EQ(CommittedBody(u"Net Amount"_s), u"ROUND([amount] * 0.9, 2)"_s);
}

TEST_F(CustomExpressionFieldForm, ThePreviewShowsTheDatabasesValueOrTheErrorBesideTheIcon)
{
  struct TCase {
    const char* Name;
    TCustomFieldKind Kind;
    QString Body;
    QString HandWritten; // empty: an error whose text holds Error
    QString Error;
  };
  const TCase cases[] = {
    {"concatenation", TCustomFieldKind::Concat, u"[region] & ' / ' & [country]"_s,
     u"SELECT DISTINCT region || ' / ' || country FROM orders"_s, {}},
    {"calculation", TCustomFieldKind::Calculated, u"UPPER([region])"_s, u"SELECT DISTINCT UPPER(region) FROM orders"_s,
     {}},
    {"literal text holding SQL stays a text", TCustomFieldKind::Calculated,
     u"'x''); DROP TABLE orders; --' & [region]"_s,
     u"SELECT DISTINCT 'x''); DROP TABLE orders; --' || region FROM orders"_s, {}},
    {"unknown field", TCustomFieldKind::Calculated, u"UPPER([regoin])"_s, {},
     u"no column 'regoin' in data source 'Orders'"_s},
    {"a function that does not exist", TCustomFieldKind::Calculated, u"UPPR([region])"_s, {},
     u"1:1: unknown function 'UPPR'"_s},
    {"concatenation without &", TCustomFieldKind::Concat, u"[region] ' / '"_s, {}, u"1:"_s},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    auto editor = Opened(each.Kind);
    editor->show();
    Preview(*editor, each.Body);
    const bool failed = each.HandWritten.isEmpty();
    EXPECT_EQ(editor->ErrorImage()->isVisible(), failed);
    EXPECT_EQ(editor->PreviewCaption()->isVisible(), !failed);
    const QString shown = editor->PreviewValue()->text();
    EXPECT_EQ(editor->ErrorImage()->toolTip(), shown);
    EXPECT_EQ(editor->PreviewValue()->toolTip(), shown);
    if (failed)
      EXPECT_TRUE(shown.contains(each.Error)) << shown.toStdString();
    else
      EXPECT_TRUE(HandWrittenColumn(each.HandWritten).contains(shown)) << shown.toStdString();
    // The value text stands beside the icon while it tells an error, under "Preview" otherwise.
    EXPECT_TRUE(WaitUntil([&] {
      return (editor->PreviewValue()->geometry().top() < editor->ErrorImage()->geometry().bottom()) == failed;
    }));
    // A good body after a bad one hides the icon again.
    Preview(*editor, u"[region] & ''"_s);
    EXPECT_FALSE(editor->ErrorImage()->isVisible());
    EXPECT_TRUE(editor->PreviewCaption()->isVisible());
  }
  // The database is untouched by the literal.
  EXPECT_FALSE(HandWrittenColumn(u"SELECT COUNT(*) FROM orders"_s).isEmpty());
}

TEST_F(CustomExpressionFieldForm, TypingArmsOnePreviewPerIntervalAndTheOptionPreviewsAtOnce)
{
  auto editor = Opened(TCustomFieldKind::Concat);
  // The first preview comes right after loading.
  ASSERT_TRUE(WaitUntil([&] { return FCalls->Verifies == 1 && !editor->PreviewValue()->text().isEmpty(); }));
  EXPECT_FALSE(editor->PreviewTimer()->isActive());
  QSignalSpy shown(editor.get(), &TChartsDataSourceCustomExpressionFieldForm::PreviewShown);

  // Edits as the author makes them reach the editor's modification hook.
  for (const QString& text : {u"["_s, u"[r"_s, u"[region]"_s}) {
    editor->BodyEditor()->SetText(text);
    editor->BodyEditor()->OnTextModified();
  }
  EXPECT_TRUE(editor->PreviewTimer()->isActive());
  EXPECT_EQ(editor->PreviewTimer()->interval(), 200);
  EXPECT_EQ(FCalls->Verifies, 1); // nothing before the interval ends
  ASSERT_TRUE(WaitUntil([&] { return FCalls->Verifies == 2 && !shown.isEmpty(); }));
  EXPECT_FALSE(editor->PreviewTimer()->isActive());

  // The option previews without waiting for the timer.
  editor->NullCheckBox()->click();
  EXPECT_FALSE(editor->PreviewTimer()->isActive());
  EXPECT_TRUE(WaitUntil([&] { return FCalls->Verifies == 3; }));
  // Typing the name previews nothing.
  editor->NameEdit()->setText(u"Region only"_s);
  EXPECT_FALSE(editor->PreviewTimer()->isActive());
}

TEST_F(CustomExpressionFieldForm, TheCaptionAndTheControlsFollowTheWorkingField)
{
  struct TCase {
    TCustomFieldKind Kind;
    QString Field; // empty: a new field
    QString Caption, Name, Body;
  };
  const TCase cases[] = {
    {TCustomFieldKind::Concat, {}, u"New Concatenated Field"_s, u"Concatenated Field"_s, u"[region]"_s},
    {TCustomFieldKind::Calculated, {}, u"New Calculated Field"_s, u"Calculated Field"_s, u"[region]"_s},
    {TCustomFieldKind::Concat, u"Region and Country"_s, u"Edit Concatenated Field"_s, u"Region and Country"_s,
     u"[region] & ' / ' & [country]"_s},
    {TCustomFieldKind::Calculated, u"Net Amount"_s, u"Edit Calculated Field"_s, u"Net Amount"_s,
     u"ROUND([amount] * 0.9, 2)"_s},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Caption.toStdString());
    auto editor = Editor(each.Kind);
    QSignalSpy loaded(editor.get(), &TChartsDataSourceCustomExpressionFieldForm::Loaded);
    editor->PrepareShow(Service(), FOrders, each.Field.isEmpty() ? 0 : Field(each.Field), u"region"_s,
                        {u"region"_s});
    // Until the working field is there the caption is empty and nothing can be typed or pressed.
    EXPECT_TRUE(editor->windowTitle().isEmpty());
    EXPECT_FALSE(editor->NameEdit()->isEnabled());
    EXPECT_FALSE(editor->OKButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(editor->windowTitle(), each.Caption);
    EXPECT_EQ(editor->NameEdit()->text(), each.Name);
    EXPECT_EQ(editor->BodyEditor()->Text(), each.Body);
    EXPECT_TRUE(editor->NameEdit()->isEnabled());
    EXPECT_EQ(FCalls->Edits + FCalls->Adds, 1);
    EXPECT_EQ(FCalls->Edits == 1, !each.Field.isEmpty());
    FCalls = std::make_shared<TRecordingCalls>();
  }
}

// A working field that arrives after its editor went away is discarded; one that never comes
// leaves nothing to preview, commit or discard.
TEST_F(CustomExpressionFieldForm, ALateWorkingFieldIsDiscardedAndAMissingOneLeavesOKOff)
{
  std::promise<void> goOn;
  FCalls->AddMayGoOn = goOn.get_future().share();
  auto editor = Editor(TCustomFieldKind::Concat);
  editor->PrepareShow(Service(), FOrders, 0, u"region"_s, {u"region"_s});
  editor.reset();
  goOn.set_value();
  EXPECT_TRUE(WaitUntil([&] { return FCalls->Cancels == 1; }));
  EXPECT_EQ(FCalls->Adds, 1);

  FCalls = std::make_shared<TRecordingCalls>();
  FCalls->NoField = true;
  editor = Opened(TCustomFieldKind::Calculated);
  EXPECT_EQ(editor->WorkingField(), 0u);
  EXPECT_TRUE(editor->NameEdit()->isEnabled());
  EXPECT_FALSE(editor->OKButton()->isEnabled());
  EXPECT_TRUE(editor->CancelButton()->isEnabled());
  // Nothing is queued without a working field.
  editor->UpdatePreview();
  editor->OKButton()->click();
  EXPECT_EQ(FCalls->Verifies + FCalls->Updates, 0);
}

// A preview started just before OK writes its body first: the field commits OK's body.
TEST_F(CustomExpressionFieldForm, APreviewsWriteNeverLandsAfterOKs)
{
  auto editor = Opened(TCustomFieldKind::Calculated);
  editor->NameEdit()->setText(u"Upper Region"_s);
  editor->BodyEditor()->SetText(u"LOWER([region])"_s);
  editor->UpdatePreview();
  editor->UpdatePreview();
  editor->BodyEditor()->SetText(u"UPPER([region])"_s);
  EXPECT_TRUE(Commit(*editor));
  EXPECT_EQ(CommittedBody(u"Upper Region"_s), u"UPPER([region])"_s);
}

TEST_F(CustomExpressionFieldForm, EscapeClosesTheConcatenatedEditorButNotTheCalculatedOne)
{
  for (const auto& [kind, closes] : {std::pair{TCustomFieldKind::Concat, true}, {TCustomFieldKind::Calculated, false}}) {
    auto editor = Opened(kind);
    editor->show();
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_EQ(editor->isVisible(), !closes);
  }
}

// The designer hands the editor the window's script editor for the body.
class CustomExpressionFieldFormInDesigner : public TEditorLibrarySuiteOf<CustomExpressionFieldForm> {};

TEST_F(CustomExpressionFieldFormInDesigner, TheDesignersDropDownOpensTheEditorOfTheKind)
{
  const TDeverirHandle orders = FOrders;
  FWindow->OpenDataSourceObject(orders);
  const int index = FWindow->FindTabIndexOfObject(orders);
  auto* tab = index > 0 ? qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(index)) : nullptr;
  auto* designer = tab ? tab->findChild<TChartsDataSourceDesignForm*>() : nullptr;
  ASSERT_NE(designer, nullptr);
  // The grid may show the page's first rows before the page: the page replaces their model.
  const QSignalSpy pageShown(designer, &TChartsDataSourceDesignForm::PreviewShown);
  QStringList items;
  for (const QAction* action : designer->NewCustomFieldMenu()->actions())
    items << action->text() + (action->isEnabled() ? u""_s : u" (off)"_s);
  EXPECT_EQ(items, (QStringList{u"Type-Changed Field..."_s, u"Concatenated Field..."_s, u"Mapped Field..."_s,
                                u"Custom-Sorted Field..."_s, u"Calculated Field..."_s}));

  // The preview's "region" column and the one after it.
  const QAbstractItemModel* model = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    model = designer->DataEditFrame()->NGrid()->model();
    return pageShown.count() > 0 && model && model->rowCount() > 0;
  }));
  int region = -1;
  for (int column = 0; column < model->columnCount(); ++column)
    if (model->headerData(column, Qt::Horizontal).toString().section(u'\n', 0, 0) == u"region"_s)
      region = column;
  ASSERT_GE(region, 0);
  ASSERT_LT(region + 1, model->columnCount());
  const QString next = model->headerData(region + 1, Qt::Horizontal).toString().section(u'\n', 0, 0);
  TDeverirGrid* grid = designer->DataEditFrame()->NGrid();

  // The new field starts from the columns the preview's selection names.
  struct TCase {
    const char* Name;
    std::function<void()> Select;
    QString Body;
  };
  const TCase cases[] = {
    {"the current column",
     [&] {
       grid->setCurrentIndex(model->index(0, region));
       grid->selectionModel()->clearSelection();
     },
     u"[region]"_s},
    {"a block of cells, left to right",
     [&] {
       grid->setCurrentIndex(model->index(0, region));
       grid->selectionModel()->select(QItemSelection(model->index(0, region), model->index(1, region + 1)),
                                      QItemSelectionModel::ClearAndSelect);
     },
     u"[region] & ["_s + next + u']'},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    each.Select();
    QString caption, body;
    bool parameters = false;
    OnModalDialog<TChartsDataSourceCustomConcatFieldForm>([&](TChartsDataSourceCustomConcatFieldForm& editor) {
      EXPECT_TRUE(WaitUntil([&] { return !editor.windowTitle().isEmpty(); }));
      caption = editor.windowTitle();
      body = editor.BodyEditor()->Text();
      // The window's parameter list, behind its own tab.
      parameters = qobject_cast<TChartsParameterPane*>(editor.ParameterPane()) &&
                   editor.SideTab(editor.ParameterPane()) &&
                   editor.findChild<QToolButton*>(u"imInformationParameters"_s);
      editor.CancelButton()->click();
    });
    designer->NewCustomFieldMenu()->actions().at(1)->trigger();
    EXPECT_EQ(caption, u"New Concatenated Field"_s);
    EXPECT_EQ(body, each.Body);
    EXPECT_TRUE(parameters);
  }

  // A type-changed field converts the current column.
  grid->setCurrentIndex(model->index(0, region));
  QString caption, source;
  OnModalDialog<TChartsDataSourceCustomChangeTypeFieldForm>([&](TChartsDataSourceCustomChangeTypeFieldForm& editor) {
    EXPECT_TRUE(WaitUntil([&] { return editor.OKButton()->isEnabled(); }));
    caption = editor.windowTitle();
    source = editor.SourceFieldBox()->currentText();
    editor.CancelButton()->click();
  });
  designer->NewCustomFieldMenu()->actions().at(0)->trigger();
  EXPECT_EQ(caption, u"New Type-Changed Field"_s);
  EXPECT_EQ(source, u"region"_s);
}

// A preview cell whose custom field cannot convert the row's value says why in its hint; the
// other cells keep theirs.
TEST_F(CustomExpressionFieldFormInDesigner, ACellWhoseFieldCannotBeComputedSaysWhyInItsHint)
{
  // Region names read as numbers: no row converts.
  const TDeverirHandle working =
    CCDeverir->chartsWorkspaceFormAddCustomChangeTypeField(Service(), FOrders, u"region"_s);
  ASSERT_NE(working, 0u);
  {
    TCMChartsDataSourceCustomChangeTypeField field;
    field.setCCHandle(working);
    const TCMReadWriteAccess access(field);
    field.SetFieldDisplayName(u"Region Number"_s);
    field.SetFieldType(ChartsFieldTypeInt);
    field.SetSrcFieldFullDisplayName(u"region"_s);
    field.SetSrcFieldType(ChartsFieldTypeString);
  }
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUpdateCustomField(Service(), FOrders, working));

  FWindow->OpenDataSourceObject(FOrders);
  const int index = FWindow->FindTabIndexOfObject(FOrders);
  auto* tab = index > 0 ? qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(index)) : nullptr;
  auto* designer = tab ? tab->findChild<TChartsDataSourceDesignForm*>() : nullptr;
  ASSERT_NE(designer, nullptr);
  TDeverirGrid* grid = designer->DataEditFrame()->NGrid();
  const auto columnNamed = [&](const QString& name) {
    for (int column = 0; grid->model() && column < grid->model()->columnCount(); ++column)
      if (grid->model()->headerData(column, Qt::Horizontal).toString().section(u'\n', 0, 0) == name)
        return column;
    return -1;
  };
  ASSERT_TRUE(WaitUntil([&] { return columnNamed(u"Region Number"_s) >= 0 && grid->model()->rowCount() > 1; }));
  grid->resize(1600, 600);
  const auto hintAt = [&](int column) {
    static_cast<QAbstractItemView*>(grid)->scrollTo(grid->model()->index(1, column));
    const QPoint pos = grid->visualRect(grid->model()->index(1, column)).center();
    QToolTip::hideText();
    WaitUntil([] { return !QToolTip::isVisible(); });
    QHelpEvent event(QEvent::ToolTip, pos, grid->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(grid->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  const QString region = grid->model()->index(1, columnNamed(u"region"_s)).data().toString();
  ASSERT_FALSE(region.isEmpty());
  EXPECT_EQ(hintAt(columnNamed(u"Region Number"_s)), u"'%1' cannot be converted to a number."_s.arg(region));
  EXPECT_EQ(hintAt(columnNamed(u"region"_s)), QString());
  QToolTip::hideText();
}

// In the workspace window the body is written in the script editor, whose completion lists get
// the functions and the fields, and which selects an inserted function's first argument.
TEST_F(CustomExpressionFieldFormInDesigner, TheScriptEditorCompletesTheFunctionsAndTheFields)
{
  FWindow->OpenDataSourceObject(FOrders);
  const int index = FWindow->FindTabIndexOfObject(FOrders);
  auto* tab = index > 0 ? qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(index)) : nullptr;
  auto* designer = tab ? tab->findChild<TChartsDataSourceDesignForm*>() : nullptr;
  ASSERT_NE(designer, nullptr);
  int64_t functions = -1, fields = -1;
  qsizetype offered = 0;
  QString selected, inserted;
  OnModalDialog<TChartsDataSourceCustomCalculatedFieldForm>([&](TChartsDataSourceCustomCalculatedFieldForm& editor) {
    auto* memo = editor.findChild<TEEAutoCompleteMemo*>();
    EXPECT_NE(memo, nullptr);
    if (memo && WaitUntil([&] {
          return memo->DynamicKeywordCount(EESnippetList) > 0 && memo->DynamicKeywordCount(EEParameterList) > 0;
        })) {
      functions = memo->DynamicKeywordCount(EESnippetList);
      fields = memo->DynamicKeywordCount(EEParameterList);
      offered = editor.FunctionPane()->GroupFunctions(u"All"_s).size();
      // A function from the pane comes with its first argument selected.
      const QStandardItemModel* rows = editor.FunctionPane()->FunctionModel();
      for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->item(row)->text() == u"LEFT(text, count)"_s)
          editor.FunctionPane()->InsertRow(rows->index(row, 0));
      const QByteArray text = memo->GetText();
      selected =
        QString::fromUtf8(text.mid(memo->GetSelectionStart(0), memo->GetSelectionEnd(0) - memo->GetSelectionStart(0)));
      inserted = QString::fromUtf8(text);
    }
    editor.CancelButton()->click();
  });
  designer->NewCustomFieldMenu()->actions().at(4)->trigger();
  EXPECT_EQ(functions, offered);
  EXPECT_GT(fields, 10);
  EXPECT_TRUE(inserted.contains(u"LEFT(text, count)"_s)) << inserted.toStdString();
  EXPECT_EQ(selected, u"text"_s);
}

// The field tree lists what the body may use, grouped by node; a double-click writes the field's
// identifier at the caret, the search box hides other fields, and the order follows the menu.
TEST_F(CustomExpressionFieldForm, TheFieldTreeOffersWhatTheBodyMayUse)
{
  auto editor = Editor(TCustomFieldKind::Calculated);
  QSignalSpy fieldsShown(editor.get(), &TChartsDataSourceCustomExpressionFieldForm::FieldsShown);
  editor->PrepareShow(Service(), FOrders, Field(u"Net Amount"_s), {}, {});
  ASSERT_TRUE(WaitUntil([&] { return fieldsShown.count() == 1; }));
  const QStandardItemModel* model = editor->FieldTree()->Model();
  const auto children = [&](int row) {
    QStringList names;
    for (int child = 0; child < model->item(row)->rowCount(); ++child)
      names << model->item(row)->child(child)->text();
    return names;
  };
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->item(0)->text(), u"orders"_s);
  EXPECT_TRUE(children(0).contains(u"amount"_s));
  // The field edited is left out: it cannot use itself.
  EXPECT_EQ(model->item(1)->text(), u"Custom Fields"_s);
  EXPECT_EQ(children(1), (QStringList{u"Order Size"_s, u"Size Band"_s, u"Region and Country"_s, u"Order Day"_s}));

  // A double-click puts the identifier at the caret, as an edit that arms the preview.
  editor->BodyEditor()->SetText(QString());
  const QModelIndex amount = model->item(0)->child(int(children(0).indexOf(u"amount"_s)))->index();
  emit editor->FieldTree()->FilterFrame()->VTree->doubleClicked(amount);
  EXPECT_EQ(editor->BodyEditor()->Text(), u"[amount]"_s);
  EXPECT_TRUE(editor->PreviewTimer()->isActive());
  // A group does nothing.
  emit editor->FieldTree()->FilterFrame()->VTree->doubleClicked(model->item(1)->index());
  EXPECT_EQ(editor->BodyEditor()->Text(), u"[amount]"_s);

  // The search box hides the fields whose names lack its text, and groups with none.
  TVTFilterFrame* frame = editor->FieldTree()->FilterFrame();
  frame->beTextFilter->setText(u"DAY"_s);
  frame->beTextFilterChange();
  QTreeView* tree = frame->VTree;
  EXPECT_TRUE(tree->isRowHidden(int(children(0).indexOf(u"amount"_s)), model->item(0)->index()));
  EXPECT_FALSE(tree->isRowHidden(3, model->item(1)->index()));
  EXPECT_TRUE(tree->isRowHidden(0, model->item(1)->index()));
  frame->beTextFilter->clear();
  frame->beTextFilterChange();

  // Descending: the node's columns and the custom fields each sorted, the groups kept.
  fieldsShown.clear();
  editor->FieldTree()->Menu()->findChild<QAction*>(u"acColumnsSortByDesc"_s)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return fieldsShown.count() == 1; }));
  EXPECT_EQ(children(1), (QStringList{u"Size Band"_s, u"Region and Country"_s, u"Order Size"_s, u"Order Day"_s}));
  QStringList columns = children(0);
  QStringList sorted = columns;
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) > 0; });
  EXPECT_EQ(columns, sorted);
  editor->FieldTree()->Menu()->findChild<QAction*>(u"acColumnsSortByDefault"_s)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return fieldsShown.count() == 2; }));
}

// The plain body editor, keeping the completion lists it is given.
class TCompletingEditor final : public TQueryTextEditor {
public:
  using TLists = std::map<TQueryCompletionList, std::vector<QList<TQueryCompletionWord>>>;
  TCompletingEditor(QWidget* parent, TLists& lists) : FPlain(CreatePlainQueryTextEditor(parent)), FLists(lists)
  {
    FPlain->OnTextModified = [this] {
      if (OnTextModified)
        OnTextModified();
    };
  }
  QWidget* Widget() const override { return FPlain->Widget(); }
  QString Text() const override { return FPlain->Text(); }
  void SetText(const QString& text) override { FPlain->SetText(text); }
  void SetReadOnly(bool readOnly) override { FPlain->SetReadOnly(readOnly); }
  void InsertAtCaret(const QString& text) override { FPlain->InsertAtCaret(text); }
  void LoadWithPlaceholders(const QString& text, qsizetype caret,
                            const QList<std::pair<qsizetype, qsizetype>>& placeholders) override
  {
    FPlain->LoadWithPlaceholders(text, caret, placeholders);
  }
  void SetPlaceholderText(const QString& text) override { FPlain->SetPlaceholderText(text); }
  void SetCompletionWords(TQueryCompletionList list, const QList<TQueryCompletionWord>& words) override
  {
    FLists[list].push_back(words);
  }

private:
  std::unique_ptr<TQueryTextEditor> FPlain;
  TLists& FLists;
};

// The body editor completes the functions (each inserting its full name with its arguments as
// placeholders) and the fields (each inserting its identifier), set once on loading: another
// order of the fields leaves the words as they are.
TEST_F(CustomExpressionFieldForm, TheBodyEditorCompletesTheFunctionsAndTheFields)
{
  TCompletingEditor::TLists lists;
  TChartsDataSourceCustomCalculatedFieldForm editor(
    nullptr, [&](QWidget* parent) { return std::make_unique<TCompletingEditor>(parent, lists); }, FCalls);
  QSignalSpy fieldsShown(&editor, &TChartsDataSourceCustomExpressionFieldForm::FieldsShown);
  editor.PrepareShow(Service(), FOrders, Field(u"Net Amount"_s), {}, {});
  ASSERT_TRUE(WaitUntil([&] { return fieldsShown.count() == 1; }));

  ASSERT_EQ(lists[TQueryCompletionList::Functions].size(), 1u);
  const QList<TQueryCompletionWord>& functions = lists[TQueryCompletionList::Functions].front();
  QStringList inserted;
  for (const TQueryCompletionWord& word : functions)
    inserted << word.InsertText;
  EXPECT_EQ(inserted, editor.FunctionPane()->GroupFunctions(u"All"_s));
  const auto left = std::find_if(functions.begin(), functions.end(),
                                 [](const TQueryCompletionWord& word) { return word.Name == u"LEFT"_s; });
  ASSERT_NE(left, functions.end());
  EXPECT_EQ(*left, (TQueryCompletionWord{16,
                                         u"LEFT"_s,
                                         u"LEFT(text, count)"_s,
                                         u"(text, count)"_s,
                                         u"Text"_s,
                                         u"The first characters of the text."_s,
                                         {{5, 4}, {11, 5}}}));

  ASSERT_EQ(lists[TQueryCompletionList::FieldsAndParameters].size(), 1u);
  const QList<TQueryCompletionWord>& fields = lists[TQueryCompletionList::FieldsAndParameters].front();
  const auto named = [&](const QString& name) {
    const auto found =
      std::find_if(fields.begin(), fields.end(), [&](const TQueryCompletionWord& word) { return word.Name == name; });
    return found == fields.end() ? TQueryCompletionWord{} : *found;
  };
  const struct {
    QString Name;
    TQueryCompletionWord Word;
  } cases[] = {
    {u"amount"_s, {22, u"amount"_s, u"[amount]"_s, {}, u"orders"_s, {}, {}}},
    {u"region"_s, {21, u"region"_s, u"[region]"_s, {}, u"orders"_s, {}, {}}},
    {u"Order Size"_s, {21, u"Order Size"_s, u"[Order Size]"_s, {}, {}, {}, {}}},
    // The field edited cannot use itself.
    {u"Net Amount"_s, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(named(c.Name), c.Word) << c.Name.toStdString();
  // The workspace's parameters first, inserting their identifiers, then every field the tree shows.
  const QList<TQueryCompletionWord> parameterWords{
    {22, u"Minimum Amount"_s, u"{Minimum Amount}"_s, {}, {}, {}, {}},
    {21, u"Region"_s, u"{Region}"_s, {}, {}, {}, {}}};
  EXPECT_EQ(fields.mid(0, 2), parameterWords);
  qsizetype shown = 0;
  for (int group = 0; group < editor.FieldTree()->Model()->rowCount(); ++group)
    shown += editor.FieldTree()->Model()->item(group)->rowCount();
  EXPECT_EQ(fields.size(), shown + parameterWords.size());

  editor.FieldTree()->Menu()->findChild<QAction*>(u"acColumnsSortByDesc"_s)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return fieldsShown.count() == 2; }));
  EXPECT_EQ(lists[TQueryCompletionList::FieldsAndParameters].size(), 1u);
  editor.FieldTree()->Menu()->findChild<QAction*>(u"acColumnsSortByDefault"_s)->trigger();
  ASSERT_TRUE(WaitUntil([&] { return fieldsShown.count() == 3; }));
}

// With the workspace's parameter list, both editors show it behind a Parameters tab; a parameter
// double-clicked goes into the body as its identifier, and the preview computes it with the
// parameter's current value.
TEST_F(CustomExpressionFieldForm, TheParametersTabInsertsAParameterThatThePreviewReadsWithItsValue)
{
  const auto pane = [this](QWidget* parent, TQueryTextEditor& body) -> QWidget* {
    return new TChartsParameterPane(parent, nullptr, Service(), body);
  };
  for (const TCustomFieldKind kind : {TCustomFieldKind::Concat, TCustomFieldKind::Calculated}) {
    SCOPED_TRACE(int(kind));
    std::unique_ptr<TChartsDataSourceCustomExpressionFieldForm> editor;
    if (kind == TCustomFieldKind::Concat)
      editor = std::make_unique<TChartsDataSourceCustomConcatFieldForm>(nullptr, nullptr, FCalls, pane);
    else
      editor = std::make_unique<TChartsDataSourceCustomCalculatedFieldForm>(nullptr, nullptr, FCalls, pane);
    QSignalSpy loaded(editor.get(), &TChartsDataSourceCustomExpressionFieldForm::Loaded);
    editor->PrepareShow(Service(), FOrders, 0, u"region"_s, {});
    editor->show();
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() == 1; }));

    auto* tab = editor->findChild<QToolButton*>(u"imInformationParameters"_s);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->toolTip(), u"Parameters"_s);
    EXPECT_NE(editor->SidePage(), editor->ParameterPane());
    QTest::mouseClick(tab, Qt::LeftButton);
    EXPECT_EQ(editor->SidePage(), editor->ParameterPane());
    EXPECT_TRUE(tab->isChecked());
    EXPECT_FALSE(editor->SideTab(editor->FieldTree())->isChecked());

    QTreeView* tree = static_cast<TChartsParameterPane*>(editor->ParameterPane())->ParameterTree()->VTree;
    ASSERT_TRUE(WaitUntil([&] { return tree->isVisible() && tree->model()->rowCount() == 2; }));
    QModelIndex region;
    for (int row = 0; row < tree->model()->rowCount(); ++row)
      if (tree->model()->index(row, 0).data().toString() == u"Region"_s)
        region = tree->model()->index(row, 0);
    ASSERT_TRUE(region.isValid());

    QSignalSpy shown(editor.get(), &TChartsDataSourceCustomExpressionFieldForm::PreviewShown);
    editor->BodyEditor()->SetText(QString());
    editor->PreviewTimer()->stop();
    emit tree->doubleClicked(region);
    EXPECT_EQ(editor->BodyEditor()->Text(), u"{Region}"_s);
    EXPECT_TRUE(editor->PreviewTimer()->isActive());
    // The sample's current value of the parameter.
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty() && !editor->PreviewTimer()->isActive(); }));
    ASSERT_TRUE(WaitUntil([&] { return editor->PreviewValue()->text().contains(u"Europe"_s); }))
      << editor->PreviewValue()->text().toStdString();
    EXPECT_FALSE(editor->ErrorImage()->isVisible());
    editor->CancelButton()->click();
  }
}

TEST_F(CustomExpressionFieldForm, TheFunctionPaneGroupsStarsAndInsertsTheFunctions)
{
  // Stars are the user's: the test starts with none, and a name that is no function's is refused.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUnstarAllCustomCalculatedFieldFunctions(Service()));
  EXPECT_FALSE(CCDeverir->chartsWorkspaceFormUpdateCustomCalculatedFieldFunctionStarState(Service(), u"NOPE(x)"_s, true));
  EXPECT_EQ(Opened(TCustomFieldKind::Concat)->FunctionPane(), nullptr);
  auto editor = Opened(TCustomFieldKind::Calculated);
  TCustomFunctionPane* pane = editor->FunctionPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(editor->SidePage(), pane);
  QStringList groups;
  for (int i = 0; i < pane->GroupList()->count(); ++i)
    groups << pane->GroupList()->itemText(i);
  // "All" and "Starred", then the function types in ordinal order.
  EXPECT_EQ(groups, (QStringList{u"All"_s, u"Starred"_s, u"Conversion"_s, u"Date"_s, u"Logic"_s, u"Number"_s,
                                 u"Text"_s}));
  QStandardItemModel* model = pane->FunctionModel();
  const auto rows = [model] {
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
      names << model->item(row)->text();
    return names;
  };
  const auto rowOf = [&](const QString& fullName) { return model->index(int(rows().indexOf(fullName)), 0); };
  EXPECT_EQ(rows().value(0), u"UPPER(text)"_s);
  // The first row is selected and described below the list.
  EXPECT_TRUE(pane->InfoFrame()->Values().join(u'\n').contains(u"The text in capital letters."_s));
  const struct {
    const char* Group;
    QStringList Rows;
  } cases[] = {
    {"Logic", {u"IF(condition, then, otherwise)"_s, u"IFNULL(value, fallback)"_s}},
    {"Conversion", {u"TEXT(value)"_s}},
    {"Starred", {}},
  };
  for (const auto& c : cases) {
    pane->GroupList()->setCurrentText(QString::fromUtf8(c.Group));
    EXPECT_EQ(rows(), c.Rows) << c.Group;
  }
  pane->GroupList()->setCurrentText(u"All"_s);

  // The search box keeps a row whose description alone holds the text.
  TVTFilterFrame* frame = pane->FunctionTree();
  frame->beTextFilter->setText(u"remainder"_s);
  frame->beTextFilterChange();
  QStringList visible;
  for (int row = 0; row < model->rowCount(); ++row)
    if (!frame->VTree->isRowHidden(row, {}))
      visible << model->item(row)->text();
  EXPECT_EQ(visible, QStringList{u"MOD(number, divisor)"_s});
  frame->beTextFilter->clear();
  frame->beTextFilterChange();

  // A double-click inserts the full name with its first argument selected, so typing replaces it.
  editor->BodyEditor()->SetText(QString());
  emit frame->VTree->doubleClicked(rowOf(u"ROUND(number, digits)"_s));
  EXPECT_EQ(editor->BodyEditor()->Text(), u"ROUND(number, digits)"_s);
  editor->BodyEditor()->InsertAtCaret(u"[amount]"_s);
  EXPECT_EQ(editor->BodyEditor()->Text(), u"ROUND([amount], digits)"_s);

  // Starring while "All" shows keeps the rows; "Starred" lists them in the order of "All".
  const auto star = [&](const QModelIndex& row) {
    QSignalSpy answered(pane, &TCustomFunctionPane::StarAnswered);
    pane->ToggleStar(row);
    EXPECT_TRUE(WaitUntil([&] { return answered.count() == 1; }));
    return !answered.isEmpty() && answered.first().first().toBool();
  };
  EXPECT_TRUE(star(rowOf(u"IF(condition, then, otherwise)"_s)));
  EXPECT_TRUE(star(rowOf(u"ROUND(number, digits)"_s)));
  const QStringList starred{u"ROUND(number, digits)"_s, u"IF(condition, then, otherwise)"_s};
  EXPECT_EQ(pane->GroupFunctions(u"Starred"_s), starred);
  EXPECT_TRUE(pane->IsStarred(rowOf(u"IF(condition, then, otherwise)"_s)));
  EXPECT_FALSE(pane->IsStarred(rowOf(u"UPPER(text)"_s)));
  // The core library keeps them: the next editor shows them starred.
  EXPECT_EQ(Opened(TCustomFieldKind::Calculated)->FunctionPane()->GroupFunctions(u"Starred"_s), starred);

  // Unstarring the last row of "Starred" removes it and selects the row before it.
  pane->GroupList()->setCurrentText(u"Starred"_s);
  ASSERT_EQ(rows(), starred);
  frame->VTree->setCurrentIndex(model->index(1, 0));
  EXPECT_TRUE(star(model->index(1, 0)));
  EXPECT_EQ(rows(), QStringList{starred[0]});
  EXPECT_EQ(frame->VTree->currentIndex().data().toString(), starred[0]);
  // A star the core library refuses stays as it was; so does a refused "Unstar All".
  FCalls->RefuseStars = true;
  EXPECT_FALSE(star(model->index(0, 0)));
  EXPECT_EQ(rows(), QStringList{starred[0]});
  EXPECT_TRUE(pane->IsStarred(model->index(0, 0)));
  QSignalSpy unstarred(pane, &TCustomFunctionPane::UnstarAllAnswered);
  pane->UnstarAllAction()->trigger();
  ASSERT_TRUE(WaitUntil([&] { return unstarred.count() == 1; }));
  EXPECT_EQ(rows(), QStringList{starred[0]});
  FCalls->RefuseStars = false;
  pane->UnstarAllAction()->trigger();
  ASSERT_TRUE(WaitUntil([&] { return unstarred.count() == 2; }));
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_TRUE(pane->GroupFunctions(u"Starred"_s).isEmpty());
  // With nothing starred "Unstar All" asks nothing.
  pane->UnstarAllAction()->trigger();
  EXPECT_EQ(FCalls->UnstarAlls.load(), 2);
  EXPECT_EQ(FCalls->Stars.load(), 4);
}

// The function groups' box shows whole in the side pane at the dialog's first size: no edge of it
// is cut off, and each group's name fits its text field.
TEST_F(CustomExpressionFieldForm, TheFunctionGroupBoxShowsWholeWithEachGroupsName)
{
  auto editor = Opened(TCustomFieldKind::Calculated);
  editor->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
  QComboBox* groups = editor->FunctionPane()->GroupList();
  ASSERT_GT(groups->count(), 1);
  const QRect shown = groups->visibleRegion().boundingRect();
  EXPECT_EQ(shown, groups->rect()) << "shown " << shown.width() << 'x' << shown.height() << " of "
                                   << groups->width() << 'x' << groups->height();
  const QFontMetrics metrics(groups->font());
  for (int i = 0; i < groups->count(); ++i) {
    QStyleOptionComboBox option;
    option.initFrom(groups);
    option.currentText = groups->itemText(i);
    const QRect field = groups->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, groups);
    EXPECT_GE(field.width(), metrics.horizontalAdvance(option.currentText)) << option.currentText.toStdString();
    EXPECT_GE(field.height(), metrics.height()) << option.currentText.toStdString();
  }
}

TEST_F(CustomExpressionFieldForm, PicturesInBothThemesShowTheStripAndTheErrorInTheThemesColours)
{
  for (const TCustomFieldKind kind : {TCustomFieldKind::Concat, TCustomFieldKind::Calculated}) {
    auto editor = Opened(kind);
    editor->show();
    Preview(*editor, u"[amout] & 'x'"_s);
    ASSERT_TRUE(editor->ErrorImage()->isVisible());
    ASSERT_FALSE(editor->ErrorImage()->Picture().isNull());
    const auto pictures = ShootInBothThemes(editor.get(), u"custom-fields"_s, editor->objectName());
    const QRect iconArea(editor->ErrorImage()->mapTo(editor.get(), QPoint(0, 0)), editor->ErrorImage()->size());
    const QWidget* bottom = editor->OKButton()->parentWidget();
    const QPoint stripPoint = bottom->mapTo(editor.get(), QPoint(4, bottom->height() / 2));
    const QRect errorArea(editor->PreviewValue()->mapTo(editor.get(), QPoint(0, 0)), editor->PreviewValue()->size());
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(dark ? "dark" : "light");
      const QImage& picture = pictures[dark];
      ASSERT_FALSE(picture.isNull());
      const TDeverirTheme theme = dark ? themeDark : themeWindows;
      EXPECT_EQ(picture.pixelColor(stripPoint * picture.devicePixelRatio()).rgb(),
                ThemeQColor(TThemeColor::Form, theme).rgb());
      // The error is written in the theme's error colour.
      bool errorInk = false;
      const QRgb ink = ThemeQColor(TThemeColor::ControlErrorText, theme).rgb();
      for (int y = errorArea.top(); y <= errorArea.bottom() && !errorInk; ++y)
        for (int x = errorArea.left(); x <= errorArea.right() && !errorInk; ++x)
          errorInk = picture.pixel(QPoint(x, y) * picture.devicePixelRatio()) == ink;
      EXPECT_TRUE(errorInk);
      // The warning icon is drawn beside it, on the panel's background.
      const QRgb background = picture.pixel(QPoint(2, iconArea.center().y()) * picture.devicePixelRatio());
      bool icon = false;
      for (int y = iconArea.top(); y <= iconArea.bottom() && !icon; ++y)
        for (int x = iconArea.left(); x <= iconArea.right() && !icon; ++x)
          icon = picture.pixel(QPoint(x, y) * picture.devicePixelRatio()) != background;
      EXPECT_TRUE(icon);
    }
    EXPECT_NE(pictures[0], pictures[1]);
  }
}

} // namespace
