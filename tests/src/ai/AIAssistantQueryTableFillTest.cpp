// "Fill with AI" of a data viewer, opened in the Ask-AI popover as a viewer over a SQLite table
// would open it, against the tests' provider on loopback: the page's fields and records written
// into the action's request map, its warnings, the host's selection taken over, a run's result
// in two grids whose checks pick the records, and "Fill" putting exactly the picked records into
// the viewer's cached edits (Cancel: none).
#include "AIQueryPopoverFixture.h"
#include "ai/AIAssistantQueryDesign_TableView.h"
#include "ai/AIAssistantQueryPanel_TableView.h"
#include "ai/AIAssistantComboBox.h"
#include "ai/AIChatAttachmentPanel.h"
#include "dataeditor/ColumnsPopupEditForm.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "dataset/DatasetGridModel.h"
#include "forms/WDialogForm.h"
#include "grid/DeverirGrid.h"
#include "theme/NotificationBar.h"

#include "query/EngineDatasetItems.h"
#include "query/EngineTableView.h"
#include "sql/EngineConnections.h"
#include "store/EngineObjects.h"

#include "support/ContrastShots.h"
#include "support/ModalDialogs.h"
#include "support/TestServers.h"
#include "support/UserInput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QToolButton>

#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace table_fill_popover_test {

constexpr auto TableView = TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseTableView;

// The user turn of a request body.
QString RequestTurn(const QByteArray& body)
{
  // Should a body hold several user messages, the last one wins; without any, the text is empty.
  QString turn;
  for (const QJsonValue message : QJsonDocument::fromJson(body).object()[u"messages"_s].toArray())
    if (message[u"role"_s].toString() == u"user"_s)
      turn = message[u"content"_s].toString();
  return turn;
}

// The records of the JSON block of a request body's user turn.
QJsonArray RequestRecords(const QByteArray& body)
{
  const QString turn = RequestTurn(body);
  // The lazy group stops at the first closing fence, and the dot has to match line breaks because
  // the JSON spans several lines. A turn without such a block yields an empty array, so a test
  // comparing records fails instead of crashing.
  static const QRegularExpression block(u"```json\\n(.*?)\\n```"_s, QRegularExpression::DotMatchesEverythingOption);
  return QJsonDocument::fromJson(block.match(turn).captured(1).toUtf8()).array();
}

class AIQueryTableFill : public TAIQueryPopoverFixture {
protected:
  void SetUp() override
  {
    TAIQueryPopoverFixture::SetUp();
    const QString path = FFolder.filePath(u"items.sqlite"_s);
    {
      // The connection and its query live in this block because Qt wants both gone before
      // removeDatabase; the name can then be used again by the next test.
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fill-setup"_s);
      db.setDatabaseName(path);
      ASSERT_TRUE(db.open());
      QSqlQuery query(db);
      ASSERT_TRUE(query.exec(u"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, amount REAL)"_s));
      // Record i has id i, the name "item i" and the amount i * 1.5, so record 7 is "item 7" with
      // 10.5. Ids and record numbers agree, which lets the tests read one from the other.
      for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(query.exec(u"INSERT INTO items VALUES (%1, 'item %1', %2)"_s.arg(i).arg(i * 1.5)));
    }
    QSqlDatabase::removeDatabase(u"fill-setup"_s);
    auto executor = std::make_shared<Engine::TConnectionExecutor>();
    ASSERT_EQ(executor->Open(Engine::SqliteConnection(path)), QString());
    OpenHost(executor, u"items"_s, ccSQLITE, {u"id"_s, u"name"_s, u"amount"_s});
    FInfo.ConfigUUID = u"{config-local}"_s;
    // The design page calls this when it wants the host's selection. FSelection is read at the
    // time of the call, so a test sets it first and then acts on the page; the manual flag is
    // passed on unchanged.
    FInfo.OnUpdateSelectedColsRows = [this](QObject*, bool manual) {
      if (Design())
        Design()->UpdateSelectedColsRows(FSelection.Fields, FSelection.Start, FSelection.End, FSelection.FullRows,
                                         FSelection.Rows, manual);
    };
  }
  void TearDown() override
  {
    // The popover goes first, because its pages work with the dataset handle and the FInfo that
    // belong to the host closed next.
    FPopover.reset();
    CloseHost();
    TAIQueryPopoverFixture::TearDown();
  }

  // The viewer the fill works for: a table view over the executor's table, as the data viewer
  // opens it, with the fields it shows.
  void OpenHost(const std::shared_ptr<Engine::TConnectionExecutor>& executor, const QString& table,
                TCCConnType connType, const QStringList& fields)
  {
    // SetUp has already opened the SQLite viewer, so a test that wants another table calls
    // OpenHost again and the earlier one is closed here.
    CloseHost();
    FExecutor = executor;
    Engine::TTableViewSource source;
    source.Table = table;
    FView = std::make_shared<Engine::TTableView>(FExecutor, source);
    ASSERT_EQ(FView->Open(), QString());
    // The engine item wraps the view under a handle. The same handle goes to FHost, which shows
    // and edits the data, and to FInfo, from which the page names the dataset in its request.
    FHandle = Engine::AddItem(std::make_shared<Engine::TTableViewDatasetItem>(FView, connType));
    FHost = std::make_unique<TCCDataset>(*CCDeverir);
    FHost->SetCCHandle(FHandle);
    FHost->SetCMHolder(FFacade->Handle());
    FHost->Open();
    FInfo.CMDataset = FHandle;
    FInfo.FieldList = fields;
  }
  void CloseHost()
  {
    // Taken down in the reverse order of OpenHost: the dataset before the item it reads, then the
    // view, then the connection. The exchange sets the handle to 0, so a second call takes nothing
    // from the engine twice.
    FHost.reset();
    if (FHandle)
      Engine::TakeItem(std::exchange(FHandle, 0));
    FView.reset();
    FExecutor.reset();
  }

  TAIAssistantQueryDesignForm_TableView* Design() const
  {
    // Null both without a popover and while its page is of another kind, so the waits can poll it
    // from the moment of opening.
    return FPopover ? dynamic_cast<TAIAssistantQueryDesignForm_TableView*>(FPopover->QueryDesign()) : nullptr;
  }
  TAIAssistantQueryPanel_TableView* Panel() const
  {
    // Needs an open popover, unlike Design(). The result is null as long as no run has created a
    // panel, which is why the waits test Panel() before its state.
    return dynamic_cast<TAIAssistantQueryPanel_TableView*>(FPopover->QueryPanel());
  }
  Engine::TAIQueryValues AddSavedFill();
  void SelectAction(const QString& name);
  void OpenFill()
  {
    Open(TableView, FInfo);
    // The page finishes preparing after Open has returned; touching its controls earlier could
    // meet fields that are not filled yet.
    QTRY_VERIFY_WITH_TIMEOUT(Design() && Design()->PrepareShowDone(), 20000);
  }

  // Ticks fields in the chooser the button opens, as a click on their boxes does.
  void Pick(QWidget* button, const QStringList& fields)
  {
    // Pick only adds ticks: fields ticked before stay chosen, and a name that is missing or listed
    // twice stops it. Closing the chooser ends the choice, as when a user clicks elsewhere.
    QTest::mouseClick(button, Qt::LeftButton);
    TColumnsPopupEditForm* picker = Design()->FieldPicker();
    ASSERT_NE(picker, nullptr);
    for (const QString& field : fields) {
      const QList<QStandardItem*> found = picker->Items()->findItems(field);
      ASSERT_EQ(found.size(), 1) << field.toStdString();
      found.first()->setCheckState(Qt::Checked);
    }
    picker->close();
  }

  static QStringList Captions(const QList<TAIAssistantChatAttachmentBubble*>& bubbles)
  {
    QStringList captions;
    for (const TAIAssistantChatAttachmentBubble* bubble : bubbles)
      captions.append(bubble->Caption());
    return captions;
  }

  // Walks the list with the arrow keys, so the page sees the same changes as from a user. If the
  // wanted type is already chosen no key is sent and the page is not told anything.
  void ChooseRecords(TAITableViewRecordsType type)
  {
    Design()->cbRecords->setFocus();
    while (Design()->RecordsType() != type) {
      const int before = Design()->cbRecords->currentIndex();
      QTest::keyClick(Design()->cbRecords,
                      before < Design()->cbRecords->findData(int(type)) ? Qt::Key_Down : Qt::Key_Up);
      // Ends the walk when a key moves nothing, for example at the end of the list; the loop would
      // otherwise run forever.
      ASSERT_NE(Design()->cbRecords->currentIndex(), before);
    }
  }

  // Names the records asked for after the id they carry; new records count up.
  void AnswerWithNames()
  {
    // The answer is built from the request: each row number is sent back and the name is made of
    // the id, so the record with id 7 becomes "AI 7". A request without the id field gives "AI 0"
    // for its records.
    FProvider.SetAnswering([](const QByteArray& body) {
      const QJsonArray asked = RequestRecords(body);
      QJsonArray answer;
      for (const QJsonValue record : asked)
        answer.append(QJsonObject{{u"row"_s, record[u"row"_s]}, {u"name"_s, u"AI %1"_s.arg(record[u"id"_s].toInt())}});
      // The reply comes as three strings with prose before the fence, so the reader has to join
      // the pieces and find the block inside the text.
      return QStringList{u"Here:\n```json\n"_s, QString::fromUtf8(QJsonDocument(answer).toJson()), u"```\n"_s};
    });
  }

  // The design page set to fill the names of records 2, 3 and 7 from their ids, asked.
  void AskFillOfThreeRecords()
  {
    OpenFill();
    AnswerWithNames();
    Pick(Design()->btTarget, {u"name"_s});
    ChooseRecords(artCustom);
    RetypeText(Design()->edCustom, u"2-3, 7"_s);
    Pick(Design()->btSource, {u"id"_s});
    QTest::keyClicks(Design()->meRequest, u"Give them names"_s);
    FPopover->btAskAI->click();
    QTRY_VERIFY_WITH_TIMEOUT(Panel() && Panel()->State() == aqsResult, 20000);
    // The result state alone is not enough: the grid's model may still be loading its rows, and
    // the tests read cells and click on them right after.
    QTRY_VERIFY_WITH_TIMEOUT(Panel()->ResultFrame()->NGrid()->GridModel()->IsIdle(), 20000);
  }

  // Column 1 is the name. Rows count from 0 while the page's records count from 1, so record 7 is
  // HostName(6).
  QString HostName(int64_t row) const { return FHost->StringData(1, row); }

  // Start and End are record numbers from 1, with 0 and 0 for no range. A filled Rows list counts
  // instead of the range.
  struct TSelection {
    QStringList Fields;
    int32_t Start = 0;
    int32_t End = 0;
    bool FullRows = false;
    QList<int32_t> Rows;
  } FSelection;
  std::shared_ptr<Engine::TConnectionExecutor> FExecutor;
  std::shared_ptr<Engine::TTableView> FView;
  TDeverirHandle FHandle = 0;
  std::unique_ptr<TCCDataset> FHost;
  TAIAssistantQueryUserInfo_TableView FInfo;
};

TEST_F(AIQueryTableFill, ThePageWritesItsFieldsAndRecordsIntoTheRequestMapAndWarnsOnlyOnceAsked)
{
  OpenFill();
  TAIAssistantQueryDesignForm_TableView* design = Design();
  EXPECT_EQ(design->laTitle->text(), u"Fill with AI"_s);
  EXPECT_TRUE(design->rbUpdateRecords->isChecked());
  EXPECT_EQ(design->cbRecords->currentText(), u"All records in current page"_s);
  EXPECT_FALSE(design->edCustom->isVisible());
  // A new action shows no warning for its empty fields until it is asked; from then on the
  // warnings follow the input.
  for (const QLabel* warning : {design->imgRecordsWarning, design->imgInstructionsWarning, design->ImgTargetWarning})
    EXPECT_FALSE(warning->isVisible());

  // Asked with nothing chosen: the box, then the warnings of what is missing.
  QString told;
  // Installed before the click, because the box is modal and waits for its button. The text is
  // copied out, since the box is gone by the time it is compared.
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    told = box.laMessage->text();
    box.btOK->click();
  });
  FPopover->btAskAI->click();
  QTRY_COMPARE(told, u"Some required information is missing."_s);
  EXPECT_TRUE(design->imgInstructionsWarning->isVisible());
  EXPECT_EQ(design->imgInstructionsWarning->toolTip(), u"Instruction is required."_s);
  EXPECT_TRUE(design->ImgTargetWarning->isVisible());
  EXPECT_EQ(design->ImgTargetWarning->toolTip(), u"Destination field is required."_s);
  // No panel means that the refused request never started a run.
  EXPECT_EQ(FPopover->QueryPanel(), nullptr);

  Pick(design->btTarget, {u"name"_s, u"amount"_s});
  EXPECT_EQ(Captions(design->TargetBubbles()), (QStringList{u"name"_s, u"amount"_s}));
  // The button gives way to the bubbles once a field is chosen, so a second Pick on btTarget would
  // find nothing to click.
  EXPECT_FALSE(design->btTarget->isVisible());
  EXPECT_FALSE(design->ImgTargetWarning->isVisible());
  // The detach button of a bubble takes the field off again.
  QTest::mouseClick(design->TargetBubbles().at(1)->DetachButton(), Qt::LeftButton);
  EXPECT_EQ(Captions(design->TargetBubbles()), (QStringList{u"name"_s}));
  // A range past the page's ten records is refused at once.
  ChooseRecords(artCustom);
  Pick(design->btSource, {u"id"_s});
  EXPECT_EQ(Captions(design->SourceBubbles()), (QStringList{u"id"_s}));
  EXPECT_TRUE(design->edCustom->isVisible() && design->edCustom->isEnabled());
  EXPECT_TRUE(design->btSyncRecords->isVisible());
  RetypeText(design->edCustom, u"1-3, 12"_s);
  EXPECT_TRUE(design->imgRecordsWarning->isVisible());
  EXPECT_EQ(design->imgRecordsWarning->toolTip(), u"Invalid Range"_s);
  RetypeText(design->edCustom, u"2-3, 7"_s);
  EXPECT_FALSE(design->imgRecordsWarning->isVisible());
  QTest::keyClicks(design->meRequest, u"Give them names"_s);
  EXPECT_FALSE(design->imgInstructionsWarning->isVisible());

  // Reads the page as it stands at the call. The test takes the map anew after each change instead
  // of trusting one fetched earlier.
  const auto requestMap = [&] {
    TCMAIAssistantQuery* query = design->GetDirtyQuery();
    return CCDeverir->variantAsMap(query->ExtraInfo());
  };
  TDeverirHandle map = requestMap();
  ASSERT_NE(map, 0u);
  QStringList keys;
  for (int64_t i = 0; i < CCDeverir->variantMapSize(map); ++i)
    keys.append(CCDeverir->variantMapKey(map, i));
  EXPECT_EQ(keys, (QStringList{u"dataset"_s, u"targetfields"_s, u"sourcefields"_s, u"records"_s, u"insert"_s}));
  // The pointer is the handle's number, not the address of an object, so the comparison goes
  // through uintptr_t.
  EXPECT_EQ(CCDeverir->variantMapGetWeakPointer(map, u"dataset"_s), reinterpret_cast<void*>(uintptr_t(FHandle)));
  // The records go out as typed, with the blank after the comma; the text is not brought into a
  // standard form here.
  EXPECT_EQ(CCDeverir->variantMapGetString(map, u"records"_s), u"2-3, 7"_s);
  EXPECT_FALSE(CCDeverir->variantMapGetBool(map, u"insert"_s));
  const TDeverirHandle targets = CCDeverir->variantMapGetList(map, u"targetfields"_s);
  ASSERT_EQ(CCDeverir->variantListSize(targets), 1);
  EXPECT_EQ(CCDeverir->variantAsString(CCDeverir->variantListGet(targets, 0)), u"name"_s);

  // Inserting new records: fifty unless told otherwise.
  QTest::mouseClick(design->rbInsertRecords, Qt::LeftButton);
  EXPECT_TRUE(design->edInsertRecords->isVisible());
  EXPECT_FALSE(design->cbRecords->isVisible());
  EXPECT_EQ(design->edInsertRecords->text(), u"50"_s);
  map = requestMap();
  EXPECT_EQ(CCDeverir->variantMapGetString(map, u"records"_s), u"50"_s);
  EXPECT_TRUE(CCDeverir->variantMapGetBool(map, u"insert"_s));
  // An insert takes a count of at least 1, so 0 is refused. The hint is "Invalid Value" here,
  // while the update page says "Invalid Range".
  RetypeText(design->edInsertRecords, u"0"_s);
  EXPECT_TRUE(design->imgRecordsWarning->isVisible());
  EXPECT_EQ(design->imgRecordsWarning->toolTip(), u"Invalid Value"_s);
  // Back to updating the whole page: no records text.
  QTest::mouseClick(design->rbUpdateRecords, Qt::LeftButton);
  ChooseRecords(artAll);
  // An empty text means every record of the page, so the "2-3, 7" typed earlier must not remain in
  // the map.
  EXPECT_EQ(CCDeverir->variantMapGetString(requestMap(), u"records"_s), QString());
}

TEST_F(AIQueryTableFill, AConfigurationAddedInTheOptionsIsOfferedWhileThePageIsOpen)
{
  OpenFill();
  const int before = Design()->cbConfig->count();
  auto config = NewAIAssistantConfig(AIAssistantProviderOpenAI_Compatible, u"Second"_s, {});
  // The configuration is complete and in both lists before the notification goes out, because the
  // page builds its choices from what it finds at that time.
  config->FUUID_Cache = u"{config-second}"_s;
  config->FAPIHost_Cache = FProvider.Host();
  config->FModel_Cache = u"test-model"_s;
  AIAssistantConfigs.push_back(std::move(config));
  VisibleAIAssistantConfigs.push_back(AIAssistantConfigs.back().get());
  // As the options dialog tells, from a worker.
  std::thread([] { CONotificationCenter->postNotification(u"CMOptionsChanged"_s, 0, nullptr); }).join();
  // The join only ensures that the notification was posted; the page takes it up once events run,
  // hence the wait.
  QTRY_COMPARE_WITH_TIMEOUT(Design()->cbConfig->count(), before + 1, 20000);
  // The configuration chosen stays.
  const TCMAIAssistantConfig* chosen = Design()->cbConfig->ConfigAt(Design()->cbConfig->currentIndex());
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->FUUID_Cache, u"{config-local}"_s);
}

TEST_F(AIQueryTableFill, TheHostsSelectionBecomesTheRecordsAndTheReferenceFields)
{
  OpenFill();
  TAIAssistantQueryDesignForm_TableView* design = Design();
  struct TCase {
    const char* What;
    TSelection Selection;
    TAITableViewRecordsType Type;
    bool Sync; // the sync button, else choosing the type
    QString Records;
  };
  // Equal ends give a single number, so 4 to 4 becomes "4", and 2 to 6 becomes "2-6". In the last
  // case Rows overrides the range 1 to 8: 5, 1, 2, 3, 3, 7, 8 becomes "1-3,5,7,8".
  const QList<TCase> cases{
    {"no range: the whole page", {{u"name"_s}, 0, 0, false, {}}, artSelection, false, u"1-10"_s},
    {"one record", {{u"name"_s}, 4, 4, false, {}}, artCustom, true, u"4"_s},
    {"a range", {{u"id"_s, u"amount"_s}, 2, 6, false, {}}, artSelection, false, u"2-6"_s},
    {"records one by one", {{u"id"_s}, 1, 8, false, {5, 1, 2, 3, 3, 7, 8}}, artCustom, true, u"1-3,5,7,8"_s},
  };
  for (const TCase& item : cases) {
    FSelection = item.Selection;
    if (item.Type == artSelection) {
      // Going through artAll forces a change of type. ChooseRecords does nothing when the type is
      // already set, and the new FSelection would then not be fetched.
      ChooseRecords(artAll);
      ChooseRecords(artSelection);
      EXPECT_EQ(Captions(design->SourceBubbles()), item.Selection.Fields) << item.What;
      // With the selection as source the text only shows what the host chose; it can be edited
      // only under artCustom.
      EXPECT_FALSE(design->edCustom->isEnabled()) << item.What;
    } else {
      ChooseRecords(artCustom);
      QTest::mouseClick(design->btSyncRecords, Qt::LeftButton);
    }
    EXPECT_EQ(design->edCustom->text(), item.Records) << item.What;
  }
  // Whole rows chosen without the sync button: the fields follow, the records text stays.
  FSelection = {{u"amount"_s}, 3, 5, true, {}};
  ChooseRecords(artAll);
  ChooseRecords(artSelection);
  EXPECT_EQ(Captions(design->SourceBubbles()), (QStringList{u"amount"_s}));
  EXPECT_EQ(design->edCustom->text(), u"1-3,5,7,8"_s);
}

TEST_F(AIQueryTableFill, TheChecksPickTheRecordsAndFillWritesExactlyThemIntoTheCachedEdits)
{
  AskFillOfThreeRecords();
  TAIAssistantQueryPanel_TableView* panel = Panel();
  // The request held the three records with their ids.
  EXPECT_EQ(RequestRecords(FProvider.Requests().back().Body),
            (QJsonArray{QJsonObject{{u"row"_s, 2}, {u"id"_s, 2}}, QJsonObject{{u"row"_s, 3}, {u"id"_s, 3}},
                        QJsonObject{{u"row"_s, 7}, {u"id"_s, 7}}}));
  EXPECT_EQ(panel->laResultTopTitle->text(), u"Untitled"_s);
  EXPECT_EQ(panel->edResultTopRequest->text(), u"Give them names"_s);
  EXPECT_EQ(panel->btResultBottomApply->text(), u"Fill"_s);
  EXPECT_EQ(panel->btResultBottomClose->text(), u"Cancel"_s);
  TDeverirGrid* source = panel->SourceFrame()->NGrid();
  TDeverirGrid* result = panel->ResultFrame()->NGrid();
  ASSERT_EQ(source->GridModel()->rowCount(), 3);
  ASSERT_EQ(result->GridModel()->rowCount(), 3);
  EXPECT_EQ(source->GridModel()->index(2, 1).data().toString(), u"item 7"_s);
  // The result grid has two more columns in front than the source grid, the first of them for the
  // checks. The name is therefore column 3 here and column 1 there.
  EXPECT_EQ(result->GridModel()->index(2, 3).data().toString(), u"AI 7"_s);
  EXPECT_EQ(panel->laResultCompareRightValue->text(), u"3/3 selected records"_s);
  EXPECT_TRUE(panel->btResultBottomApply->isEnabled());

  // The current record and column follow from one grid to the other, by field name.
  result->setCurrentIndex(result->GridModel()->index(2, 4));
  EXPECT_EQ(source->currentIndex().row(), 2);
  EXPECT_EQ(source->currentIndex().column(), 2) << "amount is the source's third column";
  EXPECT_EQ(panel->laResultBottomMessage->text(), u"Record 3 of 3"_s);

  // A click on the second record's check clears it; Unselect All and Select All all of them.
  const QRect check = result->visualRect(result->GridModel()->index(1, 0));
  QTest::mouseClick(result->viewport(), Qt::LeftButton, {}, check.center());
  EXPECT_FALSE(panel->IsRecordSelected(1));
  EXPECT_EQ(panel->laResultCompareRightValue->text(), u"2/3 selected records"_s);
  // Entries are triggered by their position: 2 selects all and 3 unselects all. A new entry in the
  // menu would shift them, which the count of four catches.
  const QList<QAction*> items = panel->ResultMenu()->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items.at(0)->text(), u"Copy"_s);
  EXPECT_EQ(items.at(3)->text(), u"Unselect All"_s);
  items.at(3)->trigger();
  EXPECT_EQ(panel->laResultCompareRightValue->text(), u"0/3 selected records"_s);
  // With no record picked there is nothing to write, so Fill is switched off.
  EXPECT_FALSE(panel->btResultBottomApply->isEnabled());
  items.at(2)->trigger();
  EXPECT_EQ(panel->laResultCompareRightValue->text(), u"3/3 selected records"_s);
  // After Select All this click clears the middle check again, leaving the first and third
  // suggestions, records 2 and 7, for the fill.
  QTest::mouseClick(result->viewport(), Qt::LeftButton, {}, check.center());
  EXPECT_EQ(panel->CountSelectedRecords(), 2);

  // Fill: the host writes the kept records into its cached edits; nothing is saved.
  QString refused = u"not applied"_s;
  FPopover->OnApply = [&] { refused = ApplyAIQueryTableFill(*Panel(), *FHost); };
  QTest::mouseClick(panel->btResultBottomApply, Qt::LeftButton);
  EXPECT_EQ(refused, QString());
  // Rows count from 0, so records 2 and 7 are rows 1 and 6. Record 3, whose check was cleared, is
  // row 2 and keeps "item 3".
  EXPECT_EQ(FView->ChangedRows(), (QList<int64_t>{1, 6}));
  EXPECT_EQ(HostName(1), u"AI 2"_s);
  EXPECT_EQ(HostName(2), u"item 3"_s);
  EXPECT_EQ(HostName(6), u"AI 7"_s);
  EXPECT_EQ(FHost->ModifiedRecordCount(), 2);
  EXPECT_FALSE(FView->CellIsChanged(2, 1)) << "only the filled field changes";
  // The user may still discard them as any edit.
  FHost->CancelAll();
  EXPECT_FALSE(FView->IsChanged());
  EXPECT_EQ(HostName(1), u"item 2"_s);
}

TEST_F(AIQueryTableFill, CancelLeavesTheTableAsItWasAndNewRecordsAreAppended)
{
  AskFillOfThreeRecords();
  bool applied = false;
  FPopover->OnApply = [&] { applied = true; };
  QTest::mouseClick(Panel()->btResultBottomClose, Qt::LeftButton);
  EXPECT_FALSE(applied);
  EXPECT_FALSE(FView->IsChanged());

  // Two new records: no source records to compare with, and Fill appends them.
  FProvider.SetAnswering([](const QByteArray&) {
    return QStringList{uR"(```json
[{"name":"New A","amount":1.25},{"name":"New B","amount":null}]
```)"_s};
  });
  // Opening again gives a fresh page, so nothing of the cancelled fill of three records is left in
  // its fields.
  OpenFill();
  TAIAssistantQueryDesignForm_TableView* design = Design();
  QTest::mouseClick(design->rbInsertRecords, Qt::LeftButton);
  RetypeText(design->edInsertRecords, u"2"_s);
  Pick(design->btTarget, {u"name"_s, u"amount"_s});
  QTest::keyClicks(design->meRequest, u"Two more"_s);
  ASSERT_EQ(Captions(design->TargetBubbles()), (QStringList{u"name"_s, u"amount"_s}));
  FPopover->btAskAI->click();
  QTRY_VERIFY_WITH_TIMEOUT(Panel() && Panel()->State() == aqsResult, 20000);
  TAIAssistantQueryPanel_TableView* panel = Panel();
  // New records have no counterpart in the table, so comparing is disabled and the left side stays
  // hidden.
  EXPECT_FALSE(panel->btResultBottomCompare->isEnabled());
  EXPECT_FALSE(panel->plResultCompareLeft->isVisible());
  EXPECT_EQ(panel->laResultCompareRightValue->text(), u"2/2 selected records"_s);
  QString refused = u"not applied"_s;
  FPopover->OnApply = [&] { refused = ApplyAIQueryTableFill(*Panel(), *FHost); };
  QTest::mouseClick(panel->btResultBottomApply, Qt::LeftButton);
  EXPECT_EQ(refused, QString());
  // Ten records plus two make 12. The new ones stand at the end, in rows 10 and 11, and are
  // pending inserts until the viewer saves.
  ASSERT_EQ(FHost->RecordCount(), 12);
  EXPECT_EQ(FView->PendingCount(Engine::TRowStatus::Inserted), 2);
  EXPECT_EQ(HostName(10), u"New A"_s);
  EXPECT_EQ(FHost->StringData(2, 10), u"1.25"_s);
  EXPECT_TRUE(FHost->CellIsNull(2, 11));
}

// The core library's word of each batch done reaches the loading page and the popover's bar: the
// records made so far among those asked for, under a title that turns with the clock. The second
// batch's answer is held until the counts were seen; the panel's clock runs fast meanwhile.
TEST_F(AIQueryTableFill, EachBatchDoneCountsOnTheLoadingPageAndThePopoversBar)
{
  // Shared with the provider's thread, which may still hold it when the test ends.
  struct THold {
    std::mutex Lock;
    std::condition_variable Released;
    // The wait below tests this flag under the lock. If the release came before the provider's
    // thread began to wait, the notification alone would be lost and the thread would stay
    // blocked.
    bool Free = false;
    // Raised on the provider's thread and read by the test, hence atomic.
    std::atomic<int> Asked = 0;
  };
  const auto hold = std::make_shared<THold>();
  const auto release = [hold] {
    {
      const std::lock_guard guard(hold->Lock);
      hold->Free = true;
    }
    hold->Released.notify_all();
  };
  // Releases the held answer even if an assertion leaves the test early; otherwise the provider's
  // thread would wait forever. Calling release a second time changes nothing.
  const auto releaseAtEnd = qScopeGuard(release);
  FProvider.SetAnswering([hold](const QByteArray& body) {
    // The counter is raised before the comparison, so the first request passes with 1 and just the
    // second is held.
    if (++hold->Asked == 2) {
      std::unique_lock guard(hold->Lock);
      hold->Released.wait(guard, [&] { return hold->Free; });
    }
    // The number of records is read from the request's wording, so each batch gets as many as it
    // asked for. If that wording changes, the capture is empty, the count becomes 0 and the run
    // brings no records.
    static const QRegularExpression generate(u"Generate (\\d+) new records"_s);
    const int count = generate.match(RequestTurn(body)).captured(1).toInt();
    QJsonArray answer;
    for (int i = 0; i < count; ++i)
      answer.append(QJsonObject{{u"name"_s, u"New %1"_s.arg(i)}});
    return QStringList{u"```json\n"_s + QString::fromUtf8(QJsonDocument(answer).toJson()) + u"```"_s};
  });
  OpenFill();
  TAIAssistantQueryDesignForm_TableView* design = Design();
  QTest::mouseClick(design->rbInsertRecords, Qt::LeftButton);
  RetypeText(design->edInsertRecords, u"120"_s);
  Pick(design->btTarget, {u"name"_s});
  QTest::keyClicks(design->meRequest, u"More items"_s);
  FPopover->btAskAI->click();
  QTRY_VERIFY_WITH_TIMEOUT(Panel() && Panel()->State() == aqsLoading, 20000);
  TAIAssistantQueryPanel_TableView* panel = Panel();
  auto* clock = panel->findChild<QTimer*>(u"tiProgress"_s);
  ASSERT_NE(clock, nullptr);
  // The clock ticks every 5 ms so that the counts and titles are refreshed quickly; the test need
  // not sit through ticks at their usual pace.
  clock->setInterval(5);

  // Only the beginning is compared, because an estimate of the time left may follow the counts.
  // With 120 asked for, 50 done is the state after the first batch.
  QTRY_VERIFY_WITH_TIMEOUT(FPopover->nbLoading->Message().startsWith(u" (50/120)"_s), 20000);
  EXPECT_TRUE(FPopover->nbLoading->isVisible());
  EXPECT_EQ(hold->Asked.load(), 2) << "the second batch is still being answered";
  const QStringList titles{u"Analyzing your request..."_s, u"Synthesizing details..."_s,
                           u"Still working on a response..."_s, u"Deep-diving into your request..."_s};
  // Any of the four titles will do, since the fast clock may have turned it several times by now.
  // The next check reads both titles without running events between, so they cannot drift apart.
  EXPECT_TRUE(titles.contains(FPopover->nbLoading->Title())) << FPopover->nbLoading->Title().toStdString();
  EXPECT_EQ(panel->plLoading->laLoading->text(), FPopover->nbLoading->Title());

  release();
  QTRY_VERIFY_WITH_TIMEOUT(panel->State() == aqsResult, 20000);
  // The first batch brought 50 of the 120, and the whole run took three requests. The released
  // second batch therefore was neither the last nor asked for twice.
  EXPECT_EQ(hold->Asked.load(), 3);
  EXPECT_EQ(panel->ProgressLoadingMessage(), QString()) << "the counts go with the loading page";
  EXPECT_EQ(panel->laResultCompareRightValue->text(), u"120/120 selected records"_s);
  // Drops the answering function, and with it the provider's share in the hold.
  FProvider.SetAnswering(nullptr);
}

// The same fill over a PostgreSQL table: the server's dates and numbers go out as the page shows
// them, the suggestions come back as the columns take them, and Fill writes them into the
// viewer's cached edits.
TEST_F(AIQueryTableFill, APostgreSqlTableIsFilledThroughThePageAndThePanel)
{
  Engine::TConnectionSettings settings;
  // Without settings for a server the test is skipped, not failed.
  if (!TestServerSettings(Engine::TConnectionKind::PostgreSql, settings))
    GTEST_SKIP() << "no PostgreSQL server given";
  // The process id in the name keeps two test runs on the same server from using one table.
  const QString table = u"fill_panel_%1"_s.arg(QCoreApplication::applicationPid());
  auto executor = std::make_shared<Engine::TConnectionExecutor>();
  ASSERT_EQ(executor->Open(settings), QString());
  // Returns the server's error text, or an empty string on success. It holds its own share of the
  // executor, so the guard that drops the table can still use the connection at the end.
  const auto exec = [executor](const QString& sql) {
    return executor->Run([sql](QSqlDatabase& database) {
      QSqlQuery query(database);
      return query.exec(sql) ? QString() : query.lastError().text();
    });
  };
  // Process ids come round again, so a table left by a run that was killed may already have this
  // name.
  ASSERT_EQ(exec(u"DROP TABLE IF EXISTS %1"_s.arg(table)), QString());
  ASSERT_EQ(exec(u"CREATE TABLE %1 (id integer PRIMARY KEY, name text, born date, amount numeric(8,2))"_s.arg(table)),
            QString());
  // Set up as soon as the table exists, so it is dropped even if a later assertion ends the test
  // early.
  const auto dropTable = qScopeGuard([exec, table] { exec(u"DROP TABLE IF EXISTS %1"_s.arg(table)); });
  ASSERT_EQ(exec(u"INSERT INTO %1 VALUES (1, 'Ann', '1990-01-02', 1.5), (2, 'Bob', NULL, 2.25)"_s.arg(table)),
            QString());
  // Replaces the SQLite viewer and has to come before OpenFill, which hands FInfo with the new
  // handle and fields to the popover.
  OpenHost(executor, table, ccPGSQL, {u"id"_s, u"name"_s, u"born"_s, u"amount"_s});
  FProvider.SetAnswering([](const QByteArray& body) {
    QJsonArray answer;
    // The values depend on the row, so a mix-up shows: row 2 gets the date 2000-02-15 and the
    // amount 2 * 10.5 = 21.
    for (const QJsonValue record : RequestRecords(body))
      answer.append(QJsonObject{{u"row"_s, record[u"row"_s]},
                                {u"born"_s, u"2000-0%1-15"_s.arg(record[u"row"_s].toInt())},
                                {u"amount"_s, record[u"row"_s].toInt() * 10.5}});
    return QStringList{u"```json\n"_s + QString::fromUtf8(QJsonDocument(answer).toJson()) + u"```"_s};
  });
  OpenFill();
  // The date is both filled and given as reference below, so the request carries its old value
  // while the answer brings a new one.
  Pick(Design()->btTarget, {u"born"_s, u"amount"_s});
  ChooseRecords(artCustom);
  RetypeText(Design()->edCustom, u"1-2"_s);
  Pick(Design()->btSource, {u"name"_s, u"born"_s});
  QTest::keyClicks(Design()->meRequest, u"Birthdays and amounts"_s);
  FPopover->btAskAI->click();
  QTRY_VERIFY_WITH_TIMEOUT(Panel() && Panel()->State() == aqsResult, 20000);
  QTRY_VERIFY_WITH_TIMEOUT(Panel()->ResultFrame()->NGrid()->GridModel()->IsIdle(), 20000);
  // The NULL date goes out as a JSON null, not as an empty text or a left-out member. The amount
  // is only a destination and is not sent.
  EXPECT_EQ(RequestRecords(FProvider.Requests().back().Body),
            (QJsonArray{QJsonObject{{u"row"_s, 1}, {u"name"_s, u"Ann"_s}, {u"born"_s, u"1990-01-02"_s}},
                        QJsonObject{{u"row"_s, 2}, {u"name"_s, u"Bob"_s}, {u"born"_s, QJsonValue()}}}));
  EXPECT_EQ(Panel()->laResultCompareRightValue->text(), u"2/2 selected records"_s);

  QString refused = u"not applied"_s;
  FPopover->OnApply = [&] { refused = ApplyAIQueryTableFill(*Panel(), *FHost); };
  QTest::mouseClick(Panel()->btResultBottomApply, Qt::LeftButton);
  EXPECT_EQ(refused, QString());
  EXPECT_EQ(FView->PendingCount(Engine::TRowStatus::Updated), 2);
  // Bob had no date before, so this also shows a NULL being replaced. Columns count from 0: 2 is
  // the date, 3 the amount.
  EXPECT_EQ(FHost->StringData(2, 1), u"2000-02-15"_s);
  EXPECT_EQ(FHost->StringData(3, 1), u"21"_s);
  EXPECT_EQ(FHost->StringData(1, 0), u"Ann"_s) << "a field not filled keeps its value";
}

TEST_F(AIQueryTableFill, AWrongAnswerShowsItsReasonOffersNothingAndAskingAgainBringsTheResult)
{
  OpenFill();
  // One record is answered where "2-3" asks for two. The run must refuse the whole answer, not
  // offer the one record that would fit.
  FProvider.SetAnswer({u"```json\n[{\"row\":2,\"name\":\"Only one\"}]\n```"_s});
  Pick(Design()->btTarget, {u"name"_s});
  ChooseRecords(artCustom);
  RetypeText(Design()->edCustom, u"2-3"_s);
  QTest::keyClicks(Design()->meRequest, u"Give them names"_s);
  FPopover->btAskAI->click();
  // The reason may appear in the popover's error bar or on the panel's error page, so the wait
  // ends with either and the text is taken from the one in use.
  QTRY_VERIFY_WITH_TIMEOUT(FPopover->nbError->isVisible() || (Panel() && Panel()->State() == aqsError), 20000);
  const QString shown =
    Panel() && Panel()->State() == aqsError ? Panel()->plError->laError->text() : FPopover->nbError->Message();
  EXPECT_TRUE(shown.contains(u"holds 1 records where 2 were asked for"_s)) << shown.toStdString();
  EXPECT_FALSE(FView->IsChanged());

  // Asked again with an answer that fits, the same request brings the result.
  AnswerWithNames();
  // Nothing on the page is set again: the fields, records and instruction have to survive the
  // failed run for this second request to hold two records.
  FPopover->btAskAI->click();
  QTRY_VERIFY_WITH_TIMEOUT(Panel() && Panel()->State() == aqsResult, 20000);
  EXPECT_EQ(Panel()->laResultCompareRightValue->text(), u"2/2 selected records"_s);
  EXPECT_EQ(RequestRecords(FProvider.Requests().back().Body).size(), 2);
}

// A saved fill of the names of records 2-4 from their ids and amounts, listed in the project.
Engine::TAIQueryValues AIQueryTableFill::AddSavedFill()
{
  Engine::TAIQueryValues values;
  values.Name = u"Friendly names"_s;
  values.Request = u"Give them names"_s;
  values.QueryType = 9;
  // Bit 3 is the place of table data, as in the tests of the saved actions, so the popover opened
  // for a table lists it.
  values.UseCases = 1u << 3;
  values.InputTypes = 1u << 7;
  values.ExtraInfo = QJsonObject{{u"targetfields"_s, QJsonArray{u"name"_s}},
                                 {u"sourcefields"_s, QJsonArray{u"id"_s, u"amount"_s}},
                                 {u"records"_s, u"2-4"_s},
                                 {u"insert"_s, false}};
  QString error;
  // An EXPECT and not an ASSERT, because the latter returns without a value and cannot be used in
  // a function that returns one.
  EXPECT_NE(Engine::AddAIQuery(FFacade->Handle(), FProject->FCCHandle, values, error), 0u) << error.toStdString();
  return values;
}

// Selects the list's row of that name ("Untitled" is the new action's) and waits for its page.
void AIQueryTableFill::SelectAction(const QString& name)
{
  // Searches from the first row and asks for one exact hit, among the top-level rows only.
  const QModelIndexList found = FPopover->QueryModel()->match(FPopover->QueryModel()->index(0, 0), Qt::DisplayRole,
                                                              name, 1, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << name.toStdString();
  FPopover->vtQuery->VTree->setCurrentIndex(found.first());
  const bool isNew = name == u"Untitled"_s;
  // The page shown before may still be there and already prepared, so the wait also checks that
  // the page is of the right kind, new or saved.
  QTRY_VERIFY_WITH_TIMEOUT(Design() && Design()->PrepareShowDone() && Design()->IsNewDesignForm() == isNew, 20000);
}

TEST_F(AIQueryTableFill, ASavedFillKeepsItsFieldsAndRecordsInItsFileAndOpensWithThem)
{
  const Engine::TAIQueryValues values = AddSavedFill();
  QFile file(Engine::AIQueryFolder() + u"/Friendly names.json"_s);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file must hold the same members as were handed to AddAIQuery, which the page later reads
  // back into its bubbles and records text.
  EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object()[u"extraInfo"_s].toObject(), values.ExtraInfo);
  // The action was added behind the popover's back, so the list is refreshed before it opens.
  Relist();

  Open(TableView, FInfo);
  SelectAction(u"Friendly names"_s);
  TAIAssistantQueryDesignForm_TableView* design = Design();
  EXPECT_EQ(design->meRequest->toPlainText(), u"Give them names"_s);
  EXPECT_EQ(Captions(design->TargetBubbles()), (QStringList{u"name"_s}));
  EXPECT_EQ(Captions(design->SourceBubbles()), (QStringList{u"id"_s, u"amount"_s}));
  // The saved text "2-4" names certain records, so the page opens with the custom type and an
  // editable text instead of its usual whole page.
  EXPECT_EQ(design->RecordsType(), artCustom);
  EXPECT_EQ(design->edCustom->text(), u"2-4"_s);
  // A saved action shows its problems at once: no warning here, all is given.
  for (const QLabel* warning : {design->imgRecordsWarning, design->imgInstructionsWarning, design->ImgTargetWarning})
    EXPECT_FALSE(warning->isVisible());

  // Saved again, the file keeps the fields, never the viewer's dataset.
  QTest::keyClick(design->meRequest, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(design->meRequest, u" please"_s);
  QTest::keyClick(design->meRequest, Qt::Key_S, Qt::ControlModifier);
  // Saving goes on after the key press; reading the file before it ends could still give the old
  // text.
  QTRY_VERIFY_WITH_TIMEOUT(!design->Saving(), 20000);
  // Closed and opened again so that the new contents are read from the start, also if saving put a
  // new file in place of the old.
  file.close();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
  EXPECT_EQ(saved[u"request"_s].toString(), u"Give them names please"_s);
  // Compared as text, so that a difference names the member.
  EXPECT_EQ(QJsonDocument(saved[u"extraInfo"_s].toObject()).toJson().toStdString(),
            QJsonDocument(values.ExtraInfo).toJson().toStdString());
}

// The new action's page and a saved one share the popover's user info, which the host hands in
// again at each opening: the saved page still saves and asks with its own records.
TEST_F(AIQueryTableFill, ASavedPageKeepsItsRecordsWhenTheHostHandsItsInfoAgain)
{
  AddSavedFill();
  Relist();
  OpenFill();
  AnswerWithNames();
  Pick(Design()->btTarget, {u"name"_s});
  Pick(Design()->btSource, {u"id"_s});
  ChooseRecords(artCustom);
  // Deliberately other records than the saved "2-4": if the two pages mixed up their shared info,
  // "1-2" would turn up in the saved file or in the request.
  RetypeText(Design()->edCustom, u"1-2"_s);
  QTest::keyClicks(Design()->meRequest, u"Give them names"_s);

  SelectAction(u"Friendly names"_s);
  // The same object as at the opening, handed over while the saved page is showing. The page must
  // keep its own records and not take up what the new action left there.
  FPopover->SetUserInfo(&FInfo);
  QTest::keyClick(Design()->meRequest, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(Design()->meRequest, u" kindly"_s);
  QTest::keyClick(Design()->meRequest, Qt::Key_S, Qt::ControlModifier);
  QTRY_VERIFY_WITH_TIMEOUT(!Design()->Saving(), 20000);
  QFile file(Engine::AIQueryFolder() + u"/Friendly names.json"_s);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
  EXPECT_EQ(saved[u"request"_s].toString(), u"Give them names kindly"_s);
  EXPECT_EQ(saved[u"extraInfo"_s].toObject()[u"records"_s].toString(), u"2-4"_s);

  FPopover->btAskAI->click();
  QTRY_VERIFY_WITH_TIMEOUT(Panel() && Panel()->State() == aqsResult, 20000);
  // Records 2 to 4 make three; the new action's "1-2" would have made two.
  EXPECT_EQ(RequestRecords(FProvider.Requests().back().Body).size(), 3);
}

// The colour most pixels have of a small square at that place of the widget, in the shot.
QColor FillColourAt(const TMendShot& shot, const QWidget* widget, QPoint place, const QWidget* host)
{
  // The place is given in the widget's own coordinates and is turned first into the host's and
  // then into the image's pixels, which differ at 2x. Taking the most frequent colour of a 6 by 6
  // square leaves stray pixels out.
  return DominantColor(shot.Image, DeviceArea(shot.Image, QRect(widget->mapTo(host, place), QSize(6, 6))));
}

// The design page and the result page read in both themes at 1x and 2x; pictures in test-output/ai.
TEST_F(AIQueryTableFill, TheDesignAndResultPagesReadInBothThemes)
{
  OpenFill();
  // A fixed size, so the pages are laid out alike in each run and the measured places stay on
  // empty ground.
  FPopover->resize(760, 560);
  Pick(Design()->btTarget, {u"name"_s});
  const auto shoot = [this](const QString& name, QWidget* page, QPoint place) {
    const std::vector<TMendShot> shots = ExpectContrastInShots(
      FPopover.get(), name,
      [&] {
        // Collected in a function that the shot helper calls, so that the places come from the
        // page as it is laid out then, not from an earlier state.
        QList<TContrastPlace> places =
          LabelPlaces(FPopover.get(), FPopover.get()) + ButtonPlaces(FPopover.get(), FPopover.get());
        // The suggested instructions read on their bubbles.
        for (const auto* bubble : FPopover->findChildren<TAIAssistantQuerySuggestionBubble*>())
          if (bubble->isVisibleTo(FPopover.get()))
            places.append({"suggestion \"" + bubble->Caption().toStdString() + '"',
                           QRect(bubble->mapTo(FPopover.get(), QPoint(3, 3)), bubble->size() - QSize(6, 6))});
        return places;
      },
      {}, u"ai"_s);
    // Two themes at two scales make four shots.
    EXPECT_EQ(shots.size(), 4u);
    for (const TMendShot& shot : shots)
      EXPECT_EQ(FillColourAt(shot, page, place, FPopover.get()),
                ThemeQColor(TThemeColor::AIQueryPanel, shot.Dark ? themeDark : themeWindows))
        << name.toStdString() << ", " << ShotName(shot);
    return shots;
  };
  TAIAssistantQueryDesignForm_TableView* design = Design();
  // A place 24 pixels to the right of the radio button's text, where the page's bare background
  // should show.
  shoot(u"fill-design"_s, design->plRecords, design->rbInsertRecords->geometry().topRight() + QPoint(24, 2));

  AnswerWithNames();
  ChooseRecords(artCustom);
  RetypeText(design->edCustom, u"2-3, 7"_s);
  Pick(design->btSource, {u"id"_s});
  QTest::keyClicks(design->meRequest, u"Give them names"_s);
  FPopover->btAskAI->click();
  QTRY_VERIFY_WITH_TIMEOUT(Panel() && Panel()->State() == aqsResult, 20000);
  TAIAssistantQueryPanel_TableView* panel = Panel();
  QTRY_VERIFY_WITH_TIMEOUT(panel->ResultFrame()->NGrid()->GridModel()->IsIdle(), 20000);
  const std::vector<TMendShot> shots = shoot(u"fill-result"_s, panel->laResultCompareRight->parentWidget(),
                                             panel->laResultCompareRight->geometry().topRight() + QPoint(12, 0));
  // The suggested records' checks are drawn, set, in the first column of every row.
  TDeverirGrid* grid = panel->ResultFrame()->NGrid();
  // The check has no text for the label places to find, so its cell is measured by itself, for the
  // first row in each of the shots.
  for (const TMendShot& shot : shots) {
    const QRect cell = grid->visualRect(grid->GridModel()->index(0, 0));
    const QRect area(grid->viewport()->mapTo(FPopover.get(), cell.topLeft()), cell.size());
    EXPECT_GE(AreaContrast(shot.Image, area), MarkContrastMinimum) << ShotName(shot);
  }
}

TEST(AITableFillProgress, TheTitleTurnsAndTheMessageCountsDown)
{
  int32_t ticks = 0;
  QStringList titles;
  // The counter is raised before the title is asked for, so index i holds the title at tick i + 1:
  // index 3 is tick 4, where the second title begins, and index 24 is tick 25, where the turn
  // starts over.
  for (int second = 1; second <= 26; ++second) {
    ++ticks;
    titles.append(TableFillProgressTitle(ticks));
  }
  EXPECT_EQ(titles.at(0), u"Analyzing your request..."_s);
  EXPECT_EQ(titles.at(2), u"Analyzing your request..."_s);
  EXPECT_EQ(titles.at(3), u"Synthesizing details..."_s);
  EXPECT_EQ(titles.at(11), u"Still working on a response..."_s);
  EXPECT_EQ(titles.at(19), u"Deep-diving into your request..."_s);
  EXPECT_EQ(titles.at(24), u"Synthesizing details..."_s) << "the counter starts again at 4";
  EXPECT_EQ(titles.at(25), u"Synthesizing details..."_s);

  struct TCase {
    int64_t Done, Total;
    int32_t Elapsed, Since;
    double PerRecord;
    QString Message;
  };
  // The estimate is the records left times the seconds per record, less the seconds since the last
  // batch: 80 * 0.2 = 16, and 14 two seconds later. 90 * 13 = 1170 seconds reads 19m 30s. At 3
  // seconds elapsed there is no message yet. With 8 records left at one second each, 15 seconds of
  // waiting still read as almost done, and 16 as taking longer.
  const QList<TCase> cases{
    {20, 100, 3, 0, 0.15, {}},
    {20, 100, 4, 0, 0.2, u" (20/100) - 16s remaining"_s},
    {20, 100, 6, 2, 0.2, u" (20/100) - 14s remaining"_s},
    {10, 100, 130, 0, 13, u" (10/100) - 19m 30s remaining"_s},
    {96, 100, 96, 0, 1, u" (96/100) - A few seconds remaining"_s},
    {100, 100, 100, 0, 1, u" (100/100)"_s},
    {99, 100, 99, 1, 1, u" (99/100) - Almost done..."_s},
    {92, 100, 99, 15, 1, u" (92/100) - Almost done..."_s},
    {92, 100, 99, 16, 1, u" (92/100) - Taking longer than expected..."_s},
    {40, 100, 40, 0, 1, u" (40/100) - 1m 00s remaining"_s},
    {0, 0, 40, 0, 0, {}},
  };
  for (const TCase& item : cases)
    EXPECT_EQ(TableFillProgressMessage(item.Done, item.Total, item.Elapsed, item.Since, item.PerRecord), item.Message)
      << item.Done << "/" << item.Total << " at " << item.Elapsed;
}

} // namespace table_fill_popover_test
