#pragma once
// Files, folders, shortcuts (desktop entries) and documents made into items of a bar
// (BarWindow::AddFileItem), and the gathering of the saves and warnings of one drop.
#include <QString>
#include <QStringList>

// Texts longer than this many bytes are not kept by the settings (their values read back
// empty), so names that long are refused rather than stored to be lost.
constexpr int kMaxStoredTextBytes = 500;

// True when the text survives being stored.
bool fitsStoredText(const QString &text);

// While one lives, the saves that adding items asks for are made once, when the outermost
// batch ends, and names refused as too long are reported in one message.
class DropBatch {
public:
    DropBatch();
    ~DropBatch();
    DropBatch(const DropBatch &) = delete;
    DropBatch &operator=(const DropBatch &) = delete;

    static bool active();
};

// saveAll(TRUE, TRUE) now, or at the end of the current batch.
void saveAfterDrop();
// Tells the user that a name too long to be stored was not added (at the end of the current
// batch, all such names in one message).
void refuseLongName(const QString &name);
