// Tests whose expected texts are English run under the en_US locale, whatever the machine's;
// a test that compares locales sets each for a scope.
#pragma once

#include <QLocale>

#include <gtest/gtest.h>

class TEnglishLocaleTest : public testing::Test {
protected:
  void SetUp() override
  {
    FSaved = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override { QLocale::setDefault(FSaved); }

private:
  QLocale FSaved;
};

// Makes a locale the default until the end of the scope.
class TLocaleScope {
public:
  explicit TLocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
  ~TLocaleScope() { QLocale::setDefault(FSaved); }
  TLocaleScope(const TLocaleScope&) = delete;
  TLocaleScope& operator=(const TLocaleScope&) = delete;

private:
  QLocale FSaved;
};
