#pragma once
// Splits a resource script into tokens: comments dropped, strings unescaped, numbers read,
// "#define NAME value" kept for the parser and every other preprocessor line skipped.
#include "platform/res/resource_script.h"
#include "platform/res/resource_token.h"

#include <QByteArray>
#include <vector>

namespace platform {

class ResourceLexer {
public:
    // The token list always ends with an End token. False and error filled on a lexical fault.
    static bool tokenize(const QByteArray &text, std::vector<ResourceToken> *tokens,
                         ResourceError *error);
};

}  // namespace platform
