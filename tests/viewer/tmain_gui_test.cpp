// The viewer window: start-up, loading and closing, the switches, navigation and help mode.
#include <gtest/gtest.h>

#include <QToolBar>
#include <QToolButton>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QMouseEvent>
#include <QRadioButton>

#include "viewer_fixture.h"

namespace ventrik {
namespace {

using test::ViewerWindow;
using test::fixture;
using test::plane_text;

// Drives the viewer's main window through its handlers, from start-up and loading to navigation,
// help and layout, and checks views, records, widgets and message boxes. ViewerWindow supplies the
// window, a temporary folder and a scripted user interface that collects boxes, file requests and
// help calls. FormCreate has to succeed before a test opens a plane or uses a tool. Checking a box
// or button from code does not run its click handler, so tests set the state first and then call
// the handler themselves.
TEST(ViewerStartUp, AloneItShowsNoPlaneInEnglish) {
  ViewerWindow v;
  ASSERT_TRUE(v->FormCreate());
  EXPECT_EQ(v->windowTitle(), "VENTRIK - no plane file");
  EXPECT_EQ(v->command_line().language, 0);
  EXPECT_TRUE(v->help_path().ends_with("KOLMENG.html"));
  EXPECT_FALSE(v->model().loaded);
  EXPECT_EQ(v->LABVarAttive->text(), "Active variables");
  EXPECT_EQ(v->TB_Chiudi->text(), "Close");
  EXPECT_EQ(v->view(), (View{10, 320, 230}));
  EXPECT_EQ(v->cursors().size(), 10);  // eleven pictures, two under 109
  EXPECT_EQ(v->cursors().drawn(), 11);
  EXPECT_EQ(v.box_count(), 0u);
}

// The third argument selects Italian for the help file, the labels and the tool captions, while
// the window title keeps the plane's path exactly as it was given.
TEST(ViewerStartUp, WithAPlaneAndLanguageOneItLoadsInItalian) {
  const std::string plane = fixture("clusters.vnt");
  ViewerWindow v({"ventrik", plane, "1"});
  ASSERT_TRUE(v->FormCreate());
  EXPECT_TRUE(v->help_path().ends_with("KOLMITA.html"));
  EXPECT_EQ(v->LABVarAttive->text(), "Variabili attive");
  // The worded tool buttons speak Italian too; no English caption is left on the tool bar.
  QStringList captions;
  // The captions are gathered by the TB_ name prefix, so a new worded button is checked too. An
  // English word left on any of them fails the loop below.
  for (QToolButton* b : v->ToolBar1->findChildren<QToolButton*>()) {
    if (b->objectName().startsWith(QLatin1String("TB_"))) captions << b->text();
  }
  EXPECT_TRUE(captions.contains("Chiudi")) << captions.join(',').toStdString();
  EXPECT_TRUE(captions.contains("Finestra"));
  for (const char* english : {"Open", "Close", "Exit", "Save", "Print", "Data", "Win", "Pan", "Line", "Erase",
                              "Find", "Hidden", "List", "Classes"}) {
    EXPECT_FALSE(captions.contains(QLatin1String(english))) << english;
  }
  EXPECT_EQ(v->windowTitle().toStdString(), "VENTRIK - " + plane);
  EXPECT_TRUE(v->model().loaded);
}

// Both failures make FormCreate return false after one message box. In the second case the strings
// file itself is absent, so the box's text cannot come from it.
TEST(ViewerStartUp, EndsWhenThePlaneOrTheStringsCannotBeOpened) {
  ViewerWindow missing({"ventrik", "/no/such/plane.vnt"});
  EXPECT_FALSE(missing->FormCreate());
  ASSERT_EQ(missing.box_count(), 1u);
  EXPECT_EQ(missing.last_box_text(), "Cannot open the plane file /no/such/plane.vnt.");

  // This window is built without ViewerWindow because the test needs a program folder that does
  // not exist; the scripted interface catches its box.
  kolm::test::ScopedScriptedUi ui;
  StartOptions options;
  options.args = {"ventrik"};
  options.program_dir = "/no/such/folder/";
  options.plot_width = 100;
  options.plot_height = 100;
  TMain window(options);
  EXPECT_FALSE(window.FormCreate());
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, "Cannot open file </no/such/folder/VNTSTR.TXT>.\nCannot continue.");
  EXPECT_EQ(ui->boxes[0].caption, "KOLMEN initialization error!");
}

// Follows one plane from loading to closing. Loading must fill the counts, class boxes, factor
// buttons, name lists and view together, and closing must empty them and bring back the starting
// view.
TEST(ViewerLoading, FillsCountsAxesClassesAndListsAndZoomsToExtents) {
  ViewerWindow v;
  ASSERT_TRUE(v->FormCreate());
  v.open(fixture("clusters.vnt"));
  ASSERT_TRUE(v->model().loaded);
  EXPECT_EQ(v->Edit1->text(), "4");
  EXPECT_EQ(v->Edit2->text(), "1");
  EXPECT_EQ(v->Edit3->text(), "2");
  EXPECT_EQ(v->Edit4->text(), "4");
  // Three classes give three check boxes, and their presence enables the classes button, which is
  // disabled again on closing.
  EXPECT_EQ(v->model().class_count, 3);
  EXPECT_TRUE(v->TB_Classi->isEnabled());
  QStringList boxes;
  for (QCheckBox* box : v->PanClassi3->findChildren<QCheckBox*>()) boxes << box->objectName() + "=" + box->text();
  EXPECT_EQ(boxes.join(","), "Chk01=Class01,Chk02=Class02,Chk03=Class03");
  EXPECT_EQ(v->RG1->findChildren<QRadioButton*>().size(), 3);
  EXPECT_EQ(v->RG1->findChildren<QRadioButton*>()[0]->text(), "Fact. 1 : 45.20 %");
  EXPECT_EQ(v->status_text(0), "X: F1");
  EXPECT_EQ(v->status_text(1), "Y: F2");
  EXPECT_EQ(v->CBox1->count(), 4);
  EXPECT_EQ(v->CB4->itemText(3), "clas03");
  EXPECT_TRUE(v->switches().names_shown);
  EXPECT_TRUE(v->CheckNomi->isChecked()) << "the box says what the plot shows";
  // Extents of x -800..900 and y -600..700 with the margin: 1740 x 1340 world units. By its width
  // alone the scale would be 36 and cut off the top; the height gives 34 and everything shows.
  EXPECT_EQ(v->view().scale, 460 * 100 / 1340);
  // Looks at every element in each group, not at the corner points alone, so a wrong scale or a
  // shifted origin shows up under the name of the element that falls outside.
  for (const auto& group : v->model().groups) {
    for (const PlaneElement& e : group.items) {
      EXPECT_GE(screen_y(v->view(), e.coord[1]), 0) << e.name;
      EXPECT_LE(screen_y(v->view(), e.coord[1]), 460) << e.name;
      EXPECT_GE(screen_x(v->view(), e.coord[0]), 0) << e.name;
      EXPECT_LE(screen_x(v->view(), e.coord[0]), 640) << e.name;
    }
  }
  EXPECT_FALSE(v->records().items.empty());

  v->TB_ChiudiClick();
  EXPECT_FALSE(v->model().loaded);
  EXPECT_FALSE(v->TB_Classi->isEnabled());
  // The boxes are looked for straight after the handler, before the event loop has run. Widgets
  // merely passed to deleteLater would still be found as children here, so closing has to detach
  // or delete them at once.
  EXPECT_TRUE(v->PanClassi3->findChildren<QCheckBox*>().isEmpty());
  EXPECT_TRUE(v->RG1->findChildren<QRadioButton*>().isEmpty());
  EXPECT_EQ(v->CBox1->count(), 0);
  EXPECT_EQ(v->view(), (View{10, 320, 230}));
  EXPECT_TRUE(v->records().items.empty());
}

// The limit lies between 1999 and 2000 objects. At 2000 the group starts switched off and its name
// list stays empty, but the user can still switch it on.
TEST(ViewerLoading, ObjectGroupsOfTwoThousandAreSwitchedOffAndNotListed) {
  for (int count : {1999, 2000}) {
    ViewerWindow v;
    ASSERT_TRUE(v->FormCreate());
    std::vector<std::string> objects;
    for (int i = 0; i < count; ++i) objects.push_back(std::string("o").append(std::to_string(i)) + " 0 " + std::to_string(i % 100) + " 5 1 1 1 1");
    v.dir.write("big.vnt", plane_text({objects, {}, {"V 0 10 10 1 1 1 1"}}));
    v.open(v.dir.file("big.vnt"));
    const bool large = count == 2000;
    EXPECT_EQ(v->CheckOggAtt->isChecked(), !large) << count;
    EXPECT_EQ(v->switches().group_shown[kolm::ACTIVE_OBJECTS], !large) << count;
    EXPECT_EQ(v->CBox1->count(), large ? 0 : count);
    EXPECT_FALSE(v->CheckOggSupp->isChecked());  // no supplementary object
    EXPECT_EQ(v->CB2->count(), 0);
    if (large) {
      v->CheckOggAtt->setChecked(true);
      // setChecked changes the box without emitting clicked, so the handler must be called for the
      // switch to take effect.
      v->CheckOggAttClick();
      v->TB_ZoomExtentClick();
      // 2000 objects and the variable V. The zoom to extents comes first because symbols outside
      // the plot area are not recorded.
      EXPECT_EQ(v->records().items.size(), 2001u);
      EXPECT_EQ(v->records().placed.size() + v->records().hidden.size(), 1u);  // only the variable is named
    }
  }
}

// With one factor both axes fall back to index 0, so the status reads F1 for Y as well. Loading
// accepts that state, but the redraw button refuses equal axes with a message.
TEST(ViewerLoading, OneFactorBadFilesAndDialogFailures) {
  ViewerWindow v;
  ASSERT_TRUE(v->FormCreate());
  v.dir.write("one.vnt", "1 1 0 0 0 0\n80.0\na 0 100 10 5\n");
  v.open(v.dir.file("one.vnt"));
  EXPECT_EQ(v->switches().x_factor, 0);
  EXPECT_EQ(v->switches().y_factor, 0);
  EXPECT_EQ(v->status_text(1), "Y: F1");
  v->BRedrawClick();
  EXPECT_EQ(v.last_box_text(), "The X and Y axes must show two different factors.");

  // The count is kept so that the check proves one new box for the bad file, not several and not
  // an old one.
  const size_t boxes = v.box_count();
  v.dir.write("nine.vnt", "9 1 0 0 0 0\n");
  v.open(v.dir.file("nine.vnt"));
  ASSERT_EQ(v.box_count(), boxes + 1);
  EXPECT_NE(v.last_box_text().find("9 factors"), std::string::npos);
  EXPECT_EQ(v.ui->boxes.back().caption, "VENTRIK Warning!");
  EXPECT_FALSE(v->model().loaded);

  v.open(v.dir.file("absent.vnt"));
  EXPECT_EQ(v.last_box_text(), "Cannot open the plane file " + v.dir.file("absent.vnt") + ".");
  // A valid plane is loaded again first, so that the next step has something to close. The
  // cancelled dialog then leaves the viewer without a plane.
  v.open(v.dir.file("one.vnt"));
  ASSERT_TRUE(v->model().loaded);
  v->Apri1Click();  // cancelled: the plane was closed before the choice
  EXPECT_FALSE(v->model().loaded);
  ASSERT_FALSE(v.ui->file_requests.empty());
  EXPECT_EQ(v.ui->file_requests.back().filters[0].pattern, "*.vnt");
}

TEST(ViewerSwitches, InertiaNamesAndGridRedraw) {
  ViewerWindow v;
  ASSERT_TRUE(v->FormCreate());
  v.open(fixture("clusters.vnt"));
  const size_t all = v->records().items.size();
  // A limit of 700 removes some symbols from the records. The text "seven" below is rejected with
  // a box, and the limit of 700 stays in force.
  v->Inerzia->setText("700");
  v->GoClick();
  EXPECT_EQ(v->switches().min_inertia, 700);
  EXPECT_LT(v->records().items.size(), all);
  v->Inerzia->setText("seven");
  v->GoClick();
  EXPECT_EQ(v->switches().min_inertia, 700);
  EXPECT_EQ(v.last_box_text(), "'seven' is not a valid integer value.");
  v->CheckNomi->setChecked(false);
  v->CheckNomiClick();
  EXPECT_TRUE(v->records().placed.empty());
  v->CheckVarSupp->setChecked(false);
  // Cluster centres are drawn from the supplementary variables, so switching that group off must
  // remove them from the records.
  v->CheckVarSuppClick();
  for (const DisplayItem& item : v->records().items) EXPECT_NE(item.kind, KIND_CLUSTER_CENTRE);
}

TEST(ViewerNavigation, FixedStepsHistoryAndRefusals) {
  ViewerWindow v;
  ASSERT_TRUE(v->FormCreate());
  v->TB_ZoomPrecClick();
  EXPECT_EQ(v.last_box_text(), "There is no previous view.");
  EXPECT_EQ(v.ui->boxes.back().caption, "VENTRIK Warning!");
  v->TB_ZoomSuccClick();
  EXPECT_EQ(v.last_box_text(), "There is no next view.");
  v->TB_ScUnoClick();
  // The steps leave scales 10, 11 and 12 behind in the history and end at 13, which is not
  // recorded. Going back therefore gives 11, and going forward gives 12, not 13.
  for (int i = 0; i < 3; ++i) v->TB_ZoomPiuUnoClick();
  EXPECT_EQ(v->view().scale, 13);
  // Each step records the view it leaves, so one step back goes to the entry before the last one.
  v->TB_ZoomPrecClick();
  EXPECT_EQ(v->view().scale, 11);
  v->TB_ZoomSuccClick();
  EXPECT_EQ(v->view().scale, 12);
  // view() returns a reference, so the scale can be set directly without adding to the history. At
  // 1 the step down is refused and the scale stays.
  v->view().scale = 1;
  v->TB_ZoomMenoUnoClick();
  EXPECT_EQ(v->view().scale, 1);
  EXPECT_EQ(v.last_box_text(), "The scale cannot be made smaller.");

  // At scale 5 the zoom-out tool is refused on selection: the mode stays MODE_NONE even though the
  // button was checked beforehand.
  v->view() = View{5, 320, 230};
  v->TB_ZoomOut->setChecked(true);
  v->TB_ZoomOutClick();
  EXPECT_EQ(v->tool_mode(), MODE_NONE);
  EXPECT_EQ(v.last_box_text(), "The scale is 5 or less: it cannot be zoomed out.");

  v->view() = View{10, 320, 230};
  v->ZoomPiu1Click();
  EXPECT_EQ(v->tool_mode(), MODE_ZOOM_IN);
  // Both presses hit the origin's pixel, which is also the centre of the 640 by 460 plot, so the
  // scale changes from 10 to 20 and the origin stays where it was.
  v->PaintBox1MouseDown(Qt::LeftButton, 320, 230);
  v->PaintBox1MouseDown(Qt::LeftButton, 320, 230);  // the mode stays on
  EXPECT_EQ(v->view(), (View{20, 320, 230}));

  v->Muovi1Click();
  EXPECT_TRUE(v->TB_Pan->isChecked());
  EXPECT_EQ(v->status_text(4), "Pan: drag the plane");
  const int recorded = v->history().current();
  v->PaintBox1MouseDown(Qt::LeftButton, 100, 100);
  // Each move shifts the origin by 5 pixels, not by the distance dragged: 320 becomes 325 and then
  // 330, though the second move reports the same point. The readout uses the origin before the
  // second shift: (150 - 325) * 100 / 20 = -875 thousandths, shown as -0.875.
  v->PaintBox1MouseMove(150, 100);
  v->PaintBox1MouseMove(150, 100);
  EXPECT_EQ(v->view().origin_x, 330);
  EXPECT_EQ(v->status_text(2), "coord X: -0.875");  // read before the second step
  v->PaintBox1MouseUp(Qt::LeftButton, 150, 100);
  // The whole drag adds one history entry, however many moves it had.
  EXPECT_EQ(v->history().current(), recorded + 1);
}

// A band dragged up or to the left leaves the view alone but still adds a history entry. The tool
// stays selected, since the second band works without choosing it again.
TEST(ViewerNavigation, WindowZoomRefusesBandsNotDraggedDownRight) {
  ViewerWindow v;
  ASSERT_TRUE(v->FormCreate());
  v->ZoomFinestra1Click();
  EXPECT_TRUE(v->TB_ZoomWin->isChecked());
  const int before = v->history().current();
  v->PaintBox1MouseDown(Qt::LeftButton, 300, 300);
  v->PaintBox1MouseMove(200, 200);
  v->PaintBox1MouseUp(Qt::LeftButton, 200, 200);
  EXPECT_EQ(v.last_box_text(), "Drag the window from its top-left corner down and to the right.");
  EXPECT_EQ(v->view(), (View{10, 320, 230}));
  EXPECT_EQ(v->history().current(), before + 1);  // still recorded
  v->PaintBox1MouseDown(Qt::LeftButton, 100, 100);
  v->PaintBox1MouseUp(Qt::LeftButton, 300, 200);
  // The band is 200 by 100 pixels in a 640 by 460 plot. Its width gives 10 * 640 / 200 = 32, while
  // its height would give 46 and push the band's sides out of view.
  EXPECT_EQ(v->view().scale, 32);
}

// While help mode is on, a handler shows its topic and leaves the view, the tool mode and the
// button states as they were. The plot area is disabled so that clicks on it do nothing.
TEST(ViewerHelp, HelpModeShowsTopicsInsteadOfActing) {
  ViewerWindow v;
  ASSERT_TRUE(v->FormCreate());
  v->TB_Help->setChecked(true);
  v->TB_HelpClick();
  ASSERT_TRUE(v->help_mode());
  EXPECT_FALSE(v->PaintBox1->isEnabled());
  v->TB_ZoomPiuUnoClick();
  EXPECT_EQ(v->view().scale, 10);
  v->TB_DrawLine->setChecked(true);
  v->TB_DrawLineClick();
  EXPECT_FALSE(v->TB_DrawLine->isChecked());  // put back as it was
  EXPECT_EQ(v->tool_mode(), MODE_NONE);
  // The press is sent to the check box itself, not to a handler, so it shows that help mode
  // intercepts mouse events on the widgets. sendEvent delivers it before returning.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(v->CheckNomi, &press);
  // The topics must arrive in the order of the three actions: the zoom step, the line tool and
  // then the names box.
  const std::vector<std::pair<std::string, int>> expected = {{v->help_path(), 13}, {v->help_path(), 21}, {v->help_path(), 37}};
  EXPECT_EQ(v.ui->help_calls, expected);
  v->TB_Help->setChecked(false);
  v->TB_HelpClick();
  EXPECT_FALSE(v->help_mode());
  EXPECT_TRUE(v->PaintBox1->isEnabled());
  v->About1Click();
  EXPECT_EQ(v.ui->help_calls.back().second, 1);
}

// Without a size given, the form fits the screen's available area with its side panel whole, and a
// resized window refits the plot instead of hiding the panel.
TEST(ViewerLayout, FitsTheAvailableScreenAndRefitsOnResize) {
  // plot_width and plot_height are left unset on purpose, because that is what makes the form
  // choose its size from the screen.
  StartOptions options;
  options.args = {"ventrik"};
  options.program_dir = test::strings_dir();
  kolm::test::ScopedScriptedUi ui;
  TMain form(options);
  ASSERT_TRUE(form.FormCreate());
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  // The layout's least width must fit the screen; otherwise the window could not be made small
  // enough to show the side panel.
  EXPECT_LE(form.centralWidget()->minimumSizeHint().width(), available.width());
  for (const QSize size : {QSize(1000, 700), QSize(760, 620), QSize(1200, 760)}) {
    SCOPED_TRACE(size.width());
    form.resize(size);
    form.show();
    // Lets the pending resize and layout events run; the geometry read below would otherwise be
    // that of the previous size.
    QCoreApplication::processEvents();
    const QWidget* central = form.centralWidget();
    EXPECT_LE(form.Panel1->geometry().right(), central->width()) << "the side panel is whole";
    EXPECT_GT(form.PaintBox1->width(), central->width() - 260) << "the plot takes the rest";
    // The offscreen canvas must follow the plot area on each resize, or the drawing would be cut
    // off or leave a bare strip.
    EXPECT_EQ(form.canvas().size(), form.PaintBox1->size());
    EXPECT_LT(form.PaintBox1->geometry().right(), form.Panel1->x());
  }
}

// The polyline panel's buttons show their whole texts in both languages.
TEST(ViewerLayout, PolylineButtonsFitTheirTexts) {
  // The empty second argument means no plane file; it is there so that the language can stand in
  // third place.
  for (const char* language : {"0", "1"}) {
    ViewerWindow v({"ventrik", "", language});
    ASSERT_TRUE(v->FormCreate());
    for (QPushButton* b : {v->BTPolyPanelChiudi, v->BTPolyPanelQuit}) {
      // The size hint depends on the text and font in use, so the check holds for a longer
      // translation without fixed pixel widths.
      EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
      EXPECT_LE(b->geometry().right(), v->PolyPanel->width()) << b->text().toStdString();
    }
  }
}

// The side panel shows its whole texts, the factors' shares of inertia included, in both languages.
TEST(ViewerLayout, SidePanelFitsItsTexts) {
  for (const char* language : {"0", "1"}) {
    SCOPED_TRACE(language);
    ViewerWindow v({"ventrik", "", language});
    ASSERT_TRUE(v->FormCreate());
    // The factor buttons exist only while a plane is loaded, and their texts, such as "Fact. 1 :
    // 45.20 %", are among those to be measured.
    v.open(fixture("clusters.vnt"));
    v->show();
    QCoreApplication::processEvents();
    const QWidget* panel = v->Panel1;
    for (const QWidget* w : panel->findChildren<QWidget*>()) {
      // Push buttons ask for a least width of their own whatever their text; the texts are what counts.
      const bool text = qobject_cast<const QLabel*>(w) != nullptr || qobject_cast<const QCheckBox*>(w) != nullptr ||
                        qobject_cast<const QRadioButton*>(w) != nullptr;
      // Skips widgets hidden on purpose, whose geometry does not matter to the user.
      if (!text || w->isHidden()) continue;
      EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
      // A label may sit inside a nested box, so its right edge is converted to the panel's
      // coordinates before it is compared with the panel's width.
      EXPECT_LE(w->mapTo(panel, QPoint(w->width(), 0)).x(), panel->width()) << w->objectName().toStdString();
    }
    EXPECT_LT(v->PaintBox1->geometry().right(), v->Panel1->x());
  }
}

}  // namespace
}  // namespace ventrik
