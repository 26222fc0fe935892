/*
 * Gives the application one look by setting the style, the palette and the menu fonts on the
 * QApplication. applyClassicLook is the entry point: it installs a ClassicStyle, a proxy over Qt's
 * built-in Windows style, and then sets the palette and fonts. Colours are read from GetSysColor
 * while a palette is being built, so a palette is a snapshot, and a changed scheme shows only
 * after a new one is built and set. The style answers both standardPalette and polish with that
 * same palette.
 */
#include "platform/ui/classic_style.h"

#include "platform/gdi/sys_colors.h"

#include <QApplication>
#include <QColor>
#include <QStyleFactory>

namespace platform {
namespace {

QColor sys(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QStyle *windowsStyle()
{
    // Built into Qt: always there, whatever plug-ins the machine has.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Windows")))
        return style;
    // QProxyStyle takes a null base as a request for the native style, so the program still
    // starts.
    return nullptr;
}

}  // namespace

ClassicStyle::ClassicStyle() : QProxyStyle(windowsStyle()) {}

QPalette ClassicStyle::standardPalette() const { return classicPalette(); }

int ClassicStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return 2;   // the raised double edge of a classic menu
    case PM_MessageBoxIconSize:
        return 32;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// Overwrites the palette Qt passes in, so changes made to it earlier do not survive.
void ClassicStyle::polish(QPalette &palette) { palette = classicPalette(); }

QPalette classicPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, sys(COLOR_BTNFACE));
    p.setColor(QPalette::WindowText, sys(COLOR_WINDOWTEXT));
    p.setColor(QPalette::Base, sys(COLOR_WINDOW));
    p.setColor(QPalette::AlternateBase, sys(COLOR_WINDOW));
    p.setColor(QPalette::Text, sys(COLOR_WINDOWTEXT));
    p.setColor(QPalette::PlaceholderText, sys(COLOR_GRAYTEXT));
    p.setColor(QPalette::Button, sys(COLOR_BTNFACE));
    p.setColor(QPalette::ButtonText, sys(COLOR_BTNTEXT));
    p.setColor(QPalette::BrightText, sys(COLOR_BTNHIGHLIGHT));
    p.setColor(QPalette::Light, sys(COLOR_BTNHIGHLIGHT));
    p.setColor(QPalette::Midlight, sys(COLOR_3DLIGHT));
    p.setColor(QPalette::Mid, sys(COLOR_BTNSHADOW));
    p.setColor(QPalette::Dark, sys(COLOR_BTNSHADOW));
    p.setColor(QPalette::Shadow, sys(COLOR_3DDKSHADOW));
    p.setColor(QPalette::Highlight, sys(COLOR_HIGHLIGHT));
    p.setColor(QPalette::HighlightedText, sys(COLOR_HIGHLIGHTTEXT));
    p.setColor(QPalette::ToolTipBase, sys(COLOR_INFOBK));
    p.setColor(QPalette::ToolTipText, sys(COLOR_INFOTEXT));
    // Must follow the general assignments: setColor without a group writes the active, inactive
    // and disabled groups alike and would undo this grey.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, sys(COLOR_GRAYTEXT));
    // An inactive window's selection keeps its colour, as the classic desktop shows it.
    p.setColor(QPalette::Inactive, QPalette::Highlight, sys(COLOR_HIGHLIGHT));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, sys(COLOR_HIGHLIGHTTEXT));
    return p;
}

QFont classicFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

void applyClassicLook(QApplication *app)
{
    if (!app)
        return;
    // On a repeated call the installed style stays; a new one passes into the application's
    // ownership.
    if (!dynamic_cast<ClassicStyle *>(app->style()))
        app->setStyle(new ClassicStyle);
    QApplication::setPalette(classicPalette());
    QApplication::setFont(classicFont(), "QMenu");
    QApplication::setFont(classicFont(), "QMenuBar");
}

}  // namespace platform
