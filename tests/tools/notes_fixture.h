/*
 * Puts a new AppState in the global pointer before each test, with a data path under the temporary
 * root, and deletes it afterwards. Tests can open real notes, put raw bytes where the notes file
 * belongs and read back what a save left.
 */
#pragma once
// A fresh application state with a data folder of its own, for the notes tests.
#include "app/app_state.h"
#include "tests/support/notes_file_bytes.h"
#include "tests/support/qstring_print.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_env.h"
#include "tools/note_window.h"
#include "tools/notes_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

class NotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState = new AppState;
        // The trailing slash matters: notesPath() appends the file name with no separator.
        appState->dataPath = env.root() + QStringLiteral("/data/");
        ASSERT_TRUE(QDir().mkpath(appState->dataPath));
        appState->notesFont = testFont("Times New Roman", -18);
        appState->dateFormat = 3;
    }
    void TearDown() override
    {
        // Notes go first, because the list of open ones lives in the state deleted next.
        closeAllNotes();
        delete appState;
        appState = nullptr;
    }

    NoteWindow *openNote(const QString *title = nullptr, BOOL show = TRUE)
    {
        NoteWindow *note = createNote(nullptr, appState->notesFont, title, show);
        EXPECT_NE(note, nullptr);
        return note;
    }
    QString notesPath() const { return appState->dataPath + QStringLiteral("QORDOCK.NOT"); }
    // Where notes go when the data folder cannot take them.
    QString keptNotesPath() const { return env.configHome() + QStringLiteral("/qordock/QORDOCK.NOT"); }
    // A file that cannot be opened gives an empty array, just as an empty file does.
    QByteArray readAll(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeNotes(const QByteArray &bytes) const
    {
        QFile f(notesPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static RECT normalRect(NoteWindow *note)
    {
        platform::WINDOWPLACEMENT wp;
        note->GetWindowPlacement(&wp);
        return wp.rcNormalPosition;
    }

    TempEnv env;
    ScriptedResponder responder;
};
