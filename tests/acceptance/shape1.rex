/* The first half of the shape check (tests/rexxlib/shapecheck.rex): every command of its half
   of the table leaves the session in step.  The halves run side by side.  @servers KIRV */
parse arg tmp bin here
exit 'shapecheck'(1, 2, tmp, bin, here)
