#pragma once
// A fresh application state with a data folder of its own, and a hand-made writer of notes
// files in the stored layout (independent of the program's own writer), for the notes tests.
#include "app/app_state.h"
#include "platform/gdi/font.h"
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

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline LOGFONT testFont(const char *face, int height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfPitchAndFamily = 0x12;
    platform::Font::setFaceName(&lf, QString::fromLatin1(face));
    return lf;
}

// Little-endian fields back to back, as the notes file stores them.
struct NotesBytes {
    QByteArray bytes;
    NotesBytes &i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    NotesBytes &raw(const QByteArray &b)
    {
        bytes.append(b);
        return *this;
    }
    NotesBytes &header(int version, int count) { return i32(version).i32(count); }
    NotesBytes &logFont(const LOGFONT &lf)
    {
        return raw(QByteArray(reinterpret_cast<const char *>(&lf), sizeof lf));
    }
    // One record; version 0 and 1 records stop after the text.
    NotesBytes &record(int version, RECT r, const LOGFONT &lf, const QByteArray &text, int iconic = 0,
                       const QByteArray &title = {})
    {
        i32(r.left).i32(r.top).i32(r.right).i32(r.bottom).logFont(lf).i32(int32_t(text.size())).raw(text);
        if (version == 2) {
            QByteArray field = title.left(99);
            field.append(QByteArray(100 - field.size(), '\0'));
            i32(iconic).raw(field);
        }
        return *this;
    }
};

class NotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState = new AppState;
        appState->dataPath = env.root() + QStringLiteral("/data/");
        ASSERT_TRUE(QDir().mkpath(appState->dataPath));
        appState->notesFont = testFont("Times New Roman", -18);
        appState->dateFormat = 3;
    }
    void TearDown() override
    {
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
