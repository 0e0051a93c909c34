#include "platform/qt/help_window.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kolm {

QString topic_anchor(int topic) { return QStringLiteral("t%1").arg(topic); }

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  setWindowTitle(QStringLiteral("Help"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  browser_->setOpenExternalLinks(true);
  resize(520, 420);
}

void HelpWindow::show_topic(const std::string& page, int topic) {
  const QString path = QString::fromStdString(page);
  if (page.empty() || !QFileInfo(path).isReadable()) {
    page_.clear();
    browser_->setHtml(QStringLiteral("<p>The help page <b>%1</b> cannot be opened.</p>").arg(path.toHtmlEscaped()));
  } else if (page != page_) {
    page_ = page;
    browser_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  }
  if (!page_.empty()) {
    if (topic > 0) {
      browser_->scrollToAnchor(topic_anchor(topic));
    } else {
      browser_->verticalScrollBar()->setValue(0);
    }
  }
  show();
  raise();
  activateWindow();
}

}  // namespace kolm
