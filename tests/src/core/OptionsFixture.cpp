/*
 * Sets up and tears down the surroundings of an options test, and writes single values into its
 * settings store as a number or a text, depending on what the variant holds.
 */
#include "src/core/OptionsFixture.h"

#include "platform/DeverirRegistry.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

void TOptionsFixture::SetUp()
{
  ASSERT_TRUE(QDir().mkpath(Home()));
  FEnvironment.Set("HOME", QFile::encodeName(Home()));
  FEnvironment.Set("PATH", QByteArray(""));
  // Comes last, so the scope is built with HOME and PATH already pointing at the test's own.
  FLoaded.emplace();
}

// Ends the scope while the fixture's environment and registry still exist.
void TOptionsFixture::TearDown() { FLoaded.reset(); }

QString TOptionsFixture::Home() const { return FRegistry.Path() + u"/home"_s; }

void TOptionsFixture::Store(const QString& key, const QString& name, const TStoredValue& value)
{
  TDeverirRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key, true));
  if (const uint32_t* number = std::get_if<uint32_t>(&value))
    ASSERT_TRUE(reg.WriteDword(name, *number));
  else
    ASSERT_TRUE(reg.WriteString(name, std::get<QString>(value)));
}
