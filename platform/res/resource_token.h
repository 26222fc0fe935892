#pragma once
// One token of a resource script, as the lexer hands it to the parser.
#include "platform/win_types.h"

#include <QString>

namespace platform {

struct ResourceToken {
    enum class Kind {
        End,        // end of the script
        Ident,      // keyword, constant or resource name (text)
        Number,     // value
        String,     // text, escapes resolved
        Punct,      // punct: , | + - & ~ ( ) { }
        Define,     // "#define text": the value's tokens follow up to DefineEnd
        DefineEnd,
    };
    Kind kind = Kind::End;
    int line = 0;
    QString text;
    DWORD value = 0;
    char punct = 0;
};

}  // namespace platform
