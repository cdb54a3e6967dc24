/* app.tpl: the application the acceptance scripts drive.
   Main window 100 with push buttons (two titled "Apply", one disabled), check boxes (one
   disabled, one three-state that the check-box commands ignore), radio buttons, static texts
   (one longer than 999 characters), and a pane with a title bar of its own; a dialog 200
   opened by "Confirm..."; window 300 that appears one second after start; window 400 that
   starts minimized. Every action the scripts take shows in the event log. */

WINDOWTEMPLATE 100
BEGIN
    FRAME "Acceptance Main", 100, 40, 200, 560, 420
        ON CLOSE QUIT
    BEGIN
        PUSHBUTTON      "Confirm...", 110, 10, 10, 90, 24
            ON CLICK OPEN 200
        PUSHBUTTON      "Apply", 111, 110, 10, 90, 24
            ON CLICK LOG "first apply"
        PUSHBUTTON      "Apply", 112, 210, 10, 90, 24
            ON CLICK LOG "second apply"
        PUSHBUTTON      "Locked", 113, 310, 10, 90, 24, WS_DISABLED
        AUTOCHECKBOX    "Auto check", 120, 10, 60, 120, 20
        CHECKBOX        "Preset check", 121, 140, 60, 120, 20
            CHECK 1
        AUTOCHECKBOX    "Off check", 122, 270, 60, 120, 20, WS_DISABLED
        CONTROL         "Three state", 123, 400, 60, 120, 20, WC_BUTTON,
                        BS_AUTO3STATE | WS_TABSTOP | WS_VISIBLE
        AUTORADIOBUTTON "Red", 130, 10, 90, 80, 20, WS_GROUP
            CHECK 1
        AUTORADIOBUTTON "Green", 131, 100, 90, 80, 20
        AUTORADIOBUTTON "Blue", 132, 190, 90, 80, 20, WS_DISABLED
        LTEXT           "First text", 150, 10, 130, 150, 16
        LTEXT           "Second text", 151, 170, 130, 150, 16
        LTEXT           "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij"
                        "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij",
                        152, 330, 130, 200, 16
        CONTROL         "", 190, 300, 200, 240, 120, "#1"
        BEGIN
            CONTROL     "Inner Pane", 191, 0, 100, 240, 20, "#9"
            PUSHBUTTON  "Inner button", 192, 10, 10, 100, 24
                ON CLICK LOG "inner button"
        END
    END
END

DLGTEMPLATE 200
BEGIN
    DIALOG "Confirm", 200, 150, 260, 260, 120
    BEGIN
        LTEXT         "Really go on?", -1, 10, 70, 200, 16
        DEFPUSHBUTTON "OK", DID_OK, 10, 10, 70, 24
        PUSHBUTTON    "Cancel", DID_CANCEL, 90, 10, 70, 24
    END
END

ON START AFTER 1000 OPEN 300

WINDOWTEMPLATE 300
BEGIN
    FRAME "Late Window", 300, 620, 100, 220, 120
    BEGIN
        PUSHBUTTON "Late button", 301, 10, 10, 100, 24
    END
END

WINDOWTEMPLATE 400
BEGIN
    FRAME "Small Window", 400, 620, 300, 220, 120
        MINIMIZED
    BEGIN
        LTEXT "Small", 401, 10, 10, 100, 16
    END
END
