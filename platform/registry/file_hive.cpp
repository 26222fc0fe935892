/*
 * Builds a tree of keys from a parsed document in the constructor and answers reads from it
 * afterwards. The keys lie in one vector and a KeyId is an index into it, with the root at 0;
 * nodes are not removed, so an id stays valid as long as the hive. Each node holds its children
 * and values in the order they were added, for enumeration, beside maps from case-folded names for
 * lookup.
 */
#include "platform/registry/file_hive.h"

#include "platform/registry/registry.h"

#include <algorithm>

namespace platform {

// The root node has to exist before child() can hang anything below it.
FileHive::FileHive() { nodes_.emplace_back(); }

FileHive::FileHive(const Regedit4Document &document, const QString &rootName) : FileHive()
{
    for (const Regedit4Key &key : document.keys) {
        QStringList parts = key.path.split(QLatin1Char('\\'));
        if (parts.first().compare(rootName, Qt::CaseInsensitive) != 0)
            continue;
        KeyId id = rootKey();
        // Part 0 is the root itself. "HKEY_USERS\.DEFAULT\Software" thus makes or finds .DEFAULT
        // below node 0 and Software below that; parents without a section of their own are made
        // too.
        for (qsizetype i = 1; i < parts.size(); ++i)
            id = child(id, parts[i], true);
        // The reference is taken only after the loop, since child() may grow nodes_ and move every
        // node.
        Node &n = nodes_[size_t(id)];
        if (!key.className.isEmpty())
            n.className = key.className;
        for (const HiveValue &value : key.values) {
            // The position offered is where push_back would put a new value. A repeated name
            // replaces the value at its old position, so the order stays.
            const auto [slot, added] = n.valueByFolded.try_emplace(value.name.toCaseFolded(), n.values.size());
            if (added)
                n.values.push_back(value);
            else
                n.values[slot->second] = value;
        }
    }
}

FileHive::KeyId FileHive::child(KeyId parent, const QString &name, bool make)
{
    const QString folded = name.toCaseFolded();
    auto found = nodes_[size_t(parent)].childByFolded.find(folded);
    if (found != nodes_[size_t(parent)].childByFolded.end())
        return found->second;
    if (!make)
        return -1;
    const KeyId id = KeyId(nodes_.size());
    Node n;
    n.name = name;
    nodes_.push_back(std::move(n));
    // The parent is looked up by index again because push_back may have moved it.
    nodes_[size_t(parent)].children.push_back(id);
    nodes_[size_t(parent)].childByFolded[folded] = id;
    return id;
}

const FileHive::Node *FileHive::node(KeyId key) const
{
    // Covers the -1 that child() gives for a missing key as well as ids past the end.
    if (key < 0 || size_t(key) >= nodes_.size())
        return nullptr;
    return &nodes_[size_t(key)];
}

LONG FileHive::findKey(KeyId parent, const QString &name, KeyId *result)
{
    // child() indexes without a check, so the parent must be tested first.
    if (!node(parent))
        return ERROR_KEY_DELETED;
    const KeyId id = child(parent, name, false);
    if (id < 0)
        return ERROR_FILE_NOT_FOUND;
    *result = id;
    return ERROR_SUCCESS;
}

LONG FileHive::createKey(KeyId parent, const QString &name, const QString &, KeyId *result,
                         bool *created)
{
    // An existing key can be opened this way; only a missing one is refused. The class argument is
    // ignored.
    const LONG rc = findKey(parent, name, result);
    if (rc == ERROR_FILE_NOT_FOUND)
        return ERROR_ACCESS_DENIED;
    if (created)
        *created = false;
    return rc;
}

LONG FileHive::keyInfo(KeyId key, HiveKeyInfo *info)
{
    const Node *n = node(key);
    if (!n)
        return ERROR_KEY_DELETED;
    *info = HiveKeyInfo();
    info->className = n->className;
    info->subKeys = DWORD(n->children.size());
    // Name lengths count UTF-16 units, while maxValueLen below counts bytes. A key without
    // children or values reports 0.
    for (KeyId c : n->children)
        info->maxSubKeyLen = std::max(info->maxSubKeyLen, DWORD(nodes_[size_t(c)].name.size()));
    info->values = DWORD(n->values.size());
    for (const HiveValue &v : n->values) {
        info->maxValueNameLen = std::max(info->maxValueNameLen, DWORD(v.name.size()));
        info->maxValueLen = std::max(info->maxValueLen, DWORD(v.data.size()));
    }
    return ERROR_SUCCESS;
}

LONG FileHive::enumKey(KeyId key, DWORD index, QString *name, QString *className)
{
    const Node *n = node(key);
    if (!n)
        return ERROR_KEY_DELETED;
    if (index >= n->children.size())
        return ERROR_NO_MORE_ITEMS;
    const Node &c = nodes_[size_t(n->children[index])];
    if (name)
        *name = c.name;
    if (className)
        *className = c.className;
    return ERROR_SUCCESS;
}

LONG FileHive::enumValue(KeyId key, DWORD index, HiveValue *value)
{
    const Node *n = node(key);
    if (!n)
        return ERROR_KEY_DELETED;
    if (index >= n->values.size())
        return ERROR_NO_MORE_ITEMS;
    *value = n->values[index];
    return ERROR_SUCCESS;
}

LONG FileHive::getValue(KeyId key, const QString &name, HiveValue *value)
{
    const Node *n = node(key);
    if (!n)
        return ERROR_KEY_DELETED;
    // The default value is found under the empty name.
    auto found = n->valueByFolded.find(name.toCaseFolded());
    if (found == n->valueByFolded.end())
        return ERROR_FILE_NOT_FOUND;
    *value = n->values[found->second];
    return ERROR_SUCCESS;
}

}  // namespace platform
