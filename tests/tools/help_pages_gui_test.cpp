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

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set.h"
#include "datasets/load_data_set.h"
#include "shell/help_topics.h"
#include "utilities/condition.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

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

// The load dialog's topic leads to the page on describing data, which names every statement of a
// parameter file; its worked example is a description the program accepts, with data it reads.
TEST(HelpPages, LoadTopicLeadsToTheDescriptionOfParameterFiles) {
  struct Language {
    const char* main_page;
    const char* page;
    int language;
  };
  for (const Language& l : {Language{"KOLMENG.html", "KOLMDATENG.html", kolm::LANGUAGE_ENGLISH},
                            Language{"KOLMITA.html", "KOLMDATITA.html", kolm::LANGUAGE_ITALIAN}}) {
    SCOPED_TRACE(l.page);
    const QString main_html = read_all(kBinDir + "/" + l.main_page);
    const qsizetype topic = main_html.indexOf(QStringLiteral("id=\"t2010\""));
    const qsizetype link = main_html.indexOf(QStringLiteral("href=\"%1\"").arg(QLatin1String(l.page)));
    ASSERT_GE(topic, 0);
    EXPECT_GT(link, topic);
    EXPECT_LT(link, main_html.indexOf(QStringLiteral("<h3"), topic + 1)) << "the link is in the load topic";

    kolm::reset_shell();
    kolm::shell().program_dir = KOLM_BIN_DIR "/";
    kolm::shell().settings.language = l.language;
    ASSERT_EQ(kolm::load_string_table(), kolm::STATUS_OK);
    const QString html = read_all(kBinDir + "/" + l.page);
    QTextDocument doc;
    doc.setHtml(html);
    const QString text = doc.toPlainText();
    for (const char* keyword : {"FIELD_DELIMITER", "HEADINGS", "ARCVIEW_FORMAT", "MISSING_VALUE", "N_UNITS",
                                "VARIABLE", "QUANTITATIVE", "COUNT", "CATEGORIAL", "ID", "VAL", "CLASSES",
                                "THRESHOLDS", "WEIGHT", "STARTLEN", "SKIP", kolm::message(144)}) {
      EXPECT_TRUE(text.contains(QLatin1String(keyword))) << keyword;
    }

    // The example: the data, then their description (the blocks after the syntax one).
    std::vector<std::string> blocks;
    const QRegularExpression pre(QStringLiteral("<pre>(.*?)</pre>"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = pre.globalMatch(html); it.hasNext();) {
      QTextDocument block;
      block.setHtml(it.next().captured(0));
      blocks.push_back(block.toPlainText().toStdString() + "\n");
    }
    ASSERT_EQ(blocks.size(), 3u);
    kolm::test::TempDir dir;
    kolm::test::ScopedScriptedUi ui;
    kolm::shell().scratch_dir = dir.dir();
    kolm::shell().user_dir = dir.dir();
    dir.write("survey.csv", blocks[1]);
    dir.write("survey.TXT", blocks[2]);
    kolm::reset_data_sets();
    ASSERT_TRUE(kolm::new_data_set_slot());
    kolm::DataSet& set = *kolm::current_data_set();
    const kolm::LoadResult result = kolm::load_data_set(set, {dir.file("survey.csv"), dir.file("survey.TXT"), "survey"});
    EXPECT_EQ(result.outcome, kolm::LoadOutcome::Loaded) << kolm::diagnostics().text();
    EXPECT_EQ(result.data_errors, 0);
    EXPECT_EQ(set.n_units, 2);
    EXPECT_EQ(set.vars.size(), 6u);

    // Its categorial variables declare every code the sample data set's own description does: an
    // example that declares fewer would list the others as invalid on the real file.
    const auto codes_of = [](const std::string& description) {
      std::map<std::string, std::set<std::string>> codes;
      std::string variable;
      const QRegularExpression var(QStringLiteral("^VARIABLE\\s+\"[^\"]*\"\\s+(\\S+)"));
      const QRegularExpression val(QStringLiteral("^VAL\\s+(\\S+)"));
      for (const QString& line : QString::fromStdString(description).split(QLatin1Char('\n'))) {
        if (const auto m = var.match(line); m.hasMatch()) variable = m.captured(1).toStdString();
        if (const auto m = val.match(line); m.hasMatch()) codes[variable].insert(m.captured(1).toStdString());
      }
      return codes;
    };
    const auto example = codes_of(blocks[2]);
    const auto sample = codes_of(read_all(QStringLiteral(KOLM_FIXTURES "/../../examples/survey.TXT")).toStdString());
    ASSERT_EQ(example.size(), 2u);
    for (const auto& [variable, codes] : example) EXPECT_EQ(codes, sample.at(variable)) << variable;
    kolm::reset_data_sets();
    kolm::free_string_table();
  }
}

// The clustering's pointer to the viewer names a menu and an item that are there, in each language.
TEST(HelpPages, PointerToTheFactorialPlanesNamesARealMenuItem) {
  for (const auto& [language, menu] : {std::pair{kolm::LANGUAGE_ENGLISH, "MENUENG"}, std::pair{kolm::LANGUAGE_ITALIAN, "MENUITA"}}) {
    SCOPED_TRACE(menu);
    kolm::reset_shell();
    kolm::shell().program_dir = KOLM_BIN_DIR "/";
    kolm::shell().settings.language = language;
    ASSERT_EQ(kolm::load_string_table(), kolm::STATUS_OK);
    const QString text = QString::fromUtf8(kolm::message(855));
    const QRegularExpression path(QStringLiteral("(\\S+) > (.+)$"));
    const auto m = path.match(text.trimmed());
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    // The popup's items, as shown: without the mnemonic mark, the shortcut column and the dots.
    QStringList items;
    bool inside = false;
    const QRegularExpression line(QStringLiteral("^\\s*(popup|item\\s+\\d+)\\s+\"([^\"]*)\""));
    for (const QString& l : read_all(kResources + "/menus/" + menu + ".menu").split(QLatin1Char('\n'))) {
      const auto lm = line.match(l);
      if (!lm.hasMatch()) continue;
      QString shown = lm.captured(2).remove(QLatin1Char('&')).section(QStringLiteral("\\t"), 0, 0);
      if (shown.endsWith(QLatin1String("..."))) shown.chop(3);
      if (lm.captured(1) == QLatin1String("popup")) inside = shown == m.captured(1);
      else if (inside) items << shown;
    }
    EXPECT_TRUE(items.contains(m.captured(2))) << text.toStdString() << " / " << items.join(',').toStdString();
    kolm::free_string_table();
  }
}

// The condition the help gives as an example is one the program accepts, on the sample data set.
TEST(HelpPages, ConditionExampleCompiles) {
  for (const char* page : {"KOLMENG.html", "KOLMITA.html"}) {
    SCOPED_TRACE(page);
    QTextDocument doc;
    doc.setHtml(read_all(kBinDir + "/" + page));
    const QRegularExpression example(QStringLiteral("(A3 > 10 AND [^(]*\\S)\\s*\\("));
    const auto m = example.match(doc.toPlainText());
    ASSERT_TRUE(m.hasMatch());
    kolm::reset_shell();
    kolm::shell().program_dir = KOLM_BIN_DIR "/";
    ASSERT_EQ(kolm::load_string_table(), kolm::STATUS_OK);
    kolm::test::TempDir dir;
    kolm::test::ScopedScriptedUi ui;
    kolm::shell().scratch_dir = dir.dir();
    kolm::reset_data_sets();
    ASSERT_TRUE(kolm::new_data_set_slot());
    kolm::DataSet& set = *kolm::current_data_set();
    // A data set whose third variable is a number and whose fifth has the code M.
    dir.write("d.csv", "1,2,15,4,M\n1,2,5,4,F\n");
    dir.write("d.TXT", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" A QUANTITATIVE\nVARIABLE \"b\" B QUANTITATIVE\n"
                       "VARIABLE \"c\" C QUANTITATIVE\nVARIABLE \"d\" D QUANTITATIVE\n"
                       "VARIABLE \"sex\" SEX CATEGORIAL 2\nVAL M \"Male\"\nVAL F \"Female\"\n");
    ASSERT_EQ(kolm::load_data_set(set, {dir.file("d.csv"), dir.file("d.TXT"), "A"}).outcome,
              kolm::LoadOutcome::Loaded)
        << kolm::diagnostics().text();
    kolm::CompiledCondition condition;
    const kolm::ExprOutcome outcome =
        kolm::compile_condition(m.captured(1).toStdString(), {&set}, kolm::ConditionOptions{}, condition);
    EXPECT_TRUE(outcome.ok()) << m.captured(1).toStdString() << ": " << kolm::diagnostics().text();
    kolm::reset_data_sets();
    kolm::free_string_table();
  }
}

}  // namespace
