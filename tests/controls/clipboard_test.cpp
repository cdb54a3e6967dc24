/*
 * clipboard_test.cpp: the clipboard calls of a desktop program, from this test process, with
 * pmclip (pmdesk --clipboard) as a second program that reads and sets it: what needs the
 * clipboard open, which data it takes, who owns the memory, formats, the owner's
 * WM_DESTROYCLIPBOARD, and the text helpers the controls use.
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plat.h"

namespace {

int g_destroyed = 0;

MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_DESTROYCLIPBOARD)
        ++g_destroyed;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// pmclip run through pmdesk --clipboard: its output (rc its exit code).
std::string Clip(const std::vector<std::string> &args, int *rc = nullptr)
{
    pmtest::TempDir dir;
    std::vector<std::string> argv = {pmtest::BinDir() + "/pmdesk", "--clipboard", desk::Name()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t p = pmtest::SpawnProgram(argv, desk::Name(), dir.File("out"));
    int code = pmtest::WaitProgram(p, 10000);
    if (rc)
        *rc = code;
    return pmtest::ReadFile(dir.File("out"));
}

// Giveable shared memory holding text.
ULONG SharedText(const char *text, ULONG flags = OBJ_GIVEABLE)
{
    PVOID p = nullptr;
    if (DosAllocSharedMem(&p, nullptr, (ULONG)std::strlen(text) + 1,
                          PAG_COMMIT | PAG_READ | PAG_WRITE | flags))
        return 0;
    std::strcpy(static_cast<char *>(p), text);
    return (ULONG)(uintptr_t)p;
}

TEST(Clipboard, DataFormatsAndOwnership)
{
    HAB hab = desk::Hab();
    ULONG text = SharedText("first");
    // Everything but opening needs the clipboard open by this thread.
    EXPECT_FALSE(WinEmptyClipbrd(hab));
    EXPECT_FALSE(WinSetClipbrdData(hab, text, CF_TEXT, CFI_POINTER));
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u);
    EXPECT_FALSE(WinCloseClipbrd(hab));

    ASSERT_TRUE(WinOpenClipbrd(hab));
    ASSERT_TRUE(WinEmptyClipbrd(hab));
    // Refused data: memory that is not giveable, not shared, none, or both kinds of data at once.
    ULONG fixed = SharedText("fixed", 0);
    char mine[] = "mine";
    struct {
        ULONG data, fmt, flags;
    } refused[] = {
        {fixed, CF_TEXT, CFI_POINTER},
        {(ULONG)(uintptr_t)mine, CF_TEXT, CFI_POINTER},
        {0, CF_BITMAP, CFI_HANDLE},
        {text, CF_TEXT, CFI_POINTER | CFI_HANDLE},
        {text, CF_TEXT, 0},
        {text, 0, CFI_POINTER},
    };
    for (const auto &r : refused)
        EXPECT_FALSE(WinSetClipbrdData(hab, r.data, r.fmt, r.flags)) << r.data;
    DosFreeMem(reinterpret_cast<PVOID>((uintptr_t)fixed));

    ASSERT_TRUE(WinSetClipbrdData(hab, text, CF_TEXT, CFI_POINTER));
    ASSERT_TRUE(WinSetClipbrdData(hab, 0x1234, CF_BITMAP, CFI_HANDLE));
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), text);
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_BITMAP), 0x1234u);
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_DSPTEXT), 0u);
    ULONG info = 0;
    EXPECT_TRUE(WinQueryClipbrdFmtInfo(hab, CF_TEXT, &info));
    EXPECT_EQ(info, (ULONG)CFI_POINTER);
    EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab, CF_METAFILE, &info));
    EXPECT_EQ(WinEnumClipbrdFmts(hab, 0), (ULONG)CF_TEXT);
    EXPECT_EQ(WinEnumClipbrdFmts(hab, CF_TEXT), (ULONG)CF_BITMAP);
    EXPECT_EQ(WinEnumClipbrdFmts(hab, CF_BITMAP), 0u);
    // The memory passed to the clipboard: it is no longer this program's to free.
    EXPECT_NE(DosFreeMem(reinterpret_cast<PVOID>((uintptr_t)text)), 0u);
    // Its size is still known to the opener, which reads it in place; to nobody else.
    ULONG cb = 0, fl = 0;
    EXPECT_EQ(DosQueryMem(reinterpret_cast<PVOID>((uintptr_t)text + 2), &cb, &fl), 0u);
    EXPECT_EQ(cb, 4096u - 2);

    // While this thread has it open, another program waits; it gets it once it is closed.
    ASSERT_TRUE(WinCloseClipbrd(hab));
    EXPECT_NE(DosQueryMem(reinterpret_cast<PVOID>((uintptr_t)text), &cb, &fl), 0u);
    EXPECT_EQ(Clip({}), "first");

    // New text: the old memory is freed; the owner hears WM_DESTROYCLIPBOARD when it is emptied.
    ASSERT_TRUE(WinRegisterClass(hab, "ClipOwner", OwnerProc, 0, 0));
    HWND owner = WinCreateWindow(HWND_OBJECT, "ClipOwner", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                                 0, nullptr, nullptr);
    ASSERT_NE(owner, NULLHANDLE);
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(WinSetClipbrdOwner(hab, owner));
    EXPECT_EQ(WinQueryClipbrdOwner(hab), owner);
    g_destroyed = 0;
    ASSERT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_BITMAP), 0u);
    EXPECT_EQ(DosGetSharedMem(reinterpret_cast<PVOID>((uintptr_t)text), PAG_READ),
              (APIRET)ERROR_INVALID_ADDRESS);
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_EQ(g_destroyed, 1); // nothing was there to destroy
    EXPECT_TRUE(WinSetClipbrdOwner(hab, NULLHANDLE));
    ASSERT_TRUE(WinCloseClipbrd(hab));
    WinDestroyWindow(owner);
    int rc = 0;
    Clip({}, &rc);
    EXPECT_EQ(rc, 1); // no text
}

// One object on the clipboard twice (under two formats, or set again with other flags): replacing
// one use keeps it for the other, and it is freed once nothing on the clipboard uses it.
TEST(Clipboard, OneObjectUsedTwice)
{
    HAB hab = desk::Hab();
    ULONG text = SharedText("both", OBJ_GIVEABLE | OBJ_GETTABLE);
    PVOID p = reinterpret_cast<PVOID>((uintptr_t)text);
    ASSERT_TRUE(WinOpenClipbrd(hab));
    ASSERT_TRUE(WinEmptyClipbrd(hab));
    ASSERT_TRUE(WinSetClipbrdData(hab, text, CF_TEXT, CFI_POINTER));
    ASSERT_EQ(DosGetSharedMem(p, PAG_READ), 0u); // held again, to be set once more
    ASSERT_TRUE(WinSetClipbrdData(hab, text, CF_DSPTEXT, CFI_POINTER));
    ULONG other = SharedText("other");
    ASSERT_TRUE(WinSetClipbrdData(hab, other, CF_TEXT, CFI_POINTER));
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_DSPTEXT), text);
    EXPECT_STREQ(static_cast<const char *>(p), "both");

    ASSERT_EQ(DosGetSharedMem(p, PAG_READ), 0u);
    ASSERT_TRUE(WinSetClipbrdData(hab, text, CF_DSPTEXT, CFI_POINTER | CFI_OWNERFREE));
    EXPECT_STREQ(static_cast<const char *>(p), "both");

    ASSERT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_EQ(DosGetSharedMem(p, PAG_READ), (APIRET)ERROR_INVALID_ADDRESS); // freed, once
    ASSERT_TRUE(WinCloseClipbrd(hab));
}

// The controls' helpers: a text put by one program is got by another, whole, whatever its bytes.
TEST(Clipboard, TextHelpers)
{
    HAB hab = desk::Hab();
    std::string every;
    for (int b = 1; b <= 255; b++)
        every += static_cast<char>(b);
    ASSERT_TRUE(plat::PutClipboardText(hab, every));
    EXPECT_EQ(Clip({}), every);
    std::string back;
    Clip({"from pmclip\r\nline two"});
    ASSERT_TRUE(plat::GetClipboardText(hab, back));
    EXPECT_EQ(back, "from pmclip\r\nline two");
    ASSERT_TRUE(plat::PutClipboardText(hab, ""));
    ASSERT_TRUE(plat::GetClipboardText(hab, back));
    EXPECT_EQ(back, "");
}

// A text without its zero ends with its memory: the helper does not read on into the object that
// follows it.
TEST(Clipboard, TextWithoutZeroEndsWithItsMemory)
{
    HAB hab = desk::Hab();
    PVOID text = nullptr, next = nullptr;
    for (int tries = 0; (char *)next != (char *)text + 4096; tries++) { // two neighbouring objects
        ASSERT_LT(tries, 64);
        ASSERT_EQ(DosAllocSharedMem(&text, nullptr, 4096,
                                    PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE),
                  0u);
        ASSERT_EQ(DosAllocSharedMem(&next, nullptr, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), 0u);
    }
    std::memset(text, 'a', 4096);
    std::memset(next, 'b', 4095);
    static_cast<char *>(next)[4095] = 0;
    ASSERT_TRUE(WinOpenClipbrd(hab));
    ASSERT_TRUE(WinEmptyClipbrd(hab));
    ASSERT_TRUE(WinSetClipbrdData(hab, (ULONG)(uintptr_t)text, CF_TEXT, CFI_POINTER));
    ASSERT_TRUE(WinCloseClipbrd(hab));
    std::string back;
    ASSERT_TRUE(plat::GetClipboardText(hab, back));
    EXPECT_EQ(back, std::string(4096, 'a'));
    DosFreeMem(next);
}

} // namespace
