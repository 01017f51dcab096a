// The facade's conventions against the real core-library stand-in: texts and vectors cross the
// boundary and come back whole, whatever the library hands out is released, and every family of
// the facade's members passes the facade's own context.
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"

#include "store/EngineTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Puts a stand-in of the test's own in place of one entry for the span of a scope.
template <class TProc>
class TEntrySwap {
public:
  TEntrySwap(TProc& slot, TProc replacement) : FSlot(slot), FSaved(std::exchange(slot, replacement)) {}
  ~TEntrySwap() { FSlot = FSaved; }
  TEntrySwap(const TEntrySwap&) = delete;
  TEntrySwap& operator=(const TEntrySwap&) = delete;

private:
  TProc& FSlot;
  TProc FSaved;
};

// Records every text handed to freeString, then releases it for real.
struct TFreeStringSpy {
  static inline std::vector<char*> Released;
  static inline void (*Real)(char*) = nullptr;

  static void Release(char* text)
  {
    Released.push_back(text);
    Real(text);
  }
};

// A text as an entry of the library returns it: allocated by the library, the program's to free.
char* LibraryText(const QByteArray& bytes) { return Engine::DuplicateText(bytes); }

const QString NonAscii = u"Größe — 東京 🙂"_s;

class CCDeverirFacade : public testing::Test {
protected:
  void SetUp() override
  {
    LoadLibCC();
    ASSERT_EQ(LibCCLoadState(), lsLoaded);
    TFreeStringSpy::Released.clear();
    TFreeStringSpy::Real = std::exchange(LibCC::freeString, TFreeStringSpy::Release);
  }
  void TearDown() override
  {
    if (TFreeStringSpy::Real)
      LibCC::freeString = std::exchange(TFreeStringSpy::Real, nullptr);
    UnloadLibCC();
  }
};

QList<TDeverirHandle> Poured(const TCCPtrVector& vector)
{
  QList<TDeverirHandle> list;
  PourPtrVector(vector.Handle(), list);
  return list;
}

QStringList Poured(const TCCStrVector& vector)
{
  QStringList list;
  PourStrVector(vector.Handle(), list, TCCNilText::Empty);
  return list;
}

QList<int32_t> Poured(const TCCIntVector& vector)
{
  QList<int32_t> list;
  PourIntVector(vector.Handle(), list);
  return list;
}

template <class TVector>
void ExpectRoundTrip(const typename TVector::TList& items)
{
  const TVector vector = TVector::Of(items);
  EXPECT_NE(vector.Handle(), 0u);
  EXPECT_EQ(Poured(vector), items);
}

TEST_F(CCDeverirFacade, TextArgumentsAreUtf8AndNeverNil)
{
  const TCCTextArg empty{QString()};
  ASSERT_NE(static_cast<const char*>(empty), nullptr);
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(empty.Length(), 0);

  const TCCTextArg text(NonAscii);
  EXPECT_EQ(QByteArray(text), NonAscii.toUtf8());
  EXPECT_EQ(text.Length(), NonAscii.toUtf8().size());
}

TEST_F(CCDeverirFacade, ReturnedTextsAreCopiedThenReleased)
{
  char* handedOut = LibraryText(NonAscii.toUtf8());
  QString copy;
  {
    TCCTextResult result;
    *result.Out() = handedOut;
    EXPECT_TRUE(result.Returned());
    copy = result.Text();
    EXPECT_TRUE(TFreeStringSpy::Released.empty());
  }
  EXPECT_EQ(copy, NonAscii);
  EXPECT_EQ(TFreeStringSpy::Released, std::vector<char*>{handedOut});
}

TEST_F(CCDeverirFacade, NilTextIsEmptyAndStillReleased)
{
  {
    TCCTextResult result;
    EXPECT_FALSE(result.Returned());
    EXPECT_EQ(result.Text(), QString());
    EXPECT_TRUE(result.Bytes().isEmpty());
    EXPECT_EQ(result.Text(4), QString());
  }
  EXPECT_EQ(TFreeStringSpy::Released, std::vector<char*>{nullptr});
}

TEST_F(CCDeverirFacade, LengthCountedTextsKeepNulCharacters)
{
  TCCTextResult result;
  *result.Out() = LibraryText(QByteArray("a\0b\xC3\xA9\0c", 7));

  EXPECT_EQ(result.Text(7), QStringView(u"a\0bé\0c", 6).toString());
  EXPECT_EQ(result.Text(2), QStringView(u"a\0", 2).toString());
  EXPECT_EQ(result.Text(), u"a"_s);
  EXPECT_EQ(result.Text(0), QString());
  EXPECT_EQ(result.Text(-1), QString());
}

TEST_F(CCDeverirFacade, ByteStringResultsCrossUnconverted)
{
  const QByteArray bytes("\xFF\xFE\x80 raw \xE9");
  TCCTextResult result;
  *result.Out() = LibraryText(bytes);
  EXPECT_EQ(result.Bytes(), bytes);
}

TEST_F(CCDeverirFacade, VectorsRoundTripListsInOrder)
{
  ExpectRoundTrip<TCCPtrVector>({});
  ExpectRoundTrip<TCCPtrVector>({7, 0, 42, UINT64_MAX});
  ExpectRoundTrip<TCCStrVector>({});
  ExpectRoundTrip<TCCStrVector>({NonAscii, QString(), u"a,b\"c"_s, u"last"_s});
  ExpectRoundTrip<TCCIntVector>({});
  ExpectRoundTrip<TCCIntVector>({0, -1, INT32_MAX, INT32_MIN});
}

TEST_F(CCDeverirFacade, PouringAppendsToWhatTheListHolds)
{
  QStringList list{u"kept"_s};
  PourStrVector(TCCStrVector::Of({u"one"_s, u"two"_s}).Handle(), list, TCCNilText::Skip);
  EXPECT_EQ(list, (QStringList{u"kept"_s, u"one"_s, u"two"_s}));
}

TEST_F(CCDeverirFacade, VectorsAreFreedWhenTheCallIsOver)
{
  TDeverirHandle ptrs = 0;
  TDeverirHandle texts = 0;
  TDeverirHandle ints = 0;
  {
    const TCCPtrVector ptrVector = TCCPtrVector::Of({1, 2});
    TCCStrVector strVector = TCCStrVector::Of({u"a"_s});
    const TCCStrVector moved = std::move(strVector);
    const TCCIntVector intVector = TCCIntVector::Of({3});
    ptrs = ptrVector.Handle();
    texts = moved.Handle();
    ints = intVector.Handle();
    EXPECT_EQ(strVector.Handle(), 0u);
    EXPECT_EQ(LibCC::ptrVectorCount(ptrs), 2);
    EXPECT_EQ(LibCC::strVectorCount(texts), 1);
    EXPECT_EQ(LibCC::intVectorCount(ints), 1);
  }
  // A freed handle is refused: it counts nothing and takes no more items.
  LibCC::strVectorAppend(texts, "late");
  EXPECT_EQ(LibCC::ptrVectorCount(ptrs), 0);
  EXPECT_EQ(LibCC::strVectorCount(texts), 0);
  EXPECT_EQ(LibCC::intVectorCount(ints), 0);
}

TEST_F(CCDeverirFacade, VectorsAnEntryCreatesAreReadThenFreed)
{
  TDeverirHandle handedOut = 0;
  {
    TCCIntVector received;
    *received.Out() = handedOut = LibCC::intVectorCreate();
    LibCC::intVectorAppend(handedOut, -7);
    EXPECT_EQ(Poured(received), QList<int32_t>{-7});
  }
  EXPECT_EQ(LibCC::intVectorCount(handedOut), 0);

  // An entry that hands out nothing leaves an empty result.
  const TCCStrVector none;
  EXPECT_TRUE(Poured(none).isEmpty());
}

TEST_F(CCDeverirFacade, VectorsTheLibraryKeepsAreReadOnly)
{
  const TDeverirHandle kept = LibCC::ptrVectorCreate();
  LibCC::ptrVectorAppend(kept, 5);
  QList<TDeverirHandle> list;
  PourPtrVector(kept, list);
  EXPECT_EQ(list, QList<TDeverirHandle>{5});
  EXPECT_EQ(LibCC::ptrVectorCount(kept), 1);
  LibCC::ptrVectorFree(kept);
}

// A text vector whose second item is nil, as the library may hand out.
struct TNilSecondItem {
  static inline const char* (*Real)(TDeverirHandle, int64_t) = nullptr;

  static const char* Item(TDeverirHandle vector, int64_t index) { return index == 1 ? nullptr : Real(vector, index); }
};

TEST_F(CCDeverirFacade, NilTextsOfAVectorAreSkippedOrEmpty)
{
  TNilSecondItem::Real = LibCC::strVectorItem;
  const TEntrySwap<decltype(LibCC::strVectorItem)> swap(LibCC::strVectorItem, TNilSecondItem::Item);
  const TCCStrVector vector = TCCStrVector::Of({u"a"_s, u"b"_s, u"c"_s});

  QStringList skipped;
  PourStrVector(vector.Handle(), skipped, TCCNilText::Skip);
  EXPECT_EQ(skipped, (QStringList{u"a"_s, u"c"_s}));

  QStringList emptied;
  PourStrVector(vector.Handle(), emptied, TCCNilText::Empty);
  EXPECT_EQ(emptied, (QStringList{u"a"_s, QString(), u"c"_s}));
}

// A copy would read the handle of the facade it was copied from.
static_assert(!std::is_copy_constructible_v<TCCDeverir> && !std::is_copy_assignable_v<TCCDeverir>);

constexpr TDeverirHandle FacadeContext = 4242;
TDeverirHandle PassedContext = 0;

// A stand-in for an entry that takes the context first: it notes the context and answers zero.
template <class R, class... A>
auto ContextRecorder(R (*)(TDeverirHandle, A...)) -> R (*)(TDeverirHandle, A...)
{
  return [](TDeverirHandle context, A...) -> R {
    PassedContext = context;
    return R();
  };
}

// The context the entry received from a call on a facade that got its handle after it was made.
template <class R, class... A>
TDeverirHandle ContextPassed(R (*&entry)(TDeverirHandle, A...), const std::function<void(TCCDeverir&)>& call)
{
  const TEntrySwap<R (*)(TDeverirHandle, A...)> recorder(entry, ContextRecorder(entry));
  TCCDeverir facade;
  facade.FCCHandle = FacadeContext;
  PassedContext = 0;
  call(facade);
  return PassedContext;
}

struct TFamilyCase {
  const char* Member;
  std::function<TDeverirHandle()> Passed;
};

// A member called through the family that declares it.
#define FAMILY_CASE(Family, member, ...)                                                                            \
  TFamilyCase                                                                                                      \
  {                                                                                                                \
    #member, [] {                                                                                                  \
      static_assert(std::is_base_of_v<Family, TCCDeverir>);                                                       \
      return ContextPassed(LibCC::member,                                                                          \
                           [](TCCDeverir& facade) { static_cast<Family&>(facade).member(__VA_ARGS__); });          \
    }                                                                                                              \
  }

// The facade is composed of one family of members per concern: the facade is each family, each
// family declares its members, and a member called through its family passes the facade's own
// context handle, also when start-up sets it after the facade was made.
TEST_F(CCDeverirFacade, EveryFamilyPassesTheFacadesOwnContext)
{
  const TFamilyCase cases[] = {
    FAMILY_CASE(TCCDeverirChartsFamily, chartsWorkspaceFormOpenChartDesign, 1, 2),
    FAMILY_CASE(TCCDeverirChartsDashboardsFamily, chartsWorkspaceFormOpenDashboardDesign, 1, 2),
    FAMILY_CASE(TCCDeverirChartsDataSourcesFamily, chartsWorkspaceFormIsDataSourceDeleted, 1, 2),
    FAMILY_CASE(TCCDeverirChartsShelvesFamily, chartsWorkspaceFormObtainMetricsSize, 1, 2),
    FAMILY_CASE(TCCDeverirChartsStructureFamily, chartsWorkspaceFormObtainNewJoin),
    FAMILY_CASE(TCCDeverirChartsWorkspaceFamily, chartsWorkspaceFormPrepareSampleFileSource, 1),
    FAMILY_CASE(TCCDeverirConnFormsFamily, connFormCancelTestConnection, 1),
    FAMILY_CASE(TCCDeverirConnectionsFamily, closeConnection, 1),
    FAMILY_CASE(TCCDeverirControlsFamily, createControlService),
    FAMILY_CASE(TCCDeverirDataEditorFamily, obtainPageTableViewForm, 1),
    FAMILY_CASE(TCCDeverirDatasetsFamily, obtainDatasetForDisplay, 1),
    FAMILY_CASE(TCCDeverirImportFamily, startFlow, 1),
    FAMILY_CASE(TCCDeverirNamingFamily, obtainColorSeriesTemplateCount),
    FAMILY_CASE(TCCDeverirObjectsFamily, removeAllObjects, 1, 2, 0),
    FAMILY_CASE(TCCDeverirPipelinesFamily, aggregationPipelineFormPreviewStop, 1),
    FAMILY_CASE(TCCDeverirProfilingFamily, startDataProfilingTableViewForm, 1),
    FAMILY_CASE(TCCDeverirTableViewFamily, obtainDatasetRowCountState, 1),
    FAMILY_CASE(TCCDeverirVirtualGroupsFamily, removeAllContinues),
  };
  for (const TFamilyCase& c : cases)
    EXPECT_EQ(c.Passed(), FacadeContext) << c.Member;
}

} // namespace
