#pragma once
// A menu bar built from a menu resource (":/menus/<NAME>.menu", format in docs/resources.md):
// one QAction per item carrying its id, a callback when an item is chosen, a callback when the
// pointer rests on an item (its id) or on a popup title (its index in the menu that holds it),
// enabling and greying by id, F1 on a highlighted item, and replacing the whole menu (language
// change).

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <string>

#include "platform/menu_definition.h"

namespace kolm {

struct MenuCallbacks {
  std::function<void(int id)> chosen;
  // value: an item's id, or a popup's index when popup is true.
  std::function<void(int value, bool popup)> hovered;
  // Texts written "@N" (none installed: "@N" is shown as it stands).
  std::function<std::string(int)> text_resolver;
  // F1 pressed while an item of an open popup is highlighted: the item's id.
  std::function<void(int id)> help;
};

class ResourceMenu : public QObject {
 public:
  ResourceMenu(QMenuBar* bar, MenuCallbacks callbacks);

  // Replaces the bar's menus with the resource's (a name, or a path when it holds '/'); on a
  // missing or malformed resource the bar keeps what it had and error() says why.
  bool load(const std::string& resource);
  const std::string& error() const { return error_; }

  QAction* action(int id) const;
  void set_enabled(int id, bool on);  // greyed when off
  bool enabled(int id) const;
  void set_checked(int id, bool on);
  bool checked(int id) const;
  // The popups of the bar, in bar order.
  QList<QMenu*> popups() const;

 protected:
  // An open popup takes the keyboard, so F1 on one of its items is caught here.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void add_nodes(QWidget* menu, const std::vector<MenuNode>& nodes);
  QString text_of(const ResourceText& text) const;
  void report_hover(QAction* action);

  QPointer<QMenuBar> bar_;
  MenuCallbacks callbacks_;
  std::map<int, QAction*> actions_;
  std::string error_;
};

}  // namespace kolm
