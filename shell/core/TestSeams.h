#pragma once
// What the end-to-end tests steer the program with, through environment variables read once at
// start-up. Only builds with tests compiled in (SV_TEST_SEAMS) read them; elsewhere
// installTestSeams does nothing.
//
// "STRUMVANE_TEST_FILE_ANSWERS": a text file answering the file questions in order, one line
// each: a path chooses it, an empty line cancels; for a question whether to replace a file, a
// non-empty line says yes. Every question is logged with its options; a question past the end
// of the file is cancelled.
//
// Thread safety: call once on the UI thread before the application is made.

namespace marqo {

void installTestSeams();

// Whether the file answers are installed: the program then logs its error boxes as error lines
// instead of showing them, since no one is there to press OK.
bool testFileAnswersInstalled();

}  // namespace marqo
