#pragma once
// The help window: one small non-modal window, reused, that shows an HTML help page scrolled to a
// topic's anchor (<a id="t2000"> for topic 2000). It stays usable beside a modal dialog, keeps its
// place between calls, goes back and forward through the pages and anchors visited, and takes its
// title from the page (so it is in the language of the page shown).

#include <QPointer>
#include <QWidget>
#include <string>

class QTextBrowser;
class QToolButton;

namespace kolm {

class HelpWindow : public QWidget {
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  // Opens the page (when it is not the one shown) and scrolls to the topic (0: the page's start).
  // A page that cannot be read is reported in the window itself.
  void show_topic(const std::string& page, int topic);
  QTextBrowser* browser() const { return browser_; }
  QToolButton* back_button() const { return back_; }
  QToolButton* forward_button() const { return forward_; }
  const std::string& page() const { return page_; }

 private:
  // A modal dialog blocks every window that is not its own: the help window is made the dialog's
  // while one is open, and nobody's otherwise.
  void follow_modal_dialog();

  QTextBrowser* browser_;
  QToolButton* back_;
  QToolButton* forward_;
  std::string page_;
};

// The anchor name of a topic.
QString topic_anchor(int topic);

}  // namespace kolm
