/* menus.tpl: the menus of the acceptance suite. Main window 100 "Acceptance Menus" with a menu
   bar (a pull-down with an accelerator text and a separator, disabled, checked and late items, a
   pull-down six levels deep), a system menu, and a button that shows pop-up menu 600 700 ms
   after it is pressed. */
MENU 100
BEGIN
    SUBMENU "~File", 10
    BEGIN
        MENUITEM "~Open\tCtrl+O", 11
            ON CLICK LOG "open chosen"
        MENUITEM SEPARATOR
        MENUITEM "E~xit", 12
            ON CLICK LOG "exit chosen"
    END
    SUBMENU "~Edit", 20
    BEGIN
        MENUITEM "~Undo", 21, MIS_TEXT, MIA_DISABLED
        MENUITEM "~Wrap", 22, MIS_TEXT, MIA_CHECKED
        MENUITEM "~Later", 23, MIS_TEXT, MIA_DISABLED
            ON CLICK LOG "later chosen"
        MENUITEM "~Arm", 24
            ON CLICK AFTER 700 ENABLEITEM 23
    END
    SUBMENU "~Deep", 30
    BEGIN
        SUBMENU "Two", 31
        BEGIN
            SUBMENU "Three", 32
            BEGIN
                SUBMENU "Four", 33
                BEGIN
                    SUBMENU "Five", 34
                    BEGIN
                        MENUITEM "Six", 35
                    END
                END
            END
        END
    END
END

MENU 600
BEGIN
    MENUITEM "~Copy", 61
        ON CLICK LOG "copy chosen"
    MENUITEM "~Paste", 62, MIS_TEXT, MIA_DISABLED
END

WINDOWTEMPLATE 100
BEGIN
    FRAME "Acceptance Menus", 100, 40, 60, 500, 300, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_MENU
        ON CLOSE QUIT
    BEGIN
        PUSHBUTTON "Late popup", 110, 10, 10, 90, 24
            ON CLICK AFTER 700 POPUP 600
    END
END
