// TAGLENS.dll's entry point, which closes a file that OpenTIFF left open
// when a program unloads the DLL with FreeLibrary: otherwise the handle,
// and the file's share mode with it, would outlive the DLL until the
// process ends. At process exit (lpReserved not NULL) it does nothing:
// Windows closes every handle of the process itself.
#include <windows.h>

#include "frame/library_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) taglens::closeOpenFile();
    return TRUE;
}
