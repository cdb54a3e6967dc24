/* containers.tpl: the application of containers.rex: a container in the icon view, one in the
   text view 137 wide whose second record ends 25 units right of its right edge, and a notebook
   whose pages hold a button each. */
WINDOWTEMPLATE 100
BEGIN
    FRAME "Acceptance Containers", 100, 40, 40, 640, 520, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER
    BEGIN
        CONTAINER 201, 10, 300, 200, 120
            ITEM "Alpha"
            ITEM "Beta"
            ITEM "#hash"
            ITEM "Gamma"
        CONTAINER 202, 250, 300, 137, 120
            VIEW CV_TEXT
            ITEM "short"
            ITEM "twenty characters ok"
        NOTEBOOK 301, 330, 10, 280, 200
            PAGE "~General", 400
            PAGE "~Advanced", 401
            PAGE "", 402
    END
END

DLGTEMPLATE 400
BEGIN
    DIALOG "", 400, 0, 0, 150, 80, WS_VISIBLE, 0
    BEGIN
        PUSHBUTTON "General OK", 410, 5, 5, 80, 20
            ON CLICK LOG "general"
    END
END

DLGTEMPLATE 401
BEGIN
    DIALOG "", 401, 0, 0, 150, 80, WS_VISIBLE, 0
    BEGIN
        PUSHBUTTON "Advanced OK", 411, 5, 5, 80, 20
            ON CLICK LOG "advanced"
    END
END

DLGTEMPLATE 402
BEGIN
    DIALOG "", 402, 0, 0, 150, 80, WS_VISIBLE, 0
END
