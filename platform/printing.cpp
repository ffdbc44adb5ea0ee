#include "platform/printing.h"

#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace platform::printing {

const QString kNoPrinterText = QStringLiteral("No printer is available on this computer.");
const QString kPrintFailedText = QStringLiteral("The page could not be printed on ");

namespace {

std::optional<QString>& target_override() {
    static std::optional<QString> t;
    return t;
}

QPageLayout::Orientation orientation_for(const QWidget* page) {
    return page->width() > page->height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

QString pdf_target() {
    if (target_override()) return *target_override();
    return qEnvironmentVariable("VRK_PRINT_TO_PDF");
}

void set_pdf_target(const QString& path) {
    target_override() = path;
}

QString default_printer_name() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? QString() : info.printerName();
}

Job::Job(const QString& document_name) : name_(document_name) {}

Job::~Job() {
    finish();
}

bool Job::begin(QWidget* first_page) {
    const QString pdf = pdf_target();
    // The screen's resolution: fonts and widths measure on the page as they
    // do in the window, so the rendered window keeps its look when scaled.
    if (!pdf.isEmpty()) {
        printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(pdf);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            error_ = kNoPrinterText;
            return false;
        }
        printer_ = std::make_unique<QPrinter>(info, QPrinter::ScreenResolution);
    }
    printer_->setDocName(name_);
    printer_->setPageOrientation(orientation_for(first_page));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        error_ = kPrintFailedText + (pdf.isEmpty() ? printer_->printerName() : pdf) + u'.';
        painter_.reset();
        return false;
    }
    return true;
}

bool Job::print_page(QWidget* page) {
    if (failed() || finished_) return false;
    if (!painter_) {
        if (!begin(page)) return false;
    } else {
        printer_->setPageOrientation(orientation_for(page));
        if (!printer_->newPage()) {
            error_ = kPrintFailedText + printer_->printerName() + u'.';
            return false;
        }
    }
    const QSize size = page->size();
    if (size.isEmpty()) return true;
    // The page's printable area, the widget scaled into it and centred
    // across the top.
    const double area_w = printer_->width();
    const double area_h = printer_->height();
    const double scale = std::min(area_w / size.width(), area_h / size.height());
    // Recorded first: a widget rendered straight onto a printer comes out as
    // one screen-resolution bitmap, while the recording replays its text and
    // lines as they are, sharp at any size.
    QPicture recording;
    {
        QPainter recorder(&recording);
        page->render(&recorder, QPoint(), QRegion(),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    painter_->save();
    painter_->translate((area_w - size.width() * scale) / 2, 0);
    painter_->scale(scale, scale);
    painter_->drawPicture(0, 0, recording);
    painter_->restore();
    ++pages_;
    return true;
}

bool Job::finish() {
    if (finished_) return !failed();
    finished_ = true;
    if (painter_ && painter_->isActive() && !painter_->end() && !failed())
        error_ = kPrintFailedText + printer_->printerName() + u'.';
    painter_.reset();
    return !failed();
}

} // namespace platform::printing
