/*
 * Declares a parser that works through one token list, given at construction, and writes the
 * result into a ResourceScript handed to run(). The private methods share state rather than pass
 * it along: the position in the list, the table of defines and the target script all live in
 * members. Their results therefore depend on the order in which they are called.
 */
#pragma once
// Reads the token list of a resource script into a ResourceScript.
#include "platform/res/resource_script.h"
#include "platform/res/resource_token.h"

#include <QHash>
#include <vector>

namespace platform {

class ResourceParser {
public:
    explicit ResourceParser(const std::vector<ResourceToken> &tokens);
    // Fills script; false and error filled on the first fault.
    bool run(ResourceScript *script, ResourceError *error);

private:
    struct Failure {
        int line;
        QString message;
    };
    // Control does not come back from this call, so a method with a return value needs no return
    // after it. Letting it return would break the [[noreturn]] promise, which is undefined
    // behaviour.
    [[noreturn]] void fail(int line, const QString &message) const;
    [[noreturn]] void unexpected(const ResourceToken &t, const QString &wanted) const;

    const ResourceToken &peek();
    const ResourceToken &next();
    void processDefines();
    bool isKeyword(const ResourceToken &t, const char *word) const;
    bool isPunct(const ResourceToken &t, char c) const;
    bool atBegin();
    bool atEnd();
    void expectBegin(const char *what);
    void expectComma(const char *what);
    bool takeComma();

    DWORD expression(DWORD base = 0) { return expressionAt(base, 0); }
    // expression() enters here with depth 0.
    DWORD expressionAt(DWORD base, int depth);
    DWORD primary(int depth);
    int number(const char *what);
    int coordinate(const char *what);
    QString string(const char *what, bool join = true);
    ResId resourceName();
    void skipResourceOptions();
    void skipCommonOptions();

    void statement();
    void stringTable();
    void menu(const ResId &id, int line);
    void menuItems(std::vector<MenuItemTemplate> &items, int depth, int beginLine);
    UINT menuOptions();
    void accelerators(const ResId &id, int line);
    void dialog(const ResId &id, int line, bool extended);
    void control(DialogTemplate &dialog, const ResourceToken &keyword);
    void picture(const ResId &id, int line, const QString &type);
    [[noreturn]] void failDuplicate(const char *type, const ResId &id, int line, int firstLine) const;

    // A reference, not a copy: the vector must outlive the parser.
    const std::vector<ResourceToken> &tokens_;
    size_t pos_ = 0;
    bool inDefine_ = false;
    QHash<QString, DWORD> defines_;
    std::map<int, int> stringLines_;
    ResourceScript *script_ = nullptr;
};

}  // namespace platform
