// The bar's keys from anywhere on a real desktop: the activation key brings the bar forward
// from another program, an item's key launches the item, and a key another program holds is
// reported at start-up.
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

const QString kBarTitle = QRegularExpression::escape("QorDock Pro V2.1");
const QString kOtherTitle = "Someone Else";

// The bytes of a stored hot-key record: flags, virtual key, display text, as REGEDIT4 hex.
QString hotKeyRecord(uint16_t flags, uint32_t vk, const QByteArray &display)
{
    QByteArray bytes(44, '\0');
    bytes[0] = char(flags & 0xFF);
    bytes[1] = char(flags >> 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((vk >> (8 * i)) & 0xFF);
    bytes.replace(12, display.size(), display);
    bytes.resize(44);
    QStringList hex;
    for (char b : bytes)
        hex << QString("%1").arg(uint8_t(b), 2, 16, QChar('0'));
    return "hex:" + hex.join(',');
}

QString quoted(const QString &s)
{
    QString escaped = s;
    escaped.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + escaped + "\"";
}

class HotKeysEndToEnd : public E2eTest {
protected:
    // Settings of a user who has used the bar before: a data folder (so nothing is asked) and
    // the given item records, imported as the program itself reads them.
    void importSettings(const QStringList &itemRecords)
    {
        QString reg = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\"
                      "QorDock]\n";
        reg += "\"NotesPath\"=" + quoted(session().env().home() + "/qordock-data/") + "\n";
        reg += QString("\"NumApps\"=dword:%1\n").arg(itemRecords.size(), 8, 16, QChar('0'));
        for (int i = 0; i < itemRecords.size(); ++i)
            reg += QString("\n[HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\"
                           "QorDock\\APP%1]\n").arg(i) + itemRecords[i];
        const QString file = session().env().writeFile("settings.reg", reg.toUtf8());
        const ToolResult result = session().run(program("qordock"), {"--import-registry", file}, 20000);
        ASSERT_TRUE(result.ok()) << text(result.describe()) << "\n" << text(reg);
    }

    // Starts the bar with settings already in place: it comes up without a question.
    std::optional<XWindowId> startSettledBar()
    {
        E2eProcess &bar = session().start(program("qordock"));
        if (!bar.started())
            return std::nullopt;
        return desktop().findWindow(kBarTitle, 15000);
    }

    // Another program's window, made the active one.
    std::optional<XWindowId> focusAnotherProgram()
    {
        E2eProcess &other = session().start("xlogo", {"-title", kOtherTitle});
        if (!other.started())
            return std::nullopt;
        const auto window = desktop().findWindow(QRegularExpression::escape(kOtherTitle), 10000);
        if (!window || !desktop().activate(*window))
            return std::nullopt;
        return window;
    }

    bool waitForActive(XWindowId id, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (desktop().activeWindow() == id)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Lines the launched item's program has written so far.
    QStringList launches()
    {
        QFile file(markerPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString markerPath() { return session().env().root() + "/launched.txt"; }

    // A program for an item: it notes each start in the marker file.
    QString markerProgram()
    {
        const QString path = session().env().writeFile(
            "home/bin/note-launch", ("#!/bin/sh\necho launched >> '" + markerPath() + "'\n").toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    bool waitForLaunches(qsizetype count, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (launches().size() < count) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }
};

TEST_F(HotKeysEndToEnd, TheActivationKeyBringsTheBarForwardFromAnotherProgram)
{
    const std::optional<XWindowId> bar = startBarAnsweringFirstStart();
    ASSERT_TRUE(bar) << text(desktop().describeWindows());
    const std::optional<XWindowId> other = focusAnotherProgram();
    ASSERT_TRUE(other) << text(desktop().describeWindows());
    ASSERT_NE(desktop().activeWindow(), bar);

    ASSERT_TRUE(desktop().key("ctrl+alt+r"));   // the default activation key
    EXPECT_TRUE(waitForActive(*bar, 5000))
        << "active: " << desktop().activeWindow().value_or(0) << "\n"
        << text(desktop().describeWindows());

    // Again from the other program, so the first time was not a leftover of the start.
    ASSERT_TRUE(desktop().activate(*other));
    ASSERT_TRUE(desktop().key("ctrl+alt+r"));
    EXPECT_TRUE(waitForActive(*bar, 5000));
}

TEST_F(HotKeysEndToEnd, AnItemKeyLaunchesItsItemWhileAnotherProgramHasTheFocus)
{
    const QString record =
        "\"TheApp\"=" + quoted(markerProgram()) + "\n\"Name\"=\"Marker\"\n\"AppHotKey\"=" +
        hotKeyRecord(0x110, 'L', "Alt+Ctrl+L") + "\n";
    importSettings({record});
    const std::optional<XWindowId> bar = startSettledBar();
    ASSERT_TRUE(bar) << text(desktop().describeWindows()) << "\n" << text(session().processReport());
    EXPECT_FALSE(desktop().findWindow("QorDock", 0)) << "a message box at start-up";
    ASSERT_TRUE(focusAnotherProgram()) << text(desktop().describeWindows());
    ASSERT_TRUE(launches().isEmpty());

    ASSERT_TRUE(desktop().key("ctrl+alt+l"));
    ASSERT_TRUE(waitForLaunches(1, 10000)) << text(session().processReport());
    ASSERT_TRUE(desktop().key("ctrl+alt+l"));
    ASSERT_TRUE(waitForLaunches(2, 10000));
    QThread::msleep(500);
    EXPECT_EQ(launches().size(), 2) << "one launch for each press";
}

TEST_F(HotKeysEndToEnd, AnActivationKeyAnotherProgramHoldsIsReportedAtStartUp)
{
    importSettings({});
    // Another client holds Alt+Ctrl+R before the bar starts.
    xcb_connection_t *holder = xcb_connect(session().display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(holder));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(holder)).data->root;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(holder);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, 'r');
    ASSERT_TRUE(codes && codes[0]);
    xcb_generic_error_t *error = xcb_request_check(
        holder, xcb_grab_key_checked(holder, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                     codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_EQ(error, nullptr);
    std::free(error);
    std::free(codes);
    xcb_key_symbols_free(symbols);

    E2eProcess &bar = session().start(program("qordock"));
    ASSERT_TRUE(bar.started());
    const auto box = desktop().findWindow("QorDock", 15000);
    EXPECT_TRUE(box) << "no message box\n" << text(desktop().describeWindows());
    if (box) {
        desktop().activate(*box);
        desktop().key("Return");
        EXPECT_TRUE(desktop().waitForWindowGone(*box, 5000));
    }
    // Start-up goes on without the key.
    EXPECT_TRUE(desktop().findWindow(kBarTitle, 15000)) << text(desktop().describeWindows());
    EXPECT_TRUE(bar.running());
    xcb_disconnect(holder);
}

}  // namespace
