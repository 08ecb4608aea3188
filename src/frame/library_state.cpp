// The single LibraryState and its reset.
#include "frame/library_state.h"

namespace taglens {

LibraryState libraryState;

void resetState() {
    LibraryState& state = libraryState;
    state.firstIfdOffset = 0;
    state.currentEntryCount = 0;
    state.lastLink = 0;
    state.ifdCount = 0;
    state.currentEntry = CurrentEntry{};
    // Width and height too: a file without ImageWidth must not report the
    // width of the file read before it.
    state.imageFacts = ImageFacts{};
}

bool closeOpenFile() {
    if (!libraryState.file.isOpen()) return true;
    return libraryState.file.close();
}

}  // namespace taglens
