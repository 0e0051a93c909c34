/*
 * Shows local HTML help pages in a window with Back and Forward buttons. show_topic turns a page
 * path and topic number into a file URL with an anchor, hands it to the text browser, then ties
 * the window to the active modal dialog, if there is one, and brings it to the front. The
 * browser's signals keep the buttons and the window title in step with its history.
 */
#include "platform/qt/help_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace kolm {

QString topic_anchor(int topic) { return QStringLiteral("t%1").arg(topic); }

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)), back_(new QToolButton(this)),
      forward_(new QToolButton(this)) {
  setWindowTitle(QStringLiteral("KOLMEN"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  // Arrows without words: they read the same in every language.
  back_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  forward_->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  back_->setShortcut(QKeySequence::Back);
  forward_->setShortcut(QKeySequence::Forward);
  // There is no history yet; the availability signals connected below switch the buttons on.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  bar->addWidget(back_);
  bar->addWidget(forward_);
  bar->addStretch(1);
  layout->addLayout(bar);
  layout->addWidget(browser_);
  browser_->setOpenExternalLinks(true);
  connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = browser_->documentTitle();
    if (!title.isEmpty()) setWindowTitle(title);
  });
  resize(560, 460);
}

void HelpWindow::follow_modal_dialog() {
  // The transient parent is set on the native window's handle, which is null until that window
  // exists, so create() must come before the first show.
  if (windowHandle() == nullptr) create();
  QWidget* modal = QApplication::activeModalWidget();
  QWindow* owner = modal != nullptr && modal != this ? modal->windowHandle() : nullptr;
  if (windowHandle()->transientParent() != owner) windowHandle()->setTransientParent(owner);
}

void HelpWindow::show_topic(const std::string& page, int topic) {
  const QString path = QString::fromStdString(page);
  if (page.empty() || !QFileInfo(path).isReadable()) {
    page_.clear();
    // The path is placed inside HTML, so a '<' or '&' in a file name must be escaped or it would
    // be read as markup.
    browser_->setHtml(QStringLiteral("<p>The help page <b>%1</b> cannot be opened.</p>").arg(path.toHtmlEscaped()));
  } else {
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (topic > 0) url.setFragment(topic_anchor(topic));
    // Each call is a step in the history, so Back returns to the topic shown before.
    if (url != browser_->source()) browser_->setSource(url);
    page_ = page;
    if (topic > 0) {
      // setSource is skipped when the URL is unchanged, so this is what brings a reader who
      // scrolled away back to the topic.
      browser_->scrollToAnchor(topic_anchor(topic));
    } else {
      browser_->verticalScrollBar()->setValue(0);
    }
  }
  follow_modal_dialog();
  show();
  raise();
  activateWindow();
}

}  // namespace kolm
