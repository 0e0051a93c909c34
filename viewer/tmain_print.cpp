// Printing the picture of the last redraw, and saving the plot area or the window as a picture.
#include <QDate>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRadioButton>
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

PrintJob TMain::print_job(int page_width, int page_height) {
  PrintJob job;
  job.page_width = page_width;
  job.page_height = page_height;
  job.plot_width = W_;
  job.plot_height = H_;
  job.label_font_size = switches_.label_font_size;
  job.view = view_;
  job.records = &records_;
  job.polylines = &polylines_;
  job.names_shown = switches_.names_shown;
  job.title_caption = qmsg(59);
  job.title = Titolo->text();
  if (CKDataPanStampa->isChecked()) job.date_text = qmsg(61) + print_date_;
  if (CKOraPanStampa->isChecked()) job.time_text = qmsg(62) + print_time_;
  job.x_axis_text = status_text(0);
  job.y_axis_text = status_text(1);
  job.inertia_caption = qmsg(108);
  job.min_inertia = switches_.min_inertia;
  job.on_tick = [this](int ticks) { set_status(7, QString::number(ticks)); };
  return job;
}

bool TMain::print_on(QPrinter& printer) {
  const PrintJob job = print_job(printer.width(), printer.height());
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
  if (name.endsWith(".pdf", Qt::CaseInsensitive)) {
    // One page holding the picture at the largest size that keeps its proportions.
    QPdfWriter pdf(name);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(image.width() > image.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    pdf.setResolution(300);
    QPainter p;
    if (!p.begin(&pdf)) return false;
    const QSize fitted = image.size().scaled(p.viewport().size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint(0, 0), fitted), image);
    return p.end();
  }
  const char* format = name.endsWith(".bmp", Qt::CaseInsensitive) ? "BMP" : "PNG";
  return image.save(name, format);
}

void TMain::save_picture(const QImage& image) {
  kolm::FileChooserRequest request;
  // PNG first: small, lossless and read everywhere; the chosen type gives the file its extension.
  // The types named in the viewer's language ("PNG files", "File PNG").
  request.filters = {{ventrik::format_with(msg(142), "PNG"), "*.PNG"},
                     {ventrik::format_with(msg(142), "BMP"), "*.BMP"},
                     {ventrik::format_with(msg(142), "PDF"), "*.PDF"}};
  request.default_extension = "png";
  request.mode = kolm::FileChooserMode::Save;
  std::vector<std::string> chosen;
  if (!kolm::ui().choose_file(request, chosen) || chosen.empty()) {
    plain(msg(31));
    return;
  }
  // Every type holds the same picture.
  const std::string& path = chosen.front();
  if (!save_image(image, path)) warn(format_with(msg(127), path), msg(111));
}

void TMain::Salva1Click() {
  if (in_help(8)) return;
  DisattHelp();
  save_picture(framed_picture());
}

QImage TMain::framed_picture() const {
  // The rulers and the plot as on screen, and below them the axes with their share of the inertia.
  constexpr int STRIP = 24;
  QImage out(30 + W_, 20 + H_ + STRIP, QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(30, 0, top_ruler_);
  p.drawImage(0, 20, left_ruler_);
  p.drawImage(30, 20, canvas_, 0, 0, W_, H_);
  p.setPen(Qt::black);
  const auto axis = [](const QGroupBox* group, const QString& fallback) {
    for (const QRadioButton* factor : group->findChildren<QRadioButton*>()) {
      if (factor->isChecked()) return fallback.left(2) + QLatin1Char(' ') + factor->text();
    }
    return fallback;
  };
  p.drawText(QRect(34, 20 + H_, W_ - 4, STRIP), Qt::AlignVCenter | Qt::AlignLeft,
             axis(RG1, status_text(0)) + QStringLiteral("      ") + axis(RG2, status_text(1)));
  return out;
}

void TMain::Button1Click() {
  // The window's client area less the status bar's strip at the bottom.
  const QImage window = grab(QRect(0, 0, width(), std::max(1, height() - 42))).toImage();
  save_picture(window);
}

}  // namespace ventrik
