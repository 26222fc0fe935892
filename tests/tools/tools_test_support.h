#pragma once
// A fresh application state whose program directory holds the tips file the test writes.
#include "app/app_state.h"
#include "tests/support/qstring_print.h"
#include "tests/support/temp_env.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState = new AppState;
        // Mixed case: the tips file must be opened as the path is spelled.
        appState->programDir = env.root() + QStringLiteral("/Program Dir/");
    }
    void TearDown() override
    {
        delete appState;
        appState = nullptr;
    }
    QString writeTips(const QByteArray &contents) const
    {
        return env.writeFile(QStringLiteral("Program Dir/QorDock.tps"), contents);
    }
    QString tipsPath() const { return appState->programDir + QStringLiteral("QorDock.tps"); }

    TempEnv env;
};
