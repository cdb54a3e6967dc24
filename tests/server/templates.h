// templates.h: the pmapp templates of the server's integration tests.
#ifndef KIRV_SERVER_TEMPLATES_H
#define KIRV_SERVER_TEMPLATES_H

#include <string>

// Main window 100 "Server Test": push buttons (two "Apply", one disabled, two without text, two
// at the same place), check boxes (plain, auto, three-state checked indeterminate, auto
// three-state, two "Twin", one disabled), radio buttons, static texts (one of 1200 characters),
// an invisible holder with a button inside, a visible holder with a title bar of its own, a
// button that opens the modal dialog 200 "Confirm", one that keeps the wait pointer up for
// 1.5 s, and one that opens dialog 300 "Late Window" one second after the click.
inline std::string MainTemplate()
{
    std::string longText(1200, 'x');
    for (size_t i = 0; i < longText.size(); i += 100)
        longText[i] = (char)('A' + (i / 100));
    return R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Server Test", 100, 40, 60, 560, 440
    BEGIN
        PUSHBUTTON "OK", 110, 10, 10, 60, 24
            ON CLICK LOG "ok clicked"
        PUSHBUTTON "Apply", 111, 80, 10, 60, 24
            ON CLICK LOG "apply one"
        PUSHBUTTON "Apply", 112, 150, 10, 60, 24
            ON CLICK LOG "apply two"
        PUSHBUTTON "Locked", 113, 220, 10, 60, 24, WS_DISABLED
        PUSHBUTTON "", 114, 290, 10, 60, 24
        PUSHBUTTON "", 115, 360, 10, 60, 24, WS_DISABLED
        PUSHBUTTON "Confirm...", 116, 10, 40, 80, 24
            ON CLICK OPEN 200
        PUSHBUTTON "Busy", 117, 100, 40, 60, 24
            ON CLICK WAITPOINTER 1500
        PUSHBUTTON "Later", 118, 170, 40, 60, 24
            ON CLICK AFTER 1000 OPEN 300 MODELESS
        CHECKBOX "Plain check", 120, 10, 80, 100, 20
            CHECK 1
        AUTOCHECKBOX "Auto check", 121, 120, 80, 100, 20
        CONTROL "Three state", 122, 230, 80, 100, 20, WC_BUTTON, BS_3STATE | WS_VISIBLE
            CHECK 2
        CONTROL "Auto three", 123, 340, 80, 100, 20, WC_BUTTON, BS_AUTO3STATE | WS_VISIBLE
        CHECKBOX "Twin", 124, 10, 105, 100, 20
            CHECK 1
        CHECKBOX "Twin", 125, 120, 105, 100, 20
        CHECKBOX "Off check", 126, 230, 105, 100, 20, WS_DISABLED
        RADIOBUTTON "Plain radio", 130, 10, 130, 100, 20
        AUTORADIOBUTTON "Red", 131, 120, 130, 80, 20, WS_GROUP
            CHECK 1
        AUTORADIOBUTTON "Green", 132, 210, 130, 80, 20
        AUTORADIOBUTTON "Blue", 133, 300, 130, 80, 20, WS_DISABLED
        PUSHBUTTON "Same A", 140, 10, 160, 60, 24
        PUSHBUTTON "Same B", 141, 10, 160, 60, 24
        LTEXT "Top static", 150, 10, 390, 200, 16
        LTEXT "Right static", 151, 220, 390, 200, 16
        LTEXT ")" +
           longText + R"(", 152, 10, 360, 500, 16
        LTEXT "Lower static", -1, 10, 330, 200, 16
        WINDOW "", 170, 300, 190, 200, 60, "Holder", 0
        BEGIN
            PUSHBUTTON "Inner", 171, 5, 5, 60, 20
        END
        WINDOW "Sub holder", 180, 10, 200, 250, 80, "Holder", WS_VISIBLE
        BEGIN
            CONTROL "Sub Title", 181, 0, 60, 250, 20, WC_TITLEBAR, WS_VISIBLE
            PUSHBUTTON "Sub OK", 182, 5, 5, 60, 20
        END
    END
END

DLGTEMPLATE 200
BEGIN
    DIALOG "Confirm", 200, 150, 200, 260, 120
    BEGIN
        LTEXT         "Really go on?", -1, 10, 70, 200, 16
        DEFPUSHBUTTON "OK", DID_OK, 10, 10, 70, 24
        PUSHBUTTON    "Cancel", DID_CANCEL, 90, 10, 70, 24
    END
END

DLGTEMPLATE 300
BEGIN
    DIALOG "Late Window", 300, 620, 100, 200, 100
    BEGIN
        PUSHBUTTON "Close", DID_CANCEL, 10, 10, 80, 24
    END
END
)";
}

// Top-level frames for the title test and the window states: "Editor" with two trailing
// blanks, with two leading blanks, a hidden one, one that is the child of another window, a
// minimized and a maximized one.
inline std::string TitleTemplate()
{
    return R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Editor  ", 100, 10, 10, 300, 200
    BEGIN
        PUSHBUTTON "One", 101, 10, 10, 60, 24
    END
END
WINDOWTEMPLATE 101
BEGIN
    FRAME "  Editor", 101, 320, 10, 300, 200
END
WINDOWTEMPLATE 102
BEGIN
    FRAME "Editor", 102, 10, 220, 300, 200, 0
END
WINDOWTEMPLATE 103
BEGIN
    FRAME "Holder of a frame", 103, 320, 220, 300, 200
    BEGIN
        CONTROL "Editor", 104, 10, 10, 200, 100, WC_FRAME, WS_VISIBLE
    END
END
WINDOWTEMPLATE 105
BEGIN
    FRAME "Small one", 105, 600, 400, 200, 100
        MINIMIZED
END
WINDOWTEMPLATE 106
BEGIN
    FRAME "Big one", 106, 600, 500, 200, 100
        MAXIMIZED
END
WINDOWTEMPLATE 107
BEGIN
    FRAME "Trailing blank ", 107, 700, 10, 200, 100
END
)";
}

// Every byte value from 1 to 255 as a pmapp string body (quote, backslash and line ends escaped).
inline std::string AllBytesEscaped()
{
    std::string s;
    for (int b = 1; b < 256; b++) {
        char c = (char)b;
        if (c == '"')
            s += "\\\"";
        else if (c == '\\')
            s += "\\\\";
        else if (c == '\n')
            s += "\\n";
        else if (c == '\r')
            s += "\\r";
        else if (c == '\t')
            s += "\\t";
        else
            s += c;
    }
    return s;
}

// The same bytes as the text they stand for.
inline std::string AllBytes()
{
    std::string s;
    for (int b = 1; b < 256; b++)
        s += (char)b;
    return s;
}

// Main window 100 "Menu Test" with a menu bar: ~File (an item with an accelerator text, a
// separator), ~Edit (disabled, checked, highlighted items, one that an item enables 700 ms after
// it is chosen), a disabled pull-down ~Off, a pull-down ~Deep six levels deep, ~Big with 30
// items, a pull-down "Bytes" with an item whose text holds every byte value from 1 to 255 and
// one of 305 characters, and ~Help. Pop-up menu 600 (Copy, a disabled Paste) shown by the
// button "Popup" at once, by "Late popup" 700 ms after the click, and by "Flash" for 60 ms.
// Window 101 "Plain" has no menu bar.
inline std::string MenuTemplate()
{
    std::string big;
    for (int i = 1; i <= 30; i++)
        big += "        MENUITEM \"Item " + std::to_string(i) + "\", " + std::to_string(500 + i) +
               "\n";
    return R"(
MENU 100
BEGIN
    SUBMENU "~File", 10
    BEGIN
        MENUITEM "~Open\tCtrl+O", 11
            ON CLICK LOG "open chosen"
        MENUITEM "~Save", 12
            ON CLICK LOG "save chosen"
        MENUITEM SEPARATOR
        MENUITEM "E~xit", 13
            ON CLICK LOG "exit chosen"
    END
    SUBMENU "~Edit", 20
    BEGIN
        MENUITEM "~Undo", 21, MIS_TEXT, MIA_DISABLED
        MENUITEM "~Checked", 22, MIS_TEXT, MIA_CHECKED
        MENUITEM "~Later", 23, MIS_TEXT, MIA_DISABLED
            ON CLICK LOG "later chosen"
        MENUITEM "~Arm", 24
            ON CLICK AFTER 700 ENABLEITEM 23
        MENUITEM "~Hilited", 25, MIS_TEXT, MIA_HILITED
        MENUITEM "~Toggle", 26
            ON CLICK CHECKITEM 22, 0
    END
    SUBMENU "~Off", 30, MIS_TEXT, MIA_DISABLED
    BEGIN
        MENUITEM "~Inside", 31
    END
    SUBMENU "~Deep", 40
    BEGIN
        SUBMENU "L2", 41
        BEGIN
            SUBMENU "L3", 42
            BEGIN
                SUBMENU "L4", 43
                BEGIN
                    SUBMENU "L5", 44
                    BEGIN
                        MENUITEM "L6 first", 45
                        MENUITEM "L6 leaf", 46
                            ON CLICK LOG "deep leaf"
                    END
                END
            END
        END
    END
    SUBMENU "~Big", 50
    BEGIN
)" + big + R"(    END
    SUBMENU "Bytes", 70
    BEGIN
        MENUITEM ")" +
           AllBytesEscaped() + R"(", 71
            ON CLICK LOG "bytes chosen"
        MENUITEM ")" +
           std::string(300, 'L') + R"(\tlong", 72
            ON CLICK LOG "long chosen"
    END
    MENUITEM "~Help", 60, MIS_HELP
END

MENU 600
BEGIN
    MENUITEM "~Copy", 61
        ON CLICK LOG "copy chosen"
    MENUITEM "~Paste", 62, MIS_TEXT, MIA_DISABLED
END

WINDOWTEMPLATE 100
BEGIN
    FRAME "Menu Test", 100, 40, 60, 560, 400, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_MENU
    BEGIN
        PUSHBUTTON "Popup", 110, 10, 10, 80, 24
            ON CLICK POPUP 600
        PUSHBUTTON "Late popup", 111, 100, 10, 80, 24
            ON CLICK AFTER 700 POPUP 600
        PUSHBUTTON "Flash", 112, 190, 10, 80, 24
            ON CLICK POPUP 600
            ON CLICK AFTER 60 DISMISS
    END
END

WINDOWTEMPLATE 101
BEGIN
    FRAME "Plain", 101, 620, 60, 200, 150
END
)";
}

#endif
