// How the dataset, virtual-group and cloud members of the facade marshal their arguments: the
// two calls of a sized read, the code page of cell texts, the nil guard of the change state,
// the integer and pointer vectors they make and free, and the undecoded JSON bytes. Entries are
// replaced by the test's own for the duration of a test.
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"

#include "support/FacadeContext.h"
#include "support/QtPrinters.h"
#include "support/ScopedEntry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One recorded call of a replaced entry. NilBuffer tells the length query of a sized read from the
// call that fetches the text; stubs that take no buffer leave it and Capacity at their defaults.
struct TPatternCall {
  std::string Entry;
  bool NilBuffer = false;
  int32_t Capacity = 0;
};
// The stubs are plain functions without a context argument, so what they answer and what they saw
// is kept in these variables. SetUp resets them, otherwise one test would see the calls of the one
// before.
std::vector<TPatternCall> PatternCalls;
QByteArray Stored; // the text a stubbed sized read answers
uint32_t CodePage = 65001;
// Handles as the stub received them. They may already be freed when a test looks at them, so
// contents are recorded separately in SeenCounts during the call.
QList<TDeverirHandle> SeenVectors;
QList<int64_t> SeenCounts;

// Plays the library's side of a sized read: the return value is the full length without the
// terminator, whether or not a buffer was given. For "Größe" the nil call answers 7, and the
// second call must bring a capacity of at least 8 to get the whole text.
int32_t SizedStub(const char* entry, char* buffer, int32_t capacity)
{
  PatternCalls.push_back({entry, buffer == nullptr, capacity});
  if (buffer && capacity > 0) {
    // One byte of the capacity is reserved for the terminator. The copy goes by length, so a NUL
    // inside the text survives.
    const qsizetype written = std::min<qsizetype>(Stored.size(), capacity - 1);
    std::memcpy(buffer, Stored.constData(), size_t(written));
    buffer[written] = '\0';
  }
  return int32_t(Stored.size());
}

int32_t FieldNameStub(TDeverirHandle, TDeverirHandle, int32_t, char* buffer, int32_t capacity)
{
  return SizedStub("obtainFieldNameAtIndex", buffer, capacity);
}

int32_t DisplayDataStub(TDeverirHandle, TDeverirHandle, int32_t, int32_t, char* buffer, int32_t capacity)
{
  return SizedStub("obtainDisplayData", buffer, capacity);
}

uint32_t EncodingStub(TDeverirHandle, TDeverirHandle)
{
  PatternCalls.push_back({"obtainDisplayDataEncoding"});
  return CodePage;
}

int32_t RowStatusStub(TDeverirHandle, TDeverirHandle, int32_t)
{
  PatternCalls.push_back({"obtainRowStatus"});
  return drsUpdate;
}

uint8_t IsChangedStub(TDeverirHandle, TDeverirHandle)
{
  PatternCalls.push_back({"obtainDatasetIsChanged"});
  return 1;
}

void CopyAsStub(TDeverirHandle, TDeverirHandle, int32_t, TDeverirHandle columns, TDeverirHandle records, uint8_t,
                uint8_t, char** result)
{
  SeenVectors = {columns, records};
  // The vectors are counted here because the facade frees them as soon as the call returns.
  SeenCounts = {LibCC::intVectorCount(columns), LibCC::intVectorCount(records)};
  *result = nullptr;
}

uint8_t AddToGroupStub(TDeverirHandle, TDeverirHandle objects, TDeverirHandle group)
{
  // The group is a plain handle and not a vector; it is recorded next to the object list just so
  // that a test can check both arguments.
  SeenVectors = {objects, group};
  QList<int64_t> items;
  for (int64_t i = 0; i < LibCC::ptrVectorCount(objects); ++i)
    items.append(int64_t(LibCC::ptrVectorItem(objects, i)));
  SeenCounts = items;
  return 1;
}

class CCDatasetPatterns : public testing::Test {
protected:
  // A failed assertion here keeps the test body from running, so no test calls the facade without
  // an open context.
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    PatternCalls.clear();
    SeenVectors.clear();
    SeenCounts.clear();
    Stored.clear();
    CodePage = 65001;
  }

private:
  TFacadeContext FContext;
};

} // namespace

TEST_F(CCDatasetPatterns, ASizedReadAsksTheLengthAndThenTheTextAlsoWhenItIsEmpty)
{
  const TScopedEntry entry(LibCC::obtainFieldNameAtIndex, &FieldNameStub);
  struct TCase {
    QByteArray Bytes;
    QString Expected;
  };
  // The explicit length 3 keeps the bytes after the NUL; built from the literal alone, the array
  // would end after "a". The case fails if the facade measures the text by its terminator instead
  // of the returned length.
  const TCase cases[] = {{"", u""_s}, {"Größe", u"Größe"_s}, {QByteArray("a\0b", 3), u"a\0b"_s}};
  for (const TCase& item : cases) {
    PatternCalls.clear();
    Stored = item.Bytes;
    EXPECT_EQ(CCDeverir->obtainFieldNameAtIndex(1, 0), item.Expected);
    ASSERT_EQ(PatternCalls.size(), 2u);
    EXPECT_TRUE(PatternCalls[0].NilBuffer);
    EXPECT_FALSE(PatternCalls[1].NilBuffer);
    EXPECT_GT(PatternCalls[1].Capacity, int32_t(item.Bytes.size())); // room for the whole text
  }
}

TEST_F(CCDatasetPatterns, CellTextsDecodeByTheDatasetsCodePageAndNamesByUtf8)
{
  const TScopedEntry encoding(LibCC::obtainDisplayDataEncoding, &EncodingStub);
  const TScopedEntry display(LibCC::obtainDisplayData, &DisplayDataStub);
  const TScopedEntry name(LibCC::obtainFieldNameAtIndex, &FieldNameStub);
  struct TCase {
    uint32_t CodePage;
    QByteArray Bytes;
    QString Expected;
  };
  // In code page 1252 the byte E9 is "é" and 80 is "€"; 65001 is UTF-8 and 28591 is ISO 8859-1.
  // The expected texts come out right only if the code page answered by the stub is applied.
  const TCase cases[] = {
    {1252, "caf\xE9 \x80", u"café €"_s},
    {65001, "caf\xC3\xA9", u"café"_s},
    {28591, "\xE9", u"é"_s},
  };
  for (const TCase& item : cases) {
    PatternCalls.clear();
    CodePage = item.CodePage;
    Stored = item.Bytes;
    EXPECT_EQ(CCDeverir->obtainDisplayData(1, 0, 0), item.Expected) << item.CodePage;
    ASSERT_EQ(PatternCalls.size(), 3u); // the code page, then the two calls of the sized read
    EXPECT_EQ(PatternCalls[0].Entry, "obtainDisplayDataEncoding");
  }
  // The dataset's code page is now 1252 while the name's bytes are UTF-8. A name decoded by the
  // code page would read "cafÃ©".
  CodePage = 1252;
  Stored = "caf\xC3\xA9";
  EXPECT_EQ(CCDeverir->obtainFieldNameAtIndex(1, 0), u"café"_s);
}

TEST_F(CCDatasetPatterns, TheChangeStateOfANilDatasetIsAnsweredWithoutACall)
{
  const TScopedEntry status(LibCC::obtainRowStatus, &RowStatusStub);
  const TScopedEntry changed(LibCC::obtainDatasetIsChanged, &IsChangedStub);
  // The stubs would answer drsUpdate and 1, so these opposite answers, together with the empty
  // call list, show that the facade decided by itself for handle 0.
  EXPECT_EQ(CCDeverir->obtainRowStatus(0, 3), drsUnchange);
  EXPECT_FALSE(CCDeverir->obtainDatasetIsChanged(0));
  EXPECT_TRUE(PatternCalls.empty());
  EXPECT_EQ(CCDeverir->obtainRowStatus(1, 3), drsUpdate);
  EXPECT_TRUE(CCDeverir->obtainDatasetIsChanged(1));
  EXPECT_EQ(PatternCalls.size(), 2u);
}

TEST_F(CCDatasetPatterns, CopyAsPassesTwoVectorsAlsoForEmptyListsAndFreesThem)
{
  const TScopedEntry copy(LibCC::obtainCopyAsData, &CopyAsStub);
  // Empty lists must arrive as real vectors with a count of 0, not as handle 0. The stub's nil
  // result text also has to read as an empty string.
  EXPECT_EQ(CCDeverir->obtainCopyAsData(1, DatasetCopyAsFormatTVS, {}, {}, true, true), QString());
  ASSERT_EQ(SeenVectors.size(), 2);
  EXPECT_NE(SeenVectors[0], 0u);
  EXPECT_NE(SeenVectors[1], 0u);
  EXPECT_EQ(SeenCounts, (QList<int64_t>{0, 0}));
  // Freed after the call: the stand-in no longer knows them.
  EXPECT_EQ(LibCC::intVectorCount(SeenVectors[0]), 0);
  // The lists differ in length so that swapped columns and records would show up as {1, 2}.
  CCDeverir->obtainCopyAsData(1, DatasetCopyAsFormatCVS, {4, 2}, {7}, false, true);
  EXPECT_EQ(SeenCounts, (QList<int64_t>{2, 1}));
}

TEST_F(CCDatasetPatterns, GroupMembersPassEveryHandleOfTheListInOrderAndAloneAsAList)
{
  const TScopedEntry add(LibCC::addObjectToVirtualGroup, &AddToGroupStub);
  struct TCase {
    QList<TDeverirHandle> Objects;
    QList<int64_t> Expected;
  };
  // The 0 in the middle must neither be skipped nor end the list, and an empty list still has to
  // arrive as a vector.
  const TCase cases[] = {{{}, {}}, {{5, 0, 9}, {5, 0, 9}}};
  for (const TCase& item : cases) {
    EXPECT_TRUE(CCDeverir->addObjectToVirtualGroup(item.Objects, 77));
    EXPECT_NE(SeenVectors[0], 0u);
    EXPECT_EQ(SeenVectors[1], 77u);
    EXPECT_EQ(SeenCounts, item.Expected);
  }
  EXPECT_TRUE(CCDeverir->addObjectToVirtualGroup(TDeverirHandle(12), 78));
  EXPECT_EQ(SeenCounts, (QList<int64_t>{12}));
}

TEST_F(CCDatasetPatterns, TheEngineRefusesWhatItDoesNotKeep)
{
  // No entry is replaced in this test, so the answers are those of the library itself.
  EXPECT_FALSE(CCDeverir->addObjectToVirtualGroup(TDeverirHandle(12), 78));
  EXPECT_EQ(CCDeverir->addVirtualGroup(1, TCMVirtualGroupType(1)), 0u);
  EXPECT_FALSE(CCDeverir->exportConnectionsToFile(nullptr, u"/nonexistent/x.ncx"_s, false));
  EXPECT_FALSE(CCDeverir->importConnectionsFromFile(u"/nonexistent/x.ncx"_s, 0, nullptr));
  EXPECT_EQ(CCDeverir->obtainDefaultFavoriteName(1, 0), QString());
  EXPECT_EQ(CCDeverir->jumpObtainFormLocalizedDescription(1), QString());
  // No cloud service: nobody is signed in and no cloud instance is known.
  EXPECT_FALSE(CCDeverir->deverirSyncIsSignedIn(u"any"_s));
  EXPECT_EQ(CCDeverir->deverirSyncObtainUserData(u"any"_s), 0u);
  EXPECT_EQ(CCDeverir->qwsObtainCloudInstanceAvatarImagePath(u"any"_s), QString());
  // Both texts start filled, which makes it visible that they are cleared even though the call
  // answers false.
  QString company = u"x"_s, server = u"y"_s;
  EXPECT_FALSE(CCDeverir->qwsObtainCloudInstanceServerInfo(u"any"_s, company, server));
  EXPECT_EQ(company, QString());
  EXPECT_EQ(server, QString());
}
