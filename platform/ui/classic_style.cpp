#include "platform/ui/classic_style.h"

#include "platform/gdi/sys_colors.h"

#include <QApplication>
#include <QColor>
#include <QStyleFactory>

namespace platform {
namespace {

bool monoLook = false;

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
    return nullptr;
}

}  // namespace

ClassicStyle::ClassicStyle() : QProxyStyle(windowsStyle()) {}

QPalette ClassicStyle::standardPalette() const { return classicPalette(monoLook); }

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

void ClassicStyle::polish(QPalette &palette) { palette = classicPalette(monoLook); }

QPalette classicPalette(bool mono)
{
    QPalette p;
    if (mono) {
        const QColor white(255, 255, 255), black(0, 0, 0);
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::AlternateBase,
                          QPalette::Light, QPalette::Midlight, QPalette::ToolTipBase,
                          QPalette::HighlightedText, QPalette::BrightText})
            p.setColor(role, white);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Dark,
                          QPalette::Mid, QPalette::Shadow, QPalette::Highlight, QPalette::ToolTipText,
                          QPalette::PlaceholderText})
            p.setColor(role, black);
        // Disabled text is dithered, as a monochrome display shows it.
        const QBrush dither(black, Qt::Dense4Pattern);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setBrush(QPalette::Disabled, role, dither);
        p.setColor(QPalette::Disabled, QPalette::Light, white);
        return p;
    }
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
    if (!dynamic_cast<ClassicStyle *>(app->style()))
        app->setStyle(new ClassicStyle);
    QApplication::setPalette(classicPalette(monoLook));
    QApplication::setFont(classicFont(), "QMenu");
    QApplication::setFont(classicFont(), "QMenuBar");
}

void setMonochromeLook(bool mono)
{
    monoLook = mono;
    if (qApp)
        QApplication::setPalette(classicPalette(mono));
}

bool monochromeLook() { return monoLook; }

}  // namespace platform
