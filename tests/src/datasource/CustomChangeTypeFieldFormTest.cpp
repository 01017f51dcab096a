// The type-changed field editor over the sample workspace's "Orders" data source: the core
// library's calls as the editor makes them (recorded around the real ones), the source list and
// the data format block, the preview against the sample database, its rhythm, a broken source,
// and pictures in both themes.
#include "datasource/CustomChangeTypeFieldForm.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "icons/ImageControl.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMObject.h"
#include "theme/ThemePalette.h"

#include "CustomFieldEditorFixture.h"
#include "support/ThemePictures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <functional>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class CustomChangeTypeFieldForm : public TCustomFieldEditorFixture {
protected:
  // An editor of a new field converting source, or of the sample's field of that name, once
  // loaded and previewed.
  std::unique_ptr<TChartsDataSourceCustomChangeTypeFieldForm> Opened(const QString& field, const QString& source = {},
                                                                     bool broken = false)
  {
    auto editor = std::make_unique<TChartsDataSourceCustomChangeTypeFieldForm>(nullptr, FCalls);
    QSignalSpy loaded(editor.get(), &TChartsDataSourceCustomChangeTypeFieldForm::Loaded);
    QSignalSpy shown(editor.get(), &TChartsDataSourceCustomChangeTypeFieldForm::PreviewShown);
    editor->PrepareShow(Service(), FOrders, field.isEmpty() ? 0 : Field(field), source, broken);
    EXPECT_TRUE(WaitUntil([&] { return loaded.count() == 1 && (!shown.isEmpty() || editor->WorkingField() == 0); }));
    return editor;
  }

  TDeverirHandle Field(const QString& name) const
  {
    return CCDeverir->chartsWorkspaceFormObtainCustomField(Service(), FOrders, name);
  }

  static void WaitForPreview(TChartsDataSourceCustomChangeTypeFieldForm& editor, const std::function<void()>& change)
  {
    QSignalSpy shown(&editor, &TChartsDataSourceCustomChangeTypeFieldForm::PreviewShown);
    change();
    EXPECT_TRUE(WaitUntil([&] { return shown.count() >= 1; }));
  }

  static bool Commit(TChartsDataSourceCustomChangeTypeFieldForm& editor)
  {
    QSignalSpy answered(&editor, &TChartsDataSourceCustomChangeTypeFieldForm::CommitAnswered);
    editor.OKButton()->click();
    EXPECT_TRUE(WaitUntil([&] { return answered.count() == 1; }));
    return !answered.isEmpty() && answered.first().first().toBool();
  }

  // The first value of a hand-written SELECT on the sample database.
  QString HandWritten(const QString& sql, const QVariantList& values = {})
  {
    return HandWrittenColumn(sql, values).value(0);
  }

};

TEST(CustomChangeTypeFieldFormCategories, EachFieldTypeFallsInItsCategory)
{
  const std::pair<int32_t, const char16_t*> cases[] = {
    {0, u"Text"},  {1, u"Number"},     {6, u"Number"},     {22, u"Number"}, {7, u"Text"},  {8, u"Text"},
    {9, u"Date"},  {10, u"Time"},      {11, u"Time"},      {12, u"Date Time"}, {13, u"Date Time"},
    {20, u"Text"}, {36, u"Text"},
  };
  for (const auto& [type, category] : cases)
    EXPECT_EQ(TChartsDataSourceCustomChangeTypeFieldForm::FieldTypeCategoryName(type), QString::fromUtf16(category))
      << type;
}

// How an editor of a new field ends, and the calls the core library then has heard.
TEST_F(CustomChangeTypeFieldForm, EachWayOfClosingMakesTheCommitsAndDiscardsItShould)
{
  struct TCase {
    const char* Name;
    QString FieldName;    // as typed before OK; empty: OK is not pressed
    bool Taken;           // OK's answer
    int Updates, Cancels; // calls heard once the editor is gone
  };
  const TCase cases[] = {
    {"new field, then Cancel", {}, false, 0, 1},
    {"OK answered true", u"Quantity Text"_s, true, 1, 0},
    {"OK answered false (a name taken), then Cancel", u"Net Amount"_s, false, 1, 1},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    FCalls = std::make_shared<TRecordingCalls>();
    {
      auto editor = Opened({}, u"quantity"_s);
      ASSERT_NE(editor->WorkingField(), 0u);
      if (!each.FieldName.isEmpty()) {
        editor->NameEdit()->setText(each.FieldName);
        editor->TargetTypeBox()->setCurrentIndex(editor->TargetTypeBox()->findData(qint64(7)));
        EXPECT_EQ(Commit(*editor), each.Taken);
        EXPECT_EQ(editor->result(), each.Taken ? QDialog::Accepted : QDialog::Rejected);
      }
    }
    // The discard waits on the editor's queue behind the work still running.
    EXPECT_TRUE(WaitUntil([&] { return FCalls->Cancels == each.Cancels; }));
    EXPECT_EQ(FCalls->Adds, 1);
    EXPECT_EQ(FCalls->Updates, each.Updates);
  }
  EXPECT_NE(Field(u"Quantity Text"_s), 0u);
}

// The source decides whether the data format block shows, and the titles name the categories.
TEST_F(CustomChangeTypeFieldForm, TheSourceAndTargetTypesShapeTheFormatBlockAndTheTitles)
{
  auto editor = Opened({}, u"quantity"_s);
  editor->show();
  EXPECT_EQ(editor->windowTitle(), u"New Type-Changed Field"_s);
  EXPECT_EQ(editor->SourceFieldBox()->currentText(), u"quantity"_s);
  // The list holds the source's columns and its custom fields.
  EXPECT_GE(editor->SourceFieldBox()->findText(u"order_date"_s), 0);
  EXPECT_GE(editor->SourceFieldBox()->findText(u"Net Amount"_s), 0);
  EXPECT_EQ(editor->TargetTypeBox()->count(), 4);

  struct TCase {
    QString Source;
    bool FormatShown;
    QString SourceTitle;
  };
  const TCase cases[] = {
    {u"quantity"_s, false, u"Source Field Data (Number):"_s},
    {u"order_date"_s, true, u"Source Field Data (Text):"_s},
    {u"amount"_s, false, u"Source Field Data (Number):"_s},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Source.toStdString());
    editor->SourceFieldBox()->setCurrentIndex(editor->SourceFieldBox()->findText(each.Source));
    EXPECT_EQ(editor->DataFormatCaption()->isVisible(), each.FormatShown);
    EXPECT_EQ(editor->DateOrderBox()->isVisible(), each.FormatShown);
    EXPECT_EQ(editor->SourcePreviewTitle()->text(), each.SourceTitle);
  }
  const std::pair<int64_t, const char16_t*> targets[] = {
    {3, u"Target Field Data (Number):"}, {7, u"Target Field Data (Text):"}, {9, u"Target Field Data (Date):"}};
  for (const auto& [type, title] : targets) {
    editor->TargetTypeBox()->setCurrentIndex(editor->TargetTypeBox()->findData(qint64(type)));
    EXPECT_EQ(editor->TargetPreviewTitle()->text(), QString::fromUtf16(title));
  }
}

// The preview shows a value of the source and what it becomes; a change of the format is
// written at once and previewed within the interval.
TEST_F(CustomChangeTypeFieldForm, ThePreviewShowsTheSourceValueAndWhatItBecomes)
{
  auto editor = Opened(u"Order Day"_s);
  EXPECT_EQ(editor->windowTitle(), u"Edit Type-Changed Field"_s);
  EXPECT_EQ(editor->NameEdit()->text(), u"Order Day"_s);
  EXPECT_EQ(editor->SourceFieldBox()->currentText(), u"order_date"_s);
  EXPECT_EQ(editor->TargetTypeBox()->currentData().toLongLong(), 9);
  EXPECT_EQ(editor->FormatEdit(0)->text(), u"-"_s);
  EXPECT_TRUE(editor->DateOrderBox()->currentIndex() >= 0);
  const QString source = editor->SourcePreviewValue()->text();
  ASSERT_FALSE(source.isEmpty());
  EXPECT_FALSE(HandWritten(u"SELECT 1 FROM orders WHERE order_date = ?"_s, {source}).isEmpty());
  EXPECT_EQ(editor->TargetPreviewValue()->text(), HandWritten(u"SELECT DATE(?)"_s, {source}));

  // A delimiter the texts do not use leaves no date; the change arms one preview per interval.
  const int verifies = FCalls->Verifies;
  WaitForPreview(*editor, [&] {
    editor->FormatEdit(0)->setText(u"/"_s);
    EXPECT_TRUE(editor->PreviewTimer()->isActive());
    EXPECT_EQ(editor->PreviewTimer()->interval(), 100);
    editor->FormatEdit(1)->setText(u"."_s);
  });
  EXPECT_EQ(FCalls->Verifies, verifies + 1);
  EXPECT_EQ(editor->TargetPreviewValue()->text(), u"(NULL)"_s);
  // Typing the name writes nothing and previews nothing.
  editor->NameEdit()->setText(u"Day"_s);
  EXPECT_FALSE(editor->PreviewTimer()->isActive());
}

// A broken field keeps its stored source as the red, selected last item with the error icon;
// choosing another source clears the icon.
TEST_F(CustomChangeTypeFieldForm, ABrokenSourceStaysSelectableAsTheLastRedItem)
{
  auto editor = Opened(u"Order Day"_s, {}, true);
  editor->show();
  QComboBox* box = editor->SourceFieldBox();
  const int last = box->count() - 1;
  EXPECT_EQ(box->currentIndex(), last);
  EXPECT_EQ(box->itemText(last), u"order_date"_s);
  EXPECT_EQ(box->itemData(last, Qt::ForegroundRole).value<QColor>(), QColor(237, 28, 36));
  EXPECT_TRUE(editor->ErrorImage()->isVisible());
  box->setCurrentIndex(box->findText(u"region"_s));
  EXPECT_FALSE(editor->ErrorImage()->isVisible());
  box->setCurrentIndex(last);
  EXPECT_TRUE(editor->ErrorImage()->isVisible());
}

// A working field that arrives after the editor closed is discarded; without one OK stays off.
TEST_F(CustomChangeTypeFieldForm, ALateWorkingFieldIsDiscardedAndAMissingOneLeavesOKOff)
{
  std::promise<void> goOn;
  FCalls->AddMayGoOn = goOn.get_future().share();
  {
    TChartsDataSourceCustomChangeTypeFieldForm editor(nullptr, FCalls);
    editor.PrepareShow(Service(), FOrders, 0, u"quantity"_s, false);
  }
  goOn.set_value();
  EXPECT_TRUE(WaitUntil([&] { return FCalls->Cancels == 1; }));
  EXPECT_EQ(FCalls->Adds, 1);

  FCalls = std::make_shared<TRecordingCalls>();
  FCalls->NoField = true;
  auto editor = Opened({}, u"quantity"_s);
  EXPECT_EQ(editor->WorkingField(), 0u);
  EXPECT_FALSE(editor->OKButton()->isEnabled());
  EXPECT_TRUE(editor->CancelButton()->isEnabled());
}

TEST_F(CustomChangeTypeFieldForm, PicturesInBothThemesShowTheStripInTheThemesColours)
{
  auto editor = Opened({}, u"order_date"_s);
  editor->show();
  const auto pictures = ShootInBothThemes(editor.get(), u"custom-fields"_s, editor->objectName());
  const QWidget* bottom = editor->OKButton()->parentWidget();
  const QPoint stripPoint = bottom->mapTo(editor.get(), QPoint(4, bottom->height() / 2));
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const QImage& picture = pictures[dark];
    ASSERT_FALSE(picture.isNull());
    const TDeverirTheme theme = dark ? themeDark : themeWindows;
    EXPECT_EQ(picture.pixelColor(stripPoint * picture.devicePixelRatio()).rgb(),
              ThemeQColor(TThemeColor::Form, theme).rgb());
  }
  EXPECT_NE(pictures[0], pictures[1]);
}

} // namespace
