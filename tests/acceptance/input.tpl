/* input.tpl: the application of the keyboard and mouse script. Window 100 logs the keys and
   mouse buttons that reach it (LOGINPUT); its entry field has the focus; its push button logs
   its click. */

WINDOWTEMPLATE 100
BEGIN
    FRAME "Acceptance Input", 100, 40, 200, 400, 300
        LOGINPUT
        ON CLOSE QUIT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
        PUSHBUTTON "Press", 111, 10, 60, 90, 24
            ON CLICK LOG "pressed"
    END
END
