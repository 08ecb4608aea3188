/* Stands in for <windows.h> when examples/list_file.c is built on Linux:
 * the example needs nothing of it but what oleauto.h gives. */
