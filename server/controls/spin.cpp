/*
 * spin.cpp: the commands for spin buttons: count them, read the text of the value the n-th one
 * shows, spin it one step up or down, and read its limits. The spin button is found with the
 * numbered control lookup and answers through the SharedTextBuffer; a spin button that refuses
 * a spin or its limits gets code 5 with the texts below, one that refuses the value query is
 * reported like a missing one (code 4).
 */
#include <stdio.h>
#include <string.h>

#include "argnum.h"
#include "search.h"

#define SPIN_TEXT_SIZE 200 /* the value text: at most 199 characters */
#define LOWER_OFFSET   16  /* the lower-limit word stands 16 bytes after the upper one */

static const char TEXT_SPIN_FAILED[] = "Function did not be work. Spinbutton is probably disabled.";
static const char TEXT_LIMITS_FAILED[] =
    "Limits could not be determined. Spinbutton is probably disabled.";

/* The spin button numbered by slot 1 (cut to 16 bits), or null after reply 4. */
static Candidate *SpinButton(Server *sv)
{
    return NumberedControl(sv, WC_SPINBUTTON, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
}

/* SPINBUTTON_QUERY_TEXT: the value's text as the spin button shows it, not taken over. */
static void QueryText(Server *sv)
{
    Candidate *c = SpinButton(sv);
    if (c == nullptr)
        return;
    memset(sv->shared, 0, SPIN_TEXT_SIZE);
    MRESULT ok = WinSendMsg(c->window, SPBM_QUERYVALUE, MPFROMP(sv->shared),
                            MPFROM2SHORT(SPIN_TEXT_SIZE, SPBQ_DONOTUPDATE));
    if (ok == 0) {
        ProtoSendReply(sv->session, RC_NOT_FOUND, nullptr);
        return;
    }
    sv->shared[SPIN_TEXT_SIZE - 1] = 0;
    ReplyValue(sv, sv->shared);
}

/* SPINBUTTON_SPINUP, SPINBUTTON_SPINDOWN: one step. */
static void SpinOnce(Server *sv, uint32_t cmd)
{
    Candidate *c = SpinButton(sv);
    if (c == nullptr)
        return;
    ULONG msg = cmd == CMD_SPINBUTTON_SPINUP ? SPBM_SPINUP : SPBM_SPINDOWN;
    if (WinSendMsg(c->window, msg, MPFROMLONG(1), MPVOID) == 0) {
        ProtoSendReply(sv->session, RC_FAILED, TEXT_SPIN_FAILED);
        return;
    }
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

/* SPINBUTTON_QUERY_LIMITS: the upper limit first, then the lower one. */
static void QueryLimits(Server *sv)
{
    Candidate *c = SpinButton(sv);
    if (c == nullptr)
        return;
    LONG *upper = (LONG *)sv->shared;
    LONG *lower = (LONG *)(sv->shared + LOWER_OFFSET);
    *upper = 0;
    *lower = 0;
    if (WinSendMsg(c->window, SPBM_QUERYLIMITS, MPFROMP(upper), MPFROMP(lower)) == 0) {
        ProtoSendReply(sv->session, RC_FAILED, TEXT_LIMITS_FAILED);
        return;
    }
    char up[16], low[16];
    snprintf(up, sizeof up, "%ld", (long)*upper);
    snprintf(low, sizeof low, "%ld", (long)*lower);
    ProtoSendReply(sv->session, RC_OK, nullptr);
    ProtoSendCount(sv->session, 2);
    ProtoSendValue(sv->session, up);
    ProtoSendValue(sv->session, low);
}

void HandleSpin(Server *sv, uint32_t cmd)
{
    switch (cmd) {
    case CMD_SPINBUTTON_HOW_MANY:
        CountReply(sv, WC_SPINBUTTON, &sv->ws.filter, sv->ws.current);
        break;
    case CMD_SPINBUTTON_QUERY_TEXT:
        QueryText(sv);
        break;
    case CMD_SPINBUTTON_SPINUP:
    case CMD_SPINBUTTON_SPINDOWN:
        SpinOnce(sv, cmd);
        break;
    case CMD_SPINBUTTON_QUERY_LIMITS:
        QueryLimits(sv);
        break;
    default:
        ProtoSendReply(sv->session, RC_UNKNOWN_COMMAND, nullptr);
        break;
    }
}
