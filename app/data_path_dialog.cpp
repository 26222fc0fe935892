/*
 * Proposes a folder for the user's data files and stores the accepted text in appState.
 * OnInitDialog remembers the proposal only when neither Windows home variable is set, and OnOK
 * creates the folder only if that proposal comes back unchanged.
 */
#include "app/data_path_dialog.h"

#include "app/app_state.h"
#include "platform/shell/environment_strings.h"
#include "platform/shell/paths.h"

#include <QDir>

namespace {

constexpr int editId = 1372;
constexpr int maxEnvChars = 300;
constexpr int maxPathChars = 250;

}  // namespace

DataPathDialog::DataPathDialog(platform::Window *owner)
    : platform::Dialog(platform::ResId::of(1219), owner)
{
}

QString DataPathDialog::userDataFolder()
{
    // The fallback is appended directly, so homeDirectory() has to end in "/".
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = platform::homeDirectory() + QStringLiteral(".local/share");
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("qordock/");
}

QString DataPathDialog::initialText()
{
    const std::optional<QString> drive = platform::environmentVariable(QStringLiteral("HOMEDRIVE"));
    const std::optional<QString> path = platform::environmentVariable(QStringLiteral("HOMEPATH"));
    if (!drive && !path)
        return userDataFolder();
    // For example, "C:" and "\Users\Default" join to "C:\USERS\DEFAULT", which is offered; a path
    // without DEFAULT leaves the edit empty.
    const QString joined = (drive.value_or(QString()).left(maxEnvChars)
                            + path.value_or(QString()).left(maxEnvChars)).toUpper();
    return !joined.isEmpty() && joined.contains(QLatin1String("DEFAULT")) ? joined : QString();
}

BOOL DataPathDialog::OnInitDialog()
{
    const QString text = initialText();
    if (!platform::environmentVariable(QStringLiteral("HOMEDRIVE"))
        && !platform::environmentVariable(QStringLiteral("HOMEPATH")))
        offered_ = text;
    SetDlgItemText(editId, text);
    return TRUE;
}

void DataPathDialog::OnOK()
{
    // The cut leaves room for the slash: 250 characters become at most 251.
    QString path = GetDlgItemText(editId).left(maxPathChars);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // A path the user typed is stored without being created.
    if (!offered_.isEmpty() && path == offered_)
        QDir().mkpath(path);
    if (appState)
        appState->dataPath = path;
    EndDialog(IDOK);
}
