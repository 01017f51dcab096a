// The options dialog's AI page (kept out of the tree in this program): its copies of the
// configurations, what OK stores and what it never blocks, the fields each provider shows, the
// connection test and the model picker against the tests' AI provider on loopback.
#include "shell/OptionAIAssistantModelForm.h"
#include "shell/OptionAIAssistantPage.h"
#include "shell/OptionForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "engine/AIAssistantServices.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogForm.h"
#include "model/OptionsPush.h"
#include "model/AIAssistantProviders.h"
#include "platform/DeverirRegistry.h"
#include "startup/EngineCallbacks.h"
#include "startup/OptionsLoading.h"
#include "theme/NotificationBar.h"

#include "src/model/AIAssistantFixture.h"
#include "support/AIProviderTestService.h"
#include "support/FacadeContext.h"
#include "support/ModalDialogs.h"
#include "support/Waiting.h"

#include "ai/EngineAIChats.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each test gets its own core library context, thread center and list of messages. Globals such as
// DeverirThreadCenter and the message presenter point into this object while a test runs, so
// whatever SetUp publishes, TearDown must withdraw before the members are destroyed.
class OptionAIAssistantPageTest : public TAIAssistantFixture {
protected:
  void SetUp() override
  {
    TAIAssistantFixture::SetUp();
    // A fatal assertion in SetUp makes gtest skip the test body but still run TearDown, so
    // TearDown has to cope with a set-up that stopped here.
    ASSERT_TRUE(FContext.IsOpen());
    RegisterEngineCallbacks();
    // Messages land in FMessages instead of a box that would wait for a click. The lambda captures
    // this, which is why TearDown replaces the presenter.
    SetMessagePresenter([this](const QString& message, int) { FMessages.append(message); });
    DeverirThreadCenter = &FThreads;
  }

  void TearDown() override
  {
    // The wait comes first, while DeverirThreadCenter still points at FThreads: a worker that ran
    // on after the lines below would meet a null center or a fixture already being torn down.
    FThreads.WaitThreadsTerminate();
    DeverirThreadCenter = nullptr;
    SetMessagePresenter({});
    TCCDeverir::registerCloudHttpTransport(nullptr);
    TAIAssistantFixture::TearDown();
  }

  // Reloads the options from the store before building the dialog, so a test must store its values
  // before calling this, and unsaved changes to the loaded options are not carried over.
  std::unique_ptr<TOptionForm> Open()
  {
    LoadOptions();
    auto form = std::make_unique<TOptionForm>();
    // Agrees to the terms without a question; tests that tick ckAIAssistantEnable depend on it. A
    // test about the question itself assigns its own answer afterwards.
    form->AIAssistantPage()->AskForTerms = [] { return true; };
    return form;
  }

  // Gives the names in row order. Configurations marked hidden are included, because the page goes
  // on listing them.
  static QStringList ListedNames(const TOptionAIAssistantPage& page)
  {
    QStringList names;
    for (int row = 0; row < page.vtAIAssistantConfig->count(); ++row)
      names << page.vtAIAssistantConfig->item(row)->text();
    return names;
  }

  // Reads the raw file rather than going through the registry class, so a test can see what is
  // really written, for instance that a key is not there in plain form. A file that cannot be
  // opened gives an empty text.
  static QString SettingsText()
  {
    QFile file(TDeverirRegistry::FileName(TRegRoot::CurrentUser));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  TFacadeContext FContext;
  TDeverirThreadCenter FThreads;
  QStringList FMessages;
};

// A stored configuration that lacks its key keeps OK from nothing while the page is out of
// sight; the page's own check still names it.
TEST_F(OptionAIAssistantPageTest, AnInvalidConfigurationNeverBlocksOKOfTheHiddenPage)
{
  Store(AIAssistantKey(), u"AIAssistantEnable"_s, uint32_t(1));
  StoreConfig(u"c1"_s, u"Mine"_s, u"OpenAI"_s,
              {{u"APIHost"_s, AIAssistantProviderDefaultHost(AIAssistantProviderOpenAI)}, {u"Model"_s, u"m"_s}});
  std::unique_ptr<TOptionForm> form = Open();
  form->btOK->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_TRUE(FMessages.isEmpty());

  // The second dialog starts again from the store, where the OK above left the configuration still
  // without its key.
  form = Open();
  TOptionAIAssistantPage& page = *form->AIAssistantPage();
  // Called directly, because OK does not run this check while the page is out of sight. A failure
  // also selects the offending row, which the check of currentItem below relies on.
  EXPECT_FALSE(page.Validate());
  EXPECT_EQ(page.NotificationBar()->Style(), nbsError);
  EXPECT_EQ(page.NotificationBar()->Title(), u"Error"_s);
  EXPECT_EQ(page.NotificationBar()->Message(), u"API Key and Model cannot be empty."_s);
  EXPECT_EQ(page.vtAIAssistantConfig->currentItem()->text(), u"Mine"_s);
  // Switched off, the assistant's configurations are not checked.
  page.ckAIAssistantShow->click();
  // Unticking Show also clears and disables Enable, and with the assistant off Validate passes
  // although "Mine" still has no key.
  EXPECT_FALSE(page.ckAIAssistantEnable->isChecked());
  EXPECT_FALSE(page.ckAIAssistantEnable->isEnabled());
  EXPECT_TRUE(page.Validate());
}

TEST_F(OptionAIAssistantPageTest, TurningTheAssistantOnAsksForItsTerms)
{
  const std::unique_ptr<TOptionForm> form = Open();
  TOptionAIAssistantPage& page = *form->AIAssistantPage();
  // The store is empty here, so there is no configuration to edit and the panel shows its empty
  // page.
  EXPECT_EQ(page.plAIAssistantConfigClient->currentWidget(), page.plAIAssistantConfigClientEmpty);
  int asked = 0;
  // Refuses once, then agrees: the first call compares 1 > 1, the second 2 > 1.
  page.AskForTerms = [&asked] { return ++asked > 1; };
  page.ckAIAssistantEnable->click();
  EXPECT_FALSE(page.ckAIAssistantEnable->isChecked());
  EXPECT_FALSE(page.vtAIAssistantConfig->isEnabled());
  page.ckAIAssistantEnable->click();
  EXPECT_TRUE(page.ckAIAssistantEnable->isChecked());
  EXPECT_TRUE(page.vtAIAssistantConfig->isEnabled());
  // Exactly two questions for two clicks: taking the tick back after the refusal must not ask
  // again.
  EXPECT_EQ(asked, 2);
}

// Adding, duplicating (from what the fields show), hiding and deleting work on the page's
// copies; OK stores them with new UUIDs and the keys protected, Cancel drops them.
TEST_F(OptionAIAssistantPageTest, EditsStayOnThePageUntilOK)
{
  std::unique_ptr<TOptionForm> form = Open();
  TOptionAIAssistantPage* page = form->AIAssistantPage();
  page->ckAIAssistantEnable->click();
  for (int i = 0; i < 3; ++i)
    page->AddConfig(AIAssistantProviderOpenAI);
  // The first configuration takes the provider's plain name and later ones a number starting at 2,
  // which leaves "ChatGPT 1" free for the duplicate made below.
  EXPECT_EQ(ListedNames(*page), (QStringList{u"ChatGPT"_s, u"ChatGPT 2"_s, u"ChatGPT 3"_s}));
  page->vtAIAssistantConfig->setCurrentRow(0);
  page->edAIAssistantModel->setText(u"gpt-typed"_s);
  page->edAIAssistantAPIKey->setText(u"sk-secret-typed"_s);
  // The model and key were only typed, never stored, so the copy proves that the fields are read
  // back before duplicating. The copy becomes the current row, and SetConfigHidden then acts on
  // it.
  page->DuplicateConfig();
  EXPECT_EQ(page->vtAIAssistantConfig->currentItem()->text(), u"ChatGPT 1"_s);
  EXPECT_EQ(page->edAIAssistantModel->text(), u"gpt-typed"_s);
  page->SetConfigHidden(true);
  page->vtAIAssistantConfig->setCurrentRow(3); // ChatGPT 3
  page->DeleteConfig();
  // The deleted row was the last one, so the selection moves up from row 3 to row 2.
  EXPECT_EQ(page->vtAIAssistantConfig->currentItem()->text(), u"ChatGPT 2"_s);
  EXPECT_EQ(ListedNames(*page), (QStringList{u"ChatGPT"_s, u"ChatGPT 1"_s, u"ChatGPT 2"_s}));

  form->reject();
  EXPECT_TRUE(AIAssistantConfigs.empty());

  // The same form object is used after the reject. Its copies are still there, so this OK stores
  // the edits that Cancel kept out of AIAssistantConfigs.
  form->btOK->click();
  ASSERT_EQ(form->result(), QDialog::Accepted);
  ASSERT_EQ(AIAssistantConfigs.size(), 3u);
  // A UUID in its usual text form has 36 characters: 32 hexadecimal digits and 4 hyphens.
  for (const auto& config : AIAssistantConfigs)
    EXPECT_EQ(config->FUUID_Cache.size(), 36) << config->FName_Cache.toStdString();
  EXPECT_EQ(AIAssistantConfigs[1]->FModel_Cache, u"gpt-typed"_s);
  EXPECT_TRUE(AIAssistantConfigs[1]->FIsHidden_Cache);
  // Three configurations less the hidden copy leave two, and the default has to be one of those
  // that are not hidden.
  ASSERT_EQ(VisibleAIAssistantConfigs.size(), 2u);
  EXPECT_FALSE(DefaultAIAssistantConfig->FIsHidden_Cache);
  EXPECT_FALSE(SettingsText().contains(u"sk-secret-typed"_s));
  // Loading again shows that the protected keys can be read back, for the original and for its
  // duplicate alike.
  LoadOptions();
  ASSERT_EQ(AIAssistantConfigs.size(), 3u);
  EXPECT_EQ(AIAssistantConfigs[0]->FAPIKey_Cache, u"sk-secret-typed"_s);
  EXPECT_EQ(AIAssistantConfigs[1]->FAPIKey_Cache, u"sk-secret-typed"_s);
}

// Deleting a configuration that a chat works with asks first, naming it, for those chats can
// never get another; Cancel keeps it. One that no chat uses goes without a question.
TEST_F(OptionAIAssistantPageTest, DeletingAConfigurationThatChatsUseAsksFirst)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Chats go to a database in the temporary folder. This has to come before aiAssistantAddSession,
  // which creates the chat that the test needs.
  Engine::SetAIChatFile(folder.filePath(u"chats.sqlite"_s));
  Store(AIAssistantKey(), u"AIAssistantEnable"_s, uint32_t(1));
  StoreConfig(u"c1"_s, u"Used"_s, u"OpenAI"_s);
  StoreConfig(u"c2"_s, u"Unused"_s, u"OpenAI"_s);
  LoadOptions();
  // The chat is tied to its configuration through FCCHandle, a handle of the core library, so the
  // options are pushed before that handle is used.
  PushOptionsToLibcc();
  const auto used = std::find_if(AIAssistantConfigs.begin(), AIAssistantConfigs.end(),
                                 [](const auto& config) { return config->FName_Cache == u"Used"_s; });
  ASSERT_NE(used, AIAssistantConfigs.end());
  ASSERT_NE(CCDeverir->aiAssistantAddSession(u"Chat 1"_s, (*used)->FCCHandle), 0u);
  // Built directly instead of through Open(), which would load the options again after the push
  // and after the chat was made for the loaded configuration.
  TOptionForm form;
  TOptionAIAssistantPage& page = *form.AIAssistantPage();
  // Looks the row up by name each time, since deleting shifts the rows. A name that is not listed
  // leaves the selection as it was.
  const auto select = [&](const QString& name) {
    for (int row = 0; row < page.vtAIAssistantConfig->count(); ++row)
      if (page.vtAIAssistantConfig->item(row)->text() == name)
        page.vtAIAssistantConfig->setCurrentRow(row);
  };

  // Cancel comes first, so that "Used" is still there for the round that confirms.
  for (const bool confirmed : {false, true}) {
    SCOPED_TRACE(confirmed);
    select(u"Used"_s);
    // Fresh strings in each round: text left from the first box would end the wait below before
    // the second box had appeared.
    QString asked, caption;
    // Installed before the click, so that the handler is ready when the box opens.
    OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
      asked = box.laMessage->text();
      caption = box.windowTitle();
      EXPECT_EQ(box.btOK->text(), u"Delete"_s);
      (confirmed ? box.btOK : box.btCancel)->click();
    });
    page.btAIAssistantConfigDelete->click();
    QTRY_VERIFY(!asked.isEmpty());
    EXPECT_EQ(asked, u"\"Used\" is currently associated with existing chats. Once deleted, those chats will be "
                     "disabled and cannot be re-associated.\nAre you sure you want to delete it?"_s)
      << "the box shows the line break";
    EXPECT_EQ(caption, u"Confirm Delete"_s);
    EXPECT_EQ(ListedNames(page).contains(u"Used"_s), !confirmed);
  }

  // A question here would be a box nobody answers: the guard fails the test and closes it.
  const TStrayDialogGuard guard(2000);
  select(u"Unused"_s);
  page.btAIAssistantConfigDelete->click();
  EXPECT_TRUE(ListedNames(page).isEmpty());
  Engine::SetAIChatFile({});
}

TEST_F(OptionAIAssistantPageTest, EachProviderShowsItsOwnFields)
{
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  TOptionAIAssistantPage& page = *form->AIAssistantPage();
  page.ckAIAssistantEnable->click();
  // Of these five, Anthropic alone shows the token limit, the two local servers, Ollama and LM
  // Studio, take no key, and ByteDance names its model field differently.
  const struct {
    TCMAIAssistantProvider Provider;
    bool Key;
    bool MaxTokens;
    QString ModelCaption;
  } cases[] = {{AIAssistantProviderOpenAI, true, false, u"Model:"_s},
               {AIAssistantProviderAnthropic, true, true, u"Model:"_s},
               {AIAssistantProviderByteDance, true, false, u"Model ID:"_s},
               {AIAssistantProviderOllama, false, false, u"Model:"_s},
               {AIAssistantProviderLMStudio, false, false, u"Model:"_s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Provider));
    // The new configuration becomes the current one, so the fields checked below are those of its
    // provider.
    page.AddConfig(c.Provider);
    // isHidden reads the edit's own state, while isVisible would also require each of its parents
    // to be shown.
    EXPECT_EQ(!page.edAIAssistantAPIKey->isHidden(), c.Key);
    EXPECT_EQ(!page.edAIAssistantMaxTokens->isHidden(), c.MaxTokens);
    EXPECT_EQ(page.laAIAssistantModel->text(), c.ModelCaption);
    EXPECT_EQ(page.edAIAssistantAPIHost->text(), AIAssistantProviderDefaultHost(c.Provider));
  }
  // The key is never shown in clear.
  EXPECT_EQ(page.edAIAssistantAPIKey->echoMode(), QLineEdit::Password);
}

// The button of the notification bar that carries caption.
QPushButton* BarButton(TNotificationBar& bar, const QString& caption)
{
  // A button that is present but not visible is passed over, so the caller gets one the user could
  // click, or null.
  for (QPushButton* button : bar.findChildren<QPushButton*>())
    if (button->text() == caption && button->isVisible())
      return button;
  return nullptr;
}

// The test asks the provider for real: success, the provider's refusal, and Cancel on the bar
// while the provider keeps the answer waiting; the dialog is usable again after each.
TEST_F(OptionAIAssistantPageTest, AConnectionTestReachesTheProviderAndShowsItsAnswer)
{
  TAIProviderTestService service;
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  TOptionAIAssistantPage& page = *form->AIAssistantPage();
  page.ckAIAssistantEnable->click();
  page.AddConfig(AIAssistantProviderOllama);
  EXPECT_EQ(page.edAIAssistantAPIEndpoint->text(), u"http://127.0.0.1:11434/api/chat"_s);
  page.edAIAssistantAPIHost->setText(service.Host());
  // The endpoint follows the host as it is typed: the scheme in front and the provider's path
  // behind it.
  EXPECT_EQ(page.edAIAssistantAPIEndpoint->text(), u"http://%1/api/chat"_s.arg(service.Host()));
  page.edAIAssistantModel->setText(u"test-model"_s);
  // One spy covers all three runs, so the waits below count 1, 2 and 3 instead of starting again
  // from zero.
  QSignalSpy finished(&page, &TOptionAIAssistantPage::TestFinished);

  page.btAIAssistantTestConnection->click();
  // Checked before the main thread is served again, so the loading state and the disabled OK must
  // be set by the click itself.
  EXPECT_EQ(page.NotificationBar()->Style(), nbsLoading);
  EXPECT_FALSE(form->btOK->isEnabled());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return finished.count() == 1; }));
  EXPECT_EQ(page.NotificationBar()->Style(), nbsReady);
  EXPECT_EQ(page.NotificationBar()->Title(), u"Connection Successful"_s);
  // The request carries the model as typed; nothing has been stored at this point.
  EXPECT_TRUE(service.Requests().back().Body.contains("\"model\":\"test-model\""));
  EXPECT_TRUE(form->btOK->isEnabled());

  service.FailNext(TAIProviderFault::Unauthorized);
  page.btAIAssistantTestConnection->click();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return finished.count() == 2; }));
  EXPECT_EQ(page.NotificationBar()->Style(), nbsError);
  EXPECT_EQ(page.NotificationBar()->Title(), u"Test Failed"_s);
  EXPECT_TRUE(page.NotificationBar()->Message().startsWith(u"The AI provider refused the API key (401)."_s));
  EXPECT_TRUE(form->btOK->isEnabled());

  service.FailNext(TAIProviderFault::Stalled);
  // The counter runs on from the earlier answers, so the wait is relative: with 5 pieces sent
  // before, it ends at 7. By then the answer is under way, and Cancel meets a running request.
  const int sent = service.PiecesSent();
  page.btAIAssistantTestConnection->click();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return service.PiecesSent() >= sent + 2; }));
  QPushButton* cancel = BarButton(*page.NotificationBar(), u"Cancel"_s);
  ASSERT_TRUE(cancel);
  EXPECT_TRUE(cancel->isEnabled());
  cancel->click();
  // Cancelling takes two steps: the bar announces it at once, and the run ends only when
  // TestFinished arrives with the cancelled result. The bar then goes away instead of showing an
  // error.
  EXPECT_EQ(page.NotificationBar()->Title(), u"Canceling..."_s);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return finished.count() == 3; }));
  EXPECT_EQ(finished.last().at(0).toInt(), int(AIAssistantTestModelConnectionCancelled));
  EXPECT_FALSE(page.NotificationBar()->isVisible());
  EXPECT_TRUE(form->btOK->isEnabled());
}

// A key that holds a line break (from earlier data, kept as it stands) would start another header
// line of the request: the page names its configuration and Test sends nothing.
TEST_F(OptionAIAssistantPageTest, AKeyWithALineBreakIsRefusedNamingItsConfiguration)
{
  TAIProviderTestService service;
  Store(AIAssistantKey(), u"AIAssistantEnable"_s, uint32_t(1));
  StoreConfig(u"c1"_s, u"Work"_s, u"OpenAI"_s,
              {{u"APIHost"_s, service.Host()}, {u"APIKey"_s, u"sk-a\r\nX-Injected: 1"_s}, {u"Model"_s, u"m"_s}});
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  TOptionAIAssistantPage& page = *form->AIAssistantPage();
  page.btAIAssistantTestConnection->click();
  EXPECT_EQ(page.NotificationBar()->Style(), nbsError);
  EXPECT_EQ(page.NotificationBar()->Message(),
            u"The API key of \"Work\" holds a line break or another control character; enter the key again."_s);
  // The focus goes to the key's edit, where the user has to enter it again.
  EXPECT_EQ(form->focusWidget(), page.edAIAssistantAPIKey);
  EXPECT_FALSE(page.Validate());
  // Checked last, so that it covers both the Test button and Validate.
  EXPECT_TRUE(service.Requests().isEmpty());
}

TEST_F(OptionAIAssistantPageTest, TheModelPickerListsTheProvidersModels)
{
  TAIProviderTestService service;
  service.SetModels({u"test-model"_s, u"test-model-large"_s});
  for (const TCMAIAssistantProvider provider :
       {AIAssistantProviderOpenAI_Compatible, AIAssistantProviderAnthropic, AIAssistantProviderGoogle, AIAssistantProviderOllama}) {
    SCOPED_TRACE(int(provider));
    TOptionAIAssistantModelForm picker;
    // The picker reads its provider, host, key and model from these fields, so they are set before
    // PrepareShow starts the loading.
    picker.FProvider = provider;
    picker.FAPIHost = service.Host();
    picker.FAPIKey = u"sk-test-key"_s;
    picker.FModel = u"test-model-large"_s;
    QSignalSpy loaded(&picker, &TOptionAIAssistantModelForm::Loaded);
    picker.PrepareShow();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return loaded.count() == 1; }));
    ASSERT_EQ(picker.vtModel->count(), 2);
    EXPECT_EQ(picker.vtModel->item(0)->text(), u"test-model"_s);
    // The model given in FModel is the one chosen, although it is second in the list.
    EXPECT_EQ(picker.Model(), u"test-model-large"_s);
    EXPECT_TRUE(picker.btOK->isEnabled());
  }
  // The provider's refusal stands in place of the list.
  service.FailNext(TAIProviderFault::Unauthorized);
  // A new picker, because the refusal has to show in one that has no models listed yet.
  TOptionAIAssistantModelForm refused;
  refused.FProvider = AIAssistantProviderOpenAI_Compatible;
  refused.FAPIHost = service.Host();
  QSignalSpy loaded(&refused, &TOptionAIAssistantModelForm::Loaded);
  refused.PrepareShow();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return loaded.count() == 1; }));
  EXPECT_TRUE(refused.laEmpty->text().startsWith(u"The AI provider refused the API key (401)."_s));
  EXPECT_FALSE(refused.btOK->isEnabled());
}

TEST_F(OptionAIAssistantPageTest, TheModelPickerChoosesTheTypedModelExactly)
{
  TOptionAIAssistantModelForm failing;
  QSignalSpy loaded(&failing, &TOptionAIAssistantModelForm::Loaded);
  // No host is set. Even this failure arrives through Loaded, after "Loading..." has been shown,
  // so callers have a single way of learning the outcome.
  failing.PrepareShow();
  EXPECT_EQ(failing.laEmpty->text(), u"Loading..."_s);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return loaded.count() == 1; }));
  EXPECT_EQ(failing.laEmpty->text(), u"API Host cannot be empty."_s);
  EXPECT_FALSE(failing.btOK->isEnabled());
  EXPECT_TRUE(failing.Model().isEmpty());

  // The match is exact in case and spaces, and the last of equal names wins: "gpt" in a, gpt, GPT,
  // gpt picks row 3. "gpt " matches nothing and falls back to row 0, and an empty list gives -1
  // with OK disabled.
  const struct {
    QString Typed;
    QStringList Models;
    int Chosen;
  } cases[] = {
    {u"gpt"_s, {u"a"_s, u"gpt"_s, u"GPT"_s, u"gpt"_s}, 3}, {u"gpt "_s, {u"a"_s, u"gpt"_s}, 0}, {u"x"_s, {}, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed.toStdString());
    TOptionAIAssistantModelForm picker;
    picker.FModel = c.Typed;
    // Fills the list directly, so these cases need no provider and no waiting.
    picker.ShowModels(c.Models);
    EXPECT_EQ(picker.vtModel->currentRow(), c.Chosen);
    EXPECT_EQ(picker.btOK->isEnabled(), c.Chosen >= 0);
  }
  // The filter ignores case and keeps the chosen model even when it hides it.
  TOptionAIAssistantModelForm picker;
  picker.FModel = u"b"_s;
  picker.ShowModels({u"Alpha"_s, u"b"_s});
  // "ALP" matches "Alpha" and hides "b", yet Model() still answers "b": filtering changes what is
  // shown, not what is chosen.
  picker.beTextFilter->setText(u"ALP"_s);
  EXPECT_FALSE(picker.vtModel->item(0)->isHidden());
  EXPECT_TRUE(picker.vtModel->item(1)->isHidden());
  EXPECT_EQ(picker.Model(), u"b"_s);
}

} // namespace
