#pragma once
// The common base of pens, brushes, fonts and bitmaps, so that a context can select any of
// them through one call and hand back what was selected before.
namespace platform {

class GdiObject {
public:
    enum class Kind { Pen, Brush, Font, Bitmap };
    virtual ~GdiObject() = default;
    Kind kind() const { return m_kind; }

protected:
    explicit GdiObject(Kind kind) : m_kind(kind) {}
    GdiObject(const GdiObject &) = default;
    GdiObject &operator=(const GdiObject &) = default;

private:
    Kind m_kind;
};

}  // namespace platform
