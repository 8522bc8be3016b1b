/* A library that stands where one of the window's libraries should be and has none of its
   functions: the app must say why it has no window, and run headless without it. */
int larkspur_stand_in(void) { return 0; }
