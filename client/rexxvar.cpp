/*
** The package's boilerplate towards the interpreter: setting REXX variables by symbolic name,
** the kirvmsg variable and its companion kirvwhy (the cause, where the package knows it), the result text of a function, and the reading of arguments that the
** script may have omitted.  Every variable the package sets goes through SetRexxVariable().
*/
#include "kirvext.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

/* Sets one variable with a single RXSHV_SYSET request: the interpreter treats the name as a
** symbol, so it upper-cases it and resolves a compound tail ("s.1" sets S.1).  The result of
** the request is not looked at: a name the interpreter refuses simply sets nothing. */
void SetRexxVariable(const char *name, size_t nameLen, const char *value, size_t valueLen)
{
    SHVBLOCK block;
    memset(&block, 0, sizeof block);
    block.shvnext = 0;
    block.shvcode = RXSHV_SYSET;
    MAKERXSTRING(block.shvname, (char *)name, nameLen);
    block.shvnamelen = nameLen;
    /* An empty value still needs a non-null pointer, or the interpreter takes it as absent. */
    MAKERXSTRING(block.shvvalue, (char *)(value ? value : ""), valueLen);
    block.shvvaluelen = valueLen;
    RexxVariablePool(&block);
}

void SetRexxVariableZ(const char *name, const char *value)
{
    SetRexxVariable(name, strlen(name), value, strlen(value));
}

/* kirvmsg holds at most MSG_LIMIT bytes: a longer text keeps its start. */
void SetMessage(const char *text, size_t len)
{
    char msg[MSG_LIMIT + 1];
    if (len > MSG_LIMIT)
        len = MSG_LIMIT;
    memcpy(msg, text, len);
    msg[len] = 0;
    SetRexxVariable("kirvmsg", 7, msg, len);
}

void ClearMessage(void)
{
    SetRexxVariable("kirvmsg", 7, "", 0);
    SetRexxVariable("kirvwhy", 7, "", 0);
}

void SetWhy(const char *format, ...)
{
    char why[WHY_LIMIT + 1];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(why, sizeof why, format, ap);
    va_end(ap);
    if (n < 0)
        n = 0;
    if (n > WHY_LIMIT)
        n = WHY_LIMIT;
    SetRexxVariable("kirvwhy", 7, why, (size_t)n);
}

/* Writes the function's result text.  The interpreter hands in a buffer of its own (256 bytes
** as a rule); a longer result gets a buffer from the interpreter's allocator. */
void SetResult(PRXSTRING result, const char *text, size_t len)
{
    if (result->strptr == 0 || len > result->strlength) {
        char *p = (char *)RexxAllocateMemory(len + 1);
        if (p == 0) {
            result->strlength = 0;
            return;
        }
        result->strptr = p;
    }
    memcpy(result->strptr, text, len);
    result->strlength = len;
}

int ArgPresent(const RXSTRING *arg)
{
    return arg->strptr != 0;
}

size_t ArgLength(const RXSTRING *arg)
{
    return arg->strptr ? arg->strlength : 0;
}

void SetResultCode(PRXSTRING result, unsigned code)
{
    char digits[PROTO_CODE_DIGITS + 1];
    int n = snprintf(digits, sizeof digits, "%u", code);
    SetResult(result, digits, (size_t)n);
}

APIRET Fail(PRXSTRING result, unsigned code, const char *text)
{
    SetResultCode(result, code);
    if (text != 0)
        SetMessage(text, strlen(text));
    else
        SetMessage("", 0);
    return VALID_CALL;
}
