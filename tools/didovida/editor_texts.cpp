/*
 * Keeps the editor's language in one process-wide variable and looks up its texts in a fixed
 * English-to-Italian table. Choosing a language also swaps the Qt translator that covers the
 * toolkit's own buttons and dialogs. A text is translated at the moment say() is called, so the
 * language has to be chosen before a window builds its menus; labels already made keep their
 * wording.
 */
#include "tools/didovida/editor_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstring>

namespace didovida {
namespace {

int g_language = 0;

// The English text doubles as the key and must match the caller's string byte for byte, ampersands
// and dots included: "Find" and "&Find..." are separate entries. Placeholders such as %1 have to
// appear in both languages, since callers fill them in after the lookup.
struct Pair {
  const char* english;
  const char* italian;
};

// Every text the editor shows, English first.
constexpr Pair kTexts[] = {
    {"Text", "Testo"},
    {"Table", "Tabella"},
    {"&File", "&File"},
    {"&New", "&Nuovo"},
    {"&Open...", "&Apri..."},
    {"&Save", "&Salva"},
    {"Save &As...", "Salva &con nome..."},
    {"E&xit", "&Esci"},
    {"&Edit", "&Modifica"},
    {"&Undo", "&Annulla"},
    {"&Redo", "&Ripeti"},
    {"Cu&t", "&Taglia"},
    {"&Copy", "&Copia"},
    {"&Paste", "I&ncolla"},
    {"&Find...", "T&rova..."},
    {"Find &Next", "Trova &successivo"},
    {"&Go to Line...", "&Vai alla riga..."},
    {"Not found", "Non trovato"},
    {"Loading... %1%", "Caricamento... %1%"},
    {"Line %1, Col %2", "Riga %1, Col %2"},
    {"Untitled", "Senza titolo"},
    {" (read-only)", " (sola lettura)"},
    {"Find", "Trova"},
    {"Find:", "Trova:"},
    {"Go to Line", "Vai alla riga"},
    {"Line:", "Riga:"},
    {"Save As", "Salva con nome"},
    {"Open", "Apri"},
    {"%1 has unsaved changes.\nSave them?", "%1 ha modifiche non salvate.\nSalvarle?"},
    {"Cannot open file <%1>: it does not exist.\nAn empty document is shown; saving it creates the file.",
     "Impossibile aprire il file <%1>: non esiste.\nViene mostrato un documento vuoto; salvandolo si crea il file."},
    {"Cannot open file <%1>: %2.", "Impossibile aprire il file <%1>: %2."},
    {"Cannot write file <%1>: %2.", "Impossibile scrivere il file <%1>: %2."},
    {"The file <%1> holds lines longer than %2 characters.\nThey are shown cut, and the file is open read-only; "
     "Save As writes an unchanged copy.",
     "Il file <%1> contiene righe più lunghe di %2 caratteri.\nSono mostrate tagliate e il file è aperto in sola "
     "lettura; Salva con nome ne scrive una copia invariata."},
    {"The legend <%1> cannot be used (%2).\nThe data are shown as text.",
     "La legenda <%1> non si può usare (%2).\nI dati sono mostrati come testo."},
};

constexpr char TRANSLATOR_NAME[] = "didovida-toolkit-language";

}  // namespace

void use_editor_language(int language) {
  // Any value other than 1 means English. The choice is stored before the application check, so
  // say() follows it even when no QCoreApplication exists yet.
  g_language = language == 1 ? 1 : 0;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  // The translator of an earlier call is found by its object name among the application's direct
  // children, so repeated calls replace it instead of stacking up.
  if (auto* old = app->findChild<QTranslator*>(TRANSLATOR_NAME, Qt::FindDirectChildrenOnly)) {
    QCoreApplication::removeTranslator(old);
    delete old;
  }
  if (g_language == 0) return;
  auto* translator = new QTranslator(app);
  translator->setObjectName(TRANSLATOR_NAME);
  if (translator->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;  // the toolkit's buttons stay English on this machine
  }
}

int editor_language() { return g_language; }

QString say(const char* english) {
  if (g_language == 1) {
    for (const Pair& p : kTexts) {
      if (std::strcmp(p.english, english) == 0) return QString::fromUtf8(p.italian);
    }
  }
  return QString::fromUtf8(english);
}

}  // namespace didovida
