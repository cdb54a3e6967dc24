/* example.tpl: every statement of the pmapp template format, once at least.
   Main window 100 with a menu bar, a dialog 200 opened modal from a button, a modeless
   dialog 300 opened one second after start, a notebook page 400 and a pop-up menu 600. */

#define ID_MAIN     100
#define ID_CONFIRM  200
#define ID_LATE     300

MENU ID_MAIN
BEGIN
    SUBMENU "~File", 10
    BEGIN
        MENUITEM "~Open...", 11
            ON CLICK OPEN ID_CONFIRM MODAL
        MENUITEM SEPARATOR
        MENUITEM "E~xit", 12
            ON CLICK QUIT
    END
    SUBMENU "~Options", 20
    BEGIN
        MENUITEM "~Verbose", 21, MIS_TEXT, MIA_CHECKED
        MENUITEM "~Locked", 22, MIS_TEXT, MIA_DISABLED
    END
END

MENU 600
BEGIN
    MENUITEM "~Copy", 61
    MENUITEM "~Paste", 62
END

WINDOWTEMPLATE ID_MAIN LOADONCALL MOVEABLE DISCARDABLE
BEGIN
    FRAME "Example Main", ID_MAIN, 40, 60, 520, 420, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_MENU
        TASKLIST
        ON COMMAND 12 LOG "exit chosen"
        ON CLOSE QUIT
        ON SHOW LOG "main shown"
    BEGIN
        PUSHBUTTON      "~Confirm...", 110, 10, 10, 90, 24
            ON CLICK OPEN ID_CONFIRM
        DEFPUSHBUTTON   "Apply", 111, 110, 10, 90, 24
            ON CLICK SETTEXT 150, "applied"
        PUSHBUTTON      "Apply", 112, 210, 10, 90, 24
            ON CLICK DISABLE 111
        PUSHBUTTON      "Locked", 113, 310, 10, 90, 24, WS_DISABLED
        PUSHBUTTON      "Busy", 114, 410, 10, 90, 24
            ON CLICK WAITPOINTER 2000
        PUSHBUTTON      "Hidden", 115, 410, 40, 90, 24, NOT WS_VISIBLE
        PUSHBUTTON      "Show hidden", 116, 310, 40, 90, 24
            ON CLICK SHOW 115
            ON CLICK ENABLE 111
        PUSHBUTTON      "Popup", 117, 210, 40, 90, 24
            ON CLICK POPUP 600
        PUSHBUTTON      "Later", 118, 110, 40, 90, 24
            ON CLICK AFTER 500 LOG "half a second later"
        PUSHBUTTON      "Quiet", 119, 10, 40, 90, 24
            ON CLICK NOTHING
        CHECKBOX        "Plain check", 120, 10, 80, 120, 20
            CHECK 1
        AUTOCHECKBOX    "Auto check", 121, 140, 80, 120, 20
            ON CLICK HIDE 115
        CONTROL         "Three state", 122, 270, 80, 120, 20, WC_BUTTON,
                        BS_AUTO3STATE | WS_TABSTOP | WS_VISIBLE
            CHECK 2
        RADIOBUTTON     "Plain radio", 130, 10, 110, 120, 20
        AUTORADIOBUTTON "Red", 131, 140, 110, 80, 20, WS_GROUP
            CHECK 1
        AUTORADIOBUTTON "Green", 132, 230, 110, 80, 20
            ON CLICK SETCHECK 120, 0
        GROUPBOX        "Group", 140, 5, 75, 400, 60
        LTEXT           "Left text", 150, 10, 140, 120, 16
        CTEXT           "Centred text", 151, 140, 140, 120, 16
        RTEXT           "Right text", 152, 270, 140, 120, 16
        LTEXT           "A static without an id", -1, 400, 140, 110, 16
        ENTRYFIELD      "initial entry", 160, 10, 170, 150, 20
            FOCUS
        ENTRYFIELD      "locked entry", 161, 170, 170, 150, 20, WS_DISABLED
        MLE             "line one\nline two", 170, 330, 170, 180, 50
        LISTBOX         180, 10, 200, 120, 80
            ITEM "Apple"
            ITEM "Banana"
            ITEM "Cherry"
            SELECT 1
        COMBOBOX        "Beta", 181, 140, 200, 120, 80
            ITEM "Alpha"
            ITEM "Beta"
            SELECT 1
        SPINBUTTON      182, 270, 260, 60, 20
            LIMITS 0, 100
            VALUE 5
        SPINBUTTON      183, 340, 260, 80, 20, SPBS_READONLY
            ITEM "Low"
            ITEM "High"
            SELECT 0
        CONTAINER       184, 10, 290, 160, 80
            ITEM "Record one"
            ITEM "Record two"
        NOTEBOOK        185, 180, 290, 200, 100
            PAGE "~First", 400
            PAGE "~Second", 401
        CONTROL         "Window list", 190, 400, 290, 110, 80, "WMSWCLISTC"
        WINDOW          "", 191, 400, 380, 110, 30, "Holder", 0
        BEGIN
            PUSHBUTTON "Inner", 192, 5, 5, 60, 20
        END
        ON COMMAND 21 SETCHECK 120, 1
    END
END

DLGTEMPLATE ID_CONFIRM
BEGIN
    DIALOG "Confirm", ID_CONFIRM, 150, 200, 260, 120
        OWNER ID_MAIN
    BEGIN
        LTEXT         "Really go on?", -1, 10, 70, 200, 16
        DEFPUSHBUTTON "OK", DID_OK, 10, 10, 70, 24
        PUSHBUTTON    "Cancel", DID_CANCEL, 90, 10, 70, 24
        PUSHBUTTON    "Close it", 203, 170, 10, 80, 24
            ON CLICK CLOSE
    END
END

DLGTEMPLATE ID_LATE
BEGIN
    DIALOG "Late Window", ID_LATE, 600, 100, 200, 100, WS_VISIBLE | FS_DLGBORDER,
           FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX
        MINIMIZED
    BEGIN
        PUSHBUTTON "Maximize", 301, 10, 10, 80, 24
            ON CLICK MAXIMIZE
        PUSHBUTTON "Restore", 302, 100, 10, 80, 24
            ON CLICK RESTORE
        PUSHBUTTON "Minimize", 303, 10, 40, 80, 24
            ON CLICK MINIMIZE
        PUSHBUTTON "Close main dialog", 304, 100, 40, 90, 24
            ON CLICK CLOSE ID_CONFIRM
    END
END

DLGTEMPLATE 400
BEGIN
    DIALOG "", 400, 0, 0, 180, 70, WS_VISIBLE, 0
    BEGIN
        AUTOCHECKBOX "On page one", 410, 5, 5, 120, 20
    END
END

DLGTEMPLATE 401
BEGIN
    DIALOG "", 401, 0, 0, 180, 70, WS_VISIBLE, 0
    BEGIN
        AUTOCHECKBOX "On page two", 411, 5, 5, 120, 20
    END
END

ON START LOG "started"
ON START AFTER 1000 OPEN ID_LATE MODELESS
