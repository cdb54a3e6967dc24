/* windows.tpl: window layouts for the search and selection tests.
   Several top-level frames: titles with blanks around "Editor", a hidden one titled "Editor",
   two at the same position, one minimized, one maximized; a frame holding a child frame titled
   "Editor"; buttons in rows and two at the same position (reading order); a hidden static
   holding visible buttons; controls of the shell's classes; a modeless dialog owned by the
   first frame, opened at start. */

WINDOWTEMPLATE 1
BEGIN
    FRAME "Editor  ", 1, 10, 400, 300, 200
    BEGIN
        // Reading order: the row at y=150 first (left to right), then the row at y=100.
        PUSHBUTTON "Row2 Left",  11,  10, 100, 60, 20
        PUSHBUTTON "Row1 Right", 12, 150, 150, 60, 20
        PUSHBUTTON "Row1 Left",  13,  10, 150, 60, 20
        PUSHBUTTON "Row2 Right", 14, 150, 100, 60, 20
        // Same position: the one found later comes first.
        PUSHBUTTON "Same A",     15,  80, 50, 60, 20
        PUSHBUTTON "Same B",     16,  80, 50, 60, 20
        // A hidden holder: its visible children are found, the holder is not.
        CONTROL "", 17, 200, 10, 90, 60, WC_STATIC, SS_TEXT
        BEGIN
            PUSHBUTTON "Held 1", 18, 5, 5, 40, 20
            PUSHBUTTON "Held 2", 19, 45, 5, 40, 20
        END
        CONTROL "Switch list", 20, 10, 10, 60, 30, "WMSWCLISTC"
        CONTROL "Switch button", 21, 80, 10, 60, 30, "WMSWCBUTTON"
    END
END

WINDOWTEMPLATE 2
BEGIN
    FRAME "  Editor", 2, 320, 400, 300, 200
END

WINDOWTEMPLATE 3
BEGIN
    FRAME "Editor", 3, 10, 10, 200, 100, 0          // hidden: style without WS_VISIBLE
END

WINDOWTEMPLATE 4
BEGIN
    FRAME "Host of a frame", 4, 640, 400, 300, 200
    BEGIN
        CONTROL "Editor", 41, 10, 10, 200, 100, WC_FRAME, WS_VISIBLE
    END
END

WINDOWTEMPLATE 5
BEGIN
    FRAME "Twin", 5, 200, 200, 160, 100
END

WINDOWTEMPLATE 6
BEGIN
    FRAME "Twin", 6, 200, 200, 160, 100
END

WINDOWTEMPLATE 7
BEGIN
    FRAME "Small one", 7, 400, 100, 160, 100
        MINIMIZED
END

WINDOWTEMPLATE 8
BEGIN
    FRAME "Big one", 8, 600, 100, 160, 100
        MAXIMIZED
END

DLGTEMPLATE 9
BEGIN
    DIALOG "Owned dialog", 9, 100, 300, 200, 80
        OWNER 1
    BEGIN
        PUSHBUTTON "Close", DID_CANCEL, 10, 10, 60, 24
    END
END

ON START OPEN 9 MODELESS
