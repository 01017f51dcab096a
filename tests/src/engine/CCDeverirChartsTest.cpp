// The charts workspace members of the facade. Test entries stand in for the library's where a
// pattern is checked: they record what crosses the boundary (texts, vectors read during the
// call, variables, callbacks) and answer what the test sets, through the stand-in's real vectors
// and texts. Against the stand-in itself, what the engine does not serve answers "not available".
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"

#include "store/EngineTexts.h"

#include "support/FacadeContext.h"
#include "support/QtPrinters.h"
#include "support/ScopedEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The name mixes characters that take two, three and four bytes in UTF-8 (ö, 東, 🙂), and the last
// is a surrogate pair in UTF-16. A conversion through Latin-1 or one that cuts surrogates would
// change it, so comparing it whole shows a correct round trip.
const QString NonAsciiName = u"Größe — 東京 🙂"_s;
// Handed to the test entries as it is; the stand-in knows no such form service.
constexpr TDeverirHandle FormService = 4101;

// A text item that the test vectors hand out as nil, as the library may.
constexpr const char* NilMarker = "\x01nil";

// The entry slots are plain function pointers, so the test entries are lambdas without captures
// and must leave what they saw in a global. SetUp resets it once per test. The Record functions
// append to the lists, so a test that makes several calls and expects exact lists has to reset it
// between them.
struct TReceived {
  TDeverirHandle Context = 0;
  TDeverirHandle FormService = 0;
  // A nil text is stored here as an empty array, so the flag at the same index in NilTexts is what
  // tells nil from empty.
  QList<QByteArray> Texts;
  QList<bool> NilTexts;
  QList<TDeverirHandle> Vectors;
  // Contents are copied while the entry runs, because the facade frees its vectors once the call
  // returns; afterwards the handles in Vectors serve for identity and release checks.
  QList<QList<TDeverirHandle>> PtrLists;
  QList<QStringList> StrLists;
  // Integer arguments are stored here too, converted to handles, so that one comparison covers the
  // arguments of an entry in their order.
  QList<TDeverirHandle> Handles;
};
TReceived Received;

// What the test entries answer.
struct TAnswer {
  // A vector put here passes to the facade, which frees it after reading. The handle stays in this
  // field so the test can ask for its count afterwards, but a second call needs a new vector.
  TDeverirHandle Vector = 0;
  TDeverirHandle SecondVector = 0;
  TDeverirHandle ThirdVector = 0;
  // This must come from Engine::DuplicateText or be nil, since the facade gives it to freeString.
  // After the call the pointer may be compared with the entries of Released but not read.
  char* Text = nullptr;
  // Handles and Values are for entries that fill vectors the facade has made, where there is no
  // vector of the test's own to hand out.
  QList<TDeverirHandle> Handles;
  QList<int32_t> Values;
};
TAnswer Answer;

// Addresses appear in the order of release, with nil ones included, so both a missed release and a
// double one change the list.
std::vector<char*> Released;
// This is set while the spy is in place and null otherwise; TearDown relies on that to know
// whether there is anything to put back.
void (*RealFreeString)(char*) = nullptr;
const char* (*RealStrVectorItem)(TDeverirHandle, int64_t) = nullptr;

// The address is recorded before the memory goes back to the real function. Forwarding is needed
// because the texts are real allocations, which would otherwise leak.
void SpyFreeString(char* text)
{
  Released.push_back(text);
  RealFreeString(text);
}

// A text that equals the marker is turned into nil on reading; any other text, and a nil from the
// real function, passes through as it is. The vector itself still holds the marker, so its count
// includes that item.
const char* StrItemOrNil(TDeverirHandle vector, int64_t index)
{
  const char* text = RealStrVectorItem(vector, index);
  return text && std::strcmp(text, NilMarker) == 0 ? nullptr : text;
}

void RecordFormService(TDeverirHandle context, TDeverirHandle formService)
{
  Received.Context = context;
  Received.FormService = formService;
}

void RecordText(const char* text)
{
  Received.NilTexts.append(text == nullptr);
  Received.Texts.append(text ? QByteArray(text) : QByteArray());
}

void RecordPtrVector(TDeverirHandle vector)
{
  // The items are poured with Keep, so that a nil handle sent by the facade would show up in the
  // comparison and not vanish from it.
  Received.Vectors.append(vector);
  QList<TDeverirHandle> items;
  PourPtrVector(vector, items, TCCNilHandle::Keep);
  Received.PtrLists.append(items);
}

void RecordStrVector(TDeverirHandle vector)
{
  Received.Vectors.append(vector);
  QStringList items;
  // With Empty a nil item still takes its place in the list, so the positions of the texts after
  // it do not shift.
  PourStrVector(vector, items, TCCNilText::Empty);
  Received.StrLists.append(items);
}

// Vectors as the library hands them out: new, the facade's to free.
TDeverirHandle LibraryPtrVector(std::initializer_list<TDeverirHandle> items)
{
  // A 0 among the items is appended like the others, which is how the tests build a vector with a
  // nil handle in the middle.
  const TDeverirHandle vector = LibCC::ptrVectorCreate();
  for (const TDeverirHandle item : items)
    LibCC::ptrVectorAppend(vector, item);
  return vector;
}

TDeverirHandle LibraryIntVector(std::initializer_list<int32_t> items)
{
  const TDeverirHandle vector = LibCC::intVectorCreate();
  for (const int32_t item : items)
    LibCC::intVectorAppend(vector, item);
  return vector;
}

// NilMarker items read as nil.
TDeverirHandle LibraryStrVector(std::initializer_list<const char*> items)
{
  // The marker goes in as ordinary text, and it turns to nil when it is read through the
  // strVectorItem slot that SetUp replaces. These vectors therefore give nil items only while the
  // fixture's replacement is in place.
  const TDeverirHandle vector = LibCC::strVectorCreate();
  for (const char* item : items)
    LibCC::strVectorAppend(vector, item);
  return vector;
}

// The slot and the fake have separate template parameters because a lambda has a type of its own:
// with a single parameter, deduction would meet two different types and fail. Keep the result in a
// named local, as the tests do, so that the replacement lasts for the calls that follow.
template <class TEntry, class TFake>
TScopedEntry<TEntry> Fake(TEntry& slot, TFake fake)
{
  return {slot, fake};
}

class CCDeverirCharts : public testing::Test {
protected:
  void SetUp() override
  {
    // A failed assertion leaves SetUp here, before any slot is replaced. GoogleTest still runs
    // TearDown then, which finds both saved pointers null and changes nothing.
    ASSERT_TRUE(FContext.IsOpen());
    Received = {};
    Answer = {};
    Released.clear();
    // The exchange saves the real function and installs the spy in one step. The spy calls through
    // the saved pointer, so that pointer must be set before the first text is released.
    RealFreeString = std::exchange(LibCC::freeString, SpyFreeString);
    RealStrVectorItem = std::exchange(LibCC::strVectorItem, StrItemOrNil);
  }
  void TearDown() override
  {
    // The inner exchange yields the real function and clears the saved pointer, so a later test
    // whose SetUp stops early cannot restore a stale one. FContext is a member and is destroyed
    // after TearDown, so it goes away with the real functions back in their slots.
    if (RealFreeString)
      LibCC::freeString = std::exchange(RealFreeString, nullptr);
    if (RealStrVectorItem)
      LibCC::strVectorItem = std::exchange(RealStrVectorItem, nullptr);
  }

  TCCDeverir& Facade() { return *CCDeverir; }
  TDeverirHandle Context() const { return FContext.Handle(); }

private:
  TFacadeContext FContext;
};

// Three entries with different signatures run through one loop: each case wraps its facade call in
// a function taking the facade and the text, and lists the result and the other arguments expected
// at the entry.
TEST_F(CCDeverirCharts, TextArgumentsReachTheLibraryAsUTF8WithTheOtherArgumentsUnchanged)
{
  const auto rename =
    Fake(LibCC::chartsWorkspaceFormSetDataSourceName,
         [](TDeverirHandle context, TDeverirHandle formService, TDeverirHandle dataSource, const char* name) {
           RecordFormService(context, formService);
           Received.Handles = {dataSource};
           RecordText(name);
           // The answer is 2 and not 1, so the facade must treat a byte other than zero as true; a
           // comparison with 1 would fail the DataSourceName case.
           return uint8_t(2);
         });
  // A shelf position beyond the shelf's fields is the library's to judge.
  const auto renameChip = Fake(LibCC::chartsWorkspaceFormRenameMetricChartField,
                               [](TDeverirHandle context, TDeverirHandle formService, TDeverirHandle chart,
                                  int32_t metricIndex, int32_t fieldIndex, const char* newName) {
                                 RecordFormService(context, formService);
                                 // The indexes are widened to handles to fit the list. For the
                                 // call with chart 8, metric 2 and field 99 the list must be {8,
                                 // 2, 99}, so an index that the facade clamped or swapped would
                                 // show.
                                 Received.Handles = {chart, TDeverirHandle(metricIndex), TDeverirHandle(fieldIndex)};
                                 RecordText(newName);
                                 return uint8_t(0);
                               });
  const auto identifier = Fake(LibCC::chartsWorkspaceFormIsParameterIdentifier,
                               [](TDeverirHandle context, TDeverirHandle formService, const char* str) {
                                 RecordFormService(context, formService);
                                 RecordText(str);
                                 return uint8_t(1);
                               });
  struct TCase {
    std::string Name;
    std::function<bool(TCCDeverir&, const QString&)> Call;
    bool Result;
    QList<TDeverirHandle> Handles;
  };
  const TCase cases[] = {
    {"DataSourceName",
     [](TCCDeverir& facade, const QString& text) {
       return facade.chartsWorkspaceFormSetDataSourceName(FormService, 7, text);
     },
     true,
     {7}},
    {"ChipBeyondTheShelf",
     [](TCCDeverir& facade, const QString& text) {
       return facade.chartsWorkspaceFormRenameMetricChartField(FormService, 8, 2, 99, text);
     },
     false,
     {8, 2, 99}},
    {"ParameterIdentifier",
     [](TCCDeverir& facade, const QString& text) {
       return facade.chartsWorkspaceFormIsParameterIdentifier(FormService, text);
     },
     true,
     {}},
  };
  for (const TCase& test : cases) {
    // The second text is a null QString, the input most likely to become a nil pointer on its way
    // through the facade.
    for (const QString& text : {NonAsciiName, QString()}) {
      SCOPED_TRACE(test.Name + (text.isEmpty() ? " empty" : " non-ASCII"));
      // The reset also empties Handles, which the identifier entry does not set; without it, the
      // handles {8, 2, 99} of the case before would fail its expectation of an empty list.
      Received = {};
      EXPECT_EQ(test.Call(Facade(), text), test.Result);
      EXPECT_EQ(Received.Context, Context());
      EXPECT_EQ(Received.FormService, FormService);
      EXPECT_EQ(Received.Handles, test.Handles);
      // An empty text is an empty UTF-8 text, never nil.
      EXPECT_EQ(Received.NilTexts, QList<bool>{false});
      // The list has one element, so this also checks that the entry ran once for this call.
      // QByteArray compares by content, so for the null QString a null array and an empty one
      // count as equal.
      EXPECT_EQ(Received.Texts, QList<QByteArray>{text.toUtf8()});
    }
  }
}

TEST_F(CCDeverirCharts, TextResultsAreDecodedAndReleasedEvenWhenNil)
{
  const auto entry = Fake(LibCC::chartsWorkspaceFormObtainDataSourceName,
                          [](TDeverirHandle, TDeverirHandle, TDeverirHandle, char** result) { *result = Answer.Text; });
  struct TCase {
    std::string Name;
    QString Text;
    bool Nil;
  };
  const TCase cases[] = {{"Text", NonAsciiName, false}, {"Nil", QString(), true}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    Released.clear();
    // The copy is made per case because the facade releases it during the call, and the spy hands
    // it to the real freeString.
    Answer.Text = test.Nil ? nullptr : Engine::DuplicateText(test.Text.toUtf8());
    EXPECT_EQ(Facade().chartsWorkspaceFormObtainDataSourceName(FormService, 7), test.Text);
    // Only addresses are compared here, since the text is already gone. The expected list has
    // exactly one element, so nil must be passed to freeString once as well, not skipped.
    EXPECT_EQ(Released, std::vector<char*>{Answer.Text});
  }
}

TEST_F(CCDeverirCharts, VariablesAreWrittenThroughTheirAddresses)
{
  const auto close = Fake(LibCC::chartsWorkspaceFormPrepareClose,
                          [](TDeverirHandle, TDeverirHandle, uint8_t* needSave, uint8_t* canClose) {
                            *needSave = 1;
                            *canClose = 0;
                          });
  // Both variables start as the opposite of what the entry writes (1 and 0), so a variable that
  // the facade failed to fill would keep its old value and fail the check.
  bool needSave = false;
  bool canClose = true;
  Facade().chartsWorkspaceFormPrepareClose(FormService, needSave, canClose);
  EXPECT_TRUE(needSave);
  EXPECT_FALSE(canClose);

  const auto sort = Fake(LibCC::chartsWorkspaceFormObtainMetricChartFieldSortType,
                         [](TDeverirHandle, TDeverirHandle, TDeverirHandle, TDeverirHandle, int32_t* sortType) {
                           *sortType = cstDescending;
                           return uint8_t(1);
                         });
  // The start value differs from the cstDescending that the entry writes as an int32_t, so
  // equality afterwards shows that the value was carried back into the enumeration.
  TCMTableColumnSortType sortType = cstDefault;
  EXPECT_TRUE(Facade().chartsWorkspaceFormObtainMetricChartFieldSortType(FormService, 3, 4, sortType));
  EXPECT_EQ(sortType, cstDescending);

  const auto add = Fake(LibCC::chartsWorkspaceFormAddChart,
                        [](TDeverirHandle, TDeverirHandle, const char* name, TDeverirHandle dataSource,
                           TDeverirHandle* chart, TDeverirHandle* diagram) {
                          RecordText(name);
                          Received.Handles.append(dataSource);
                          *chart = 31;
                          *diagram = 32;
                          return uint8_t(1);
                        });
  // The entry writes 31 and 32, two different values, so that swapped output addresses would be
  // noticed.
  TDeverirHandle chart = 0;
  TDeverirHandle diagram = 0;
  EXPECT_TRUE(Facade().chartsWorkspaceFormAddChart(FormService, NonAsciiName, 12, chart, diagram));
  EXPECT_EQ(Received.Texts, QList<QByteArray>{NonAsciiName.toUtf8()});
  EXPECT_EQ(Received.Handles, QList<TDeverirHandle>{12});
  EXPECT_EQ(chart, 31u);
  EXPECT_EQ(diagram, 32u);
}

TEST_F(CCDeverirCharts, TextVariablesAreCopiedThenAllReleasedNilOnesToo)
{
  const auto entry = Fake(LibCC::chartsWorkspaceFormObtainJoinTreeNodeInfo,
                          [](TDeverirHandle, TDeverirHandle, TDeverirHandle, TDeverirHandle, TDeverirHandle* holder,
                             char** displayName, char** sql) {
                            *holder = 9;
                            *displayName = Answer.Text;
                            *sql = nullptr;
                            // The entry answers 0 in the nil case although it has written the
                            // holder. The test still expects 9 there, so the facade must copy the
                            // variables whatever the result is.
                            return uint8_t(Answer.Text != nullptr);
                          });
  struct TCase {
    std::string Name;
    QString DisplayName;
    bool Nil;
  };
  const TCase cases[] = {{"QueryNode", NonAsciiName, false}, {"TableNode", QString(), true}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    Released.clear();
    Answer.Text = test.Nil ? nullptr : Engine::DuplicateText(test.DisplayName.toUtf8());
    TDeverirHandle holder = 0;
    // The old texts must be replaced even where the library writes nil: sql is nil in both cases
    // and has to come back empty, not as "old".
    QString displayName = u"old"_s;
    QString sql = u"old"_s;
    EXPECT_EQ(Facade().chartsWorkspaceFormObtainJoinTreeNodeInfo(FormService, 5, 6, holder, displayName, sql),
              !test.Nil);
    EXPECT_EQ(holder, 9u);
    EXPECT_EQ(displayName, test.DisplayName);
    EXPECT_EQ(sql, QString());
    const std::vector<char*> expected{Answer.Text, nullptr};
    // The order of the two releases is left open, so the lists are compared as permutations.
    // Lengths count too: in the TableNode case exactly two nils are expected, one for each text
    // variable.
    EXPECT_TRUE(std::is_permutation(Released.begin(), Released.end(), expected.begin(), expected.end()));
  }
}

TEST_F(CCDeverirCharts, ListsOfHandlesPassAsOneVectorEachAndAreFreed)
{
  const auto remove = Fake(LibCC::chartsWorkspaceFormDeleteChartsObjects,
                           [](TDeverirHandle, TDeverirHandle, TDeverirHandle objects, TDeverirHandle showing) {
                             RecordPtrVector(objects);
                             RecordPtrVector(showing);
                             return uint8_t(1);
                           });
  const QList<TDeverirHandle> objects{1, 2, 3};
  // The same list is passed for both arguments, so the facade could be tempted to share one
  // vector. The entry must still receive two distinct handles with the contents {1, 2, 3} each.
  EXPECT_TRUE(Facade().chartsWorkspaceFormDeleteChartsObjects(FormService, objects, objects));
  ASSERT_EQ(Received.Vectors.size(), 2);
  EXPECT_NE(Received.Vectors[0], Received.Vectors[1]);
  EXPECT_EQ(Received.PtrLists, (QList<QList<TDeverirHandle>>{objects, objects}));
  // A freed vector answers a count of 0. These held three items during the call, so 0 now means
  // that they were released and not merely empty.
  for (const TDeverirHandle vector : Received.Vectors)
    EXPECT_EQ(LibCC::ptrVectorCount(vector), 0) << "freed after the call";

  // An empty list of connections is still one vector.
  Received = {};
  const auto add = Fake(LibCC::chartsWorkspaceFormAddDataSourceWithLinkServers,
                        [](TDeverirHandle, TDeverirHandle, const char* name, TDeverirHandle servers,
                           TDeverirHandle* dataSource, TDeverirHandle*) {
                          RecordText(name);
                          RecordPtrVector(servers);
                          *dataSource = 40;
                          return uint8_t(1);
                        });
  TDeverirHandle dataSource = 0;
  TDeverirHandle diagram = 0;
  EXPECT_TRUE(
    Facade().chartsWorkspaceFormAddDataSourceWithLinkServers(FormService, u"Orders"_s, {}, dataSource, diagram));
  ASSERT_EQ(Received.Vectors.size(), 1);
  // The handle must not be 0: an empty list reaches the library as a vector without items, not as
  // a nil vector.
  EXPECT_NE(Received.Vectors[0], 0u);
  // The double braces make a list that holds one empty list, which stands for one recorded vector
  // with no items.
  EXPECT_EQ(Received.PtrLists, QList<QList<TDeverirHandle>>{{}});
  EXPECT_EQ(dataSource, 40u);
}

// Two entries with the same parameters answer 77 and 0, so each case also shows that its facade
// method calls its own entry and returns the handle unchanged, nil included.
TEST_F(CCDeverirCharts, StringListsPassAsOneVectorAfterTheirOwnText)
{
  const auto concat =
    Fake(LibCC::chartsWorkspaceFormAddCustomConcatField,
         [](TDeverirHandle, TDeverirHandle, TDeverirHandle, const char* appending, TDeverirHandle depending) {
           RecordText(appending);
           RecordStrVector(depending);
           return TDeverirHandle(77);
         });
  const auto calculated =
    Fake(LibCC::chartsWorkspaceFormAddCustomCalculatedField,
         [](TDeverirHandle, TDeverirHandle, TDeverirHandle, const char* appending, TDeverirHandle depending) {
           RecordText(appending);
           RecordStrVector(depending);
           return TDeverirHandle(0);
         });
  struct TCase {
    std::string Name;
    std::function<TDeverirHandle(TCCDeverir&, const QStringList&)> Call;
    QStringList Depending;
    TDeverirHandle Result;
  };
  const TCase cases[] = {
    {"ConcatOfThree",
     [](TCCDeverir& facade, const QStringList& depending) {
       return facade.chartsWorkspaceFormAddCustomConcatField(FormService, 2, NonAsciiName, depending);
     },
     {u"a"_s, NonAsciiName, u"c"_s},
     77},
    {"CalculatedOfNone",
     [](TCCDeverir& facade, const QStringList& depending) {
       return facade.chartsWorkspaceFormAddCustomCalculatedField(FormService, 2, NonAsciiName, depending);
     },
     {},
     0},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    // RecordText and RecordStrVector append, so without this reset the second case would see the
    // texts and vectors of the first as well.
    Received = {};
    EXPECT_EQ(test.Call(Facade(), test.Depending), test.Result);
    EXPECT_EQ(Received.Texts, QList<QByteArray>{NonAsciiName.toUtf8()});
    EXPECT_EQ(Received.StrLists, QList<QStringList>{test.Depending});
    ASSERT_EQ(Received.Vectors.size(), 1);
    EXPECT_NE(Received.Vectors[0], 0u);
    // The vector of ConcatOfThree held three items during the call, so a count of 0 afterwards
    // shows that it was freed.
    EXPECT_EQ(LibCC::strVectorCount(Received.Vectors[0]), 0) << "freed after the call";
  }
}

TEST_F(CCDeverirCharts, EnumerationListsKeepEveryItemInOrder)
{
  // This entry hands out the vector through an address and has no result, so what the facade
  // returns comes from the vector alone.
  const auto entry = Fake(LibCC::chartsWorkspaceFormObtainAvailableAggregateTypes,
                          [](TDeverirHandle, TDeverirHandle, TDeverirHandle, int32_t, int32_t, TDeverirHandle* vector) {
                            *vector = Answer.Vector;
                          });
  struct TCase {
    std::string Name;
    TDeverirHandle Vector;
    QList<TCMChartsAggregateType> Expected;
  };
  // The vectors are created along with this array and given away in the loop, so each case can run
  // once. In the first one a value occurs twice and None stands between, so neither removing
  // duplicates nor skipping None would pass.
  const TCase cases[] = {
    {"Several",
     LibraryIntVector({ChartsAggregateTypeSum, ChartsAggregateTypeNone, ChartsAggregateTypeSum}),
     {ChartsAggregateTypeSum, ChartsAggregateTypeNone, ChartsAggregateTypeSum}},
    {"Empty", LibraryIntVector({}), {}},
    {"NoVector", 0, {}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    Answer.Vector = test.Vector;
    EXPECT_EQ(Facade().chartsWorkspaceFormObtainAvailableAggregateTypes(FormService, 1, 0, 9), test.Expected);
    EXPECT_EQ(LibCC::intVectorCount(test.Vector), 0) << "freed after the call";
  }
}

TEST_F(CCDeverirCharts, ListsThatMayBeNilAreNilOnlyWithoutAVector)
{
  const auto chartTypes =
    Fake(LibCC::chartsWorkspaceFormObtainSupportChartTypes,
         [](TDeverirHandle, TDeverirHandle, TDeverirHandle, TDeverirHandle* vector) { *vector = Answer.Vector; });
  const auto parameters =
    Fake(LibCC::chartsWorkspaceFormObtainParameters,
         [](TDeverirHandle, TDeverirHandle, uint8_t retrieval, uint8_t client, TDeverirHandle* vector) {
           Received.Handles = {retrieval, client};
           *vector = Answer.SecondVector;
         });
  // Answer is still as SetUp left it, so both entries write 0 as their vector. That is the case in
  // which the facade returns no value at all, as opposed to an empty list.
  EXPECT_FALSE(Facade().chartsWorkspaceFormObtainSupportChartTypes(FormService, 8).has_value());
  EXPECT_FALSE(Facade().chartsWorkspaceFormObtainParameters(FormService, true, false).has_value());
  // The two flags cross the boundary as bytes, so true and false arrive as 1 and 0 in the order of
  // the call.
  EXPECT_EQ(Received.Handles, (QList<TDeverirHandle>{1, 0}));

  Answer.Vector = LibraryIntVector({});
  Answer.SecondVector = LibraryPtrVector({});
  // An optional without a value does not equal a list, so comparing with an empty list also proves
  // that a value is present.
  EXPECT_EQ(Facade().chartsWorkspaceFormObtainSupportChartTypes(FormService, 8), QList<TCMChartsChartType>());
  EXPECT_EQ(Facade().chartsWorkspaceFormObtainParameters(FormService, true, true), QList<TDeverirHandle>());

  // New vectors are needed because the facade has taken the previous ones. The two lists treat 0
  // differently: as a chart type it is a value, so {0, 22, 5} stays whole, while as a handle it is
  // nil, so {5, 0, 6} becomes {5, 6}.
  Answer.Vector = LibraryIntVector({0, 22, 5});
  Answer.SecondVector = LibraryPtrVector({5, 0, 6});
  EXPECT_EQ(Facade().chartsWorkspaceFormObtainSupportChartTypes(FormService, 8), (QList<TCMChartsChartType>{0, 22, 5}));
  EXPECT_EQ(Facade().chartsWorkspaceFormObtainParameters(FormService, true, true), (QList<TDeverirHandle>{5, 6}));
}

TEST_F(CCDeverirCharts, HandleListsAreAppendedToTheCallersListWithoutNils)
{
  const auto entry = Fake(LibCC::chartsWorkspaceFormObtainAllDataSourceFields,
                          [](TDeverirHandle, TDeverirHandle, TDeverirHandle, TDeverirHandle current, int32_t sortType,
                             TDeverirHandle* fields) {
                            Received.Handles = {current, TDeverirHandle(sortType)};
                            *fields = Answer.Vector;
                            // The entry answers 0, yet its fields are expected in the list: the
                            // facade must read and free the vector whatever the result is.
                            return uint8_t(0);
                          });
  Answer.Vector = LibraryPtrVector({4, 0, 5});
  // The list starts with 1 so that appending can be told from replacing: with {4, 0, 5} from the
  // library, it must end as {1, 4, 5}.
  QList<TDeverirHandle> fields{1};
  EXPECT_FALSE(
    Facade().chartsWorkspaceFormObtainAllDataSourceFields(FormService, 2, 3, ChartsFieldSortTypeDescending, fields));
  EXPECT_EQ(fields, (QList<TDeverirHandle>{1, 4, 5}));
  EXPECT_EQ(Received.Handles, (QList<TDeverirHandle>{3, ChartsFieldSortTypeDescending}));
  EXPECT_EQ(LibCC::ptrVectorCount(Answer.Vector), 0) << "freed after the call";
}

TEST_F(CCDeverirCharts, StringListsSkipNilTextsAndTakeTheirTextsInOrder)
{
  const auto entry = Fake(LibCC::chartsWorkspaceFormObtainDefaultCustomRangeStopValues,
                          [](TDeverirHandle, TDeverirHandle, int32_t fieldType, int32_t aggregateType,
                             const char* minValue, const char* maxValue, TDeverirHandle* vector) {
                            Received.Handles = {TDeverirHandle(fieldType), TDeverirHandle(aggregateType)};
                            RecordText(minValue);
                            RecordText(maxValue);
                            *vector = Answer.Vector;
                          });
  // The second item reads as nil and is dropped, so four items give three texts. The last one has
  // a comma, a space and a character outside ASCII, which must come through as one text.
  Answer.Vector = LibraryStrVector({"10", NilMarker, "20", "2,5 €"});
  EXPECT_EQ(Facade().chartsWorkspaceFormObtainDefaultCustomRangeStopValues(FormService, ChartsFieldTypeDouble,
                                                                           ChartsAggregateTypeSum, u"1"_s, u"99"_s),
            (QStringList{u"10"_s, u"20"_s, u"2,5 €"_s}));
  // The order shows that the minimum "1" goes to the entry before the maximum "99".
  EXPECT_EQ(Received.Texts, (QList<QByteArray>{"1", "99"}));
  EXPECT_EQ(Received.Handles, (QList<TDeverirHandle>{ChartsFieldTypeDouble, ChartsAggregateTypeSum}));
}

TEST_F(CCDeverirCharts, ChartsFieldTypesBecomeDatasetFieldTypes)
{
  // The input is a plain int32_t so that a number outside the enumeration, such as -1, can be
  // tried as well.
  struct TCase {
    int32_t ChartsFieldType;
    TCMDatasetFieldType Expected;
  };
  // Default, Int, Date and GUID map to their namesakes, while Geometry, IntervalDay, Json and -1
  // become the default type. A new charts type with a dataset counterpart deserves a row here.
  const TCase cases[] = {
    {ChartsFieldTypeDefault, DatasetFieldTypeDefault},  {ChartsFieldTypeInt, DatasetFieldTypeInt},
    {ChartsFieldTypeDate, DatasetFieldTypeDate},        {ChartsFieldTypeGUID, DatasetFieldTypeGUID},
    {ChartsFieldTypeGeometry, DatasetFieldTypeDefault}, {ChartsFieldTypeIntervalDay, DatasetFieldTypeDefault},
    {ChartsFieldTypeJson, DatasetFieldTypeDefault},     {-1, DatasetFieldTypeDefault},
  };
  for (const TCase& test : cases)
    EXPECT_EQ(ChartsFieldTypeToDatasetFieldType(test.ChartsFieldType), test.Expected) << test.ChartsFieldType;
}

// Names and types are read by the same index, so a nil name has to take its type with it.
// Sub-information is a separate list that skips its own nils, and its positions need not match
// those of the fields.
TEST_F(CCDeverirCharts, TypedFieldListsReadParallelVectorsAndKeepSubInformationOfNilNames)
{
  const auto entry = Fake(LibCC::chartsWorkspaceFormObtainAllFieldsForChartSorts,
                          [](TDeverirHandle, TDeverirHandle, TDeverirHandle, TDeverirHandle* names,
                             TDeverirHandle* types, TDeverirHandle* subInfos) {
                            *names = Answer.Vector;
                            *types = Answer.SecondVector;
                            *subInfos = Answer.ThirdVector;
                          });
  // The third name is nil and its type, String, must go with it. If only the name were dropped,
  // "doc" would be paired with String; it must get the default type, to which Json maps.
  Answer.Vector = LibraryStrVector({"id", "Größe", NilMarker, "doc"});
  Answer.SecondVector =
    LibraryIntVector({ChartsFieldTypeInt, ChartsFieldTypeDate, ChartsFieldTypeString, ChartsFieldTypeJson});
  Answer.ThirdVector = LibraryStrVector({"a", "b", "c", NilMarker});
  // Unlike the handle list that is appended to, this list is replaced: "left over" must be gone
  // after the call.
  QStringList subInfo{u"left over"_s};
  const TStringItems fields = Facade().chartsWorkspaceFormObtainAllFieldsForChartSorts(FormService, 3, subInfo);
  EXPECT_EQ(fields, (TStringItems{{u"id"_s, DatasetFieldTypeInt},
                                  {u"Größe"_s, DatasetFieldTypeDate},
                                  {u"doc"_s, DatasetFieldTypeDefault}}));
  // "c" stays although its name was nil, and the nil after it is dropped. So subInfo[2] is "c"
  // while fields[2] is "doc", which means that the two lists cannot be joined by index.
  EXPECT_EQ(subInfo, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
  EXPECT_EQ(LibCC::strVectorCount(Answer.Vector), 0) << "freed after the call";
  EXPECT_EQ(LibCC::intVectorCount(Answer.SecondVector), 0);
  EXPECT_EQ(LibCC::strVectorCount(Answer.ThirdVector), 0);
}

TEST_F(CCDeverirCharts, ColourSeriesArriveWithRedInTheLowByte)
{
  const auto entry = Fake(LibCC::chartsWorkspaceFormObtainColorSeriesValues,
                          [](TDeverirHandle, TDeverirHandle, uint32_t index, TDeverirHandle* vector) {
                            Received.Handles = {index};
                            *vector = Answer.Vector;
                          });
  // The first and third bytes change places and the top byte is cleared: 0x102030 becomes
  // 0x302010, and so does 0xFF102030, which is negative as an int32_t.
  Answer.Vector = LibraryIntVector({0x0000FF, 0x102030, int32_t(0xFF102030)});
  EXPECT_EQ(Facade().chartsWorkspaceFormObtainColorSeriesValues(FormService, 4),
            (QList<TColor>{0x00FF0000, 0x00302010, 0x00302010}));
  EXPECT_EQ(Received.Handles, QList<TDeverirHandle>{4});
}

TEST_F(CCDeverirCharts, DashboardChartListPairsChartsWithUsedFlagsOrStaysEmpty)
{
  // These are static so that the lambda can use them without a capture, which it could not have as
  // a plain function pointer.
  static STChartsDashboardChartListFilterInfo seen{};
  static const STChartsDashboardChartListFilterInfo* seenAddress = nullptr;
  const auto entry =
    Fake(LibCC::chartsWorkspaceFormObtainDashboardChartList,
         [](TDeverirHandle, TDeverirHandle, TDeverirHandle, const STChartsDashboardChartListFilterInfo* filter,
            TDeverirHandle charts, TDeverirHandle usedFlags) {
           // The record is copied during the call because the facade passes a temporary copy of
           // its own; the address is kept for comparison and must not be followed later.
           seen = *filter;
           seenAddress = filter;
           // The two vectors come from the facade, and the entry appends to them in place of
           // handing out its own.
           for (const TDeverirHandle chart : Answer.Handles)
             LibCC::ptrVectorAppend(charts, chart);
           for (const int32_t used : Answer.Values)
             LibCC::intVectorAppend(usedFlags, used);
           // The handles are assigned, not appended, so the loop over the cases needs no reset of
           // Received.
           Received.Vectors = {charts, usedFlags};
         });
  STChartsDashboardChartListFilterInfo filter{};
  filter.chartKind = ChartsDashboardChartKindUnused;
  filter.isAllDataSource = 1;
  filter.dataSourceName = nullptr;
  filter.chartType = 14;
  filter.sortType = ChartsDashboardSortTypeByChartType;

  struct TCase {
    std::string Name;
    QList<TDeverirHandle> Charts;
    QList<int32_t> Used;
    QList<std::pair<TDeverirHandle, bool>> Expected;
  };
  // The flag 0x100 has a zero low byte and must read as false, so the flag counts as one byte of
  // the integer. Two charts with one flag give an empty list, not a partial one, since the pairs
  // could not be trusted.
  const TCase cases[] = {
    {"Paired", {11, 12, 13}, {1, 0x100, 0}, {{11, true}, {12, false}, {13, false}}},
    {"CountsDiffer", {11, 12}, {1}, {}},
    {"None", {}, {}, {}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    Answer.Handles = test.Charts;
    Answer.Values = test.Used;
    const QList<STChartListResult> list = Facade().chartsWorkspaceFormObtainDashboardChartList(FormService, 6, filter);
    QList<std::pair<TDeverirHandle, bool>> got;
    for (const STChartListResult& item : list) {
      got.append({item.cmChartPtr, item.used});
      // The entry supplies handles and flags but no names, so the facade must leave the name
      // empty.
      EXPECT_TRUE(item.chartName.isEmpty());
    }
    EXPECT_EQ(got, test.Expected);
    EXPECT_NE(seenAddress, &filter) << "the record is copied first";
    // The records are compared byte by byte, so a field added to the structure later is covered
    // without a change here.
    EXPECT_EQ(std::memcmp(&seen, &filter, sizeof filter), 0);
    EXPECT_EQ(seen.dataSourceName, nullptr);
    ASSERT_EQ(Received.Vectors.size(), 2);
    EXPECT_EQ(LibCC::ptrVectorCount(Received.Vectors[0]), 0) << "freed after the call";
    EXPECT_EQ(LibCC::intVectorCount(Received.Vectors[1]), 0);
  }
}

TEST_F(CCDeverirCharts, UsedChartTypesFillAVectorTheFacadeMade)
{
  const auto entry = Fake(LibCC::chartsWorkspaceFormObtainUsedChartType,
                          [](TDeverirHandle, TDeverirHandle, TDeverirHandle, TDeverirHandle chartTypes) {
                            Received.Vectors = {chartTypes};
                            // The 0 appended after this 3 must survive: for chart types it is a
                            // value, unlike a nil in a list of handles.
                            LibCC::intVectorAppend(chartTypes, 3);
                            LibCC::intVectorAppend(chartTypes, 0);
                          });
  EXPECT_EQ(Facade().chartsWorkspaceFormObtainUsedChartType(FormService, 6), (QList<TCMChartsChartType>{3, 0}));
  ASSERT_EQ(Received.Vectors.size(), 1);
  EXPECT_NE(Received.Vectors[0], 0u);
  EXPECT_EQ(LibCC::intVectorCount(Received.Vectors[0]), 0) << "freed after the call";
}

// What a window's routines saw when the library called them back.
struct TCallbackCall {
  void* UIForm = nullptr;
  int64_t FormID = 0;
  TDeverirHandle DataSource = 0;
  TDeverirHandle Server = 0;
  bool Connected = false;
};
// SetUp does not clear this list or Registered, so the test that uses them does so itself.
std::vector<TCallbackCall> CallbackCalls;

struct TRegistration {
  TDeverirHandle FormService = 0;
  void* UIForm = nullptr;
  int64_t FormID = 0;
  TCCChartsServerEndConnectingCallback EndConnecting = nullptr;
  TCCChartsChangeFilePathCallback ChangeFilePath = nullptr;
  TCCChartsAskPasswordCallback AskPassword = nullptr;
};
TRegistration Registered;

TEST_F(CCDeverirCharts, CallbacksAreRegisteredUnchangedAndCalledBackWithTheWindow)
{
  CallbackCalls.clear();
  Registered = {};
  const auto endConnecting = Fake(LibCC::chartsWorkspaceFormSetServerEndConnectingCallbackFunc,
                                  [](TDeverirHandle, TDeverirHandle formService, void* uiForm, int64_t formID,
                                     TCCChartsServerEndConnectingCallback callback) {
                                    Registered.FormService = formService;
                                    Registered.UIForm = uiForm;
                                    Registered.FormID = formID;
                                    Registered.EndConnecting = callback;
                                  });
  const auto changePath = Fake(LibCC::chartsWorkspaceFormChangeFileServerFilePathCallbackFunc,
                               [](TDeverirHandle, TDeverirHandle, void*, int64_t,
                                  TCCChartsChangeFilePathCallback callback) { Registered.ChangeFilePath = callback; });
  const auto askPassword = Fake(
    LibCC::chartsWorkspaceFormSetAskPasswordCallbackFunc,
    [](TDeverirHandle, TDeverirHandle, TCCChartsAskPasswordCallback callback) { Registered.AskPassword = callback; });

  // Only the address matters: it stands for the window, an opaque pointer that has to come back
  // unchanged.
  int window = 0;
  const auto ended = [](void* uiForm, int64_t formID, TDeverirHandle dataSource, TDeverirHandle server,
                        uint8_t connected) {
    CallbackCalls.push_back({uiForm, formID, dataSource, server, connected != 0});
  };
  const auto changed = [](void* uiForm, int64_t formID, TDeverirHandle dataSource, TDeverirHandle server) {
    // This callback has no connected argument, so the field is recorded as false.
    CallbackCalls.push_back({uiForm, formID, dataSource, server, false});
    return uint8_t(1);
  };
  const auto asked = [](TDeverirHandle, TDeverirHandle) { return uint8_t(0); };
  Facade().chartsWorkspaceFormSetServerEndConnectingCallbackFunc(FormService, &window, 55, ended);
  Facade().chartsWorkspaceFormChangeFileServerFilePathCallbackFunc(FormService, &window, 55, changed);
  Facade().chartsWorkspaceFormSetAskPasswordCallbackFunc(FormService, asked);
  EXPECT_EQ(Registered.FormService, FormService);
  EXPECT_EQ(Registered.UIForm, &window);
  EXPECT_EQ(Registered.FormID, 55);
  // The lambda is first converted to the callback type, because a lambda object cannot itself be
  // compared with a function pointer. This routine is checked for identity and not called.
  EXPECT_EQ(Registered.AskPassword, TCCChartsAskPasswordCallback(asked));

  // The library calls back with what it was given.
  ASSERT_NE(Registered.EndConnecting, nullptr);
  // These two checks are assertions, which end the test on failure, because the next statements
  // call through both pointers.
  ASSERT_NE(Registered.ChangeFilePath, nullptr);
  Registered.EndConnecting(Registered.UIForm, Registered.FormID, 3, 4, 1);
  // The 1 is what the window's routine returned. Server 8 differs from the 4 of the call before,
  // so the two records can be told apart.
  EXPECT_EQ(Registered.ChangeFilePath(&window, 55, 3, 8), 1);
  ASSERT_EQ(CallbackCalls.size(), 2u);
  EXPECT_EQ(CallbackCalls[0].UIForm, &window);
  EXPECT_EQ(CallbackCalls[0].FormID, 55);
  EXPECT_EQ(CallbackCalls[0].DataSource, 3u);
  EXPECT_EQ(CallbackCalls[0].Server, 4u);
  EXPECT_TRUE(CallbackCalls[0].Connected);
  EXPECT_EQ(CallbackCalls[1].Server, 8u);
}

TEST_F(CCDeverirCharts, RelationReadsPassOnlyTheRelation)
{
  // The entry takes the relation alone, without context or form service. Adding 1 shows both that
  // the argument arrived and that the result came back: 41 gives 42.
  const auto entry =
    Fake(LibCC::chartsWorkspaceFormGetObjectRelationObject, [](TDeverirHandle relation) { return relation + 1; });
  EXPECT_EQ(Facade().chartsWorkspaceFormGetObjectRelationObject(41), 42u);
}

// The stand-in refuses a nil form service, whatever the engine serves.
TEST_F(CCDeverirCharts, TheStandInAnswersNotAvailableForANilFormService)
{
  struct TCase {
    std::string Name;
    std::function<bool(TCCDeverir&)> AnsweredNothing;
  };
  const TCase cases[] = {
    {"RefreshData", [](TCCDeverir& f) { return !f.chartsWorkspaceFormRefreshData(0, 0); }},
    {"NumberOfDataSources", [](TCCDeverir& f) { return f.chartsWorkspaceFormObtainNumberOfDataSources(0, true) == 0; }},
    {"NumberOfCharts", [](TCCDeverir& f) { return f.chartsWorkspaceFormObtainNumberOfCharts(0) == 0; }},
    {"NumberOfDashboards", [](TCCDeverir& f) { return f.chartsWorkspaceFormObtainNumberOfDashboards(0) == 0; }},
    {"DataSourceName", [](TCCDeverir& f) { return f.chartsWorkspaceFormObtainDataSourceName(0, 5).isEmpty(); }},
    {"HashedPath", [](TCCDeverir& f) { return f.chartsWorkspaceFormObtainChartsWorkspaceHashedPath(0).isEmpty(); }},
    {"AddChart",
     [](TCCDeverir& f) {
       TDeverirHandle chart = 0;
       TDeverirHandle diagram = 0;
       // The operands of && run from left to right, so chart and diagram are examined after the
       // call has had its chance to change them.
       return !f.chartsWorkspaceFormAddChart(0, u"Chart"_s, 5, chart, diagram) && chart == 0 && diagram == 0;
     }},
    {"SortFields",
     [](TCCDeverir& f) {
       // The list begins filled, so it must be emptied even when the library has nothing to give.
       QStringList subInfo{u"left over"_s};
       return f.chartsWorkspaceFormObtainAllFieldsForChartSorts(0, 5, subInfo).isEmpty() && subInfo.isEmpty();
     }},
    {"SupportChartTypes", [](TCCDeverir& f) { return !f.chartsWorkspaceFormObtainSupportChartTypes(0, 5); }},
    {"Parameters", [](TCCDeverir& f) { return !f.chartsWorkspaceFormObtainParameters(0, true, true); }},
    {"DashboardChartList",
     [](TCCDeverir& f) { return f.chartsWorkspaceFormObtainDashboardChartList(0, 5, {}).isEmpty(); }},
    {"UsedChartType", [](TCCDeverir& f) { return f.chartsWorkspaceFormObtainUsedChartType(0, 5).isEmpty(); }},
    {"AggregateTypes",
     [](TCCDeverir& f) { return f.chartsWorkspaceFormObtainAvailableAggregateTypes(0, 5, 0, 0).isEmpty(); }},
    {"ColourSeriesTemplates",
     [](TCCDeverir& f) { return f.chartsWorkspaceFormObtainColorSeriesTemplateCount(0) == 0; }},
    {"JoinTreeNodeInfo",
     [](TCCDeverir& f) {
       TDeverirHandle holder = 0;
       QString displayName;
       QString sql;
       return !f.chartsWorkspaceFormObtainJoinTreeNodeInfo(0, 5, 6, holder, displayName, sql) && holder == 0 &&
              displayName.isEmpty() && sql.isEmpty();
     }},
    {"MetricField", [](TCCDeverir& f) { return f.chartsWorkspaceFormObtainMetricChartField(0, 5, 0, 0) == 0; }},
    {"RelationObject", [](TCCDeverir& f) { return f.chartsWorkspaceFormGetObjectRelationObject(0) == 0; }},
  };
  // The checks are expectations, not assertions, so one failing case does not hide those after it,
  // and the name tells which it was.
  for (const TCase& test : cases)
    EXPECT_TRUE(test.AnsweredNothing(Facade())) << test.Name;
}

TEST_F(CCDeverirCharts, TimeStructuresAreTheCallersFromCreationToRelease)
{
  STChartsTimeStructure* time = Facade().chartsWorkspaceFormObtainNewSTChartsTimeStructure();
  // This is an assertion because the structure is written through the pointer right after it.
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->year, 0);
  time->year = 2026;
  time->quarter = 4;
  time->month = 12;
  const auto* bytes = reinterpret_cast<const unsigned char*>(time);
  int32_t year = 0;
  // Reading the year at byte 36 pins the layout of the structure, which both sides of the boundary
  // must share; a field added or resized before it would move the year and fail the check. Copying
  // the bytes avoids reading them through a pointer of another type.
  std::memcpy(&year, bytes + 36, sizeof year);
  EXPECT_EQ(year, 2026);
  // The structure goes back through the facade, the counterpart of the call that created it, and
  // not through delete or free. The pointer must not be used after this.
  Facade().chartsWorkspaceFormFreeSTChartsTimeStructure(time);
}

} // namespace
