#include "platform/qt/toolkit_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kolm {
namespace {

// The installed translator is a child of the application object, found again by its name.
constexpr char TRANSLATOR_NAME[] = "kolm-toolkit-language";

}  // namespace

bool use_toolkit_language(const std::string& code) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  if (auto* old = app->findChild<QTranslator*>(TRANSLATOR_NAME, Qt::FindDirectChildrenOnly)) {
    QCoreApplication::removeTranslator(old);
    delete old;
  }
  if (code == "en") return true;  // the toolkit's own language
  auto* translator = new QTranslator(app);
  translator->setObjectName(TRANSLATOR_NAME);
  if (!translator->load(QString::fromStdString("qtbase_" + code), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace kolm
