/*
 * bseerr.h: the return codes of the control-program calls (files, sessions, threads, modules,
 * shared memory, semaphores), numbered as the control program numbers them, each defined once.
 */
#ifndef BSEERR_H
#define BSEERR_H

#define NO_ERROR                    0
#define ERROR_INVALID_FUNCTION      1
#define ERROR_FILE_NOT_FOUND        2
#define ERROR_PATH_NOT_FOUND        3
#define ERROR_TOO_MANY_OPEN_FILES   4
#define ERROR_ACCESS_DENIED         5
#define ERROR_INVALID_HANDLE        6
#define ERROR_NOT_ENOUGH_MEMORY     8
#define ERROR_INVALID_ACCESS        12
#define ERROR_INVALID_DATA          13
#define ERROR_INVALID_DRIVE         15
#define ERROR_CURRENT_DIRECTORY     16
#define ERROR_NOT_SAME_DEVICE       17
#define ERROR_NO_MORE_FILES         18
#define ERROR_WRITE_PROTECT         19
#define ERROR_NOT_READY             21
#define ERROR_BAD_LENGTH            24
#define ERROR_SEEK                  25
#define ERROR_WRITE_FAULT           29
#define ERROR_READ_FAULT            30
#define ERROR_GEN_FAILURE           31
#define ERROR_SHARING_VIOLATION     32
#define ERROR_LOCK_VIOLATION        33
#define ERROR_HANDLE_EOF            38
#define ERROR_NOT_SUPPORTED         50
#define ERROR_FILE_EXISTS           80
#define ERROR_CANNOT_MAKE           82
#define ERROR_INVALID_PARAMETER     87
#define ERROR_INTERRUPT             95
#define ERROR_DEVICE_IN_USE         99
#define ERROR_SEM_OWNER_DIED        105
#define ERROR_DRIVE_LOCKED          108
#define ERROR_BROKEN_PIPE           109
#define ERROR_OPEN_FAILED           110
#define ERROR_BUFFER_OVERFLOW       111
#define ERROR_DISK_FULL             112
#define ERROR_CALL_NOT_IMPLEMENTED  120
#define ERROR_SEM_TIMEOUT           121
#define ERROR_INSUFFICIENT_BUFFER   122
#define ERROR_INVALID_NAME          123
#define ERROR_INVALID_LEVEL         124
#define ERROR_INVALID_CATEGORY      117
#define ERROR_MOD_NOT_FOUND         126
#define ERROR_PROC_NOT_FOUND        127
#define ERROR_NEGATIVE_SEEK         131
#define ERROR_SEEK_ON_DEVICE        132
#define ERROR_DIR_NOT_EMPTY         145
#define ERROR_INVALID_ORDINAL       182
#define ERROR_ALREADY_EXISTS        183
#define ERROR_INVALID_FLAG          186
#define ERROR_SEM_NOT_FOUND         187
#define ERROR_BAD_EXE_FORMAT        193
#define ERROR_ENVVAR_NOT_FOUND      203
#define ERROR_FILENAME_EXCED_RANGE  206
#define ERROR_DUPLICATE_NAME        285
#define ERROR_NOT_OWNER             288
#define ERROR_TOO_MANY_HANDLES      291
#define ERROR_THREAD_NOT_TERMINATED 294
#define ERROR_ALREADY_POSTED        299
#define ERROR_ALREADY_RESET         300
#define ERROR_SEM_BUSY              301
#define ERROR_INVALID_THREADID      309
#define ERROR_SYS_INTERNAL          328
#define ERROR_INVALID_FREQUENCY     395
#define ERROR_INVALID_ADDRESS       487
#define ERROR_TIMEOUT               640
#define ERROR_NO_DESKTOP            1500 /* the program is not connected to a desktop */

#endif /* BSEERR_H */
