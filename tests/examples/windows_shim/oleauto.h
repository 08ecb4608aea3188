/* Stands in for <oleauto.h> when examples/list_file.c is built on Linux,
 * where the library hands text over in malloc'd memory: the BSTR's
 * SysFreeString is free(). */
#include <stdlib.h>
#define SysFreeString(text) free(text)
