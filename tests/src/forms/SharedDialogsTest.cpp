// The shared dialogs of the base-form tree: the delete confirmation, the save dialog with its
// script preview and the in-window overlay message.
#include "forms/AskDeleteDialogForm.h"
#include "forms/LibccBaseForm.h"
#include "forms/OverlayDialogPanel.h"
#include "forms/SaveDialogWithSQLPreviewForm.h"

#include "core/ColorRoutines.h"
#include "editor/EESQLPreviewView.h"
#include "core/DeverirOptions.h"
#include "model/CMBase.h"
#include "platform/DeverirRegistry.h"
#include "startup/OptionsLoading.h"
#include "theme/ColorButton.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include "src/platform/TemporaryRegistry.h"
#include "support/ContrastShots.h"
#include "support/EditorLibrarySuite.h"
#include "support/FacadeContext.h"
#include "support/ModalDialogs.h"

#include "FormsFixture.h"

#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace {

// Exercises the delete confirmation, the save dialog and the overlay message, mostly by their
// texts, enabled states and geometry. The delete texts come from static functions and are compared
// with a table of these rows, where Several is the question for two objects and One for a single
// one. The dialogs are set up first, then inspected, and where an answer matters run with a
// handler registered before exec(). The save tests change the global options, so their fixture
// keeps a copy and puts it back.
struct TDeleteTexts {
  TAskDeleteType Type;
  const char* Title;
  const char* OK;
  const char* Several;
  const char* One;
};

TEST(AskDeleteDialog, EachOperationHasItsTitleOKCaptionAndQuestion)
{
  // The two purges of a whole recycle bin ask the same question whatever the count, and the purge
  // of a single recycle bin object has no question at all.
  const QList<TDeleteTexts> cases{
    {adtDeleteObject, "Confirm Delete", "Delete", "Are you sure you want to delete the 2 selected items?",
     "Are you sure you want to delete \"orders\"?"},
    {adtDeleteObjectBody, "Confirm Delete", "Delete", "Are you sure you want to delete the body from 2 selected items?",
     "Are you sure you want to delete the body from \"orders\"?"},
    {adtEmptyTable, "Confirm Empty", "Empty", "Are you sure you want to empty the 2 selected tables?",
     "Are you sure you want to empty \"orders\"?"},
    {adtPurgeDBARecycleBin, "Warning", "Delete",
     "Are you sure? This will remove all objects from the recycle bin of every user",
     "Are you sure? This will remove all objects from the recycle bin of every user"},
    {adtPurgeRecycleBin, "Warning", "Delete", "Are you sure? This will remove all objects from the recycle bin",
     "Are you sure? This will remove all objects from the recycle bin"},
    {adtPurgeRecycleBinObject, "Warning", "Delete", "", ""},
    {adtTruncateTable, "Confirm Truncate", "Truncate", "Are you sure you want to truncate the 2 selected tables?",
     "Are you sure you want to truncate \"orders\"?"},
  };
  for (const TDeleteTexts& c : cases) {
    SCOPED_TRACE(c.Title);
    EXPECT_EQ(TAskDeleteDialogForm::TitleOf(c.Type), QString::fromUtf8(c.Title));
    EXPECT_EQ(TAskDeleteDialogForm::OKCaptionOf(c.Type), QString::fromUtf8(c.OK));
    EXPECT_EQ(TAskDeleteDialogForm::MessageOf(c.Type, 2, u"orders"_s), QString::fromUtf8(c.Several));
    EXPECT_EQ(TAskDeleteDialogForm::MessageOf(c.Type, 1, u"orders"_s), QString::fromUtf8(c.One));
    // With nothing selected there is no question to ask, whatever the operation.
    EXPECT_EQ(TAskDeleteDialogForm::MessageOf(c.Type, 0, u"orders"_s), QString());
  }
}

class AskDeleteDialogTest : public FormsFixture {
protected:
  // Declared before the two objects, so the context is there when they are constructed and is
  // destroyed after them.
  TFacadeContext FContext;
  TCMBase FFirst, FSecond;
};

TEST_F(AskDeleteDialogTest, ASafeConfirmationKeepsOKOffUntilTicked)
{
  FFirst.FName_Cache = u"orders"_s;
  for (const bool safe : {true, false}) {
    SCOPED_TRACE(safe ? "safe" : "plain");
    TAskDeleteDialogForm dialog;
    // Only the first object has a name; with two in the list the question gives their number and
    // no name is needed.
    dialog.SetCMBaseList({&FFirst, &FSecond});
    dialog.SetUseSafeConfirm(safe);
    dialog.PrepareShow();
    // PrepareShow returns while the preparation still runs, and the title says so. The checks of
    // the options and the OK button have to wait until the prefix is gone.
    EXPECT_EQ(dialog.windowTitle(), u"Preparing - Confirm Delete"_s);
    EXPECT_EQ(dialog.laMessage->text(), u"Are you sure you want to delete the 2 selected items?"_s);
    EXPECT_EQ(dialog.btOK->text(), u"Delete"_s);
    EXPECT_EQ(dialog.btCancel->text(), u"Cancel"_s);
    ASSERT_TRUE(WaitUntil([&] { return dialog.windowTitle() == u"Confirm Delete"_s; }));
    EXPECT_TRUE(dialog.cbDropCascade->isHidden());
    EXPECT_TRUE(dialog.cbFKeyChecks->isHidden());
    // The cascade and foreign key options are hidden for these objects, so the dialog has to
    // answer with the defaults.
    EXPECT_FALSE(dialog.IsDropCascade());
    EXPECT_EQ(dialog.FKeyChecks(), ForeignKeyChecksTypeDefault);
    EXPECT_EQ(dialog.ckConfirm->isHidden(), !safe);
    EXPECT_EQ(dialog.btOK->isEnabled(), !safe);
    if (safe) {
      EXPECT_EQ(dialog.ckConfirm->text(), u"I understand that this action is permanent and cannot be undone"_s);
      // The caption's place beside the box, as the style lays it out, holds the whole caption.
      QStyleOptionButton option;
      // Takes over the check box's state, font and size, so that the style computes the same
      // layout as it does for the real control.
      option.initFrom(dialog.ckConfirm);
      option.text = dialog.ckConfirm->text();
      const QRect caption = dialog.ckConfirm->style()->subElementRect(QStyle::SE_CheckBoxContents, &option,
                                                                      dialog.ckConfirm);
      EXPECT_GE(caption.width(), dialog.ckConfirm->fontMetrics().horizontalAdvance(option.text));
      EXPECT_GE(dialog.ckConfirm->height(), dialog.ckConfirm->fontMetrics().height());
      dialog.ckConfirm->setChecked(true);
      EXPECT_TRUE(dialog.btOK->isEnabled());
      // Unticking has to turn OK off again; one tick must not unlock it for good.
      dialog.ckConfirm->setChecked(false);
      EXPECT_FALSE(dialog.btOK->isEnabled());
    }
    // The dialog ends 16 scaled pixels to the right of its deciding control: the confirmation box
    // if it is shown, otherwise the message.
    EXPECT_EQ(dialog.width(), dialog.ckConfirm->isHidden()
                                ? dialog.laMessage->x() + dialog.laMessage->width() + dialog.GetScaledValue(16)
                                : dialog.ckConfirm->x() + dialog.ckConfirm->width() + dialog.GetScaledValue(16));
  }
}

TEST_F(AskDeleteDialogTest, OneObjectIsNamedAndTheModalResultComesBack)
{
  FFirst.FName_Cache = u"orders"_s;
  TAskDeleteDialogForm dialog;
  dialog.SetAskDeleteType(adtEmptyTable);
  dialog.SetCMBaseList({&FFirst});
  // Without the safe confirmation OK is enabled from the start; click() on a disabled button does
  // nothing, and exec() below would not return.
  dialog.SetUseSafeConfirm(false);
  dialog.PrepareShow();
  ASSERT_TRUE(WaitUntil([&] { return dialog.windowTitle() == u"Confirm Empty"_s; }));
  EXPECT_EQ(dialog.laMessage->text(), u"Are you sure you want to empty \"orders\"?"_s);
  OnModalDialog<TAskDeleteDialogForm>([](TAskDeleteDialogForm& shown) { shown.btOK->click(); });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

class SaveDialogTest : public TEditorLibrarySuite {
protected:
  // The options and their defaults as start-up loads them from an empty store; the program's
  // script views.
  void SetUp() override
  {
    // Copied before LoadOptions overwrites both globals, so that TearDown can restore what other
    // tests expect.
    FSaved = DeverirOptions;
    FSavedDefaults = DeverirOptionDefaults;
    LoadOptions();
    InstallEditorSQLPreviewViews();
  }
  void TearDown() override
  {
    SetSQLPreviewViewFactory(nullptr);
    DeverirOptions = FSaved;
    DeverirOptionDefaults = FSavedDefaults;
  }
  // Members are constructed before SetUp runs, so the temporary registry is already in place when
  // the options are loaded from it.
  TTemporaryRegistry FRegistry;
  TFacadeContext FContext;
  TDeverirOptions FSaved, FSavedDefaults;
};

// The name edit spans the dialog and the buttons keep to its right edge at any size.
TEST_F(SaveDialogTest, TheNameEditAndButtonsFollowTheDialogWhenResized)
{
  TLibccBaseForm designer;
  TSaveDialogWithSQLPreviewForm dialog(&designer);
  dialog.SetParentBaseForm(&designer);
  dialog.SetAsNew(true);
  dialog.SetupControls();
  const auto S = [&dialog](int v) { return dialog.GetScaledValue(v); };
  // The sizes grow and then shrink again, because a control that follows a wider dialog may still
  // fail to move back.
  for (const QSize& size : {QSize(S(600), S(500)), QSize(S(900), S(640)), QSize(S(700), S(500))}) {
    dialog.resize(size);
    dialog.show();
    // Lets the pending resize and layout events run before any position is read.
    QCoreApplication::processEvents();
    const int width = dialog.width();
    const auto rightOf = [&dialog](QWidget* control) {
      // Controls may sit in nested panels, so the right edge is converted to dialog coordinates
      // before it is compared with the dialog's width.
      return control->mapTo(&dialog, QPoint(control->width(), 0)).x();
    };
    EXPECT_EQ(rightOf(dialog.edObjectName), width - S(16)) << width;
    EXPECT_EQ(rightOf(dialog.btCancel), width - S(4)) << width;
    EXPECT_EQ(rightOf(dialog.btOK), dialog.btCancel->mapTo(&dialog, QPoint(0, 0)).x() - S(8)) << width;
    EXPECT_TRUE(dialog.rect().contains(QRect(dialog.btCancel->mapTo(&dialog, QPoint(0, 0)), dialog.btCancel->size())));
  }
}

TEST_F(SaveDialogTest, ANewObjectAsksForItsNameBeforeOK)
{
  TLibccBaseForm designer;
  TSaveDialogWithSQLPreviewForm dialog(&designer);
  dialog.SetParentBaseForm(&designer);
  dialog.SetAskNameTitle(u"Save As"_s);
  dialog.SetAskNameMessage(u"Enter a name:"_s);
  dialog.SetAsNew(true);
  dialog.SetupControls();
  EXPECT_EQ(dialog.windowTitle(), u"Save As"_s);
  EXPECT_EQ(dialog.laObjectName->text(), u"Enter a name:"_s);
  EXPECT_EQ(dialog.laSQLPreview->text(), u"SQL Preview:"_s);
  EXPECT_EQ(dialog.btOK->text(), u"Save"_s);
  EXPECT_EQ(dialog.btCancel->text(), u"Cancel"_s);
  EXPECT_EQ(dialog.ckPreviewOption->text(), u"Don't show SQL preview again"_s);
  EXPECT_FALSE(dialog.plClientTop->isHidden());
  // The script shows in a read-only script editor of the kind inside the dialog.
  auto* preview = dynamic_cast<TEESQLPreviewView*>(dialog.SQLPreview());
  ASSERT_TRUE(preview);
  EXPECT_TRUE(dialog.isAncestorOf(preview->Widget()));
  EXPECT_TRUE(preview->ReadOnly());
  // A new object needs a name: OK stays off while the edit is empty and comes on as soon as text
  // is entered.
  EXPECT_FALSE(dialog.btOK->isEnabled());
  dialog.edObjectName->setText(u"sales"_s);
  EXPECT_TRUE(dialog.btOK->isEnabled());

  // Ticking the option turns the preview off and stores it; OK returns the name.
  OnModalDialog<TSaveDialogWithSQLPreviewForm>([](TSaveDialogWithSQLPreviewForm& shown) {
    shown.ckPreviewOption->setChecked(true);
    // Return in the name edit has to act as OK, which is why exec() below answers Accepted without
    // a click.
    QTest::keyClick(shown.edObjectName, Qt::Key_Return);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.EnteredObjectName(), u"sales"_s);
  EXPECT_FALSE(DeverirOptions.ShowSQLPreviewOnSave);
  TDeverirRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(ProductKey));
  // Only a choice that differs from the default is written, so the mere presence of the value
  // shows that it was stored.
  EXPECT_TRUE(reg.ValueExists(u"ShowSQLPreviewOnSave"_s));

  // Back at the default, the stored value goes.
  OnModalDialog<TSaveDialogWithSQLPreviewForm>([](TSaveDialogWithSQLPreviewForm& shown) {
    shown.ckPreviewOption->setChecked(false);
    shown.btOK->click();
  });
  // The same dialog runs a second time; the name entered earlier is still in the edit, so OK can
  // be clicked at once.
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(DeverirOptions.ShowSQLPreviewOnSave);
  TDeverirRegistry after;
  // Passes if the key is gone as well as if only the value is; the second test runs only when the
  // key could be opened.
  EXPECT_FALSE(after.OpenKeyReadOnly(ProductKey) && after.ValueExists(u"ShowSQLPreviewOnSave"_s));
}

TEST_F(SaveDialogTest, AnExistingObjectShowsOnlyTheScriptAndEscapeCancels)
{
  TLibccBaseForm designer;
  designer.SetCCConnType(ccMONGODB);
  TSaveDialogWithSQLPreviewForm dialog(&designer);
  dialog.SetParentBaseForm(&designer);
  // SetAsNew was not called, so the dialog treats the object as existing: no name panel, the plain
  // title, and OK enabled without any input.
  dialog.SetupControls();
  EXPECT_EQ(dialog.windowTitle(), u"Save"_s);
  EXPECT_TRUE(dialog.plClientTop->isHidden());
  EXPECT_TRUE(dialog.btOK->isEnabled());
  EXPECT_EQ(dialog.ckPreviewOption->text(), u"Don't show script preview again"_s);
  OnModalDialog<TSaveDialogWithSQLPreviewForm>(
    [](TSaveDialogWithSQLPreviewForm& shown) { QTest::keyClick(&shown, Qt::Key_Escape); });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(OverlayDialogPanel, LaysOutTitleMessageIconAndButton)
{
  QWidget host;
  host.resize(800, 600);
  TOverlayDialogPanel panel(&host);
  panel.PrepareShowOnParent();
  // The overlay covers its whole host; the message itself sits on the smaller inner panel.
  EXPECT_EQ(panel.geometry(), host.rect());
  const auto S = [&](int v) { return ScaleValue(&panel, v); };

  int clicks = 0;
  panel.SetupControls(true, u"Failed"_s, u"The query failed."_s, u"Retry"_s, [&] { ++clicks; });
  QWidget* inner = panel.InnerPanel();
  EXPECT_EQ(inner->width(), S(330));
  EXPECT_EQ(inner->height(), S(140));
  EXPECT_FALSE(panel.ImgError()->isHidden());
  // With an icon the title starts after a margin of 15, the icon's width and a gap of 5, all but
  // the icon's width scaled.
  EXPECT_EQ(panel.Title()->x(), S(15) + panel.ImgError()->width() + S(5));
  EXPECT_EQ(panel.Msg()->y(), panel.Title()->y() + panel.Title()->height() + S(5));
  EXPECT_EQ(panel.Button()->BackgroundColor(), ThemeColor(TThemeColor::ErrorActionButton));
  // Measured on the button as painted, so a caption too close in color to the error background
  // fails here even if the background is the right one.
  EXPECT_GE(AreaContrast(panel.Button()->grab().toImage(), panel.Button()->rect()), TextContrastMinimum);
  EXPECT_EQ(panel.Button()->x() + panel.Button()->width(), inner->width() - S(20));
  EXPECT_EQ(panel.Button()->y() + panel.Button()->height(), inner->height() - S(20));
  // Centered by whole-number halves: at scale 1 a panel of 330 by 140 in a window of 800 by 600
  // lies at 235, 230.
  EXPECT_EQ(inner->pos(), QPoint((panel.width() - inner->width()) / 2, (panel.height() - inner->height()) / 2));
  panel.SetCanClose(false);
  // The signal is emitted directly, without a mouse. The click must run the callback once and also
  // make the panel closable again after SetCanClose(false).
  emit panel.Button()->Click(panel.Button());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(panel.CanClose());

  // No title, no icon, no button, five lines.
  panel.SetupControls(false, QString(), u"1\n2\n3\n4\n5"_s, QString(), nullptr);
  EXPECT_TRUE(panel.ImgError()->isHidden());
  EXPECT_TRUE(panel.Title()->isHidden());
  EXPECT_TRUE(panel.Button()->isHidden());
  // Without a title the message moves to a fixed place, 30 down, and without an icon it starts at
  // the left margin of 20.
  EXPECT_EQ(panel.Msg()->y(), S(30));
  EXPECT_EQ(panel.Msg()->x(), S(20));
  const int lineHeight = panel.Msg()->fontMetrics().height();
  // The basic height of 140 has room for three lines and each further line adds its own height:
  // five lines of 16 pixels at scale 1 give 140 + 2 * 16 = 172.
  EXPECT_EQ(inner->height(), S(140) + (panel.Msg()->height() / lineHeight - 3) * lineHeight);
  EXPECT_EQ(panel.Button()->BackgroundColor(), ThemeColor(TThemeColor::ActionButton));
  panel.SetupControls(false, QString(), u"Done."_s, u"OK"_s, nullptr);
  // The ordinary button has another background than the error button, so its caption is measured
  // separately.
  EXPECT_GE(AreaContrast(panel.Button()->grab().toImage(), panel.Button()->rect()), TextContrastMinimum);

  host.resize(1000, 700);
  // Called again after the host has changed size, to fit the overlay to it and center the inner
  // panel anew.
  panel.PrepareShowOnParent();
  EXPECT_EQ(inner->pos(), QPoint((panel.width() - inner->width()) / 2, (panel.height() - inner->height()) / 2));
}

// A huge message, in long lines or in many, keeps the panel and its button inside the window.
TEST(OverlayDialogPanel, NeverGrowsPastItsWindow)
{
  // Three ways to overflow: a name of 200 letters with no space to break at, 400 words that wrap
  // into many lines, and 300 lines with breaks of their own.
  const QString longName = QString(200, u'n');
  const QString manyWords = QStringList(400, u"word"_s).join(u' ');
  const QString manyLines = QStringList(300, u"line"_s).join(u'\n');
  // The second window is narrower than the panel's usual width of 330, so there the panel has to
  // shrink and not merely stop growing.
  for (const QSize& window : {QSize(800, 600), QSize(300, 200)})
    for (const QString& message : {u"no connection named \""_s + longName + u"\""_s, manyWords, manyLines}) {
      QWidget host;
      host.resize(window);
      TOverlayDialogPanel panel(&host);
      panel.PrepareShowOnParent();
      panel.SetupControls(true, u"Failed "_s + longName, message, u"OK"_s, nullptr);
      const QRect inner = panel.InnerPanel()->geometry();
      EXPECT_TRUE(panel.rect().contains(inner)) << window.width() << " " << message.size();
      // The button's geometry is relative to the inner panel, so it is shifted by that panel's
      // corner before it is compared with the overlay.
      const QRect button = panel.Button()->geometry().translated(inner.topLeft());
      EXPECT_TRUE(panel.rect().contains(button)) << window.width() << " " << message.size();
      EXPECT_LE(panel.Msg()->geometry().right(), inner.width());
      // However long the text, the message has to end above the button, or it would cover the way
      // to answer it.
      EXPECT_LE(panel.Msg()->geometry().bottom(), panel.Button()->y());
    }
}

} // namespace
