/*
 * Turns script text into a ResourceScript and answers lookups in the result. Parsing runs in a
 * fixed order: size check, removal of a byte order mark, tokenizing, then the parser, and a
 * failure at one stage ends it. Lookups scan the stored lists from the front and hand out pointers
 * into them, so these stay valid only while the script lives and its lists are unchanged.
 */
#include "platform/res/resource_script.h"

#include "platform/res/resource_lexer.h"
#include "platform/res/resource_parser.h"

namespace platform {
namespace {

// Far beyond any real script; keeps a hostile input from taking all memory in tokens.
constexpr qsizetype kMaxScriptBytes = 16 * 1024 * 1024;

// With two matching entries the earlier one wins; no match gives null.
template <typename T>
const T *findById(const std::vector<T> &list, const ResId &id)
{
    for (const T &item : list)
        if (item.id.matches(id))
            return &item;
    return nullptr;
}

}  // namespace

std::optional<ResourceScript> ResourceScript::parse(const QByteArray &text, ResourceError *error)
{
    // Tested before the text is tokenized; a script of exactly 16777216 bytes still passes. Error
    // may be null here.
    if (text.size() > kMaxScriptBytes) {
        if (error)
            *error = ResourceError{1, QStringLiteral("script too large")};
        return std::nullopt;
    }
    QByteArray body = text;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    std::vector<ResourceToken> tokens;
    if (!ResourceLexer::tokenize(body, &tokens, error))
        return std::nullopt;
    // Filled locally, so a parse that fails halfway drops its partial tables and the caller gets
    // nothing.
    ResourceScript script;
    try {
        if (!ResourceParser(tokens).run(&script, error))
            return std::nullopt;
    } catch (const std::bad_alloc &) {
        if (error)
            *error = ResourceError{1, QStringLiteral("script too large")};
        return std::nullopt;
    }
    return script;
}

// Tells a missing id (nullopt) from a string that is present but empty.
std::optional<QString> ResourceScript::string(int id) const
{
    const auto it = strings_.find(id);
    if (it == strings_.end())
        return std::nullopt;
    return it->second;
}

const MenuTemplate *ResourceScript::menu(const ResId &id) const
{
    return findById(menus_, id);
}

const AcceleratorTemplate *ResourceScript::accelerators(const ResId &id) const
{
    return findById(accelerators_, id);
}

const DialogTemplate *ResourceScript::dialog(const ResId &id) const
{
    return findById(dialogs_, id);
}

// Type and id must both match, so an ICON and a BITMAP can share the number 5.
const PictureResource *ResourceScript::picture(const QString &type, const ResId &id) const
{
    for (const PictureResource &p : pictures_)
        if (p.type.compare(type, Qt::CaseInsensitive) == 0 && p.id.matches(id))
            return &p;
    return nullptr;
}

const ControlTemplate *DialogTemplate::control(int controlId) const
{
    for (const ControlTemplate &c : controls)
        if (c.id == controlId)
            return &c;
    return nullptr;
}

}  // namespace platform
