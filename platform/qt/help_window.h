#pragma once
// The help window: one small non-modal window, reused, that shows an HTML help page scrolled to a
// topic's anchor (<a id="t2000"> for topic 2000).

#include <QPointer>
#include <QWidget>
#include <string>

class QTextBrowser;

namespace kolm {

class HelpWindow : public QWidget {
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  // Opens the page (when it is not the one shown) and scrolls to the topic (0: the page's start).
  // A page that cannot be read is reported in the window itself.
  void show_topic(const std::string& page, int topic);
  QTextBrowser* browser() const { return browser_; }
  const std::string& page() const { return page_; }

 private:
  QTextBrowser* browser_;
  std::string page_;
};

// The anchor name of a topic.
QString topic_anchor(int topic);

}  // namespace kolm
