/* texts.tpl: the application of the entry-field and list acceptance scripts (entry.rex,
   lists.rex). Main window 100 "Acceptance Texts" with two entry fields (one disabled), a
   multi-line edit, a single and a multiple selection list box and a drop-down combo box (whose
   entry field counts among the entry fields). Every change shows in the event log. */

WINDOWTEMPLATE 100
BEGIN
    FRAME "Acceptance Texts", 100, 40, 200, 560, 420
        ON CLOSE QUIT
    BEGIN
        ENTRYFIELD "first", 10, 10, 370, 150, 20
        ENTRYFIELD "locked", 11, 170, 370, 150, 20, WS_DISABLED
        MLE "one\r\ntwo", 20, 10, 290, 300, 60
        LISTBOX 30, 10, 150, 150, 100
            ITEM "Apple"
            ITEM "Banana"
            ITEM "Cherry"
        LISTBOX 31, 170, 150, 150, 100, LS_MULTIPLESEL
            ITEM "x"
            ITEM "y"
            ITEM "z"
        COMBOBOX "", 40, 10, 20, 200, 100
            ITEM "Red"
            ITEM "Green"
            ITEM "Greenish"
    END
END
