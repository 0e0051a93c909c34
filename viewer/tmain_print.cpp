// Printing the picture of the last redraw, and saving the plot area or the window as a picture.
#include <QDate>
#include <QLocale>
#include <QPrintDialog>
#include <QTime>

#include "viewer/print_replay.h"
#include "viewer/tmain.h"
#include "viewer/viewer_ui.h"

namespace ventrik {

void TMain::read_page_size() {
  page_width_ = printer_->width();
  page_height_ = printer_->height();
}

void TMain::TB_StampaClick() {
  if (in_help(9)) return;
  DisattHelp();
  place_panel(PanStampa, 20, 20);
  const QLocale locale;
  print_date_ = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
  print_time_ = locale.toString(QTime::currentTime(), QLocale::ShortFormat);
  read_page_size();
}

void TMain::BTStampantePanStampaClick() {
  QPrintDialog dialog(printer_.get(), this);
  dialog.setObjectName("PrintDialog1");
  dialog.exec();
  read_page_size();
}

bool TMain::print_on(QPrinter& printer) {
  PrintJob job;
  job.page_width = printer.width();
  job.page_height = printer.height();
  job.plot_width = W_;
  job.view = view_;
  job.records = &records_;
  job.polylines = &polylines_;
  job.names_shown = switches_.names_shown;
  job.title = Titolo->text();
  if (CKDataPanStampa->isChecked()) job.date_text = qmsg(61) + print_date_;
  if (CKOraPanStampa->isChecked()) job.time_text = qmsg(62) + print_time_;
  job.x_axis_text = status_text(0);
  job.y_axis_text = status_text(1);
  job.inertia_caption = qmsg(108);
  job.min_inertia = switches_.min_inertia;
  job.on_tick = [this](int ticks) { set_status(7, QString::number(ticks)); };
  QPainter p;
  if (!p.begin(&printer)) return false;
  replay_print(p, job);
  return p.end();
}

void TMain::BTStampaPanStampaClick() {
  if (W_ == 0) {
    plain(msg(117));
    return;
  }
  if (!print_on(*printer_)) {
    warn(msg(126), msg(111));
    return;
  }
  plain(msg(32));
  PanStampa->hide();
  Refresh();
  Titolo->setText(" ");
  for (QCheckBox* box : {CKDataPanStampa, CKOraPanStampa, CKFilePanStampa}) box->setChecked(false);
}

void TMain::BTEsciPanStampaClick() {
  PanStampa->hide();
  Refresh();
}

bool TMain::save_image(const QImage& image, const std::string& path) {
  const QString name = QString::fromStdString(path);
  const char* format = name.endsWith(".png", Qt::CaseInsensitive) ? "PNG" : "BMP";
  return image.save(name, format);
}

void TMain::save_picture(const QImage& image) {
  kolm::FileChooserRequest request;
  request.filters = {{"Files Bitmap", "*.BMP"}};
  request.default_extension = "bmp";
  request.mode = kolm::FileChooserMode::Save;
  std::vector<std::string> chosen;
  if (!kolm::ui().choose_file(request, chosen) || chosen.empty()) {
    plain(msg(31));
    return;
  }
  if (!save_image(image, chosen.front())) warn(format_with(msg(127), chosen.front()), msg(111));
}

void TMain::Salva1Click() {
  if (in_help(8)) return;
  DisattHelp();
  save_picture(canvas_.copy(0, 0, W_, H_));
}

void TMain::Button1Click() {
  // The window's client area less the status bar's strip at the bottom.
  const QImage window = grab(QRect(0, 0, width(), std::max(1, height() - 42))).toImage();
  save_picture(window);
}

}  // namespace ventrik
