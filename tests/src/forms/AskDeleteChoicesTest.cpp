// The option choices of the delete confirmation: which kinds of object may drop with CASCADE,
// when the core library's lists of choices replace the dialog's own, and what the choices
// answer.
#include "forms/AskDeleteDialogForm.h"

#include "engine/CCDeverirConventions.h"
#include "icons/ImageControl.h"
#include "model/CMBase.h"
#include "theme/ThemedControls.h"

#include "FormsFixture.h"
#include "support/FacadeContext.h"
#include "support/ScopedEntry.h"

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One row of the table: a kind, the service provider it is asked with, and the expected answer.
// The provider decides only for packages and roles here, which therefore appear with several
// providers.
struct TKindCase {
  TCMObjectType Type;
  int32_t ServiceProvider;
  bool Cascade;
};

// IsCascadeKind is static, so the whole table is checked without building a dialog.
TEST(AskDeleteChoices, CascadeIsOfferedForTheKindsThatDropWithIt)
{
  using enum TCMObjectType;
  const TKindCase cases[] = {
    {Aggregate_PGSQL, 0, true},
    {Cast_PGSQL, 0, true},
    {Conversion_PGSQL, 0, true},
    {Domain_PGSQL, 0, true},
    {Function_PGSQL, 0, true},
    {Index_PGSQL, 0, true},
    {Language_PGSQL, 0, true},
    {Operator_PGSQL, 0, true},
    {OperatorClass_PGSQL, 0, true},
    {Sequence_PGSQL, 0, true},
    {TableNormal_PGSQL, 0, true},
    {TableForeign_PGSQL, 0, true},
    {TablePartitioned_PGSQL, 0, true},
    {TableRedshiftExternal_PGSQL, 2, true},
    {Trigger_PGSQL, 0, true},
    {TypeBase_PGSQL, 0, true},
    {TypeComposite_PGSQL, 0, true},
    {TypeEnum_PGSQL, 0, true},
    {TypePseudo_PGSQL, 0, true},
    {TypeRange_PGSQL, 0, true},
    {View_PGSQL, 0, true},
    {Schema_DAMENG, 0, true},
    {Table_SNOWFLAKE, 0, true},
    {TableHybrid_SNOWFLAKE, 0, true},
    {TableDynamic_SNOWFLAKE, 0, true},
    {User_ORA, 0, true},
    // Packages only on KingbaseES, IvorySQL and HighGo; roles only on Redshift.
    {Package_PGSQL, 14, true},
    {Package_PGSQL, 16, true},
    {Package_PGSQL, 17, true},
    {Package_PGSQL, 0, false},
    {Package_PGSQL, 15, false},
    {Role_PGSQL, 2, true},
    {Role_PGSQL, 0, false},
    // Kinds without the option.
    {Table_PGSQL, 0, false},
    {Schema_PGSQL, 0, false},
    {Table_MYSQL, 0, false},
    {View_ORA, 0, false},
    {Table_ORA, 0, false},
    {View_SNOWFLAKE, 0, false},
  };
  for (const TKindCase& c : cases) {
    // The trace gives the kind and provider as numbers, so a failure in the loop points to its
    // row.
    SCOPED_TRACE(testing::Message() << int(c.Type) << " provider " << c.ServiceProvider);
    EXPECT_EQ(TAskDeleteDialogForm::IsCascadeKind(c.Type, c.ServiceProvider), c.Cascade);
  }
}

// Objects known by handle, and the lists of choices the core library answers, in place of the
// stand-in's entries.
struct TFakeChoiceObject {
  TCMObjectType Type;
  int32_t ServiceProvider = 0;
};
// These three are globals because the replaced library entries are plain functions and cannot
// carry a fixture pointer. SetUp empties them, so nothing passes from one test to the next.
std::map<TDeverirHandle, TFakeChoiceObject> FakeObjects;
// Keyed by the number of the list; each pair is the text shown and the value behind it, handed
// over in this order.
std::map<int32_t, std::vector<std::pair<const char*, int64_t>>> FakeLists;
// Numbers of the lists asked for, in order, including those that have no entry in FakeLists.
std::vector<int32_t> AskedLists;

// at() throws for an unknown handle, so an object must be entered in FakeObjects before a dialog
// asks about it.
int32_t FakeObjectType(TDeverirHandle object) { return int32_t(FakeObjects.at(object).Type); }

int32_t FakeServiceProvider(TDeverirHandle object) { return FakeObjects.at(object).ServiceProvider; }

// The same connection type for each object, so kind, provider and operation are what differ
// between the tests.
int32_t FakeConnType(TDeverirHandle) { return ccUnknown; }

TDeverirHandle NoSchema(TDeverirHandle) { return 0; }

// Answers 0 without adding anything when no list is prepared, otherwise passes each pair to
// addItem and answers 1. The list pointer is only handed back to the callback, never read here.
uint8_t FakeMiscList(TDeverirHandle, TDeverirHandle, int32_t miscEnum, const void*, uint8_t, uint8_t, void* list,
                     TCCAddItemCallback addItem)
{
  // Noted before the lookup, so a request that finds no list is still seen by the tests.
  AskedLists.push_back(miscEnum);
  const auto found = FakeLists.find(miscEnum);
  if (found == FakeLists.end())
    return 0;
  for (const auto& [text, value] : found->second)
    addItem(list, text, value);
  return 1;
}

// Runs the real dialog on a single object, with the library entries for kind, provider,
// connection, schema and lists replaced. A test fills FakeLists first, then calls Prepare, then
// reads the combo boxes and AskedLists.
class AskDeleteChoicesTest : public FormsFixture {
protected:
  void SetUp() override
  {
    FormsFixture::SetUp();
    // A fatal failure here keeps the test body from running without an open context.
    ASSERT_TRUE(FContext.IsOpen());
    FakeObjects.clear();
    FakeLists.clear();
    AskedLists.clear();
  }

  // A dialog over one object of the kind, prepared, once its lists have come.
  std::unique_ptr<TAskDeleteDialogForm> Prepare(TCMObjectType type, int32_t serviceProvider,
                                                TAskDeleteType operation = adtDeleteObject)
  {
    // Entered before the dialog exists, because the replaced entries look the handle up as soon as
    // they are asked.
    FakeObjects[FObject.FCCHandle] = {type, serviceProvider};
    FObject.FName_Cache = u"thing"_s;
    auto dialog = std::make_unique<TAskDeleteDialogForm>();
    dialog->SetAskDeleteType(operation);
    // The dialog is given a pointer to the fixture's member, which outlives the dialog held by the
    // test body.
    dialog->SetCMBaseList({&FObject});
    dialog->SetUseSafeConfirm(false);
    dialog->PrepareShow();
    const QString title = TAskDeleteDialogForm::TitleOf(operation);
    // The lists arrive after PrepareShow has returned, and the title is the sign that they have.
    // This is EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(WaitUntil([&] { return dialog->windowTitle() == title; }));
    return dialog;
  }

  // The texts in row order, so a comparison checks the order as well as the content.
  static QStringList Texts(const TComboBox* combo)
  {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
      texts << combo->itemText(i);
    return texts;
  }

  // Declared before the replaced entries: members are built in order and destroyed in reverse, so
  // the context is there before the first replacement and outlasts the last.
  TFacadeContext FContext;
  TScopedEntry<decltype(LibCC::getObjectType)> FType{LibCC::getObjectType, FakeObjectType};
  TScopedEntry<decltype(LibCC::getServiceProvider)> FProvider{LibCC::getServiceProvider, FakeServiceProvider};
  TScopedEntry<decltype(LibCC::getConnType)> FConnType{LibCC::getConnType, FakeConnType};
  TScopedEntry<decltype(LibCC::getSchema)> FSchema{LibCC::getSchema, NoSchema};
  TScopedEntry<decltype(LibCC::obtainMiscList)> FMiscList{LibCC::obtainMiscList, FakeMiscList};
  TCMBase FObject;

public:
  // A nonzero handle, which is also the key under which Prepare files the object in FakeObjects.
  AskDeleteChoicesTest() { FObject.FCCHandle = 9001; }
};

TEST_F(AskDeleteChoicesTest, AViewOffersTheDialogsOwnCascadeChoice)
{
  const auto dialog = Prepare(TCMObjectType::View_PGSQL, 0);
  EXPECT_FALSE(dialog->imgIcon->Picture().isNull());
  // A view asks the library for no list, so the two choices below are the dialog's own. Row 0 is
  // Disable and the default; row 1 turns the cascade on.
  EXPECT_TRUE(AskedLists.empty());
  ASSERT_FALSE(dialog->cbDropCascade->isHidden());
  EXPECT_TRUE(dialog->cbFKeyChecks->isHidden());
  EXPECT_EQ(Texts(dialog->cbDropCascade), (QStringList{u"Disable"_s, u"Enable"_s}));
  EXPECT_FALSE(dialog->IsDropCascade());
  dialog->cbDropCascade->setCurrentIndex(1);
  EXPECT_TRUE(dialog->IsDropCascade());
}

TEST_F(AskDeleteChoicesTest, ARedshiftRoleTakesTheCoreLibrarysChoicesWhereZeroCascades)
{
  // The values run opposite to the dialog's own rows: here 0 means CASCADE and 1 means RESTRICT.
  // Row 0 must therefore answer true and row 1 false, the reverse of what a view gives.
  FakeLists[MiscRedshiftRoleDropType_PGSQL] = {{"CASCADE", 0}, {"RESTRICT", 1}};
  const auto dialog = Prepare(TCMObjectType::Role_PGSQL, ServiceProviderRedshift);
  EXPECT_EQ(AskedLists, std::vector<int32_t>{MiscRedshiftRoleDropType_PGSQL});
  ASSERT_FALSE(dialog->cbDropCascade->isHidden());
  EXPECT_EQ(Texts(dialog->cbDropCascade), (QStringList{u"CASCADE"_s, u"RESTRICT"_s}));
  EXPECT_EQ(dialog->cbDropCascade->currentIndex(), 0);
  EXPECT_TRUE(dialog->IsDropCascade());
  dialog->cbDropCascade->setCurrentIndex(1);
  EXPECT_FALSE(dialog->IsDropCascade());
}

TEST_F(AskDeleteChoicesTest, AnEmptyListFromTheCoreLibraryLeavesNoChoice)
{
  // FakeLists is empty, so the library answers 0 and the combo box gets no rows. Although 0 stands
  // for CASCADE with this kind, the absence of a selection must not be taken for it.
  const auto dialog = Prepare(TCMObjectType::Role_PGSQL, ServiceProviderRedshift);
  EXPECT_EQ(dialog->cbDropCascade->count(), 0);
  EXPECT_FALSE(dialog->IsDropCascade());
}

TEST_F(AskDeleteChoicesTest, ForeignKeyChecksComeFromTheCoreLibraryForMySQLTables)
{
  FakeLists[MiscForeignKeyChecksType] = {{"Default", ForeignKeyChecksTypeDefault},
                                         {"Disable", ForeignKeyChecksTypeDisable},
                                         {"Enable", ForeignKeyChecksTypeEnable}};
  for (const TAskDeleteType operation : {adtDeleteObject, adtEmptyTable, adtTruncateTable}) {
    SCOPED_TRACE(TAskDeleteDialogForm::TitleOf(operation).toStdString());
    // Cleared in each round, since the check below expects exactly one request per dialog.
    AskedLists.clear();
    const auto dialog = Prepare(TCMObjectType::Table_MYSQL, 0, operation);
    EXPECT_EQ(AskedLists, std::vector<int32_t>{MiscForeignKeyChecksType});
    EXPECT_TRUE(dialog->cbDropCascade->isHidden());
    ASSERT_FALSE(dialog->cbFKeyChecks->isHidden());
    EXPECT_EQ(Texts(dialog->cbFKeyChecks), (QStringList{u"Default"_s, u"Disable"_s, u"Enable"_s}));
    EXPECT_EQ(dialog->FKeyChecks(), ForeignKeyChecksTypeDefault);
    // Row 2 was supplied with ForeignKeyChecksTypeEnable, so that is the value FKeyChecks must
    // return.
    dialog->cbFKeyChecks->setCurrentIndex(2);
    EXPECT_EQ(dialog->FKeyChecks(), ForeignKeyChecksTypeEnable);
  }
}

TEST_F(AskDeleteChoicesTest, OtherOperationsOfferNoOption)
{
  for (const TAskDeleteType operation : {adtDeleteObjectBody, adtPurgeRecycleBin}) {
    // The same kind offers the cascade when the operation is adtDeleteObject, so it is the
    // operation that hides it here.
    const auto dialog = Prepare(TCMObjectType::View_PGSQL, 0, operation);
    EXPECT_TRUE(dialog->cbDropCascade->isHidden());
    EXPECT_TRUE(dialog->cbFKeyChecks->isHidden());
    EXPECT_FALSE(dialog->IsDropCascade());
  }
  // Not cleared between the rounds, so this covers both operations.
  EXPECT_TRUE(AskedLists.empty());
}

} // namespace
