// The URI open dialog: OK only with text; a "deverir://" URI of this program that names a
// connection is taken by the core library and closes the dialog; anything else is refused with the
// core library's message and leaves the dialog open with the text as entered; a feature filter
// reaches the core library.
#include "forms/URIDialog.h"

#include "forms/WDialogs.h"
#include "startup/EngineCallbacks.h"
#include "theme/TextHintMemo.h"

#include "src/shell/ShellFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class URIDialog : public ShellFixture {
protected:
  void SetUp() override
  {
    ShellFixture::SetUp();
    RegisterEngineCallbacks();
    SetMessagePresenter([this](const QString& message, int) { FMessages.append(message); });
  }
  void TearDown() override
  {
    SetMessagePresenter(nullptr);
    ShellFixture::TearDown();
  }

  // Submits the text and waits until the core library answered: true when the dialog closed.
  bool Submit(TURIDialogForm& dialog, const QString& text)
  {
    dialog.setResult(QDialog::Rejected);
    dialog.meURI->setPlainText(text);
    dialog.btOK->click();
    const QDeadlineTimer deadline(20000);
    while (!dialog.btCancel->isEnabled() && !deadline.hasExpired())
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    FCenter.WaitThreadsTerminate();
    QApplication::processEvents();
    return dialog.result() == QDialog::Accepted;
  }

  QStringList FMessages;
};

TEST_F(URIDialog, TakesThisProgramsURIsAndRefusesOthersWithTheCoreLibrarysMessage)
{
  struct TCase {
    QString Uri;
    TURIFeatures Features;
    QString Refusal; // empty: taken
  };
  const QString notOurs = u"The text is not a Deverir URI that Deverir Dravent can open."_s;
  const TCase cases[] = {
    {u"deverir://bi@connection/sqlite?name=Shop&database=/data/shop.db"_s, {}, {}},
    {u"DEVERIR://BI@Connection/MySQL?name=Sales&host=db.example.org&port=3306"_s, {}, {}},
    {u"deverir://bi@host/workspace?id=7"_s, {}, u"The Deverir URI names nothing that Deverir Dravent can open."_s},
    {u"deverir://user@host/connection"_s, {}, notOurs},
    {u"https://example.com/deverir://bi@host"_s, {}, notOurs},
    {u" "_s, {}, notOurs},
    {u"deverir://bi@connection/sqlite?name=Shop"_s,
     {ufNewPrivateCloud},
     u"The Deverir URI cannot be used for this feature."_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Uri.toStdString());
    FMessages.clear();
    TURIDialogForm dialog;
    dialog.SetURIFilterFeatures(c.Features);
    dialog.PrepareShow();
    EXPECT_EQ(Submit(dialog, c.Uri), c.Refusal.isEmpty());
    EXPECT_EQ(dialog.URI(), c.Uri);
    if (c.Refusal.isEmpty()) {
      EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
    } else {
      ASSERT_EQ(FMessages.size(), 1);
      EXPECT_EQ(FMessages.first(), c.Refusal);
      EXPECT_TRUE(dialog.btOK->isEnabled());
      EXPECT_EQ(dialog.meURI->toPlainText(), c.Uri);
    }
  }
}

TEST_F(URIDialog, EnablesOKOnlyWithTextAndPlacesThePresetURI)
{
  TURIDialogForm dialog;
  EXPECT_FALSE(dialog.btOK->isEnabled());
  dialog.SetURI(u"deverir://bi@host"_s);
  dialog.PrepareShow();
  EXPECT_TRUE(dialog.btOK->isEnabled());
  EXPECT_EQ(dialog.meURI->textCursor().position(), 17);
  EXPECT_EQ(dialog.plURIMemo->y(), 8);
  dialog.meURI->setPlainText(QString());
  EXPECT_FALSE(dialog.btOK->isEnabled());
  dialog.meURI->setPlainText(u" "_s);
  EXPECT_TRUE(dialog.btOK->isEnabled());

  EXPECT_EQ(TURIDialogForm::FeatureNames({ufNewPrivateCloud}), QStringList{u"onpremserver"_s});
  EXPECT_TRUE(TURIDialogForm::FeatureNames({}).isEmpty());
}

// The box shows a vertical scroll bar only for a text taller than itself: an empty box or a short
// URI shows none.
TEST_F(URIDialog, TheBoxShowsAScrollBarOnlyForATextTallerThanIt)
{
  TURIDialogForm dialog;
  dialog.PrepareShow();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QScrollBar* bar = dialog.meURI->verticalScrollBar();
  for (const QString& text : {QString(), u"deverir://bi@connection/sqlite?name=Shop"_s}) {
    dialog.meURI->setPlainText(text);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible()) << text.toStdString();
  }
  dialog.meURI->setPlainText(QStringList(40, u"deverir://bi@host"_s).join(u'\n'));
  EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->isVisible(); }, 5000));
}

} // namespace
