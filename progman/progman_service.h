#pragma once
// The Program Manager the bar answers for itself when no process serves "PROGMAN": its groups
// are the main categories of the desktop's application menu (and the menu folders made by
// exports), its items the desktop entries in them; CreateGroup, ShowGroup and AddItem make a
// menu folder with one desktop entry per item.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One command of an execute: "[Name(argument,argument,...)]". An argument is plain text (its
// surrounding spaces removed) or quoted, with a quote inside written twice.
struct ProgmanCommand {
    QString name;
    QStringList arguments;
};
// Every command of the text; nullopt when any of it cannot be read.
std::optional<std::vector<ProgmanCommand>> parseProgmanCommands(const QString &text);

// The main categories of the desktop menu, in menu order.
const QStringList &mainMenuCategories();

class ProgmanService {
public:
    // "GROUPS": one group name per line.
    QByteArray groupsAnswer() const;
    // A group: a line for the group, then one item line per entry; nullopt for no such group.
    std::optional<QByteArray> groupAnswer(const QString &group) const;
    // True when every command was carried out.
    bool execute(const QString &commands);

    // The group that AddItem adds to: the last one created or shown.
    QString currentGroup() const { return current_; }

private:
    bool run(const ProgmanCommand &command);
    bool addItem(const QStringList &arguments);
    QString current_;
};

// Answers "PROGMAN" from this process when no other serves it.
void registerBuiltinProgmanService();
