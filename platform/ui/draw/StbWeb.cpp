// The browser build's stb_truetype. On the desktop it comes compiled in Debian's libstb; here
// the same Debian header is compiled once, in this file.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
