// The options dialog's AI page (kept out of the tree in this program): its copies of the
// configurations, what OK stores and what it never blocks, the fields each provider shows, the
// connection test and the model picker against a core library that offers no AI service.
#include "shell/OptionAIAssistantModelForm.h"
#include "shell/OptionAIAssistantPage.h"
#include "shell/OptionForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "model/AIAssistantProviders.h"
#include "platform/DeverirRegistry.h"
#include "startup/OptionsLoading.h"
#include "theme/NotificationBar.h"

#include "src/model/AIAssistantFixture.h"
#include "support/FacadeContext.h"
#include "support/Waiting.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class OptionAIAssistantPageTest : public TAIAssistantFixture {
protected:
  void SetUp() override
  {
    TAIAssistantFixture::SetUp();
    ASSERT_TRUE(FContext.IsOpen());
    SetMessagePresenter([this](const QString& message, int) { FMessages.append(message); });
    DeverirThreadCenter = &FThreads;
  }

  void TearDown() override
  {
    FThreads.WaitThreadsTerminate();
    DeverirThreadCenter = nullptr;
    SetMessagePresenter({});
    TAIAssistantFixture::TearDown();
  }

  std::unique_ptr<TOptionForm> Open()
  {
    LoadOptions();
    auto form = std::make_unique<TOptionForm>();
    form->AIAssistantPage()->AskForTerms = [] { return true; };
    return form;
  }

  static QStringList ListedNames(const TOptionAIAssistantPage& page)
  {
    QStringList names;
    for (int row = 0; row < page.vtAIAssistantConfig->count(); ++row)
      names << page.vtAIAssistantConfig->item(row)->text();
    return names;
  }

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

  form = Open();
  TOptionAIAssistantPage& page = *form->AIAssistantPage();
  EXPECT_FALSE(page.Validate());
  EXPECT_EQ(page.NotificationBar()->Style(), nbsError);
  EXPECT_EQ(page.NotificationBar()->Title(), u"Error"_s);
  EXPECT_EQ(page.NotificationBar()->Message(), u"API Key and Model cannot be empty."_s);
  EXPECT_EQ(page.vtAIAssistantConfig->currentItem()->text(), u"Mine"_s);
  // Switched off, the assistant's configurations are not checked.
  page.ckAIAssistantShow->click();
  EXPECT_FALSE(page.ckAIAssistantEnable->isChecked());
  EXPECT_FALSE(page.ckAIAssistantEnable->isEnabled());
  EXPECT_TRUE(page.Validate());
}

TEST_F(OptionAIAssistantPageTest, TurningTheAssistantOnAsksForItsTerms)
{
  const std::unique_ptr<TOptionForm> form = Open();
  TOptionAIAssistantPage& page = *form->AIAssistantPage();
  EXPECT_EQ(page.plAIAssistantConfigClient->currentWidget(), page.plAIAssistantConfigClientEmpty);
  int asked = 0;
  page.AskForTerms = [&asked] { return ++asked > 1; };
  page.ckAIAssistantEnable->click();
  EXPECT_FALSE(page.ckAIAssistantEnable->isChecked());
  EXPECT_FALSE(page.vtAIAssistantConfig->isEnabled());
  page.ckAIAssistantEnable->click();
  EXPECT_TRUE(page.ckAIAssistantEnable->isChecked());
  EXPECT_TRUE(page.vtAIAssistantConfig->isEnabled());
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
  EXPECT_EQ(ListedNames(*page), (QStringList{u"ChatGPT"_s, u"ChatGPT 2"_s, u"ChatGPT 3"_s}));
  page->vtAIAssistantConfig->setCurrentRow(0);
  page->edAIAssistantModel->setText(u"gpt-typed"_s);
  page->edAIAssistantAPIKey->setText(u"sk-secret-typed"_s);
  page->DuplicateConfig();
  EXPECT_EQ(page->vtAIAssistantConfig->currentItem()->text(), u"ChatGPT 1"_s);
  EXPECT_EQ(page->edAIAssistantModel->text(), u"gpt-typed"_s);
  page->SetConfigHidden(true);
  page->vtAIAssistantConfig->setCurrentRow(3); // ChatGPT 3
  page->DeleteConfig();
  EXPECT_EQ(page->vtAIAssistantConfig->currentItem()->text(), u"ChatGPT 2"_s);
  EXPECT_EQ(ListedNames(*page), (QStringList{u"ChatGPT"_s, u"ChatGPT 1"_s, u"ChatGPT 2"_s}));

  form->reject();
  EXPECT_TRUE(AIAssistantConfigs.empty());

  form->btOK->click();
  ASSERT_EQ(form->result(), QDialog::Accepted);
  ASSERT_EQ(AIAssistantConfigs.size(), 3u);
  for (const auto& config : AIAssistantConfigs)
    EXPECT_EQ(config->FUUID_Cache.size(), 36) << config->FName_Cache.toStdString();
  EXPECT_EQ(AIAssistantConfigs[1]->FModel_Cache, u"gpt-typed"_s);
  EXPECT_TRUE(AIAssistantConfigs[1]->FIsHidden_Cache);
  ASSERT_EQ(VisibleAIAssistantConfigs.size(), 2u);
  EXPECT_FALSE(DefaultAIAssistantConfig->FIsHidden_Cache);
  EXPECT_FALSE(SettingsText().contains(u"sk-secret-typed"_s));
  LoadOptions();
  ASSERT_EQ(AIAssistantConfigs.size(), 3u);
  EXPECT_EQ(AIAssistantConfigs[0]->FAPIKey_Cache, u"sk-secret-typed"_s);
  EXPECT_EQ(AIAssistantConfigs[1]->FAPIKey_Cache, u"sk-secret-typed"_s);
}

TEST_F(OptionAIAssistantPageTest, EachProviderShowsItsOwnFields)
{
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  TOptionAIAssistantPage& page = *form->AIAssistantPage();
  page.ckAIAssistantEnable->click();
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
    page.AddConfig(c.Provider);
    EXPECT_EQ(!page.edAIAssistantAPIKey->isHidden(), c.Key);
    EXPECT_EQ(!page.edAIAssistantMaxTokens->isHidden(), c.MaxTokens);
    EXPECT_EQ(page.laAIAssistantModel->text(), c.ModelCaption);
    EXPECT_EQ(page.edAIAssistantAPIHost->text(), AIAssistantProviderDefaultHost(c.Provider));
  }
  // The key is never shown in clear.
  EXPECT_EQ(page.edAIAssistantAPIKey->echoMode(), QLineEdit::Password);
}

// Without an AI service the test fails with the reason, and the dialog is usable again.
TEST_F(OptionAIAssistantPageTest, AConnectionTestWithoutAnAIServiceReportsIt)
{
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  TOptionAIAssistantPage& page = *form->AIAssistantPage();
  page.ckAIAssistantEnable->click();
  page.AddConfig(AIAssistantProviderOllama);
  QSignalSpy finished(&page, &TOptionAIAssistantPage::TestFinished);
  page.TestConnection();
  EXPECT_EQ(page.NotificationBar()->Style(), nbsLoading);
  EXPECT_FALSE(form->btOK->isEnabled());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return finished.count() == 1; }));
  EXPECT_EQ(page.NotificationBar()->Style(), nbsError);
  EXPECT_EQ(page.NotificationBar()->Title(), u"Test Failed"_s);
  EXPECT_EQ(page.NotificationBar()->Message(), u"The AI assistant is not available."_s);
  EXPECT_TRUE(form->btOK->isEnabled());
}

TEST_F(OptionAIAssistantPageTest, TheModelPickerChoosesTheTypedModelExactly)
{
  TOptionAIAssistantModelForm failing;
  QSignalSpy loaded(&failing, &TOptionAIAssistantModelForm::Loaded);
  failing.PrepareShow();
  EXPECT_EQ(failing.laEmpty->text(), u"Loading..."_s);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return loaded.count() == 1; }));
  EXPECT_EQ(failing.laEmpty->text(), u"The AI assistant is not available."_s);
  EXPECT_FALSE(failing.btOK->isEnabled());
  EXPECT_TRUE(failing.Model().isEmpty());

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
    picker.ShowModels(c.Models);
    EXPECT_EQ(picker.vtModel->currentRow(), c.Chosen);
    EXPECT_EQ(picker.btOK->isEnabled(), c.Chosen >= 0);
  }
  // The filter ignores case and keeps the chosen model even when it hides it.
  TOptionAIAssistantModelForm picker;
  picker.FModel = u"b"_s;
  picker.ShowModels({u"Alpha"_s, u"b"_s});
  picker.beTextFilter->setText(u"ALP"_s);
  EXPECT_FALSE(picker.vtModel->item(0)->isHidden());
  EXPECT_TRUE(picker.vtModel->item(1)->isHidden());
  EXPECT_EQ(picker.Model(), u"b"_s);
}

} // namespace
