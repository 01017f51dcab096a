// The terms dialog has no caller here: the options dialog's AI page that runs it is not part of
// this program, so the tests open it directly.
#include "src/widgets/WidgetsFixture.h"

#include "core/DeverirOptions.h"
#include "forms/AgreementForm.h"

#include <QTextEdit>

namespace {

// Each test drives a real terms dialog through simulated keys and clicks, then reads its
// visibility, result and colours.
class AgreementFormTest : public WidgetsFixture {
protected:
  // The agreement type is set before the theme and PrepareShow. show() does not block as exec()
  // would, so a test can go on sending input and read result() afterwards.
  std::unique_ptr<TAgreementForm> Open()
  {
    auto form = std::make_unique<TAgreementForm>();
    form->AgreementType = atAIAssistant;
    form->ApplyTheme();
    form->PrepareShow();
    form->show();
    return form;
  }
  static QColor Face(QWidget* panel) { return panel->palette().color(QPalette::Window); }
};

TEST_F(AgreementFormTest, OKIsGatedByTheAgreementBox)
{
  auto form = Open();
  EXPECT_FALSE(form->OKContainer()->isEnabled());
  QTest::keyClick(form.get(), Qt::Key_Return);
  EXPECT_TRUE(form->isVisible());
  QTest::mouseClick(form->OKLabel(), Qt::LeftButton);
  EXPECT_TRUE(form->isVisible());

  // Five pixels in from the right edge, so the tick must answer across the whole width of the box.
  QTest::mouseClick(form->AgreeBox(), Qt::LeftButton, {}, QPoint(form->AgreeBox()->width() - 5, 5));
  EXPECT_TRUE(form->OKContainer()->isEnabled());
  EXPECT_EQ(Face(form->OKContainer()), ColorRefToQColor(0xDAAD3A));
  // The second click unticks the box and locks OK again; the third ticks it, so Return now
  // accepts.
  form->AgreeBox()->click();
  EXPECT_FALSE(form->OKContainer()->isEnabled());
  form->AgreeBox()->click();
  QTest::keyClick(form.get(), Qt::Key_Return);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(AgreementFormTest, EscapeAndCancelAlwaysCancel)
{
  auto form = Open();
  // With the box ticked OK is available, so the rejection below comes from Escape itself.
  form->AgreeBox()->click();
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_EQ(form->result(), QDialog::Rejected);
  auto second = Open();
  QTest::mouseClick(second->CancelLabel(), Qt::LeftButton);
  EXPECT_FALSE(second->isVisible());
  EXPECT_EQ(second->result(), QDialog::Rejected);
}

TEST_F(AgreementFormTest, TermsFollowTheLanguageAndTheBoxWraps)
{
  // The language is a global shared with other tests. It is 3 only while Open() runs, and the text
  // is read after it is restored, so the terms must be taken during opening.
  const TLanguageID saved = DeverirOptions.UILanguage;
  DeverirOptions.UILanguage = 3;
  auto chinese = Open();
  DeverirOptions.UILanguage = saved;
  EXPECT_TRUE(chinese->Terms()->toPlainText().startsWith(QStringLiteral("Deverir 会将")));
  EXPECT_EQ(chinese->Title()->text(), QStringLiteral("Deverir AI Assistant Disclaimer"));

  auto form = Open();
  EXPECT_TRUE(form->Terms()->toPlainText().startsWith(QStringLiteral("Deverir submits your inquiries")));
  TWordWrapCheckBox* box = form->AgreeBox();
  const int oneLine = box->TextHeight();
  // At half the width of its text the label needs at least two lines.
  box->resize(box->fontMetrics().horizontalAdvance(box->text()) / 2, box->height());
  EXPECT_GE(box->TextHeight(), 2 * oneLine);
  box->UpdateHeight();
  EXPECT_EQ(box->height(), box->TextHeight() + 8);
}

TEST_F(AgreementFormTest, ScreenshotsAndDisabledOKColourInBothThemes)
{
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    const bool dark = theme == themeDark;
    auto form = Open();
    EXPECT_EQ(Face(form->OKContainer()), ColorRefToQColor(dark ? 0xB7A066 : 0xEADD8A));
    const QImage shot = Grab(*form);
    SaveWidgetScreenshot(shot, dark ? QStringLiteral("terms-dark.png") : QStringLiteral("terms-light.png"));
    EXPECT_EQ(Pixel(shot, 4, 4).lightness() < 128, dark);
    // Two pixels inside the container's corner, clear of the label. The box is unticked, so this
    // is the disabled colour as really painted, not just the palette's.
    const QPoint ok = form->OKContainer()->geometry().topLeft() + QPoint(2, 2);
    EXPECT_EQ(Pixel(shot, ok.x(), ok.y()), ColorRefToQColor(dark ? 0xB7A066 : 0xEADD8A));
  }
}

} // namespace
