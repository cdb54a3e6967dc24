/*
 * replies.cpp: the one table of reply codes that the server sends, with the rule that picks the
 * message text following each code.
 */
#include "protocol.h"

#include <stddef.h>
#include <string.h>

// clang-format off
const ReplyEntry ReplyTable[] = {
    /* code                rule                    default text */
    { RC_OK,               REPLY_TEXT_NONE,        nullptr },
    { RC_NOT_FOUND,        REPLY_TEXT_OR_DEFAULT,  TEXT_NOT_FOUND },
    { RC_FAILED,           REPLY_TEXT_CALLER,      nullptr },
    { RC_FILE_OPEN,        REPLY_TEXT_CALLER,      nullptr },
    { RC_FILE_IO,          REPLY_TEXT_CALLER,      nullptr },
    { RC_NO_WINDOW,        REPLY_TEXT_FIXED,       TEXT_NO_WINDOW },
    { RC_UNKNOWN_COMMAND,  REPLY_TEXT_FIXED,       TEXT_VERSION_MISMATCH },
};
// clang-format on

const unsigned ReplyTableSize = sizeof ReplyTable / sizeof ReplyTable[0];

const ReplyEntry *ReplyLookup(uint16_t code)
{
    for (unsigned i = 0; i < ReplyTableSize; i++)
        if (ReplyTable[i].code == code)
            return &ReplyTable[i];
    return nullptr;
}

const char *ReplyText(uint16_t code, const char *given, uint32_t *len)
{
    const ReplyEntry *e = ReplyLookup(code);
    const char *text = TEXT_UNKNOWN_ERROR;
    int hasGiven = given != nullptr && given[0] != '\0';
    if (e != nullptr) {
        switch (e->rule) {
        case REPLY_TEXT_NONE:
            *len = 0;
            return nullptr;
        case REPLY_TEXT_OR_DEFAULT:
            text = hasGiven ? given : e->defaultText;
            break;
        case REPLY_TEXT_CALLER:
            /* These codes always come with a text; an empty one stays empty. */
            text = hasGiven ? given : "";
            break;
        case REPLY_TEXT_FIXED:
        default:
            text = e->defaultText;
            break;
        }
    }
    size_t n = strlen(text);
    *len = (uint32_t)(n > PROTO_VALUE_MAX ? PROTO_VALUE_MAX : n);
    return text;
}
