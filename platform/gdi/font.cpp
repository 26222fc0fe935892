#include "platform/gdi/font.h"

#include "platform/gdi/gdi_constants.h"

#include <QFontDatabase>
#include <QHash>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// A face that a height of 0 asks for: the classic 9-point size at 96 dpi.
constexpr int kDefaultCharHeight = 12;
// Bounds both the upward search in qfont and its final size, so a huge lfHeight cannot keep the
// search running or ask Qt for an enormous face.
constexpr int kMaxPixelSize = 2048;

// The alias table must spell these names identically: resolveFamily compares an alias's family
// with kSerif and kMono to choose the generic fallback, and anything else falls back to
// sans-serif.
const char *const kSans = "Liberation Sans";
const char *const kSerif = "Liberation Serif";
const char *const kMono = "Liberation Mono";

// face must be in lower case, because resolveFamily lowers the requested name before comparing.
struct FaceAlias {
    const char *face;
    const char *family;
};

// Faces of the classic desktop and the installed faces drawn for them (metric-compatible where
// such a face exists).
constexpr FaceAlias kAliases[] = {
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"ms serif", "Liberation Serif"},
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"ms shell dlg", "Liberation Sans"},
    {"ms shell dlg 2", "Liberation Sans"},
    {"system", "Liberation Sans"},
    {"small fonts", "Liberation Sans"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"fixedsys", "Liberation Mono"},
    {"terminal", "Liberation Mono"},
};

// The length is bounded because resolveFamily also accepts records that did not pass through
// CreateFontIndirect, whose name may fill the array without a terminator.
QString faceName(const LOGFONT &lf)
{
    return QString::fromUtf8(lf.lfFaceName, int(strnlen(lf.lfFaceName, LF_FACESIZE))).trimmed();
}

// Asking fontconfig is costly and the answer does not change while the program runs (it adds
// no fonts of its own), and fonts are made for every paint of an item's title.
bool installed(const QString &family)
{
    static std::mutex lock;
    static QHash<QString, bool> known;
    // Held during the database query too, so threads asking for the same new family wait for one
    // answer instead of each paying for it.
    std::lock_guard guard(lock);
    const auto found = known.constFind(family);
    if (found != known.constEnd())
        return found.value();
    const bool has = QFontDatabase::hasFamily(family);
    known.insert(family, has);
    return has;
}

QString familyOrGeneric(const char *family, const char *generic)
{
    const QString f = QString::fromLatin1(family);
    return installed(f) ? f : QString::fromLatin1(generic);
}

QFont::StyleHint hintFor(const LOGFONT &lf)
{
    // Fixed pitch outranks the family bits: FIXED_PITCH with FF_ROMAN gives Monospace, not Serif.
    if (lf.lfCharSet == OEM_CHARSET || (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH)
        return QFont::Monospace;
    switch (lf.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN: return QFont::Serif;
    case FF_MODERN: return QFont::Monospace;
    case FF_SCRIPT: return QFont::Cursive;
    case FF_DECORATIVE: return QFont::Decorative;
    default: return QFont::SansSerif;
    }
}

// Uses the same integer metrics as textMetrics, so the height qfont fits into a cell is the
// tmHeight reported later.
int cellHeight(const QFont &font)
{
    const QFontMetrics fm(font);
    return fm.ascent() + fm.descent();
}

// Measures kept for the run, shared by every thread: each is found by loading faces, which Qt
// does for each thread anew, so the same font made again, or made ahead on another thread,
// finds its measure here. The measuring happens outside the lock.
class KeptMeasures {
public:
    template <typename Measure>
    int get(const QString &key, Measure &&measure)
    {
        {
            std::lock_guard lock(lock_);
            const auto found = measures_.constFind(key);
            if (found != measures_.constEnd())
                return found.value();
        }
        const int value = measure();
        std::lock_guard lock(lock_);
        measures_.insert(key, value);
        return value;
    }

private:
    std::mutex lock_;
    QHash<QString, int> measures_;
};

// The pixel size found for a cell height, by the face asked for and the cell; finding it loads
// the face at three sizes or more, each a font match of its own.
KeptMeasures &cellSizes()
{
    static KeptMeasures sizes;
    return sizes;
}

// Ascent plus descent, by the face and size drawn with.
KeptMeasures &lineHeights()
{
    static KeptMeasures heights;
    return heights;
}

}  // namespace

// Replaces any earlier record without needing DeleteObject first; a null argument leaves the font
// as it was.
bool Font::CreateFontIndirect(const LOGFONT *logFont)
{
    if (!logFont)
        return false;
    m_logFont = *logFont;
    m_logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_created = true;
    m_cacheValid = false;
    return true;
}

bool Font::CreateFont(int height, int width, int escapement, int orientation, int weight,
                      BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                      BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const QString &face)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    setFaceName(&lf, face);
    return CreateFontIndirect(&lf);
}

// A pointSize of 80 (8 points) gives (7680 + 360) / 720 = 11, stored as -11 so that qfont reads it
// as a character height.
bool Font::CreatePointFont(int pointSize, const QString &face)
{
    LOGFONT lf;
    // Tenths of a point at 96 dpi, rounded as MulDiv rounds.
    lf.lfHeight = -LONG((int64_t(pointSize) * 96 + 360) / 720);
    lf.lfWeight = FW_NORMAL;
    setFaceName(&lf, face);
    return CreateFontIndirect(&lf);
}

bool Font::DeleteObject()
{
    if (!m_created)
        return false;
    m_created = false;
    m_cacheValid = false;
    // logFont() hands out the record even when the font is not created, so the old description
    // must not linger.
    m_logFont = LOGFONT{};
    return true;
}

int Font::GetLogFont(LOGFONT *logFont) const
{
    if (!m_created || !logFont)
        return 0;
    *logFont = m_logFont;
    return int(sizeof(LOGFONT));
}

void Font::setFaceName(LOGFONT *lf, const QString &face)
{
    std::memset(lf->lfFaceName, 0, LF_FACESIZE);
    QByteArray bytes = face.toUtf8();
    // Cut at a character boundary so that the stored name stays valid UTF-8.
    int n = std::min<int>(int(bytes.size()), LF_FACESIZE - 1);
    // Looks at the first byte left out. With 30 ASCII bytes and then a two-byte character, n
    // starts at 31, byte 31 is a continuation byte, and n drops to 30, leaving out the whole
    // character.
    while (n > 0 && n < bytes.size() && (uint8_t(bytes[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(lf->lfFaceName, bytes.constData(), size_t(n));
}

// The order decides: the OEM character set ignores the face name, then the aliases apply, then an
// installed face of that name, and last the pitch and family bits. An aliased name such as Arial
// is therefore replaced even where a face of that name is installed.
QString Font::resolveFamily(const LOGFONT &lf)
{
    const QString face = faceName(lf);
    const QString lower = face.toLower();
    if (lf.lfCharSet == OEM_CHARSET)
        return familyOrGeneric(kMono, "monospace");
    for (const FaceAlias &alias : kAliases) {
        if (lower == QLatin1String(alias.face)) {
            const char *generic = std::strcmp(alias.family, kSerif) == 0 ? "serif"
                                  : std::strcmp(alias.family, kMono) == 0 ? "monospace"
                                                                          : "sans-serif";
            return familyOrGeneric(alias.family, generic);
        }
    }
    if (!face.isEmpty() && installed(face))
        return face;
    switch (hintFor(lf)) {
    case QFont::Serif: return familyOrGeneric(kSerif, "serif");
    case QFont::Monospace: return familyOrGeneric(kMono, "monospace");
    case QFont::Cursive: return QStringLiteral("cursive");
    case QFont::Decorative: return QStringLiteral("fantasy");
    default: return familyOrGeneric(kSans, "sans-serif");
    }
}

QFont Font::qfont(qreal scale) const
{
    if (m_cacheValid && m_cacheScale == scale)
        return m_cache;
    const LOGFONT &lf = m_logFont;
    QFont font(resolveFamily(lf));
    font.setStyleHint(hintFor(lf));
    font.setWeight(QFont::Weight(std::clamp<int>(lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setKerning(false);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);

    const double height = std::abs(double(lf.lfHeight)) * (scale > 0 ? scale : 1.0);
    int pixels;
    if (lf.lfHeight == 0) {
        pixels = kDefaultCharHeight;
    } else if (lf.lfHeight < 0) {
        pixels = int(std::lround(height));
    } else {
        // A cell height: the largest face whose ascent plus descent fits in it.
        const int cell = std::max(1, int(std::lround(height)));
        pixels = cellSizes().get(font.key() + QLatin1Char('/') + QString::number(cell), [&] {
            QFont probe(font);
            probe.setPixelSize(256);
            const QFontMetricsF fm(probe);
            const double ratio = fm.ascent() + fm.descent() > 0 ? 256.0 / (fm.ascent() + fm.descent()) : 1.0;
            int size = std::clamp(int(std::lround(cell * ratio)), 1, kMaxPixelSize);
            probe.setPixelSize(size);
            while (size > 1 && cellHeight(probe) > cell)
                probe.setPixelSize(--size);
            while (size < kMaxPixelSize) {
                probe.setPixelSize(size + 1);
                if (cellHeight(probe) > cell)
                    break;
                ++size;
            }
            return size;
        });
    }
    font.setPixelSize(std::clamp(pixels, 1, kMaxPixelSize));

    if (lf.lfWidth != 0) {
        const int average = QFontMetrics(font).averageCharWidth();
        const double wanted = std::abs(double(lf.lfWidth)) * (scale > 0 ? scale : 1.0);
        if (average > 0)
            font.setStretch(std::clamp(int(std::lround(wanted * 100.0 / average)), 1, 4000));
    }
    m_cache = font;
    m_cacheScale = scale;
    m_cacheValid = true;
    return font;
}

int Font::lineHeight(qreal scale) const
{
    const QFont font = qfont(scale);
    return lineHeights().get(font.key(), [&] { return cellHeight(font); });
}

TEXTMETRIC Font::textMetrics(qreal scale) const
{
    const QFont font = qfont(scale);
    const QFontMetrics fm(font);
    TEXTMETRIC tm;
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The part of the cell beyond the character height: a height of 18 at 15 pixels gives 3. Faces
    // whose cell is smaller than their pixel size report 0.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - font.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = m_logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : m_logFont.lfWeight;
    tm.tmItalic = m_logFont.lfItalic ? 1 : 0;
    tm.tmUnderlined = m_logFont.lfUnderline ? 1 : 0;
    tm.tmStruckOut = m_logFont.lfStrikeOut ? 1 : 0;
    tm.tmCharSet = m_logFont.lfCharSet;
    // Asks about the face actually matched, which may differ in pitch from the one requested.
    const bool fixed = QFontInfo(font).fixedPitch();
    // As GDI: the low bit set means a variable pitch; 0x06 marks a scalable outline face.
    tm.tmPitchAndFamily = BYTE((m_logFont.lfPitchAndFamily & 0xF0) | (fixed ? 0 : 0x01) | 0x06);
    return tm;
}

LOGFONT Font::logFontFromQFont(const QFont &font)
{
    LOGFONT lf;
    // Qt reports -1 here for a font sized in points; 10 points then become 13 pixels and an
    // lfHeight of -13.
    int pixels = font.pixelSize();
    if (pixels <= 0)
        pixels = int(std::lround(font.pointSizeF() * 96.0 / 72.0));
    lf.lfHeight = -std::max(1, pixels);
    lf.lfWeight = LONG(font.weight());
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    const QFontInfo info(font);
    // The real pitch of the matched face comes before the style hint, so a fixed face is described
    // as FF_MODERN whatever its hint.
    if (info.fixedPitch())
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    else if (font.styleHint() == QFont::Serif)
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    else
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    setFaceName(&lf, font.family());
    return lf;
}

}  // namespace platform
