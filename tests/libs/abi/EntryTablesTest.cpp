// The stand-ins as the entry tables describe them: every row of every table is exported under the
// name the program's binding looks up, and every row the engine does not serve answers "not
// available" (its text out slots nil, its result nil, False or 0) and notes the call in the
// engine's record of such calls.
#include "cc.h"
#include "dv.h"
#include "ee.h"
#include "stat.h"
#include "qdrawing.h"
#include "updater.h"
#include "vf.h"

#include "platform/LibraryFolder.h"

#include "store/EngineUnavailableCalls.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <span>
#include <tuple>
#include <type_traits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An argument of an unavailable entry: nil or zero, except a text out slot, which holds a text
// that the entry must clear.
template <class A>
struct TArgument {
  A Get() const { return A{}; }
  bool Cleared() const { return true; }
};

template <class TText>
requires std::is_same_v<TText, char*> || std::is_same_v<TText, const char*>
struct TArgument<TText*> {
  char Text[2] = "x";
  TText Slot = Text;
  TText* Get() { return &Slot; }
  bool Cleared() const { return Slot == nullptr; }
};

template <class TFunction>
struct TProbe;

template <class R, class... A>
struct TProbe<R(A...)> {
  // Calls the entry with nil arguments; true when it answered the type's zero and cleared every
  // text out slot.
  static bool AnswersNotAvailable(void* symbol)
  {
    const auto entry = reinterpret_cast<R (*)(A...)>(symbol);
    std::tuple<TArgument<A>...> arguments;
    bool zero = true;
    if constexpr (std::is_void_v<R>)
      std::apply([&](auto&... each) { entry(each.Get()...); }, arguments);
    else
      zero = std::apply([&](auto&... each) { return entry(each.Get()...); }, arguments) == R{};
    return zero && std::apply([](const auto&... each) { return (each.Cleared() && ...); }, arguments);
  }
};

struct TRow {
  const char* Name;
  uint16_t Ordinal;
  // Nil for a row the engine serves.
  bool (*AnswersNotAvailable)(void* symbol);
};

#define DEVERIR_ENTRY(ordinal, name, ret, params, ...) TRow{#name, ordinal, nullptr},
#define DEVERIR_OWN_ENTRY DEVERIR_ENTRY
#define DEVERIR_UNAVAILABLE_ENTRY(ordinal, name, ret, params, ...)                                                     \
  TRow{#name, ordinal, &TProbe<ret params>::AnswersNotAvailable},
#define DEVERIR_OWN_UNAVAILABLE_ENTRY DEVERIR_UNAVAILABLE_ENTRY

const TRow CCRows[] = {
#include "cc.tbl"
};
const TRow CFRows[] = {
#include "cf.tbl"
};
const TRow StatRows[] = {
#include "stat.tbl"
};
const TRow UpdaterRows[] = {
#include "updater.tbl"
};
const TRow QBRows[] = {
#include "qb.tbl"
};
const TRow EERows[] = {
#include "ee.tbl"
};
const TRow VFRows[] = {
#include "vf.tbl"
};
const TRow DVRows[] = {
#include "dv.tbl"
};
const TRow QDrawingRows[] = {
#include "qdrawing.tbl"
};
const TRow QParserRows[] = {
#include "qparser.tbl"
};
const TRow ResChartsRows[] = {
#include "rescharts.tbl"
};
const TRow ResXLRows[] = {
#include "resxl.tbl"
};

// The core library's families that no window of this program hosts: every member stands in.
const TRow ToolFamilyRows[] = {
#include "cc/comparetools.tbl"
#include "cc/datatools.tbl"
#include "cc/dictionarytools.tbl"
#include "cc/queryforms.tbl"
#include "cc/sqlserverbackup.tbl"
#include "cc/monitors.tbl"
#include "cc/redispubsub.tbl"
#include "cc/modelworkspace.tbl"
#include "cc/modelimport.tbl"
};

#undef DEVERIR_ENTRY
#undef DEVERIR_OWN_ENTRY
#undef DEVERIR_UNAVAILABLE_ENTRY
#undef DEVERIR_OWN_UNAVAILABLE_ENTRY

struct TStandIn {
  const char* Prefix;
  std::span<const TRow> Rows;
};

const TStandIn StandIns[] = {
  {"cc", CCRows},
  {"cf", CFRows},
  {"stat", StatRows},
  {"updater", UpdaterRows},
  {"qb", QBRows},
  {"ee", EERows},
  {"vf", VFRows},
  {"dv", DVRows},
  {"qdrawing", QDrawingRows},
  {"qparser", QParserRows},
  {"rescharts", ResChartsRows},
  {"resxl", ResXLRows},
};

class EntryTablesTest : public testing::TestWithParam<TStandIn> {
protected:
  void SetUp() override
  {
    const QString path = QDir(LibraryFolder()).filePath(u"lib%1.so"_s.arg(QString::fromUtf8(GetParam().Prefix)));
    FLibrary = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(FLibrary, nullptr) << dlerror();
  }
  void TearDown() override
  {
    if (FLibrary)
      dlclose(FLibrary);
  }

  // The row's export as the binding looks it up: "<prefix>_ordinal_<n>", or the entry's name.
  void* Symbol(const TRow& row) const
  {
    const QByteArray name = row.Ordinal != 0
                              ? QByteArray(GetParam().Prefix) + "_ordinal_" + QByteArray::number(row.Ordinal)
                              : QByteArray(row.Name);
    return dlsym(FLibrary, name.constData());
  }

  void* FLibrary = nullptr;
};

TEST_P(EntryTablesTest, EveryRowIsExported)
{
  QStringList missing;
  for (const TRow& row : GetParam().Rows)
    if (!Symbol(row))
      missing.append(QString::fromUtf8(row.Name));
  EXPECT_TRUE(missing.isEmpty()) << missing.join(u", ").toStdString();
}

TEST_P(EntryTablesTest, EveryUnavailableRowAnswersNotAvailable)
{
  QStringList answering, unnoted;
  for (const TRow& row : GetParam().Rows) {
    void* symbol = Symbol(row);
    if (!symbol || !row.AnswersNotAvailable)
      continue;
    Engine::ForgetUnavailableCalls();
    if (!row.AnswersNotAvailable(symbol))
      answering.append(QString::fromUtf8(row.Name));
    const std::string noted = std::string(GetParam().Prefix) + ':' + row.Name;
    if (Engine::UnavailableCallsNoted() != std::vector<std::string>{noted})
      unnoted.append(QString::fromUtf8(row.Name));
  }
  Engine::ForgetUnavailableCalls();
  EXPECT_TRUE(answering.isEmpty()) << answering.join(u", ").toStdString();
  EXPECT_TRUE(unnoted.isEmpty()) << "calls not noted: " << unnoted.join(u", ").toStdString();
}

// A row of these families that the engine served, or that the stand-in left out, would give a
// window that calls it something other than "not available".
TEST(EntryTablesToolFamilies, EveryMemberIsExportedAndAnswersNotAvailable)
{
  const QString path = QDir(LibraryFolder()).filePath(u"libcc.so"_s);
  void* library = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  QStringList wrong;
  for (const TRow& row : ToolFamilyRows) {
    const QByteArray name = row.Ordinal != 0 ? "cc_ordinal_" + QByteArray::number(row.Ordinal) : QByteArray(row.Name);
    void* symbol = dlsym(library, name.constData());
    if (!symbol || !row.AnswersNotAvailable || !row.AnswersNotAvailable(symbol))
      wrong.append(QString::fromUtf8(row.Name));
  }
  dlclose(library);
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(StandIns, EntryTablesTest, testing::ValuesIn(StandIns),
                         [](const testing::TestParamInfo<TStandIn>& info) { return std::string(info.param.Prefix); });

} // namespace
