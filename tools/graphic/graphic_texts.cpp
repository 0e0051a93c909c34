/*
 * Keeps each interface text in English and Italian in one table and picks the side by language
 * number. Texts turns an enumerator into a row index, the fill functions put a file name or a
 * number into the chosen text, and parse_command_line turns the program's arguments into the tree
 * file and the language.
 */
#include "tools/graphic/graphic_texts.h"

#include <cstdlib>

namespace graphic {

namespace {

struct Entry {
  const char* eng;
  const char* ita;
};

// Rows stand in the order of the Text enumerators, because operator() uses the enumerator's value
// as the row index. A new text needs its row at the same position as its enumerator.
constexpr Entry TEXTS[] = {
    {"Classification tree", "Albero della classificazione"},
    {"&File", "&File"},
    {"&Save picture as PNG...", "&Salva l'immagine come PNG..."},
    {"&Print...", "S&tampa..."},
    {"&Reload", "&Ricarica"},
    {"&Quit", "&Esci"},
    {"Between-class share of inertia by number of classes",
     "Quota di inerzia tra le classi per numero di classi"},
    {"Number of classes", "Numero di classi"},
    {"Between / total inertia", "Inerzia tra / inerzia totale"},
    {"Hierarchy of the classes", "Gerarchia delle classi"},
    {"Within / total inertia", "Inerzia entro / inerzia totale"},
    {"Cannot open the tree file <%s>.", "Impossibile aprire il file dell'albero <%s>."},
    {"The tree file <%s> is damaged.", "Il file dell'albero <%s> è danneggiato."},
    {"The clustering stored no level: every object is in one stable group.",
     "La classificazione non ha memorizzato livelli: tutti gli oggetti sono in un solo gruppo stabile."},
    {"The levels file was not found beside the tree file: the hierarchy is not drawn.",
     "Il file dei livelli non è accanto al file dell'albero: la gerarchia non è disegnata."},
    {"The levels file is damaged: the hierarchy is not drawn.",
     "Il file dei livelli è danneggiato: la gerarchia non è disegnata."},
    {"The levels file belongs to another clustering: the hierarchy is not drawn.",
     "Il file dei livelli appartiene a un'altra classificazione: la gerarchia non è disegnata."},
    {"Classes: %d   share of inertia: %s", "Classi: %d   quota di inerzia: %s"},
    {"Save picture", "Salva immagine"},
    {"PNG pictures", "Immagini PNG"},
    {"Cannot write the picture <%s>.", "Impossibile scrivere l'immagine <%s>."},
    {"Picture saved in <%s>.", "Immagine salvata in <%s>."},
    {"Printed.", "Stampato."},
    {"The picture could not be printed.", "Impossibile stampare l'immagine."},
    {"No tree file was named on the command line.", "Nessun file dell'albero indicato sulla riga di comando."},
};
// This compares only the number of rows; two rows in the wrong order still compile.
static_assert(sizeof TEXTS / sizeof TEXTS[0] == static_cast<size_t>(Text::Count), "one entry per text");

// Without the mark the text comes back unchanged. The 2 skips the mark itself, so marks must be
// two characters long, as %s and %d are.
std::string replace_first(const std::string& text, const char* mark, const std::string& value) {
  const size_t at = text.find(mark);
  if (at == std::string::npos) return text;
  return text.substr(0, at) + value + text.substr(at + 2);
}

}  // namespace

const char* Texts::operator()(Text id) const {
  // Text::Count is no text and would index one past the last row.
  const Entry& entry = TEXTS[static_cast<size_t>(id)];
  return language_ == 1 ? entry.ita : entry.eng;
}

std::string fill(const std::string& text, const std::string& value) { return replace_first(text, "%s", value); }

std::string fill(const std::string& text, long long number) {
  return replace_first(text, "%d", std::to_string(number));
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.size() >= 2) line.tree_file = args[1];
  // atoi gives 0 for a word that is not a number, so such an argument leaves English in place.
  if (args.size() >= 3 && std::atoi(args[2].c_str()) == 1) line.language = 1;
  return line;
}

}  // namespace graphic
