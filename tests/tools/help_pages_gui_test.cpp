// The help pages: every topic the package can ask for must be an anchor that the help window (a Qt
// rich-text view) actually finds, in both languages, with a heading to show.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <map>
#include <set>
#include <string>

#include "shell/help_topics.h"

namespace {

const QString kBinDir = QStringLiteral(KOLM_BIN_DIR);
const QString kResources = QStringLiteral(KOLM_FIXTURES "/../../resources");

QString read_all(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

// Anchor name -> the text of the block it sits in, as Qt's HTML import sees it.
std::map<QString, QString> anchors_of(const QString& html) {
  QTextDocument doc;
  doc.setHtml(html);
  std::map<QString, QString> found;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      for (const QString& name : it.fragment().charFormat().anchorNames()) found[name] = b.text();
    }
  }
  return found;
}

// Menu items 4..27 have pop-up topics id + 1000; the ids come from the menu resources.
std::set<int> menu_topics() {
  std::set<int> topics;
  const QRegularExpression item(QStringLiteral("^\\s*item\\s+(\\d+)\\s"), QRegularExpression::MultilineOption);
  for (const char* menu : {"MENUENG", "MENUITA"}) {
    const QString text = read_all(kResources + "/menus/" + menu + ".menu");
    for (auto it = item.globalMatch(text); it.hasNext();) {
      const int id = it.next().captured(1).toInt();
      if (id > 3 && id <= 27) topics.insert(id + 1000);
    }
  }
  return topics;
}

TEST(HelpPages, EveryTopicIsAnAnchorWithAHeadingInBothLanguages) {
  std::set<QString> wanted = {QStringLiteral("main"), QStringLiteral("t700")};
  for (const auto& [control, topic] : kolm::control_topic_map()) wanted.insert(QStringLiteral("t%1").arg(topic));
  const std::set<int> menus = menu_topics();
  EXPECT_GE(menus.size(), 17u);  // the File, Analyses and Utilities items below 28
  for (int t : menus) wanted.insert(QStringLiteral("t%1").arg(t));
  // The dialogs' Help buttons and the short-names window.
  for (int t : {2000, 2001, 2002, 2004, 2007, 2009, 2010, 2011, 2013, 2014, 2015, 2016, 2017, 2018, 2023, 2024,
                2026, 2027}) {
    wanted.insert(QStringLiteral("t%1").arg(t));
  }
  // The viewer's About topic and the pop-up contexts of its help mode.
  for (int t : {1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                30, 31, 32, 36, 37, 38, 39, 43}) {
    wanted.insert(QStringLiteral("t%1").arg(t));
  }

  for (const char* page : {"KOLMENG.html", "KOLMITA.html"}) {
    SCOPED_TRACE(page);
    const QString html = read_all(kBinDir + "/" + page);
    EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    const auto anchors = anchors_of(html);
    for (const QString& name : wanted) {
      auto it = anchors.find(name);
      if (it == anchors.end()) {
        ADD_FAILURE() << "no anchor " << name.toStdString();
      } else {
        EXPECT_FALSE(it->second.trimmed().isEmpty()) << name.toStdString() << " has no heading";
      }
    }
    // Contents links all lead somewhere.
    const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    for (auto it = link.globalMatch(html); it.hasNext();) {
      const QString target = it.next().captured(1);
      EXPECT_TRUE(anchors.count(target)) << "dangling link " << target.toStdString();
    }
  }
}

}  // namespace
