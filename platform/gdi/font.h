#pragma once
// A font made from the stored 60-byte LOGFONT record. lfHeight < 0 is the character height in
// pixels, > 0 the cell height (internal leading included), 0 the default size; lfEscapement is
// the angle of the text in tenths of a degree counter-clockwise (900 runs upward). Face names
// of the classic desktop resolve to metric-compatible faces installed here.
#include "platform/gdi/gdi_object.h"
#include "platform/win_types.h"

#include <QFont>
#include <QString>

namespace platform {

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};

class Font : public GdiObject {
public:
    Font() : GdiObject(Kind::Font) {}

    bool CreateFontIndirect(const LOGFONT *logFont);
    bool CreateFontIndirect(const LOGFONT &logFont) { return CreateFontIndirect(&logFont); }
    bool CreateFont(int height, int width, int escapement, int orientation, int weight,
                    BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const QString &face);
    // pointSize in tenths of a point at 96 dpi (the classic CreatePointFont).
    bool CreatePointFont(int pointSize, const QString &face);
    bool DeleteObject();
    bool isNull() const { return !m_created; }

    int GetLogFont(LOGFONT *logFont) const;   // bytes filled, 0 for a font not created
    const LOGFONT &logFont() const { return m_logFont; }
    int escapement() const { return m_logFont.lfEscapement; }

    // The Qt font drawn with, its height scaled by scale (device pixels per logical unit).
    QFont qfont(qreal scale = 1.0) const;
    TEXTMETRIC textMetrics(qreal scale = 1.0) const;
    // Ascent plus descent, the height GetTextExtent gives any text. Kept for the run by the face
    // and size drawn with: the font's first measure loads it, and it may be taken ahead on
    // another thread (each thread loads fonts for itself).
    int lineHeight(qreal scale = 1.0) const;

    // The family the face name and pitch-and-family bits of a LOGFONT resolve to.
    static QString resolveFamily(const LOGFONT &logFont);
    // The LOGFONT that describes a Qt font (for the font dialog): a negative lfHeight of its
    // pixel size, its weight, style and family name.
    static LOGFONT logFontFromQFont(const QFont &font);

    // Stores face in lfFaceName (at most 31 bytes, cut at a character boundary).
    static void setFaceName(LOGFONT *logFont, const QString &face);

private:
    LOGFONT m_logFont;
    bool m_created = false;
    mutable QFont m_cache;
    mutable qreal m_cacheScale = 0;
    mutable bool m_cacheValid = false;
};

}  // namespace platform
