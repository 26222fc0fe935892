/*
 * Runs the import dialog on one DDE conversation that lasts from OnInitDialog to the destructor.
 * Choosing a group requests its lines, and each list entry carries its complete line, so importing
 * works from the list text without another request. Importing a group first creates and shows a
 * new bar group and then adds the entries to the bar's current group. The bar is saved once at the
 * end.
 */
#include "progman/progman_import_dialog.h"

#include "app/app_state.h"
#include "app/settings_store.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/ui/message_box.h"
#include "progman/progman_answers.h"
#include "progman/progman_dde.h"
#include "progman/working_dialog.h"

using namespace platform;

namespace {

BarWindow *mainBar()
{
    return appState ? appState->barWindow : nullptr;
}

}  // namespace

ProgmanImportDialog::ProgmanImportDialog() : Dialog(ResId::of(1502), nullptr) {}

ProgmanImportDialog::~ProgmanImportDialog()
{
    // Each part is checked because the dialog may end before OnInitDialog has made it. The
    // instance goes last, as the other handles belong to it.
    if (conversation)
        DdeDisconnect(conversation);
    if (service)
        DdeFreeStringHandle(instance, service);
    if (topic)
        DdeFreeStringHandle(instance, topic);
    if (instance)
        DdeUninitialize(instance);
}

BOOL ProgmanImportDialog::OnInitDialog()
{
    // An entry is its padded name, a tab and the raw line; the first stop at 352 sets that line
    // well to the right of the name.
    for (int id : {kGroupList, kItemList})
        if (Control *list = GetDlgItem(id))
            list->SetTabStops({352, 440, 520});

    if (DdeInitialize(&instance, progmanDdeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        MessageBox(nullptr, QStringLiteral("Error starting DDEML"), QStringLiteral("QorDock"), MB_OK);
    ensureBuiltinProgmanService();
    service = DdeCreateStringHandle(instance, QStringLiteral("PROGMAN"), CP_WINANSI);
    topic = DdeCreateStringHandle(instance, QStringLiteral("PROGMAN"), CP_WINANSI);
    conversation = DdeConnect(instance, service, topic, nullptr);

    if (conversation) {
        fillGroupList();
    } else {
        MessageBox(nullptr, ::loadString(35), QStringLiteral("QorDock"), MB_OK);
        // Posted, not sent, so that the close is handled only after initialization has returned.
        PostMessage(WM_CLOSE);
    }
    return Dialog::OnInitDialog();
}

void ProgmanImportDialog::fillGroupList()
{
    Control *groups = GetDlgItem(kGroupList);
    if (!groups)
        return;
    const std::optional<QByteArray> answer =
        progmanRequest(instance, conversation, QStringLiteral("GROUPS"), &lastData);
    // A missing answer is read as empty text, which leaves the list without groups.
    for (const QString &line : progmanAnswerLines(progmanAnswerText(answer.value_or(QByteArray()))))
        groups->AddString(line);
    // Without a group there is nothing to ask for (and no reason to wait again).
    if (groups->SetCurSel(0) == 0)
        fillItemList();
}

void ProgmanImportDialog::fillItemList()
{
    Control *groups = GetDlgItem(kGroupList);
    Control *items = GetDlgItem(kItemList);
    if (!groups || !items)
        return;
    // Cleared before the request, so a failed one cannot leave the former group's items under the
    // new selection.
    items->ResetContent();
    const int selected = groups->GetCurSel();
    if (selected < 0)
        return;
    const QString name = progmanGroupRequestName(groups->GetText(selected));
    const std::optional<QByteArray> answer = progmanRequest(instance, conversation, name, &lastData);
    if (!answer) {
        AfxMessageBox(QStringLiteral("Error retrieving group information"), MB_ICONHAND);
        return;
    }
    const QStringList lines = progmanAnswerLines(progmanAnswerText(*answer));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const std::optional<QString> itemName = progmanItemLineName(lines[i]);
        if (itemName)
            items->AddString(itemListEntry(*itemName, lines[i]));
    }
}

BOOL ProgmanImportDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Notifications of both lists end here and do not reach the base class, whether or not they
    // led to anything.
    if (id == kGroupList) {
        if (code == LBN_SELCHANGE)
            fillItemList();
        else if (code == LBN_DBLCLK)
            importEntries(-1);
        return TRUE;
    }
    if (id == kItemList) {
        if (code == LBN_DBLCLK) {
            Control *items = GetDlgItem(kItemList);
            const int selected = items ? items->GetCurSel() : -1;
            if (selected >= 0)
                importEntries(selected);
        }
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kImportGroup:
            importEntries(-1);
            return TRUE;
        case kImportItem: {
            Control *items = GetDlgItem(kItemList);
            const int selected = items ? items->GetCurSel() : -1;
            if (selected >= 0)
                importEntries(selected);
            return TRUE;
        }
        case kHelp:
            if (BarWindow *bar = mainBar())
                bar->ShowHelpTopic(kHelpContext);
            return TRUE;
        default:
            break;
        }
    }
    return Dialog::OnCommand(wParam, lParam);
}

void ProgmanImportDialog::importEntries(int index)
{
    Control *groups = GetDlgItem(kGroupList);
    Control *items = GetDlgItem(kItemList);
    BarWindow *bar = mainBar();
    if (!groups || !items || !bar)
        return;
    const int selected = groups->GetCurSel();
    if (selected < 0)
        return;
    if (index >= 0) {
        if (index < items->GetCount())
            importEntry(items->GetText(index), bar->CurrentGroup);
        saveAll(TRUE, TRUE);
        return;
    }
    // Only cut to 50 characters and trimmed: unlike the name used for requests, the bar group's
    // name keeps a " (Common)" suffix.
    const QString name = itemListEntryName(groups->GetText(selected));
    BarItem *groupItem = bar->AddNewGroup(name.toUtf8().constData());
    if (!groupItem)
        return;
    // Has to come before the loop, which hands each entry to bar->CurrentGroup and not to
    // groupItem->Group.
    bar->ShowGroup(groupItem->Group);
    WorkingDialog *working = WorkingDialog::show();
    for (int i = 0; i < items->GetCount(); ++i)
        importEntry(items->GetText(i), bar->CurrentGroup);
    if (working)
        working->PostMessage(WM_CLOSE);
    // One save after the loop covers the new group and all its items.
    saveAll(TRUE, TRUE);
}

void ProgmanImportDialog::importEntry(const QString &entry, int group)
{
    BarWindow *bar = mainBar();
    // An entry that cannot be parsed is passed over without a message, and the rest of the group
    // is still imported.
    const std::optional<ProgmanItemLine> line = parseProgmanItemLine(itemListEntryLine(entry));
    if (!bar || !line)
        return;
    const ImportedItem item = importedItemOf(*line, progmanFindExecutable());
    // The group number goes through a BYTE, so it has to lie between 0 and 255.
    new BarItem(bar, item.program, item.directory, item.parameters, item.iconPath, item.iconIndex,
                itemListEntryName(entry), 1, BYTE(group), 0, 0, 0, 1, -1, nullptr, 0, 0, 0x20);
    bar->ShowGroup(bar->CurrentGroup);
}

void openProgmanImport()
{
    // No Program Manager needs starting first, even for the logon shell: when no process
    // serves it, the bar's own service answers from the desktop's application menu.
    ProgmanImportDialog dialog;
    // Returns when the dialog has been closed; the local object then ends, and its destructor
    // closes the conversation.
    dialog.DoModal();
}
