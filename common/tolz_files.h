#pragma once
// The file layer: text files by file number, with retry prompts.
namespace tolz {

// Flushes and closes every open file (used before the program ends at once).
void close_all_files();

} // namespace tolz
