/*
 * Builds the bar's font descriptions and turns them into font objects owned by AppState. The large
 * font is the base: the other descriptions start from its values and change a few fields, so a new
 * quality set there reaches all of them. makeDefaultFonts must run first; the descriptions may
 * then be altered by loaded settings, and recreateFonts makes objects from the result.
 */
#include "app/default_fonts.h"

#include "app/app_state.h"

#include <memory>

namespace {

constexpr BYTE kAnsiCharset = 0;
constexpr BYTE kOemCharset = 255;
constexpr BYTE kProofQuality = 2;
constexpr BYTE kRomanVariable = 0x12;   // FF_ROMAN | VARIABLE_PITCH
constexpr BYTE kSwissVariable = 0x22;   // FF_SWISS | VARIABLE_PITCH
constexpr BYTE kRomanFixed = 0x11;      // FF_ROMAN | FIXED_PITCH

// Replaces the owned object, which destroys the previous font, so a raw pointer to it must not be
// kept across a call.
void makeFont(std::unique_ptr<platform::Font> &object, const LOGFONT &logFont)
{
    object = std::make_unique<platform::Font>();
    object->CreateFontIndirect(logFont);
}

LOGFONT defaultLargeFont()
{
    LOGFONT large{};
    // A positive lfHeight is the height of the whole character cell, internal leading included, so
    // the letters themselves come out smaller than 18.
    large.lfHeight = 18;
    large.lfWeight = 700;
    large.lfCharSet = kAnsiCharset;
    large.lfQuality = kProofQuality;
    large.lfPitchAndFamily = kRomanVariable;
    platform::Font::setFaceName(&large, QStringLiteral("Times New Roman"));
    return large;
}

LOGFONT defaultTabFont()
{
    LOGFONT tab = defaultLargeFont();
    tab.lfHeight = 12;
    tab.lfWeight = 1;
    // Angles are in tenths of a degree, counter-clockwise: 900 is 90 degrees, so tab text runs
    // upward. Both fields are equal so that the letters turn with their line.
    tab.lfEscapement = 900;
    tab.lfOrientation = 900;
    tab.lfPitchAndFamily = kSwissVariable;
    platform::Font::setFaceName(&tab, QStringLiteral("Arial"));
    return tab;
}

}  // namespace

void makeDefaultFonts(AppState &s)
{
    LOGFONT &large = s.largeFont;
    large = defaultLargeFont();
    makeFont(s.largeFontObj, large);

    s.smallFont = large;
    s.smallFont.lfHeight = 14;
    s.smallFont.lfWeight = 0;
    makeFont(s.smallFontObj, s.smallFont);

    s.notesFont = large;
    s.notesFont.lfWeight = 0;
    makeFont(s.notesFontObj, s.notesFont);

    s.titleFont = large;
    s.titleFont.lfHeight = 12;
    s.titleFont.lfWeight = 0;
    s.titleFont.lfPitchAndFamily = kSwissVariable;
    platform::Font::setFaceName(&s.titleFont, QStringLiteral("Arial"));
    makeFont(s.titleFontObj, s.titleFont);

    s.tabFont = defaultTabFont();
    makeFont(s.tabFontObj, s.tabFont);

    s.fixedFont = large;
    s.fixedFont.lfHeight = 14;
    s.fixedFont.lfWeight = 0;
    s.fixedFont.lfPitchAndFamily = kRomanFixed;
    platform::Font::setFaceName(&s.fixedFont, QStringLiteral("Courier New"));
    makeFont(s.fixedFontObj, s.fixedFont);

    // The face name stays that of the large font; only the character set and the pitch ask for
    // something different.
    s.oemFont = large;
    s.oemFont.lfWeight = 0;
    s.oemFont.lfCharSet = kOemCharset;
    s.oemFont.lfPitchAndFamily = kRomanFixed;
    makeFont(s.oemFontObj, s.oemFont);
}

void recreateFonts(AppState &s)
{
    makeFont(s.oemFontObj, s.oemFont);
    makeFont(s.fixedFontObj, s.fixedFont);
    makeFont(s.largeFontObj, s.largeFont);
    makeFont(s.smallFontObj, s.smallFont);
    makeFont(s.titleFontObj, s.titleFont);
    makeFont(s.notesFontObj, s.notesFont);
}

// Works on a font of its own and touches no AppState, so it can run on another thread while
// start-up is still filling that record.
void prepareDefaultTabFont()
{
    // The strip's height is measured before the bar is first shown: finding the face's size for
    // the tab font's cell height, then loading the face to measure it.
    platform::Font font;
    font.CreateFontIndirect(defaultTabFont());
    font.lineHeight();
}
