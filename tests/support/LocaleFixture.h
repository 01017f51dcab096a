// Tests whose expected texts are English run under the en_US locale, whatever the machine's.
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
