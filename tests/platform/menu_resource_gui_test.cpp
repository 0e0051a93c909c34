/*
 * Loads a small menu resource into a real menu bar and checks what comes back through the four
 * callbacks: choices, hovers, message texts and help requests. The first test drives the loaded
 * menu by triggering actions, emitting hover signals and sending F1; the second loads again over a
 * filled bar, first with a good resource and then with bad ones. Each test builds its own fixture,
 * so recorded ids never carry over.
 */
#include "platform/qt/menu_resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace kolm {
namespace {

const std::string kMenu = std::string(KOLM_FIXTURES) + "/platform/TEST.menu";

// The callbacks capture this, so the fixture must stay where it was built. The bar and the vectors
// are declared before the menu so that they exist before it and outlive it.
struct MenuFixture {
  QMenuBar bar;
  std::vector<int> chosen;
  std::vector<std::pair<int, bool>> hovered;
  std::vector<int> help;
  ResourceMenu menu{&bar, MenuCallbacks{[this](int id) { chosen.push_back(id); },
                                        [this](int v, bool popup) { hovered.emplace_back(v, popup); },
                                        [](int n) { return "msg" + std::to_string(n); },
                                        [this](int id) { help.push_back(id); }}};
};

TEST(ResourceMenu, BuildsPopupsItemsAndCallbacks) {
  MenuFixture f;
  ASSERT_TRUE(f.menu.load(kMenu)) << f.menu.error();
  QList<QMenu*> popups = f.menu.popups();
  ASSERT_EQ(popups.size(), 2);
  EXPECT_EQ(popups[0]->title().toStdString(), "&File");
  ASSERT_NE(f.menu.action(4), nullptr);
  EXPECT_EQ(f.menu.action(4)->text().toStdString(), "&Load...\tCtrl+L");
  // The submenu is the fourth entry of the first popup; the same index 3 comes back in the hover
  // check below.
  QMenu* sub = popups[0]->actions()[3]->menu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->title().toStdString(), "msg40");

  f.menu.action(4)->trigger();
  f.menu.action(41)->trigger();
  f.menu.action(92)->trigger();  // a heading is never chosen
  EXPECT_EQ(f.chosen, (std::vector<int>{4, 41}));

  EXPECT_FALSE(f.menu.enabled(42));
  EXPECT_TRUE(f.menu.enabled(41));
  f.menu.set_enabled(41, false);
  f.menu.set_enabled(42, true);
  EXPECT_FALSE(f.menu.enabled(41));
  EXPECT_TRUE(f.menu.enabled(42));
  EXPECT_TRUE(f.menu.checked(29));
  f.menu.set_checked(29, false);
  EXPECT_FALSE(f.menu.checked(29));
  EXPECT_EQ(f.menu.action(999), nullptr);
  f.menu.set_enabled(999, true);  // unknown ids are ignored

  // Resting on an item gives its id; on a popup title, the popup's index in its menu.
  emit popups[0]->hovered(f.menu.action(11));
  emit f.bar.hovered(popups[1]->menuAction());
  emit popups[0]->hovered(sub->menuAction());
  // The flag tells the two meanings of the number apart: item 11 gives {11, false}, while the
  // second popup on the bar gives {1, true}.
  EXPECT_EQ(f.hovered, (std::vector<std::pair<int, bool>>{{11, false}, {1, true}, {3, true}}));

  // F1 names the highlighted item; on a submenu's title it is left to the popup.
  popups[0]->popup(QPoint(0, 0));
  for (QAction* active : {f.menu.action(11), sub->menuAction()}) {
    popups[0]->setActiveAction(active);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(popups[0], &f1);
  }
  popups[0]->hide();
  // Two F1 presses were sent, but only the one on item 11 is recorded.
  EXPECT_EQ(f.help, (std::vector<int>{11}));
}

TEST(ResourceMenu, ReloadReplacesTheMenuAndBadResourcesKeepIt) {
  MenuFixture f;
  ASSERT_TRUE(f.menu.load(kMenu));
  // Changed on purpose: item 4 being enabled after the second load shows that its state comes from
  // the resource again.
  f.menu.set_enabled(4, false);
  ASSERT_TRUE(f.menu.load(kMenu));  // as a language change does
  EXPECT_EQ(f.bar.actions().size(), 2);
  EXPECT_TRUE(f.menu.enabled(4));
  f.menu.action(4)->trigger();
  EXPECT_EQ(f.chosen, (std::vector<int>{4}));  // one callback per choice, not one per load

  // This path names a dialog resource, so loading fails on its content; the next one fails on the
  // lookup by name. After both, the two popups and item 29 of the last good load must remain.
  EXPECT_FALSE(f.menu.load(std::string(KOLM_FIXTURES) + "/platform/BadKind.dlg"));
  EXPECT_NE(f.menu.error().find("unknown line"), std::string::npos) << f.menu.error();
  EXPECT_FALSE(f.menu.load("NOSUCHMENU"));
  EXPECT_NE(f.menu.error().find(":/menus/NOSUCHMENU.menu"), std::string::npos);
  EXPECT_EQ(f.bar.actions().size(), 2);
  EXPECT_NE(f.menu.action(29), nullptr);
}

}  // namespace
}  // namespace kolm
