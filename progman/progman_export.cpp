/*
 * Writes a bar group as Program Manager commands and sends them over a DDE conversation opened for
 * this one export. CreateGroup and ShowGroup go first, because AddItem names no group and lands in
 * the one made current. The first command that fails shows a message and ends the sending; what
 * was already added stays.
 */
#include "progman/progman_export.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/ipc/dde_client.h"
#include "platform/ui/message_box.h"
#include "progman/progman_dde.h"

using namespace platform;

QString progmanQuoted(const QString &text)
{
    // Say "Hi" becomes "Say ""Hi""", which the service's parser turns back into the original text.
    QString inner = text;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString progmanField(const QString &text)
{
    // Unquoted, a comma or closing parenthesis would end the argument early in
    // parseProgmanCommands: a,b would arrive as two arguments and shift those after it.
    for (QChar c : text)
        if (QStringLiteral(",\"()[]").contains(c))
            return progmanQuoted(text);
    return text;
}

QString progmanCreateGroupCommand(const QString &name)
{
    return QStringLiteral("[CreateGroup(") + progmanQuoted(name) + QStringLiteral(",0)]");
}

QString progmanShowGroupCommand(const QString &name)
{
    return QStringLiteral("[ShowGroup(") + progmanQuoted(name) + QStringLiteral(",1,0)]");
}

QString progmanAddItemCommand(const BarItem &item)
{
    QString command = item.TheApp;
    if (!item.CommandLine.isEmpty())
        command += QLatin1Char(' ') + item.CommandLine;
    // Arguments are found by position. The three commas after the icon index leave arguments 4 and
    // 5 empty, so the start directory is argument 6, where ProgmanService::addItem reads it:
    // [AddItem(N.EXE a.txt,Notes,N.ICO,0,,,C:\W)].
    return QStringLiteral("[AddItem(") + progmanField(command) + QLatin1Char(',')
           + progmanField(item.Name) + QLatin1Char(',') + progmanField(item.IconPath)
           + QLatin1Char(',') + QString::number(item.IconIndex) + QStringLiteral(",,,")
           + progmanField(item.StartupPath) + QStringLiteral(")]");
}

void exportGroupToProgman(const BarItem *groupItem)
{
    // Only a group item has a group to export (the menu offers the command for no other).
    if (!groupItem || groupItem->Kind != ToolKind::Group)
        return;
    // No Program Manager needs starting first, even for the logon shell: see openProgmanImport.
    // loadString answers in one shared buffer: copy each text at once.
    const QString before = ::loadString(43);
    const QString after = ::loadString(44);
    const QString question = before + groupItem->Name + after;
    if (AfxMessageBox(question, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;

    DWORD instance = 0;
    if (DdeInitialize(&instance, progmanDdeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        MessageBox(nullptr, QStringLiteral("Error starting DDEML"), QStringLiteral("QorDock"), MB_OK);
        return;
    }
    ensureBuiltinProgmanService();
    HSZ service = DdeCreateStringHandle(instance, QStringLiteral("PROGMAN"), CP_WINANSI);
    HSZ topic = DdeCreateStringHandle(instance, QStringLiteral("PROGMAN"), CP_WINANSI);
    HCONV conversation = DdeConnect(instance, service, topic, nullptr);

    // Reports a failure itself, so callers only have to stop; this gives one message per export at
    // most.
    auto sent = [&](const QString &command) {
        if (progmanExecute(instance, conversation, command))
            return true;
        AfxMessageBox(41, MB_ICONHAND);
        return false;
    };
    if (sent(progmanCreateGroupCommand(groupItem->Name))
        && sent(progmanShowGroupCommand(groupItem->Name))) {
        const BarWindow *bar = appState ? appState->barWindow : nullptr;
        // The bar's items may not change while commands are sent: copy the group's first.
        std::vector<QString> commands;
        if (bar)
            for (const BarItem *item : bar->Items)
                if (item->BelongsTo == groupItem->Group)
                    commands.push_back(progmanAddItemCommand(*item));
        for (const QString &command : commands)
            if (!sent(command))
                break;
    }

    // The conversation uses the instance and the instance owns the string handles, so they are
    // released in this order, with the instance last.
    if (conversation)
        DdeDisconnect(conversation);
    DdeFreeStringHandle(instance, service);
    DdeFreeStringHandle(instance, topic);
    DdeUninitialize(instance);
}
