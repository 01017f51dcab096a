// The URI open dialog: OK only with text; a "deverir://" URI of this program is taken by the core
// library and closes the dialog; anything else is refused with the core library's message and
// leaves the dialog open with the text as entered; a feature filter reaches the core library.
#include "shell/URIDialog.h"

#include "forms/WDialogs.h"
#include "startup/EngineCallbacks.h"
#include "theme/TextHintMemo.h"

#include "support/CommandLogCapture.h"
#include "src/shell/ShellFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>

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
    bool Accepted;
  };
  const QString refused = u"The text is not a Deverir URI that Deverir Dravent can open."_s;
  const TCase cases[] = {
    {u"deverir://bi@host/workspace?id=7"_s, {}, true},
    {u"DEVERIR://BI@host/ws"_s, {}, true},
    {u"deverir://navicat@host/connection"_s, {}, false},
    {u"https://example.com/deverir://bi@host"_s, {}, false},
    {u" "_s, {}, false},
    {u"deverir://bi@host/ws"_s, {ufNewPrivateCloud}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Uri.toStdString());
    FMessages.clear();
    TCommandLogCapture log;
    TURIDialogForm dialog;
    dialog.SetURIFilterFeatures(c.Features);
    dialog.PrepareShow();
    EXPECT_EQ(Submit(dialog, c.Uri), c.Accepted);
    EXPECT_EQ(dialog.URI(), c.Uri);
    if (c.Accepted) {
      EXPECT_TRUE(FMessages.isEmpty());
      EXPECT_EQ(log.Recorded(), QStringList{u"open object \"%1\": recorded, not carried out"_s.arg(c.Uri)});
    } else {
      ASSERT_EQ(FMessages.size(), 1);
      EXPECT_EQ(FMessages.first(),
                c.Features.isEmpty() ? refused : u"The Deverir URI cannot be used for this feature."_s);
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

} // namespace
