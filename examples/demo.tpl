/* demo.tpl: the application the demo drives, a small order form.
   Window 100 "Pizza Order" with three check boxes, three radio buttons, a static text and two
   push buttons; "Order..." opens the dialog 200 "Confirm Order" with OK and Cancel. */

WINDOWTEMPLATE 100
BEGIN
    FRAME "Pizza Order", 100, 60, 200, 420, 260
        ON CLOSE QUIT
    BEGIN
        LTEXT           "Choose your pizza:", 101, 10, 200, 200, 16
        AUTOCHECKBOX    "Cheese", 110, 10, 160, 120, 20
            CHECK 1
        AUTOCHECKBOX    "Olives", 111, 10, 130, 120, 20
        AUTOCHECKBOX    "Mushrooms", 112, 10, 100, 120, 20
        AUTORADIOBUTTON "Small", 120, 200, 160, 100, 20, WS_GROUP
        AUTORADIOBUTTON "Medium", 121, 200, 130, 100, 20
            CHECK 1
        AUTORADIOBUTTON "Large", 122, 200, 100, 100, 20
        PUSHBUTTON      "Order...", 130, 10, 20, 100, 24
            ON CLICK OPEN 200
        PUSHBUTTON      "Quit", 131, 120, 20, 100, 24
            ON CLICK QUIT
    END
END

DLGTEMPLATE 200
BEGIN
    DIALOG "Confirm Order", 200, 120, 260, 280, 120
    BEGIN
        LTEXT         "Send the order now?", 201, 10, 70, 250, 16
        DEFPUSHBUTTON "OK", DID_OK, 10, 10, 80, 24
        PUSHBUTTON    "Cancel", DID_CANCEL, 100, 10, 80, 24
    END
END
