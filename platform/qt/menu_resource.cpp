/*
 * Builds a menu bar from a parsed resource and reports what the user does with it through
 * callbacks. load reads and parses the resource, drops the old menus and lets add_nodes create the
 * new ones, recursing into popups. Each item's id is stored both as its action's data, which the
 * hover and F1 reports read, and as the key in actions_, through which the calls by id find it.
 * Loading again replaces all of these actions, so a QAction pointer must not be kept across a
 * load.
 */
#include "platform/qt/menu_resource.h"

#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>

namespace kolm {

ResourceMenu::ResourceMenu(QMenuBar* bar, MenuCallbacks callbacks)
    : QObject(bar), bar_(bar), callbacks_(std::move(callbacks)) {
  connect(bar, &QMenuBar::hovered, this, [this](QAction* a) { report_hover(a); });
}

void ResourceMenu::report_hover(QAction* action) {
  // Separators are given no data, so resting on one reports nothing.
  if (callbacks_.hovered && action->data().isValid()) {
    callbacks_.hovered(action->data().toInt(), action->property("kolmPopup").toBool());
  }
}

QString ResourceMenu::text_of(const ResourceText& text) const {
  switch (text.source) {
    case ResourceText::Source::Literal: return QString::fromStdString(text.literal);
    case ResourceText::Source::Message:
      if (callbacks_.text_resolver) return QString::fromStdString(callbacks_.text_resolver(text.message));
      return QStringLiteral("@%1").arg(text.message);
    default: return QString();
  }
}

bool ResourceMenu::load(const std::string& resource) {
  error_.clear();
  // "MAIN" is read from ":/menus/MAIN.menu", while "/tmp/a.menu" is opened as it stands.
  const bool is_path = resource.find('/') != std::string::npos;
  const QString file_name = QString::fromStdString(is_path ? resource : ":/menus/" + resource + ".menu");
  QFile file(file_name);
  if (!file.open(QIODevice::ReadOnly)) {
    error_ = "menu resource " + file_name.toStdString() + " cannot be read";
    return false;
  }
  const QByteArray bytes = file.readAll();
  std::vector<MenuNode> nodes;
  // Parsing fills a local list before the bar is touched, so a malformed resource leaves the old
  // menus and actions_ working.
  if (!parse_menu_resource(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                           file_name.toStdString(), nodes, error_)) {
    return false;
  }
  if (bar_.isNull()) {
    error_ = "the menu bar is gone";
    return false;
  }
  // The old popups go later: the reload may come from one of their own items.
  for (QAction* old : bar_->actions()) {
    // Clearing the bar only takes the actions off it, so their objects are disposed of here. A
    // popup takes its own items and submenus with it, as they are its children.
    if (old->menu() != nullptr) {
      old->menu()->deleteLater();
    } else if (old->parent() == bar_) {
      old->deleteLater();
    }
  }
  bar_->clear();
  // The map holds plain pointers to actions that are about to be deleted, so it is emptied before
  // the new ones are added.
  actions_.clear();
  add_nodes(bar_, nodes);
  return true;
}

void ResourceMenu::add_nodes(QWidget* menu, const std::vector<MenuNode>& nodes) {
  auto* as_bar = qobject_cast<QMenuBar*>(menu);
  auto* as_menu = qobject_cast<QMenu*>(menu);
  int index = 0;  // position in this menu, as the status bar help numbers popups
  for (const MenuNode& node : nodes) {
    QAction* action = nullptr;
    if (node.kind == MenuNode::Kind::Popup) {
      QMenu* popup = as_bar != nullptr ? as_bar->addMenu(text_of(node.text)) : as_menu->addMenu(text_of(node.text));
      action = popup->menuAction();
      action->setData(index);
      action->setProperty("kolmPopup", true);
      add_nodes(popup, node.children);
      connect(popup, &QMenu::hovered, this, [this](QAction* a) { report_hover(a); });
      popup->installEventFilter(this);
    } else if (node.kind == MenuNode::Kind::Separator) {
      action = as_bar != nullptr ? as_bar->addSeparator() : as_menu->addSeparator();
    } else {
      action = new QAction(text_of(node.text), menu);
      menu->addAction(action);
      action->setData(node.id);
      action->setEnabled(!node.greyed);
      action->setCheckable(node.checked);
      action->setChecked(node.checked);
      const bool heading = node.inactive;
      // The id and heading flag are copied into the handler because the nodes are gone once load
      // returns. A heading can still look enabled; its choice is simply not passed on.
      const int id = node.id;
      connect(action, &QAction::triggered, this, [this, heading, id] {
        if (!heading && callbacks_.chosen) callbacks_.chosen(id);
      });
      // If two items share an id, the calls by id reach the later one.
      actions_[node.id] = action;
    }
    // Separators count too: in a menu of an item, a separator and a popup, the popup has index 2.
    ++index;
  }
}

bool ResourceMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
  auto* popup = qobject_cast<QMenu*>(watched);
  QAction* active = popup != nullptr ? popup->activeAction() : nullptr;
  // Popup titles and separators carry no item id.
  if (active == nullptr || active->menu() != nullptr || !active->data().isValid()) return false;
  if (callbacks_.help) callbacks_.help(active->data().toInt());
  // F1 on an item is consumed even when no help callback is installed.
  return true;
}

// An id not in the menu gives null, so the setters below do nothing for it and the getters answer
// false.
QAction* ResourceMenu::action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void ResourceMenu::set_enabled(int id, bool on) {
  if (QAction* a = action(id)) a->setEnabled(on);
}

bool ResourceMenu::enabled(int id) const {
  QAction* a = action(id);
  return a != nullptr && a->isEnabled();
}

void ResourceMenu::set_checked(int id, bool on) {
  if (QAction* a = action(id)) {
    // Only a checkable action can be checked, and add_nodes leaves items that start unchecked
    // non-checkable, so this comes first.
    a->setCheckable(true);
    a->setChecked(on);
  }
}

bool ResourceMenu::checked(int id) const {
  QAction* a = action(id);
  return a != nullptr && a->isChecked();
}

QList<QMenu*> ResourceMenu::popups() const {
  QList<QMenu*> menus;
  if (bar_.isNull()) return menus;
  for (QAction* a : bar_->actions()) {
    if (a->menu() != nullptr) menus.push_back(a->menu());
  }
  return menus;
}

}  // namespace kolm
