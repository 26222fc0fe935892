// The packed form of a resource script: a QDataStream of everything the parse gives, behind a
// mark and a version, read back with a check at every step.
#include "platform/res/resource_script.h"

#include <QDataStream>
#include <QIODevice>

namespace platform {
namespace {

constexpr quint32 kMark = 0x51445243;   // "QDRC"
// Nothing in the stream names its fields, so Writer and Reader must list the same ones in the same
// order and width. A change of layout needs a new number here, or unpack would read an older
// pack's bytes into the wrong fields.
constexpr quint32 kVersion = 1;
// Bounds the recursion of Reader::item, so that a damaged pack cannot nest pop-ups until the stack
// runs out. Top-level items have depth 0, so depth 64 is still read and 65 is refused.
constexpr int kMaxMenuDepth = 64;

class Writer {
public:
    explicit Writer(QByteArray *bytes) : out_(bytes, QIODevice::WriteOnly)
    {
        // The encoding of some types depends on the stream version, so Writer and Reader pin the
        // same one, whichever Qt 6 the program is built with.
        out_.setVersion(QDataStream::Qt_6_0);
    }

    // Both halves are written even when one is unset, so that the exact == of ResId holds after a
    // round trip: a dialog without a menu comes back as -1 and an empty name.
    void id(const ResId &id) { out_ << qint32(id.number) << id.name; }

    template <typename T, typename F>
    void list(const std::vector<T> &items, F &&each)
    {
        out_ << quint32(items.size());
        for (const T &item : items)
            each(item);
    }

    void item(const MenuItemTemplate &m)
    {
        out_ << qint32(m.kind) << m.text << qint32(m.id) << quint32(m.flags);
        // Children follow their parent at once, depth first. Commands and separators write a count
        // here too, normally 0, so the reader needs no case for the kind.
        list(m.children, [this](const MenuItemTemplate &child) { item(child); });
    }

    void menu(const MenuTemplate &m)
    {
        id(m.id);
        list(m.items, [this](const MenuItemTemplate &i) { item(i); });
        out_ << qint32(m.line);
    }

    void accelerators(const AcceleratorTemplate &a)
    {
        id(a.id);
        list(a.entries, [this](const AcceleratorEntry &e) {
            out_ << qint32(e.key) << qint32(e.id) << quint8(e.flags);
        });
        out_ << qint32(a.line);
    }

    void picture(const PictureResource &p)
    {
        id(p.id);
        out_ << p.type << p.file << qint32(p.line);
    }

    void control(const ControlTemplate &c)
    {
        out_ << c.className << c.text << qint32(c.id) << qint32(c.x) << qint32(c.y) << qint32(c.cx)
             << qint32(c.cy) << quint32(c.style) << quint32(c.exStyle) << qint32(c.line);
    }

    void dialog(const DialogTemplate &d)
    {
        id(d.id);
        out_ << d.extended << qint32(d.x) << qint32(d.y) << qint32(d.cx) << qint32(d.cy)
             << quint32(d.style) << quint32(d.exStyle) << d.caption << qint32(d.pointSize)
             << d.faceName << qint32(d.fontWeight) << d.fontItalic << qint32(d.fontCharset);
        id(d.menu);
        out_ << d.windowClass << quint32(d.helpId);
        list(d.controls, [this](const ControlTemplate &c) { control(c); });
        out_ << qint32(d.line);
    }

    // The map is walked in ascending id order, so equal tables give equal bytes.
    void strings(const std::map<int, QString> &strings)
    {
        out_ << quint32(strings.size());
        for (const auto &[id, text] : strings)
            out_ << qint32(id) << text;
    }

    QDataStream &out() { return out_; }

private:
    QDataStream out_;
};

// Takes the fields back in Writer's order. A read past the end gives zero or an empty value and
// sets a status that stays set, so a method can read several fields and ask ok() once; a value
// that sizes or selects something is checked before it is used.
class Reader {
public:
    explicit Reader(const QByteArray &bytes) : in_(bytes), size_(bytes.size())
    {
        in_.setVersion(QDataStream::Qt_6_0);
    }

    bool ok() const { return in_.status() == QDataStream::Ok; }
    bool atEnd() const { return in_.atEnd(); }

    int number()
    {
        qint32 v = 0;
        in_ >> v;
        return v;
    }
    quint32 unsignedNumber()
    {
        quint32 v = 0;
        in_ >> v;
        return v;
    }
    quint8 byte()
    {
        quint8 v = 0;
        in_ >> v;
        return v;
    }
    QString text()
    {
        QString v;
        in_ >> v;
        return v;
    }
    bool flag()
    {
        bool v = false;
        in_ >> v;
        return v;
    }
    ResId id()
    {
        ResId r;
        r.number = number();
        r.name = text();
        return r;
    }

    // Each element takes at least a byte, so a count beyond what is left is a damaged pack and
    // nothing is reserved for it.
    template <typename T, typename F>
    bool list(std::vector<T> *items, F &&each)
    {
        const quint32 count = unsignedNumber();
        // ok() is asked first because a failed read leaves count at 0, which would pass for an
        // empty list. The bound is the length of the whole pack: in one of 500 bytes a count of
        // 501 is refused before reserve asks for memory.
        if (!ok() || qint64(count) > size_)
            return false;
        items->reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            T item;
            // On a failure the elements read so far stay in items; the false travels up to unpack,
            // which drops the whole script.
            if (!each(&item) || !ok())
                return false;
            items->push_back(std::move(item));
        }
        return true;
    }

    bool item(MenuItemTemplate *m, int depth)
    {
        if (depth > kMaxMenuDepth)
            return false;
        const int kind = number();
        // Checked before the cast, so that Kind only gets a value it defines: 0, 1 and 2 pass, -1
        // and 3 are refused.
        if (kind < int(MenuItemTemplate::Kind::Command) || kind > int(MenuItemTemplate::Kind::Popup))
            return false;
        m->kind = MenuItemTemplate::Kind(kind);
        m->text = text();
        m->id = number();
        m->flags = unsignedNumber();
        return list(&m->children, [&](MenuItemTemplate *child) { return item(child, depth + 1); });
    }

    bool menu(MenuTemplate *m)
    {
        m->id = id();
        if (!list(&m->items, [this](MenuItemTemplate *i) { return item(i, 0); }))
            return false;
        m->line = number();
        return ok();
    }

    bool accelerators(AcceleratorTemplate *a)
    {
        a->id = id();
        const bool read = list(&a->entries, [this](AcceleratorEntry *e) {
            e->key = number();
            e->id = number();
            e->flags = byte();
            return ok();
        });
        a->line = number();
        return read && ok();
    }

    bool picture(PictureResource *p)
    {
        p->id = id();
        p->type = text();
        p->file = text();
        p->line = number();
        return ok();
    }

    bool control(ControlTemplate *c)
    {
        c->className = text();
        c->text = text();
        c->id = number();
        c->x = number();
        c->y = number();
        c->cx = number();
        c->cy = number();
        c->style = unsignedNumber();
        c->exStyle = unsignedNumber();
        c->line = number();
        return ok();
    }

    bool dialog(DialogTemplate *d)
    {
        d->id = id();
        d->extended = flag();
        d->x = number();
        d->y = number();
        d->cx = number();
        d->cy = number();
        d->style = unsignedNumber();
        d->exStyle = unsignedNumber();
        d->caption = text();
        d->pointSize = number();
        d->faceName = text();
        d->fontWeight = number();
        d->fontItalic = flag();
        d->fontCharset = number();
        d->menu = id();
        d->windowClass = text();
        d->helpId = unsignedNumber();
        if (!list(&d->controls, [this](ControlTemplate *c) { return control(c); }))
            return false;
        d->line = number();
        return ok();
    }

    bool strings(std::map<int, QString> *strings)
    {
        const quint32 count = unsignedNumber();
        if (!ok() || qint64(count) > size_)
            return false;
        for (quint32 i = 0; i < count; ++i) {
            // Id and text are read in separate statements because the order in which a call's
            // arguments are evaluated is not fixed, and the id comes first in the stream.
            const int id = number();
            QString value = text();
            // Writer takes the ids from a map, so an id that occurs twice means damage, and the
            // false from emplace refuses the pack.
            if (!ok() || !strings->emplace(id, std::move(value)).second)
                return false;
        }
        return true;
    }

private:
    QDataStream in_;
    qint64 size_;
};

}  // namespace

QByteArray ResourceScript::pack() const
{
    QByteArray bytes;
    Writer w(&bytes);
    w.out() << kMark << kVersion;
    w.strings(strings_);
    w.list(menus_, [&](const MenuTemplate &m) { w.menu(m); });
    w.list(accelerators_, [&](const AcceleratorTemplate &a) { w.accelerators(a); });
    w.list(dialogs_, [&](const DialogTemplate &d) { w.dialog(d); });
    w.list(pictures_, [&](const PictureResource &p) { w.picture(p); });
    return bytes;
}

std::optional<ResourceScript> ResourceScript::unpack(const QByteArray &bytes)
{
    Reader r(bytes);
    if (r.unsignedNumber() != kMark || r.unsignedNumber() != kVersion || !r.ok())
        return std::nullopt;
    ResourceScript script;
    // The && chain reads the sections in the order pack wrote them and stops at the first that
    // fails, since the position of the next one is then unknown.
    const bool read =
        r.strings(&script.strings_) && r.list(&script.menus_, [&](MenuTemplate *m) { return r.menu(m); }) &&
        r.list(&script.accelerators_, [&](AcceleratorTemplate *a) { return r.accelerators(a); }) &&
        r.list(&script.dialogs_, [&](DialogTemplate *d) { return r.dialog(d); }) &&
        r.list(&script.pictures_, [&](PictureResource *p) { return r.picture(p); });
    if (!read || !r.ok() || !r.atEnd())
        return std::nullopt;
    return script;
}

}  // namespace platform
