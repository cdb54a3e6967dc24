/* fixture.tpl: the application of the runner's fixture scripts: one window with a button, so
   that the evidence of a failure (the window tree) has something of the script's own in it. */

WINDOWTEMPLATE 100
BEGIN
    FRAME "Runner Fixture", 100, 40, 200, 300, 200
        ON CLOSE QUIT
    BEGIN
        PUSHBUTTON      "Fixture button", 110, 10, 10, 120, 24
    END
END
