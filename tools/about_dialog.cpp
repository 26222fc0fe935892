/*
 * Fills the about box when it opens: two texts come from string resources, the third from a
 * build-time macro.
 */
#include "tools/about_dialog.h"

#include "platform/res/resource_script.h"

#ifndef QD_BUILD_NUMBER
// A value supplied by the build has to be a quoted literal, because QStringLiteral accepts nothing
// else.
#define QD_BUILD_NUMBER "1"
#endif

namespace {

constexpr int nameId = 1632;
constexpr int versionId = 1633;
constexpr int buildId = 1634;

}  // namespace

AboutDialog::AboutDialog(platform::Window *owner)
    : platform::Dialog(platform::ResId::of(1523), owner)
{
}

QString AboutDialog::buildNumber()
{
    return QStringLiteral(QD_BUILD_NUMBER);
}

BOOL AboutDialog::OnInitDialog()
{
    SetDlgItemText(nameId, platform::loadString(1044));
    SetDlgItemText(versionId, platform::loadString(500));
    SetDlgItemText(buildId, buildNumber());
    return TRUE;
}
