// The window of the screen reference test (screen_test.cpp): one frame with the controls that
// paint, on a 240 x 160 screen.
WINDOWTEMPLATE 1
BEGIN
  FRAME "Reference", 1, 8, 8, 224, 144
  BEGIN
    LTEXT "Left text", 10, 6, 90, 90, 14
    RTEXT "Right", 11, 100, 90, 100, 14
    DEFPUSHBUTTON "~OK", 12, 6, 62, 50, 22
    PUSHBUTTON "Off", 13, 62, 62, 50, 22, WS_DISABLED
    AUTOCHECKBOX "Check", 14, 120, 66, 80, 14
      CHECK 1
    AUTORADIOBUTTON "Radio", 15, 120, 50, 80, 14
      CHECK 1
    CONTROL "Three", 16, 120, 34, 80, 14, WC_BUTTON, BS_AUTO3STATE | WS_VISIBLE
      CHECK 2
    GROUPBOX "Box", 17, 6, 6, 106, 52
    CONTROL "", 18, 14, 12, 20, 20, WC_STATIC, SS_FGNDRECT | WS_VISIBLE
    CONTROL "", 19, 40, 12, 20, 20, WC_STATIC, SS_HALFTONERECT | WS_VISIBLE
  END
END
