#pragma once
// One classic look for every widget of the program: menus, message boxes and the controls of
// dialogs are drawn in the 3-D style of the bar and its captions (Qt's "Windows" style under a
// proxy), with the classic grey scheme of GetSysColor and the classic dialog font. The
// monochrome switch leaves it alone, as it leaves the bar's own grey face: it only whitens the
// tool windows and their graphs.
#include <QFont>
#include <QPalette>
#include <QProxyStyle>

class QApplication;

namespace platform {

class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle();
    QPalette standardPalette() const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    using QProxyStyle::polish;
    void polish(QPalette &palette) override;
};

// The classic scheme as a Qt palette: the colours GetSysColor gives.
QPalette classicPalette();
// 8-point "MS Sans Serif" as fontconfig resolves it: the font of menus and message boxes.
QFont classicFont();

// Puts the style, the palette and the menu font on the application (done when the application
// object is made). Safe to call again.
void applyClassicLook(QApplication *app);

}  // namespace platform
