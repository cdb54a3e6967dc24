/*
 * trace.cpp: the communication trace. When the module's trace flag is on, CommCall prints a
 * line naming each library call and the side that makes it, and CommTrace prints a block after
 * the call that decodes the feedback into names from five static tables (severities, library
 * messages, and for message 2100 the APPC primary and secondary return codes and the verb).
 * Output goes to standard output; nothing is printed while the flag is off.
 */
#include <stdio.h>
#include <string.h>

#include "comm.h"

uint16_t CommTraceFlag = 0;

/* One pair of a name table. Every table ends with the "**UNKNOWN**" pair, which stands for any
 * value that the rows above do not hold. */
typedef struct NamePair {
    const char *name;
    uint32_t value;
} NamePair;

// clang-format off
static const NamePair aSeverityNames[] = {
    { "RETURN_CODE_OK",       0 },
    { "RETURN_CODE_WARNING",  1 },
    { "RETURN_CODE_ERROR_OK", 2 },
    { "RETURN_CODE_ERROR",    3 },
    { "**UNKNOWN**",          0 }
};
// clang-format on

// clang-format off
static const NamePair aMessageNames[] = {
    { "DAM_INVALID_COMM_HANDLE",        9020 },
    { "DAM_ERROR_CONNECT_NAME",         9024 },
    { "DAM_FEEDBACK_ACCESS_ERROR",      9025 },
    { "DAM_PARM_ACCESS_ERROR",          9026 },
    { "DAM_INVALID_OPTION_PARM",        9027 },
    { "DAM_OPTION_CONFLICT",            9028 },
    { "DAM_BUFFER_LENGTH_ZERO",         9029 },
    { "DAM_ALREADY_IDENTIFIED",         1411 },
    { "DAM_NO_RESOURCE_IDENTIFIED",     1412 },
    { "DAM_NOT_IDENTIFIED",             1413 },
    { "DAM_NO_EVENTS_REQUESTED",        1414 },
    { "DAM_WOE_ALREADY_IN_PROGRESS",    1416 },
    { "DAM_NO_CONNECTIONS_ACTIVE",      1417 },
    { "DAM_OPEN_TIMED_OUT",             1418 },
    { "DAM_CLOSED_MAY_REUSE",           1419 },
    { "DAM_INVALID_REUSE",              1420 },
    { "DAM_STATE_CHECK",                1421 },
    { "DAM_CLOSE_NOT_CONFIRMED",        1422 },
    { "DAM_OUT_OF_MEMORY",              2022 },
    { "DAM_MODULE_LOAD_FAILED",         2023 },
    { "DAM_QUERY_PROC_ADDR_FAILED",     2024 },
    { "DAM_ERROR_STARTING_PARTNER",     2025 },
    { "DAM_SYSTEM_RESOURCE_ERROR",      2026 },
    { "DAM_PARTNER_CLOSED",             2027 },
    { "DAM_NON_DA_PARTNER",             2028 },
    { "DAM_CODEPAGE_PAIRING_ERROR",     2029 },
    { "DAM_CHARACTER_TABLE_ERROR",      2030 },
    { "DAM_CHARACTER_CONVERSION_ERROR", 2031 },
    { "DAM_PROFILE_MISMATCH",           2032 },
    { "DAM_APPC_ERROR",                 2100 },
    { "DAM_NAMED_PIPE_ERROR",           2200 },
    { "DAM_NETBIOS_ERROR",              2300 },
    { "DAM_SHORT_ON_NETBIOS_RESOURCES", 2301 },
    { "DAM_FAIL_SECURITY",              2302 },
    { "DAM_INVALID_FILE_OKAY",          3001 },
    { "DAM_INVALID_FILE",               3002 },
    { "DAM_ENTRY_NOT_FOUND",            3003 },
    { "DAM_MEMORY_ERROR",               3004 },
    { "DAM_DATA_WRITE_ERROR",           3005 },
    { "DAM_DATA_READ_ERROR",            3006 },
    { "DAM_BAD_SYMBOLIC_NAME",          3007 },
    { "**UNKNOWN**",                    0 }
};
// clang-format on

// clang-format off
static const NamePair aPrimaryNames[] = {
    { "AP_OK",                        0x0000 },
    { "AP_PARAMETER_CHECK",           0x0100 },
    { "AP_STATE_CHECK",               0x0200 },
    { "AP_TP_BUSY",                   0x02F0 },
    { "AP_ALLOCATION_ERROR",          0x0300 },
    { "AP_COMM_SUBSYSTEM_ABENDED",    0x03F0 },
    { "AP_COMM_SUBSYSTEM_NOT_LOADED", 0x04F0 },
    { "AP_DEALLOC_ABEND",             0x0500 },
    { "AP_DEALLOC_ABEND_PROG",        0x0600 },
    { "AP_DEALLOC_ABEND_SVC",         0x0700 },
    { "AP_DEALLOC_ABEND_TIMER",       0x0800 },
    { "AP_INVALID_VERB_SEGMENT",      0x08F0 },
    { "AP_DEALLOC_NORMAL",            0x0900 },
    { "AP_PROG_ERROR_NO_TRUNC",       0x0C00 },
    { "AP_PROG_ERROR_TRUNC",          0x0D00 },
    { "AP_PROG_ERROR_PURGING",        0x0E00 },
    { "AP_CONV_FAILURE_RETRY",        0x0F00 },
    { "AP_CONV_FAILURE_NO_RETRY",     0x1000 },
    { "AP_SVC_ERROR_NO_TRUNC",        0x1100 },
    { "AP_UNEXPECTED_DOS_ERROR",      0x11F0 },
    { "AP_SVC_ERROR_TRUNC",           0x1200 },
    { "AP_COMM_SUBSYS_NOT_LOADED",    0x12F0 },
    { "AP_SVC_ERROR_PURGING",         0x1300 },
    { "AP_UNSUCCESSFUL",              0x1400 },
    { "AP_STACK_TOO_SMALL",           0x15F0 },
    { "AP_CONVERSATION_TYPE_MIXED",   0x1900 },
    { "AP_INVALID_KEY",               0x20F0 },
    { "AP_CANCELLED",                 0x2100 },
    { "AP_FILE_ALREADY_EXISTS",       0x3000 },
    { "AP_OUTPUT_DEVICE_FULL",        0x3100 },
    { "AP_INVALID_VERB",              0xFFFF },
    { "**UNKNOWN**",                  0 }
};
// clang-format on

// clang-format off
static const NamePair aSecondaryNames[] = {
    { "AP_TRANS_PGM_NOT_AVAIL_NO_RETRY", 0x00004C08 },
    { "AP_BAD_TP_ID",                    0x01000000 },
    { "AP_SSCP_PU_SESSION_NOT_ACTIVE",   0x01030000 },
    { "AP_INVALID_DIRECTION",            0x01040000 },
    { "AP_BAD_CONV_ID",                  0x02000000 },
    { "AP_SEND_ERROR_LOG_LL_WRONG",      0x02010000 },
    { "AP_DATA_EXCEEDS_RU_SIZE",         0x02030000 },
    { "AP_INVALID_CHARACTER_SET",        0x02040000 },
    { "AP_BAD_LU_ALIAS",                 0x03000000 },
    { "AP_SEND_ERROR_BAD_TYPE",          0x03010000 },
    { "AP_INVALID_DATA_TYPE",            0x03030000 },
    { "AP_ALLOCATION_FAILURE_NO_RETRY",  0x04000000 },
    { "AP_INVALID_NMVT_HEADER",          0x04030000 },
    { "AP_INVALID_FIRST_CHARACTER",      0x04040000 },
    { "AP_ALLOCATION_FAILURE_RETRY",     0x05000000 },
    { "AP_BAD_ERROR_DIRECTION",          0x05010000 },
    { "AP_TABLE_ERROR",                  0x05040000 },
    { "AP_INVALID_DATA_SEGMENT",         0x06000000 },
    { "AP_CONVERSION_ERROR",             0x06040000 },
    { "AP_UNDEFINED_TP_NAME",            0x06050000 },
    { "AP_ATTACH_MANAGER_INACTIVE",      0x08050000 },
    { "AP_ALLOCATE_NOT_PENDING",         0x09050000 },
    { "AP_BAD_CONV_TYPE",                0x11000000 },
    { "AP_BAD_SYNC_LEVEL",               0x12000000 },
    { "AP_BAD_SECURITY",                 0x13000000 },
    { "AP_BAD_RETURN_CONTROL",           0x14000000 },
    { "AP_PIP_LEN_INCORRECT",            0x16000000 },
    { "AP_NO_USE_OF_SNASVCMG",           0x17000000 },
    { "AP_UNKNOWN_PARTNER_MODE",         0x18000000 },
    { "AP_TP_NAME_NOT_RECOGNIZED",       0x21600810 },
    { "AP_INVALID_PROCESS",              0x25050000 },
    { "AP_COPY_TRACE_IN_PROGRESS",       0x29060000 },
    { "AP_TRACE_NOT_STOPPED",            0x2A060000 },
    { "AP_INVALID_FILE_OPTION",          0x2B060000 },
    { "AP_TRACE_BUFFER_EMPTY",           0x2C060000 },
    { "AP_PD_MENUS_IN_PROGRESS",         0x2E060000 },
    { "AP_CONFIRM_ON_SYNC_LEVEL_NONE",   0x31000000 },
    { "AP_PIP_NOT_ALLOWED",              0x31600810 },
    { "AP_TRANS_PGM_NOT_AVAIL_RETRY",    0x31604B08 },
    { "AP_CONFIRM_BAD_STATE",            0x32000000 },
    { "AP_PIP_NOT_SPECIFIED_CORRECTLY",  0x32600810 },
    { "AP_CONFIRM_NOT_LL_BDY",           0x33000000 },
    { "AP_CONVERSATION_TYPE_MISMATCH",   0x34600810 },
    { "AP_CONFIRMED_BAD_STATE",          0x41000000 },
    { "AP_SYNC_LEVEL_NOT_SUPPORTED",     0x41600810 },
    { "AP_TOO_MANY_TPS",                 0x43020000 },
    { "AP_DEALLOC_BAD_TYPE",             0x51000000 },
    { "AP_SECURITY_NOT_VALID",           0x51600F08 },
    { "AP_DEALLOC_FLUSH_BAD_STATE",      0x52000000 },
    { "AP_DEALLOC_CONFIRM_BAD_STATE",    0x53000000 },
    { "AP_DEALLOC_NOT_LL_BDY",           0x55000000 },
    { "AP_DEALLOC_LOG_LL_WRONG",         0x57000000 },
    { "AP_FLUSH_NOT_SEND_STATE",         0x61000000 },
    { "AP_P_TO_R_INVALID_TYPE",          0xA1000000 },
    { "AP_P_TO_R_NOT_LL_BDY",            0xA2000000 },
    { "AP_P_TO_R_NOT_SEND_STATE",        0xA3000000 },
    { "AP_RCV_AND_WAIT_BAD_STATE",       0xB1000000 },
    { "AP_RCV_AND_WAIT_NOT_LL_BDY",      0xB2000000 },
    { "AP_RCV_AND_WAIT_BAD_FILL",        0xB5000000 },
    { "AP_RCV_IMMD_BAD_STATE",           0xC1000000 },
    { "AP_RCV_IMMD_BAD_FILL",            0xC4000000 },
    { "AP_RCV_AND_POST_BAD_STATE",       0xD1000000 },
    { "AP_RCV_AND_POST_NOT_LL_BDY",      0xD2000000 },
    { "AP_RCV_AND_POST_BAD_FILL",        0xD5000000 },
    { "AP_INVALID_SEMAPHORE_HANDLE",     0xD6000000 },
    { "AP_BAD_RETURN_STATUS_WITH_DATA",  0xD7000000 },
    { "AP_R_T_S_BAD_STATE",              0xE1000000 },
    { "AP_BAD_LL",                       0xF1000000 },
    { "AP_SEND_DATA_NOT_SEND_STATE",     0xF2000000 },
    { "AP_SEND_DATA_INVALID_TYPE",       0xF4000000 },
    { "**UNKNOWN**",                     0 }
};
// clang-format on

// clang-format off
static const NamePair aVerbNames[] = {
    { "ALLOCATE",                   1 },
    { "CONFIRM",                    3 },
    { "CONFIRMED",                  4 },
    { "DEALLOCATE",                 5 },
    { "FLUSH",                      6 },
    { "GET_ATTRIBUTES",             7 },
    { "PREPARE_TO_RECEIVE",         10 },
    { "RECEIVE_AND_POST",           13 },
    { "RECEIVE_AND_WAIT",           11 },
    { "RECEIVE_IMMEDIATE",          12 },
    { "REQUEST_TO_SEND",            14 },
    { "SEND_CONVERSATION",          24 },
    { "SEND_DATA",                  15 },
    { "SEND_ERROR",                 16 },
    { "TEST_RTS",                   18 },
    { "GET_TYPE",                   8 },
    { "GET_TP_PROPERTIES",          23 },
    { "RECEIVE_ALLOCATE",           22 },
    { "REGISTER_MS_APPLICATION",    65 },
    { "UNREGISTER_MS_APPLICATION",  66 },
    { "SEND_MDS_MU",                78 },
    { "TP_ENDED",                   19 },
    { "TP_STARTED",                 20 },
    { "ACTIVATE_DLC",               43 },
    { "ACTIVATE_LOGICAL_LINKS",     59 },
    { "CNOS",                       21 },
    { "CONNECT_PHYSICAL_LINK",      70 },
    { "DEACTIVATE_CONV_GROUP",      50 },
    { "DEACTIVATE_DLC",             45 },
    { "DEACTIVATE_LOGICAL_LINK",    44 },
    { "DEACTIVATE_SESSION",         46 },
    { "DISCONNECT_PHYSICAL_LINK",   71 },
    { "DISPLAY",                    27 },
    { "DISPLAY_APPN",               60 },
    { "START_AM",                   40 },
    { "STOP_AM",                    41 },
    { "DEFINE_CONNECTION_NETWORK",  53 },
    { "DEFINE_COS",                 56 },
    { "DEFINE_CPIC_SIDE_INFO",      92 },
    { "DEFINE_DEFAULTS",            58 },
    { "DEFINE_LOCAL_CP",            32 },
    { "DEFINE_LOCAL_LU",            33 },
    { "DEFINE_LOGICAL_LINK",        54 },
    { "DEFINE_LU_LU_PASSWORD",      96 },
    { "DEFINE_MODE",                57 },
    { "DEFINE_PARTNER_LU",          55 },
    { "DEFINE_PARTNER_LU_LOCATION", 69 },
    { "DEFINE_TP",                  48 },
    { "DEFINE_USERID_PASSWORD",     88 },
    { "DELETE_COS",                 64 },
    { "DELETE_LOCAL_LU",            68 },
    { "DELETE_LU_LU_PASSWORD",      97 },
    { "DELETE_MODE",                63 },
    { "DELETE_PARTNER_LU",          62 },
    { "DELETE_PARTNER_LU_LOCATION", 86 },
    { "DELETE_TP",                  49 },
    { "DELETE_USERID_PASSWORD",     89 },
    { "**UNKNOWN**",                0 }
};
// clang-format on

#define TABLE_ROWS(t) (sizeof(t) / sizeof((t)[0]))

/* The first name with value, or the table's last ("**UNKNOWN**") name. */
static const char *Lookup(const NamePair *table, size_t rows, uint32_t value)
{
    for (size_t i = 0; i + 1 < rows; i++)
        if (table[i].value == value)
            return table[i].name;
    return table[rows - 1].name;
}

const char *CommSeverityName(uint16_t severity)
{
    return Lookup(aSeverityNames, TABLE_ROWS(aSeverityNames), severity);
}

const char *CommMessageName(uint16_t msgNo)
{
    return Lookup(aMessageNames, TABLE_ROWS(aMessageNames), msgNo);
}

const char *CommPrimaryName(uint32_t code)
{
    return Lookup(aPrimaryNames, TABLE_ROWS(aPrimaryNames), code);
}

const char *CommSecondaryName(uint32_t code)
{
    return Lookup(aSecondaryNames, TABLE_ROWS(aSecondaryNames), code);
}

const char *CommVerbName(uint32_t verb)
{
    return Lookup(aVerbNames, TABLE_ROWS(aVerbNames), verb);
}

/* Label of the block after a call, by operation number. */
// clang-format off
static const char *const CallLabels[] = {
    "DAOpen : ",              /* COMM_OP_OPEN */
    "DAClose : ",             /* COMM_OP_CLOSE */
    "DARead : ",              /* COMM_OP_READ */
    "DAWrite : ",             /* COMM_OP_WRITE */
    "DAWaitOnEvent : ",       /* COMM_OP_WAIT */
    "DAIdentifyResource : ",  /* COMM_OP_IDENTIFY */
    "DATerminateResource : "  /* COMM_OP_TERMINATE */
};
// clang-format on

void CommTrace(const CommSession *s, int op)
{
    uint16_t severity = s->feedback.severity;
    uint16_t msgNo = s->feedback.msgNo;
    if (!CommTraceFlag)
        return;

    char label[64];
    if (op >= 0 && op < (int)TABLE_ROWS(CallLabels))
        snprintf(label, sizeof label, "%s%.8s", CallLabels[op], s->name);
    else
        snprintf(label, sizeof label, "* UNKNOWN *         ");

    printf("DABB return code on %s\n", label);
    printf(" Severity=%u, MsgNo=%u\n", (unsigned)severity, (unsigned)msgNo);
    printf(" Severity is %s\n", CommSeverityName(severity));
    printf(" Message No is %-33s\n", CommMessageName(msgNo));
    printf(" Cause value 0 is %x\n", (unsigned)s->feedback.cause0);
    printf(" Cause value 1 is %x\n", (unsigned)s->feedback.cause1);
    printf(" Cause value 2 is %x\n", (unsigned)s->feedback.cause2);
    if (msgNo == DAM_APPC_ERROR) {
        printf(" Primary RC is %s\n", CommPrimaryName(s->feedback.cause0));
        printf(" Secondary RC is %s\n", CommSecondaryName(s->feedback.cause1));
        printf(" Verb is %-31s\n", CommVerbName(s->feedback.cause2));
    }
    fflush(stdout);
}
