#pragma once
// A shown main bar and a fake Program Manager on the DDE socket: it answers requests from a
// table and records every request and command. The import dialog is opened through the bar's
// real command and worked by a handler.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "app/app_state.h"
#include "platform/ipc/dde_client.h"
#include "platform/ipc/dde_server.h"
#include "platform/ui/control.h"
#include "platform/ui/dialog.h"
#include "progman/progman_dde.h"
#include "progman/progman_import_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace progmantest {

struct FakeProgman {
    std::mutex lock;
    std::map<QString, QByteArray> answers;
    QStringList requests;
    QStringList commands;
    QString failCommandsFrom;   // commands starting with this fail
};

class ProgmanTest : public bartest::BarLayoutTest {
protected:
    void SetUp() override
    {
        BarLayoutTest::SetUp();
        bar()->MainGroupName = QStringLiteral("Main");
        showWithDataFolder();
        // The bar's own Program Manager stays out of these tests.
        ensureBuiltinProgmanService();
        platform::registerBuiltinDdeService("PROGMAN", {});
    }
    void TearDown() override
    {
        server.reset();
        setProgmanFindExecutable({});
        BarLayoutTest::TearDown();
    }

    void serve()
    {
        platform::DdeServiceHandlers h;
        FakeProgman *f = &fake;
        h.acceptTopic = [](const QString &topic) { return topic == "PROGMAN"; };
        h.request = [f](const QString &, const QString &item, UINT format) -> std::optional<QByteArray> {
            std::lock_guard g(f->lock);
            f->requests << item;
            auto it = f->answers.find(item);
            if (format != platform::CF_TEXT || it == f->answers.end())
                return std::nullopt;
            return it->second;
        };
        h.execute = [f](const QString &, const QByteArray &command) {
            std::lock_guard g(f->lock);
            f->commands << QString::fromUtf8(command);
            return f->failCommandsFrom.isEmpty() || !f->commands.last().startsWith(f->failCommandsFrom);
        };
        server = std::make_unique<platform::DdeServer>("PROGMAN", h);
        ASSERT_TRUE(server->isServing()) << server->errorString().toStdString();
    }

    QStringList requests()
    {
        std::lock_guard g(fake.lock);
        return fake.requests;
    }
    QStringList commands()
    {
        std::lock_guard g(fake.lock);
        return fake.commands;
    }

    // Opens the import with the bar's command; handler works the initialised dialog.
    void runImport(std::function<void(ProgmanImportDialog &)> handler)
    {
        responder.answerDialog([handler](platform::Dialog &dialog) {
            handler(static_cast<ProgmanImportDialog &>(dialog));
            return IDCANCEL;
        });
        bar()->SendMessage(WM_COMMAND, 40031);
    }

    static QStringList lines(platform::Dialog &dialog, int id)
    {
        QStringList out;
        platform::Control *list = dialog.GetDlgItem(id);
        for (int i = 0; list && i < list->GetCount(); ++i)
            out << list->GetText(i);
        return out;
    }
    static void select(platform::Dialog &dialog, int id, int line)
    {
        platform::Control *list = dialog.GetDlgItem(id);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->SetCurSel(line), line);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    static void press(platform::Dialog &dialog, int id)
    {
        platform::Control *button = dialog.GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        button->Click();
    }
    static void processEvents()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // The items of a group on the main bar.
    std::vector<BarItem *> itemsOf(int group) const
    {
        std::vector<BarItem *> out;
        for (BarItem *item : bar()->Items)
            if (item->BelongsTo == group && item->Kind != ToolKind::Group)
                out.push_back(item);
        return out;
    }

    FakeProgman fake;
    std::unique_ptr<platform::DdeServer> server;
};

}  // namespace progmantest
