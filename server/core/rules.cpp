/*
 * rules.cpp: the command loop's reading of the command table (see rules.h): flags, handler group
 * and the button styles of each kind. The rows themselves are in common/commands.def.
 */
#include "rules.h"

#include <stddef.h>

const CmdRule *CmdRuleOf(uint32_t number)
{
    return CommandOf(number);
}

uint8_t CmdFlags(uint32_t number)
{
    const CmdRule *r = CmdRuleOf(number);
    return r != nullptr ? r->flags : 0;
}

uint8_t CmdGroupOf(uint32_t number)
{
    const CmdRule *r = CmdRuleOf(number);
    return r != nullptr ? r->group : (uint8_t)GRP_NONE;
}

void StyleFilterAny(StyleFilter *f)
{
    f->count = 1;
    f->styles[0] = -1;
    f->styles[1] = -1;
    f->styles[2] = -1;
}

/* Button styles of each kind: BS_PUSHBUTTON; BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE;
 * BS_RADIOBUTTON, BS_AUTORADIOBUTTON. BS_AUTO3STATE and BS_USERBUTTON are in no kind. */
void CmdStyleFilter(uint32_t number, StyleFilter *f)
{
    const CmdRule *r = CmdRuleOf(number);
    StyleFilterAny(f);
    if (r == nullptr)
        return;
    switch (r->buttons) {
    case BTN_PUSH:
        f->count = 1;
        f->styles[0] = 0;
        break;
    case BTN_CHECK:
        f->count = 3;
        f->styles[0] = 1;
        f->styles[1] = 2;
        f->styles[2] = 5;
        break;
    case BTN_RADIO:
        f->count = 2;
        f->styles[0] = 3;
        f->styles[1] = 4;
        break;
    default:
        break;
    }
}
