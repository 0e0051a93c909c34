#pragma once
// The toolkit's own texts (the standard buttons of message boxes, the file and folder choosers)
// in the interface language, so that an Italian interface does not answer with "Yes" and "No".

#include <string>

namespace kolm {

// Switches the toolkit's texts to the language with this two-letter code ("en", "it"). False
// when this machine has no toolkit translation for it: those texts then stay English.
bool use_toolkit_language(const std::string& code);

}  // namespace kolm
