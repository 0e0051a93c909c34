#pragma once
// The editor's own words in the language of the program that started it: the main program passes
// its language on the command line (1 = Italian), and every menu, status and prompt text of the
// editor goes through say().

#include <QString>

namespace didovida {

// 0 English, 1 Italian; also switches the toolkit's standard texts (message-box buttons, file
// choosers) where this machine has their translation.
void use_editor_language(int language);
int editor_language();

// The text in the editor's language; english is the text's key (an unknown key stays English).
QString say(const char* english);

}  // namespace didovida
