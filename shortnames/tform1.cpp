/*
 * Shows the modal window in which the short names are edited and reports how it was closed. The
 * constructor creates the controls, and FormCreate then fills the texts and the grid and stores
 * the proposed names in the caller's buffers. Columns are sized before the controls are placed,
 * because the placement adds up the column widths. OK passes the cells through read_cells, settles
 * the questions for a table of counts, and only then calls write_back. The window keeps a
 * reference to the Call, which therefore has to outlive it.
 */
#include "shortnames/tform1.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kolm::nomina {
namespace {

constexpr int WINDOW_WIDTH = 600;
constexpr int WINDOW_HEIGHT = 585;
constexpr int BUTTON_WIDTH = 73;
constexpr int BUTTON_HEIGHT = 33;
constexpr int LABEL_LEFT = 16, LABEL_TOP = 8, LABEL_HEIGHT = 256;
constexpr int GRID_TOP = 272, GRID_HEIGHT = 240;
constexpr int BUTTONS_TOP = 536;
// The layout without instructions for a table of categories or counts.
constexpr int SHORT_WINDOW_LESS = 120, SHORT_GRID_RAISE = 140, SHORT_BUTTONS_RAISE = 135;
constexpr int ROW_HEIGHT = 20, COLUMN_WIDTH = 128;
constexpr int CELL_PADDING = 10;  // room for the cell margins around the measured text

QString q(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The item has no owner until the caller passes it to setItem, which gives it to the table.
QTableWidgetItem* cell(const std::string& text, bool editable) {
  auto* item = new QTableWidgetItem(q(text));
  if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// Does not check the length: the name must already be cut to name_limit, which is at least one
// byte less than the buffer.
void write_name(char* buffer, const std::string& name) {
  name.copy(buffer, name.size());
  buffer[name.size()] = '\0';
}

// Both ends are included, and a message that is missing adds nothing because Call::message returns
// an empty text for it.
std::string joined_messages(const Call& call, int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += call.message(n);
  return text;
}

}  // namespace

TForm1::TForm1(const Call& call) : QDialog(nullptr), call_(call) {
  // The object names set here serve as lookup keys: the set-up test finds the window, the grid and
  // the buttons by them.
  setObjectName("TForm1");
  setModal(true);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  StringGrid1 = new QTableWidget(this);
  StringGrid1->setObjectName("StringGrid1");
  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  // Button3 is Back and Button2 is Help. Creating Back first makes the tab order match the
  // left-to-right order in place_controls.
  Button3 = new QPushButton("Back", this);
  Button3->setObjectName("Button3");
  Button2 = new QPushButton("Help", this);
  Button2->setObjectName("Button2");
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  FormCreate();
}

void TForm1::FormCreate() {
  setWindowTitle(q(call_.message(840)));
  std::string instructions = joined_messages(call_, 635, 641);
  // A plain table gets only the common messages, which is why it can use the short layout.
  if (call_.kind == TableKind::Categories) instructions += joined_messages(call_, 661, 669);
  if (call_.kind == TableKind::Count) instructions += joined_messages(call_, 648, 657);
  Label1->setText(q(instructions));
  Button3->setText(q(call_.message(930)));
  Button2->setText(q(call_.message(929)));
  Button1->setToolTip(q(call_.message(843)));
  Button3->setToolTip(q(call_.message(844)));

  const bool categories = call_.kind == TableKind::Categories;
  const std::vector<GridRow> rows = build_rows(call_);
  StringGrid1->setColumnCount(categories ? 4 : 3);
  // Row 0 serves as the heading because the built-in headers are hidden, so column r of the table
  // sits in grid row r + 1.
  StringGrid1->setRowCount(static_cast<int>(rows.size()) + 1);
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
  StringGrid1->horizontalHeader()->setDefaultSectionSize(COLUMN_WIDTH);
  // The bar is shown permanently, so place_controls can add its width without knowing whether the
  // rows overflow.
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->setShowGrid(true);
  StringGrid1->setTabKeyNavigation(true);
  StringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);  // editor shown on arrival

  // Heading row, then one row per column; only the short-name column can be edited.
  std::vector<std::string> heading = {"  Var #"};
  if (categories) heading.insert(heading.end(), {call_.message(845), call_.message(846), call_.message(817)});
  else heading.insert(heading.end(), {call_.message(816), call_.message(817)});
  for (std::size_t c = 0; c < heading.size(); ++c) StringGrid1->setItem(0, static_cast<int>(c), cell(heading[c], false));
  const int edit = editable_column();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    const GridRow& g = rows[r];
    StringGrid1->setItem(row, 0, cell(g.number, false));
    StringGrid1->setItem(row, 1, cell(g.variable, false));
    if (categories) StringGrid1->setItem(row, 2, cell(g.category, false));
    StringGrid1->setItem(row, edit, cell(g.name, true));
    // write_back compares the edited name with this text, so the proposal has to be in the buffer
    // before OK. columns_match made sure that there are exactly n_cols_total rows, which keeps r
    // inside column_names.
    write_name(call_.column_names[r], g.name);
  }
  size_columns();
  place_controls(call_.kind == TableKind::Plain);
  // Row 1 holds the first name. Without rows there is no current cell, and showEvent then opens no
  // editor.
  if (!rows.empty()) StringGrid1->setCurrentCell(1, edit);
}

void TForm1::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The editor is shown from the start on the first name; moving to a cell opens it there.
  if (QTableWidgetItem* item = StringGrid1->currentItem(); item != nullptr && (item->flags() & Qt::ItemIsEditable))
    StringGrid1->editItem(item);
}

void TForm1::size_columns() {
  const QFontMetrics metrics(StringGrid1->font());
  const auto width = [&](const std::string& text) { return metrics.horizontalAdvance(q(text)) + CELL_PADDING; };
  const bool categories = call_.kind == TableKind::Categories;
  StringGrid1->setColumnWidth(0, width("#999 S"));
  // The heading is measured along with the longest name, so it still fits when all the names are
  // short.
  StringGrid1->setColumnWidth(1, std::max(width(longest_long_name(call_)), width(call_.message(categories ? 845 : 816))));
  if (categories) StringGrid1->setColumnWidth(2, std::max(width(longest_category(call_)), width(call_.message(846))));
  StringGrid1->setColumnWidth(editable_column(), width(call_.message(817)));
}

void TForm1::place_controls(bool short_layout) {
  // Starts with what surrounds the cells: the frame on both sides and the scroll bar.
  int grid_width = 2 * StringGrid1->frameWidth() + StringGrid1->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < StringGrid1->columnCount(); ++c) grid_width += StringGrid1->columnWidth(c);
  int window_width = WINDOW_WIDTH;
  // A grid 640 wide gives a window of 660; a grid of up to 580 leaves it at 600.
  if (window_width < grid_width + 20) window_width = grid_width + 20;
  // The three reductions belong together. The short layout is 465 high with the grid from 132 to
  // 372 and the buttons from 401 to 434; the full one is 585 high with the grid from 272 to 512
  // and the buttons from 536 to 569.
  const int window_height = WINDOW_HEIGHT - (short_layout ? SHORT_WINDOW_LESS : 0);
  const int grid_top = GRID_TOP - (short_layout ? SHORT_GRID_RAISE : 0);
  const int buttons_top = BUTTONS_TOP - (short_layout ? SHORT_BUTTONS_RAISE : 0);

  // The size is fixed, so the geometry set below never has to be worked out again.
  setFixedSize(window_width, window_height);
  Label1->setGeometry(LABEL_LEFT, LABEL_TOP, window_width - 2 * LABEL_LEFT,
                      short_layout ? grid_top - LABEL_TOP - 8 : LABEL_HEIGHT);
  StringGrid1->setGeometry((window_width - grid_width) / 2 - 2, grid_top, grid_width, GRID_HEIGHT);
  // Four equal gaps surround three buttons: at a width of 600 the gap is 95 and the buttons start
  // at 95, 263 and 431.
  const int gap = (window_width - 3 * BUTTON_WIDTH) / 4;
  Button1->setGeometry(gap, buttons_top, BUTTON_WIDTH, BUTTON_HEIGHT);
  Button3->setGeometry(2 * gap + BUTTON_WIDTH, buttons_top, BUTTON_WIDTH, BUTTON_HEIGHT);
  Button2->setGeometry(3 * gap + 2 * BUTTON_WIDTH, buttons_top, BUTTON_WIDTH, BUTTON_HEIGHT);
}

void TForm1::Button1Click() {
  // A cell still being edited counts with what it shows.
  StringGrid1->setCurrentIndex(QModelIndex());
  std::vector<std::string> cells;
  // Starts below the heading row, so that cells[k] belongs to column k as read_cells expects.
  for (int row = 1; row < StringGrid1->rowCount(); ++row) {
    const QTableWidgetItem* item = StringGrid1->item(row, editable_column());
    cells.push_back(item != nullptr ? item->text().toStdString() : std::string());
  }
  const Confirmation confirmation = read_cells(call_, cells);

  if (call_.kind == TableKind::Count) {
    if (confirmation.spans) {
      // The first OK with a spanning group only warns and leaves the window open for changes; the
      // next OK with such a group passes and arms the warning again.
      if (spanning_warning_armed_) {
        spanning_warning_armed_ = false;
        const std::string text = with_number(call_.message(775), call_.params->n_active_cols) +
                                 call_.message(776) + call_.message(777);
        QMessageBox::warning(nullptr, "WARNING!", q(text), QMessageBox::Ok);
        return;
      }
      spanning_warning_armed_ = true;  // accepted as they are; the next time warns again
    }
    // Without a star all columns form one group. If the table has both active and supplementary
    // columns, that group also spans, so this question can follow once the warning above has been
    // passed.
    if (!confirmation.marked) {
      const std::string text = joined_messages(call_, 847, 850);
      if (QMessageBox::warning(nullptr, "WARNING!", q(text), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    }
  }
  // The caller's buffers change only when the window closes with OK.
  write_back(call_, confirmation);
  status_ = NOMINA_STATUS_OK;
  accept();
}

void TForm1::Button3Click() {
  // Escape also ends in reject, so the status is what tells Back from a window closed in another
  // way.
  status_ = NOMINA_STATUS_BACK;
  reject();
}

void TForm1::Button2Click() {
  // Both help kinds are served by the HTML help page, opened at the window's topic.
  QDialog help(this);
  help.setObjectName("NominaHelp");
  help.setWindowTitle(Button2->text());
  auto* layout = new QVBoxLayout(&help);
  // The layout and the browser are children of help, a local object, and are destroyed with it
  // when the function returns.
  auto* browser = new QTextBrowser(&help);
  browser->setObjectName("HelpBrowser");
  layout->addWidget(browser);
  QUrl page = QUrl::fromLocalFile(q(call_.help_path));
  // The fragment is set separately because fromLocalFile would take a "#" in the path as part of
  // the file name.
  page.setFragment(QString("t%1").arg(NOMINA_HELP_TOPIC));
  browser->setSource(page);
  help.resize(520, 420);
  // Runs its own event loop and returns when the help is closed; the names window stays open
  // beneath it.
  help.exec();
}

}  // namespace kolm::nomina
